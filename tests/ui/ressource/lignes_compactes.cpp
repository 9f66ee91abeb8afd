// CTest label: grande_ecole_sans_delai
// A big list's memory: the rows a list reads from the mirror hold their fields and no spare room,
// with the values written; and the rows a list lets go (a screen left for others, F5) are let go
// on the reading thread, where the pages they held are given back to the system, never on the
// window's thread.
#include "ouvert.h"

#include "soutien/clavier_souris.h"
#include "ui/ressource/ressource_interne.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <set>

using essai_ressource::BancOuvert;

namespace {

// More pupils than a list shows at once: the list is cut, and a search reads every row.
constexpr int ELEVES = 6000;

Json eleve(int i) {
    const std::string n = QString::number(i).rightJustified(5, QLatin1Char('0')).toStdString();
    return Json{{"id", "e" + n},           {"prenom", i % 2 ? "Awa" : "Moussa"},
                {"nom", "Nom" + n},        {"nom_complet", std::string(i % 2 ? "Awa" : "Moussa") + " Nom" + n},
                {"matricule", "M-" + n},   {"classe", "c1"},
                {"etat_libelle", "Actif"}, {"ecole", "E1"}};
}

// Whether `valeur` and everything it holds keep no room beyond what they hold.
bool sans_place_de_trop(const Json& valeur) {
    if (valeur.is_object()) {
        const auto& champs = valeur.get_ref<const Json::object_t&>();
        if (champs.capacity() != champs.size()) return false;
        for (const auto& champ : champs)
            if (!sans_place_de_trop(champ.second)) return false;
    } else if (valeur.is_array()) {
        const auto& elements = valeur.get_ref<const Json::array_t&>();
        if (elements.capacity() != elements.size()) return false;
        for (const Json& e : elements)
            if (!sans_place_de_trop(e)) return false;
    }
    return true;
}

class LignesCompactes : public ::testing::Test {
protected:
    void SetUp() override {
        banc.poser(QStringLiteral("classes"), {Json{{"id", "c1"}, {"nom", "6e A"}, {"ecole", "E1"}}});
        std::vector<Json> eleves;
        for (int i = 0; i < ELEVES; ++i) eleves.push_back(eleve(i));
        banc.poser(QStringLiteral("eleves"), eleves);
        e = banc.ouvrir(QStringLiteral("eleves"));
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(soutien::attendre([this] { return soutien::lignes_du_tableau(e->tableau) > 0; }, 30000));
    }
    BancOuvert banc;
    ressource::EcranRessource* e = nullptr;
};

TEST_F(LignesCompactes, LesLignesLuesNeGardentAucunePlaceDeTropEtTiennentCeQuiAEteEcrit) {
    // The list is cut: it shows the first rows only.
    ASSERT_LT(e->toutes.size(), static_cast<size_t>(ELEVES));
    // A search typed over the cut list: every row of the school is read, beyond those shown.
    QTest::keyClicks(e->recherche, QStringLiteral("nom"));
    ASSERT_TRUE(soutien::attendre([this] { return !essai::acces(*e)._minuteur_recherche()->isActive(); }, 5000));
    ASSERT_TRUE(soutien::attendre(
        [this] {
            const auto& completes = essai::acces(*e)._toutes_completes();
            return completes && completes->size() == static_cast<size_t>(ELEVES) && !e->en_chargement();
        },
        30000));
    const std::vector<Json>& completes = *essai::acces(*e)._toutes_completes();
    EXPECT_EQ(completes.capacity(), completes.size());
    std::set<std::string> vus;
    int avec_de_la_place = 0;
    for (const Json& ligne : completes) {
        if (!sans_place_de_trop(ligne)) ++avec_de_la_place;
        const std::string id = ligne.value("id", std::string());
        vus.insert(id);
        // Each field written reads as it was written.
        const Json ecrite = eleve(std::stoi(id.substr(1)));
        for (const auto& [cle, valeur] : ecrite.items()) {
            EXPECT_EQ(ligne.value(cle, Json()), valeur) << id << " " << cle;
        }
    }
    EXPECT_EQ(avec_de_la_place, 0);
    EXPECT_EQ(vus.size(), static_cast<size_t>(ELEVES));
    for (const Json& ligne : e->toutes) {
        EXPECT_TRUE(sans_place_de_trop(ligne)) << ligne.value("id", std::string());
    }
    // The list shows what the search keeps: every pupil, the first ones.
    EXPECT_GT(soutien::lignes_du_tableau(e->tableau), 0);
}

TEST_F(LignesCompactes, QuitteeSesLignesSontLaisseesEtLeursPagesRenduesHorsDeLaFenetre) {
    const ressource::interne::MemoireRendue avant = ressource::interne::memoire_rendue();
    for (const QString& autre : {QStringLiteral("classes"), QStringLiteral("matieres"), QStringLiteral("niveaux")})
        ASSERT_NE(banc.ouvrir(autre), nullptr) << autre.toStdString();
    EXPECT_TRUE(e->lignes_laissees());
    EXPECT_TRUE(e->toutes.empty());
    EXPECT_TRUE(e->lignes.empty());
    EXPECT_FALSE(essai::acces(*e)._toutes_completes().has_value());
    // The rows go on the reading thread, which gives their pages back once they are gone.
    EXPECT_TRUE(soutien::attendre([&avant] { return ressource::interne::memoire_rendue().fois > avant.fois; }, 30000));
    EXPECT_EQ(ressource::interne::memoire_rendue().sur_la_fenetre, avant.sur_la_fenetre);
    // Opened again, the list reads its rows again.
    ASSERT_EQ(banc.ouvrir(QStringLiteral("eleves")), e);
    ASSERT_TRUE(soutien::attendre([this] { return soutien::lignes_du_tableau(e->tableau) > 0; }, 30000));
    EXPECT_FALSE(e->lignes_laissees());
    EXPECT_FALSE(e->toutes.empty());
}

TEST_F(LignesCompactes, RelueParF5SesAnciennesLignesSontRenduesHorsDeLaFenetre) {
    const ressource::interne::MemoireRendue avant = ressource::interne::memoire_rendue();
    const size_t montrees = e->toutes.size();
    // F5 pressed where the keyboard is.
    e->tableau->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : e, Qt::Key_F5);
    ASSERT_TRUE(soutien::attendre([this] { return !e->en_chargement(); }, 30000));
    EXPECT_TRUE(soutien::attendre([&avant] { return ressource::interne::memoire_rendue().fois > avant.fois; }, 30000));
    EXPECT_EQ(ressource::interne::memoire_rendue().sur_la_fenetre, avant.sur_la_fenetre);
    EXPECT_EQ(e->toutes.size(), montrees);
}

}  // namespace
