// CTest label: series_fiches
#include "regles/series/series.h"

#include "socle/monnaie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "soutien/impression.h"
#include "soutien/lignes.h"

using soutien::ligne;
using soutien::lignes;

using series::Donnees;
using series::Lignes;

// Checks the charts of one pupil's instalments, of averages by period, of the marks of one
// evaluation and of passage decisions. The instalments are tested along two paths: rows that
// already carry due and paid amounts, and a schedule worked out from an enrolment, its payments
// and a school year. Each builder takes plain rows or texts and returns a chart record whose
// labels, values and tones are compared in order. Input that cannot be read must end as a zero, a
// default or an empty chart, and the cases mix numbers with numbers written as text for that
// reason.
TEST(EcheancierDeLaFiche, DuEtVerseDuServeur) {
    const Donnees d = series::echeancier_de_la_fiche(lignes(R"([
        {"libelle": "Inscription", "montant_du": 25000, "montant_verse": "25000"},
        {"montant_du": "12,5", "montant_verse": 3000},
        {"libelle": "", "montant_du": 9000}])"));
    // A missing label and an empty one both show "—", and the two rows stay apart: instalments are
    // not merged by label.
    EXPECT_EQ(d.libelles, (QStringList{"Inscription", "—", "—"}));
    ASSERT_EQ(d.barres.size(), 2u);
    EXPECT_EQ(d.barres[0].nom, QStringLiteral("Dû"));
    EXPECT_EQ(d.barres[0].ton, QStringLiteral("faible"));
    // "12,5" with a comma does not read as a number here, so its due is 0 while the row keeps its
    // place and its 3000 paid.
    EXPECT_EQ(d.barres[0].valeurs, (std::vector<double>{25000, 0, 9000}));
    EXPECT_EQ(d.barres[1].nom, QStringLiteral("Versé"));
    EXPECT_EQ(d.barres[1].ton, QStringLiteral("ok"));
    EXPECT_EQ(d.barres[1].valeurs, (std::vector<double>{25000, 3000, 0}));
    EXPECT_EQ(d.unite, monnaie::unite());
    EXPECT_TRUE(d.courbes.empty());
    const Donnees rien = series::echeancier_de_la_fiche({});
    EXPECT_TRUE(rien.libelles.isEmpty());
    EXPECT_TRUE(rien.vide());
}

