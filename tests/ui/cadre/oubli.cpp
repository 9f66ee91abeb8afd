// CTest label: compte
// Logout and change of school: one erasure of everything kept for the account and nothing of
// another one; the warning before waiting writes are lost, and the unlock code asked first when
// the account's workspace is locked behind the sign-in screen; a thread that outlived its stop.
#include "socle/json.h"
#include "soutien/acces/cadre.h"
#include "soutien/clavier_souris.h"
#include "soutien/gestes_cadre.h"
#include "soutien/poste_du_compte.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "stockage/miroir.h"
#include "stockage/verrou.h"
#include "ui/cadre/chargement.h"
#include "ui/cadre/rattachement.h"
#include "ui/kit/modale.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

using essai::CODE;
using essai::laisser_passer;
using essai::Poste;
using soutien::InstanceDemo;

namespace {

const QString AUTRE = QStringLiteral("http://ailleurs.example|quelqu-un");

void poser_fichier(const QString& chemin) {
    QDir().mkpath(QFileInfo(chemin).path());
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4");
}

// What the workstation keeps for one account, seeded or read back.
struct Traces {
    QString dossier;
    QString cle;

    QString document() const {
        return dossier + QStringLiteral("/documents/") + config::empreinte_du_compte(cle) + QStringLiteral("/recu.pdf");
    }
    QString image() const {
        return dossier + QStringLiteral("/images/") + config::empreinte_du_compte(cle) + QStringLiteral("/eleve.jpg");
    }
    void semer(soutien::MagasinEnMemoire& trousseau) const {
        attente::FileDattente file(dossier, cle);
        file.empiler(QStringLiteral("Paiement"), QStringLiteral("POST"), QStringLiteral("/ressources/paiements/"),
                     Json{{"montant", 5000}});
        file.fermer();
        miroir::Miroir m(dossier, cle);
        m.poser(QStringLiteral("eleves"), std::vector<Json>{Json{{"id", "e1"}, {"nom", "Bah"}}});
        m.fermer();
        cache::Cache(dossier, cle).poser(QStringLiteral("http://x/api/v1"), QStringLiteral("/moi/"), Json{{"a", 1}});
        poser_fichier(document());
        poser_fichier(image());
        trousseau.poser(cle, QStringLiteral("scelle1:x"));
        verrou::poser(dossier, cle, CODE);
    }
    int attentes() const {
        attente::FileDattente file(dossier, cle);
        const int n = file.nombre();
        file.fermer();
        return n;
    }
    bool lignes() const {
        miroir::Miroir m(dossier, cle);
        const bool il_y_a = m.lire(QStringLiteral("eleves"), QStringLiteral("e1")).has_value();
        m.fermer();
        return il_y_a;
    }
    bool en_cache() const {
        return cache::Cache(dossier, cle).lire(QStringLiteral("http://x/api/v1"), QStringLiteral("/moi/")).has_value();
    }
};

// Seeds the signed-in account's own traces on top of what the sign-in left.
void semer_le_compte(Poste& poste, const Traces& traces) {
    Fenetre& f = *poste.fenetre;
    f.file->empiler(QStringLiteral("Paiement"), QStringLiteral("POST"), QStringLiteral("/ressources/paiements/"),
                    Json{{"montant", 1000}});
    f.miroir->poser(QStringLiteral("eleves"), std::vector<Json>{Json{{"id", "e1"}, {"nom", "Diallo"}}});
    cache::Cache(traces.dossier, traces.cle)
        .poser(QStringLiteral("http://x/api/v1"), QStringLiteral("/moi/"), Json{{"a", 1}});
    poser_fichier(traces.document());
    poser_fichier(traces.image());
}

}  // namespace

