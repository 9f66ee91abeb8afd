// CTest label: grande_ecole_suite
// The write-ahead log of the local base is folded back off the thread that writes: commits that
// make it long (past a thousand pages) leave the folding to the process's folding thread, which
// folds it back without the writer waiting; the rows stay readable from every connection.
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/repli.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <thread>

namespace {

// The log's length in bytes (0 when the file is not there).
qint64 journal(const QString& base) { return QFileInfo(base + QStringLiteral("-wal")).size(); }

}  // namespace

TEST(RepliDuJournal, UnJournalLongEstReplieParUnAutreFil) {
    soutien::DossierTemporaire dossier;
    const QString chemin = dossier.chemin() + QLatin1Char('/') + attente::NOM_FICHIER;
    base::Connexion c = attente::ouvrir_la_base(chemin);
    c.executer("CREATE TABLE essai (x BLOB)");
    ASSERT_TRUE(repli::attendre());  // nothing left of another base
    const long long avant = repli::replis();

    // Writes in short transactions, as the window writes: 80 pages of the log each.
    base::Requete insertion = c.preparer("INSERT INTO essai (x) VALUES (randomblob(15000))");
    int lots = 0;
    for (; lots < 40 && repli::replis() == avant; ++lots) {
        c.transaction([&] {
            for (int i = 0; i < 80; ++i) {
                insertion.executer();
                insertion.reinitialiser();
            }
        });
        repli::attendre();
    }
    // Folded once the log passed a thousand pages (twelve or thirteen transactions), not before.
    EXPECT_GE(lots, 12);
    EXPECT_LT(lots, 40);
    EXPECT_GT(repli::replis(), avant);
    EXPECT_NE(repli::fil_du_repli(), std::thread::id());
    EXPECT_NE(repli::fil_du_repli(), std::this_thread::get_id());

    // Folded back: the next writes start the log over instead of making it longer.
    const qint64 long_avant = journal(chemin);
    c.transaction([&] {
        insertion.executer();
        insertion.reinitialiser();
    });
    EXPECT_LE(journal(chemin), long_avant);
    base::Connexion autre = attente::ouvrir_la_base(chemin);
    base::Requete n = autre.preparer("SELECT count(*) FROM essai");
    ASSERT_TRUE(n.pas());
    EXPECT_EQ(n.entier(0), lots * 80LL + 1);
}
