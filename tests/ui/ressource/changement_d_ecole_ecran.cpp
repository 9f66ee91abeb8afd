// CTest label: d_une_ecole_a_l_autre
// A pupil moved to the group's other school from the pupils list, as the secretary does it: his
// row clicked, « Changer d'école », the other school chosen by the keyboard in its form, then a
// class of that school (the class list follows the school chosen), saved. Through the API, his
// one row is then of that school and class, with his matricule; the enrolment he left ends today
// and names where he went, and a new enrolment « Transfert interne » of the other school begins
// today.
#include "soutien/banc_des_parcours.h"

#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "soutien/gestes_cadre.h"
#include "soutien/gestes_page.h"
#include "soutien/selecteur_clavier.h"
#include "ui/cadre/chargement.h"
#include "ui/kit/selecteur.h"
#include "ui/ressource/formulaire.h"
#include "ui/ressource/ressource.h"

#include <QComboBox>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

using parcours::attendre;
using parcours::texte_de;

std::vector<Json> lignes(const QString& ressource) { return essai_commandes::instance().lignes(ressource); }

TEST(ChangementDEcoleEcran, DeLaListeAuClavierIlPasseDansLAutreEcoleDuGroupe) {
    parcours::Poste p;
    espace::Espace& e = *p.e;
    e.resize(1366, 768);
    soutien::InstanceDemo& instance = essai_commandes::instance();
    const QString jeton = instance.jeton();
    const QDate aujourdhui = instance.horloge().date();

    // A new pupil of an open year's class of the school viewed; a class of another school's open year.
    const Json classe = soutien::classe_ouverte(instance, jeton);
    ASSERT_FALSE(classe.is_null());
    std::set<QString> ouvertes;
    for (const Json& a : lignes(QStringLiteral("annees-scolaires")))
        if (valeurs::champ(a, "est_active") == true && valeurs::champ(a, "cloturee") != true)
            ouvertes.insert(texte_de(a, "id"));
    std::optional<Json> autre;
    for (const Json& c : lignes(QStringLiteral("classes")))
        if (!autre && ouvertes.count(texte_de(c, "annee_scolaire")) &&
            texte_de(c, "ecole") != texte_de(classe, "ecole"))
            autre = c;
    ASSERT_TRUE(autre);
    const auto cree = instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/eleves/"),
                                       Json{{"prenom", "Mariama"},
                                            {"nom", "Kanté"},
                                            {"sexe", "F"},
                                            {"date_naissance", "2013-06-21"},
                                            {"classe", classe["id"]},
                                            {"annee_scolaire", classe["annee_scolaire"]},
                                            {"ecole", classe["ecole"]}},
                                       jeton);
    ASSERT_EQ(cree.statut, 201) << cree.corps.toStdString();
    const QString eleve = texte_de(cree.json, "id");
    const QString matricule = texte_de(cree.json, "matricule");

    // F9 until the copy holds him, then the pupils list.
    soutien::presser(e, Qt::Key_F9);
    ASSERT_TRUE(attendre([&] { return p.demo.miroir->lire(QStringLiteral("eleves"), eleve).has_value(); }, 120000));
    ASSERT_TRUE(attendre([&] { return !chargement::en_cours(e.fil_synchro); }, 120000));
    ASSERT_TRUE(parcours::ouvrir_le_code(e, QStringLiteral("r:eleves")));
    auto* liste = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
    ASSERT_NE(liste, nullptr);
    soutien::actualiser(e);
    ASSERT_TRUE(attendre([&] { return !liste->en_chargement() && soutien::rang_de_la_ligne(*liste, eleve) >= 0; }));

    // His row clicked, « Changer d'école », the school then the class chosen by keys, saved.
    const QModelIndex index = soutien::premiere_cellule(*liste, soutien::rang_de_la_ligne(*liste, eleve));
    liste->tableau->scrollTo(index);
    soutien::cliquer_la_cellule(liste->tableau, index);
    ASSERT_EQ(liste->courant, eleve);
    ASSERT_TRUE(soutien::cliquer_l_action(*liste, QStringLiteral("Changer d'école")));
    formulaire::FormulaireRessource* form = soutien::formulaire_ouvert(e);
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->choix_ecole, nullptr);
    const int rang_ecole = form->choix_ecole->findData(texte_de(*autre, "ecole"));
    ASSERT_GT(rang_ecole, 0);
    soutien::prendre(form->choix_ecole, rang_ecole, form);
    if (HasFatalFailure()) return;
    auto* classes = qobject_cast<selecteur::Selecteur*>(form->widget(QStringLiteral("classe")));
    ASSERT_NE(classes, nullptr);
    // Only the chosen school's classes are offered.
    ASSERT_TRUE(attendre([&] { return classes->findData(texte_de(*autre, "id")) >= 0; }));
    EXPECT_LT(classes->findData(texte_de(classe, "id")), 0);
    soutien::prendre(classes, classes->findData(texte_de(*autre, "id")), form);
    if (HasFatalFailure()) return;
    QPointer<formulaire::FormulaireRessource> garde(form);
    soutien::cliquer(form->bouton_enregistrer);
    ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); }))
        << (garde ? garde->bandeau->texte().toStdString() : std::string());
    EXPECT_EQ(liste->bandeau->texte(), QStringLiteral("Changer d'école : fait."));

    // Through the API: one row, of the other school and class, his matricule kept; his old
    // enrolment ended today naming where he went, a new « Transfert interne » begun today.
    const auto lu = instance.appeler(
        QStringLiteral("GET"), QStringLiteral("/ressources/eleves/") + eleve + QStringLiteral("/"), nullptr, jeton);
    ASSERT_EQ(lu.statut, 200);
    EXPECT_EQ(texte_de(lu.json, "ecole"), texte_de(*autre, "ecole"));
    EXPECT_EQ(texte_de(lu.json, "classe"), texte_de(*autre, "id"));
    EXPECT_EQ(texte_de(lu.json, "matricule"), matricule);
    int quittees = 0, entrees = 0;
    for (const Json& i : lignes(QStringLiteral("inscriptions"))) {
        if (texte_de(i, "eleve") != eleve) continue;
        const Json& vers = valeurs::champ(i, "transfert_vers");
        if (vers.is_object()) {
            ++quittees;
            EXPECT_EQ(texte_de(i, "ecole"), texte_de(classe, "ecole"));
            EXPECT_EQ(texte_de(vers, "ecole"), texte_de(*autre, "ecole"));
            EXPECT_EQ(texte_de(vers, "jour"), aujourdhui.toString(Qt::ISODate));
        } else {
            ++entrees;
            EXPECT_EQ(texte_de(i, "type_inscription"), QStringLiteral("transfert_interne"));
            EXPECT_EQ(texte_de(i, "classe"), texte_de(*autre, "id"));
            EXPECT_EQ(texte_de(i, "date_inscription").left(10), aujourdhui.toString(Qt::ISODate));
        }
    }
    EXPECT_EQ(quittees, 1);
    EXPECT_EQ(entrees, 1);
}

}  // namespace
