// OAuth 2.0 on the endpoints an instance declares. For now only the refresh grant, which the
// token refresh of the API client needs.
#pragma once

#include "api/client.h"

#include <optional>

namespace api::oauth {

// New tokens for the current refresh token through the refresh grant posted to the
// description's `jeton` address: nullopt when no refresh token is held, when the server refuses
// (or the address is refused), or when the answer holds no access token. HorsLigne when there is
// no answer at all, so that the sign-in is kept. Installing the pair is the caller's.
std::optional<client::Jetons> rafraichir(client::ClientApi& client, const Json& oauth2, const QString& client_id);

// The scopes of a token answer's `scope`, split on white space (none when missing or empty).
QStringList portees(const Json& scope);

}  // namespace api::oauth
