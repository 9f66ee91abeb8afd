// CTest label: ecrans_usage
// The teacher's grade grid on a school computer's window (1016 x 560), against the demo instance:
// Tab walks the cells one changes, through the appreciations, down the pupils, and the pupil's name
// stays in view beside the cell edited; a mark changed elsewhere meanwhile shows the conflict band
// whole, its sentences readable and its buttons on the Tab path before the grid, the grid still
// showing its first rows but the fifth.
#include "soutien/clavier_souris.h"
#include "ui/enseignant/notes.h"

#include "soutien/banc_des_parcours.h"
#include "ui/kit/base_mesures.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using notes::COL_ABSENT;
using notes::COL_APPRECIATION;
using notes::COL_NOTE;
using parcours::attendre;

using soutien::cliquer_cellule;
inline QString texte(const QTableWidget* t, int r, int c) { return soutien::texte_de_cellule(t, r, c); }

void touche(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { ASSERT_TRUE(soutien::touche_au_clavier(k, m)); }

// The teacher's grades screen at 1016 x 560, « Devoir n° 2 » open in it.
notes::EcranNotes* ouvrir_le_devoir_2(espace::Espace& e) {
    e.resize(petits_ecrans::PETITE_FENETRE);
    petits_ecrans::tourner(50);
    if (!parcours::ouvrir_le_code(e, QStringLiteral("notes"))) return nullptr;
    auto* ecran = qobject_cast<notes::EcranNotes*>(e.pages->currentWidget());
    if (!ecran || !attendre([&] { return ecran->saisie->liste->rowCount() > 0; })) return nullptr;
    notes::PanneauSaisie& saisie = *ecran->saisie;
    for (int r = 0; r < saisie.liste->rowCount(); ++r)
        if (texte(saisie.liste, r, 0).startsWith(QStringLiteral("Devoir n° 2"))) {
            cliquer_cellule(saisie.liste, r, 0);
            if (!attendre([&] { return saisie.grille->rowCount() >= ecran::LIGNES_EN_VUE; })) return nullptr;
            petits_ecrans::tourner(150);
            return ecran;
        }
    return nullptr;
}

using petits_ecrans::NOM_LU;
using petits_ecrans::part_en_vue;

int rang_de(const QTableWidget* grille, const QString& eleve) {
    for (int r = 0; r < grille->rowCount(); ++r)
        if (grille->item(r, 0)->data(notes::ROLE_ELEVE).toString() == eleve) return r;
    return -1;
}

}  // namespace

TEST(GrilleAPetitEcran, LeNomResteEnVuePendantQueTabParcourtLesCellules) {
    parcours::PosteEnseignant poste;
    notes::EcranNotes* ecran = ouvrir_le_devoir_2(*poste.espace);
    ASSERT_NE(ecran, nullptr);
    QTableWidget* grille = ecran->saisie->grille;
    ASSERT_EQ(poste.espace->size(), petits_ecrans::PETITE_FENETRE);

    cliquer_cellule(grille, 0, COL_NOTE);
    // Three stops per pupil (mark, absence, appreciation), over the first pupils.
    int appreciations = 0;
    for (int pas = 0; pas < 3 * ecran::LIGNES_EN_VUE; ++pas) {
        touche(Qt::Key_Tab);
        const QModelIndex ici = grille->currentIndex();
        ASSERT_TRUE(ici.isValid());
        SCOPED_TRACE(pas);
        appreciations += ici.column() == COL_APPRECIATION;
        // The whole name while the grid need not scroll, at least its first letters otherwise.
        const int nom = part_en_vue(grille, 0);
        EXPECT_GE(nom, std::min(NOM_LU, grille->columnWidth(0)))
            << "le nom de « " << texte(grille, ici.row(), 0).toStdString() << " » sort de la vue en colonne "
            << ici.column();
        if (ici.column() == COL_NOTE) {
            EXPECT_EQ(nom, grille->columnWidth(0)) << "sur la note, le nom entier";
        }
        // The cell edited is in view too, whole or from its left edge on.
        const int gauche = grille->columnViewportPosition(ici.column());
        EXPECT_GE(gauche, 0);
        EXPECT_LT(gauche + 40, grille->viewport()->width());
        // The row is in view.
        const QRect ligne = grille->visualRect(ici);
        EXPECT_TRUE(grille->viewport()->rect().contains(QRect(0, ligne.top(), 1, ligne.height())));
    }
    EXPECT_GE(appreciations, ecran::LIGNES_EN_VUE - 1);
    touche(Qt::Key_Escape);
}

