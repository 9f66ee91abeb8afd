// CTest label: client
// Capped reads and transport faults: lying or honest Content-Length, compressed bombs, refused
// connections, silent servers, redirects never followed.
#include "api/client.h"
#include "soutien/serveur_brut.h"
#include "soutien/serveur_local.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <zlib.h>

#include <cstdio>

#include <atomic>
#include <chrono>
#include <thread>

using namespace api::client;
using soutien::ServeurBrut;
using soutien::ServeurLocal;

namespace {

// `taille` zero bytes, gzip-compressed (a few kilobytes for tens of mebibytes).
std::string bombe(qint64 taille) {
    // Adding 16 to the 15 window bits makes zlib write a gzip header and trailer, matching the
    // Content-Encoding that the tests announce.
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    std::string sortie;
    const std::string zeros(1 << 20, '\0');
    char tampon[1 << 16];
    qint64 reste = taille;
    do {
        // One shared block of 1 MiB feeds each round and the last round takes what remains: 3000
        // bytes go in a single round, and a size of 0 still makes one round that closes an empty
        // stream.
        const auto n = static_cast<uInt>(std::min<qint64>(reste, static_cast<qint64>(zeros.size())));
        reste -= n;
        // zlib's input pointer is not const by default, hence the cast; deflate only reads through
        // it.
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = n;
        // Finishing is asked for with the last block only. Asked for earlier it would end the
        // stream too soon, and never asked for it would leave the gzip data truncated.
        const int fin = reste == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer means that more may be pending, so deflate is called again until it
        // leaves room. Only then has the block been consumed and, on the last one, the trailer
        // written.
        do {
            z.next_out = reinterpret_cast<Bytef*>(tampon);
            z.avail_out = sizeof tampon;
            deflate(&z, fin);
            sortie.append(tampon, sizeof tampon - z.avail_out);
        } while (z.avail_out == 0);
    } while (reste > 0);
    deflateEnd(&z);
    return sortie;
}

// Each header passed in must bring its own "\r\n"; the one added here is the blank line that ends
// the head, so a body can be appended directly.
QByteArray tete(int statut, const QByteArray& entetes) {
    return "HTTP/1.1 " + QByteArray::number(statut) + " X\r\n" + entetes + "\r\n";
}

// A self-signed certificate for "localhost" and its key, written as PEM files.
void certificat_auto_signe(const QString& certificat, const QString& cle) {
    EVP_PKEY* k = EVP_EC_gen("P-256");
    X509* x = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    // Valid from an hour ago until tomorrow, so the dates cannot be the reason for a refusal.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 86400);
    X509_set_pubkey(x, k);
    // This pointer belongs to the certificate and is not freed separately.
    X509_NAME* nom = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(nom, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    // The name is copied, so the CN has to be added before this line. Subject and issuer being
    // equal is what makes the certificate its own issuer.
    X509_set_issuer_name(x, nom);
    // Signing comes last because the signature covers the fields set above; a later change would
    // invalidate it.
    X509_sign(x, k, EVP_sha256());
    FILE* f = std::fopen(certificat.toLocal8Bit().constData(), "w");
    PEM_write_X509(f, x);
    std::fclose(f);
    f = std::fopen(cle.toLocal8Bit().constData(), "w");
    // No cipher and no passphrase: the key is written in clear, so the test server can load it
    // without a prompt.
    PEM_write_PrivateKey(f, k, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    // The certificate holds its own reference to the key, so both are released here.
    X509_free(x);
    EVP_PKEY_free(k);
}

double secondes_depuis(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

TEST(Plafond, ContentLengthAuDelaDuPlafondRefuseAvantLeCorps) {
    // The server announces its length then sends nothing: reading the body would wait forever.
    ServeurBrut serveur([](ServeurBrut& s, int fd, const QByteArray&) {
        // 52428801 is 50 x 1024 x 1024 + 1, a single byte over the cap.
        ServeurBrut::ecrire(fd, tete(200, "Content-Length: 52428801\r\nContent-Type: application/json\r\n"));
        // Keeps the connection open. Closing it would look like an interrupted answer and could
        // hide whether the length alone caused the refusal.
        s.attendre_arret();
    });
    ClientApi client(QString::fromLatin1(serveur.adresse()) + QStringLiteral("/api/v1"));
    // Three of the delays are 10 s, above the 5 s allowed at the end, so a refusal that came only
    // from one of them running out would fail the test.
    client.poser_delais(Delais{2, 10, 10, 10});
    const auto t0 = std::chrono::steady_clock::now();
    try {
        client.get(QStringLiteral("/eleves/"));
        FAIL() << "pas de refus";
    } catch (const TropVolumineux& e) {
        // The server did send a 200, but the refusal carries no HTTP status.
        EXPECT_EQ(e.statut, 0);
        EXPECT_EQ(e.message(), QStringLiteral("Réponse trop volumineuse (plus de 50 Mo)."));
    }
    EXPECT_LT(secondes_depuis(t0), 5.0);
}

// The cap is inclusive: 1000 bytes announced and sent under a cap of 1000 are accepted.
TEST(Plafond, ContentLengthEgalAuPlafondEstLu) {
    ServeurBrut serveur([](ServeurBrut&, int fd, const QByteArray&) {
        ServeurBrut::ecrire(fd, tete(200, "Content-Length: 1000\r\n") + QByteArray(1000, 'a'));
    });
    Http http;
    const Reponse r =
        recevoir(http, QStringLiteral("GET"), QString::fromLatin1(serveur.adresse()) + QStringLiteral("/x"), 1000);
    EXPECT_EQ(r.statut, 200);
    EXPECT_EQ(r.corps.size(), 1000);
    // The header was received, but it is taken out of the answer handed to the caller.
    EXPECT_TRUE(r.entete("Content-Length").isEmpty());
}

TEST(Plafond, LeTotalDecodeDecideEtUnOctetDePlusEstRefuse) {
    ServeurLocal serveur;
    serveur.serveur.Get("/juste", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(std::string(4096, 'x'), "application/octet-stream");
    });
    serveur.serveur.Get("/plus", [](const httplib::Request&, httplib::Response& r) {
        // Chunked: no Content-Length at all, only the bytes counted can refuse.
        r.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
            const std::string morceau(1024, 'y');
            // 4 x 1024 bytes reach the cap of 4096 exactly; the single byte written next makes
            // 4097 and must trigger the refusal.
            for (int i = 0; i < 4; ++i) sink.write(morceau.data(), morceau.size());
            sink.write("y", 1);
            sink.done();
            return true;
        });
    });
    serveur.demarrer();
    Http http;
    EXPECT_EQ(recevoir(http, QStringLiteral("GET"), serveur.adresse() + QStringLiteral("/juste"), 4096).corps.size(),
              4096);
    EXPECT_THROW(recevoir(http, QStringLiteral("GET"), serveur.adresse() + QStringLiteral("/plus"), 4096),
                 TropVolumineux);
    // The connections stay usable after a refusal.
    EXPECT_EQ(recevoir(http, QStringLiteral("GET"), serveur.adresse() + QStringLiteral("/juste"), 4096).statut, 200);
}

TEST(Plafond, ContentLengthMalFormeNeDecideRien) {
    // Through a replacement transport, whose answers pass the same checks: a length that is
    // not made of digits alone is ignored, the bytes counted decide.
    for (const QByteArray& annonce : {QByteArray(""), QByteArray("+9999999"), QByteArray(" 9999999"),
                                      QByteArray("9999999, 9999999"), QByteArray("-1")}) {
        Http http(delais(), [&](const Requete&) {
            Reponse r;
            r.statut = 200;
            r.entetes = {{"Content-Length", annonce}};
            // Two bytes, far below the cap of 100. If a malformed value such as "+9999999" were
            // read as a number, the answer would be refused and the test would fail.
            r.corps = "[]";
            return r;
        });
        EXPECT_EQ(recevoir(http, QStringLiteral("GET"), QStringLiteral("http://x/"), 100).corps, QByteArray("[]"))
            << annonce.constData();
    }
    Http http(delais(), [](const Requete&) {
        Reponse r;
        r.statut = 200;
        // The body is empty, so only the announced 101 can exceed the cap of 100. The lower-case
        // name also shows that the header is found whatever its case.
        r.entetes = {{"content-length", "101"}};
        return r;
    });
    EXPECT_THROW(recevoir(http, QStringLiteral("GET"), QStringLiteral("http://x/"), 100), TropVolumineux);
}

TEST(Plafond, BombeCompresseeRefuseeEnLisant) {
    // Decodes to 1 MiB more than the JSON cap.
    const std::string gz = bombe(PLAFOND_JSON + 1048576);
    // The compressed size, which is the length announced, stays far below the cap. The refusal can
    // therefore come only from counting decoded bytes.
    ASSERT_LT(gz.size(), 200000u);
    ServeurBrut serveur([&](ServeurBrut&, int fd, const QByteArray&) {
        ServeurBrut::ecrire(fd,
                            tete(200, "Content-Type: application/json\r\nContent-Encoding: gzip\r\nContent-Length: " +
                                          QByteArray::number(static_cast<qint64>(gz.size())) + "\r\n") +
                                QByteArray(gz.data(), static_cast<qsizetype>(gz.size())));
    });
    ClientApi client(QString::fromLatin1(serveur.adresse()) + QStringLiteral("/api/v1"));
    try {
        client.get(QStringLiteral("/eleves/"));
        FAIL() << "pas de refus";
    } catch (const TropVolumineux& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Réponse trop volumineuse (plus de 50 Mo)."));
    } catch (const HorsLigne& e) {
        // Caught separately so that a refusal reported as a network failure gets a clear message:
        // callers must be able to tell the two apart.
        FAIL() << "un plafond n'est pas une absence de réseau : " << e.what();
    }
}

TEST(Plafond, CorpsDecodeEtEntetesDeTransportRetires) {
    const std::string gz = bombe(3000);
    ServeurBrut serveur([&](ServeurBrut&, int fd, const QByteArray&) {
        ServeurBrut::ecrire(fd,
                            tete(200, "Content-Encoding: gzip\r\nSet-Cookie: a=1\r\nX-Serveur: x\r\nSet-Cookie: b=2\r\n"
                                      "Content-Length: " +
                                          QByteArray::number(static_cast<qint64>(gz.size())) + "\r\n") +
                                QByteArray(gz.data(), static_cast<qsizetype>(gz.size())));
    });
    Http http;
    // The cap equals the decoded size of 3000 bytes, so this also covers the inclusive limit for a
    // compressed body.
    const Reponse r = recevoir(http, QStringLiteral("GET"), QString::fromLatin1(serveur.adresse()), 3000);
    EXPECT_EQ(r.corps, QByteArray(3000, '\0'));
    // Order and duplicates survive, so both cookies are still there. Content-Encoding and
    // Content-Length are gone because they described the compressed bytes, not the decoded body
    // returned.
    std::vector<std::pair<QByteArray, QByteArray>> attendu = {
        {"Set-Cookie", "a=1"}, {"X-Serveur", "x"}, {"Set-Cookie", "b=2"}};
    EXPECT_EQ(r.entetes, attendu);
}

TEST(HorsLigne, ConnexionRefusee) {
    // Nobody listens on this port, so the connection is refused at once; reading and writing must
    // report it alike.
    ClientApi client(QStringLiteral("http://127.0.0.1:") + QString::number(soutien::port_ferme()) +
                     QStringLiteral("/api/v1"));
    EXPECT_THROW(client.get(QStringLiteral("/marque/"), {}, false), HorsLigne);
    EXPECT_THROW(client.post(QStringLiteral("/eleves/"), Json::object()), HorsLigne);
}

// The silence allowed is shortened to 1 s; curl measures it over its own speed window, so the
// failure comes a little after.
TEST(HorsLigne, ServeurQuiAccepteSansJamaisRepondre) {
    // Holds the handler until the server stops: the client sees silence, not a close.
    ServeurBrut muet([](ServeurBrut& s, int, const QByteArray&) { s.attendre_arret(); });
    ClientApi client(QString::fromLatin1(muet.adresse()) + QStringLiteral("/api/v1"));
    client.poser_delais(Delais{1, 1, 1, 1});
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_THROW(client.get(QStringLiteral("/eleves/")), HorsLigne);
    EXPECT_LT(secondes_depuis(t0), 5.0);
}

TEST(HorsLigne, ServeurQuiSeTaitEnCoursDeReponse) {
    ServeurBrut coupe([](ServeurBrut& s, int fd, const QByteArray&) {
        // One byte out of 100, then silence. The limit must also act once the headers and part of
        // the body have arrived.
        ServeurBrut::ecrire(fd, tete(200, "Content-Length: 100\r\n") + "{");
        s.attendre_arret();
    });
    ClientApi client(QString::fromLatin1(coupe.adresse()) + QStringLiteral("/api/v1"));
    client.poser_delais(Delais{1, 1, 1, 1});
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_THROW(client.get(QStringLiteral("/eleves/")), HorsLigne);
    EXPECT_LT(secondes_depuis(t0), 8.0);
}

TEST(HorsLigne, ReponseInterrompue) {
    ServeurBrut serveur([](ServeurBrut&, int fd, const QByteArray&) {
        // Sends 5 of the 100 announced bytes and returns without waiting. A 200 already received
        // does not make a partial body acceptable.
        ServeurBrut::ecrire(fd, tete(200, "Content-Length: 100\r\n") + "{\"a\":");
    });
    ClientApi client(QString::fromLatin1(serveur.adresse()) + QStringLiteral("/api/v1"));
    EXPECT_THROW(client.get(QStringLiteral("/eleves/")), HorsLigne);
}

TEST(Redirection, JamaisSuivieNiLeJetonEmporte) {
    ServeurLocal ailleurs;
    // Answers any path with valid JSON, so a redirect that was followed would succeed and show up
    // in the list of received requests.
    ailleurs.serveur.Get(
        ".*", [](const httplib::Request&, httplib::Response& r) { r.set_content("{}", "application/json"); });
    ailleurs.demarrer();
    ServeurLocal serveur;
    serveur.serveur.Get(".*", [&](const httplib::Request&, httplib::Response& r) {
        r.status = 302;
        r.set_header("Location", (ailleurs.adresse() + QStringLiteral("/vol")).toStdString());
        r.set_content("{\"redirige\": true}", "application/json");
    });
    serveur.demarrer();
    ClientApi client(serveur.racine(), Jetons(QStringLiteral("A1"), QStringLiteral("R1")));
    // The 302 is handed back as an ordinary answer with its own body. The download just below
    // takes another path through the client and must behave the same.
    EXPECT_EQ(client.get(QStringLiteral("/eleves/")), (Json{{"redirige", true}}));
    EXPECT_EQ(client.telecharger_adresse(QStringLiteral("/media/photo.png")), QByteArray("{\"redirige\": true}"));
    // No request at all reached the second server, so the token cannot have reached it either.
    EXPECT_TRUE(ailleurs.recues().empty());
}

TEST(Chiffrement, UnCertificatQueLeSystemeNeConnaitPasEstRefuse) {
    soutien::DossierTemporaire dossier;
    certificat_auto_signe(dossier.fichier(QStringLiteral("c.pem")), dossier.fichier(QStringLiteral("k.pem")));
    httplib::SSLServer serveur(dossier.fichier(QStringLiteral("c.pem")).toLocal8Bit().constData(),
                               dossier.fichier(QStringLiteral("k.pem")).toLocal8Bit().constData());
    ASSERT_TRUE(serveur.is_valid());
    // Atomic because the handler runs on the server's threads while the test reads the count here.
    std::atomic<int> servies{0};
    serveur.Get(".*", [&](const httplib::Request&, httplib::Response& r) {
        ++servies;
        r.set_content("{}", "application/json");
    });
    // Binding before the thread starts makes the port known here without any exchange between
    // threads.
    const int port = serveur.bind_to_any_port("127.0.0.1");
    std::thread fil([&] { serveur.listen_after_bind(); });
    while (!serveur.is_running()) std::this_thread::yield();
    // The host matches the certificate's CN, which leaves the unknown issuer as the reason for the
    // refusal.
    ClientApi client(QStringLiteral("https://localhost:") + QString::number(port) + QStringLiteral("/api/v1"),
                     Jetons(QStringLiteral("secret")));
    EXPECT_THROW(client.get(QStringLiteral("/eleves/")), HorsLigne);
    EXPECT_EQ(servies, 0);  // nothing, the token included, went past the handshake
    // The listening call returns only once stopped, so this must precede the join. The checks made
    // since the thread started are non-fatal, so this point is reached even when one fails.
    serveur.stop();
    fil.join();
}
