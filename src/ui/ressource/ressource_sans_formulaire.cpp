// Rows written without the resource form, for the pages that write a screen's rows themselves
// (the template editor and its images, the journal entry, the class council): the same road as
// the form's saving (sent now or queued, the mirror row written at once), talking to the caller
// rather than to the person. Within a batch, once one write was queued the next ones are queued
// without trying the network.
#include "ui/ressource/ressource.h"

#include "api/client.h"
#include "api/envoi.h"
#include "socle/valeurs.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"

#include <QUuid>

namespace ressource {

namespace {}  // namespace

// Runs one write as a batch of its own: the flag is lowered before, so the network is tried, and
// after, so a write queued here does not make a later batch skip the network.
QString EcranRessource::_une_ecriture(const std::function<QString()>& ecrire) {
    lot_hors_ligne = false;
    const QString phrase = ecrire();
    lot_hors_ligne = false;
    return phrase;
}

// Creates a row in this screen's resource, or in `autre` when one is given. An empty return means
// success, sent or queued; otherwise the text is the reason of the failure.
QString EcranRessource::creer(const Json& corps_, const ressources::Ressource* autre) {
    if (!file || !miroir) return NI_FILE_NI_MIROIR;
    const ressources::Ressource& r = autre ? *autre : ressource;
    const Json& donne_id = valeurs::champ(corps_, "id");
    const QString identifiant =
        donnee(donne_id) ? texte_ou_id(donne_id) : QUuid::createUuid().toString(QUuid::WithoutBraces);
    Json corps = corps_.is_object() ? corps_ : Json::object();
    corps["id"] = json::utf8(identifiant);
    // The same value serves as id and as reference_client, and further down names the queued
    // gesture and the mirror row, whether the caller supplied it or it was drawn just above.
    corps["reference_client"] = json::utf8(identifiant);
    QString nom_ligne = _texte(valeurs::champ(corps, r.libelle_ligne.toStdString()));
    if (nom_ligne.isEmpty()) nom_ligne = identifiant.left(8);

    api::envoi::Geste g;
    g.libelle = r.titre + QStringLiteral(" : ") + nom_ligne;
    g.methode = QStringLiteral("POST");
    g.url = r.url_creation.isEmpty() ? PREFIXE + r.nom + QLatin1Char('/') : r.url_creation;
    g.corps = corps;
    g.identifiant = identifiant;
    g.ressource = r.nom;
    g.objet = identifiant;
    g.creation = true;
    g.essayer = !lot_hors_ligne;
    api::envoi::Resultat resultat;
    try {
        resultat = api::envoi::poser(client, *file, g);
    } catch (const ErreurApi& erreur) {
        return _raison(erreur);
    }
    if (resultat.differe) lot_hors_ligne = true;
    // A usable answer from the server goes into the mirror as it came, a single object being
    // wrapped in an array first. An empty or missing answer falls to the other branch, which
    // stores the sent body with the labels of its references and marks it `_local`.
    if (resultat.envoye && resultat.charge && !resultat.charge->empty() &&
        (resultat.charge->is_object() || resultat.charge->is_array())) {
        miroir->poser(r.nom, resultat.charge->is_array() ? *resultat.charge : Json::array({*resultat.charge}), false);
    } else {
        Json ligne = corps;
        superposer(ligne, libelles_des_references(corps, &r));
        ligne["id"] = json::utf8(identifiant);
        ligne["_local"] = true;
        miroir->poser(r.nom, std::vector<Json>{ligne}, true);
    }
    return QString();
}

// Changes a row already in the mirror, which supplies both the label and the `updated_at` sent
// with the change. A row that is missing or empty there is refused before anything is sent.
QString EcranRessource::modifier_la_ligne(const QString& identifiant, const Json& changements, const Json& affichage) {
    if (!file || !miroir) return NI_FILE_NI_MIROIR;
    const std::optional<Json> existante = miroir->lire(ressource.nom, identifiant);
    if (!existante || !existante->is_object() || existante->empty()) return LIGNE_ABSENTE;
    Json corps = changements.is_object() ? changements : Json::object();
    const Json& date = valeurs::champ(*existante, "updated_at");
    // The date of the copy being changed travels with the request, or null when the row has none.
    corps["si_inchange_depuis"] = donnee(date) ? date : Json();
    QString nom_ligne = _texte(valeurs::champ(*existante, ressource.libelle_ligne.toStdString()));
    if (nom_ligne.isEmpty()) nom_ligne = identifiant.left(8);

    api::envoi::Geste g;
    g.libelle = ressource.titre + QStringLiteral(" : ") + nom_ligne;
    g.methode = QStringLiteral("PATCH");
    g.url = PREFIXE + ressource.nom + QLatin1Char('/') + _segment(json::utf8(identifiant)) + QLatin1Char('/');
    g.corps = corps;
    // The prefix keeps a change distinct from the creation of the same row, whose gesture carries
    // the bare id: for id 42 the two are "modif:42" and "42".
    g.identifiant = QStringLiteral("modif:") + identifiant;
    g.ressource = ressource.nom;
    g.objet = identifiant;
    g.essayer = !lot_hors_ligne;
    api::envoi::Resultat resultat;
    try {
        resultat = api::envoi::poser(client, *file, g);
    } catch (const ErreurApi& erreur) {
        const Json& refus = erreur.corps.is_object() ? erreur.corps : Json::object();
        const Json& serveur = valeurs::champ(refus, "serveur");
        if (valeurs::champ(refus, "erreur") == "conflit" && serveur.is_object()) {
            // On a conflict the server's version takes the place of the mirror row and the change
            // is given up, so a caller who still wants it has to make it again on the new version.
            miroir->poser(ressource.nom, std::vector<Json>{serveur}, false);
            return CONFLIT_RENDU;
        }
        return _raison(erreur);
    }
    if (resultat.differe) lot_hors_ligne = true;
    if (resultat.envoye && resultat.charge && resultat.charge->is_object() &&
        donnee(valeurs::champ(*resultat.charge, "id"))) {
        miroir->poser(ressource.nom, std::vector<Json>{*resultat.charge}, false);
    } else {
        Json ligne = *existante;
        Json sans = changements.is_object() ? changements : Json::object();
        sans.erase("si_inchange_depuis");
        // Order matters: the changes go over the old row, then the display values, then the id,
        // which neither of them can therefore alter.
        superposer(ligne, sans);
        superposer(ligne, affichage);
        ligne["id"] = json::utf8(identifiant);
        ligne["_local"] = true;
        miroir->poser(ressource.nom, std::vector<Json>{ligne}, true);
    }
    return QString();
}

}  // namespace ressource
