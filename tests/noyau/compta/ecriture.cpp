// CTest label: compta
#include "regles/compta/ecriture.h"

#include <gtest/gtest.h>

#include "soutien/impression.h"

using ecriture::Ligne;

namespace {

// Reads the expected amounts without going through ecriture::montant, the function under test.
// There is no fallback, so a literal must be one that Decimal::lire accepts.
Decimal d(const char* t) { return Decimal::lire(QString::fromUtf8(t)).value(); }

// The parameters put the optional label last, while Ligne takes it second, before the debit and
// the credit.
Ligne ligne(const char* compte, const char* debit, const char* credit, const char* libelle = "") {
    return Ligne{QString::fromUtf8(compte), QString::fromUtf8(libelle), d(debit), d(credit)};
}

}  // namespace

TEST(Ecriture, MontantSaisiALaFrancaise) {
    struct Cas {
        const char* saisie;
        const char* attendu;
    };
    // The comma is the decimal mark, so `1,500` is one and a half. Plain and narrow no-break
    // (U+202F) spaces group thousands, but U+00A0 makes the text unreadable. Whatever cannot be
    // read, or lies outside the accepted size, gives zero and not an error: `1e3` is 1000, `1e40`
    // is 0.
    const Cas cas[] = {
        {"1 500,50", "1500.50"},
        {"1\u202F500", "1500"},
        {"  12  ", "12"},
        {"1,500", "1.5"},
        {"-3", "-3"},
        {"1e3", "1000"},
        {"", "0"},
        {"1.500,50", "0"},
        {"1\u00A0500", "0"},
        {"inf", "0"},
        {"nan", "0"},
        {"Infinity", "0"},
        {"douze", "0"},
        {"12a", "0"},
        {"123456789012345678901234567890123456789012345678901234567890", "0"},
        {"1e40", "0"},
        {"1e-99999", "0"},
    };
    for (const Cas& c : cas) {
        const Decimal lu = ecriture::montant(QString::fromUtf8(c.saisie));
        EXPECT_EQ(lu, d(c.attendu)) << c.saisie << " lu " << lu.texte().toStdString();
    }
    // The trailing zeros of what was typed are kept: the body sends them back.
    EXPECT_EQ(ecriture::montant(QStringLiteral("1 500,50")).texte(), QStringLiteral("1500.50"));
    // Values of any kind are written as text first.
    EXPECT_EQ(ecriture::montant(Json(nullptr)), Decimal());
    EXPECT_EQ(ecriture::montant(Json(false)), Decimal());
    EXPECT_EQ(ecriture::montant(Json(0)), Decimal());
    EXPECT_EQ(ecriture::montant(Json(1250.5)), d("1250.5"));
    // A boolean is not counted as a number: true gives zero, not one.
    EXPECT_EQ(ecriture::montant(Json(true)), Decimal());
}

TEST(Ecriture, VerifierDitLaPremiereFaute) {
    // No account and no amount: such a line does not count towards the required two, even with a
    // label.
    const Ligne vide_ = ligne("", "0", "0", "rien que le libellé");
    struct Cas {
        const char* nom;
        QList<Ligne> lignes;
        QString message;
    };
    // Several cases hold two faults at once to fix the order of the checks: -5 against 10 is
    // reported as negative, not as two-sided, and a line fault comes before the imbalance. With
    // 100.40 against 100 the entry is refused although the message shows a gap of 0, because exact
    // amounts are compared and only the text is rounded. An empty message means the entry is
    // accepted.
    const std::vector<Cas> cas = {
        {"aucune ligne", {}, QStringLiteral("Une écriture comporte au moins deux lignes.")},
        {"une seule remplie",
         {vide_, ligne("c1", "100", "0"), vide_},
         QStringLiteral("Une écriture comporte au moins deux lignes.")},
        {"sans compte",
         {ligne("", "100", "0"), ligne("c2", "0", "100")},
         QStringLiteral("Ligne 1 : choisissez un compte.")},
        {"ligne vide entre deux",
         {ligne("c1", "100", "0"), vide_, ligne("c2", "0", "0")},
         QStringLiteral("Ligne 2 : un montant est requis.")},
        {"négatif avant les deux côtés",
         {ligne("c1", "-5", "10"), ligne("c2", "0", "5")},
         QStringLiteral("Ligne 1 : un montant n'est pas négatif.")},
        {"crédit négatif",
         {ligne("c1", "5", "0"), ligne("c2", "0", "-5")},
         QStringLiteral("Ligne 2 : un montant n'est pas négatif.")},
        {"les deux côtés",
         {ligne("c1", "5", "5"), ligne("c2", "0", "5")},
         QStringLiteral("Ligne 1 : au débit ou au crédit, pas les deux.")},
        {"faute de ligne avant l'équilibre",
         {ligne("c1", "900", "0"), ligne("", "0", "5")},
         QStringLiteral("Ligne 2 : choisissez un compte.")},
        {"déséquilibre",
         {ligne("c1", "150000", "0"), ligne("c2", "0", "100000")},
         QStringLiteral(
             "L'écriture n'est pas équilibrée : 150 000 au débit contre 100 000 au crédit (écart de 50 000).")},
        {"écart sous la demi-unité",
         {ligne("c1", "100.40", "0"), ligne("c2", "0", "100")},
         QStringLiteral("L'écriture n'est pas équilibrée : 100 au débit contre 100 au crédit (écart de 0).")},
        {"équilibrée",
         {ligne("c1", "1500.50", "0"), ligne("c2", "0", "1000.25"), ligne("c3", "0", "500.25")},
         QString()},
    };
    for (const Cas& c : cas) EXPECT_EQ(ecriture::verifier(c.lignes), c.message) << c.nom;
}

