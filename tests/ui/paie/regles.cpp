// CTest label: paie
// The pay screens' writing rules: amounts grouped by three, rates, the rows of a payslip in the
// order of the back office's sheet, and the estimate's formula.
#include "ui/paie/paie.h"

#include "socle/monnaie.h"
#include "soutien/acces/etablissement.h"
#include "soutien/acces/paie.h"
#include "ui/kit/widgets.h"

#include <QLabel>

#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using ui::paie::_somme;
using ui::paie::_taux;
using ui::paie::lignes_du_bulletin;

// Both helpers take a raw Json value, so each table mixes numbers, numeric strings, null and, for
// amounts, wrong types; the dump printed on failure tells which entry broke.
TEST(Paie, somme_et_taux) {
    // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4 and 2500.5 gives 2 500.
    // Text is trimmed and read as a number when it is one; other text, an empty string, null and a
    // boolean all give the dash. -0.4 rounds to a zero that must not keep its minus sign.
    const std::vector<std::pair<Json, QString>> sommes = {
        {1250000, "1 250 000"},
        {"125000.00", "125 000"},
        {2.5, "2"},
        {3.5, "4"},
        {-4500, "-4 500"},
        {"abc", "—"},
        {999, "999"},
        {1000, "1 000"},
        {0, "0"},
        {2500.5, "2 500"},
        {nullptr, "—"},
        {"", "—"},
        {true, "—"},
        {" 42 ", "42"},
        {-0.4, "0"},
    };
    for (const auto& [valeur, attendu] : sommes) EXPECT_EQ(_somme(valeur), attendu) << valeur.dump();
    // The separator is the ordinary space, never a no-break one.
    EXPECT_EQ(_somme(1250000).at(1), QChar(0x20));
    // An infinite double is still a number by its type, so the dash here depends on a check of the
    // value itself.
    EXPECT_EQ(_somme(std::numeric_limits<double>::infinity()), "—");

    // The type matters at zero: the number 0 is written « 0 % », the string "0" gives an empty
    // cell, and "0.0" keeps its decimal as « 0,0 % ». The decimal point becomes a comma.
    const std::vector<std::pair<Json, QString>> taux = {
        {"3.6", "3,6 %"}, {0, "0 %"},    {"0", ""}, {"0.0", "0,0 %"},
        {5, "5 %"},       {nullptr, ""}, {"", ""},  {16.4, "16,4 %"},
    };
    for (const auto& [valeur, attendu] : taux) EXPECT_EQ(_taux(valeur), attendu) << valeur.dump();
}

TEST(Paie, lignes_dans_l_ordre_de_la_fiche) {
    // The contribution is stored before the gains so that the expected order differs from the
    // stored one, and the bare string among the lines must be skipped. The figures hold together:
    // 12.5 × 2500 = 31250, plus 10000 makes 41250, of which 3.6 % is 1485 and 16.4 % is 6765. The
    // lines' deductions reach only 1485 while the total is 2250, so the net row cannot be a sum of
    // the lines.
    const Json fiche = {
        {"montant_brut", 41250},
        {"montant_net", 39000},
        {"retenues", 2250},
        {"montant_cotisation_patronale", "6765.00"},
        {"lignes", Json::array({
                       {{"nature", "cotisation"},
                        {"libelle", "A"},
                        {"detail", "x"},
                        {"base", 41250},
                        {"taux_salarial", "3.6"},
                        {"montant_salarial", 1485},
                        {"taux_patronal", "16.4"},
                        {"montant_patronal", 6765}},
                       {{"nature", "gain"},
                        {"code", "HEURES"},
                        {"libelle", "B"},
                        {"base", 12.5},
                        {"taux_salarial", 2500},
                        {"montant", 31250}},
                       {{"nature", "impot"}, {"libelle", "C"}, {"taux_salarial", "3.6"}, {"montant_salarial", "0.00"}},
                       "pas un objet",
                       {{"nature", "gain"}, {"libelle", "D"}, {"detail", "caché"}, {"montant", 10000}},
                       {{"nature", "cotisation"},
                        {"libelle", "E"},
                        {"base", 0},
                        {"taux_salarial", "0"},
                        {"montant_salarial", 0},
                        {"taux_patronal", 0}},
                   })},
    };
    // Gains come first, then the gross, the other lines in stored order, and the net. The HEURES
    // base is written as a duration. A detail follows the label of a contribution, but a gain's is
    // left out. The tax line without a base reads « forfait » and « barème » even though it
    // carries a rate. Its "0.00" still shows as « −0 », whereas the numeric 0 of line E leaves the
    // cell empty.
    const QList<QStringList> attendu = {
        {"B", "12 h 30", "2 500", "31 250", "", "", ""},
        {"D", "", "", "10 000", "", "", ""},
        {"Brut", "", "", "41 250", "", "", ""},
        {"A (x)", "41 250", "3,6 %", "", "−1 485", "16,4 %", "6 765"},
        {"C", "forfait", "barème", "", "−0", "", ""},
        {"E", "0", "", "", "", "0 %", ""},
        {"Net à payer", "", "", "39 000", "−2 250", "", "6 765"},
    };
    EXPECT_EQ(lignes_du_bulletin(fiche), attendu);
}

