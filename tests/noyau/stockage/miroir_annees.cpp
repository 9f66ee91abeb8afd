// CTest label: grande_ecole_suite
// A school's pupils of a year, counted and listed by the years' side table: a large school's
// pupil rows name their years only as the keys of `par_annee`, and the count reads the side
// table's covering index for the year viewed instead of checking the year list of every pupil of
// the school. The table follows every write, and a base made before it gets it at its first use.
#include "soutien/soutien.h"
#include "soutien/traces_sql.h"
#include "stockage/miroir.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// A pupil of `ecole` ("" for none: the row then names `ecoles`), in the classes of `annees`.
Json eleve(const std::string& id, const std::string& ecole, std::initializer_list<const char*> annees) {
    Json j{{"id", id}, {"nom", "Nom " + id}};
    if (ecole.empty())
        j["ecoles"] = Json::array({"E1", "E2"});
    else
        j["ecole"] = ecole;
    if (annees.size() > 0) {
        Json par = Json::object();
        for (const char* a : annees) par[a] = Json{{"classe", std::string("c-") + a}};
        j["par_annee"] = par;
    }
    return j;
}

std::set<std::string> ids(const std::vector<Json>& lignes) {
    std::set<std::string> r;
    for (const Json& l : lignes) r.insert(l.at("id").get<std::string>());
    return r;
}

const QString ELEVES = QStringLiteral("eleves");
const QString E1 = QStringLiteral("E1");
const QStringList VUE = {QStringLiteral("A1"), QStringLiteral("A1b")};  // the viewed year's identifiers

}  // namespace

TEST(AnneesDesEleves, LeCompteEtLaListeDUneAnneeSuiventChaqueEcriture) {
    soutien::DossierTemporaire dossier;
    std::set<std::string> attendus;
    {
        miroir::Miroir m(dossier.chemin(), QStringLiteral("compte"));
        Json a_l_annee = eleve("p5", "E1", {});
        a_l_annee["annee_scolaire"] = "A1";
        Json l_an_passe = eleve("p8", "E1", {});
        l_an_passe["annee_scolaire"] = "A0";
        // Which pupil is of school E1 in the year viewed, and why.
        const std::vector<std::pair<Json, bool>> cas = {
            {eleve("p1", "E1", {"A1"}), true},               // a class of the year
            {eleve("p2", "E1", {"A0"}), false},              // only last year's
            {eleve("p3", "E1", {"A0", "A1", "A1b"}), true},  // two of the year's identifiers: once
            {eleve("p4", "E1", {}), true},                   // no year at all: of every year
            {a_l_annee, true},                               // the year in its own column
            {eleve("p6", "E2", {"A1"}), false},              // another school
            {eleve("p7", "", {"A1b"}), true},                // no school of its own, E1 among its schools
            {l_an_passe, false},                             // last year in its own column
        };
        std::vector<Json> lignes;
        for (const auto& [ligne, compte] : cas) {
            lignes.push_back(ligne);
            if (compte) attendus.insert(ligne.at("id").get<std::string>());
        }
        m.poser(ELEVES, lignes);
        EXPECT_EQ(m.compter(ELEVES, E1, Json(), VUE), static_cast<long long>(attendus.size()));
        EXPECT_EQ(ids(m.lister(ELEVES, E1, Json(), QStringLiteral("nom"), std::nullopt, VUE)), attendus);
        // One identifier alone, and a filter beside the year.
        EXPECT_EQ(m.compter(ELEVES, E1, Json(), {QStringLiteral("A1b")}), 3);  // p3, p4, p7
        EXPECT_EQ(m.compter(ELEVES, E1, Json{{"nom", "Nom p1"}}, VUE), 1);

        // A pupil who moves into the year, one who leaves it, one withdrawn.
        m.poser(ELEVES, std::vector<Json>{eleve("p2", "E1", {"A0", "A1"}), eleve("p1", "E1", {"A0"})});
        m.retirer(ELEVES, {QStringLiteral("p4")});
        attendus.insert("p2");
        attendus.erase("p1");
        attendus.erase("p4");
        EXPECT_EQ(m.compter(ELEVES, E1, Json(), VUE), static_cast<long long>(attendus.size()));
        EXPECT_EQ(ids(m.lister(ELEVES, E1, Json(), QStringLiteral("nom"), std::nullopt, VUE)), attendus);

        // A base made before the side table: its table and triggers gone.
        base::Connexion& c = m.connexion();
        c.executer("DROP TRIGGER annees_r_eleves_ajout; DROP TRIGGER annees_r_eleves_change; "
                   "DROP TRIGGER annees_r_eleves_retrait; DROP TABLE annees_r_eleves");
    }
    miroir::Miroir m(dossier.chemin(), QStringLiteral("compte"));
    EXPECT_EQ(m.compter(ELEVES, E1, Json(), VUE), static_cast<long long>(attendus.size()));
    EXPECT_EQ(ids(m.lister(ELEVES, E1, Json(), QStringLiteral("nom"), std::nullopt, VUE)), attendus);
    base::Requete q = m.connexion().preparer("SELECT COUNT(*) FROM annees_r_eleves");
    ASSERT_TRUE(q.pas());
    EXPECT_GT(q.entier(0), 0);
}

