// CTest label: formules
#include "ui/kit/dessin_formules.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QThread>

#include <cmath>
#include <functional>

using dessin_formules::Boite;
using Genre = formules::Noeud::Genre;

namespace {

// Refusal and unreadable bytes both come back as a null QImage, so callers test isNull() before
// reading sizes or pixels.
QImage image_de(const QString& latex, const char* couleur = "#112233", double taille = 13.0, double dpi = 96.0,
                bool bloc = false) {
    const auto octets = dessin_formules::png(latex, QString::fromLatin1(couleur), taille, dpi, bloc);
    if (!octets) return {};
    return QImage::fromData(*octets, "PNG");
}

// A placed box with its rectangle and that of what it paints, on the page (points, y downwards).
struct Place {
    // Points into the tree handed to places_de, which must outlive any use of this pointer.
    // premier also relies on the address to recognise children.
    const Boite* boite;
    QRectF cadre;
    // Kept apart from cadre because the ink a box paints itself, such as a fraction bar or a root
    // sign, need not fill its frame.
    QRectF trace;
};

// Positions are relative to the parent, so origins add up on the way down: a child at x = 3 in a
// box at x = 5 lands at 8. The parent is pushed before its children, and premier depends on that
// order.
void parcourir(const Boite& b, QPointF origine, std::vector<Place>& places) {
    const QPointF ici = origine + QPointF(b.x, b.y);
    // y is the baseline, with hauteur above it and profondeur below. With a baseline at 10,
    // hauteur 7 and profondeur 2, the frame runs from 3 to 12.
    places.push_back({&b, QRectF(ici.x(), ici.y() - b.hauteur, b.largeur, b.hauteur + b.profondeur),
                      b.trace.boundingRect().translated(ici)});
    for (const Boite& e : b.enfants) parcourir(e, ici, places);
}

std::vector<Place> places_de(const Boite& racine) {
    std::vector<Place> places;
    parcourir(racine, QPointF(0, 0), places);
    return places;
}

// The first box of a kind, and the places of its children.
std::vector<Place> premier(const std::vector<Place>& places, Genre genre) {
    // Parents come first in the list, so the match is the outermost box of that kind on the
    // earliest branch. The result holds the box at index 0 and its children from index 1 in their
    // own order; it is empty when the kind is absent, hence the size assertions before indexing.
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (places[i].boite->genre != genre) continue;
        std::vector<Place> resultat{places[i]};
        for (const Boite& e : places[i].boite->enfants)
            for (const Place& p : places)
                if (p.boite == &e) resultat.push_back(p);
        return resultat;
    }
    return {};
}

// Slack in points for edges that are allowed to touch, where floating-point sums may differ in the
// last digits.
constexpr double EPS = 1e-6;

}  // namespace

TEST(Png, FractionIsATransparentImageInTheTextColour) {
    const auto octets = dessin_formules::png(QStringLiteral("\\frac{a}{b}"), QStringLiteral("#112233"), 13.0, 96.0);
    ASSERT_TRUE(octets);
    // The eight fixed bytes that open a PNG file.
    ASSERT_TRUE(octets->startsWith("\x89PNG\r\n\x1a\n"));
    // ARGB32 keeps colour unmultiplied by alpha, so a half-covered edge pixel can be compared with
    // the full text colour.
    const QImage image = QImage::fromData(*octets, "PNG").convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(image.hasAlphaChannel());
    for (const QPoint coin : {QPoint(0, 0), QPoint(image.width() - 1, 0), QPoint(0, image.height() - 1),
                              QPoint(image.width() - 1, image.height() - 1)})
        EXPECT_EQ(qAlpha(image.pixel(coin)), 0) << coin.x() << "," << coin.y();
    int encres = 0, opacite = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // A fully transparent pixel has no meaningful colour, so only inked ones are compared.
            if (qAlpha(p) == 0) continue;
            ++encres;
            opacite = std::max(opacite, qAlpha(p));
            // Anti-aliased edges keep the colour; only their opacity varies.
            EXPECT_EQ(qRgb(qRed(p), qGreen(p), qBlue(p)), qRgb(0x11, 0x22, 0x33)) << x << "," << y;
        }
    // The two thresholds rule out a blank image and one drawn so faintly that no stroke is nearly
    // opaque.
    EXPECT_GT(encres, 20);
    EXPECT_GT(opacite, 200);

    const QImage ab = image_de(QStringLiteral("ab"));
    ASSERT_FALSE(ab.isNull());
    // At the same size and resolution, a stacked fraction has to be taller than two letters on one
    // line.
    EXPECT_GT(image.height(), ab.height());

    const QImage double_ = image_de(QStringLiteral("\\frac{a}{b}"), "#112233", 13.0, 192.0);
    ASSERT_FALSE(double_.isNull());
    // Twice the dpi gives twice the pixels, with one pixel of slack because image sizes are whole
    // numbers.
    EXPECT_NEAR(double_.width(), 2 * image.width(), 1);
    EXPECT_NEAR(double_.height(), 2 * image.height(), 1);

    // A block formula is drawn larger; a larger size gives a larger image.
    EXPECT_GT(image_de(QStringLiteral("\\frac{a}{b}"), "#112233", 13.0, 96.0, true).height(), image.height());
    EXPECT_GT(image_de(QStringLiteral("\\frac{a}{b}"), "#112233", 26.0).width(), image.width());
}

