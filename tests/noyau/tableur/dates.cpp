// CTest label: valeurs_import
// Dates as schools type them, never guessed month first, and the keys of school years.
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_valeurs.h"
#include "socle/litteral.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using tableur::Valeur;

namespace {

using litteral::u;

// The date read, as dd/MM/yyyy, "" for none, or the refusal's sentence.
template <class F> std::string lu(F&& f) {
    // The call must happen inside this try, which is why callers pass a function and not a result.
    // An exception of another type is not caught here and fails the test.
    try {
        const std::optional<QDate> d = f();
        return d ? d->toString(QStringLiteral("dd/MM/yyyy")).toStdString() : std::string();
    } catch (const ValeurRefusee& e) {
        return e.message().toStdString();
    }
}

// A fixed reference day keeps the expected results stable over time: both the century given to
// two-digit years and the limit on future births are measured from it.
const QDate JUIN_2025(2025, 6, 1);

}  // namespace

// Numbers are read as spreadsheet serial days and texts as typed dates, except that a text such as
// "41710" is again a serial. Eight digits in a row are day, month and year.
TEST(Dates, nombres_textes_et_refus) {
    struct Cas {
        Valeur valeur;
        const char* attendu;
    };
    // Serial 1 is 31/12/1899 and the count runs on without a gap: 60 is 28 February 1900 and 61 is
    // 1 March. A fraction is the time of day and is dropped. 2958465 is 31/12/9999, so the next
    // number is refused. The hint about American order appears when swapping would help: 03/15
    // gets it, but 13/13 is simply impossible.
    const Cas cas[] = {
        {Valeur{41710LL}, "12/03/2014"},
        {Valeur{41710.75}, "12/03/2014"},
        {Valeur{1LL}, "31/12/1899"},
        {Valeur{60LL}, "28/02/1900"},
        {Valeur{61LL}, "01/03/1900"},
        {Valeur{0LL}, "Date « 0 » illisible : attendu JJ/MM/AAAA."},
        {Valeur{-5LL}, "Date « -5 » illisible : attendu JJ/MM/AAAA."},
        {Valeur{2958466LL}, "Date « 2958466 » illisible : attendu JJ/MM/AAAA."},
        {Valeur{std::numeric_limits<double>::quiet_NaN()}, "Date «  » illisible : attendu JJ/MM/AAAA."},
        {Valeur{true}, "Date « oui » illisible : attendu JJ/MM/AAAA."},
        {Valeur{QDateTime(QDate(2014, 3, 12), QTime(8, 30))}, "12/03/2014"},
        {Valeur{u("41710")}, "12/03/2014"},
        {Valeur{u("41710.0")}, "12/03/2014"},
        {Valeur{u("12/03/2014 08:30")}, "12/03/2014"},
        {Valeur{u("2014-03-12 00:00:00")}, "12/03/2014"},
        {Valeur{u("2014-03-12T08:30:00")},
         "Date « 2014-03-12T08:30:00 » illisible : attendu JJ/MM/AAAA (par exemple 12/03/2014)."},
        {Valeur{u("12/03-2014")}, "12/03/2014"},
        {Valeur{u("12 / 03 / 2014")}, "12/03/2014"},
        {Valeur{u("12mars2014")}, "12/03/2014"},
        {Valeur{u("1er janvier 2014")}, "01/01/2014"},
        {Valeur{u("12-sept.-2014")}, "12/09/2014"},
        {Valeur{u("12 août 2014")}, "12/08/2014"},
        {Valeur{u("12 FEVRIER 2014")}, "12/02/2014"},
        {Valeur{u("12 FÉVRIER 2014")},
         "Date « 12 FÉVRIER 2014 » illisible : attendu JJ/MM/AAAA (par exemple 12/03/2014)."},
        {Valeur{u("12 marz 2014")}, "Date « 12 marz 2014 » illisible : attendu JJ/MM/AAAA (par exemple 12/03/2014)."},
        {Valeur{u("1 er mars 2014")},
         "Date « 1 er mars 2014 » illisible : attendu JJ/MM/AAAA (par exemple 12/03/2014)."},
        {Valeur{u("12032014")}, "12/03/2014"},
        {Valeur{u("03/04/2014")}, "03/04/2014"},
        {Valeur{u("03/15/2014")}, "Date « 03/15/2014 » : il n'y a pas de 15e mois. Écrite à l'américaine (mois avant "
                                  "jour) ? Attendu JJ/MM/AAAA."},
        {Valeur{u("2014-13-05")}, "Date « 2014-13-05 » : il n'y a pas de 13e mois. Écrite à l'américaine (mois avant "
                                  "jour) ? Attendu JJ/MM/AAAA."},
        {Valeur{u("13/13/2014")}, "Date « 13/13/2014 » impossible : ce jour n'existe pas."},
        {Valeur{u("31/02/2014")}, "Date « 31/02/2014 » impossible : ce jour n'existe pas."},
        {Valeur{u("12/00/2014")}, "Date « 12/00/2014 » impossible : ce jour n'existe pas."},
        {Valeur{u("0000-01-01")}, "Date « 0000-01-01 » impossible : ce jour n'existe pas."},
        {Valeur{u("29/02/2023")}, "Date « 29/02/2023 » impossible : ce jour n'existe pas."},
        {Valeur{u("29/02/2024")}, "29/02/2024"},
        // Two-digit years, and four digits below 100, in a century that is not in the future.
        {Valeur{u("12/03/25")}, "12/03/2025"},
        {Valeur{u("12/03/26")}, "12/03/1926"},
        {Valeur{u("12 mars 26")}, "12/03/1926"},
        {Valeur{u("12/03/0014")}, "12/03/2014"},
        // Digits of another script read by their value.
        {Valeur{u("١٢/٠٣/٢٠١٤")}, "12/03/2014"},
        {Valeur{u("   ")}, ""},
        {Valeur{}, ""},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(lu([&] { return tableur::date_fr(c.valeur, JUIN_2025); }), c.attendu) << c.attendu;
    // With the flag set, days are counted from 1904 and serial 0 is a real day, although date_fr
    // refuses 0 above.
    EXPECT_EQ(tableur::date_depuis_serie(0, true), QDate(1904, 1, 1));
    // 2024 would lie after the reference year 2023, so 24 falls back a century to 1924. The
    // function receives the year alone, so the day and month being read cannot weigh in the
    // choice.
    EXPECT_EQ(tableur::_annee_sur_quatre(24, QDate(2023, 5, 1)), 1924);
    EXPECT_EQ(tableur::_annee_sur_quatre(98, QDate(2023, 5, 1)), 1998);
    // A full four-digit year passes through unchanged.
    EXPECT_EQ(tableur::_annee_sur_quatre(1998, QDate(2023, 5, 1)), 1998);
}

// The general reading comes first, so an impossible day keeps its own refusal; the birth limits
// then apply to the date obtained.
TEST(Dates, naissance_et_annees_scolaires) {
    // The reference day itself is accepted and the next day refused. Serial 1 is refused under the
    // date it stands for, 31/12/1899, not under the number typed.
    const std::pair<Valeur, const char*> naissances[] = {
        {Valeur{u("01/06/2025")}, "01/06/2025"},
        {Valeur{u("02/06/2025")}, "Date de naissance « 02/06/2025 » dans le futur."},
        {Valeur{u("12/03/1899")}, "Date de naissance « 12/03/1899 » invraisemblable."},
        {Valeur{1LL}, "Date de naissance « 31/12/1899 » invraisemblable."},
        {Valeur{u("12/03/99")}, "12/03/1999"},
        {Valeur{u("31/02/2014")}, "Date « 31/02/2014 » impossible : ce jour n'existe pas."},
    };
    for (const auto& [valeur, attendu] : naissances)
        EXPECT_EQ(lu([&] { return tableur::date_naissance(valeur, JUIN_2025); }), attendu) << attendu;

    // Two years give a full key, and short ones are completed with 20 without any reference day:
    // "98-99" becomes 2098-2099, unlike dates of birth. One four-digit year gives a hyphen and
    // that year, the same form as the end of a full key. Of "20222" the first four digits count,
    // and of three years the first pair. Text without such a year falls back to its plain key, so
    // "23" stays "23".
    const std::pair<const char*, const char*> annees[] = {
        {"2022-2023", "2022-2023"},
        {"2022/2023", "2022-2023"},
        {"22-23", "2022-2023"},
        {"2022 - 2023", "2022-2023"},
        {"2022-23", "2022-2023"},
        {"Année 2022-2023", "2022-2023"},
        {"2023", "-2023"},
        {"23", "23"},
        {"Année en cours", "annee en cours"},
        {"98-99", "2098-2099"},
        {"20222", "-2022"},
        {"", ""},
        {"2022-2023-2024", "2022-2023"},
    };
    for (const auto& [texte, attendu] : annees) EXPECT_EQ(tableur::cle_d_annee(u(texte)), u(attendu)) << texte;
}
