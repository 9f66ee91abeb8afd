// CTest label: emploi_regles
#include "regles/emploi/conges.h"
#include "regles/emploi/occurrences.h"

#include <gtest/gtest.h>

#include "soutien/impression.h"
#include "soutien/lignes.h"

using soutien::ligne;
using soutien::lignes;

using occurrences::Conflits;
using occurrences::Lignes;

namespace {

// Builds the expected list in the order given, which the comparison checks too. The messages are
// read as UTF-8 because they hold accents and curly apostrophes; the field names are plain ASCII.
Conflits attendus(std::initializer_list<std::pair<const char*, const char*>> c) {
    Conflits v;
    for (const auto& [k, m] : c) v.emplace_back(QString::fromLatin1(k), QString::fromUtf8(m));
    return v;
}

const QDate LUNDI(2026, 1, 12);

// c1 and c2 overlap from 08:00 to 09:30 with the same teacher. The rooms "B12 " and "b12" differ
// only by a space and by case, and must count as one. c3 ended on Sunday 11, so it is not held on
// LUNDI, but the weekly check can still meet it. The empty class name of c2 shows up as a dash in
// messages.
const Lignes ECOLE = lignes(R"([
    {"id": "c1", "jour": "lundi", "heure_debut": "08:00", "heure_fin": "10:00", "classe": 1, "classe_nom": "6e B",
     "enseignant": "e1", "enseignant_nom": "M. Diallo", "salle": "B12 ", "cours_commun": "k1"},
    {"id": "c2", "jour": "lundi", "heure_debut": "07:00", "heure_fin": "09:30", "classe": 2, "classe_nom": "",
     "enseignant": "e1", "salle": "A1"},
    {"id": "c3", "jour": "lundi", "heure_debut": "10:00", "heure_fin": "11:00", "classe": 3, "classe_nom": "5e A",
     "enseignant": "e3", "salle": "b12", "valable_au": "2026-01-11"}
])");

}  // namespace

