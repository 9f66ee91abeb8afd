// CTest label: verrou
#include "noyau/socle/aide.h"
#include "socle/erreurs.h"
#include "stockage/verrou.h"

#include <openssl/hmac.h>

using namespace aide_verrou;

namespace {

QByteArray cle_fixe(char graine) {
    QByteArray c;
    for (int i = 0; i < 64; ++i) c.append(static_cast<char>(graine + i * 7));
    return c;
}

QByteArray hmac(const QByteArray& cle, const QByteArray& donnees) {
    unsigned char sortie[32];
    unsigned int n = 0;
    HMAC(EVP_sha256(), cle.constData(), static_cast<int>(cle.size()),
         reinterpret_cast<const unsigned char*>(donnees.constData()), static_cast<size_t>(donnees.size()), sortie, &n);
    return QByteArray(reinterpret_cast<const char*>(sortie), static_cast<qsizetype>(n));
}

QByteArray corps(const QString& scelle) {
    return QByteArray::fromBase64(scelle.mid(8).toLatin1(), QByteArray::Base64UrlEncoding);
}

QString scelle_de(const QByteArray& brut) {
    return QStringLiteral("scelle1:") + QString::fromLatin1(brut.toBase64(QByteArray::Base64UrlEncoding));
}

}  // namespace

// Round trips on block boundaries and non-ASCII texts; the length of the sealed text follows the
// body's size; two sealings differ and both open.
TEST(VerrouScellement, ScellerPuisOuvrirRendLeSecret) {
    const QByteArray cle = cle_fixe(3);
    const std::vector<QString> secrets = {QString(),
                                          QStringLiteral("x"),
                                          QString(31, QLatin1Char('a')),
                                          QString(32, QLatin1Char('b')),
                                          QString(33, QLatin1Char('c')),
                                          QStringLiteral("élève « Zoé » ✓ \U0001F511"),
                                          QStringLiteral("{\"r\": \"eyJ\", \"t\": \"oauth2\"}")};
    for (const QString& secret : secrets) {
        SCOPED_TRACE(secret.toStdString());
        const QString a = verrou::sceller_avec(cle, secret);
        const QString b = verrou::sceller_avec(cle, secret);
        const qsizetype n = secret.toUtf8().size();
        EXPECT_EQ(a.size(), 8 + 4 * ((n + 48 + 2) / 3));
        EXPECT_TRUE(a.startsWith(QLatin1String("scelle1:")));
        EXPECT_NE(a, b);
        EXPECT_EQ(verrou::desceller_avec(cle, a), secret);
        EXPECT_EQ(verrou::desceller_avec(cle, b), secret);
        EXPECT_FALSE(verrou::desceller_avec(cle_fixe(4), a).has_value());
        for (QChar c : a) EXPECT_LT(c.unicode(), 0x7F);
    }
    const QString vide = verrou::sceller_avec(cle, QString());
    EXPECT_EQ(vide.size(), 72);
    EXPECT_FALSE(vide.contains(QLatin1Char('=')));
}

// The format, rebuilt here from its definition on the worked token: nonce, keystream of HMAC
// blocks under the first half of the key with a big-endian counter, tag under the second half.
TEST(VerrouScellement, FormatDuTexteScelle) {
    const QByteArray cle = cle_fixe(11);
    const QString secret =
        QStringLiteral("{\"r\": \"") + QString(200, QLatin1Char('k')) + QStringLiteral("\", \"t\": \"jwt\"}");
    ASSERT_EQ(secret.toUtf8().size(), 221);
    const QString scelle = verrou::sceller_avec(cle, secret);
    EXPECT_EQ(scelle.size(), 368);
    EXPECT_TRUE(scelle.endsWith(QLatin1Char('=')));
    EXPECT_FALSE(scelle.endsWith(QLatin1String("==")));

    const QByteArray brut = corps(scelle);
    ASSERT_EQ(brut.size(), 269);
    const QByteArray nonce = brut.left(16);
    const QByteArray chiffre = brut.mid(16, 221);
    EXPECT_EQ(brut.right(32), hmac(cle.mid(32), nonce + chiffre));
    QByteArray flux;
    for (quint64 i = 0; i < 7; ++i) {
        QByteArray compteur(8, '\0');
        compteur[7] = static_cast<char>(i);
        flux += hmac(cle.left(32), nonce + compteur);
    }
    QByteArray clair(221, '\0');
    for (int i = 0; i < 221; ++i) clair[i] = static_cast<char>(chiffre[i] ^ flux[i]);
    EXPECT_EQ(clair, secret.toUtf8());

    // 48 bytes with a matching tag: the empty text; 47 bytes: nothing.
    const QByteArray n16(16, '\x42');
    EXPECT_EQ(verrou::desceller_avec(cle, scelle_de(n16 + hmac(cle.mid(32), n16))), QString());
    EXPECT_FALSE(verrou::desceller_avec(cle, scelle_de(n16.left(15) + hmac(cle.mid(32), n16.left(15)))).has_value());
    // A plain text that is not UTF-8 does not open, even under a right tag.
    const QByteArray faux_chiffre =
        QByteArray(1, static_cast<char>(0xFF ^ hmac(cle.left(32), n16 + QByteArray(8, '\0'))[0]));
    EXPECT_FALSE(
        verrou::desceller_avec(cle, scelle_de(n16 + faux_chiffre + hmac(cle.mid(32), n16 + faux_chiffre))).has_value());
}

