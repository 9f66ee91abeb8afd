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

}  // namespace soutien