TEST(Paie, fiche_sans_lignes) {
    // [], {}, absent, null: the two totals alone, the message, both rows strong.
    for (const Json& lignes : {Json::array(), Json::object(), Json(), Json("absent")}) {
        Json fiche = {{"mois", 3},
                      {"annee", 2026},
                      {"montant_brut", 175000},
                      {"montant_net", 168700},
                      {"retenues", 6300},
                      {"beneficiaire_nom", "Ibrahim Keïta"}};
        // The string "absent" is only a marker: that pass leaves the key out, while Json() stores
        // an explicit null.
        if (lignes != Json("absent")) fiche["lignes"] = lignes;
        const QList<QStringList> rangs = lignes_du_bulletin(fiche);
        // Fatal on purpose, since the at() calls below need both rows to exist.
        ASSERT_EQ(rangs.size(), 2);
        EXPECT_EQ(rangs.at(0), (QStringList{"Brut", "", "", "175 000", "", "", ""}));
        // No employer amount is given, so the last cell stays empty instead of showing a dash.
        EXPECT_EQ(rangs.at(1), (QStringList{"Net à payer", "", "", "168 700", "−6 300", "", ""}));

        ui::paie::PageBulletin page(fiche);
        EXPECT_EQ(page.titre->text(), "Bulletin de paie · mars 2026");
        EXPECT_EQ(page.sous_titre->text(), "Ibrahim Keïta");
        EXPECT_EQ(page.bandeau->texte(), ui::paie::PageBulletin::SANS_LIGNES) << lignes.dump();
        // Stops here on a wrong count, because item() returns null for a missing row and the loop
        // dereferences it.
        ASSERT_EQ(page.tableau->rowCount(), 2);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 7; ++c) EXPECT_TRUE(page.tableau->item(r, c)->font().bold()) << r << c;
    }
    // Lines stored: no message; the model and fiscal parts name the sheet.
    const Json avec = {{"mois", 13},
                       {"modele_paie_libelle", "Mali 2026"},
                       {"parts_fiscales", 2.5},
                       {"lignes", Json::array({{{"nature", "gain"}, {"libelle", "Salaire"}, {"montant", 1}}})}};
    ui::paie::PageBulletin page(avec);
    // A month outside 1 to 12 is written as its number, and the missing year adds nothing after
    // it.
    EXPECT_EQ(page.titre->text(), "Bulletin de paie · 13");
    // With no beneficiary the subtitle starts at the model; the parts keep a decimal point, unlike
    // the rates.
    EXPECT_EQ(page.sous_titre->text(), "Mali 2026 · 2.5 parts fiscales");
    EXPECT_TRUE(page.bandeau->texte().isEmpty());
    // Row 0 is the gain, in plain weight; row 1 is the gross, whose amount sits in column 3.
    EXPECT_FALSE(page.tableau->item(0, 0)->font().bold());
    EXPECT_TRUE(page.tableau->item(1, 3)->font().bold());
}

