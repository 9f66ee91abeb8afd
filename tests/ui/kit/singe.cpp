// CTest label: singe
#include "ui/cadre/singe.h"

#include "ui/kit/modale.h"
#include "ui/kit/widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include <signal.h>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer by a macro, Clang through __has_feature. The second test is
// nested because a compiler without __has_feature could not parse it on the same line.
#define SINGE_SOUS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SINGE_SOUS_ASAN 1
#endif
#endif
#ifdef SINGE_SOUS_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace singe {

namespace {

// Number of events kept for a report: the 31st pushes out the first.
constexpr std::size_t TAILLE_DU_FIL = 30;
constexpr std::uint64_t GRAINE_PAR_DEFAUT = 20261227;
constexpr int DUREE_PAR_DEFAUT_S = 50;
// Longer than the 4 seconds given to a modal window and the 20 seconds ouvrir waits for a screen,
// so those limits act before the whole run is aborted.
constexpr int SILENCE_MAX_S = 90;
// A window that blocks longer than this is closed by the watch of modal windows.
constexpr int MODALE_MAX_MS = 4000;

// The shared state of the run, reached from the message handler, the stall watch and the crash
// handlers, hence plain and behind one mutex.
struct Etat {
    // Guards the fields below except dernier_pas, which is atomic. It is not recursive: a function
    // holding it must not call noter, rapport or dernier_evenements, which take it themselves.
    std::mutex verrou;
    std::deque<std::string> fil;
    // Written by tourner and put by noter in front of each event, so an event bears the screen
    // known at the last turn of the loop.
    std::string ecran;
    std::uint64_t graine = GRAINE_PAR_DEFAUT;
    QStringList avertissements;
    std::atomic<long long> dernier_pas{0};
};

Etat& etat() {
    static Etat* e = new Etat;  // never destroyed: the crash handlers may read it at the very end
    return *e;
}

// The steady clock does not jump when the system time is changed, so the delays measured with it
// hold.
long long maintenant_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Fragments searched for, case included, in Qt's warnings; they concern destroyed objects,
// connections and threads.
const char* const MOTS_SURVEILLES[] = {"destroyed", "deleted",          "QObject::connect", "QObject::disconnect",
                                       "dangling",  "different thread", "another thread"};

QtMessageHandler g_precedent = nullptr;

// Qt may call this from any thread. Watched words are looked for before the noise is dropped, so a
// noisy message that contains one is still recorded; everything else goes on to the previous
// handler.
void recevoir(QtMsgType type, const QMessageLogContext& contexte, const QString& message) {
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        bool surveille = false;
        for (const char* mot : MOTS_SURVEILLES) surveille = surveille || message.contains(QLatin1String(mot));
        if (surveille) {
            // The report is built before the lock is taken: rapport locks the same mutex and would
            // block here for good.
            const QString texte = QStringLiteral("avertissement Qt : « ") + message + QStringLiteral(" »\n") +
                                  QString::fromStdString(rapport(QString()));
            std::lock_guard garde(etat().verrou);
            etat().avertissements << texte;
        }
        // What Qt Test says of every event a widget leaves to its parent, and what the offscreen
        // platform says it cannot do: noise for a monkey.
        if (message.startsWith(QStringLiteral("Mouse event \"")) ||
            message.startsWith(QStringLiteral("Keyboard event not accepted")) ||
            message.startsWith(QStringLiteral("This plugin does not support")))
            return;
    }
    if (g_precedent) g_precedent(type, contexte, message);
}

// The demo instance is a child process that the crashed process can no longer stop.
std::atomic<long long> g_instance{0};

void arreter_l_instance() {
    // The exchange lets a single caller get the pid, so the kill is sent once even if two paths
    // arrive here. Zero or a negative value must not reach kill, where it would designate a group
    // of processes.
    if (const long long pid = g_instance.exchange(0); pid > 0) ::kill(static_cast<pid_t>(pid), SIGKILL);
}

void imprimer_a_la_mort() {
    const std::string r = rapport(QStringLiteral("arrêt brutal du processus"));
    std::fputs(r.c_str(), stderr);
    std::fflush(stderr);
    arreter_l_instance();
}

