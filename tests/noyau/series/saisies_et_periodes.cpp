// CTest label: bureau_justes
// Dates read as a person types them in French, « de » elided before a vowel in the payments'
// labels, and a school year's treasury drawn from its first month to its last.
#include "regles/series/series_periode.h"
#include "socle/dates_saisies.h"
#include "socle/elision.h"

#include <gtest/gtest.h>

#include "soutien/lignes.h"

namespace {

TEST(DatesSaisies, LesFormesFrancaisesSeLisentCommeTapees) {
    // The day comes first unless the text has the full year-month-day form. Separators may be a
    // slash, point, hyphen or space, or be left out when there are eight digits. One-digit days
    // and months pass in the day-first form but not in the year-first one, so 2016-3-12 is
    // refused. Two-digit years go to either century: 16 gives 2016 and 75 gives 1975.
    const std::pair<const char*, QDate> cas[] = {
        {"12/03/2016", QDate(2016, 3, 12)},
        {"12/3/2016", QDate(2016, 3, 12)},
        {"2/3/2016", QDate(2016, 3, 2)},
        {"12.03.2016", QDate(2016, 3, 12)},
        {"12-03-2016", QDate(2016, 3, 12)},
        {"12 03 2016", QDate(2016, 3, 12)},
        {" 12/03/2016 ", QDate(2016, 3, 12)},
        {"12032016", QDate(2016, 3, 12)},
        {"2016-03-12", QDate(2016, 3, 12)},
        {"12/03/16", QDate(2016, 3, 12)},
        {"01/10/75", QDate(1975, 10, 1)},
        {"29/02/2016", QDate(2016, 2, 29)},
        // Not a whole date, or no date at all.
        {"29/02/2015", QDate()},
        {"31/04/2016", QDate()},
        {"12/13/2016", QDate()},
        {"12/03/201", QDate()},
        {"12/03", QDate()},
        {"", QDate()},
        {"douze mars", QDate()},
        {"2016-3-12", QDate()},
    };
    // A refused text gives a null date, and two null dates compare equal, so the refused cases go
    // through the same check.
    for (const auto& [texte, attendue] : cas)
        EXPECT_EQ(dates_saisies::lire(QString::fromUtf8(texte)), attendue) << texte;
    // This test looks at one character and not at the whole text: "12/03" has accepted characters
    // throughout, yet is no date.
    for (const QChar c : QStringLiteral("0123456789/.- "))
        EXPECT_TRUE(dates_saisies::caractere_de_date(c)) << static_cast<int>(c.unicode());
    // The comma and the tab are refused although the point and the space pass.
    for (const QChar c : QStringLiteral("aZ,\t"))
        EXPECT_FALSE(dates_saisies::caractere_de_date(c)) << static_cast<int>(c.unicode());
}

TEST(DatesSaisies, DeSElideDevantUneVoyelle) {
    // The accented "août" elides like "avril". An empty word keeps the full form with its trailing
    // space.
    const std::pair<const char*, const char*> cas[] = {
        {"octobre", "d'octobre"},  {"août", "d'août"},        {"avril", "d'avril"},        {"mars", "de mars"},
        {"janvier", "de janvier"}, {"février", "de février"}, {"décembre", "de décembre"}, {"", "de "},
    };
    for (const auto& [mot, attendu] : cas) EXPECT_EQ(elision::de(QString::fromUtf8(mot)), QString::fromUtf8(attendu));
}

TEST(TresorerieDeLAnnee, DuPremierAuDernierMoisDeLAnneeScolaire) {
    // Amounts are text. A debit on 571 goes to the receipts and a credit on 521 to the payments.
    // The first and last entries fall just outside the window from October 2026 to June 2027 and
    // show how each side is treated.
    const series::Lignes journal = soutien::lignes(R"([
        {"date": "2026-09-20", "statut": "validee", "lignes": [{"compte_numero": "571", "debit": "100", "credit": "0"}]},
        {"date": "2026-10-05", "statut": "validee", "lignes": [{"compte_numero": "571", "debit": "1000", "credit": "0"}]},
        {"date": "2027-03-10", "statut": "validee", "lignes": [{"compte_numero": "521", "debit": "0", "credit": "250"}]},
        {"date": "2027-07-01", "statut": "validee", "lignes": [{"compte_numero": "571", "debit": "5", "credit": "0"}]}])");
    struct Cas {
        QDate debut, fin;
        QString premier, dernier;
        int mois;
    };
    // The labels come from the two dates, both end months included: October to June makes 9. The
    // last case ends before the first journal entry and still has its nine months.
    const Cas cas[] = {
        {QDate(2026, 10, 1), QDate(2027, 6, 30), QStringLiteral("oct. 26"), QStringLiteral("juin 27"), 9},
        // A year widened to its September fees.
        {QDate(2026, 9, 1), QDate(2027, 6, 30), QStringLiteral("sept. 26"), QStringLiteral("juin 27"), 10},
        {QDate(2025, 10, 1), QDate(2026, 6, 30), QStringLiteral("oct. 25"), QStringLiteral("juin 26"), 9},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.premier.toStdString());
        const series::Donnees d = series::livre_tresorerie_de_la_periode(journal, c.debut, c.fin);
        // Stops the test on a wrong count, since front() and back() need a list that is not empty.
        ASSERT_EQ(d.libelles.size(), c.mois);
        EXPECT_EQ(d.libelles.front(), c.premier);
        EXPECT_EQ(d.libelles.back(), c.dernier);
    }
    const series::Donnees annee =
        series::livre_tresorerie_de_la_periode(journal, QDate(2026, 10, 1), QDate(2027, 6, 30));
    // October's receipt, March's payment; September's before the window makes the opening balance.
    EXPECT_EQ(annee.barres[0].valeurs.front(), 1000);
    // Index 5 is March when October is 0.
    EXPECT_EQ(annee.barres[1].valeurs.at(5), 250);
    // The curve opens with September's 100 and adds October's 1000.
    EXPECT_EQ(annee.courbes[0].valeurs.front(), 1100);
    // 1100 - 250 = 850; July's 5 falls after the window and is left out.
    EXPECT_EQ(annee.courbes[0].valeurs.back(), 850);
}

}  // namespace
