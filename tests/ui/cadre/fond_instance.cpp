// CTest label: fond
// The two threads against the demo instance: the first download announces the essential before
// its end and waits for the workspace (on an injected clock), the screen hands the running thread
// over, a network lost midway keeps what came down and says so, and two workspaces of one account
// never replay its queue at the same time.
#include "api/capacites.h"
#include "soutien/acces/cadre.h"
#include "soutien/clavier_souris.h"
#include "soutien/fond.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"
#include "synchro/instantane.h"
#include "ui/cadre/chargement.h"
#include "ui/cadre/espace.h"
#include "ui/kit/widgets.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

namespace {

using chargement::Telechargement;
using soutien::InstanceDemo;

const QString COMPTE = QStringLiteral("demo|direction");

struct Connecte {
    std::unique_ptr<InstanceDemo> instance;
    api::client::ClientApi client;
    capacites::Capacites capacites;
    soutien::DossierTemporaire dossier;

    explicit Connecte(soutien::OptionsInstance options = {})
        : instance(std::make_unique<InstanceDemo>(std::move(options))),
          client(instance->racine_api()) {
        client.connecter(instance->identifiant(), instance->mot_de_passe());
        capacites = capacites::depuis_reponse(client.get(QStringLiteral("/capacites/"), {}, false));
    }
    ~Connecte() { chargement::arreter_tous(); }

