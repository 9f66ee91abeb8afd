/*
 * Builds the bytes of an .xlsx workbook from sheets held in memory. ecrire_xlsx composes the
 * package parts as XML strings, calls feuille_xml once per sheet, and passes the parts to ajouter,
 * which queues a private copy in a libzip archive; the result is read back only after zip_close
 * succeeds. feuille_xml chooses a style index per cell and leaves the cell markup to cellule_xml.
 * Those indexes are positions in STYLES, so STYLES, indice_de_style and the STYLE_ constants must
 * change together.
 */
#include "tableur.h"

#include <zip.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <cmath>

#include "erreurs.h"
#include "valeurs.h"

namespace tableur {

QString texte_du_reel(double x) {
    char tampon[64];
    auto fin = std::to_chars(tampon, tampon + sizeof tampon, x).ptr;
    std::string s(tampon, fin);
    // 12.0 comes out of to_chars as "12" and gets the suffix; "0.5", "1e+22", "inf" and "nan" each
    // hold a searched character and stay unchanged.
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return QString::fromStdString(s);
}

namespace {

const QString NS_M = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString NS_R = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString NS_PR = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString DECLARATION = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");

constexpr int STYLE_TEXTE = 3;
constexpr int STYLE_AIDE = 4;

// The ampersand must go first: the other two replacements insert ampersands, which would otherwise
// be escaped again. Quotes are left alone, so attributes need attr instead.
QString echappe(QString t) {
    t.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    t.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    t.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    return t;
}


// The plain text of a number, or no value when `valeur` is not a number.
std::optional<QString> nombre(const Valeur& valeur) {
    if (auto e = std::get_if<long long>(&valeur)) return QString::number(*e);
    if (auto d = std::get_if<double>(&valeur)) return texte_du_reel(*d);
    if (auto m = std::get_if<Decimal>(&valeur)) return m->texte();
    return std::nullopt;
}

QString date(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Strings pass unchanged and a date-time loses its time. An empty value and a bool both give empty
// text, so callers handle those two beforehand.
QString texte_brut(const Valeur& valeur) {
    if (auto t = std::get_if<QString>(&valeur)) return *t;
    if (auto n = nombre(valeur)) return *n;
    if (auto d = std::get_if<QDate>(&valeur)) return date(*d);
    if (auto dt = std::get_if<QDateTime>(&valeur)) return date(dt->date());
    return {};
}

// Column 0 gives "A2:A20001": row 1 is left out, and the range ignores how many rows the sheet
// really has.
QString plage(int colonne) {
    return lettres(colonne) + QStringLiteral("2:") + lettres(colonne) + QString::number(LIGNES_MAX + 1);
}

// A given width is returned as it stands. Otherwise the longest cleaned text among the first 200
// rows, plus 2, is held between 10 and 60: a length of 15 gives 17, 4 gives 10, 90 gives 60. Rows
// too short to reach column i are skipped.
double largeur(const FeuilleEcrite& f, int i) {
    if (i < f.largeurs.size() && f.largeurs[i]) return *f.largeurs[i];
    qsizetype plus_large = 10;
    const auto n = std::min<qsizetype>(f.lignes.size(), 200);
    for (qsizetype r = 0; r < n; ++r)
        if (i < f.lignes[r].size())
            plus_large = std::max(plus_large, valeurs::longueur(texte(f.lignes[r][i])) + 2);
    return static_cast<double>(std::min<qsizetype>(plus_large, 60));
}

// Cells name a format by its position in cellXfs, so entries may be appended but not moved, and
// each count must match its list. "erreur" is index 6, for instance: font 4 (red) on fill 3 (pale
// red). Fills 0 and 1 are reserved by spreadsheet programs. DECLARATION and NS_M must stay defined
// above, as globals here are initialised in that order.
const QString STYLES = [] {
    QString s = DECLARATION + QStringLiteral("<styleSheet xmlns=\"") + NS_M + QStringLiteral("\">");
    s += QStringLiteral(R"(<numFmts count="0"/>)");
    s += QStringLiteral(R"(<fonts count="6"><font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="11"/><color rgb="FF1F1F3A"/><name val="Calibri"/></font><font><i/><sz val="11"/><color rgb="FF8A8A99"/><name val="Calibri"/></font><font><b/><sz val="13"/><color rgb="FF3B2E8C"/><name val="Calibri"/></font><font><sz val="11"/><color rgb="FFB3261E"/><name val="Calibri"/></font><font><sz val="11"/><color rgb="FF1B6E43"/><name val="Calibri"/></font></fonts>)");
    s += QStringLiteral(R"(<fills count="6"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill><fill><patternFill patternType="solid"><fgColor rgb="FFE9E6F7"/><bgColor indexed="64"/></patternFill></fill><fill><patternFill patternType="solid"><fgColor rgb="FFFCE8E6"/><bgColor indexed="64"/></patternFill></fill><fill><patternFill patternType="solid"><fgColor rgb="FFE6F4EA"/><bgColor indexed="64"/></patternFill></fill><fill><patternFill patternType="solid"><fgColor rgb="FFFEF3E0"/><bgColor indexed="64"/></patternFill></fill></fills>)");
    s += QStringLiteral(R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)");
    s += QStringLiteral(R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)");
    s += QStringLiteral(R"(<cellXfs count="9"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="49" fontId="1" fillId="2" borderId="0" xfId="0" applyFont="1" applyFill="1" applyNumberFormat="1"/><xf numFmtId="49" fontId="2" fillId="0" borderId="0" xfId="0" applyFont="1" applyNumberFormat="1"/><xf numFmtId="49" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0" applyAlignment="1"><alignment vertical="top" wrapText="1"/></xf><xf numFmtId="0" fontId="3" fillId="0" borderId="0" xfId="0" applyFont="1"/><xf numFmtId="0" fontId="4" fillId="3" borderId="0" xfId="0" applyFont="1" applyFill="1"/><xf numFmtId="0" fontId="5" fillId="4" borderId="0" xfId="0" applyFont="1" applyFill="1"/><xf numFmtId="0" fontId="0" fillId="5" borderId="0" xfId="0" applyFill="1"/></cellXfs>)");
    s += QStringLiteral(R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)");
    s += QStringLiteral("</styleSheet>");
    return s;
}();

// An archive over a memory buffer, always released.
struct Archive {
    zip_source_t* source = nullptr;
    zip_t* zip = nullptr;
    // The archive goes first because it still uses the source. zip_discard gives up the archive's
    // own reference; the one freed next is ours, either from zip_source_keep or left to us by a
    // failed open.
    ~Archive() {
        if (zip) zip_discard(zip);
        if (source) zip_source_free(source);
    }
};

// The cause is copied into a QString before unwinding starts, so a message owned by the archive
// may be passed although ~Archive then releases it.
[[noreturn]] void echec_zip(const char* cause) {
    throw Erreur(QStringLiteral("Impossible de composer le classeur : %1.").arg(QString::fromUtf8(cause)));
}

// libzip reads the data at zip_close, when octets is long gone, hence the heap copy, which the
// final 1 tells the source to free. Until zip_source_buffer succeeds the copy is ours to free,
// then the source is until zip_file_add succeeds; after that the archive owns both.
void ajouter(zip_t* zip, const char* nom, const QString& texte) {
    const QByteArray octets = texte.toUtf8();
    // malloc(0) may return null, which would make an empty part look like a lack of memory.
    void* copie = std::malloc(static_cast<size_t>(std::max<qsizetype>(octets.size(), 1)));
    if (!copie) echec_zip("mémoire insuffisante");
    std::memcpy(copie, octets.constData(), static_cast<size_t>(octets.size()));
    zip_source_t* s = zip_source_buffer(zip, copie, static_cast<zip_uint64_t>(octets.size()), 1);
    if (!s) {
        std::free(copie);
        echec_zip(zip_strerror(zip));
    }
    const zip_int64_t i = zip_file_add(zip, nom, s, ZIP_FL_ENC_UTF_8);
    if (i < 0) {
        zip_source_free(s);
        echec_zip(zip_strerror(zip));
    }
    if (zip_set_file_compression(zip, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 0) < 0)
        echec_zip(zip_strerror(zip));
}

}  // namespace

// An unknown name gives 0, the plain format, which feuille_xml also reads as leave to apply the
// column or sheet default.
int indice_de_style(const QString& nom) {
    static const QMap<QString, int> STYLES_NOMMES = {
        {QString(), 0},           {QStringLiteral("entete"), 1}, {QStringLiteral("exemple"), 2},
        {QStringLiteral("texte"), 3}, {QStringLiteral("aide"), 4},   {QStringLiteral("titre"), 5},
        {QStringLiteral("erreur"), 6}, {QStringLiteral("ok"), 7},    {QStringLiteral("alerte"), 8}};
    return STYLES_NOMMES.value(nom, 0);
}

const QString& styles_xml() { return STYLES; }

QString texte(const Valeur& valeur) {
    if (std::holds_alternative<std::monostate>(valeur)) return {};
    if (auto b = std::get_if<bool>(&valeur)) return *b ? QStringLiteral("oui") : QStringLiteral("non");
    if (auto d = std::get_if<double>(&valeur)) {
        if (std::isnan(*d)) return {};
        // Whole values lose their decimal part: 12.0 gives "12" here but "12.0" in texte_du_reel.
        // The 1e18 bound keeps the cast within long long; fractions, larger values and infinities
        // go on to the shortest form.
        if (std::isfinite(*d) && *d == std::trunc(*d) && std::fabs(*d) < 1e18)
            return QString::number(static_cast<long long>(*d));
        char tampon[64];
        auto fin = std::to_chars(tampon, tampon + sizeof tampon, *d).ptr;
        return QString::fromLatin1(tampon, fin - tampon);
    }
    if (!std::holds_alternative<QString>(valeur)) return texte_brut(valeur);
    QString sortie;
    bool blanc_avant = false;
    // Zero-width characters and soft hyphens vanish without separating words. Blanks only raise a
    // flag, and one space is written when the next kept character arrives, so runs shrink to one
    // and both ends stay bare: " a", two line breaks, "b " gives "a b".
    for (QChar c : std::get<QString>(valeur)) {
        const char16_t u = c.unicode();
        if (u == 0x200B || u == 0x200C || u == 0x200D || u == 0xFEFF || u == 0x00AD) continue;
        if (c.isSpace() || u == 0x00A0 || u == 0x202F || u == 0x2007 || u == 0x2009) {
            blanc_avant = true;
            continue;
        }
        if (blanc_avant && !sortie.isEmpty()) sortie += QLatin1Char(' ');
        blanc_avant = false;
        sortie += c;
    }
    return sortie;
}

// Base 26 with digits 1 to 26 and no zero, hence the 1 subtracted at each step. For rank 27, n =
// 28 gives "B", then n = 1 puts "A" in front: "AB". rang must not be negative; long long keeps the
// + 1 from overflowing.
QString lettres(int rang) {
    QString l;
    long long n = static_cast<long long>(rang) + 1;
    while (n) {
        const long long r = (n - 1) % 26;
        l.prepend(QChar(static_cast<char16_t>(65 + r)));
        n = (n - 1) / 26;
    }
    return l;
}

QString attr(const QString& texte_brut) {
    QString t = echappe(texte_brut);
    t.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    // A parser turns a raw line break inside an attribute into a space; the character reference
    // preserves it.
    t.replace(QLatin1Char('\n'), QLatin1String("&#10;"));
    return t;
}

QString cellule_xml(const QString& reference, const Valeur& valeur, int style) {
    QString debut = QStringLiteral("<c r=\"") + reference + QLatin1Char('"');
    if (style != 0) debut += QStringLiteral(" s=\"") + QString::number(style) + QLatin1Char('"');
    const auto* t = std::get_if<QString>(&valeur);
    // A styled empty cell is still written, so that its fill or text format shows; an unstyled one
    // would only add weight.
    if (std::holds_alternative<std::monostate>(valeur) || (t && t->isEmpty()))
        return style == 0 ? QString() : debut + QStringLiteral("/>");
    if (auto b = std::get_if<bool>(&valeur))
        return debut + QStringLiteral(" t=\"b\"><v>") + (*b ? QLatin1Char('1') : QLatin1Char('0')) +
               QStringLiteral("</v></c>");
    const auto n = nombre(valeur);
    // Under the text style a number falls through and is written as a string. Dates also end up
    // below, as dd/MM/yyyy text rather than serial numbers.
    if (n && style != STYLE_TEXTE) return debut + QStringLiteral("><v>") + *n + QStringLiteral("</v></c>");
    const QString texte = texte_brut(valeur);
    QString c = debut + QStringLiteral(" t=\"inlineStr\"><is><t");
    if (texte.trimmed() != texte || texte.contains(QLatin1Char('\n'))) c += QStringLiteral(" xml:space=\"preserve\"");
    return c + QLatin1Char('>') + echappe(texte) + QStringLiteral("</t></is></c>");
}

// The schema fixes the order of the children: sheetViews, sheetFormatPr, cols, sheetData, then
// dataValidations. Spreadsheet programs may refuse a part that breaks it.
QString feuille_xml(const FeuilleEcrite& f, bool active) {
    QStringList p;
    p << DECLARATION << QStringLiteral("<worksheet xmlns=\"") << NS_M << QStringLiteral("\" xmlns:r=\"") << NS_R
      << QStringLiteral("\">");
    p << QStringLiteral("<sheetViews><sheetView workbookViewId=\"0\"");
    if (active) p << QStringLiteral(" tabSelected=\"1\"");
    p << QStringLiteral(">");
    if (f.entete && !f.lignes.isEmpty())
        p << QStringLiteral(R"(<pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/><selection pane="bottomLeft" activeCell="A2" sqref="A2"/>)");
    p << QStringLiteral("</sheetView></sheetViews>") << QStringLiteral(R"(<sheetFormatPr defaultRowHeight="15"/>)");
    qsizetype colonnes = 0;
    for (const auto& l : f.lignes) colonnes = std::max(colonnes, l.size());
    if (colonnes > 0) {
        p << QStringLiteral("<cols>");
        for (int i = 0; i < colonnes; ++i) {
            const QString numero = QString::number(i + 1);
            p << QStringLiteral("<col min=\"") << numero << QStringLiteral("\" max=\"") << numero
              << QStringLiteral("\" width=\"") << QString::number(largeur(f, i), 'f', 1)
              << QStringLiteral("\" customWidth=\"1\"");
            // The column format also reaches cells without an element of their own, such as those
            // below the last row, so entries typed there stay text.
            if (f.colonnes_texte.contains(i)) p << QStringLiteral(" style=\"3\"");
            p << QStringLiteral("/>");
        }
        p << QStringLiteral("</cols>");
    }
    p << QStringLiteral("<sheetData>");
    for (int r = 0; r < f.lignes.size(); ++r) {
        const QString nom = (r == 0 && f.entete) ? QStringLiteral("entete") : f.styles.value(r);
        const QString numero = QString::number(r + 1);
        p << QStringLiteral("<row r=\"") << numero << QStringLiteral("\">");
        const auto& ligne = f.lignes[r];
        for (int c = 0; c < ligne.size(); ++c) {
            // The first nonzero choice wins: the row's named style, then the text column, then
            // wrapping. A header row gets 1 from "entete", so neither column nor wrap defaults
            // touch it, and an entry of styles for row 0 is ignored.
            int style = indice_de_style(nom);
            if (style == 0 && f.colonnes_texte.contains(c)) style = STYLE_TEXTE;
            if (style == 0 && f.retour_a_la_ligne) style = STYLE_AIDE;
            p << cellule_xml(lettres(c) + numero, ligne[c], style);
        }
        p << QStringLiteral("</row>");
    }
    p << QStringLiteral("</sheetData>");
    QStringList validations;
    QSet<int> avec_liste;
    // The "warning" style lets the user keep an unlisted value. The 255 here, and the 32 for
    // titles below, are Excel's limits.
    for (const auto& [colonne, reference, message] : f.listes) {
        avec_liste.insert(colonne);
        validations << QStringLiteral(R"(<dataValidation type="list" allowBlank="1" showErrorMessage="1" errorStyle="warning" errorTitle="Valeur inconnue" error=")")
                           + attr(valeurs::debut(message, 255)) + QStringLiteral("\" sqref=\"") + plage(colonne)
                           + QStringLiteral("\"><formula1>") + echappe(reference)
                           + QStringLiteral("</formula1></dataValidation>");
    }
    for (const auto& [colonne, titre, message] : f.bulles) {
        // Lists and bubbles cover the same range through plage, so a bubble on a listed column
        // would overlap its validation.
        if (avec_liste.contains(colonne)) continue;
        validations << QStringLiteral(R"(<dataValidation allowBlank="1" showInputMessage="1" promptTitle=")")
                           + attr(valeurs::debut(titre, 32)) + QStringLiteral("\" prompt=\"")
                           + attr(valeurs::debut(message, 255)) + QStringLiteral("\" sqref=\"") + plage(colonne)
                           + QStringLiteral("\"/>");
    }
    if (!validations.isEmpty())
        p << QStringLiteral("<dataValidations count=\"") << QString::number(validations.size())
          << QStringLiteral("\">") << validations.join(QString()) << QStringLiteral("</dataValidations>");
    p << QStringLiteral("</worksheet>");
    return p.join(QString());
}

// For sheet k, the part name, its Override and the relationship rIdk used by the workbook must
// agree. Styles take the next id: with two sheets, rId1 and rId2 are the sheets and rId3 the
// styles.
QByteArray ecrire_xlsx(const QList<FeuilleEcrite>& feuilles) {
    const qsizetype n = feuilles.size();
    QString types = DECLARATION + QStringLiteral("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">")
        + QStringLiteral(R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)");
    QString classeur = DECLARATION + QStringLiteral("<workbook xmlns=\"") + NS_M + QStringLiteral("\" xmlns:r=\"") + NS_R
        + QStringLiteral("\"><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets>");
    QString liens = DECLARATION + QStringLiteral("<Relationships xmlns=\"") + NS_PR + QStringLiteral("\">");
    for (qsizetype i = 1; i <= n; ++i) {
        const QString k = QString::number(i);
        types += QStringLiteral("<Override PartName=\"/xl/worksheets/sheet") + k
            + QStringLiteral(R"(.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)");
        classeur += QStringLiteral("<sheet name=\"") + attr(valeurs::debut(feuilles[i - 1].nom, 31))
            + QStringLiteral("\" sheetId=\"") + k + QStringLiteral("\" r:id=\"rId") + k + QLatin1Char('"')
            + (feuilles[i - 1].cachee ? QStringLiteral(" state=\"hidden\"") : QString()) + QStringLiteral("/>");
        liens += QStringLiteral("<Relationship Id=\"rId") + k
            + QStringLiteral(R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet)")
            + k + QStringLiteral(".xml\"/>");
    }
    types += QStringLiteral("</Types>");
    classeur += QStringLiteral("</sheets></workbook>");
    liens += QStringLiteral("<Relationship Id=\"rId") + QString::number(n + 1)
        + QStringLiteral(R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)");
    const QString paquet = DECLARATION + QStringLiteral("<Relationships xmlns=\"") + NS_PR
        + QStringLiteral(R"("><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)");

    Archive a;
    zip_error_t erreur;
    zip_error_init(&erreur);
    a.source = zip_source_buffer_create(nullptr, 0, 0, &erreur);
    if (!a.source) echec_zip(zip_error_strerror(&erreur));
    a.zip = zip_open_from_source(a.source, ZIP_TRUNCATE, &erreur);
    if (!a.zip) echec_zip(zip_error_strerror(&erreur));
    // The opened archive owns the source, and zip_close gives up that reference. This extra one
    // keeps the finished bytes readable afterwards and is the one ~Archive frees.
    zip_source_keep(a.source);
    ajouter(a.zip, "[Content_Types].xml", types);
    ajouter(a.zip, "_rels/.rels", paquet);
    ajouter(a.zip, "xl/workbook.xml", classeur);
    ajouter(a.zip, "xl/_rels/workbook.xml.rels", liens);
    ajouter(a.zip, "xl/styles.xml", STYLES);
    for (qsizetype i = 1; i <= n; ++i) {
        const QByteArray nom = "xl/worksheets/sheet" + QByteArray::number(i) + ".xml";
        ajouter(a.zip, nom.constData(), feuille_xml(feuilles[i - 1], i == 1));
    }
    // The parts are compressed and written here. On failure the archive stays open for its message
    // and for ~Archive; on success it is already freed, so the pointer is cleared to prevent a
    // second release.
    if (zip_close(a.zip) < 0) echec_zip(zip_strerror(a.zip));
    a.zip = nullptr;
    if (zip_source_open(a.source) < 0) echec_zip(zip_error_strerror(zip_source_error(a.source)));
    QByteArray octets;
    char tampon[65536];
    zip_int64_t lus;
    while ((lus = zip_source_read(a.source, tampon, sizeof tampon)) > 0) octets.append(tampon, lus);
    zip_source_close(a.source);
    // The loop stops on 0 at the end and on a negative count for an error, so this check keeps
    // partial bytes from being returned.
    if (lus < 0) echec_zip(zip_error_strerror(zip_source_error(a.source)));
    return octets;
}

}  // namespace tableur
