// CTest label: emploi_regles
#include "regles/emploi/occurrences.h"

#include <gtest/gtest.h>

#include "soutien/impression.h"
#include "soutien/lignes.h"

using soutien::ligne;
using soutien::lignes;

using occurrences::Lignes;

namespace {

// Lists one key across the occurrences, keeping their order and number: a missing, null or
// non-text value gives an empty entry instead of shifting the others.
QStringList cles(const Lignes& occ, const char* cle) {
    QStringList l;
    for (const Json& o : occ)
        l << (o.contains(cle) && o[cle].is_string() ? QString::fromStdString(o[cle].get<std::string>()) : QString());
    return l;
}

// Week of Monday 12 January 2026.
const QDate LUNDI(2026, 1, 12);
const QDate DIMANCHE(2026, 1, 18);

// c1 stands before c2 although its class sorts after, so the expected order proves that the result
// is sorted. Their equal start is written with and without seconds. c3 is valid for a single day.
const Lignes CRENEAUX = lignes(R"([
    {"id": "c1", "jour": "lundi", "heure_debut": "08:00:00", "heure_fin": "10:00:00", "classe": 1, "classe_nom": "6e B",
     "matiere": "m1", "matiere_nom": "Maths", "enseignant": "e1", "enseignant_nom": "M. Diallo", "salle": "B12"},
    {"id": "c2", "jour": "lundi", "heure_debut": "08:00", "heure_fin": "09:00", "classe": 2, "classe_nom": "6e A",
     "matiere": "m2", "matiere_nom": "Français", "enseignant": "e2", "enseignant_nom": "Mme Keïta", "salle": "A1"},
    {"id": "c3", "jour": "mardi", "heure_debut": "10:00", "heure_fin": "11:00", "classe": 1, "classe_nom": "6e B",
     "matiere": "m3", "matiere_nom": "Histoire", "enseignant": "e1", "enseignant_nom": "M. Diallo",
     "valable_du": "2026-01-13", "valable_au": "2026-01-13"},
    {"id": "c4", "jour": "Lundi", "heure_debut": "11:00", "heure_fin": "12:00", "classe": 1},
    {"id": "c5", "jour": "dimanche", "heure_debut": "11:00", "heure_fin": "12:00", "classe": 1},
    {"id": "c6", "jour": "mercredi", "heure_debut": "07:00", "heure_fin": "08:00", "classe": 1, "valable_du": "n'importe"}
])");

}  // namespace

