// CTest label: fond
// The workspace's synchronisation control against the demo instance, on an injected clock: a
// return to the network starts one synchronisation, at most one per 20 seconds, a request made
// too early is postponed and not lost, a forced one starts at once, a request made during a run
// is redone once at its end; what the status bar says; the periodic timer; the counters; the
// outcome of a run and the reload of the open screen; a first download followed to its end.
#include "api/capacites.h"
#include "soutien/acces/cadre.h"
#include "soutien/clavier_souris.h"
#include "soutien/fond.h"
#include "soutien/gestes_cadre.h"
#include "soutien/instance_demo.h"
#include "soutien/serveur_local.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"
#include "ui/cadre/chargement.h"
#include "ui/cadre/espace.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

using espace::Espace;
using soutien::HorlogeFactice;
using soutien::InstanceDemo;

const QString COMPTE = QStringLiteral("ecole|direction");

// A postponed start armed by the workspace: its delay and what it calls.
struct Armee {
    int ms;
    std::function<void()> fin;
};

// A business screen that counts its loads.
class EcranCompte : public ecran::EcranMetier {
public:
    explicit EcranCompte(bool relire)
        : ecran::EcranMetier(QStringLiteral("Compte"), nullptr, nullptr),
          relire(relire) {}
    bool relire_apres_synchro() const override { return relire; }
    ecran::Demande demande() const override { return {}; }
    int peuplages = 0;
    bool relire;

protected:
    void peupler(const ecran::Demande&) override { ++peuplages; }
};

// One workstation: the fake clock and the recorded arming in place for every workspace built,
// the demo instance (optional), a client signed in to it, the account's queue and mirror.
struct Poste {
    HorlogeFactice horloge;
    std::vector<Armee> armees;
    soutien::DossierTemporaire dossier;
    std::unique_ptr<InstanceDemo> instance;
    std::unique_ptr<api::client::ClientApi> client;
    capacites::Capacites capacites;
    std::unique_ptr<attente::FileDattente> file;
    std::unique_ptr<miroir::Miroir> miroir;

    explicit Poste(bool avec_instance = true) {
        espace::poser_le_temps(&horloge, [this](QObject*, int ms, std::function<void()> fin) {
            armees.push_back({ms, std::move(fin)});
        });
        if (avec_instance) {
            instance = std::make_unique<InstanceDemo>();
            client = std::make_unique<api::client::ClientApi>(instance->racine_api());
            client->connecter(instance->identifiant(), instance->mot_de_passe());
        } else {
            client = std::make_unique<api::client::ClientApi>(QStringLiteral("http://127.0.0.1:9/api/v1"));
        }
        capacites.revision = 45;
        capacites.ressources = {QStringLiteral("ecoles")};
        file = std::make_unique<attente::FileDattente>(dossier.chemin(), COMPTE);
        miroir = std::make_unique<miroir::Miroir>(dossier.chemin(), COMPTE);
        // A mirror whose first download has come: the status bar has no incomplete copy to say.
        miroir->noter_depuis(QStringLiteral("ecoles"), QStringLiteral("2000-01-01T00:00:00Z"));
    }
    ~Poste() {
        chargement::arreter_tous();
        espace::poser_le_temps(nullptr, {});
    }

    // A bare workspace with what the synchronisation control reads, its rail button and its
    // keys wired as the workspace wires them, shown as the active window.
    std::unique_ptr<Espace> espace(bool avec_miroir = true, bool avec_file = true) {
        auto e = std::make_unique<Espace>();
        e->client = client.get();
        e->capacites = &capacites;
        e->file = avec_file ? file.get() : nullptr;
        e->miroir = avec_miroir ? miroir.get() : nullptr;
        e->barre = new widgets::BarreEtat(QString(), e.get());
        e->bouton_synchro = new QPushButton(QStringLiteral("⟳"), e.get());
        QObject::connect(e->bouton_synchro, &QPushButton::clicked, e.get(), &Espace::synchroniser_maintenant);
        e->repartiteur().brancher_les_raccourcis();
        e->setAttribute(Qt::WA_DontShowOnScreen);
        soutien::montrer(*e);
        return e;
    }
};

