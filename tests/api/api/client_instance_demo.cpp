// CTest label: client
// The request road against the demo instance: paged reads through its `next`, the school on
// GETs, a 401 after the access tokens expired leading to one refresh for two threads.
#include "api/client.h"
#include "api/instance.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

using namespace api::client;
using soutien::InstanceDemo;

namespace {

ClientApi connecte(const InstanceDemo& instance) {
    ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    return client;
}

}  // namespace

TEST(InstanceDemo, PagesSuitNextJusquAuBout) {
    InstanceDemo instance;
    ClientApi client = connecte(instance);
    const Json premiere =
        client.get(QStringLiteral("/ressources/eleves/"), {{QStringLiteral("taille"), QStringLiteral("1")}});
    const size_t total = premiere["count"].get<size_t>();
    ASSERT_GT(total, 100u);
    const Json eleves =
        client.pages(QStringLiteral("/ressources/eleves/"), {{QStringLiteral("taille"), QStringLiteral("50")}});
    ASSERT_EQ(eleves.size(), total);
    std::set<std::string> ids;
    for (const Json& e : eleves) ids.insert(e["id"].dump());
    EXPECT_EQ(ids.size(), total);  // every page once, none twice
}

TEST(InstanceDemo, EcoleChoisieSurChaqueGetEtSurChaquePage) {
    InstanceDemo instance;
    ClientApi client = connecte(instance);
    const Json ecoles = client.pages(QStringLiteral("/ressources/ecoles/"));
    ASSERT_FALSE(ecoles.empty());
    const Json toutes =
        client.pages(QStringLiteral("/ressources/classes/"), {{QStringLiteral("taille"), QStringLiteral("5")}});
    client.ecole = json::chaine(ecoles[0]["id"]).isEmpty() ? QString::number(ecoles[0]["id"].get<long long>())
                                                           : json::chaine(ecoles[0]["id"]);
    const Json les_siennes =
        client.pages(QStringLiteral("/ressources/classes/"), {{QStringLiteral("taille"), QStringLiteral("5")}});
    ASSERT_FALSE(les_siennes.empty());
    for (const Json& c : les_siennes) EXPECT_EQ(c["ecole"], ecoles[0]["id"]);
    if (ecoles.size() > 1) {
        EXPECT_LT(les_siennes.size(), toutes.size());
    }
    // A copy reads the whole scope again.
    EXPECT_EQ(client.copie()
                  .pages(QStringLiteral("/ressources/classes/"), {{QStringLiteral("taille"), QStringLiteral("5")}})
                  .size(),
              toutes.size());
    // The version requirement is resolved from X-Client, which every request carries.
    EXPECT_TRUE(api::instance::exigence_de_version(client).has_value());
}

TEST(InstanceDemo, JetonsExpiresUnSeulRafraichissementPourDeuxFils) {
    soutien::OptionsInstance options;
    options.latence_ms = 150;  // both requests are on their way together
    InstanceDemo instance(options);
    ClientApi principal = connecte(instance);
    std::atomic<int> annonces{0};
    std::atomic<int> perdues{0};
    principal.poser_sur_nouveaux_jetons([&](const Jetons&) { ++annonces; });
    principal.poser_sur_session_perdue([&] { ++perdues; });
    ClientApi a = principal.copie();
    ClientApi b = principal.copie();
    const QString avant = principal.jetons()->rafraichissement;
    instance.expirer_les_jetons();
    Json ra;
    Json rb;
    std::thread ta([&] { ra = a.get(QStringLiteral("/moi/")); });
    std::thread tb([&] { rb = b.get(QStringLiteral("/moi/")); });
    ta.join();
    tb.join();
    // The instance spends a refresh token once: a second refresh with it would have lost the
    // sign-in.
    EXPECT_TRUE(ra.is_object() && ra.contains("utilisateur"));
    EXPECT_TRUE(rb.is_object() && rb.contains("utilisateur"));
    EXPECT_EQ(annonces, 1);
    EXPECT_EQ(perdues, 0);
    EXPECT_NE(principal.jetons()->rafraichissement, avant);
    EXPECT_EQ(principal.get(QStringLiteral("/moi/")), ra);
}
