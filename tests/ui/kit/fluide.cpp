// CTest label: gestes
// The flow layout (lines broken greedily, each flush right, a height for each width) and the
// toolbar of the list screens built over it.
#include "ui/kit/widgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

#include <memory>

namespace {

// A host shown offscreen (its children count as shown) holding a flow layout.
struct Hote {
    Hote() : flux(new widgets::DispositionFluide(&widget)) {
        widget.setAttribute(Qt::WA_DontShowOnScreen);
        widget.resize(1000, 400);
        widget.show();
    }
    QWidget* boite(int largeur, int hauteur = 20) {
        auto* w = new QWidget(&widget);
        w->setFixedSize(largeur, hauteur);
        flux->addWidget(w);
        w->show();
        return w;
    }
    QWidget widget;
    widgets::DispositionFluide* flux;
};

}  // namespace

TEST(Fluide, VideOuToutCache) {
    Hote h;
    EXPECT_EQ(h.flux->heightForWidth(300), 0);
    EXPECT_EQ(h.flux->minimumSize(), QSize(-1, -1));
    EXPECT_EQ(h.flux->sizeHint(), QSize(-1, -1));
    EXPECT_TRUE(h.flux->hasHeightForWidth());
    EXPECT_EQ(h.flux->expandingDirections(), Qt::Orientations());
    h.flux->setGeometry(QRect(0, 0, 300, 100));

    QWidget* a = h.boite(100);
    QWidget* b = h.boite(120);
    a->hide();
    b->hide();
    EXPECT_EQ(h.flux->count(), 2);
    EXPECT_EQ(h.flux->heightForWidth(300), 0);
    EXPECT_EQ(h.flux->minimumSize(), QSize(-1, -1));
    const QRect avant = a->geometry();
    h.flux->setGeometry(QRect(0, 0, 300, 100));
    EXPECT_EQ(a->geometry(), avant);

    EXPECT_EQ(h.flux->itemAt(-1), nullptr);
    EXPECT_EQ(h.flux->itemAt(2), nullptr);
    EXPECT_EQ(h.flux->takeAt(2), nullptr);
    EXPECT_EQ(h.flux->takeAt(-1), nullptr);
    EXPECT_EQ(h.flux->count(), 2);
    EXPECT_EQ(h.flux->itemAt(1)->widget(), b);
}

TEST(Fluide, LargeursCalculees) {
    struct Cas {
        QList<int> largeurs;
        int largeur_du_cadre;
        QList<QPoint> positions;  // top-left of each item, in order
        int hauteur;
    };
    const QList<Cas> cas = {
        // 100 + 8 + 100 + 8 + 100 = 316, not greater than 316: one line.
        {{100, 100, 100}, 316, {{0, 0}, {108, 0}, {216, 0}}, 20},
        // At 315 the third goes down, the first line (208) starts at 107, the second at 215.
        {{100, 100, 100}, 315, {{107, 0}, {215, 0}, {215, 28}}, 48},
        {{100, 100}, 400, {{192, 0}, {300, 0}}, 20},
        // Wider than the frame: alone, on the left edge, keeping its width; the next goes down.
        {{500, 100}, 300, {{0, 0}, {200, 28}}, 48},
        // Width 0: each on its own line, on the left edge.
        {{40, 60}, 0, {{0, 0}, {0, 28}}, 48},
    };
    for (const Cas& c : cas) {
        Hote h;
        QList<QWidget*> boites;
        for (int l : c.largeurs) boites << h.boite(l);
        EXPECT_EQ(h.flux->heightForWidth(c.largeur_du_cadre), c.hauteur) << c.largeur_du_cadre;
        h.flux->setGeometry(QRect(0, 0, c.largeur_du_cadre, 0));
        for (int i = 0; i < boites.size(); ++i) {
            EXPECT_EQ(boites[i]->geometry(), QRect(c.positions[i], QSize(c.largeurs[i], 20)))
                << c.largeur_du_cadre << " #" << i;
        }
        EXPECT_EQ(h.flux->minimumSize().width(), *std::max_element(c.largeurs.begin(), c.largeurs.end()));
    }

    // The frame's own position is honoured.
    Hote h;
    QWidget* a = h.boite(100);
    h.flux->setGeometry(QRect(30, 40, 300, 10));
    EXPECT_EQ(a->geometry().topLeft(), QPoint(230, 40));
}

