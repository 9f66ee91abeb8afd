// Whether a part of a widget is seen whole on the screen: inside what its parents leave of it
// (a scrolling body clips what runs past its edge) and inside its window.
#pragma once

#include <QRect>
#include <QRegion>
#include <QWidget>

namespace soutien {

// `partie`, in `w`'s coordinates, is wholly in the visible region of `w` (on a shown window) and
// in its window's rectangle.
inline bool entier_a_l_ecran(const QWidget* w, const QRect& partie) {
    if (!w || !w->isVisible() || partie.isEmpty()) return false;
    if (w->visibleRegion().intersected(partie) != QRegion(partie)) return false;
    const QWidget* fenetre = w->window();
    const QRect dans_la_fenetre(w->mapTo(fenetre, partie.topLeft()), partie.size());
    return fenetre->rect().contains(dans_la_fenetre);
}

}  // namespace soutien
