// CTest label: catalogue
// The consumed amount and rate of budgets and budget shares, summed from the mirror's expenses.
#include "catalogue/ressources.h"

#include "soutien/impression.h"

#include <gtest/gtest.h>

#include <QHash>

#include "soutien/soutien.h"
#include "stockage/miroir.h"

using namespace ressources;

namespace {

// A mirror in memory that counts its reads.
struct MiroirFactice {
    QHash<QString, QHash<QString, Json>> lignes;  // resource -> id -> row
    QHash<QString, std::vector<Json>> pieces;     // school -> documents ("" : every school)
    QStringList lectures;

    // Both functions capture this, so the mirror must outlive the returned object and stay at the
    // same address. Call this on the final local variable, not on one about to be copied or moved.
    LectureMiroir lecture() {
        return {.lire = [this](const QString& ressource, const QString& id) -> std::optional<Json> {
                    lectures.append("lire " + ressource + " " + id);
                    // value() returns an empty table for an unknown resource without inserting it,
                    // so an unknown resource and an unknown identifier both end as nullopt.
                    const auto r = lignes.value(ressource);
                    if (!r.contains(id)) return std::nullopt;
                    return r.value(id);
                },
                .lister =
                    [this](const QString& ressource, const QString& ecole) {
                        // The read is logged before the resource is checked, so even a listing
                        // that returns nothing leaves a trace. An empty school leaves a trailing
                        // space in the entry.
                        lectures.append("lister " + ressource + " " + ecole);
                        return ressource == "pieces-comptables" ? pieces.value(ecole) : std::vector<Json>();
                    }};
    }
};

// Without a category the key is still present, holding JSON null, and the expense still counts for
// a whole budget.
Json depense(const char* date, Json montant, Json categorie = nullptr) {
    return Json{{"type_piece", "depense"}, {"date", date}, {"montant", montant}, {"categorie", categorie}};
}

// Exactly two documents count for year a1: 100000 + 70000 = 170000. The others each break one
// rule, and their small amounts would shift that sum if they were let in.
MiroirFactice ecole_e1() {
    MiroirFactice m;
    m.lignes["annees-scolaires"]["a1"] = Json{{"id", "a1"}, {"date_debut", "2025-09-01"}, {"date_fin", "2026-07-31"}};
    // Has a start but no end, so no period can be built from it.
    m.lignes["annees-scolaires"]["sans-fin"] = Json{{"id", "sans-fin"}, {"date_debut", "2025-09-01"}};
    // Serves as the parent that budget shares look up by identifier. The test on a whole budget
    // passes its own row instead.
    m.lignes["budgets"]["b1"] = Json{{"id", "b1"}, {"ecole", "e1"}, {"annee_scolaire", "a1"}, {"budget_prevu", 200000}};
    m.pieces["e1"] = {
        depense("2025-09-01", 100000, 4),            // first day: counts
        depense("2026-07-31T18:00:00", 70000, "5"),  // last day, with a time: counts
        depense("2025-08-31", 999),                  // day before
        depense("2026-08-01", 999),                  // day after
        Json{{"type_piece", "recette"}, {"date", "2025-10-01"}, {"montant", 5000}},
        Json{{"type_piece", "depense"}, {"montant", 5000}},  // no date
        depense("2025-13-01", 5000),                         // not a date
        depense("2025-10-02", "12,5"),                       // unreadable amount
    };
    return m;
}

}  // namespace

TEST(Budgets, ConsommeEtTauxDUnBudget) {
    MiroirFactice m = ecole_e1();
    const LectureMiroir lecture = m.lecture();
    // The row already holds a "consommation" value, which must be overwritten. Only
    // "montant_consomme" is new, hence one key more in the result.
    const Json budget{
        {"id", "b1"}, {"ecole", "e1"}, {"annee_scolaire", "a1"}, {"budget_prevu", 200000}, {"consommation", "ancien"}};
    const std::vector<Json> lignes = {budget};
    const std::vector<Json> resultat = completer("budgets", lignes, &lecture);
    ASSERT_EQ(resultat.size(), 1);
    EXPECT_EQ(resultat[0]["montant_consomme"], 170000);
    // 170000 / 200000 = 0.85.
    EXPECT_EQ(resultat[0]["consommation"], "85 %");
    EXPECT_EQ(resultat[0].size(), budget.size() + 1) << "la clé déjà là est remplacée, pas doublée";
    EXPECT_EQ(lignes[0], budget) << "les lignes données ne changent pas";
}

