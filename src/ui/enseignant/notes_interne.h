// What the grades screen's own files share: the grid of marks and the helpers of its layout.
#pragma once

#include <functional>

class QPushButton;
class QTableWidget;
class QVBoxLayout;
class QWidget;

namespace notes {

// The grid of marks: Tab and Shift+Tab walk only the cells one changes (the mark, the absence,
// the appreciation, then the next pupil's mark), never the names and matricules; past the last
// (first) pupil they leave the grid.
QTableWidget* grille_des_notes(QWidget* parent);
// Takes the wheel away from a tab bar (a wheel meant to scroll the page switched tabs); the
// page's parents get it instead.
void sans_molette(QWidget* barre);
// Runs `faire` once `w` is resized and its layout has placed its children.
void au_redimensionnement(QWidget* w, std::function<void()> faire);
// The column of the evaluation list shows the distribution card only where it leaves the list
// room for a header and three evaluations.
void placer_l_histogramme(QWidget* colonne, QPushButton* bouton, QTableWidget* liste, QVBoxLayout* zone);

}  // namespace notes
