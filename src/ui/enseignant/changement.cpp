/*
 * Carries the writes of timetable rows to the server and the local mirror, and opens the page
 * where a course is changed, added or put back. Each write goes through api::envoi::poser; when no
 * usable record comes back, a row built here from the body and looked-up names is put in the
 * mirror in its place, and differes counts it. The page's constructor settles the day, class,
 * school and years, reads the school's lists from the mirror, and only then chooses between
 * showing an existing change and building the scenarios. A removal creates one writer for all its
 * rows, and that writer's count decides the message sent when the page closes.
 */
#include "ui/enseignant/changement.h"
#include "ui/enseignant/changement_interne.h"

#include "api/annees.h"
#include "api/client.h"
#include "api/envoi.h"
#include "regles/emploi/occurrences.h"
#include "socle/erreurs.h"
#include "socle/jour_de_l_ecole.h"
#include "socle/valeurs.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"
#include "ui/enseignant/creneau.h"
#include "ui/ressource/ressource.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QUuid>
#include <QVBoxLayout>

namespace emploi_souple {

using namespace interne;

namespace interne {

QString nouvel_identifiant() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The merge is one level deep: a key of dessus replaces the whole value in dessous, and a null
// replaces it too. {"a":1,"b":2} under {"b":null} gives {"a":1,"b":null}. Anything that is not an
// object counts as empty, so the result is an object whatever comes in.
Json superposer(const Json& dessous, const Json& dessus) {
    Json resultat = dessous.is_object() ? dessous : Json::object();
    if (dessus.is_object())
        for (const auto& [cle, valeur] : dessus.items()) resultat[cle] = valeur;
    return resultat;
}

}  // namespace interne

namespace {

// "lundi" gives "Lundi"; the rest in lower case.
QString capitaliser(const QString& texte) {
    if (texte.isEmpty()) return texte;
    return texte.left(1).toUpper() + texte.mid(1).toLower();
}

// A reply is stored as the row itself only if it is an object with a non-empty id; creer and
// modifier otherwise fall back on the row they build.
bool est_un_enregistrement(const std::optional<Json>& charge) {
    return charge && charge->is_object() && !valeurs::texte_ou_vide(*charge, "id").isEmpty();
}

}  // namespace

// ---- the writer ----

Ecriture::Ecriture(api::client::ClientApi& client_, attente::FileDattente& file_, miroir::Miroir& miroir_)
    : client(client_),
      file(file_),
      miroir(miroir_) {}

// Gives a locally built row the display names that go with its ids and codes. Only keys filled in
// the body produce a label, so a partial modification that leaves out "classe" keeps the
// classe_nom already in the mirror once the layers are merged.
Json Ecriture::_libelles(const Json& corps) {
    Json libelles = Json::object();
    struct Nom {
        const char* cle;
        const char* ressource;
        const char* champ;
        const char* affichage;
    };
    // Read across: the body's key holding an id, the mirror resource where that id is looked up,
    // the field read there, and the key the label is written under.
    static const Nom NOMS[] = {{"classe", "classes", "nom", "classe_nom"},
                               {"matiere", "matieres", "nom", "matiere_nom"},
                               {"enseignant", "enseignants", "nom_complet", "enseignant_nom"}};
    for (const Nom& n : NOMS) {
        const QString id = valeurs::texte_ou_vide(corps, n.cle);
        if (id.isEmpty()) continue;
        const std::optional<Json> ligne = miroir.lire(QString::fromLatin1(n.ressource), id);
        // A row the mirror lacks gives an empty label rather than no label: laid over an existing
        // row, it clears the name that belonged to the former id.
        libelles[n.affichage] = json::utf8(ligne ? valeurs::texte_ou_vide(*ligne, n.champ) : QString());
    }
    if (const QString nature = valeurs::texte_ou_vide(corps, "nature"); !nature.isEmpty())
        libelles["nature_libelle"] = json::utf8(libelle(NATURES(), nature));
    if (const QString code = valeurs::texte_ou_vide(corps, "scenario"); !code.isEmpty())
        libelles["scenario_libelle"] = json::utf8(libelle(SCENARIOS(), code));
    if (const QString j = valeurs::texte_ou_vide(corps, "jour"); !j.isEmpty())
        libelles["jour_libelle"] = json::utf8(capitaliser(j));
    if (const QString id = valeurs::texte_ou_vide(corps, "creneau"); !id.isEmpty()) {
        const std::optional<Json> c = miroir.lire(QStringLiteral("creneaux"), id);
        if (c && c->is_object() && !c->empty()) {
            // For a slot on "lundi" with no matiere_nom, the label reads "Lundi", the two hours
            // joined by TIRET, then SEPARATEUR and "Cours".
            QString matiere = valeurs::texte_ou_vide(*c, "matiere_nom");
            if (matiere.isEmpty()) matiere = QStringLiteral("Cours");
            libelles["creneau_libelle"] =
                json::utf8(capitaliser(valeurs::texte_ou_vide(*c, "jour")) + QLatin1Char(' ') +
                           occurrences::hhmm(valeurs::champ(*c, "heure_debut")) + TIRET +
                           occurrences::hhmm(valeurs::champ(*c, "heure_fin")) + SEPARATEUR + matiere);
        }
    }
    return libelles;
}

// Returns the row as it now stands in the mirror: the server's record if one came back, otherwise
// the local one. The id is drawn here, before sending, so the request, its reference_client and
// the local row all bear the same one.
Json Ecriture::creer(const QString& ressource, const Json& corps, const QString& libelle_) {
    const QString id = nouvel_identifiant();
    Json envoi = corps.is_object() ? corps : Json::object();
    envoi["id"] = json::utf8(id);
    envoi["reference_client"] = json::utf8(id);
    api::envoi::Geste g;
    g.libelle = libelle_;
    g.methode = QStringLiteral("POST");
    g.url = PREFIXE + ressource + QLatin1Char('/');
    g.corps = envoi;
    g.identifiant = id;
    g.ressource = ressource;
    g.objet = id;
    g.creation = true;
    const api::envoi::Resultat resultat = api::envoi::poser(client, file, g);
    // Both conditions count: a request that was sent but answered without a record carrying an id
    // also goes on to the local row below, and is counted in differes.
    if (resultat.envoye && est_un_enregistrement(resultat.charge)) {
        miroir.poser(ressource, std::vector<Json>{*resultat.charge});
        return *resultat.charge;
    }
    ++differes;
    Json ligne = superposer(envoi, _libelles(envoi));
    // The mark stays with the mirror's row; _montrer_le_changement looks for it to say that the
    // change is kept on this machine and still to be sent.
    ligne["_local"] = true;
    miroir.poser(ressource, std::vector<Json>{ligne}, true);
    return ligne;
}

void Ecriture::modifier(const QString& ressource, const QString& identifiant, const Json& corps,
                        const QString& libelle_) {
    // Read before anything is written: this row supplies both the version sent with the request
    // and the base of the local row. An unknown row gives an empty object, hence no version.
    const std::optional<Json> lu = miroir.lire(ressource, identifiant);
    const Json existante = lu && lu->is_object() ? *lu : Json::object();
    Json envoi = corps.is_object() ? corps : Json::object();
    const QString version = valeurs::texte_ou_vide(existante, "updated_at");
    // The updated_at held by the mirror travels with the body; without one, the key is still sent,
    // as null.
    envoi["si_inchange_depuis"] = version.isEmpty() ? Json() : Json(json::utf8(version));
    api::envoi::Geste g;
    g.libelle = libelle_;
    g.methode = QStringLiteral("PATCH");
    g.url = PREFIXE + ressource + QLatin1Char('/') + identifiant + QLatin1Char('/');
    g.corps = envoi;
    g.identifiant = identifiant;
    g.ressource = ressource;
    g.objet = identifiant;
    const api::envoi::Resultat resultat = api::envoi::poser(client, file, g);
    if (resultat.envoye && est_un_enregistrement(resultat.charge)) {
        miroir.poser(ressource, std::vector<Json>{*resultat.charge});
        return;
    }
    ++differes;
    // This key belongs to the request, not to the record: left in, it would be merged into the
    // mirror's row.
    envoi.erase("si_inchange_depuis");
    // Later layers win: the old row, then the changed fields, then their labels. Changing only
    // "matiere" keeps the old classe and classe_nom, and replaces matiere along with matiere_nom.
    Json ligne = superposer(superposer(existante, envoi), _libelles(envoi));
    // Set after the merge, so the row bears the id asked for even when the mirror had no such row
    // or the body carried another id.
    ligne["id"] = json::utf8(identifiant);
    ligne["_local"] = true;
    miroir.poser(ressource, std::vector<Json>{ligne}, true);
}

void Ecriture::retirer(const QString& ressource, const QString& identifiant, const QString& libelle_) {
    api::envoi::Geste g;
    g.libelle = libelle_;
    g.methode = QStringLiteral("DELETE");
    g.url = PREFIXE + ressource + QLatin1Char('/') + identifiant + QLatin1Char('/');
    g.corps = Json::object();
    // The prefix keeps a removal's identifiant distinct from the one a creation or modification of
    // the same row uses, which is the bare id.
    g.identifiant = QStringLiteral("suppr:") + identifiant;
    g.ressource = ressource;
    g.objet = identifiant;
    const api::envoi::Resultat resultat = api::envoi::poser(client, file, g);
    if (!resultat.envoye) ++differes;
    // The row leaves the mirror whether the request was sent or deferred. An exception thrown by
    // the sending skips this line, and the row stays.
    miroir.retirer(ressource, {identifiant});
}

// ---- the page: opening ----

namespace {

QString sous_titre_du_cours(const Json& o) {
    QStringList morceaux;
    QString matiere = valeurs::texte_ou_vide(o, "matiere_nom");
    morceaux << (matiere.isEmpty() ? QStringLiteral("Cours") : matiere);
    morceaux << valeurs::texte_ou_vide(o, "classe_nom");
    morceaux << occurrences::hhmm(valeurs::champ(o, "heure_debut")) + TIRET +
                    occurrences::hhmm(valeurs::champ(o, "heure_fin"));
    morceaux << valeurs::texte_ou_vide(o, "enseignant_nom");
    morceaux << valeurs::texte_ou_vide(o, "salle");
    // Class, teacher and room may be missing: empty pieces go before the join, so that no
    // separator stands beside nothing.
    morceaux.removeAll(QString());
    return morceaux.join(SEPARATEUR);
}

// The occurrence's own date wins, then the day passed in if it is valid, then the school's today.
// A page opened with neither therefore still has a day for its title.
QDate jour_de_la_page(const Json& occurrence, const std::optional<QDate>& jour) {
    if (!occurrence.is_null())
        if (const auto d = occurrences::jour_de(valeurs::champ(occurrence, "date"))) return *d;
    if (jour && jour->isValid()) return *jour;
    return jour_de_l_ecole::aujourdhui();
}

QString titre_de_la_page(const Json& occurrence, const QDate& jour) {
    return (occurrence.is_object() ? QStringLiteral("Changer ce cours le ") : QStringLiteral("Ajouter un cours le ")) +
           date_longue(jour);
}

}  // namespace

// The base class is built before the members, so title and subtitle are worked out from the
// parameters; jour is computed again in the body for the member. Past the initialisers, occurrence
// is either an object or null, and null means a course is being added.
PageChangement::PageChangement(const Contexte& contexte, const Json& occurrence_, const std::optional<QDate>& jour_,
                               const QString& heure, const QString& classe_, QWidget* parent)
    : modale::Page(titre_de_la_page(occurrence_, jour_de_la_page(occurrence_, jour_)),
                   occurrence_.is_object()
                       ? sous_titre_du_cours(occurrence_)
                       : QStringLiteral("Un cours hors de la semaine type : un rattrapage, une séance de plus."),
                   parent, 1000),
      ecran(contexte),
      miroir(contexte.miroir),
      occurrence(occurrence_.is_object() ? occurrence_ : Json()) {
    jour = jour_de_la_page(occurrence, jour_);
    classe = occurrence.is_object() ? valeurs::texte_ou_vide(occurrence, "classe") : QString();
    if (classe.isEmpty()) classe = classe_;
    if (occurrence.is_object() && miroir)
        if (const QString id = valeurs::texte_ou_vide(occurrence, "creneau"); !id.isEmpty())
            creneau = miroir->lire(QStringLiteral("creneaux"), id);
    _heure_ajout = heure.isEmpty() ? QStringLiteral("08:00") : heure;

    // The school comes from the class's row, failing that from the occurrence, failing that from
    // the client. The lists below are filtered by it, so it must be settled before them.
    std::optional<Json> ligne_classe;
    if (!classe.isEmpty() && miroir) ligne_classe = miroir->lire(QStringLiteral("classes"), classe);
    if (ligne_classe) ecole = valeurs::texte_ou_vide(*ligne_classe, "ecole");
    if (ecole.isEmpty() && occurrence.is_object()) ecole = valeurs::texte_ou_vide(occurrence, "ecole");
    if (ecole.isEmpty() && ecran.client) ecole = ecran.client->ecole;
    // A class's own school year comes before the client's years. With neither, annees_du_cours
    // stays unset and the lists receive an empty list of years.
    if (ligne_classe && !valeurs::texte_ou_vide(*ligne_classe, "annee_scolaire").isEmpty())
        annees_du_cours = QStringList{valeurs::texte_ou_vide(*ligne_classe, "annee_scolaire")};
    else if (ecran.client)
        annees_du_cours = annees::ids(*ecran.client);
    const QStringList annees = annees_du_cours.value_or(QStringList());

    if (miroir) {
        creneaux_ecole = miroir->lister(QStringLiteral("creneaux"), ecole, Json(), {}, std::nullopt, annees);
        // The changes are listed without a school or year filter, then kept by class: those of the
        // classes found in the school's slots together with those of its class list.
        QSet<QString> classes;
        for (const Json& c : creneaux_ecole) classes.insert(valeurs::texte_ou_vide(c, "classe"));
        for (const Json& c : miroir->lister(QStringLiteral("classes"), ecole, Json(), {}, std::nullopt, annees))
            classes.insert(valeurs::texte_ou_vide(c, "id"));
        for (Json& c : miroir->lister(QStringLiteral("changements-edt")))
            if (classes.contains(valeurs::texte_ou_vide(c, "classe"))) changements_ecole.push_back(std::move(c));
        enseignants = miroir->lister(QStringLiteral("enseignants"), ecole, Json(), QStringLiteral("nom_complet"),
                                     std::nullopt, annees);
    }

    // Comes last because _groupe_de searches changements_ecole, filled just above.
    const Json& changement = valeurs::champ(occurrence, "changement");
    if (occurrence.is_object() && changement.is_object() && !changement.empty())
        _montrer_le_changement(changement);
    else
        _construire_les_scenarios(!occurrence.is_object());
}

// The result is never empty: a change without a groupe, or whose groupe matches no row in
// changements_ecole, comes back alone. Three rows sharing its groupe come back as three, to be
// removed together.
std::vector<Json> PageChangement::_groupe_de(const Json& changement) const {
    const QString groupe = valeurs::texte_ou_vide(changement, "groupe");
    if (groupe.isEmpty()) return {changement};
    std::vector<Json> lignes;
    for (const Json& c : changements_ecole)
        if (valeurs::texte_ou_vide(c, "groupe") == groupe) lignes.push_back(c);
    if (lignes.empty()) return {changement};
    return lignes;
}

void PageChangement::_montrer_le_changement(const Json& changement) {
    auto [cadre, disposition] = _cadre(QStringLiteral("Ce cours est déjà changé ce jour-là"));
    QString phrase = occurrences::description(occurrence);
    if (phrase.isEmpty()) phrase = QStringLiteral("Changement");
    auto* quoi = new QLabel(phrase, cadre);
    quoi->setWordWrap(true);
    disposition->addWidget(quoi);

    // Kept in a member: the count is shown just below, and the removal button reads the same rows
    // when it is clicked.
    groupe_montre = _groupe_de(changement);
    QStringList details;
    // The label stored in the row comes first; without one, it is looked up from the scenario's
    // code.
    QString scenario_ = valeurs::texte_ou_vide(changement, "scenario_libelle");
    if (scenario_.isEmpty()) scenario_ = libelle(SCENARIOS(), valeurs::texte_ou_vide(changement, "scenario"));
    details << scenario_;
    if (const QString motif = valeurs::texte_ou_vide(changement, "motif"); !motif.isEmpty())
        details << QStringLiteral("motif : ") + motif;
    if (valeurs::champ(changement, "_local") == Json(true)) details << QStringLiteral("gardé sur ce poste, à envoyer");
    if (groupe_montre.size() > 1)
        details << QString::number(groupe_montre.size()) + QStringLiteral(" lignes liées (retirées ensemble)");
    details.removeAll(QString());
    auto* detail = new QLabel(details.join(SEPARATEUR), cadre);
    detail->setProperty("role", QStringLiteral("discret"));
    detail->setWordWrap(true);
    disposition->addWidget(detail);
    auto* regle = new QLabel(QStringLiteral("Un seul changement par cours et par jour : pour le changer autrement, "
                                            "retirez d'abord celui-ci — le cours revient tel que la semaine le "
                                            "prévoit."),
                             cadre);
    regle->setProperty("role", QStringLiteral("discret"));
    regle->setWordWrap(true);
    disposition->addWidget(regle);
    corps->addWidget(cadre);

    apercu = new ApercuOccupation(this);
    corps->addWidget(apercu);
    corps->addStretch(1);
    _aide_du_jour(jour, occurrence);

    QPushButton* fermer = bouton(QStringLiteral("Fermer"));
    connect(fermer, &QPushButton::clicked, this, [this] { reject(); });
    bouton_retirer = bouton(QStringLiteral("Retirer ce changement"), QStringLiteral("danger"));
    connect(bouton_retirer, &QPushButton::clicked, this, [this] { retirer(groupe_montre); });
    _bouton_creneau();
}

// Asks first when demander is set, and a refusal leaves everything as it was. The page closes only
// once all the rows have gone through.
void PageChangement::retirer(const std::vector<Json>& lignes, bool demander) {
    if (demander) {
        const QString question = QStringLiteral("Le cours reviendra tel que la semaine type le prévoit") +
                                 (lignes.size() > 1 ? QStringLiteral(" — et les autres lignes du même geste avec lui.")
                                                    : QStringLiteral("."));
        if (!modale::confirmer(this, QStringLiteral("Retirer ce changement ?"), question, QStringLiteral("Retirer")))
            return;
    }
    // The writer takes references, so all three pointers are checked before being dereferenced.
    if (!ecran.client || !ecran.file || !miroir) {
        dire(QStringLiteral("Ce poste n'a pas de file d'envoi : rien n'a été retiré."));
        return;
    }
    Ecriture ecriture(*ecran.client, *ecran.file, *miroir);
    for (const Json& ligne : lignes) {
        // Rows go one by one, and an error stops at the row concerned. If the second of three is
        // refused, the first has already left the mirror, the other two remain, and the page stays
        // open with the reason shown.
        try {
            ecriture.retirer(QStringLiteral("changements-edt"), valeurs::texte_ou_vide(ligne, "id"), LIBELLE_RETRAIT);
        } catch (const ErreurApi& erreur) {
            dire(QStringLiteral("L'établissement a répondu : ") + ressource::_raison(erreur), QStringLiteral("erreur"));
            return;
        }
    }
    _finir(QStringLiteral("Changement retiré."), ecriture);
}

void PageChangement::_finir(const QString& message, const Ecriture& ecriture) {
    // One deferred write is enough: two rows with one deferred give differes = 1, and HORS_LIGNE
    // replaces the message.
    const bool differe = ecriture.differes != 0;
    Q_EMIT fait(differe ? HORS_LIGNE : message, differe);
    accept();
}

void PageChangement::_bouton_creneau() {
    if (!creneau) return;
    bouton_creneau =
        bouton(QStringLiteral("Modifier le créneau, toutes les semaines…"), QStringLiteral("discret"), true);
    // The id is copied into the click handler, which then does not depend on creneau. A page
    // without a slot, such as one adding a course, has returned above and gets no button.
    const QString id = valeurs::texte_ou_vide(*creneau, "id");
    connect(bouton_creneau, &QPushButton::clicked, this, [this, id] { Q_EMIT modifier_le_creneau(id); });
}

}  // namespace emploi_souple
