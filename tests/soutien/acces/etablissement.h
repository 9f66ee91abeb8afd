// The tests' door into the office's screens (src/ui/etablissement): one forwarder per handler or state a
// test reaches, named like the member.
#pragma once

#include <utility>

#include "ui/etablissement/blocs.h"
#include "ui/etablissement/direction.h"
#include "ui/etablissement/equipe.h"
#include "ui/etablissement/etablissement.h"
#include "ui/etablissement/grand_livre.h"
#include "ui/etablissement/impayes.h"
#include "ui/etablissement/passage.h"

namespace essai {

// Opens the inner handlers and fields of the office's screens to tests, each wrapper working on
// one screen it borrows by pointer. Calls go straight to the member and come back with its own
// result, so a failure inside a handler surfaces in the test that called it. Fields come back by
// reference, which lets a test prepare a state before the call and check it after.
template <> struct Acces<ui::equipe::EcranEquipe> {
    ui::equipe::EcranEquipe* o;
    template <class... A> decltype(auto) _nom(A&&... a) { return o->_nom(std::forward<A>(a)...); }
};

template <> struct Acces<ui::etablissement::BlocTerrain> {
    ui::etablissement::BlocTerrain* o;
    // Returns exactly what the member returns, reference included; a result stored with plain
    // `auto` is a copy, one bound with `auto&&` is not.
    template <class... A> decltype(auto) _identifiant_du_rang(A&&... a) {
        return o->_identifiant_du_rang(std::forward<A>(a)...);
    }
};

template <> struct Acces<ui::etablissement::EcranDirection> {
    ui::etablissement::EcranDirection* o;
    bool _peut(const QStringList& codes) const { return o->_peut(codes); }
};

template <> struct Acces<ui::etablissement::EcranImpayes> {
    ui::etablissement::EcranImpayes* o;
    // Distinct from `_enregistrer_sans_miroir` below: the wrapper chooses nothing between the two,
    // so a test decides which path it runs.
    template <class... A> decltype(auto) _enregistrer(A&&... a) { return o->_enregistrer(std::forward<A>(a)...); }
    template <class... A> decltype(auto) _enregistrer_sans_miroir(A&&... a) {
        return o->_enregistrer_sans_miroir(std::forward<A>(a)...);
    }
    // Both types are fixed, so the enrolments can be given in braces; `{}` calls the member with
    // an empty list, and what happens then is decided by the screen.
    void _envoyer_la_relance(const QStringList& inscriptions, const QString& message) {
        o->_envoyer_la_relance(inscriptions, message);
    }
    auto& _recouvrement() { return o->_recouvrement; }
    // A field here, although the workspace's wrapper has a method forwarder of the same name.
    // `_rejouer()` replays nothing; if the field holds something callable, running it takes a
    // second pair of parentheses.
    auto& _rejouer() { return o->_rejouer; }
};

template <> struct Acces<ui::etablissement::EcranTableau> {
    ui::etablissement::EcranTableau* o;
    auto& _minuterie() { return o->_minuterie; }
};

template <> struct Acces<ui::grand_livre::EcranGrandLivre> {
    ui::grand_livre::EcranGrandLivre* o;
    template <class... A> decltype(auto) _periode(A&&... a) { return o->_periode(std::forward<A>(a)...); }
};

template <> struct Acces<ui::passage::EcranPassage> {
    ui::passage::EcranPassage* o;
    template <class... A> decltype(auto) _case(A&&... a) { return o->_case(std::forward<A>(a)...); }
    // Callable without a screen, whereas `_case` above needs one.
    template <class... A> static decltype(auto) _choisi(A&&... a) {
        return ui::passage::EcranPassage::_choisi(std::forward<A>(a)...);
    }
};

}  // namespace essai
