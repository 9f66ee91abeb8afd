// CTest label: import_bases
// The school's mirror as an import sees it, on a mirror of two schools: one read per (resource,
// school flag), years in order, the classes of a year, the archive rule, the template's lists,
// and a failed read that reaches the caller instead of passing for an empty school.
#include "regles/importation/importation.h"
#include "socle/litteral.h"
#include "socle/valeurs.h"
#include "soutien/jour_des_essais.h"
#include "soutien/soutien.h"
#include "stockage/miroir.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using litteral::u;

Json j(const char* texte) { return Json::parse(texte); }

// A mirror of two schools, and a reader that counts its reads and fails on demand.
struct Ecoles : ::testing::Test {
    soutien::DossierTemporaire d;
    miroir::Miroir m{d.chemin(), u("A")};
    int lectures = 0;
    QString en_panne;  // the resource whose reading fails

    void SetUp() override {
        m.poser(
            u("annees-scolaires"),
            std::vector<Json>{
                j(R"({"id": 24, "ecole": "e1", "libelle": "2024-2025", "date_debut": "2024-09-01", "date_fin": "2025-06-30", "est_active": true})"),
                j(R"({"id": "s", "ecole": "e1", "libelle": "Sans date"})"),
                j(R"({"id": 22, "ecole": "e1", "libelle": "2022-2023", "date_debut": "2022-09-01", "date_fin": "2023-06-30"})"),
                j(R"({"id": 99, "ecole": "e2", "libelle": "Autre école", "date_debut": "2021-09-01"})")});
        m.poser(u("classes"),
                std::vector<Json>{j(R"({"id": "c1", "ecole": "e1", "nom": "6e A", "annee_scolaire": 24})"),
                                  j(R"({"id": "c2", "ecole": "e1", "nom": "5e B", "annee_scolaire": 22})"),
                                  j(R"({"id": "c3", "ecole": "e1", "nom": "4e C", "annee_scolaire": "24"})"),
                                  j(R"({"id": "c4", "ecole": "e2", "nom": "CP", "annee_scolaire": 24})")});
        m.poser(u("matieres"), std::vector<Json>{j(R"({"id": "m1", "ecole": "e1", "nom": "Maths"})"),
                                                 j(R"({"id": "m2", "ecole": "e2", "nom": "Maths"})")});
        m.poser(u("postes"), std::vector<Json>{j(R"({"id": "p1", "ecole": "e2", "nom": "Comptable"})")});
        m.poser(u("lmd-parcours"), std::vector<Json>{j(R"({"id": "l1", "ecole": "e1", "code": "INFO"})"),
                                                     j(R"({"id": "l2", "ecole": "e2", "code": "DROIT"})")});
    }

    importation::Connu connu(const QString& ecole) {
        return importation::Connu(
            [this](const QString& ressource, const QString& e) {
                ++lectures;
                if (ressource == en_panne) throw std::runtime_error("base illisible");
                return m.lister(ressource, e);
            },
            ecole);
    }
};

QStringList libelles(const std::vector<Json>& lignes, const char* cle) {
    QStringList sortie;
    for (const Json& l : lignes) sortie << valeurs::texte_de(l, cle);
    return sortie;
}

}  // namespace

TEST_F(Ecoles, une_lecture_par_ressource_et_par_portee) {
    importation::Connu c = connu(u("e1"));
    const std::vector<Json>* premiere = &c.lister(u("matieres"));
    EXPECT_EQ(lectures, 1);
    // Rows written afterwards are not seen: the list was read once.
    m.poser(u("matieres"), std::vector<Json>{j(R"({"id": "m3", "ecole": "e1", "nom": "Physique"})")});
    EXPECT_EQ(&c.lister(u("matieres")), premiere);
    EXPECT_EQ(libelles(c.lister(u("matieres")), "nom"), QStringList{u("Maths")});
    EXPECT_EQ(lectures, 1);
    // The whole account is another read, and holds both schools' subjects.
    EXPECT_EQ(libelles(c.lister(u("matieres"), false), "nom"), (QStringList{u("Maths"), u("Maths"), u("Physique")}));
    EXPECT_EQ(lectures, 2);

    // Without a school the two scopes are equal, and still two reads.
    importation::Connu tout = connu(QString());
    lectures = 0;
    EXPECT_EQ(tout.lister(u("classes")).size(), 4u);
    EXPECT_EQ(tout.lister(u("classes"), false).size(), 4u);
    EXPECT_EQ(lectures, 2);
    EXPECT_TRUE(tout.lister(u("eleves")).empty());
}

