// CTest label: kit
// The figure card: its rows, its tone, the fitting of its figure and its context menu.
#include "soutien/impression.h"
#include "soutien/theme_pose.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

using widgets::CarteChiffre;

namespace {

QApplication& app() { return *qobject_cast<QApplication*>(QCoreApplication::instance()); }

// Gives the widget real geometry without putting a window on the screen. The events must be
// processed before returning: the tests read widths, positions and fonts straight afterwards, and
// a pending layout would leave them stale.
void montrer(QWidget& w, QSize taille) {
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.resize(taille);
    w.show();
    QCoreApplication::processEvents();
}

// Width the label's text would take at another pixel size. The size is set on a copy of the font,
// so family and weight stay those of the label and the label itself is not disturbed; the result
// does not depend on the size it currently shows.
int avance(const QLabel* valeur, int taille) {
    QFont f = valeur->font();
    f.setPixelSize(taille);
    return QFontMetrics(f).horizontalAdvance(valeur->text());
}

QStringList entrees(QMenu* menu) {
    QStringList textes;
    for (QAction* a : menu->actions()) textes.append(a->isSeparator() ? QStringLiteral("—") : a->text());
    return textes;
}

// The whole text must match, and the first match wins. Null means there is no such entry; callers
// that chain trigger() count on the entry being there.
QAction* entree(QMenu* menu, const QString& texte) {
    for (QAction* a : menu->actions()) {
        if (a->text() == texte) return a;
    }
    return nullptr;
}

// A workspace that can open some screens and remembers what it was asked to open.
class FauxEspace : public QWidget, public widgets::Navigation {
public:
    // Both a widget and a Navigation, so a card placed under it can reach it through its parents.
    // The list given here is the whole of what can be opened; an empty one stands for a workspace
    // with no screen.
    explicit FauxEspace(QStringList codes) : codes_(std::move(codes)) {}
    void aller_a(const QString& code) override { ouverts.append(code); }
    QStringList codes_des_ecrans() const override { return codes_; }
    QStringList ouverts;

private:
    QStringList codes_;
};

}  // namespace

TEST(CarteChiffre, LesRangeesDUneCarteAvecUnite) {
    const theme::Theme& t = theme::appliquer(app(), "sombre");
    CarteChiffre carte("Net à payer — août", "248 500", "FCFA", "Virement émis le 28 août");
    EXPECT_EQ(carte.minimumWidth(), 168);
    // The heading is shown in capitals, while the copy entry of the menu gives the label back in
    // lower case after its first letter.
    EXPECT_EQ(carte.etiquette->text(), "NET À PAYER — AOÛT");
    EXPECT_EQ(carte.etiquette->objectName(), "Etiquette");
    EXPECT_TRUE(carte.etiquette->wordWrap());
    // No icon was passed, so the name comes from the label: this one gives a bar chart, "Impayés"
    // further down an hourglass.
    EXPECT_EQ(carte.pictogramme->nom, "bar-chart");
    EXPECT_EQ(carte.pictogramme->ton, "accent");
    EXPECT_EQ(carte.valeur->text(), "248 500");
    EXPECT_EQ(carte.valeur->textFormat(), Qt::PlainText);
    EXPECT_EQ(carte.valeur->objectName(), "Chiffre");
    EXPECT_EQ(carte.valeur->styleSheet(), "font-size: 30px;");
    EXPECT_EQ(carte.taille(), 30);
    EXPECT_EQ(carte.precision->objectName(), "SousTitre");
    EXPECT_EQ(carte.precision->text(), "Virement émis le 28 août");

    // corps: head row, figure row, precision.
    ASSERT_EQ(carte.corps->count(), 3);
    auto* tete = qobject_cast<QHBoxLayout*>(carte.corps->itemAt(0)->layout());
    auto* rangee = qobject_cast<QHBoxLayout*>(carte.corps->itemAt(1)->layout());
    // Either cast gives null if the item is not a horizontal layout, so the test has to stop here
    // before reading through them.
    ASSERT_TRUE(tete && rangee);
    EXPECT_EQ(tete->spacing(), 10);
    EXPECT_EQ(tete->itemAt(0)->widget(), carte.etiquette);
    EXPECT_EQ(tete->stretch(0), 1);
    EXPECT_EQ(tete->itemAt(0)->alignment(), Qt::AlignVCenter);
    EXPECT_EQ(tete->itemAt(1)->widget(), carte.pictogramme);
    EXPECT_EQ(tete->itemAt(1)->alignment(), Qt::AlignTop);
    EXPECT_EQ(rangee->spacing(), 7);
    ASSERT_EQ(rangee->count(), 3);
    EXPECT_EQ(rangee->itemAt(0)->widget(), carte.valeur);
    EXPECT_EQ(rangee->stretch(0), 0);
    auto* unite = qobject_cast<QLabel*>(rangee->itemAt(1)->widget());
    ASSERT_NE(unite, nullptr);
    EXPECT_EQ(unite->text(), "FCFA");
    EXPECT_EQ(unite->styleSheet(), "color: " + t.texte_faible + "; font-size: 16px;");
    EXPECT_EQ(unite->alignment(), Qt::AlignBottom);
    EXPECT_NE(rangee->itemAt(2)->spacerItem(), nullptr);
    EXPECT_EQ(rangee->stretch(2), 1);
    EXPECT_EQ(carte.corps->itemAt(2)->widget(), carte.precision);

    montrer(carte, QSize(320, 200));
    EXPECT_TRUE(carte.precision->isVisible());
    EXPECT_EQ(carte.valeur->font().pixelSize(), 30);
    EXPECT_EQ(unite->font().pixelSize(), 16);
    // With a unit the figure keeps the width of its text and the unit follows it.
    EXPECT_EQ(unite->x(), carte.valeur->geometry().right() + 1 + 7);
}

