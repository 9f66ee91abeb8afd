// CTest label: navigation
// The search button, the palette's opening and the one way of opening a row of a resource: what
// is shown, and the sentences that say why something does not open.
#include "ui/cadre/banc.h"

#include "catalogue/ressources.h"
#include "socle/valeurs.h"
#include "soutien/acces/cadre.h"
#include "soutien/clavier_souris.h"
#include "ui/cadre/recherche.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/kit/modale.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/formulaire.h"
#include "ui/ressource/ressource.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace navigation_tests;
using espace::Espace;

const QString LIGNE_ABSENTE = QStringLiteral(
    "Cette ligne n'est pas dans ce que ce poste montre de l'école regardée — changez d'école, ou synchronisez.");

class Recherche : public ::testing::Test {
protected:
    void SetUp() override {
        banc.remplir();
        espace = banc.construire();
        soutien::montrer(*espace);
        eleves = qobject_cast<ressource::EcranRessource*>(espace->ecran_de(QStringLiteral("r:eleves")));
        ASSERT_NE(eleves, nullptr);
    }
    // The pupil's record window the pupils screen opened over itself for the row shown, current
    // in the workspace.
    bool fiche_de(const QString& identifiant) const {
        auto* f = qobject_cast<fiche::FicheEleve*>(eleves->fiche.data());
        return f && espace->ecran_courant() == f && valeurs::texte_de(f->ligne, "id") == identifiant;
    }
    // A screen's request to the workspace, as its links send it: the keys no single link puts
    // together, and the order the workspace reads them in, are what these cases check.
    void demander(const QString& nom, const QVariantMap& defauts) { Q_EMIT eleves->ouvrir_ressource(nom, defauts); }
    QString banniere() const {
        auto* e = qobject_cast<ecran::EcranMetier*>(espace->ecran_courant());
        return e ? e->bandeau->texte() : QString();
    }

    Banc banc;
    std::unique_ptr<Espace> espace;
    ressource::EcranRessource* eleves = nullptr;
};

TEST_F(Recherche, une_ligne_montree_est_choisie) {
    espace->ouvrir_la_ligne(QStringLiteral("eleves"), QStringLiteral("11"));
    EXPECT_TRUE(fiche_de(QStringLiteral("11")));
    EXPECT_EQ(espace->historique.value(espace->position - 1).code, QStringLiteral("r:eleves"));
    EXPECT_EQ(eleves->courant, QStringLiteral("11"));
    EXPECT_NE(eleves->bandeau->texte(), LIGNE_ABSENTE);
}

