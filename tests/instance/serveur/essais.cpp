// CTest label: instance_robuste
// Password guessing: ten failures within a quarter of an hour stop the sign-ins of that
// identifier, and a hundred the wrong passwords of that address, with 429, Retry-After and a
// French sentence, for a delay that doubles at each new stop; a success clears the count. Guessers, however many, do
// not slow the clients already signed in: the password's derivation runs outside the instance's lock.
#include "brut.h"
#include "soutien/instance_demo.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QUrl>
#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using soutien::InstanceDemo;

namespace {

brut::Reponse connecter(const InstanceDemo& instance, const std::string& identifiant, const std::string& mot_de_passe,
                        const std::string& source = {}) {
    return brut::demander(instance.port(),
                          brut::requete("POST", "/api/v1/auth/token/", instance.port(),
                                        brut::json_de(Json{{"username", identifiant}, {"password", mot_de_passe}}),
                                        "Content-Type: application/json\r\n"),
                          source);
}

std::string encoder(const std::string& t) { return QUrl::toPercentEncoding(QString::fromStdString(t)).toStdString(); }

// The consent page of a new OAuth request, and the identifier of that page.
std::string demande_oauth(const InstanceDemo& instance) {
    const QByteArray defi = QCryptographicHash::hash(QByteArray(50, 'v'), QCryptographicHash::Sha256)
                                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const std::string chemin = "/oauth/autoriser/?response_type=code&client_id=mirevo-bureau&redirect_uri=" +
                               encoder("http://127.0.0.1:4321/retour") + "&code_challenge=" + defi.toStdString() +
                               "&code_challenge_method=S256&state=s";
    const brut::Reponse page = brut::demander(instance.port(), brut::requete("GET", chemin, instance.port()));
    const std::string repere = "name='demande' value='";
    const std::size_t debut = page.corps.find(repere);
    if (page.statut != 200 || debut == std::string::npos) return {};
    const std::size_t fin = page.corps.find('\'', debut + repere.size());
    return page.corps.substr(debut + repere.size(), fin - debut - repere.size());
}

// Retry-After gives the seconds left of a stop of `secondes` (a few may have passed).
bool attente_proche(const brut::Reponse& r, int secondes) {
    const std::string t = r.entete("Retry-After");
    const int n = std::atoi(t.c_str());
    return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos && n <= secondes && n >= secondes - 5;
}

std::string phrase(int minutes) {
    return "Trop d'essais de connexion manqués : réessayez dans " + std::to_string(minutes) +
           (minutes > 1 ? " minutes." : " minute.");
}

}  // namespace

TEST(Freins, DixEchecsArretentLIdentifiantEtLAdressePourUnDelaiQuiDouble) {
    InstanceDemo instance;
    const std::string id = instance.identifiant().toStdString();
    const std::string mdp = instance.mot_de_passe().toStdString();

    // A success clears the count: nine failures, a success, then ten more failures all heard.
    for (int i = 0; i < 9; ++i) ASSERT_EQ(connecter(instance, id, "faux").statut, 401) << i;
    ASSERT_EQ(connecter(instance, id, mdp).statut, 200);
    for (int i = 0; i < 10; ++i) {
        const brut::Reponse r = connecter(instance, id, "faux-" + std::to_string(i));
        ASSERT_EQ(r.statut, 401) << i;
        EXPECT_EQ(r.json["detail"], "Identifiant ou mot de passe incorrect.");
    }
    // The eleventh is stopped, whatever its password and wherever it comes from.
    for (const auto& [mot_de_passe, source] :
         std::vector<std::pair<std::string, std::string>>{{"faux", ""}, {mdp, ""}, {mdp, "127.0.0.2"}}) {
        const brut::Reponse r = connecter(instance, id, mot_de_passe, source);
        EXPECT_EQ(r.statut, 429) << source;
        EXPECT_TRUE(attente_proche(r, 60)) << source << " : " << r.entete("Retry-After");
        EXPECT_EQ(r.json["detail"], phrase(1)) << source;
        EXPECT_EQ(r.json["message"], phrase(1)) << source;
    }
    // Each new stop lasts twice as long: the failures of the quarter of an hour still count.
    for (const int minutes : {2, 4}) {
        instance.avancer_horloge((minutes / 2) * 60 * 1000 + 1000);
        EXPECT_EQ(connecter(instance, id, "encore faux").statut, 401);
        const brut::Reponse r = connecter(instance, id, mdp);
        EXPECT_EQ(r.statut, 429);
        EXPECT_TRUE(attente_proche(r, minutes * 60)) << r.entete("Retry-After");
        EXPECT_EQ(r.json["detail"], phrase(minutes));
    }
    // Once the delay has passed, the right password opens and clears everything.
    instance.avancer_horloge(4 * 60 * 1000 + 1000);
    EXPECT_EQ(connecter(instance, id, mdp).statut, 200);
    EXPECT_EQ(connecter(instance, id, "faux").statut, 401);
    EXPECT_EQ(connecter(instance, id, mdp).statut, 200);
}