QString lien(const Espace& e) { return e.barre->zone_liaison()->text(); }
QString ton_du_lien(const Espace& e) {
    const theme::Theme& t = theme::Theme::actuel();
    const QString style = e.barre->zone_liaison()->styleSheet();
    if (style.contains(t.ok)) return QStringLiteral("en-ligne");
    if (style.contains(t.alerte)) return QStringLiteral("hors-ligne");
    return QStringLiteral("autre");
}
bool fin_du_fil(Espace& e) {
    return fond::attendre_que([&] { return !essai::acces(e)._rejeu_en_cours(); });
}
QString infobulle() {
    return QStringLiteral("Synchroniser maintenant (") + widgets::touche_de(QStringLiteral("synchroniser")) +
           QStringLiteral(")");
}

// The network's reports (`_sur_reseau`), the periodic tick, the synchronisation thread's progress
// and end, and the state of a run whose end a case gives: what no person makes, handed to the
// workspace's handlers as the link, the clock and the threads hand them.
TEST(EspaceSynchro, UnRetourDuReseauLanceUneSynchroAuPlusUneParVingtSecondesSansRienPerdre) {
    Poste poste;
    auto e = poste.espace();

    // The very first request (the workspace's first network state) is never postponed.
    essai::acces(*e)._sur_reseau(true, QString());
    ASSERT_TRUE(essai::acces(*e)._rejeu_en_cours());
    ASSERT_TRUE(essai::acces(*e)._derniere_synchro().has_value());
    const qint64 premier = *essai::acces(*e)._derniere_synchro();
    EXPECT_EQ(premier, poste.horloge.monotone_ms());
    EXPECT_TRUE(poste.armees.empty());
    EXPECT_EQ(lien(*e), QStringLiteral("● Synchronisation…"));
    EXPECT_FALSE(e->bouton_synchro->isEnabled());
    EXPECT_EQ(e->bouton_synchro->toolTip(), QStringLiteral("Synchronisation en cours…"));
    ASSERT_TRUE(fin_du_fil(*e));
    EXPECT_TRUE(e->bouton_synchro->isEnabled());
    EXPECT_EQ(e->bouton_synchro->toolTip(), infobulle());
    EXPECT_TRUE(lien(*e).startsWith(QStringLiteral("● En ligne · "))) << lien(*e).toStdString();

    // A second online report is not a return: nothing starts.
    essai::acces(*e)._sur_reseau(true, QString());
    EXPECT_FALSE(essai::acces(*e)._rejeu_en_cours());
    EXPECT_EQ(*essai::acces(*e)._derniere_synchro(), premier);

    // The network goes and comes back 1 s after the start: a return waits only three seconds
    // after the last start, so it is postponed by 2050 ms, once, however many requests follow in
    // that window.
    poste.horloge.avancer(1000);
    essai::acces(*e)._sur_reseau(false, QString());
    essai::acces(*e)._sur_reseau(true, QString());
    EXPECT_FALSE(essai::acces(*e)._rejeu_en_cours());
    ASSERT_EQ(poste.armees.size(), 1U);
    EXPECT_EQ(poste.armees[0].ms, espace::RETOUR_APRES_MS - 1000 + 50);
    EXPECT_TRUE(essai::acces(*e)._synchro_reportee());
    essai::acces(*e)._tic_de_synchro();
    essai::acces(*e)._rejouer();
    EXPECT_EQ(poste.armees.size(), 1U);
    EXPECT_FALSE(essai::acces(*e)._rejeu_en_cours());

    // When it fires, still online: one synchronisation starts.
    poste.horloge.avancer(espace::RETOUR_APRES_MS - 1000 + 50);
    poste.armees[0].fin();
    EXPECT_FALSE(essai::acces(*e)._synchro_reportee());
    ASSERT_TRUE(essai::acces(*e)._rejeu_en_cours());
    EXPECT_EQ(*essai::acces(*e)._derniere_synchro(), premier + espace::RETOUR_APRES_MS + 50);
    ASSERT_TRUE(fin_du_fil(*e));

    // A forced request 5 s after a start (the rail button) starts at once.
    poste.horloge.avancer(5000);
    soutien::cliquer(e->bouton_synchro);
    EXPECT_TRUE(essai::acces(*e)._rejeu_en_cours());
    EXPECT_EQ(poste.armees.size(), 1U);
    ASSERT_TRUE(fin_du_fil(*e));

    // A postponed request that lands offline is dropped; the next return asks again anyway.
    poste.horloge.avancer(1000);
    essai::acces(*e)._rejouer();
    ASSERT_EQ(poste.armees.size(), 2U);
    EXPECT_EQ(poste.armees[1].ms, 19050);
    essai::acces(*e)._sur_reseau(false, QStringLiteral("coupure"));
    poste.armees[1].fin();
    EXPECT_FALSE(essai::acces(*e)._rejeu_en_cours());
    EXPECT_FALSE(essai::acces(*e)._synchro_reportee());
    EXPECT_EQ(lien(*e), QStringLiteral("● Hors ligne · coupure"));
}

