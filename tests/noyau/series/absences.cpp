// CTest label: series_scolaires
// The absence and proof charts: the fourteen days and twelve weeks, hours per class with the
// gathered bar, the status rings and their tones.
#include "appel.h"

#include "soutien/fuseau.h"
#include "soutien/impression.h"
#include "soutien/lignes.h"

using namespace essai_scolaires;
using soutien::ligne;
using soutien::lignes;

namespace {

// This Monday closes both windows: fourteen days back to 22/09, and twelve weeks whose Mondays run
// from 20/07 to 05/10. Passing the day in keeps the expected labels independent of the clock.
const QDate LUNDI_5_OCTOBRE(2026, 10, 5);

}  // namespace

// The window includes the current day, so its first day is 5 October minus 13 days, 22 September.
// The row of 21 September misses it by a single day, which pins that lower edge.
TEST(AbsencesParJour, quatorze_jours_sans_serie_quand_tout_est_plus_ancien) {
    const Donnees d = appeler("absences_par_jour", lignes(R"([{"date": "2026-09-21", "type_libelle": "Absence"},
                                         {"date": "2026-09-01T08:00:00Z", "type_libelle": "Retard"}])"),
                              autres_de(), true, LUNDI_5_OCTOBRE);
    ASSERT_EQ(d.libelles.size(), 14);
    EXPECT_EQ(d.libelles.front(), QStringLiteral("22/09"));
    EXPECT_EQ(d.libelles.back(), QStringLiteral("05/10"));
    // The fourteen labels stay even with no row in the window. Emptiness therefore has to be read
    // from the series or from vide(), not from the number of labels.
    EXPECT_TRUE(d.barres.empty());
    EXPECT_TRUE(d.vide());
    EXPECT_EQ(classe(d, ligne(R"({"date": "2026-09-21"})")), std::nullopt);
}

TEST(AbsencesParJour, le_jour_local_les_six_types_et_leurs_tons) {
    const Fuseau plus_une_heure("CET-1");  // UTC+1 all year
    // In this zone 23:30 UTC on 30 September is already 00:30 on 1 October, while the bare date
    // 2026-09-30 stays on its own day. The first two rows therefore fall on different days
    // although their text begins with the same date.
    Lignes rangees = lignes(R"([{"date": "2026-09-30T23:30:00Z", "type_libelle": "Absence"},
                                {"date": "2026-09-30", "type_libelle": "Retard"},
                                {"date": "2026-10-05", "type_libelle": "Absence"},
                                {"date": "2026-10-05"}])");
    // Five more types, the seventh the rarest.
    const char* types[] = {"T1", "T2", "T3", "T4", "T5"};
    // T1 gets five rows, T2 four, and so on down to T5 with one. With Absence counted twice, T1 to
    // T4 and Absence outrank the types that have a single row.
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 5 - i; ++k) rangees.push_back(Json{{"date", "2026-10-02"}, {"type_libelle", types[i]}});
    const Donnees d = appeler("absences_par_jour", rangees, autres_de(), true, LUNDI_5_OCTOBRE);
    const qsizetype premier_octobre = d.libelles.indexOf(QStringLiteral("01/10"));
    const qsizetype trente = d.libelles.indexOf(QStringLiteral("30/09"));
    // indexOf gives -1 for a label it does not find, and the cast to std::size_t below would turn
    // that into a huge index. These two assertions stop the test before any such read.
    ASSERT_GE(premier_octobre, 0);
    ASSERT_GE(trente, 0);
    // Seven types: T1 (5), T2 (4), T3 (3), Absence (2), T4 (2), Retard (1), T5 (1), "—" (1).
    EXPECT_EQ(noms(d), (QStringList{"T1", "T2", "T3", "Absence", "T4", "Retard"}));
    // The tones follow the order of the series, not a fixed position: Absence is fourth and
    // carries "erreur", Retard is sixth and carries "alerte", and the T types have none.
    EXPECT_EQ(tons(d), (QStringList{"", "", "", "erreur", "", "alerte"}));
    const auto absences = valeurs_de(d, QStringLiteral("Absence"));
    EXPECT_EQ(absences[static_cast<std::size_t>(premier_octobre)], 1.0);
    EXPECT_EQ(absences[static_cast<std::size_t>(trente)], 0.0);
    EXPECT_EQ(valeurs_de(d, QStringLiteral("Retard"))[static_cast<std::size_t>(trente)], 1.0);
    EXPECT_EQ(classe(d, rangees[0]), QStringLiteral("01/10"));
    EXPECT_EQ(classe(d, rangees[1]), QStringLiteral("30/09"));
    // A type left out of the stacks is still classed on its day and under its own name.
    const Json rare = Json{{"date", "2026-10-02"}, {"type_libelle", "T5"}};
    EXPECT_EQ(classe(d, rare), QStringLiteral("02/10"));
    EXPECT_EQ(d.classer_serie(rare), QStringLiteral("T5"));
    EXPECT_EQ(d.classer_serie(rangees[3]), QStringLiteral("—"));
}