TEST(EmploiRegles, ConflitsDUnJour) {
    // Names for the proposed class and teacher. With them a message opens with the name; without
    // them it says "La classe" or "L’enseignant".
    const Json noms = ligne(R"({"classe": "6e B", "enseignant": "M. Diallo"})");
    struct Cas {
        const char* nom;
        Conflits obtenus;
        Conflits attendu;
    };
    // After the room come the slot to set aside, the changes to set aside, the shared lesson and
    // the names. From 09:00 to 09:30, teacher e1 has both c1 and c2, and c2 is named because it
    // starts at 07:00. A room held by the same class is no room clash, and neither is one held by
    // the same shared lesson, here k1 of c1. With a null class, a lesson in the room clashes
    // whatever its class.
    const std::vector<Cas> cas = {
        {"bord contre bord", occurrences::conflits(ECOLE, {}, LUNDI, "10:00", "11:00", 1, "e1", "B12"), {}},
        {"la classe, la salle de la même classe",
         occurrences::conflits(ECOLE, {}, LUNDI, "09:00", "09:30", 1, nullptr, "b12", std::nullopt, {}, nullptr, noms),
         attendus({{"heure_debut", "6e B a déjà cours de 08:00 à 10:00."}})},
        {"l'enseignant : le plus tôt est nommé, classe sans nom",
         occurrences::conflits(ECOLE, {}, LUNDI, "09:00", "09:30", 5, "e1", ""),
         attendus({{"enseignant", "L’enseignant a déjà cours en — de 07:00 à 09:30."}})},
        {"la salle, un cours commun la libère seule",
         occurrences::conflits(ECOLE, {}, LUNDI, "09:00", "09:30", 5, nullptr, " b12", std::nullopt, {}, "k1"),
         {}},
        {"la salle d'une autre classe", occurrences::conflits(ECOLE, {}, LUNDI, "09:00", "09:30", 5, nullptr, "b12"),
         attendus({{"salle", "La salle B12 est prise par 6e B de 08:00 à 10:00."}})},
        {"sans classe, toute leçon de la salle",
         occurrences::conflits(ECOLE, {}, LUNDI, "09:00", "09:30", nullptr, nullptr, "B12"),
         attendus({{"salle", "La salle B12 est prise par 6e B de 08:00 à 10:00."}})},
        {"les trois, dans l'ordre trouvé",
         occurrences::conflits(ECOLE, {}, LUNDI, "08:30", "09:00", 2, "e1", "b12", std::nullopt, {}, nullptr, Json()),
         attendus({{"heure_debut", "La classe a déjà cours de 07:00 à 09:30."},
                   {"enseignant", "L’enseignant a déjà cours en — de 07:00 à 09:30."},
                   {"salle", "La salle B12 est prise par 6e B de 08:00 à 10:00."}})},
        {"le créneau changé mis de côté",
         occurrences::conflits(ECOLE, {}, LUNDI, "08:00", "09:00", 1, nullptr, "", QStringLiteral("c1")),
         {}},
    };
    // The results were computed while the table was built, so a failure shows only the case name
    // and the two lists.
    for (const Cas& c : cas) EXPECT_EQ(c.obtenus, c.attendu) << c.nom;

    // A cancelled lesson occupies nothing; a moved one its new hours; an added one like a planned one.
    const Lignes changements = lignes(R"([
        {"id": "x1", "creneau": "c1", "date": "2026-01-12", "nature": "annule"},
        {"id": "x2", "creneau": "c2", "date": "2026-01-12", "heure_debut": "12:00", "heure_fin": "13:00"},
        {"id": "x3", "date": "2026-01-12", "classe": 7, "classe_nom": "4e", "heure_debut": "15:00", "heure_fin": "16:00",
         "salle": "D1"},
        {"id": "x4", "date": "2026-01-18", "classe": 7, "heure_debut": "15:00", "heure_fin": "16:00", "salle": "D1"}
    ])");
    // x1 cancels c1 and x2 moves c2 to 12:00, which frees the class, the teacher and the room from
    // 08:00 to 10:00. c3 is over.
    EXPECT_TRUE(occurrences::conflits(ECOLE, changements, LUNDI, "08:00", "10:00", 1, "e1", "B12").empty());
    // x2 names no teacher, so the moved lesson keeps e1 from its slot and clashes at its new
    // hours.
    EXPECT_EQ(occurrences::conflits(ECOLE, changements, LUNDI, "12:30", "12:45", nullptr, "e1").size(), 1u);
    // x4 uses the same room at the same hours, but on the 18th, so x3 alone is found.
    EXPECT_EQ(occurrences::conflits(ECOLE, changements, LUNDI, "15:30", "16:30", nullptr, nullptr, "d1"),
              attendus({{"salle", "La salle D1 est prise par 4e de 15:00 à 16:00."}}));
    // A change being replaced counts as absent: the lesson it cancelled is back.
    EXPECT_EQ(occurrences::conflits(ECOLE, changements, LUNDI, "09:00", "09:30", 1, nullptr, "", std::nullopt,
                                    {QStringLiteral("x1")})
                  .size(),
              1u);
    // On a Sunday only the added lessons of that date.
    const Lignes dimanche = occurrences::occupations_du_jour(ECOLE, changements, QDate(2026, 1, 18));
    ASSERT_EQ(dimanche.size(), 1u);
    EXPECT_EQ(dimanche[0]["id"], "x4");
    // The cancelled c1 must be gone from the list itself, not merely marked as cancelled.
    for (const Json& o : occurrences::occupations_du_jour(ECOLE, changements, LUNDI))
        EXPECT_TRUE(occurrences::a_lieu(o));
}

