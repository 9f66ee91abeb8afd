// CTest label: entrees_sures
// The shared strings of an xlsx cost what the sheet uses of them: a list of millions, declared or
// under-declared, is read as a stream and refused at its bound, and one below the bound gives the
// sheet its strings, each reading taking less than three times the file's size in memory (the
// peak counted by the allocator itself, on top of what was held before the reading).
#include "fabrique_classeurs.h"
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_xlsx.h"
#include "socle/erreurs.h"
#include "socle/litteral.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <string>

using litteral::u;

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void*);
#define MIREVO_ALLOCATIONS_COMPTEES 1
#endif

namespace {

#ifdef MIREVO_ALLOCATIONS_COMPTEES
// Every allocation of the program, counted by the allocator's hooks: the bytes held now, and the
// most held since the last `depart`.
std::atomic<long long> tenus{0};
std::atomic<long long> pic{0};

void a_l_allocation(const volatile void*, std::size_t taille) {
    const long long n = tenus.fetch_add(static_cast<long long>(taille)) + static_cast<long long>(taille);
    long long p = pic.load();
    while (n > p && !pic.compare_exchange_weak(p, n)) {
    }
}
void a_la_liberation(const volatile void* adresse) {
    tenus.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(adresse)));
}

// The most held during `faire`, beyond what was held before it.
template <class F> long long surcout(F&& faire) {
    static const bool pose = __sanitizer_install_malloc_and_free_hooks(a_l_allocation, a_la_liberation) != 0;
    if (!pose) return -1;
    const long long avant = tenus.load();
    pic.store(avant);
    faire();
    return pic.load() - avant;
}
#endif

constexpr int BORNE = tableur::CHAINES_PARTAGEES_MAX;

// The string at `i` of the lists below, one of a kind so that the list packs as real text does.
std::string chaine(int i) {
    char t[16];
    std::snprintf(t, sizeof t, "E%07d", i);
    return t;
}

// An xlsx whose shared strings list holds `n` strings and declares `declare` (none when negative),
// its sheet using the first, the second and the last.
QByteArray classeur(int n, long long declare) {
    std::string sst = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + std::string(essai_classeurs::NS_M) +
                      "\"" + (declare >= 0 ? " uniqueCount=\"" + std::to_string(declare) + "\"" : std::string()) + ">";
    sst.reserve(static_cast<std::size_t>(n) * 21 + 200);
    for (int i = 0; i < n; ++i) sst += "<si><t>" + chaine(i) + "</t></si>";
    sst += "</sst>";
    const std::string lignes = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
                               "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>" +
                               std::to_string(n - 1) + "</v></c><c r=\"B2\"><v>7</v></c></row>";
    const QByteArray x = essai_classeurs::xlsx({{"F", "", lignes}});
    const tableur::Archive a(x);
    return essai_archives::archive({{"xl/workbook.xml", a.lire(u("xl/workbook.xml"))},
                                    {"xl/_rels/workbook.xml.rels", a.lire(u("xl/_rels/workbook.xml.rels"))},
                                    {"xl/worksheets/sheet1.xml", a.lire(u("xl/worksheets/sheet1.xml"))},
                                    {"xl/sharedStrings.xml", QByteArray::fromStdString(sst)}});
}

}  // namespace

TEST(PartageesBornees, DesMillionsDeChainesCoutentMoinsDeTroisFoisLeFichier) {
#ifndef MIREVO_ALLOCATIONS_COMPTEES
    GTEST_SKIP() << "les allocations ne se comptent que sous AddressSanitizer";
#else
    const QString LOURD = u("Ce classeur est anormalement lourd une fois ouvert : il n'est pas lu.");
    struct Cas {
        const char* nom;
        int n;
        long long declare;
        bool refuse;
    };
    const Cas cas[] = {
        {"2,1 millions déclarées", 2100000, 2100000, true},
        {"2,1 millions, mille déclarées", 2100000, 1000, true},
        {"2,1 millions sans compte", 2100000, -1, true},
        {"sous la borne, sans compte", BORNE - 100000, -1, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const QByteArray octets = classeur(c.n, c.declare);
        QString refus;
        tableur::FeuilleLue lue;
        const long long cout = surcout([&] {
            try {
                lue = tableur::_lire_xlsx(octets);
            } catch (const FichierIllisible& e) {
                refus = e.message();
            }
        });
        ASSERT_GE(cout, 0);
        std::printf("%s : %lld octets au plus pour un fichier de %lld\n", c.nom, cout,
                    static_cast<long long>(octets.size()));
        EXPECT_LT(cout, 3 * static_cast<long long>(octets.size()))
            << cout << " octets pour un fichier de " << octets.size();
        if (c.refuse) {
            EXPECT_EQ(refus, LOURD);
            continue;
        }
        ASSERT_TRUE(refus.isEmpty()) << refus.toStdString();
        ASSERT_EQ(lue.first.size(), 2);
        ASSERT_EQ(lue.first[0].size(), 2);
        ASSERT_EQ(lue.first[1].size(), 2);
        EXPECT_EQ(tableur::texte(lue.first[0][0]), QString::fromStdString(chaine(0)));
        EXPECT_EQ(tableur::texte(lue.first[0][1]), QString::fromStdString(chaine(1)));
        EXPECT_EQ(tableur::texte(lue.first[1][0]), QString::fromStdString(chaine(c.n - 1)));
        EXPECT_EQ(lue.first[1][1], tableur::Valeur(7LL));
    }
#endif
}
