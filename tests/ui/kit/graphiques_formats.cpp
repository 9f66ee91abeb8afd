// CTest label: graphiques
// The texts of the chart toolkit: amounts in short and exact form, lying labels cut by characters
// and by pixels, the copied figures, the lower bounds of histogram classes, and the capped axes.
#include "commun.h"

#include <QValueAxis>
#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>

namespace {

using namespace graphiques;

// The process's C locale set to French for the life of the object: a printf-family writer would
// then write a decimal comma or group digits its own way.
class LocaleFrancaise {
public:
    LocaleFrancaise() : avant_(std::setlocale(LC_ALL, nullptr)) {
        pose_ = std::setlocale(LC_ALL, "fr_FR.utf8") != nullptr;
    }
    ~LocaleFrancaise() { std::setlocale(LC_ALL, avant_.c_str()); }
    bool posee() const { return pose_; }

private:
    std::string avant_;
    bool pose_ = false;
};

QString fine(const char* texte) { return QString::fromUtf8(texte).replace(QLatin1Char('_'), QChar(0x202F)); }

TEST(FormatsGraphiques, montants_court_et_long) {
    LocaleFrancaise fr;
    ASSERT_TRUE(fr.posee());
    struct Cas {
        double valeur;
        const char* court;  // "_" stands for U+202F
        const char* long_;
    };
    const Cas cas[] = {
        {8000000, "8 M", "8_000_000"},
        {8500000, "8,5 M", "8_500_000"},
        {1250000, "1,2 M", "1_250_000"},
        {1350000, "1,4 M", "1_350_000"},
        {1960000, "2 M", "1_960_000"},
        {100000000, "100 M", "100_000_000"},
        {-2500000, "-2,5 M", "-2_500_000"},
        {999999, "1000 k", "999_999"},
        {450000, "450 k", "450_000"},
        {10500, "10 k", "10_500"},
        {12345, "12 k", "12_345"},
        {9999.5, "10_000", "9_999,50"},
        {1200, "1_200", "1_200"},
        {850, "850", "850"},
        {-4321.7, "-4_322", "-4_321,70"},
        {2.5, "2", "2,50"},
        {0.125, "0", "0,12"},
        {-0.4, "0", "-0,40"},
        {0, "0", "0"},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(montant_court(c.valeur), fine(c.court)) << c.valeur;
        EXPECT_EQ(montant_long(c.valeur), fine(c.long_)) << c.valeur;
    }
}

TEST(FormatsGraphiques, libelles_couches_coupes_par_caracteres) {
    const QString e(QChar(0x2026));
    EXPECT_EQ(_courts({"Fournitures de rentrée scolaire", "Frais de dossier et inscription"}),
              (QStringList{"Fournitures de rent" + e, "Frais de dossier et" + e}));
    // A cut that ends on a space loses it before the ellipsis; exactly `taille` stays whole.
    EXPECT_EQ(_courts({"abcd efgh", "abcdefgh"}, 6), (QStringList{"abcd" + e, "abcde" + e}));
    EXPECT_EQ(_courts({"abcdef"}, 6), QStringList{"abcdef"});
    // Equal results and equal labels are padded until distinct.
    EXPECT_EQ(_courts({"Classe de 6e A section bilingue", "Classe de 6e A section internationale"}),
              (QStringList{"Classe de 6e A sect" + e, "Classe de 6e A sect" + e + " "}));
    EXPECT_EQ(_courts({"Eau", "Eau", "Eau"}), (QStringList{"Eau", "Eau ", "Eau  "}));
    // Code points, not UTF-16 units: four mathematical letters are four characters.
    const QString gothique = QString::fromUcs4(U"\U0001D504\U0001D505\U0001D507\U0001D508");
    EXPECT_EQ(_courts({gothique}, 4), QStringList{gothique});
    EXPECT_EQ(_courts({gothique}, 3), QStringList{QString::fromUcs4(U"\U0001D504\U0001D505") + e});
    EXPECT_TRUE(_courts({}).isEmpty());
}

TEST(FormatsGraphiques, libelles_couches_coupes_par_pixels) {
    essais_graphiques::polices();
    const QFont police = _police(theme::Theme::actuel(), 8);
    const QString e(QChar(0x2026));
    const double place = _largeur_texte(police, QStringLiteral("Fournitures") + e);
    const QStringList r =
        _courts_en_pixels({"Fournitures de bureau", "Fournitures de rentrée", "Eau", "ab  "}, police, place);
    ASSERT_EQ(r.size(), 4);
    // Two labels that differ after the cut stay distinct; each fits the room.
    EXPECT_EQ(r.at(0), "Fournitures" + e);
    EXPECT_EQ(r.at(1), "Fournitures" + e + " ");
    EXPECT_EQ(r.at(2), "Eau");
    EXPECT_EQ(r.at(3), "ab  ");
    // Three characters at least, with the ellipsis even when it does not fit.
    EXPECT_EQ(_courts_en_pixels({"Électricité"}, police, 1.0), QStringList{"Éle" + e});
    EXPECT_EQ(_largeur_texte(police, QString()), 8.0);
}

TEST(FormatsGraphiques, chiffres_copies) {
    EXPECT_EQ(_tsv({"Janvier", "Février", "Mars"}, {{"Espèces", {1250000, 3, 12.5}}, {"Chèque", {0.125}}}),
              QStringLiteral("\tEspèces\tChèque\nJanvier\t1250000\t0.12\nFévrier\t3\t0\nMars\t12.50\t0"));
    EXPECT_EQ(_tsv({"a", "b", "c", "d"}, {{"x", {7.0, -0.0, -1234.567, 7.5, 99}}}),
              QStringLiteral("\tx\na\t7\nb\t0\nc\t-1234.57\nd\t7.50"));
    EXPECT_EQ(_tsv({}, {{"x", {1}}, {"y", {}}}), QStringLiteral("\tx\ty"));
    EXPECT_EQ(_tsv({"a", "b"}, {}), QStringLiteral("\na\nb"));
    // A tab or a line feed in a name would shift the cells: one writer with the series' record.
    series::Donnees d;
    d.libelles = {"6e\tA", "5e\nB"};
    d.barres.push_back(series::Serie{"Élè\tves", {1, 2.5}, {}});
    EXPECT_EQ(_tsv(d.libelles, {{d.barres[0].nom, d.barres[0].valeurs}}), d.tsv());
    EXPECT_FALSE(d.tsv().endsWith(QLatin1Char('\n')));
}

TEST(FormatsGraphiques, bornes_basses_des_classes) {
    const QString t(QChar(0x2013));
    EXPECT_EQ(_bornes_basses({"8" + t + "10", "10" + t + "12", "12" + t + "14"}), (QStringList{"8", "10", "12"}));
    EXPECT_EQ(_bornes_basses({"16 " + t + " 18"}), QStringList{"16"});
    for (const QStringList& refuse :
         {QStringList{"8-10", "10" + t + "12"}, QStringList{"10" + t + "12", "10" + t + "14"},
          QStringList{"0" + t + "2", "20 et plus"}, QStringList{t + "5"}, QStringList{}})
        EXPECT_TRUE(_bornes_basses(refuse).isEmpty()) << refuse.join('|').toStdString();
}

TEST(FormatsGraphiques, axe_plafonne) {
    const theme::Theme& th = theme::Theme::actuel();
    struct Cas {
        QString unite;
        double minimum, maximum;
        bool plafonne;
        double haut;
        int graduations;
    };
    const Cas cas[] = {
        {" %", 0, 100, true, 100, 6}, {"%", 3, 40, true, 100, 6},  {" %", 0, 104, false, 0, 0},
        {" %", -1, 50, false, 0, 0},  {"/20", 0, 20, true, 20, 5}, {" F", 0, 50, false, 0, 0},
    };
    for (const Cas& c : cas) {
        std::unique_ptr<QValueAxis> axe(_axe_valeurs(c.maximum, th));
        const double haut = axe->max();
        const int ticks = axe->tickCount();
        _plafonner(axe.get(), c.unite, c.minimum, c.maximum);
        if (c.plafonne) {
            EXPECT_EQ(axe->min(), 0.0) << c.unite.toStdString();
            EXPECT_EQ(axe->max(), c.haut);
            EXPECT_EQ(axe->tickCount(), c.graduations);
            EXPECT_EQ(axe->labelFormat(), QStringLiteral("%.0f"));
            EXPECT_FALSE(axe->property("graduations").toList().isEmpty());
        } else {
            EXPECT_EQ(axe->max(), haut) << c.unite.toStdString() << " " << c.maximum;
            EXPECT_EQ(axe->tickCount(), ticks);
            EXPECT_FALSE(axe->property("graduations").isValid());
        }
    }
}

TEST(FormatsGraphiques, cadre_et_echappement) {
    const theme::Theme& th = theme::Theme::actuel();
    EXPECT_EQ(_echappe("Dupont & fils <b>l'atelier</b>"), "Dupont &amp; fils &lt;b&gt;l'atelier&lt;/b&gt;");
    EXPECT_EQ(_affiches({"   ", "a<b"}), (QStringList{"   ", "a&lt;b"}));
    std::unique_ptr<QChart> sans(_graphique(QString(), th));
    EXPECT_TRUE(sans->title().isEmpty());
    EXPECT_FALSE(sans->legend()->isVisible());
    EXPECT_EQ(sans->margins(), QMargins(10, 4, 22, 4));
    std::unique_ptr<QChart> avec(_graphique("a < b", th));
    EXPECT_EQ(avec->title(), "a &lt; b");
    EXPECT_EQ(_police(th, 8, true).families(), theme::familles(th.police_chiffre));
    EXPECT_EQ(_police(th).pointSize(), 9);
}

}  // namespace
