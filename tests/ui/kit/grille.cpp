// CTest label: kit
// The card grid: the column rule and the widget that lays cards in balanced rows.
#include "soutien/impression.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

using widgets::GrilleDeCartes;

namespace {

// The QApplication must already exist when this is called, since the instance is dereferenced as
// it is.
QApplication& app() { return *qobject_cast<QApplication*>(QCoreApplication::instance()); }

// A card that needs `largeur` pixels.
class Fausse : public QWidget {
public:
    explicit Fausse(int largeur) : largeur_(largeur) {}
    // Both hints give the same width, so the card's need does not depend on which one a layout
    // reads.
    QSize minimumSizeHint() const override { return {largeur_, 60}; }
    QSize sizeHint() const override { return {largeur_, 60}; }

private:
    int largeur_;
};

// Shown offscreen, so that a resize reaches the grid at once.
void montrer(QWidget& w, int largeur) {
    // Set before show(), which would otherwise open a real window.
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.resize(largeur, 300);
    w.show();
}

QList<QWidget*> fausses(std::initializer_list<int> largeurs) {
    // The cards are born without a parent; whoever receives the list has to lay them with poser,
    // which makes the grid their parent.
    QList<QWidget*> cartes;
    for (int l : largeurs) cartes.append(new Fausse(l));
    return cartes;
}

// Row and column of each card in the grid's layout.
QList<QPair<int, int>> cellules(const GrilleDeCartes& g) {
    QList<QPair<int, int>> places;
    for (QWidget* c : g.cartes) {
        // A card that is not in the layout keeps -1, -1, which no laid card can have.
        int rang = -1, colonne = -1, rs = 0, cs = 0;
        const int i = g.grille->indexOf(c);
        if (i >= 0) g.grille->getItemPosition(i, &rang, &colonne, &rs, &cs);
        places.append({rang, colonne});
    }
    return places;
}

}  // namespace

TEST(ColonnesDeCartes, CinqCartesEgales) {
    // With gaps of 18, five columns need 5 × 168 + 4 × 18 = 912, three need 540 and two 354. Four
    // would fit from 726 but are never chosen: the counts allowed are the fewest columns for a
    // given number of rows, so 5 for one row, 3 for two, 2 for three.
    const QList<int> cinq(5, 168);
    const std::pair<int, int> cas[] = {{2000, 5}, {912, 5}, {911, 3}, {726, 3}, {540, 3}, {539, 2},
                                       {354, 2},  {353, 1}, {168, 1}, {100, 1}, {0, 1}};
    for (const auto& [largeur, colonnes] : cas) {
        EXPECT_EQ(widgets::colonnes_de_cartes(cinq, largeur, 18), colonnes) << largeur;
    }
}

TEST(ColonnesDeCartes, CartesInegalesEtAutresNombres) {
    // A column is as wide as its neediest card, so the thresholds depend on which cards share it.
    // Five columns: 1004 + 72 = 1076. Three: 200 and 300 share the first, so 300 + 168 + 168 + 36
    // = 672. Two: 200 + 300 + 18 = 518.
    const QList<int> inegales = {200, 168, 168, 300, 168};
    EXPECT_EQ(widgets::colonnes_de_cartes(inegales, 1076, 18), 5);
    EXPECT_EQ(widgets::colonnes_de_cartes(inegales, 1075, 18), 3);
    EXPECT_EQ(widgets::colonnes_de_cartes(inegales, 672, 18), 3);
    EXPECT_EQ(widgets::colonnes_de_cartes(inegales, 671, 18), 2);
    EXPECT_EQ(widgets::colonnes_de_cartes(inegales, 518, 18), 2);
    EXPECT_EQ(widgets::colonnes_de_cartes(inegales, 517, 18), 1);
    EXPECT_EQ(widgets::colonnes_de_cartes(inegales, 10, 18), 1);
    // Seven equal cards: 7, 4, 3, 2, 1 columns, each at its own threshold.
    const QList<int> sept(7, 168);
    // 7 × 168 + 6 × 18 = 1284. One pixel less drops straight to 4, although six columns need only
    // 1098: six or five would still take two rows, which four already fill better.
    EXPECT_EQ(widgets::colonnes_de_cartes(sept, 1284, 18), 7);
    EXPECT_EQ(widgets::colonnes_de_cartes(sept, 1283, 18), 4);
    EXPECT_EQ(widgets::colonnes_de_cartes(sept, 726, 18), 4);
    EXPECT_EQ(widgets::colonnes_de_cartes(sept, 725, 18), 3);
    EXPECT_EQ(widgets::colonnes_de_cartes(sept, 540, 18), 3);
    EXPECT_EQ(widgets::colonnes_de_cartes(sept, 539, 18), 2);
    // Without cards the answer is 1 whatever the width, so a caller never gets zero columns.
    EXPECT_EQ(widgets::colonnes_de_cartes({}, 0, 18), 1);
    EXPECT_EQ(widgets::colonnes_de_cartes({}, 5000, 18), 1);
}