TEST(Freins, LAdresseQuiDevineDesIdentifiantsEstArreteeSeule) {
    InstanceDemo instance;
    const std::string id = instance.identifiant().toStdString();
    const std::string mdp = instance.mot_de_passe().toStdString();
    const std::string devin = "127.0.0.5";
    std::vector<int> statuts(100, 0);
    std::vector<std::thread> devins;
    for (int t = 0; t < 10; ++t)
        devins.emplace_back([&, t] {
            for (int i = t; i < 100; i += 10)
                statuts[i] = connecter(instance, "inconnu-" + std::to_string(i), "x", devin).statut;
        });
    for (std::thread& d : devins) d.join();
    for (int i = 0; i < 100; ++i) ASSERT_EQ(statuts[i], 401) << i;
    // That address's wrong passwords are stopped, for any identifier, on both roads of the
    // password; a right one is still heard.
    const brut::Reponse r = connecter(instance, "inconnu-encore", "x", devin);
    EXPECT_EQ(r.statut, 429);
    EXPECT_EQ(r.json["detail"], phrase(1));
    const std::string demande = demande_oauth(instance);
    ASSERT_FALSE(demande.empty());
    const auto consentir = [&](const std::string& source, const std::string& mot_de_passe = "faux") {
        const std::string formulaire = "demande=" + encoder(demande) + "&identifiant=" + encoder(id) +
                                       "&mot_de_passe=" + encoder(mot_de_passe) + "&decision=autoriser";
        return brut::demander(instance.port(),
                              brut::requete("POST", "/oauth/autoriser/", instance.port(), formulaire,
                                            "Content-Type: application/x-www-form-urlencoded\r\n"),
                              source);
    };
    const brut::Reponse page = consentir(devin);
    EXPECT_EQ(page.statut, 429);
    EXPECT_TRUE(attente_proche(page, 60)) << page.entete("Retry-After");
    EXPECT_NE(page.corps.find("Trop d&#39;essais de connexion manqués : réessayez dans 1 minute."), std::string::npos)
        << page.corps;
    // The same page, with the right password, goes on from another address.
    const brut::Reponse suite = consentir("127.0.0.6", mdp);
    EXPECT_EQ(suite.statut, 302);
    EXPECT_EQ(suite.entete("Location").rfind("http://127.0.0.1:4321/retour?code=", 0), 0u) << suite.entete("Location");
    // The account itself was not stopped, and its right password is heard from that address.
    EXPECT_EQ(connecter(instance, id, mdp, "127.0.0.6").statut, 200);
    EXPECT_EQ(connecter(instance, id, mdp, devin).statut, 200);
}

TEST(Freins, VingtQuatreDevinsNeRalentissentPasUnClientConnecte) {
    InstanceDemo instance;
    const std::string jeton = instance.jeton().toStdString();
    httplib::Client client("127.0.0.1", instance.port());
    client.set_keep_alive(true);
    client.set_read_timeout(60, 0);
    const httplib::Headers entetes = {{"Authorization", "Bearer " + jeton}};
    const auto mesurer = [&](int n) {
        std::vector<double> durees;
        for (int i = 0; i < n; ++i) {
            const auto debut = brut::Horloge::now();
            const auto r = client.Get("/api/v1/moi/", entetes);
            EXPECT_TRUE(r && r->status == 200);
            durees.push_back(brut::ms_depuis(debut));
        }
        return brut::mediane(durees);
    };
    mesurer(3);
    const double usuel = mesurer(15);

    // Each guesser from its own address, on the demo account or on names of its own, until told
    // to stop (at most 40 tries).
    std::atomic<int> refus{0};
    std::atomic<bool> fin{false};
    std::vector<std::thread> devins;
    for (int i = 0; i < 24; ++i)
        devins.emplace_back([&, i] {
            const std::string source = "127.0.0." + std::to_string(10 + i);
            const std::string id = i % 6 == 0 ? instance.identifiant().toStdString() : "devin-" + std::to_string(i);
            for (int essai = 0; essai < 40 && !fin; ++essai)
                if (connecter(instance, id, "essai-" + std::to_string(essai), source).statut == 401) ++refus;
        });
    // The guessing under way (its derivations running), the signed-in client goes on.
    for (int i = 0; i < 6000 && refus < 24; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int avant = refus;
    const double pendant = mesurer(15);
    const int apres = refus;
    fin = true;
    for (std::thread& d : devins) d.join();

    // Guessing began before the measure and went on after it.
    EXPECT_GE(avant, 24);
    EXPECT_GT(refus.load(), apres) << "les devins ne devinaient plus pendant la mesure";
    EXPECT_LE(pendant, 2 * usuel + 40) << "usuel " << usuel << " ms";
}
