// CTest label: instance_robuste
// Slow and silent clients: a connection that stalls is closed once the deadline of the phase it
// stalls in has passed (a head sent one byte at a time, a body likewise, a kept-alive silence),
// and meanwhile every other client is served in its usual time.
#include "brut.h"
#include "soutien/instance_demo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using soutien::InstanceDemo;
using soutien::OptionsInstance;

namespace {

constexpr int ENTETE_MS = 5000, CORPS_MS = 6000, INACTIF_MS = 3000;

enum class Phase { entete, corps, inactif };

struct Lent {
    Phase phase = Phase::entete;
    double ferme_apres_ms = -1;  // from the start of the phase it stalls in; -1: still open at the end
    std::string recu;            // what the instance sent after the stall began
};

int echeance(Phase p) { return p == Phase::entete ? ENTETE_MS : p == Phase::corps ? CORPS_MS : INACTIF_MS; }

// Stalls in its phase, one byte every 100 ms, for at most 20 s.
void caler(int port, Lent& l) {
    brut::Connexion c(port);
    if (!c.ouverte()) return;
    const std::string hote = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    if (l.phase == Phase::inactif) {
        if (!c.envoyer(brut::requete("GET", "/api/v1/marque/", port)) || c.lire(30000).statut != 200) return;
        const auto debut = brut::Horloge::now();
        if (c.attendre_fermeture(20000)) l.ferme_apres_ms = brut::ms_depuis(debut);
        l.recu = c.recu();
        return;
    }
    const std::string tete = l.phase == Phase::entete
                                 ? "GET /api/v1/marque/ HTTP/1.1\r\n" + hote + "X-Lent: "
                                 : "POST /api/v1/auth/token/ HTTP/1.1\r\n" + hote +
                                       "Content-Type: application/json\r\nContent-Length: 4000\r\n\r\n{\"username\":\"";
    if (!c.envoyer(tete)) return;
    const auto debut = brut::Horloge::now();
    for (int i = 0; i < 200; ++i) {
        if (c.attendre_fermeture(100) || !c.envoyer("a")) {
            l.ferme_apres_ms = brut::ms_depuis(debut);
            break;
        }
    }
    l.recu = c.recu();
}

}  // namespace

TEST(Delais, ConnexionsQuiTrainentFermeesALeurEcheanceSansFaireAttendreLesAutres) {
    OptionsInstance o;
    o.autres = {QStringLiteral("--delai-entete"),  QString::number(ENTETE_MS / 1000),
                QStringLiteral("--delai-corps"),   QString::number(CORPS_MS / 1000),
                QStringLiteral("--delai-inactif"), QString::number(INACTIF_MS / 1000)};
    InstanceDemo instance(o);
    const QString jeton = instance.jeton();
    const auto lister = [&] {
        const auto debut = brut::Horloge::now();
        const auto r =
            instance.appeler(QStringLiteral("GET"), QStringLiteral("/ressources/eleves/?taille=20"), nullptr, jeton);
        EXPECT_EQ(r.statut, 200);
        return brut::ms_depuis(debut);
    };
    lister();
    std::vector<double> usuel;
    for (int i = 0; i < 5; ++i) usuel.push_back(lister());

    // Twenty connections that stall: fourteen heads, three bodies, three silences.
    std::vector<Lent> lents(20);
    for (std::size_t i = 0; i < lents.size(); ++i)
        lents[i].phase = i < 14 ? Phase::entete : i < 17 ? Phase::corps : Phase::inactif;
    std::vector<std::thread> fils;
    for (Lent& l : lents) fils.emplace_back(caler, instance.port(), std::ref(l));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::vector<double> pendant;
    for (int i = 0; i < 5; ++i) pendant.push_back(lister());
    for (std::thread& f : fils) f.join();

    // Served as usual (a stalled server would answer only once the stalled ones are closed,
    // seconds later).
    EXPECT_LE(brut::mediane(pendant), 2 * brut::mediane(usuel) + 1000) << "usuel " << brut::mediane(usuel) << " ms";
    for (const Lent& l : lents) {
        const int attendu = echeance(l.phase);
        const std::string nom = l.phase == Phase::entete ? "en-tête" : l.phase == Phase::corps ? "corps" : "inactive";
        ASSERT_GE(l.ferme_apres_ms, 0) << nom << " : jamais fermée";
        EXPECT_GE(l.ferme_apres_ms, attendu - 250) << nom;
        EXPECT_LE(l.ferme_apres_ms, attendu + 4000) << nom << " : " << l.recu;
        if (l.phase == Phase::inactif) {
            EXPECT_EQ(l.recu, "") << nom;
        }  // a kept-alive connection just ends
        else
            EXPECT_EQ(l.recu.rfind("HTTP/1.1 408 ", 0), 0u) << nom << " : " << l.recu;
    }
    // The instance still serves.
    EXPECT_EQ(instance.appeler(QStringLiteral("GET"), QStringLiteral("/marque/")).statut, 200);
}

TEST(Delais, EnteteTropLongueRefusee) {
    InstanceDemo instance;
    brut::Connexion c(instance.port());
    ASSERT_TRUE(c.ouverte());
    // Header fields without end, sent at full speed: refused past the bound, not kept.
    std::string tete = "GET /api/v1/marque/ HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(instance.port()) + "\r\n";
    const std::string champ = "X-Rembourrage: " + std::string(1000, 'x') + "\r\n";
    bool coupee = !c.envoyer(tete);
    for (int i = 0; i < 1000 && !coupee && !c.lisible(0); ++i) coupee = !c.envoyer(champ);
    EXPECT_TRUE(c.attendre_fermeture(20000));
    EXPECT_EQ(c.recu().rfind("HTTP/1.1 4", 0), 0u) << c.recu().substr(0, 40);
    EXPECT_EQ(instance.appeler(QStringLiteral("GET"), QStringLiteral("/marque/")).statut, 200);
}