TEST(Oubli, DeconnexionEnLigneEtHorsLigneEffaceLeCompteEtRienDUnAutre) {
    for (const bool hors_ligne : {false, true}) {
        SCOPED_TRACE(hors_ligne);
        InstanceDemo instance(essai::petite_ecole());
        Poste poste(instance);
        Fenetre& fenetre = poste.ouvrir();
        poste.deja_tire();
        poste.entrer_avec_un_code();
        const QString dossier = poste.dossier.chemin();
        const Traces notre{dossier, poste.cle()};
        const Traces autre{dossier, AUTRE};
        autre.semer(*poste.trousseau.magasin);
        semer_le_compte(poste, notre);
        poste.trousseau.magasin->poser(poste.identifiant, QStringLiteral("ancien-en-clair"));
        poste.trousseau.magasin->poser(notre.cle + api::trousseau::SUFFIXE_TYPE, QStringLiteral("jwt"));
        poser_fichier(dossier + QStringLiteral("/documents/ancien.pdf"));
        ASSERT_TRUE(notre.lignes());
        ASSERT_TRUE(notre.en_cache());
        const QString refresh = fenetre.client->jetons()->rafraichissement;
        if (hors_ligne) instance.arreter();

        // Signed out from the palette; the write that waits is given up on the warning: Tab from
        // « Annuler » to the destructive answer, Return.
        modale::GuichetTemporaire guichet(modale::Guichet{.executer = [](QDialog& d) {
            return soutien::repondre_au_clavier(d, {Qt::Key_Tab, Qt::Key_Return});
        }});
        poste.deconnecter();

        auto* connexion = essai::page<ui::connexion::EcranConnexion>(fenetre);
        ASSERT_NE(connexion, nullptr);
        EXPECT_TRUE(connexion->identifiant->text().isEmpty());
        EXPECT_TRUE(connexion->message->text().isEmpty());
        EXPECT_TRUE(config::charger(dossier).identifiant.isEmpty());
        EXPECT_EQ(config::charger(dossier).instance_url, poste.adresse);  // the instance stays attached
        EXPECT_EQ(poste.espaces(), 0);
        EXPECT_FALSE(fenetre.file);
        EXPECT_FALSE(fenetre.miroir);
        EXPECT_TRUE(fenetre.compte.isEmpty());
        EXPECT_FALSE(fenetre.cle_scellement());
        // Everything of the account is gone...
        EXPECT_EQ(notre.attentes(), 0);
        EXPECT_FALSE(notre.lignes());
        EXPECT_FALSE(notre.en_cache());
        EXPECT_FALSE(QFile::exists(notre.document()));
        EXPECT_FALSE(QFile::exists(notre.image()));
        EXPECT_FALSE(QDir(QFileInfo(notre.document()).path()).exists());
        EXPECT_FALSE(QFile::exists(dossier + QStringLiteral("/documents/ancien.pdf")));
        const QMap<QString, QString> entrees = poste.trousseau.magasin->entrees();
        EXPECT_FALSE(entrees.contains(notre.cle));
        EXPECT_FALSE(entrees.contains(notre.cle + api::trousseau::SUFFIXE_TYPE));
        EXPECT_FALSE(entrees.contains(poste.identifiant));
        EXPECT_FALSE(verrou::existe(dossier, notre.cle));
        // ...and nothing of the other one.
        EXPECT_EQ(autre.attentes(), 1);
        EXPECT_TRUE(autre.lignes());  // (the read cache holds one account at a time)
        EXPECT_TRUE(QFile::exists(autre.document()));
        EXPECT_TRUE(QFile::exists(autre.image()));
        EXPECT_EQ(entrees.value(AUTRE), QStringLiteral("scelle1:x"));
        EXPECT_TRUE(verrou::existe(dossier, AUTRE));
        // Online, the refresh token is refused by the instance from now on (revoked).
        if (!hors_ligne) {
            api::client::ClientApi ancien(instance.racine_api(), api::client::Jetons(QString(), refresh));
            EXPECT_FALSE(ancien.demander_jetons());
        }
    }
}