TEST(EcheancierDepuisLeMiroir, LaScolariteSurLesMoisFactures) {
    // An enrolment without status nor year, payments without enrolment: the pupil's own.
    const Json inscription = ligne(R"({"id": 7, "frais_inscription": 25000, "montant_scolarite": "100000",
                                       "remise": 10000})");
    const Json annee = ligne(R"({"id": "a1", "date_debut": "2025-09-01", "date_fin": "2026-06-30"})");
    const Lignes versements = lignes(R"([
        {"statut": "paye", "type_paiement": "inscription", "montant": 20000},
        {"statut": "paye", "type_paiement": "scolarite", "mois": 10, "annee": 2025, "montant": 18000,
         "date": "2025-09-03"},
        {"statut": "en_attente", "mois": 9, "annee": 2025, "montant": 9000},
        {"statut": "paye", "mois": 10, "annee": 2026, "montant": 500},
        {"statut": "paye", "inscription": "8", "mois": 11, "annee": 2025, "montant": 700}])");
    // Copies taken beforehand show that the builder leaves the enrolment and the payments
    // unchanged.
    const Json inscription_avant = inscription;
    const Lignes versements_avant = versements;
    const Donnees d = series::echeancier_depuis_le_miroir(inscription, versements, annee, QDate(2025, 12, 1));
    EXPECT_EQ(inscription, inscription_avant);
    EXPECT_EQ(versements, versements_avant);
    EXPECT_EQ(d.libelles, (QStringList{"Inscription", "sept. 25", "oct. 25", "nov. 25", "déc. 25", "janv. 26",
                                       "févr. 26", "mars 26", "avr. 26", "mai 26", "juin 26"}));
    ASSERT_EQ(d.barres.size(), 2u);
    EXPECT_EQ(d.barres[0].nom, QStringLiteral("Dû"));
    // The fees stand alone as the first instalment; then (100000 − 10000) / 10 gives 9000 for each
    // month from September to June.
    EXPECT_EQ(d.barres[0].valeurs,
              (std::vector<double>{25000, 9000, 9000, 9000, 9000, 9000, 9000, 9000, 9000, 9000, 9000}));
    EXPECT_EQ(d.barres[1].nom, QStringLiteral("Versé"));
    // Each payment first to what it names, up to its due; the rest (9 000 beyond October, the 500
    // naming a month outside the year) to the open instalments in order: the fees, then September.
    EXPECT_EQ(d.barres[1].valeurs, (std::vector<double>{25000, 4500, 9000, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(d.unite, monnaie::unite());

    // Nine months: the floor of the division, the remainder on the last, so that they add up.
    const Json neuf = ligne(R"({"id": "a1", "date_debut": "2025-09-15", "date_fin": "2026-05-31"})");
    const Json pleine = ligne(R"({"id": 7, "montant_scolarite": 100000})");
    // Index 0 holds the fees, so the nine months run from 1 to 9. 100000 / 9 is floored to 11111,
    // and the last month takes 100000 − 8 × 11111 = 11112. September counts as a whole month
    // although the year starts on the 15th.
    EXPECT_EQ(series::echeancier_depuis_le_miroir(pleine, {}, neuf).barres[0].valeurs.at(1), 11111);
    EXPECT_EQ(series::echeancier_depuis_le_miroir(pleine, {}, neuf).barres[0].valeurs.at(9), 11112);

    // An enrolment of another year or not validated counts for nothing.
    for (const char* autre : {R"({"id": 7, "statut": "annulee", "montant_scolarite": 90000})",
                              R"({"id": 7, "annee_scolaire": "a0", "montant_scolarite": 90000})"}) {
        const Donnees z = series::echeancier_depuis_le_miroir(ligne(autre), versements, annee);
        // The axis comes from the year alone: eleven labels remain, with nothing due and nothing
        // paid, since the payments of a rejected enrolment are not shown either.
        EXPECT_EQ(z.libelles.size(), 11) << autre;
        EXPECT_TRUE(z.vide()) << autre;
    }
}

TEST(EcheancierDepuisLeMiroir, SansInscriptionNiMoisFactures) {
    const Json inscription = ligne(R"({"id": 7, "frais_inscription": 25000, "montant_scolarite": 90000})");
    const Json annee = ligne(R"({"id": "a1", "date_debut": "2025-09-01", "date_fin": "2026-06-30"})");
    // Each pair lacks something the schedule needs: an enrolment, a year, an end later than the
    // start, an end at all, or a start in ISO form. The last one gives a text where an enrolment
    // object is expected.
    const Json cas[][2] = {
        {Json(), annee},
        {Json::object(), annee},
        {inscription, Json()},
        {inscription, ligne(R"({"id": "a1", "date_debut": "2026-06-01", "date_fin": "2025-09-30"})")},
        {inscription, ligne(R"({"id": "a1", "date_debut": "2025-09-01"})")},
        {inscription, ligne(R"({"id": "a1", "date_debut": "01/09/2025", "date_fin": "2026-06-30"})")},
        {Json("7"), annee},
    };
    for (const auto& [i, a] : cas) {
        const Donnees d = series::echeancier_depuis_le_miroir(i, {}, a);
        // The labels are checked as well because a chart full of zeros would also pass as empty.
        // Here the axis itself must be missing, unlike the case of a cancelled enrolment.
        EXPECT_TRUE(d.libelles.isEmpty()) << i << " / " << a;
        EXPECT_TRUE(d.vide()) << i << " / " << a;
    }
}

TEST(MoyennesParPeriode, PondereesSurVingt) {
    // Identifiers are numbers in some rows and text in others, and S is listed before T1 yet drawn
    // after it: the order of arrival does not set the axis.
    const Lignes periodes = lignes(R"([
        {"id": "t2", "nom": "T2", "annee_libelle": "2025-2026", "date_debut": "2026-01-05", "ordre": 2},
        {"id": "s", "nom": "S", "annee_libelle": "2025-26", "date_debut": "2025-09-01", "ordre": "3"},
        {"id": 1, "nom": "T1", "annee_libelle": "2025-2026", "date_debut": "2025-09-01", "ordre": 1},
        {"id": "t3", "nom": "T3", "annee_libelle": "2025-2026", "date_debut": "2026-04-01"}])");
    const Lignes evaluations = lignes(R"([
        {"id": "e1", "bareme": 20, "coefficient": 2, "periode": 1},
        {"id": "e2", "bareme": "10", "coefficient": 0, "periode": "1"},
        {"id": "e3", "bareme": 20, "periode": "s"},
        {"id": "e4", "bareme": null, "coefficient": 1, "periode": "t2"},
        {"id": "e5", "bareme": 20, "periode": "t3"},
        {"id": "e5", "bareme": 10, "coefficient": 1, "periode": "s"},
        {"id": "e6", "bareme": 0, "periode": "t2"}])");
    // Four marks count: 15, "8", 12 and 5. The others are dropped because the pupil is absent, the
    // value is missing or has a comma, the evaluation is unknown or unnamed, or its scale is null
    // or 0. An absence must not weigh as a zero, even when a 0 is stored with it.
    const Lignes notes = lignes(R"([
        {"evaluation": "e1", "valeur": 15},
        {"evaluation": "e2", "valeur": "8"},
        {"evaluation": "e3", "valeur": 12},
        {"evaluation": "e3", "valeur": 0, "absent": true},
        {"evaluation": "e3"},
        {"evaluation": "e3", "valeur": "9,5"},
        {"evaluation": "e4", "valeur": 10},
        {"evaluation": "e6", "valeur": 10},
        {"evaluation": "e5", "valeur": 5},
        {"evaluation": "inconnue", "valeur": 1},
        {"valeur": 1}])");
    const Donnees d = series::moyennes_par_periode(notes, evaluations, periodes);
    // (15 × 2 + 16 × 1) / 3; (12 + 10) / 2 with the later e5; T2 and T3 keep no mark.
    EXPECT_EQ(d.libelles, (QStringList{"T1 25-26", "S"}));
    ASSERT_EQ(d.courbes.size(), 1u);
    EXPECT_EQ(d.courbes[0].nom, QStringLiteral("Moyenne /20"));
    EXPECT_EQ(d.courbes[0].ton, QStringLiteral("accent"));
    // The "8" out of "10" becomes 16, and its coefficient of 0 weighs 1, as a missing one does. 46
    // / 3 is then rounded to 15.33. The 5 out of 10 becomes 10 before it joins the 12.
    EXPECT_EQ(d.courbes[0].valeurs, (std::vector<double>{15.33, 11}));
    EXPECT_TRUE(d.barres.empty());
    EXPECT_EQ(d.unite, QStringLiteral(" /20"));
    EXPECT_TRUE(series::moyennes_par_periode({}, evaluations, periodes).vide());
}

