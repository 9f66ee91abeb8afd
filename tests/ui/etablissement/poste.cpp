// CTest label: impayes
// The unpaid screen on a workstation, opened from the accountant's menu: an instance of revision 8
// whose rows cannot be settled here (nor reminded: the page's message typed and « Envoyer »
// clicked), the workspace that keeps the screen as it is when a synchronisation ends, and the rows
// kept by the read cache shown offline with their age in the status bar (or the base's sentence
// when nothing was kept).
#include "impayes_commun.h"

#include "api/capacites.h"
#include "api/client.h"
#include "api/instance.h"
#include "socle/valeurs.h"
#include "soutien/acces/cadre.h"
#include "soutien/acces/etablissement.h"
#include "soutien/gestes_bureau.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "synchro/synchro.h"
#include "ui/cadre/espace.h"
#include "ui/etablissement/relance.h"
#include "ui/kit/ecran.h"
#include "ui/kit/widgets.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

using namespace ui::etablissement;
using soutien::InstanceDemo;

TEST(PosteImpayes, une_instance_de_revision_8_ne_laisse_pas_encaisser_ici) {
    soutien::OptionsInstance options;
    options.autres = {QStringLiteral("--revision"), QStringLiteral("8")};
    InstanceDemo instance(options);
    soutien::OptionsBureau avec_file;
    avec_file.file = true;
    soutien::Bureau poste(instance, QString::fromUtf8(MIREVO_COMPTABLE_IDENTIFIANT),
                          QString::fromUtf8(MIREVO_ROLES_MOT_DE_PASSE), avec_file);
    auto* ouvert = soutien::ouvrir_du_menu<EcranImpayes>(*poste.espace, QStringLiteral("impayes"));
    ASSERT_NE(ouvert, nullptr);
    EcranImpayes& e = *ouvert;
    ASSERT_GE(e.tableau->rowCount(), 2) << e.bandeau->texte().toStdString();
    EXPECT_TRUE(e.lignes[0].inscription.isEmpty());
    EXPECT_GT(e.lignes[0].montant, 0);
    soutien::cliquer_la_ligne(e.tableau, 0);
    EXPECT_FALSE(e.bouton->isEnabled());
    EXPECT_EQ(
        e.retour->text(),
        QStringLiteral("Cette instance ne dit pas à quel mois cette échéance correspond : enregistrez le versement "
                       "depuis Finances › Encaissements, en choisissant l'élève et le mois."));
    EXPECT_EQ(essai_impayes::entree_active(e, 1, QStringLiteral("Encaisser")), std::optional<bool>(false));
    EXPECT_EQ(essai_impayes::entree_active(e, 1, QStringLiteral("Relancer la famille")), std::optional<bool>(true));
    // The gesture itself composes nothing: its button greyed, and called where no click reaches it.
    const long long avant = instance.requetes_servies();
    soutien::cliquer_la_ligne(e.tableau, 0);
    soutien::cliquer(e.bouton);
    essai::acces(e)._enregistrer();
    EXPECT_EQ(instance.requetes_servies(), avant);

    // Such an instance does not know the reminder address either: the family of the chosen row
    // reminded from the page (its message typed, « Envoyer » clicked), its refusal is said, nothing waits.
    soutien::cliquer(e.bouton_relancer);
    ui::relance::Relance* page = nullptr;
    ASSERT_TRUE(soutien::attendre(
        [&] {
            for (ui::relance::Relance* p : poste.espace->findChildren<ui::relance::Relance*>())
                if (p->isVisible()) page = p;
            return page != nullptr;
        },
        5000));
    soutien::cocher(page->option_choisie);
    ASSERT_TRUE(page->option_choisie->isChecked());
    soutien::cliquer(page->message);
    QTest::keyClick(page->message, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(page->message, QStringLiteral("Bonjour"));
    ASSERT_EQ(page->message->toPlainText(), QStringLiteral("Bonjour"));
    soutien::cliquer(page->bouton_envoyer);
    EXPECT_TRUE(e.retour->text().startsWith(QStringLiteral("Refusé : Adresse inconnue")))
        << e.retour->text().toStdString();
    EXPECT_EQ(poste.file->nombre(), 0);
}

TEST(PosteImpayes, la_synchro_ne_relit_pas_et_hors_ligne_la_copie_gardee_dit_son_age) {
    InstanceDemo instance;
    soutien::Bureau poste(instance, QString::fromUtf8(MIREVO_COMPTABLE_IDENTIFIANT),
                          QString::fromUtf8(MIREVO_ROLES_MOT_DE_PASSE));

    QStringList en_ligne;
    {
        espace::Espace& espace = *poste.espace;
        auto* e = soutien::ouvrir_du_menu<EcranImpayes>(espace, QStringLiteral("impayes"));
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(espace.ecran_courant(), e);
        ASSERT_GT(e->tableau->rowCount(), 0) << e->bandeau->texte().toStdString();
        en_ligne = essai_impayes::colonne(e->tableau, 2);

        // The end of a synchronisation that pulled rows, which only the synchronisation's thread announces.
        synchro::Rapport rapport;
        rapport.tirees = 12;
        const long long avant = instance.requetes_servies();
        essai::acces(espace)._sur_fin_synchro(rapport);
        EXPECT_EQ(instance.requetes_servies(), avant);
        EXPECT_EQ(essai_impayes::colonne(e->tableau, 2), en_ligne);
    }

    ASSERT_EQ(instance.arreter(), 0);
    {
        // A new workspace over the same cache, offline.
        espace::Espace& espace = poste.ouvrir();
        auto* e = soutien::ouvrir_du_menu<EcranImpayes>(espace, QStringLiteral("impayes"));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(essai_impayes::colonne(e->tableau, 2), en_ligne);
        EXPECT_TRUE(espace.barre->texte().contains(QStringLiteral("Hors ligne · dernière mise à jour ")))
            << espace.barre->texte().toStdString();
    }
    {
        // Nothing kept (the workspace itself has no menu then): the screen, read by its menu's
        // « Actualiser », says the base's sentence.
        soutien::DossierTemporaire autre;
        cache::Cache vide(autre.chemin(), QStringLiteral("comptable"));
        EcranImpayes e(&poste.client, nullptr, &vide);
        e.resize(1280, 800);
        soutien::montrer(e);
        ASSERT_TRUE(soutien::actualiser_par_le_menu(e));
        EXPECT_FALSE(e.servi.has_value());
        EXPECT_EQ(e.tableau->rowCount(), 0);
        EXPECT_EQ(e.bandeau->texte(), ecran::RIEN_EN_MEMOIRE);
        EXPECT_FALSE(e.bouton_relancer->isEnabled());
    }
}

}  // namespace