TEST_F(Ecoles, annees_et_classes) {
    importation::Connu c = connu(u("e1"));
    EXPECT_EQ(libelles(c.annees(), "libelle"), (QStringList{u("2022-2023"), u("2024-2025"), u("Sans date")}));
    // An identifier stored as a number is found by its digits.
    ASSERT_TRUE(c.annee(u("24")).has_value());
    EXPECT_EQ(valeurs::texte_de(*c.annee(u("24")), "libelle"), u("2024-2025"));
    EXPECT_FALSE(c.annee(u("99")).has_value());  // another school's year
    EXPECT_FALSE(c.annee(u("7")).has_value());
    EXPECT_EQ(libelles(c.classes(u("24")), "nom"), (QStringList{u("6e A"), u("4e C")}));
    EXPECT_TRUE(c.classes(u("s")).empty());
    EXPECT_EQ(lectures, 2);
}

TEST(Archive, regle_des_annees_passees) {
    const Json ouverte = j(R"({"id": 1, "date_debut": "2024-09-01", "date_fin": "2025-06-30", "est_active": true})");
    const std::vector<Json> annees{ouverte};
    const QString hier = soutien::aujourdhui_a_l_ecole().addDays(-1).toString(Qt::ISODate);
    const QString demain = soutien::aujourdhui_a_l_ecole().addDays(1).toString(Qt::ISODate);
    const auto fin = [](const QString& jour) {
        return Json{{"id", 2}, {"date_debut", "2000-09-01"}, {"date_fin", json::utf8(jour)}};
    };
    struct Cas {
        std::optional<Json> annee;
        std::vector<Json> annees;
        bool attendu;
    };
    const Cas cas[] = {
        {ouverte, annees, false},
        {fin(u("2024-08-31")), annees, true},   // ended the day before the open year began
        {fin(u("2024-09-01")), annees, false},  // ended on that very day
        {fin(hier), {}, true},                  // no open year: today is the reference
        {fin(demain), {}, false},
        {j(R"({"id": 3, "date_debut": "2019-09-01"})"), annees, true},  // no end date
        {std::nullopt, annees, false},
        {Json::object(), annees, false},
    };
    for (size_t i = 0; i < std::size(cas); ++i)
        EXPECT_EQ(importation::annee_d_archive(cas[i].annee, cas[i].annees), cas[i].attendu) << i;
}

TEST_F(Ecoles, listes_du_modele) {
    importation::Connu c = connu(u("e1"));
    const tableur::Listes listes = importation::listes_du_modele(c, u("24"));
    const tableur::Listes attendu{{u("classes"), {u("6e A"), u("4e C")}},
                                  {u("annees"), {u("2022-2023"), u("2024-2025"), u("Sans date")}},
                                  {u("postes"), {u("Comptable")}},
                                  {u("matieres"), {u("Maths"), u("Maths")}},
                                  {u("parcours"), {u("INFO")}}};
    EXPECT_EQ(listes, attendu);
    const tableur::Listes sans_annee = importation::listes_du_modele(c, QString());
    ASSERT_EQ(sans_annee.size(), 5);
    EXPECT_EQ(sans_annee[0], std::make_pair(u("classes"), QStringList()));
    for (int i = 1; i < 5; ++i) EXPECT_EQ(sans_annee[i], attendu[i]);
}

TEST_F(Ecoles, une_lecture_en_echec_remonte_et_se_refait) {
    en_panne = u("eleves");
    importation::Connu c = connu(u("e1"));
    EXPECT_THROW(c.lister(u("eleves")), std::runtime_error);
    // The failure was not kept as an empty school: the next call reads again.
    EXPECT_THROW(c.lister(u("eleves")), std::runtime_error);
    EXPECT_EQ(lectures, 2);
    // The other resources stay readable, and the mended one is read at last.
    EXPECT_EQ(c.lister(u("classes")).size(), 3u);
    en_panne.clear();
    EXPECT_TRUE(c.lister(u("eleves")).empty());
    EXPECT_EQ(lectures, 4);
    c.lister(u("eleves"));
    EXPECT_EQ(lectures, 4);
}

TEST_F(Ecoles, le_miroir_lui_meme) {
    importation::Connu c(m, u("e2"));
    EXPECT_EQ(libelles(c.annees(), "libelle"), QStringList{u("Autre école")});
    EXPECT_EQ(libelles(c.classes(u("24")), "nom"), QStringList{u("CP")});
}
