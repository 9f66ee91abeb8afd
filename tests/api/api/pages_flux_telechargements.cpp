// CTest label: client
// Paged reads through `next`, line streams, downloads and the image address rule.
#include "api/client.h"
#include "soutien/serveur_brut.h"
#include "soutien/serveur_local.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace api::client;
using soutien::ServeurBrut;
using soutien::ServeurLocal;

namespace {

void repondre(httplib::Response& r, int statut, const std::string& corps, const char* type = "application/json") {
    r.status = statut;
    r.set_content(corps, type);
}

// A request without `page` is the first page, as in the first call of a paged read.
int page_de(const httplib::Request& q) { return q.has_param("page") ? std::stoi(q.get_param_value("page")) : 1; }

}  // namespace

TEST(Pages, CheminSuivantSousLaRacineSeulement) {
    ClientApi client(QStringLiteral("https://nord.example.org/api/v1"));
    // `suivante` is a `Json` because a server may send null or a number as `next`. An empty
    // `chemin` means that there is no page to follow.
    struct Cas {
        Json suivante;
        QString chemin;
    };
    // Only the path and query below the root are kept. Scheme (http or https), host case, port and
    // fragment do not count, but another host, an address starting with "//" or another scheme
    // ends the reading. The root must end at a segment boundary: "/api/v10/" starts with the same
    // characters as "/api/v1" and is still refused. The root alone names no list.
    const std::vector<Cas> cas = {
        {"https://nord.example.org/api/v1/eleves/?page=2", QStringLiteral("/eleves/?page=2")},
        {"http://nord.example.org/api/v1/eleves/?page=2", QStringLiteral("/eleves/?page=2")},
        {"https://NORD.example.org:8443/api/v1/eleves/?page=2#haut", QStringLiteral("/eleves/?page=2")},
        {"/api/v1/eleves/?page=2", QStringLiteral("/eleves/?page=2")},
        {"/api/v1/eleves/", QStringLiteral("/eleves/")},
        {"https://nord.example.org/api/v1/eleves/?", QStringLiteral("/eleves/")},
        {"https://sud.example.org/api/v1/eleves/?page=2", QString()},
        {"//nord.example.org/api/v1/eleves/?page=2", QString()},
        {"ftp://nord.example.org/api/v1/eleves/", QString()},
        {"https://nord.example.org/admin/eleves/", QString()},
        {"https://nord.example.org/api/v10/eleves/", QString()},
        {"https://nord.example.org/api/v1", QString()},
        {"/api/v1", QString()},
        {"", QString()},
        {nullptr, QString()},
        {2, QString()},
    };
    for (const Cas& c : cas) EXPECT_EQ(client.chemin_suivant(c.suivante), c.chemin) << c.suivante.dump();
}

