// CTest label: series_suite
#include "regles/series/series.h"

#include <gtest/gtest.h>

#include "soutien/impression.h"
#include "soutien/lignes.h"

using soutien::ligne;
using soutien::lignes;

using series::Couples;
using series::Donnees;
using series::Lignes;

// Checks the accounting, schedule and timetable builders: balances by account class, cash by
// month, a daily running balance, the collection rate of each instalment, and hours planned
// against hours done. Each one filters loose rows by status and date, then groups what is left by
// class, month, day or week. Identifiers and amounts arrive as numbers or as text and have to
// match either way. The reference day is passed in wherever a window or a due date needs it, so
// results do not change with the clock.
TEST(Livre, ClassesEtSoldes) {
    // The first digit decides, once outer spaces are removed and a number is turned into text. 0,
    // a 9 and anything that does not start with a digit fall under the dash.
    const std::pair<Json, const char*> classes[] = {
        {"571", "5 · Trésorerie"},
        {" 401 ", "4 · Tiers"},
        {706, "7 · Produits"},
        {nullptr, "—"},
        {"", "—"},
        {0, "—"},
        {"0", "—"},
        {"9100", "—"},
        {"abc", "—"},
        {false, "—"},
        {"8", "8 · Autres"},
    };
    for (const auto& [n, c] : classes) EXPECT_EQ(series::classe_du_compte(n), QString::fromUtf8(c)) << n;

    // A draft and an entry with "valider" false are left out, but an entry that gives neither
    // field counts. Within an entry, items that are no object are skipped, and a line without an
    // account goes to the dash.
    const Lignes journal = lignes(R"([
        {"statut": "validee", "date": "2020-01-01",
         "lignes": [{"compte_numero": "521", "debit": 1000}, {"compte_numero": "706", "credit": "1000"}, 3, "x"]},
        {"statut": "brouillard", "lignes": [{"compte_numero": "521", "debit": 999}]},
        {"valider": false, "lignes": [{"compte_numero": "521", "debit": 999}]},
        {"lignes": [{"debit": 5}]},
        {"statut": "validee"},
        {"statut": "validee", "lignes": []}])");
    // A balance is debit less credit, hence −1000 for the products account credited with 1000.
    EXPECT_EQ(series::soldes_par_classe(journal), (Couples{{QStringLiteral("5 · Trésorerie"), 1000},
                                                           {QStringLiteral("7 · Produits"), -1000},
                                                           {QStringLiteral("—"), 5}}));
    int vues = 0;
    series::_lignes_d_ecriture(journal, [&](const Json&, const Json& l) {
        EXPECT_TRUE(l.is_object());
        ++vues;
    });
    // Two lines come from the first entry and one from the entry without a status; a missing or
    // empty list adds none.
    EXPECT_EQ(vues, 3);
    EXPECT_TRUE(series::soldes_par_classe({}).empty());
}

