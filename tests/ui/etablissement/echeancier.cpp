// CTest label: chiffres
// The collection-by-month block: the rows and their tones, the amounts as they read, the one
// chart of the last call, and a table as high as its rows.
#include <gtest/gtest.h>

#include "socle/monnaie.h"
#include "ui/etablissement/blocs.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/tableau.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

namespace {

using series::Echeance;
using ui::etablissement::BlocEcheancier;

// A cell with no item reads as an empty string, so a missing cell fails the comparison instead of
// dereferencing null.
QString texte(const QTableWidget* t, int r, int c) { return t->item(r, c) ? t->item(r, c)->text() : QString(); }
QString ton(const QTableWidget* t, int r, int c) {
    return t->item(r, c) ? t->item(r, c)->data(tableau::ROLE_TON).toString() : QString();
}
// Column 0 stands for the whole row; the other cells' fonts are not looked at.
bool fort(const QTableWidget* t, int r) { return t->item(r, 0) && t->item(r, 0)->font().bold(); }

// The charts in the block's chart layout.
QList<graphiques::Toile*> graphes(BlocEcheancier& b) {
    QList<graphiques::Toile*> l;
    // A spacer or nested layout has a null widget(), which qobject_cast passes through as null, so
    // only charts are kept.
    for (int i = 0; i < b.graphique->count(); ++i)
        if (auto* t = qobject_cast<graphiques::Toile*>(b.graphique->itemAt(i)->widget())) l << t;
    return l;
}

// Counts each row at the vertical header's default height, so the result holds only while no row
// is resized. With no rows, the header's hint plus 4 remains.
int hauteur_attendue(const QTableWidget* t) {
    return t->horizontalHeader()->sizeHint().height() + t->rowCount() * t->verticalHeader()->defaultSectionSize() + 4;
}

TEST(BlocEcheancier, LesTonsDesTauxEtLeGrasDesEcheancesEchues) {
    monnaie::definir();
    BlocEcheancier b;
    EXPECT_EQ(b.findChild<QLabel*>(QStringLiteral("TitreCarte"))->text(), QStringLiteral("Recouvrement mois par mois"));
    b.montrer({Echeance{"Inscription", 100000, 87000, 87, true}, Echeance{"sept. 26", 50000, 45000, 90, true},
               Echeance{"oct. 26", 50000, 25000, 50, true}, Echeance{"nov. 26", 50000, 24500, 49, true},
               Echeance{"déc. 26", 50000, 50000, 100, false}});
    const auto* t = b.tableau;
    ASSERT_EQ(t->rowCount(), 5);
    struct Cas {
        int rang;
        const char* taux;
        const char* ton;
        bool fort;
    };
    // The rates sit on both sides of each bound: 90 is "ok" while 87 is "alerte", and 50 is still
    // "alerte" while 49 is "erreur". The last row is not yet due, so even 100 % stays "neutre" and
    // not bold.
    for (const Cas& c : {Cas{0, "87 %", "alerte", true}, Cas{1, "90 %", "ok", true}, Cas{2, "50 %", "alerte", true},
                         Cas{3, "49 %", "erreur", true}, Cas{4, "100 %", "neutre", false}}) {
        SCOPED_TRACE(c.rang);
        EXPECT_EQ(texte(t, c.rang, 3), QString::fromUtf8(c.taux));
        EXPECT_EQ(ton(t, c.rang, 3), QString::fromUtf8(c.ton));
        EXPECT_EQ(fort(t, c.rang), c.fort);
    }
    EXPECT_EQ(texte(t, 0, 0), QStringLiteral("Inscription"));
    EXPECT_EQ(texte(t, 0, 1), QStringLiteral("100 000 F"));
    EXPECT_EQ(texte(t, 0, 2), QStringLiteral("87 000 F"));
    EXPECT_EQ(t->height(), hauteur_attendue(t));
}

TEST(BlocEcheancier, LesMontantsSontEntiersEtUnDeuxiemeAppelRemplaceTout) {
    monnaie::definir();
    BlocEcheancier b;
    // 12500.75 tells truncation from rounding, which would give 12 501. The row expecting 0 covers
    // a month with nothing to collect.
    b.montrer({Echeance{"Inscription", 12500.75, 0, 0, true}, Echeance{"sept. 26", 0, 0, 0, true},
               Echeance{"oct. 26", 1, 1, 100, true}});
    ASSERT_EQ(graphes(b).size(), 1);
    EXPECT_EQ(texte(b.tableau, 0, 1), QStringLiteral("12 500 F"));
    EXPECT_EQ(texte(b.tableau, 1, 1), QStringLiteral("0 F"));
    EXPECT_EQ(texte(b.tableau, 1, 2), QStringLiteral("0 F"));
    // The chart: expected then collected, 12 500 and not 12 500,75; the zero row's bars at 0.
    const graphiques::Toile* vue = graphes(b).first();
    EXPECT_TRUE(vue->tsv.contains(QStringLiteral("Inscription\t12500\t0"))) << vue->tsv.toStdString();
    EXPECT_TRUE(vue->tsv.contains(QStringLiteral("sept. 26\t0\t0"))) << vue->tsv.toStdString();
    // value(0) gives null when the chart has no series, so the assertion below stops the test
    // before barres is used.
    auto* barres = qobject_cast<QBarSeries*>(vue->chart()->series().value(0));
    ASSERT_NE(barres, nullptr);
    ASSERT_EQ(barres->count(), 2);
    EXPECT_EQ(barres->barSets().at(0)->label(), QStringLiteral("Attendu"));
    EXPECT_EQ(barres->barSets().at(1)->label(), QStringLiteral("Encaissé"));

    b.montrer({Echeance{"Inscription", 5000, 5000, 100, true}});
    // No event loop runs here, so a widget released with deleteLater() would remain a child of the
    // block. Delivering the deferred deletions first lets the findChildren count below see only
    // live charts, whereas graphes() looks at the layout alone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(graphes(b).size(), 1);
    EXPECT_EQ(b.findChildren<graphiques::Toile*>().size(), 1);
    ASSERT_EQ(b.tableau->rowCount(), 1);
    EXPECT_EQ(texte(b.tableau, 0, 1), QStringLiteral("5 000 F"));
    EXPECT_EQ(b.tableau->height(), hauteur_attendue(b.tableau));

    // A new currency shows in the next rows written.
    monnaie::definir(QStringLiteral("FCFA"));
    b.montrer({Echeance{"Inscription", 1250000, 0, 0, true}});
    EXPECT_EQ(texte(b.tableau, 0, 1), QStringLiteral("1 250 000 FCFA"));
    // The currency is shared state outside the block: put the default back so that "FCFA" does not
    // reach tests run later in the same process.
    monnaie::definir();
    // An empty list must clear the row left by the previous call and shrink the table to its
    // header.
    b.montrer({});
    EXPECT_EQ(b.tableau->rowCount(), 0);
    EXPECT_EQ(b.tableau->height(), b.tableau->horizontalHeader()->sizeHint().height() + 4);
}

}  // namespace
