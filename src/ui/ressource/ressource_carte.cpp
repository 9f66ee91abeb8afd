// The map of a resource screen about places (the lessons): for the rows the table shows, the
// enclosure of each row's school and each row's opening and closing check-ins, coloured by
// whether they fell inside it. The school of a row is its own, else its class's (read in the
// mirror), else the school chosen in the workspace. The mirror only is read, never the server.
#include "ui/ressource/ressource.h"

#include "api/client.h"
#include "regles/terrain/enceintes.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"

#include <QHash>

namespace ressource {

void EcranRessource::_montrer_carte(bool visible) {
    if (!carte_positions) return;
    carte_positions->setVisible(visible);
    if (visible) _dessiner_carte();
}

void EcranRessource::_dessiner_carte() {
    // Hidden through its button: nothing is drawn. A screen that is not the current one still draws.
    if (!carte_positions || carte_positions->isHidden() || !miroir) return;
    QHash<QString, QString> ecole_de_la_classe;
    QHash<QString, std::optional<carte::Enceinte>> ecoles;
    QStringList ordre_des_ecoles;
    QHash<QString, std::optional<carte::Enceinte>> enceintes;
    const QString ecole_choisie = client ? client->ecole : QString();
    for (const Json& ligne : lignes) {
        QString ecole = valeurs::texte_de(ligne, "ecole");
        if (ecole.isEmpty()) {
            const QString classe = valeurs::texte_de(ligne, "classe");
            if (!classe.isEmpty()) {
                auto it = ecole_de_la_classe.find(classe);
                if (it == ecole_de_la_classe.end()) {
                    ++lectures.lire;
                    const std::optional<Json> lue = miroir->lire(QStringLiteral("classes"), classe);
                    it = ecole_de_la_classe.insert(classe, lue ? valeurs::texte_de(*lue, "ecole") : QString());
                }
                ecole = it.value();
            }
        }
        if (ecole.isEmpty()) ecole = ecole_choisie;
        if (!ecoles.contains(ecole)) {
            std::optional<carte::Enceinte> enceinte;
            if (!ecole.isEmpty()) {
                ++lectures.lire;
                const std::optional<Json> lue = miroir->lire(QStringLiteral("ecoles"), ecole);
                enceinte = carte::enceinte_de(lue.value_or(Json()));
            }
            ecoles.insert(ecole, enceinte);
            ordre_des_ecoles << ecole;
        }
        enceintes.insert(valeurs::texte_de(ligne, "id"), ecoles.value(ecole));
    }
    const auto [pointages, pistes] = carte::pointages(lignes, enceintes);
    std::vector<carte::Enceinte> dessinees;
    for (const QString& ecole : std::as_const(ordre_des_ecoles))
        if (const std::optional<carte::Enceinte>& e = ecoles.value(ecole)) dessinees.push_back(*e);
    std::vector<carte::Point> points;
    points.reserve(pointages.size());
    for (const carte::Pointage& p : pointages)
        points.push_back({p.identifiant, p.lat, p.lon, p.ton, p.creux, p.infobulle});
    std::vector<carte::Trajet> trajets;
    trajets.reserve(pistes.size());
    for (const carte::Piste& p : pistes) trajets.push_back({p.identifiant, p.depart, p.arrivee});
    // The enclosures first, so that the framing takes them in.
    carte_positions->poser_enceintes(std::move(dessinees));
    carte_positions->poser_points(std::move(points), std::move(trajets));
}

}  // namespace ressource
