// CTest label: export
// A small reader of the workbooks written by the export, for the tests only: the entries of the
// ZIP archive, the cells of the first worksheet of an xlsx, each with its kind, and the rows of
// an OpenDocument spreadsheet.
#pragma once

#include <zip.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>

namespace lecteur {

struct Cellule {
    QString reference;
    QString type;  // "n" for a number, "inlineStr", "b"...
    QString texte;
    int style = 0;
    QString style_nomme;  // OpenDocument: the cell's style name
};

// The archive held in `octets` (which must outlive it), opened for reading; null when it is not one.
inline zip_t* ouvrir(const QByteArray& octets) {
    zip_error_t e;
    zip_source_t* s = zip_source_buffer_create(octets.constData(), static_cast<zip_uint64_t>(octets.size()), 0, &e);
    if (!s) return nullptr;
    zip_t* z = zip_open_from_source(s, ZIP_RDONLY, &e);
    if (!z) zip_source_free(s);
    return z;
}

inline QStringList entrees(const QByteArray& octets) {
    QStringList noms;
    zip_t* z = ouvrir(octets);
    if (!z) return noms;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
        noms << QString::fromUtf8(zip_get_name(z, static_cast<zip_uint64_t>(i), 0));
    zip_discard(z);
    return noms;
}

inline QByteArray entree(const QByteArray& octets, const char* nom) {
    QByteArray sortie;
    zip_t* z = ouvrir(octets);
    if (!z) return sortie;
    if (zip_file_t* f = zip_fopen(z, nom, 0)) {
        char tampon[4096];
        zip_int64_t n;
        while ((n = zip_fread(f, tampon, sizeof tampon)) > 0) sortie.append(tampon, n);
        zip_fclose(f);
    }
    zip_discard(z);
    return sortie;
}

// The cells of a worksheet part, in document order.
inline QList<Cellule> cellules(const QByteArray& xml) {
    QList<Cellule> sortie;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"c") {
            Cellule c;
            c.reference = r.attributes().value(QLatin1String("r")).toString();
            c.type = r.attributes().hasAttribute(QLatin1String("t"))
                         ? r.attributes().value(QLatin1String("t")).toString()
                         : QStringLiteral("n");
            c.style = r.attributes().value(QLatin1String("s")).toInt();
            sortie << c;
        } else if (r.isStartElement() && (r.name() == u"v" || r.name() == u"t") && !sortie.isEmpty()) {
            sortie.last().texte = r.readElementText();
        }
    }
    if (r.hasError()) sortie.clear();
    return sortie;
}

// The compression method of each entry, in archive order.
inline QList<int> methodes(const QByteArray& octets) {
    QList<int> sortie;
    zip_t* z = ouvrir(octets);
    if (!z) return sortie;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        sortie << st.comp_method;
    }
    zip_discard(z);
    return sortie;
}

// The number format code of each cell format of an xlsx styles part, by cell-format index: the
// workbook's own formats by their code, the built-in ones as "#" followed by their number.
inline QStringList formats_des_cellules(const QByteArray& styles) {
    QMap<QString, QString> propres;
    QStringList sortie;
    bool dans_les_cellules = false;
    QXmlStreamReader r(styles);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"numFmt")
            propres.insert(r.attributes().value(QLatin1String("numFmtId")).toString(),
                           r.attributes().value(QLatin1String("formatCode")).toString());
        if (r.name() == u"cellXfs") dans_les_cellules = r.isStartElement();
        if (dans_les_cellules && r.isStartElement() && r.name() == u"xf") {
            const QString id = r.attributes().value(QLatin1String("numFmtId")).toString();
            sortie << propres.value(id, QLatin1Char('#') + id);
        }
    }
    if (r.hasError()) sortie.clear();
    return sortie;
}

