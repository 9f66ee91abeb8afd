// CTest label: palette
// Pictures of the palette with two letters typed over the demo school, and of the help page in
// the workspace: with MIREVO_CAPTURE_PALETTE and MIREVO_CAPTURE_AIDE set, they go there (under a
// virtual X server, for the README), otherwise into a temporary folder.
#include "soutien/postes_des_commandes.h"

#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "ui/cadre/aide.h"
#include "ui/cadre/palette.h"
#include "ui/kit/theme.h"

#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace essai_commandes;

namespace {

QString chemin(const char* variable, const soutien::DossierTemporaire& d, const char* nom) {
    const QString demande = qEnvironmentVariable(variable);
    return demande.isEmpty() ? d.fichier(QString::fromLatin1(nom)) : demande;
}

}  // namespace

TEST(Capture, la_palette_et_la_page_d_aide_sur_l_ecole_de_demo) {
    soutien::DossierTemporaire temporaire;
    auto& app = *qobject_cast<QApplication*>(QCoreApplication::instance());
    theme::appliquer(app, QStringLiteral("sombre"));
    Demo& poste = direction();
    // The workspace with its queue: its first synchronisation completes the copy, as after the
    // first download, before the pictures (the status bar says it).
    attente::FileDattente file(poste.dossier.chemin(), poste.cle());
    auto espace = poste.espace(&file);
    espace->resize(1280, 800);
    soutien::montrer(*espace);
    ASSERT_TRUE(soutien::attendre_la_copie_complete(*espace)) << espace->barre->texte().toStdString();

    // Ctrl+K opens the palette, two letters typed in it.
    soutien::touche(Qt::Key_K, Qt::ControlModifier, espace.get());
    ASSERT_NE(espace->palette, nullptr);
    ui::recherche::PaletteRecherche& palette = *espace->palette;
    ASSERT_TRUE(palette.isVisible());
    QTest::keyClicks(palette.champ, QStringLiteral("ma"));
    palette.resize(620, 640);
    QApplication::processEvents();
    // Two letters over the demo school: commands first, then rows of the school.
    ASSERT_EQ(palette.textes().value(0), QStringLiteral("Commandes"));
    ASSERT_TRUE(palette.textes().contains(QStringLiteral("Dans l'école")));
    ASSERT_FALSE(palette.resultats.isEmpty());
    const QImage image = palette.grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QString fichier = chemin("MIREVO_CAPTURE_PALETTE", temporaire, "palette.png");
    EXPECT_TRUE(image.save(fichier, "PNG")) << fichier.toStdString();
    QTest::keyClick(palette.champ, Qt::Key_Escape);
    EXPECT_FALSE(palette.isVisible());
    QApplication::setActiveWindow(espace.get());

    soutien::touche(Qt::Key_F1, Qt::NoModifier, espace.get());
    auto* page = qobject_cast<aide::PageRaccourcis*>(espace->ecran_courant());
    ASSERT_NE(page, nullptr);
    QApplication::processEvents();
    const QImage aide = espace->grab().toImage();
    ASSERT_FALSE(aide.isNull());
    EXPECT_EQ(aide.width(), 1280 * aide.devicePixelRatio());
    const QString fichier_aide = chemin("MIREVO_CAPTURE_AIDE", temporaire, "aide.png");
    EXPECT_TRUE(aide.save(fichier_aide, "PNG")) << fichier_aide.toStdString();
    soutien::touche(Qt::Key_F1, Qt::NoModifier, espace.get());  // F1 again: back to the screen
    EXPECT_NE(espace->ecran_courant(), page);
    espace.reset();
    file.fermer();
}
