// The HTTP client of one instance's REST API.
#pragma once

#include <functional>

namespace api::client {

// How the client waits for each request it sends: it hands the installed function a function
// that performs the request, and takes what that one does (its result written where the request
// keeps it, or the failure it throws) as the request's outcome.
using Attente = std::function<void(const std::function<void()>& requete)>;

// Replaces, for the whole process, the function through which the client waits for each request
// (ordinary calls, downloads, form posts; never streamed reads). An empty function restores the
// default, which performs the request in place on the calling thread. Never fails.
void poser_l_attente(Attente attente);

// Performs `requete` through the installed wait.
void attendre_la_requete(const std::function<void()>& requete);

}  // namespace api::client
