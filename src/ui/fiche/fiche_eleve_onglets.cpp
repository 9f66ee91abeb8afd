// The pupil record's schooling, grades and absences tabs: read-only tables in titled cards, each
// row that names something kept elsewhere leading there.
#include "ui/fiche/fiche_eleve.h"

#include "regles/moyenne_generale.h"
#include "socle/valeurs.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QDate>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace fiche {

namespace {

using tableau::Cellule;

// The first MAX_LIGNES entries of a list of the record.
std::vector<Json> premieres(const Json& source, std::string_view cle) {
    // A missing key, a null or a value that is not a list gives no entries, so the caller's table
    // falls back to its sentence for an empty one.
    std::vector<Json> l;
    const Json& v = valeurs::champ(source, cle);
    if (!v.is_array()) return l;
    for (const Json& e : v) {
        // The size is checked before the push, so exactly MAX_LIGNES entries can be kept and a
        // longer list is cut without a word to the user.
        if (l.size() >= static_cast<std::size_t>(MAX_LIGNES)) break;
        l.push_back(e);
    }
    return l;
}

// _texte turns a null into an empty string, which lets callers test isEmpty() to choose a
// fallback.
QString texte(const Json& ligne, std::string_view cle) { return _texte(valeurs::champ(ligne, cle)); }

Cellule simple(const QString& t) { return Cellule{.texte = t}; }
Cellule nombre(const QString& t) { return Cellule{.texte = t, .nombre = true}; }
// An amount or a count: 0 for a missing, null, zero or empty value.
Cellule nombre_ou_zero(const Json& v) { return nombre(tableau::nombre_lisible(valeurs::vide(v) ? Json(0) : v)); }
// A mark: the dash for a missing or null one.
// A mark or an average with its two decimals (« 8,00 »), as every screen writes them.
QString note_ecrite(const Json& v) {
    // A value that cannot be read as a number is not dropped: it goes to nombre_lisible as it is.
    const std::optional<double> d = valeurs::reel(v);
    return d ? moyenne_generale::ecrite(*d) : tableau::nombre_lisible(v);
}
// The dash stands for null alone: a mark of 0 is a real mark and is written as one, where
// nombre_ou_zero makes no difference between absent and zero.
Cellule note(const Json& v) { return nombre(v.is_null() ? QStringLiteral("\u2014") : note_ecrite(v)); }
Cellule date(const Json& v) { return Cellule{.texte = tableau::date_lisible(_texte(v)), .fixe = true}; }
// The colour is worked out from the label's own wording, so rewording a state can change its tone.
Cellule badge(const QString& libelle) { return Cellule{.texte = libelle, .ton = tableau::ton_du_libelle(libelle)}; }

// A payment's state as the record says it: a refunded or cancelled one is never « Payé ».
QString etat_du_versement(const Json& v) {
    // An empty state counts as paid, and the raw code is compared, not its label. A code unknown
    // here shows its « statut_libelle », or failing that the code itself, so the cell is not
    // blank.
    const QString statut = texte(v, "statut");
    if (statut.isEmpty() || statut == QLatin1String("paye")) return QStringLiteral("Payé");
    if (statut == QLatin1String("rembourse")) return QStringLiteral("Remboursé");
    // A record built by depuis_le_miroir has already left these payments out.
    if (statut == QLatin1String("annule")) return QStringLiteral("Annulé");
    if (statut == QLatin1String("en_attente")) return QStringLiteral("En attente");
    const QString libelle = texte(v, "statut_libelle");
    return libelle.isEmpty() ? statut : libelle;
}

// A row's link to the record of another row, none without an identifier.
FicheEleve::Lien voir(const QString& ressource, const Json& id) {
    // The callers append this empty link too: links are matched to rows by position, and skipping
    // one would shift those after it.
    if (valeurs::vide(id)) return std::nullopt;
    return std::pair{ressource, QVariantMap{{QStringLiteral("_voir"), _texte(id)}}};
}

}  // namespace

