// CTest label: instantane
// The first fill from the demo instance's snapshot stream: the whole school in one request, the
// essential signal once, nothing left for the pull of changes; a stream cut anywhere resumes
// after its last stored batch, without a row missing or sent twice.
#include "api/api/appui.h"
#include "soutien/soutien.h"
#include "stockage/miroir.h"
#include "synchro/instantane.h"
#include "synchro/synchro.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace api::client;
using soutien::InstanceDemo;

namespace {

const QString COMPTE = QStringLiteral("127.0.0.1|direction");

long long total(ClientApi& client, const QStringList& ressources) {
    long long n = 0;
    for (const QString& r : ressources) n += appui::au_serveur(client, r);
    return n;
}

}  // namespace

TEST(PremierRemplissage, ToutLEtablissementEnUneRequetePuisPlusRienAChanger) {
    InstanceDemo instance;
    appui::Relais relais(instance.port());
    ClientApi client = appui::connecte(instance, relais.transport());
    const QStringList ressources = appui::ressources(client);
    ASSERT_GT(ressources.size(), 20);
    soutien::DossierTemporaire dossier;
    miroir::Miroir m(dossier.chemin(), COMPTE);

    synchro::Rapport rapport;
    std::vector<synchro::Avancement> avancees;
    int essentiels = 0;
    int finies_a_l_essentiel = -1;
    const bool fini = instantane::charger(
        client, m, ressources, rapport, {}, [&](const synchro::Avancement& a) { avancees.push_back(a); }, {},
        [&] {
            ++essentiels;
            finies_a_l_essentiel = rapport.ressources;
        });
    ASSERT_TRUE(fini);
    EXPECT_EQ(relais.nombre("/instantane/"), 1u);
    // Every resource of the demo school is essential: the signal comes with the last one's end,
    // before the end of the stream, and only once.
    EXPECT_EQ(essentiels, 1);
    EXPECT_EQ(finies_a_l_essentiel, ressources.size());
    EXPECT_EQ(rapport.ressources, ressources.size());
    EXPECT_EQ(rapport.tirees, total(client, ressources));
    EXPECT_EQ(rapport.retirees, 0);
    EXPECT_FALSE(m.etat_instantane().has_value());

    for (const QString& r : ressources) {
        SCOPED_TRACE(r.toStdString());
        EXPECT_FALSE(m.depuis(r).isEmpty());
        EXPECT_EQ(m.compter(r), appui::au_serveur(client, r));
        // The pull of changes from the stream's time-stamp has nothing to bring.
        const Json page = client.get(QStringLiteral("/ressources/") + r + QStringLiteral("/"),
                                     {{QStringLiteral("modifie_depuis"), m.depuis(r)}});
        EXPECT_EQ(page["count"], 0);
        EXPECT_TRUE(page["supprimes"].value(r.toStdString(), Json::array()).empty());
    }

    for (const QString& r : {QStringLiteral("eleves"), QStringLiteral("encaissements")}) {
        EXPECT_EQ(appui::ids_au_miroir(m, r), appui::ids_au_serveur(client, r));
    }

    // Progress after every start and batch: resources in plan order, rows only growing.
    ASSERT_FALSE(avancees.empty());
    for (size_t i = 0; i < avancees.size(); ++i) {
        EXPECT_EQ(avancees[i].total, ressources.size());
        EXPECT_GE(avancees[i].rang, 1);
        if (i > 0) {
            EXPECT_GE(avancees[i].rang, avancees[i - 1].rang);
            EXPECT_GE(avancees[i].lignes, avancees[i - 1].lignes);
        }
    }
    EXPECT_EQ(avancees.back().lignes, rapport.tirees);

    // Once filled, nothing is asked again: no request, the signal at once.
    synchro::Rapport second;
    int encore = 0;
    EXPECT_TRUE(instantane::charger(client, m, ressources, second, {}, {}, {}, [&] { ++encore; }));
    EXPECT_EQ(encore, 1);
    EXPECT_EQ(relais.nombre("/instantane/"), 1u);
    EXPECT_EQ(second.tirees, 0);
    EXPECT_EQ(second.ressources, 0);
}

