// CTest label: client
// The request road: address, headers, token, school, decoding, 401 with one refresh and one
// replay shared by every copy of the client.
#include "api/client.h"
#include "socle/identite.h"
#include "soutien/serveur_local.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

using namespace api::client;
using soutien::RequeteRecue;
using soutien::ServeurLocal;

namespace {

// Sets status, body and type together; the type defaults to JSON, so a handler that plays a web
// page has to pass text/html itself.
void repondre(httplib::Response& r, int statut, const std::string& corps, const char* type = "application/json") {
    r.status = statut;
    r.set_content(corps, type);
}

// A server that echoes and accepts only the access token `jeton`; its refresh endpoint rotates
// R<n> into A<n+1>/R<n+1>.
struct Instance {
    // The member is public so that a test can read what reached the server through recues() and
    // nombre().
    ServeurLocal s;
    // The one number behind both accepted tokens: at 1 the server takes A1 and R1, so a client
    // starting with A0 and R1 holds a dead access token and a live refresh token. Atomic because
    // handlers run on the server's threads.
    std::atomic<int> generation{1};
    // Counts each call to the refresh endpoint, refused ones included, since it goes up before the
    // body is looked at.
    std::atomic<int> rafraichissements{0};
    // When set, even the right refresh token is refused, which leaves the client no way to renew
    // its pair.
    std::atomic<bool> refuser_rafraichissement{false};
    // The first two refused requests of /ensemble/ wait for each other, so that both leave
    // with the old pair.
    std::mutex m;
    std::condition_variable cv;
    // Refused requests seen by /ensemble/, guarded by m. It never goes back down, so once two have
    // arrived later ones no longer wait.
    int arrives = 0;

    // Built from the current generation at each call, so a rotation kills the former access token
    // at once.
    std::string jeton() const { return "A" + std::to_string(generation.load()); }

    Instance() {
        s.serveur.Get("/api/v1/public/",
                      [](const httplib::Request&, httplib::Response& r) { repondre(r, 200, "{\"ok\":1}"); });
        s.serveur.Get("/api/v1/refus-public/", [](const httplib::Request&, httplib::Response& r) {
            repondre(r, 401, "{\"detail\":\"Identifiants invalides.\"}");
        });
        // Shared by the five /eleves/ routes. An accepted request gets its own Authorization
        // header back under "vu", which lets a test prove which token finally passed, such as
        // "Bearer A2" after one refresh.
        const auto protege = [this](const httplib::Request& q, httplib::Response& r) {
            if (q.get_header_value("Authorization") != "Bearer " + jeton()) {
                repondre(r, 401, "{\"detail\":\"Jeton expiré.\"}");
                return;
            }
            repondre(r, 200, "{\"vu\":\"" + q.get_header_value("Authorization") + "\"}");
        };
        s.serveur.Get("/api/v1/eleves/", protege);
        s.serveur.Post("/api/v1/eleves/", protege);
        s.serveur.Patch("/api/v1/eleves/1/", protege);
        s.serveur.Put("/api/v1/eleves/1/", protege);
        s.serveur.Delete("/api/v1/eleves/1/", protege);
        // At generation 1 a body of {"refresh":"R1"} yields A2 and R2; sending R1 a second time is
        // then refused, because R2 is now expected. A client that refreshed twice with the same
        // token would therefore fail here.
        s.serveur.Post("/api/v1/auth/token/refresh/", [this](const httplib::Request& q, httplib::Response& r) {
            ++rafraichissements;
            const auto corps = json::lire(std::string_view(q.body));
            const std::string attendu = "R" + std::to_string(generation.load());
            // The unreadable body is ruled out before it is dereferenced; a body without "refresh"
            // gives the empty string, which matches no R<n>.
            if (refuser_rafraichissement || !corps || (*corps).value("refresh", "") != attendu) {
                repondre(r, 401, "{\"detail\":\"Le jeton est invalide ou expiré\",\"code\":\"token_not_valid\"}");
                return;
            }
            // The new number is kept in n so that both tokens of the answer belong to the same
            // generation, whatever other threads do meanwhile.
            const int n = ++generation;
            repondre(r, 200, "{\"access\":\"A" + std::to_string(n) + "\",\"refresh\":\"R" + std::to_string(n) + "\"}");
        });
        // Refuses whatever the token, so a replay with a freshly renewed pair gets a 401 as well.
        s.serveur.Get("/api/v1/toujours/",
                      [](const httplib::Request&, httplib::Response& r) { repondre(r, 401, "{}"); });
        s.serveur.Get("/api/v1/ensemble/", [this](const httplib::Request& q, httplib::Response& r) {
            if (q.get_header_value("Authorization") != "Bearer " + jeton()) {
                std::unique_lock v(m);
                ++arrives;
                cv.notify_all();
                // Waiting releases m, which lets the second request in to raise the count. The
                // five-second limit keeps a lone request from hanging; it then gets its 401 like
                // the others.
                cv.wait_for(v, std::chrono::seconds(5), [&] { return arrives >= 2; });
                repondre(r, 401, "{}");
                return;
            }
            repondre(r, 200, "{\"vu\":\"" + q.get_header_value("Authorization") + "\"}");
        });
        // Started last, once each route is registered, so no request can meet a half-filled table.
        s.demarrer();
    }
};

// Requests received for exactly this path, in the order the server recorded them; the query string
// is held apart in `requete` and plays no part in the match.
std::vector<RequeteRecue> vers(const ServeurLocal& s, const std::string& chemin) {
    std::vector<RequeteRecue> r;
    for (const auto& q : s.recues()) {
        if (q.chemin == chemin) r.push_back(q);
    }
    return r;
}

}  // namespace

