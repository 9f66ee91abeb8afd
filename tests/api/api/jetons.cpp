// CTest label: connexion
// Password sign-in, refresh with rotation, a refresh without network, revocation at logout, and
// the form post towards the instance's own host.
#include "api/client.h"
#include "api/oauth.h"
#include "serveur_reponses.h"
#include "soutien/serveur_brut.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace api::client;
using soutien::ServeurLocal;

namespace {

// Checks how a client obtains, renews, shares and revokes its token pair, and which failures end
// the session and which leave it standing. Most cases use the small token server below, which
// numbers the tokens it issues, so the expected names follow from the count of accepted refreshes:
// A1 and R1 at first, A2 and R2 after one. Others use a server with settable answers, or one that
// closes the connection without replying, to reach malformed answers and silence. Nearly every
// case then compares two things: the requests the server recorded and the pair the client still
// holds.
void repondre(httplib::Response& r, int statut, const std::string& corps) {
    r.status = statut;
    r.set_content(corps, "application/json");
}

// Token endpoints like the instance's: one account, refresh tokens rotated and spent once.
struct Serveur {
    ServeurLocal s;
    // Guards the current tokens and the counter, since the handlers run on server threads.
    std::mutex garde;
    std::string acces = "A1";
    std::string rafraichissement = "R1";
    // Number of the latest access token; it starts at 1 to match A1, so the first refresh issues
    // A2.
    int n = 1;
    // When false, a refresh renews the access token alone and the refresh token stays valid.
    bool tourner = true;

    Serveur() {
        s.serveur.Post("/api/v1/auth/token/", [this](const httplib::Request& q, httplib::Response& r) {
            const auto corps = json::lire(std::string_view(q.body));
            if (!corps || corps->value("username", "") != "prof@nord.example.org" ||
                corps->value("password", "") != "sésame") {
                repondre(r, 401, R"({"detail":"Aucun compte actif n'a été trouvé avec les identifiants fournis"})");
                return;
            }
            std::lock_guard v(garde);
            // Signing in hands out the current pair without advancing the counter, so a first
            // sign-in always gives A1 and R1.
            repondre(r, 200, R"({"access":")" + acces + R"(","refresh":")" + rafraichissement + R"("})");
        });
        s.serveur.Post("/api/v1/auth/token/refresh/", [this](const httplib::Request& q, httplib::Response& r) {
            const auto corps = json::lire(std::string_view(q.body));
            // Taken before the comparison, so that two refreshes with the same token cannot both
            // pass while rotation is on.
            std::lock_guard v(garde);
            // Only the current token passes: once R1 has been exchanged for R2, sending R1 again
            // gets the 401.
            if (!corps || corps->value("refresh", "") != rafraichissement) {
                repondre(r, 401, R"({"detail":"Le jeton est invalide ou expiré","code":"token_not_valid"})");
                return;
            }
            // With n at 1, this gives A2 and, when rotating, R2. If rotation is then switched off,
            // the next call gives A3 and leaves R2 current.
            ++n;
            acces = "A" + std::to_string(n);
            if (!tourner) {
                repondre(r, 200, R"({"access":")" + acces + R"("})");
                return;
            }
            rafraichissement = "R" + std::to_string(n);
            repondre(r, 200, R"({"access":")" + acces + R"(","refresh":")" + rafraichissement + R"("})");
        });
        s.serveur.Post("/api/v1/auth/token/revoquer/",
                       [](const httplib::Request&, httplib::Response& r) { repondre(r, 200, "{}"); });
        s.serveur.Post("/o/revoke_token/", [](const httplib::Request&, httplib::Response& r) { r.status = 200; });
        s.serveur.Post("/o/refus/",
                       [](const httplib::Request&, httplib::Response& r) { repondre(r, 400, R"({"error":"x"})"); });
        s.serveur.Get("/api/v1/moi/", [this](const httplib::Request& q, httplib::Response& r) {
            std::lock_guard v(garde);
            // Only the latest access token is accepted, so a client holding any other one gets a
            // 401 and has to refresh.
            if (q.get_header_value("Authorization") != "Bearer " + acces) {
                repondre(r, 401, R"({"detail":"Jeton expiré."})");
                return;
            }
            repondre(r, 200, R"({"identifiant":"prof@nord.example.org"})");
        });
        // Started last, so every route is in place before a request can arrive.
        s.demarrer();
    }
};

}  // namespace

TEST(Connexion, ParMotDePasse) {
    Serveur srv;
    ClientApi client(srv.s.racine());
    // Copied before the sign-in on purpose: the copy can only know A1 later if both clients share
    // one holder for the pair.
    ClientApi copie = client.copie();
    const Jetons j = client.connecter(QStringLiteral("prof@nord.example.org"), QStringLiteral("sésame"));
    EXPECT_EQ(j.acces, QStringLiteral("A1"));
    EXPECT_EQ(j.rafraichissement, QStringLiteral("R1"));
    EXPECT_EQ(j.type, QStringLiteral("jwt"));
    EXPECT_TRUE(j.portees.isEmpty());
    EXPECT_EQ(copie.jetons()->acces, QStringLiteral("A1"));  // the pair is shared
    EXPECT_EQ(copie.get(QStringLiteral("/moi/")), (Json{{"identifiant", "prof@nord.example.org"}}));
    const auto r = srv.s.recues();
    EXPECT_FALSE(r[0].a_entete("Authorization"));
    // Compared as parsed JSON, so the order of the two keys does not matter.
    EXPECT_EQ(json::lire(std::string_view(r[0].corps)),
              (Json{{"username", "prof@nord.example.org"}, {"password", "sésame"}}));
}

TEST(Connexion, RefuseeAvecLaPhraseDuServeur) {
    Serveur srv;
    // The client already holds R1, which this server would accept. If the sign-in's 401 were
    // treated as an expired session, a refresh would succeed, raise the count checked below and
    // replace "vieux".
    ClientApi client(srv.s.racine(), Jetons(QStringLiteral("vieux"), QStringLiteral("R1")));
    int perdues = 0;
    client.poser_sur_session_perdue([&] { ++perdues; });
    try {
        client.connecter(QStringLiteral("prof@nord.example.org"), QStringLiteral("faux"));
        FAIL();
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 401);
        EXPECT_EQ(e.message(), QStringLiteral("Aucun compte actif n'a été trouvé avec les identifiants fournis"));
    }
    EXPECT_EQ(perdues, 0);
    EXPECT_EQ(srv.s.nombre("/api/v1/auth/token/refresh/"), 0u);
    EXPECT_EQ(client.jetons()->acces, QStringLiteral("vieux"));
}

