// The class council: one class for one period on one page, the pupils in rank order with their
// average, rank and proposal, and the council's own appreciation and decision of each report card.
// This part holds the page's tables and its three rules, which know nothing of any widget.
#pragma once

#include "json.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace conseil {

// The usual decisions, offered first in every decision list; any other text may still be typed.
const QStringList& DECISIONS_USUELLES();
// The table's headers, and which column holds what.
const QStringList& COLONNES();
inline constexpr int RANG = 0;
inline constexpr int ELEVE = 1;
inline constexpr int MOYENNE = 2;
inline constexpr int PROPOSITION = 3;
inline constexpr int APPRECIATION = 4;
inline constexpr int DECISION = 5;
// The text whose width, plus RETRAIT_DECISION pixels, sizes the decision column.
inline const QString MESURE_DECISION = QStringLiteral("Admis par rachat");
inline constexpr int RETRAIT_DECISION = 70;

// The report cards that make the council's lines, one per pupil, in rank order (ranks as
// numbers), the unranked last by folded name. A pupil with two cards keeps the first in that
// order. The input is not changed.
QList<Json> lignes_du_conseil(const QList<Json>& bulletins);

// What one line sends: `appreciation_conseil` and `decision_conseil` when their trimmed text
// differs from the stored one (an erased word is sent as ""); an empty object when nothing moved.
Json changements(const Json& avant, const QString& appreciation, const QString& decision);

// What the mirror row of a line written here shows until the server recomputes it:
// `appreciation_retenue` and `decision_retenue`, the council's word when it spoke, else the
// proposal as stored.
Json retenues(const Json& avant, const Json& corps);

}  // namespace conseil
