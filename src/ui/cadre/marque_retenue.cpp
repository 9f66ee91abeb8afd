/*
 * Turns a brand into a JSON object of UTF-8 strings and reads it back from the configuration. Both
 * directions spell the same seven keys, so one renamed on one side alone is no longer read back.
 */
#include "ui/cadre/marque_retenue.h"

#include "socle/valeurs.h"

namespace marque_retenue {

namespace {

// A value that is not a string reads as empty: a number under "logo" loses the logo, not the whole
// brand.
QString texte(const Json& objet, const char* cle) {
    const Json& v = valeurs::champ(objet, cle);
    return v.is_string() ? json::chaine(v) : QString();
}

}  // namespace

Json vers_json(const api::instance::Marque& m) {
    return Json{{"nom", json::utf8(m.nom)},
                {"nom_long", json::utf8(m.nom_long)},
                {"logo", json::utf8(m.logo)},
                {"couleur_primaire", json::utf8(m.couleur_primaire)},
                {"couleur_secondaire", json::utf8(m.couleur_secondaire)},
                {"devise", json::utf8(m.devise)},
                {"symbole_devise", json::utf8(m.symbole_devise)}};
}

std::optional<api::instance::Marque> depuis(const config::Configuration& configuration) {
    const Json lu = configuration.valeur(CLE);
    if (!lu.is_object()) return std::nullopt;
    api::instance::Marque m;
    m.nom = texte(lu, "nom");
    if (m.nom.isEmpty()) return std::nullopt;
    m.nom_long = texte(lu, "nom_long");
    m.logo = texte(lu, "logo");
    m.couleur_primaire = texte(lu, "couleur_primaire");
    m.couleur_secondaire = texte(lu, "couleur_secondaire");
    // An empty currency or symbol leaves what a new Marque starts with, whereas an empty colour or
    // logo is copied as it is.
    if (const QString devise = texte(lu, "devise"); !devise.isEmpty()) m.devise = devise;
    if (const QString symbole = texte(lu, "symbole_devise"); !symbole.isEmpty()) m.symbole_devise = symbole;
    return m;
}

}  // namespace marque_retenue
