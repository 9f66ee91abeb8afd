/*
 * Runs a blocking request on a worker thread and makes the calling window thread wait for it
 * without freezing the window. A short request is simply joined; a longer one turns a local event
 * loop, with a filter on the application that drops input and holds window closes back. The worker
 * leaves its exception in a shared slot, which is read only after the thread has been joined and
 * is then rethrown to the caller.
 */
#include "ui/occupation.h"

#include "journal.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cxxabi.h>
#include <exception>
#include <memory>

namespace occupation {

namespace {

// Depth of the open busy scopes; breathing happens only inside one.
std::atomic<int> profondeur{0};
QElapsedTimer& derniere_respiration() {
    static QElapsedTimer horloge;
    return horloge;
}

// Shortcuts reach widgets as events of their own, so they are listed beside the key events. Paint,
// timer and queued-call events fall to the default and pass through.
bool saisie(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// Throws the user's input away while a request is pending and puts window closes off.
class MangeurDeSaisies : public QObject {
public:
    QList<QPointer<QWidget>> a_fermer;

protected:
    // Installed on the application, the filter sees events before their targets do. A close is
    // refused and its window noted once, however often it is asked; guarded pointers allow for a
    // window destroyed during the wait.
    bool eventFilter(QObject* cible, QEvent* evenement) override {
        if (saisie(evenement->type())) return true;
        if (evenement->type() == QEvent::Close) {
            auto* fenetre = qobject_cast<QWidget*>(cible);
            if (fenetre && fenetre->isWindow()) {
                if (!a_fermer.contains(fenetre)) a_fermer.append(fenetre);
                evenement->ignore();
                return true;
            }
        }
        return false;
    }
};

// Must run on the application's thread. The filter and the cursor are undone before the held
// closes are replayed, otherwise those closes would be caught again.
void attendre_en_vivant(QCoreApplication* application, QThread* ouvrier) {
    MangeurDeSaisies mangeur;
    application->installEventFilter(&mangeur);
    const bool graphique = qobject_cast<QGuiApplication*>(application) != nullptr;
    if (graphique) QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    QEventLoop boucle;
    QTimer guet;
    guet.setInterval(15);
    // The loop polls every 15 ms, so it can end up to about one tick after the worker. The test
    // before exec() skips the loop if the worker has already finished.
    QObject::connect(&guet, &QTimer::timeout, &boucle, [&] {
        if (ouvrier->isFinished()) boucle.quit();
    });
    guet.start();
    if (!ouvrier->isFinished()) boucle.exec();
    guet.stop();
    application->removeEventFilter(&mangeur);
    if (graphique) QGuiApplication::restoreOverrideCursor();
    const QList<QPointer<QWidget>> a_fermer = mangeur.a_fermer;
    for (const QPointer<QWidget>& fenetre : a_fermer) {
        // The zero timer delays the close until control is back in an event loop, outside the call
        // that is still waiting for its result.
        if (fenetre) QTimer::singleShot(0, fenetre, [fenetre] {
                if (fenetre) fenetre->close();
            });
    }
}

// The worker's body: the request, its failure kept for the window thread.
MIREVO_RATTRAPE_LA_SORTIE_DU_FIL void executer_la_requete(const std::function<void()>& fonction,
                                                          std::exception_ptr& erreur) {
    journal::PileDeSecours pile;
    try {
        fonction();
    } catch (const abi::__forced_unwind&) {
        // On this C++ ABI a thread being cancelled unwinds as this exception, and swallowing it
        // would abort the process. It must be caught before the general handler.
        throw;
    } catch (...) {
        erreur = std::current_exception();
    }
}

}  // namespace

// `fonction` is captured by reference, which holds because this call joins the worker before it
// returns. The function runs off the window thread, so it must not touch widgets.
void attendre(const std::function<void()>& fonction) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) {
        fonction();
        return;
    }
    auto erreur = std::make_shared<std::exception_ptr>();
    std::unique_ptr<QThread> ouvrier(QThread::create([&fonction, erreur] { executer_la_requete(fonction, *erreur); }));
    ouvrier->setObjectName(QStringLiteral("mirevo-requete"));
    ouvrier->start();
    if (!ouvrier->wait(QDeadlineTimer(SANS_BOUCLE_MS))) attendre_en_vivant(application, ouvrier.get());
    // This join also makes the worker's write to `erreur` visible here before it is read.
    // Rethrowing keeps the exception's type, so callers can catch it as if the request had run in
    // place.
    ouvrier->wait();
    if (*erreur) std::rethrow_exception(*erreur);
}

void respirer() {
    if (profondeur.load() == 0) return;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) return;
    QElapsedTimer& derniere = derniere_respiration();
    if (derniere.isValid() && derniere.elapsed() < RESPIRATION_MS) return;
    derniere.start();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace occupation
