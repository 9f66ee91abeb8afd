// CTest label: navigation
// The fold of the context panel: the person's choice, stored, and the narrow workspace, never
// stored; the fold button speaks of the choice alone and is disabled while the space is narrow.
#include "banc.h"
#include "soutien/clavier_souris.h"

#include "soutien/acces/cadre.h"
#include "stockage/config.h"
#include "ui/kit/widgets.h"

#include <QDir>
#include <QPushButton>
#include <QShortcut>
#include <gtest/gtest.h>

namespace {

using namespace navigation_tests;

QString infobulle(bool replie) {
    return (replie ? QStringLiteral("Afficher le volet") : QStringLiteral("Réduire le volet")) + " (" +
           widgets::touche_de(QStringLiteral("repli")) + ")";
}

class Repli : public ::testing::Test {
protected:
    void SetUp() override { banc.remplir(); }
    void ouvrir() {
        espace = banc.construire();
        soutien::montrer(*espace);
    }
    void largeur(int l) { espace->resize(l, 700); }
    bool volet_montre() const { return !espace->volet->isHidden(); }
    bool choix_stocke() const { return config::charger(banc.dossier.chemin()).colonne_repliee; }

    Banc banc;
    std::unique_ptr<espace::Espace> espace;
};

TEST_F(Repli, le_volet_se_replie_sous_la_largeur_et_revient_au_dessus) {
    ouvrir();
    EXPECT_FALSE(espace->replie);  // no key in the file: the panel is open
    largeur(espace::LARGEUR_ETROITE);
    EXPECT_EQ(essai::acces(*espace)._largeur(), espace::LARGEUR_ETROITE);
    EXPECT_TRUE(volet_montre());
    EXPECT_TRUE(espace->bouton_repli->isEnabled());
    largeur(espace::LARGEUR_ETROITE - 1);
    EXPECT_FALSE(volet_montre());
    EXPECT_FALSE(espace->bouton_repli->isEnabled());
    EXPECT_EQ(espace->bouton_repli->text(), QStringLiteral("«"));
    EXPECT_EQ(espace->bouton_repli->toolTip(), infobulle(false));
    // Widening brings it back without any gesture; the width is never stored.
    largeur(1200);
    EXPECT_TRUE(volet_montre());
    EXPECT_TRUE(espace->bouton_repli->isEnabled());
    EXPECT_FALSE(choix_stocke());
}

TEST_F(Repli, replie_par_choix_il_reste_cache_et_le_choix_survit) {
    ouvrir();
    largeur(1200);
    soutien::cliquer(espace->bouton_repli);
    EXPECT_TRUE(espace->replie);
    EXPECT_FALSE(volet_montre());
    EXPECT_EQ(espace->bouton_repli->text(), QStringLiteral("»"));
    EXPECT_EQ(espace->bouton_repli->toolTip(), infobulle(true));
    EXPECT_TRUE(choix_stocke());
    largeur(800);
    largeur(1200);
    EXPECT_FALSE(volet_montre());
    EXPECT_EQ(espace->bouton_repli->text(), QStringLiteral("»"));

    // A new workspace (a restart, a theme switch) reads the choice again.
    ouvrir();
    EXPECT_TRUE(espace->replie);
    EXPECT_FALSE(volet_montre());
    EXPECT_EQ(espace->bouton_repli->toolTip(), infobulle(true));
}

// The command toggles the stored choice on a narrow workspace too; only the button is disabled.
TEST_F(Repli, la_commande_bascule_le_choix_meme_a_l_etroit) {
    ouvrir();
    largeur(700);
    QShortcut* ctrl_b = nullptr;
    for (QShortcut* r : espace->repartiteur().raccourcis)
        if (r->key() == QKeySequence(QStringLiteral("Ctrl+B"))) ctrl_b = r;
    ASSERT_NE(ctrl_b, nullptr);
    soutien::touche(Qt::Key_B, Qt::ControlModifier, espace.get());
    EXPECT_TRUE(espace->replie);
    EXPECT_TRUE(choix_stocke());
    EXPECT_FALSE(volet_montre());
    EXPECT_EQ(espace->bouton_repli->text(), QStringLiteral("»"));
    EXPECT_EQ(espace->bouton_repli->toolTip(), infobulle(true));
    EXPECT_FALSE(espace->bouton_repli->isEnabled());
    EXPECT_TRUE(espace->executer(QStringLiteral("repli")));
    EXPECT_FALSE(espace->replie);
    EXPECT_FALSE(choix_stocke());
    EXPECT_FALSE(volet_montre());
}

// The fold rewrites a fresh read of the file: the keys written meanwhile by others survive.
TEST_F(Repli, le_repli_garde_les_autres_cles_du_fichier) {
    ouvrir();
    config::Configuration autre = config::charger(banc.dossier.chemin());
    autre.identifiant = QStringLiteral("amina");
    config::enregistrer(autre, banc.dossier.chemin());
    soutien::touche(Qt::Key_B, Qt::ControlModifier, espace.get());
    const config::Configuration relue = config::charger(banc.dossier.chemin());
    EXPECT_TRUE(relue.colonne_repliee);
    EXPECT_EQ(relue.identifiant, QStringLiteral("amina"));
    EXPECT_EQ(soutien::mode(config::chemin(banc.dossier.chemin())), 0600);
}

}  // namespace

namespace {

// A disk that refuses the file: the fold still applies, and the bar says it was not kept.
TEST_F(Repli, un_disque_qui_refuse_n_empeche_pas_le_repli) {
    ouvrir();
    ASSERT_TRUE(QDir(banc.dossier.chemin()).mkdir(QStringLiteral("configuration.json")));
    soutien::touche(Qt::Key_B, Qt::ControlModifier, espace.get());
    EXPECT_TRUE(espace->replie);
    EXPECT_FALSE(volet_montre());
    EXPECT_TRUE(espace->barre->texte().contains(QStringLiteral("Le choix du volet n'a pas pu être gardé : ")))
        << espace->barre->texte().toStdString();
}

}  // namespace
