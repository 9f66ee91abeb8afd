// CTest label: connexion
// What an instance declares, read with a fallback for every key.
#include "api/capacites.h"
#include "soutien/soutien.h"
#include "stockage/config.h"

#include <gtest/gtest.h>

using capacites::Capacites;

namespace {

QSet<QString> historiques() {
    return QSet<QString>(capacites::FONCTIONS_HISTORIQUES.begin(), capacites::FONCTIONS_HISTORIQUES.end());
}

}  // namespace

TEST(Capacites, ReponseVideEgaleInstanceAncienne) {
    const Capacites ancienne = capacites::instance_ancienne();
    EXPECT_EQ(capacites::depuis_reponse(Json::object()), ancienne);
    EXPECT_TRUE(ancienne.version_instance.isEmpty());
    EXPECT_EQ(ancienne.version_api, QStringLiteral("v1"));
    EXPECT_EQ(ancienne.versions_api, QStringList{QStringLiteral("v1")});
    EXPECT_EQ(ancienne.revision, 0);
    EXPECT_EQ(ancienne.fonctions, historiques());
    EXPECT_TRUE(ancienne.ressources.isEmpty());
    EXPECT_EQ(ancienne.oauth2, Json::object());
    EXPECT_EQ(capacites::FONCTIONS_HISTORIQUES,
              (QStringList{"seances", "emploi_du_temps", "classes", "programmes", "paie", "notifications"}));
}

TEST(Capacites, ChaqueCleASonRepli) {
    for (const Json& f : {Json::array(), Json("paie"), Json()}) {
        EXPECT_EQ(capacites::depuis_reponse(Json{{"fonctions", f}}).fonctions, historiques()) << f.dump();
    }
    const Capacites deux = capacites::depuis_reponse(Json{{"fonctions", {"direction", "instantane"}}});
    EXPECT_EQ(deux.fonctions, (QSet<QString>{"direction", "instantane"}));
    EXPECT_FALSE(deux.sert(QStringLiteral("paie")));
    EXPECT_TRUE(deux.sert(QStringLiteral("instantane")));

    EXPECT_EQ(capacites::depuis_reponse(Json{{"versions", Json::array()}}).versions_api, QStringList{"v1"});
    const Capacites v = capacites::depuis_reponse(Json{{"versions", {"v1", "v2", "v2"}}});
    EXPECT_EQ(v.versions_api, (QStringList{"v1", "v2", "v2"}));
    EXPECT_EQ(v.version_api, QStringLiteral("v1"));  // `version` missing
    EXPECT_EQ(capacites::depuis_reponse(Json{{"version", "v2"}}).version_api, QStringLiteral("v2"));

    const Capacites r45 = capacites::depuis_reponse(Json{{"revision", 45}});
    EXPECT_TRUE(r45.au_moins_revision(45));
    EXPECT_TRUE(r45.au_moins_revision(capacites::REVISION_ANNEE_SUR_CHAQUE_LIGNE));
    EXPECT_FALSE(r45.au_moins_revision(46));
    EXPECT_EQ(capacites::depuis_reponse(Json{{"revision", "45"}}).revision, 0);
    EXPECT_EQ(capacites::depuis_reponse(Json{{"revision", 45.0}}).revision, 0);
    EXPECT_EQ(capacites::depuis_reponse(Json{{"revision", true}}).revision, 0);

    EXPECT_TRUE(capacites::depuis_reponse(Json{{"ressources", Json::array()}}).ressources.isEmpty());
    EXPECT_TRUE(capacites::depuis_reponse(Json{{"ressources", Json{{"a", 1}}}}).ressources.isEmpty());
    EXPECT_EQ(capacites::depuis_reponse(Json{{"ressources", {"eleves", "classes", "annees"}}}).ressources,
              (QStringList{"eleves", "classes", "annees"}));

    EXPECT_EQ(capacites::depuis_reponse(Json{{"version_instance", "2.4.1"}}).version_instance, QStringLiteral("2.4.1"));
    EXPECT_TRUE(capacites::depuis_reponse(Json{{"version_instance", ""}}).version_instance.isEmpty());
}

TEST(Capacites, OAuth2) {
    EXPECT_FALSE(
        capacites::depuis_reponse(Json{{"oauth2", {{"autoriser", "https://x/o/"}, {"jeton", ""}}}}).sert_oauth2());
    EXPECT_EQ(capacites::depuis_reponse(Json{{"oauth2", Json::array({1})}}).oauth2, Json::object());
    const Json oauth2 = {{"autoriser", "https://nord.example.org/o/authorize/"},
                         {"jeton", "https://nord.example.org/o/token/"},
                         {"clients", {{"bureau", "cli-123"}, {"mobile", "m"}}}};
    const Capacites c = capacites::depuis_reponse(Json{{"oauth2", oauth2}});
    EXPECT_TRUE(c.sert_oauth2());
    EXPECT_EQ(c.oauth2, oauth2);
    EXPECT_EQ(c.client_oauth2(), QStringLiteral("cli-123"));
    EXPECT_EQ(c.client_oauth2(QStringLiteral("mobile")), QStringLiteral("m"));
    EXPECT_TRUE(c.client_oauth2(QStringLiteral("web")).isEmpty());
    EXPECT_TRUE(
        capacites::depuis_reponse(Json{{"oauth2", {{"clients", Json::array({"bureau"})}}}}).client_oauth2().isEmpty());
    EXPECT_TRUE(capacites::depuis_reponse(Json{{"oauth2", {{"jeton", "x"}}}}).client_oauth2().isEmpty());
}

TEST(Capacites, DepuisLaConfiguration) {
    EXPECT_EQ(capacites::depuis_configuration(config::Configuration{}), capacites::instance_ancienne());
    config::Configuration cfg;
    cfg.fonctions_connues = {"classes", "direction"};
    cfg.ressources_connues = {"eleves", "classes"};
    cfg.revision_connue = 45;
    cfg.version_connue = QStringLiteral("2.4.1");
    cfg.oauth2_connu = Json{{"autoriser", "https://x/a"}, {"jeton", "https://x/t"}};
    const Capacites c = capacites::depuis_configuration(cfg);
    EXPECT_EQ(c.fonctions, (QSet<QString>{"classes", "direction"}));
    EXPECT_EQ(c.ressources, (QStringList{"eleves", "classes"}));
    EXPECT_EQ(c.revision, 45);
    EXPECT_EQ(c.version_instance, QStringLiteral("2.4.1"));
    EXPECT_TRUE(c.sert_oauth2());
    EXPECT_EQ(c.version_api, QStringLiteral("v1"));
    EXPECT_EQ(c.versions_api, QStringList{"v1"});
}
