// What a person's hands do in a field, made to do what they expect: a click into a date or time
// field readies it for typing, and the mouse wheel turns a chooser only while it has the keyboard
// (over one that has not, the wheel scrolls what holds it).
#pragma once

#include <QDateEdit>

#include <functional>

class QDateTimeEdit;
class QWidget;

namespace gestes_champs {

// A day chooser whose arrows (keys, wheel) on the day step whole days: ↓ on the 1st of a month
// gives the last day of the one before, ↑ on its last day the 1st of the next, within the field's
// bounds. (A plain date field turns the day inside its month and stops at its ends.) The month and
// year sections step as in any date field.
class ChampDuJour : public QDateEdit {
public:
    explicit ChampDuJour(const QDate& jour, QWidget* parent = nullptr);
    void stepBy(int pas) override;

protected:
    StepEnabled stepEnabled() const override;
};

// After a click into the field's text, typed digits write it: the click that brings the keyboard
// in, or a click past the end of the text, selects the first section (the whole date or time can
// then be typed, each full section moving on to the next); a later click selects the section
// under it. A selection dragged by the mouse is kept.
void saisir_apres_un_clic(QDateTimeEdit* champ);

// A date typed whole in the field, in any French form (« 12/03/2016 », « 12/3/2016 »,
// « 12.03.2016 », « 12032016 », ISO), is the date kept, whatever the sections made of its keys on
// the way; a partial one leaves the sections' own editing as it is.
void lire_la_date_tapee(QDateTimeEdit* champ);

// How long a date being typed rests without a key before it is read.
inline constexpr int PAUSE_DE_FRAPPE_MS = 1000;

// The field's date read (`lire` called) once the day is whole: a step (the arrows, the wheel, the
// calendar, a date set by the program) is read at once; a date being typed is read when the typing
// ends, on Return or Enter, on leaving the field, or after PAUSE_DE_FRAPPE_MS without a key, and
// then only when it is not the day last read. No day the keys pass through on the way is read. A
// change made while `lire` runs (under a network wait) is read after it, once. Put after
// `lire_la_date_tapee`, which writes the whole date the keys type.
void lire_la_date_entiere(QDateTimeEdit* champ, std::function<void()> lire);

// The field takes the keyboard by Tab or a click, never by the wheel, and a wheel turned over it
// while it has not the keyboard goes on to its parents (a scrolling form scrolls).
void molette_au_clavier(QWidget* champ);

// Whether the widget edits a value that the keys Delete and Escape belong to (a text, number,
// date or time field that may be written, a drop-down).
bool est_un_champ(const QWidget* widget);

}  // namespace gestes_champs
