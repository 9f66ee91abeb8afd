/*
 * Reads, writes and erases named secrets in the system's secret manager through QtKeychain. The
 * free functions at the end take the current store, ask `utilisable` first, then call it, and turn
 * its exceptions into an empty text, false or nothing. The system store wraps each operation as a
 * job, which `sur_le_fil_de_l_application` carries to the application's thread and `executer` runs
 * to its end in a local event loop. The store in use is shared state behind one mutex, held only
 * while the pointer is read or swapped, never during a keychain operation.
 */
#include "api/trousseau.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>

namespace api::trousseau {

const QString TrousseauEnClair::DESCRIPTION =
    QStringLiteral("Le seul « trousseau » disponible écrit les secrets dans un fichier lisible.");

TrousseauEnClair::TrousseauEnClair() : Erreur(QStringLiteral("Aucun gestionnaire de secrets du système.")) {}

namespace {

std::mutex& garde() {
    static std::mutex m;
    return m;
}

// Read or changed only with `garde()` held. Null until a store is first needed or set.
std::shared_ptr<Magasin>& pose() {
    static std::shared_ptr<Magasin> m;
    return m;
}

// Hands out a shared copy, so a store replaced by `poser_magasin` while an operation runs stays
// alive until that operation ends.
std::shared_ptr<Magasin> magasin_actuel() {
    std::lock_guard verrou(garde());
    if (!pose()) pose() = std::make_shared<MagasinSysteme>();
    return pose();
}

// Runs `tache` on the application's thread, where the jobs and their D-Bus replies live, and
// waits for it. A call that the application's thread does not take within ACCUEIL_MS (it is
// itself waiting for this thread, or quitting) is given up and will never run.
void sur_le_fil_de_l_application(const std::function<void()>& tache) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) throw TrousseauEnClair();
    // Already on the right thread: run directly. Posting and then waiting would block the very
    // event loop that has to deliver the call.
    if (QThread::currentThread() == application->thread()) {
        tache();
        return;
    }
    // Goes from `attente` either to `en_cours` then `finie`, or to `abandonnee`. Both ways out of
    // `attente` are taken under the mutex, so exactly one side wins: the task starts, or the
    // caller leaves.
    enum class Phase { attente, en_cours, finie, abandonnee };
    struct Etat {
        std::mutex garde;
        std::condition_variable signal;
        Phase phase = Phase::attente;
        std::exception_ptr echec;
    };
    // Shared with the posted call, which may still be queued after this function has given up and
    // returned.
    auto etat = std::make_shared<Etat>();
    const std::function<void()>* a_faire = &tache;  // lives until this call returns
    const bool postee = QMetaObject::invokeMethod(
        application,
        [etat, a_faire] {
            {
                std::lock_guard verrou(etat->garde);
                // Given up by the caller: `a_faire` now points to a task that may no longer exist,
                // so it must not be touched.
                if (etat->phase != Phase::attente) return;
                etat->phase = Phase::en_cours;
            }
            // An exception must not escape into Qt's event loop; it is kept here and thrown again
            // on the waiting thread.
            std::exception_ptr echec;
            try {
                (*a_faire)();
            } catch (...) {
                echec = std::current_exception();
            }
            {
                std::lock_guard verrou(etat->garde);
                etat->echec = echec;
                etat->phase = Phase::finie;
            }
            etat->signal.notify_all();
        },
        Qt::QueuedConnection);
    if (!postee) throw TrousseauEnClair();
    std::unique_lock verrou(etat->garde);
    // Only the start is bounded by ACCUEIL_MS. The lock is held again when the wait fails, so the
    // task cannot begin between the timeout and the change to `abandonnee`.
    if (!etat->signal.wait_for(verrou, std::chrono::milliseconds(MagasinSysteme::ACCUEIL_MS),
                               [&] { return etat->phase != Phase::attente; })) {
        etat->phase = Phase::abandonnee;
        throw TrousseauEnClair();
    }
    // No time limit here: the running task uses references into the caller's frame, so leaving
    // before `finie` would pull them from under it.
    etat->signal.wait(verrou, [&] { return etat->phase == Phase::finie; });
    if (etat->echec) std::rethrow_exception(etat->echec);
}

