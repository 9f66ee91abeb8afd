// The column filter: the pop-up under a column title that lists the column's values with a tick
// each, a search among them, the two sorts, and "Appliquer". It keeps no filter: it reports what
// the person chose, and the screen hides its rows.
#pragma once

#include <QMenu>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class QLineEdit;
class QListWidget;
class QPoint;

namespace filtre {

// The most values the list holds.
inline constexpr int MAX_VALEURS = 400;
// What stands for an empty cell; it sorts after every other value.
inline const QString VIDE = QStringLiteral("(vide)");

// A kept set; none keeps every value (no filter on the column).
using Gardees = std::optional<QSet<QString>>;

// The distinct values, real values first in folded order (code point by code point), then VIDE.
QStringList valeurs_triees(const QStringList& valeurs);

class FiltreColonne : public QMenu {
    Q_OBJECT
public:
    // `valeurs`: the column's value for every row, duplicates included; `cochees`: the kept set
    // of the filter holding on the column.
    FiltreColonne(const QString& titre, const QStringList& valeurs, const Gardees& cochees, QWidget* parent = nullptr);

    // Pops up at a global position without blocking, the search box taking the keyboard.
    void ouvrir_sous(const QPoint& point);
    // What the ticks keep: none when nothing is unticked. When the list is cut, every received
    // value is kept but the listed ones the person unticked.
    Gardees cochees() const;
    // Reports the ticks, then closes.
    void appliquer();

    // Every distinct value received, sorted; also those beyond the listed ones.
    QStringList valeurs;
    QLineEdit* recherche;
    QListWidget* liste;

Q_SIGNALS:
    void trier(bool descendant);
    void filtrer(const filtre::Gardees& valeurs);

private:
    void montrer(const QString& terme);
    void cocher(bool etat);
};

}  // namespace filtre
