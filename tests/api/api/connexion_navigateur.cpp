// CTest label: oauth
// The browser sign-in against the demo instance, the browser played by HTTP requests: the whole
// flow, a foreign return, a refusal in the browser, the PKCE check made by the instance, the
// refresh grant and the revocation.
#include "api/client.h"
#include "api/instance.h"
#include "api/oauth.h"
#include "soutien/instance_demo.h"
#include "soutien/navigateur.h"

#include <gtest/gtest.h>

using namespace api;
using client::ClientApi;
using essai::Navigateur;
using soutien::InstanceDemo;

namespace {

struct Connexion {
    InstanceDemo instance;
    ClientApi client{instance.racine_api()};
    Json oauth2;
    QString client_id;

    Connexion() {
        const capacites::Capacites c = api::instance::lire_capacites(client);
        oauth2 = oauth::adresses_sures(c.oauth2, instance.adresse());
        client_id = c.client_oauth2();
    }
    Navigateur navigateur(Navigateur::Geste geste) const {
        return Navigateur(geste, instance.identifiant().toStdString(), instance.mot_de_passe().toStdString());
    }
};

}  // namespace

TEST(ConnexionNavigateur, ConnexionRafraichissementEtRevocation) {
    Connexion cx;
    ASSERT_FALSE(cx.oauth2.empty());  // declared, on the instance's host
    ASSERT_EQ(cx.client_id, QStringLiteral("mirevo-bureau"));

    Navigateur nav = cx.navigateur(Navigateur::Geste::autoriser);
    const client::Jetons paire = oauth::autoriser(cx.client, cx.oauth2, cx.client_id, nav.ouvreur(), 30.0);
    const Navigateur::Vu vu = nav.attendre();
    EXPECT_EQ(paire.type, QStringLiteral("oauth2"));
    EXPECT_EQ(paire.portees, (QStringList{"lecture", "ecriture"}));
    EXPECT_FALSE(paire.acces.isEmpty());
    EXPECT_FALSE(paire.rafraichissement.isEmpty());
    // What the browser went through: the page, the consent, the redirection, the return page.
    EXPECT_EQ(essai::parametre(vu.adresse, QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    EXPECT_EQ(vu.page.statut, 200);
    EXPECT_NE(vu.page.corps.find("Autoriser"), std::string::npos);
    EXPECT_EQ(vu.consentement.statut, 302);
    EXPECT_TRUE(QString::fromStdString(vu.consentement.location).startsWith(QStringLiteral("http://127.0.0.1:")));
    ASSERT_EQ(vu.retours.size(), 1u);
    EXPECT_EQ(QByteArray::fromStdString(vu.retours[0].corps), oauth::PAGE_RETOUR);

    cx.client.poser_jetons(paire);
    EXPECT_TRUE(cx.client.get(QStringLiteral("/moi/")).contains("utilisateur"));

    // The refresh grant, by the client's own refresh road for an OAuth pair: rotated, scopes kept.
    cx.client.oauth2 = cx.oauth2;
    cx.client.client_id = cx.client_id;
    ASSERT_TRUE(cx.client.rafraichir());
    const client::PaireJetons seconde = cx.client.jetons();
    EXPECT_EQ(seconde->type, QStringLiteral("oauth2"));
    EXPECT_NE(seconde->acces, paire.acces);
    EXPECT_NE(seconde->rafraichissement, paire.rafraichissement);
    EXPECT_EQ(seconde->portees, paire.portees);
    // Another client's identifier gets nothing.
    ClientApi intrus(cx.instance.racine_api(), *seconde);
    EXPECT_FALSE(oauth::rafraichir(intrus, cx.oauth2, QStringLiteral("mirevo-mobile")));
    // A revocation sent under another client's identifier is ignored...
    intrus.client_id = QStringLiteral("mirevo-mobile");
    intrus.oauth2 = cx.oauth2;
    intrus.revoquer();
    EXPECT_TRUE(cx.client.get(QStringLiteral("/moi/")).contains("utilisateur"));

    // ...the client's own ends the whole sign-in, its access token with it.
    cx.client.revoquer();
    EXPECT_FALSE(oauth::rafraichir(cx.client, cx.oauth2, cx.client_id));
    try {
        cx.client.get(QStringLiteral("/moi/"));
        ADD_FAILURE() << "access token still accepted after revocation";
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 401);
    }

    // A spent refresh token gets nothing any more; since it may be a stolen copy, it also ends the
    // sign-in it was rotated in.
    Navigateur nav2 = cx.navigateur(Navigateur::Geste::autoriser);
    const client::Jetons neuve = oauth::autoriser(cx.client, cx.oauth2, cx.client_id, nav2.ouvreur(), 30.0);
    nav2.attendre();
    cx.client.poser_jetons(neuve);
    ASSERT_TRUE(cx.client.rafraichir());
    ClientApi attarde(cx.instance.racine_api(), neuve);
    EXPECT_FALSE(oauth::rafraichir(attarde, cx.oauth2, cx.client_id));
    EXPECT_FALSE(oauth::rafraichir(cx.client, cx.oauth2, cx.client_id));
}

TEST(ConnexionNavigateur, RetourEtrangerIgnoreEtRefusDansLeNavigateur) {
    Connexion cx;
    {
        Navigateur nav = cx.navigateur(Navigateur::Geste::etranger_puis_autoriser);
        const client::Jetons paire = oauth::autoriser(cx.client, cx.oauth2, cx.client_id, nav.ouvreur(), 30.0);
        EXPECT_TRUE(paire.presents());
        const Navigateur::Vu vu = nav.attendre();
        ASSERT_EQ(vu.retours.size(), 2u);
        EXPECT_EQ(QByteArray::fromStdString(vu.retours[0].corps), oauth::PAGE_IGNOREE);
        EXPECT_EQ(QByteArray::fromStdString(vu.retours[1].corps), oauth::PAGE_RETOUR);
    }
    {
        // Only a foreign return came, then the person gave up: it is told as a mismatch.
        oauth::Annulation annulation;
        Navigateur nav = cx.navigateur(Navigateur::Geste::etranger_seulement);
        nav.apres_l_etranger([&] { annulation.annuler(); });
        try {
            oauth::autoriser(cx.client, cx.oauth2, cx.client_id, nav.ouvreur(), 30.0, &annulation);
            ADD_FAILURE() << "a foreign return was accepted";
        } catch (const ErreurApi& e) {
            EXPECT_EQ(e.statut, 400);
            EXPECT_EQ(e.message(), QStringLiteral("La réponse ne correspond pas à la demande (state)."));
        }
    }
    {
        Navigateur nav = cx.navigateur(Navigateur::Geste::refuser);
        try {
            oauth::autoriser(cx.client, cx.oauth2, cx.client_id, nav.ouvreur(), 30.0);
            ADD_FAILURE() << "a refusal was taken for a sign-in";
        } catch (const ErreurApi& e) {
            EXPECT_EQ(e.statut, 400);
            EXPECT_EQ(e.message(), QStringLiteral("L'instance a refusé l'autorisation : access_denied"));
        }
        EXPECT_EQ(nav.attendre().consentement.statut, 302);
    }
}

TEST(ConnexionNavigateur, LInstanceVerifieLeVerificateurPkce) {
    Connexion cx;
    // The flow by hand, so that the code can be presented as an attacker would.
    const auto code_obtenu = [&](const oauth::Pkce& pkce, QString& redirect_uri) {
        const QString state = oauth::etat_aleatoire();
        oauth::ServeurDeRetour serveur(state);
        redirect_uri = serveur.redirect_uri();
        Navigateur nav = cx.navigateur(Navigateur::Geste::autoriser);
        const QString url = oauth::url_autorisation(cx.oauth2, cx.client_id, redirect_uri, pkce.challenge, state);
        std::thread fil([ouvrir = nav.ouvreur(), url] { ouvrir(url); });
        const oauth::Retour r = serveur.attendre(30.0);
        fil.join();
        EXPECT_EQ(r.state, state);
        return r.code;
    };
    const auto refus = [&](const QString& code, const QString& verifier, const QString& redirect_uri) {
        try {
            oauth::echanger(cx.client, cx.oauth2, cx.client_id, code, verifier, redirect_uri);
            return QStringLiteral("accepté");
        } catch (const ErreurApi& e) {
            EXPECT_EQ(e.statut, 400);
            return e.message();
        }
    };

    const oauth::Pkce pkce = oauth::defi_pkce();
    QString redirect_uri;
    const QString code = code_obtenu(pkce, redirect_uri);
    ASSERT_FALSE(code.isEmpty());
    EXPECT_EQ(refus(code, oauth::defi_pkce().verifier, redirect_uri),
              QStringLiteral("Le vérificateur PKCE ne correspond pas au défi de la demande."));
    // The code served once, even to a wrong verifier.
    EXPECT_EQ(refus(code, pkce.verifier, redirect_uri),
              QStringLiteral("Code d'autorisation inconnu, expiré ou déjà utilisé."));

    // A good exchange, then the same code presented again: refused, and the sign-in it opened ends.
    const oauth::Pkce autre = oauth::defi_pkce();
    const QString second = code_obtenu(autre, redirect_uri);
    const client::Jetons paire =
        oauth::echanger(cx.client, cx.oauth2, cx.client_id, second, autre.verifier, redirect_uri);
    EXPECT_TRUE(paire.presents());
    EXPECT_EQ(refus(second, autre.verifier, redirect_uri),
              QStringLiteral("Code d'autorisation inconnu, expiré ou déjà utilisé."));
    ClientApi rejoue(cx.instance.racine_api(), paire);
    EXPECT_FALSE(oauth::rafraichir(rejoue, cx.oauth2, cx.client_id));

    // Another return address than the one the code was given for; then a code left a minute.
    const oauth::Pkce troisieme = oauth::defi_pkce();
    const QString code3 = code_obtenu(troisieme, redirect_uri);
    EXPECT_EQ(refus(code3, troisieme.verifier, QStringLiteral("http://127.0.0.1:1/retour")),
              QStringLiteral("Le code d'autorisation n'a pas été délivré pour ce client ou cette adresse de retour."));
    const QString code4 = code_obtenu(troisieme, redirect_uri);
    cx.instance.avancer_horloge(61000);
    EXPECT_EQ(refus(code4, troisieme.verifier, redirect_uri),
              QStringLiteral("Code d'autorisation inconnu, expiré ou déjà utilisé."));
}
