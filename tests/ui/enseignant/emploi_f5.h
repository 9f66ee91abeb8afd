// CTest label: fenetre_fluide
// The steps of the timetable's F5 tests: the whole school's week shown, F5 pressed where the
// keyboard is and its load waited for, and a lesson given another room in the mirror.
#pragma once

#include "socle/json.h"
#include "socle/valeurs.h"
#include "soutien/acces/enseignant.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/espace_ouvert.h"
#include "soutien/selecteur_clavier.h"
#include "ui/enseignant/calendrier.h"
#include "ui/enseignant/emploi.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <optional>
#include <vector>

namespace emploi_f5 {

inline QPushButton* bouton_du_mode(emploi::EcranEmploiDuTemps& e, const QString& mode) {
    for (const auto& [code, b] : e.boutons_mode)
        if (code == mode) return b;
    return nullptr;
}

// The head's timetable opened from the menu on everybody, by the week, on a week that has lessons;
// none when it does not open or no week of the next twelve has a lesson.
inline emploi::EcranEmploiDuTemps* semaine_de_l_ecole(espace::Espace& e) {
    auto* ecran = soutien::ouvrir_du_menu<emploi::EcranEmploiDuTemps>(e, QStringLiteral("emploi_du_temps"));
    if (!ecran) return nullptr;
    soutien::prendre(essai::acces(*ecran)._choix_classe(), 0, ecran);
    QTest::mouseClick(bouton_du_mode(*ecran, QStringLiteral("semaine")), Qt::LeftButton);
    for (int i = 0; i < 12 && ecran->agenda->creneaux.empty(); ++i)
        QTest::mouseClick(ecran->bouton_suivant, Qt::LeftButton);
    return ecran->agenda->creneaux.empty() ? nullptr : ecran;
}

// F5 where the keyboard is, then the load and the paints it asked for waited for: the screen drawn
// again, or, when the mirror holds nothing new, found so.
inline bool actualiser(espace::Espace& e, emploi::EcranEmploiDuTemps& ecran) {
    const int redessins = ecran.redessins;
    const int sans_changement = ecran.relectures_sans_changement;
    QTest::keyClick(parcours::clavier() ? parcours::clavier() : &e, Qt::Key_F5);
    const bool fini = parcours::attendre([&] {
        return !ecran.en_chargement() &&
               (ecran.redessins > redessins || ecran.relectures_sans_changement > sans_changement);
    });
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    return fini;
}

// The weekly slot of the lesson `lecon` in the mirror given the room `salle`: the slot as it was,
// to put back; none when the mirror does not hold it.
inline std::optional<Json> changer_la_salle(parcours::Poste& poste, const Json& lecon, const char* salle) {
    const QString id = valeurs::texte_de(lecon, "creneau").isEmpty() ? valeurs::texte_de(lecon, "id")
                                                                     : valeurs::texte_de(lecon, "creneau");
    std::optional<Json> creneau = poste.demo.miroir->lire(QStringLiteral("creneaux"), id);
    if (!creneau) return std::nullopt;
    const Json original = *creneau;
    (*creneau)["salle"] = salle;
    poste.demo.miroir->poser(QStringLiteral("creneaux"), std::vector<Json>{*creneau});
    return original;
}

}  // namespace emploi_f5
