#pragma once
// Reading a list file: the formats a list may come in, and the one entry `lire`; what the
// readers share (text, CSV, the table) is in tableur_texte.h.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <utility>

#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_texte.h"
#include "regles/tableur/tableur_vocabulaire.h"

namespace tableur {

// ---- Reading a list file ----

// One readable format: its code, its label, its extension.
struct Format {
    QString code;
    QString libelle;
    QString extension;
};
// The seven formats in the order a choice offers them: xlsx, xls, ods, csv, tsv, json, yaml.
const QList<Format>& FORMATS();
// Code to label; its keys are the accepted codes.
const QMap<QString, QString>& LIBELLES_FORMATS();
// Lower-case extension to code (the seven, and xlsm, txt and yml).
const QMap<QString, QString>& PAR_EXTENSION();
// The format the content names (a ZIP: ods when named .ods or .odt or saying opendocument in its
// first 200 bytes, xlsx otherwise; the OLE signature: xls), else the extension's, else csv.
QString format_du_fichier(const QString& nom, const QByteArray& octets);
// The table of a list file: the format chosen (`format` a code, or "" to let the file decide),
// checked against the content for a workbook, its reader's rows through `_tableau`.
Tableau lire(const QString& nom, const QByteArray& octets, const TypeImport* type_import = nullptr,
             const QString& format = {});

}  // namespace tableur