TEST(Livre, TresorerieDepuisLeSoldeDAvant) {
    // Each entry tests one rule: before the window, inside it, after it, a draft, one without a
    // date, and an account number with a leading space.
    const Lignes journal = lignes(R"([
        {"date": "2025-12-20", "lignes": [{"compte_numero": "521", "debit": 1000}]},
        {"date": "2026-01-10", "lignes": [{"compte_numero": "571", "debit": 200}, {"compte_numero": "706", "credit": 200}]},
        {"date": "2026-02-05", "lignes": [{"compte_numero": "521", "credit": 300}]},
        {"date": "2026-04-02", "lignes": [{"compte_numero": "571", "debit": 50}]},
        {"statut": "brouillard", "date": "2026-03-01", "lignes": [{"compte_numero": "571", "debit": 999}]},
        {"lignes": [{"compte_numero": "571", "debit": 77}]},
        {"date": "2026-03-02", "lignes": [{"compte_numero": " 512", "debit": 11}]}])");
    const QDate aujourdhui(2026, 3, 15);
    const Donnees t = series::tresorerie_cumulee(journal, 3, aujourdhui);
    EXPECT_EQ(t.libelles, (QStringList{"janv. 26", "févr. 26", "mars 26"}));
    EXPECT_EQ(t.barres[0].nom, QStringLiteral("Entrées"));
    // The 11 of " 512" is missing from March: here the start of the account is compared without
    // trimming, unlike in the class reading above.
    EXPECT_EQ(t.barres[0].valeurs, (std::vector<double>{200, 0, 0}));
    EXPECT_EQ(t.barres[1].valeurs, (std::vector<double>{0, 300, 0}));
    // The curve opens on the 1000 of December: 1000 + 200 = 1200, then − 300 = 900, and March adds
    // nothing. April and the undated 77 stay out.
    EXPECT_EQ(t.courbes[0].valeurs, (std::vector<double>{1200, 900, 900}));
    // The classifier looks at the date alone: a draft row still gets its month, and a row before
    // the window gets none although its amount is in the opening balance.
    EXPECT_EQ(t.classer(ligne(R"({"date": "2026-02-28", "statut": "brouillard"})")), QStringLiteral("févr. 26"));
    EXPECT_EQ(t.classer(ligne(R"({"date": "2025-12-20"})")), std::nullopt);
    // The number of months is held between 1 and 14: asking for 20 gives 14, and asking for 0
    // gives the current month.
    EXPECT_EQ(series::tresorerie_cumulee(journal, 20, aujourdhui).libelles.size(), 14);
    EXPECT_EQ(series::tresorerie_cumulee(journal, 0, aujourdhui).libelles, QStringList{"mars 26"});
    // With the prefix 57 the entries on 521 disappear, both the opening 1000 and the 300 paid out,
    // which leaves the 200 of January.
    const Donnees cinquante_sept = series::tresorerie_cumulee(journal, 3, aujourdhui, QStringLiteral("57"));
    EXPECT_EQ(cinquante_sept.barres[1].valeurs, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(cinquante_sept.courbes[0].valeurs, (std::vector<double>{200, 200, 200}));
    // Only before the window: flat at that balance, not empty.
    const Donnees avant = series::tresorerie_cumulee(lignes(R"([{"date": "2020-01-01",
        "lignes": [{"compte_numero": "5", "debit": 4}]}])"),
                                                     3, aujourdhui);
    EXPECT_EQ(avant.courbes[0].valeurs, (std::vector<double>{4, 4, 4}));
    EXPECT_FALSE(avant.vide());
    EXPECT_TRUE(series::tresorerie_cumulee({}, 3, aujourdhui).vide());
}

TEST(Livre, SoldeProgressif) {
    const Lignes mouvements = lignes(R"([{"date": "2026-09-05", "debit": 100}, {"date": "2026-09-03", "credit": 30},
        {"date": "2026-09-05", "credit": 20}, {"debit": 500}])");
    // Days are put in order and the movements of one day make one point: −30 on the 3rd, then −30
    // + 100 − 20 = 50 on the 5th. The undated 500 is left out.
    EXPECT_EQ(series::solde_progressif(mouvements),
              (Couples{{QStringLiteral("03/09/26"), -30}, {QStringLiteral("05/09/26"), 50}}));
    // The limit cuts points, not movements: the last point still includes the −30 of the 3rd;
    // without it the balance would be 80.
    EXPECT_EQ(series::solde_progressif(mouvements, QStringLiteral("date"), QStringLiteral("debit"),
                                       QStringLiteral("credit"), 1),
              (Couples{{QStringLiteral("05/09/26"), 50}}));
    Lignes soixante_dix;
    // Seventy days at 1 each against a default limit of sixty points: the first point kept is the
    // eleventh day.
    for (int i = 0; i < 70; ++i)
        soixante_dix.push_back(
            Json{{"date", QDate(2026, 1, 1).addDays(i).toString(Qt::ISODate).toStdString()}, {"debit", 1}});
    const Couples soixante = series::solde_progressif(soixante_dix);
    ASSERT_EQ(soixante.size(), 60u);
    EXPECT_EQ(soixante.front().second, 11);  // the ten days cut off still count
    EXPECT_TRUE(series::solde_progressif(lignes(R"([{"debit": 1}])")).empty());
}

