// CTest label: le_maitre_et_sa_classe
// Once the server is known silent, a gesture never waits on it: against the demo instance held
// still (SIGSTOP: its port takes connections, nothing answers), signed in as its teacher, the
// status bar saying « Hors ligne », a mark saved with Ctrl+S and a roll call closed by its button
// each go to the queue at once, the window thread putting no exchange on the wire and showing no
// veil, the roll call opened in between from what the workstation kept. The server given back, the
// workspace's probe hears it and the replay writes the mark and the absence as typed.
#include "api/client.h"
#include "api/enseignant_notes.h"
#include "grille_lue.h"
#include "socle/json.h"
#include "socle/valeurs.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/instance_arretee.h"
#include "temoin_d_echanges.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/appel.h"
#include "ui/enseignant/notes.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace {

using notes::COL_NOTE;
using parcours::attendre;
using Poste = parcours::PosteEnseignant;

using grille_lue::hors_ligne;
using grille_lue::ouvrir_une_grille;

QComboBox* statut(appel::EcranAppel& e, int rang) {
    return qobject_cast<QComboBox*>(e.tableau->cellWidget(rang, appel::COL_STATUT));
}

}  // namespace

TEST(ServeurMuet, UneNoteEtUnAppelVontALaFileSansEssaiNiVoilePuisPartentAuRetour) {
    temoin_d_echanges::Temoin temoin;
    Poste p;
    p.espace->resize(1366, 768);

    // Online: the roll call of the day read once (the workstation keeps it), then a grid.
    ASSERT_TRUE(parcours::ouvrir_le_code(*p.espace, QStringLiteral("appel")));
    auto* appel_ = qobject_cast<appel::EcranAppel*>(p.espace->pages->currentWidget());
    ASSERT_NE(appel_, nullptr);
    ASSERT_TRUE(attendre([&] { return appel_->appel.has_value() || !appel_->bouton_cloturer->toolTip().isEmpty(); }));
    // Back day by day with the arrow of « Jour » to a day with lessons (today may be a holiday).
    QLineEdit* ligne_du_jour = appel_->choix_jour->findChild<QLineEdit*>();
    ASSERT_NE(ligne_du_jour, nullptr);
    QTest::mouseClick(ligne_du_jour, Qt::LeftButton, Qt::NoModifier, QPoint(8, ligne_du_jour->height() / 2));
    for (int i = 0; i < 40 && !(appel_->bouton_cloturer->isEnabled() && appel_->tableau->rowCount() > 1); ++i) {
        const QString avant = appel_->jour();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        ASSERT_TRUE(attendre([&] { return appel_->jour() != avant; }, 5000));
        attendre([&] { return appel_->appel.has_value() || !appel_->bouton_cloturer->toolTip().isEmpty(); }, 5000);
    }
    ASSERT_TRUE(appel_->bouton_cloturer->isEnabled() && appel_->tableau->rowCount() > 1);
    const QString classe = appel_->classe()->identifiant, jour = appel_->jour();
    const QString absent = appel_->lignes().at(1).eleve;
    ASSERT_EQ(statut(*appel_, 1)->currentData().toString(), QStringLiteral("present"));

    notes::EcranNotes* ecran = nullptr;
    const std::optional<int> rang = ouvrir_une_grille(p, ecran);
    ASSERT_TRUE(rang.has_value());
    notes::PanneauSaisie& saisie = *ecran->saisie;
    const QString evaluation = saisie.ouverte, eleve = grille_lue::eleve_de(saisie.grille, *rang);
    const auto avant = grille_lue::lignes_du_serveur(p, evaluation, p.instance.jeton());
    const QString note =
        grille_lue::valeur_de(avant.at(eleve).valeur) == 14 ? QStringLiteral("9") : QStringLiteral("14");
    ASSERT_EQ(p.file->nombre(), 0);

    {
        const soutien::Arret arret(p.instance.pid());
        ASSERT_TRUE(attendre([&] { return hors_ligne(*p.espace); }, 60000)) << p.espace->barre->texte().toStdString();
        temoin.remettre();

        // The mark typed, then Ctrl+S: queued as the key returns, nothing tried, no veil.
        soutien::cliquer_cellule(saisie.grille, *rang, COL_NOTE);
        for (const QChar c : note) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        temoin.voiles = 0;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(p.file->nombre(), 1);
        QApplication::processEvents();
        EXPECT_EQ(temoin.echanges(), 0);
        EXPECT_EQ(temoin.voiles, 0);
        EXPECT_TRUE(saisie.entete->text().contains(QStringLiteral("en attente du réseau")))
            << saisie.entete->text().toStdString();

        // The roll call from the menu, from what was kept; a pupil absent by the keyboard, then
        // « Clôturer l'appel »: queued as the click returns, no veil. Nothing was tried all along.
        ASSERT_TRUE(parcours::ouvrir_le_code(*p.espace, QStringLiteral("appel")));
        ASSERT_EQ(p.espace->pages->currentWidget(), appel_);
        ASSERT_TRUE(attendre([&] {
            return appel_->appel.has_value() && appel_->jour() == jour && appel_->tableau->rowCount() > 1 &&
                   appel_->bouton_cloturer->isEnabled();
        }));
        ASSERT_EQ(appel_->lignes().at(1).eleve, absent);
        ASSERT_TRUE(soutien::choisir_au_clavier(statut(*appel_, 1), 2));
        ASSERT_EQ(statut(*appel_, 1)->currentData().toString(), QStringLiteral("absent"));
        temoin.voiles = 0;
        QTest::mouseClick(appel_->bouton_cloturer, Qt::LeftButton);
        EXPECT_EQ(p.file->nombre(), 2);
        QApplication::processEvents();
        EXPECT_EQ(temoin.echanges(), 0);
        EXPECT_EQ(temoin.voiles, 0);
        EXPECT_TRUE(appel_->entete->sous_titre->text().contains(QStringLiteral("en attente du réseau")))
            << appel_->entete->sous_titre->text().toStdString();
    }

    // The server back: the probe hears it and the replay sends both, as typed.
    ASSERT_TRUE(attendre([&] { return p.file->nombre() == 0 && !hors_ligne(*p.espace); }, 90000))
        << p.espace->barre->texte().toStdString();
    const auto apres = grille_lue::lignes_du_serveur(p, evaluation, p.instance.jeton());
    EXPECT_EQ(grille_lue::valeur_de(apres.at(eleve).valeur), grille_lue::valeur_de(note));
    EXPECT_EQ(grille_lue::statut_de_l_appel(p, classe, jour, absent), QStringLiteral("absent"));
    EXPECT_TRUE(p.file->rejets().empty());
}
