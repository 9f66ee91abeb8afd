// CTest label: agenda
// The agenda's model: reading a time, the hour range that follows the lessons, the preferred
// sizes, the days shown, the lessons of a day and the cell under a point.
// The agenda's paints into a recorder and its geometry (_y, _police…) are read through the test's
// accessor: reads of what it draws, no gesture.
#include "outils.h"
#include "soutien/acces/enseignant.h"

#include <gtest/gtest.h>

using calendrier::Agenda;
using essai_agenda::lecon;

namespace {

const QDate MARDI(2026, 12, 15);

}  // namespace

TEST(Modele, LectureDesHeures) {
    struct Cas {
        Json valeur;
        std::optional<QTime> attendu;
    };
    const std::vector<Cas> cas = {
        {"08:30", QTime(8, 30)},    {"8:30", QTime(8, 30)},
        {"08:30:00", QTime(8, 30)}, {" 9: 05", QTime(9, 0)} /* five characters: " 9: 0" */,
        {"", QTime(0, 0)},          {Json(), QTime(0, 0)},
        {"23:59", QTime(23, 59)},   {"8h30", std::nullopt},
        {"24:00", std::nullopt},    {"12:60", std::nullopt},
        {"0830", std::nullopt},     {"8:", std::nullopt},
        {"midi", std::nullopt},
    };
    for (const Cas& c : cas) EXPECT_EQ(calendrier::_heure(c.valeur), c.attendu) << c.valeur.dump();
    EXPECT_EQ(calendrier::lundi_de(QDate(2026, 12, 20)), QDate(2026, 12, 14));  // a Sunday
    EXPECT_EQ(calendrier::lundi_de(QDate(2026, 12, 14)), QDate(2026, 12, 14));
}

TEST(Modele, ConstructionEtPlageHoraire) {
    soutien::HorlogeFactice horloge(essai_agenda::instant(MARDI, QTime(10, 0)));
    Agenda agenda(nullptr, &horloge);
    EXPECT_EQ(agenda.mode, "semaine");
    EXPECT_EQ(agenda.reference, MARDI);
    EXPECT_TRUE(agenda.ecriture);
    EXPECT_EQ(agenda.teinte_par, "matiere");
    EXPECT_EQ(agenda.minimumHeight(), 200);
    EXPECT_EQ(agenda.sizeHint(), QSize(400, 650));
    EXPECT_EQ(agenda.minimumSizeHint(), QSize(400, 650));

    struct Cas {
        const char* nom;
        std::vector<Json> lecons;
        int min, max;
    };
    const std::vector<Cas> cas = {
        {"aucun cours", {}, 7, 18},
        {"06:30–07:15", {lecon("a", "06:30", "07:15", "", "lundi")}, 6, 18},
        {"fin à 18:00", {lecon("a", "16:00", "18:00", "", "lundi")}, 7, 18},
        {"fin à 18:05", {lecon("a", "16:00", "18:05", "", "lundi")}, 7, 19},
        {"fin à 23:30", {lecon("a", "22:00", "23:30:00", "", "lundi")}, 7, 24},
        {"sans fin", {lecon("a", "09:00", "", "", "lundi")}, 0, 18},
        // Hours of every lesson count, whatever the day shown.
        {"un autre jour", {lecon("a", "05:00", "06:00", "2027-03-01")}, 5, 18},
    };
    for (const Cas& c : cas) {
        agenda.poser(c.lecons, "semaine", MARDI);
        EXPECT_EQ(agenda.heure_min, c.min) << c.nom;
        EXPECT_EQ(agenda.heure_max, c.max) << c.nom;
        EXPECT_EQ(agenda.sizeHint(), QSize(400, 34 + (c.max - c.min) * 56)) << c.nom;
    }
    agenda.poser({}, "jour", MARDI);
    EXPECT_EQ(agenda.sizeHint(), QSize(400, 650));
    // February 2027 has 28 days from a Monday; May 2027 has 31 from a Saturday.
    agenda.poser({lecon("a", "05:00", "21:00", "", "lundi")}, "mois", QDate(2027, 2, 10));
    EXPECT_EQ(agenda.sizeHint(), QSize(400, 418));
    agenda.poser({}, "mois", QDate(2027, 5, 31));
    EXPECT_EQ(agenda.sizeHint(), QSize(400, 610));
    agenda.poser({}, "mois", QDate(2026, 12, 1));
    EXPECT_EQ(agenda.sizeHint(), QSize(400, 514));
}

TEST(Modele, UneHeureIllisibleNeFaitPasLaPlage) {
    Agenda agenda;
    agenda.poser({lecon("a", "8h30", "10:00", "", "mardi"), lecon("b", "05:00", "25:00", "", "mardi"),
                  lecon("c", "09:00", "10:00", "", "mardi")},
                 "semaine", MARDI);
    // The model is replaced in full; the unreadable lessons take no part in the hours.
    EXPECT_EQ(agenda.creneaux.size(), 3u);
    EXPECT_EQ(agenda.heure_min, 7);
    EXPECT_EQ(agenda.heure_max, 18);
    EXPECT_FALSE(calendrier::lisible(agenda.creneaux[0]));
    EXPECT_TRUE(calendrier::lisible(agenda.creneaux[2]));
}

