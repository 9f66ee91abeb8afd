/*
 * Finds the enrolment that another would double with one pass over the list that stops at the
 * first match, and builds the refusal sentence separately, from names the caller supplies.
 */
#include "regles/inscriptions.h"

#include "socle/litteral.h"
#include "socle/valeurs.h"

namespace inscriptions {

using litteral::u;

const QString DEJA_INSCRIT_CHAMP = u("Cet élève a déjà une inscription pour cette année scolaire.");

bool tient_sa_place(const Json& inscription) {
    return valeurs::texte_ou_vide(inscription, "statut") != QLatin1String("annulee") &&
           !valeurs::champ(inscription, "transfert_vers").is_object();
}

std::optional<Json> doublee(const Json& inscription, const std::vector<Json>& autres) {
    const QString eleve = valeurs::texte_ou_vide(inscription, "eleve");
    const QString annee = valeurs::texte_ou_vide(inscription, "annee_scolaire");
    const QString id = valeurs::texte_ou_vide(inscription, "id");
    if (eleve.isEmpty() || annee.isEmpty() || !tient_sa_place(inscription)) return std::nullopt;
    for (const Json& autre : autres) {
        if (!autre.is_object() || !tient_sa_place(autre)) continue;
        // An enrolment being changed may stand in the list under its own identifier and must not
        // double itself; without an identifier, no entry is passed over here.
        if (!id.isEmpty() && valeurs::texte_ou_vide(autre, "id") == id) continue;
        if (valeurs::texte_ou_vide(autre, "eleve") == eleve && valeurs::texte_ou_vide(autre, "annee_scolaire") == annee)
            return autre;
    }
    return std::nullopt;
}

QString deja_inscrit(const QString& eleve, const QString& annee, const QString& classe) {
    QString phrase = (eleve.isEmpty() ? u("Cet élève") : eleve) + u(" est déjà inscrit(e)");
    if (!annee.isEmpty()) phrase += u(" en ") + annee;
    // The comma is wanted only after a year: with no year, the class "5e année A" gives "est déjà
    // inscrit(e) en 5e année A."
    if (!classe.isEmpty()) phrase += (annee.isEmpty() ? u(" en ") : u(", en ")) + classe;
    return phrase + QLatin1Char('.');
}

}  // namespace inscriptions
