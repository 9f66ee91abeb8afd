// Office Open XML workbooks read straight from their archive: the workbook part, its
// relationships, the shared strings, the cell formats of the styles part and one sheet, each a
// guarded part read as a stream.
#include "regles/tableur/tableur_xlsx.h"
#include "regles/tableur/tableur_cles.h"
#include "socle/compte_fr.h"
#include "socle/litteral.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace tableur {

namespace {

using litteral::u;

// Elements are matched on these namespace URIs rather than on a prefix, so x:row and row read
// alike when both are bound to NS_M. NS_R serves the id attribute of a sheet, which lives in the
// relationships namespace.
const QString NS_M = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString NS_R = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

QString phrase_ne_s_ouvre_pas() {
    return u("Ce classeur Excel ne s'ouvre pas : il est peut-être protégé par un mot de passe ou endommagé.");
}
QString phrase_introuvable() { return u("La feuille du classeur est introuvable dans le fichier."); }
QString phrase_feuille_endommagee() {
    return u("La feuille du classeur est endommagée : rouvrez-le dans Excel et enregistrez-le de nouveau.");
}

bool est(const QXmlStreamReader& x, const QString& ns, QLatin1StringView nom) {
    return x.name() == nom && x.namespaceUri() == ns;
}

// A run of ASCII digits read as a whole number, saturating at `plafond` + 1; none when the text is
// not digits only.
std::optional<qint64> chiffres(QStringView t, qint64 plafond) {
    // An empty text is refused here, otherwise it would pass the loop untouched and read as 0.
    if (t.isEmpty()) return std::nullopt;
    qint64 v = 0;
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        // Once v exceeds plafond it stops growing, which rules out overflow, yet the loop goes on
        // so that a later non-digit still refuses the text. With plafond 50, "1234" stops at 123
        // and gives 51, so a caller detects the excess by comparing with its own bound.
        if (v <= plafond) v = v * 10 + (c.unicode() - '0');
    }
    return std::min(v, plafond + 1);
}

// The value of a numeric cell's raw text.
Valeur nombre_brut(const QString& brut) {
    // Whole numbers of up to 15 digits, the most common cells, without the floating-point parse.
    const qsizetype signe = !brut.isEmpty() && brut.front() == QLatin1Char('-') ? 1 : 0;
    // The size test sends an empty text and a lone minus sign to the general parse below, which
    // fails and gives the text back. Fifteen digits fit easily in a long long.
    if (brut.size() > signe && brut.size() - signe <= 15) {
        long long n = 0;
        qsizetype i = signe;
        for (; i < brut.size(); ++i) {
            const char16_t c = brut[i].unicode();
            if (c < u'0' || c > u'9') break;
            n = n * 10 + (c - u'0');
        }
        // The index reaches the end when nothing but digits was met: "-12" returns -12 here, while
        // "12.5" broke off at the point and goes on to the floating-point parse.
        if (i == brut.size()) return signe ? -n : n;
    }
    bool ok = false;
    const double v = brut.toDouble(&ok);
    // A text that is no number is kept as text rather than lost.
    if (!ok) return brut;
    // A whole value becomes an integer however it was written: "12.0" gives 12 and "1E3" gives
    // 1000. The finite and 1e15 bounds keep the cast within what a long long holds; larger values
    // stay doubles.
    if (std::isfinite(v) && std::trunc(v) == v && std::fabs(v) < 1e15) return static_cast<long long>(v);
    return v;
}

// The cell being read: its attributes, then its first direct `v` and, for inline strings, its
// `t` texts.
enum class Type { nombre, partagee, booleen, erreur, texte, en_ligne };

// An absent type means a number, as the format defines it, and an unknown one is treated the same
// way; nombre_brut still hands back the raw text if it does not parse. ISO dates (type d) stay
// text.
Type type_de(QStringView t) {
    if (t.isEmpty() || t == QLatin1String("n")) return Type::nombre;
    if (t == QLatin1String("s")) return Type::partagee;
    if (t == QLatin1String("inlineStr")) return Type::en_ligne;
    if (t == QLatin1String("b")) return Type::booleen;
    if (t == QLatin1String("e")) return Type::erreur;
    if (t == QLatin1String("str") || t == QLatin1String("d")) return Type::texte;
    return Type::nombre;
}

