// CTest label: navigation
// The workspace of one account over a mirror fixture and a stored profile: the client gets no
// answer from the server, so the person is read from the read cache, as after an offline
// opening; the mirror holds two schools, one pupil in each, and one LMD cycle.
#pragma once

#include "api/capacites.h"
#include "api/client.h"
#include "api/instance.h"
#include "socle/erreurs.h"
#include "socle/json.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "stockage/config.h"
#include "stockage/miroir.h"
#include "ui/cadre/chargement.h"
#include "ui/cadre/espace.h"

#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <memory>

namespace navigation_tests {

inline const QString RACINE = QStringLiteral("http://127.0.0.1:9/api/v1");
inline const QString COMPTE = QStringLiteral("https://ecole.test|amina");

// The /moi/ answer kept on the workstation: one school, no rights sent (everything shown).
inline Json profil() {
    return Json::parse(R"({
        "utilisateur": {"first_name": "Amina", "last_name": "Diallo", "username": "amina", "role": "direction"},
        "ecoles": [{"id": "1", "nom": "Lycée Senghor"}],
        "navigation": [
            {"code": "accueil", "libelle": "Accueil", "icone": "maison"},
            {"code": "eleves", "libelle": "Élèves", "icone": "personnes"},
            {"code": "profil", "libelle": "Profil", "icone": "personne"}
        ]
    })");
}

class Banc {
public:
    Banc() {
        client = std::make_unique<api::client::ClientApi>(
            RACINE, std::nullopt, [this](const api::client::Requete&) -> api::client::Reponse {
                // Held, the synchronisation's own requests wait until the bench lets them go (or
                // the thread is asked to stop): its end cannot slip in before the test looks.
                if (retenir_la_synchro && qobject_cast<chargement::Synchronisation*>(QThread::currentThread())) {
                    QDeadlineTimer limite(30000);
                    while (!liberee && !limite.hasExpired() && !QThread::currentThread()->isInterruptionRequested())
                        QThread::msleep(5);
                }
                throw HorsLigne(QStringLiteral("Connexion refusée."));
            });
        capacites.revision = 40;
        capacites.ressources = {QStringLiteral("eleves"), QStringLiteral("classes"), QStringLiteral("cycles"),
                                QStringLiteral("seuils-passage"), QStringLiteral("ecoles")};
        marque.nom = QStringLiteral("Mirevo");
    }

    // Stores the profile and fills the mirror (when asked), as the first download left them.
    void remplir(bool avec_miroir = true, const Json& moi = profil()) {
        cache = std::make_unique<cache::Cache>(dossier.chemin(), COMPTE);
        cache->poser(RACINE, QStringLiteral("/moi/"), moi);
        file = std::make_unique<attente::FileDattente>(dossier.chemin(), COMPTE);
        if (!avec_miroir) return;
        miroir = std::make_unique<miroir::Miroir>(dossier.chemin(), COMPTE);
        miroir->poser_profil(moi);
        miroir->poser(QStringLiteral("eleves"),
                      Json::parse(R"([{"id": 11, "nom": "Ba", "nom_complet": "Awa Ba", "ecole": 1},
                                      {"id": 22, "nom": "Sy", "nom_complet": "Omar Sy", "ecole": 2}])"));
        miroir->poser(QStringLiteral("cycles"), Json::parse(R"([{"id": 5, "nom": "Licence", "organisation": "lmd"}])"));
        miroir->poser(QStringLiteral("ecoles"), Json::parse(R"([{"id": 1, "nom": "Lycée Senghor", "cycles": []},
                                                                {"id": 2, "nom": "Université", "cycles": ["5"]}])"));
    }

    // A held synchronisation is let go, and every kept thread ended, before the client goes.
    ~Banc() {
        liberee = true;
        chargement::arreter_tous();
    }

    std::unique_ptr<espace::Espace> construire(espace::OptionsEspace options = {}) {
        options.dossier = dossier.chemin();
        return std::make_unique<espace::Espace>(client.get(), &capacites, &marque, cache.get(), file.get(),
                                                miroir.get(), nullptr, std::move(options));
    }

    std::atomic<bool> retenir_la_synchro{false};
    std::atomic<bool> liberee{false};
    soutien::DossierTemporaire dossier;
    std::unique_ptr<api::client::ClientApi> client;
    capacites::Capacites capacites;
    api::instance::Marque marque;
    std::unique_ptr<cache::Cache> cache;
    std::unique_ptr<attente::FileDattente> file;
    std::unique_ptr<miroir::Miroir> miroir;
};

}  // namespace navigation_tests
