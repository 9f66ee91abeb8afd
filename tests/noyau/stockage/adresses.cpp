// CTest label: socle
#include "socle/litteral.h"
#include "socle/url.h"
#include "stockage/config.h"

#include <gtest/gtest.h>

#include "soutien/impression.h"

namespace {

using litteral::u;

}  // namespace

TEST(Adresses, NormalisationDeCeQueLUtilisateurTape) {
    const QString S = config::DOMAINE_DES_ECOLES;
    struct Cas {
        const char* saisie;
        QString adresse;
    };
    const std::vector<Cas> cas = {
        {"Nord.Example.org", u("https://nord.example.org")},
        {"http://nord.example.org/", u("https://nord.example.org")},
        {"HTTPS://Nord.Example.org:8443/connexion?retour=1#haut", u("https://nord.example.org:8443")},
        {" \t nord.example.org \n ", u("https://nord.example.org")},
        {"marie.dupont@nord.example.org", u("https://nord.example.org")},
        {"a@b@nord.example.org/x@y", u("https://nord.example.org")},
        {"nord.example.org?x=1", u("https://nord.example.org")},
        {"nord.example.org#x", u("https://nord.example.org")},
        {"nord", u("https://nord.") + S},
        {"Nord ", u("https://nord.") + S},
        {"demo", u("https://demo.") + S},
        {"nord:8443", u("https://nord.") + S + u(":8443")},  // the domain goes before the port
        {"localhost:8000", u("http://localhost:8000")},
        {"LocalHost", u("http://localhost")},
        {"https://localhost:8000/admin", u("http://localhost:8000")},
        {"127.0.0.1", u("http://127.0.0.1")},
        {"[::1]:8000", u("http://[::1]:8000")},
        {"::1", u("http://[::1]")},
        {"[2001:db8::1]:8443", u("https://[2001:db8::1]:8443")},
        // Not loopback: a desktop reaches these over the network, so HTTPS is forced.
        {"10.0.2.2:8000", u("https://10.0.2.2:8000")},
        {"192.168.1.20:8000", u("https://192.168.1.20:8000")},
        {"127.0.0.2", u("https://127.0.0.2")},
        {"localhost.", u("https://localhost.")},
        {"", u("")},
        {"   ", u("")},
        {"https://", u("")},
        {"/nord.example.org", u("")},
        {"?nord", u("")},
        {"#nord", u("")},
        {"marie@", u("")},
        {":8000", u("")},
        {"[::1", u("")},
        {"[nord]", u("")},
        {"[::1]x", u("")},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(config::normaliser_domaine(u(c.saisie)), c.adresse) << c.saisie;
    }
}

TEST(Adresses, SeulsHttpsEtLeBouclageLocalSontSurs) {
    struct Cas {
        const char* adresse;
        bool sure;
    };
    for (const Cas& c : {
             Cas{"https://nord.example.org", true},
             Cas{"https://nord.example.org:8443/api/v1/x?y#z", true},
             Cas{"https://user:secret@nord.example.org", true},
             Cas{"HTTPS://Nord.example.org:pas-un-port", true},  // the port is not read
             Cas{"https://", false},
             Cas{"https:nord.example.org", false},
             Cas{"https:///chemin", false},
             Cas{"http://localhost", true},
             Cas{"http://LocalHost:8000/x", true},
             Cas{"http://127.0.0.1:8000", true},
             Cas{"http://[::1]:8000/", true},
             Cas{"http://10.0.2.2", false},
             Cas{"http://10.0.2.2:8000", false},
             Cas{"http://192.168.1.20", false},
             Cas{"http://127.0.0.2", false},
             Cas{"http://localhost.", false},
             Cas{"http://ecole.localhost", false},
             Cas{"http://[::2]", false},
             Cas{"http://[0:0:0:0:0:0:0:1]", false},  // only the exact text "::1"
             Cas{"http://nord.example.org", false},
             Cas{"file:///etc/passwd", false},
             Cas{"smb://serveur/partage", false},
             Cas{"nord.example.org", false},
             Cas{"//nord.example.org", false},
             Cas{"javascript:alert(1)", false},
             Cas{"https://[::1", false},
             Cas{"https://::1]", false},
             Cas{"https://[nord.example.org]", false},
             Cas{"https://[1.2.3.4]", false},  // no IPv4 in brackets
             Cas{"https://[::1]x", false},
             Cas{"https://a\u2100b.example.org", false},  // ℀ reads a/c under NFKC
             Cas{" \x01https://nord.example.org", true},  // leading controls and spaces go
             Cas{"ht\ttps://nord.example.org", true},     // tabs go wherever they are
         }) {
        EXPECT_EQ(config::adresse_sure(u(c.adresse)), c.sure) << c.adresse;
    }
}