TEST(EspaceSynchro, UneDemandePendantUneSynchroEstRefaiteUneSeuleFoisASaFin) {
    Poste poste;
    auto e = poste.espace();
    essai::acces(*e)._sur_reseau(true, QString());
    ASSERT_TRUE(essai::acces(*e)._rejeu_en_cours());
    const QPointer<QThread> premier = e->fil_synchro;
    // A tick, a return, the synchronisation's key (the rail button is greyed meanwhile): all
    // noted, none starts a second thread.
    essai::acces(*e)._tic_de_synchro();
    essai::acces(*e)._rejouer();
    EXPECT_FALSE(e->bouton_synchro->isEnabled());
    soutien::presser(*e, Qt::Key_F9);
    EXPECT_TRUE(essai::acces(*e)._synchro_a_refaire());
    EXPECT_EQ(e->fil_synchro, premier);
    EXPECT_TRUE(poste.armees.empty());

    // At its end, online: exactly one forced synchronisation, at once (the clock has not moved).
    ASSERT_TRUE(fond::attendre_que([&] { return !e->fil_synchro.isNull() && e->fil_synchro != premier; }));
    EXPECT_TRUE(essai::acces(*e)._rejeu_en_cours());
    EXPECT_FALSE(essai::acces(*e)._synchro_a_refaire());
    const QPointer<QThread> second = e->fil_synchro;
    ASSERT_TRUE(fin_du_fil(*e));
    fond::attendre_que([] { return false; }, 100);
    EXPECT_FALSE(essai::acces(*e)._rejeu_en_cours());
    EXPECT_TRUE(e->fil_synchro.isNull() || e->fil_synchro == second);
    EXPECT_TRUE(poste.armees.empty());
}

