/*
 * Turns session rows into the points and tracks of a map. Each row is handled in one pass: its id
 * finds the enclosure, its opening and closing positions are read as optional numbers, and each
 * complete position becomes a point whose tone comes from its distance to the enclosure. Reading
 * coordinates, enclosures and distances is left to the geo functions.
 */
#include "regles/terrain/enceintes.h"

#include "socle/valeurs.h"

#include <cmath>

namespace carte {

std::optional<double> _flottant(const Json& valeur) { return geo::coordonnee_ou_rien(valeur); }

std::optional<Enceinte> enceinte_de(const Json& ecole) { return geo::enceinte_de(ecole); }

std::pair<std::vector<Pointage>, std::vector<Piste>>
pointages(const std::vector<Json>& lignes, const QHash<QString, std::optional<Enceinte>>& enceintes) {
    std::vector<Pointage> points;
    std::vector<Piste> pistes;
    for (const Json& ligne : lignes) {
        const QString identifiant = valeurs::texte_de(ligne, "id");
        // An id absent from the hash gives an empty optional, just like an id listed without an
        // enclosure, so both end in the `alerte` tone.
        const std::optional<Enceinte> enceinte = enceintes.value(identifiant);
        QStringList entete;
        for (const char* cle : {"enseignant_nom", "classe_nom"})
            if (const QString t = valeurs::texte_de(ligne, cle); !t.isEmpty()) entete << t;
        const QString titre = entete.join(QStringLiteral(" · "));
        const QString date = valeurs::texte_de(ligne, "date");
        const std::optional<double> positions[2][2] = {
            {_flottant(valeurs::champ(ligne, "latitude_debut")), _flottant(valeurs::champ(ligne, "longitude_debut"))},
            {_flottant(valeurs::champ(ligne, "latitude_fin")), _flottant(valeurs::champ(ligne, "longitude_fin"))}};
        const QString moments[2] = {QStringLiteral("Ouverture"), QStringLiteral("Clôture")};
        for (int m = 0; m < 2; ++m) {
            const auto& [lat, lon] = positions[m];
            // A latitude without its longitude counts as no position. The optionals are tested,
            // not the numbers, so 0 still makes a point.
            if (!lat || !lon) continue;
            QString ton = QStringLiteral("alerte");
            QString ligne_du_moment = moments[m] + QStringLiteral(" : école sans position");
            if (enceinte) {
                const long long d = geo::distance_m(enceinte->lat, enceinte->lon, *lat, *lon).value_or(0);
                // The edge belongs to the enclosure: with a radius of 100, a distance of 100 is
                // `ok` and 101 is `erreur`.
                ton = d <= enceinte->rayon_m ? QStringLiteral("ok") : QStringLiteral("erreur");
                ligne_du_moment =
                    moments[m] + QStringLiteral(" : ") + QString::number(d) + QStringLiteral(" m de l'école");
            }
            QStringList bulle;
            // Empty parts are dropped so that the tooltip has no blank line.
            for (const QString& t : {titre, date, ligne_du_moment})
                if (!t.isEmpty()) bulle << t;
            points.push_back({identifiant, *lat, *lon, ton, m == 1, bulle.join(QLatin1Char('\n'))});
        }
        // A track needs both ends, so a session with one position gives a point and no track.
        if (positions[0][0] && positions[0][1] && positions[1][0] && positions[1][1])
            pistes.push_back({identifiant, {*positions[0][0], *positions[0][1]}, {*positions[1][0], *positions[1][1]}});
    }
    return {std::move(points), std::move(pistes)};
}

}  // namespace carte
