// CTest label: ce_qui_est_arrete
// « Passage d'année » carried for the account's second school on the workstation: that school
// chosen in the workspace's chooser, a receiving year made for it through the API, the screen
// opened from the rail, one pupil ticked and « Reconduire les élèves cochés » clicked: the pupil is
// enrolled in that school's next year, and the banner says so rather than a refusal.
#include "ui/etablissement/passage_annee_poste.h"

#include "soutien/selecteur_clavier.h"

#include <ranges>
#include <set>

namespace {

using essai_passage::Poste;
using essai_passage::Reponses;
using essai_passage::t;

TEST(PassageSecondeEcole, la_reconduction_porte_l_ecole_que_le_poste_regarde) {
    soutien::InstanceDemo instance;
    Poste p(instance);
    const std::vector<Json> ecoles = soutien::toutes(*p.client, QStringLiteral("ecoles"));
    ASSERT_GE(ecoles.size(), 2u);
    const QString seconde = t(ecoles[1], "id");
    ASSERT_NE(seconde, p.ecole);

    // Its next year, with a class of each of its current classes' levels, made by a client of its
    // own that looks at every school.
    api::client::ClientApi api = soutien::connecte(instance, instance.identifiant(), instance.mot_de_passe());
    QString courante;
    for (const Json& a : soutien::toutes(api, QStringLiteral("annees-scolaires")))
        if (t(a, "ecole") == seconde && valeurs::champ(a, "est_active") == true) courante = t(a, "id");
    ASSERT_FALSE(courante.isEmpty());
    const Json suivante =
        api.post(QStringLiteral("/ressources/annees-scolaires/"), Json{{"libelle", "2030-2031"},
                                                                       {"date_debut", "2030-10-01"},
                                                                       {"date_fin", "2031-06-30"},
                                                                       {"ecole", json::utf8(seconde)}});
    std::set<QString> niveaux;
    for (const Json& c : soutien::toutes(api, QStringLiteral("classes")))
        if (t(c, "annee_scolaire") == courante && niveaux.insert(t(c, "niveau")).second)
            api.post(QStringLiteral("/ressources/classes/"),
                     Json{{"nom", (t(c, "nom") + QStringLiteral(" 2030")).toStdString()},
                          {"niveau", c["niveau"]},
                          {"capacite", 40},
                          {"annee_scolaire", suivante["id"]},
                          {"ecole", json::utf8(seconde)}});

    // The second school chosen, the screen opened on it.
    soutien::prendre(p.poste->e->selecteur, p.poste->e->selecteur->findData(seconde), p.poste->e.get());
    ASSERT_EQ(p.client->ecole, seconde);
    p.ouvrir();
    ASSERT_EQ(essai::acces(*p.ecran)._choisi(p.ecran->choix_cible), t(suivante, "id"));
    int rang = -1;
    for (int r = 0; r < p.tableau()->rowCount() && rang < 0; ++r)
        if (p.accueil(r) && !p.accueil(r)->currentData().toString().isEmpty() && p.coche(r)->isEnabled()) rang = r;
    ASSERT_GE(rang, 0);
    const Json ligne = p.proposition()["lignes"][static_cast<std::size_t>(rang)];
    for (int r = 0; r < p.tableau()->rowCount(); ++r)
        if (p.coche(r)->isChecked() != (r == rang)) p.basculer(r);

    Reponses reponses;
    modale::GuichetTemporaire guichet(reponses.guichet());
    p.reconduire();
    EXPECT_EQ(p.ton(), QStringLiteral("ok")) << p.bandeau().toStdString();
    EXPECT_TRUE(p.bandeau().startsWith(QStringLiteral("1 élève inscrit en 2030-2031"))) << p.bandeau().toStdString();
    for (QLabel* l : p.ecran->refus_des_champs | std::views::values) EXPECT_TRUE(l->isHidden());

    // He is enrolled in that school's next year.
    const Json depart = api.get(QStringLiteral("/ressources/inscriptions/") + t(ligne, "inscription") + "/");
    long long portes = 0;
    for (const Json& i : soutien::toutes(api, QStringLiteral("inscriptions")))
        if (t(i, "annee_scolaire") == t(suivante, "id") && t(i, "eleve") == t(depart, "eleve")) {
            ++portes;
            EXPECT_EQ(t(i, "ecole"), seconde);
        }
    EXPECT_EQ(portes, 1);
}

}  // namespace
