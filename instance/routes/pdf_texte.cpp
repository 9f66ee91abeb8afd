/*
 * Turns positioned UTF-8 lines into the bytes of a PDF 1.4 file built around a single font. The
 * font is unpacked on first use from the WOFF bytes in the executable, rebuilt as a plain TrueType
 * file and kept for the life of the process. Measuring and drawing go through the same character
 * map and advances, so a measured width matches the drawn text. A document is encoded page by page
 * first, which gathers the glyphs in use; the width table and the text map are then written from
 * that set. The cross-reference table comes last, because it needs the byte offset of each object.
 */
#include "routes/pdf_texte.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

// The bytes of ressources/polices/IBMPlexSans-Regular.woff, compiled in (instance/CMakeLists.txt).
extern const unsigned char MIREVO_POLICE_PDF[];
extern const unsigned long MIREVO_POLICE_PDF_TAILLE;

namespace instance::pdf_texte {

namespace {

// Big-endian read. An offset outside the data gives 0 instead of reading past the end, so the
// parsing below can follow offsets taken from the font itself.
quint32 u32(const QByteArray& d, qsizetype i) {
    if (i < 0 || i + 4 > d.size()) return 0;
    return quint32(uchar(d[i])) << 24 | quint32(uchar(d[i + 1])) << 16 | quint32(uchar(d[i + 2])) << 8 |
           uchar(d[i + 3]);
}
quint16 u16(const QByteArray& d, qsizetype i) {
    if (i < 0 || i + 2 > d.size()) return 0;
    return quint16(uchar(d[i]) << 8 | uchar(d[i + 1]));
}
qint16 i16(const QByteArray& d, qsizetype i) { return static_cast<qint16>(u16(d, i)); }

// High byte first, the order that sfnt files and the size prefix of qUncompress both use.
void ecrire32(QByteArray& d, quint32 v) {
    for (int s = 24; s >= 0; s -= 8) d.append(static_cast<char>((v >> s) & 0xFF));
}
void ecrire16(QByteArray& d, quint16 v) {
    d.append(static_cast<char>(v >> 8));
    d.append(static_cast<char>(v & 0xFF));
}

// The font as the documents use it: its TrueType program, its metrics and its character map.
struct Police {
    QByteArray programme;
    int unites = 1000;  // units per em
    int x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    int ascendant = 800, descendant = -200, capitales = 700;
    std::vector<quint16> avances;  // per glyph, in font units
    QByteArray cmap;               // the Unicode BMP subtable (format 4)
    bool valide = false;

