// CTest label: graphiques
// The home screen's bar charts as they are drawn: the value axis in French number writing, scaled
// to thousands or millions with its title saying so, and the category labels never cut: one in
// as many as the room needs, counted from the last one, all of them again when the view widens.
#include "ui/kit/graphiques.h"
#include "regles/series/series.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QValueAxis>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using graphiques::Serie;

// The texts QtCharts draws, split by where they stand against the plot area.
struct Textes {
    QStringList valeurs;     // left of the plot: the value axis' labels, top to bottom
    QStringList categories;  // under the plot: the category labels, left to right
    QStringList tous;
};

Textes textes_dessines(QChartView* vue) {
    QCoreApplication::processEvents();
    const QRectF trace = vue->chart()->plotArea();
    std::vector<std::pair<QPointF, QString>> gauche, dessous;
    Textes t;
    for (QGraphicsItem* item : vue->scene()->items()) {
        auto* texte = dynamic_cast<QGraphicsTextItem*>(item);
        if (!texte || !texte->isVisible()) continue;
        // The raw text: a plain-text view would turn the narrow no-break spaces into spaces.
        const QString ecrit = texte->document()->toRawText();
        if (ecrit.trimmed().isEmpty()) continue;
        t.tous << ecrit;
        const QRectF r = texte->sceneBoundingRect();
        if (r.right() <= trace.left() + 1 && r.center().y() >= trace.top() - 8 &&
            r.center().y() <= trace.bottom() + 8 && r.height() < 2 * r.width())
            gauche.emplace_back(r.center(), ecrit);
        else if (r.top() >= trace.bottom() - 1)
            dessous.emplace_back(r.center(), ecrit);
    }
    std::sort(gauche.begin(), gauche.end(), [](const auto& a, const auto& b) { return a.first.y() < b.first.y(); });
    std::sort(dessous.begin(), dessous.end(), [](const auto& a, const auto& b) { return a.first.x() < b.first.x(); });
    for (const auto& [p, e] : gauche) t.valeurs << e;
    for (const auto& [p, e] : dessous) t.categories << e;
    return t;
}

std::unique_ptr<QChartView> montree(QWidget* w, int largeur) {
    std::unique_ptr<QChartView> vue(qobject_cast<QChartView*>(w));
    vue->resize(largeur, vue->height());
    vue->show();
    QCoreApplication::processEvents();
    return vue;
}

// Twelve months ending in January 2027, the largest value `plus_haut`.
Serie douze_mois(double plus_haut) {
    Serie s;
    for (int k = 0; k < 12; ++k) {
        const QDate mois = QDate(2027, 1, 1).addMonths(k - 11);
        s.emplace_back(series::libelle_mois(mois.year(), mois.month()), plus_haut * (k + 1) / 12.0);
    }
    return s;
}

// Fourteen days of whole counts, from 0 to 7.
Serie quatorze_jours() {
    Serie s;
    for (int k = 0; k < 14; ++k) s.emplace_back(QString::number(k + 1).rightJustified(2, '0') + "/01", k % 8);
    return s;
}

TEST(Graphiques, l_axe_des_valeurs_se_lit_en_francais_et_dit_son_echelle) {
    // Thousands grouped the French way; the chart's text engine draws the locale's narrow
    // no-break space as a space.
    const QString fine(QLatin1Char(' '));
    struct Cas {
        Serie serie;
        QStringList valeurs;  // the value axis' labels, from the top
        QString titre_axe;    // empty: none
    };
    const std::vector<Cas> cas = {
        {douze_mois(4196500), {"5,0", "4,0", "3,0", "2,0", "1,0", "0,0"}, "en millions"},
        {douze_mois(450000), {"600", "400", "200", "0"}, "en milliers"},
        {douze_mois(12500), {"15,0", "10,0", "5,0", "0,0"}, "en milliers"},
        {douze_mois(9999), {"15" + fine + "000", "10" + fine + "000", "5" + fine + "000", "0"}, {}},
        {quatorze_jours(), {"10", "8", "6", "4", "2", "0"}, {}},
    };
    for (const Cas& c : cas) {
        const double plus_haut = c.serie.back().second;
        auto vue = montree(graphiques::barres(c.serie, QStringLiteral("Douze derniers mois"), nullptr, 210), 600);
        const Textes t = textes_dessines(vue.get());
        EXPECT_EQ(t.valeurs, c.valeurs) << plus_haut << " : " << t.tous.join(" | ").toStdString();
        const bool titre =
            t.tous.contains(QStringLiteral("en milliers")) || t.tous.contains(QStringLiteral("en millions"));
        if (c.titre_axe.isEmpty()) {
            EXPECT_FALSE(titre) << plus_haut;
        } else
            EXPECT_TRUE(t.tous.contains(c.titre_axe)) << t.tous.join(" | ").toStdString();
        // The bars are drawn scaled, the tooltip keeps the exact value.
        auto* barres = qobject_cast<QBarSeries*>(vue->chart()->series().value(0));
        ASSERT_NE(barres, nullptr);
        QBarSet* ensemble = barres->barSets().value(0);
        const int dernier = static_cast<int>(c.serie.size()) - 1;
        // The mouse over the middle of the last bar, once the bars have grown.
        QTest::qWait(450);
        const QPointF milieu = vue->chart()->mapToPosition(QPointF(dernier, ensemble->at(dernier) / 2), barres);
        QToolTip::hideText();
        QTest::mouseMove(vue->viewport(), vue->mapFromScene(vue->chart()->mapToScene(milieu)));
        EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000));
        EXPECT_EQ(QToolTip::text(),
                  graphiques::_bulle_html(c.serie.back().first + QStringLiteral(" · Douze derniers mois : ") +
                                          graphiques::montant_long(plus_haut)));
        EXPECT_DOUBLE_EQ(ensemble->at(dernier), plus_haut / graphiques::_echelle({plus_haut}).first);
    }
    // A unit follows the scale's words.
    EXPECT_EQ(graphiques::titre_d_echelle(QStringLiteral("M"), QStringLiteral(" F")), QStringLiteral("en millions F"));
    EXPECT_EQ(graphiques::titre_d_echelle(QString(), QStringLiteral(" F")), QString());
}

