// CTest label: saisie_notes
// The Delete key typed in the grade grid of a whole workspace, signed in as the demo instance's
// teacher: the workspace's dispatcher hands it to the grades screen, which erases the current
// appreciation or mark and nothing else.
#include "api/capacites.h"
#include "api/client.h"
#include "api/instance.h"
#include "soutien/acces/enseignant.h"
#include "soutien/clavier_souris.h"
#include "soutien/instance_demo.h"
#include "soutien/postes_des_commandes.h"
#include "soutien/soutien.h"
#include "stockage/cache.h"
#include "stockage/config.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/notes.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <QApplication>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using notes::COL_ABSENT;
using notes::COL_APPRECIATION;
using notes::COL_NOTE;

QString texte(const QTableWidget* t, int r, int c) { return t->item(r, c) ? t->item(r, c)->text() : QString(); }

TEST(ToucheSuppr, l_espace_donne_suppr_a_la_grille_qui_efface_une_note_ou_une_appreciation_seulement) {
    soutien::InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    ressource::poser_le_dossier_de_configuration(dossier.chemin());
    api::client::ClientApi client(instance.racine_api());
    client.connecter(config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
    const capacites::Capacites capacites =
        capacites::depuis_reponse(client.get(QStringLiteral("/capacites/"), {}, false));
    api::instance::Marque marque;
    cache::Cache cache(dossier.chemin(), config::DEMO_ENSEIGNANT_IDENTIFIANT);
    espace::OptionsEspace options;
    options.dossier = dossier.chemin();
    {
        // No write queue: the workspace starts no synchronisation beside the test.
        espace::Espace espace(&client, &capacites, &marque, &cache, nullptr, nullptr, nullptr, options);
        essai_commandes::montrer(espace);
        // Wide enough for the grid to show the matricules, whose cell is clicked below.
        espace.resize(1920, 1000);
        QApplication::processEvents();
        ASSERT_TRUE(espace.executer(QStringLiteral("aller:notes")));
        auto* ecran = qobject_cast<notes::EcranNotes*>(espace.ecran_courant());
        ASSERT_NE(ecran, nullptr);
        notes::PanneauSaisie& saisie = *ecran->saisie;
        QTableWidget* grille = saisie.grille;
        // The draft of the list, the one grid still written.
        for (const api::enseignant::Evaluation& e : saisie.evaluations)
            if (e.modifiable) saisie.ouvrir(e.identifiant);
        ASSERT_TRUE(essai::acces(saisie)._modifiable());
        ASSERT_GE(grille->rowCount(), 2);
        ASSERT_TRUE(soutien::cocher_la_cellule(grille, 0, COL_ABSENT, false));
        ASSERT_TRUE(soutien::saisir_la_cellule(grille, 0, COL_NOTE, QStringLiteral("14")));
        ASSERT_TRUE(soutien::saisir_la_cellule(grille, 0, COL_APPRECIATION, QStringLiteral("Bien")));
        grille->setFocus();
        ASSERT_TRUE(grille->hasFocus());
        const QString nom = texte(grille, 0, 0);
        const QString matricule = texte(grille, 0, 1);

        // Each cell of the row in turn: what Delete leaves there, and whether the workspace
        // said it had nothing to delete.
        const struct {
            int colonne;
            const char* note;
            const char* appreciation;
            bool rien;
        } cas[] = {{0, "14,00", "Bien", true},
                   {1, "14,00", "Bien", true},
                   {COL_ABSENT, "14,00", "Bien", true},
                   {COL_APPRECIATION, "14,00", "", false},
                   {COL_NOTE, "", "", false}};
        for (const auto& c : cas) {
            SCOPED_TRACE(c.colonne);
            espace.barre->zone_contexte()->clear();
            ASSERT_FALSE(grille->isColumnHidden(c.colonne));
            soutien::cliquer_la_cellule(grille, grille->model()->index(0, c.colonne));
            ASSERT_EQ(grille->currentColumn(), c.colonne);
            EXPECT_TRUE(essai_commandes::taper(grille, Qt::Key_Delete));  // the workspace's key, not the table's
            EXPECT_EQ(texte(grille, 0, COL_NOTE), QString::fromUtf8(c.note));
            EXPECT_EQ(texte(grille, 0, COL_APPRECIATION), QString::fromUtf8(c.appreciation));
            EXPECT_EQ(texte(grille, 0, 0), nom);
            EXPECT_EQ(texte(grille, 0, 1), matricule);
            EXPECT_EQ(grille->item(0, COL_ABSENT)->checkState(), Qt::Unchecked);
            EXPECT_EQ(essai_commandes::annonce(espace) == QStringLiteral("Rien à supprimer ici"), c.rien);
        }
        // The erased mark is counted out at once.
        EXPECT_EQ(saisie.compte->text(), notes::ligne_de_compte(saisie.lignes()));
        EXPECT_TRUE(saisie.lignes().front().valeur.isEmpty());

        // The focus in the evaluation list: Delete is not the grid's.
        ASSERT_TRUE(soutien::saisir_la_cellule(grille, 1, COL_NOTE, QStringLiteral("9")));
        soutien::cliquer_la_cellule(grille, grille->model()->index(1, COL_NOTE));
        saisie.liste->setFocus();
        essai_commandes::taper(saisie.liste, Qt::Key_Delete);
        EXPECT_EQ(texte(grille, 1, COL_NOTE), QStringLiteral("9,00"));
    }
    ressource::poser_le_dossier_de_configuration(QString());
}

}  // namespace
