// Random damage on a list file, from a fixed seed and for a bounded number of tries: flipped bits,
// cut texts, stray marks, and a fourth damage the format chooses. Each damaged text is read into
// rows and handed to the table builder; a reading ends in rows or a FichierIllisible sentence,
// never a crash or a hang.
#pragma once

#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_lecture.h"
#include "regles/tableur/tableur_vocabulaire.h"

#include <QByteArray>
#include <QList>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <random>
#include <vector>

namespace soutien {

// A draw in [a, b] from the run's generator.
using Tirage = std::function<qsizetype(qsizetype, qsizetype)>;

struct Degats {
    int essais = 0;                    // how many damaged texts are read
    qsizetype bits = 0;                // a try that flips bits flips 1 to this many
    std::vector<const char*> marques;  // the stray marks a try inserts (1 to 6 of them)
    // The fourth damage, drawn as often as each of the other three.
    std::function<void(QByteArray& texte, const Tirage& entre)> autre;
};

// How many damaged texts were read into rows, and how many were refused with a sentence.
struct Issues {
    int lus = 0;
    int refuses = 0;
};

using LecteurRangees = std::function<QList<tableur::Rangee>(const QByteArray&)>;

inline Issues endommager(const QByteArray& sain, unsigned graine, const Degats& degats, const LecteurRangees& lire) {
    std::mt19937 alea(graine);
    const Tirage entre = [&](qsizetype a, qsizetype b) { return std::uniform_int_distribution<qsizetype>(a, b)(alea); };
    const auto& marques = degats.marques;
    const qsizetype derniere = static_cast<qsizetype>(marques.size()) - 1;
    Issues issues;
    for (int essai = 0; essai < degats.essais; ++essai) {
        QByteArray o = sain;
        switch (entre(0, 3)) {
        case 0:
            for (int k = 0, n = static_cast<int>(entre(1, degats.bits)); k < n; ++k) {
                const qsizetype p = entre(0, o.size() - 1);
                o[p] = static_cast<char>(o[p] ^ (1 << entre(0, 7)));
            }
            break;
        case 1: o.truncate(entre(0, o.size() - 1)); break;
        case 2:
            for (int k = 0, n = static_cast<int>(entre(1, 6)); k < n; ++k)
                o.insert(entre(0, o.size()), marques[static_cast<std::size_t>(entre(0, derniere))]);
            break;
        default: degats.autre(o, entre);
        }
        try {
            const QList<tableur::Rangee> lignes = lire(o);
            try {
                tableur::_tableau(lignes, {}, &tableur::ELEVES());
            } catch (const FichierIllisible&) {
            }
            ++issues.lus;
        } catch (const FichierIllisible& e) {
            EXPECT_FALSE(e.message().isEmpty());
            ++issues.refuses;
        }
    }
    return issues;
}

}  // namespace soutien