// The pupil of the other school is in the mirror, not among the rows this school shows.
TEST_F(Recherche, une_ligne_qui_n_est_pas_montree_donne_la_phrase_du_bandeau) {
    espace->ouvrir_la_ligne(QStringLiteral("eleves"), QStringLiteral("11"));
    espace->ouvrir_la_ligne(QStringLiteral("eleves"), QStringLiteral("22"));
    EXPECT_EQ(espace->ecran_courant(), eleves);
    EXPECT_TRUE(eleves->courant.isEmpty());
    EXPECT_TRUE(eleves->table->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(eleves->bandeau->texte(), LIGNE_ABSENTE);
    EXPECT_EQ(eleves->bandeau->ton, QStringLiteral("alerte"));
    // The same through the command of a row.
    eleves->dire(QString());
    EXPECT_TRUE(espace->executer(QStringLiteral("ligne:eleves:99")));
    EXPECT_EQ(eleves->bandeau->texte(), LIGNE_ABSENTE);
}

TEST_F(Recherche, une_ressource_sans_ecran_dit_pourquoi) {
    const ressources::Ressource* notes = ressources::PAR_NOM().value(QStringLiteral("notes"), nullptr);
    ASSERT_NE(notes, nullptr);
    const QString avant = espace->code_courant();
    espace->ouvrir_la_ligne(QStringLiteral("notes"), QStringLiteral("3"));
    EXPECT_EQ(espace->code_courant(), avant);
    EXPECT_EQ(banniere(), "« " + notes->titre + " » n'est pas ouvert à votre rôle sur ce poste.");
    // A name the catalogue lacks is quoted as it is.
    EXPECT_EQ(essai::acces(*espace)._pourquoi_pas(QStringLiteral("xyz")),
              QStringLiteral("« xyz » n'est pas ouvert à votre rôle sur ce poste."));
    espace->miroir = nullptr;
    EXPECT_EQ(essai::acces(*espace)._pourquoi_pas(QStringLiteral("xyz")),
              QStringLiteral("« xyz » s'ouvre depuis les données de l'école sur ce poste, qui ne sont pas encore là."));
}

TEST_F(Recherche, sait_ouvrir_repond_pour_l_ecran_demande) {
    EXPECT_TRUE(espace->sait_ouvrir(QStringLiteral("eleves")));
    EXPECT_FALSE(espace->sait_ouvrir(QStringLiteral("notes")));
    EXPECT_TRUE(espace->sait_ouvrir(QStringLiteral("notes"), {{QStringLiteral("_entree"), QStringLiteral("accueil")}}));
    EXPECT_FALSE(espace->sait_ouvrir(QStringLiteral("eleves"), {{QStringLiteral("_entree"), QStringLiteral("appel")}}));
    EXPECT_TRUE(espace->sait_ouvrir(QStringLiteral("eleves"), {{QStringLiteral("_entree"), QString()},
                                                               {QStringLiteral("_voir"), QStringLiteral("1")}}));
}

TEST_F(Recherche, les_demandes_d_ouverture_dans_leur_ordre) {
    // _entree first: the home screen, whatever the rest says; a code without screen is said.
    demander(QStringLiteral("eleves"),
             {{QStringLiteral("_entree"), QStringLiteral("accueil")}, {QStringLiteral("_voir"), QStringLiteral("22")}});
    EXPECT_EQ(espace->code_courant(), QStringLiteral("accueil"));
    EXPECT_NE(eleves->bandeau->texte(), LIGNE_ABSENTE);
    demander(QStringLiteral("eleves"), {{QStringLiteral("_entree"), QStringLiteral("appel")}});
    EXPECT_EQ(banniere(), QStringLiteral("Cet écran n'est pas ouvert à votre rôle sur ce poste."));

    // _voir before _filtre.
    demander(QStringLiteral("eleves"),
             {{QStringLiteral("_voir"), QStringLiteral("11")},
              {QStringLiteral("_filtre"), QVariantMap{{QStringLiteral("classe"), QStringLiteral("4")}}}});
    EXPECT_TRUE(fiche_de(QStringLiteral("11")));
    EXPECT_EQ(eleves->courant, QStringLiteral("11"));

    // A _filtre that is not a dictionary is a field like any other: the resource's screen opens.
    espace->aller_a(QStringLiteral("accueil"));
    const qsizetype etapes = espace->historique.size();
    demander(QStringLiteral("eleves"), {{QStringLiteral("_filtre"), QStringLiteral("classe")}});
    // The screen, and over it the creation form its "Nouveau" opens with those defaults.
    ASSERT_TRUE(eleves->formulaire_ouvert());
    EXPECT_EQ(espace->ecran_courant(), eleves->formulaire_ouvert());
    EXPECT_EQ(eleves->formulaire_ouvert()->defauts.value("_filtre", ""), "classe");
    EXPECT_EQ(espace->historique.size(), etapes + 2);
    EXPECT_EQ(espace->historique.value(espace->position - 1).widget, eleves);
}

// A _filtre opens the resource restricted to one row of another, as a page over the current view.
TEST_F(Recherche, un_filtre_ouvre_la_page_des_sous_lignes) {
    espace->aller_a(QStringLiteral("accueil"));
    demander(QStringLiteral("eleves"),
             {{QStringLiteral("_filtre"), QVariantMap{{QStringLiteral("ecole"), QStringLiteral("2")}}}});
    auto* page = qobject_cast<ressource::PageDesEnfants*>(espace->ecran_courant());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(espace->code_courant().isEmpty());
    EXPECT_EQ(page->origine, eleves);
    EXPECT_EQ(page->windowTitle(), QStringLiteral("Élèves · —"));
    EXPECT_EQ(espace->contexte_courant(), QStringLiteral("eleves"));
    EXPECT_TRUE(espace->historique.last().code.isEmpty());
    // An empty filter, or a resource the catalogue lacks (its screen registered all the same):
    // nothing.
    const qsizetype etapes = espace->historique.size();
    espace->ecrans.insert(QStringLiteral("r:xyz"), eleves);
    demander(QStringLiteral("eleves"), {{QStringLiteral("_filtre"), QVariantMap{}}});
    demander(QStringLiteral("xyz"), {{QStringLiteral("_filtre"), QVariantMap{{QStringLiteral("a"), 1}}}});
    espace->ecrans.remove(QStringLiteral("r:xyz"));
    EXPECT_EQ(espace->historique.size(), etapes);
    EXPECT_EQ(espace->ecran_courant(), page);
    page->reject();
}

TEST_F(Recherche, le_contexte_de_ce_qui_est_montre) {
    espace->aller_a(QStringLiteral("r:eleves"));
    EXPECT_EQ(espace->contexte_courant(), QStringLiteral("eleves"));
    espace->aller_a(QStringLiteral("accueil"));
    EXPECT_TRUE(espace->contexte_courant().isEmpty());

    // A page opened from a widget inside the pupils' screen searches the pupils.
    espace->aller_a(QStringLiteral("r:eleves"));
    auto* dedans = new modale::Page(QStringLiteral("Fiche"), QString(), eleves->table);
    dedans->open();
    EXPECT_EQ(espace->contexte_courant(), QStringLiteral("eleves"));
    // A page opened from that page: none of its ancestors is a registered screen.
    auto* dessus = new modale::Page(QStringLiteral("Modifier"), QString(), dedans);
    dessus->open();
    EXPECT_TRUE(espace->contexte_courant().isEmpty());

    // The floating button opens the palette on that context, the rail's on the whole school.
    dessus->reject();
    soutien::cliquer(espace->bouton_flottant);
    ASSERT_FALSE(espace->palette.isNull());
    EXPECT_EQ(espace->palette->options.contexte, QStringLiteral("eleves"));
    EXPECT_EQ(espace->palette->ecole, QStringLiteral("1"));
    QTest::keyClick(espace->palette->champ, Qt::Key_Escape);
    EXPECT_FALSE(espace->palette->isVisible());
    QApplication::setActiveWindow(espace.get());
    soutien::cliquer(espace->bouton_recherche);
    EXPECT_TRUE(espace->palette->options.contexte.isEmpty());
    EXPECT_FALSE(espace->palette->options.commandes.isEmpty());
    QTest::keyClick(espace->palette->champ, Qt::Key_Escape);
    EXPECT_FALSE(espace->palette->isVisible());
    dedans->reject();
    EXPECT_EQ(espace->bouton_flottant->toolTip(), "Rechercher (" + widgets::touche_de(QStringLiteral("palette")) + ")");
    EXPECT_EQ(espace->bouton_flottant->accessibleName(), QStringLiteral("Rechercher"));
}

// The palette chooses a row: the workspace opens it.
TEST_F(Recherche, la_palette_ouvre_la_ligne_choisie) {
    espace->rechercher(QStringLiteral("Awa"));
    ASSERT_FALSE(espace->palette.isNull());
    ASSERT_FALSE(espace->palette->resultats.isEmpty());
    EXPECT_EQ(espace->palette->resultats.first().identifiant, QStringLiteral("11"));
    // Only the viewed school's rows are found.
    ui::recherche::PaletteRecherche* palette = espace->palette;
    soutien::taper(palette->champ, QStringLiteral("Omar"));
    EXPECT_TRUE(palette->resultats.isEmpty());
    // Back to Awa, down the list to her row, Return.
    soutien::taper(palette->champ, QStringLiteral("Awa"));
    ASSERT_FALSE(palette->resultats.isEmpty());
    for (int i = 0;
         i < palette->liste->count() &&
         essai::acces(*palette)._lignes().value(palette->liste->currentRow()).first != QStringLiteral("resultat");
         ++i)
        QTest::keyClick(palette->champ, Qt::Key_Down);
    QTest::keyClick(palette->champ, Qt::Key_Return);
    // The workspace opens it once the palette's event has returned.
    QCoreApplication::processEvents();
    EXPECT_TRUE(fiche_de(QStringLiteral("11")));
    EXPECT_EQ(eleves->courant, QStringLiteral("11"));
    EXPECT_FALSE(palette->isVisible());
}

TEST(RechercheSansMiroir, la_palette_s_ouvre_sur_les_commandes_et_dit_pourquoi) {
    Banc banc;
    banc.remplir(false);
    auto espace = banc.construire();
    espace->rechercher();
    auto* e = qobject_cast<ecran::EcranMetier*>(espace->ecran_courant());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->bandeau->texte(),
              QStringLiteral("La recherche lit les données de l'école sur ce poste, et elles n'y sont pas encore : "
                             "reconnectez-vous une fois avec le réseau pour les tirer. La palette propose en attendant "
                             "les commandes du poste."));
    ASSERT_FALSE(espace->palette.isNull());
    EXPECT_EQ(espace->palette->miroir, nullptr);
    EXPECT_FALSE(espace->palette->options.commandes.isEmpty());
    espace->palette->reject();
}

