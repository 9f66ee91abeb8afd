// The xlsx and ods readers fed seeded random damage for a bounded time: flipped bits, cut
// files, edited ZIP sizes, huge repeat counts and references. Each answer is rows within the caps
// or a FichierIllisible sentence; anything else (another error, a crash under the sanitizers) fails.
#include "fabrique_classeurs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>

using tableur::Valeur;

namespace {


// Each row has a shared string, a number and an inline string. `r % 3` keeps the index within the
// three shared strings the test supplies: in row 5, A5 points at index 2, B5 holds 45.5 and C5
// holds `x5`.
std::string xml_xlsx() {
    std::string d;
    for (int r = 1; r <= 40; ++r) {
        const std::string n = std::to_string(r);
        d += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + std::to_string(r % 3) + "</v></c><c r=\"B" + n +
             "\"><v>4" + n + ".5</v></c><c r=\"C" + n + "\" t=\"inlineStr\"><is><t>x" + n + "</t></is></c></row>";
    }
    return d;
}

// Two sheets, the second with 40 row elements repeated 3 times, so 120 rows of six columns before
// any damage. The repeat attributes are what enfle rewrites.
std::string xml_ods() {
    std::string d = "<table:table table:name=\"Aide\"><table:table-row><table:table-cell><text:p>a</text:p>"
                    "</table:table-cell></table:table-row></table:table><table:table table:name=\"Élèves\">";
    for (int r = 0; r < 40; ++r)
        d += "<table:table-row table:number-rows-repeated=\"3\"><table:table-cell office:value-type=\"float\" "
             "office:value=\"" + std::to_string(r) + ".0\"/><table:table-cell table:number-columns-repeated=\"4\">"
             "<text:p>t</text:p></table:table-cell><table:table-cell office:value-type=\"date\" "
             "office:date-value=\"2014-03-12\"/></table:table-row>";
    return d + "</table:table>";
}

// The same XML with every occurrence of `motif` given a random huge number.
std::string enfle(std::string xml, const std::string& motif, std::mt19937_64& alea) {
    // Values past the limits of 32-bit and 64-bit integers, with a negative and a zero, since a
    // count can also be wrong by being too small.
    static const char* const GRANDS[] = {"999999999", "2147483648", "18446744073709551617",
                                         "123456789012345678901234567890", "-5", "0"};
    for (std::size_t p = xml.find(motif); p != std::string::npos; p = xml.find(motif, p + 1)) {
        // About one occurrence in four is changed, so sound and absurd values stand side by side
        // in one file.
        if (alea() % 4) continue;
        const std::size_t debut = p + motif.size();
        // The text from the end of the pattern to the next quote is replaced, so the pattern must
        // reach inside the attribute value: with ` r="B`, `B12` can become `B999999999`. The
        // change lies after `p`, so the search can go on from there.
        const std::size_t fin = xml.find('"', debut);
        if (fin == std::string::npos) break;
        xml.replace(debut, fin - debut, GRANDS[alea() % 6]);
    }
    return xml;
}

// Applies one kind of damage to its own copy. The test chains up to three calls, so each branch
// must cope with a file already cut short or empty.
QByteArray abime(QByteArray o, std::mt19937_64& alea) {
    switch (alea() % 4) {
    case 0:  // flipped bits
        // One to eight flips; the emptiness test avoids a modulo by zero.
        for (int k = 0, n = 1 + static_cast<int>(alea() % 8); k < n && !o.isEmpty(); ++k)
            o[static_cast<qsizetype>(alea() % o.size())] ^= static_cast<char>(1 << (alea() % 8));
        break;
    case 1:  // cut
        // The added one allows the full length as well as zero, and keeps the modulo valid for an
        // empty file.
        o.truncate(static_cast<qsizetype>(alea() % (o.size() + 1)));
        break;
    case 2: {  // a size of the central directory changed
        const auto entetes = essai_archives::entetes_centrales(o);
        if (entetes.empty()) break;
        // In a ZIP central directory header, the compressed size sits at offset 20 and the
        // uncompressed size at offset 24, each on four bytes. A header near a cut may lack them,
        // hence the bound check before writing.
        const qsizetype p = entetes[alea() % entetes.size()] + (alea() % 2 ? 20 : 24);
        if (p + 4 > o.size()) break;
        const std::uint32_t tailles[] = {0, 1, 0xFFFFFFFF, 209715201, static_cast<std::uint32_t>(alea())};
        essai_archives::ecrit32(o, p, tailles[alea() % 5]);
        break;
    }
    default:  // bytes overwritten
        for (int k = 0; k < 4 && !o.isEmpty(); ++k)
            o[static_cast<qsizetype>(alea() % o.size())] = static_cast<char>(alea());
    }
    return o;
}

}  // namespace

TEST(MutationsClasseurs, RangeesOuPhraseJamaisAutreChose) {
    std::mt19937_64 alea(20140312);
    // Pairs a maker of fresh files with the reader under test and its row cap. The makers capture
    // the generator by reference, so each trial draws a different model from the one seeded
    // sequence.
    struct Lecteur {
        const char* nom;
        std::function<QByteArray()> modele;
        std::function<tableur::FeuilleLue(const QByteArray&)> lire;
        int lignes_max;
    };
    const std::vector<Lecteur> lecteurs{
        {"xlsx",
         [&] {
             return essai_classeurs::xlsx(
                 {{"Aide", "", ""}, {"Élèves", "", enfle(enfle(xml_xlsx(), "<row r=\"", alea), " r=\"B", alea)}},
                 {"zéro", "un", "deux"}, alea() % 2 == 0);
         },
         tableur::_lire_xlsx, tableur::LIGNES_XLSX_MAX},
        {"ods",
         [&] {
             return essai_classeurs::ods(
                 enfle(enfle(xml_ods(), "number-rows-repeated=\"", alea), "number-columns-repeated=\"", alea));
         },
         tableur::_lire_ods, tableur::LIGNES_ODS_MAX},
    };
    // The loop ends at 45 seconds or 6000 trials, whichever comes first; a slow machine only runs
    // fewer trials.
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(45);
    int essais = 0, rangees = 0, phrases = 0;
    while (std::chrono::steady_clock::now() < fin && essais < 6000) {
        // Even counts go to xlsx and odd ones to ods. The counter has already moved on, so
        // messages number trials from 1.
        const Lecteur& l = lecteurs[static_cast<std::size_t>(essais++ % 2)];
        QByteArray octets = l.modele();
        const int coups = 1 + static_cast<int>(alea() % 3);
        for (int k = 0; k < coups; ++k) octets = abime(octets, alea);
        try {
            const auto [lignes, nom] = l.lire(octets);
            ASSERT_LE(lignes.size(), l.lignes_max) << l.nom << " essai " << essais;
            for (const auto& ligne : lignes) ASSERT_LE(ligne.size(), tableur::COLONNES_MAX) << l.nom;
            ++rangees;
        } catch (const FichierIllisible& e) {
            ASSERT_FALSE(e.message().isEmpty()) << l.nom;
            ASSERT_TRUE(e.message().endsWith(QLatin1Char('.'))) << l.nom << ' ' << e.message().toStdString();
            ++phrases;
        } catch (const std::exception& e) {
            FAIL() << l.nom << " essai " << essais << " : " << e.what();
        }
    }
    // Both outcomes are met, so the damage reaches the readers and does not only break them.
    EXPECT_GT(rangees, 0);
    // Together with the count below, this keeps the test from passing when hardly anything ran.
    EXPECT_GT(phrases, 0);
    EXPECT_GT(essais, 100);
}
