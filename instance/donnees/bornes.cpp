/*
 * Checks the bounds of a row about to be written, choosing the rules by the resource's name; a
 * resource with no branch gets no complaint. Each rule first asks whether the write concerns its
 * fields, then reads their values from the merged row, and an empty value passes the simple
 * bounds. Rules run in order and share the complaints, so an earlier complaint on a key silences
 * later rules on it.
 */
#include "donnees/bornes.h"

#include "donnees/champs.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace instance::bornes {

namespace {

// A number as the normalised row holds it (a whole number, or a decimal's text); none when empty.
std::optional<double> nombre(const Json& v) {
    if (v.is_number()) return v.get<double>();
    if (!v.is_string()) return std::nullopt;
    const std::string& t = v.get_ref<const std::string&>();
    if (t.empty()) return std::nullopt;
    double d = 0;
    // The whole text must be one finite number: "12.50" gives 12.5, while "12 F" stops before its
    // end and "inf" is not finite, so both count as no value.
    const auto [fin, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
    if (ec != std::errc() || fin != t.data() + t.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

// Holds references only, so it must not outlive the call that builds it; its const methods still
// write into the caller's complaints.
struct Juge {
    const Json& ligne;
    const Json* cles;
    Json& champs;

    // Whether the write sets the field (every field of a creation), and it has no complaint yet.
    bool touche(const char* k) const { return (!cles || cles->contains(k)) && !champs.contains(k); }
    // Replaces whatever the key held, so callers check first that it has no complaint.
    void plainte(const char* k, const char* phrase) const { champs[k] = Json::array({phrase}); }

    void positif(const char* k) const {
        if (!touche(k)) return;
        const auto d = nombre(cle(ligne, k));
        if (d && *d <= 0) plainte(k, PLUS_GRAND_QUE_ZERO);
    }
    void au_moins_zero(const char* k, const char* phrase) const {
        if (!touche(k)) return;
        const auto d = nombre(cle(ligne, k));
        if (d && *d < 0) plainte(k, phrase);
    }
    // An end that does not follow its start, when the write sets one of the two.
    void apres(const char* debut, const char* fin, const char* phrase) const {
        // Changing either date is enough to judge the pair, since the row holds the other one. An
        // end on the same day as its start is refused too, and the complaint goes to the end.
        if ((cles && !cles->contains(debut) && !cles->contains(fin)) || champs.contains(debut) || champs.contains(fin))
            return;
        const Json& d = cle(ligne, debut);
        const Json& f = cle(ligne, fin);
        // Both normalised to "YYYY-MM-DD": their texts compare as their days.
        if (d.is_string() && f.is_string() && d.get_ref<const std::string&>().size() == 10 &&
            f.get_ref<const std::string&>().size() == 10 &&
            f.get_ref<const std::string&>() <= d.get_ref<const std::string&>())
            plainte(fin, phrase);
    }
};

}  // namespace

void juger(const Ressource& r, const Json& ligne, const Json* cles, Json& champs) {
    const Juge j{ligne, cles, champs};
    if (r.nom == "classes") {
        j.positif("note_sur");
        j.au_moins_zero("tarif_mensuel", MONTANT_POSITIF);
        j.au_moins_zero("frais_inscription", MONTANT_POSITIF);
        j.au_moins_zero("capacite", CAPACITE_POSITIVE);
    } else if (r.nom == "salles") {
        j.au_moins_zero("capacite", CAPACITE_POSITIVE);
    } else if (r.nom == "encaissements") {
        if (j.touche("montant"))
            if (const auto d = nombre(cle(ligne, "montant")); d && *d <= 0) j.plainte("montant", VERSEMENT_POSITIF);
    } else if (r.nom == "inscriptions") {
        // The sign is judged first: a negative discount gets its complaint here and skips the
        // comparison below.
        j.au_moins_zero("remise", REMISE_POSITIVE);
        // A discount beyond the schooling would leave the family owed money.
        if ((!cles || cles->contains("remise") || cles->contains("montant_scolarite")) && !champs.contains("remise")) {
            // Lowering the schooling alone to 50000 under a discount of 60000 is refused as well,
            // with the complaint on the discount. An empty schooling counts as 0, so a discount
            // above 0 is then refused; a discount equal to the schooling passes.
            const auto remise = nombre(cle(ligne, "remise"));
            const auto scolarite = nombre(cle(ligne, "montant_scolarite"));
            if (remise && *remise > scolarite.value_or(0)) j.plainte("remise", REMISE_AU_PLUS_LA_SCOLARITE);
        }
    } else if (r.nom == "periodes") {
        j.apres("date_debut", "date_fin", FIN_DE_PERIODE);
    } else if (r.nom == "cycles") {
        j.positif("bareme_defaut");
    } else if (r.nom == "seuils-passage") {
        j.positif("note_sur");
    } else if (r.nom == "devoirs") {
        j.positif("bareme");
        j.positif("coefficient");
    } else if (r.nom == "matieres-niveau") {
        // Unlike an assignment's coefficient above, this one may be 0.
        j.au_moins_zero("coefficient", POIDS_POSITIF);
    } else if (r.nom == "formules-moyenne") {
        j.au_moins_zero("poids_controle_continu", POIDS_POSITIF);
        j.au_moins_zero("poids_epreuve", POIDS_POSITIF);
        // Weighted by blocks, the two weights divide the average: together they weigh something.
        const bool touchee = !cles || cles->contains("mode") || cles->contains("poids_controle_continu") ||
                             cles->contains("poids_epreuve");
        // The mode counts as a change because switching to "blocs" makes weights already in the
        // row matter. Weights of 0 and 40 pass; 0 and empty total 0, and both fields get the
        // complaint since raising either one settles it.
        if (touchee && cle(ligne, "mode") == "blocs" && !champs.contains("poids_controle_continu") &&
            !champs.contains("poids_epreuve")) {
            const double total = nombre(cle(ligne, "poids_controle_continu")).value_or(0) +
                                 nombre(cle(ligne, "poids_epreuve")).value_or(0);
            if (total <= 0) {
                j.plainte("poids_controle_continu", POIDS_NULS);
                j.plainte("poids_epreuve", POIDS_NULS);
            }
        }
    } else if (r.nom == "annees-scolaires") {
        j.apres("date_debut", "date_fin", FIN_D_ANNEE);
    } else if (r.nom == "ecoles") {
        j.apres("annee_date_debut", "annee_date_fin", FIN_D_ANNEE);
    }
}

}  // namespace instance::bornes