void sur_abandon(int signal) {
    imprimer_a_la_mort();
    // With the default action back, raising the signal again ends the process with its true cause;
    // merely returning from a SIGSEGV handler would run the faulty instruction again.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

// Both settings come from the environment, and text that is not a number leaves the default. A
// seed of 0 is accepted, whereas a duration of 0 or -5 gives 50 seconds.
Reglages reglages() {
    Reglages r{.graine = GRAINE_PAR_DEFAUT, .duree_s = DUREE_PAR_DEFAUT_S};
    bool lu = false;
    const qulonglong g = qEnvironmentVariable("MIREVO_SINGE_GRAINE").toULongLong(&lu);
    if (lu) r.graine = g;
    const int d = qEnvironmentVariable("MIREVO_SINGE_DUREE").toInt(&lu);
    if (lu && d > 0) r.duree_s = d;
    return r;
}

// Noting an event also proves that the run is alive: it resets the time the stall watch reads.
// Code that works for long without noting anything ends up aborted by that watch.
void noter(const std::string& evenement) {
    std::lock_guard garde(etat().verrou);
    etat().fil.push_back(etat().ecran + " " + evenement);
    while (etat().fil.size() > TAILLE_DU_FIL) etat().fil.pop_front();
    etat().dernier_pas = maintenant_ms();
}

// Oldest event first. It takes the lock itself, so the caller must not hold it.
std::string dernier_evenements() {
    std::lock_guard garde(etat().verrou);
    std::string s;
    for (const std::string& e : etat().fil) s += "    " + e + "\n";
    return s;
}

void poser_la_graine(std::uint64_t graine) {
    std::lock_guard garde(etat().verrou);
    etat().graine = graine;
}

// Used by the message handler, the crash handlers and the stall watch. The seed and the screen are
// copied in a block of their own, so the lock is released before dernier_evenements takes it
// again. An empty reason leaves out the first line.
std::string rapport(const QString& pourquoi) {
    std::uint64_t graine = 0;
    std::string ecran;
    {
        std::lock_guard garde(etat().verrou);
        graine = etat().graine;
        ecran = etat().ecran;
    }
    std::string s;
    if (!pourquoi.isEmpty()) s += "singe : " + pourquoi.toStdString() + "\n";
    // The seed is also written as an assignment, for instance MIREVO_SINGE_GRAINE=7, ready to be
    // put before the command that replays the run.
    s += "singe : graine " + std::to_string(graine) + " (MIREVO_SINGE_GRAINE=" + std::to_string(graine) + "), écran " +
         ecran + ", les " + std::to_string(TAILLE_DU_FIL) + " derniers événements :\n";
    return s + dernier_evenements();
}

// ---- Ecoute ------------------------------------------------------------------------------------

namespace {
// The watch's flag and thread are global, like the handlers, so only one Ecoute may live at a
// time.
std::atomic<bool> g_veille_finie{false};
std::thread* g_veille = nullptr;
}  // namespace

Ecoute::Ecoute(qint64 instance) {
    g_instance = instance;
    {
        std::lock_guard garde(etat().verrou);
        etat().avertissements.clear();
    }
    // Set before the watch starts: left at 0, it would make the silence look as old as the clock
    // itself and could abort the run at the first look.
    etat().dernier_pas = maintenant_ms();
    g_precedent = qInstallMessageHandler(&recevoir);
#ifdef SINGE_SOUS_ASAN
    // The address sanitizer handles SIGSEGV itself, so the report hangs on its death callback
    // instead of replacing its handler.
    __sanitizer_set_death_callback(&imprimer_a_la_mort);
#else
    std::signal(SIGSEGV, &sur_abandon);
#endif
    // Also catches qFatal and failed assertions, which end in abort.
    std::signal(SIGABRT, &sur_abandon);
    g_veille_finie = false;
    // A thread of its own, because the main one is precisely what may be stuck. It looks every 500
    // ms, so a stall is declared between 90 and about 90.5 seconds after the last event.
    g_veille = new std::thread([] {
        while (!g_veille_finie) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (maintenant_ms() - etat().dernier_pas > SILENCE_MAX_S * 1000LL) {
                const std::string r =
                    rapport(QStringLiteral("plus aucun événement depuis ") + QString::number(SILENCE_MAX_S) +
                            QStringLiteral(" s : une fenêtre bloque la boucle"));
                std::fputs(r.c_str(), stderr);
                std::fflush(stderr);
                // The report is already printed, so the instance is stopped here and SIGABRT goes
                // back to its default; otherwise sur_abandon would print a second report.
                arreter_l_instance();
                std::signal(SIGABRT, SIG_DFL);
                std::abort();
            }
        }
    });
}

