// CTest label: entrees_sures
// A pupil list imported on a workstation online, through the writer and the write road: every line
// a new pupil unless `action` decides the pupils the mirror already holds; the queue empty after,
// and with an action every row updated.
#pragma once

#include "noyau/importation/ecole_eleves.h"

#include "socle/valeurs.h"
#include "soutien/poste_en_ligne.h"
#include "synchro/importation_ecrivain.h"

#include <gtest/gtest.h>

namespace eleves_essai {

// The pupils' ids, in the order of the rows, once `rangees` (under `colonnes`) are imported into
// `annee` of `ecole`.
inline QStringList importer_en_ligne(soutien::PosteEnLigne& poste, const QString& ecole, const QString& annee,
                                     const QStringList& colonnes, const QList<Rangee>& rangees, const QString& action) {
    importation::Ecrivain ecrivain(poste.client, poste.file, poste.miroir);
    importation::Connu connu(poste.miroir, ecole);
    importation::MoteurEleves moteur(connu, annee);
    importation::Lecture lecture = lire(moteur, {colonnes, rangees});
    for (const importation::LigneLue& l : lecture.lignes) {
        if (action.isEmpty()) {
            EXPECT_EQ(l.statut, importation::CREER) << l.numero << " " << l.message().toStdString();
        }
    }
    const importation::Bilan bilan = importation::executer(moteur, lecture, ecrivain.fonction(), {}, action);
    EXPECT_EQ(poste.file.nombre(), 0);
    if (!action.isEmpty()) {
        EXPECT_EQ(bilan.mis_a_jour, rangees.size()) << bilan.phrase().toStdString();
    }
    QStringList ids;
    for (const importation::LigneLue& l : lecture.lignes) ids << valeurs::texte_de(l.plan, "identifiant");
    return ids;
}

}  // namespace eleves_essai
