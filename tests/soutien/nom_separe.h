// A guardian's name split by the one rule, as the tests of the registers' and the countries' words
// read it.
#pragma once

#include "regles/tableur/tableur_cles.h"
#include "socle/litteral.h"

#include <gtest/gtest.h>

#include <QString>

#include <utility>

namespace soutien {

// `ecrit` split with the words of `pays`: the given names and the surname expected; written back
// for the server, the name splits the same way again, whatever the order. The split.
inline std::pair<QString, QString> separe_puis_retransmis(const char* ecrit, bool prenom_d_abord, const char* pays,
                                                          const char* prenom_attendu, const char* nom_attendu) {
    using litteral::u;
    const auto [prenom, nom] = tableur::separer_nom_complet(u(ecrit), prenom_d_abord, u(pays));
    EXPECT_EQ(prenom, u(prenom_attendu));
    EXPECT_EQ(nom, u(nom_attendu));
    const QString transmis = tableur::nom_a_transmettre(prenom, nom);
    for (const bool ordre : {true, false}) {
        const auto [p2, n2] = tableur::separer_nom_complet(transmis, ordre, u(pays));
        EXPECT_EQ(p2, prenom) << transmis.toStdString();
        EXPECT_EQ(n2, nom) << transmis.toStdString();
    }
    return {prenom, nom};
}

}  // namespace soutien
