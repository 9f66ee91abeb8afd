// CTest label: ressource
// One summary row per pupil: the weighted mean on 20 of the marks, the absences counted apart,
// the class of the latest evaluation, and the absences' hours, lates and statuses.
#include "catalogue/regroupement.h"

#include <gtest/gtest.h>

using regroupement::absences_par_eleve;
using regroupement::releve_par_eleve;

namespace {

// The scale and the coefficient are Json so that a test can pass a number, a text or null. The
// defaults put evaluations in one period and one class, for tests where these play no part.
Json evaluation(const char* id, Json bareme, Json coefficient, const char* date = "2025-10-01",
                const char* periode = "t1", const char* classe = "6e A") {
    return Json{{"id", id},     {"bareme", bareme},   {"coefficient", coefficient},
                {"date", date}, {"periode", periode}, {"classe_nom", classe}};
}

// The mark carries no pupil's name, so the name in the summary has to come from the pupils' list.
// Tests of the other source build their Json by hand.
Json note(Json eleve, const char* eval, Json valeur, bool absent = false) {
    return Json{{"eleve", eleve}, {"evaluation", eval}, {"valeur", valeur}, {"absent", absent}};
}

// The pointer aims into the vector passed in, which must outlive it; a temporary would leave it
// dangling. The comparison is with a text, so it also requires row ids to be text.
const Json* ligne_de(const std::vector<Json>& lignes, const std::string& id) {
    for (const Json& l : lignes)
        if (l["id"] == id) return &l;
    return nullptr;
}

}  // namespace

TEST(Regroupement, moyennes_ponderees_sur_vingt) {
    // Scales and coefficients may come as text, as in e2. A scale of 0 or null, as in e4 and e5,
    // cannot be brought to 20, so marks on those evaluations are left out.
    const std::vector<Json> evaluations = {evaluation("e1", 10, 2), evaluation("e2", "20", "1"),
                                           evaluation("e3", 20, 0), evaluation("e4", 0, 1),
                                           evaluation("e5", nullptr, 1)};
    // Pupil 1 has a number as id here and a text in the marks: the two must still meet, or the
    // name and matricule would be lost.
    const std::vector<Json> eleves = {Json{{"id", 1}, {"nom_complet", "Awa Diarra"}, {"matricule", "M-1"}},
                                      Json{{"id", "2"}, {"nom_complet", "Boubacar Keita"}},
                                      Json{{"id", "3"}, {"nom_complet", "Coumba Sow"}}};
    // A mark is first brought to 20: 8 out of 10 weighs as 16. For pupil 3, the blank mark counts
    // neither as a mark nor as an absence, while the absent flag wins over the value 18 and adds
    // one absence.
    const std::vector<Json> notes = {
        note("1", "e1", 8),         note("1", "e2", "12"),                          // (16×2 + 12×1) / 3 = 14.666…
        note("2", "e3", 10),                                                        // coefficient 0 weighs 1: 10,00
        note("2", "e2", "12,5"),    note("2", "e4", 5),        note("2", "e5", 5),  // not counted
        note("3", "e1", "", false), note("3", "e2", 18, true),                      // nothing counted: "—"
    };
    const std::vector<Json> lignes = releve_par_eleve(notes, evaluations, eleves);
    ASSERT_EQ(lignes.size(), 3u);
    struct Cas {
        std::string id;
        long long nb_notes;
        const char* moyenne;
        long long absences;
    };
    // Pupil 2 has four marks but nb_notes is 1, since it counts just those that enter the mean. A
    // pupil with no counted mark keeps a row, with a dash for the mean.
    for (const Cas& c : {Cas{"1", 2, "14,67", 0}, Cas{"2", 1, "10,00", 0}, Cas{"3", 0, "—", 1}}) {
        const Json* l = ligne_de(lignes, c.id);
        ASSERT_NE(l, nullptr) << c.id;
        EXPECT_EQ((*l)["nb_notes"], c.nb_notes) << c.id;
        EXPECT_EQ((*l)["moyenne"], c.moyenne) << c.id;
        EXPECT_EQ((*l)["absences"], c.absences) << c.id;
    }
    // The sorting value is the figure shown: 44 / 3 rounded once, at two places.
    EXPECT_DOUBLE_EQ((*ligne_de(lignes, "1"))["_moyenne"].get<double>(), 14.67);
    // With no mean the sorting value is null rather than 0, which would pass for a real mean of
    // zero.
    EXPECT_TRUE((*ligne_de(lignes, "3"))["_moyenne"].is_null());
    EXPECT_EQ((*ligne_de(lignes, "1"))["matricule"], "M-1");
    EXPECT_EQ((*ligne_de(lignes, "1"))["eleve_nom"], "Awa Diarra");
    EXPECT_EQ((*ligne_de(lignes, "2"))["matricule"], "");
}