TEST(EmploiRegles, Lecteurs) {
    // A time after the date is ignored, while a day that does not exist, such as 30 February,
    // gives nothing. Numbers and null must also give nothing instead of throwing.
    const std::pair<Json, std::optional<QDate>> jours[] = {
        {"2026-01-12", QDate(2026, 1, 12)},
        {"2026-01-12T08:00:00Z", QDate(2026, 1, 12)},
        {"12/01/2026", std::nullopt},
        {"2026-02-30", std::nullopt},
        {"", std::nullopt},
        {0, std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const auto& [v, attendu] : jours) EXPECT_EQ(occurrences::jour_de(v), attendu) << v;
    // Seconds are dropped, missing zeros are added and spaces around the numbers are allowed.
    // Without a colon, or past 23:59, the answer is empty.
    const std::pair<Json, const char*> heures[] = {
        {"08:00:00", "08:00"}, {"08:00", "08:00"}, {"8:30:15", "08:30"}, {"8:5", "08:05"},   {"0800", ""},
        {"24:00", ""},         {"", ""},           {"08:60", ""},        {"9 :15", "09:15"}, {" 9 : 15", ""}};
    for (const auto& [v, attendu] : heures) EXPECT_EQ(occurrences::hhmm(v), QString::fromLatin1(attendu)) << v;
    // An empty time counts as 0 minutes, like midnight, so a caller that must tell the two apart
    // has to test the text first.
    EXPECT_EQ(occurrences::minutes(""), 0);
    // 8 × 60 + 30 = 510; the 15 seconds do not count.
    EXPECT_EQ(occurrences::minutes("8:30:15"), 510);
    // Sunday closes the week that began six days earlier; it does not open the next one.
    EXPECT_EQ(occurrences::lundi_de(DIMANCHE), LUNDI);
    EXPECT_EQ(occurrences::lundi_de(LUNDI), LUNDI);
    // Sunday has no name, which is why a slot marked "dimanche" is never held.
    EXPECT_EQ(occurrences::nom_du_jour(DIMANCHE), QString());
    EXPECT_EQ(occurrences::nom_du_jour(LUNDI.addDays(5)), QStringLiteral("samedi"));
    // The end is not part of a lesson, so two lessons may touch at 10:00; one shared minute is
    // enough to overlap.
    EXPECT_FALSE(occurrences::se_chevauchent("08:00", "10:00", "10:00", "11:00"));
    EXPECT_TRUE(occurrences::se_chevauchent("08:00", "10:00", "09:59", "11:00"));
}

TEST(EmploiRegles, DeroulementDeLaSemaine) {
    const Lignes semaine = occurrences::occurrences(CRENEAUX, {}, LUNDI, DIMANCHE);
    // Monday: 6e A sorts before 6e B at 08:00; Tuesday 13 is the only day of c3; the Wednesday
    // slot with an unreadable start is open; "Lundi" and "dimanche" never match.
    EXPECT_EQ(cles(semaine, "creneau"), (QStringList{"c2", "c1", "c3", "c6"}));
    EXPECT_EQ(cles(semaine, "date"), (QStringList{"2026-01-12", "2026-01-12", "2026-01-13", "2026-01-14"}));
    const Json& planifie = semaine[1];
    // An unchanged lesson has all the fields of a changed one: its change is null and its initial
    // values are an empty object, so readers need not test for missing keys.
    EXPECT_EQ(planifie["statut"], "normal");
    EXPECT_EQ(planifie["jour"], "lundi");
    EXPECT_TRUE(planifie["changement"].is_null());
    EXPECT_EQ(planifie["initial"], Json::object());
    EXPECT_EQ(planifie["salle"], "B12");
    // A range whose end comes before its start gives an empty list, not an error.
    EXPECT_TRUE(occurrences::occurrences(CRENEAUX, {}, DIMANCHE, LUNDI).empty());
    EXPECT_EQ(occurrences::occurrences(CRENEAUX, {}, LUNDI.addDays(1), LUNDI.addDays(1)).size(), 1u);
    EXPECT_TRUE(occurrences::occurrences(CRENEAUX, {}, LUNDI.addDays(8), LUNDI.addDays(8)).empty());  // c3 ended
}

TEST(EmploiRegles, ChangementsAppliques) {
    // x5 and x6 both say "ajoute" and name a slot. x5 falls on Monday 19, when c2 has a lesson,
    // and is applied to it; x6 falls on a Wednesday, when c1 has none, and becomes a lesson of its
    // own. x7 has no readable date and is ignored.
    const Lignes changements = lignes(R"([
        {"id": "x1", "creneau": "c1", "date": "2026-01-12", "nature": "annule", "motif": "grève", "_local": true},
        {"id": "x2", "creneau": "c2", "date": "2026-01-12", "nature": "modifie", "salle": "C3"},
        {"id": "x3", "creneau": "c3", "date": "2026-01-13", "nature": "modifie", "enseignant": "e9"},
        {"id": "x4", "date": "2026-01-18", "classe": 1, "heure_debut": "09:00", "heure_fin": "10:00", "motif": "rattrapage"},
        {"id": "x5", "creneau": "c2", "date": "2026-01-19", "nature": "ajoute", "heure_debut": "07:00"},
        {"id": "x6", "creneau": "c1", "date": "2026-01-14", "nature": "ajoute", "classe": 1},
        {"id": "x7", "creneau": "c1", "date": "pas une date"}
    ])");
    // The added lesson without slot is chosen through its class.
    const Lignes occ = occurrences::occurrences(CRENEAUX, changements, LUNDI, LUNDI.addDays(7), QStringList{"1", "2"});
    // Without a choice of classes, x4 is left out because it names no slot, while x6 stays because
    // it names c1.
    EXPECT_EQ(cles(occurrences::occurrences(CRENEAUX, changements, LUNDI, LUNDI.addDays(7)), "id"),
              (QStringList{"c2", "c1", "c3", "c6", "x6", "c2", "c1"}));
    // Monday: c2 (room only), c1 cancelled but kept; Tuesday c3 with a new teacher; x6 adds a
    // lesson on Wednesday where c1 has none; Sunday's added lesson shows; Monday 19: x5 applied.
    EXPECT_EQ(cles(occ, "id"), (QStringList{"c2", "c1", "c3", "c6", "x6", "x4", "c2", "c1"}));
    const Json& salle = occ[0];
    EXPECT_EQ(salle["statut"], "modifie");
    EXPECT_EQ(salle["salle"], "C3");
    EXPECT_EQ(salle["enseignant_nom"], "Mme Keïta");
    // The initial values are those of the slot before the change, so the room is still A1 here
    // although the lesson now shows C3. description relies on them to tell what changed.
    EXPECT_EQ(salle["initial"], ligne(R"({"enseignant": "e2", "enseignant_nom": "Mme Keïta", "matiere": "m2",
        "matiere_nom": "Français", "heure_debut": "08:00", "heure_fin": "09:00", "salle": "A1"})"));
    const Json& annule = occ[1];
    // A cancelled lesson keeps its planned teacher and room and takes the reason and the local
    // mark from the change, so it can still be shown with its cause.
    EXPECT_EQ(annule["statut"], "annule");
    EXPECT_EQ(annule["enseignant"], "e1");
    EXPECT_EQ(annule["motif"], "grève");
    EXPECT_EQ(annule["_local"], true);
    EXPECT_EQ(annule["initial"]["salle"], "B12");
    // The change gives a new teacher id without a name. Keeping the planned name beside e9 would
    // point to the wrong person, so it is emptied.
    EXPECT_EQ(occ[2]["enseignant"], "e9");
    EXPECT_EQ(occ[2]["enseignant_nom"], "");  // never the planned name
    EXPECT_EQ(occ[4]["statut"], "ajoute");
    EXPECT_EQ(occ[5]["date"], "2026-01-18");
    EXPECT_EQ(occ[5]["jour"], "");
    // The nature written in x5 is "ajoute", but the status follows what happened: an existing
    // lesson was changed.
    EXPECT_EQ(occ[6]["statut"], "modifie");
    EXPECT_EQ(occ[6]["heure_debut"], "07:00");

    // The last argument drops cancelled lessons: on this Monday c1 goes and c2 remains.
    const Lignes sans_annules = occurrences::occurrences(CRENEAUX, changements, LUNDI, LUNDI, std::nullopt, {}, false);
    EXPECT_EQ(cles(sans_annules, "id"), QStringList{"c2"});
}

