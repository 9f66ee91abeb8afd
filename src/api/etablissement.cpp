/*
 * Turns the server's answers about payments, arrears, pupils, parents, classes, schools, teachers,
 * key figures, absences and notifications into typed records. Each query takes the same path:
 * `enseignant::_lire` receives the client, the cache and a path, the JSON it gives back is taken
 * apart by the small readers at the top, and the records leave with the `Provenance` that came
 * with that JSON. The list, number and series readers defined here answer a field of the wrong
 * type with an empty list or no value, not with an error. Nothing here catches an exception, so a
 * failed read reaches the caller.
 */
#include "api/etablissement.h"

#include "api/client.h"
#include "socle/decimal.h"
#include "socle/valeurs.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace api::etablissement {

namespace {

// A decimal text in the usual notation, blanks around allowed.
std::optional<Decimal> decimal_du_texte(const Json& v) {
    // `v` must hold a string, since `get<std::string>` throws on any other type; both callers test
    // `is_string()` first. Text that is not a decimal gives no value, and each caller decides what
    // that means.
    return Decimal::lire(valeurs::sans_blancs(json::qstring(v.get<std::string>())));
}

}  // namespace

// --- Value readers -----------------------------------------------------------------------------

std::vector<Json> _liste(const Json& charge, std::string_view cle) {
    // The objects are copied out in the order of the answer, so the result stays usable after
    // `charge` is gone. Elements that are not objects are dropped, which lets callers read fields
    // from each one without testing it.
    std::vector<Json> objets;
    const Json& v = valeurs::champ(charge, cle);
    if (!v.is_array()) return objets;
    for (const Json& e : v)
        if (e.is_object()) objets.push_back(e);
    return objets;
}

