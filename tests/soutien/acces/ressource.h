// The tests' door into the resource screen and its form: one forwarder per handler or state
// that a test reads or drives.
#pragma once

#include "ui/kit/acces.h"
#include "ui/ressource/formulaire.h"
#include "ui/ressource/ressource.h"

#include <utility>

namespace essai {

// Drives the resource screen and its form from the inside: filtering, sorting, charts, map, form
// opening and saving are each called as a separate step. The wrapper adds no call of its own, so
// whatever one step sets off in another is the screen's doing. A test typically sets or reads
// fields through the references around such a call. The form has its own wrapper, since a pointer
// to the screen gives no way into the form's members.
template <> struct Acces<ressource::EcranRessource> {
    // Not owned: if a Qt parent deletes the screen, this pointer and the references obtained from
    // it dangle at once.
    ressource::EcranRessource* o;

    template <class... A> decltype(auto) _tronque(A&&... a) { return o->_tronque(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _filtrer(A&&... a) { return o->_filtrer(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _trier(A&&... a) { return o->_trier(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _vignettes(A&&... a) { return o->_vignettes(std::forward<A>(a)...); }
    // A member that returns void passes through as well: decltype(auto) deduces void, and
    // returning a void expression is then legal.
    template <class... A> decltype(auto) _appliquer_droits(A&&... a) {
        return o->_appliquer_droits(std::forward<A>(a)...);
    }
    template <class... A> decltype(auto) _basculer_le_detail(A&&... a) {
        return o->_basculer_le_detail(std::forward<A>(a)...);
    }
    template <class... A> decltype(auto) _ouvrir_la_fiche_de_l_eleve(A&&... a) {
        return o->_ouvrir_la_fiche_de_l_eleve(std::forward<A>(a)...);
    }
    template <class... A> decltype(auto) _double_clic(A&&... a) { return o->_double_clic(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _ouvrir_filtre(A&&... a) { return o->_ouvrir_filtre(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _graphes(A&&... a) { return o->_graphes(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _montrer_graphique(A&&... a) {
        return o->_montrer_graphique(std::forward<A>(a)...);
    }
    template <class... A> decltype(auto) _montrer_carte(A&&... a) { return o->_montrer_carte(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _dessiner_carte(A&&... a) { return o->_dessiner_carte(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _dessiner_graphique(A&&... a) {
        return o->_dessiner_graphique(std::forward<A>(a)...);
    }
    // Reaches another member than `_trier` above, just as `_filtrer_par` differs from `_filtrer`;
    // the shorter name is not an overload of the longer one.
    template <class... A> decltype(auto) _trier_par(A&&... a) { return o->_trier_par(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _filtrer_par(A&&... a) { return o->_filtrer_par(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _ouvrir_formulaire(A&&... a) {
        return o->_ouvrir_formulaire(std::forward<A>(a)...);
    }
    // Runs the screen's real saving step with whatever the test has set up, so the state it reads
    // must be in place before the call.
    template <class... A> decltype(auto) _enregistrer(A&&... a) { return o->_enregistrer(std::forward<A>(a)...); }
    // A reference to the live field. If it holds 12 and the screen later sets 30, `auto n =
    // acces(e)._total()` still reads 12 while `auto& n` reads 30.
    auto& _total() { return o->_total; }
    auto& _toutes_completes() { return o->_toutes_completes; }
    auto& _autres() { return o->_autres; }
    // If the field is a pointer, the reference is to the pointer itself: assigning replaces which
    // object the screen uses, and changing the object takes a dereference.
    auto& _minuteur_recherche() { return o->_minuteur_recherche; }
    auto& _minuteur_des_graphiques() { return o->_minuteur_des_graphiques; }
    auto& _types() { return o->_types; }
    auto& _cellules_d_image() { return o->_cellules_d_image; }
    auto& _rangee_graphiques() { return o->_rangee_graphiques; }
};

template <> struct Acces<formulaire::FormulaireRessource> {
    formulaire::FormulaireRessource* o;

    // Goes through the class name, so it can be tested before any form exists; the forwarders
    // below need a form behind `o`.
    template <class... A> static decltype(auto) _widget_pour(A&&... a) {
        return formulaire::FormulaireRessource::_widget_pour(std::forward<A>(a)...);
    }
    template <class... A> decltype(auto) _disposer(A&&... a) { return o->_disposer(std::forward<A>(a)...); }
    // Only passes the arguments on: no conversion happens here, so an argument of the wrong type
    // is reported at the member call inside this body.
    template <class... A> decltype(auto) _lire_valeur(A&&... a) { return o->_lire_valeur(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _annee_du_formulaire_champ(A&&... a) {
        return o->_annee_du_formulaire_champ(std::forward<A>(a)...);
    }
    auto& _blocs() { return o->_blocs; }
    // A field of the form, while the agenda's wrapper has a `_colonnes` that calls a method:
    // passing arguments here does not compile.
    auto& _colonnes() { return o->_colonnes; }
};

}  // namespace essai
