// CTest label: grande_ecole_suite
// The lanes of a whole school's day: hundreds of lessons at the same hours laid side by side as
// the lesson-by-lesson rule lays them (each lesson in the lowest lane no lesson of its group still
// holds at its start; every lesson of a group as wide as the group's lanes), in one pass.
#include "ui/enseignant/calendrier.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The rule written out pairwise, lesson against lesson: the reference.
std::vector<calendrier::Piste> a_la_main(const std::vector<std::pair<int, int>>& minutes) {
    std::vector<calendrier::Piste> r;
    std::vector<size_t> groupe;
    auto fermer = [&] {
        int haute = 0;
        for (size_t k : groupe) haute = std::max(haute, r[k].first);
        for (size_t k : groupe) r[k].second = haute + 1;
        groupe.clear();
    };
    for (size_t i = 0; i < minutes.size(); ++i) {
        const auto [debut, fin] = minutes[i];
        bool apres_tous = !groupe.empty();
        for (size_t k : groupe) apres_tous = apres_tous && debut >= minutes[k].second;
        if (apres_tous) fermer();
        int piste = 0;
        for (bool prise = true; prise; ++piste) {
            prise = false;
            for (size_t k : groupe) prise = prise || (r[k].first == piste && minutes[k].second > debut);
            if (!prise) break;
        }
        r.emplace_back(piste, 1);
        groupe.push_back(i);
    }
    if (!groupe.empty()) fermer();
    return r;
}

std::string hhmm(int m) {
    return (m / 60 < 10 ? "0" : "") + std::to_string(m / 60) + ":" + (m % 60 < 10 ? "0" : "") + std::to_string(m % 60);
}

}  // namespace

TEST(PistesDeLaJournee, TouteLEcoleEnUnPassageCommeLeonParLecon) {
    struct Cas {
        const char* nom;
        int lecons;
        int pas_minutes;  // the starts fall on multiples of this, from 08:00 to 16:00
    };
    for (const Cas& c : {Cas{"une classe", 6, 60}, Cas{"quarante classes", 240, 30}, Cas{"toute l'école", 800, 60},
                         Cas{"des heures éparses", 500, 5}}) {
        SCOPED_TRACE(c.nom);
        QRandomGenerator hasard(42);
        std::vector<std::pair<int, int>> minutes;
        for (int i = 0; i < c.lecons; ++i) {
            const int debut = 8 * 60 + c.pas_minutes * hasard.bounded(8 * 60 / c.pas_minutes + 1);
            minutes.emplace_back(debut, debut + 30 * (1 + hasard.bounded(4)));
        }
        std::sort(minutes.begin(), minutes.end());
        std::vector<Json> lecons;
        for (const auto& [debut, fin] : minutes)
            lecons.push_back(Json{{"heure_debut", hhmm(debut)}, {"heure_fin", hhmm(fin)}});
        EXPECT_EQ(calendrier::_repartir(lecons), a_la_main(minutes));
    }
}
