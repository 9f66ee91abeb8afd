/*
 * Builds a reproducible demonstration school group, two schools over one closed and one running
 * year, and the accounts that sign in to it. A seeded run goes through Graine, whose steps draw
 * values, share them in its vectors of schools, pupils, receipts and vouchers, and write rows
 * through Semoir, which completes display fields from rows it already knows. Step order therefore
 * matters twice: a row must be known before another names it, and a draw shifts those that follow
 * in the same generator. Dates hang on the instance's clock, so equal rows need the same options
 * and the same day. The functions after the seed read schools and menu back from the base to build
 * role and test accounts.
 */
#include "graines.h"

#include "acces.h"
#include "bureau.h"
#include "carnets.h"
#include "lignes.h"
#include "routeur.h"
#include "temps.h"
#include "valeurs.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <unordered_map>

namespace instance::graines {

namespace {

// The length of these lists takes part in the draws: parmi asks for an index up to N - 1, so
// adding, removing or moving a name changes who comes out of the same seed, here and in the rows
// drawn afterwards.
const char* const PRENOMS_M[] = {"Moussa", "Amadou",     "Ibrahim",   "Oumar",   "Seydou", "Boubacar", "Mamadou",
                                 "Adama",  "Souleymane", "Issa",      "Lassana", "Bakary", "Modibo",   "Sidiki",
                                 "Cheick", "Yacouba",    "Abdoulaye", "Drissa",  "Karim",  "Ousmane",  "Mahamadou",
                                 "Siaka",  "Tiémoko",    "Fousseyni", "Aliou",   "Bréhima"};
const char* const PRENOMS_F[] = {"Aminata",    "Fatoumata", "Awa",      "Mariam",   "Kadiatou", "Aïssata",  "Oumou",
                                 "Djénéba",    "Rokia",     "Hawa",     "Assitan",  "Nana",     "Salimata", "Kadidia",
                                 "Bintou",     "Fanta",     "Maïmouna", "Safiatou", "Coumba",   "Ramata",   "Adjaratou",
                                 "Korotoumou", "Tenin",     "Sokona",   "Néné",     "Mariétou"};
// Drawn once per family in familles_et_eleves, so brothers and sisters share the name; teachers
// and office staff draw from the same list.
const char* const NOMS[] = {"Traoré", "Diarra",  "Coulibaly", "Keïta",   "Koné",   "Sangaré", "Diallo",
                            "Touré",  "Cissé",   "Dembélé",   "Sidibé",  "Maïga",  "Doumbia", "Konaté",
                            "Camara", "Sissoko", "Bagayoko",  "Diakité", "Samaké", "Kanté",   "Sow",
                            "Fofana", "Guindo",  "Dicko",     "Tangara", "Mariko", "Ballo",   "Dao"};
const char* const QUARTIERS[] = {"Hamdallaye", "Badalabougou",  "Kalaban Coura",  "Magnambougou", "Lafiabougou",
                                 "Sébénikoro", "Missira",       "Djicoroni Para", "Niamakoro",    "Sogoniko",
                                 "Faladié",    "Banankabougou", "Baco Djicoroni", "Sotuba",       "Korofina"};
// A repeated entry is a weight: Bamako fills three of the nine places, so about one pupil in three
// is born there.
const char* const VILLES[] = {"Bamako", "Bamako", "Bamako", "Kati", "Ségou", "Sikasso", "Kayes", "Mopti", "Koulikoro"};
const char* const PROFESSIONS[] = {"Commerçante", "Enseignant",    "Infirmière",   "Chauffeur", "Couturière",
                                   "Mécanicien",  "Fonctionnaire", "Agricultrice", "Comptable", "Menuisier"};
// Indexed by month number minus one. The registration payment carries month 0, so a reader of this
// table has to rule that case out before subtracting.
const char* const MOIS_NOMS[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                 "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
// Five days for ten weekly slots: slot / 2 gives the index, so slots 0 and 1 are Monday and slots
// 8 and 9 Friday. More than ten slots a week would read past the end.
const char* const JOURS[] = {"lundi", "mardi", "mercredi", "jeudi", "vendredi"};

// A generator with its own state. Draws from one instance leave another untouched, which lets the
// later steps of the seed take a second Alea and add rows without moving values drawn from the
// first.
class Alea {
public:
    explicit Alea(std::uint64_t graine) : g_(graine) {}
    // Both ends are included. The standard fixes the sequence of mt19937_64 but not how a
    // distribution turns it into numbers, so the same seed may give another school when built with
    // another standard library.
    int entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(g_); }
    // Consumes a draw whatever the answer. Putting a call behind a condition, or taking it out of
    // one, therefore moves the values that come after it.
    bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(g_) < p; }
    // The array is taken by reference so that N is deduced and the last index is N - 1; a plain
    // pointer would lose the length and does not match this signature.
    template <std::size_t N> const char* parmi(const char* const (&t)[N]) {
        return t[entre(0, static_cast<int>(N) - 1)];
    }
    // A UUID of version 4 drawn from the seed, so that a seed gives the same school.
    std::string uuid() {
        // Two 64-bit draws fill the sixteen bytes, low byte first. The two declarators are
        // evaluated left to right, so a is the first draw and the identifier is the same from run
        // to run.
        const std::uint64_t a = g_(), b = g_();
        unsigned char o[16];
        for (int i = 0; i < 8; ++i) {
            o[i] = static_cast<unsigned char>(a >> (8 * i));
            o[8 + i] = static_cast<unsigned char>(b >> (8 * i));
        }
        // Forces the version nibble to 4 and the two top bits of byte 8 to binary 10, as the UUID
        // layout asks. A drawn byte 0xff becomes 0x4f here and 0xbf on the next line; the other
        // 122 bits stay as drawn.
        o[6] = static_cast<unsigned char>((o[6] & 0x0f) | 0x40);
        o[8] = static_cast<unsigned char>((o[8] & 0x3f) | 0x80);
        static const char chiffres[] = "0123456789abcdef";
        std::string t;
        t.reserve(36);
        // Dashes go before bytes 4, 6, 8 and 10, which gives groups of 8, 4, 4, 4 and 12 digits:
        // 32 digits and 4 dashes, the 36 characters reserved above.
        for (int i = 0; i < 16; ++i) {
            if (i == 4 || i == 6 || i == 8 || i == 10)
                t.push_back('-');
            t.push_back(chiffres[o[i] >> 4]);
            t.push_back(chiffres[o[i] & 15]);
        }
        return t;
    }
    // Eight digits in four pairs after the country prefix, the first between 6 and 9. The later
    // pairs are padded to two digits: with 7 and 6, then 5, 40 and 12, the text ends in 76 05 40
    // 12.
    std::string telephone() {
        std::string t = "+223 " + std::to_string(entre(6, 9)) + std::to_string(entre(0, 9));
        for (int i = 0; i < 3; ++i) {
            const int n = entre(0, 99);
            t += (n < 10 ? " 0" : " ") + std::to_string(n);
        }
        return t;
    }

private:
    std::mt19937_64 g_;
};

// Writes the rows of the seed, each completed with its display fields like any other row, and
// keeps in memory, of the rows that other rows refer to, the keys that references read.
class Semoir {
public:
    // Works out from the schema which keys are worth keeping in memory before the first row is
    // written. A first pass takes what display fields read in the rows they point to, a second
    // adds a common set of keys for the resources that others link to. Keys outside this choice
    // are absent from the rows resoudre_ hands back.
    explicit Semoir(Services& s) : s_(s) {
        for (const Ressource* r : s.schema.ordre())
            for (const Affichage& a : r->affichages)
                if (const Champ* c = r->champ(a.champ); c && !c->cible.empty()) {
                    // Two keys are needed for a display field: the one it shows, and the one its
                    // reference is matched on. Without the second, the search by a key other than
                    // id would find nothing in the reduced rows.
                    lues_[c->cible].insert(a.lu);
                    lues_[c->cible].insert(c->cle_cible);
                }
        for (const Ressource* r : s.schema.ordre())
            if (!s.schema.liens_vers(r->nom).empty())
                for (const char* cle : {"id", "ecole", "annee_scolaire", "nom", "libelle", "cloturee", "sigle"})
                    lues_[r->nom].insert(cle);
        // The lambda captures this, so a copied or moved Semoir would resolve against the old
        // object's rows. Graine builds its Semoir in place as a member and does not move it
        // afterwards.
        resoudre_ = [this](const std::string& ressource, const std::string& cle,
                           const std::string& valeur) -> const Json* {
            // A resource with nothing kept and a value that matches no row both answer nullptr, so
            // a reference to a row not yet written cannot be told from a wrong one.
            const auto r = gardees_.find(ressource);
            if (r == gardees_.end())
                return nullptr;
            // References by id go through the hash map. References on another key, such as a code,
            // fall through to the scan below, which costs time in proportion to the rows kept for
            // that resource.
            if (cle == "id") {
                const auto it = r->second.find(valeur);
                return it == r->second.end() ? nullptr : &it->second;
            }
            // The map is unordered, so if two kept rows share the value, which one is found is not
            // fixed. Keys used for references have to be unique within their resource.
            for (const auto& [id, ligne] : r->second) {
                const auto it = ligne.find(cle);
                if (it != ligne.end() && it->is_string() && it->get_ref<const std::string&>() == valeur)
                    return &ligne;
            }
            return nullptr;
        };
    }

    // The row as written (with its display fields), until the next call.
    const Json& poser(const std::string& ressource, Json ligne) {
        // Precondition: the schema knows this resource name, since the pointer is dereferenced on
        // the next line.
        const Ressource* r = s_.schema.trouver(ressource);
        // Display fields are filled before the insert so that they are stored with the row. The
        // resolver sees only rows already posed or announced through retenir, which is what forces
        // the order of the steps in Graine.
        affichage::completer(*r, ligne, resoudre_);
        s_.lignes.inserer(ressource, ligne, s_.temps.estampille());
        retenir(ressource, ligne);
        // The row lives here until the next call replaces it. Callers that need the id turn it
        // into a string of their own in the same statement; a reference held across two calls
        // would show the second row.
        derniere_ = std::move(ligne);
        return derniere_;
    }

    // Known to the references before it is written (a row written last).
    void retenir(const std::string& ressource, const Json& ligne) {
        // A resource that no link or display field points to has no entry in lues_ and is not
        // kept, which holds down the memory taken by the resources with many rows.
        if (const auto l = lues_.find(ressource); l != lues_.end()) {
            Json gardee = Json::object();
            for (const std::string& cle : l->second)
                if (const auto it = ligne.find(cle); it != ligne.end())
                    gardee[cle] = *it;
            // Keyed by id, so announcing a row twice replaces the first version. The schools
            // depend on this: they are retained early, then replaced when they are written with
            // their head counts. The row must carry a string id.
            gardees_[ressource][ligne["id"].get<std::string>()] = std::move(gardee);
        }
    }

private:
    Services& s_;
    // Resource name to the keys kept from its rows. It is filled by the constructor and only read
    // afterwards, so rows retained early and late are cut down in the same way.
    std::map<std::string, std::set<std::string>> lues_;
    // Resource name, then row id, to the reduced row. Pointers handed out by resoudre_ lead into
    // this map, so they are meant for immediate use and not for storing.
    std::unordered_map<std::string, std::unordered_map<std::string, Json>> gardees_;
    Json derniere_;
    Resolveur resoudre_;
};

// The padding is more than looks: dates are compared as text in this code, and "2026-02-28" sorts
// before "2026-10-01" only because months and days have a fixed width.
std::string deux(int n) {
    return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
}

// Makes no check against the calendar. Callers keep to days that exist, for instance by drawing
// birthdays from 1 to 28 so that February needs no special case.
std::string date(int a, int m, int j) {
    return std::to_string(a) + "-" + deux(m) + "-" + deux(j);
}

// The date `jours` days after a date, in the civil calendar.
std::string decaler(const std::string& d, int jours) {
    // Noon leaves twelve hours of margin on both sides, so adding whole days of 86,400 seconds
    // lands inside the wanted date. The offset may be negative: 2026-01-01 with -1 gives
    // 2025-12-31. The text must be a valid date, as the result of the parse is dereferenced
    // untested.
    const auto us = temps::lire(d + "T12:00:00Z");
    return temps::date(*us + static_cast<std::int64_t>(jours) * 86400LL * 1000000LL);
}

// A school day (Monday to Friday) at or before the date.
std::string jour_ouvre(const std::string& d) {
    std::string j = d;
    // Three rounds suffice: a Sunday steps to Saturday, then to Friday, and the third round sees
    // Friday and stops. A weekday leaves at the first round unchanged.
    for (int i = 0; i < 3; ++i) {
        const auto us = *temps::lire(j + "T12:00:00Z");
        // Whole days since 1970-01-01. Day 2, Saturday 3 January 1970, gives (2 + 3) % 7 = 5, so
        // it is moved back to the Friday, which gives 4.
        const long long jours = us / (86400LL * 1000000LL);
        const int semaine = static_cast<int>((jours + 3) % 7); // 0 = Monday (1970-01-01 was a Thursday)
        if (semaine < 5)
            break;
        j = decaler(j, -1);
    }
    return j;
}

// Held in Graine::niveaux in school order, from the first year to the last. The position in that
// vector is what the schools list, and cycle is a position in Graine::cycles.
struct Niveau {
    std::string id, nom;
    int cycle; // 0, 1, 2
};

// The level takes two lookups: niveau is a position in the school's own list, which in turn gives
// a position in the shared one. In the second school, level 0 leads to niveaux[6], the 7e année.
// The id stays empty until ecrire_classes, so steps that name a class must run after it.
struct Classe {
    std::string id, nom;
    int niveau; // index in the school's levels
    // A number and not a character: 0 for A, 1 for B. Keeping it apart from the name lets last
    // year's class of the same letter be found by comparison.
    int lettre;
    int effectif = 0;
};

// periodes holds the identifiers and debuts_periodes the first days of the same terms, at the same
// positions. The two vectors must grow together, since the compositions read one for the date and
// the other for the reference.
struct Annee {
    std::string id, libelle, debut, fin;
    std::vector<std::string> periodes; // three terms
    std::vector<std::string> debuts_periodes;
};

// The working copy of a school while the seed runs. classes_precedentes starts as a copy of
// classes, so one position is the same class name in both years, and salles follows the same
// positions. Teachers are kept by identifier only.
struct Ecole {
    std::string id, nom, sigle;
    // The full row, prepared early and written late. It must stay intact after being written,
    // because the lesson check-ins read its coordinates and the team accounts read the head's name
    // from it.
    Json ligne;
    std::vector<int> niveaux; // indices in the level list
    Annee precedente, courante;
    std::vector<Classe> classes_precedentes, classes;
    std::vector<std::string> enseignants;
    std::vector<std::string> salles;
};

// Amounts are whole francs: tarif is the fee of one month and inscription the fee of one
// enrolment. bareme is the mark a paper is out of, from which the range of marks is worked out.
struct Cycle {
    std::string id;
    int bareme, tarif, inscription;
};

// ecole is a position in Graine::ecoles, while classe and classe_prec are positions in that
// school's two class lists. The identifiers of the classes do not exist yet when pupils are dealt
// out, so positions are stored instead.
struct Eleve {
    std::string id, prenom, nom, parent_nom, parent_lien, parent_tel, quartier;
    bool fille;
    int ecole, classe;    // current class
    int classe_prec = -1; // last year's class in the same school
    std::string type;     // nouveau, passage, redoublant
};

// The generation of one school group: each step writes one part, in the order references need.
class Graine {
public:
    // Members are initialised in the order of their declaration, not of this list, so aujourdhui
    // has to stay declared ahead of an, mois and Y. The school year turns in September: on
    // 2026-03-10 Y is 2025, on 2026-09-01 it is 2026. The services and the options are held by
    // reference and must outlive the object.
    Graine(Services& s, const Options& o)
        : s(s), o(o), a(o.graine.value_or(20260101)), sem(s), nombre_eleves(o.eleves > 0 ? o.eleves : ELEVES_DEMO),
          aujourdhui(temps::date(s.temps.maintenant_us())), an(std::stoi(aujourdhui.substr(0, 4))),
          mois(std::stoi(aujourdhui.substr(5, 2))), Y(mois >= 9 ? an : an - 1) {}