    // Rows stored in the account's mirror, all resources together.
    int lignes_du_miroir() {
        miroir::Miroir m(dossier.chemin(), COMPTE);
        int total = 0;
        for (const QString& r : capacites.ressources) total += m.compter(r);
        m.fermer();
        return total;
    }
};

TEST(PremierChargement, LEssentielArriveAvantLaFinPuisLeFilAttendLaReprise) {
    Connecte poste;
    ASSERT_TRUE(poste.capacites.sert(instantane::FONCTION));
    ASSERT_FALSE(poste.capacites.ressources.isEmpty());
    soutien::HorlogeFactice horloge;
    auto* fil =
        chargement::garder(new Telechargement(poste.client, poste.dossier.chemin(), COMPTE, poste.capacites.ressources,
                                              nullptr, poste.capacites.revision, true, horloge));
    QStringList ordre;
    bool complet = false;
    QString message;
    int lignes = 0;
    std::optional<synchro::Rapport> bilan;
    QObject::connect(fil, &Telechargement::essentiel, [&] { ordre << QStringLiteral("essentiel"); });
    QObject::connect(fil, &Telechargement::fini, [&](bool c, int, int l, const QString& m) {
        ordre << QStringLiteral("fini");
        complet = c;
        lignes = l;
        message = m;
    });
    QObject::connect(fil, &Telechargement::bilan, [&](const synchro::Rapport& r) {
        ordre << QStringLiteral("bilan");
        bilan = r;
    });
    // However this test ends, the thread is done before the clock it reads goes.
    const QPointer<QThread> garde = fil;
    const auto attendre_le_fil = qScopeGuard([&] {
        if (garde) garde->wait(60000);
    });
    fil->start();
    // A whole first download: minutes on a busy machine under the sanitizers.
    ASSERT_TRUE(fond::attendre_que([&] { return bilan.has_value(); }, 240000));

    // The essential first; then, nobody taking the thread over, the end after the 60 s wait
    // (on the fake clock, polled every 0.1 s), exactly once each.
    EXPECT_EQ(ordre, QStringList({QStringLiteral("essentiel"), QStringLiteral("fini"), QStringLiteral("bilan")}));
    EXPECT_GE(horloge.attendu_ms(), 60000);
    EXPECT_LT(horloge.attendu_ms(), 60200);
    EXPECT_TRUE(complet) << message.toStdString();
    EXPECT_TRUE(message.isEmpty());
    EXPECT_GT(lignes, 0);
    EXPECT_EQ(bilan->tirees, lignes);
    EXPECT_TRUE(bilan->inacheves.isEmpty());
    EXPECT_EQ(poste.lignes_du_miroir(), lignes);
}

TEST(PremierChargement, LEcranConfieLeFilEnCoursALEspaceQuiLeSuitJusquASaFin) {
    Connecte poste;
    chargement::EcranPremierChargement ecran(&poste.client, poste.dossier.chemin(), COMPTE, poste.capacites.ressources,
                                             nullptr, poste.capacites.revision, true);
    int termines = 0;
    QObject::connect(&ecran, &chargement::EcranPremierChargement::termine, [&] { ++termines; });
    ecran.demarrer();
    ASSERT_TRUE(fond::attendre_que([&] { return termines == 1; }));

    // `termine` came with the essential: the thread still runs (it waits for the workspace) and
    // goes to the workspace; the screen's stop then leaves it alone.
    Telechargement* confie = ecran.confier_le_fil();
    ASSERT_NE(confie, nullptr);
    const QPointer<QThread> garde = confie;
    EXPECT_TRUE(chargement::en_cours(garde));
    EXPECT_TRUE(ecran.fil.isNull());
    ecran.arreter();
    EXPECT_TRUE(chargement::en_cours(garde));
    EXPECT_EQ(ecran.confier_le_fil(), nullptr);

    // The workspace follows it: its report ends the "synchronisation" and the screen hears nothing.
    const QString etape = ecran.etape->text();
    attente::FileDattente file(poste.dossier.chemin(), COMPTE);
    miroir::Miroir miroir(poste.dossier.chemin(), COMPTE);
    espace::Espace e;
    e.client = &poste.client;
    e.capacites = &poste.capacites;
    e.file = &file;
    e.miroir = &miroir;
    e.barre = new widgets::BarreEtat(QString(), &e);
    e.bouton_synchro = new QPushButton(&e);
    // Handed over as the window does when it builds the workspace.
    essai::acces(e)._rejeu_en_cours() = true;
    e.fil_synchro = confie;
    essai::acces(e)._suivre_le_chargement(confie);
    ASSERT_TRUE(fond::attendre_que([&] { return !essai::acces(e)._rejeu_en_cours(); }));
    EXPECT_TRUE(e.barre->zone_liaison()->text().startsWith(QStringLiteral("● En ligne · ")))
        << e.barre->zone_liaison()->text().toStdString();
    EXPECT_TRUE(e.bouton_synchro->isEnabled());
    EXPECT_EQ(ecran.etape->text(), etape);
    EXPECT_EQ(termines, 1);
    ASSERT_TRUE(fond::attendre_que([&] { return garde.isNull(); }));
    EXPECT_GT(poste.lignes_du_miroir(), 0);
}

TEST(PremierChargement, LeReseauQuiTombeEnRouteLeDitEtGardeLesPagesDescendues) {
    Connecte poste;
    poste.instance->poser_taille_page(10);
    poste.instance->poser_pannes(15, 0.0, 0.0);
    // The paged road (no snapshot): pages of ten rows, committed one by one.
    chargement::EcranPremierChargement ecran(&poste.client, poste.dossier.chemin(), COMPTE, poste.capacites.ressources,
                                             nullptr, poste.capacites.revision, false);
    // The thread tries again after the fall, waiting longer each time: on a clock that does not
    // wait for real, its tries run out at once and it concludes.
    soutien::HorlogeFactice horloge;
    ecran.horloge = &horloge;
    int termines = 0;
    QObject::connect(&ecran, &chargement::EcranPremierChargement::termine, [&] { ++termines; });
    ecran.demarrer();
    ASSERT_FALSE(ecran.fil.isNull());
    int lignes_vues = 0;
    QObject::connect(ecran.fil.data(), &Telechargement::avance, &ecran,
                     [&](int, int, const QString&, int lignes) { lignes_vues = lignes; });
    ASSERT_TRUE(fond::attendre_que([&] { return lignes_vues >= 20; }));
    poste.instance->arreter();

    ASSERT_TRUE(fond::attendre_que([&] { return !ecran.bouton_reessayer->isHidden(); }, 60000));
    EXPECT_EQ(termines, 0);
    EXPECT_EQ(ecran.etape->text(), QStringLiteral("Interrompu."));
    EXPECT_TRUE(ecran.message->text().startsWith(
        QStringLiteral("Le réseau est tombé pendant le téléchargement. Ce qui est déjà descendu est gardé (")))
        << ecran.message->text().toStdString();
    EXPECT_FALSE(ecran.bouton_entrer->isHidden());
    EXPECT_LT(ecran.barre->value(), ecran.barre->maximum());
    // Every page received before the fall is in the mirror.
    EXPECT_GE(poste.lignes_du_miroir(), lignes_vues);
    soutien::montrer(ecran);
    soutien::cliquer(ecran.bouton_entrer);
    EXPECT_EQ(termines, 1);
    EXPECT_EQ(ecran.confier_le_fil(), nullptr);
}

TEST(Synchronisation, DeuxEspacesDUnMemeCompteNeRejouentJamaisEnMemeTemps) {
    Connecte poste;
    const QString jeton = poste.instance->jeton();
    auto salles = [&] {
        const auto r = poste.instance->appeler(QStringLiteral("GET"), QStringLiteral("/ressources/salles/?taille=1000"),
                                               nullptr, jeton);
        return r.json.value("count", -1);
    };
    const int avant = salles();
    ASSERT_GE(avant, 0);
    const Json ecoles =
        poste.instance->appeler(QStringLiteral("GET"), QStringLiteral("/ressources/ecoles/"), nullptr, jeton).json;
    ASSERT_FALSE(ecoles.value("results", Json::array()).empty());
    const Json ecole = ecoles["results"][0]["id"];
    // Six writes wait; every request takes a while, so that two replays would overlap.
    constexpr int N = 6;
    {
        attente::FileDattente file(poste.dossier.chemin(), COMPTE);
        for (int i = 0; i < N; ++i)
            file.empiler(QStringLiteral("Nouvelle salle"), QStringLiteral("POST"),
                         QStringLiteral("/ressources/salles/"),
                         Json{{"nom", "Salle " + std::to_string(i)}, {"type_salle", "cours"}, {"ecole", ecole}});
        file.fermer();
    }
    poste.instance->poser_pannes(40, 0.0, 0.0);

    // Two workspaces of the account (a mode switch rebuilt one while the other still replays),
    // each with its own connection to the queue, both asked to synchronise at once.
    poste.capacites.ressources.clear();  // replay only
    std::vector<std::unique_ptr<attente::FileDattente>> files;
    std::vector<std::unique_ptr<espace::Espace>> espaces;
    std::vector<std::optional<synchro::Rapport>> rapports(2);
    for (int i = 0; i < 2; ++i) {
        files.push_back(std::make_unique<attente::FileDattente>(poste.dossier.chemin(), COMPTE));
        auto e = std::make_unique<espace::Espace>();
        e->client = &poste.client;
        e->capacites = &poste.capacites;
        e->file = files.back().get();
        e->barre = new widgets::BarreEtat(QString(), e.get());
        e->bouton_synchro = new QPushButton(e.get());
        // The rail button, wired as the workspace wires it.
        QObject::connect(e->bouton_synchro, &QPushButton::clicked, e.get(), &espace::Espace::synchroniser_maintenant);
        soutien::cliquer(e->bouton_synchro);
        ASSERT_TRUE(essai::acces(*e)._rejeu_en_cours());
        QObject::connect(qobject_cast<chargement::Synchronisation*>(e->fil_synchro.data()),
                         &chargement::Synchronisation::fini, e.get(),
                         [&rapports, i](const synchro::Rapport& r) { rapports[i] = r; });
        espaces.push_back(std::move(e));
    }
    ASSERT_TRUE(fond::attendre_que([&] { return rapports[0].has_value() && rapports[1].has_value(); }, 60000));

    // Each write went once: the two reports share the six sends, the server holds six new rooms.
    EXPECT_EQ(rapports[0]->envoyees + rapports[1]->envoyees, N);
    EXPECT_EQ(rapports[0]->abandonnees + rapports[1]->abandonnees, 0)
        << (rapports[0]->messages + rapports[1]->messages).join(u'\n').toStdString();
    EXPECT_EQ(files[0]->nombre(), 0);
    EXPECT_EQ(salles(), avant + N);
}

TEST(Registre, ArreterTousFinitChaqueFilDansSonAttente) {
    Connecte poste;
    // A synchronisation waiting for the account's replay turn, held here by another replay.
    attente::FileDattente file(poste.dossier.chemin(), COMPTE);
    file.empiler(QStringLiteral("Nouvelle salle"), QStringLiteral("POST"), QStringLiteral("/ressources/salles/"),
                 Json{{"nom", "Salle"}});
    std::optional<attente::TourDeRejeu> tour;
    tour.emplace(file);
    auto* synchronisation =
        chargement::garder(new chargement::Synchronisation(poste.client, poste.dossier.chemin(), COMPTE, {}));
    std::optional<synchro::Rapport> rapport;
    QObject::connect(synchronisation, &chargement::Synchronisation::fini,
                     [&](const synchro::Rapport& r) { rapport = r; });
    const QPointer<QThread> s = synchronisation;
    synchronisation->start();

    // A first download past its essential moment, waiting (on the real clock) for a workspace.
    auto* telechargement =
        chargement::garder(new Telechargement(poste.client, poste.dossier.chemin(), COMPTE, poste.capacites.ressources,
                                              nullptr, poste.capacites.revision, true));
    bool essentiel = false;
    bool fini = false;
    QObject::connect(telechargement, &Telechargement::essentiel, [&] { essentiel = true; });
    QObject::connect(telechargement, &Telechargement::fini, [&] { fini = true; });
    const QPointer<QThread> t = telechargement;
    telechargement->start();
    ASSERT_TRUE(fond::attendre_que([&] { return essentiel; }));
    EXPECT_TRUE(chargement::en_cours(s));
    EXPECT_TRUE(chargement::en_cours(t));

    // Both end within their waits: the first gives up its turn's wait, the second its 60 s.
    chargement::arreter_tous();
    EXPECT_TRUE(s.isNull() || s->isFinished());
    EXPECT_TRUE(t.isNull() || t->isFinished());
    ASSERT_TRUE(fond::attendre_que([&] { return rapport.has_value() && fini; }));
    EXPECT_EQ(rapport->envoyees, 0);
    EXPECT_TRUE(rapport->erreurs.isEmpty());
    EXPECT_EQ(file.nombre(), 1);  // nothing was sent beside the replay that holds the turn
}

}  // namespace
