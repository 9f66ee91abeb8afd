// CTest label: conseil
// The council's rules: which cards make the lines and in which order, what a line sends, and
// what the mirror shows for a line written here.
#include "ui/enseignant/conseil.h"

#include <gtest/gtest.h>

namespace {

// Parsing from text lets a case choose the JSON type of a value, such as the number 10, the text
// "2" or null. A malformed literal throws, which fails the test.
Json carte(const char* texte) { return Json::parse(texte); }

// Reduces lines to their ids in list order, so one comparison checks both which cards were kept
// and how they were sorted. A card without a text id throws here.
QStringList ids(const QList<Json>& lignes) {
    QStringList r;
    for (const Json& l : lignes) r << QString::fromStdString(l.at("id").get<std::string>());
    return r;
}

// Each pupil keeps one card, then ranked lines come before unranked ones. Ranks 10, "2" and 9 give
// 2, 9, 10, where a text sort would put "10" first. A missing, null or empty rank counts as
// unranked, while "-3" and "2.5" count as rank 0 and keep their order of arrival. For a pupil with
// no rank, rank 7 and rank 4, the card of rank 4 stays.
TEST(ConseilRegles, l_ordre_du_conseil_range_par_rang_numerique_puis_les_sans_rang_par_nom) {
    // The expected list may be shorter than the cards given: an id left out is a duplicate that
    // must be dropped.
    struct Cas {
        const char* nom;
        std::vector<const char*> cartes;
        QStringList attendu;
    };
    const std::vector<Cas> cas = {
        {"vide", {}, {}},
        {"rangs comparés en nombres, texte ou nombre",
         {R"({"id":"a","eleve":"1","rang":10})", R"({"id":"b","eleve":"2","rang":"2"})",
          R"({"id":"c","eleve":"3","rang":9})"},
         {"b", "c", "a"}},
        {"sans rang après, par nom plié (accent et capitale)",
         {R"({"id":"z","eleve":"1","eleve_nom":"zoé"})", R"({"id":"e","eleve":"2","eleve_nom":"Émile"})",
          R"({"id":"r","eleve":"3","rang":3,"eleve_nom":"Zut"})",
          R"({"id":"n","eleve":"4","rang":null,"eleve_nom":"adam"})",
          R"({"id":"v","eleve":"5","rang":"","eleve_nom":"bob"})"},
         {"r", "n", "v", "e", "z"}},
        {"rang non numérique ou 0 : rang 0, avant le rang 1",
         {R"({"id":"un","eleve":"1","rang":1})", R"({"id":"signe","eleve":"2","rang":"-3"})",
          R"({"id":"zero","eleve":"3","rang":0})", R"({"id":"point","eleve":"4","rang":"2.5"})"},
         {"signe", "zero", "point", "un"}},
        {"un élève deux fois : le classé, puis le mieux classé, puis le premier venu",
         {R"({"id":"x1","eleve":"7"})", R"({"id":"x2","eleve":"7","rang":7})", R"({"id":"x3","eleve":"7","rang":4})",
          R"({"id":"y1","eleve":"8","rang":4,"eleve_nom":"Al"})",
          R"({"id":"y2","eleve":"8","rang":4,"eleve_nom":"Al"})"},
         {"x3", "y1"}},
        {"identité : inscription, puis nom, puis id ; 12 vaut \"12\"",
         {R"({"id":"i1","inscription":"I","rang":1})", R"({"id":"i2","inscription":"I","rang":2})",
          R"({"id":"n1","eleve_nom":"Sow","rang":3})", R"({"id":"n2","eleve_nom":"Sow","rang":4})",
          R"({"id":"d1","rang":5})", R"({"id":"d2","rang":6})", R"({"id":"e1","eleve":12,"rang":7})",
          R"({"id":"e2","eleve":"12","rang":8})"},
         {"i1", "n1", "d1", "d2", "e1"}},
    };
    for (const Cas& c : cas) {
        QList<Json> cartes;
        for (const char* t : c.cartes) cartes << carte(t);
        // QList shares its data until one side is written to, so this copy keeps the cards as they
        // were and shows whether the sort altered its input.
        const QList<Json> copie = cartes;
        EXPECT_EQ(ids(conseil::lignes_du_conseil(cartes)), c.attendu) << c.nom;
        EXPECT_EQ(cartes, copie) << c.nom;
    }
    // A rank too long for a whole number sorts after every other rank, never wraps round.
    const QList<Json> longues{carte(R"({"id":"g","eleve":"1","rang":"99999999999999999999999"})"),
                              carte(R"({"id":"p","eleve":"2","rang":"3"})")};
    // The long rank is given first on purpose: read as 0, like other unreadable ranks, or wrapped
    // to a negative, it would stay ahead of 3.
    EXPECT_EQ(ids(conseil::lignes_du_conseil(longues)), (QStringList{"p", "g"}));
}

// Typed words are trimmed, then compared, case included, with the council's stored value, where
// null or absent equals empty. " Admis " over "Admis" sends nothing; an emptied field sends its
// key with "", which is how an erasure differs from no change.
TEST(ConseilRegles, une_ligne_n_envoie_que_ce_qui_a_vraiment_change) {
    struct Cas {
        const char* nom;
        const char* avant;
        QString appreciation, decision;
        const char* attendu;
    };
    const std::vector<Cas> cas = {
        {"rien de dit, des blancs", R"({})", "   ", "", R"({})"},
        {"blancs autour du même mot", R"({"decision_conseil":"Admis"})", "", " Admis ", R"({})"},
        {"décision effacée", R"({"decision_conseil":"Admis"})", "", "", R"({"decision_conseil":""})"},
        {"autre décision, rognée", R"({"decision_conseil":"Admis"})", "", "\tRedouble ",
         R"({"decision_conseil":"Redouble"})"},
        {"none comparé au vide", R"({"appreciation_conseil":null})", "", "", R"({})"},
        {"les deux, dans l'ordre", R"({"appreciation_conseil":"Bien"})", "Très bien", "Admis",
         R"({"appreciation_conseil":"Très bien","decision_conseil":"Admis"})"},
        {"la casse compte", R"({"decision_conseil":"admis"})", "", "Admis", R"({"decision_conseil":"Admis"})"},
    };
    for (const Cas& c : cas) {
        const Json r = conseil::changements(carte(c.avant), c.appreciation, c.decision);
        // Comparing the dumped text also catches an extra key, or a null in place of "".
        EXPECT_EQ(r.dump(), carte(c.attendu).dump()) << c.nom;
    }
}

// For each field, the value sent replaces the stored council value; if the body lacks the key, the
// stored one stands. The result is trimmed, and when empty the proposal takes its place untrimmed.
// With "Exclu" stored, "" sent and "Admis" proposed, the mirror shows "Admis".
TEST(ConseilRegles, le_miroir_montre_la_parole_du_conseil_sinon_la_proposition) {
    struct Cas {
        const char* nom;
        const char* avant;
        const char* corps;
        const char* attendu;
    };
    // Both keys are expected in each result, even for an empty body, with "" when neither council
    // nor proposal has a word.
    const std::vector<Cas> cas = {
        {"rien du conseil : la proposition", R"({"appreciation":"Passable","decision":"Admis"})", R"({})",
         R"({"appreciation_retenue":"Passable","decision_retenue":"Admis"})"},
        {"décision effacée : la proposition revient", R"({"decision":"Admis","decision_conseil":"Exclu"})",
         R"({"decision_conseil":""})", R"({"appreciation_retenue":"","decision_retenue":"Admis"})"},
        {"sans proposition non plus : vide", R"({"decision_conseil":"Exclu"})", R"({"decision_conseil":""})",
         R"({"appreciation_retenue":"","decision_retenue":""})"},
        {"le conseil rogné, la proposition telle quelle",
         R"({"appreciation":" Assez bien ","appreciation_conseil":"x"})", R"({"decision_conseil":"  Redouble "})",
         R"({"appreciation_retenue":"x","decision_retenue":"Redouble"})"},
        {"proposition telle que stockée", R"({"appreciation":" Assez bien "})", R"({})",
         R"({"appreciation_retenue":" Assez bien ","decision_retenue":""})"},
    };
    for (const Cas& c : cas) {
        const Json r = conseil::retenues(carte(c.avant), carte(c.corps));
        EXPECT_EQ(r.dump(), carte(c.attendu).dump()) << c.nom;
    }
}

}  // namespace