TEST(Connexion, ReponseSansJeton) {
    ServeurReponses srv;
    ClientApi client(srv.s.racine());
    // An empty token, an array wrapping an otherwise good object, a refresh token alone, and null:
    // each is valid JSON with status 200, so only the check for a token can refuse it.
    for (const char* corps : {R"({"access":""})", R"([{"access":"A"}])", R"({"refresh":"R"})", "null"}) {
        srv.poser("POST /api/v1/auth/token/", {200, corps});
        try {
            client.connecter(QStringLiteral("u"), QStringLiteral("p"));
            ADD_FAILURE() << corps;
        } catch (const ErreurApi& e) {
            EXPECT_EQ(e.statut, 0) << corps;
            EXPECT_EQ(e.message(), QStringLiteral("Réponse de connexion illisible : pas de jeton.")) << corps;
        }
    }
    // A sign-in page served with status 200 is no token either, and no crash.
    srv.poser("POST /api/v1/auth/token/", {200, "<html>Connexion au réseau</html>", "text/html"});
    EXPECT_THROW(client.connecter(QStringLiteral("u"), QStringLiteral("p")), ReponseIllisible);
    // Without refresh token: a pair that cannot be refreshed, and nothing is sent for it.
    srv.poser("POST /api/v1/auth/token/", {200, R"({"access":"A9"})"});
    const Jetons j = client.connecter(QStringLiteral("u"), QStringLiteral("p"));
    EXPECT_TRUE(j.rafraichissement.isEmpty());
    srv.s.oublier();
    // No refresh token gives an empty result here and false from rafraichir, not an exception.
    EXPECT_EQ(client.demander_jetons(), std::nullopt);
    EXPECT_FALSE(client.rafraichir());
    EXPECT_TRUE(srv.s.recues().empty());
}

