// A small reader of the workbooks written by the export, for the tests only: the entries of the
// ZIP archive and the cells of the first worksheet, each with its kind.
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

inline QStringList entrees(const QByteArray& octets) {
    QStringList noms;
    zip_error_t e;
    zip_source_t* s = zip_source_buffer_create(octets.constData(), static_cast<zip_uint64_t>(octets.size()), 0, &e);
    zip_t* z = zip_open_from_source(s, ZIP_RDONLY, &e);
    if (!z) {
        zip_source_free(s);
        return noms;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
        noms << QString::fromUtf8(zip_get_name(z, static_cast<zip_uint64_t>(i), 0));
    zip_discard(z);
    return noms;
}

inline QByteArray entree(const QByteArray& octets, const char* nom) {
    QByteArray sortie;
    zip_error_t e;
    zip_source_t* s = zip_source_buffer_create(octets.constData(), static_cast<zip_uint64_t>(octets.size()), 0, &e);
    zip_t* z = zip_open_from_source(s, ZIP_RDONLY, &e);
    if (!z) {
        zip_source_free(s);
        return sortie;
    }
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

}  // namespace lecteur