TEST(Echeancier, MoisFacturesEtRecouvrement) {
    const Json annee = ligne(R"({"id": 3, "date_debut": "2026-09-01", "date_fin": "2027-06-30"})");
    const auto mois = series::mois_de_scolarite(annee);
    ASSERT_EQ(mois.size(), 10u);
    EXPECT_EQ(mois.front(), (series::MoisFacture{9, 2026}));
    EXPECT_EQ(mois.back(), (series::MoisFacture{6, 2027}));
    // Months are billed whole and days are ignored: a year within one month bills it once, even if
    // its end day precedes its start day. An end in an earlier month, or no end, bills nothing.
    EXPECT_EQ(series::mois_de_scolarite(ligne(R"({"date_debut": "2026-09-15", "date_fin": "2026-09-20"})")).size(), 1u);
    EXPECT_EQ(series::mois_de_scolarite(ligne(R"({"date_debut": "2026-09-20", "date_fin": "2026-09-10"})")).size(), 1u);
    EXPECT_TRUE(series::mois_de_scolarite(ligne(R"({"date_debut": "2026-10-01", "date_fin": "2026-09-10"})")).empty());
    EXPECT_TRUE(series::mois_de_scolarite(ligne(R"({"date_debut": "2026-09-01"})")).empty());

    // Only 11 and 12 count: 13 is pending and 14 belongs to another year. Their payments of 999
    // must therefore stay out as well.
    const Lignes inscriptions = lignes(R"([
        {"id": 11, "statut": "validee", "annee_scolaire": "3", "frais_inscription": 50, "montant_scolarite": 900, "remise": 100},
        {"id": "12", "statut": "validee", "annee_scolaire": 3, "frais_inscription": "25", "montant_scolarite": 600},
        {"id": 13, "statut": "en_attente", "annee_scolaire": 3, "montant_scolarite": 10000},
        {"id": 14, "statut": "validee", "annee_scolaire": 4, "montant_scolarite": 10000}])");
    // A payment of type "inscription" goes to the fees whatever month it names, here March 1990.
    const Lignes encaissements = lignes(R"([
        {"statut": "paye", "inscription": "11", "type_paiement": "inscription", "mois": 3, "annee": 1990, "montant": 50},
        {"statut": "paye", "inscription": 12, "type_paiement": "scolarite", "mois": 9, "annee": 2026, "montant": 140},
        {"statut": "paye", "inscription": 12, "type_paiement": "scolarite", "mois": "10", "annee": "2026", "montant": 1},
        {"statut": "annule", "inscription": 11, "type_paiement": "scolarite", "mois": 9, "annee": 2026, "montant": 999},
        {"statut": "paye", "inscription": 11, "type_paiement": "scolarite", "mois": 7, "annee": 2027, "montant": 999},
        {"statut": "paye", "inscription": 13, "type_paiement": "scolarite", "mois": 9, "annee": 2026, "montant": 999},
        {"statut": "paye", "inscription": 14, "type_paiement": "scolarite", "mois": 9, "annee": 2026, "montant": 999}])");
    // Each enrolment's payments applied to its own instalments: first to what they name (up to
    // its due), the rest to its open instalments in order. 11: 80 a month ((900 − 100) over ten),
    // its fees paid, the 999 naming a month outside the year covering its ten months. 12: 60 a
    // month; 140 naming September (80 beyond it) and 1 naming October; the 80 cover its fees (25)
    // then 55 more of October.
    const auto e = series::recouvrement_par_mois(inscriptions, encaissements, annee, QDate(2027, 1, 10));
    ASSERT_EQ(e.size(), 11u);
    EXPECT_EQ(e[0].libelle, QStringLiteral("Inscription"));
    EXPECT_EQ(e[0].attendu, 75);
    EXPECT_EQ(e[0].encaisse, 75);
    EXPECT_EQ(e[0].taux, 100);
    EXPECT_TRUE(e[0].echu);
    EXPECT_EQ(e[1].libelle, QStringLiteral("sept. 26"));
    EXPECT_EQ(e[1].attendu, 140);  // 80 + 60
    EXPECT_EQ(e[1].encaisse, 140);
    EXPECT_EQ(e[1].taux, 100);
    // October receives 80 from enrolment 11 and 1 + 55 from enrolment 12, which makes 136 of 140,
    // or 97 percent.
    EXPECT_EQ(e[2].encaisse, 136);
    EXPECT_EQ(e[2].taux, 97);
    // A month is due as soon as it begins: on 10 January, January is due and February is not.
    EXPECT_TRUE(e[5].echu);   // January 2027
    EXPECT_FALSE(e[6].echu);  // February 2027
    EXPECT_EQ(e[10].attendu, 140);
    // June is covered by enrolment 11 alone. Its 999 fills ten months of 80, and the 199 left over
    // is not shown as collected, since a payment does not spill over to another enrolment.
    EXPECT_EQ(e[10].encaisse, 80);

    struct Cas {
        double total;
        const char* debut;
        const char* fin;
        double par_mois;
    };
    // The floor of the division (the remainder on the last month); a schooling below nothing
    // asks nothing.
    const Cas divisions[] = {{1000, "2026-09-01", "2027-05-31", 111}, {-10, "2026-09-01", "2026-11-30", 0}};
    // 1000 over nine months is 111.1, floored to 111; the negative schooling gives 0 rather than a
    // negative due.
    for (const Cas& c : divisions) {
        const Json a{{"id", 1}, {"date_debut", c.debut}, {"date_fin", c.fin}};
        const Lignes une = {
            Json{{"id", 1}, {"statut", "validee"}, {"annee_scolaire", 1}, {"montant_scolarite", c.total}}};
        EXPECT_EQ(series::recouvrement_par_mois(une, {}, a, QDate(2026, 1, 1))[1].attendu, c.par_mois) << c.total;
    }
    // Without enrolments the eleven instalments are still listed. Their rate is 0 since nothing is
    // expected, which also avoids a division by zero.
    const auto sans = series::recouvrement_par_mois({}, {}, annee, QDate(2026, 1, 1));
    ASSERT_EQ(sans.size(), 11u);
    EXPECT_EQ(sans[3].attendu, 0);
    EXPECT_EQ(sans[3].taux, 0);
    EXPECT_TRUE(sans[0].echu);  // instalment zero always due, even before the year
    EXPECT_FALSE(sans[1].echu);

    // Rates: 500 of 0 expected, 1, 3 and 12 of 8 (an instalment covers its due, no more).
    const Json un_mois = ligne(R"({"id": 1, "date_debut": "2026-09-01", "date_fin": "2026-09-30"})");
    const std::pair<double, double> taux[] = {{0, 500}, {8, 1}, {8, 3}, {8, 12}};
    // 1 of 8 is 12.5 and 3 of 8 is 37.5: both ties go to the even number, 12 and 38. The 12 paid
    // for 8 stops at 100, and 500 paid for nothing due stays at 0.
    const long long attendus[] = {0, 12, 38, 100};
    for (std::size_t i = 0; i < 4; ++i) {
        const Lignes ins = {
            Json{{"id", 1}, {"statut", "validee"}, {"annee_scolaire", 1}, {"montant_scolarite", taux[i].first}}};
        const Lignes pay = {
            Json{{"statut", "paye"}, {"inscription", 1}, {"mois", 9}, {"annee", 2026}, {"montant", taux[i].second}}};
        EXPECT_EQ(series::recouvrement_par_mois(ins, pay, un_mois)[1].taux, attendus[i]) << i;
    }
    // A year without dates gives no instalment at all, not even the fees.
    EXPECT_TRUE(series::recouvrement_par_mois(inscriptions, encaissements, ligne(R"({"id": 3})")).empty());
}

