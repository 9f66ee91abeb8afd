// CTest label: petits_ecrans
// The teacher's grade grid beside its list of evaluations, against the demo instance, at the two
// window sizes of a school computer and a laptop: the list never scrolls sideways and keeps every
// title whole, what it leaves out still read on a title's hover; the grid keeps its pupils' names,
// marks and absences whole in view; on the laptop the list still shows its types and dates.
#include "ui/kit/base_mesures.h"

#include "stockage/config.h"
#include "ui/enseignant/notes.h"
#include "ui/kit/tableau.h"

#include <QScrollBar>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace petits_ecrans;

namespace {

// Whether the cell's text is drawn whole inside the table's viewport, scrolled as it is now.
bool entiere_en_vue(QTableWidget* t, int rang, int colonne) {
    const QTableWidgetItem* item = t->item(rang, colonne);
    if (!item || t->isColumnHidden(colonne)) return false;
    const QFont police = item->data(Qt::FontRole).isValid() ? item->font() : t->font();
    const int gauche = t->columnViewportPosition(colonne);
    return !tableau::texte_coupe(item->text(), police, t->columnWidth(colonne)) && gauche >= 0 &&
           gauche + t->columnWidth(colonne) <= t->viewport()->width();
}

struct Cas {
    QSize fenetre;
    bool types_et_dates;  // whether the list shows its types and dates
};

}  // namespace

TEST(GrilleDeNotesEtroite, LaListeTientEtLaGrilleGardeNomsNotesEtAbsences) {
    soutien::InstanceDemo instance;
    essai::Poste poste(instance);
    Fenetre& f = entrer(poste, config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
    espace::Espace* e = poste.espace();
    ASSERT_NE(e, nullptr);
    for (const Cas& cas : {Cas{PETITE_FENETRE, false}, Cas{GRANDE_FENETRE, true}}) {
        SCOPED_TRACE(cas.fenetre.width());
        f.resize(cas.fenetre);
        tourner(100);
        ASSERT_TRUE(ouvrir(*e, QStringLiteral("notes")));
        auto* ecran = qobject_cast<notes::EcranNotes*>(e->ecran_courant());
        ASSERT_NE(ecran, nullptr);
        QTableWidget* liste = ecran->saisie->liste;
        QTableWidget* grille = ecran->saisie->grille;
        ASSERT_TRUE(attendre([&] { return grille->rowCount() >= ecran::LIGNES_EN_VUE && liste->rowCount() >= 2; }));
        tourner(150);

        EXPECT_FALSE(liste->horizontalScrollBar()->isVisible());
        EXPECT_EQ(!liste->isColumnHidden(1), cas.types_et_dates) << "Type";
        EXPECT_EQ(!liste->isColumnHidden(2), cas.types_et_dates) << "Date";
        for (int r = 0; r < liste->rowCount(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_TRUE(entiere_en_vue(liste, r, 0)) << liste->item(r, 0)->text().toStdString();
            // The type and the date of an evaluation read on its title's hover, shown or not.
            QTableWidgetItem* titre = liste->item(r, 0);
            const QRect cellule = liste->visualRect(liste->model()->index(r, 0));
            QHelpEvent survol(QEvent::ToolTip, cellule.center(), liste->viewport()->mapToGlobal(cellule.center()));
            QApplication::sendEvent(liste->viewport(), &survol);
            EXPECT_TRUE(QToolTip::isVisible());
            const QString bulle = QToolTip::text();
            QToolTip::hideText();
            EXPECT_TRUE(bulle.contains(titre->text())) << bulle.toStdString();
            for (int c : {1, 2}) EXPECT_TRUE(bulle.contains(liste->item(r, c)->text())) << bulle.toStdString();
        }
        // Every pupil's name, mark and absence of the first rows whole in view, before any
        // sideways scroll.
        EXPECT_EQ(grille->horizontalScrollBar()->value(), 0);
        for (int r = 0; r < ecran::LIGNES_EN_VUE; ++r)
            for (int c : {0, notes::COL_NOTE})
                EXPECT_TRUE(entiere_en_vue(grille, r, c))
                    << r << "," << c << " « " << grille->item(r, c)->text().toStdString() << " »";
        const int absent = grille->columnViewportPosition(notes::COL_ABSENT);
        EXPECT_GE(grille->columnWidth(notes::COL_ABSENT), tableau::largeur_de_l_entete(grille, notes::COL_ABSENT));
        EXPECT_LE(absent + grille->columnWidth(notes::COL_ABSENT), grille->viewport()->width());
    }
}