// Rates round half to even: 1/8 is 12.5 and gives 12 %, 3/8 is 37.5 and gives 38 %. Without a
// usable, non-zero allocation the rate is a dash, but the consumed amount is still reported.
TEST(Budgets, TauxArrondisAuPairEtAllocationsIllisibles) {
    struct Cas {
        Json prevu;
        Json montant;
        const char* taux;
        long long consomme;
    };
    // Fractions are cut before the division. An allocation of 12.5 counts as 12, so 6 gives 50 %
    // and not 48 %; an amount of 12.9 counts as 12, where rounding would give 13 %. The text "20"
    // is read as a number, but "12 500" with its space is not. Negative values keep their sign on
    // either side.
    const Cas cas[] = {
        {8, 1, "12 %", 1},          {8, 3, "38 %", 3},       {400, 1000, "250 %", 1000}, {0, 1000, "—", 1000},
        {nullptr, 10, "—", 10},     {"", 10, "—", 10},       {"12 500", 10, "—", 10},    {12.5, 6, "50 %", 6},
        {"20", 5, "25 %", 5},       {-100, 50, "-50 %", 50}, {100, 12.9, "12 %", 12},    {100, -30, "-30 %", -30},
        {Json::array(), 7, "—", 7}, {true, 7, "—", 7},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.prevu.dump() + " / " + c.montant.dump());
        // A new mirror for each case keeps one case's expense out of the next sum.
        MiroirFactice m;
        m.lignes["annees-scolaires"]["a1"] = Json{{"date_debut", "2025-09-01"}, {"date_fin", "2026-06-30"}};
        m.pieces["e1"] = {depense("2025-10-01", c.montant)};
        const LectureMiroir lecture = m.lecture();
        const std::vector<Json> r = completer(
            "budgets", {Json{{"ecole", "e1"}, {"annee_scolaire", "a1"}, {"budget_prevu", c.prevu}}}, &lecture);
        EXPECT_EQ(r[0]["consommation"], c.taux);
        EXPECT_EQ(r[0]["montant_consomme"], c.consomme);
    }
}

TEST(Budgets, PartsParCategorieEtLecturesUniques) {
    MiroirFactice m = ecole_e1();
    const LectureMiroir lecture = m.lecture();
    // Each share is measured against its own "montant_prevu", not the parent's 200000: 70000 /
    // 100000 gives 70 % for category "5". The parent supplies the school and the year, which the
    // share lacks.
    const std::vector<Json> parts = {
        Json{{"budget", "b1"}, {"categorie", 4}, {"montant_prevu", 200000}},
        Json{{"budget", "b1"}, {"categorie", "5"}, {"montant_prevu", "100000"}},
        Json{{"budget", "b1"}, {"montant_prevu", 340000}},  // no category: every expense
        Json{{"budget", "absent"}, {"categorie", 4}},       // parent unknown: unchanged
        Json{{"categorie", 4}},                             // no parent at all: unchanged
    };
    const std::vector<Json> r = completer("budgets-categorie", parts, &lecture);
    ASSERT_EQ(r.size(), 5);
    EXPECT_EQ(r[0]["montant_consomme"], 100000);
    EXPECT_EQ(r[0]["consommation"], "50 %");
    EXPECT_EQ(r[1]["montant_consomme"], 70000);
    EXPECT_EQ(r[1]["consommation"], "70 %");
    EXPECT_EQ(r[2]["montant_consomme"], 170000);
    EXPECT_EQ(r[2]["consommation"], "50 %");
    // A share whose parent cannot be found keeps its place in the list and gains no key, not even
    // a zero amount.
    EXPECT_EQ(r[3], parts[3]);
    EXPECT_EQ(r[4], parts[4]);
    // The parent budget, its year and its school's documents are read once each.
    EXPECT_EQ(m.lectures.count("lire budgets b1"), 1);
    // The three shares of b1 need the same year, so this count fails if the lookup is repeated for
    // each row.
    EXPECT_EQ(m.lectures.count("lire annees-scolaires a1"), 1);
    EXPECT_EQ(m.lectures.count("lister pieces-comptables e1"), 1);
}

TEST(Budgets, SansAnneeUtilisableOuHorsSujet) {
    MiroirFactice m = ecole_e1();
    const LectureMiroir lecture = m.lecture();
    // The first year is not in the mirror and the second has no end date. Both must leave the row
    // as it was, since a sum without a period would mean nothing.
    const std::vector<Json> budgets = {
        Json{{"ecole", "e1"}, {"annee_scolaire", "inconnue"}, {"budget_prevu", 10}},
        Json{{"ecole", "e1"}, {"annee_scolaire", "sans-fin"}, {"budget_prevu", 10}},
    };
    const std::vector<Json> r = completer("budgets", budgets, &lecture);
    EXPECT_EQ(r, budgets);
    EXPECT_FALSE(m.lectures.contains("lister pieces-comptables e1")) << "sans année, pas de pièces lues";

    // Another resource, no rows, no mirror: the very same list, nothing read.
    m.lectures.clear();
    const std::vector<Json> autres = {Json{{"id", 1}}};
    EXPECT_EQ(completer("classes", autres, &lecture), autres);
    EXPECT_TRUE(completer("budgets", {}, &lecture).empty());
    // The casts choose between the two overloads, as a bare nullptr would fit either pointer type.
    EXPECT_EQ(completer("budgets", budgets, static_cast<const LectureMiroir*>(nullptr)), budgets);
    EXPECT_EQ(completer("budgets", budgets, static_cast<miroir::Miroir*>(nullptr)), budgets);
    // The log was cleared just before these calls, so it shows that neither the unrelated resource
    // nor the empty list caused a read.
    EXPECT_TRUE(m.lectures.isEmpty());
}

