// CTest label: classeurs
// The legacy xls reader: the sheet it chooses, its values and dates under both date systems, the
// row and column caps, the files it refuses and the temporary file it never leaves behind.
#include "fabrique_classeurs.h"
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_ecriture.h"
#include "regles/tableur/tableur_xls.h"
#include "socle/litteral.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using tableur::Valeur;

namespace {

using litteral::u;

QString refus(const QByteArray& octets) {
    try {
        tableur::_lire_xls(octets);
    } catch (const FichierIllisible& e) {
        return e.message();
    }
    return {};
}

QDateTime minuit(int a, int m, int j) { return QDateTime(QDate(a, m, j), QTime(0, 0), Qt::UTC); }

}  // namespace

TEST(LectureXls, FeuilleChoisieParSonNom) {
    const QList<QList<Valeur>> donnees{{u("Nom"), u("Prénom")}, {u("KOFFI"), u("Awa")}};
    const QList<QList<Valeur>> aide{{1LL}};
    struct Cas {
        const char* quoi;
        std::vector<std::pair<QString, QList<QList<Valeur>>>> feuilles;
        std::vector<bool> cachees;
        QString attendue;
        Valeur premiere;
    };
    const std::vector<Cas> cas{
        {"aide puis données", {{u("Aide"), aide}, {u("Élèves"), donnees}}, {}, u("Élèves"), u("Nom")},
        {"seule une aide", {{u("Lisez-moi"), aide}, {u("LISTES"), aide}}, {}, u("Lisez-moi"), 1LL},
        // A hidden sheet is passed over, as in every workbook format; hidden alone, it is read.
        {"données cachées d'abord", {{u("Masquée"), aide}, {u("Élèves"), donnees}}, {true}, u("Élèves"), u("Nom")},
        {"rien que du caché", {{u("Masquée"), aide}, {u("Autre"), donnees}}, {true, true}, u("Masquée"), 1LL},
    };
    for (const Cas& c : cas) {
        const auto [lignes, nom] = tableur::_lire_xls(essai_classeurs::xls(c.feuilles, false, c.cachees));
        EXPECT_EQ(nom, c.attendue) << c.quoi;
        ASSERT_FALSE(lignes.isEmpty()) << c.quoi;
        EXPECT_EQ(lignes[0][0], c.premiere) << c.quoi;
    }
    const auto [lignes, nom] = tableur::_lire_xls(essai_classeurs::xls({{u("Aide"), aide}, {u("Élèves"), donnees}}));
    EXPECT_EQ(lignes, donnees);
}

TEST(LectureXls, DatesSousLesDeuxSystemes) {
    const QList<QList<Valeur>> jour{{QDate(2014, 3, 12)}};
    for (const bool systeme_1904 : {false, true}) {
        const auto [lignes, nom] = tableur::_lire_xls(essai_classeurs::xls({{u("Élèves"), jour}}, systeme_1904));
        ASSERT_EQ(lignes.size(), 1);
        EXPECT_EQ(lignes[0][0], Valeur(systeme_1904 ? minuit(2018, 3, 13) : minuit(2014, 3, 12))) << systeme_1904;
    }
    // The 29 February 1900 the 1900 system counts, and a date with its time.
    const QList<QList<Valeur>> quatre{{QDate(2000, 1, 1), QDate(2000, 1, 1), QDate(2000, 1, 1),
                                       QDateTime(QDate(2014, 3, 12), QTime(18, 30), Qt::UTC)}};
    const QByteArray xls = essai_classeurs::avec_series(tableur::ecrire_xls(u("F"), quatre), {59, 60, 61});
    const auto [lignes, nom] = tableur::_lire_xls(xls);
    ASSERT_EQ(lignes.size(), 1);
    const QList<Valeur> attendues{minuit(1900, 2, 28), minuit(1900, 2, 28), minuit(1900, 3, 1),
                                  QDateTime(QDate(2014, 3, 12), QTime(18, 30), Qt::UTC)};
    EXPECT_EQ(lignes[0], attendues);
}

TEST(LectureXls, ValeursEtLargeur) {
    QList<Valeur> large;
    for (int c = 0; c < 100; ++c) large << static_cast<long long>(c);
    const QList<QList<Valeur>> feuille{{12.5, 12.0, 70000000LL, u("Texte"), Valeur()}, large};
    const auto [lignes, nom] = tableur::_lire_xls(tableur::ecrire_xls(u("Élèves"), feuille));
    ASSERT_EQ(lignes.size(), 2);
    // The sheet's used width, cut at 80 columns: every row has that width.
    EXPECT_EQ(lignes[0].size(), 80);
    EXPECT_EQ(lignes[0].mid(0, 6), (QList<Valeur>{12.5, 12LL, 70000000LL, u("Texte"), QString(), QString()}));
    EXPECT_EQ(lignes[1], large.mid(0, 80));
    EXPECT_EQ(nom, u("Élèves"));
}

TEST(LectureXls, LignesAuDelaDeLaLimite) {
    const auto feuille = [](int rangs, int remplie) {
        QList<QList<Valeur>> l(rangs);
        l[0] = {u("Nom")};
        l[remplie] = {u("Dernier")};
        return tableur::ecrire_xls(u("Élèves"), l);
    };
    // The last row read, and empty rows past it, are read without a word.
    const auto [lignes, nom] = tableur::_lire_xls(feuille(20100, tableur::LIGNES_XLS_MAX - 1));
    EXPECT_EQ(lignes.size(), tableur::LIGNES_XLS_MAX);
    EXPECT_EQ(lignes.back()[0], Valeur(u("Dernier")));
    EXPECT_EQ(refus(feuille(20100, tableur::LIGNES_XLS_MAX)),
              u("Le classeur dépasse 20 000 lignes : découpez-le en plusieurs fichiers."));
    EXPECT_EQ(refus(feuille(30000, 29999)),
              u("Le classeur dépasse 20 000 lignes : découpez-le en plusieurs fichiers."));
}

TEST(LectureXls, FichiersRefusesSansFichierTemporaireLaisse) {
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QByteArray ancien = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(dossier.path()));

    const QByteArray bon = tableur::ecrire_xls(u("Élèves"), {{u("Nom")}, {u("KOFFI")}});
    QByteArray coupe = bon.left(1500);
    QByteArray brouille = bon;
    for (qsizetype i = 512; i < brouille.size(); i += 7) brouille[i] = static_cast<char>(brouille[i] ^ 0x5A);
    const QByteArray word = essai_classeurs::compose(essai_classeurs::flux_du_classeur(bon), u("WordDocument"));
    // A directory entry whose name claims 32,790 bytes: FreeXL converts that much from a 64-byte
    // buffer on its stack (the address sanitizer stops its process there).
    QByteArray nom_demesure = bon;
    essai_archives::ecrit16(nom_demesure, 512 * (1 + essai_archives::lu32(bon, 0x30)) + 64, 0x8016);
    for (const QByteArray& f : {coupe, brouille, word, nom_demesure, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")})
        EXPECT_EQ(refus(f), u("Ce fichier Excel (.xls) ne s'ouvre pas."));
    EXPECT_EQ(tableur::_lire_xls(bon).first.size(), 2);

    qputenv("TMPDIR", ancien);
    if (ancien.isNull()) qunsetenv("TMPDIR");
    EXPECT_TRUE(QDir(dossier.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}