TEST(Rafraichissement, RotationEtAnnonce) {
    Serveur srv;
    ClientApi client(srv.s.racine());
    client.connecter(QStringLiteral("prof@nord.example.org"), QStringLiteral("sésame"));
    std::vector<QString> annonces;
    client.poser_sur_nouveaux_jetons([&](const Jetons& j) { annonces.push_back(j.rafraichissement); });
    EXPECT_TRUE(client.rafraichir());  // no argument: the current pair
    EXPECT_EQ(client.jetons()->acces, QStringLiteral("A2"));
    EXPECT_EQ(client.jetons()->rafraichissement, QStringLiteral("R2"));
    EXPECT_EQ(annonces, std::vector<QString>{QStringLiteral("R2")});

    // A pair older than the current one: the current one serves, nothing is sent.
    const PaireJetons ancienne = std::make_shared<const Jetons>(QStringLiteral("A1"), QStringLiteral("R1"));
    const size_t avant = srv.s.recues().size();
    EXPECT_TRUE(client.rafraichir(ancienne));
    EXPECT_EQ(srv.s.recues().size(), avant);

    // An answer without `refresh` keeps the refresh token just used.
    srv.tourner = false;
    // The server's counter goes from 2 to 3, hence A3, while R2 is carried over from the current
    // pair.
    EXPECT_TRUE(client.rafraichir());
    EXPECT_EQ(client.jetons()->acces, QStringLiteral("A3"));
    EXPECT_EQ(client.jetons()->rafraichissement, QStringLiteral("R2"));

    // A callback that throws does not undo the refresh.
    client.poser_sur_nouveaux_jetons([](const Jetons&) { throw Erreur(QStringLiteral("Trousseau fermé.")); });
    // The new pair stays installed although storing it failed; R1 is long spent, and losing A4
    // here would cost a working session.
    EXPECT_TRUE(client.rafraichir());
    EXPECT_EQ(client.jetons()->acces, QStringLiteral("A4"));
}

TEST(Rafraichissement, RefusParLeServeurPerdLaConnexion) {
    Serveur srv;
    // This refresh token is not the server's R1, so every refresh is refused.
    ClientApi client(srv.s.racine(), Jetons(QStringLiteral("A0"), QStringLiteral("R-perime")));
    int annonces = 0;
    int perdues = 0;
    client.poser_sur_nouveaux_jetons([&](const Jetons&) { ++annonces; });
    client.poser_sur_session_perdue([&] { ++perdues; });
    const PaireJetons avant = client.jetons();
    EXPECT_FALSE(client.rafraichir());
    // Compares shared pointers, so the pair must be the very same object and not just an equal
    // one.
    EXPECT_EQ(client.jetons(), avant);
    EXPECT_EQ(annonces, 0);
    try {
        // A0 gets a 401, the refresh that follows is refused too, and the caller sees the 401 as
        // ErreurApi.
        client.get(QStringLiteral("/moi/"));
        FAIL();
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 401);
    }
    // One announcement in total for the direct refresh and the failed request together.
    EXPECT_EQ(perdues, 1);
}

