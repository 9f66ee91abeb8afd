// CTest label: verrou
// Entries of the unlock-code file built by hand with OpenSSL, independently of the module, and
// readers of the file as it stands on disk.
#pragma once

#include "socle/json.h"
#include "soutien/soutien.h"

#include <QByteArray>
#include <QString>

#include <openssl/evp.h>

#include <gtest/gtest.h>

namespace aide_verrou {

inline const QString COMPTE = QStringLiteral("https://lycee.example|amina");

inline QByteArray scrypt_brut(const QString& code, const QByteArray& sel, quint64 n, quint64 r, quint64 p,
                              int longueur = 96) {
    QByteArray sortie(longueur, '\0');
    const QByteArray octets = code.toUtf8();
    const int ok = EVP_PBE_scrypt(octets.constData(), static_cast<size_t>(octets.size()),
                                  reinterpret_cast<const unsigned char*>(sel.constData()),
                                  static_cast<size_t>(sel.size()), n, r, p, 0x7FFFFFFFFFFFULL,
                                  reinterpret_cast<unsigned char*>(sortie.data()), static_cast<size_t>(longueur));
    EXPECT_EQ(ok, 1);
    return sortie;
}

inline const QByteArray SEL = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");

// A scrypt entry with the given parameters (cheap ones for the tests of reading and counters).
inline Json entree_scrypt(const QString& code, quint64 n = 2, quint64 r = 1, quint64 p = 1) {
    const QByteArray brut = scrypt_brut(code, SEL, n, r, p);
    return Json{{"sel", SEL.toHex().toStdString()},
                {"empreinte", brut.left(32).toHex().toStdString()},
                {"kdf", "scrypt"},
                {"n", n},
                {"r", r},
                {"p", p},
                {"forme", 2}};
}

inline Json fichier(const soutien::DossierTemporaire& d) {
    auto j = json::lire(d.lire(QStringLiteral("verrou.json")));
    EXPECT_TRUE(j.has_value());
    return j.value_or(Json());
}

inline void poser_fichier(const soutien::DossierTemporaire& d, const Json& verrous) {
    d.ecrire(QStringLiteral("verrou.json"), json::octets(json::ligne_echappee(verrous)));
}

inline std::vector<std::string> cles(const Json& objet) {
    std::vector<std::string> sortie;
    for (auto it = objet.begin(); it != objet.end(); ++it) sortie.push_back(it.key());
    return sortie;
}

}  // namespace aide_verrou
