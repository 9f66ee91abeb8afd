#include "socle/texte.h"

#include "socle/valeurs.h"

#include <QChar>

#include <array>
#include <cstdint>

namespace texte {

namespace {

constexpr char16_t SIGMA = 0x03A3;
constexpr char16_t SIGMA_MINUSCULE = 0x03C3;
constexpr char16_t SIGMA_FINAL = 0x03C2;

char32_t point_en(const QString& s, qsizetype i) {
    const char16_t c = s[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
        return QChar::surrogateToUcs4(c, s[i + 1].unicode());
    }
    return c;
}

char32_t point_avant(const QString& s, qsizetype& i) {
    --i;
    const char16_t c = s[i].unicode();
    if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(s[i - 1].unicode())) {
        --i;
        return QChar::surrogateToUcs4(s[i].unicode(), c);
    }
    return c;
}

// Unicode's Cased property: upper, lower and title-case letters, and the few other characters
// that count as lower or upper case (ordinal indicators, Roman numerals, circled letters).
// Modifier letters that are cased are also case-ignorable, which is tested first.
bool casse(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase: return true;
    default: break;
    }
    return c == 0x00AA || c == 0x00BA || (c >= 0x2160 && c <= 0x217F) || (c >= 0x24B6 && c <= 0x24E9) ||
           (c >= 0x1F130 && c <= 0x1F149) || (c >= 0x1F150 && c <= 0x1F169) || (c >= 0x1F170 && c <= 0x1F189);
}

// Unicode's Case_Ignorable property: marks, format characters, modifier letters and symbols, and
// the word-inner punctuation (apostrophes, full stop, colon, middle dot).
bool ignore_la_casse(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Letter_Modifier:
    case QChar::Symbol_Modifier: return true;
    default: break;
    }
    switch (c) {
    case 0x0027:
    case 0x002E:
    case 0x003A:
    case 0x00B7:
    case 0x0387:
    case 0x055F:
    case 0x05F4:
    case 0x2018:
    case 0x2019:
    case 0x2024:
    case 0x2027:
    case 0xFE13:
    case 0xFE52:
    case 0xFE55:
    case 0xFF07:
    case 0xFF0E:
    case 0xFF1A: return true;
    default: return false;
    }
}

// A capital sigma at `i` is final when a cased letter stands before it (case-ignorable
// characters between them skipped) and none stands after it in the same way.
bool sigma_final(const QString& s, qsizetype i) {
    qsizetype j = i;
    char32_t c = 0;
    bool trouve = false;
    while (j > 0) {
        c = point_avant(s, j);
        if (!ignore_la_casse(c)) {
            trouve = true;
            break;
        }
    }
    if (!trouve || !casse(c)) return false;
    for (qsizetype k = i + 1; k < s.size();) {
        c = point_en(s, k);
        k += c > 0xFFFF ? 2 : 1;
        if (!ignore_la_casse(c)) return !casse(c);
    }
    return true;
}

// The folded form of each UTF-16 unit below LIMITE, computed once. For these characters, folding
// a text unit by unit gives the same as folding it whole: lower-casing has no context (but for
// the capital sigma), and canonical reordering moves only marks of a non-zero combining class,
// which are all non-spacing marks here and dropped. A unit whose form does not fit, or that
// breaks these rules, is marked `simple = false` and sends the whole text to the general road.
constexpr char16_t LIMITE = 0x3000;

struct Forme {
    std::uint8_t n = 0;
    bool simple = false;
    std::array<char16_t, 3> u{};
};

struct Table {
    std::array<Forme, LIMITE> formes;
    Table() {
        for (char32_t c = 0; c < LIMITE; ++c) {
            Forme& f = formes[c];
            if (c == SIGMA) continue;
            const QString seul(QChar(static_cast<char16_t>(c)));
            const QString nfd = seul.toLower().normalized(QString::NormalizationForm_D);
            f.simple = true;
            for (QChar u : nfd) {
                if (u.isSurrogate()) {
                    f.simple = false;
                    break;
                }
                if (u.category() == QChar::Mark_NonSpacing) continue;
                if (u.combiningClass() != 0 || f.n == f.u.size()) {
                    f.simple = false;
                    break;
                }
                f.u[f.n++] = u.unicode();
            }
        }
    }
};

const Table& table() {
    static const Table t;
    return t;
}

QString plat_general(const QString& s) {
    const QString nfd = minuscules(s).normalized(QString::NormalizationForm_D);
    QString sortie;
    sortie.reserve(nfd.size());
    for (qsizetype i = 0; i < nfd.size();) {
        const char32_t c = point_en(nfd, i);
        const qsizetype n = c > 0xFFFF ? 2 : 1;
        if (QChar::category(c) != QChar::Mark_NonSpacing) sortie.append(nfd.constData() + i, n);
        i += n;
    }
    return sortie;
}

}  // namespace

QString minuscules(const QString& s) {
    if (!s.contains(QChar(SIGMA))) return s.toLower();
    QString sortie;
    sortie.reserve(s.size());
    qsizetype debut = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].unicode() != SIGMA) continue;
        sortie += s.mid(debut, i - debut).toLower();
        sortie += QChar(sigma_final(s, i) ? SIGMA_FINAL : SIGMA_MINUSCULE);
        debut = i + 1;
    }
    sortie += s.mid(debut).toLower();
    return sortie;
}

QString plat(const QString& s) {
    const Table& t = table();
    const qsizetype n = s.size();
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    // Leading units that fold to themselves need no copy at all.
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char16_t c = p[i];
        if (c >= LIMITE) return plat_general(s);
        const Forme& f = t.formes[c];
        if (!f.simple) return plat_general(s);
        if (f.n != 1 || f.u[0] != c) break;
    }
    if (i == n) return s;
    QString sortie(n, Qt::Uninitialized);
    char16_t* q = reinterpret_cast<char16_t*>(sortie.data());
    std::copy(p, p + i, q);
    qsizetype k = i;
    for (; i < n; ++i) {
        const char16_t c = p[i];
        if (c >= LIMITE) return plat_general(s);
        const Forme& f = t.formes[c];
        if (!f.simple) return plat_general(s);
        if (k + f.n > sortie.size()) {
            sortie.resize(k + (n - i) * 3);
            q = reinterpret_cast<char16_t*>(sortie.data());
        }
        for (std::uint8_t j = 0; j < f.n; ++j) q[k++] = f.u[j];
    }
    sortie.truncate(k);
    return sortie;
}

QString plat(const Json& valeur) {
    if (valeur.is_string()) return plat(json::chaine(valeur));
    return plat(valeurs::texte(valeur));
}

}  // namespace texte
