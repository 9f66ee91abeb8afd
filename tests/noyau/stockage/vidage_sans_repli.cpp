// CTest label: grande_ecole_sans_delai
// The queue emptied for a thread that must not wait for the disk: nothing written when the account
// has nothing waiting, no checkpoint of the log on the emptying's thread, and a closing that leaves
// the log to the next connection, which reads every commit made before it (the deletions and the
// other account's writes alike).
#include "soutien/commits.h"
#include "soutien/soutien.h"
#include "soutien/traces_sql.h"
#include "stockage/attente.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <thread>

using soutien::DossierTemporaire;

namespace {

long long checkpoints(const std::vector<soutien::traces_sql::Pas>& pas) {
    long long n = 0;
    for (const soutien::traces_sql::Pas& p : pas)
        if (!p.ligne && !p.fin && p.sql.find("wal_checkpoint") != std::string::npos) ++n;
    return n;
}

int attentes(const QString& dossier, const QString& compte) {
    attente::FileDattente f(dossier, compte);
    const int n = f.nombre();
    f.fermer();
    return n;
}

}  // namespace

TEST(VidageSansRepli, RienNEstEcritQuandRienNAttend) {
    soutien::commits::installer();
    soutien::traces_sql::installer();
    DossierTemporaire d;
    attente::FileDattente f(d.chemin(), QStringLiteral("vide"));
    ASSERT_EQ(f.nombre(), 0);
    soutien::commits::commencer();
    soutien::traces_sql::commencer();
    f.vider(attente::FileDattente::Repli::ailleurs);
    const auto pas = soutien::traces_sql::finir();
    const auto fils = soutien::commits::finir();
    EXPECT_EQ(soutien::commits::sur(fils, std::this_thread::get_id()), 0) << "an empty queue was written";
    EXPECT_EQ(checkpoints(pas), 0);
    EXPECT_EQ(f.nombre(), 0);
    f.fermer();
}

TEST(VidageSansRepli, LesSaisiesPartentSansRepliEtLaFermetureLaisseLeJournal) {
    soutien::commits::installer();
    soutien::traces_sql::installer();
    DossierTemporaire d;
    const QString dossier = d.chemin();
    {
        attente::FileDattente autre(dossier, QStringLiteral("b"));
        autre.empiler(QStringLiteral("Paiement"), QStringLiteral("POST"), QStringLiteral("/paiements"),
                      Json{{"montant", 5000}});
        autre.fermer();
    }
    attente::FileDattente f(dossier, QStringLiteral("a"));
    f.empiler(QStringLiteral("Paiement"), QStringLiteral("POST"), QStringLiteral("/paiements"),
              Json{{"montant", 25000}});
    f.empiler(QStringLiteral("Note"), QStringLiteral("POST"), QStringLiteral("/notes"), Json{{"valeur", 14}});
    ASSERT_EQ(f.nombre(), 2);

    soutien::traces_sql::commencer();
    f.vider(attente::FileDattente::Repli::ailleurs);
    EXPECT_EQ(f.nombre(), 0);
    // The last connection of the file closed without folding its log back.
    f.fermer_sans_replier();
    const auto pas = soutien::traces_sql::finir();
    EXPECT_EQ(checkpoints(pas), 0) << "the log was folded back on the emptying's thread";
    const QFileInfo journal(dossier + QLatin1Char('/') + attente::NOM_FICHIER + QStringLiteral("-wal"));
    EXPECT_TRUE(journal.exists());
    EXPECT_GT(journal.size(), 0) << "the closing folded the log back";

    // The next connections read the log again: the deletions stand, the other account's write too.
    EXPECT_EQ(attentes(dossier, QStringLiteral("a")), 0);
    EXPECT_EQ(attentes(dossier, QStringLiteral("b")), 1);
}
