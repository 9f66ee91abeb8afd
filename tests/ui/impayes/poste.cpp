// The unpaid screen on a workstation: an instance of revision 8 whose rows cannot be settled
// here, the workspace that keeps the screen as it is when a synchronisation ends, and the rows
// kept by the read cache shown offline with their age in the status bar (or the base's sentence
// when nothing was kept).
#include "commun.h"

#include "api/capacites.h"
#include "api/client.h"
#include "api/instance.h"
#include "socle/valeurs.h"
#include "soutien/acces/cadre.h"
#include "soutien/acces/etablissement.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "synchro/synchro.h"
#include "ui/cadre/espace.h"
#include "ui/kit/ecran.h"
#include "ui/kit/widgets.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using namespace ui::etablissement;
using soutien::InstanceDemo;

// Signs in first, because `/moi/` answers for the account connected, then works in the first
// school of that answer. The account must therefore have at least one school.
api::client::ClientApi comptable(const InstanceDemo& instance) {
    api::client::ClientApi client(instance.racine_api());
    client.connecter(QString::fromUtf8(MIREVO_COMPTABLE_IDENTIFIANT), QString::fromUtf8(MIREVO_ROLES_MOT_DE_PASSE));
    client.ecole = valeurs::texte_de(client.get(QStringLiteral("/moi/"))["ecoles"][0], "id");
    return client;
}

TEST(PosteImpayes, une_instance_de_revision_8_ne_laisse_pas_encaisser_ici) {
    soutien::OptionsInstance options;
    options.autres = {QStringLiteral("--revision"), QStringLiteral("8")};
    InstanceDemo instance(options);
    api::client::ClientApi client = comptable(instance);
    EcranImpayes e(&client, nullptr);
    e.resize(1280, 800);
    e.show();
    e.charger();
    // Two rows are needed: the first is selected and read, the second has its menu entries
    // checked. The banner's text is printed on failure, to tell why the list is short.
    ASSERT_GE(e.tableau->rowCount(), 2) << e.bandeau->texte().toStdString();
    // The row has no enrolment but does have an amount due, so the disabled button below cannot be
    // put down to a settled balance.
    EXPECT_TRUE(e.lignes[0].inscription.isEmpty());
    EXPECT_GT(e.lignes[0].montant, 0);
    e.tableau->selectRow(0);
    EXPECT_FALSE(e.bouton->isEnabled());
    EXPECT_EQ(
        e.retour->text(),
        QStringLiteral("Cette instance ne dit pas à quel mois cette échéance correspond : enregistrez le versement "
                       "depuis Finances › Encaissements, en choisissant l'élève et le mois."));
    // The second row's menu must agree with the button. Comparing with a filled optional also
    // fails when the helper returns an empty one, so no answer is not mistaken for a disabled
    // entry.
    EXPECT_EQ(essai_impayes::entree_active(e, 1, QStringLiteral("Encaisser")), std::optional<bool>(false));
    EXPECT_EQ(essai_impayes::entree_active(e, 1, QStringLiteral("Relancer la famille")), std::optional<bool>(true));
    // The gesture itself composes nothing.
    const long long avant = instance.requetes_servies();
    // Called directly, since a click on the disabled button would not get this far. The instance's
    // request count, taken just before, shows that nothing was sent.
    essai::acces(e)._enregistrer();
    EXPECT_EQ(instance.requetes_servies(), avant);

    // Such an instance does not know the reminder address either: its refusal is said, nothing waits.
    soutien::DossierTemporaire dossier;
    attente::FileDattente file(dossier.chemin(), QStringLiteral("comptable"));
    e.file = &file;
    essai::acces(e)._envoyer_la_relance({e.lignes[0].inscription}, QStringLiteral("Bonjour"));
    EXPECT_TRUE(e.retour->text().startsWith(QStringLiteral("Refusé : Adresse inconnue")))
        << e.retour->text().toStdString();
    // The queue is attached to the screen before the sending, so a count of 0 means that the
    // refused reminder was not put aside for later, not that there was nowhere to put it.
    EXPECT_EQ(file.nombre(), 0);
}

