// CTest label: changement_suite
// The benches of the lesson change tests. `Semaine`: one school week written straight into a
// mirror (no server), small enough that every line the panels show and every overlap is known
// by heart. `Banc`: a demo instance signed in as the head of school, the mirror pulled from it,
// the queue, and a lesson of the school (one of its weekly slots, three weeks ahead) to change.
#pragma once

#include "api/client.h"
#include "changement_banc.h"
#include "regles/emploi/occurrences.h"
#include "socle/valeurs.h"
#include "soutien/clavier_souris.h"
#include "soutien/gestes_page.h"
#include "soutien/instance_demo.h"
#include "soutien/selecteur_clavier.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"
#include "ui/enseignant/changement.h"
#include "ui/kit/selecteur.h"

#include <QDate>
#include <QDateEdit>
#include <QListWidget>
#include <QString>
#include <QTimeEdit>
#include <QVariant>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace changement_suite {

using changement_tests::CHANGEMENTS;
using changement_tests::Fait;
using changement_tests::Garde;
using changement_tests::id_de;

// The scenario button of that key clicked, the page's window shown first.
inline void scenario(emploi_souple::PageChangement& p, const QString& cle) {
    for (const auto& [k, b] : p.scenarios)
        if (k == cle) soutien::appuyer_sur(b);
    EXPECT_EQ(p.scenario, cle) << cle.toStdString();
}

// The field's text typed over by `texte`, the page's window shown first.
inline void ecrire(QLineEdit* champ, const QString& texte) {
    soutien::fenetre_montree(champ);
    soutien::taper(champ, texte);
}

// The entry `rang` of a chooser taken by the keyboard, the page's window shown first.
inline void prendre(selecteur::Selecteur* choix, int rang) {
    soutien::fenetre_montree(choix);
    soutien::prendre(choix, rang, choix->window());
}
inline void prendre(QComboBox* choix, int rang) {
    soutien::fenetre_montree(choix);
    EXPECT_TRUE(soutien::choisir_au_clavier(choix, rang));
}

// The date and time fields set from the keyboard, the page's window shown first.
inline void dater(QDateEdit* champ, const QDate& voulu) {
    EXPECT_TRUE(soutien::dater(champ, voulu)) << voulu.toString(Qt::ISODate).toStdString();
}
inline void regler_l_heure(QTimeEdit* champ, const QTime& voulu) {
    EXPECT_TRUE(soutien::regler_l_heure(champ, voulu)) << voulu.toString().toStdString();
}

// Sets the move fields of the page: the new day and hours.
inline void poser_deplacement(emploi_souple::PageChangement& p, const QDate& jour, QTime debut, QTime fin) {
    changement_suite::dater(p.date_deplacer, jour);
    changement_suite::regler_l_heure(p.debut_deplacer, debut);
    changement_suite::regler_l_heure(p.fin_deplacer, fin);
}

// Selects the row of the swap list whose lesson stems from `creneau`.
inline void echanger_avec(emploi_souple::PageChangement& p, const QString& creneau) {
    for (int i = 0; i < p.liste_echange->count(); ++i) {
        const QVariant d = p.liste_echange->item(i)->data(Qt::UserRole);
        if (d.canConvert<Json>() && id_de(d.value<Json>()["creneau"]) == creneau)
            soutien::prendre_la_ligne(p.liste_echange, i);
    }
}

// The week of Monday 12 January 2026 in one school. The lesson to change is `s-a1`: 6e A,
// Wednesday 10:00–11:00, mathematics with Amadou Diallo in B12. Around it, that Wednesday:
// Binta Sow teaches 5e B until 10:00 and again from 11:00 (edge against edge), Chérif Ba teaches
// 4e C from 10:00 and 5e B from 10:30, Djeneba Kane a lesson whose class has no name from 10:15,
// Fodé Camara nothing. 6e A's other lessons of the week: Monday French (Binta Sow), Wednesday
// 08:00 mathematics (Chérif Ba) and 14:00 mathematics (Amadou Diallo, as the lesson), Thursday
// history (Amadou Diallo), Friday history cancelled, Saturday a lesson without names, a lesson
// added on Tuesday and one added on Sunday 18 at 10:00.
struct Semaine {
    soutien::DossierTemporaire dossier;
    miroir::Miroir miroir{dossier.chemin(), QStringLiteral("semaine|direction")};

    static QDate lundi() { return QDate(2026, 1, 12); }
    static QDate mercredi() { return QDate(2026, 1, 14); }

    static Json creneau(const char* id, const char* classe, const char* classe_nom, const char* jour, const char* debut,
                        const char* fin, const char* matiere, const char* matiere_nom, const char* enseignant,
                        const char* enseignant_nom, const char* salle) {
        return Json{{"id", id},
                    {"classe", classe},
                    {"classe_nom", classe_nom},
                    {"jour", jour},
                    {"heure_debut", debut},
                    {"heure_fin", fin},
                    {"matiere", matiere},
                    {"matiere_nom", matiere_nom},
                    {"enseignant", *enseignant ? Json(enseignant) : Json()},
                    {"enseignant_nom", enseignant_nom},
                    {"salle", salle},
                    {"valable_du", "2025-09-01"},
                    {"valable_au", "2026-06-30"},
                    {"ecole", "ec-1"},
                    {"annee_scolaire", "an-1"}};
    }

