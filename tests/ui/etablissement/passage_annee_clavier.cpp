// CTest label: passage_annee
// At 1024 × 600 every control of the year-transition screen is reached with Tab and used with
// the keyboard alone; and the picture of the screen on the demo school, one class with its
// proposals and its decisions chart, goes to MIREVO_CAPTURE_PASSAGE when it is set
// (doc/passage-annee.png), otherwise into a temporary folder.
#include "passage_annee_poste.h"

#include "soutien/theme_pose.h"

#include <QImage>
#include <QScrollArea>
#include <QSet>

using essai_passage::Poste;
using essai_passage::Reponses;

TEST(PassageClavier, a_1024_sur_600_tout_se_joint_et_s_utilise_au_clavier) {
    soutien::ThemePose pose(QStringLiteral("clair"));
    soutien::InstanceDemo instance;
    Poste p(instance);
    p.ouvrir();
    ASSERT_GT(p.tableau()->rowCount(), 0);
    ASSERT_EQ(p.poste->e->size(), QSize(1024, 600));

    // « Tout cocher » is offered while a box is left to tick: the first one unticked from the
    // keyboard, so that the walk meets it too.
    if (p.coche(0)->isChecked()) {
        p.coche(0)->setFocus();
        QTest::keyClick(p.coche(0), Qt::Key_Space);
    }
    ASSERT_TRUE(p.ecran->bouton_tout->isEnabled());

    // Tab from the first chooser walks every control, each shown inside the window when it has the focus.
    p.ecran->choix_source->setFocus();
    QApplication::processEvents();
    QSet<QWidget*> vus;
    const QRect fenetre = p.poste->e->rect();
    for (int k = 0; k < 60; ++k) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_TRUE(w);
        vus.insert(w);
        if (!p.tableau()->isAncestorOf(w)) {
            const QRect place(w->mapTo(p.poste->e.get(), QPoint(0, 0)), w->size());
            EXPECT_TRUE(fenetre.intersects(place)) << w->metaObject()->className();
        }
        QTest::keyClick(w, Qt::Key_Tab);
        QApplication::processEvents();
    }
    const QList<QWidget*> attendus = {p.ecran->choix_source,
                                      p.ecran->choix_cible,
                                      p.ecran->choix_classe_,
                                      p.ecran->bouton_tout,
                                      p.ecran->bouton_reconduire,
                                      p.tableau(),
                                      p.coche(0),
                                      p.decision(0),
                                      p.accueil(0)};
    for (QWidget* w : attendus) EXPECT_TRUE(vus.contains(w)) << w->metaObject()->className();

    // The keyboard alone: a row's box unticked with Space, its decision moved with the arrows,
    // "Tout cocher" and the carry-over pressed with Space.
    const bool avant = p.coche(0)->isChecked();
    p.coche(0)->setFocus();
    QTest::keyClick(p.coche(0), Qt::Key_Space);
    EXPECT_NE(p.coche(0)->isChecked(), avant);
    p.decision(0)->setFocus();
    const int decision = p.decision(0)->currentIndex();
    QTest::keyClick(p.decision(0), decision == 0 ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_NE(p.decision(0)->currentIndex(), decision);
    if (p.coche(0)->isChecked()) QTest::keyClick(p.coche(0), Qt::Key_Space);
    EXPECT_FALSE(p.coche(0)->isChecked());
    ASSERT_TRUE(p.ecran->bouton_tout->isEnabled());
    p.ecran->bouton_tout->setFocus();
    QTest::keyClick(p.ecran->bouton_tout, Qt::Key_Space);
    EXPECT_TRUE(p.coche(0)->isChecked());
    Reponses reponses;
    reponses.reponse = false;
    modale::GuichetTemporaire guichet(reponses.guichet());
    p.ecran->bouton_reconduire->setFocus();
    QTest::keyClick(p.ecran->bouton_reconduire, Qt::Key_Space);
    p.attendre_le_calme();
    ASSERT_EQ(reponses.questions.size(), 1);
    EXPECT_TRUE(reponses.questions[0].contains(QStringLiteral("Inscrire "))) << reponses.questions[0].toStdString();
    // The averages read in French, never raw.
    for (int r = 0; r < p.tableau()->rowCount(); ++r) {
        const QString m = p.cellule(r, 4);
        EXPECT_FALSE(m.contains(QLatin1Char('.'))) << m.toStdString();
        EXPECT_TRUE(m == QStringLiteral("—") || m.contains(QStringLiteral(" / "))) << m.toStdString();
    }
}

TEST(PassageClavier, l_image_de_l_ecran_sur_l_ecole_de_demonstration) {
    soutien::ThemePose pose(QStringLiteral("clair"));
    soutien::InstanceDemo instance;
    Poste p(instance);
    p.poste->e->resize(1366, 768);
    p.ouvrir();
    ASSERT_GT(p.tableau()->rowCount(), 0);
    // The chart card sits above the table.
    ASSERT_EQ(p.ecran->graphique->count(), 2);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.poste->e.get()));
    // The ring's slices grow in; the picture is taken once they are drawn.
    QTest::qWait(800);
    if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    soutien::DossierTemporaire temporaire;
    const QImage image = p.ecran->grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QString demande = qEnvironmentVariable("MIREVO_CAPTURE_PASSAGE");
    const QString fichier = demande.isEmpty() ? temporaire.fichier(QStringLiteral("passage-annee.png")) : demande;
    EXPECT_TRUE(image.save(fichier, "PNG")) << fichier.toStdString();
}
