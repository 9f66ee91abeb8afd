// CTest label: apercu
// The resource screens' bench (a screen on a mirror of its own) with chart series registered for
// the time of a test, and the overview row's cards read.
#pragma once

#include "catalogue/ressources.h"
#include "regles/series/series.h"
#include "socle/json.h"
#include "soutien/acces/ressource.h"
#include "soutien/ressource_sur_miroir.h"
#include "stockage/miroir.h"
#include "ui/ressource/ressource.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace essai_apercu {

using essai_ressource::COMPTE;

// The resource screens' bench, with chart series registered for the time of a test.
struct Banc : essai_ressource::Banc {
    QStringList enregistrees;

    ~Banc() {
        for (const QString& nom : std::as_const(enregistrees)) series::retablir_serie(nom);
    }

    // A series known under `nom` until the end of the test.
    void serie(const QString& nom, series::FonctionSerie f) {
        series::enregistrer_serie(nom, std::move(f));
        enregistrees << nom;
    }
};

// The titles of the cards the overview row holds now, in order.
inline QStringList titres_des_cartes(const ressource::EcranRessource& e) {
    QStringList titres;
    // Only read: the accessor takes the screen as it is built.
    QHBoxLayout* rangee = essai::acces(const_cast<ressource::EcranRessource&>(e))._rangee_graphiques();
    if (!rangee) return titres;
    for (int i = 0; i < rangee->count(); ++i)
        if (QWidget* w = rangee->itemAt(i)->widget())
            if (auto* t = w->findChild<QWidget*>(QStringLiteral("Graphique")))
                titres << t->property("titre").toString();
    return titres;
}

}  // namespace essai_apercu
