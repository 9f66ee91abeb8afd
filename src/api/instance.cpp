/*
 * Asks an instance for its brand, its capabilities and the client version it requires, and turns
 * each answer or failure into something the caller can act on. The three questions share one
 * pattern: a GET, a sorting of the exceptions it raises, then a tolerant reading of the fields.
 * passagere draws the line between a server that is briefly unwell and one that refuses, and both
 * the brand and the capabilities rest on it. The vetting of the update link is separate and makes
 * no request.
 */
#include "api/instance.h"

#include "socle/identite.h"
#include "socle/url.h"
#include "socle/valeurs.h"
#include "stockage/config.h"

namespace api::instance {

namespace {

// The text of a key when it is not empty, the default otherwise.
QString texte_ou(const Json& objet, std::string_view cle, const QString& defaut = {}) {
    const Json& v = valeurs::champ(objet, cle);
    if (valeurs::vide(v)) return defaut;
    // A value that is not a string, a number for instance, is put into text rather than dropped.
    return v.is_string() ? json::chaine(v) : valeurs::texte(v);
}

}  // namespace

// The failures are translated into sentences for the person, with the original exception nested in
// the new one. A HorsLigne that is not a Coupure is not caught here and reaches the caller as it
// is.
Marque resoudre_marque(client::ClientApi& client) {
    Json reponse;
    try {
        reponse = client.get(QStringLiteral("/marque/"), {}, false);
    } catch (const ReponseIllisible&) {
        std::throw_with_nested(PasUneInstance(PAS_UNE_INSTANCE));
    } catch (const ErreurApi& e) {
        // A 503 gives the "try again" sentence, while a 404 goes on to the one saying no
        // establishment answers there.
        if (passagere(e)) std::throw_with_nested(PasUneInstance(PANNE_PASSAGERE));
        std::throw_with_nested(PasUneInstance(AUCUN_ETABLISSEMENT));
    } catch (const Coupure&) {
        std::throw_with_nested(PasUneInstance(PANNE_PASSAGERE));
    }
    // A well-formed JSON answer is not enough: without an object holding a filled `nom`, the
    // address is some other service.
    if (!reponse.is_object() || valeurs::vide(valeurs::champ(reponse, "nom"))) throw PasUneInstance(PAS_UNE_INSTANCE);
    Marque m;
    m.nom = texte_ou(reponse, "nom");
    m.nom_long = texte_ou(reponse, "nom_long");
    m.logo = texte_ou(reponse, "logo");
    m.couleur_primaire = texte_ou(reponse, "couleur_primaire");
    m.couleur_secondaire = texte_ou(reponse, "couleur_secondaire");
    // The member's own initial value serves as the default, so an answer without `devise` keeps
    // "XOF". The same goes for the symbol.
    m.devise = texte_ou(reponse, "devise", m.devise);
    m.symbole_devise = texte_ou(reponse, "symbole_devise", m.symbole_devise);
    m.version_instance = texte_ou(reponse, "version_instance");
    if (const Json& demo = valeurs::champ(reponse, "compte_demo"); demo.is_object()) {
        const QString identifiant = texte_ou(demo, "identifiant");
        const QString mot_de_passe = texte_ou(demo, "mot_de_passe");
        // Both or neither: half an account is no offer.
        if (!identifiant.isEmpty() && !mot_de_passe.isEmpty()) {
            m.demo_identifiant = identifiant;
            m.demo_mot_de_passe = mot_de_passe;
        }
    }
    const Json& modes = valeurs::champ(reponse, "modes_paiement");
    if (modes.is_array()) {
        for (const Json& mode : modes) {
            // An entry without a code is skipped and the rest of the list is kept.
            if (mode.is_object() && !valeurs::vide(valeurs::champ(mode, "code"))) m.modes_paiement.push_back(mode);
        }
    }
    return m;
}

// Other 4xx statuses, and the status 0 that the OAuth code gives to its own refusals, are not
// passing faults.
bool passagere(const ErreurApi& erreur) { return erreur.statut >= 500 || erreur.statut == 408 || erreur.statut == 429; }

capacites::Capacites lire_capacites(client::ClientApi& client) {
    // Here "could not be read now" and "old instance" become the same answer. A caller that must
    // keep what it already knew needs demander_capacites, which tells them apart.
    return demander_capacites(client).value_or(capacites::instance_ancienne());
}

std::optional<capacites::Capacites> demander_capacites(client::ClientApi& client) {
    Json reponse;
    try {
        reponse = client.get(QStringLiteral("/capacites/"), {}, false);
    } catch (const ReponseIllisible&) {
        return std::nullopt;
    } catch (const ErreurApi& e) {
        if (passagere(e)) return std::nullopt;
        // A lasting refusal such as 404 is itself an answer: the instance does not serve this
        // question, so the old set applies.
        return capacites::instance_ancienne();
    } catch (const HorsLigne&) {
        return std::nullopt;
    }
    if (!reponse.is_object()) return capacites::instance_ancienne();
    return capacites::depuis_reponse(reponse);
}

std::optional<ExigenceVersion> exigence_de_version(client::ClientApi& client) {
    Json reponse;
    try {
        reponse = client.get(QStringLiteral("/version-minimale/"), {}, false);
    } catch (const ErreurApi&) {
        return std::nullopt;
    } catch (const HorsLigne&) {
        return std::nullopt;
    }
    const Json& exigence = valeurs::champ(reponse, "client");
    if (!exigence.is_object()) return std::nullopt;
    ExigenceVersion e;
    // An instance that does not name the platform is taken to speak of the one this client runs
    // on.
    e.plateforme = texte_ou(exigence, "plateforme", identite::PLATEFORME);
    e.libelle = texte_ou(exigence, "libelle");
    e.min_version = texte_ou(exigence, "min_version");
    e.url_telechargement = texte_ou(exigence, "url_telechargement");
    e.message = texte_ou(exigence, "message");
    return e;
}

QString adresse_de_mise_a_jour(const QString& lien, const QString& instance_url) {
    const QString texte = valeurs::sans_blancs(lien);
    const url::Adresse a = url::decouper(texte);
    if (!a.valide || a.schema != QLatin1String("https") || a.hote.isEmpty() || a.utilisateur) return {};
    bool accepte = false;
    for (const QString& domaine : identite::DOMAINES_EDITEUR) {
        const QString d = domaine.toLower();
        // The dot in front of the domain matters: for "exemple.org", "dl.exemple.org" passes and
        // "monexemple.org" does not.
        if (a.hote == d || a.hote.endsWith(QLatin1Char('.') + d)) accepte = true;
    }
    // Off the publisher's domains, only an exact match with the instance's host is accepted, not
    // its sub-domains.
    if (!accepte && a.hote != config::hote(instance_url)) return {};
    // Re-assembled from its parts: the scheme in lower case, everything else as written.
    QString sortie = a.schema + QStringLiteral("://") + a.autorite + a.chemin;
    if (a.requete && !a.requete->isEmpty()) sortie += QLatin1Char('?') + *a.requete;
    if (a.fragment && !a.fragment->isEmpty()) sortie += QLatin1Char('#') + *a.fragment;
    return sortie;
}

}  // namespace api::instance
