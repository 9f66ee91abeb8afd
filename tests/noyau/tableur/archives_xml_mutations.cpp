// CTest label: archives_xml
// Random damage on a small workbook, from a fixed seed and for a bounded number of tries: flipped
// bits, cut archives, repeated spans, and sizes, counts and names edited in the central directory.
// Whatever the damage, the reading ends in bytes, a FichierIllisible sentence or the missing-member
// error: never a crash, a hang or memory beyond the caps (the sanitizers watch the rest).
#include "soutien/fabrique_archives.h"

#include "regles/tableur/tableur_archives.h"

#include <gtest/gtest.h>

#include <random>

using namespace essai_archives;

namespace {

// Reads every member the way a reader does: the guarded part, then its tokens to the end.
// Returns how the reading ended.
enum class Issue { lu, illisible, absent };

Issue lire_tout(const QByteArray& octets, const QStringList& noms) {
    try {
        tableur::Archive a(octets);
        for (const QString& nom : noms) {
            const QByteArray partie = tableur::_partie(a, nom);
            EXPECT_LE(partie.size(), tableur::OCTETS_MAX_PAR_PARTIE);
            tableur::FluxXml flux(partie);
            int tokens = 0;
            while (flux.suivant() != QXmlStreamReader::EndDocument) {
                EXPECT_LE(flux.profondeur(), tableur::PROFONDEUR_MAX);
                // A part of a few kilobytes holds a few thousand tokens at most: no endless loop.
                if (++tokens > 1000000) throw std::logic_error("sans fin");
            }
        }
        return Issue::lu;
    } catch (const tableur::MembreAbsent&) {
        return Issue::absent;
    } catch (const FichierIllisible& e) {
        EXPECT_FALSE(e.message().isEmpty());
        return Issue::illisible;
    }
}

}  // namespace

TEST(Mutations, toute_issue_est_des_octets_une_phrase_ou_un_membre_absent) {
    QByteArray lignes;
    for (int i = 0; i < 60; ++i)
        lignes +=
            "<row r=\"" + QByteArray::number(i + 1) + "\"><c t=\"s\"><v>" + QByteArray::number(i) + "</v></c></row>";
    const QByteArray saine = archive({
        {"[Content_Types].xml", "<?xml version=\"1.0\"?><Types><Default Extension=\"xml\"/></Types>"},
        {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook><sheets><sheet name=\"Élèves\"/></sheets></workbook>"},
        {"xl/worksheets/sheet1.xml",
         "<?xml version=\"1.0\"?><worksheet><sheetData>" + lignes + "</sheetData></worksheet>"},
        {"xl/sharedStrings.xml", "<sst><si><t>Nom</t></si></sst>", true},
    });
    const QStringList noms{"[Content_Types].xml", "xl/workbook.xml", "xl/worksheets/sheet1.xml",
                           "xl/sharedStrings.xml"};
    ASSERT_EQ(lire_tout(saine, noms), Issue::lu);

    std::mt19937 alea(20261228);
    const auto entre = [&](qsizetype a, qsizetype b) {
        return std::uniform_int_distribution<qsizetype>(a, std::max(a, b))(alea);
    };
    int illisibles = 0, lus = 0, absents = 0;
    for (int essai = 0; essai < 3000; ++essai) {
        QByteArray o = saine;
        const int sorte = static_cast<int>(entre(0, 5));
        if (sorte == 0) {
            for (int k = 0, n = static_cast<int>(entre(1, 8)); k < n; ++k) {
                const qsizetype p = entre(0, o.size() - 1);
                o[p] = static_cast<char>(o[p] ^ (1 << entre(0, 7)));
            }
        } else if (sorte == 1) {
            o.truncate(entre(0, o.size() - 1));
        } else if (sorte == 2) {
            const qsizetype debut = entre(0, o.size() - 1);
            const QByteArray morceau = o.mid(debut, entre(1, 200));
            o.insert(entre(0, o.size()), morceau.repeated(static_cast<int>(entre(1, 40))));
        } else {
            const std::vector<qsizetype> centrales = entetes_centrales(o);
            const qsizetype fin = o.lastIndexOf("PK\x05\x06");
            if (centrales.empty() || fin < 0) continue;
            const qsizetype h =
                centrales[static_cast<std::size_t>(entre(0, static_cast<qsizetype>(centrales.size()) - 1))];
            static const std::uint32_t TAILLES[] = {0,         1,         7,          1024 * 1024, 1024 * 1024 + 1,
                                                    209715200, 209715201, 0x7fffffff, 0xffffffff};
            if (sorte == 3) {  // a declared size, compressed or not
                ecrit32(o, h + (entre(0, 1) ? 24 : 20), TAILLES[entre(0, 8)]);
            } else if (sorte == 4) {  // the entry counts of the end record
                const auto n = static_cast<std::uint16_t>(entre(0, 3) == 0 ? 0xffff : entre(0, 12));
                ecrit16(o, fin + 8, n);
                ecrit16(o, fin + 10, n);
            } else {  // a byte of a name, or the length of one
                const qsizetype longueur = static_cast<unsigned char>(o[h + 28]);
                if (entre(0, 3) == 0)
                    ecrit16(o, h + 28, static_cast<std::uint16_t>(entre(0, 300)));
                else if (longueur > 0)
                    o[h + 46 + entre(0, longueur - 1)] = static_cast<char>(entre(0, 255));
            }
        }
        switch (lire_tout(o, noms)) {
        case Issue::lu: ++lus; break;
        case Issue::illisible: ++illisibles; break;
        case Issue::absent: ++absents; break;
        }
    }
    // The damage reached every outcome: the tries did test something.
    EXPECT_GT(illisibles, 100);
    EXPECT_GT(lus, 10);
    EXPECT_GT(absents, 0);
}
