/*
 * Writes sheets of values as whole workbook files held in memory, in three formats: xlsx,
 * OpenDocument and Excel 97-2003. The xlsx path turns styled sheets into XML parts, where a cell's
 * style is an index into one fixed table of formats; the two other formats take plain rows, which
 * are first sorted into a small set of cell kinds. The XML parts of xlsx and OpenDocument go
 * through the same ZIP builder, while the older Excel format is laid out as binary records inside
 * a compound file. Dates share one conversion to serial numbers in both Excel formats. Failures to
 * build a file come out as Erreur exceptions.
 */
#include "regles/tableur/tableur_ecriture.h"

#include <zip.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <QHash>
#include <QRegularExpression>

#include "socle/erreurs.h"
#include "socle/valeurs.h"

namespace tableur {

namespace {

// NS_R names the "r:" prefix used for r:id inside the workbook, whereas NS_PR is the namespace of
// the relationship parts themselves. Readers compare these names character by character, so they
// are identifiers, not addresses to tidy up. Strings at namespace scope are initialised in the
// order they are written, and STYLES below is built from DECLARATION and NS_M, so these must stay
// above it.
const QString NS_M = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString NS_R = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString NS_PR = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString DECLARATION = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");

// Both numbers are positions in FORMATS_NOMMES and must agree with the names "texte" and "aide" in
// indice_de_style. The value 3 is also written out as the column style in feuille_xml, so moving
// the text format means changing it there too.
constexpr int STYLE_TEXTE = 3;
constexpr int STYLE_AIDE = 4;
// The number formats of dates and date-times, the first two indices left to a workbook's own.
constexpr int FORMAT_DATE = 164;
constexpr int FORMAT_DATE_HEURE = 165;

// Whether the cell format writes every value as the text a person reads.
constexpr bool texte_impose(int style) {
    // The second range is the fourth block of formats in STYLES, the one written with
    // FORMAT_TEXTE. With nine named styles it covers indices 27 to 35. Reordering the blocks in
    // STYLES without moving this range would send numbers into text cells or the reverse.
    return style == STYLE_TEXTE || (style >= 3 * STYLES_NOMMES && style < 4 * STYLES_NOMMES);
}
// The text look of a named style: the style itself when its number format is already text.
constexpr int en_texte(int style) { return style >= 1 && style <= STYLE_TEXTE ? style : indice_de_texte(style); }

// A character that an XML 1.0 document cannot hold, even as a reference.
bool interdit_en_xml(char16_t u) {
    return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF;
}

// Escaped for XML text: the three markup characters, a carriage return as a reference (a parser
// would turn it into a line feed), and the characters XML cannot hold, or a lone half of a
// surrogate pair, left out, so that every part stays well-formed.
QString echappe(const QString& t) {
    QString sortie;
    sortie.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        const char16_t u = c.unicode();
        // A complete pair is copied whole and the index moves past its second half. This test has
        // to come before the next one, which drops surrogates: in the other order, a character
        // outside the basic plane, such as an emoji, would vanish from the text. The bound check
        // makes a high half at the very end count as a lone one.
        if (c.isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) {
            sortie += c;
            sortie += t[++i];
            continue;
        }
        if (c.isSurrogate() || interdit_en_xml(u)) continue;
        switch (u) {
        case u'&': sortie += QLatin1String("&amp;"); break;
        case u'<': sortie += QLatin1String("&lt;"); break;
        case u'>': sortie += QLatin1String("&gt;"); break;
        case u'\r': sortie += QLatin1String("&#13;"); break;
        default: sortie += c;
        }
    }
    return sortie;
}

// The date serial numbers of the 1900 system count right only from 1 March 1900 (the spreadsheet
// programs count a 29 February 1900 that never was): earlier days go out as text.
const QDate PREMIER_JOUR_DES_SERIES(1900, 3, 1);
// Day 0 lies two days before 1 January 1900, which takes up the 29 February that the programs
// count by mistake. So 1 March 1900 gets 61, as in the spreadsheet programs, and the first day
// accepted is the first one that counts right.
const QDate ORIGINE_DES_SERIES(1899, 12, 30);

// A date or a date-time as a serial number of days (the time as the fraction of its day), with
// whether it carries a time; no value for anything else, and for a day the serials miscount.
std::optional<std::pair<double, bool>> serie(const Valeur& valeur) {
    // The date and time are read as the value holds them, with no change of time zone. For
    // example, 1 January 2000 at 18:00 gives 36526 days plus 64800000 / 86400000, that is
    // 36526.75, with true for the time. An invalid date-time leaves by the last branch, and an
    // invalid date is caught by the range test.
    QDate jour;
    qint64 ms = 0;
    bool heure = false;
    if (auto d = std::get_if<QDate>(&valeur)) {
        jour = *d;
    } else if (auto dt = std::get_if<QDateTime>(&valeur); dt && dt->isValid()) {
        jour = dt->date();
        ms = dt->time().msecsSinceStartOfDay();
        // Set even at midnight, so a date-time whose serial is a whole number still gets the
        // format that shows hours and minutes.
        heure = true;
    } else {
        return std::nullopt;
    }
    if (!jour.isValid() || jour < PREMIER_JOUR_DES_SERIES || jour.year() > 9999) return std::nullopt;
    return std::pair{static_cast<double>(ORIGINE_DES_SERIES.daysTo(jour)) + static_cast<double>(ms) / 86400000.0,
                     heure};
}

// The plain text of a serial: the day's number, and its fraction when it has one.
QString texte_de_serie(double x) {
    // Serials stop at the year 9999, below three million, so the conversion to an integer cannot
    // overflow, and a whole day is written with neither a decimal point nor an exponent.
    if (x == std::trunc(x)) return QString::number(static_cast<long long>(x));
    return texte_du_reel(x);
}

// The cells below the first row, as in "B2:B…" for column 1. Starting at row 2 keeps a heading out
// of the validation; the last row is LIGNES_MAX + 1 so that LIGNES_MAX rows of data fit under it.
QString plage(int colonne) {
    return lettres(colonne) + QStringLiteral("2:") + lettres(colonne) + QString::number(LIGNES_MAX + 1);
}

// What a column must show of a cell: its clean text, and a date-time's time too.
QString texte_de_largeur(const Valeur& v) {
    if (auto dt = std::get_if<QDateTime>(&v)) return date_et_heure(*dt);
    return texte(v);
}

// The width of column `i` in characters. A width set by the caller is used unchanged, without the
// limits below. Otherwise it is the longest shown text plus two, kept between 10 and 60: a longest
// text of 25 gives 27, one of 80 gives 60, and a column of short codes gives 10.
double largeur(const FeuilleEcrite& f, int i) {
    if (i < f.largeurs.size() && f.largeurs[i]) return *f.largeurs[i];
    qsizetype plus_large = 10;
    // Only the first 200 rows are measured, which bounds the work on long sheets; a longer text
    // further down doesn't widen the column. Rows may be of unequal length, hence the check on
    // each row's size.
    const auto n = std::min<qsizetype>(f.lignes.size(), 200);
    for (qsizetype r = 0; r < n; ++r)
        if (i < f.lignes[r].size())
            plus_large = std::max(plus_large, valeurs::longueur(texte_de_largeur(f.lignes[r][i])) + 2);
    return static_cast<double>(std::min<qsizetype>(plus_large, 60));
}

// The nine cell formats of the named styles, each given as its number format and the rest of
// its attributes; the same nine again with the date format, then with the date-time format, so
// that a date keeps the look of its row; then with the text format, and with the amounts' two.
struct FormatDeCellule {
    // The number format used when the caller of format_xml imposes none; 0 is the general format,
    // which cellule_xml tests to decide whether a number may take an amount format.
    int nombre;
    const char* reste;       // font, fill, border, parent and what is applied
    const char* alignement;  // the alignment element, or nothing
};
// The position in this array is the style number given by indice_de_style, so a new style is added
// at the end and in both places. The fontId and fillId values count from 0 in the font and fill
// lists written by STYLES.
constexpr std::array<FormatDeCellule, STYLES_NOMMES> FORMATS_NOMMES = {{
    {0, R"( fontId="0" fillId="0" borderId="0" xfId="0")", ""},
    {49, R"( fontId="1" fillId="2" borderId="0" xfId="0" applyFont="1" applyFill="1" applyNumberFormat="1")", ""},
    {49, R"( fontId="2" fillId="0" borderId="0" xfId="0" applyFont="1" applyNumberFormat="1")", ""},
    {49, R"( fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1")", ""},
    {0, R"( fontId="0" fillId="0" borderId="0" xfId="0" applyAlignment="1")",
     R"(<alignment vertical="top" wrapText="1"/>)"},
    {0, R"( fontId="3" fillId="0" borderId="0" xfId="0" applyFont="1")", ""},
    {0, R"( fontId="4" fillId="3" borderId="0" xfId="0" applyFont="1" applyFill="1")", ""},
    {0, R"( fontId="5" fillId="4" borderId="0" xfId="0" applyFont="1" applyFill="1")", ""},
    {0, R"( fontId="0" fillId="5" borderId="0" xfId="0" applyFill="1")", ""},
}};

// The number format of text, "@", and the built-in ones of amounts: « 1 250 000 » and « 12,50 »
// with the reader's own separators.
constexpr int FORMAT_TEXTE = 49;
constexpr int FORMAT_MONTANT = 3;
constexpr int FORMAT_MONTANT_CENTIMES = 4;

// Writes one cell format. Despite its name, `date` carries whichever number format replaces the
// style's own: STYLES also passes the text and amount formats through it.
QString format_xml(const FormatDeCellule& f, std::optional<int> date) {
    QString x = QStringLiteral("<xf numFmtId=\"") + QString::number(date.value_or(f.nombre)) + QLatin1Char('"');
    x += QLatin1String(f.reste);
    // A replaced number format has to be declared as applied. Styles that already say so in
    // `reste` are skipped, because an attribute given twice makes the XML malformed.
    if (date && !QLatin1String(f.reste).contains(QLatin1String("applyNumberFormat")))
        x += QStringLiteral(" applyNumberFormat=\"1\"");
    if (*f.alignement) return x + QLatin1Char('>') + QLatin1String(f.alignement) + QStringLiteral("</xf>");
    return x + QStringLiteral("/>");
}

// The styles part never depends on the data, so it is built once when the program starts and
// shared by every workbook. Its fonts, fills and formats are referred to by position, so their
// order counts as much as their content.
const QString STYLES = [] {
    QString s = DECLARATION + QStringLiteral("<styleSheet xmlns=\"") + NS_M + QStringLiteral("\">");
    s += QStringLiteral("<numFmts count=\"2\"><numFmt numFmtId=\"") + QString::number(FORMAT_DATE) +
         QStringLiteral("\" formatCode=\"dd/mm/yyyy\"/><numFmt numFmtId=\"") + QString::number(FORMAT_DATE_HEURE) +
         QStringLiteral("\" formatCode=\"dd/mm/yyyy hh:mm\"/></numFmts>");
    s += QStringLiteral(
        R"(<fonts count="6"><font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="11"/><color rgb="FF1F1F3A"/><name val="Calibri"/></font><font><i/><sz val="11"/><color rgb="FF8A8A99"/><name val="Calibri"/></font><font><b/><sz val="13"/><color rgb="FF3B2E8C"/><name val="Calibri"/></font><font><sz val="11"/><color rgb="FFB3261E"/><name val="Calibri"/></font><font><sz val="11"/><color rgb="FF1B6E43"/><name val="Calibri"/></font></fonts>)");
    // Spreadsheet programs keep the first two fills, none and gray125, for themselves. The styles'
    // own colours therefore start at fillId 2, and removing the gray one would shift every colour.
    s += QStringLiteral(
        R"(<fills count="6"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill><fill><patternFill patternType="solid"><fgColor rgb="FFE9E6F7"/><bgColor indexed="64"/></patternFill></fill><fill><patternFill patternType="solid"><fgColor rgb="FFFCE8E6"/><bgColor indexed="64"/></patternFill></fill><fill><patternFill patternType="solid"><fgColor rgb="FFE6F4EA"/><bgColor indexed="64"/></patternFill></fill><fill><patternFill patternType="solid"><fgColor rgb="FFFEF3E0"/><bgColor indexed="64"/></patternFill></fill></fills>)");
    s += QStringLiteral(R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)");
    s += QStringLiteral(
        R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)");
    // Six blocks of the same named styles follow, so a format's index is its block number times
    // STYLES_NOMMES plus the style. With nine styles, style 5 is at 5 in the plain block, 14 with
    // dates, 23 with date-times, 32 as text, 41 for whole amounts and 50 for amounts with
    // decimals. The count must match the number of loops.
    s += QStringLiteral("<cellXfs count=\"") + QString::number(6 * STYLES_NOMMES) + QStringLiteral("\">");
    for (const auto& f : FORMATS_NOMMES) s += format_xml(f, std::nullopt);
    for (const auto& f : FORMATS_NOMMES) s += format_xml(f, FORMAT_DATE);
    for (const auto& f : FORMATS_NOMMES) s += format_xml(f, FORMAT_DATE_HEURE);
    for (const auto& f : FORMATS_NOMMES) s += format_xml(f, FORMAT_TEXTE);
    for (const auto& f : FORMATS_NOMMES) s += format_xml(f, FORMAT_MONTANT);
    for (const auto& f : FORMATS_NOMMES) s += format_xml(f, FORMAT_MONTANT_CENTIMES);
    s += QStringLiteral("</cellXfs>");
    s += QStringLiteral(R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)");
    s += QStringLiteral("</styleSheet>");
    return s;
}();

// An archive over a memory buffer, always released.
struct Archive {
    // Our own reference to the buffer, apart from the one the open archive holds.
    zip_source_t* source = nullptr;
    zip_t* zip = nullptr;
    // Runs on every way out, exceptions included. A `zip` still set here was not closed, so it is
    // discarded without being written, which releases the archive's reference to the source; ours
    // is released after it.
    ~Archive() {
        if (zip) zip_discard(zip);
        if (source) zip_source_free(source);
    }
};

// One member of an archive.
struct Entree {
    QByteArray nom;
    QByteArray octets;
    // False only for a member that must be readable without inflating it, such as the OpenDocument
    // media type.
    bool comprimee = true;
};

// `cause` often points into the archive's own error state. It is copied into the message before
// the throw unwinds the stack and destroys the archive, so callers may pass libzip's strings
// directly.
[[noreturn]] void echec_zip(const char* cause) {
    throw Erreur(QStringLiteral("Impossible de composer le classeur : %1.").arg(QString::fromUtf8(cause)));
}

// Adds one member to an open archive. Ownership of the bytes moves in steps: first ours, then the
// source's once it is created, then the archive's once the file is added. Each failure branch
// frees only what is still owned at that step.
void ajouter(zip_t* zip, const Entree& entree) {
    const QByteArray& octets = entree.octets;
    // libzip doesn't read the bytes until the archive is closed, so it gets a private copy that it
    // frees itself (the final 1 below). At least one byte is requested because malloc(0) may
    // return null, which would pass for a lack of memory when a member is empty.
    void* copie = std::malloc(static_cast<size_t>(std::max<qsizetype>(octets.size(), 1)));
    if (!copie) echec_zip("mémoire insuffisante");
    std::memcpy(copie, octets.constData(), static_cast<size_t>(octets.size()));
    zip_source_t* s = zip_source_buffer(zip, copie, static_cast<zip_uint64_t>(octets.size()), 1);
    if (!s) {
        std::free(copie);
        echec_zip(zip_strerror(zip));
    }
    const zip_int64_t i = zip_file_add(zip, entree.nom.constData(), s, ZIP_FL_ENC_UTF_8);
    if (i < 0) {
        zip_source_free(s);
        echec_zip(zip_strerror(zip));
    }
    // No release on this failure: the source now belongs to the archive, and freeing it here would
    // free it twice.
    if (zip_set_file_compression(zip, static_cast<zip_uint64_t>(i), entree.comprimee ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 0) < 0)
        echec_zip(zip_strerror(zip));
}

// The ZIP archive of `entrees`, in their order, built in memory.
QByteArray archive(const QList<Entree>& entrees) {
    Archive a;
    zip_error_t erreur;
    zip_error_init(&erreur);
    a.source = zip_source_buffer_create(nullptr, 0, 0, &erreur);
    if (!a.source) echec_zip(zip_error_strerror(&erreur));
    a.zip = zip_open_from_source(a.source, ZIP_TRUNCATE, &erreur);
    if (!a.zip) echec_zip(zip_error_strerror(&erreur));
    // A successful open hands the source over to the archive, and zip_close lets go of it. This
    // extra reference keeps the buffer alive so that the finished bytes can be read back
    // afterwards.
    zip_source_keep(a.source);
    for (const Entree& e : entrees) ajouter(a.zip, e);
    // The members are compressed and written here, not when they are added, so this is where most
    // write errors appear. On failure the archive is still open, and the destructor discards it.
    if (zip_close(a.zip) < 0) echec_zip(zip_strerror(a.zip));
    // A successful close has already freed the archive; without this line the destructor would
    // release it a second time.
    a.zip = nullptr;
    if (zip_source_open(a.source) < 0) echec_zip(zip_error_strerror(zip_source_error(a.source)));
    QByteArray octets;
    char tampon[65536];
    // Declared outside the loop because its last value tells a normal end (0) from a read error
    // (negative), which is tested once the source is closed.
    zip_int64_t lus;
    while ((lus = zip_source_read(a.source, tampon, sizeof tampon)) > 0) octets.append(tampon, lus);
    zip_source_close(a.source);
    if (lus < 0) echec_zip(zip_error_strerror(zip_source_error(a.source)));
    return octets;
}

}  // namespace

