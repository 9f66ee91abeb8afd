// CTest label: oauth
// The demo instance's OAuth side as a browser and a client meet it: the capabilities' block, the
// authorization page's refusals (with or without a redirection), the password step and its
// limit, and the token endpoint's refusals.
#include "api/client.h"
#include "api/oauth.h"
#include "soutien/instance_demo.h"
#include "soutien/navigateur.h"

#include <gtest/gtest.h>

using namespace api;
using essai::Page;
using soutien::InstanceDemo;

namespace {

// Two tests drive a demo instance over HTTP. The first reads the capabilities' block, then varies
// a valid authorization request one field at a time to see which faults stay on a page and which
// are sent back to the return address, and finally uses up the password attempts of one pending
// request. The second reduces each answer of the token endpoint to a status and an OAuth error
// code, so that a refusal is compared as one pair. Each test has its own instance, so attempts
// counted in one don't reach the other.
std::string adresse_autorisation(const InstanceDemo& instance, const std::vector<std::pair<QString, QString>>& champs) {
    client::Params p(champs.begin(), champs.end());
    return (instance.adresse() + QStringLiteral("/oauth/autoriser/?") + QString::fromLatin1(client::encoder(p)))
        .toStdString();
}

// Every call draws a new PKCE pair and drops its verifier, so no code obtained from this request
// could be exchanged; the tests stop before that point. The state is fixed to let a redirection be
// checked for giving it back.
std::vector<std::pair<QString, QString>> demande_valide(const QString& retour) {
    return {{QStringLiteral("client_id"), QStringLiteral("mirevo-bureau")},
            {QStringLiteral("response_type"), QStringLiteral("code")},
            {QStringLiteral("redirect_uri"), retour},
            {QStringLiteral("scope"), QStringLiteral("lecture")},
            {QStringLiteral("state"), QStringLiteral("E1")},
            {QStringLiteral("code_challenge"), oauth::defi_pkce().challenge},
            {QStringLiteral("code_challenge_method"), QStringLiteral("S256")}};
}

// Works on its own copy, taken by value, and keeps the order of the fields. A key that isn't in
// the list changes nothing and adds nothing, so a misspelt one would send the valid request.
std::vector<std::pair<QString, QString>> avec(std::vector<std::pair<QString, QString>> champs, const QString& cle,
                                              const QString& valeur) {
    for (auto& [k, v] : champs)
        if (k == cle) v = valeur;
    return champs;
}

}  // namespace

TEST(PagesInstance, BlocDesCapacitesRefusEtEtapeDuMotDePasse) {
    InstanceDemo instance;
    // The block names the instance as the client reached it.
    const Page capacites =
        essai::obtenir(QStringLiteral("http://localhost:%1/api/v1/capacites/").arg(instance.port()).toStdString());
    const auto lu = json::lire(capacites.corps);
    // Stops the test here if the body isn't a JSON object, since the next lines dereference `lu`
    // and keep a reference into it.
    ASSERT_TRUE(lu && lu->is_object());
    const Json& oauth2 = (*lu)["oauth2"];
    EXPECT_EQ(oauth2.value("jeton", ""), "http://localhost:" + std::to_string(instance.port()) + "/oauth/jeton/");
    EXPECT_EQ(oauth2["clients"]["bureau"], "mirevo-bureau");
    EXPECT_EQ(oauth::adresses_sures(oauth2, QStringLiteral("http://localhost:%1").arg(instance.port())), oauth2);

    // Nothing has to listen on this port: the redirections are read from the `location` of the 302
    // and not followed.
    const QString retour = QStringLiteral("http://127.0.0.1:4321/retour");
    // Without a known client or its own return address: a page, never a redirection.
    for (const auto& [cle, valeur] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("client_id"), QStringLiteral("inconnu")},
             {QStringLiteral("redirect_uri"), QStringLiteral("https://ailleurs.example.org/retour")},
             {QStringLiteral("redirect_uri"), QStringLiteral("http://localhost:4321/retour")},
             {QStringLiteral("redirect_uri"), QStringLiteral("http://127.0.0.1:4321/retour/../vol")},
             {QStringLiteral("redirect_uri"), QStringLiteral("http://127.0.0.1:0/retour")}}) {
        // One field differs from a valid request in each case, so the 400 can only come from that
        // field. The last three addresses stay on the local machine and are still refused: another
        // name for the host, a path that climbs with `..`, and port 0.
        const Page p = essai::obtenir(adresse_autorisation(instance, avec(demande_valide(retour), cle, valeur)));
        EXPECT_EQ(p.statut, 400) << valeur.toStdString();
        EXPECT_TRUE(p.location.empty()) << valeur.toStdString();
    }
    // Other faults go back to the workstation, with the state.
    struct Cas {
        QString cle, valeur;
        const char* erreur;
    };
    // `avec` blanks the challenge instead of removing its pair. The scope case mixes `lecture`,
    // accepted alone in the valid request, with another word: the request is refused as a whole,
    // not narrowed to the known scope.
    for (const Cas& c : {Cas{QStringLiteral("response_type"), QStringLiteral("token"), "unsupported_response_type"},
                         Cas{QStringLiteral("code_challenge_method"), QStringLiteral("plain"), "invalid_request"},
                         Cas{QStringLiteral("code_challenge"), QString(), "invalid_request"},
                         Cas{QStringLiteral("scope"), QStringLiteral("lecture tout"), "invalid_scope"}}) {
        const Page p = essai::obtenir(adresse_autorisation(instance, avec(demande_valide(retour), c.cle, c.valeur)));
        EXPECT_EQ(p.statut, 302) << c.erreur;
        EXPECT_EQ(essai::parametre(p.location, QStringLiteral("error")).toStdString(), c.erreur);
        EXPECT_EQ(essai::parametre(p.location, QStringLiteral("state")), QStringLiteral("E1"));
    }

    // A wrong password shows the page again; the fifth ends the request as a refusal.
    const Page page = essai::obtenir(adresse_autorisation(instance, demande_valide(retour)));
    ASSERT_EQ(page.statut, 200);
    // Ties the posts below to this one page: they all carry the same `demande`, and the wrong
    // passwords add up on it.
    const QString demande = QString::fromStdString(essai::demande_de(page.corps));
    const std::string poste = (instance.adresse() + QStringLiteral("/oauth/autoriser/")).toStdString();
    // The account exists and the decision is to authorize, so the password is the only reason left
    // for a refusal.
    const client::Params mauvais = {{QStringLiteral("demande"), demande},
                                    {QStringLiteral("identifiant"), instance.identifiant()},
                                    {QStringLiteral("mot_de_passe"), QStringLiteral("pas le bon")},
                                    {QStringLiteral("decision"), QStringLiteral("autoriser")}};
    // Attempts 1 to 4 stay on the page with a 200; the fifth is posted after the loop because its
    // answer differs.
    for (int n = 1; n < 5; ++n) {
        const Page p = essai::poster(poste, mauvais);
        EXPECT_EQ(p.statut, 200);
        EXPECT_NE(p.corps.find("Identifiant ou mot de passe incorrect."), std::string::npos);
    }
    const Page derniere = essai::poster(poste, mauvais);
    EXPECT_EQ(derniere.statut, 302);
    EXPECT_EQ(essai::parametre(derniere.location, QStringLiteral("error")), QStringLiteral("access_denied"));
    EXPECT_EQ(essai::poster(poste, mauvais).statut, 400);  // that page is gone
}

