// CTest label: graphiques_genres
// The chart-kind dispatcher: each kind drawn by its factory, the conditional rows ("barres" with
// curves, "disque" by its number of parts) in their order, kinds compared letter case included,
// the single-series kinds reading pairs as far as labels and values go, in the first tone.
#include "ui/kit/souris.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLineSeries>
#include <QPieSeries>
#include <QStackedBarSeries>
#include <gtest/gtest.h>

namespace {

using namespace graphiques;
using Trio = series::Serie;

// The kinds of series a chart holds, in order, by their Qt class.
QStringList sortes(Toile* vue) {
    QStringList r;
    for (QAbstractSeries* s : vue->chart()->series()) r << QString::fromLatin1(s->metaObject()->className());
    return r;
}

QStringList couches(Toile* vue) {
    auto* y = qobject_cast<QBarCategoryAxis*>(vue->chart()->axes(Qt::Vertical).value(0));
    return y ? y->property("couches").toStringList() : QStringList{};
}

TEST(Dessiner, chaque_genre_par_sa_fabrique) {
    const QStringList mois{"Jan", "Fév", "Mars"};
    const std::vector<Trio> barres_{Trio{"Dû", {4, 5, 6}, "ok"}, Trio{"Payé", {1, 2, 3}, ""}};
    const std::vector<Trio> courbes{Trio{"Reste", {3, 3, 3}, ""}};
    struct Cas {
        const char* genre;
        bool avec_courbes;
        QStringList attendu;
    };
    const QString barre = "QBarSeries", ligne = "QLineSeries";
    const Cas cas[] = {
        {"barres", false, {barre}},
        {"barres", true, {barre, ligne}},
        {"groupees", true, {barre, ligne}},
        {"Barres", false, {barre}},
        {"empile", true, {"QStackedBarSeries", ligne}},
        {"empile_couche", true, {"QHorizontalStackedBarSeries"}},
        {"groupees_couche", false, {"QHorizontalBarSeries"}},
        {"repartition", false, {"QHorizontalBarSeries"}},
        {"tranches", false, {"QHorizontalBarSeries"}},
        {"disque", false, {"QPieSeries"}},
        {"Disque", false, {barre}},
        {"courbe", true, {ligne, "QAreaSeries"}},
        {"courbe", false, {ligne, ligne, "QAreaSeries"}},
        {"inconnu", false, {barre}},
    };
    for (const Cas& c : cas) {
        std::unique_ptr<Toile> vue(
            dessiner(c.genre, mois, barres_, c.avec_courbes ? courbes : std::vector<Trio>{}, "Titre", " F"));
        EXPECT_EQ(sortes(vue.get()), c.attendu) << c.genre << (c.avec_courbes ? " avec courbes" : "");
        EXPECT_EQ(vue->property("titre").toString(), "Titre");
    }
    // "barres" alone is one set, the first series; with curves, both sets and the legend.
    std::unique_ptr<Toile> seule(dessiner("barres", mois, barres_, {}, "Titre"));
    EXPECT_EQ(qobject_cast<QAbstractBarSeries*>(seule->chart()->series()[0])->barSets().size(), 1);
    EXPECT_EQ(seule->tsv, "\tTitre\nJan\t4\nFév\t5\nMars\t6");
    std::unique_ptr<Toile> groupee(dessiner("Disque", mois, barres_, {}, "Titre"));
    EXPECT_EQ(qobject_cast<QAbstractBarSeries*>(groupee->chart()->series()[0])->barSets().size(), 2);
    EXPECT_EQ(groupee->tsv, "\tDû\tPayé\nJan\t4\t1\nFév\t5\t2\nMars\t6\t3");
    // "courbe" with curves leaves the bars out.
    std::unique_ptr<Toile> courbe_(dessiner("courbe", mois, barres_, courbes));
    EXPECT_EQ(courbe_->tsv, "\tReste\nJan\t3\nFév\t3\nMars\t3");
    // "repartition" and "tranches" draw the same chart, in the order received.
    std::unique_ptr<Toile> r(dessiner("repartition", mois, barres_, {})), t(dessiner("tranches", mois, barres_, {}));
    EXPECT_EQ(couches(r.get()), (QStringList{"Mars", "Fév", "Jan"}));
    EXPECT_EQ(couches(t.get()), couches(r.get()));
    EXPECT_EQ(t->tsv, r->tsv);
}

TEST(Dessiner, le_disque_par_son_nombre_de_parts_et_les_couples) {
    const theme::Theme& th = theme::Theme::actuel();
    const QStringList cinq{"a", "b", "c", "d", "e"};
    const Trio parts{"Parts", {5, 1, 9, 2, 4}, "ok"};
    std::unique_ptr<Toile> quatre(
        dessiner("disque", cinq.mid(0, 4), {parts}, {}, {}, {}, nullptr, {"erreur", "alerte", "ok", "faible"}));
    auto* anneau = qobject_cast<QPieSeries*>(quatre->chart()->series().value(0));
    ASSERT_NE(anneau, nullptr);
    ASSERT_EQ(anneau->count(), 4);
    EXPECT_EQ(anneau->slices()[0]->color(), theme::couleur(th.erreur));
    std::unique_ptr<Toile> barres_(dessiner("disque", cinq, {parts}, {}, {}, {}, nullptr, {"erreur"}));
    auto* couchee = qobject_cast<QHorizontalBarSeries*>(barres_->chart()->series().value(0));
    ASSERT_NE(couchee, nullptr);
    EXPECT_EQ(couches(barres_.get()), (QStringList{"e", "d", "c", "b", "a"}));
    EXPECT_EQ(couchee->barSets()[0]->color(), theme::couleur(th.ok));
    // Three labels and two values make two pairs; four values and three labels, three.
    std::unique_ptr<Toile> court(dessiner("barres", {"a", "b", "c"}, {Trio{"n", {1, 2}, ""}}, {}));
    EXPECT_EQ(court->tsv, "\tValeur\na\t1\nb\t2");
    EXPECT_EQ(qobject_cast<QAbstractBarSeries*>(court->chart()->series()[0])->barSets()[0]->color(),
              theme::couleur(th.accent));
    std::unique_ptr<Toile> long_(dessiner("disque", {"a", "b", "c"}, {Trio{"n", {1, 2, 3, 4}, ""}}, {}));
    EXPECT_EQ(qobject_cast<QPieSeries*>(long_->chart()->series()[0])->count(), 3);
    // No series: the single-series kinds draw an empty chart.
    std::unique_ptr<Toile> vide(dessiner("barres", {"a"}, {}, {}));
    EXPECT_EQ(vide->tsv, "\tValeur");
}

}  // namespace
