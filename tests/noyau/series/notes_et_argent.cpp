// CTest label: series_suite
#include "regles/series/series.h"
#include "socle/monnaie.h"

#include <gtest/gtest.h>

#include "soutien/impression.h"
#include "soutien/lignes.h"

using soutien::libelles;
using soutien::ligne;
using soutien::lignes;
using soutien::valeurs;

using series::Couples;
using series::Donnees;
using series::Lignes;

TEST(Notes, HistogrammeEtClasses) {
    // An empty list still yields the ten default classes, each two points wide and counting zero,
    // so a chart without marks keeps its axis.
    const Couples vide = series::histogramme({});
    ASSERT_EQ(vide.size(), 10u);
    EXPECT_EQ(vide.front().first, QStringLiteral("0–2"));
    EXPECT_EQ(vide.back().first, QStringLiteral("18–20"));
    EXPECT_EQ(valeurs(vide), std::vector<double>(10, 0.0));

    // A class takes its lower bound and leaves out its upper one, except the last, which takes
    // both: 10.0 falls in 10–12 at index 5, while 19.99 and 20.0 share 18–20. The missing mark is
    // skipped and does not count as zero.
    const Couples h = series::histogramme({20.0, 0.0, 10.0, 19.99, std::nullopt, -0.5, 20.5});
    EXPECT_EQ(h[9].second, 2.0);
    EXPECT_EQ(h[0].second, 1.0);
    EXPECT_EQ(h[5].second, 1.0);
    double total = 0;
    for (const auto& [l, n] : h) total += n;
    EXPECT_EQ(total, 4.0);  // -0.5 and 20.5 counted nowhere

    // Bounds passed by the caller replace the default ones and are printed with a decimal comma.
    // 3.0 sits on the last bound and is still counted.
    const Couples fines = series::histogramme({1.0, 3.0}, {0, 1.5, 3});
    EXPECT_EQ(libelles(fines), (QStringList{"0–1,5", "1,5–3"}));
    EXPECT_EQ(valeurs(fines), (std::vector<double>{1, 1}));
    // An inner bound belongs to the class above it: 1.5 leaves 0–1,5 empty and joins 3.0 in 1,5–3.
    EXPECT_EQ(valeurs(series::histogramme({1.5, 3.0}, {0, 1.5, 3})), (std::vector<double>{0, 2}));
    // A class needs two bounds, so one bound or none gives an empty result.
    EXPECT_TRUE(series::histogramme({1.0}, {5}).empty());
    EXPECT_TRUE(series::histogramme({1.0}, {}).empty());

    // The label found for a single mark has to be the one the histogram prints, closed upper end
    // included, so that a row can be matched to its bar. A missing or out-of-range mark gets no
    // label.
    EXPECT_EQ(series::classe_d_histogramme(20.0), QStringLiteral("18–20"));
    EXPECT_EQ(series::classe_d_histogramme(10.0), QStringLiteral("10–12"));
    EXPECT_EQ(series::classe_d_histogramme(std::nullopt), std::nullopt);
    EXPECT_EQ(series::classe_d_histogramme(21.0), std::nullopt);

    // Numbers are shortened to six significant digits, which is why 1234567.5 turns to exponent
    // form. Whole values lose their decimals, negative zero loses its sign, and the point becomes
    // a comma.
    const std::pair<double, const char*> courts[] = {
        {2, "2"}, {-0.0, "0"}, {2.5, "2,5"}, {0.1, "0,1"}, {12.75, "12,75"}, {1234567.5, "1,23457e+06"}, {-3, "-3"}};
    for (const auto& [x, t] : courts) EXPECT_EQ(series::_court(x), QString::fromLatin1(t)) << t;
}

