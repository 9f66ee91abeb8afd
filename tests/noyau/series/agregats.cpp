// CTest label: series
#include "regles/series/series.h"

#include <gtest/gtest.h>

#include "soutien/fuseau.h"
#include "soutien/impression.h"
#include "soutien/lignes.h"

using soutien::libelles;
using soutien::ligne;
using soutien::lignes;
using soutien::valeurs;

using series::Couples;
using series::Donnees;
using series::Lignes;

namespace {

// Names are returned in drawing order, so a comparison with this list checks which series were
// kept and how they were ranked.
QStringList noms(const Donnees& d) {
    QStringList n;
    for (const auto& s : d.barres) n << s.nom;
    return n;
}

// Rows of `n` each for the series given, all on one date.
Lignes par_serie(const std::vector<std::pair<const char*, int>>& comptes, const char* date, const char* cle = "mode") {
    // Rows come out grouped in the order of `comptes`. That order is also the order of first
    // appearance, which matters wherever a test has equal totals.
    Lignes v;
    for (const auto& [serie, n] : comptes)
        for (int i = 0; i < n; ++i) v.push_back(Json{{"date", date}, {cle, serie}});
    return v;
}

// Adding up all the bars shows that a row outside the window was dropped and not moved into a
// neighbouring bar.
double somme(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return s;
}

const QDate QUINZE_JANVIER(2026, 1, 15);
const QDate VINGT_HUIT_SEPTEMBRE(2026, 9, 28);  // a Monday

}  // namespace

TEST(Agregats, ParMois) {
    // With no rows the months are still listed, each with its label. The current month is the last
    // of them, so twelve months ending in January 2026 start in February 2025.
    const Couples defaut = series::par_mois({}, QStringLiteral("date"), {}, 12, QUINZE_JANVIER);
    ASSERT_EQ(defaut.size(), 12u);
    EXPECT_EQ(defaut.front().first, QStringLiteral("févr. 25"));
    EXPECT_EQ(defaut.back().first, QStringLiteral("janv. 26"));
    // A request for 20 months is cut to 14, which moves the first month back only to December
    // 2024. Zero or a negative number gives no bar at all.
    EXPECT_EQ(series::par_mois({}, QStringLiteral("date"), {}, 20, QUINZE_JANVIER).front().first,
              QStringLiteral("déc. 24"));
    EXPECT_EQ(series::par_mois({}, QStringLiteral("date"), {}, 20, QUINZE_JANVIER).size(), 14u);
    for (int n : {0, -3}) EXPECT_TRUE(series::par_mois({}, QStringLiteral("date"), {}, n, QUINZE_JANVIER).empty());

    // For a window of twelve months ending in January 2026, the row of January 2025 is one month
    // too old and must not be merged with the January shown. The row of 1 February is in the
    // future, and the last row has no date.
    const Lignes versements = lignes(R"([
        {"date": "2026-01-30", "montant": 100},
        {"date": "2026-02-01", "montant": 1000},
        {"date": "2025-01-14", "montant": 1000},
        {"date": "2025-12-31T23:30:00Z", "montant": "12.5"},
        {"date": "2026-01-02", "montant": "12,5"},
        {"montant": 7}
    ])");
    // "UTC-1" in POSIX notation means one hour ahead of UTC, so 23:30 on 31 December becomes 00:30
    // on 1 January.
    const Fuseau fuseau("UTC-1");
    const Couples sommes =
        series::par_mois(versements, QStringLiteral("date"), QStringLiteral("montant"), 12, QUINZE_JANVIER);
    // The sum is 100 + 12.5: the text "12.5" is read as a number, while "12,5" adds nothing. When
    // no amount field is given, rows are counted instead, and the comma row then weighs as much as
    // the others.
    EXPECT_EQ(sommes.back().second, 112.5);    // the late instant counts in January here
    EXPECT_EQ(sommes[10].second, 0.0);         // December
    EXPECT_EQ(somme(valeurs(sommes)), 112.5);  // February and last January fall out
    const Couples comptes = series::par_mois(versements, QStringLiteral("date"), {}, 12, QUINZE_JANVIER);
    EXPECT_EQ(comptes.back().second, 3.0);  // counted, with the comma amount
}

