/*
 * Holds the instance's currency symbol and payment modes in two file-level variables, which
 * `definir` replaces and the other functions read. No lock guards them, so calls must stay on one
 * thread. Until `definir` is called, the defaults apply.
 */
#include "socle/monnaie.h"

#include "socle/valeurs.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace monnaie {

namespace {

// The modes proposed when the instance serves none, in the order of TOUS_LES_MODES.
const QStringList MODES_PAR_DEFAUT = {QStringLiteral("especes"),      QStringLiteral("wave"),
                                      QStringLiteral("orange_money"), QStringLiteral("moov_money"),
                                      QStringLiteral("virement"),     QStringLiteral("cheque")};

// Filtering `TOUS_LES_MODES` gives the defaults its labels and its order; `mtn_money` and
// `free_money` are left out.
Modes modes_par_defaut() {
    Modes modes;
    for (const auto& mode : TOUS_LES_MODES)
        if (MODES_PAR_DEFAUT.contains(mode.first)) modes.append(mode);
    return modes;
}

QString symbole_courant = QStringLiteral("F");
Modes modes_courants = modes_par_defaut();

// The text of an item of a mode: a missing, null or empty value gives "".
QString texte_de_mode(const Json& valeur) {
    // Numbers and booleans are turned into text even if `vide` counts them as empty, so a code of
    // 0 is not lost here.
    return valeurs::vide(valeur) && !valeur.is_number() && !valeur.is_boolean() ? QString() : valeurs::texte(valeur);
}

}  // namespace

void definir(const QString& symbole, const Json& modes) {
    const QString s = valeurs::sans_blancs(symbole);
    symbole_courant = s.isEmpty() ? QStringLiteral("F") : s;

    // The new list replaces the old one whole: nothing of an earlier call remains.
    Modes lus;
    if (modes.is_array()) {
        for (const Json& element : modes) {
            QString code;
            QString libelle;
            if (element.is_object()) {
                code = texte_de_mode(valeurs::champ(element, "code"));
                libelle = texte_de_mode(valeurs::champ(element, "libelle"));
            } else if (element.is_array() && element.size() >= 2) {
                code = texte_de_mode(element[0]);
                libelle = texte_de_mode(element[1]);
            } else {
                continue;  // neither a record nor a pair: nothing to read
            }
            // A mode is identified by its code, so one without a code is dropped; one without a
            // label shows its code.
            if (code.isEmpty()) continue;
            lus.append({code, libelle.isEmpty() ? code : libelle});
        }
    }
    modes_courants = lus.isEmpty() ? modes_par_defaut() : lus;
}

QString symbole() { return symbole_courant; }

QString symbole_long() { return symbole_courant == QStringLiteral("F") ? QStringLiteral("F CFA") : symbole_courant; }

QString unite() { return QStringLiteral(" ") + symbole_courant; }

QString francs(const Json& valeur) {
    long long entier = 0;
    if (valeur.is_number_integer()) {
        // An unsigned value above LLONG_MAX is capped, since converting it would wrap to a
        // negative amount.
        entier = valeur.is_number_unsigned()
                     ? static_cast<long long>(std::min<std::uint64_t>(valeur.get<std::uint64_t>(), LLONG_MAX))
                     : valeur.get<long long>();
    } else if (valeur.is_number_float()) {
        const double d = std::trunc(valeur.get<double>());
        // Converting an out-of-range double to an integer is undefined, so large values are capped
        // first; NaN and infinities leave 0.
        if (std::isfinite(d)) entier = d >= 9.2e18 ? LLONG_MAX : d <= -9.2e18 ? LLONG_MIN : static_cast<long long>(d);
    }
    const bool negatif = entier < 0;
    // The magnitude as unsigned, so that LLONG_MIN has one too.
    unsigned long long reste =
        negatif ? 0ULL - static_cast<unsigned long long>(entier) : static_cast<unsigned long long>(entier);
    QString chiffres = QString::number(reste);
    QString groupe;
    for (qsizetype i = 0; i < chiffres.size(); ++i) {
        // A space goes in wherever the digits left are a multiple of three: in 1234567, before the
        // 2 (six left) and the 5 (three left).
        if (i > 0 && (chiffres.size() - i) % 3 == 0) groupe += QLatin1Char(' ');
        groupe += chiffres[i];
    }
    return (negatif ? QStringLiteral("-") : QString()) + groupe + QLatin1Char(' ') + symbole_courant;
}

Json modes_connus() {
    Json liste = Json::array();
    for (const auto& mode : modes_courants)
        liste.push_back(Json::array({json::utf8(mode.first), json::utf8(mode.second)}));
    return liste;
}

Modes modes_proposes(const QString& courant) {
    if (courant.isEmpty()) return modes_courants;
    for (const auto& mode : modes_courants)
        if (mode.first == courant) return modes_courants;
    // Works on a copy: the appended mode serves this form only and does not enter the current
    // modes.
    Modes modes = modes_courants;
    // A known code takes its usual label (`mtn_money` gives « MTN Mobile Money »); an unknown one
    // is shown as it is.
    QString libelle = courant;
    for (const auto& mode : TOUS_LES_MODES)
        if (mode.first == courant) libelle = mode.second;
    modes.append({courant, libelle});
    return modes;
}

}  // namespace monnaie