TEST(GrilleDeCartes, SansCarte) {
    GrilleDeCartes g;
    EXPECT_EQ(g.nombre(), 0);
    // Zero means that nothing has been laid yet; laying an empty list, below, already brings it to
    // 1.
    EXPECT_EQ(g.colonnes, 0);
    EXPECT_EQ(g.minimumSizeHint().width(), 0);
    // The floor of 168 holds even without a card, while the size hint of the empty grid stays at
    // 0.
    EXPECT_EQ(g.largeur_minimale(), 168);
    EXPECT_EQ(g.grille->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(g.grille->horizontalSpacing(), 18);
    EXPECT_EQ(g.grille->verticalSpacing(), 18);
    // Under the default constraint, a top-level grid could not be made narrower than its present
    // row, and so would never reach the width at which it drops to fewer columns.
    EXPECT_EQ(g.grille->sizeConstraint(), QLayout::SetNoConstraint);
    g.poser({});
    EXPECT_EQ(g.colonnes, 1);
    EXPECT_EQ(g.grille->columnStretch(0), 1);
}

TEST(GrilleDeCartes, LesColonnesSuiventLaLargeur) {
    GrilleDeCartes g;
    montrer(g, 1000);
    g.poser(fausses({168, 168, 168, 168, 168}));
    EXPECT_EQ(g.nombre(), 5);
    EXPECT_EQ(g.colonnes, 5);
    // The minimum is that of one card, not of the five in the row: a parent may squeeze the grid
    // down to a single column.
    EXPECT_EQ(g.minimumSizeHint().width(), 168);
    for (const QWidget* c : g.cartes) EXPECT_EQ(c->parentWidget(), &g);

    g.resize(700, 300);  // four would fit, the rows stay balanced: three then two
    EXPECT_EQ(g.colonnes, 3);
    EXPECT_EQ(cellules(g), (QList<QPair<int, int>>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}}));
    for (int j = 0; j < 3; ++j) EXPECT_EQ(g.grille->columnStretch(j), 168) << j;
    // QGridLayout keeps the stretch of a column after its cards have left; unless reset to zero,
    // the two emptied columns would go on taking width.
    EXPECT_EQ(g.grille->columnStretch(3), 0);
    EXPECT_EQ(g.grille->columnStretch(4), 0);

    // Within the same count the layout is left alone.
    g.grille->setColumnStretch(0, 999);
    // The odd stretch of 999 serves as a witness: a new layout would write 168 over it, as happens
    // at 912 when the count changes.
    g.resize(600, 300);
    EXPECT_EQ(g.grille->columnStretch(0), 999);
    g.resize(911, 300);
    EXPECT_EQ(g.grille->columnStretch(0), 999);
    g.resize(912, 300);
    EXPECT_EQ(g.colonnes, 5);
    EXPECT_EQ(g.grille->columnStretch(0), 168);

    g.resize(400, 300);
    EXPECT_EQ(g.colonnes, 2);
    EXPECT_EQ(cellules(g), (QList<QPair<int, int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}}));
    g.resize(353, 300);
    EXPECT_EQ(g.colonnes, 1);
    EXPECT_EQ(cellules(g).last(), (QPair<int, int>{4, 0}));
}