TEST(CarteChiffre, LeTonColoreLeChiffreSeulementQuandIlEstNomme) {
    const soutien::ThemePose clair("clair");
    const theme::Theme& t = clair.theme();
    CarteChiffre erreur("Impayés", "12", "", "", "erreur");
    EXPECT_EQ(erreur.valeur->styleSheet(), "font-size: 30px; color: " + t.erreur + ";");
    EXPECT_EQ(erreur.pictogramme->ton, "erreur");
    // "neutre" fades the figure but leaves the icon on the accent tone, so the two do not simply
    // share the tone passed in.
    CarteChiffre neutre("Impayés", "12", "", "", "neutre");
    EXPECT_EQ(neutre.valeur->styleSheet(), "font-size: 30px; color: " + t.texte_faible + ";");
    EXPECT_EQ(neutre.pictogramme->ton, "accent");
    CarteChiffre info("Impayés", "12", "", "", "info");
    EXPECT_EQ(info.valeur->styleSheet(), "font-size: 30px;");
    EXPECT_EQ(info.pictogramme->ton, "accent");
    CarteChiffre icone("Impayés", "12", "", "", "", "wallet2");
    EXPECT_EQ(icone.pictogramme->nom, "wallet2");
    EXPECT_EQ(CarteChiffre("Impayés", "12").pictogramme->nom, "hourglass-split");
}