// Strict reader: only a JSON integer counts. 12.0, "12", true and null all give no value, so the
// caller can tell an unknown figure from a real 0.
std::optional<long long> _entier_ou_rien(const Json& charge, std::string_view cle) {
    const Json& v = valeurs::champ(charge, cle);
    // The unsigned case has to come first, because `is_number_integer()` is also true for unsigned
    // numbers and a direct `get<long long>()` would wrap the large ones. 9223372036854775807
    // passes, while 9223372036854775808 gives no value.
    if (v.is_number_unsigned()) {
        const auto n = v.get<unsigned long long>();
        if (n > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return std::nullopt;
        return static_cast<long long>(n);
    }
    if (v.is_number_integer()) return v.get<long long>();
    return std::nullopt;
}

// More lenient than `_entier_ou_rien`: an amount may also come as a float or as decimal text, and
// is brought to a whole number. No value means that nothing readable was there, which is not the
// same as an amount of 0.
std::optional<long long> _montant(const Json& charge, std::string_view cle) {
    const Json& v = valeurs::champ(charge, cle);
    // Integers skip `Decimal` altogether and keep the range check of `_entier_ou_rien`; this test
    // covers signed and unsigned numbers alike.
    if (v.is_number_integer()) return _entier_ou_rien(charge, cle);
    std::optional<Decimal> d;
    if (v.is_number_float()) {
        const double x = v.get<double>();
        if (!std::isfinite(x)) return std::nullopt;
        d = Decimal::depuis_reel(x);
    } else if (v.is_string()) {
        d = decimal_du_texte(v);
    }
    if (!d) return std::nullopt;
    // A half goes to the even neighbour: "2.5" gives 2 and "3.5" gives 4, so a long list of halves
    // is not pushed upwards as a whole.
    return d->arrondi(0, Arrondi::PairLePlusProche).vers_entier();
}

// The type of the field is not checked: whatever `valeurs::vide` does not take for empty reads as
// true, so a non-boolean value can also set the flag.
bool _booleen(const Json& charge, std::string_view cle) { return !valeurs::vide(valeurs::champ(charge, cle)); }

// No value and an empty series are two different results. A missing or misshapen chart gives no
// value, while an empty array gives a `Serie` without points; callers that do not care about the
// difference apply `value_or`.
std::optional<Serie> _serie(const Json& graphiques, std::string_view cle) {
    if (!graphiques.is_object()) return std::nullopt;
    const Json& points = valeurs::champ(graphiques, cle);
    if (!points.is_array()) return std::nullopt;
    Serie serie;
    for (const Json& point : points) {
        if (!point.is_object()) continue;
        const Json& v = valeurs::champ(point, "valeur");
        double valeur = 0.0;
        // An empty value is a point at 0 and keeps its place and label in the series, whereas one
        // that cannot be read is skipped along with its label. The series may therefore hold fewer
        // points than the array.
        if (valeurs::vide(v)) {
            valeur = 0.0;
        } else if (v.is_number() || v.is_boolean()) {
            valeur = v.is_boolean() ? 1.0 : v.get<double>();
        } else if (v.is_string()) {
            const std::optional<Decimal> d = decimal_du_texte(v);
            if (!d) continue;
            valeur = d->vers_reel();
        } else {
            continue;  // a list or an object that holds something
        }
        // Tested once after all the conversions, so that no NaN or infinity from any branch
        // reaches the series.
        if (!std::isfinite(valeur)) continue;
        serie.append({_texte(point, "libelle"), valeur});
    }
    return serie;
}

// --- Cash desk ---------------------------------------------------------------------------------

Encaissement Encaissement::depuis(const Json& c) {
    // Designated initialisers must follow the order in which the struct declares its fields, here
    // and in the other builders. A field left out silently keeps its default, so a new member
    // needs its own line.
    return {.identifiant = _texte(c, "id"),
            .numero_recu = _texte(c, "numero_recu"),
            .montant = _entier(c, "montant"),
            .eleve = _texte(c, "eleve_nom"),
            .classe = _texte(c, "classe_nom"),
            .type_paiement = _texte(c, "type_paiement_display"),
            .mode_paiement = _texte(c, "mode_paiement_display"),
            .statut = _texte(c, "statut"),
            .statut_libelle = _texte(c, "statut_display"),
            .reference = _texte(c, "reference")};
}

// `montant` goes through `_montant`, so "12501.50" is accepted and becomes 12502; an amount that
// cannot be read becomes 0 and the row stays in the list.
Impaye Impaye::depuis(const Json& c) {
    return {.eleve = _texte(c, "eleve_nom"),
            .classe = _texte(c, "classe_nom"),
            .libelle = _texte(c, "libelle"),
            .date_limite = _texte(c, "date_limite"),
            .montant = _montant(c, "montant").value_or(0),
            .jours_retard = _entier(c, "jours_retard"),
            .inscription = _texte(c, "inscription"),
            .type_paiement = _texte(c, "type_paiement"),
            .mois = _entier(c, "mois"),
            .annee = _entier(c, "annee")};
}

Finances Finances::depuis(const Json& c) {
    return {.ecole = _texte(c, "ecole_nom"),
            .inscriptions = _entier(c, "inscriptions"),
            .total_du = _entier(c, "total_du"),
            .total_paye = _entier(c, "total_paye"),
            .reste_a_recouvrer = _entier(c, "reste_a_recouvrer"),
            .taux_recouvrement = _entier(c, "taux_recouvrement"),
            .encaissements_valides = _entier(c, "encaissements_valides"),
            .credit = _entier(c, "credit"),
            .a_rembourser = _entier(c, "a_rembourser")};
}

// `provenance` is a structured binding, which is not moved implicitly on return; without
// `std::move` it would be copied.
std::pair<QList<Encaissement>, Provenance> encaissements(api::client::ClientApi& client, cache::Cache* cache) {
    auto [reponse, provenance] = enseignant::_lire(client, cache, QStringLiteral("/encaissements/"));
    return {_lignes_de<Encaissement>(valeurs::objet_ou_vide(reponse), "encaissements", Encaissement::depuis),
            std::move(provenance)};
}

std::pair<Recouvrement, Provenance> impayes(api::client::ClientApi& client, cache::Cache* cache) {
    // Over the whole perimeter a year other than the open one is asked of each school by its own
    // row, so that its unpaid instalments are listed rather than the open year's.
    std::optional<enseignant::Parametres> params;
    // All four conditions are needed: no single school chosen, a year selected, that year not the
    // active one, and at least one school with a row for it. In any other case `params` stays
    // empty and no year is passed from here.
    if (client.ecole.isEmpty() && client.annee && !client.annee->active && !client.annee->par_ecole.empty()) {
        QStringList ids;
        for (const auto& [ecole, id] : client.annee->par_ecole) ids << id;
        // The identifiers travel as one comma-separated value: rows 12 and 15 give `annee` =
        // "12,15".
        params = enseignant::Parametres{{QStringLiteral("annee"), ids.join(QLatin1Char(','))}};
    }
    auto [reponse, provenance] = enseignant::_lire(client, cache, QStringLiteral("/impayes/"), params);
    const Json& r = valeurs::objet_ou_vide(reponse);
    QList<ArrieresClos> arrieres;
    const Json& closes = valeurs::champ(r, "arrieres");
    // The two branches of the conditional differ in kind, so the loop runs over a temporary `Json`
    // that lives until it ends. Anything but an array counts as no arrears.
    for (const Json& a : closes.is_array() ? closes : Json::array()) {
        const QString annee = valeurs::texte_ou_vide(a, "annee_libelle");
        // Entries are merged by year label, in order of first appearance. Two entries for
        // "2023-2024", one with 3 lines and 40000 due, the other with 2 lines and 15000, become a
        // single one with 5 lines and 55000.
        auto il =
            std::find_if(arrieres.begin(), arrieres.end(), [&](const ArrieresClos& x) { return x.annee == annee; });
        // `insert` may reallocate the list, so `il` is taken again from its return value; the sums
        // below then start from the new entry.
        if (il == arrieres.end()) il = arrieres.insert(arrieres.end(), ArrieresClos{.annee = annee});
        il->total += _entier(a, "total_lignes");
        il->total_du += _entier(a, "total_du");
    }
    // `total` and `total_du` are the answer's own figures and are not recomputed from the rows.
    // The closed years stay apart in `arrieres` and are not added to them.
    return {Recouvrement{.lignes = _lignes_de<Impaye>(r, "impayes", Impaye::depuis),
                         .total = _entier(r, "total_lignes"),
                         .total_du = _entier(r, "total_du"),
                         .repartition = _lignes_de<Impaye>(r, "repartition", Impaye::depuis),
                         .arrieres = std::move(arrieres)},
            std::move(provenance)};
}

std::pair<Finances, Provenance> finances(api::client::ClientApi& client, cache::Cache* cache) {
    auto [reponse, provenance] = enseignant::_lire(client, cache, QStringLiteral("/finances/"));
    return {Finances::depuis(valeurs::objet_ou_vide(reponse)), std::move(provenance)};
}

// --- Scope lists -------------------------------------------------------------------------------

namespace {

// Shared body of the scope lists. `T` appears only in the result, so callers must name it, while
// `F` is deduced from the lambda that builds one row. `cle` names the array that holds the rows.
template <typename T, typename F>
Liste<T> liste(api::client::ClientApi& client, cache::Cache* cache, const QString& chemin, std::string_view cle,
               const std::optional<Parametres>& params, F&& construire) {
    auto [reponse, provenance] = enseignant::_lire(client, cache, chemin, params);
    const Json& r = valeurs::objet_ou_vide(reponse);
    // The total is the one the answer states, not the number of rows built, so the two may differ.
    return {_lignes_de<T>(r, cle, construire), _entier(r, "total"), std::move(provenance)};
}

}  // namespace

// The school is added only when there is one, so that no separator is left hanging after the class
// name.
QString ClasseBreve::libelle() const { return ecole.isEmpty() ? nom : nom + SEPARATEUR + ecole; }

Liste<EleveInscrit> eleves(api::client::ClientApi& client, cache::Cache* cache,
                           const std::optional<Parametres>& params) {
    return liste<EleveInscrit>(client, cache, QStringLiteral("/eleves/"), "eleves", params, [](const Json& c) {
        return EleveInscrit{.identifiant = _texte(c, "id"),
                            .nom_complet = _texte(c, "nom_complet"),
                            .matricule = _texte(c, "matricule"),
                            .classe = _texte(c, "classe_nom"),
                            .statut = _texte(c, "statut_scolarite"),
                            .reste_a_payer = _entier(c, "reste_a_payer")};
    });
}

Liste<Tuteur> parents(api::client::ClientApi& client, cache::Cache* cache, const std::optional<Parametres>& params) {
    return liste<Tuteur>(client, cache, QStringLiteral("/parents/"), "parents", params, [](const Json& c) {
        QStringList enfants;
        // Each child is flattened to one line of text, name then class. The separator is written
        // even when the class is empty, unlike in `ClasseBreve::libelle`.
        for (const Json& enfant : _liste(c, "enfants"))
            enfants.append(_texte(enfant, "nom_complet") + SEPARATEUR + _texte(enfant, "classe_nom"));
        return Tuteur{.identifiant = _texte(c, "id"),
                      .nom_complet = _texte(c, "nom_complet"),
                      .telephone = _texte(c, "telephone"),
                      .lien = _texte(c, "lien_display"),
                      .quartier = _texte(c, "quartier"),
                      .enfants = enfants};
    });
}

Liste<ClasseBreve> classes_etablissement(api::client::ClientApi& client, cache::Cache* cache) {
    return liste<ClasseBreve>(
        client, cache, QStringLiteral("/classes-etablissement/"), "classes", std::nullopt, [](const Json& c) {
            return ClasseBreve{
                .identifiant = _texte(c, "id"), .nom = _texte(c, "nom"), .ecole = _texte(c, "ecole_nom")};
        });
}

Liste<EcoleDuPerimetre> ecoles(api::client::ClientApi& client, cache::Cache* cache) {
    return liste<EcoleDuPerimetre>(client, cache, QStringLiteral("/ecoles/"), "ecoles", std::nullopt,
                                   [](const Json& c) {
                                       return EcoleDuPerimetre{.identifiant = _texte(c, "id"),
                                                               .nom = _texte(c, "nom"),
                                                               .sigle = _texte(c, "sigle"),
                                                               .ville = _texte(c, "ville"),
                                                               .quartier = _texte(c, "quartier"),
                                                               .telephone = _texte(c, "telephone"),
                                                               .directeur = _texte(c, "directeur"),
                                                               .eleves = _entier(c, "eleves"),
                                                               .classes = _entier(c, "classes"),
                                                               .enseignants = _entier(c, "enseignants")};
                                   });
}

Liste<EnseignantDuPerimetre> enseignants(api::client::ClientApi& client, cache::Cache* cache,
                                         const std::optional<Parametres>& params) {
    return liste<EnseignantDuPerimetre>(client, cache, QStringLiteral("/enseignants/"), "enseignants", params,
                                        [](const Json& c) {
                                            // `type_contrat` and `contrat` come from two distinct
                                            // keys, the second being the label; `matieres` is read
                                            // as a single text, not as a list.
                                            return EnseignantDuPerimetre{.identifiant = _texte(c, "id"),
                                                                         .nom_complet = _texte(c, "nom_complet"),
                                                                         .fonction = _texte(c, "fonction"),
                                                                         .type_contrat = _texte(c, "type_contrat"),
                                                                         .contrat = _texte(c, "type_contrat_libelle"),
                                                                         .telephone = _texte(c, "telephone"),
                                                                         .classes = _entier(c, "classes"),
                                                                         .matieres = _texte(c, "matieres")};
                                        });
}

// --- Head's figures, school life, notifications ------------------------------------------------

Indicateurs Indicateurs::depuis(const Json& c) {
    // `_serie` checks that this is an object, so an answer without charts needs no special case
    // here.
    const Json& graphiques = valeurs::champ(c, "graphiques");
    // The two recovery figures and the payments series stay optional, so a screen can tell "not
    // given" from zero. Absences get no such distinction: a missing series becomes an empty one.
    return {.ecole = _texte(c, "ecole_nom"),
            .eleves = _entier(c, "eleves"),
            .classes = _entier(c, "classes"),
            .enseignants = _entier(c, "enseignants"),
            .reste_a_recouvrer = _entier_ou_rien(c, "reste_a_recouvrer"),
            .taux_recouvrement = _entier_ou_rien(c, "taux_recouvrement"),
            .encaissements = _serie(graphiques, "encaissements"),
            .absences = _serie(graphiques, "absences").value_or(Serie{})};
}

Absence Absence::depuis(const Json& c) {
    return {.identifiant = _texte(c, "id"),
            .eleve = _texte(c, "eleve"),
            .classe = _texte(c, "classe_nom"),
            .date = _texte(c, "date"),
            .type_absence = _texte(c, "type_absence"),
            .type_libelle = _texte(c, "type_libelle"),
            .moment = _texte(c, "moment_libelle"),
            .heures = _entier(c, "heures"),
            .statut = _texte(c, "statut"),
            .statut_libelle = _texte(c, "statut_libelle")};
}

Notification Notification::depuis(const Json& c) {
    return {.identifiant = _texte(c, "id"),
            .type_notif = _texte(c, "type_notif"),
            .type_libelle = _texte(c, "type_display"),
            .titre = _texte(c, "titre"),
            .corps = _texte(c, "corps"),
            .lien = _texte(c, "lien"),
            .lue = _booleen(c, "lu"),
            .quand = _texte(c, "created_at")};
}

std::pair<Indicateurs, Provenance> direction(api::client::ClientApi& client, cache::Cache* cache) {
    auto [reponse, provenance] = enseignant::_lire(client, cache, QStringLiteral("/direction/"));
    return {Indicateurs::depuis(valeurs::objet_ou_vide(reponse)), std::move(provenance)};
}

std::pair<VieScolaire, Provenance> absences(api::client::ClientApi& client, cache::Cache* cache) {
    auto [reponse, provenance] = enseignant::_lire(client, cache, QStringLiteral("/absences/"));
    const Json& r = valeurs::objet_ou_vide(reponse);
    // The three counters are read from the answer beside the rows; none is derived from `lignes`.
    return {VieScolaire{.lignes = _lignes_de<Absence>(r, "absences", Absence::depuis),
                        .total = _entier(r, "total"),
                        .a_traiter = _entier(r, "a_traiter"),
                        .devoirs_a_rendre = _entier(r, "devoirs_a_rendre")},
            std::move(provenance)};
}

std::pair<QList<Notification>, Provenance> notifications(api::client::ClientApi& client, cache::Cache* cache) {
    auto [reponse, provenance] = enseignant::_lire(client, cache, QStringLiteral("/notifications/"));
    QList<Notification> recues;
    // Two shapes are accepted: a bare array, or an object whose rows are under "results". The
    // array has no key to look up, so its elements are filtered and built here by hand.
    if (reponse.is_array()) {
        for (const Json& e : reponse)
            if (e.is_object()) recues.append(Notification::depuis(e));
    } else {
        recues = _lignes_de<Notification>(valeurs::objet_ou_vide(reponse), "results", Notification::depuis);
    }
    return {std::move(recues), std::move(provenance)};
}

}  // namespace api::etablissement
