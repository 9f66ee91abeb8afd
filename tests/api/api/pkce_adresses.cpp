// CTest label: oauth
// The PKCE pair and the state, which OAuth endpoints may be used, and the authorization address.
#include "api/oauth.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace api;

// Checks the OAuth helpers as plain functions, with no server or network. They follow the order of
// a sign-in: random values are drawn, the instance's endpoints are filtered, then the
// authorization address is built from the block and those values. The filter is tested by altering
// one key of a good block at a time. Scopes read from a JSON text come last.
TEST(Pkce, VerificateurDefiEtEtatTiresAuHasard) {
    // The URL-safe base64 alphabet, anchored at both ends: `+`, `/` or a trailing `=` would fail
    // the match.
    const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9_-]+$"));
    QSet<QString> vus;
    for (int i = 0; i < 20; ++i) {
        const oauth::Pkce p = oauth::defi_pkce();
        EXPECT_EQ(p.verifier.size(), 64);
        // A SHA-256 digest has 256 bits; at six bits a character that takes 42.67, so 43
        // characters once the padding is left out.
        EXPECT_EQ(p.challenge.size(), 43);
        EXPECT_TRUE(alphabet.match(p.verifier).hasMatch()) << p.verifier.toStdString();
        EXPECT_TRUE(alphabet.match(p.challenge).hasMatch()) << p.challenge.toStdString();
        // The digest is taken over the verifier's characters as sent, not over bytes decoded from
        // them. A server does the same computation on the text it receives, so any other input
        // would make the exchange fail.
        const QByteArray attendu = QCryptographicHash::hash(p.verifier.toLatin1(), QCryptographicHash::Sha256)
                                       .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        EXPECT_EQ(p.challenge.toLatin1(), attendu);
        const QString etat = oauth::etat_aleatoire();
        EXPECT_EQ(etat.size(), 22);
        EXPECT_TRUE(alphabet.match(etat).hasMatch());
        vus << p.verifier << etat;
    }
    // 20 rounds put two texts each in the set. Verifiers and states differ in length (64 and 22),
    // so a smaller count means that one kind repeated itself.
    EXPECT_EQ(vus.size(), 40);  // nothing drawn twice
}

TEST(AdressesSures, SeulementSurLEtablissementEtChiffrees) {
    const QString instance = QStringLiteral("https://nord.example.org");
    // The scopes and the clients aren't addresses; they are here to show that the filter lets them
    // through untouched.
    const Json complete = {{"autoriser", "https://nord.example.org/o/authorize/"},
                           {"jeton", "https://nord.example.org/o/token/"},
                           {"revoquer", "https://nord.example.org/o/revoke_token/"},
                           {"portees", {"lecture"}},
                           {"clients", {{"bureau", "cli"}}}};
    EXPECT_EQ(oauth::adresses_sures(complete, instance), complete);  // every key kept

    struct Cas {
        const char* nom;
        const char* cle;
        Json valeur;  // null: the key is removed
        // True: the altered block comes back as it is. False: an empty object is expected.
        bool garde;
    };
    // `revoquer` may be missing, empty or false, but when it holds an address it is held to the
    // same rules as the others. The host must equal the instance's, whatever its case or port; a
    // subdomain is another host. In the last case the host is what follows the `@`, so
    // `nord.example.org` is only a user name there.
    const Cas cas[] = {
        {"sans revoquer", "revoquer", nullptr, true},
        {"revoquer vide", "revoquer", "", true},
        {"revoquer faux", "revoquer", false, true},
        {"autre port", "jeton", "https://nord.example.org:8443/o/token/", true},
        {"hote en capitales", "autoriser", "https://NORD.Example.org/o/authorize/", true},
        {"revoquer ailleurs", "revoquer", "https://ailleurs.example.org/o/revoke/", false},
        {"revoquer en clair", "revoquer", "http://nord.example.org/o/revoke/", false},
        {"jeton pas un texte", "jeton", 12, false},
        {"jeton absent", "jeton", nullptr, false},
        {"autoriser sous-domaine", "autoriser", "https://faux.nord.example.org/o/authorize/", false},
        {"autoriser javascript", "autoriser", "javascript:alert(1)", false},
        {"autoriser avec utilisateur", "autoriser", "https://nord.example.org@ailleurs.example.org/o/", false},
    };
    for (const Cas& c : cas) {
        Json o = complete;
        if (c.valeur.is_null())
            o.erase(c.cle);
        else
            o[c.cle] = c.valeur;
        const Json garde = oauth::adresses_sures(o, instance);
        // All or nothing: a bad `revoquer` also drops the good `jeton` and `autoriser`. A kept
        // address isn't normalised either, so the host in capitals comes back in capitals.
        EXPECT_EQ(garde, c.garde ? o : Json::object()) << c.nom;
    }
    EXPECT_EQ(oauth::adresses_sures(Json::object(), instance), Json::object());
    // A good block inside a list isn't looked for: anything but an object gives an empty one.
    EXPECT_EQ(oauth::adresses_sures(Json::array({complete}), instance), Json::object());
    EXPECT_EQ(oauth::adresses_sures(nullptr, instance), Json::object());

    // Plain http only towards an exact local host, and the same one as the instance's.
    for (const char* local : {"localhost", "127.0.0.1"}) {
        const std::string racine = std::string("http://") + local + ":8765";
        const Json o = {{"autoriser", racine + "/oauth/autoriser/"}, {"jeton", racine + "/oauth/jeton/"}};
        EXPECT_EQ(oauth::adresses_sures(o, QString::fromStdString(racine)), o) << local;
    }
    const Json reseau = {{"autoriser", "http://192.168.1.20/oauth/autoriser/"},
                         {"jeton", "http://192.168.1.20/oauth/jeton/"}};
    // The host matches the instance's, but a private network address doesn't count as local, so
    // plain http is refused.
    EXPECT_EQ(oauth::adresses_sures(reseau, QStringLiteral("http://192.168.1.20")), Json::object());
    const Json local = {{"autoriser", "http://localhost:8765/oauth/autoriser/"},
                        {"jeton", "http://localhost:8765/oauth/jeton/"}};
    EXPECT_EQ(oauth::adresses_sures(local, QStringLiteral("http://127.0.0.1:8765")), Json::object());
}

