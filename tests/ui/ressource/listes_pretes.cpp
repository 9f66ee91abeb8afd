// CTest label: grande_ecole_fin
// A list's rows come to the window ready: a change of school reads the rows of no table whole on
// the window thread (the list, its labels and its search texts are read and made beside it), and
// the cells it draws from the rows made beside the window are the very cells the window thread
// draws from the same rows when a search is typed and erased.
#include "socle/valeurs.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "soutien/traces_sql.h"
#include "ui/kit/tableau.h"
#include "ui/ressource/ressource.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <thread>

namespace {

using soutien::traces_sql::Pas;

// Installed before any test of the program opens a connection: the mirror's reading thread keeps
// its connection from one test to the next, and a connection opened before is not traced.
const bool TRACES_POSEES = (soutien::traces_sql::installer(), true);

// Everything a cell shows: its text, tone, picture, initials, fixed width, font and alignment.
struct Case {
    QString texte, ton, image, initiales;
    bool fixe = false;
    QString famille;
    int graisse = 0;
    int alignement = 0;
    QString bulle;
    bool operator==(const Case&) const = default;
};

// Every cell as the view reads it from the list's model, row after row.
std::vector<std::vector<Case>> cases_de(const QTableView* t) {
    std::vector<std::vector<Case>> r;
    const QAbstractItemModel* m = t->model();
    for (int l = 0; l < m->rowCount(); ++l) {
        std::vector<Case> rang;
        for (int c = 0; c < m->columnCount(); ++c) {
            const QModelIndex i = m->index(l, c);
            const QVariant police = i.data(Qt::FontRole);
            const QFont f = police.isValid() ? police.value<QFont>() : t->font();
            rang.push_back(Case{.texte = i.data(Qt::DisplayRole).toString(),
                                .ton = i.data(tableau::ROLE_TON).toString(),
                                .image = i.data(tableau::ROLE_IMAGE).toString(),
                                .initiales = i.data(tableau::ROLE_INITIALES).toString(),
                                .fixe = i.data(tableau::ROLE_FIXE).toBool(),
                                .famille = f.family(),
                                .graisse = f.weight(),
                                .alignement = i.data(Qt::TextAlignmentRole).toInt(),
                                .bulle = i.data(Qt::ToolTipRole).toString()});
        }
        r.push_back(std::move(rang));
    }
    return r;
}

// The tables whose rows the window thread read whole, but for the workspace's own reads at a
// change of school (the years its chooser offers, the schools and cycles that tell whether the
// school is a university): the list's rows, labels and charts' rows are all read beside it.
std::map<std::string, long long> lues_par_la_fenetre(const std::vector<Pas>& pas) {
    std::vector<Pas> fenetre;
    for (const Pas& p : pas)
        if (p.fil == std::this_thread::get_id()) fenetre.push_back(p);
    std::map<std::string, long long> lues = soutien::traces_sql::lignes_entieres(fenetre);
    for (const char* espace : {"r_annees_scolaires", "r_ecoles", "r_cycles"}) lues.erase(espace);
    return lues;
}

}  // namespace

TEST(ListesPretes, UnChangementDEcoleNeLitAucuneListeSurLaFenetreEtDessineLesMemesCellules) {
    ASSERT_TRUE(TRACES_POSEES);
    parcours::Poste poste;
    espace::Espace& e = *poste.e;
    auto* eleves = soutien::ouvrir_du_menu<ressource::EcranRessource>(e, QStringLiteral("r:eleves"));
    ASSERT_TRUE(eleves);
    ASSERT_TRUE(e.selecteur);
    ASSERT_GE(e.selecteur->count(), 3);  // the whole scope and two schools

    for (const int rang : {1, 2, 0}) {
        SCOPED_TRACE(rang);
        if (rang == e.selecteur->currentIndex()) continue;
        soutien::traces_sql::commencer();
        ASSERT_TRUE(parcours::choisir(e.selecteur, rang));
        ASSERT_TRUE(parcours::attendre([&] { return !eleves->en_chargement() && eleves->servi.has_value(); }));
        QApplication::processEvents();
        const std::vector<Pas> pas = soutien::traces_sql::finir();
        for (const auto& [table, n] : lues_par_la_fenetre(pas))
            ADD_FAILURE() << n << " rows of " << table << " read whole on the window thread";
        ASSERT_FALSE(eleves->lignes.empty());
        ASSERT_EQ(eleves->lignes.size(), static_cast<size_t>(eleves->tableau->rowCount()));

        // Each row is drawn from its own values: its identifier's label in the column of the label.
        const ressources::Paires& cols = eleves->colonnes();
        for (int c = 0; c < cols.size(); ++c) {
            if (cols[c].first != eleves->ressource.libelle_ligne) continue;
            for (size_t l = 0; l < eleves->lignes.size(); ++l)
                ASSERT_EQ(soutien::texte_de_cellule(eleves->tableau, static_cast<int>(l), c),
                          valeurs::texte_de(eleves->lignes[l], eleves->ressource.libelle_ligne.toStdString()))
                    << "row " << l;
        }
        const std::vector<std::vector<Case>> apres_le_changement = cases_de(eleves->tableau);

        // A search that keeps no row, then erased: the same rows drawn again on the window thread.
        soutien::cliquer(eleves->recherche);
        QTest::keyClicks(eleves->recherche, QStringLiteral("qzxw"));
        ASSERT_TRUE(parcours::attendre([&] { return eleves->tableau->rowCount() == 0; }));
        for (int i = 0; i < 4; ++i) QTest::keyClick(eleves->recherche, Qt::Key_Backspace);
        ASSERT_TRUE(parcours::attendre(
            [&] { return eleves->tableau->rowCount() == static_cast<int>(apres_le_changement.size()); }));
        QApplication::processEvents();
        EXPECT_TRUE(cases_de(eleves->tableau) == apres_le_changement)
            << "the cells made beside the window differ from those the window makes";
    }
}