TEST(Modele, JoursMontresEtCoursDuJour) {
    Agenda agenda;
    const QDate dimanche(2026, 12, 20);
    agenda.poser({}, "semaine", dimanche);
    const auto jours = essai::acces(agenda)._jours_montres();
    ASSERT_EQ(jours.size(), 6u);
    EXPECT_EQ(jours.front(), QDate(2026, 12, 14));
    EXPECT_EQ(jours.back(), QDate(2026, 12, 19));

    const std::vector<Json> lecons = {
        lecon("horodate", "08:00", "09:00", "2026-12-15T08:00:00"),
        lecon("hebdo", "09:00", "10:00", "", "mardi"),
        lecon("majuscule", "10:00", "11:00", "", "Mardi"),
        lecon("date-vide", "11:00", "12:00", "", "mardi"),
        lecon("autre-date", "12:00", "13:00", "2026-12-16", "mardi"),
        lecon("dimanche", "09:00", "10:00", "", "dimanche"),
    };
    agenda.poser(lecons, "jour", dimanche);
    ASSERT_EQ(essai::acces(agenda)._jours_montres(), std::vector<QDate>{dimanche});
    EXPECT_EQ(essai::acces(agenda)._colonnes().first, 1);
    auto ids = [&](const QDate& jour) {
        QStringList l;
        for (const Json* c : essai::acces(agenda)._du_jour(jour))
            l << QString::fromStdString((*c)["id"].get<std::string>());
        return l;
    };
    agenda.creneaux[3]["date"] = "";
    EXPECT_EQ(ids(MARDI), (QStringList{"horodate", "hebdo", "date-vide"}));
    EXPECT_EQ(ids(MARDI.addDays(7)), (QStringList{"hebdo", "date-vide"}));
    EXPECT_EQ(ids(QDate(2026, 12, 16)), QStringList{"autre-date"});
    EXPECT_EQ(ids(dimanche), QStringList{"dimanche"});
    EXPECT_EQ(ids(QDate(2026, 12, 14)), QStringList{});
}

TEST(Modele, CaseSousUnPoint) {
    Agenda agenda;
    agenda.poser({}, "semaine", MARDI);
    agenda.resize(964, 650);
    EXPECT_EQ(essai::acces(agenda)._colonnes(), (std::pair<int, double>{6, 152.0}));
    EXPECT_DOUBLE_EQ(essai::acces(agenda)._y(QTime(8, 30)), 118.0);
    EXPECT_DOUBLE_EQ(essai::acces(agenda)._y(QTime(7, 0)), 34.0);

    const auto cellule = agenda.case_sous(QPointF(300, 200));
    ASSERT_TRUE(cellule);
    EXPECT_EQ(cellule->first, MARDI);
    EXPECT_EQ(cellule->second, "09:00");
    EXPECT_EQ(agenda.case_sous(QPointF(52, 34))->second, "07:00");
    EXPECT_EQ(agenda.case_sous(QPointF(963, 649))->first, QDate(2026, 12, 19));
    EXPECT_FALSE(agenda.case_sous(QPointF(51, 200)));
    EXPECT_FALSE(agenda.case_sous(QPointF(300, 33)));
    // Just below the grid the hours go on after `heure_max`.
    EXPECT_EQ(agenda.case_sous(QPointF(300, 651))->second, "18:00");

    // A tall scroll area: the 23:00 row is the last cell; below it no time field could read.
    agenda.resize(964, 34 + 18 * 56);
    EXPECT_EQ(agenda.case_sous(QPointF(300, 34 + 16 * 56 + 10))->second, "23:00");
    EXPECT_FALSE(agenda.case_sous(QPointF(300, 34 + 17 * 56 + 1)));
    EXPECT_FALSE(agenda.case_sous(QPointF(300, 34 + 17 * 56 + 50)));

    agenda.poser({}, "mois", MARDI);
    EXPECT_FALSE(agenda.case_sous(QPointF(300, 200)));

    // A widget no wider than the hour column has no cell at all.
    agenda.poser({}, "semaine", MARDI);
    agenda.resize(50, 650);
    EXPECT_FALSE(agenda.case_sous(QPointF(51, 200)));
}

TEST(Modele, Police) {
    Agenda agenda;
    const QFont gras = essai::acces(agenda)._police(9.5, true);
    EXPECT_DOUBLE_EQ(gras.pointSizeF(), 9.5);
    EXPECT_EQ(gras.weight(), QFont::DemiBold);
    EXPECT_FALSE(gras.strikeOut());
    const QFont barree = essai::acces(agenda)._police(8, false, true);
    EXPECT_EQ(barree.weight(), agenda.font().weight());
    EXPECT_TRUE(barree.strikeOut());
}
