// The described records of the people of the school: a teacher's (/enseignants/<id>/), a
// parent's (/parents/<id>/) and a staff member's (/personnel/<id>/), each a head, actions and tabs
// made of blocks, computed from the rows of the base at each request and written for reading
// (amounts grouped by thousands, dates "31 déc. 2026", "Oui"/"Non"). A row unknown or outside the
// account's schools is unknown (404); an account that may not read the record's list is refused
// (403).
#include "donnees/bureau.h"

#include "catalogue/ressources.h"
#include "donnees/arrieres.h"
#include "donnees/familles.h"
#include "donnees/lignes.h"
#include "donnees/sejours.h"
#include "routes/routes.h"
#include "serveur/acces.h"
#include "serveur/temps.h"
#include "socle/valeurs.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

namespace instance {

namespace {

using bureau::champ;
using bureau::entier;
using bureau::parmi;
using bureau::texte;

// A name with one part missing gives the other alone, without a stray space; with both missing it
// is empty.
std::string nom_complet(const Json& ligne) {
    const std::string p = texte(ligne, "prenom"), n = texte(ligne, "nom");
    return p.empty() ? n : n.empty() ? p : p + " " + n;
}

// The currency symbol the instance declares.
std::string symbole(Services& s) {
    // Only the first row of "marque" counts. Without a row, or with an empty symbol there, amounts
    // are written in "F".
    const std::vector<Json> marque = s.lignes.toutes("marque");
    const std::string x = marque.empty() ? std::string() : texte(marque.front(), "symbole_devise");
    return x.empty() ? "F" : x;
}

// "1 250 000 F": digits grouped by three with plain spaces, then the symbol.
std::string montant(long long n, const std::string& devise) {
    // The sign is set aside first so that the grouping below counts digits only: -1500 gives "-1
    // 500 F".
    const bool negatif = n < 0;
    const std::string chiffres = std::to_string(negatif ? -n : n);
    std::string groupes;
    for (std::size_t i = 0; i < chiffres.size(); ++i) {
        // A space goes in wherever the digits left to write are a multiple of three. For
        // "1250000", seven digits, that is before i = 1 (six left) and i = 4 (three left), hence
        // "1 250 000". The test on i > 0 keeps a number such as "250" from starting with a space.
        if (i > 0 && (chiffres.size() - i) % 3 == 0) groupes += ' ';
        groupes += chiffres[i];
    }
    return (negatif ? "-" : "") + groupes + " " + devise;
}

// "2019-10-01" as "1 oct. 2019"; "" for a date that does not read.
std::string date_lisible(const std::string& iso) {
    int a = 0, m = 0, j = 0;
    // Year, month and day are read at fixed places, so a time after the day is ignored. The month
    // must be within 1 to 12 before it serves as an index into MOIS_COURTS below.
    if (!temps::lire_chiffres(iso, 0, 4, a) || !temps::lire_chiffres(iso, 5, 2, m) ||
        !temps::lire_chiffres(iso, 8, 2, j) || m < 1 || m > 12 || j < 1)
        return {};
    return std::to_string(j) + " " + bureau::MOIS_COURTS[m - 1] + " " + std::to_string(a);
}

// Only a JSON true gives "Oui"; null, like false, reads "Non". The activity flag of the staff
// record is read the other way round.
std::string oui_non(const Json& ligne, const char* cle) { return valeurs::champ(ligne, cle) == true ? "Oui" : "Non"; }

// The label of a choice code as the catalogue writes it.
std::string libelle_de(const std::string& code, const std::vector<std::pair<std::string, std::string>>& table) {
    // The tables hold a few entries, so a walk is enough. A code the table lacks comes back as it
    // is, which keeps an unexpected value visible on the record instead of blank; an empty code
    // stays empty.
    for (const auto& [c, l] : table)
        if (c == code) return l;
    return code;
}

// The first item of each pair is compared with the stored code and must match it exactly; the
// second is only what the reader sees.
const std::vector<std::pair<std::string, std::string>> CONTRATS = {{"horaire", "Vacataire (horaire)"},
                                                                   {"salarie", "Salarié"}};
const std::vector<std::pair<std::string, std::string>> DUREES = {{"cdi", "CDI"}, {"cdd", "CDD"}};
const std::vector<std::pair<std::string, std::string>> LIENS = {
    {"pere", "Père"}, {"mere", "Mère"}, {"tuteur", "Tuteur"}, {"autre", "Autre"}};
const std::vector<std::pair<std::string, std::string>> STATUTS_PAIE = {
    {"brouillon", "Brouillon"}, {"validee", "Validée"}, {"payee", "Payée"}};
// The order of this table carries meaning: rang_du_jour takes the position of a day as its rank,
// so moving an entry changes the order of the timetable.
const std::vector<std::pair<std::string, std::string>> JOURS = {
    {"lundi", "Lundi"},       {"mardi", "Mardi"},   {"mercredi", "Mercredi"}, {"jeudi", "Jeudi"},
    {"vendredi", "Vendredi"}, {"samedi", "Samedi"}, {"dimanche", "Dimanche"}};

// Compares the stored code ("lundi"), not the label ("Lundi").
int rang_du_jour(const std::string& jour) {
    for (std::size_t i = 0; i < JOURS.size(); ++i)
        if (JOURS[i].first == jour) return static_cast<int>(i);
    // Ranks run from 0 to 6, so 9 sends a day that is not in the table after Sunday.
    return 9;
}

// Minutes of "HH:MM[:SS]"; 0 when it does not read.
int minutes(const std::string& heure) {
    int h = 0, m = 0;
    // Hours are read at position 0 and minutes at position 3, two digits each, so "08:30" and
    // "08:30:00" both give 510.
    if (!temps::lire_chiffres(heure, 0, 2, h) || !temps::lire_chiffres(heure, 3, 2, m)) return 0;
    return h * 60 + m;
}

// Follows a key to the row it names and gives one field of it. An empty key or a row not found
// gives "", so callers can test for emptiness instead of handling a missing row.
std::string nom_de(Services& s, const char* ressource, const std::string& id, const char* cle = "nom") {
    if (id.empty()) return {};
    const auto l = s.lignes.lire(ressource, id);
    return l ? texte(*l, cle) : std::string();
}

Json figure(const std::string& libelle, const std::string& valeur, const std::string& ton = {},
            const std::string& precision = {}) {
    // The tone and the precision are added only when given: the key is absent, not empty, when
    // there is none.
    Json f{{"libelle", libelle}, {"valeur", valeur}};
    if (!ton.empty()) f["ton"] = ton;
    if (!precision.empty()) f["precision"] = precision;
    return f;
}

// Marks a cell as a number for the table that shows it. The parameter ends with an underscore so
// that it does not hide the texte() brought in from bureau.
Json nombre(const std::string& texte_) { return Json{{"texte", texte_}, {"nombre", true}}; }
Json fort(const std::string& texte_) { return Json{{"texte", texte_}, {"fort", true}}; }

// Builds a block of label and value pairs. An empty value is kept, so a record shows the same
// labels whoever it describes.
Json champs(const std::string& titre, const std::vector<std::pair<std::string, std::string>>& paires) {
    Json l = Json::array();
    // Each pair goes in as a two-item array, not as a key of an object: the order given by the
    // caller is kept and nothing is merged if a label comes twice.
    for (const auto& [libelle, valeur] : paires) l.push_back(Json::array({libelle, valeur}));
    return Json{{"type", "champs"}, {"titre", titre}, {"champs", l}};
}

// liens goes with lignes by position: the callers push one link for each row, in the same loop, or
// pass an empty array when the rows lead nowhere. vide is the text for a table without rows and is
// sent in either case.
Json tableau(const std::string& titre, const std::vector<std::string>& colonnes, Json lignes, Json liens,
             const std::string& vide) {
    return Json{{"type", "tableau"},         {"titre", titre}, {"colonnes", colonnes}, {"lignes", std::move(lignes)},
                {"liens", std::move(liens)}, {"vide", vide}};
}

// The modify action, when the account may write the resource.
void modifier(Json& gestes, const Compte& compte, const char* ressource, const std::string& id) {
    // Without the right to write, nothing is added: the action is left out of the list, not sent
    // as disabled.
    if (compte.peut_ecrire(ressource))
        gestes.push_back(Json{{"type", "modifier"},
                              {"libelle", "Modifier"},
                              {"ressource", ressource},
                              {"id", id},
                              {"dans_l_espace", true}});
}

// One entry of the "Ouvrir" menu: a resource list restricted to one key, or a workspace screen.
Json ouvrir_liste(const std::string& libelle, const std::string& ressource, const std::string& cle,
                  const std::string& id, const std::string& titre) {
    // The filter holds a single key. For a teacher's slots, defauts becomes {"_filtre":
    // {"enseignant": id}, "_titre": name}, so the list opens on this person's rows under his name.
    return Json{{"type", "ressource"},   {"libelle", libelle},
                {"menu", "Ouvrir"},      {"ressource", ressource},
                {"dans_l_espace", true}, {"defauts", {{"_filtre", {{cle, id}}}, {"_titre", titre}}}};
}
Json ouvrir_ecran(const std::string& libelle, const std::string& entree) {
    // The resource is left empty because the target is a screen: what to open is named by _entree
    // alone.
    return Json{{"type", "ressource"}, {"libelle", libelle},    {"menu", "Ouvrir"},
                {"ressource", ""},     {"dans_l_espace", true}, {"defauts", {{"_entree", entree}}}};
}

// The row `id` of `ressource` when it belongs to one of `ecoles`; 404 otherwise.
Json ligne_du_perimetre(Services& s, const char* ressource, const std::string& id,
                        const std::vector<std::string>& ecoles, const std::string& quoi) {
    // An unknown id and a row of another school get the same refusal, so the answer does not tell
    // whether the row exists elsewhere. quoi follows "Aucun" directly and therefore carries its
    // own space or ending: " enseignant" gives "Aucun enseignant", "e personne" gives "Aucune
    // personne".
    const std::optional<Json> l = s.lignes.lire(ressource, id);
    if (!l || !parmi(ecoles, champ(*l, "ecole")))
        throw refus::simple(404, "Aucun" + quoi + " « " + id + " » dans votre périmètre.");
    return *l;
}

// The pupils each class holds today, by the stay rule.
std::map<std::string, long long> effectifs(Services& s, const bureau::Portee& p) {
    // The count is taken at today's date for this scope. Callers take a class missing from the map
    // as holding 0 pupils.
    return sejours::effectifs_le(s, bureau::aujourdhui(s, p));
}

// The scope of a described record, read with the rights of its list: whoever may read the
// teachers' list opens a teacher's record, and so on; `droit` when the catalogue names none.
bureau::Portee portee_de_la_liste(Services& s, const Requete& requete, const char* liste, std::string_view droit,
                                  std::string_view section, bool avec_annee = true) {
    // droit is the starting value, and it stays when the list is not in the catalogue, when there
    // is no account, or when the account holds none of the list's rights. In those cases
    // bureau::portee is asked with droit and decides.
    std::string lu(droit);
    if (const ressources::Ressource* r = ressources::trouver(QString::fromLatin1(liste)); r && requete.compte)
        for (const QString& d : r->droits_lecture)
            if (bureau::a_le_droit(*requete.compte, d.toStdString())) {
                // The first right of the list that the account holds is enough; the following ones
                // are not looked at.
                lu = d.toStdString();
                break;
            }
    return bureau::portee(s, requete, lu, section, avec_annee);
}

Json fiche_enseignant(Services& s, const Requete& requete) {
    // The scope p is built before any row is read: its schools bound the record itself, and its
    // years bound the assignments and slots below.
    const bureau::Portee p = portee_de_la_liste(s, requete, "enseignants", "scolarite", "Enseignants");
    const std::string id = requete.segment("id");
    // Throws the 404 before anything is computed, so the rest can rely on the teacher's row being
    // there and in scope.
    const Json e = ligne_du_perimetre(s, "enseignants", id, p.ecoles, " enseignant");
    const std::string devise = symbole(s);
    const std::string nom = nom_complet(e);
    const auto eleves = effectifs(s, p);

    // The classes held this year: (class name, subject) -> row, the main teacher's first.
    struct Tenue {
        // The fields are filled by position where a Tenue is built below, so their order must stay
        // class id, class name, subject name, then the main teacher flag.
        std::string classe, classe_nom, matiere;
        bool principal = false;
    };
    std::vector<Tenue> tenues;
    // Sets, because a teacher may hold one class for several subjects: two subjects in the same
    // class make two rows in the table but one class in the figures. Classes are told apart by id,
    // subjects by name.
    std::set<std::string> classes, matieres;
    for (const Json& a : s.lignes.toutes("affectations-enseignant")) {
        // An assignment counts only if it is this teacher's, of a year of the scope and of a
        // school of the scope.
        if (champ(a, "enseignant") != id || !p.annees.count(champ(a, "annee_scolaire")) ||
            !parmi(p.ecoles, champ(a, "ecole")))
            continue;
        Tenue t{champ(a, "classe"), nom_de(s, "classes", champ(a, "classe")),
                nom_de(s, "matieres", champ(a, "matiere")), valeurs::champ(a, "est_principal") == true};
        classes.insert(t.classe);
        if (!t.matiere.empty()) matieres.insert(t.matiere);
        // The move comes last because the two inserts above still read t.
        tenues.push_back(std::move(t));
    }
    // Sorted by class name, then subject. The sort is stable, so assignments equal on both keep
    // the order in which they were read.
    std::stable_sort(tenues.begin(), tenues.end(), [](const Tenue& a, const Tenue& b) {
        return std::tuple(a.classe_nom, a.matiere) < std::tuple(b.classe_nom, b.matiere);
    });
    Json l_classes = Json::array(), liens_classes = Json::array();
    long long total_eleves = 0;
    // The sum runs over the distinct classes, not the rows: a class of 30 taught in two subjects
    // adds 30 pupils, not 60.
    for (const std::string& c : classes) total_eleves += eleves.count(c) ? eleves.at(c) : 0;
    for (const Tenue& t : tenues) {
        const long long n = eleves.count(t.classe) ? eleves.at(t.classe) : 0;
        l_classes.push_back(Json::array({fort(t.classe_nom), t.matiere.empty() ? "—" : t.matiere,
                                         t.principal ? Json{{"texte", "Principal"}, {"ton", "violet"}} : Json("Non"),
                                         nombre(std::to_string(n))}));
        // Pushed in the same turn as the row above, which is what ties each link to its row.
        liens_classes.push_back(Json{{"fiche", "classe"}, {"id", t.classe}});
    }

    // The week: the teacher's slots of the scope's years, in the order of the week.
    std::vector<Json> creneaux;
    for (const Json& c : s.lignes.toutes("creneaux"))
        if (champ(c, "enseignant") == id && p.annees.count(champ(c, "annee_scolaire"))) creneaux.push_back(c);
    // Days compare by rank, since their names would sort alphabetically. Start times compare as
    // text, which follows the clock as long as hours have two digits: "08:00" comes before
    // "10:30".
    std::stable_sort(creneaux.begin(), creneaux.end(), [](const Json& a, const Json& b) {
        return std::tuple(rang_du_jour(texte(a, "jour")), texte(a, "heure_debut")) <
               std::tuple(rang_du_jour(texte(b, "jour")), texte(b, "heure_debut"));
    });
    Json l_emploi = Json::array(), liens_emploi = Json::array();
    int minutes_semaine = 0;
    for (const Json& c : creneaux) {
        // A slot whose end comes before its start adds 0 instead of taking time off the week.
        minutes_semaine += std::max(0, minutes(texte(c, "heure_fin")) - minutes(texte(c, "heure_debut")));
        l_emploi.push_back(
            Json::array({libelle_de(texte(c, "jour"), JOURS),
                         texte(c, "heure_debut").substr(0, 5) + " – " + texte(c, "heure_fin").substr(0, 5),
                         fort(nom_de(s, "classes", champ(c, "classe"))), nom_de(s, "matieres", champ(c, "matiere")),
                         texte(c, "salle")}));
        liens_emploi.push_back(Json{{"fiche", "classe"}, {"id", champ(c, "classe")}});
    }
    // 1110 minutes give "18 h 30", 1080 give "18 h": the minutes are written only when there are
    // some.
    const std::string heures = std::to_string(minutes_semaine / 60) + " h" +
                               (minutes_semaine % 60 ? " " + std::to_string(minutes_semaine % 60) : std::string());

    // Decides which pay is shown: the monthly salary for "salarie", the hourly rate for any other
    // contract code, an empty one included.
    const bool salarie = texte(e, "type_contrat") == "salarie";
    std::vector<std::pair<std::string, std::string>> contrat = {
        {"Contrat", libelle_de(texte(e, "type_contrat"), CONTRATS)},
        {"Durée", libelle_de(texte(e, "duree_contrat"), DUREES)},
        {"Début du contrat", date_lisible(texte(e, "date_debut_contrat"))},
        {"Fin du contrat", date_lisible(texte(e, "date_fin_contrat"))},
        salarie ? std::pair<std::string, std::string>{"Salaire mensuel", montant(entier(e, "salaire_mensuel"), devise)}
                : std::pair<std::string, std::string>{"Taux horaire", montant(entier(e, "taux_horaire"), devise)},
        {"Soumis aux cotisations", oui_non(e, "soumis_aux_cotisations")},
        {"Cadre", oui_non(e, "est_cadre")}};

    Json gestes = Json::array();
    modifier(gestes, *requete.compte, "enseignants", id);
    // The lists and the screen are added without a test of rights here; only the modify action
    // above depends on one.
    gestes.push_back(ouvrir_liste("Affectations", "affectations-enseignant", "enseignant", id, nom));
    gestes.push_back(ouvrir_liste("Créneaux", "creneaux", "enseignant", id, nom));
    gestes.push_back(ouvrir_ecran("Emploi du temps", "emploi_du_temps"));

    // The subtitle starts with the stated function or, failing that, "Enseignant", then the
    // contract, then the school when its name is found.
    const std::string fonction = texte(e, "fonction");
    std::string sous_titre = fonction.empty() ? "Enseignant" : fonction;
    sous_titre += " · " + libelle_de(texte(e, "type_contrat"), CONTRATS);
    if (const std::string ecole = nom_de(s, "ecoles", champ(e, "ecole")); !ecole.empty()) sous_titre += " · " + ecole;
    return Json{
        {"tete",
         {{"titre", nom},
          {"sous_titre", sous_titre},
          {"etat", tenues.empty() ? Json{{"texte", "Sans classe"}, {"ton", "amber"}}
                                  : Json{{"texte", "En poste"}, {"ton", "mint"}}},
          {"photo", texte(e, "photo")}}},
        {"gestes", gestes},
        {"onglets",
         Json::array(
             {Json{{"titre", "Profil"},
                   {"blocs",
                    Json::array({Json{{"type", "chiffres"},
                                      {"chiffres", Json::array({figure("Classes", std::to_string(classes.size())),
                                                                figure("Matières", std::to_string(matieres.size())),
                                                                figure("Heures par semaine", heures, "violet"),
                                                                figure("Élèves", std::to_string(total_eleves))})}},
                                 champs("Coordonnées", {{"Téléphone", texte(e, "telephone")},
                                                        {"E-mail", texte(e, "email")},
                                                        {"Diplôme", texte(e, "diplome")}}),
                                 champs("Contrat", contrat)})}},
              Json{{"titre", "Classes (" + std::to_string(classes.size()) + ")"},
                   {"blocs", Json::array({tableau("Classes de l'année", {"Classe", "Matière", "Principal", "Élèves"},
                                                  l_classes, liens_classes, "Aucune classe confiée cette année.")})}},
              Json{{"titre", "Emploi du temps"},
                   {"blocs", Json::array({tableau("Semaine", {"Jour", "Heures", "Classe", "Matière", "Salle"}, l_emploi,
                                                  liens_emploi, "Aucun créneau à l'emploi du temps.")})}}})}};
}

Json fiche_parent(Services& s, const Requete& requete) {
    const bureau::Portee p = portee_de_la_liste(s, requete, "parents", "familles", "Parents");
    const std::string id = requete.segment("id");
    // A family is read from each school it is of: its own, and every school one of its children was in.
    const std::optional<Json> sienne = s.lignes.lire("parents", id);
    // Reads *sienne without a test, so it may be called only once the row is known to exist; the
    // order of the && below sees to that.
    const auto de_la_portee = [&] {
        for (const std::string& e : familles::ecoles_de_la_famille(s, *sienne))
            if (parmi(p.ecoles, e)) return true;
        return false;
    };
    // Three cases. If the family's own school is in scope, ligne_du_perimetre returns the row. If
    // it is not but a school of one of its children is, the row already read is used. Otherwise
    // ligne_du_perimetre throws the 404, for an unknown id as well.
    const Json t = sienne && !parmi(p.ecoles, champ(*sienne, "ecole")) && de_la_portee()
                       ? *sienne
                       : ligne_du_perimetre(s, "parents", id, p.ecoles, " parent");
    const std::string devise = symbole(s);
    const std::string nom = nom_complet(t);
    // Amounts paid, keyed by enrolment id. An enrolment absent from the map counts as nothing
    // paid.
    const auto payes = bureau::payes_par_inscription(s, p);

    // Each child's enrolments of the scope's years, in every school of the scope he was in (a
    // change of school gives him one in each): class and what remains to pay.
    std::unordered_map<std::string, std::vector<Json>> inscrit;
    // Cancelled enrolments are kept apart from the validated ones: they owe nothing here, and what
    // was paid on them goes to the refund figure only.
    std::unordered_map<std::string, std::vector<Json>> annulees;
    for (const Json& x : valeurs::champ(t, "enfants"))
        for (Json& i : s.lignes.du_pupille("inscriptions", texte_id(x))) {
            // Keeps the child's own enrolments, in a year and a school of the scope; the tables
            // above are keyed by that child.
            if (champ(i, "eleve") != texte_id(x) || !p.annees.count(champ(i, "annee_scolaire")) ||
                !parmi(p.ecoles, champ(i, "ecole")))
                continue;
            // Only "validee" and "annulee" are kept. An enrolment in another status gives neither
            // a class nor a debt.
            if (texte(i, "statut") == "validee") inscrit[champ(i, "eleve")].push_back(i);
            // The row can be moved here because the turn ends with it: a status is never both
            // values, so the copy above was not made for this row.
            if (texte(i, "statut") == "annulee") annulees[champ(i, "eleve")].push_back(std::move(i));
        }
    Json lignes = Json::array(), liens = Json::array(), gestes = Json::array();
    modifier(gestes, *requete.compte, "parents", id);
    // What the family paid beyond what its children owe, and what it paid for an enrolment that
    // did not take place: both to be given back or carried, shown, never lost.
    long long reste_total = 0, verse_total = 0, credit_total = 0, a_rembourser = 0;
    for (const Json& x : valeurs::champ(t, "enfants")) {
        const std::string eid = texte_id(x);
        const auto el = s.lignes.lire("eleves", eid);
        // A child whose row is gone gets no line and no link, and is not counted in the number of
        // children.
        if (!el) continue;
        std::string classe = "—";
        long long reste = 0;
        if (const auto siennes = inscrit.find(eid); siennes != inscrit.end()) {
            // His class: the one his row names when the scope holds it, else his latest of the scope.
            const auto rang = [&](const Json& i) {
                // The pair compares its first item first: a match with the class on the child's
                // row beats a later date. Matching with "2025-09-01" wins over not matching with
                // "2026-01-10"; the date settles it only between equals.
                return std::pair(champ(i, "classe") == champ(*el, "classe"), texte(i, "date_inscription"));
            };
            const Json* la = &siennes->second.front();
            // The comparison is strict, so on a full tie the first enrolment found stays.
            for (const Json& i : siennes->second)
                if (rang(i) > rang(*la)) la = &i;
            classe = nom_de(s, "classes", champ(*la, "classe"));
            // Enrolment by enrolment: a school's credit pays no other school's debt.
            for (const Json& i : siennes->second) {
                const auto paye = payes.find(champ(i, "id"));
                const long long verse = paye == payes.end() ? 0 : paye->second;
                const long long du = bureau::du_de_l_inscription(s, i);
                // Both sides are cut at zero for each enrolment. Due 100 000 with 120 000 paid,
                // then due 80 000 with 50 000 paid, give 30 000 still to pay and 20 000 of credit,
                // where one sum would show only 10 000 to pay.
                reste += std::max(0LL, du - verse);
                credit_total += std::max(0LL, verse - du);
                verse_total += verse;
            }
            reste_total += reste;
        }
        // The whole amount paid on a cancelled enrolment is to be refunded. It is not added to
        // verse_total, and a child with no other enrolment keeps "—" as class and 0 to pay.
        if (const auto a = annulees.find(eid); a != annulees.end())
            for (const Json& i : a->second)
                if (const auto paye = payes.find(champ(i, "id")); paye != payes.end()) a_rembourser += paye->second;
        lignes.push_back(Json::array(
            {fort(nom_complet(*el)), texte(*el, "matricule"), classe, nombre(montant(reste, devise)),
             reste > 0 ? Json{{"texte", "À régler"}, {"ton", "amber"}} : Json{{"texte", "À jour"}, {"ton", "mint"}}}));
        // The row, the link and the "Ouvrir" entry are made together, so each child listed can be
        // opened from both places.
        liens.push_back(Json{{"fiche", "eleve"}, {"id", eid}});
        gestes.push_back(Json{{"type", "fiche"},
                              {"libelle", "Fiche de " + texte(*el, "prenom")},
                              {"menu", "Ouvrir"},
                              {"fiche", "eleve"},
                              {"id", eid}});
    }
    // What the children still owe on closed years, or were paid beyond it, year by year: shown
    // beside the open year's figures, never lost at the closure.
    std::vector<std::pair<Json, std::pair<long long, long long>>> closes;
    for (const Json& x : valeurs::champ(t, "enfants"))
        for (const arrieres::Arriere& a : arrieres::de_l_eleve(s, texte_id(x))) {
            // Years of the scope are skipped because the loop above has already counted them;
            // taking them here would show the same debt twice.
            if (!parmi(p.ecoles, champ(a.inscription, "ecole")) || p.annees.count(champ(a.annee, "id"))) continue;
            // One entry for each closed year, shared by all the children. A search in a vector
            // keeps the years in the order in which they are first met.
            auto il = std::find_if(closes.begin(), closes.end(),
                                   [&](const auto& c) { return champ(c.first, "id") == champ(a.annee, "id"); });
            // insert returns the place of the new entry, so il is valid for the two sums below
            // whether the year was found or just added.
            if (il == closes.end()) il = closes.insert(closes.end(), {a.annee, {0, 0}});
            il->second.first += a.reste();
            il->second.second += a.credit();
        }
    gestes.push_back(ouvrir_ecran("Impayés", "impayes"));
    const std::string lien = libelle_de(texte(t, "lien"), LIENS);
    // Link, profession and district, each only when filled; the separator is skipped while the
    // subtitle is still empty, so it never starts with " · ".
    std::string sous_titre = lien;
    for (const char* cle : {"profession", "quartier"})
        if (const std::string v = texte(t, cle); !v.empty()) sous_titre += (sous_titre.empty() ? "" : " · ") + v;
    // Counts the lines made above, so children with no enrolment this year are included.
    const std::size_t n = lignes.size();
    // These three figures are shown even at zero. The credits, refunds and closed years below
    // appear only when there is an amount.
    Json chiffres = Json::array(
        {figure("Enfants", std::to_string(n)), figure("Versé cette année", montant(verse_total, devise), "mint"),
         figure("Reste à payer", montant(reste_total, devise), reste_total > 0 ? "coral" : "mint")});
    if (credit_total > 0) chiffres.push_back(figure("Avoir (trop-perçu)", montant(credit_total, devise), "amber"));
    if (a_rembourser > 0) chiffres.push_back(figure("À rembourser", montant(a_rembourser, devise), "amber"));
    for (const auto& [annee, sommes] : closes) {
        // Debt and credit of a year are summed apart, so one closed year may give both figures.
        if (sommes.first > 0)
            chiffres.push_back(figure(arrieres::libelle_des_arrieres(annee), montant(sommes.first, devise), "coral"));
        if (sommes.second > 0)
            chiffres.push_back(figure(arrieres::libelle_de_l_avoir(annee), montant(sommes.second, devise), "amber"));
    }
    return Json{
        {"tete", {{"titre", nom}, {"sous_titre", sous_titre}, {"photo", texte(t, "photo")}}},
        {"gestes", gestes},
        {"onglets",
         Json::array(
             {Json{{"titre", "Profil"},
                   {"blocs", Json::array({Json{{"type", "chiffres"}, {"chiffres", chiffres}},
                                          champs("Coordonnées", {{"Lien", lien},
                                                                 {"Téléphone", texte(t, "telephone")},
                                                                 {"E-mail", texte(t, "email")},
                                                                 {"Profession", texte(t, "profession")},
                                                                 {"Adresse", texte(t, "adresse")}})})}},
              Json{{"titre", "Enfants (" + std::to_string(n) + ")"},
                   {"blocs", Json::array({tableau("Enfants suivis", {"Élève", "Matricule", "Classe", "Reste", "État"},
                                                  lignes, liens, "Aucun enfant inscrit cette année.")})}}})}};
}

Json fiche_personnel(Services& s, const Requete& requete) {
    // Asked without a year: nothing below filters on one, and the payslips of all years are
    // listed.
    const bureau::Portee p = portee_de_la_liste(s, requete, "personnel", "direction", "Personnel", false);
    const std::string id = requete.segment("id");
    // The ending "e personne" makes the refusal read "Aucune personne".
    const Json m = ligne_du_perimetre(s, "personnel", id, p.ecoles, "e personne");
    const std::string devise = symbole(s);
    const std::string nom = nom_complet(m);
    // Only an explicit false makes the person inactive; a row where the flag is null counts as
    // active.
    const bool actif = valeurs::champ(m, "est_actif") != false;
    // Empty when the row names no post or the post is not found; the subtitle then falls back to
    // "Personnel".
    const std::string poste = nom_de(s, "postes", champ(m, "poste"));
    // The payslips of the person, the latest first.
    std::vector<Json> fiches;
    for (const Json& f : s.lignes.toutes("fiches-paie"))
        if (champ(f, "beneficiaire") == id) fiches.push_back(f);
    // The pair is compared with > to go backwards, year before month: January 2026 comes before
    // December 2025.
    std::stable_sort(fiches.begin(), fiches.end(), [](const Json& a, const Json& b) {
        return std::pair(entier(a, "annee"), entier(a, "mois")) > std::pair(entier(b, "annee"), entier(b, "mois"));
    });
    Json lignes = Json::array();
    for (const Json& f : fiches) {
        const long long mois = entier(f, "mois");
        // The month is checked before it indexes MOIS_COURTS; outside 1 to 12, the period is the
        // year alone.
        const std::string periode = (mois >= 1 && mois <= 12 ? std::string(bureau::MOIS_COURTS[mois - 1]) + " " : "") +
                                    std::to_string(entier(f, "annee"));
        // The gross of the month holds the bonus paid with the salary.
        const long long brut = entier(f, "montant_brut");
        // Paid slips are mint, validated ones violet; a draft or any other status is amber.
        lignes.push_back(Json::array({fort(periode), nombre(montant(brut, devise)),
                                      nombre(montant(entier(f, "montant_net"), devise)),
                                      Json{{"texte", libelle_de(texte(f, "statut"), STATUTS_PAIE)},
                                           {"ton", texte(f, "statut") == "payee"     ? "mint"
                                                   : texte(f, "statut") == "validee" ? "violet"
                                                                                     : "amber"}}}));
    }
    Json gestes = Json::array();
    modifier(gestes, *requete.compte, "personnel", id);
    gestes.push_back(ouvrir_liste("Fiches de paie", "fiches-paie", "beneficiaire", id, nom));
    std::string sous_titre = poste.empty() ? "Personnel" : poste;
    if (const std::string ecole = nom_de(s, "ecoles", champ(m, "ecole")); !ecole.empty()) sous_titre += " · " + ecole;
    return Json{
        {"tete",
         {{"titre", nom},
          {"sous_titre", sous_titre},
          {"etat", actif ? Json{{"texte", "Actif"}, {"ton", "mint"}} : Json{{"texte", "Inactif"}, {"ton", "coral"}}},
          {"photo", texte(m, "photo")}}},
        {"gestes", gestes},
        {"onglets",
         Json::array(
             {Json{{"titre", "Profil"},
                   {"blocs",
                    Json::array(
                        {champs("Coordonnées", {{"Téléphone", texte(m, "telephone")}, {"E-mail", texte(m, "email")}}),
                         champs("Contrat", {{"Poste", poste},
                                            {"Salaire mensuel", montant(entier(m, "salaire_mensuel"), devise)},
                                            {"Durée", libelle_de(texte(m, "duree_contrat"), DUREES)},
                                            {"Début du contrat", date_lisible(texte(m, "date_debut_contrat"))},
                                            {"Fin du contrat", date_lisible(texte(m, "date_fin_contrat"))},
                                            {"Cadre", oui_non(m, "est_cadre")},
                                            {"Actif", actif ? "Oui" : "Non"}})})}},
              Json{{"titre", "Paie"},
                   {"blocs", Json::array({tableau("Fiches de paie", {"Mois", "Brut", "Net", "Statut"}, lignes,
                                                  Json::array(), "Aucune fiche de paie.")})}}})}};
}

}  // namespace

namespace routes {

// Binds the three paths to the functions above. The handlers keep a reference to s, so the
// services must outlive the router. A refusal leaves them as an exception, before any 200 answer
// is made.
void fiches_des_personnes(Routeur& routeur, Services& s) {
    routeur.ajouter("GET", "/enseignants/{id}/",
                    [&s](Requete& requete) { return Reponse::json(200, fiche_enseignant(s, requete)); });
    routeur.ajouter("GET", "/parents/{id}/",
                    [&s](Requete& requete) { return Reponse::json(200, fiche_parent(s, requete)); });
    routeur.ajouter("GET", "/personnel/{id}/",
                    [&s](Requete& requete) { return Reponse::json(200, fiche_personnel(s, requete)); });
}

}  // namespace routes

}  // namespace instance