// One instance serves the whole sheet: lire_les_cellules resets it at each cell start, so a field
// added here must be reset there too, or it leaks into the next cell.
struct Cellule {
    int position = 0;
    Type type = Type::nombre;
    FormatDeNombre format = FormatDeNombre::nombre;
    // Set when the first direct v opens and kept until the next cell, so that a second v is
    // ignored and a cell without one reads as empty.
    bool a_v = false;
    bool dans_v = false;
    // A count of open t elements rather than a flag, so that closing an inner one does not end the
    // outer.
    int dans_t = 0;
    QString v;
    QString en_ligne;
};

Valeur valeur_de(const Cellule& c, const QStringList& partagees, bool systeme_1904) {
    // Inline strings are settled first because their text comes from t elements and they usually
    // carry no v, which the next test would turn into an empty value.
    if (c.type == Type::en_ligne) return c.en_ligne;
    if (!c.a_v) return QString();
    switch (c.type) {
    case Type::partagee: {
        const auto i = chiffres(c.v, partagees.size());
        // An index that is not digits or falls past the list gives an empty text. With 3 strings,
        // "2" is the last valid index; "3" and the saturated 4 both fail the comparison.
        return i && *i < partagees.size() ? partagees[static_cast<qsizetype>(*i)] : QString();
    }
    case Type::booleen: return c.v == QLatin1String("1");
    case Type::erreur: return QString();
    case Type::texte: return c.v;
    default: {
        Valeur v = nombre_brut(c.v);
        // From here on the cell has a date format; a raw text that did not parse as a number comes
        // back unchanged.
        if (c.format == FormatDeNombre::nombre) return v;
        double serie = 0;
        if (const auto* i = std::get_if<long long>(&v))
            serie = static_cast<double>(*i);
        else if (const auto* d = std::get_if<double>(&v))
            serie = *d;
        else
            return v;
        // A serial that names no day keeps its number: 0.5 under a date format stays 0.5.
        if (std::optional<Valeur> date = _date_du_format(serie, c.format, systeme_1904)) return std::move(*date);
        return v;
    }
    }
}

// A built-in number format: 14 to 17 days, 22 a day and its time; the times (18 to 21, 45 to 47)
// and all others are numbers.
FormatDeNombre format_integre(qint64 id) {
    if (id >= 14 && id <= 17) return FormatDeNombre::date;
    if (id == 22) return FormatDeNombre::date_heure;
    return FormatDeNombre::nombre;
}

// Whether the text between brackets names an elapsed time: [h], [mm], [ss]...
bool duree_ecoulee(QStringView dedans) {
    // All letters must be the same one, which separates elapsed times from colours: [hh] is a
    // duration, while [Magenta] starts with m but fails on its second letter.
    if (dedans.isEmpty()) return false;
    const char16_t premiere = dedans.front().toLower().unicode();
    if (premiere != u'h' && premiere != u'm' && premiere != u's') return false;
    for (QChar c : dedans)
        if (c.toLower().unicode() != premiere) return false;
    return true;
}

}  // namespace

const QSet<QString>& _FEUILLES_D_AIDE() {
    // These entries are compared with the result of cle, so a new one must be written in the form
    // cle produces, not as the sheet title appears in Excel.
    static const QSet<QString> AIDE{u("consignes"), u("aide"),      u("help"),        u("listes"),
                                    u("notice"),    u("lisez moi"), u("instructions")};
    return AIDE;
}

bool _feuille_d_aide(const QString& nom) { return _FEUILLES_D_AIDE().contains(cle(nom)); }

// The message quotes LIGNES_MAX, whereas _lire_xlsx lets lire_les_cellules go up to
// LIGNES_XLSX_MAX, 50 rows more, before it is raised.
QString phrase_trop_de_lignes() {
    QString n = compte_fr::entier(LIGNES_MAX);
    return u("Le classeur dépasse ") + n + u(" lignes : découpez-le en plusieurs fichiers.");
}

int _colonne_de(QStringView reference) {
    // Base 26 with A worth 1, hence the final minus one: CB gives 3 * 26 + 2 = 80, so column 79. A
    // reference without a leading capital gives -1, which the cell reader rules out beforehand.
    qint64 n = 0;
    for (QChar c : reference) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z')) break;
        // Far past the last kept column, the count only needs to stay there.
        if (n < 1000000) n = n * 26 + (c.unicode() - 'A' + 1);
    }
    return static_cast<int>(n - 1);
}

