#pragma once
// Export of a displayed table to a file, as the screen shows it: CSV, the table formats of
// FORMATS_TABLEUR, and PDF. Every file is written in one step (a failed export leaves any
// earlier file of that name untouched) and every failure throws Erreur with a French sentence.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

#include "tableur.h"

namespace export_ {

inline constexpr int COLONNES_EN_PORTRAIT = 6;

struct FormatTableur {
    const char* code;
    const char* libelle;
    const char* extension;
};

inline constexpr std::array<FormatTableur, 7> FORMATS_TABLEUR = {{
    {"xlsx", "Excel (.xlsx)", "xlsx"},
    {"xls", "Excel 97-2003 (.xls)", "xls"},
    {"ods", "LibreOffice (.ods)", "ods"},
    {"tsv", "TSV (.tsv)", "tsv"},
    {"json", "JSON (.json)", "json"},
    {"yaml", "YAML (.yaml)", "yaml"},
    {"html", "Page web (.html)", "html"},
}};

using Lignes = QList<QStringList>;
using Nombres = std::optional<QSet<int>>;

// The text is a plain decimal number that a spreadsheet must add (spaces and a decimal comma allowed).
bool est_un_nombre(const QString& texte);
// The text made inert (an apostrophe in front) when a spreadsheet would read it as a formula.
QString cellule_sure(const QString& valeur);
// A number-column cell as an integer or a double, or the text unchanged.
tableur::Valeur nombre(const QString& texte);

// The CSV for a spreadsheet set to French: UTF-8 with byte-order mark, ";" between fields, CRLF.
void csv_du_tableau(const QString& chemin, const QStringList& entetes, const Lignes& lignes,
                    const Nombres& nombres = std::nullopt);
// One of the formats of FORMATS_TABLEUR.
void tableur_du_tableau(const QString& chemin, const QString& format_, const QStringList& entetes,
                        const Lignes& lignes, const Nombres& nombres = std::nullopt,
                        const QString& titre = QString());
// The web page of the table, every text escaped.
QString html_du_tableau(const QString& titre, const QString& sous_titre, const QStringList& entetes,
                        const Lignes& lignes, const Nombres& nombres = std::nullopt);

// The bytes of a format of FORMATS_TABLEUR (what tableur_du_tableau writes).
QByteArray octets_du_tableau(const QString& format_, const QStringList& entetes, const Lignes& lignes,
                             const Nombres& nombres = std::nullopt, const QString& titre = QString());

}  // namespace export_
