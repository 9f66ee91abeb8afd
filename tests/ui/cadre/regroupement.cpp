// CTest label: navigation
// Which entries the rail and the panel show for the viewed school: the university entries of a
// school that teaches an LMD cycle, and the panel regrouped when the school changes.
#include "banc.h"

#include "soutien/acces/cadre.h"
#include "soutien/clavier_souris.h"
#include "soutien/selecteur_clavier.h"
#include "ui/kit/widgets.h"

#include <QListWidget>
#include <gtest/gtest.h>

namespace {

using namespace navigation_tests;

const QString COMPOSANTES = QStringLiteral("r:lmd-composantes");

bool liste(const QList<espace::GroupeEtEntrees>& groupes, const QString& code) {
    for (const auto& [g, entrees] : groupes)
        for (const menu::Entree& e : entrees)
            if (e.code == code) return true;
    return false;
}

QString groupe_de(const QList<espace::GroupeEtEntrees>& groupes, const QString& code) {
    for (const auto& [g, entrees] : groupes)
        for (const menu::Entree& e : entrees)
            if (e.code == code) return g.cle;
    return {};
}

// The profile of an account that sees both schools, and so chooses the one it views.
Json profil_des_deux_ecoles() {
    Json moi = profil();
    moi["ecoles"] = Json::parse(R"([{"id": "1", "nom": "Lycée Senghor"}, {"id": "2", "nom": "Université"}])");
    return moi;
}

class Regroupement : public ::testing::Test {
protected:
    void SetUp() override {
        banc.capacites.ressources.append(QStringLiteral("lmd-composantes"));
        banc.remplir(true, profil_des_deux_ecoles());
        banc.client->ecole = QStringLiteral("1");
        espace = banc.construire();
        soutien::montrer(*espace);
    }
    // The school taken in the header's chooser, as a person takes it ("" for the whole scope).
    void regarder(const QString& ecole) {
        ASSERT_NE(espace->selecteur, nullptr);
        const int rang = ecole.isEmpty() ? 0 : espace->selecteur->findData(ecole);
        ASSERT_GE(rang, 0);
        soutien::prendre(espace->selecteur, rang, espace.get());
        ASSERT_EQ(banc.client->ecole, ecole);
    }

    Banc banc;
    std::unique_ptr<espace::Espace> espace;
};

// School 2 lists the LMD cycle's identifier as text, the cycle row has it as a number.
TEST_F(Regroupement, l_universite_suit_l_ecole_regardee) {
    struct Cas {
        const char* ecole;
        bool universitaire;
    };
    for (const Cas& c : {Cas{"1", false}, Cas{"2", true}, Cas{"", true}, Cas{"9", false}}) {
        SCOPED_TRACE(c.ecole);
        banc.client->ecole = QString::fromLatin1(c.ecole);
        EXPECT_EQ(espace->est_universitaire(), c.universitaire);
        EXPECT_EQ(essai::acces(*espace)._visibles().size() < espace->entrees.size(), !c.universitaire);
    }
    // Hidden or shown, the university entry has its screen.
    EXPECT_TRUE(espace->a_l_ecran(COMPOSANTES));
}

TEST_F(Regroupement, sans_cycle_lmd_rien_d_universitaire) {
    banc.miroir->retirer(QStringLiteral("cycles"), {QStringLiteral("5")});
    banc.client->ecole.clear();
    EXPECT_FALSE(espace->est_universitaire());
    // A school without cycles, or with a null list, teaches none.
    banc.miroir->poser(QStringLiteral("cycles"), Json::parse(R"([{"id": "5", "organisation": "lmd"}])"));
    banc.miroir->poser(QStringLiteral("ecoles"), Json::parse(R"([{"id": 2, "nom": "U", "cycles": null}])"));
    EXPECT_FALSE(espace->est_universitaire());
    banc.miroir->poser(QStringLiteral("ecoles"), Json::parse(R"([{"id": 2, "nom": "U", "cycles": [5]}])"));
    EXPECT_TRUE(espace->est_universitaire());
}

TEST_F(Regroupement, le_volet_suit_le_changement_d_ecole) {
    ASSERT_EQ(banc.client->ecole, QStringLiteral("1"));
    ASSERT_FALSE(liste(espace->groupes, COMPOSANTES));
    const QStringList rail = espace->rail->cles();

    // To the university: its entry comes into the groups, and into the panel of its group.
    regarder(QStringLiteral("2"));
    ASSERT_TRUE(liste(espace->groupes, COMPOSANTES));
    const QString groupe = groupe_de(espace->groupes, COMPOSANTES);
    soutien::cliquer(espace->rail->bouton(groupe));
    EXPECT_TRUE(espace->volet->codes().contains(COMPOSANTES));
    espace->aller_a(COMPOSANTES);
    const qsizetype etapes = espace->historique.size();

    // The whole scope, which teaches the LMD cycle too: the open screen stays chosen in the
    // panel, nothing opens again.
    regarder(QString());
    EXPECT_EQ(espace->code_courant(), COMPOSANTES);
    const int rang = espace->volet->liste->currentRow();
    ASSERT_GE(rang, 0);
    EXPECT_EQ(espace->volet->codes_des_lignes.at(rang), COMPOSANTES);
    EXPECT_EQ(espace->historique.size(), etapes);

    // Back to the school without LMD while the university entry is open: the group's first
    // entry opens in its place. The rail never changes.
    regarder(QStringLiteral("1"));
    EXPECT_FALSE(liste(espace->groupes, COMPOSANTES));
    EXPECT_NE(espace->code_courant(), COMPOSANTES);
    for (const auto& [g, entrees] : espace->groupes)
        if (g.cle == groupe) {
            EXPECT_EQ(espace->code_courant(), entrees.first().code);
        }
    EXPECT_EQ(espace->rail->cles(), rail);
}

// A screen of another group, or a hidden sub-page, stays open under a panel without selection.
TEST_F(Regroupement, un_ecran_d_un_autre_groupe_reste_ouvert) {
    espace->aller_a(QStringLiteral("r:seuils-passage"));
    regarder(QStringLiteral("2"));
    EXPECT_EQ(espace->code_courant(), QStringLiteral("r:seuils-passage"));
    EXPECT_EQ(espace->volet->liste->currentRow(), -1);
}

}  // namespace
