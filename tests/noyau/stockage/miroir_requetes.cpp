// CTest label: stockage
// Mirror queries: school, year and JSON-key filters, order and cap, counts and sums, and the
// projection of pupils onto the viewed year.
#include "soutien/soutien.h"
#include "stockage/miroir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using miroir::Miroir;
using soutien::DossierTemporaire;

namespace {

// The account key the fixture's mirror writes under. Tests that open a second `Miroir` on the same
// folder with another key check that the accounts share one base without seeing each other's rows.
const QString COMPTE = QStringLiteral("https://ecole.example|awa");

// Keeps the order of the rows and does not sort, so comparing its result with a literal list
// checks the order as well as the membership. Each row must hold an `id`: the rows are const, so a
// missing key cannot be added on reading.
QStringList ids(const std::vector<Json>& lignes) {
    QStringList r;
    for (const Json& l : lignes) r << json::chaine(l["id"]);
    return r;
}

// GoogleTest builds a new fixture for each test, so each one starts from its own folder and an
// empty mirror, and may reuse resource names such as `encaissements` with other rows.
class MiroirRequetes : public ::testing::Test {
protected:
    // Declared before `m`, which takes its path from it: members are built in this order and
    // destroyed in the reverse one, so the mirror goes before the folder object does.
    DossierTemporaire d;
    Miroir m{d.chemin(), COMPTE};
};

}  // namespace

// A row is of a school when its `ecole` is that school, when its `ecoles` names it, or when it has
// neither key. An `ecoles` that is empty or null, without an `ecole`, belongs to no school: unlike
// an absent key, it hides the row from each school filter.
TEST_F(MiroirRequetes, FiltreDeLEcole) {
    const QString r = QStringLiteral("seances");
    // Stored in one call, in the order the expected lists below repeat: without a sort key the
    // rows come back in arrival order.
    m.poser(r, std::vector<Json>{
                   {{"id", "a"}, {"ecole", "s1"}},
                   {{"id", "b"}, {"ecole", "s2"}},
                   {{"id", "commun"}},
                   {{"id", "partage"}, {"ecoles", {"s1", "s3"}}},
                   {{"id", "autres"}, {"ecoles", {"s2"}}},
                   {{"id", "aucune"}, {"ecoles", Json::array()}},
                   {{"id", "nulle"}, {"ecoles", nullptr}},
                   // A row of its school naming others too (a family whose children were in
                   // several schools): of each of them, its own included, listed or not.
                   {{"id", "famille"}, {"ecole", "s2"}, {"ecoles", {"s1", "s3"}}},
                   {{"id", "famille_s2"}, {"ecole", "s2"}, {"ecoles", {"s2", "s3"}}},
                   // Its school with an empty list: of its school.
                   {{"id", "seule"}, {"ecole", "s2"}, {"ecoles", Json::array()}},
               });
    // A second account on the same base with a row of s1. It must show neither in the s1 list nor
    // in the unfiltered total.
    Miroir autre(d.chemin(), QStringLiteral("autre"));
    autre.poser(r, std::vector<Json>{{{"id", "etranger"}, {"ecole", "s1"}}});

    struct Cas {
        const char* ecole;
        QStringList ids;
    };
    const auto l = [](std::initializer_list<const char*> t) {
        QStringList r;
        for (const char* x : t) r << QString::fromLatin1(x);
        return r;
    };
    // For s3, `commun` passes because it has no school key, and `partage`, `famille` and
    // `famille_s2` because their lists name s3. `famille` comes under all three schools: s2 by its
    // own key, s1 and s3 by its list, so the list adds to the own school and does not replace it.
    for (const Cas& c : {Cas{"s1", l({"a", "commun", "partage", "famille"})},
                         Cas{"s2", l({"b", "commun", "autres", "famille", "famille_s2", "seule"})},
                         Cas{"s3", l({"commun", "partage", "famille", "famille_s2"})}}) {
        SCOPED_TRACE(c.ecole);
        EXPECT_EQ(ids(m.lister(r, QString::fromLatin1(c.ecole))), c.ids);
        EXPECT_EQ(m.compter(r, QString::fromLatin1(c.ecole)), c.ids.size());
    }
    // Without a school no row is left out: `aucune` and `nulle`, which no school filter returned,
    // are back. The total is 10 and not 11, since `etranger` is of the other account.
    EXPECT_EQ(ids(m.lister(r)).size(), 10);
    EXPECT_EQ(m.compter(r), 10);
}

