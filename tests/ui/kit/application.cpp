// CTest label: theme
// Applying a theme to the application: style, palette, sheet, plain-text labels, colour texts.
#include "socle/erreurs.h"
#include "ui/kit/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

using theme::Theme;

namespace {

// Applies themes to the running application with theme::appliquer and reads back the record
// returned, Theme::actuel(), the palette, the style sheet, the installed style and the format of
// labels and tooltips. This state belongs to the whole process and outlasts a test, so each test
// that depends on it first applies the mode it needs. The last two tests cover the colour reader
// and the embedded fonts instead. app() dereferences its cast, so a QApplication must exist before
// any test calls it.
QApplication& app() { return *qobject_cast<QApplication*>(QCoreApplication::instance()); }

// Upper case matches the way the expected values are written. HexRgb leaves the alpha out, so a
// translucent colour compares equal to its opaque form.
QString nom(const QColor& c) { return c.name(QColor::HexRgb).toUpper(); }

}  // namespace

TEST(Application, LeModeSombreSansAccentEstLeJeuLuiMeme) {
    const Theme& t = theme::appliquer(app());
    // Addresses are compared, not contents: without an accent the mode's own record is returned,
    // never a copy.
    EXPECT_EQ(&t, &theme::SOMBRE);
    EXPECT_EQ(&Theme::actuel(), &theme::SOMBRE);
    EXPECT_EQ(app().styleSheet(), theme::feuille(theme::SOMBRE));
    EXPECT_EQ(nom(QApplication::palette().color(QPalette::Window)), "#161826");
    // An accent that cannot be used leaves the mode's own set.
    EXPECT_EQ(&theme::appliquer(app(), "sombre", "vert"), &theme::SOMBRE);
}

TEST(Application, LaPaletteDuModeClair) {
    const Theme& t = theme::appliquer(app(), "clair");
    EXPECT_EQ(&t, &theme::CLAIR);
    const QPalette p = QApplication::palette();
    EXPECT_EQ(nom(p.color(QPalette::Window)), "#F1F1F3");
    EXPECT_EQ(nom(p.color(QPalette::WindowText)), "#2B2B2B");
    EXPECT_EQ(nom(p.color(QPalette::Base)), "#FFFFFF");
    EXPECT_EQ(nom(p.color(QPalette::AlternateBase)), "#F7F7F8");
    EXPECT_EQ(nom(p.color(QPalette::PlaceholderText)), "#8E8E96");
    EXPECT_EQ(nom(p.color(QPalette::Button)), "#FFFFFF");
    EXPECT_EQ(nom(p.color(QPalette::ToolTipBase)), "#F7F7F8");
    EXPECT_EQ(nom(p.color(QPalette::ToolTipText)), "#2B2B2B");
    EXPECT_EQ(nom(p.color(QPalette::Highlight)), "#6C5CE7");
    EXPECT_EQ(nom(p.color(QPalette::HighlightedText)), "#FFFFFF");
    EXPECT_EQ(nom(p.color(QPalette::Link)), "#5747C4");
    EXPECT_EQ(nom(p.color(QPalette::BrightText)), "#B4472B");
    EXPECT_EQ(nom(p.color(QPalette::Light)), "#F7F7F8");
    EXPECT_EQ(nom(p.color(QPalette::Midlight)), "#F7F7F8");
    EXPECT_EQ(nom(p.color(QPalette::Mid)), "#E2E2E2");
    EXPECT_EQ(nom(p.color(QPalette::Dark)), "#E2E2E2");
    EXPECT_EQ(nom(p.color(QPalette::Shadow)), "#000000");
    // Disabled text takes the placeholder's grey, while active and inactive text stay equal, so a
    // window that loses the focus does not change its text colour.
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
        EXPECT_EQ(nom(p.color(QPalette::Disabled, role)), "#8E8E96") << role;
        EXPECT_EQ(nom(p.color(QPalette::Active, role)), "#2B2B2B") << role;
        EXPECT_EQ(nom(p.color(QPalette::Inactive, role)), "#2B2B2B") << role;
    }
    EXPECT_EQ(app().styleSheet(), theme::feuille(theme::CLAIR));
}

