// The class record built from the mirror (pupils, teaching team, week, actions) and its window,
// which adds the payments tab and widens a window of its own while that tab is shown.
#include "ui/fiche/fiche_classe.h"

#include "api/capacites.h"
#include "api/etablissement.h"
#include "regles/presents.h"
#include "regles/sejour.h"
#include "socle/jour_de_l_ecole.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"
#include "ui/fiche/paiements_classe.h"

#include <QTabWidget>

#include <QDate>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace fiche_classe {

using fiche_decrite::_texte;

// Each entry gives a label, a resource and a kind. The kind `_filtre` opens the list of the named
// resource narrowed to the class; any other kind is itself the name of the entry to open, and its
// resource is empty. The table is built at the first call and lives until the program ends, so the
// reference stays valid.
const std::vector<Destination>& OUVRIR_DEPUIS_UNE_CLASSE() {
    static const std::vector<Destination> d = {
        {QStringLiteral("Élèves de la classe"), QStringLiteral("eleves"), QStringLiteral("_filtre")},
        {QStringLiteral("Équipe pédagogique"), QString(), QStringLiteral("equipe")},
        {QStringLiteral("Emploi du temps"), QString(), QStringLiteral("emploi_du_temps")},
        {QStringLiteral("Appel du jour"), QString(), QStringLiteral("appel")},
        {QStringLiteral("Cahier de textes"), QString(), QStringLiteral("cahier")},
        {QStringLiteral("Bulletins"), QStringLiteral("bulletins"), QStringLiteral("_filtre")},
        {QStringLiteral("Évaluations"), QStringLiteral("evaluations"), QStringLiteral("_filtre")},
        {QStringLiteral("Absences"), QStringLiteral("absences"), QStringLiteral("_filtre")},
    };
    return d;
}

// Keeps hours and minutes: "08:30:00" gives "08:30", and an empty value stays empty.
QString _heure(const Json& valeur) { return _texte(valeur).left(5); }

// Gives the print action, the edit action, then one action per destination under the "Ouvrir"
// menu, in the order of the table.
Json gestes_de_classe(const QString& identifiant, const QString& nom) {
    const std::string id = identifiant.toStdString();
    Json gestes = Json::array();
    // The identifier is one encoded segment of the print path, as in every record path.
    gestes.push_back(Json{
        {"type", "document"},
        {"libelle", "Imprimer la fiche"},
        {"chemin", ("/ressources/classes/" + api::etablissement::_segment(identifiant) + "/fiche/").toStdString()}});
    gestes.push_back(Json{{"type", "modifier"},
                          {"ressource", "classes"},
                          {"id", id},
                          {"libelle", "Modifier la classe"},
                          {"droits", {"scolarite"}},
                          {"dans_l_espace", true}});
    for (const Destination& d : OUVRIR_DEPUIS_UNE_CLASSE()) {
        // For the class "12" named "6e A", Bulletins receives `_filtre` {classe: "12"} and
        // `_titre` "6e A", while Appel du jour receives `_entree` "appel" and `classe` "12".
        // Adding a destination of the first sort therefore needs the kind spelt exactly `_filtre`.
        const Json defauts = d.genre == QLatin1String("_filtre")
                                 ? Json{{"_filtre", {{"classe", id}}}, {"_titre", nom.toStdString()}}
                                 : Json{{"_entree", d.genre.toStdString()}, {"classe", id}};
        gestes.push_back(Json{{"type", "ressource"},
                              {"libelle", d.libelle.toStdString()},
                              {"ressource", d.ressource.toStdString()},
                              {"menu", "Ouvrir"},
                              {"dans_l_espace", true},
                              {"defauts", defauts}});
    }
    return gestes;
}