TEST(Notes, SurVingt) {
    struct Cas {
        Json valeur, bareme;
        std::optional<double> attendu;
    };
    // The mark is divided by its scale, then multiplied by 20: 8 on 10 gives 16. A mark of 0 is a
    // real result, unlike an empty, null or non-numeric one, which gives no value. Text is read
    // with a decimal point, so "12.5" passes and "12,5" does not. A zero scale gives no value
    // instead of a division by zero.
    const Cas cas[] = {
        {8, 10, 16.0},
        {0, 20, 0.0},
        {"", 20, std::nullopt},
        {12, 0, std::nullopt},
        {12, "", std::nullopt},
        {"12,5", 20, std::nullopt},
        {"12.5", 20, 12.5},
        {1, 3, 1.0 / 3 * 20},
        {11.1, 20, 11.1 / 20 * 20},
        {nullptr, 20, std::nullopt},
        {12, "douze", std::nullopt},
        {Json::array(), 20, std::nullopt},
    };
    for (const Cas& c : cas) EXPECT_EQ(series::sur_20(c.valeur, c.bareme), c.attendu) << c.valeur << " / " << c.bareme;
    // The comparison is exact and fixes the order of operations: 1 / 3 * 20 ends in ...666 in
    // double precision, whereas 20 * 1 / 3 would end in ...667.
    EXPECT_EQ(series::sur_20(1, 3), 6.666666666666666);

    // Identifiers are compared as text, so the number 7 and the string "7" reach the same
    // assessment.
    const Lignes evaluations = lignes(R"([{"id": 7, "bareme": 10}, {"id": "vide", "bareme": ""}])");
    const Lignes notes = lignes(R"([{"valeur": 8, "evaluation": 7}, {"valeur": 8, "evaluation": "7"},
        {"valeur": 15}, {"valeur": 9, "evaluation": 7, "absent": true}, {"valeur": 12, "evaluation": "vide"},
        {"evaluation": 7}, {"valeur": 14, "evaluation": "inconnue", "absent": false}])");
    // A mark whose assessment is absent or unknown is taken as already on 20, which keeps 15 and
    // 14. A mark whose assessment is found but has an empty scale is dropped, as are absent pupils
    // and rows without a value.
    EXPECT_EQ(series::notes_sur_20(notes, evaluations), (std::vector<double>{16.0, 16.0, 15.0, 14.0}));
}

TEST(Notes, MoyennesEtTauxParGroupe) {
    // Values that are not numbers count neither in the sum nor in the divisor: A is 24.25 / 2, not
    // 24.25 / 3. C has no number at all and gets no bar.
    const Couples moyennes = series::moyenne_par(lignes(R"([
        {"c": "A", "v": 12.0}, {"c": "A", "v": 12.25}, {"c": "B", "v": 12.25}, {"c": "B", "v": 12.5},
        {"c": "C", "v": ""}, {"c": "C", "v": null}, {"c": "C", "v": "abc"}, {"c": "A", "v": "x"}])"),
                                                 QStringLiteral("c"), QStringLiteral("v"));
    EXPECT_EQ(libelles(moyennes), (QStringList{"A", "B"}));
    // Both averages are exact halves in binary and go to the even digit: 12.125 becomes 12.12 and
    // 12.375 becomes 12.38. Rounding halves up would give 12.13.
    EXPECT_EQ(valeurs(moyennes), (std::vector<double>{12.12, 12.38}));

    const Couples ordre = series::moyenne_par(lignes(R"([{"c": "6e B", "v": 1}, {"c": "6e A", "v": 1},
        {"c": "Terminale", "v": 1}, {"c": "Éveil", "v": 1}, {"v": 1}])"),
                                              QStringLiteral("c"), QStringLiteral("v"));
    // With equal averages the labels follow code point order, which puts É after T and the dash of
    // the row without a group last. A locale-aware sort would move Éveil ahead of Terminale.
    EXPECT_EQ(libelles(ordre), (QStringList{"6e A", "6e B", "Terminale", "Éveil", "—"}));
    Lignes vingt;
    for (int i = 0; i < 20; ++i) vingt.push_back(Json{{"c", "g" + std::to_string(10 + i)}, {"v", i}});
    // The requested limit of 100 is itself capped at 14 bars, so the groups run from g10 to g23.
    // The two-digit numbers keep text order and numeric order the same.
    const Couples cap = series::moyenne_par(vingt, QStringLiteral("c"), QStringLiteral("v"), 100);
    ASSERT_EQ(cap.size(), 14u);
    EXPECT_EQ(cap.back().first, QStringLiteral("g23"));

    // Puts every mark in one group and returns the rate of that group's bar. at(0) throws if no
    // bar came back, so a missing group fails the test.
    auto taux = [](std::vector<double> notes, double seuil = 10.0) {
        Lignes l;
        for (double n : notes) l.push_back(Json{{"c", "x"}, {"v", n}});
        return series::taux_reussite(l, QStringLiteral("c"), QStringLiteral("v"), seuil).at(0).second;
    };
    // A mark equal to the threshold passes: 10 and 15 make 2 of 3, or 66.7, rounded to 67.
    EXPECT_EQ(taux({10, 9.99, 15}), 67);
    // 1 of 8 is exactly 12.5, and the half goes to the even 12.
    EXPECT_EQ(taux({10, 0, 0, 0, 0, 0, 0, 0}), 12);
    std::vector<double> quarante(40, 0.0);
    for (int i = 0; i < 23; ++i) quarante[static_cast<std::size_t>(i)] = 15;
    // The ratio is taken before the multiplication by 100: 23 / 40 is stored just under 0.575, so
    // the product falls just under 57.5 and rounds to 57. Computing 2300 / 40 would give exactly
    // 57.5 and round to 58.
    EXPECT_EQ(taux(quarante), 57);
    EXPECT_EQ(taux({12, 11.5}, 12), 50);
}