TEST(Agregats, ParJourEtJourDeSemaine) {
    // The window runs from 15 to 28 September. The row of the 14th is one day too early, the row
    // of the 29th one day too late, and the unreadable date is skipped without failing the call.
    // The 28th gets two, once from a bare date and once from a date with a time.
    const Couples jours = series::par_jour(lignes(R"([{"d": "2026-09-14"}, {"d": "2026-09-15"}, {"d": "2026-09-28"},
        {"d": "2026-09-28T08:00:00"}, {"d": "2026-09-29"}, {"d": "n'importe"}])"),
                                           QStringLiteral("d"), 14, VINGT_HUIT_SEPTEMBRE);
    ASSERT_EQ(jours.size(), 14u);
    EXPECT_EQ(jours.front(), (std::pair<QString, double>{QStringLiteral("15/09"), 1.0}));
    EXPECT_EQ(jours.back(), (std::pair<QString, double>{QStringLiteral("28/09"), 2.0}));
    EXPECT_EQ(somme(valeurs(jours)), 3.0);
    EXPECT_EQ(series::par_jour({}, QStringLiteral("d"), 1, VINGT_HUIT_SEPTEMBRE).size(), 1u);
    EXPECT_EQ(series::par_jour({}, QStringLiteral("d"), 30, VINGT_HUIT_SEPTEMBRE).size(), 14u);
    EXPECT_TRUE(series::par_jour({}, QStringLiteral("d"), 0, VINGT_HUIT_SEPTEMBRE).empty());
    const Couples nouvel_an = series::par_jour({}, QStringLiteral("d"), 5, QDate(2027, 1, 2));
    EXPECT_EQ(libelles(nouvel_an), (QStringList{"29/12", "30/12", "31/12", "01/01", "02/01"}));

    // Monday to Saturday are listed even without rows. Sunday gets a seventh bar only when its
    // value is not zero.
    const QStringList six = {"lun.", "mar.", "mer.", "jeu.", "ven.", "sam."};
    EXPECT_EQ(libelles(series::par_jour_de_semaine({}, QStringLiteral("d"))), six);
    Lignes semaine =
        lignes(R"([{"d": "2026-09-28", "h": 2}, {"d": "2026-09-29", "h": 1}, {"d": "2026-10-03", "h": 1}])");
    EXPECT_EQ(libelles(series::par_jour_de_semaine(semaine, QStringLiteral("d"))), six);
    // These two Sundays count as two rows but their hours cancel out, 3 - 3 = 0. The same rows
    // therefore give seven bars when counted and six when their hours are summed.
    semaine.push_back(ligne(R"({"d": "2026-10-04", "h": 3})"));
    semaine.push_back(ligne(R"({"d": "2026-10-11", "h": -3})"));
    const Couples sept = series::par_jour_de_semaine(semaine, QStringLiteral("d"));
    ASSERT_EQ(sept.size(), 7u);
    EXPECT_EQ(sept.back(), (std::pair<QString, double>{QStringLiteral("dim."), 2.0}));
    EXPECT_EQ(series::par_jour_de_semaine(semaine, QStringLiteral("d"), QStringLiteral("h")).size(), 6u);  // 3 - 3
    // A Sunday total of -1 is shown, so the condition is a value other than zero, not a positive
    // one.
    semaine.push_back(ligne(R"({"d": "2026-10-18", "h": -1})"));
    EXPECT_EQ(series::par_jour_de_semaine(semaine, QStringLiteral("d"), QStringLiteral("h")).back().second, -1.0);
}

TEST(Agregats, JourDUnInstantDansLesBarres) {
    // One hour ahead of UTC, the late instant of 30 September is a Thursday in October.
    const Lignes une = {ligne(R"({"d": "2026-09-30T23:30:00Z"})")};
    const QDate aujourdhui(2026, 10, 15);
    // Each tuple holds the zone, the value expected in the October bar and the weekday index
    // counted from Monday as 0. One hour ahead the row is on Thursday 1 October (index 3); in UTC
    // it is on Wednesday 30 September (index 2), and October stays at zero.
    for (const auto& [tz, octobre, jour] : {std::tuple{"UTC-1", 1.0, 3}, std::tuple{"UTC0", 0.0, 2}}) {
        const Fuseau fuseau(tz);
        EXPECT_EQ(series::par_mois(une, QStringLiteral("d"), {}, 12, aujourdhui).back().second, octobre) << tz;
        const Couples semaine = series::par_jour_de_semaine(une, QStringLiteral("d"));
        EXPECT_EQ(semaine[static_cast<std::size_t>(jour)].second, 1.0) << tz;
    }
}