namespace {

// The shared strings, read as a stream: every string counted (the bounds hold over the whole
// list), only those of `voulues` (indices in increasing order) held, in that order; every string
// when `voulues` is none. What the part does not hold is left out of the list.
QStringList lire_les_partagees(const Archive& archive, const std::vector<qint64>* voulues) {
    // Declared outside the try because the stream below reads from it until the end of the
    // function.
    std::unique_ptr<MembreEnFlux> membre;
    try {
        membre = archive.flux(u("xl/sharedStrings.xml"));
    } catch (const MembreAbsent&) {
        // A workbook without this part simply has no shared text, so the absence is not an error.
        return {};
    }
    QStringList chaines;
    FluxXml flux(*membre, archive.sorte());
    QXmlStreamReader& x = flux.lecteur();
    // Counts the text of every string, held or not, so the limit does not depend on which strings
    // the sheet uses.
    qint64 caracteres = 0;
    qint64 rang = -1;          // of the open `si` (or the last one)
    std::size_t suivante = 0;  // in `voulues`, the next index to hold
    bool gardee = false;       // whether the open `si` is held
    int profondeur_si = -1;    // depth of the open `si`
    int profondeur_t = -1;     // depth of the `t` whose text counts
    int dans_r = -1;           // depth of the open rich-text run
    QString courante;
    for (auto t = flux.suivant(); t != QXmlStreamReader::EndDocument; t = flux.suivant()) {
        if (t == QXmlStreamReader::StartElement) {
            const int p = flux.profondeur();
            if (profondeur_si < 0) {
                // The count the list declares is refused before any string is held.
                if (p == 1 && est(x, NS_M, QLatin1StringView("sst"))) {
                    // A missing or unreadable count is let through; the running count of si
                    // elements below enforces the same limit.
                    bool lu = false;
                    const qint64 declare = x.attributes().value(QLatin1String("uniqueCount")).toLongLong(&lu);
                    if (lu && declare > CHAINES_PARTAGEES_MAX)
                        throw FichierIllisible(phrase_trop_lourde(archive.sorte()));
                }
                if (est(x, NS_M, QLatin1StringView("si"))) {
                    // The increment comes first, so indices 0 to CHAINES_PARTAGEES_MAX - 1 are
                    // accepted and the next string is refused.
                    if (++rang >= CHAINES_PARTAGEES_MAX) throw FichierIllisible(phrase_trop_lourde(archive.sorte()));
                    profondeur_si = p;
                    // One comparison is enough because voulues is sorted without duplicates: with
                    // {2, 5}, the string 2 is held, suivante moves to 1, and nothing more is held
                    // until 5. An unsorted or repeated index would block all those after it.
                    gardee = !voulues || (suivante < voulues->size() && (*voulues)[suivante] == rang);
                    courante.clear();
                }
            } else if (p == profondeur_si + 1) {
                // Text counts when its t sits directly under si, or inside a rich-text run r. A t
                // under any other child, such as the phonetic runs rPh, matches neither branch and
                // stays out of the string.
                if (x.name() == QLatin1String("t"))
                    profondeur_t = p;
                else if (x.name() == QLatin1String("r"))
                    dans_r = p;
            } else if (dans_r >= 0 && profondeur_t < 0 && x.name() == QLatin1String("t")) {
                profondeur_t = p;
            }
        } else if (t == QXmlStreamReader::Characters && profondeur_t >= 0) {
            caracteres += x.text().size();
            if (caracteres > CARACTERES_PARTAGES_MAX) throw FichierIllisible(phrase_trop_lourde(archive.sorte()));
            // The parser may deliver one text in several pieces, hence the appending.
            if (gardee) courante += x.text();
        } else if (t == QXmlStreamReader::EndElement) {
            const int p = flux.profondeur() + 1;  // depth of the element that ends
            if (p == profondeur_t)
                profondeur_t = -1;
            else if (p == dans_r)
                dans_r = -1;
            else if (p == profondeur_si) {
                if (gardee) {
                    // An empty string is appended as well. Since indices run without gaps, the
                    // k-th held string answers to the k-th wanted index, and a list that is too
                    // short lacks just the last ones; _lire_xlsx relies on this.
                    chaines << courante;
                    ++suivante;
                }
                gardee = false;
                profondeur_si = -1;
            }
        }
    }
    return chaines;
}

}  // namespace

QStringList _chaines_partagees(const Archive& archive) { return lire_les_partagees(archive, nullptr); }

