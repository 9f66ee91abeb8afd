// CTest label: petits_ecrans
// What comes first on a short screen, against the demo instance: the overview of the pupils list
// folds itself at 1016 x 560 and unfolds on a tall window until the person chooses, then keeps his
// choice on this workstation; the unpaid list (whose charts have no fold) puts its charts below
// the table there; a row reached by the keyboard is scrolled into view and Return opens that one;
// the column headers show whole, a telephone number whole, a cut cell its whole text on hover.
#include "ui/kit/base_mesures.h"

#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "ui/etablissement/impayes.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/ressource/ressource.h"

#include <QHelpEvent>
#include <QTableWidget>
#include <QToolTip>
#include <gtest/gtest.h>

#include <memory>

namespace {

using petits_ecrans::attendre;
using petits_ecrans::en_vue;
using petits_ecrans::tourner;

// The workspace of the demo school's head with the overview's choices kept in a folder of its own.
struct Bureau {
    soutien::DossierTemporaire reglages;
    std::unique_ptr<parcours::Poste> poste;
    Bureau() {
        // The demo school pulled first: its own folder of settings is set as it starts.
        essai_commandes::direction();
        ressource::poser_le_dossier_de_configuration(reglages.chemin());
        nouveau();
    }
    ~Bureau() {
        poste.reset();
        ressource::poser_le_dossier_de_configuration(essai_commandes::direction().dossier.chemin());
    }
    // A new workspace on the same workstation (what it kept stays).
    void nouveau() {
        poste.reset();
        poste = std::make_unique<parcours::Poste>();
        taille(petits_ecrans::PETITE_FENETRE);
    }
    espace::Espace& e() { return *poste->e; }
    void taille(QSize s) {
        poste->e->resize(s);
        tourner(120);
    }
};

ressource::EcranRessource* eleves(espace::Espace& e) {
    if (!petits_ecrans::ouvrir(e, QStringLiteral("r:eleves"))) return nullptr;
    auto* ecran = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
    if (ecran) attendre([&] { return ecran->tableau->rowCount() >= ecran::LIGNES_EN_VUE; });
    tourner(120);
    return ecran;
}

bool deplie(const ressource::EcranRessource* ecran) {
    return ecran->bouton_graphique->isChecked() && ecran->carte_graphique->isVisible();
}

}  // namespace

// Until the person chooses, the height decides; once he has pressed « Vue d'ensemble », his choice
// holds at every height and in the next workspace.
TEST(HauteurVueDEnsemble, LaHauteurDecideJusquAuChoixDeLaPersonne) {
    Bureau b;
    ressource::EcranRessource* ecran = eleves(b.e());
    ASSERT_NE(ecran, nullptr);
    ASSERT_NE(ecran->bouton_graphique, nullptr);
    EXPECT_FALSE(deplie(ecran)) << "à 1016 x 560 la vue d'ensemble est repliée";
    EXPECT_TRUE(petits_ecrans::lignes_en_vue(ecran).isEmpty())
        << petits_ecrans::lignes_en_vue(ecran).join(QStringLiteral("; ")).toStdString();
    b.taille({1366, 1060});
    EXPECT_TRUE(deplie(ecran)) << "sur une fenêtre haute elle se déplie d'elle-même";
    EXPECT_TRUE(petits_ecrans::lignes_en_vue(ecran).isEmpty());
    b.taille(petits_ecrans::PETITE_FENETRE);
    EXPECT_FALSE(deplie(ecran));
    EXPECT_FALSE(ressource::vue_d_ensemble_choisie(QStringLiteral("eleves")).has_value())
        << "un pliage par la hauteur n'est pas un choix";

    // The person unfolds it on the short window: it stays so, the table's rows below it.
    QTest::mouseClick(ecran->bouton_graphique, Qt::LeftButton);
    tourner(120);
    EXPECT_TRUE(deplie(ecran));
    b.taille({1366, 1060});
    b.taille(petits_ecrans::PETITE_FENETRE);
    EXPECT_TRUE(deplie(ecran));
    EXPECT_EQ(ressource::vue_d_ensemble_choisie(QStringLiteral("eleves")), std::optional<bool>(true));

    // The next workspace opens it unfolded, even short; folded by the person, it stays folded tall.
    b.nouveau();
    ecran = eleves(b.e());
    ASSERT_NE(ecran, nullptr);
    EXPECT_TRUE(deplie(ecran));
    QTest::mouseClick(ecran->bouton_graphique, Qt::LeftButton);
    tourner(120);
    EXPECT_FALSE(deplie(ecran));
    b.taille({1366, 1060});
    EXPECT_FALSE(deplie(ecran));
    EXPECT_EQ(ressource::vue_d_ensemble_choisie(QStringLiteral("eleves")), std::optional<bool>(false));
}