TEST(Agregats, Repartitions) {
    // C appears before B with the same total. repartition keeps that order of appearance, while
    // repartition_bornee settles the tie by name and puts B first.
    const Lignes abc = lignes(R"([{"k": "A"}, {"k": "C"}, {"k": "A"}, {"k": "B"}])");
    const Couples r = series::repartition(abc, QStringLiteral("k"));
    EXPECT_EQ(libelles(r), (QStringList{"A", "C", "B"}));  // equal totals in order of first appearance
    EXPECT_EQ(valeurs(r), (std::vector<double>{2, 1, 1}));
    EXPECT_EQ(series::repartition_bornee(abc, QStringLiteral("k")).libelles, (QStringList{"A", "B", "C"}));

    // A null and a missing key share the dash. The number 0 differs between the two functions:
    // _totaux keeps it under its own label, while repartition shows no bar labelled 0.
    const Lignes zero = lignes(R"([{"k": 0}, {"k": null}, {}])");
    EXPECT_EQ(libelles(series::repartition(zero, QStringLiteral("k"))), QStringList{"—"});
    EXPECT_EQ(libelles(series::_totaux(zero, QStringLiteral("k")).entrees()), (QStringList{"0", "—"}));
    // Twenty distinct values, twenty bars requested: repartition stops at 14, whereas
    // repartition_bornee keeps all twenty.
    Lignes vingt;
    for (int i = 0; i < 20; ++i) vingt.push_back(Json{{"k", i}});
    EXPECT_EQ(series::repartition(vingt, QStringLiteral("k"), {}, 20).size(), 14u);
    EXPECT_EQ(series::repartition_bornee(vingt, QStringLiteral("k"), {}, 20).libelles.size(), 20);
    const Lignes sommes = lignes(R"([{"k": "x", "v": "abc"}, {"k": "y", "v": 2}])");
    // Text that is not a number adds zero, but its label is still recorded. contient checks that
    // directly, since a total of zero would not prove the label was there.
    EXPECT_EQ(series::_totaux(sommes, QStringLiteral("k"), QStringLiteral("v")).total(QStringLiteral("x")), 0.0);
    EXPECT_TRUE(series::_totaux(sommes, QStringLiteral("k"), QStringLiteral("v")).contient(QStringLiteral("x")));

    // Totals 10, 4, 3, 2 with three bars: 10, 4 and the rest of 5 last, gathering two labels.
    const Lignes quatre = par_serie({{"a", 10}, {"b", 4}, {"c", 3}, {"d", 2}}, "2026-01-01", "k");
    // One of the three places is reserved for the rest, so two labels are named and 3 + 2 = 5 is
    // gathered. The rest stays last even though 5 exceeds the 4 before it, and the rows of c are
    // classed under the gathered label.
    const Donnees bornee = series::repartition_bornee(quatre, QStringLiteral("k"), {}, 3, QStringLiteral("n"));
    EXPECT_EQ(bornee.libelles, (QStringList{"a", "b", "Autres (2)"}));
    EXPECT_EQ(bornee.barres[0].valeurs, (std::vector<double>{10, 4, 5}));
    EXPECT_EQ(bornee.classer(ligne(R"({"k": "c"})")), QStringLiteral("Autres (2)"));
    EXPECT_EQ(bornee.classer(ligne(R"({"k": "a"})")), QStringLiteral("a"));
    // Totals 5, 4, 3, 3, 3: the rest (9) outweighs the largest, no rest bar.
    const Lignes cinq = par_serie({{"a", 5}, {"b", 4}, {"c", 3}, {"d", 3}, {"e", 3}}, "2026-01-01", "k");
    // With the rest dropped, its place goes to the third label, c. The labels d and e then have no
    // bar, and classing their rows gives nothing.
    const Donnees sans_reste = series::repartition_bornee(cinq, QStringLiteral("k"), {}, 3);
    EXPECT_EQ(sans_reste.libelles, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(sans_reste.classer(ligne(R"({"k": "d"})")), std::nullopt);
    // A rest equal to the largest is shown.
    const Lignes egal = par_serie({{"a", 4}, {"b", 3}, {"c", 2}, {"d", 2}}, "2026-01-01", "k");
    EXPECT_EQ(series::repartition_bornee(egal, QStringLiteral("k"), {}, 3).libelles.back(),
              QStringLiteral("Autres (2)"));
    // Empty input still yields one named series with nothing in it, so reading barres[0] stays
    // valid.
    const Donnees vide_ = series::repartition_bornee({}, QStringLiteral("k"), {}, 3, QStringLiteral("n"));
    EXPECT_TRUE(vide_.libelles.isEmpty());
    ASSERT_EQ(vide_.barres.size(), 1u);
    EXPECT_EQ(vide_.barres[0].nom, QStringLiteral("n"));

    // 5e has text for its absences and no lateness field, so both its sums are zero, yet the class
    // keeps its place among the labels.
    const Lignes classes = lignes(R"([{"c": "6e A", "abs": 1, "ret": 3}, {"c": "6e B", "abs": 5, "ret": 1},
        {"c": "6e A", "abs": 1, "ret": 0}, {"c": "5e", "abs": "x"}])");
    const Donnees par_classe =
        series::sommes_par(classes, QStringLiteral("c"),
                           {{QStringLiteral("abs"), QStringLiteral("Absences"), QStringLiteral("erreur")},
                            {QStringLiteral("ret"), QStringLiteral("Retards"), QStringLiteral("alerte")}});
    EXPECT_EQ(par_classe.libelles, (QStringList{"6e B", "6e A", "5e"}));  // 5 + 1 before 2 + 3
    EXPECT_EQ(par_classe.barres[1].valeurs, (std::vector<double>{1, 3, 0}));
    EXPECT_EQ(par_classe.barres[1].ton, QStringLiteral("alerte"));
    // With no columns to add up, the classes all tie at zero and come out in the order first met.
    // The labels are kept even though there is no series to draw.
    EXPECT_EQ(series::sommes_par(classes, QStringLiteral("c"), {}).libelles, (QStringList{"6e A", "6e B", "5e"}));
    EXPECT_TRUE(series::sommes_par(classes, QStringLiteral("c"), {}).barres.empty());
}