TEST(Regroupement, periode_classe_recente_et_ordre) {
    const std::vector<Json> evaluations = {evaluation("a", 20, 1, "2025-10-01", "t1", "6e A"),
                                           evaluation("b", 20, 1, "2026-01-10", "t2", "6e B"),
                                           evaluation("c", 20, 1, "", "t1", "")};
    // Pupils x, w and v are not in the pupils' list, so their names come from the marks
    // themselves. A mark without a pupil, or on an unknown evaluation, makes no row: u is absent
    // from the expected order.
    const std::vector<Json> notes = {note("z", "a", 10),
                                     note("z", "b", 14),
                                     note("y", "b", 12),
                                     Json{{"eleve", "x"}, {"eleve_nom", "Zoé"}, {"evaluation", "a"}, {"valeur", 9}},
                                     Json{{"eleve", "w"}, {"eleve_nom", "Élodie"}, {"evaluation", "a"}, {"valeur", 9}},
                                     Json{{"eleve", "v"}, {"eleve_nom", "Abdou"}, {"evaluation", "a"}, {"valeur", 9}},
                                     note(nullptr, "a", 12),
                                     note("u", "inconnue", 12)};
    // The list gives y the class 5e, yet its row below says 6e B: the class of the evaluation goes
    // before the pupil's own.
    const std::vector<Json> eleves = {Json{{"id", "z"}, {"nom_complet", "Zan"}},
                                      Json{{"id", "y"}, {"nom_complet", "Yaya"}, {"classe_nom", "5e"}}};
    // Every period: z's class is that of its latest evaluation; rows by class then name, by code.
    const std::vector<Json> toutes = releve_par_eleve(notes, evaluations, eleves);
    std::vector<std::string> ordre;
    for (const Json& l : toutes) ordre.push_back(l["id"].get<std::string>() + ":" + l["classe_nom"].get<std::string>());
    // Names compare by character code, not by the alphabet: É (U+00C9) comes after Z (U+005A), so
    // Élodie follows Zoé.
    EXPECT_EQ(ordre, (std::vector<std::string>{"v:6e A", "x:6e A", "w:6e A", "y:6e B", "z:6e B"}));
    EXPECT_EQ((*ligne_de(toutes, "z"))["derniere"], "2026-01-10");
    EXPECT_EQ((*ligne_de(toutes, "z"))["moyenne"], "12,00");
    // One period: the marks of the others are skipped, a pupil marked only there has no row.
    const std::vector<Json> t1 = releve_par_eleve(notes, evaluations, eleves, QStringLiteral("t1"));
    EXPECT_EQ(ligne_de(t1, "y"), nullptr);
    // Only the mark of 10 is left for z, where every period gave (10 + 14) / 2 = 12. The class is
    // also taken within the period, so it goes back to 6e A.
    EXPECT_EQ((*ligne_de(t1, "z"))["moyenne"], "10,00");
    EXPECT_EQ((*ligne_de(t1, "z"))["classe_nom"], "6e A");
    EXPECT_TRUE(releve_par_eleve({}, {}, {}).empty());
}

