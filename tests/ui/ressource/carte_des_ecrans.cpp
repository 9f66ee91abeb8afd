// CTest label: carte_ecran
// The map in the screens that show one, over the demo instance's rows: the school form at
// 1024 × 600 reached from the keyboard alone, its pin following typed coordinates once the map
// cannot serve; the lessons map of the lessons list opened in a workspace, whose points light
// their rows and whose tooltips keep plain digits.
#include "ui/kit/tuiles_servies.h"

#include "soutien/theme_pose.h"
#include "ui/kit/nombre.h"
#include "ui/ressource/apercu_banc.h"
#include "ui/ressource/soutien_references.h"

#include "api/client.h"
#include "soutien/acces/kit.h"
#include "soutien/espace_ouvert.h"
#include "soutien/instance_demo.h"
#include "synchro/synchro.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>

#include <set>

using formulaire::FormulaireRessource;

TEST(CarteDesEcrans, la_fiche_d_ecole_au_clavier_et_les_coordonnees_tapees) {
    soutien::ThemePose pose(QStringLiteral("clair"));
    essai_carte::TuilesServies tuiles(false);
    soutien_references::Demo d;
    const QString a = d.ecoles().at(0);
    const Json ecole = d.miroir.lire(QStringLiteral("ecoles"), a).value();
    FormulaireRessource f(soutien_references::catalogue(u"ecoles"), &d.miroir, QString(), ecole);
    ASSERT_NE(f.carte, nullptr);
    carte::Carte* c = f.carte->carte;
    QSignalSpy indisponible(c, &carte::Carte::indisponible);
    f.resize(1024, 600);
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(soutien::attendre([&] { return f.isVisible(); }, 5000));

    // Tab after Tab: the chooser and the three buttons take the focus, the ring of the theme shows.
    const QImage sans_focus = c->bouton_plus->grab().toImage();
    std::set<QWidget*> atteints;
    bool zoome = false;
    for (int i = 0; i < 60; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &f, Qt::Key_Tab);
        atteints.insert(QApplication::focusWidget());
        if (QApplication::focusWidget() == c->bouton_plus && !zoome) {
            zoome = true;
            EXPECT_NE(c->bouton_plus->grab().toImage(), sans_focus);
            const int zoom = c->zoom();
            QTest::keyClick(c->bouton_plus, Qt::Key_Space);
            EXPECT_EQ(c->zoom(), zoom + 1);
        }
    }
    const std::initializer_list<QWidget*> commandes{c->choix_fond, c->bouton_moins, c->bouton_plus, c->bouton_agrandir};
    for (QWidget* w : commandes)
        EXPECT_TRUE(atteints.count(w)) << w->metaObject()->className() << " " << w->accessibleName().toStdString();

    // No network: the map says so and the coordinates are typed; the pin follows them.
    ASSERT_TRUE(soutien::attendre([&] { return indisponible.count() == 1; }, 20000));
    auto* latitude = qobject_cast<nombre::ChampNombre*>(f.widget(QStringLiteral("latitude")));
    ASSERT_NE(latitude, nullptr);
    ASSERT_TRUE(soutien::attendre([&] { return latitude->isVisible(); }, 5000));
    QTest::mouseClick(latitude, Qt::LeftButton);
    QTest::keyClick(latitude, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(latitude, QStringLiteral("12.65"));
    ASSERT_TRUE(c->epingle());
    EXPECT_DOUBLE_EQ(c->epingle()->first, 12.65);
    EXPECT_DOUBLE_EQ(c->centre().first, 12.65);
}

TEST(CarteDesEcrans, la_carte_des_seances_eclaire_la_ligne_du_point_clique) {
    soutien::InstanceDemo instance;
    api::client::ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    essai_apercu::Banc banc;
    const synchro::Rapport rapport = synchro::tirer(
        client, *banc.miroir, {QStringLiteral("ecoles"), QStringLiteral("classes"), QStringLiteral("seances")});
    ASSERT_TRUE(rapport.erreurs.isEmpty());
    // The lessons list of the head's workspace, reached by the rail.
    soutien::EspaceOuvert poste(&client, nullptr, banc.miroir.get(), banc.dossier.chemin(), QSize(1280, 1000));
    ressource::EcranRessource* e = soutien::ouvrir_la_liste(*poste.e, QStringLiteral("seances"));
    ASSERT_NE(e, nullptr);
    carte::Carte* c = e->carte_positions;
    ASSERT_NE(c, nullptr);
    // The screen folds its map where the table's first rows would not show below it: the person
    // unfolds it by its button, a choice the screen then keeps.
    ASSERT_NE(e->bouton_carte, nullptr);
    for (int k = 0; k < 5; ++k) QApplication::processEvents();
    if (!e->bouton_carte->isChecked()) QTest::mouseClick(e->bouton_carte, Qt::LeftButton);
    ASSERT_TRUE(soutien::attendre([&] { return c->toile->isVisible() && c->toile->width() > 100; }, 5000));
    // A point inside the frame, opened inside or outside its school's enclosure.
    std::optional<carte::Point> choisi;
    for (const carte::Point& p : c->points()) {
        const QPointF ici = c->point_de(p.lat, p.lon);
        // A read: the point the canvas finds under that pixel, as a click there finds it.
        const std::optional<carte::Point> dessus = essai::acces(c->toile)._point_sous(ici.toPoint());
        if (!p.creux && c->toile->rect().adjusted(12, 12, -12, -12).contains(ici.toPoint()) && dessus &&
            dessus->identifiant == p.identifiant)
            choisi = p;
    }
    ASSERT_TRUE(choisi);
    EXPECT_TRUE(choisi->ton == QLatin1String("ok") || choisi->ton == QLatin1String("erreur"));
    const QPoint ici = c->point_de(choisi->lat, choisi->lon).toPoint();
    // Its tooltip under the mouse, with digits as typed: no grouping space in the distance. A
    // tooltip the table showed while the mouse rested over a cut cell goes first.
    QToolTip::hideText();
    QTest::mouseMove(c->toile, ici + QPoint(1, 0));
    QTest::mouseMove(c->toile, ici);
    ASSERT_TRUE(soutien::attendre([&] { return QToolTip::text() == choisi->infobulle; }, 5000))
        << QToolTip::text().toStdString();
    EXPECT_EQ(QToolTip::text(), choisi->infobulle);
    EXPECT_TRUE(QToolTip::text().contains(QRegularExpression(QStringLiteral("Ouverture : \\d+ m de l'école"))))
        << QToolTip::text().toStdString();
    QTest::mouseClick(c->toile, Qt::LeftButton, {}, ici);
    EXPECT_EQ(c->eclaire(), choisi->identifiant);
    const int rang = e->tableau->currentIndex().row();
    ASSERT_GE(rang, 0);
    EXPECT_EQ(e->courant, choisi->identifiant);
}
