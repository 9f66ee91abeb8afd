#pragma once
// Lists written by another program as YAML.

#include <QByteArray>
#include <QList>
#include <QString>

#include "regles/tableur/tableur.h"

namespace tableur {

// A YAML list: aliases refused (even valid ones), only the YAML 1.1 types, one document, at most
// IMBRICATION_MAX levels, all checked on the event stream before anything is built; plain
// scalars resolved as YAML 1.1 does, except that a run of two digits or more beginning with 0
// (a telephone number, a matricule) stays a text.
QList<Rangee> _lire_yaml(const QByteArray& octets);
// The value of a plain YAML scalar under the YAML 1.1 rules (that exception included).
Valeur _scalaire_yaml(const QString& texte);

}  // namespace tableur
