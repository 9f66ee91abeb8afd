// A workstation for the account's life: a data folder attached to a demo instance, an in-memory
// keyring, a movable clock for the unlock screens, and the gestures of a person at the window
// (sign in, define or type the code, lock).
#pragma once

#include "api/client.h"
#include "api/trousseau.h"
#include "soutien/attente.h"
#include "soutien/clavier_souris.h"
#include "soutien/gestes_cadre.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "soutien/trousseau_memoire.h"
#include "stockage/config.h"
#include "stockage/miroir.h"
#include "ui/cadre/chargement.h"
#include "ui/cadre/connexion.h"
#include "ui/cadre/espace.h"
#include "ui/cadre/fenetre.h"
#include "ui/cadre/verrou.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace essai {

inline const QString CODE = QStringLiteral("48153926");

// A small school: its first download stays short.
inline soutien::OptionsInstance petite_ecole() {
    soutien::OptionsInstance options;
    options.eleves = 12;
    return options;
}

template <class T> T* page(Fenetre& fenetre) { return qobject_cast<T*>(fenetre.pages->currentWidget()); }

// Runs what was queued (signals across threads, deferred deletions).
inline void laisser_passer() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The pupils of the account `cle`'s copy in the data folder, read by a mirror of its own.
inline long long eleves_du_dossier(const QString& dossier, const QString& cle) {
    miroir::Miroir m(dossier, cle);
    const long long n = m.compter(QStringLiteral("eleves"));
    m.fermer();
    return n;
}

struct Poste {
    soutien::TrousseauDeTest trousseau;
    soutien::DossierTemporaire dossier;
    soutien::HorlogeFactice horloge;
    QString adresse;
    QString identifiant;
    QString mot_de_passe;
    std::unique_ptr<Fenetre> fenetre;

    explicit Poste(const soutien::InstanceDemo& instance)
        : adresse(instance.adresse()),
          identifiant(instance.identifiant()),
          mot_de_passe(instance.mot_de_passe()) {
        config::Configuration c;
        c.instance_url = adresse;
        config::enregistrer(c, dossier.chemin());
    }
    ~Poste() {
        if (fenetre) fenetre->close();
        fenetre.reset();
        laisser_passer();
    }

    // A new window on the folder (the start order runs).
    Fenetre& ouvrir() {
        fenetre.reset();
        laisser_passer();
        fenetre = std::make_unique<Fenetre>(dossier.chemin());
        fenetre->horloge_verrou = &horloge;
        fenetre->attente_des_fils_ms = 200;
        soutien::montrer(*fenetre);
        return *fenetre;
    }
    QString cle() const { return config::charger(dossier.chemin()).cle_compte(identifiant); }

    // Makes the account's mirror look pulled already (every resource the instance declares, the
    // instance's row shape), so that signing in opens the workspace without the first download.
    void deja_tire() {
        miroir::Miroir m(dossier.chemin(), cle());
        for (const QString& ressource : fenetre->capacites.ressources)
            m.noter_depuis(ressource, QStringLiteral("2100-01-01T00:00:00Z"));
        m.noter_revision(fenetre->capacites.revision);
        m.fermer();
    }