TEST(Route, RacineEtEntetesDuClient) {
    ServeurLocal s;
    s.serveur.Get(".*", [](const httplib::Request&, httplib::Response& r) { repondre(r, 200, "{}"); });
    s.serveur.Post(".*", [](const httplib::Request&, httplib::Response& r) { repondre(r, 200, "{}"); });
    s.serveur.Patch(".*", [](const httplib::Request&, httplib::Response& r) { repondre(r, 204, ""); });
    s.demarrer();
    // The three trailing slashes must be dropped from the root, or the paths compared below would
    // come out with extra ones.
    ClientApi client(s.racine() + QStringLiteral("///"), Jetons(QStringLiteral("A1"), QStringLiteral("R1")));
    EXPECT_EQ(client.racine(), s.racine());
    client.get(QStringLiteral("/eleves/"));
    // The last argument switches the token off for this call, although the client holds a pair;
    // recues[1] and recues[2] check it.
    client.get(QStringLiteral("/marque/"), {}, false);
    client.post(QStringLiteral("/auth/token/"), Json{{"username", "u"}}, false);
    // The method is given in lower case and must reach the server as PATCH; the 204 with no body
    // must decode to a null value.
    EXPECT_TRUE(client.envoyer(QStringLiteral("patch"), QStringLiteral("/eleves/1/"), Json{{"nom", "B"}}).is_null());
    client.lignes(QStringLiteral("/instantane/"), {}, [](const QByteArray&) { return true; });
    client.telecharger(QStringLiteral("/documents/1.pdf"));
    client.telecharger_adresse(QStringLiteral("/media/a.png"));
    const auto recues = s.recues();
    // An assertion that stops the test, because the fixed indexes below follow the order of the
    // seven calls above.
    ASSERT_EQ(recues.size(), 7u);
    for (const auto& q : recues) {
        EXPECT_EQ(q.entete("X-Client"), identite::PLATEFORME.toStdString()) << q.chemin;
        EXPECT_EQ(q.entete("X-Client-Version"), identite::VERSION.toStdString()) << q.chemin;
    }
    EXPECT_EQ(recues[0].chemin, "/api/v1/eleves/");
    EXPECT_EQ(recues[0].entete("Authorization"), "Bearer A1");
    EXPECT_FALSE(recues[1].a_entete("Authorization"));
    EXPECT_FALSE(recues[2].a_entete("Authorization"));
    EXPECT_EQ(recues[2].entete("Content-Type"), "application/json");
    EXPECT_EQ(json::lire(std::string_view(recues[2].corps)), (Json{{"username", "u"}}));
    EXPECT_EQ(recues[3].methode, "PATCH");
    EXPECT_EQ(json::lire(std::string_view(recues[3].corps)), (Json{{"nom", "B"}}));
    // The line-by-line read and both downloads carry the token just as the JSON calls do.
    for (size_t i : {4u, 5u, 6u}) EXPECT_EQ(recues[i].entete("Authorization"), "Bearer A1") << i;
}

TEST(Route, UnePaireVideNEnvoiePasDeJeton) {
    Instance inst;
    ClientApi client(inst.s.racine());
    int perdues = 0;
    client.poser_sur_session_perdue([&] { ++perdues; });
    try {
        client.get(QStringLiteral("/eleves/"));
        FAIL();
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 401);
        EXPECT_EQ(e.message(), QStringLiteral("Jeton expiré."));
    }
    // With no pair at all, the refusal still counts as a lost session, reported once.
    EXPECT_EQ(perdues, 1);
    EXPECT_EQ(inst.rafraichissements, 0);  // nothing to refresh with: nothing sent
    // One request in total means no replay was tried either.
    ASSERT_EQ(inst.s.recues().size(), 1u);
    EXPECT_FALSE(inst.s.recues()[0].a_entete("Authorization"));
}

