// CTest label: bureau_justes
// The front desk (`accueil`), which reads pupils but no enrolment, on the mirror its first
// download fills: the record of each class it reads counts and lists the class's active pupils
// under « Élèves (N) ».
#include "soutien/banc_des_parcours.h"

#include "reglages.h"
#include "soutien/lectures_demo.h"
#include "ui/fiche/fiche_classe.h"

#include <gtest/gtest.h>

#include <map>

TEST(FicheClasseAccueil, LAccueilVoitLesElevesDeLaClasse) {
    essai_commandes::Demo demo(QString::fromUtf8(MIREVO_ACCUEIL_IDENTIFIANT), soutien::MDP_ROLES);
    // The account reads no enrolment: the record cannot count on them.
    ASSERT_TRUE(demo.miroir->lister(QStringLiteral("inscriptions")).empty());
    std::map<QString, QStringList> actifs;
    for (const Json& e : demo.miroir->lister(QStringLiteral("eleves")))
        if (valeurs::champ(e, "is_active") != false && valeurs::champ(e, "etat") != "inactif")
            actifs[valeurs::texte_de(e, "classe")] << valeurs::texte_de(e, "nom_complet");
    int vues = 0;
    for (const Json& c : demo.miroir->lister(QStringLiteral("classes"))) {
        const QStringList& siens = actifs[valeurs::texte_de(c, "id")];
        if (siens.isEmpty()) continue;
        SCOPED_TRACE(valeurs::texte_de(c, "nom").toStdString());
        const Json fiche = fiche_classe::fiche_de_classe(demo.miroir.get(), c);
        const Json& onglet = fiche["onglets"][0];
        EXPECT_EQ(valeurs::texte_de(onglet, "titre"), QStringLiteral("Élèves (%1)").arg(siens.size()));
        const Json& lignes = onglet["blocs"][0]["lignes"];
        ASSERT_EQ(lignes.size(), static_cast<std::size_t>(siens.size()));
        const QString tout = json::qstring(json::compact(lignes));
        for (const QString& nom : siens) EXPECT_TRUE(tout.contains(nom)) << nom.toStdString();
        if (++vues == 5) break;
    }
    EXPECT_GT(vues, 0);
}
