// CTest label: emploi_regles_suite
#include "regles/equipe.h"
#include "regles/terrain/terrain.h"

#include <gtest/gtest.h>

#include "soutien/fuseau.h"
#include "soutien/impression.h"
#include "soutien/lignes.h"

using soutien::ligne;
using soutien::lignes;

// Follows one class from its subjects to its grid of teachers, then to the requests that turn that
// grid into the choices made. The same grid g serves for the later checks, so a change in the rows
// above shifts the expected requests too.
TEST(Equipe, GrilleEtGestes) {
    // The level is written 3 or "3" and must match either way. An absent filiere and an empty one
    // both mean a subject common to the whole level.
    const std::vector<Json> matieres = lignes(R"([
        {"niveau": 3, "matiere": "hist", "matiere_nom": "histoire"},
        {"niveau": 3, "filiere": "S", "matiere": "eps", "matiere_nom": "Éducation physique"},
        {"niveau": 3, "filiere": "T", "matiere": "techno", "matiere_nom": "Technologie"},
        {"niveau": 3, "matiere": "ang", "matiere_nom": "Anglais"},
        {"niveau": "3", "filiere": "", "matiere": "maths", "matiere_nom": "Mathématiques"},
        {"niveau": 4, "matiere": "phy", "matiere_nom": "Physique"}])");
    auto noms = [](const std::vector<Json>& m) {
        QStringList n;
        for (const Json& j : m) n << QString::fromStdString(j["matiere_nom"].get<std::string>());
        return n;
    };
    // A class takes the common subjects and those of its own filiere: "techno" belongs to T and
    // "phy" to level 4, so both stay out. The order is that of the character codes, not of a
    // dictionary: capitals come before the small "h" of histoire, and "É" after every unaccented
    // letter.
    EXPECT_EQ(noms(equipe::matieres_de(ligne(R"({"id": 12, "niveau": 3, "filiere": "S"})"), matieres)),
              (QStringList{"Anglais", "Mathématiques", "histoire", "Éducation physique"}));
    // Without a filiere the class keeps only the common subjects, so physical education goes as
    // well.
    EXPECT_EQ(noms(equipe::matieres_de(ligne(R"({"id": 12, "niveau": 3})"), matieres)),
              (QStringList{"Anglais", "Mathématiques", "histoire"}));
    EXPECT_TRUE(equipe::matieres_de(ligne(R"({"niveau": 9})"), matieres).empty());

    // Row a4, with its empty subject, stands for a master who holds the class as a whole. Rows a5
    // and a6 must leave no trace in the grid: one is for another class, the other for a subject
    // that level 3 does not have.
    const std::vector<Json> affectations = lignes(R"([
        {"id": "a1", "classe": "12", "matiere": "ang", "enseignant": "e1"},
        {"id": "a2", "classe": 12, "matiere": "ang", "enseignant": "e2"},
        {"id": "a3", "classe": 12, "matiere": "maths", "enseignant": "e3"},
        {"id": "a4", "classe": 12, "matiere": "", "enseignant": "e9"},
        {"id": "a5", "classe": 13, "matiere": "hist", "enseignant": "e4"},
        {"id": "a6", "classe": 12, "matiere": "phy", "enseignant": "e5"}])");
    // One row comes out per subject of the class, in the order of matieres_de, whether or not
    // somebody teaches it. The gestures below rely on the fourth field, the identifier of the
    // assignment, to know what can be changed or deleted.
    const auto g = equipe::grille(ligne(R"({"id": 12, "niveau": 3})"), matieres, affectations);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0], (equipe::Rangee{"ang", "Anglais", "e2", "a2"}));  // the last assignment wins
    EXPECT_EQ(g[1], (equipe::Rangee{"maths", "Mathématiques", "e3", "a3"}));
    // Held by no one else: the master assigned the class without a subject holds it.
    EXPECT_EQ(g[2], (equipe::Rangee{"hist", "histoire", "e9", ""}));
    // Without him, nobody.
    std::vector<Json> sans_maitre = affectations;
    // Erases a4 by its position; a row inserted before it would make this remove another
    // assignment.
    sans_maitre.erase(sans_maitre.begin() + 3);
    EXPECT_EQ(equipe::grille(ligne(R"({"id": 12, "niveau": 3})"), matieres, sans_maitre)[2],
              (equipe::Rangee{"hist", "histoire", "", ""}));
    // Keeping him there sends nothing; someone else there gets the subject's own assignment.
    EXPECT_TRUE(equipe::gestes("12", {g[2]}, ligne(R"({"hist": "e9"})")).empty());
    // The master's row carries no assignment identifier, so there is nothing to modify: a creation
    // is sent, and his own assignment a4 is left untouched.
    const auto specialiste = equipe::gestes("12", {g[2]}, ligne(R"({"hist": "e4"})"));
    ASSERT_EQ(specialiste.size(), 1u);
    EXPECT_EQ(specialiste[0].methode, QStringLiteral("POST"));

    // The choices name the teachers already in place and say nothing of "hist". A subject absent
    // from the choices is left as it is, which differs from a subject set to null.
    EXPECT_TRUE(equipe::gestes("12", g, ligne(R"({"ang": "e2", "maths": "e3"})")).empty());
    // One choice of each kind: null removes a2, another teacher modifies a3, and a teacher for a
    // subject without assignment creates one. "inconnue" is not in the grid and gives no request,
    // hence three and not four.
    const auto gestes = equipe::gestes("12", g, ligne(R"({"ang": null, "maths": "e7", "hist": 8, "inconnue": "e1"})"));
    ASSERT_EQ(gestes.size(), 3u);
    EXPECT_EQ(gestes[0].methode, QStringLiteral("DELETE"));
    EXPECT_EQ(gestes[0].url, QStringLiteral("/ressources/affectations-enseignant/a2/"));
    // A deletion carries an empty object, not a null body.
    EXPECT_EQ(gestes[0].corps, Json::object());
    EXPECT_EQ(gestes[0].objet, QStringLiteral("a2"));
    EXPECT_EQ(gestes[1].methode, QStringLiteral("PATCH"));
    EXPECT_EQ(gestes[1].url, QStringLiteral("/ressources/affectations-enseignant/a3/"));
    EXPECT_EQ(gestes[1].corps,
              ligne(R"({"enseignant": "e7", "classe": "12", "matiere": "maths", "est_principal": false})"));
    // The body keeps its keys in the order they were inserted; a JSON object sorted by key would
    // begin with "classe".
    EXPECT_EQ(gestes[1].corps.begin().key(), "enseignant");
    EXPECT_EQ(gestes[2].methode, QStringLiteral("POST"));
    EXPECT_EQ(gestes[2].url, equipe::PREFIXE);
    // The teacher was chosen as the number 8 and is sent as text, like the other identifiers.
    EXPECT_EQ(gestes[2].corps["enseignant"], "8");
    // A creation has no identifier to give yet, so the flag below is what tells it apart.
    EXPECT_TRUE(gestes[2].objet.isEmpty());
    EXPECT_TRUE(gestes[2].creation);
    // No teacher before and an empty choice now: there is no assignment to delete, so nothing is
    // sent.
    EXPECT_TRUE(equipe::gestes("12", {equipe::Rangee{"hist", "histoire", "", ""}}, ligne(R"({"hist": ""})")).empty());
}

