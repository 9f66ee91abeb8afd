// CTest label: synchro
// One workstation against one demo instance, for the synchronisation tests: the client goes
// through a relay (cuts, gestures during a request, answers reworked), with the account's queue
// and mirror in a temporary folder, and a second door to the instance for the changes other
// people make on the server meanwhile.
#pragma once

#include "relais.h"

#include "api/client.h"
#include "api/envoi.h"
#include "socle/valeurs.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"
#include "synchro/synchro.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <memory>

namespace soutien_synchro {

// The queue and the mirror are both opened with this key and the same folder, so they serve one
// and the same account.
inline const QString COMPTE = QStringLiteral("127.0.0.1|demo");
inline const QString MATIERES = QStringLiteral("matieres");

// Members are built in the order they are declared, and that order matters: the client needs the
// instance's root and the relay's transport, while the queue and the mirror need the folder's
// path. Destruction runs backwards, so the queue and the mirror go before their folder, and the
// client before the relay.
struct Poste {
    // The body runs once every member is built, so this sign-in already goes through the relay.
    explicit Poste(soutien::OptionsInstance options = {}) : instance(std::move(options)) {
        client.connecter(instance.identifiant(), instance.mot_de_passe());
        jeton = instance.jeton();
    }

    soutien::InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    Relais relais;
    api::client::ClientApi client{instance.racine_api(), std::nullopt, relais.transport()};
    attente::FileDattente file{dossier.chemin(), COMPTE};
    miroir::Miroir miroir{dossier.chemin(), COMPTE};
    // Token for the direct calls to the instance, apart from the client's own. It is read once
    // here, so a test that expires the tokens must assign it again before it looks at the server.
    QString jeton;
    // Dates the gestures (the real clock when none).
    const horloge::Horloge* horloge = nullptr;

    // ---- gestures made on the workstation, as a screen makes them: the mirror row first ----

    api::envoi::Resultat creer(const QString& id, const Json& champs, bool essayer = false) {
        return creer_dans(MATIERES, id, champs, essayer);
    }
    api::envoi::Resultat modifier(const QString& id, const Json& champs, bool essayer = false) {
        return modifier_dans(MATIERES, id, champs, essayer);
    }
    api::envoi::Resultat supprimer(const QString& id, const Json& corps = Json::object(), bool essayer = false) {
        return supprimer_dans(MATIERES, id, corps, essayer);
    }

    // The same in any resource.
    api::envoi::Resultat creer_dans(const QString& ressource, const QString& id, const Json& champs,
                                    bool essayer = false) {
        // Work on a copy: the id given as argument wins over one in champs, and the same row then
        // goes to the mirror and into the request, so both sides know the record by one id.
        Json ligne = champs;
        ligne["id"] = json::utf8(id);
        // The last argument marks the row as local, which is what locale() finds until the
        // server's row replaces it.
        miroir.poser(ressource, std::vector<Json>{ligne}, true);
        // With essayer false the write stays in the queue until a replay. A test finds it there by
        // its key, such as "creer:m-a".
        return api::envoi::poser(client, file,
                                 {.libelle = libelle(ressource, "Nouvelle matière ", "Nouvel enregistrement ") + id,
                                  .methode = QStringLiteral("POST"),
                                  .url = synchro::PREFIXE_RESSOURCES + ressource + QLatin1Char('/'),
                                  .corps = ligne,
                                  .identifiant = QStringLiteral("creer:") + id,
                                  .ressource = ressource,
                                  .objet = id,
                                  .creation = true,
                                  .essayer = essayer,
                                  .horloge = horloge});
    }
    // Only the changed fields are sent, while the mirror row keeps the others. If the creation of
    // the same row is still waiting, the edit folds into it: the queue then holds one operation,
    // under "creer:" and not "modif:".
    api::envoi::Resultat modifier_dans(const QString& ressource, const QString& id, const Json& champs,
                                       bool essayer = false) {
        miroir.modifier_localement(ressource, id, champs);
        return api::envoi::poser(client, file,
                                 {.libelle = libelle(ressource, "Matière modifiée ", "Enregistrement modifié ") + id,
                                  .methode = QStringLiteral("PATCH"),
                                  .url = chemin(id, ressource),
                                  .corps = champs,
                                  .identifiant = QStringLiteral("modif:") + id,
                                  .ressource = ressource,
                                  .objet = id,
                                  .essayer = essayer,
                                  .horloge = horloge});
    }
    // The body can carry a condition such as si_inchange_depuis. Over a creation that was never
    // sent, the deletion cancels it and leaves the queue empty; once that creation has gone out,
    // even without an answer, a DELETE is queued.
    api::envoi::Resultat supprimer_dans(const QString& ressource, const QString& id, const Json& corps = Json::object(),
                                        bool essayer = false) {
        miroir.retirer(ressource, {id});
        return api::envoi::poser(client, file,
                                 {.libelle = libelle(ressource, "Matière supprimée ", "Enregistrement supprimé ") + id,
                                  .methode = QStringLiteral("DELETE"),
                                  .url = chemin(id, ressource),
                                  .corps = corps,
                                  .identifiant = QStringLiteral("suppr:") + id,
                                  .ressource = ressource,
                                  .objet = id,
                                  .essayer = essayer,
                                  .horloge = horloge});
    }

