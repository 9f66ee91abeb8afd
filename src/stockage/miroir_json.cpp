// The JSON text of the mirror's stored rows, written and read in one pass.
#include "stockage/miroir.h"

#include "socle/valeurs.h"
#include "stockage/decodages.h"
#include "stockage/miroir_interne.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <system_error>

namespace miroir {

namespace {

// ---- the JSON of stored rows, written and read without detours ----
//
// A page of a pull is written and a list screen reads thousands of rows: these two spend most of
// their time turning rows into text and back, so they do it in one pass. Anything unusual (an
// invalid UTF-8 sequence, a deep nesting, a malformed text) goes through the general library,
// which gives the same result or the same failure.

size_t longueur_utf8(std::string_view s, size_t i) {
    // Gives the length in bytes (2 to 4) of the sequence that starts at `i`, or 0 when it is not
    // valid UTF-8. Plain ASCII gives 0 too, so `ecrire_chaine` and `chaine` call it only for a
    // byte of 0x80 or more.
    const auto c = static_cast<unsigned char>(s[i]);
    // The bound is tested before the byte is read, so a sequence cut off by the end of the text
    // gives 0 and nothing past the view is touched.
    auto suite = [&](size_t k) { return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80; };
    // 0xC0 and 0xC1 are left out: they could only start an overlong form of an ASCII character.
    if (c >= 0xC2 && c <= 0xDF) return suite(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!suite(1) || !suite(2)) return 0;
        const auto d = static_cast<unsigned char>(s[i + 1]);
        if (c == 0xE0 && d < 0xA0) return 0;   // overlong
        if (c == 0xED && d >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!suite(1) || !suite(2) || !suite(3)) return 0;
        const auto d = static_cast<unsigned char>(s[i + 1]);
        // With 0xF0 a second byte under 0x90 would be an overlong form; with 0xF4 one of 0x90 or
        // more would pass U+10FFFF, the last code point.
        if (c == 0xF0 && d < 0x90) return 0;
        if (c == 0xF4 && d >= 0x90) return 0;
        return 4;
    }
    return 0;
}

constexpr char HEX[] = "0123456789abcdef";

// Bytes that a JSON string cannot hold as they are (controls, quote, backslash), or that start a
// UTF-8 sequence to be checked.
constexpr std::array<bool, 256> SPECIAUX = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
    return t;
}();

// Ordinary characters are not copied one by one: `debut` marks the start of a run that is appended
// whole at the next escape or at the end. On false, `sortie` holds an opening quote and perhaps a
// part of the text, so the caller must throw that away, as `ecrire_ligne` does.
bool ecrire_chaine(std::string& sortie, std::string_view s) {
    sortie.push_back('"');
    const char* p = s.data();
    const char* const fin = p + s.size();
    const char* debut = p;
    while (p < fin) {
        if (!SPECIAUX[static_cast<unsigned char>(*p)]) {
            ++p;
            continue;
        }
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x80) {
            const size_t n = longueur_utf8(std::string_view(p, static_cast<size_t>(fin - p)), 0);
            if (n == 0) return false;
            // A valid sequence stays in the current run and is copied with it, as it is; `debut`
            // must not move here.
            p += n;
            continue;
        }
        // The run before the character goes out first, then its escape. For a"b: the a is
        // appended, then the escaped quote, and `debut` restarts at b.
        sortie.append(debut, p);
        switch (c) {
        case '"': sortie += "\\\""; break;
        case '\\': sortie += "\\\\"; break;
        case '\b': sortie += "\\b"; break;
        case '\f': sortie += "\\f"; break;
        case '\n': sortie += "\\n"; break;
        case '\r': sortie += "\\r"; break;
        case '\t': sortie += "\\t"; break;
        default:
            sortie += "\\u00";
            sortie.push_back(HEX[c >> 4]);
            sortie.push_back(HEX[c & 0xF]);
        }
        ++p;
        debut = p;
    }
    sortie.append(debut, fin);
    sortie.push_back('"');
    return true;
}

