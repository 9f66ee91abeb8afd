// A page's banner laid over the top of the page's body instead of taking a row of its layout: it
// comes and goes without moving any widget of the page, so that a click aimed at a button after a
// save lands on that button. A notice (tones "info", "ok", "accent") leaves by itself after
// DUREE_AVIS_MS; a refusal or a warning (tones "erreur", "alerte") stays until the person's next
// action in the page (a click, Return or Enter); a click on the banner closes any message, and the
// host's next message replaces it. Whatever hides it, the banner keeps its text (`Bandeau::texte`)
// until its host writes again. A banner that is not laid over a page keeps its row and its plain
// behaviour.
#pragma once

class QWidget;

namespace widgets {
class Bandeau;
}

namespace surimpression {

inline constexpr int DUREE_AVIS_MS = 5000;

// Lays `bandeau` (a child of the page) over the top edge of `dessous` (the page's body, a
// descendant of the banner's parent), across its width; follows its moves and sizes.
void poser_sur(widgets::Bandeau* bandeau, QWidget* dessous);
// Whether `bandeau` is laid over a page.
bool flotte(const widgets::Bandeau* bandeau);
// Called by the banner after each message: places it, raises it over the body, and arms what
// makes it leave.
void apres_message(widgets::Bandeau* bandeau);

}  // namespace surimpression
