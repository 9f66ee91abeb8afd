// CTest label: compta
#include "regles/compta/grand_livre.h"

#include <gtest/gtest.h>

#include "soutien/impression.h"
#include "soutien/lignes.h"

using soutien::ligne;
using soutien::lignes;

namespace {

// Runs the ledger rules on small JSON journals: entries are filtered by status and date, their
// lines gathered into one balance per account, and the accounts then sorted, searched, totalled or
// unrolled line by line. The early tests pin the readers of status, amount and date that the later
// results rest on. Each later test builds its own journal, so figures in one can change without
// touching another, while PLAN is shared by the tests of period balances and account threads. The
// thread test also ties mouvements() to grand_livre(), whose balances must agree. d() needs text
// that Decimal::lire can read.
Decimal d(const char* t) { return Decimal::lire(QString::fromUtf8(t)).value(); }

// Keeps the order and repeats of the result, so one comparison checks which accounts came out,
// their sort and their number.
QStringList numeros(const std::vector<grand_livre::SoldeCompte>& soldes) {
    QStringList n;
    for (const auto& s : soldes) n << s.numero;
    return n;
}

const QDate DEBUT(2025, 9, 1);
const QDate FIN(2026, 6, 30);

// A small journal: the chart of accounts has a cash account, a customer account, an income and
// an expense; the entries hit them in various states.
const std::vector<Json> PLAN = lignes(R"([
    {"id": "caisse", "numero": "571", "intitule": "Caisse", "type_compte": "actif"},
    {"id": "client", "numero": "411", "intitule": "Élèves, familles", "type_compte": "actif"},
    {"id": "ventes", "numero": "706", "intitule": "Scolarités", "type_compte": "produit"},
    {"id": "loyer", "numero": "622", "intitule": "Loyer", "type_compte": "charge"},
    {"id": "dormant", "numero": "101", "intitule": "Capital", "type_compte": "passif"}
])");

}  // namespace

TEST(GrandLivre, QuellesEcrituresComptent) {
    struct Cas {
        const char* ecriture;
        bool au_livre;
    };
    // A non-empty status decides first, and "brouillard" is the one shown here to keep an entry
    // out; the unknown "autre" counts. With a status that is absent, null or empty, "valider"
    // decides, and only its false excludes: {"statut": "", "valider": false} stays out, while {}
    // counts.
    const Cas cas[] = {
        {R"({"statut": "brouillard", "date": "2025-10-01"})", false},
        {R"({"statut": "validee"})", true},
        {R"({"statut": "autre"})", true},
        {R"({"valider": false})", false},
        {R"({"valider": true})", true},
        {R"({})", true},
        {R"({"statut": "", "valider": false})", false},
        {R"({"statut": null})", true},
    };
    for (const Cas& c : cas) EXPECT_EQ(grand_livre::au_livre(Json::parse(c.ecriture)), c.au_livre) << c.ecriture;
}

TEST(GrandLivre, LecteursDeMontantEtDeDate) {
    // Unreadable amounts become zero instead of raising an error. A decimal comma makes the whole
    // text unreadable, so "1250,50" gives 0 and not 1250, and a JSON true is not taken as 1. Outer
    // spaces are dropped and an exponent is accepted.
    const std::pair<Json, const char*> montants[] = {
        {Json(1250.5), "1250.50"},
        {Json("1250.50"), "1250.50"},
        {Json("  1250.50 "), "1250.50"},
        {Json("1250,50"), "0"},
        {Json("abc"), "0"},
        {Json(nullptr), "0"},
        {Json(true), "0"},
        {Json(12), "12"},
        {Json("1e3"), "1000"},
        {Json("-4.5"), "-4.5"},
    };
    for (const auto& [valeur, attendu] : montants)
        EXPECT_EQ(grand_livre::_montant(valeur), d(attendu)) << valeur.dump();
    EXPECT_EQ(grand_livre::_montant(Json()), Decimal());

    EXPECT_EQ(grand_livre::_date(Json("2025-03-14")), QDate(2025, 3, 14));
    // The day is kept as written, whatever the hour and offset: converting 23:30+01:00 to a zone
    // at +02:00 would have given the 15th.
    EXPECT_EQ(grand_livre::_date(Json("2025-03-14T23:30:00+01:00")), QDate(2025, 3, 14));
    // The shape must be exact and the day must exist: "2025-3-14" lacks a zero, and "2025-02-30"
    // has the right shape but names no day.
    for (const char* t : {"14/03/2025", "", "2025-3-14", "2025-02-30", "abcd-ef-gh"})
        EXPECT_FALSE(grand_livre::_date(Json(t)).has_value()) << t;
    EXPECT_FALSE(grand_livre::_date(Json()).has_value());

    // A null body leaves both bounds empty, which means all periods. The test below looks at
    // whether the optionals hold a date, not at the date.
    const auto toutes = grand_livre::periode_de(Json());
    EXPECT_FALSE(toutes.first || toutes.second);
    const auto ouverte = grand_livre::periode_de(Json::parse(R"({"date_debut": "2025-09-01"})"));
    EXPECT_EQ(ouverte.first, DEBUT);
    EXPECT_FALSE(ouverte.second.has_value());
    const auto annee =
        grand_livre::periode_de(Json::parse(R"({"date_debut": "2025-09-01", "date_fin": "2026-06-30"})"));
    EXPECT_EQ(annee.first, DEBUT);
    EXPECT_EQ(annee.second, FIN);
}