template <class N> void ecrire_entier(std::string& sortie, N n) {
    // The longest 64-bit integers, signed or unsigned, take 20 characters, so the conversion
    // cannot run out of room. `to_chars` writes no final zero, hence the append up to `r.ptr`.
    char tampon[24];
    const auto r = std::to_chars(tampon, tampon + sizeof tampon, n);
    sortie.append(tampon, r.ptr);
}

// Appends the value to `sortie` in compact form, calling itself for members and elements. A false
// from any string, key or value, goes straight up through every level to `ecrire_ligne`, and
// nothing written so far is taken back.
bool ecrire_valeur(std::string& sortie, const Json& v) {
    switch (v.type()) {
    case Json::value_t::object: {
        sortie.push_back('{');
        bool premier = true;
        for (const auto& [cle, valeur] : v.get_ref<const Json::object_t&>()) {
            if (!premier) sortie.push_back(',');
            premier = false;
            if (!ecrire_chaine(sortie, cle)) return false;
            sortie.push_back(':');
            if (!ecrire_valeur(sortie, valeur)) return false;
        }
        sortie.push_back('}');
        return true;
    }
    case Json::value_t::array: {
        sortie.push_back('[');
        bool premier = true;
        for (const auto& e : v.get_ref<const Json::array_t&>()) {
            if (!premier) sortie.push_back(',');
            premier = false;
            if (!ecrire_valeur(sortie, e)) return false;
        }
        sortie.push_back(']');
        return true;
    }
    case Json::value_t::string: return ecrire_chaine(sortie, v.get_ref<const std::string&>());
    case Json::value_t::null: sortie += "null"; return true;
    case Json::value_t::boolean: sortie += v.get<bool>() ? "true" : "false"; return true;
    case Json::value_t::number_integer: ecrire_entier(sortie, v.get<long long>()); return true;
    case Json::value_t::number_unsigned: ecrire_entier(sortie, v.get<unsigned long long>()); return true;
    // Mostly the decimal numbers: the library chooses their digits, so that they read the same
    // whichever way the row was written.
    default: sortie += v.dump(-1, ' ', false, Json::error_handler_t::replace); return true;
    }
}

}  // namespace