FormatDeNombre _nature_du_format(QStringView code) {
    // The runs of day and time letters, in order, each its lower-case letter.
    QVarLengthArray<char16_t, 16> lettres;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const char16_t c = code[i].toLower().unicode();
        // The sections after the first semicolon, for negative numbers, zero and text, do not
        // affect the nature.
        if (c == u';') break;
        if (c == u'"') {
            // Quoted text is jumped over, so the d of "jeudi" is no day letter. Without a closing
            // quote the scan stops and the letters found so far decide.
            const qsizetype fin = code.indexOf(u'"', i + 1);
            if (fin < 0) break;
            i = fin;
        } else if (c == u'\\' || c == u'*' || c == u'_') {
            ++i;
        } else if (c == u'[') {
            const qsizetype fin = code.indexOf(u']', i + 1);
            if (fin < 0) break;
            // An elapsed time settles the whole code as a number at once, even if day letters
            // stand elsewhere in the section.
            if (duree_ecoulee(code.sliced(i + 1, fin - i - 1))) return FormatDeNombre::nombre;
            i = fin;
        } else if (c == u'a') {
            // The marker is skipped whole, the loop adding the last step; otherwise the m of AM/PM
            // would be taken for a month or minutes.
            const QStringView reste = code.sliced(i);
            if (reste.startsWith(u"am/pm", Qt::CaseInsensitive))
                i += 4;
            else if (reste.startsWith(u"a/p", Qt::CaseInsensitive))
                i += 2;
        } else if (c == u'd' || c == u'm' || c == u'y' || c == u'h' || c == u's') {
            // A run counts once: yyyy adds a single y. The same letter after a separator opens a
            // new run, and the empty test comes first so that code[i - 1] is not read at index 0.
            if (lettres.isEmpty() || lettres.back() != c || code[i - 1].toLower().unicode() != c) lettres.append(c);
        }
    }
    bool jour = false, heure = false;
    for (qsizetype k = 0; k < lettres.size(); ++k) {
        const char16_t c = lettres[k];
        if (c == u'm') {
            // The neighbours decide what m means. For dd/mm/yyyy hh:mm the runs are d, m, y, h, m:
            // the first m lies between d and y and is a month, the second follows h and is
            // minutes. In mm:ss the m precedes s, so no day is shown.
            const bool minutes =
                (k > 0 && lettres[k - 1] == u'h') || (k + 1 < lettres.size() && lettres[k + 1] == u's');
            (minutes ? heure : jour) = true;
        } else {
            (c == u'h' || c == u's' ? heure : jour) = true;
        }
    }
    if (!jour) return FormatDeNombre::nombre;
    return heure ? FormatDeNombre::date_heure : FormatDeNombre::date;
}

QList<FormatDeNombre> _formats_des_cellules(const QByteArray& xml, Sorte sorte) {
    QHash<qint64, FormatDeNombre> propres;
    // Format numbers are kept as read and resolved after the stream ends, so the order of numFmts
    // and cellXfs in the part does not matter.
    QList<qint64> numeros;  // the number format of each cell format
    qint64 declares = 0;
    FluxXml flux(xml, sorte);
    QXmlStreamReader& x = flux.lecteur();
    // While a container is closed its depth is -1, and the test p == -1 + 1 cannot hold for a real
    // element. This keeps out the xf of cellStyleXfs and the numFmt nested in differential
    // formats.
    int dans_formats = -1;   // depth of the open `numFmts`
    int dans_cellules = -1;  // depth of the open `cellXfs`
    const auto numero = [&](const QXmlStreamAttributes& a) {
        // A missing or malformed number falls back to 0, the general number format.
        return chiffres(a.value(QLatin1String("numFmtId")), std::numeric_limits<int>::max()).value_or(0);
    };
    for (auto t = flux.suivant(); t != QXmlStreamReader::EndDocument; t = flux.suivant()) {
        if (t == QXmlStreamReader::StartElement) {
            const int p = flux.profondeur();
            if (p == 2 && est(x, NS_M, QLatin1StringView("numFmts"))) {
                dans_formats = p;
            } else if (p == 2 && est(x, NS_M, QLatin1StringView("cellXfs"))) {
                dans_cellules = p;
            } else if (p == dans_formats + 1 && est(x, NS_M, QLatin1StringView("numFmt"))) {
                if (++declares > FORMATS_DE_CELLULES_MAX) throw FichierIllisible(phrase_trop_lourde(sorte));
                const QXmlStreamAttributes a = x.attributes();
                // When two entries share a number, the later one replaces the earlier.
                propres.insert(numero(a), _nature_du_format(a.value(QLatin1String("formatCode"))));
            } else if (p == dans_cellules + 1 && est(x, NS_M, QLatin1StringView("xf"))) {
                if (numeros.size() >= FORMATS_DE_CELLULES_MAX) throw FichierIllisible(phrase_trop_lourde(sorte));
                numeros.append(numero(x.attributes()));
            }
        } else if (t == QXmlStreamReader::EndElement) {
            const int p = flux.profondeur() + 1;  // depth of the element that ends
            if (p == dans_formats)
                dans_formats = -1;
            else if (p == dans_cellules)
                dans_cellules = -1;
        }
    }
    QList<FormatDeNombre> formats;
    formats.reserve(numeros.size());
    for (const qint64 n : numeros) {
        const auto propre = propres.constFind(n);
        // A custom definition wins over the built-in meaning of the same number.
        formats.append(propre != propres.cend() ? *propre : format_integre(n));
    }
    while (!formats.isEmpty() && formats.back() == FormatDeNombre::nombre) formats.removeLast();
    // Trimming turns {number, date, number} into {number, date}; a reader must therefore take an
    // index past the end as a number.
    return formats;
}

