#include "routes/enseignant.h"

#include "donnees/affichage.h"
#include "donnees/bureau.h"
#include "donnees/heure_de_l_ecole.h"
#include "donnees/lignes.h"
#include "donnees/metier.h"
#include "donnees/sejours.h"
#include "regles/emploi/conges.h"
#include "regles/ordre_eleves.h"
#include "routes/routes.h"
#include "socle/valeurs.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

namespace instance {

namespace {

constexpr std::int64_t JOUR_US = 86400LL * 1000000LL;
const char* const JOURS[] = {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"};
const char* const JOURS_AFFICHES[] = {"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"};

std::string champ(const Json& ligne, const char* cle) { return texte_id(valeurs::champ(ligne, cle)); }

std::string texte(const Json& ligne, const char* cle) {
    const Json& v = valeurs::champ(ligne, cle);
    return v.is_string() ? v.get<std::string>() : std::string();
}

// 0 for Monday ... 6 for Sunday, of a day "YYYY-MM-DD"; -1 when it does not read.
int jour_de_semaine(const std::string& jour) {
    const auto us = temps::lire(jour + "T12:00:00Z");
    if (!us) return -1;
    const long long jours = *us / JOUR_US;
    return static_cast<int>(((jours + 3) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
}

std::string decaler(const std::string& jour, int jours) {
    return temps::date(*temps::lire(jour + "T12:00:00Z") + jours * JOUR_US);
}

int index_du_jour(const std::string& nom) {
    for (int i = 0; i < 7; ++i)
        if (nom == JOURS[i]) return i;
    return -1;
}

// "08:00" -> "08:00:00"; a time already with seconds is kept.
std::string avec_secondes(const std::string& heure) { return heure.size() == 5 ? heure + ":00" : heure; }

// A mark scale kept as text ("20.00") as a JSON number: whole when it is one.
Json nombre(const Json& valeur) {
    const auto d = valeurs::reel(valeur);
    if (!d) return 20;
    if (std::trunc(*d) == *d && std::fabs(*d) < 1e15) return static_cast<long long>(*d);
    return *d;
}

// The first code point of a UTF-8 text, in upper case when it is a basic Latin letter.
std::string initiale(const std::string& t) {
    if (t.empty()) return {};
    std::size_t n = 1;
    const auto c = static_cast<unsigned char>(t[0]);
    if (c >= 0xF0)
        n = 4;
    else if (c >= 0xE0)
        n = 3;
    else if (c >= 0xC0)
        n = 2;
    std::string r = t.substr(0, n);
    if (n == 1 && r[0] >= 'a' && r[0] <= 'z') r[0] = static_cast<char>(r[0] - 'a' + 'A');
    return r;
}

std::string encoder(std::string_view t) {
    static const char chiffres[] = "0123456789ABCDEF";
    std::string r;
    for (unsigned char c : t) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            r.push_back(static_cast<char>(c));
        } else {
            r.push_back('%');
            r.push_back(chiffres[c >> 4]);
            r.push_back(chiffres[c & 15]);
        }
    }
    return r;
}

// --- Who asks, and what he may see ------------------------------------------------------------

struct Regard {
    std::string enseignant;           // the teacher row of the account, "" when none
    bool direction = false;           // the whole school: head, school office, total access
    std::vector<std::string> ecoles;  // the schools viewed
    std::set<std::string> annees;     // the years viewed
    bool annees_actives = true;       // the open years (no `annee` asked)
};

bool droit(const Json& profil, const char* code) {
    const Json& d = valeurs::champ(profil, "droits_effectifs");
    if (!d.is_array()) return false;
    for (const Json& e : d)
        if (e.is_string() && e.get<std::string>() == code) return true;
    return false;
}

// What a view lets the school office see besides the head's: the roll call, which the school-life
// office takes over its schools too; a class's pupils, which every account that reads the pupils'
// list reads as well.
enum class Ouverture { enseignement, appel, eleves };

Regard regard(Services& s, const Requete& requete, bool avec_annee, Ouverture vue = Ouverture::enseignement) {
    Regard r;
    const Json profil = s.acces.profil(requete.compte->identifiant).value_or(Json::object());
    r.enseignant = champ(valeurs::champ(profil, "enseignant"), "id");
    const bool vie_scolaire = vue != Ouverture::enseignement && droit(profil, "vie_scolaire");
    const bool lit_les_eleves =
        vue == Ouverture::eleves && requete.compte->droits && requete.compte->peut_lire("eleves");
    r.direction = requete.compte->acces_total || droit(profil, "direction") || droit(profil, "scolarite") ||
                  vie_scolaire || lit_les_eleves;
    if (r.enseignant.empty() && !r.direction)
        throw refus::simple(403, "Cette vue est celle d'un enseignant ou de la direction.");
    const std::string ecole = requete.param("ecole");
    if (!ecole.empty()) {
        if (!requete.compte->dans_le_perimetre(ecole))
            throw refus::simple(403, "Cette école n'est pas dans votre périmètre.");
        r.ecoles = {ecole};
    } else {
        r.ecoles = requete.compte->ecoles;
    }
    if (!avec_annee) return r;
    const std::string annee = requete.param("annee");
    if (!annee.empty()) {
        const auto ligne = s.lignes.lire("annees-scolaires", annee);
        if (!ligne) throw refus::champs(Json{{"annee", Json::array({"Aucune année scolaire « " + annee + " »."})}});
        const std::string de = champ(*ligne, "ecole");
        if (std::find(r.ecoles.begin(), r.ecoles.end(), de) == r.ecoles.end())
            throw refus::simple(403, "Cette année scolaire n'est pas celle d'une école de votre périmètre.");
        r.annees = {annee};
        r.annees_actives = false;
    } else {
        for (const Json& a : s.lignes.toutes("annees-scolaires"))
            if (valeurs::champ(a, "est_active") == true &&
                std::find(r.ecoles.begin(), r.ecoles.end(), champ(a, "ecole")) != r.ecoles.end())
                r.annees.insert(champ(a, "id"));
    }
    return r;
}

// The day now at the school viewed (the first when the view holds several).
std::string jour_du_regard(Services& s, const Regard& r) {
    return bureau::aujourdhui(s, r.ecoles.empty() ? std::string() : r.ecoles.front());
}

bool parmi(const std::vector<std::string>& v, const std::string& x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

// Where the rows of the schools and years viewed lie: read by the base's indexed columns, the
// rows of other schools and years never decoded.
Lignes::Dans dans_le_regard(const Regard& r) {
    Lignes::Dans d;
    if (!r.ecoles.empty()) d.ecoles = &r.ecoles;
    if (!r.annees.empty()) d.annees = &r.annees;
    return d;
}

// The classes of the years viewed that the account sees, in the order of the base.
std::vector<Json> classes_vues(Services& s, const Regard& r, const std::vector<Json>& affectations) {
    std::set<std::string> siennes;
    for (const Json& a : affectations) siennes.insert(champ(a, "classe"));
    std::vector<Json> classes;
    for (Json& c : s.lignes.toutes_dans("classes", dans_le_regard(r)))
        if (r.annees.count(champ(c, "annee_scolaire")) && parmi(r.ecoles, champ(c, "ecole")) &&
            (r.direction || siennes.count(champ(c, "id"))))
            classes.push_back(std::move(c));
    return classes;
}

// The assignments of the years viewed: the teacher's own, or every one of the school.
std::vector<Json> affectations_vues(Services& s, const Regard& r) {
    std::vector<Json> retenues;
    for (Json& a : s.lignes.toutes_dans("affectations-enseignant", dans_le_regard(r)))
        if (r.annees.count(champ(a, "annee_scolaire")) && parmi(r.ecoles, champ(a, "ecole")) &&
            (r.direction || champ(a, "enseignant") == r.enseignant))
            retenues.push_back(std::move(a));
    return retenues;
}

// The pupils enrolled in a class (any year), in the workstation's order of a class (surname, then
// first name, French collation): (pupil row, enrolment id).
// The class's pupils on a day, by the stay rule every list asks: moved to another class since or
// not, and never one who entered it later.
std::vector<std::pair<Json, std::string>> eleves_de(Services& s, const std::string& classe,
                                                    const std::string& jour = {}, bool avant_son_entree = false) {
    return sejours::eleves_de_la_classe_le(s, classe, jour, avant_son_entree);
}

std::string nom_complet(const Json& eleve) {
    const std::string n = texte(eleve, "nom_complet");
    if (!n.empty()) return n;
    std::string p = texte(eleve, "prenom"), f = texte(eleve, "nom");
    return p.empty() ? f : f.empty() ? p : p + " " + f;
}

// The class of a request's path, when the account may see it: 404 for an unknown class, 403 for a
// class outside the account's school or outside a teacher's classes.
Json classe_permise(Services& s, const Requete& requete, const std::string& id,
                    Ouverture vue = Ouverture::enseignement) {
    const auto classe = s.lignes.lire("classes", id);
    if (!classe) throw refus::simple(404, "Aucune classe « " + id + " ».");
    const Regard r = regard(s, requete, false, vue);
    if (!requete.compte->dans_le_perimetre(champ(*classe, "ecole")))
        throw refus::simple(403, "Cette classe n'est pas d'une école de votre périmètre.");
    if (!r.direction) {
        bool sienne = false;
        for (const Json& a : s.lignes.toutes("affectations-enseignant"))
            if (champ(a, "classe") == id && champ(a, "enseignant") == r.enseignant) {
                sienne = true;
                break;
            }
        if (!sienne) throw refus::simple(403, "Cette classe n'est pas parmi les vôtres.");
    }
    return *classe;
}

Json classe_permise(Services& s, const Requete& requete, Ouverture vue = Ouverture::enseignement) {
    return classe_permise(s, requete, requete.segment("id"), vue);
}

long long entier(const Requete& requete, const std::string& nom, long long defaut, long long max) {
    const std::string t = requete.param(nom);
    if (t.empty()) return defaut;
    long long v = 0;
    const auto [fin, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || fin != t.data() + t.size() || v < 1 || v > max)
        throw refus::champs(
            Json{{nom, Json::array({"Un nombre entier de 1 à " + std::to_string(max) + " est attendu."})}});
    return v;
}

// The Monday of the week of a day.
std::string lundi_de(const std::string& jour) { return decaler(jour, -jour_de_semaine(jour)); }

Json creneau(const Json& c, int jour, const Json& date = nullptr) {
    Json j = {{"id", champ(c, "id")},
              {"jour", jour},
              {"jour_display", JOURS_AFFICHES[jour]},
              {"heure_debut", avec_secondes(texte(c, "heure_debut"))},
              {"heure_fin", avec_secondes(texte(c, "heure_fin"))},
              {"salle", texte(c, "salle")},
              {"classe_id", champ(c, "classe")},
              {"classe_nom", texte(c, "classe_nom")},
              {"matiere_id", champ(c, "matiere")},
              {"matiere_nom", texte(c, "matiere_nom")},
              {"enseignant_id", champ(c, "enseignant")},
              {"enseignant_nom", texte(c, "enseignant_nom")}};
    if (!date.is_null()) j["date"] = date;
    return j;
}

Reponse mes_classes(Services& s, const Requete& requete) {
    const Regard r = regard(s, requete, true);
    const std::vector<Json> affectations = affectations_vues(s, r);
    const std::vector<Json> classes = classes_vues(s, r, affectations);
    // Head counts at the request by the stay rule: the pupils each class holds today, a closed
    // year's class those of its last day, as its list reads them.
    const std::string aujourdhui = jour_du_regard(s, r);
    std::map<std::string, std::map<std::string, long long>> effectifs_du_jour;
    auto effectif = [&](const Json& c) {
        const std::string fin = sejours::fin_d_une_annee_close(s, champ(c, "annee_scolaire"));
        const std::string j = !fin.empty() && fin < aujourdhui ? fin : aujourdhui;
        auto ou = effectifs_du_jour.find(j);
        if (ou == effectifs_du_jour.end()) ou = effectifs_du_jour.emplace(j, sejours::effectifs_le(s, j)).first;
        return ou->second[champ(c, "id")];
    };
    Json liste = Json::array();
    std::set<std::string> vues;
    for (const Json& c : classes) {
        const std::string id = champ(c, "id");
        vues.insert(id);
        std::string niveau_nom, cycle_nom, ecole_nom;
        if (const auto n = s.lignes.lire("niveaux", champ(c, "niveau"))) {
            niveau_nom = texte(*n, "nom");
            if (const auto cy = s.lignes.lire("cycles", champ(*n, "cycle"))) cycle_nom = texte(*cy, "nom");
        }
        if (const auto e = s.lignes.lire("ecoles", champ(c, "ecole"))) ecole_nom = texte(*e, "nom");
        liste.push_back(Json{{"id", id},
                             {"nom", texte(c, "nom")},
                             {"ecole", champ(c, "ecole")},
                             {"ecole_nom", ecole_nom},
                             {"niveau_nom", niveau_nom},
                             {"cycle_nom", cycle_nom},
                             {"effectif", effectif(c)},
                             {"salle", texte(c, "salle")},
                             {"note_sur", nombre(valeurs::champ(c, "note_sur"))},
                             {"annee_scolaire", champ(c, "annee_scolaire")}});
    }
    Json liens = Json::array();
    for (const Json& a : affectations) {
        if (!vues.count(champ(a, "classe"))) continue;
        const auto lien = [&](const std::string& matiere, const std::string& nom) {
            liens.push_back(Json{{"id", champ(a, "id")},
                                 {"classe_id", champ(a, "classe")},
                                 {"classe_nom", texte(a, "classe_nom")},
                                 {"matiere_id", matiere},
                                 {"matiere_nom", nom},
                                 {"enseignant_id", champ(a, "enseignant")},
                                 {"est_principal", valeurs::champ(a, "est_principal") == true}});
        };
        if (!champ(a, "matiere").empty()) {
            lien(champ(a, "matiere"), texte(a, "matiere_nom"));
            continue;
        }
        // The class's master, assigned without a subject, teaches every subject he marks there:
        // one link each, as a teacher's subjects are told.
        const vues::Vue maitre{champ(a, "enseignant"), false, {}};
        const std::vector<Json> siennes = vues::matieres_notees_en_classe(s, maitre, champ(a, "classe"));
        if (siennes.empty()) lien(std::string(), std::string());
        for (const Json& m : siennes) lien(champ(m, "id"), texte(m, "nom"));
    }
    return Reponse::json(200, Json{{"classes", liste}, {"affectations", liens}});
}

Reponse emploi_du_temps(Services& s, const Requete& requete) {
    const Regard r = regard(s, requete, true);
    const auto concerne = [&](const Json& ligne) {
        return parmi(r.ecoles, champ(ligne, "ecole")) && (r.direction || champ(ligne, "enseignant") == r.enseignant);
    };
    const std::string aujourdhui = jour_du_regard(s, r);
    // `jour` (0 Monday ... 6 Sunday): that weekday's lessons only.
    int jour_voulu = -1;
    if (const std::string j = requete.param("jour"); !j.empty()) {
        if (j.size() != 1 || j[0] < '0' || j[0] > '6')
            throw refus::simple(400, "Le jour demandé doit être un nombre de 0 (lundi) à 6 (dimanche).");
        jour_voulu = j[0] - '0';
    }
    std::vector<std::pair<std::string, Json>> lecons;  // (day and hour, slot)
    for (const Json& c : s.lignes.toutes("creneaux")) {
        const int jour = index_du_jour(texte(c, "jour"));
        if (jour < 0 || (jour_voulu >= 0 && jour != jour_voulu) || !r.annees.count(champ(c, "annee_scolaire")) ||
            !concerne(c))
            continue;
        // A slot closed before today (or opening after it) is not this year's week any more.
        if (r.annees_actives && ((!texte(c, "valable_au").empty() && texte(c, "valable_au") < aujourdhui) ||
                                 (!texte(c, "valable_du").empty() && texte(c, "valable_du") > aujourdhui)))
            continue;
        lecons.emplace_back(std::to_string(jour) + avec_secondes(texte(c, "heure_debut")), creneau(c, jour));
    }
    if (r.annees_actives) {
        // The lessons added on a day of this week, listed on their weekday.
        const std::string lundi = lundi_de(aujourdhui), dimanche = decaler(lundi, 6);
        for (const Json& c : s.lignes.toutes("changements-edt")) {
            const std::string date = texte(c, "date");
            if (texte(c, "nature") != "ajoute" || date < lundi || date > dimanche || !concerne(c)) continue;
            const int jour = jour_de_semaine(date);
            if (jour_voulu >= 0 && jour != jour_voulu) continue;
            lecons.emplace_back(std::to_string(jour) + avec_secondes(texte(c, "heure_debut")), creneau(c, jour, date));
        }
    }
    std::stable_sort(lecons.begin(), lecons.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Json liste = Json::array();
    for (auto& [cle, l] : lecons) liste.push_back(std::move(l));
    return Reponse::json(200, liste);
}

Reponse eleves(Services& s, const Requete& requete) {
    const Json classe = classe_permise(s, requete, Ouverture::eleves);
    const auto tous = eleves_de(s, champ(classe, "id"));
    const std::string nom_taille = requete.param("taille").empty() ? "page_size" : "taille";
    const long long taille = entier(requete, nom_taille, s.options.taille_page, 1000);
    const long long page = entier(requete, "page", 1, 1000000);
    const long long debut = (page - 1) * taille;
    if (debut > 0 && debut >= static_cast<long long>(tous.size())) throw refus::simple(404, "Page invalide.");
    Json resultats = Json::array();
    for (long long i = debut; i < std::min<long long>(debut + taille, static_cast<long long>(tous.size())); ++i) {
        const auto& [e, inscription] = tous[static_cast<std::size_t>(i)];
        resultats.push_back(Json{{"id", champ(e, "id")},
                                 {"inscription_id", inscription},
                                 {"nom_complet", nom_complet(e)},
                                 {"initiales", initiale(texte(e, "prenom")) + initiale(texte(e, "nom"))},
                                 {"matricule", texte(e, "matricule")},
                                 {"sexe", texte(e, "sexe")},
                                 {"nom", texte(e, "nom")},
                                 {"prenom", texte(e, "prenom")}});
    }
    const std::string base = requete.origine + "/api/v1/classes/" + encoder(champ(classe, "id")) + "/eleves/?";
    const auto adresse = [&](long long p) {
        std::string a = base + "page=" + std::to_string(p);
        if (!requete.param(nom_taille).empty()) a += "&" + nom_taille + "=" + std::to_string(taille);
        return Json(a);
    };
    const bool encore = debut + taille < static_cast<long long>(tous.size());
    return Reponse::json(200, Json{{"count", tous.size()},
                                   {"next", encore ? adresse(page + 1) : Json()},
                                   {"previous", page > 1 ? adresse(page - 1) : Json()},
                                   {"results", resultats}});
}

// The stays of the pupils the class held over its year, for a teacher's copy to tell who was in it
// on a day gone by as the roll call does (`sejours::sejours_de_la_classe`).
Reponse sejours_de_la_classe(Services& s, const Requete& requete) {
    const Json classe = classe_permise(s, requete, Ouverture::eleves);
    Json r = sejours::sejours_de_la_classe(s, champ(classe, "id"));
    const std::size_t n = r.size();
    return Reponse::json(200, Json{{"count", n}, {"next", nullptr}, {"previous", nullptr}, {"results", std::move(r)}});
}

Reponse appel(Services& s, const Requete& requete) {
    const Json classe = classe_permise(s, requete, Ouverture::appel);
    const std::string date = requete.param("date");
    if (!temps::date_valide(date))
        throw refus::champs(Json{{"date", Json::array({"Une date AAAA-MM-JJ est attendue."})}});
    const std::string id = champ(classe, "id");
    // A day a holiday closes has no lesson: no pupil to call, and the holiday said.
    if (const auto conge = metier::conge_du_jour(s, classe, date))
        return Reponse::json(200, Json{{"classe", id},
                                       {"classe_nom", texte(classe, "nom")},
                                       {"date", date},
                                       {"lignes", Json::array()},
                                       {"conge",
                                        {{"id", champ(*conge, "id")},
                                         {"nom", texte(*conge, "nom")},
                                         {"date_debut", texte(*conge, "date_debut")},
                                         {"date_fin", texte(*conge, "date_fin")}}}});
    std::map<std::string, Json> absences;  // pupil -> that day's absence
    for (const Json& a : s.lignes.toutes("absences"))
        if (champ(a, "classe") == id && texte(a, "date") == date) absences[champ(a, "eleve")] = a;
    Json lignes = Json::array();
    for (const auto& [e, inscription] : eleves_de(s, id, date)) {
        const auto a = absences.find(champ(e, "id"));
        std::string statut = "present";
        bool justifiee = false;
        if (a != absences.end()) {
            statut = texte(a->second, "type_absence") == "retard" ? "retard" : "absent";
            justifiee = texte(a->second, "statut") == "justifiee";
        }
        lignes.push_back(Json{{"eleve", champ(e, "id")},
                              {"nom_complet", nom_complet(e)},
                              {"matricule", texte(e, "matricule")},
                              {"statut", statut},
                              {"justifiee", justifiee},
                              {"nom", texte(e, "nom")},
                              {"prenom", texte(e, "prenom")}});
    }
    return Reponse::json(
        200, Json{{"classe", id}, {"classe_nom", texte(classe, "nom")}, {"date", date}, {"lignes", lignes}});
}

// --- The seed --------------------------------------------------------------------------------

void poser(Services& s, const std::string& ressource, Json ligne, bool nouvelle) {
    const Ressource* r = s.schema.trouver(ressource);
    affichage::completer(*r, ligne, s.resolveur());
    if (nouvelle)
        s.lignes.inserer(ressource, ligne, s.temps.estampille());
    else
        s.lignes.ecrire(ressource, ligne);
}

// The roll call closed for a whole class on one day: present erases the pupil's absence of that
// day, late and absent set it. The same close sent again changes nothing. A line that names the
// status it replaces (`avant`) is written only over that status: one recorded elsewhere since is
// kept as it is, its pupil named in `gardes`. Answers the roll call as recorded, with the number of
// absence rows this close created (`creees`), of which the late arrivals (`retards_crees`) and the
// absences (`absences_creees`).
Reponse cloturer_appel(Services& s, const Requete& requete) {
    const Json classe = classe_permise(s, requete, Ouverture::appel);
    const Json corps = requete.objet_ou_vide();
    const std::string date =
        corps.contains("date") && corps["date"].is_string() ? corps["date"].get<std::string>() : "";
    if (!temps::date_valide(date))
        throw refus::champs(Json{{"date", Json::array({"Une date AAAA-MM-JJ est attendue."})}});
    const std::string id = champ(classe, "id");
    const std::string annee = champ(classe, "annee_scolaire");
    if (const auto a = s.lignes.lire("annees-scolaires", annee); a && valeurs::champ(*a, "cloturee") == true)
        throw refus::simple(409, "L'année scolaire " + texte(*a, "libelle") + " est close : on n'y fait plus l'appel.");
    if (const auto conge = metier::conge_du_jour(s, classe, date))
        throw refus::simple(409,
                            conges::raison(*conge).toStdString() + " : pas de cours, donc pas d'appel ce jour-là.");
    std::map<std::string, std::string> statuts;  // pupil -> status sent
    std::map<std::string, std::string> avants;   // pupil -> status the line replaces, when it names one
    const auto lu = [](const std::string& st) { return st == "retard" || st == "absent" ? st : "present"; };
    const Json& envoyees = valeurs::champ(corps, "lignes");
    if (envoyees.is_array())
        for (const Json& l : envoyees)
            if (l.is_object()) {
                statuts[champ(l, "eleve")] = lu(texte(l, "statut"));
                if (valeurs::champ(l, "avant").is_string()) avants[champ(l, "eleve")] = lu(texte(l, "avant"));
            }
    // A pupil who had left the school by that day is called no more.
    std::set<std::string> appeles;
    for (const auto& [e, inscription] : eleves_de(s, id, date)) appeles.insert(champ(e, "id"));
    for (const auto& [eleve, statut] : statuts)
        if (!appeles.count(eleve))
            sejours::refuser_apres_depart(s, eleve, date, "il n'est plus appelé après son départ.");
    std::map<std::string, Json> absences;  // pupil -> that day's absence
    for (const Json& a : s.lignes.toutes("absences"))
        if (champ(a, "classe") == id && texte(a, "date") == date) absences[champ(a, "eleve")] = a;
    long long creees = 0, retards = 0;
    Json gardes = Json::array();
    Base::Transaction t(s.base);
    for (const auto& [e, inscription] : eleves_de(s, id, date)) {
        const std::string eleve = champ(e, "id");
        const auto envoye = statuts.find(eleve);
        const std::string statut = envoye == statuts.end() ? "present" : envoye->second;
        const auto deja = absences.find(eleve);
        const std::string enregistre = deja == absences.end()                            ? "present"
                                       : texte(deja->second, "type_absence") == "retard" ? "retard"
                                                                                         : "absent";
        if (const auto avant = avants.find(eleve);
            avant != avants.end() && avant->second != enregistre && statut != enregistre) {
            gardes.push_back(eleve);
            continue;
        }
        if (statut == "present") {
            if (deja != absences.end()) s.lignes.supprimer("absences", champ(deja->second, "id"));
            continue;
        }
        const std::string type = statut == "retard" ? "retard" : "absence";
        if (deja != absences.end()) {
            if (texte(deja->second, "type_absence") == type) continue;
            Json ligne = deja->second;
            ligne["type_absence"] = type;
            ligne["moment"] = type == "retard" ? "matin" : "journee";
            poser(s, "absences", std::move(ligne), false);
            continue;
        }
        poser(s, "absences",
              Json{{"id", nouvel_identifiant()},
                   {"classe", id},
                   {"eleve", eleve},
                   {"date", date},
                   {"type_absence", type},
                   {"moment", type == "retard" ? "matin" : "journee"},
                   {"minutes_retard", 0},
                   {"matiere", nullptr},
                   {"commentaire", ""},
                   {"statut", "non_justifiee"},
                   {"annee_scolaire", annee},
                   {"ecole", champ(classe, "ecole")}},
              true);
        ++creees;
        retards += type == "retard";
    }
    t.valider();
    Requete du_jour = requete;
    du_jour.params["date"] = date;
    Json recu = Json::parse(appel(s, du_jour).corps);
    recu["creees"] = creees;
    recu["gardes"] = gardes;
    // Of them, the late arrivals and the absences, told apart.
    recu["retards_crees"] = retards;
    recu["absences_creees"] = creees - retards;
    return Reponse::json(200, recu);
}

// The sessions the teacher declared over the last four weeks of his weekly slots, all before
// today: most validated by the school, some still waiting, one in three weeks rejected. The
// lessons of his first class and subject follow a syllabus of four chapters; the others carry a
// chapter typed freely.
void semer_les_seances(Services& s, const std::string& moi, const std::string& annee, const std::string& ecole) {
    std::vector<Json> siens;
    for (Json& c : s.lignes.toutes("creneaux"))
        if (champ(c, "enseignant") == moi && champ(c, "annee_scolaire") == annee) siens.push_back(std::move(c));
    if (siens.empty()) return;
    // The syllabus of the first slot's subject at its class's level.
    const Json& premier = siens.front();
    const auto classe_premiere = s.lignes.lire("classes", champ(premier, "classe"));
    std::vector<std::string> chapitres;
    if (classe_premiere) {
        const std::string programme = nouvel_identifiant();
        poser(s, "programmes",
              Json{{"id", programme},
                   {"matiere", champ(premier, "matiere")},
                   {"niveau", champ(*classe_premiere, "niveau")},
                   {"annee_scolaire", annee},
                   {"ecole", ecole}},
              true);
        const char* const titres[] = {"Rappels et mise à niveau", "Notions fondamentales", "Méthodes et applications",
                                      "Synthèse et préparation de la composition"};
        // The hours the syllabus gives each chapter.
        const int heures[] = {6, 12, 10, 8};
        for (int i = 0; i < 4; ++i) {
            chapitres.push_back(nouvel_identifiant());
            poser(s, "chapitres",
                  Json{{"id", chapitres.back()},
                       {"programme", programme},
                       {"ordre", i + 1},
                       {"titre", titres[i]},
                       {"volume_horaire", heures[i]},
                       {"termine", i < 2},
                       {"annee_scolaire", annee},
                       {"ecole", ecole}},
                  true);
        }
    }
    const char* const contenus[] = {
        "Présentation de la notion et exemples au tableau", "Exercices d'application, corrigés en classe",
        "Correction du devoir et reprise des erreurs fréquentes", "Lecture suivie et questions de compréhension",
        "Travail en groupes, puis mise en commun"};
    const char* const travaux[] = {"Exercices 3 et 4 de la fiche", "Apprendre la leçon", "",
                                   "Rédiger un résumé de dix lignes", "Préparer l'exposé du groupe"};
    const char* const libres[] = {"Révisions", "Méthodologie du devoir", "Remédiation"};
    const std::string aujourdhui = bureau::aujourdhui(s, ecole);
    const std::string lundi = lundi_de(aujourdhui);
    int n = 0;
    const metier::Fermetures fermetures(s);
    for (int semaine = 4; semaine >= 1; --semaine) {
        for (const Json& c : siens) {
            const int jour = index_du_jour(texte(c, "jour"));
            if (jour < 0) continue;
            const std::string date = decaler(lundi, jour - 7 * semaine);
            if (date >= aujourdhui) continue;
            // No lesson is given on a day its class is on holiday.
            if (const auto classe = s.lignes.lire("classes", champ(c, "classe"));
                classe && fermetures.conge(*classe, date))
                continue;
            const bool suit_le_programme = !chapitres.empty() && champ(c, "classe") == champ(premier, "classe") &&
                                           champ(c, "matiere") == champ(premier, "matiere");
            const char* statut = n % 7 == 3 ? "saisie" : n % 13 == 8 ? "rejetee" : "valide";
            Json ligne{
                {"id", nouvel_identifiant()},
                {"classe", champ(c, "classe")},
                {"matiere", champ(c, "matiere")},
                {"enseignant", moi},
                {"date", date},
                {"heure_debut", date + "T" + avec_secondes(texte(c, "heure_debut")) + "+00:00"},
                {"heure_fin", date + "T" + avec_secondes(texte(c, "heure_fin")) + "+00:00"},
                {"chapitre", suit_le_programme ? Json(chapitres[static_cast<std::size_t>(4 - semaine)]) : Json()},
                {"chapitre_libre", suit_le_programme ? "" : libres[n % 3]},
                {"contenu_traite", contenus[n % 5]},
                {"travail_donne", travaux[(n / 2) % 5]},
                {"statut", statut},
                {"motif_rejet", std::string(statut) == "rejetee" ? "Contenu à préciser." : ""},
                {"annee_scolaire", annee},
                {"ecole", ecole}};
            poser(s, "seances", std::move(ligne), true);
            ++n;
        }
    }
}

}  // namespace

namespace enseignant {

Json semer(Services& s, const Options& o, const Json& profil_demo) {
    const Json& ecoles = valeurs::champ(profil_demo, "ecoles");
    if (!ecoles.is_array() || ecoles.empty()) return Json::object();
    const std::string ecole = texte_id(ecoles.front());
    std::string active, precedente;
    for (const Json& a : s.lignes.toutes("annees-scolaires"))
        if (champ(a, "ecole") == ecole && texte(a, "etat") != "a_venir")
            (valeurs::champ(a, "est_active") == true ? active : precedente) = champ(a, "id");
    // The teacher of the school with the most lessons this year.
    std::map<std::string, int> lecons;
    std::vector<Json> creneaux;
    for (Json& c : s.lignes.toutes("creneaux"))
        if (champ(c, "ecole") == ecole && champ(c, "annee_scolaire") == active) {
            ++lecons[champ(c, "enseignant")];
            creneaux.push_back(std::move(c));
        }
    std::optional<Json> professeur;
    int plus = -1;
    for (Json& e : s.lignes.toutes("enseignants"))
        if (champ(e, "ecole") == ecole && lecons[champ(e, "id")] > plus) {
            plus = lecons[champ(e, "id")];
            professeur = std::move(e);
        }
    if (!professeur) return Json::object();
    const std::string moi = champ(*professeur, "id");

    // His assignments of this year: the classes he teaches, and a subject in each.
    std::vector<std::pair<std::string, std::string>> siennes;  // (class, subject)
    for (const Json& a : s.lignes.toutes("affectations-enseignant"))
        if (champ(a, "enseignant") == moi && champ(a, "annee_scolaire") == active)
            siennes.emplace_back(champ(a, "classe"), champ(a, "matiere"));
    if (siennes.empty()) return Json::object();

    // A lesson on every day from Monday to Saturday: an afternoon slot on a day without any.
    std::set<int> jours;
    for (const Json& c : creneaux)
        if (champ(c, "enseignant") == moi) jours.insert(index_du_jour(texte(c, "jour")));
    std::size_t rang = 0;
    for (int j = 0; j < 6; ++j) {
        if (jours.count(j)) continue;
        const auto& [classe, matiere] = siennes[rang++ % siennes.size()];
        const auto cl = s.lignes.lire("classes", classe);
        poser(s, "creneaux",
              Json{{"id", nouvel_identifiant()},
                   {"classe", classe},
                   {"jour", JOURS[j]},
                   {"heure_debut", j == 5 ? "08:00" : "15:00"},
                   {"heure_fin", j == 5 ? "09:55" : "16:55"},
                   {"matiere", matiere},
                   {"enseignant", moi},
                   {"salle", cl ? texte(*cl, "salle") : std::string()},
                   {"nature", "cours"},
                   {"valable_du", nullptr},
                   {"valable_au", nullptr},
                   {"annee_scolaire", active},
                   {"ecole", ecole}},
              true);
    }

    // Last year he taught the classes of the same names.
    if (!precedente.empty()) {
        std::map<std::string, std::string> noms;  // class name of this year -> its id last year
        std::map<std::string, std::string> nom_de;
        for (const Json& c : s.lignes.toutes("classes"))
            if (champ(c, "ecole") == ecole) {
                if (champ(c, "annee_scolaire") == precedente)
                    noms[texte(c, "nom")] = champ(c, "id");
                else if (champ(c, "annee_scolaire") == active)
                    nom_de[champ(c, "id")] = texte(c, "nom");
            }
        std::set<std::pair<std::string, std::string>> posees;
        for (const auto& [classe, matiere] : siennes) {
            const auto p = noms.find(nom_de[classe]);
            if (p == noms.end() || !posees.insert({p->second, matiere}).second) continue;
            poser(s, "affectations-enseignant",
                  Json{{"id", nouvel_identifiant()},
                       {"enseignant", moi},
                       {"classe", p->second},
                       {"matiere", matiere},
                       {"est_principal", false},
                       {"annee_scolaire", precedente},
                       {"ecole", ecole}},
                  true);
        }
    }

    semer_les_seances(s, moi, active, ecole);

    const std::string prenom = texte(*professeur, "prenom"), nom = texte(*professeur, "nom");
    const std::string email = texte(*professeur, "email");
    const std::string compte = nouvel_identifiant();
    poser(s, "comptes",
          Json{{"id", compte},
               {"first_name", prenom},
               {"last_name", nom},
               {"email", email},
               {"telephone", texte(*professeur, "telephone")},
               {"role", "enseignant"},
               {"is_active", true},
               {"ecole", ecole}},
          true);
    poser(s, "affectations-ecole",
          Json{{"id", nouvel_identifiant()}, {"user", compte}, {"ecole", ecole}, {"role", "enseignant"}}, true);

    Json navigation = Json::array();
    const char* const sections[][4] = {{"accueil", "Accueil", "Le point du jour", "maison"},
                                       {"emploi_du_temps", "Emploi du temps", "Vos cours de la semaine", "calendrier"},
                                       {"classes", "Mes classes", "Vos classes et leurs élèves", "grille"},
                                       {"appel", "Appel", "L'appel de vos classes", "absence"},
                                       {"notes", "Notes", "Saisir les notes, et lire les moyennes", "carnet"},
                                       {"paie", "Ma paie", "Heures validées et bulletins", "monnaie"},
                                       {"notifications", "Notifications", "Les messages reçus", "cloche"},
                                       {"profil", "Mon profil", "Votre compte, ce poste, cette instance", "personne"}};
    for (const auto& sct : sections)
        navigation.push_back(Json{{"code", sct[0]}, {"libelle", sct[1]}, {"description", sct[2]}, {"icone", sct[3]}});
    const bool femme = texte(*professeur, "fonction") == "Enseignante";
    return Json{{"utilisateur",
                 {{"id", compte},
                  {"username", o.identifiant_enseignant},
                  {"first_name", prenom},
                  {"last_name", nom},
                  {"email", email},
                  {"role", "enseignant"},
                  {"role_display", femme ? "Enseignante" : "Enseignant"}}},
                {"enseignant", {{"id", moi}, {"nom_complet", prenom + " " + nom}}},
                {"ecoles", Json::array({ecole})},
                {"acces_total", false},
                {"navigation", navigation},
                {"droits_effectifs", Json::array({"enseignement"})},
                // The dated changes written again at each start and move of the clock.
                {"changements_demo", Json::array({nouvel_identifiant(), nouvel_identifiant(), nouvel_identifiant(),
                                                  nouvel_identifiant()})}};
}

// Today's lessons of the first school, written again from the clock at each start and clock
// move: of today's weekly slots that name a teacher and have begun, by start time, the first has
// its check-in inside the school's presence radius, the second outside it, the third a check-in
// without position, the fourth none; and so on. A check-in is opened three minutes after the
// slot's start and closed at its end once the end has passed; a slot still to come, or of a class
// a holiday closes that day, has none. The rows of an earlier day stay, as its history.
void pointer_le_jour(Services& s) {
    const std::vector<Json> ecoles = s.lignes.toutes("ecoles");
    if (ecoles.empty()) return;
    const Json& ecole = ecoles.front();
    const std::string id_ecole = champ(ecole, "id");
    const auto lat0 = valeurs::reel(valeurs::champ(ecole, "latitude"));
    const auto lon0 = valeurs::reel(valeurs::champ(ecole, "longitude"));
    const long long rayon = valeurs::entier_ou(valeurs::champ(ecole, "rayon_presence_m"), 100);
    // The slots' hours are the school's wall-clock hours: the instance's clock read in its zone.
    const QDateTime ici = QDateTime::fromMSecsSinceEpoch(
        s.temps.maintenant_us() / 1000, QTimeZone(QByteArray::fromStdString(heure::fuseau(s, id_ecole))));
    const std::string aujourdhui = ici.date().toString(Qt::ISODate).toStdString();
    const std::string heure = ici.time().toString(QStringLiteral("HH:mm:ss")).toStdString();
    const int jour = ici.date().dayOfWeek() - 1;
    std::vector<Json> du_jour;
    const metier::Fermetures fermetures(s);
    for (const Json& c : s.lignes.toutes("creneaux")) {
        if (champ(c, "ecole") != id_ecole || texte(c, "jour") != JOURS[jour] || champ(c, "enseignant").empty())
            continue;
        const auto annee = s.lignes.lire("annees-scolaires", champ(c, "annee_scolaire"));
        if (!annee || valeurs::champ(*annee, "est_active") != true) continue;
        // Nobody checks in for a class a holiday closes that day.
        if (const auto classe = s.lignes.lire("classes", champ(c, "classe"));
            classe && fermetures.conge(*classe, aujourdhui))
            continue;
        du_jour.push_back(c);
    }
    std::stable_sort(du_jour.begin(), du_jour.end(),
                     [](const Json& a, const Json& b) { return texte(a, "heure_debut") < texte(b, "heure_debut"); });
    constexpr double METRES_PAR_DEGRE = 6371000.0 * 3.14159265358979323846 / 180.0;
    const auto decimal7 = [](double x) {
        char tampon[32];
        const auto [fin, ec] = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::fixed, 7);
        return ec == std::errc() ? std::string(tampon, fin) : std::string("0");
    };
    std::size_t commences = 0;  // the slots opened by now, the rank of the case
    for (const Json& c : du_jour) {
        // One row per slot and day: the slot's id with the day in its first group.
        std::string id = champ(c, "id");
        if (id.size() < 9) continue;
        std::string date_sans_tirets = aujourdhui;
        std::erase(date_sans_tirets, '-');
        id.replace(0, 8, date_sans_tirets);
        const std::string debut = avec_secondes(texte(c, "heure_debut"));
        const std::string fin = avec_secondes(texte(c, "heure_fin"));
        int h = 0, m = 0;
        if (!temps::lire_chiffres(debut, 0, 2, h) || !temps::lire_chiffres(debut, 3, 2, m)) continue;
        const int minutes = h * 60 + m + 3;
        const auto deux = [](int n) {
            return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
        };
        const std::string ouverture = deux(minutes / 60 % 24) + ":" + deux(minutes % 60) + ":00";
        // A lesson still to come has no check-in yet.
        const int cas = heure < ouverture ? 3 : static_cast<int>(commences++ % 4);
        if (cas == 3) {
            if (s.lignes.existe("seances", id)) s.lignes.supprimer("seances", id);
            continue;
        }
        Json l{{"id", id},
               {"classe", champ(c, "classe")},
               {"matiere", champ(c, "matiere")},
               {"enseignant", champ(c, "enseignant")},
               {"date", aujourdhui},
               {"heure_debut", aujourdhui + "T" + ouverture},
               {"heure_fin", heure >= fin ? Json(aujourdhui + "T" + fin) : Json()},
               {"duree_heures", "1.00"},
               {"contenu_traite", "Cours du jour"},
               {"travail_donne", ""},
               {"statut", "saisie"},
               {"annee_scolaire", champ(c, "annee_scolaire")},
               {"ecole", id_ecole}};
        if (cas != 2 && lat0 && lon0) {
            // Inside: a fifth of the radius to the north-east; outside: three radii to the south.
            const double metres = cas == 0 ? rayon / 5.0 : rayon * 3.0;
            const double cap = (cas == 0 ? 45.0 : 180.0) * 3.14159265358979323846 / 180.0;
            const double la = *lat0 + metres * std::cos(cap) / METRES_PAR_DEGRE;
            const double pas_est = METRES_PAR_DEGRE * std::cos(*lat0 * 3.14159265358979323846 / 180.0);
            const double lo = *lon0 + metres * std::sin(cap) / pas_est;
            l["latitude_debut"] = decimal7(la);
            l["longitude_debut"] = decimal7(lo);
            l["distance_ecole_m"] = static_cast<long long>(std::nearbyint(metres));
        } else {
            l["distance_ecole_m"] = nullptr;
        }
        poser(s, "seances", std::move(l), !s.lignes.existe("seances", id));
    }
}

void dater(Services& s) {
    pointer_le_jour(s);
    const auto profil = s.acces.profil(s.options.identifiant_enseignant);
    if (!profil) return;
    const std::string moi = champ(valeurs::champ(*profil, "enseignant"), "id");
    const Json& ids = valeurs::champ(*profil, "changements_demo");
    if (moi.empty() || !ids.is_array() || ids.size() < 4) return;
    // His weekly slots of the open year, by weekday.
    std::map<int, std::vector<Json>> semaine;
    std::string autre;  // another teacher of the school, for the replacement
    std::string ecole;
    for (const Json& c : s.lignes.toutes("creneaux")) {
        if (champ(c, "enseignant") != moi) continue;
        const auto annee = s.lignes.lire("annees-scolaires", champ(c, "annee_scolaire"));
        if (!annee || valeurs::champ(*annee, "est_active") != true) continue;
        semaine[index_du_jour(texte(c, "jour"))].push_back(c);
        ecole = champ(c, "ecole");
    }
    if (semaine.empty()) return;
    for (const Json& e : s.lignes.toutes("enseignants"))
        if (champ(e, "ecole") == ecole && champ(e, "id") != moi) {
            autre = champ(e, "id");
            break;
        }
    const std::string aujourdhui = bureau::aujourdhui(s, ecole);
    const std::string lundi = lundi_de(aujourdhui);
    // A lesson of the week on a day other than today when there is one (so that today keeps its
    // lessons), the first of its day.
    const auto lecon = [&](int rang) -> std::pair<const Json*, std::string> {
        std::vector<int> jours;
        for (const auto& [j, l] : semaine)
            if (j >= 0 && j != jour_de_semaine(aujourdhui)) jours.push_back(j);
        if (jours.empty()) jours.push_back(semaine.begin()->first);
        const int j = jours[static_cast<std::size_t>(rang) % jours.size()];
        return {&semaine[j].front(), decaler(lundi, j)};
    };
    // A day a holiday closes for the class takes no lesson: the change goes to the same weekday
    // of the first week the class has lessons again.
    const metier::Fermetures fermetures(s);
    const auto ouvert = [&](const Json& c, std::string date) {
        const auto classe = s.lignes.lire("classes", champ(c, "classe"));
        for (int k = 0; classe && k < 60 && fermetures.conge(*classe, date); ++k) date = decaler(date, 7);
        return date;
    };
    const auto ligne = [&](std::size_t n, const Json& c, const std::string& date, const char* nature,
                           const char* scenario) {
        return Json{{"id", ids[n]},
                    {"reference_client", ids[n]},
                    {"classe", champ(c, "classe")},
                    {"date", ouvert(c, date)},
                    {"creneau", champ(c, "id")},
                    {"nature", nature},
                    {"scenario", scenario},
                    {"matiere", champ(c, "matiere")},
                    {"enseignant", champ(c, "enseignant")},
                    {"heure_debut", texte(c, "heure_debut")},
                    {"heure_fin", texte(c, "heure_fin")},
                    {"salle", texte(c, "salle")},
                    {"motif", ""},
                    {"annee_scolaire", champ(c, "annee_scolaire")},
                    {"ecole", champ(c, "ecole")}};
    };
    // This week: a cancelled lesson, a replacement, and a lesson added in the afternoon.
    {
        const auto [c, date] = lecon(0);
        Json l = ligne(0, *c, date, "annule", "annulation");
        l["motif"] = "Conseil de classe.";
        poser(s, "changements-edt", std::move(l), false);
    }
    {
        const auto [c, date] = lecon(1);
        Json l = ligne(1, *c, date, "modifie", "remplacement");
        l["enseignant"] = autre.empty() ? Json() : Json(autre);
        l["motif"] = "Formation pédagogique.";
        poser(s, "changements-edt", std::move(l), false);
    }
    {
        const auto [c, date] = lecon(2);
        Json l = ligne(2, *c, date, "ajoute", "rattrapage");
        l["creneau"] = nullptr;
        l["heure_debut"] = "17:00";
        l["heure_fin"] = "17:55";
        l["motif"] = "Soutien avant la composition.";
        poser(s, "changements-edt", std::move(l), false);
    }
    // The Sunday of this week: a make-up lesson that day.
    {
        const Json& c = semaine.begin()->second.front();
        Json l = ligne(3, c, decaler(lundi, 6), "ajoute", "rattrapage");
        l["creneau"] = nullptr;
        l["heure_debut"] = "09:00";
        l["heure_fin"] = "10:55";
        l["motif"] = "Rattrapage du cours annulé.";
        poser(s, "changements-edt", std::move(l), false);
    }
}

}  // namespace enseignant

namespace vues {

Vue vue(Services& s, const Requete& requete) {
    Regard r = regard(s, requete, false);
    return Vue{r.enseignant, r.direction, std::move(r.ecoles)};
}

Json classe_permise(Services& s, const Requete& requete, const std::string& classe) {
    return instance::classe_permise(s, requete, classe);
}

std::vector<std::pair<Json, std::string>> eleves_inscrits(Services& s, const std::string& classe,
                                                          const std::string& jour, bool avant_son_entree) {
    return eleves_de(s, classe, jour, avant_son_entree);
}

std::optional<std::set<std::string>> classes_enseignees(Services& s, const Requete& requete) {
    const Json profil = s.acces.profil(requete.compte->identifiant).value_or(Json::object());
    const std::string moi = champ(valeurs::champ(profil, "enseignant"), "id");
    if (moi.empty()) return std::nullopt;
    std::set<std::string> annees;
    for (const Json& a : s.lignes.toutes("annees-scolaires"))
        if (valeurs::champ(a, "est_active") == true && requete.compte->dans_le_perimetre(champ(a, "ecole")))
            annees.insert(champ(a, "id"));
    std::set<std::string> classes;
    // Of the school's assignments, the three keys read only.
    for (const Json& a : s.lignes.extraits("affectations-enseignant", {"enseignant", "annee_scolaire", "classe"}, {}))
        if (champ(a, "enseignant") == moi && annees.count(champ(a, "annee_scolaire")))
            classes.insert(champ(a, "classe"));
    return classes;
}

bool eleve_enseigne(Services& s, const Requete& requete, const std::string& eleve) {
    const std::optional<std::set<std::string>> classes = classes_enseignees(s, requete);
    if (!classes || classes->empty()) return false;
    // The pupil's own enrolments, by their index.
    for (const Json& i : s.lignes.du_pupille("inscriptions", eleve))
        if (texte(i, "statut") != "annulee" && classes->count(champ(i, "classe"))) return true;
    return false;
}

std::string nom_complet(const Json& eleve) { return instance::nom_complet(eleve); }

std::string encoder(std::string_view texte) { return instance::encoder(texte); }

long long entier(const Requete& requete, const std::string& nom, long long defaut, long long max) {
    return instance::entier(requete, nom, defaut, max);
}

}  // namespace vues

namespace routes {

void enseignant(Routeur& routeur, Services& s) {
    routeur.ajouter("GET", "/mes-classes/", [&s](Requete& requete) { return mes_classes(s, requete); });
    routeur.ajouter("GET", "/emploi-du-temps/", [&s](Requete& requete) { return emploi_du_temps(s, requete); });
    routeur.ajouter("GET", "/classes/{id}/eleves/", [&s](Requete& requete) { return eleves(s, requete); });
    routeur.ajouter("GET", "/classes/{id}/sejours/",
                    [&s](Requete& requete) { return sejours_de_la_classe(s, requete); });
    routeur.ajouter("GET", "/classes/{id}/appel/", [&s](Requete& requete) { return appel(s, requete); });
    routeur.ajouter("POST", "/classes/{id}/appel/", [&s](Requete& requete) { return cloturer_appel(s, requete); });
}

}  // namespace routes

}  // namespace instance
