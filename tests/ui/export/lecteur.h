// A small reader of the workbooks written by the export, for the tests only: the entries of the
// ZIP archive, the cells of the first worksheet of an xlsx, each with its kind, and the rows of
// an OpenDocument spreadsheet.
#pragma once

#include <zip.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <map>

namespace lecteur {

struct Cellule {
    QString reference;
    QString type;  // "n" for a number, "inlineStr", "b"...
    QString texte;
    int style = 0;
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
            c.type = r.attributes().hasAttribute(QLatin1String("t")) ? r.attributes().value(QLatin1String("t")).toString() : QStringLiteral("n");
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
                c.texte = r.attributes().value(QLatin1String("office:value")).toString();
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

}  // namespace lecteur