TEST(Heures, PrevuesEtFaites) {
    const QDate mercredi(2025, 9, 17);
    // Day names are read without regard to case, but "lun." and "lundi " with its final space
    // match no day. The short times "8:0" and "9:15" are read and give 1.25 hours.
    const Lignes creneaux = lignes(R"([
        {"jour": "Mardi", "heure_debut": "08:00:00", "heure_fin": "10:00:00"},
        {"jour": "mardi", "heure_debut": "14:00", "heure_fin": "15:30"},
        {"jour": "lundi", "heure_debut": "10:00", "heure_fin": "09:00"},
        {"jour": "lundi", "heure_debut": "8:30:00", "heure_fin": "09:00"},
        {"jour": "lun.", "heure_debut": "08:00", "heure_fin": "09:00"},
        {"jour": "lundi ", "heure_debut": "08:00", "heure_fin": "09:00"},
        {"jour": "samedi", "heure_debut": "8:0", "heure_fin": "9:15"},
        {"jour": "jeudi", "heure_debut": "08:00", "heure_fin": "09:00"}])");
    EXPECT_EQ(series::_heures_du_creneau(creneaux[0]), 2.0);
    EXPECT_EQ(series::_heures_du_creneau(creneaux[1]), 1.5);
    // A slot that ends before it starts counts 0, not a negative length that would lower the
    // week's total.
    EXPECT_EQ(series::_heures_du_creneau(creneaux[2]), 0.0);
    // A one-digit hour followed by seconds, "8:30:00", is not read, and the slot counts 0 like the
    // other times that fail.
    EXPECT_EQ(series::_heures_du_creneau(creneaux[3]), 0.0);
    EXPECT_EQ(series::_heures_du_creneau(ligne(R"({"heure_debut": "24:00", "heure_fin": "23:00"})")), 0.0);
    EXPECT_EQ(series::_heures_du_creneau(ligne(R"({"heure_debut": "08h00", "heure_fin": "09:00"})")), 0.0);

    const Lignes conges = lignes(R"([{"date_debut": "2025-09-08", "date_fin": "2025-09-12"},
        {"date_debut": "2025-09-02"}, {"date_fin": "2025-08-25"}])");
    // Five days from the 8th to the 12th, plus one for the leave without an end; a leave without a
    // start gives no day.
    EXPECT_EQ(series::_jours_de_conge(conges).size(), 6);

    // Finished and validated sessions count, a rejected one does not. 29 June falls one day before
    // the first week shown, and a session without a length adds nothing.
    const Lignes seances = lignes(R"([
        {"statut": "termine", "date": "2025-09-19", "duree_heures": 2},
        {"statut": "valide", "date": "2025-09-02", "duree_heures": "1.25"},
        {"statut": "rejete", "date": "2025-09-16", "duree_heures": 5},
        {"statut": "termine", "date": "2025-06-29", "duree_heures": 5},
        {"statut": "termine", "date": "2025-09-16"}])");
    const Donnees d = series::heures_prevues_faites(creneaux, seances, conges, Json(), 12, mercredi);
    ASSERT_EQ(d.libelles.size(), 12);
    // Twelve weeks ending with the one that holds the given Wednesday: from Monday 30 June to
    // Monday 15 September.
    EXPECT_EQ(d.libelles.front(), QStringLiteral("30/06"));
    EXPECT_EQ(d.libelles.back(), QStringLiteral("15/09"));
    EXPECT_EQ(d.unite, QStringLiteral(" h"));
    const auto& prevues = d.barres[0].valeurs;
    const auto& faites = d.barres[1].valeurs;
    EXPECT_EQ(d.barres[0].nom, QStringLiteral("Prévues"));
    // A full week: Tuesday 3.5, Thursday 1, Saturday 1.25 -> 5.75; the leave week keeps its
    // Saturday; the current week stops on Wednesday.
    EXPECT_EQ(prevues[0], 5.8);
    EXPECT_EQ(prevues[9], 2.2);   // week of 1 September: a leave without end takes its Tuesday only
    EXPECT_EQ(prevues[10], 1.2);  // week of 8 September: leave Monday to Friday, 1.25 on Saturday
    // Only Monday to Wednesday are planned in the current week, so Tuesday's 2 + 1.5 hours remain,
    // without Thursday and Saturday.
    EXPECT_EQ(prevues[11], 3.5);
    EXPECT_EQ(faites[11], 2.0);  // the Friday to come counts
    // The session of 2 September counts although that day is a leave: leave removes planned hours,
    // not hours done.
    EXPECT_EQ(faites[9], 1.2);
    EXPECT_EQ(faites[0], 0.0);

    // A year starting on a Wednesday: Monday and Tuesday of that week plan nothing.
    const Donnees annee =
        series::heures_prevues_faites(creneaux, {}, {}, ligne(R"({"date_debut": "2025-09-17"})"), 2, mercredi);
    // The first week lies wholly before the start. In the second only Wednesday is left between
    // the start and the current day, and no slot falls on it.
    EXPECT_EQ(annee.barres[0].valeurs, (std::vector<double>{0, 0}));
    const Donnees vingt = series::heures_prevues_faites(creneaux, {}, {}, Json(), 20, mercredi);
    // The number of weeks is capped at 14.
    EXPECT_EQ(vingt.libelles.size(), 14);
    const Donnees zero = series::heures_prevues_faites(creneaux, seances, {}, Json(), 0, mercredi);
    // Zero weeks gives an empty chart, where the cash chart keeps one month. Both series are still
    // present, so a reader can index them.
    EXPECT_TRUE(zero.libelles.isEmpty() && zero.barres.size() == 2 && zero.barres[0].valeurs.empty());
}