    // The order carries the data. Classes wait for the pupils because their rows hold head counts;
    // enrolments need the class identifiers; the journal books the receipts the enrolments left in
    // recettes; the vouchers written after it include those it noted in pieces; the team accounts
    // read the staff back from the base. A new step that draws from a should go after the last one
    // doing so, or existing rows change.
    Json semer() {
        communs();
        ecoles_et_annees();
        classes_et_enseignants();
        familles_et_eleves();
        ecrire_classes();
        scolarites_et_paiements();
        emplois_du_temps_et_notes();
        absences();
        Json compte = personnel_et_compte();
        devoirs_et_notifications();
        // Drawn last, so that the rows drawn before keep the values they always had.
        absences_de_l_annee_passee();
        journal_comptable();
        seances_pointees();
        // Drawn after everything else, from generators of their own.
        pieces_ventes_et_paies();
        comptes_de_l_equipe();
        return compte;
    }

private:
    // The set-up shared by the whole instance: formulas, cycles, levels, streams, subjects, roles, posts, spending
    // categories, outside schools, the brand and the university vocabularies.
    void communs() {
        // The id is converted to a string within the statement, before another poser replaces the
        // row behind the returned reference. The same pattern serves wherever an id is kept for
        // later.
        formule_simple = sem.poser("formules-moyenne", Json{{"id", a.uuid()},
                                                            {"nom", "Moyenne simple"},
                                                            {"code", "simple"},
                                                            {"ordre", 1},
                                                            {"mode", "plat"},
                                                            {"poids_controle_continu", 0},
                                                            {"poids_epreuve", 0},
                                                            {"description", "Toutes les notes pèsent pareil."}})["id"];
        formule_blocs =
            sem.poser("formules-moyenne",
                      Json{{"id", a.uuid()},
                           {"nom", "Contrôle continu et composition"},
                           {"code", "blocs"},
                           {"ordre", 2},
                           {"mode", "blocs"},
                           {"poids_controle_continu", 40},
                           {"poids_epreuve", 60},
                           {"description", "Les devoirs comptent pour 40 %, la composition pour 60 %."}})["id"];
        // Values follow the field order of Cycle: scale, monthly fee, enrolment fee. The first
        // cycle is marked out of 10 and costs 12,500 a month, the other two are marked out of 20.
        // Positions 0, 1 and 2 are what Niveau::cycle stores.
        cycles = {Cycle{a.uuid(), 10, 12500, 15000}, Cycle{a.uuid(), 20, 17500, 20000},
                  Cycle{a.uuid(), 20, 25000, 25000}};
        const char* const noms_cycles[] = {"Premier cycle de l'enseignement fondamental",
                                           "Second cycle de l'enseignement fondamental", "Lycée"};
        const char* const codes_cycles[] = {"F1", "F2", "LYC"};
        for (int c = 0; c < 3; ++c)
            sem.poser("cycles", Json{{"id", cycles[c].id},
                                     {"nom", noms_cycles[c]},
                                     {"code", codes_cycles[c]},
                                     {"ordre", c + 1},
                                     {"bareme_defaut", std::to_string(cycles[c].bareme) + ".00"},
                                     {"formule_defaut", c == 0 ? formule_simple : formule_blocs},
                                     {"enseignant_unique", c == 0},
                                     {"a_des_filieres", c == 2},
                                     {"eleves_ont_un_compte", c == 2},
                                     {"description", ""}});
        const char* const noms_niveaux[] = {"1re année", "2e année", "3e année", "4e année",  "5e année",  "6e année",
                                            "7e année",  "8e année", "9e année", "10e année", "11e année", "Terminale"};
        for (int n = 0; n < 12; ++n) {
            // Positions 0 to 5 go to cycle 0, 6 to 8 to cycle 1 and 9 to 11 to cycle 2. For
            // example n = 8, the 9e année, is the last level of the second cycle.
            Niveau nv{a.uuid(), noms_niveaux[n], n < 6 ? 0 : n < 9 ? 1 : 2};
            sem.poser("niveaux",
                      Json{{"id", nv.id}, {"nom", nv.nom}, {"ordre", n + 1}, {"cycle", cycles[nv.cycle].id}});
            niveaux.push_back(nv);
        }
        // Only this stream's id is kept: ecrire_classes gives it to the classes of the third
        // cycle, while the two streams below exist as choices without a class.
        filiere_sciences = sem.poser(
            "filieres",
            Json{{"id", a.uuid()}, {"nom", "Sciences exactes"}, {"code", "TSE"}, {"cycle", cycles[2].id}})["id"];
        sem.poser(
            "filieres",
            Json{{"id", a.uuid()}, {"nom", "Sciences expérimentales"}, {"code", "TSEXP"}, {"cycle", cycles[2].id}});
        sem.poser("filieres",
                  Json{{"id", a.uuid()}, {"nom", "Lettres et langues"}, {"code", "TLL"}, {"cycle", cycles[2].id}});
        // The order is relied upon: the compositions take positions 0 and 1 as French and
        // mathematics and write those names in their titles. Appending a subject also changes the
        // modulus that spreads subjects over the timetable.
        const char* const noms_matieres[] = {"Français",
                                             "Mathématiques",
                                             "Histoire-Géographie",
                                             "Sciences physiques",
                                             "Sciences de la vie et de la Terre",
                                             "Anglais",
                                             "Éducation physique et sportive",
                                             "Éducation civique et morale",
                                             "Bambara",
                                             "Informatique"};
        const char* const codes_matieres[] = {"FR", "MATH", "HG", "PC", "SVT", "ANG", "EPS", "ECM", "BAM", "INFO"};
        for (int m = 0; m < 10; ++m)
            matieres.push_back(sem.poser(
                "matieres", Json{{"id", a.uuid()}, {"nom", noms_matieres[m]}, {"code", codes_matieres[m]}})["id"]);
        // One row per role, with a flag per right in the order of the fields. The code is what
        // other rows name a role by: the posts below, the demonstration account and the team
        // accounts, so a renamed code must be followed there.
        struct {
            const char* nom;
            const char* code;
            bool direction, scolarite, vie_scolaire, familles, saisie, recouvrement, resultats;
        } const roles[] = {{"Promoteur", "promoteur", true, true, true, true, true, true, true},
                           {"Direction", "direction", true, true, true, true, false, false, true},
                           {"Secrétariat", "secretariat", false, true, true, true, false, false, false},
                           {"Comptabilité", "comptable", false, false, false, false, true, true, true},
                           {"Enseignant", "enseignant", false, false, false, false, false, false, false}};
        int ordre_role = 0;
        // acces_360 is not a column of the table: it copies the direction flag, so a role granted
        // direction gets both. The access to the back office is given to the five roles alike, the
        // teacher included.
        for (const auto& r : roles)
            sem.poser("roles", Json{{"id", a.uuid()},
                                    {"nom", r.nom},
                                    {"code", r.code},
                                    {"ordre", ++ordre_role},
                                    {"description", ""},
                                    {"acces_360", r.direction},
                                    {"back_office", true},
                                    {"direction", r.direction},
                                    {"scolarite", r.scolarite},
                                    {"vie_scolaire", r.vie_scolaire},
                                    {"familles", r.familles},
                                    {"compta_saisie", r.saisie},
                                    {"compta_recouvrement", r.recouvrement},
                                    {"compta_resultats", r.resultats},
                                    {"espace_famille", false},
                                    {"espace_eleve", false},
                                    {"systeme", true}});
        // The post names its role by code and not by id. comptes_de_l_equipe reads the code back
        // from the base to decide which account a staff member gets.
        poste_comptable =
            sem.poser("postes", Json{{"id", a.uuid()}, {"nom", "Comptable"}, {"role", "comptable"}})["id"];
        poste_secretaire =
            sem.poser("postes", Json{{"id", a.uuid()}, {"nom", "Secrétaire"}, {"role", "secretariat"}})["id"];
        // These labels are also keys: the vouchers look up their category by the exact name. The
        // code is the first three bytes, not letters: "Électricité" gives "Él", as É takes two
        // bytes in UTF-8. A label whose third byte falls inside a letter would give text that is
        // not valid UTF-8.
        for (const char* c : {"Fournitures", "Entretien et réparations", "Électricité et eau", "Salaires"})
            sem.poser("categories-depense", Json{{"id", a.uuid()},
                                                 {"nom", c},
                                                 {"code", std::string(c).substr(0, 3)},
                                                 {"type_categorie", "depense"}});
        for (const char* e : {"Lycée Askia Mohamed", "École fondamentale de Bozola", "Complexe scolaire Le Flamboyant"})
            sem.poser("ecoles-externes", Json{{"id", a.uuid()}, {"nom", e}, {"ville", "Bamako"}});
        sem.poser("marque", Json{{"id", a.uuid()},
                                 {"nom", "Les Baobabs"},
                                 {"nom_long", "Groupe scolaire Les Baobabs"},
                                 {"expediteur", "secretariat@lesbaobabs.example"},
                                 {"couleur_primaire", "#0F6E5A"},
                                 {"couleur_secondaire", "#E0A526"},
                                 {"pied_de_page", "Groupe scolaire Les Baobabs — Bamako"},
                                 {"modes_paiement", Json::array({"especes", "wave", "orange_money", "virement"})}});
        const std::vector<std::pair<std::string, std::vector<const char*>>> vocabulaires = {
            {"lmd-types-composante", {"Faculté", "UFR", "Institut", "Département"}},
            {"lmd-grades", {"Assistant", "Maître-assistant", "Maître de conférences", "Professeur titulaire"}},
            {"lmd-diplomes", {"Licence", "Master", "Doctorat"}},
            {"lmd-types-noeud", {"Semestre", "Unité d'enseignement", "Élément constitutif", "Groupe d'options"}},
            {"lmd-natures-ue", {"Fondamentale", "Méthodologique", "Transversale", "Découverte"}},
            {"lmd-categories-ue", {"Obligatoire", "Optionnelle"}},
            {"lmd-types-resultat", {"Admis", "Ajourné", "Admis par compensation", "Exclu"}}};
        // Codes are the rank within the vocabulary as text, starting again at "1" for each
        // resource, so a code means something only together with its resource.
        for (const auto& [ressource, libelles] : vocabulaires) {
            int i = 0;
            for (const char* l : libelles)
                sem.poser(ressource, Json{{"id", a.uuid()}, {"libelle", l}, {"code", std::to_string(++i)}});
        }
    }

    // The two schools (kept back: written last with their head counts), their two years with three terms each,
    // holidays and products.
    void ecoles_et_annees() {
        ecoles.resize(2);
        ecoles[0].nom = "Les Baobabs — Hamdallaye";
        // Used well beyond the school's row: it starts the pupils' registration numbers, is passed
        // to the receipt numbering, and in small letters ends the mailbox names of the team. The
        // two schools need different ones.
        ecoles[0].sigle = "LBH";
        // Positions in niveaux. The first school covers the first two cycles and the second school
        // the last two, so levels 6 to 8 are taught in both.
        ecoles[0].niveaux = {0, 1, 2, 3, 4, 5, 6, 7, 8};
        ecoles[1].nom = "Les Baobabs — Kalaban Coura";
        ecoles[1].sigle = "LBK";
        ecoles[1].niveaux = {6, 7, 8, 9, 10, 11};
        const char* const directions[] = {"Mme Fatoumata Diarra", "M. Seydou Coulibaly"};
        const char* const positions[][2] = {{"12.6392000", "-8.0029000"}, {"12.5655000", "-7.9750000"}};
        for (int e = 0; e < 2; ++e) {
            Ecole& ec = ecoles[e];
            ec.id = a.uuid();
            Json cycles_ecole = Json::array();
            // Keeps the first sight of a cycle and drops the repeats: nine levels give cycles 0
            // and 1 for the first school, six levels give cycles 1 and 2 for the second.
            std::set<int> vus;
            for (int n : ec.niveaux)
                if (vus.insert(niveaux[n].cycle).second)
                    cycles_ecole.push_back(cycles[niveaux[n].cycle].id);
            ec.ligne = Json{{"id", ec.id},
                            {"nom", ec.nom},
                            {"sigle", ec.sigle},
                            {"directeur", directions[e]},
                            {"adresse", e == 0 ? "Rue 340, porte 12" : "Route de Kalaban, près du marché"},
                            {"quartier", e == 0 ? "Hamdallaye ACI 2000" : "Kalaban Coura"},
                            {"ville", "Bamako"},
                            {"pays", "Mali"},
                            {"telephone", e == 0 ? "+223 20 22 41 17" : "+223 20 28 63 05"},
                            {"email", e == 0 ? "hamdallaye@lesbaobabs.example" : "kalaban@lesbaobabs.example"},
                            {"numero_autorisation", e == 0 ? "0457/MEN-SG" : "1183/MEN-SG"},
                            {"annee_creation", e == 0 ? 2004 : 2012},
                            {"latitude", positions[e][0]},
                            {"longitude", positions[e][1]},
                            {"rayon_presence_m", 150},
                            {"cycles", cycles_ecole},
                            // The second school's logo was replaced on the web and its old
                            // address answers 404, as happens on a real instance.
                            {"logo", "/api/v1/ressources/ecoles/" + ec.id + (e == 0 ? "/logo/" : "/logo-2019/")},
                            {"nb_eleves", 0}};
            // The school's own row is written much later, but years, terms, teachers and classes
            // refer to it from here on. Without this call their display fields would resolve to no
            // school.
            sem.retenir("ecoles", ec.ligne);
            for (int k = 0; k < 2; ++k) {
                Annee& an_ = k == 0 ? ec.precedente : ec.courante;
                // k is 0 for the closed year and 1 for the running one, a convention kept through
                // the later steps. With Y = 2025 the years run from October 2024 and October 2025.
                const int debut = Y - 1 + k;
                an_.id = a.uuid();
                an_.libelle = std::to_string(debut) + "-" + std::to_string(debut + 1);
                an_.debut = date(debut, 10, 1);
                an_.fin = date(debut + 1, 6, 30);
                sem.poser("annees-scolaires", Json{{"id", an_.id},
                                                   {"libelle", an_.libelle},
                                                   {"date_debut", an_.debut},
                                                   {"date_fin", an_.fin},
                                                   {"est_active", k == 1},
                                                   {"cloturee", k == 0},
                                                   {"etat", k == 0 ? "cloturee" : "en_cours"},
                                                   {"ecole", ec.id}});
                // First and last day of each term. Days are left free between terms for the
                // holidays, which the test for the active term has to bridge.
                const std::string bornes[3][2] = {{date(debut, 10, 1), date(debut, 12, 20)},
                                                  {date(debut + 1, 1, 6), date(debut + 1, 3, 28)},
                                                  {date(debut + 1, 4, 7), date(debut + 1, 6, 30)}};
                for (int t = 0; t < 3; ++t) {
                    // A term stays active until the next one opens, gap included: on 2026-04-01,
                    // after the second term ended on 28 March, the second is still active because
                    // the third starts on 7 April. The third has no successor and stays active
                    // after June; testing t == 2 first also avoids reading a fourth row of bornes.
                    // Before 1 October no term of the running year is active.
                    const bool active =
                        k == 1 && aujourdhui >= bornes[t][0] && (t == 2 || aujourdhui < bornes[t + 1][0]);
                    an_.periodes.push_back(sem.poser("periodes", Json{{"id", a.uuid()},
                                                                      {"annee_scolaire", an_.id},
                                                                      {"nom", t == 0   ? "1er trimestre"
                                                                              : t == 1 ? "2e trimestre"
                                                                                       : "3e trimestre"},
                                                                      {"type_periode", "trimestre"},
                                                                      {"ordre", t + 1},
                                                                      {"date_debut", bornes[t][0]},
                                                                      {"date_fin", bornes[t][1]},
                                                                      {"est_active", active},
                                                                      {"ecole", ec.id}})["id"]);
                    an_.debuts_periodes.push_back(bornes[t][0]);
                }
                sem.poser("conges", Json{{"id", a.uuid()},
                                         {"annee_scolaire", an_.id},
                                         {"nom", "Congés de fin d'année"},
                                         {"type_conge", "vacances"},
                                         {"date_debut", date(debut, 12, 21)},
                                         {"date_fin", date(debut + 1, 1, 5)},
                                         {"ecole", ec.id}});
            }
            // The names are matched again when the monthly sales are made; a product renamed here
            // only would silently drop out of them. The price is read back from the row written
            // here.
            for (const auto& [nom, prix] : std::vector<std::pair<const char*, int>>{
                     {"Tenue scolaire", 7500}, {"Cantine (mois)", 10000}, {"Transport (mois)", 12500}})
                sem.poser("produits", Json{{"id", a.uuid()},
                                           {"nom", nom},
                                           {"type_produit", "service"},
                                           {"prix_vente", prix},
                                           {"ecole", ec.id}});
        }
    }

