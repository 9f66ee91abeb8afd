// CTest label: series_scolaires
// The mark and assessment charts: marks brought to 20 by their scale, the per-pupil reading, the
// best classes whatever their names, the pass rate and the month and subject windows.
#include "appel.h"

#include "regles/series/series_interne.h"
#include "soutien/impression.h"
#include "soutien/lignes.h"

using namespace essai_scolaires;
using soutien::ligne;
using soutien::lignes;

TEST(ParValeur, le_plus_haut_d_abord_les_egaux_par_libelle_puis_coupe) {
    using series::Couples;
    // b is given before a with the same value, so the result shows that ties go by label and not
    // by input order. The cut comes after the sort and removes d.
    const Couples trois = series::interne::_par_valeur({{"b", 2}, {"a", 2}, {"c", 3}, {"d", 1}}, 3);
    EXPECT_EQ(trois, (Couples{{"c", 3}, {"a", 2}, {"b", 2}}));
    Couples douze;
    // Values 0 to 11 against the default limit of ten: 11 down to 2 remain, and 1 and 0 are cut.
    for (int i = 0; i < 12; ++i) douze.emplace_back(QString::number(i), i);
    const Couples dix = series::interne::_par_valeur(douze);
    ASSERT_EQ(dix.size(), 10u);
    EXPECT_EQ(dix.front(), (std::pair<QString, double>{"11", 11}));
    EXPECT_EQ(dix.back(), (std::pair<QString, double>{"2", 2}));
    EXPECT_TRUE(series::interne::_par_valeur({}).empty());
}

