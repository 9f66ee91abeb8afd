// CTest label: connexion
// Discovery, sign-in, refresh with rotation and revocation against the demo instance.
#include "api/client.h"
#include "api/instance.h"
#include "socle/identite.h"
#include "socle/version.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

using namespace api;
using api::client::ClientApi;
using soutien::InstanceDemo;

TEST(InstanceDemo, DecouverteAvantToutJeton) {
    soutien::OptionsInstance options;
    options.autres = {QStringLiteral("--version-minimale"), QStringLiteral("9.0.0")};
    InstanceDemo instance(options);
    ClientApi client(instance.racine_api());
    const instance::Marque marque = instance::resoudre_marque(client);
    EXPECT_FALSE(marque.nom.isEmpty());
    EXPECT_FALSE(marque.devise.isEmpty());
    for (const Json& mode : marque.modes_paiement) EXPECT_FALSE(mode.value("code", "").empty());
    const capacites::Capacites c = instance::lire_capacites(client);
    EXPECT_FALSE(c.version_instance.isEmpty());  // read from the instance, hence online
    EXPECT_TRUE(c.ressources.contains(QStringLiteral("eleves")));
    const auto exigence = instance::exigence_de_version(client);
    ASSERT_TRUE(exigence);
    EXPECT_EQ(exigence->plateforme, identite::PLATEFORME);
    EXPECT_EQ(exigence->min_version, QStringLiteral("9.0.0"));
    EXPECT_TRUE(version::version_inferieure(identite::VERSION, exigence->min_version));
    EXPECT_FALSE(instance::adresse_de_mise_a_jour(exigence->url_telechargement, instance.adresse()).isEmpty());
}

TEST(InstanceDemo, ConnexionParMotDePasseEtRefus) {
    InstanceDemo instance;
    ClientApi client(instance.racine_api());
    try {
        client.connecter(instance.identifiant(), QStringLiteral("pas-le-bon"));
        FAIL();
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 401);
        EXPECT_EQ(e.message(), QStringLiteral("Identifiant ou mot de passe incorrect."));
    }
    const client::Jetons j = client.connecter(instance.identifiant(), instance.mot_de_passe());
    EXPECT_TRUE(j.presents());
    EXPECT_FALSE(j.rafraichissement.isEmpty());
    EXPECT_EQ(j.type, QStringLiteral("jwt"));
    EXPECT_TRUE(client.get(QStringLiteral("/moi/")).contains("utilisateur"));
}

TEST(InstanceDemo, RafraichissementAvecRotation) {
    InstanceDemo instance;
    ClientApi client(instance.racine_api());
    const client::Jetons premiere = client.connecter(instance.identifiant(), instance.mot_de_passe());
    ASSERT_TRUE(client.rafraichir());
    const client::PaireJetons seconde = client.jetons();
    EXPECT_NE(seconde->acces, premiere.acces);
    EXPECT_NE(seconde->rafraichissement, premiere.rafraichissement);
    // After the access tokens expire, a request is refreshed and replayed once.
    instance.expirer_les_jetons();
    EXPECT_TRUE(client.get(QStringLiteral("/moi/")).contains("utilisateur"));
    EXPECT_NE(client.jetons(), seconde);
    // The spent refresh token is refused from now on: a client still holding it loses its
    // sign-in, and since it may be a stolen copy, so does the client it was rotated for.
    ClientApi attarde(instance.racine_api(), premiere);
    EXPECT_FALSE(attarde.rafraichir());
    instance.expirer_les_jetons();
    EXPECT_THROW(client.get(QStringLiteral("/moi/")), ErreurApi);
}

TEST(InstanceDemo, RevocationSeulementQuandLInstanceLaSert) {
    InstanceDemo instance;
    ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    const client::Jetons paire = *client.jetons();
    const capacites::Capacites c = instance::lire_capacites(client);
    ASSERT_TRUE(c.sert(QStringLiteral("revocation_jwt")));
    client.revoquer(false);  // an instance that does not serve it: nothing is sent
    ClientApi temoin(instance.racine_api(), paire);
    ASSERT_TRUE(temoin.rafraichir());  // the token was still alive (and is now spent by the witness)
    client.poser_jetons(*temoin.jetons());
    client.revoquer(c.sert(QStringLiteral("revocation_jwt")));
    EXPECT_FALSE(client.rafraichir());  // revoked: nothing to refresh with any more
}
