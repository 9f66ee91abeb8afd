// CTest label: entrees_sures
// One demo instance per port: a second `mirevo-instance` started on a port another one listens to
// is refused it (its sentence, a non-zero status, before it touches any base), whether it names a
// base of its own or the first one's, and the first goes on serving every request alone.
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

using soutien::InstanceDemo;

TEST(PortExclusif, UneSecondeInstanceSurLePortPrisEstRefuseeEtLaPremiereSertSeule) {
    InstanceDemo premiere;
    const QString port = QString::number(premiere.port());
    const QString jeton = premiere.jeton();
    ASSERT_FALSE(jeton.isEmpty());
    soutien::DossierTemporaire dossier;
    struct Cas {
        const char* nom;
        QString base;
        bool neuve;  // the base does not exist before
    };
    const Cas cas[] = {
        {"une base à elle", dossier.fichier(QStringLiteral("autre.sqlite3")), true},
        {"la base de la première", premiere.base(), false},
    };
    const QString refus = QStringLiteral("Le port %1 de 127.0.0.1 est déjà pris.").arg(port);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        QProcess seconde;
        seconde.start(soutien::programme_instance(),
                      {QStringLiteral("--port"), port, QStringLiteral("--base"), c.base});
        ASSERT_TRUE(seconde.waitForStarted(30000));
        // Refused, it ends by itself; one that listened would still run at the limit.
        const bool finie = seconde.waitForFinished(180000);
        if (!finie) {
            seconde.kill();
            seconde.waitForFinished(10000);
        }
        ASSERT_TRUE(finie) << "la seconde instance écoute encore";
        const QString sortie = QString::fromUtf8(seconde.readAllStandardOutput());
        const QString erreurs = QString::fromUtf8(seconde.readAllStandardError());
        EXPECT_EQ(seconde.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(seconde.exitCode(), 0);
        EXPECT_TRUE(erreurs.contains(refus)) << erreurs.toStdString();
        EXPECT_FALSE(sortie.contains(QStringLiteral("à l'écoute"))) << sortie.toStdString();
        // Refused before it made or opened a base.
        if (c.neuve) {
            EXPECT_FALSE(QFile::exists(c.base));
        }
    }
    // Every connection reaches the first instance: its token is good on each (two instances on one
    // port would answer some with the other's 401).
    for (int i = 0; i < 24; ++i) {
        const InstanceDemo::Reponse r =
            premiere.appeler(QStringLiteral("GET"), QStringLiteral("/moi/"), nullptr, jeton);
        EXPECT_EQ(r.statut, 200) << "requête " << i;
    }
}