TEST(Png, DrawsOnTheWindowThreadOnly) {
    EXPECT_TRUE(dessin_formules::disponible());
    // Both start true, so reading false later proves that the thread ran and wrote them.
    bool ailleurs = true, image_ailleurs = true;
    QThread* fil = QThread::create([&] {
        ailleurs = dessin_formules::disponible();
        image_ailleurs = dessin_formules::png(QStringLiteral("x"), QStringLiteral("#000000")).has_value();
    });
    fil->start();
    // wait() has to come before the delete and before the two captured locals are read, since the
    // other thread writes them by reference.
    fil->wait();
    delete fil;
    EXPECT_FALSE(ailleurs);
    EXPECT_FALSE(image_ailleurs);
    // These are the arguments just refused on the other thread: that refusal must not stick and
    // block the window thread.
    EXPECT_TRUE(dessin_formules::png(QStringLiteral("x"), QStringLiteral("#000000")));
}

TEST(Png, WhatLiesOutsideTheSubsetGivesNoImage) {
    // Several ways to be refused: environments, commands outside the subset, a double superscript,
    // an unclosed brace, a line break. Each gives no image at all rather than a partial one.
    for (const char* latex : {"\\begin{cases} x & y \\end{cases}", "\\boxed{x}", "x^2^3", "{a", "\\displaystyle",
                              "\\cancel{x}", "\\color{red} x", "a \\\\ b", "\\inconnue"})
        EXPECT_FALSE(dessin_formules::png(QString::fromLatin1(latex), QStringLiteral("#000000"))) << latex;
    // A valid formula is refused too when its colour cannot be read.
    EXPECT_FALSE(dessin_formules::png(QStringLiteral("x"), QStringLiteral("pas une couleur")));
    for (const char* latex : {"\\sum_{i=1}^{n} i^2", "\\sqrt[3]{x}", "\\left( \\frac{1}{2} \\right)", "\\vec{AB}",
                              "\\lim_{x \\to 0} \\frac{\\sin x}{x}", "\\mathbb{R}", "\\text{si } x \\le 0",
                              "\\int_0^1 f(x)\\,dx", "\\alpha \\in \\mathbb{N}", "x^{a^{b^{c}}}"})
        EXPECT_FALSE(image_de(QString::fromLatin1(latex)).isNull()) << latex;
}

