// CTest label: enseignant_usage_suite
// The grades screen on a 1024×600 screen, as the teacher meets it: every mark drawn whole, three
// evaluations in view, the choosers' texts whole, « Enregistrer les notes » clear of the floating
// search button; Tab walks the cells one changes, never a name or a matricule; the wheel over the
// tab bar leaves « Saisie » on show.
#include "soutien/clavier_souris.h"
#include "ui/cadre/journee_banc.h"
#include "ui/enseignant/moyennes.h"
#include "ui/enseignant/notes.h"
#include "ui/enseignant/trio.h"
#include "ui/kit/modale.h"
#include "ui/kit/selecteur.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using parcours::attendre;

notes::EcranNotes* ouvrir_les_notes(espace::Espace& e) {
    if (!usage::ouvrir_le_code(e, QStringLiteral("notes"))) return nullptr;
    auto* ecran = qobject_cast<notes::EcranNotes*>(e.pages->currentWidget());
    if (!ecran || !attendre([&] { return ecran->saisie->grille->rowCount() > 0; })) return nullptr;
    QApplication::processEvents();
    return ecran;
}

// The rectangle of `w` in its window's coordinates, cut to what its ancestors let show.
QRect visible_dans_la_fenetre(const QWidget* w) {
    QRect r = w->rect();
    for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget()) {
        r = r.translated(p->pos()).intersected(p->parentWidget()->rect());
    }
    return r;
}

// Whether the whole of `w` shows on screen: nothing of it cut by a scroll area or its window.
bool tout_entier(const QWidget* w) { return w->isVisible() && visible_dans_la_fenetre(w).size() == w->size(); }

// Whether the text of the cell is drawn whole: its column holds it and lies inside the viewport.
bool cellule_entiere(const QTableWidget* t, int r, int c) {
    const QTableWidgetItem* item = t->item(r, c);
    if (!item) return false;
    QFont police = t->font();
    if (const QVariant f = item->data(Qt::FontRole); f.isValid()) police = f.value<QFont>();
    const int marges = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1);
    const int voulu = QFontMetrics(police).horizontalAdvance(item->text()) + marges;
    const int gauche = t->columnViewportPosition(c);
    return voulu <= t->columnWidth(c) && gauche >= 0 && gauche + t->columnWidth(c) <= t->viewport()->width();
}

// Whether a chooser's current text fits its field, as the combo box draws it.
bool texte_entier(const QComboBox* choix) {
    QStyleOptionComboBox option;
    option.initFrom(choix);
    option.editable = choix->isEditable();
    const QRect champ =
        choix->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, choix);
    return choix->fontMetrics().horizontalAdvance(choix->currentText()) <= champ.width();
}

}  // namespace

