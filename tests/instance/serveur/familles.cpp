// CTest label: instance_robuste
// Refresh-token reuse: a refresh token presented again after its rotation is a stolen copy (or its
// owner after the thief), so the whole sign-in it belongs to ends, every token issued from it,
// on both roads (the token endpoint and the OAuth refresh grant); other sign-ins live on.
#include "brut.h"
#include "soutien/instance_demo.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QUrl>

#include <gtest/gtest.h>

using soutien::InstanceDemo;

namespace {

std::string encoder(const std::string& t) { return QUrl::toPercentEncoding(QString::fromStdString(t)).toStdString(); }

brut::Reponse formulaire(const InstanceDemo& instance, const std::string& chemin, const std::string& champs) {
    return brut::demander(instance.port(), brut::requete("POST", chemin, instance.port(), champs,
                                                         "Content-Type: application/x-www-form-urlencoded\r\n"));
}

// A sign-in through the OAuth pages: {access_token, refresh_token}, or null.
Json connexion_oauth(const InstanceDemo& instance) {
    const std::string verificateur(50, 'v');
    const std::string defi =
        QCryptographicHash::hash(QByteArray::fromStdString(verificateur), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
            .toStdString();
    const std::string retour = "http://127.0.0.1:4321/retour";
    const brut::Reponse page = brut::demander(
        instance.port(), brut::requete("GET",
                                       "/oauth/autoriser/?response_type=code&client_id=mirevo-bureau&redirect_uri=" +
                                           encoder(retour) + "&code_challenge=" + defi + "&code_challenge_method=S256",
                                       instance.port()));
    const std::string repere = "name='demande' value='";
    const std::size_t debut = page.corps.find(repere);
    if (debut == std::string::npos) return nullptr;
    const std::string demande =
        page.corps.substr(debut + repere.size(), page.corps.find('\'', debut + repere.size()) - debut - repere.size());
    const brut::Reponse consentement =
        formulaire(instance, "/oauth/autoriser/",
                   "demande=" + encoder(demande) + "&identifiant=" + encoder(instance.identifiant().toStdString()) +
                       "&mot_de_passe=" + encoder(instance.mot_de_passe().toStdString()) + "&decision=autoriser");
    const std::string location = consentement.entete("Location");
    const std::size_t code = location.find("code=");
    if (code == std::string::npos) return nullptr;
    const brut::Reponse jetons = formulaire(
        instance, "/oauth/jeton/",
        "grant_type=authorization_code&code=" + location.substr(code + 5, location.find('&', code) - code - 5) +
            "&redirect_uri=" + encoder(retour) + "&client_id=mirevo-bureau&code_verifier=" + verificateur);
    return jetons.statut == 200 ? jetons.json : Json(nullptr);
}

}  // namespace

TEST(Familles, UnJetonDeRafraichissementRejoueMetFinASaConnexion) {
    InstanceDemo instance;
    const auto rafraichir = [&](const Json& jeton) {
        return instance.appeler(QStringLiteral("POST"), QStringLiteral("/auth/token/refresh/"),
                                Json{{"refresh", jeton}});
    };
    const auto moi = [&](const Json& acces) {
        return instance.appeler(QStringLiteral("GET"), QStringLiteral("/moi/"), nullptr, json::chaine(acces)).statut;
    };
    const Json premiere = instance.connexion();
    const Json autre = instance.connexion();
    const auto seconde = rafraichir(premiere["refresh"]);
    ASSERT_EQ(seconde.statut, 200);
    const auto troisieme = rafraichir(seconde.json["refresh"]);
    ASSERT_EQ(troisieme.statut, 200);
    ASSERT_EQ(moi(troisieme.json["access"]), 200);

    // The first refresh token comes back: refused, and every token of that sign-in with it.
    EXPECT_EQ(rafraichir(premiere["refresh"]).statut, 401);
    EXPECT_EQ(rafraichir(troisieme.json["refresh"]).statut, 401);
    EXPECT_EQ(moi(troisieme.json["access"]), 401);
    EXPECT_EQ(moi(seconde.json["access"]), 401);
    // Another sign-in of the same account lives on.
    EXPECT_EQ(moi(autre["access"]), 200);
    const auto suite = rafraichir(autre["refresh"]);
    ASSERT_EQ(suite.statut, 200);
    EXPECT_EQ(moi(suite.json["access"]), 200);
}

TEST(Familles, LeRejeuParLaPageOAuthMetFinASaConnexionAussi) {
    InstanceDemo instance;
    const Json premiere = connexion_oauth(instance);
    ASSERT_TRUE(premiere.is_object());
    const auto rafraichir = [&](const Json& jeton) {
        return formulaire(instance, "/oauth/jeton/",
                          "grant_type=refresh_token&refresh_token=" + encoder(json::chaine(jeton).toStdString()) +
                              "&client_id=mirevo-bureau");
    };
    const brut::Reponse seconde = rafraichir(premiere["refresh_token"]);
    ASSERT_EQ(seconde.statut, 200);
    const brut::Reponse rejeu = rafraichir(premiere["refresh_token"]);
    EXPECT_EQ(rejeu.statut, 400);
    EXPECT_EQ(rejeu.json["error"], "invalid_grant");
    EXPECT_EQ(rafraichir(seconde.json["refresh_token"]).statut, 400);
    EXPECT_EQ(instance
                  .appeler(QStringLiteral("GET"), QStringLiteral("/moi/"), nullptr,
                           json::chaine(seconde.json["access_token"]))
                  .statut,
              401);
}
