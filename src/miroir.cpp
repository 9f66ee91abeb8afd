#include "miroir.h"

#include "attente.h"
#include "config.h"
#include "geo.h"
#include "recherche.h"
#include "valeurs.h"

#include <QChar>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <system_error>
#include <thread>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <set>

namespace miroir {

namespace {

// ---- the JSON of stored rows, written and read without detours ----
//
// A page of a pull is written and a list screen reads thousands of rows: these two spend most of
// their time turning rows into text and back, so they do it in one pass. Anything unusual (an
// invalid UTF-8 sequence, a deep nesting, a malformed text) goes through the general library,
// which gives the same result or the same failure.

size_t longueur_utf8(std::string_view s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    auto suite = [&](size_t k) { return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF) return suite(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!suite(1) || !suite(2)) return 0;
        const auto d = static_cast<unsigned char>(s[i + 1]);
        if (c == 0xE0 && d < 0xA0) return 0;  // overlong
        if (c == 0xED && d >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!suite(1) || !suite(2) || !suite(3)) return 0;
        const auto d = static_cast<unsigned char>(s[i + 1]);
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
            p += n;
            continue;
        }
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

template <class N>
void ecrire_entier(std::string& sortie, N n) {
    char tampon[24];
    const auto r = std::to_chars(tampon, tampon + sizeof tampon, n);
    sortie.append(tampon, r.ptr);
}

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
    default: sortie += v.dump(-1, ' ', false, Json::error_handler_t::replace); return true;
    }
}

// The row as JSON text, non-ASCII characters as themselves. False when the general library had
// to write it (some text was not valid UTF-8 and was mended on the way).
bool ecrire_ligne(const Json& ligne, std::string& sortie) {
    sortie.clear();
    sortie.reserve(1024);
    if (ecrire_valeur(sortie, ligne)) return true;
    sortie = ligne.dump(-1, ' ', false, Json::error_handler_t::replace);
    return false;
}

// The top-level values the mirror keeps in its own columns, found in one pass over the row.
struct ChampsDeLigne {
    const Json* id = nullptr;
    const Json* ecole = nullptr;
    const Json* ecole_id = nullptr;
    const Json* mise_a_jour = nullptr;
};

// The same pass finds the values of the key columns (`cles`), null when the row lacks the key.
ChampsDeLigne champs_de(const Json& ligne, const std::vector<std::string_view>& cles,
                        std::vector<const Json*>& valeurs) {
    ChampsDeLigne c;
    std::fill(valeurs.begin(), valeurs.end(), nullptr);
    for (const auto& [cle, valeur] : ligne.get_ref<const Json::object_t&>()) {
        switch (cle.size()) {
        case 2:
            if (cle == "id" && !c.id) c.id = &valeur;
            break;
        case 5:
            if (cle == "ecole" && !c.ecole) c.ecole = &valeur;
            break;
        case 8:
            if (cle == "ecole_id" && !c.ecole_id) c.ecole_id = &valeur;
            break;
        case 10:
            if (cle == "updated_at" && !c.mise_a_jour) c.mise_a_jour = &valeur;
            break;
        default: break;
        }
        for (size_t k = 0; k < cles.size(); ++k) {
            if (cles[k].size() == cle.size() && cles[k] == cle) {
                if (!valeurs[k]) valeurs[k] = &valeur;
                break;
            }
        }
    }
    return c;
}

// The text form of a value (a string as it is), as UTF-8.
std::string texte_utf8(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    return json::utf8(valeurs::texte(v));
}

class Lecteur {
public:
    explicit Lecteur(std::string_view texte) : p_(texte.data()), fin_(texte.data() + texte.size()) {}

    bool document(Json& sortie) {
        espaces();
        if (!valeur(sortie, 0)) return false;
        espaces();
        return p_ == fin_;
    }

private:
    static constexpr int PROFONDEUR_MAX = 64;