// The year filter is not the school filter with other names. An empty `annees_scolaires`, or one
// that is not a list, leaves the row in every year, where an empty `ecoles` hides it; and a row
// with its own year is not moved to another by a list that omits that year.
TEST_F(MiroirRequetes, FiltreDeLAnnee) {
    const QString r = QStringLiteral("classes");
    m.poser(r, std::vector<Json>{
                   {{"id", "y1"}, {"annee_scolaire", "2025"}},
                   {{"id", "y2"}, {"annee_scolaire", "2024"}},
                   {{"id", "toujours"}},
                   {{"id", "plusieurs"}, {"annees_scolaires", {"2023", "2025"}}},
                   {{"id", "vide"}, {"annees_scolaires", Json::array()}},
                   {{"id", "pas_liste"}, {"annees_scolaires", "2022"}},
                   {{"id", "hors"}, {"annees_scolaires", {"2022"}}},
                   {{"id", "prioritaire"}, {"annee_scolaire", "2024"}, {"annees_scolaires", {"2025"}}},
               });
    // Five of the eight rows are of 2025. `y2` and `hors` name other years, and `prioritaire`
    // stays in its own 2024 although its list says 2025. Viewing 2024 as well adds `y2` and
    // `prioritaire`, which makes 7, while `hors`, of 2022, stays out.
    const QStringList attendus = {QStringLiteral("y1"), QStringLiteral("toujours"), QStringLiteral("plusieurs"),
                                  QStringLiteral("vide"), QStringLiteral("pas_liste")};
    EXPECT_EQ(ids(m.lister(r, {}, Json(), {}, std::nullopt, {QStringLiteral("2025")})), attendus);
    // The same identifier given twice must not return a row twice.
    EXPECT_EQ(ids(m.lister(r, {}, Json(), {}, std::nullopt, {QStringLiteral("2025"), QStringLiteral("2025")})),
              attendus);
    EXPECT_EQ(m.compter(r, {}, Json(), {QStringLiteral("2025")}), 5);
    // Two identifiers of one viewed year (two schools).
    EXPECT_EQ(m.compter(r, {}, Json(), {QStringLiteral("2025"), QStringLiteral("2024")}), 7);
    // No year, an empty list or empty identifiers: every row.
    EXPECT_EQ(m.compter(r, {}, Json(), {QString(), QString()}), 8);
    EXPECT_EQ(m.compter(r), 8);
}