TEST(CarteChiffre, SansUniteNiPrecision) {
    theme::appliquer(app(), "sombre");
    CarteChiffre carte("Élèves", "1 204");
    auto* rangee = qobject_cast<QHBoxLayout*>(carte.corps->itemAt(1)->layout());
    ASSERT_NE(rangee, nullptr);
    ASSERT_EQ(rangee->count(), 1);
    EXPECT_EQ(rangee->stretch(0), 1);
    // An ignored width and a zero minimum let the layout make the label narrower than its text.
    // With the text's own width as a floor, the label could not shrink and the fitting would not
    // see a lack of room.
    EXPECT_EQ(carte.valeur->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    EXPECT_EQ(carte.valeur->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    EXPECT_EQ(carte.valeur->minimumWidth(), 0);
    montrer(carte, QSize(300, 200));
    EXPECT_FALSE(carte.precision->isVisible());
}

TEST(CarteChiffre, LeChiffreRetrecitPourTenirDansSonEtiquetteEtRegrandit) {
    theme::appliquer(app(), "sombre");
    QWidget page;
    auto* disposition = new QVBoxLayout(&page);
    disposition->setContentsMargins(0, 0, 0, 0);
    auto* carte = new CarteChiffre("Encaissé", "12 345 678 901", "", "", "", "", &page);
    disposition->addWidget(carte);
    // Never resized yet: the size it was built with.
    EXPECT_EQ(carte->valeur->styleSheet(), "font-size: 30px;");

    montrer(page, QSize(900, 200));
    const int large = carte->valeur->width();
    ASSERT_GT(large, avance(carte->valeur, 30));
    EXPECT_EQ(carte->taille(), 30);

    int precedente = 30;
    // The widths go down, so the size must not go up from one step to the next. `precedente`
    // carries the last size and starts at the maximum.
    for (int largeur : {330, 300, 270, 240, 210, 190}) {
        page.resize(largeur, 200);
        // The layout passes the new width to the card and its label through events; read before
        // that, width and size would belong to the previous step.
        QCoreApplication::processEvents();
        const int place = carte->valeur->width();
        const int taille = carte->taille();
        EXPECT_LE(taille, precedente) << largeur;
        EXPECT_GE(taille, CarteChiffre::TAILLE_MIN) << largeur;
        EXPECT_EQ(carte->valeur->styleSheet(), "font-size: " + QString::number(taille) + "px;") << largeur;
        if (taille > CarteChiffre::TAILLE_MIN) {
            // The largest size that fits.
            EXPECT_LE(avance(carte->valeur, taille), place) << largeur;
            // At the maximum there is no larger size to rule out. Below it, say at 24, the text
            // must fit at 24 and overflow at 25.
            if (taille < CarteChiffre::TAILLE_MAX) {
                EXPECT_GT(avance(carte->valeur, taille + 1), place) << largeur;
            }
        } else {
            // Nothing from 30 down to 19 fits: 18, even if still too wide.
            EXPECT_GT(avance(carte->valeur, 19), place) << largeur;
        }
        precedente = taille;
    }
    EXPECT_EQ(carte->taille(), CarteChiffre::TAILLE_MIN);
    // The minimum wins over the fit: at a page width of 190 the text still overflows at 18, and
    // the size goes no lower.
    EXPECT_GT(avance(carte->valeur, 18), carte->valeur->width());

    page.resize(900, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(carte->taille(), 30);
    EXPECT_EQ(carte->valeur->styleSheet(), "font-size: 30px;");
}

TEST(CarteChiffre, LeMenuHorsDeLEspaceNOffreQueLesCopies) {
    theme::appliquer(app(), "sombre");
    CarteChiffre carte("Net à payer — août", "248 500", "FCFA");
    QMenu* menu = carte.menu_contextuel();
    EXPECT_EQ(menu->objectName(), "MenuContextuel");
    EXPECT_EQ(menu->parent(), &carte);
    EXPECT_EQ(entrees(menu), (QStringList{"Copier « 248 500 »", "Copier le libellé et la valeur"}));
    // The unit is not part of what is copied: "248 500" goes out without "FCFA".
    entree(menu, "Copier « 248 500 »")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "248 500");
    entree(menu, "Copier le libellé et la valeur")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Net à payer — août : 248 500");

    // The copied label keeps its first capital and lowers the rest, so an acronym loses its
    // capitals: "TVA" comes out as "tva".
    CarteChiffre sigle("Total TVA collectée", "1 000");
    entree(sigle.menu_contextuel(), "Copier le libellé et la valeur")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Total tva collectée : 1 000");
    // A figure changed after construction is what the menu copies.
    sigle.valeur->setText("2 000");
    EXPECT_TRUE(entree(sigle.menu_contextuel(), "Copier « 2 000 »"));
}

TEST(CarteChiffre, DansLEspaceLeMenuOuvreLEcranDuDetail) {
    theme::appliquer(app(), "sombre");
    FauxEspace espace({"accueil", "impayes", "r:absences", "absences", "r:eleves"});
    // An intermediate widget puts the workspace two levels above the card, so looking at the
    // direct parent would not be enough.
    auto* milieu = new QWidget(&espace);
    auto* impayes = new CarteChiffre("Impayés", "17", "", "", "", "", milieu);
    QMenu* menu = impayes->menu_contextuel();
    EXPECT_EQ(entrees(menu), (QStringList{"Voir le détail", "—", "Copier « 17 »", "Copier le libellé et la valeur"}));
    entree(menu, "Voir le détail")->trigger();
    EXPECT_EQ(espace.ouverts, QStringList{"impayes"});

    auto* absents = new CarteChiffre("Élèves absents", "4", "", "", "", "", milieu);
    entree(absents->menu_contextuel(), "Voir le détail")->trigger();
    // Both "r:absences" and "absences" can be opened; the label leads to the prefixed one.
    EXPECT_EQ(espace.ouverts.last(), "r:absences");
    // A label that leads to no openable screen: the copies alone.
    auto* recettes = new CarteChiffre("Produits", "3", "", "", "", "", milieu);
    EXPECT_EQ(entrees(recettes->menu_contextuel()).size(), 2);

    FauxEspace vide({});
    auto* seule = new CarteChiffre("Impayés", "17", "", "", "", "", &vide);
    EXPECT_EQ(entrees(seule->menu_contextuel()), (QStringList{"Copier « 17 »", "Copier le libellé et la valeur"}));
}

TEST(MenuContextuel, GestesEtSeparateurs) {
    QWidget parent;
    widgets::MenuContextuel menu(&parent);
    menu.separer();  // nothing yet: no separator
    EXPECT_TRUE(menu.actions().isEmpty());
    int appels = 0;
    // A menu text treats a single & as a shortcut marker, so it is doubled for display; the
    // property keeps the text as given.
    QAction* a = menu.geste("Pierre & Paul", [&appels] { ++appels; });
    EXPECT_EQ(a->text(), "Pierre && Paul");
    EXPECT_EQ(a->property("libelle").toString(), "Pierre & Paul");
    EXPECT_TRUE(a->isEnabled());
    EXPECT_TRUE(a->shortcut().isEmpty());
    // Two calls in a row leave one separator: one entry plus one separator make the two actions
    // counted.
    menu.separer();
    menu.separer();
    EXPECT_EQ(menu.actions().size(), 2);
    a->trigger();
    EXPECT_EQ(appels, 1);
    menu.geste("Échoue", [] { throw std::runtime_error("raté"); })->trigger();  // never escapes
    menu.ouvrir(QPoint(10, 10));
    EXPECT_FALSE(menu.isVisible());
}