TEST(AbsencesHeuresParClasse, les_retards_sans_heures_et_la_barre_des_autres) {
    // Hours given as text are summed too ("1.5"), a row without type_absence counts as hours of
    // absence, and a row without a class goes under the dash. The two hours of lateness in 6e A
    // are left out, so its bar is 3 and not 5.
    const Lignes simples = lignes(R"([{"classe_nom": "6e A", "heures": 3, "type_absence": "absence"},
        {"classe_nom": "6e A", "heures": 2, "type_absence": "retard"}, {"classe_nom": "6e B", "heures": 4},
        {"heures": "1.5"}, {"classe_nom": "6e C", "heures": 6, "type_absence": "retard"}])");
    const Donnees d = appeler("absences_heures_par_classe", simples);
    EXPECT_EQ(d.libelles, (QStringList{"6e B", "6e A", "—"}));
    EXPECT_EQ(valeurs_de(d, QStringLiteral("Heures")), (std::vector<double>{4, 3, 1.5}));
    EXPECT_EQ(tons(d), QStringList{"erreur"});
    EXPECT_EQ(d.unite, QStringLiteral(" h"));
    EXPECT_EQ(classe(d, simples[1]), QStringLiteral("6e A"));  // a lateness, in its class's bar
    EXPECT_EQ(classe(d, simples[4]), std::nullopt);            // a class of lateness only has no bar

    struct Cas {
        std::vector<double> heures;
        QStringList attendus;
        std::vector<double> valeurs;
    };
    // Ten bars at most. In the first case nine classes keep a bar and the last three gather 1 + 1
    // + 1 = 3 hours; that bar stays last although 3 exceeds the 2 of C09. In the second, the two
    // classes beyond nine would gather 10 hours against 5 for the first, so the tenth place goes
    // to C10 instead.
    const Cas cas[] = {
        {{20, 9, 8, 7, 6, 5, 4, 3, 2, 1, 1, 1},
         {"C01", "C02", "C03", "C04", "C05", "C06", "C07", "C08", "C09", "Autres (3)"},
         {20, 9, 8, 7, 6, 5, 4, 3, 2, 3}},
        // The two left over outweigh the first class: ten classes in name order, no gathered bar.
        {std::vector<double>(11, 5.0),
         {"C01", "C02", "C03", "C04", "C05", "C06", "C07", "C08", "C09", "C10"},
         std::vector<double>(10, 5.0)},
    };
    for (const Cas& c : cas) {
        Lignes rangees;
        for (std::size_t i = 0; i < c.heures.size(); ++i) {
            // Padding to two digits makes name order agree with number order. Without it C10 would
            // sort before C2, and the case of equal hours would expect other labels.
            const QString nom = QStringLiteral("C%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            rangees.push_back(Json{{"classe_nom", nom.toStdString()}, {"heures", c.heures[i]}});
        }
        // Counted as absence, these five hours would put Z among the bars and change the expected
        // values. The row is added last so that index 10 remains the eleventh class in both cases.
        const Json retard_hors_barres = Json{{"classe_nom", "Z"}, {"heures", 5}, {"type_absence", "retard"}};
        rangees.push_back(retard_hors_barres);
        const Donnees g = appeler("absences_heures_par_classe", rangees);
        EXPECT_EQ(g.libelles, c.attendus);
        EXPECT_EQ(valeurs_de(g, QStringLiteral("Heures")), c.valeurs);
        // The eleventh class, C11, is inside the gathered bar in the first case and must be
        // classed under that bar's label. In the second case it has no bar at all, so classing it
        // gives nothing.
        const std::optional<QString> onzieme = c.attendus.size() == 10 && c.attendus.back().startsWith("Autres")
                                                   ? std::optional<QString>(c.attendus.back())
                                                   : std::nullopt;
        EXPECT_EQ(classe(g, rangees[10]), onzieme);
        EXPECT_EQ(classe(g, retard_hors_barres), std::nullopt);
    }
}

