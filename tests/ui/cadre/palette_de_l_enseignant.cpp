// CTest label: enseignant_usage_suite
// The palette as the teacher meets it: it never offers a row of the school (a class) that his
// workspace would refuse to open, and a search that finds nothing says so.
#include "journee_banc.h"
#include "ui/cadre/palette.h"

#include <QListWidget>
#include <gtest/gtest.h>

namespace {

using parcours::attendre;

// The palette opened by the floating search button, with `texte` typed into its field.
ui::recherche::PaletteRecherche* chercher(espace::Espace& e, const QString& texte) {
    parcours::cliquer(e.bouton_flottant);
    if (!attendre([&] { return e.palette && e.palette->isVisible(); }, 5000)) return nullptr;
    // The palette's field has the keyboard (the offscreen platform moves no focus to a new window).
    QApplication::setActiveWindow(e.palette);
    QTest::keyClicks(e.palette->champ, texte);
    QApplication::processEvents();
    return e.palette;
}

}  // namespace

TEST(SuitePalette, LEnseignantNeSeVoitProposerQueCeQuIlOuvre) {
    parcours::PosteEnseignant poste(/*avec_miroir=*/true);
    ASSERT_TRUE(usage::ouvrir_le_code(*poste.espace, QStringLiteral("notes")));
    // His mirror holds the school's classes and the pupils kept for his roll calls.
    ASSERT_TRUE(attendre([&] { return poste.miroir->compter(QStringLiteral("eleves")) > 0; }, 60000));
    ASSERT_GT(poste.miroir->compter(QStringLiteral("classes")), 0);
    const std::vector<Json> eleves = poste.miroir->lister(QStringLiteral("eleves"));
    const std::vector<Json> classes = poste.miroir->lister(QStringLiteral("classes"));
    ASSERT_FALSE(eleves.empty());
    ASSERT_FALSE(classes.empty());

    // A pupil's name, a class's name: no row he cannot open; every row offered opens for him.
    for (const QString& texte :
         {valeurs::texte_de(eleves.front(), "nom_complet"), valeurs::texte_de(classes.front(), "nom")}) {
        SCOPED_TRACE(texte.toStdString());
        ui::recherche::PaletteRecherche* palette = chercher(*poste.espace, parcours::sans_accents(texte));
        ASSERT_NE(palette, nullptr);
        for (const ::recherche::Resultat& r : palette->resultats)
            EXPECT_TRUE(poste.espace->sait_ouvrir(r.ressource)) << r.ressource.toStdString();
        for (int i = 0; i < palette->liste->count(); ++i) {
            const QString ligne = palette->liste->item(i)->text();
            // His pupils open over « Mes classes »; the school's classes have no screen of his.
            EXPECT_FALSE(ligne.contains(QStringLiteral("—  Classe"))) << ligne.toStdString();
        }
        QTest::keyClick(palette->champ, Qt::Key_Escape);
        QApplication::processEvents();
        ASSERT_TRUE(attendre([&] { return !poste.espace->palette || !poste.espace->palette->isVisible(); }, 5000));
        QApplication::setActiveWindow(poste.espace.get());
    }

    // A word that matches nothing: one sentence, no blank list.
    ui::recherche::PaletteRecherche* palette = chercher(*poste.espace, QStringLiteral("zzqxw"));
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(palette->liste->count(), 1);
    EXPECT_EQ(palette->liste->item(0)->text(), ui::recherche::AUCUN_RESULTAT);
    EXPECT_TRUE(palette->resultats.isEmpty());
}