TEST(Placer, LimitsGoUnderScriptsBesideRadicandsInside) {
    {
        const auto b = dessin_formules::placer(QStringLiteral("\\sum_{i=1}^{n} i^2"));
        ASSERT_TRUE(b);
        const auto places = places_de(*b);
        const auto lim = premier(places, Genre::Limites);
        // Four places are the Limites box, then its operator, lower limit and upper limit.
        ASSERT_EQ(lim.size(), 4u);
        // The operator is measured by its ink and the limits by their frames, so the check is that
        // limits clear the drawn sign.
        const QRectF op = lim[1].trace, bas = lim[2].cadre, haut = lim[3].cadre;
        EXPECT_GE(bas.top(), op.bottom() - EPS);
        EXPECT_LE(haut.bottom(), op.top() + EPS);
        // Together with the next check this proves horizontal overlap: the limit sits under the
        // sign, not beside it.
        EXPECT_LT(bas.left(), op.right());
        EXPECT_GT(bas.right(), op.left());
        const auto scr = premier(places, Genre::Scripts);
        // i^2 has no subscript, yet its slot still counts: 1 is the base, 2 the empty lower
        // script, 3 the superscript.
        ASSERT_EQ(scr.size(), 4u);
        EXPECT_GE(scr[3].cadre.left(), scr[1].cadre.right() - EPS);
        EXPECT_LT(scr[3].cadre.bottom(), scr[1].cadre.bottom());
        EXPECT_GE(scr[1].cadre.left(), lim[0].cadre.right() - EPS);
    }
    {
        const auto b = dessin_formules::placer(QStringLiteral("\\sqrt[3]{x}"));
        ASSERT_TRUE(b);
        const auto r = premier(places_de(*b), Genre::Racine);
        // The sign is the Racine box's own ink; its children are the radicand, then the index.
        ASSERT_EQ(r.size(), 3u);
        const QRectF signe = r[0].trace, radicande = r[1].cadre, indice = r[2].cadre;
        // The sign must reach past the radicand on the left, the right and the top, so that the
        // bar covers it.
        EXPECT_GT(radicande.left(), signe.left());
        EXPECT_LT(radicande.right(), signe.right());
        EXPECT_GT(radicande.top(), signe.top());
        EXPECT_LE(indice.right(), radicande.left());
        EXPECT_LT(indice.height(), radicande.height());
    }
    {
        const auto b = dessin_formules::placer(QStringLiteral("\\left( \\frac{1}{2} \\right)"));
        ASSERT_TRUE(b);
        const auto d = premier(places_de(*b), Genre::Delimite);
        // Both parentheses are the ink of the Delimite box itself, so its trace spans the pair and
        // the content is the only child.
        ASSERT_EQ(d.size(), 2u);
        const QRectF parentheses = d[0].trace, contenu = d[1].cadre;
        EXPECT_GE(parentheses.height(), contenu.height());
        EXPECT_LE(parentheses.left(), contenu.left());
        EXPECT_GE(parentheses.right(), contenu.right());
        // Stretched: taller than a parenthesis around a single letter.
        const auto simple =
            premier(places_de(*dessin_formules::placer(QStringLiteral("\\left( x \\right)"))), Genre::Delimite);
        // The tree behind simple was a temporary and is gone by now: only its copied rectangles
        // may be read, not its boite pointers.
        ASSERT_FALSE(simple.empty());
        EXPECT_GT(parentheses.height(), simple[0].trace.height() * 1.3);
    }
    {
        const auto b = dessin_formules::placer(QStringLiteral("\\vec{AB}"));
        ASSERT_TRUE(b);
        const auto a = premier(places_de(*b), Genre::Accent);
        // The arrow is the Accent box's own ink, above its single child, and must cover at least
        // 80 % of that child's width.
        ASSERT_EQ(a.size(), 2u);
        EXPECT_LE(a[0].trace.bottom(), a[1].cadre.top() + EPS);
        EXPECT_GE(a[0].trace.width(), 0.8 * a[1].cadre.width());
    }
    {
        const auto b = dessin_formules::placer(QStringLiteral("\\lim_{x \\to 0} \\frac{\\sin x}{x}"));
        ASSERT_TRUE(b);
        const auto places = places_de(*b);
        const auto lim = premier(places, Genre::Limites);
        // Still four places without an upper limit: the empty slot keeps its index, as for
        // scripts.
        ASSERT_EQ(lim.size(), 4u);
        EXPECT_GE(lim[2].cadre.top(), lim[1].trace.bottom() - EPS);
        EXPECT_LT(lim[2].cadre.height(), lim[1].cadre.height() * 1.2);
        const auto f = premier(places, Genre::Fraction);
        // The bar is the Fraction box's own ink; the numerator is child 1 and the denominator
        // child 2.
        ASSERT_EQ(f.size(), 3u);
        EXPECT_LE(f[1].cadre.bottom(), f[0].trace.top() + EPS);
        EXPECT_GE(f[2].cadre.top(), f[0].trace.bottom() - EPS);
        EXPECT_GE(f[1].cadre.left(), lim[0].cadre.right());
    }
}

TEST(Placer, ScriptsShrinkByLevelDownToTheThird) {
    const auto b = dessin_formules::placer(QStringLiteral("M^{M^{M^{M^{M}}}}"), 10.0);
    ASSERT_TRUE(b);
    std::vector<double> hauteurs;
    // The walk meets a base before its script, so the heights run from the outermost M to the
    // innermost.
    for (const Place& p : places_de(*b))
        if (p.boite->genre == Genre::Symbole) hauteurs.push_back(p.trace.height());
    ASSERT_EQ(hauteurs.size(), 5u);
    // From 10 points the sizes go 10, 7, 4.9, 3.43, and the fifth M stays at 3.43. The loop
    // therefore stops before index 4, which is checked for equality instead.
    for (std::size_t i = 1; i < 4; ++i) EXPECT_NEAR(hauteurs[i] / hauteurs[i - 1], 0.7, 0.01) << i;
    EXPECT_NEAR(hauteurs[4], hauteurs[3], 0.01);
}