TEST(SuiteNotes, A1024Sur600ToutSeLitEntier) {
    parcours::PosteEnseignant poste;
    poste.espace->resize(1024, 600);
    QApplication::processEvents();
    notes::EcranNotes* ecran = ouvrir_les_notes(*poste.espace);
    ASSERT_NE(ecran, nullptr);
    notes::PanneauSaisie& saisie = *ecran->saisie;
    // The distribution card is drawn a moment after the grid.
    QTest::qWait(600);
    // The body needs no sideways scrolling.
    EXPECT_FALSE(ecran->defilement->horizontalScrollBar()->isVisible())
        << ecran->contenu->minimumSizeHint().width() << " px asked in " << ecran->defilement->viewport()->width();

    // Every mark whole.
    QTableWidget* grille = saisie.grille;
    int notees = 0;
    for (int r = 0; r < grille->rowCount(); ++r) {
        if (soutien::texte_de_cellule(grille, r, notes::COL_NOTE).isEmpty()) continue;
        ++notees;
        EXPECT_TRUE(cellule_entiere(grille, r, notes::COL_NOTE))
            << "row " << r << " « " << soutien::texte_de_cellule(grille, r, notes::COL_NOTE).toStdString() << " » in "
            << grille->columnWidth(notes::COL_NOTE) << " px from " << grille->columnViewportPosition(notes::COL_NOTE)
            << " in " << grille->viewport()->width();
    }
    EXPECT_GT(notees, 0);

    // Three evaluations in view, each row whole, no sideways bar.
    QTableWidget* liste = saisie.liste;
    ASSERT_GE(liste->rowCount(), 1);
    const int hauteur = liste->rowHeight(0);
    EXPECT_GE(liste->viewport()->height(), 3 * hauteur) << liste->viewport()->height() << " px for rows of " << hauteur;
    EXPECT_FALSE(liste->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(tout_entier(liste));

    // The choosers' texts whole.
    for (QComboBox* choix : {static_cast<QComboBox*>(ecran->trio->choix_classe),
                             static_cast<QComboBox*>(ecran->trio->choix_matiere), ecran->trio->choix_periode}) {
        SCOPED_TRACE(choix->currentText().toStdString());
        EXPECT_TRUE(texte_entier(choix)) << choix->width() << " px";
        EXPECT_TRUE(tout_entier(choix));
    }

    // « Enregistrer les notes » whole and clear of the floating button.
    QWidget* fenetre = poste.espace.get();
    const QRect bouton(saisie.bouton_enregistrer->mapTo(fenetre, QPoint(0, 0)), saisie.bouton_enregistrer->size());
    const QRect flottant(poste.espace->bouton_flottant->mapTo(fenetre, QPoint(0, 0)),
                         poste.espace->bouton_flottant->size());
    EXPECT_TRUE(tout_entier(saisie.bouton_enregistrer));
    EXPECT_FALSE(bouton.intersects(flottant)) << bouton.x() << "," << bouton.y() << " " << bouton.width() << "×"
                                              << bouton.height() << " / " << flottant.x() << "," << flottant.y();

    // « Moyennes », chosen by a click on its tab: the floating button covers no average.
    QTabBar* barre = ecran->onglets->tabBar();
    QTest::mouseClick(barre, Qt::LeftButton, Qt::NoModifier, barre->tabRect(1).center());
    ASSERT_EQ(ecran->onglets->currentIndex(), 1);
    auto* moyennes_ = ecran->moyennes->tableau;
    ASSERT_TRUE(attendre([&] { return moyennes_->rowCount() > 0; }));
    QApplication::processEvents();
    const QRect table(moyennes_->mapTo(fenetre, QPoint(0, 0)), moyennes_->size());
    EXPECT_FALSE(table.intersects(flottant)) << table.right() << " / " << flottant.x();
}

namespace {

// The first evaluation of the list whose grid takes marks, opened by a click on its row.
bool ouvrir_une_grille_modifiable(notes::PanneauSaisie& saisie) {
    for (int r = 0; r < saisie.liste->rowCount(); ++r) {
        const QRect rect = saisie.liste->visualRect(saisie.liste->model()->index(r, 0));
        QTest::mouseClick(saisie.liste->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QApplication::processEvents();
        if (saisie.bouton_enregistrer->isEnabled() && saisie.grille->rowCount() >= 4) return true;
    }
    return false;
}

void taper(const QString& texte) {
    for (const QChar c : texte) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

}  // namespace

TEST(SuiteNotes, TabNeSArreteNiSurLeNomNiSurLeMatriculeEtLaMoletteNeChangePasDOnglet) {
    parcours::PosteEnseignant poste;
    notes::EcranNotes* ecran = ouvrir_les_notes(*poste.espace);
    ASSERT_NE(ecran, nullptr);
    notes::PanneauSaisie& saisie = *ecran->saisie;
    ASSERT_TRUE(ouvrir_une_grille_modifiable(saisie));
    QTableWidget* grille = saisie.grille;
    const int n = grille->rowCount();

    // A click on the first mark; Tab goes to the absence, the appreciation, then straight to the
    // next pupil's mark, never on his name or matricule.
    const QRect premiere = grille->visualRect(grille->model()->index(0, notes::COL_NOTE));
    QTest::mouseClick(grille->viewport(), Qt::LeftButton, Qt::NoModifier, premiere.center());
    const QStringList tapees = {QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("15")};
    for (int r = 0; r < tapees.size(); ++r) {
        SCOPED_TRACE(r);
        ASSERT_EQ(grille->currentRow(), r);
        ASSERT_EQ(grille->currentColumn(), notes::COL_NOTE);
        taper(tapees.at(r));
        const std::pair<int, int> arrets[] = {
            {r, notes::COL_ABSENT}, {r, notes::COL_APPRECIATION}, {r + 1, notes::COL_NOTE}};
        for (const auto& [rang, colonne] : arrets) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QApplication::processEvents();
            EXPECT_EQ(grille->currentRow(), rang);
            EXPECT_EQ(grille->currentColumn(), colonne);
        }
    }
    // Each mark taken, written as the grid writes marks.
    for (int r = 0; r < tapees.size(); ++r)
        EXPECT_EQ(soutien::texte_de_cellule(grille, r, notes::COL_NOTE), tapees.at(r) + QStringLiteral(",00"))
            << "row " << r;

    // Shift+Tab from a mark goes back to the pupil before's appreciation.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QApplication::processEvents();
    EXPECT_EQ(grille->currentRow(), 2);
    EXPECT_EQ(grille->currentColumn(), notes::COL_APPRECIATION);

    // From the last pupil's appreciation, Tab leaves the grid.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);  // the open editor closes
    grille->scrollTo(grille->model()->index(n - 1, notes::COL_APPRECIATION));
    const QRect derniere = grille->visualRect(grille->model()->index(n - 1, notes::COL_APPRECIATION));
    QTest::mouseClick(grille->viewport(), Qt::LeftButton, Qt::NoModifier, derniere.center());
    ASSERT_EQ(grille->currentRow(), n - 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && focus != grille && !grille->isAncestorOf(focus));

    // The wheel over the tab bar leaves « Saisie » on show.
    ASSERT_EQ(ecran->onglets->currentIndex(), 0);
    ASSERT_TRUE(parcours::tourner_la_molette(ecran->onglets->tabBar()));
    EXPECT_EQ(ecran->onglets->currentIndex(), 0);
}

namespace {

// The new-evaluation page on show, not yet done with; null when none.
notes::NouvelleEvaluation* page_montree(QWidget& fenetre) {
    for (notes::NouvelleEvaluation* p : fenetre.findChildren<notes::NouvelleEvaluation*>())
        if (p->isVisible() && !p->est_finie()) return p;
    return nullptr;
}

}  // namespace

TEST(SuiteNotes, EchapSurNouvelleEvaluationDemandeAvantDeJeterEtLaDateSeTape) {
    parcours::PosteEnseignant poste;
    notes::EcranNotes* ecran = ouvrir_les_notes(*poste.espace);
    ASSERT_NE(ecran, nullptr);
    int questions = 0;
    int reponse = QDialog::Rejected;
    modale::Guichet g;
    g.executer = [&](QDialog&) {
        ++questions;
        return reponse;
    };
    modale::GuichetTemporaire guichet(g);

    // Nothing typed: Escape closes the page without a word.
    parcours::cliquer(ecran->saisie->bouton_nouvelle);
    QPointer<notes::NouvelleEvaluation> vide = page_montree(*poste.espace);
    ASSERT_TRUE(vide);
    QTest::keyClick(parcours::clavier(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(questions, 0);
    EXPECT_TRUE(vide.isNull() || vide->est_finie());

    // A title typed, and a date typed after a click into the field.
    parcours::cliquer(ecran->saisie->bouton_nouvelle);
    QPointer<notes::NouvelleEvaluation> page = page_montree(*poste.espace);
    ASSERT_TRUE(page);
    parcours::cliquer(page->titre_champ);
    QTest::keyClicks(page->titre_champ, QStringLiteral("Devoir 3"));
    // The click lands where a person's does: on the field's text, at its first digits.
    QLineEdit* texte_de_la_date = page->date_champ->findChild<QLineEdit*>();
    ASSERT_NE(texte_de_la_date, nullptr);
    parcours::cliquer(texte_de_la_date, QPoint(8, texte_de_la_date->height() / 2));
    QTest::keyClicks(parcours::clavier(), QStringLiteral("15032027"));
    EXPECT_EQ(page->date_champ->date(), QDate(2027, 3, 15));

    // Escape asks; « Annuler » keeps the page and what was typed.
    parcours::cliquer(page->titre_champ);
    QTest::keyClick(parcours::clavier(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(questions, 1);
    ASSERT_TRUE(page && !page->est_finie());
    EXPECT_EQ(page->titre_champ->text(), QStringLiteral("Devoir 3"));

    // Asked again and confirmed: the page goes.
    reponse = QDialog::Accepted;
    QTest::keyClick(parcours::clavier(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE(page.isNull() || page->est_finie());
}

TEST(SuiteNotes, ApresLeRejeuNiLeBandeauNiLaLigneNAttendentPlus) {
    parcours::PosteEnseignant poste;
    notes::EcranNotes* ecran = ouvrir_les_notes(*poste.espace);
    ASSERT_NE(ecran, nullptr);
    notes::PanneauSaisie& saisie = *ecran->saisie;
    ASSERT_TRUE(ouvrir_une_grille_modifiable(saisie));
    QTableWidget* grille = saisie.grille;
    const auto sauver_hors_ligne = [&](int rang, const QString& note) {
        const QRect cellule = grille->visualRect(grille->model()->index(rang, notes::COL_NOTE));
        QTest::mouseClick(grille->viewport(), Qt::LeftButton, Qt::NoModifier, cellule.center());
        taper(note);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        parcours::cliquer(saisie.bouton_enregistrer);
        return attendre([&] { return poste.file->nombre() == 1; });
    };
    const auto renvoyer = [&] {
        poste.instance.redemarrer();
        if (!attendre([&] { return poste.espace->bouton_synchro->isEnabled(); })) return false;
        parcours::cliquer(poste.espace->bouton_synchro);
        return attendre([&] { return poste.file->nombre() == 0 && poste.espace->bouton_synchro->isEnabled(); });
    };

    // Saved offline, replayed while the grid is on show: the orange banner goes with the line.
    ASSERT_EQ(poste.instance.arreter(), 0);
    ASSERT_TRUE(sauver_hors_ligne(0, QStringLiteral("11")));
    ASSERT_TRUE(ecran->bandeau->isVisible());
    ASSERT_TRUE(saisie.entete->text().contains(notes::EN_ATTENTE));
    ASSERT_TRUE(renvoyer());
    EXPECT_TRUE(attendre([&] { return !saisie.entete->text().contains(notes::EN_ATTENTE); }, 5000));
    EXPECT_FALSE(ecran->bandeau->isVisible()) << ecran->bandeau->texte().toStdString();

    // Saved offline again, replayed while another screen is shown: back on the grades, nothing waits.
    ASSERT_EQ(poste.instance.arreter(), 0);
    ASSERT_TRUE(sauver_hors_ligne(1, QStringLiteral("9")));
    ASSERT_TRUE(saisie.entete->text().contains(notes::EN_ATTENTE));
    ASSERT_TRUE(usage::ouvrir_le_code(*poste.espace, QStringLiteral("classes")));
    ASSERT_TRUE(renvoyer());
    ASSERT_TRUE(usage::ouvrir_le_code(*poste.espace, QStringLiteral("notes")));
    ASSERT_EQ(poste.espace->pages->currentWidget(), ecran);
    EXPECT_TRUE(attendre([&] { return !saisie.entete->text().contains(notes::EN_ATTENTE); }, 5000))
        << saisie.entete->text().toStdString();
    EXPECT_EQ(soutien::texte_de_cellule(grille, 0, notes::COL_NOTE), QStringLiteral("11,00"));
    EXPECT_EQ(soutien::texte_de_cellule(grille, 1, notes::COL_NOTE), QStringLiteral("9,00"));
}