namespace {

// Whether a value is given: neither missing, null nor the empty text.
bool donne(const Json& v) { return !v.is_null() && !(v.is_string() && v.get<std::string>().empty()); }

// A value taken as a whole number: a number truncated, a text of digits; 0 otherwise.
long long entier(const Json& v) {
    if (v.is_number()) {
        const double d = v.get<double>();
        // The finite test comes before the conversion because turning a NaN or an infinity into an
        // integer is undefined in C++.
        return std::isfinite(d) ? static_cast<long long>(d) : 0;
    }
    return valeurs::entier(v).value_or(0);
}

int rang_du_jour(const Json& jour) {
    const QString j = _texte(jour);
    for (std::size_t i = 0; i < JOURS.size(); ++i)
        if (JOURS[i] == j) return static_cast<int>(i);
    // Days that `JOURS` does not hold share this one rank, so the slots carrying them are ordered
    // among themselves by start time.
    return 9;
}

// `cle` is the name of a display flag set to true, so `cellule("3", "nombre")` gives {texte: "3",
// nombre: true}.
Json cellule(const QString& texte, const char* cle) { return Json{{"texte", texte.toStdString()}, {cle, true}}; }

// Wraps one table as a tab with a single block. `lignes` and `liens` go in parallel: the link at
// index n belongs to the row at index n, so a loop that fills them must push to both for each row.
Json onglet(const char* cle, const QString& titre, const char* titre_bloc, const Json& colonnes, Json lignes,
            Json liens, const char* vide) {
    return Json{{"cle", cle},
                {"titre", titre.toStdString()},
                {"blocs", Json::array({Json{{"type", "tableau"},
                                            {"titre", titre_bloc},
                                            {"colonnes", colonnes},
                                            {"lignes", std::move(lignes)},
                                            {"liens", std::move(liens)},
                                            {"vide", vide}}})}};
}

}  // namespace