TEST(Pages, SuitNextEtGardeLesObjets) {
    ServeurLocal s;
    // Captured by reference and filled in after the server has started, but before the first
    // request reads it.
    std::string absolu;  // page 2 announced as an absolute address on the instance's host, another port
    s.serveur.Get("/api/v1/eleves/", [&](const httplib::Request& q, httplib::Response& r) {
        const int p = page_de(q);
        if (p == 1) {
            // The 3 among the results, like the "x" on the next page, is not an object and must be
            // left out of the merged list.
            repondre(r, 200, "{\"count\":5,\"next\":\"" + absolu + "\",\"results\":[{\"id\":1},3,{\"id\":2}]}");
        } else if (p == 2) {
            repondre(r, 200, "{\"next\":\"/api/v1/eleves/?page=3\",\"results\":[\"x\",{\"id\":3}]}");
        } else {
            repondre(r, 200, "{\"next\":null,\"results\":[{\"id\":4},{\"id\":5}]}");
        }
    });
    s.serveur.Get("/api/v1/tableau/",
                  [](const httplib::Request&, httplib::Response& r) { repondre(r, 200, "[1,{\"a\":2}]"); });
    s.serveur.Get("/api/v1/objet/",
                  [](const httplib::Request&, httplib::Response& r) { repondre(r, 200, "{\"a\":1}"); });
    s.serveur.Get("/api/v1/vide/", [](const httplib::Request&, httplib::Response& r) { r.status = 204; });
    s.serveur.Get("/api/v1/pas-une-liste/", [](const httplib::Request&, httplib::Response& r) {
        repondre(r, 200, "{\"results\":7,\"next\":null}");
    });
    s.demarrer();
    // Port 1 is not the test server's. If the client followed this address as given, page 2 would
    // fail; it must rebuild the address from its own root.
    absolu = "http://127.0.0.1:1/api/v1/eleves/?page=2";
    ClientApi client(s.racine());
    client.ecole = QStringLiteral("E1");
    const Json lignes = client.pages(QStringLiteral("/eleves/"));
    EXPECT_EQ(lignes, Json::parse(R"([{"id":1},{"id":2},{"id":3},{"id":4},{"id":5}])"));
    const auto r = s.recues();
    // Three pages, three requests; the check also protects the access to `r[1]` below.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].requete, "page=2&ecole=E1");  // through the root, school on every page
    // A bare array is returned as it is, including the 1 that a paged list would have dropped.
    EXPECT_EQ(client.pages(QStringLiteral("/tableau/")), Json::parse(R"([1,{"a":2}])"));
    // An answer with no list in it gives an empty array, not an error: a plain object, a 204
    // without a body, or `results` that is a number.
    EXPECT_EQ(client.pages(QStringLiteral("/objet/")), Json::array());
    EXPECT_EQ(client.pages(QStringLiteral("/vide/")), Json::array());
    EXPECT_EQ(client.pages(QStringLiteral("/pas-une-liste/")), Json::array());
}

// A `next` that cannot be followed ends the reading normally, and the rows already received are
// returned. The request counts show that the refused page was not asked for.
TEST(Pages, NextEtrangerOuEnBoucleArreteLaLecture) {
    ServeurLocal s;
    s.serveur.Get("/api/v1/etranger/", [](const httplib::Request&, httplib::Response& r) {
        repondre(r, 200, "{\"next\":\"http://ailleurs.example.org/api/v1/etranger/?page=2\",\"results\":[{\"id\":1}]}");
    });
    s.serveur.Get("/api/v1/boucle/", [](const httplib::Request& q, httplib::Response& r) {
        // Page 1 announces page 2, which announces page 1 again.
        if (page_de(q) == 1) {
            repondre(r, 200, "{\"next\":\"/api/v1/boucle/?page=2\",\"results\":[{\"id\":1}]}");
        } else {
            // The first page is announced here without "?page=1", exactly as it was first asked
            // for, so it is recognised as already read.
            repondre(r, 200, "{\"next\":\"/api/v1/boucle/\",\"results\":[{\"id\":2}]}");
        }
    });
    s.serveur.Get("/api/v1/retour/", [](const httplib::Request& q, httplib::Response& r) {
        const int p = page_de(q);
        repondre(r, 200,
                 "{\"next\":\"/api/v1/retour/?page=" + std::to_string(p == 3 ? 2 : p + 1) +
                     "\",\"results\":[{\"id\":" + std::to_string(p) + "}]}");
    });
    s.demarrer();
    ClientApi client(s.racine());
    EXPECT_EQ(client.pages(QStringLiteral("/etranger/")), Json::parse(R"([{"id":1}])"));
    EXPECT_EQ(s.nombre("/api/v1/etranger/"), 1u);
    EXPECT_EQ(client.pages(QStringLiteral("/boucle/")), Json::parse(R"([{"id":1},{"id":2}])"));
    EXPECT_EQ(s.nombre("/api/v1/boucle/"), 2u);
    EXPECT_EQ(client.pages(QStringLiteral("/retour/")), Json::parse(R"([{"id":1},{"id":2},{"id":3}])"));
    EXPECT_EQ(s.nombre("/api/v1/retour/"), 3u);
}

