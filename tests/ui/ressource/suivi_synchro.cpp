// CTest label: bureau_usage
// Screens that follow the synchronisation, on the demo school in a shown workspace with a write
// queue and a mirror: a payment another desk writes (a second client, straight to the server)
// shows in the open payments list once the rail's synchronisation button has been clicked, with
// no F5; the row chosen before stays chosen.
#include "soutien/banc_des_parcours.h"

#include "socle/valeurs.h"
#include "soutien/clavier_souris.h"
#include "soutien/jour_des_essais.h"
#include "ui/ressource/ressource.h"

#include <QAbstractItemView>
#include <QDate>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace parcours;

namespace {

// The row of the visible table that shows `texte` in a cell, -1 when none does.
int rang_montrant(QTableView* t, const QString& texte) {
    for (int l = 0; l < t->model()->rowCount(); ++l)
        for (int c = 0; c < t->model()->columnCount(); ++c)
            if (soutien::texte_de_cellule(t, l, c) == texte) return l;
    return -1;
}

// An enrolment of the school viewed, read from the workstation's mirror.
QString une_inscription(essai_commandes::Demo& demo) {
    for (const Json& l : demo.miroir->lister(QStringLiteral("inscriptions"), demo.client->ecole, Json(), QString(), 50))
        if (const QString id = valeurs::texte_ou_vide(l, "id"); !id.isEmpty()) return id;
    return {};
}

}  // namespace

TEST(BureauSuiviSynchro, UnVersementDUnAutrePosteParaitApresUneSynchronisation) {
    Poste poste;
    espace::Espace& e = *poste.e;
    ASSERT_TRUE(ouvrir_du_volet(e, QStringLiteral("Encaissements")));
    auto* ecran = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
    ASSERT_NE(ecran, nullptr) << "the payments list is a resource screen";
    auto* t = ecran->tableau;
    ASSERT_TRUE(attendre([&] { return t->rowCount() > 1; })) << "the demo school has payments";
    // A row chosen by a click, to find it chosen after the redraw.
    const QString choisie = soutien::texte_de_cellule(t, 1, 1);
    ASSERT_FALSE(choisie.isEmpty());
    cliquer(t->viewport(), t->visualRect(t->model()->index(1, 1)).center());
    ASSERT_EQ(t->currentIndex().row(), 1);

    // Another desk: its own client, its own sign-in, a payment written to the server.
    soutien::InstanceDemo& i = essai_commandes::instance();
    api::client::ClientApi autre(i.racine_api());
    autre.connecter(i.identifiant(), i.mot_de_passe());
    autre.ecole = poste.demo.client->ecole;
    const QString inscription = une_inscription(poste.demo);
    ASSERT_FALSE(inscription.isEmpty());
    // February of the running school year, one of its billed months.
    const QDate jour = soutien::aujourdhui_a_l_ecole();
    const int fevrier = jour.month() >= 8 ? jour.year() + 1 : jour.year();
    const Json ecrit =
        autre.post(QStringLiteral("/encaissements/"),
                   Json{{"inscription", inscription.toStdString()},
                        {"type_paiement", "mensualite"},
                        {"montant", 12345},
                        {"mois", 2},
                        {"annee", fevrier},
                        {"date_paiement", soutien::aujourdhui_a_l_ecole().toString(Qt::ISODate).toStdString()},
                        {"mode_paiement", "especes"}});
    const QString recu = valeurs::texte_ou_vide(ecrit, "numero_recu");
    ASSERT_FALSE(recu.isEmpty()) << ecrit.dump();
    ASSERT_EQ(rang_montrant(t, recu), -1) << "not yet pulled";

    // One synchronisation, from the rail's button; the list redraws from the mirror.
    ASSERT_NE(e.bouton_synchro, nullptr);
    ASSERT_TRUE(attendre([&] { return e.bouton_synchro->isEnabled(); }));
    cliquer(e.bouton_synchro);
    EXPECT_TRUE(attendre([&] { return rang_montrant(t, recu) >= 0; }))
        << "the payment written by another desk shows after one synchronisation";
    ASSERT_TRUE(attendre([&] { return e.bouton_synchro->isEnabled(); }));
    const int ou = rang_montrant(t, choisie);
    ASSERT_GE(ou, 0);
    EXPECT_EQ(t->currentIndex().row(), ou) << "the chosen row stays chosen";
}
