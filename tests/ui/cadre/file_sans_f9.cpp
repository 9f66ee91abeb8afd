// CTest label: rien_en_vol_par_les_ecrans
// A write left in the queue while the workspace is online leaves by itself as soon as the server
// answers, with no key pressed: the demo school's head in a whole workspace, its opening
// synchronisation over; writes are put in the account's queue by another connection to the same
// base, not tried (as an import cut midway leaves the rest of its batch, or as a gesture folded
// into a write under way stays): a subject created and a change of it. Both go to the server, in
// their order, once.
#include "api/envoi.h"
#include "socle/valeurs.h"
#include "soutien/banc_des_parcours.h"
#include "stockage/attente.h"
#include "ui/cadre/espace.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace {

using parcours::attendre;

// The server's subjects of that identifier, as the head reads them.
std::vector<Json> matieres_de_l_id(api::client::ClientApi& client, const QString& id) {
    std::vector<Json> r;
    for (const Json& m : client.pages(QStringLiteral("/ressources/matieres/")))
        if (valeurs::texte_ou_vide(m, "id") == id) r.push_back(m);
    return r;
}

}  // namespace

TEST(FileSansF9, CeQuiAttendDansLaFilePartDeLuiMemeDesQueLeServeurRepond) {
    parcours::Poste p;
    ASSERT_EQ(p.file.nombre(), 0);
    ASSERT_TRUE(p.e->barre->texte().contains(QStringLiteral("En ligne"))) << p.e->barre->texte().toStdString();
    const QString id = QStringLiteral("mat-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    const QString nom = QStringLiteral("Matière sans F9 ") + id.right(4);
    {
        attente::FileDattente autre(p.demo.dossier.chemin(), p.file.compte());
        api::envoi::Geste creation;
        creation.libelle = QStringLiteral("Matières : ") + nom;
        creation.methode = QStringLiteral("POST");
        creation.url = QStringLiteral("/ressources/matieres/");
        creation.corps = Json{{"id", json::utf8(id)}, {"nom", json::utf8(nom)}, {"code", "SF9"}};
        creation.identifiant = id;
        creation.ressource = QStringLiteral("matieres");
        creation.objet = id;
        creation.creation = true;
        creation.essayer = false;
        api::envoi::poser(p.demo.client.get(), autre, creation);
        ASSERT_EQ(p.file.nombre(), 1);
    }
    // No key: the workspace sends it as the server answers its next question.
    ASSERT_TRUE(attendre([&] { return p.file.nombre() == 0; }, 120000)) << p.e->barre->texte().toStdString();
    std::vector<Json> servies = matieres_de_l_id(*p.demo.client, id);
    ASSERT_EQ(servies.size(), 1u);
    EXPECT_EQ(valeurs::texte_ou_vide(servies.front(), "nom"), nom);

    // A change of it, left the same way once the workspace is idle again.
    parcours::synchro_de_l_ouverture_finie(*p.e);
    const QString autre_nom = nom + QStringLiteral(" (2)");
    {
        attente::FileDattente autre(p.demo.dossier.chemin(), p.file.compte());
        api::envoi::Geste changement;
        changement.libelle = QStringLiteral("Matières : ") + autre_nom;
        changement.methode = QStringLiteral("PATCH");
        changement.url = QStringLiteral("/ressources/matieres/") + id + QLatin1Char('/');
        changement.corps = Json{{"nom", json::utf8(autre_nom)}};
        changement.identifiant = QStringLiteral("modif:") + id;
        changement.ressource = QStringLiteral("matieres");
        changement.objet = id;
        changement.essayer = false;
        api::envoi::poser(p.demo.client.get(), autre, changement);
        ASSERT_EQ(p.file.nombre(), 1);
    }
    ASSERT_TRUE(attendre([&] { return p.file.nombre() == 0; }, 120000)) << p.e->barre->texte().toStdString();
    servies = matieres_de_l_id(*p.demo.client, id);
    ASSERT_EQ(servies.size(), 1u);
    EXPECT_EQ(valeurs::texte_ou_vide(servies.front(), "nom"), autre_nom);
    EXPECT_TRUE(p.file.rejets().empty());
}