TEST(GrilleDeCartes, LesBesoinsDeChaqueCarte) {
    GrilleDeCartes g;
    montrer(g, 2000);
    g.poser(fausses({100, 200, 168, 300, 168}));
    // A card that asks for 100 is counted at 168; larger needs are kept as they are.
    EXPECT_EQ(g.minimums(), (QList<int>{168, 200, 168, 300, 168}));
    EXPECT_EQ(g.largeur_minimale(), 300);
    EXPECT_EQ(g.minimumSizeHint().width(), 300);
    // Three columns need 300 + 200 + 168 + 36: the first holds the cards needing 168 and 300.
    g.resize(703, 300);
    // One pixel short of 704. In two columns the cards regroup, 168 in the first and 300 in the
    // second, which needs only 486.
    EXPECT_EQ(g.colonnes, 2);
    g.resize(704, 300);
    EXPECT_EQ(g.colonnes, 3);
    // Column stretches follow the needs of their cards.
    EXPECT_EQ(g.grille->columnStretch(0), 300);
    EXPECT_EQ(g.grille->columnStretch(1), 200);
    EXPECT_EQ(g.grille->columnStretch(2), 168);
    g.resize(50, 300);  // too narrow even for the widest: one column, never zero
    EXPECT_EQ(g.colonnes, 1);
}

TEST(GrilleDeCartes, SansLargeurPropreLaGrilleSuitSonParent) {
    QWidget parent;
    parent.resize(1000, 400);
    auto* g = new GrilleDeCartes(&parent);
    g->resize(0, 0);
    g->poser(fausses({168, 168, 168, 168, 168}));
    // The grid has no width of its own, so the parent's 1000 is used, which is more than the 912
    // that five columns need.
    EXPECT_EQ(g->colonnes, 5);
    GrilleDeCartes orpheline;
    orpheline.resize(0, 0);
    orpheline.poser(fausses({168, 168}));
    // With neither a width nor a parent to ask, the count falls back to one column.
    EXPECT_EQ(orpheline.colonnes, 1);
}

TEST(GrilleDeCartes, PoserRemplaceLesAnciennesCartesAvantTout) {
    theme::appliquer(app(), "sombre");
    GrilleDeCartes g;
    montrer(g, 1000);
    const QList<QWidget*> anciennes = {new widgets::CarteChiffre("Élèves", "1 204"),
                                       new widgets::CarteChiffre("Classes", "40")};
    g.poser(anciennes);
    // QPointer turns null when its widget is destroyed, which lets the test tell a detached card
    // from a deleted one without touching freed memory.
    QList<QPointer<QWidget>> gardes;
    for (QWidget* c : anciennes) gardes.append(c);
    const QList<QWidget*> nouvelles = fausses({168, 168, 168});
    g.poser(nouvelles);
    EXPECT_EQ(g.cartes, nouvelles);
    EXPECT_EQ(g.colonnes, 3);
    for (const auto& c : gardes) {
        // Still alive just after the replacement: the old cards are deleted later, so a pointer to
        // one stays valid until control returns to the event loop.
        ASSERT_FALSE(c.isNull());
        EXPECT_EQ(g.grille->indexOf(c.data()), -1);
        EXPECT_EQ(c->parent(), nullptr);  // detached at once, before any new card was laid
    }
    // No event loop runs here, so the pending deletions are carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& c : gardes) EXPECT_TRUE(c.isNull());
    EXPECT_EQ(g.grille->count(), 3);
}

TEST(GrilleDeCartes, LesCartesChiffresSeRangentAussi) {
    theme::appliquer(app(), "sombre");
    QWidget page;
    auto* disposition = new QVBoxLayout(&page);
    // Without margins the grid is exactly as wide as the page, so the widths set below can be
    // compared with the column thresholds.
    disposition->setContentsMargins(0, 0, 0, 0);
    auto* g = new GrilleDeCartes(&page);
    disposition->addWidget(g);
    QList<QWidget*> cartes;
    for (const char* libelle : {"Élèves", "Enseignants", "Classes", "Encaissé", "Impayés"}) {
        cartes.append(new widgets::CarteChiffre(libelle, "1 000"));
    }
    g->poser(cartes);
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.resize(1200, 500);
    page.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(g->colonnes, 5);
    for (QWidget* c : cartes) EXPECT_GE(c->width(), 168);
    page.resize(600, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(g->colonnes, 3);
    // QRect::bottom() and right() give the last pixel inside the card, hence the + 1 before the
    // gap of 18. In three columns, card 3 opens the second row, right under card 0.
    EXPECT_EQ(cartes[3]->y(), cartes[0]->geometry().bottom() + 1 + 18);
    EXPECT_EQ(cartes[1]->x(), cartes[0]->geometry().right() + 1 + 18);
}