TEST(GrandLivre, SoldesDeLaPeriode) {
    const std::vector<Json> journal = lignes(R"([
        {"statut": "validee", "date": "2025-09-01", "libelle": "Scolarité",
         "lignes": [{"compte": "client", "compte_numero": "411", "debit": "150000"},
                    {"compte": "ventes", "credit": 150000}]},
        {"statut": "brouillard", "date": "2025-10-01",
         "lignes": [{"compte": "caisse", "debit": "999"}, {"compte": "ventes", "credit": "999"}]},
        {"valider": false, "date": "2025-10-02",
         "lignes": [{"compte": "caisse", "debit": "7"}, {"compte": "ventes", "credit": "7"}]},
        {"date": "2026-06-30T08:00:00Z",
         "lignes": [{"compte": "caisse", "debit": "100000.50"},
                    {"compte": "client", "compte_numero": "4111", "credit": "100000.50"},
                    "pas une ligne"]},
        {"date": "2026-07-01", "lignes": [{"compte": "loyer", "debit": "5"}, {"compte": "caisse", "credit": "5"}]},
        {"date": "14/03/2026", "lignes": [{"compte": "loyer", "debit": "40"}, {"compte": "caisse", "credit": "40"}]},
        {"date": "2025-12-01", "lignes": [
            {"compte": "etranger", "compte_numero": "4570", "compte_intitule": "Hors plan", "debit": "30"},
            {"compte_numero": "2", "compte_intitule": "Sans identifiant", "credit": "20"},
            {"compte_numero": "2", "credit": "10"}]},
        {"date": "2025-12-02"},
        {"date": "2025-12-03", "lignes": null}
    ])");

    // With bounds set, the entry dated "14/03/2026" drops out because its date can't be read,
    // although March lies inside the year. The entry stamped 2026-06-30T08:00:00Z still counts on
    // the last day. The bare string among the lines, the missing "lignes" and the null one are
    // passed over without stopping the rest.
    const auto soldes = grand_livre::grand_livre(journal, PLAN, DEBUT, FIN);
    // Only moved accounts, by number as text; the capital account has no line and is absent.
    EXPECT_EQ(numeros(soldes), (QStringList{"2", "411", "4570", "571", "706"}));

    // Lines without an identifier are grouped by number: the two on "2" give a credit of 20 + 10 =
    // 30. The second has no label, so the first one's stays. Outside the chart the type falls back
    // to "actif", hence 0 - 30 = -30.
    const auto& sans_id = soldes[0];
    EXPECT_EQ(sans_id.compte, QString());
    EXPECT_EQ(sans_id.intitule, QStringLiteral("Sans identifiant"));
    EXPECT_EQ(sans_id.type_compte, QStringLiteral("actif"));
    EXPECT_EQ(sans_id.credit, d("30"));
    EXPECT_EQ(sans_id.solde(), d("-30"));

    // 411 then 4111 on one identifier: listed once, under the first number met.
    const auto& client = soldes[1];
    EXPECT_EQ(client.compte, QStringLiteral("client"));
    EXPECT_EQ(client.intitule, QStringLiteral("Élèves, familles"));
    EXPECT_EQ(client.debit, d("150000"));
    EXPECT_EQ(client.credit, d("100000.50"));
    EXPECT_EQ(client.solde(), d("49999.50"));

    // Out of the chart of accounts: its own number and label, counted in debit sense.
    const auto& etranger = soldes[2];
    EXPECT_EQ(etranger.intitule, QStringLiteral("Hors plan"));
    EXPECT_EQ(etranger.type_compte, QStringLiteral("actif"));
    EXPECT_EQ(etranger.solde(), d("30"));

    // Inclusive bounds; drafts and waiting unvalidated bodies count nowhere; July is outside.
    EXPECT_EQ(soldes[3].debit, d("100000.50"));
    EXPECT_EQ(soldes[3].credit, Decimal());
    EXPECT_EQ(soldes[4].solde(), d("150000"));  // income: credit sense

    // All periods: the undated entry and July come in.
    const auto tout = grand_livre::grand_livre(journal, PLAN);
    // Account 622 now enters before 706, so the indexes after 571 shift: tout[4] is the rent, 5 +
    // 40 = 45, and tout[3] is the cash account credited with the same two sums.
    EXPECT_EQ(numeros(tout), (QStringList{"2", "411", "4570", "571", "622", "706"}));
    EXPECT_EQ(tout[4].debit, d("45"));
    EXPECT_EQ(tout[3].credit, d("45"));

    // Balanced journal: debit total = credit total; the balance total adds own-sense balances.
    const auto t = grand_livre::totaux(tout);
    // Both sides reach 250075.50, yet the balance total is 300000 and not zero, since income adds
    // its credit balance as a positive figure.
    EXPECT_EQ(t.debit, t.credit);
    Decimal attendu;
    for (const auto& s : tout) attendu += s.solde();
    EXPECT_EQ(t.solde, attendu);
    const auto zero = grand_livre::totaux({});
    EXPECT_TRUE(zero.debit.est_zero() && zero.credit.est_zero() && zero.solde.est_zero());
}

