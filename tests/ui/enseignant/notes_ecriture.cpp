// CTest label: donnees_justes
// Marks and averages in one French notation: a mark typed in the grade grid reads at once as the
// grid writes the server's (two decimals after a comma), on the demo instance through the keys;
// the council writes every average the same way, whether the server sent 14, 13.62 or "12.5".
#include "ui/enseignant/notes.h"

#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "soutien/instance_demo.h"
#include "soutien/poste_d_ecriture.h"
#include "ui/enseignant/conseil.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using notes::COL_ABSENT;
using notes::COL_NOTE;
using parcours::attendre;

// The scroll comes first because visualRect answers in viewport coordinates: the centre of a row
// still below the fold would fall outside the viewport. The click goes to the viewport, which is
// the widget that receives a table's mouse events.
void cliquer_cellule(QTableWidget* t, int r, int c) {
    t->scrollTo(t->model()->index(r, c));
    const QRect rect = t->visualRect(t->model()->index(r, c));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QApplication::processEvents();
}

// Both strings are plain literals: `touches` is sent one char at a time, so it must stay ASCII,
// while `lue` is decoded as UTF-8 for the comparison.
struct Tapee {
    const char* touches;
    const char* lue;  // what the cell reads once the mark is taken
};
// A point and a comma are both taken as the decimal mark, and an exponent counts as a number: 1e1
// reads 10,00. A third decimal of 5 does not round up here, so 12.345 reads 12,34. Text that is no
// number stays as typed. Each entry uses up one pupil's row.
const Tapee TAPEES[] = {
    {"7.5", "7,50"},     {"16", "16,00"},  {"7,5", "7,50"}, {"8.0", "8,00"}, {"0", "0,00"},
    {"12.345", "12,34"}, {"1e1", "10,00"}, {"abc", "abc"},  {"25", "25,00"},  // out of the scale: written so, refused
                                                                              // when saved
};

}  // namespace

TEST(NotesEcriture, une_note_tapee_se_lit_aussitot_comme_la_grille_les_ecrit) {
    parcours::PosteEnseignant poste;
    ASSERT_TRUE(parcours::ouvrir_le_code(*poste.espace, QStringLiteral("notes")));
    auto* ecran = qobject_cast<notes::EcranNotes*>(poste.espace->pages->currentWidget());
    ASSERT_NE(ecran, nullptr);
    notes::PanneauSaisie& saisie = *ecran->saisie;
    ASSERT_TRUE(attendre([&] { return saisie.liste->rowCount() > 0; }));
    int choisie = -1;
    // Clicking a row opens its grid, and the loop stops on the first that fits, leaving that grid
    // open for the typing below. Nine marks each need a pupil not marked absent, so twelve rows
    // leave room for three absences; a longer table of marks needs a higher threshold.
    for (int r = 0; r < saisie.liste->rowCount() && choisie < 0; ++r) {
        cliquer_cellule(saisie.liste, r, 0);
        if (saisie.bouton_enregistrer->isEnabled() && saisie.grille->rowCount() >= 12) choisie = r;
    }
    ASSERT_GE(choisie, 0);
    QTableWidget* grille = saisie.grille;
    // Declared outside the loop so that it only moves down: no mark is typed over an earlier one.
    int rang = 0;
    for (const Tapee& t : TAPEES) {
        SCOPED_TRACE(t.touches);
        while (rang < grille->rowCount() && grille->item(rang, COL_ABSENT)->checkState() == Qt::Checked) ++rang;
        ASSERT_LT(rang, grille->rowCount());
        cliquer_cellule(grille, rang, COL_NOTE);
        // The focus is looked up again for each key, since an editor opening on the cell takes it
        // from the grid.
        for (const char c : std::string(t.touches)) QTest::keyClick(QApplication::focusWidget(), c);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        QApplication::processEvents();
        // Nothing has been saved at this point, so the text read is the grid's own writing of the
        // mark.
        EXPECT_EQ(soutien::texte_de_cellule(grille, rang, COL_NOTE), QString::fromUtf8(t.lue));
        ++rang;
    }
}

