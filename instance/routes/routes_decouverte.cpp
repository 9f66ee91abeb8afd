/*
 * Registers three GET routes through which a client learns what this instance is: its brand and
 * payment modes, its capabilities, and the lowest client version it accepts. The handlers hold
 * only a reference to the services and read rows, schema and options at each request, so the
 * services must outlive the router. Missing brand data is answered with defaults rather than an
 * error.
 */
#include "routes/routes.h"

#include "donnees/bureau.h"
#include "donnees/lignes.h"
#include "routes/oauth.h"

namespace instance {

// The list is built once, on the first call, and shared by reference; a caller that wants to
// extend it must work on its own copy.
const std::vector<std::string>& fonctions_servies() {
    static const std::vector<std::string> f = {
        "instantane", "revocation_jwt", "emploi_du_temps", "classes", "direction", "paiements_classe", "paie"};
    return f;
}

namespace {

// An absent key, a value that is not a string and an empty string all give `defaut`, so a brand
// field left blank reads like one never set.
std::string texte(const Json& ligne, const char* cle, const std::string& defaut = {}) {
    const auto it = ligne.find(cle);
    if (it == ligne.end() || !it->is_string() || it->get<std::string>().empty()) return defaut;
    return it->get<std::string>();
}

// What an instance of that revision declares: the projection of the profitability view comes
// with revision 36.
std::vector<std::string> fonctions_de_la_revision(int revision) {
    // A copy, so that the shared list does not grow at each request: revision 35 gives the seven
    // base names, revision 36 gives eight.
    std::vector<std::string> f = fonctions_servies();
    if (revision >= 36) f.push_back("projection");
    return f;
}

}  // namespace

namespace routes {

void decouverte(Routeur& routeur, Services& s) {
    routeur.ajouter(
        "GET", "/marque/",
        [&s](Requete&) {
            const std::vector<Json> lignes = s.lignes.toutes("marque");
            // Only the first row counts. Without a row the empty object sends each field below to
            // its default, such as "XOF" for `devise`.
            const Json m = lignes.empty() ? Json::object() : lignes.front();
            Json modes = Json::array();
            // An absent or non-array value leaves an empty list; entries that are not strings are
            // skipped, the others keep their order.
            if (const auto it = m.find("modes_paiement"); it != m.end() && it->is_array())
                for (const Json& code : *it)
                    if (code.is_string())
                        modes.push_back(
                            Json{{"code", code},
                                 {"libelle", schema::libelle(schema::modes_de_paiement(), code.get<std::string>())}});
            // Fields without a default here are sent as "", never left out.
            Json corps = Json{{"nom", texte(m, "nom", "Mirevo")},
                              {"nom_long", texte(m, "nom_long")},
                              {"logo", texte(m, "logo")},
                              {"couleur_primaire", texte(m, "couleur_primaire")},
                              {"couleur_secondaire", texte(m, "couleur_secondaire")},
                              {"devise", texte(m, "devise", "XOF")},
                              {"symbole_devise", texte(m, "symbole_devise", "F")},
                              {"modes_paiement", modes},
                              {"version_instance", VERSION_INSTANCE}};
            // A public demonstration says its account to everyone, so that the sign-in screen
            // can offer it.
            if (s.options.annoncer_demo)
                corps["compte_demo"] =
                    Json{{"identifiant", s.options.identifiant}, {"mot_de_passe", s.options.mot_de_passe}};
            return Reponse::json(200, corps);
        },
        true);

    routeur.ajouter(
        "GET", "/capacites/",
        [&s](Requete& requete) {
            Json ressources = Json::array();
            for (const Ressource* r : s.schema.ordre()) ressources.push_back(r->nom);
            return Reponse::json(200, Json{{"version_instance", VERSION_INSTANCE},
                                           {"version", "v1"},
                                           {"versions", Json::array({"v1"})},
                                           {"revision", bureau::revision(s)},
                                           {"fonctions", fonctions_de_la_revision(bureau::revision(s))},
                                           {"ressources", ressources},
                                           {"oauth2", oauth::description(requete.origine)}});
        },
        true);

    routeur.ajouter(
        "GET", "/version-minimale/",
        [&s](Requete& requete) {
            const std::string client = requete.entete("x-client");
            // A missing or empty header is treated as "bureau"; another client gets a 200 with a
            // null `client`, not an error.
            if (!client.empty() && client != "bureau") return Reponse::json(200, Json{{"client", nullptr}});
            // The inner braces become a JSON object because each element is a pair that starts
            // with a string.
            return Reponse::json(200, Json{{"client",
                                            {{"plateforme", "bureau"},
                                             {"libelle", "Poste de travail"},
                                             {"min_version", s.options.version_minimale},
                                             {"url_telechargement", s.options.url_telechargement},
                                             {"message", s.options.message_version}}}});
        },
        true);
}

}  // namespace routes

}  // namespace instance
