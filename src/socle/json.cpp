/*
 * Converts between QString and UTF-8, parses JSON without throwing on bad syntax, and writes it
 * with a writer of its own. `compact`, `indente` and `ligne_echappee` differ only by the `Forme`
 * they pass to `ecrire`, which starts the recursive `ecrire_valeur` at level 0. That function
 * walks arrays and objects itself, hands strings and keys to `ecrire_chaine` and leaves the other
 * scalars to the library. Strings are decoded one sequence at a time, so malformed UTF-8 comes out
 * as U+FFFD instead of failing the write.
 */
#include "socle/json.h"

#include <QStringDecoder>

#include <array>

namespace json {

std::string utf8(const QString& texte) {
    const QByteArray b = texte.toUtf8();
    // The size is given explicitly, so a NUL inside the text does not cut it short.
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

QString qstring(std::string_view texte) {
    // QString::fromUtf8 drops a leading U+FEFF, which is data here (a value may begin with it).
    if (texte.size() >= 3 && texte.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        // With this flag the decoder keeps the leading mark as a character of the result.
        QStringDecoder decodeur(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return decodeur.decode(QByteArrayView(texte.data(), static_cast<qsizetype>(texte.size())));
    }
    return QString::fromUtf8(texte.data(), static_cast<qsizetype>(texte.size()));
}

QString chaine(const Json& valeur) {
    // `get_ref` throws on another kind of value, so the kind is tested first.
    if (!valeur.is_string()) {
        return {};
    }
    return qstring(valeur.get_ref<const std::string&>());
}

Json depuis(const QString& texte) { return Json(utf8(texte)); }

std::optional<Json> lire(std::string_view texte) {
    // The last argument turns parse exceptions off: a syntax error, or an empty text, gives a
    // discarded value instead.
    Json j = Json::parse(texte.begin(), texte.end(), nullptr, false);
    if (j.is_discarded()) {
        return std::nullopt;
    }
    return j;
}

std::optional<Json> lire(const QByteArray& texte) {
    return lire(std::string_view(texte.constData(), static_cast<size_t>(texte.size())));
}

namespace {

// Decodes one UTF-8 sequence at s[i]; returns U+FFFD for a malformed one and advances i.
char32_t decoder(std::string_view s, size_t& i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The low six bits of the k-th byte after the lead, or -1 when the text ends before it or it
    // is not of the form 10xxxxxx.
    auto suite = [&](size_t k) -> int {
        if (i + k >= s.size()) return -1;
        const auto d = static_cast<unsigned char>(s[i + k]);
        return (d & 0xC0) == 0x80 ? (d & 0x3F) : -1;
    };
    if (c < 0x80) {
        ++i;
        return c;
    }
    // `n` is the number of continuation bytes, `cp` starts as the lead byte's payload bits, and
    // `minimum` is the smallest code point that needs this length.
    int n = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((c & 0xE0) == 0xC0) {
        n = 1, cp = c & 0x1F, minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 2, cp = c & 0x0F, minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 3, cp = c & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= n; ++k) {
        const int d = suite(static_cast<size_t>(k));
        if (d < 0) {
            // Skips only the bytes accepted so far. The offending one is read again as the start
            // of a sequence, so a quote following a truncated character is still seen and escaped.
            i += static_cast<size_t>(k);
            return 0xFFFD;
        }
        // For C3 A9, `cp` starts at 3 and becomes (3 << 6) | 0x29 = 0xE9, « é ».
        cp = (cp << 6) | static_cast<char32_t>(d);
    }
    i += static_cast<size_t>(n) + 1;
    // Refuses overlong forms (C0 80 decodes to 0, below 0x80), surrogates and values beyond
    // Unicode's range.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0xFFFD;
    }
    return cp;
}

void hex4(std::string& sortie, unsigned v) {
    static const char* chiffres = "0123456789abcdef";
    sortie += "\\u";
    // Highest four bits first: 0xE9 is written as 00e9.
    for (int k = 3; k >= 0; --k) {
        sortie += chiffres[(v >> (4 * k)) & 0xF];
    }
}

void ecrire_chaine(std::string& sortie, std::string_view s, bool ascii) {
    sortie += '"';
    size_t i = 0;
    while (i < s.size()) {
        const size_t debut = i;
        const char32_t cp = decoder(s, i);
        switch (cp) {
        // Each `continue` goes to the while loop, so the short escapes bypass the general cases
        // below the switch.
        case '"': sortie += "\\\""; continue;
        case '\\': sortie += "\\\\"; continue;
        case '\n': sortie += "\\n"; continue;
        case '\r': sortie += "\\r"; continue;
        case '\t': sortie += "\\t"; continue;
        case '\b': sortie += "\\b"; continue;
        case '\f': sortie += "\\f"; continue;
        default: break;
        }
        // JSON forbids raw control characters in strings, so they are escaped whatever the form.
        if (cp < 0x20 || (ascii && cp == 0x7F)) {
            hex4(sortie, cp);
        } else if (cp < 0x80) {
            sortie += static_cast<char>(cp);
        } else if (ascii) {
            if (cp >= 0x10000) {
                // A code point beyond 16 bits takes two escapes: for 0x1F600, v is 0xF600, giving
                // d83d then de00.
                const char32_t v = cp - 0x10000;
                hex4(sortie, 0xD800 + (v >> 10));
                hex4(sortie, 0xDC00 + (v & 0x3FF));
            } else {
                hex4(sortie, cp);
            }
        } else if (cp == 0xFFFD) {
            sortie += "\xEF\xBF\xBD";  // also what stands for a malformed sequence
        } else {
            // The sequence was found valid, so its original bytes are copied as they are.
            sortie.append(s.substr(debut, i - debut));
        }
    }
    sortie += '"';
}

void ecrire_valeur(std::string& sortie, const Json& v, const Forme& f, int niveau) {
    auto nouvelle_ligne = [&](int n) {
        sortie += '\n';
        sortie.append(static_cast<size_t>(f.retrait) * static_cast<size_t>(n), ' ');
    };
    switch (v.type()) {
    case Json::value_t::object: {
        if (v.empty()) {
            sortie += "{}";
            return;
        }
        sortie += '{';
        bool premier = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            // Once indentation is on, the separators of `Forme` are ignored: a comma ends the line
            // and a colon is followed by one space.
            if (!premier) sortie += f.retrait >= 0 ? std::string(",") : f.separateur;
            premier = false;
            if (f.retrait >= 0) nouvelle_ligne(niveau + 1);
            ecrire_chaine(sortie, it.key(), f.ascii);
            sortie += f.retrait >= 0 ? std::string(": ") : f.deux_points;
            ecrire_valeur(sortie, it.value(), f, niveau + 1);
        }
        if (f.retrait >= 0) nouvelle_ligne(niveau);
        sortie += '}';
        return;
    }
    case Json::value_t::array: {
        if (v.empty()) {
            sortie += "[]";
            return;
        }
        sortie += '[';
        bool premier = true;
        for (const auto& e : v) {
            if (!premier) sortie += f.retrait >= 0 ? std::string(",") : f.separateur;
            premier = false;
            if (f.retrait >= 0) nouvelle_ligne(niveau + 1);
            ecrire_valeur(sortie, e, f, niveau + 1);
        }
        if (f.retrait >= 0) nouvelle_ligne(niveau);
        sortie += ']';
        return;
    }
    case Json::value_t::string: ecrire_chaine(sortie, v.get_ref<const std::string&>(), f.ascii); return;
    default:
        // Numbers, booleans and null: the library's shortest round-trip form ("12", "12.0").
        sortie += v.dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
    }
}

}  // namespace

std::string ecrire(const Json& valeur, const Forme& forme) {
    std::string sortie;
    ecrire_valeur(sortie, valeur, forme, 0);
    return sortie;
}

std::string compact(const Json& valeur) { return ecrire(valeur, Forme{}); }

std::string indente(const Json& valeur, int retrait) {
    Forme f;
    f.retrait = retrait;
    return ecrire(valeur, f);
}

std::string ligne_echappee(const Json& valeur) {
    Forme f;
    f.separateur = ", ";
    f.deux_points = ": ";
    f.ascii = true;
    return ecrire(valeur, f);
}

QByteArray octets(const std::string& texte) { return QByteArray(texte.data(), static_cast<qsizetype>(texte.size())); }

}  // namespace json
