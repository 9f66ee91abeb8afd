// The pupil record and the class payments through the read road; the year transition straight
// to the server.
#include "api/etablissement.h"

#include "api/client.h"
#include "socle/valeurs.h"

namespace api::etablissement {

namespace {

// An amount the server leaves out reads as 0, so in the records built below a missing figure and a
// true zero look the same.
long long ou_zero(const std::optional<long long>& v) { return v.value_or(0); }

// Callers get an object whatever came back: an array, a text or null turns into {}, so keys can be
// looked up without a type check first.
Json objet_ou_vide(Json charge) { return charge.is_object() ? std::move(charge) : Json::object(); }

}  // namespace

QString _segment(const QString& identifiant) {
    QString s = enseignant::encoder(identifiant);
    // A segment made of dots alone, such as "..", becomes "%2E%2E": left bare, it would be a step
    // up the path under URL rules. "a.b" keeps its dot, and an empty text stays empty.
    if (!s.isEmpty() && s.count(QLatin1Char('.')) == s.size()) s.replace(QLatin1Char('.'), QStringLiteral("%2E"));
    return s;
}

MoisPaye MoisPaye::depuis(const Json& c) {
    return {.mois = _entier(c, "mois"),
            .annee = _entier(c, "annee"),
            .du = ou_zero(_montant(c, "du")),
            .verse = ou_zero(_montant(c, "verse")),
            .etat = _texte(c, "etat")};
}

// The totals, the rate and the state are read from the server's own fields; they are not
// recomputed from the months listed beside them.
ElevePaye ElevePaye::depuis(const Json& c) {
    ElevePaye e{.inscription = _texte(c, "inscription"),
                .eleve = _texte(c, "eleve"),
                .nom = _texte(c, "nom"),
                .matricule = _texte(c, "matricule")};
    for (const Json& m : _liste(c, "mois")) e.mois.append(MoisPaye::depuis(m));
    e.du = ou_zero(_montant(c, "du"));
    e.verse = ou_zero(_montant(c, "verse"));
    e.reste = ou_zero(_montant(c, "reste"));
    e.en_retard = _entier(c, "en_retard");
    e.taux = _entier(c, "taux");
    e.etat = _texte(c, "etat");
    return e;
}

SituationClasse SituationClasse::depuis(const Json& reponse) {
    static const Json vide = Json::object();
    // Anything but an object is replaced by the empty object, so the reads below need no special
    // case. It is static so that the references bound to it stay valid.
    const Json& c = reponse.is_object() ? reponse : vide;
    const Json& b = valeurs::champ(c, "bilan").is_object() ? valeurs::champ(c, "bilan") : vide;
    SituationClasse s{.classe = _texte(c, "classe"),
                      .classe_nom = _texte(c, "classe_nom"),
                      .annee_libelle = _texte(c, "annee_libelle"),
                      .mensualite = ou_zero(_montant(c, "mensualite"))};
    // A column counts as due only when `echu` compares equal to the boolean true; any other value
    // gives false.
    for (const Json& col : _liste(c, "colonnes"))
        s.colonnes.append({_texte(col, "libelle"), valeurs::champ(col, "echu") == true});
    for (const Json& e : _liste(c, "eleves")) s.eleves.append(ElevePaye::depuis(e));
    // These class totals come from `bilan`, not from a sum over the pupils, and they fall back
    // together when `bilan` is not an object.
    s.a_jour = _entier(b, "a_jour");
    s.en_retard = _entier(b, "en_retard");
    s.du = ou_zero(_montant(b, "du"));
    s.verse = ou_zero(_montant(b, "verse"));
    s.reste = ou_zero(_montant(b, "reste"));
    return s;
}

std::pair<Json, Provenance> fiche_eleve(api::client::ClientApi& client, cache::Cache* cache,
                                        const QString& identifiant) {
    auto [reponse, provenance] =
        enseignant::_lire(client, cache, QStringLiteral("/eleves/") + _segment(identifiant) + QLatin1Char('/'));
    return {objet_ou_vide(std::move(reponse)), std::move(provenance)};
}

std::pair<SituationClasse, Provenance> paiements_classe(api::client::ClientApi& client, cache::Cache* cache,
                                                        const QString& classe) {
    auto [reponse, provenance] = enseignant::_lire(
        client, cache, QStringLiteral("/classes/") + _segment(classe) + QStringLiteral("/paiements/"));
    return {SituationClasse::depuis(reponse), std::move(provenance)};
}

Json passage(api::client::ClientApi& client, const QString& source, const QString& cible, const QString& classe) {
    api::client::Params params;
    // Empty values are left out of the query: with only `source` filled, the request carries
    // `source` and neither of the two other names.
    for (const auto& [cle, valeur] :
         {std::pair{QStringLiteral("source"), source}, std::pair{QStringLiteral("cible"), cible},
          std::pair{QStringLiteral("classe"), classe}})
        if (!valeur.isEmpty()) params.emplace_back(cle, valeur);
    return objet_ou_vide(client.get(QStringLiteral("/passage-annee/"), params));
}

Json reconduire(api::client::ClientApi& client, const QString& source, const QString& cible,
                const std::vector<Json>& lignes) {
    Json corps = Json::object();
    // Unlike the query of passage, the body carries `source` and `cible` even when they are empty.
    corps["source"] = source.toStdString();
    corps["cible"] = cible.toStdString();
    corps["lignes"] = Json(lignes);
    // The school the transition is carried for: the one the workstation views.
    if (!client.ecole.isEmpty()) corps["ecole"] = client.ecole.toStdString();
    return objet_ou_vide(client.post(QStringLiteral("/passage-annee/"), corps));
}

}  // namespace api::etablissement