TEST(PagesInstance, RefusDuPointDeJetons) {
    InstanceDemo instance;
    client::ClientApi client(instance.racine_api());
    const QString jeton = instance.adresse() + QStringLiteral("/oauth/jeton/");
    // Turns both outcomes into a pair. An accepted request gives {200, ""}, which no expectation
    // below matches, so it shows up as a plain difference. An `ErreurApi` whose body has no
    // `error` gives an empty text; other exceptions go through and fail the test.
    const auto refus = [&](const client::Params& champs) -> std::pair<int, std::string> {
        try {
            client.formulaire(jeton, champs);
            return {200, ""};
        } catch (const ErreurApi& e) {
            return {e.statut, e.corps.value("error", "")};
        }
    };
    // The code is invented as well, yet the answer is about the client: an unknown client is
    // reported ahead of a bad code, and with 401 where the other refusals here have 400.
    EXPECT_EQ(refus({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                     {QStringLiteral("code"), QStringLiteral("x")},
                     {QStringLiteral("client_id"), QStringLiteral("inconnu")}}),
              (std::pair<int, std::string>{401, "invalid_client"}));
    EXPECT_EQ(refus({{QStringLiteral("grant_type"), QStringLiteral("password")},
                     {QStringLiteral("client_id"), QStringLiteral("mirevo-bureau")}}),
              (std::pair<int, std::string>{400, "unsupported_grant_type"}));
    // Same grant with the known client, so that the code is now what gets refused.
    EXPECT_EQ(refus({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                     {QStringLiteral("code"), QStringLiteral("invente")},
                     {QStringLiteral("client_id"), QStringLiteral("mirevo-bureau")}}),
              (std::pair<int, std::string>{400, "invalid_grant"}));
    // A password sign-in's refresh token is not the OAuth client's.
    const Json paire = instance.connexion();
    // The token was really issued by this instance, a moment ago, which sets this case apart from
    // the invented code above even though the answer is the same.
    EXPECT_EQ(refus({{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                     {QStringLiteral("refresh_token"), json::chaine(paire["refresh"])},
                     {QStringLiteral("client_id"), QStringLiteral("mirevo-bureau")}}),
              (std::pair<int, std::string>{400, "invalid_grant"}));
    // Its answers are never kept by a cache.
    const Page p = essai::poster(jeton.toStdString(), {{QStringLiteral("client_id"), QStringLiteral("mirevo-bureau")}});
    // Posted without a `grant_type`, and through `essai::poster` because `refus` keeps only the
    // status and the error, not the cache header. The header is thus checked on an error answer.
    EXPECT_EQ(p.statut, 400);
    EXPECT_EQ(p.cache, "no-store");
}
