// CTest label: series_ecrans
#include "regles/series/series.h"

#include "regles/compta/grand_livre.h"
#include "socle/monnaie.h"

#include <gtest/gtest.h>

#include "soutien/fuseau.h"
#include "soutien/impression.h"
#include "soutien/lignes.h"

using soutien::ligne;
using soutien::lignes;

using series::Couples;
using series::Donnees;
using series::Lignes;

namespace {

// Keeps the input order, so comparing its result checks the order as well as the selection. An
// entry without a reference gives an empty string.
QStringList references(const Lignes& ecritures) {
    QStringList r;
    for (const Json& e : ecritures) r << QString::fromStdString(e.value("reference", std::string()));
    return r;
}

}  // namespace

TEST(LivreSeries, EcrituresDeLaPeriodeAuJourLocal) {
    // The two entries whose dates end in Z depend on this zone. 23:30Z on 30 March is 00:30 on the
    // 31st, still in March, while 23:30Z on the 31st is already 1 April.
    const Fuseau paris("CET-1");  // UTC+1 in March
    const Lignes ecritures = lignes(R"([
        {"reference": "avant", "date": "2026-02-28"},
        {"reference": "debut", "date": "2026-03-01"},
        {"reference": "milieu", "date": "2026-03-15T10:00:00"},
        {"reference": "fin", "date": "2026-03-31"},
        {"reference": "soir", "date": "2026-03-30T23:30:00Z"},
        {"reference": "minuit", "date": "2026-03-31T23:30:00Z"},
        {"reference": "apres", "date": "2026-04-02"},
        {"reference": "sans"},
        {"reference": "illisible", "date": "31/03/2026"}])");
    const QDate debut(2026, 3, 1), fin(2026, 3, 31);
    // Both bounds are inclusive, and a missing one leaves that side open. As soon as one bound is
    // set, an entry with a missing or unreadable date drops out; with neither bound, "sans" and
    // "illisible" are kept too.
    const struct {
        std::optional<QDate> debut, fin;
        QStringList gardees;
    } cas[] = {
        {debut, fin, {"debut", "milieu", "fin", "soir"}},
        {std::nullopt, fin, {"avant", "debut", "milieu", "fin", "soir"}},
        {QDate(2026, 4, 1), std::nullopt, {"minuit", "apres"}},
        {std::nullopt,
         std::nullopt,
         {"avant", "debut", "milieu", "fin", "soir", "minuit", "apres", "sans", "illisible"}},
    };
    for (const auto& c : cas)
        EXPECT_EQ(references(series::ecritures_de_la_periode(ecritures, c.debut, c.fin)), c.gardees)
            << c.debut.value_or(QDate()).toString(Qt::ISODate).toStdString();
}