TEST(NotesDistribution, chaque_note_ramenee_sur_vingt_par_son_bareme) {
    // Two usable scales, 10 and 20, and two that cannot be divided by: zero and an empty text.
    const auto evaluations = autres_de({{"evaluations", lignes(R"([{"id": 1, "bareme": 10}, {"id": 2, "bareme": 20},
        {"id": 3, "bareme": 0}, {"id": 4, "bareme": ""}])")}});
    // 8 on 10 becomes 16 and opens the 16–18 bin, as lower bounds are inclusive; 20 falls in the
    // last bin, which includes its top. An unknown assessment or none at all means a mark on 20.
    // An unusable scale, an absence, or a result below 0 or above 20 discards the mark.
    const Lignes notes = lignes(R"([{"valeur": 8, "evaluation": 1}, {"valeur": 20, "evaluation": 2},
        {"valeur": 15, "evaluation": 99}, {"valeur": 5, "evaluation": 3},
        {"valeur": 12, "evaluation": 2, "absent": true},
        {"valeur": 22, "evaluation": 2}, {"valeur": -1, "evaluation": "2"}, {"valeur": 9},
        {"valeur": 17.99, "evaluation": "2"}, {"valeur": 6, "evaluation": 4}])");
    const Donnees d = appeler("notes_distribution", notes, evaluations);
    ASSERT_EQ(d.libelles.size(), 10);
    EXPECT_EQ(noms(d), QStringList{"Notes"});
    EXPECT_EQ(valeur(d, QStringLiteral("16–18")), 2.0);
    EXPECT_EQ(valeur(d, QStringLiteral("18–20")), 1.0);
    EXPECT_EQ(valeur(d, QStringLiteral("14–16")), 1.0);
    EXPECT_EQ(valeur(d, QStringLiteral("8–10")), 1.0);
    // The sum over the bins shows that the five discarded marks did not land in a bin left
    // unchecked above.
    double total = 0;
    for (const auto& [l, n] : d.couples()) total += n;
    EXPECT_EQ(total, 5.0);
    // In the order of the marks: the classifier must follow the same rules as the count, with no
    // value for a mark that was not counted.
    const std::optional<QString> attendus[] = {"16–18",      "18–20",      "14–16", std::nullopt, std::nullopt,
                                               std::nullopt, std::nullopt, "8–10",  "16–18",      std::nullopt};
    for (std::size_t i = 0; i < notes.size(); ++i) EXPECT_EQ(classe(d, notes[i]), attendus[i]) << notes[i];

    // Without the assessments in the mirror, the 8 reads on 20.
    EXPECT_EQ(classe(appeler("notes_distribution", notes), notes[0]), QStringLiteral("8–10"));
}

TEST(NotesDistribution, la_premiere_ligne_decide_de_la_lecture_par_eleve) {
    // The first row has "_moyenne", so the whole list is read as pupils. The row with just
    // "valeur" is then ignored, even at 20, and so is the null average; the text "9.5" is read as
    // a number.
    const Lignes eleves = lignes(R"([{"_moyenne": 12.5}, {"valeur": 20}, {"_moyenne": null}, {"_moyenne": "9.5"}])");
    const Donnees d = appeler("notes_distribution", eleves);
    EXPECT_EQ(noms(d), QStringList{"Élèves"});
    EXPECT_EQ(valeur(d, QStringLiteral("12–14")), 1.0);
    EXPECT_EQ(valeur(d, QStringLiteral("8–10")), 1.0);
    EXPECT_EQ(valeur(d, QStringLiteral("18–20")), 0.0);
    EXPECT_EQ(classe(d, eleves[1]), std::nullopt);
    EXPECT_EQ(classe(d, eleves[2]), std::nullopt);

    // The reverse case: the first row has "valeur", so the list is read as marks and the average
    // of 12 is left out.
    const Lignes notes = lignes(R"([{"valeur": 20}, {"_moyenne": 12}])");
    const Donnees n = appeler("notes_distribution", notes);
    EXPECT_EQ(noms(n), QStringList{"Notes"});
    EXPECT_EQ(valeur(n, QStringLiteral("18–20")), 1.0);
    EXPECT_EQ(valeur(n, QStringLiteral("12–14")), 0.0);
}

// Fifteen classes, the last by name the best: before, the first fourteen names were kept.
TEST(ParClasse, la_meilleure_classe_est_dessinee_quel_que_soit_son_nom) {
    // The series to call, the field that holds its average, and the value expected on the first
    // bar.
    struct Cas {
        const char* serie;
        const char* cle;
        double premier;
    };
    // Class 15 is the best in each case: a mean of 5 + 15 = 20, or 15 passes out of 15, which is
    // 100 %.
    const Cas cas[] = {{"notes_moyenne_par_classe", "_moyenne", 20},
                       {"bulletins_moyenne_par_classe", "moyenne", 20},
                       {"bulletins_reussite", "moyenne", 100}};
    for (const Cas& c : cas) {
        Lignes rangees;
        for (int i = 1; i <= 15; ++i) {
            const std::string nom = QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')).toStdString();
            // Class i: an average of 5 + i for the means; i successes of 15 for the rate.
            if (std::string(c.serie) == "bulletins_reussite") {
                // With 14 as a pass and 6 as a fail, class i gets a rate of i/15, so no two
                // classes tie.
                for (int k = 0; k < 15; ++k) rangees.push_back(Json{{"classe_nom", nom}, {c.cle, k < i ? 14 : 6}});
            } else {
                rangees.push_back(Json{{"classe_nom", nom}, {c.cle, 5 + i}});
            }
        }
        const Donnees d = appeler(c.serie, rangees);
        QStringList attendus;
        // Ten bars at most, best first: C15 down to C06. Sorting by name before the cut would lose
        // C15.
        for (int i = 15; i >= 6; --i) attendus << QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(d.libelles, attendus) << c.serie;
        ASSERT_FALSE(d.barres.empty());
        EXPECT_EQ(d.barres.front().valeurs.front(), c.premier) << c.serie;
        // The last row belongs to C15, which is drawn. The first belongs to C01, which is cut, and
        // these series have no group for the rest, so the classifier returns no value.
        EXPECT_EQ(classe(d, rangees.back()), QStringLiteral("C15")) << c.serie;
        EXPECT_EQ(classe(d, rangees.front()), std::nullopt) << c.serie;
    }
}

TEST(ParClasse, moyennes_arrondies_les_egales_par_nom_sans_les_illisibles) {
    // 6e B averages (12.125 + 12) / 2 = 12.0625, rounded to 12.06, which ties with 6e A. Ranking
    // must use the rounded figure: on the raw one, 6e B would come first. The null average does
    // not weigh on 6e A, and a decimal comma is not readable, so 6e C has no bar.
    const Lignes bulletins = lignes(R"([{"classe_nom": "6e B", "moyenne": 12.125},
        {"classe_nom": "6e B", "moyenne": 12},
        {"classe_nom": "6e A", "moyenne": "12.06"}, {"classe_nom": "6e C", "moyenne": ""},
        {"classe_nom": "6e C", "moyenne": "12,5"}, {"classe_nom": "6e A", "moyenne": null}, {"moyenne": 8}])");
    const Donnees d = appeler("bulletins_moyenne_par_classe", bulletins);
    EXPECT_EQ(d.libelles, (QStringList{"6e A", "6e B", "—"}));
    EXPECT_EQ(valeurs_de(d, QStringLiteral("Moyenne /20")), (std::vector<double>{12.06, 12.06, 8}));
    EXPECT_EQ(tons(d), QStringList{"accent"});
    EXPECT_EQ(d.unite, QStringLiteral(" /20"));
    EXPECT_EQ(classe(d, bulletins[3]), std::nullopt);  // a class without any readable average
}

