// CTest label: series_scolaires
// The lesson charts: twelve weeks by status, the hours the timetable planned beside those done
// (a closed year, holidays, the plan of what a filter shows) and the hours of each teacher.
#include "appel.h"

#include "soutien/impression.h"
#include "soutien/lignes.h"

using namespace essai_scolaires;
using soutien::ligne;
using soutien::lignes;

namespace {

Json creneau(const char* jour, const char* debut, const char* fin, const char* classe = "C1",
             const char* enseignant = "T1") {
    return Json{
        {"jour", jour}, {"heure_debut", debut}, {"heure_fin", fin}, {"classe", classe}, {"enseignant", enseignant}};
}

}  // namespace

TEST(SeancesPrevuesFaites, une_annee_close_ses_conges_et_les_jours_des_creneaux) {
    // Day names are read whatever their case, and times with or without seconds.
    const Lignes creneaux = {creneau("lundi", "08:00", "09:00"),
                             creneau("Mardi", "08:00", "09:00"),
                             creneau("MERCREDI", "08:00", "09:00"),
                             creneau("jeudi", "08:00", "09:00"),
                             creneau("vendredi", "08:00:00", "09:00:00"),
                             creneau("Samedi", "08:00", "10:30"),
                             creneau("sam.", "08:00", "09:00")};
    // Neither school year is active and the day given falls after both. The one ending on 30 June
    // 2026 sets the last week drawn, so the chart closes on 29/06 instead of in September.
    const auto autres = autres_de(
        {{"creneaux", creneaux},
         {"annees-scolaires", lignes(R"([{"est_active": false, "date_debut": "2025-09-01", "date_fin": "2026-06-30"},
                     {"est_active": false, "date_debut": "2024-09-02", "date_fin": "2025-06-30"}])")},
         {"conges", lignes(R"([{"date_debut": "2026-05-04", "date_fin": "2026-05-08"}])")}});
    // Lessons with the status "valide" or "termine" count as done: 1.5 + 2 = 3.5 in the last week,
    // without the 4 rejected hours. 12 April is the Sunday before the first week drawn. The lesson
    // with a time in its date falls in the holiday week, but is still in progress and adds
    // nothing.
    const Lignes seances = lignes(R"([{"date": "2026-06-30", "statut": "valide", "duree_heures": 1.5},
        {"date": "2026-07-01", "statut": "termine", "duree_heures": 2},
        {"date": "2026-06-29", "statut": "rejetee", "duree_heures": 4},
        {"date": "2026-04-12", "statut": "valide", "duree_heures": 1},
        {"date": "2026-05-05T10:00:00", "statut": "en_cours", "duree_heures": 1}])");
    const Donnees d = appeler("seances_prevues_faites", seances, autres, true, QDate(2026, 9, 15));
    ASSERT_EQ(d.libelles.size(), 12);
    EXPECT_EQ(d.libelles.front(), QStringLiteral("13/04"));
    EXPECT_EQ(d.libelles.back(), QStringLiteral("29/06"));
    EXPECT_EQ(noms(d), (QStringList{"Prévues", "Faites"}));
    EXPECT_EQ(tons(d), (QStringList{"faible", "accent"}));
    EXPECT_EQ(d.unite, QStringLiteral(" h"));
    const std::vector<double> prevues = valeurs_de(d, QStringLiteral("Prévues"));
    const std::vector<double> faites = valeurs_de(d, QStringLiteral("Faites"));
    // Five weekdays of 1 h and a Saturday of 2.5 h ("sam." is no day); the holiday week keeps its
    // Saturday; the last week stops on Tuesday 30 June, and the lesson of 1 July still counts.
    const qsizetype conges = d.libelles.indexOf(QStringLiteral("04/05"));
    // indexOf returns -1 for a missing label, which the cast to an unsigned index below would turn
    // into a huge one, so the test has to stop here first.
    ASSERT_GE(conges, 0);
    for (qsizetype i = 0; i < 11; ++i) EXPECT_EQ(prevues[static_cast<std::size_t>(i)], i == conges ? 2.5 : 7.5) << i;
    EXPECT_EQ(prevues.back(), 2.0);
    EXPECT_EQ(faites.back(), 3.5);
    EXPECT_EQ(faites.front(), 0.0);
    EXPECT_EQ(faites[static_cast<std::size_t>(conges)], 0.0);
    // Classing a row is wider than counting it: the rejected lesson and the one in progress lead
    // to their weeks although they add no hours. The lesson before the window leads nowhere.
    const std::optional<QString> semaines[] = {"29/06", "29/06", "29/06", std::nullopt, "04/05"};
    for (std::size_t i = 0; i < seances.size(); ++i) EXPECT_EQ(classe(d, seances[i]), semaines[i]) << seances[i];
    EXPECT_EQ(classe(d, ligne(R"({"statut": "valide"})")), std::nullopt);
}

