// What the year would give with more pupils, and how many more it takes to gain an amount: the
// instance's own formula over the bases it sends, in exact whole numbers, without the network.
#pragma once

#include <optional>

namespace projection {

// The bases the instance sends with its profitability answer, in whole units of its currency.
struct Projection {
    long long produit_par_eleve = 0;  // what one more pupil brings in over the year
    long long places_libres = 0;      // places still free in the classes already open
    long long capacite_moyenne = 0;   // average capacity of a class
    long long cout_classe = 0;        // what one more class costs over the year
    long long resultat = 0;           // the year's current result
    long long mois = 12;              // months the result is spread over

    bool utilisable() const { return produit_par_eleve > 0; }
    friend bool operator==(const Projection&, const Projection&) = default;
};

// What N more pupils give.
struct Simulation {
    long long eleves = 0;
    long long gain = 0;
    long long classes = 0;
    long long cout = 0;
    long long supplement = 0;
    long long resultat = 0;
    long long mensuel = 0;

    friend bool operator==(const Simulation&, const Simulation&) = default;
};

// The largest number of additional pupils the inverse search tries (the simulator's range too).
inline constexpr long long PLAFOND_ELEVES = 5000;

Simulation simuler(const Projection& projection, long long eleves);
// The smallest number of pupils whose supplement reaches `objectif`; 0 for an objective of 0 or
// less; none when no number up to the ceiling reaches it.
std::optional<long long> eleves_pour(const Projection& projection, long long objectif);

}  // namespace projection