// One job from its start to its end, in a local event loop of the application's thread.
// `conclure` reads the finished job; a job still running after PATIENCE_MS is left to end on
// its own (it deletes itself then) and counts as a failure.
template <class Tache> void executer(Tache* job, const std::function<void(Tache&)>& conclure) {
    job->setAutoDelete(true);
    // Without a secret manager the job must fail, not fall back to storing in plain text.
    job->setInsecureFallback(false);
    QEventLoop boucle;
    bool fini = false;
    std::exception_ptr echec;
    // `boucle` is the connection's context: once this function returns, the connection goes with
    // it, and a job that ends late cannot reach `fini`, `echec` or `conclure`.
    QObject::connect(job, &QKeychain::Job::finished, &boucle, [&](QKeychain::Job*) {
        fini = true;
        try {
            conclure(*job);
        } catch (...) {
            echec = std::current_exception();
        }
        boucle.quit();
    });
    QTimer::singleShot(MagasinSysteme::PATIENCE_MS, &boucle, &QEventLoop::quit);
    job->start();
    // A job may finish inside `start()`; `quit` on a loop not yet running does nothing, so
    // entering it then would wait for the timer. User input is held back meanwhile, so that a
    // click cannot start another action in the middle of this one.
    if (!fini) boucle.exec(QEventLoop::ExcludeUserInputEvents);
    if (!fini) throw TrousseauEnClair();
    if (echec) std::rethrow_exception(echec);
}

}  // namespace

// Tells whether the store can serve without any password prompt. On Unix other than macOS this
// takes a running secret service, a default collection and that collection unlocked; any missing
// or failed answer counts as no. The two method calls wait at most SONDE_MS each.
bool MagasinSysteme::utilisable() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (!QCoreApplication::instance()) return false;
    const QString service = QStringLiteral("org.freedesktop.secrets");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    // Registered now, not merely activatable: asking an activatable one would start it.
    const QDBusReply<bool> inscrit = bus.interface()->isServiceRegistered(service);
    if (!inscrit.isValid() || !inscrit.value()) return false;
    QDBusMessage alias =
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/secrets"),
                                       QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
    alias << QStringLiteral("default");
    const QDBusMessage reponse = bus.call(alias, QDBus::Block, SONDE_MS);
    if (reponse.type() != QDBusMessage::ReplyMessage || reponse.arguments().isEmpty()) return false;
    const QString collection = qdbus_cast<QDBusObjectPath>(reponse.arguments().constFirst()).path();
    // "/" : no default collection, and storing would ask for a new keyring's password.
    if (collection.isEmpty() || collection == QLatin1String("/")) return false;
    QDBusMessage propriete = QDBusMessage::createMethodCall(
        service, collection, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    propriete << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    const QDBusMessage etat = bus.call(propriete, QDBus::Block, SONDE_MS);
    if (etat.type() != QDBusMessage::ReplyMessage || etat.arguments().isEmpty()) return false;
    const QVariant valeur = qdbus_cast<QDBusVariant>(etat.arguments().constFirst()).variant();
    // A locked collection would ask for its password.
    return valeur.isValid() && !valeur.toBool();
#else
    // No probe on the other systems: a failure shows up only when a job runs.
    return true;
#endif
}

