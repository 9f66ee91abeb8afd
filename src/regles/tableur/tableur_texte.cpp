// Reading a list file: its bytes made text whatever tool wrote them, its CSV records with the
// separator named or guessed, and the one table every format ends in (header row found under a
// title, rows cut to its width, the template's example row set aside).
#include "regles/tableur/tableur_texte.h"
#include "regles/tableur/tableur_cles.h"
#include "socle/compte_fr.h"
#include "socle/litteral.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace tableur {

namespace {

using litteral::u;

// The first byte from `i` on that is not ASCII (`n` when none), eight bytes at a time.
qsizetype hors_ascii(const unsigned char* b, qsizetype i, qsizetype n) {
    for (; i + 8 <= n; i += 8) {
        std::uint64_t huit;
        std::memcpy(&huit, b + i, 8);
        if (huit & 0x8080808080808080ULL) break;
    }
    while (i < n && b[i] < 0x80) ++i;
    return i;
}

// The length of the well-formed UTF-8 sequence that starts at `i` on a byte beyond ASCII (no
// overlong form, no encoded surrogate, nothing past U+10FFFF); 0 when none starts there.
int sequence_utf8(const unsigned char* b, qsizetype i, qsizetype n) {
    const unsigned char c = b[i];
    int suite = 0;
    unsigned char bas = 0x80, haut = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        suite = 1;
    else if (c == 0xE0)
        suite = 2, bas = 0xA0;
    else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
        suite = 2;
    else if (c == 0xED)
        suite = 2, haut = 0x9F;
    else if (c == 0xF0)
        suite = 3, bas = 0x90;
    else if (c >= 0xF1 && c <= 0xF3)
        suite = 3;
    else if (c == 0xF4)
        suite = 3, haut = 0x8F;
    else
        return 0;
    if (i + suite >= n) return 0;
    if (b[i + 1] < bas || b[i + 1] > haut) return 0;
    for (int k = 2; k <= suite; ++k)
        if (b[i + k] < 0x80 || b[i + k] > 0xBF) return 0;
    return suite + 1;
}

// Whether the bytes are well-formed UTF-8.
bool utf8_valide(const QByteArray& o) {
    const auto* b = reinterpret_cast<const unsigned char*>(o.constData());
    const qsizetype n = o.size();
    for (qsizetype i = 0; i < n;) {
        if (b[i] < 0x80) {
            i = hors_ascii(b, i, n);
            continue;
        }
        const int longueur = sequence_utf8(b, i, n);
        if (longueur == 0) return false;
        i += longueur;
    }
    return true;
}

// What a text that is not UTF-8 holds of it: its well-formed sequences beyond ASCII and their
// bytes, its bytes that belong to none and the lines (from 1) where those lie, and how many lines
// hold well-formed sequences beyond ASCII and no stray byte.
struct BilanUtf8 {
    qsizetype bonnes = 0, octets_bons = 0, mauvais = 0, lignes_saines = 0;
    QList<qsizetype> lignes;
};

BilanUtf8 bilan_utf8(const QByteArray& o) {
    BilanUtf8 r;
    const auto* b = reinterpret_cast<const unsigned char*>(o.constData());
    const qsizetype n = o.size();
    qsizetype ligne = 1, vu = 0;     // the line of byte `vu`
    qsizetype ligne_bonne = 0;       // the last line seen with a well-formed sequence
    const auto fin_de_ligne = [&] {  // the line of `ligne_bonne` is over: sound unless a stray byte
        if (ligne_bonne != 0 && (r.lignes.isEmpty() || r.lignes.last() != ligne_bonne)) ++r.lignes_saines;
    };
    for (qsizetype i = 0; i < n;) {
        if (b[i] < 0x80) {
            i = hors_ascii(b, i, n);
            continue;
        }
        ligne += std::count(o.constData() + vu, o.constData() + i, '\n');
        vu = i;
        if (ligne_bonne != 0 && ligne_bonne != ligne) {
            fin_de_ligne();
            ligne_bonne = 0;
        }
        if (const int longueur = sequence_utf8(b, i, n)) {
            ++r.bonnes;
            r.octets_bons += longueur;
            ligne_bonne = ligne;
            i += longueur;
        } else {
            if (r.lignes.isEmpty() || r.lignes.last() != ligne) r.lignes << ligne;
            ++r.mauvais;
            ++i;
        }
    }
    fin_de_ligne();
    return r;
}

// Whether a text that is not UTF-8 still is one with some bytes damaged: it holds well-formed
// sequences beyond ASCII, and most of its bytes beyond ASCII belong to them or most of its lines
// beyond ASCII are whole (a text of another code page has hardly any such sequence).
bool utf8_abime(const BilanUtf8& b) {
    return b.mauvais > 0 && b.bonnes > 0 && (b.octets_bons >= b.mauvais || b.lignes_saines >= b.lignes.size());
}
bool utf8_abime(const QByteArray& o) { return utf8_abime(bilan_utf8(o)); }

// The characters of Windows-1252 from 0x80 to 0x9F; 0 where the code page has none.
constexpr char16_t CP1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                 0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::optional<QString> windows_1252(const QByteArray& o) {
    QString r;
    r.reserve(o.size());
    for (char x : o) {
        const auto c = static_cast<unsigned char>(x);
        if (c >= 0x80 && c <= 0x9F) {
            if (CP1252[c - 0x80] == 0) return std::nullopt;
            r += QChar(CP1252[c - 0x80]);
        } else {
            r += QChar(static_cast<char16_t>(c));
        }
    }
    return r;
}

std::optional<QString> utf16(const QByteArray& o, bool petit_boutiste) {
    if (o.size() % 2 != 0) return std::nullopt;
    QString r;
    r.reserve(o.size() / 2);
    for (qsizetype i = 0; i < o.size(); i += 2) {
        const auto a = static_cast<unsigned char>(o[i]), b = static_cast<unsigned char>(o[i + 1]);
        r += QChar(static_cast<char16_t>(petit_boutiste ? (b << 8 | a) : (a << 8 | b)));
    }
    for (qsizetype i = 0; i < r.size(); ++i) {
        if (r[i].isHighSurrogate()) {
            if (i + 1 >= r.size() || !r[i + 1].isLowSurrogate()) return std::nullopt;
            ++i;
        } else if (r[i].isLowSurrogate()) {
            return std::nullopt;
        }
    }
    return r;
}

// One line of the text with where it starts and where its boundary ends.
struct Ligne {
    qsizetype debut, fin, apres;
};

// The lines of the text at every line boundary a text file may use; a line longer than `borne`
// ends the list, cut one character past the bound (the rest of it is never scanned).
QList<Ligne> lignes_de(const QString& t, qsizetype maximum, qsizetype borne) {
    QList<Ligne> r;
    qsizetype debut = 0;
    for (qsizetype i = 0; i < t.size() && r.size() < maximum; ++i) {
        if (i - debut > borne) {
            r.push_back({debut, i, i});
            return r;
        }
        const char16_t c = t[i].unicode();
        const bool fin = c == u'\n' || c == u'\r' || c == 0x0B || c == 0x0C || c == 0x1C || c == 0x1D || c == 0x1E ||
                         c == 0x85 || c == 0x2028 || c == 0x2029;
        if (!fin) continue;
        qsizetype apres = i + 1;
        if (c == u'\r' && apres < t.size() && t[apres] == QLatin1Char('\n')) ++apres;
        r.push_back({debut, i, apres});
        debut = apres;
        i = apres - 1;
    }
    if (debut < t.size() && r.size() < maximum) r.push_back({debut, t.size(), t.size()});
    return r;
}

bool blanche(QStringView l) {
    return std::all_of(l.begin(), l.end(), [](QChar c) { return est_blanc(c.unicode()); });
}

// A field or a record past the reader's bounds: where it begins in the text, and whether it is a
// quoted field that the text never closes.
struct TropLong {
    qsizetype debut;
    bool champ;
    bool guillemet_ouvert = false;
};

// Whether a field holds more than blanks and invisible characters.
bool champ_rempli(const QString& t) {
    return !std::all_of(t.begin(), t.end(),
                        [](QChar c) { return est_blanc(c.unicode()) || est_invisible(c.unicode()); });
}
bool rempli(const QStringList& e) { return std::any_of(e.begin(), e.end(), champ_rempli); }
bool rempli(const QList<Valeur>& e) {
    return std::any_of(e.begin(), e.end(), [](const Valeur& v) {
        const auto* t = std::get_if<QString>(&v);
        return t ? champ_rempli(*t) : !texte(v).isEmpty();
    });
}

// The records a reader holds, counted as they end: past what a table can take (the header is
// looked for among the first 15 filled rows), the reading stops with the table's refusal before
// the rest of the file is held, whatever the shape of its lines; and a file of more lines, empty
// ones included, than five tables is refused likewise.
class Borne {
public:
    static constexpr qsizetype REMPLIES_MAX = LIGNES_MAX + 15;
    static constexpr qsizetype LIGNES_MAX_TOTAL = qsizetype{5} * LIGNES_MAX;
    // Whether the record is filled.
    template <class Enregistrement> bool compter(const Enregistrement& e) {
        const bool plein = rempli(e);
        if (plein && ++remplies_ > REMPLIES_MAX)
            throw FichierIllisible(u("Le fichier compte plus de ") + compte_fr::entier(LIGNES_MAX) +
                                   u(" lignes : au-delà de ") + compte_fr::entier(LIGNES_MAX) +
                                   u(", découpez-le en plusieurs fichiers."));
        if (++lignes_ > LIGNES_MAX_TOTAL)
            throw FichierIllisible(u("Le fichier compte plus de ") + compte_fr::entier(LIGNES_MAX_TOTAL) +
                                   u(" lignes, vides comprises : retirez les lignes vides ou découpez-le."));
        return plein;
    }

private:
    qsizetype remplies_ = 0, lignes_ = 0;
};

// The records of the text read leniently with `separateur` and the double quote: a bare field is
// taken whole up to its end (a quote inside it is a character); a quoted field runs to the next
// lone quote, doubled quotes standing for one, and what follows its closing quote up to the next
// separator joins it; a quoted field still open at the end of the text ends there. A field past
// CHAMP_CSV_MAX or a record past LIGNE_CSV_MAX stops the reading (TropLong), so that what is held
// stays bounded by what a list can keep.
QList<QStringList> enregistrements(QStringView t, QChar separateur, qsizetype maximum = -1) {
    QList<QStringList> r;
    QStringList courant;
    const qsizetype n = t.size();
    const auto fin_de_ligne = [](QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); };
    qsizetype i = 0;
    qsizetype debut_enregistrement = 0;
    bool en_cours = false;  // a record has begun on this line
    Borne borne;
    while (i < n) {
        if (maximum >= 0 && r.size() >= maximum) return r;
        const QChar c = t[i];
        if (fin_de_ligne(c)) {
            borne.compter(courant);
            r << courant;
            courant.clear();
            en_cours = false;
            i += (c == QLatin1Char('\r') && i + 1 < n && t[i + 1] == QLatin1Char('\n')) ? 2 : 1;
            if (maximum < 0 && r.size() % 256 == 0) _pas(i, n);
            continue;
        }
        if (!en_cours) debut_enregistrement = i;
        en_cours = true;
        const qsizetype debut_champ = i;
        QString champ;
        if (c == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                const qsizetype guillemet = t.indexOf(QLatin1Char('"'), i);
                const qsizetype fin = guillemet < 0 ? n : guillemet;
                if (champ.size() + (fin - i) > CHAMP_CSV_MAX) throw TropLong{debut_champ, true, guillemet < 0};
                champ += t.mid(i, fin - i);
                if (guillemet < 0) {
                    i = n;
                    break;
                }
                if (guillemet + 1 < n && t[guillemet + 1] == QLatin1Char('"')) {
                    if (champ.size() + 1 > CHAMP_CSV_MAX) throw TropLong{debut_champ, true};
                    champ += QLatin1Char('"');
                    i = guillemet + 2;
                    continue;
                }
                i = guillemet + 1;
                break;
            }
        }
        // The bare part of the field: all of a bare field, what follows a closing quote otherwise.
        qsizetype fin = i;
        while (fin < n && t[fin] != separateur && !fin_de_ligne(t[fin])) ++fin;
        if (fin > i) {
            if (champ.size() + (fin - i) > CHAMP_CSV_MAX) throw TropLong{debut_champ, true};
            champ += t.mid(i, fin - i);
        }
        courant << champ;
        i = fin;
        if (i - debut_enregistrement > LIGNE_CSV_MAX) throw TropLong{debut_enregistrement, false};
        if (i < n && t[i] == separateur) {
            ++i;
            // A separator at the very end of the line or text leaves one empty field after it.
            if (i >= n || fin_de_ligne(t[i])) courant << QString();
        }
    }
    if (en_cours) r << courant;
    return r;
}

