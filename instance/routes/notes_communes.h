// What the teacher's marks views and the seed of his marks share: the reading of a row's values,
// the school's day and its steps, the terms of a year, a lesson's hours and the writing of a row.
#pragma once

#include "donnees/affichage.h"
#include "donnees/bureau.h"
#include "donnees/services.h"
#include "routes/trimestres.h"
#include "serveur/temps.h"
#include "socle/valeurs.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace instance::notes_communes {

inline constexpr std::int64_t JOUR_US = 86400LL * 1000000LL;

inline std::string champ(const Json& ligne, const char* cle) { return texte_id(valeurs::champ(ligne, cle)); }

inline std::string texte(const Json& ligne, const char* cle) {
    const Json& v = valeurs::champ(ligne, cle);
    return v.is_string() ? v.get<std::string>() : std::string();
}

// The school's day, as the office's views read it.
using bureau::aujourdhui;

// An ISO day written as a person reads it: « 19 décembre 2026 » (« 1er » for the first).
inline std::string date_en_lettres(const std::string& jour) {
    static const char* const MOIS[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                       "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
    if (jour.size() < 10) return jour;
    const int mois = std::atoi(jour.substr(5, 2).c_str());
    const int quantieme = std::atoi(jour.substr(8, 2).c_str());
    if (mois < 1 || mois > 12 || quantieme < 1) return jour;
    return (quantieme == 1 ? std::string("1er") : std::to_string(quantieme)) + " " + MOIS[mois - 1] + " " +
           jour.substr(0, 4);
}

inline std::string decaler(const std::string& jour, long long jours) {
    return temps::date(*temps::lire(jour + "T12:00:00Z") + jours * JOUR_US);
}

using trimestres_de_l_annee::Trimestres;

inline Trimestres trimestres(Services& s, const std::string& annee) {
    const Json an = s.lignes.lire("annees-scolaires", annee).value_or(Json::object());
    return trimestres_de_l_annee::trimestres(s, annee, aujourdhui(s, champ(an, "ecole")));
}

// Hours of a lesson "HH:MM" to "HH:MM".
inline double duree(const Json& seance) {
    const auto minutes = [](const std::string& h) {
        int hh = 0, mm = 0;
        if (h.size() < 5 || !temps::lire_chiffres(h, 0, 2, hh) || !temps::lire_chiffres(h, 3, 2, mm)) return -1;
        return hh * 60 + mm;
    };
    const int de = minutes(texte(seance, "heure_debut")), a = minutes(texte(seance, "heure_fin"));
    return de < 0 || a <= de ? 0.0 : (a - de) / 60.0;
}

// A row written with its display fields.
inline void poser(Services& s, const std::string& ressource, Json ligne) {
    affichage::completer(*s.schema.trouver(ressource), ligne, s.resolveur());
    s.lignes.ecrire(ressource, ligne);
}

}  // namespace instance::notes_communes
