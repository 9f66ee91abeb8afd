// The seed of the absences: those of the last weeks of the running year, and a few of the last.
#include "donnees/graines_interne.h"
#include "serveur/temps.h"

#include <algorithm>
#include <string>

namespace instance::graines::interne {

// Absences of the last weeks of the running year, some justified.
void Graine::absences() {
    // The later of two dates, compared as text: on 2026-01-20 the window opens on 2025-12-11,
    // unless the school year began after that. The first school's year sets the window for all the
    // schools.
    const std::string debut_absences = std::max(ecoles[0].courante.debut, decaler(aujourdhui, -40));
    const std::string fin_absences = std::min(aujourdhui, ecoles[0].courante.fin);
    // False when the year has not begun yet, or ended more than forty days ago; nothing is then
    // seeded.
    if (debut_absences <= fin_absences) {
        // Both ends are read at midnight UTC, so the difference is a whole number of days, and 0
        // when they are the same day.
        const int etendue =
            static_cast<int>((*temps::lire(fin_absences + "T00:00:00Z") - *temps::lire(debut_absences + "T00:00:00Z")) /
                             (86400LL * 1000000LL));
        // One absence for five pupils, 48 for 240. A pupil may be drawn several times, or not at
        // all.
        for (int i = 0; i < nombre_eleves / 5; ++i) {
            const Eleve& el = eleves[static_cast<std::size_t>(a.entre(0, nombre_eleves - 1))];
            const Ecole& ec = ecoles[el.ecole];
            const bool retard = a.chance(0.35);
            // One draw out of ten values sets the shares: 0 to 4 is unjustified (half), 5 and 6
            // pending (a fifth), 7 to 9 justified (three tenths).
            const int etat = a.entre(0, 9);
            const std::string statut = etat < 5 ? "non_justifiee" : etat < 7 ? "en_attente" : "justifiee";
            // The day drawn lies in the window, and jour_ouvre only moves it back, so no absence
            // is dated after today. A late arrival is always in the morning and lasts 5 to 30
            // minutes, by steps of five. The identifier returned links the justification below.
            const std::string absence =
                sem.poser("absences", Json{{"id", a.uuid()},
                                           {"classe", ec.classes[el.classe].id},
                                           {"eleve", el.id},
                                           {"date", jour_ouvre(decaler(debut_absences, a.entre(0, etendue)))},
                                           {"type_absence", retard ? "retard" : "absence"},
                                           {"moment", retard          ? "matin"
                                                      : a.chance(0.5) ? "journee"
                                                                      : "apres_midi"},
                                           {"minutes_retard", retard ? 5 * a.entre(1, 6) : 0},
                                           {"matiere", nullptr},
                                           {"commentaire", ""},
                                           {"statut", statut},
                                           {"annee_scolaire", ec.courante.id},
                                           {"ecole", ec.id}})["id"];
            // The document's status must agree with the absence's: accepted when justified,
            // pending when pending, and no document at all when unjustified.
            if (statut != "non_justifiee")
                sem.poser("justificatifs-absence",
                          Json{{"id", a.uuid()},
                               {"absence", absence},
                               {"motif", a.chance(0.6) ? "Maladie : certificat médical joint." : "Raison familiale."},
                               {"piece_jointe", ""},
                               {"statut", statut == "justifiee" ? "accepte" : "en_attente"},
                               {"annee_scolaire", ec.courante.id},
                               {"ecole", ec.id}});
        }
    }
}

// A few absences of last year, in the pupils' classes of that year: what an archive shows.
void Graine::absences_de_l_annee_passee() {
    // At most one absence for ten pupils, since a draw that falls on a pupil without a class last
    // year is not replaced.
    for (int i = 0; i < nombre_eleves / 10; ++i) {
        const Eleve& el = eleves[static_cast<std::size_t>(a.entre(0, nombre_eleves - 1))];
        const Ecole& ec = ecoles[el.ecole];
        // A negative index means no class that year. It has to be tested before the cast below,
        // which would turn -1 into a huge position.
        if (el.classe_prec < 0) continue;
        const Annee& an_ = ec.precedente;
        // Measured on the pupil's own school. The offset drawn below stops three days short of the
        // year's end: 270 days allow 0 to 267.
        const int etendue = static_cast<int>(
            (*temps::lire(an_.fin + "T00:00:00Z") - *temps::lire(an_.debut + "T00:00:00Z")) / (86400LL * 1000000LL));
        const bool retard = a.chance(0.3);
        // The year is over, so no absence is left pending, and no justification row is written,
        // even for a justified one.
        sem.poser("absences", Json{{"id", a.uuid()},
                                   {"classe", ec.classes_precedentes[static_cast<std::size_t>(el.classe_prec)].id},
                                   {"eleve", el.id},
                                   {"date", jour_ouvre(decaler(an_.debut, a.entre(0, etendue - 3)))},
                                   {"type_absence", retard ? "retard" : "absence"},
                                   {"moment", retard ? "matin" : "journee"},
                                   {"minutes_retard", retard ? 10 : 0},
                                   {"matiere", nullptr},
                                   {"commentaire", ""},
                                   {"statut", a.chance(0.5) ? "justifiee" : "non_justifiee"},
                                   {"annee_scolaire", an_.id},
                                   {"ecole", ec.id}});
    }
}

}  // namespace instance::graines::interne
