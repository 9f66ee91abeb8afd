// CTest label: emploi_ecran
// The timetable screen over a mirror pulled from mirevo-instance as the head of the demo school
// sees it: the choosers list the instance's classes and teachers, the first class is viewed, its
// weekly slots are unfolded on the week and the subtitle counts them.
#include "api/annees.h"
#include "api/capacites.h"
#include "api/client.h"
#include "api/instance.h"
#include "socle/valeurs.h"
#include "soutien/acces/enseignant.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_sur_miroir.h"
#include "soutien/instance_demo.h"
#include "soutien/ressource_sur_miroir.h"
#include "soutien/selecteur_clavier.h"
#include "synchro/synchro.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/emploi.h"
#include "ui/kit/selecteur.h"

#include <gtest/gtest.h>

#include <QSet>

TEST(EmploiInstance, LaSemaineDUneClasseDeLaDemo) {
    soutien::InstanceDemo instance;
    essai_ressource::Banc banc;
    api::client::ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    const QStringList voulues = {"creneaux", "classes",         "enseignants",     "niveaux",
                                 "conges",   "changements-edt", "annees-scolaires"};
    const synchro::Rapport rapport = synchro::tirer(client, *banc.miroir, voulues);
    ASSERT_TRUE(rapport.erreurs.isEmpty()) << rapport.erreurs.join('\n').toStdString();
    const std::vector<Json> creneaux = banc.miroir->lister("creneaux");
    ASSERT_FALSE(creneaux.empty());
    // The head's workspace on that mirror (no write queue: no synchronisation beside the test),
    // the timetable opened from its panel; the year it views when none was chosen: the open one.
    const capacites::Capacites capacites =
        capacites::depuis_reponse(client.get(QStringLiteral("/capacites/"), {}, false));
    api::instance::Marque marque;
    espace::Espace espace(&client, &capacites, &marque, nullptr, nullptr, banc.miroir.get());
    espace.resize(1280, 800);
    soutien::montrer(espace);
    ASSERT_TRUE(client.annee && client.annee->active);
    auto* ecran = soutien::ouvrir_du_panneau<emploi::EcranEmploiDuTemps>(espace, QStringLiteral("emploi_du_temps"));
    ASSERT_NE(ecran, nullptr);
    emploi::EcranEmploiDuTemps& e = *ecran;
    ASSERT_TRUE(e.servi.has_value());
    EXPECT_EQ(e.entete->titre->text(), "Emploi du temps");
    EXPECT_EQ(essai::acces(e)._choix_classe()->count(),
              static_cast<int>(banc.miroir->lister("classes", {}, Json(), {}, std::nullopt, client.annee->ids).size()) +
                  1);
    EXPECT_EQ(
        e.choix_enseignant->count(),
        static_cast<int>(banc.miroir->lister("enseignants", {}, Json(), {}, std::nullopt, client.annee->ids).size()) +
            1);

    // The first class of the chooser, by subject tint; its slots, unfolded on the weeks around.
    ASSERT_EQ(essai::acces(e)._filtre().count("classe"), 1u);
    const QString classe = essai::acces(e)._filtre().at("classe");
    EXPECT_EQ(essai::acces(e)._choix_classe()->currentIndex(), 1);
    EXPECT_EQ(e.agenda->teinte_par, "matiere");
    QSet<QString> semaine;
    for (int pas = 0; pas < 8 && semaine.isEmpty(); ++pas) {
        for (const Json& c : e.agenda->creneaux) {
            EXPECT_EQ(valeurs::texte_de(c, "classe"), classe);
            // A lesson added on one day is counted apart from the weekly slots.
            const QString statut = valeurs::texte_de(c, "statut");
            if (statut != "annule" && statut != "ajoute") semaine.insert(valeurs::texte_de(c, "id"));
        }
        if (semaine.isEmpty())
            soutien::cliquer(e.bouton_precedent);  // a week of holidays or past the year: the one before
    }
    ASSERT_FALSE(semaine.isEmpty());
    const QString attendu = essai::acces(e)._choix_classe()->currentText() + " · " + QString::number(semaine.size()) +
                            " créneau" + (semaine.size() > 1 ? "x" : "") + " par semaine · ";
    EXPECT_TRUE(e.entete->sous_titre->text().startsWith(attendu)) << e.entete->sous_titre->text().toStdString();

    // Everybody: every class tinted by its rank.
    soutien::prendre(essai::acces(e)._choix_classe(), 0, &espace);
    EXPECT_EQ(e.agenda->teinte_par, "classe");
    EXPECT_EQ(e.agenda->rangs.size(), essai::acces(e)._choix_classe()->count() - 1);
    EXPECT_TRUE(e.entete->sous_titre->text().startsWith("toutes les classes · "));
}