TEST(EmploiRegles, CoursDUnCollegueDonneParLEnseignant) {
    // Holds only the teacher's own slots. The change r1 hands over c2, a colleague's slot that is
    // not in this list.
    const Lignes les_miens = {CRENEAUX[0]};  // e1's Monday slot
    const Lignes changements = lignes(R"([{"id": "r1", "creneau": "c2", "date": "2026-01-12", "enseignant": "e1",
        "enseignant_nom": "M. Diallo"}])");
    // Without the full list, the slot named by r1 cannot be found and the lesson handed over does
    // not appear.
    const Lignes sans_tous = occurrences::occurrences(les_miens, changements, LUNDI, LUNDI, std::nullopt, "e1");
    EXPECT_EQ(cles(sans_tous, "id"), QStringList{"c1"});
    // With all the slots as last argument, c2 is found there and completed from its slot,
    // including the colleague's name among the initial values. It comes before c1 because both
    // start at 08:00 and its class name sorts first.
    const Lignes avec_tous =
        occurrences::occurrences(les_miens, changements, LUNDI, LUNDI, std::nullopt, "e1", true, CRENEAUX);
    ASSERT_EQ(cles(avec_tous, "id"), (QStringList{"c2", "c1"}));
    EXPECT_EQ(avec_tous[0]["statut"], "modifie");
    EXPECT_EQ(avec_tous[0]["enseignant"], "e1");
    EXPECT_EQ(avec_tous[0]["initial"]["enseignant_nom"], "Mme Keïta");
}