// A pupil row with a year of its own (his class's) is also of each other year whose `par_annee`
// entry names that year (a pupil enrolled into a year to come while his runs): listed and counted
// there, once when several of the years viewed are his, and no longer once the entry is gone; an
// entry of his history, naming no year, lists him nowhere else. A base whose side table is of an
// earlier form gets it written again at its first use, its year lists read again.
TEST(AnneesDesEleves, UneLigneDeSonAnneeEstAussiDesAutresAnneesDeSonParAnnee) {
    soutien::DossierTemporaire dossier;
    // Each entry of another year than its own names it, but those of `passees` (his history).
    const auto a_soi = [](const std::string& id, const std::string& ecole, const char* sienne,
                          std::initializer_list<const char*> annees, std::set<std::string> passees = {}) {
        Json j = eleve(id, ecole, annees);
        j["annee_scolaire"] = sienne;
        for (auto& [annee, entree] : j["par_annee"].items())
            if (annee != sienne && !passees.count(annee)) entree["annee_scolaire"] = annee;
        return j;
    };
    // Each case, and the views it is of.
    struct Cas {
        Json ligne;
        std::set<std::string> vues;  // among "VUE" (A1, A1b), "A0", "A1b", "A2"
    };
    const std::vector<Cas> cas = {
        {a_soi("q1", "E1", "A0", {"A0", "A1"}), {"VUE", "A0"}},          // enrolled into A1 while A0 runs
        {a_soi("q2", "E1", "A1", {"A1"}), {"VUE"}},                      // his own year alone
        {a_soi("q3", "E1", "A1", {"A0", "A1b"}), {"VUE", "A0", "A1b"}},  // his own year and another, viewed together
        {a_soi("q4", "E2", "A0", {"A1"}), {}},                           // another school
        {a_soi("q5", "E1", "A0", {"A0"}), {"A0"}},                       // last year only
        {a_soi("q6", "E1", "A0", {"A0", "A2"}), {"A0", "A2"}},           // a year not viewed
        {a_soi("q7", "E1", "A0", {"A1", "A1b"}), {"VUE", "A0", "A1b"}},  // two of the viewed year's identifiers
        {a_soi("q8", "E1", "A1", {"A0", "A1"}, {"A0"}), {"VUE"}},        // last year his history only
    };
    const std::map<std::string, QStringList> vues = {
        {"VUE", VUE}, {"A0", {QStringLiteral("A0")}}, {"A1b", {QStringLiteral("A1b")}}, {"A2", {QStringLiteral("A2")}}};
    const auto verifier = [&](miroir::Miroir& m, const std::vector<Cas>& tous) {
        for (const auto& [nom, annees] : vues) {
            SCOPED_TRACE(nom);
            std::set<std::string> attendus;
            for (const Cas& c : tous)
                if (c.vues.count(nom)) attendus.insert(c.ligne.at("id").get<std::string>());
            EXPECT_EQ(ids(m.lister(ELEVES, E1, Json(), QStringLiteral("nom"), std::nullopt, annees)), attendus);
            EXPECT_EQ(m.lister(ELEVES, E1, Json(), QString(), std::nullopt, annees).size(), attendus.size());
            EXPECT_EQ(m.compter(ELEVES, E1, Json(), annees), static_cast<long long>(attendus.size()));
            EXPECT_EQ(m.compter(ELEVES, E1, Json{{"nom", "Nom q1"}}, annees), attendus.count("q1") ? 1 : 0);
        }
    };
    std::vector<Cas> tous = cas;
    {
        miroir::Miroir m(dossier.chemin(), QStringLiteral("compte"));
        std::vector<Json> lignes;
        for (const Cas& c : tous) lignes.push_back(c.ligne);
        m.poser(ELEVES, lignes);
        verifier(m, tous);
        // Viewed in A1, q1 shows his class of that year.
        for (const Json& l : m.lister(ELEVES, E1, Json(), QString(), std::nullopt, {QStringLiteral("A1")}))
            if (l.at("id") == "q1") EXPECT_EQ(l.value("classe", ""), "c-A1");
        // His enrolment of A1 gone: A1 no longer names him.
        tous[0] = {a_soi("q1", "E1", "A0", {"A0"}), {"A0"}};
        m.poser(ELEVES, std::vector<Json>{tous[0].ligne});
        verifier(m, tous);
        // A side table of the earlier form (no column for the row's own year), its lists read by
        // the earlier rule (every year of `par_annee`, q8's history among them).
        m.connexion().executer("UPDATE r_eleves SET l_annees = char(31) || 'A0' || char(31) || 'A1' || char(31) "
                               "WHERE id = 'q8'");
        m.connexion().executer(
            "DROP TABLE annees_r_eleves; CREATE TABLE annees_r_eleves (rid INTEGER NOT NULL, n_compte INTEGER NOT "
            "NULL, n_annee INTEGER NOT NULL, n_ecole INTEGER, l_ecoles TEXT, PRIMARY KEY (rid, n_annee)) WITHOUT "
            "ROWID");
    }
    miroir::Miroir m(dossier.chemin(), QStringLiteral("compte"));
    verifier(m, tous);
}

