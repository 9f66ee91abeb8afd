/*
 * Folds a text by lower-casing and decomposing it first, so that an accent becomes a separate mark
 * the loop can drop: "É" gives "e".
 */
#include "texte.h"

namespace texte {

QString plat(const QString& texte) {
    const QString decompose = texte.toLower().normalized(QString::NormalizationForm_D);
    QString resultat;
    resultat.reserve(decompose.size());
    for (qsizetype i = 0; i < decompose.size(); ++i) {
        char32_t c = decompose.at(i).unicode();
        qsizetype longueur = 1;
        // Beyond U+FFFF the category belongs to the joined pair, whose halves are kept or dropped
        // together.
        if (QChar::isHighSurrogate(c) && i + 1 < decompose.size() && decompose.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(decompose.at(i), decompose.at(i + 1));
            longueur = 2;
        }
        if (QChar::category(c) != QChar::Mark_NonSpacing) resultat.append(decompose.mid(i, longueur));
        i += longueur - 1;
    }
    return resultat;
}

}  // namespace texte