// The client, capabilities, brand and cache are passed by address and stay with the caller, who
// must keep them alive longer than the workspace returned.
std::unique_ptr<espace::Espace> espace_de(api::client::ClientApi& client, const capacites::Capacites& capacites,
                                          const api::instance::Marque& marque, cache::Cache& cache,
                                          const QString& dossier) {
    espace::OptionsEspace options;
    options.dossier = dossier;
    return std::make_unique<espace::Espace>(&client, &capacites, &marque, &cache, nullptr, nullptr, nullptr,
                                            std::move(options));
}

TEST(PosteImpayes, la_synchro_ne_relit_pas_et_hors_ligne_la_copie_gardee_dit_son_age) {
    InstanceDemo instance;
    api::client::ClientApi client = comptable(instance);
    // Read while the instance still answers, then used again for the workspace opened after it has
    // stopped.
    const capacites::Capacites capacites =
        capacites::depuis_reponse(client.get(QStringLiteral("/capacites/"), {}, false));
    const api::instance::Marque marque;
    soutien::DossierTemporaire dossier;
    // Shared by both workspaces: what the first one reads online is what the second finds offline.
    cache::Cache cache(dossier.chemin(), QStringLiteral("comptable"));

    // Declared outside the block because the rows seen online are compared again after the first
    // workspace and its screen are gone.
    QStringList en_ligne;
    {
        auto espace = espace_de(client, capacites, marque, cache, dossier.chemin());
        // The workspace owns the screen, so this pointer is good only inside the block. The cast
        // gives null when the name is unknown or leads to another type of screen.
        auto* e = dynamic_cast<EcranImpayes*>(espace->ecrans.value(QStringLiteral("impayes")));
        ASSERT_NE(e, nullptr);
        espace->aller_a(QStringLiteral("impayes"));
        ASSERT_EQ(espace->ecran_courant(), e);
        ASSERT_GT(e->tableau->rowCount(), 0) << e->bandeau->texte().toStdString();
        en_ligne = essai_impayes::colonne(e->tableau, 2);

        synchro::Rapport rapport;
        rapport.tirees = 12;
        const long long avant = instance.requetes_servies();
        // The end of a synchronisation is played by hand with a report of 12 rows; none is really
        // run, so any request counted after `avant` would come from the workspace or its screen.
        essai::acces(*espace)._sur_fin_synchro(rapport);
        EXPECT_EQ(instance.requetes_servies(), avant);
        EXPECT_EQ(essai_impayes::colonne(e->tableau, 2), en_ligne);
    }

    // Stopped only after the online workspace is destroyed. The client keeps the same address,
    // where nothing answers any more.
    ASSERT_EQ(instance.arreter(), 0);
    {
        auto espace = espace_de(client, capacites, marque, cache, dossier.chemin());
        auto* e = dynamic_cast<EcranImpayes*>(espace->ecrans.value(QStringLiteral("impayes")));
        ASSERT_NE(e, nullptr);
        espace->aller_a(QStringLiteral("impayes"));
        // This screen is a new one, so the same column cannot be left over from earlier widgets:
        // it comes from the cache.
        EXPECT_EQ(essai_impayes::colonne(e->tableau, 2), en_ligne);
        EXPECT_TRUE(espace->barre->texte().contains(QStringLiteral("Hors ligne · dernière mise à jour ")))
            << espace->barre->texte().toStdString();
    }
    {
        // Nothing kept (the workspace itself has no menu then): the screen says the base's sentence.
        soutien::DossierTemporaire autre;
        // Same account name but another folder, so nothing kept by the workspaces above can be
        // found here.
        cache::Cache vide(autre.chemin(), QStringLiteral("comptable"));
        EcranImpayes e(&client, nullptr, &vide);
        e.charger();
        // `servi` stays empty, so a load without any copy can be told from a kept list that
        // happens to have no rows.
        EXPECT_FALSE(e.servi.has_value());
        EXPECT_EQ(e.tableau->rowCount(), 0);
        EXPECT_EQ(e.bandeau->texte(), ecran::RIEN_EN_MEMOIRE);
        EXPECT_FALSE(e.bouton_relancer->isEnabled());
    }
}

}  // namespace
