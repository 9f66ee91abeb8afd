// CTest label: page_import
// « Importer… » of the resource screens against the demo instance, each list opened from the
// account's workspace: the page with the kinds the account and the school allow, or the screen's
// sentence and no page.
#include "soutien/poste_demo.h"
#include "ui/import/ecole.h"

#include "api/client.h"
#include "api/enseignant.h"
#include "soutien/clavier_souris.h"
#include "soutien/instance_demo.h"
#include "stockage/attente.h"
#include "synchro/synchro.h"

#include <memory>

using namespace essai_import;
using essai_ressource::demo;

namespace {

// The account's workstation, its school chosen; each resource pulled alone, so that one the
// account may not read leaves the others in its mirror.
struct PosteDuCompte : essai_ressource::PosteDemo {
    PosteDuCompte(const QString& identifiant, const QString& mot_de_passe) : PosteDemo({}, identifiant, mot_de_passe) {
        if (!compte.ecoles.isEmpty()) client.ecole = compte.ecoles.value(0).id;
        for (const char* r : {"ecoles", "annees-scolaires", "classes", "eleves", "parents", "lmd-parcours"}) {
            try {
                synchro::tirer(client, *banc.miroir, {u(r)});
            } catch (const std::exception&) {
                // A resource the account may not read stays out of its mirror.
            }
        }
    }
};

// The import page open under `ou` (the workspace, or a screen of its own), none when none is.
page_import::PageImport* ouverte(QWidget& ou) {
    for (auto* page : ou.findChildren<page_import::PageImport*>())
        if (!page->est_finie()) return page;
    return nullptr;
}

}  // namespace

TEST(Ouverture, accueil_importe_les_parents_et_non_les_eleves) {
    PosteDuCompte p(QString::fromUtf8(MIREVO_ACCUEIL_IDENTIFIANT), QString::fromUtf8(MIREVO_ROLES_MOT_DE_PASSE));
    ressource::EcranRessource* eleves = p.ouvrir(u("eleves"));
    ASSERT_NE(eleves, nullptr);
    ASSERT_NE(eleves->bouton_importer, nullptr);
    EXPECT_FALSE(eleves->bouton_importer->isVisible());
    QTest::keyClick(eleves, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(ouverte(*p.bureau->e), nullptr);

    // The families' screen: the families' right lets this account import parents, and only them.
    ressource::EcranRessource* parents = p.ouvrir(u("parents"));
    ASSERT_NE(parents, nullptr);
    ASSERT_NE(parents->bouton_importer, nullptr);
    ASSERT_TRUE(parents->bouton_importer->isVisible());
    QTest::mouseClick(parents->bouton_importer, Qt::LeftButton);
    page_import::PageImport* page = ouverte(*p.bureau->e);
    ASSERT_NE(page, nullptr) << parents->bandeau->texte().toStdString();
    EXPECT_EQ(Poste::libelles(page->choix_type), QStringList{u("Parents")});
    // Closed by Escape, as a person leaves a page he changed nothing on.
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_TRUE(page->est_finie());
}

TEST(Ouverture, un_compte_sans_droit_d_importer_l_entend_dire) {
    // The teacher's account holds neither the school office's nor the families' right.
    PosteDuCompte p(QString::fromUtf8(MIREVO_DEMO_ENSEIGNANT_IDENTIFIANT),
                    QString::fromUtf8(MIREVO_DEMO_ENSEIGNANT_MOT_DE_PASSE));
    ressource::EcranRessource* parents = p.ouvrir(u("parents"));
    QWidget* ou = p.bureau->e.get();
    std::unique_ptr<ressource::EcranRessource> hors_menu;
    if (!parents) {
        // Neither his menu nor his palette offers the families' list: it is loaded as the
        // workspace would load it, to meet the screen's own guard under his rights.
        hors_menu = p.banc.ecran(u("parents"), &p.client);
        hors_menu->file = &p.file;
        hors_menu->droits = p.compte.droits;
        soutien::montrer(*hors_menu);
        hors_menu->charger();
        parents = hors_menu.get();
        ou = parents;
    }
    ASSERT_NE(parents->bouton_importer, nullptr);
    if (!parents->bouton_importer->isVisible()) {
        QTest::keyClick(parents, Qt::Key_I, Qt::ControlModifier);
        EXPECT_EQ(ouverte(*ou), nullptr);
        return;
    }
    QTest::mouseClick(parents->bouton_importer, Qt::LeftButton);
    EXPECT_EQ(parents->bandeau->texte(), page_import::SANS_IMPORT);
    EXPECT_EQ(parents->bandeau->ton, u("erreur"));
    EXPECT_EQ(ouverte(*ou), nullptr);
}

TEST(Ouverture, demo_ouvre_la_page_des_eleves_sur_l_annee_en_cours) {
    PosteDuCompte p(demo().identifiant(), demo().mot_de_passe());
    ressource::EcranRessource* eleves = p.ouvrir(u("eleves"));
    ASSERT_NE(eleves, nullptr);
    ASSERT_TRUE(eleves->bouton_importer->isVisible());
    QTest::mouseClick(eleves->bouton_importer, Qt::LeftButton);
    page_import::PageImport* page = ouverte(*p.bureau->e);
    ASSERT_NE(page, nullptr);
    const QStringList genres = Poste::libelles(page->choix_type);
    ASSERT_FALSE(genres.isEmpty());
    EXPECT_EQ(genres.first(), u("Élèves"));
    // In their order: pupils, university students where the school has programmes, past years.
    QStringList attendus{u("Élèves"), u("Étudiants"), u("Historique des années passées")};
    QStringList dans_l_ordre;
    for (const QString& g : attendus)
        if (genres.contains(g)) dans_l_ordre << g;
    EXPECT_EQ(genres, dans_l_ordre);
    EXPECT_TRUE(genres.contains(u("Historique des années passées")));
    EXPECT_TRUE(page->choix_annee->currentText().endsWith(u(" — en cours")))
        << page->choix_annee->currentText().toStdString();
    EXPECT_FALSE(page->annee_ouverte.isEmpty());
    EXPECT_EQ(page->choix_annee->currentData().toString(), page->annee_ouverte);
    EXPECT_GT(page->choix_classe->count(), 1);
    // Closed by Escape, as a person leaves a page he changed nothing on.
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_TRUE(page->est_finie());
}