TEST(EspaceSynchro, CeQuiNeLanceRienEtLaSynchroSansMiroirQuiNeFaitQueRejouer) {
    Poste poste(false);
    // A mirror, but an instance that declares no resources, and an empty queue: nothing starts,
    // the bar keeps its text.
    poste.capacites.ressources.clear();
    auto e = poste.espace();
    essai::acces(*e)._sur_reseau(true, QString());
    EXPECT_FALSE(essai::acces(*e)._rejeu_en_cours());
    EXPECT_EQ(lien(*e), QStringLiteral("● En ligne"));

    // Without a mirror a synchronisation starts only when the queue holds writes, and replays.
    poste.capacites.ressources = {QStringLiteral("ecoles")};
    auto sans_miroir = poste.espace(false);
    soutien::cliquer(sans_miroir->bouton_synchro);
    EXPECT_FALSE(essai::acces(*sans_miroir)._rejeu_en_cours());
    poste.file->empiler(QStringLiteral("Nouvelle classe"), QStringLiteral("POST"),
                        QStringLiteral("/ressources/classes/"), Json{{"nom", "6e A"}});
    soutien::cliquer(sans_miroir->bouton_synchro);
    ASSERT_TRUE(essai::acces(*sans_miroir)._rejeu_en_cours());
    auto* fil = qobject_cast<chargement::Synchronisation*>(sans_miroir->fil_synchro.data());
    ASSERT_NE(fil, nullptr);
    EXPECT_TRUE(fil->ressources.isEmpty());
    EXPECT_EQ(fil->dossier, poste.dossier.chemin());
    EXPECT_EQ(fil->compte, COMPTE);
    ASSERT_TRUE(fin_du_fil(*sans_miroir));

    // Without a queue nothing starts and the counters are cleared.
    auto sans_file = poste.espace(true, false);
    sans_file->barre->file(3, 1);
    soutien::cliquer(sans_file->bouton_synchro);
    EXPECT_FALSE(essai::acces(*sans_file)._rejeu_en_cours());
    essai::acces(*sans_file)._rafraichir_file();  // as a screen that says the queue changed
    EXPECT_TRUE(sans_file->barre->zone_file()->text().isEmpty());
}

TEST(EspaceSynchro, LEtatDuReseauLeMinuteurEtLesCompteurs) {
    Poste poste(false);
    poste.capacites.ressources.clear();
    poste.file->empiler(QStringLiteral("a"), QStringLiteral("POST"), QStringLiteral("/ressources/classes/"),
                        Json::object());
    poste.file->empiler(QStringLiteral("b"), QStringLiteral("POST"), QStringLiteral("/ressources/classes/"),
                        Json::object());
    attente::Operation refusee;
    refusee.identifiant = QStringLiteral("r1");
    refusee.libelle = QStringLiteral("Paiement");
    poste.file->noter_rejet(refusee, QStringLiteral("Montant refusé."));
    widgets::BarreEtat attendue;
    attendue.file(2, 1);

    auto e = poste.espace(false);
    EXPECT_EQ(essai::acces(*e)._minuteur_synchro(), nullptr);
    essai::acces(*e)._sur_reseau(false, QString());
    EXPECT_EQ(lien(*e), QStringLiteral("● Hors ligne · données de la dernière connexion"));
    EXPECT_EQ(ton_du_lien(*e), QStringLiteral("hors-ligne"));
    EXPECT_EQ(e->barre->zone_file()->text(), attendue.zone_file()->text());
    // The periodic timer exists from the first network state, once, every five minutes.
    QTimer* minuteur = essai::acces(*e)._minuteur_synchro();
    ASSERT_NE(minuteur, nullptr);
    EXPECT_EQ(minuteur->interval(), espace::PERIODE_SYNCHRO_MS);
    EXPECT_FALSE(minuteur->isSingleShot());
    EXPECT_TRUE(minuteur->isActive());
    EXPECT_EQ(minuteur->parent(), e.get());
    essai::acces(*e)._sur_reseau(false, QStringLiteral("aucune donnée enregistrée"));
    EXPECT_EQ(essai::acces(*e)._minuteur_synchro(), minuteur);
    EXPECT_EQ(lien(*e), QStringLiteral("● Hors ligne · aucune donnée enregistrée"));
    // A tick offline starts nothing.
    essai::acces(*e)._tic_de_synchro();
    EXPECT_FALSE(essai::acces(*e)._rejeu_en_cours());

    // A return starts the replay of the two writes (nothing answers on that port); an offline
    // report meanwhile changes the state, not the text.
    essai::acces(*e)._sur_reseau(true, QString());
    ASSERT_TRUE(essai::acces(*e)._rejeu_en_cours());
    essai::acces(*e)._sur_reseau(false, QStringLiteral("détail"));
    EXPECT_EQ(lien(*e), QStringLiteral("● Synchronisation…"));
    EXPECT_FALSE(essai::acces(*e)._etait_en_ligne());
    ASSERT_TRUE(fin_du_fil(*e));
    EXPECT_EQ(e->barre->zone_file()->text(), attendue.zone_file()->text());
}

