// CTest label: noms_et_heures_du_pays
// A file whose encoding is doubtful is named as such on the import page, in its preview's first
// remark: the file button reached by Tab and pressed by Space, the file chosen, and the summary
// under the table read as it shows, for a list of UTF-8 sequences among more bytes of another code
// page (read in that code page, as it says) and a list holding a NUL byte (its line named); when
// that reading loses a column's header (« PrÃ©nom »), the band says it before the missing column.
// Not doubtful: a list wholly in UTF-8, one wholly in Windows-1252.
#include "ui/import/ecole.h"
#include "ui/kit/modale.h"

using namespace essai_import;

namespace {

// The bytes of a literal, its NUL bytes included.
template <std::size_t N> QByteArray octets(const char (&t)[N]) { return QByteArray(t, N - 1); }

// The remarks of the summary: what follows its counts (« … en erreur »), in their order.
QStringList remarques(const QString& resume) {
    const QStringList parties = resume.split(u(" · "));
    QStringList r;
    bool apres = false;
    for (const QString& p : parties) {
        if (apres && !p.startsWith(u("la ligne d'exemple du modèle"))) r << p;
        apres = apres || p.endsWith(u(" en erreur"));
    }
    return r;
}

}  // namespace

TEST(FichierDouteux, LaPremiereRemarqueDeLApercuLeDit) {
    struct Cas {
        const char* nom;
        QByteArray octets;
        const char* debut;  // the first remark's beginning; none: not doubtful
        const char* aussi;  // what it names besides
        bool lue;           // its columns found and its lines read: said in the summary, else in the band
    };
    const Cas cas[] = {
        // Lines typed in Windows-1252 under a plain header, a name of UTF-8 among them: one good sequence,
        // five bad bytes.
        {"plus de mauvaises suites que de bonnes",
         "Nom;Prenom;Sexe;Classe\nTraor\xC3\xA9;\xC9lodie;F;6e A\nKon\xE9;H\xE9l\xE8ne;F;6e A\nDiallo;L\xE9"
         "a;F;6e A\n",
         "L'encodage du fichier est douteux", "Il est lu en Windows-1252", true},
        // The same with the header of UTF-8: read in Windows-1252 it names no first name (« PrÃ©nom »).
        {"son en-tête d'UTF-8 lu dans une autre page",
         "Nom;Pr\xC3\xA9nom;Sexe;Classe\nTraor\xE9;\xC9lodie;F;6e A\nKon\xE9;H\xE9l\xE8ne;F;6e A\n",
         "L'encodage du fichier est douteux", "Il est lu en Windows-1252", false},
        {"un octet nul", octets("Nom;Pr\xC3\xA9nom;Sexe;Classe\nTraor\xC3\xA9;A\0cha;F;6e A\n"),
         "L'encodage du fichier est douteux", "octet nul (ligne 2)", true},
        {"tout en UTF-8", "Nom;Pr\xC3\xA9nom;Sexe;Classe\nKon\xC3\xA9;Awa;F;6e A\n", nullptr, nullptr, true},
        {"tout en Windows-1252", "Nom;Pr\xE9nom;Sexe;Classe\nTraor\xE9;\xC9lodie;F;6e A\n", nullptr, nullptr, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Poste p(eleves_etudiants_historique());
        const QString chemin = p.ecrire(u("eleves.csv"), c.octets);
        modale::Guichet g;
        g.fichier_a_ouvrir = [chemin](QWidget*, const QString&, const QString&, const QString&) { return chemin; };
        modale::GuichetTemporaire guichet(g);

        // From the kind's list, Tab to the file button, Space: the file chosen.
        p.page->choix_type->setFocus();
        for (int i = 0; i < 10 && QApplication::focusWidget() != p.page->bouton_fichier; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), p.page->bouton_fichier);
        QTest::keyClick(p.page->bouton_fichier, Qt::Key_Space);
        QApplication::processEvents();
        ASSERT_EQ(p.page->nom_fichier->text(), u("eleves.csv")) << p.bandeau().toStdString();
        ASSERT_EQ(p.page->lecture.has_value(), c.lue) << p.bandeau().toStdString();

        // The summary, or the band when no line could be read, as it shows.
        const QString dit = c.lue ? p.page->resume->text() : p.bandeau();
        ASSERT_TRUE(c.lue ? p.page->resume->isVisible() : p.page->bandeau->isVisible());
        if (!c.debut) {
            EXPECT_FALSE(dit.contains(u("douteux"))) << dit.toStdString();
            continue;
        }
        const QString premiere = c.lue ? remarques(dit).value(0) : dit;
        EXPECT_TRUE(premiere.startsWith(u(c.debut))) << dit.toStdString();
        EXPECT_TRUE(premiere.contains(u(c.aussi))) << dit.toStdString();
        // No column found: the band says which one lacks after it.
        if (!c.lue) {
            EXPECT_TRUE(dit.contains(u("Il manque : Prénom."))) << dit.toStdString();
        }
    }
}
