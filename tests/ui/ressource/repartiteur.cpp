// CTest label: commandes
// The one dispatcher over the demo school: what it counts for the palette, the prefixed commands
// and their refusals, and the words handed whole to the screen in view.
#include "soutien/postes_des_commandes.h"

#include "soutien/clavier_souris.h"
#include "ui/ressource/formulaire.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace essai_commandes;

namespace {

// A screen that answers every gesture word itself and keeps what it was given.
class EcranQuiRepond : public ecran::EcranMetier {
public:
    EcranQuiRepond() : EcranMetier(QStringLiteral("Essai"), nullptr, nullptr) {}
    bool executer_commande(const QString& commande) override {
        recues << commande;
        return commande.startsWith(QStringLiteral("groupe:"));
    }
    QStringList recues;

protected:
    void peupler(const ecran::Demande&) override {}
};

}  // namespace

TEST(Repartiteur, les_usages_comptent_sous_le_prefixe_ou_la_commande_entiere) {
    Demo& poste = direction();
    auto espace = poste.espace();
    ASSERT_GE(poste.compte.ecoles.size(), 2);
    espace->executer(QStringLiteral("ecole:") + poste.compte.ecoles[0].id);
    espace->executer(QStringLiteral("ecole:") + poste.compte.ecoles[1].id);
    EXPECT_TRUE(espace->executer(QStringLiteral("aller:r:classes")));
    EXPECT_FALSE(espace->executer(QStringLiteral("personne_ne_repond")));
    EXPECT_FALSE(espace->executer(QStringLiteral("aller:inconnu")));
    EXPECT_EQ(espace->repartiteur().usage(QStringLiteral("ecole")), 2);
    EXPECT_EQ(espace->repartiteur().usage(QStringLiteral("aller:r:classes")), 1);
    EXPECT_EQ(espace->repartiteur().usage(QStringLiteral("aller")), 0);
    EXPECT_EQ(espace->repartiteur().usage(QStringLiteral("aller:inconnu")), 1);
    EXPECT_EQ(espace->repartiteur().usage(QStringLiteral("personne_ne_repond")), 1);
    // The frequent commands of the next palette read the counter.
    EXPECT_EQ(espace->repartiteur().usages.first().first, QStringLiteral("ecole"));
}