// The number of a named style, which is its position in FORMATS_NOMMES. An unknown name gives 0,
// the plain style, rather than an error. The local map hides the constant of the same name, which
// counts the styles.
int indice_de_style(const QString& nom) {
    static const QMap<QString, int> STYLES_NOMMES = {{QString(), 0},
                                                     {QStringLiteral("entete"), 1},
                                                     {QStringLiteral("exemple"), 2},
                                                     {QStringLiteral("texte"), 3},
                                                     {QStringLiteral("aide"), 4},
                                                     {QStringLiteral("titre"), 5},
                                                     {QStringLiteral("erreur"), 6},
                                                     {QStringLiteral("ok"), 7},
                                                     {QStringLiteral("alerte"), 8}};
    return STYLES_NOMMES.value(nom, 0);
}

const QString& styles_xml() { return STYLES; }

// The letters of a column counted from 0. There is no digit for zero in this numbering, hence the
// n - 1 at each step: 25 gives Z, 26 gives AA and 701 gives ZZ. For 26, n is 27: 26 % 26 adds an
// A, n becomes 1 and adds another A, then 0 ends the loop. The rank must not be negative.
QString lettres(int rang) {
    QString l;
    // Widened before adding 1, so that the largest int doesn't overflow.
    long long n = static_cast<long long>(rang) + 1;
    while (n) {
        const long long r = (n - 1) % 26;
        l.prepend(QChar(static_cast<char16_t>(65 + r)));
        n = (n - 1) / 26;
    }
    return l;
}

