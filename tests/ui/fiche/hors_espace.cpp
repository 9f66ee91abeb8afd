// CTest label: fiche_classe
// The class record outside of any workspace, where no list opens it: built without the instance's
// capacities, from a row without identifier, and in a window of its own whose payments tab widens
// it (on screens of 1920 and 1200 pixels, in a child process whose offscreen platform has both).
#include "commun.h"
#include "ui/fiche/fiche_classe.h"
#include "ui/fiche/paiements_classe.h"

#include "api/capacites.h"
#include "soutien/enfant.h"
#include "soutien/soutien.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTabBar>
#include <gtest/gtest.h>

#include <iostream>

using fiche_classe::FicheClasse;

namespace {

QString M(const char* s) { return QString::fromUtf8(s); }

const Json LIGNE = Json{{"id", "c7"}, {"nom", "6e A"}};

capacites::Capacites servant() {
    capacites::Capacites c;
    c.fonctions.insert(QStringLiteral("paiements_classe"));
    return c;
}

// A click on the tab of rank `rang`, as the person makes it.
void cliquer_l_onglet(QTabWidget* onglets, int rang) {
    QTabBar* barre = onglets->tabBar();
    QTest::mouseClick(barre, Qt::LeftButton, Qt::NoModifier, barre->tabRect(rang).center());
}

}  // namespace

TEST(FicheClasse, sans_capacites_ni_identifiant_pas_d_onglet_des_paiements) {
    // Without the instance's capacities, even the rights that read money see no payments tab.
    FicheClasse f(LIGNE, nullptr, nullptr, nullptr, QSet<QString>{QStringLiteral("compta_recouvrement")}, nullptr,
                  nullptr);
    f.charger();
    EXPECT_FALSE(f.voit_les_paiements());
    EXPECT_EQ(essai_fiche::titres_des_onglets(f),
              (QStringList{M("Élèves (0)"), QStringLiteral("Enseignants"), QStringLiteral("Emploi du temps")}));
    EXPECT_EQ(f.onglets->currentIndex(), 0);
    EXPECT_EQ(f.paiements, nullptr);
    EXPECT_TRUE(f.bandeau->isHidden());
    // A row without identifier: empty tabs and no payments tab, even when allowed.
    const capacites::Capacites avec = servant();
    FicheClasse sans_id(Json{{"nom", "6e A"}}, nullptr, nullptr, nullptr, std::nullopt, nullptr, &avec);
    sans_id.charger();
    EXPECT_EQ(sans_id.onglets->count(), 3);
}

// A class record on each screen of the child's platform (1920 and 1200 pixels wide), and one
// already wider: the width before, after the payments tab, after going back, one line each.
SCENARIO_ENFANT(elargir_sur_les_paiements) {
    QApplication app(argc, argv);
    const QList<QScreen*> ecrans = QGuiApplication::screens();
    if (ecrans.size() < 2) return 2;
    const capacites::Capacites avec = servant();
    QScreen* large = ecrans[0]->geometry().width() == 1920 ? ecrans[0] : ecrans[1];
    QScreen* etroit = large == ecrans[0] ? ecrans[1] : ecrans[0];
    struct Essai {
        QScreen* ecran;
        int largeur;
    };
    for (const Essai& e : {Essai{large, 960}, Essai{etroit, 960}, Essai{large, 1300}}) {
        auto* f = new FicheClasse(LIGNE, nullptr, nullptr, nullptr, std::nullopt, nullptr, &avec);
        f->open();
        f->setScreen(e.ecran);
        f->move(e.ecran->geometry().topLeft());
        f->resize(e.largeur, 640);
        f->charger();
        const int avant = f->width();
        cliquer_l_onglet(f->onglets, 2);  // another tab never resizes
        const int ailleurs = f->width();
        cliquer_l_onglet(f->onglets, 1);
        const int paiements = f->width();
        cliquer_l_onglet(f->onglets, 0);
        std::cout << "largeurs " << e.ecran->availableGeometry().width() << " " << avant << " " << ailleurs << " "
                  << paiements << " " << f->width() << std::endl;
        f->reject();
        delete f;
    }
    return 0;
}

TEST(FicheClasse, une_fenetre_seule_s_elargit_sur_les_paiements) {
    soutien::DossierTemporaire dossier;
    const QString config = dossier.fichier(QStringLiteral("ecrans.json"));
    QFile fichier(config);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write(R"({"screens": [{"name": "large", "x": 0, "y": 0, "width": 1920, "height": 1080},
                                 {"name": "etroit", "x": 1920, "y": 0, "width": 1200, "height": 800}]})");
    fichier.close();
    QProcessEnvironment env = soutien::environnement_enfant(dossier.chemin());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QStringLiteral("MIREVO_TESTS_PLATEFORME"), QStringLiteral("offscreen:configfile=") + config);
    soutien::Enfant enfant(soutien::Enfant::moi_meme(), {QStringLiteral("--enfant=elargir_sur_les_paiements")}, env);
    const soutien::Issue issue = enfant.fin();
    ASSERT_TRUE(issue.termine);
    ASSERT_EQ(issue.code, 0) << issue.erreurs.constData();
    QStringList lignes;
    for (const QString& l : QString::fromUtf8(issue.sortie).split(QLatin1Char('\n')))
        if (l.startsWith(QStringLiteral("largeurs "))) lignes << l;
    // 960 to 1180 on 1920 pixels, to 1128 (94 % of 1200) on 1200; 1300 stays; going back keeps it.
    EXPECT_EQ(lignes, (QStringList{QStringLiteral("largeurs 1920 960 960 1180 1180"),
                                   QStringLiteral("largeurs 1200 960 960 1128 1128"),
                                   QStringLiteral("largeurs 1920 1300 1300 1300 1300")}))
        << issue.sortie.constData();
}