TEST(HistogrammeDUneEvaluation, DixClassesSurSonBareme) {
    const Donnees dix = series::histogramme_d_une_evaluation(
        {"7", "7,5", "10", "", "abs", "12", "-1", "  ", " 3.0 ", "1,2,3", "2e0"}, 10);
    EXPECT_EQ(dix.libelles, (QStringList{"0–1", "1–2", "2–3", "3–4", "4–5", "5–6", "6–7", "7–8", "8–9", "9–10"}));
    ASSERT_EQ(dix.barres.size(), 1u);
    EXPECT_EQ(dix.barres[0].nom, QStringLiteral("Élèves"));
    EXPECT_EQ(dix.barres[0].ton, QStringLiteral("accent"));
    // "2e0" falls in 2–3, " 3.0 " in 3–4, "7" and "7,5" in 7–8, and "10" in the last class. Here a
    // comma is a decimal mark, unlike in the amounts above. Marks below 0 or above the scale are
    // dropped, not pushed into the end classes.
    EXPECT_EQ(dix.barres[0].valeurs, (std::vector<double>{0, 0, 1, 1, 0, 0, 0, 2, 0, 1}));
    EXPECT_EQ(dix.unite, QString());

    const Donnees quinze = series::histogramme_d_une_evaluation({"15", "1,5", "13.4"}, 15);
    EXPECT_EQ(quinze.libelles.front(), QStringLiteral("0–1,5"));
    EXPECT_EQ(quinze.libelles.back(), QStringLiteral("13,5–15"));
    // Classes are 1.5 wide: "1,5" opens the second, 13.4 stays in the ninth (12 to 13.5), and 15
    // joins the tenth because the last class includes its upper bound.
    EXPECT_EQ(quinze.barres[0].valeurs, (std::vector<double>{0, 1, 0, 0, 0, 0, 0, 0, 1, 1}));

    // An inner bound opens its class; a scale of 0 or one that does not read is 20.
    for (const double bareme : {20.0, 0.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        const Donnees vingt = series::histogramme_d_une_evaluation({"2", "20", "0"}, bareme);
        EXPECT_EQ(vingt.libelles.front(), QStringLiteral("0–2")) << bareme;
        EXPECT_EQ(vingt.libelles.back(), QStringLiteral("18–20")) << bareme;
        EXPECT_EQ(vingt.barres[0].valeurs, (std::vector<double>{1, 1, 0, 0, 0, 0, 0, 0, 0, 1})) << bareme;
    }
    // With the scale left out, 20 applies, so a mark of 20 is in the last class.
    EXPECT_EQ(series::histogramme_d_une_evaluation({"20"}).barres[0].valeurs.back(), 1);
    const Donnees rien = series::histogramme_d_une_evaluation({"", "abs", "21"}, 20);
    // Without any usable mark the ten classes remain, all at zero, so the axis can still be drawn.
    EXPECT_EQ(rien.libelles.size(), 10);
    EXPECT_TRUE(rien.vide());
}

TEST(DecisionsDePassage, UneTrancheParEleve) {
    // The rows fix the priority: already enrolled wins over having no class, which wins over
    // repeating. Repeating comes from the flag or from the exact text "Redouble"; lower case does
    // not count. Flags are read by truth, so 1 holds while 0, empty text and null do not. Anything
    // else, even a row that is no object, is "Admis".
    const struct {
        const char* ligne;
        const char* tranche;
    } cas[] = {
        {R"({"deja_inscrit": true, "sans_classe": true, "redouble": true})", "Déjà inscrit"},
        {R"({"sans_classe": 1, "decision": "Redouble"})", "Sans classe"},
        {R"({"redouble": false, "decision": "Redouble"})", "Redouble"},
        {R"({"redouble": true, "decision": "Admis"})", "Redouble"},
        {R"({"decision": "redouble"})", "Admis"},
        {R"({"deja_inscrit": 0, "sans_classe": "", "redouble": null})", "Admis"},
        {R"({})", "Admis"},
        {R"("pas une ligne")", "Admis"},
    };
    for (const auto& c : cas) {
        const Donnees d = series::decisions_de_passage({ligne(c.ligne)});
        EXPECT_EQ(d.libelles, QStringList{QString::fromUtf8(c.tranche)}) << c.ligne;
        EXPECT_EQ(d.barres.at(0).valeurs, std::vector<double>{1}) << c.ligne;
    }

    const Donnees d = series::decisions_de_passage(lignes(R"([
        {"decision": "Admis"}, {"sans_classe": true}, {"decision": "Admis"}, {}])"));
    // The empty row counts as admitted, which makes three. Slices without a pupil are left out
    // rather than shown at zero.
    EXPECT_EQ(d.libelles, (QStringList{"Admis", "Sans classe"}));
    ASSERT_EQ(d.barres.size(), 1u);
    EXPECT_EQ(d.barres[0].nom, QStringLiteral("Élèves"));
    EXPECT_EQ(d.barres[0].ton, QString());
    EXPECT_EQ(d.barres[0].valeurs, (std::vector<double>{3, 1}));
    // Tones sit on the record, one for each slice in label order, so the single series carries
    // none of its own.
    EXPECT_EQ(d.tons, (QStringList{"ok", "erreur"}));
    EXPECT_TRUE(d.courbes.empty());
    EXPECT_TRUE(d.unite.isEmpty());

    const Donnees toutes = series::decisions_de_passage(lignes(R"([
        {"sans_classe": true}, {"deja_inscrit": true}, {"decision": "Redouble"}, {}])"));
    // The order of the slices is fixed: "Sans classe" arrives first in the rows and still comes
    // last, and each tone follows its slice.
    EXPECT_EQ(toutes.libelles, (QStringList{"Admis", "Redouble", "Déjà inscrit", "Sans classe"}));
    EXPECT_EQ(toutes.tons, (QStringList{"ok", "alerte", "faible", "erreur"}));

    const Donnees aucune = series::decisions_de_passage({});
    EXPECT_TRUE(aucune.libelles.isEmpty());
    // Without rows the series is still there, only without values, so reading the first bar series
    // stays valid.
    ASSERT_EQ(aucune.barres.size(), 1u);
    EXPECT_TRUE(aucune.barres[0].valeurs.empty());
    EXPECT_TRUE(aucune.tons.isEmpty());
    EXPECT_TRUE(aucune.vide());
}