// Text for an attribute in double quotes. The quotes and line feeds are replaced after echappe,
// which would otherwise turn the ampersand of each new reference into "&amp;". A line feed left as
// it is would be read back as a space, since XML parsers normalise attribute values.
QString attr(const QString& texte_brut) {
    QString t = echappe(texte_brut);
    t.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    t.replace(QLatin1Char('\n'), QLatin1String("&#10;"));
    return t;
}

// A text of an xlsx cell as its readers decode it: each "_xHHHH_" is the character of that code,
// so the underscore beginning such a sequence in the text is itself written as "_x005F_".
QString sans_faux_echappement(const QString& t) {
    if (!t.contains(QLatin1String("_x"), Qt::CaseInsensitive)) return t;
    // The lookahead leaves the rest of the sequence unconsumed, because its closing underscore may
    // open another one. "_x0041_x0042_" thus becomes "_x005F_x0041_x005F_x0042_", and a reader
    // gets back the text as typed instead of letters.
    static const QRegularExpression e(QStringLiteral("_(?=[xX][0-9A-Fa-f]{4}_)"));
    return QString(t).replace(e, QStringLiteral("_x005F_"));
}

// Writes one cell, trying the kinds in turn: empty, boolean, date, amount, other number, then text
// for what is left. The order matters, since each branch relies on those before it having
// returned. The date and amount branches rebuild the opening tag because they change the style
// number that `debut` already holds.
QString cellule_xml(const QString& reference, const Valeur& valeur, int style) {
    QString debut = QStringLiteral("<c r=\"") + reference + QLatin1Char('"');
    if (style != 0) debut += QStringLiteral(" s=\"") + QString::number(style) + QLatin1Char('"');
    const auto* t = std::get_if<QString>(&valeur);
    // Nothing, an empty text, and a number that is not finite (no cell can hold it) are empty.
    if (std::holds_alternative<std::monostate>(valeur) || (t && t->isEmpty()) || non_fini(valeur))
        return style == 0 ? QString() : debut + QStringLiteral("/>");
    if (auto b = std::get_if<bool>(&valeur))
        return debut + QStringLiteral(" t=\"b\"><v>") + (*b ? QLatin1Char('1') : QLatin1Char('0')) +
               QStringLiteral("</v></c>");
    // A date is its serial number under a date format that keeps the row's look; in a text cell
    // it stays the text the person reads.
    if (const auto s = serie(valeur); s && !texte_impose(style) && style >= 0 && style < STYLES_NOMMES)
        return QStringLiteral("<c r=\"") + reference + QStringLiteral("\" s=\"") +
               QString::number(indice_de_date(style, s->second)) + QStringLiteral("\"><v>") + texte_de_serie(s->first) +
               QStringLiteral("</v></c>");
    // A date that serie rejects, such as one before March 1900, also gets here; when it has no
    // numeric form it ends up as text further down.
    const auto n = nombre_ecrit(valeur);
    // A number under a style of the general format takes the amounts' (the same look): digits
    // grouped by thousands, two decimals when it has a fraction.
    if (n && !texte_impose(style) && style >= 0 && style < STYLES_NOMMES &&
        FORMATS_NOMMES[static_cast<std::size_t>(style)].nombre == 0) {
        // Decides whether decimals must show. "1250000" has no point and "12.00" has only zeros
        // after it, so both count as whole; in "12.50" one of the two decimals is a zero, so it
        // gets the format with two decimals. A number written with an exponent is not examined and
        // is treated as having a fraction.
        const qsizetype point = n->indexOf(QLatin1Char('.'));
        const bool entier =
            !n->contains(QLatin1Char('e'), Qt::CaseInsensitive) &&
            (point < 0 || QStringView(*n).mid(point + 1).count(QLatin1Char('0')) == n->size() - point - 1);
        return QStringLiteral("<c r=\"") + reference + QStringLiteral("\" s=\"") +
               QString::number(indice_de_montant(style, !entier)) + QStringLiteral("\"><v>") + *n +
               QStringLiteral("</v></c>");
    }
    // Numbers under a style whose number format is already text, or under an index outside the
    // named block, keep the style they came with.
    if (n && !texte_impose(style)) return debut + QStringLiteral("><v>") + *n + QStringLiteral("</v></c>");
    const QString texte = texte_brut(valeur);
    QString c = debut + QStringLiteral(" t=\"inlineStr\"><is><t");
    // Without this attribute a reader may drop the spaces at the ends of the text.
    if (texte.trimmed() != texte || texte.contains(QLatin1Char('\n'))) c += QStringLiteral(" xml:space=\"preserve\"");
    return c + QLatin1Char('>') + echappe(sans_faux_echappement(texte)) + QStringLiteral("</t></is></c>");
}