TEST(SeancesPrevuesFaites, le_plan_de_ce_que_montrent_les_lignes) {
    // The slots are chosen so that each filter matters. Rows showing C1 with T1 and 1 with 7 keep
    // the first slot (2 h) and the fourth (3 h), which makes 5 h a week. Filtering by class alone
    // would add T2's hour, and by teacher alone the four hours of C2.
    const Lignes creneaux = {
        creneau("lundi", "08:00", "10:00", "C1", "T1"), creneau("lundi", "10:00", "11:00", "C1", "T2"),
        creneau("lundi", "08:00", "12:00", "C2", "T1"), creneau("mardi", "08:00", "11:00", "1", "7"),
        creneau("jeudi", "14:00", "15:00", "C2", "T2")};
    const auto autres = autres_de({{"creneaux", creneaux}});
    const QDate mercredi(2026, 9, 16);
    // One class shown: its slots whose teacher the rows show (numbers compared as text).
    const Lignes une_classe = lignes(R"([{"classe": "C1", "enseignant": "T1", "date": "2026-09-14", "statut": "valide",
        "duree_heures": 2}, {"classe": 1, "enseignant": "7", "date": "2026-09-15", "statut": "en_cours"}])");
    // The flag false says the rows are a filtered view, so the plan is narrowed to the classes and
    // teachers they show. With true, further down, all the slots count.
    const Donnees filtre = appeler("seances_prevues_faites", une_classe, autres, false, mercredi);
    EXPECT_EQ(valeurs_de(filtre, QStringLiteral("Prévues")), std::vector<double>(12, 5.0));
    EXPECT_EQ(valeurs_de(filtre, QStringLiteral("Faites")).back(), 2.0);

    // The whole resource: every slot; the current week stops on Wednesday, what was done on
    // Thursday counts.
    const Lignes tout = lignes(R"([{"date": "2026-09-17", "statut": "termine", "duree_heures": 1.25}])");
    const Donnees d = appeler("seances_prevues_faites", tout, autres, true, mercredi);
    // A full week is 2 + 1 + 4 + 3 + 1 = 11 h. Thursday's hour is not yet planned for the current
    // week, hence 10.
    std::vector<double> attendues(12, 11.0);
    attendues.back() = 10.0;
    EXPECT_EQ(valeurs_de(d, QStringLiteral("Prévues")), attendues);
    // Hours are rounded to one decimal, the half going to the even digit: 1.25 becomes 1.2.
    EXPECT_EQ(valeurs_de(d, QStringLiteral("Faites")).back(), 1.2);

    // A filter that leaves no row plans nothing.
    const Donnees rien = appeler("seances_prevues_faites", {}, autres, false, mercredi);
    EXPECT_EQ(valeurs_de(rien, QStringLiteral("Prévues")), std::vector<double>(12, 0.0));
    EXPECT_TRUE(rien.vide());
}

