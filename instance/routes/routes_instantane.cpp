// GET /instantane/: every row of the listed resources in one streamed answer of JSON lines, for
// a workstation's first fill. One plan (each resource with the rows it will get), then, from the
// smallest resource to the largest, its start (the time-stamp from which the pull of changes
// will follow it), its batches (each with the cursor it would resume from) and its end or its
// failure, and last the end of the stream. `reprise` and `apres` resume one resource after the
// cursor of a batch already stored.
//
// The rows are those of the paged list without a school: a complete first fill leaves the pull of
// changes nothing to do. The base is read one batch at a time under the instance's lock, and the
// lock is released while the batch goes out, so that the other requests go on meanwhile.
#include "routes/routes.h"

#include "donnees/lignes.h"
#include "donnees/metier.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace instance {

namespace {

Json liste(const std::string& phrase) { return Json::array({phrase}); }

struct Entree {
    std::string nom;
    std::int64_t lignes = 0;  // rows to send
    std::int64_t depart = 0;  // cursor to start after
};

std::vector<std::string> noms(std::string_view texte) {
    std::vector<std::string> resultat;
    while (!texte.empty()) {
        const std::size_t virgule = texte.find(',');
        const std::string_view nom = texte.substr(0, virgule);
        if (!nom.empty()) resultat.emplace_back(nom);
        if (virgule == std::string_view::npos) break;
        texte.remove_prefix(virgule + 1);
    }
    return resultat;
}

// The rows of a batch (a JSON array) that belong to one of `ecoles` or to no school; a row of a
// resource of several schools (`Lignes::de_plusieurs_ecoles`, as the plan counts them) to each one
// its list `ecoles` names too.
std::string dans_le_perimetre(const std::string& resultats, const std::vector<std::string>& ecoles,
                              bool de_plusieurs_ecoles) {
    const auto lignes = json::lire(resultats);
    if (!lignes || !lignes->is_array()) return resultats;
    const auto dedans = [&](const std::string& e) {
        return std::find(ecoles.begin(), ecoles.end(), e) != ecoles.end();
    };
    Json gardees = Json::array();
    for (const Json& l : *lignes) {
        const std::string ecole = l.is_object() ? texte_id(l.value("ecole", Json())) : std::string();
        bool garder = ecole.empty() || dedans(ecole);
        if (const Json& siennes = l.is_object() ? l.value("ecoles", Json()) : Json();
            !garder && de_plusieurs_ecoles && siennes.is_array())
            for (const Json& e : siennes) garder = garder || (e.is_string() && dedans(e.get<std::string>()));
        if (garder) gardees.push_back(l);
    }
    return json::compact(gardees);
}

std::string texte_json(const std::string& t) { return json::compact(Json(t)); }

Reponse instantane(Services& s, const Requete& requete) {
    const std::string demandees = requete.param("ressources");
    if (demandees.empty())
        throw refus::champs(
            Json{{"ressources", liste("Les noms des ressources à envoyer, séparés par des virgules, sont attendus.")}});
    const std::string reprise = requete.param("reprise");
    std::int64_t apres = 0;
    if (!reprise.empty()) {
        const std::string t = requete.param("apres");
        const auto [fin, ec] = std::from_chars(t.data(), t.data() + t.size(), apres);
        if (t.empty() || ec != std::errc() || fin != t.data() + t.size() || apres < 0)
            throw refus::champs(Json{{"apres", liste("Le curseur d'un lot déjà reçu est attendu avec « reprise ».")}});
    }
    // The schools' rows carry their head counts of today.
    metier::compter_les_eleves_du_jour(s);

    // An account of some schools only receives their rows and the rows of no school, and the plan
    // counts no other.
    std::optional<std::vector<std::string>> perimetre;
    if (!requete.compte->acces_total) perimetre = requete.compte->ecoles;

    // Names the instance does not serve are left out of the plan: the workstation pulls them by
    // pages, which tells it plainly that they do not exist.
    std::vector<Entree> plan;
    std::set<std::string, std::less<>> vus;
    for (std::string& nom : noms(demandees)) {
        // What the account's rights do not let it read is left out as well.
        if (!s.schema.trouver(nom) || !requete.compte->peut_lire(nom) || !vus.insert(nom).second) continue;
        Entree e;
        e.depart = nom == reprise ? apres : 0;
        e.lignes = s.lignes.compter(nom, e.depart, perimetre ? &*perimetre : nullptr);
        e.nom = std::move(nom);
        plan.push_back(std::move(e));
    }
    std::stable_sort(plan.begin(), plan.end(), [](const Entree& a, const Entree& b) { return a.lignes < b.lignes; });

    std::string ligne_plan = "{\"plan\":[";
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (i > 0) ligne_plan.push_back(',');
        ligne_plan +=
            "{\"ressource\":" + texte_json(plan[i].nom) + ",\"lignes\":" + std::to_string(plan[i].lignes) + "}";
    }
    ligne_plan += "]}\n";