TEST(EspaceSynchro, LIssueDUneSynchroLeRechargementEtLaFileFermee) {
    Poste poste(false);
    auto e = poste.espace(false);
    e->pages = new espace::PileDesEcrans(e.get());
    auto* ecran = new EcranCompte(true);
    e->pages->addWidget(ecran);
    e->pages->setCurrentWidget(ecran);
    e->barre->setToolTip(QStringLiteral("avant"));
    e->bouton_synchro->setEnabled(false);

    // Nothing done, nothing to say: "à jour", online; the tooltip of an earlier report stays;
    // nothing is reloaded.
    essai::acces(*e)._rejeu_en_cours() = true;
    essai::acces(*e)._sur_fin_synchro(synchro::Rapport());
    EXPECT_FALSE(essai::acces(*e)._rejeu_en_cours());
    EXPECT_TRUE(e->bouton_synchro->isEnabled());
    EXPECT_EQ(e->bouton_synchro->toolTip(), infobulle());
    EXPECT_EQ(lien(*e), QStringLiteral("● En ligne · à jour"));
    EXPECT_TRUE(essai::acces(*e)._etait_en_ligne());
    EXPECT_EQ(e->barre->toolTip(), QStringLiteral("avant"));
    EXPECT_EQ(ecran->peuplages, 0);

    // One refused write: said with its reason in the tooltip, and the open screen reloads.
    synchro::Rapport refus;
    refus.abandonnees = 1;
    refus.messages << QStringLiteral("Paiement : Montant refusé.");
    refus.erreurs << QStringLiteral("classes : 500");
    essai::acces(*e)._sur_fin_synchro(refus);
    EXPECT_EQ(lien(*e),
              QStringLiteral("● En ligne · ") + refus.libelle() + QStringLiteral(" — survolez pour le détail"));
    EXPECT_EQ(e->barre->toolTip(), QStringLiteral("Paiement : Montant refusé.\nclasses : 500"));
    EXPECT_EQ(ecran->peuplages, 1);
    // A screen that asks so is only made stale.
    ecran->relire = false;
    ASSERT_TRUE(ecran->servi.has_value());
    synchro::Rapport tire;
    tire.tirees = 4;
    tire.ressources = 1;
    essai::acces(*e)._sur_fin_synchro(tire);
    EXPECT_EQ(ecran->peuplages, 1);
    EXPECT_FALSE(ecran->servi.has_value());
    EXPECT_EQ(lien(*e), QStringLiteral("● En ligne · ") + tire.libelle());

    // No answer and nothing done: offline, the queue waits; a noted request stays noted.
    synchro::Rapport muet;
    muet.hors_ligne = true;
    essai::acces(*e)._synchro_a_refaire() = true;
    essai::acces(*e)._sur_fin_synchro(muet);
    EXPECT_EQ(lien(*e), QStringLiteral("● Hors ligne · la file attend"));
    EXPECT_EQ(ton_du_lien(*e), QStringLiteral("hors-ligne"));
    EXPECT_FALSE(essai::acces(*e)._etait_en_ligne());
    EXPECT_TRUE(essai::acces(*e)._synchro_a_refaire());
    EXPECT_FALSE(essai::acces(*e)._rejeu_en_cours());

    // A session to renew is said, the link state is left as it was.
    synchro::Rapport session;
    session.session_a_renouveler = true;
    session.envoyees = 1;
    essai::acces(*e)._sur_fin_synchro(session);
    EXPECT_EQ(lien(*e),
              QStringLiteral("● Session expirée · reconnectez-vous pour synchroniser · ") + session.libelle());
    EXPECT_FALSE(essai::acces(*e)._etait_en_ligne());

    // An end that arrives after the account's queue was closed is ignored.
    poste.file->fermer();
    e->bouton_synchro->setEnabled(false);
    essai::acces(*e)._rejeu_en_cours() = true;
    essai::acces(*e)._sur_fin_synchro(synchro::Rapport());
    EXPECT_FALSE(essai::acces(*e)._rejeu_en_cours());
    EXPECT_FALSE(e->bouton_synchro->isEnabled());
    EXPECT_TRUE(lien(*e).startsWith(QStringLiteral("● Session expirée")));
}