    // The closing slash keeps ids apart when a test searches the URLs: "/s1/" is not found in
    // "/s10/".
    static QString chemin(const QString& id, const QString& ressource = MATIERES) {
        return synchro::PREFIXE_RESSOURCES + ressource + QLatin1Char('/') + id + QLatin1Char('/');
    }
    static QString libelle(const QString& ressource, const char* matiere, const char* autre) {
        return QString::fromUtf8(ressource == MATIERES ? matiere : autre);
    }

    // ---- the server's side ----

    soutien::InstanceDemo::Reponse serveur(const QString& methode, const QString& chemin_api,
                                           const Json& corps = nullptr) const {
        // Goes straight to the instance, so the relay neither cuts nor counts it.
        return instance.appeler(methode, chemin_api, corps, jeton);
    }
    // The row as the server has it, null when it has none.
    Json ligne_serveur(const QString& id, const QString& ressource = MATIERES) const {
        const auto r = instance.appeler(
            QStringLiteral("GET"), synchro::PREFIXE_RESSOURCES + ressource + QLatin1Char('/') + id + QLatin1Char('/'),
            nullptr, jeton);
        // A refused token gives null too, so jeton must be current before null is read as an
        // absent row.
        return r.statut == 200 ? r.json : Json();
    }
    // Every row of the resource on the server, by id.
    std::map<QString, Json> serveur_entier(const QString& ressource = MATIERES) const {
        std::map<QString, Json> r;
        QString chemin_api = synchro::PREFIXE_RESSOURCES + ressource + QStringLiteral("/?taille=1000");
        while (!chemin_api.isEmpty()) {
            const auto rep = instance.appeler(QStringLiteral("GET"), chemin_api, nullptr, jeton);
            // Ids must be JSON strings here, as get throws on a number.
            for (const Json& l : rep.json["results"]) r[json::qstring(l["id"].get<std::string>())] = l;
            const QString suivante = valeurs::texte_de(rep.json, "next");
            // The next page comes as a full URL but appeler takes a path, so the root is cut off:
            // with a root of 28 characters, the first 28 go. An empty "next", or one under another
            // root, ends the loop.
            chemin_api =
                suivante.startsWith(instance.racine_api()) ? suivante.mid(instance.racine_api().size()) : QString();
        }
        return r;
    }
    // Every mirror row of the resource, by id.
    std::map<QString, Json> miroir_entier(const QString& ressource = MATIERES) {
        // Same shape as serveur_entier(), so the two maps can be compared directly.
        std::map<QString, Json> r;
        for (const Json& l : miroir.lister(ressource)) r[json::qstring(l["id"].get<std::string>())] = l;
        return r;
    }
    // False for a row in the server's state and also for one missing from the mirror; read the row
    // as well to tell them apart.
    bool locale(const QString& id, const QString& ressource = MATIERES) {
        for (const Json& l : miroir.locaux(ressource)) {
            if (valeurs::texte_de(l, "id") == id) return true;
        }
        return false;
    }
};

// Keeps the order of the operations, so a test can check what is left and in which order it will
// go.
inline QStringList identifiants(const std::vector<attente::Operation>& ops) {
    QStringList r;
    for (const auto& op : ops) r << op.identifiant;
    return r;
}

}  // namespace soutien_synchro
