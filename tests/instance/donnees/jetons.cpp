// CTest label: instance
// Sign-in tokens: access tokens expire, refresh tokens turn once, a revoked sign-in is over.
#include "soutien/instance_demo.h"

#include <gtest/gtest.h>

using soutien::InstanceDemo;
using soutien::OptionsInstance;

TEST(Jetons, ExpirationRafraichissementRevocation) {
    OptionsInstance o;
    o.duree_jeton_s = 60;
    o.identifiant = QStringLiteral("direction");
    o.mot_de_passe = QStringLiteral("un autre mot de passe");
    InstanceDemo instance(o);

    // The account is the one the options name, with the profile of the demo school.
    const Json paire = instance.connexion();
    const QString acces = json::chaine(paire["access"]);
    const auto moi = instance.appeler("GET", "/moi/", nullptr, acces);
    ASSERT_EQ(moi.statut, 200);
    EXPECT_EQ(moi.json["utilisateur"]["username"], "direction");
    EXPECT_EQ(moi.json["ecoles"].size(), 2u);
    EXPECT_EQ(moi.json["choix_ecole"], true);
    EXPECT_TRUE(moi.json["droits_effectifs"].is_array());
    EXPECT_FALSE(moi.json["navigation"].empty());
    EXPECT_EQ(instance.appeler("POST", "/auth/token/", Json{{"username", "demo"}, {"password", "demo-mirevo"}}).statut,
              401);

    // Past its life the access token is refused; the refresh token still gives a new pair.
    instance.avancer_horloge(61 * 1000);
    const auto expire = instance.appeler("GET", "/moi/", nullptr, acces);
    EXPECT_EQ(expire.statut, 401);
    EXPECT_EQ(expire.json["code"], "token_not_valid");
    const auto nouvelle = instance.appeler("POST", "/auth/token/refresh/", Json{{"refresh", paire["refresh"]}});
    ASSERT_EQ(nouvelle.statut, 200);
    EXPECT_EQ(instance.appeler("GET", "/moi/", nullptr, json::chaine(nouvelle.json["access"])).statut, 200);

    // The control address expires every access token at once.
    instance.expirer_les_jetons();
    EXPECT_EQ(instance.appeler("GET", "/moi/", nullptr, json::chaine(nouvelle.json["access"])).statut, 401);
    const auto encore = instance.appeler("POST", "/auth/token/refresh/", Json{{"refresh", nouvelle.json["refresh"]}});
    ASSERT_EQ(encore.statut, 200);

    // Revocation ends the sign-in: its refresh token and its access tokens are refused.
    EXPECT_EQ(instance.appeler("POST", "/auth/token/revoquer/", Json{{"refresh", encore.json["refresh"]}}).statut, 200);
    EXPECT_EQ(instance.appeler("POST", "/auth/token/refresh/", Json{{"refresh", encore.json["refresh"]}}).statut, 401);
    EXPECT_EQ(instance.appeler("GET", "/moi/", nullptr, json::chaine(encore.json["access"])).statut, 401);
    // Revoking an unknown token is no error; other sign-ins live on.
    EXPECT_EQ(instance.appeler("POST", "/auth/token/revoquer/", Json{{"refresh", "inconnu"}}).statut, 200);
    const Json autre = instance.connexion();
    EXPECT_EQ(instance.appeler("GET", "/moi/", nullptr, json::chaine(autre["access"])).statut, 200);
    // A refresh token is good for its sign-in only once, even after a failed attempt.
    EXPECT_EQ(instance.appeler("POST", "/auth/token/refresh/", Json{{"refresh", autre["refresh"]}}).statut, 200);
    EXPECT_EQ(instance.appeler("POST", "/auth/token/refresh/", Json{{"refresh", autre["refresh"]}}).statut, 401);
}