TEST(SeancesParSemaine, les_statuts_et_leurs_tons) {
    // The rows are out of date order, and "Rejetée" comes before "En cours", to show that the
    // order of the series does not follow the rows.
    const Lignes seances = lignes(R"([{"date": "2026-09-14", "statut_display": "Validée"},
        {"date": "2026-09-15", "statut_display": "Validée"}, {"date": "2026-09-01", "statut_display": "Rejetée"},
        {"date": "2026-09-16", "statut_display": "En cours"}, {"date": "2026-09-16"},
        {"date": "2026-09-08", "statut_display": "À revoir"}])");
    const Donnees d = appeler("seances_par_semaine", seances, autres_de(), true, QDate(2026, 9, 16));
    EXPECT_EQ(d.libelles.back(), QStringLiteral("14/09"));
    // Known statuses keep a fixed order; an unknown one comes after them, then the dash for rows
    // without a status.
    EXPECT_EQ(noms(d), (QStringList{"Validée", "En cours", "Rejetée", "À revoir", "—"}));
    // Statuses without a tone of their own get an empty string, which keeps the list of tones
    // aligned with the series.
    EXPECT_EQ(tons(d), (QStringList{"ok", "faible", "erreur", "", ""}));
    EXPECT_EQ(valeurs_de(d, QStringLiteral("Validée")).back(), 2.0);
    // Weeks are labelled by their Monday, even in another month: 1 September 2026 belongs to
    // 31/08.
    EXPECT_EQ(classe(d, seances[2]), QStringLiteral("31/08"));
    EXPECT_EQ(d.classer_serie(seances[4]), QStringLiteral("—"));
}

TEST(SeancesHeuresParEnseignant, les_heures_faites_et_chaque_seance_classee) {
    // Only done hours are summed: A keeps 2 and loses the 5 rejected ones, B's text "3" is read as
    // a number, and C, still in progress, has none. The bars go from most hours to fewest.
    const Lignes seances = lignes(R"([{"enseignant_nom": "A", "statut": "valide", "duree_heures": 2},
        {"enseignant_nom": "A", "statut": "rejetee", "duree_heures": 5},
        {"enseignant_nom": "B", "statut": "termine", "duree_heures": "3"},
        {"statut": "valide", "duree_heures": 1}, {"enseignant_nom": "C", "statut": "en_cours", "duree_heures": 4}])");
    const Donnees d = appeler("seances_heures_par_enseignant", seances);
    EXPECT_EQ(d.libelles, (QStringList{"B", "A", "—"}));
    EXPECT_EQ(valeurs_de(d, QStringLiteral("Heures faites")), (std::vector<double>{3, 2, 1}));
    EXPECT_EQ(tons(d), QStringList{"accent"});
    EXPECT_EQ(d.unite, QStringLiteral(" h"));
    EXPECT_EQ(classe(d, seances[1]), QStringLiteral("A"));  // a rejected lesson leads to its teacher
    EXPECT_EQ(classe(d, seances[4]), std::nullopt);         // a teacher without done hours has no bar

    Lignes onze;
    // The rows are added in reverse, so the expected order cannot come from the input. The zero
    // padding makes text order follow the numbers; without it E10 would sort before E2.
    for (int i = 11; i >= 1; --i)
        onze.push_back(Json{{"enseignant_nom", QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0')).toStdString()},
                            {"statut", "valide"},
                            {"duree_heures", 2}});
    // Equal hours are sorted by name and the list is cut to ten, which drops E11 although its row
    // came first.
    const Donnees egaux = appeler("seances_heures_par_enseignant", onze);
    ASSERT_EQ(egaux.libelles.size(), 10);
    EXPECT_EQ(egaux.libelles.front(), QStringLiteral("E01"));
    EXPECT_EQ(egaux.libelles.back(), QStringLiteral("E10"));
    EXPECT_EQ(classe(egaux, onze.front()), std::nullopt);  // E11
}