// The number of the line (from 1) where the text's character `position` stands: one more than the
// line ends before it, CR LF counting once.
int numero_de_ligne(QStringView t, qsizetype position) {
    int numero = 1;
    for (qsizetype i = 0; i < position && i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && (i + 1 >= t.size() || t[i + 1] != QLatin1Char('\n'))))
            ++numero;
    }
    return numero;
}

// The refusal of a field or record past the bounds, found at line `ligne` of the file.
FichierIllisible refus(int numero, const TropLong& trop) {
    const QString ligne = compte_fr::entier(numero);
    if (trop.guillemet_ouvert)
        return FichierIllisible(u("Le fichier CSV est mal formé : le guillemet ouvert à la ligne ") + ligne +
                                u(" n'est jamais refermé."));
    if (trop.champ)
        return FichierIllisible(u("Le fichier CSV est mal formé : à la ligne ") + ligne + u(", une case dépasse ") +
                                compte_fr::entier(CHAMP_CSV_MAX) + u(" caractères."));
    return FichierIllisible(u("Le fichier CSV est mal formé : la ligne ") + ligne + u(" dépasse ") +
                            compte_fr::entier(LIGNE_CSV_MAX) + u(" caractères."));
}

const QString PHRASE_UTF16 =
    u("Ce fichier se dit en UTF-16 mais ne se lit pas ainsi : enregistrez-le de nouveau en CSV UTF-8.");