TEST(Impayes, TranchesEtResteDu) {
    struct Cas {
        Json jours;
        const char* tranche;
    };
    // Null, empty, unreadable and negative delays fall in the first band, so an unpaid row is not
    // lost. The upper bound of a band is included and the fraction is cut before comparing: 30.9
    // stays with 30, and 90.5 with 90. Numeric text such as "45" is read as a number.
    const Cas cas[] = {{nullptr, "0–30 j"}, {"", "0–30 j"},    {"abc", "0–30 j"}, {-5, "0–30 j"},  {0, "0–30 j"},
                       {30, "0–30 j"},      {30.9, "0–30 j"},  {31, "31–60 j"},   {60, "31–60 j"}, {61, "61–90 j"},
                       {90, "61–90 j"},     {90.5, "61–90 j"}, {91, "> 90 j"},    {400, "> 90 j"}, {"45", "31–60 j"}};
    for (const Cas& c : cas) EXPECT_EQ(series::tranche_de(c.jours), QString::fromUtf8(c.tranche)) << c.jours;

    const QStringList bandes = {"0–30 j", "31–60 j", "61–90 j", "> 90 j"};
    // The four bands are present even without rows, in order of lateness, so the axis does not
    // change with the data.
    EXPECT_EQ(libelles(series::par_tranche({})), bandes);
    const Lignes dus = lignes(R"([{"jours_retard": 10, "reste": 5000}, {"jours_retard": 100, "reste": 2000},
        {"reste": 1}])");
    // Without an amount key each row counts as one. The row without a delay joins the first band,
    // which makes two there.
    EXPECT_EQ(valeurs(series::par_tranche(dus)), (std::vector<double>{2, 0, 0, 1}));
    // With an amount key the same bands hold sums: 5000 + 1 in the first, 2000 in the last.
    EXPECT_EQ(valeurs(series::par_tranche(dus, QStringLiteral("jours_retard"), QStringLiteral("reste"))),
              (std::vector<double>{5001, 0, 0, 2000}));

    // What remains is worked out row by row and held at zero before the sum. The first 6e A row
    // owes 150 and has paid 200, so it adds 0 and not -50; the second adds 100. Clamping the class
    // total instead would give 50. A missing due or paid amount counts as zero.
    const Lignes classes = lignes(R"([
        {"classe": "6e A", "scolarite": 100, "inscription": 50, "paye": 200},
        {"classe": "6e A", "scolarite": 100, "paye": 0},
        {"classe": "6e B", "scolarite": 100, "paye": 100},
        {"scolarite": 30}])");
    const Couples reste =
        series::reste_par(classes, QStringLiteral("classe"),
                          {QStringLiteral("scolarite"), QStringLiteral("inscription")}, QStringLiteral("paye"));
    EXPECT_EQ(libelles(reste), (QStringList{"6e A", "—"}));  // 6e B paid up
    EXPECT_EQ(valeurs(reste), (std::vector<double>{100, 30}));

    Lignes trente;
    // The amounts run from 100 to 114 twice over, so g14 and g29 tie at the top with 114. No row
    // has the "p" field, which leaves the whole amount due.
    for (int i = 0; i < 30; ++i) trente.push_back(Json{{"c", "g" + std::to_string(i)}, {"du", 100 + (i % 15)}});
    const Couples quatorze =
        series::reste_par(trente, QStringLiteral("c"), {QStringLiteral("du")}, QStringLiteral("p"), 20);
    // A limit of 20 is cut to 14, while the limit of 10 further down is kept as asked.
    ASSERT_EQ(quatorze.size(), 14u);
    EXPECT_EQ(quatorze[0].first, QStringLiteral("g14"));  // equal totals in order of first row
    EXPECT_EQ(quatorze[1].first, QStringLiteral("g29"));
    EXPECT_EQ(series::reste_par(trente, QStringLiteral("c"), {QStringLiteral("du")}, QStringLiteral("p"), 10).size(),
              10u);
}

