// CTest label: flux_appareils
// The two cards at 1024 × 600 from the keyboard alone: Tab goes through every control of the
// calendar feed and devices cards in reading order, each brought into view and drawn with its
// focus mark; Space copies the address; the devices' dates are written in French.
#include "ui/profil/soutien_profil.h"

#include "soutien/theme_pose.h"
#include "stockage/config.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QScrollArea>

namespace {

using Poste = essai_profil::PosteDansLEspace;

TEST(FluxAppareils, les_deux_cartes_au_clavier_en_1024_sur_600) {
    soutien::InstanceDemo instance;
    soutien::ThemePose theme(QStringLiteral("clair"));
    Poste poste(
        essai_profil::connecte(instance, config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE),
        essai_profil::capacites_de(instance), {1024, 600});
    ASSERT_EQ(instance
                  .appeler(QStringLiteral("POST"), QStringLiteral("/moi/agenda/"), Json::object(),
                           poste.client->jetons()->acces)
                  .statut,
              200);
    ui::profil::EcranProfil& e = *poste.ecran;
    ASSERT_TRUE(poste.ouvrir());
    QCoreApplication::processEvents();
    ASSERT_TRUE(e.rangee_agenda->isVisible());
    ASSERT_EQ(e.lignes_appareils.size(), 1);

    QList<QWidget*> attendus = {e.bouton_coordonnees, e.bouton_mot_de_passe};
    for (QPushButton* b : e.boutons_liens_agenda) attendus << b;
    attendus << e.adresse_agenda << e.bouton_copier_agenda << e.bouton_regenerer_agenda << e.bouton_revoquer_agenda
             << e.bouton_journal << e.lignes_appareils[0]->findChild<QPushButton*>() << e.bouton_tout;

    QTest::mouseClick(e.nom, Qt::LeftButton);
    for (int i = 0; i < 30 && QApplication::focusWidget() != e.bouton_deconnexion; ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &e, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), e.bouton_deconnexion);
    for (QWidget* attendu : attendus) {
        const QImage sans = attendu->grab().toImage();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), attendu) << attendu->metaObject()->className();
        QCoreApplication::processEvents();
        const QRect dans_la_vue(attendu->mapTo(e.defilement->viewport(), QPoint(0, 0)), attendu->size());
        EXPECT_TRUE(e.defilement->viewport()->rect().contains(dans_la_vue)) << attendu->metaObject()->className();
        if (qobject_cast<QPushButton*>(attendu)) {
            EXPECT_NE(attendu->grab().toImage(), sans);
        }
    }

    // Space on « Copier l'adresse », reached back with Shift+Tab.
    for (int i = 0; i < 30 && QApplication::focusWidget() != e.bouton_copier_agenda; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), e.bouton_copier_agenda);
    QTest::keyClick(e.bouton_copier_agenda, Qt::Key_Space);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), e.adresse_agenda->text());
    EXPECT_EQ(poste.bandeau(), QStringLiteral("Adresse copiée : collez-la dans votre application d'agenda."));

    // The last activity in French, day first, never the server's raw time-stamp.
    const QString ligne = e.lignes_appareils[0]->findChild<QLabel*>()->text();
    EXPECT_TRUE(
        ligne.contains(QRegularExpression(QStringLiteral("dernière activité \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d"))))
        << ligne.toStdString();
}

}  // namespace
