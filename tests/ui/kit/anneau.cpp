// CTest label: graphiques_barres
// The ring takes its tones when it has one per part, the theme's tints otherwise; its parts name
// themselves whole, percentages included; the tints and tones come from the theme only.
#include "souris.h"

#include <QPieSeries>
#include <QPieSlice>
#include <QSignalSpy>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

using namespace graphiques;
using namespace essais_barres;

// Draws rings through disque and a grouped bar chart through dessiner, then reads the resulting
// chart objects back: slice colours, labels, the tsv text, the tooltip and the clic signal. The
// expected colours are mostly taken from Theme::actuel(), so they follow the theme in force.
// couleurs lists the slice colours in slice order and needs a pie series as the chart's first
// series.
QList<QColor> couleurs(Toile* vue) {
    QList<QColor> r;
    for (QPieSlice* p : qobject_cast<QPieSeries*>(vue->chart()->series()[0])->slices()) r << p->color();
    return r;
}

TEST(AnneauGraphiques, tons_et_pourcentages_des_parts) {
    const theme::Theme& th = theme::Theme::actuel();
    const auto c = [](const QString& x) { return theme::couleur(x); };
    std::unique_ptr<Toile> deux(disque({{"a", 1}, {"b", 3}}, {}, nullptr, {}, {"ok", "alerte"}));
    EXPECT_EQ(couleurs(deux.get()), (QList<QColor>{c(th.ok), c(th.alerte)}));
    // Two tones for three parts are dropped as a whole: the first part takes the accent, not "ok",
    // and the others follow by rank.
    std::unique_ptr<Toile> trois(disque({{"a", 1}, {"b", 3}, {"c", 2}}, {}, nullptr, {}, {"ok", "alerte"}));
    EXPECT_EQ(couleurs(trois.get()), (QList<QColor>{c(th.accent), c(th.ok), c(th.alerte)}));
    // The total is zero here, so a share has no quotient to show; each label must still end in 0
    // %.
    std::unique_ptr<Toile> zeros(disque({{"a", 0}, {"b", 0}}));
    for (QPieSlice* p : qobject_cast<QPieSeries*>(zeros->chart()->series()[0])->slices())
        EXPECT_TRUE(p->label().endsWith(" · 0 %")) << p->label().toStdString();
    EXPECT_EQ(zeros->chart()->legend()->property("souple").toString(), "anneau");
    // Raw values, not percentages, with an empty first header cell and no newline at the end.
    EXPECT_EQ(deux->tsv, "\tValeur\na\t1\nb\t3");
}

TEST(AnneauGraphiques, une_part_se_nomme_entiere) {
    polices();
    auto vue = montree(disque({{"6e A · Collège <Nord> & Sud", 3}}, {}, nullptr, " F"), 420, 320);
    vue->rendre_cliquable();
    QSignalSpy clics(vue.get(), &Toile::clic);
    // One part is the whole ring: any point of its band.
    const QRectF zone = vue->chart()->plotArea();
    const double cote = std::min(zone.width(), zone.height());
    // The point must fall between the hole and the outer edge: with a shorter side of 200 it lies
    // 62 above the centre. Resizing the ring can make the hover and the click miss.
    const QPointF dans_la_bande = zone.center() - QPointF(0, cote * 0.31);
    const QPoint p = vue->mapFromScene(vue->chart()->mapToScene(dans_la_bande));
    QTest::mouseMove(vue->viewport(), p);
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(),
              _bulle_html("6e A · Collège <Nord> & Sud : 3 F (100 %)\nCliquer pour filtrer le tableau"));
    cliquer(vue.get(), p);
    ASSERT_EQ(clics.count(), 1);
    // The signal carries the raw name, with its < and & unescaped and without the percentage.
    EXPECT_EQ(clics.at(0).at(0).toString(), "6e A · Collège <Nord> & Sud");
    EXPECT_EQ(clics.at(0).at(1).toString(), QString());
    EXPECT_EQ(_nom_de_part("Eau &amp; gaz · 40 %"), "Eau & gaz");
    // The tooltip is shared by the whole application; left visible, it would end a later wait for
    // one at once.
    QToolTip::hideText();
}

TEST(AnneauGraphiques, teintes_du_theme) {
    const theme::Theme& th = theme::Theme::actuel();
    const QStringList base{th.accent, th.ok, th.alerte, th.erreur, th.texte_faible};
    const auto clair = [](const QString& x, int f) { return theme::couleur(x).lighter(f).name(); };
    EXPECT_TRUE(_teintes(th, 0).isEmpty());
    EXPECT_EQ(_teintes(th, 3), base.mid(0, 3));
    // Seven is the five base tints, then the first two again, lightened to 130.
    EXPECT_EQ(_teintes(th, 7), (base + QStringList{clair(th.accent, 130), clair(th.ok, 130)}));
    const QStringList douze = _teintes(th, 12);
    ASSERT_EQ(douze.size(), 12);
    // Ranks 10 and 11 open the third round: the base tints again, at 155.
    EXPECT_EQ(douze.mid(10), (QStringList{clair(th.accent, 155), clair(th.ok, 155)}));
    const std::pair<QString, QString> tons[] = {{"#123456", "#123456"}, {"neutre", th.accent},
                                                {"", th.accent},        {"faible", th.texte_faible},
                                                {"texte", th.texte},    {"erreur", th.erreur}};
    for (const auto& [ton, attendu] : tons) {
        EXPECT_EQ(teinte(th, ton), attendu) << ton.toStdString();
    }
    // The dispatcher's series take their tone, or the tint of their rank.
    std::unique_ptr<Toile> vue(dessiner("groupees", {"a", "b"},
                                        {series::Serie{"Prévu", {1, 2}, "faible"}, series::Serie{"Fait", {2, 1}, ""},
                                         series::Serie{"Écart", {1, 1}, "#123456"}},
                                        {}, "Séances", {}, &th));
    const QList<QBarSet*> ensembles = qobject_cast<QAbstractBarSeries*>(vue->chart()->series()[0])->barSets();
    ASSERT_EQ(ensembles.size(), 3);
    EXPECT_EQ(ensembles[0]->color(), theme::couleur(th.texte_faible));
    // An empty tone here means the tint of rank 1, which is th.ok, whereas teinte() alone turns an
    // empty tone into the accent.
    EXPECT_EQ(ensembles[1]->color(), theme::couleur(_teintes(th, 3).at(1)));
    EXPECT_EQ(ensembles[2]->color(), QColor("#123456"));
}

}  // namespace