    // The classes of both years (one name, one level each) and the teachers of each school.
    void classes_et_enseignants() {
        // One class for 25 pupils, rounded up, and at least four. For 400 pupils, (400 + 24) / 25
        // gives 16 classes; the next line gives (16 * 55 + 99) / 100 = 9 of them to the first
        // school and leaves 7 to the second.
        nombre_classes = std::max(4, (nombre_eleves + 24) / 25);
        // The share is rounded up, then held between 1 and nombre_classes - 1, so that both
        // schools have at least one class. Later code takes the modulo of class lists and would
        // fail on an empty group.
        classes_a = std::max(1, std::min(nombre_classes - 1, (nombre_classes * 55 + 99) / 100));
        for (int e = 0; e < 2; ++e) {
            Ecole& ec = ecoles[e];
            const int n = e == 0 ? classes_a : nombre_classes - classes_a;
            const int L = static_cast<int>(ec.niveaux.size());
            for (int k = 0; k < n; ++k) {
                Classe c;
                // Levels are dealt round and round, and a full round moves to the next letter.
                // With nine levels, k = 9 gives level 0 and letter 1, the "1re année B". A class
                // above the lowest level therefore comes right after one of the level below.
                c.niveau = k % L;
                c.lettre = k / L;
                std::string lettre(1, static_cast<char>('A' + c.lettre % 26));
                // Past Z the letter starts again with a number, so names stay distinct: letter 26
                // is "A2" and letter 27 "B2".
                if (c.lettre >= 26)
                    lettre += std::to_string(c.lettre / 26 + 1);
                c.nom = niveaux[ec.niveaux[c.niveau]].nom + " " + lettre;
                ec.classes.push_back(c);
                ec.salles.push_back("Salle " + std::to_string(k + 1));
            }
            // Copied while head counts are zero and identifiers empty: both years then count and
            // name their classes separately, while a position still means the same class in both.
            ec.classes_precedentes = ec.classes;
            // One teacher more than there are classes, three at the least. The timetable adds
            // class and slot modulo this number, and it is this margin that keeps a teacher from
            // two rooms at the same hour.
            const int T = std::max(3, n + 1);
            for (int t = 0; t < T; ++t) {
                const bool femme = a.chance(0.45);
                const std::string prenom = femme ? a.parmi(PRENOMS_F) : a.parmi(PRENOMS_M);
                const std::string nom = a.parmi(NOMS);
                // Decides between two exclusive ways of pay: a salaried teacher has a monthly
                // salary from 175,000 to 225,000 and no hourly rate, the others an hourly rate and
                // a salary of 0. The payslips later pick staff by a salary above 0.
                const bool salarie = a.chance(0.6);
                // Entries between braces are evaluated from first to last, so draws happen in the
                // order the fields are written: moving a field that draws changes the values of
                // the fields after it. The mailbox number is e * 1000 + t + 1, distinct between
                // schools while a school has at most 1,000 teachers.
                ec.enseignants.push_back(
                    sem.poser("enseignants",
                              Json{{"id", a.uuid()},
                                   {"prenom", prenom},
                                   {"nom", nom},
                                   {"email", "enseignant" + std::to_string(e * 1000 + t + 1) + "@lesbaobabs.example"},
                                   {"telephone", a.telephone()},
                                   {"type_contrat", salarie ? "salarie" : "horaire"},
                                   {"taux_horaire", salarie ? 0 : 2500},
                                   {"salaire_mensuel", salarie ? 175000 + 5000 * a.entre(0, 10) : 0},
                                   {"soumis_aux_cotisations", salarie},
                                   {"fonction", "Enseignant" + std::string(femme ? "e" : "")},
                                   {"diplome", a.chance(0.5) ? "Licence" : "DEF + diplôme de l'IFM"},
                                   {"duree_contrat", salarie ? "cdi" : "cdd"},
                                   {"date_debut_contrat", date(Y - a.entre(0, 8), 10, 1)},
                                   {"situation_familiale", a.chance(0.7) ? "marie" : "celibataire"},
                                   {"enfants_a_charge", a.entre(0, 5)},
                                   {"est_cadre", false},
                                   {"ecole", ec.id}})["id"]);
            }
        }
    }

    // Families of one to three children, and each pupil's class of this year and of the last.
    void familles_et_eleves() {
        int familles = 0;
        eleves.resize(static_cast<std::size_t>(nombre_eleves));
        // (school, class), the schools interleaved
        for (std::size_t k = 0; k < std::max(ecoles[0].classes.size(), ecoles[1].classes.size()); ++k)
            for (int e = 0; e < 2; ++e)
                if (k < ecoles[e].classes.size())
                    toutes_classes.emplace_back(e, static_cast<int>(k));
        // i has no increment here: the inner loop moves it on by the size of the family. The size
        // is at least 1 while pupils remain, so the loop ends exactly at nombre_eleves.
        for (int i = 0; i < nombre_eleves;) {
            // A family of one to three children, who share their father's name.
            const int taille = std::min(nombre_eleves - i, a.chance(0.55) ? 1 : a.chance(0.7) ? 2 : 3);
            const std::string nom = a.parmi(NOMS);
            const bool pere = a.chance(0.6);
            const std::string parent_prenom = pere ? a.parmi(PRENOMS_M) : a.parmi(PRENOMS_F);
            const std::string quartier = a.parmi(QUARTIERS);
            const std::string tel = a.telephone();
            Json enfants = Json::array();
            for (int j = 0; j < taille; ++j, ++i) {
                Eleve& el = eleves[static_cast<std::size_t>(i)];
                el.id = a.uuid();
                el.fille = a.chance(0.5);
                el.prenom = el.fille ? a.parmi(PRENOMS_F) : a.parmi(PRENOMS_M);
                el.nom = nom;
                el.parent_nom = parent_prenom + " " + nom;
                el.parent_lien = pere ? "pere" : "mere";
                el.parent_tel = tel;
                el.quartier = quartier;
                // Pupils are dealt over the classes in turn, so class sizes differ by one at most.
                // Children of a family have neighbouring numbers, and with at least four classes
                // for at most three children they land in different ones, often in different
                // schools.
                const auto [e, c] = toutes_classes[static_cast<std::size_t>(i) % toutes_classes.size()];
                el.ecole = e;
                el.classe = c;
                Ecole& ec = ecoles[e];
                const Classe& cl = ec.classes[c];
                ++ec.classes[c].effectif;
                // niveau counts within the school, so pupils of its lowest level go to the last
                // branch: the school has no level below for them to come from. Of the others about
                // 6 % repeat the year.
                if (cl.niveau > 0 && !a.chance(0.06)) {
                    // Last year one level below, in the class of the same letter when there is one.
                    int meilleur = -1;
                    // The first class of the level below is taken as a fallback, then replaced if
                    // one with the same letter turns up. For a 2e année B, the 1re année A is held
                    // first and gives way to the B; if only the A exists, it stays.
                    for (int p = 0; p < static_cast<int>(ec.classes_precedentes.size()); ++p)
                        if (ec.classes_precedentes[p].niveau == cl.niveau - 1 &&
                            (meilleur < 0 || ec.classes_precedentes[p].lettre == cl.lettre))
                            meilleur = p;
                    el.classe_prec = meilleur;
                    el.type = meilleur >= 0 ? "passage" : "nouveau";
                } else if (cl.niveau > 0) {
                    // A repeater sat in the class of the same name last year, which is at the same
                    // position because the two lists are copies.
                    el.classe_prec = c;
                    el.type = "redoublant";
                } else {
                    el.type = "nouveau";
                }
                // Last year's head count is built from the pupils of this year who were there.
                // Those who would have left since are not represented.
                if (el.classe_prec >= 0)
                    ++ec.classes_precedentes[el.classe_prec].effectif;
                enfants.push_back(el.id);
            }
            // i already points past the last child, so i - 1 is the youngest position and gives
            // the guardian's school, even when the other children are in the second one.
            Json tuteur{{"id", a.uuid()},
                        {"prenom", parent_prenom},
                        {"nom", nom},
                        {"email", ""},
                        {"telephone", tel},
                        {"lien", pere ? "pere" : "mere"},
                        {"profession", a.parmi(PROFESSIONS)},
                        {"quartier", quartier},
                        {"adresse", quartier + std::string(", Bamako")},
                        {"enfants", enfants},
                        {"ecole", ecoles[eleves[static_cast<std::size_t>(i - 1)].ecole].id}};
            // Now and then a lone child has no guardian on record: a reminder finds nobody to notify.
            // The draws above are made all the same, so that the rest of the seed does not move.
            ++familles;
            // Families numbered 17, 57, 97 and so on lose their guardian, if they have one child.
            // Clearing the pupil's copy matters as much as not writing the guardian: the pupil's
            // row repeats these three fields. The district is left, as the address is made from
            // it.
            if (taille == 1 && familles % 40 == 17) {
                Eleve& seul = eleves[static_cast<std::size_t>(i - 1)];
                seul.parent_nom.clear();
                seul.parent_lien.clear();
                seul.parent_tel.clear();
            } else {
                sem.poser("parents", tuteur);
            }
        }
    }

    // The classes, written now that their head counts are known.
    void ecrire_classes() {
        for (int e = 0; e < 2; ++e) {
            Ecole& ec = ecoles[e];
            for (int k = 0; k < 2; ++k) {
                auto& classes = k == 0 ? ec.classes_precedentes : ec.classes;
                const Annee& an_ = k == 0 ? ec.precedente : ec.courante;
                for (std::size_t c = 0; c < classes.size(); ++c) {
                    Classe& cl = classes[c];
                    const Niveau& nv = niveaux[ec.niveaux[cl.niveau]];
                    // Identifiers of classes come into being here, for both years, which is why
                    // enrolments, timetable and marks are built in later steps.
                    cl.id = a.uuid();
                    // Scale, fees and averaging formula are copied from the cycle into the class.
                    // The room and the main teacher are taken by position, so they are the same
                    // for the class of last year. The stream is null outside the third cycle.
                    sem.poser("classes", Json{{"id", cl.id},
                                              {"annee_scolaire", an_.id},
                                              {"nom", cl.nom},
                                              {"niveau", nv.id},
                                              {"filiere", nv.cycle == 2 ? Json(filiere_sciences) : Json()},
                                              {"capacite", 40},
                                              {"tarif_mensuel", cycles[nv.cycle].tarif},
                                              {"frais_inscription", cycles[nv.cycle].inscription},
                                              {"note_sur", std::to_string(cycles[nv.cycle].bareme) + ".00"},
                                              {"formule_moyenne", nv.cycle == 0 ? formule_simple : formule_blocs},
                                              {"professeur_principal", ec.enseignants[c % ec.enseignants.size()]},
                                              {"salle", ec.salles[c]},
                                              {"effectif", cl.effectif},
                                              {"ecole", ec.id}});
                }
            }
        }
    }