    // Looks a character up in the format 4 table. Glyph 0, the font's missing-character box, is
    // the answer for a character above U+FFFF, one in no segment, or a font that did not load.
    quint16 glyphe(char32_t c) const {
        if (cmap.isEmpty() || c > 0xFFFF) return 0;
        // The field at 6 holds twice the segment count. Four parallel arrays of 2-byte values
        // follow, with two padding bytes after the first: for 10 segments, the ends start at 14,
        // the starts at 36, the deltas at 56 and the offsets at 76.
        const int segments = u16(cmap, 6) / 2;
        const qsizetype fins = 14, debuts = 16 + 2 * segments, deltas = 16 + 4 * segments,
                        decalages = 16 + 6 * segments;
        for (int i = 0; i < segments; ++i) {
            // Segments are sorted by end code, so the first one that does not end before `c` is
            // the only one that can hold it. If it starts after `c`, the character falls in a gap.
            if (c > u16(cmap, fins + 2 * i)) continue;
            const quint16 debut = u16(cmap, debuts + 2 * i);
            if (c < debut) return 0;
            const quint16 delta = u16(cmap, deltas + 2 * i), decalage = u16(cmap, decalages + 2 * i);
            // The sum wraps at 65536, which is how a negative shift is stored: character 1000 with
            // delta 65000 gives glyph 464.
            if (decalage == 0) return static_cast<quint16>((c + delta) & 0xFFFF);
            // A non-zero offset counts in bytes from its own place in the table, hence the
            // position of that field in the sum. A 0 found there means no glyph and must not be
            // shifted by the delta.
            const quint16 g = u16(cmap, decalages + 2 * i + decalage + 2 * (c - debut));
            return g == 0 ? 0 : static_cast<quint16>((g + delta) & 0xFFFF);
        }
        return 0;
    }
    // Gives thousandths of the font size, the unit of PDF widths. A glyph number past the table
    // takes the last advance; with no font loaded each advance is 0.
    double avance(quint16 g) const {
        if (avances.empty()) return 0;
        return avances[std::min<size_t>(g, avances.size() - 1)] * 1000.0 / unites;
    }
};

// The TrueType program of a WOFF file: its tables inflated and laid out again as an sfnt file,
// without the layout tables that a PDF does not use.
Police charger() {
    Police p;
    const QByteArray woff = QByteArray::fromRawData(reinterpret_cast<const char*>(MIREVO_POLICE_PDF),
                                                    static_cast<qsizetype>(MIREVO_POLICE_PDF_TAILLE));
    // The early returns of this function all leave `p` at its defaults: `valide` false, no
    // advances, an empty map.
    if (u32(woff, 0) != 0x774F4646) return p;  // "wOFF"
    const int n = u16(woff, 12);
    std::map<quint32, QByteArray> tables;
    // Directory entries are 20 bytes each, after a 44-byte header. Their original checksum is not
    // read, since checksums are computed again below.
    for (int i = 0; i < n; ++i) {
        const qsizetype e = 44 + 20 * i;
        const quint32 etiquette = u32(woff, e), debut = u32(woff, e + 4), compresse = u32(woff, e + 8),
                      taille = u32(woff, e + 12);
        if (qsizetype(debut) + qsizetype(compresse) > woff.size()) return p;
        QByteArray t = woff.mid(debut, compresse);
        // WOFF keeps a table as it is when deflating would not shorten it, so only a stored size
        // below the real one means zlib data. qUncompress expects the inflated size in four bytes
        // before the stream.
        if (compresse < taille) {
            QByteArray avec_taille;
            ecrire32(avec_taille, taille);
            t = qUncompress(avec_taille + t);
        }
        // Also stops on a failed inflation, for which qUncompress returns an empty array.
        if (t.size() != qsizetype(taille)) return p;
        // The tag as a big-endian number sorts like its letters, so walking this map yields the
        // tag order that the sfnt directory requires.
        tables[etiquette] = t;
    }
    auto table = [&](const char* nom) {
        const quint32 e =
            quint32(uchar(nom[0])) << 24 | quint32(uchar(nom[1])) << 16 | quint32(uchar(nom[2])) << 8 | uchar(nom[3]);
        const auto it = tables.find(e);
        return it == tables.end() ? QByteArray() : it->second;
    };
    for (const char* inutile : {"GDEF", "GPOS", "GSUB", "DSIG"}) {
        const quint32 e = quint32(uchar(inutile[0])) << 24 | quint32(uchar(inutile[1])) << 16 |
                          quint32(uchar(inutile[2])) << 8 | uchar(inutile[3]);
        tables.erase(e);
    }
    const QByteArray head = table("head"), hhea = table("hhea"), hmtx = table("hmtx"), maxp = table("maxp"),
                     cmap = table("cmap"), os2 = table("OS/2");
    // These sizes cover the fixed fields read below, such as the metric count at byte 34 of hhea.
    if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || table("glyf").isEmpty() || table("loca").isEmpty())
        return p;
    // The floor of 16 keeps the divisions below away from zero.
    p.unites = std::max<int>(16, u16(head, 18));
    p.x_min = i16(head, 36) * 1000 / p.unites;
    p.y_min = i16(head, 38) * 1000 / p.unites;
    p.x_max = i16(head, 40) * 1000 / p.unites;
    p.y_max = i16(head, 42) * 1000 / p.unites;
    p.ascendant = i16(hhea, 4) * 1000 / p.unites;
    p.descendant = i16(hhea, 6) * 1000 / p.unites;
    // The capital height exists from version 2 of the OS/2 table; before that the ascender stands
    // in for it.
    p.capitales = os2.size() >= 90 && u16(os2, 0) >= 2 ? i16(os2, 88) * 1000 / p.unites : p.ascendant;
    const int metriques = u16(hhea, 34), glyphes = u16(maxp, 4);
    // Glyphs after the last full metric share its advance. With 3 metrics, glyph 7 reads entry 2,
    // at byte 8.
    for (int g = 0; g < glyphes; ++g) p.avances.push_back(u16(hmtx, 4 * std::min(g, std::max(0, metriques - 1))));
    for (int i = 0, n_sous = u16(cmap, 2); i < n_sous; ++i) {
        const quint16 plateforme = u16(cmap, 4 + 8 * i), codage = u16(cmap, 6 + 8 * i);
        const quint32 debut = u32(cmap, 8 + 8 * i);
        // The first Unicode subtable in format 4 wins, as `glyphe` reads no other layout.
        if (((plateforme == 3 && codage == 1) || plateforme == 0) && u16(cmap, debut) == 4) {
            p.cmap = cmap.mid(debut, u16(cmap, debut + 2));
            break;
        }
    }
    // The sfnt file: its header, its table directory in tag order, the tables on 4-byte bounds.
    const auto nombre = static_cast<quint16>(tables.size());
    // The header wants the largest power of two within the table count, for binary searches: 10
    // tables give 8 and exponent 3, so the three fields hold 128, 3 and 32.
    quint16 puissance = 1, exposant = 0;
    while (puissance * 2 <= nombre) {
        puissance *= 2;
        ++exposant;
    }
    QByteArray sortie;
    ecrire32(sortie, 0x00010000);
    ecrire16(sortie, nombre);
    ecrire16(sortie, static_cast<quint16>(puissance * 16));
    ecrire16(sortie, exposant);
    ecrire16(sortie, static_cast<quint16>(nombre * 16 - puissance * 16));
    quint32 position = 12 + 16 * quint32(nombre);
    QByteArray corps;
    for (const auto& [etiquette, t] : tables) {
        QByteArray bourre = t;
        while (bourre.size() % 4) bourre.append('\0');
        // The checksum runs over the padded bytes in wrapping 32-bit words, while the length
        // written below is that of the table without its padding.
        quint32 somme = 0;
        for (qsizetype i = 0; i < bourre.size(); i += 4) somme += u32(bourre, i);
        ecrire32(sortie, etiquette);
        ecrire32(sortie, somme);
        ecrire32(sortie, position);
        ecrire32(sortie, static_cast<quint32>(t.size()));
        corps += bourre;
        position += static_cast<quint32>(bourre.size());
    }
    p.programme = sortie + corps;
    p.valide = true;
    return p;
}

const Police& police() {
    // Built by the first caller; the language guarantees a single initialisation even when several
    // threads arrive together.
    static const Police p = charger();
    return p;
}

// The characters of a line, its line breaks and tabs as spaces.
std::u32string caracteres(const std::string& utf8) {
    std::u32string r;
    for (const char32_t c : QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toUcs4())
        r.push_back(c < 0x20 || (c >= 0x7F && c < 0xA0) ? U' ' : c);
    return r;
}

// Two places at most, without trailing zeros: 12.50 gives "12.5" and 100.00 gives "100". The point
// stops the stripping before it reaches the zeros of the whole part.
std::string nombre(double v) {
    char t[32];
    std::snprintf(t, sizeof t, "%.2f", v);
    std::string s = t;
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

std::string hexa(quint32 v, int chiffres) {
    char t[16];
    std::snprintf(t, sizeof t, "%0*X", chiffres, v);
    return t;
}

// A literal string of the document's information, in UTF-16 with its byte-order mark.
std::string litteral_utf16(const std::string& utf8) {
    std::string r = "<FEFF";
    for (const QChar u : QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))) r += hexa(u.unicode(), 4);
    return r + ">";
}

}  // namespace

