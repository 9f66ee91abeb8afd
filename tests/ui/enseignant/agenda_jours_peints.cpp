// CTest label: grande_ecole_fin
// The lessons an agenda paints, day by day, when a paint finds each day's lessons through one
// sorting of the lessons posed: the month shows each day's dated lessons and weekly slots by their
// hour, a week shows its Sunday when a lesson is dated that day, and lessons posed again are the
// ones painted next.
#include "outils.h"
#include "socle/valeurs.h"

#include <gtest/gtest.h>

#include <algorithm>

using calendrier::Agenda;
using essai_agenda::lecon;

namespace {

const QDate MARDI(2026, 12, 15);
const QStringList JOURS{"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"};

QStringList peints(const Agenda& agenda) {
    QStringList r;
    for (const calendrier::Bloc& b : agenda.blocs) r << valeurs::texte_de(*b.creneau, "id");
    return r;
}

// The lessons of each day from `premier` to `dernier` in order, by their start (in the order given
// when equal): a dated lesson on its date, a weekly slot on its weekday.
QStringList attendus(const std::vector<Json>& lecons, const QDate& premier, const QDate& dernier) {
    QStringList r;
    for (QDate d = premier; d <= dernier; d = d.addDays(1)) {
        std::vector<std::pair<QString, QString>> du_jour;  // start, id
        for (const Json& c : lecons) {
            const QString date = valeurs::texte_de(c, "date");
            const bool le_jour = date.isEmpty() ? valeurs::texte_de(c, "jour") == JOURS.at(d.dayOfWeek() - 1)
                                                : date.left(10) == d.toString(Qt::ISODate);
            if (le_jour) du_jour.emplace_back(valeurs::texte_de(c, "heure_debut"), valeurs::texte_de(c, "id"));
        }
        std::stable_sort(du_jour.begin(), du_jour.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [debut, id] : du_jour) r << id;
    }
    return r;
}

}  // namespace

TEST(AgendaJoursPeints, LeMoisEtLaSemainePeignentLesLeconsDeChaqueJour) {
    soutien::HorlogeFactice horloge(essai_agenda::instant(MARDI, QTime(7, 0)));
    Agenda agenda(nullptr, &horloge);
    const std::vector<Json> lecons = {
        lecon("lundi-hebdo", "10:00", "11:00", "", "lundi"),
        lecon("mardi-tard", "15:00", "16:00", "", "mardi"),
        lecon("mardi-tot", "08:00", "09:00", "2026-12-15"),
        lecon("horodate", "09:00", "10:00", "2026-12-22T09:00:00"),
        lecon("samedi", "08:00", "09:00", "2026-12-05"),
        lecon("janvier", "08:00", "09:00", "2027-01-05"),
        lecon("dimanche-date", "09:00", "10:00", "2026-12-20"),
        lecon("mercredi-hebdo", "08:00", "09:00", "", "mercredi"),
    };

    // The month: every day of December with its lessons, in the order of the days.
    agenda.poser(lecons, "mois", MARDI);
    essai_agenda::peindre(agenda, 980);
    const QStringList mois = attendus(lecons, QDate(2026, 12, 1), QDate(2026, 12, 31));
    EXPECT_EQ(peints(agenda), mois);
    EXPECT_TRUE(mois.contains("horodate") && mois.contains("mardi-tot") && !mois.contains("janvier"));

    // The week of the 14th: its Sunday's dated lesson gives the Sunday a column.
    agenda.poser(lecons, "semaine", MARDI);
    essai_agenda::peindre(agenda, 1100);
    EXPECT_TRUE(agenda.dimanche_montre());
    QStringList semaine = peints(agenda);
    QStringList attendue = attendus(lecons, QDate(2026, 12, 14), QDate(2026, 12, 20));
    std::sort(semaine.begin(), semaine.end());
    std::sort(attendue.begin(), attendue.end());
    EXPECT_EQ(semaine, attendue);
    EXPECT_TRUE(attendue.contains("dimanche-date"));

    // Other lessons posed: the next paint shows them, and none of the first ones.
    const std::vector<Json> autres = {lecon("jeudi-hebdo", "08:00", "09:00", "", "jeudi"),
                                      lecon("vendredi-date", "10:00", "11:00", "2026-12-18")};
    agenda.poser(autres, "mois", MARDI);
    essai_agenda::peindre(agenda, 980);
    EXPECT_EQ(peints(agenda), attendus(autres, QDate(2026, 12, 1), QDate(2026, 12, 31)));
}
