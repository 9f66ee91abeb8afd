// CTest label: fenetre
// The browser sign-in of the window against the demo instance, the browser played by HTTP
// requests: the whole road to the opened account, a refusal in the browser, and the cancel of
// the wait under the veil (its button, Escape, a close of the window).
#include "soutien/navigateur.h"
#include "api/trousseau.h"
#include "socle/json.h"
#include "soutien/clavier_souris.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "soutien/trousseau_memoire.h"
#include "stockage/config.h"
#include "ui/cadre/connexion.h"
#include "ui/cadre/fenetre.h"
#include "ui/cadre/verrou.h"
#include "ui/kit/occupation.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using essai::Navigateur;
using soutien::DossierTemporaire;
using soutien::InstanceDemo;
using ui::connexion::EcranConnexion;

struct Poste {
    InstanceDemo instance;
    DossierTemporaire dossier;
    std::unique_ptr<Fenetre> fenetre;

    Poste() {
        config::Configuration c;
        c.instance_url = instance.adresse();
        config::enregistrer(c, dossier.chemin());
        fenetre = std::make_unique<Fenetre>(dossier.chemin());
        soutien::montrer(*fenetre);
    }
    EcranConnexion* ecran() const { return qobject_cast<EcranConnexion*>(fenetre->pages->currentWidget()); }
    Navigateur navigateur(Navigateur::Geste geste) const {
        return Navigateur(geste, instance.identifiant().toStdString(), instance.mot_de_passe().toStdString());
    }
};

}  // namespace

TEST(ConnexionNavigateur, LeNavigateurOuvreLeCompteAvecDesJetonsOAuth) {
    soutien::TrousseauDeTest trousseau;
    Poste poste;
    EcranConnexion* ecran = poste.ecran();
    ASSERT_NE(ecran, nullptr);
    // The instance serves OAuth on its own host: the browser is the main way in.
    EXPECT_FALSE(ecran->bouton_navigateur->isHidden());
    EXPECT_EQ(ecran->bouton_navigateur->property("role").toString(), QStringLiteral("principal"));
    EXPECT_TRUE(ecran->bouton->property("role").toString().isEmpty());
    EXPECT_FALSE(poste.fenetre->capacites.oauth2.empty());

    // Something an older version kept under the bare identifier moves to the account key.
    const QString identifiant = poste.instance.identifiant();
    const QString cle = poste.fenetre->configuration.cle_compte(identifiant);
    trousseau.magasin->poser(identifiant, QStringLiteral("ancien"));

    QStringList connectes;
    QObject::connect(ecran, &EcranConnexion::connecte,
                     [&](api::client::ClientApi*, const QString& nom) { connectes << nom; });
    Navigateur nav = poste.navigateur(Navigateur::Geste::autoriser);
    ecran->ouvreur = nav.ouvreur();
    ecran->attente = 30.0;
    soutien::taper(ecran->mot_de_passe, QStringLiteral("jamais lu"));
    soutien::cliquer(ecran->bouton_navigateur);
    const Navigateur::Vu vu = nav.attendre();
    EXPECT_TRUE(vu.fini);
    EXPECT_EQ(vu.consentement.statut, 302);

    ASSERT_EQ(connectes, QStringList{identifiant});
    // A first sign-in on this workstation: the unlock code is asked for, the token to seal in hand.
    auto* code = qobject_cast<ui::verrou::EcranVerrou*>(poste.fenetre->pages->currentWidget());
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->mode, QStringLiteral("definir"));
    EXPECT_EQ(code->compte, cle);
    EXPECT_TRUE(code->secret.contains(QStringLiteral("\"t\":\"oauth2\"")));
    EXPECT_EQ(poste.fenetre->configuration.identifiant, identifiant);
    const api::client::PaireJetons paire = poste.fenetre->client->jetons();
    EXPECT_EQ(paire->type, QStringLiteral("oauth2"));
    EXPECT_FALSE(paire->rafraichissement.isEmpty());
    EXPECT_EQ(poste.fenetre->client->client_id, QStringLiteral("mirevo-bureau"));
    EXPECT_FALSE(poste.fenetre->client->oauth2.empty());
    const QMap<QString, QString> entrees = trousseau.magasin->entrees();
    EXPECT_FALSE(entrees.contains(identifiant));
    EXPECT_EQ(entrees.value(cle), QStringLiteral("ancien"));
    EXPECT_EQ(occupation::profondeur(), 0);
}

TEST(ConnexionNavigateur, RefusDansLeNavigateur) {
    Poste poste;
    EcranConnexion* ecran = poste.ecran();
    ASSERT_NE(ecran, nullptr);
    int connectes = 0;
    QObject::connect(ecran, &EcranConnexion::connecte, [&] { ++connectes; });
    Navigateur nav = poste.navigateur(Navigateur::Geste::refuser);
    ecran->ouvreur = nav.ouvreur();
    ecran->attente = 30.0;
    soutien::cliquer(ecran->bouton_navigateur);
    nav.attendre();
    EXPECT_EQ(ecran->message->text(), QStringLiteral("L'instance a refusé l'autorisation : access_denied"));
    EXPECT_TRUE(ecran->bouton_navigateur->isEnabled());
    EXPECT_EQ(connectes, 0);
    EXPECT_EQ(poste.ecran(), ecran);
    EXPECT_FALSE(poste.fenetre->client->jetons()->presents());
}

TEST(ConnexionNavigateur, AnnulerLAttenteSousLeVoile) {
    Poste poste;
    EcranConnexion* ecran = poste.ecran();
    ASSERT_NE(ecran, nullptr);
    ecran->ouvreur = [](const QString&) {};  // a browser that never comes back
    ecran->attente = 30.0;

    enum class Geste { bouton, echap, fermeture };
    for (const Geste geste : {Geste::bouton, Geste::echap, Geste::fermeture}) {
        SCOPED_TRACE(int(geste));
        bool vu_le_voile = false;
        QTimer::singleShot(50, poste.fenetre.get(), [&] {
            // The wait holds the window's thread, yet this timer runs: the window lives.
            occupation::Voile* voile = occupation::voile_courant();
            vu_le_voile = voile && voile->texte == EcranConnexion::ATTENTE_NAVIGATEUR;
            auto* annuler = poste.fenetre->findChild<QPushButton*>(QStringLiteral("AnnulerAttente"));
            switch (geste) {
            case Geste::bouton: {
                ASSERT_NE(annuler, nullptr);
                for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                    const QPointF centre = annuler->rect().center();
                    QMouseEvent clic(type, centre, annuler->mapToGlobal(centre), Qt::LeftButton,
                                     type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                    QApplication::sendEvent(annuler, &clic);
                }
                break;
            }
            case Geste::echap: {
                QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(ecran->mot_de_passe, &echap);
                break;
            }
            case Geste::fermeture: poste.fenetre->close(); break;
            }
        });
        soutien::cliquer(ecran->bouton_navigateur);
        EXPECT_TRUE(vu_le_voile);
        EXPECT_EQ(ecran->message->text(), QStringLiteral("La connexion par le navigateur a été annulée."));
        EXPECT_TRUE(ecran->bouton_navigateur->isEnabled());
        EXPECT_EQ(poste.fenetre->findChild<QPushButton*>(QStringLiteral("AnnulerAttente")), nullptr);
        EXPECT_EQ(occupation::profondeur(), 0);
    }
    // The close asked during the wait was put off, then made once the wait was over.
    QCoreApplication::processEvents();
    EXPECT_FALSE(poste.fenetre->isVisible());
    EXPECT_EQ(poste.ecran(), ecran);
}
