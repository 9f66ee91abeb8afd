// Background threads of the interface: the first download of a school into an empty mirror and
// its screen, the everyday synchronisation (push the queue, pull what changed), the registry that
// keeps every running background thread (first download, synchronisation, thumbnails) alive until
// it has finished, and the stops that run before whatever carries them is destroyed.
//
// The threads never touch a widget: each opens its own connections to the local base and works
// with its own copy of the API client; they report by signals, delivered queued on the window
// thread in emission order. The component logs under "mirevo_bureau.synchro".
#pragma once

#include "api/client.h"
#include "horloge.h"
#include "journal.h"
#include "synchro.h"

#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWidget>

#include <atomic>

class QLabel;
class QProgressBar;
class QPushButton;

namespace attente {
class FileDattente;
}
namespace miroir {
class Miroir;
}

Q_DECLARE_METATYPE(synchro::Rapport)

namespace chargement {

// Most passes of paged pulls in one first download.
inline constexpr int MAX_TOURS = 50;
// Longest wait for the workspace to start listening before a handed-over download concludes.
inline constexpr double ATTENTE_DE_LA_REPRISE_SECONDES = 60.0;

// The label of a resource: the catalogue's title, or the name with "-" as spaces, first letter
// upper case and the rest lower case.
QString libelle_de(const QString& ressource);

// ---- The registry of kept threads ----------------------------------------------------------

// Keeps `fil`, handed over right after its construction, until it has finished; it is then
// deleted later on the window thread. Returns `fil`. Window thread only.
QThread* garder(QThread* fil);
template <class T>
T* garder(T* fil) {
    garder(static_cast<QThread*>(fil));
    return fil;
}

// Whether the thread runs: false for an absent or already destroyed thread.
bool en_cours(const QPointer<QThread>& fil);

// Asks the thread to stop (an interruption request) and waits for it up to `delai_ms`; nothing
// for an absent, destroyed or finished thread. A thread that does not stop in time stays kept.
void arreter(const QPointer<QThread>& fil, int delai_ms = 5000);

// The same, one after the other, for every kept thread. Window thread only.
void arreter_tous(int delai_ms = 5000);

// ---- The first download --------------------------------------------------------------------

// Pulls the whole school into the account's mirror: first through the snapshot stream when the
// instance serves it (announcing `essentiel` once the small resources are in), then by paged
// passes until nothing is left unfinished (at most MAX_TOURS). What is stored stays stored; a
// later run resumes from the mirror's bookkeeping. Runs once; a retry is a new object.
class Telechargement : public journal::FilSurveille {
    Q_OBJECT
public:
    // Makes its own client copy (on the calling thread); opens nothing. `horloge` times the wait
    // for the workspace after `essentiel`.
    Telechargement(const api::client::ClientApi& client, const QString& dossier, const QString& compte,
                   const QStringList& ressources, QObject* parent = nullptr, int revision = 0, bool flux = false,
                   horloge::Horloge& horloge = horloge::systeme());

    // Window thread: the workspace now listens to `avance` and `bilan`; the thread may conclude.
    void repris();

    api::client::ClientApi client;
    const QString dossier;
    const int revision;
    const QString compte;
    const QStringList ressources;
    const bool flux;

Q_SIGNALS:
    // Per page or batch: the resource in progress, its rank (from 1) among `total`, and the rows
    // received so far by the whole download.
    void avance(int rang, int total, const QString& ressource, int lignes);
    // At most once, when the snapshot has stored every small resource.
    void essentiel();
    // Exactly once, at the end: `complet` when `message` is empty.
    void fini(bool complet, int ressources, int lignes, const QString& message);
    // Exactly once, right after `fini`, with the run's report.
    void bilan(const synchro::Rapport& rapport);

protected:
    void executer() override;

private:
    void charger(miroir::Miroir& miroir, attente::FileDattente& file, synchro::Rapport& rapport);
    void sur_essentiel();
    void conclure(bool complet, const synchro::Rapport& rapport, const QString& message);
    void attendre_la_reprise();
    void sur_avancement(const synchro::Avancement& avancement);

    horloge::Horloge& horloge_;
    bool essentiel_dit_ = false;  // worker thread only
    std::atomic<bool> repris_{false};
};

// ---- The everyday synchronisation ----------------------------------------------------------

// Replays the account's queue, then pulls what changed (or only replays, without resources).
// Holds the account's replay turn (attente::TourDeRejeu) for the whole run: a second
// synchronisation of the same account anywhere in the process waits for it. Emits `fini` once,
// last, after its stores and client copy are closed.
class Synchronisation : public journal::FilSurveille {
    Q_OBJECT
public:
    Synchronisation(const api::client::ClientApi& client, const QString& dossier, const QString& compte,
                    const QStringList& ressources, QObject* parent = nullptr, int revision = 0, bool flux = false);

    api::client::ClientApi client;
    const QString dossier;
    const QString compte;
    const QStringList ressources;
    const int revision;
    const bool flux;

Q_SIGNALS:
    void avance(int rang, int total, const QString& ressource, int lignes);
    void fini(const synchro::Rapport& rapport);

protected:
    void executer() override;

private:
    void sur_avancement(const synchro::Avancement& avancement);
};

// ---- The first-download screen -------------------------------------------------------------

// What the user sees while the school comes down for the first time: the resource in progress,
// its rank, the rows received and a bar. `termine` says the user may enter: at once when the
// essential is in (the thread goes on behind, for the workspace), after "Terminé." on a complete
// download, or by the button "Entrer avec ce qui est déjà là" after an interrupted one.
class EcranPremierChargement : public QWidget {
    Q_OBJECT
public:
    EcranPremierChargement(api::client::ClientApi* client, const QString& dossier, const QString& compte,
                           const QStringList& ressources, QWidget* parent = nullptr, int revision = 0,
                           bool flux = false);

    // Starts a download thread (also "Réessayer"); nothing while one still runs.
    void demarrer();
    // Stops the thread this screen listens to, before the screen goes (5000 ms at most).
    void arreter();
    // The still-running thread for the workspace after the essential moment, or none; from then
    // on the screen no longer listens to it.
    Telechargement* confier_le_fil();

    api::client::ClientApi* client;
    const QString dossier;
    const QString compte;
    const QStringList ressources;
    const int revision;
    const bool flux;
    QPointer<Telechargement> fil;
    bool _en_avance = false;
    QProgressBar* barre;
    QLabel* etape;
    QLabel* compteur;
    QLabel* message;
    QPushButton* bouton_reessayer;
    QPushButton* bouton_entrer;

Q_SIGNALS:
    void termine();

public:
    void _sur_avance(int rang, int total, const QString& ressource, int lignes);
    void _sur_essentiel();
    void _sur_fini(bool complet, int ressources, int lignes, const QString& message);
    void _boutons(bool visibles);
};

// The threads kept now (some may have finished and wait for their release).
QList<QPointer<QThread>> gardes();

}  // namespace chargement
