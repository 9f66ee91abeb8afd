// CTest label: apercu
// The overview's bench behind a whole workspace opened offline (the resource screens' bench of
// tests/ui/ressource/ouvert.h), each screen opened from the palette in a tall window, and chart
// series registered for the time of a test.
#pragma once

#include "ui/ressource/ouvert.h"

#include "regles/series/series.h"

#include <QApplication>
#include <QTimer>

#include <QString>
#include <QStringList>

namespace essai_apercu {

struct BancOuvert : essai_ressource::BancOuvert {
    static constexpr int HAUTEUR = 1600;
    QStringList enregistrees;

    ~BancOuvert() {
        espace.reset();
        for (const QString& nom : std::as_const(enregistrees)) series::retablir_serie(nom);
    }

    // The screen of a catalogue entry opened from the palette, in a window tall enough for the
    // list's first rows below its overview and its map, so that neither folds on its own.
    ressource::EcranRessource* ouvrir(const QString& nom) {
        espace::Espace& e = poste();
        if (e.height() < HAUTEUR) {
            e.resize(1280, HAUTEUR);
            QApplication::processEvents();
        }
        return essai_ressource::BancOuvert::ouvrir(nom);
    }

    // A series known under `nom` until the end of the test.
    void serie(const QString& nom, series::FonctionSerie f) {
        series::enregistrer_serie(nom, std::move(f));
        enregistrees << nom;
    }
};

// `texte` typed over the list's search as a person types it, then the pauses that let it filter
// and, once the typing stops, draw its charts again.
inline void chercher(ressource::EcranRessource& e, const QString& texte) {
    essai_ressource::chercher(e, texte);
    QTimer* minuteur = essai::acces(e)._minuteur_des_graphiques();
    if (minuteur) soutien::attendre([minuteur] { return !minuteur->isActive(); }, 5000);
    QApplication::processEvents();
}

}  // namespace essai_apercu
