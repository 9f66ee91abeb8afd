// Archives made in the test with libzip, and the byte edits that turn them into the damaged or
// hostile files a school might bring: sizes, counts and names changed in the central directory.
#pragma once

#include <QByteArray>
#include <QString>

#include <zip.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace essai_archives {

struct Membre {
    std::string nom;
    QByteArray contenu;
    bool stocke = false;  // stored as it is, else deflated
};

// The bytes of a ZIP archive holding the members in order.
inline QByteArray archive(const std::vector<Membre>& membres) {
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* tampon = zip_source_buffer_create(nullptr, 0, 0, &e);
    if (!tampon) throw std::runtime_error("tampon");
    zip_source_keep(tampon);
    zip_t* z = zip_open_from_source(tampon, ZIP_TRUNCATE, &e);
    if (!z) throw std::runtime_error("ouverture");
    for (const Membre& m : membres) {
        zip_source_t* s = zip_source_buffer(z, m.contenu.constData(), static_cast<zip_uint64_t>(m.contenu.size()), 0);
        const zip_int64_t i = zip_file_add(z, m.nom.c_str(), s, ZIP_FL_ENC_UTF_8);
        if (i < 0) throw std::runtime_error("ajout " + m.nom);
        zip_set_file_compression(z, static_cast<zip_uint64_t>(i), m.stocke ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
    }
    if (zip_close(z) != 0) throw std::runtime_error("fermeture");
    zip_source_open(tampon);
    zip_source_seek(tampon, 0, SEEK_END);
    const zip_int64_t taille = zip_source_tell(tampon);
    zip_source_seek(tampon, 0, SEEK_SET);
    QByteArray octets(static_cast<qsizetype>(taille), '\0');
    zip_source_read(tampon, octets.data(), static_cast<zip_uint64_t>(taille));
    zip_source_close(tampon);
    zip_source_free(tampon);
    return octets;
}

inline std::uint32_t lu32(const QByteArray& o, qsizetype p) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(o[p + k]);
    return v;
}
inline void ecrit32(QByteArray& o, qsizetype p, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) o[p + k] = static_cast<char>((v >> (8 * k)) & 0xff);
}
inline void ecrit16(QByteArray& o, qsizetype p, std::uint16_t v) {
    o[p] = static_cast<char>(v & 0xff);
    o[p + 1] = static_cast<char>(v >> 8);
}

// The offsets of the central directory's file headers, in order.
inline std::vector<qsizetype> entetes_centrales(const QByteArray& o) {
    std::vector<qsizetype> r;
    for (qsizetype p = o.indexOf("PK\x01\x02"); p >= 0; p = o.indexOf("PK\x01\x02", p + 4)) r.push_back(p);
    return r;
}

// The uncompressed size the central directory declares for member `rang`, set to `taille`.
inline void declarer_taille(QByteArray& o, std::size_t rang, std::uint32_t taille) {
    ecrit32(o, entetes_centrales(o).at(rang) + 24, taille);
}

// The name of member `rang` replaced, in its local and central headers, by one of the same length.
inline void renommer(QByteArray& o, const std::string& avant, const std::string& apres) {
    if (avant.size() != apres.size()) throw std::logic_error("même longueur");
    const QByteArray a = QByteArray::fromStdString(avant), b = QByteArray::fromStdString(apres);
    for (qsizetype p = o.indexOf(a); p >= 0; p = o.indexOf(a, p + a.size())) o.replace(p, a.size(), b);
}

}  // namespace essai_archives