TEST(LivreSeries, SoldesParClasseSansLignesHorsClasses) {
    // The first digit of the account gives the class. The first entry mixes in numbers that belong
    // to no drawn class: 9100, "abc", "0" and a line with no number. The "brouillard" entry is a
    // draft, with amounts large enough to show if they were counted.
    const Lignes journal = lignes(R"([
        {"statut": "validee", "date": "2026-01-10", "lignes": [
            {"compte_numero": "521", "debit": 1000}, {"compte_numero": "706", "credit": 1000},
            {"compte_numero": "9100", "debit": 40}, {"compte_numero": "abc", "credit": 7},
            {"compte_numero": "0", "debit": 3}, {"debit": 2}]},
        {"statut": "validee", "date": "2026-02-01", "lignes": [
            {"compte_numero": "601", "debit": 250}, {"compte_numero": "571", "credit": 250}]},
        {"statut": "brouillard", "date": "2026-02-02", "lignes": [
            {"compte_numero": "571", "debit": 999}, {"compte_numero": "411", "credit": 999}]}])");
    const Donnees d = series::livre_soldes_par_classe(journal);
    EXPECT_EQ(d.libelles, (QStringList{"5 · Trésorerie", "6 · Charges", "7 · Produits"}));
    ASSERT_EQ(d.barres.size(), 1u);
    EXPECT_EQ(d.barres[0].nom, QStringLiteral("Solde"));
    EXPECT_EQ(d.barres[0].ton, QStringLiteral("accent"));
    // Debit minus credit, in class order: class 5 is 1000 - 250 = 750, class 6 is 250 and class 7
    // is -1000. Counting the draft would bring class 5 to 1749 and add a class 4.
    EXPECT_EQ(d.barres[0].valeurs, (std::vector<double>{750, 250, -1000}));
    EXPECT_EQ(d.unite, monnaie::unite());
    // No row-to-bar function here: one entry can touch several classes, as the first does with 5
    // and 7.
    EXPECT_FALSE(d.classer);

    // Only lines out of the classes, or classes that balance: nothing to draw.
    EXPECT_TRUE(series::livre_soldes_par_classe(lignes(R"([{"lignes": [{"compte_numero": "9", "debit": 5}]}])"))
                    .libelles.isEmpty());
    EXPECT_TRUE(series::livre_soldes_par_classe(lignes(R"([{"lignes": [{"compte_numero": "512", "debit": 5},
        {"compte_numero": "512", "credit": 5}]}])"))
                    .vide());

    // The treasury of the twelve months ending with the earlier of the period's end and the day.
    const QDate jour(2026, 3, 15);
    // The period closes before the day, so the window ends in January 2026. The 250 paid out in
    // February falls outside it, and the last month shows the 1000 received on 521.
    const Donnees close = series::livre_tresorerie(journal, QDate(2026, 1, 31), jour);
    EXPECT_EQ(close.libelles.size(), 12);
    EXPECT_EQ(close.libelles.back(), QStringLiteral("janv. 26"));
    EXPECT_EQ(close.barres[0].valeurs.back(), 1000);
    // An end later than the day and no end at all must give the same chart, closing on the month
    // of the day.
    for (const std::optional<QDate> fin : {std::optional<QDate>(QDate(2026, 8, 31)), std::optional<QDate>()}) {
        const Donnees ouverte = series::livre_tresorerie(journal, fin, jour);
        EXPECT_EQ(ouverte.libelles.back(), QStringLiteral("mars 26"));
        EXPECT_EQ(ouverte.barres[1].nom, QStringLiteral("Sorties"));
        // The window runs from April 2025 at index 0 to March 2026 at index 11, which puts
        // February at index 10.
        EXPECT_EQ(ouverte.barres[1].valeurs.at(10), 250);  // February, the draft left out
        // The curve carries the balance forward: March has no movement and still shows 1000 - 250
        // = 750.
        EXPECT_EQ(ouverte.courbes[0].valeurs.back(), 750);
    }
}

TEST(LivreSeries, SoldeDuFilAuDernierMouvementDuJour) {
    // Sets just the date and the running balance, the two fields these cases vary.
    const auto mouvement = [](const char* date, long long solde) {
        grand_livre::Mouvement m;
        m.date = QString::fromUtf8(date);
        m.solde = Decimal(solde);
        return m;
    };
    // The three movements of 5 September are split by others on purpose. The last one in list
    // order gives the day's balance, 60, not the first or the highest. The empty date and the one
    // written with slashes yield no point.
    const std::vector<grand_livre::Mouvement> fil = {mouvement("2026-09-05", 100), mouvement("", 5),
                                                     mouvement("2026-09-05", 80),  mouvement("2026-09-07", -20),
                                                     mouvement("2026-09-05", 60),  mouvement("05/09/2026", 1)};
    EXPECT_EQ(series::solde_du_fil(fil),
              (Couples{{QStringLiteral("05/09/26"), 60}, {QStringLiteral("07/09/26"), -20}}));
    // A balance of zero is a real value and keeps its point; an empty list alone gives an empty
    // result.
    EXPECT_EQ(series::solde_du_fil({mouvement("2026-09-05", 0)}), (Couples{{QStringLiteral("05/09/26"), 0}}));
    EXPECT_TRUE(series::solde_du_fil({}).empty());

    std::vector<grand_livre::Mouvement> long_fil;
    // Chosen so that day 74 falls on 5 September: 7 days to the end of June, 31 for July, 31 for
    // August, then 5.
    const QDate premier(2026, 6, 23);
    // One movement a day with the day's index as its balance, so a value tells which day it came
    // from.
    for (int i = 0; i < 75; ++i) {
        grand_livre::Mouvement m;
        m.date = premier.addDays(i).toString(Qt::ISODate);
        m.solde = Decimal(i);
        long_fil.push_back(m);
    }
    const Couples derniers = series::solde_du_fil(long_fil);
    // Without a second argument the last 60 days are kept. Out of indexes 0 to 74 that leaves 15
    // to 74, oldest first.
    ASSERT_EQ(derniers.size(), 60u);
    EXPECT_EQ(derniers.front(), (std::pair<QString, double>{premier.addDays(15).toString("dd/MM/yy"), 15}));
    EXPECT_EQ(derniers.back(), (std::pair<QString, double>{QStringLiteral("05/09/26"), 74}));
    // The second argument replaces the limit of 60 days.
    EXPECT_EQ(series::solde_du_fil(long_fil, 2).size(), 2u);
}

