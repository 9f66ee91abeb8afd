// A button's role: the name the style sheet's `[role="…"]` selectors read and, for a main action,
// a mark the workspace finds by its type (Ctrl+S presses a page's main action when the page has
// no default button), never by reading the style's name back.
#pragma once

#include <QString>

class QAbstractButton;

namespace role {

inline const QString PRINCIPAL = QStringLiteral("principal");

// Gives `bouton` the style role `nom`, and marks it as a main action exactly while `nom` is
// PRINCIPAL.
void poser(QAbstractButton* bouton, const QString& nom);
// Whether the role `poser` last gave `bouton` is PRINCIPAL.
bool principal(const QAbstractButton* bouton);

}  // namespace role
