// CTest label: direction
// A refunded payment is no money received: it counts neither in the home screen's « Encaissé ce
// mois » and receipts chart nor in the dashboard's receipts chart, as a cancelled one.
#include "ui/etablissement/direction_commun.h"

#include "api/capacites.h"
#include "api/client.h"
#include "api/enseignant.h"
#include "api/instance.h"
#include "socle/monnaie.h"
#include "soutien/attente.h"
#include "soutien/gestes_bureau.h"
#include "soutien/instance_demo.h"
#include "soutien/jour_des_essais.h"
#include "soutien/soutien.h"
#include "stockage/miroir.h"
#include "ui/enseignant/accueil.h"
#include "ui/etablissement/direction.h"
#include "ui/kit/graphiques.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

using essai_direction::toile_de;

std::vector<Json> recus(const QString& ecole) {
    const std::string jour = soutien::aujourdhui_a_l_ecole().toString(Qt::ISODate).toStdString();
    std::vector<Json> r;
    int n = 0;
    for (const char* statut : {"paye", "rembourse", "remboursee", "annule", "annulee"}) {
        r.push_back(Json{{"id", "p" + std::to_string(++n)},
                         {"ecole", json::utf8(ecole)},
                         {"date_paiement", jour},
                         {"montant", statut == std::string("paye") ? 50000 : 7000},
                         {"statut", statut}});
    }
    return r;
}

TEST(RecusRembourses, NiLAccueilNiLeTableauDeBordNeLesComptent) {
    monnaie::definir();
    soutien::InstanceDemo instance;
    // The head's workspace; each screen, opened from his menu, handed a mirror that holds only
    // this month's payments written here, then read again by F5.
    soutien::Bureau poste(instance, instance.identifiant(), instance.mot_de_passe());
    soutien::DossierTemporaire dossier;
    miroir::Miroir miroir(dossier.chemin(), instance.identifiant());
    miroir.poser(QStringLiteral("encaissements"), recus(poste.client.ecole));
    espace::Espace& espace = *poste.espace;

    auto* accueil = soutien::ouvrir_du_menu<accueil::EcranAccueil>(espace, QStringLiteral("accueil"));
    ASSERT_NE(accueil, nullptr);
    accueil->miroir = &miroir;
    soutien::actualiser(espace);
    // Its figures are counted beside the window.
    ASSERT_TRUE(soutien::attendre([&] { return !accueil->chiffres_en_attente(); }, 20000));
    QString encaisse;
    for (QWidget* w : accueil->bord->cartes)
        if (auto* c = qobject_cast<widgets::CarteChiffre*>(w);
            c && c->etiquette->text() == QStringLiteral("ENCAISSÉ CE MOIS"))
            encaisse = c->valeur->text();
    EXPECT_EQ(encaisse, graphiques::montant_long(50000));

    auto* tableau = soutien::ouvrir_du_menu<ui::etablissement::EcranDirection>(espace, QStringLiteral("direction"));
    ASSERT_NE(tableau, nullptr);
    tableau->miroir = &miroir;
    soutien::actualiser(espace);
    graphiques::Toile* vue = toile_de(*tableau, QStringLiteral("Encaissements"));
    ASSERT_NE(vue, nullptr);
    const QStringList lignes = vue->tsv.split(QLatin1Char('\n'));
    ASSERT_FALSE(lignes.isEmpty());
    EXPECT_TRUE(lignes.last().endsWith(QStringLiteral("\t50000"))) << vue->tsv.toStdString();
    accueil->miroir = nullptr;
    tableau->miroir = nullptr;
    miroir.fermer();
}

}  // namespace