TEST(GrilleAPetitEcran, LeBandeauDesConflitsSeLitEtSesBoutonsSontSurLeCheminDeTab) {
    parcours::PosteEnseignant poste;
    notes::EcranNotes* ecran = ouvrir_le_devoir_2(*poste.espace);
    ASSERT_NE(ecran, nullptr);
    notes::PanneauSaisie& saisie = *ecran->saisie;
    QTableWidget* grille = saisie.grille;
    const QString evaluation = saisie.courante;
    QStringList eleves;
    for (int r = 0; r < grille->rowCount() && eleves.size() < 2; ++r)
        if (grille->item(r, COL_ABSENT)->checkState() != Qt::Checked)
            eleves << grille->item(r, 0)->data(notes::ROLE_ELEVE).toString();
    ASSERT_EQ(eleves.size(), 2);
    // The head changes the second pupil's mark while the teacher types his.
    const auto posee = poste.instance.appeler(
        QStringLiteral("POST"), QStringLiteral("/evaluations/") + evaluation + QStringLiteral("/notes/"),
        Json{{"notes", Json::array({Json{{"eleve", json::utf8(eleves[1])},
                                         {"valeur", "18.00"},
                                         {"absent", false},
                                         {"appreciation", "Revu (direction)"}}})}},
        poste.instance.jeton());
    ASSERT_EQ(posee.statut, 200) << posee.corps.toStdString();
    for (const QString& eleve : eleves) {
        cliquer_cellule(grille, rang_de(grille, eleve), COL_NOTE);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6"));
        touche(Qt::Key_Return);
    }
    touche(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(attendre([&] { return saisie.bandeau_conflits->isVisible(); }, 10000));
    petits_ecrans::tourner(150);

    // Readable: every sentence of the band as tall as its text needs, every button whole in view.
    QList<QPushButton*> boutons;
    for (QLabel* l : saisie.bandeau_conflits->findChildren<QLabel*>()) {
        if (!l->isVisible()) continue;
        EXPECT_GE(l->height(), l->heightForWidth(l->width())) << l->text().toStdString();
        EXPECT_EQ(petits_ecrans::en_vue(l), QRect(l->mapTo(l->window(), QPoint()), l->size()))
            << l->text().toStdString();
    }
    for (QPushButton* b : saisie.bandeau_conflits->findChildren<QPushButton*>()) {
        if (!b->isVisible()) continue;
        boutons << b;
        EXPECT_EQ(petits_ecrans::en_vue(b), QRect(b->mapTo(b->window(), QPoint()), b->size()))
            << b->text().toStdString();
    }
    ASSERT_EQ(boutons.size(), 2);
    // The grid below still shows its first rows: all but the last of them beside the band on
    // this window.
    EXPECT_LE(petits_ecrans::lignes_en_vue(ecran).size(), 1)
        << petits_ecrans::lignes_en_vue(ecran).join('\n').toStdString();

    // Tab from the evaluations' list reaches the band's buttons, in order, before the grid.
    cliquer_cellule(saisie.liste, saisie.liste->currentRow(), 0);
    QList<QWidget*> chemin;
    for (int i = 0; i < 30 && QApplication::focusWidget() != grille; ++i) {
        touche(Qt::Key_Tab);
        chemin << QApplication::focusWidget();
    }
    EXPECT_EQ(QApplication::focusWidget(), grille);
    const qsizetype premier = chemin.indexOf(boutons[0]);
    const qsizetype second = chemin.indexOf(boutons[1]);
    EXPECT_GE(premier, 0) << "« " << boutons[0]->text().toStdString() << " » n'est pas sur le chemin de Tab";
    EXPECT_GT(second, premier) << "« " << boutons[1]->text().toStdString() << " »";
    // Its button answers the keyboard: Space on « Garder celle d'ailleurs » settles the conflict.
    QPushButton* ailleurs = nullptr;
    for (QPushButton* b : boutons)
        if (b->text() == notes::GARDER_AILLEURS) ailleurs = b;
    ASSERT_NE(ailleurs, nullptr);
    // (Back from the grid's current cell, one below the last mark typed since Return goes down.)
    for (int i = 0; i < 12 && QApplication::focusWidget() != ailleurs; ++i) touche(Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), ailleurs);
    touche(Qt::Key_Space);
    EXPECT_TRUE(attendre([&] { return !saisie.bandeau_conflits->isVisible(); }, 10000));
}
