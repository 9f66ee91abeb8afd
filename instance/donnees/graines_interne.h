// The private side of the seed (graines*.cpp): the draws, the writer of the rows, the shapes of
// the school group, and the generation itself, whose steps are spread over the files by domain.
#pragma once

#include "donnees/affichage.h"
#include "donnees/graines.h"
#include "donnees/lignes.h"
#include "donnees/services.h"
#include "serveur/options.h"
#include "socle/json.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace instance::graines::interne {

inline const char* const PRENOMS_M[] = {
    "Moussa", "Amadou",  "Ibrahim",   "Oumar",  "Seydou",  "Boubacar",  "Mamadou", "Adama",     "Souleymane",
    "Issa",   "Lassana", "Bakary",    "Modibo", "Sidiki",  "Cheick",    "Yacouba", "Abdoulaye", "Drissa",
    "Karim",  "Ousmane", "Mahamadou", "Siaka",  "Tiémoko", "Fousseyni", "Aliou",   "Bréhima"};
inline const char* const PRENOMS_F[] = {
    "Aminata", "Fatoumata", "Awa",       "Mariam",     "Kadiatou", "Aïssata", "Oumou", "Djénéba",  "Rokia",
    "Hawa",    "Assitan",   "Nana",      "Salimata",   "Kadidia",  "Bintou",  "Fanta", "Maïmouna", "Safiatou",
    "Coumba",  "Ramata",    "Adjaratou", "Korotoumou", "Tenin",    "Sokona",  "Néné",  "Mariétou"};
inline const char* const NOMS[] = {"Traoré", "Diarra",  "Coulibaly", "Keïta",   "Koné",   "Sangaré", "Diallo",
                                   "Touré",  "Cissé",   "Dembélé",   "Sidibé",  "Maïga",  "Doumbia", "Konaté",
                                   "Camara", "Sissoko", "Bagayoko",  "Diakité", "Samaké", "Kanté",   "Sow",
                                   "Fofana", "Guindo",  "Dicko",     "Tangara", "Mariko", "Ballo",   "Dao"};
