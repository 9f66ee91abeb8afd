// CTest label: stockage
// The prepared statements a connection keeps: once the cache is full of an earlier work's
// statements, the ones of the present work still stay prepared, the least recently used going.
#include "soutien/soutien.h"
#include "stockage/attente.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

using soutien::DossierTemporaire;

namespace {

// The texts of the statements the connection holds prepared now.
std::multiset<std::string> preparees(base::Connexion& c) {
    std::multiset<std::string> textes;
    for (sqlite3_stmt* s = sqlite3_next_stmt(c.natif(), nullptr); s; s = sqlite3_next_stmt(c.natif(), s))
        textes.insert(sqlite3_sql(s));
    return textes;
}

// Prepares, steps and gives back `sql`.
void lancer(base::Connexion& c, const std::string& sql) {
    base::Requete r = c.preparer(sql);
    r.pas();
}

std::string ancienne(int k) { return "SELECT " + std::to_string(k) + " AS ancienne"; }

}  // namespace

TEST(CacheDesInstructions, UnCachePleinGardeLesInstructionsDuTravailPresent) {
    DossierTemporaire d;
    base::Connexion c = attente::ouvrir_la_base(d.fichier(attente::NOM_FICHIER));
    // An earlier work fills the cache well past its size with statements used once each.
    constexpr int ANCIENNES = 300;
    for (int k = 0; k < ANCIENNES; ++k) lancer(c, ancienne(k));
    const std::string presente = "SELECT 7 AS presente";
    lancer(c, presente);
    lancer(c, presente);
    std::multiset<std::string> gardees = preparees(c);
    // Kept once, and given back the same after a second use.
    EXPECT_EQ(gardees.count(presente), 1u);
    // The cache holds a bounded number: the first of the earlier ones went, the last stayed.
    EXPECT_LT(gardees.size(), static_cast<std::size_t>(ANCIENNES));
    EXPECT_EQ(gardees.count(ancienne(0)), 0u);
    EXPECT_EQ(gardees.count(ancienne(ANCIENNES - 1)), 1u);

    // The present statement, used between every new one, never goes while others come.
    for (int k = ANCIENNES; k < 2 * ANCIENNES; ++k) {
        lancer(c, ancienne(k));
        lancer(c, presente);
    }
    gardees = preparees(c);
    EXPECT_EQ(gardees.count(presente), 1u);
    EXPECT_EQ(gardees.count(ancienne(ANCIENNES)), 0u);
}
