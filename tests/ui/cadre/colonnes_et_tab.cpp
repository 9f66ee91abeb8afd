// CTest label: petits_ecrans
// Lists at 1016 x 560, against the demo instance: a table that scrolls sideways keeps each column
// as wide as its content needs (within the bound) instead of cutting its cells; the subtitle keeps
// its room beside the header's selectors; Tab goes from the search box straight to the table.
#include "ui/cadre/espace.h"
#include "ui/kit/base_mesures.h"

#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "ui/kit/tableau.h"

#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using petits_ecrans::attendre;
using petits_ecrans::tourner;

// The room the header's subtitle keeps at least, when its text is longer.
constexpr int PLANCHER_SOUS_TITRE = 150;

struct Bureau {
    parcours::Poste poste;
    Bureau() {
        poste.e->resize(petits_ecrans::PETITE_FENETRE);
        tourner(120);
    }
    espace::Espace& e() { return *poste.e; }
    // The screen of `code`, opened through the rail and the panel, its table filled.
    ecran::EcranMetier* ouvrir(const QString& code) {
        if (!petits_ecrans::ouvrir(e(), code)) return nullptr;
        auto* ecran = qobject_cast<ecran::EcranMetier*>(e().ecran_courant());
        if (!ecran) return nullptr;
        attendre([&] {
            auto* t = qobject_cast<QTableView*>(ecran->tableau_principal());
            return t && t->model()->rowCount() > 0;
        });
        tourner(150);
        return ecran;
    }
};

}  // namespace

// Wide lists: they scroll sideways at 1016 x 560, and no column is narrower than its content
// (capped at the bound) or its header: the cells read whole.
TEST(PetitsEcransColonnes, UneTableQuiDefileDeCoteGardeSesColonnesEntieres) {
    Bureau b;
    for (const QString& code : {QStringLiteral("r:encaissements"), QStringLiteral("r:ecoles")}) {
        SCOPED_TRACE(code.toStdString());
        ecran::EcranMetier* ecran = b.ouvrir(code);
        ASSERT_NE(ecran, nullptr);
        auto* t = qobject_cast<QTableView*>(ecran->tableau_principal());
        ASSERT_NE(t, nullptr);
        ASSERT_GT(t->model()->rowCount(), 0);
        ASSERT_TRUE(t->horizontalScrollBar()->isVisible()) << "la liste tient dans la fenêtre : rien à vérifier";
        int coupees = 0;
        for (int c = 0; c < t->model()->columnCount(); ++c) {
            if (t->isColumnHidden(c)) continue;
            const int besoin = std::min(tableau::largeur_du_contenu(t, c).first, tableau::LARGEUR_MAX);
            EXPECT_GE(t->columnWidth(c), std::max(besoin, tableau::largeur_de_l_entete(t, c)))
                << t->model()->headerData(c, Qt::Horizontal).toString().toStdString();
            for (int r = 0; r < std::min(t->model()->rowCount(), 20); ++r) {
                const QModelIndex item = t->model()->index(r, c);
                const QString ecrit = soutien::texte_de_cellule(t, r, c);
                if (ecrit.isEmpty() || item.data(tableau::ROLE_TON).isValid()) continue;
                const QFont police =
                    item.data(Qt::FontRole).isValid() ? item.data(Qt::FontRole).value<QFont>() : t->font();
                const int texte = QFontMetrics(police).horizontalAdvance(ecrit) + tableau::MARGE_COLONNE;
                if (texte <= tableau::LARGEUR_MAX && tableau::texte_coupe(ecrit, police, t->columnWidth(c))) ++coupees;
            }
        }
        EXPECT_EQ(coupees, 0) << "des cellules coupées alors que la table défile de côté";
    }
}

// The subtitle keeps its room beside the school and year selectors: whole, or at least its floor.
TEST(PetitsEcransColonnes, LeSousTitreGardeSaPlaceAcoteDesSelecteurs) {
    Bureau b;
    int vus = 0;
    // Screens whose header has room to give: the selectors beside the subtitle are wider than they
    // must be.
    for (const QString& code : {QStringLiteral("configuration"), QStringLiteral("notes"), QStringLiteral("r:eleves"),
                                QStringLiteral("r:encaissements")}) {
        SCOPED_TRACE(code.toStdString());
        ASSERT_TRUE(petits_ecrans::ouvrir(b.e(), code));
        auto* ecran = qobject_cast<ecran::EcranMetier*>(b.e().ecran_courant());
        ASSERT_NE(ecran, nullptr);
        tourner(100);
        widgets::EtiquetteElidee* s = ecran->entete->sous_titre;
        if (!s->isVisible() || s->text().isEmpty()) continue;
        ++vus;
        const int entier = s->fontMetrics().horizontalAdvance(s->text());
        EXPECT_GE(s->contentsRect().width(), std::min(entier, PLANCHER_SOUS_TITRE))
            << s->text().toStdString() << " : " << s->contentsRect().width() << " px";
        EXPECT_LE(s->mapTo(s->window(), QPoint(s->width(), 0)).x(), b.e().window()->width());
        // Whatever is cut reads whole on hover.
        if (s->coupe()) {
            EXPECT_EQ(s->toolTip(), s->text());
        }
    }
    EXPECT_GT(vus, 2);
}

// From the search box, Tab goes to the table, before the buttons of the bar and of the header.
TEST(PetitsEcransColonnes, TabVaDeLaRechercheAuTableau) {
    Bureau b;
    for (const QString& code : {QStringLiteral("r:eleves"), QStringLiteral("r:encaissements"),
                                QStringLiteral("r:ecoles"), QStringLiteral("r:parents")}) {
        SCOPED_TRACE(code.toStdString());
        ecran::EcranMetier* ecran = b.ouvrir(code);
        ASSERT_NE(ecran, nullptr);
        QLineEdit* recherche = ecran->champ_de_recherche();
        ASSERT_NE(recherche, nullptr);
        ASSERT_TRUE(recherche->isVisible());
        QTest::mouseClick(recherche, Qt::LeftButton);
        tourner(20);
        ASSERT_EQ(parcours::clavier(), recherche);
        QTest::keyClick(recherche, Qt::Key_Tab);
        tourner(20);
        EXPECT_EQ(parcours::clavier(), ecran->tableau_principal())
            << petits_ecrans::nom(parcours::clavier()).toStdString();
    }
}