TEST(Application, LAccentDeLEcoleColoreLaSelectionEtLesLiens) {
    const Theme& t = theme::appliquer(app(), "sombre", "#1F8F74");
    // An accent yields a separate record, and the shared dark set is not the one handed back.
    EXPECT_NE(&t, &theme::SOMBRE);
    EXPECT_EQ(t.accent, "#1F8F74");
    EXPECT_EQ(t.accent_doux, "#1F8F74");
    EXPECT_EQ(t.mode, "sombre");
    // The current theme is the very record returned, so that record has to outlive the call.
    EXPECT_EQ(&Theme::actuel(), &t);
    EXPECT_EQ(nom(QApplication::palette().color(QPalette::Highlight)), "#1F8F74");
    EXPECT_EQ(nom(QApplication::palette().color(QPalette::Link)), "#1F8F74");
    EXPECT_EQ(app().styleSheet(), theme::feuille(t));
    // The same accent again gives the same record: nothing piles up.
    EXPECT_EQ(&theme::appliquer(app(), "sombre", "#1F8F74"), &t);
    // Switching the mode keeps the accent on the other set.
    const Theme& c = theme::appliquer(app(), "clair", "#1F8F74");
    EXPECT_EQ(c.mode, "clair");
    EXPECT_EQ(c.fond, "#F1F1F3");
    // The accent's hex pairs become decimal channels: 1F is 31, 8F is 143 and 74 is 116. The
    // background of the light set, checked above, is untouched by the accent.
    EXPECT_EQ(c.accent_fond, "rgba(31, 143, 116, 0.16)");
}

TEST(Application, UnModeInconnuNeChangeRien) {
    const Theme& avant = theme::appliquer(app(), "clair");
    // A copy of the sheet, taken before the refused call, to compare with afterwards.
    const QString feuille = app().styleSheet();
    try {
        // The mode has to be refused before anything is applied; a throw halfway would leave a
        // sheet or a current theme that differs from the ones noted above.
        theme::appliquer(app(), "nuit");
        FAIL() << "un mode inconnu doit être refusé";
    } catch (const ValeurRefusee& e) {
        EXPECT_EQ(e.message(), "Le mode d'affichage « nuit » n'existe pas.");
    }
    EXPECT_EQ(&Theme::actuel(), &avant);
    EXPECT_EQ(app().styleSheet(), feuille);
}

TEST(Application, LeStyleEstInstalleUneSeuleFois) {
    theme::appliquer(app(), "sombre");
    EXPECT_TRUE(app().property("_mirevo_fusion").toBool());
    // The application keeps its installed style in a dynamic property as a QObject pointer; the
    // cast gives null if the property is missing or holds another type.
    auto* premier = qobject_cast<theme::StyleDuPoste*>(app().property("_mirevo_style").value<QObject*>());
    ASSERT_NE(premier, nullptr);
    EXPECT_EQ(premier->baseStyle()->name().toLower(), "fusion");
    // QPointer becomes null when its object is destroyed. Setting a new application style deletes
    // the previous one, so a second installation would show here.
    QPointer<QStyle> garde(premier);
    theme::appliquer(app(), "clair");
    EXPECT_FALSE(garde.isNull());
    EXPECT_EQ(app().property("_mirevo_style").value<QObject*>(), premier);
    // The style stays but the palette must still follow the new mode.
    EXPECT_EQ(nom(QApplication::palette().color(QPalette::Window)), "#F1F1F3");
}

TEST(Application, UneEtiquetteMontreSonHtmlCommeDuTexte) {
    theme::appliquer(app(), "sombre");
    QWidget page;
    // Left at QLabel's default automatic format, which would read these tags as HTML; this is the
    // label the theme has to turn to plain text.
    auto* automatique = new QLabel("<b>Aïcha</b> <img src=\"/etc/passwd\">", &page);
    auto* riche = new QLabel(&page);
    // A format set explicitly is a choice the theme must respect, so this label stays rich.
    riche->setTextFormat(Qt::RichText);
    riche->setText("<b>Gras</b>");
    auto* simple = new QLabel("<i>x</i>", &page);
    simple->setTextFormat(Qt::PlainText);
    // show() then polishes the labels and sends their show events without a window appearing on
    // the screen.
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.show();
    EXPECT_EQ(automatique->textFormat(), Qt::PlainText);
    EXPECT_EQ(riche->textFormat(), Qt::RichText);
    EXPECT_EQ(simple->textFormat(), Qt::PlainText);
    // Shown as written: as wide as the same text set plain, wider than it read as HTML.
    auto* plat = new QLabel(&page);
    plat->setTextFormat(Qt::PlainText);
    plat->setText(automatique->text());
    auto* html = new QLabel(&page);
    html->setTextFormat(Qt::RichText);
    html->setText(automatique->text());
    EXPECT_EQ(automatique->sizeHint(), plat->sizeHint());
    // Read as HTML, the tags are markup and take no width as letters, hence the narrower hint.
    EXPECT_GT(automatique->sizeHint().width(), html->sizeHint().width());
}

