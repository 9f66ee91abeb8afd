/*
 * Picks, among one school's year rows, those its head count relies on, and builds the French
 * sentence shown when that count falls back on a closed year. Both public functions get the closed
 * year from the same helper, so the figures and the sentence refer to the same one. Rows that are
 * not JSON objects are skipped, and nothing is kept between calls.
 */
#include "regles/annee_comptee.h"

#include "socle/valeurs.h"

#include <optional>

namespace annee_comptee {

namespace {

// Only a JSON true passes: the number 1 or the text "true" does not.
bool vrai(const Json& ligne, const char* cle) { return valeurs::champ(ligne, cle) == Json(true); }

// Cuts an ISO timestamp to its yyyy-MM-dd part, whose text order is date order.
QString jour(const Json& ligne, const char* cle) { return valeurs::texte_ou_vide(ligne, cle).left(10); }

// The latest closed year of the rows, none when none is closed.
std::optional<Json> derniere_close(const std::vector<Json>& annees) {
    std::optional<Json> derniere;
    for (const Json& a : annees) {
        if (!a.is_object() || !vrai(a, "cloturee")) continue;
        // The strict comparison keeps the first of two rows with equal dates.
        if (!derniere || std::pair(jour(a, "date_fin"), jour(a, "date_debut")) >
                             std::pair(jour(*derniere, "date_fin"), jour(*derniere, "date_debut")))
            derniere = a;
    }
    return derniere;
}

}  // namespace

std::vector<Json> annees_comptees(const std::vector<Json>& annees_de_l_ecole) {
    std::vector<Json> actives;
    for (const Json& a : annees_de_l_ecole)
        if (a.is_object() && vrai(a, "est_active")) actives.push_back(a);
    if (!actives.empty()) return actives;
    if (std::optional<Json> close = derniere_close(annees_de_l_ecole)) return {*close};
    return {};
}

QString pas_encore_active(const std::vector<Json>& annees_de_l_ecole) {
    std::optional<Json> ouverte;  // the earliest year still open, not active
    for (const Json& a : annees_de_l_ecole) {
        if (!a.is_object()) continue;
        // One active year ends the search, whatever was found before it: the count then reads
        // active years.
        if (vrai(a, "est_active")) return {};
        if (vrai(a, "cloturee")) continue;
        if (!ouverte || jour(a, "date_debut") < jour(*ouverte, "date_debut")) ouverte = a;
    }
    const std::optional<Json> close = derniere_close(annees_de_l_ecole);
    if (!ouverte || !close) return {};
    return QStringLiteral("Année ") + valeurs::texte_ou_vide(*ouverte, "libelle") +
           QStringLiteral(" pas encore active : effectif de l'école compté sur ") +
           valeurs::texte_ou_vide(*close, "libelle") + QStringLiteral(" (archive).");
}

}  // namespace annee_comptee