TEST(EmploiRegles, ConflitsDeLaSemaine) {
    // From 09:00 to 10:30 this meets c1 through the class, and c3, from 10:00, through the teacher
    // and the room. c1 also holds B12, but for the same class, so it raises no room clash. c2
    // overlaps as well but shares neither class, teacher nor room.
    const Json propose = ligne(R"({"jour": "lundi", "heure_debut": "09:00", "heure_fin": "10:30", "classe": 1,
        "enseignant": "e3", "salle": "B12", "valable_du": "2026-01-05"})");
    // c3 ended on Sunday 11, the proposal starts on Monday 5: they share days, hours overlap;
    // its room "b12" is the proposal's "B12", written in its own case.
    EXPECT_EQ(occurrences::conflits_de_la_semaine(ECOLE, propose),
              attendus({{"heure_debut", "Chevauche le cours de 08:00 à 10:00."},
                        {"enseignant", "L’enseignant a déjà cours en 5e A de 10:00 à 11:00."},
                        {"salle", "La salle b12 est prise par 5e A de 10:00 à 11:00."}}));
    // Starting on the 12th, the day after c3 ends, the proposal no longer shares a day with it, so
    // the teacher and room clashes go. The name passed below is therefore not used.
    Json apres = propose;
    apres["valable_du"] = "2026-01-12";
    EXPECT_EQ(occurrences::conflits_de_la_semaine(ECOLE, apres, std::nullopt, ligne(R"({"enseignant": "Mme Sow"})")),
              attendus({{"heure_debut", "Chevauche le cours de 08:00 à 10:00."}}));
    // Setting c1 aside, as when that slot itself is being edited, leaves nothing to clash with.
    EXPECT_TRUE(occurrences::conflits_de_la_semaine(ECOLE, apres, QStringLiteral("c1")).empty());
    Json mardi = propose;
    mardi["jour"] = "mardi";
    EXPECT_TRUE(occurrences::conflits_de_la_semaine(ECOLE, mardi).empty());
    // Teacher e1 also has c2 from 07:00 to 09:30, yet c1, which stands first in the list, is the
    // one named. The one-day check names the earliest instead.
    Json autre = apres;
    autre["classe"] = 9;
    autre["enseignant"] = "e1";
    autre["cours_commun"] = "k1";
    // Another class, the same teacher and the same shared lesson: the teacher named from the
    // slot, no room clash.
    EXPECT_EQ(occurrences::conflits_de_la_semaine(ECOLE, autre),
              attendus({{"enseignant", "M. Diallo a déjà cours en 6e B de 08:00 à 10:00."}}));
    // Both ends of a period are included: an end on the 11th misses a start on the 12th, an end on
    // the 12th shares that one day. A missing or unreadable end leaves the period open.
    const std::pair<const char*, bool> periodes[] = {{R"({"valable_au": "2026-01-11"})", false},
                                                     {R"({"valable_au": "2026-01-12"})", true},
                                                     {R"({})", true},
                                                     {R"({"valable_au": "pas une date"})", true}};
    for (const auto& [p, attendu] : periodes)
        EXPECT_EQ(occurrences::periodes_se_recouvrent(ligne(p), ligne(R"({"valable_du": "2026-01-12"})")), attendu)
            << p;
}

