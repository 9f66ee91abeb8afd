// The palette's command list and the screens that detail a figure.
#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace commandes {

// Folded fragments of a figure's label, each with the screen codes that detail it, preferred
// first ("r:" + resource name for a catalogue resource's screen).
extern const std::vector<std::pair<QString, QStringList>> SOURCES_DES_CHIFFRES;

// The code of the screen that details the figure labelled `libelle`, among the codes that can be
// opened here; the empty text when there is none.
QString source_du_chiffre(const QString& libelle, const QStringList& ouvrables);

}  // namespace commandes
