// CTest label: tableau
// Where a badge goes in a cell, and what the painter draws for badges and initials avatars.
#include "ui/kit/tableau.h"
#include "ui/kit/theme.h"

#include "soutien/impression.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTableWidget>

#include <optional>

using tableau::Cellule;
using tableau::Galet;

namespace {

// A font and a text whose advance is exactly `avance` pixels, as in the worked examples.
std::optional<std::pair<QFont, QString>> texte_de_largeur(int avance) {
    for (const char* mot : {"Payé", "Impayé", "Partiel", "En retard", "Annulée", "Validée", "Brouillon"}) {
        for (int taille = 6; taille <= 40; ++taille) {
            QFont police(QStringLiteral("DejaVu Sans"));
            police.setPixelSize(taille);
            if (QFontMetrics(police).horizontalAdvance(QString::fromUtf8(mot)) == avance)
                return std::pair{police, QString::fromUtf8(mot)};
        }
    }
    return std::nullopt;
}

// The colour `fond` laid over an opaque `dessous`.
QColor compose(const QColor& fond, const QColor& dessous) {
    const double a = fond.alphaF();
    return QColor::fromRgbF(fond.redF() * a + dessous.redF() * (1 - a), fond.greenF() * a + dessous.greenF() * (1 - a),
                            fond.blueF() * a + dessous.blueF() * (1 - a));
}

::testing::AssertionResult proche(const QColor& vu, const QColor& attendu) {
    const int ecart = std::max({std::abs(vu.red() - attendu.red()), std::abs(vu.green() - attendu.green()),
                                std::abs(vu.blue() - attendu.blue())});
    if (ecart <= 3) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "vu " << vu.name().toStdString() << ", attendu "
                                         << attendu.name().toStdString();
}

// One cell painted by the table's painter on a white image of the cell's size.
QImage peindre(QTableWidget& t, int rang, int colonne, int largeur = 200, int hauteur = 34) {
    QImage image(largeur, hauteur, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QStyleOptionViewItem option;
    option.initFrom(&t);
    option.rect = QRect(0, 0, largeur, hauteur);
    option.widget = &t;
    option.font = t.font();
    option.state = QStyle::State_Enabled;
    t.itemDelegate()->paint(&p, option, t.model()->index(rang, colonne));
    p.end();
    return image;
}

}  // namespace

TEST(Peintre, LesTroisExemplesDuGalet) {
    const auto mesure = texte_de_largeur(40);
    ASSERT_TRUE(mesure) << "aucun texte de 40 pixels";
    const auto& [police, texte] = *mesure;
    const QRect cellule(0, 100, 120, 34);  // integer centre 116: the badge spans 106 to 128

    const Galet aise = tableau::galet_dans(cellule, texte, police);
    EXPECT_EQ(aise.cadre, QRectF(10, 106, 73, 22));
    EXPECT_EQ(aise.texte, texte);
    EXPECT_TRUE(aise.point);

    const Galet serre = tableau::galet_dans(cellule, texte, police, true);
    EXPECT_EQ(serre.cadre, QRectF(10, 106, 62, 22));
    EXPECT_EQ(serre.texte, texte);
    EXPECT_FALSE(serre.point);

    // 60 px: the dot goes, then the text is elided to 54 - 22 = 32 px.
    const Galet etroit = tableau::galet_dans(QRect(0, 100, 60, 34), texte, police);
    const QString elide = QFontMetrics(police).elidedText(texte, Qt::ElideRight, 32);
    const int sans_point = std::min(54, QFontMetrics(police).horizontalAdvance(elide) + 22);
    EXPECT_EQ(etroit.texte, elide);
    EXPECT_NE(etroit.texte, texte);
    EXPECT_FALSE(etroit.point);
    EXPECT_EQ(etroit.cadre, QRectF(std::max(3, std::min(10, 60 - sans_point - 3)), 106, sans_point, 22));
    EXPECT_LE(etroit.cadre.right(), 60 - 3);
}

TEST(Peintre, CellulesEtroitesEtBadgeVide) {
    QFont police(QStringLiteral("DejaVu Sans"));
    police.setPixelSize(12);
    const Galet minuscule = tableau::galet_dans(QRect(50, 0, 20, 34), QStringLiteral("Impayée"), police);
    EXPECT_EQ(minuscule.cadre, QRectF(53, 6, 14, 22));
    EXPECT_FALSE(minuscule.point);
    EXPECT_LE(QFontMetrics(police).horizontalAdvance(minuscule.texte), 0);

    const Galet vide = tableau::galet_dans(QRect(0, 0, 200, 34), QString(), police);
    EXPECT_EQ(vide.cadre.width(), 33);
    EXPECT_TRUE(vide.point);

    // The contract both users rely on, over every width.
    for (const char* mot : {"", "Payé", "Partiellement payée en retard"}) {
        for (int w = 0; w <= 240; ++w) {
            for (bool serree : {false, true}) {
                const QRect cellule(7, 0, w, 34);
                const Galet g = tableau::galet_dans(cellule, QString::fromUtf8(mot), police, serree);
                EXPECT_EQ(g.cadre.height(), 22);
                EXPECT_GE(g.cadre.left(), 7 + 3);
                if (serree) {
                    EXPECT_FALSE(g.point);
                }
                if (g.point) {
                    EXPECT_EQ(g.cadre.left(), 7 + 10);
                    EXPECT_LE(g.cadre.right() - 7, w);
                } else {
                    EXPECT_LE(g.cadre.width(), std::max(0, w - 6)) << mot << " " << w;
                }
            }
        }
    }
}

TEST(Peintre, BadgeAvatarEtIcone) {
    theme::Theme const& t_ = theme::Theme::actuel();
    QTableWidget t;
    tableau::habiller(&t, {"Photo", "État", "Nom"});
    t.setRowCount(2);
    tableau::poser_cellule(&t, 0, 0, Cellule{.fixe = true, .initiales = "ADX"});
    tableau::poser_cellule(&t, 0, 1, Cellule{.texte = "Payé", .ton = "ok"});
    tableau::poser_cellule(&t, 0, 2, QStringLiteral("Awa"));
    // Initials beside a tone: the avatar wins.
    tableau::poser_cellule(&t, 1, 0, Cellule{.texte = "", .ton = "erreur", .initiales = "AD"});

    const QColor blanc(Qt::white);
    // The avatar: a circle of the accent background, 28 px wide, 10 px in, centred on the row.
    const QImage avatar = peindre(t, 0, 0);
    EXPECT_TRUE(proche(avatar.pixelColor(13, 16), compose(theme::couleur(t_.accent_fond), blanc)));
    EXPECT_TRUE(proche(avatar.pixelColor(35, 16), compose(theme::couleur(t_.accent_fond), blanc)));
    EXPECT_TRUE(proche(avatar.pixelColor(5, 16), blanc));
    EXPECT_TRUE(proche(avatar.pixelColor(42, 16), blanc));
    EXPECT_TRUE(proche(peindre(t, 1, 0).pixelColor(13, 16), compose(theme::couleur(t_.accent_fond), blanc)));

    // Once the photo arrives, Qt paints the cell: no circle.
    QPixmap photo(26, 26);
    photo.fill(Qt::white);
    t.item(0, 0)->setIcon(QIcon(photo));
    EXPECT_TRUE(proche(peindre(t, 0, 0).pixelColor(35, 16), blanc));

    // The badge: the tone's background from 10 px in, its dot 9 px further.
    const QImage badge = peindre(t, 0, 1);
    EXPECT_TRUE(proche(badge.pixelColor(12, 16), compose(theme::couleur(t_.ok_fond), blanc)));
    EXPECT_TRUE(proche(badge.pixelColor(21, 17), theme::couleur(t_.ok)));
    EXPECT_TRUE(proche(badge.pixelColor(6, 16), blanc));

    // In a tight column the same badge has no dot: it ends 11 px sooner.
    QFont pastille(t.font());
    pastille.setPointSizeF(9.5);
    pastille.setWeight(QFont::DemiBold);
    const int fin = 10 + QFontMetrics(pastille).horizontalAdvance(QStringLiteral("Payé")) + 33;
    EXPECT_TRUE(proche(badge.pixelColor(fin - 6, 16), compose(theme::couleur(t_.ok_fond), blanc)));
    t.setProperty("pastilles_serrees", QVariant::fromValue(QList<int>{1}));
    const QImage serre = peindre(t, 0, 1);
    EXPECT_TRUE(proche(serre.pixelColor(12, 16), compose(theme::couleur(t_.ok_fond), blanc)));
    EXPECT_TRUE(proche(serre.pixelColor(fin - 6, 16), blanc));

    // A plain cell: no badge background anywhere left of its text.
    EXPECT_TRUE(proche(peindre(t, 0, 2).pixelColor(6, 16), blanc));
}
