// The digits of a text, as the tests of numbers read them.
#pragma once

#include <QChar>
#include <QString>

namespace soutien {

// The digits of `t` alone, in their order (« +229 01 97 » -> « 2290197 »).
inline QString chiffres_de(const QString& t) {
    QString c;
    for (QChar x : t)
        if (x.isDigit()) c += x;
    return c;
}

// The whole number a screen writes (« 170 000 F » -> 170000), 0 for none (« — »).
inline long long nombre_ecrit(const QString& t) { return chiffres_de(t).toLongLong(); }

}  // namespace soutien
