#pragma once
// Excel 97-2003 workbooks, read by FreeXL in a child process (`mirevo-xls`).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "regles/tableur/tableur.h"

namespace tableur {

// The most rows the legacy reader takes; a filled row beyond is refused.
inline constexpr int LIGNES_XLS_MAX = LIGNES_MAX + 50;
// The first data sheet of an Excel 97-2003 workbook, read by FreeXL in the child process
// `mirevo-xls` from a user-only temporary file removed at once. Dates come back as date-times
// under the workbook's date system. A crash, a hang or bad output of the child is « Ce fichier
// Excel (.xls) ne s'ouvre pas. »; without the child program, the advice to save the file as .xlsx.
FeuilleLue _lire_xls(const QByteArray& octets);

// The child that reads the workbook, the time it is given and the most bytes it may write.
struct LecteurXls {
    QString programme;
    QStringList arguments;
    int delai_ms = 30000;
    qint64 octets_max = qint64{128} << 20;
};
// `mirevo-xls` beside the running program, else the one of the build it was built with.
QString _programme_xls();
// _lire_xls through the child and under the bounds given.
FeuilleLue _lire_xls_par(const QByteArray& octets, const LecteurXls& lecteur);

}  // namespace tableur
