// CTest label: connexion
// Public discovery: brand, capabilities and minimum version, with what an older or a foreign
// server answers; the vetting of update links.
#include "api/instance.h"
#include "serveur_reponses.h"
#include "socle/identite.h"
#include "soutien/serveur_brut.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

using namespace api;
using api::client::ClientApi;

namespace {

QString message_de(const std::function<void()>& f) {
    try {
        f();
    } catch (const instance::PasUneInstance& e) {
        return e.message();
    }
    return QStringLiteral("(rien)");
}

}  // namespace

TEST(Decouverte, MarqueLueAvecSesReplis) {
    ServeurReponses srv;
    ClientApi client(srv.s.racine(), client::Jetons(QStringLiteral("A1")));
    srv.poser("GET /api/v1/marque/", {200, R"({"nom":"Lycée Nord","nom_long":"Lycée du Nord","logo":"/media/logo.png",
        "couleur_primaire":"#123456","devise":"","symbole_devise":null,"version_instance":"2.4.1",
        "modes_paiement":[{"code":"especes","libelle":"Espèces"},{"libelle":"Chèque"},"wave",{"code":""},
                          {"code":"mobile","libelle":"Mobile","ordre":2}]})"});
    const instance::Marque m = instance::resoudre_marque(client);
    EXPECT_EQ(m.nom, QStringLiteral("Lycée Nord"));
    EXPECT_EQ(m.nom_long, QStringLiteral("Lycée du Nord"));
    EXPECT_EQ(m.logo, QStringLiteral("/media/logo.png"));
    EXPECT_EQ(m.couleur_primaire, QStringLiteral("#123456"));
    EXPECT_TRUE(m.couleur_secondaire.isEmpty());
    EXPECT_EQ(m.devise, QStringLiteral("XOF"));
    EXPECT_EQ(m.symbole_devise, QStringLiteral("F"));
    EXPECT_EQ(m.version_instance, QStringLiteral("2.4.1"));
    ASSERT_EQ(m.modes_paiement.size(), 2u);
    EXPECT_EQ(m.modes_paiement[0], (Json{{"code", "especes"}, {"libelle", "Espèces"}}));
    EXPECT_EQ(m.modes_paiement[1]["ordre"], 2);
    // Asked without the token.
    ASSERT_EQ(srv.s.recues().size(), 1u);
    EXPECT_FALSE(srv.s.recues()[0].a_entete("Authorization"));
    EXPECT_EQ(srv.s.recues()[0].entete("X-Client"), "bureau");

    srv.poser("GET /api/v1/marque/", {200, R"({"nom":"Nord"})"});
    instance::Marque attendue;
    attendue.nom = QStringLiteral("Nord");
    EXPECT_EQ(instance::resoudre_marque(client), attendue);
    for (const char* modes : {"3", "\"wave\"", "{\"code\":\"x\"}", "null"}) {
        srv.poser("GET /api/v1/marque/", {200, std::string(R"({"nom":"Nord","modes_paiement":)") + modes + "}"});
        EXPECT_TRUE(instance::resoudre_marque(client).modes_paiement.empty()) << modes;
    }
}

TEST(Decouverte, AdresseQuiNEstPasUneInstance) {
    ServeurReponses srv;
    ClientApi client(srv.s.racine());
    const std::vector<ReponseFixee> pas_une_marque = {
        {200, "<html><body>Bienvenue</body></html>", "text/html"},
        {200, "{}"},
        {200, R"({"nom":""})"},
        {200, R"({"nom":null,"devise":"EUR"})"},
        {200, R"([{"nom":"Nord"}])"},
        {204, ""},
    };
    for (const ReponseFixee& r : pas_une_marque) {
        srv.poser("GET /api/v1/marque/", r);
        EXPECT_EQ(message_de([&] { instance::resoudre_marque(client); }), instance::PAS_UNE_INSTANCE) << r.corps;
    }
    // A refusal says no school answers there; a server that cannot now says so as passing.
    for (int statut : {404, 500, 502, 503, 408, 429}) {
        srv.poser("GET /api/v1/marque/", {statut, "<html>Erreur</html>", "text/html"});
        EXPECT_EQ(message_de([&] { instance::resoudre_marque(client); }),
                  statut == 404 ? instance::AUCUN_ETABLISSEMENT : instance::PANNE_PASSAGERE)
            << statut;
    }
    // The cause stays attached.
    srv.poser("GET /api/v1/marque/", {502, ""});
    try {
        instance::resoudre_marque(client);
        FAIL();
    } catch (const instance::PasUneInstance& e) {
        try {
            std::rethrow_if_nested(e);
            FAIL() << "pas de cause";
        } catch (const ErreurApi& cause) {
            EXPECT_EQ(cause.statut, 502);
        }
    }
}

TEST(Decouverte, AdresseInjoignable) {
    ClientApi ferme(QStringLiteral("http://127.0.0.1:") + QString::number(soutien::port_ferme()) +
                    QStringLiteral("/api/v1"));
    EXPECT_THROW(instance::resoudre_marque(ferme), HorsLigne);
    soutien::ServeurBrut muet([](soutien::ServeurBrut& s, int, const QByteArray&) { s.attendre_arret(); });
    ClientApi lent(QString::fromLatin1(muet.adresse()) + QStringLiteral("/api/v1"));
    lent.poser_delais(client::Delais{1, 1, 1, 1});
    EXPECT_THROW(instance::resoudre_marque(lent), HorsLigne);
    // Neither question that follows ever fails for it.
    EXPECT_EQ(instance::lire_capacites(ferme), capacites::instance_ancienne());
    EXPECT_EQ(instance::exigence_de_version(ferme), std::nullopt);
}

