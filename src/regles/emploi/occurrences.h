// The dated timetable: the weekly slots and their lesson changes unfolded into the lessons of
// each day (cancelled ones kept and marked), the lessons a change adds, the sentence telling
// what a change did, and the clash checks the instance applies to a lesson change or a weekly
// slot, in its own words. Mirror rows in, new JSON objects out; no state.
#pragma once

#include "socle/json.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>
#include <utility>
#include <vector>

namespace occurrences {

using Lignes = std::vector<Json>;

inline const QString ANNULE = QStringLiteral("annule");
inline const QString MODIFIE = QStringLiteral("modifie");
inline const QString AJOUTE = QStringLiteral("ajoute");
// Weekday names of the slots, Monday first; Sunday has none.
inline const QStringList JOURS = {QStringLiteral("lundi"), QStringLiteral("mardi"),    QStringLiteral("mercredi"),
                                  QStringLiteral("jeudi"), QStringLiteral("vendredi"), QStringLiteral("samedi")};

// ---- readers ----

// The ISO date in the first ten characters of a value; none when empty or unreadable.
std::optional<QDate> jour_de(const Json& valeur);
// Hour and minute from the first five characters ("08:00:00" and "8:5" read; "0800", "24:00" do not).
std::optional<QTime> heure_de(const Json& valeur);
// Minutes since midnight; 0 for a time that does not read.
int minutes(const Json& valeur);
// "08:05"; empty for a time that does not read.
QString hhmm(const Json& valeur);
QDate lundi_de(const QDate& jour);
// "lundi" … "samedi"; empty on Sunday.
QString nom_du_jour(const QDate& jour);
// Whether the day lies within the slot's validity (bounds inclusive, an unreadable bound open).
bool vaut_le(const Json& creneau, const QDate& jour);
// Half-open spans [debut, fin[ in minutes: edge against edge is no overlap.
bool se_chevauchent(const Json& debut_a, const Json& fin_a, const Json& debut_b, const Json& fin_b);

// ---- unfolding ----

// The change rows that concern the interval: naming one of the slots, else one of `classes`
// (when given), else given by `enseignant` (when not empty). In input order.
Lignes changements_pour(const Lignes& changements, const Lignes& creneaux, const QDate& debut, const QDate& fin,
                        const std::optional<QStringList>& classes = std::nullopt, const QString& enseignant = {});
// The dated lessons from `debut` to `fin` inclusive, sorted by date, start and class label.
// `tous_les_creneaux`: every slot of the school, where an added lesson or a colleague's slot
// taught by `enseignant` is looked up (the slots given when empty).
Lignes occurrences(const Lignes& creneaux, const Lignes& changements, const QDate& debut, const QDate& fin,
                   const std::optional<QStringList>& classes = std::nullopt, const QString& enseignant = {},
                   bool avec_annules = true, const Lignes& tous_les_creneaux = {});
// The planned lesson of a slot on a day.
Json depuis_le_creneau(const Json& creneau, const QDate& jour);
// Applies a change to a lesson, in place.
void appliquer(Json& occurrence, const Json& changement);
// The lesson a change adds outside the weekly timetable: nineteen keys, in their order.
Json ajout(const Json& changement, const Json& creneau = Json());
// First and last day an agenda shows: "jour", "mois", or the week (Monday and `jours_montres` days).
std::pair<QDate, QDate> bornes(const QString& mode, const QDate& reference, int jours_montres = 6);
// What a change did, in one sentence ("Annulé — grève", "Remplace M. Traoré"); empty when nothing.
QString description(const Json& occurrence);

// ---- clashes ----

// (key, message) in the order the first clash of each key was found; keys "heure_debut",
// "enseignant", "salle".
using Conflits = std::vector<std::pair<QString, QString>>;

bool a_lieu(const Json& occurrence);
// Every lesson that takes place on a day in the school, changes included; the slot being
// changed and the changes being replaced left out.
Lignes occupations_du_jour(const Lignes& creneaux, const Lignes& changements, const QDate& jour,
                           const std::optional<QString>& sauf_creneau = std::nullopt,
                           const QStringList& sauf_changements = {});
// "de 08:00 à 10:00".
QString _qui(const Json& o);
// The clashes of a proposal against lessons. `classe`, `enseignant`, `cours_commun`: null when
// not given. `noms`: an object with the display names `classe` and `enseignant`, or null.
Conflits juger(const Lignes& occupations, const Json& debut, const Json& fin, const Json& classe = Json(),
               const Json& enseignant = Json(), const QString& salle = {}, const Json& cours_commun = Json(),
               const Json& noms = Json());
// The day check: `juger` over `occupations_du_jour`.
Conflits conflits(const Lignes& creneaux, const Lignes& changements, const QDate& jour, const Json& debut,
                  const Json& fin, const Json& classe = Json(), const Json& enseignant = Json(),
                  const QString& salle = {}, const std::optional<QString>& sauf_creneau = std::nullopt,
                  const QStringList& sauf_changements = {}, const Json& cours_commun = Json(),
                  const Json& noms = Json());
// Whether two validity periods share a day (an empty bound open).
bool periodes_se_recouvrent(const Json& a, const Json& b);
// The weekly check of a proposed slot against the weekly slots.
Conflits conflits_de_la_semaine(const Lignes& creneaux, const Json& propose,
                                const std::optional<QString>& sauf_creneau = std::nullopt, const Json& noms = Json());

}  // namespace occurrences