TEST(Agregats, TableCroisee) {
    // Seven series: the five largest and "Autres" with the two smallest.
    const Lignes sept = par_serie({{"a", 9}, {"b", 8}, {"c", 7}, {"d", 6}, {"e", 5}, {"f", 2}, {"g", 1}}, "x", "s");
    Lignes avec_categorie;
    // The loop variable is a copy, so adding the category leaves `sept` as it was built.
    for (Json l : sept) {
        l["cat"] = "une";
        avec_categorie.push_back(l);
    }
    const Donnees d = series::croise(avec_categorie, QStringLiteral("cat"), QStringLiteral("s"));
    EXPECT_EQ(noms(d), (QStringList{"a", "b", "c", "d", "e", "Autres"}));
    EXPECT_EQ(d.barres.back().valeurs, std::vector<double>{3.0});
    // Classing by series answers with the row's own value, g, and not with the "Autres" stack it
    // was drawn in. The category labels above behave differently: there a gathered row is classed
    // under the gathered bar.
    EXPECT_EQ(d.classer_serie(ligne(R"({"s": "g"})")), QStringLiteral("g"));
    // With a single series allowed, the gathered one takes the only place and holds every row: 9 +
    // 8 + 7 + 6 + 5 + 2 + 1 = 38. With seven allowed for seven present, nothing needs gathering.
    const Donnees un = series::croise(avec_categorie, QStringLiteral("cat"), QStringLiteral("s"), {}, 10, 1);
    EXPECT_EQ(noms(un), QStringList{"Autres"});
    EXPECT_EQ(un.barres[0].valeurs, std::vector<double>{38.0});
    const Donnees six = series::croise(avec_categorie, QStringLiteral("cat"), QStringLiteral("s"), {}, 10, 7);
    EXPECT_EQ(noms(six).size(), 7);
    EXPECT_FALSE(noms(six).contains(QStringLiteral("Autres")));

    // Twenty categories: fourteen kept, the others counted nowhere.
    Lignes vingt;
    // Category c100 gets one row, c101 two, up to c119 with twenty, so no two totals tie. The
    // fourteen kept are c119 down to c106, and the limit holds although 20 were requested.
    for (int i = 0; i < 20; ++i)
        for (int k = 0; k <= i; ++k) vingt.push_back(Json{{"cat", "c" + std::to_string(100 + i)}, {"s", "x"}});
    const Donnees quatorze = series::croise(vingt, QStringLiteral("cat"), QStringLiteral("s"), {}, 20);
    EXPECT_EQ(quatorze.libelles.size(), 14);
    EXPECT_EQ(quatorze.libelles.front(), QStringLiteral("c119"));
    EXPECT_EQ(quatorze.classer(ligne(R"({"cat": "c100"})")), std::nullopt);

    // `ordre` wins over the totals, among the categories kept.
    const Lignes niveaux = lignes(R"([{"n": "6e", "s": "F"}, {"n": "5e", "s": "F"}, {"n": "5e", "s": "M"},
        {"n": "4e", "s": "M"}, {"n": "4e", "s": "M"}, {"n": "4e", "s": null}])");
    // Categories are sorted by this key in ascending order, and the minus sign puts 6e (-6) before
    // 5e (-5) and 4e (-4). Their totals of 1, 2 and 3 would give the reverse.
    const auto rang = [](const QString& niveau) { return -niveau.left(1).toDouble(); };
    EXPECT_EQ(series::croise(niveaux, QStringLiteral("n"), QStringLiteral("s")).libelles,
              (QStringList{"4e", "5e", "6e"}));
    const Donnees ordonnes = series::croise(niveaux, QStringLiteral("n"), QStringLiteral("s"), {}, 10, 6, rang);
    EXPECT_EQ(ordonnes.libelles, (QStringList{"6e", "5e", "4e"}));
    EXPECT_EQ(noms(ordonnes), (QStringList{"M", "F", "—"}));
    EXPECT_EQ(ordonnes.barres[0].valeurs, (std::vector<double>{0, 1, 2}));
    // Selection by total comes first and the custom order is applied afterwards. With two places,
    // 4e (3 rows) and 5e (2 rows) are kept, then shown as 5e, 4e; ordering first would have kept
    // 6e.
    EXPECT_EQ(series::croise(niveaux, QStringLiteral("n"), QStringLiteral("s"), {}, 2, 6, rang).libelles,
              (QStringList{"5e", "4e"}));

    const Donnees rien = series::croise({}, QStringLiteral("n"), QStringLiteral("s"));
    EXPECT_TRUE(rien.libelles.isEmpty() && rien.barres.empty());
    // Both classing functions are set even when there is no data, so they can be called without
    // testing them first.
    EXPECT_TRUE(rien.classer && rien.classer_serie);
}

