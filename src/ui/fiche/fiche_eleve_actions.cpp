// The pupil record's head (photo, links) and its actions: what the rights and the record allow,
// the documents it issues, and every request it makes of its opener.
#include "ui/fiche/fiche_eleve.h"

#include "api/annees.h"
#include "api/etablissement.h"
#include "regles/sejour.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"
#include "ui/kit/fuseau_ecole.h"
#include "ui/kit/modale.h"
#include "ui/kit/tableau.h"
#include "ui/kit/theme.h"
#include "ui/kit/vignettes.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>

#include <QDate>
#include <QDateTime>

namespace fiche {

namespace {

// A path segment encoded as the record's read encodes it, so that "/", "?", "#" or ".." stay inside it.
QString segment(const QString& identifiant) { return api::etablissement::_segment(identifiant); }

}  // namespace

// ---- Head ----

void FicheEleve::_poser_la_photo(const QString& adresse, const QString& nom_complet) {
    const theme::Theme& t = theme::Theme::actuel();
    photo->setPixmap(QPixmap());
    photo->setText(tableau::initiales_de(nom_complet));
    photo->setAlignment(Qt::AlignCenter);
    photo->setStyleSheet(QStringLiteral("background: ") + t.accent_fond + QStringLiteral("; color: ") + t.accent +
                         QStringLiteral("; border-radius: 16px; font-family: ") +
                         theme::familles(t.police_titre).join(QStringLiteral(", ")) +
                         QStringLiteral("; font-size: 20px; font-weight: 700;"));
    if (adresse.isEmpty()) return;
    if (!vignettes && miroir && client) {
        vignettes = new vignettes::Vignettes(client, miroir->dossier(), this, miroir->compte());
        connect(vignettes, &vignettes::Vignettes::prete, this,
                [this](const QString& a, const QPixmap& p) { _sur_photo(a, p); });
    }
    if (!vignettes) return;
    if (const std::optional<QPixmap> image = vignettes->vignette(adresse))
        _sur_photo(adresse, *image);
    else
        vignettes->demander({adresse});
}

void FicheEleve::_sur_photo(const QString&, const QPixmap& image) {
    photo->setStyleSheet(QString());
    photo->setPixmap(vignettes::ronde(image, COTE_PHOTO));
}

void FicheEleve::_poser_les_liens(const Json& fiche_, const Json& eleve, const Json& inscription) {
    _classe = _texte(valeurs::champ(inscription, "classe"));
    if (_classe.isEmpty()) _classe = _texte(valeurs::champ(eleve, "classe"));
    QString classe_nom = _texte(valeurs::champ(inscription, "classe_nom"));
    if (classe_nom.isEmpty()) classe_nom = _texte(valeurs::champ(eleve, "classe_nom"));
    bouton_classe->setText(classe_nom.isEmpty() ? QString()
                                                : QStringLiteral("Classe ") + classe_nom + QStringLiteral(" \u203A"));
    bouton_classe->setHidden(_classe.isEmpty() || classe_nom.isEmpty());

    const Json& tuteur = objet_de(fiche_, "tuteur");
    _tuteur = _texte(valeurs::champ(tuteur, "id"));
    const QString tuteur_nom = _texte(valeurs::champ(tuteur, "nom_complet"));
    bouton_tuteur->setText(tuteur_nom.isEmpty() ? QString()
                                                : QStringLiteral("Tuteur : ") + tuteur_nom + QStringLiteral(" \u203A"));
    bouton_tuteur->setHidden(_tuteur.isEmpty());
}

void FicheEleve::_suivre(const QList<Lien>& liens, int rang) {
    if (rang < 0 || rang >= liens.size() || !liens.at(rang)) return;
    const auto& [ressource, defauts] = *liens.at(rang);
    Q_EMIT encaisser(ressource, QVariantMap(defauts));
}

void FicheEleve::_ouvrir_la_classe() {
    if (!_classe.isEmpty()) Q_EMIT encaisser(QStringLiteral("classes"), {{QStringLiteral("_voir"), _classe}});
}

void FicheEleve::_ouvrir_le_tuteur() {
    if (!_tuteur.isEmpty()) Q_EMIT encaisser(QStringLiteral("parents"), {{QStringLiteral("_voir"), _tuteur}});
}

void FicheEleve::_ouvrir_la_carte() {
    Q_EMIT document(QStringLiteral("/ressources/eleves/") + segment(identifiant) + QStringLiteral("/pdf/"),
                    QStringLiteral("Carte d'élève · ") + nom->text());
}

void FicheEleve::_ouvrir_le_bulletin() {
    Q_EMIT document(QStringLiteral("/eleves/") + segment(identifiant) + QStringLiteral("/bulletin/"),
                    QStringLiteral("Bulletin · ") + nom->text());
}

// ---- Rights and actions ----

bool FicheEleve::_peut(std::initializer_list<const char*> noms) const {
    if (!droits) return true;
    for (const char* n : noms)
        if (droits->contains(QString::fromLatin1(n))) return true;
    return false;
}

void FicheEleve::_appliquer_droits() {
    // On a school he left, his record is read there and changed from the school he is in.
    const bool quittee = !_ecole_quittee().isEmpty();
    bouton_modifier->setVisible(!quittee && _peut({"scolarite"}));
    bouton_encaisser->setVisible(_peut({"compta_saisie"}) && !_inscription_a_encaisser().isEmpty());
    bouton_bulletin->setVisible(_peut({"scolarite", "direction", "vie_scolaire"}));
    // Greyed, saying why, by the sentences the pupils list's gesture is refused with.
    bouton_changer_d_ecole->setVisible(!quittee && changement_d_ecole_offert && _peut({"scolarite"}));
    const QString pourquoi = _pourquoi_pas_de_changement_d_ecole();
    bouton_changer_d_ecole->setEnabled(pourquoi.isEmpty());
    bouton_changer_d_ecole->setToolTip(
        pourquoi.isEmpty() ? QStringLiteral("Le faire passer dans une autre école du groupe, une classe de celle-ci")
                           : pourquoi);
    _poser_les_documents();
}

QString FicheEleve::_ecole_quittee() const {
    if (!client || client->ecole.isEmpty()) return QString();
    const Json& propre = objet_de(fiche, "eleve");
    const QString la_sienne = _texte(valeurs::champ(propre.contains("ecole") ? propre : ligne, "ecole"));
    return la_sienne.isEmpty() || la_sienne == client->ecole ? QString() : client->ecole;
}

QString FicheEleve::_inscription_a_encaisser() const {
    const QString quittee = _ecole_quittee();
    if (quittee.isEmpty()) {
        const Json& id = valeurs::champ(objet_de(fiche, "inscription"), "id");
        return valeurs::vide(id) ? QString() : _texte(id);
    }
    const Json& echeancier = valeurs::champ(fiche, "echeancier");
    for (const Json& e : echeancier.is_array() ? echeancier : Json::array())
        if (_texte(valeurs::champ(e, "ecole")) == quittee && !valeurs::vide(valeurs::champ(e, "inscription")) &&
            valeurs::entier_ou(valeurs::champ(e, "montant_du"), 0) >
                valeurs::entier_ou(valeurs::champ(e, "montant_verse"), 0))
            return _texte(valeurs::champ(e, "inscription"));
    return QString();
}

QString FicheEleve::_pourquoi_pas_de_changement_d_ecole() const {
    if (client)
        if (const QString fige = annees::lecture_seule(*client); !fige.isEmpty()) return fige;
    const Json& propre = objet_de(fiche, "eleve");
    const Json& eleve = propre.contains("is_active") ? propre : ligne;
    // A pupil out of the school is out today (a departure is never dated after today): the
    // departure he is away on is his last one.
    if (valeurs::champ(eleve, "is_active") != false) return QString();
    const std::optional<QDate> parti = sejour::parti_le(eleve, QDate(9999, 12, 31));
    if (!parti) return QString();
    return sejour::parti_sans_changer_d_ecole(_texte(valeurs::champ(eleve, "nom_complet")), *parti);
}

QList<Json> FicheEleve::documents_possibles() const {
    QList<Json> possibles;
    const Json& liste = valeurs::champ(objet_de(fiche, "documents"), "possibles");
    if (!liste.is_array()) return possibles;
    for (const Json& d : liste)
        if (valeurs::champ(d, "possible") == true) possibles << d;
    return possibles;
}

void FicheEleve::_poser_les_documents() {
    menu_documents->clear();
    // A school he left issues him nothing: his documents come from the school he is in.
    const QList<Json> possibles =
        _peut({"scolarite", "direction"}) && _ecole_quittee().isEmpty() ? documents_possibles() : QList<Json>();
    for (const Json& d : possibles) {
        const QString type = _texte(valeurs::champ(d, "type"));
        const QString libelle = _texte(valeurs::champ(d, "libelle"));
        QAction* a = menu_documents->addAction(libelle);
        connect(a, &QAction::triggered, this, [this, type, libelle] { delivrer(type, libelle); });
    }
    bouton_documents->setVisible(!possibles.isEmpty());
}

void FicheEleve::delivrer(const QString& type_document, const QString& libelle) {
    Json reponse;
    try {
        if (!client) throw HorsLigne(DELIVRER_SANS_RESEAU);
        reponse = client->post(CHEMIN_DOCUMENTS,
                               Json{{"type_document", json::utf8(type_document)}, {"eleve", json::utf8(identifiant)}});
    } catch (const ErreurApi& e) {
        dire(QString::fromUtf8(e.what()), QStringLiteral("erreur"));
        return;
    } catch (const HorsLigne&) {
        dire(DELIVRER_SANS_RESEAU, QStringLiteral("alerte"));
        return;
    }
    const QString id = valeurs::texte_ou_vide(valeurs::champ(reponse, "id"));
    if (id.isEmpty()) return;
    dire(libelle + QStringLiteral(" n° ") + _texte(valeurs::champ(reponse, "reference")) + QStringLiteral(" délivré."),
         QStringLiteral("ok"));
    Q_EMIT document(CHEMIN_DOCUMENTS + segment(id) + QStringLiteral("/pdf/"),
                    libelle + QStringLiteral(" · ") + nom->text());
}

void FicheEleve::_modifier() { Q_EMIT modifier(); }

void FicheEleve::_encaisser() {
    const QString id = _inscription_a_encaisser();
    if (id.isEmpty()) return;
    // The enrolment's own lines: another school's enrolment has its own first instalment owed.
    Json siennes = Json::array();
    const Json& echeancier = valeurs::champ(fiche, "echeancier");
    for (const Json& e : echeancier.is_array() ? echeancier : Json::array())
        if (const Json& de = valeurs::champ(e, "inscription"); valeurs::vide(de) || _texte(de) == id)
            siennes.push_back(e);
    _encaisser_sur(id, siennes, Json());
}

void FicheEleve::_encaisser_sur(const QString& id, const Json& echeancier, const Json& echeance) {
    QVariantMap defauts{{QStringLiteral("inscription"), id}};
    // A pupil just saved is enrolled by the server, and her enrolment reaches this workstation's
    // copy at the next synchronisation: until then it is read from the server, so that the
    // payment form offers it at once (a closed year's enrolment too, which the copy may not
    // hold). Offline, the form says what it lacks.
    if (miroir && client && !miroir->lire(QStringLiteral("inscriptions"), id)) {
        try {
            const Json ligne =
                client->get(QStringLiteral("/ressources/inscriptions/") + segment(id) + QLatin1Char('/'));
            if (ligne.is_object() && valeurs::texte_ou_vide(ligne, "id") == id)
                miroir->poser(QStringLiteral("inscriptions"), std::vector<Json>{ligne}, false);
        } catch (const std::exception&) {
        }
    }
    // The payment goes to the enrolment's school (one he left, too), else to the school he is in.
    QString ecole;
    if (miroir)
        if (const std::optional<Json> sienne = miroir->lire(QStringLiteral("inscriptions"), id))
            ecole = valeurs::texte_ou_vide(*sienne, "ecole");
    if (ecole.isEmpty()) ecole = valeurs::texte_ou_vide(objet_de(fiche, "eleve"), "ecole");
    if (!ecole.isEmpty()) defauts.insert(QStringLiteral("ecole"), ecole);
    // An arrear names its first instalment still owed; received today, as any payment: the
    // school's today, in its country's zone, which is the day the server asks of a closed year's
    // debt (the office computer's clock may be set to another zone).
    if (echeance.is_object()) {
        defauts.insert(QStringLiteral("date_paiement"), fuseau_ecole::aujourdhui(miroir, ecole).toString(Qt::ISODate));
        const bool frais = valeurs::texte_ou_vide(echeance, "type_paiement") == QLatin1String("inscription");
        defauts.insert(QStringLiteral("type_paiement"),
                       frais ? QStringLiteral("inscription") : QStringLiteral("mensualite"));
        defauts.insert(QStringLiteral("mois"), frais ? 0 : valeurs::entier_ou(valeurs::champ(echeance, "mois"), 0));
        defauts.insert(QStringLiteral("annee"), valeurs::entier_ou(valeurs::champ(echeance, "annee"), 0));
        defauts.insert(QStringLiteral("montant"), valeurs::entier_ou(valeurs::champ(echeance, "reste"), 0));
        Q_EMIT encaisser(QStringLiteral("encaissements"), defauts);
        return;
    }
    // The first instalment still owed, as the unpaid list fills it: its type, month, year and
    // what remains of it.
    for (const Json& e : echeancier.is_array() ? echeancier : Json::array()) {
        const long long reste = valeurs::entier_ou(valeurs::champ(e, "montant_du"), 0) -
                                valeurs::entier_ou(valeurs::champ(e, "montant_verse"), 0);
        if (reste <= 0) continue;
        const bool frais = valeurs::texte_ou_vide(e, "libelle").startsWith(QStringLiteral("Frais"));
        const QDate limite = QDate::fromString(valeurs::texte_ou_vide(e, "date_limite").left(10), Qt::ISODate);
        if (!frais && !limite.isValid()) continue;
        defauts.insert(QStringLiteral("type_paiement"),
                       frais ? QStringLiteral("inscription") : QStringLiteral("mensualite"));
        defauts.insert(QStringLiteral("mois"), frais ? 0 : limite.month());
        defauts.insert(QStringLiteral("annee"),
                       limite.isValid() ? limite.year() : fuseau_ecole::aujourdhui(miroir, ecole).year());
        defauts.insert(QStringLiteral("montant"), reste);
        break;
    }
    Q_EMIT encaisser(QStringLiteral("encaissements"), defauts);
}

void FicheEleve::_rendre_l_avoir(const Json& versement, const QString& de_quoi) {
    const QString id = _texte(valeurs::champ(versement, "id"));
    if (id.isEmpty()) return;
    QString quoi = QStringLiteral("le versement");
    if (const QString recu = _texte(valeurs::champ(versement, "numero_recu")); !recu.isEmpty())
        quoi += QStringLiteral(" n° ") + recu;
    const QDate le = QDate::fromString(_texte(valeurs::champ(versement, "date_paiement")).left(10), Qt::ISODate);
    if (le.isValid()) quoi += QStringLiteral(" du ") + le.toString(QStringLiteral("dd/MM/yyyy"));
    const QString montant = _montant(valeurs::champ(versement, "montant"));
    const QString question = QStringLiteral("Rendre à la famille ") + quoi + QStringLiteral(", ") + montant +
                             QStringLiteral(", que couvre l'avoir ") + de_quoi +
                             QStringLiteral(" ? Il sera remboursé ce jour, porté à l'exercice ouvert.");
    if (!modale::confirmer(this, QStringLiteral("Rendre l'avoir ?"), question, QStringLiteral("Rendre l'avoir")))
        return;
    Json corps{{"statut", "rembourse"}};
    if (const Json& depuis = valeurs::champ(versement, "updated_at"); !valeurs::vide(depuis))
        corps["si_inchange_depuis"] = depuis;
    try {
        if (!client) throw HorsLigne(QStringLiteral("Aucun client de l'établissement."));
        client->envoyer(QStringLiteral("PATCH"),
                        QStringLiteral("/ressources/encaissements/") + segment(id) + QLatin1Char('/'), corps);
    } catch (const ErreurApi& e) {
        // Refused: the record as the server now has it, and the server's sentence saying why.
        const QString pourquoi = QString::fromUtf8(e.what());
        charger();
        dire(pourquoi, QStringLiteral("erreur"));
        return;
    } catch (const HorsLigne&) {
        dire(QStringLiteral("Sans réseau : un avoir se rend au serveur. Réessayez quand la ligne sera là."),
             QStringLiteral("alerte"));
        return;
    }
    charger();
    dire(QStringLiteral("Avoir rendu : ") + quoi + QStringLiteral(", ") + montant +
             QStringLiteral(", remboursé ce jour."),
         QStringLiteral("ok"));
}

}  // namespace fiche
