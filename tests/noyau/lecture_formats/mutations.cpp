// Random damage on a JSON and a YAML list, from a fixed seed and for a bounded number of tries:
// flipped bits, cut texts, stray brackets, marks, anchors and aliases. Each reading ends in rows or
// a FichierIllisible sentence, never a crash or a hang; an alias bomb is refused before anything
// grows.
#include "regles/tableur.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

using Lecteur = std::function<QList<tableur::Rangee>(const QByteArray&)>;

void endommager(const QByteArray& sain, const Lecteur& lire, const std::vector<const char*>& marques, unsigned graine) {
    std::mt19937 alea(graine);
    const auto entre = [&](qsizetype a, qsizetype b) { return std::uniform_int_distribution<qsizetype>(a, b)(alea); };
    int lus = 0, refuses = 0;
    for (int essai = 0; essai < 400; ++essai) {
        QByteArray o = sain;
        switch (entre(0, 3)) {
        case 0:
            for (int k = 0, n = static_cast<int>(entre(1, 8)); k < n; ++k) {
                const qsizetype p = entre(0, o.size() - 1);
                o[p] = static_cast<char>(o[p] ^ (1 << entre(0, 7)));
            }
            break;
        case 1: o.truncate(entre(0, o.size() - 1)); break;
        case 2:
            for (int k = 0, n = static_cast<int>(entre(1, 6)); k < n; ++k)
                o.insert(entre(0, o.size()), marques[static_cast<std::size_t>(entre(0, static_cast<qsizetype>(marques.size()) - 1))]);
            break;
        default: {
            // A slice of the text repeated: deeper nesting, repeated keys.
            const qsizetype a = entre(0, o.size() - 1), n = entre(1, 40);
            const QByteArray morceau = o.mid(a, n);
            for (int k = 0, fois = static_cast<int>(entre(1, 80)); k < fois; ++k) o.insert(a, morceau);
        }
        }
        try {
            const QList<tableur::Rangee> lignes = lire(o);
            try {
                tableur::_tableau(lignes, {}, &tableur::ELEVES());
            } catch (const FichierIllisible&) {
            }
            ++lus;
        } catch (const FichierIllisible& e) {
            EXPECT_FALSE(e.message().isEmpty());
            ++refuses;
        }
    }
    EXPECT_GT(lus, 20);
    EXPECT_GT(refuses, 20);
}

}  // namespace

TEST(MutationsJsonYaml, des_lignes_ou_une_phrase) {
    QByteArray json = "{\"ecole\": \"Lyc\xc3\xa9\x65\", \"eleves\": [\n";
    QByteArray yaml = "ecole: Lyc\xc3\xa9\x65\neleves:\n";
    for (int i = 0; i < 30; ++i) {
        const QByteArray n = QByteArray::number(i);
        json += (i ? ",\n" : "") + QByteArray("{\"Nom\": \"Dalom\xc3\xa9 ") + n +
                "\", \"Sexe\": \"F\", \"Note\": 12.5, \"Boursier\": true, \"Options\": [\"latin\", {\"n\": null}]}";
        yaml += "  - Nom: Dalom\xc3\xa9 " + n + "\n    Tel: 0612345670\n    Date: 2014-03-12\n    Oui: yes\n"
                "    Options: [latin, {n: ~}]\n";
    }
    json += "\n]}";
    ASSERT_EQ(tableur::_lire_json(json).size(), 31);
    ASSERT_EQ(tableur::_lire_yaml(yaml).size(), 31);
    endommager(json, [](const QByteArray& b) { return tableur::_lire_json(b); },
               {"[", "{", "]", "}", "\"", "\\", ",", ":", "\xef\xbb\xbf", "\xff\xfe", "\x81", "1e999", "\n"}, 20261228);
    endommager(yaml, [](const QByteArray& b) { return tableur::_lire_yaml(b); },
               {"&a ", "*a", "!!", "!x ", "---\n", "[", "{", "- ", ": ", "\n  ", "\t", "'", "\"", "? ", "|\n", "%YAML 1.1\n",
                "<<: ", "\xef\xbb\xbf", "\x81"},
               20261229);
}

TEST(MutationsJsonYaml, bombe_d_alias_refusee_avant_de_grandir) {
    // Nine levels of ten aliases each: a billion cells if expanded.
    QByteArray bombe = "a0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
    for (int i = 1; i < 10; ++i) {
        bombe += "a" + QByteArray::number(i) + ": &a" + QByteArray::number(i) + " [";
        for (int k = 0; k < 10; ++k) bombe += (k ? ", *a" : "*a") + QByteArray::number(i - 1);
        bombe += "]\n";
    }
    bombe += "liste: [{Nom: *a9}]\n";
    try {
        tableur::_lire_yaml(bombe);
        ADD_FAILURE() << "lu";
    } catch (const FichierIllisible& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Ce YAML utilise des alias (&, *) : écrivez chaque ligne en entier."));
    }
}
