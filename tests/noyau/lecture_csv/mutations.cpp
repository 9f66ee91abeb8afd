// Random damage on a French Excel CSV, from a fixed seed and for a bounded number of tries:
// flipped bits, cut files, stray quotes and marks. The reading ends in records or a
// FichierIllisible sentence, never a crash or a hang, and the table builder takes what it gives.
#include "regles/tableur.h"

#include <gtest/gtest.h>

#include <random>

TEST(MutationsCsv, des_enregistrements_ou_une_phrase) {
    QByteArray sain = "sep=;\r\nNom;Pr\xe9nom;Sexe;Date de naissance;Moyenne\r\n";
    for (int i = 0; i < 40; ++i)
        sain += "Dalom\xe9 " + QByteArray::number(i) + ";\"Nafina; dite \"\"Nafi\"\"\";F;12/03/2014;" +
                QByteArray::number(10 + i % 9) + ",5\r\n";
    ASSERT_EQ(tableur::_lire_csv(sain).size(), 41);
    std::mt19937 alea(20261228);
    const auto entre = [&](qsizetype a, qsizetype b) { return std::uniform_int_distribution<qsizetype>(a, b)(alea); };
    static const char* MARQUES[] = {"\xef\xbb\xbf", "\xff\xfe", "\xfe\xff", "\"", "\"\"", "\r", "\n", "sep=", "\x81"};
    int lus = 0, refuses = 0;
    for (int essai = 0; essai < 600; ++essai) {
        QByteArray o = sain;
        switch (entre(0, 3)) {
        case 0:
            for (int k = 0, n = static_cast<int>(entre(1, 10)); k < n; ++k) {
                const qsizetype p = entre(0, o.size() - 1);
                o[p] = static_cast<char>(o[p] ^ (1 << entre(0, 7)));
            }
            break;
        case 1: o.truncate(entre(0, o.size() - 1)); break;
        case 2:
            for (int k = 0, n = static_cast<int>(entre(1, 6)); k < n; ++k)
                o.insert(entre(0, o.size()), MARQUES[entre(0, 8)]);
            break;
        default:
            // A mark in front, then the rest: a UTF-16 mark over bytes that are no UTF-16.
            o.prepend(MARQUES[entre(0, 2)]);
            if (entre(0, 1) == 0) o.append('x');
        }
        try {
            const QList<QStringList> e = tableur::_lire_csv(o);
            QList<tableur::Rangee> lignes;
            for (const QStringList& champs : e) {
                tableur::Rangee r;
                for (const QString& c : champs) r << tableur::Valeur{c};
                lignes << r;
            }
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
    EXPECT_GT(lus, 300);
    EXPECT_GT(refuses, 0);
}
