// CTest label: graphiques_barres
// What the bars, the ring and the curves tell under the mouse: the category, the series and the
// exact amount, the hint of a clickable view on its own line, names shown as typed.
#include "souris.h"

#include <QBarSeries>
#include <QLineSeries>
#include <QSignalSpy>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

using namespace graphiques;
using namespace essais_barres;

// Checks the bubble's wording as bare strings, then on a real bar chart with a simulated mouse,
// then by calling a curve's hover handler directly. The view tests compare QToolTip's text with
// the HTML built from the expected plain text. QToolTip is shared by the whole application, so a
// bubble can outlast the step that raised it: tests hide it where that matters and wait for the
// text they need.
const QString INDICE = QStringLiteral("Cliquer pour filtrer le tableau");

// Turns each underscore into U+202F, the narrow no-break space, so the expected amounts stay
// readable in the source: 1_250_000 stands for the grouped number. A text with an underscore of
// its own would be altered too.
QString fine(QString texte) { return texte.replace(QLatin1Char('_'), QChar(0x202F)); }

TEST(BullesGraphiques, textes_des_bulles) {
    struct Cas {
        QString categorie, serie;
        double valeur;
        QString unite, indice, attendu;
    };
    // An empty category drops its separator, an empty hint adds no line break, and a whole amount
    // shows no decimals while 1250000.5 gets two. Markup in a name stays raw at this stage.
    const Cas cas[] = {
        {"Mars", "Encaissements", 1250000, " F", "", fine("Mars · Encaissements : 1_250_000 F")},
        {"Mars", "Encaissements", 1250000, " F", INDICE, fine("Mars · Encaissements : 1_250_000 F\n") + INDICE},
        {"", "Encaissements", 1250000, " F", "", fine("Encaissements : 1_250_000 F")},
        {"Mars", "Absences", 12, "", "", "Mars · Absences : 12"},
        {"", "Solde", 1250000.5, " F", "", fine("Solde : 1_250_000,50 F")},
        {"Mars", "R&D <b>", 3, "", "", "Mars · R&D <b> : 3"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(_texte_bulle(c.categorie, c.serie, c.valeur, c.unite, c.indice), c.attendu)
            << c.attendu.toStdString();
    // 750000 out of 1000000 is 0.75, shown as 75 %.
    EXPECT_EQ(_texte_part("Déjà versé", 750000, 1000000, " F"), fine("Déjà versé : 750_000 F (75 %)"));
    EXPECT_EQ(_texte_part("Solde", 0, 1.0, " F", INDICE), "Solde : 0 F (0 %)\n" + INDICE);
    // A curve reads the nearest category, an exact half to the even one.
    EXPECT_EQ(_index_du_point(2.5), 2);
    // With 2.5 giving 2 above, this tells half-to-even from half-up, which would give 3 and 4.
    EXPECT_EQ(_index_du_point(3.5), 4);
    EXPECT_EQ(_index_du_point(2.4), 2);
    EXPECT_EQ(_index_du_point(-0.6), -1);
}

TEST(BullesGraphiques, une_bulle_se_lit_en_texte_brut) {
    const QString texte = "Mars · R&D <b>x</b> <img src=\"/tmp/a.png\"> : 3\n" + INDICE;
    QTextDocument rendu;
    rendu.setHtml(_bulle_html(texte));
    // Reading the same text back proves that the tags were escaped and the line break before the
    // hint survived.
    EXPECT_EQ(rendu.toPlainText(), texte);
    // Nothing of the name became markup: one paragraph, no image.
    EXPECT_FALSE(rendu.toHtml().contains("<img"));
    EXPECT_FALSE(rendu.toHtml().contains("font-weight:700"));
}

TEST(BullesGraphiques, la_barre_survolee_dit_sa_valeur_exacte_et_rend_son_nom_au_clic) {
    polices();
    auto vue = montree(barres({{"Mars", 1250000}, {"Avril", 3}}, "R&D <b>", nullptr, HAUTEUR, " F"));
    auto* serie = qobject_cast<QBarSeries*>(vue->chart()->series().value(0));
    QBarSet* ensemble = serie->barSets().value(0);
    EXPECT_EQ(ensemble->label(), "R&amp;D &lt;b&gt;");
    // The bar set holds 1.25 for 1250000, so the exact amount expected below cannot be read back
    // from what is drawn.
    EXPECT_DOUBLE_EQ(ensemble->at(0), 1.25);
    QTest::mouseMove(vue->viewport(), sur_la_barre(vue.get(), 0));
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), _bulle_html(fine("Mars · R&D <b> : 1_250_000 F")));
    // Outlined in the text colour while the mouse is on it.
    EXPECT_EQ(ensemble->borderColor(), theme::couleur(theme::Theme::actuel().texte));
    QTest::mouseMove(vue->viewport(), QPoint(2, 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ensemble->borderColor() == ensemble->color(); }));

    vue->rendre_cliquable();
    QSignalSpy clics(vue.get(), &Toile::clic);
    QTest::mouseMove(vue->viewport(), sur_la_barre(vue.get(), 0));
    // Waiting for visibility alone could accept the earlier bubble, which has no hint.
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible() && QToolTip::text().contains("Cliquer"); }));
    EXPECT_EQ(QToolTip::text(), _bulle_html(fine("Mars · R&D <b> : 1_250_000 F\n") + INDICE));
    cliquer(vue.get(), sur_la_barre(vue.get(), 0));
    ASSERT_EQ(clics.count(), 1);
    EXPECT_EQ(clics.at(0).at(0).toString(), "Mars");
    // The click carries the name as typed, although the set's own label is escaped.
    EXPECT_EQ(clics.at(0).at(1).toString(), "R&D <b>");
    QToolTip::hideText();
}

TEST(BullesGraphiques, une_courbe_dit_la_categorie_la_plus_proche) {
    QToolTip::hideText();
    const QStringList mois{"janv.", "févr.", "mars", "avr.", "mai"};
    const std::vector<double> exactes{1, 2, 3, 1250000.5, 5};
    // 3.4 rounds to index 3, hence "avr." and 1250000.5.
    _survol_point(QPointF(3.4, 0), true, "Solde", exactes, mois, " F");
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), _bulle_html(fine("avr. · Solde : 1_250_000,50 F")));
    _survol_point(QPointF(3.4, 0), false, "Solde", exactes, mois, " F");
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    // Past the last value: nothing.
    _survol_point(QPointF(5.2, 0), true, "Solde", exactes, mois, " F");
    // 5.2 rounds to 5, while the last index is 4. An absence cannot be awaited, so a short fixed
    // delay leaves a late bubble time to show.
    QTest::qWait(50);
    EXPECT_FALSE(QToolTip::isVisible());
}

}  // namespace
