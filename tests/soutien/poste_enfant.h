// The workstation of a child program (tests/soutien/enfant.h) that a test cuts in the middle of a
// gesture: an account signed in to the instance at `racine` on the data folder `dossier`, its
// stores (read cache, write queue, and the mirror pulled once when asked), a whole workspace shown
// on them, the synchronisation of its opening let to end. The child writes what it typed to a marker file
// its test reads, waits for the test's go, makes its last gesture, then turns its event loop until
// the test ends it.
#pragma once

#include "api/capacites.h"
#include "api/client.h"
#include "api/enseignant.h"
#include "api/instance.h"
#include "socle/json.h"
#include "soutien/attente.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/postes_des_commandes.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "stockage/miroir.h"
#include "synchro/synchro.h"
#include "ui/cadre/espace.h"
#include "ui/ressource/ressource.h"

#include <QApplication>
#include <QFile>
#include <QString>
#include <QThread>

#include <memory>

namespace soutien {

struct PosteEnfant {
    api::client::ClientApi client;
    capacites::Capacites capacites;
    api::enseignant::Compte compte;
    QString cle;  // the key of the account's stores in the data folder
    api::instance::Marque marque;
    std::unique_ptr<cache::Cache> cache;
    std::unique_ptr<miroir::Miroir> miroir;
    std::unique_ptr<attente::FileDattente> file;
    std::unique_ptr<espace::Espace> espace;

    PosteEnfant(const QString& racine, const QString& dossier, const QString& identifiant, const QString& mot_de_passe,
                bool avec_miroir = true)
        : client(racine) {
        ressource::poser_le_dossier_de_configuration(dossier);
        client.connecter(identifiant, mot_de_passe);
        capacites = capacites::depuis_reponse(client.get(QStringLiteral("/capacites/"), {}, false));
        compte = api::enseignant::Compte::depuis(client.get(QStringLiteral("/moi/")));
        cle = QStringLiteral("demo|") + compte.identifiant;
        marque.nom = QStringLiteral("Mirevo");
        cache = std::make_unique<cache::Cache>(dossier, cle);
        if (avec_miroir) {
            miroir = std::make_unique<miroir::Miroir>(dossier, cle);
            synchro::tirer(client, *miroir, essai_commandes::servies_a(capacites, compte));
        }
        file = std::make_unique<attente::FileDattente>(dossier, cle);
        espace::OptionsEspace options;
        options.dossier = dossier;
        espace = std::make_unique<espace::Espace>(&client, &capacites, &marque, cache.get(), file.get(), miroir.get(),
                                                  nullptr, options);
        essai_commandes::montrer(*espace);
        // Without a mirror, the workspace has nothing to catch up on at its opening.
        if (miroir) parcours::synchro_de_l_ouverture_finie(*espace);
    }
    PosteEnfant(const PosteEnfant&) = delete;
    PosteEnfant& operator=(const PosteEnfant&) = delete;
};

// Writes `contenu` to `fichier` whole (through a file renamed over it): a reader never sees half.
inline void ecrire_le_repere(const QString& fichier, const Json& contenu) {
    QFile f(fichier + QStringLiteral(".tmp"));
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(json::octets(json::compact(contenu)));
    f.close();
    QFile::rename(fichier + QStringLiteral(".tmp"), fichier);
}

// Whether the test's go (the file `go`) came within four minutes, the event loop turning.
inline bool attendre_le_go(const QString& go) {
    return attendre([&] { return QFile::exists(go); }, 240000);
}

// The event loop turned until the test ends the program.
[[noreturn]] inline void tourner_jusqu_a_la_fin() {
    for (;;) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

}  // namespace soutien
