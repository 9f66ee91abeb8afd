// The tests' door into the frame's classes (src/ui/cadre): one forwarder per private member a
// test reads or calls, named like the member; a field is reached as `_x()`.
#pragma once

#include "ui/cadre/chargement.h"
#include "ui/cadre/espace.h"
#include "ui/cadre/fenetre.h"
#include "ui/cadre/ouverture.h"
#include "ui/cadre/palette.h"
#include "ui/cadre/session.h"
#include "ui/kit/acces.h"

#include <utility>

namespace essai {

// Lets a test run one step of the frame in isolation and look at, or set, the state around it. An
// Acces specialization wraps a raw pointer to a live object, and acces(pointer), as the window's
// wrapper below uses it, picks the specialization by the pointer's type. Control then passes
// straight to the real member, with no signal, event or copy of state in between. The window's
// wrapper also reaches through to the session and the opening, partly by way of their own
// wrappers.
template <> struct Acces<espace::Espace> {
    // Borrowed, neither owned nor checked for null: the space must outlive this wrapper and every
    // reference taken through it.
    espace::Espace* o;
    // The argument pack keeps lvalues as lvalues and temporaries as temporaries, and
    // decltype(auto) returns a reference where the member returns one. Default arguments of the
    // member still apply, since an argument left out here is left out of the inner call too.
    template <class... A> decltype(auto) _dessiner_le_fil(A&&... a) {
        return o->_dessiner_le_fil(std::forward<A>(a)...);
    }
    // The parameter types are spelled out, so a test may write `{}` for an empty filter; a deduced
    // pack cannot take a braced list. In exchange all four arguments must be given, because a
    // default declared on the member is not seen through this signature.
    void _ouvrir_la_liste(ecran::EcranMetier* ecran, const QString& nom, const QVariantMap& filtre,
                          const QString& titre) {
        o->_ouvrir_la_liste(ecran, nom, filtre, titre);
    }
    void _ouvrir_ressource_avec(const QString& nom, const QVariantMap& defauts) {
        o->_ouvrir_ressource_avec(nom, defauts);
    }
    template <class... A> decltype(auto) _pourquoi_pas(A&&... a) { return o->_pourquoi_pas(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _rafraichir_file(A&&... a) {
        return o->_rafraichir_file(std::forward<A>(a)...);
    }
    template <class... A> decltype(auto) _regrouper_le_volet(A&&... a) {
        return o->_regrouper_le_volet(std::forward<A>(a)...);
    }
    template <class... A> decltype(auto) _rejouer(A&&... a) { return o->_rejouer(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _suivre_le_chargement(A&&... a) {
        return o->_suivre_le_chargement(std::forward<A>(a)...);
    }
    // A direct call, not a signal: the member runs at once, in the test's own thread, and has
    // returned before the next line. Anything it posts or queues itself still waits for an event
    // loop.
    template <class... A> decltype(auto) _sur_avance_chargement(A&&... a) {
        return o->_sur_avance_chargement(std::forward<A>(a)...);
    }
    template <class... A> decltype(auto) _sur_avance_synchro(A&&... a) {
        return o->_sur_avance_synchro(std::forward<A>(a)...);
    }
    template <class... A> decltype(auto) _sur_fin_synchro(A&&... a) {
        return o->_sur_fin_synchro(std::forward<A>(a)...);
    }
    template <class... A> decltype(auto) _sur_joignabilite(A&&... a) {
        return o->_sur_joignabilite(std::forward<A>(a)...);
    }
    template <class... A> decltype(auto) _sur_reseau(A&&... a) { return o->_sur_reseau(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _tic_de_synchro(A&&... a) { return o->_tic_de_synchro(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _verifier_la_copie(A&&... a) {
        return o->_verifier_la_copie(std::forward<A>(a)...);
    }
    template <class... A> decltype(auto) _visibles(A&&... a) { return o->_visibles(std::forward<A>(a)...); }
    // From here down the functions give the field itself by reference. Assigning through one
    // changes the space's state without running any of its methods, so fields that go together
    // must be set together by the test.
    auto& _annees_proposees() { return o->_annees_proposees; }
    auto& _dernier_rapport() { return o->_dernier_rapport; }
    auto& _derniere_synchro() { return o->_derniere_synchro; }
    auto& _etait_en_ligne() { return o->_etait_en_ligne; }
    auto& _fil_sonde() { return o->_fil_sonde; }
    auto& _largeur() { return o->_largeur; }
    auto& _minuteur_synchro() { return o->_minuteur_synchro; }
    auto& _regard_retenu() { return o->_regard_retenu; }
    auto& _rejeu_en_cours() { return o->_rejeu_en_cours; }
    auto& _synchro_a_refaire() { return o->_synchro_a_refaire; }
    auto& _synchro_reportee() { return o->_synchro_reportee; }
};

template <> struct Acces<fenetre::Session> {
    // Also used by the window's wrapper below, so renaming a forwarder here breaks that one as
    // well.
    fenetre::Session* o;
    template <class... A> decltype(auto) _garder_les_jetons(A&&... a) {
        return o->_garder_les_jetons(std::forward<A>(a)...);
    }
    template <class... A> decltype(auto) _sur_verrou_ouvert(A&&... a) {
        return o->_sur_verrou_ouvert(std::forward<A>(a)...);
    }
};

template <> struct Acces<fenetre::Ouverture> {
    fenetre::Ouverture* o;
    template <class... A> decltype(auto) _premier_chargement_necessaire(A&&... a) {
        return o->_premier_chargement_necessaire(std::forward<A>(a)...);
    }
};

// The window's own handlers, and those of the session and the opening it owns, reached from the
// window as before the three were apart.
template <> struct Acces<Fenetre> {
    // Must point to a window whose session and opening already exist: the forwarders that go
    // through them dereference both without a check.
    Fenetre* o;
    // Two hops: the session is taken out of its smart pointer, then its own wrapper makes the
    // private call. The window keeps ownership, and the temporary wrapper can vanish after the
    // call because it holds nothing but the pointer.
    template <class... A> decltype(auto) _garder_les_jetons(A&&... a) {
        return acces(o->session_.get())._garder_les_jetons(std::forward<A>(a)...);
    }
    template <class... A> decltype(auto) _premier_chargement_necessaire(A&&... a) {
        return acces(o->ouverture_.get())._premier_chargement_necessaire(std::forward<A>(a)...);
    }
    // The underscore exists only on the test's side; the window's method is called without it.
    template <class... A> decltype(auto) _retenir_le_regard(A&&... a) {
        return o->retenir_le_regard(std::forward<A>(a)...);
    }
    template <class... A> decltype(auto) _sur_deconnexion(A&&... a) {
        return o->_sur_deconnexion(std::forward<A>(a)...);
    }
    // Called on the session directly, without its wrapper, under a name that has no leading
    // underscore; `_verrouiller` below does the same.
    template <class... A> decltype(auto) _sur_session_perdue(A&&... a) {
        return o->session_->sur_session_perdue(std::forward<A>(a)...);
    }
    template <class... A> decltype(auto) _sur_verrou_ouvert(A&&... a) {
        return acces(o->session_.get())._sur_verrou_ouvert(std::forward<A>(a)...);
    }
    template <class... A> decltype(auto) _verrouiller(A&&... a) {
        return o->session_->verrouiller(std::forward<A>(a)...);
    }
};

template <> struct Acces<chargement::EcranPremierChargement> {
    chargement::EcranPremierChargement* o;
    template <class... A> decltype(auto) _sur_avance(A&&... a) { return o->_sur_avance(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _sur_fini(A&&... a) { return o->_sur_fini(std::forward<A>(a)...); }
};

template <> struct Acces<ui::recherche::PaletteRecherche> {
    ui::recherche::PaletteRecherche* o;
    // The palette's live field, not a snapshot: a reference kept by the test shows later changes
    // for as long as the palette exists.
    auto& _lignes() { return o->_lignes; }
};

}  // namespace essai