// Any change of a decoded byte, the prefix in another case or shifted, a missing pad, foreign
// characters: nothing opens and nothing throws.
TEST(VerrouScellement, UnTexteAltereNeSOuvrePas) {
    const QByteArray cle = cle_fixe(5);
    const QString scelle = verrou::sceller_avec(cle, QStringLiteral("jeton-secret!"));  // 13 bytes: two pad characters
    const QByteArray brut = corps(scelle);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
    for (qsizetype i = 8; i < scelle.size(); ++i) {
        if (scelle[i] == QLatin1Char('=')) continue;
        QString altere = scelle;
        altere[i] = alphabet[(alphabet.indexOf(scelle[i]) + 1) % alphabet.size()];
        if (corps(altere) == brut) continue;  // only unused low bits of the last character changed
        EXPECT_FALSE(verrou::desceller_avec(cle, altere).has_value()) << i;
    }
    QString sans_pad = scelle;
    while (sans_pad.endsWith(QLatin1Char('='))) sans_pad.chop(1);
    ASSERT_NE(sans_pad, scelle);
    const std::vector<QString> mauvais = {QStringLiteral("Scelle1:") + scelle.mid(8),
                                          QStringLiteral(" ") + scelle,
                                          sans_pad,
                                          scelle + QStringLiteral("===="),
                                          scelle.left(20) + QStringLiteral("é") + scelle.mid(21),
                                          scelle.left(20) + QStringLiteral("+") + scelle.mid(21),
                                          QStringLiteral("scelle1:"),
                                          QStringLiteral("scelle1:!!!!"),
                                          QStringLiteral("eyJhbGciOi.jeton.en.clair"),
                                          QString()};
    for (const QString& m : mauvais) {
        EXPECT_FALSE(verrou::desceller_avec(cle, m).has_value()) << m.toStdString();
    }
    EXPECT_TRUE(verrou::est_scelle(scelle));
    EXPECT_FALSE(verrou::est_scelle(QStringLiteral("SCELLE1:abcd")));
    EXPECT_FALSE(verrou::est_scelle(QStringLiteral(" scelle1:abcd")));
    EXPECT_FALSE(verrou::est_scelle(QStringLiteral("eyJhbGciOi.jeton.en.clair")));
    EXPECT_FALSE(verrou::est_scelle(std::optional<QString>()));
    EXPECT_TRUE(verrou::est_scelle(std::optional<QString>(scelle)));
}

// The forms that take the code: the key of the account's entry, then the sealing; no entry, no
// sealing.
TEST(VerrouScellement, AvecLeCodeDuCompte) {
    soutien::DossierTemporaire d;
    const QString secret = QStringLiteral("{\"r\": \"rafraichir\", \"t\": \"jwt\"}");
    try {
        verrou::sceller(d.chemin(), COMPTE, QStringLiteral("246813"), secret);
        ADD_FAILURE() << "scellé sans code";
    } catch (const ValeurRefusee& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Aucun code posé pour ce compte."));
    }
    EXPECT_FALSE(
        verrou::desceller(d.chemin(), COMPTE, QStringLiteral("246813"), QStringLiteral("scelle1:")).has_value());

    const QByteArray cle = verrou::poser(d.chemin(), COMPTE, QStringLiteral("246813"));
    const QString scelle = verrou::sceller(d.chemin(), COMPTE, QStringLiteral("246813"), secret);
    EXPECT_EQ(verrou::desceller_avec(cle, scelle), secret);
    EXPECT_FALSE(verrou::desceller(d.chemin(), COMPTE, QStringLiteral("246814"), scelle).has_value());
}
