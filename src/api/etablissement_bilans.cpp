// The profitability of the viewed year, and the set-up and administration summaries of the
// chosen school, through the read road. Every figure is the server's, converted only.
#include "api/etablissement.h"

#include "api/client.h"
#include "socle/valeurs.h"

namespace api::etablissement {

namespace {

// The sub-object under `cle`, or an empty object when it is anything else.
const Json& sous_objet(const Json& charge, std::string_view cle) {
    // A missing key, a list, a number or null all end as the empty object, so the readers chained
    // on the result need no check of their own: each of their keys is simply missing. The result
    // is a reference, so the answer it was taken from has to stay alive while it is used.
    return valeurs::objet_ou_vide(valeurs::champ(charge, cle));
}

// An amount, 0 when the server gives nothing usable.
long long somme(const Json& charge, std::string_view cle) { return _montant(charge, cle).value_or(0); }

// An amount where 0 means "not given".
std::optional<long long> sauf_zero(const Json& charge, std::string_view cle) {
    // The test comes after the rounding done by `_montant`: 0.5 rounds half to even to 0 and so
    // counts as not given, while a negative amount is kept.
    const std::optional<long long> v = _montant(charge, cle);
    return v && *v != 0 ? v : std::nullopt;
}

}  // namespace

// --- Profitability ---------------------------------------------------------------------------

ClasseRentable ClasseRentable::depuis(const Json& c) {
    // Designated initialisers must follow the declaration order of the struct, so a new field goes
    // in the same place in both. `capacite` and `eleves_minimum` differ on purpose: a 0 capacity
    // becomes none, a 0 minimum stays a real 0.
    return {.identifiant = _texte(c, "id"),
            .nom = _texte(c, "nom"),
            .niveau = _texte(c, "niveau"),
            .effectif = _entier(c, "effectif"),
            .capacite = sauf_zero(c, "capacite"),
            .tarif_eleve = somme(c, "tarif_eleve"),
            .produit_du = somme(c, "produit_du"),
            .part_des_charges = somme(c, "part_des_charges"),
            .marge = somme(c, "marge"),
            .eleves_minimum = _montant(c, "eleves_minimum"),
            .rentable = _booleen(c, "rentable")};
}

MoisRentable MoisRentable::depuis(const Json& c) {
    // `passe` chooses nothing here: the same keys are read for a past and a coming month, and the
    // flag only tells the caller how to understand the charges and the result.
    return {.mois = _entier(c, "mois"),
            .annee = _entier(c, "annee"),
            .libelle = _texte(c, "libelle"),
            .passe = _booleen(c, "passe"),
            .du = somme(c, "du"),
            .encaisse = somme(c, "encaisse"),
            .autres = somme(c, "autres"),
            .salaires = somme(c, "salaires"),
            .depenses = somme(c, "depenses"),
            .charges = somme(c, "charges"),
            .resultat = somme(c, "resultat"),
            .resultat_encaisse = somme(c, "resultat_encaisse")};
}

QList<AnneeRentable> _historique(const Json& reponse) {
    const Json& charge = valeurs::objet_ou_vide(reponse);
    // At the top of the answer `produits` and `charges` are objects holding a `total`, whereas in
    // a history entry the same keys are plain amounts. The object built below flattens the former
    // into the shape of the latter.
    const Json& produits = sous_objet(charge, "produits");
    const Json& charges = sous_objet(charge, "charges");
    // The server does not repeat the open year in its history: its figures are the top totals.
    const Json courants{{"produits", valeurs::champ(produits, "total")},
                        {"charges", valeurs::champ(charges, "total")},
                        {"resultat", valeurs::champ(charge, "resultat")},
                        {"encaisse", valeurs::champ(charge, "scolarite_encaissee")},
                        {"effectif", valeurs::champ(charge, "effectif")}};
    QList<AnneeRentable> annees;
    // Elements that are not objects are already dropped by `_liste`, so the result can be shorter
    // than the served list.
    for (const Json& entree : _liste(charge, "historique")) {
        const bool courante = _booleen(entree, "courante");
        // Both sides are constant `Json` objects, so this binds a reference without copying. With
        // a top `produits.total` of 900, an entry flagged current that carries 5 gives 900; if the
        // top total is missing it gives 0, not 5.
        const Json& chiffres = courante ? courants : entree;
        annees.append(AnneeRentable{.annee = _texte(entree, "annee"),
                                    .libelle = _texte(entree, "libelle"),
                                    .courante = courante,
                                    .produits = somme(chiffres, "produits"),
                                    .charges = somme(chiffres, "charges"),
                                    .resultat = somme(chiffres, "resultat"),
                                    .encaisse = somme(chiffres, "encaisse"),
                                    .effectif = somme(chiffres, "effectif")});
    }
    return annees;
}

std::optional<::projection::Projection> _projection(const Json& reponse) {
    const Json& p = valeurs::champ(valeurs::objet_ou_vide(reponse), "projection");
    // Only the type decides: an empty object still yields a projection, with every amount 0 and 12
    // months.
    if (!p.is_object()) return std::nullopt;
    // The amounts fall back to 0, so a missing one cannot be told from a served 0. The month count
    // goes through `sauf_zero` first, so that a 0 falls back to 12 as a missing value does.
    return ::projection::Projection{.produit_par_eleve = somme(p, "produit_par_eleve"),
                                    .places_libres = somme(p, "places_libres"),
                                    .capacite_moyenne = somme(p, "capacite_moyenne"),
                                    .cout_classe = somme(p, "cout_classe"),
                                    .resultat = somme(p, "resultat"),
                                    .mois = sauf_zero(p, "mois").value_or(12)};
}

std::pair<Rentabilite, Provenance> rentabilite(api::client::ClientApi& client, cache::Cache* cache) {
    // `reponse` must outlive every read below, since `r` and the sub-objects can refer into it.
    auto [reponse, provenance] = enseignant::_lire(client, cache, QStringLiteral("/rentabilite/"));
    const Json& r = valeurs::objet_ou_vide(reponse);
    // The school's name is set before the year is tested, so a school without an open year is
    // still named while `calculee()` is false.
    Rentabilite f{.ecole = _texte(r, "ecole_nom")};
    // No open year: nothing else of the answer is read, whatever it carries.
    if (valeurs::vide(valeurs::champ(r, "annee"))) return {std::move(f), std::move(provenance)};
    const Json& produits = sous_objet(r, "produits");
    const Json& charges = sous_objet(r, "charges");
    f.annee = _texte(r, "annee");
    f.annee_libelle = _texte(r, "annee_libelle");
    f.du = _texte(r, "du");
    f.au = _texte(r, "au");
    f.mois = _entier(r, "mois");
    f.scolarite_due = somme(produits, "scolarite_due");
    f.ventes = somme(produits, "ventes");
    f.recettes = somme(produits, "recettes");
    // The total is read, not added up from the three parts above, so a difference between them
    // passes through. The current entry of `historique` reads this same value.
    f.produits = somme(produits, "total");
    f.scolarite_encaissee = somme(r, "scolarite_encaissee");
    f.salaires_bruts = somme(charges, "salaires_bruts");
    f.charges_patronales = somme(charges, "charges_patronales");
    f.depenses = somme(charges, "depenses");
    f.charges = somme(charges, "total");
    // The realised charges sit at the top of the answer, not inside the `charges` object like the
    // planned figures above.
    f.charges_realisees = somme(r, "charges_realisees");
    f.resultat = somme(r, "resultat");
    f.resultat_encaisse = somme(r, "resultat_encaisse");
    f.effectif = _entier(r, "effectif");
    f.produit_par_eleve = somme(r, "produit_par_eleve");
    // These four thresholds use `_montant` directly: through `somme`, a null would become 0 and
    // look like a computed threshold.
    f.cout_par_eleve = _montant(r, "cout_par_eleve");
    f.eleves_minimum = _montant(r, "eleves_minimum");
    f.marge_eleves = _montant(r, "marge_eleves");
    f.eleves_manquants = _montant(r, "eleves_manquants");
    f.classes = _lignes_de<ClasseRentable>(r, "classes", ClasseRentable::depuis);
    f.par_mois = _lignes_de<MoisRentable>(r, "par_mois", MoisRentable::depuis);
    // The whole answer is passed, not just the list, because the current year needs the top
    // totals.
    f.historique = _historique(r);
    f.projection = _projection(r);
    // Names from a structured binding are not moved implicitly, so without `std::move` the
    // provenance would be copied.
    return {std::move(f), std::move(provenance)};
}

// --- Set-up and administration summaries -------------------------------------------------------

std::pair<Configuration, Provenance> configuration(api::client::ClientApi& client, cache::Cache* cache) {
    auto [reponse, provenance] = enseignant::_lire(client, cache, QStringLiteral("/configuration/"));
    const Json& r = valeurs::objet_ou_vide(reponse);
    // `total` and `faites` are independent of the list: three steps served with a `total` of 5
    // keep 5.
    return {Configuration{.ecole = _texte(r, "ecole_nom"),
                          .annee = _texte(r, "annee"),
                          .etapes = _lignes_de<Etape>(r, "etapes",
                                                      [](const Json& e) {
                                                          // `bloquant` has to be set explicitly, as leaving it
                                                          // out would apply the member's default of true.
                                                          return Etape{.cle = _texte(e, "cle"),
                                                                       .titre = _texte(e, "titre"),
                                                                       .explication = _texte(e, "explication"),
                                                                       .fait = _booleen(e, "fait"),
                                                                       .detail = _texte(e, "detail"),
                                                                       .bloquant = _booleen(e, "bloquant")};
                                                      }),
                          .total = _entier(r, "total"),
                          .faites = _entier(r, "faites"),
                          .taux = _entier(r, "taux"),
                          .suivante = _texte(r, "suivante")},
            std::move(provenance)};
}

std::pair<Administration, Provenance> administration(api::client::ClientApi& client, cache::Cache* cache) {
    auto [reponse, provenance] = enseignant::_lire(client, cache, QStringLiteral("/administration/"));
    const Json& r = valeurs::objet_ou_vide(reponse);
    // `utilisateurs` is read on its own and need not equal the sum of the `comptes` of the roles.
    return {Administration{.ecole = _texte(r, "ecole_nom"),
                           .utilisateurs = _entier(r, "utilisateurs"),
                           .roles = _lignes_de<RoleCompte>(r, "roles",
                                                           [](const Json& x) {
                                                               return RoleCompte{.code = _texte(x, "code"),
                                                                                 .libelle = _texte(x, "libelle"),
                                                                                 .comptes = _entier(x, "comptes")};
                                                           }),
                           .annees = _lignes_de<Annee>(r, "annees",
                                                       [](const Json& x) {
                                                           // `active` and `cloturee` are two separate flags, so
                                                           // a year can carry both or neither.
                                                           return Annee{.libelle = _texte(x, "libelle"),
                                                                        .active = _booleen(x, "active"),
                                                                        .cloturee = _booleen(x, "cloturee"),
                                                                        .periodes = _entier(x, "periodes")};
                                                       })},
            std::move(provenance)};
}

}  // namespace api::etablissement
