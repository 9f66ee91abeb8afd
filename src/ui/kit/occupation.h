// Busy feedback of the window.
//
// Work done on the window thread holds the window still; a click or a key typed meanwhile would
// reach, after the work, a screen that has changed in between. The busy scope `occupe` paints a
// veil (or a pill) before the work takes the thread, sets the wait cursor, throws away the
// user's input made during the work (queued input included) and puts a window close asked
// during the work off until its end. Nested scopes only count.
//
// The network wait `attendre`, installed into the API client at start, runs each request of the
// window thread on a worker thread while the window thread turns a local event loop: the window
// paints, input is kept and given back after the wait (after the busy scope that holds it, if
// any), closes are put off, and a "Chargement…" pill with an « Annuler » comes up when the wait
// lasts and no busy scope already says that the program works. A click, Escape, a window's close
// or the pill's « Annuler » cut the exchange at once: nobody waits on a silent server, and the
// gesture takes its offline road. `respirer` lets long work on the
// window thread repaint the window inside a busy scope.
//
// Everything here is for the window thread; from another thread `attendre` runs the request in
// place, `respirer` does nothing and `occupe` only runs the work.
#pragma once

#include "socle/horloge.h"

#include <QEvent>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <atomic>
#include <concepts>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class QPushButton;
class QTimer;

namespace occupation {

class Avancement;

// How long the window thread first blocks on the worker before it turns a local event loop.
inline constexpr int SANS_BOUCLE_MS = 30;
// Time of local loop after which a wait shows its pill.
inline constexpr int PASTILLE_APRES_MS = 250;
// Period of the watch that ends the local loop once the worker is done.
inline constexpr int GUET_MS = 15;
// Least time between the starts of two breaths.
inline constexpr int RESPIRATION_MS = 80;
// Period of the veil's spinning arc, and its step.
inline constexpr int TOUR_MS = 40;
inline constexpr int PAS_DEGRES = 24;

// The sentence of a wait's pill, and the default one of a busy scope.
inline const QString CHARGEMENT = QStringLiteral("Chargement…");

// The user's input thrown away during a busy scope or a wait.
inline const QList<QEvent::Type> SAISIES = {
    QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
    QEvent::KeyPress,         QEvent::KeyRelease,         QEvent::Wheel,
    QEvent::Shortcut,         QEvent::ShortcutOverride};

// The window types whose close is put off (pop-ups and tool windows close at once).
inline const QList<Qt::WindowType> FENETRES_A_DIFFERER = {Qt::Window, Qt::Dialog};

// What is seen during the wait: the whole window dimmed with a plate in its middle (`plein`), or
// the plate alone near the bottom of the window (the pill). The plate holds a ring, an arc that
// turns one step every TOUR_MS while events are processed, and the sentence. A child of the
// window it covers, sized to it once; it takes the mouse while it is up.
class Voile : public QWidget {
    Q_OBJECT
public:
    Voile(QWidget* fenetre, const QString& texte, bool plein);

    // The sentence on the plate; `dire` changes the current veil's.
    QString texte;
    bool plein;
    // Where the arc starts, in degrees (0 at three o'clock, counter-clockwise positive), 0 to 359.
    int angle = 90;

    // The plate's rectangle in the veil's coordinates, for its sentence now.
    QRectF plaque() const;
    // One step of the arc, clockwise, and a repaint request of the plate.
    void tourner();
    // Asks the plate to be painted again (where it was painted last and where it is now, its
    // sentence having changed): the dimmed window around it stays as painted, so that a step of
    // the arc or of the progress does not paint again every widget under the veil.
    void repeindre_la_plaque();
    // The progress of a work beside the window, shown as a bar on the plate; none for a veil
    // without progress. Set by `travailler_a_cote`, which outlives the veil's use of it.
    const Avancement* avancement = nullptr;
    // The plate's « Annuler », at its right end, for a work one can cancel; null otherwise.
    QPushButton* bouton_annuler = nullptr;

protected:
    void paintEvent(QPaintEvent* evenement) override;

private:
    QTimer* minuteur_;
    QRect plaque_peinte_;
};

// The number of busy scopes open now (window thread).
int profondeur();
// The veil of the outermost open scope, nullptr when there is none.
Voile* voile_courant();

// The busy scope around `travail`, on the window thread: `widget` is any widget of the window
// concerned (nullptr: the active window), `texte` the sentence, `plein` the full veil. A failure
// of the work reaches the caller unchanged, after the scope has been taken down.
void occuper(QWidget* widget, const QString& texte, bool plein, const std::function<void()>& travail);

// The same, returning what the work returns.
template <class F>
requires std::invocable<F&>
auto occupe(QWidget* widget, const QString& texte, bool plein, F&& travail) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
        occuper(widget, texte, plein, std::function<void()>([&travail] { travail(); }));
    } else {
        std::optional<R> resultat;
        occuper(widget, texte, plein, [&] { resultat.emplace(travail()); });
        return std::move(*resultat);
    }
}
template <class F>
requires std::invocable<F&>
auto occupe(QWidget* widget, const QString& texte, F&& travail) {
    return occupe(widget, texte, false, std::forward<F>(travail));
}
template <class F>
requires std::invocable<F&>
auto occupe(QWidget* widget, F&& travail) { return occupe(widget, CHARGEMENT, false, std::forward<F>(travail)); }