TEST(EmploiRegles, Conges) {
    // Identifiers come as text with commas or as an array of numbers, texts or objects with an id.
    // All become trimmed text, so that 7 and "7" are equal, and empty pieces are dropped.
    EXPECT_EQ(conges::_identifiants(Json("3, 7")), (QSet<QString>{"3", "7"}));
    EXPECT_EQ(conges::_identifiants(Json("3,7,")), (QSet<QString>{"3", "7"}));
    EXPECT_EQ(conges::_identifiants(ligne(R"([7, {"id": 12}, ""])")), (QSet<QString>{"7", "12"}));
    EXPECT_TRUE(conges::_identifiants(Json(" , ,")).isEmpty());
    EXPECT_EQ(conges::_jour(Json("2025-12-22T00:00:00Z")), QDate(2025, 12, 22));
    // Only dates that start with year, month and day are read; another form gives no date rather
    // than a guess.
    EXPECT_EQ(conges::_jour(Json("22/12/2025")), std::nullopt);

    // Holiday 2 has only separators and an empty array, which counts as no restriction. Holiday 4
    // ends before it starts, and holiday 5 has no start.
    const std::vector<Json> liste = {
        ligne(R"({"id": 1, "nom": "Cycle 2", "cycles": "1, 2", "date_debut": "2026-02-16", "date_fin": "2026-02-20"})"),
        ligne(
            R"({"id": 2, "nom": "", "cycles": " , ", "classes": [], "date_debut": "2026-02-18", "date_fin": "2026-02-18"})"),
        ligne(
            R"({"id": 3, "nom": "Sortie", "classes": " 7 , 12 ", "date_debut": "2026-02-19T08:00:00Z", "date_fin": "2026-02-19"})"),
        ligne(
            R"({"id": 4, "cycles": [{"id": 2}], "classes": "7", "date_debut": "2026-03-02", "date_fin": "2026-03-01"})"),
        ligne(R"({"id": 5, "cycles": "12", "date_fin": "2026-12-31"})"),
    };
    // A class reaches its cycle through its level: class 7 has level 5, which belongs to cycle 2.
    const std::vector<Json> niveaux = {ligne(R"({"id": 5, "cycle": 2})")};
    auto ids = [](const std::vector<Json>& v) {
        std::vector<int> n;
        for (const Json& c : v) n.push_back(c["id"].get<int>());
        return n;
    };
    // Without a class, only the holiday that names neither cycle nor class is kept.
    EXPECT_EQ(ids(conges::concernant(liste)), std::vector<int>{2});
    // Class 7 gets holiday 1 by its cycle, 3 by its own id and 4 by both. Holiday 5 is for cycle
    // "12": whole identifiers are compared, so the 2 inside it does not match.
    EXPECT_EQ(ids(conges::concernant(liste, ligne(R"({"id": 7, "niveau": 5})"), niveaux)),
              (std::vector<int>{1, 2, 3, 4}));
    // Level 6 is not in the list, so there is no cycle to match. Cycle 12 of holiday 5 is not
    // confused with class 12.
    EXPECT_EQ(ids(conges::concernant(liste, ligne(R"({"id": 12, "niveau": 6})"), niveaux)), (std::vector<int>{2, 3}));
    EXPECT_EQ(ids(conges::concernant(liste, ligne(R"({"id": 1})"))), std::vector<int>{2});

    struct Cas {
        QDate jour;
        const char* nom;
    };
    // The first and last days both count. On the 18th holidays 1 and 2 both apply and the first in
    // the list gives the name. The 1st of March is free, because a holiday whose end comes before
    // its start covers no day.
    const Cas jours[] = {{QDate(2026, 2, 15), ""},        {QDate(2026, 2, 16), "Cycle 2"},
                         {QDate(2026, 2, 18), "Cycle 2"}, {QDate(2026, 2, 20), "Cycle 2"},
                         {QDate(2026, 2, 21), ""},        {QDate(2026, 3, 1), ""}};
    for (const Cas& c : jours)
        EXPECT_EQ(conges::conge_du(liste, c.jour), QString::fromUtf8(c.nom)) << c.jour.toString().toStdString();
    // An empty answer means no holiday, so one without a name must still give a text.
    EXPECT_EQ(conges::conge_du({liste[1]}, QDate(2026, 2, 18)), QStringLiteral("Congé"));
    EXPECT_EQ(conges::conge_du({liste[2]}, QDate(2026, 2, 19)), QStringLiteral("Sortie"));
    EXPECT_EQ(conges::conge_du({}, QDate(2026, 2, 19)), QString());
    // Without a start date no day is covered, even one before the end of December.
    EXPECT_EQ(conges::conge_du({liste[4]}, QDate(2026, 6, 1)), QString());
}
