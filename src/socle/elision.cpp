/*
 * Passes the word's first letter through texte::plat and chooses the form from that letter alone.
 */
#include "socle/elision.h"

#include "socle/texte.h"

namespace elision {

QString de(const QString& mot) {
    const QString premier = texte::plat(mot.left(1));
    if (!premier.isEmpty() && QStringLiteral("aeiouyh").contains(premier.at(0))) return QStringLiteral("d'") + mot;
    return QStringLiteral("de ") + mot;
}

}  // namespace elision