TEST(Ecriture, DeuxMontantsDeTrenteHuitChiffresNeDebordentPas) {
    // The largest amounts the reader takes, summed on a line each: the check says the entry is
    // balanced or not without wrapping round.
    const QString grand = QString(38, QLatin1Char('9'));
    // Each side adds up to 2 × (10^38 − 1), about 2 × 10^38, which is more than a signed 128-bit
    // integer can hold.
    const QList<Ligne> lignes = {
        Ligne{"a", {}, ecriture::montant(grand), {}}, Ligne{"b", {}, ecriture::montant(grand), {}},
        Ligne{"c", {}, {}, ecriture::montant(grand)}, Ligne{"d", {}, {}, ecriture::montant(grand)}};
    EXPECT_EQ(ecriture::verifier(lignes), QString());
    // Two sides that wrapped alike would still look balanced, so the sum itself is checked:
    // positive, and greater than one of its terms.
    const Decimal somme = ecriture::montant(grand) + ecriture::montant(grand);
    EXPECT_FALSE(somme.est_negatif());
    EXPECT_GT(somme, ecriture::montant(grand));
}

TEST(Ecriture, FrancsAuPlusProchePair) {
    const std::pair<const char*, const char*> cas[] = {
        {"2.5", "2"},          {"3.5", "4"},         {"1234567.5", "1 234 568"},
        {"-1500.4", "-1 500"}, {"1500.50", "1 500"}, {"1501.50", "1 502"},
        {"0.50", "0"},         {"-0.4", "0"},        {"999", "999"},
        {"1000", "1 000"},
    };
    for (const auto& [valeur, texte] : cas) EXPECT_EQ(ecriture::francs(d(valeur)), QString::fromUtf8(texte)) << valeur;
}

TEST(Ecriture, Imputable) {
    struct Cas {
        const char* compte;
        bool attendu;
    };
    // An explicit `imputable` wins over the number: 601100 is refused with false and 90 is
    // accepted with true. Without it the number decides, and 90, 901 and 012 are refused. Null
    // differs by key: a null `imputable` refuses, while a null `is_active` does not. An account
    // without a number is refused, and a number given as a JSON integer is read.
    const Cas cas[] = {
        {R"({"numero":"601100","imputable":false})", false},
        {R"({"numero":"90","imputable":true})", true},
        {R"({"numero":"601100"})", true},
        {R"({"numero":"90"})", false},
        {R"({"numero":"901"})", false},
        {R"({"numero":"012"})", false},
        {R"({"numero":"411","is_active":false})", false},
        {R"({"numero":"411","is_active":null})", true},
        {R"({"intitule":"sans numéro"})", false},
        {R"({"numero":601})", true},
        {R"({"numero":"411","imputable":null})", false},
    };
    for (const Cas& c : cas) EXPECT_EQ(ecriture::imputable(Json::parse(c.compte)), c.attendu) << c.compte;

    const std::vector<Json> comptes = {Json::parse(R"({"numero":"701"})"), Json::parse(R"({"numero":"90"})"),
                                       Json::parse(R"({"numero":"411"})")};
    // The filter drops account 90 and keeps the others in their order.
    const auto gardes = ecriture::comptes_imputables(comptes);
    // Stops before the indexing below if the size is wrong.
    ASSERT_EQ(gardes.size(), 2u);
    EXPECT_EQ(gardes[0]["numero"], "701");
    EXPECT_EQ(gardes[1]["numero"], "411");
}

TEST(Ecriture, CorpsDeCreation) {
    // The middle line has a label but neither account nor amount, and must not reach the body. The
    // last amount is typed with a comma and an exponent, and is sent as `1500`.
    const QList<Ligne> lignes = {ligne("c1", "1500.50", "0", "Caisse"), ligne("", "0", "0", "oubliée"),
                                 Ligne{"c2", "Banque", Decimal(), ecriture::montant(QStringLiteral("1,5e3"))}};
    // Without the last two arguments the entry is not validated and carries no journal. Amounts
    // travel as text, so `1500.50` keeps its final zero.
    const Json sans_journal = ecriture::corps("2026-03-14", "Régularisation", "R-12", lignes);
    EXPECT_EQ(sans_journal, Json::parse(R"({
        "valider": false, "date": "2026-03-14", "libelle": "Régularisation", "reference": "R-12",
        "lignes": [{"compte": "c1", "libelle": "Caisse", "debit": "1500.50", "credit": "0"},
                   {"compte": "c2", "libelle": "Banque", "debit": "0", "credit": "1500"}]})"));
    // The key must be absent altogether, not present with an empty value.
    EXPECT_FALSE(sans_journal.contains("journal"));

    const Json avec = ecriture::corps("2026-03-14", "", "", lignes, "j-od", true);
    // The journal comes first in the body, which also shows that Json keeps insertion order:
    // sorted keys would put `date` ahead of it.
    EXPECT_EQ(avec.begin().key(), "journal");
    EXPECT_EQ(avec["journal"], "j-od");
    EXPECT_EQ(avec["valider"], true);
}