// The count of a year reads as many entries as the year has pupils: the pupils of the school's
// other years add no step to it (before, each of them had its year list checked).
TEST(AnneesDesEleves, LeCompteDUneAnneeNeLitPasLesAutresAnnees) {
    soutien::traces_sql::installer();
    const auto etapes_du_compte = [](int de_l_annee, int des_autres) {
        soutien::DossierTemporaire dossier;
        miroir::Miroir m(dossier.chemin(), QStringLiteral("compte"));
        std::vector<Json> lignes;
        for (int i = 0; i < de_l_annee; ++i) lignes.push_back(eleve("a" + std::to_string(i), "E1", {"A1"}));
        for (int i = 0; i < des_autres; ++i) lignes.push_back(eleve("b" + std::to_string(i), "E1", {"A0"}));
        m.poser(ELEVES, lignes);
        EXPECT_EQ(m.compter(ELEVES, E1, Json(), {QStringLiteral("A1")}), de_l_annee);
        soutien::traces_sql::commencer();
        const long long n = m.compter(ELEVES, E1, Json(), {QStringLiteral("A1")});
        const long long etapes = soutien::traces_sql::etapes(soutien::traces_sql::finir(), "COUNT");
        EXPECT_EQ(n, de_l_annee);
        m.fermer();
        return etapes;
    };
    const long long seule = etapes_du_compte(300, 0);
    const long long parmi_d_autres = etapes_du_compte(300, 3000);
    ASSERT_GT(seule, 300);  // the count was seen, and read each of the year's entries
    EXPECT_LE(parmi_d_autres, seule * 3 / 2) << seule;
}
