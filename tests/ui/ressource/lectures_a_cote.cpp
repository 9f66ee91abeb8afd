// CTest label: fenetre_fluide
// The resource list reads its rows beside the window: a change of school reads the pupils' list
// once, on the mirror's reading thread, none on the window thread; a search in a cut list (more
// rows than the list shows) reads every row there too, the window going on meanwhile, and then
// finds the rows beyond the first ones.
#include "soutien/banc_des_parcours.h"
#include "soutien/espace_ouvert.h"
#include "soutien/ressource_sur_miroir.h"
#include "soutien/traces_sql.h"
#include "ui/kit/lecture.h"
#include "ui/ressource/ressource.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <thread>

namespace {

using soutien::traces_sql::Pas;

// Installed before any test of the program opens a connection: the mirror's reading thread keeps
// its connection from one test to the next, and a connection opened before is not traced.
const bool TRACES_POSEES = (soutien::traces_sql::installer(), true);

// The rows read whole from `table` by the window thread, and by the others.
std::pair<long long, long long> lignes_lues(const std::vector<Pas>& pas, const std::string& table) {
    std::vector<Pas> fenetre, autres;
    for (const Pas& p : pas) (p.fil == std::this_thread::get_id() ? fenetre : autres).push_back(p);
    const auto de = [&](const std::vector<Pas>& l) {
        const auto lues = soutien::traces_sql::lignes_entieres(l);
        const auto it = lues.find(table);
        return it == lues.end() ? 0LL : it->second;
    };
    return {de(fenetre), de(autres)};
}

// The statements begun that read the rows of `table` (its list, not its count).
long long listes_de(const std::vector<Pas>& pas, const std::string& table) {
    long long n = 0;
    for (const Pas& p : pas)
        if (!p.ligne && !p.fin && p.sql.starts_with("SELECT rowid, charge FROM " + table + " ")) ++n;
    return n;
}

}  // namespace

TEST(LecturesACote, UnChangementDEcoleLitLaListeUneFoisHorsDeLaFenetre) {
    soutien::traces_sql::installer();
    parcours::Poste poste;
    espace::Espace& e = *poste.e;
    auto* eleves = soutien::ouvrir_du_menu<ressource::EcranRessource>(e, QStringLiteral("r:eleves"));
    ASSERT_TRUE(eleves);
    ASSERT_TRUE(e.selecteur);
    ASSERT_GE(e.selecteur->count(), 3);  // the whole scope and two schools
    const std::string table = poste.demo.miroir->table(QStringLiteral("eleves")).toStdString();

    for (const int rang : {1, 2, 0}) {
        SCOPED_TRACE(rang);
        if (rang == e.selecteur->currentIndex()) continue;
        const long long travaux = lecture::travaux_a_cote();
        soutien::traces_sql::commencer();
        ASSERT_TRUE(parcours::choisir(e.selecteur, rang));
        ASSERT_TRUE(parcours::attendre([&] { return !eleves->en_chargement() && eleves->servi.has_value(); }));
        QApplication::processEvents();
        const std::vector<Pas> pas = soutien::traces_sql::finir();
        const auto [fenetre, autres] = lignes_lues(pas, table);
        EXPECT_EQ(fenetre, 0) << "rows of the list read on the window thread";
        EXPECT_GT(autres, 0);
        EXPECT_EQ(listes_de(pas, table), 1) << "the list is read once";
        EXPECT_GT(lecture::travaux_a_cote(), travaux);
        EXPECT_EQ(eleves->lignes.size(), static_cast<size_t>(eleves->tableau->rowCount()));
        EXPECT_FALSE(eleves->lignes.empty());
    }
}

TEST(LecturesACote, UneRechercheDansUneListeCoupeeLitToutHorsDeLaFenetre) {
    soutien::traces_sql::installer();
    essai_ressource::Banc banc;
    // More pupils than a list shows, the one looked for beyond the first ones (by name).
    const int n = miroir::MAX_LIGNES + 300;
    std::vector<Json> lignes;
    for (int i = 0; i < n; ++i) {
        char nom[16];
        std::snprintf(nom, sizeof nom, "Eleve%05d", i);
        lignes.push_back(Json{{"id", "e" + std::to_string(i)},
                              {"nom", nom},
                              {"prenom", "Awa"},
                              {"nom_complet", std::string("Awa ") + nom}});
    }
    lignes.push_back(Json{{"id", "ez"}, {"nom", "Zzyva"}, {"prenom", "Quentine"}, {"nom_complet", "Quentine Zzyva"}});
    banc.miroir->poser(QStringLiteral("eleves"), lignes);
    const std::string table = banc.miroir->table(QStringLiteral("eleves")).toStdString();

    for (const bool graphiques : {false, true}) {
        SCOPED_TRACE(graphiques ? "vue d'ensemble montrée" : "vue d'ensemble repliée");
        auto e = banc.ecran(QStringLiteral("eleves"));
        ASSERT_TRUE(e);
        e->resize(1280, 800);
        e->show();
        QApplication::setActiveWindow(e.get());
        if (e->bouton_graphique && e->bouton_graphique->isChecked() != graphiques)
            QTest::mouseClick(e->bouton_graphique, Qt::LeftButton);
        soutien::traces_sql::commencer();
        e->charger();
        const std::vector<Pas> chargement = soutien::traces_sql::finir();
        ASSERT_EQ(e->lignes.size(), static_cast<size_t>(miroir::MAX_LIGNES));  // a cut list
        EXPECT_EQ(lignes_lues(chargement, table).first, 0);
        // Every row read once, whether the charts ask for them or not.
        EXPECT_EQ(listes_de(chargement, table), 1);

        // « zzyva » typed: the table ends on the one pupil, beyond the first rows.
        soutien::traces_sql::commencer();
        soutien::cliquer(e->recherche);
        QTest::keyClicks(e->recherche, QStringLiteral("zzyva"));
        const bool trouve = parcours::attendre([&] {
            return e->lignes.size() == 1 && valeurs::texte_de(e->lignes.front(), "id") == QStringLiteral("ez");
        });
        const std::vector<Pas> recherche = soutien::traces_sql::finir();
        EXPECT_TRUE(trouve);
        EXPECT_EQ(lignes_lues(recherche, table).first, 0) << "rows read on the window thread by the search";
        EXPECT_LE(listes_de(recherche, table), 1);
        EXPECT_EQ(e->tableau->rowCount(), 1);
    }
}