TEST(Graphiques, l_echelle_des_valeurs) {
    struct Cas {
        std::vector<double> valeurs;
        double diviseur;
        QString suffixe;
    };
    const std::vector<Cas> cas = {{{}, 1.0, {}},           {{9999}, 1.0, {}},
                                  {{10000}, 1000.0, "k"},  {{-20000, 5}, 1000.0, "k"},
                                  {{999999}, 1000.0, "k"}, {{1000000}, 1000000.0, "M"}};
    for (const Cas& c : cas) {
        const auto [diviseur, suffixe] = graphiques::_echelle(c.valeurs);
        EXPECT_EQ(diviseur, c.diviseur);
        EXPECT_EQ(suffixe, c.suffixe);
    }
}

TEST(Graphiques, les_mois_se_lisent_en_entier_et_reviennent_quand_la_vue_s_elargit) {
    const Serie s = douze_mois(4196500);
    QStringList complets;
    for (const auto& [libelle, v] : s) complets << libelle;
    auto vue = montree(graphiques::barres(s, QStringLiteral("Douze derniers mois"), nullptr, 210), 330);
    // A card of the home screen at 1024 pixels: every month named, whole, in order (upright).
    Textes t = textes_dessines(vue.get());
    EXPECT_EQ(t.categories, complets) << t.tous.join(" | ").toStdString();
    for (const QString& c : t.categories) EXPECT_FALSE(c.contains(QChar(0x2026))) << c.toStdString();
    // Wide enough for all of them: every month again, in order.
    vue->resize(1000, vue->height());
    QCoreApplication::processEvents();
    t = textes_dessines(vue.get());
    EXPECT_EQ(t.categories, complets);
}

TEST(Graphiques, une_etiquette_sur_n_comptee_de_la_derniere) {
    const QStringList douze{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
    const auto blanc = [](int rang) { return QString(rang + 1, QLatin1Char(' ')); };
    QStringList deux = graphiques::_un_sur(douze, 2);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(deux.at(i), i % 2 == 1 ? douze.at(i) : blanc(i)) << i;
    QStringList decale = graphiques::_un_sur(douze, 2, 1);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(decale.at(i), i % 2 == 0 ? douze.at(i) : blanc(i)) << i;
    EXPECT_EQ(graphiques::_un_sur(douze, 3).filter(QRegularExpression("\\S")), (QStringList{"c", "f", "i", "l"}));
    EXPECT_EQ(graphiques::_un_sur(douze, 1), douze);
    EXPECT_TRUE(graphiques::_un_sur({}, 2).isEmpty());
    // A chart's axis holds distinct labels, escaped: the same month twice stays two bars.
    const theme::Theme& th = theme::Theme::actuel();
    std::unique_ptr<QBarCategoryAxis> axe(graphiques::_axe_categories({"août", "sept.", "<b>août</b>", "août"}, th));
    EXPECT_EQ(axe->count(), 4);
    EXPECT_EQ(axe->categories().at(2), QStringLiteral("&lt;b&gt;août&lt;/b&gt;"));
}

}  // namespace
