// CTest label: socle
#include "socle/erreurs.h"
#include "socle/identite.h"
#include "soutien/soutien.h"
#include "stockage/config.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <csignal>
#include <sys/resource.h>

namespace {

// Hidden files are listed too; otherwise a leftover whose name starts with a dot would go unseen.
// A folder that does not exist also gives an empty list.
QStringList temporaires(const QString& dossier) {
    return QDir(dossier).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
}

}  // namespace

TEST(Identite, EntetesNeufsAChaqueAppel) {
    auto a = identite::entetes();
    const auto b = identite::entetes();
    ASSERT_EQ(a, b);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0], (std::pair{QStringLiteral("X-Client"), QStringLiteral("bureau")}));
    // Tied to the program's version, so it has to change along with it.
    EXPECT_EQ(a[1], (std::pair{QStringLiteral("X-Client-Version"), QStringLiteral("0.26.0")}));
    // Alters the caller's own copy. The next call must still return two headers, so the addition
    // cannot leak into other requests.
    a.emplace_back(QStringLiteral("Authorization"), QStringLiteral("Bearer x"));
    EXPECT_EQ(identite::entetes().size(), 2u);
}

TEST(DossierDonnees, CreeEtRestreintLeDossierSousXdgDataHome) {
    soutien::DossierTemporaire tmp;
    {
        // Neither "xdg" nor "profond" exists yet, so the call has to create the whole chain.
        soutien::VariablePosee xdg("XDG_DATA_HOME", QFile::encodeName(tmp.fichier(QStringLiteral("xdg/profond"))));
        const QString d1 = config::dossier_donnees();
        EXPECT_EQ(d1, tmp.fichier(QStringLiteral("xdg/profond/Mirevo Bureau")));
        EXPECT_EQ(soutien::mode(d1), 0700);
        ::chmod(QFile::encodeName(d1).constData(), 0755);
        // The folder exists by now and has been widened to 0755. The rights must be narrowed at
        // each call, not only at creation.
        EXPECT_EQ(config::dossier_donnees(), d1);
        EXPECT_EQ(soutien::mode(d1), 0700);
    }
    // A relative XDG_DATA_HOME is ignored: the home folder's default applies.
    soutien::VariablePosee xdg("XDG_DATA_HOME", QByteArray("relatif/xdg"));
    // HOME points into the temporary folder, so the fallback never touches the real home of
    // whoever runs the tests.
    soutien::VariablePosee maison("HOME", QFile::encodeName(tmp.fichier(QStringLiteral("maison"))));
    EXPECT_EQ(config::dossier_donnees(), tmp.fichier(QStringLiteral("maison/.local/share/Mirevo Bureau")));
}

TEST(EcritureAtomique, CreeLaChaineDeDossiersEnUtf8Et0600) {
    soutien::DossierTemporaire tmp;
    const QString cible = tmp.fichier(QStringLiteral("a/b/c/fichier.json"));
    config::ecrire_atomique(cible, QStringLiteral("Élève\r\nligne\n"));
    // The bytes are compared as they lie on disk: É is C3 89, è is C3 A8, and both kinds of line
    // ending stay as given.
    EXPECT_EQ(tmp.lire(QStringLiteral("a/b/c/fichier.json")), QByteArray("\xC3\x89l\xC3\xA8ve\r\nligne\n"));
    EXPECT_EQ(soutien::mode(cible), 0600);
    EXPECT_TRUE(temporaires(tmp.fichier(QStringLiteral("a/b/c"))).isEmpty());

    // A wider former file is replaced by a 0600 one.
    tmp.ecrire(QStringLiteral("large.txt"), "ancien");
    ::chmod(QFile::encodeName(tmp.fichier(QStringLiteral("large.txt"))).constData(), 0644);
    config::ecrire_atomique(tmp.fichier(QStringLiteral("large.txt")), QStringLiteral("nouveau"));
    EXPECT_EQ(soutien::mode(tmp.fichier(QStringLiteral("large.txt"))), 0600);
    EXPECT_EQ(tmp.lire(QStringLiteral("large.txt")), QByteArray("nouveau"));
}

TEST(EcritureAtomique, UnEchecDEcritureLaisseLAncienFichierIntact) {
    soutien::DossierTemporaire tmp;
    const QString cible = tmp.fichier(QStringLiteral("configuration.json"));
    config::ecrire_atomique(cible, QStringLiteral("ancien contenu"));

    // A file-size limit makes the write fail the way a full disk does.
    struct rlimit avant {};
    ::getrlimit(RLIMIT_FSIZE, &avant);
    // Going over the limit sends SIGXFSZ, which kills the process by default. Once it is ignored,
    // the write fails with an error that the code can report.
    auto ancien_signal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit petit = avant;
    // Only the soft limit drops, to 8 bytes against the 4096 to be written. The hard limit stays,
    // so the former value can be put back without privileges.
    petit.rlim_cur = 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &petit), 0);
    EXPECT_THROW(config::ecrire_atomique(cible, QString(4096, QLatin1Char('x'))), Erreur);
    ::setrlimit(RLIMIT_FSIZE, &avant);
    // Restored after the limit: in the other order, an oversized write in between could kill the
    // process. Both apply to the whole process and must be undone before the next tests.
    std::signal(SIGXFSZ, ancien_signal);

    EXPECT_EQ(tmp.lire(QStringLiteral("configuration.json")), QByteArray("ancien contenu"));
    EXPECT_TRUE(temporaires(tmp.chemin()).isEmpty());
}

TEST(EcritureAtomique, UnRemplacementRefuseNeLaissePasDeTemporaire) {
    soutien::DossierTemporaire tmp;
    // The target is a non-empty folder: the rename fails.
    tmp.ecrire(QStringLiteral("cible/dedans"), "x");
    EXPECT_THROW(config::ecrire_atomique(tmp.fichier(QStringLiteral("cible")), QStringLiteral("texte")), Erreur);
    EXPECT_TRUE(temporaires(tmp.chemin()).isEmpty());
    EXPECT_EQ(tmp.lire(QStringLiteral("cible/dedans")), QByteArray("x"));
}

TEST(Restreindre, NeJamaisEchouer) {
    soutien::DossierTemporaire tmp;
    // A missing path must neither throw nor be created; soutien::mode answers -1 for it.
    config::restreindre(tmp.fichier(QStringLiteral("absent")));
    EXPECT_EQ(soutien::mode(tmp.fichier(QStringLiteral("absent"))), -1);
    tmp.ecrire(QStringLiteral("f"), "x");
    config::restreindre(tmp.fichier(QStringLiteral("f")), 0640);
    EXPECT_EQ(soutien::mode(tmp.fichier(QStringLiteral("f"))), 0640);
}

TEST(EmpreinteDuCompte, VingtQuatreChiffresHexadecimaux) {
    const QString e = config::empreinte_du_compte(QStringLiteral("ecole.example|Marie"));
    // 24 hexadecimal digits are the first 12 of the 32 bytes of a SHA-256 digest.
    EXPECT_EQ(e.size(), 24);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{24}$")).match(e).hasMatch());
    EXPECT_EQ(e, config::empreinte_du_compte(QStringLiteral("ecole.example|Marie")));
    // Letter case counts: "Marie" and "marie" give two different fingerprints.
    EXPECT_NE(e, config::empreinte_du_compte(QStringLiteral("ecole.example|marie")));
    // SHA-256("abc") begins ba7816bf8f01cfea414140de.
    EXPECT_EQ(config::empreinte_du_compte(QStringLiteral("abc")), QStringLiteral("ba7816bf8f01cfea414140de"));
}