Ecoute::~Ecoute() {
    // Forgotten first: once listening ends, a crash must not kill a pid that the system may have
    // given to another process.
    g_instance = 0;
    g_veille_finie = true;
    // Waits for the watch to wake, up to half a second. Destroying a thread that is still joinable
    // would terminate the program.
    g_veille->join();
    delete g_veille;
    g_veille = nullptr;
    qInstallMessageHandler(g_precedent);
    g_precedent = nullptr;
    std::signal(SIGABRT, SIG_DFL);
#ifdef SINGE_SOUS_ASAN
    __sanitizer_set_death_callback(nullptr);
#else
    std::signal(SIGSEGV, SIG_DFL);
#endif
}

QStringList Ecoute::avertissements() const {
    // The list is copied under the lock, since a warning from another thread may be adding to it.
    std::lock_guard garde(etat().verrou);
    return etat().avertissements;
}

// ---- Singe -------------------------------------------------------------------------------------

Singe::Singe(espace::Espace& espace, std::uint64_t graine) : espace_(espace), hasard_(graine) {
    // Reports read the seed from the shared state, so it must be the one that feeds hasard_.
    poser_la_graine(graine);
    modale::Guichet g;
    // Blocking dialogs that go through this seam are answered by repondre; the other entries reply
    // at once without showing a window, an empty path or an invalid colour standing for a
    // cancelled choice.
    g.executer = [this](QDialog& d) { return repondre(d); };
    g.fichier_a_ouvrir = [](QWidget*, const QString& titre, const QString&, const QString&) {
        noter("choix de fichier à ouvrir « " + titre.toStdString() + " » : annulé");
        return QString();
    };
    g.fichier_a_enregistrer = [](QWidget*, const QString& titre, const QString&, const QString&) {
        noter("choix de fichier à enregistrer « " + titre.toStdString() + " » : annulé");
        return QString();
    };
    g.fichier_et_filtre_a_enregistrer = [](QWidget*, const QString& titre, const QString&, const QString&) {
        noter("choix de fichier et de filtre « " + titre.toStdString() + " » : annulé");
        return std::pair<QString, QString>();
    };
    // Half the time cancelled, otherwise a number from 0 to 9999 as text. The return type is
    // spelled out because the two branches return different types.
    g.saisir_texte = [this](QWidget*, const QString& titre, const QString&, const QString&) -> std::optional<QString> {
        if (un() < 0.5) {
            noter("saisie de texte « " + titre.toStdString() + " » : annulée");
            return std::nullopt;
        }
        const QString t = QString::number(entre(0, 9999));
        noter("saisie de texte « " + titre.toStdString() + " » : " + t.toStdString());
        return t;
    };
    g.choisir_couleur = [](QWidget*, const QString& titre, const QColor&) {
        noter("choix de couleur « " + titre.toStdString() + " » : annulé");
        return QColor();
    };
    ancien_ = modale::poser_le_guichet(std::move(g));
    // A window that blocks the thread outside the seam would stop the run: closed after a while.
    veille_ = new QTimer(this);
    // The timer also fires inside the nested loop of a blocking window, which is what lets it
    // close one while jouer is held up.
    veille_->setInterval(250);
    connect(veille_, &QTimer::timeout, this, [this] { surveiller_les_modales(); });
    veille_->start();
}

// The functions in the seam capture this object, so the earlier ones are put back before it goes.
Singe::~Singe() { modale::poser_le_guichet(std::move(ancien_)); }

// From 0 up to but not including 1. Every choice draws from the same generator, so adding or
// removing one draw shifts all those that follow and changes what a seed replays.
double Singe::un() { return std::uniform_real_distribution<double>(0.0, 1.0)(hasard_); }

