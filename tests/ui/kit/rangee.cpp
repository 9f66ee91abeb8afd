// CTest label: graphiques
// The row of chart cards keeps one card per 340 pixels, the first one always, and shows the
// hidden ones again when it widens; what is not a widget in its layout is not a card.
#include "ui/kit/graphiques.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

using graphiques::Rangee;

QList<bool> visibles(const Rangee& r) {
    QList<bool> v;
    for (QWidget* c : r.cartes()) v << !c->isHidden();
    return v;
}

TEST(RangeeGraphiques, les_cartes_qui_tiennent) {
    QWidget fenetre;
    fenetre.resize(1500, 200);
    auto* rangee = new Rangee(&fenetre);
    auto* premiere = new QWidget;
    auto* deuxieme = new QWidget;
    rangee->ajouter(premiere, 3);
    rangee->ajouter(deuxieme, 2);
    // A stretch a caller adds is not a card.
    rangee->disposition->addStretch();
    auto* troisieme = new QWidget;
    rangee->ajouter(troisieme, 2);
    EXPECT_EQ(rangee->cartes(), (QList<QWidget*>{premiere, deuxieme, troisieme}));
    fenetre.show();
    const std::pair<int, QList<bool>> cas[] = {
        {1100, {true, true, true}},  {500, {true, false, false}}, {1, {true, false, false}},
        {679, {true, false, false}}, {680, {true, true, false}},  {1019, {true, true, false}},
        {1020, {true, true, true}},  {0, {true, true, true}},     {1100, {true, true, true}},
    };
    for (const auto& [largeur, attendu] : cas) {
        rangee->resize(largeur, 100);
        QCoreApplication::processEvents();
        EXPECT_EQ(visibles(*rangee), attendu) << largeur;
    }
    // Hidden by other code, shown again by the next distribution when it fits.
    premiere->hide();
    rangee->resize(400, 100);
    QCoreApplication::processEvents();
    EXPECT_FALSE(premiere->isHidden());
}

TEST(RangeeGraphiques, une_seule_carte_toujours_visible) {
    QWidget fenetre;
    fenetre.resize(6000, 200);
    auto* rangee = new Rangee(&fenetre);
    auto* seule = new QWidget;
    rangee->ajouter(seule);
    fenetre.show();
    for (int largeur : {1, 200, 339, 5000}) {
        rangee->resize(largeur, 100);
        QCoreApplication::processEvents();
        EXPECT_FALSE(seule->isHidden()) << largeur;
    }
    EXPECT_EQ(rangee->disposition->stretch(0), 1);
}

}  // namespace
