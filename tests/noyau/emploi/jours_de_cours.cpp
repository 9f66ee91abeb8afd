// CTest label: l_heure_de_chaque_ecole
// A lesson of a school year is held only on the year's days: from its first to its last day
// and, when it has periods, within one of them; a lesson added on a day stands on that day; a
// year not known holds every day. Each day is judged here from the rows' dates themselves.
#include "regles/emploi/jours_de_cours.h"

#include <gtest/gtest.h>

namespace {

Json annee(const char* id, const char* debut, const char* fin) {
    return Json{{"id", id}, {"date_debut", debut}, {"date_fin", fin}};
}
Json periode(const char* annee, const char* debut, const char* fin) {
    return Json{{"annee_scolaire", annee}, {"date_debut", debut}, {"date_fin", fin}};
}
QDate d(const char* iso) { return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate); }

}  // namespace

TEST(JoursDeCours, UneLeconNExisteQueDansLesJoursDeSonAnnee) {
    // « A » ends on 30/06 with two semesters and a gap between them; « B » has no period; « C »
    // has days that do not read.
    const jours_de_cours::Calendrier c(
        {annee("A", "2026-09-07", "2027-06-30"), annee("B", "2026-10-01", "2027-07-04"), annee("C", "", "2027-07-04")},
        {periode("A", "2026-09-07", "2027-01-29"), periode("A", "2027-02-08", "2027-06-30"),
         periode("B", "pas une date", "2027-01-01")});
    struct Cas {
        const char* annee;
        const char* jour;
        bool tenue;
    };
    for (const Cas& k : {Cas{"A", "2026-09-06", false}, Cas{"A", "2026-09-07", true}, Cas{"A", "2027-01-29", true},
                         Cas{"A", "2027-02-01", false}, Cas{"A", "2027-02-08", true}, Cas{"A", "2027-06-30", true},
                         Cas{"A", "2027-07-01", false}, Cas{"A", "2027-08-30", false}, Cas{"B", "2026-09-30", false},
                         Cas{"B", "2026-10-01", true}, Cas{"B", "2027-07-04", true}, Cas{"B", "2027-08-31", false},
                         Cas{"C", "2027-08-31", true}, Cas{"inconnue", "2030-01-01", true}}) {
        EXPECT_EQ(c.tient(QString::fromLatin1(k.annee), d(k.jour)), k.tenue) << k.annee << " " << k.jour;
        const Json lecon{{"annee_scolaire", k.annee}, {"date", k.jour}, {"statut", "normal"}};
        EXPECT_EQ(c.tient_la_lecon(lecon), k.tenue) << k.annee << " " << k.jour;
    }
    // A lesson added on a day out of the year (a make-up lesson) stands on its day.
    EXPECT_TRUE(c.tient_la_lecon(Json{{"annee_scolaire", "A"}, {"date", "2027-08-30"}, {"statut", "ajoute"}}));
    EXPECT_FALSE(c.tient_la_lecon(Json{{"annee_scolaire", "A"}, {"date", "2027-08-30"}, {"statut", "modifie"}}));
}
