// CTest label: notes
// The rules of a grid of marks that need no widget: the check of each typed mark against the
// scale (read exactly, never overflowing), the write-road identifier of a grid, and how the
// averages panel writes a mark and its header.
#include "ui/enseignant/moyennes.h"
#include "ui/enseignant/notes.h"

#include <gtest/gtest.h>

namespace {

using api::enseignant::LigneSaisie;

// Builds one typed row. `absent` defaults to false, so the scale cases pass only a pupil and a
// text.
LigneSaisie ligne(const QString& eleve, const QString& valeur, bool absent = false) {
    return LigneSaisie{.eleve = eleve, .valeur = valeur, .absent = absent};
}

// Each case sends one row through the check, and an empty `attendu` means no refusal. The values
// sit on the edges: 12.5000001 is refused against 12.5, so nothing is rounded before the
// comparison, and 1e999999999 must be refused as out of range, not as unreadable, while
// 1e-999999999 passes as a tiny positive mark.
TEST(Verifier, chaque_note_lue_exactement_contre_le_bareme) {
    const QString hors20 = QStringLiteral("La note doit être comprise entre 0 et 20.");
    const struct {
        const char* valeur;
        double bareme;
        QString attendu;  // empty: accepted
    } cas[] = {
        {"12,5", 20.0, {}},
        {" +12.5 ", 20.0, {}},
        {"12.5", 20.0, {}},
        {"1e1", 20.0, {}},
        {"0", 20.0, {}},
        {"-0", 20.0, {}},
        {"20", 20.0, {}},
        {"20,000", 20.0, {}},
        {".5", 20.0, {}},
        {"2E+1", 20.0, {}},
        {"20,01", 20.0, hors20},
        {"-1", 20.0, hors20},
        {"21", 20.0, hors20},
        {"inf", 20.0, hors20},
        {"-Infinity", 20.0, hors20},
        {"1e999999999", 20.0, hors20},
        {"1e99999999999999999999", 20.0, hors20},
        {"1e-999999999", 20.0, {}},
        {"13", 12.5, QStringLiteral("La note doit être comprise entre 0 et 12.5.")},
        {"12,5", 12.5, {}},
        {"12.5000001", 12.5, QStringLiteral("La note doit être comprise entre 0 et 12.5.")},
        {"17.5", 17.5, {}},
        {"nan", 20.0, notes::PAS_UN_NOMBRE},
        {"NaN", 20.0, notes::PAS_UN_NOMBRE},
        {"sNaN12", 20.0, notes::PAS_UN_NOMBRE},
        {"1/2", 20.0, notes::PAS_UN_NOMBRE},
        {"1 2", 20.0, notes::PAS_UN_NOMBRE},
        {"1,2,3", 20.0, notes::PAS_UN_NOMBRE},
        {"douze", 20.0, notes::PAS_UN_NOMBRE},
        {"1_0", 20.0, notes::PAS_UN_NOMBRE},
        {"١٢", 20.0, notes::PAS_UN_NOMBRE},
        {"1e", 20.0, notes::PAS_UN_NOMBRE},
        {"+", 20.0, notes::PAS_UN_NOMBRE},
        {".", 20.0, notes::PAS_UN_NOMBRE},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.valeur);
        // The texts are decoded as UTF-8 because one case holds non-ASCII digits, which must reach
        // the check intact to be refused as not a number.
        const auto refus = notes::verifier({ligne(QStringLiteral("e"), QString::fromUtf8(c.valeur))}, c.bareme);
        if (c.attendu.isEmpty()) {
            EXPECT_TRUE(refus.isEmpty()) << refus.value(0).second.toStdString();
        } else {
            // An ASSERT, since the next lines index `refus[0]`; a failure here ends the whole test
            // and the remaining cases do not run.
            ASSERT_EQ(refus.size(), 1);
            EXPECT_EQ(refus[0].first, QStringLiteral("e"));
            EXPECT_EQ(refus[0].second, c.attendu);
        }
    }
}

TEST(Verifier, absents_et_vides_sautes_ordre_des_refus_et_derniere_ligne_gagnante) {
    // Absent with letters, blank, empty: nothing to refuse.
    EXPECT_TRUE(
        notes::verifier({ligne(QStringLiteral("a"), QStringLiteral("abc"), true),
                         ligne(QStringLiteral("b"), QStringLiteral("   ")), ligne(QStringLiteral("c"), QString()),
                         ligne(QStringLiteral("d"), QStringLiteral("\u00a0"))},
                        20.0)
            .isEmpty());
    // Pupil b comes twice, first with "x", then with "30"; a is over the scale and c is accepted.
    // Four rows therefore give two refusals.
    const auto refus = notes::verifier(
        {ligne(QStringLiteral("b"), QStringLiteral("x")), ligne(QStringLiteral("a"), QStringLiteral("25")),
         ligne(QStringLiteral("c"), QStringLiteral("10")), ligne(QStringLiteral("b"), QStringLiteral("30"))},
        20.0);
    ASSERT_EQ(refus.size(), 2);
    // b keeps the place of its first row, ahead of a, but carries the message of its last one: the
    // range sentence for "30", not the one for "x".
    EXPECT_EQ(refus[0],
              std::make_pair(QStringLiteral("b"), QStringLiteral("La note doit être comprise entre 0 et 20.")));
    EXPECT_EQ(refus[1].first, QStringLiteral("a"));
    EXPECT_EQ(notes::identifiant_operation(QStringLiteral("15")), QStringLiteral("notes:15"));
    // Two calls with the same grid must agree, so the identifier can hold no random or time-based
    // part.
    EXPECT_EQ(notes::identifiant_operation(QStringLiteral("15")), notes::identifiant_operation(QStringLiteral("15")));
}

TEST(Moyennes, une_note_ecrite_avec_une_virgule_et_un_tiret_pour_aucune) {
    // Rounding carries into the units (9.999 gives 10,00), and negative zero loses its sign.
    const struct {
        std::optional<double> valeur;
        const char* attendu;
    } cas[] = {{12.5, "12,50"}, {12.50, "12,50"}, {15.0, "15,00"},     {9.999, "10,00"}, {13.25, "13,25"},
               {0.0, "0,00"},   {-0.0, "0,00"},   {std::nullopt, "—"}, {10.0, "10,00"},  {7.126, "7,13"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.attendu);
        EXPECT_EQ(moyennes::note(c.valeur), QString::fromUtf8(c.attendu));
    }
    using api::enseignant::Moyennes;
    // `bareme` is left untouched, so the first two headers also pin its default of 20.
    Moyennes m;
    m.calcul = QStringLiteral("Moyenne simple");
    m.periode.verrouillee = true;
    EXPECT_EQ(moyennes::entete_de(m), QStringLiteral("Notes sur 20 · Moyenne simple · période verrouillée"));
    // An empty `calcul` drops out together with its separator.
    m.calcul.clear();
    EXPECT_EQ(moyennes::entete_de(m), QStringLiteral("Notes sur 20 · période verrouillée"));
    m.bareme = 12.5;
    m.periode.verrouillee = false;
    // With no calculation and no lock, only the scale remains, written without padding zeros:
    // 12.5, not 12.50.
    EXPECT_EQ(moyennes::entete_de(m), QStringLiteral("Notes sur 12.5"));
}

}  // namespace
