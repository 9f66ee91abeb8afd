// CTest label: grande_ecole_fin
// The council opened from the report cards' button, or first in a session from the palette, lays
// its lines out once: the screen under it reading its rows again (its load, F5 on the page) with
// the cards unchanged keeps the very cells of the table; a card changed in the mirror lays them
// out again, with the change shown.
#include "socle/raccourcis.h"
#include "socle/valeurs.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "ui/cadre/palette.h"
#include "ui/enseignant/conseil.h"
#include "ui/ressource/ressource.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTest>

namespace {

std::vector<const QTableWidgetItem*> cellules(const QTableWidget* t) {
    std::vector<const QTableWidgetItem*> r;
    for (int l = 0; l < t->rowCount(); ++l)
        for (int c = 0; c < t->columnCount(); ++c) r.push_back(t->item(l, c));
    return r;
}

// The screen's loads done, and a few turns of the event loop for what they post.
void laisser_charger(ressource::EcranRessource& ecran) {
    parcours::attendre([&] { return !ecran.en_chargement(); });
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

}  // namespace

TEST(ConseilUneFois, LOuvertureDessineUneFoisEtUnF5SansChangementGardeLesLignes) {
    parcours::Poste poste;
    espace::Espace& e = *poste.e;
    ressource::EcranRessource* ecran = soutien::ouvrir_la_liste(e, QStringLiteral("bulletins"));
    ASSERT_NE(ecran, nullptr);
    ASSERT_NE(ecran->bouton_conseil, nullptr);
    parcours::cliquer(ecran->bouton_conseil);
    conseil::PageConseil* page = nullptr;
    ASSERT_TRUE(parcours::attendre([&] {
        for (conseil::PageConseil* c : e.findChildren<conseil::PageConseil*>())
            if (!c->est_finie() && c->isVisible()) page = c;
        return page != nullptr;
    }));
    laisser_charger(*ecran);
    EXPECT_EQ(page->dessins, 1);

    // The lines are the class's pupils of the term, each once, as the mirror's cards name them.
    QSet<QString> eleves;
    Json une_carte;
    for (const Json& b : poste.demo.miroir->lister(QStringLiteral("bulletins"))) {
        if (valeurs::texte_ou_vide(b, "classe") != page->classe() ||
            valeurs::texte_ou_vide(b, "periode") != page->periode())
            continue;
        eleves.insert(valeurs::texte_ou_vide(b, "eleve"));
        if (!une_carte.is_object()) une_carte = b;
    }
    ASSERT_FALSE(eleves.isEmpty());
    ASSERT_EQ(page->tableau->rowCount(), eleves.size());

    // F5 on the page, nothing changed: the screen reads its rows again, the table keeps its cells.
    const std::vector<const QTableWidgetItem*> avant = cellules(page->tableau);
    for (int fois = 0; fois < 2; ++fois) {
        SCOPED_TRACE(fois);
        soutien::touche(Qt::Key_F5, Qt::NoModifier, page);
        laisser_charger(*ecran);
        EXPECT_EQ(page->dessins, 1);
        EXPECT_TRUE(cellules(page->tableau) == avant) << "the council's lines made again";
    }

    // A card's proposal changed in the mirror: F5 lays the lines out again and shows it.
    Json changee = une_carte;
    changee["decision"] = "Proposition relue";
    poste.demo.miroir->poser(QStringLiteral("bulletins"), std::vector<Json>{changee});
    soutien::touche(Qt::Key_F5, Qt::NoModifier, page);
    laisser_charger(*ecran);
    EXPECT_EQ(page->dessins, 2);
    bool vue = false;
    for (int l = 0; l < page->tableau->rowCount(); ++l)
        if (const QTableWidgetItem* i = page->tableau->item(l, conseil::PROPOSITION))
            vue = vue || i->text() == QStringLiteral("Proposition relue");
    EXPECT_TRUE(vue);
    poste.demo.miroir->poser(QStringLiteral("bulletins"), std::vector<Json>{une_carte});
    soutien::touche(Qt::Key_F5, Qt::NoModifier, page);
    laisser_charger(*ecran);
    page->fermer();
}

// The first open of a session, from the palette's « Conseil de classe — » gesture: the report
// cards' screen opens and loads under the page, which still lays its lines out once.
TEST(ConseilUneFois, DepuisLaPaletteLaPremiereOuvertureDessineUneFois) {
    parcours::Poste poste;
    espace::Espace& e = *poste.e;
    const QKeySequence touche_(raccourcis::touche(QStringLiteral("palette")), QKeySequence::PortableText);
    QWidget* ici = QApplication::focusWidget();
    QTest::keyClick(ici && e.isAncestorOf(ici) ? ici : &e, touche_[0].key(), touche_[0].keyboardModifiers());
    ui::recherche::PaletteRecherche* palette = nullptr;
    ASSERT_TRUE(parcours::attendre([&] {
        for (ui::recherche::PaletteRecherche* p : e.findChildren<ui::recherche::PaletteRecherche*>())
            if (p->isVisible()) palette = p;
        return palette != nullptr;
    }));
    soutien::frapper(palette->champ, QStringLiteral("Conseil de classe"));
    QApplication::processEvents();
    int rang = -1;
    for (int i = 0; i < palette->liste->count() && rang < 0; ++i)
        if (palette->liste->item(i)->text().startsWith(QStringLiteral("Conseil de classe — "))) rang = i;
    ASSERT_GE(rang, 0);
    for (int k = 0; k < palette->liste->count() && palette->liste->currentRow() != rang; ++k)
        QTest::keyClick(palette->champ, palette->liste->currentRow() < rang ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(palette->liste->currentRow(), rang);
    QTest::keyClick(palette->champ, Qt::Key_Return);
    conseil::PageConseil* page = nullptr;
    ASSERT_TRUE(parcours::attendre([&] {
        for (conseil::PageConseil* c : e.findChildren<conseil::PageConseil*>())
            if (!c->est_finie() && c->isVisible()) page = c;
        return page != nullptr;
    }));
    ressource::EcranRessource* ecran = page->ecran;
    ASSERT_NE(ecran, nullptr);
    EXPECT_EQ(ecran->ressource.nom, QStringLiteral("bulletins"));
    laisser_charger(*ecran);
    EXPECT_EQ(page->dessins, 1);
    EXPECT_GT(page->tableau->rowCount(), 0);
    page->fermer();
}