TEST(Pages, AuPlusMillePages) {
    // An endless list, served by a replacement transport (the bound is not a network matter).
    int demandes = 0;
    // Each page announces a new number, so no address comes back and the loop check cannot end the
    // reading: only the bound can.
    ClientApi client(QStringLiteral("https://nord.example.org/api/v1"), std::nullopt, [&](const Requete& q) {
        ++demandes;
        const qsizetype i = q.url.indexOf(QStringLiteral("page="));
        // The first address has no "page=" and counts as 1; otherwise the number starts five
        // characters after the match.
        const int p = i < 0 ? 1 : q.url.mid(i + 5).toInt();
        Reponse r;
        r.statut = 200;
        r.corps = "{\"next\":\"https://nord.example.org/api/v1/long/?page=" + QByteArray::number(p + 1) +
                  "\",\"results\":[{\"p\":" + QByteArray::number(p) + "}]}";
        return r;
    });
    const Json lignes = client.pages(QStringLiteral("/long/"));
    // With one row per page, the number of rows is the number of pages read. Reaching the bound
    // returns what was read without an error.
    ASSERT_EQ(lignes.size(), static_cast<size_t>(MAX_PAGES));
    EXPECT_EQ(lignes.back()["p"], MAX_PAGES);
    EXPECT_EQ(demandes, MAX_PAGES);  // page 1001 is never asked for
}

// A failed page differs from a `next` that cannot be followed: the row of page 1 is not returned,
// because the caller would take a partial list for a complete one.
TEST(Pages, UnePageEnEchecFaitEchouerToutLaLecture) {
    ServeurLocal s;
    s.serveur.Get("/api/v1/eleves/", [](const httplib::Request& q, httplib::Response& r) {
        if (page_de(q) == 1) {
            repondre(r, 200, "{\"next\":\"/api/v1/eleves/?page=2\",\"results\":[{\"id\":1}]}");
        } else {
            repondre(r, 500, "{}");
        }
    });
    s.demarrer();
    ClientApi client(s.racine());
    EXPECT_THROW(client.pages(QStringLiteral("/eleves/")), ErreurApi);
}

TEST(Flux, LignesEntieresMalgreLesMorceaux) {
    ServeurLocal s;
    s.serveur.Get("/api/v1/instantane/", [](const httplib::Request&, httplib::Response& r) {
        r.set_chunked_content_provider("application/x-ndjson", [](size_t, httplib::DataSink& sink) {
            // The pieces are cut away from the line ends on purpose: the first line spans two
            // pieces and the second piece holds the start of another line. The last line has no
            // "\n".
            for (const char* m :
                 {"{\"type\":", "\"plan\"}\n{\"a\"", ":1}\n", "\n", "{\"b\":2}\r\n{\"fin\":", "true}"}) {
                sink.write(m, std::strlen(m));
            }
            sink.done();
            return true;
        });
    });
    s.demarrer();
    ClientApi client(s.racine(), Jetons(QStringLiteral("A1")));
    client.ecole = QStringLiteral("E1");
    std::vector<QByteArray> lignes;
    client.lignes(QStringLiteral("/instantane/"), {{QStringLiteral("ressources"), QStringLiteral("eleves,classes")}},
                  [&](const QByteArray& l) {
                      lignes.push_back(l);
                      return true;
                  });
    // Lines are cut at "\n" only. The blank line is handed over, the "\r" stays at the end of its
    // line, and the last line is delivered because the stream ended properly. A consumer has to
    // cope with all three.
    EXPECT_EQ(lignes,
              (std::vector<QByteArray>{"{\"type\":\"plan\"}", "{\"a\":1}", "", "{\"b\":2}\r", "{\"fin\":true}"}));
    ASSERT_EQ(s.recues().size(), 1u);
    EXPECT_EQ(s.recues()[0].requete, "ressources=eleves%2Cclasses");  // no school on a stream

    // The consumer may stop early.
    int vues = 0;
    // Returns true for the first line and false for the second, so two of the five lines are seen
    // and the call returns without an exception.
    client.lignes(QStringLiteral("/instantane/"), {}, [&](const QByteArray&) { return ++vues < 2; });
    EXPECT_EQ(vues, 2);
}