// With nothing shown, what must be said becomes the status bar's tooltip.
TEST(RechercheNue, sans_ecran_la_phrase_va_a_la_barre) {
    Espace espace;
    espace.pages = new espace::PileDesEcrans(&espace);
    espace.barre = new widgets::BarreEtat(QString(), &espace);
    EXPECT_EQ(espace.ecran_courant(), nullptr);
    EXPECT_TRUE(espace.code_courant().isEmpty());
    espace.ouvrir_la_ligne(QStringLiteral("xyz"), QStringLiteral("1"));
    EXPECT_EQ(espace.barre->toolTip(),
              QStringLiteral("« xyz » s'ouvre depuis les données de l'école sur ce poste, qui ne sont pas encore là."));
}

// A screen that shows one class at a time.
class EcranDeClasse : public espace::EcranAVenir {
public:
    EcranDeClasse(bool avec_donnees) : EcranAVenir(QStringLiteral("appel"), QStringLiteral("Appel"), nullptr, nullptr) {
        choix = new QComboBox(this);
        for (const char* id : {"7", "8", "9"})
            choix->addItem(QString::fromLatin1(id), avec_donnees ? QVariant(QString::fromLatin1(id)) : QVariant());
        if (!avec_donnees) ids = {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")};
    }
    QComboBox* choix_classe() const override { return choix; }
    QStringList classes() const override { return ids; }
    QComboBox* choix;
    QStringList ids;
};

TEST(ChoixDeClasse, par_la_donnee_ou_par_les_classes) {
    for (bool donnees : {true, false}) {
        SCOPED_TRACE(donnees ? "données" : "classes");
        EcranDeClasse e(donnees);
        EXPECT_TRUE(espace::choisir_la_classe(&e, QStringLiteral("9")));
        EXPECT_EQ(e.choix->currentIndex(), 2);
        EXPECT_FALSE(espace::choisir_la_classe(&e, QStringLiteral("4")));
        EXPECT_EQ(e.choix->currentIndex(), 2);
    }
    espace::EcranAVenir sans(QStringLiteral("accueil"), QStringLiteral("Accueil"), nullptr, nullptr);
    EXPECT_FALSE(espace::choisir_la_classe(&sans, QStringLiteral("9")));
}

TEST_F(Recherche, aller_a_la_classe_ouvre_l_ecran_sur_la_classe) {
    auto* appel = new EcranDeClasse(false);
    espace->pages->addWidget(appel);
    espace->ecrans.insert(QStringLiteral("appel"), appel);
    demander(QStringLiteral("eleves"),
             {{QStringLiteral("_entree"), QStringLiteral("appel")}, {QStringLiteral("classe"), QStringLiteral("8")}});
    EXPECT_EQ(espace->code_courant(), QStringLiteral("appel"));
    EXPECT_EQ(appel->choix->currentIndex(), 1);
    // An empty class only opens the screen; an unknown one leaves it on its class.
    espace->aller_a_la_classe(QStringLiteral("appel"), QString());
    espace->aller_a_la_classe(QStringLiteral("appel"), QStringLiteral("4"));
    EXPECT_EQ(appel->choix->currentIndex(), 1);
}

}  // namespace
