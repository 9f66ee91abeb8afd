// CTest label: instance
// The demo instance stopped and started again: same port, same base, nothing written before the
// stop lost, the sign-ins of before still good (and a spent refresh token still spent).
#include "socle/valeurs.h"
#include "soutien/instance_demo.h"

#include <gtest/gtest.h>

using soutien::InstanceDemo;
using soutien::OptionsInstance;

TEST(Redemarrage, MemePortMemeBaseLignesEtComptesGardes) {
    OptionsInstance o;
    o.identifiant = QStringLiteral("direction");
    o.mot_de_passe = QStringLiteral("un autre mot de passe");
    InstanceDemo instance(o);
    const int port = instance.port();

    // Before the stop: a sign-in, a refresh (its first token is spent), a pupil changed, a
    // subject created.
    const Json premiere = instance.connexion();
    const auto tournee = instance.appeler("POST", "/auth/token/refresh/", Json{{"refresh", premiere["refresh"]}});
    ASSERT_EQ(tournee.statut, 200);
    const QString acces = json::chaine(tournee.json["access"]);
    const auto liste = instance.appeler("GET", "/ressources/eleves/?taille=1", nullptr, acces);
    ASSERT_EQ(liste.statut, 200);
    ASSERT_FALSE(liste.json["results"].empty());
    const int eleves = liste.json["count"].get<int>();
    const QString chemin =
        QStringLiteral("/ressources/eleves/") + valeurs::texte(liste.json["results"][0]["id"]) + QStringLiteral("/");
    ASSERT_EQ(instance.appeler("PATCH", chemin, Json{{"lieu_naissance", "Labé"}}, acces).statut, 200);
    const auto matiere = instance.appeler("POST", "/ressources/matieres/",
                                          Json{{"nom", "Latin"}, {"code", "LAT"}, {"ecole", nullptr}}, acces);
    ASSERT_EQ(matiere.statut, 201) << matiere.corps.toStdString();
    const QString chemin_matiere =
        QStringLiteral("/ressources/matieres/") + valeurs::texte(matiere.json["id"]) + QStringLiteral("/");

    // Stopped, nobody answers; started again, on the same port.
    EXPECT_EQ(instance.arreter(), 0);
    EXPECT_EQ(instance.appeler("GET", "/moi/", nullptr, acces).statut, 0);
    instance.redemarrer();
    EXPECT_EQ(instance.port(), port);

    // The token of before is good, the rows are there, the school is not seeded again.
    EXPECT_EQ(instance.appeler("GET", "/moi/", nullptr, acces).statut, 200);
    EXPECT_EQ(valeurs::texte(instance.appeler("GET", chemin, nullptr, acces).json["lieu_naissance"]),
              QStringLiteral("Labé"));
    EXPECT_EQ(valeurs::texte(instance.appeler("GET", chemin_matiere, nullptr, acces).json["nom"]),
              QStringLiteral("Latin"));
    EXPECT_EQ(instance.appeler("GET", "/ressources/eleves/?taille=1", nullptr, acces).json["count"], eleves);
    // The live refresh token turns, the spent one stays spent (and, used again, ends its sign-in);
    // the account of the options signs in.
    EXPECT_EQ(instance.appeler("POST", "/auth/token/refresh/", Json{{"refresh", tournee.json["refresh"]}}).statut, 200);
    EXPECT_EQ(instance.appeler("POST", "/auth/token/refresh/", Json{{"refresh", premiere["refresh"]}}).statut, 401);
    EXPECT_EQ(instance.appeler("GET", "/moi/", nullptr, acces).statut, 401);
    const QString autre = instance.jeton();
    EXPECT_EQ(instance.appeler("GET", "/moi/", nullptr, autre).json["utilisateur"]["username"], "direction");

    // A restart of a running instance stops it first; a second one in a row finds the port again.
    instance.redemarrer();
    EXPECT_EQ(instance.port(), port);
    EXPECT_EQ(instance.appeler("GET", "/moi/", nullptr, autre).statut, 200);
}