TEST(Oubli, ChangementDEtablissementAvertitEtAnnulerGardeLesSaisies) {
    InstanceDemo instance(essai::petite_ecole());
    Poste poste(instance);
    Fenetre& fenetre = poste.ouvrir_avec_un_code();
    const Traces notre{poste.dossier.chemin(), poste.cle()};
    semer_le_compte(poste, notre);
    fenetre.file->empiler(QStringLiteral("Absence"), QStringLiteral("POST"), QStringLiteral("/ressources/absences/"),
                          Json{{"eleve", "e1"}});
    // The session is lost (the server refuses it): the sign-in screen, the workspace hidden behind
    // it with its queue open.
    essai::acces(fenetre)._sur_session_perdue();
    ASSERT_NE(essai::page<ui::connexion::EcranConnexion>(fenetre), nullptr);

    QStringList questions;
    // The warning answered from the keyboard: Escape cancels, then Tab and Return confirm.
    bool confirmer = false;
    modale::GuichetTemporaire guichet(modale::Guichet{.executer = [&](QDialog& d) {
        for (QLabel* l : d.findChildren<QLabel*>()) questions << l->text();
        return confirmer ? soutien::repondre_au_clavier(d, {Qt::Key_Tab, Qt::Key_Return})
                         : soutien::repondre_au_clavier(d, {Qt::Key_Escape});
    }});
    soutien::cliquer(essai::page<ui::connexion::EcranConnexion>(fenetre)->bouton_changer);
    laisser_passer();
    EXPECT_TRUE(questions.contains(QStringLiteral("2 saisie(s) faite(s) sans réseau n'ont pas encore été envoyées à "
                                                  "l'établissement. Elles seront perdues.")));
    EXPECT_NE(essai::page<ui::connexion::EcranConnexion>(fenetre), nullptr);
    EXPECT_EQ(notre.attentes(), 2);
    EXPECT_TRUE(notre.lignes());
    EXPECT_EQ(config::charger(poste.dossier.chemin()).instance_url, poste.adresse);

    confirmer = true;
    soutien::cliquer(essai::page<ui::connexion::EcranConnexion>(fenetre)->bouton_changer);
    laisser_passer();
    EXPECT_NE(essai::page<ui::rattachement::EcranRattachement>(fenetre), nullptr);
    EXPECT_EQ(poste.espaces(), 0);
    EXPECT_EQ(notre.attentes(), 0);
    EXPECT_FALSE(notre.lignes());
    const config::Configuration lue = config::charger(poste.dossier.chemin());
    EXPECT_TRUE(lue.instance_url.isEmpty());
    EXPECT_TRUE(lue.identifiant.isEmpty());
    EXPECT_EQ(lue.revision_connue, 0);
    EXPECT_TRUE(lue.ressources_connues.isEmpty());
    EXPECT_TRUE(poste.trousseau.magasin->entrees().isEmpty());
}

