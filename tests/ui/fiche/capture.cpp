// CTest label: fiche_onglets
// The pupil's record as the head of school meets it: opened from the pupils screen of a shown
// workspace on the demo school, its profile tab drawn from the server's record; the picture of
// the window goes to MIREVO_CAPTURE_FICHE_ELEVE when it is set (doc/fiche-eleve.png), otherwise
// into a temporary folder.
#include "soutien/banc_des_parcours.h"

#include "soutien/espace_sur_miroir_donne.h"
#include "soutien/soutien.h"
#include "soutien/theme_pose.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/ressource/ressource.h"

#include <QImage>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace parcours;

TEST(FicheCapture, LaFicheDUnEleveOuverteDeLEcranDesEleves) {
    // The look a person has: the light theme applied to the whole application.
    soutien::ThemePose clair(QStringLiteral("clair"));
    Poste poste;
    espace::Espace& e = *poste.e;
    e.resize(1366, 768);
    QApplication::processEvents();
    auto* eleves = liste_par_le_rail(e, QStringLiteral("r:eleves"));
    ASSERT_NE(eleves, nullptr);
    auto* t = eleves->tableau;
    fiche::FicheEleve* f = soutien::ouvrir_la_fiche_du_rang(e, t, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->provenance.en_ligne());
    EXPECT_FALSE(f->nom->text().isEmpty());
    EXPECT_EQ(f->onglets->currentWidget(), f->page_profil);
    EXPECT_FALSE(f->page_profil->findChildren<widgets::Carte*>().isEmpty());
    for (int i = 0; i < 5; ++i) QApplication::processEvents();

    soutien::DossierTemporaire temporaire;
    const QImage image = e.grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QString demande = qEnvironmentVariable("MIREVO_CAPTURE_FICHE_ELEVE");
    const QString fichier = demande.isEmpty() ? temporaire.fichier(QStringLiteral("fiche-eleve.png")) : demande;
    EXPECT_TRUE(image.save(fichier, "PNG")) << fichier.toStdString();
    // The record left by Escape.
    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_TRUE(attendre([&] { return e.ecran_courant() == eleves; }));
}