namespace interne {

bool ecrire_ligne(const Json& ligne, std::string& sortie) {
    sortie.clear();
    // The caller's string is reused from row to row if it wishes: `clear` drops the old text, and
    // the reservation spares the first small reallocations.
    sortie.reserve(1024);
    if (ecrire_valeur(sortie, ligne)) return true;
    // The assignment replaces the partial text left by the failed pass. With the `replace`
    // handler, invalid bytes become U+FFFD instead of raising an exception, so the text can be
    // used even though the result is false.
    sortie = ligne.dump(-1, ' ', false, Json::error_handler_t::replace);
    return false;
}

// `ligne` must be an object, otherwise `get_ref` throws. `valeurs` must already have at least as
// many places as `cles`: it is filled with nulls here but never resized. The pointers found point
// into `ligne`, so they hold only while the row lives and is not changed.
ChampsDeLigne champs_de(const Json& ligne, const std::vector<std::string_view>& cles,
                        std::vector<const Json*>& valeurs) {
    ChampsDeLigne c;
    std::fill(valeurs.begin(), valeurs.end(), nullptr);
    for (const auto& [cle, valeur] : ligne.get_ref<const Json::object_t&>()) {
        // The length of the key picks the one name it could be, so most keys of a row cost no text
        // comparison. A new name must go under the case of its exact length: "updated_at" has 10
        // characters.
        switch (cle.size()) {
        case 2:
            if (cle == "id" && !c.id) c.id = &valeur;
            break;
        case 5:
            if (cle == "ecole" && !c.ecole) c.ecole = &valeur;
            break;
        case 6:
            if (cle == "ecoles" && !c.ecoles) c.ecoles = &valeur;
            break;
        case 8:
            if (cle == "ecole_id" && !c.ecole_id) c.ecole_id = &valeur;
            break;
        case 9:
            if (cle == "par_annee" && !c.par_annee) c.par_annee = &valeur;
            break;
        case 14:
            if (cle == "annee_scolaire" && !c.annee_scolaire) c.annee_scolaire = &valeur;
            break;
        case 16:
            if (cle == "annees_scolaires" && !c.annees_scolaires) c.annees_scolaires = &valeur;
            break;
        case 10:
            if (cle == "updated_at" && !c.mise_a_jour) c.mise_a_jour = &valeur;
            break;
        default: break;
        }
        // Runs for every key, also those found above, since a name such as `annee_scolaire` can be
        // both a field and a key column. The search stops at the first match, so a name listed
        // twice in `cles` would fill only its first place.
        for (size_t k = 0; k < cles.size(); ++k) {
            if (cles[k].size() == cle.size() && cles[k] == cle) {
                if (!valeurs[k]) valeurs[k] = &valeur;
                break;
            }
        }
    }
    return c;
}

namespace {

// The texts of a list as the columns keep them: each preceded and followed by the separator.
void ajouter_a_la_liste(std::string& liste, std::string_view texte) {
    if (liste.empty()) liste.push_back(LISTE_SEPARATEUR);
    liste += texte;
    liste.push_back(LISTE_SEPARATEUR);
}

}  // namespace

std::optional<std::string> liste_des_ecoles(const ChampsDeLigne& champs) {
    // No key and an empty list are different answers: a row without `ecoles` gives no list at all,
    // while one with an empty array gives the separator alone.
    if (!champs.ecoles) return std::nullopt;
    // The key is there: the row is of the schools it names (none, when it names no text).
    std::string liste(1, LISTE_SEPARATEUR);
    const Json& e = *champs.ecoles;
    // A single text counts as a list of one. With | standing for the separator, "A" gives |A| and
    // ["A", 3, "B"] gives |A|B|, the number being passed over.
    if (e.is_string()) {
        ajouter_a_la_liste(liste, e.get_ref<const std::string&>());
    } else if (e.is_array() || e.is_object()) {
        for (const Json& v : e) {
            if (v.is_string()) ajouter_a_la_liste(liste, v.get_ref<const std::string&>());
        }
    }
    return liste;
}

std::optional<std::string> liste_des_annees(const ChampsDeLigne& champs) {
    std::string liste;
    // Tells "no year named" (no list) from "years named, but none of them a text" (a list without
    // entries); the emptiness of `liste` could not tell them apart.
    bool nommees = false;
    if (champs.annee_scolaire && !champs.annee_scolaire->is_null()) {
        // A year of its own: the other years it is of name themselves in their entry, or, for a
        // row without `par_annee`, in a list that names its own year too.
        const Json& sienne = *champs.annee_scolaire;
        // The list counts only when it contains the row's own year. With own year 2024 and the
        // list [2023, 2024], all texts, the result is |2023|; with the list [2023] alone there is
        // none. The own year is skipped because it is already in its own field.
        if (!champs.par_annee && champs.annees_scolaires && champs.annees_scolaires->is_array() && sienne.is_string() &&
            std::find(champs.annees_scolaires->begin(), champs.annees_scolaires->end(), sienne) !=
                champs.annees_scolaires->end()) {
            for (const Json& v : *champs.annees_scolaires) {
                if (!v.is_string() || v == sienne) continue;
                nommees = true;
                ajouter_a_la_liste(liste, v.get_ref<const std::string&>());
            }
        }
        if (!champs.par_annee || !champs.par_annee->is_object()) {
            if (!nommees) return std::nullopt;
            return liste;
        }
        // For own year 2024, an entry "2025" whose `annee_scolaire` is "2025" is listed; an entry
        // "2023" without that key, or naming another year, is not.
        for (const auto& [annee, entree] : champs.par_annee->get_ref<const Json::object_t&>()) {
            if (!entree.is_object()) continue;
            const auto sienne = entree.find("annee_scolaire");
            if (sienne != entree.end() && sienne->is_string() && sienne->get_ref<const std::string&>() == annee) {
                nommees = true;
                ajouter_a_la_liste(liste, annee);
            }
        }
        if (!nommees) return std::nullopt;
        return liste;
    }
    // From here the row has no year of its own (key missing or null), and the two sources are
    // added together. A year named by both is written twice, which does not change what `sql_dans`
    // finds.
    if (champs.annees_scolaires && champs.annees_scolaires->is_array() && !champs.annees_scolaires->empty()) {
        nommees = true;
        for (const Json& v : *champs.annees_scolaires) {
            if (v.is_string()) ajouter_a_la_liste(liste, v.get_ref<const std::string&>());
        }
    }
    if (champs.par_annee && champs.par_annee->is_object() && !champs.par_annee->empty()) {
        nommees = true;
        for (const auto& annee : champs.par_annee->get_ref<const Json::object_t&>()) {
            ajouter_a_la_liste(liste, annee.first);
        }
    }
    if (!nommees) return std::nullopt;
    // Years were given but none was a text, as in [7]: the list becomes the separator alone, as
    // for schools, and not a missing list.
    if (liste.empty()) liste.push_back(LISTE_SEPARATEUR);
    return liste;
}

std::optional<std::string> liste_des_ecoles(const Json& ligne) {
    if (!ligne.is_object()) return std::nullopt;
    // An empty vector fits the empty `cles`: only the fixed fields are wanted. The pointers are
    // used before `ligne` can go away.
    std::vector<const Json*> aucune;
    return liste_des_ecoles(champs_de(ligne, {}, aucune));
}

std::optional<std::string> liste_des_annees(const Json& ligne) {
    if (!ligne.is_object()) return std::nullopt;
    std::vector<const Json*> aucune;
    return liste_des_annees(champs_de(ligne, {}, aucune));
}

std::string texte_utf8(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    return json::utf8(valeurs::texte(v));
}

}  // namespace interne

