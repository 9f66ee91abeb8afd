// CTest label: profil
// What the profile screen's tests share: a screen shown offscreen on a client (of the demo
// instance, of a bare test server or of nothing), its read cache and write queue, the account
// pages found among its children, and the gestures of a person (a click, text typed in an entry).
#pragma once

#include "api/capacites.h"
#include "api/client.h"
#include "api/instance.h"
#include "reglages.h"
#include "socle/erreurs.h"
#include "socle/json.h"
#include "soutien/attente.h"
#include "soutien/espace_sur_miroir_donne.h"
#include "soutien/instance_demo.h"
#include "soutien/serveur_brut.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "ui/cadre/espace.h"
#include "ui/kit/widgets.h"
#include "ui/profil/profil.h"
#include "ui/profil/profil_pages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace essai_profil {

inline const QString ACCUEIL = QString::fromUtf8(MIREVO_ACCUEIL_IDENTIFIANT);
inline const QString MDP_ROLES = QString::fromUtf8(MIREVO_ROLES_MOT_DE_PASSE);

// A client that gets no answer at all.
inline std::unique_ptr<api::client::ClientApi> client_sans_reseau() {
    return std::make_unique<api::client::ClientApi>(
        QStringLiteral("http://127.0.0.1:") + QString::number(soutien::port_ferme()) + QStringLiteral("/api/v1"),
        api::client::Jetons(QStringLiteral("a"), QStringLiteral("r")));
}

// Capabilities at a revision, with a few functions declared out of order.
inline capacites::Capacites a_la_revision(int revision) {
    capacites::Capacites c;
    c.version_instance = QStringLiteral("1.4.0");
    c.revision = revision;
    return c;
}

// One workstation's profile screen: its client, capabilities, read cache and queue, and the
// screen shown (offscreen) at the given size.
struct Poste {
    soutien::DossierTemporaire dossier;
    std::unique_ptr<api::client::ClientApi> client;
    capacites::Capacites capacites;
    std::unique_ptr<cache::Cache> cache;
    std::unique_ptr<attente::FileDattente> file;
    std::unique_ptr<ui::profil::EcranProfil> ecran;

    Poste(std::unique_ptr<api::client::ClientApi> client_, capacites::Capacites capacites_, QSize taille = {1280, 800},
          const horloge::Horloge& horloge = horloge::systeme())
        : client(std::move(client_)),
          capacites(std::move(capacites_)) {
        cache = std::make_unique<cache::Cache>(dossier.chemin(), QStringLiteral("essai|profil"));
        file = std::make_unique<attente::FileDattente>(dossier.chemin(), QStringLiteral("essai|profil"), horloge);
        ecran = std::make_unique<ui::profil::EcranProfil>(client.get(), &capacites, cache.get());
        ecran->file = file.get();
        ecran->setAttribute(Qt::WA_DontShowOnScreen);
        ecran->resize(taille);
        ecran->show();
        QApplication::setActiveWindow(ecran.get());
    }
    ~Poste() {
        ecran.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        file->fermer();
    }

    QString bandeau() const { return ecran->bandeau->isVisible() ? ecran->bandeau->texte() : QString(); }

    // The account page of that class now open over the screen, none without one.
    template <class P> P* page() const {
        for (P* p : ecran->findChildren<P*>())
            if (!p->est_finie()) return p;
        return nullptr;
    }
};

// The same workstation in its whole workspace shown at the given size (no mirror: no
// synchronisation beside the test), the profile screen among its screens, opened as a person
// opens it.
struct PosteDansLEspace {
    soutien::DossierTemporaire dossier;
    std::unique_ptr<api::client::ClientApi> client;
    capacites::Capacites capacites;
    api::instance::Marque marque;
    std::unique_ptr<cache::Cache> cache;
    std::unique_ptr<attente::FileDattente> file;
    std::unique_ptr<espace::Espace> espace;
    ui::profil::EcranProfil* ecran = nullptr;  // the workspace's profile screen, found by its code

    PosteDansLEspace(std::unique_ptr<api::client::ClientApi> client_, capacites::Capacites capacites_,
                     QSize taille = {1280, 800}, const horloge::Horloge& horloge = horloge::systeme())
        : client(std::move(client_)),
          capacites(std::move(capacites_)) {
        marque.nom = QStringLiteral("Mirevo");
        cache = std::make_unique<cache::Cache>(dossier.chemin(), QStringLiteral("essai|profil"));
        file = std::make_unique<attente::FileDattente>(dossier.chemin(), QStringLiteral("essai|profil"), horloge);
        espace::OptionsEspace options;
        options.dossier = dossier.chemin();
        espace = std::make_unique<espace::Espace>(client.get(), &capacites, &marque, cache.get(), file.get(), nullptr,
                                                  nullptr, options);
        espace->setAttribute(Qt::WA_DontShowOnScreen);
        espace->resize(taille);
        espace->show();
        QApplication::setActiveWindow(espace.get());
        QApplication::processEvents();
        ecran = qobject_cast<ui::profil::EcranProfil*>(espace->ecran_de(QStringLiteral("profil")));
    }
    ~PosteDansLEspace() {
        espace.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        file->fermer();
    }

    // « Mon profil » opened from the menu: true when the profile screen came up.
    bool ouvrir() { return ecran && soutien::ouvrir_au_menu(*espace, QStringLiteral("profil")) == ecran; }
    QString bandeau() const { return ecran->bandeau->isVisible() ? ecran->bandeau->texte() : QString(); }
    template <class P> P* page() const {
        for (P* p : espace->findChildren<P*>())
            if (!p->est_finie()) return p;
        return nullptr;
    }
};

// The demo instance's capabilities, as the workstation reads them.
inline capacites::Capacites capacites_de(const soutien::InstanceDemo& instance) {
    api::client::ClientApi client(instance.racine_api());
    return capacites::depuis_reponse(client.get(QStringLiteral("/capacites/"), {}, false));
}

inline std::unique_ptr<api::client::ClientApi> connecte(const soutien::InstanceDemo& instance,
                                                        const QString& identifiant, const QString& mot_de_passe) {
    auto client = std::make_unique<api::client::ClientApi>(instance.racine_api());
    client->connecter(identifiant, mot_de_passe);
    return client;
}

// A click as a person gives it, once what was queued (widgets shown after a redraw) has run.
inline void cliquer(QAbstractButton* bouton) {
    ASSERT_NE(bouton, nullptr);
    QCoreApplication::processEvents();
    ASSERT_TRUE(bouton->isVisible()) << bouton->text().toStdString();
    QTest::mouseClick(bouton, Qt::LeftButton);
    QCoreApplication::processEvents();
}

// Types `texte` into an entry after emptying it with the keyboard.
inline void taper(QLineEdit* entree, const QString& texte) {
    ASSERT_NE(entree, nullptr);
    QTest::mouseClick(entree, Qt::LeftButton);
    QTest::keyClick(entree, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(entree, Qt::Key_Delete);
    QTest::keyClicks(entree, texte);
}

inline QString banniere(const modale::Page* page) {
    return page && page->bandeau->isVisible() ? page->bandeau->texte() : QString();
}

}  // namespace essai_profil