TEST(Decouverte, CapacitesDUneInstanceAncienneOuEnPanne) {
    ServeurReponses srv;
    ClientApi client(srv.s.racine());
    const std::vector<ReponseFixee> anciennes = {
        {404, R"({"detail":"Introuvable."})"},
        {502, "<html>Bad gateway</html>", "text/html"},
        {200, "<html>portail</html>", "text/html"},
        {200, R"(["seances"])"},
        {204, ""},
    };
    for (const ReponseFixee& r : anciennes) {
        srv.poser("GET /api/v1/capacites/", r);
        const capacites::Capacites c = instance::lire_capacites(client);
        EXPECT_EQ(c, capacites::instance_ancienne()) << r.statut << " " << r.corps;
        EXPECT_TRUE(c.version_instance.isEmpty());
    }
    srv.poser("GET /api/v1/capacites/",
              {200, R"({"version_instance":"2.4.1","version":"v1","revision":48,"fonctions":["classes","instantane"],
                        "ressources":["eleves","classes"]})"});
    const capacites::Capacites c = instance::lire_capacites(client);
    EXPECT_EQ(c.version_instance, QStringLiteral("2.4.1"));
    EXPECT_EQ(c.revision, 48);
    EXPECT_TRUE(c.sert(QStringLiteral("instantane")));
    EXPECT_EQ(c.ressources, (QStringList{"eleves", "classes"}));
    for (const auto& q : srv.s.recues()) EXPECT_FALSE(q.a_entete("Authorization"));
}

TEST(Decouverte, VersionMinimale) {
    ServeurReponses srv;
    ClientApi client(srv.s.racine(), client::Jetons(QStringLiteral("A1")));
    for (const ReponseFixee& r : std::vector<ReponseFixee>{{404, "{}"},
                                                           {200, R"({"client":null})"},
                                                           {200, R"({"android":{"min_version":"3.0.0"},"ios":{}})"},
                                                           {200, "<html></html>", "text/html"},
                                                           {500, "{}"}}) {
        srv.poser("GET /api/v1/version-minimale/", r);
        EXPECT_EQ(instance::exigence_de_version(client), std::nullopt) << r.corps;
    }
    srv.poser("GET /api/v1/version-minimale/", {200, R"({"client":{}})"});
    const auto vide = instance::exigence_de_version(client);
    ASSERT_TRUE(vide);
    EXPECT_EQ(vide->plateforme, QStringLiteral("bureau"));
    EXPECT_TRUE(vide->min_version.isEmpty() && vide->libelle.isEmpty() && vide->url_telechargement.isEmpty() &&
                vide->message.isEmpty());
    srv.poser("GET /api/v1/version-minimale/",
              {200, R"({"client":{"plateforme":"bureau","libelle":"Poste de travail","min_version":"0.30.0",
                        "url_telechargement":"https://mirevo.app/telecharger","message":"Mettez à jour."}})"});
    const auto e = instance::exigence_de_version(client);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->libelle, QStringLiteral("Poste de travail"));
    EXPECT_EQ(e->min_version, QStringLiteral("0.30.0"));
    EXPECT_EQ(e->message, QStringLiteral("Mettez à jour."));
    EXPECT_EQ(instance::adresse_de_mise_a_jour(e->url_telechargement, QStringLiteral("https://nord.example.org")),
              QStringLiteral("https://mirevo.app/telecharger"));
    // Asked without token and without query: the platform travels in X-Client.
    for (const auto& q : srv.s.recues()) {
        EXPECT_FALSE(q.a_entete("Authorization"));
        EXPECT_EQ(q.requete, "");
        EXPECT_EQ(q.entete("X-Client"), identite::PLATEFORME.toStdString());
    }
}

TEST(Decouverte, LienDeMiseAJour) {
    const QString instance = QStringLiteral("https://nord.example.org");
    struct Cas {
        QString lien;
        QString resultat;
    };
    const std::vector<Cas> cas = {
        {QStringLiteral("  https://mirevo.app/bureau/0.30.0  "), QStringLiteral("https://mirevo.app/bureau/0.30.0")},
        {QStringLiteral("HTTPS://Telechargement.Mirevo.app/b?v=1#x"),
         QStringLiteral("https://Telechargement.Mirevo.app/b?v=1#x")},
        {QStringLiteral("https://flathub.org/apps/app.mirevo.Bureau"),
         QStringLiteral("https://flathub.org/apps/app.mirevo.Bureau")},
        {QStringLiteral("https://nord.example.org:8443/maj"), QStringLiteral("https://nord.example.org:8443/maj")},
        {QStringLiteral("https://faussemirevo.app/bureau"), QString()},
        {QStringLiteral("https://mirevo.app.example.com/bureau"), QString()},
        {QStringLiteral("https://mirevo.app./bureau"), QString()},
        {QStringLiteral("http://mirevo.app/bureau"), QString()},
        {QStringLiteral("file:///tmp/mirevo.exe"), QString()},
        {QStringLiteral("smb://mirevo.app/partage/mirevo.exe"), QString()},
        {QStringLiteral("https://moi@mirevo.app/bureau"), QString()},
        {QStringLiteral("https://moi:secret@mirevo.app/bureau"), QString()},
        {QStringLiteral("https://sud.example.org/maj"), QString()},
        {QStringLiteral("https://[mirevo.app/bureau"), QString()},
        {QStringLiteral("https:///bureau"), QString()},
        {QString(), QString()},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(instance::adresse_de_mise_a_jour(c.lien, instance), c.resultat) << c.lien.toStdString();
    }
}