// The unpaid list's charts have no fold: on the short window they go under the table, above it
// again on a tall one.
TEST(HauteurVueDEnsemble, LesGraphiquesDesImpayesPassentSousLeTableau) {
    Bureau b;
    ASSERT_TRUE(petits_ecrans::ouvrir(b.e(), QStringLiteral("impayes")));
    auto* ecran = qobject_cast<ui::etablissement::EcranImpayes*>(b.e().ecran_courant());
    ASSERT_NE(ecran, nullptr);
    ASSERT_TRUE(attendre([&] { return ecran->tableau->rowCount() > 0 && ecran->zone_graphiques->isVisible(); }));
    tourner(150);
    const auto dessous = [&] {
        return ecran->corps->indexOf(ecran->zone_graphiques) > ecran->corps->indexOf(ecran->tableau);
    };
    EXPECT_TRUE(dessous());
    EXPECT_TRUE(petits_ecrans::lignes_en_vue(ecran).isEmpty())
        << petits_ecrans::lignes_en_vue(ecran).join(QStringLiteral("; ")).toStdString();
    b.taille({1366, 1300});
    EXPECT_FALSE(dessous());
    EXPECT_TRUE(petits_ecrans::lignes_en_vue(ecran).isEmpty());
    b.taille(petits_ecrans::PETITE_FENETRE);
    EXPECT_TRUE(dessous());
}

// Tab from the search into the table, then ↓: every row the keyboard reaches is in view, and
// Return opens the record of that very row.
TEST(HauteurClavier, UneLigneAtteinteAuClavierEstEnVue) {
    Bureau b;
    ressource::EcranRessource* ecran = eleves(b.e());
    ASSERT_NE(ecran, nullptr);
    // The overview unfolded by the person: the table starts below the first screen.
    if (!ecran->bouton_graphique->isChecked()) QTest::mouseClick(ecran->bouton_graphique, Qt::LeftButton);
    tourner(150);
    ASSERT_TRUE(deplie(ecran));
    auto* t = ecran->tableau;
    ASSERT_FALSE(en_vue(t->viewport()).contains(QRect(t->viewport()->mapTo(t->window(), QPoint(0, 0)), QSize(4, 60))))
        << "le tableau commence déjà sur le premier écran : rien à faire défiler";
    QTest::mouseClick(ecran->recherche, Qt::LeftButton);
    ASSERT_TRUE(parcours::tabuler_jusqu_a(t)) << petits_ecrans::nom(parcours::clavier()).toStdString();
    const auto ligne_en_vue = [&] {
        const QModelIndex i = t->currentIndex();
        if (!i.isValid()) return false;
        const QRect r = t->visualRect(i);
        return en_vue(t->viewport())
            .contains(QRect(t->viewport()->mapTo(t->window(), r.topLeft()), QSize(4, r.height())));
    };
    tourner(50);
    EXPECT_TRUE(ligne_en_vue()) << "la ligne où Tab est entré";
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(t, Qt::Key_Down);
        tourner(20);
        EXPECT_TRUE(ligne_en_vue()) << "après " << i + 1 << " flèches";
    }
    const int rang = t->currentIndex().row();
    ASSERT_GE(rang, 0);
    QStringList cellules;
    for (int c = 0; c < t->columnCount(); ++c) cellules << soutien::texte_de_cellule(t, rang, c);
    QTest::keyClick(t, Qt::Key_Return);
    fiche::FicheEleve* f = nullptr;
    ASSERT_TRUE(attendre([&] {
        f = qobject_cast<fiche::FicheEleve*>(b.e().ecran_courant());
        return f && !f->nom->text().isEmpty();
    }));
    EXPECT_TRUE(cellules.join(QLatin1Char(' ')).contains(f->nom->text()))
        << f->nom->text().toStdString() << " / " << cellules.join(QStringLiteral(" | ")).toStdString();
    f->reject();
}

