// CTest label: finances
// The finances screen on views played by a local server and a mirror written by the test,
// opened from the menu of a workspace over them, its school and year taken in the workspace's
// choosers: when the ring is drawn and how it shares, the fallback of the treasury chart, the
// budget of the viewed year only, the first opening offline, a closed year and a change of school.
#include "ui/etablissement/finances_commun.h"

#include "socle/monnaie.h"
#include "soutien/fiche_sur_serveur_nu.h"
#include "soutien/jour_des_essais.h"
#include "soutien/selecteur_clavier.h"

#include <gtest/gtest.h>

namespace {

using essai_finances::chiffres;
using essai_finances::titres;
using essai_finances::toile_de;
using ui::etablissement::EcranFinances;

const QString RECOUVREMENT = QStringLiteral("Recouvrement de l'année");
const QString TRESORERIE = QStringLiteral("Trésorerie : entrées, sorties, solde");
const QString PIECES = QStringLiteral("Recettes, dépenses, solde cumulé");
const QString BUDGET = QStringLiteral("Budget de l'année : prévu et réalisé");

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

Json piece(const char* id, const char* type, const QDate& jour, long long montant, const char* ecole = "e1") {
    return Json{{"id", id},           {"ecole", ecole},
                {"type_piece", type}, {"date", jour.toString(Qt::ISODate).toStdString()},
                {"montant", montant}, {"libelle", "Pièce"}};
}

// The workspace of an account of schools e1 and e2 over a bare server that answers its profile
// and the finances view, on the bench's mirror; the screen opened from its menu, school e1 taken
// in the workspace's chooser first.
struct Poste {
    soutien::ServeurDeFiche serveur{std::nullopt, {QStringLiteral("finances")}};
    essai_ressource::Banc banc;
    std::unique_ptr<soutien::EspaceDeFiche> poste;
    EcranFinances* ecran = nullptr;

    // `en_ligne` false: nobody answers, the profile kept from an earlier sign-in.
    explicit Poste(const Json& v, bool en_ligne = true) : en_ligne_(en_ligne) {
        monnaie::definir();
        serveur.completer_le_profil(Json{{"ecoles", Json::array({Json{{"id", "e1"}, {"nom", "École Les Palmiers"}},
                                                                 Json{{"id", "e2"}, {"nom", "École du Fleuve"}}})}});
        serveur.servir(QStringLiteral("/finances/"), v);
        banc.poser(QStringLiteral("annees-scolaires"), ANNEES);
    }

    // The workspace opened on the mirror as the test filled it, school e1 taken, then the screen
    // opened from the menu.
    EcranFinances& ouvrir() {
        // A network fault, which no person makes from the screen.
        if (!en_ligne_) serveur.arreter();
        poste = std::make_unique<soutien::EspaceDeFiche>(serveur, QStringList(), QSize(1280, 800), QStringList(),
                                                         banc.miroir.get(), !en_ligne_);
        prendre(poste->e->selecteur, QStringLiteral("e1"));
        ecran = soutien::ouvrir_du_menu<EcranFinances>(*poste->e, QStringLiteral("finances"));
        EXPECT_NE(ecran, nullptr);
        return *ecran;
    }