// Both ends are included and a must not exceed b, hence the "size - 1" of the callers.
int Singe::entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(hasard_); }

std::string Singe::nom(const QWidget* w) const {
    if (!w) return "(aucun)";
    std::string s = w->metaObject()->className();
    if (!w->objectName().isEmpty()) s += "#" + w->objectName().toStdString();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty())
        s += " « " + b->text().left(30).toStdString() + " »";
    return s;
}

// One turn of the application between gestures, limited to about 20 ms of events. Widgets may be
// deleted here, so a plain pointer kept across this call may no longer be valid.
void Singe::tourner() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // As the event loop does when it turns: what was deleted later is deleted now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The ring names the screen hunted and, when it is not the one in view, what is.
    QString vue = espace_.code_courant();
    if (vue.isEmpty() && espace_.ecran_courant())
        vue = QString::fromLatin1(espace_.ecran_courant()->metaObject()->className());
    // With "notes" hunted and "eleves" in view the ring shows "[notes → eleves]"; when they agree,
    // or nothing in view has a name, just "[notes]".
    const QString lieu = QStringLiteral("[") + ecran +
                         (vue == ecran || vue.isEmpty() ? QString() : QStringLiteral(" → ") + vue) +
                         QStringLiteral("]");
    std::lock_guard garde(etat().verrou);
    etat().ecran = lieu.toStdString();
}

// A popup takes the input even over a modal window, so it comes first; the workspace is the
// fallback.
QWidget* Singe::dessus() const {
    if (QWidget* p = QApplication::activePopupWidget()) return p;
    if (QWidget* m = QApplication::activeModalWidget()) return m;
    return &espace_;
}

void Singe::surveiller_les_modales() {
    // A popup menu run blocking (a tool button's menu) is answered after half a second: an entry
    // chosen by the keyboard, or closed.
    QWidget* menu = QApplication::activePopupWidget();
    // A popup not seen at the previous tick only starts the clock. It is answered at the first
    // tick 500 ms later or more.
    if (menu != menu_vu_) {
        menu_vu_ = menu;
        menu_depuis_ = maintenant_ms();
    } else if (menu && maintenant_ms() - menu_depuis_ >= 500) {
        menu_depuis_ = maintenant_ms();
        // The key press may choose an entry and destroy the menu, so each later event checks that
        // it still exists.
        QPointer<QWidget> garde(menu);
        if (un() < 0.5) {
            noter("menu répondu par la minuterie : Bas, Entrée → " + nom(menu));
            for (const Qt::Key touche : {Qt::Key_Down, Qt::Key_Return}) {
                if (garde) QTest::keyPress(menu, touche);
                if (garde) QTest::keyRelease(menu, touche);
            }
        } else {
            noter("menu fermé par la minuterie : " + nom(menu));
            menu->close();
        }
        // The answer may have opened or closed windows, so modal windows wait for the next tick.
        return;
    }
    QWidget* m = QApplication::activeModalWidget();
    // Time counts for one window staying on top: a second dialog opened over it starts the count
    // again, and so does the return to the first.
    if (m != modale_vue_) {
        modale_vue_ = m;
        modale_depuis_ = maintenant_ms();
        return;
    }
    if (!m || maintenant_ms() - modale_depuis_ < MODALE_MAX_MS) return;
    noter("fenêtre bloquante fermée par la minuterie : " + nom(m));
    // Escape first, as a person leaves it; the hunt's own safety net when it stays.
    QPointer<QWidget> restee(m);
    QTest::keyClick(m, Qt::Key_Escape);
    if (restee && restee->isVisible()) {
        if (auto* d = qobject_cast<QDialog*>(restee.data()))
            d->reject();
        else
            restee->close();
    }
    // A window that resists gets another full delay before the next attempt.
    modale_depuis_ = maintenant_ms();
}

