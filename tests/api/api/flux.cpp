// CTest label: oauth
// The sign-in's own refusals, before and after the browser, and what the code exchange sends and
// accepts, against a small server playing the token endpoint.
#include "api/oauth.h"
#include "soutien/serveur_local.h"

#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace api;
using client::ClientApi;
using soutien::ServeurLocal;

namespace {

// Drives the browser sign-in, the code exchange and the refresh, and checks what each sends,
// returns or throws. The authorisation cases need nothing listening at the instance's address,
// because an opener callback stands in for the browser and either does nothing, cancels, or calls
// the return address itself. The exchange and refresh cases talk to a local server that records
// its requests, so they can compare exact form bodies and also show that nothing was sent.
// Refusals arrive as ErreurApi, with statut 0 when the client itself refuses; silence, a timeout
// or a cancellation arrives as HorsLigne.
const QString REFUSEE =
    QStringLiteral("Adresse d'autorisation refusée : elle n'est pas sur l'établissement, ou pas chiffrée.");

// An opener that only notes it was called (on its own thread), and can do one thing then.
struct Ouvreur {
    // Atomic because the opener increments it on its own thread while the test reads it.
    std::shared_ptr<std::atomic<int>> appels = std::make_shared<std::atomic<int>>(0);
    // Must be set before fonction() is called, since that call copies it; left empty, the opener
    // only counts.
    std::function<void()> ensuite;
    oauth::Ouvreur fonction() const {
        // Captures copies rather than this, so a temporary such as Ouvreur().fonction() may be
        // destroyed while its function lives on, and a late opener thread still has a valid
        // counter.
        return [appels = appels, ensuite = ensuite](const QString&) {
            ++*appels;
            if (ensuite) ensuite();
        };
    }
};

}  // namespace

TEST(Autoriser, AdresseRefuseeAvantToutNavigateur) {
    ClientApi client(QStringLiteral("http://127.0.0.1:8765/api/v1"));
    // One case for each way an address can fail: key absent, empty text, wrong JSON type, a scheme
    // that is not HTTP, plain http to another host, https to another host, and text that is no
    // URL.
    const Json adresses[] = {nullptr,
                             "",
                             false,
                             "ftp://127.0.0.1:8765/oauth/autoriser/",
                             "http://192.168.1.20/oauth/autoriser/",
                             "https://autre.example.org/oauth/autoriser/",
                             "pas une adresse"};
    for (const Json& adresse : adresses) {
        Json oauth2 = {{"jeton", "http://127.0.0.1:8765/oauth/jeton/"}};
        // The null entry stands for a missing key; it is not sent as a JSON null.
        if (!adresse.is_null()) oauth2["autoriser"] = adresse;
        Ouvreur ouvreur;
        try {
            oauth::autoriser(client, oauth2, QStringLiteral("c"), ouvreur.fonction(), 30.0);
            ADD_FAILURE() << adresse.dump();
        } catch (const ErreurApi& e) {
            EXPECT_EQ(e.statut, 0);
            EXPECT_EQ(e.message(), REFUSEE);
        }
        EXPECT_EQ(ouvreur.appels->load(), 0) << adresse.dump();
    }
}

TEST(Autoriser, SansRetourDuNavigateurOuAnnule) {
    ClientApi client(QStringLiteral("http://127.0.0.1:8765/api/v1"));
    const Json oauth2 = {{"autoriser", "http://127.0.0.1:8765/oauth/autoriser/"},
                         {"jeton", "http://127.0.0.1:8765/oauth/jeton/"}};
    try {
        // The opener never calls the return address, so the 0.4 second limit has to end the wait.
        oauth::autoriser(client, oauth2, QStringLiteral("c"), Ouvreur().fonction(), 0.4);
        ADD_FAILURE();
    } catch (const HorsLigne& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Aucune réponse du navigateur dans le délai."));
    }
    // The person gives up while the browser is open (here as soon as it is asked to open).
    oauth::Annulation annulation;
    Ouvreur ouvreur;
    ouvreur.ensuite = [&annulation] { annulation.annuler(); };
    try {
        // With a limit of 300 seconds, only the cancellation can end this quickly; the message
        // then tells it apart from the timeout above.
        oauth::autoriser(client, oauth2, QStringLiteral("c"), ouvreur.fonction(), 300.0, &annulation);
        ADD_FAILURE();
    } catch (const HorsLigne& e) {
        EXPECT_EQ(e.message(), QStringLiteral("La connexion par le navigateur a été annulée."));
    }
    EXPECT_EQ(ouvreur.appels->load(), 1);
    // The same from the waiting thread itself: what runs between two polls presses "cancel".
    oauth::Annulation sur_place;
    // A plain int is enough, because the callback runs on the thread that is waiting in autoriser,
    // which is this one.
    int tours = 0;
    try {
        oauth::autoriser(client, oauth2, QStringLiteral("c"), Ouvreur().fonction(), 300.0, &sur_place, [&] {
            if (++tours == 3) sur_place.annuler();
        });
        ADD_FAILURE();
    } catch (const HorsLigne& e) {
        EXPECT_EQ(e.message(), QStringLiteral("La connexion par le navigateur a été annulée."));
    }
    // Exactly three: the callback is not run again once its third turn has cancelled.
    EXPECT_EQ(tours, 3);
}

