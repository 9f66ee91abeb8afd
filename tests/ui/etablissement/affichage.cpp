// CTest label: encaissements
// The establishment screens' display functions: amounts grouped by plain spaces, short French
// dates from the ISO forms read by hand, and the small code tables.
#include "ui/etablissement/etablissement.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace ui::etablissement;

TEST(Affichage, somme_groupee_par_milliers_d_espaces_simples) {
    // No amount gives a dash, kept apart from a real 0. The sign takes no part in the grouping, so
    // -999 stays whole. The lowest long long has no positive counterpart in its type, so negating
    // it to group its digits would overflow.
    const struct {
        std::optional<long long> valeur;
        const char* attendu;
    } cas[] = {
        {std::nullopt, "\u2014"},
        {0, "0"},
        {999, "999"},
        {1000, "1 000"},
        {1250000, "1 250 000"},
        {-45000, "-45 000"},
        {-999, "-999"},
        {100000, "100 000"},
        {std::numeric_limits<long long>::min(), "-9 223 372 036 854 775 808"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.attendu);
        EXPECT_EQ(somme(c.valeur), QString::fromUtf8(c.attendu));
    }
    // The three kinds of space look alike in a failure message, so the separator is checked by its
    // code point.
    EXPECT_TRUE(somme(1250000).contains(QChar(0x20)));
    EXPECT_FALSE(somme(1250000).contains(QChar(0xA0)));
    EXPECT_FALSE(somme(1250000).contains(QChar(0x202F)));
}

TEST(Affichage, date_courte_des_formes_iso_et_le_reste_inchange) {
    // Week 1 is the one holding the year's first Thursday. 2026 opens on a Thursday, so its week 1
    // starts on 29 December 2025, and week 53, day 4 is 52 × 7 + 3 = 367 days later: 31 December
    // 2026. 2025 has only 52 weeks, so its W53 comes back unchanged.
    const struct {
        const char* iso;
        const char* attendu;
    } cas[] = {
        {"2026-12-31", "31 déc. 2026"},
        {"20261231", "31 déc. 2026"},
        {"2026-W53-4", "31 déc. 2026"},
        {"2026W534", "31 déc. 2026"},
        {"2026-01-10", "10 janv. 2026"},
        {"2026-08-01", "1 août 2026"},
        {"2026-W01-1", "29 déc. 2025"},
        {"2021-W01-1", "4 janv. 2021"},
        // Not dates here: given back as they are.
        {"", ""},
        {"31/12/2026", "31/12/2026"},
        {"2026-13-01", "2026-13-01"},
        {"2026-02-30", "2026-02-30"},
        {"2026-01-10T08:00:00", "2026-01-10T08:00:00"},
        {"2025-W53-1", "2025-W53-1"},
        {"2026-W00-1", "2026-W00-1"},
        {"2026-W10-8", "2026-W10-8"},
        {"2026-1-10", "2026-1-10"},
        {"２０２６-01-10", "２０２６-01-10"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.iso);
        EXPECT_EQ(date_courte(QString::fromUtf8(c.iso)), QString::fromUtf8(c.attendu));
    }
}

TEST(Affichage, choisir_la_premiere_rangee_du_code) {
    // A row is its code followed by what choisir returns; "paye" appears twice to show that the
    // first row wins.
    const Table table = {{"paye", "Payé", "ok"}, {"annule", "Annulé", "erreur"}, {"paye", "Autre", "alerte"}, {"seul"}};
    const QStringList defaut = {"—", "alerte"};
    EXPECT_EQ(choisir(table, QStringLiteral("paye"), defaut), (QStringList{"Payé", "ok"}));
    EXPECT_EQ(choisir(table, QStringLiteral("absent"), defaut), defaut);
    EXPECT_EQ(choisir(table, QStringLiteral("PAYE"), defaut), defaut);
    // A code found with nothing after it gives an empty list, not the default.
    EXPECT_EQ(choisir(table, QStringLiteral("seul"), defaut), QStringList());
    EXPECT_EQ(choisir({}, QStringLiteral("paye"), defaut), defaut);
}

}  // namespace
