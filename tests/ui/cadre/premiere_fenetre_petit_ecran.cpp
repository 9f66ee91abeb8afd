// CTest label: enseignant_usage_suite
// The first window on a screen of 1024×600: placed and sized within the screen's available area,
// its frame included, at the first start and after a start that kept a geometry grown on a larger
// screen. The screen's size is the platform's: a child process started on an offscreen screen of
// that size (the tests' own platform has a fixed screen).
#include "soutien/enfant.h"
#include "soutien/soutien.h"
#include "ui/cadre/fenetre.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <iostream>

namespace {

void dire(const char* nom, const QRect& r) {
    std::cout << nom << ' ' << r.x() << ' ' << r.y() << ' ' << r.width() << ' ' << r.height() << std::endl;
}

QRect lire(const QByteArray& sortie, const QString& nom) {
    for (const QString& l : QString::fromUtf8(sortie).split(QLatin1Char('\n'))) {
        const QStringList m = l.split(QLatin1Char(' '));
        if (m.size() == 5 && m[0] == nom) return QRect(m[1].toInt(), m[2].toInt(), m[3].toInt(), m[4].toInt());
    }
    return {};
}

}  // namespace

// The window of the data folder argv[1], shown and left to the moments its frame is checked; then
// what the screen offers and where the window lies. With "agrandir", it is then grown past the
// screen and closed, which keeps that geometry for the next start.
SCENARIO_ENFANT(premiere_fenetre) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    int code = 0;
    {
        Fenetre f(QString::fromLocal8Bit(argv[1]));
        f.show();
        QTimer::singleShot(1500, &app, [] { QApplication::quit(); });
        QApplication::exec();
        dire("ecran", f.screen()->geometry());
        dire("disponible", f.screen()->availableGeometry());
        dire("cadre", f.frameGeometry());
        dire("fenetre", f.geometry());
        if (argc > 2 && QByteArray(argv[2]) == "agrandir") {
            f.setGeometry(QRect(0, 0, 1366, 768));
            f.close();
        }
    }
    return code;
}

TEST(SuiteFenetre, LaPremiereFenetreTientDansUnEcranDe1024Sur600) {
    soutien::DossierTemporaire dossier;
    const QString config = dossier.chemin() + QStringLiteral("/ecran.json");
    QFile f(config);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"screens": [{"name": "petit", "x": 0, "y": 0, "width": 1024, "height": 600,
                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    f.close();
    QProcessEnvironment env = soutien::environnement_enfant(dossier.chemin());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);

    for (const char* tour : {"agrandir", ""}) {
        SCOPED_TRACE(*tour ? "premier départ" : "après une géométrie gardée plus grande");
        QStringList arguments = {QStringLiteral("--enfant=premiere_fenetre"), dossier.chemin()};
        if (*tour) arguments << QString::fromLatin1(tour);
        soutien::Enfant enfant(soutien::Enfant::moi_meme(), arguments, env);
        const soutien::Issue issue = enfant.fin();
        ASSERT_TRUE(issue.termine);
        ASSERT_EQ(issue.code, 0) << issue.erreurs.constData();
        EXPECT_EQ(lire(issue.sortie, QStringLiteral("ecran")), QRect(0, 0, 1024, 600)) << issue.sortie.constData();
        const QRect disponible = lire(issue.sortie, QStringLiteral("disponible"));
        const QRect cadre = lire(issue.sortie, QStringLiteral("cadre"));
        const QRect fenetre_ = lire(issue.sortie, QStringLiteral("fenetre"));
        ASSERT_FALSE(disponible.isEmpty()) << issue.sortie.constData();
        EXPECT_TRUE(disponible.contains(cadre)) << issue.sortie.constData();
        EXPECT_TRUE(cadre.contains(fenetre_));
        // As large as the screen lets it, never below the window's minimum.
        EXPECT_GE(fenetre_.width(), fenetre::TAILLE_MINIMALE.width());
        EXPECT_GE(fenetre_.height(), fenetre::TAILLE_MINIMALE.height());
        EXPECT_GE(fenetre_.width(),
                  disponible.width() - fenetre::CADRE_PROBABLE.left() - fenetre::CADRE_PROBABLE.right());
    }
}
