#include "ui/cadre/app.h"

#include "api/client.h"
#include "reglages.h"
#include "socle/identite.h"
#include "stockage/config.h"
#include "stockage/journal.h"
#include "stockage/miroir.h"
#include "ui/cadre/chargement.h"
#include "ui/cadre/espace.h"
#include "ui/cadre/fenetre.h"
#include "ui/kit/logo.h"
#include "ui/kit/occupation.h"
#include "ui/kit/theme.h"

#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QList>
#include <QLocale>
#include <QLockFile>
#include <QMessageBox>
#include <QMetaEnum>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QTranslator>

#include <chrono>
#include <cxxabi.h>
#include <exception>
#include <fcntl.h>
#include <iostream>
#include <mutex>
#include <signal.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace app {

namespace {

QString lieu_de_l_evenement(const QMetaObject* classe, const QString& nom, QEvent::Type type) {
    const char* cle = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
    QString lieu = QStringLiteral("événement ") + (cle ? QString::fromLatin1(cle) : QString::number(int(type))) +
                   QStringLiteral(" adressé à ") + QString::fromUtf8(classe ? classe->className() : "?");
    if (!nom.isEmpty()) lieu += QStringLiteral(" « ") + nom + QStringLiteral(" »");
    return lieu;
}

void charger_les_traductions(QCoreApplication& application) {
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    const QString dossier = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString& nom : {QStringLiteral("qtbase_fr"), QStringLiteral("qt_fr")}) {
        auto* traduction = new QTranslator(&application);
        if (traduction->load(nom, dossier)) {
            application.installTranslator(traduction);
            return;
        }
        delete traduction;
    }
}

// A session's end or `kill` asks the process to end with SIGTERM (a terminal with SIGINT or
// SIGHUP): the signal's number goes through a pipe to the window thread, which writes one line in
// the log naming it, lets every busy scope give way (a question that is up closes with the rest,
// as « Annuler » would), closes the windows without asking anything and ends the loop. What waits
// in the queue is on disk already and stays there.
int tube_de_fin[2] = {-1, -1};

constexpr int SIGNAUX_DE_FIN[] = {SIGTERM, SIGINT, SIGHUP};

void sur_signal_de_fin(int sig) {
    const int errno_avant = errno;
    const char octet = static_cast<char>(sig);
    [[maybe_unused]] const ssize_t n = ::write(tube_de_fin[1], &octet, 1);
    errno = errno_avant;
}

QString nom_du_signal_de_fin(int sig) {
    switch (sig) {
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGHUP: return QStringLiteral("SIGHUP");
    }
    return QString::number(sig);
}

// Every workspace of the process keeps its screens' drafts.
void garder_les_brouillons() {
    for (QWidget* fenetre : QApplication::topLevelWidgets()) {
        QList<espace::Espace*> espaces = fenetre->findChildren<espace::Espace*>();
        if (auto* e = qobject_cast<espace::Espace*>(fenetre)) espaces.prepend(e);
        for (espace::Espace* e : espaces) {
            try {
                e->garder_les_brouillons();
            } catch (const std::exception&) {
                // A draft that cannot be kept does not hold the end.
            }
        }
    }
}

// However the end goes (a work that does not look at the end, a thread stuck in a system call),
// the process is gone DELAI_DE_FIN_MS after the signal: what waits is committed on disk already.
constexpr int DELAI_DE_FIN_MS = 2500;

void garantir_la_fin() {
    static std::once_flag une_fois;
    std::call_once(une_fois, [] {
        std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(DELAI_DE_FIN_MS));
            qCWarning(journal::mirevo_bureau()).noquote()
                << QStringLiteral("Fin sur signal : le poste s'arrête sans attendre la fin de ses travaux.");
            qCInfo(journal::mirevo_bureau()).noquote()
                << QStringLiteral("Mirevo Ostrane arrêté (sur un signal, statut 0).");
            ::_exit(0);
        }).detach();
    });
}

// A second start on the same data folder asks the first, by SIGUSR1, to bring its window forward.
constexpr int SIGNAL_DE_PREMIER_PLAN = SIGUSR1;

// A second start during the start order, before the window is shown: it is brought forward
// once shown.
bool premier_plan_en_attente = false;

void mettre_au_premier_plan() {
    bool montree = false;
    for (QWidget* fenetre : QApplication::topLevelWidgets())
        montree = montree || (fenetre->windowType() == Qt::Window && (fenetre->isVisible() || fenetre->isMinimized()));
    if (!montree) {
        premier_plan_en_attente = true;
        return;
    }
    premier_plan_en_attente = false;
    for (QWidget* fenetre : QApplication::topLevelWidgets()) {
        if (!fenetre->isVisible() && !fenetre->isMinimized()) continue;
        if (fenetre->windowType() != Qt::Window) continue;
        if (fenetre->isMinimized()) fenetre->showNormal();
        fenetre->raise();
        fenetre->activateWindow();
    }
    qCInfo(journal::mirevo_bureau()).noquote()
        << QStringLiteral("Un second lancement sur ce dossier de données : la fenêtre est mise au premier plan.");
}