// Reads the class's rows from the mirror, sorts them, turns them into table rows with their links,
// then builds the head from `ligne` and the counts. Without a mirror or an identifier the tables
// stay empty and the head still comes from `ligne`, so the record can be shown in any case.
Json fiche_de_classe(miroir::Miroir* miroir, const Json& ligne) {
    const QString id = _texte(valeurs::champ(ligne, "id"));
    const bool lire = miroir && !id.isEmpty();
    const Json filtre = Json{{"classe", id.toStdString()}};
    std::vector<Json> inscriptions, equipe, creneaux;
    bool lues = false;  // the copy holds enrolments or pupils of the class: they give its count
    if (lire) {
        // The class holds the pupils in it today by the stay rule the « Classes » list's head count
        // asks (`presents::par_classe`).
        const QString annee = _texte(valeurs::champ(ligne, "annee_scolaire"));
        // Taken once and used for all the stay checks below, so that the list cannot mix two dates
        // when midnight passes.
        const QDate aujourdhui = jour_de_l_ecole::aujourdhui();
        const std::map<QString, std::set<QString>> par_classe =
            presents::par_classe(*miroir, _texte(valeurs::champ(ligne, "ecole")),
                                 annee.isEmpty() ? QStringList() : QStringList{annee}, aujourdhui);
        // The class may be missing from the map when nobody is in it today; the empty set declared
        // next stands in, so the loops below need no special case.
        const auto siens = par_classe.find(id);
        const std::set<QString> aucun;
        const std::set<QString>& tenus = siens == par_classe.end() ? aucun : siens->second;
        // One line per pupil, by the enrolment that holds him in the class today: one who left it
        // for another school of the group and came back has an ended enrolment in it beside it.
        std::set<QString> vus;
        for (Json& i : miroir->lister(QStringLiteral("inscriptions"), QString(), filtre, QStringLiteral("eleve_nom"))) {
            // Set before the row is examined: a class whose enrolments have all ended was still
            // read, and its count is then 0 and not the server's figure.
            lues = true;
            const Json& statut = valeurs::champ(i, "statut");
            const QString eleve = _texte(valeurs::champ(i, "eleve"));
            // The insertion into `vus` comes last on purpose, since the tests stop at the first
            // failure: a pupil with an ended enrolment and a current one fails the stay test on
            // the first and is kept by the second. Inserted earlier, the ended row would take his
            // place and he would vanish from the list. A missing status counts as validated.
            if ((!donne(statut) || statut == "validee") && tenus.count(eleve) &&
                sejour::present(sejour::depuis(i), aujourdhui) && sejour::classe_le(i, aujourdhui) == id &&
                vus.insert(eleve).second)
                inscriptions.push_back(std::move(i));
        }
        // An account that reads no enrolment (the front desk) still reads the pupils: the class's
        // pupils in the school stand for its enrolments.
        if (inscriptions.empty())
            for (Json& e : miroir->lister(QStringLiteral("eleves"), QString(), filtre, QStringLiteral("nom"))) {
                // This pass also runs when enrolments were read but none was kept; `tenus` still
                // decides who is in the class.
                lues = true;
                if (!tenus.count(_texte(valeurs::champ(e, "id")))) continue;
                // Carries the two keys the pupils' table reads from an enrolment, so the loop
                // further down treats both sources alike.
                inscriptions.push_back(
                    Json{{"eleve", valeurs::champ(e, "id")}, {"eleve_nom", valeurs::champ(e, "nom_complet")}});
            }
        equipe = miroir->lister(QStringLiteral("affectations-enseignant"), QString(), filtre);
        creneaux = miroir->lister(QStringLiteral("creneaux"), QString(), filtre);
    }
    // The head teacher's rows come first, then subject and teacher name without regard to case: a
    // head teacher of "Maths" stands before a plain "Anglais". Only the JSON value true counts as
    // head teacher, and rows with equal keys keep the order of the mirror.
    std::stable_sort(equipe.begin(), equipe.end(), [](const Json& a, const Json& b) {
        const auto cle = [](const Json& x) {
            return std::tuple(valeurs::champ(x, "est_principal") == true ? 0 : 1,
                              _texte(valeurs::champ(x, "matiere_nom")).toLower(),
                              _texte(valeurs::champ(x, "enseignant_nom")).toLower());
        };
        return cle(a) < cle(b);
    });
    // Start times are compared as text, which follows the clock as long as hours have two digits:
    // "08:00" sorts before "10:00", but "8:00" would sort after it.
    std::stable_sort(creneaux.begin(), creneaux.end(), [](const Json& a, const Json& b) {
        return std::pair(rang_du_jour(valeurs::champ(a, "jour")), _texte(valeurs::champ(a, "heure_debut"))) <
               std::pair(rang_du_jour(valeurs::champ(b, "jour")), _texte(valeurs::champ(b, "heure_debut")));
    });

    // The pupils: one line per kept enrolment, the pupil's row from the mirror when it has one.
    Json l_eleves = Json::array(), liens_eleves = Json::array();
    int rang = 0;
    for (const Json& i : inscriptions) {
        const QString eleve = _texte(valeurs::champ(i, "eleve"));
        Json e = Json::object();
        // A pupil whose own row is not in the mirror keeps his line, with an empty registration
        // number and sex.
        if (miroir && !eleve.isEmpty())
            if (std::optional<Json> lu = miroir->lire(QStringLiteral("eleves"), eleve); lu && lu->is_object()) e = *lu;
        QString nom = _texte(valeurs::champ(i, "eleve_nom"));
        if (nom.isEmpty()) nom = _texte(valeurs::champ(e, "nom_complet"));
        l_eleves.push_back(Json::array({cellule(QString::number(++rang), "nombre"), cellule(nom, "fort"),
                                        _texte(valeurs::champ(e, "matricule")).toStdString(),
                                        _texte(valeurs::champ(e, "sexe")).toStdString()}));
        // Pushed in the same turn as the row, so that both arrays stay aligned.
        liens_eleves.push_back(Json{{"fiche", "eleve"}, {"id", eleve.toStdString()}});
    }
    Json l_equipe = Json::array(), liens_equipe = Json::array();
    for (const Json& a : equipe) {
        QString matiere = _texte(valeurs::champ(a, "matiere_nom"));
        // An assignment without a subject is named by its role when it is the head teacher's, and
        // by a dash otherwise, so the first column is not blank.
        if (matiere.isEmpty())
            matiere = valeurs::champ(a, "est_principal") == true ? QStringLiteral("Professeur principal")
                                                                 : QStringLiteral("\u2014");
        l_equipe.push_back(
            Json::array({matiere.toStdString(), cellule(_texte(valeurs::champ(a, "enseignant_nom")), "fort")}));
        liens_equipe.push_back(
            Json{{"fiche", "enseignant"}, {"id", _texte(valeurs::champ(a, "enseignant")).toStdString()}});
    }
    Json l_emploi = Json::array(), liens_emploi = Json::array();
    const QString salle_de_la_classe = _texte(valeurs::champ(ligne, "salle"));
    for (const Json& c : creneaux) {
        // The label is what is shown; the sort above used the raw `jour`, since that is what
        // `JOURS` is compared with.
        QString jour = _texte(valeurs::champ(c, "jour_libelle"));
        if (jour.isEmpty()) jour = _texte(valeurs::champ(c, "jour"));
        QString matiere = _texte(valeurs::champ(c, "matiere_nom"));
        QString salle = _texte(valeurs::champ(c, "salle"));
        const QString enseignant = _texte(valeurs::champ(c, "enseignant"));
        // Times read "08:00 – 09:00". A slot with no room of its own shows the class's usual room.
        l_emploi.push_back(Json::array({jour.toStdString(),
                                        (_heure(valeurs::champ(c, "heure_debut")) + QStringLiteral(" \u2013 ") +
                                         _heure(valeurs::champ(c, "heure_fin")))
                                            .toStdString(),
                                        cellule(matiere.isEmpty() ? QStringLiteral("\u2014") : matiere, "fort"),
                                        _texte(valeurs::champ(c, "enseignant_nom")).toStdString(),
                                        (salle.isEmpty() ? salle_de_la_classe : salle).toStdString()}));
        // A slot without a teacher gets a null link instead of none: skipping it would shift the
        // links of the following rows onto the wrong teachers.
        liens_emploi.push_back(enseignant.isEmpty() ? Json()
                                                    : Json{{"fiche", "enseignant"}, {"id", enseignant.toStdString()}});
    }

    // Head: title, subtitle parts, and "Complète" when the headcount reaches the capacity.
    // The count is that of the pupils listed below when the copy holds them, so that the head and
    // the list agree; else the server's.
    const Json& effectif_donne = valeurs::champ(ligne, "effectif");
    // With a server figure of 32 and nothing read from the copy, the head says 32; with 30 pupils
    // listed it says 30. When neither gives anything, the size of the empty list makes it 0.
    const Json effectif =
        donne(effectif_donne) && !lues ? effectif_donne : Json(static_cast<long long>(inscriptions.size()));
    const Json& capacite = valeurs::champ(ligne, "capacite");
    // A capacity that is missing, null, empty or the number 0 means no limit. Without this test,
    // an empty class of capacity 0 would be called full, as 0 >= 0.
    const bool limitee = donne(capacite) && !(capacite.is_number() && capacite.get<double>() == 0.0);
    QStringList parties;
    for (const char* cle : {"niveau_nom", "filiere_nom"})
        if (const QString p = _texte(valeurs::champ(ligne, cle)); !p.isEmpty()) parties << p;
    // Gives "28/30 élèves" with a limit and "28 élèves" without one.
    parties << (limitee ? _texte(effectif) + QLatin1Char('/') + _texte(capacite) : _texte(effectif)) +
                   QStringLiteral(" élèves");
    if (const QString p = _texte(valeurs::champ(ligne, "professeur_principal_nom")); !p.isEmpty())
        parties << QStringLiteral("Prof. principal : ") + p;
    // A room is often named « Salle 6 » already: its name is not prefixed twice.
    if (!salle_de_la_classe.isEmpty())
        parties << (salle_de_la_classe.startsWith(QStringLiteral("salle"), Qt::CaseInsensitive)
                        ? salle_de_la_classe
                        : QStringLiteral("Salle ") + salle_de_la_classe);
    // Both sides go through `entier` because the server's values may be numbers or text; 30 of 30
    // is full, and so is 31 of 30.
    const bool complete = limitee && entier(effectif) >= entier(capacite);
    const QString nom = _texte(valeurs::champ(ligne, "nom"));

    // The pupils' tab must stay first: `FicheClasse::_dessiner` inserts the payments tab at index
    // 1, right after it. That tab's title counts the rows listed, so it can differ from the head
    // when the head uses the server's figure.
    return Json{{"type", "classe"},
                {"id", id.toStdString()},
                {"tete",
                 {{"titre", (nom.isEmpty() ? QStringLiteral("Classe") : nom).toStdString()},
                  {"sous_titre", parties.join(QStringLiteral(" · ")).toStdString()},
                  {"etat", complete ? Json{{"texte", "Complète"}, {"ton", "amber"}} : Json()}}},
                {"gestes", gestes_de_classe(id, nom)},
                {"onglets", Json::array({onglet("eleves", QStringLiteral("Élèves (%1)").arg(inscriptions.size()),
                                                "Élèves", {"N°", "Élève", "Matricule", "Sexe"}, l_eleves, liens_eleves,
                                                "Aucun élève inscrit dans cette classe."),
                                         onglet("enseignants", QStringLiteral("Enseignants"), "Équipe pédagogique",
                                                {"Matière", "Enseignant"}, l_equipe, liens_equipe,
                                                "Aucun enseignant affecté à cette classe."),
                                         onglet("emploi", QStringLiteral("Emploi du temps"), "Emploi du temps",
                                                {"Jour", "Heures", "Matière", "Enseignant", "Salle"}, l_emploi,
                                                liens_emploi, "Aucun créneau à l'emploi du temps.")})}};
}