// Adds one titled card to the page, holding either the table or the sentence « vide ». The page
// must already have a layout. « liens » runs parallel to « lignes »: entry r is where row r leads,
// and a missing list or an empty entry means that the row leads nowhere.
void FicheEleve::_tableau(QWidget* page, const QString& titre_carte, const QStringList& colonnes,
                          const std::vector<std::vector<Cellule>>& lignes, const QString& vide,
                          const std::optional<QList<Lien>>& liens) {
    auto* carte = new widgets::Carte(titre_carte);
    if (lignes.empty()) {
        auto* l = new QLabel(vide);
        // Plain text keeps Qt from reading any markup in the sentence.
        l->setTextFormat(Qt::PlainText);
        l->setObjectName(QStringLiteral("SousTitre"));
        carte->ajouter(l);
        page->layout()->addWidget(carte);
        // Leaving here means no QTableWidget exists for an empty list, and that lignes.front()
        // below has a row to read.
        return;
    }
    auto* table = new QTableWidget;
    // The column to stretch is the first strong cell of the first row, else column 0. For payments
    // the receipt number is strong and second, so etire is 1; absences have no strong cell and
    // stretch their date column.
    int etire = 0;
    for (std::size_t c = 0; c < lignes.front().size(); ++c)
        if (lignes.front()[c].fort) {
            etire = static_cast<int>(c);
            break;
        }
    tableau::habiller(table, colonnes, etire);
    table->setProperty("etire", etire);
    // The rows must exist before the cells are placed: a QTableWidget ignores an item set outside
    // its row count.
    table->setRowCount(static_cast<int>(lignes.size()));
    for (std::size_t r = 0; r < lignes.size(); ++r)
        for (std::size_t c = 0; c < lignes[r].size(); ++c)
            tableau::poser_cellule(table, static_cast<int>(r), static_cast<int>(c), lignes[r][c]);
    tableau::aligner_entete(table, lignes.front());
    const QList<Lien> suivis = liens.value_or(QList<Lien>());
    // One row with a link is enough to offer the double click, the tooltip and the hand cursor on
    // the whole table.
    const bool un_lien = std::any_of(suivis.begin(), suivis.end(), [](const Lien& l) { return l.has_value(); });
    if (un_lien) {
        // The links are captured by value because the handler runs long after this function's
        // arguments are gone.
        connect(table, &QTableWidget::doubleClicked, this,
                [this, suivis](const QModelIndex& index) { _suivre(suivis, index.row()); });
        table->setToolTip(QStringLiteral("Double-cliquez sur une ligne pour l'ouvrir"));
        table->viewport()->setCursor(Qt::PointingHandCursor);
    }
    // The second function tells whether row r leads somewhere. Its bounds test covers a negative
    // row, as when none is current, and a list of links that is shorter than the table or empty.
    widgets::tableau_de_lecture(
        table, [this, suivis](int r) { _suivre(suivis, r); },
        [suivis](int r) { return r >= 0 && r < suivis.size() && suivis.at(r).has_value(); });
    // 34 pixels a row plus 44, capped at 360: 3 rows give 146, 9 give 350, and 10 would give 384
    // so they get 360 and scroll. Equal minimum and maximum fix the height.
    const int hauteur = std::min(360, 34 * static_cast<int>(lignes.size()) + 44);
    table->setMinimumHeight(hauteur);
    table->setMaximumHeight(hauteur);
    carte->ajouter(table);
    page->layout()->addWidget(carte);
}