TEST(Budgets, UnBudgetSansEcoleSommeToutesLesEcoles) {
    MiroirFactice m;
    m.lignes["annees-scolaires"]["a1"] = Json{{"date_debut", "2025-09-01"}, {"date_fin", "2026-06-30"}};
    // The list under "" covers every school and already includes the 300 of e1. Expecting 500
    // shows that this list alone is summed: adding e1's own list would give 800.
    m.pieces[""] = {depense("2025-10-01", 300), depense("2025-11-01", 200)};
    m.pieces["e1"] = {depense("2025-10-01", 300)};
    const LectureMiroir lecture = m.lecture();
    const std::vector<Json> r =
        completer("budgets", {Json{{"annee_scolaire", "a1"}, {"budget_prevu", 1000}}}, &lecture);
    EXPECT_EQ(r[0]["montant_consomme"], 500);
    EXPECT_EQ(r[0]["consommation"], "50 %");
    // The trailing space is the empty school name, so the listing was asked for without a school.
    EXPECT_TRUE(m.lectures.contains("lister pieces-comptables "));
}

TEST(Budgets, UneErreurDuMiroirRemonte) {
    // The error comes from the year lookup, the first read this budget needs, and lister can stay
    // empty because it is not reached. The exception must pass through completer() instead of
    // leaving the row unchanged, as an unknown year does.
    const LectureMiroir casse{.lire = [](const QString&, const QString&) -> std::optional<Json> {
                                  throw std::runtime_error("base illisible");
                              },
                              .lister = {}};
    EXPECT_THROW(completer("budgets", {Json{{"annee_scolaire", "a1"}}}, &casse), std::runtime_error);
}

TEST(Budgets, SurLeMiroirDuCompte) {
    soutien::DossierTemporaire dossier;
    // Uses the real mirror in a temporary folder, to check that the overload taking a Miroir
    // filters documents by school as the fake one does.
    miroir::Miroir m(dossier.chemin(), QStringLiteral("https://ecole.example|awa"));
    m.poser("annees-scolaires",
            std::vector<Json>{{{"id", "a1"}, {"date_debut", "2025-09-01"}, {"date_fin", "2026-06-30"}}});
    m.poser("budgets",
            std::vector<Json>{{{"id", "b1"}, {"ecole", "e1"}, {"annee_scolaire", "a1"}, {"budget_prevu", 1000}}});
    // Both expenses share date and category and differ by school. Counting the 700 of e2 would
    // bring the budget to 950 with p1, so a missing school filter shows at once.
    m.poser("pieces-comptables", std::vector<Json>{{{"id", "p1"},
                                                    {"ecole", "e1"},
                                                    {"type_piece", "depense"},
                                                    {"date", "2025-10-01"},
                                                    {"montant", 250},
                                                    {"categorie", 4}},
                                                   {{"id", "p2"},
                                                    {"ecole", "e2"},
                                                    {"type_piece", "depense"},
                                                    {"date", "2025-10-01"},
                                                    {"montant", 700},
                                                    {"categorie", 4}}});
    // An expense entered offline counts at once.
    m.poser("pieces-comptables",
            std::vector<Json>{{{"id", "p3"},
                               {"ecole", "e1"},
                               {"type_piece", "depense"},
                               {"date", "2026-01-10"},
                               {"montant", 250},
                               {"categorie", 5}}},
            true);
    const std::vector<Json> budgets = completer("budgets", m.lister("budgets"), &m);
    ASSERT_EQ(budgets.size(), 1u);
    // p1 and p3 give 250 + 250 = 500, half of the 1000 planned.
    EXPECT_EQ(budgets[0]["montant_consomme"], 500);
    EXPECT_EQ(budgets[0]["consommation"], "50 %");
    // Only p1 has both school e1 and category 4: p3 is in category 5 and p2 in another school. The
    // rate is 250 / 500; dividing by the parent's 1000 would give 25 %.
    const std::vector<Json> parts =
        completer("budgets-categorie", {Json{{"budget", "b1"}, {"categorie", 4}, {"montant_prevu", 500}}}, &m);
    EXPECT_EQ(parts[0]["montant_consomme"], 250);
    EXPECT_EQ(parts[0]["consommation"], "50 %");
}
