// CTest label: instance
// The scripted session against the demo instance, as the workstation's client will run it: sign
// in, refresh, page through a resource, create with a client id, edit with a stale
// precondition, delete and see the deletion in a pull of changes.
#include "soutien/instance_demo.h"

#include <gtest/gtest.h>

#include <set>

using soutien::InstanceDemo;

namespace {

// The path under /api/v1 of an absolute `next`.
QString chemin_de(const Json& suivante) {
    const QString t = json::chaine(suivante);
    const int i = t.indexOf(QStringLiteral("/api/v1/"));
    return i < 0 ? QString() : t.mid(i + 7);
}

}  // namespace

TEST(Session, ConnexionPagesCreationConflitSuppression) {
    InstanceDemo instance;

    // Sign-in, then a refresh that turns the refresh token.
    const Json paire = instance.connexion();
    ASSERT_TRUE(paire["access"].is_string());
    ASSERT_TRUE(paire["refresh"].is_string());
    const auto rafraichi = instance.appeler("POST", "/auth/token/refresh/", Json{{"refresh", paire["refresh"]}});
    ASSERT_EQ(rafraichi.statut, 200);
    EXPECT_NE(rafraichi.json["access"], paire["access"]);
    EXPECT_NE(rafraichi.json["refresh"], paire["refresh"]);
    // The access token of the first pair still works until it expires.
    EXPECT_EQ(instance.appeler("GET", "/moi/", nullptr, json::chaine(paire["access"])).statut, 200);
    // The spent refresh token, used again, is refused and ends its sign-in: a new one goes on.
    const auto reutilise = instance.appeler("POST", "/auth/token/refresh/", Json{{"refresh", paire["refresh"]}});
    EXPECT_EQ(reutilise.statut, 401);
    EXPECT_TRUE(reutilise.json["detail"].is_string());
    EXPECT_EQ(instance.appeler("GET", "/moi/", nullptr, json::chaine(rafraichi.json["access"])).statut, 401);
    const QString jeton = instance.jeton();

    // Every pupil, page after page, each once.
    std::set<std::string> vus;
    QString chemin = QStringLiteral("/ressources/eleves/");
    long long annonce = -1;
    int pages = 0;
    Json un_eleve;
    while (!chemin.isEmpty()) {
        const auto page = instance.appeler("GET", chemin, nullptr, jeton);
        ASSERT_EQ(page.statut, 200) << page.corps.toStdString();
        ASSERT_TRUE(page.json["results"].is_array());
        ASSERT_TRUE(page.json["horodatage_serveur"].is_string());
        ASSERT_TRUE(page.json["supprimes"].is_object());
        if (annonce < 0) annonce = page.json["count"].get<long long>();
        for (const Json& e : page.json["results"]) {
            EXPECT_TRUE(vus.insert(e["id"].get<std::string>()).second);
            if (un_eleve.is_null()) un_eleve = e;
        }
        chemin = page.json["next"].is_null() ? QString() : chemin_de(page.json["next"]);
        ASSERT_TRUE(page.json["next"].is_null() || !chemin.isEmpty());
        ASSERT_LT(++pages, 50);
    }
    EXPECT_GT(pages, 1);
    EXPECT_EQ(static_cast<long long>(vus.size()), annonce);
    // A pupil row carries its school, its display fields and its class of each year.
    EXPECT_TRUE(un_eleve["ecole"].is_string());
    EXPECT_TRUE(un_eleve["updated_at"].is_string());
    EXPECT_FALSE(json::chaine(un_eleve["classe_nom"]).isEmpty());
    EXPECT_FALSE(json::chaine(un_eleve["nom_complet"]).isEmpty());
    EXPECT_TRUE(un_eleve["par_annee"].is_object());

    // A creation with a client id, sent twice (a replay whose answer was lost): one row.
    const std::string id = "0b6c8f7e-0d61-4b0e-9a5e-2f1c3d4e5f60";
    const Json absence = {{"id", id},
                          {"classe", un_eleve["classe"]},
                          {"eleve", un_eleve["id"]},
                          {"date", "2026-01-12"},
                          {"type_absence", "retard"},
                          {"minutes_retard", 10},
                          {"fait_le", "2026-01-12T08:10:00+00:00"}};
    const auto premiere = instance.appeler("POST", "/ressources/absences/", absence, jeton);
    ASSERT_EQ(premiere.statut, 201) << premiere.corps.toStdString();
    EXPECT_EQ(premiere.json["eleve_nom"], un_eleve["nom_complet"]);
    EXPECT_EQ(premiere.json["classe_nom"], un_eleve["classe_nom"]);
    EXPECT_EQ(premiere.json["ecole"], un_eleve["ecole"]);
    EXPECT_EQ(premiere.json["type_libelle"], "Retard");
    EXPECT_EQ(premiere.json["statut_libelle"], "Non justifiée");
    EXPECT_TRUE(premiere.json["annee_scolaire"].is_string());
    const auto seconde = instance.appeler("POST", "/ressources/absences/", absence, jeton);
    EXPECT_EQ(seconde.statut, 200);
    EXPECT_EQ(seconde.json, premiere.json);
    const auto toutes = instance.appeler("GET", "/ressources/absences/?taille=1000", nullptr, jeton);
    int trouvees = 0;
    for (const Json& a : toutes.json["results"]) trouvees += a["id"] == id;
    EXPECT_EQ(trouvees, 1);

    // An edit on a stale version is refused with the server's row; on the current one it goes.
    const QString adresse = QStringLiteral("/ressources/absences/%1/").arg(QString::fromStdString(id));
    const auto modifiee = instance.appeler(
        "PATCH", adresse, Json{{"minutes_retard", 15}, {"si_inchange_depuis", premiere.json["updated_at"]}}, jeton);
    ASSERT_EQ(modifiee.statut, 200) << modifiee.corps.toStdString();
    EXPECT_EQ(modifiee.json["minutes_retard"], 15);
    EXPECT_NE(modifiee.json["updated_at"], premiere.json["updated_at"]);
    const auto perimee = instance.appeler(
        "PATCH", adresse, Json{{"minutes_retard", 20}, {"si_inchange_depuis", premiere.json["updated_at"]}}, jeton);
    EXPECT_EQ(perimee.statut, 409);
    EXPECT_EQ(perimee.json["erreur"], "conflit");
    EXPECT_EQ(perimee.json["serveur"], modifiee.json);
    EXPECT_TRUE(perimee.json["detail"].is_string());

    // A deletion, seen by a pull of changes since a server time-stamp.
    const auto avant = instance.appeler("GET", "/ressources/absences/?taille=1", nullptr, jeton);
    const std::string depuis = avant.json["horodatage_serveur"];
    const auto supprimee = instance.appeler("DELETE", adresse, Json{{"fait_le", "2026-01-12T09:00:00+00:00"}}, jeton);
    EXPECT_EQ(supprimee.statut, 204);
    EXPECT_EQ(instance.appeler("DELETE", adresse, nullptr, jeton).statut, 404);
    EXPECT_EQ(instance.appeler("GET", adresse, nullptr, jeton).statut, 404);
    const auto changes = instance.appeler(
        "GET", QStringLiteral("/ressources/absences/?modifie_depuis=%1").arg(QString::fromStdString(depuis)), nullptr,
        jeton);
    ASSERT_EQ(changes.statut, 200) << changes.corps.toStdString();
    EXPECT_EQ(changes.json["count"], 0);
    ASSERT_TRUE(changes.json["supprimes"]["absences"].is_array());
    EXPECT_EQ(changes.json["supprimes"]["absences"], Json::array({id}));

    EXPECT_EQ(instance.arreter(), 0);
}