    // Each pupil, his enrolments of both years and their payments.
    void scolarites_et_paiements() {
        // Months of the running year already due (October to the current month, June at most).
        const int mois_ecoules = std::clamp((an - Y) * 12 + mois - 10 + 1, 0, 9);
        // A payment before it has an identifier or an enrolment. mois is 0 for a registration fee,
        // which covers no month; annee is the calendar year of the month paid, not the start of
        // the school year.
        struct Paiement {
            std::string type;
            int montant, mois, annee;
            std::string date;
            std::string statut = "paye"; // "annule": a cheque that bounced; "rembourse": paid back
        };
        // Holds the payments of an enrolment until both enrolments of the pupil are written, since
        // a payment row names its enrolment.
        struct APayer {
            std::string inscription, annee;
            std::vector<Paiement> paiements;
        };
        std::vector<APayer> a_payer;
        // Indexed by school, then by class position, like the class lists they are sized on. The
        // marking step goes through these lists of pupil identifiers instead of searching the
        // base.
        membres.resize(2);
        membres_prec.resize(2);
        for (int e = 0; e < 2; ++e) {
            membres[e].resize(ecoles[e].classes.size());
            membres_prec[e].resize(ecoles[e].classes_precedentes.size());
        }
        int rang_matricule[2] = {0, 0};
        for (Eleve& el : eleves) {
            Ecole& ec = ecoles[el.ecole];
            const Classe& cl = ec.classes[el.classe];
            const int niveau = ec.niveaux[cl.niveau];
            // A pupil at the first level turns six in the year school starts, one year more for
            // each level and one more for a repeater. With Y = 2025, the 9e année at position 8
            // gives 2011, or 2010 for a repeater.
            const int naissance = Y - 6 - niveau - (el.type == "redoublant" ? 1 : 0);
            Json par_annee = Json::object();
            if (el.classe_prec >= 0) {
                const Classe& cp = ec.classes_precedentes[el.classe_prec];
                par_annee[ec.precedente.id] = Json{{"classe", cp.id}, {"classe_nom", cp.nom}};
            }
            // The number tells the year of entry, not the current one: a pupil who was there last
            // year carries the earlier year. With Y = 2025 the first pupil of the first school, if
            // he was there, reads LBH-24-0001. Ranks are counted per school, and the initials keep
            // the two series apart.
            const std::string annee_entree =
                el.classe_prec >= 0 ? std::to_string((Y - 1) % 100) : std::to_string(Y % 100);
            std::string rang = std::to_string(++rang_matricule[el.ecole]);
            while (rang.size() < 4)
                rang.insert(rang.begin(), '0');
            // par_annee holds last year's class only, under the id of that year; the current one
            // is in classe. The photo address is given to one pupil in UN_ELEVE_SUR by rank, the
            // others get an empty text.
            sem.poser("eleves", Json{{"id", el.id},
                                     {"prenom", el.prenom},
                                     {"nom", el.nom},
                                     {"sexe", el.fille ? "F" : "M"},
                                     {"date_naissance", date(naissance, a.entre(1, 12), a.entre(1, 28))},
                                     {"lieu_naissance", a.parmi(VILLES)},
                                     {"nationalite", "Malienne"},
                                     {"matricule", ec.sigle + "-" + annee_entree + "-" + rang},
                                     {"classe", cl.id},
                                     {"photo", rang_matricule[el.ecole] % UN_ELEVE_SUR == 1
                                                   ? "/api/v1/ressources/eleves/" + el.id + "/photo/"
                                                   : std::string()},
                                     {"adresse", el.quartier + ", Bamako"},
                                     {"tuteur_nom", el.parent_nom},
                                     {"tuteur_lien", el.parent_lien},
                                     {"tuteur_telephone", el.parent_tel},
                                     {"tuteur_quartier", el.quartier},
                                     {"etat", "actif"},
                                     {"is_active", true},
                                     {"par_annee", par_annee},
                                     {"ecole", ec.id}});
            membres[el.ecole][el.classe].push_back(el.id);
            // Enrolments of both years, with their payments.
            for (int k = 0; k < 2; ++k) {
                if (k == 0 && el.classe_prec < 0)
                    continue;
                const Classe& c = k == 0 ? ec.classes_precedentes[el.classe_prec] : cl;
                const Annee& an_ = k == 0 ? ec.precedente : ec.courante;
                const Cycle& cy = cycles[niveaux[ec.niveaux[c.niveau]].cycle];
                const int debut = Y - 1 + k;
                // One enrolment in ten has a reduction of one month's fee. It is recorded beside
                // the full amount and not taken off montant_scolarite.
                const int remise = a.chance(0.1) ? cy.tarif : 0;
                std::vector<Paiement> paiements;
                // Enrolment falls between 10 and 30 September, before the school year opens on 1
                // October. The journal needs a separate entry for this money because of it.
                const std::string jour_inscription = date(debut, 9, a.entre(10, 30));
                paiements.push_back({"inscription", cy.inscription, 0, debut, jour_inscription});
                // Of this year's registration fees, one in eleven was cancelled (and is still owed).
                if (k == 1 && rang_matricule[el.ecole] % 11 == 3)
                    paiements.back().statut = "annule";
                // A family of the running year is up to two months late and has paid three months
                // at most. In January four months are due, so two or three are paid; in October
                // one is due, and the floor at 0 catches 1 - 2. Last year has a single month paid,
                // so archives show money owed.
                const int mois_payes = k == 0 ? 1 : std::max(0, std::min(3, mois_ecoules - a.entre(0, 2)));
                for (int m = 0; m < mois_payes; ++m) {
                    // Turns a rank from October into a calendar month: m = 0 gives 10, m = 2 gives
                    // 12, m = 3 gives 1. Months from 10 on belong to the year the school year
                    // starts in, the others to the next.
                    const int mm = (10 + m - 1) % 12 + 1;
                    const int aa = mm >= 10 ? debut : debut + 1;
                    paiements.push_back({"mensualite", cy.tarif, mm, aa, date(aa, mm, a.entre(1, 10))});
                    // Now and then a first month paid, then given back: it is owed again.
                    if (k == 1 && m == 0 && rang_matricule[el.ecole] % 17 == 5)
                        paiements.back().statut = "rembourse";
                }
                // Only payments with the status "paye" count. The cancelled and refunded ones
                // still get their own rows below, but the enrolment shows their amounts as owed.
                int paye = 0;
                for (const Paiement& p : paiements)
                    if (p.statut == "paye")
                        paye += p.montant;
                // montant_scolarite is the full year, nine months of fees, without the
                // registration: 112,500 in the first cycle. montant_paye covers both kinds of
                // payment, so a balance has to add the registration fee to what is due.
                const std::string inscription =
                    sem.poser("inscriptions", Json{{"id", a.uuid()},
                                                   {"eleve", el.id},
                                                   {"classe", c.id},
                                                   {"type_inscription", k == 0 ? "nouveau" : el.type},
                                                   {"frais_inscription", cy.inscription},
                                                   {"montant_scolarite", cy.tarif * 9},
                                                   {"remise", remise},
                                                   {"motif_remise", remise ? "Fratrie" : ""},
                                                   {"date_inscription", jour_inscription},
                                                   {"statut", "validee"},
                                                   {"montant_paye", paye},
                                                   {"annee_scolaire", an_.id},
                                                   {"ecole", ec.id}})["id"];
                a_payer.push_back({inscription, an_.id, std::move(paiements)});
                if (k == 0)
                    membres_prec[el.ecole][el.classe_prec].push_back(el.id);
            }
            // The payments follow their enrolment.
            for (const APayer& ap : a_payer) {
                for (const Paiement& p : ap.paiements) {
                    // Out of a hundred draws, 70 are cash, 15 the first mobile service and 15 the
                    // second. The journal later merges the two mobile ones into one account.
                    const int tirage = a.entre(0, 99);
                    // The month's name is looked up only for a payment that is not a registration,
                    // whose month 0 would give index -1. numero_recu starts as null and has its
                    // place in the row before the numbering is called.
                    Json ligne{{"id", a.uuid()},
                               {"inscription", ap.inscription},
                               {"type_paiement", p.type},
                               {"montant", p.montant},
                               {"mois", p.mois},
                               {"annee", p.annee},
                               {"mode_paiement", tirage < 70   ? "especes"
                                                 : tirage < 85 ? "wave"
                                                               : "orange_money"},
                               {"reference", ""},
                               {"observation", p.type == "inscription"
                                                   ? "Frais d'inscription"
                                                   : "Mensualité de " + std::string(MOIS_NOMS[p.mois - 1])},
                               {"date_paiement", p.date},
                               {"statut", p.statut},
                               {"numero_recu", nullptr},
                               {"annee_scolaire", ap.annee},
                               {"ecole", ec.id}};
                    // Runs before the row is moved into poser, so what it sets is stored with the
                    // payment. Cancelled and refunded payments pass through it as well.
                    s.carnets.numeroter(ligne, ec.id, ec.sigle, ligne["id"].get<std::string>());
                    // Only money received goes to the journal: a cancelled payment brought none.
                    if (p.statut == "paye")
                        recettes.push_back({el.ecole, ap.annee == ec.courante.id ? 1 : 0, p.date,
                                            ligne["mode_paiement"].get<std::string>(), p.type, p.montant});
                    // The first payment of the seed, paid or not, is the one the notifications
                    // link to. It is read here because the next statement moves the row away.
                    if (un_paiement.empty())
                        un_paiement = ligne["id"].get<std::string>();
                    sem.poser("encaissements", std::move(ligne));
                }
            }
            a_payer.clear();
        }
    }

    // The week of each class with its teachers and their assignments, and two marked compositions per class and year.
    void emplois_du_temps_et_notes() {
        const int pas_note = 20;
        for (int e = 0; e < 2; ++e) {
            Ecole& ec = ecoles[e];
            const int T = static_cast<int>(ec.enseignants.size());
            for (std::size_t c = 0; c < ec.classes.size(); ++c) {
                const Classe& cl = ec.classes[c];
                // Gathers the pairs met in the week, so that assignments follow from the timetable
                // and cannot contradict it. The set sorts by teacher position, which decides the
                // row marked as principal.
                std::set<std::pair<int, int>> affectations; // (teacher, subject)
                for (int slot = 0; slot < 10; ++slot) {
                    // Teacher (class + slot) modulo a staff larger than the classes: no one is in two
                    // classes at once.
                    const int t = (static_cast<int>(c) + slot) % T;
                    // Steps of 3 modulo 10 subjects visit each subject once in ten slots, because
                    // 3 and 10 have no common factor. A subject of a class thus has one lesson a
                    // week and one teacher. Changing the number of subjects or slots can break
                    // this.
                    const int m = (static_cast<int>(c) + slot * 3) % static_cast<int>(matieres.size());
                    affectations.insert({t, m});
                    // The slot gives day and hour: slot 5 is index 2, Wednesday, and being odd it
                    // runs from 10:15 to 12:15. Open validity dates are stored as null.
                    sem.poser("creneaux", Json{{"id", a.uuid()},
                                               {"classe", cl.id},
                                               {"jour", JOURS[slot / 2]},
                                               {"heure_debut", slot % 2 == 0 ? "08:00" : "10:15"},
                                               {"heure_fin", slot % 2 == 0 ? "10:00" : "12:15"},
                                               {"matiere", matieres[m]},
                                               {"enseignant", ec.enseignants[t]},
                                               {"salle", ec.salles[c]},
                                               {"nature", "cours"},
                                               {"valable_du", nullptr},
                                               {"valable_au", nullptr},
                                               {"annee_scolaire", ec.courante.id},
                                               {"ecole", ec.id}});
                }
                bool principal = true;
                // Only the first pair in set order, the teacher with the lowest position, is
                // marked principal; the flag drops to false after it.
                for (const auto& [t, m] : affectations) {
                    sem.poser("affectations-enseignant", Json{{"id", a.uuid()},
                                                              {"enseignant", ec.enseignants[t]},
                                                              {"classe", cl.id},
                                                              {"matiere", matieres[m]},
                                                              {"est_principal", principal},
                                                              {"annee_scolaire", ec.courante.id},
                                                              {"ecole", ec.id}});
                    principal = false;
                }
            }
            // Two compositions per class and year, French and mathematics, marked.
            for (int k = 0; k < 2; ++k) {
                const auto& classes = k == 0 ? ec.classes_precedentes : ec.classes;
                const Annee& an_ = k == 0 ? ec.precedente : ec.courante;
                const auto& qui = k == 0 ? membres_prec[e] : membres[e];
                // The closed year is marked in its third term and the running year in its first,
                // the only terms of the seed to hold marks.
                const int periode = k == 0 ? 2 : 0;
                for (std::size_t c = 0; c < classes.size(); ++c) {
                    const int bareme = cycles[niveaux[ec.niveaux[classes[c].niveau]].cycle].bareme;
                    for (int m = 0; m < 2; ++m) {
                        // 45 days into the term, then one day later for the second subject, both
                        // moved back to a school day. From 2025-10-01 this gives Saturday 15 and
                        // Sunday 16 November, which both become Friday 14.
                        const std::string jour = jour_ouvre(decaler(an_.debuts_periodes[periode], 45 + m));
                        const std::string evaluation = sem.poser(
                            "evaluations",
                            Json{{"id", a.uuid()},
                                 {"titre", std::string("Composition de ") + (m == 0 ? "français" : "mathématiques")},
                                 {"date", jour},
                                 {"classe", classes[c].id},
                                 {"matiere", matieres[m]},
                                 {"periode", an_.periodes[periode]},
                                 {"bareme", std::to_string(bareme) + ".00"},
                                 {"statut", "validee"},
                                 {"nb_saisies", qui[c].size()},
                                 {"annee_scolaire", an_.id},
                                 {"ecole", ec.id}})["id"];
                        for (const std::string& eleve : qui[c]) {
                            const bool absent = a.chance(0.03);
                            // The mark is drawn in quarter points between 6/20 and 19/20 of the
                            // scale: 12 to 38 quarters out of 10, so 3.00 to 9.50, and 24 to 76
                            // out of 20, so 6.00 to 19.00. It is drawn for an absent pupil too,
                            // which keeps the later draws in place.
                            const int quarts = a.entre(bareme * 4 * 6 / pas_note, bareme * 4 * 19 / pas_note);
                            const double valeur = quarts / 4.0;
                            // Brings the mark back to 20 so that one set of thresholds serves both
                            // scales. 37 quarters out of 10 are stored as "9.25" and count as
                            // 18.5, hence "Très bien".
                            const double sur20 = valeur * 20.0 / bareme;
                            sem.poser("notes", Json{{"id", a.uuid()},
                                                    {"evaluation", evaluation},
                                                    {"eleve", eleve},
                                                    {"valeur", absent ? Json()
                                                                      : Json(std::to_string(quarts / 4) + "." +
                                                                             (quarts % 4 == 0   ? "00"
                                                                              : quarts % 4 == 1 ? "25"
                                                                              : quarts % 4 == 2 ? "50"
                                                                                                : "75"))},
                                                    {"absent", absent},
                                                    {"appreciation", absent        ? "Absent"
                                                                     : sur20 >= 16 ? "Très bien"
                                                                     : sur20 >= 14 ? "Bien"
                                                                     : sur20 >= 12 ? "Assez bien"
                                                                     : sur20 >= 10 ? "Passable"
                                                                                   : "Insuffisant"},
                                                    {"annee_scolaire", an_.id},
                                                    {"ecole", ec.id}});
                        }
                    }
                }
            }
        }
    }

    // Absences of the last weeks of the running year, some justified.
    void absences() {
        // The window is the last forty days cut to the running year. Both ends are padded dates,
        // so max and min on text are enough. In September, and from some weeks after the end of
        // June, the start passes the end and no absence is made.
        const std::string debut_absences = std::max(ecoles[0].courante.debut, decaler(aujourdhui, -40));
        const std::string fin_absences = std::min(aujourdhui, ecoles[0].courante.fin);
        if (debut_absences <= fin_absences) {
            const int etendue = static_cast<int>(
                (*temps::lire(fin_absences + "T00:00:00Z") - *temps::lire(debut_absences + "T00:00:00Z")) /
                (86400LL * 1000000LL));
            // One absence for five pupils. The pupil is drawn anew each time, so some have several
            // and many have none.
            for (int i = 0; i < nombre_eleves / 5; ++i) {
                const Eleve& el = eleves[static_cast<std::size_t>(a.entre(0, nombre_eleves - 1))];
                const Ecole& ec = ecoles[el.ecole];
                const bool retard = a.chance(0.35);
                // Of ten equal draws, five are unjustified, two waiting and three justified. The
                // last two groups also get a justification row further down, whose status is kept
                // in line with the absence.
                const int etat = a.entre(0, 9);
                const std::string statut = etat < 5 ? "non_justifiee" : etat < 7 ? "en_attente" : "justifiee";
                const std::string absence =
                    sem.poser("absences", Json{{"id", a.uuid()},
                                               {"classe", ec.classes[el.classe].id},
                                               {"eleve", el.id},
                                               {"date", jour_ouvre(decaler(debut_absences, a.entre(0, etendue)))},
                                               {"type_absence", retard ? "retard" : "absence"},
                                               {"moment", retard          ? "matin"
                                                          : a.chance(0.5) ? "journee"
                                                                          : "apres_midi"},
                                               {"minutes_retard", retard ? 5 * a.entre(1, 6) : 0},
                                               {"matiere", nullptr},
                                               {"commentaire", ""},
                                               {"statut", statut},
                                               {"annee_scolaire", ec.courante.id},
                                               {"ecole", ec.id}})["id"];
                // The justification is written after the absence because it names it. The motive
                // is drawn only inside this branch, so the share of unjustified absences changes
                // how many draws the step takes.
                if (statut != "non_justifiee")
                    sem.poser(
                        "justificatifs-absence",
                        Json{{"id", a.uuid()},
                             {"absence", absence},
                             {"motif", a.chance(0.6) ? "Maladie : certificat médical joint." : "Raison familiale."},
                             {"piece_jointe", ""},
                             {"statut", statut == "justifiee" ? "accepte" : "en_attente"},
                             {"annee_scolaire", ec.courante.id},
                             {"ecole", ec.id}});
            }
        }
    }