TEST(Regroupement, absences_heures_retards_et_statuts) {
    // The records cover hours as number, text, null and missing, and also a missing type, status
    // or date. The last one names no pupil and must make no row, hence four rows from nine
    // records.
    const std::vector<Json> absences = {
        Json{{"eleve", "a"},
             {"type_absence", "absence"},
             {"heures", 1.5},
             {"statut", "justifiee"},
             {"date", "2025-10-02"}},
        Json{{"eleve", "a"}, {"type_absence", "absence"}, {"heures", "2.5"}, {"date", "2025-11-05"}},
        Json{{"eleve", "a"},
             {"type_absence", "retard"},
             {"heures", 3},
             {"statut", "en_attente"},
             {"date", "2025-09-30"}},
        Json{{"eleve", "a"}, {"heures", nullptr}, {"statut", "refusee"}},
        Json{{"eleve", "b"},
             {"eleve_nom", "Binta"},
             {"type_absence", "absence"},
             {"heures", 1},
             {"statut", "justifiee"}},
        Json{{"eleve", "b"}, {"type_absence", "retard"}, {"statut", "justifiee"}},
        Json{{"eleve", "c"}, {"eleve_nom", "Aminata"}, {"type_absence", "retard"}},
        Json{{"eleve", "d"}, {"eleve_nom", "Adama"}, {"type_absence", "absence"}, {"heures", "1,5"}},
        Json{{"type_absence", "absence"}},
    };
    const std::vector<Json> eleves = {Json{{"id", "a"}, {"nom_complet", "Aïcha"}, {"classe_nom", "4e"}}};
    const std::vector<Json> lignes = absences_par_eleve(absences, eleves);
    ASSERT_EQ(lignes.size(), 4u);
    const Json& a = lignes[0];
    EXPECT_EQ(a["id"], "a");
    EXPECT_EQ(a["eleve_nom"], "Aïcha");
    EXPECT_EQ(a["classe_nom"], "4e");
    // The record without a type counts as an absence, which makes three.
    EXPECT_EQ(a["absences"], 3);
    EXPECT_EQ(a["retards"], 1);
    // The late's 3 hours are not added, and each absence is cut to whole hours before the sum:
    // adding first would give 4.
    EXPECT_EQ(a["heures"], 3);  // 1.5 and 2.5 give 1 + 2
    // Whatever is not "justifiee" is still to justify: here the missing, the pending and the
    // refused status.
    EXPECT_EQ(a["a_justifier"], 3);
    // The latest date wins whatever the order of the records, and a record without a date does not
    // clear it.
    EXPECT_EQ(a["derniere"], "2025-11-05");
    // Equal totals in name order (plain code order); a decimal comma reads as no hours.
    EXPECT_EQ(lignes[1]["id"], "b");
    EXPECT_EQ(lignes[1]["a_justifier"], 0);
    EXPECT_EQ(lignes[2]["eleve_nom"], "Adama");
    EXPECT_EQ(lignes[2]["heures"], 0);
    EXPECT_EQ(lignes[3]["eleve_nom"], "Aminata");
    EXPECT_EQ(lignes[3]["retards"], 1);
    EXPECT_EQ(lignes[3]["absences"], 0);
    // A late with no status has to be justified too, just like an absence.
    EXPECT_EQ(lignes[3]["a_justifier"], 1);
    // With no pupils' list and no name in the record, the row is still made and shows a dash as
    // name. The pupil's id may be a number.
    const std::vector<Json> une =
        absences_par_eleve({Json{{"eleve", 7}, {"type_absence", "absence"}, {"heures", 1.5}}});
    ASSERT_EQ(une.size(), 1u);
    EXPECT_EQ(une[0]["heures"], 1);  // 1.5 hours of absence add 1
    EXPECT_EQ(une[0]["eleve_nom"], "—");
}

TEST(Regroupement, nombres_lus_et_ecrits) {
    using regroupement::interne::format;
    using regroupement::interne::nombre;
    EXPECT_EQ(nombre(Json(12)), 12.0);
    EXPECT_EQ(nombre(Json(" 3.5 ")), 3.5);
    EXPECT_EQ(nombre(Json("-2")), -2.0);
    // What cannot be read gives no value rather than 0, so it cannot pull a mean down. The text
    // "nan" must be refused by name, since a NaN let into a sum would spoil the whole result.
    for (const Json& v : {Json(), Json(""), Json("3,5"), Json("douze"), Json("nan"), Json::array()})
        EXPECT_FALSE(nombre(v).has_value()) << v.dump();
    EXPECT_EQ(format(12.45), QStringLiteral("12,45"));
    EXPECT_EQ(format(44.0 / 3.0), QStringLiteral("14,67"));
    // Rounding may carry into the whole part, and the two decimals are kept even when they are
    // zeros. The second argument sets another number of decimals.
    EXPECT_EQ(format(9.999), QStringLiteral("10,00"));
    EXPECT_EQ(format(10.0), QStringLiteral("10,00"));
    EXPECT_EQ(format(-1.5, 1), QStringLiteral("-1,5"));
    EXPECT_EQ(format(std::nullopt), QStringLiteral("—"));
    EXPECT_EQ(regroupement::COLONNES().value(QStringLiteral("notes")).size(), 7);
    EXPECT_EQ(regroupement::COLONNES().value(QStringLiteral("absences")).at(6).second, QStringLiteral("À justifier"));
}