// A `ligne_` that is not an object is replaced by an empty one, so the later reads work on an
// object. `capacites_` is kept as a pointer and read at each drawing: it must outlive this record,
// and may be null.
FicheClasse::FicheClasse(const Json& ligne_, api::client::ClientApi* client_, cache::Cache* cache_,
                         miroir::Miroir* miroir_, std::optional<QSet<QString>> droits_, QWidget* parent,
                         const capacites::Capacites* capacites_)
    : fiche_decrite::FicheDecrite(QStringLiteral("classe"), _texte(valeurs::champ(ligne_, "id")),
                                  _texte(valeurs::champ(ligne_, "nom")), client_, cache_, miroir_, std::move(droits_),
                                  parent),
      ligne(ligne_.is_object() ? ligne_ : Json::object()),
      capacites(capacites_) {
    setObjectName(QStringLiteral("FicheClasse"));
}

// The record comes from the mirror and the row given at construction, with no request to the
// server here; calling it again rebuilds and redraws everything.
void FicheClasse::charger() {
    fiche = fiche_de_classe(miroir, ligne);
    _dessiner();
}

bool FicheClasse::voit_les_paiements() const {
    // Without known capabilities the tab stays hidden: the instance must be known to serve the
    // payments before they are offered.
    if (!capacites || !capacites->sert(QStringLiteral("paiements_classe"))) return false;
    // No set of rights at all means no restriction on this side, whereas an empty set holds none
    // of the required rights and hides the tab. One right of `DROITS` is enough.
    if (!droits) return true;
    return std::any_of(paiements_classe::DROITS.begin(), paiements_classe::DROITS.end(),
                       [this](const QString& d) { return droits->contains(d); });
}

