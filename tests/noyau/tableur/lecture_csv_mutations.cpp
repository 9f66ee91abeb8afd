// CTest label: lecture_csv
// Random damage on a French Excel CSV, from a fixed seed and for a bounded number of tries:
// flipped bits, cut files, stray quotes and marks. The reading ends in records or a
// FichierIllisible sentence, never a crash or a hang, and the table builder takes what it gives.
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_lecture.h"
#include "soutien/mutations.h"

#include <gtest/gtest.h>

#include <cstddef>

TEST(MutationsCsv, des_enregistrements_ou_une_phrase) {
    QByteArray sain = "sep=;\r\nNom;Pr\xe9nom;Sexe;Date de naissance;Moyenne\r\n";
    for (int i = 0; i < 40; ++i)
        sain += "Dalom\xe9 " + QByteArray::number(i) + ";\"Nafina; dite \"\"Nafi\"\"\";F;12/03/2014;" +
                QByteArray::number(10 + i % 9) + ",5\r\n";
    ASSERT_EQ(tableur::_lire_csv(sain).size(), 41);
    soutien::Degats degats;
    degats.essais = 600;
    degats.bits = 10;
    degats.marques = {"\xef\xbb\xbf", "\xff\xfe", "\xfe\xff", "\"", "\"\"", "\r", "\n", "sep=", "\x81"};
    degats.autre = [&degats](QByteArray& o, const soutien::Tirage& entre) {
        // A byte-order mark (the first three marks) in front, then the rest: a UTF-16 mark over
        // bytes that are no UTF-16.
        o.prepend(degats.marques[static_cast<std::size_t>(entre(0, 2))]);
        if (entre(0, 1) == 0) o.append('x');
    };
    const soutien::Issues issues = soutien::endommager(sain, 20261228, degats, [](const QByteArray& o) {
        QList<tableur::Rangee> lignes;
        for (const QStringList& champs : tableur::_lire_csv(o)) {
            tableur::Rangee r;
            for (const QString& c : champs) r << tableur::Valeur{c};
            lignes << r;
        }
        return lignes;
    });
    EXPECT_GT(issues.lus, 300);
    EXPECT_GT(issues.refuses, 0);
}