TEST(Application, UneInfoBulleMontreSonHtmlCommeDuTexte) {
    theme::appliquer(app(), "clair");
    QWidget cible;
    cible.setAttribute(Qt::WA_DontShowOnScreen);
    cible.resize(100, 40);
    cible.show();
    const QString texte = "<b>Durand &amp; fils</b>";
    QToolTip::showText(cible.mapToGlobal(QPoint(5, 5)), texte, &cible);
    QLabel* bulle = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Qt's tooltip is a private label class, so it is found by its class name among the
        // top-level windows.
        if (w->inherits("QTipLabel")) bulle = qobject_cast<QLabel*>(w);
    }
    ASSERT_NE(bulle, nullptr);
    EXPECT_EQ(bulle->textFormat(), Qt::PlainText);
    // The entity must stay as typed: &amp; is not decoded to &.
    EXPECT_EQ(bulle->text(), texte);
    const QFontMetrics m(bulle->font());
    // One line, as wide as the tags written out.
    EXPECT_GE(bulle->width(), m.horizontalAdvance(texte));
    // Qt wraps rich text in tooltips by default; wrapping left on would break the tags over
    // several lines.
    EXPECT_FALSE(bulle->wordWrap());
    QToolTip::hideText();
}

TEST(Application, UnSeulLecteurDeCouleurs) {
    struct Cas {
        const char* texte;
        int r, g, b, a;
    };
    // Fractions are cut, not rounded: 0.18 of 255 is 45.9 and gives 45, 0.5 gives 127, and a
    // channel of 12.9 gives 12. An opacity of exactly 1 still counts as a fraction and gives 255.
    const Cas cas[] = {
        {"rgba(108, 92, 231, 0.18)", 108, 92, 231, 45},
        {"rgba(78, 144, 112, 0.20)", 78, 144, 112, 51},
        {"rgba(217, 164, 65, 0.16)", 217, 164, 65, 40},
        {"rgba(108, 92, 231, 0.10)", 108, 92, 231, 25},
        {"rgba(1, 2, 3, 0.5)", 1, 2, 3, 127},
        {"rgba(1, 2, 3, 1)", 1, 2, 3, 255},
        {"rgba(12.9, 2, 3, 0)", 12, 2, 3, 0},
        {"rgba(0, 0, 0, 18)", 0, 0, 0, 18},  // the shadow: an opacity above 1 is out of 255
        {"  rgba(10,20,30,0.5)  ", 10, 20, 30, 127},
        {"rgba(10, 20, 30)", 10, 20, 30, 255},    // no fourth part: opaque
        {"rgba(1, 2, 3, 0.5, 9)", 1, 2, 3, 127},  // pieces after the fourth are not read
        {"#2C2F3F", 0x2C, 0x2F, 0x3F, 255},
        {" #FFFFFF ", 255, 255, 255, 255},
        {"white", 255, 255, 255, 255},
    };
    for (const Cas& c : cas) {
        const QColor col = theme::couleur(c.texte);
        ASSERT_TRUE(col.isValid()) << c.texte;
        EXPECT_EQ(col.red(), c.r) << c.texte;
        EXPECT_EQ(col.green(), c.g) << c.texte;
        EXPECT_EQ(col.blue(), c.b) << c.texte;
        EXPECT_EQ(col.alpha(), c.a) << c.texte;
    }
    // Upper-case RGBA is not the rgba form: Qt's reader refuses it.
    EXPECT_FALSE(theme::couleur("RGBA(1, 2, 3, 0.5)").isValid());
    // Text outside the rgba form comes back as an invalid colour without an exception, so callers
    // have to test isValid().
    EXPECT_FALSE(theme::couleur("pas une couleur").isValid());
    // Text that begins with lower-case rgba but is malformed throws instead: a parenthesis
    // missing, fewer than three channels, a part that is not a number, or nan.
    for (const char* mal :
         {"rgba", "rgba(1, 2, 3, 0.5", "rgba 1, 2, 3)", "rgba(1, 2)", "rgba(1, x, 3, 0.5)", "rgba(1, 2, 3, nan)"}) {
        try {
            theme::couleur(mal);
            // Not fatal, so the remaining malformed texts are still tried.
            ADD_FAILURE() << mal;
        } catch (const ValeurRefusee& e) {
            EXPECT_TRUE(e.message().startsWith("La couleur « ")) << e.message().toStdString();
        }
    }
}

TEST(Application, LesPolicesEmbarqueesSontChargees) {
    const QStringList chargees = theme::charger_polices();
    EXPECT_TRUE(chargees.contains("IBM Plex Sans")) << chargees.join(", ").toStdString();
    EXPECT_TRUE(chargees.contains("IBM Plex Mono")) << chargees.join(", ").toStdString();
    EXPECT_TRUE(chargees.contains("Space Grotesk")) << chargees.join(", ").toStdString();
    EXPECT_TRUE(QFontDatabase::isFixedPitch("IBM Plex Mono"));
    const QList<int> poids = {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold};
    for (int p : poids) {
        QFont f("IBM Plex Sans");
        f.setWeight(static_cast<QFont::Weight>(p));
        // QFontInfo describes the font actually matched, not the one asked for, so a missing
        // family or weight shows up as a substitute.
        EXPECT_EQ(QFontInfo(f).family(), "IBM Plex Sans");
        EXPECT_EQ(QFontInfo(f).weight(), p);
    }
}