    // A few absences of last year, in the pupils' classes of that year: what an archive shows.
    void absences_de_l_annee_passee() {
        for (int i = 0; i < nombre_eleves / 10; ++i) {
            const Eleve& el = eleves[static_cast<std::size_t>(a.entre(0, nombre_eleves - 1))];
            const Ecole& ec = ecoles[el.ecole];
            // The test comes after the draw of the pupil: those new to the school use up a turn,
            // so there are at most, and usually fewer than, one absence for ten pupils.
            if (el.classe_prec < 0) continue;
            const Annee& an_ = ec.precedente;
            // Whole days between the first and last day of the year, 272 in a common year. The
            // draw below stops three days short, so the latest date is 27 June.
            const int etendue = static_cast<int>(
                (*temps::lire(an_.fin + "T00:00:00Z") - *temps::lire(an_.debut + "T00:00:00Z")) /
                (86400LL * 1000000LL));
            const bool retard = a.chance(0.3);
            sem.poser("absences", Json{{"id", a.uuid()},
                                       {"classe", ec.classes_precedentes[static_cast<std::size_t>(el.classe_prec)].id},
                                       {"eleve", el.id},
                                       {"date", jour_ouvre(decaler(an_.debut, a.entre(0, etendue - 3)))},
                                       {"type_absence", retard ? "retard" : "absence"},
                                       {"moment", retard ? "matin" : "journee"},
                                       {"minutes_retard", retard ? 10 : 0},
                                       {"matiere", nullptr},
                                       {"commentaire", ""},
                                       {"statut", a.chance(0.5) ? "justifiee" : "non_justifiee"},
                                       {"annee_scolaire", an_.id},
                                       {"ecole", ec.id}});
        }
    }

    // The office staff, the demonstration account, and the profile /moi/ tells of it.
    Json personnel_et_compte() {
        // Two people per school, a secretary and an accountant. The posts matter more than the
        // names: the payroll reads the salaries and comptes_de_l_equipe makes one account for each
        // post with a role.
        for (int e = 0; e < 2; ++e) {
            sem.poser("personnel", Json{{"id", a.uuid()},
                                        {"prenom", a.parmi(PRENOMS_F)},
                                        {"nom", a.parmi(NOMS)},
                                        {"poste", poste_secretaire},
                                        {"telephone", a.telephone()},
                                        {"salaire_mensuel", 120000},
                                        {"ecole", ecoles[e].id}});
            sem.poser("personnel", Json{{"id", a.uuid()},
                                        {"prenom", a.parmi(PRENOMS_M)},
                                        {"nom", a.parmi(NOMS)},
                                        {"poste", poste_comptable},
                                        {"telephone", a.telephone()},
                                        {"salaire_mensuel", 185000},
                                        {"ecole", ecoles[e].id}});
        }
        // This is the directory row of the account. The account that signs in is stored by
        // poser_les_comptes under the identifier of the options, with the profile returned at the
        // end of this method, which carries this same id.
        compte_demo = sem.poser("comptes", Json{{"id", a.uuid()},
                                                {"first_name", "Aïssata"},
                                                {"last_name", "Konaté"},
                                                {"email", "direction@lesbaobabs.example"},
                                                {"telephone", "+223 76 40 12 18"},
                                                {"role", "promoteur"},
                                                {"sexe", "F"},
                                                {"is_active", true},
                                                {"ecole", ecoles[0].id}})["id"];
        for (const Ecole& ec : ecoles)
            sem.poser("affectations-ecole",
                      Json{{"id", a.uuid()}, {"user", compte_demo}, {"ecole", ec.id}, {"role", "direction"}});

        // The schools are written last, with their head counts.
        for (Ecole& ec : ecoles) {
            // Counts this year's classes only. The row is then passed by copy, not moved, because
            // later steps still read it. Being written here, the first school comes first in the
            // lists that ecoles_de_la_base reads in seeding order.
            int effectif = 0;
            for (const Classe& c : ec.classes)
                effectif += c.effectif;
            ec.ligne["nb_eleves"] = effectif;
            sem.poser("ecoles", ec.ligne);
        }

        // The menu entries in the order they are shown. The other accounts do not have a list of
        // their own: navigation_de_la_base takes the one found in the stored profile, so a section
        // added here reaches them too.
        Json navigation = Json::array();
        const char* const sections[][4] = {
            {"accueil", "Accueil", "Le point du jour", "maison"},
            {"direction", "Direction", "Les chiffres de l'établissement", "graphique"},
            {"ecoles", "Écoles", "Les établissements du groupe", "batiment"},
            {"classes", "Classes", "Les classes, leurs élèves et leurs notes", "grille"},
            {"emploi_du_temps", "Emploi du temps", "Les semaines des classes et des enseignants", "calendrier"},
            {"eleves", "Élèves", "Les élèves et leurs dossiers", "eleve"},
            {"parents", "Parents", "Les familles", "famille"},
            {"enseignants", "Enseignants", "L'équipe pédagogique", "enseignant"},
            {"notes", "Notes", "Saisir les notes, et lire les moyennes", "carnet"},
            {"appel", "Appel", "L'appel des classes", "absence"},
            {"absences", "Absences", "Absences et retards", "absence"},
            {"encaissements", "Encaissements", "Les versements des familles", "monnaie"},
            {"impayes", "Impayés", "Ce qui reste dû", "alerte"},
            {"finances", "Finances", "Recettes, dépenses, budgets", "billets"},
            {"grand_livre", "Grand livre", "Les comptes et leurs écritures", "carnet"},
            {"configuration", "Configuration", "L'année, les cycles, les matières", "reglages"},
            {"notifications", "Notifications", "Les messages reçus", "cloche"},
            {"profil", "Mon profil", "Votre compte, ce poste, cette instance", "personne"}};
        for (const auto& sct : sections)
            navigation.push_back(
                Json{{"code", sct[0]}, {"libelle", sct[1]}, {"description", sct[2]}, {"icone", sct[3]}});
        // Has the same keys as the object built by profil_de; a key added to one has to be added
        // to the other, or accounts would answer with different shapes. enseignant is null because
        // this account does not teach.
        return Json{{"utilisateur",
                     {{"id", compte_demo},
                      {"username", o.identifiant},
                      {"first_name", "Aïssata"},
                      {"last_name", "Konaté"},
                      {"email", "direction@lesbaobabs.example"},
                      {"role", "promoteur"},
                      {"role_display", "Promotrice"}}},
                    {"enseignant", nullptr},
                    {"ecoles", Json::array({ecoles[0].id, ecoles[1].id})},
                    {"acces_total", true},
                    {"navigation", navigation},
                    {"droits_effectifs", Json::array({"vie_scolaire", "scolarite", "direction", "familles",
                                                      "compta_saisie", "compta_recouvrement", "compta_resultats"})}};
    }

    // A few homework assignments per school, some still to hand in; the notifications of the
    // demonstration account and of the accountant, some read, leading to web pages.
    void devoirs_et_notifications() {
        // Read together with types at the position of the class, so the two arrays need the same
        // length, and the loop below stops at six for that reason.
        const char* const titres[] = {"Exercices de la leçon 4", "Exposé sur le fleuve Niger", "Rédaction",
                                      "Problèmes de proportionnalité", "Lecture suivie", "Carte du Mali"};
        const char* const types[] = {"maison", "projet", "maison", "exercice", "maison", "projet"};
        // Due dates spread around today as 3 * c - 5 days: five and two days ago for the first two
        // classes, then tomorrow, and up to ten days ahead for the sixth. The given dates go from
        // 7 to 12 days back.
        for (const Ecole& ec : ecoles)
            for (std::size_t c = 0; c < ec.classes.size() && c < 6; ++c)
                sem.poser("devoirs", Json{{"id", a.uuid()},
                                          {"classe", ec.classes[c].id},
                                          {"matiere", matieres[c % matieres.size()]},
                                          {"titre", titres[c]},
                                          {"type_devoir", types[c]},
                                          {"date_donne", decaler(aujourdhui, -7 - static_cast<int>(c))},
                                          {"date_remise", decaler(aujourdhui, 3 * static_cast<int>(c) - 5)},
                                          {"description", ""},
                                          {"annee_scolaire", ec.courante.id},
                                          {"ecole", ec.id}});
        // The text shown for a type is given by hand beside its code, since these rows do not go
        // through the display fields. An empty lien is a notification that opens nothing.
        struct Avis {
            const char* type;
            const char* libelle;
            const char* titre;
            std::string corps, lien;
            bool lu;
        };
        // Needs at least one pupil, which the constructor ensures by taking the default number
        // when the option is not positive. The links below also need un_paiement, set by
        // scolarites_et_paiements.
        const Eleve& premier = eleves.front();
        const std::string nom_premier = premier.prenom + " " + premier.nom;
        const std::vector<Avis> demo = {
            {"paiement", "Paiement", "Versement enregistré", "Un versement a été enregistré au guichet.",
             "/paiements/" + un_paiement + "/", false},
            {"absence", "Absence", "Absence signalée", nom_premier + " est absent(e) ce matin.",
             "/eleves/" + premier.id + "/", false},
            {"inscription", "Inscription", "Nouvelle inscription", "Une inscription attend sa validation.",
             "/eleves/" + eleves[eleves.size() / 2].id + "/", false},
            {"systeme", "Système", "Rapport mensuel disponible", "Le rapport du mois est prêt sur le site.",
             "/tableau-de-bord/rapports/mensuel/", false},
            {"paiement", "Paiement", "Impayés de plus de 60 jours", "Des familles ont plus de deux mois de retard.",
             "/impayes/", true},
            {"absence", "Absence", "Justificatif reçu", "Un justificatif d'absence attend d'être traité.",
             "/eleves/" + eleves.back().id + "/", true},
            {"systeme", "Système", "Sauvegarde effectuée", "La sauvegarde de la nuit s'est bien passée.", "", true},
            {"inscription", "Inscription", "Dossier complété", nom_premier + " : dossier complet.",
             "/eleves/" + premier.id + "/", true},
            {"paiement", "Paiement", "Reçu réimprimé", "Un reçu a été réimprimé.", "/paiements/" + un_paiement + "/",
             false},
            {"systeme", "Système", "Nouvelle année préparée", "L'année suivante peut être préparée.", "", true},
            {"absence", "Absence", "Retards répétés", nom_premier + " est arrivé(e) en retard trois fois.",
             "/eleves/" + premier.id + "/", false},
            {"systeme", "Système", "Bienvenue", "Votre espace de direction est prêt.", "", true},
        };
        const std::vector<Avis> compta = {
            {"paiement", "Paiement", "Caisse du jour", "La caisse du jour est à clôturer.", "/encaissements/", false},
            {"paiement", "Paiement", "Versement annulé", "Un versement a été annulé.", "/paiements/" + un_paiement + "/",
             true},
            {"systeme", "Système", "Bienvenue", "Votre espace de comptabilité est prêt.", "", true},
        };
        const std::int64_t maintenant = s.temps.maintenant_us();
        // Notifications are attached to the sign-in identifier and not to the id of a directory
        // row. The second list goes to the accountant that comptes_de_role defines.
        for (const auto& [compte, avis] : {std::pair{o.identifiant, &demo}, std::pair{COMPTABLE, &compta}})
            for (std::size_t k = 0; k < avis->size(); ++k) {
                const Avis& v = (*avis)[k];
                // The position in the list sets the age, nine hours per rank: the first is from
                // now, the fourth from 27 hours ago. The lists are therefore written with the
                // newest first.
                Json ligne{{"id", a.uuid()},
                           {"compte", compte},
                           {"type_notif", v.type},
                           {"type_display", v.libelle},
                           {"titre", v.titre},
                           {"corps", v.corps},
                           {"lien", v.lien},
                           {"lu", v.lu},
                           {"created_at", temps::texte(maintenant - static_cast<std::int64_t>(k) * 9 * 3600 * 1000000LL)}};
                // Goes to the store directly instead of through poser: no display field is
                // completed and nothing is kept for references.
                s.lignes.inserer("notifications", ligne, s.temps.estampille());
            }
    }