std::optional<Valeur> _date_du_format(double serie, FormatDeNombre format, bool systeme_1904) {
    // Past 3,000,000 days is past the year 9999 in either system.
    if (format == FormatDeNombre::nombre || !std::isfinite(serie) || serie < 1 || serie >= 3000000) return std::nullopt;
    const double entier = std::floor(serie);
    auto jours = static_cast<qint64>(entier);
    qint64 ms = 0;
    if (format == FormatDeNombre::date_heure) {
        // Rounding can reach a full day, as for a fraction of 0.999999999999; that is carried to
        // midnight of the next day, because QTime has no 24:00. Under a plain date format the
        // fraction is dropped instead.
        ms = std::llround((serie - entier) * 86400000.0);
        if (ms >= 86400000) {
            ++jours;
            ms = 0;
        }
    }
    // The two 1900 origins differ by one day to absorb the fictitious 29 February: serial 59
    // counted from 31 December 1899 is 28 February 1900, and serial 61 counted from 30 December
    // 1899 is 1 March. In the 1904 system, serial 1 is 2 January 1904.
    QDate jour;
    if (systeme_1904)
        jour = QDate(1904, 1, 1).addDays(jours);
    else if (jours < 60)
        jour = QDate(1899, 12, 31).addDays(jours);
    else if (jours == 60)
        jour = QDate(1900, 2, 28);
    else
        jour = QDate(1899, 12, 30).addDays(jours);
    // The earlier bound of 3,000,000 is coarse: in the 1900 system 31 December 9999 is serial
    // 2958465, so the serials between are turned away here, as is a carry into the year 10000.
    if (!jour.isValid() || jour.year() > 9999) return std::nullopt;
    if (format == FormatDeNombre::date) return Valeur(jour);
    // UTC keeps the time exactly as the sheet shows it, with no local hour skipped or repeated by
    // a clock change.
    return Valeur(QDateTime(jour, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::UTC));
}

