// Who is on site today, from the mirror alone: each weekly slot of the day that names a teacher,
// the lesson record that teacher opened in that class around the slot's hour, its last known
// position against the school's enclosure, and one of seven states. The server's own on-site
// rules, over mirror rows.
#pragma once

#include "socle/json.h"
#include "stockage/geo.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>
#include <utility>
#include <vector>

namespace terrain {

using Lignes = std::vector<Json>;

// Monday first, seven names.
inline const QStringList JOURS = {QStringLiteral("lundi"),   QStringLiteral("mardi"),    QStringLiteral("mercredi"),
                                  QStringLiteral("jeudi"),   QStringLiteral("vendredi"), QStringLiteral("samedi"),
                                  QStringLiteral("dimanche")};
// How early a lesson record may be opened and still answer its slot, in minutes.
inline constexpr int AVANCE_TOLEREE = 30;
// How many days back the board looks for the last school day.
inline constexpr int RECUL_MAX_JOURS = 6;

struct Etat {
    QString code;
    QString libelle;
    QString ton;
};
// In the order of the summary.
extern const std::vector<Etat> ETATS;

using Position = std::pair<double, double>;  // latitude, longitude

struct Pointage {
    QString identifiant;
    QString debut;  // "HH:mm", local time
    QString fin;    // empty while the record is open
    std::optional<Position> position;
    std::optional<long long> distance;
    std::optional<bool> dans_l_enceinte;
};

struct Creneau {
    QString identifiant, enseignant, classe, matiere, salle, debut, fin;
    QString moment;  // "a_venir", "en_cours", "passe"
    std::optional<Pointage> pointage;
    QString etat;
    QString libelle() const;
    QString ton() const;
};

struct Terrain {
    std::optional<geo::Enceinte> enceinte;
    QString jour;
    QString heure;
    QDate date = QDate(1, 1, 1);
    bool aujourdhui = true;
    std::vector<Creneau> creneaux;
    std::vector<std::pair<QString, long long>> bilan;  // the seven codes, then "total"
};

// `maintenant`: the school's date and time without zone; none for now at the school the
// workstation shows. `fuseau`: the school's zone, in which the records' instants are read (none:
// this computer's).
Terrain terrain_du_jour(const Json& ecole, const Lignes& creneaux, const Lignes& seances,
                        std::optional<QDateTime> maintenant = std::nullopt, const QString& fuseau = {});

// The steps of the board, for its tests.
std::pair<Lignes, QDate> _creneaux_du_jour(const Lignes& creneaux, const QDate& aujourdhui);
using ParCouple = QHash<std::pair<QString, QString>, std::vector<const Json*>>;
const Json* _seance_du_creneau(const Json& creneau, const ParCouple& par_couple, const QDate& jour,
                               const QString& fuseau = {});
Creneau _ligne(const Json& creneau, const Json* seance, const std::optional<geo::Enceinte>& enceinte,
               const QDateTime& maintenant, const QString& fuseau = {});
struct PositionRetenue {
    std::optional<Position> position;
    std::optional<long long> distance;
    std::optional<bool> dans_l_enceinte;
};
PositionRetenue _position(const Json& seance, const std::optional<geo::Enceinte>& enceinte);
QString _etat(const QString& moment, const std::optional<Pointage>& pointage);
std::vector<std::pair<QString, long long>> _bilan(const std::vector<Creneau>& lignes);
std::optional<QTime> _heure(const Json& valeur);
std::optional<QDateTime> _instant(const Json& valeur, const QString& fuseau = {});
std::optional<double> _flottant(const Json& valeur);

}  // namespace terrain
