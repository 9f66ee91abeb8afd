// The workstations of the command tests. `Demo`: the head of the demo school signed in to
// mirevo-instance, with a mirror pulled once for the whole executable, and a fresh workspace on
// it for each test (no write queue, so that no synchronisation runs beside the test). `Hors`: an
// account of one school read from the read cache, its client getting no answer, with a write
// queue and a small mirror, as after an offline opening.
#pragma once

#include "api/capacites.h"
#include "api/client.h"
#include "api/enseignant.h"
#include "api/instance.h"
#include "catalogue/ressources.h"
#include "reglages.h"
#include "socle/erreurs.h"
#include "socle/json.h"
#include "socle/valeurs.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "stockage/miroir.h"
#include "synchro/synchro.h"
#include "ui/cadre/espace.h"
#include "ui/cadre/recherche.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include <memory>

// Exported by Qt's GUI library: offers a key press to the shortcuts first, as a typed key is.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace essai_commandes {

// A key typed while `cible` has the keyboard: the shortcuts first, then the widget when none
// took it. True when a shortcut took it.
inline bool taper(QWidget* cible, int touche, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& texte = {}) {
    const bool pris = qt_sendShortcutOverrideEvent(cible, 0, touche, mods, texte, false, 1);
    if (!pris) {
        QKeyEvent presse(QEvent::KeyPress, touche, mods, texte);
        QApplication::sendEvent(cible, &presse);
        QKeyEvent relache(QEvent::KeyRelease, touche, mods, texte);
        QApplication::sendEvent(cible, &relache);
    }
    qt_sendShortcutOverrideEvent(cible, 0, Qt::Key_F35, Qt::NoModifier, QString(), false, 1);
    return pris;
}

// Shows the workspace offscreen as the active window.
inline void montrer(espace::Espace& e) {
    e.setAttribute(Qt::WA_DontShowOnScreen);
    e.resize(1280, 800);
    e.show();
    QApplication::setActiveWindow(&e);
    QApplication::processEvents();
}

// What the status bar says in its middle part (an announcement while it lasts).
inline QString annonce(const espace::Espace& e) { return e.barre->zone_contexte()->text(); }

inline soutien::InstanceDemo& instance() {
    static soutien::InstanceDemo demo;
    return demo;
}

// The resources the server serves that the account's rights let it read: what its first
// download pulls.
inline QStringList servies_a(const capacites::Capacites& capacites, const api::enseignant::Compte& compte) {
    ressources::Droits droits;
    if (compte.droits) droits = QStringList(compte.droits->cbegin(), compte.droits->cend());
    QStringList servies;
    for (const ressources::Ressource* r : ressources::disponibles(capacites.ressources, droits)) servies << r->nom;
    return servies;
}

struct Demo {
    soutien::DossierTemporaire dossier;
    std::unique_ptr<api::client::ClientApi> client;
    capacites::Capacites capacites;
    api::instance::Marque marque;
    std::unique_ptr<cache::Cache> cache;
    std::unique_ptr<miroir::Miroir> miroir;
    api::enseignant::Compte compte;

    explicit Demo(const QString& identifiant = {}, const QString& mot_de_passe = {}, bool tirer = true) {
        soutien::InstanceDemo& i = instance();
        i.poser_taille_page(1000);
        ressource::poser_le_dossier_de_configuration(dossier.chemin());
        client = std::make_unique<api::client::ClientApi>(i.racine_api());
        client->connecter(identifiant.isEmpty() ? i.identifiant() : identifiant,
                          mot_de_passe.isEmpty() ? i.mot_de_passe() : mot_de_passe);
        capacites = capacites::depuis_reponse(client->get(QStringLiteral("/capacites/"), {}, false));
        compte = api::enseignant::Compte::depuis(client->get(QStringLiteral("/moi/")));
        marque.nom = QStringLiteral("Mirevo");
        const QString cle = QStringLiteral("demo|") + compte.identifiant;
        cache = std::make_unique<cache::Cache>(dossier.chemin(), cle);
        if (!tirer) return;
        miroir = std::make_unique<miroir::Miroir>(dossier.chemin(), cle);
        const synchro::Rapport rapport = synchro::tirer(*client, *miroir, servies_a(capacites, compte));
        if (!rapport.erreurs.isEmpty()) throw Erreur(rapport.erreurs.join(QLatin1Char('\n')));
    }
    ~Demo() {
        if (miroir) miroir->fermer();
        ressource::poser_le_dossier_de_configuration(QString());
    }

