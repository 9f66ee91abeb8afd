// CTest label: familles_et_frontieres
// A list kept in UTF-8 by an office whose older lines were typed in Windows-1252: read in UTF-8
// still (its headers and names right), the lines with bad bytes named by the reader's remark;
// and a file read in a code page says which one.
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_lecture.h"
#include "regles/tableur/tableur_texte.h"
#include "socle/litteral.h"

#include <gtest/gtest.h>

#include <QStringList>

using litteral::u;

namespace {

// A file of `n` pupils under a UTF-8 header; the lines of rank in `anciennes` (0-based among the
// pupils) typed in Windows-1252 with `accents` accented letters each (1, or 3 and more), the
// others in UTF-8 with one. Gives the bytes, and the file lines (from 1) and count of the bad bytes.
struct Fichier {
    QByteArray octets;
    QList<int> lignes_abimees;
    int mauvais = 0;
};

Fichier fichier(int n, const QList<int>& anciennes, int accents) {
    Fichier f;
    f.octets = "Nom;Pr\xC3\xA9nom;Classe\n";
    for (int i = 0; i < n; ++i) {
        if (anciennes.contains(i)) {
            // « Traoré » alone, or « Traoré ; Éléonore » and more é: each one byte of the code page.
            QByteArray prenom = "Awa";
            if (accents > 1) {
                prenom = "\xC9l\xE9onore";
                for (int k = 3; k < accents; ++k) prenom += '\xE9';
            }
            f.octets += "Traor\xE9;" + prenom + ";6e A\n";
            f.lignes_abimees << i + 2;
            f.mauvais += accents;
        } else {
            f.octets += "Kon\xC3\xA9;Awa" + QByteArray::number(i) + ";6e A\n";
        }
    }
    return f;
}

QString lignes_fr(const QList<int>& l) {
    if (l.size() == 1) return u("ligne ") + QString::number(l[0]);
    QStringList t;
    for (int x : l) t << QString::number(x);
    const QString derniere = t.takeLast();
    return u("lignes ") + t.join(u(", ")) + u(" et ") + derniere;
}

}  // namespace

TEST(EncodageMele, UnFichierSurtoutUtf8ResteUtf8EtNommeSesLignesAbimees) {
    struct Cas {
        const char* nom;
        int eleves;
        QList<int> anciennes;
        int accents;
    };
    const Cas cas[] = {
        // A few stray bytes on one line.
        {"un octet", 12, {7}, 1},
        // Fewer well-formed sequences than stray bytes, yet most lines whole UTF-8.
        {"lignes anciennes chargées", 20, {3, 9, 14, 18}, 12},
        // Many stray bytes spread over a third of the lines.
        {"un tiers ancien", 30, {0, 3, 6, 9, 12, 15, 18, 21, 24, 27}, 3},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const Fichier f = fichier(c.eleves, c.anciennes, c.accents);
        const tableur::Tableau t = tableur::lire(u("eleves.csv"), f.octets, nullptr);
        ASSERT_EQ(t.entetes.size(), 3);
        EXPECT_EQ(t.entetes[1], u("Prénom"));  // not « PrÃ©nom »
        ASSERT_EQ(t.lignes.size(), c.eleves);
        for (int i = 0; i < c.eleves; ++i) {
            const QString nom = tableur::texte(t.lignes[i].second[0]);
            if (c.anciennes.contains(i)) {
                EXPECT_EQ(nom, u("Traor\uFFFD")) << i;
            } else {
                EXPECT_EQ(nom, u("Koné")) << i;
            }
        }
        const QString attendue = f.mauvais == 1
                                     ? u("Le fichier est lu en UTF-8, mais un octet n'y est pas valide (") +
                                           lignes_fr(f.lignes_abimees) +
                                           u(") : il est remplacé par « \uFFFD ». Vérifiez cette ligne.")
                                     : u("Le fichier est lu en UTF-8, mais ") + QString::number(f.mauvais) +
                                           u(" octets n'y sont pas valides (") + lignes_fr(f.lignes_abimees) +
                                           u(") : ils sont remplacés par « \uFFFD ». Vérifiez ") +
                                           (f.lignes_abimees.size() == 1 ? u("cette ligne.") : u("ces lignes."));
        EXPECT_EQ(t.remarques, QStringList{attendue});
    }
}

TEST(EncodageMele, LEncodageChoisiEstDit) {
    // All of Windows-1252: read in it, and said.
    const QByteArray cp1252 = "Nom;Pr\xE9nom\nTraor\xE9;\xC9lodie\nKon\xE9;A\xEF"
                              "cha \x80\n";
    const tableur::Tableau t = tableur::lire(u("eleves.csv"), cp1252, nullptr);
    ASSERT_EQ(t.entetes.size(), 2);
    EXPECT_EQ(t.entetes[1], u("Prénom"));
    ASSERT_EQ(t.lignes.size(), 2);
    EXPECT_EQ(tableur::texte(t.lignes[1].second[1]), u("Aïcha €"));
    EXPECT_EQ(t.remarques, QStringList{u("Le fichier est lu en Windows-1252.")});
    // A byte that code page lacks: read in ISO-8859-1, and said.
    QByteArray latin = cp1252;
    latin.replace("\x80", "\x81");
    const tableur::Tableau l = tableur::lire(u("eleves.csv"), latin, nullptr);
    EXPECT_EQ(l.remarques, QStringList{u("Le fichier est lu en ISO-8859-1.")});
    // Whole UTF-8 and plain ASCII: nothing to say.
    EXPECT_TRUE(tableur::lire(u("eleves.csv"), "Nom;Pr\xC3\xA9nom\nKon\xC3\xA9;Awa\n", nullptr).remarques.isEmpty());
    EXPECT_TRUE(tableur::lire(u("eleves.csv"), "Nom;Prenom\nKone;Awa\n", nullptr).remarques.isEmpty());
}