// The OpenDocument data style each cell style of a content part carries, and the kind of that data
// style ("date-style", "boolean-style"...) with its parts joined ("day/month/year hours:minutes").
inline QMap<QString, QString> styles_de_donnees(const QByteArray& xml) {
    QMap<QString, QString> donnees, cellules;
    QXmlStreamReader r(xml);
    QString nom, forme;
    while (!r.atEnd()) {
        r.readNext();
        const QStringView q = r.qualifiedName();
        if (r.isStartElement() && (q == u"number:date-style" || q == u"number:boolean-style")) {
            nom = r.attributes().value(QLatin1String("style:name")).toString();
            forme = q.mid(7).toString() + QLatin1Char(':');
        } else if (r.isStartElement() && !nom.isEmpty() && q.startsWith(u"number:")) {
            if (q == u"number:text")
                forme += r.readElementText();
            else
                forme += q.mid(7).toString();
        } else if (r.isEndElement() && (q == u"number:date-style" || q == u"number:boolean-style")) {
            donnees.insert(nom, forme);
            nom.clear();
        } else if (r.isStartElement() && q == u"style:style") {
            cellules.insert(r.attributes().value(QLatin1String("style:name")).toString(),
                            r.attributes().value(QLatin1String("style:data-style-name")).toString());
        }
    }
    QMap<QString, QString> sortie;
    for (auto it = cellules.cbegin(); it != cellules.cend(); ++it) sortie.insert(it.key(), donnees.value(it.value()));
    return sortie;
}

struct Table {
    QString nom;
    QList<QList<Cellule>> lignes;  // type "string", "float" or "" for an empty cell
};

// The first table of an OpenDocument content part: each cell's value type, its value (for a
// number) or its text rebuilt from its paragraphs, spaces and tabs. Empty on a malformed part.
inline Table table_ods(const QByteArray& xml) {
    Table t;
    QXmlStreamReader r(xml);
    Cellule* cellule = nullptr;
    int paragraphes = 0;
    while (!r.atEnd()) {
        r.readNext();
        const QStringView nom = r.qualifiedName();
        if (r.isStartElement()) {
            if (nom == u"table:table" && t.nom.isEmpty()) {
                t.nom = r.attributes().value(QLatin1String("table:name")).toString();
            } else if (nom == u"table:table-row") {
                t.lignes.emplaceBack();
            } else if (nom == u"table:table-cell" && !t.lignes.isEmpty()) {
                Cellule c;
                c.type = r.attributes().value(QLatin1String("office:value-type")).toString();
                // The value a typed cell holds: a number's, a date's (ISO), a boolean's.
                const auto& a = r.attributes();
                if (c.type == u"date")
                    c.texte = a.value(QLatin1String("office:date-value")).toString();
                else if (c.type == u"boolean")
                    c.texte = a.value(QLatin1String("office:boolean-value")).toString();
                else
                    c.texte = a.value(QLatin1String("office:value")).toString();
                c.style_nomme = a.value(QLatin1String("table:style-name")).toString();
                t.lignes.last().append(c);
                cellule = &t.lignes.last().last();
                paragraphes = 0;
            } else if (cellule && cellule->type == u"string") {
                if (nom == u"text:p" && paragraphes++ > 0) cellule->texte += QLatin1Char('\n');
                if (nom == u"text:s") {
                    const auto c = r.attributes().value(QLatin1String("text:c"));
                    cellule->texte += QString(c.isEmpty() ? 1 : c.toInt(), QLatin1Char(' '));
                }
                if (nom == u"text:tab") cellule->texte += QLatin1Char('\t');
                if (nom == u"text:line-break") cellule->texte += QLatin1Char('\n');
            }
        } else if (r.isCharacters() && cellule && cellule->type == u"string") {
            cellule->texte += r.text();
        } else if (r.isEndElement() && nom == u"table:table-cell") {
            cellule = nullptr;
        }
    }
    if (r.hasError()) return {};
    return t;
}

// The fields of a delimited text (CSV or TSV) in reading order, unquoted (a quoted field may hold
// line breaks).
inline QStringList champs(const QString& texte, QChar separateur) {
    QStringList sortie;
    QString champ;
    bool entre_guillemets = false;
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte[i];
        if (entre_guillemets) {
            if (c == u'"' && i + 1 < texte.size() && texte[i + 1] == u'"') {
                champ += c;
                ++i;
            } else if (c == u'"') {
                entre_guillemets = false;
            } else {
                champ += c;
            }
        } else if (c == u'"') {
            entre_guillemets = true;
        } else if (c == separateur || c == u'\n') {
            sortie << champ;
            champ.clear();
        } else if (c != u'\r') {
            champ += c;
        }
    }
    return sortie;
}