TEST(Flux, CoupureEnCoursDeFlux) {
    // A raw server is used because the answer must stop in the middle. The two chunks are complete
    // (8 and 5 bytes), but the final zero-size chunk is missing: that is what tells a cut from a
    // normal end.
    ServeurBrut serveur([](ServeurBrut&, int fd, const QByteArray&) {
        ServeurBrut::ecrire(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                "8\r\n{\"a\":1}\n\r\n"
                                "5\r\n{\"b\":\r\n");  // then the connection drops
    });
    ClientApi client(QString::fromLatin1(serveur.adresse()) + QStringLiteral("/api/v1"));
    std::vector<QByteArray> lignes;
    // `{"b":` had arrived when the connection dropped. Unlike the unterminated last line of a
    // stream that ends properly, it must not be delivered.
    EXPECT_THROW(client.lignes(QStringLiteral("/instantane/"), {},
                               [&](const QByteArray& l) {
                                   lignes.push_back(l);
                                   return true;
                               }),
                 HorsLigne);
    EXPECT_EQ(lignes, std::vector<QByteArray>{"{\"a\":1}"});  // handed out before the cut; no half line
}

TEST(Flux, Un401AuDebutDuFlux) {
    ServeurLocal s;
    // Atomic because the handlers run on the server's threads while the test reads the counters
    // from its own.
    std::atomic<int> generation{0};
    std::atomic<int> rafraichissements{0};
    std::atomic<bool> refuser{false};
    s.serveur.Get("/api/v1/instantane/", [&](const httplib::Request& q, httplib::Response& r) {
        // The accepted token follows `generation`: "A0" at first, so "vieux" is refused. One
        // refresh moves it to 1 and issues "A1", which the repeated request then carries.
        if (q.get_header_value("Authorization") != "Bearer A" + std::to_string(generation.load())) {
            repondre(r, 401, "{\"detail\":\"Jeton expiré.\"}");
            return;
        }
        repondre(r, 200, "1\n2\n", "application/x-ndjson");
    });
    s.serveur.Post("/api/v1/auth/token/refresh/", [&](const httplib::Request&, httplib::Response& r) {
        // Counted before the refusal is decided, so a refused refresh counts too.
        ++rafraichissements;
        if (refuser) {
            repondre(r, 401, "{\"detail\":\"Jeton invalide.\"}");
            return;
        }
        repondre(r, 200, "{\"access\":\"A" + std::to_string(++generation) + "\"}");
    });
    s.demarrer();
    ClientApi client(s.racine(), Jetons(QStringLiteral("vieux"), QStringLiteral("R")));
    int perdues = 0;
    client.poser_sur_session_perdue([&] { ++perdues; });
    std::vector<QByteArray> lignes;
    const auto garder = [&](const QByteArray& l) {
        lignes.push_back(l);
        return true;
    };
    client.lignes(QStringLiteral("/instantane/"), {}, garder);
    // Only the lines of the second attempt: the body of the 401 must not reach the consumer as a
    // line.
    EXPECT_EQ(lignes, (std::vector<QByteArray>{"1", "2"}));
    EXPECT_EQ(rafraichissements, 1);
    EXPECT_EQ(client.jetons()->rafraichissement, QStringLiteral("R"));  // no rotation: the old one stays

    // Puts the stale token back; the refresh above had replaced it with a valid one.
    client.poser_jetons(Jetons(QStringLiteral("vieux"), QStringLiteral("R")));
    try {
        // The last argument, false, turns off the refresh: the 401 goes straight to the caller
        // with the server's own sentence, and the session is not declared lost.
        client.lignes(QStringLiteral("/instantane/"), {}, garder, false);
        FAIL();
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 401);
        EXPECT_EQ(e.message(), QStringLiteral("Jeton expiré."));
    }
    EXPECT_EQ(rafraichissements, 1);
    EXPECT_EQ(perdues, 0);

    // The client still holds "vieux", since the previous call did not refresh. This time the
    // refresh itself is refused, which loses the session: the callback runs once and the caller
    // gets an `ErreurApi`.
    refuser = true;
    EXPECT_THROW(client.lignes(QStringLiteral("/instantane/"), {}, garder), ErreurApi);
    EXPECT_EQ(rafraichissements, 2);
    EXPECT_EQ(perdues, 1);
}

