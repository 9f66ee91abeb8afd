// The start of the workstation: the process-wide state put in place in a fixed order before the
// main window takes over, and the hooks that bring any uncaught failure to the window.
#pragma once

#include <QApplication>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class Fenetre;

namespace app {

// Brings a notice back to the window thread, wherever it starts.
class Relais : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void dire(const QString& texte);
};

// The Qt application: a failure that escapes an event handler or a slot is logged with the
// event and its receiver, told in the window's banner, and the event loop goes on.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* destinataire, QEvent* evenement) override;
};

// The mode applied at start for the mode saved in the configuration: the saved one when it is a
// key of theme::MODES (compared exactly), otherwise "sombre".
QString mode_a_appliquer(const QString& mode_enregistre);

// Builds the main window; the process entry builds a Fenetre with no argument.
using Fabrique = std::function<std::unique_ptr<Fenetre>()>;

// The start sequence: file mask, application and its names, French, theme, network wait and
// breathing, log and crash file, relay, fault hooks, stop of the background threads at quit,
// main window, event loop. Returns the loop's exit code; 1 when start-up fails.
int main(int argc, char** argv, const Fabrique& fabrique = {});

}  // namespace app