void fermer_sur_signal(QApplication& application) {
    if (::pipe2(tube_de_fin, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* veilleur = new QSocketNotifier(tube_de_fin[0], QSocketNotifier::Read, &application);
    QObject::connect(veilleur, &QSocketNotifier::activated, &application, [] {
        char octets[16];
        int sig = 0;
        bool premier_plan = false;
        for (ssize_t n; (n = ::read(tube_de_fin[0], octets, sizeof octets)) > 0;) {
            for (ssize_t i = 0; i < n; ++i) {
                if (octets[i] == SIGNAL_DE_PREMIER_PLAN)
                    premier_plan = true;
                else
                    sig = octets[i];
            }
        }
        if (premier_plan && sig == 0 && !occupation::fin_demandee()) mettre_au_premier_plan();
        if (sig == 0) return;
        qCWarning(journal::mirevo_bureau()).noquote()
            << QStringLiteral("Fin demandée par le signal %1 (%2) : le poste se ferme.")
                   .arg(nom_du_signal_de_fin(sig))
                   .arg(sig);
        // Nothing waits on the network any more: every exchange under way ends now, every later
        // write takes the queue's road (an import's remaining lines included), kept on disk for
        // the next start.
        api::client::tout_couper();
        garantir_la_fin();
        // Nobody is asked anything: the typed work that can be kept waits as a draft.
        garder_les_brouillons();
        occupation::finir();
        QApplication::closeAllWindows();
        // Whatever did not close (a window hidden, a loop turning inside a work), the loops end.
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = sur_signal_de_fin;
    action.sa_flags = SA_RESTART;
    ::sigemptyset(&action.sa_mask);
    for (const int sig : SIGNAUX_DE_FIN) ::sigaction(sig, &action, nullptr);
    ::sigaction(SIGNAL_DE_PREMIER_PLAN, &action, nullptr);
}

// One workstation per data folder: two would share its bases, its queue and its keys. The first
// holds a lock file in the folder for its life; a second start finds it held by a live process,
// asks that one to bring its window forward, says so and ends.
const QString FICHIER_DU_VERROU = QStringLiteral("mirevo-bureau.verrou");
const QString DEJA_OUVERT = QStringLiteral(
    "Mirevo Ostrane est déjà ouvert sur ce poste avec ce dossier de données : sa fenêtre vient d'être mise au "
    "premier plan. Un second poste sur le même dossier mêlerait leurs saisies.");

std::unique_ptr<QLockFile> prendre_le_dossier(const QString& dossier) {
    QDir().mkpath(dossier);
    auto verrou = std::make_unique<QLockFile>(QDir(dossier).filePath(FICHIER_DU_VERROU));
    verrou->setStaleLockTime(0);  // a lock is stale only when its process is gone
    if (verrou->tryLock(200)) return verrou;
    if (verrou->error() != QLockFile::LockFailedError) return verrou;  // unwritable folder: the window says it
    qint64 pid = 0;
    QString hote;
    QString programme;
    if (verrou->getLockInfo(&pid, &hote, &programme) && pid > 0 && pid != ::getpid())
        ::kill(static_cast<pid_t>(pid), SIGNAL_DE_PREMIER_PLAN);
    return nullptr;
}

void dire_deja_ouvert() {
    std::cerr << DEJA_OUVERT.toStdString() << '\n';
    qCWarning(journal::mirevo_bureau()).noquote() << DEJA_OUVERT;
    QMessageBox boite(QMessageBox::Information, identite::NOM_AFFICHE, DEJA_OUVERT);
    boite.setObjectName(QStringLiteral("deja_ouvert"));
    boite.addButton(QStringLiteral("Fermer"), QMessageBox::AcceptRole);
    // Read, or left: it goes by itself.
    QTimer::singleShot(15000, &boite, &QMessageBox::accept);
    boite.exec();
}

// What the fault hooks emit through: cleared before the relay is destroyed, under the same lock
// as the emission, since a worker may emit at any moment.
struct Porte {
    std::mutex verrou;
    Relais* relais = nullptr;
};

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

MIREVO_RATTRAPE_LA_SORTIE_DU_FIL bool Application::notify(QObject* destinataire, QEvent* evenement) {
    // Taken before delivery: the handler may destroy its receiver before it fails.
    const QMetaObject* classe = destinataire ? destinataire->metaObject() : nullptr;
    const QEvent::Type type = evenement ? evenement->type() : QEvent::None;
    try {
        return QApplication::notify(destinataire, evenement);
    } catch (const abi::__forced_unwind&) {
        throw;
    } catch (...) {
        QString nom;
        if (classe && destinataire && classe == destinataire->metaObject()) nom = destinataire->objectName();
        journal::crochet(journal::defaut_en_cours(lieu_de_l_evenement(classe, nom, type)));
        return false;
    }
}

QString mode_a_appliquer(const QString& mode) { return theme::MODES.contient(mode) ? mode : QStringLiteral("sombre"); }

int main(int argc, char** argv, const Fabrique& fabrique) {
    bool crochets_poses = false;
    try {
        // 1. Everything the process creates from now on is its owner's only; the user's own mask is
        // kept for what a person saves for others (exports).
        config::masquer_le_processus();

        // 2, 3. The application and its names.
        Application application(argc, argv);
        QCoreApplication::setApplicationName(identite::NOM_APPLICATION);
        QGuiApplication::setApplicationDisplayName(identite::NOM_AFFICHE);
        QGuiApplication::setDesktopFileName(QString::fromUtf8(MIREVO_ID_BUREAU));
        theme::charger_ressources();
        QGuiApplication::setWindowIcon(QIcon(logo::RESSOURCES + QStringLiteral("/mirevo-icone.png")));
        QCoreApplication::setOrganizationName(identite::NOM_AUTEUR);
        QCoreApplication::setApplicationVersion(identite::VERSION);
        charger_les_traductions(application);

        // 4. The saved mode, before any window.
        theme::appliquer(application, mode_a_appliquer(config::charger().mode));

        // 5, 6. Requests of the window thread run on a worker; long reads let the window breathe.
        api::client::poser_l_attente(occupation::attendre);
        miroir::poser_la_respiration(occupation::respirer);

        // 7. The log and the crash file; without them the program runs on.
        try {
            journal::installer_le_journal();
        } catch (const journal::JournalIndisponible&) {
        }

        // 8. The relay: `montrer` always runs on the window thread, from the event loop.
        Relais relais;
        QList<QPointer<Fenetre>> fenetres;
        QObject::connect(
            &relais, &Relais::dire, &relais,
            [&fenetres](const QString& texte) {
                for (const QPointer<Fenetre>& fenetre : fenetres) {
                    if (fenetre) fenetre->signaler(texte);
                }
            },
            Qt::QueuedConnection);
        auto porte = std::make_shared<Porte>();
        porte->relais = &relais;
        struct Fermeture {
            std::shared_ptr<Porte> porte;
            ~Fermeture() {
                std::lock_guard<std::mutex> garde(porte->verrou);
                porte->relais = nullptr;
            }
        } fermeture{porte};

        // 9. The fault hooks.
        journal::installer_les_crochets([porte](const QString& texte) {
            std::lock_guard<std::mutex> garde(porte->verrou);
            if (porte->relais) Q_EMIT porte->relais->dire(texte);
        });
        crochets_poses = true;

        // 10. Quitting stops every background thread, even during the start order.
        QObject::connect(&application, &QCoreApplication::aboutToQuit, [] { chargement::arreter_tous(); });
        fermer_sur_signal(application);

        // One workstation per data folder (a window built by the caller chose its own folder).
        std::unique_ptr<QLockFile> verrou_du_dossier;
        if (!fabrique) {
            verrou_du_dossier = prendre_le_dossier(config::dossier_donnees());
            if (!verrou_du_dossier) {
                dire_deja_ouvert();
                return 0;
            }
        }

        // 11, 12. The main window, which starts the start order itself.
        std::unique_ptr<Fenetre> fenetre = fabrique ? fabrique() : std::make_unique<Fenetre>();
        fenetres.append(fenetre.get());
        // A signal during the start order: its end was asked before any loop could run.
        if (occupation::fin_demandee()) {
            qCInfo(journal::mirevo_bureau()).noquote()
                << QStringLiteral("Mirevo Ostrane arrêté (sur un signal, statut 0).");
            return 0;
        }
        fenetre->show();

        // 13, 14.
        qCInfo(journal::mirevo_bureau()).noquote()
            << QStringLiteral("Mirevo Ostrane %1 démarré.").arg(identite::VERSION);
        if (premier_plan_en_attente) mettre_au_premier_plan();
        const int code = QApplication::exec();
        qCInfo(journal::mirevo_bureau()).noquote()
            << QStringLiteral("Mirevo Ostrane arrêté (%1, statut %2).")
                   .arg(occupation::fin_demandee() ? QStringLiteral("sur un signal") : QStringLiteral("fenêtre fermée"))
                   .arg(code);
        return code;
    } catch (...) {
        if (crochets_poses) {
            journal::crochet(journal::defaut_en_cours(QStringLiteral("démarrage du poste")));
        } else {
            try {
                throw;
            } catch (const std::exception& e) {
                std::cerr << e.what() << '\n';
            } catch (...) {
                std::cerr << "Le démarrage du poste a échoué.\n";
            }
        }
        return 1;
    }
}

}  // namespace app