// Takes the place of a dialog's exec: refuses it at once, or opens it and plays 2 to 25 gestures
// in it before answering. The result goes back to the screen as a person's answer would.
int Singe::repondre(QDialog& dialogue) {
    const std::string quoi = nom(&dialogue) + " « " + dialogue.windowTitle().toStdString() + " »";
    // The platform's own windows (printing, files) are never driven: never a real printer.
    const bool plateforme = dialogue.inherits("QPrintDialog") || dialogue.inherits("QFileDialog") ||
                            dialogue.inherits("QColorDialog") || dialogue.inherits("QInputDialog");
    // A gesture in a dialog may open another, which comes back here; the limit of three levels
    // stops that descent. The draw happens last, so the first two cases consume no random number.
    if (plateforme || profondeur_ >= 3 || un() < 0.25) {
        noter("fenêtre bloquante refusée d'emblée : " + quoi);
        return QDialog::Rejected;
    }
    noter("fenêtre bloquante ouverte : " + quoi);
    ++profondeur_;
    const int n = entre(2, 25);
    QPointer<QDialog> garde(&dialogue);
    // Queued before exec, which blocks: the gestures run from the dialog's own loop. With the
    // dialog as context, the call is dropped if it is destroyed first.
    QTimer::singleShot(0, &dialogue, [this, garde, n] {
        // Any gesture may close or destroy the dialog, so both are checked before each one.
        for (int i = 0; i < n && garde && garde->isVisible(); ++i) un_geste(garde);
        if (!garde || !garde->isVisible()) return;
        // Answered: one of its enabled buttons, else refused.
        QList<QPushButton*> boutons;
        for (QPushButton* b : garde->findChildren<QPushButton*>())
            if (b->isVisible() && b->isEnabled()) boutons << b;
        if (!boutons.isEmpty() && un() < 0.6) {
            QPushButton* b = boutons.at(entre(0, static_cast<int>(boutons.size()) - 1));
            noter("réponse : clic sur " + nom(b));
            QPointer<QPushButton> gb(b);
            QTest::mousePress(b, Qt::LeftButton);
            if (gb) QTest::mouseRelease(b, Qt::LeftButton);
        }
        // Reached when no button was clicked, and also when the clicked one left the dialog open.
        if (garde && garde->isVisible()) {
            noter("réponse : refus de " + nom(garde));
            QTest::keyClick(garde, Qt::Key_Escape);
            // The hunt's own safety net: a window that Escape did not close is ended all the same.
            if (garde && garde->isVisible()) garde->reject();
        }
    });
    const int resultat = dialogue.exec();
    --profondeur_;
    noter("fenêtre bloquante finie (" + std::to_string(resultat) + ") : " + quoi);
    return resultat;
}

// Out of 100 gestures, about 45 plain keys, 10 shortcuts, 25 clicks, 8 double clicks, 9 turns of
// the wheel and 3 resizes. The window passed in may be gone afterwards, so callers look it up or
// check it again.
void Singe::un_geste(QWidget* haut) {
    const double t = un();
    if (t < 0.45)
        une_touche(haut, false);
    else if (t < 0.55)
        une_touche(haut, true);
    else if (t < 0.80)
        un_clic(haut, false, false);
    else if (t < 0.88)
        un_clic(haut, true, false);
    else if (t < 0.97)
        un_clic(haut, false, true);
    else
        une_taille();
    tourner();
}