// Writes one worksheet part. The schema fixes the order of its children: views, default row
// format, columns, data, then validations; a reader may refuse the file if they are moved. Only
// one sheet should be given `active`, and ecrire_xlsx passes it for the first.
QString feuille_xml(const FeuilleEcrite& f, bool active) {
    QStringList p;
    p << DECLARATION << QStringLiteral("<worksheet xmlns=\"") << NS_M << QStringLiteral("\" xmlns:r=\"") << NS_R
      << QStringLiteral("\">");
    p << QStringLiteral("<sheetViews><sheetView workbookViewId=\"0\"");
    if (active) p << QStringLiteral(" tabSelected=\"1\"");
    p << QStringLiteral(">");
    // Freezes the first row so that headings stay in view; a sheet without rows has nothing to
    // freeze.
    if (f.entete && !f.lignes.isEmpty())
        p << QStringLiteral(
            R"(<pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/><selection pane="bottomLeft" activeCell="A2" sqref="A2"/>)");
    p << QStringLiteral("</sheetView></sheetViews>") << QStringLiteral(R"(<sheetFormatPr defaultRowHeight="15"/>)");
    qsizetype colonnes = 0;
    for (const auto& l : f.lignes) colonnes = std::max(colonnes, l.size());
    // The list of columns may not be empty in the schema, so a sheet without cells leaves it out.
    // The list of validations is handled the same way below.
    if (colonnes > 0) {
        p << QStringLiteral("<cols>");
        for (int i = 0; i < colonnes; ++i) {
            const QString numero = QString::number(i + 1);
            p << QStringLiteral("<col min=\"") << numero << QStringLiteral("\" max=\"") << numero
              << QStringLiteral("\" width=\"") << QString::number(largeur(f, i), 'f', 1)
              << QStringLiteral("\" customWidth=\"1\"");
            // The column's own style covers cells that have no entry in the data, so that a code
            // such as 007 typed later in an empty row is kept as text and not turned into 7.
            if (f.colonnes_texte.contains(i)) p << QStringLiteral(" style=\"3\"");
            p << QStringLiteral("/>");
        }
        p << QStringLiteral("</cols>");
    }
    p << QStringLiteral("<sheetData>");
    for (int r = 0; r < f.lignes.size(); ++r) {
        // The heading row takes the "entete" style even if a style was set for row 0. A row with
        // no entry gets an empty name, hence style 0.
        const QString nom = (r == 0 && f.entete) ? QStringLiteral("entete") : f.styles.value(r);
        const QString numero = QString::number(r + 1);
        p << QStringLiteral("<row r=\"") << numero << QStringLiteral("\">");
        const auto& ligne = f.lignes[r];
        for (int c = 0; c < ligne.size(); ++c) {
            int style = indice_de_style(nom);
            // A text column stays text under its row's look.
            if (f.colonnes_texte.contains(c)) style = style == 0 ? STYLE_TEXTE : en_texte(style);
            // Runs after the text column rule and only on a style still at 0, so wrapping never
            // replaces a row's look or a column's text format. Cells of text columns in plain rows
            // therefore stay unwrapped.
            if (style == 0 && f.retour_a_la_ligne) style = STYLE_AIDE;
            p << cellule_xml(lettres(c) + numero, ligne[c], style);
        }
        p << QStringLiteral("</row>");
    }
    p << QStringLiteral("</sheetData>");
    QStringList validations;
    // Columns that already have a list. Their bubble is skipped below, because the two validations
    // would cover the same cells.
    QSet<int> avec_liste;
    for (const auto& [colonne, reference, message] : f.listes) {
        avec_liste.insert(colonne);
        // The "warning" level lets a person keep a value that is not in the list after confirming.
        // The message is shortened to the 255 characters Excel accepts before it is escaped; doing
        // it afterwards could cut a reference such as "&amp;" in two.
        validations
            << QStringLiteral(
                   R"(<dataValidation type="list" allowBlank="1" showErrorMessage="1" errorStyle="warning" errorTitle="Valeur inconnue" error=")") +
                   attr(valeurs::debut(message, 255)) + QStringLiteral("\" sqref=\"") + plage(colonne) +
                   QStringLiteral("\"><formula1>") + echappe(reference) +
                   QStringLiteral("</formula1></dataValidation>");
    }
    for (const auto& [colonne, titre, message] : f.bulles) {
        if (avec_liste.contains(colonne)) continue;
        validations << QStringLiteral(R"(<dataValidation allowBlank="1" showInputMessage="1" promptTitle=")") +
                           attr(valeurs::debut(titre, 32)) + QStringLiteral("\" prompt=\"") +
                           attr(valeurs::debut(message, 255)) + QStringLiteral("\" sqref=\"") + plage(colonne) +
                           QStringLiteral("\"/>");
    }
    if (!validations.isEmpty())
        p << QStringLiteral("<dataValidations count=\"") << QString::number(validations.size()) << QStringLiteral("\">")
          << validations.join(QString()) << QStringLiteral("</dataValidations>");
    p << QStringLiteral("</worksheet>");
    return p.join(QString());
}

