// CTest label: grand_livre
// The ledger of the demo school, pulled from mirevo-instance as a first download does: the
// journal is what the ledger reads (statuses, decimal texts, lines naming their account), every
// school's ledger balances, drafts stay out, and the screen, opened from the workspace's menu and
// walked school by school from its chooser, reads it all with the network gone.
// With MIREVO_CAPTURE_GRAND_LIVRE set, the ledger of the first school is saved there as a picture.
#include "soutien/ressource_sur_miroir.h"

#include "api/client.h"
#include "api/enseignant.h"
#include "regles/compta/grand_livre.h"
#include "socle/valeurs.h"
#include "soutien/attente.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "soutien/espace_sur_miroir_donne.h"
#include "soutien/instance_demo.h"
#include "soutien/selecteur_clavier.h"
#include "soutien/theme_pose.h"
#include "synchro/synchro.h"
#include "ui/cadre/espace.h"
#include "ui/etablissement/grand_livre.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QTableWidget>
#include <gtest/gtest.h>

using essai_ressource::Banc;

TEST(GrandLivreInstance, chaque_ecole_du_premier_chargement_equilibre_son_livre) {
    soutien::InstanceDemo instance;
    Banc banc;
    api::client::ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    const api::enseignant::Compte compte = api::enseignant::Compte::depuis(client.get(QStringLiteral("/moi/")));
    ASSERT_EQ(compte.ecoles.size(), 2);
    synchro::tirer(client, *banc.miroir,
                   {QStringLiteral("annees-scolaires"), QStringLiteral("comptes-comptables"),
                    QStringLiteral("journaux"), QStringLiteral("ecritures")});
    // The head's workspace over that mirror, opened while the network was there; then the network
    // gone before the ledger is opened.
    soutien::EspaceSurMiroirDonne poste(banc.dossier.chemin(), essai_ressource::COMPTE, banc.miroir.get(), &client);
    espace::Espace& e = *poste.espace;
    instance.arreter();

    // The chart of accounts: classes 1 to 8, each account typed, headings not postable.
    QSet<QChar> classes;
    for (const Json& c : banc.miroir->lister(QStringLiteral("comptes-comptables"))) {
        const QString numero = valeurs::texte_de(c, "numero");
        classes.insert(numero.at(0));
        EXPECT_FALSE(valeurs::texte_de(c, "type_compte").isEmpty()) << numero.toStdString();
        if (numero.size() < 3) {
            EXPECT_EQ(valeurs::champ(c, "imputable"), false) << numero.toStdString();
        }
    }
    EXPECT_EQ(classes, (QSet<QChar>{'1', '2', '3', '4', '5', '6', '7', '8'}));
    QStringList codes;
    for (const Json& j : banc.miroir->lister(QStringLiteral("journaux"))) codes << valeurs::texte_de(j, "code");
    EXPECT_TRUE(codes.contains(QStringLiteral("OD"))) << codes.join(' ').toStdString();

    auto* ecran =
        qobject_cast<ui::grand_livre::EcranGrandLivre*>(soutien::ouvrir_au_menu(e, QStringLiteral("grand_livre")));
    ASSERT_NE(ecran, nullptr);
    ASSERT_NE(e.selecteur, nullptr);
    for (const api::enseignant::Ecole& ecole : compte.ecoles) {
        SCOPED_TRACE(ecole.id.toStdString());
        // The school taken in the workspace's chooser: the ledger open is read again for it.
        const int rang = e.selecteur->findData(ecole.id);
        ASSERT_GE(rang, 0);
        if (e.selecteur->currentIndex() != rang) soutien::prendre(e.selecteur, rang, &e);
        soutien::attendre([&] { return !ecran->en_chargement(); }, 10000);
        QApplication::processEvents();
        ASSERT_EQ(client.ecole, ecole.id);
        const std::vector<Json> ecritures = banc.miroir->lister(QStringLiteral("ecritures"), ecole.id);
        int brouillards = 0;
        QSet<QString> annees;
        for (const Json& l : ecritures) {
            const QString statut = valeurs::texte_de(l, "statut");
            ASSERT_TRUE(statut == QLatin1String("validee") || statut == QLatin1String("brouillard"))
                << statut.toStdString();
            brouillards += statut == QLatin1String("brouillard");
            annees.insert(valeurs::texte_de(l, "annee_scolaire"));
            for (const Json& ligne : l["lignes"]) {
                ASSERT_TRUE(ligne["debit"].is_string() && ligne["credit"].is_string());
                EXPECT_FALSE(valeurs::texte_de(ligne, "compte_numero").isEmpty());
            }
        }
        EXPECT_GT(ecritures.size(), 100u);
        EXPECT_GE(brouillards, 2);
        EXPECT_EQ(annees.size(), 2);

        // The receiving year in preparation has no entry yet.
        QStringList a_venir;
        for (const Json& a : banc.miroir->lister(QStringLiteral("annees-scolaires"), ecole.id))
            if (valeurs::texte_de(a, "etat") == QLatin1String("a_venir")) a_venir << valeurs::texte_de(a, "id");
        for (int periode = 0; periode < ecran->choix_annee->count(); ++periode) {
            if (a_venir.contains(ecran->choix_annee->itemData(periode).toString())) continue;
            ASSERT_TRUE(soutien::choisir_au_clavier(ecran->choix_annee, periode));
            SCOPED_TRACE(ecran->choix_annee->currentText().toStdString());
            ASSERT_FALSE(ecran->soldes.empty());
            const grand_livre::Totaux t = grand_livre::totaux(ecran->soldes);
            EXPECT_EQ(t.debit, t.credit) << t.debit.texte().toStdString() << " / " << t.credit.texte().toStdString();
            EXPECT_FALSE(t.debit.est_zero());
        }
        // Drafts are out: the posted lines alone make the totals.
        Decimal poste_;
        for (const Json& l : ecritures)
            if (grand_livre::au_livre(l))
                for (const Json& ligne : l["lignes"]) poste_ += grand_livre::_montant(ligne["debit"]);
        ASSERT_TRUE(soutien::choisir_au_clavier(ecran->choix_annee, 0));
        EXPECT_EQ(grand_livre::totaux(ecran->soldes).debit, poste_);

        if (const QString capture = qEnvironmentVariable("MIREVO_CAPTURE_GRAND_LIVRE");
            !capture.isEmpty() && ecole.id == compte.ecoles.first().id) {
            soutien::actualiser(e);
            for (int r = 0; r < ecran->tableau->rowCount(); ++r)
                if (soutien::texte_de_cellule(ecran->tableau, r, 0) == QLatin1String("571"))
                    soutien::cliquer_la_cellule(ecran->tableau, ecran->tableau->model()->index(r, 1));
            QCoreApplication::processEvents();
            EXPECT_TRUE(soutien::image_au_theme_du_poste(*ecran).save(capture));
        }
    }
}
