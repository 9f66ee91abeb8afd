// CTest label: fiabilite_suite
// The legacy workbook's child, `mirevo-xls`, once its workbook is open: it opens no file, makes
// no socket and starts no process (the child itself tries, in its test mode, after opening a sound
// workbook the way it opens any), and what a child writes on its standard error reaches the
// workstation's log, its first bytes only.
#include "regles/tableur/tableur_ecriture.h"
#include "regles/tableur/tableur_xls.h"
#include "regles/tableur/trames_xls.h"
#include "socle/litteral.h"
#include "soutien/enfant.h"
#include "soutien/soutien.h"
#include "stockage/journal.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <string>

#include <unistd.h>

using litteral::u;

namespace {

void ecrire_tout(int fd, const std::string& s) {
    std::size_t fait = 0;
    while (fait < s.size()) {
        const ssize_t n = ::write(fd, s.data() + fait, s.size() - fait);
        if (n <= 0) return;
        fait += static_cast<std::size_t>(n);
    }
}

}  // namespace

// A reader that says much on its standard error: a first line, 200 KiB of noise, then a sheet of
// one row.
SCENARIO_ENFANT(xls_bavard) {
    ecrire_tout(STDERR_FILENO, "==1== ERROR: AddressSanitizer: stack-buffer-overflow (essai)\n");
    ecrire_tout(STDERR_FILENO, std::string(200 * 1024, 'x') + "\n");
    std::string s;
    trames_xls::ecrire(s, trames_xls::Genre::Feuille, std::string(1, '\0') + "Élèves");
    trames_xls::ecrire(s, trames_xls::Genre::Ligne);
    trames_xls::ecrire(s, trames_xls::Genre::Texte, "KOFFI");
    trames_xls::ecrire_fin(s, 1);
    ecrire_tout(STDOUT_FILENO, s);
    return 0;
}

// A reader that fails after a word on its standard error.
SCENARIO_ENFANT(xls_plainte) {
    ecrire_tout(STDERR_FILENO, "freexl: lecture au-delà du tampon (essai)\n");
    return 2;
}

TEST(EnfantXlsConfine, NiFichierNiSocketNiProcessusApresLOuverture) {
    soutien::DossierTemporaire dossier;
    dossier.ecrire(u("classeur.xls"), tableur::ecrire_xls(u("Élèves"), {{u("Nom")}, {u("KOFFI")}}));
    dossier.ecrire(u("secret.txt"), "rien");
    // Before: the file the child will try is there and readable.
    QFile secret(dossier.fichier(u("secret.txt")));
    ASSERT_TRUE(secret.open(QIODevice::ReadOnly));

    QProcess p;
    p.setProgram(tableur::_programme_xls());
    p.setArguments({u("--essai-confinement"), dossier.fichier(u("secret.txt"))});
    p.setStandardInputFile(dossier.fichier(u("classeur.xls")));
    p.start();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString ligne = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    const QStringList mots = ligne.split(QLatin1Char(' '));
    ASSERT_GE(mots.size(), 5) << ligne.toStdString();
    // This machine's kernel has seccomp filters: the filter itself holds, not only the fallback.
    EXPECT_EQ(mots[0], u("filtre=oui")) << ligne.toStdString();
    for (const char* refuse : {"fichier=refus", "socket=refus", "unix=refus", "processus=refus"})
        EXPECT_TRUE(mots.contains(u(refuse))) << refuse << " : " << ligne.toStdString();
    for (const QString& m : mots) EXPECT_FALSE(m.endsWith(u("=permis"))) << ligne.toStdString();

    // The confined child still reads its workbook.
    const auto [lignes, nom] = tableur::_lire_xls(dossier.lire(u("classeur.xls")));
    EXPECT_EQ(nom, u("Élèves"));
    ASSERT_EQ(lignes.size(), 2);
}

TEST(EnfantXlsConfine, SaSortieDErreurArriveAuJournalBornee) {
    soutien::DossierTemporaire dossier;
    const QString chemin = journal::installer_le_journal(dossier.chemin());
    const auto taille = [&] { return QFile(chemin).size(); };
    const qint64 avant = taille();

    tableur::LecteurXls bavard;
    bavard.programme = soutien::Enfant::moi_meme();
    bavard.arguments = {u("--enfant=xls_bavard")};
    const auto [lignes, nom] = tableur::_lire_xls_par("classeur", bavard);
    ASSERT_EQ(lignes.size(), 1);

    tableur::LecteurXls plaintif = bavard;
    plaintif.arguments = {u("--enfant=xls_plainte")};
    EXPECT_THROW(tableur::_lire_xls_par("classeur", plaintif), FichierIllisible);

    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString journal = QString::fromUtf8(f.readAll());
    // Both children's words are there, each named as the legacy reader's.
    EXPECT_TRUE(journal.contains(u("stack-buffer-overflow (essai)"))) << journal.left(500).toStdString();
    EXPECT_TRUE(journal.contains(u("freexl: lecture au-delà du tampon (essai)")));
    EXPECT_EQ(journal.count(u("Le lecteur de classeurs .xls")), 2);
    // Bounded: the noise is cut and the cut is said.
    EXPECT_TRUE(journal.contains(u("octets de plus omis")));
    EXPECT_LT(taille() - avant, 24 * 1024);
}
