// Formulas in Markdown texts: cutting the LaTeX formulas out of a text (each becomes a Markdown image
// whose address names it), the alternative text of such an image, the translation of the web's
// command names into the renderer's, and the parser of the drawn subset into a tree of boxes.
// Free of Qt Gui: the layout and the drawing live in ui/kit/dessin_formules.
#pragma once

#include <QHash>
#include <QString>

#include <utility>
#include <vector>

namespace formules {

// One formula found in a text: its LaTeX without white space at either end (never empty), and
// whether it is a block formula.
struct Formule {
    QString latex;
    bool bloc = false;
    bool operator==(const Formule &) const = default;
};

// The address scheme of formula images: formula N of `preparer`'s list is the image "formule:N".
inline const QString PREFIXE = QStringLiteral("formule:");

// From a command name (without its backslash) to the text that replaces the whole command.
const QHash<QString, QString> &ALIAS();

// The Markdown with each formula replaced by its image, and the formulas in order of appearance.
std::pair<QString, std::vector<Formule>> preparer(const QString &markdown);

// The LaTeX in the renderer's dialect: every command named in ALIAS replaced, the result trimmed.
QString traduire(const QString &latex);

// The alternative text of a formula's image: on one line, square brackets turned into parentheses,
// no final backslash.
QString _alt(const QString &latex);

}  // namespace formules