    // The lessons of the last school days (today excepted) of the first two classes of each school,
    // with the teacher's check-ins at the opening and the closing: some inside the school's
    // presence radius, some outside, some with one check-in only, some with none. A draw of its
    // own, so that every row drawn before keeps its values.
    void seances_pointees() {
        Alea b(o.graine.value_or(20260101) + 4503);
        // Writes seven decimals with a point whatever the locale, the form the school's own
        // position has. The last decimal is about one centimetre on the ground, far finer than the
        // distances compared.
        const auto decimal7 = [](double x) {
            char tampon[32];
            const auto [fin, ec] = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::fixed, 7);
            return ec == std::errc() ? std::string(tampon, fin) : std::string("0");
        };
        constexpr double METRES_PAR_DEGRE = 6371000.0 * 3.14159265358979323846 / 180.0;
        // Great-circle distance by the haversine formula on a sphere of radius 6,371 km, rounded
        // to the metre. It is computed from the position and not copied from the drawn distance,
        // so the stored figure agrees with the coordinates beside it.
        const auto distance = [](double lat1, double lon1, double lat2, double lon2) {
            constexpr double rad = 3.14159265358979323846 / 180.0;
            const double s1 = std::sin((lat2 - lat1) * rad / 2.0), s2 = std::sin((lon2 - lon1) * rad / 2.0);
            const double h = s1 * s1 + std::cos(lat1 * rad) * std::cos(lat2 * rad) * s2 * s2;
            return static_cast<long long>(std::nearbyint(2.0 * 6371000.0 * std::asin(std::sqrt(h))));
        };
        for (int e = 0; e < 2; ++e) {
            Ecole& ec = ecoles[e];
            const double lat0 = std::stod(ec.ligne.value("latitude", "0"));
            const double lon0 = std::stod(ec.ligne.value("longitude", "0"));
            const long long rayon = ec.ligne.value("rayon_presence_m", 100);
            // A position `metres` from the school, towards `cap` degrees from the north.
            const auto vers = [&](double metres, double cap) {
                const double c = cap * 3.14159265358979323846 / 180.0;
                // Flat approximation, fine over a few hundred metres. A degree north is about
                // 111,195 m; a degree east is shorter by the cosine of the latitude, about 108,500
                // m at the first school. Without that division, points to the east would come out
                // too near.
                return std::pair{lat0 + metres * std::cos(c) / METRES_PAR_DEGRE,
                                 lon0 + metres * std::sin(c) / (METRES_PAR_DEGRE * std::cos(lat0 * 3.14159265358979323846 / 180.0))};
            };
            const int T = static_cast<int>(ec.enseignants.size());
            // Moves back one school day per round, starting from the day before today. On a Monday
            // the first lesson day is Friday, and the six rounds give six different days.
            std::string jour = aujourdhui;
            int rang = 0;
            for (int d = 0; d < 6; ++d) {
                jour = jour_ouvre(decaler(jour, -1));
                for (std::size_t c = 0; c < std::min<std::size_t>(2, ec.classes.size()); ++c, ++rang) {
                    // The same formulas as slot d of the timetable, so the teacher of the lesson
                    // holds the assignment for that subject in that class. Changing them in one
                    // place only would give lessons to teachers who do not have the subject.
                    const int t = (static_cast<int>(c) + d) % T;
                    const int m = (static_cast<int>(c) + d * 3) % static_cast<int>(matieres.size());
                    // Inside this loop s is the lesson row and hides the services member of the
                    // same name.
                    Json s{{"id", b.uuid()},
                           {"classe", ec.classes[c].id},
                           {"matiere", matieres[m]},
                           {"enseignant", ec.enseignants[t]},
                           {"date", jour},
                           {"heure_debut", "08:00"},
                           {"heure_fin", "10:00"},
                           {"duree_heures", "2.00"},
                           {"contenu_traite", "Leçon " + std::to_string(d + 1)},
                           {"travail_donne", d % 2 ? "Exercices 1 à 4" : ""},
                           {"annee_scolaire", ec.courante.id},
                           {"ecole", ec.id}};
                    // 0: both inside; 1: opening inside, closing outside; 2: opening outside
                    // alone; 3: no check-in at all.
                    const int cas = rang % 4;
                    std::string statut = "valide";
                    if (cas != 3) {
                        // With a radius of 150 m, an opening outside lies 450 to 850 m away and
                        // one inside 10 to 90 m. The margins keep the flat approximation and the
                        // rounding from moving a point across the limit.
                        const double loin = cas == 2 ? rayon * 3.0 + b.entre(0, 400) : b.entre(10, static_cast<int>(rayon * 6 / 10));
                        const auto [la, lo] = vers(loin, b.entre(0, 359));
                        s["latitude_debut"] = decimal7(la);
                        s["longitude_debut"] = decimal7(lo);
                        s["distance_ecole_m"] = distance(lat0, lon0, la, lo);
                        // The status follows the opening alone: case 1 keeps "valide" although its
                        // closing is outside. distance_ecole_m is likewise the distance of the
                        // opening.
                        if (cas == 2) statut = "rejetee";
                    } else {
                        // Without a check-in the lesson is merely entered, and the distance is
                        // written as null instead of 0, which would read as being at the school.
                        statut = "saisie";
                        s["distance_ecole_m"] = nullptr;
                    }
                    if (cas == 0 || cas == 1) {
                        // The closing has its own draw: 300 to 900 m away in case 1, and 5 to 120
                        // m in case 0. In the other cases the two closing fields are left out of
                        // the row.
                        const double loin = cas == 1 ? rayon * 2.0 + b.entre(0, 600) : b.entre(5, static_cast<int>(rayon * 8 / 10));
                        const auto [la, lo] = vers(loin, b.entre(0, 359));
                        s["latitude_fin"] = decimal7(la);
                        s["longitude_fin"] = decimal7(lo);
                    }
                    s["statut"] = statut;
                    sem.poser("seances", std::move(s));
                }
            }
        }
    }

    Services& s;
    const Options& o;
    std::string un_paiement; // one payment of the seed, that notifications lead to
    // The main generator, shared by the steps up to the absences of last year. The journal, the
    // check-ins, the sales and payslips and the team accounts take a local one instead.
    Alea a;
    Semoir sem;
    const int nombre_eleves;
    // Read once at construction, so the steps agree on the day even if midnight passes during the
    // seed. The declaration has to stay above an, mois and Y, which are computed from it.
    const std::string aujourdhui;
    const int an, mois;
    const int Y; // the school start that is running
    std::string formule_simple, formule_blocs, filiere_sciences, poste_comptable, poste_secretaire, compte_demo;
    std::array<Cycle, 3> cycles;
    std::vector<Niveau> niveaux;
    std::vector<std::string> matieres;
    std::vector<Ecole> ecoles;
    int nombre_classes = 0, classes_a = 0;
    std::vector<Eleve> eleves;
    // School position and class position, the schools taking turns while both have classes left.
    // It is the dealing order of the pupils.
    std::vector<std::pair<int, int>> toutes_classes;
    std::vector<std::vector<std::vector<std::string>>> membres, membres_prec; // pupils of each class

    // ---- The journal ----

    // A payment of the seed, as the journal books it.
    struct Recette {
        int ecole, annee; // annee: 0 the closed year, 1 the running one
        std::string date, mode, type;
        int montant;
    };
    // Filled by scolarites_et_paiements with the payments that brought money, and read by the
    // journal, which groups them by day and by month. It is not written to the base itself.
    std::vector<Recette> recettes;

    // A voucher of the year's money out (or in), as the journal books it: what the school's
    // vouchers list.
    struct Piece {
        int ecole, annee; // annee: 0 the closed year, 1 the running one
        std::string date, libelle;
        long long montant;
        std::string categorie, mode, reference;
        bool recette;
    };
    // Collected by noter from two steps and written in one go by pieces_ventes_et_paies. The
    // journal has to run first, or its expenses would have no voucher.
    std::vector<Piece> pieces;

    // Drops dates still to come, like the journal's own entries, so that vouchers and entries stop
    // on the same day. The category is given by name and may be empty; its id is looked up when
    // the row is written.
    void noter(int e, int k, const std::string& jour, const std::string& libelle, long long montant,
               const std::string& categorie, const std::string& mode, const std::string& reference,
               bool recette = false) {
        if (jour <= aujourdhui)
            pieces.push_back({e, k, jour, libelle, montant, categorie, mode, reference, recette});
    }

    // One journal line: account number, label, debit, credit (whole francs).
    struct Mouvement {
        // One side is filled and the other is 0. A movement with both at 0 is allowed and is left
        // out of the entry.
        std::string numero, libelle;
        long long debit, credit;
    };

    // Amounts are counted as whole numbers and become text only on output, so sums are exact:
    // 350000 is written "350000.00".
    static std::string montant(long long n) {
        return std::to_string(n) + ".00";
    }

