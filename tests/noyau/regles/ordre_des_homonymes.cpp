// CTest label: familles_et_frontieres
// One order for homonyms wherever a class's pupils are listed: by surname, then first name, then
// matricule (its digits as a number), then identifier, whatever order the rows came in.
#include "regles/ordre_eleves.h"
#include "socle/litteral.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(OrdreDesHomonymes, LeMatriculeDepartageQuelQueSoitLOrdreDArrivee) {
    // Rows as the API serves them: three Koné Awa, two Traoré Moussa, one other name between.
    const std::vector<Json> lignes = {
        Json{{"id", "e5"}, {"nom", "Koné"}, {"prenom", "Awa"}, {"matricule", "CI-2026-0010"}},
        Json{{"id", "e1"}, {"nom", "Traoré"}, {"prenom", "Moussa"}, {"matricule", "CI-2026-0003"}},
        Json{{"id", "e3"}, {"nom", "Koné"}, {"prenom", "Awa"}, {"matricule", "CI-2026-0002"}},
        Json{{"id", "e2"}, {"nom", "Koné"}, {"prenom", "Awa"}, {"matricule", "CI-2026-0009"}},
        Json{{"id", "e4"}, {"nom", "Traoré"}, {"prenom", "Moussa"}, {"matricule", "CI-2026-0001"}},
        Json{{"id", "e6"}, {"nom", "Koné"}, {"prenom", "Bintou"}, {"matricule", "CI-2026-0004"}},
    };
    // What the order must be, computed here: (surname, first name, matricule number).
    std::vector<std::string> attendu;
    {
        std::vector<Json> tries = lignes;
        std::sort(tries.begin(), tries.end(), [](const Json& a, const Json& b) {
            const auto cle = [](const Json& l) {
                const std::string m = l["matricule"].get<std::string>();
                return std::make_tuple(l["nom"].get<std::string>(), l["prenom"].get<std::string>(),
                                       std::stoi(m.substr(m.rfind('-') + 1)));
            };
            return cle(a) < cle(b);
        });
        for (const Json& l : tries) attendu.push_back(l["id"].get<std::string>());
    }
    // Every arrival order gives that one order.
    std::vector<int> rangs(lignes.size());
    for (std::size_t i = 0; i < rangs.size(); ++i) rangs[i] = static_cast<int>(i);
    int essais = 0;
    do {
        std::vector<Json> arrivee;
        for (int r : rangs) arrivee.push_back(lignes[static_cast<std::size_t>(r)]);
        ordre_eleves::trier(arrivee);
        std::vector<std::string> obtenu;
        for (const Json& l : arrivee) obtenu.push_back(l["id"].get<std::string>());
        ASSERT_EQ(obtenu, attendu) << "essai " << essais;
        ++essais;
    } while (std::next_permutation(rangs.begin(), rangs.end()) && essais < 720);
    // A matricule's digits count as a number: « 9 » before « 10 ».
    EXPECT_LT(ordre_eleves::comparer(Json{{"id", "b"}, {"nom", "Sow"}, {"prenom", "Ali"}, {"matricule", "M9"}},
                                     Json{{"id", "a"}, {"nom", "Sow"}, {"prenom", "Ali"}, {"matricule", "M10"}}),
              0);
    // Without matricules, the identifiers decide; one row is equal only to itself.
    const Json x{{"id", "x1"}, {"nom", "Sow"}, {"prenom", "Ali"}};
    const Json y{{"id", "x2"}, {"nom", "Sow"}, {"prenom", "Ali"}};
    EXPECT_LT(ordre_eleves::comparer(x, y), 0);
    EXPECT_GT(ordre_eleves::comparer(y, x), 0);
    EXPECT_EQ(ordre_eleves::comparer(x, x), 0);
}
