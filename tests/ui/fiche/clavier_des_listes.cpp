// CTest label: ecrans_usage
// Lists and the sign-in by the keyboard, against the demo instance: a list reached by Tab shows
// its current row, the first, at once; ↓ and ↑ move from it and Return opens the row chosen; a
// search that leaves one row, then Tab and Return, opens that row's record. On the sign-in screen,
// Return in the identifier with both fields filled signs in, and with the password empty goes on
// to the password.
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/poste_du_compte.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/ressource/ressource.h"

#include <QItemSelectionModel>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace parcours;

namespace {

// The rows chosen in the table, in order.
QList<int> choisies(const QTableView* t) {
    QList<int> rangs;
    for (const QModelIndex& i : t->selectionModel()->selectedRows()) rangs << i.row();
    std::sort(rangs.begin(), rangs.end());
    return rangs;
}

// The row's text in the first shown column of the table.
QString texte_de_la_ligne(const QTableView* t, int rang) {
    for (int c = 0; c < t->model()->columnCount(); ++c)
        if (!t->isColumnHidden(c) && !soutien::texte_de_cellule(t, rang, c).isEmpty())
            return soutien::texte_de_cellule(t, rang, c);
    return {};
}

}  // namespace

TEST(ListeAuClavier, TabMontreLaPremiereLigneEtLesFlechesEtEntreePartentDElle) {
    Poste poste;
    espace::Espace& e = *poste.e;
    e.resize(1366, 768);
    auto* eleves = liste_par_le_rail(e, QStringLiteral("r:eleves"), 3);
    ASSERT_NE(eleves, nullptr);
    auto* t = eleves->tableau;

    // From the search field, Tab reaches the list: its first row is chosen and seen.
    cliquer(eleves->recherche);
    ASSERT_TRUE(tabuler_jusqu_a(t));
    EXPECT_EQ(choisies(t), QList<int>{0});
    EXPECT_EQ(t->currentIndex().row(), 0);
    // ↓ goes to the second row, ↑ back to the first, ↑ again stays there.
    struct Pas {
        int touche;
        int rang;
    };
    for (const Pas& pas :
         {Pas{Qt::Key_Down, 1}, Pas{Qt::Key_Down, 2}, Pas{Qt::Key_Up, 1}, Pas{Qt::Key_Up, 0}, Pas{Qt::Key_Up, 0}}) {
        QTest::keyClick(clavier(), pas.touche);
        EXPECT_EQ(choisies(t), QList<int>{pas.rang}) << pas.touche;
    }
    // Shift+Tab back, Tab again: the row chosen is kept.
    QTest::keyClick(clavier(), Qt::Key_Down);
    QTest::keyClick(clavier(), Qt::Key_Backtab);
    ASSERT_NE(clavier(), t);
    ASSERT_TRUE(tabuler_jusqu_a(t));
    EXPECT_EQ(choisies(t), QList<int>{1});

    // A search that leaves one pupil: Tab to the list and Return opens his record.
    const QString nom = sans_accents(texte_de_la_ligne(t, 3));
    ASSERT_FALSE(nom.isEmpty());
    cliquer(eleves->recherche);
    QTest::keyClicks(eleves->recherche, nom);
    ASSERT_TRUE(attendre([&] {
        int montrees = 0;
        for (int r = 0; r < t->rowCount(); ++r) montrees += !t->isRowHidden(r);
        return montrees == 1;
    })) << nom.toStdString();
    ASSERT_TRUE(tabuler_jusqu_a(t));
    EXPECT_EQ(choisies(t).size(), 1);
    QTest::keyClick(clavier(), Qt::Key_Return);
    fiche::FicheEleve* f = nullptr;
    EXPECT_TRUE(attendre([&] { return (f = qobject_cast<fiche::FicheEleve*>(e.ecran_courant())) != nullptr; }))
        << "Entrée sur la seule ligne restée n'ouvre pas la fiche";
}

// Return in the identifier field, for each state of the password field.
TEST(ConnexionAuClavier, EntreeDansLIdentifiantConnecteQuandLesDeuxChampsSontRemplis) {
    soutien::InstanceDemo instance(essai::petite_ecole());
    struct Cas {
        bool mot_de_passe_tape;
        bool connecte;  // the code screen follows
    };
    for (const Cas& cas : {Cas{false, false}, Cas{true, true}}) {
        SCOPED_TRACE(cas.mot_de_passe_tape);
        essai::Poste poste(instance);
        Fenetre& f = poste.ouvrir();
        auto* ecran = essai::page<ui::connexion::EcranConnexion>(f);
        ASSERT_NE(ecran, nullptr);
        QApplication::setActiveWindow(&f);
        soutien::taper(ecran->mot_de_passe, cas.mot_de_passe_tape ? poste.mot_de_passe : QString());
        soutien::taper(ecran->identifiant, poste.identifiant);
        ASSERT_TRUE(ecran->identifiant->hasFocus());
        QTest::keyClick(ecran->identifiant, Qt::Key_Return);
        essai::laisser_passer();
        if (cas.connecte) {
            EXPECT_TRUE(soutien::attendre([&] { return essai::page<ui::verrou::EcranVerrou>(f) != nullptr; }, 60000))
                << poste.message_de_connexion().toStdString();
        } else {
            EXPECT_NE(essai::page<ui::connexion::EcranConnexion>(f), nullptr);
            EXPECT_TRUE(ecran->mot_de_passe->hasFocus());
            EXPECT_TRUE(ecran->message->text().isEmpty()) << ecran->message->text().toStdString();
        }
    }
}