TEST(ImpayesSeries, TranchesDeRetard) {
    // Each pair straddles a limit: the upper bound belongs to its bracket, so 30 stays in the
    // first and 31 opens the second. A negative, missing or non-numeric delay counts as the first
    // bracket, so the amount due is still drawn.
    const struct {
        const char* ligne;
        const char* tranche;
    } cas[] = {
        {R"({"jours_retard": 30})", "0–30 j"},  {R"({"jours_retard": 31})", "31–60 j"},
        {R"({"jours_retard": 60})", "31–60 j"}, {R"({"jours_retard": 61})", "61–90 j"},
        {R"({"jours_retard": 90})", "61–90 j"}, {R"({"jours_retard": 91})", "> 90 j"},
        {R"({"jours_retard": -5})", "0–30 j"},  {R"({})", "0–30 j"},
        {R"({"jours_retard": "x"})", "0–30 j"},
    };
    Lignes toutes;
    for (const auto& c : cas) {
        Json l = ligne(c.ligne);
        l["montant"] = 10;
        toutes.push_back(l);
        // Each row is first charted alone, to check that the bracket named by the classifier is
        // also the bar that receives its 10.
        const Donnees d = series::impayes_par_tranche({l});
        ASSERT_TRUE(d.classer) << c.ligne;
        EXPECT_EQ(d.classer(l), QString::fromUtf8(c.tranche)) << c.ligne;
        EXPECT_EQ(d.barres[0].valeurs[static_cast<std::size_t>(d.libelles.indexOf(QString::fromUtf8(c.tranche)))], 10)
            << c.ligne;
    }
    const Donnees d = series::impayes_par_tranche(toutes);
    EXPECT_EQ(d.libelles, (QStringList{"0–30 j", "31–60 j", "61–90 j", "> 90 j"}));
    EXPECT_EQ(d.barres[0].nom, QStringLiteral("Dû"));
    EXPECT_EQ(d.barres[0].ton, QStringLiteral("erreur"));
    // Nine rows of 10: the first bracket takes four (30, -5, the missing and the unreadable
    // delay), the next two take two each, and the last takes one.
    EXPECT_EQ(d.barres[0].valeurs, (std::vector<double>{40, 20, 20, 10}));
    // One tone per bar, in the order of the labels; the tone changes from 61 days on.
    EXPECT_EQ(d.tons, (QStringList{"alerte", "alerte", "erreur", "erreur"}));
    EXPECT_EQ(d.unite, monnaie::unite());
    EXPECT_TRUE(series::impayes_par_tranche({}).vide());
    // The four brackets are fixed and stay even with no row, so emptiness must be tested with
    // vide() and not by counting labels.
    EXPECT_EQ(series::impayes_par_tranche({}).libelles.size(), 4);
}

