#include "ui/cadre/app.h"

#include "api/client.h"
#include "reglages.h"
#include "socle/identite.h"
#include "stockage/config.h"
#include "stockage/journal.h"
#include "stockage/miroir.h"
#include "ui/cadre/chargement.h"
#include "ui/cadre/fenetre.h"
#include "ui/kit/logo.h"
#include "ui/kit/occupation.h"
#include "ui/kit/theme.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QList>
#include <QLocale>
#include <QMetaEnum>
#include <QPointer>
#include <QSocketNotifier>
#include <QTranslator>

#include <cxxabi.h>
#include <exception>
#include <fcntl.h>
#include <iostream>
#include <mutex>
#include <signal.h>
#include <sys/stat.h>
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

void fermer_sur_signal(QApplication& application) {
    if (::pipe2(tube_de_fin, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* veilleur = new QSocketNotifier(tube_de_fin[0], QSocketNotifier::Read, &application);
    QObject::connect(veilleur, &QSocketNotifier::activated, &application, [] {
        char octets[16];
        int sig = 0;
        for (ssize_t n; (n = ::read(tube_de_fin[0], octets, sizeof octets)) > 0;) sig = octets[n - 1];
        if (sig == 0) return;
        qCWarning(journal::mirevo_bureau()).noquote()
            << QStringLiteral("Fin demandée par le signal %1 (%2) : le poste se ferme.")
                   .arg(nom_du_signal_de_fin(sig))
                   .arg(sig);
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

        // 11, 12. The main window, which starts the start order itself.
        std::unique_ptr<Fenetre> fenetre = fabrique ? fabrique() : std::make_unique<Fenetre>();
        fenetres.append(fenetre.get());
        fenetre->show();

        // 13, 14.
        qCInfo(journal::mirevo_bureau()).noquote()
            << QStringLiteral("Mirevo Ostrane %1 démarré.").arg(identite::VERSION);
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
