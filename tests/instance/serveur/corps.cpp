// CTest label: instance_robuste
// Heavy bodies: a body larger than its route takes is refused (413) before it is read, whatever
// its framing, so that sixteen MiB sent to the sign-in, twelve times at once, leave the
// instance's memory as it was; a body is parsed only within bounds of depth and of values, so
// that no body costs much more memory than its own size.
#include "brut.h"
#include "serveur/routeur.h"
#include "soutien/instance_demo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

using soutien::InstanceDemo;

namespace {

constexpr std::size_t SEIZE_MIO = 16u * 1024 * 1024;

// A line of /proc/<pid>/status ("VmHWM:", "VmRSS:"), in KiB; -1 when unread.
long long kio(qint64 pid, const std::string& champ) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    for (std::string ligne; std::getline(f, ligne);)
        if (ligne.rfind(champ, 0) == 0) return std::atoll(ligne.c_str() + champ.size());
    return -1;
}

// Sends the head, then up to `total` bytes of body in pieces of "0,0,0...", chunked or not,
// until the instance answers; the answer.
brut::Reponse envoyer_lourd(int port, const std::string& tete, bool morceaux, std::size_t total) {
    brut::Connexion c(port);
    if (!c.ouverte() || !c.envoyer(tete)) return {};
    std::string piece(64 * 1024, '0');
    for (std::size_t i = 1; i < piece.size(); i += 2) piece[i] = ',';
    piece[0] = '[';
    const std::string morceau = (std::ostringstream() << std::hex << piece.size()).str() + "\r\n" + piece + "\r\n";
    for (std::size_t envoye = 0; envoye < total && !c.lisible(0); envoye += piece.size())
        if (!c.envoyer(morceaux ? morceau : piece)) break;
    return c.lire(30000);
}

}  // namespace

TEST(Corps, SeizeMioALaConnexionRefusesAvantLaLectureDouzeAlaFois) {
    InstanceDemo instance;
    const int port = instance.port();
    // The workers and the allocations of twelve requests at once, before the first measure.
    {
        std::vector<std::thread> fils;
        for (int i = 0; i < 12; ++i)
            fils.emplace_back([&] { brut::demander(port, brut::requete("GET", "/api/v1/marque/", port)); });
        for (std::thread& f : fils) f.join();
    }
    ASSERT_EQ(
        instance.appeler(QStringLiteral("POST"), QStringLiteral("/auth/token/refresh/"), Json{{"refresh", "inconnu"}})
            .statut,
        401);
    const long long avant = kio(instance.pid(), "VmHWM:");
    ASSERT_GT(avant, 0);

    const std::string hote = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    const std::string longueur = "Content-Length: " + std::to_string(SEIZE_MIO) + "\r\n";
    struct Cas {
        const char* nom;
        std::string tete;
        bool morceaux;
    };
    const std::vector<Cas> cas = {
        {"connexion, longueur annoncée",
         "POST /api/v1/auth/token/ HTTP/1.1\r\n" + hote + "Content-Type: application/json\r\n" + longueur + "\r\n",
         false},
        {"connexion, en morceaux",
         "POST /api/v1/auth/token/ HTTP/1.1\r\n" + hote +
             "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n",
         true},
        {"connexion, 100-continue",
         "POST /api/v1/auth/token/ HTTP/1.1\r\n" + hote + "Content-Type: application/json\r\nExpect: 100-continue\r\n" +
             longueur + "\r\n",
         false},
        {"rafraîchissement, en morceaux",
         "POST /api/v1/auth/token/refresh/ HTTP/1.1\r\n" + hote +
             "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n",
         true},
        {"jeton OAuth, longueur annoncée",
         "POST /oauth/jeton/ HTTP/1.1\r\n" + hote + "Content-Type: application/x-www-form-urlencoded\r\n" + longueur +
             "\r\n",
         false},
        {"écriture sans jeton, en morceaux",
         "POST /api/v1/ressources/eleves/ HTTP/1.1\r\n" + hote +
             "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n",
         true},
    };
    std::vector<brut::Reponse> reponses(12);
    std::vector<std::thread> fils;
    for (std::size_t i = 0; i < reponses.size(); ++i)
        fils.emplace_back([&, i] {
            const Cas& c = cas[i % cas.size()];
            reponses[i] = envoyer_lourd(port, c.tete, c.morceaux, SEIZE_MIO);
        });
    for (std::thread& f : fils) f.join();
    for (std::size_t i = 0; i < reponses.size(); ++i) {
        const char* nom = cas[i % cas.size()].nom;
        // A write without a token is refused for its missing token, before its body too.
        const int attendu = i % cas.size() == cas.size() - 1 ? 401 : 413;
        EXPECT_EQ(reponses[i].statut, attendu) << nom;
        EXPECT_TRUE(reponses[i].json.is_object() && reponses[i].json.contains("detail")) << nom;
    }
    const long long apres = kio(instance.pid(), "VmHWM:");
    EXPECT_LE(apres - avant, 4 * 1024) << "VmHWM " << avant << " -> " << apres << " KiB";
    // The instance serves on.
    EXPECT_EQ(instance.appeler(QStringLiteral("GET"), QStringLiteral("/marque/")).statut, 200);
}

