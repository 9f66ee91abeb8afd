/*
 * Builds a `Capacites` either from an instance's answer or from the remembered configuration. Both
 * builders start from a default-constructed value and overwrite only what they can use, so the
 * defaults declared in the struct serve as the fallbacks.
 */
#include "api/capacites.h"

#include "socle/valeurs.h"
#include "stockage/config.h"

#include <climits>

namespace capacites {

namespace {

QString texte(const Json& valeur) { return valeur.is_string() ? json::chaine(valeur) : valeurs::texte(valeur); }

QStringList textes(const Json& tableau) {
    QStringList liste;
    for (const Json& e : tableau) liste << texte(e);
    return liste;
}

}  // namespace

// Both entries are needed: one alone counts as no OAuth2.
bool Capacites::sert_oauth2() const {
    return !valeurs::vide(valeurs::champ(oauth2, "autoriser")) && !valeurs::vide(valeurs::champ(oauth2, "jeton"));
}

QString Capacites::client_oauth2(const QString& nom) const {
    const Json& clients = valeurs::champ(oauth2, "clients");
    if (!clients.is_object()) return {};
    const auto it = clients.find(json::utf8(nom));
    // A null entry counts as absent.
    if (it == clients.end() || it->is_null()) return {};
    return texte(*it);
}

Capacites depuis_reponse(const Json& charge) {
    Capacites c;
    const Json& fonctions = valeurs::champ(charge, "fonctions");
    // An empty list keeps the historic functions, whereas an empty `ressources` below is taken as
    // it is.
    if (fonctions.is_array() && !fonctions.empty()) {
        const QStringList noms = textes(fonctions);
        c.fonctions = QSet<QString>(noms.begin(), noms.end());
    }
    const Json& versions = valeurs::champ(charge, "versions");
    if (versions.is_array() && !versions.empty()) c.versions_api = textes(versions);
    const Json& revision = valeurs::champ(charge, "revision");
    // Unsigned comes first because the JSON library also counts unsigned values as integers, and
    // one too large for a signed type would turn negative there. Both branches clamp: 3000000000
    // becomes `INT_MAX`. A revision sent as text or a decimal leaves 0.
    if (revision.is_number_unsigned()) {
        const auto r = revision.get<unsigned long long>();
        c.revision = r > static_cast<unsigned long long>(INT_MAX) ? INT_MAX : static_cast<int>(r);
    } else if (revision.is_number_integer()) {
        const auto r = revision.get<long long>();
        c.revision = r > INT_MAX ? INT_MAX : (r < INT_MIN ? INT_MIN : static_cast<int>(r));
    }
    const Json& ressources = valeurs::champ(charge, "ressources");
    if (ressources.is_array()) c.ressources = textes(ressources);
    const Json& oauth2 = valeurs::champ(charge, "oauth2");
    if (oauth2.is_object()) c.oauth2 = oauth2;
    const Json& version_instance = valeurs::champ(charge, "version_instance");
    if (!valeurs::vide(version_instance)) c.version_instance = texte(version_instance);
    const Json& version = valeurs::champ(charge, "version");
    if (!valeurs::vide(version)) c.version_api = texte(version);
    return c;
}

Capacites instance_ancienne() { return Capacites{}; }

// The API versions aren't read from the configuration and stay at their defaults.
Capacites depuis_configuration(const config::Configuration& configuration) {
    Capacites c;
    if (!configuration.fonctions_connues.isEmpty()) {
        c.fonctions = QSet<QString>(configuration.fonctions_connues.begin(), configuration.fonctions_connues.end());
    }
    c.version_instance = configuration.version_connue;
    const qint64 r = configuration.revision_connue;
    // The remembered revision is 64 bits wide, so it is clamped before narrowing to `int`.
    c.revision = r > INT_MAX ? INT_MAX : (r < INT_MIN ? INT_MIN : static_cast<int>(r));
    c.ressources = configuration.ressources_connues;
    c.oauth2 = configuration.oauth2_connu.is_object() ? configuration.oauth2_connu : Json::object();
    return c;
}

}  // namespace capacites