TEST(Paie, explication_de_l_estimation) {
    // The currency is shared state that _explication reads without receiving it, so the test sets
    // it first; « F » is written out as « F CFA ».
    monnaie::definir(QStringLiteral("F"));
    api::enseignant::RecapHeures recap;
    recap.heures_validees = 42.5;
    recap.taux_horaire = 2500;
    recap.par_statut = {{"en_attente", {{"heures", 3}}}};
    EXPECT_EQ(essai::Acces<ui::paie::EcranPaie>::_explication(recap),
              "42 h 30 validées × 2 500 F CFA · 3 h encore à valider\n"
              "Estimation : la paie est arrêtée par l'établissement.");
    // Nothing pending, or a null count: the line ends after the currency; another currency.
    recap.heures_validees = 40.0;
    for (const Json& statut :
         {Json::object(), Json{{"en_attente", {{"heures", nullptr}}}}, Json{{"en_attente", {{"heures", 0}}}}}) {
        recap.par_statut = statut;
        EXPECT_EQ(essai::Acces<ui::paie::EcranPaie>::_explication(recap).section(QLatin1Char('\n'), 0, 0),
                  "40 h validées × 2 500 F CFA")
            << statut.dump();
    }
    // A code such as GNF is written as it stands, with no suffix.
    monnaie::definir(QStringLiteral("GNF"));
    recap.heures_validees = 7.25;
    EXPECT_EQ(essai::Acces<ui::paie::EcranPaie>::_explication(recap).section(QLatin1Char('\n'), 0, 0),
              "7 h 15 validées × 2 500 GNF");
    // Hours as the timetable writes them: the minutes in two digits, rounded to the nearest.
    for (const auto& [heures, texte] : std::vector<std::pair<double, const char*>>{
             {59.75, "59 h 45"}, {19.92, "19 h 55"}, {3.0833333, "3 h 05"}, {0.5, "0 h 30"}}) {
        // The same hours go into both counts, so one text checks both places. 3.0833333 × 60 is
        // just under 185 minutes: rounding gives 3 h 05 where truncation would give 3 h 04. Below
        // one hour the « 0 h » stays.
        recap.heures_validees = heures;
        recap.par_statut = {{"en_attente", {{"heures", heures}}}};
        EXPECT_EQ(essai::Acces<ui::paie::EcranPaie>::_explication(recap).section(QLatin1Char('\n'), 0, 0),
                  QString::fromUtf8(texte) + QStringLiteral(" validées × 2 500 GNF · ") + QString::fromUtf8(texte) +
                      QStringLiteral(" encore à valider"))
            << heures;
    }
    // Puts the shared currency back for tests that run later in the same process.
    monnaie::definir(QStringLiteral("F"));
}

TEST(Paie, periode_et_ton_des_bulletins) {
    using ui::paie::EcranPaie;
    // The month and year are joined by a space only when both are there; month 13 has no name and
    // falls back to its number.
    EXPECT_EQ(essai::Acces<EcranPaie>::_periode({{"mois", 3}, {"annee", 2026}}), "mars 2026");
    EXPECT_EQ(essai::Acces<EcranPaie>::_periode({{"mois", 3}}), "mars");
    EXPECT_EQ(essai::Acces<EcranPaie>::_periode({{"mois", 13}, {"annee", 2026}}), "13 2026");
    EXPECT_EQ(essai::Acces<EcranPaie>::_periode({{"annee", 2026}}), "2026");
    // The match is on the exact word: « paye » is ok, but « payee », like an empty status, falls
    // to the neutral tone.
    const std::vector<std::pair<QString, QString>> tons = {
        {"paye", "ok"}, {"valide", "alerte"}, {"echoue", "erreur"}, {"payee", "neutre"}, {"", "neutre"}};
    for (const auto& [statut, ton] : tons)
        EXPECT_EQ(essai::Acces<EcranPaie>::_ton(statut), ton) << statut.toStdString();
}

}  // namespace
