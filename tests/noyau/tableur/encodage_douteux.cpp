// CTest label: noms_et_heures_du_pays
// A file whose encoding is doubtful is named as such in what the reader says of it, the first of
// its remarks: a small file of UTF-8 sequences and more bytes of another code page (read in that
// code page, as it says), and a file holding a NUL byte, whose line is named; a file wholly of a
// code page, or wholly UTF-8, is not doubtful.
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_lecture.h"
#include "socle/litteral.h"

#include <gtest/gtest.h>

#include <QStringList>

using litteral::u;

namespace {

// The bytes of a literal, its NUL bytes included.
template <std::size_t N> QByteArray octets(const char (&t)[N]) { return QByteArray(t, N - 1); }

}  // namespace

TEST(EncodageDouteux, LaPremiereRemarqueLeDit) {
    struct Cas {
        const char* nom;
        QByteArray octets;
        const char* debut;  // the first remark's beginning; none: not doubtful
        const char* aussi;  // what it names besides
    };
    const Cas cas[] = {
        // A UTF-8 header, then lines typed in Windows-1252: one good sequence, five bad bytes.
        {"plus de mauvaises suites que de bonnes", "Nom;Pr\xC3\xA9nom\nTraor\xE9;\xC9lodie\nKon\xE9;H\xE9l\xE8ne\n",
         "L'encodage du fichier est douteux", "Il est lu en Windows-1252"},
        {"un octet nul", octets("Nom;Pr\xC3\xA9nom\nTraor\xC3\xA9;A\0cha\n"), "L'encodage du fichier est douteux",
         "octet nul (ligne 2)"},
        {"un octet nul dans un fichier d'une autre page", octets("Nom;Prenom\nKone;Awa\nDiallo;\0\xE9\n"),
         "L'encodage du fichier est douteux", "octet nul (ligne 3)"},
        {"tout en Windows-1252", "Nom;Pr\xE9nom\nTraor\xE9;\xC9lodie\n", nullptr, nullptr},
        {"tout en UTF-8", "Nom;Pr\xC3\xA9nom\nKon\xC3\xA9;Awa\n", nullptr, nullptr},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const tableur::Tableau t = tableur::lire(u("eleves.csv"), c.octets, nullptr);
        if (!c.debut) {
            for (const QString& r : t.remarques) EXPECT_FALSE(r.contains(u("douteux"))) << r.toStdString();
            continue;
        }
        ASSERT_FALSE(t.remarques.isEmpty());
        EXPECT_TRUE(t.remarques.first().startsWith(u(c.debut))) << t.remarques.first().toStdString();
        EXPECT_TRUE(t.remarques.first().contains(u(c.aussi))) << t.remarques.first().toStdString();
        EXPECT_TRUE(t.remarques.first().endsWith(QLatin1Char('.')));
    }
}