    Semaine() {
        const auto classe = [](const char* id, const char* nom, const char* salle) {
            return Json{{"id", id}, {"nom", nom}, {"salle", salle}, {"ecole", "ec-1"}, {"annee_scolaire", "an-1"}};
        };
        miroir.poser(QStringLiteral("classes"),
                     std::vector<Json>{classe("cl-a", "6e A", "B12"), classe("cl-b", "5e B", ""),
                                       classe("cl-c", "4e C", "C2"), classe("cl-d", "3e D", "")});
        std::vector<Json> enseignants;
        for (const auto& [id, nom] :
             {std::pair{"en-1", "Amadou Diallo"}, std::pair{"en-2", "Binta Sow"}, std::pair{"en-3", "Chérif Ba"},
              std::pair{"en-4", "Djeneba Kane"}, std::pair{"en-5", "Fodé Camara"}})
            enseignants.push_back(
                Json{{"id", id}, {"nom_complet", nom}, {"ecole", "ec-1"}, {"annee_scolaire", "an-1"}});
        miroir.poser(QStringLiteral("enseignants"), enseignants);
        miroir.poser(QStringLiteral("matieres"), std::vector<Json>{Json{{"id", "m-math"}, {"nom", "Mathématiques"}},
                                                                   Json{{"id", "m-fr"}, {"nom", "Français"}},
                                                                   Json{{"id", "m-hist"}, {"nom", "Histoire"}}});
        miroir.poser(QStringLiteral("creneaux"),
                     std::vector<Json>{
                         creneau("s-a1", "cl-a", "6e A", "mercredi", "10:00:00", "11:00:00", "m-math", "Mathématiques",
                                 "en-1", "Amadou Diallo", "B12"),
                         creneau("s-a2", "cl-a", "6e A", "lundi", "08:00", "09:00", "m-fr", "Français", "en-2",
                                 "Binta Sow", "B12"),
                         creneau("s-a3", "cl-a", "6e A", "mercredi", "14:00", "15:00", "m-math", "Mathématiques",
                                 "en-1", "Amadou Diallo", "B12"),
                         creneau("s-a4", "cl-a", "6e A", "mercredi", "08:00", "09:00", "m-math", "Mathématiques",
                                 "en-3", "Chérif Ba", "B12"),
                         creneau("s-a5", "cl-a", "6e A", "jeudi", "09:00", "10:00", "m-hist", "Histoire", "en-1",
                                 "Amadou Diallo", "B12"),
                         creneau("s-a6", "cl-a", "6e A", "vendredi", "09:00", "10:00", "m-hist", "Histoire", "en-4",
                                 "Djeneba Kane", "B12"),
                         creneau("s-a7", "cl-a", "6e A", "samedi", "09:00", "10:00", "", "", "", "", "B12"),
                         creneau("s-b1", "cl-b", "5e B", "mercredi", "09:00", "10:00", "m-fr", "Français", "en-2",
                                 "Binta Sow", "C1"),
                         creneau("s-b2", "cl-b", "5e B", "mercredi", "10:30", "11:30", "m-hist", "Histoire", "en-3",
                                 "Chérif Ba", "C1"),
                         creneau("s-b3", "cl-b", "5e B", "mercredi", "11:00", "12:00", "m-fr", "Français", "en-2",
                                 "Binta Sow", "C1"),
                         creneau("s-c1", "cl-c", "4e C", "mercredi", "10:00", "10:45", "m-hist", "Histoire", "en-3",
                                 "Chérif Ba", "C2"),
                         creneau("s-c2", "cl-c", "", "mercredi", "10:15", "10:50", "m-fr", "Français", "en-4",
                                 "Djeneba Kane", "C3"),
                         creneau("s-d1", "cl-d", "3e D", "vendredi", "10:00", "11:00", "m-math", "Mathématiques",
                                 "en-5", "Fodé Camara", "D1"),
                     });
        const auto ajout = [](const char* id, const char* date) {
            return Json{{"id", id},
                        {"classe", "cl-a"},
                        {"date", date},
                        {"nature", "ajoute"},
                        {"scenario", "rattrapage"},
                        {"matiere", "m-fr"},
                        {"enseignant", "en-2"},
                        {"heure_debut", "10:00"},
                        {"heure_fin", "11:00"},
                        {"salle", ""},
                        {"classe_nom", "6e A"}};
        };
        miroir.poser(CHANGEMENTS,
                     std::vector<Json>{Json{{"id", "ch-annule"},
                                            {"classe", "cl-a"},
                                            {"date", "2026-01-16"},
                                            {"creneau", "s-a6"},
                                            {"nature", "annule"},
                                            {"scenario", "annulation"}},
                                       ajout("ch-mardi", "2026-01-13"), ajout("ch-dimanche", "2026-01-18")});
    }

    emploi_souple::Contexte contexte() { return {&miroir, nullptr, nullptr}; }

    // The dated lesson of a slot of the week, as the agenda hands it to the page.
    Json lecon(const QString& creneau) {
        for (const Json& o : occurrences::occurrences(miroir.lister(QStringLiteral("creneaux")),
                                                      miroir.lister(CHANGEMENTS), lundi(), lundi().addDays(5)))
            if (id_de(o["creneau"]) == creneau) return o;
        return Json();
    }
};

struct Banc : changement_tests::Banc {
    Banc() : changement_tests::Banc(true) {}
};

}  // namespace changement_suite