namespace {

// Wednesday 14 January 2026; a school at Bamako, radius 150 m.
const Json ECOLE =
    ligne(R"({"nom": "Les Baobabs", "latitude": "12.6392", "longitude": -8.0029, "rayon_presence_m": 150})");

// s1 and s2 start together, and s2 is given second so that only the class name, "5e B" before "6e
// A", can put it first. Keep s1 as the first row: the tests of _seance_du_creneau take CRENEAUX[0]
// and look it up under the couple e1 and c1.
const std::vector<Json> CRENEAUX = lignes(R"([
    {"id": "s1", "jour": "mercredi", "heure_debut": "08:00:00", "heure_fin": "10:00:00", "enseignant": "e1",
     "enseignant_nom": "M. Diallo", "classe": "c1", "classe_nom": "6e A", "matiere_nom": "Maths", "salle": "B12"},
    {"id": "s2", "jour": "mercredi", "heure_debut": "08:00:00", "heure_fin": "09:00:00", "enseignant": "e2",
     "classe": "c0", "classe_nom": "5e B"},
    {"id": "s3", "jour": "mercredi", "heure_debut": "14:00:00", "heure_fin": "15:00:00", "enseignant": "e3", "classe": "c3"},
    {"id": "s4", "jour": "mardi", "heure_debut": "08:00:00", "heure_fin": "09:00:00", "enseignant": "e1", "classe": "c1"},
    {"id": "s5", "jour": "Mercredi", "heure_debut": "08:00:00", "heure_fin": "09:00:00", "enseignant": "e9"},
    {"id": "s6", "jour": "mercredi", "heure_debut": "8:00", "heure_fin": "09:00:00", "enseignant": "e9"},
    {"id": "s7", "jour": "mercredi", "heure_debut": "11:00:00", "heure_fin": "12:00:00", "enseignant": ""}
])");

}  // namespace

