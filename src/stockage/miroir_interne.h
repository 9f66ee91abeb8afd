// What the files of the mirror (miroir*.cpp) share and nothing else uses: the JSON text of stored
// rows, the names and key columns of the resource tables, and the quick reading of a value for sums.
#pragma once

#include "socle/json.h"
#include "stockage/miroir.h"

#include <QString>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_context;
struct sqlite3_value;

namespace miroir::interne {

// ---- the JSON of stored rows (miroir_json.cpp) ----

// The row as JSON text, non-ASCII characters as themselves. False when the general library had
// to write it (some text was not valid UTF-8 and was mended on the way).
bool ecrire_ligne(const Json& ligne, std::string& sortie);

// The top-level values the mirror keeps in its own columns, found in one pass over the row.
struct ChampsDeLigne {
    const Json* id = nullptr;
    const Json* ecole = nullptr;
    const Json* ecole_id = nullptr;
    const Json* mise_a_jour = nullptr;
    const Json* ecoles = nullptr;
    const Json* annees_scolaires = nullptr;
    const Json* par_annee = nullptr;
    const Json* annee_scolaire = nullptr;
};

// The lists of COLONNE_ECOLES and COLONNE_ANNEES for a row whose values `champs` found. A row with
// a year of its own lists only the years of its `par_annee` whose entry names that year as its
// `annee_scolaire` (a year he is enrolled in beside his own; an entry of his history names none).
std::optional<std::string> liste_des_ecoles(const ChampsDeLigne& champs);
std::optional<std::string> liste_des_annees(const ChampsDeLigne& champs);
// The same, from the row itself.
std::optional<std::string> liste_des_ecoles(const Json& ligne);
std::optional<std::string> liste_des_annees(const Json& ligne);

// The same pass finds the values of the key columns (`cles`), null when the row lacks the key.
ChampsDeLigne champs_de(const Json& ligne, const std::vector<std::string_view>& cles,
                        std::vector<const Json*>& valeurs);

// The text form of a value (a string as it is), as UTF-8.
std::string texte_utf8(const Json& v);

// Decodes one stored row (counted by `lignes_decodees`).
Json lire_ligne(std::string_view texte);
// Adds `n` rows to `lignes_decodees`.
void compter_les_decodages(long long n);

// ---- the quick reading of one plain value of a row, for the sums (miroir_lecture.cpp) ----

// The name under which each connection of the mirror is given `sql_valeur`.
inline constexpr const char* FONCTION_VALEUR = "mirevo_valeur";
void sql_valeur(sqlite3_context* ctx, int, sqlite3_value** argv);
// FONCTION_DANS: 1 when one of the texts after the first argument is in the list it is, else 0.
void sql_dans(sqlite3_context* ctx, int n, sqlite3_value** argv);

// ---- names ----

inline std::string utf8(const QString& s) { return json::utf8(s); }

inline const Position* position_de(std::string_view ressource) {
    for (const auto& p : POSITIONS) {
        if (p.ressource == ressource) return &p;
    }
    return nullptr;
}

inline const IndexJson* index_de(std::string_view ressource) {
    for (const auto& i : INDEX_JSON) {
        if (i.ressource == ressource) return &i;
    }
    return nullptr;
}

inline std::string extraction(const std::string& cle) { return "json_extract(charge, '$." + cle + "')"; }

// The keys a resource keeps in plain columns, in a fixed order (see COLONNE_ANNEE).
inline std::vector<std::string_view> cles_en_colonnes(std::string_view ressource) {
    std::vector<std::string_view> cles = {"annee_scolaire"};
    auto ajouter = [&](std::string_view cle) {
        if (!cle.empty() && std::find(cles.begin(), cles.end(), cle) == cles.end()) cles.push_back(cle);
    };
    if (const IndexJson* i = index_de(ressource)) {
        for (const auto cle : i->cles) ajouter(cle);
    }
    for (const auto& t : CLES_DE_TRI) {
        if (t.ressource == ressource) ajouter(t.cle);
    }
    return cles;
}

inline std::string colonne_de(std::string_view cle) { return "j_" + std::string(cle); }

// Draws again the mark of a table's search texts (see `regles_de_recherche` in miroir.cpp).
inline constexpr std::string_view CHANGER_LA_VERSION =
    "UPDATE regles_de_recherche SET version = random() WHERE nom = ?";

}  // namespace miroir::interne