QString MagasinSysteme::lire(const QString& compte) {
    QString valeur;
    sur_le_fil_de_l_application([&] {
        auto* job = new QKeychain::ReadPasswordJob(SERVICE);
        job->setKey(compte);
        executer<QKeychain::ReadPasswordJob>(job, [&](QKeychain::ReadPasswordJob& fait) {
            // A missing entry is no failure: `valeur` stays empty, and any other error throws.
            if (fait.error() == QKeychain::EntryNotFound) return;
            if (fait.error() != QKeychain::NoError) throw TrousseauEnClair();
            valeur = fait.textData();
        });
    });
    return valeur;
}

void MagasinSysteme::ecrire(const QString& compte, const QString& secret) {
    sur_le_fil_de_l_application([&] {
        auto* job = new QKeychain::WritePasswordJob(SERVICE);
        job->setKey(compte);
        job->setTextData(secret);
        executer<QKeychain::WritePasswordJob>(job, [](QKeychain::WritePasswordJob& fait) {
            if (fait.error() != QKeychain::NoError) throw TrousseauEnClair();
        });
    });
}

void MagasinSysteme::effacer(const QString& compte) {
    sur_le_fil_de_l_application([&] {
        auto* job = new QKeychain::DeletePasswordJob(SERVICE);
        job->setKey(compte);
        executer<QKeychain::DeletePasswordJob>(job, [](QKeychain::DeletePasswordJob& fait) {
            // Erasing what is not there succeeds, so the call can be repeated.
            if (fait.error() != QKeychain::NoError && fait.error() != QKeychain::EntryNotFound) {
                throw TrousseauEnClair();
            }
        });
    });
}

// Returns the store set before, null if there was none. Setting null brings back the system store,
// created at the next use.
std::shared_ptr<Magasin> poser_magasin(std::shared_ptr<Magasin> magasin) {
    std::lock_guard verrou(garde());
    std::shared_ptr<Magasin> ancien = std::move(pose());
    pose() = std::move(magasin);
    return ancien;
}

bool disponible() {
    try {
        return magasin_actuel()->utilisable();
    } catch (...) {
        return false;
    }
}

// Empty for an absent entry as well as for an unusable or failing store: the caller cannot tell
// them apart.
QString lire(const QString& compte) {
    if (compte.isEmpty()) return {};
    try {
        const std::shared_ptr<Magasin> magasin = magasin_actuel();
        if (!magasin->utilisable()) return {};
        return magasin->lire(compte);
    } catch (const std::exception&) {
        return {};
    }
}

bool enregistrer(const QString& compte, const QString& secret) {
    // An empty secret is refused, since `lire` could not distinguish it from a missing entry.
    if (compte.isEmpty() || secret.isEmpty()) return false;
    try {
        const std::shared_ptr<Magasin> magasin = magasin_actuel();
        if (!magasin->utilisable()) return false;
        magasin->ecrire(compte, secret);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void effacer(const QString& compte) {
    if (compte.isEmpty()) return;
    try {
        const std::shared_ptr<Magasin> magasin = magasin_actuel();
        if (!magasin->utilisable()) return;
        magasin->effacer(compte);
    } catch (const std::exception&) {
        // A missing entry, or no manager: nothing to erase either way.
    }
}

// Moves the secret and its companion entry under SUFFIXE_TYPE, each on its own. From "a" to "b":
// "a" is copied to "b" if "b" reads empty, then "a" is erased if "b" now reads back. A value
// already under the new name is kept and the old one dropped, so a move cut short can be run
// again.
void migrer(const QString& ancien, const QString& nouveau) {
    if (ancien.isEmpty() || nouveau.isEmpty() || ancien == nouveau) return;
    for (const QString& suffixe : {QString(), SUFFIXE_TYPE}) {
        const QString valeur = lire(ancien + suffixe);
        if (valeur.isEmpty()) continue;
        if (lire(nouveau + suffixe).isEmpty()) enregistrer(nouveau + suffixe, valeur);
        // Erased only once the new name holds a value: a failed copy loses nothing.
        if (!lire(nouveau + suffixe).isEmpty()) effacer(ancien + suffixe);
    }
}

}  // namespace api::trousseau
