// CTest label: grande_ecole_sans_delai
// A card's shadow in the light mode, kept while the card keeps its size: the window shows the very
// pixels Qt's own drop shadow gives the same cards (a card holding figure cards, each with its
// shadow), in a grab, and on screen within a few levels of blending, before and after a field is
// typed into and the cards resized.
#include "soutien/clavier_souris.h"
#include "soutien/theme_pose.h"
#include "ui/kit/widgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The window's picture as it was last put on screen.
QImage a_l_ecran(QWidget& fenetre) {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    return fenetre.screen()->grabWindow(fenetre.winId()).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage prise(QWidget& fenetre) { return fenetre.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// How many pixels of two pictures of one size differ by more than `ecart` levels in one channel
// (every pixel when the sizes differ).
long long differences(const QImage& a, const QImage& b, int ecart = 0) {
    if (a.size() != b.size()) return static_cast<long long>(a.width()) * a.height() + 1;
    long long n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int plus = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            n += plus > ecart ? 1 : 0;
        }
    return n;
}

// Qt's own drop shadow put on each card in place of the card's, with the same blur, offset and
// colour.
void ombres_de_qt(const std::vector<widgets::Carte*>& cartes) {
    for (widgets::Carte* c : cartes) {
        auto* sienne = qobject_cast<QGraphicsDropShadowEffect*>(c->graphicsEffect());
        ASSERT_NE(sienne, nullptr);
        auto* qt = new QGraphicsDropShadowEffect;
        qt->setBlurRadius(sienne->blurRadius());
        qt->setOffset(sienne->offset());
        qt->setColor(sienne->color());
        c->setGraphicsEffect(qt);
    }
}

}  // namespace

TEST(OmbreDeCarte, LaFenetreMontreLesPixelsDeLOmbreDeQt) {
    soutien::ThemePose clair(QStringLiteral("clair"));
    // The same window twice: with the cards' own shadows, then with Qt's.
    std::vector<QImage> vues[2];
    for (int tour = 0; tour < 2; ++tour) {
        SCOPED_TRACE(tour == 0 ? "l'ombre des cartes" : "l'ombre de Qt");
        QWidget fenetre;
        fenetre.resize(760, 460);
        auto* disposition = new QVBoxLayout(&fenetre);
        disposition->setContentsMargins(30, 30, 30, 30);
        auto* carte = new widgets::Carte(QStringLiteral("Projection"));
        auto* champ = new QLineEdit;
        carte->ajouter(champ);
        auto* rangee = new QHBoxLayout;
        std::vector<widgets::Carte*> cartes{carte};
        for (const char* libelle : {"Élèves", "Recettes", "Reste à encaisser"}) {
            auto* chiffre = new widgets::CarteChiffre(QString::fromUtf8(libelle), QStringLiteral("1 250"));
            rangee->addWidget(chiffre);
            cartes.push_back(chiffre);
        }
        carte->ajouter_rangee(rangee);
        disposition->addWidget(carte);
        auto* autre = new QLineEdit;
        disposition->addWidget(autre);
        if (tour == 1) ombres_de_qt(cartes);
        soutien::montrer(fenetre);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
        autre->setFocus();
        QApplication::processEvents();

        vues[tour].push_back(a_l_ecran(fenetre));
        // A field typed into (its focus then given back to the other field, whose caret is out
        // of the cards), then the window made narrower: the cards are laid out at a new size.
        champ->setFocus();
        QTest::keyClicks(champ, QStringLiteral("480"));
        autre->setFocus();
        QApplication::processEvents();
        vues[tour].push_back(a_l_ecran(fenetre));
        fenetre.resize(640, 460);
        QApplication::processEvents();
        vues[tour].push_back(a_l_ecran(fenetre));
        // A grab, and the screen after it.
        vues[tour].push_back(prise(fenetre));
        fenetre.update();
        vues[tour].push_back(a_l_ecran(fenetre));
    }
    ASSERT_EQ(vues[0].size(), vues[1].size());
    for (size_t i = 0; i < vues[0].size(); ++i) {
        SCOPED_TRACE(i);
        // The caret of the field outside the cards may be shown in one picture and not the other:
        // the field's band is left out.
        QImage a = vues[0][i];
        QImage b = vues[1][i];
        EXPECT_FALSE(a.isNull());
        const int bas = a.height() - 30 - 40;
        // On screen, the figure cards are drawn straight on the window where Qt draws them into a
        // picture of their own first: their text and edges blend a few levels apart.
        const int ecart = i == 3 ? 0 : 8;
        EXPECT_EQ(differences(a.copy(0, 0, a.width(), bas), b.copy(0, 0, b.width(), bas), ecart), 0);
    }
}
