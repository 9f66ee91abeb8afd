// The one door by which a test reaches inside a screen or a widget: its handlers and its state
// stay private, and the class declares `friend struct essai::Acces<Classe>;`. A test defines that
// accessor (tests/soutien/acces/) and reads through it: `essai::acces(ecran)._relire()`. Nothing
// of the workstation uses it; a person reaches the same things through the visible widgets.
#pragma once

namespace essai {

// Defined by the tests only, one per class that declares it its friend.
template <class T> struct Acces;

template <class T> Acces<T> acces(T* objet) { return Acces<T>{objet}; }
template <class T> Acces<T> acces(T& objet) { return Acces<T>{&objet}; }

}  // namespace essai