// No header of these lists is cut, at 1016 x 560 nor at 1366 x 768; at 1366 x 768 the telephones
// of « Familles » and « Personnel » read whole; a cell cut short shows its whole text when the
// mouse rests on it.
TEST(HauteurColonnes, EntetesEntiersTelephonesEntiersCellulesAuSurvol) {
    Bureau b;
    for (const QSize taille : {petits_ecrans::PETITE_FENETRE, petits_ecrans::GRANDE_FENETRE}) {
        b.taille(taille);
        for (const QString& code : {QStringLiteral("r:encaissements"), QStringLiteral("r:parents"),
                                    QStringLiteral("r:personnel"), QStringLiteral("r:eleves")}) {
            SCOPED_TRACE(code.toStdString() + " " + std::to_string(taille.width()));
            ASSERT_TRUE(petits_ecrans::ouvrir(b.e(), code));
            QTableView* t = petits_ecrans::tableau_de(b.e().ecran_courant());
            ASSERT_NE(t, nullptr);
            ASSERT_TRUE(attendre([&] { return t->model()->rowCount() > 0; }));
            tourner(150);
            const QStringList entetes = petits_ecrans::textes_coupes(t);
            EXPECT_TRUE(entetes.isEmpty()) << entetes.join(QStringLiteral("\n")).toStdString();
            if (taille != petits_ecrans::GRANDE_FENETRE) continue;
            int telephones = 0;
            for (int c = 0; c < t->model()->columnCount(); ++c) {
                const QString titre = t->model()->headerData(c, Qt::Horizontal).toString();
                if (!titre.contains(QStringLiteral("TÉLÉPHONE"))) continue;
                for (int r = 0; r < t->model()->rowCount() && r < 30; ++r) {
                    const QModelIndex i = t->model()->index(r, c);
                    const QString texte = i.data().toString();
                    const QFont police =
                        i.data(Qt::FontRole).isValid() ? i.data(Qt::FontRole).value<QFont>() : t->font();
                    EXPECT_FALSE(tableau::texte_coupe(texte, police, t->columnWidth(c)))
                        << texte.toStdString() << " : " << t->columnWidth(c) << " px, "
                        << QFontMetrics(police).horizontalAdvance(texte) << " px de texte, table de "
                        << t->viewport()->width() << " px, main " << t->property("regle_a_la_main").toBool();
                    ++telephones;
                }
            }
            if (code == QLatin1String("r:parents") || code == QLatin1String("r:personnel")) {
                EXPECT_GT(telephones, 0);
            }
        }
    }
    b.taille(petits_ecrans::PETITE_FENETRE);
    ASSERT_TRUE(petits_ecrans::ouvrir(b.e(), QStringLiteral("r:eleves")));
    // A cell cut short: the mouse resting on it shows the whole text.
    QTableView* t = petits_ecrans::tableau_de(b.e().ecran_courant());
    bool vu = false;
    for (int r = 0; r < t->model()->rowCount() && !vu; ++r) {
        for (int c = 0; c < t->model()->columnCount() && !vu; ++c) {
            const QModelIndex i = t->model()->index(r, c);
            const QString texte = i.data().toString();
            if (t->isColumnHidden(c) || texte.isEmpty() || !i.data(tableau::ROLE_TON).toString().isEmpty()) continue;
            const QFont police = i.data(Qt::FontRole).isValid() ? i.data(Qt::FontRole).value<QFont>() : t->font();
            if (!tableau::texte_coupe(texte, police, t->columnWidth(c))) continue;
            const QRect ou = t->visualRect(i);
            if (!t->viewport()->rect().contains(ou.center())) continue;
            QHelpEvent survol(QEvent::ToolTip, ou.center(), t->viewport()->mapToGlobal(ou.center()));
            QApplication::sendEvent(t->viewport(), &survol);
            EXPECT_EQ(QToolTip::text(), texte);
            vu = true;
        }
    }
    if (!vu) {
        GTEST_SKIP() << "aucune cellule coupée à cette taille";
    }
    QToolTip::hideText();
}