    const Pannes pannes = s.perturbateur.lire();
    const int taille = std::max(1, s.options.lot_instantane);
    Reponse rep;
    rep.type = "application/x-ndjson";
    rep.flux = [&s, plan = std::move(plan), ligne_plan = std::move(ligne_plan), pannes, taille,
                perimetre = std::move(perimetre)](const Reponse::Ecrivain& ecrire) -> bool {
        int envoyees = 0;
        const auto envoyer = [&](const std::string& ligne) {
            if (pannes.coupure_flux_lignes > 0 && envoyees >= pannes.coupure_flux_lignes) return false;
            ++envoyees;
            return ecrire(ligne);
        };
        try {
            if (!envoyer(ligne_plan)) return false;
            for (const Entree& e : plan) {
                const std::string nom = texte_json(e.nom);
                std::string horodatage;
                {
                    std::lock_guard<std::mutex> g(s.verrou);
                    horodatage = temps::texte(s.temps.estampille());
                }
                if (!envoyer("{\"ressource\":" + nom + ",\"horodatage\":\"" + horodatage + "\"}\n")) return false;
                std::int64_t curseur = e.depart;
                bool premier = true;
                bool echec = false;
                for (;;) {
                    Lignes::Lot lot;
                    try {
                        std::lock_guard<std::mutex> g(s.verrou);
                        lot = s.lignes.suite(e.nom, curseur, taille);
                    } catch (const std::exception& ex) {
                        if (!envoyer("{\"ressource\":" + nom + ",\"echec\":" + texte_json(ex.what()) + "}\n"))
                            return false;
                        echec = true;
                        break;
                    }
                    if (lot.nombre == 0) break;
                    curseur = lot.dernier;
                    if (perimetre)
                        lot.resultats =
                            dans_le_perimetre(lot.resultats, *perimetre, Lignes::de_plusieurs_ecoles(e.nom));
                    std::string ligne;
                    ligne.reserve(lot.resultats.size() + nom.size() + 64);
                    ligne += "{\"ressource\":";
                    ligne += nom;
                    ligne += ",\"lignes\":";
                    ligne += lot.resultats;
                    ligne += ",\"apres\":\"";
                    ligne += std::to_string(curseur);
                    ligne += "\"}\n";
                    if (!envoyer(ligne)) return false;
                    if (premier && pannes.coupure_flux_ressource == e.nom) return false;
                    premier = false;
                    if (!lot.encore) break;
                }
                if (!echec && !envoyer("{\"ressource\":" + nom + ",\"fini\":true}\n")) return false;
            }
            return envoyer("{\"fin\":true}\n");
        } catch (const std::exception&) {
            return false;  // the connection drops: the workstation resumes after its last batch
        }
    };
    return rep;
}

}  // namespace

namespace routes {

void instantane(Routeur& routeur, Services& s) {
    routeur.ajouter("GET", "/instantane/", [&s](Requete& requete) { return instance::instantane(s, requete); });
}

}  // namespace routes

}  // namespace instance