TEST(PremierRemplissage, UnFluxCoupeReprendApresSonDernierLot) {
    struct Cas {
        const char* nom;
        int lignes;
        const char* ressource;
    };
    const Cas cas[] = {
        {"au milieu d'une ressource", 0, "encaissements"},
        {"après le début d'une ressource, avant son premier lot", 2, ""},
    };
    InstanceDemo instance;
    ClientApi temoin = appui::connecte(instance);
    // A few resources, in the instance's order: the largest one spans three batches.
    const QStringList ressources = {QStringLiteral("ecoles"), QStringLiteral("classes"), QStringLiteral("eleves"),
                                    QStringLiteral("encaissements")};
    std::map<QString, long long> au_serveur;
    long long attendues = 0;
    for (const QString& r : ressources) attendues += au_serveur[r] = appui::au_serveur(temoin, r);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The cut run reads the network itself (a relay would hand over nothing of a broken
        // answer); the resumed run goes through the relay, which keeps its query.
        ClientApi direct = appui::meme_session(temoin);
        appui::Relais relais(instance.port());
        ClientApi client = appui::meme_session(temoin, relais.transport());
        soutien::DossierTemporaire dossier;
        miroir::Miroir m(dossier.chemin(), COMPTE);

        instance.couper_l_instantane(c.lignes, QString::fromUtf8(c.ressource));
        synchro::Rapport premier;
        int essentiels = 0;
        try {
            instantane::charger(direct, m, ressources, premier, {}, {}, {}, [&] { ++essentiels; });
            ADD_FAILURE() << "le flux coupé devait finir hors ligne";
        } catch (const HorsLigne&) {
        }
        EXPECT_EQ(essentiels, 0);  // never on a cut
        const std::optional<miroir::EtatInstantane> point = m.etat_instantane();
        if (c.lignes == 2) {
            ASSERT_TRUE(point.has_value());
            EXPECT_TRUE(point->apres.isEmpty());
        }
        if (*c.ressource) {
            ASSERT_TRUE(point.has_value());
            EXPECT_EQ(point->ressource, QString::fromUtf8(c.ressource));
            EXPECT_FALSE(point->apres.isEmpty());
            EXPECT_GT(m.compter(point->ressource), 0);
            EXPECT_LT(m.compter(point->ressource), au_serveur[point->ressource]);
        }
        if (point) {
            EXPECT_TRUE(m.depuis(point->ressource).isEmpty());
            // The table filled from empty got back, at the cut, the indexes left aside meanwhile.
            const std::string t = m.table(point->ressource).toStdString();
            base::Requete q =
                m.connexion().preparer("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN ('" + t +
                                       "_cle', '" + t + "_ecole', '" + t + "_annee')");
            ASSERT_TRUE(q.pas());
            EXPECT_EQ(q.entier(0), 3);
        }

        instance.couper_l_instantane(0);
        synchro::Rapport second;
        ASSERT_TRUE(instantane::charger(client, m, ressources, second, {}, {}, {}, [&] { ++essentiels; }));
        EXPECT_EQ(essentiels, 1);
        const std::vector<std::string> cibles = relais.cibles();
        const std::string reprise = cibles.back();
        if (point && !point->apres.isEmpty()) {
            EXPECT_NE(
                reprise.find("&reprise=" + point->ressource.toStdString() + "&apres=" + point->apres.toStdString()),
                std::string::npos)
                << reprise;
        } else {
            EXPECT_EQ(reprise.find("reprise="), std::string::npos) << reprise;
        }
        if (point) {
            // The resumed resource keeps the time-stamp of its first start.
            EXPECT_EQ(m.depuis(point->ressource), point->horodatage);
        }
        // No row twice, none missing: what the two runs stored is the school, once.
        EXPECT_EQ(premier.tirees + second.tirees, attendues);
        EXPECT_EQ(second.retirees, 0);
        for (const QString& r : ressources) {
            SCOPED_TRACE(r.toStdString());
            EXPECT_FALSE(m.depuis(r).isEmpty());
            EXPECT_EQ(m.compter(r), au_serveur[r]);
        }
        EXPECT_FALSE(m.etat_instantane().has_value());
    }
}

