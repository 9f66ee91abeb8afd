// CTest label: retour_reseau
// The network state followed both ways against a real demo instance: stopped under an open
// workspace, the status bar turns offline at the next request or tick; started again, the probe
// (armed on the fake timer, asked on its own thread) turns it online without any key, and the
// queue waiting meanwhile is replayed once.
#include "api/liaison.h"
#include "socle/compte_fr.h"
#include "socle/valeurs.h"
#include "soutien/acces/cadre.h"
#include "soutien/poste_du_compte.h"
#include "soutien/stockage.h"
#include "ui/cadre/sonde.h"
#include "ui/kit/widgets.h"

#include <QLoggingCategory>

#include <functional>
#include <vector>

using essai::laisser_passer;
using essai::Poste;
using soutien::InstanceDemo;

namespace {

struct Armee {
    int ms;
    std::function<void()> fin;
};

// The fake clock and the recorded single shots (the anti-bounce's and the probe's), in place for
// every workspace built meanwhile.
struct Temps {
    soutien::HorlogeFactice horloge;
    std::vector<Armee> armees;
    std::vector<Armee> sondes_armees;
    Temps() {
        espace::poser_le_temps(&horloge, [this](QObject*, int ms, std::function<void()> fin) {
            armees.push_back({ms, std::move(fin)});
        });
        espace::poser_la_minuterie_de_sonde([this](QObject*, int ms, std::function<void()> fin) {
            sondes_armees.push_back({ms, std::move(fin)});
        });
    }
    ~Temps() {
        espace::poser_le_temps(nullptr, {});
        espace::poser_la_minuterie_de_sonde({});
    }

