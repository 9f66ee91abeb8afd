// CTest label: enseignant_usage_suite
// The banner of a screen as the teacher meets it after a save: « Enregistré. » comes without
// moving anything of the page (what lies under a point of the window stays what it was), over the
// header's title rather than over a control, and goes by itself after its delay; a refusal stays past that delay, and
// leaves with the next click in the page, which lands where it was aimed; a click on the banner closes it. Laid over
// the page, it is opaque.
#include "ui/cadre/journee_banc.h"
#include "ui/enseignant/notes.h"
#include "ui/kit/surimpression.h"
#include "ui/kit/widgets.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <vector>

namespace {

using parcours::attendre;

notes::EcranNotes* ouvrir_les_notes(espace::Espace& e) {
    if (!usage::ouvrir_le_code(e, QStringLiteral("notes"))) return nullptr;
    auto* ecran = qobject_cast<notes::EcranNotes*>(e.pages->currentWidget());
    if (!ecran || !attendre([&] { return ecran->saisie->grille->rowCount() > 0; })) return nullptr;
    QApplication::processEvents();
    return ecran;
}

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

// The centre of a cell of the grid, in the window's coordinates.
QPoint cellule(QTableWidget* grille, int rang, int colonne) {
    const QRect r = grille->visualRect(grille->model()->index(rang, colonne));
    return grille->viewport()->mapTo(grille->window(), r.center());
}

// A mark typed into a cell clicked, taken by Return.
void noter(QTableWidget* grille, int rang, const QString& note) {
    const QRect r = grille->visualRect(grille->model()->index(rang, notes::COL_NOTE));
    QTest::mouseClick(grille->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    for (const QChar c : note) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
}

// What lies under each point of the window.
std::vector<QPointer<QWidget>> dessous(QWidget* fenetre, const std::vector<QPoint>& points) {
    std::vector<QPointer<QWidget>> r;
    for (const QPoint& p : points) r.emplace_back(fenetre->childAt(p));
    return r;
}

}  // namespace

TEST(SuiteBandeau, EnregistreVientSansRienDeplacerEtPartSeul) {
    parcours::PosteEnseignant poste;
    poste.espace->resize(1024, 600);
    QApplication::processEvents();
    notes::EcranNotes* ecran = ouvrir_les_notes(*poste.espace);
    ASSERT_NE(ecran, nullptr);
    notes::PanneauSaisie& saisie = *ecran->saisie;
    ASSERT_TRUE(ouvrir_une_grille_modifiable(saisie));
    QTableWidget* grille = saisie.grille;
    widgets::Bandeau* bandeau = ecran->bandeau;
    ASSERT_TRUE(surimpression::flotte(bandeau));
    QWidget* fenetre = poste.espace.get();

    // The points a person aims at next: the save button, marks of the grid, a row of the list.
    const QRect liste0 = saisie.liste->visualRect(saisie.liste->model()->index(0, 0));
    const std::vector<QPoint> points = {
        saisie.bouton_enregistrer->mapTo(fenetre, saisie.bouton_enregistrer->rect().center()),
        cellule(grille, 0, notes::COL_NOTE), cellule(grille, 1, notes::COL_NOTE),
        cellule(grille, 2, notes::COL_APPRECIATION), saisie.liste->viewport()->mapTo(fenetre, liste0.center())};
    noter(grille, 0, QStringLiteral("14"));
    ASSERT_TRUE(bandeau->isHidden()) << bandeau->texte().toStdString();
    const auto avant = dessous(fenetre, points);
    const QPoint ou_etait_le_bouton = saisie.bouton_enregistrer->mapTo(fenetre, QPoint(0, 0));

    // Saved: the notice shows, nothing moved.
    parcours::cliquer(saisie.bouton_enregistrer);
    ASSERT_TRUE(attendre([&] { return bandeau->isVisible() && bandeau->texte() == QStringLiteral("Enregistré."); }))
        << bandeau->texte().toStdString();
    QElapsedTimer montre;
    montre.start();
    QApplication::processEvents();
    EXPECT_EQ(saisie.bouton_enregistrer->mapTo(fenetre, QPoint(0, 0)), ou_etait_le_bouton);
    const auto apres = dessous(fenetre, points);
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(avant[i]);
        EXPECT_EQ(apres[i].data(), avant[i].data());
    }
    // It lies over the header's title, from its left edge, and over none of the page's controls.
    const QRect tete(ecran->entete->mapTo(fenetre, QPoint(0, 0)), ecran->entete->size());
    const QRect place(bandeau->mapTo(fenetre, QPoint(0, 0)), bandeau->size());
    EXPECT_EQ(place.left(), tete.left());
    EXPECT_TRUE(tete.contains(place)) << place.y() << " " << place.height();
    EXPECT_GT(place.width(), 0);
    for (const QAbstractButton* b : ecran->findChildren<QAbstractButton*>()) {
        if (!b->isVisible()) continue;
        EXPECT_FALSE(QRect(b->mapTo(fenetre, QPoint(0, 0)), b->size()).intersects(place)) << b->text().toStdString();
    }
    // And hides what lies beneath it: its band is opaque (its sentence never reads over fields).
    const QImage vue = bandeau->grab().toImage();
    EXPECT_EQ(vue.pixelColor(2, vue.height() / 2).alpha(), 255);

