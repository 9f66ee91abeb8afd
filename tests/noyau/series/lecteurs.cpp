// CTest label: series
#include "regles/series/series.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include "soutien/fuseau.h"
#include "soutien/impression.h"
#include "soutien/lignes.h"

using soutien::ligne;
using soutien::lignes;

// Checks the small readers and calendar helpers: the day of an instant, numbers and texts from
// loose JSON, the filter on cancelled rows, month and week windows, ranking, running totals and
// the choice of the school year. Day reading depends on the local time zone, so a Fuseau is set up
// before those checks and has to stay alive while they run. The calendar windows receive their
// reference date as an argument and do not depend on the clock.
TEST(Lecteurs, JourDUnInstantSurLHorlogeDeCePoste) {
    struct Cas {
        const char* texte;
        std::optional<QDate> devant_utc;  // one hour ahead of UTC
        std::optional<QDate> utc;
    };
    const QDate s30(2026, 9, 30), o1(2026, 10, 1);
    // Only a text that carries a zone is moved to local time; without one the written date stands.
    // 00:30 at +02:00 is 22:30 UTC, still 30 September in both zones. An impossible day gives
    // nothing, whereas an impossible hour only loses the time.
    const Cas cas[] = {
        {"2026-09-30T23:30:00Z", o1, s30},
        {"2026-09-30 23:30:00Z", o1, s30},
        {"2026-09-30T23:30:00+00:00", o1, s30},
        {"2026-09-30T23:30:00.123456Z", o1, s30},
        {"2026-10-01T00:30:00+02:00", s30, s30},
        {"2026-09-30T23:30:00", s30, s30},
        {"2026-09-30 23:30", s30, s30},
        {"2026-09-30", s30, s30},
        {"2026-09-30T99:00:00Z", s30, s30},  // impossible hour: the date of the first ten characters
        {"2026-02-30T10:00:00Z", std::nullopt, std::nullopt},
        {"30/09/2026", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    // POSIX zone names reverse the sign: UTC-1 is one hour ahead of UTC, so 23:30Z is already
    // 00:30 on 1 October there.
    for (const char* tz : {"UTC-1", "UTC0"}) {
        const Fuseau fuseau(tz);
        const bool devant = std::string(tz) == "UTC-1";
        for (const Cas& c : cas)
            EXPECT_EQ(series::_date_de(Json(c.texte)), devant ? c.devant_utc : c.utc) << tz << " " << c.texte;
    }
    // A number is not taken for a date, even when its digits spell one as 20260930 does.
    for (const Json& v : {Json(0), Json(false), Json(true), Json(nullptr), Json(20260930)})
        EXPECT_EQ(series::_date_de(v), std::nullopt) << v.dump();
    EXPECT_EQ(series::_date_de(QDate(2026, 9, 30)), QDate(2026, 9, 30));
    {
        // The zone's rules at the instant: summer time in July, not in January.
        const Fuseau paris("Europe/Paris");
        // 22:30 UTC is 00:30 the next day in July, at two hours ahead, but 23:30 the same day in
        // January, at one hour.
        EXPECT_EQ(series::_date_de(Json("2026-07-31T22:30:00Z")), QDate(2026, 8, 1));
        EXPECT_EQ(series::_date_de(Json("2026-01-31T22:30:00Z")), QDate(2026, 1, 31));
        EXPECT_EQ(series::_date_de(Json("2026-01-31T23:30:00Z")), QDate(2026, 2, 1));
    }
    const Fuseau fuseau("UTC-1");
    // A date-time in UTC is converted to local time; one built without a zone is already local and
    // keeps its day.
    EXPECT_EQ(series::_date_de(QDateTime(QDate(2026, 9, 30), QTime(23, 30), QTimeZone::utc())), QDate(2026, 10, 1));
    EXPECT_EQ(series::_date_de(QDateTime(QDate(2026, 9, 30), QTime(23, 30))), QDate(2026, 9, 30));
}

TEST(Lecteurs, NombreTexteEtAnnules) {
    // Outer spaces, signs and exponents are accepted. A comma, an inner space, a unit or an
    // underscore makes the whole text 0, with no partial reading. "inf", "nan" and the overflowing
    // "1e999" give 0 too, which keeps a sum finite.
    const std::pair<Json, double> nombres[] = {
        {Json("12,5"), 0.0}, {Json("douze"), 0.0}, {Json::array({1}), 0.0}, {Json(nullptr), 0.0},
        {Json(true), 1.0},   {Json("0"), 0.0},     {Json("  12.5 "), 12.5}, {Json("-3e2"), -300.0},
        {Json("+4"), 4.0},   {Json("1 000"), 0.0}, {Json("12 F"), 0.0},     {Json("inf"), 0.0},
        {Json("nan"), 0.0},  {Json(7), 7.0},       {Json(2.5), 2.5},        {Json("1e999"), 0.0},
        {Json("."), 0.0},    {Json(".5"), 0.5},    {Json("1_000"), 0.0},
    };
    for (const auto& [v, attendu] : nombres) EXPECT_EQ(series::_nombre(v), attendu) << v.dump();

    // Only null and empty text become the dash: 0, false and a lone space are kept as values.
    const std::pair<Json, const char*> textes[] = {
        {Json(nullptr), "—"}, {Json(""), "—"},      {Json(0), "0"},         {Json(" "), " "},
        {Json(12.0), "12.0"}, {Json(true), "True"}, {Json(false), "False"}, {Json("6e A"), "6e A"},
    };
    for (const auto& [v, attendu] : textes) EXPECT_EQ(series::_texte(v), QString::fromUtf8(attendu)) << v.dump();

    const series::Lignes lignes = {
        ligne(R"({"n": 1, "statut": "remboursee"})"), ligne(R"({"n": 2, "statut": "Remboursee"})"),
        ligne(R"({"n": 3, "statut": "remboursée"})"), ligne(R"({"n": 4})"),
        ligne(R"({"n": 5, "statut": "annule"})"),     ligne(R"({"n": 6, "statut": "paye"})")};
    const auto gardees = series::sans_annules(lignes);
    std::vector<int> n;
    for (const Json& l : gardees) n.push_back(l["n"].get<int>());
    // The status is compared exactly: a capital or an accent is enough to keep the row, and so is
    // having no status.
    EXPECT_EQ(n, (std::vector<int>{2, 3, 4, 6}));
}

TEST(Lecteurs, FenetresDuCalendrier) {
    using series::CleMois;
    // The window ends with the month of the given date and crosses the new year; a count below one
    // still gives that month.
    EXPECT_EQ(series::_mois_glissants(3, QDate(2026, 1, 15)),
              (std::vector<CleMois>{{2025, 11}, {2025, 12}, {2026, 1}}));
    for (int n : {0, -2}) EXPECT_EQ(series::_mois_glissants(n, QDate(2026, 1, 15)), (std::vector<CleMois>{{2026, 1}}));
    EXPECT_EQ(series::libelle_mois(2026, 9), QStringLiteral("sept. 26"));
    EXPECT_EQ(series::libelle_mois(2025, 8), QStringLiteral("août 25"));
    // 4 October 2026 is a Sunday and belongs to the week begun on 28 September; a Monday is its
    // own start.
    EXPECT_EQ(series::_lundi(QDate(2026, 10, 4)), QDate(2026, 9, 28));
    EXPECT_EQ(series::_lundi(QDate(2026, 9, 30)), QDate(2026, 9, 28));
    EXPECT_EQ(series::_lundi(QDate(2026, 9, 28)), QDate(2026, 9, 28));

    series::Totaux t;
    t.ajouter(QStringLiteral("B"), 5);
    t.ajouter(QStringLiteral("A"), 5);
    t.ajouter(QStringLiteral("C"), 7);
    // Highest totals come first. A and B tie at 5, and A is kept although B was added before it.
    EXPECT_EQ(series::_garder_les_premiers(t, 2), (QStringList{"C", "A"}));
    EXPECT_EQ(series::_garder_les_premiers(t, 10), (QStringList{"C", "A", "B"}));
    EXPECT_TRUE(series::_garder_les_premiers(t, 0).isEmpty());

    EXPECT_EQ(series::cumul({1, 2, 3}), (std::vector<double>{1, 3, 6}));
    // The second argument is an opening balance carried into every point: 10 + 1, then + 2, then +
    // 3.
    EXPECT_EQ(series::cumul({1, 2, 3}, 10), (std::vector<double>{11, 13, 16}));
    EXPECT_TRUE(series::cumul({}).empty());

    EXPECT_EQ(series::annee_active({}), std::nullopt);
    const series::Lignes deux = {ligne(R"({"id": 1, "date_debut": "2025-09-01"})"),
                                 ligne(R"({"id": 2, "date_debut": "2026-09-01"})")};
    // With no year flagged active, the latest start wins. The flag overrides that, and without any
    // start date the first row is taken.
    EXPECT_EQ((*series::annee_active(deux))["id"], 2);
    series::Lignes ouverte = deux;
    ouverte[0]["est_active"] = true;
    EXPECT_EQ((*series::annee_active(ouverte))["id"], 1);
    const series::Lignes sans_debut = {ligne(R"({"id": 7})"), ligne(R"({"id": 8})")};
    EXPECT_EQ((*series::annee_active(sans_debut))["id"], 7);
}