// ---- The records read straight from the bytes ----

// The encodings `decoder` ends in whose ASCII characters are single bytes of themselves: a field's
// bounds (separator, quote, line end) are then found in the bytes, and each field made text alone.
enum class Codage { Utf8, Windows1252, Latin1 };

// The bytes to scan and their encoding, as `decoder` would read them: the UTF-8 mark taken off,
// UTF-16 written again as UTF-8 (it held no unpaired surrogate, so nothing changes). None for the
// one case where the text differs from its fields' texts joined: a UTF-8 mark before ill-formed
// bytes, whose replacement depends on what surrounds them.
struct Octets {
    QByteArray octets;
    Codage codage;
};

std::optional<Octets> en_octets(const QByteArray& o) {
    if (o.startsWith("\xEF\xBB\xBF")) {
        // The text's decoder also takes off a second mark right after the first.
        QByteArray reste = o.mid(o.mid(3).startsWith("\xEF\xBB\xBF") ? 6 : 3);
        if (!utf8_valide(reste)) return std::nullopt;
        return Octets{std::move(reste), Codage::Utf8};
    }
    if (o.startsWith("\xFF\xFE") || o.startsWith("\xFE\xFF")) {
        const std::optional<QString> t = utf16(o.mid(2), o.startsWith("\xFF\xFE"));
        if (!t) throw FichierIllisible(PHRASE_UTF16);
        return Octets{t->toUtf8(), Codage::Utf8};
    }
    if (utf8_valide(o)) return Octets{o, Codage::Utf8};
    // UTF-8 with a few damaged bytes: read as UTF-8 by the text (their replacement depends on
    // what surrounds them).
    if (utf8_abime(o)) return std::nullopt;
    // Without a byte from 80 to 9F, Windows-1252 reads as Latin-1 does.
    bool propres = false;
    const auto* b = reinterpret_cast<const unsigned char*>(o.constData());
    for (qsizetype i = hors_ascii(b, 0, o.size()); i < o.size(); i = hors_ascii(b, i + 1, o.size())) {
        const unsigned char c = b[i];
        if (c > 0x9F) continue;
        if (CP1252[c - 0x80] == 0) return Octets{o, Codage::Latin1};
        propres = true;
    }
    return Octets{o, propres ? Codage::Windows1252 : Codage::Latin1};
}

