// A number typed in a resource form's number field as a person types it, and the resources whose
// number a family or a colleague is called at, each drawn with that field alone. For widget tests
// only (needs the application and Qt Test).
#pragma once

#include "catalogue/ressources.h"
#include "regles/tableur/tableur_telephones.h"
#include "socle/json.h"
#include "soutien/clavier_souris.h"
#include "ui/ressource/formulaire.h"

#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QString>

#include <vector>

namespace soutien {

// A resource of the catalogue that has a number field, drawn with that field alone (`cle`).
struct FormulaireDuNumero {
    ressources::Ressource ressource;
    QString cle;
};

// Every resource of the catalogue whose number a family or a colleague is called at, in the
// catalogue's order, each with its number field alone in the form.
inline std::vector<FormulaireDuNumero> formulaires_du_numero() {
    std::vector<FormulaireDuNumero> r;
    for (const ressources::Ressource& catalogue : ressources::CATALOGUE()) {
        const QString cle = tableur::champ_du_telephone(catalogue.nom);
        if (cle.isEmpty()) continue;
        FormulaireDuNumero f{.ressource = {}, .cle = cle};
        f.ressource.nom = catalogue.nom;
        f.ressource.titre = catalogue.titre;
        f.ressource.description = catalogue.description;
        f.ressource.par_ecole = false;
        for (const ressources::Champ& c : catalogue.champs)
            if (c.cle == cle) f.ressource.champs << c;
        r.push_back(std::move(f));
    }
    return r;
}

// What a number typed in a form gave: the bodies the form sent for it, and the complaint under
// the field (`plainte_vue` when it shows).
struct NumeroTape {
    bool champ = false;  // the form has a one-line field under that key
    std::vector<Json> envoyes;
    bool plainte_vue = false;
    QString plainte;
};

// `tape` typed over the field `cle` of `f` (its window shown offscreen first when it is not), then
// « Enregistrer » clicked.
inline NumeroTape taper_le_numero(formulaire::FormulaireRessource& f, const QString& cle, const QString& tape) {
    NumeroTape r;
    auto* champ = qobject_cast<QLineEdit*>(f.widget(cle));
    if (!champ) return r;
    r.champ = true;
    if (QWidget* fenetre = champ->window(); !fenetre->isVisible()) {
        fenetre->setAttribute(Qt::WA_DontShowOnScreen);
        montrer(*fenetre);
    }
    const QMetaObject::Connection lien = QObject::connect(&f, &formulaire::FormulaireRessource::enregistre,
                                                          [&r](const Json& corps) { r.envoyes.push_back(corps); });
    taper(champ, tape);
    cliquer(f.bouton_enregistrer);
    QObject::disconnect(lien);
    if (QLabel* plainte = f.plaintes.value(cle)) {
        r.plainte_vue = plainte->isVisible();
        r.plainte = plainte->text();
    }
    return r;
}

}  // namespace soutien