TEST(Telechargement, FichierEtPlafond) {
    ServeurBrut serveur([](ServeurBrut& s, int fd, const QByteArray& requete) {
        if (requete.startsWith("GET /api/v1/gros.pdf")) {
            // One byte over 20 MiB (20 × 1024 × 1024 = 20971520). No body follows and the
            // connection stays open, so the client has to refuse on the announced length alone
            // instead of waiting for the data.
            ServeurBrut::ecrire(fd, "HTTP/1.1 200 OK\r\nContent-Length: 20971521\r\n\r\n");
            s.attendre_arret();
            return;
        }
        if (requete.startsWith("GET /api/v1/absent.pdf")) {
            // The length counts bytes, not characters: "ç" takes two in UTF-8, which makes 26 for
            // this body. Changing the text means recounting.
            ServeurBrut::ecrire(fd,
                                "HTTP/1.1 404 Not Found\r\nContent-Length: 26\r\n\r\n{\"detail\":\"Pas de reçu.\"}");
            return;
        }
        // The explicit size keeps the zero byte; built from the bare literal, the array would stop
        // after "%PDF". The download must treat the content as binary.
        const QByteArray pdf("%PDF\x00\n", 6);
        ServeurBrut::ecrire(fd, "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n" + pdf);
    });
    ClientApi client(QString::fromLatin1(serveur.adresse()) + QStringLiteral("/api/v1"));
    EXPECT_EQ(client.telecharger(QStringLiteral("/recu.pdf")), QByteArray("%PDF\x00\n", 6));
    try {
        client.telecharger(QStringLiteral("/gros.pdf"));
        FAIL();
    } catch (const TropVolumineux& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Réponse trop volumineuse (plus de 20 Mo)."));
    }
    try {
        client.telecharger(QStringLiteral("/absent.pdf"));
        FAIL();
    } catch (const ErreurApi& e) {
        // For a path of the API the body of the refusal is read, and its `detail` becomes the
        // message.
        EXPECT_EQ(e.statut, 404);
        EXPECT_EQ(e.message(), QStringLiteral("Pas de reçu."));
    }
}

