// The instance's OAuth 2.0 side, outside /api/v1 as a school's server has it: the authorization
// page with its sign-in and consent step (GET and POST /oauth/autoriser/), the token endpoint
// (POST /oauth/jeton/: the authorization-code grant checked against the PKCE challenge, S256
// only, and the refresh grant) and the revocation endpoint (POST /oauth/revoquer/, RFC 7009).
//
// Redirect addresses of the desktop client are its loopback return, "http://127.0.0.1:<any
// port>/retour" (RFC 8252). A code lives one minute and serves once; a code presented twice, or
// with a wrong verifier, address or client, also ends the sign-in it stood for. The sign-in
// behind a code is opened by the account's password on the consent step; its tokens are those
// of /auth/token/ (same lifetimes, same rotation), remembered as issued to the OAuth client.
#pragma once

#include "donnees/services.h"
#include "serveur/routeur.h"
#include "socle/json.h"

#include <string>

namespace instance::oauth {

// The client identifier the desktop client is declared under.
inline constexpr const char* CLIENT_BUREAU = "mirevo-bureau";
// The scopes the instance grants.
inline constexpr const char* PORTEES[] = {"lecture", "ecriture"};
// Life of an authorization code, and of an authorization page left open.
inline constexpr std::int64_t DUREE_CODE_S = 60;
inline constexpr std::int64_t DUREE_DEMANDE_S = 600;
// Password attempts on one authorization page.
inline constexpr int ESSAIS_MAX = 5;

// The `oauth2` block of /capacites/, with absolute addresses under `origine` ("http://host:port").
Json description(const std::string& origine);

// Registers the three addresses (their paths begin with /oauth/).
void routes(Routeur& routeur, Services& services);

}  // namespace instance::oauth