// The shared strings of a legacy .xls workbook, in their order: the "Workbook" stream found in
// the compound file's directory and followed along its sector chain, then its SST record and the
// CONTINUE records after it decoded. FreeXL reads a text continued over one CONTINUE record at
// most (and overruns its buffer beyond), so the longest texts are read back here. Empty when the
// file is not read.
inline QStringList textes_xls(const QByteArray& f) {
    auto u16 = [&f](qsizetype i) {
        return i + 2 <= f.size() ? quint16(uchar(f[i]) | uchar(f[i + 1]) << 8) : quint16(0);
    };
    auto u32 = [&](qsizetype i) { return quint32(u16(i)) | quint32(u16(i + 2)) << 16; };
    if (!f.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"))) return {};
    const qsizetype secteur = qsizetype(1) << u16(30);
    auto debut = [&](quint32 s) { return (qsizetype(s) + 1) * secteur; };
    // The table of sectors: the first 109 of its sectors are listed in the header.
    QList<quint32> table;
    for (int k = 0; k < 109 && k < qsizetype(u32(44)); ++k)
        for (qsizetype i = 0; i < secteur / 4; ++i) table << u32(debut(u32(76 + 4 * k)) + 4 * i);
    auto chaine = [&](quint32 s, qsizetype taille) {
        QByteArray o;
        for (int garde = 0; s < quint32(table.size()) && o.size() < taille && garde < 1 << 20; ++garde, s = table[s])
            o += f.mid(debut(s), secteur);
        return o.left(taille);
    };
    const QByteArray repertoire = chaine(u32(48), 1 << 20);
    QByteArray flux;
    for (qsizetype e = 0; e + 128 <= repertoire.size(); e += 128) {
        const QString nom =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(repertoire.constData() + e),
                               std::max(0, (uchar(repertoire[e + 64]) | uchar(repertoire[e + 65]) << 8) / 2 - 1));
        const auto lire32 = [&](qsizetype i) {
            return quint32(uchar(repertoire[i]) | uchar(repertoire[i + 1]) << 8 | uchar(repertoire[i + 2]) << 16 |
                           quint32(uchar(repertoire[i + 3])) << 24);
        };
        if (nom == u"Workbook") flux = chaine(lire32(e + 116), lire32(e + 120));
    }
    // The SST record and its continuations, each kept apart: a text goes on in the next one with a
    // flag byte of its own.
    QList<QByteArray> morceaux;
    for (qsizetype i = 0; i + 4 <= flux.size();) {
        const quint16 type = quint16(uchar(flux[i]) | uchar(flux[i + 1]) << 8);
        const quint16 n = quint16(uchar(flux[i + 2]) | uchar(flux[i + 3]) << 8);
        if (type == 0x00FC || (type == 0x003C && !morceaux.isEmpty()))
            morceaux << flux.mid(i + 4, n);
        else if (!morceaux.isEmpty())
            break;
        i += 4 + n;
    }
    QStringList textes;
    if (morceaux.isEmpty() || morceaux[0].size() < 8) return textes;
    qsizetype m = 0, i = 8;
    auto octet = [&]() -> int {
        while (m < morceaux.size() && i >= morceaux[m].size()) {
            ++m;
            i = 0;
        }
        return m < morceaux.size() ? uchar(morceaux[m][i++]) : -1;
    };
    const quint32 uniques = quint32(uchar(morceaux[0][4]) | uchar(morceaux[0][5]) << 8 | uchar(morceaux[0][6]) << 16 |
                                    quint32(uchar(morceaux[0][7])) << 24);
    for (quint32 k = 0; k < uniques; ++k) {
        const int bas = octet(), haut = octet(), drapeaux = octet();
        if (bas < 0 || haut < 0 || drapeaux < 0) return {};
        bool large = drapeaux & 1;
        int runs = 0;
        quint32 ext = 0;
        if (drapeaux & 8) runs = octet() | octet() << 8;
        if (drapeaux & 4) ext = quint32(octet() | octet() << 8 | octet() << 16 | octet() << 24);
        QString t;
        for (int c = 0; c < (bas | haut << 8); ++c) {
            if (i >= morceaux[m].size()) {  // a continuation: its own flag byte first
                ++m;
                i = 0;
                if (m >= morceaux.size()) return {};
                large = uchar(morceaux[m][i++]) & 1;
            }
            const int a = octet();
            t += QChar(char16_t(large ? (a | octet() << 8) : a));
        }
        for (quint32 r = 0; r < quint32(4 * runs) + ext; ++r) octet();
        textes << t;
    }
    return textes;
}

}  // namespace lecteur