    // The item whose data is `donnee` taken in one of the workspace's choosers, the screen then
    // read again as the workspace reads it.
    void prendre(selecteur::Selecteur* s, const QString& donnee) {
        ASSERT_NE(s, nullptr);
        const int rang = s->findData(donnee);
        ASSERT_GE(rang, 0) << donnee.toStdString();
        soutien::prendre(s, rang, poste->e->window());
        QApplication::processEvents();
        if (ecran) soutien::attendre([this] { return !ecran->en_chargement(); }, 20000);
    }

private:
    bool en_ligne_;
};

TEST(FinancesVues, LAnneauSelonLAttenduEtLeReste) {
    {
        // Nothing expected: no ring, and nothing in the mirror: an empty row.
        Poste p(vue(0, 0, 0));
        p.ouvrir();
        EXPECT_TRUE(titres(*p.ecran).isEmpty());
        // Eight cards: the credit beside what is left, the money to give back before the rate.
        ASSERT_EQ(chiffres(*p.ecran).size(), 8u);
        EXPECT_EQ(chiffres(*p.ecran)[0].valeur, QStringLiteral("0 F"));
        EXPECT_EQ(chiffres(*p.ecran)[3].valeur, QStringLiteral("0 F"));
        EXPECT_EQ(chiffres(*p.ecran)[4].valeur, QStringLiteral("0 F"));
        EXPECT_EQ(chiffres(*p.ecran)[5].valeur, QStringLiteral("0 %"));
    }
    {
        // Overpaid: the remaining part counts as 0, the ring is wholly collected.
        Poste p(vue(100000, 120000, -20000, 120));
        p.ouvrir();
        ASSERT_EQ(titres(*p.ecran), QStringList{RECOUVREMENT});
        const auto parts = essai_finances::parts_de(toile_de(*p.ecran, RECOUVREMENT));
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(parts[0].nom, QStringLiteral("Déjà versé"));
        EXPECT_DOUBLE_EQ(parts[0].valeur, 120000);
        EXPECT_DOUBLE_EQ(parts[0].part, 1.0);
        EXPECT_EQ(parts[1].nom, QStringLiteral("Reste à recouvrer"));
        EXPECT_DOUBLE_EQ(parts[1].valeur, 0);
        EXPECT_EQ(chiffres(*p.ecran)[2].valeur, QStringLiteral("-20 000 F"));
        EXPECT_EQ(toile_de(*p.ecran, RECOUVREMENT)->chart()->title(), QStringLiteral("Sur l'attendu de l'année"));
    }
}

TEST(FinancesVues, LesPiecesRemplacentLaTresorerieEtLeBudgetEstCeluiDeLAnneeRegardee) {
    Poste p(vue(100000, 60000, 40000, 60));
    const QDate jour = soutien::aujourdhui_a_l_ecole().addDays(-20);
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
    p.banc.poser(QStringLiteral("budgets-categorie"), {Json{{"id", "k1"},
                                                            {"ecole", "e1"},
                                                            {"budget", "b0"},
                                                            {"categorie_nom", "Fournitures"},
                                                            {"montant_prevu", 50000}}});
    p.ouvrir();
    EXPECT_EQ(titres(*p.ecran), (QStringList{RECOUVREMENT, PIECES}));

    // The closed year taken in the workspace's chooser: its budget, and the twelve months ending
    // with its last month.
    p.banc.poser(QStringLiteral("pieces-comptables"), {piece("p3", "recette", QDate(2025, 3, 10), 1000)});
    p.prendre(p.poste->e->selecteur_annee, QStringLiteral("2024-2025"));
    EXPECT_EQ(titres(*p.ecran), (QStringList{RECOUVREMENT, PIECES, BUDGET}));
    graphiques::Toile* pieces = toile_de(*p.ecran, PIECES);
    ASSERT_NE(pieces, nullptr);
    ASSERT_EQ(pieces->libelles.size(), 12);
    EXPECT_EQ(pieces->libelles.last(), series::libelle_mois(2025, 6));
    EXPECT_EQ(pieces->libelles.first(), series::libelle_mois(2024, 7));
    EXPECT_TRUE(pieces->chart()->title().isEmpty());
}

TEST(FinancesVues, HorsLigneALaPremiereOuvertureLesCartesDuMiroirSeules) {
    Poste p(vue(100000, 60000, 40000, 60), false);
    p.banc.poser(QStringLiteral("pieces-comptables"),
                 {piece("p1", "recette", soutien::aujourdhui_a_l_ecole().addDays(-3), 50000)});
    p.ouvrir();
    EXPECT_TRUE(chiffres(*p.ecran).empty());
    EXPECT_EQ(titres(*p.ecran), QStringList{PIECES});
    EXPECT_EQ(p.ecran->bandeau->texte(), ecran::RIEN_EN_MEMOIRE);
    EXPECT_FALSE(p.ecran->etat.has_value());
}

TEST(FinancesVues, UnChangementDEcoleNeLaissePasLesGraphiquesDeLaPrecedente) {
    Poste p(vue(100000, 60000, 40000, 60));
    p.banc.poser(QStringLiteral("pieces-comptables"),
                 {piece("p1", "recette", soutien::aujourdhui_a_l_ecole().addDays(-3), 50000)});
    p.ouvrir();
    ASSERT_EQ(titres(*p.ecran), (QStringList{RECOUVREMENT, PIECES}));
    // School e2 taken in the workspace's chooser.
    p.serveur.servir(QStringLiteral("/finances/"), vue(0, 0, 0));
    p.prendre(p.poste->e->selecteur, QStringLiteral("e2"));
    EXPECT_TRUE(titres(*p.ecran).isEmpty());
    EXPECT_TRUE(p.ecran->findChildren<graphiques::Toile*>().isEmpty());
}

}  // namespace
