// Reads of the mirror made beside the window: a screen's rows of a large school take the window
// thread for a few hundred milliseconds when read there. A reading thread of each mirror (its
// folder and account) opens its own connection at its first work and keeps it; the window thread
// hands it a work and either waits painting (`a_cote`, the network wait's local loop) or goes on
// and gets the result later on its own thread (`plus_tard`). Off the window thread, or without
// an application, the work runs in place on the caller's mirror.
#pragma once

#include "stockage/miroir.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace lecture {

// The works run on a reading thread since the start of the process (for the tests' counts).
long long travaux_a_cote();

namespace detail {
// Runs `travail` on the reading thread of `miroir`'s folder and account; `fin` is then called on
// that thread with the failure, if any. Window thread only.
void poster(miroir::Miroir& miroir, std::function<void(miroir::Miroir&)> travail,
            std::function<void(std::exception_ptr)> fin);
// Whether works go to a reading thread from here (the window thread of a running application).
bool hors_de_la_fenetre();
// Waits, the window painting, until `pret` holds (set from the reading thread).
void attendre_la_fin(const std::shared_ptr<std::atomic<bool>>& pret);
}  // namespace detail

// Runs `travail(miroir)` on the reading thread and returns its result; the window paints, runs
// its timers and throws input away meanwhile, as during a request. A failure of the work reaches
// the caller unchanged.
template <class F> auto a_cote(miroir::Miroir& miroir, F&& travail) -> decltype(travail(miroir)) {
    using R = decltype(travail(miroir));
    if (!detail::hors_de_la_fenetre()) return travail(miroir);
    auto pret = std::make_shared<std::atomic<bool>>(false);
    auto erreur = std::make_shared<std::exception_ptr>();
    auto resultat = std::make_shared<std::conditional_t<std::is_void_v<R>, bool, std::optional<R>>>();
    detail::poster(
        miroir,
        [&travail, resultat](miroir::Miroir& m) {
            if constexpr (std::is_void_v<R>)
                travail(m);
            else
                resultat->emplace(travail(m));
        },
        [pret, erreur](std::exception_ptr e) {
            *erreur = e;
            pret->store(true);
        });
    detail::attendre_la_fin(pret);
    if (*erreur) std::rethrow_exception(*erreur);
    if constexpr (!std::is_void_v<R>) return std::move(**resultat);
}

// Runs `travail(miroir)` on the reading thread and returns at once; `fin(resultat)` is called
// later on the window thread, unless `contexte` is gone by then. A failed work calls `echec` with
// the failure instead, when given. In place (and `fin` at once) off the window thread.
template <class R>
void plus_tard(miroir::Miroir& miroir, QObject* contexte, std::function<R(miroir::Miroir&)> travail,
               std::function<void(R)> fin, std::function<void(std::exception_ptr)> echec = {}) {
    if (!detail::hors_de_la_fenetre()) {
        try {
            fin(travail(miroir));
        } catch (...) {
            if (!echec) throw;
            echec(std::current_exception());
        }
        return;
    }
    auto resultat = std::make_shared<std::optional<R>>();
    QPointer<QObject> garde(contexte);
    detail::poster(
        miroir, [travail = std::move(travail), resultat](miroir::Miroir& m) { resultat->emplace(travail(m)); },
        [garde, resultat, fin = std::move(fin), echec = std::move(echec)](std::exception_ptr e) {
            if (!garde) return;
            QMetaObject::invokeMethod(
                garde.data(),
                [garde, resultat, fin, echec, e] {
                    if (!garde) return;
                    if (e) {
                        if (echec) echec(e);
                        return;
                    }
                    if (*resultat) fin(std::move(**resultat));
                },
                Qt::QueuedConnection);
        });
}

// Hands `valeur` to the reading thread of `miroir`, which destroys it there: the rows of a view
// left behind are let go without holding the window. In place off the window thread.
template <class T> void liberer_a_cote(miroir::Miroir& miroir, T valeur) {
    if (!detail::hors_de_la_fenetre()) return;
    auto tenue = std::make_shared<std::optional<T>>(std::move(valeur));
    detail::poster(
        miroir, [tenue](miroir::Miroir&) { tenue->reset(); }, [](std::exception_ptr) {});
}

}  // namespace lecture