// The client's school is a default for GET queries: an explicit one wins, and writes, copies and
// line-by-line reads go without it.
TEST(Route, EcoleSeulementSurLesGetDuClientPrincipal) {
    ServeurLocal s;
    for (const char* m : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
        const auto h = [](const httplib::Request&, httplib::Response& r) { repondre(r, 200, "{}"); };
        if (std::string(m) == "GET") s.serveur.Get(".*", h);
        if (std::string(m) == "POST") s.serveur.Post(".*", h);
        if (std::string(m) == "PUT") s.serveur.Put(".*", h);
        if (std::string(m) == "PATCH") s.serveur.Patch(".*", h);
        if (std::string(m) == "DELETE") s.serveur.Delete(".*", h);
    }
    s.demarrer();
    ClientApi client(s.racine());
    client.ecole = QStringLiteral("E1");
    // The same key as the client's default with another value, to show that the caller's E2
    // replaces E1 and that the two are not both sent.
    const Params params = {{QStringLiteral("ecole"), QStringLiteral("E2")}};
    client.get(QStringLiteral("/eleves/"), params);
    client.get(QStringLiteral("/eleves/"));
    client.get(QStringLiteral("/eleves/"),
               {{QStringLiteral("modifie_depuis"), QStringLiteral("2026-01-05T08:00:00+01:00")}});
    for (const char* m : {"POST", "PUT", "PATCH", "DELETE"})
        client.envoyer(QString::fromLatin1(m), QStringLiteral("/eleves/1/"));
    // A copy starts with an empty school, so its GET has no query.
    client.copie().get(QStringLiteral("/eleves/"));
    client.lignes(QStringLiteral("/instantane/"), {}, [](const QByteArray&) { return true; });
    const auto r = s.recues();
    ASSERT_EQ(r.size(), 9u);
    EXPECT_EQ(r[0].requete, "ecole=E2");
    EXPECT_EQ(r[1].requete, "ecole=E1");
    // The caller's parameters come first and the school is appended. The plus of the time zone has
    // to travel as %2B, since a bare plus in a query is commonly read as a space.
    EXPECT_EQ(r[2].requete, "modifie_depuis=2026-01-05T08%3A00%3A00%2B01%3A00&ecole=E1");
    // Indexes 3 to 6 are the four writes, 7 is the copy's GET and 8 the line-by-line read.
    for (size_t i = 3; i < 9; ++i) EXPECT_EQ(r[i].requete, "") << r[i].methode << " " << i;
    EXPECT_EQ(params.size(), 1u);
}

