// CTest label: noms_et_heures_du_pays
// The import page follows the school chosen in the workspace: the demo account's window on a
// small demo school beside « CES Dan Kassawa — Niamey » and « Groupe scolaire Kaloum — Conakry »;
// Niamey chosen by Ctrl+Maj+E and its name typed, the pupils' list, Ctrl+I: the page imports into
// Niamey; Conakry chosen the same way with the page open: the page says Conakry, offers its year,
// and a list of Conakry's pupils read there has its numbers judged as Guinea's (a Niger number
// refused as not valid in Guinea, a Guinean one taken), never as Niger's.
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/ecole_par_la_palette.h"
#include "soutien/ecoles_du_sahel.h"
#include "soutien/poste_du_compte.h"
#include "ui/cadre/espace.h"
#include "ui/cadre/palette.h"
#include "ui/import/page_import.h"
#include "ui/kit/modale.h"
#include "ui/kit/selecteur.h"
#include "ui/ressource/ressource.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

struct Banc {
    soutien::InstanceDemo instance{essai::petite_ecole()};
    const soutien::EcolesDuSahel& sahel = soutien::creer_ecoles_du_sahel(instance);
    essai::Poste poste{instance};
    Banc() {
        poste.ouvrir();
        poste.entrer_avec_un_code();
    }
    espace::Espace* espace() { return poste.espace(); }

    // The school chosen from the keyboard (Ctrl+Maj+E, its name typed, Return).
    bool choisir_l_ecole(const QString& mots, const QString& ecole) {
        return soutien::choisir_l_ecole_par_la_palette(espace(), mots, ecole);
    }
};

page_import::PageImport* ouverte(QWidget& ou) {
    for (auto* page : ou.findChildren<page_import::PageImport*>())
        if (!page->est_finie()) return page;
    return nullptr;
}

}  // namespace

TEST(EcoleChoisie, LaPageDImportSuitLEcoleDeLEspace) {
    Banc b;
    espace::Espace* e = b.espace();
    ASSERT_NE(e, nullptr);
    const soutien::EcoleDuPays& niamey = b.sahel.niamey;
    const soutien::EcoleDuPays& conakry = b.sahel.conakry;
    ASSERT_TRUE(b.choisir_l_ecole(u("Dan Kassawa"), niamey.ecole)) << e->palette->textes().join('\n').toStdString();

    ASSERT_TRUE(parcours::ouvrir_le_code(*e, u("r:eleves")));
    auto* liste = qobject_cast<ressource::EcranRessource*>(e->ecran_courant());
    ASSERT_NE(liste, nullptr);
    QApplication::setActiveWindow(liste->window());
    QTest::keyClick(liste, Qt::Key_I, Qt::ControlModifier);
    essai::laisser_passer();
    QPointer<page_import::PageImport> page = ouverte(*e);
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(page->destination->text().contains(niamey.nom)) << page->destination->text().toStdString();

    // Conakry chosen with the page open: nothing typed is lost, nothing is asked; the page follows.
    ASSERT_TRUE(b.choisir_l_ecole(u("Kaloum"), conakry.ecole));
    ASSERT_FALSE(page.isNull());
    ASSERT_FALSE(page->est_finie());
    EXPECT_TRUE(parcours::attendre([&] { return page->destination->text().contains(conakry.nom); }, 10000))
        << page->destination->text().toStdString();
    EXPECT_FALSE(page->destination->text().contains(niamey.nom));
    EXPECT_EQ(page->choix_annee->currentData().toString(), conakry.annee);

    // A list of Conakry's pupils: one guardian at a Guinean number, one at a Niger number.
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(u("eleves.csv"));
    {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((u("Nom;Prénom;Sexe;Né le;Classe;Nom du tuteur;Téléphone du tuteur\n") +
                 u("Camara;Aïssatou;F;12/05/2014;%1;Elhadj Mamadou DIALLO;622 12 34 56\n").arg(conakry.classe_nom) +
                 u("Bah;Ibrahima;M;03/02/2014;%1;Hadja Kadiatou BAH;96 12 34 56\n").arg(conakry.classe_nom))
                    .toUtf8());
    }
    modale::Guichet g;
    g.fichier_a_ouvrir = [chemin](QWidget*, const QString&, const QString&, const QString&) { return chemin; };
    {
        modale::GuichetTemporaire guichet(g);
        soutien::cliquer(page->bouton_fichier);
    }
    ASSERT_TRUE(parcours::attendre([&] { return page->lecture.has_value(); }, 20000));
    ASSERT_EQ(page->lecture->lignes.size(), 2);
    const importation::LigneLue& guinee = page->lecture->lignes[0];
    const importation::LigneLue& niger = page->lecture->lignes[1];
    EXPECT_NE(guinee.statut, importation::ERREUR) << guinee.message().toStdString();
    EXPECT_EQ(niger.statut, importation::ERREUR);
    EXPECT_TRUE(niger.message().contains(u("ce n'est pas un numéro valable (Guinée)")))
        << niger.message().toStdString();
    for (const importation::LigneLue& l : page->lecture->lignes)
        EXPECT_FALSE(l.message().contains(u("(Niger)"))) << l.message().toStdString();
}
