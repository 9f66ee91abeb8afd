// What the series files share and no other file reads: the readers of a row's keys, weights,
// numbers and texts, the writing of whole numbers, the labels of days and the numbers of months.
#pragma once

#include "regles/series/series.h"
#include "socle/jour_de_l_ecole.h"
#include "socle/valeurs.h"

#include <QDate>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace series::interne {

extern const QString TIRET;

inline std::string cle8(const QString& cle) { return json::utf8(cle); }

inline const Json& lire(const Json& ligne, const std::string& cle) { return valeurs::champ(ligne, cle); }

// What a row weighs: 1 when rows are counted (no value key), else its value read as a number.
inline double poids(const Json& ligne, const std::string& cle_valeur) {
    return cle_valeur.empty() ? 1.0 : _nombre(lire(ligne, cle_valeur));
}

inline bool entier(double x) { return std::isfinite(x) && x == std::trunc(x); }

// A whole number with all its digits, no sign on zero.
inline QString ecrire_entier(double x) {
    if (x == 0.0) return QStringLiteral("0");
    char tampon[512];
    const auto r = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::fixed, 0);
    return QString::fromLatin1(tampon, r.ptr - tampon);
}

// A decimal number written with a point: an optional sign, digits with at most one point, an
// optional exponent, blanks around ignored; nothing else (no comma, no group spaces, no unit,
// no words for infinity).
inline std::optional<double> nombre_de_texte(const std::string& brut) {
    const auto ascii_plein = [](char c) {
        return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F;
    };
    // Blanks around are rare: the Unicode trimming only when an end is not a plain character.
    const bool net = !brut.empty() && ascii_plein(brut.front()) && ascii_plein(brut.back());
    const std::string t = net ? brut : json::utf8(valeurs::sans_blancs(json::qstring(brut)));
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    const std::size_t debut_nombre = (!t.empty() && t[0] == '+') ? 1 : 0;
    std::size_t chiffres_vus = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9')
            ++chiffres_vus;
        else if (t[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (chiffres_vus == 0) return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t exp = 0;
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) ++exp;
        if (exp == 0) return std::nullopt;
    }
    if (i != t.size()) return std::nullopt;
    double x = 0.0;
    const auto r = std::from_chars(t.data() + debut_nombre, t.data() + t.size(), x);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(x)) return std::nullopt;
    return x;
}

inline QString texte_plein(const Json& v) { return valeurs::texte_ou_vide(v); }

inline QString libelle_jour(const QDate& d) {
    return QStringLiteral("%1/%2").arg(d.day(), 2, 10, QLatin1Char('0')).arg(d.month(), 2, 10, QLatin1Char('0'));
}

inline QDate aujourd_hui(std::optional<QDate> aujourdhui) {
    return aujourdhui ? *aujourdhui : jour_de_l_ecole::aujourdhui();
}

// Indices of `totaux` ordered by decreasing total, equal totals by label (code points).
inline std::vector<std::size_t> ordre_par_total(const Couples& entrees) {
    std::vector<std::size_t> ordre(entrees.size());
    for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = i;
    std::sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t b) {
        if (entrees[a].second != entrees[b].second) return entrees[a].second > entrees[b].second;
        return valeurs::comparer(entrees[a].first, entrees[b].first) < 0;
    });
    return ordre;
}

inline int cle_mois(int annee, int mois) { return annee * 12 + (mois - 1); }

// Pairs by value, highest first, equal values by label; the first `maximum` of them.
Couples _par_valeur(Couples couples, int maximum = MAX_COUCHEES);

// Whether a row counts: the series that leave rows out test them where they are rather than
// copying the others. None: every row counts.
using Garde = std::function<bool(const Json&)>;
// A row whose "statut" is not a cancelled or refunded one: what `sans_annules` keeps.
inline bool non_annulee(const Json& ligne) {
    const Json& statut = valeurs::champ(ligne, "statut");
    // Only a text can name a cancelled status.
    if (!statut.is_string()) return true;
    const std::string& s = statut.get_ref<const std::string&>();
    return s != "annulee" && s != "annule" && s != "remboursee" && s != "rembourse";
}
// `par_mois_empile` and `repartition_bornee` over the rows `garder` keeps.
Donnees par_mois_empile_si(Garde garder, const Lignes& lignes, const QString& cle_date, const QString& cle_serie,
                           const QString& cle_valeur = {}, int mois = 12,
                           std::optional<QDate> aujourdhui = std::nullopt, int series_max = 6);
Donnees repartition_bornee_si(Garde garder, const Lignes& lignes, const QString& cle, const QString& cle_valeur = {},
                              int maximum = MAX_COUCHEES, const QString& nom = {},
                              const QString& ton = QStringLiteral("accent"), const QString& unite = {});

// The catalogue's series shipped with the product, under their names: the money, pupil and
// enrolment families, and the absence, mark and lesson families.
std::vector<std::pair<QString, FonctionSerie>> series_du_bureau();
std::vector<std::pair<QString, FonctionSerie>> series_scolaires();

}  // namespace series::interne
