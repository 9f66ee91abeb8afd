// Formulas in Markdown texts: cutting the LaTeX formulas out of a text (each becomes a Markdown image
// whose address names it), the alternative text of such an image, the translation of the web's
// command names into the renderer's, and the parser of the drawn subset into a tree of boxes.
// Free of Qt Gui: the layout and the drawing live in ui/kit/dessin_formules.
#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace formules {

// One formula found in a text: its LaTeX without white space at either end (never empty), and
// whether it is a block formula.
struct Formule {
    QString latex;
    bool bloc = false;
    bool operator==(const Formule&) const = default;
};

// The address scheme of formula images: formula N of `preparer`'s list is the image "formule:N".
inline const QString PREFIXE = QStringLiteral("formule:");

// From a command name (without its backslash) to the text that replaces the whole command.
const QHash<QString, QString>& ALIAS();

// The Markdown with each formula replaced by its image, and the formulas in order of appearance.
std::pair<QString, std::vector<Formule>> preparer(const QString& markdown);

// The LaTeX in the renderer's dialect: every command named in ALIAS replaced, the result trimmed.
QString traduire(const QString& latex);

// The alternative text of a formula's image: on one line, square brackets turned into parentheses,
// no final backslash.
QString _alt(const QString& latex);

// --- The drawn subset, parsed into a tree of boxes ---

// How a symbol is spaced from its neighbours, as in TeX.
enum class Classe { Ordinaire, Operateur, Binaire, Relation, Ouvrante, Fermante, Ponctuation };
// The face a symbol is drawn in: letters oblique, digits and names upright.
enum class Face { Oblique, Droite, Grasse, GrasseOblique };

struct Noeud {
    enum class Genre {
        Liste,     // children side by side
        Symbole,   // `texte` in `face`
        Espace,    // `espace` ems of white
        Fraction,  // children: numerator, denominator
        Racine,    // children: radicand, then the index when there is one
        Scripts,   // children: base, subscript, superscript (an absent script is an empty list)
        Limites,   // children: big operator, limit below, limit above (absent: an empty list)
        Delimite,  // `gauche` and `droite` stretched around child 0 ("." is no delimiter)
        Accent,    // `texte` (the accent) above child 0
    };
    Genre genre = Genre::Liste;
    QString texte;
    Face face = Face::Oblique;
    Classe classe = Classe::Ordinaire;
    double espace = 0.0;
    QString gauche;
    QString droite;
    // A big operator (sum, integral) is drawn larger than the text around it.
    bool grand = false;
    // A big operator or a name whose scripts go below and above it (`\\sum`, `\\lim`).
    bool limites = false;
    std::vector<Noeud> enfants;
};

// The box tree of a LaTeX formula already translated by `traduire`, or no value when it holds
// anything outside the drawn subset (environments, unknown commands, `&`, `\\`, unbalanced braces,
// a double script) or nothing to draw.
std::optional<Noeud> analyser(const QString& latex);

// Whether a tree holds at least one symbol.
bool encre(const Noeud& noeud);

}  // namespace formules
