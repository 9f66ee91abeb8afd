// CTest label: classeurs
// The three workbook readers fed seeded random damage for a bounded time: flipped bits, cut
// files, edited ZIP sizes, huge repeat counts and references, and for xls edited record lengths,
// used ranges, cell rows and compound-file fields. Each answer is rows within the caps or a
// FichierIllisible sentence; anything else (another error, a crash under the sanitizers, a hang)
// fails. The xls damage that brings FreeXL down ends its child process only.
#include "fabrique_classeurs.h"
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_ods.h"
#include "regles/tableur/tableur_xls.h"
#include "regles/tableur/tableur_xlsx.h"
#include "socle/litteral.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <vector>

using tableur::Valeur;

namespace {

std::string xml_xlsx() {
    std::string d;
    for (int r = 1; r <= 40; ++r) {
        const std::string n = std::to_string(r);
        d += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + std::to_string(r % 3) + "</v></c><c r=\"B" + n +
             "\"><v>4" + n + ".5</v></c><c r=\"C" + n + "\" t=\"inlineStr\"><is><t>x" + n + "</t></is></c></row>";
    }
    return d;
}

std::string xml_ods() {
    std::string d = "<table:table table:name=\"Aide\"><table:table-row><table:table-cell><text:p>a</text:p>"
                    "</table:table-cell></table:table-row></table:table><table:table table:name=\"Élèves\">";
    for (int r = 0; r < 40; ++r)
        d += "<table:table-row table:number-rows-repeated=\"3\"><table:table-cell office:value-type=\"float\" "
             "office:value=\"" +
             std::to_string(r) +
             ".0\"/><table:table-cell table:number-columns-repeated=\"4\">"
             "<text:p>t</text:p></table:table-cell><table:table-cell office:value-type=\"date\" "
             "office:date-value=\"2014-03-12\"/></table:table-row>";
    return d + "</table:table>";
}

// The same XML with every occurrence of `motif` given a random huge number.
std::string enfle(std::string xml, const std::string& motif, std::mt19937_64& alea) {
    static const char* const GRANDS[] = {
        "999999999", "2147483648", "18446744073709551617", "123456789012345678901234567890", "-5", "0"};
    for (std::size_t p = xml.find(motif); p != std::string::npos; p = xml.find(motif, p + 1)) {
        if (alea() % 4) continue;
        const std::size_t debut = p + motif.size();
        const std::size_t fin = xml.find('"', debut);
        if (fin == std::string::npos) break;
        xml.replace(debut, fin - debut, GRANDS[alea() % 6]);
    }
    return xml;
}

// The same on one occurrence at most, drawn at random: a row repeated past the line cap refuses the
// whole sheet, so that a model inflated at every row would never read.
std::string enfle_une(std::string xml, const std::string& motif, std::mt19937_64& alea) {
    std::vector<std::size_t> places;
    for (std::size_t p = xml.find(motif); p != std::string::npos; p = xml.find(motif, p + 1)) places.push_back(p);
    if (places.empty() || alea() % 2) return xml;
    const std::size_t debut = places[alea() % places.size()] + motif.size();
    const std::size_t fin = xml.find('"', debut);
    if (fin == std::string::npos) return xml;
    static const char* const GRANDS[] = {
        "999999999", "2147483648", "18446744073709551617", "123456789012345678901234567890", "-5", "0"};
    xml.replace(debut, fin - debut, GRANDS[alea() % 6]);
    return xml;
}

QByteArray abime(QByteArray o, std::mt19937_64& alea) {
    switch (alea() % 4) {
    case 0:  // flipped bits
        for (int k = 0, n = 1 + static_cast<int>(alea() % 8); k < n && !o.isEmpty(); ++k)
            o[static_cast<qsizetype>(alea() % o.size())] ^= static_cast<char>(1 << (alea() % 8));
        break;
    case 1:  // cut
        o.truncate(static_cast<qsizetype>(alea() % (o.size() + 1)));
        break;
    case 2: {  // a size of the central directory changed
        const auto entetes = essai_archives::entetes_centrales(o);
        if (entetes.empty()) break;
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

using litteral::u;

// A legacy workbook of a help sheet and a data sheet of numbers, texts and dates.
QByteArray modele_xls(bool systeme_1904) {
    QList<QList<Valeur>> donnees{{u("Nom"), u("Né le"), u("Note")}};
    for (int r = 1; r < 40; ++r)
        donnees.append({u("É") + QString::number(r), QDate(2010, 1 + r % 12, 1 + r % 28), r + 0.5});
    return essai_classeurs::xls({{u("Aide"), {{1LL}}}, {u("Élèves"), donnees}}, systeme_1904);
}

// A few values a damaged count or reference takes.
std::uint32_t grand(std::mt19937_64& alea) {
    const std::uint32_t grands[] = {0, 1, 255, 256, 20050, 20051, 65535, 65536, 0x7FFFFFFF, 0xFFFFFFFF};
    return alea() % 4 ? grands[alea() % 10] : static_cast<std::uint32_t>(alea());
}

// Damage that knows the structure of a whole workbook `o` of the export's layout.
QByteArray abime_xls(const QByteArray& o, std::mt19937_64& alea) {
    QByteArray d = o;
    switch (alea() % 3) {
    case 0: {  // a field of the compound file's header or of its directory
        const qsizetype champs[] = {0x1E, 0x20, 0x2C, 0x30, 0x38, 0x3C, 0x44, 0x48, 0x4C};
        const qsizetype repertoire = 512 * (1 + static_cast<qsizetype>(essai_archives::lu32(o, 0x30)));
        const qsizetype entree[] = {64, 116, 120};  // name length, first sector, size
        const qsizetype p = alea() % 3 ? champs[alea() % 9] : repertoire + 128 * (alea() % 3) + entree[alea() % 3];
        if (p + 4 <= d.size()) essai_archives::ecrit32(d, p, grand(alea));
        return d;
    }
    case 1: {  // a record's length, or a 16- or 32-bit field of its data
        auto e = essai_classeurs::enregistrements(essai_classeurs::flux_du_classeur(o));
        if (e.empty()) return d;
        auto& r = e[alea() % e.size()];
        if (alea() % 3 == 0) {
            r.donnees.resize(static_cast<qsizetype>(alea() % (r.donnees.size() + 16)));
        } else if (r.donnees.size() >= 4) {
            const qsizetype p = static_cast<qsizetype>(alea() % (r.donnees.size() - 3));
            if (alea() % 2)
                essai_archives::ecrit32(r.donnees, p, grand(alea));
            else
                essai_archives::ecrit16(r.donnees, p, static_cast<std::uint16_t>(grand(alea)));
        }
        return essai_classeurs::compose(essai_classeurs::joindre(e));
    }
    default: {  // the used range or the rows of the cells, far out
        auto e = essai_classeurs::enregistrements(essai_classeurs::flux_du_classeur(o));
        for (auto& r : e) {
            if (r.type == 0x0200 && r.donnees.size() >= 12 && alea() % 2) {
                essai_archives::ecrit32(r.donnees, 4, grand(alea));
                essai_archives::ecrit16(r.donnees, 10, static_cast<std::uint16_t>(grand(alea)));
            }
            const bool cellule = r.type == 0x0203 || r.type == 0x00FD || r.type == 0x027E || r.type == 0x0204;
            if (cellule && r.donnees.size() >= 4 && alea() % 8 == 0) {
                essai_archives::ecrit16(r.donnees, 0, static_cast<std::uint16_t>(grand(alea)));
                essai_archives::ecrit16(r.donnees, 2, static_cast<std::uint16_t>(grand(alea)));
            }
        }
        return essai_classeurs::compose(essai_classeurs::joindre(e));
    }
    }
}

}  // namespace

TEST(MutationsClasseurs, XlsRangeesOuPhraseJamaisAutreChose) {
    std::mt19937_64 alea(20180313);
    const QByteArray modeles[] = {modele_xls(false), modele_xls(true)};
    // Each reading starts a process: fewer tries than for the other readers, and past the first
    // ninety only while the time lasts (a busy machine still makes the ninety).
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    int essais = 0, rangees = 0, phrases = 0;
    while (essais < 90 || (std::chrono::steady_clock::now() < fin && essais < 600)) {
        QByteArray octets = modeles[essais++ % 2];
        const bool structure = alea() % 3 != 0;
        if (structure) octets = abime_xls(octets, alea);
        for (int k = 0, coups = static_cast<int>(alea() % 2) + (structure ? 0 : 1); k < coups; ++k)
            octets = abime(octets, alea);
        try {
            const auto [lignes, nom] = tableur::_lire_xls(octets);
            ASSERT_LE(lignes.size(), tableur::LIGNES_XLS_MAX) << "essai " << essais;
            for (const auto& ligne : lignes) ASSERT_LE(ligne.size(), tableur::COLONNES_MAX) << "essai " << essais;
            ++rangees;
        } catch (const FichierIllisible& e) {
            ASSERT_TRUE(e.message() == u("Ce fichier Excel (.xls) ne s'ouvre pas.") ||
                        e.message() == tableur::phrase_trop_de_lignes())
                << "essai " << essais << ' ' << e.message().toStdString();
            ++phrases;
        } catch (const std::exception& e) {
            FAIL() << "essai " << essais << " : " << e.what();
        }
    }
    EXPECT_GT(rangees, 0);
    EXPECT_GT(phrases, 0);
}

TEST(MutationsClasseurs, RangeesOuPhraseJamaisAutreChose) {
    std::mt19937_64 alea(20140312);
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
                 enfle(enfle_une(xml_ods(), "number-rows-repeated=\"", alea), "number-columns-repeated=\"", alea));
         },
         tableur::_lire_ods, tableur::LIGNES_ODS_MAX},
    };
    // The first three hundred tries whatever the machine's load, then more while the time lasts.
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(45);
    int essais = 0, rangees = 0, phrases = 0;
    while (essais < 300 || (std::chrono::steady_clock::now() < fin && essais < 6000)) {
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
    EXPECT_GT(phrases, 0);
}
