#include "api/enseignant.h"

#include "api/client.h"
#include "cache.h"
#include "erreurs.h"
#include "valeurs.h"

namespace api::enseignant {

namespace {

// A truthy value of a list key: an array gives its objects; anything else that is empty gives
// nothing; a text or an object gives nothing either; true or a non-zero number is malformed.
std::vector<const Json*> objets_de(const Json& valeur, const char* cle) {
    std::vector<const Json*> objets;
    if (valeurs::vide(valeur)) return objets;
    if (valeur.is_boolean() || valeur.is_number())
        throw ValeurRefusee(QStringLiteral("La réponse « /moi/ » est mal formée : « %1 » n'est pas une liste.")
                                .arg(QString::fromLatin1(cle)));
    if (!valeur.is_array()) return objets;
    for (const Json& element : valeur)
        if (element.is_object()) objets.push_back(&element);
    return objets;
}

}  // namespace

Ecole Ecole::depuis(const Json& source) {
    return {.id = valeurs::texte_de(source, "id"), .nom = valeurs::texte_de(source, "nom")};
}

Compte Compte::depuis(const Json& charge_) {
    const Json vide_ = Json::object();
    const Json& charge = valeurs::vide(charge_) ? vide_ : charge_;
    if (!charge.is_object())
        throw ValeurRefusee(QStringLiteral("La réponse « /moi/ » est mal formée : ce n'est pas un objet."));
    Compte c;
    const Json& brut = valeurs::champ(charge, "utilisateur");
    if (!valeurs::vide(brut) && !brut.is_object())
        throw ValeurRefusee(QStringLiteral("La réponse « /moi/ » est mal formée : « utilisateur » n'est pas un objet."));
    const Json& utilisateur = valeurs::vide(brut) ? vide_ : brut;

    for (const Json* e : objets_de(valeurs::champ(charge, "ecoles"), "ecoles")) c.ecoles.append(Ecole::depuis(*e));

    QStringList noms;
    for (const char* cle : {"first_name", "last_name"}) {
        const QString n = valeurs::texte_de(utilisateur, cle);
        if (!n.isEmpty()) noms.append(n);
    }
    c.nom_complet = noms.join(QLatin1Char(' ')).trimmed();
    if (c.nom_complet.isEmpty()) c.nom_complet = valeurs::texte_de(utilisateur, "username");
    c.identifiant = valeurs::texte_de(utilisateur, "username");
    c.role = valeurs::texte_de(utilisateur, "role_display");
    if (c.role.isEmpty()) c.role = valeurs::texte_de(utilisateur, "role");

    c.est_enseignant = charge.contains("enseignant") && !charge.at("enseignant").is_null();
    const Json& choix = valeurs::champ(charge, "choix_ecole");
    c.choix_ecole = choix.is_boolean() ? choix.get<bool>() : c.ecoles.size() > 1;
    c.acces_total = !valeurs::vide(valeurs::champ(charge, "acces_total"));

    for (const Json* s : objets_de(valeurs::champ(charge, "navigation"), "navigation"))
        c.navigation.append(Section::depuis(*s));

    const Json& droits = valeurs::champ(charge, "droits_effectifs");
    if (droits.is_array()) {
        QSet<QString> d;
        for (const Json& element : droits) d.insert(valeurs::texte(element));
        c.droits = d;
    }
    return c;
}

QStringList Compte::noms_ecoles() const {
    QStringList noms;
    for (const Ecole& e : ecoles)
        if (!e.nom.isEmpty()) noms.append(e.nom);
    return noms;
}

bool Compte::a_un_ecran_de_travail() const {
    if (navigation.isEmpty()) return true;
    for (const Section& s : navigation)
        if (!SECTIONS_UNIVERSELLES.contains(s.code)) return true;
    return false;
}

bool Compte::a_la_section(const QString& code) const {
    if (navigation.isEmpty()) return true;
    for (const Section& s : navigation)
        if (s.code == code) return true;
    return false;
}

std::optional<Ecole> Compte::ecole_unique() const {
    if (ecoles.size() == 1) return ecoles.first();
    return std::nullopt;
}

std::pair<Compte, Provenance> qui_suis_je(api::client::ClientApi& client, cache::Cache* cache) {
    const QString chemin = QStringLiteral("/moi/");
    Json reponse;
    Provenance provenance;
    try {
        reponse = client.get(chemin);
        if (cache) cache->poser(client.racine(), chemin, reponse);
    } catch (const HorsLigne&) {
        const std::optional<cache::Entree> gardee = cache ? cache->lire(client.racine(), chemin) : std::nullopt;
        if (!gardee) throw;
        reponse = gardee->charge;
        provenance = {.en_ligne = false, .horodatage = gardee->horodatage};
    }
    return {Compte::depuis(reponse.is_null() ? Json::object() : reponse), provenance};
}

}  // namespace api::enseignant