// The text of `n` bytes at `p`.
QString en_texte(const char* p, qsizetype n, Codage codage) {
    if (codage == Codage::Utf8) {
        // A mark opening a field is a character of it (Qt's decoder would take it off).
        if (n >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) return QChar(0xFEFF) + en_texte(p + 3, n - 3, codage);
        return QString::fromUtf8(p, n);
    }
    QString t = QString::fromLatin1(p, n);
    if (codage == Codage::Windows1252) {
        const auto* b = reinterpret_cast<const unsigned char*>(p);
        QChar* d = nullptr;
        for (qsizetype k = 0; k < n; ++k) {
            if (b[k] < 0x80 || b[k] > 0x9F) continue;
            if (!d) d = t.data();
            d[k] = QChar(CP1252[b[k] - 0x80]);
        }
    }
    return t;
}

// The UTF-16 code units of `n` well-formed bytes at `p`: one per character, two past the basic plane.
qsizetype unites(const char* p, qsizetype n, Codage codage) {
    if (codage != Codage::Utf8) return n;
    qsizetype u = 0;
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    for (qsizetype k = 0; k < n; ++k) u += (b[k] & 0xC0) != 0x80 ? (b[k] >= 0xF0 ? 2 : 1) : 0;
    return u;
}

// A length in characters checked against a bound while it grows by runs of bytes: its bytes are
// never fewer than its units, so the units are counted only once the bytes pass the bound.
class Longueur {
public:
    Longueur(qsizetype borne, Codage codage) : borne_(borne), codage_(codage) {}
    void recommencer() { octets_ = unites_ = 0, comptee_ = false; }
    // Whether the length grown by the `n` bytes at `p` passes the bound; `avant` are the bytes
    // already counted, when the units have to be (the run grown so far, in order).
    bool depasse(const char* p, qsizetype n, const char* avant = nullptr, qsizetype avant_n = 0) {
        octets_ += n;
        if (!comptee_) {
            if (octets_ <= borne_) return false;
            comptee_ = true;
            unites_ = avant ? unites(avant, avant_n, codage_) : 0;
        }
        unites_ += unites(p, n, codage_);
        return unites_ > borne_;
    }
    // The same, for a run that is one span of bytes from its start `debut` to `fin`.
    bool depasse_jusqu_a(const char* debut, const char* fin) {
        const qsizetype n = fin - debut;
        if (!comptee_) {
            if (n <= borne_) return false;
            comptee_ = true;
            unites_ = unites(debut, n, codage_);
        } else {
            unites_ += unites(debut + octets_, n - octets_, codage_);
        }
        octets_ = n;
        return unites_ > borne_;
    }

private:
    qsizetype borne_;
    Codage codage_;
    qsizetype octets_ = 0, unites_ = 0;
    bool comptee_ = false;
};

