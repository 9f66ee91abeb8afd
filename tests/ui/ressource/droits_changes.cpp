// CTest label: bureau_justes
// A change of an account's rights, then one synchronisation asked by the rail's button: the
// payments and the journal entries the account may now read are in its mirror and on its lists,
// as many as the school's server serves it.
#include "soutien/banc_des_parcours.h"

#include "socle/valeurs.h"
#include "ui/ressource/ressource.h"

#include <QTableWidget>
#include <gtest/gtest.h>

using namespace parcours;

namespace {

// How many rows of `ressource` the server serves the account of `jeton`.
long long servies(soutien::InstanceDemo& i, const QString& ressource, const QString& jeton) {
    const auto r = i.appeler(QStringLiteral("GET"),
                             QStringLiteral("/ressources/") + ressource + QStringLiteral("/?taille=1"), nullptr, jeton);
    return r.statut == 200 ? valeurs::entier_ou(valeurs::champ(r.json, "count"), -1) : 0;
}

}  // namespace

TEST(DroitsChanges, UneSynchronisationApporteCeQueLesNouveauxDroitsOuvrent) {
    soutien::InstanceDemo& i = essai_commandes::instance();
    const QString identifiant = QStringLiteral("droits-elargis");
    const QString mot_de_passe = QStringLiteral("droits-elargis-mirevo");
    const auto droits = [&](const Json& liste) {
        i.creer_compte(Json{{"identifiant", identifiant.toStdString()},
                            {"mot_de_passe", mot_de_passe.toStdString()},
                            {"droits", liste}});
    };
    droits(Json::array({"familles"}));
    essai_commandes::Demo demo(identifiant, mot_de_passe);
    // The profile the sign-in keeps, as the window keeps it.
    demo.miroir->poser_profil(demo.client->get(QStringLiteral("/moi/")));
    attente::FileDattente file{demo.dossier.chemin(), QStringLiteral("demo|") + demo.compte.identifiant};
    espace::OptionsEspace options;
    options.dossier = demo.dossier.chemin();
    auto e = std::make_unique<espace::Espace>(demo.client.get(), &demo.capacites, &demo.marque, demo.cache.get(), &file,
                                              demo.miroir.get(), nullptr, options);
    essai_commandes::montrer(*e);
    const auto synchroniser = [&] {
        if (!attendre([&] { return e->bouton_synchro->isEnabled(); }, 60000)) return false;
        cliquer(e->bouton_synchro);
        return attendre([&] { return !e->bouton_synchro->isEnabled(); }, 5000) &&
               attendre([&] { return e->bouton_synchro->isEnabled(); }, 120000);
    };
    // A first synchronisation under the first rights: the payments are refused to it.
    ASSERT_TRUE(synchroniser());
    EXPECT_TRUE(demo.miroir->lister(QStringLiteral("encaissements")).empty());

    droits(Json::array({"familles", "compta_saisie", "compta_resultats"}));
    const QString jeton = QString::fromStdString(
        i.appeler(QStringLiteral("POST"), QStringLiteral("/auth/token/"),
                  Json{{"username", identifiant.toStdString()}, {"password", mot_de_passe.toStdString()}})
            .json.value("access", ""));
    ASSERT_TRUE(synchroniser());
    for (const char* nom : {"encaissements", "ecritures"}) {
        SCOPED_TRACE(nom);
        const QString ressource = QString::fromLatin1(nom);
        const long long attendues = servies(i, ressource, jeton);
        ASSERT_GT(attendues, 0);
        EXPECT_EQ(static_cast<long long>(demo.miroir->lister(ressource).size()), attendues);
    }
    // The payments list, opened from the menu, shows them.
    ASSERT_TRUE(ouvrir_le_code(*e, QStringLiteral("r:encaissements")));
    auto* versements = qobject_cast<ressource::EcranRessource*>(e->ecran_courant());
    ASSERT_NE(versements, nullptr);
    EXPECT_TRUE(attendre([&] { return versements->tableau->rowCount() > 0; }));

    e.reset();
    file.fermer();
}
