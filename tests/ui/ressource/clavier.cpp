// CTest label: markdown
// The Markdown field at 1024 × 600 from the keyboard alone (Tab order through the editor, the
// « Aperçu » toggle and the preview, each shown whole when it takes the keyboard and marked as
// having it, the preview scrolled by its keys), and the preview on a screen that doubles pixels
// (a child process whose platform scales by 2).
#include "soutien_markdown.h"

#include "soutien/enfant.h"

#include <QScrollBar>
#include <gtest/gtest.h>

#include <iostream>

using namespace soutien_markdown;

namespace {

// Whether the whole of `w` is shown (no part of it clipped by the scrolled form).
bool montre_en_entier(const QWidget* w) { return w->isVisible() && w->visibleRegion().boundingRect() == w->rect(); }

}  // namespace

TEST(ChampMarkdown, AuClavierSeulSurUnEcranDe1024Sur600) {
    FormulaireChapitre f(QSize(1024, 600));
    ASSERT_NE(f.champ, nullptr) << f.arret;
    ASSERT_EQ(f.poste.e->size(), QSize(1024, 600));
    formulaire::ChampMarkdown& champ = *f.champ;
    ASSERT_EQ(clavier(), champ.saisie);
    EXPECT_TRUE(montre_en_entier(champ.saisie));
    QString texte;
    for (int i = 1; i <= 14; ++i) texte += QStringLiteral("Ligne %1 : $u_{%1} = \\frac{1}{%1}$\n\n").arg(i);
    taper(texte);

    // Tab reaches the toggle, shown and marked; Space switches the preview on.
    const QImage bouton_sans = champ.bouton_apercu->grab().toImage();
    QTest::keyClick(clavier(), Qt::Key_Tab);
    ASSERT_EQ(clavier(), champ.bouton_apercu);
    EXPECT_TRUE(montre_en_entier(champ.bouton_apercu));
    EXPECT_NE(champ.bouton_apercu->grab().toImage(), bouton_sans);
    QTest::keyClick(clavier(), Qt::Key_Space);
    ASSERT_TRUE(champ.bouton_apercu->isChecked());
    ASSERT_TRUE(attendre([&] { return champ.apercu->isVisible(); }, 5000));
    EXPECT_EQ(champ.apercu->formules.size(), 14u);

    // Tab reaches the preview, scrolled into view; its keys move through the text.
    QTest::keyClick(clavier(), Qt::Key_Tab);
    ASSERT_EQ(clavier(), champ.apercu);
    QApplication::processEvents();
    EXPECT_TRUE(montre_en_entier(champ.apercu));
    const QImage apercu_avec = champ.apercu->grab().toImage();
    QScrollBar* barre = champ.apercu->verticalScrollBar();
    ASSERT_GT(barre->maximum(), 0);
    EXPECT_EQ(barre->value(), 0);
    const auto curseur_en_vue = [&] { return champ.apercu->viewport()->rect().contains(champ.apercu->cursorRect()); };
    QTest::keyClick(clavier(), Qt::Key_PageDown);
    const int apres_page = barre->value();
    EXPECT_GT(apres_page, 0);
    EXPECT_TRUE(curseur_en_vue());
    QTest::keyClick(clavier(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_GT(barre->value(), apres_page);
    EXPECT_TRUE(curseur_en_vue());
    QTest::keyClick(clavier(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_LT(barre->value(), apres_page);
    EXPECT_TRUE(curseur_en_vue());
    EXPECT_TRUE(champ.apercu->textCursor().atStart());

    // Tab leaves the preview for the next field; the preview no longer looks focused.
    QTest::keyClick(clavier(), Qt::Key_Tab);
    EXPECT_NE(clavier(), champ.apercu);
    ASSERT_NE(clavier(), nullptr);
    EXPECT_TRUE(f.formulaire->isAncestorOf(clavier()));
    EXPECT_NE(champ.apercu->grab().toImage(), apercu_avec);

    // Back by Shift+Tab to the toggle; Space switches the preview off.
    QTest::keyClick(clavier(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(clavier(), champ.apercu);
    QTest::keyClick(clavier(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(clavier(), champ.bouton_apercu);
    QTest::keyClick(clavier(), Qt::Key_Space);
    EXPECT_FALSE(champ.bouton_apercu->isChecked());
    EXPECT_FALSE(champ.apercu->isVisible());
}

// The field alone on a platform that doubles pixels: "$x$" typed, the preview switched on by a
// click; prints what the view and its image measure.
SCENARIO_ENFANT(apercu_double_densite) {
    QApplication app(argc, argv);
    formulaire::ChampMarkdown champ;
    champ.resize(500, 360);
    champ.show();
    QApplication::setActiveWindow(&champ);
    QApplication::processEvents();
    QTest::mouseClick(champ.saisie->viewport(), Qt::LeftButton);
    QTest::keyClicks(champ.saisie, QStringLiteral("Soit $\\frac{a}{b}$."));
    QTest::mouseClick(champ.bouton_apercu, Qt::LeftButton);
    const markdown::ApercuMarkdown& apercu = *champ.apercu;
    const auto images = images_de(apercu);
    if (images.size() != 1 || images[0].image.isNull()) return 3;
    const QString couleur = apercu.palette().color(QPalette::Text).name();
    const double taille = QFontInfo(apercu.document()->defaultFont()).pointSizeF();
    const auto a_192 = dessin_formules::png(QStringLiteral("\\frac{a}{b}"), couleur, taille, 192.0);
    const auto a_96 = dessin_formules::png(QStringLiteral("\\frac{a}{b}"), couleur, taille, 96.0);
    if (!a_192 || !a_96) return 4;
    const QImage image = images[0].image.convertToFormat(QImage::Format_ARGB32);
    std::cout << "rapport " << apercu.devicePixelRatioF() << " " << image.devicePixelRatio() << " "
              << (image == QImage::fromData(*a_192, "PNG").convertToFormat(QImage::Format_ARGB32)) << " "
              << image.width() << " " << QImage::fromData(*a_96, "PNG").width() << std::endl;
    return 0;
}

TEST(ChampMarkdown, SurUnEcranQuiDoubleLesPixelsLImageEstDessineeA192Points) {
    soutien::DossierTemporaire dossier;
    QProcessEnvironment env = soutien::environnement_enfant(dossier.chemin());
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    soutien::Enfant enfant(soutien::Enfant::moi_meme(), {QStringLiteral("--enfant=apercu_double_densite")}, env);
    const soutien::Issue issue = enfant.fin();
    ASSERT_TRUE(issue.termine);
    ASSERT_EQ(issue.code, 0) << issue.erreurs.constData();
    QStringList mots;
    for (const QString& l : QString::fromUtf8(issue.sortie).split(QLatin1Char('\n')))
        if (l.startsWith(QStringLiteral("rapport "))) mots = l.split(QLatin1Char(' '));
    ASSERT_EQ(mots.size(), 6) << issue.sortie.constData();
    EXPECT_EQ(mots[1], QStringLiteral("2"));               // the view's device pixel ratio
    EXPECT_EQ(mots[2], QStringLiteral("2"));               // the image's
    EXPECT_EQ(mots[3], QStringLiteral("1"));               // the very drawing of `png` at 192 dpi
    EXPECT_NEAR(mots[4].toInt(), 2 * mots[5].toInt(), 1);  // twice the pixels of 96 dpi
}