TEST(Oubli, DerriereUnVerrouLeChangementDEtablissementDemandeLeCode) {
    InstanceDemo instance(essai::petite_ecole());
    Poste poste(instance);
    Fenetre& fenetre = poste.ouvrir_avec_un_code();
    const Traces notre{poste.dossier.chemin(), poste.cle()};
    semer_le_compte(poste, notre);
    int questions = 0;
    modale::GuichetTemporaire guichet(modale::Guichet{.executer = [&](QDialog& d) {
        ++questions;
        return soutien::repondre_au_clavier(d, {Qt::Key_Tab, Qt::Key_Return});
    }});

    // Locked, then "Se connecter au serveur": the workspace waits, locked, behind the sign-in.
    poste.verrouiller();
    soutien::cliquer(essai::page<ui::verrou::EcranVerrou>(fenetre)->secondaire);
    laisser_passer();
    ASSERT_NE(essai::page<ui::connexion::EcranConnexion>(fenetre), nullptr);

    // The change of school asks for the account's code before anything else.
    soutien::cliquer(essai::page<ui::connexion::EcranConnexion>(fenetre)->bouton_changer);
    laisser_passer();
    auto* code = essai::page<ui::verrou::EcranVerrou>(fenetre);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->compte, notre.cle);
    EXPECT_EQ(questions, 0);
    // Giving up on it returns to the sign-in, nothing lost.
    soutien::cliquer(code->secondaire);
    laisser_passer();
    ASSERT_NE(essai::page<ui::connexion::EcranConnexion>(fenetre), nullptr);
    EXPECT_EQ(notre.attentes(), 1);

    // A passer-by's five wrong codes erase the code but not the writes; without a code the
    // change of school is refused until someone signs in.
    soutien::cliquer(essai::page<ui::connexion::EcranConnexion>(fenetre)->bouton_changer);
    laisser_passer();
    for (int i = 0; i < verrou::MAX_ECHECS; ++i) poste.taper(QStringLiteral("11112222"));
    EXPECT_EQ(poste.message_de_connexion(), Fenetre::TROP_D_ESSAIS);
    soutien::cliquer(essai::page<ui::connexion::EcranConnexion>(fenetre)->bouton_changer);
    laisser_passer();
    EXPECT_TRUE(poste.message_de_connexion().startsWith(QStringLiteral("Des saisies faites sans réseau attendent")));
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(notre.attentes(), 1);
    EXPECT_TRUE(notre.lignes());
    EXPECT_EQ(config::charger(poste.dossier.chemin()).instance_url, poste.adresse);

    // The person signs in, defines a code again, locks, and the right code lets the change go.
    poste.connecter();
    poste.taper(CODE);
    ASSERT_TRUE(poste.attendre_l_espace());  // its synchronisation sent the write that waited
    fenetre.file->empiler(QStringLiteral("Absence"), QStringLiteral("POST"), QStringLiteral("/ressources/absences/"),
                          Json{{"eleve", "e1"}});
    poste.verrouiller();
    soutien::cliquer(essai::page<ui::verrou::EcranVerrou>(fenetre)->secondaire);
    laisser_passer();
    soutien::cliquer(essai::page<ui::connexion::EcranConnexion>(fenetre)->bouton_changer);
    laisser_passer();
    poste.taper(CODE);
    EXPECT_EQ(questions, 1);
    EXPECT_NE(essai::page<ui::rattachement::EcranRattachement>(fenetre), nullptr);
    EXPECT_EQ(notre.attentes(), 0);
}

TEST(Oubli, UnFilQuiSurvitASonArretEstEfface) {
    InstanceDemo instance(essai::petite_ecole());
    Poste poste(instance);
    Fenetre& fenetre = poste.ouvrir_avec_un_code();
    const Traces notre{poste.dossier.chemin(), poste.cle()};
    // A background thread that does not hear the stop, then writes what it had in hand.
    std::atomic<bool> relache{false};
    const QString dossier = notre.dossier;
    const QString cle = notre.cle;
    QThread* fil = QThread::create([&relache, dossier, cle] {
        while (!relache.load()) QThread::msleep(5);
        miroir::Miroir m(dossier, cle);
        m.poser(QStringLiteral("eleves"), std::vector<Json>{Json{{"id", "e1"}, {"nom", "Sow"}}});
        m.fermer();
        attente::FileDattente f(dossier, cle);
        f.empiler(QStringLiteral("Paiement"), QStringLiteral("POST"), QStringLiteral("/ressources/paiements/"), Json{});
        f.fermer();
    });
    chargement::garder(fil);
    fil->start();
    QPointer<QThread> garde(fil);

    poste.deconnecter();
    ASSERT_TRUE(chargement::en_cours(garde));  // outlived the bounded wait
    relache = true;
    fil->wait();
    laisser_passer();
    EXPECT_FALSE(notre.lignes());
    EXPECT_EQ(notre.attentes(), 0);
    EXPECT_NE(essai::page<ui::connexion::EcranConnexion>(fenetre), nullptr);
}
