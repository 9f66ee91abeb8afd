// The documents the workstation draws itself when the instance cannot give them: the receipt of a
// payment (taken offline, or unknown to the instance yet) and a pupil's card. Both are drawn in
// memory and written whole into the account's documents folder, so that a power cut or a full disk
// never leaves a truncated file where a good one was.
#include "ui/kit/document.h"

#include "catalogue/ressources.h"
#include "regles/compta/en_lettres.h"
#include "regles/modeles/mise_en_page.h"
#include "regles/modeles/valeurs_modeles.h"
#include "rendu/rendu_modele.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "stockage/config.h"
#include "stockage/miroir.h"
#include "ui/kit/vignettes.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

#include <exception>

namespace document {

namespace {

QString texte(const Json& ligne, const char* cle) { return valeurs::texte_ou_vide(ligne, cle); }

// The first of the texts that is not empty.
QString premier(std::initializer_list<QString> textes) {
    // All the candidate texts are built before this search starts, so the order of the list sets
    // only which one wins, not which fields are read.
    for (const QString& t : textes)
        if (!t.isEmpty()) return t;
    return QString();
}

// The row of `ressource` under `identifiant`, an empty object when there is none to read.
Json lire(miroir::Miroir* miroir, const char* ressource, const QString& identifiant) {
    // A row with no link, or a workstation with no mirror, gives an empty object here. Callers can
    // then chain reads, each missing row simply yielding empty texts further on.
    if (!miroir || identifiant.isEmpty()) return Json::object();
    std::optional<Json> l = miroir->lire(QString::fromUtf8(ressource), identifiant);
    // A row that is absent, or present but not a JSON object, is flattened to the same empty
    // object.
    return l && l->is_object() ? std::move(*l) : Json::object();
}

// toHtmlEscaped leaves the apostrophe alone, so it is replaced here. It has to come second: done
// first, the ampersand of its entity would be escaped again and the entity would print as text.
QString echapper(const QString& t) { return t.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;")); }

// Writes the bytes whole at the name `nom` of the account's folder and returns the path.
QString poser(const QString& dossier, const QString& compte, const QString& titre, const QByteArray& octets) {
    // The steps depend on each other: the folder must exist before the write, and the file must be
    // at its final path before its access is restricted. The caller hands over finished bytes, so
    // a failure while drawing never reaches this point.
    const QString dossier_ = dossier_des_documents(dossier, compte);
    creer_le_dossier(dossier_);
    const QString cible = QDir(dossier_).filePath(nom_de_fichier(titre));
    config::ecrire_atomique(cible, octets);
    config::restreindre(cible);
    return cible;
}

}  // namespace

// Follows the links from the payment to its enrolment, then to the pupil, class, school and year.
// Each read needs an identifier found by an earlier one, so their order matters. With a null
// mirror every row is empty and the receipt rests on what the payment itself carries.
ContenuRecu contenu_du_recu(const Json& ligne, miroir::Miroir* miroir) {
    const Json inscription = lire(miroir, "inscriptions", texte(ligne, "inscription"));
    const Json eleve = lire(miroir, "eleves", texte(inscription, "eleve"));
    const Json classe = lire(miroir, "classes", texte(inscription, "classe"));
    // The payment's own school is tried first, then the enrolment's, then the class's, so one
    // missing link does not lose the letterhead.
    const Json ecole =
        lire(miroir, "ecoles", premier({texte(ligne, "ecole"), texte(inscription, "ecole"), texte(classe, "ecole")}));
    const Json annee = lire(miroir, "annees-scolaires",
                            premier({texte(inscription, "annee_scolaire"), texte(classe, "annee_scolaire")}));

    ContenuRecu c;
    c.numero = texte(ligne, "numero_recu");
    // The school's own row wins over the names copied onto the payment or the enrolment; the
    // pupil's name below is chosen the other way round.
    c.ecole = premier({texte(ecole, "nom"), texte(ligne, "ecole_nom"), texte(inscription, "ecole_nom")});
    QStringList coordonnees;
    // Empty parts are skipped before the join, so no stray separator appears: with no address, a
    // town "A" and a telephone "123" give "A · 123".
    for (const char* cle : {"adresse", "ville", "telephone"})
        if (const QString t = texte(ecole, cle); !t.isEmpty()) coordonnees << t;
    c.coordonnees = coordonnees.join(QStringLiteral(" · "));
    c.annee = premier({texte(annee, "libelle"), texte(inscription, "annee_libelle")});
    // The dash closes the list, so the pupil's name is never empty.
    c.eleve = premier({texte(ligne, "eleve_nom"), texte(ligne, "inscription_nom"), texte(inscription, "eleve_nom"),
                       texte(eleve, "nom_complet"), QStringLiteral("—")});
    c.matricule = texte(eleve, "matricule");
    c.classe = premier({texte(ligne, "classe_nom"), texte(inscription, "classe_nom"), texte(classe, "nom")});
    const Json& paye = valeurs::champ(ligne, "date_paiement");
    c.date = en_lettres::_date_fr(valeurs::vide(paye) ? valeurs::champ(ligne, "fait_le") : paye);

    if (texte(ligne, "type_paiement") == QStringLiteral("inscription")) {
        c.objet = QStringLiteral("Frais d'inscription");
    } else {
        // A missing or unreadable month becomes 0, and only 1 to 12 may index MOIS. Month 3 with
        // year "2025" gives "Scolarité ", then MOIS[3], then " 2025"; month 0 or 13 gives no month
        // name.
        const long long mois = en_lettres::entier(valeurs::champ(ligne, "mois")).value_or(0);
        const QString nom_du_mois = mois >= 1 && mois <= 12 ? en_lettres::MOIS[mois] : QString();
        // With neither month nor year, trimming leaves the bare word "Scolarité".
        c.objet = (QStringLiteral("Scolarité ") + nom_du_mois + QLatin1Char(' ') + texte(ligne, "annee")).trimmed();
    }
    const QString code = texte(ligne, "mode_paiement");
    QString libelle_du_code;
    // An empty code never matches, and a code absent from the table leaves the label empty, in
    // which case the raw code is printed below as the last resort.
    for (const auto& [code_, libelle] : ressources::MODES_PAIEMENT)
        if (!code.isEmpty() && code_ == code) libelle_du_code = libelle;
    c.mode = premier({texte(ligne, "mode_libelle"), texte(ligne, "mode_paiement_libelle"), libelle_du_code, code});
    if (const QString reference = texte(ligne, "reference"); !reference.isEmpty())
        c.mode += QStringLiteral(" · ") + reference;
    // Figures and words are both derived from the same field, so they must keep reading the same
    // one to agree on the receipt.
    c.montant = en_lettres::_francs(valeurs::champ(ligne, "montant"));
    c.lettres = en_lettres::devant_la_monnaie(valeurs::champ(ligne, "montant"));
    c.observation = texte(ligne, "observation");
    const QString statut = texte(ligne, "statut");
    // A refunded payment carries the same mark as a cancelled one.
    c.annule = statut == QStringLiteral("annule") || statut == QStringLiteral("rembourse");
    // Only a JSON true sets the flag; a missing field, a null or the number 1 leaves it off.
    c.local = valeurs::champ(ligne, "_local") == true;
    return c;
}

// Builds the page from the prepared content alone, without reading the mirror. Each text of the
// content goes through echapper exactly once on its way in; a new field must do the same, or a "<"
// in a name would be read as markup.
QString html_du_recu(const ContenuRecu& c) {
    const QString etiquette = QStringLiteral("font-size:7pt; color:#555555;");
    const QString gris = QStringLiteral("color:#555555;");
    const QString chiffres = QStringLiteral("font-family:monospace;");
    // Inserts its content as it stands, so the caller escapes first. This is what lets the total
    // below pass its own bold tags.
    const auto span = [](const QString& style, const QString& contenu) {
        return QStringLiteral("<span style=\"") + style + QStringLiteral("\">") + contenu + QStringLiteral("</span>");
    };
    // Unlike span, this one escapes for itself and must be given raw text: an "&" already escaped
    // would print as "&amp;". An empty value shows as a dash, so the cell is never blank.
    const auto cellule = [&](const QString& libelle, const QString& valeur, bool fort = false) {
        const QString v = valeur.isEmpty() ? QStringLiteral("—") : echapper(valeur);
        return QStringLiteral("<td>") + span(etiquette, echapper(libelle)) + QStringLiteral("<br/>") +
               (fort ? QStringLiteral("<b>") + v + QStringLiteral("</b>") : v) + QStringLiteral("</td>");
    };
    // These four are printed twice each, hence escaped once here and reused; they must not be
    // passed to cellule.
    const QString ecole = echapper(c.ecole), annee = echapper(c.annee), numero = echapper(c.numero),
                  montant = echapper(c.montant);
    QString h = QStringLiteral("<html><head><meta charset=\"utf-8\"/></head>"
                               "<body style=\"font-family:sans-serif; font-size:10pt; color:#111111;\">");
    h += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td>") +
         span(QStringLiteral("font-size:12pt; font-weight:bold;"), ecole) + QStringLiteral("<br/>") +
         span(gris, echapper(c.coordonnees)) + QStringLiteral("</td><td align=\"right\">") +
         span(QStringLiteral("font-size:15pt; font-weight:bold;"), QStringLiteral("Reçu de paiement")) +
         QStringLiteral("<br/>") + span(chiffres, QStringLiteral("N° ") + numero) + QStringLiteral("<br/>") +
         span(gris, QStringLiteral("Année scolaire ") + annee) + QStringLiteral("</td></tr></table>");
    // The mark is added to the page and removes nothing: the amount and the total are still
    // printed.
    if (c.annule)
        h += QStringLiteral("<p style=\"color:#b00000; font-weight:bold; font-size:13pt;\">VERSEMENT ANNULÉ</p>");
    h += QStringLiteral("<p></p><table width=\"100%\" cellspacing=\"0\" cellpadding=\"4\"><tr>") +
         cellule(QStringLiteral("ÉLÈVE"), c.eleve, true) + cellule(QStringLiteral("MATRICULE"), c.matricule) +
         cellule(QStringLiteral("CLASSE"), c.classe) + cellule(QStringLiteral("DATE"), c.date) +
         QStringLiteral("</tr></table>");
    h += QStringLiteral("<p></p><table width=\"100%\" cellspacing=\"0\" cellpadding=\"5\" border=\"0.5\" "
                        "style=\"border-collapse:collapse; border-color:#999999;\"><tr>") +
         QStringLiteral("<th align=\"left\">") + span(etiquette, QStringLiteral("OBJET")) +
         QStringLiteral("</th><th align=\"left\">") + span(etiquette, QStringLiteral("MODE DE RÈGLEMENT")) +
         QStringLiteral("</th><th align=\"right\">") + span(etiquette, QStringLiteral("MONTANT")) +
         QStringLiteral("</th></tr><tr><td>") + echapper(c.objet) + QStringLiteral("</td><td>") + echapper(c.mode) +
         QStringLiteral("</td><td align=\"right\">") + span(chiffres, montant) +
         QStringLiteral("</td></tr><tr><td colspan=\"2\"><b>Total versé</b></td><td align=\"right\">") +
         span(chiffres, QStringLiteral("<b>") + montant + QStringLiteral("</b>")) +
         QStringLiteral("</td></tr></table>");
    h += QStringLiteral("<p style=\"font-style:italic;\">Arrêté à la somme de ") + echapper(c.lettres) +
         QStringLiteral(" francs CFA.</p>");
    if (!c.observation.isEmpty())
        h += QStringLiteral("<p>") + span(etiquette, QStringLiteral("OBSERVATION")) + QStringLiteral("<br/>") +
             echapper(c.observation) + QStringLiteral("</p>");
    const QString trait(22, QLatin1Char('_'));
    h += QStringLiteral("<p></p><table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td>") + trait +
         QStringLiteral("<br/>Le caissier</td><td align=\"right\">") + trait +
         QStringLiteral("<br/>Le tuteur</td></tr></table>");
    // The offline note follows the number directly, so any separator between them has to come from
    // the constant itself.
    h += QStringLiteral("<p style=\"font-size:7.5pt; color:#555555;\">") + ecole +
         QStringLiteral(" · Année scolaire ") + annee + QStringLiteral(" · Reçu ") + numero +
         (c.local ? echapper(NOTE_HORS_LIGNE) : QString()) + QStringLiteral("</p></body></html>");
    return h;
}

// Prepares the content, lays it out as HTML, paints it into a PDF held in memory and only then
// hands the bytes to poser. Any error thrown on the way leaves the folder as it was.
QString recu_local(const Json& ligne, miroir::Miroir* miroir, const QString& dossier, const QString& compte) {
    const ContenuRecu c = contenu_du_recu(ligne, miroir);
    // A payment without a receipt number is named after its identifier.
    const QString titre = QStringLiteral("Reçu ") + premier({c.numero, texte(ligne, "id")}) + QStringLiteral(" poste");
    // The bytes are declared outside the block because the buffer, the writer and the painter all
    // work on them; they are read only once those objects are gone.
    QByteArray octets;
    {
        QBuffer tampon(&octets);
        tampon.open(QIODevice::WriteOnly);
        QPdfWriter ecrivain(&tampon);
        // The high resolution of a printer writing PDF.
        ecrivain.setResolution(1200);
        ecrivain.setCreator(QStringLiteral("Mirevo"));
        // A5 on its side is 210 by 148 mm; less 12 mm on each edge, 186 by 124 mm remain, about
        // 8,790 by 5,860 units at 1200 per inch.
        ecrivain.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                           QPageLayout::Millimeter));
        QTextDocument texte_;
        // The layout must measure its fonts on the PDF writer. Measured at screen resolution, the
        // text would come out tiny on an area counted in 1200ths of an inch.
        texte_.documentLayout()->setPaintDevice(&ecrivain);
        texte_.setHtml(html_du_recu(c));
        const QSizeF aire = ecrivain.pageLayout().paintRectPixels(ecrivain.resolution()).size();
        // The width sets where lines wrap. The painter's origin is already inside the margins,
        // which is why the drawing rectangle starts at 0,0.
        texte_.setPageSize(aire);
        QPainter peintre;
        if (!peintre.begin(&ecrivain)) throw Erreur(QStringLiteral("Le reçu ne peut pas être dessiné sur ce poste."));
        // The exception is kept aside so that the painter is ended on both paths, while the writer
        // and the buffer still exist; ending it also completes the PDF. The error then goes on
        // unchanged.
        std::exception_ptr echec;
        try {
            // One page: what does not fit is cut, never carried to a second sheet.
            texte_.drawContents(&peintre, QRectF(QPointF(0, 0), aire));
        } catch (...) {
            echec = std::current_exception();
        }
        peintre.end();
        if (echec) std::rethrow_exception(echec);
    }
    // An empty buffer, or one without a PDF header, raises the same error as a painter that cannot
    // start, before anything touches the disk.
    if (!octets.startsWith("%PDF-")) throw Erreur(QStringLiteral("Le reçu ne peut pas être dessiné sur ce poste."));
    return poser(dossier, compte, titre, octets);
}