    void espaces() {
        while (p_ < fin_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool litteral(std::string_view mot) {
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
            debut = p_;
        }
        return false;
    }

    bool nombre(Json& sortie) {
        const char* debut = p_;
        const bool negatif = *p_ == '-';
        if (negatif) ++p_;
        if (p_ >= fin_) return false;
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

Json lire_ligne(std::string_view texte) {
    Json resultat;
    if (Lecteur(texte).document(resultat)) return resultat;
    return Json::parse(texte.begin(), texte.end());
}

// ---- the breathing callback; decoding on several threads ----

constexpr size_t SEUIL_PARALLELE = 1500;
constexpr size_t FILS_DE_DECODAGE = 8;

std::mutex respiration_verrou;
std::shared_ptr<const std::function<void()>>& respiration() {
    static std::shared_ptr<const std::function<void()>> fonction;
    return fonction;
}

std::shared_ptr<const std::function<void()>> respiration_courante() {
    const std::lock_guard<std::mutex> garde(respiration_verrou);
    return respiration();
}

// ---- names ----

bool lettre_ou_chiffre(char32_t c) { return QChar::isLetter(c) || QChar::isNumber(c); }

std::string utf8(const QString& s) { return json::utf8(s); }

bool dans(std::string_view x, const auto& liste) { return std::find(liste.begin(), liste.end(), x) != liste.end(); }

const Position* position_de(std::string_view ressource) {
    for (const auto& p : POSITIONS) {
        if (p.ressource == ressource) return &p;
    }
    return nullptr;
}

const IndexJson* index_de(std::string_view ressource) {
    for (const auto& i : INDEX_JSON) {
        if (i.ressource == ressource) return &i;
    }
    return nullptr;
}

std::string extraction(const std::string& cle) { return "json_extract(charge, '$." + cle + "')"; }

// ---- a quick reading of one plain value of a row, for the sums ----

constexpr const char* FONCTION_VALEUR = "mirevo_valeur";

// The value of a top-level key of a stored row when it is a plain one: a string without escapes,
// an integer of up to 18 digits, true or false, as json_extract gives them. Anything else (no such
// key, null, a decimal number, an escape, an object, a text that is not an object) gives NULL, and
// the caller's json_extract says: this only spares SQLite's parsing of the whole row.
class LectureRapide {
public:
    LectureRapide(const char* texte, size_t n) : p_(texte), fin_(texte + n) {}

    void valeur_de(std::string_view cle, sqlite3_context* ctx) {
        espaces();
        if (!octet('{')) return;
        for (;;) {
            espaces();
            if (p_ >= fin_ || *p_ != '"') return;
            ++p_;
            const char* debut = p_;
            if (!fin_de_chaine()) return;
            const std::string_view nom(debut, static_cast<size_t>(p_ - debut));
            ++p_;
            if (nom.find('\\') != std::string_view::npos) return;
            espaces();
            if (!octet(':')) return;
            espaces();
            if (nom == cle) {
                rendre(ctx);
                return;
            }
            if (!passer(0)) return;
            espaces();
            if (octet(',')) continue;
            return;  // the end of the object, or an unreadable text: json_extract says
        }
    }

private:
    void espaces() {
        while (p_ < fin_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }
    bool octet(char c) {
        if (p_ >= fin_ || *p_ != c) return false;
        ++p_;
        return true;
    }
    // Inside a string: to its closing quote (escapes skipped).
    bool fin_de_chaine() {
        while (p_ < fin_) {
            const char* q = static_cast<const char*>(std::memchr(p_, '"', static_cast<size_t>(fin_ - p_)));
            if (!q) return false;
            // The quote closes the string unless an odd run of backslashes precedes it.
            size_t barres = 0;
            for (const char* b = q; b > p_ && b[-1] == '\\'; --b) ++barres;
            p_ = q;
            if (barres % 2 == 0) return true;
            ++p_;
        }
        return false;
    }
    bool passer(int profondeur) {
        if (p_ >= fin_ || profondeur > 64) return false;
        switch (*p_) {
        case '"':
            ++p_;
            if (!fin_de_chaine()) return false;
            ++p_;
            return true;
        case '{':
        case '[': {
            const char fermante = *p_ == '{' ? '}' : ']';
            ++p_;
            espaces();
            if (octet(fermante)) return true;
            for (;;) {
                espaces();
                if (fermante == '}') {
                    if (!passer(profondeur + 1)) return false;  // the key
                    espaces();
                    if (!octet(':')) return false;
                    espaces();
                }
                if (!passer(profondeur + 1)) return false;
                espaces();
                if (octet(',')) continue;
                return octet(fermante);
            }
        }
        default:
            while (p_ < fin_ && *p_ != ',' && *p_ != '}' && *p_ != ']' && *p_ != ' ' && *p_ != '\n' &&
                   *p_ != '\r' && *p_ != '\t') {
                ++p_;
            }
            return true;
        }
    }
    void rendre(sqlite3_context* ctx) {
        if (p_ >= fin_) return;
        if (*p_ == '"') {
            const char* debut = ++p_;
            for (; p_ < fin_ && *p_ != '"'; ++p_) {
                if (*p_ == '\\' || static_cast<unsigned char>(*p_) < 0x20) return;
            }
            if (p_ >= fin_) return;
            sqlite3_result_text(ctx, debut, static_cast<int>(p_ - debut), SQLITE_TRANSIENT);
            return;
        }
        const auto litteral = [&](std::string_view mot) {
            return static_cast<size_t>(fin_ - p_) >= mot.size() && std::memcmp(p_, mot.data(), mot.size()) == 0 &&
                   (static_cast<size_t>(fin_ - p_) == mot.size() || std::strchr(",}] \n\r\t", p_[mot.size()]));
        };
        if (litteral("true")) {
            sqlite3_result_int(ctx, 1);
            return;
        }
        if (litteral("false")) {
            sqlite3_result_int(ctx, 0);
            return;
        }
        const char* debut = p_;
        if (p_ < fin_ && *p_ == '-') ++p_;
        const char* chiffres = p_;
        while (p_ < fin_ && *p_ >= '0' && *p_ <= '9') ++p_;
        const size_t n = static_cast<size_t>(p_ - chiffres);
        if (n == 0 || n > 18 || (n > 1 && *chiffres == '0')) return;
        if (p_ < fin_ && !std::strchr(",}] \n\r\t", *p_)) return;  // a decimal, an exponent, or worse
        long long v = 0;
        if (std::from_chars(debut, p_, v).ec != std::errc()) return;
        sqlite3_result_int64(ctx, v);
    }

    const char* p_;
    const char* fin_;
};

void sql_valeur(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT || sqlite3_value_type(argv[1]) != SQLITE_TEXT) return;
    const auto* texte = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const size_t n = static_cast<size_t>(sqlite3_value_bytes(argv[0]));
    const auto* cle = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const size_t nc = static_cast<size_t>(sqlite3_value_bytes(argv[1]));
    if (!texte || !cle) return;
    LectureRapide(texte, n).valeur_de(std::string_view(cle, nc), ctx);
}

// A key's value for a sum: the quick reading first, SQLite's own when it cannot say. A dotted key
// (a path into nested objects) is left to SQLite, and so is an empty one (SQLite refuses its path).
std::string extraction_rapide(const std::string& cle) {
    if (cle.empty() || cle.find('.') != std::string::npos) return extraction(cle);
    return "coalesce(" + std::string(FONCTION_VALEUR) + "(charge, '" + cle + "'), " + extraction(cle) + ")";
}

// The keys a resource keeps in plain columns, in a fixed order (see COLONNE_ANNEE).
std::vector<std::string_view> cles_en_colonnes(std::string_view ressource) {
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

std::string colonne_de(std::string_view cle) { return "j_" + std::string(cle); }

// The value of a top-level key of a row: its plain column when the resource keeps one, the
// JSON function otherwise.
std::string valeur_de(std::string_view ressource, const std::string& cle, bool rapide = false) {
    for (const auto c : cles_en_colonnes(ressource)) {
        if (c == cle) return colonne_de(c);
    }
    return rapide ? extraction_rapide(cle) : extraction(cle);
}

// How a key's column is filled for one row: the value bound as it is, or (for a list, an object,
// a real, an integer beyond SQLite's own, a text holding a NUL, or a row the general library
// wrote) SQLite's own reading of the stored text, so that both stay exactly the same.
bool par_sqlite(const Json* v) {
    if (!v) return false;
    switch (v->type()) {
    case Json::value_t::null:
    case Json::value_t::boolean: return false;
    case Json::value_t::number_integer: return v->get<long long>() == INT64_MIN;
    case Json::value_t::number_unsigned: return v->get<unsigned long long>() > static_cast<unsigned long long>(INT64_MAX);
    case Json::value_t::string: return v->get_ref<const std::string&>().find('\0') != std::string::npos;
    default: return true;
    }
}

// The year set: texts, empty ones dropped, each once at its first place.
QStringList ensemble(const QStringList& annees) {
    QStringList resultat;
    for (const QString& a : annees) {
        if (!a.isEmpty() && !resultat.contains(a)) resultat << a;
    }
    return resultat;
}

std::string terme_de_tri(std::string_view ressource, const QString& terme) {
    QString t = valeurs::sans_blancs(terme);
    bool descendant = false;
    while (t.startsWith(QLatin1Char('-'))) {
        descendant = true;
        t.remove(0, 1);
    }
    const std::string cle = utf8(cle_sure(t));
    std::string expression = valeur_de(ressource, cle);
    if (cle == "jour") {
        std::string cas = "CASE " + expression;
        for (size_t k = 0; k < ORDRE_DES_JOURS.size(); ++k) {
            cas += " WHEN '" + std::string(ORDRE_DES_JOURS[k]) + "' THEN " + std::to_string(k);
        }
        expression = cas + " ELSE 99 END";
    }
    return expression + (descendant ? " DESC" : " ASC");
}

// Planner statistics for a resource table that has none: the account column alone selects
// nearly every row, the school a part, the year (which belongs to one school) a smaller part,
// and the keys of INDEX_JSON a few rows. Without them SQLite would take any index on the account
// alone and read the whole account.
constexpr std::string_view STAT_CLE = "1000000 1000000 1";
constexpr std::string_view STAT_ECOLE = "1000000 1000000 40";
constexpr std::string_view STAT_ANNEE = "1000000 1000000 20";
constexpr std::string_view STAT_CLE_JSON = "1000000 1000000 8";

constexpr std::string_view CREER_SYNCHRO =
    "CREATE TABLE IF NOT EXISTS synchro (compte TEXT NOT NULL, ressource TEXT NOT NULL, depuis TEXT NOT NULL, "
    "PRIMARY KEY (compte, ressource))";
constexpr std::string_view CREER_FORME =
    "CREATE TABLE IF NOT EXISTS forme (compte TEXT PRIMARY KEY, revision INTEGER NOT NULL)";
constexpr std::string_view CREER_PROFIL =
    "CREATE TABLE IF NOT EXISTS profil (compte TEXT PRIMARY KEY, charge TEXT NOT NULL)";
constexpr std::string_view CREER_TIRAGE =
    "CREATE TABLE IF NOT EXISTS tirage (compte TEXT NOT NULL, ressource TEXT NOT NULL, reprise TEXT NOT NULL, "
    "horodatage TEXT NOT NULL, generation INTEGER NOT NULL DEFAULT 0, complet INTEGER NOT NULL DEFAULT 0, "
    "tours INTEGER NOT NULL DEFAULT 1, PRIMARY KEY (compte, ressource))";
constexpr std::string_view CREER_INSTANTANE =
    "CREATE TABLE IF NOT EXISTS instantane (compte TEXT PRIMARY KEY, ressource TEXT NOT NULL, apres TEXT NOT NULL, "
    "horodatage TEXT NOT NULL, generation INTEGER NOT NULL)";
// The number of each account key in the resource tables; a number once given is never taken back
// (another connection of the same account may hold it), so `vider` leaves this table alone.
constexpr std::string_view CREER_NUMEROS =
    "CREATE TABLE IF NOT EXISTS numeros_de_compte (numero INTEGER PRIMARY KEY, compte TEXT NOT NULL UNIQUE)";

long long numero_de_compte(base::Connexion& c, const std::string& compte) {
    for (int fois = 0; fois < 2; ++fois) {
        {
            base::Requete r = c.preparer("SELECT numero FROM numeros_de_compte WHERE compte = ?");
            r.lier_statique(1, compte);
            if (r.pas()) return r.entier(0);
        }
        base::Requete r = c.preparer("INSERT OR IGNORE INTO numeros_de_compte (compte) VALUES (?)");
        r.lier_statique(1, compte);
        r.executer();
    }
    throw base::ErreurBase(SQLITE_ERROR, QStringLiteral("no account number"));
}

// Per table of rows: the form its search texts were made in (`recherche::regle`), and a mark drawn
// again at random by every write of texts (a rolled-back write leaves the mark it found).
constexpr std::string_view CREER_REGLES =
    "CREATE TABLE IF NOT EXISTS regles_de_recherche (nom TEXT PRIMARY KEY, regle TEXT NOT NULL, "
    "version INTEGER NOT NULL DEFAULT 0)";
constexpr std::string_view CHANGER_LA_VERSION = "UPDATE regles_de_recherche SET version = random() WHERE nom = ?";

constexpr std::array<std::string_view, 5> TABLES_DE_SUIVI = {"synchro", "forme", "profil", "tirage", "instantane"};

}  // namespace

// ---- name guards ----

QString nom_table(const QString& ressource) {
    QString nom = QStringLiteral("r_");
    for (const char32_t c : ressource.toLower().toUcs4()) {
        if (lettre_ou_chiffre(c)) {
            nom += QString::fromUcs4(&c, 1);
        } else {
            nom += QLatin1Char('_');
        }
    }
    return nom;
}

bool nom_sur(const QString& nom) {
    if (!nom.startsWith(QLatin1String("r_"))) return false;
    for (const char32_t c : nom.toUcs4()) {
        if (!lettre_ou_chiffre(c) && c != U'_') return false;
    }
    return true;
}

QString cle_sure(const QString& cle) {
    QString resultat;
    for (const char32_t c : cle.toUcs4()) {
        if (lettre_ou_chiffre(c) || c == U'_' || c == U'.') resultat += QString::fromUcs4(&c, 1);
    }
    return resultat;
}

// ---- breathing and decoding ----

void poser_la_respiration(std::function<void()> fonction) {
    auto nouvelle = fonction ? std::make_shared<const std::function<void()>>(std::move(fonction)) : nullptr;
    const std::lock_guard<std::mutex> garde(respiration_verrou);
    respiration() = std::move(nouvelle);
}

namespace {

// Rows decoded as they are read: the reading thread hands over runs of texts with the places their
// rows take in the result, and a few threads decode them meanwhile (a short read is decoded by the
// reading thread alone). `apres` is applied to each row on the thread that decodes it. The reading
// thread calls the breathing function once per 500 rows it hands over.
class Decodage {
public:
    static constexpr size_t PAR_MORCEAU = 100;  // small runs: the threads finish close together
    static constexpr size_t PAR_RESPIRATION = 500;

    struct Morceau {
        std::vector<size_t> places;
        std::vector<std::string_view> textes;
        // What the views point into when the reader cannot keep the texts: one buffer for the run
        // (one allocation, freed by the decoding thread without contending with the reader).
        std::string tampon;
        std::vector<std::pair<size_t, size_t>> bornes;

        void copier(size_t place, std::string_view texte) {
            places.push_back(place);
            bornes.emplace_back(tampon.size(), texte.size());
            tampon.append(texte);
        }
        // The views over the buffer, made where the run ends up (moving a short buffer moves its
        // characters).
        void fermer() {
            if (bornes.empty()) return;
            textes.clear();
            for (const auto& [debut, longueur] : bornes) textes.emplace_back(tampon.data() + debut, longueur);
        }
    };

    Decodage(size_t n, std::function<void(Json&)> apres)
        : lignes_(n), presentes_(n, false), apres_(std::move(apres)), respirer_(respiration_courante()) {
        const size_t possibles = std::min<size_t>(FILS_DE_DECODAGE, std::thread::hardware_concurrency());
        if (n < SEUIL_PARALLELE || possibles < 2) return;
        const size_t morceaux = (n + PAR_MORCEAU - 1) / PAR_MORCEAU;
        for (size_t f = 0; f + 1 < possibles && f + 1 < morceaux; ++f) {
            try {
                aides_.emplace_back([this] { aider(); });
            } catch (const std::system_error&) {
                break;  // no more threads: the reading thread decodes the rest
            }
        }
    }
    Decodage(const Decodage&) = delete;
    Decodage& operator=(const Decodage&) = delete;
    ~Decodage() { arreter(); }

    // One breath per 500 rows handed over.
    void donner(Morceau morceau) {
        if (respirer_) {
            const size_t avant = donnees_ / PAR_RESPIRATION;
            donnees_ += morceau.places.size();
            for (size_t k = avant; k < donnees_ / PAR_RESPIRATION; ++k) (*respirer_)();
        }
        if (aides_.empty()) {
            decoder(morceau);
            return;
        }
        {
            const std::lock_guard<std::mutex> garde(verrou_);
            file_.push_back(std::move(morceau));
        }
        signal_.notify_one();
    }

    // Once everything is handed over: the rows in their places, those never handed over left out.
    std::vector<Json> finir() {
        for (;;) {
            Morceau m;
            {
                const std::lock_guard<std::mutex> garde(verrou_);
                if (file_.empty()) break;
                m = std::move(file_.front());
                file_.pop_front();
            }
            decoder(m);
        }
        arreter();
        if (erreur_) std::rethrow_exception(erreur_);
        if (std::find(presentes_.begin(), presentes_.end(), false) == presentes_.end()) return std::move(lignes_);
        std::vector<Json> gardees;
        for (size_t i = 0; i < lignes_.size(); ++i) {
            if (presentes_[i]) gardees.push_back(std::move(lignes_[i]));
        }
        return gardees;
    }

private:
    void aider() {
        for (;;) {
            Morceau m;
            {
                std::unique_lock<std::mutex> garde(verrou_);
                signal_.wait(garde, [this] { return !file_.empty() || fini_; });
                if (file_.empty()) return;
                m = std::move(file_.front());
                file_.pop_front();
            }
            decoder(m);
        }
    }

    void decoder(Morceau& m) {
        if (echec_.load()) return;
        m.fermer();
        try {
            for (size_t k = 0; k < m.textes.size(); ++k) {
                Json& ligne = lignes_[m.places[k]];
                ligne = lire_ligne(m.textes[k]);
                if (apres_) apres_(ligne);
                presentes_[m.places[k]] = true;  // distinct places: no two threads share an element
            }
        } catch (...) {
            const std::lock_guard<std::mutex> garde(verrou_);
            if (!erreur_) erreur_ = std::current_exception();
            echec_ = true;
        }
    }

    void arreter() {
        {
            const std::lock_guard<std::mutex> garde(verrou_);
            fini_ = true;
        }
        signal_.notify_all();
        for (std::thread& t : aides_) t.join();
        aides_.clear();
    }

    std::vector<Json> lignes_;
    size_t donnees_ = 0;
    std::deque<bool> presentes_;  // not vector<bool>: threads write neighbouring elements
    std::function<void(Json&)> apres_;
    std::shared_ptr<const std::function<void()>> respirer_;
    std::vector<std::thread> aides_;
    std::mutex verrou_;
    std::condition_variable signal_;
    std::deque<Morceau> file_;
    bool fini_ = false;
    std::atomic<bool> echec_{false};
    std::exception_ptr erreur_;
};

// Decodes `charges`, applying `apres` to each row as it is decoded (on the decoding thread).
std::vector<Json> relire_et(const std::vector<std::string>& charges, std::function<void(Json&)> apres) {
    Decodage decodage(charges.size(), std::move(apres));
    for (size_t debut = 0; debut < charges.size(); debut += Decodage::PAR_MORCEAU) {
        Decodage::Morceau m;
        for (size_t i = debut; i < std::min(charges.size(), debut + Decodage::PAR_MORCEAU); ++i) {
            m.places.push_back(i);
            m.textes.emplace_back(charges[i]);
        }
        decodage.donner(std::move(m));
    }
    return decodage.finir();
}

}  // namespace

std::vector<Json> relire(const std::vector<std::string>& charges) { return relire_et(charges, {}); }

// ---- projection ----

std::optional<QString> ecole_de(const Json& ligne) {
    for (const char* cle : {"ecole", "ecole_id"}) {
        const Json& v = valeurs::champ(ligne, cle);
        if (!valeurs::vide(v)) return valeurs::texte(v);
    }
    return std::nullopt;
}

Json& projeter_l_annee(Json& ligne, const QStringList& annees) {
    if (!ligne.is_object()) return ligne;
    const auto it = ligne.find("par_annee");
    if (it == ligne.end() || !it->is_object() || it->empty()) return ligne;
    const Json* entree = nullptr;
    QString choisie;
    for (const QString& annee : annees) {
        const auto e = it->find(utf8(annee));
        if (e != it->end() && e->is_object()) {
            entree = &*e;
            choisie = annee;
            break;
        }
    }
    if (!entree) return ligne;
    const Json copie = *entree;  // the row changes below; `par_annee` itself may be replaced
    if (!ligne.contains("classe_courante")) ligne["classe_courante"] = valeurs::champ(ligne, "classe");
    if (!ligne.contains("classe_nom_courante")) ligne["classe_nom_courante"] = valeurs::champ(ligne, "classe_nom");
    for (const auto& [cle, valeur] : copie.items()) ligne[cle] = valeur;
    ligne["annee_projetee"] = utf8(choisie);
    return ligne;
}

Json& projeter_la_classe(Json& ligne, const QString& classe) {
    if (!ligne.is_object()) return ligne;
    auto texte_classe = [](const Json& objet) {
        const Json& v = valeurs::champ(objet, "classe");
        return v.is_null() ? QString() : valeurs::texte(v);
    };
    if (texte_classe(ligne) == classe) return ligne;
    const Json& par_annee = valeurs::champ(ligne, "par_annee");
    if (!par_annee.is_object()) return ligne;
    for (const auto& [annee, entree] : par_annee.items()) {
        if (entree.is_object() && texte_classe(entree) == classe) {
            return projeter_l_annee(ligne, {json::qstring(annee)});
        }
    }
    return ligne;
}

// ---- Miroir ----

Miroir::Miroir(const QString& dossier, const QString& compte)
    : dossier_(config::dossier_ou_donnees(dossier)),
      chemin_(dossier_ + QLatin1Char('/') + attente::NOM_FICHIER),
      compte_(compte),
      compte_utf8_(utf8(compte)),
      connexion_(attente::ouvrir_la_base(chemin_)) {
    // The mirror's indexes are read and written at every page of a pull: a larger page cache
    // spares most of the reads of a big school, and a longer log between two checkpoints spares
    // most of the disk flushes of a first download (the log is still folded back at 32 MiB).
    connexion_.executer("PRAGMA cache_size=-32768");
    connexion_.executer("PRAGMA wal_autocheckpoint=8000");
    // Reads of a large mirror go straight to the file's pages, mapped (read-only: writes still go
    // through the journal), rather than through a copy into the page cache.
    connexion_.executer("PRAGMA mmap_size=1073741824");
    if (sqlite3_create_function_v2(connexion_.natif(), FONCTION_VALEUR, 2,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, sql_valeur, nullptr,
                                   nullptr, nullptr) != SQLITE_OK) {
        throw base::ErreurBase(sqlite3_extended_errcode(connexion_.natif()),
                               QString::fromUtf8(sqlite3_errmsg(connexion_.natif())));
    }
    geo_ = geo::charger(connexion_);
    if (geo_) geo::initialiser(connexion_);
    for (const auto sql : {CREER_SYNCHRO, CREER_FORME, CREER_PROFIL, CREER_TIRAGE, CREER_INSTANTANE, CREER_NUMEROS,
                           CREER_REGLES}) {
        connexion_.executer(sql);
    }
    numero_ = numero_de_compte(connexion_, compte_utf8_);
}

QString Miroir::table(const QString& ressource) {
    const QString nom = nom_table(ressource);
    if (tables_.contains(nom)) return nom;
    const std::string t = utf8(nom);
    const std::string r = utf8(ressource);
    const std::vector<std::string_view> cles = cles_en_colonnes(r);
    // Each index with its plain columns after the account's number, and its planner statistics.
    struct Index {
        std::string nom;
        std::string colonnes;
        std::string_view stat;
        bool unique = false;
    };
    // The year's index also holds the school and the catalogue's sort key: a list screen's
    // filter and order are then read from it alone, without the rows.
    std::string annee = std::string(COLONNE_ANNEE) + ", ecole_id";
    for (const auto& tri : CLES_DE_TRI) {
        if (tri.ressource == r) annee += ", " + colonne_de(tri.cle);
    }
    std::vector<Index> index = {{t + "_cle", "id", STAT_CLE, true},
                                {t + "_ecole", "ecole_id", STAT_ECOLE},
                                {t + "_annee", annee, STAT_ANNEE}};
    if (const IndexJson* ci = index_de(r)) {
        for (const auto cle : ci->cles) {
            if (!cle.empty()) index.push_back({t + "_" + std::string(cle), colonne_de(cle), STAT_CLE_JSON});
        }
    }
    const bool position = geo_ && position_de(r);
    // The search texts of the table's rows, when the search reads it: their table, and the two
    // triggers by which the base takes a text away with its row, or when a writer that keeps no
    // texts changes the row's JSON.
    const recherche::Cible* cible = recherche::cible_de_la_table(nom);
    const std::string textes = cible ? std::string(PREFIXE_TEXTES) + t : std::string();
    const std::string regle = cible ? recherche::regle(*cible) : std::string();
    std::vector<std::pair<std::string, std::string>> declencheurs;
    if (cible) {
        declencheurs = {{textes + "_change", "CREATE TRIGGER " + textes + "_change AFTER UPDATE OF charge ON " + t +
                                                 " WHEN new.charge IS NOT old.charge BEGIN DELETE FROM " + textes +
                                                 " WHERE rid = new.rowid; END"},
                        {textes + "_retrait", "CREATE TRIGGER " + textes + "_retrait AFTER DELETE ON " + t +
                                                  " BEGIN DELETE FROM " + textes + " WHERE rid = old.rowid; END"}};
    }
    auto regle_tenue = [&] {
        base::Requete q = connexion_.preparer("SELECT regle FROM regles_de_recherche WHERE nom = ?");
        q.lier(1, std::string_view(t));
        return q.pas() && q.texte(0) == regle;
    };
    const std::string compte_n(COLONNE_COMPTE);
    // The columns of a table made now: the row, its bookkeeping, the account's number and the keys.
    std::string colonnes_neuves =
        "compte TEXT NOT NULL, id TEXT NOT NULL, ecole_id TEXT, updated_at TEXT, charge TEXT NOT NULL, "
        "local INTEGER NOT NULL DEFAULT 0, generation INTEGER, " + compte_n + " INTEGER NOT NULL";
    for (const auto cle : cles) colonnes_neuves += ", " + colonne_de(cle);
    const std::string cle_ancienne = "sqlite_autoindex_" + t + "_1";

    // What the base holds already: the table's columns, and each index's definition.
    std::set<std::string> colonnes_presentes;
    std::map<std::string, std::string> definitions;
    auto relever = [&] {
        colonnes_presentes.clear();
        definitions.clear();
        {
            base::Requete q = connexion_.preparer("SELECT name, sql FROM sqlite_master WHERE tbl_name = ?");
            q.lier(1, std::string_view(t));
            while (q.pas()) definitions.emplace(std::string(q.texte(0)), q.nul(1) ? std::string() : std::string(q.texte(1)));
        }
        base::Requete q = connexion_.preparer("SELECT name FROM pragma_table_info(?)");
        q.lier(1, std::string_view(t));
        while (q.pas()) colonnes_presentes.emplace(q.texte(0));
    };
    auto definition = [&](const Index& i) {
        return std::string(i.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + i.nom + " ON " + t + " (" +
               compte_n + ", " + i.colonnes + ")";
    };
    // A table of an older base keyed by the account's text is copied into the present form, its
    // rows keeping their numbers (hence their order); a table with a position column keeps its
    // old key beside the new one, its spatial index being tied to it.
    auto a_refaire = [&] { return definitions.count(cle_ancienne) && !colonnes_presentes.count("position"); };
    // Everything in place already (the usual case): nothing is written, so a first read never
    // waits for another connection's write.
    auto prete = [&] {
        relever();
        if (!definitions.count(t) || a_refaire() || !colonnes_presentes.count("generation") ||
            !colonnes_presentes.count(compte_n)) {
            return false;
        }
        for (const auto cle : cles) {
            if (!colonnes_presentes.count(colonne_de(cle))) return false;
        }
        for (const Index& i : index) {
            const auto it = definitions.find(i.nom);
            if (it == definitions.end() || it->second != definition(i)) return false;
        }
        {
            base::Requete q = connexion_.preparer("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_stat1'");
            if (!q.pas()) return false;
        }
        {
            base::Requete q = connexion_.preparer("SELECT 1 FROM sqlite_stat1 WHERE tbl = ? LIMIT 1");
            q.lier(1, std::string_view(t));
            if (!q.pas()) return false;
        }
        if (position) {
            base::Requete q = connexion_.preparer("SELECT 1 FROM geometry_columns WHERE f_table_name = ?");
            q.lier(1, std::string_view(t));
            if (!q.pas()) return false;
        }
        if (cible) {
            for (const auto& [nom_d, sql] : declencheurs) {
                const auto it = definitions.find(nom_d);
                if (it == definitions.end() || it->second != sql) return false;
            }
            base::Requete q = connexion_.preparer("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
            q.lier(1, std::string_view(textes));
            if (!q.pas() || !regle_tenue()) return false;
        }
        return true;
    };
    if (!prete()) {
        connexion_.transaction([&] {
            connexion_.executer("CREATE TABLE IF NOT EXISTS " + t + " (" + colonnes_neuves + ")");
            relever();
            const std::string numero_du_compte = "(SELECT numero FROM numeros_de_compte AS n WHERE n.compte = " + t +
                                                 ".compte)";
            if (a_refaire() || !colonnes_presentes.count(compte_n)) {
                connexion_.executer("INSERT OR IGNORE INTO numeros_de_compte (compte) SELECT DISTINCT compte FROM " + t);
            }
            if (a_refaire()) {
                const std::string neuve = t + "__neuve";
                connexion_.executer("DROP TABLE IF EXISTS " + neuve);
                connexion_.executer("CREATE TABLE " + neuve + " (" + colonnes_neuves + ")");
                std::string cibles = "rowid, compte, id, ecole_id, updated_at, charge, local, generation, " + compte_n;
                std::string sources = "rowid, compte, id, ecole_id, updated_at, charge, local, " +
                                      std::string(colonnes_presentes.count("generation") ? "generation" : "NULL") +
                                      ", " + numero_du_compte;
                for (const auto cle : cles) {
                    const std::string c = colonne_de(cle);
                    cibles += ", " + c;
                    sources += ", " + (colonnes_presentes.count(c) ? c : extraction(std::string(cle)));
                }
                connexion_.executer("INSERT INTO " + neuve + " (" + cibles + ") SELECT " + sources + " FROM " + t +
                                    " ORDER BY rowid");
                connexion_.executer("DROP TABLE " + t);
                connexion_.executer("ALTER TABLE " + neuve + " RENAME TO " + t);
                relever();
            }
            if (!colonnes_presentes.count("generation")) {
                connexion_.executer("ALTER TABLE " + t + " ADD COLUMN generation INTEGER");
            }
            if (!colonnes_presentes.count(compte_n)) {
                connexion_.executer("ALTER TABLE " + t + " ADD COLUMN " + compte_n + " INTEGER");
                connexion_.executer("UPDATE " + t + " SET " + compte_n + " = " + numero_du_compte);
            }
            // The key columns (without a type, so that a value keeps its own), filled from the rows
            // an older base already holds.
            std::string remplir;
            for (const auto cle : cles) {
                const std::string c = colonne_de(cle);
                if (colonnes_presentes.count(c)) continue;
                connexion_.executer("ALTER TABLE " + t + " ADD COLUMN " + c);
                remplir += (remplir.empty() ? "" : ", ") + c + " = " + extraction(std::string(cle));
            }
            if (!remplir.empty()) connexion_.executer("UPDATE " + t + " SET " + remplir);
            // An index of an older base (on the JSON text, or on the account's text) is built again.
            for (const Index& i : index) {
                const auto it = definitions.find(i.nom);
                if (it != definitions.end() && it->second == definition(i)) continue;
                if (it != definitions.end()) connexion_.executer("DROP INDEX " + i.nom);
                if (i.unique) {
                    creer_la_cle(t, definition(i));
                } else {
                    connexion_.executer(definition(i));
                }
            }
            if (position) colonne_geometrique(t);
            if (cible) {
                // An older base has no texts, or texts of another form: they are all made again.
                connexion_.executer("CREATE TABLE IF NOT EXISTS " + textes +
                                    " (rid INTEGER PRIMARY KEY, texte TEXT NOT NULL)");
                for (const auto& [nom_d, sql] : declencheurs) {
                    const auto it = definitions.find(nom_d);
                    if (it != definitions.end() && it->second == sql) continue;
                    connexion_.executer("DROP TRIGGER IF EXISTS " + nom_d);
                    connexion_.executer(sql);
                }
                const bool tenue = regle_tenue();
                completer_les_textes(t, textes, !tenue);
                if (!tenue) {
                    base::Requete q = connexion_.preparer(
                        "INSERT INTO regles_de_recherche (nom, regle, version) VALUES (?, ?, random()) "
                        "ON CONFLICT (nom) DO UPDATE SET regle = excluded.regle, version = excluded.version");
                    q.lier(1, std::string_view(t)).lier(2, std::string_view(regle));
                    q.executer();
                }
            }

            // Statistics for the planner, once per table (a real ANALYZE replaces them).
            bool table_stat = false;
            {
                base::Requete q = connexion_.preparer("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_stat1'");
                table_stat = q.pas();
            }
            if (!table_stat) connexion_.executer("ANALYZE sqlite_schema");  // creates sqlite_stat1
            // Each index without statistics gets them (an index built again has lost its own).
            if (definitions.count(cle_ancienne)) index.push_back({cle_ancienne, {}, STAT_CLE});
            bool posees = false;
            for (const Index& i : index) {
                {
                    base::Requete q = connexion_.preparer("SELECT 1 FROM sqlite_stat1 WHERE tbl = ? AND idx = ?");
                    q.lier(1, std::string_view(t)).lier(2, std::string_view(i.nom));
                    if (q.pas()) continue;
                }
                base::Requete poser = connexion_.preparer("INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES (?, ?, ?)");
                poser.lier(1, std::string_view(t)).lier(2, std::string_view(i.nom)).lier(3, i.stat);
                poser.executer();
                posees = true;
            }
            if (posees) {
                connexion_.executer("ANALYZE sqlite_schema");  // loads them
            }
        });
    }
    // Inside a caller's transaction the creation may still be rolled back: the table is then
    // looked at again at its next use.
    if (!connexion_.en_transaction()) tables_.insert(nom);
    return nom;
}

void Miroir::creer_la_cle(const std::string& table, const std::string& definition) {
    try {
        connexion_.executer(definition);
        return;
    } catch (const base::ErreurBase& e) {
        if (e.code_primaire() != SQLITE_CONSTRAINT) throw;
    }
    // A fill without the key cut short by a crash may have stored an identifier twice: the row
    // stored last stays.
    connexion_.executer("DELETE FROM " + table + " WHERE rowid NOT IN (SELECT max(rowid) FROM " + table +
                        " GROUP BY " + std::string(COLONNE_COMPTE) + ", id)");
    connexion_.executer(definition);
}

long long Miroir::version_des_textes(const QString& ressource) {
    const std::string t = utf8(table(ressource));
    base::Requete q = connexion_.preparer("SELECT version FROM regles_de_recherche WHERE nom = ?");
    q.lier(1, std::string_view(t));
    return q.pas() ? q.entier(0) : 0;
}

QString Miroir::textes(const QString& ressource) {
    const QString nom = table(ressource);
    if (!recherche::cible_de_la_table(nom)) return {};
    const std::string t = utf8(nom);
    const std::string x = std::string(PREFIXE_TEXTES) + t;
    completer_les_textes(t, x, false);
    return QString::fromStdString(x);
}

void Miroir::completer_les_textes(const std::string& table, const std::string& textes, bool tous) {
    const recherche::Cible* cible = recherche::cible_de_la_table(QString::fromStdString(table));
    if (!cible) return;
    if (!tous) {
        // Each row has its text, or a writer that keeps none has been there: its rows lack one.
        base::Requete q = connexion_.preparer("SELECT (SELECT count(*) FROM " + table + ") = (SELECT count(*) FROM " +
                                              textes + ")");
        if (q.pas() && q.entier(0) != 0) return;
    }
    connexion_.transaction([&] {
        connexion_.executer(tous ? "DELETE FROM " + textes
                                 : "DELETE FROM " + textes + " WHERE rid NOT IN (SELECT rowid FROM " + table + ")");
        std::vector<std::pair<long long, std::string>> faits;
        {
            base::Requete q = connexion_.preparer("SELECT rowid, charge FROM " + table + " WHERE rowid NOT IN (SELECT rid FROM " +
                                                  textes + ")");
            while (q.pas()) {
                std::string texte;
                try {
                    texte = recherche::texte_de_recherche(*cible, lire_ligne(q.texte(1)));
                } catch (const Json::exception&) {
                    // A damaged row is never a result: it is found by no word.
                }
                faits.emplace_back(q.entier(0), std::move(texte));
            }
        }
        base::Requete insertion = connexion_.preparer("INSERT INTO " + textes + " (rid, texte) VALUES (?, ?)");
        for (const auto& [rid, texte] : faits) {
            insertion.lier(1, rid).lier_statique(2, texte);
            insertion.executer();
            insertion.reinitialiser();
        }
        base::Requete version = connexion_.preparer(CHANGER_LA_VERSION);
        version.lier(1, std::string_view(table));
        version.executer();
    });
}

bool Miroir::differer_les_index(const QString& ressource) {
    const std::string t = utf8(table(ressource));
    const std::string r = utf8(ressource);
    std::vector<std::string> index = {t + "_ecole", t + "_annee"};
    if (const IndexJson* ci = index_de(r)) {
        for (const auto cle : ci->cles) {
            if (!cle.empty()) index.push_back(t + "_" + std::string(cle));
        }
    }
    const bool differe = connexion_.transaction([&] {
        {
            base::Requete q = connexion_.preparer("SELECT 1 FROM " + t + " LIMIT 1");
            if (q.pas()) return false;
        }
        // A table of an older base that keeps its first key beside the position column keeps
        // the unique key too (the old one would refuse a row stored twice).
        bool cle_ancienne = false;
        {
            base::Requete q = connexion_.preparer("SELECT 1 FROM sqlite_master WHERE name = ?");
            q.lier(1, "sqlite_autoindex_" + t + "_1");
            cle_ancienne = q.pas();
        }
        if (!cle_ancienne) index.push_back(t + "_cle");
        for (const std::string& i : index) connexion_.executer("DROP INDEX IF EXISTS " + i);
        if (!cle_ancienne) sans_cle_[t] = SansCle();
        return true;
    });
    return differe;
}

void Miroir::retablir_les_index(const QString& ressource) {
    // The table is looked at again: every index missing is built, with its statistics.
    const QString nom = nom_table(ressource);
    tables_.remove(nom);
    table(ressource);
    sans_cle_.erase(utf8(nom));
}

void Miroir::colonne_geometrique(const std::string& table) {
    bool presente = false;
    {
        base::Requete r = connexion_.preparer("SELECT 1 FROM geometry_columns WHERE f_table_name = ?");
        r.lier(1, std::string_view(table));
        presente = r.pas();
    }
    if (presente) return;
    {
        base::Requete r = connexion_.preparer("SELECT AddGeometryColumn(?, 'position', ?, 'POINT', 'XY')");
        r.lier(1, std::string_view(table)).lier(2, geo::SRID);
        r.executer();
    }
    base::Requete r = connexion_.preparer("SELECT CreateSpatialIndex(?, 'position')");
    r.lier(1, std::string_view(table));
    r.executer();
}

std::optional<Json> Miroir::lire(const QString& ressource, const QString& identifiant) {
    const std::string t = utf8(table(ressource));
    base::Requete r = connexion_.preparer("SELECT charge FROM " + t + " WHERE n_compte = ? AND id = ?");
    r.lier(1, numero_).lier(2, identifiant);
    if (!r.pas()) return std::nullopt;
    return lire_ligne(r.texte(0));
}

namespace {

// The row's position (longitude, latitude) when its resource carries one and both values read as
// numbers.
std::optional<std::pair<double, double>> coordonnees(const Position& p, const Json& ligne) {
    const Json& lat = valeurs::champ(ligne, p.latitude);
    const Json& lon = valeurs::champ(ligne, p.longitude);
    if (lat.is_null() || lon.is_null()) return std::nullopt;
    if (!(lat.is_number() || lat.is_string()) || !(lon.is_number() || lon.is_string())) return std::nullopt;
    const auto y = valeurs::reel(lat);
    const auto x = valeurs::reel(lon);
    if (!x || !y) return std::nullopt;
    return std::make_pair(*x, *y);
}

std::vector<LignePreparee> preparer_lignes(std::string_view r, const Json* debut, const Json* fin) {
    const std::vector<std::string_view> cles = cles_en_colonnes(r);
    const Position* position = position_de(r);
    const recherche::Cible* cible = recherche::cible_de_la_table(nom_table(QString::fromUtf8(r.data(), static_cast<qsizetype>(r.size()))));
    std::vector<const Json*> valeurs_cles(cles.size());  // per key column: the value, or null when absent
    std::vector<LignePreparee> preparees;
    preparees.reserve(static_cast<size_t>(fin - debut));
    // A value's text, the string itself when it is one.
    auto texte = [](const Json& v) { return v.is_string() ? v.get_ref<const std::string&>() : texte_utf8(v); };
    for (const Json* l = debut; l != fin; ++l) {
        if (!l->is_object()) continue;
        const ChampsDeLigne champs = champs_de(*l, cles, valeurs_cles);
        if (!champs.id || valeurs::vide(*champs.id)) continue;
        LignePreparee& p = preparees.emplace_back();
        p.id = texte(*champs.id);
        if (champs.ecole && !valeurs::vide(*champs.ecole)) {
            p.ecole = texte(*champs.ecole);
        } else if (champs.ecole_id && !valeurs::vide(*champs.ecole_id)) {
            p.ecole = texte(*champs.ecole_id);
        }
        if (champs.mise_a_jour && !valeurs::vide(*champs.mise_a_jour)) p.mise_a_jour = texte(*champs.mise_a_jour);
        p.par_sqlite = !ecrire_ligne(*l, p.charge);
        for (size_t k = 0; k < cles.size() && !p.par_sqlite; ++k) p.par_sqlite = par_sqlite(valeurs_cles[k]);
        if (!p.par_sqlite) {
            p.cles.reserve(cles.size());
            for (const Json* v : valeurs_cles) p.cles.push_back(v ? *v : Json());
        }
        if (position) p.position = coordonnees(*position, *l);
        if (cible) p.texte = recherche::texte_de_recherche(*cible, *l);
    }
    return preparees;
}

}  // namespace

std::vector<LignePreparee> preparer(const QString& ressource, const Json& lignes) {
    if (!lignes.is_array()) return {};
    const auto& liste = lignes.get_ref<const Json::array_t&>();
    return preparer_lignes(utf8(ressource), liste.data(), liste.data() + liste.size());
}

int Miroir::poser(const QString& ressource, const std::vector<Json>& lignes, bool local,
                  std::optional<long long> generation) {
    return poser_preparees(ressource, preparer_lignes(utf8(ressource), lignes.data(), lignes.data() + lignes.size()),
                           local, generation);
}

int Miroir::poser(const QString& ressource, const Json& lignes, bool local, std::optional<long long> generation) {
    return poser_preparees(ressource, preparer(ressource, lignes), local, generation);
}

bool Miroir::cle_presente(const std::string& table) {
    // The catalogue is read again only when its version changed (any connection's DDL changes it).
    long long version = 0;
    {
        base::Requete q = connexion_.preparer("PRAGMA schema_version");
        if (q.pas()) version = q.entier(0);
    }
    const auto connue = cles_vues_.find(table);
    if (connue != cles_vues_.end() && connue->second.first == version) return connue->second.second;
    base::Requete q = connexion_.preparer("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?");
    q.lier(1, table + "_cle");
    const bool presente = q.pas();
    cles_vues_[table] = {version, presente};
    return presente;
}

int Miroir::poser_preparees(const QString& ressource, const std::vector<LignePreparee>& lignes, bool local,
                            std::optional<long long> generation) {
    const QString nom = table(ressource);
    // Nothing to write: no transaction is opened.
    if (lignes.empty()) return 0;
    const std::string t = utf8(nom);
    const std::string r = utf8(ressource);
    const std::vector<std::string_view> cles = cles_en_colonnes(r);
    const size_t n_cles = cles.size();

    // Prepared statements, stepped once per row inside one transaction: with SQLite this is quicker
    // than statements of many rows, whose VALUES lists are materialised first.
    // Parameters: ?1 the account, ?2 the id, ?3 the school, ?4 updated_at, ?5 the text, ?6 local,
    // ?7 the generation, ?8 the account's number, then the key columns' values (?9, ?10...), then
    // the rowid of a row this object knows it stored. Each statement has a second form for the
    // rare row whose key values are left to SQLite's own reading of the stored text
    // (json_extract on ?5); the first form never parses the text.
    const int p_rowid = static_cast<int>(9 + n_cles);
    struct Instructions {
        std::string insertion, ajout, recherche, mise_a_jour, remplacement;
    };
    auto instructions = [&](bool par_le_texte) {
        std::string noms;
        std::string valeurs_sql;
        std::string affectations;
        std::string inchangees;
        for (size_t k = 0; k < cles.size(); ++k) {
            const std::string c = colonne_de(cles[k]);
            const std::string valeur = par_le_texte ? "json_extract(?5, '$." + std::string(cles[k]) + "')"
                                                    : "?" + std::to_string(9 + k);
            noms += ", " + c;
            valeurs_sql += ", " + valeur;
            affectations += ", " + c + " = " + valeur;
            inchangees += " AND " + c + " IS " + valeur + " AND typeof(" + c + ") = typeof(" + valeur + ")";
        }
        const std::string ajout = "INSERT INTO " + t + " (compte, id, ecole_id, updated_at, charge, local, generation, n_compte" +
                                  noms + ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8" + valeurs_sql + ")";
        const std::string mise_a_jour = "UPDATE " + t + " SET ecole_id = ?3, updated_at = ?4, charge = ?5, local = ?6, "
                                        "generation = COALESCE(?7, generation)" + affectations;
        return Instructions{
            ajout + " ON CONFLICT (n_compte, id) DO NOTHING", ajout,
            "SELECT rowid, ecole_id IS ?3" + inchangees + ", charge IS ?5 FROM " + t + " WHERE n_compte = ?8 AND id = ?2",
            mise_a_jour + " WHERE n_compte = ?8 AND id = ?2",
            mise_a_jour + " WHERE rowid = ?" + std::to_string(p_rowid) + " AND n_compte = ?8 AND id = ?2"};
    };
    const bool avec_position = geo_ && position_de(r);
    int ecrites = 0;
    connexion_.transaction([&] {
        // A table left without its unique key: by this object, for a first fill, the rows are only
        // appended; by another (a fill under way elsewhere, or cut short by a crash), its indexes
        // are built first, inside this transaction.
        std::unordered_map<std::string, long long>* ajoutees = nullptr;
        const auto sans_cle = sans_cle_.find(t);
        if (!cle_presente(t)) {
            if (sans_cle != sans_cle_.end()) {
                SansCle& etat = sans_cle->second;
                ajoutees = &etat.rangees;
                if (local || !generation || (etat.generation && *etat.generation != *generation)) {
                    etat.melee = true;
                } else {
                    etat.generation = generation;
                }
            } else {
                tables_.remove(nom);
                table(ressource);
            }
        } else if (sans_cle != sans_cle_.end()) {
            sans_cle_.erase(sans_cle);  // built again by another connection
        }
        struct Requetes {
            std::optional<base::Requete> insertion, recherche, mise_a_jour;
        };
        auto preparer_requetes = [&](const Instructions& i) {
            Requetes q;
            if (ajoutees) {
                q.insertion.emplace(connexion_.preparer(i.ajout));
                q.mise_a_jour.emplace(connexion_.preparer(i.remplacement));
            } else {
                q.insertion.emplace(connexion_.preparer(i.insertion));
                q.recherche.emplace(connexion_.preparer(i.recherche));
                q.mise_a_jour.emplace(connexion_.preparer(i.mise_a_jour));
            }
            return q;
        };
        Requetes directes = preparer_requetes(instructions(false));
        std::optional<Requetes> par_le_texte;
        // A row already stored whose school and key columns stay as they are (a page pulled again,
        // a row changed in its other values) is rewritten in place: no index is touched.
        std::optional<base::Requete> reecriture;
        if (!ajoutees) {
            reecriture.emplace(connexion_.preparer(
                "UPDATE " + t + " SET updated_at = ?2, charge = ?3, local = ?4, generation = COALESCE(?5, generation) "
                "WHERE rowid = ?1"));
        }
        std::optional<base::Requete> position;
        if (avec_position) {
            position.emplace(connexion_.preparer(ajoutees ? "UPDATE " + t + " SET position = MakePoint(?, ?, ?) WHERE rowid = ?"
                                                          : "UPDATE " + t + " SET position = MakePoint(?, ?, ?) WHERE n_compte = ? AND id = ?"));
        }
        // The search text of a row goes in beside it; an unchanged JSON keeps its text.
        std::optional<base::Requete> texte;
        if (recherche::cible_de_la_table(nom)) {
            texte.emplace(connexion_.preparer("INSERT OR REPLACE INTO " + std::string(PREFIXE_TEXTES) + t +
                                              " (rid, texte) VALUES (?, ?)"));
        }
        bool textes_ecrits = false;
        auto poser_le_texte = [&](const LignePreparee& l, long long rid) {
            if (!texte) return;
            textes_ecrits = true;
            texte->lier(1, rid).lier_statique(2, l.texte ? std::string_view(*l.texte) : std::string_view());
            texte->executer();
            texte->reinitialiser();
        };
        const long long drapeau_local = local ? 1 : 0;
        for (const LignePreparee& l : lignes) {
            if (l.par_sqlite && !par_le_texte) par_le_texte.emplace(preparer_requetes(instructions(true)));
            Requetes& q = l.par_sqlite ? *par_le_texte : directes;
            auto lier = [&](base::Requete& q) {
                q.lier_statique(1, compte_utf8_).lier_statique(2, l.id);
                if (l.ecole) {
                    q.lier_statique(3, *l.ecole);
                } else {
                    q.lier(3, nullptr);
                }
                q.lier_statique(4, l.mise_a_jour).lier_statique(5, l.charge);
                q.lier(6, drapeau_local).lier(7, generation).lier(8, numero_);
                if (l.par_sqlite) return;
                for (size_t k = 0; k < l.cles.size(); ++k) {
                    const int i = static_cast<int>(9 + k);
                    const Json& v = l.cles[k];
                    if (v.is_string()) {
                        q.lier_statique(i, v.get_ref<const std::string&>());
                    } else {
                        q.lier(i, v);
                    }
                }
            };
            ++ecrites;
            if (ajoutees) {
                // The row this object stored under this identifier, when it is still there, is
                // replaced; otherwise the row is appended.
                const auto [connue, nouvelle] = ajoutees->try_emplace(l.id, 0);
                bool remplacee = false;
                if (!nouvelle) {
                    lier(*q.mise_a_jour);
                    q.mise_a_jour->lier(p_rowid, connue->second);
                    q.mise_a_jour->executer();
                    q.mise_a_jour->reinitialiser();
                    remplacee = connexion_.changements() > 0;
                }
                if (!remplacee) {
                    lier(*q.insertion);
                    q.insertion->executer();
                    q.insertion->reinitialiser();
                    connue->second = connexion_.dernier_rowid();
                }
                poser_le_texte(l, connue->second);
                if (position && l.position) {
                    position->lier(1, l.position->first).lier(2, l.position->second).lier(3, geo::SRID);
                    position->lier(4, connue->second);
                    position->executer();
                    position->reinitialiser();
                }
                continue;
            }
            lier(*q.insertion);
            q.insertion->executer();
            q.insertion->reinitialiser();
            if (connexion_.changements() > 0) {
                poser_le_texte(l, connexion_.dernier_rowid());
                continue;
            }
            // Stored already.
            std::optional<long long> en_place;
            long long rangee = 0;
            bool meme_charge = false;
            lier(*q.recherche);
            if (q.recherche->pas()) {
                rangee = q.recherche->entier(0);
                if (q.recherche->entier(1) != 0) en_place = rangee;
                meme_charge = q.recherche->entier(2) != 0;
            }
            q.recherche->reinitialiser();
            if (en_place) {
                reecriture->lier(1, *en_place).lier_statique(2, l.mise_a_jour).lier_statique(3, l.charge);
                reecriture->lier(4, drapeau_local).lier(5, generation);
                reecriture->executer();
                reecriture->reinitialiser();
            } else {
                lier(*q.mise_a_jour);
                q.mise_a_jour->executer();
                q.mise_a_jour->reinitialiser();
            }
            // A changed JSON has lost its text (the base takes it away): the new one goes in.
            if (!meme_charge) poser_le_texte(l, rangee);
        }
        if (textes_ecrits) {
            base::Requete version = connexion_.preparer(CHANGER_LA_VERSION);
            version.lier(1, std::string_view(t));
            version.executer();
        }
        if (position && !ajoutees) {
            for (const LignePreparee& l : lignes) {
                if (!l.position) continue;
                position->lier(1, l.position->first).lier(2, l.position->second).lier(3, geo::SRID);
                position->lier(4, numero_).lier_statique(5, l.id);
                position->executer();
                position->reinitialiser();
            }
        }
    });
    return ecrites;
}

Json Miroir::modifier_localement(const QString& ressource, const QString& identifiant, const Json& changements) {
    Json ligne = lire(ressource, identifiant).value_or(Json::object());
    if (!ligne.is_object() || ligne.empty()) ligne = Json{{"id", utf8(identifiant)}};
    if (changements.is_object()) {
        for (const auto& [cle, valeur] : changements.items()) ligne[cle] = valeur;
    }
    poser(ressource, std::vector<Json>{ligne}, true);
    return ligne;
}

int Miroir::retirer(const QString& ressource, const QStringList& identifiants) {
    const std::string t = utf8(table(ressource));
    return connexion_.transaction([&] {
        int retires = 0;
        base::Requete r = connexion_.preparer("DELETE FROM " + t + " WHERE n_compte = ? AND id = ?");
        for (const QString& id : identifiants) {
            r.lier(1, numero_).lier(2, id);
            r.executer();
            r.reinitialiser();
            retires += static_cast<int>(connexion_.changements());
        }
        return retires;
    });
}

int Miroir::purger_non_revus(const QString& ressource, long long generation, const QSet<QString>& proteges) {
    const std::string t = utf8(table(ressource));
    const auto sans_cle = sans_cle_.find(t);
    if (sans_cle != sans_cle_.end() && !cle_presente(t)) {
        // Filled from empty by this object alone (any other writer would have built the key):
        // when every row went in with this generation and as not local, none is to remove.
        const SansCle& etat = sans_cle->second;
        if (!etat.melee && (!etat.generation || *etat.generation == generation)) return 0;
        // Otherwise the identifiers are looked up one by one: the indexes come first.
        retablir_les_index(ressource);
    }
    QStringList a_retirer;
    {
        base::Requete r = connexion_.preparer("SELECT id FROM " + t +
                                              " WHERE n_compte = ? AND local = 0 AND (generation IS NULL OR "
                                              "generation != ?)");
        r.lier(1, numero_).lier(2, generation);
        while (r.pas()) {
            const QString id = r.qtexte(0);
            if (!proteges.contains(id)) a_retirer << id;
        }
    }
    if (a_retirer.isEmpty()) return 0;
    return retirer(ressource, a_retirer);
}

// ---- queries ----

std::string avec_marques(std::string_view modele, size_t n) {
    std::string marques;
    for (size_t k = 0; k < n; ++k) marques += k ? ", ?" : "?";
    std::string sql(modele);
    for (size_t pos; (pos = sql.find("{marques}")) != std::string::npos;) sql.replace(pos, 9, marques);
    return sql;
}

// The other form of an identifier a filter compares: the text of a whole number, the whole
// number a text of digits writes (without a leading zero, within 64 bits); none for anything else.
Json meme_texte(const Json& valeur) { return Json{{MEME_TEXTE, valeur}}; }

static std::optional<Json> autre_forme(const Json& valeur) {
    if (valeur.is_number_integer()) return Json(valeur.dump());
    if (!valeur.is_string()) return std::nullopt;
    const std::string& t = valeur.get_ref<const std::string&>();
    if (t.empty() || t.size() > 18 || (t.size() > 1 && t[0] == '0')) return std::nullopt;
    long long n = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return Json(n);
}

Miroir::Conditions Miroir::conditions(const QString& ecole, const Json& filtre, const QStringList& annees,
                                      const QString& ressource) const {
    using Partie = Conditions::Partie;
    // The filter's conditions, common to every part.
    Partie filtre_sql;
    if (filtre.is_object()) {
        const bool avec_par_annee = dans(utf8(ressource), AVEC_PAR_ANNEE);
        for (const auto& [cle_brute, donnee] : filtre.items()) {
            const std::string cle = utf8(cle_sure(json::qstring(cle_brute)));
            const std::string expression = valeur_de(utf8(ressource), cle);
            // A value asked by its text form (`meme_texte`) also matches its other form.
            const bool par_texte = donnee.is_object() && donnee.size() == 1 && donnee.contains(MEME_TEXTE);
            const Json& valeur = par_texte ? donnee.at(MEME_TEXTE) : donnee;
            if (avec_par_annee && dans(cle, CLES_PAR_ANNEE)) {
                filtre_sql.sql += " AND (" + expression + " = ? OR EXISTS (SELECT 1 FROM json_each(charge, "
                                  "'$.par_annee') WHERE json_extract(value, '$." + cle + "') = ?))";
                filtre_sql.parametres.push_back(valeur);
                filtre_sql.parametres.push_back(valeur);
            } else if (const std::optional<Json> autre = par_texte ? autre_forme(valeur) : std::nullopt) {
                // A key and its text read the same: 42 matches 42 and "42".
                filtre_sql.sql += " AND " + expression + " IN (?, ?)";
                filtre_sql.parametres.push_back(valeur);
                filtre_sql.parametres.push_back(*autre);
            } else {
                filtre_sql.sql += " AND " + expression + " = ?";
                filtre_sql.parametres.push_back(valeur);
            }
        }
    }
    const Json numero(numero_);
    const Json e(utf8(ecole));
    std::vector<Json> ans;
    for (const QString& a : annees) ans.emplace_back(utf8(a));
    // The school's two parts, the years' two parts (or one part without condition).
    std::vector<Partie> ecoles;
    if (ecole.isEmpty()) {
        ecoles.push_back({});
    } else {
        ecoles.push_back({" AND " + std::string(ECOLE_PAR_LA_COLONNE), {e}});
        ecoles.push_back({" AND " + std::string(ECOLE_PAR_LA_LIGNE), {e}});
    }
    std::vector<Partie> periodes;
    if (ans.empty()) {
        periodes.push_back({});
    } else {
        periodes.push_back({" AND " + avec_marques(ANNEE_PAR_LA_COLONNE, ans.size()), ans});
        periodes.push_back({" AND " + avec_marques(ANNEE_PAR_LA_LIGNE, ans.size()), ans});
    }
    Conditions c;
    auto ajouter = [&](const Partie& pe, const Partie& pa) {
        Partie p{"n_compte = ?" + pe.sql + pa.sql + filtre_sql.sql, {numero}};
        for (const Partie* source : {&pe, &pa, static_cast<const Partie*>(&filtre_sql)}) {
            p.parametres.insert(p.parametres.end(), source->parametres.begin(), source->parametres.end());
        }
        c.parties.push_back(std::move(p));
    };
    // With both filters: the school by its column or by the row, each in the years' column; then
    // the rows without a year column, of either kind of school.
    for (const Partie& pe : ecoles) ajouter(pe, periodes.front());
    if (periodes.size() > 1) {
        Partie toute_l_ecole;
        if (!ecole.isEmpty()) toute_l_ecole = {" AND " + FILTRE_ECOLE, {e, e}};
        ajouter(toute_l_ecole, periodes.back());
    }
    return c;
}

std::vector<Json> Miroir::Conditions::tous_les_parametres() const {
    std::vector<Json> tous;
    for (const Partie& p : parties) tous.insert(tous.end(), p.parametres.begin(), p.parametres.end());
    return tous;
}

namespace {

void lier_tout(base::Requete& r, const std::vector<Json>& parametres) {
    int i = 1;
    for (const Json& p : parametres) r.lier(i++, p);
}

}  // namespace

std::vector<Json> Miroir::lister(const QString& ressource, const QString& ecole, const Json& filtre,
                                 const QString& ordre, std::optional<long long> limite, const QStringList& annees) {
    const std::string t = utf8(table(ressource));
    const QStringList ans = ensemble(annees);
    const std::string r = utf8(ressource);
    const Conditions c = conditions(ecole, filtre, ans, ressource);
    // Each order term, its expression then its direction.
    std::vector<std::pair<std::string, std::string_view>> termes;
    if (!ordre.isEmpty()) {
        for (const QString& terme : ordre.split(QLatin1Char(','))) {
            std::string complet = terme_de_tri(r, terme);
            const bool descendant = complet.ends_with(" DESC");
            complet.resize(complet.size() - (descendant ? 5 : 4));
            termes.emplace_back(std::move(complet), descendant ? "DESC" : "ASC");
        }
    }
    // First the row numbers in order (the sort then carries a key and a number, not whole rows),
    // then the rows themselves; both in one read transaction, so that they see the same base.
    // One part: its order may come straight from an index. Several: each part selects its sort
    // values beside the row number, and the union is sorted on them.
    std::string sql;
    if (c.parties.size() == 1) {
        sql = "SELECT rowid FROM " + t + " WHERE " + c.parties.front().sql + " ORDER BY ";
        for (const auto& [expression, sens] : termes) sql += expression + " " + std::string(sens) + ", ";
        sql += "rowid";
    } else {
        for (const Conditions::Partie& p : c.parties) {
            if (!sql.empty()) sql += " UNION ALL ";
            sql += "SELECT rowid";
            for (const auto& terme : termes) sql += ", " + terme.first;
            sql += " FROM " + t + " WHERE " + p.sql;
        }
        sql += " ORDER BY ";
        for (size_t k = 0; k < termes.size(); ++k) sql += std::to_string(k + 2) + " " + std::string(termes[k].second) + ", ";
        sql += "1";
    }
    if (limite && *limite >= 0) sql += " LIMIT " + std::to_string(*limite);

    // The projection is made on the decoding threads, row by row.
    std::function<void(Json&)> projection;
    if (!ans.isEmpty()) {
        projection = [ans](Json& l) { projeter_l_annee(l, ans); };
    } else if (dans(utf8(ressource), AVEC_PAR_ANNEE) && filtre.is_object()) {
        const Json& classe = valeurs::champ(filtre, "classe");
        if (!valeurs::vide(classe)) {
            projection = [texte = valeurs::texte(classe)](Json& l) { projeter_la_classe(l, texte); };
        }
    }
    std::optional<Decodage> decodage;
    auto lire_les_lignes = [&] {
        std::vector<long long> numeros;
        {
            base::Requete q = connexion_.preparer(sql);
            lier_tout(q, c.tous_les_parametres());
            while (q.pas()) numeros.push_back(q.entier(0));
        }
        decodage.emplace(numeros.size(), projection);
        if (numeros.empty()) return;
        // All the rows in one statement, in storage order (the pages are then read one after the
        // other), each decoded into its place while the next ones are read.
        std::string liste = "[";
        std::unordered_map<long long, size_t> place;
        place.reserve(numeros.size());
        for (size_t i = 0; i < numeros.size(); ++i) {
            if (i) liste += ',';
            liste += std::to_string(numeros[i]);
            place.emplace(numeros[i], i);
        }
        liste += ']';
        base::Requete q = connexion_.preparer("SELECT rowid, charge FROM " + t +
                                              " WHERE rowid IN (SELECT value FROM json_each(?))");
        q.lier_statique(1, liste);
        Decodage::Morceau m;
        while (q.pas()) {
            const auto it = place.find(q.entier(0));
            if (it == place.end()) continue;
            m.copier(it->second, q.texte(1));
            if (m.places.size() == Decodage::PAR_MORCEAU) decodage->donner(std::exchange(m, {}));
        }
        if (!m.places.empty()) decodage->donner(std::move(m));
    };
    if (connexion_.en_transaction()) {
        lire_les_lignes();
    } else {
        connexion_.executer("BEGIN");
        try {
            lire_les_lignes();
            connexion_.executer("COMMIT");
        } catch (...) {
            connexion_.annuler();
            throw;
        }
    }
    return decodage->finir();
}

long long Miroir::compter(const QString& ressource, const QString& ecole, const Json& filtre,
                          const QStringList& annees) {
    const std::string t = utf8(table(ressource));
    const Conditions c = conditions(ecole, filtre, ensemble(annees), ressource);
    std::string sql = "SELECT 0";
    for (const Conditions::Partie& p : c.parties) sql += " + (SELECT COUNT(*) FROM " + t + " WHERE " + p.sql + ")";
    base::Requete r = connexion_.preparer(sql);
    lier_tout(r, c.tous_les_parametres());
    return r.pas() ? r.entier(0) : 0;
}

std::map<QString, Somme> Miroir::sommer(const QString& ressource, const QString& cle, const QString& par,
                                        const QString& ecole, const Json& filtre, const QStringList& annees) {
    const std::string t = utf8(table(ressource));
    const Conditions c = conditions(ecole, filtre, ensemble(annees), ressource);
    const std::string nom_ressource = utf8(ressource);
    const std::string valeur = valeur_de(nom_ressource, utf8(cle_sure(cle)), true);
    const std::string groupe = par.isEmpty() ? std::string("''") : valeur_de(nom_ressource, utf8(cle_sure(par)), true);
    // The rows' numbers first, found by the indexes; then the rows in storage order (their pages
    // read one after the other rather than in the index's order), the two values taken out of each
    // ("LIMIT -1" keeps SQLite from folding the inner query back), so that the grouping sorts
    // small records rather than whole rows.
    std::string numeros;
    for (const Conditions::Partie& p : c.parties) {
        numeros += (numeros.empty() ? "SELECT rowid FROM " : " UNION ALL SELECT rowid FROM ") + t + " WHERE " + p.sql;
    }
    base::Requete r = connexion_.preparer("SELECT groupe, TOTAL(CAST(valeur AS REAL)) AS somme, COUNT(*) AS n FROM "
                                          "(SELECT " + groupe + " AS groupe, " + valeur + " AS valeur FROM " + t +
                                          " WHERE rowid IN (" + numeros + ") LIMIT -1) GROUP BY groupe");
    lier_tout(r, c.tous_les_parametres());
    std::map<QString, Somme> resultat;
    while (r.pas()) resultat[r.nul(0) ? QString() : r.qtexte(0)] = Somme{r.reel(1), r.entier(2)};
    return resultat;
}

std::vector<Json> Miroir::locaux(const QString& ressource) {
    const std::string t = utf8(table(ressource));
    std::vector<std::string> charges;
    {
        base::Requete r =
            connexion_.preparer("SELECT charge FROM " + t + " WHERE n_compte = ? AND local = 1 ORDER BY rowid");
        r.lier(1, numero_);
        while (r.pas()) charges.emplace_back(r.texte(0));
    }
    return relire(charges);
}

std::optional<long long> Miroir::distance_m(const Json& lat1, const Json& lon1, const Json& lat2, const Json& lon2) {
    if (geo_) return geo::distance_sql(connexion_, lat1, lon1, lat2, lon2);
    return geo::distance_m(lat1, lon1, lat2, lon2);
}

// ---- bookkeeping ----

QString Miroir::depuis(const QString& ressource) {
    base::Requete r = connexion_.preparer("SELECT depuis FROM synchro WHERE compte = ? AND ressource = ?");
    r.lier_statique(1, compte_utf8_).lier(2, ressource);
    return r.pas() ? r.qtexte(0) : QString();
}

void Miroir::noter_depuis(const QString& ressource, const QString& instant) {
    base::Requete r = connexion_.preparer(
        "INSERT INTO synchro (compte, ressource, depuis) VALUES (?, ?, ?) "
        "ON CONFLICT (compte, ressource) DO UPDATE SET depuis = excluded.depuis");
    r.lier_statique(1, compte_utf8_).lier(2, ressource).lier(3, instant);
    r.executer();
}

void Miroir::oublier_depuis(const QString& ressource) {
    base::Requete r = connexion_.preparer("DELETE FROM synchro WHERE compte = ? AND ressource = ?");
    r.lier_statique(1, compte_utf8_).lier(2, ressource);
    r.executer();
}

QStringList Miroir::ressources_tirees() {
    QStringList resultat;
    base::Requete r =
        connexion_.preparer("SELECT ressource FROM synchro WHERE compte = ? ORDER BY CAST(ressource AS BLOB)");
    r.lier_statique(1, compte_utf8_);
    while (r.pas()) resultat << r.qtexte(0);
    return resultat;
}

std::optional<EtatTirage> Miroir::etat_tirage(const QString& ressource) {
    base::Requete r = connexion_.preparer(
        "SELECT compte, ressource, reprise, horodatage, generation, complet, tours FROM tirage "
        "WHERE compte = ? AND ressource = ?");
    r.lier_statique(1, compte_utf8_).lier(2, ressource);
    if (!r.pas()) return std::nullopt;
    return EtatTirage{r.qtexte("compte"),          r.qtexte("ressource"),
                      r.qtexte("reprise"),         r.qtexte("horodatage"),
                      r.entier("generation"),      static_cast<int>(r.entier("complet")),
                      static_cast<int>(r.entier("tours"))};
}

void Miroir::noter_tirage(const QString& ressource, const QString& reprise, const QString& horodatage,
                          std::optional<long long> generation, bool complet, int tours) {
    base::Requete r = connexion_.preparer(
        "INSERT INTO tirage (compte, ressource, reprise, horodatage, generation, complet, tours) "
        "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (compte, ressource) DO UPDATE SET reprise = excluded.reprise, "
        "horodatage = excluded.horodatage, generation = excluded.generation, complet = excluded.complet, "
        "tours = excluded.tours");
    r.lier_statique(1, compte_utf8_).lier(2, ressource).lier(3, reprise).lier(4, horodatage);
    r.lier(5, generation.value_or(0)).lier(6, complet ? 1LL : 0LL).lier(7, static_cast<long long>(tours));
    r.executer();
}

void Miroir::effacer_tirage(const QString& ressource) {
    base::Requete r = connexion_.preparer("DELETE FROM tirage WHERE compte = ? AND ressource = ?");
    r.lier_statique(1, compte_utf8_).lier(2, ressource);
    r.executer();
}

std::optional<EtatInstantane> Miroir::etat_instantane() {
    base::Requete r = connexion_.preparer(
        "SELECT compte, ressource, apres, horodatage, generation FROM instantane WHERE compte = ?");
    r.lier_statique(1, compte_utf8_);
    if (!r.pas()) return std::nullopt;
    return EtatInstantane{r.qtexte("compte"), r.qtexte("ressource"), r.qtexte("apres"), r.qtexte("horodatage"),
                          r.entier("generation")};
}

void Miroir::noter_instantane(const QString& ressource, const QString& apres, const QString& horodatage,
                              long long generation) {
    base::Requete r = connexion_.preparer(
        "INSERT INTO instantane (compte, ressource, apres, horodatage, generation) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT (compte) DO UPDATE SET ressource = excluded.ressource, apres = excluded.apres, "
        "horodatage = excluded.horodatage, generation = excluded.generation");
    r.lier_statique(1, compte_utf8_).lier(2, ressource).lier(3, apres).lier(4, horodatage).lier(5, generation);
    r.executer();
}

void Miroir::effacer_instantane() {
    base::Requete r = connexion_.preparer("DELETE FROM instantane WHERE compte = ?");
    r.lier_statique(1, compte_utf8_);
    r.executer();
}

long long Miroir::revision_tiree() {
    base::Requete r = connexion_.preparer("SELECT revision FROM forme WHERE compte = ?");
    r.lier_statique(1, compte_utf8_);
    return r.pas() ? r.entier(0) : 0;
}

void Miroir::noter_revision(long long revision) {
    base::Requete r = connexion_.preparer(
        "INSERT INTO forme (compte, revision) VALUES (?, ?) ON CONFLICT (compte) DO UPDATE SET revision = "
        "excluded.revision");
    r.lier_statique(1, compte_utf8_).lier(2, revision);
    r.executer();
}

void Miroir::oublier_les_horodatages() {
    for (const char* sql : {"DELETE FROM synchro WHERE compte = ?", "DELETE FROM tirage WHERE compte = ?",
                            "DELETE FROM instantane WHERE compte = ?"}) {
        base::Requete r = connexion_.preparer(sql);
        r.lier_statique(1, compte_utf8_);
        r.executer();
    }
}

void Miroir::poser_profil(const Json& moi) {
    const std::string texte = json::compact(moi);
    base::Requete r = connexion_.preparer(
        "INSERT INTO profil (compte, charge) VALUES (?, ?) ON CONFLICT (compte) DO UPDATE SET charge = "
        "excluded.charge");
    r.lier_statique(1, compte_utf8_).lier_statique(2, texte);
    r.executer();
}

std::optional<Json> Miroir::profil() {
    base::Requete r = connexion_.preparer("SELECT charge FROM profil WHERE compte = ?");
    r.lier_statique(1, compte_utf8_);
    if (!r.pas()) return std::nullopt;
    const std::string_view texte = r.texte(0);
    return Json::parse(texte.begin(), texte.end());
}

// ---- the account as a whole ----

QStringList Miroir::tables_de_ressources() {
    QStringList resultat;
    base::Requete r = connexion_.preparer(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'r\\_%' ESCAPE '\\'");
    while (r.pas()) {
        const QString nom = r.qtexte(0);
        if (nom_sur(nom)) resultat << nom;
    }
    return resultat;
}

void Miroir::vider() {
    std::vector<std::string> tables;
    for (const QString& t : tables_de_ressources()) tables.push_back(utf8(t));
    for (const auto t : TABLES_DE_SUIVI) tables.emplace_back(t);
    for (const std::string& t : tables) {
        base::Requete r = connexion_.preparer("DELETE FROM " + t + " WHERE compte = ?");
        r.lier_statique(1, compte_utf8_);
        r.executer();
    }
    try {
        connexion_.executer("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const base::ErreurBase&) {
        // The rows are deleted; the log is folded back at a later checkpoint.
    }
}

void Miroir::migrer_compte(const QString& ancien) {
    if (ancien.isEmpty() || ancien == compte_) return;
    {
        base::Requete r = connexion_.preparer(
            "SELECT 1 FROM profil WHERE compte = ?1 UNION SELECT 1 FROM synchro WHERE compte = ?1 LIMIT 1");
        r.lier_statique(1, compte_utf8_);
        if (r.pas()) return;
    }
    std::vector<std::string> tables;
    for (const QString& t : tables_de_ressources()) tables.push_back(utf8(t));
    for (const auto t : TABLES_DE_SUIVI) tables.emplace_back(t);
    const std::string vieux = utf8(ancien);
    for (const std::string& t : tables) {
        // A resource table also moves the account's number, on which its unique key stands.
        bool numerotee = false;
        {
            base::Requete q = connexion_.preparer("SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
            q.lier(1, std::string_view(t)).lier(2, COLONNE_COMPTE);
            numerotee = q.pas();
        }
        base::Requete r = connexion_.preparer("UPDATE OR IGNORE " + t + " SET compte = ?1" +
                                              (numerotee ? ", n_compte = ?3" : "") + " WHERE compte = ?2");
        r.lier_statique(1, compte_utf8_).lier_statique(2, vieux);
        if (numerotee) r.lier(3, numero_);
        r.executer();
    }
}

void Miroir::fermer() { connexion_.fermer(); }

}  // namespace miroir
