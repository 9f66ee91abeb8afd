// Busy feedback of the window: the network wait, which runs a request on a worker thread while
// the window thread keeps painting, and the breathing of long work on the window thread.
#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace occupation {

// How long the window thread first blocks on the worker before it turns a local event loop.
inline constexpr int SANS_BOUCLE_MS = 30;
// Least time between two breaths.
inline constexpr int RESPIRATION_MS = 80;

// Runs `fonction` (one request). On the window thread, with an application: on a worker thread
// named "mirevo-requete"; when it has not ended within SANS_BOUCLE_MS, a local event loop paints
// and delivers timers and queued calls while user input is thrown away and window closes are put
// off until the end. Its failure is raised again here, unchanged. Elsewhere: run in place.
void attendre(const std::function<void()>& fonction);

// The same, returning what `fonction` returns.
template <class F>
auto attendre_resultat(F&& fonction) -> decltype(fonction()) {
    using R = decltype(fonction());
    if constexpr (std::is_void_v<R>) {
        attendre(std::function<void()>(std::forward<F>(fonction)));
    } else {
        std::optional<R> resultat;
        attendre([&] { resultat.emplace(fonction()); });
        return std::move(*resultat);
    }
}

// Lets the window repaint during long work on the window thread (pending events except user
// input), at most once per RESPIRATION_MS and only inside a busy scope; cheap in a tight loop,
// harmless from any thread.
void respirer();

}  // namespace occupation