TEST(GrandLivre, RechercheSurNumeroEtIntitule) {
    const std::vector<Json> journal = lignes(R"([{"date": "2025-10-01", "lignes": [
        {"compte_numero": "571", "compte_intitule": "Caisse", "debit": "1"},
        {"compte_numero": "4570", "compte_intitule": "Divers", "debit": "1"},
        {"compte_numero": "601", "compte_intitule": "Achats 57", "debit": "1"},
        {"compte_numero": "706", "compte_intitule": "Scolarités", "credit": "3"}]}])");
    // The trimmed text is sought anywhere in the number or the label: 4570 and 571 match by
    // number, 601 by its label "Achats 57".
    EXPECT_EQ(numeros(grand_livre::grand_livre(journal, {}, {}, {}, QStringLiteral(" 57 "))),
              (QStringList{"4570", "571", "601"}));
    EXPECT_EQ(numeros(grand_livre::grand_livre(journal, {}, {}, {}, QStringLiteral("CAISSE"))), QStringList{"571"});
    // Case is ignored but accents are not: "scolarites" finds nothing, whereas the accented form
    // on the next check finds 706.
    EXPECT_EQ(numeros(grand_livre::grand_livre(journal, {}, {}, {}, QStringLiteral("scolarites"))), QStringList());
    EXPECT_EQ(numeros(grand_livre::grand_livre(journal, {}, {}, {}, QStringLiteral("scolarités"))), QStringList{"706"});
    // A search made of spaces is the same as no search.
    EXPECT_EQ(grand_livre::grand_livre(journal, {}, {}, {}, QStringLiteral("   ")).size(), 4u);
}

