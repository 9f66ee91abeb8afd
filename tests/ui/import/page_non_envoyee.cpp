// CTest label: rien_ne_se_perd
// The import page with a file read and not imported is named by the one question the workspace
// asks before the window closes, the account signs out or the school viewed changes: opened by
// « Importer » on the pupils' screen, a list of two pupils chosen through « Choisir le fichier… »;
// « Annuler » in the question keeps the window, the account, the school and the page with its
// lines; the close confirmed closes the window. Before a file is chosen the page asks nothing.
#include "ui/ressource/question_avant_de_perdre_banc.h"

#include "ui/import/page_import.h"

#include <QFile>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

using namespace question_avant_de_perdre;
using page_import::PageImport;

// « Importer » clicked on the screen: the page shown, or null.
PageImport* importer(espace::Espace& e, ressource::EcranRessource& ecran) {
    return page_du_bouton<PageImport>(e, ecran.bouton_importer);
}

}  // namespace

TEST(PageImportNonEnvoyee, UnFichierLuDemandeEtAnnulerLeGarde) {
    Poste p;
    espace::Espace* e = p.espace();
    ASSERT_NE(e, nullptr);
    ressource::EcranRessource* ecran = p.eleves();
    ASSERT_NE(ecran, nullptr);
    QPointer<PageImport> page = importer(*e, *ecran);
    ASSERT_NE(page.data(), nullptr);

    // Nothing chosen yet: nothing to lose.
    EXPECT_TRUE(e->travail_non_envoye().isEmpty()) << e->travail_non_envoye().join(u'|').toStdString();

    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("eleves.csv"));
    {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("Nom;Prénom;Sexe;Date de naissance;Classe\n"
                               "Keïta;Awa;F;02/03/2014;6e A\n"
                               "Traoré;Issa;M;03/04/2014;6e A\n")
                    .toUtf8());
    }
    modale::Guichet g;
    g.fichier_a_ouvrir = [chemin](QWidget*, const QString&, const QString&, const QString&) { return chemin; };
    {
        modale::GuichetTemporaire guichet(g);
        soutien::cliquer(page->bouton_fichier);
    }
    ASSERT_TRUE(soutien::attendre([&] { return page && page->tableau->rowCount() == 2; }, 20000))
        << page->bandeau->texte().toStdString();

    p.chaque_geste_demande_et_annuler_garde(QStringLiteral("eleves.csv"), [&] {
        ASSERT_FALSE(page.isNull());
        EXPECT_FALSE(page->est_finie());
        EXPECT_EQ(page->tableau->rowCount(), 2);
    });
    p.fermer_sans_enregistrer();
}
