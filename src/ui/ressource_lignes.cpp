// Writing one row of a resource screen without its form: the pages that write on the screen's
// behalf (the class council) hear the outcome as a sentence instead of the person.
#include "ui/ressource.h"

#include "api/envoi.h"
#include "attente.h"
#include "erreurs.h"
#include "miroir.h"
#include "valeurs.h"

namespace ressource {

namespace {

const QString SANS_FILE_NI_MIROIR = QStringLiteral("Ce poste n'a ni file ni miroir : rien ne peut être enregistré.");

// Null and the empty string count as no data; 0 and false do count as data.
bool donnee(const Json& v) { return !v.is_null() && !(v.is_string() && v.get_ref<const std::string&>().empty()); }

}  // namespace

// Sends a change to one mirrored row, or queues it, and updates the mirror in both cases. The
// returned text is empty on success and a sentence when the change was not taken.
QString EcranRessource::modifier_la_ligne(const QString& identifiant, const Json& changements, const Json& affichage) {
    if (!file || !miroir) return SANS_FILE_NI_MIROIR;
    const QString nom = ressource.nom;
    const std::optional<Json> existante = miroir->lire(nom, identifiant);
    if (!existante || !existante->is_object()) return QStringLiteral("Cette ligne n'est plus sur ce poste.");

    Json corps = changements.is_object() ? changements : Json::object();
    const Json& date = valeurs::champ(*existante, "updated_at");
    corps["si_inchange_depuis"] = donnee(date) ? date : Json();
    QString nom_ligne = _texte(valeurs::champ(*existante, ressource.libelle_ligne.toStdString()));
    if (nom_ligne.isEmpty()) nom_ligne = identifiant.left(8);

    api::envoi::Geste g;
    g.libelle = ressource.titre + QStringLiteral(" : ") + nom_ligne;
    g.methode = QStringLiteral("PATCH");
    g.url = PREFIXE + nom + QLatin1Char('/') + _segment(json::utf8(identifiant)) + QLatin1Char('/');
    g.corps = corps;
    g.identifiant = QStringLiteral("modif:") + identifiant;
    g.ressource = nom;
    g.objet = identifiant;
    g.essayer = !_lot_hors_ligne;
    api::envoi::Resultat resultat;
    try {
        // Having no client is treated as being offline: the throw leads to the same queueing as a
        // lost connection.
        if (!client) throw HorsLigne(QString());
        resultat = api::envoi::poser(*client, *file, g);
    } catch (const HorsLigne&) {
        file->empiler(g.libelle, g.methode, g.url, corps, g.identifiant, nom, identifiant, false);
        // The result is filled in by hand as not sent and deferred, so that the code after the try
        // raises _lot_hors_ligne and writes the local row, just as for a deferral reported by
        // poser.
        resultat = api::envoi::Resultat{false, true, std::nullopt};
    } catch (const ErreurApi& erreur) {
        const Json& serveur = valeurs::champ(erreur.corps, "serveur");
        // A conflict answer carrying the server's row puts that row in the mirror and gives up the
        // change; other refusals leave the mirror as it was.
        if (valeurs::texte_de(erreur.corps, "erreur") == QLatin1String("conflit") && serveur.is_object()) {
            miroir->poser(nom, std::vector<Json>{serveur}, false);
            return QStringLiteral("quelqu'un l'a modifiée entre-temps ; voici sa version");
        }
        return _raison(erreur);
    }
    if (resultat.differe) _lot_hors_ligne = true;
    if (resultat.envoye && resultat.charge && resultat.charge->is_object() &&
        !valeurs::texte_ou_vide(*resultat.charge, "id").isEmpty()) {
        miroir->poser(nom, std::vector<Json>{*resultat.charge}, false);
        return {};
    }
    Json ligne = *existante;
    for (const auto& [cle, valeur] : changements.items()) {
        // The precondition belongs to the request and not to the row, so it stays out of the
        // mirror. Display values come after and win over a change with the same key.
        if (cle != "si_inchange_depuis") ligne[cle] = valeur;
    }
    if (affichage.is_object()) {
        for (const auto& [cle, valeur] : affichage.items()) ligne[cle] = valeur;
    }
    ligne["id"] = json::utf8(identifiant);
    ligne["_local"] = true;
    miroir->poser(nom, std::vector<Json>{ligne}, true);
    return {};
}

}  // namespace ressource
