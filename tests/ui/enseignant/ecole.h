// CTest label: emploi_ecran_suite
// A small school on a mirror of its own for the timetable's legend and exports: levels 6e and
// 5e, classes 6e A and 6e B (6e) and 5e A (5e), and the week of Wednesday, December 16, 2026
// with one lesson changed, one cancelled, one added, a class outside the school and a holiday
// of the lower-school cycle on Friday.
#pragma once

#include "api/client.h"
#include "outils.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_sur_miroir.h"
#include "soutien/selecteur_clavier.h"
#include "ui/enseignant/emploi.h"
#include "ui/kit/selecteur.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include <memory>
#include <string>

namespace essai_emploi {

inline const QDate MERCREDI(2026, 12, 16);

inline Json creneau(const std::string& id, const std::string& classe, const std::string& nom_classe,
                    const std::string& jour, const std::string& debut, const std::string& fin,
                    const std::string& matiere, const std::string& nom_matiere) {
    return Json{{"id", id},
                {"classe", classe},
                {"classe_nom", nom_classe},
                {"jour", jour},
                {"heure_debut", debut},
                {"heure_fin", fin},
                {"matiere", matiere},
                {"matiere_nom", nom_matiere},
                {"enseignant", "e1"},
                {"enseignant_nom", "Awa Traoré"},
                {"salle", "B12"},
                {"ecole", "E1"}};
}

// A workstation without network on a mirror of its own, whose workspace lists the timetable (the
// instance serving the weekly slots); the clock on Wednesday 10:00. Each school of the timetable's
// tests fills its mirror.
struct PosteEmploi {
    soutien::EspaceSurMiroir poste{{QStringLiteral("accueil"), QStringLiteral("emploi_du_temps")}};
    // The mirror, filled as a synchronisation fills it, in the workstation's folder.
    struct {
        soutien::EspaceSurMiroir* poste;
        miroir::Miroir* miroir;
        soutien::DossierTemporaire& dossier;
        void poser(const char* nom, const std::vector<Json>& lignes) const {
            miroir->poser(QString::fromLatin1(nom), lignes);
        }
    } banc{&poste, poste.miroir.get(), poste.dossier};
    api::client::ClientApi& client = *poste.client;
    soutien::HorlogeFactice horloge{essai_agenda::instant(MERCREDI, QTime(10, 0))};

    PosteEmploi() {
        poste.capacites.ressources << QStringLiteral("creneaux");
        emploi::poser_l_horloge(&horloge);
    }
    ~PosteEmploi() { emploi::poser_l_horloge(nullptr); }
    PosteEmploi(const PosteEmploi&) = delete;
    PosteEmploi& operator=(const PosteEmploi&) = delete;

    // The workspace opened, and the timetable opened from its panel (`ouvert`), else only built
    // (its answers kept in the workstation's cache).
    emploi::EcranEmploiDuTemps* ecran(bool ouvert = true) {
        if (!poste.espace) poste.ouvrir();
        if (ouvert) return poste.ouvrir_le_code<emploi::EcranEmploiDuTemps>(QStringLiteral("emploi_du_temps"));
        return qobject_cast<emploi::EcranEmploiDuTemps*>(poste.espace->ecran_de(QStringLiteral("emploi_du_temps")));
    }
    // F5 where the workspace takes it: the screen read again.
    void appuyer_f5() { poste.touche(Qt::Key_F5); }
    // The button of that mode clicked.
    static void mode(emploi::EcranEmploiDuTemps& e, const QString& code) {
        for (const auto& [c, b] : e.boutons_mode)
            if (c == code) soutien::cliquer(b);
    }
    // The clock on that day (no person sets it), then « Aujourd'hui » clicked.
    void aller(emploi::EcranEmploiDuTemps& e, const QDate& jour) {
        horloge.poser(essai_agenda::instant(jour, QTime(10, 0)));
        soutien::cliquer(e.bouton_aujourdhui);
    }
    // « ‹ » or « › » clicked.
    static void naviguer(emploi::EcranEmploiDuTemps& e, int sens) {
        soutien::cliquer(sens < 0 ? e.bouton_precedent : e.bouton_suivant);
    }
};

// The school of the legend and exports.
struct Ecole : PosteEmploi {
    explicit Ecole(bool avec_cours = true) {
        banc.poser("niveaux", {Json{{"id", "n5"}, {"nom", "5e"}, {"ordre", 2}, {"cycle", "college-2"}},
                               Json{{"id", "n6"}, {"nom", "6e"}, {"ordre", 1}, {"cycle", "college"}}});
        banc.poser("classes", {Json{{"id", "c3"}, {"nom", "5e A"}, {"niveau", "n5"}, {"ecole", "E1"}},
                               Json{{"id", "c2"}, {"nom", "6e B"}, {"niveau", "n6"}, {"ecole", "E1"}},
                               Json{{"id", "c1"}, {"nom", "6e A"}, {"niveau", "n6"}, {"ecole", "E1"}}});
        banc.poser("enseignants", {Json{{"id", "e1"}, {"nom_complet", "Awa Traoré"}, {"ecole", "E1"}}});
        if (!avec_cours) return;
        banc.poser("creneaux", {creneau("a1", "c1", "6e A", "lundi", "08:00", "10:00", "m1", "Mathématiques"),
                                creneau("a2", "c1", "6e A", "mardi", "08:00:00", "11:00:00", "m2", "Français"),
                                creneau("a3", "c1", "6e A", "mercredi", "10:00", "12:00", "", ""),
                                creneau("b1", "c2", "6e B", "jeudi", "14:00", "16:00", "m1", "Mathématiques"),
                                creneau("d1", "c3", "5e A", "vendredi", "08:00", "09:30", "m2", "Français"),
                                // A class the school's list does not hold.
                                creneau("x1", "x9", "Club lecture", "samedi", "08:00", "09:00", "m2", "Français")});
        banc.poser(
            "changements-edt",
            {// 6e A's Tuesday shortened to one hour that day.
             Json{{"id", "ch1"},
                  {"creneau", "a2"},
                  {"date", "2026-12-15"},
                  {"classe", "c1"},
                  {"nature", "modifie"},
                  {"heure_debut", "08:00"},
                  {"heure_fin", "09:00"}},
             // 6e B's only lesson of the week cancelled.
             Json{{"id", "ch2"}, {"creneau", "b1"}, {"date", "2026-12-17"}, {"classe", "c2"}, {"nature", "annule"}},
             // A catch-up lesson of 6e A on Saturday afternoon.
             Json{{"id", "ch3"},
                  {"creneau", ""},
                  {"date", "2026-12-19"},
                  {"classe", "c1"},
                  {"nature", "ajoute"},
                  {"heure_debut", "14:00"},
                  {"heure_fin", "15:00"},
                  {"matiere", "m1"},
                  {"matiere_nom", "Mathématiques"},
                  {"enseignant", "e1"},
                  {"enseignant_nom", "Awa Traoré"}}});
        banc.poser("conges", {Json{{"id", "cg1"},
                                   {"nom", "Sortie du cycle"},
                                   {"date_debut", "2026-12-18"},
                                   {"date_fin", "2026-12-18"},
                                   {"cycles", "college"},
                                   {"classes", ""},
                                   {"ecole", "E1"}}});
    }
};

// The entry of that value taken from the chooser by the keyboard.
inline void choisir(selecteur::Selecteur* choix, const QString& donnee) {
    const int i = choix->findData(donnee);
    ASSERT_GE(i, 0) << donnee.toStdString();
    soutien::prendre(choix, i, choix->window());
}

}  // namespace essai_emploi