// Builds the package around the sheets. Sheet number i, counted from 1, has to agree in four
// places: the content type of sheet{i}.xml, the workbook's r:id, the relationship carrying that
// id, and the archive member itself. A mismatch in one of them makes a workbook that programs
// report as damaged.
QByteArray ecrire_xlsx(const QList<FeuilleEcrite>& feuilles) {
    const qsizetype n = feuilles.size();
    QString types =
        DECLARATION + QStringLiteral("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">") +
        QStringLiteral(
            R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)");
    QString classeur = DECLARATION + QStringLiteral("<workbook xmlns=\"") + NS_M + QStringLiteral("\" xmlns:r=\"") +
                       NS_R + QStringLiteral("\"><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets>");
    QString liens = DECLARATION + QStringLiteral("<Relationships xmlns=\"") + NS_PR + QStringLiteral("\">");
    for (qsizetype i = 1; i <= n; ++i) {
        const QString k = QString::number(i);
        types +=
            QStringLiteral("<Override PartName=\"/xl/worksheets/sheet") + k +
            QStringLiteral(
                R"(.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)");
        // The name is limited to the 31 characters Excel allows. Names are written as given, so it
        // is for the caller to supply names that remain distinct once shortened.
        classeur += QStringLiteral("<sheet name=\"") + attr(valeurs::debut(feuilles[i - 1].nom, 31)) +
                    QStringLiteral("\" sheetId=\"") + k + QStringLiteral("\" r:id=\"rId") + k + QLatin1Char('"') +
                    (feuilles[i - 1].cachee ? QStringLiteral(" state=\"hidden\"") : QString()) + QStringLiteral("/>");
        liens +=
            QStringLiteral("<Relationship Id=\"rId") + k +
            QStringLiteral(
                R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet)") +
            k + QStringLiteral(".xml\"/>");
    }
    types += QStringLiteral("</Types>");
    classeur += QStringLiteral("</sheets></workbook>");
    // The styles take the first relationship number after the sheets: with three sheets these hold
    // rId1 to rId3 and the styles rId4.
    liens +=
        QStringLiteral("<Relationship Id=\"rId") + QString::number(n + 1) +
        QStringLiteral(
            R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)");
    const QString paquet =
        DECLARATION + QStringLiteral("<Relationships xmlns=\"") + NS_PR +
        QStringLiteral(
            R"("><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)");

    QList<Entree> entrees = {{"[Content_Types].xml", types.toUtf8()},
                             {"_rels/.rels", paquet.toUtf8()},
                             {"xl/workbook.xml", classeur.toUtf8()},
                             {"xl/_rels/workbook.xml.rels", liens.toUtf8()},
                             {"xl/styles.xml", STYLES.toUtf8()}};
    for (qsizetype i = 1; i <= n; ++i)
        entrees.append(
            {"xl/worksheets/sheet" + QByteArray::number(i) + ".xml", feuille_xml(feuilles[i - 1], i == 1).toUtf8()});
    return archive(entrees);
}

// ---- Simple sheets: OpenDocument and Excel 97-2003 ---------------------------------------

namespace {

// A cell of a simple sheet: nothing, a number, a boolean, a day, a day and its time, or a text.
struct Simple {
    // Tells which of the fields below hold something; the others stay at their defaults and must
    // not be read.
    enum Sorte { Vide, Entier, Reel, Booleen, Jour, Instant, Texte } sorte = Vide;
    long long entier = 0;
    double reel = 0;
    bool booleen = false;
    QDate jour;
    QTime heure;
    QString texte;  // a text's own; for a day, what the cell shows
};

// Sorts a value into one kind for both simple formats. A branch that cannot represent its value
// leaves the kind at Vide, and the end of the function then tries its text, so a value that fits
// no typed cell still shows up as text if it has one.
Simple simple(const Valeur& v) {
    Simple c;
    if (auto e = std::get_if<long long>(&v)) {
        c.sorte = Simple::Entier;
        c.entier = *e;
    } else if (auto d = std::get_if<double>(&v)) {
        // Returns at once; going on would reach the text fallback at the end and write a word for
        // infinity or for not-a-number.
        if (!std::isfinite(*d)) return c;  // no cell holds it: an empty cell
        c.sorte = Simple::Reel;
        c.reel = *d;
    } else if (auto m = std::get_if<Decimal>(&v)) {
        const std::string t = m->texte().toStdString();
        double x = 0;
        // from_chars reads a point as the decimal separator whatever the locale. A decimal too
        // large for a double, such as 1e400, is reported as an error, so it is kept as text rather
        // than as a wrong number. Decimals with more digits than a double holds are rounded.
        if (std::from_chars(t.data(), t.data() + t.size(), x).ec == std::errc() && std::isfinite(x)) {
            c.sorte = Simple::Reel;
            c.reel = x;
        }
    } else if (auto b = std::get_if<bool>(&v)) {
        c.sorte = Simple::Booleen;
        c.booleen = *b;
    } else if (auto j = std::get_if<QDate>(&v); j && j->isValid() && j->year() >= 1 && j->year() <= 9999) {
        c.sorte = Simple::Jour;
        c.jour = *j;
    } else if (auto dt = std::get_if<QDateTime>(&v);
               dt && dt->isValid() && dt->date().year() >= 1 && dt->date().year() <= 9999) {
        c.sorte = Simple::Instant;
        c.jour = dt->date();
        c.heure = dt->time();
    }
    // Kept besides the typed date: OpenDocument writes it as the shown paragraph, and ecrire_xls
    // falls back on it for days that have no serial number.
    if (c.sorte == Simple::Jour || c.sorte == Simple::Instant) c.texte = texte_brut(v);
    if (c.sorte != Simple::Vide) return c;
    c.texte = texte_brut(v);
    if (!c.texte.isEmpty()) c.sorte = Simple::Texte;
    return c;
}

// Meant for the two numeric kinds only; another kind would give the text of an unset zero.
QString texte_du_nombre(const Simple& c) {
    return c.sorte == Simple::Entier ? QString::number(c.entier) : texte_du_reel(c.reel);
}

// The paragraphs of an OpenDocument cell: one per line, runs of spaces and tabs kept.
QString paragraphes_ods(const QString& brut) {
    QString t = brut;
    // Pairs first: replacing the carriage return alone beforehand would turn each Windows line end
    // into two breaks and add an empty paragraph.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString sortie;
    for (const QString& ligne : t.split(QLatin1Char('\n'))) {
        sortie += QLatin1String("<text:p>");
        qsizetype i = 0;
        while (i < ligne.size()) {
            if (ligne[i] == u' ') {
                // OpenDocument readers merge runs of spaces and drop those at the ends of a
                // paragraph, so these must be counted in an element. "a  b" gives one plain space
                // and a count of 1, while the single space opening " a" is written entirely as a
                // count of 1.
                qsizetype j = i;
                while (j < ligne.size() && ligne[j] == u' ') ++j;
                qsizetype n = j - i;
                // One space between two words is kept as it stands; any other run is counted.
                if (i > 0 && j < ligne.size()) {
                    sortie += QLatin1Char(' ');
                    --n;
                }
                if (n > 0) sortie += QStringLiteral("<text:s text:c=\"") + QString::number(n) + QStringLiteral("\"/>");
                i = j;
            } else if (ligne[i] == u'\t') {
                sortie += QLatin1String("<text:tab/>");
                ++i;
            } else {
                qsizetype j = i;
                while (j < ligne.size() && ligne[j] != u' ' && ligne[j] != u'\t') ++j;
                sortie += echappe(ligne.mid(i, j - i));
                i = j;
            }
        }
        sortie += QLatin1String("</text:p>");
    }
    return sortie;
}

const QByteArray MIME_ODS = "application/vnd.oasis.opendocument.spreadsheet";

// Appends little-endian values to a byte buffer.
struct Flux {
    // The bytes written so far; its size is the position of the next value, which callers use to
    // compute offsets.
    QByteArray o;
    void u8(unsigned v) { o.append(static_cast<char>(v & 0xFF)); }
    void u16(unsigned v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(quint32 v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void f64(double x) {
        // The number's bit pattern is copied, then written by shifts, so the byte order in the
        // file doesn't depend on the machine.
        quint64 bits;
        std::memcpy(&bits, &x, sizeof bits);
        u32(static_cast<quint32>(bits));
        u32(static_cast<quint32>(bits >> 32));
    }
    void utf16(const QString& t) {
        for (QChar c : t) u16(c.unicode());
    }
    // Overwrites four bytes already written, for an offset known only later. The position must lie
    // within the buffer, with four bytes from there on.
    void ici(qsizetype position, quint32 v) {
        for (int k = 0; k < 4; ++k) o[position + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
    }
};

constexpr qsizetype DONNEES_MAX = 8224;  // the most data one BIFF8 record holds
constexpr int XF_CELLULE = 15;           // the cell format after the fifteen style formats
constexpr int XF_DATE = 16;              // a cell under the date format
constexpr int XF_DATE_HEURE = 17;        // a cell under the date-time format
constexpr unsigned FORMAT_JOUR = 164;    // the workbook's own number formats
constexpr unsigned FORMAT_JOUR_HEURE = 165;

// Writes a record: type, length, then data. The length field has 16 bits and nothing is split
// here, so callers must keep the data within DONNEES_MAX; only the shared strings cut theirs into
// several records.
void enregistrer(Flux& flux, unsigned type, const QByteArray& donnees) {
    flux.u16(type);
    flux.u16(static_cast<unsigned>(donnees.size()));
    flux.o += donnees;
}

// Opens a part of the workbook stream: ecrire_xls passes 0x0005 for the globals and 0x0010 for the
// sheet. Each one is closed by an empty 0x000A record.
QByteArray bof(unsigned sorte) {
    Flux f;
    f.u16(0x0600);
    f.u16(sorte);
    f.u16(0x0DBB);
    f.u16(0x07CC);
    f.u32(0);
    f.u32(0x00000006);
    return f.o;
}

QByteArray police() {
    Flux f;
    f.u16(200);  // 10 points, in twentieths
    f.u16(0);
    f.u16(0x7FFF);  // the window text colour
    f.u16(400);     // normal weight
    f.u16(0);
    f.u8(0);
    f.u8(0);
    f.u8(0);
    f.u8(0);
    // The number of letters in the font name, followed by a zero byte that announces one byte per
    // character; both must follow any change of the name.
    f.u8(5);
    f.u8(0);
    f.o += "Arial";
    return f.o;
}

// One cell format record of 20 bytes. Cells refer to these records by position, so the order in
// which ecrire_xls writes them gives XF_CELLULE, XF_DATE and XF_DATE_HEURE their meaning.
QByteArray format_de_cellule(bool style, unsigned format_nombre = 0) {
    Flux f;
    f.u16(0);                        // font
    f.u16(format_nombre);            // number format: General, or one of the workbook's
    f.u16(style ? 0xFFF5 : 0x0001);  // locked; a style format has no parent
    f.u8(0x20);                      // aligned at the bottom
    f.u8(0);
    f.u8(0);
    // The attributes the cell sets apart from its style; its number format too when it has one.
    f.u8(style ? 0 : (format_nombre ? 0xFC : 0xF8));
    f.u32(0);
    f.u32(0);
    f.u16(0x20C0);  // default pattern colours
    return f.o;
}

// The shared strings and their index, split over CONTINUE records as BIFF8 asks.
struct TableDesTextes {
    QStringList textes;
    QHash<QString, quint32> rang;
    // Counts every use, repeats included, because the format stores it next to the number of
    // distinct strings: "Oui" in three cells and "Non" in one give 4 and 2.
    quint32 total = 0;

    // Returns the position of a text, adding it on first sight. Positions never change afterwards,
    // so a cell record can store one at once. It must be called exactly once for each cell, or
    // `total` is wrong.
    quint32 indice(const QString& t) {
        ++total;
        auto it = rang.constFind(t);
        if (it != rang.constEnd()) return *it;
        const auto i = static_cast<quint32>(textes.size());
        rang.insert(t, i);
        textes << t;
        return i;
    }

    // Appends SST, its CONTINUE records and EXTSST to `flux`.
    void ecrire(Flux& flux) const {
        // The data of the SST record, then of each CONTINUE. They are cut up here first and
        // written afterwards, since the index needs the place of every record in the stream.
        QList<QByteArray> corps(1);
        Flux tete;
        tete.u32(total);
        tete.u32(static_cast<quint32>(textes.size()));
        corps[0] = tete.o;
        // One string in every `seau` gets an entry in the index. The size grows with the table so
        // that there are at most 128 entries: 1000 strings give groups of 8 and 125 entries, 2000
        // give groups of 16 and again 125.
        const qsizetype seau = std::max<qsizetype>(8, (textes.size() + 127) / 128);
        QList<std::pair<qsizetype, qsizetype>> reperes;  // record, offset in its data
        for (qsizetype i = 0; i < textes.size(); ++i) {
            const QString& t = textes[i];
            // A string's three header bytes and its first character must sit in the same record,
            // hence the 5. The check comes before the index entry is noted, so that the entry
            // points to where the string really starts.
            if (corps.last().size() + 5 > DONNEES_MAX) corps.append(QByteArray());
            if (i % seau == 0) reperes.append({corps.size() - 1, corps.last().size()});
            Flux en_tete;
            en_tete.u16(static_cast<unsigned>(t.size()));
            en_tete.u8(0x01);  // UTF-16
            corps.last() += en_tete.o;
            qsizetype fait = 0;
            while (fait < t.size()) {
                qsizetype place = (DONNEES_MAX - corps.last().size()) / 2;
                if (place == 0) {
                    // A record that resumes in the middle of a string begins with this encoding
                    // byte; one that starts with a new string does not, which is why the append
                    // above adds an empty array.
                    corps.append(QByteArray(1, '\x01'));  // the string goes on, still in UTF-16
                    place = (DONNEES_MAX - 1) / 2;
                }
                qsizetype n = std::min(place, t.size() - fait);
                // A pair of surrogates stays in one record, for readers that decode record by record.
                if (n > 1 && fait + n < t.size() && t[fait + n - 1].isHighSurrogate()) --n;
                Flux morceau;
                morceau.utf16(t.mid(fait, n));
                corps.last() += morceau.o;
                fait += n;
            }
        }
        QList<qsizetype> debuts;
        for (qsizetype k = 0; k < corps.size(); ++k) {
            debuts << flux.o.size();
            enregistrer(flux, k == 0 ? 0x00FC : 0x003C, corps[k]);
        }
        Flux ext;
        ext.u16(static_cast<unsigned>(seau));
        for (const auto& [k, decalage] : reperes) {
            // The position is counted from the start of the workbook stream and skips the record's
            // four header bytes. That holds only if `flux` is the buffer that begins the stream,
            // as the globals do. The second number is the same place counted from the start of its
            // own record.
            ext.u32(static_cast<quint32>(debuts[k] + 4 + decalage));
            ext.u16(static_cast<unsigned>(4 + decalage));
            ext.u16(0);
        }
        enregistrer(flux, 0x00FF, ext.o);
    }
};

// LIBRE marks an unused sector and also serves as "no entry" for the links between directory
// entries. The next three are sector markers in the allocation table: end of a chain, a sector of
// the table itself, and a sector of the list locating that table.
constexpr quint32 LIBRE = 0xFFFFFFFF;
constexpr quint32 FIN_DE_CHAINE = 0xFFFFFFFE;
constexpr quint32 SECTEUR_FAT = 0xFFFFFFFD;
constexpr quint32 SECTEUR_DIFAT = 0xFFFFFFFC;
constexpr qsizetype SECTEUR = 512;

// Writes one directory entry of exactly 128 bytes. The name is padded to 64 bytes with its
// terminator, so it can have at most 31 characters; its stored length counts the terminator, which
// makes 18 bytes for "Workbook". An empty name gives an unused entry.
void entree_du_repertoire(Flux& f, const QString& nom, unsigned sorte, quint32 enfant, quint32 debut, quint32 taille) {
    const qsizetype depart = f.o.size();
    f.utf16(nom);
    f.u16(0);
    f.o.append(QByteArray(64 - (f.o.size() - depart), '\0'));
    f.u16(nom.isEmpty() ? 0 : static_cast<unsigned>((nom.size() + 1) * 2));
    f.u8(sorte);
    f.u8(nom.isEmpty() ? 0 : 1);  // black
    f.u32(LIBRE);
    f.u32(LIBRE);
    f.u32(enfant);
    f.o.append(QByteArray(16 + 4 + 8 + 8, '\0'));
    f.u32(debut);
    f.u32(taille);
    f.u32(0);
}

// The compound file holding one stream named "Workbook", in 512-byte sectors.
QByteArray fichier_compose(QByteArray flux) {
    // Short streams would go to the mini stream: the workbook is padded to the cut-off instead.
    if (flux.size() < 4096) flux.append(QByteArray(4096 - flux.size(), '\0'));
    // Taken after the padding to 4096 and before the padding to a full sector: it is the size the
    // directory declares, and it must not fall below the cut-off, or readers would look for the
    // stream in the mini stream.
    const qsizetype taille = flux.size();
    flux.append(QByteArray((SECTEUR - taille % SECTEUR) % SECTEUR, '\0'));
    const qsizetype w = flux.size() / SECTEUR;
    if (taille > 0x7FFFFFFF) throw Erreur(QStringLiteral("Le classeur Excel 97-2003 serait trop volumineux."));
    // The allocation table must also describe its own sectors, so its size depends on itself. The
    // loop starts from the minimum and recomputes until nothing changes: 127 stream sectors plus
    // the directory and one table sector make 129, so a second is needed, and 130 still fit in
    // two. Each sector describes 128 others; the header locates 109 table sectors, and each
    // further list sector 127 more.
    qsizetype fat = 1, difat = 0;
    for (;;) {
        const qsizetype secteurs = w + 1 + fat + difat;
        const qsizetype f2 = (secteurs + 127) / 128;
        const qsizetype d2 = f2 > 109 ? (f2 - 109 + 126) / 127 : 0;
        if (f2 == fat && d2 == difat) break;
        fat = f2;
        difat = d2;
    }
    // Sector numbers follow the order of writing below: allocation table, its extra list, stream,
    // directory. For a stream of 4096 bytes, the table is sector 0, the stream 1 to 8 and the
    // directory 9. Sector 0 comes right after the 512-byte header.
    const auto premier_flux = static_cast<quint32>(fat + difat);
    const auto repertoire = static_cast<quint32>(fat + difat + w);
    QList<quint32> table(fat * 128, LIBRE);
    for (qsizetype i = 0; i < fat; ++i) table[i] = SECTEUR_FAT;
    for (qsizetype i = fat; i < fat + difat; ++i) table[i] = SECTEUR_DIFAT;
    // Each stream sector points to the next and the last one ends the chain, so readers follow the
    // stream in a single run.
    for (qsizetype i = 0; i < w; ++i)
        table[premier_flux + i] = i + 1 < w ? premier_flux + static_cast<quint32>(i) + 1 : FIN_DE_CHAINE;
    table[repertoire] = FIN_DE_CHAINE;

    Flux f;
    f.o = QByteArray::fromHex("D0CF11E0A1B11AE1");
    f.o.append(QByteArray(16, '\0'));
    f.u16(0x003E);
    f.u16(0x0003);
    f.u16(0xFFFE);
    // The sector size as a power of two: 2 to the 9th is 512, so this must follow SECTEUR. The
    // header's fields up to here and below take 76 bytes, and the 109 table positions 436 more,
    // which fills 512 exactly.
    f.u16(9);
    f.u16(6);
    f.o.append(QByteArray(6, '\0'));
    f.u32(0);
    f.u32(static_cast<quint32>(fat));
    f.u32(repertoire);
    f.u32(0);
    f.u32(4096);
    f.u32(FIN_DE_CHAINE);
    f.u32(0);
    f.u32(difat ? static_cast<quint32>(fat) : FIN_DE_CHAINE);
    f.u32(static_cast<quint32>(difat));
    // While the table has 109 sectors or fewer, its whole list fits in the header and no extra
    // sector is written.
    for (qsizetype i = 0; i < 109; ++i) f.u32(i < fat ? static_cast<quint32>(i) : LIBRE);
    for (quint32 v : table) f.u32(v);
    for (qsizetype d = 0; d < difat; ++d) {
        for (qsizetype k = 0; k < 127; ++k) {
            const qsizetype i = 109 + d * 127 + k;
            f.u32(i < fat ? static_cast<quint32>(i) : LIBRE);
        }
        // The last four bytes of each list sector lead to the next one, which together with the
        // 127 positions fills the sector.
        f.u32(d + 1 < difat ? static_cast<quint32>(fat + d + 1) : FIN_DE_CHAINE);
    }
    f.o += flux;
    // The root's child is entry 1, the workbook stream. Four entries of 128 bytes make up the one
    // directory sector, hence the two empty ones.
    entree_du_repertoire(f, QStringLiteral("Root Entry"), 5, 1, FIN_DE_CHAINE, 0);
    entree_du_repertoire(f, QStringLiteral("Workbook"), 2, LIBRE, premier_flux, static_cast<quint32>(taille));
    entree_du_repertoire(f, QString(), 0, LIBRE, 0, 0);
    entree_du_repertoire(f, QString(), 0, LIBRE, 0, 0);
    return f.o;
}

}  // namespace

// Writes one sheet as an OpenDocument file. Dates are stored in ISO form rather than as serial
// numbers, so days before March 1900 remain real dates here, unlike in the Excel formats.
QByteArray ecrire_ods(const QString& nom, const QList<QList<Valeur>>& lignes) {
    qsizetype colonnes = 0;
    for (const auto& l : lignes) colonnes = std::max(colonnes, l.size());
    // Three data styles (day/month/year, the same with hours and minutes, a boolean) and the
    // cell styles that carry them.
    QString contenu = QStringLiteral(
        R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
        R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" )"
        R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
        R"(office:version="1.2"><office:automatic-styles>)"
        R"(<number:date-style style:name="N1"><number:day number:style="long"/><number:text>/</number:text><number:month number:style="long"/>)"
        R"(<number:text>/</number:text><number:year number:style="long"/></number:date-style>)"
        R"(<number:date-style style:name="N2"><number:day number:style="long"/><number:text>/</number:text><number:month number:style="long"/>)"
        R"(<number:text>/</number:text><number:year number:style="long"/><number:text> </number:text><number:hours number:style="long"/>)"
        R"(<number:text>:</number:text><number:minutes number:style="long"/></number:date-style>)"
        R"(<number:boolean-style style:name="N3"><number:boolean/></number:boolean-style>)"
        R"(<style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>)"
        R"(<style:style style:name="ce2" style:family="table-cell" style:data-style-name="N2"/>)"
        R"(<style:style style:name="ce3" style:family="table-cell" style:data-style-name="N3"/>)"
        R"(</office:automatic-styles><office:body><office:spreadsheet><table:table table:name=")");
    contenu += attr(nom.isEmpty() ? QStringLiteral("Feuille") : nom) + QStringLiteral("\">");
    if (colonnes > 0)
        contenu += QStringLiteral("<table:table-column table:number-columns-repeated=\"") + QString::number(colonnes) +
                   QStringLiteral("\"/>");
    for (const auto& ligne : lignes) {
        contenu += QLatin1String("<table:table-row>");
        for (const Valeur& v : ligne) {
            const Simple c = simple(v);
            switch (c.sorte) {
            case Simple::Vide: contenu += QLatin1String("<table:table-cell/>"); break;
            case Simple::Texte:
                contenu += QLatin1String("<table:table-cell office:value-type=\"string\">") + paragraphes_ods(c.texte) +
                           QLatin1String("</table:table-cell>");
                break;
            case Simple::Booleen:
                contenu += QLatin1String("<table:table-cell table:style-name=\"ce3\" office:value-type=\"boolean\" "
                                         "office:boolean-value=\"") +
                           QLatin1String(c.booleen ? "true\"><text:p>VRAI" : "false\"><text:p>FAUX") +
                           QLatin1String("</text:p></table:table-cell>");
                break;
            case Simple::Jour:
            case Simple::Instant: {
                const bool heure = c.sorte == Simple::Instant;
                QString valeur = c.jour.toString(Qt::ISODate);
                if (heure)
                    valeur += QLatin1Char('T') + c.heure.toString(c.heure.msec() ? QStringLiteral("HH:mm:ss.zzz")
                                                                                 : QStringLiteral("HH:mm:ss"));
                contenu += QLatin1String("<table:table-cell table:style-name=\"") +
                           QLatin1String(heure ? "ce2" : "ce1") +
                           QLatin1String("\" office:value-type=\"date\" office:date-value=\"") + valeur +
                           QLatin1String("\"><text:p>") + c.texte + QLatin1String("</text:p></table:table-cell>");
                break;
            }
            case Simple::Entier:
            case Simple::Reel: {
                const QString n = texte_du_nombre(c);
                contenu += QLatin1String("<table:table-cell office:value-type=\"float\" office:value=\"") + n +
                           QLatin1String("\"><text:p>") + n + QLatin1String("</text:p></table:table-cell>");
            }
            }
        }
        // The format requires at least one cell in a row, and one row in a table, so empty ones
        // get a blank cell.
        if (ligne.isEmpty()) contenu += QLatin1String("<table:table-cell/>");
        contenu += QLatin1String("</table:table-row>");
    }
    if (lignes.isEmpty()) contenu += QLatin1String("<table:table-row><table:table-cell/></table:table-row>");
    contenu += QLatin1String("</table:table></office:spreadsheet></office:body></office:document-content>");

    // The manifest lists the content parts under the names given to the archive below; a part
    // added or renamed there must be changed here as well. The media type must be the same as in
    // the "mimetype" member, hence the shared constant.
    const QByteArray manifeste =
        R"(<?xml version="1.0" encoding="UTF-8"?><manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">)"
        R"(<manifest:file-entry manifest:full-path="/" manifest:version="1.2" manifest:media-type=")" +
        MIME_ODS +
        R"("/>)"
        R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>)"
        R"(<manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>)"
        R"(<manifest:file-entry manifest:full-path="meta.xml" manifest:media-type="text/xml"/></manifest:manifest>)";
    const QByteArray styles =
        R"(<?xml version="1.0" encoding="UTF-8"?><office:document-styles xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" office:version="1.2"/>)";
    const QByteArray meta =
        R"(<?xml version="1.0" encoding="UTF-8"?><office:document-meta xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
        R"(xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" office:version="1.2"><office:meta><meta:generator>Mirevo</meta:generator></office:meta></office:document-meta>)";
    // The media type first and stored as it is, so that it can be read at a fixed place.
    return archive({{"mimetype", MIME_ODS, false},
                    {"content.xml", contenu.toUtf8()},
                    {"styles.xml", styles},
                    {"meta.xml", meta},
                    {"META-INF/manifest.xml", manifeste}});
}