// Builds the board of one Wednesday twice from the same rows, at 08:30 and then at 10:00 in
// another time zone, to show what depends on the present moment and what on the records.
TEST(Terrain, TableauDuJour) {
    const Fuseau bamako("UTC0");
    // p1 and p2 open one second apart on either side of the limit, 07:30:00 for a slot at 08:00.
    // p3 opens near the school and closes far from it.
    const std::vector<Json> seances = lignes(R"([
        {"id": "p1", "date": "2026-01-14", "enseignant": "e1", "classe": "c1", "heure_debut": "2026-01-14T07:30:00Z",
         "latitude_debut": 12.6392, "longitude_debut": "-8.0029", "distance_ecole_m": 3},
        {"id": "p2", "date": "2026-01-14", "enseignant": "e2", "classe": "c0", "heure_debut": "2026-01-14T07:29:59Z",
         "latitude_debut": 12.6392, "longitude_debut": -8.0029, "distance_ecole_m": 3},
        {"id": "p3", "date": "2026-01-14", "enseignant": "e3", "classe": "c3", "heure_debut": "2026-01-14T13:55:00",
         "heure_fin": "2026-01-14T14:50:00", "latitude_debut": 12.6392, "longitude_debut": -8.0029, "distance_ecole_m": 5,
         "latitude_fin": 12.7, "longitude_fin": -8.0029}
    ])");
    // At 08:30 the slots s1 and s2 are under way and s3, at 14:00, is still to come.
    const terrain::Terrain t =
        terrain::terrain_du_jour(ECOLE, CRENEAUX, seances, QDateTime(QDate(2026, 1, 14), QTime(8, 30)));
    ASSERT_TRUE(t.enceinte);
    EXPECT_EQ(t.enceinte->rayon_m, 150);
    EXPECT_TRUE(t.aujourdhui);
    EXPECT_EQ(t.jour, QStringLiteral("mercredi"));
    EXPECT_EQ(t.heure, QStringLiteral("08:30"));
    ASSERT_EQ(t.creneaux.size(), 3u);  // "Mercredi", "8:00" and a slot without teacher are left out
    // Same start: by class name.
    EXPECT_EQ(t.creneaux[0].identifiant, QStringLiteral("s2"));
    EXPECT_EQ(t.creneaux[1].identifiant, QStringLiteral("s1"));
    const terrain::Creneau& s1 = t.creneaux[1];
    ASSERT_TRUE(s1.pointage);
    EXPECT_EQ(s1.pointage->debut, QStringLiteral("07:30"));  // opened exactly 30 minutes early: it answers
    // p1 has no closing point, so the distance is the stored one.
    EXPECT_EQ(s1.pointage->distance, 3);
    EXPECT_EQ(s1.etat, QStringLiteral("en_classe"));
    EXPECT_EQ(s1.libelle(), QStringLiteral("En classe"));
    EXPECT_EQ(s1.ton(), QStringLiteral("ok"));
    EXPECT_FALSE(t.creneaux[0].pointage);  // one second more does not
    EXPECT_EQ(t.creneaux[0].etat, QStringLiteral("sans_pointage"));
    const terrain::Creneau& s3 = t.creneaux[2];
    // The moment compares the slot with the clock only; the state below also weighs the record, so
    // the two may differ.
    EXPECT_EQ(s3.moment, QStringLiteral("a_venir"));
    ASSERT_TRUE(s3.pointage);
    // A closed record: its distance computed from its closing point (about 6.7 km north).
    EXPECT_GT(*s3.pointage->distance, 6000);
    // The stored distance of 5 m would have placed this record inside the 150 m. The closing point
    // lies 0.0608 degree of latitude away, and it decides.
    EXPECT_EQ(s3.etat, QStringLiteral("hors_zone"));
    // The summary counts the states, not the moments: s3 is under "hors_zone" and "a_venir" stays
    // at 0. States without a slot keep their line with a zero, in a fixed order, and the total
    // comes last.
    EXPECT_EQ(t.bilan, (std::vector<std::pair<QString, long long>>{{"en_classe", 1},
                                                                   {"hors_zone", 1},
                                                                   {"sans_position", 0},
                                                                   {"sans_pointage", 1},
                                                                   {"a_venir", 0},
                                                                   {"fait", 0},
                                                                   {"non_pointe", 0},
                                                                   {"total", 3}}));

    // The same day from 09:00 Bamako, seen one hour ahead of UTC: "Z" times shown in local time.
    const Fuseau devant("UTC-1");
    // In a POSIX zone the sign is reversed: "UTC-1" is one hour ahead of UTC, so 10:00 here is
    // 09:00 in UTC and the opening at 07:30Z shows as 08:30.
    const terrain::Terrain plus_tard =
        terrain::terrain_du_jour(ECOLE, CRENEAUX, seances, QDateTime(QDate(2026, 1, 14), QTime(10, 0)));
    EXPECT_EQ(plus_tard.creneaux[1].pointage->debut, QStringLiteral("08:30"));
    // p1 has no closing time. The slot ends at 10:00 and it is exactly 10:00: the end is already
    // outside the slot, which is enough for "fait".
    EXPECT_EQ(plus_tard.creneaux[1].etat, QStringLiteral("fait"));  // passed, inside
}

