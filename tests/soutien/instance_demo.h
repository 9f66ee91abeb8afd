// A demo instance for one test: `mirevo-instance` started on a free port of 127.0.0.1 with a
// fresh base in a temporary folder, ready when the constructor returns (its health address
// answers), stopped by the destructor; it can be stopped and started again on the same port and
// the same base. Its control addresses are open, so that a test can
// switch faults on and off, move the instance's clock forward or expire the access tokens.
#pragma once

#include "api/client.h"
#include "socle/json.h"
#include "soutien.h"
#include "stockage/config.h"

#include <QByteArray>
#include <QDateTime>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace soutien {

struct OptionsInstance {
    QString identifiant = config::DEMO_IDENTIFIANT;  // the build's demonstration account
    QString mot_de_passe = config::DEMO_MOT_DE_PASSE;
    int eleves = 0;         // 0: the demo school (240 pupils); N: a school of N pupils
    int duree_jeton_s = 0;  // 0: the instance's default (900 s)
    int latence_ms = 0;     // faults from the start (they can be changed later)
    double panne_5xx = 0.0;
    double coupure = 0.0;
    std::optional<quint64> graine;
    QStringList autres;  // any other argument of the command line
};

class InstanceDemo {
public:
    // Throws Erreur when the instance does not start or does not answer in time (four minutes from a
    // seeded copy, longer when it seeds a school).
    explicit InstanceDemo(OptionsInstance options = {});
    ~InstanceDemo();
    InstanceDemo(const InstanceDemo&) = delete;
    InstanceDemo& operator=(const InstanceDemo&) = delete;

    int port() const { return port_; }
    // The instance's process (0 when it is not running).
    qint64 pid() const { return processus_.processId(); }
    QString adresse() const;     // "http://127.0.0.1:<port>"
    QString racine_api() const;  // adresse() + "/api/v1"
    const QString& identifiant() const { return options_.identifiant; }
    const QString& mot_de_passe() const { return options_.mot_de_passe; }
    QString base() const;  // the instance's SQLite file

    // One request under /api/v1 (`chemin` such as "/ressources/eleves/?taille=5"), with a JSON
    // body unless `corps` is null, and the bearer token when given. `statut` 0: no answer.
    struct Reponse {
        int statut = 0;
        QByteArray corps;
        Json json;  // the body decoded, null when it is not JSON
    };
    Reponse appeler(const QString& methode, const QString& chemin, const Json& corps = nullptr,
                    const QString& jeton = {}) const;
    // Signs in with the demonstration account: {access, refresh}. Throws Erreur on failure.
    Json connexion() const;
    // The same with another account of the instance.
    Json connexion(const QString& identifiant, const QString& mot_de_passe) const;
    // The access token of a new sign-in (of the demonstration account, or of another one).
    QString jeton() const;
    QString jeton(const QString& identifiant, const QString& mot_de_passe) const;
    // The first 1,000 rows of a resource as the demonstration account reads them.
    std::vector<Json> lignes(const QString& ressource) const;

    // The fault switches from now on.
    void poser_pannes(int latence_ms, double panne_5xx, double coupure) const;
    // The rows of a list page when the request names no size (100 at the start).
    void poser_taille_page(int lignes) const;
    // From now on the snapshot stream drops its connection after `lignes` lines (0: never), or
    // right after the first batch of `ressource` (empty: never); the other switches go off.
    void couper_l_instantane(int lignes, const QString& ressource = {}) const;
    // From now on the instance ends itself by SIGKILL once it applied the next write named by the
    // workstation, before that write is committed with its name and answered; the other switches
    // go off. `redemarrer` brings it back on its base.
    void finir_apres_la_prochaine_ecriture() const;
    // The instance's clock jumps forward (tokens expire without waiting).
    void avancer_horloge(qint64 ms) const;
    // The instance's clock now (UTC).
    QDateTime horloge() const;
    // Every access token issued so far expires now.
    void expirer_les_jetons() const;
    // From now on the `rang`-th write (creation, change or deletion) of `ressource` is refused
    // with 400 and `detail` (empty: a sentence of the instance); rank 0 takes the switch away.
    void refuser_l_ecriture(const QString& ressource, int rang, const QString& detail = {}) const;
    // Makes an account at /pilotage/comptes/ ({"identifiant", "mot_de_passe", "droits" (absent:
    // none declared), "ecoles" (absent: every school)}) and returns its profile.
    Json creer_compte(const Json& corps) const;
    // Every road of the instance's API as « METHOD /motif/ » (« PATCH /ressources/{nom}/{id}/ »),
    // from its own route table (/pilotage/routes/).
    std::vector<std::string> routes() const;
    // The API requests the instance is answering now (to wait, by polling, for one to be held
    // by a simulated latency).
    int requetes_en_cours() const;
    // The API requests the instance has received since it started (-1 when it does not answer).
    long long requetes_servies() const;

    // Stops the instance (SIGTERM, then SIGKILL after 10 s) and returns its exit code (-1 when
    // it crashed or had to be killed). Called by the destructor when still running.
    int arreter();
    // Stops the instance when it runs, then starts it again with the same command line on the
    // same port and the same base (rows, accounts and tokens kept), ready when it returns. The
    // switches set since the start (faults, page size, clock) are those of the command line
    // again. Throws Erreur when it does not come back within 60 seconds.
    void redemarrer();

private:
    void piloter(const QString& chemin, const Json& corps) const;

    DossierTemporaire dossier_;
    OptionsInstance options_;
    QProcess processus_;
    QStringList arguments_;  // the command line of the start, but the port
    int port_ = 0;
};

// A client of the instance signed in with that account.
inline api::client::ClientApi connecte(const InstanceDemo& instance, const QString& identifiant,
                                       const QString& mot_de_passe) {
    api::client::ClientApi client(instance.racine_api());
    client.connecter(identifiant, mot_de_passe);
    return client;
}

// The first class of a year not closed, as `jeton` reads the classes (null when none): a closed
// year's class takes no new pupil.
Json classe_ouverte(const InstanceDemo& instance, const QString& jeton);

}  // namespace soutien