TEST(Rafraichissement, SansReponseResteConnecteEtHorsLigne) {
    // The instance refuses the old access token, then goes away while the refresh is asked.
    soutien::ServeurBrut srv([](soutien::ServeurBrut&, int fd, const QByteArray& requete) {
        if (requete.startsWith("GET /api/v1/eleves/")) {
            // A complete 401 with its two-byte body, then a close, so the client has a real
            // refusal in hand before its refresh goes unanswered.
            soutien::ServeurBrut::ecrire(
                fd, "HTTP/1.1 401 Unauthorized\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
        }
        // The refresh request gets no answer: the connection is closed.
    });
    ClientApi client(QString::fromLatin1(srv.adresse()) + QStringLiteral("/api/v1"),
                     Jetons(QStringLiteral("A0"), QStringLiteral("R1")));
    int perdues = 0;
    int annonces = 0;
    client.poser_sur_session_perdue([&] { ++perdues; });
    client.poser_sur_nouveaux_jetons([&](const Jetons&) { ++annonces; });
    const PaireJetons avant = client.jetons();
    EXPECT_THROW(client.get(QStringLiteral("/eleves/")), HorsLigne);
    // The handler answers only requests that start with GET, so this HorsLigne comes from the
    // write itself going unanswered, not from a refused token.
    EXPECT_THROW(client.post(QStringLiteral("/eleves/"), Json::object()), HorsLigne);  // a write would be queued
    EXPECT_THROW(client.rafraichir(), HorsLigne);
    // Silence is no refusal: the session is not reported lost, and the pair is kept for when the
    // network returns.
    EXPECT_EQ(perdues, 0);
    EXPECT_EQ(annonces, 0);
    EXPECT_EQ(client.jetons(), avant);

    // A stream meets the same.
    EXPECT_THROW(client.lignes(QStringLiteral("/eleves/"), {}, [](const QByteArray&) { return true; }), HorsLigne);
    EXPECT_EQ(perdues, 0);
}

TEST(Rafraichissement, PaireOAuthSansDescriptionPasseParLeRafraichissementJwt) {
    Serveur srv;
    // The pair is marked oauth2, but client.oauth2 is left unset, so there is no OAuth token
    // address to use and the refresh goes to the JWT endpoint. The new pair takes the jwt type
    // with it.
    ClientApi client(srv.s.racine(), Jetons(QStringLiteral("A1"), QStringLiteral("R1"), QStringLiteral("oauth2")));
    EXPECT_TRUE(client.rafraichir());
    EXPECT_EQ(srv.s.nombre("/api/v1/auth/token/refresh/"), 1u);
    EXPECT_EQ(client.jetons()->type, QStringLiteral("jwt"));
}

TEST(Rafraichissement, PaireOAuthParLeJetonDeLInstance) {
    ServeurReponses srv;
    srv.poser("POST /o/token/", {200, R"({"access_token":"OA2","refresh_token":"OR2","scope":"lecture  ecriture"})"});
    ClientApi client(srv.s.racine(), Jetons(QStringLiteral("OA1"), QStringLiteral("OR1"), QStringLiteral("oauth2")));
    client.oauth2 = Json{{"jeton", (srv.s.adresse() + QStringLiteral("/o/token/")).toStdString()}};
    client.client_id = QStringLiteral("cli-1");
    // Not given the refresh grant: the pair cannot be refreshed, and nothing is sent.
    EXPECT_FALSE(client.rafraichir());
    EXPECT_TRUE(srv.s.recues().empty());
    EXPECT_EQ(client.jetons()->acces, QStringLiteral("OA1"));
    // The refresh function is handed to the client from outside; the call above, made with the
    // address and client_id already set, shows that those two alone are not enough.
    client.rafraichir_oauth = api::oauth::rafraichir;
    EXPECT_TRUE(client.rafraichir());
    EXPECT_EQ(client.jetons()->acces, QStringLiteral("OA2"));
    EXPECT_EQ(client.jetons()->rafraichissement, QStringLiteral("OR2"));
    EXPECT_EQ(client.jetons()->type, QStringLiteral("oauth2"));
    EXPECT_EQ(client.jetons()->portees, (QStringList{"lecture", "ecriture"}));
    const auto r = srv.s.recues();
    // A single request, which confirms that the attempt made without the function sent nothing.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].corps, "grant_type=refresh_token&refresh_token=OR1&client_id=cli-1");
    EXPECT_EQ(r[0].entete("Content-Type"), "application/x-www-form-urlencoded");
}

TEST(Revocation, SelonLaPaireEtCeQueLInstanceSert) {
    Serveur srv;
    ClientApi client(srv.s.racine(), Jetons(QStringLiteral("A1"), QStringLiteral("R1")));
    // For a JWT pair the argument decides: false sends nothing, true posts the refresh token to
    // the revocation path.
    client.revoquer(false);
    EXPECT_TRUE(srv.s.recues().empty());
    client.revoquer(true);
    ASSERT_EQ(srv.s.nombre("/api/v1/auth/token/revoquer/"), 1u);
    EXPECT_EQ(json::lire(std::string_view(srv.s.recues()[0].corps)), (Json{{"refresh", "R1"}}));
    // The refresh token travels in the body alone, without the access token.
    EXPECT_FALSE(srv.s.recues()[0].a_entete("Authorization"));
    EXPECT_EQ(client.jetons()->acces, QStringLiteral("A1"));  // the pair is left as it was

    // OAuth pair: the form of RFC 7009 to the declared address, only when it is on the instance.
    srv.s.oublier();
    ClientApi oauth(srv.s.racine(), Jetons(QStringLiteral("OA"), QStringLiteral("OR"), QStringLiteral("oauth2")));
    oauth.client_id = QStringLiteral("cli-1");
    // This call and the next two must send nothing: first no address at all, then https on another
    // host, then plain http on another host.
    oauth.revoquer(true);  // no `revoquer` declared
    oauth.oauth2 = Json{{"revoquer", "https://ailleurs.example.org/o/revoke_token/"}};
    oauth.revoquer(true);
    oauth.oauth2 = Json{{"revoquer", "http://192.168.1.20/o/revoke_token/"}};
    oauth.revoquer(true);
    EXPECT_TRUE(srv.s.recues().empty());
    oauth.oauth2 = Json{{"revoquer", (srv.s.adresse() + QStringLiteral("/o/revoke_token/")).toStdString()}};
    // No argument is given here: for an OAuth pair, an accepted declared address is enough to send
    // the request.
    oauth.revoquer();
    ASSERT_EQ(srv.s.recues().size(), 1u);
    // The refresh token OR is the one revoked, not the access token OA.
    EXPECT_EQ(srv.s.recues()[0].corps, "token=OR&token_type_hint=refresh_token&client_id=cli-1");
    oauth.oauth2 = Json{{"revoquer", (srv.s.adresse() + QStringLiteral("/o/refus/")).toStdString()}};
    // This endpoint answers 400; the refusal is swallowed, so a logout is never stopped by it.
    EXPECT_NO_THROW(oauth.revoquer());

    // Nothing to revoke, or no network: silent.
    ClientApi sans(srv.s.racine(), Jetons(QStringLiteral("A")));
    srv.s.oublier();
    sans.revoquer(true);
    EXPECT_TRUE(srv.s.recues().empty());
    // Nothing listens on this port, so the connection fails at once, and revoquer must stay silent
    // about that too.
    ClientApi ferme(QStringLiteral("http://127.0.0.1:") + QString::number(soutien::port_ferme()) +
                        QStringLiteral("/api/v1"),
                    Jetons(QStringLiteral("A"), QStringLiteral("R")));
    EXPECT_NO_THROW(ferme.revoquer(true));
}

TEST(Formulaire, SeulementVersLHoteDeLInstance) {
    ServeurReponses srv;
    srv.poser("POST /o/token/", {200, R"({"ok":true})"});
    // A second server on the same host with another port, to show which part of the address is
    // compared.
    ServeurReponses autre_port;
    autre_port.poser("POST /o/token/", {200, R"({"autre":true})"});
    ClientApi client(srv.s.racine(), Jetons(QStringLiteral("A1")));
    client.ecole = QStringLiteral("E1");
    const Params champs = {{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                           {QStringLiteral("code"), QStringLiteral("a+b c")}};
    EXPECT_EQ(client.formulaire(srv.s.adresse() + QStringLiteral("/o/token/"), champs), (Json{{"ok", true}}));
    // The port is not compared.
    EXPECT_EQ(client.formulaire(autre_port.s.adresse() + QStringLiteral("/o/token/"), champs), (Json{{"autre", true}}));
    const auto r = srv.s.recues();
    ASSERT_EQ(r.size(), 1u);
    // The plus sign inside the value becomes %2B and the space becomes +; left alone, the plus
    // would be read back as a space.
    EXPECT_EQ(r[0].corps, "grant_type=authorization_code&code=a%2Bb+c");
    // Although the client has a school and a token set, the form carries neither a query string
    // nor an Authorization header.
    EXPECT_EQ(r[0].requete, "");
    EXPECT_FALSE(r[0].a_entete("Authorization"));
    // The first address reaches the same machine but is still refused: host names are compared as
    // written, so localhost does not match 127.0.0.1. The ftp address has the right host and fails
    // on its scheme.
    for (const QString& refusee : {srv.s.adresse(QStringLiteral("localhost")) + QStringLiteral("/o/token/"),
                                   QStringLiteral("https://ailleurs.example.org/o/token/"),
                                   QStringLiteral("ftp://127.0.0.1/o/token/"), QString()}) {
        try {
            client.formulaire(refusee, champs);
            ADD_FAILURE() << refusee.toStdString();
        } catch (const ErreurApi& e) {
            EXPECT_EQ(e.statut, 0);
            EXPECT_EQ(e.message(),
                      QStringLiteral(
                          "Adresse d'autorisation refusée : elle n'est pas sur l'établissement, ou pas chiffrée."));
        }
    }
    // Each server still counts only its one accepted post, so no refused address led to a request
    // on either.
    EXPECT_EQ(srv.s.recues().size(), 1u);
    EXPECT_EQ(autre_port.s.recues().size(), 1u);
}