namespace {

// `moyenne` arrives as Json so that a number stays a number and a string a string. The class c1
// and the term t1 are the ones the council page is opened on; a card with others would not belong
// to it.
Json carte_du_conseil(const char* id, const char* nom, Json moyenne) {
    return Json{{"id", id},
                {"eleve", std::string("e") + id},
                {"eleve_nom", nom},
                {"rang", 1},
                {"moyenne", moyenne},
                {"decision", "Admis"},
                {"classe", "c1"},
                {"classe_nom", "6e A"},
                {"periode", "t1"},
                {"periode_nom", "Trimestre 1"},
                {"updated_at", "2026-01-02T00:00:00Z"}};
}

}  // namespace

TEST(NotesEcriture, le_conseil_ecrit_chaque_moyenne_avec_deux_decimales) {
    // 8.125 is exact in binary, a true tie between 8,12 and 8,13, and the lower one is expected.
    const std::pair<Json, const char*> cas[] = {
        {Json(14), "14,00"},   {Json(13.62), "13,62"}, {Json("12.5"), "12,50"},
        {Json(15.0), "15,00"}, {Json("9"), "9,00"},    {Json(8.125), "8,12"},
    };
    essai_enregistrement::PosteOuvert poste;
    std::vector<Json> cartes;
    for (std::size_t i = 0; i < std::size(cas); ++i) {
        const std::string id = "b" + std::to_string(i);
        // The number in the name is the case's index, read back from the table further down.
        cartes.push_back(carte_du_conseil(id.c_str(), ("Élève " + std::to_string(i)).c_str(), cas[i].first));
    }
    poste.banc.poser(QStringLiteral("bulletins"), cartes);
    poste.banc.poser(QStringLiteral("periodes"), {Json{{"id", "t1"}, {"verrouillee", false}}});
    ressource::EcranRessource* ecran = poste.ecran(QStringLiteral("bulletins"));
    ASSERT_NE(ecran, nullptr);
    conseil::PageConseil page(ecran, QStringLiteral("c1"), QStringLiteral("t1"));
    ASSERT_EQ(page.tableau->rowCount(), static_cast<int>(std::size(cas)));
    for (int r = 0; r < page.tableau->rowCount(); ++r) {
        const QString nom = soutien::texte_de_cellule(page.tableau, r, conseil::ELEVE);
        // The rows may come in any order, so the case is found by name: "Élève " is six UTF-16
        // units, and mid(6) of "Élève 3" leaves 3.
        const std::size_t i = nom.mid(6).toULongLong();
        SCOPED_TRACE(nom.toStdString());
        EXPECT_EQ(soutien::texte_de_cellule(page.tableau, r, conseil::MOYENNE), QString::fromUtf8(cas[i].second));
    }
}

TEST(NotesEcriture, le_conseil_de_l_instance_ecrit_ses_moyennes_en_francais) {
    soutien::InstanceDemo instance;
    api::client::ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    essai_ressource::Banc banc;
    banc.poser(QStringLiteral("periodes"), client.pages(QStringLiteral("/ressources/periodes/")));
    const std::vector<Json> bulletins = client.pages(QStringLiteral("/ressources/bulletins/"));
    ASSERT_FALSE(bulletins.empty());
    // The instance's own reports are put in the local mirror, from which the list screen is then
    // opened.
    banc.poser(QStringLiteral("bulletins"), bulletins);
    soutien::EspaceOuvert espace(&client, nullptr, banc.miroir.get(), banc.dossier.chemin());
    ressource::EcranRessource* ecran = soutien::ouvrir_la_liste(*espace.e, QStringLiteral("bulletins"));
    ASSERT_NE(ecran, nullptr);
    // Taking class and term from an existing report ensures the page has at least one to show.
    const QString classe = valeurs::texte_de(bulletins.front(), "classe");
    const QString periode = valeurs::texte_de(bulletins.front(), "periode");
    conseil::PageConseil page(ecran, classe, periode);
    ASSERT_GT(page.tableau->rowCount(), 0);
    // Anchored at both ends, so 12.50, 12,5 and 12,500 all fail.
    const QRegularExpression francaise(QStringLiteral("^\\d+,\\d\\d$"));
    int lues = 0;
    for (int r = 0; r < page.tableau->rowCount(); ++r) {
        const QString moyenne = soutien::texte_de_cellule(page.tableau, r, conseil::MOYENNE);
        // A report without an average shows an empty cell, which is allowed; `lues` then keeps the
        // test from passing when every cell is empty.
        if (moyenne.isEmpty()) continue;
        ++lues;
        EXPECT_TRUE(francaise.match(moyenne).hasMatch()) << moyenne.toStdString();
    }
    EXPECT_GT(lues, 0);
}