TEST(Route, DecodageDesReponses) {
    ServeurLocal s;
    // A 200 with an empty body must decode to null like the 204 below, not count as unreadable
    // JSON.
    s.serveur.Get("/api/v1/vide/", [](const httplib::Request&, httplib::Response& r) { r.status = 200; });
    s.serveur.Get("/api/v1/rien/", [](const httplib::Request&, httplib::Response& r) { r.status = 204; });
    s.serveur.Get("/api/v1/absent/", [](const httplib::Request&, httplib::Response& r) {
        repondre(r, 404, "{\"detail\":\"Élève introuvable.\"}");
    });
    s.serveur.Get("/api/v1/champs/", [](const httplib::Request&, httplib::Response& r) {
        repondre(r, 400, "{\"nom\":[\"Ce champ est obligatoire.\"]}");
    });
    s.serveur.Get("/api/v1/passerelle/", [](const httplib::Request&, httplib::Response& r) {
        repondre(r, 502, "<html><body>Bad gateway</body></html>", "text/html");
    });
    s.serveur.Get("/api/v1/liste/",
                  [](const httplib::Request&, httplib::Response& r) { repondre(r, 400, "[\"Refusé.\"]"); });
    s.serveur.Get("/api/v1/portail/", [](const httplib::Request&, httplib::Response& r) {
        repondre(r, 200, "<html><body>Connectez-vous au Wi-Fi</body></html>", "text/html");
    });
    s.serveur.Get("/api/v1/ok/", [](const httplib::Request&, httplib::Response& r) { repondre(r, 200, "[1,2.0]"); });
    s.demarrer();
    ClientApi client(s.racine());
    EXPECT_TRUE(client.get(QStringLiteral("/vide/")).is_null());
    EXPECT_TRUE(client.get(QStringLiteral("/rien/")).is_null());
    // The 2.0 must stay a decimal through decoding and writing back; turned into an integer it
    // would print as 2.
    EXPECT_EQ(json::compact(client.get(QStringLiteral("/ok/"))), "[1,2.0]");

    struct Cas {
        const char* chemin;
        int statut;
        QString message;
        Json corps;
    };
    // A "detail" text becomes the message as it stands. Field errors, a list or an HTML page fall
    // back to the stock sentence for the status, while `corps` keeps the decoded JSON, or an empty
    // object when there was none to decode.
    const std::vector<Cas> cas = {
        {"/absent/", 404, QStringLiteral("Élève introuvable."), Json{{"detail", "Élève introuvable."}}},
        {"/champs/", 400, phrase_de_refus(400), Json{{"nom", {"Ce champ est obligatoire."}}}},
        {"/passerelle/", 502, phrase_de_refus(502), Json::object()},
        {"/liste/", 400, phrase_de_refus(400), Json::array({"Refusé."})},
    };
    for (const Cas& c : cas) {
        try {
            client.get(QString::fromLatin1(c.chemin));
            // Records the failure and goes on to the next case, where FAIL() would leave the whole
            // test.
            ADD_FAILURE() << c.chemin;
        } catch (const ErreurApi& e) {
            EXPECT_EQ(e.statut, c.statut) << c.chemin;
            EXPECT_EQ(e.message(), c.message) << c.chemin;
            EXPECT_EQ(e.corps, c.corps) << c.chemin;
        }
    }
    // A captive portal's page with status 200 is an unreadable answer, not a crash.
    try {
        client.get(QStringLiteral("/portail/"));
        FAIL();
    } catch (const ReponseIllisible& e) {
        // The HTTP status is kept apart in `statut_http`: `statut` stays 0, and the error does not
        // pass for a refusal by the server.
        EXPECT_EQ(e.statut, 0);
        EXPECT_EQ(e.statut_http, 200);
        EXPECT_FALSE(e.est_rejet());
        EXPECT_EQ(e.message(), QStringLiteral("Réponse illisible de l'établissement : ce n'est pas du JSON."));
    }
}

TEST(Route, Un401RafraichitUneFoisEtRejoueUneFois) {
    Instance inst;
    // A0 is refused at generation 1 but R1 is good, so the first call runs the full path: 401,
    // refresh to A2 and R2, replay with A2.
    ClientApi client(inst.s.racine(), Jetons(QStringLiteral("A0"), QStringLiteral("R1")));
    std::vector<QString> annonces;
    int perdues = 0;
    client.poser_sur_nouveaux_jetons([&](const Jetons& j) { annonces.push_back(j.acces); });
    client.poser_sur_session_perdue([&] { ++perdues; });
    EXPECT_EQ(client.get(QStringLiteral("/eleves/"), {{QStringLiteral("page"), QStringLiteral("2")}}),
              (Json{{"vu", "Bearer A2"}}));
    EXPECT_EQ(inst.rafraichissements, 1);
    EXPECT_EQ(annonces, std::vector<QString>{QStringLiteral("A2")});
    // The refresh token is replaced along with the access token; a client still holding R1 would
    // be refused at its next refresh.
    EXPECT_EQ(client.jetons()->rafraichissement, QStringLiteral("R2"));
    const auto eleves = vers(inst.s, "/api/v1/eleves/");
    ASSERT_EQ(eleves.size(), 2u);
    EXPECT_EQ(eleves[1].requete, "page=2");  // the replay carries the same query
    EXPECT_EQ(perdues, 0);

    // The replay refused too: the 401 comes back, without a second refresh or a lost sign-in.
    try {
        client.get(QStringLiteral("/toujours/"));
        FAIL();
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 401);
    }
    // One refresh for /eleves/ and one for /toujours/, the count running since the start of the
    // test.
    EXPECT_EQ(inst.rafraichissements, 2);
    EXPECT_EQ(inst.s.nombre("/api/v1/toujours/"), 2u);
    EXPECT_EQ(perdues, 0);

    // Without the token, a 401 is returned as it is and nothing is refreshed.
    Appel sans_jeton;
    sans_jeton.avec_jeton = false;
    // appel hands back the response with its status, where get throws on a 401.
    EXPECT_EQ(client.appel(QStringLiteral("GET"), QStringLiteral("/refus-public/"), sans_jeton).statut, 401);
    EXPECT_EQ(inst.rafraichissements, 2);
}

