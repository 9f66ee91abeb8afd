// CTest label: instance
// What the instance says of itself before any sign-in.
#include "soutien/instance_demo.h"

#include "donnees/schema.h"

#include <gtest/gtest.h>

#include <map>

using soutien::InstanceDemo;

TEST(Decouverte, MarqueCapacitesVersionMinimale) {
    soutien::OptionsInstance o;
    // The same value is expected back from /version-minimale/ at the end of the test, so the two
    // must change together.
    o.autres = {QStringLiteral("--version-minimale"), QStringLiteral("0.30.0")};
    InstanceDemo instance(o);

    const auto marque = instance.appeler("GET", "/marque/");
    ASSERT_EQ(marque.statut, 200);
    EXPECT_FALSE(json::chaine(marque.json["nom"]).isEmpty());
    EXPECT_EQ(marque.json["devise"], "XOF");
    // Stops on an empty list, which the loop below would otherwise pass without checking a single
    // mode.
    ASSERT_FALSE(marque.json["modes_paiement"].empty());
    for (const Json& m : marque.json["modes_paiement"]) {
        EXPECT_FALSE(json::chaine(m["code"]).isEmpty());
        EXPECT_FALSE(json::chaine(m["libelle"]).isEmpty());
    }

    const auto capacites = instance.appeler("GET", "/capacites/");
    ASSERT_EQ(capacites.statut, 200);
    // An exact match: a change of the instance's revision has to be carried here too.
    EXPECT_EQ(capacites.json["revision"], 50);
    EXPECT_EQ(capacites.json["version"], "v1");
    EXPECT_TRUE(capacites.json["fonctions"].is_array());
    EXPECT_FALSE(json::chaine(capacites.json["version_instance"]).isEmpty());
    // Every resource, each after those it refers to.
    std::map<std::string, std::size_t> rang;
    // rang.size() is read before the insertion, so names get positions 0, 1, 2 in the order
    // served. A repeated name keeps its first position and adds nothing: a, b, a gives 2 entries
    // against 3 served, which the next check catches.
    for (const Json& r : capacites.json["ressources"]) rang.emplace(r.get<std::string>(), rang.size());
    EXPECT_EQ(rang.size(), capacites.json["ressources"].size());
    EXPECT_GE(rang.size(), 80u);
    for (const char* nom :
         {"eleves", "classes", "encaissements", "annees-scolaires", "lmd-resultats", "cles-site-public"})
        EXPECT_TRUE(rang.count(nom)) << nom;
    // The map iterates by name; the served order survives only in position.
    for (const auto& [nom, position] : rang) {
        const instance::Ressource* r = instance::Schema::demo().trouver(nom);
        ASSERT_TRUE(r) << nom;
        for (const instance::Champ& c : r->champs)
            if (!c.cible.empty() && c.cible != nom) {
                // Must come before rang[c.cible], which would insert an absent name at 0 and let
                // the comparison pass for nearly any position.
                ASSERT_TRUE(rang.count(c.cible)) << c.cible;
                EXPECT_LT(rang[c.cible], position) << c.cible << " avant " << nom;
            }
    }

    // The requirement of the desktop client, found by its X-Client header.
    const auto version = instance.appeler("GET", "/version-minimale/");
    ASSERT_EQ(version.statut, 200);
    EXPECT_EQ(version.json["client"]["plateforme"], "bureau");
    EXPECT_EQ(version.json["client"]["min_version"], "0.30.0");
}