// Binary signs get a medium space on each side, relations a thick one, in the text but not in
// scripts; a sign with nothing to bind is ordinary.
TEST(Placer, SpacesSignsAsTeXDoes) {
    const auto largeur = [](const char* latex) {
        const auto b = dessin_formules::placer(QString::fromUtf8(latex), 18.0);
        // A refused formula has a width of -1, which fails the comparison instead of dereferencing
        // nothing.
        return b ? b->largeur : -1.0;
    };
    const double a = largeur("a"), b = largeur("b"), plus = largeur("+"), egal = largeur("=");
    // TeX counts spaces in eighteenths of an em, so at 18 points a medium space is 4 points and a
    // thick one 5.
    const double moyenne = 18.0 * 4 / 18, epaisse = 18.0 * 5 / 18;
    // In a=+b the plus follows a relation and has nothing to bind on its left, so it adds no
    // space: only the two thick ones remain, 10 points over the bare pieces.
    const std::vector<std::pair<const char*, double>> cas = {
        {"a+b", a + plus + b + 2 * moyenne},
        {"+b", plus + b},
        {"a+", a + plus},
        {"a=b", a + egal + b + 2 * epaisse},
        {"a=+b", a + egal + plus + b + 2 * epaisse},
        {"(+b)", largeur("(") + plus + b + largeur(")")},
    };
    for (const auto& [latex, attendu] : cas) EXPECT_NEAR(largeur(latex), attendu, 1e-6) << latex;
    // In a script, the signs are close: the script is its pieces at 0.7 of the size, side by side.
    const auto script = dessin_formules::placer(QStringLiteral("x^{a+b}"), 18.0);
    ASSERT_TRUE(script);
    // Read straight from the tree, without the box itself at index 0: child 2 of the Scripts box
    // is the superscript that premier would give at index 3.
    EXPECT_NEAR(script->enfants.at(0).enfants.at(2).largeur, 0.7 * (a + plus + b), 1e-6);
}

TEST(Png, TheSameArgumentsDrawOnceUntilFiveHundredTwelveOthers) {
    const QString latex = QStringLiteral("\\frac{x}{y_0}");
    const QString couleur = QStringLiteral("#445566");
    // Other tests in the same process may have drawn already, so only differences from this count
    // are checked.
    const std::size_t avant = dessin_formules::dessins_effectues();
    const auto premiere = dessin_formules::png(latex, couleur, 11.0, 96.0, false);
    ASSERT_TRUE(premiere);
    EXPECT_EQ(dessin_formules::dessins_effectues(), avant + 1);
    EXPECT_EQ(dessin_formules::png(latex, couleur, 11.0, 96.0, false), premiere);
    EXPECT_EQ(dessin_formules::dessins_effectues(), avant + 1);
    // Each of the five arguments is part of the key.
    dessin_formules::png(latex + u' ', couleur, 11.0, 96.0, false);
    dessin_formules::png(latex, QStringLiteral("#445567"), 11.0, 96.0, false);
    dessin_formules::png(latex, couleur, 11.5, 96.0, false);
    dessin_formules::png(latex, couleur, 11.0, 192.0, false);
    dessin_formules::png(latex, couleur, 11.0, 96.0, true);
    EXPECT_EQ(dessin_formules::dessins_effectues(), avant + 6);
    // A refusal is memoised like an image.
    EXPECT_FALSE(dessin_formules::png(QStringLiteral("\\boxed{1}"), couleur, 11.0));
    EXPECT_FALSE(dessin_formules::png(QStringLiteral("\\boxed{1}"), couleur, 11.0));
    // The refusal counted once, on its first call; the second was answered from memory.
    EXPECT_EQ(dessin_formules::dessins_effectues(), avant + 7);
    // 511 others since its last use: still kept, and now the most recent again.
    for (int i = 0; i < 505; ++i)
        dessin_formules::png(QStringLiteral("x_{") + QString::number(i) + u'}', couleur, 11.0);
    // The others so far are 5 variants, 1 refusal and 505 scripts, 511 in all, so with this one
    // the memory holds 512. This hit also renews its rank, and the next count starts from here.
    EXPECT_EQ(dessin_formules::png(latex, couleur, 11.0, 96.0, false), premiere);
    EXPECT_EQ(dessin_formules::dessins_effectues(), avant + 7 + 505);
    // 512 others: dropped, drawn again, the same image.
    for (int i = 0; i < 512; ++i)
        dessin_formules::png(QStringLiteral("y_{") + QString::number(i) + u'}', couleur, 11.0);
    EXPECT_EQ(dessin_formules::dessins_effectues(), avant + 7 + 505 + 512);
    // premiere is the test's own copy, so this compares freshly drawn bytes with the first ones;
    // the extra drawing counted below proves that the entry had been dropped.
    EXPECT_EQ(dessin_formules::png(latex, couleur, 11.0, 96.0, false), premiere);
    EXPECT_EQ(dessin_formules::dessins_effectues(), avant + 7 + 505 + 512 + 1);
}
