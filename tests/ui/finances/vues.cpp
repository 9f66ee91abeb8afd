// The finances screen on views played by a local server and a mirror written by the test: when
// the ring is drawn and how it shares, the fallback of the treasury chart, the budget of the
// viewed year only, the first opening offline, a closed year and a change of school.
#include "commun.h"

#include "socle/monnaie.h"
#include "soutien/serveur_json.h"

#include <gtest/gtest.h>

namespace {

using essai_finances::chiffres;
using essai_finances::titres;
using essai_finances::toile_de;
using ui::etablissement::EcranFinances;

// The tests find cards by these titles and compare them whole, so each must match the text drawn
// by the screen to the letter, accents and spacing included.
const QString RECOUVREMENT = QStringLiteral("Recouvrement de l'année");
const QString TRESORERIE = QStringLiteral("Trésorerie : entrées, sorties, solde");
const QString PIECES = QStringLiteral("Recettes, dépenses, solde cumulé");
const QString BUDGET = QStringLiteral("Budget de l'année : prévu et réalisé");

// Builds the server's view from the caller's figures without checking that they agree: `reste` and
// `taux` are not computed from `du` and `paye`, which lets a case send -20000 and 120 for an
// overpaid year. The validated receipts repeat `paye`.
Json vue(long long du, long long paye, long long reste, long long taux = 0) {
    return Json{{"ecole_nom", "École Les Palmiers"},
                {"inscriptions", 12},
                {"total_du", du},
                {"total_paye", paye},
                {"reste_a_recouvrer", reste},
                {"taux_recouvrement", taux},
                {"encaissements_valides", paye}};
}

// The open year 2026-2027 and the closed year 2024-2025 of school e1.
const std::vector<Json> ANNEES = {Json{{"id", "a1"},
                                       {"ecole", "e1"},
                                       {"libelle", "2026-2027"},
                                       {"est_active", true},
                                       {"date_debut", "2026-09-01"},
                                       {"date_fin", "2027-07-31"}},
                                  Json{{"id", "a0"},
                                       {"ecole", "e1"},
                                       {"libelle", "2024-2025"},
                                       {"est_active", false},
                                       {"statut", "cloturee"},
                                       {"date_debut", "2024-09-01"},
                                       {"date_fin", "2025-06-30"}}};

// `ecole` defaults to e1, the school that Poste selects on its client; the date is written in ISO
// form, like those of ANNEES.
Json piece(const char* id, const char* type, const QDate& jour, long long montant, const char* ecole = "e1") {
    return Json{{"id", id},           {"ecole", ecole},
                {"type_piece", type}, {"date", jour.toString(Qt::ISODate).toStdString()},
                {"montant", montant}, {"libelle", "Pièce"}};
}

// The order of the members matters: `ecran` comes last and is therefore destroyed first, while the
// mirror in `banc` and the client in `serveur`, which it holds by address, still exist.
struct Poste {
    soutien::ServeurJson serveur;
    essai_ressource::Banc banc;
    std::unique_ptr<EcranFinances> ecran;

