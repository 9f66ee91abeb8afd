/*
 * Tries three shapes in turn on the trimmed text: ISO, eight digits, then separated day, month and
 * year. The expressions check only the shape; QDate turns an impossible day or month into an
 * invalid date.
 */
#include "socle/dates_saisies.h"

#include "socle/dates_iso.h"

#include <QRegularExpression>

namespace dates_saisies {

QDate lire(const QString& texte) {
    const QString t = texte.trimmed();
    if (t.isEmpty()) return {};
    // Four digits first: the ISO forms.
    static const QRegularExpression ISO(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (ISO.match(t).hasMatch()) return dates_iso::lire(t);
    // The day comes first, so 20261231 is read as day 20 of month 26 and gives an invalid date.
    static const QRegularExpression HUIT(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
    static const QRegularExpression FRANCAISE(
        QStringLiteral("^(\\d{1,2})\\s*[/.\\- ]\\s*(\\d{1,2})\\s*[/.\\- ]\\s*(\\d{4}|\\d{2})$"));
    QRegularExpressionMatch m = HUIT.match(t);
    if (!m.hasMatch()) m = FRANCAISE.match(t);
    if (!m.hasMatch()) return {};
    int annee = m.captured(3).toInt();
    // 16 becomes 2016 and 70 becomes 1970; four-digit years skip this.
    if (m.captured(3).size() == 2) annee += annee <= 69 ? 2000 : 1900;
    return QDate(annee, m.captured(2).toInt(), m.captured(1).toInt());
}

bool caractere_de_date(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('/') || c == QLatin1Char('.') ||
           c == QLatin1Char('-') || c == QLatin1Char(' ');
}

}  // namespace dates_saisies