TEST(UrlAutorisation, SeptParametresDansLOrdreEncodes) {
    const Json oauth2 = {{"autoriser", "https://nord.example.org/o/authorize/?deja=1"},
                         {"portees", {"lecture", "ecriture"}}};
    // No scopes are passed, so those of the block are used, joined by a space that is encoded as
    // `+`.
    const QString url =
        oauth::url_autorisation(oauth2, QStringLiteral("cli 1"), QStringLiteral("http://127.0.0.1:4321/retour"),
                                QStringLiteral("defi"), QStringLiteral("etat"));
    EXPECT_EQ(url, QStringLiteral("https://nord.example.org/o/authorize/?deja=1?client_id=cli+1&response_type=code"
                                  "&redirect_uri=http%3A%2F%2F127.0.0.1%3A4321%2Fretour&scope=lecture+ecriture"
                                  "&state=etat&code_challenge=defi&code_challenge_method=S256"));
    // Scopes given by the caller win; none at all still sends an empty `scope`.
    EXPECT_TRUE(oauth::url_autorisation(oauth2, QStringLiteral("c"), QStringLiteral("r"), QStringLiteral("d"),
                                        QStringLiteral("e"), QStringList{})
                    .contains(QStringLiteral("&scope=&state=e&")));
    // Neither the block nor the caller gives scopes here; above, an explicit empty list overrode
    // the two of the block.
    EXPECT_TRUE(oauth::url_autorisation(Json{{"autoriser", "https://x/a"}}, QStringLiteral("c"), QStringLiteral("r"),
                                        QStringLiteral("d"), QStringLiteral("e"))
                    .contains(QStringLiteral("&scope=&")));
    // `é` is encoded from its two UTF-8 bytes, and the `+` must become `%2B`, since a bare one
    // would be read back as a space.
    EXPECT_TRUE(oauth::url_autorisation(oauth2, QStringLiteral("c"), QStringLiteral("r"), QStringLiteral("d"),
                                        QStringLiteral("é/+"), QStringList{QStringLiteral("a")})
                    .contains(QStringLiteral("&state=%C3%A9%2F%2B&")));
}

TEST(Portees, DecoupeesSurLesBlancs) {
    // Three spaces in a row separate just two scopes, with no empty entry between them.
    EXPECT_EQ(oauth::portees(Json("lecture   ecriture")), (QStringList{"lecture", "ecriture"}));
    EXPECT_TRUE(oauth::portees(Json()).isEmpty());
    EXPECT_TRUE(oauth::portees(Json("")).isEmpty());
    EXPECT_TRUE(oauth::portees(Json(false)).isEmpty());
}