// The records of the bytes read as `enregistrements` reads their text, with `separateur` an ASCII
// character other than the quote and the line ends; each field made text alone, added to the
// record by `ajouter`. TropLong positions are in bytes.
template <class Enregistrement, class Ajouter>
QList<Enregistrement> par_les_octets(const QByteArray& octets, char separateur, Codage codage, Ajouter ajouter) {
    QList<Enregistrement> r;
    Enregistrement courant;
    qsizetype largeur = 0;  // the fields of the previous record: the next one's room
    const char* const p = octets.constData();
    const qsizetype n = octets.size();
    const auto fin_de_ligne = [](char c) { return c == '\n' || c == '\r'; };
    // The bytes that end a bare field.
    std::array<bool, 256> arret{};
    arret[static_cast<unsigned char>(separateur)] = arret['\n'] = arret['\r'] = true;
    qsizetype i = 0;
    qsizetype debut_enregistrement = 0;
    bool en_cours = false;
    Longueur champ(CHAMP_CSV_MAX, codage), ligne(LIGNE_CSV_MAX, codage);
    QByteArray tampon;  // a quoted field's bytes, its doubled quotes made one
    // The last bytes read in each column and their text: a column's value repeated from one record
    // to the next (a class, a sex, a town) shares that text rather than being made again.
    std::vector<std::pair<QByteArrayView, QString>> derniers;
    const auto texte_de = [&](qsizetype colonne, const char* debut, qsizetype taille) {
        if (colonne >= static_cast<qsizetype>(derniers.size())) derniers.resize(static_cast<size_t>(colonne) + 1);
        auto& [octets_vus, texte_vu] = derniers[static_cast<size_t>(colonne)];
        if (octets_vus.data() && octets_vus.size() == taille &&
            std::memcmp(octets_vus.data(), debut, static_cast<size_t>(taille)) == 0)
            return texte_vu;
        octets_vus = QByteArrayView(debut, taille);
        texte_vu = en_texte(debut, taille, codage);
        return texte_vu;
    };
    Borne borne;
    while (i < n) {
        const char c = p[i];
        if (fin_de_ligne(c)) {
            largeur = courant.size();
            // A row of blank fields is nothing to the table, which drops it: its place is kept,
            // not its fields.
            if (!borne.compter(courant) && std::is_same_v<Enregistrement, QList<Valeur>>) courant.clear();
            r << std::move(courant);
            courant = Enregistrement();
            courant.reserve(largeur);
            en_cours = false;
            i += (c == '\r' && i + 1 < n && p[i + 1] == '\n') ? 2 : 1;
            if (r.size() % 256 == 0) _pas(i, n);
            continue;
        }
        if (!en_cours) {
            debut_enregistrement = i;
            ligne.recommencer();
        }
        en_cours = true;
        const qsizetype debut_champ = i;
        champ.recommencer();
        bool entre_guillemets = false;
        if (c == '"') {
            // The usual quoted field, closed before a separator or a line end: its bytes as they are.
            const auto* g = static_cast<const char*>(std::memchr(p + i + 1, '"', static_cast<size_t>(n - i - 1)));
            if (g && (g + 1 == p + n || g[1] == separateur || fin_de_ligne(g[1]))) {
                if (champ.depasse_jusqu_a(p + i + 1, g)) throw TropLong{debut_champ, true};
                ajouter(courant, texte_de(courant.size(), p + i + 1, g - p - i - 1));
                i = g + 1 - p;
                if (ligne.depasse_jusqu_a(p + debut_enregistrement, p + i)) throw TropLong{debut_enregistrement, false};
                if (i < n && p[i] == separateur) {
                    ++i;
                    if (i >= n || fin_de_ligne(p[i])) ajouter(courant, QString());
                }
                continue;
            }
            entre_guillemets = true;
            tampon.resize(0);
            ++i;
            while (i < n) {
                const auto* g = static_cast<const char*>(std::memchr(p + i, '"', static_cast<size_t>(n - i)));
                const qsizetype guillemet = g ? g - p : -1;
                const qsizetype fin = guillemet < 0 ? n : guillemet;
                if (champ.depasse(p + i, fin - i, tampon.constData(), tampon.size()))
                    throw TropLong{debut_champ, true, guillemet < 0};
                tampon.append(p + i, fin - i);
                if (guillemet < 0) {
                    i = n;
                    break;
                }
                if (guillemet + 1 < n && p[guillemet + 1] == '"') {
                    if (champ.depasse(p + guillemet, 1, tampon.constData(), tampon.size()))
                        throw TropLong{debut_champ, true};
                    tampon.append('"');
                    i = guillemet + 2;
                    continue;
                }
                i = guillemet + 1;
                break;
            }
        }
        qsizetype fin = i;
        while (fin < n && !arret[static_cast<unsigned char>(p[fin])]) ++fin;
        if (!entre_guillemets) {
            if (champ.depasse_jusqu_a(p + i, p + fin)) throw TropLong{debut_champ, true};
            ajouter(courant, texte_de(courant.size(), p + i, fin - i));
        } else {
            if (fin > i) {
                if (champ.depasse(p + i, fin - i, tampon.constData(), tampon.size())) throw TropLong{debut_champ, true};
                tampon.append(p + i, fin - i);
            }
            ajouter(courant, en_texte(tampon.constData(), tampon.size(), codage));
        }
        i = fin;
        if (ligne.depasse_jusqu_a(p + debut_enregistrement, p + i)) throw TropLong{debut_enregistrement, false};
        if (i < n && p[i] == separateur) {
            ++i;
            if (i >= n || fin_de_ligne(p[i])) ajouter(courant, QString());
        }
    }
    if (en_cours) r << std::move(courant);
    return r;
}

// The line (from 1) of the byte at `position`, as `numero_de_ligne` counts it in the text.
int numero_de_ligne(const QByteArray& o, qsizetype position) {
    int numero = 1;
    for (qsizetype i = 0; i < position && i < o.size(); ++i) {
        const char c = o[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= o.size() || o[i + 1] != '\n'))) ++numero;
    }
    return numero;
}