namespace {

// A cell whose value is a shared string, left empty until the strings are read.
struct Renvoi {
    // Positions in the finished grid, not the sheet's own references, so they can index the rows
    // directly once the strings are known.
    qsizetype ligne, colonne;
    qint64 rang;
};

// `_cellules`; with `renvois`, the shared strings' cells are left empty and listed there instead.
QList<QList<Valeur>> lire_les_cellules(const QByteArray& xml, const QStringList& partagees, bool systeme_1904,
                                       qint64 lignes_max, const QList<FormatDeNombre>& formats,
                                       std::vector<Renvoi>* renvois) {
    QList<QList<Valeur>> lignes;
    // References wait here until the row closes, because the row's final index is not known before
    // the gaps ahead of it are filled.
    std::vector<std::pair<qsizetype, qint64>> en_attente;  // of the open row: column, string
    FluxXml flux(xml);
    QXmlStreamReader& x = flux.lecteur();
    int profondeur_ligne = -1;
    qint64 numero = -1;  // of the open row, -1 when it gives none
    QList<Valeur> ligne;
    qsizetype largeur = 0;  // the widest row so far, the room each new row is given
    bool dans_c = false;
    Cellule c;
    const auto trop = [] { return FichierIllisible(phrase_trop_de_lignes()); };
    const auto endommagee = [] { return FichierIllisible(phrase_feuille_endommagee()); };
    for (auto t = flux.suivant(); t != QXmlStreamReader::EndDocument; t = flux.suivant()) {
        if (t == QXmlStreamReader::StartElement) {
            const int p = flux.profondeur();
            if (profondeur_ligne < 0) {
                if (!est(x, NS_M, QLatin1StringView("row"))) continue;
                profondeur_ligne = p;
                ligne.clear();
                ligne.reserve(largeur);
                en_attente.clear();
                const QStringView r = x.attributes().value(QLatin1String("r"));
                numero = -1;
                if (!r.isEmpty()) {
                    // Saturation makes any oversized number come out as lignes_max + 1, which the
                    // test below refuses before a single filler row is allocated.
                    const std::optional<qint64> lu = chiffres(r, lignes_max);
                    if (!lu) throw endommagee();
                    numero = *lu;
                    if (numero > lignes_max) throw trop();
                }
            } else if (p == profondeur_ligne + 1) {
                if (!est(x, NS_M, QLatin1StringView("c"))) continue;
                dans_c = true;
                // The buffers of the previous cell are kept, emptied.
                c.a_v = c.dans_v = false;
                c.dans_t = 0;
                c.v.truncate(0);
                c.en_ligne.truncate(0);
                const QXmlStreamAttributes a = x.attributes();
                const QStringView r = a.value(QLatin1String("r"));
                if (r.isEmpty()) {
                    // A cell without a reference takes the place right after the previous one.
                    c.position = static_cast<int>(ligne.size());
                } else {
                    // This guarantees at least one column letter, so the position computed next
                    // cannot be negative.
                    if (r.front() < QLatin1Char('A') || r.front() > QLatin1Char('Z')) throw endommagee();
                    c.position = _colonne_de(r);
                }
                c.type = type_de(a.value(QLatin1String("t")));
                // Only a workbook with a date format looks up its cells' formats.
                c.format = FormatDeNombre::nombre;
                if (!formats.isEmpty() && c.type == Type::nombre) {
                    const std::optional<qint64> s = chiffres(a.value(QLatin1String("s")), formats.size());
                    // An index past the end is a number format, since the list was trimmed of its
                    // trailing numbers.
                    if (s && *s < formats.size()) c.format = formats[static_cast<qsizetype>(*s)];
                }
            } else if (dans_c && p == profondeur_ligne + 2 && !c.a_v && est(x, NS_M, QLatin1StringView("v"))) {
                c.a_v = true;
                c.dans_v = true;
            } else if (dans_c && est(x, NS_M, QLatin1StringView("t"))) {
                // Counted at any depth inside the cell, so the plain text of an inline string and
                // that of its runs are both gathered.
                ++c.dans_t;
            }
        } else if (t == QXmlStreamReader::Characters) {
            if (!dans_c) continue;
            // Text outside v and t, such as the formula in f, is dropped: a formula cell yields
            // its stored result.
            if (c.dans_v) c.v += x.text();
            if (c.dans_t > 0 && c.type == Type::en_ligne) c.en_ligne += x.text();
        } else if (t == QXmlStreamReader::EndElement) {
            if (profondeur_ligne < 0) continue;
            const int p = flux.profondeur() + 1;
            if (dans_c && p == profondeur_ligne + 2 && c.dans_v) {
                c.dans_v = false;
            } else if (dans_c && p > profondeur_ligne + 1 && est(x, NS_M, QLatin1StringView("t"))) {
                --c.dans_t;
            } else if (dans_c && p == profondeur_ligne + 1) {
                dans_c = false;
                // Cells beyond the last kept column are dropped without refusing the sheet. The
                // row's size is tested as well because a repeated or backward reference does not
                // overwrite: its value is appended after the cells already there.
                if (c.position >= COLONNES_MAX || ligne.size() >= COLONNES_MAX) continue;
                while (ligne.size() < c.position) ligne.append(QString());
                if (renvois && c.type == Type::partagee) {
                    // The column is taken before the placeholder is appended, so it is the
                    // placeholder's own index. An index beyond the string limit saturates to one
                    // that no list reaches, and the cell stays empty.
                    if (const auto i = chiffres(c.v, CHAINES_PARTAGEES_MAX)) en_attente.emplace_back(ligne.size(), *i);
                    ligne.append(QString());
                } else {
                    ligne.append(valeur_de(c, partagees, systeme_1904));
                }
            } else if (p == profondeur_ligne) {
                profondeur_ligne = -1;
                if (lignes.size() % 256 == 0) _pas(x.characterOffset(), xml.size());
                // A row without a number follows the last one. If 2 rows are held and the next is
                // numbered 5, two empty rows are added and it lands at index 4. A number already
                // passed adds no gap, and the row goes at the end.
                const qint64 n = numero >= 0 ? numero : lignes.size() + 1;
                while (lignes.size() < n - 1) {
                    if (lignes.size() >= lignes_max) throw trop();
                    lignes.append(QList<Valeur>());
                }
                largeur = std::max<qsizetype>(largeur, ligne.size());
                lignes.append(std::move(ligne));
                // The moved-from list is given a definite empty state before the next row reuses
                // it.
                ligne = {};
                // Runs after the append, so the last index is this row's. The pointer is not
                // dereferenced when null, as en_attente is filled only when renvois was given.
                for (const auto& [colonne, rang] : en_attente) renvois->push_back({lignes.size() - 1, colonne, rang});
                // Rows without numbers escape the check made at the start of a row, so the total
                // is tested here too.
                if (lignes.size() > lignes_max) throw trop();
            }
        }
    }
    return lignes;
}

}  // namespace

