// CTest label: lecture_formats
// Random damage on a JSON and a YAML list, from a fixed seed and for a bounded number of tries:
// flipped bits, cut texts, stray brackets, marks, anchors and aliases. Each reading ends in rows or
// a FichierIllisible sentence, never a crash or a hang; an alias bomb is refused before anything
// grows.
#include "regles/tableur/tableur_json.h"
#include "regles/tableur/tableur_yaml.h"
#include "soutien/mutations.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The JSON and YAML damage: the bits, cuts and marks, and a slice of the text repeated (deeper
// nesting, repeated keys).
soutien::Degats degats(std::vector<const char*> marques) {
    soutien::Degats d;
    d.essais = 400;
    d.bits = 8;
    d.marques = std::move(marques);
    d.autre = [](QByteArray& o, const soutien::Tirage& entre) {
        const qsizetype a = entre(0, o.size() - 1), n = entre(1, 40);
        const QByteArray morceau = o.mid(a, n);
        for (int k = 0, fois = static_cast<int>(entre(1, 80)); k < fois; ++k) o.insert(a, morceau);
    };
    return d;
}

void endommager(const QByteArray& sain, const soutien::LecteurRangees& lire, std::vector<const char*> marques,
                unsigned graine) {
    const soutien::Issues issues = soutien::endommager(sain, graine, degats(std::move(marques)), lire);
    EXPECT_GT(issues.lus, 20);
    EXPECT_GT(issues.refuses, 20);
}

}  // namespace

TEST(MutationsJsonYaml, des_lignes_ou_une_phrase) {
    QByteArray json = "{\"ecole\": \"Lyc\xc3\xa9\x65\", \"eleves\": [\n";
    QByteArray yaml = "ecole: Lyc\xc3\xa9\x65\neleves:\n";
    for (int i = 0; i < 30; ++i) {
        const QByteArray n = QByteArray::number(i);
        json += (i ? ",\n" : "") + QByteArray("{\"Nom\": \"Dalom\xc3\xa9 ") + n +
                "\", \"Sexe\": \"F\", \"Note\": 12.5, \"Boursier\": true, \"Options\": [\"latin\", {\"n\": null}]}";
        yaml += "  - Nom: Dalom\xc3\xa9 " + n +
                "\n    Tel: 0612345670\n    Date: 2014-03-12\n    Oui: yes\n"
                "    Options: [latin, {n: ~}]\n";
    }
    json += "\n]}";
    ASSERT_EQ(tableur::_lire_json(json).size(), 31);
    ASSERT_EQ(tableur::_lire_yaml(yaml).size(), 31);
    endommager(
        json, [](const QByteArray& b) { return tableur::_lire_json(b); },
        {"[", "{", "]", "}", "\"", "\\", ",", ":", "\xef\xbb\xbf", "\xff\xfe", "\x81", "1e999", "\n"}, 20261228);
    endommager(
        yaml, [](const QByteArray& b) { return tableur::_lire_yaml(b); },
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