// The bytes of the first `lignes` lines ended by CR, LF or CR LF (all of them when fewer): every
// line the separator's guess looks at lies within them, its own line ends being a wider set.
qsizetype tete(const QByteArray& o, int lignes) {
    const char* p = o.constData();
    const qsizetype n = o.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] != '\n' && p[i] != '\r') continue;
        if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n') ++i;
        if (--lignes == 0) return i + 1;
    }
    return n;
}

// Whether the cell's clean text is empty, without making it: a text is empty when it holds only
// blanks and invisible characters.
bool vide(const Valeur& v) {
    if (const auto* t = std::get_if<QString>(&v))
        return std::all_of(t->begin(), t->end(),
                           [](QChar c) { return est_blanc(c.unicode()) || est_invisible(c.unicode()); });
    return texte(v).isEmpty();
}
bool rangee_vide(const Rangee& r) { return std::all_of(r.begin(), r.end(), vide); }

}  // namespace

QString decoder(const QByteArray& octets) {
    if (octets.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(octets.constData() + 3, octets.size() - 3);
    if (octets.startsWith("\xFF\xFE") || octets.startsWith("\xFE\xFF")) {
        const std::optional<QString> t = utf16(octets.mid(2), octets.startsWith("\xFF\xFE"));
        if (!t) throw FichierIllisible(PHRASE_UTF16);
        return *t;
    }
    if (utf8_valide(octets) || utf8_abime(octets)) return QString::fromUtf8(octets);
    if (std::optional<QString> t = windows_1252(octets)) return *t;
    return QString::fromLatin1(octets);
}

QString _deviner_separateur(const QStringList& lignes) {
    if (lignes.isEmpty()) return u(";");
    const QStringList examinees = lignes.mid(0, 10);
    QString meilleur = u(";");
    double meilleur_score = -1;
    for (const QChar candidat : {QLatin1Char(';'), QLatin1Char('\t'), QLatin1Char(','), QLatin1Char('|')}) {
        QList<qsizetype> comptes;
        for (const QString& l : examinees) {
            qsizetype champs = 0;
            try {
                const QList<QStringList> e = enregistrements(l, candidat, 1);
                champs = e.isEmpty() ? 0 : e.first().size();
            } catch (const TropLong&) {
                champs = 1;
            }
            comptes << std::max<qsizetype>(champs - 1, 0);
        }
        if (*std::max_element(comptes.begin(), comptes.end()) == 0) continue;
        const auto pareilles = std::count(comptes.begin(), comptes.end(), comptes.first());
        const double constance = static_cast<double>(pareilles) / static_cast<double>(comptes.size());
        const double score = 10.0 * constance + static_cast<double>(std::min<qsizetype>(comptes.first(), 30)) / 30.0;
        if (score > meilleur_score) {
            meilleur_score = score;
            meilleur = QString(candidat);
        }
    }
    return meilleur;
}

namespace {

// The separator of a text's records, and the hint line that named it (to be dropped), if any.
struct Separateur {
    QString separateur;
    std::optional<Ligne> indice;
};

// The separator named by a first line « sep=X », else guessed from the first lines of `t` (the
// text's head is enough: only its first 30 lines are looked at).
Separateur choisir(const QString& t) {
    QStringList premieres;
    std::optional<Ligne> premiere;
    int numero = 0;
    for (const Ligne& l : lignes_de(t, 30, LIGNE_CSV_MAX)) {
        ++numero;
        // A line past the bound is refused before it is copied or cut.
        if (l.fin - l.debut > LIGNE_CSV_MAX)
            throw FichierIllisible(u("Le fichier CSV est mal formé : la ligne ") + compte_fr::entier(numero) +
                                   u(" dépasse ") + compte_fr::entier(LIGNE_CSV_MAX) + u(" caractères."));
        const QStringView vue = QStringView(t).mid(l.debut, l.fin - l.debut);
        if (blanche(vue)) continue;
        if (!premiere) premiere = l;
        premieres << vue.toString();
    }
    static const QRegularExpression INDICE(u(R"x(^\s*"?sep=(.)"?\s*$)x"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::UseUnicodePropertiesOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch indice = premiere ? INDICE.match(premieres.first()) : QRegularExpressionMatch();
    if (premiere && indice.hasMatch()) return {indice.captured(1), premiere};
    return {_deviner_separateur(premieres), std::nullopt};
}

// Whether the byte scanner reads records with this separator: an ASCII character other than the
// quote and the line ends.
bool separateur_d_octets(const QString& sep) {
    if (sep.isEmpty()) return false;
    const char16_t c = sep.at(0).unicode();
    return c < 0x80 && c != u'"' && c != u'\n' && c != u'\r';
}

// The records by a scanner over the bytes, each field added by `ajouter`; none when the bytes
// are of an encoding or a separator it does not read (the decoded text is then read).
template <class Enregistrement, class Ajouter>
std::optional<QList<Enregistrement>> lire_les_octets(const QByteArray& o, const QString& separateur, Ajouter ajouter) {
    std::optional<Octets> b = en_octets(o);
    if (!b) return std::nullopt;
    QString sep = separateur;
    int otees = 0;
    if (sep.isEmpty()) {
        const QString t = en_texte(b->octets.constData(), tete(b->octets, 30), b->codage);
        const Separateur choix = choisir(t);
        if (!separateur_d_octets(choix.separateur)) return std::nullopt;
        sep = choix.separateur;
        if (choix.indice) {
            // The hint line's bounds in bytes: the length of the text before each, encoded again.
            const auto octet = [&](qsizetype position) {
                return b->codage == Codage::Utf8 ? QStringView(t).left(position).toUtf8().size() : position;
            };
            const qsizetype debut = octet(choix.indice->debut);
            b->octets.remove(debut, octet(choix.indice->apres) - debut);
            otees = 1;
        }
    } else if (!separateur_d_octets(sep)) {
        return std::nullopt;
    }
    try {
        return par_les_octets<Enregistrement>(b->octets, static_cast<char>(sep.at(0).unicode()), b->codage, ajouter);
    } catch (const TropLong& trop) {
        throw refus(numero_de_ligne(b->octets, trop.debut) + otees, trop);
    }
}

}  // namespace

QList<QStringList> _lire_csv_par_le_texte(const QByteArray& octets, const QString& separateur) {
    QString t = decoder(octets);
    QString sep = separateur;
    int otees = 0;  // lines taken off the text (the separator's)
    if (sep.isEmpty()) {
        const Separateur choix = choisir(t);
        sep = choix.separateur;
        if (choix.indice) {
            t.remove(choix.indice->debut, choix.indice->apres - choix.indice->debut);
            otees = 1;
        }
    }
    try {
        return enregistrements(t, sep.at(0));
    } catch (const TropLong& trop) {
        throw refus(numero_de_ligne(t, trop.debut) + otees, trop);
    }
}

QList<QStringList> _lire_csv(const QByteArray& octets, const QString& separateur) {
    std::optional<QList<QStringList>> lus = lire_les_octets<QStringList>(
        octets, separateur, [](QStringList& e, QString&& champ) { e << std::move(champ); });
    return lus ? std::move(*lus) : _lire_csv_par_le_texte(octets, separateur);
}

// ---- The table ----

int _rang_de_l_entete(const QList<std::pair<int, Rangee>>& lignes, const TypeImport* type_import) {
    const auto repli = [&] {
        for (int i = 0; i < lignes.size(); ++i)
            if (std::count_if(lignes[i].second.begin(), lignes[i].second.end(),
                              [](const Valeur& v) { return !vide(v); }) >= 2)
                return i;
        return 0;
    };
    if (!type_import) return repli();
    QSet<QString> connues;
    for (const Colonne& c : type_import->colonnes) connues.unite(c.cles());
    int meilleur = 0, meilleur_score = 0;
    for (int i = 0; i < lignes.size(); ++i) {
        int score = 0;
        for (const Valeur& v : lignes[i].second)
            if (connues.contains(_cle_entete(v))) ++score;
        if (score > meilleur_score) {
            meilleur_score = score;
            meilleur = i;
        }
    }
    return meilleur_score == 0 ? repli() : meilleur;
}

Tableau _tableau(const QList<Rangee>& lignes, const QString& feuille, const TypeImport* type_import) {
    // The candidates for the header: the first 15 filled rows (the others are never looked at).
    QList<std::pair<int, Rangee>> candidats;
    for (int i = 0; i < lignes.size() && candidats.size() < 15; ++i)
        if (!rangee_vide(lignes[i])) candidats.push_back({i + 1, lignes[i]});
    if (candidats.isEmpty()) throw FichierIllisible(u("Le fichier ne contient aucune ligne remplie."));
    const auto& [numero_entete, entete] = candidats[_rang_de_l_entete(candidats, type_import)];
    Tableau tableau;
    for (const Valeur& v : entete.mid(0, COLONNES_MAX)) tableau.entetes << texte(v);
    while (!tableau.entetes.isEmpty() && tableau.entetes.last().isEmpty()) tableau.entetes.removeLast();
    const qsizetype largeur = tableau.entetes.size();
    tableau.lignes.reserve(lignes.size() - numero_entete);
    for (int i = numero_entete; i < lignes.size(); ++i) {
        if (i % 1024 == 0) _pas(i, lignes.size());
        const Rangee& brute = lignes[i];
        // Empty within the header's width: dropped before anything is copied.
        const qsizetype utiles = std::min(brute.size(), largeur);
        if (std::all_of(brute.begin(), brute.begin() + utiles, vide)) continue;
        Rangee valeurs = brute.size() == largeur ? brute : brute.mid(0, largeur);
        while (valeurs.size() < largeur) valeurs << Valeur{QString()};
        tableau.lignes.push_back({i + 1, std::move(valeurs)});
    }
    if (tableau.lignes.size() > LIGNES_MAX)
        throw FichierIllisible(u("Le fichier compte ") + compte_fr::entier(tableau.lignes.size()) +
                               u(" lignes : au-delà de ") + compte_fr::entier(LIGNES_MAX) +
                               u(", découpez-le en plusieurs fichiers."));
    tableau.feuille = feuille;
    if (type_import && !tableau.lignes.isEmpty()) _ecarter_l_exemple(tableau, *type_import);
    return tableau;
}

void _ecarter_l_exemple(Tableau& tableau, const TypeImport& type_import) {
    if (tableau.lignes.isEmpty()) return;
    const QMap<int, QString> association = associer(tableau.entetes, type_import);
    QMap<QString, QString> attendu;
    for (const Colonne& c : type_import.colonnes_du_modele())
        if (!c.exemple.isEmpty()) attendu.insert(c.cle, cle(c.exemple));
    if (attendu.isEmpty()) return;
    const auto& [numero, valeurs] = tableau.lignes.first();
    int communs = 0;
    for (auto it = association.begin(); it != association.end(); ++it) {
        if (!attendu.contains(it.value()) || it.key() >= valeurs.size()) continue;
        const QString trouve = cle(texte(valeurs[it.key()]));
        if (trouve.isEmpty()) continue;
        if (trouve != attendu.value(it.value())) return;
        ++communs;
    }
    if (communs < 3) return;
    tableau.exemple_ignore = numero;
    tableau.lignes.removeFirst();
}

// ---- The rows of a CSV or TSV file ----

namespace {

QList<Rangee> rangees(const QList<QStringList>& enregistrements) {
    QList<Rangee> r;
    r.reserve(enregistrements.size());
    for (const QStringList& e : enregistrements) {
        Rangee x;
        x.reserve(e.size());
        for (const QString& champ : e) x << Valeur{champ};
        r << std::move(x);
    }
    return r;
}

}  // namespace

// The rows of a CSV or TSV file, each field a text value as it is read.
QList<Rangee> rangees_csv(const QByteArray& octets, const QString& separateur) {
    std::optional<QList<Rangee>> lus = lire_les_octets<Rangee>(octets, separateur, [](Rangee& r, QString&& champ) {
        r.emplaceBack(std::in_place_type<QString>, std::move(champ));
    });
    return lus ? std::move(*lus) : rangees(_lire_csv_par_le_texte(octets, separateur));
}

QString _remarque_d_encodage(const QByteArray& octets) {
    if (octets.startsWith("\xFF\xFE") || octets.startsWith("\xFE\xFF")) return {};
    const bool marque = octets.startsWith("\xEF\xBB\xBF");
    const QByteArray corps = marque ? octets.mid(3) : octets;
    // A NUL byte belongs to no text a spreadsheet writes: the file's encoding is doubtful.
    if (const qsizetype nul = corps.indexOf('\0'); nul >= 0)
        return u("L'encodage du fichier est douteux : il contient un octet nul (ligne ") +
               compte_fr::entier(std::count(corps.constData(), corps.constData() + nul, '\n') + 1) +
               u("). Enregistrez-le de nouveau en CSV UTF-8, puis vérifiez cette ligne.");
    if (utf8_valide(corps)) return {};
    const BilanUtf8 b = bilan_utf8(corps);
    // Read in a code page: which one is said (Windows-1252 unless one of its five holes is there),
    // and first that the file is doubtful when it holds sequences of UTF-8 all the same.
    if (!marque && !utf8_abime(b)) {
        const QString page = windows_1252(corps) ? u("Windows-1252") : u("ISO-8859-1");
        if (b.bonnes == 0) return u("Le fichier est lu en ") + page + u(".");
        return u("L'encodage du fichier est douteux : il tient des caractères d'UTF-8 (") +
               compte_fr::entier(b.bonnes) + u(") et plus d'octets d'un autre codage (") +
               compte_fr::entier(b.mauvais) + u("). Il est lu en ") + page +
               u(" : vérifiez ses accents, ou enregistrez-le de nouveau en CSV UTF-8.");
    }
    // The lines of the bad bytes, the first ten named.
    constexpr qsizetype NOMMEES = 10;
    QStringList nommees;
    for (qsizetype k = 0; k < b.lignes.size() && k < NOMMEES; ++k) nommees << compte_fr::entier(b.lignes[k]);
    QString ou;
    if (b.lignes.size() == 1) {
        ou = u("ligne ") + nommees.first();
    } else if (b.lignes.size() <= NOMMEES) {
        const QString derniere = nommees.takeLast();
        ou = u("lignes ") + nommees.join(u(", ")) + u(" et ") + derniere;
    } else {
        ou = u("lignes ") + nommees.join(u(", ")) + u(" et ") + compte_fr::entier(b.lignes.size() - NOMMEES) +
             u(" autres");
    }
    return u("Le fichier est lu en UTF-8, mais ") +
           (b.mauvais == 1 ? u("un octet n'y est pas valide (") + ou +
                                 u(") : il est remplacé par « \uFFFD ». Vérifiez cette ligne.")
                           : compte_fr::entier(b.mauvais) + u(" octets n'y sont pas valides (") + ou +
                                 u(") : ils sont remplacés par « \uFFFD ». Vérifiez ") +
                                 (b.lignes.size() == 1 ? u("cette ligne.") : u("ces lignes.")));
}

}  // namespace tableur