TEST(EmploiRegles, AjoutBornesEtDescription) {
    const Json creneau = ligne(R"({"id": "c9", "classe_nom": "5e C", "heure_debut": "13:00", "heure_fin": "14:00"})");
    // The change wins over its slot and the slot fills the gaps: the hours are the 10:00 of the
    // change, not 13:00, while the class name, missing from the change, comes from the slot.
    const Json samedi =
        occurrences::ajout(ligne(R"({"id": 41, "date": "2026-01-17", "classe": 3, "heure_debut": "10:00",
        "heure_fin": "11:00", "matiere": "m1", "enseignant": "e1", "creneau": "c9"})"),
                           creneau);
    std::vector<std::string> noms;
    for (auto it = samedi.begin(); it != samedi.end(); ++it) noms.push_back(it.key());
    // The keys are compared with their order, so a key that is added, dropped or moved fails here
    // even if its value is right.
    EXPECT_EQ(noms,
              (std::vector<std::string>{"id", "date", "jour", "classe", "classe_nom", "heure_debut", "heure_fin",
                                        "matiere", "matiere_nom", "enseignant", "enseignant_nom", "salle", "statut",
                                        "creneau", "changement", "motif", "scenario", "initial", "_local"}));
    // The occurrence's id is turned into text, while the record kept under "changement" still has
    // the number 41.
    EXPECT_EQ(samedi["id"], "41");
    EXPECT_EQ(samedi["jour"], "samedi");
    EXPECT_EQ(samedi["classe_nom"], "5e C");
    EXPECT_EQ(samedi["heure_debut"], "10:00");
    EXPECT_EQ(samedi["_local"], false);
    EXPECT_EQ(samedi["changement"]["id"], 41);
    // With neither slot nor date the result is still complete: the date falls back to 1 January of
    // year 1, a Monday, the hours are null and the names are empty.
    const Json nu = occurrences::ajout(ligne(R"({"_local": true})"));
    EXPECT_EQ(nu["date"], "0001-01-01");
    EXPECT_EQ(nu["jour"], "lundi");
    EXPECT_TRUE(nu["heure_debut"].is_null());
    EXPECT_EQ(nu["classe_nom"], "");
    EXPECT_EQ(nu["_local"], true);

    using P = std::pair<QDate, QDate>;
    EXPECT_EQ(occurrences::bornes("jour", QDate(2026, 1, 14)), (P{QDate(2026, 1, 14), QDate(2026, 1, 14)}));
    // 2024 is a leap year, so the month ends on the 29th.
    EXPECT_EQ(occurrences::bornes("mois", QDate(2024, 2, 10)), (P{QDate(2024, 2, 1), QDate(2024, 2, 29)}));
    EXPECT_EQ(occurrences::bornes("mois", QDate(2026, 3, 15)), (P{QDate(2026, 3, 1), QDate(2026, 3, 31)}));
    // A week runs from Monday to Saturday unless a number of days is given; with 7 it includes
    // Sunday.
    EXPECT_EQ(occurrences::bornes("semaine", QDate(2026, 1, 14)), (P{LUNDI, QDate(2026, 1, 17)}));
    EXPECT_EQ(occurrences::bornes("semaine", QDate(2026, 1, 14), 7), (P{LUNDI, DIMANCHE}));
    // An unknown view name is treated as a week.
    EXPECT_EQ(occurrences::bornes("autre", DIMANCHE), (P{LUNDI, QDate(2026, 1, 17)}));

    // The hours have seconds here and none in the occurrence built below. They must count as
    // equal, otherwise each case would also report changed hours.
    const Json init =
        ligne(R"({"enseignant": "e1", "enseignant_nom": "M. Diallo", "matiere": "m1", "matiere_nom": "Maths",
        "heure_debut": "08:00:00", "heure_fin": "10:00:00", "salle": "B12"})");
    // Starts from a lesson equal to its initial values and then lays the given fields over it, so
    // the text can only come from those fields. The flag removes the planned teacher's name to
    // reach the wording without a name.
    auto modifie = [&](const char* changements, bool sans_nom = false) {
        Json o = ligne(R"({"statut": "modifie", "enseignant": "e1", "matiere": "m1", "heure_debut": "08:00",
            "heure_fin": "10:00", "salle": "B12"})");
        o["initial"] = init;
        if (sans_nom) o["initial"].erase("enseignant_nom");
        o.update(ligne(changements));
        return occurrences::description(o);
    };
    struct Cas {
        QString obtenu;
        const char* attendu;
    };
    // A change of subject takes the place of the teacher's wording: with both changed, only the
    // subject is told. Parts are joined with a middle dot, and the reason follows a dash.
    // "Modifié" alone is what remains when no field differs, and a lesson without status, or with
    // the normal one, gives an empty text.
    const Cas cas[] = {
        {occurrences::description(ligne(R"({"statut": "annule", "motif": "grève"})")), "Annulé — grève"},
        {occurrences::description(ligne(R"({"statut": "annule"})")), "Annulé"},
        {occurrences::description(ligne(R"({"statut": "ajoute", "scenario": "deplacement"})")), "Déplacé ici"},
        {occurrences::description(ligne(R"({"statut": "ajoute", "motif": "rattrapage"})")),
         "Cours ajouté — rattrapage"},
        {occurrences::description(ligne(R"({"statut": "normal"})")), ""},
        {occurrences::description(ligne(R"({"jour": "lundi"})")), ""},
        {modifie(R"({"enseignant": "e2"})"), "Remplace M. Diallo"},
        {modifie(R"({"enseignant": "e2"})", true), "Remplace l’enseignant prévu"},
        {modifie(R"({"enseignant": "e2", "matiere": "m2"})"), "À la place de Maths"},
        {modifie(R"({})"), "Modifié"},
        {modifie(R"({"motif": "sortie"})"), "Modifié — sortie"},
        {modifie(R"({"scenario": "echange", "heure_debut": "10:00", "heure_fin": "12:00"})"),
         "Échangé · au lieu de 08:00–10:00"},
        {modifie(R"({"salle": "C3"})"), "en C3"},
    };
    // The expected texts hold accents, dashes and curly apostrophes, so they must be read as
    // UTF-8; as Latin-1 they would not match.
    for (const Cas& c : cas) EXPECT_EQ(c.obtenu, QString::fromUtf8(c.attendu));
}
