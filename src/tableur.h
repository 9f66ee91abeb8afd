#pragma once
// Spreadsheet files written by the workstation: the XLSX sheet writer and workbook package.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>
#include <tuple>
#include <variant>

#include "decimal.h"

namespace tableur {

// The shortest text that reads back as `x`, with ".0" on a whole value (12 -> "12.0").
QString texte_du_reel(double x);

// A cell value: nothing, a text, a boolean, an integer, a floating value, an exact decimal, a date
// or a date-time.
using Valeur = std::variant<std::monostate, QString, bool, long long, double, Decimal, QDate, QDateTime>;

inline constexpr int LIGNES_MAX = 20000;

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

// The clean text of a cell value (never fails).
QString texte(const Valeur& valeur);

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

// An OpenDocument spreadsheet of one sheet named `nom`: numbers as numeric cells, every other
// value as a text cell. Throws Erreur when the archive cannot be built.
QByteArray ecrire_ods(const QString& nom, const QList<QList<Valeur>>& lignes);
// An Excel 97-2003 workbook (BIFF8 in a compound file) of one sheet named `nom`, the same cells.
// Throws Erreur beyond 65,536 rows or 256 columns, which the format cannot hold.
QByteArray ecrire_xls(const QString& nom, const QList<QList<Valeur>>& lignes);

// The cell-format index of a style name (0 when unknown).
int indice_de_style(const QString& nom);
// The complete styles part.
const QString& styles_xml();

}  // namespace tableur