TEST(Argent, RecettesDepensesEtBudgets) {
    // The chart functions below take no currency argument; the " F" unit expected of the chart
    // follows this setting, so it has to be made before the chart is built.
    monnaie::definir(QStringLiteral("F"));
    // The day is passed in, which keeps the month windows below independent of the clock.
    const QDate aujourdhui(2026, 3, 15);
    // The piece type has to match exactly: "Recette" with a capital and the row without a type add
    // nothing to March. Rows without a date, or dated before the window, are left out too, and the
    // text amount "250" is read as a number.
    const Lignes pieces = lignes(R"([
        {"type_piece": "recette", "date": "2026-01-05", "montant": 100},
        {"type_piece": "depense", "date": "2026-01-20", "montant": "250"},
        {"type_piece": "recette", "date": "2026-02-03", "montant": 300},
        {"type_piece": "Recette", "date": "2026-03-01", "montant": 1000},
        {"date": "2026-03-01", "montant": 1000},
        {"type_piece": "recette", "date": "2025-12-31", "montant": 7},
        {"type_piece": "recette", "montant": 7}])");
    // Three months means the month of the given day and the two before it.
    const Donnees d = series::solde_cumule(pieces, 3, aujourdhui);
    EXPECT_EQ(d.libelles, (QStringList{"janv. 26", "févr. 26", "mars 26"}));
    EXPECT_EQ(d.barres[0].nom, QStringLiteral("Recettes"));
    EXPECT_EQ(d.barres[0].valeurs, (std::vector<double>{100, 300, 0}));
    EXPECT_EQ(d.barres[1].valeurs, (std::vector<double>{250, 0, 0}));
    EXPECT_EQ(d.courbes[0].nom, QStringLiteral("Solde cumulé"));
    // The running balance starts from zero at the window's first month: 100 - 250 = -150, then
    // +300 = 150, then unchanged in March. The 7 received in December 2025 is not carried in, or
    // January would show -143.
    EXPECT_EQ(d.courbes[0].valeurs, (std::vector<double>{-150, 150, 150}));
    EXPECT_EQ(d.unite, QStringLiteral(" F"));
    // The month is found from the date alone, so a row that adds nothing to the bars, for want of
    // a type, still has a label.
    EXPECT_EQ(d.classer(ligne(R"({"date": "2026-03-01"})")), QStringLiteral("mars 26"));
    EXPECT_EQ(d.classer(ligne(R"({"date": "2025-12-31"})")), std::nullopt);
    EXPECT_EQ(d.classer(ligne(R"({"type_piece": "recette"})")), std::nullopt);
    // The series is found from the type alone; a date far outside the window does not matter, but
    // the spelling must match exactly.
    EXPECT_EQ(d.classer_serie(ligne(R"({"type_piece": "recette", "date": "1990-01-01"})")), QStringLiteral("Recettes"));
    EXPECT_EQ(d.classer_serie(ligne(R"({"type_piece": "Recette"})")), std::nullopt);
    // A request for 24 months is cut to 14.
    EXPECT_EQ(series::recettes_depenses(pieces, 24, aujourdhui).size(), 14u);
    EXPECT_EQ(series::recettes_depenses(pieces, 1, aujourdhui).size(), 1u);
    // Zero months empties the labels and values but keeps the bar and curve series themselves,
    // which is what makes indexing them with [0] valid here.
    const Donnees zero = series::solde_cumule(pieces, 0, aujourdhui);
    EXPECT_TRUE(zero.libelles.isEmpty() && zero.barres[0].valeurs.empty() && zero.courbes[0].valeurs.empty());

    Lignes parts;
    // Planned amounts fall by 10 from 1000, so the largest categories come first. Thirteen
    // distinct groups result once the row without a category is added, more than the ten drawn.
    for (int i = 0; i < 12; ++i)
        parts.push_back(Json{
            {"categorie_nom", "cat" + std::to_string(i)}, {"montant_prevu", 1000 - 10 * i}, {"montant_consomme", i}});
    parts.push_back(ligne(R"({"categorie_nom": "cat0", "montant_prevu": 5, "montant_consomme": 1})"));
    parts.push_back(ligne(R"({"montant_prevu": 995})"));  // no category: "—", level with cat0 before it
    const Donnees b = series::budget_realise(parts);
    ASSERT_EQ(b.libelles.size(), 10);
    // Rows of one category are added before sorting: cat0 is 1000 + 5 = 1005, ahead of the dash at
    // 995 and cat1 at 990.
    EXPECT_EQ(b.libelles.mid(0, 3), (QStringList{"cat0", "—", "cat1"}));
    EXPECT_EQ(b.barres[0].valeurs.front(), 1005);
    EXPECT_EQ(b.barres[1].valeurs.front(), 1);
    EXPECT_EQ(b.barres[0].ton, QStringLiteral("faible"));
    // cat11 has a planned amount but falls outside the ten drawn, so its row leads to no label.
    EXPECT_EQ(b.classer(ligne(R"({"categorie_nom": "cat11"})")), std::nullopt);
    EXPECT_EQ(b.classer(ligne(R"({"categorie_nom": "cat1"})")), QStringLiteral("cat1"));

    // Overspending holds the remainder at 0 rather than -200, while the consumed part keeps its
    // full 1200.
    EXPECT_EQ(series::consomme_reste(lignes(R"([{"budget_prevu": 1000, "montant_consomme": 1200}])")),
              (Couples{{QStringLiteral("Consommé"), 1200}, {QStringLiteral("Reste"), 0}}));
    // Both parts are returned without rows as well, each at zero.
    EXPECT_EQ(series::consomme_reste({}), (Couples{{QStringLiteral("Consommé"), 0}, {QStringLiteral("Reste"), 0}}));
}

