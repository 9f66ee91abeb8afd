/*
 * Finds the school and years in view, lists their classes from the mirror and offers them in a
 * chooser. The list from lister keeps its order in both identifiants and remplir, so a chooser
 * position matches the same position among the identifiers.
 */
#include "ui/kit/classes_vues.h"

#include "api/annees.h"
#include "api/client.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"

namespace classes_vues {

Portee portee(const api::client::ClientApi* client) {
    if (!client) return {};
    return {client->ecole, annees::ids(*client).value_or(QStringList())};
}

std::vector<Json> lister(miroir::Miroir& miroir, const Portee& portee) {
    return miroir.lister(QStringLiteral("classes"), portee.ecole, Json(), QStringLiteral("nom"), std::nullopt,
                         portee.annees);
}

QStringList identifiants(const std::vector<Json>& classes) {
    QStringList ids;
    for (const Json& c : classes) ids << valeurs::texte_ou_vide(c, "id");
    return ids;
}

void remplir(QComboBox& choix, const std::vector<Json>& classes) {
    // Drops the previous selection too; a caller that wants to keep it must restore it afterwards.
    choix.clear();
    for (const Json& c : classes) {
        const QString id = valeurs::texte_ou_vide(c, "id");
        const QString nom = valeurs::texte_ou_vide(c, "nom");
        choix.addItem(nom.isEmpty() ? id : nom, id);
    }
}

}  // namespace classes_vues