    // The chart of accounts (classes 1 to 8, with their headings), the journals, and for each
    // school and year the entries of its payments, its monthly expenses and its payroll, the
    // bank deposits of the cash, and the closing entries of the past year; a few are drafts.
    // Drawn from a generator of its own, so that the rest of the seed stays as it was.
    void journal_comptable() {
        Alea b(o.graine.value_or(20260101) ^ 0x6a6f75726e616cULL);
        struct Plan {
            const char* numero;
            const char* intitule;
            const char* type;
            bool actif;
        };
        static const Plan PLAN[] = {
            {"1", "Comptes de ressources durables", "passif", true},
            {"10", "Capital", "passif", true},
            {"101", "Capital social", "passif", true},
            {"121", "Report à nouveau créditeur", "passif", true},
            {"2", "Comptes d'actif immobilisé", "actif", true},
            {"244", "Matériel et mobilier", "actif", true},
            {"245", "Matériel de transport", "actif", true},
            {"2844", "Amortissements du matériel et mobilier", "passif", true},
            {"3", "Comptes de stocks", "actif", true},
            {"335", "Fournitures scolaires en stock", "actif", true},
            {"4", "Comptes de tiers", "passif", true},
            {"401", "Fournisseurs", "passif", true},
            {"411", "Clients", "actif", true},
            {"4111", "Élèves et familles", "actif", true},
            {"422", "Personnel, rémunérations dues", "passif", true},
            {"431", "Sécurité sociale (INPS)", "passif", true},
            {"4711", "Débiteurs divers (ancien)", "actif", false},
            {"5", "Comptes de trésorerie", "actif", true},
            {"521", "Banque", "actif", true},
            {"552", "Monnaie électronique (Wave, Orange Money)", "actif", true},
            {"571", "Caisse", "actif", true},
            {"6", "Comptes de charges", "charge", true},
            {"6033", "Variation des stocks de fournitures", "charge", true},
            {"604", "Achats de fournitures scolaires", "charge", true},
            {"605", "Eau et électricité", "charge", true},
            {"624", "Entretien et réparations", "charge", true},
            {"661", "Rémunérations du personnel", "charge", true},
            {"681", "Dotations aux amortissements", "charge", true},
            {"7", "Comptes de produits", "produit", true},
            {"7061", "Frais de scolarité", "produit", true},
            {"7062", "Frais d'inscription", "produit", true},
            {"8", "Autres charges et produits", "charge", true},
            {"812", "Valeurs comptables des cessions", "charge", true},
            {"822", "Produits des cessions d'immobilisations", "produit", true},
        };
        static const std::map<std::string, std::string> TYPES = {
            {"actif", "Actif"}, {"passif", "Passif"}, {"charge", "Charge"}, {"produit", "Produit"}};
        std::map<std::string, std::pair<std::string, std::string>> comptes; // numero -> (id, intitule)
        for (const Plan& c : PLAN) {
            const std::string numero = c.numero;
            // Entries may go to active accounts of at least three digits in classes 1 to 8. So
            // "10" is a heading, "571" takes entries, and "4711" does not because it is inactive.
            const bool imputable = c.actif && numero.size() >= 3 && numero[0] >= '1' && numero[0] <= '8';
            const std::string id = b.uuid();
            sem.poser("comptes-comptables", Json{{"id", id},
                                                 {"numero", numero},
                                                 {"intitule", c.intitule},
                                                 {"intitule_officiel", c.intitule},
                                                 {"type_compte", c.type},
                                                 {"type_libelle", TYPES.at(c.type)},
                                                 {"niveau", static_cast<int>(numero.size())},
                                                 {"imputable", imputable},
                                                 {"is_active", c.actif}});
            // Keeps id and title per number, so that the entries can repeat both in their lines
            // without searching the base again.
            comptes[numero] = {id, c.intitule};
        }
        struct Jnl {
            const char* code;
            const char* intitule;
            const char* type;
            const char* compte;
            bool actif;
        };
        static const Jnl JOURNAUX[] = {
            {"AC", "Achats", "achats", "", true},
            {"BQ", "Banque", "tresorerie", "521", true},
            {"CA", "Caisse", "tresorerie", "571", true},
            {"MM", "Mobile money", "tresorerie", "552", true},
            {"OD", "Opérations diverses", "od", "", true},
            {"PA", "Paie", "paie", "", true},
            {"VT", "Ventes et scolarité", "ventes", "", true},
            {"CX", "Ancienne caisse", "tresorerie", "571", false},
        };
        std::map<std::string, std::string> journaux; // code -> id
        for (const Jnl& j : JOURNAUX) {
            Json ligne{{"id", b.uuid()},
                       {"code", j.code},
                       {"intitule", j.intitule},
                       {"type_journal", j.type},
                       {"is_active", j.actif}};
            // Tests the first character, so an empty string means no attached account and the key
            // is left out of the row.
            if (*j.compte)
                ligne["compte"] = comptes.at(j.compte).first;
            journaux[j.code] = sem.poser("journaux", std::move(ligne))["id"].get<std::string>();
        }

        // Not reset between schools: a rank is unique for a journal and a calendar year over the
        // whole group. Cleared per school, the two would produce the same voucher numbers.
        std::map<std::string, int> rangs; // voucher prefix -> last rank
        std::map<std::string, long long> soldes; // posted debit - credit per account, the closed year
        int minute = 0;
        // Writes one entry, or nothing: a date to come, or fewer than two lines with an amount,
        // ends it early. Drafts get no voucher number and leave the balances alone. Entries of the
        // closed year add to soldes, from which the next year opens. It does not compare debits
        // with credits, so callers must pass movements that balance, and account or journal codes
        // unknown to the maps make it throw.
        const auto passer = [&](int e, int k, const std::string& code, const std::string& jour,
                                const std::string& libelle, const std::vector<Mouvement>& mouvements,
                                bool brouillard = false, const std::string& reference = {}) {
            if (jour > aujourdhui)
                return;
            const Ecole& ec = ecoles[e];
            Json lignes = Json::array();
            for (const Mouvement& m : mouvements) {
                if (m.debit == 0 && m.credit == 0)
                    continue;
                const auto& [id, intitule] = comptes.at(m.numero);
                lignes.push_back(Json{{"compte", id},
                                      {"compte_numero", m.numero},
                                      {"compte_intitule", intitule},
                                      {"libelle", m.libelle},
                                      {"debit", montant(m.debit)},
                                      {"credit", montant(m.credit)}});
            }
            // Lets callers pass amounts that may turn out to be zero, such as a month without cash
            // to bank: both lines vanish and no empty entry is written.
            if (lignes.size() < 2)
                return;
            // Only posted entries of the closed year count. These balances sum to zero as long as
            // the entries balance, which is what makes the opening entry of the next year balance
            // too.
            if (!brouillard && k == 0)
                for (const Mouvement& m : mouvements)
                    soldes[m.numero] += m.debit - m.credit;
            std::string piece;
            if (!brouillard) {
                // Builds numbers such as CA-2025-00001. The year is that of the date, so a school
                // year uses two series per journal. Ranks follow the order of the calls, not of
                // the dates.
                const std::string prefixe = code + "-" + jour.substr(0, 4) + "-";
                std::string n = std::to_string(++rangs[prefixe]);
                while (n.size() < 5)
                    n.insert(n.begin(), '0');
                piece = prefixe + n;
            }
            // Only spreads the creation times, one minute per entry, between 8 and 17 hours: entry
            // 125 is stamped 10:05 on its own date.
            ++minute;
            sem.poser("ecritures",
                      Json{{"id", b.uuid()},
                           {"journal", journaux.at(code)},
                           {"date", jour},
                           {"libelle", libelle},
                           {"reference", reference},
                           {"numero_piece", piece},
                           {"statut", brouillard ? "brouillard" : "validee"},
                           {"created_at", jour + "T" + deux(8 + minute / 60 % 10) + ":" + deux(minute % 60) + ":00Z"},
                           {"automatique", true},
                           {"saisi_par_nom", ""},
                           {"lignes", std::move(lignes)},
                           {"annee_scolaire", k == 0 ? ec.precedente.id : ec.courante.id},
                           {"ecole", ec.id}});
        };

        for (int e = 0; e < static_cast<int>(ecoles.size()); ++e) {
            const Ecole& ec = ecoles[e];
            // A flat sum per teacher plus the office staff, not the total of the salaries drawn
            // for them: ten teachers give 1,900,000 a month.
            const long long masse = static_cast<long long>(ec.enseignants.size()) * 165000 + 2 * 125000;
            // Cleared for each school but not between its two years: the second year opens on what
            // the first left.
            soldes.clear();
            // The closed year must be booked in full first, down to its closing entries, since the
            // opening entry of the running year is computed from its balances.
            for (int k = 0; k < 2; ++k) {
                const Annee& an_ = k == 0 ? ec.precedente : ec.courante;
                const int debut = Y - 1 + k;
                if (k == 0) {
                    passer(e, k, "OD", an_.debut, "Apport initial et report à nouveau",
                           {{"521", "Apport en banque", 18000000, 0},
                            {"245", "Minibus de ramassage", 2500000, 0},
                            {"244", "Mobilier des classes", 1500000, 0},
                            {"101", "Capital social", 0, 12000000},
                            {"121", "Report à nouveau", 0, 10000000}});
                } else {
                    // The balances of the closed year carried over: the balance-sheet accounts
                    // as they stood, the year's result into the carried-forward account.
                    std::vector<Mouvement> reprise;
                    long long resultat = 0;
                    // net is debit minus credit. Accounts of classes 6 to 8 are not carried over
                    // but summed into the year's result; the others are reopened on the side their
                    // sign tells. 121 is held back because it receives the result.
                    for (const auto& [numero, net] : soldes) {
                        if (numero[0] >= '6') {
                            resultat += net;
                        } else if (numero != "121") {
                            reprise.push_back({numero, "Solde repris", std::max(net, 0LL), std::max(-net, 0LL)});
                        }
                    }
                    // Income is negative here, so a profit lowers the figure. With -10,000,000
                    // carried before, income of -6,000,000 and costs of 5,000,000, the report is
                    // -11,000,000 and is booked as a credit of 11,000,000.
                    const long long report = soldes["121"] + resultat;
                    reprise.push_back({"121", "Report à nouveau", std::max(report, 0LL), std::max(-report, 0LL)});
                    passer(e, k, "OD", an_.debut, "Reprise des soldes de l'exercice " + ec.precedente.libelle, reprise);
                }
                // The payments of the year, one entry per day and means of payment.
                std::map<std::pair<std::string, std::string>, std::pair<long long, long long>> jours;
                // The key is year * 12 + month, which keeps months in order across the change of
                // year and lets them be compared as plain numbers.
                std::map<int, std::pair<long long, long long>> par_mois; // month key -> (cash, mobile)
                for (const Recette& r : recettes) {
                    if (r.ecole != e || r.annee != k)
                        continue;
                    const std::string moyen = r.mode == "especes" ? "especes" : "mobile";
                    // The pair holds monthly fees first and registrations second for one day and
                    // means; a missing key starts at zero on both sides.
                    auto& [scolarite, inscription] = jours[{r.date, moyen}];
                    (r.type == "inscription" ? inscription : scolarite) += r.montant;
                    const int cle = std::stoi(r.date.substr(0, 4)) * 12 + std::stoi(r.date.substr(5, 2));
                    (moyen == "especes" ? par_mois[cle].first : par_mois[cle].second) += r.montant;
                }
                for (const auto& [cle, sommes] : jours) {
                    const auto& [jour, moyen] = cle;
                    const bool especes = moyen == "especes";
                    const std::string tresorerie = especes ? "571" : "552";
                    passer(e, k, especes ? "CA" : "MM", jour,
                           std::string("Encaissements du ") + jour.substr(8, 2) + "/" + jour.substr(5, 2) +
                               (especes ? " — espèces" : " — Wave et Orange Money"),
                           {{tresorerie, "Versements des familles", sommes.first + sommes.second, 0},
                            {"7061", "Mensualités", 0, sommes.first},
                            {"7062", "Inscriptions", 0, sommes.second}});
                }
                // What was paid before the year opened (enrolment fees of September) is banked
                // before it opens too.
                for (const auto& [cle, sommes] : par_mois) {
                    // debut * 12 + 10 is the October in which the year opens, so only the
                    // September registrations pass. They go to the bank in full, which lets the
                    // monthly loop start with an empty till.
                    if (cle >= debut * 12 + 10)
                        continue;
                    // The month runs from 1 to 12, hence the - 1 before dividing: 24309 gives
                    // 24308 / 12 = 2025 and 24308 % 12 + 1 = 9. Without it December would come out
                    // as month 1 of the next year.
                    const int aa = (cle - 1) / 12, mm = (cle - 1) % 12 + 1;
                    passer(e, k, "BQ", date(aa, mm, 30), "Versement en banque des inscriptions",
                           {{"521", "Remise", sommes.first + sommes.second, 0},
                            {"571", "Espèces", 0, sommes.first},
                            {"552", "Wave et Orange Money", 0, sommes.second}});
                }
                // Month by month, October to June: expenses, payroll, deposits.
                long long caisse = 0;
                for (int m = 0; m < 9; ++m) {
                    const int mm = (10 + m - 1) % 12 + 1;
                    const int aa = mm >= 10 ? debut : debut + 1;
                    const std::string nom_mois = MOIS_NOMS[mm - 1];
                    // True for one month of the running year at most: the latest whose 28th has
                    // come. On 2026-03-10 it is February, since 28 March is still ahead; June has
                    // no successor in the year and needs no second test. Its electricity bill and
                    // payment are left as drafts.
                    const bool dernier_mois = k == 1 && date(aa, mm, 28) <= aujourdhui &&
                                              (mm == 6 || date(mm == 12 ? aa + 1 : aa, mm % 12 + 1, 28) > aujourdhui);
                    const long long courant = 90000 + 5000LL * b.entre(0, 12);
                    passer(e, k, "AC", date(aa, mm, 12), "Facture EDM — " + nom_mois,
                           {{"605", "Électricité et eau", courant, 0}, {"401", "EDM", 0, courant}}, dernier_mois,
                           "EDM-" + std::to_string(aa) + deux(mm));
                    // Same date, amount and reference as the entry above, so the voucher can be
                    // matched with it. It is noted even in the month whose entry is a draft.
                    noter(e, k, date(aa, mm, 12), "Facture EDM — " + nom_mois, courant, "Électricité et eau",
                          "virement", "EDM-" + std::to_string(aa) + deux(mm));
                    passer(e, k, "BQ", date(aa, mm, 20), "Règlement EDM — " + nom_mois,
                           {{"401", "EDM", courant, 0}, {"521", "Virement", 0, courant}}, dernier_mois);
                    // Small purchases are paid from the till while it holds enough, else by cheque.
                    const int cle = aa * 12 + mm;
                    // The month's whole cash takings are counted before its purchases are decided,
                    // whatever the day they came in. A month without payments gets a zero entry
                    // from the map.
                    caisse += par_mois[cle].first;
                    // Chooses the means from what the till holds, takes the sum out of it, and
                    // records both journal entry and voucher, so the two name the same means. With
                    // 300,000 in the till, a purchase of 350,000 goes by cheque and leaves the
                    // till as it was.
                    const auto payer = [&](const std::string& jour, const std::string& libelle, const char* charge,
                                           const std::string& quoi, const std::string& qui, long long somme) {
                        const bool especes = caisse >= somme;
                        if (especes)
                            caisse -= somme;
                        passer(e, k, especes ? "CA" : "BQ", jour, libelle,
                               {{charge, quoi, somme, 0}, {especes ? "571" : "521", qui, 0, somme}});
                        noter(e, k, jour, libelle, somme,
                              std::string(charge) == "604" ? "Fournitures" : "Entretien et réparations",
                              especes ? "especes" : "cheque", qui);
                    };
                    if (mm == 10 || mm == 1)
                        payer(date(aa, mm, 6), "Fournitures scolaires — " + nom_mois, "604", "Cahiers, craie, papier",
                              "Librairie Jamana", 350000 + 25000LL * b.entre(0, 8));
                    if (b.chance(0.35))
                        payer(date(aa, mm, 17), "Entretien des locaux — " + nom_mois, "624", "Réparations", "Artisan",
                              40000 + 10000LL * b.entre(0, 10));
                    // The withholding is rounded down and the net is what remains, so the two
                    // credits add up to the debit whatever the total. For 1,900,000 this is
                    // 152,000 withheld and 1,748,000 net, which the transfer of the 28th clears.
                    const long long inps = masse * 8 / 100;
                    passer(e, k, "PA", date(aa, mm, 26), "Salaires de " + nom_mois,
                           {{"661", "Bulletins de paie", masse, 0},
                            {"422", "Nets à payer", 0, masse - inps},
                            {"431", "Retenues INPS", 0, inps}});
                    passer(e, k, "BQ", date(aa, mm, 28), "Virement des salaires de " + nom_mois,
                           {{"422", "Nets à payer", masse - inps, 0}, {"521", "Virement", 0, masse - inps}});
                    // The cash of the month goes to the bank but a float of 150 000.
                    const long long especes = std::max(0LL, caisse - 150000);
                    caisse -= especes;
                    // A tenth of the mobile money is left on its account. When nothing came in,
                    // the transfer below has two zero lines and is dropped by passer.
                    const long long mobile = par_mois[cle].second * 9 / 10;
                    // With 400,000 in the till, 250,000 goes to the bank and 150,000 stays for the
                    // next month's purchases. At or below the float the amount is 0 and no entry
                    // is made.
                    passer(e, k, "BQ", date(aa, mm, 27), "Versement en banque de la caisse — " + nom_mois,
                           {{"521", "Remise d'espèces", especes, 0}, {"571", "Caisse", 0, especes}});
                    passer(e, k, "BQ", date(aa, mm, 27), "Transfert du mobile money — " + nom_mois,
                           {{"521", "Transfert", mobile, 0}, {"552", "Wave et Orange Money", 0, mobile}});
                }
                // Closing of the year, or what waits for it.
                // of the running year, drafts of today that the accountant has yet to review.
                const bool close = k == 0;
                // The closed year gets its adjustments posted on its last day. The running year
                // gets the same ones dated today, and !close marks them as drafts, without a
                // voucher number.
                const std::string jour_cloture = close ? an_.fin : aujourdhui;
                passer(e, k, "OD", jour_cloture, "Dotation aux amortissements de l'exercice",
                       {{"681", "Dotation", 600000, 0}, {"2844", "Amortissements", 0, 600000}}, !close);
                passer(e, k, "OD", jour_cloture, "Stock de fournitures en fin d'exercice",
                       {{"335", "Inventaire", 120000, 0}, {"6033", "Variation des stocks", 0, 120000}}, !close);
                if (k == 0) {
                    // Noted as a receipt, with no category, as the seeded categories are for
                    // expenses. The entry that follows has four lines: the price received, and the
                    // book value taken out of the vehicle account.
                    noter(e, k, date(debut + 1, 3, 14), "Cession de l'ancien minibus", 1200000, "", "virement",
                          "Acte de cession", true);
                    passer(e, k, "OD", date(debut + 1, 3, 14), "Cession de l'ancien minibus",
                           {{"521", "Prix de cession", 1200000, 0},
                            {"822", "Produit de cession", 0, 1200000},
                            {"812", "Valeur comptable", 900000, 0},
                            {"245", "Sortie du minibus", 0, 900000}});
                    passer(e, k, "OD", date(debut + 1, 2, 3), "Achat de tables-bancs",
                           {{"244", "Tables-bancs", 750000, 0}, {"521", "Chèque", 0, 750000}});
                }
            }
        }
    }

    // ---- The year's money, beside the journal ----

    // For each school and year: the vouchers of its expenses (those the journal books) and of a
    // few other receipts, its monthly sales of services, and the payslips of its staff paid by
    // the month for each month gone but the last (which the seed of the decisions makes).
    void pieces_ventes_et_paies() {
        Alea b(o.graine.value_or(20260101) ^ 0x6269616e73ULL);
        std::map<std::string, std::string> categories; // name -> id
        for (const Json& c : s.lignes.toutes("categories-depense"))
            categories[c.value("nom", "")] = c.value("id", "");
        // Year and month with padding, so comparing texts compares months.
        const std::string mois_courant = aujourdhui.substr(0, 7);
        // January steps back to December of the year before: from 2026-01 the last month is
        // "2025-12".
        const int avant = mois == 1 ? 12 : mois - 1;
        const std::string mois_dernier = std::to_string(mois == 1 ? an - 1 : an) + "-" + deux(avant);
        for (int e = 0; e < static_cast<int>(ecoles.size()); ++e) {
            for (int k = 0; k < 2; ++k) {
                const int debut = Y - 1 + k;
                // Other receipts: the end-of-year fair, and the hall let for an exam.
                noter(e, k, date(debut, 12, 18), "Kermesse de fin d'année", 250000 + 25000LL * b.entre(0, 6), "",
                      "especes", "", true);
                noter(e, k, date(debut + 1, 3, 9), "Location de la salle pour un examen", 150000, "", "virement",
                      "Convention du " + date(debut + 1, 2, 20), true);
            }
        }
        // Runs once the expenses noted by the journal and the receipts noted just above are all in
        // pieces, so vouchers of both origins are written by the same code.
        for (const Piece& p : pieces) {
            const Ecole& ec = ecoles[p.ecole];
            const Annee& an_ = p.annee == 0 ? ec.precedente : ec.courante;
            Json ligne{{"id", b.uuid()},
                       {"date", p.date},
                       {"type_piece", p.recette ? "recette" : "depense"},
                       {"libelle", p.libelle},
                       {"montant", p.montant},
                       {"mode_paiement", p.mode},
                       {"reference", p.reference},
                       {"annee_scolaire", an_.id},
                       {"ecole", ec.id}};
            // An empty or unknown category name leaves the key out of the row instead of writing
            // an empty reference.
            if (const auto c = categories.find(p.categorie); c != categories.end())
                ligne["categorie"] = c->second;
            sem.poser("pieces-comptables", std::move(ligne));
        }

        // Sales of the services, one line per service and month: canteen and transport
        // subscriptions, uniforms at the start of the year.
        std::map<std::pair<std::string, std::string>, std::pair<std::string, long long>> produits; // (school, name)
        // Keyed by school and name together, since both schools sell products of the same name
        // under different identifiers. The price comes from the product, so sales follow a change
        // made there.
        for (const Json& p : s.lignes.toutes("produits"))
            produits[{p.value("ecole", ""), p.value("nom", "")}] = {p.value("id", ""), p.value("prix_vente", 0LL)};
        for (int e = 0; e < static_cast<int>(ecoles.size()); ++e) {
            const Ecole& ec = ecoles[e];
            for (int k = 0; k < 2; ++k) {
                const Annee& an_ = k == 0 ? ec.precedente : ec.courante;
                long long effectif = 0;
                for (const Classe& c : k == 0 ? ec.classes_precedentes : ec.classes)
                    effectif += c.effectif;
                const int debut = Y - 1 + k;
                for (int m = 0; m < 9; ++m) {
                    const int mm = (10 + m - 1) % 12 + 1;
                    const int aa = mm >= 10 ? debut : debut + 1;
                    const std::string jour = date(aa, mm, 5);
                    // Tested before the quantities are drawn, so the number of draws in this step
                    // depends on the day the seed runs.
                    if (jour > aujourdhui)
                        continue;
                    struct Service {
                        const char* nom;
                        long long quantite;
                    };
                    std::vector<Service> services = {
                        {"Cantine (mois)", std::max(1LL, effectif * b.entre(8, 14) / 100)},
                        {"Transport (mois)", std::max(1LL, effectif * b.entre(5, 9) / 100)}};
                    if (mm == 10)
                        services.push_back({"Tenue scolaire", std::max(1LL, effectif * b.entre(20, 30) / 100)});
                    for (const Service& sv : services) {
                        const auto p = produits.find({ec.id, sv.nom});
                        if (p == produits.end())
                            continue;
                        sem.poser("ventes", Json{{"id", b.uuid()},
                                                 {"produit", p->second.first},
                                                 {"acheteur_nom", std::string("Familles — ") + MOIS_NOMS[mm - 1] + " " +
                                                                      std::to_string(aa)},
                                                 {"quantite", sv.quantite},
                                                 {"prix_unitaire", p->second.second},
                                                 {"montant_total", sv.quantite * p->second.second},
                                                 {"mode_paiement", "especes"},
                                                 {"notes", "Abonnements et ventes du mois"},
                                                 {"date_vente", jour},
                                                 {"statut", "payee"},
                                                 {"annee_scolaire", an_.id},
                                                 {"ecole", ec.id}});
                    }
                }
            }
        }

        // The payslips: each teacher with a monthly salary and each member of the office staff.
        struct Paye {
            std::string id, nom, type;
            long long salaire;
            bool soumis;
        };
        std::map<std::string, std::vector<Paye>> payes; // school -> staff
        // Teachers paid by the hour have a salary of 0 and are left out here. Staff are read back
        // from the base and grouped by school id, so the rows written are what gets paid.
        for (const Json& t : s.lignes.toutes("enseignants"))
            if (t.value("salaire_mensuel", 0LL) > 0)
                payes[t.value("ecole", "")].push_back({t.value("id", ""), t.value("prenom", "") + " " + t.value("nom", ""),
                                                       "enseignant", t.value("salaire_mensuel", 0LL),
                                                       bureau::soumis_aux_cotisations("enseignants", t)});
        for (const Json& p : s.lignes.toutes("personnel"))
            if (p.value("salaire_mensuel", 0LL) > 0)
                payes[p.value("ecole", "")].push_back({p.value("id", ""), p.value("prenom", "") + " " + p.value("nom", ""),
                                                       "personnel", p.value("salaire_mensuel", 0LL),
                                                       bureau::soumis_aux_cotisations("personnel", p)});
        for (const Ecole& ec : ecoles)
            for (int k = 0; k < 2; ++k) {
                const Annee& an_ = k == 0 ? ec.precedente : ec.courante;
                const int debut = Y - 1 + k;
                for (int m = 0; m < 9; ++m) {
                    const int mm = (10 + m - 1) % 12 + 1;
                    const int aa = mm >= 10 ? debut : debut + 1;
                    const std::string cle = std::to_string(aa) + "-" + deux(mm);
                    // Only months before last month pass. On 2026-03-10, February is last month,
                    // so the payslips stop at January; those of the closed year are complete.
                    if (cle >= mois_dernier || cle >= mois_courant)
                        continue;
                    for (const Paye& p : payes[ec.id]) {
                        const long long primes = mm == 6 ? 15000 : 0;
                        // The employee's share is computed on the salary without the June bonus,
                        // while the employer's contribution further down includes the bonus.
                        const long long retenues = bureau::retenue_salariale(p.salaire);
                        // Net is salary plus bonus minus the employee's share. The employer's
                        // contribution is stored beside it for those subject to it and does not
                        // reduce the net.
                        sem.poser("fiches-paie",
                                  Json{{"id", b.uuid()},
                                       {"beneficiaire", p.id},
                                       {"beneficiaire_type", p.type},
                                       {"beneficiaire_nom", p.nom},
                                       {"mois", mm},
                                       {"annee", aa},
                                       {"montant_brut", p.salaire},
                                       {"primes", primes},
                                       {"retenues", retenues},
                                       {"montant_net", p.salaire + primes - retenues},
                                       {"charges_patronales", p.soumis ? bureau::cotisation_patronale(p.salaire + primes) : 0},
                                       {"statut", "payee"},
                                       {"annee_scolaire", an_.id},
                                       {"ecole", ec.id}});
                    }
                }
            }
    }