    // A `client` passed in is borrowed and must outlive the Poste; the view given to `serveur` is
    // then out of the screen's reach, since the screen talks to the other client.
    explicit Poste(const Json& v, api::client::ClientApi* client = nullptr) {
        monnaie::definir();
        serveur.servir(v);
        api::client::ClientApi& c = client ? *client : serveur.client;
        c.ecole = QStringLiteral("e1");
        banc.poser(QStringLiteral("annees-scolaires"), ANNEES);
        essai_finances::voir(c, ANNEES);
        ecran = std::make_unique<EcranFinances>(&c, nullptr, nullptr);
        // The screen borrows the mirror that `banc` owns. The constructor loads nothing itself:
        // each test calls charger() once its own rows are in the mirror.
        ecran->miroir = banc.miroir.get();
        ecran->resize(1280, 800);
        ecran->show();
    }
};

TEST(FinancesVues, LAnneauSelonLAttenduEtLeReste) {
    {
        // Nothing expected: no ring, and nothing in the mirror: an empty row.
        Poste p(vue(0, 0, 0));
        p.ecran->charger();
        EXPECT_TRUE(titres(*p.ecran).isEmpty());
        // The size is asserted before the indexed reads below. A view full of zeros still gives
        // its six figures, unlike a view that never came.
        ASSERT_EQ(chiffres(*p.ecran).size(), 6u);
        EXPECT_EQ(chiffres(*p.ecran)[0].valeur, QStringLiteral("0 F"));
        EXPECT_EQ(chiffres(*p.ecran)[3].valeur, QStringLiteral("0 %"));
    }
    {
        // Overpaid: the remaining part counts as 0, the ring is wholly collected.
        Poste p(vue(100000, 120000, -20000, 120));
        p.ecran->charger();
        ASSERT_EQ(titres(*p.ecran), QStringList{RECOUVREMENT});
        const auto parts = essai_finances::parts_de(toile_de(*p.ecran, RECOUVREMENT));
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(parts[0].nom, QStringLiteral("Déjà versé"));
        EXPECT_DOUBLE_EQ(parts[0].valeur, 120000);
        // The remaining -20000 is floored at 0 before sharing: 120000 / (120000 + 0) = 1.0. Taken
        // as it stands, it would give 120000 / 100000 = 1.2, more than a whole ring.
        EXPECT_DOUBLE_EQ(parts[0].part, 1.0);
        EXPECT_EQ(parts[1].nom, QStringLiteral("Reste à recouvrer"));
        EXPECT_DOUBLE_EQ(parts[1].valeur, 0);
        // Only the ring floors the remaining part; the figure keeps the sign sent by the server.
        EXPECT_EQ(chiffres(*p.ecran)[2].valeur, QStringLiteral("-20 000 F"));
        EXPECT_EQ(toile_de(*p.ecran, RECOUVREMENT)->chart()->title(), QStringLiteral("Sur l'attendu de l'année"));
    }
}

// One screen is loaded twice, first on the open year and then on the closed one, so the second
// load also shows that the cards follow the year viewed and not the one they were first drawn for.
TEST(FinancesVues, LesPiecesRemplacentLaTresorerieEtLeBudgetEstCeluiDeLAnneeRegardee) {
    Poste p(vue(100000, 60000, 40000, 60));
    // Counted back from the day of the run, so that the pieces and the entry stay recent whenever
    // the test is played.
    const QDate jour = QDate::currentDate().addDays(-20);
    p.banc.poser(QStringLiteral("pieces-comptables"),
                 {piece("p1", "recette", jour, 50000), piece("p2", "depense", jour, 20000)});
    // An entry on a class-6 account only: no treasury movement.
    p.banc.poser(QStringLiteral("ecritures"),
                 {Json{{"id", "w1"},
                       {"ecole", "e1"},
                       {"date", jour.toString(Qt::ISODate).toStdString()},
                       {"statut", "validee"},
                       {"lignes", Json::array({Json{{"compte_numero", "601"}, {"debit", 500}, {"credit", 0}},
                                               Json{{"compte_numero", "401"}, {"debit", 0}, {"credit", 500}}})}}});
    // A budget of the closed year only.
    p.banc.poser(QStringLiteral("budgets"), {Json{{"id", "b0"}, {"ecole", "e1"}, {"annee_scolaire", "a0"}}});
    // The category line names no year: it reaches 2024-2025 only through its budget b0, which
    // carries a0.
    p.banc.poser(QStringLiteral("budgets-categorie"), {Json{{"id", "k1"},
                                                            {"ecole", "e1"},
                                                            {"budget", "b0"},
                                                            {"categorie_nom", "Fournitures"},
                                                            {"montant_prevu", 50000}}});
    p.ecran->charger();
    // The budget rows are already in the mirror, yet no budget card appears, because they belong
    // to a0. The entry does not bring the treasury card either, so the pieces take its place.
    EXPECT_EQ(titres(*p.ecran), (QStringList{RECOUVREMENT, PIECES}));

    // The closed year viewed: its budget, and the twelve months ending with its last month.
    essai_finances::voir(p.serveur.client, ANNEES, QStringLiteral("2024-2025"));
    // Dated March 2025, inside the window checked below, which runs from July 2024 to June 2025.
    p.banc.poser(QStringLiteral("pieces-comptables"), {piece("p3", "recette", QDate(2025, 3, 10), 1000)});
    p.ecran->charger();
    EXPECT_EQ(titres(*p.ecran), (QStringList{RECOUVREMENT, PIECES, BUDGET}));
    graphiques::Toile* pieces = toile_de(*p.ecran, PIECES);
    ASSERT_NE(pieces, nullptr);
    ASSERT_EQ(pieces->libelles.size(), 12);
    // The year ends on 2025-06-30, so the last label is June 2025. Counting twelve months with
    // that one included gives July 2024 as the first, two months before the year itself starts on
    // 2024-09-01.
    EXPECT_EQ(pieces->libelles.last(), series::libelle_mois(2025, 6));
    EXPECT_EQ(pieces->libelles.first(), series::libelle_mois(2024, 7));
    EXPECT_TRUE(pieces->chart()->title().isEmpty());
}

TEST(FinancesVues, HorsLigneALaPremiereOuvertureLesCartesDuMiroirSeules) {
    // Aimed at a local port where the test starts no server, so the request for the view fails. It
    // is declared before the Poste, which keeps its address.
    api::client::ClientApi sans_reseau(QStringLiteral("http://127.0.0.1:9/api/v1"),
                                       api::client::Jetons(QStringLiteral("a"), QStringLiteral("r")));
    Poste p(vue(100000, 60000, 40000, 60), &sans_reseau);
    p.banc.poser(QStringLiteral("pieces-comptables"),
                 {piece("p1", "recette", QDate::currentDate().addDays(-3), 50000)});
    p.ecran->charger();
    // No figures at all, rather than six zeros: without a view the screen must not pass off an
    // unknown amount as 0 F.
    EXPECT_TRUE(chiffres(*p.ecran).empty());
    EXPECT_EQ(titres(*p.ecran), QStringList{PIECES});
    EXPECT_EQ(p.ecran->bandeau->texte(), ecran::RIEN_EN_MEMOIRE);
    EXPECT_FALSE(p.ecran->etat.has_value());
}

// The voucher p1 belongs to e1, so once the client is on e2 it must no longer feed a chart,
// although nothing here takes it out of the mirror.
TEST(FinancesVues, UnChangementDEcoleNeLaissePasLesGraphiquesDeLaPrecedente) {
    Poste p(vue(100000, 60000, 40000, 60));
    p.banc.poser(QStringLiteral("pieces-comptables"),
                 {piece("p1", "recette", QDate::currentDate().addDays(-3), 50000)});
    p.ecran->charger();
    ASSERT_EQ(titres(*p.ecran), (QStringList{RECOUVREMENT, PIECES}));
    // The second view expects nothing, which rules out a ring for e2: a chart still present after
    // the reload could only be a leftover of e1.
    p.serveur.servir(vue(0, 0, 0));
    p.serveur.client.ecole = QStringLiteral("e2");
    p.ecran->charger();
    EXPECT_TRUE(titres(*p.ecran).isEmpty());
    // Looks for the canvases themselves as well as the titles: findChildren also returns hidden
    // widgets, so a chart merely hidden would be caught.
    EXPECT_TRUE(p.ecran->findChildren<graphiques::Toile*>().isEmpty());
}

}  // namespace