// Finds the pictures for carte_locale, going from the pupil to the class and on to the school for
// the logo. A picture that cannot be had is left out of the map, never stored as a null image.
QMap<QString, QImage> _images_de_la_carte(vignettes::Vignettes* vignettes, miroir::Miroir* miroir, const Json& eleve) {
    QMap<QString, QImage> images;
    if (!vignettes || !miroir) return images;
    const Json classe = lire(miroir, "classes", texte(eleve, "classe"));
    const Json ecole = lire(miroir, "ecoles", texte(classe, "ecole"));
    const std::pair<const char*, QString> paires[] = {{"photo", valeurs::texte_de(eleve, "photo")},
                                                      {"logo", valeurs::texte_de(ecole, "logo")}};
    for (const auto& [cle, adresse] : paires) {
        if (adresse.isEmpty()) continue;
        const QString fichier = vignettes->chemin(adresse);
        // A file that exists but cannot be decoded also gives a null image, and is treated like a
        // missing one.
        const QImage image = QFileInfo::exists(fichier) ? QImage(fichier) : QImage();
        if (!image.isNull()) images.insert(QString::fromUtf8(cle), image);
    }
    return images;
}

// Takes the mirror by reference, so the caller must have one, and receives the pictures already
// loaded.
QString carte_locale(const Json& eleve, miroir::Miroir& miroir, const QString& dossier, const QString& compte,
                     const QMap<QString, QImage>& images) {
    auto [valeurs_, ecole] = valeurs_modeles::valeurs_carte(miroir, eleve);
    const Json actif = valeurs_modeles::modele_actif(miroir, ecole, QStringLiteral("carte"));
    const Json& gabarit = valeurs::champ(actif, "mise_en_page");
    rendu_modele::Feuille feuille;
    // A school with no active template, or one whose layout is empty, gets the default card
    // layout.
    feuille.mise_en_page = valeurs::vide(gabarit) ? mise_en_page::defaut(QStringLiteral("carte")) : gabarit;
    feuille.type_document = QStringLiteral("carte");
    // JSON strings are copied as they are; numbers, nulls and other types are first turned into
    // text, since the sheet holds only strings.
    for (auto it = valeurs_.begin(); it != valeurs_.end(); ++it)
        feuille.valeurs.insert(QString::fromStdString(it.key()),
                               it.value().is_string() ? QString::fromStdString(it.value().get<std::string>())
                                                      : valeurs::texte_ou_vide(it.value()));
    feuille.images = images;
    const QString titre =
        QStringLiteral("Carte ") + premier({texte(eleve, "matricule"), texte(eleve, "id")}) + QStringLiteral(" poste");
    // The PDF of this single sheet is complete in memory before poser is entered.
    return poser(dossier, compte, titre, rendu_modele::pdf_en_memoire({feuille}));
}

}  // namespace document
