// CTest label: graphiques_genres
// The ledger on the demo school: a click on an account's row draws its balance day by day as the
// curve « Solde », its area filled, in the card « Solde du <number> · <title> »; an account moved
// on a single day draws no curve.
#include "livre_demo.h"

#include "regles/series/series.h"
#include "socle/valeurs.h"
#include "soutien/attente.h"
#include "soutien/clavier_souris.h"
#include "soutien/instance_demo.h"
#include "synchro/synchro.h"
#include "ui/etablissement/grand_livre.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/widgets.h"

#include <QAreaSeries>
#include <QChart>
#include <QLabel>
#include <QLineSeries>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <set>

namespace {

// The labels of a card, its title first.
QStringList textes_de(QWidget* carte) {
    QStringList r;
    if (carte)
        for (QLabel* l : carte->findChildren<QLabel*>()) r << l->text();
    return r;
}

// The days on which the account of balance row `rang` moved, through the ledger's own thread.
std::set<QString> jours_du_compte(ui::grand_livre::EcranGrandLivre& ecran, int rang) {
    std::set<QString> jours;
    auto* t = ecran.tableau;
    t->scrollTo(t->model()->index(rang, 0));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier,
                      t->visualRect(t->model()->index(rang, 0)).center());
    QApplication::processEvents();
    for (const auto& m : ecran.fil) jours.insert(m.date);
    return jours;
}

}  // namespace

TEST(GrandLivreCourbe, UnCompteChoisiMontreSonSoldeJourApresJour) {
    essai_livre::LivreDeLaDemo livre;
    auto& ecran = livre.ecran;
    ASSERT_FALSE(ecran.soldes.empty());

    // Each account clicked in turn: a curve exactly for those moved on two days or more.
    int courbes = 0, sans = 0;
    for (int rang = 0; rang < ecran.tableau->rowCount(); ++rang) {
        const std::set<QString> jours = jours_du_compte(ecran, rang);
        const auto& compte = ecran.soldes[static_cast<std::size_t>(rang)];
        if (jours.size() < 2) {
            EXPECT_EQ(ecran.carte_solde, nullptr) << compte.numero.toStdString();
            ++sans;
            continue;
        }
        ASSERT_TRUE(soutien::attendre([&] { return ecran.carte_solde != nullptr; }, 5000))
            << compte.numero.toStdString();
        ++courbes;
        const QStringList textes = textes_de(ecran.carte_solde);
        EXPECT_TRUE(
            textes.contains(QStringLiteral("Solde du ") + compte.numero + QStringLiteral(" · ") + compte.intitule))
            << textes.join(QLatin1Char('|')).toStdString();
        auto* toile = ecran.carte_solde->findChild<graphiques::Toile*>();
        ASSERT_NE(toile, nullptr);
        EXPECT_LE(toile->maximumHeight(), graphiques::HAUTEUR);
        QLineSeries* solde = nullptr;
        bool aire = false;
        for (QAbstractSeries* s : toile->chart()->series()) {
            if (auto* l = qobject_cast<QLineSeries*>(s); l && l->name() == QStringLiteral("Solde")) solde = l;
            aire = aire || qobject_cast<QAreaSeries*>(s) != nullptr;
        }
        ASSERT_NE(solde, nullptr) << compte.numero.toStdString();
        EXPECT_TRUE(aire);
        // One point a day, the last 60 days at most.
        EXPECT_EQ(solde->count(), static_cast<int>(std::min<std::size_t>(jours.size(), 60)))
            << compte.numero.toStdString();
    }
    EXPECT_GT(courbes, 0);
    (void)sans;
}