// Replaces the sentence of the current veil and lets it show; nothing at all without one.
void dire(const QString& texte);

// What a piece of work done beside the window tells of its progress, and how it learns that the
// person cancelled it. Written by the work, read by the window thread; every member is atomic.
class Avancement {
public:
    // The count of steps the work will take (0: unknown), and the count done so far.
    void poser_total(qint64 total) { total_.store(total); }
    void poser_fait(qint64 fait) { fait_.store(fait); }
    qint64 total() const { return total_.load(); }
    qint64 fait() const { return fait_.load(); }
    // The part done, from 0 to 1, or no value while the total is unknown.
    std::optional<double> part() const;
    // Asked by "Annuler" (or by the program); the work checks it between its steps.
    void annuler() { annule_.store(true); }
    bool annule() const { return annule_.load(); }

private:
    std::atomic<qint64> total_{0};
    std::atomic<qint64> fait_{0};
    std::atomic<bool> annule_{false};
};

// The button of a veil that cancels the work beside the window.
inline const QString ANNULER = QStringLiteral("Annuler");
// Period at which the window thread looks at a work beside it (progress painted, end seen).
inline constexpr int SUIVI_MS = 30;

// Runs `travail` on a worker thread named "mirevo-travail" while the window thread turns a local
// event loop under the full veil of `widget`'s window (nullptr: the active window): the veil
// shows `texte`, a bar of the work's progress and an "Annuler" button, which asks the work to
// stop through its `Avancement`; every other input is thrown away and window closes are put off
// until the end, as in a busy scope; Escape cancels too. A work that sees `annule` ends by a
// failure of its own, which, like any failure of the work, reaches the caller unchanged once the
// veil is down. The window counts as busy meanwhile (a busy scope opened by the window thread
// only counts, a network wait shows no pill) and `dire` rewrites the veil's sentence. Without an
// application, or off the window thread, the work runs in place. The work must not touch a widget.
void travailler_a_cote(QWidget* widget, const QString& texte, const std::function<void(Avancement&)>& travail);

// The same veil, bar, button and Escape for a work that must stay on the window thread (it writes
// through the window thread's stores): `travail` runs in place and breathes (`respirer`) between
// its steps; each breath, and every network wait of the work, lets the button's clicks and Escape
// through, and the work looks at `annule` between its steps. A failure of the work reaches the
// caller unchanged once the veil is down. Without an application, or off the window thread, the
// work runs in place.
void travailler_ici(QWidget* widget, const QString& texte, const std::function<void(Avancement&)>& travail);

// Runs `fonction` (one request) and lets its failure out unchanged, the very same object. On the
// window thread with an application: on a worker thread named "mirevo-requete", under a cut of
// its own (api::client::SousCoupe); when it has not ended within SANS_BOUCLE_MS, a local event
// loop paints, runs timers and queued calls, keeps the input (mouse buttons, wheel, keys) for its
// receivers and gives it back at the end, puts window closes off until the end, shows the busy
// cursor and, after PASTILLE_APRES_MS of loop with no busy scope open, the pill CHARGEMENT with its
// « Annuler » on the active window. A mouse press, Escape, a close, the pill's « Annuler » or the
// « Annuler » of the work under way cut the exchange: it ends at once with HorsLigne. Under a work
// with an "Annuler", the input is thrown away as that work's veil does.
// Inside a busy scope, a breath (`respirer`) that falls due before that local loop is taken
// while the request runs. Elsewhere: in place.
void attendre(const std::function<void()>& fonction);

// The same, returning what `fonction` returns.
template <class F> auto attendre_resultat(F&& fonction) -> decltype(fonction()) {
    using R = decltype(fonction());
    if constexpr (std::is_void_v<R>) {
        attendre(std::function<void()>(std::forward<F>(fonction)));
    } else {
        std::optional<R> resultat;
        attendre([&] { resultat.emplace(fonction()); });
        return std::move(*resultat);
    }
}

// Inside a busy scope, on the window thread: processes the pending events but user input (which
// stays queued for the scope's filter), at most once per RESPIRATION_MS. Cheap in a tight loop,
// harmless from any thread.
void respirer();

// The clock of the breaths (nullptr: the system's); the next breath then always happens.
void poser_l_horloge(const horloge::Horloge* horloge);

// A question asked of the person (a dialog, a file choice) while a busy scope, a wait or a work
// with an "Annuler" is open: for the life of this object the scopes give way to it. Every eater
// lets the input and the closes through, the busy cursor steps aside, so that the question takes
// the keyboard and the mouse; all is as before at its end. Window thread; nested ones only count.
class Cession {
public:
    Cession();
    ~Cession();
    Cession(const Cession&) = delete;
    Cession& operator=(const Cession&) = delete;

private:
    bool curseur_ = false;
};

// Whether a question holds the scopes aside now (window thread).
bool en_cession();

// The program is ending (a signal, a session's end): from now on no scope eats the input or puts
// a window's close off, so that every window, a question's included, closes when told to.
void finir();
bool fin_demandee();

}  // namespace occupation
