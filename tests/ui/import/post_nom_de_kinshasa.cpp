// CTest label: noms_du_congo_et_du_tchad
// A Kinshasa office's pupils list of three columns, « Nom », « Post-nom », « Prénom », imported
// from the import page of the pupils' list after a fresh sign-in: the demo account's window, the
// school « Complexe scolaire Mont Amba — Kinshasa » chosen by Ctrl+Maj+E and its name typed,
// Ctrl+I, the file chosen, « Post-nom » read as the post-name (and offered among the targets),
// two Émile Kapinga of other post-names born the same day both new, « Importer » clicked: the
// instance holds each pupil with his whole surname, and the pupils' list shows both Émile.
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/ecole_par_la_palette.h"
#include "soutien/ecoles_du_congo_et_du_tchad.h"
#include "soutien/poste_du_compte.h"
#include "ui/cadre/espace.h"
#include "ui/cadre/palette.h"
#include "ui/import/page_import.h"
#include "ui/kit/modale.h"
#include "ui/kit/selecteur.h"
#include "ui/ressource/ressource.h"

#include <QComboBox>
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
    const soutien::EcolesDuCongoEtDuTchad& ecoles = soutien::creer_ecoles_du_congo_et_du_tchad(instance);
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

    // The school's pupils as the instance holds them.
    std::vector<Json> eleves_de(const QString& ecole) {
        std::vector<Json> r;
        const auto reponse =
            instance.appeler(u("GET"), u("/ressources/eleves/?taille=1000&ecole=") + ecole, nullptr, instance.jeton());
        EXPECT_EQ(reponse.statut, 200) << reponse.corps.toStdString();
        for (const Json& e : valeurs::champ(reponse.json, "results"))
            if (valeurs::texte_de(e, "ecole") == ecole) r.push_back(e);
        return r;
    }
};

page_import::PageImport* ouverte(QWidget& ou) {
    for (auto* page : ou.findChildren<page_import::PageImport*>())
        if (!page->est_finie()) return page;
    return nullptr;
}

}  // namespace

TEST(PostNomDeKinshasa, LaListeATroisColonnesDepuisLaPage) {
    Banc b;
    espace::Espace* e = b.espace();
    ASSERT_NE(e, nullptr);
    const soutien::EcoleDuPays& kinshasa = b.ecoles.kinshasa;
    ASSERT_TRUE(b.choisir_l_ecole(u("Mont Amba"), kinshasa.ecole)) << e->palette->textes().join('\n').toStdString();

    ASSERT_TRUE(parcours::ouvrir_le_code(*e, u("r:eleves")));
    auto* liste = qobject_cast<ressource::EcranRessource*>(e->ecran_courant());
    ASSERT_NE(liste, nullptr);
    QApplication::setActiveWindow(liste->window());
    QTest::keyClick(liste, Qt::Key_I, Qt::ControlModifier);
    essai::laisser_passer();
    QPointer<page_import::PageImport> page = ouverte(*e);
    ASSERT_FALSE(page.isNull());
    ASSERT_TRUE(page->destination->text().contains(kinshasa.nom)) << page->destination->text().toStdString();

    struct Enfant {
        const char *nom, *post_nom, *prenom, *tuteur, *telephone, *nom_attendu;
    };
    const Enfant ENFANTS[] = {
        {"KAPINGA", "MBALA", "Émile", "KAPINGA Jean", "0815 11 22 33", "Kapinga Mbala"},
        {"KAPINGA", "TSHIBANDA", "Émile", "TSHIBANDA Albert", "0815 11 22 44", "Kapinga Tshibanda"},
        {"KABASELE", "MBUYI", "Trésor", "Ilunga wa Ilunga Patrice", "0815 11 22 55", "Kabasele Mbuyi"},
    };
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(u("eleves.csv"));
    {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QString texte = u("Nom;Post-nom;Prénom;Sexe;Né le;Classe;Nom du tuteur;Téléphone du tuteur\n");
        for (const Enfant& x : ENFANTS)
            texte += u("%1;%2;%3;M;03/04/2010;%4;%5;%6\n")
                         .arg(u(x.nom), u(x.post_nom), u(x.prenom), kinshasa.classe_nom, u(x.tuteur), u(x.telephone));
        f.write(texte.toUtf8());
    }
    modale::Guichet g;
    g.fichier_a_ouvrir = [chemin](QWidget*, const QString&, const QString&, const QString&) { return chemin; };
    {
        modale::GuichetTemporaire guichet(g);
        soutien::cliquer(page->bouton_fichier);
    }
    ASSERT_TRUE(parcours::attendre([&] { return page->lecture.has_value(); }, 20000));
    // « Post-nom » is the post-name, a target the page offers.
    ASSERT_GE(page->choix_colonnes.size(), 3);
    EXPECT_EQ(page->choix_colonnes[1]->currentData().toString(), u("post_nom"));
    EXPECT_EQ(page->choix_colonnes[1]->currentText(), u("Post-nom"));
    EXPECT_GE(page->choix_colonnes[0]->findData(u("post_nom")), 0);
    ASSERT_EQ(page->lecture->lignes.size(), 3);
    for (const importation::LigneLue& l : page->lecture->lignes)
        EXPECT_EQ(l.statut, importation::CREER) << l.numero << " " << l.message().toStdString();
    EXPECT_EQ(page->bouton_importer->text(), u("Importer 3 lignes"));

    QTest::mouseClick(page->bouton_importer, Qt::LeftButton);
    EXPECT_TRUE(parcours::attendre([&] { return page->bandeau->texte().contains(u("Import terminé")); }, 30000))
        << page->bandeau->texte().toStdString();
    EXPECT_EQ(page->bandeau->texte(), u("Import terminé : 3 créés."));

    // The instance holds each child once, with his whole surname.
    const std::vector<Json> eleves = b.eleves_de(kinshasa.ecole);
    for (const Enfant& x : ENFANTS) {
        SCOPED_TRACE(x.nom_attendu);
        int n = 0;
        for (const Json& el : eleves)
            n += valeurs::texte_de(el, "nom") == u(x.nom_attendu) && valeurs::texte_de(el, "prenom") == u(x.prenom);
        EXPECT_EQ(n, 1);
    }
    // The pupils' list shows both Émile, each by his whole name.
    EXPECT_TRUE(parcours::attendre(
        [&] {
            int emile = 0;
            for (const Json& l : liste->lignes) {
                const QString nom = valeurs::texte_de(l, "nom_complet");
                emile += nom.contains(u("Émile")) && (nom.contains(u("Mbala")) || nom.contains(u("Tshibanda")));
            }
            return emile == 2;
        },
        20000));
}
