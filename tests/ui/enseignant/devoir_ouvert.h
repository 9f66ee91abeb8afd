// CTest label: rien_ne_se_perd
// The teacher's grades screen opened as he opens it, in a window of the size a test names: the
// screen by its code, then a click on the first evaluation of his list whose grid holds pupils.
#pragma once

#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "ui/enseignant/notes.h"
#include "ui/kit/base_mesures.h"

#include <QSize>
#include <QString>
#include <QTableWidget>

namespace essai_devoir {

// The teacher's grades screen in a window of `taille`, its first evaluation with pupils open;
// null when none opens.
inline notes::EcranNotes* ouvrir_un_devoir(espace::Espace& e, const QSize& taille) {
    using parcours::attendre;
    e.resize(taille);
    petits_ecrans::tourner(50);
    if (!parcours::ouvrir_le_code(e, QStringLiteral("notes"))) return nullptr;
    auto* ecran = qobject_cast<notes::EcranNotes*>(e.pages->currentWidget());
    if (!ecran || !attendre([&] { return ecran->saisie->liste->rowCount() > 0; })) return nullptr;
    notes::PanneauSaisie& saisie = *ecran->saisie;
    for (int r = 0; r < saisie.liste->rowCount(); ++r) {
        soutien::cliquer_cellule(saisie.liste, r, 0);
        if (attendre([&] { return saisie.grille->rowCount() >= ecran::LIGNES_EN_VUE; }, 5000)) {
            petits_ecrans::tourner(150);
            return ecran;
        }
    }
    return nullptr;
}

}  // namespace essai_devoir
