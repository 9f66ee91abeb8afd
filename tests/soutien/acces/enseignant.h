// The tests' door into the teacher's screens (src/ui/enseignant): one forwarder per handler or state a
// test reaches, named like the member.
#pragma once

#include <utility>

#include "ui/enseignant/accueil.h"
#include "ui/enseignant/appel.h"
#include "ui/enseignant/calendrier.h"
#include "ui/enseignant/changement.h"
#include "ui/enseignant/emploi.h"
#include "ui/enseignant/horaires.h"
#include "ui/enseignant/notes.h"

namespace essai {

// Gives tests the inner steps of the teacher's screens, so that a computation, a drawing step or a
// handler can be exercised without going through the mouse or the keyboard. A test wraps a pointer
// to the screen, sets fields through the references if it needs a given state, calls the step,
// then reads the result or the fields again. Forwarders to static members need no screen at all.
// The wrappers keep no state beyond the pointer, so two of them on the same screen see the same
// data.
template <> struct Acces<accueil::EcranAccueil> {
    accueil::EcranAccueil* o;
    // Static on both sides: `Acces<accueil::EcranAccueil>::_ligne(...)` works with no screen
    // built, and a call through a wrapper never touches `o`.
    template <class... A> static decltype(auto) _ligne(A&&... a) {
        return accueil::EcranAccueil::_ligne(std::forward<A>(a)...);
    }
    // Takes a real QStringList so that the codes can be written in place: `_peut({a, b})` with two
    // QStrings builds a list of two entries. The const covers the wrapper only; the screen behind
    // `o` stays modifiable.
    bool _peut(const QStringList& codes) const { return o->_peut(codes); }
    // The field carries its underscore at the end, and the accessor copies that spelling.
    auto& releves_() { return o->releves_; }
};

template <> struct Acces<appel::EcranAppel> {
    appel::EcranAppel* o;
    template <class... A> decltype(auto) _jour_lisible(A&&... a) { return o->_jour_lisible(std::forward<A>(a)...); }
};

template <> struct Acces<calendrier::Agenda> {
    calendrier::Agenda* o;
    template <class... A> decltype(auto) _bloc_sous(A&&... a) { return o->_bloc_sous(std::forward<A>(a)...); }
    // Reads or sets the field and simulates nothing: calling `_clic()` runs no code of the agenda.
    // `_touche()` below is of the same kind.
    auto& _clic() { return o->_clic; }
    template <class... A> decltype(auto) _colonnes(A&&... a) { return o->_colonnes(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _du_jour(A&&... a) { return o->_du_jour(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _jours_montres(A&&... a) { return o->_jours_montres(std::forward<A>(a)...); }
    // An lvalue given here reaches the member as the same object, not as a copy, so if the member
    // takes it by reference, what it does to it is visible to the test afterwards.
    template <class... A> decltype(auto) _peindre_bloc(A&&... a) { return o->_peindre_bloc(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _peindre_grille(A&&... a) { return o->_peindre_grille(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _peindre_mois(A&&... a) { return o->_peindre_mois(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _police(A&&... a) { return o->_police(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _titre_de(A&&... a) { return o->_titre_de(std::forward<A>(a)...); }
    auto& _touche() { return o->_touche; }
    template <class... A> decltype(auto) _y(A&&... a) { return o->_y(std::forward<A>(a)...); }
};

template <> struct Acces<emploi::EcranEmploiDuTemps> {
    emploi::EcranEmploiDuTemps* o;
    // The argument's type is fixed before the screen's method sees it: a literal 0 arrives as an
    // int and can no longer turn into a null pointer, so a null pointer has to be written nullptr.
    template <class... A> decltype(auto) _aller(A&&... a) { return o->_aller(std::forward<A>(a)...); }
    auto& _cale_sur_une_archive() { return o->_cale_sur_une_archive; }
    template <class... A> decltype(auto) _changer_mode(A&&... a) { return o->_changer_mode(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _choisir_la_classe(A&&... a) {
        return o->_choisir_la_classe(std::forward<A>(a)...);
    }
    auto& _choix_classe() { return o->_choix_classe; }
    template <class... A> decltype(auto) _dessiner_tableau(A&&... a) {
        return o->_dessiner_tableau(std::forward<A>(a)...);
    }
    // Separate from `_filtre_pose()`: writing one leaves the other as it was, so a test that
    // builds a state by hand has to keep the two in step itself.
    auto& _filtre() { return o->_filtre; }
    auto& _filtre_pose() { return o->_filtre_pose; }
    template <class... A> decltype(auto) _fuseau(A&&... a) { return o->_fuseau(std::forward<A>(a)...); }
    // Needs no screen. The fixed vector type accepts a braced list of lessons, and the text comes
    // back by value, independent of the vector passed in.
    static QString _heures(const std::vector<Json>& cours) { return emploi::EcranEmploiDuTemps::_heures(cours); }
    template <class... A> decltype(auto) _naviguer(A&&... a) { return o->_naviguer(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _qui_regarde(A&&... a) { return o->_qui_regarde(std::forward<A>(a)...); }
};

template <> struct Acces<emploi_souple::Ecriture> {
    emploi_souple::Ecriture* o;
    // Anything that converts to Json is converted at the call, and the temporary lives until the
    // call ends; the result is the test's own value.
    Json _libelles(const Json& corps) { return o->_libelles(corps); }
};

template <> struct Acces<emploi_souple::PageChangement> {
    emploi_souple::PageChangement* o;
    template <class... A> decltype(auto) _autre_de_l_echange(A&&... a) {
        return o->_autre_de_l_echange(std::forward<A>(a)...);
    }
    // The one forwarder of this page that can be called without a page; the others go through `o`.
    template <class... A> static decltype(auto) _champ(A&&... a) {
        return emploi_souple::PageChangement::_champ(std::forward<A>(a)...);
    }
    template <class... A> decltype(auto) _choix_enseignant(A&&... a) {
        return o->_choix_enseignant(std::forward<A>(a)...);
    }
    template <class... A> decltype(auto) _choix_matiere(A&&... a) { return o->_choix_matiere(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _date(A&&... a) { return o->_date(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _grille(A&&... a) { return o->_grille(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _heure(A&&... a) { return o->_heure(std::forward<A>(a)...); }
    // A field, unlike `_heure(...)` just above, which calls a method: the empty parentheses here
    // only fetch the reference.
    auto& _heure_ajout() { return o->_heure_ajout; }
    template <class... A> decltype(auto) _matieres(A&&... a) { return o->_matieres(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _motif(A&&... a) { return o->_motif(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _salle(A&&... a) { return o->_salle(std::forward<A>(a)...); }
    auto& _semaine() { return o->_semaine; }
};

template <> struct Acces<horaires::EcranHoraires> {
    horaires::EcranHoraires* o;
    // Static here, while the wrapper of the year-passage screen has a `_case` that needs its
    // screen: the two share nothing but the name.
    template <class... A> static decltype(auto) _case(A&&... a) {
        return horaires::EcranHoraires::_case(std::forward<A>(a)...);
    }
    // The explicit list type lets a test pass slots in braces, or `{}` to fill the screen from no
    // slot at all.
    void _remplir(const QList<api::enseignant::Creneau>& creneaux) { o->_remplir(creneaux); }
};

template <> struct Acces<notes::PanneauSaisie> {
    notes::PanneauSaisie* o;
    template <class... A> decltype(auto) _dessiner_l_histogramme(A&&... a) {
        return o->_dessiner_l_histogramme(std::forward<A>(a)...);
    }
    auto& _minuteur_histogramme() { return o->_minuteur_histogramme; }
    template <class... A> decltype(auto) _modifiable(A&&... a) { return o->_modifiable(std::forward<A>(a)...); }
    // No leading underscore: the accessor follows the field's spelling, so the name to look for in
    // the panel is `menu_grille_`.
    auto& menu_grille_() { return o->menu_grille_; }
};

}  // namespace essai
