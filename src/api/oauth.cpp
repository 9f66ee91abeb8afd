#include "api/oauth.h"

#include "valeurs.h"

namespace api::oauth {

QStringList portees(const Json& scope) {
    if (valeurs::vide(scope)) return {};
    return valeurs::mots(valeurs::texte(scope));
}

std::optional<client::Jetons> rafraichir(client::ClientApi& client, const Json& oauth2, const QString& client_id) {
    const client::PaireJetons paire = client.jetons();
    if (paire->rafraichissement.isEmpty()) return std::nullopt;
    Json reponse;
    try {
        reponse = client.formulaire(valeurs::texte_de(oauth2, "jeton"),
                                    {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                     {QStringLiteral("refresh_token"), paire->rafraichissement},
                                     {QStringLiteral("client_id"), client_id}});
    } catch (const ErreurApi&) {
        return std::nullopt;
    }
    if (!reponse.is_object() || valeurs::vide(valeurs::champ(reponse, "access_token"))) return std::nullopt;
    const Json& tourne = valeurs::champ(reponse, "refresh_token");
    client::Jetons nouvelle(valeurs::texte(reponse["access_token"]),
                            valeurs::vide(tourne) ? paire->rafraichissement : valeurs::texte(tourne),
                            QStringLiteral("oauth2"));
    nouvelle.portees = portees(valeurs::champ(reponse, "scope"));
    return nouvelle;
}

}  // namespace api::oauth