// Writes one sheet as an Excel 97-2003 file. The sheet's records are built before the globals,
// although they come after them in the stream, because the globals hold the shared strings, which
// are complete only once every cell has been seen.
QByteArray ecrire_xls(const QString& nom, const QList<QList<Valeur>>& lignes) {
    qsizetype colonnes = 0;
    for (const auto& l : lignes) colonnes = std::max(colonnes, l.size());
    // These are the limits of the format itself; the check comes first because the 16-bit row
    // numbers below would wrap around.
    if (lignes.size() > 65536 || colonnes > 256)
        throw Erreur(QStringLiteral("Un classeur Excel 97-2003 tient au plus 65 536 lignes et 256 colonnes : "
                                    "choisissez le format Excel (.xlsx)."));
    QString feuille = nom.isEmpty() ? QStringLiteral("Feuille") : nom.left(31);
    // The cut counts UTF-16 units and may fall inside a surrogate pair; the orphaned first half is
    // removed.
    if (feuille.back().isHighSurrogate()) feuille.chop(1);

    // The sheet's own stream, its strings gathered on the way.
    TableDesTextes textes;
    Flux cellules;
    for (qsizetype r = 0; r < lignes.size(); ++r) {
        for (qsizetype c = 0; c < lignes[r].size(); ++c) {
            const Simple s = simple(lignes[r][c]);
            Flux d;
            d.u16(static_cast<unsigned>(r));
            d.u16(static_cast<unsigned>(c));
            d.u16(XF_CELLULE);
            if (s.sorte == Simple::Vide) continue;
            // Days that the serials cannot express give no value, so they drop to the text branch
            // and are stored as the text they show.
            const auto jours =
                (s.sorte == Simple::Jour || s.sorte == Simple::Instant) ? serie(lignes[r][c]) : std::nullopt;
            if (s.sorte == Simple::Booleen) {
                d.u8(s.booleen ? 1 : 0);
                d.u8(0);                             // a boolean, not an error
                enregistrer(cellules, 0x0205, d.o);  // BOOLERR
            } else if (jours) {
                Flux j;
                j.u16(static_cast<unsigned>(r));
                j.u16(static_cast<unsigned>(c));
                j.u16(jours->second ? XF_DATE_HEURE : XF_DATE);
                j.f64(jours->first);
                enregistrer(cellules, 0x0203, j.o);  // NUMBER, under a date format
            } else if (s.sorte == Simple::Texte || s.sorte == Simple::Jour || s.sorte == Simple::Instant) {
                d.u32(textes.indice(s.texte));
                enregistrer(cellules, 0x00FD, d.o);  // LABELSST
            } else if (s.sorte == Simple::Entier && s.entier >= -(1LL << 29) && s.entier < (1LL << 29)) {
                // A compact whole number: 30 signed bits above two flag bits, the second of which
                // marks an integer. 5 is stored as 20 | 2 = 22. The shift is done unsigned so that
                // negative numbers keep their bits; integers outside this range are written as
                // doubles.
                d.u32(static_cast<quint32>((static_cast<quint64>(s.entier) << 2) | 0x02));
                enregistrer(cellules, 0x027E, d.o);  // RK, a whole number
            } else {
                d.f64(s.sorte == Simple::Entier ? static_cast<double>(s.entier) : s.reel);
                enregistrer(cellules, 0x0203, d.o);  // NUMBER
            }
        }
    }
    Flux feuille_flux;
    enregistrer(feuille_flux, 0x0809, bof(0x0010));
    Flux dimensions;
    dimensions.u32(0);
    // One past the last row, as is the column count below, so an empty sheet gives zeros.
    dimensions.u32(static_cast<quint32>(lignes.size()));
    dimensions.u16(0);
    dimensions.u16(static_cast<unsigned>(colonnes));
    dimensions.u16(0);
    enregistrer(feuille_flux, 0x0200, dimensions.o);
    feuille_flux.o += cellules.o;
    Flux fenetre2;
    fenetre2.u16(0x06B6);
    fenetre2.u16(0);
    fenetre2.u16(0);
    fenetre2.u32(0x40);
    fenetre2.u16(0);
    fenetre2.u16(0);
    fenetre2.u32(0);
    enregistrer(feuille_flux, 0x023E, fenetre2.o);
    enregistrer(feuille_flux, 0x000A, QByteArray());

    // The workbook globals, then the sheet.
    Flux g;
    enregistrer(g, 0x0809, bof(0x0005));
    enregistrer(g, 0x0042, QByteArray::fromHex("B004"));  // CODEPAGE: UTF-16
    Flux fenetre1;
    for (unsigned v : {0u, 0u, 0x4000u, 0x2000u, 0x0038u, 0u, 0u, 1u, 0x0258u}) fenetre1.u16(v);
    enregistrer(g, 0x003D, fenetre1.o);
    enregistrer(g, 0x0022, QByteArray(2, '\0'));  // DATEMODE: 1900
    for (int i = 0; i < 4; ++i) enregistrer(g, 0x0031, police());
    for (const auto& [indice, code] : {std::pair{FORMAT_JOUR, QStringLiteral("dd/mm/yyyy")},
                                       std::pair{FORMAT_JOUR_HEURE, QStringLiteral("dd/mm/yyyy hh:mm")}}) {
        Flux format;
        format.u16(indice);
        format.u16(static_cast<unsigned>(code.size()));
        format.u8(0x01);
        format.utf16(code);
        enregistrer(g, 0x041E, format.o);  // FORMAT
    }
    // Fifteen style formats take positions 0 to 14, so the three cell formats that follow land on
    // 15, 16 and 17, the XF_ constants the cells use.
    for (int i = 0; i < XF_CELLULE; ++i) enregistrer(g, 0x00E0, format_de_cellule(true));
    enregistrer(g, 0x00E0, format_de_cellule(false));
    enregistrer(g, 0x00E0, format_de_cellule(false, FORMAT_JOUR));
    enregistrer(g, 0x00E0, format_de_cellule(false, FORMAT_JOUR_HEURE));
    enregistrer(g, 0x0293, QByteArray::fromHex("008000FF"));  // STYLE: Normal
    Flux feuille_globale;
    feuille_globale.u32(0);  // where the sheet's stream starts, set below
    feuille_globale.u8(0);
    feuille_globale.u8(0);
    feuille_globale.u8(static_cast<unsigned>(feuille.size()));
    feuille_globale.u8(0x01);
    feuille_globale.utf16(feuille);
    // The address of the zero placeholder at the start of the record's data, past the four bytes
    // of type and length that enregistrer is about to write.
    const qsizetype position = g.o.size() + 4;
    enregistrer(g, 0x0085, feuille_globale.o);
    textes.ecrire(g);
    enregistrer(g, 0x000A, QByteArray());
    // The sheet follows the globals directly, so the final size of `g` is where it starts. This
    // must come after the last record is added to `g`; one more record would leave the offset
    // pointing short of the sheet.
    g.ici(position, static_cast<quint32>(g.o.size()));
    return fichier_compose(g.o + feuille_flux.o);
}

}  // namespace tableur