    // The accounts of each school's team: its head, its accountant and its secretary.
    void comptes_de_l_equipe() {
        Alea b(o.graine.value_or(20260101) ^ 0x636f6d707465ULL);
        std::map<std::string, std::vector<Json>> bureaux; // school -> office staff
        for (Json& p : s.lignes.toutes("personnel"))
            bureaux[p.value("ecole", "")].push_back(std::move(p));
        // The role comes through the post: a staff row holds only the id of its post, and the post
        // the code of the role.
        std::map<std::string, std::string> postes; // post id -> role
        for (const Json& p : s.lignes.toutes("postes"))
            postes[p.value("id", "")] = p.value("role", "");
        for (const Ecole& ec : ecoles) {
            std::string sigle = ec.sigle;
            // The cast to unsigned char in the lambda is required: tolower is undefined for a
            // negative char. LBH becomes lbh.
            std::transform(sigle.begin(), sigle.end(), sigle.begin(), [](unsigned char c) { return std::tolower(c); });
            // The head's name as the school row writes it, title aside.
            std::string directeur = ec.ligne.value("directeur", "");
            // Drops the title up to the first space: "Mme Fatoumata Diarra" leaves "Fatoumata
            // Diarra", which is then cut at its own first space into first name and family name. A
            // name without a space is used whole as first name, and the family name stays empty.
            if (const auto espace = directeur.find(' '); espace != std::string::npos)
                directeur = directeur.substr(espace + 1);
            const auto espace = directeur.find(' ');
            // role is the role of the account, affectation the part played in the school, and the
            // two use different words: "direction" goes with "directeur", "secretariat" with
            // "personnel".
            struct Membre {
                std::string prenom, nom, role, affectation, email;
            };
            // The head comes from the school's row and not from the staff list, so the list starts
            // with him. This local vector hides the class lists of the same name.
            std::vector<Membre> membres = {{directeur.substr(0, espace),
                                            espace == std::string::npos ? std::string() : directeur.substr(espace + 1),
                                            "direction", "directeur", "direction." + sigle}};
            for (const Json& p : bureaux[ec.id]) {
                const std::string role = postes[p.value("poste", "")];
                // Staff whose post is unknown or has no role get no account; the lookup above
                // answers an empty text for them.
                if (role.empty())
                    continue;
                membres.push_back({p.value("prenom", ""), p.value("nom", ""), role,
                                   role == "comptable" ? "comptable" : "personnel", role + "." + sigle});
            }
            // Writes directory rows and their link to the school. Nothing here gives a password,
            // so these people cannot sign in through this step alone. The mailbox names stay
            // distinct with one person per role and school.
            for (const Membre& m : membres) {
                const std::string id = b.uuid();
                sem.poser("comptes", Json{{"id", id},
                                          {"first_name", m.prenom},
                                          {"last_name", m.nom},
                                          {"email", m.email + "@lesbaobabs.example"},
                                          {"telephone", b.telephone()},
                                          {"role", m.role},
                                          {"is_active", true},
                                          {"ecole", ec.id}});
                sem.poser("affectations-ecole",
                          Json{{"id", b.uuid()}, {"user", id}, {"ecole", ec.id}, {"role", m.affectation}});
            }
        }
    }
};

} // namespace

// The generator object lives for this call only; what remains is the rows and the returned
// profile, in the form poser_les_comptes takes for the demonstration account. The return value is
// computed before the last steps run but given back after them.
Json semer(Services& s, const Options& o) {
    return Graine(s, o).semer();
}

namespace {

// The id is cut from a hash of the identifier, so an account keeps it when its profile is built
// again, without a lookup. An account whose identifier changes becomes another user.
Json profil_de(const std::string& identifiant, const std::string& prenom, const std::string& nom,
               const std::string& role, const std::string& role_affiche, const Json& ecoles, bool acces_total,
               const Json& droits, const Json& navigation) {
    return Json{{"utilisateur",
                 {{"id", empreinte("compte:" + identifiant).substr(0, 32)},
                  {"username", identifiant},
                  {"first_name", prenom},
                  {"last_name", nom},
                  {"email", identifiant + "@lesbaobabs.example"},
                  {"role", role},
                  {"role_display", role_affiche}}},
                {"enseignant", nullptr},
                {"ecoles", ecoles},
                {"acces_total", acces_total},
                {"navigation", navigation},
                {"droits_effectifs", droits}};
}

// The schools of the base, in the order they were seeded.
std::vector<std::string> ecoles_de_la_base(Services& s) {
    std::vector<std::string> ids;
    // Rows without a usable id are skipped. The order counts: callers take the first entry as the
    // first school.
    for (const Json& e : s.lignes.toutes("ecoles"))
        if (const std::string id = texte_id(e.value("id", Json())); !id.empty())
            ids.push_back(id);
    return ids;
}

// Starts from an explicit array, so an empty list gives [] and not null.
Json liste_de(const std::vector<std::string>& textes) {
    Json l = Json::array();
    for (const std::string& t : textes)
        l.push_back(t);
    return l;
}

// The sections of the demonstration account's menu, which every account is shown.
Json navigation_de_la_base(Services& s) {
    // Takes the menu from the profile stored in the base, so it also works at a start without
    // seeding. A missing row, text that does not parse and a profile without a menu all give an
    // empty list.
    auto q = s.base.preparer("SELECT valeur FROM meta WHERE cle = 'profil'");
    if (!q.pas())
        return Json::array();
    const auto p = json::lire(q.texte(0));
    return p && p->is_object() && p->contains("navigation") ? (*p)["navigation"] : Json::array();
}

} // namespace

// Built afresh from the schools of the base at each call. The accountant and the front desk see
// all schools, school life only the first; none has total access, so their listed rights decide.
// With no school in the base, the perimeters are empty lists.
std::vector<CompteDeRole> comptes_de_role(Services& s) {
    const std::vector<std::string> ecoles = ecoles_de_la_base(s);
    const Json navigation = navigation_de_la_base(s);
    const Json toutes = liste_de(ecoles);
    const Json premiere = ecoles.empty() ? Json::array() : Json::array({ecoles.front()});
    return {
        {COMPTABLE, MOT_DE_PASSE_ROLES,
         profil_de(COMPTABLE, "Moussa", "Traoré", "comptable", "Comptable", toutes, false,
                   Json::array({"compta_saisie", "compta_recouvrement", "compta_resultats"}), navigation)},
        {VIE_SCOLAIRE, MOT_DE_PASSE_ROLES,
         profil_de(VIE_SCOLAIRE, "Fatoumata", "Coulibaly", "vie_scolaire", "Conseillère d'éducation", premiere, false,
                   Json::array({"vie_scolaire"}), navigation)},
        {ACCUEIL, MOT_DE_PASSE_ROLES,
         profil_de(ACCUEIL, "Kadiatou", "Sangaré", "accueil", "Accueil des familles", toutes, false,
                   Json::array({"familles"}), navigation)},
    };
}

// The list of identifiers to keep is completed before garder_seulement is called, and only then
// are the accounts written. A null teacher profile means no teacher: the identifier is neither
// kept nor written. Role accounts with an empty identifier, or with that of the demonstration
// account, are skipped, so the latter keeps its own password and profile.
void poser_les_comptes(Services& s, const Options& o, const Json& profil_demo, const Json* profil_enseignant) {
    std::vector<std::string> gardes = {o.identifiant};
    if (profil_enseignant) gardes.push_back(o.identifiant_enseignant);
    const std::vector<CompteDeRole> roles = comptes_de_role(s);
    for (const CompteDeRole& c : roles)
        if (c.identifiant != o.identifiant && !c.identifiant.empty())
            gardes.push_back(c.identifiant);
    s.acces.garder_seulement(gardes);
    s.acces.poser_compte(o.identifiant, o.mot_de_passe, profil_demo);
    // Same condition as in the loop above, and the two must change together: an account written
    // but not listed would be missing from the set kept.
    for (const CompteDeRole& c : roles)
        if (c.identifiant != o.identifiant && !c.identifiant.empty())
            s.acces.poser_compte(c.identifiant, c.mot_de_passe, c.profil);
    if (profil_enseignant) s.acces.poser_compte(o.identifiant_enseignant, o.mot_de_passe_enseignant, *profil_enseignant);
}

// Creates or replaces an account from a request body. The body is checked in full before anything
// is stored: errors of form are gathered and refused together, then the schools are checked one by
// one, then the account and at last its notifications are written.
Json compte_de_pilotage(Services& s, const Json& corps) {
    // A missing field and one that is not a text both read as empty, so a number given as
    // identifier gets the same complaint as none.
    const auto texte = [&](const char* cle) {
        const Json& v = valeurs::champ(corps, cle);
        return v.is_string() ? v.get<std::string>() : std::string();
    };
    const std::string identifiant = texte("identifiant");
    const std::string mot_de_passe = texte("mot_de_passe");
    Json champs = Json::object();
    if (identifiant.empty())
        champs["identifiant"] = Json::array({"Ce champ est obligatoire."});
    if (mot_de_passe.empty())
        champs["mot_de_passe"] = Json::array({"Ce champ est obligatoire."});
    // Null is accepted and is not the same as an empty list: without the field the profile has no
    // droits_effectifs at all, with [] it has an empty one.
    const Json& droits = valeurs::champ(corps, "droits");
    if (!droits.is_null() && !droits.is_array())
        champs["droits"] = Json::array({"Une liste de codes de droits est attendue."});
    const Json& ecoles = valeurs::champ(corps, "ecoles");
    if (!ecoles.is_null() && !ecoles.is_array())
        champs["ecoles"] = Json::array({"Une liste d'identifiants d'écoles est attendue."});
    const Json& avis = valeurs::champ(corps, "notifications");
    if (!avis.is_null() && !avis.is_array())
        champs["notifications"] = Json::array({"Une liste de notifications est attendue."});
    if (!champs.empty())
        throw refus::champs(std::move(champs));
    const std::vector<std::string> de_la_base = ecoles_de_la_base(s);
    // No list means all the schools of the base; an empty list is taken at its word and gives an
    // empty perimeter.
    Json perimetre = ecoles.is_array() ? Json::array() : liste_de(de_la_base);
    if (ecoles.is_array()) {
        for (const Json& e : ecoles) {
            const std::string id = texte_id(e);
            // Stops at the first unknown school. The account has not been written yet, so a
            // refused request leaves no trace.
            if (std::find(de_la_base.begin(), de_la_base.end(), id) == de_la_base.end())
                throw refus::champs(Json{{"ecoles", Json::array({"L'école « " + id + " » n'existe pas."})}});
            perimetre.push_back(id);
        }
    }
    // The comparison with true accepts only the JSON boolean: a text "true" or the number 1 does
    // not open total access.
    Json profil = profil_de(identifiant, "Compte", "de test", "test", "Compte de test", perimetre,
                            valeurs::champ(corps, "acces_total") == true, droits, navigation_de_la_base(s));
    if (droits.is_null())
        profil.erase("droits_effectifs");
    s.acces.poser_compte(identifiant, mot_de_passe, profil);
    // The account's notifications, in the given order (the first is the most recent).
    if (avis.is_array()) {
        const std::int64_t maintenant = s.temps.maintenant_us();
        std::int64_t rang = 0;
        for (const Json& v : avis) {
            // Entries that are not objects are passed over without a complaint and take no rank,
            // so they leave no gap in the times.
            if (!v.is_object())
                continue;
            const auto champ_texte = [&](const char* cle) {
                const Json& x = valeurs::champ(v, cle);
                return x.is_string() ? x.get<std::string>() : std::string();
            };
            const std::string id = champ_texte("id");
            const std::string quand = champ_texte("created_at");
            // Without its own date, a notification is dated one hour earlier per rank: the third
            // is two hours old. Ranks advance for dated entries too. Missing texts are stored
            // empty, a missing id is drawn, and only a boolean true marks it as read.
            Json ligne{{"id", id.empty() ? nouvel_identifiant() : id},
                       {"compte", identifiant},
                       {"type_notif", champ_texte("type_notif")},
                       {"type_display", champ_texte("type_display")},
                       {"titre", champ_texte("titre")},
                       {"corps", champ_texte("corps")},
                       {"lien", champ_texte("lien")},
                       {"lu", valeurs::champ(v, "lu") == true},
                       {"created_at", quand.empty() ? temps::texte(maintenant - rang * 3600 * 1000000LL) : quand}};
            s.lignes.ecrire("notifications", ligne);
            ++rang;
        }
    }
    return profil;
}

} // namespace instance::graines
