// CTest label: grande_ecole_suite
// The council page of one class in a school of many: its choosers are filled from what the mirror
// groups, and only the chosen class's report cards of the term are read whole, at the opening and
// at a term taken from the keyboard.
#include "gestes_conseil.h"
#include "soutien/clavier_souris.h"
#include "soutien/poste_d_ecriture.h"
#include "soutien/traces_sql.h"
#include "ui/enseignant/conseil.h"

#include <QComboBox>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int CLASSES = 30;
constexpr int ELEVES = 12;

std::string classe_de(int c) { return "c" + std::to_string(c); }

QStringList libelles(const QComboBox* c) {
    QStringList r;
    for (int i = 0; i < c->count(); ++i) r << c->itemText(i);
    return r;
}

long long bulletins_lus(const std::vector<soutien::traces_sql::Pas>& pas) {
    const auto lus = soutien::traces_sql::lignes_entieres(pas);
    const auto it = lus.find("r_bulletins");
    return it == lus.end() ? 0 : it->second;
}

}  // namespace

TEST(ConseilLectures, SeuleLaClasseChoisieEstLueEntiere) {
    soutien::traces_sql::installer();
    essai_enregistrement::PosteOuvert poste;
    // Thirty classes of twelve pupils, each with two terms of report cards; the classes and terms
    // named by their own rows.
    std::vector<Json> cartes, classes;
    for (int c = 0; c < CLASSES; ++c) {
        classes.push_back(Json{{"id", classe_de(c)}, {"nom", "Classe " + std::to_string(100 + c)}});
        for (int e = 0; e < ELEVES; ++e)
            for (const char* t : {"t1", "t2"})
                cartes.push_back(Json{{"id", classe_de(c) + "-" + std::to_string(e) + "-" + t},
                                      {"eleve", classe_de(c) + "-e" + std::to_string(e)},
                                      {"eleve_nom", "Élève " + std::to_string(e)},
                                      {"rang", e + 1},
                                      {"moyenne", "11.5"},
                                      {"classe", classe_de(c)},
                                      {"classe_nom", "Classe " + std::to_string(100 + c)},
                                      {"periode", t},
                                      {"periode_nom", std::string(t) == "t1" ? "Trimestre 1" : "Trimestre 2"}});
    }
    poste.banc.poser(QStringLiteral("bulletins"), cartes);
    poste.banc.poser(QStringLiteral("classes"), classes);
    poste.banc.poser(QStringLiteral("periodes"), {Json{{"id", "t1"}, {"nom", "Trimestre 1"}, {"verrouillee", false}},
                                                  Json{{"id", "t2"}, {"nom", "Trimestre 2"}, {"verrouillee", false}}});
    ressource::EcranRessource* ecran = poste.ecran(QStringLiteral("bulletins"));
    ASSERT_NE(ecran, nullptr);

    soutien::traces_sql::commencer();
    conseil::PageConseil page(ecran, QStringLiteral("c7"), QStringLiteral("t1"));
    essai_conseil::montrer(page);
    const long long a_l_ouverture = bulletins_lus(soutien::traces_sql::finir());
    // Every class in the chooser, by name; the class's own term's cards on the page.
    ASSERT_EQ(page.choix_classe->count(), CLASSES);
    EXPECT_EQ(page.choix_classe->itemText(0), QStringLiteral("Classe 100"));
    EXPECT_EQ(page.choix_classe->currentText(), QStringLiteral("Classe 107"));
    EXPECT_EQ(libelles(page.choix_periode), (QStringList{"Trimestre 1", "Trimestre 2"}));
    ASSERT_EQ(page.tableau->rowCount(), ELEVES);
    EXPECT_EQ(soutien::texte_de_cellule(page.tableau, 0, conseil::ELEVE), QStringLiteral("Élève 0"));
    // Only those cards read whole (every card of the school, 720, before).
    EXPECT_EQ(a_l_ouverture, ELEVES);

    // Another term taken from the keyboard: its cards of the class alone.
    soutien::traces_sql::commencer();
    essai_conseil::prendre_la_periode(page, QStringLiteral("t2"));
    const long long a_l_autre_periode = bulletins_lus(soutien::traces_sql::finir());
    EXPECT_EQ(page.periode(), QStringLiteral("t2"));
    EXPECT_EQ(page.tableau->rowCount(), ELEVES);
    EXPECT_EQ(a_l_autre_periode, ELEVES);
}