TEST(Corps, UnCorpsNeCoutePasBeaucoupPlusQueSaTaille) {
    InstanceDemo instance;
    const int port = instance.port();
    const std::string jeton = instance.jeton().toStdString();
    const long long avant = kio(instance.pid(), "VmHWM:");
    // Fourteen MiB of valid JSON, seven million zeros, to a write that takes large bodies.
    std::string zeros(14u * 1024 * 1024, '0');
    for (std::size_t i = 1; i + 1 < zeros.size(); i += 2) zeros[i] = ',';
    zeros.front() = '[';
    zeros.back() = ']';
    const brut::Reponse r = brut::demander(
        port, brut::requete("POST", "/api/v1/ressources/eleves/", port, zeros,
                            "Content-Type: application/json\r\nAuthorization: Bearer " + jeton + "\r\n"));
    EXPECT_EQ(r.statut, 413);
    EXPECT_EQ(r.json["detail"], "Le corps de la requête compte trop de valeurs pour sa taille.");
    const long long apres = kio(instance.pid(), "VmHWM:");
    EXPECT_LE(apres - avant, 3 * 14 * 1024 + 8 * 1024) << "VmHWM " << avant << " -> " << apres << " KiB";
    EXPECT_EQ(instance.appeler(QStringLiteral("GET"), QStringLiteral("/marque/")).statut, 200);
}

TEST(Corps, BornesDeLaLectureDuJson) {
    struct Cas {
        const char* nom;
        std::string corps;
        int statut;  // 0: read
    };
    std::string plat = "{\"liste\":[";
    for (int i = 0; i < 20000; ++i) plat += "0,";
    plat += "0]}";
    std::string rangs = "{\"liste\":[";
    for (int i = 0; i < 20000; ++i) rangs += "{\"nom\":\"élève numéro " + std::to_string(i) + "\"},";
    rangs += "{}]}";
    const std::vector<Cas> cas = {
        {"objet simple", R"({"username":"demo","password":"x"})", 0},
        {"64 niveaux", std::string(63, '[').insert(0, "{\"a\":") + std::string(63, ']') + "}", 0},
        {"65 niveaux", std::string(64, '[').insert(0, "{\"a\":") + std::string(64, ']') + "}", 400},
        {"vingt mille zéros en 40 Kio", plat, 413},
        {"vingt mille lignes nommées", rangs, 0},
        {"crochets dans une chaîne", "{\"a\":\"" + std::string(100000, '[') + "\"}", 0},
        {"pas du JSON", "username=demo", 400},
        {"tableau", "[1,2]", 400},
    };
    for (const Cas& c : cas) {
        instance::Requete r;
        r.corps = c.corps;
        r.lire_corps();
        try {
            const Json v = r.objet();
            EXPECT_EQ(c.statut, 0) << c.nom;
            EXPECT_TRUE(v.is_object()) << c.nom;
        } catch (const instance::Refus& e) {
            EXPECT_EQ(e.statut, c.statut) << c.nom;
        }
        // The lenient reading never throws: an empty object for whatever is refused.
        EXPECT_EQ(r.objet_ou_vide().empty(), c.statut != 0 || c.corps == "{}") << c.nom;
    }
}
