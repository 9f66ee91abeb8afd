// CTest label: graphiques
// The chart view fits what it writes to its width, resized offscreen: every category label
// written, across or upright (and a histogram's classes written by their lower bounds), bar
// value labels shown or hidden, legends placed at the right, on top or at the bottom, a capped
// axis along the width given the tick count its room allows, lying labels cut on the right.
#include "commun.h"

#include "soutien/legende_entiere.h"

#include <QBarSeries>
#include <QBarSet>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QValueAxis>
#include <gtest/gtest.h>

namespace {

using namespace graphiques;
using namespace essais_graphiques;

Serie de_libelles(const QStringList& libelles) {
    Serie s;
    for (int i = 0; i < libelles.size(); ++i) s.emplace_back(libelles.at(i), 10.0 + i);
    return s;
}

QBarSeries* barres_de(QChartView* vue) { return qobject_cast<QBarSeries*>(vue->chart()->series().value(0)); }

TEST(AjustementGraphiques, chaque_categorie_nommee_en_travers_ou_debout_par_la_place) {
    polices();
    QStringList douze;
    for (int i = 1; i <= 12; ++i) douze << QStringLiteral("Classe%1").arg(i, 2, 10, QLatin1Char('0'));
    auto vue = montree(barres(de_libelles(douze), "Effectifs"), 400);
    QBarCategoryAxis* axe = axe_categories(vue->chart());
    ASSERT_NE(axe, nullptr);
    // 400 pixels: too narrow for the labels across their bars; every one named, upright.
    EXPECT_EQ(axe->categories(), douze);
    EXPECT_EQ(axe->labelsAngle(), -90);
    largeur(vue.get(), 700);
    EXPECT_EQ(axe->categories(), douze);
    // Wide enough: every label across again.
    largeur(vue.get(), 900);
    EXPECT_EQ(axe->categories(), douze);
    EXPECT_EQ(axe->labelsAngle(), 0);
    largeur(vue.get(), 400);
    EXPECT_EQ(axe->categories(), douze);
    EXPECT_EQ(axe->labelsAngle(), -90);
    // Narrower than a line of its type per bar: a smaller type, down to 6 points, still every one.
    largeur(vue.get(), 200);
    EXPECT_EQ(axe->categories(), douze);
    EXPECT_LT(axe->labelsFont().pointSizeF(), 8.0);
    EXPECT_GE(axe->labelsFont().pointSizeF(), 6.0);
    largeur(vue.get(), 900);
    EXPECT_EQ(axe->labelsFont().pointSizeF(), 8.0);
}

TEST(AjustementGraphiques, un_histogramme_etroit_passe_a_ses_bornes_basses) {
    polices();
    const QString tiret(QChar(0x2013));
    QStringList classes;
    for (int b = 0; b < 20; b += 2) classes << QString::number(b) + tiret + QString::number(b + 2);
    auto vue = montree(barres(de_libelles(classes), "Élèves", nullptr, HAUTEUR, {}, 0.95), 900);
    QBarCategoryAxis* axe = axe_categories(vue->chart());
    ASSERT_NE(axe, nullptr);
    axe->setProperty("abreges", _bornes_basses(classes));
    largeur(vue.get(), 899);
    EXPECT_EQ(axe->categories(), _affiches(classes));
    // Too narrow for the classes: their lower bounds, every one, across.
    largeur(vue.get(), 300);
    EXPECT_EQ(axe->categories(), (QStringList{"0", "2", "4", "6", "8", "10", "12", "14", "16", "18"}))
        << axe->categories().join('|').toStdString();
    EXPECT_EQ(axe->labelsAngle(), 0);
    largeur(vue.get(), 900);
    EXPECT_EQ(axe->categories(), _affiches(classes));
}

TEST(AjustementGraphiques, etiquettes_de_valeur_par_la_place_des_barres) {
    polices();
    // Twelve bars whose longest value has 3 characters need 22 pixels each: 344 − 80 = 264 = 12 × 22.
    Serie douze;
    for (int i = 0; i < 12; ++i) douze.emplace_back(QStringLiteral("m%1").arg(i), 100.0 + i);
    auto vue = montree(barres(douze, "Mois"), 344);
    QBarSeries* serie = barres_de(vue.get());
    ASSERT_NE(serie, nullptr);
    serie->setProperty("etiquettes", true);
    largeur(vue.get(), 343);
    EXPECT_FALSE(serie->isLabelsVisible());
    largeur(vue.get(), 344);
    EXPECT_TRUE(serie->isLabelsVisible());
    largeur(vue.get(), 343);
    EXPECT_FALSE(serie->isLabelsVisible());
    // Without the property, the labels are left as they are.
    serie->setProperty("etiquettes", false);
    serie->setLabelsVisible(true);
    largeur(vue.get(), 300);
    EXPECT_TRUE(serie->isLabelsVisible());
}

// A chart with one bar set per name and its legend shown, marked "souple" with `souple`.
std::unique_ptr<QChartView> legendee(const QStringList& noms, const QVariant& souple, int w) {
    const theme::Theme& th = theme::Theme::actuel();
    QChart* c = _graphique(QString(), th);
    auto* serie = new QBarSeries;
    for (const QString& n : noms) {
        auto* e = new QBarSet(n);
        *e << 3 << 4;
        serie->append(e);
    }
    c->addSeries(serie);
    c->createDefaultAxes();
    c->legend()->show();
    c->legend()->setProperty("souple", souple);
    return montree(_vue(c, th), w);
}

TEST(AjustementGraphiques, la_legende_se_place_par_la_place) {
    polices();
    {
        // A ring's legend of 8 characters needs 8 × 5.8 + 40 = 86.4 pixels beside 200 (narrow
        // letters: the name holds in the two fifths of the chart QtCharts gives a side legend).
        auto vue = legendee({"illicite", "Solde"}, QStringLiteral("anneau"), 287);
        EXPECT_EQ(vue->chart()->legend()->alignment(), Qt::AlignRight);
        largeur(vue.get(), 286);
        EXPECT_EQ(vue->chart()->legend()->alignment(), Qt::AlignBottom);
        largeur(vue.get(), 287);
        EXPECT_EQ(vue->chart()->legend()->alignment(), Qt::AlignRight);
    }
    {
        // Two names of 8 characters need 2 × (5.5 × 8 + 28) = 144 pixels across the top.
        auto vue = legendee({"Recettes", "Dépenses"}, true, 159);
        EXPECT_EQ(vue->chart()->legend()->alignment(), Qt::AlignRight);
        largeur(vue.get(), 160);
        EXPECT_EQ(vue->chart()->legend()->alignment(), Qt::AlignTop);
        largeur(vue.get(), 159);
        EXPECT_EQ(vue->chart()->legend()->alignment(), Qt::AlignRight);
    }
    {
        // A legend without the property, or hidden, never moves.
        auto vue = legendee({"Recettes", "Dépenses"}, QVariant(), 159);
        vue->chart()->legend()->setAlignment(Qt::AlignBottom);
        largeur(vue.get(), 600);
        EXPECT_EQ(vue->chart()->legend()->alignment(), Qt::AlignBottom);
        vue->chart()->legend()->setProperty("souple", true);
        vue->chart()->legend()->hide();
        largeur(vue.get(), 150);
        EXPECT_EQ(vue->chart()->legend()->alignment(), Qt::AlignBottom);
    }
}

// A ring of long names from the widest card to the narrowest: at the right while they hold there,
// under the ring in one line while they hold there, else listed under it; each drawn whole.
TEST(AjustementGraphiques, la_legende_de_l_anneau_dit_chaque_nom_entier) {
    polices();
    const Serie parts{{QStringLiteral("Fournitures"), 45.0},
                      {QStringLiteral("Électricité et eau"), 42.0},
                      {QStringLiteral("Entretien et réparations"), 13.0}};
    auto vue = montree(disque(parts, QStringLiteral("Par catégorie")), 900);
    QLegend* legende = vue->chart()->legend();
    EXPECT_EQ(legende->alignment(), Qt::AlignRight);
    EXPECT_TRUE(legende->isAttachedToChart());
    EXPECT_EQ(soutien::noms_coupes(vue.get()).toStdString(), "");
    const QMargins marges = vue->chart()->margins();
    bool liste = false;
    for (const int w : {700, 560, 450, 380, 320, 260, 230, 900}) {
        SCOPED_TRACE(w);
        largeur(vue.get(), w);
        EXPECT_EQ(soutien::noms_coupes(vue.get()).toStdString(), "");
        // Listed, the legend stands below the ring: the plot ends above it.
        if (!legende->isAttachedToChart()) {
            liste = true;
            EXPECT_LE(vue->chart()->plotArea().bottom(), legende->geometry().top());
        }
    }
    EXPECT_TRUE(liste) << "the narrowest cards list the names";
    // Wide again: at the right, attached, the chart's margins its own again.
    EXPECT_EQ(legende->alignment(), Qt::AlignRight);
    EXPECT_TRUE(legende->isAttachedToChart());
    EXPECT_EQ(vue->chart()->margins(), marges);
    // Six parts in a narrow card: one column, every name under the ring.
    const Serie six{{QStringLiteral("Cantine"), 30.0},   {QStringLiteral("Transport"), 20.0},
                    {QStringLiteral("Uniformes"), 15.0}, {QStringLiteral("Fournitures"), 15.0},
                    {QStringLiteral("Sorties"), 10.0},   {QStringLiteral("Bibliothèque"), 10.0}};
    auto etroite = montree(disque(six, QStringLiteral("Par poste")), 260, 320);
    EXPECT_FALSE(etroite->chart()->legend()->isAttachedToChart());
    EXPECT_EQ(soutien::noms_coupes(etroite.get()).toStdString(), "");
}

// Lying bars of percentages: the value axis along the width, capped; the categories along the height.
std::unique_ptr<QChartView> couchee(const QStringList& libelles, int w) {
    const theme::Theme& th = theme::Theme::actuel();
    QChart* c = _graphique(QString(), th);
    auto* serie = new QHorizontalBarSeries;
    auto* e = new QBarSet("Taux");
    for (int i = 0; i < libelles.size(); ++i) *e << 20.0 + 10 * i;
    serie->append(e);
    c->addSeries(serie);
    auto* y = new QBarCategoryAxis;
    y->append(_affiches(libelles));
    y->setProperty("couches", libelles);
    y->setLabelsFont(_police(th, 8));
    c->addAxis(y, Qt::AlignLeft);
    serie->attachAxis(y);
    QValueAxis* x = _axe_valeurs(80, th);
    _plafonner(x, " %", 0, 80);
    c->addAxis(x, Qt::AlignBottom);
    serie->attachAxis(x);
    return montree(_vue(c, th), w);
}

TEST(AjustementGraphiques, un_axe_de_pourcentages_en_largeur_prend_ses_graduations_par_la_place) {
    polices();
    // "100" is 3 characters: one tick per 43 pixels of plot, from 3 up to 6.
    auto vue = couchee({"6e A", "5e B"}, 240);
    auto* x = qobject_cast<QValueAxis*>(vue->chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->tickCount(), 3);
    const std::pair<int, int> cas[] = {{270, 5}, {400, 6}, {251, 3}, {252, 5}, {295, 6}, {294, 5}, {100, 3}};
    for (const auto& [w, ticks] : cas) {
        largeur(vue.get(), w);
        EXPECT_EQ(x->tickCount(), ticks) << w;
        EXPECT_EQ(x->max(), 100.0);
    }
}

TEST(AjustementGraphiques, les_libelles_couches_sont_coupes_a_droite) {
    polices();
    const QString e(QChar(0x2026));
    const QStringList libelles{"Fournitures de rentrée scolaire", "Frais de dossier et inscription", "Cantine"};
    auto vue = couchee(libelles, 500);
    QBarCategoryAxis* y = axe_categories(vue->chart(), Qt::Vertical);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->categories(), (QStringList{"Fournitures de rent" + e, "Frais de dossier et" + e, "Cantine"}));
    // Narrow: cut further on the right to two fifths of the view, never on the left.
    largeur(vue.get(), 200);
    const QStringList etroits = y->categories();
    ASSERT_EQ(etroits.size(), 3);
    EXPECT_TRUE(etroits.at(0).startsWith("Fourn") && etroits.at(0).endsWith(e)) << etroits.at(0).toStdString();
    EXPECT_LE(_largeur_texte(y->labelsFont(), etroits.at(0)), 200 * 0.4 - 4);
    largeur(vue.get(), 500);
    EXPECT_EQ(y->categories().at(0), "Fournitures de rent" + e);
}

}  // namespace