// Example: advances adding up to 2500 at size 10 measure 25 points.
double largeur(const std::string& utf8, double taille) {
    double l = 0;
    for (const char32_t c : caracteres(utf8)) l += police().avance(police().glyphe(c));
    return l * taille / 1000.0;
}

std::string document(const std::vector<Page>& pages_, const std::string& titre) {
    const Police& f = police();
    std::vector<Page> pages = pages_;
    if (pages.empty()) pages.emplace_back();
    // The glyphs drawn, and the characters each stands for (the first one met).
    std::map<quint16, char32_t> vus;
    std::vector<std::string> flux;
    for (const Page& page : pages) {
        std::string f_page;
        for (const Texte& t : page) {
            std::string code;
            for (const char32_t c : caracteres(t.utf8)) {
                const quint16 g = f.glyphe(c);
                vus.emplace(g, c);
                // Under Identity-H a character code is the glyph number itself on two bytes, hence
                // four hexadecimal digits.
                code += hexa(g, 4);
            }
            if (code.empty()) continue;
            f_page +=
                "BT /F1 " + nombre(t.taille) + " Tf " + nombre(t.x) + " " + nombre(t.y) + " Td <" + code + "> Tj ET\n";
        }
        flux.push_back(std::move(f_page));
    }

    std::vector<std::string> objets;  // object n is objets[n - 1]
    // Objects 1 to 8 have fixed numbers, which the references below and the trailer write out
    // literally. Inserting one here means renumbering them.
    objets.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objets.emplace_back();  // the page tree, once the pages are numbered
    objets.emplace_back();  // the font
    objets.emplace_back();  // its descendant
    objets.emplace_back();  // its descriptor
    objets.emplace_back();  // its program
    objets.emplace_back();  // its ToUnicode map
    objets.push_back("<< /Producer (Mirevo instance) /Title " + litteral_utf16(titre) + " >>");
    const std::string police_ref = "3 0 R";
    std::string enfants;
    for (const std::string& f_page : flux) {
        // A page and its content take two consecutive numbers: 9 and 10 for the first page, 11 and
        // 12 for the second.
        const std::size_t n_page = objets.size() + 1;
        objets.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 " +
                         police_ref + " >> >> /Contents " + std::to_string(n_page + 1) + " 0 R >>");
        objets.push_back("<< /Length " + std::to_string(f_page.size()) + " >>\nstream\n" + f_page + "endstream");
        enfants += std::to_string(n_page) + " 0 R ";
    }
    objets[1] = "<< /Type /Pages /Kids [" + enfants + "] /Count " + std::to_string(flux.size()) + " >>";
    const std::string nom = "/IBMPlexSans";
    objets[2] = "<< /Type /Font /Subtype /Type0 /BaseFont " + nom +
                " /Encoding /Identity-H /DescendantFonts [4 0 R] /ToUnicode 7 0 R >>";
    std::string largeurs;
    // Each drawn glyph is in `vus`, so the default width of 1000 applies to none of them. An entry
    // reads like "36 [652]".
    for (const auto& [g, c] : vus) largeurs += std::to_string(g) + " [" + nombre(std::round(f.avance(g))) + "] ";
    objets[3] = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + nom +
                " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 5 0 R"
                " /CIDToGIDMap /Identity /DW 1000 /W [" +
                largeurs + "] >>";
    objets[4] = "<< /Type /FontDescriptor /FontName " + nom + " /Flags 32 /FontBBox [" + std::to_string(f.x_min) + " " +
                std::to_string(f.y_min) + " " + std::to_string(f.x_max) + " " + std::to_string(f.y_max) +
                "] /ItalicAngle 0 /Ascent " + std::to_string(f.ascendant) + " /Descent " +
                std::to_string(f.descendant) + " /CapHeight " + std::to_string(f.capitales) + " /StemV 80" +
                (f.valide ? " /FontFile2 6 0 R" : "") + " >>";
    // The program deflated (the zlib stream qCompress writes after its four bytes of size).
    const QByteArray programme = qCompress(f.programme, 9).mid(4);
    // /Length counts the deflated bytes, /Length1 the TrueType program once inflated.
    objets[5] = "<< /Length " + std::to_string(programme.size()) + " /Length1 " + std::to_string(f.programme.size()) +
                " /Filter /FlateDecode >>\nstream\n" + programme.toStdString() + "\nendstream";
    std::string carte =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<quint16, char32_t>> paires(vus.begin(), vus.end());
    // A bfchar block may hold 100 entries at most: 230 glyphs make blocks of 100, 100 and 30.
    for (std::size_t i = 0; i < paires.size(); i += 100) {
        const std::size_t fin = std::min(paires.size(), i + 100);
        carte += std::to_string(fin - i) + " beginbfchar\n";
        for (std::size_t k = i; k < fin; ++k) {
            const char32_t c = paires[k].second;
            std::string utf16;
            for (const QChar u : QString::fromUcs4(&c, 1)) utf16 += hexa(u.unicode(), 4);
            carte += "<" + hexa(paires[k].first, 4) + "> <" + utf16 + ">\n";
        }
        carte += "endbfchar\n";
    }
    carte += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    objets[6] = "<< /Length " + std::to_string(carte.size()) + " >>\nstream\n" + carte + "endstream";

    std::string sortie = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < objets.size(); ++i) {
        // The offset is taken before the object is appended, so it points at the object's number.
        positions.push_back(sortie.size());
        sortie += std::to_string(i + 1) + " 0 obj\n" + objets[i] + "\nendobj\n";
    }
    const std::size_t xref = sortie.size();
    sortie += "xref\n0 " + std::to_string(objets.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t p : positions) {
        char entree[21];
        // Readers compute where an entry lies, so each must be exactly 20 bytes, the space before
        // the line feed included; the 21st byte of the buffer is the terminator.
        std::snprintf(entree, sizeof entree, "%010zu 00000 n \n", p);
        sortie += entree;
    }
    sortie += "trailer\n<< /Size " + std::to_string(objets.size() + 1) + " /Root 1 0 R /Info 8 0 R >>\nstartxref\n" +
              std::to_string(xref) + "\n%%EOF\n";
    return sortie;
}

}  // namespace instance::pdf_texte