// Redraws the tab from nothing: the page is emptied, then the enrolments' card, the payments' card
// and the closing stretch are added in that order.
void FicheEleve::_dessiner_la_scolarite(const Json& scolarite) {
    _vider(page_scolarite);
    std::vector<std::vector<Cellule>> lignes;
    QList<Lien> liens;
    for (const Json& i : premieres(scolarite, "inscriptions")) {
        // A change of school within the group: where he went from this enrolment, or came from.
        QString type = texte(i, "type_libelle");
        for (const auto& [cle, sens] : {std::pair{"transfert_vers", "vers"}, std::pair{"transfert_depuis", "depuis"}})
            if (const Json& t = valeurs::champ(i, cle); t.is_object()) {
                // The first ten characters keep the day of an ISO date that also carries a time.
                // An unreadable or missing day drops the « le … » part, and the school is still
                // named.
                const QDate jour = QDate::fromString(texte(t, "jour").left(10), Qt::ISODate);
                type +=
                    QStringLiteral(" · ") + QLatin1String(sens) + QLatin1Char(' ') + texte(t, "ecole_nom") +
                    (jour.isValid() ? QStringLiteral(" le ") + jour.toString(QStringLiteral("dd/MM/yyyy")) : QString());
            }
        // The cells follow the order of the headings given to _tableau below. The tooltips also
        // count on it, reaching the school and the type as columns 2 and 3.
        lignes.push_back({Cellule{.texte = texte(i, "annee_libelle"), .fort = true}, simple(texte(i, "classe_nom")),
                          simple(texte(i, "ecole_nom")), simple(type), badge(texte(i, "statut_libelle")),
                          nombre_ou_zero(valeurs::champ(i, "montant_total")),
                          nombre_ou_zero(valeurs::champ(i, "montant_paye"))});
        // An enrolment opens its class, not itself.
        liens << voir(QStringLiteral("classes"), valeurs::champ(i, "classe"));
    }
    _tableau(page_scolarite, QStringLiteral("Inscriptions"),
             {QStringLiteral("Année"), QStringLiteral("Classe"), QStringLiteral("École"), QStringLiteral("Type"),
              QStringLiteral("Statut"), QStringLiteral("Total"), QStringLiteral("Versé")},
             lignes, QStringLiteral("Aucune inscription."), liens);
    // The school and the type (with a change of school's where and when) are cut on a narrow
    // record: their whole text shows under the mouse.
    if (const auto tables = page_scolarite->findChildren<QTableWidget*>(); !tables.isEmpty())
        for (int r = 0; r < tables.last()->rowCount(); ++r)
            for (const int c : {2, 3})
                if (QTableWidgetItem* cellule = tables.last()->item(r, c)) cellule->setToolTip(cellule->text());

    // Both lists serve again for the payments, so the enrolments must be cleared out first. The
    // tooltips are set before the second table is made, while the last table on the page is still
    // the enrolments' one.
    lignes.clear();
    liens.clear();
    for (const Json& v : premieres(scolarite, "versements")) {
        // What was paid for is named by the payment's own wording, else by its type.
        QString objet = texte(v, "objet");
        if (objet.isEmpty()) objet = texte(v, "type_libelle");
        lignes.push_back({date(valeurs::champ(v, "date_paiement")),
                          Cellule{.texte = texte(v, "numero_recu"), .code = true, .fort = true}, simple(objet),
                          simple(texte(v, "classe_nom")), simple(texte(v, "mode_libelle")),
                          nombre_ou_zero(valeurs::champ(v, "montant")), badge(etat_du_versement(v))});
        liens << voir(QStringLiteral("encaissements"), valeurs::champ(v, "id"));
    }
    _tableau(page_scolarite, QStringLiteral("Versements"),
             {QStringLiteral("Date"), QStringLiteral("Reçu"), QStringLiteral("Objet"), QStringLiteral("Classe"),
              QStringLiteral("Mode"), QStringLiteral("Montant"), QStringLiteral("État")},
             lignes, QStringLiteral("Aucun versement enregistré."), liens);
    // The stretch comes after the last card, to take the spare height and keep the cards at the
    // top.
    static_cast<QVBoxLayout*>(page_scolarite->layout())->addStretch(1);
}