TEST(EspaceSynchro, LesTextesDAvancement) {
    Poste poste(false);
    auto e = poste.espace();
    const QString eleves = chargement::libelle_de(QStringLiteral("eleves"));
    essai::acces(*e)._sur_avance_synchro(3, 50, QStringLiteral("eleves"), 120);
    EXPECT_EQ(lien(*e), QStringLiteral("● Synchronisation · ") + eleves + QStringLiteral(" 3/50"));
    essai::acces(*e)._sur_avance_chargement(2, 40, QStringLiteral("eleves"), 12345);
    EXPECT_EQ(lien(*e), QStringLiteral("● Chargement de vos données · ") + eleves + QStringLiteral(" · ") +
                            QLocale::system().toString(12345) + QStringLiteral(" lignes"));
    EXPECT_EQ(ton_du_lien(*e), QStringLiteral("en-ligne"));
}

TEST(EspaceSynchro, UnPremierChargementSuiviCompteCommeUneSynchroEtSaDemandeEstRefaite) {
    // A server that holds the download's first answer until the workspace follows it.
    fond::Porte porte;
    soutien::ServeurLocal serveur;
    serveur.serveur.Get(R"(/api/v1/.*)", [&](const httplib::Request&, httplib::Response& r) {
        porte.passer();
        r.status = 503;
        r.set_content("{}", "application/json");
    });
    serveur.demarrer();
    Poste poste(false);
    poste.client = std::make_unique<api::client::ClientApi>(serveur.racine());
    // Its tries after each 503 wait on the fake clock: it ends as soon as the door opens.
    auto* telechargement_ = chargement::garder(new chargement::Telechargement(
        *poste.client, poste.dossier.chemin(), COMPTE, {QStringLiteral("ecoles")}, nullptr, 0, false, poste.horloge));
    const QPointer<QThread> telechargement = telechargement_;
    telechargement_->start();
    ASSERT_TRUE(porte.attendre_arrivees(1));

    // As the construction does: the download is the running synchronisation, then the first
    // network state (its request noted), then the download followed.
    auto e = poste.espace();
    essai::acces(*e)._rejeu_en_cours() = true;
    e->fil_synchro = telechargement;
    essai::acces(*e)._sur_reseau(true, QString());
    EXPECT_TRUE(essai::acces(*e)._synchro_a_refaire());
    essai::acces(*e)._suivre_le_chargement(telechargement_);
    EXPECT_EQ(lien(*e), QStringLiteral("● Chargement de vos données…"));
    EXPECT_FALSE(e->bouton_synchro->isEnabled());
    EXPECT_EQ(e->bouton_synchro->toolTip(), QStringLiteral("Chargement de vos données en cours…"));

    // Its end is the end of a synchronisation: said, and the noted request redone at once.
    porte.ouvrir();
    ASSERT_TRUE(fond::attendre_que([&] { return !e->fil_synchro.isNull() && e->fil_synchro != telechargement; }));
    EXPECT_TRUE(essai::acces(*e)._rejeu_en_cours());
    EXPECT_TRUE(qobject_cast<chargement::Synchronisation*>(e->fil_synchro.data()) != nullptr);
    EXPECT_FALSE(essai::acces(*e)._synchro_a_refaire());
    ASSERT_TRUE(fin_du_fil(*e));
}

}  // namespace
