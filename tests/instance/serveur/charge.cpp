// CTest label: roles_et_charge
// The demo instance under a crowd and a guessing neighbour: one client address holds only a share
// of the connections served at once, so that hundreds of slow connections from it leave the
// others served; idle kept-alive connections give their place before a new one is refused; wrong
// passwords lock the identifier they name, not the school behind one address; a request line or a
// head too large is answered 414 or 431 with a French sentence.
#include "brut.h"
#include "soutien/instance_demo.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using soutien::InstanceDemo;
using soutien::OptionsInstance;

namespace {

brut::Reponse connecter(const InstanceDemo& instance, const std::string& identifiant, const std::string& mot_de_passe,
                        const std::string& source) {
    return brut::demander(instance.port(),
                          brut::requete("POST", "/api/v1/auth/token/", instance.port(),
                                        brut::json_de(Json{{"username", identifiant}, {"password", mot_de_passe}}),
                                        "Content-Type: application/json\r\n"),
                          source);
}

brut::Reponse marque(const InstanceDemo& instance, const std::string& source) {
    return brut::demander(instance.port(), brut::requete("GET", "/api/v1/marque/", instance.port()), source, 20000);
}

// A sentence in `detail` (several words, a full stop), never an empty body or a bare status.
bool phrase_francaise(const Json& corps) {
    if (!corps.is_object() || !corps.contains("detail") || !corps["detail"].is_string()) return false;
    const std::string d = corps["detail"].get<std::string>();
    return d.size() > 20 && d.back() == '.' && d.find(' ') != std::string::npos;
}

}  // namespace

TEST(RolesCharge, TroisCentsConnexionsLentesDUneAdresseLaissentLesAutresServies) {
    OptionsInstance o;
    o.autres = {QStringLiteral("--delai-entete"), QStringLiteral("30")};
    InstanceDemo instance(o);
    const std::string voisin = "127.0.0.41";
    // Three hundred connections from one address, each with a head begun and never ended.
    std::vector<std::unique_ptr<brut::Connexion>> lentes;
    const std::string debut =
        "GET /api/v1/marque/ HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(instance.port()) + "\r\nX-Lent: ";
    for (int i = 0; i < 300; ++i) {
        auto c = std::make_unique<brut::Connexion>(instance.port(), voisin);
        ASSERT_TRUE(c->ouverte()) << i;
        c->envoyer(debut);
        lentes.push_back(std::move(c));
    }
    // Those beyond the address's share are told at once, in French, and closed (the last one
    // came after all the others: once it is answered, so are they).
    ASSERT_TRUE(lentes.back()->lisible(10000));
    int refusees = 0;
    for (auto& c : lentes) {
        if (!c->lisible(0)) continue;
        const brut::Reponse r = c->lire(2000);
        EXPECT_EQ(r.statut, 503) << r.corps;
        EXPECT_TRUE(phrase_francaise(r.json)) << r.corps;
        refusees += r.statut == 503;
    }
    EXPECT_GE(refusees, 300 - 64);
    // Every other client is served meanwhile, from another address and from the usual one.
    for (const std::string& source : {std::string("127.0.0.42"), std::string()}) {
        const brut::Reponse r = marque(instance, source);
        EXPECT_EQ(r.statut, 200) << source << " : " << r.corps;
    }
    const auto r = instance.appeler(QStringLiteral("GET"), QStringLiteral("/ressources/eleves/?taille=5"), nullptr,
                                    instance.jeton());
    EXPECT_EQ(r.statut, 200);
}

TEST(RolesCharge, LesConnexionsInactivesCedentLeurPlaceAvantQuUneNouvelleSoitRefusee) {
    OptionsInstance o;
    o.autres = {QStringLiteral("--delai-inactif"), QStringLiteral("60")};
    InstanceDemo instance(o);
    // 260 kept-alive connections from ten addresses, each within its address's share, each
    // served once and silent since.
    std::vector<std::unique_ptr<brut::Connexion>> gardees;
    for (int i = 0; i < 260; ++i) {
        auto c = std::make_unique<brut::Connexion>(instance.port(), "127.0.1." + std::to_string(10 + i % 10));
        ASSERT_TRUE(c->ouverte()) << i;
        ASSERT_TRUE(c->envoyer(brut::requete("GET", "/api/v1/marque/", instance.port())));
        const brut::Reponse r = c->lire(20000);
        if (r.statut != 200) break;
        gardees.push_back(std::move(c));
    }
    // The connections served at once fill up with them; the first of them were served.
    ASSERT_GE(gardees.size(), 200u);
    // A newcomer is served: an idle connection gave way.
    for (const std::string& source : {std::string("127.0.0.43"), std::string("127.0.0.44")}) {
        const brut::Reponse r = marque(instance, source);
        EXPECT_EQ(r.statut, 200) << source << " : " << r.corps;
    }
    // The connection that gave way closes within a slice of its wait (a bounded wait).
    int fermees = 0;
    for (int tour = 0; tour < 100 && fermees == 0; ++tour)
        for (auto& c : gardees)
            if (c->attendre_fermeture(5)) ++fermees;
    EXPECT_GE(fermees, 1);
}