    // The delays of the probes armed since `depuis`.
    std::vector<int> sondes(size_t depuis = 0) const {
        std::vector<int> d;
        for (size_t i = depuis; i < sondes_armees.size(); ++i) d.push_back(sondes_armees[i].ms);
        return d;
    }
    // Fires the last probe armed.
    void tirer_la_derniere_sonde() {
        ASSERT_FALSE(sondes_armees.empty());
        auto fin = sondes_armees.back().fin;
        fin();
    }
};

bool attendre_que(const std::function<bool()>& condition, int ms = 30000) {
    QDeadlineTimer limite(ms);
    while (!condition()) {
        if (limite.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QString lien(espace::Espace* e) { return e->barre->zone_liaison()->text(); }

// The pupil whose edit waits in the queue, and the path of its row.
struct Eleve {
    QString id;
    QString chemin;
};

Eleve un_eleve(const InstanceDemo& instance) {
    const Json liste =
        instance
            .appeler(QStringLiteral("GET"), QStringLiteral("/ressources/eleves/?taille=1"), nullptr, instance.jeton())
            .json;
    if (!liste.is_object() || liste["results"].empty()) return {};
    const QString id = valeurs::texte(liste["results"][0]["id"]);
    return {id, QStringLiteral("/ressources/eleves/") + id + QStringLiteral("/")};
}

}  // namespace

TEST(RetourReseau, EchelleDesDelaisDeLaSonde) {
    // 2 s, doubling, at most 6 s; a delay that is not positive starts the ladder again.
    const std::pair<int, int> cas[] = {{0, 2000},    {-1, 2000},   {2000, 4000}, {4000, 6000},
                                       {6000, 6000}, {3000, 6000}, {5000, 6000}, {60000, 6000}};
    for (const auto& [avant, apres] : cas) EXPECT_EQ(sonde::delai_suivant(avant), apres) << avant;
}

TEST(RetourReseau, LaBarreSuitLaLiaisonDansLesDeuxSensEtLaFileRepartUneFois) {
    Temps temps;
    InstanceDemo instance(essai::petite_ecole());
    Poste poste(instance);
    QLoggingCategory::setFilterRules(QStringLiteral("mirevo_bureau.synchro.info=true"));
    soutien::JournalCapture journal;
    Fenetre& fenetre = poste.ouvrir_avec_un_code();
    espace::Espace* e = poste.espace();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(essai::acces(e)._etait_en_ligne());
    const Eleve eleve = un_eleve(instance);
    ASSERT_FALSE(eleve.id.isEmpty());

    // Two ways of finding out that the instance is gone: a request of the window's client, or
    // the periodic tick. Each time the bar turns offline without waiting for anything else.
    enum class Indice { requete, tic };
    for (const Indice indice : {Indice::requete, Indice::tic}) {
        SCOPED_TRACE(int(indice));
        instance.arreter();
        const size_t avant = temps.sondes_armees.size();
        if (indice == Indice::requete) {
            EXPECT_THROW(fenetre.client->get(QStringLiteral("/moi/")), HorsLigne);
        } else {
            temps.horloge.avancer(60000);       // past the anti-bounce of the last start
            essai::acces(e)._tic_de_synchro();  // the periodic tick of the clock
            ASSERT_TRUE(attendre_que([&] { return !essai::acces(e)._rejeu_en_cours(); }));
        }
        ASSERT_TRUE(attendre_que([&] { return !essai::acces(e)._etait_en_ligne(); }));
        laisser_passer();
        EXPECT_TRUE(lien(e).contains(QStringLiteral("Hors ligne · "))) << lien(e).toStdString();
        // The probe is armed at 2 s; while the instance stays silent, each probe that gets no
        // answer arms the next one twice as late, up to 6 s.
        ASSERT_EQ(temps.sondes(avant), std::vector<int>({2000}));
        if (indice == Indice::requete) {
            for (int i = 0; i < 5; ++i) {
                temps.tirer_la_derniere_sonde();
                ASSERT_TRUE(attendre_que([&] { return temps.sondes(avant).size() == size_t(i) + 2; }));
            }
            EXPECT_EQ(temps.sondes(avant), std::vector<int>({2000, 4000, 6000, 6000, 6000, 6000}));
            EXPECT_FALSE(essai::acces(e)._etait_en_ligne());
            // The system's reachability signal starts the ladder again from its first step.
            essai::acces(e)._sur_joignabilite();  // what the system says, no person
            EXPECT_EQ(temps.sondes(avant).back(), 2000);
        }

        // Offline, an edit waits in the queue.
        fenetre.file->empiler(QStringLiteral("Modifier l'élève"), QStringLiteral("PATCH"), eleve.chemin,
                              Json{{"lieu_naissance", indice == Indice::requete ? "Kindia" : "Labé"}}, QString(),
                              QStringLiteral("eleves"), eleve.id);
        essai::acces(e)._rafraichir_file();  // as the screen that writes tells the workspace
        EXPECT_TRUE(e->barre->texte().contains(QStringLiteral("1 écriture en attente")));

        // The instance comes back: the next probe hears it, the bar turns online by itself and
        // one synchronisation sends the waiting edit, once.
        instance.redemarrer();
        temps.horloge.avancer(60000);
        const auto derniere = essai::acces(e)._derniere_synchro();
        temps.tirer_la_derniere_sonde();
        ASSERT_TRUE(attendre_que([&] { return essai::acces(e)._etait_en_ligne(); }));
        ASSERT_TRUE(attendre_que(
            [&] { return essai::acces(e)._derniere_synchro() != derniere && !essai::acces(e)._rejeu_en_cours(); }));
        laisser_passer();
        ASSERT_TRUE(essai::acces(e)._dernier_rapport().has_value());
        EXPECT_EQ(essai::acces(e)._dernier_rapport()->envoyees, 1);
        EXPECT_EQ(fenetre.file->nombre(), 0);
        // Online again (the open screen, reloaded by the synchronisation, may have said its own source since).
        EXPECT_TRUE(lien(e).contains(QStringLiteral("En ligne"))) << lien(e).toStdString();
        const Json lu = instance.appeler(QStringLiteral("GET"), eleve.chemin, nullptr, instance.jeton()).json;
        EXPECT_EQ(valeurs::texte(lu["lieu_naissance"]),
                  indice == Indice::requete ? QStringLiteral("Kindia") : QStringLiteral("Labé"));
        // Back online, nothing more is probed.
        const size_t apres = temps.sondes_armees.size();
        EXPECT_THROW(fenetre.client->get(QStringLiteral("/pas-une-adresse/")), ErreurApi);  // an answer
        laisser_passer();
        EXPECT_TRUE(temps.sondes(apres).empty());
    }

    // Each change of state is one line in the log, and so is each failed synchronisation.
    const QStringList lignes = journal.messages();
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(lignes.filter(QStringLiteral("Liaison : hors ligne")).size(), 2);
    EXPECT_EQ(lignes.filter(QStringLiteral("Liaison : en ligne")).size(), 3);  // the start, then two returns
    EXPECT_EQ(lignes.filter(QStringLiteral("L'établissement répond de nouveau")).size(), 2);
    EXPECT_EQ(lignes.filter(QStringLiteral("Synchronisation échouée : pas de réponse")).size(), 1);  // the tick's
}

TEST(RetourReseau, SeulsLesAppelsDuClientDeLEspaceComptent) {
    // A copy on another thread (a synchronisation, a probe) and another instance's client are
    // not the workspace's link: only its own client's answers move the state.
    Temps temps;
    InstanceDemo instance(essai::petite_ecole());
    Poste poste(instance);
    Fenetre& fenetre = poste.ouvrir_avec_un_code();
    espace::Espace* e = poste.espace();
    ASSERT_NE(e, nullptr);
    api::client::ClientApi copie = fenetre.client->copie();
    api::client::ClientApi autre(QStringLiteral("http://127.0.0.1:9/api/v1"));
    for (const api::client::ClientApi* client :
         {static_cast<const api::client::ClientApi*>(&copie), static_cast<const api::client::ClientApi*>(&autre)}) {
        api::client::dire_la_liaison(client, false);
        laisser_passer();
        EXPECT_TRUE(essai::acces(e)._etait_en_ligne());
    }
    api::client::dire_la_liaison(fenetre.client.get(), false);
    laisser_passer();
    EXPECT_FALSE(essai::acces(e)._etait_en_ligne());
    api::client::dire_la_liaison(fenetre.client.get(), true);
    laisser_passer();
    EXPECT_TRUE(essai::acces(e)._etait_en_ligne());
    ASSERT_TRUE(attendre_que([&] { return !essai::acces(e)._rejeu_en_cours(); }));
}