TEST(Telechargement, AdresseDImageEtJeton) {
    ClientApi https(QStringLiteral("https://nord.example.org/api/v1"));
    ClientApi local(QStringLiteral("http://localhost:8000/api/v1"));
    struct Cas {
        ClientApi* client;
        QString adresse;
        QString cible;
        bool jeton;
    };
    // The token goes only to the instance itself. For an https client, an http address on the same
    // host is raised to https first. Host case is ignored when comparing but kept in the result,
    // and the fragment is dropped. Ports are compared as written: an explicit ":443" loses the
    // token although it is the https default, as does "localhost" without the 8000 of the root.
    const std::vector<Cas> cas = {
        {&https, QStringLiteral("/media/a.png"), QStringLiteral("https://nord.example.org/media/a.png"), true},
        {&https, QStringLiteral("http://nord.example.org/media/a.png?v=2#x"),
         QStringLiteral("https://nord.example.org/media/a.png?v=2"), true},
        {&https, QStringLiteral("https://NORD.example.org/media/a.png"),
         QStringLiteral("https://NORD.example.org/media/a.png"), true},
        {&https, QStringLiteral("https://nord.example.org:443/media/a.png"),
         QStringLiteral("https://nord.example.org:443/media/a.png"), false},
        {&https, QStringLiteral("https://stockage.example.net/b/a.png?sig=1"),
         QStringLiteral("https://stockage.example.net/b/a.png?sig=1"), false},
        {&local, QStringLiteral("/media/a.png"), QStringLiteral("http://localhost:8000/media/a.png"), true},
        {&local, QStringLiteral("http://localhost:8000/media/a.png"),
         QStringLiteral("http://localhost:8000/media/a.png"), true},
        {&local, QStringLiteral("http://localhost/media/a.png"), QStringLiteral("http://localhost/media/a.png"), false},
    };
    for (const Cas& c : cas) {
        const Cible cible = c.client->adresse_de_telechargement(c.adresse);
        EXPECT_EQ(cible.adresse, c.cible) << c.adresse.toStdString();
        EXPECT_EQ(cible.avec_jeton, c.jeton) << c.adresse.toStdString();
    }
    // Refused outright: another scheme, an empty host, an address starting with "//", a relative
    // path without a leading slash, and an IPv6 bracket left open.
    for (const QString& refusee : {QStringLiteral("ftp://nord.example.org/a.png"), QStringLiteral("https:///a.png"),
                                   QStringLiteral("//nord.example.org/a.png"), QStringLiteral("media/a.png"),
                                   QStringLiteral("https://[::1/a.png")}) {
        try {
            https.adresse_de_telechargement(refusee);
            // `ADD_FAILURE` lets the loop go on to the other addresses, where `FAIL` would leave
            // the test at the first one.
            ADD_FAILURE() << refusee.toStdString();
        } catch (const ErreurApi& e) {
            // Status 0 marks a refusal decided by the client before any request, not an answer
            // from a server.
            EXPECT_EQ(e.statut, 0);
            EXPECT_EQ(e.message(), QStringLiteral("Adresse d'image refusée."));
        }
    }
}

// Two local servers with different addresses play the instance and a foreign storage host. The
// same client calls both, so any difference in what they receive comes from the address rule.
TEST(Telechargement, ImageSansJetonAilleursEtStatutsSansCorps) {
    ServeurLocal ailleurs;
    ailleurs.serveur.Get(".*", [](const httplib::Request& q, httplib::Response& r) {
        if (q.path == "/absent.png") {
            repondre(r, 404, "{\"detail\":\"Ne pas lire.\"}");
            return;
        }
        repondre(r, 200, "PNG", "image/png");
    });
    ailleurs.demarrer();
    ServeurLocal instance;
    instance.serveur.Get(".*",
                         [](const httplib::Request&, httplib::Response& r) { repondre(r, 200, "PNG", "image/png"); });
    instance.demarrer();
    ClientApi client(instance.racine(), Jetons(QStringLiteral("A1")));
    client.ecole = QStringLiteral("E1");
    EXPECT_EQ(client.telecharger_adresse(ailleurs.adresse() + QStringLiteral("/a.png")), QByteArray("PNG"));
    EXPECT_EQ(client.telecharger_adresse(instance.adresse() + QStringLiteral("/media/a.png")), QByteArray("PNG"));
    // Ensures that one request arrived before `[0]` is read.
    ASSERT_EQ(ailleurs.recues().size(), 1u);
    EXPECT_FALSE(ailleurs.recues()[0].a_entete("Authorization"));
    EXPECT_EQ(ailleurs.recues()[0].requete, "");  // no school either
    ASSERT_EQ(instance.recues().size(), 1u);
    EXPECT_EQ(instance.recues()[0].entete("Authorization"), "Bearer A1");
    try {
        client.telecharger_adresse(ailleurs.adresse() + QStringLiteral("/absent.png"));
        FAIL();
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 404);
        // For an image address the body of the error is not used: the "Ne pas lire." sent above
        // must not appear, the message comes from the status alone and `corps` stays an empty
        // object. `telecharger` does the opposite with its 404.
        EXPECT_EQ(e.message(), phrase_de_refus(404));
        EXPECT_EQ(e.corps, Json::object());
    }
}