    // It goes by itself once its delay is over, not before.
    ASSERT_TRUE(attendre([&] { return bandeau->isHidden(); }, 4 * surimpression::DUREE_AVIS_MS));
    EXPECT_GE(montre.elapsed(), surimpression::DUREE_AVIS_MS - 500);
}

TEST(SuiteBandeau, UnRefusResteJusquAuGesteSuivant) {
    parcours::PosteEnseignant poste;
    poste.espace->resize(1024, 600);
    QApplication::processEvents();
    notes::EcranNotes* ecran = ouvrir_les_notes(*poste.espace);
    ASSERT_NE(ecran, nullptr);
    notes::PanneauSaisie& saisie = *ecran->saisie;
    ASSERT_TRUE(ouvrir_une_grille_modifiable(saisie));
    QTableWidget* grille = saisie.grille;
    widgets::Bandeau* bandeau = ecran->bandeau;

    // A mark over the scale: the save is refused in the banner.
    const auto refuser = [&] {
        noter(grille, 0, QStringLiteral("99"));
        parcours::cliquer(saisie.bouton_enregistrer);
        QApplication::processEvents();
        return bandeau->isVisible() && bandeau->ton == QStringLiteral("erreur") &&
               bandeau->texte().contains(QStringLiteral("hors barème"));
    };
    ASSERT_TRUE(refuser()) << bandeau->texte().toStdString();

    // Still there well past a notice's delay.
    QTest::qWait(surimpression::DUREE_AVIS_MS + 1000);
    EXPECT_TRUE(bandeau->isVisible());

    // The next click, on the third pupil's mark: the refusal goes, and the click chose that cell.
    const QRect troisieme = grille->visualRect(grille->model()->index(2, notes::COL_NOTE));
    QTest::mouseClick(grille->viewport(), Qt::LeftButton, Qt::NoModifier, troisieme.center());
    QApplication::processEvents();
    EXPECT_TRUE(bandeau->isHidden());
    EXPECT_EQ(grille->currentRow(), 2);
    EXPECT_EQ(grille->currentColumn(), notes::COL_NOTE);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    // Refused again: a click on the banner closes it, and touches nothing beneath.
    ASSERT_TRUE(refuser()) << bandeau->texte().toStdString();
    QApplication::processEvents();
    const int rang = grille->currentRow();
    parcours::cliquer(bandeau->message());
    QApplication::processEvents();
    EXPECT_TRUE(bandeau->isHidden());
    EXPECT_EQ(grille->currentRow(), rang);
    // What it said is still its text until the screen writes again.
    EXPECT_TRUE(bandeau->texte().contains(QStringLiteral("hors barème")));
}