TEST(ParStatut, huit_parts_et_des_tons_pour_toutes_ou_aucune) {
    const Lignes tonnes = lignes(R"([{"statut_libelle": "Justifiée"}, {"statut_libelle": "Non justifiée"},
        {"statut_libelle": "Non justifiée"}, {"statut_libelle": "Justifiée"},
        {"statut_libelle": "Non justifiée"}])");
    const Donnees d = appeler("absences_par_statut", tonnes);
    EXPECT_EQ(d.libelles, (QStringList{"Non justifiée", "Justifiée"}));
    // d.tons holds one tone for each part, in the order of the labels, whereas tons(d) below reads
    // the tone of the series as a whole.
    EXPECT_EQ(d.tons, (QStringList{"erreur", "ok"}));
    EXPECT_EQ(noms(d), QStringList{"Absences"});
    EXPECT_EQ(tons(d), QStringList{"accent"});

    // One status without a tone: no part keeps its status tone.
    Lignes avec_un_inconnu = tonnes;
    // The added row becomes a third part labelled with a dash, which has no tone. That single part
    // is enough to empty the whole list, so tons has either an entry for each label or none.
    avec_un_inconnu.push_back(ligne(R"({"statut_libelle": ""})"));
    const Donnees sans_tons = appeler("justificatifs_par_statut", avec_un_inconnu);
    EXPECT_EQ(sans_tons.libelles, (QStringList{"Non justifiée", "Justifiée", "—"}));
    EXPECT_TRUE(sans_tons.tons.isEmpty());
    EXPECT_EQ(noms(sans_tons), QStringList{"Justificatifs"});
    EXPECT_EQ(classe(sans_tons, avec_un_inconnu.back()), QStringLiteral("—"));

    // Nine statuses: the ninth is drawn nowhere; equal counts in the order first met.
    Lignes neuf;
    // S8 is placed before S7 with the same count of two, so the expected order can only come from
    // first appearance and not from the names. S9, with one row, is the ninth and gets no gathered
    // part.
    const char* statuts[] = {"S1", "S2", "S3", "S4", "S5", "S6", "S8", "S7", "S9"};
    const int comptes[] = {9, 8, 7, 6, 5, 4, 2, 2, 1};
    for (int i = 0; i < 9; ++i)
        for (int k = 0; k < comptes[i]; ++k) neuf.push_back(Json{{"statut_libelle", statuts[i]}});
    const Donnees huit = appeler("absences_par_statut", neuf);
    EXPECT_EQ(huit.libelles, (QStringList{"S1", "S2", "S3", "S4", "S5", "S6", "S8", "S7"}));
    EXPECT_EQ(classe(huit, neuf.back()), std::nullopt);
    EXPECT_EQ(classe(huit, neuf.front()), QStringLiteral("S1"));
}

TEST(AbsencesParClasseEleves, absences_et_retards_par_classe) {
    // Classes are ranked by absences and lateness together: 6e A has 3 + 4 = 7 and comes before 6e
    // B with 4 + 0, although 6e B has more absences. The text "x" and a missing field both add
    // zero.
    const Lignes eleves = lignes(R"([{"classe_nom": "6e A", "absences": 2, "retards": 1},
        {"classe_nom": "6e B", "absences": 4, "retards": "x"}, {"classe_nom": "6e A", "absences": 1, "retards": 3},
        {"absences": 1}])");
    const Donnees d = appeler("absences_par_classe_eleves", eleves);
    EXPECT_EQ(d.libelles, (QStringList{"6e A", "6e B", "—"}));
    EXPECT_EQ(noms(d), (QStringList{"Absences", "Retards"}));
    EXPECT_EQ(tons(d), (QStringList{"erreur", "alerte"}));
    EXPECT_EQ(valeurs_de(d, QStringLiteral("Absences")), (std::vector<double>{3, 4, 1}));
    EXPECT_EQ(valeurs_de(d, QStringLiteral("Retards")), (std::vector<double>{4, 0, 0}));
    EXPECT_EQ(classe(d, eleves[3]), QStringLiteral("—"));
}

TEST(JustificatifsParSemaine, le_dimanche_dans_la_semaine_du_lundi_d_avant) {
    // Sunday 4 October belongs to the week of Monday 28 September, the eleventh of twelve, hence
    // index 10 below. Sunday 19 July belongs to the week of 13 July, just before the first one
    // shown, so Refusé forms no series.
    const Lignes preuves = lignes(R"([{"date_absence": "2026-10-04", "statut_libelle": "En attente"},
        {"date_absence": "2026-10-05", "statut_libelle": "Accepté"}, {"statut_libelle": "Accepté"},
        {"date_absence": "2026-07-19", "statut_libelle": "Refusé"}])");
    const Donnees d = appeler("justificatifs_par_semaine", preuves, autres_de(), true, LUNDI_5_OCTOBRE);
    ASSERT_EQ(d.libelles.size(), 12);
    EXPECT_EQ(d.libelles.front(), QStringLiteral("20/07"));
    EXPECT_EQ(d.libelles.back(), QStringLiteral("05/10"));
    EXPECT_EQ(noms(d), (QStringList{"Accepté", "En attente"}));
    EXPECT_EQ(tons(d), (QStringList{"ok", "alerte"}));
    EXPECT_EQ(valeurs_de(d, QStringLiteral("En attente"))[10], 1.0);
    EXPECT_EQ(valeurs_de(d, QStringLiteral("Accepté"))[11], 1.0);
    EXPECT_EQ(classe(d, preuves[0]), QStringLiteral("28/09"));
    // A row without date_absence is in no week, even though its status is one of the series drawn.
    EXPECT_EQ(classe(d, preuves[2]), std::nullopt);
    EXPECT_EQ(classe(d, preuves[3]), std::nullopt);  // the Sunday before the window
    EXPECT_EQ(d.classer_serie(preuves[0]), QStringLiteral("En attente"));
}