TEST(Autoriser, ErreurEtCodeRenvoyesEnsemble) {
    ClientApi client(QStringLiteral("http://127.0.0.1:8765/api/v1"));
    const Json oauth2 = {{"autoriser", "http://127.0.0.1:8765/oauth/autoriser/"},
                         {"jeton", "http://127.0.0.1:8765/oauth/jeton/"}};
    // The opener plays an instance that sends the browser back with a long error and a code. Its
    // thread is never joined by the flow: the test waits for it, so that it never outlives the test.
    auto fini = std::make_shared<std::atomic<bool>>(false);
    // Reads the return address and the state out of the authorisation URL, as an instance would,
    // then calls that address with both a code and an error.
    const oauth::Ouvreur ouvrir = [fini](const QString& adresse) {
        const QUrlQuery q(QUrl(adresse).query());
        // The address is percent-encoded inside the query; it must be decoded before QUrl can read
        // its port below.
        const QString retour = q.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
        const QString state = q.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        const QUrl cible(retour);
        httplib::Client c("127.0.0.1", cible.port());
        c.set_read_timeout(5);
        // The path is already written out in full, so httplib must send it as it stands.
        c.set_url_encode(false);
        const std::string erreur(200, 'x');
        c.Get(("/retour?code=C&state=" + state.toStdString() + "&error=" + erreur).c_str());
        // Set only after Get has returned, so seeing true means the opener has finished its
        // request.
        fini->store(true);
    };
    try {
        oauth::autoriser(client, oauth2, QStringLiteral("c"), ouvrir, 30.0);
        ADD_FAILURE();
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 400);
        // The error wins over the code that came with it, and its 200 characters are cut to 80 in
        // the message.
        EXPECT_EQ(e.message(), QStringLiteral("L'instance a refusé l'autorisation : ") + QString(80, u'x'));
    }
    // Waits at most 1000 times 10 ms, about ten seconds, so a stuck opener fails the test instead
    // of hanging it.
    for (int i = 0; i < 1000 && !fini->load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fini->load());
}