void Singe::une_touche(QWidget* haut, bool raccourci) {
    struct Touche {
        Qt::Key touche;
        Qt::KeyboardModifiers mods;
        const char* nom;
    };
    // Entries are drawn by position, so inserting or moving one changes what an existing seed
    // plays.
    static const Touche SIMPLES[] = {
        {Qt::Key_Tab, Qt::NoModifier, "Tab"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "Maj+Tab"},
        {Qt::Key_Return, Qt::NoModifier, "Entrée"},
        {Qt::Key_Escape, Qt::NoModifier, "Échap"},
        {Qt::Key_Up, Qt::NoModifier, "Haut"},
        {Qt::Key_Down, Qt::NoModifier, "Bas"},
        {Qt::Key_Left, Qt::NoModifier, "Gauche"},
        {Qt::Key_Right, Qt::NoModifier, "Droite"},
        {Qt::Key_Delete, Qt::NoModifier, "Suppr"},
        {Qt::Key_PageUp, Qt::NoModifier, "PgPréc"},
        {Qt::Key_PageDown, Qt::NoModifier, "PgSuiv"},
        {Qt::Key_Space, Qt::NoModifier, "Espace"},
        {Qt::Key_Backspace, Qt::NoModifier, "Retour arrière"},
        {Qt::Key_Home, Qt::NoModifier, "Début"},
        {Qt::Key_End, Qt::NoModifier, "Fin"},
    };
    // The shortcut table's keys, but those that lock the workstation (Ctrl+L) and those that
    // start a synchronisation (F9, Ctrl+Shift+S), whose thread would write the shared mirror
    // beside the screens at times no seed fixes. Neither signing out nor quitting has a key.
    static const Touche RACCOURCIS[] = {
        {Qt::Key_K, Qt::ControlModifier, "Ctrl+K"},
        {Qt::Key_F1, Qt::NoModifier, "F1"},
        {Qt::Key_Left, Qt::AltModifier, "Alt+Gauche"},
        {Qt::Key_Right, Qt::AltModifier, "Alt+Droite"},
        {Qt::Key_PageUp, Qt::ControlModifier, "Ctrl+PgPréc"},
        {Qt::Key_PageDown, Qt::ControlModifier, "Ctrl+PgSuiv"},
        {Qt::Key_B, Qt::ControlModifier, "Ctrl+B"},
        {Qt::Key_N, Qt::ControlModifier, "Ctrl+N"},
        {Qt::Key_F, Qt::ControlModifier, "Ctrl+F"},
        {Qt::Key_R, Qt::ControlModifier, "Ctrl+R"},
        {Qt::Key_F5, Qt::NoModifier, "F5"},
        {Qt::Key_E, Qt::ControlModifier, "Ctrl+E"},
        {Qt::Key_I, Qt::ControlModifier, "Ctrl+I"},
        {Qt::Key_P, Qt::ControlModifier, "Ctrl+P"},
        {Qt::Key_G, Qt::ControlModifier, "Ctrl+G"},
        {Qt::Key_Return, Qt::ControlModifier, "Ctrl+Entrée"},
        {Qt::Key_F2, Qt::NoModifier, "F2"},
        {Qt::Key_C, Qt::ControlModifier, "Ctrl+C"},
        {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
        {Qt::Key_W, Qt::ControlModifier, "Ctrl+W"},
        {Qt::Key_S, Qt::ControlModifier, "Ctrl+S"},
        {Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Maj+E"},
        {Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Maj+L"},
    };
    QWidget* cible = QApplication::focusWidget();
    // The focus may belong to another window than the one on top; the key then goes to the top
    // window itself.
    if (!cible || (cible->window() != haut && cible != haut)) cible = haut;
    Qt::Key touche = Qt::Key_unknown;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    QString texte;
    std::string libelle;
    if (raccourci) {
        const Touche& t = RACCOURCIS[entre(0, std::size(RACCOURCIS) - 1)];
        touche = t.touche;
        mods = t.mods;
        libelle = t.nom;
    } else if (un() < 0.55) {
        // A letter or a digit, with its text.
        const int c = entre(0, 35);
        // 0 to 25 give a to z and 26 to 35 give 0 to 9: 28 becomes '0' + 2, the digit 2.
        const char lettre = c < 26 ? static_cast<char>('a' + c) : static_cast<char>('0' + c - 26);
        touche = c < 26 ? static_cast<Qt::Key>(Qt::Key_A + c) : static_cast<Qt::Key>(Qt::Key_0 + c - 26);
        texte = QString(QLatin1Char(lettre));
        libelle = std::string(1, lettre);
    } else {
        const Touche& t = SIMPLES[entre(0, std::size(SIMPLES) - 1)];
        touche = t.touche;
        mods = t.mods;
        libelle = t.nom;
    }
    // Qt 6.4's calendar widget leaks the label it shows a typed date in (a leak of Qt's widgets
    // library, which the leak checker would lay at the end of the run): digits and letters for a
    // calendar or any of its parts are left out, the other keys kept.
    bool calendrier = false;
    for (const QWidget* w = cible; w && !calendrier; w = w->parentWidget())
        calendrier = w->inherits("QCalendarWidget") || w->inherits("QCalendarView");
    // Clearing the text also sends the key through the plain branch below. The note keeps both, as
    // in "Droite (au lieu de 5)".
    if (!texte.isEmpty() && calendrier) {
        touche = Qt::Key_Right;
        texte.clear();
        libelle = "Droite (au lieu de " + libelle + ")";
    }
    // Noted before it is sent, so that after a crash the last event of the report is the gesture
    // that caused it.
    noter("touche " + libelle + " → " + nom(cible));
    QPointer<QWidget> garde(cible);
    if (texte.isEmpty())
        QTest::keyPress(cible, touche, mods);
    else
        QTest::sendKeyEvent(QTest::Press, cible, touche, texte, mods);
    // The press alone may have destroyed the target, as when Escape closes its window.
    if (!garde) return;
    if (texte.isEmpty())
        QTest::keyRelease(cible, touche, mods);
    else
        QTest::sendKeyEvent(QTest::Release, cible, touche, texte, mods);
}

void Singe::un_clic(QWidget* haut, bool double_clic, bool molette) {
    // The visible enabled widgets of the window, the workspace's rail and panel left out (they
    // change the screen hunted; the run opens each screen through them).
    auto hors_du_cadre = [this](const QWidget* w) {
        for (const QWidget* p = w; p; p = p->parentWidget())
            if (p == espace_.rail || p == espace_.volet) return false;
        return true;
    };
    QList<QWidget*> candidats;
    // Children that are windows of their own are left out, since their points do not map into this
    // one. An empty rectangle would give entre a range ending at -1.
    for (QWidget* w : haut->findChildren<QWidget*>())
        if (w->isVisible() && w->isEnabled() && w->window() == haut && !w->rect().isEmpty() && hors_du_cadre(w))
            candidats << w;
    if (candidats.isEmpty()) candidats << haut;
    QWidget* choisi = candidats.at(entre(0, static_cast<int>(candidats.size()) - 1));
    const QPoint local(entre(0, choisi->width() - 1), entre(0, choisi->height() - 1));
    const QPoint dans_la_fenetre = choisi->mapTo(haut, local);
    // What a real click there reaches: the deepest widget under the point, enabled.
    QWidget* cible = haut->childAt(dans_la_fenetre);
    // No child under the point means the window's bare surface. From a disabled widget, the next
    // line climbs to the first enabled parent.
    if (!cible) cible = haut;
    while (cible != haut && !cible->isEnabled()) cible = cible->parentWidget();
    // The point may fall on something other than the widget drawn; if that is the rail or the
    // panel, the gesture is dropped without a note.
    if (!hors_du_cadre(cible)) return;
    const QPoint p = cible->mapFrom(haut, dans_la_fenetre);
    const std::string ou = nom(cible) + " @(" + std::to_string(p.x()) + "," + std::to_string(p.y()) + ")";
    QPointer<QWidget> garde(cible);
    if (molette) {
        const int crans = entre(-3, 3);
        noter("molette " + std::to_string(crans) + " → " + ou);
        // Qt counts 120 per notch: -2 notches give -240, which scrolls down. A draw of 0 sends an
        // event that moves nothing.
        QWheelEvent roue(QPointF(p), QPointF(cible->mapToGlobal(p)), QPoint(), QPoint(0, 120 * crans), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(cible, &roue);
        return;
    }
    noter(std::string(double_clic ? "double clic" : "clic") + " → " + ou);
    QTest::mousePress(cible, Qt::LeftButton, Qt::NoModifier, p);
    // Each step of a click or double click may destroy the target, so each is guarded separately.
    if (garde) QTest::mouseRelease(cible, Qt::LeftButton, Qt::NoModifier, p);
    if (!double_clic) return;
    if (garde) QTest::mousePress(cible, Qt::LeftButton, Qt::NoModifier, p);
    if (garde) QTest::mouseDClick(cible, Qt::LeftButton, Qt::NoModifier, p);
    if (garde) QTest::mouseRelease(cible, Qt::LeftButton, Qt::NoModifier, p);
}

void Singe::une_taille() {
    const int l = entre(1024, 1920);
    const int h = entre(600, 1080);
    noter("fenêtre " + std::to_string(l) + "×" + std::to_string(h));
    // Resizes the workspace even when a dialog is on top.
    espace_.resize(l, h);
}

// Plays until the time is up or the cap is reached, a negative cap meaning none. Time is checked
// between gestures, so the last one may overrun it. Gestures made inside a dialog by repondre are
// not counted in the result.
long Singe::jouer(int ms, long plafond) {
    QElapsedTimer montre;
    montre.start();
    long n = 0;
    tourner();
    while (montre.elapsed() < ms && (plafond < 0 || n < plafond)) {
        // Looked up anew each time, because the previous gesture may have opened or closed a
        // window.
        un_geste(dessus());
        ++n;
    }
    return n;
}

void Singe::ranger() {
    // Closing a submenu may leave its parent in view, so the popup is asked for again; ten rounds
    // bound a menu that refuses to close.
    for (int i = 0; i < 10 && QApplication::activePopupWidget(); ++i) {
        noter("menu fermé : " + nom(QApplication::activePopupWidget()));
        QApplication::activePopupWidget()->close();
        tourner();
    }
    // The windows opened outside the workspace, closed as by their title bar.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == &espace_ || !w->isVisible() || w->windowType() == Qt::ToolTip) continue;
        noter("fenêtre fermée : " + nom(w));
        w->close();
    }
    tourner();
}

// Reaches a screen as a user does: rail button of its group, then its row in the panel. It returns
// false when a step is missing or the screen does not come up in time.
bool Singe::ouvrir(const QString& code) {
    // Set before anything else, so that the events of the tidying and the clicks already bear the
    // screen being opened.
    ecran = code;
    tourner();
    ranger();
    noter("ouvrir " + code.toStdString());
    QString cle;
    for (const espace::GroupeEtEntrees& g : std::as_const(espace_.groupes))
        for (const menu::Entree& e : g.second)
            if (e.code == code && cle.isEmpty()) cle = g.first.cle;
    // No group holds this code. When several do, the loop above has kept the first.
    if (cle.isEmpty() || !espace_.rail) return false;
    // A folded panel is unfolded by its rail button.
    if (espace_.volet && !espace_.volet->isVisible() && espace_.bouton_repli && espace_.bouton_repli->isEnabled()) {
        noter("clic → " + nom(espace_.bouton_repli));
        QTest::mouseClick(espace_.bouton_repli, Qt::LeftButton);
        tourner();
    }
    QPushButton* entree = espace_.rail->bouton(cle);
    if (!entree || !entree->isVisible()) return false;
    noter("clic rail → " + nom(entree) + " " + cle.toStdString());
    QTest::mouseClick(entree, Qt::LeftButton);
    tourner();
    if (!espace_.volet || !espace_.volet->isVisible()) return false;
    QListWidget* liste = espace_.volet->liste;
    // This list runs parallel to the rows of the widget, so the position found here is also the
    // row to click.
    const qsizetype rang = espace_.volet->codes_des_lignes.indexOf(code);
    if (rang < 0) return false;
    QListWidgetItem* ligne = liste->item(static_cast<int>(rang));
    // The row brought into view by the wheel when the panel is too short for it.
    for (int pas = 0; pas < 30 && !liste->viewport()->rect().contains(liste->visualItemRect(ligne)); ++pas) {
        // A row whose top lies beyond half the height is sought downwards: in a view 300 high, a
        // top of 420 exceeds 150 and gives -120. Thirty notches at most are tried.
        const bool plus_bas = liste->visualItemRect(ligne).top() > liste->viewport()->height() / 2;
        QWheelEvent roue(QPointF(liste->viewport()->rect().center()),
                         QPointF(liste->viewport()->mapToGlobal(liste->viewport()->rect().center())), QPoint(),
                         QPoint(0, plus_bas ? -120 : 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(liste->viewport(), &roue);
        tourner();
    }
    // Computed after the scrolling, which moves the row.
    const QPoint centre = liste->visualItemRect(ligne).center();
    noter("clic volet → " + ligne->text().toStdString());
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    // The screen may take several turns of the loop to appear, so they go on for up to 20 seconds.
    QDeadlineTimer limite(20000);
    while (espace_.code_courant() != code && !limite.hasExpired()) tourner();
    return espace_.code_courant() == code;
}

}  // namespace singe
