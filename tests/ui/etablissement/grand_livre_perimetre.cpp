// CTest label: bureau_justes
// The ledger over every school of the account: a school year of one school, chosen in the
// period chooser, counts that school's entries alone, so that its balances are those the ledger
// shows when the workspace's header names that school.
#include "soutien/ressource_sur_miroir.h"

#include "api/client.h"
#include "api/enseignant.h"
#include "regles/compta/grand_livre.h"
#include "socle/valeurs.h"
#include "soutien/attente.h"
#include "soutien/espace_ouvert.h"
#include "soutien/espace_sur_miroir_donne.h"
#include "soutien/instance_demo.h"
#include "soutien/selecteur_clavier.h"
#include "synchro/synchro.h"
#include "ui/cadre/espace.h"
#include "ui/etablissement/grand_livre.h"

#include <QApplication>
#include <QComboBox>
#include <gtest/gtest.h>

#include <map>

using essai_ressource::Banc;

namespace {

// The balances shown, account by account, and the footer.
struct Vu {
    std::map<QString, QString> soldes;
    QString pied;
    bool operator==(const Vu&) const = default;
};

Vu vu(const ui::grand_livre::EcranGrandLivre& ecran) {
    Vu v;
    for (const grand_livre::SoldeCompte& s : ecran.soldes)
        v.soldes[s.numero] = s.debit.texte() + QLatin1Char('/') + s.credit.texte();
    v.pied = ecran.pied->text();
    return v;
}

// Takes the period of the year `annee` in the ledger's chooser, by the keyboard.
bool periode(ui::grand_livre::EcranGrandLivre& ecran, const QString& annee) {
    const int rang = ecran.choix_annee->findData(annee);
    return rang >= 0 && soutien::choisir_au_clavier(ecran.choix_annee, rang);
}

}  // namespace

TEST(GrandLivrePerimetre, LaPeriodeDUneEcoleCompteSesEcrituresSousToutLePerimetre) {
    soutien::InstanceDemo instance;
    Banc banc;
    api::client::ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    const api::enseignant::Compte compte = api::enseignant::Compte::depuis(client.get(QStringLiteral("/moi/")));
    ASSERT_EQ(compte.ecoles.size(), 2);
    synchro::tirer(client, *banc.miroir,
                   {QStringLiteral("ecoles"), QStringLiteral("annees-scolaires"), QStringLiteral("comptes-comptables"),
                    QStringLiteral("journaux"), QStringLiteral("ecritures")});
    soutien::EspaceSurMiroirDonne poste(banc.dossier.chemin(), essai_ressource::COMPTE, banc.miroir.get(), &client);
    espace::Espace& e = *poste.espace;
    auto* ecran =
        qobject_cast<ui::grand_livre::EcranGrandLivre*>(soutien::ouvrir_au_menu(e, QStringLiteral("grand_livre")));
    ASSERT_NE(ecran, nullptr);
    ASSERT_NE(e.selecteur, nullptr);
    const auto lire = [&] {
        soutien::attendre([&] { return !ecran->en_chargement(); }, 10000);
        QApplication::processEvents();
    };

    // Every school's years, each seen both ways.
    std::map<QString, Vu> seule, sous_tout;
    std::map<QString, QString> ecole_de;
    for (const Json& a : banc.miroir->lister(QStringLiteral("annees-scolaires")))
        if (valeurs::texte_de(a, "etat") != QLatin1String("a_venir"))
            ecole_de[valeurs::texte_de(a, "id")] = valeurs::texte_de(a, "ecole");
    ASSERT_GE(ecole_de.size(), 4u);

    // The whole scope taken in the header's chooser.
    const int tout = e.selecteur->findData(QVariant());
    ASSERT_GE(tout, 0);
    if (e.selecteur->currentIndex() != tout) soutien::prendre(e.selecteur, tout, &e);
    lire();
    ASSERT_TRUE(client.ecole.isEmpty());
    for (const auto& [annee, ecole] : ecole_de) {
        ASSERT_TRUE(periode(*ecran, annee)) << annee.toStdString();
        sous_tout[annee] = vu(*ecran);
    }
    for (const api::enseignant::Ecole& ecole : compte.ecoles) {
        const int rang = e.selecteur->findData(ecole.id);
        ASSERT_GE(rang, 0);
        soutien::prendre(e.selecteur, rang, &e);
        lire();
        ASSERT_EQ(client.ecole, ecole.id);
        for (const auto& [annee, sienne] : ecole_de) {
            if (sienne != ecole.id) continue;
            ASSERT_TRUE(periode(*ecran, annee)) << annee.toStdString();
            seule[annee] = vu(*ecran);
        }
    }
    ASSERT_EQ(seule.size(), ecole_de.size());
    for (const auto& [annee, ecole] : ecole_de) {
        SCOPED_TRACE(annee.toStdString() + " " + ecole.toStdString());
        ASSERT_FALSE(seule[annee].soldes.empty());
        EXPECT_EQ(sous_tout[annee].soldes, seule[annee].soldes);
        // The footer's totals alike (the subtitle names the period, the footer only figures).
        EXPECT_EQ(sous_tout[annee].pied, seule[annee].pied);
    }
    // The two schools' same year differ: the figures are not the whole scope's twice.
    std::map<QString, std::vector<QString>> par_libelle;
    for (const Json& a : banc.miroir->lister(QStringLiteral("annees-scolaires")))
        if (ecole_de.count(valeurs::texte_de(a, "id")))
            par_libelle[valeurs::texte_de(a, "libelle")].push_back(valeurs::texte_de(a, "id"));
    int comparees = 0;
    for (const auto& [libelle, ids] : par_libelle)
        if (ids.size() == 2) {
            EXPECT_NE(sous_tout[ids[0]].pied, sous_tout[ids[1]].pied) << libelle.toStdString();
            ++comparees;
        }
    EXPECT_GT(comparees, 0);
}
