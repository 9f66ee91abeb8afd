/*
 * Builds a screen's request and loads only when it differs from the last one served; the
 * comparison uses the raw search text, so an added space loads again with the same query.
 */
#include "synchro/perimetre.h"

#include "api/annees.h"
#include "api/client.h"
#include "socle/valeurs.h"

namespace perimetre {

namespace {

// Trimmed before measuring: " a " counts one character and gives an empty term, "ab " gives "ab".
QString terme(const QString& recherche) {
    const QString t = valeurs::sans_blancs(recherche);
    return valeurs::longueur(t) >= MIN_RECHERCHE ? t : QString();
}

}  // namespace

// True exactly when params() is not empty, as both use terme().
bool Demande::filtree() const { return !classe.isEmpty() || !terme(recherche).isEmpty(); }

Json Demande::params() const {
    Json p = Json::object();
    const QString q = terme(recherche);
    if (!q.isEmpty()) p["q"] = json::utf8(q);
    if (!classe.isEmpty()) p["classe"] = json::utf8(classe);
    return p;
}

Demande demande(const api::client::ClientApi& client, const QString& recherche, const QString& classe) {
    return Demande{client.ecole, recherche, classe, annees::empreinte(client)};
}

Rechargement::Issue Rechargement::demander(const std::function<Demande()>& actuelle,
                                           const std::function<void(const Demande&)>& remplir,
                                           const std::function<void()>& replanifier) {
    const Demande voulue = actuelle();
    if (servi_ && *servi_ == voulue) return Issue::inchangee;
    if (en_cours_) return Issue::en_cours;
    {
        // Lowers the flag even when `remplir` throws; otherwise later changed requests would all
        // get en_cours.
        struct Garde {
            bool& drapeau;
            explicit Garde(bool& d) : drapeau(d) { drapeau = true; }
            ~Garde() { drapeau = false; }
        } garde(en_cours_);
        remplir(voulue);
        // Records the request loaded, not the current one, so a change made meanwhile still
        // differs.
        servi_ = voulue;
    }
    // Outside the block: the flag is already down when `replanifier` runs.
    if (replanifier && actuelle() != voulue) replanifier();
    return Issue::chargee;
}

Rechargement::Issue Rechargement::recharger(const std::function<Demande()>& actuelle,
                                            const std::function<void(const Demande&)>& remplir,
                                            const std::function<void()>& replanifier) {
    invalider();
    return demander(actuelle, remplir, replanifier);
}

}  // namespace perimetre
