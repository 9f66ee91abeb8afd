/*
 * Checks and rewrites the JSON values of a write, one field at a time. `lire` walks the keys of a
 * body, finds the field each one names and hands a copy of its value to `normaliser`, which either
 * puts it in the form the instance keeps or returns a sentence for the user. The helpers before
 * them judge plain text and numbers and keep no state between calls. A blank text becomes null for
 * numbers, dates, times and references, but stays as sent for texts.
 */
#include "donnees/regles.h"

#include "serveur/temps.h"

#include <charconv>
#include <cmath>

namespace instance::regles {

namespace {

bool blanc(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The result is a view into the caller's text, which must outlive it; a text of blanks alone gives
// an empty view.
std::string_view rogner(std::string_view t) {
    while (!t.empty() && blanc(t.front())) t.remove_prefix(1);
    while (!t.empty() && blanc(t.back())) t.remove_suffix(1);
    return t;
}

// Checks the calendar as well as the shape. The length is tested first, so the reads at 4 and 7
// stay inside the text, and a date followed by a time is refused.
bool date_valable(std::string_view t) {
    int a, m, j;
    if (t.size() != 10 || t[4] != '-' || t[7] != '-' || !temps::lire_chiffres(t, 0, 4, a) ||
        !temps::lire_chiffres(t, 5, 2, m) || !temps::lire_chiffres(t, 8, 2, j))
        return false;
    static const int jours[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || j < 1) return false;
    const bool bissextile = (a % 4 == 0 && a % 100 != 0) || a % 400 == 0;
    // For 2024-02-29 the bound is 28 + 1, so it passes; 2023 and 1900 are not leap years and stop
    // at 28.
    return j <= jours[m - 1] + (m == 2 && bissextile ? 1 : 0);
}

// Takes HH:MM or HH:MM:SS; without seconds `s` stays 0 and passes the last test. "23:59:59" is
// accepted, "24:00" is not.
bool heure_valable(std::string_view t) {
    int h, m, s = 0;
    if ((t.size() != 5 && t.size() != 8) || t[2] != ':' || !temps::lire_chiffres(t, 0, 2, h) ||
        !temps::lire_chiffres(t, 3, 2, m))
        return false;
    if (t.size() == 8 && (t[5] != ':' || !temps::lire_chiffres(t, 6, 2, s))) return false;
    return h <= 23 && m <= 59 && s <= 59;
}

// A text must be a number from end to end once trimmed: "12.5" and "1e3" are read, "12,5" and "12
// kg" are not. `from_chars` also reads "inf" and "nan", hence the test for a finite value.
std::optional<double> nombre(const Json& v) {
    if (v.is_number()) return v.get<double>();
    if (!v.is_string()) return std::nullopt;
    const std::string_view t = rogner(v.get_ref<const std::string&>());
    if (t.empty()) return std::nullopt;
    double d = 0;
    const auto [fin, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
    if (ec != std::errc() || fin != t.data() + t.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

// `to_chars` ignores the locale, so the separator is a point everywhere. The caller's limit of
// 1e15 takes at most 18 characters with sign and point, which leaves the buffer room for some
// forty decimals.
std::string fixe(double d, int decimales) {
    char tampon[64];
    const auto r = std::to_chars(tampon, tampon + sizeof tampon, d, std::chars_format::fixed, decimales);
    if (r.ec != std::errc()) return "0";
    return std::string(tampon, r.ptr);
}

bool dans(const Choix& choix, const std::string& code) {
    for (const auto& [c, l] : choix)
        if (c == code) return true;
    return false;
}

}  // namespace

// Numbers and booleans are never empty: 0 and false are values someone gave.
bool vide(const Json& v) {
    if (v.is_null()) return true;
    if (v.is_string()) return rogner(v.get_ref<const std::string&>()).empty();
    if (v.is_array() || v.is_object()) return v.empty();
    return false;
}

bool identifiant_valable(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

// A returned text is a refusal, `nullopt` an acceptance. Null is accepted for every kind, even
// when the field is required, so the caller has to check for missing values.
std::optional<std::string> normaliser(const Champ& c, Json& v) {
    // A list or an object is no value of a single field: refused at its field rather than read as
    // an empty one, so that no write clears a field by a value of another kind.
    const bool composee = v.is_array() || v.is_object();
    switch (c.genre) {
    case Genre::texte:
    case Genre::texte_long:
    case Genre::markdown:
    case Genre::photo:
        if (v.is_null() || v.is_string()) return std::nullopt;
        if (v.is_number()) {
            v = json::compact(v);
            return std::nullopt;
        }
        return "Un texte est attendu.";
    case Genre::entier: {
        if (composee || v.is_boolean()) return "Un nombre entier est attendu.";
        if (vide(v)) {
            v = nullptr;
            return std::nullopt;
        }
        const auto d = nombre(v);
        // Below 9.0e15 a double still holds each whole number exactly and the cast cannot
        // overflow. "12.0" becomes 12, while 12.5 is refused.
        if (!d || std::floor(*d) != *d || std::fabs(*d) > 9.0e15) return "Un nombre entier est attendu.";
        v = static_cast<long long>(*d);
        return std::nullopt;
    }
    case Genre::decimal: {
        if (composee || v.is_boolean()) return "Un nombre est attendu.";
        if (vide(v)) {
            v = nullptr;
            return std::nullopt;
        }
        const auto d = nombre(v);
        if (!d || std::fabs(*d) > 1.0e15) return "Un nombre est attendu.";
        // With two decimals, 7 becomes "7.00" and 12.346 becomes "12.35".
        v = fixe(*d, c.decimales);
        return std::nullopt;
    }
    case Genre::date:
    case Genre::date_facultative:
        if (!composee && vide(v)) {
            v = nullptr;
            return std::nullopt;
        }
        // The text is not trimmed here: a date with a space around it is refused.
        if (v.is_string() && date_valable(v.get_ref<const std::string&>())) return std::nullopt;
        return "Une date de la forme AAAA-MM-JJ est attendue.";
    case Genre::heure:
        if (!composee && vide(v)) {
            v = nullptr;
            return std::nullopt;
        }
        if (v.is_string() && heure_valable(v.get_ref<const std::string&>())) return std::nullopt;
        return "Une heure de la forme HH:MM est attendue.";
    case Genre::booleen:
        // Yes or no: an empty text, list or object is neither (a null is judged by the write: a
        // creation leaves the field unset, a change does not clear it).
        if (v.is_null() || v.is_boolean()) return std::nullopt;
        if (v.is_number_integer() && (v.get<long long>() == 0 || v.get<long long>() == 1)) {
            v = v.get<long long>() == 1;
            return std::nullopt;
        }
        if (v.is_string() && (v == "true" || v == "false")) {
            v = v == "true";
            return std::nullopt;
        }
        return "Oui ou non est attendu (true ou false).";
    case Genre::choix: {
        if (v.is_null()) return std::nullopt;
        if (!v.is_string()) return "Un code parmi les choix proposés est attendu.";
        const std::string& code = v.get_ref<const std::string&>();
        // A field that declares no choices takes any code. An empty code passes as "nothing
        // chosen" unless the field is required.
        if (c.choix.empty() || dans(c.choix, code) || (code.empty() && !c.requis)) return std::nullopt;
        return "« " + code + " » n'est pas un choix possible.";
    }
    case Genre::ref:
        if (composee) return "L'identifiant d'un élément est attendu.";
        if (vide(v)) {
            v = nullptr;
            return std::nullopt;
        }
        // An identifier sent as a number is kept as text, 7 as "7", so that it has the same form
        // as the others.
        if (v.is_number_integer()) v = std::to_string(v.get<long long>());
        if (v.is_string()) return std::nullopt;
        return "L'identifiant d'un élément est attendu.";
    case Genre::refs:
        if (v.is_null()) {
            v = Json::array();
            return std::nullopt;
        }
        if (!v.is_array()) return "Une liste est attendue.";
        for (Json& e : v) {
            if (e.is_number_integer()) e = std::to_string(e.get<long long>());
            if (!e.is_string()) return "Une liste d'identifiants est attendue.";
            // Codes are checked here only when the list points to no resource; with a target, the
            // items are identifiers and their form alone is judged.
            if (c.cible.empty() && !c.choix.empty() && !dans(c.choix, e.get_ref<const std::string&>()))
                return "« " + e.get<std::string>() + " » n'est pas un choix possible.";
        }
        return std::nullopt;
    }
    return std::nullopt;
}

Json lire(const Ressource& r, const Json& corps, Json& champs) {
    if (!corps.is_object()) return corps;
    Json lu = corps;
    for (auto it = lu.begin(); it != lu.end(); ++it) {
        const Champ* c = r.champ(it.key());
        if (!c) continue;
        Json valeur = it.value();
        // `normaliser` gets a copy because a refused list may already have some of its items
        // turned into text; the copy is dropped and the body keeps what was sent.
        if (const auto plainte = normaliser(*c, valeur)) {
            champs[it.key()] = Json::array({*plainte});
            continue;
        }
        it.value() = std::move(valeur);
    }
    return lu;
}

}  // namespace instance::regles