TEST(Agregats, SeriesEmpileesParMois) {
    // Seven modes in one month: five named stacks, then "Autres"; every bar is its month's total.
    Lignes versements = par_serie({{"Espèces", 9},
                                   {"Wave", 8},
                                   {"Orange Money", 7},
                                   {"Chèque", 6},
                                   {"Virement", 5},
                                   {"Moov Money", 2},
                                   {"MTN Mobile Money", 1}},
                                  "2026-01-10");
    // Within the window Wave now has 8 in early January, 1 on 28 January and 1 in November, 10 in
    // all. That puts it ahead of Espèces with 9, although Espèces leads the original list.
    versements.push_back(ligne(R"({"date": "2025-11-03", "mode": "Wave"})"));
    versements.push_back(ligne(R"({"date": "2025-01-31", "mode": "Wave"})"));  // before the window
    versements.push_back(ligne(R"({"date": "2026-01-28", "mode": "Wave"})"));  // later this month: counts
    versements.push_back(ligne(R"({"mode": "Wave"})"));
    const Donnees d =
        series::par_mois_empile(versements, QStringLiteral("date"), QStringLiteral("mode"), {}, 12, QUINZE_JANVIER);
    ASSERT_EQ(d.libelles.size(), 12);
    EXPECT_EQ(d.libelles.back(), QStringLiteral("janv. 26"));
    EXPECT_EQ(noms(d), (QStringList{"Wave", "Espèces", "Orange Money", "Chèque", "Virement", "Autres"}));
    // A month's bar is the sum of its stacks. January is index 11 and gives 38 + 1 = 39, so the
    // modes gathered in "Autres" are not lost; November is index 9.
    double janvier = 0, novembre = 0;
    for (const auto& s : d.barres) {
        janvier += s.valeurs[11];
        novembre += s.valeurs[9];
    }
    EXPECT_EQ(janvier, 39.0);
    EXPECT_EQ(novembre, 1.0);
    EXPECT_EQ(d.classer(ligne(R"({"date": "2026-01-28"})")), QStringLiteral("janv. 26"));
    EXPECT_EQ(d.classer(ligne(R"({"date": "2025-01-31"})")), std::nullopt);
    EXPECT_EQ(d.classer(ligne(R"({})")), std::nullopt);
    EXPECT_EQ(d.classer_serie(ligne(R"({"mode": "MTN Mobile Money"})")), QStringLiteral("MTN Mobile Money"));
    EXPECT_EQ(d.classer_serie(ligne(R"({"date": "1990-01-01"})")), QStringLiteral("—"));
    // The rows passed in are left untouched.
    EXPECT_FALSE(versements.front().contains("_mois"));

    // The Chèque row has no amount, so its sum is zero, yet it keeps its own stack after Wave.
    const Lignes montants = lignes(R"([{"date": "2026-01-02", "mode": "Wave", "montant": 10},
        {"date": "2026-01-03", "mode": "Wave", "montant": 2.5}, {"date": "2026-01-04", "mode": "Chèque"}])");
    const Donnees sommes = series::par_mois_empile(montants, QStringLiteral("date"), QStringLiteral("mode"),
                                                   QStringLiteral("montant"), 12, QUINZE_JANVIER);
    EXPECT_EQ(noms(sommes), (QStringList{"Wave", "Chèque"}));
    EXPECT_EQ(sommes.barres[0].valeurs.back(), 12.5);
    // Zero months still gives the current month here, unlike par_mois above, which returns
    // nothing. The upper limit of 14 is the same for both.
    EXPECT_EQ(series::par_mois_empile({}, QStringLiteral("d"), QStringLiteral("s"), {}, 0, QUINZE_JANVIER).libelles,
              QStringList{"janv. 26"});
    EXPECT_EQ(
        series::par_mois_empile({}, QStringLiteral("d"), QStringLiteral("s"), {}, 20, QUINZE_JANVIER).libelles.size(),
        14);
    const Donnees un =
        series::par_mois_empile(versements, QStringLiteral("date"), QStringLiteral("mode"), {}, 12, QUINZE_JANVIER, 1);
    EXPECT_EQ(noms(un), QStringList{"Autres"});
}