// A row of a year of its own whose `annees_scolaires` names that year and another (a closed
// year's debt received in the open year) is of both, read and counted once when both are viewed;
// a list that leaves out its own year lists nothing (its own year wins).
TEST_F(MiroirRequetes, UneLigneDeSonAnneeEtDUneAutre) {
    const QString r = QStringLiteral("encaissements");
    // The amounts differ so that the sorted read below has a real order to apply. `prioritaire`
    // and the debt row both have 2024 as their own year; the difference is that the debt's list
    // repeats 2024 and the other's does not.
    m.poser(r, std::vector<Json>{
                   {{"id", "de_2025"}, {"annee_scolaire", "2025"}, {"montant", 100}},
                   {{"id", "dette_2024_recue_en_2025"},
                    {"annee_scolaire", "2024"},
                    {"annees_scolaires", {"2024", "2025"}},
                    {"montant", 30}},
                   {{"id", "prioritaire"}, {"annee_scolaire", "2024"}, {"annees_scolaires", {"2025"}}, {"montant", 7}},
                   {{"id", "de_2023"}, {"annee_scolaire", "2023"}, {"montant", 1}},
               });
    struct Cas {
        QStringList annees, ids;
    };
    const auto l = [](std::initializer_list<const char*> t) {
        QStringList r;
        for (const char* x : t) r << QString::fromLatin1(x);
        return r;
    };
    // With 2024 and 2025 both viewed, the debt row matches twice, by its own year and by its list,
    // yet the expected result has three rows and not four. With 2025 alone, `prioritaire` is
    // missing because its list leaves out its own year.
    for (const Cas& c : {Cas{l({"2025"}), l({"de_2025", "dette_2024_recue_en_2025"})},
                         Cas{l({"2024"}), l({"dette_2024_recue_en_2025", "prioritaire"})},
                         Cas{l({"2024", "2025"}), l({"de_2025", "dette_2024_recue_en_2025", "prioritaire"})},
                         Cas{l({"2023"}), l({"de_2023"})}}) {
        SCOPED_TRACE(c.annees.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(ids(m.lister(r, {}, Json(), {}, std::nullopt, c.annees)), c.ids);
        EXPECT_EQ(m.compter(r, {}, Json(), c.annees), c.ids.size());
        // Sorting must neither lose nor repeat a row that two years select. The size alone is
        // compared here, as the expected lists are in arrival order and not by amount.
        EXPECT_EQ(ids(m.lister(r, {}, Json(), QStringLiteral("-montant"), std::nullopt, c.annees)).size(),
                  c.ids.size());
    }
}

// A filter compares the value at a JSON key with its type: numbers with numbers, texts with texts.
// Several keys must all match, and a row without the key does not match.
TEST_F(MiroirRequetes, FiltreSurLesClesDuJson) {
    const QString r = QStringLiteral("evaluations");
    m.poser(r, std::vector<Json>{
                   {{"id", "a"}, {"classe", "c1"}, {"note_max", 20}, {"publiee", true}, {"details", {{"type", "DS"}}}},
                   {{"id", "b"}, {"classe", "c1"}, {"note_max", 20.0}, {"publiee", false}},
                   {{"id", "c"}, {"classe", "c2"}, {"note_max", "20"}, {"publiee", 1}},
                   {{"id", "d"}, {"classe", nullptr}},
               });
    // Passes neither school, order, cap nor year, so the JSON filter alone decides the result.
    auto filtrer = [&](const Json& f) { return ids(m.lister(r, {}, f)); };
    EXPECT_EQ(filtrer({{"classe", "c1"}}), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(filtrer({{"note_max", 20}}), QStringList({QStringLiteral("a"), QStringLiteral("b")}));  // 20 = 20.0
    EXPECT_EQ(filtrer({{"note_max", "20"}}), QStringList({QStringLiteral("c")}));  // a numeric text is a text
    // `c` holds the number 1 and still matches: SQLite reads a JSON true as the integer 1, so the
    // two cannot be told apart in the comparison.
    EXPECT_EQ(filtrer({{"publiee", true}}), QStringList({QStringLiteral("a"), QStringLiteral("c")}));
    // A null filter finds nothing, not even `d`, whose `classe` is null: in SQL an equality with
    // NULL is not true. It cannot be used to look for rows without a value.
    EXPECT_EQ(filtrer({{"classe", nullptr}}), QStringList());
    // A dot in the key goes down into a nested object, here `type` inside `details`.
    EXPECT_EQ(filtrer({{"details.type", "DS"}}), QStringList({QStringLiteral("a")}));
    // Both conditions must hold: `a` has the class but is published, so `b` alone remains.
    EXPECT_EQ(filtrer({{"classe", "c1"}, {"publiee", false}}), QStringList({QStringLiteral("b")}));
    // The unsafe characters of a key are dropped: it cannot change the statement.
    EXPECT_EQ(filtrer({{"classe') OR ('1'='1", "c2"}}), QStringList());
    // A list as the value is refused with an exception, not read as "one of these". A caller who
    // wants several values has to ask for them one by one.
    EXPECT_THROW(m.lister(r, {}, Json{{"classe", {"c1", "c2"}}}), base::ErreurBase);
    EXPECT_THROW(m.lister(r, {}, Json{{"'", "x"}}), base::ErreurBase);  // empty key: "$." is refused by SQLite
    // Counting takes the same filter as listing: the same `a` and `b`, so 2.
    EXPECT_EQ(m.compter(r, {}, Json{{"classe", "c1"}}), 2);
}

// An order is a list of keys separated by commas, a minus in front of one making it descending.
// Days sort as days of the week and not as texts, ties follow arrival, and the cap comes after the
// order.
TEST_F(MiroirRequetes, OrdreEtPlafond) {
    const QString r = QStringLiteral("creneaux");
    m.poser(r, std::vector<Json>{
                   {{"id", "1"}, {"classe_nom", "6e B"}, {"jour", "mardi"}, {"heure_debut", "08:00"}},
                   {{"id", "2"}, {"classe_nom", "6e A"}, {"jour", "vendredi"}, {"heure_debut", "10:00"}},
                   {{"id", "3"}, {"classe_nom", "6e A"}, {"jour", "lundi"}, {"heure_debut", "14:00"}},
                   {{"id", "4"}, {"classe_nom", "6e A"}, {"jour", "lundi"}, {"heure_debut", "08:00"}},
                   {{"id", "5"}, {"classe_nom", "6e A"}, {"jour", "Lundi"}, {"heure_debut", "07:00"}},
                   {{"id", "6"}, {"classe_nom", "6e A"}, {"jour", "dimanche"}, {"heure_debut", "07:00"}},
               });
    // In 6e A, Monday 08:00 (4) and 14:00 (3) come before Friday (2) and Sunday (6); an
    // alphabetical order would put `dimanche` first. `Lundi` with a capital is not a known day and
    // goes after the known ones (5). 6e B (1) closes the list.
    EXPECT_EQ(ids(m.lister(r, {}, Json(), QStringLiteral("classe_nom,jour,heure_debut"))),
              QStringList({"4", "3", "2", "6", "5", "1"}));
    // Spaces around the keys and the minus are ignored, and the minus applies to its own key
    // alone: 6e B comes first, then 6e A by rising hour. Rows 5 and 6 share 07:00 and keep their
    // arrival order.
    EXPECT_EQ(ids(m.lister(r, {}, Json(), QStringLiteral(" -classe_nom , heure_debut"))),
              QStringList({"1", "5", "6", "4", "2", "3"}));
    // A doubled minus is still one descending order, not a return to ascending. The unknown day
    // now comes first (5), then Sunday, Friday, Tuesday and Monday, where 3 stays before 4 by
    // arrival.
    EXPECT_EQ(ids(m.lister(r, {}, Json(), QStringLiteral("--jour"))), QStringList({"5", "6", "2", "1", "3", "4"}));
    // The cap is applied to the sorted rows: the two at 07:00, which are the last two stored, and
    // not the first two stored.
    EXPECT_EQ(ids(m.lister(r, {}, Json(), QStringLiteral("heure_debut"), 2)), QStringList({"5", "6"}));
    // Zero is a real cap and gives no row, whereas a negative cap means no cap, as with LIMIT in
    // SQLite. A caller must not use 0 for "everything".
    EXPECT_EQ(m.lister(r, {}, Json(), {}, 0).size(), 0u);
    EXPECT_EQ(m.lister(r, {}, Json(), {}, -1).size(), 6u);
    // The trailing comma leaves an empty key, which is refused rather than skipped.
    EXPECT_THROW(m.lister(r, {}, Json(), QStringLiteral("classe_nom,")), base::ErreurBase);

    // Ties in arrival order; a row replaced keeps its place, one removed and stored again comes last.
    const QString d2 = QStringLiteral("retards");
    m.poser(d2, std::vector<Json>{{{"id", "x"}, {"date", "2025-10-02"}},
                                  {{"id", "y"}, {"date", "2025-10-01"}},
                                  {{"id", "z"}, {"date", "2025-10-02"}},
                                  {{"id", "w"}}});
    // Stored again under the same identifier, `x` is replaced where it was: it still comes before
    // `z`, which has the same date. `w` has no date, and SQLite puts NULL below any value, so it
    // is last in descending order.
    m.poser(d2, std::vector<Json>{{{"id", "x"}, {"date", "2025-10-02"}, {"v", 2}}});
    EXPECT_EQ(ids(m.lister(d2, {}, Json(), QStringLiteral("-date"))), QStringList({"x", "z", "y", "w"}));
    // Once removed, `x` loses its place: the next store puts it behind `z`, although its date is
    // the same as before.
    m.retirer(d2, {QStringLiteral("x")});
    m.poser(d2, std::vector<Json>{{{"id", "x"}, {"date", "2025-10-02"}}});
    EXPECT_EQ(ids(m.lister(d2, {}, Json(), QStringLiteral("-date"))), QStringList({"z", "x", "y", "w"}));
    // Ascending, the row without a date moves to the front. The tie stays `z` then `x` as in the
    // descending order: changing the direction does not reverse the arrival order.
    EXPECT_EQ(ids(m.lister(d2, {}, Json(), QStringLiteral("date"))), QStringList({"w", "y", "z", "x"}));
}

// The summed values are read as SQLite's cast to REAL reads them: a numeric text counts for its
// number, `12 FCFA` for its leading 12, true for 1, and null for 0. The row is counted in `n`
// whatever its value gave.
TEST_F(MiroirRequetes, SommesParGroupe) {
    const QString r = QStringLiteral("encaissements");
    m.poser(r, std::vector<Json>{
                   {{"id", "1"}, {"ecole", "s1"}, {"mode", "especes"}, {"montant", 1500}},
                   {{"id", "2"}, {"ecole", "s1"}, {"mode", "especes"}, {"montant", "2500.5"}},
                   {{"id", "3"}, {"ecole", "s1"}, {"mode", "cheque"}, {"montant", nullptr}},
                   {{"id", "4"}, {"ecole", "s1"}, {"montant", "12 FCFA"}},
                   {{"id", "5"}, {"ecole", "s2"}, {"mode", "especes"}, {"montant", 100}},
                   {{"id", "6"}, {"ecole", "s1"}, {"mode", 3}, {"montant", true}},
               });
    // The school s1 leaves out row 5. The cash group is 1500 + 2500.5 = 4000.5 over two rows; row
    // 4, without a `mode`, goes under the null key, and the numeric mode of row 6 becomes the text
    // "3".
    const auto par_mode = m.sommer(r, QStringLiteral("montant"), QStringLiteral("mode"), QStringLiteral("s1"));
    ASSERT_EQ(par_mode.size(), 4u);
    EXPECT_DOUBLE_EQ(par_mode.at(QStringLiteral("especes")).somme, 4000.5);
    EXPECT_EQ(par_mode.at(QStringLiteral("especes")).n, 2);
    EXPECT_DOUBLE_EQ(par_mode.at(QStringLiteral("cheque")).somme, 0.0);
    EXPECT_EQ(par_mode.at(QStringLiteral("cheque")).n, 1);
    EXPECT_DOUBLE_EQ(par_mode.at(QString()).somme, 12.0);
    EXPECT_DOUBLE_EQ(par_mode.at(QStringLiteral("3")).somme, 1.0);

    // Without a grouping key there is one entry, under `QString()`. Over both schools it is 4000.5
    // + 0 + 12 + 100 + 1 = 4113.5, for six rows.
    const auto total = m.sommer(r, QStringLiteral("montant"));
    ASSERT_EQ(total.size(), 1u);
    EXPECT_DOUBLE_EQ(total.at(QString()).somme, 4113.5);
    EXPECT_EQ(total.at(QString()).n, 6);
    // When no row is selected the map is empty: there is no entry with a zero sum, so a caller has
    // to look the key up before reading it.
    EXPECT_TRUE(m.sommer(r, QStringLiteral("montant"), {}, QStringLiteral("s9")).empty());
    // Summing a key that holds plain words gives 0 and no error, and the row is still counted.
    const auto texte = m.sommer(r, QStringLiteral("mode"), {}, QStringLiteral("s2"));
    EXPECT_DOUBLE_EQ(texte.at(QString()).somme, 0.0);
    EXPECT_EQ(texte.at(QString()).n, 1);
}

// Sums that leave out the rows whose key holds one of some values give what the whole sum less
// each left-out value's own filtered sum gives: the values compared exactly, a row without the
// key or with another type kept, the school and the year still applied.
TEST_F(MiroirRequetes, SommesHorsDeCertainesValeurs) {
    const QString r = QStringLiteral("encaissements");
    // Rows 4 and 5 are the traps: `Annule` differs from a left-out value by its capital, and the
    // status 0 is a number and not a text. Both must stay in the sums, like rows 1 and 7, which
    // have no status.
    m.poser(
        r,
        std::vector<Json>{
            {{"id", "1"}, {"ecole", "s1"}, {"date_paiement", "2025-10-01"}, {"montant", 1000}},
            {{"id", "2"}, {"ecole", "s1"}, {"date_paiement", "2025-10-01"}, {"montant", 200}, {"statut", "annule"}},
            {{"id", "3"}, {"ecole", "s1"}, {"date_paiement", "2025-10-02"}, {"montant", 300}, {"statut", "rembourse"}},
            {{"id", "4"}, {"ecole", "s1"}, {"date_paiement", "2025-10-02"}, {"montant", 40}, {"statut", "Annule"}},
            {{"id", "5"}, {"ecole", "s1"}, {"date_paiement", "2025-10-03"}, {"montant", 5}, {"statut", 0}},
            {{"id", "6"}, {"ecole", "s1"}, {"date_paiement", "2025-10-03"}, {"montant", 6}, {"statut", "valide"}},
            {{"id", "7"}, {"ecole", "s2"}, {"date_paiement", "2025-10-01"}, {"montant", 7}},
        });
    const QString cle = QStringLiteral("montant"), par = QStringLiteral("date_paiement");
    const QStringList hors = {QStringLiteral("annule"), QStringLiteral("rembourse")};
    for (const QString& ecole : {QString(), QStringLiteral("s1"), QStringLiteral("s2")}) {
        // The expected sums start from the whole and are then reduced by one filtered sum for each
        // left-out value. A row holds one status at most, so no row is subtracted twice.
        std::map<QString, miroir::Somme> attendu = m.sommer(r, cle, par, ecole);
        for (const QString& v : hors) {
            for (const auto& [groupe, s] : m.sommer(r, cle, par, ecole, Json{{"statut", json::utf8(v)}})) {
                attendu[groupe].somme -= s.somme;
                attendu[groupe].n -= s.n;
            }
        }
        // A group whose rows are all left out is expected to be absent, not present with a count
        // of zero. In this data each group keeps at least one row, so nothing is erased here.
        std::erase_if(attendu, [](const auto& p) { return p.second.n <= 0; });
        const auto obtenu = m.sommer_hors(r, cle, par, QStringLiteral("statut"), hors, ecole);
        ASSERT_EQ(obtenu.size(), attendu.size()) << ecole.toStdString();
        for (const auto& [groupe, s] : attendu) {
            ASSERT_TRUE(obtenu.contains(groupe)) << groupe.toStdString();
            EXPECT_DOUBLE_EQ(obtenu.at(groupe).somme, s.somme) << groupe.toStdString();
            EXPECT_EQ(obtenu.at(groupe).n, s.n) << groupe.toStdString();
        }
    }
    // Written-out figures, so that an error shared by `sommer` and `sommer_hors` would still show.
    // October 1st loses the 200 and keeps 1000, the 2nd loses the 300 and keeps 40, and the 3rd
    // keeps both its rows.
    const auto s1 = m.sommer_hors(r, cle, par, QStringLiteral("statut"), hors, QStringLiteral("s1"));
    ASSERT_EQ(s1.size(), 3u);
    EXPECT_DOUBLE_EQ(s1.at(QStringLiteral("2025-10-01")).somme, 1000.0);
    EXPECT_DOUBLE_EQ(s1.at(QStringLiteral("2025-10-02")).somme, 40.0);
    EXPECT_EQ(s1.at(QStringLiteral("2025-10-03")).n, 2);
    // The unsafe character is dropped from the excluded key too, which leaves it empty: this must
    // throw, not exclude nothing.
    EXPECT_THROW(m.sommer_hors(r, cle, par, QStringLiteral("%"), hors), base::ErreurBase);
}
// Every kind of school (its column, an `ecoles` list, none) crossed with every kind of year (its
// column, an `annees_scolaires` list, none): a school and a year together select exactly the rows
// each filter selects alone, in the same order, counted and summed alike.
TEST_F(MiroirRequetes, EcoleEtAnneeEnsemble) {
    const QString r = QStringLiteral("classes");
    // Used for both axes. In the `annees` list below, the field `ecole` holds the row's year keys,
    // and `dans_s1` says whether that kind is of the viewed year 2025.
    struct Sorte {
        const char* nom;
        Json ecole;  // the row's school keys
        bool dans_s1;
    };
    const std::vector<Sorte> ecoles = {{"c1", {{"ecole", "s1"}}, true},
                                       {"c2", {{"ecole", "s2"}}, false},
                                       {"l1", {{"ecoles", {"s3", "s1"}}}, true},
                                       {"l2", {{"ecoles", {"s2"}}}, false},
                                       {"t", Json::object(), true}};
    const std::vector<Sorte> annees = {{"a25", {{"annee_scolaire", "2025"}}, true},
                                       {"a24", {{"annee_scolaire", "2024"}}, false},
                                       {"L25", {{"annees_scolaires", {"2023", "2025"}}}, true},
                                       {"L24", {{"annees_scolaires", {"2024"}}}, false},
                                       {"T", Json::object(), true}};
    std::vector<Json> lignes;
    QStringList attendus;  // in arrival order
    int n = 0;
    // Two rounds of the 5 x 5 combinations make 50 rows, of which 3 x 3 match in each round, 18 in
    // all. The second round puts every combination again 25 rows later, so rows found by the same
    // kind of key are not next to each other in arrival order.
    for (int tour = 0; tour < 2; ++tour) {
        for (const Sorte& e : ecoles) {
            for (const Sorte& a : annees) {
                // The names go down from `z` to `t` and start over every seven rows, which gives
                // both an order opposite to arrival and many ties. `n` is different in each row,
                // so the sum below depends on which rows were chosen and not just on how many.
                Json l = {{"id", std::string(e.nom) + "-" + a.nom + "-" + std::to_string(tour)},
                          {"nom", std::string(1, static_cast<char>('z' - n % 7))},
                          {"effectif", n}};
                // The school keys and the year keys have different names, so the two merges do not
                // overwrite each other. A kind with an empty object adds nothing and leaves the
                // row without that key.
                l.update(e.ecole);
                l.update(a.ecole);
                // The identifier has to be read before the row is moved into `lignes` just below.
                if (e.dans_s1 && a.dans_s1) attendus << json::chaine(l["id"]);
                lignes.push_back(std::move(l));
                ++n;
            }
        }
    }
    m.poser(r, lignes);
    const QString s1 = QStringLiteral("s1");
    const QStringList an = {QStringLiteral("2025")};
    EXPECT_EQ(ids(m.lister(r, s1, Json(), {}, std::nullopt, an)), attendus);
    EXPECT_EQ(m.compter(r, s1, Json(), an), attendus.size());
    // The same rows in the order of a key, ties in arrival order, whatever the part that found them.
    auto par_nom = [&](bool descendant) {
        // `attendus` is in arrival order and the sort is stable, so equal names stay in arrival
        // order. The descending case swaps the comparison instead of reversing the result, which
        // would have reversed the ties as well.
        QStringList tries = attendus;
        std::map<QString, std::string> nom;
        for (const Json& l : lignes) nom[json::chaine(l["id"])] = l["nom"].get<std::string>();
        std::stable_sort(tries.begin(), tries.end(), [&](const QString& x, const QString& y) {
            return descendant ? nom[x] > nom[y] : nom[x] < nom[y];
        });
        return tries;
    };
    EXPECT_EQ(ids(m.lister(r, s1, Json(), QStringLiteral("nom"), std::nullopt, an)), par_nom(false));
    EXPECT_EQ(ids(m.lister(r, s1, Json(), QStringLiteral("-nom"), std::nullopt, an)), par_nom(true));
    // The cap must apply to the rows put together: the first five of the whole order, not five of
    // each kind of school or year key.
    EXPECT_EQ(ids(m.lister(r, s1, Json(), QStringLiteral("nom"), 5, an)), par_nom(false).mid(0, 5));
    // A JSON filter applies to every part.
    const QString premier = attendus.front();
    EXPECT_EQ(ids(m.lister(r, s1, Json{{"id", premier.toStdString()}}, {}, std::nullopt, an)), QStringList{premier});
    const auto somme = m.sommer(r, QStringLiteral("effectif"), {}, s1, Json(), an);
    // Recomputed from the rows in memory. The first round gives 0+2+4+10+12+14+20+22+24 = 108, the
    // second adds 25 to each of the nine, 333, so the total is 441.
    double attendu = 0;
    for (const Json& l : lignes) {
        if (attendus.contains(json::chaine(l["id"]))) attendu += l["effectif"].get<double>();
    }
    ASSERT_EQ(somme.size(), 1u);
    EXPECT_DOUBLE_EQ(somme.at(QString()).somme, attendu);
    EXPECT_EQ(somme.at(QString()).n, attendus.size());
}

// The sums read plain values without SQLite's parser: every kind of value, as a group and as a
// summed value, gives what json_extract gives.
TEST_F(MiroirRequetes, LesSommesLisentLesValeursCommeSQLite) {
    const QString r = QStringLiteral("paiements");
    // The texts with a line break, a quote or a backslash are written with escapes in JSON, so
    // their stored bytes differ from their value. The long integers lose digits when turned into a
    // REAL, and objects and arrays are not plain values at all.
    const std::vector<Json> valeurs = {"classe A",
                                       "ligne\nnouvelle",
                                       "guillemet \" dedans",
                                       "barre \\",
                                       "é accentué",
                                       "",
                                       "12",
                                       12,
                                       -7,
                                       0,
                                       123456789012345678LL,
                                       1234567890123456789LL,
                                       12.5,
                                       1e3,
                                       -0.25,
                                       true,
                                       false,
                                       nullptr,
                                       Json{{"x", 1}},
                                       Json::array({1, "a"}),
                                       Json::array()};
    std::vector<Json> lignes;
    for (size_t i = 0; i < valeurs.size(); ++i) {
        // Each value serves as the group of six rows, with `j` at 0, 4, 8, 12, 16 and 20. As `i`
        // goes over the whole list, the index (i + j) modulo 21 passes through all the values, so
        // each of them is summed too.
        for (size_t j = 0; j < valeurs.size(); j += 4) {
            // `avant` is a decoy: it holds a nested `g` and `v` ahead of the real ones. A reader
            // that took the first `"g"` found in the text would group under `leurre` and sum 99.
            lignes.push_back({{"id", std::to_string(i) + "-" + std::to_string(j)},
                              {"avant", {{"g", "leurre"}, {"v", 99}}},
                              {"g", valeurs[i]},
                              {"v", valeurs[(i + j) % valeurs.size()]}});
        }
        // A row without the summed key: it adds nothing to the sum but must raise the count of its
        // group.
        lignes.push_back({{"id", "sans-" + std::to_string(i)}, {"g", valeurs[i]}});
    }
    m.poser(r, lignes);
    // Texts the mirror does not write itself: spaces, a key written twice, an escaped key.
    base::Connexion& c = m.connexion();
    int k = 0;
    // What the sums must make of these texts is not written out here: the expected values come
    // from SQLite's own reading below. The last two are valid JSON without being objects, so they
    // have no `g` to group by.
    for (const char* texte : {R"( { "g" : "premier" , "g" : "second" , "v" : 5 } )", R"({"\u0067":"echappee","v":"7"})",
                              R"({"g":"exposant","v":2E2})", R"({"g":"entier long","v":-12345678901234567890})",
                              R"(["g","v"])", R"("texte")"}) {
        // The account columns are copied from a row already stored, so the raw text lands in this
        // mirror's account without the test knowing its number. With an empty table the SELECT
        // would give no row and nothing would be inserted.
        base::Requete q = c.preparer("INSERT INTO r_paiements (compte, id, charge, n_compte) "
                                     "SELECT compte, ?, ?, n_compte FROM r_paiements LIMIT 1");
        q.lier(1, "brut-" + std::to_string(k++)).lier(2, std::string(texte));
        q.executer();
    }
    // The reference is read by SQLite's parser on the same table, before the row with the empty
    // key is added. The comparison holds as long as the rows are the same when `sommer` runs.
    std::map<QString, miroir::Somme> attendu;
    base::Requete q =
        c.preparer("SELECT json_extract(charge, '$.g'), TOTAL(CAST(json_extract(charge, '$.v') AS REAL)), "
                   "COUNT(*) FROM r_paiements GROUP BY 1");
    while (q.pas()) attendu[q.nul(0) ? QString() : q.qtexte(0)] = miroir::Somme{q.reel(1), q.entier(2)};
    // A key left empty is refused by SQLite, even where a row has a key "" of a plain value.
    m.poser(r, std::vector<Json>{{{"id", "vide"}, {"ecole", "seule"}, {"", 3}, {"v", 1}}});
    const QString seule = QStringLiteral("seule");
    // `%` is dropped from the key and leaves it empty. The stored row does have a key "" worth 3,
    // so a direct reader could find a value there; it must throw as SQLite does, for the summed
    // key and for the group.
    EXPECT_THROW(m.sommer(r, QStringLiteral("%"), QStringLiteral("g"), seule), base::ErreurBase);
    EXPECT_THROW(m.sommer(r, QStringLiteral("v"), QStringLiteral("%"), seule), base::ErreurBase);
    {
        // Takes the extra row out again, since `attendu` was computed without it.
        base::Requete q = c.preparer("DELETE FROM r_paiements WHERE id = 'vide'");
        q.executer();
    }
    const auto obtenu = m.sommer(r, QStringLiteral("v"), QStringLiteral("g"));
    ASSERT_EQ(obtenu.size(), attendu.size());
    for (const auto& [groupe, s] : attendu) {
        ASSERT_TRUE(obtenu.count(groupe)) << groupe.toStdString();
        EXPECT_DOUBLE_EQ(obtenu.at(groupe).somme, s.somme) << groupe.toStdString();
        EXPECT_EQ(obtenu.at(groupe).n, s.n) << groupe.toStdString();
    }
}

TEST_F(MiroirRequetes, UnElevePresenteLaClasseDeLAnneeVue) {
    const QString r = QStringLiteral("eleves");
    // The keys at the top describe the pupil today; `par_annee` keeps, for each year, the values
    // to show when that year is viewed. Only 2024 has a `moyenne`, which makes it possible to see
    // that its values were brought up.
    const Json eleve = {{"id", "e1"},
                        {"classe", "c-2025"},
                        {"classe_nom", "5e A"},
                        {"annee_scolaire", "2025"},
                        {"annees_scolaires", {"2024", "2025"}},
                        {"par_annee",
                         {{"2024", {{"classe", "c-2024"}, {"classe_nom", "6e A"}, {"moyenne", 12.5}}},
                          {"2025", {{"classe", "c-2025"}, {"classe_nom", "5e A"}}}}}};
    // Without a year of its own, `e2` is in 2024 by its list alone.
    Json sans_annee = eleve;
    sans_annee.erase("annee_scolaire");
    sans_annee["id"] = "e2";
    m.poser(r, std::vector<Json>{eleve, sans_annee, Json{{"id", "e3"}, {"classe", "c-2024"}}});

    // The viewed year 2024: only the rows of that year, each with that year's class.
    const auto en_2024 = m.lister(r, {}, Json(), {}, std::nullopt, {QStringLiteral("2024")});
    // `e3` names no year, so it passes for any viewed year, but it has no `par_annee` to project
    // from and comes back as stored. Index 0 below is `e2`.
    ASSERT_EQ(ids(en_2024), QStringList({"e2", "e3"}));
    EXPECT_EQ(en_2024[0]["classe"], "c-2024");
    EXPECT_EQ(en_2024[0]["classe_nom"], "6e A");
    EXPECT_EQ(en_2024[0]["moyenne"], 12.5);
    // The values of today are not lost: what the projection replaced is kept beside it under the
    // `_courante` names, and `annee_projetee` tells the reader that the row is not the stored one.
    EXPECT_EQ(en_2024[0]["classe_courante"], "c-2025");
    EXPECT_EQ(en_2024[0]["classe_nom_courante"], "5e A");
    EXPECT_EQ(en_2024[0]["annee_projetee"], "2024");
    EXPECT_FALSE(en_2024[1].contains("annee_projetee"));

    // A class filter without a year: pupils who were in the class in any year, shown in it.
    const auto classe = m.lister(r, {}, Json{{"classe", "c-2024"}});
    // `e1` and `e2` are in `c-2025` today and are found through their 2024 entry, whereas `e3` is
    // found through its own `classe`. Comparing the top key alone would return `e3` only.
    ASSERT_EQ(ids(classe), QStringList({"e1", "e2", "e3"}));
    EXPECT_EQ(classe[0]["classe_nom"], "6e A");
    EXPECT_EQ(classe[0]["annee_projetee"], "2024");
    EXPECT_FALSE(classe[2].contains("annee_projetee"));  // his class of today
    // The count has to look into the past years as the list does, or the two would disagree.
    EXPECT_EQ(m.compter(r, {}, Json{{"classe", "c-2024"}}), 3);
    // On another resource the key alone is compared.
    m.poser(QStringLiteral("inscriptions"), std::vector<Json>{eleve});
    EXPECT_EQ(m.compter(QStringLiteral("inscriptions"), {}, Json{{"classe", "c-2024"}}), 0);
    // What was stored is unchanged.
    EXPECT_EQ(m.lire(r, QStringLiteral("e1")), eleve);
}

// Reading a resource that has never been stored is not an error: list, count, sums and local rows
// all come back empty.
TEST_F(MiroirRequetes, UneRessourceSansLigneSeLitVide) {
    EXPECT_TRUE(m.lister(QStringLiteral("bulletins")).empty());
    EXPECT_EQ(m.compter(QStringLiteral("bulletins")), 0);
    EXPECT_TRUE(m.sommer(QStringLiteral("bulletins"), QStringLiteral("x")).empty());
    EXPECT_TRUE(m.locaux(QStringLiteral("bulletins")).empty());
}

// Checks the query plan and not a duration: a change to a filter's text or to an index that stops
// SQLite from matching them fails here, although the results would still be right.
TEST_F(MiroirRequetes, LesIndexServentLesFiltres) {
    const QString r = QStringLiteral("eleves");
    // Storing a row creates the table and its indexes; without it the plan below could not be
    // prepared.
    m.poser(r, std::vector<Json>{{{"id", "e1"}, {"ecole", "s1"}, {"annee_scolaire", "a1"}, {"classe", "c1"}}});
    // Column 3 of EXPLAIN QUERY PLAN is the text that names the index used. The steps are joined
    // because the filter may be answered in several parts.
    auto plan = [&](const std::string& conditions) {
        base::Requete q = m.connexion().preparer("EXPLAIN QUERY PLAN SELECT charge FROM r_eleves WHERE " + conditions);
        QStringList lignes;
        while (q.pas()) lignes << q.qtexte(3);
        return lignes.join(QLatin1Char('\n'));
    };
    // The filters are the mirror's own constants, with literals put in place of their markers so
    // that nothing has to be bound. The 9 is the length of `{marques}`, and the loop ends because
    // the literal contains no marker.
    std::string annee(miroir::FILTRE_ANNEE);
    for (size_t p; (p = annee.find("{marques}")) != std::string::npos;) annee.replace(p, 9, "'a1'");
    std::string ecole(miroir::FILTRE_ECOLE);
    for (size_t p; (p = ecole.find('?')) != std::string::npos;) ecole.replace(p, 1, "'s1'");
    EXPECT_TRUE(plan("n_compte = 1 AND " + ecole + " AND " + annee).contains(QStringLiteral("r_eleves_annee")));
    EXPECT_TRUE(plan("n_compte = 1 AND " + ecole).contains(QStringLiteral("r_eleves_ecole")));
    // With a class given, its index is the one expected, and the year is then checked on the rows
    // found.
    EXPECT_TRUE(plan("n_compte = 1 AND " + annee + " AND j_classe = 'c1'").contains(QStringLiteral("r_eleves_classe")));
}

// Follows the indexes through a first fill: set aside while the table is empty, absent while rows
// are written, then built again either by the next mirror object or by an explicit call.
TEST_F(MiroirRequetes, LesIndexLaissesDeCoteParUnPremierRemplissageRevienent) {
    const QString r = QStringLiteral("eleves");
    // Reads the names from SQLite's own catalogue, sorted, so whole lists can be compared. An
    // index too many would fail the test as well as one missing.
    auto index = [](Miroir& x) {
        base::Requete q = x.connexion().preparer(
            "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'r_eleves' ORDER BY name");
        QStringList noms;
        while (q.pas()) noms << q.qtexte(0);
        return noms;
    };
    auto plan = [](Miroir& x) {
        base::Requete q = x.connexion().preparer(
            "EXPLAIN QUERY PLAN SELECT charge FROM r_eleves WHERE n_compte = 1 AND j_classe = 'c1'");
        QStringList lignes;
        while (q.pas()) lignes << q.qtexte(3);
        return lignes.join(QLatin1Char('\n'));
    };
    // Creates the table and its indexes without storing a row: the table has to be still empty for
    // the indexes to be put aside next.
    m.table(r);
    const QStringList tous = index(m);
    ASSERT_EQ(tous, QStringList({"r_eleves_annee", "r_eleves_classe", "r_eleves_cle", "r_eleves_ecole"}));
    const std::vector<Json> lignes = {{{"id", "e1"}, {"ecole", "s1"}, {"classe", "c1"}},
                                      {{"id", "e2"}, {"ecole", "s1"}, {"classe", "c2"}}};

    // A table without any row loses even its unique key: rows written twice are still stored once.
    ASSERT_TRUE(m.differer_les_index(r));
    EXPECT_EQ(index(m), QStringList());
    // The second call must find the rows already there without the unique key to stop duplicates:
    // the count below is 2 and not 4.
    m.poser(r, lignes);
    m.poser(r, lignes);
    EXPECT_EQ(m.compter(r), 2);
    EXPECT_EQ(m.compter(r, {}, Json{{"classe", "c1"}}), 1);  // read right without them
    {
        // Cut off before they were built again (a crash): the next mirror object on the base
        // builds them at its first use, with their statistics, and the filters use them.
        Miroir suivant(d.chemin(), COMPTE);
        // The count comes before the list of indexes because it is the first use that builds them
        // again.
        EXPECT_EQ(suivant.compter(r, {}, Json{{"classe", "c1"}}), 1);
        EXPECT_EQ(index(suivant), tous);
        EXPECT_TRUE(plan(suivant).contains(QStringLiteral("r_eleves_classe"))) << plan(suivant).toStdString();
    }
    // The tables are shared between accounts: one holding rows, of any account, keeps them all.
    Miroir autre(d.chemin(), QStringLiteral("https://ecole.example|binta"));
    // `autre` has no row of its own, but the table holds the two of the first account, so the
    // request is refused and no index is dropped.
    EXPECT_FALSE(autre.differer_les_index(r));
    EXPECT_EQ(index(autre), tous);

    // Built again on the same object, at the end of a fill.
    m.vider();
    // Both accounts are emptied first, since one row left by either would make the next request be
    // refused.
    autre.vider();
    ASSERT_TRUE(m.differer_les_index(r));
    m.poser(r, lignes);
    // Here the object that put the indexes aside builds them again itself, once its rows are in,
    // without waiting for another mirror to be opened.
    m.retablir_les_index(r);
    EXPECT_EQ(index(m), tous);
    EXPECT_TRUE(plan(m).contains(QStringLiteral("r_eleves_classe"))) << plan(m).toStdString();
    EXPECT_EQ(m.compter(r, {}, Json{{"classe", "c2"}}), 1);
}
