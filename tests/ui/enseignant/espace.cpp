// CTest label: emploi_ecran
// The workspace opens the timetable screen for "Emploi du temps" when the instance serves the
// weekly slots (its placeholder otherwise), and opens it on a class through its class chooser.
#include "soutien/acces/enseignant.h"
#include "ui/cadre/banc.h"
#include "ui/enseignant/emploi.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/widgets.h"

#include <gtest/gtest.h>

namespace {

Json profil_avec_l_emploi_du_temps() {
    Json moi = navigation_tests::profil();
    moi["navigation"].push_back(
        Json{{"code", "emploi_du_temps"}, {"libelle", "Emploi du temps"}, {"icone", "calendrier"}});
    return moi;
}

}  // namespace

TEST(EmploiEspace, LEcranDesCreneauxRemplaceLAttente) {
    for (const bool servis : {true, false}) {
        SCOPED_TRACE(servis ? "créneaux servis" : "créneaux non servis");
        navigation_tests::Banc banc;
        if (servis) banc.capacites.ressources << QStringLiteral("creneaux");
        banc.remplir(true, profil_avec_l_emploi_du_temps());
        banc.miroir->poser(QStringLiteral("classes"), Json::parse(R"([{"id": "c1", "nom": "6e A", "ecole": 1},
                                                                    {"id": "c2", "nom": "6e B", "ecole": 1}])"));
        auto espace = banc.construire();
        ASSERT_TRUE(espace->a_l_ecran(QStringLiteral("emploi_du_temps")));
        auto* ecran = qobject_cast<emploi::EcranEmploiDuTemps*>(espace->ecran_de(QStringLiteral("emploi_du_temps")));
        EXPECT_EQ(ecran != nullptr, servis);
        if (!ecran) continue;
        espace->aller_a(QStringLiteral("emploi_du_temps"));
        EXPECT_EQ(espace->ecran_courant(), ecran);
        ASSERT_TRUE(ecran->servi.has_value());
        EXPECT_EQ(essai::acces(ecran)._choix_classe()->count(), 3);
        // Opened on a class from elsewhere: the chooser, and the view with it.
        EXPECT_TRUE(espace::choisir_la_classe(ecran, QStringLiteral("c2")));
        EXPECT_EQ(essai::acces(ecran)._filtre(), (std::map<QString, QString>{{"classe", "c2"}}));
        EXPECT_TRUE(ecran->entete->sous_titre->text().startsWith("6e B · "));
        EXPECT_FALSE(espace::choisir_la_classe(ecran, QStringLiteral("c9")));
        EXPECT_EQ(essai::acces(ecran)._filtre(), (std::map<QString, QString>{{"classe", "c2"}}));
    }
}