TEST(BulletinsReussite, cinq_sur_huit_font_62_et_dix_reussit) {
    Lignes bulletins;
    // Five of the eight reach 10, the exact 10.0 included; 9.99 fails and is not rounded up first.
    for (double m : {10.0, 12.0, 15.0, 18.0, 11.0, 9.99, 5.0, 0.0})
        bulletins.push_back(Json{{"classe_nom", "A"}, {"moyenne", m}});
    for (double m : {10.5, 20.0, 14.0, 9.0, 2.0, 3.0, 9.5, 1.0})
        bulletins.push_back(Json{{"classe_nom", "B"}, {"moyenne", m}});
    // The first three averages are unreadable and stay out of the total as well as the passes:
    // counted as failures, they would lower B to 4 of 12, or 33. The "10.00" row must stay last,
    // since it is removed further down.
    for (const char* texte : {R"({"classe_nom": "B", "moyenne": ""})", R"({"classe_nom": "B", "moyenne": null})",
                              R"({"classe_nom": "B", "moyenne": "abc"})", R"({"classe_nom": "B", "moyenne": "10.00"})"})
        bulletins.push_back(ligne(texte));
    const Donnees d = appeler("bulletins_reussite", bulletins);
    // B: 4 of 9 with "10.00" read as 10; A: 5 of 8.
    EXPECT_EQ(d.libelles, (QStringList{"A", "B"}));
    // A is 5 / 8 = 62.5, shown as 62, and B is 4 / 9 = 44.4, shown as 44.
    EXPECT_EQ(valeurs_de(d, QStringLiteral("Réussite")), (std::vector<double>{62, 44}));
    EXPECT_EQ(tons(d), QStringList{"ok"});
    EXPECT_EQ(d.unite, QStringLiteral(" %"));

    // Removes the "10.00" row, which leaves B at 3 of 8, or 37.5, shown as 38. Together with 62.5
    // giving 62, this pins rounding of halves to the even number; neither truncating nor rounding
    // halves up gives both.
    bulletins.pop_back();
    EXPECT_EQ(valeur(appeler("bulletins_reussite", bulletins), QStringLiteral("B")), 38.0);
}

TEST(Evaluations, douze_mois_jusqu_au_mois_de_reference) {
    // Dates placed around the edges of the window: 28 February 2026 is in its first month, 31
    // January 2026 is one day too early, and 1 February 2027 comes after the reference month.
    const Lignes evaluations = lignes(R"([{"date": "2027-01-03"}, {"date": "2027-02-01"},
        {"date": "2026-02-28T10:00:00"}, {"date": "2026-01-31"}, {"date": "pas une date"}])");
    // The reference date sets the month, not the day: 15 January 2027 gives a window from February
    // 2026 to January 2027.
    const Donnees d = appeler("evaluations_par_mois", evaluations, autres_de(), true, QDate(2027, 1, 15));
    ASSERT_EQ(d.libelles.size(), 12);
    EXPECT_EQ(d.libelles.front(), QStringLiteral("févr. 26"));
    EXPECT_EQ(d.libelles.back(), QStringLiteral("janv. 27"));
    EXPECT_EQ(noms(d), QStringList{"Évaluations"});
    const std::vector<double> v = valeurs_de(d, QStringLiteral("Évaluations"));
    EXPECT_EQ(v.front(), 1.0);
    EXPECT_EQ(v.back(), 1.0);
    // Rows outside the window or without a readable date belong to no month, so the classifier
    // returns no value for them.
    const std::optional<QString> attendus[] = {"janv. 27", std::nullopt, "févr. 26", std::nullopt, std::nullopt};
    for (std::size_t i = 0; i < evaluations.size(); ++i) EXPECT_EQ(classe(d, evaluations[i]), attendus[i]);

    Lignes matieres;
    // The last three subjects have one assessment each. Their total of 3 is below the largest bar
    // of 30, so they are grouped after the nine most frequent.
    const int comptes[] = {30, 8, 7, 6, 5, 4, 3, 2, 2, 1, 1, 1};
    for (int i = 0; i < 12; ++i)
        for (int k = 0; k < comptes[i]; ++k)
            matieres.push_back(
                Json{{"matiere_nom", QStringLiteral("M%1").arg(i + 1, 2, 10, QLatin1Char('0')).toStdString()}});
    const Donnees m = appeler("evaluations_par_matiere", matieres);
    ASSERT_EQ(m.libelles.size(), 10);
    EXPECT_EQ(m.libelles.back(), QStringLiteral("Autres (3)"));
    // The label counts subjects and the value counts assessments; both are 3 here because each
    // grouped subject has just one.
    EXPECT_EQ(valeur(m, QStringLiteral("Autres (3)")), 3.0);
    EXPECT_EQ(valeur(m, QStringLiteral("M01")), 30.0);
    EXPECT_EQ(classe(m, matieres.back()), QStringLiteral("Autres (3)"));
    EXPECT_EQ(noms(m), QStringList{"Évaluations"});
}