TEST(PremierRemplissage, SessionTermineeOuInstanceSansInstantane) {
    InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    miroir::Miroir m(dossier.chemin(), COMPTE);
    ClientApi temoin = appui::connecte(instance);
    const QStringList ressources = appui::ressources(temoin);

    // A 401 the refresh does not cure: the sign-in must be renewed and no pull may follow.
    {
        ClientApi client(instance.racine_api(), Jetons(QStringLiteral("perime"), QStringLiteral("perime")));
        int perdues = 0;
        client.poser_sur_session_perdue([&] { ++perdues; });
        synchro::Rapport rapport;
        EXPECT_FALSE(synchro::par_instantane(client, m, ressources, rapport));
        EXPECT_TRUE(rapport.session_a_renouveler);
        EXPECT_EQ(perdues, 1);
    }
    // An instance from before the snapshot answers 404: the pages will do.
    {
        appui::Relais relais(instance.port());
        relais.refuser("/instantane/", 404);
        ClientApi client = appui::connecte(instance, relais.transport());
        synchro::Rapport rapport;
        EXPECT_TRUE(synchro::par_instantane(client, m, ressources, rapport));
        EXPECT_FALSE(rapport.session_a_renouveler);
        EXPECT_EQ(rapport.tirees, 0);
        EXPECT_EQ(relais.nombre("/instantane/"), 1u);
    }
    for (const QString& r : ressources) EXPECT_TRUE(m.depuis(r).isEmpty());
}

TEST(PremierRemplissage, LeFluxDeLInstanceDeDemonstration) {
    InstanceDemo instance;
    const QString jeton = instance.jeton();
    const auto lignes = [&](const QString& requete) {
        const InstanceDemo::Reponse r =
            instance.appeler(QStringLiteral("GET"), QStringLiteral("/instantane/?") + requete, nullptr, jeton);
        EXPECT_EQ(r.statut, 200) << r.corps.toStdString();
        std::vector<Json> messages;
        for (const QByteArray& l : r.corps.split('\n')) {
            if (!l.isEmpty()) messages.push_back(json::lire(l).value_or(Json()));
        }
        return messages;
    };
    // The plan from the smallest to the largest; unknown and repeated names left out.
    const std::vector<Json> tout = lignes(QStringLiteral("ressources=encaissements,inconnue,ecoles,encaissements"));
    ASSERT_GE(tout.size(), 4u);
    ASSERT_EQ(tout.front()["plan"].size(), 2u);
    EXPECT_EQ(tout.front()["plan"][0]["ressource"], "ecoles");
    EXPECT_EQ(tout.front()["plan"][1]["ressource"], "encaissements");
    const long long total = tout.front()["plan"][1]["lignes"].get<long long>();
    EXPECT_GT(total, 1000);  // three batches of 500
    EXPECT_EQ(tout.back(), (Json{{"fin", true}}));
    std::string curseur;
    for (const Json& m : tout) {
        if (m.value("ressource", "") == "encaissements" && m.contains("apres") && curseur.empty()) curseur = m["apres"];
    }
    ASSERT_FALSE(curseur.empty());

    // Resumed after the first batch: the plan and the batches hold only what follows it.
    const std::vector<Json> suite = lignes(QStringLiteral("ressources=encaissements&reprise=encaissements&apres=") +
                                           QString::fromStdString(curseur));
    EXPECT_EQ(suite.front()["plan"][0]["lignes"], total - 500);
    size_t envoyees = 0;
    for (const Json& m : suite) {
        if (m.contains("lignes") && m["lignes"].is_array()) envoyees += m["lignes"].size();
    }
    EXPECT_EQ(static_cast<long long>(envoyees), total - 500);

    const struct {
        const char* requete;
        int statut;
        const char* champ;
        bool jeton;
    } refus[] = {
        {"ressources=", 400, "ressources", true},
        {"ressources=eleves&reprise=eleves&apres=dix", 400, "apres", true},
        {"ressources=eleves", 401, "", false},
    };
    for (const auto& r : refus) {
        SCOPED_TRACE(r.requete);
        const InstanceDemo::Reponse rep =
            instance.appeler(QStringLiteral("GET"), QStringLiteral("/instantane/?") + QString::fromUtf8(r.requete),
                             nullptr, r.jeton ? jeton : QString());
        EXPECT_EQ(rep.statut, r.statut);
        if (*r.champ) {
            EXPECT_TRUE(rep.json["champs"].contains(r.champ)) << rep.corps.toStdString();
        }
    }
}
