// The first steps of a first download as a person takes them: a window on a fresh data folder for
// the demo instance, the demo account signed in, the unlock code typed on its screen. Shared by the
// benchmarks that time what follows the code (the download, the home after it).
#pragma once

#include "stockage/config.h"
#include "ui/cadre/connexion.h"
#include "ui/cadre/fenetre.h"
#include "ui/cadre/verrou.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QStackedWidget>
#include <QString>

#include <memory>

namespace banc {

template <class T> T* page_de(Fenetre& f) { return qobject_cast<T*>(f.pages->currentWidget()); }

// The window, shown, on its unlock-code screen with a code typed and not yet confirmed; or none, with
// what was missing.
struct FenetreAuCode {
    std::unique_ptr<Fenetre> fenetre;
    ui::verrou::EcranVerrou* code = nullptr;
    const char* faute = nullptr;
};

inline FenetreAuCode fenetre_au_code(const QString& adresse, const QString& dossier) {
    FenetreAuCode r;
    config::Configuration c;
    c.instance_url = adresse;
    config::enregistrer(c, dossier);
    r.fenetre = std::make_unique<Fenetre>(dossier);
    r.fenetre->show();
    auto* connexion = page_de<ui::connexion::EcranConnexion>(*r.fenetre);
    if (!connexion) {
        r.faute = "Pas d'écran de connexion.";
        return r;
    }
    connexion->identifiant->setText(config::DEMO_IDENTIFIANT);
    connexion->mot_de_passe->setText(config::DEMO_MOT_DE_PASSE);
    connexion->entrer();
    QCoreApplication::processEvents();
    r.code = page_de<ui::verrou::EcranVerrou>(*r.fenetre);
    if (!r.code) {
        r.faute = "Pas d'écran du code.";
        return r;
    }
    r.code->code->setText(QStringLiteral("48153926"));
    return r;
}

}  // namespace banc
