// CTest label: petits_ecrans
// The pictures of the manual's small screens: the pupils list, the unpaid list, the marks (one
// row per pupil, a column per subject), the pupil's record and the teacher's grade grid, in a
// window of 1016 x 560 (a screen of 1024 x 600 under a window manager) and of 1366 x 768, the
// light theme applied. Each is written into the folder
// MIREVO_CAPTURE_PETITS_ECRANS names (doc/), else into a temporary one, once the screen shown
// passes the checks of the walk.
#include "ui/kit/base_mesures.h"

#include "soutien/banc_des_parcours.h"
#include "soutien/espace_sur_miroir_donne.h"
#include "soutien/soutien.h"
#include "soutien/theme_pose.h"
#include "stockage/config.h"
#include "ui/enseignant/notes.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/ressource/ressource.h"

#include <QDir>
#include <QImage>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace petits_ecrans;

namespace {

struct Taille {
    QSize fenetre;
    const char* suffixe;
};
const Taille TAILLES[] = {{PETITE_FENETRE, "1024"}, {GRANDE_FENETRE, "1366"}};

// Writes the workspace's picture as `nom`-`suffixe`.png; false when it cannot.
bool ecrire(espace::Espace& e, const QString& dossier, const QString& nom, const char* suffixe) {
    for (int i = 0; i < 5; ++i) tourner(20);
    const QImage image = e.grab().toImage();
    if (image.isNull() || image.size() != e.size()) return false;
    return image.save(QDir(dossier).filePath(nom + QLatin1Char('-') + QLatin1String(suffixe) + QStringLiteral(".png")),
                      "PNG");
}

}  // namespace

TEST(ImagesPetitsEcrans, EleveImpayesNotesEtFicheAuxDeuxTailles) {
    soutien::ThemePose clair(QStringLiteral("clair"));
    soutien::DossierTemporaire temporaire;
    const QString demande = qEnvironmentVariable("MIREVO_CAPTURE_PETITS_ECRANS");
    const QString dossier = demande.isEmpty() ? temporaire.chemin() : demande;
    for (const Taille& taille : TAILLES) {
        SCOPED_TRACE(taille.suffixe);
        parcours::Poste poste;
        espace::Espace& e = *poste.e;
        e.resize(taille.fenetre);
        tourner(100);
        // The written names: petits-ecrans-eleves-1024.png, petits-ecrans-impayes-1024.png,
        // petits-ecrans-notes-1024.png, petits-ecrans-fiche-eleve-1024.png, and
        // petits-ecrans-eleves-1366.png, petits-ecrans-impayes-1366.png, petits-ecrans-notes-1366.png,
        // petits-ecrans-fiche-eleve-1366.png.
        for (const auto& [code, nom] : {std::pair{QStringLiteral("r:eleves"), QStringLiteral("petits-ecrans-eleves")},
                                        std::pair{QStringLiteral("impayes"), QStringLiteral("petits-ecrans-impayes")},
                                        std::pair{QStringLiteral("r:notes"), QStringLiteral("petits-ecrans-notes")}}) {
            SCOPED_TRACE(code.toStdString());
            ASSERT_TRUE(ouvrir(e, code));
            ASSERT_TRUE(attendre([&] {
                QTableView* t = tableau_de(e.ecran_courant());
                return t && t->model()->rowCount() >= ecran::LIGNES_EN_VUE;
            }));
            tourner(150);
            const QStringList fautes = fautes_de_l_ecran(e);
            EXPECT_TRUE(fautes.isEmpty()) << fautes.join(QStringLiteral("\n")).toStdString();
            EXPECT_TRUE(ecrire(e, dossier, nom, taille.suffixe));
        }
        // The record of the first pupil, opened by a double click in the list.
        ASSERT_TRUE(ouvrir(e, QStringLiteral("r:eleves")));
        auto* eleves = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
        ASSERT_NE(eleves, nullptr);
        auto* t = eleves->tableau;
        ASSERT_TRUE(attendre([&] { return t->rowCount() > 0; }));
        fiche::FicheEleve* f = soutien::ouvrir_la_fiche_du_rang(e, t, 0);
        ASSERT_NE(f, nullptr);
        tourner(150);
        EXPECT_TRUE(ecrire(e, dossier, QStringLiteral("petits-ecrans-fiche-eleve"), taille.suffixe));
        f->reject();
        tourner(50);
    }
}

// The teacher's grade grid, signed in through the window, opened by its rail entry and panel row:
// at each size the walk finds no fault on it, its first evaluation's grid open beside the list.
TEST(ImagesPetitsEcrans, LaGrilleDeNotesAuxDeuxTailles) {
    soutien::ThemePose clair(QStringLiteral("clair"));
    soutien::DossierTemporaire temporaire;
    const QString demande = qEnvironmentVariable("MIREVO_CAPTURE_PETITS_ECRANS");
    const QString dossier = demande.isEmpty() ? temporaire.chemin() : demande;
    soutien::InstanceDemo instance;
    essai::Poste poste(instance);
    Fenetre& f = entrer(poste, config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
    espace::Espace* e = poste.espace();
    ASSERT_NE(e, nullptr);
    for (const Taille& taille : TAILLES) {
        SCOPED_TRACE(taille.suffixe);
        f.resize(taille.fenetre);
        tourner(100);
        ASSERT_TRUE(ouvrir(*e, QStringLiteral("notes")));
        auto* ecran = qobject_cast<notes::EcranNotes*>(e->ecran_courant());
        ASSERT_NE(ecran, nullptr);
        ASSERT_TRUE(attendre([&] { return ecran->saisie->grille->rowCount() >= ecran::LIGNES_EN_VUE; }));
        EXPECT_EQ(ecran->onglets->currentWidget(), ecran->saisie);
        EXPECT_EQ(ecran->tableau_principal(), ecran->saisie->grille);
        // The distribution card is drawn a moment after the grid.
        tourner(600);
        const QStringList fautes = fautes_de_l_ecran(*e);
        EXPECT_TRUE(fautes.isEmpty()) << fautes.join(QStringLiteral("\n")).toStdString();
        // The written names: petits-ecrans-grille-notes-1024.png, petits-ecrans-grille-notes-1366.png.
        EXPECT_TRUE(ecrire(*e, dossier, QStringLiteral("petits-ecrans-grille-notes"), taille.suffixe));
    }
}