TEST(Repartiteur, commandes_a_prefixe_et_leurs_refus) {
    Demo& poste = direction();
    auto espace = poste.espace();
    // Nine groups on the rail, one screen each: 10 is past the rail, 9 the last one.
    QList<menu::Entree> toutes;
    for (const espace::GroupeEtEntrees& g : std::as_const(espace->groupes)) toutes += g.second;
    ASSERT_GE(toutes.size(), 9);
    QList<espace::GroupeEtEntrees> neuf;
    for (int n = 0; n < 9; ++n)
        neuf.append(
            {menu::Groupe{.cle = QStringLiteral("g%1").arg(n + 1), .libelle = toutes.at(n).libelle}, {toutes.at(n)}});
    espace->groupes = neuf;
    for (const QString& refusee :
         {QStringLiteral("groupe:0"), QStringLiteral("groupe:10"), QStringLiteral("aller:"), QStringLiteral("nouveau:"),
          QStringLiteral("nouveau:inconnu"), QStringLiteral("conseil:inconnu")})
        EXPECT_FALSE(espace->executer(refusee)) << refusee.toStdString();
    EXPECT_TRUE(espace->executer(QStringLiteral("groupe:9")));
    EXPECT_EQ(espace->code_courant(), toutes.at(8).code);
    EXPECT_TRUE(espace->executer(QStringLiteral("groupe:1")));
    EXPECT_EQ(espace->code_courant(), toutes.at(0).code);

    // "groupe:" with letters is a gesture of the screen in view, whole.
    EcranQuiRepond ecran;
    espace->pages->addWidget(&ecran);
    espace->pages->setCurrentWidget(&ecran);
    EXPECT_TRUE(espace->executer(QStringLiteral("groupe:x")));
    EXPECT_FALSE(espace->executer(QStringLiteral("inconnu:reste")));
    EXPECT_EQ(ecran.recues, (QStringList{QStringLiteral("groupe:x"), QStringLiteral("inconnu:reste")}));
    espace->pages->removeWidget(&ecran);

    // "nouveau:" opens the list, then its form.
    EXPECT_TRUE(espace->executer(QStringLiteral("nouveau:r:classes")));
    auto* classes = qobject_cast<ressource::EcranRessource*>(espace->ecran_de(QStringLiteral("r:classes")));
    ASSERT_NE(classes, nullptr);
    auto* f = qobject_cast<formulaire::FormulaireRessource*>(classes->formulaire_ouvert());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(espace->ecran_courant(), f);
    EXPECT_EQ(espace->historique.at(espace->position - 1).code, QStringLiteral("r:classes"));
    soutien::cliquer(f->bouton_annuler);
    EXPECT_EQ(classes->formulaire_ouvert(), nullptr);

    // The pupils list holds no class council: false, and the list stays open.
    EXPECT_FALSE(espace->executer(QStringLiteral("conseil:r:eleves")));
    EXPECT_EQ(espace->code_courant(), QStringLiteral("r:eleves"));

    // A row command without identifier opens the list on no row; one whose identifier holds
    // colons passes it whole.
    auto* eleves = qobject_cast<ressource::EcranRessource*>(espace->ecran_de(QStringLiteral("r:eleves")));
    ASSERT_NE(eleves, nullptr);
    espace->aller_a(QStringLiteral("r:classes"));
    EXPECT_TRUE(espace->executer(QStringLiteral("ligne:eleves")));
    EXPECT_EQ(espace->historique.at(espace->position).code.isEmpty() ? espace->historique.at(espace->position - 1).code
                                                                     : espace->historique.at(espace->position).code,
              QStringLiteral("r:eleves"));
    EXPECT_TRUE(eleves->courant.isEmpty());
    EXPECT_TRUE(espace->executer(QStringLiteral("ligne:eleves:a:b")));
    EXPECT_EQ(eleves->bandeau->texte(), QStringLiteral("Cette ligne n'est pas dans ce que ce poste montre de l'école "
                                                       "regardée — changez d'école, ou synchronisez."));
}

TEST(Repartiteur, les_mots_du_poste_rendent_vrai_meme_sans_effet) {
    Demo& poste = direction();
    auto espace = poste.espace();
    // At the first step of the history, without a profile screen of the head: all done.
    ASSERT_EQ(espace->position, 0);
    EXPECT_TRUE(espace->executer(QStringLiteral("precedent")));
    EXPECT_EQ(espace->position, 0);
    int verrous = 0;
    QObject::connect(espace.get(), &espace::Espace::verrouiller, [&] { ++verrous; });
    EXPECT_TRUE(espace->executer(QStringLiteral("verrouiller")));
    EXPECT_EQ(verrous, 1);
    EXPECT_TRUE(espace->executer(QStringLiteral("palette")));
    ASSERT_NE(espace->palette, nullptr);
    QTest::keyClick(espace->palette->champ, Qt::Key_Escape);
    EXPECT_FALSE(espace->palette->isVisible());
    // Nothing in view: no target, no sentence.
    espace::Espace vide;
    EXPECT_FALSE(vide.executer(QStringLiteral("nouveau")));
    EXPECT_FALSE(vide.executer(QStringLiteral("echap")));
    EXPECT_FALSE(vide.executer(QStringLiteral("actualiser")));
    EXPECT_FALSE(vide.executer(QStringLiteral("entree_suivante")));
    // Without a profile screen the word is still done: the status bar says why.
    EXPECT_TRUE(vide.executer(QStringLiteral("profil")));
    Hors hors;
    auto sans_profil = hors.espace();
    sans_profil->ecrans.remove(QStringLiteral("profil"));
    sans_profil->codes_des_ecrans.removeAll(QStringLiteral("profil"));
    EXPECT_TRUE(sans_profil->executer(QStringLiteral("profil")));
    EXPECT_EQ(annonce(*sans_profil), QStringLiteral("Pas d'écran de profil sur ce poste"));
}