TEST(ImpayesSeries, DuParClasseEtAutres) {
    // Twelve classes: C01 owes 1 000, C02..C09 from 900 down, the last three 100, 100 and 50.
    Lignes lignes_;
    // Past the ninth class remain 100 + 100 + 50 = 250, less than the largest bar of 1000, so they
    // may be grouped.
    const int montants[12] = {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100, 100, 50};
    for (int i = 0; i < 12; ++i) {
        // The zero padding makes order by name match order by number, which the tie cases below
        // rely on.
        const std::string classe = "C" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1);
        lignes_.push_back(Json{{"classe", classe}, {"montant", montants[i]}, {"jours_retard", 3}});
    }
    const Donnees d = series::impayes_par_classe(lignes_);
    ASSERT_EQ(d.libelles.size(), 10);
    EXPECT_EQ(d.libelles.mid(0, 3), (QStringList{"C01", "C02", "C03"}));
    // Nine classes plus the group make ten bars. The figure in brackets counts the classes
    // grouped, and the group stays last although its 250 exceeds the 200 of C09.
    EXPECT_EQ(d.libelles.back(), QStringLiteral("Autres (3)"));
    EXPECT_EQ(d.barres[0].valeurs.back(), 250);
    EXPECT_EQ(d.barres[0].nom, QStringLiteral("Dû"));
    EXPECT_EQ(d.barres[0].ton, QStringLiteral("alerte"));
    EXPECT_EQ(d.unite, monnaie::unite());
    ASSERT_TRUE(d.classer);
    // The classifier must send the grouped classes to the group's label, so that the rows behind
    // that bar can be found.
    QStringList dans_autres;
    for (const Json& l : lignes_)
        if (d.classer(l) == QStringLiteral("Autres (3)")) dans_autres << QString::fromStdString(l["classe"]);
    EXPECT_EQ(dans_autres, (QStringList{"C10", "C11", "C12"}));
    EXPECT_EQ(d.classer(lignes_[0]), QStringLiteral("C01"));

    // The three outweigh the largest (all equal): ten classes alone, by name, the other two in no bar.
    for (Json& l : lignes_) l["montant"] = 100;
    // Grouping past the ninth would now give 3 × 100 = 300 against a largest bar of 100. The tenth
    // place goes to C10 instead, and the classifier returns no value for C11 and C12.
    const Donnees dix = series::impayes_par_classe(lignes_);
    EXPECT_EQ(dix.libelles.size(), 10);
    EXPECT_EQ(dix.libelles.back(), QStringLiteral("C10"));
    EXPECT_EQ(dix.classer(lignes_[9]), QStringLiteral("C10"));
    EXPECT_EQ(dix.classer(lignes_[10]), std::nullopt);
    EXPECT_EQ(dix.classer(lignes_[11]), std::nullopt);

    // Without a class: "—", and only those; equal sums by name.
    const Lignes sans = lignes(R"([{"classe": "", "montant": 40}, {"montant": 10}, {"classe": "B", "montant": 50},
        {"classe": "A", "montant": "50"}])");
    const Donnees t = series::impayes_par_classe(sans);
    EXPECT_EQ(t.libelles, (QStringList{"A", "B", "—"}));
    EXPECT_EQ(t.barres[0].valeurs, (std::vector<double>{50, 50, 50}));
    EXPECT_EQ(t.classer(sans[0]), QStringLiteral("—"));
    EXPECT_EQ(t.classer(sans[1]), QStringLiteral("—"));
    EXPECT_EQ(t.classer(sans[2]), QStringLiteral("B"));
    EXPECT_TRUE(series::impayes_par_classe({}).vide());
}

TEST(BudgetSeries, PartsDeLAnnee) {
    // A part reaches its year through its budget: part, then budget, then annee_scolaire. Budget 3
    // has a numeric id, p4 has no budget and b4 has no year.
    const Lignes parts = lignes(R"([{"id": "p1", "budget": "b1"}, {"id": "p2", "budget": "b2"},
        {"id": "p3", "budget": 3}, {"id": "p4"}, {"id": "p5", "budget": "b1"}])");
    const Lignes budgets = lignes(R"([{"id": "b1", "annee_scolaire": "a2"}, {"id": "b2", "annee_scolaire": "a1"},
        {"id": 3, "annee_scolaire": "a2"}, {"id": "b4"}])");
    // Reads the id without a fallback, so the rows given to it must have one.
    const auto ids = [](const Lignes& l) {
        QStringList r;
        for (const Json& p : l) r << QString::fromStdString(p["id"]);
        return r;
    };
    // No year active: the one that starts last.
    const Lignes sans_active = lignes(R"([{"id": "a1", "date_debut": "2025-09-01"},
        {"id": "a2", "date_debut": "2026-09-01"}, {"id": "a0", "date_debut": "2024-09-01"}])");
    // a2 starts last though it sits in the middle of the list. Budgets b1 and 3 belong to it, and
    // their parts come out in input order.
    EXPECT_EQ(ids(series::parts_de_l_annee(parts, budgets, sans_active)), (QStringList{"p1", "p3", "p5"}));
    const Lignes active = lignes(R"([{"id": "a1", "date_debut": "2025-09-01", "est_active": true},
        {"id": "a2", "date_debut": "2026-09-01"}])");
    // The active flag wins over the later start: a1 is chosen, which leaves b2 and its part p2.
    EXPECT_EQ(ids(series::parts_de_l_annee(parts, budgets, active)), QStringList{"p2"});
    // With no school year to choose from, nothing is kept, rather than every part.
    EXPECT_TRUE(series::parts_de_l_annee(parts, budgets, {}).empty());
}
