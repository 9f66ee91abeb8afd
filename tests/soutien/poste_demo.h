// A workstation against the demo instance: the resource screens' bench, a client signed in to the
// instance with the account's rights, its queue of writes, a client toward a server that never
// answers, the resources the tests need pulled into the mirror, and the account's workspace over
// that mirror, where its screens are opened as a person opens them.
#pragma once

#include "soutien/ressource_sur_miroir.h"

#include "api/client.h"
#include "api/enseignant.h"
#include "soutien/espace_ouvert.h"
#include "soutien/instance_demo.h"
#include "stockage/attente.h"
#include "synchro/synchro.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

namespace essai_ressource {

// The demo instance, started once for the whole test program.
inline soutien::InstanceDemo& demo() {
    static soutien::InstanceDemo instance;
    return instance;
}

struct PosteDemo {
    Banc banc;
    api::client::ClientApi client{demo().racine_api()};
    api::client::ClientApi hors{QStringLiteral("http://127.0.0.1:1/api/v1"),
                                api::client::Jetons(QStringLiteral("a"), QStringLiteral("r"))};
    api::enseignant::Compte compte;
    attente::FileDattente file{banc.dossier.chemin(), COMPTE};
    // The account's workspace, made by the first list opened.
    std::unique_ptr<soutien::EspaceOuvert> bureau;

    // No resources: the test pulls what it needs itself.
    explicit PosteDemo(const QStringList& ressources, const QString& identifiant = demo().identifiant(),
                       const QString& mot = demo().mot_de_passe()) {
        client.connecter(identifiant, mot);
        compte = api::enseignant::Compte::depuis(client.get(QStringLiteral("/moi/")));
        if (!ressources.isEmpty()) synchro::tirer(client, *banc.miroir, ressources);
    }
    ~PosteDemo() { bureau.reset(); }
    PosteDemo(const PosteDemo&) = delete;
    PosteDemo& operator=(const PosteDemo&) = delete;

    // The list of a catalogue entry opened from the rail of the account's workspace, or else from
    // its palette, its rows shown; null when it did not open. The workspace, made at the first
    // call over this workstation's mirror, is built without a write queue, so that no
    // synchronisation runs beside the test: the list is handed this workstation's queue, as a
    // workspace with one hands it.
    ressource::EcranRessource* ouvrir(const QString& nom, QSize taille = QSize(1280, 800)) {
        if (!bureau)
            bureau = std::make_unique<soutien::EspaceOuvert>(&client, nullptr, banc.miroir.get(), banc.dossier.chemin(),
                                                             taille);
        ressource::EcranRessource* liste = soutien::ouvrir_la_liste(*bureau->e, nom);
        if (liste) liste->file = &file;
        return liste;
    }
};

}  // namespace essai_ressource
