// CTest label: series_ecrans
#include "regles/series/series.h"

#include <gtest/gtest.h>

#include "soutien/impression.h"
#include "soutien/lignes.h"

using soutien::lignes;

using series::Donnees;
using series::Lignes;

TEST(TableauDeBord, SeancesDeLaDerniereSemaine) {
    // 22 September 2025 is a Monday, so the week of this day starts with it and holds no lesson
    // yet.
    const QDate lundi(2025, 9, 22);
    const Lignes jusqu_a_vendredi = lignes(R"([
        {"date": "2025-09-12", "statut_display": "Validée"},
        {"date": "2025-09-15T08:00:00", "statut_display": "Validée"},
        {"date": "2025-09-16", "statut_display": "Terminée"},
        {"date": "2025-09-19", "statut_display": "Validée"},
        {"date": "2025-09-21", "statut_display": "Rejetée"},
        {"statut_display": "Validée"}])");
    // With nothing in the current week, the latest earlier week that has lessons is taken and
    // named by its Monday. Sunday the 21st still belongs to it, the 12th is in the week before,
    // and the row without a date is ignored.
    const auto [nom, d] = series::seances_de_la_semaine(jusqu_a_vendredi, lundi);
    EXPECT_EQ(nom, QStringLiteral("Semaine du 15/09"));
    EXPECT_EQ(d.libelles, (QStringList{"Validée", "Terminée", "Rejetée"}));
    ASSERT_EQ(d.barres.size(), 1u);
    EXPECT_EQ(d.barres[0].nom, QStringLiteral("Séances"));
    EXPECT_EQ(d.barres[0].valeurs, (std::vector<double>{2, 1, 1}));
    // Tones go with the labels one to one, since each label here is a status with a tone.
    EXPECT_EQ(d.tons, (QStringList{"ok", "accent", "erreur"}));
    ASSERT_TRUE(d.classer);
    EXPECT_EQ(d.classer(jusqu_a_vendredi[2]), QStringLiteral("Terminée"));

    Lignes avec_lundi = jusqu_a_vendredi;
    // One lesson dated today is enough to bring back the current week, and the older lessons then
    // drop out.
    avec_lundi.push_back(Json{{"date", "2025-09-22"}, {"statut_display", "En cours"}});
    const auto [cette, d2] = series::seances_de_la_semaine(avec_lundi, lundi);
    EXPECT_EQ(cette, QStringLiteral("Cette semaine"));
    EXPECT_EQ(d2.libelles, QStringList{"En cours"});

    // Later lessons count in the chosen week, never choose one; a status without tone (or none,
    // "—") takes every tone away.
    const Lignes plus_tard = lignes(R"([
        {"date": "2025-09-15", "statut_display": "Validée"},
        {"date": "2025-09-18", "statut_display": "Prévue"},
        {"date": "2025-09-19"},
        {"date": "2025-09-25", "statut_display": "Validée"}])");
    // The lesson of the 15th selects the week. Those of the 18th and 19th, after the given
    // Wednesday, are counted in it; that of the 25th belongs to the next week.
    const auto [mercredi, d3] = series::seances_de_la_semaine(plus_tard, QDate(2025, 9, 17));
    EXPECT_EQ(mercredi, QStringLiteral("Cette semaine"));
    EXPECT_EQ(d3.libelles, (QStringList{"Validée", "Prévue", "—"}));
    EXPECT_EQ(d3.barres[0].valeurs, (std::vector<double>{1, 1, 1}));
    EXPECT_TRUE(d3.tons.isEmpty());

    // No rows, or rows that are all after the current week or have an unreadable date, give an
    // empty name and no label.
    for (const Lignes& rien : {Lignes{}, lignes(R"([{"date": "2025-09-25"}, {"date": "x"}])")}) {
        const auto [vide, d4] = series::seances_de_la_semaine(rien, QDate(2025, 9, 17));
        EXPECT_TRUE(vide.isEmpty());
        EXPECT_TRUE(d4.libelles.isEmpty());
    }
}

