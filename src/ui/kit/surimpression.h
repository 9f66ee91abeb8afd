// A page's banner laid over the page's header (its title and subtitle) instead of taking a row of
// its layout: it comes and goes without moving any widget of the page, so that a click aimed at a
// button after a save lands on that button, and it never covers a control: it spans the header
// from its left edge to the first control the header holds (a button, a chooser, a field), so
// that every control of the page stays in sight and takes its clicks while a message shows. A
// notice (tones "info", "ok", "accent") leaves by itself after DUREE_AVIS_MS; a refusal or a
// warning (tones "erreur", "alerte") stays until the person's next action in the page (a click,
// Return or Enter), which goes on to what it was aimed at; a click on the banner closes any
// message, and the host's next message replaces it. Whatever hides it, the banner keeps its text
// (`Bandeau::texte`) until its host writes again. A banner that is not laid over a page keeps its
// row and its plain behaviour.
#pragma once

class QRect;
class QWidget;

namespace widgets {
class Bandeau;
}

namespace surimpression {

inline constexpr int DUREE_AVIS_MS = 5000;

// Lays `bandeau` (a child of the page) over `dessous` (the page's header, a descendant of the
// banner's parent), from its left edge to its first control, at most the banner's height, in the
// middle of its height; follows its moves, sizes and the controls that come and go in it.
void poser_sur(widgets::Bandeau* bandeau, QWidget* dessous);
// The part of `dessous` (in its own coordinates) that a banner `hauteur` high laid over it takes:
// from its left edge to the first visible control it holds across that height (its whole width
// when none), in the middle of its height.
QRect place_libre(const QWidget* dessous, int hauteur);
// Whether `bandeau` is laid over a page.
bool flotte(const widgets::Bandeau* bandeau);
// Called by the banner after each message: places it, raises it over the body, and arms what
// makes it leave.
void apres_message(widgets::Bandeau* bandeau);

}  // namespace surimpression