TEST(RolesCharge, DesMotsDePasseFauxVerrouillentLIdentifiantPasLAdresse) {
    InstanceDemo instance;
    const std::string ecole = "127.0.0.51";
    const std::string autre = MIREVO_COMPTABLE_IDENTIFIANT;
    const std::string autre_mdp = MIREVO_ROLES_MOT_DE_PASSE;
    const std::string eleve = instance.identifiant().toStdString();
    // A pupil tries ten wrong passwords on one account, from the school's address.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(connecter(instance, eleve, "faux-" + std::to_string(i), ecole).statut, 401) << i;
    // That account is locked, even with its right password.
    const brut::Reponse bloque = connecter(instance, eleve, instance.mot_de_passe().toStdString(), ecole);
    EXPECT_EQ(bloque.statut, 429);
    EXPECT_TRUE(phrase_francaise(bloque.json)) << bloque.corps;
    // Another account's right password from the same address is accepted.
    const brut::Reponse ouvert = connecter(instance, autre, autre_mdp, ecole);
    EXPECT_EQ(ouvert.statut, 200) << ouvert.corps;
    EXPECT_TRUE(ouvert.json.contains("access"));

    // Far beyond one person's mistakes (a hundred failures in a quarter of an hour, names
    // guessed), the address's wrong passwords are slowed; a right one is still heard.
    std::vector<int> statuts(100, 0);
    std::vector<std::thread> devins;
    for (int t = 0; t < 10; ++t)
        devins.emplace_back([&, t] {
            for (int i = t; i < 100; i += 10)
                statuts[i] = connecter(instance, "devine-" + std::to_string(i), "x", ecole).statut;
        });
    for (std::thread& d : devins) d.join();
    for (int i = 0; i < 100; ++i) ASSERT_EQ(statuts[i], 401) << i;
    const brut::Reponse freine = connecter(instance, "devine-encore", "x", ecole);
    EXPECT_EQ(freine.statut, 429);
    EXPECT_TRUE(phrase_francaise(freine.json)) << freine.corps;
    EXPECT_EQ(connecter(instance, autre, autre_mdp, ecole).statut, 200);
}

TEST(RolesCharge, RequeteOuEnTeteTropLonguesRepondent414Et431EnFrancais) {
    InstanceDemo instance;
    struct Cas {
        const char* quoi;
        std::string texte;
        int statut;
    };
    const std::string hote = "Host: 127.0.0.1:" + std::to_string(instance.port()) + "\r\n";
    const Cas cas[] = {
        {"requête de 80 Ko", "GET /api/v1/marque/?q=" + std::string(80 * 1024, 'a') + " HTTP/1.1\r\n" + hote + "\r\n",
         414},
        {"requête de 9 Ko", "GET /api/v1/marque/?q=" + std::string(9 * 1024, 'a') + " HTTP/1.1\r\n" + hote + "\r\n",
         414},
        {"en-tête de 70 Ko",
         "GET /api/v1/marque/ HTTP/1.1\r\n" + hote + "X-Gros: " + std::string(70 * 1024, 'b') + "\r\n\r\n", 431},
        {"soixante-dix en-têtes de 1 Ko",
         [&] {
             std::string t = "GET /api/v1/marque/ HTTP/1.1\r\n" + hote;
             for (int i = 0; i < 70; ++i) t += "X-Champ-" + std::to_string(i) + ": " + std::string(1000, 'c') + "\r\n";
             return t + "\r\n";
         }(),
         431},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        const brut::Reponse r = brut::demander(instance.port(), c.texte, {}, 20000);
        EXPECT_EQ(r.statut, c.statut) << r.corps;
        EXPECT_TRUE(phrase_francaise(r.json)) << r.corps;
    }
    // A request within the bounds is served as before.
    EXPECT_EQ(brut::demander(instance.port(),
                             "GET /api/v1/marque/?q=" + std::string(4000, 'a') + " HTTP/1.1\r\n" + hote + "\r\n")
                  .statut,
              200);
}