TEST(Agregats, SeriesEmpileesParSemaineEtParJour) {
    const QDate mercredi(2026, 9, 30);
    // Seven kinds: the six largest only, the seventh in no stack.
    Lignes absences = par_serie(
        {{"Absence", 7}, {"Retard", 6}, {"Exclusion", 5}, {"Dispense", 4}, {"Sortie", 3}, {"Malade", 2}, {"Autre", 1}},
        "2026-09-30", "type");
    // In the weekly window Retard reaches 6 + 1 + 1 = 8 with this Saturday and the Monday of 13
    // July, and passes Absence with 7. The Sunday of 12 July belongs to the week before and adds
    // nothing.
    absences.push_back(ligne(R"({"date": "2026-10-03", "type": "Retard"})"));  // Saturday to come
    absences.push_back(ligne(R"({"date": "2026-07-12", "type": "Retard"})"));  // Sunday before the window
    absences.push_back(ligne(R"({"date": "2026-07-13", "type": "Retard"})"));  // first Monday of the window

    const Donnees semaines =
        series::par_semaine_empile(absences, QStringLiteral("date"), QStringLiteral("type"), 12, mercredi);
    ASSERT_EQ(semaines.libelles.size(), 12);
    EXPECT_EQ(semaines.libelles.front(), QStringLiteral("13/07"));
    EXPECT_EQ(semaines.libelles.back(), QStringLiteral("28/09"));
    EXPECT_EQ(noms(semaines), (QStringList{"Retard", "Absence", "Exclusion", "Dispense", "Sortie", "Malade"}));
    EXPECT_EQ(semaines.barres[0].valeurs.back(), 7.0);  // the Saturday to come counts in this week
    EXPECT_EQ(semaines.barres[0].valeurs.front(), 1.0);
    EXPECT_EQ(semaines.classer(ligne(R"({"date": "2026-07-12"})")), std::nullopt);
    // Autre is the seventh kind and is drawn in no stack, nor is there an "Autres" stack as in the
    // monthly version. Its rows can still be classed by week and by name.
    EXPECT_EQ(semaines.classer(ligne(R"({"date": "2026-09-30", "type": "Autre"})")), QStringLiteral("28/09"));
    EXPECT_EQ(semaines.classer_serie(ligne(R"({"type": "Autre"})")), QStringLiteral("Autre"));

    // The daily window ends on the current day, from 17 to 30 September. The coming Saturday and
    // the July rows drop out, Retard falls back to 6, and Absence leads with 7.
    const Donnees jours =
        series::par_jour_empile(absences, QStringLiteral("date"), QStringLiteral("type"), 14, mercredi);
    ASSERT_EQ(jours.libelles.size(), 14);
    EXPECT_EQ(jours.libelles.back(), QStringLiteral("30/09"));
    EXPECT_EQ(jours.barres[0].nom, QStringLiteral("Absence"));  // the Saturday is outside the day window
    EXPECT_EQ(jours.classer(ligne(R"({"date": "2026-10-03"})")), std::nullopt);
    EXPECT_EQ(jours.classer(ligne(R"({"date": "2026-09-17"})")), QStringLiteral("17/09"));
    EXPECT_EQ(jours.classer(ligne(R"({"date": "2026-09-16"})")), std::nullopt);
    EXPECT_EQ(
        series::par_jour_empile(absences, QStringLiteral("date"), QStringLiteral("type"), 30, mercredi).libelles.size(),
        14);
    // Zero days or zero weeks gives neither labels nor series, in contrast to the monthly stacks,
    // which keep the current month.
    const Donnees zero = series::par_jour_empile(absences, QStringLiteral("date"), QStringLiteral("type"), 0, mercredi);
    EXPECT_TRUE(zero.libelles.isEmpty() && zero.barres.empty());
    EXPECT_TRUE(series::par_semaine_empile(absences, QStringLiteral("date"), QStringLiteral("type"), 0, mercredi)
                    .libelles.isEmpty());

    // Across the new year the Mondays stay in calendar order.
    const Donnees nouvel_an =
        series::par_semaine_empile({}, QStringLiteral("d"), QStringLiteral("s"), 3, QDate(2027, 1, 6));
    EXPECT_EQ(nouvel_an.libelles, (QStringList{"21/12", "28/12", "04/01"}));
    // The three weeks keep their labels without any row, so vide() depends on the series and not
    // on the labels.
    EXPECT_TRUE(nouvel_an.barres.empty());
    EXPECT_TRUE(nouvel_an.vide());

    // Two series of equal total for the last stack: the first by name is kept.
    const Lignes egales =
        par_serie({{"a", 5}, {"b", 5}, {"c", 5}, {"d", 5}, {"e", 5}, {"g", 1}, {"f", 1}}, "2026-09-30", "type");
    // Five series take the first places, leaving one for g and f with one row each. The rows of g
    // come first, so finding f here shows that the name decides and not the order of appearance.
    EXPECT_EQ(
        noms(series::par_jour_empile(egales, QStringLiteral("date"), QStringLiteral("type"), 14, mercredi)).back(),
        QStringLiteral("f"));
}
