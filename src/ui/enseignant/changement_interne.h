// What the files of the lesson change page share: the separators of its texts, the identifier of a
// new row, the overlay of two objects, and the JSON value a list item carries.
#pragma once

#include "socle/json.h"

#include <QMetaType>
#include <QString>

#ifndef MIREVO_METATYPE_JSON
#define MIREVO_METATYPE_JSON
Q_DECLARE_METATYPE(Json)
#endif

namespace emploi_souple::interne {

inline const QString SEPARATEUR = QStringLiteral(" · ");
inline const QString TIRET = QStringLiteral("–");

QString nouvel_identifiant();

// Every member of `dessous`, then every member of `dessus` over them.
Json superposer(const Json& dessous, const Json& dessus);

}  // namespace emploi_souple::interne