    // A new workspace on these stores; with a write queue, the workspace synchronises as it does.
    std::unique_ptr<espace::Espace> espace(attente::FileDattente* file = nullptr) {
        espace::OptionsEspace options;
        options.dossier = dossier.chemin();
        return std::make_unique<espace::Espace>(client.get(), &capacites, &marque, cache.get(), file, miroir.get(),
                                                nullptr, options);
    }
    // The key of this account's stores on the workstation.
    QString cle() const { return QStringLiteral("demo|") + compte.identifiant; }
};

// The head of the demo school, pulled once.
inline Demo& direction() {
    static Demo d;
    return d;
}

inline const QString RACINE_HORS = QStringLiteral("http://127.0.0.1:9/api/v1");
inline const QString COMPTE_HORS = QStringLiteral("https://ecole.test|amina");

struct Hors {
    soutien::DossierTemporaire dossier;
    std::unique_ptr<api::client::ClientApi> client;
    capacites::Capacites capacites;
    api::instance::Marque marque;
    std::unique_ptr<cache::Cache> cache;
    std::unique_ptr<attente::FileDattente> file;
    std::unique_ptr<miroir::Miroir> miroir;

    Hors() {
        ressource::poser_le_dossier_de_configuration(dossier.chemin());
        client = std::make_unique<api::client::ClientApi>(RACINE_HORS, std::nullopt,
                                                          [](const api::client::Requete&) -> api::client::Reponse {
                                                              throw HorsLigne(QStringLiteral("Connexion refusée."));
                                                          });
        capacites.revision = 40;
        capacites.ressources = {QStringLiteral("eleves"), QStringLiteral("classes"), QStringLiteral("ecoles")};
        const Json moi = Json::parse(R"({
            "utilisateur": {"first_name": "Amina", "last_name": "Diallo", "username": "amina", "role": "direction"},
            "ecoles": [{"id": "1", "nom": "Lycée Senghor"}],
            "navigation": [
                {"code": "accueil", "libelle": "Accueil", "icone": "maison"},
                {"code": "profil", "libelle": "Profil", "icone": "personne"}
            ]
        })");
        cache = std::make_unique<cache::Cache>(dossier.chemin(), COMPTE_HORS);
        cache->poser(RACINE_HORS, QStringLiteral("/moi/"), moi);
        file = std::make_unique<attente::FileDattente>(dossier.chemin(), COMPTE_HORS);
        miroir = std::make_unique<miroir::Miroir>(dossier.chemin(), COMPTE_HORS);
        miroir->poser_profil(moi);
        miroir->poser(QStringLiteral("eleves"),
                      Json::parse(R"([{"id": 11, "nom": "Ba", "nom_complet": "Awa Ba", "ecole": 1}])"));
        miroir->poser(QStringLiteral("ecoles"), Json::parse(R"([{"id": 1, "nom": "Lycée Senghor", "cycles": []}])"));
    }
    ~Hors() {
        if (file) file->fermer();
        if (miroir) miroir->fermer();
        ressource::poser_le_dossier_de_configuration(QString());
    }

    std::unique_ptr<espace::Espace> espace() {
        espace::OptionsEspace options;
        options.dossier = dossier.chemin();
        return std::make_unique<espace::Espace>(client.get(), &capacites, &marque, cache.get(), file.get(),
                                                miroir.get(), nullptr, options);
    }
};

}  // namespace essai_commandes