TEST(Echanger, ChampsEnvoyesEtReponseSansJetonRefusee) {
    ServeurLocal srv;
    // Index of the body the endpoint will serve next; atomic because the handler reads it on a
    // server thread.
    std::atomic<int> forme{0};
    srv.serveur.Post("/o/token/", [&](const httplib::Request&, httplib::Response& r) {
        // Body 0 is a full answer, 1 has the access token alone, and 2 to 5 hold no usable access
        // token.
        static const char* const corps[] = {
            R"({"access_token":"A","refresh_token":"R","scope":"lecture  ecriture","token_type":"Bearer"})",
            R"({"access_token":"A2"})",
            R"({"token_type":"Bearer","refresh_token":"R"})",
            R"({"access_token":""})",
            R"([])",
            R"(null)",
        };
        r.status = 200;
        r.set_content(corps[forme.load()], "application/json");
    });
    srv.serveur.Post("/o/refus/", [](const httplib::Request&, httplib::Response& r) {
        r.status = 400;
        r.set_content(R"({"error":"invalid_grant","detail":"Code refusé."})", "application/json");
    });
    srv.demarrer();
    ClientApi client(srv.racine());
    const Json oauth2 = {{"jeton", (srv.adresse() + QStringLiteral("/o/token/")).toStdString()}};
    const auto echanger = [&] {
        return oauth::echanger(client, oauth2, QStringLiteral("cli"), QStringLiteral("le code"),
                               QStringLiteral("verif"), QStringLiteral("http://127.0.0.1:4321/retour"));
    };

    const client::Jetons paire = echanger();
    EXPECT_EQ(paire.type, QStringLiteral("oauth2"));
    EXPECT_EQ(paire.acces, QStringLiteral("A"));
    EXPECT_EQ(paire.rafraichissement, QStringLiteral("R"));
    // The scope text has two spaces between its words; splitting it must not yield an empty third
    // entry.
    EXPECT_EQ(paire.portees, (QStringList{"lecture", "ecriture"}));
    const auto recues = srv.recues();
    ASSERT_EQ(recues.size(), 1u);
    // Compared as raw text, so field order and form encoding both count: the space in "le code"
    // becomes +, and the colon and slashes of the return address become %3A and %2F.
    EXPECT_EQ(recues[0].corps, "grant_type=authorization_code&code=le+code&redirect_uri=http%3A%2F%2F127.0.0.1%3A4321"
                               "%2Fretour&client_id=cli&code_verifier=verif");
    EXPECT_EQ(recues[0].entete("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_FALSE(recues[0].a_entete("Authorization"));

    forme = 1;
    const client::Jetons sans_rafraichissement = echanger();
    EXPECT_TRUE(sans_rafraichissement.rafraichissement.isEmpty());
    EXPECT_TRUE(sans_rafraichissement.portees.isEmpty());

    // A success without an access token is refused in words, whatever its shape.
    for (int f = 2; f <= 5; ++f) {
        // In turn: no access_token key, an empty one, an array, and null. The last two are valid
        // JSON but not objects, so a key lookup must not be tried on them blindly.
        forme = f;
        try {
            echanger();
            ADD_FAILURE() << f;
        } catch (const ErreurApi& e) {
            // The server answered 200, yet statut is 0, because the refusal is the client's own.
            EXPECT_EQ(e.statut, 0) << f;
            EXPECT_EQ(e.message(), QStringLiteral("Réponse d'autorisation illisible : pas de jeton d'accès.")) << f;
        }
    }

    try {
        oauth::echanger(client, Json{{"jeton", (srv.adresse() + QStringLiteral("/o/refus/")).toStdString()}},
                        QStringLiteral("cli"), QStringLiteral("c"), QStringLiteral("v"), QStringLiteral("r"));
        ADD_FAILURE();
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 400);
        // The sentence comes from "detail", not from the "invalid_grant" code beside it.
        EXPECT_EQ(e.message(), QStringLiteral("Code refusé."));
    }
    // An endpoint off the instance is refused before anything is sent.
    srv.oublier();
    EXPECT_THROW(oauth::echanger(client, Json{{"jeton", "https://ailleurs.example.org/o/token/"}},
                                 QStringLiteral("cli"), QStringLiteral("c"), QStringLiteral("v"), QStringLiteral("r")),
                 ErreurApi);
    EXPECT_TRUE(srv.recues().empty());
}

TEST(Rafraichir, SansJetonRefusOuSilence) {
    ServeurLocal srv;
    srv.serveur.Post("/o/token/", [](const httplib::Request& q, httplib::Response& r) {
        // Only R1 is accepted; the R9 used further down gets the 400.
        r.status = q.body.find("refresh_token=R1") != std::string::npos ? 200 : 400;
        r.set_content(r.status == 200 ? R"({"access_token":"A2","scope":"lecture"})" : R"({"error":"invalid_grant"})",
                      "application/json");
    });
    srv.demarrer();
    const Json oauth2 = {{"jeton", (srv.adresse() + QStringLiteral("/o/token/")).toStdString()}};

    ClientApi sans(srv.racine(), client::Jetons(QStringLiteral("A"), QString(), QStringLiteral("oauth2")));
    EXPECT_FALSE(oauth::rafraichir(sans, oauth2, QStringLiteral("cli")));
    EXPECT_TRUE(srv.recues().empty());  // nothing sent without a refresh token

    ClientApi client(srv.racine(), client::Jetons(QStringLiteral("A"), QStringLiteral("R1"), QStringLiteral("oauth2")));
    // The result is an optional pair: filled on success, empty when there is no refresh token or
    // the server refuses it.
    const auto nouvelle = oauth::rafraichir(client, oauth2, QStringLiteral("cli"));
    ASSERT_TRUE(nouvelle);
    EXPECT_EQ(nouvelle->acces, QStringLiteral("A2"));
    EXPECT_EQ(nouvelle->rafraichissement, QStringLiteral("R1"));  // not rotated: the current one stays
    EXPECT_EQ(nouvelle->portees, QStringList{QStringLiteral("lecture")});
    EXPECT_EQ(srv.recues().back().corps, "grant_type=refresh_token&refresh_token=R1&client_id=cli");
    EXPECT_EQ(client.jetons()->acces, QStringLiteral("A"));  // installing it is the caller's

    ClientApi refuse(srv.racine(), client::Jetons(QStringLiteral("A"), QStringLiteral("R9"), QStringLiteral("oauth2")));
    // A 400 here gives an empty result, whereas the same status makes echanger throw.
    EXPECT_FALSE(oauth::rafraichir(refuse, oauth2, QStringLiteral("cli")));
    client.fermer();  // its kept-alive connection would hold the server's stop
    refuse.fermer();
    sans.fermer();
    // With the server stopped, the same client, still holding R1, meets silence instead of a
    // refusal, and that must throw rather than return empty.
    srv.arreter();
    // No answer at all: the sign-in is kept, which the client's refresh road tells apart.
    EXPECT_THROW(oauth::rafraichir(client, oauth2, QStringLiteral("cli")), HorsLigne);
}
