// CTest label: modele_defauts
// The demo instance's own card: the first school's active card template is the shipped card in
// the brand's colour, valid; the second school has none and prints the shipped card.
#include "regles/modeles/mise_en_page.h"
#include "regles/modeles/valeurs_modeles.h"
#include "socle/valeurs.h"
#include "soutien/instance_demo.h"
#include "soutien/lectures_demo.h"
#include "soutien/soutien.h"
#include "stockage/miroir.h"

#include <gtest/gtest.h>

TEST(CarteSemee, LaPremiereEcoleASaCarte) {
    soutien::InstanceDemo instance;
    auto client = soutien::connecte(instance, instance.identifiant(), instance.mot_de_passe());
    soutien::DossierTemporaire dossier;
    miroir::Miroir m(dossier.chemin(), QStringLiteral("demo"));
    const std::vector<Json> ecoles = soutien::toutes(client, QStringLiteral("ecoles"));
    ASSERT_GE(ecoles.size(), 2u);
    m.poser(QStringLiteral("ecoles"), ecoles);
    const std::vector<Json> modeles = soutien::toutes(client, QStringLiteral("modeles-documents"));
    m.poser(QStringLiteral("modeles-documents"), modeles);
    const std::vector<Json> marque = soutien::toutes(client, QStringLiteral("marque"));
    ASSERT_EQ(marque.size(), 1u);

    const QString premiere = soutien::id(ecoles[0]["id"]);
    const Json carte = valeurs_modeles::modele_actif(m, premiere, QStringLiteral("carte"));
    ASSERT_TRUE(carte.is_object());
    const Json& mise_en_page = valeurs::champ(carte, "mise_en_page");
    EXPECT_TRUE(mise_en_page::valider(mise_en_page, QStringLiteral("carte")).isEmpty());
    // The shipped card, its band in the brand's colour.
    Json livree = mise_en_page::defaut(QStringLiteral("carte"));
    const std::string couleur = marque[0].value("couleur_primaire", "");
    EXPECT_NE(couleur, livree["blocs"][0]["fond"]);
    livree["blocs"][0]["couleur"] = couleur;
    livree["blocs"][0]["fond"] = couleur;
    EXPECT_EQ(mise_en_page, livree);

    EXPECT_TRUE(valeurs_modeles::modele_actif(m, soutien::id(ecoles[1]["id"]), QStringLiteral("carte")).is_null());
    // The other documents keep their seeded rows.
    EXPECT_EQ(modeles.size(), 5 * ecoles.size());
    EXPECT_TRUE(valeurs_modeles::modele_actif(m, soutien::id(ecoles[1]["id"]), QStringLiteral("bulletin")).is_object());
}