TEST(Fluide, HauteursCalculees) {
    Hote h;
    QWidget* haut = h.boite(100, 30);
    QWidget* bas = h.boite(100, 25);
    QWidget* seconde = h.boite(150, 24);
    QWidget* cache = h.boite(80, 90);
    cache->hide();
    // Lines of 30 and 24 with spacing 8: 62, the second line's top at 38.
    EXPECT_EQ(h.flux->heightForWidth(250), 62);
    h.flux->setGeometry(QRect(0, 0, 250, 62));
    EXPECT_EQ(haut->geometry(), QRect(42, 0, 100, 30));
    // Offset 2.5 goes to the larger whole pixel; the height is kept.
    EXPECT_EQ(bas->geometry(), QRect(150, 3, 100, 25));
    EXPECT_EQ(seconde->geometry(), QRect(100, 38, 150, 24));
    EXPECT_EQ(h.flux->minimumSize(), QSize(150, 30));
    EXPECT_EQ(h.flux->sizeHint(), h.flux->minimumSize());

    // Shown again, the hidden item takes room at the next pass.
    cache->show();
    // It joins the second line (150 + 8 + 80 = 238), which becomes 90 high.
    EXPECT_EQ(h.flux->heightForWidth(250), 30 + 8 + 90);
    EXPECT_EQ(h.flux->minimumSize(), QSize(150, 90));

    // An item without a widget takes part too; taken out, it leaves the list.
    h.flux->addItem(new QSpacerItem(60, 10));
    EXPECT_EQ(h.flux->count(), 5);
    std::unique_ptr<QLayoutItem> pris(h.flux->takeAt(4));
    ASSERT_TRUE(pris);
    EXPECT_EQ(pris->spacerItem()->sizeHint(), QSize(60, 10));
    EXPECT_EQ(h.flux->count(), 4);
}

TEST(Fluide, BarreOutilsGaucheEtDroite) {
    QWidget fenetre;
    fenetre.setAttribute(Qt::WA_DontShowOnScreen);
    auto* barre = new widgets::BarreOutils();
    auto* disposition = new QVBoxLayout(&fenetre);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->addWidget(barre);
    disposition->addStretch(1);
    auto fixe = [](int l) {
        auto* w = new QWidget();
        w->setFixedSize(l, 24);
        return w;
    };
    QWidget* recherche = fixe(200);
    QWidget* periode = fixe(100);
    barre->addWidget(recherche);
    barre->addWidget(periode, 5);
    barre->addStretch(1);
    barre->addStretch(3);  // a second one changes nothing
    QList<QWidget*> actions;
    for (int i = 0; i < 3; ++i) {
        actions << fixe(100);
        barre->addWidget(actions.last(), i);
    }
    QWidget* cachee = fixe(100);
    cachee->hide();
    barre->addWidget(cachee);

    EXPECT_EQ(barre->gauche()->count(), 2);
    EXPECT_EQ(barre->gauche()->itemAt(0)->widget(), recherche);
    EXPECT_EQ(barre->gauche()->itemAt(1)->widget(), periode);
    EXPECT_EQ(barre->flux()->count(), 4);
    EXPECT_EQ(barre->droite->layout(), barre->flux());
    EXPECT_EQ(barre->droite->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);

    // Wide: the actions on one line at the right end of the bar.
    fenetre.resize(1000, 300);
    fenetre.show();
    QApplication::processEvents();
    EXPECT_EQ(recherche->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(periode->x(), 208);
    EXPECT_EQ(actions[2]->mapTo(barre, QPoint(0, 0)).x(), 900);
    EXPECT_EQ(actions[0]->mapTo(barre, QPoint(0, 0)).x(), 900 - 216);
    EXPECT_EQ(barre->height(), 24);

    // Narrow: the actions wrap, each line flush right, and the bar grows in height.
    fenetre.resize(520, 300);
    QApplication::processEvents();
    // 520 - 308 left - 8 gap: 204 for the actions, one per line.
    EXPECT_EQ(barre->droite->width(), 204);
    EXPECT_EQ(barre->height(), 3 * 24 + 2 * 8);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(actions[i]->geometry(), QRect(104, i * 32, 100, 24)) << i;
    }

    // The hidden action shown joins a line, which starts further left.
    fenetre.resize(760, 300);
    QApplication::processEvents();
    EXPECT_EQ(actions[0]->geometry().topLeft(), QPoint(444 - 316, 0));
    cachee->show();
    QApplication::processEvents();
    EXPECT_EQ(actions[0]->geometry().topLeft(), QPoint(444 - 424, 0));
    EXPECT_EQ(barre->height(), 24);

    // setSpacing widens only the gaps of the left part.
    barre->setSpacing(20);
    QApplication::processEvents();
    EXPECT_EQ(periode->x(), 220);
    EXPECT_EQ(barre->droite->x(), 328);
    EXPECT_EQ(barre->flux()->espacement(), 8);
}