TEST(Argent, ParAnneeEtMois) {
    // Each entry starts with the row key to sum and the series name; the order of the entries is
    // the order of the series.
    const std::vector<series::CleSomme> net = {{QStringLiteral("net"), QStringLiteral("Net"), QStringLiteral("accent")},
                                               {QStringLiteral("brut"), QStringLiteral("Brut"), QStringLiteral("ok")}};
    // The labels run from the first month found to the last. April has no row and is filled with
    // zero, so the axis has no gap; the two May rows add up to 21, and a row without "brut" adds 0
    // to that series.
    const Donnees mars_mai = series::par_annee_mois(lignes(R"([{"annee": 2025, "mois": 3, "net": 10},
        {"annee": 2025, "mois": 5, "net": 20, "brut": 25}, {"annee": 2025, "mois": 5, "net": 1}])"),
                                                    net);
    EXPECT_EQ(mars_mai.libelles, (QStringList{"mars 25", "avr. 25", "mai 25"}));
    EXPECT_EQ(mars_mai.barres[0].valeurs, (std::vector<double>{10, 0, 21}));
    EXPECT_EQ(mars_mai.barres[1].valeurs, (std::vector<double>{0, 0, 25}));

    Lignes trois_ans;
    for (int a = 2023; a <= 2025; ++a)
        for (int m = 1; m <= 12; ++m) trois_ans.push_back(Json{{"annee", a}, {"mois", m}, {"net", 1}});
    // Of the 36 months, the last twelve are kept by default.
    const Donnees douze = series::par_annee_mois(trois_ans, net);
    EXPECT_EQ(douze.libelles.front(), QStringLiteral("janv. 25"));
    EXPECT_EQ(douze.libelles.back(), QStringLiteral("déc. 25"));
    // A month cut from the window gives no label, even though rows for it were in the input.
    EXPECT_EQ(douze.classer(ligne(R"({"annee": 2024, "mois": 6})")), std::nullopt);
    // Year and month may come as text, with a leading zero, or with a fraction that is cut: 3.9 is
    // March, not April.
    EXPECT_EQ(douze.classer(ligne(R"({"annee": "2025", "mois": "03"})")), QStringLiteral("mars 25"));
    EXPECT_EQ(douze.classer(ligne(R"({"annee": 2025, "mois": 3.9})")), QStringLiteral("mars 25"));
    // The number of months is held between 1 and 14: 20 becomes 14, and 0 still shows the latest
    // month.
    EXPECT_EQ(series::par_annee_mois(trois_ans, net, {}, 20).libelles.size(), 14);
    EXPECT_EQ(series::par_annee_mois(trois_ans, net, {}, 0).libelles, QStringList{"déc. 25"});

    // When rows have valid months they set the window, and the December day given does not stretch
    // it. These rows carry no amount and still place their months, with February filled in
    // between.
    const Donnees ancre = series::par_annee_mois(lignes(R"([{"annee": 2025, "mois": 1}, {"annee": 2025, "mois": 3}])"),
                                                 net, {}, 12, QDate(2025, 12, 15));
    EXPECT_EQ(ancre.libelles, (QStringList{"janv. 25", "févr. 25", "mars 25"}));
    // Year 0, month 13, a month that is text and a missing year are all refused. With no valid
    // month left, the window falls back to the twelve months ending at the given day.
    const Donnees sans =
        series::par_annee_mois(lignes(R"([{"annee": 0, "mois": 3, "net": 5}, {"annee": 2025, "mois": 13},
        {"annee": 2025, "mois": "x"}, {"mois": 2}])"),
                               net, net, 12, QDate(2026, 9, 15));
    EXPECT_EQ(sans.libelles.size(), 12);
    EXPECT_EQ(sans.libelles.back(), QStringLiteral("sept. 26"));
    // Twelve labels with zero everywhere still count as empty, so emptiness depends on the values
    // and not on the labels. The 5 of year 0 was added nowhere.
    EXPECT_TRUE(sans.vide());
    // The third argument gives the curves; passing the two keys again makes two of them.
    EXPECT_EQ(sans.courbes.size(), 2u);
    // Month 13 is not rolled over into January of the next year.
    EXPECT_EQ(sans.classer(ligne(R"({"annee": 2025, "mois": 13})")), std::nullopt);
}