    // Password sign-in on the sign-in screen shown.
    void connecter() {
        auto* ecran = page<ui::connexion::EcranConnexion>(*fenetre);
        ASSERT_NE(ecran, nullptr);
        QApplication::setActiveWindow(fenetre.get());
        soutien::taper(ecran->identifiant, identifiant);
        soutien::taper_et_entrer(ecran->mot_de_passe, mot_de_passe);
        laisser_passer();
    }
    // Types `code` on the unlock screen shown.
    void taper(const QString& code) {
        auto* ecran = page<ui::verrou::EcranVerrou>(*fenetre);
        ASSERT_NE(ecran, nullptr);
        // The clock, past any wait between two attempts; the screen's own timer of that wait
        // ends at once.
        horloge.avancer(3600 * 1000);
        if (auto* attente = ecran->findChild<QTimer*>(QStringLiteral("rallumage")); attente && attente->isActive()) {
            attente->start(0);
            QDeadlineTimer limite(5000);
            while (!ecran->code->isEnabled() && !limite.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        QApplication::setActiveWindow(fenetre.get());
        soutien::taper_et_entrer(ecran->code, code);
        laisser_passer();
    }
    // Lets the first download run until the workspace is shown (at most 150 s); false, with what
    // the window said, when it stopped short of it. A download that reconnects (a request that
    // timed out on a loaded machine) is still under way: only one that ended incomplete, its
    // « Réessayer » shown, stopped.
    bool attendre_l_espace() {
        soutien::attendre(
            [&] {
                if (page<espace::Espace>(*fenetre)) return true;
                auto* premier = page<chargement::EcranPremierChargement>(*fenetre);
                return !premier || premier->bouton_reessayer->isVisible();  // another page, or interrupted
            },
            150000);
        laisser_passer();
        if (!page<espace::Espace>(*fenetre)) {
            ADD_FAILURE() << "l'espace ne s'ouvre pas : " << ce_que_dit_la_fenetre().toStdString();
            return false;
        }
        attendre_la_synchro();
        return true;
    }
    // The texts of the page shown, for a failure's message.
    QString ce_que_dit_la_fenetre() const {
        QWidget* montre = fenetre->pages->currentWidget();
        if (!montre) return QStringLiteral("<aucune page>");
        QStringList textes{QString::fromUtf8(montre->metaObject()->className())};
        for (QLabel* l : montre->findChildren<QLabel*>())
            if (l->isVisible() && !l->text().isEmpty()) textes << l->text();
        return textes.join(QStringLiteral(" | "));
    }
    // Lets the synchronisation the workspace follows (its first one, the end of a download) end.
    void attendre_la_synchro() {
        QDeadlineTimer limite(60000);
        for (;;) {
            espace::Espace* e = page<espace::Espace>(*fenetre);
            if (!e || !chargement::en_cours(e->fil_synchro) || limite.hasExpired()) break;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        laisser_passer();
    }
    // Sign-in, then the first code: the workspace is shown, after the first download.
    void entrer_avec_un_code() {
        connecter();
        taper(CODE);
        ASSERT_TRUE(attendre_l_espace());
    }
    // A new window on an account already pulled, signed in with its first code: the workspace.
    Fenetre& ouvrir_avec_un_code() {
        Fenetre& f = ouvrir();
        deja_tire();
        entrer_avec_un_code();
        return f;
    }
    // `n` pupils named `nom` written into the account's copy by the window's own mirror, as a
    // day's download leaves them (identifiers e0, e1, …).
    void poser_des_eleves(int n, const char* nom) {
        std::vector<Json> eleves;
        for (int i = 0; i < n; ++i) eleves.push_back(Json{{"id", "e" + std::to_string(i)}, {"nom", nom}});
        fenetre->miroir->poser(QStringLiteral("eleves"), eleves);
    }
    // The lock's key, pressed in the window.
    void verrouiller() {
        soutien::presser(*fenetre, Qt::Key_L, Qt::ControlModifier);
        laisser_passer();
    }
    // The sign-out taken from the palette of the workspace shown.
    void deconnecter() {
        espace::Espace* e = espace();
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(soutien::commander(*e, QStringLiteral("Se déconnecter")));
        laisser_passer();
    }
    espace::Espace* espace() const { return page<espace::Espace>(*fenetre); }
    int espaces() const {
        int n = 0;
        for (int i = 0; i < fenetre->pages->count(); ++i)
            n += qobject_cast<espace::Espace*>(fenetre->pages->widget(i)) != nullptr;
        return n;
    }
    QString message_de_connexion() const {
        auto* ecran = page<ui::connexion::EcranConnexion>(*fenetre);
        return ecran ? ecran->message->text() : QStringLiteral("<pas d'écran de connexion>");
    }
};

}  // namespace essai