namespace {

// A recursive reader over a text it does not own, which must outlive it. Its methods share one
// position, `p_`, that only moves forward. False means "give up": position and output are then
// left half done, and `lire_ligne` starts again from the beginning with the library. One object
// therefore reads one document, once.
class Lecteur {
public:
    explicit Lecteur(std::string_view texte) : p_(texte.data()), fin_(texte.data() + texte.size()) {}

    bool document(Json& sortie) {
        espaces();
        if (!valeur(sortie, 0)) return false;
        espaces();
        // Anything but blanks after the value is refused, as in {} x.
        return p_ == fin_;
    }

private:
    // Bounds the recursion and so the stack used: 64 containers inside one another are read here,
    // a 65th sends the whole text to the library.
    static constexpr int PROFONDEUR_MAX = 64;

    void espaces() {
        while (p_ < fin_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool litteral(std::string_view mot) {
        // The length is compared first, so `memcmp` stays within the text. What follows the word
        // is not looked at: in [truex] the x is refused by the array, which expects a comma or its
        // bracket.
        if (static_cast<size_t>(fin_ - p_) < mot.size() || std::memcmp(p_, mot.data(), mot.size()) != 0) return false;
        p_ += mot.size();
        return true;
    }

    static int hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool quatre(unsigned& v) {
        // `p_` moves only when all four digits are good. 00e9 gives 0xE9.
        if (fin_ - p_ < 4) return false;
        v = 0;
        for (int k = 0; k < 4; ++k) {
            const int h = hex(p_[k]);
            if (h < 0) return false;
            v = (v << 4) | static_cast<unsigned>(h);
        }
        p_ += 4;
        return true;
    }

    static void coder(std::string& s, unsigned cp) {
        // `chaine` has already joined or refused surrogates, so the code point is a real
        // character. For 0xE9 the second branch gives 0xC3 (0xC0 with 3) then 0xA9 (0x80 with
        // 0x29).
        if (cp < 0x80) {
            s.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            s.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            s.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            s.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }

    // At the opening quote.
    bool chaine(std::string& s) {
        ++p_;
        const char* debut = p_;
        while (p_ < fin_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                s.append(debut, p_);
                ++p_;
                return true;
            }
            // JSON forbids raw control characters within a string; they must be escaped.
            if (c < 0x20) return false;
            if (c >= 0x80) {
                const size_t n = longueur_utf8(std::string_view(p_, static_cast<size_t>(fin_ - p_)), 0);
                if (n == 0) return false;
                p_ += n;
                continue;
            }
            if (c != '\\') {
                ++p_;
                continue;
            }
            s.append(debut, p_);
            ++p_;
            if (p_ >= fin_) return false;
            // The letter after the backslash is passed at once, so `quatre` finds `p_` on the
            // first hex digit.
            switch (*p_++) {
            case '"': s.push_back('"'); break;
            case '\\': s.push_back('\\'); break;
            case '/': s.push_back('/'); break;
            case 'b': s.push_back('\b'); break;
            case 'f': s.push_back('\f'); break;
            case 'n': s.push_back('\n'); break;
            case 'r': s.push_back('\r'); break;
            case 't': s.push_back('\t'); break;
            case 'u': {
                unsigned cp = 0;
                if (!quatre(cp)) return false;
                // Characters beyond U+FFFF are written as two escapes, a high half then a low one.
                // A half without its partner is no character, and the text goes to the library.
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    unsigned bas = 0;
                    if (fin_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                    p_ += 2;
                    if (!quatre(bas) || bas < 0xDC00 || bas > 0xDFFF) return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (bas - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    return false;
                }
                coder(s, cp);
                break;
            }
            default: return false;
            }
            // The next run starts after the whole escape, so none of its characters is copied as
            // text.
            debut = p_;
        }
        return false;
    }

    bool nombre(Json& sortie) {
        const char* debut = p_;
        const bool negatif = *p_ == '-';
        if (negatif) ++p_;
        if (p_ >= fin_) return false;
        // A zero stands alone before the point or exponent. In 012 only the 0 is taken, and the
        // caller then refuses the 1 that follows.
        if (*p_ == '0') {
            ++p_;
        } else if (*p_ >= '1' && *p_ <= '9') {
            while (p_ < fin_ && *p_ >= '0' && *p_ <= '9') ++p_;
        } else {
            return false;
        }
        bool reel = false;
        if (p_ < fin_ && *p_ == '.') {
            reel = true;
            ++p_;
            if (p_ >= fin_ || *p_ < '0' || *p_ > '9') return false;
            while (p_ < fin_ && *p_ >= '0' && *p_ <= '9') ++p_;
        }
        if (p_ < fin_ && (*p_ == 'e' || *p_ == 'E')) {
            reel = true;
            ++p_;
            if (p_ < fin_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ >= fin_ || *p_ < '0' || *p_ > '9') return false;
            while (p_ < fin_ && *p_ >= '0' && *p_ <= '9') ++p_;
        }
        // The type follows the sign: negative integers are stored signed, the others unsigned. One
        // that does not fit in 64 bits falls through to the reading as a double:
        // 18446744073709551616 is one more than the unsigned maximum.
        if (!reel) {
            if (negatif) {
                long long n = 0;
                const auto r = std::from_chars(debut, p_, n);
                if (r.ec == std::errc() && r.ptr == p_) {
                    sortie = n;
                    return true;
                }
            } else {
                unsigned long long n = 0;
                const auto r = std::from_chars(debut, p_, n);
                if (r.ec == std::errc() && r.ptr == p_) {
                    sortie = n;
                    return true;
                }
            }
        }
        double d = 0;
        const auto r = std::from_chars(debut, p_, d);
        if (r.ptr != p_ || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range)) return false;
        if (r.ec == std::errc::result_out_of_range) return false;  // left to the library's own rule
        sortie = d;
        return true;
    }

    // `profondeur` is the number of containers around this value, 0 for the row itself. The first
    // character decides the kind; whatever starts none of the others is tried as a number.
    bool valeur(Json& sortie, int profondeur) {
        if (p_ >= fin_) return false;
        switch (*p_) {
        case '{': {
            if (profondeur >= PROFONDEUR_MAX) return false;
            ++p_;
            sortie = Json(Json::value_t::object);
            auto& objet = sortie.get_ref<Json::object_t&>();
            // Growing the members one by one would copy every key at each reallocation (the keys
            // are constant): room for the usual row at the top, a few members below.
            objet.reserve(profondeur == 0 ? 40 : 4);
            espaces();
            // The empty object is settled before the loop, because the loop requires a key on each
            // turn. That is also what refuses a comma before the closing brace.
            if (p_ < fin_ && *p_ == '}') {
                ++p_;
                return true;
            }
            while (true) {
                espaces();
                if (p_ >= fin_ || *p_ != '"') return false;
                std::string cle;
                if (!chaine(cle)) return false;
                espaces();
                if (p_ >= fin_ || *p_ != ':') return false;
                ++p_;
                espaces();
                Json v;
                if (!valeur(v, profondeur + 1)) return false;
                auto [it, neuf] = objet.emplace(std::move(cle), std::move(v));
                // `emplace` does not replace the value of a key already present, so the last value
                // is put in by hand: {"a":1,"a":2} ends with a at 2.
                if (!neuf) it->second = std::move(v);
                espaces();
                if (p_ >= fin_) return false;
                if (*p_ == ',') {
                    ++p_;
                    continue;
                }
                if (*p_ == '}') {
                    ++p_;
                    return true;
                }
                return false;
            }
        }
        case '[': {
            if (profondeur >= PROFONDEUR_MAX) return false;
            ++p_;
            sortie = Json(Json::value_t::array);
            auto& liste = sortie.get_ref<Json::array_t&>();
            espaces();
            if (p_ < fin_ && *p_ == ']') {
                ++p_;
                return true;
            }
            while (true) {
                espaces();
                // The element is made first and read in place, which saves a move. The reference
                // to it holds during the reading, since deeper calls add only to their own
                // containers.
                liste.emplace_back();
                if (!valeur(liste.back(), profondeur + 1)) return false;
                espaces();
                if (p_ >= fin_) return false;
                if (*p_ == ',') {
                    ++p_;
                    continue;
                }
                if (*p_ == ']') {
                    ++p_;
                    return true;
                }
                return false;
            }
        }
        case '"': {
            std::string s;
            if (!chaine(s)) return false;
            sortie = std::move(s);
            return true;
        }
        case 't':
            if (!litteral("true")) return false;
            sortie = true;
            return true;
        case 'f':
            if (!litteral("false")) return false;
            sortie = false;
            return true;
        case 'n':
            if (!litteral("null")) return false;
            sortie = nullptr;
            return true;
        default: return nombre(sortie);
        }
    }

    const char* p_;
    const char* fin_;
};

}  // namespace

namespace {

// Shared by the whole process and atomic because `lire_ligne` runs on several decoding threads at
// once. Relaxed order is enough: it is a plain count, and no other data is published through it.
std::atomic<long long> decodees{0};

}  // namespace

long long lignes_decodees() { return decodees.load(std::memory_order_relaxed); }

namespace interne {

void compter_les_decodages(long long n) { decodees.fetch_add(n, std::memory_order_relaxed); }

Json lire_ligne(std::string_view texte) {
    // Counted before the decoding, so a row whose text turns out to be unreadable counts too, and
    // one that needs the library counts once.
    compter_les_decodages(1);
    Json resultat;
    if (Lecteur(texte).document(resultat)) return resultat;
    // Reads again from the start what the quick reader gave up on; the half-built `resultat` is
    // dropped. A malformed text throws here, and when that happens on a decoding thread,
    // `Decodage` keeps the first exception and `finir` throws it again to the reader.
    return Json::parse(texte.begin(), texte.end());
}

}  // namespace interne

}  // namespace miroir