TEST(Adresses, HoteEtHotesLocaux) {
    EXPECT_EQ(config::hote(u("HTTPS://Marie:Secret@Nord.Example.ORG:8443/x")), u("nord.example.org"));
    EXPECT_EQ(config::hote(u("https://[2001:DB8::1]:8443")), u("2001:db8::1"));
    EXPECT_EQ(config::hote(u("nord.example.org")), u(""));
    EXPECT_EQ(config::hote(u("https://[::1")), u(""));
    EXPECT_EQ(config::hote(u("https://:8443")), u(""));
    EXPECT_EQ(config::hote(u("https://ÉCOLE.example.org")), u("école.example.org"));
    for (const char* local : {"localhost", "LOCALHOST", "127.0.0.1", "::1"}) {
        EXPECT_TRUE(config::hote_local(u(local))) << local;
    }
    for (const char* autre : {"10.0.2.2", "127.0.0.2", "localhost.", "a.localhost", "[::1]", "0:0:0:0:0:0:0:1", ""}) {
        EXPECT_FALSE(config::hote_local(u(autre))) << autre;
    }
}

TEST(Adresses, MemeOrigine) {
    struct Cas {
        const char* a;
        const char* b;
        bool meme;
    };
    for (const Cas& c : {
             Cas{"https://nord.example.org", "HTTPS://NORD.example.org/api/v1?x=1#y", true},
             Cas{"https://marie@nord.example.org/a", "https://nord.example.org/b", true},
             Cas{"https://nord.example.org:8443", "https://nord.example.org:08443", true},
             Cas{"https://nord.example.org", "https://nord.example.org:443", false},
             Cas{"http://nord.example.org", "https://nord.example.org", false},
             Cas{"https://nord.example.org", "https://sud.example.org", false},
             Cas{"https://nord.example.org:99999", "https://nord.example.org:99999", false},
             Cas{"https://nord.example.org:abc", "https://nord.example.org:abc", false},
             Cas{"https://[::1", "https://[::1", false},
             Cas{"https://nord.example.org:", "https://nord.example.org", true},  // an empty port is none
         }) {
        EXPECT_EQ(config::meme_origine(u(c.a), u(c.b)), c.meme) << c.a << " / " << c.b;
    }
}

TEST(Adresses, InstanceDeDemonstration) {
    const QString hote = config::DEMO_NOM + u(".") + config::DOMAINE_DES_ECOLES;
    EXPECT_TRUE(config::est_demo(config::normaliser_domaine(config::DEMO_NOM)));
    EXPECT_TRUE(config::est_demo(u("http://") + hote.toUpper() + u(":8443/connexion")));
    EXPECT_FALSE(config::est_demo(u("https://demo.example.org")));
    EXPECT_FALSE(config::est_demo(hote));
}

TEST(Adresses, DecoupageSelonLaSyntaxeGenerique) {
    const url::Adresse a = url::decouper(u("HTTPS://Marie:S3cret@[2001:DB8::1%25eth0]:8443/a/b?c=d&e#f?g"));
    ASSERT_TRUE(a.valide);
    EXPECT_EQ(a.schema, u("https"));
    EXPECT_TRUE(a.a_autorite);
    EXPECT_EQ(a.autorite, u("Marie:S3cret@[2001:DB8::1%25eth0]:8443"));
    EXPECT_EQ(a.utilisateur, u("Marie:S3cret"));
    EXPECT_EQ(a.hote, u("2001:db8::1%25eth0"));
    EXPECT_EQ(a.numero_de_port(), 8443);
    EXPECT_EQ(a.chemin, u("/a/b"));
    EXPECT_EQ(a.requete, u("c=d&e"));
    EXPECT_EQ(a.fragment, u("f?g"));

    const url::Adresse b = url::decouper(u("mailto:marie@example.org"));
    EXPECT_TRUE(b.valide);
    EXPECT_EQ(b.schema, u("mailto"));
    EXPECT_FALSE(b.a_autorite);
    EXPECT_EQ(b.chemin, u("marie@example.org"));
    EXPECT_EQ(b.numero_de_port(), -1);

    // No scheme when the first character is not a letter or a character before ":" is not allowed.
    EXPECT_EQ(url::decouper(u("1http://h")).schema, u(""));
    EXPECT_EQ(url::decouper(u("ht tp://h")).schema, u(""));
    EXPECT_EQ(url::decouper(u("a+b-c.d://h")).schema, u("a+b-c.d"));
    // Nothing is percent-decoded; trailing spaces stay.
    EXPECT_EQ(url::decouper(u("https://nord%2Eexample.org ")).hote, u("nord%2eexample.org "));

    for (const char* v6 :
         {"::", "::1", "1::", "1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7::", "::ffff:1.2.3.4", "fe80::1%eth0"}) {
        EXPECT_TRUE(url::est_ipv6(u(v6))) << v6;
    }
    for (const char* pas :
         {"", "1", ":1", "1::2::3", "1:2:3:4:5:6:7:8:9", "12345::", "::1.2.3.04", "::1.2.3", "fe80::1%", "g::1"}) {
        EXPECT_FALSE(url::est_ipv6(u(pas))) << pas;
    }
    EXPECT_TRUE(url::decouper(u("https://[v1.fut]")).valide);
    EXPECT_FALSE(url::decouper(u("https://[v.fut]")).valide);
}