TEST(Route, RafraichissementRefuseSessionPerdue) {
    Instance inst;
    inst.refuser_rafraichissement = true;
    ClientApi client(inst.s.racine(), Jetons(QStringLiteral("A0"), QStringLiteral("R1")));
    int perdues = 0;
    client.poser_sur_session_perdue([&] { ++perdues; });
    // Taken before the call, to check that a refused refresh leaves the pair in place and does not
    // clear it.
    const PaireJetons avant = client.jetons();
    EXPECT_THROW(client.post(QStringLiteral("/eleves/"), Json::object()), ErreurApi);
    EXPECT_EQ(perdues, 1);
    EXPECT_EQ(client.jetons(), avant);
}

TEST(Route, DeuxFilsRefusesPartagentUnSeulRafraichissement) {
    Instance inst;
    ClientApi principal(inst.s.racine(), Jetons(QStringLiteral("A0"), QStringLiteral("R1")));
    // Atomic because these callbacks run on whichever of the two threads gets the refresh or loses
    // the session.
    std::atomic<int> annonces{0};
    std::atomic<int> perdues{0};
    principal.poser_sur_nouveaux_jetons([&](const Jetons&) { ++annonces; });
    principal.poser_sur_session_perdue([&] { ++perdues; });
    // One copy per thread, both made from the same client and sharing its token pair; the last
    // check reads the renewed pair back from the original.
    ClientApi a = principal.copie();
    ClientApi b = principal.copie();
    Json ra;
    Json rb;
    std::thread ta([&] { ra = a.get(QStringLiteral("/ensemble/")); });
    std::thread tb([&] { rb = b.get(QStringLiteral("/ensemble/")); });
    // Both threads must end before ra and rb are read, as nothing else orders those reads after
    // the writes.
    ta.join();
    tb.join();
    EXPECT_EQ(ra, (Json{{"vu", "Bearer A2"}}));
    EXPECT_EQ(rb, (Json{{"vu", "Bearer A2"}}));
    // The thread that comes second must pick up the renewed pair and replay with A2; its own
    // refresh with R1 would have been refused.
    EXPECT_EQ(inst.rafraichissements, 1);
    EXPECT_EQ(inst.s.nombre("/api/v1/ensemble/"), 4u);  // two refused, two replays
    EXPECT_EQ(annonces, 1);                             // announced through the copies' callbacks, once
    EXPECT_EQ(perdues, 0);
    EXPECT_EQ(principal.jetons()->acces, QStringLiteral("A2"));
}

TEST(Route, LesCopiesSuiventLesRappelsDuClientCopie) {
    Instance inst;
    ClientApi principal(inst.s.racine());
    principal.ecole = QStringLiteral("E1");
    principal.oauth2 = Json{{"jeton", "x"}};
    principal.client_id = QStringLiteral("bureau-1");
    int rafraichis = 0;
    principal.rafraichir_oauth = [&](ClientApi&, const Json&, const QString&) -> std::optional<Jetons> {
        ++rafraichis;
        // No pair is returned: the callback only counts its calls.
        return std::nullopt;
    };
    int perdues = 0;
    ClientApi copie = principal.copie();
    EXPECT_TRUE(copie.ecole.isEmpty());
    EXPECT_EQ(copie.oauth2, principal.oauth2);
    EXPECT_EQ(copie.client_id, QStringLiteral("bureau-1"));
    ASSERT_TRUE(copie.rafraichir_oauth);  // the refresh grant goes with the copy
    copie.rafraichir_oauth(copie, copie.oauth2, copie.client_id);
    EXPECT_EQ(rafraichis, 1);
    principal.poser_sur_session_perdue([&] { ++perdues; });  // set after the copy was taken
    EXPECT_THROW(copie.get(QStringLiteral("/eleves/")), ErreurApi);
    EXPECT_EQ(perdues, 1);
    // An empty function removes the callback, and the copy sees that too: its next 401 still
    // throws but leaves the count at 1.
    principal.poser_sur_session_perdue({});
    EXPECT_THROW(copie.get(QStringLiteral("/eleves/")), ErreurApi);
    EXPECT_EQ(perdues, 1);
    // A pair installed on one side serves the other at once.
    principal.poser_jetons(Jetons(QStringLiteral("A1")));
    // A1 is the token accepted at generation 1, so the copy passes at the first try, although it
    // was made before the pair was installed.
    EXPECT_EQ(copie.get(QStringLiteral("/eleves/")), (Json{{"vu", "Bearer A1"}}));
}
