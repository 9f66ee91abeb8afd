#pragma once
// The spreadsheets the workstation writes: the XLSX sheet writer and workbook package, and the
// one-sheet OpenDocument and Excel 97-2003 workbooks.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>
#include <tuple>

#include "regles/tableur/tableur.h"

namespace tableur {

// Une feuille à écrire : un nom, des lignes, et de quoi la rendre lisible.
struct FeuilleEcrite {
    QString nom;
    QList<QList<Valeur>> lignes;
    QList<std::optional<double>> largeurs;
    bool entete = true;
    bool cachee = false;
    QMap<int, QString> styles;
    QSet<int> colonnes_texte;
    QList<std::tuple<int, QString, QString>> listes;  // column, list reference, warning
    QList<std::tuple<int, QString, QString>> bulles;  // column, title, message
    bool retour_a_la_ligne = false;
};

// The number of named cell styles (entete, exemple, texte...), each also given with the date, the
// date-time, the text and the two amounts' number formats.
inline constexpr int STYLES_NOMMES = 9;
// The cell-format index of a date (or a date-time) shown with the look of the named style `style`.
constexpr int indice_de_date(int style, bool heure) { return style + (heure ? 2 : 1) * STYLES_NOMMES; }
// The cell-format index of a text cell (number format "@") with the look of the named style
// `style`: what a person types in it stays text, as in a text column, whatever its row's look.
constexpr int indice_de_texte(int style) { return style + 3 * STYLES_NOMMES; }
// The cell-format index of a number under the look of the named style `style` (one of the general
// number format): the amounts' format, « #,##0 », or « #,##0.00 » for a number with a fraction.
constexpr int indice_de_montant(int style, bool centimes) { return style + (centimes ? 5 : 4) * STYLES_NOMMES; }

// Column letters of a 0-based index: 0 → A, 26 → AA.
QString lettres(int rang);
// Escaped for a double-quoted XML attribute.
QString attr(const QString& texte_brut);
// One `c` element, or the empty text when the cell is not written.
QString cellule_xml(const QString& reference, const Valeur& valeur, int style);
// The whole worksheet part of `feuille`.
QString feuille_xml(const FeuilleEcrite& feuille, bool active);

// Un classeur .xlsx que lisent Excel, LibreOffice et Google Sheets. Throws Erreur when the archive
// cannot be built; never returns partial bytes.
QByteArray ecrire_xlsx(const QList<FeuilleEcrite>& feuilles);

// An OpenDocument spreadsheet of one sheet named `nom`: numbers, booleans, dates and date-times
// as cells of their type (with a day/month/year style), every other value as a text cell; a
// number that is not finite is an empty cell, a text longer than TEXTE_MAX is cut. Throws Erreur
// when the archive cannot be built.
QByteArray ecrire_ods(const QString& nom, const QList<QList<Valeur>>& lignes);
// An Excel 97-2003 workbook (BIFF8 in a compound file) of one sheet named `nom`, the same cells:
// booleans as boolean cells, dates and date-times as numbers under a date format.
// Throws Erreur beyond 65,536 rows or 256 columns, which the format cannot hold.
QByteArray ecrire_xls(const QString& nom, const QList<QList<Valeur>>& lignes);

// The cell-format index of a style name (0 when unknown).
int indice_de_style(const QString& nom);
// The complete styles part.
const QString& styles_xml();

}  // namespace tableur
