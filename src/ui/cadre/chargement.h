// Background threads of the interface: the first download of a school into an empty mirror and
// its screen, the everyday synchronisation (push the queue, pull what changed), the registry that
// keeps every running background thread (first download, synchronisation, thumbnails) alive until
// it has finished, and the stops that run before whatever carries them is destroyed.
//
// The threads never touch a widget: each opens its own connections to the local base and works
// with its own copy of the API client; they report by signals, delivered queued on the window
// thread in emission order. The component logs under "mirevo_bureau.synchro".
#pragma once

#include "api/capacites.h"
#include "api/client.h"
#include "socle/horloge.h"
#include "stockage/journal.h"
#include "synchro/synchro.h"
#include "ui/kit/acces.h"
#include "ui/kit/fils.h"

#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <mutex>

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
Q_DECLARE_METATYPE(capacites::Capacites)

namespace chargement {

// Most passes of paged pulls in one first download.
inline constexpr int MAX_TOURS = 50;
// Longest wait for the workspace to start listening before a handed-over download concludes.
inline constexpr double ATTENTE_DE_LA_REPRISE_SECONDES = 60.0;
// After a passing fault (a cut, no answer, 5xx, 408, 429) the download tries again from its
// stored point: at once when the failed try still brought rows, otherwise after a delay that
// starts at PREMIER_DELAI_DE_REPRISE_MS and doubles up to DERNIER_DELAI_DE_REPRISE_MS. After
// ESSAIS_SANS_PROGRES tries in a row that brought nothing, it concludes and says what is missing.
inline constexpr int PREMIER_DELAI_DE_REPRISE_MS = 1000;
inline constexpr int DERNIER_DELAI_DE_REPRISE_MS = 30000;
inline constexpr int ESSAIS_SANS_PROGRES = 10;
// The niceness the first-download thread takes for itself (Linux), below the window thread's.
// Not the lowest: at 19 any other busy program on the computer (or tests run side by side) left
// it a sixtieth of a core, and a large school's download stalled for minutes; at 10 it keeps a
// tenth of a core against such a program, and the window still goes first.
inline constexpr int PRIORITE_RETENUE = 10;

// The delay before the try that follows `echecs_de_suite` tries in a row without progress (0 for
// the first: a cut is resumed at once): 0, 1 s, 2 s, 4 s… at most 30 s.
int delai_de_reprise_ms(int echecs_de_suite);

// The resources of `plan` (in its order) that the mirror does not hold whole yet: never pulled to
// their end, or cut midway. Empty when the local copy is complete.
QStringList manquantes(miroir::Miroir& miroir, const QStringList& plan);

// The label of a resource: the catalogue's title, or the name with "-" as spaces, first letter
// upper case and the rest lower case.
QString libelle_de(const QString& ressource);

// ---- The registry of kept threads ----------------------------------------------------------

// The kit's registry (`fils`), under the names the workstation has always used for it.
using fils::arreter;
using fils::arreter_tous;
using fils::en_cours;
using fils::garder;
using fils::gardes;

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
    // Before `start`: the instance's capabilities could not be read at the sign-in (a passing
    // fault), so the thread asks them first, with the same patience as for the rows, announces
    // them by `capacites_lues`, and downloads what they declare.
    void demander_les_capacites();
    // Any thread: the thread is being handed over to the workspace before its essential moment
    // (the person entered while it reconnects), so that its end waits for `repris`. False when
    // the thread is already concluding: its end goes to whoever listened until then.
    bool confier();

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
    // After a try that met a passing fault, before the thread tries again in `delai_ms`: the
    // rows received so far (kept in the mirror) and the resources finished.
    void reconnexion(int lignes, int ressources, int delai_ms);
    // Once, when the capabilities the thread was asked to read came.
    void capacites_lues(const capacites::Capacites& capacites);

protected:
    void executer() override;

private:
    void charger(miroir::Miroir& miroir, attente::FileDattente& file, synchro::Rapport& rapport,
                 const QStringList& plan);
    // Waits `ms` on the thread's clock, in short steps; false when an interruption came first.
    bool patienter(int ms);
    void sur_essentiel();
    void conclure(bool complet, const synchro::Rapport& rapport, const QString& message);
    void attendre_la_reprise();
    void sur_avancement(const synchro::Avancement& avancement);

    horloge::Horloge& horloge_;
    // Reads the capabilities, trying again after passing faults; false when stopped or out of tries.
    bool lire_les_capacites(int& echecs_de_suite);
    bool capacites_a_lire_ = false;  // set before start
    QStringList plan_;               // worker thread once started: what the download pulls
    bool flux_ = false;
    int revision_ = 0;
    bool essentiel_dit_ = false;  // worker thread only
    std::atomic<bool> repris_{false};
    std::mutex garde_conclusion_;
    bool confie_ = false;      // under garde_conclusion_
    bool conclusion_ = false;  // under garde_conclusion_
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

    // Gives way, from any thread: the exchange under way ends at once and every later one of the
    // run fails at once, so that the run ends offline (the server was found silent beside it).
    void ceder() const { coupe_.couper(); }

Q_SIGNALS:
    void avance(int rang, int total, const QString& ressource, int lignes);
    void fini(const synchro::Rapport& rapport);

protected:
    void executer() override;

private:
    void sur_avancement(const synchro::Avancement& avancement);
    api::client::Coupe coupe_;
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
    // The clock of the threads it starts (their delays between tries); none: the system's.
    horloge::Horloge* horloge = nullptr;
    QProgressBar* barre;
    QLabel* etape;
    QLabel* compteur;
    QLabel* message;
    QPushButton* bouton_reessayer;
    QPushButton* bouton_entrer;

Q_SIGNALS:
    void termine();
    // Relayed from the thread: the capabilities it read (the window keeps them).
    void capacites_lues(const capacites::Capacites& capacites);

public:
    // The capabilities are not known yet: each thread this screen starts asks them first.
    void demander_les_capacites() { _capacites_a_lire = true; }

private:
    bool _en_avance = false;
    void _sur_avance(int rang, int total, const QString& ressource, int lignes);
    void _sur_essentiel();
    void _sur_fini(bool complet, int ressources, int lignes, const QString& message);
    void _sur_reconnexion(int lignes, int ressources, int delai_ms);
    bool _capacites_a_lire = false;
    void _boutons(bool visibles);
    // "Entrer avec ce qui est déjà là" while the thread still works: the thread goes on behind.
    void _entrer();
    bool _confie = false;
    friend struct essai::Acces<EcranPremierChargement>;
};

}  // namespace chargement
