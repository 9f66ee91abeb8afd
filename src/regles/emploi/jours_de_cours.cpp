/*
 * Keeps the school years by identifier, each with its periods, and tells whether a day falls
 * inside them. The constructor reads the years first, because a period is attached only to a year
 * already in the table. Missing knowledge leans towards holding the lesson: an unknown year, or a
 * lesson whose date does not read, is accepted.
 */
#include "regles/emploi/jours_de_cours.h"

#include "regles/emploi/occurrences.h"
#include "socle/valeurs.h"

namespace jours_de_cours {

Calendrier::Calendrier(const std::vector<Json>& annees, const std::vector<Json>& periodes) {
    for (const Json& a : annees) {
        const auto debut = occurrences::jour_de(valeurs::champ(a, "date_debut"));
        const auto fin = occurrences::jour_de(valeurs::champ(a, "date_fin"));
        const QString id = valeurs::texte_ou_vide(valeurs::champ(a, "id"));
        // A year that ends before it starts is left out like an unreadable one, so it becomes an
        // unknown year, which holds every day.
        if (id.isEmpty() || !debut || !fin || *fin < *debut) continue;
        annees_.insert(id, Annee{*debut, *fin, {}});
    }
    for (const Json& p : periodes) {
        const auto annee = annees_.find(valeurs::texte_ou_vide(valeurs::champ(p, "annee_scolaire")));
        if (annee == annees_.end()) continue;
        const auto debut = occurrences::jour_de(valeurs::champ(p, "date_debut"));
        const auto fin = occurrences::jour_de(valeurs::champ(p, "date_fin"));
        // A rejected period does not count: a year whose periods are all rejected is judged by its
        // own first and last days.
        if (!debut || !fin || *fin < *debut) continue;
        annee->periodes.emplace_back(*debut, *fin);
    }
}

bool Calendrier::tient(const QString& annee, const QDate& jour) const {
    const auto a = annees_.constFind(annee);
    if (a == annees_.cend()) return true;
    if (!jour.isValid() || jour < a->debut || jour > a->fin) return false;
    if (a->periodes.empty()) return true;
    for (const auto& [debut, fin] : a->periodes)
        if (debut <= jour && jour <= fin) return true;
    return false;
}

bool Calendrier::tient_la_lecon(const Json& lecon) const {
    if (valeurs::texte_ou_vide(valeurs::champ(lecon, "statut")) == occurrences::AJOUTE) return true;
    const auto jour = occurrences::jour_de(valeurs::champ(lecon, "date"));
    if (!jour) return true;
    return tient(valeurs::texte_ou_vide(valeurs::champ(lecon, "annee_scolaire")), *jour);
}

}  // namespace jours_de_cours
