// What the drawing and the output of templates share: the readers of a completed block's settings.
#pragma once

#include "socle/json.h"

#include <QMap>
#include <QString>

namespace rendu_modele::interne {

// The setting `cle` of a block (null when absent).
const Json& valeur(const Json& bloc, const char* cle);
// A number as the server reads one; `defaut` when absent or null. Throws ValeurRefusee for a
// value that does not read as a finite number.
double nombre(const Json& bloc, const char* cle, double defaut);
// `x` or `y`: required, a number.
double position(const Json& bloc, const char* cle);
// `l` or `h`: 0 when absent, null, zero, false or empty.
double longueur(const Json& bloc, const char* cle);
// A flag: `defaut` when absent, else whether the value is not empty.
bool vrai(const Json& bloc, const char* cle, bool defaut);
// A setting's text form; `defaut` when absent or null.
QString texte(const Json& bloc, const char* cle, const QString& defaut);
// The field values as the JSON object the filling of texts reads.
Json objet(const QMap<QString, QString>& valeurs);

}  // namespace rendu_modele::interne