// The base class draws first because the payments tab is inserted into the tabs it fills.
void FicheClasse::_dessiner() {
    fiche_decrite::FicheDecrite::_dessiner();
    // Cleared before the early return, so that after a redraw without the tab `_sur_onglet` finds
    // null and does nothing.
    paiements = nullptr;
    if (!voit_les_paiements() || identifiant.isEmpty()) return;
    paiements = new paiements_classe::SituationDePaiement(client, cache, identifiant);
    // Index 1 places it right after the pupils. The tab widget becomes the owner of the page.
    onglets->insertTab(1, paiements, QStringLiteral("Paiements"));
    // The unique connection keeps a redraw on the same tab widget from connecting the slot a
    // second time; it needs a member function, as Qt cannot compare lambdas.
    connect(onglets, &QTabWidget::currentChanged, this, &FicheClasse::_sur_onglet, Qt::UniqueConnection);
    // Called once the tab is in place, so that the keyboard order takes it into account.
    _ordonner_le_focus();
}

void FicheClasse::_sur_onglet(int) {
    // Embedded in another widget, the record leaves its size to the surrounding layout; it resizes
    // itself only as a window of its own, with the payments tab in front.
    if (!paiements || onglets->currentWidget() != paiements || !isWindow()) return;
    // The wanted width is capped to a share of the space available on the screen, so that the
    // window does not spread past a small one.
    const int plafond = static_cast<int>(modale::zone_disponible(this).width() * modale::PART_ECRAN);
    const int voulue = std::min(LARGEUR_PAIEMENTS, plafond);
    // The window grows but is not narrowed here: one already wide enough, for instance enlarged by
    // the user, keeps its width, and the height does not change.
    if (width() < voulue) resize(voulue, height());
}

}  // namespace fiche_classe
