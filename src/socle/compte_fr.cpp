#include "socle/compte_fr.h"

namespace compte_fr {

QString entier(qint64 n) {
    const bool negatif = n < 0;
    // The magnitude as unsigned, so that the smallest value has one too.
    const quint64 grandeur = negatif ? quint64(0) - quint64(n) : quint64(n);
    const QString chiffres = QString::number(grandeur);
    QString sortie;
    sortie.reserve(chiffres.size() + chiffres.size() / 3 + 1);
    if (negatif) sortie += QLatin1Char('-');
    for (qsizetype i = 0; i < chiffres.size(); ++i) {
        if (i > 0 && (chiffres.size() - i) % 3 == 0) sortie += QChar(SEPARATEUR);
        sortie += chiffres[i];
    }
    return sortie;
}

}  // namespace compte_fr