TEST(Terrain, JourSansCreneauEtCasLimites) {
    const Fuseau utc("UTC0");
    // Thursday: no slot; the board looks back at Wednesday at 23:59.
    const terrain::Terrain hier =
        terrain::terrain_du_jour(ECOLE, CRENEAUX, {}, QDateTime(QDate(2026, 1, 15), QTime(9, 0)));
    EXPECT_FALSE(hier.aujourdhui);
    EXPECT_EQ(hier.heure, QStringLiteral("23:59"));
    EXPECT_EQ(hier.jour, QStringLiteral("mercredi"));
    EXPECT_EQ(hier.date, QDate(2026, 1, 14));
    for (const auto& c : hier.creneaux) EXPECT_EQ(c.etat, QStringLiteral("non_pointe"));
    EXPECT_EQ(hier.creneaux.front().libelle(), QStringLiteral("Cours non pointé"));

    // With no slot on any day there is nothing to look back to, and the board stays on the present
    // day. The summary still has its eight lines, so a reader need not test for missing ones.
    const terrain::Terrain rien = terrain::terrain_du_jour(Json(), {}, {}, QDateTime(QDate(2026, 1, 15), QTime(9, 0)));
    EXPECT_TRUE(rien.aujourdhui);
    EXPECT_FALSE(rien.enceinte);
    EXPECT_TRUE(rien.creneaux.empty());
    EXPECT_EQ(rien.bilan.back(), (std::pair<QString, long long>{"total", 0}));
    EXPECT_EQ(rien.bilan.size(), 8u);

    // An opening at the slot's very end does not answer; equal distances: the first record given.
    terrain::ParCouple couples;
    const std::vector<Json> s = lignes(R"([
        {"id": "fin", "heure_debut": "2026-01-14T10:00:00"},
        {"id": "avant", "heure_debut": "2026-01-14T07:50:00"},
        {"id": "apres", "heure_debut": "2026-01-14T08:10:00"}])");
    // The lists hold pointers into s, which must stay in place and unchanged in size as long as
    // they are used.
    couples[{QStringLiteral("e1"), QStringLiteral("c1")}] = {&s[0], &s[1], &s[2]};
    // For the slot from 08:00 to 10:00, 07:50 and 08:10 are both ten minutes from the start, and
    // "avant" is given first.
    const Json* retenue = terrain::_seance_du_creneau(CRENEAUX[0], couples, QDate(2026, 1, 14));
    ASSERT_NE(retenue, nullptr);
    EXPECT_EQ((*retenue)["id"], "avant");
    // Above, "fin" would have lost by its distance alone. Left as the only candidate it still
    // gives nothing, which proves that the end is excluded.
    couples[{QStringLiteral("e1"), QStringLiteral("c1")}] = {&s[0]};
    EXPECT_EQ(terrain::_seance_du_creneau(CRENEAUX[0], couples, QDate(2026, 1, 14)), nullptr);

    // Positions: a distance equal to the radius is inside; no stored distance is outside; no
    // enclosure gives no answer; the text 0 is a coordinate, the empty text is not.
    const auto enceinte = geo::enceinte_de(ECOLE);
    // The point 1, 1 is very far from the school, yet the answer is inside: for a record without
    // closing point the stored distance is believed and not computed again.
    EXPECT_EQ(
        terrain::_position(ligne(R"({"latitude_debut": 1, "longitude_debut": 1, "distance_ecole_m": 150})"), enceinte)
            .dans_l_enceinte,
        true);
    EXPECT_EQ(terrain::_position(ligne(R"({"latitude_debut": 1, "longitude_debut": 1})"), enceinte).dans_l_enceinte,
              false);
    // The answer has three values: without an enclosure it is unknown, not false, even when a
    // distance is stored.
    EXPECT_EQ(terrain::_position(ligne(R"({"latitude_debut": 1, "longitude_debut": 1, "distance_ecole_m": "12"})"),
                                 std::nullopt)
                  .dans_l_enceinte,
              std::nullopt);
    EXPECT_TRUE(terrain::_position(ligne(R"({"latitude_debut": "0", "longitude_debut": 0})"), enceinte).position);
    EXPECT_FALSE(terrain::_position(ligne(R"({"latitude_debut": "", "longitude_debut": 0})"), enceinte).position);
    // A fractional distance is cut, not rounded: 12.9 gives 12.
    EXPECT_EQ(
        terrain::_position(ligne(R"({"latitude_debut": 1, "longitude_debut": 1, "distance_ecole_m": 12.9})"), enceinte)
            .distance,
        12);

    // States: a check-in prevails over the moment.
    terrain::Pointage dedans{"p", "07:55", "", terrain::Position{0, 0}, 10, true};
    // A record still open and inside means "en_classe", even before the slot begins.
    EXPECT_EQ(terrain::_etat(QStringLiteral("a_venir"), dedans), QStringLiteral("en_classe"));
    // The closing time alone changes the state to "fait", although the slot is still under way.
    dedans.fin = QStringLiteral("09:00");
    EXPECT_EQ(terrain::_etat(QStringLiteral("en_cours"), dedans), QStringLiteral("fait"));
    terrain::Pointage sans{"p", "07:55", "", std::nullopt, std::nullopt, std::nullopt};
    // A record without position gets its own state even when the slot has passed; it is not
    // confused with a missing record.
    EXPECT_EQ(terrain::_etat(QStringLiteral("passe"), sans), QStringLiteral("sans_position"));
    EXPECT_EQ(terrain::_etat(QStringLiteral("a_venir"), std::nullopt), QStringLiteral("a_venir"));

    // Enclosures: none without coordinates; 0 is a coordinate; a radius of 0 is 100 m.
    EXPECT_FALSE(geo::enceinte_de(ligne(R"({"latitude": "", "longitude": 1})")));
    EXPECT_FALSE(geo::enceinte_de(Json()));
    // Zero is accepted as a number and as text, so a coordinate must be tested for presence and
    // not for truth.
    const auto zero = geo::enceinte_de(ligne(R"({"latitude": 0, "longitude": "0", "rayon_presence_m": 0})"));
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->rayon_m, 100);
    // The hour needs its two digits. This refusal is what keeps slot s6 off the board.
    EXPECT_EQ(terrain::_heure(Json("8:00")), std::nullopt);
    EXPECT_EQ(terrain::_heure(Json("08:00")), QTime(8, 0));
    // A time written without zone is taken as local time, as for the record p3 above.
    EXPECT_EQ(terrain::_instant(Json("2026-01-14T08:00:00")), QDateTime(QDate(2026, 1, 14), QTime(8, 0)));
}