TEST(TableauDeBord, MoyennesDeLaDernierePeriodeCommencee) {
    // On 1 March 2026 the period started last is t9, but it has no assessment, so the choice goes
    // back to t2.
    const Lignes periodes = lignes(R"([
        {"id": "t1", "nom": "Trimestre 1", "date_debut": "2025-09-01"},
        {"id": "t2", "nom": "Trimestre 2", "date_debut": "2026-01-05"},
        {"id": "t3", "nom": "Trimestre 3", "date_debut": "2026-04-13"},
        {"id": "t9", "nom": "Sans évaluation", "date_debut": "2026-02-01"}])");
    // Each assessment tests one rule. A missing coefficient is 1, and so is the zero of e5, whose
    // class keeps its 17. The zero scale of e4 makes its mark unusable, and 6e B gets no bar. The
    // empty class name of e6 becomes a dash.
    const Lignes evaluations = lignes(R"([
        {"id": "e1", "periode": "t1", "bareme": 20, "classe_nom": "6e A"},
        {"id": "e2", "periode": "t2", "bareme": 10, "coefficient": 2, "classe_nom": "6e A"},
        {"id": "e3", "periode": "t2", "bareme": 20, "classe_nom": "6e A"},
        {"id": "e4", "periode": "t2", "bareme": 0, "classe_nom": "6e B"},
        {"id": "e5", "periode": "t2", "bareme": 20, "coefficient": 0, "classe_nom": "5e A"},
        {"id": "e6", "periode": "t2", "bareme": 20, "classe_nom": ""},
        {"id": "e7", "periode": "t3", "bareme": 20, "classe_nom": "6e A"}])");
    const Lignes notes = lignes(R"([
        {"evaluation": "e1", "valeur": 4},
        {"evaluation": "e2", "valeur": 8},
        {"evaluation": "e3", "valeur": "15"},
        {"evaluation": "e3", "valeur": 0, "absent": true},
        {"evaluation": "e3"},
        {"evaluation": "e4", "valeur": 5},
        {"evaluation": "e5", "valeur": 17},
        {"evaluation": "e6", "valeur": 9},
        {"evaluation": "e7", "valeur": 20}])");
    // The third term has begun after the day and is never chosen.
    const auto [nom, d] = series::moyennes_de_la_derniere_periode(notes, evaluations, periodes, QDate(2026, 3, 1));
    EXPECT_EQ(nom, QStringLiteral("Trimestre 2"));
    EXPECT_EQ(d.libelles, (QStringList{"5e A", "6e A", "—"}));
    ASSERT_EQ(d.barres.size(), 1u);
    EXPECT_EQ(d.barres[0].nom, QStringLiteral("Moyenne /20"));
    // 6e A is weighted after conversion to 20: 8 on 10 is 16 with weight 2, plus 15 with weight 1,
    // so 47 / 3 = 15.67. The absent pupil's 0 and the row without a value are left out. Bars go
    // from the highest average down.
    EXPECT_EQ(d.barres[0].valeurs, (std::vector<double>{17, 15.67, 9}));
    EXPECT_EQ(d.unite, QStringLiteral(" /20"));

    // In December 2025 the first term is the latest begun, so only the mark of e1 is used.
    const auto [premier, d1] =
        series::moyennes_de_la_derniere_periode(notes, evaluations, periodes, QDate(2025, 12, 1));
    EXPECT_EQ(premier, QStringLiteral("Trimestre 1"));
    EXPECT_EQ(d1.barres[0].valeurs, std::vector<double>{4});

    // A started period with assessments but no usable mark: its name, no bar.
    const auto [sans_notes, d2] = series::moyennes_de_la_derniere_periode({}, evaluations, periodes, QDate(2026, 3, 1));
    EXPECT_EQ(sans_notes, QStringLiteral("Trimestre 2"));
    EXPECT_TRUE(d2.libelles.isEmpty());

    // Twelve classes: the ten highest.
    Lignes douze_eval, douze_notes;
    for (int i = 0; i < 12; ++i) {
        const std::string id = "x" + std::to_string(i);
        // These assessments belong only to t1, which makes it the chosen period on a day when t2
        // has already begun.
        douze_eval.push_back(
            Json{{"id", id}, {"periode", "t1"}, {"bareme", 20}, {"classe_nom", "C" + std::to_string(i + 10)}});
        douze_notes.push_back(Json{{"evaluation", id}, {"valeur", i + 1}});
    }
    const auto [t1, d3] = series::moyennes_de_la_derniere_periode(douze_notes, douze_eval, periodes, QDate(2026, 3, 1));
    EXPECT_EQ(t1, QStringLiteral("Trimestre 1"));
    ASSERT_EQ(d3.libelles.size(), 10);
    // Marks run from 1 for C10 to 12 for C21; the cut to ten drops C10 and C11, so C12 with its 3
    // comes last.
    EXPECT_EQ(d3.libelles.front(), QStringLiteral("C21"));
    EXPECT_EQ(d3.libelles.back(), QStringLiteral("C12"));

    // The day is before the start of every period, so none can be chosen and the name stays empty.
    const auto [aucun, d4] = series::moyennes_de_la_derniere_periode(notes, evaluations, periodes, QDate(2025, 8, 1));
    EXPECT_TRUE(aucun.isEmpty());
    EXPECT_TRUE(d4.libelles.isEmpty());
}
