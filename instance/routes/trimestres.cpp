/*
 * Works out the terms of a school year for the teacher's screens: which one is being marked, which
 * are locked, and how each is written as JSON. `trimestres` must come first, since the lock and
 * the JSON are decided from the structure it fills, above all its rank order and `active`.
 * `terme_correspondant` stands apart and reads the rows directly, to match a term of one year with
 * a term of another.
 */
#include "routes/trimestres.h"

#include "donnees/lignes.h"
#include "socle/valeurs.h"

#include <algorithm>

namespace instance::trimestres_de_l_annee {

namespace {

std::string champ(const Json& ligne, const char* cle) { return texte_id(valeurs::champ(ligne, cle)); }

std::string texte(const Json& ligne, const char* cle) {
    const Json& v = valeurs::champ(ligne, cle);
    return v.is_string() ? v.get<std::string>() : std::string();
}

// True for the JSON value true alone; a missing key, 1 or "true" counts as false.
bool vrai(const Json& ligne, const char* cle) { return valeurs::champ(ligne, cle) == true; }

long long ordre(const Json& ligne) { return valeurs::entier_ou(valeurs::champ(ligne, "ordre"), 0); }

}  // namespace

Trimestres trimestres(Services& s, const std::string& annee, const std::string& jour) {
    Trimestres t;
    // An unknown year leaves the empty object, so it is neither closed nor active and no term is
    // being marked.
    if (auto a = s.lignes.lire("annees-scolaires", annee)) t.annee = std::move(*a);
    t.close = vrai(t.annee, "cloturee") || texte(t.annee, "etat") == "cloturee";
    for (Json& p : s.lignes.referencants("periodes", "annee_scolaire", false, annee))
        t.periodes.push_back(std::move(p));
    // Stable, so terms of equal rank keep the order in which the rows were read.
    std::stable_sort(t.periodes.begin(), t.periodes.end(),
                     [](const Json& a, const Json& b) { return ordre(a) < ordre(b); });
    if (vrai(t.annee, "est_active") && !t.close && !t.periodes.empty()) {
        const Json* par_les_dates = &t.periodes.front();
        const Json* choisie = nullptr;
        for (const Json& p : t.periodes) {
            // ISO dates compare correctly as text. The terms being in rank order, the last one
            // already begun remains; a term without a start date is passed over.
            if (!texte(p, "date_debut").empty() && texte(p, "date_debut") <= jour) par_les_dates = &p;
            if (!choisie && vrai(p, "est_active")) choisie = &p;
        }
        // If the row marks rank 1 but the day has reached rank 2, rank 2 is kept; if it marks rank
        // 3 while the dates say 2, rank 3 is kept. Equal ranks go to the dates.
        t.active = champ(choisie && ordre(*choisie) > ordre(*par_les_dates) ? *choisie : *par_les_dates, "id");
    }
    return t;
}

const Json* periode_de(const Trimestres& t, const std::string& id) {
    for (const Json& p : t.periodes)
        if (champ(p, "id") == id) return &p;
    return nullptr;
}

bool verrouillee(const Trimestres& t, const Json& p) {
    if (vrai(p, "verrouillee") || t.close) return true;
    const Json* active = periode_de(t, t.active);
    // The lock is strict on rank: with rank 2 active, rank 1 is locked while 2 and 3 stay open.
    // With no active term, this rule locks nothing.
    return active && ordre(p) < ordre(*active);
}

std::string terme_correspondant(Services& s, const std::string& annee, const std::string& periode) {
    const std::optional<Json> p = s.lignes.lire("periodes", periode);
    if (!p) return {};
    if (champ(*p, "annee_scolaire") == annee) return periode;
    // Cut to the day, so that a value carrying a time compares as a plain date; anything shorter
    // than ten characters gives no match.
    const std::string fin = texte(*p, "date_fin").substr(0, 10);
    if (fin.size() != 10) return {};
    std::string r, debut_de_r;
    for (const Json& t : s.lignes.referencants("periodes", "annee_scolaire", false, annee)) {
        const std::string debut = texte(t, "date_debut").substr(0, 10);
        // Keeps the latest start not after `fin`, whatever the order of the rows. For an end on
        // 2025-03-20, starts on 2025-01-06 and 2025-04-07 give the January term. `debut_de_r`
        // begins empty, which sorts before any date.
        if (debut.size() == 10 && debut <= fin && debut >= debut_de_r) {
            r = champ(t, "id");
            debut_de_r = debut;
        }
    }
    return r;
}

Json periode_json(const Trimestres& t, const Json& p) {
    return Json{{"id", champ(p, "id")},
                {"nom", texte(p, "nom")},
                {"ordre", ordre(p)},
                {"type_periode", texte(p, "type_periode")},
                {"date_debut", texte(p, "date_debut")},
                {"date_fin", texte(p, "date_fin")},
                {"est_active", champ(p, "id") == t.active},
                {"verrouillee", verrouillee(t, p)}};
}

}  // namespace instance::trimestres_de_l_annee
