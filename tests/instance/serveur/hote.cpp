// CTest label: instance_robuste
// The Host header: the addresses the instance writes (`next` of a list page, the `oauth2` block of
// /capacites/) name its own address and port, never what a client sent; a Host that is not one
// of the instance's own names, or that names another port, is refused before anything is served.
#include "brut.h"
#include "soutien/instance_demo.h"

#include <gtest/gtest.h>

using soutien::InstanceDemo;

TEST(Hote, LesAdressesEcritesSontCellesDeLInstance) {
    InstanceDemo instance;
    const int port = instance.port();
    const std::string p = std::to_string(port);
    const std::string jeton = instance.jeton().toStdString();
    const std::string porteur = "Authorization: Bearer " + jeton + "\r\n";
    struct Cas {
        std::string hote;     // "-": no Host at all; " ": an empty one
        std::string entetes;  // more header lines
        int statut;           // 0: refused, 421 or 400
        std::string origine;  // of the addresses written, when served
    };
    const std::vector<Cas> cas = {
        {"127.0.0.1:" + p, "", 200, "http://127.0.0.1:" + p},
        {"127.0.0.1", "", 200, "http://127.0.0.1:" + p},
        {"localhost:" + p, "", 200, "http://localhost:" + p},
        {"LocalHost:" + p, "", 200, "http://localhost:" + p},
        {"127.0.0.1:" + p, "X-Forwarded-Host: ailleurs.example.org\r\nForwarded: host=ailleurs.example.org\r\n", 200,
         "http://127.0.0.1:" + p},
        {"ailleurs.example.org", "", 0, ""},
        {"ailleurs.example.org:" + p, "", 0, ""},
        {"127.0.0.1:" + std::to_string(port == 1 ? 2 : 1), "", 0, ""},
        {"127.0.0.1:" + p + "@ailleurs.example.org", "", 0, ""},
        {"127.0.0.1.ailleurs.example.org:" + p, "", 0, ""},
        {"[::1]:" + p, "", 0, ""},
        {" ", "", 0, ""},
        {"-", "", 0, ""},
        {"127.0.0.1:" + p, "Host: ailleurs.example.org\r\n", 0, ""},
    };
    for (const Cas& c : cas) {
        const std::string nom = c.hote + " | " + c.entetes;
        const brut::Reponse page = brut::demander(
            port, brut::requete("GET", "/api/v1/ressources/eleves/?taille=2", port, {}, porteur + c.entetes, c.hote));
        const brut::Reponse capacites =
            brut::demander(port, brut::requete("GET", "/api/v1/capacites/", port, {}, c.entetes, c.hote));
        EXPECT_EQ(page.corps.find("ailleurs"), std::string::npos) << nom;
        EXPECT_EQ(capacites.corps.find("ailleurs"), std::string::npos) << nom;
        if (c.statut == 0) {
            EXPECT_TRUE(page.statut == 421 || page.statut == 400) << nom << " : " << page.statut;
            EXPECT_TRUE(capacites.statut == 421 || capacites.statut == 400) << nom << " : " << capacites.statut;
            EXPECT_FALSE(page.json.contains("results")) << nom;
            continue;
        }
        ASSERT_EQ(page.statut, 200) << nom;
        ASSERT_TRUE(page.json["next"].is_string()) << nom;
        EXPECT_EQ(page.json["next"].get<std::string>().rfind(c.origine + "/api/v1/ressources/eleves/?", 0), 0u)
            << nom << " : " << page.json["next"];
        ASSERT_EQ(capacites.statut, 200) << nom;
        for (const char* cle : {"autoriser", "jeton", "revoquer"})
            EXPECT_EQ(capacites.json["oauth2"][cle], c.origine + "/oauth/" + cle + "/") << nom;
    }
}