QList<QList<Valeur>> _cellules(const QByteArray& xml, const QStringList& partagees, bool systeme_1904,
                               qint64 lignes_max, const QList<FormatDeNombre>& formats) {
    return lire_les_cellules(xml, partagees, systeme_1904, lignes_max, formats, nullptr);
}

FeuilleLue _lire_xlsx(const QByteArray& octets) {
    // An optional lets the archive be built inside the try and still live for the rest of the
    // function.
    std::optional<Archive> archive;
    try {
        archive.emplace(octets, Sorte::classeur);
    } catch (const ArchiveEndommagee&) {
        throw FichierIllisible(phrase_ne_s_ouvre_pas());
    }
    // A part other than the sheet, damaged or malformed, leaves the workbook unopenable.
    const auto partie_du_classeur = [&](const QString& nom) -> std::optional<QByteArray> {
        try {
            return _partie(*archive, nom);
        } catch (const MembreAbsent&) {
            // Absence is left to the caller: it is fatal for the workbook part, but tolerated for
            // the relationships and the styles.
            return std::nullopt;
        } catch (const ArchiveEndommagee&) {
            throw FichierIllisible(phrase_ne_s_ouvre_pas());
        }
    };

    bool systeme_1904 = false;
    struct Declaree {
        QString nom, etat, id;
    };
    QList<Declaree> declarees;
    {
        const std::optional<QByteArray> classeur = partie_du_classeur(u("xl/workbook.xml"));
        if (!classeur) throw FichierIllisible(phrase_ne_s_ouvre_pas());
        try {
            FluxXml flux(*classeur);
            QXmlStreamReader& x = flux.lecteur();
            for (auto t = flux.suivant(); t != QXmlStreamReader::EndDocument; t = flux.suivant()) {
                if (t != QXmlStreamReader::StartElement) continue;
                const QXmlStreamAttributes a = x.attributes();
                if (est(x, NS_M, QLatin1StringView("workbookPr"))) {
                    const QStringView d = a.value(QLatin1String("date1904"));
                    if (d == QLatin1String("1") || d == QLatin1String("true")) systeme_1904 = true;
                } else if (est(x, NS_M, QLatin1StringView("sheet"))) {
                    // Thrown as a damaged archive so that the catch below turns it into the same
                    // message as malformed XML.
                    if (declarees.size() >= ENTREES_MAX) throw ArchiveEndommagee(phrase_ne_s_ouvre_pas());
                    declarees.append({a.value(QLatin1String("name")).toString(),
                                      a.value(QLatin1String("state")).toString(),
                                      a.value(NS_R, QLatin1String("id")).toString()});
                }
            }
        } catch (const ArchiveEndommagee&) {
            throw FichierIllisible(phrase_ne_s_ouvre_pas());
        }
    }

    QHash<QString, QString> liens;
    QString lien_des_styles;
    if (const std::optional<QByteArray> rels = partie_du_classeur(u("xl/_rels/workbook.xml.rels"))) {
        try {
            FluxXml flux(*rels);
            QXmlStreamReader& x = flux.lecteur();
            for (auto t = flux.suivant(); t != QXmlStreamReader::EndDocument; t = flux.suivant()) {
                if (t != QXmlStreamReader::StartElement || flux.profondeur() != 2) continue;
                const QXmlStreamAttributes a = x.attributes();
                liens.insert(a.value(QLatin1String("Id")).toString(), a.value(QLatin1String("Target")).toString());
                // The type is recognised by its ending, whatever URI precedes it.
                if (a.value(QLatin1String("Type")).endsWith(QLatin1String("/relationships/styles")))
                    lien_des_styles = a.value(QLatin1String("Target")).toString();
            }
        } catch (const ArchiveEndommagee&) {
            throw FichierIllisible(phrase_ne_s_ouvre_pas());
        }
    }

    if (declarees.isEmpty()) throw FichierIllisible(u("Ce classeur ne contient aucune feuille."));
    // The first sheet is the fallback when every one is hidden or a help sheet. With a help sheet,
    // a hidden sheet and a data sheet in that order, the third is chosen. The pointer is used
    // until the return, so declarees must not change from here on.
    const Declaree* choisie = &declarees.front();
    for (const Declaree& d : declarees) {
        if (d.etat != QLatin1String("hidden") && d.etat != QLatin1String("veryHidden") && !_feuille_d_aide(d.nom)) {
            choisie = &d;
            break;
        }
    }
    // A relationship's target, as a member's name.
    const auto chemin_de = [](QString cible) {
        while (cible.startsWith(QLatin1Char('/'))) cible.remove(0, 1);
        // Both "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" become
        // "xl/worksheets/sheet1.xml".
        return cible.startsWith(QLatin1String("xl/")) ? cible : u("xl/") + cible;
    };
    // An id without a relationship gives an empty target, hence the bare path "xl/", and the
    // lookup of the sheet then decides the outcome.
    const QString chemin = chemin_de(liens.value(choisie->id));

    QList<FormatDeNombre> formats;
    try {
        const QString usuel = u("xl/styles.xml");
        std::optional<QByteArray> styles;
        if (!lien_des_styles.isEmpty()) styles = partie_du_classeur(chemin_de(lien_des_styles));
        // The usual path is tried when no relationship names the styles or when the named part is
        // absent. With neither, formats stays empty and every numeric cell remains a number.
        if (!styles) styles = partie_du_classeur(usuel);
        if (styles) formats = _formats_des_cellules(*styles, archive->sorte());
    } catch (const ArchiveEndommagee&) {
        throw FichierIllisible(phrase_ne_s_ouvre_pas());
    }

    QByteArray feuille;
    try {
        feuille = _partie(*archive, chemin);
    } catch (const MembreAbsent&) {
        throw FichierIllisible(phrase_introuvable());
    } catch (const ArchiveEndommagee&) {
        throw FichierIllisible(phrase_feuille_endommagee());
    }
    // The sheet first: of the shared strings, only those its cells use are held (a list of
    // millions costs its reading, not its weight).
    QList<QList<Valeur>> lignes;
    std::vector<Renvoi> renvois;
    try {
        lignes = lire_les_cellules(feuille, {}, systeme_1904, LIGNES_XLSX_MAX, formats, &renvois);
    } catch (const ArchiveEndommagee&) {
        throw FichierIllisible(phrase_feuille_endommagee());
    }
    // The sheet's XML is released before the shared strings are read, so the two do not weigh on
    // memory together.
    feuille = QByteArray();
    std::vector<qint64> voulues;
    voulues.reserve(renvois.size());
    for (const Renvoi& r : renvois) voulues.push_back(r.rang);
    // lire_les_partagees needs increasing indices without duplicates: cells pointing to 7, 2 and 7
    // ask for {2, 7}.
    std::sort(voulues.begin(), voulues.end());
    voulues.erase(std::unique(voulues.begin(), voulues.end()), voulues.end());
    QStringList partagees;
    try {
        partagees = lire_les_partagees(*archive, &voulues);
    } catch (const ArchiveEndommagee&) {
        throw FichierIllisible(phrase_ne_s_ouvre_pas());
    }
    for (const Renvoi& r : renvois) {
        // Each index is certain to be in voulues, so the search finds its exact position, which is
        // also the position of its string in partagees. For {2, 7}, index 7 gives j = 1.
        const auto j = std::lower_bound(voulues.begin(), voulues.end(), r.rang) - voulues.begin();
        // A cell pointing past the end of the shared list finds no string and keeps the empty text
        // left as its placeholder.
        if (j < partagees.size()) lignes[r.ligne][r.colonne] = partagees[static_cast<qsizetype>(j)];
    }
    return {std::move(lignes), choisie->nom};
}

}  // namespace tableur
