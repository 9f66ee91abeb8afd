// The whole workspace of the demo instance's head over a school of the benchmark (its mirror and
// client already made), shown offscreen at the size a benchmark asks, with the account's queue;
// and the event loop turned until the screen shown has loaded.
#pragma once

#include "ecole.h"

#include "api/instance.h"
#include "stockage/attente.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/accueil.h"
#include "ui/kit/ecran.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSize>

#include <memory>

namespace banc {

// One school and its account for the whole run.
struct PosteDeLEcole {
    banc::Ecole ecole;
    api::instance::Marque marque;
    attente::FileDattente file{ecole.dossier.path(), ecole.cle};
    espace::OptionsEspace options;
    explicit PosteDeLEcole(int eleves) : ecole(eleves) {
        marque.nom = QStringLiteral("Mirevo");
        options.dossier = ecole.dossier.path();
    }
    // A new workspace of `taille`, shown offscreen.
    std::unique_ptr<espace::Espace> nouvel_espace(QSize taille) {
        auto e = std::make_unique<espace::Espace>(ecole.client.get(), &ecole.capacites, &marque, ecole.cache.get(),
                                                  &file, ecole.miroir.get(), nullptr, options);
        e->setAttribute(Qt::WA_DontShowOnScreen);
        e->resize(taille);
        e->show();
        return e;
    }
};

// The run's one workstation of type `P`: `courant<P>()` holds it (the end of the run lets it go),
// `poste<P>()` makes it at its first call.
template <class P> std::unique_ptr<P>& courant() {
    static std::unique_ptr<P> p;
    return p;
}
template <class P> P& poste() {
    if (!courant<P>()) courant<P>() = std::make_unique<P>();
    return *courant<P>();
}

// Turns the event loop, deferred deletes included, until the screen shown has loaded
// (`limite_ms` at most).
inline void laisser_charger(espace::Espace& e, int limite_ms) {
    QDeadlineTimer limite(limite_ms);
    for (int i = 0; !limite.hasExpired(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* ecran = qobject_cast<ecran::EcranMetier*>(e.ecran_courant());
        auto* accueil = qobject_cast<accueil::EcranAccueil*>(e.ecran_courant());
        const bool pret = !ecran || (!ecran->en_chargement() && !(accueil && accueil->chiffres_en_attente()));
        if (pret && i >= 3) return;
    }
}

}  // namespace banc
