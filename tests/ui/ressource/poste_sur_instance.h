// CTest label: enregistrement
// One workstation signed in on the demo instance of the resource screens' tests: its client, its
// mirror pulled from the instance, its queue, and its workspace shown, whose lists the tests open
// from the menu or the palette. Each label's tests say which resources the mirror pulls and
// whether the workspace views the account's first school when it is made.
#pragma once

#include "soutien/ressource_sur_miroir.h"

#include "api/client.h"
#include "api/enseignant.h"
#include "soutien/espace_ouvert.h"
#include "soutien/gestes_cadre.h"
#include "soutien/gestes_formulaire.h"
#include "soutien/instance_demo.h"
#include "stockage/attente.h"
#include "synchro/synchro.h"

#include <QSize>
#include <QStringList>

#include <memory>

namespace essai_ressource {

// The demo instance of a test program, started at its first use.
inline soutien::InstanceDemo& demo() {
    static soutien::InstanceDemo instance;
    return instance;
}

struct PosteSurInstance {
    Banc banc;
    std::unique_ptr<api::client::ClientApi> client;
    api::enseignant::Compte compte;
    std::unique_ptr<attente::FileDattente> file;
    std::unique_ptr<soutien::EspaceOuvert> espace;
    QStringList tirees;  // the resources the mirror pulls
    bool voir_l_ecole;   // the workspace views the account's first school when it is made

    PosteSurInstance(QStringList tirees_, bool voir_l_ecole_, const QString& identifiant, const QString& mot_de_passe)
        : tirees(std::move(tirees_)),
          voir_l_ecole(voir_l_ecole_) {
        soutien::InstanceDemo& instance = demo();
        client = std::make_unique<api::client::ClientApi>(instance.racine_api());
        client->connecter(identifiant.isEmpty() ? instance.identifiant() : identifiant,
                          mot_de_passe.isEmpty() ? instance.mot_de_passe() : mot_de_passe);
        compte = api::enseignant::Compte::depuis(client->get(QStringLiteral("/moi/")));
        file = std::make_unique<attente::FileDattente>(banc.dossier.chemin(), COMPTE);
    }
    ~PosteSurInstance() { espace.reset(); }
    PosteSurInstance(const PosteSurInstance&) = delete;
    PosteSurInstance& operator=(const PosteSurInstance&) = delete;

    void tirer() { synchro::tirer(*client, *banc.miroir, tirees); }
    // The workspace over `miroir` (this workstation's own by default), made at the first call.
    espace::Espace& poste(miroir::Miroir* miroir = nullptr) {
        if (!espace) {
            espace = std::make_unique<soutien::EspaceOuvert>(client.get(), nullptr, miroir ? miroir : banc.miroir.get(),
                                                             banc.dossier.chemin(), QSize(1280, 800));
            if (voir_l_ecole && espace->e->selecteur) soutien::prendre_la_donnee(espace->e->selecteur, ecole());
        }
        return *espace->e;
    }
    // The list of `nom` opened from the workspace, its load over. The account's queue is handed
    // to the screen alone: no synchronisation runs beside the test, which replays the queue itself.
    ressource::EcranRessource* ecran(const QString& nom) {
        ressource::EcranRessource* e = soutien::ouvrir_la_liste(poste(), nom);
        if (e) e->file = file.get();
        return e;
    }
    QString ecole() const { return compte.ecoles.value(0).id; }
};

}  // namespace essai_ressource
