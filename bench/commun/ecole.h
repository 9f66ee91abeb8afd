// A large school as the demo instance serves it, read by the workstation: the instance started on
// N pupils (`banc::Instance`), the demonstration account signed in, and every resource it may read
// pulled into a mirror of its own by the workstation's own first download (the snapshot stream
// when the instance serves it, then the paged pull of what it left), so that a benchmark measures
// the rows the real data has (their shape, their years, their sizes), never rows made by hand. Also: a replaying
// transport (the server's answers recorded once, then given back at once, so that a measure counts the workstation's
// own work after the answers), and the process's resident memory.
#pragma once

#include "api/annees.h"
#include "api/capacites.h"
#include "api/client.h"
#include "api/enseignant.h"
#include "catalogue/ressources.h"
#include "instance.h"
#include "socle/erreurs.h"
#include "stockage/cache.h"
#include "stockage/config.h"
#include "stockage/miroir.h"
#include "synchro/instantane.h"
#include "synchro/synchro.h"

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace banc {

// Resident memory of this process, in MiB: now (VmRSS) and its peak since the last `oublier_le_pic`.
inline double memoire_mib(const char* cle = "VmRSS:") {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& ligne : f.readAll().split('\n'))
        if (ligne.startsWith(cle))
            return ligne.mid(static_cast<int>(std::strlen(cle))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}
inline double pic_mib() { return memoire_mib("VmHWM:"); }
// Sets the peak back to the present resident size (Linux: "5" into clear_refs).
inline void oublier_le_pic() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// The server's answers, recorded at their first request and given back at once afterwards
// (`enregistrer` false: a request never recorded has no answer).
struct Rejeu {
    std::shared_ptr<api::client::Http> http = std::make_shared<api::client::Http>();
    std::shared_ptr<std::map<QString, api::client::Reponse>> gardees =
        std::make_shared<std::map<QString, api::client::Reponse>>();
    std::shared_ptr<bool> enregistrer = std::make_shared<bool>(true);

    api::client::Reponse operator()(const api::client::Requete& r) const {
        const QString cle = r.methode + QLatin1Char(' ') + r.url;
        if (const auto it = gardees->find(cle); it != gardees->end()) return it->second;
        if (!*enregistrer) throw HorsLigne(QStringLiteral("Réponse non enregistrée : ") + cle);
        api::client::Options o;
        o.entetes = r.entetes;
        api::client::Reponse rep = api::client::recevoir(*http, r.methode, r.url, api::client::PLAFOND_JSON, o);
        (*gardees)[cle] = rep;
        return rep;
    }
};

class Ecole {
public:
    explicit Ecole(int eleves, std::function<void()> preparer = {}) : instance(eleves, std::move(preparer)) {
        if (!instance.pret()) throw Erreur(QStringLiteral("L'instance de démonstration n'a pas démarré."));
        client = std::make_unique<api::client::ClientApi>(instance.racine());
        client->connecter(config::DEMO_IDENTIFIANT, config::DEMO_MOT_DE_PASSE);
        capacites = capacites::depuis_reponse(client->get(QStringLiteral("/capacites/"), {}, false));
        compte = api::enseignant::Compte::depuis(client->get(QStringLiteral("/moi/")));
        cle = QStringLiteral("banc|") + compte.identifiant;
        cache = std::make_unique<cache::Cache>(dossier.path(), cle);
        miroir = std::make_unique<miroir::Miroir>(dossier.path(), cle);
        ressources::Droits droits;
        if (compte.droits) droits = QStringList(compte.droits->cbegin(), compte.droits->cend());
        for (const ressources::Ressource* r : ressources::disponibles(capacites.ressources, droits)) servies << r->nom;
        const auto t0 = std::chrono::steady_clock::now();
        // As the workstation's first download does: the stream of the instance's plan, then the
        // pages of whatever it did not bring.
        synchro::Rapport rapport;
        if (capacites.sert(instantane::FONCTION))
            synchro::par_instantane(*client, *miroir, capacites.ressources, rapport);
        synchro::tirer(*client, *miroir, servies, &rapport);
        tirage_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (!rapport.erreurs.isEmpty()) throw Erreur(rapport.erreurs.join(QLatin1Char('\n')));
        regarder_l_annee_ouverte(*client);
        std::fprintf(stderr, "[école de démonstration] %d élèves demandés, %lld dans le miroir, tirage %.0f ms\n",
                     eleves, miroir->compter(QStringLiteral("eleves")), tirage_ms);
    }

    // The school year a workspace views at its opening, set on `c` (the whole scope viewed).
    void regarder_l_annee_ouverte(api::client::ClientApi& c) {
        const std::vector<Json> lignes = miroir->lister(QStringLiteral("annees-scolaires"));
        c.annee = annees::par_defaut(annees::regardables(lignes, c.ecole), lignes);
    }

    // A client on this sign-in whose answers are those `rejeu` recorded (or records).
    std::unique_ptr<api::client::ClientApi> client_rejoue(const Rejeu& rejeu) {
        auto c = std::make_unique<api::client::ClientApi>(instance.racine(), std::nullopt, rejeu);
        c->poser_jetons(*client->jetons());
        c->annee = client->annee;
        c->ecole = client->ecole;
        return c;
    }

    // The viewed year's identifiers (empty: every year).
    QStringList annees() const { return annees::ids(*client).value_or(QStringList()); }

    QTemporaryDir dossier;
    Instance instance;
    std::unique_ptr<api::client::ClientApi> client;
    capacites::Capacites capacites;
    api::enseignant::Compte compte;
    QString cle;
    std::unique_ptr<cache::Cache> cache;
    std::unique_ptr<miroir::Miroir> miroir;
    QStringList servies;
    double tirage_ms = 0;
};

}  // namespace banc