// Draws the period's results, then the averages. A record from depuis_le_miroir has null results
// and so takes the first branch.
void FicheEleve::_dessiner_les_notes(const Json& resultats) {
    _vider(page_notes);
    auto* disposition = static_cast<QVBoxLayout*>(page_notes->layout());
    if (!resultats.is_object() || resultats.empty()) {
        // No headings are needed: with no rows, _tableau returns before it reads them.
        _tableau(page_notes, QStringLiteral("Notes"), {}, {},
                 QStringLiteral("Aucune période de notation en cours \u2014 ou le serveur est hors de portée."));
        _dessiner_les_moyennes();
        disposition->addStretch(1);
        return;
    }
    const Json& bareme_ = valeurs::champ(resultats, "bareme");
    // Without a scale of its own, the average is shown out of 20.
    const Json bareme = valeurs::vide(bareme_) ? Json(20) : bareme_;
    QString periode = texte(resultats, "periode_nom");
    if (periode.isEmpty()) periode = QStringLiteral("période");
    QString titre_carte = QStringLiteral("Résultats \u2014 ") + periode;
    // The title grows with what is known: an average of 12.5, rank 3 and a class of 30 give «
    // moyenne 12,50 / 20 · rang 3 / 30 ». Without an average the rank is left out too, and a rank
    // without a class size reads « 3 / — ».
    if (const Json& moyenne = valeurs::champ(resultats, "moyenne"); !moyenne.is_null()) {
        titre_carte += QStringLiteral(" · moyenne ") + note_ecrite(moyenne) + QStringLiteral(" / ") +
                       tableau::nombre_lisible(bareme);
        if (const Json& rang = valeurs::champ(resultats, "rang"); !valeurs::vide(rang)) {
            const Json& effectif = valeurs::champ(resultats, "effectif");
            titre_carte += QStringLiteral(" · rang ") + _texte(rang) + QStringLiteral(" / ") +
                           (valeurs::vide(effectif) ? QStringLiteral("\u2014") : _texte(effectif));
        }
    }
    std::vector<std::vector<Cellule>> lignes;
    QList<Lien> liens;
    // The subjects share one link, to the marks filtered on this pupil. Its title is the text of «
    // nom » at this moment, so that label must be filled before the tab is drawn.
    const Lien vers_les_notes =
        std::pair{QStringLiteral("notes"),
                  QVariantMap{{QStringLiteral("_filtre"), QVariantMap{{QStringLiteral("eleve"), identifiant}}},
                              {QStringLiteral("_titre"), nom->text()}}};
    // The parts' columns follow the class's formula: averages given without any part are a plain
    // mean, whose marks all weigh alike, and « Contrôle continu » and « Composition » have
    // nothing to say.
    const std::vector<Json> matieres = premieres(resultats, "matieres");
    // The subjects are all looked at before any row is built, since the columns are common to the
    // table: a single subject with a part keeps both part columns for the others, which show a
    // dash where they have none.
    bool parts = false, moyennes_ = false;
    for (const Json& m : matieres) {
        parts = parts || !valeurs::vide(valeurs::champ(m, "moyenne_devoirs")) ||
                !valeurs::vide(valeurs::champ(m, "composition"));
        moyennes_ = moyennes_ || !valeurs::vide(valeurs::champ(m, "moyenne"));
    }
    // When no subject has an average yet, the part columns stay.
    const bool sans_parts = moyennes_ && !parts;
    for (const Json& m : matieres) {
        const Json& coefficient = valeurs::champ(m, "coefficient");
        std::vector<Cellule> ligne{
            Cellule{.texte = texte(m, "matiere"), .fort = true},
            // A subject out of the general average reads « 0 »; none given weighs 1.
            nombre(tableau::nombre_lisible(
                coefficient.is_null() || (coefficient.is_string() && valeurs::vide(coefficient)) ? Json(1)
                                                                                                 : coefficient))};
        // This test and the one on the headings must agree: rows and headings have 6 columns with
        // the parts and 4 without, and a change to one side alone would put values under the wrong
        // heading.
        if (!sans_parts) {
            ligne.push_back(note(valeurs::champ(m, "moyenne_devoirs")));
            ligne.push_back(note(valeurs::champ(m, "composition")));
        }
        ligne.push_back(note(valeurs::champ(m, "moyenne")));
        ligne.push_back(simple(texte(m, "appreciation")));
        lignes.push_back(std::move(ligne));
        liens << vers_les_notes;
    }
    QStringList entetes{QStringLiteral("Matière"), QStringLiteral("Coef.")};
    if (!sans_parts) entetes << QStringLiteral("Contrôle continu") << QStringLiteral("Composition");
    entetes << QStringLiteral("Moyenne") << QStringLiteral("Appréciation");
    // An empty list here means that the period is known but has no subject to show, hence a
    // different sentence from the one above.
    _tableau(page_notes, titre_carte, entetes, lignes, QStringLiteral("Aucune note saisie sur cette période."), liens);
    _dessiner_les_moyennes();
    disposition->addStretch(1);
}

// Reads just the « lignes » of the absences; the hours shown are those of each row, not the
// record's total.
void FicheEleve::_dessiner_les_absences(const Json& absences) {
    _vider(page_absences);
    std::vector<std::vector<Cellule>> lignes;
    QList<Lien> liens;
    for (const Json& a : premieres(absences, "lignes")) {
        lignes.push_back({date(valeurs::champ(a, "date")), simple(texte(a, "type_libelle")),
                          simple(texte(a, "moment_libelle")), simple(texte(a, "matiere_nom")),
                          nombre_ou_zero(valeurs::champ(a, "heures")), badge(texte(a, "statut_libelle")),
                          simple(texte(a, "motif"))});
        // The row opens the absence itself, or nothing when it carries no identifier.
        liens << voir(QStringLiteral("absences"), valeurs::champ(a, "id"));
    }
    _tableau(page_absences, QStringLiteral("Absences et retards"),
             {QStringLiteral("Date"), QStringLiteral("Type"), QStringLiteral("Moment"), QStringLiteral("Matière"),
              QStringLiteral("Heures"), QStringLiteral("État"), QStringLiteral("Motif")},
             lignes, QStringLiteral("Aucune absence."), liens);
    static_cast<QVBoxLayout*>(page_absences->layout())->addStretch(1);
}

}  // namespace fiche