inline const char* const MOIS_NOMS[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                        "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};

class Alea {
public:
    explicit Alea(std::uint64_t graine) : g_(graine) {}
    int entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(g_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(g_) < p; }
    template <std::size_t N> const char* parmi(const char* const (&t)[N]) {
        return t[entre(0, static_cast<int>(N) - 1)];
    }
    // A UUID of version 4 drawn from the seed, so that a seed gives the same school.
    std::string uuid() {
        const std::uint64_t a = g_(), b = g_();
        unsigned char o[16];
        for (int i = 0; i < 8; ++i) {
            o[i] = static_cast<unsigned char>(a >> (8 * i));
            o[8 + i] = static_cast<unsigned char>(b >> (8 * i));
        }
        o[6] = static_cast<unsigned char>((o[6] & 0x0f) | 0x40);
        o[8] = static_cast<unsigned char>((o[8] & 0x3f) | 0x80);
        static const char chiffres[] = "0123456789abcdef";
        std::string t;
        t.reserve(36);
        for (int i = 0; i < 16; ++i) {
            if (i == 4 || i == 6 || i == 8 || i == 10) t.push_back('-');
            t.push_back(chiffres[o[i] >> 4]);
            t.push_back(chiffres[o[i] & 15]);
        }
        return t;
    }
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
    explicit Semoir(Services& s) : s_(s) {
        for (const Ressource* r : s.schema.ordre())
            for (const Affichage& a : r->affichages)
                if (const Champ* c = r->champ(a.champ); c && !c->cible.empty()) {
                    lues_[c->cible].insert(a.lu);
                    lues_[c->cible].insert(c->cle_cible);
                }
        for (const Ressource* r : s.schema.ordre())
            if (!s.schema.liens_vers(r->nom).empty())
                for (const char* cle : {"id", "ecole", "annee_scolaire", "nom", "libelle", "cloturee", "sigle"})
                    lues_[r->nom].insert(cle);
        resoudre_ = [this](const std::string& ressource, const std::string& cle,
                           const std::string& valeur) -> const Json* {
            const auto r = gardees_.find(ressource);
            if (r == gardees_.end()) return nullptr;
            if (cle == "id") {
                const auto it = r->second.find(valeur);
                return it == r->second.end() ? nullptr : &it->second;
            }
            for (const auto& [id, ligne] : r->second) {
                const auto it = ligne.find(cle);
                if (it != ligne.end() && it->is_string() && it->get_ref<const std::string&>() == valeur) return &ligne;
            }
            return nullptr;
        };
    }

    // The row as written (with its display fields), until the next call.
    const Json& poser(const std::string& ressource, Json ligne) {
        const Ressource* r = s_.schema.trouver(ressource);
        affichage::completer(*r, ligne, resoudre_);
        s_.lignes.inserer(ressource, ligne, s_.temps.estampille());
        retenir(ressource, ligne);
        derniere_ = std::move(ligne);
        return derniere_;
    }

    // Known to the references before it is written (a row written last).
    void retenir(const std::string& ressource, const Json& ligne) {
        if (const auto l = lues_.find(ressource); l != lues_.end()) {
            Json gardee = Json::object();
            for (const std::string& cle : l->second)
                if (const auto it = ligne.find(cle); it != ligne.end()) gardee[cle] = *it;
            gardees_[ressource][ligne["id"].get<std::string>()] = std::move(gardee);
        }
    }

private:
    Services& s_;
    std::map<std::string, std::set<std::string>> lues_;
    std::unordered_map<std::string, std::unordered_map<std::string, Json>> gardees_;
    Json derniere_;
    Resolveur resoudre_;
};

std::string deux(int n);
std::string date(int a, int m, int j);
// The date `jours` days after a date, in the civil calendar.
std::string decaler(const std::string& d, int jours);
// A school day (Monday to Friday) at or before the date.
std::string jour_ouvre(const std::string& d);

struct Niveau {
    std::string id, nom;
    int cycle;  // 0, 1, 2
};

struct Classe {
    std::string id, nom;
    int niveau;  // index in the school's levels
    int lettre;
    int effectif = 0;
};

struct Annee {
    std::string id, libelle, debut, fin;
    std::vector<std::string> periodes;  // three terms
    std::vector<std::string> debuts_periodes;
};

struct Ecole {
    std::string id, nom, sigle;
    Json ligne;
    std::vector<int> niveaux;  // indices in the level list
    Annee precedente, courante;
    std::vector<Classe> classes_precedentes, classes;
    std::vector<std::string> enseignants;
    std::vector<std::string> salles;
};

struct Cycle {
    std::string id;
    int bareme, tarif, inscription;
};

struct Eleve {
    std::string id, prenom, nom, parent_nom, parent_lien, parent_tel, quartier;
    bool fille;
    int ecole, classe;     // current class
    int classe_prec = -1;  // last year's class in the same school
    std::string type;      // nouveau, passage, redoublant
};

// The generation of one school group: each step writes one part, in the order references need.
class Graine {
public:
    Graine(Services& s, const Options& o);

    Json semer();

private:
    // The steps, grouped by the file that defines them (each is described at its definition).
    // graines.cpp
    void communs();
    // graines_ecoles.cpp
    void ecoles_et_annees();
    void classes_et_enseignants();
    void ecrire_classes();
    void parcours_universitaires();
    // graines_eleves.cpp
    void familles_et_eleves();
    void scolarites_et_paiements();
    // graines_emploi.cpp
    void emplois_du_temps_et_notes();
    void devoirs_et_notifications();
    void seances_pointees();
    // graines_absences.cpp
    void absences();
    void absences_de_l_annee_passee();
    // graines_comptes.cpp
    Json personnel_et_compte();
    void comptes_de_l_equipe();
    // graines_journal.cpp
    void journal_comptable();
    // graines_bureau.cpp
    void pieces_ventes_et_paies();
    // graines_ecoles.cpp, drawn last
    void annee_en_preparation();

    Services& s;
    const Options& o;
    std::string un_paiement;  // one payment of the seed, that notifications lead to
    Alea a;
    Semoir sem;
    const int nombre_eleves;
    const std::string aujourdhui;
    const int an, mois;
    const int Y;  // the school start that is running
    std::string formule_simple, formule_blocs, filiere_sciences, poste_comptable, poste_secretaire, compte_demo;
    std::array<Cycle, 3> cycles;
    std::vector<Niveau> niveaux;
    std::vector<std::string> matieres;
    std::vector<Ecole> ecoles;
    int nombre_classes = 0, classes_a = 0;
    std::vector<Eleve> eleves;
    std::vector<std::pair<int, int>> toutes_classes;
    std::vector<std::vector<std::vector<std::string>>> membres, membres_prec;  // pupils of each class

    // ---- The journal ----

    // A payment of the seed, as the journal books it.
    struct Recette {
        int ecole, annee;  // annee: 0 the closed year, 1 the running one
        std::string date, mode, type;
        int montant;
    };
    std::vector<Recette> recettes;

    // A voucher of the year's money out (or in), as the journal books it: what the school's
    // vouchers list.
    struct Piece {
        int ecole, annee;  // annee: 0 the closed year, 1 the running one
        std::string date, libelle;
        long long montant;
        std::string categorie, mode, reference;
        bool recette;
    };
    std::vector<Piece> pieces;

    // Keeps a voucher for the school's list, unless its day is yet to come (graines_journal.cpp).
    void noter(int e, int k, const std::string& jour, const std::string& libelle, long long montant,
               const std::string& categorie, const std::string& mode, const std::string& reference,
               bool recette = false);

    // One journal line: account number, label, debit, credit (whole francs).
    struct Mouvement {
        std::string numero, libelle;
        long long debit, credit;
    };

    // An amount of whole francs as the journal writes it (graines_journal.cpp).
    static std::string montant(long long n);
};

}  // namespace instance::graines::interne