TEST(GrandLivre, OrdreStableDesNumeros) {
    const std::vector<Json> journal = lignes(R"([{"date": "2025-10-01", "lignes": [
        {"compte": "x2", "compte_numero": "2", "debit": "1"},
        {"compte": "x101", "compte_numero": "101", "debit": "1"},
        {"compte": "y10", "compte_numero": "10", "compte_intitule": "premier", "debit": "1"},
        {"compte": "z10", "compte_numero": "10", "compte_intitule": "second", "debit": "1"},
        {"compte": "vide", "debit": "1"}]}])");
    const auto soldes = grand_livre::grand_livre(journal, {});
    // Numbers sort as text, so "101" comes before "2" and an account without a number comes first.
    // The two accounts numbered "10" have different identifiers, so they stay apart and keep the
    // order of the journal.
    EXPECT_EQ(numeros(soldes), (QStringList{"", "10", "10", "101", "2"}));
    EXPECT_EQ(soldes[1].intitule, QStringLiteral("premier"));
    EXPECT_EQ(soldes[2].intitule, QStringLiteral("second"));
}

TEST(GrandLivre, FilDUnCompte) {
    const std::vector<Json> journal = lignes(R"([
        {"date": "2025-10-02", "created_at": "2025-10-02T09:00:00Z", "libelle": "Deuxième", "reference": "R2",
         "lignes": [{"compte": "caisse", "libelle": "b", "debit": "200"}, {"compte": "ventes", "credit": "200"}]},
        {"date": "2025-10-02", "created_at": "2025-10-02T08:00:00Z", "libelle": "Premier", "numero_piece": "P1",
         "reference": "ignorée",
         "lignes": [{"compte": "caisse", "libelle": "a1", "debit": "100"},
                    {"compte": "caisse", "libelle": "a2", "credit": "30"},
                    {"compte": "ventes", "credit": "70"}]},
        {"date": "2025-09-15", "statut": "brouillard", "lignes": [{"compte": "caisse", "debit": "1000"}]},
        {"date": "2025-10-05", "lignes": [{"compte": "caisse", "credit": "20"}, {"compte": "loyer", "debit": "20"}]}
    ])");
    // Entries on the same day are ordered by created_at, so the 08:00 one comes first although the
    // journal lists it second; lines keep their order inside an entry. The draft of 1000 is left
    // out, and the running balance goes 100, 70, 270, 250.
    const auto fil = grand_livre::mouvements(journal, QStringLiteral("caisse"), QStringLiteral("actif"));
    ASSERT_EQ(fil.size(), 4u);
    const QStringList libelles = {fil[0].libelle, fil[1].libelle, fil[2].libelle, fil[3].libelle};
    EXPECT_EQ(libelles, (QStringList{"a1", "a2", "b", ""}));
    EXPECT_EQ(fil[0].solde, d("100"));  // no opening balance
    // "numero_piece" wins over "reference" when an entry has both; R2 below shows the fallback.
    EXPECT_EQ(fil[0].reference, QStringLiteral("P1"));
    EXPECT_EQ(fil[0].ecriture, QStringLiteral("Premier"));
    EXPECT_EQ(fil[2].reference, QStringLiteral("R2"));
    EXPECT_EQ(fil[3].date, QStringLiteral("2025-10-05"));

    // The last running balance is the ledger's balance of the account, in either sense.
    const auto soldes = grand_livre::grand_livre(journal, PLAN);
    // The type must be passed along with the identifier, because it sets the sign of the running
    // balance: "ventes" ends at 200 + 70 = 270 in credit sense.
    for (const auto& s : soldes) {
        const auto f = grand_livre::mouvements(journal, s.compte, s.type_compte);
        ASSERT_FALSE(f.empty()) << s.compte.toStdString();
        EXPECT_EQ(f.back().solde, s.solde()) << s.compte.toStdString();
    }
    const auto ventes = grand_livre::mouvements(journal, QStringLiteral("ventes"), QStringLiteral("produit"));
    EXPECT_EQ(ventes.back().solde, d("270"));

    // An undated entry joins the thread only under all periods.
    const std::vector<Json> sans_date = lignes(R"([{"lignes": [{"compte": "caisse", "debit": "5"}]}])");
    EXPECT_EQ(grand_livre::mouvements(sans_date, "caisse", "actif").size(), 1u);
    EXPECT_TRUE(grand_livre::mouvements(sans_date, "caisse", "actif", DEBUT, FIN).empty());
    // One bound is enough to shut out an undated entry, even with the start left open.
    EXPECT_TRUE(grand_livre::mouvements(sans_date, "caisse", "actif", std::nullopt, FIN).empty());
}
