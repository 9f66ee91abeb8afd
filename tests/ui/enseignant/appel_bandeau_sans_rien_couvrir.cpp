// CTest label: le_maitre_et_sa_classe
// The banner of « Appel » never covers a control, and no click is lost under it: against the demo
// instance signed in as its teacher, at 1016 × 560 and 1366 × 768, the roll call of a day with
// lessons closed by its button while the server is gone leaves its warning up (it stays until the
// next action); meanwhile every control of the page (the choosers, « Jour », « Tous présents »,
// « Clôturer l'appel », the statuses) stands clear of it and is what lies under its own middle;
// the next click, on the class chooser, opens it; « Clôturer l'appel » and « Tous présents »
// clicked under a warning each do what they say.
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/appel.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/widgets.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSize>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using parcours::attendre;
using Poste = parcours::PosteEnseignant;

QRect dans_la_fenetre(const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

// What the widget's parents let show of it (a table's cell scrolled half out of its table shows
// its part within it), in the window's coordinates.
QRect en_vue(const QWidget* w) {
    QRect r = dans_la_fenetre(w);
    for (const QWidget* p = w->parentWidget(); p && p != w->window(); p = p->parentWidget()) r &= dans_la_fenetre(p);
    return r;
}

// The visible controls of the page: buttons, choosers, fields.
QList<QWidget*> commandes(appel::EcranAppel& e) {
    QList<QWidget*> r;
    for (QWidget* w : e.findChildren<QWidget*>()) {
        if (!w->isVisible() || w->width() <= 0 || w->height() <= 0) continue;
        if (e.bandeau == w || e.bandeau->isAncestorOf(w)) continue;
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w))
            r.append(w);
    }
    return r;
}

// Every control clear of the banner, and each the widget under its own middle.
void rien_n_est_couvert(appel::EcranAppel& e) {
    // As the window is drawn: the table has placed the status choosers of its rows.
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_TRUE(e.bandeau->isVisible());
    const QRect bande = dans_la_fenetre(e.bandeau);
    ASSERT_FALSE(bande.isEmpty());
    const QList<QWidget*> liste = commandes(e);
    ASSERT_GE(liste.size(), 5);
    int vues = 0;
    for (QWidget* w : liste) {
        // Only what its parents show of a control is in sight.
        const QRect ici = en_vue(w);
        if (ici.width() < 4 || ici.height() < 4) continue;
        ++vues;
        SCOPED_TRACE(w->metaObject()->className());
        EXPECT_FALSE(ici.intersects(bande)) << ici.x() << "," << ici.y() << " " << ici.width() << "x" << ici.height();
        QWidget* dessous = e.window()->childAt(ici.center());
        EXPECT_TRUE(dessous == w || w->isAncestorOf(dessous))
            << (dessous ? dessous->metaObject()->className() : "rien");
    }
    EXPECT_GE(vues, 5);
}

QComboBox* statut(appel::EcranAppel& e, int rang) {
    return qobject_cast<QComboBox*>(e.tableau->cellWidget(rang, appel::COL_STATUT));
}

bool avertit(const appel::EcranAppel& e) {
    return e.bandeau->isVisible() && e.bandeau->ton == QStringLiteral("alerte") &&
           e.bandeau->texte().startsWith(QStringLiteral("Sans réseau"));
}

}  // namespace

TEST(AppelBandeau, NeCouvreAucuneCommandeEtNePerdAucunClic) {
    for (const QSize taille : {QSize(1016, 560), QSize(1366, 768)}) {
        SCOPED_TRACE(taille.width());
        Poste p;
        p.espace->resize(taille);
        QApplication::processEvents();
        ASSERT_TRUE(parcours::ouvrir_le_code(*p.espace, QStringLiteral("appel")));
        auto* ecran = qobject_cast<appel::EcranAppel*>(p.espace->pages->currentWidget());
        ASSERT_NE(ecran, nullptr);
        ASSERT_TRUE(attendre([&] { return ecran->appel.has_value() || !ecran->bouton_cloturer->toolTip().isEmpty(); }));
        // Back day by day with the arrow of « Jour » to a day with lessons (today may be a holiday).
        QLineEdit* jour = ecran->choix_jour->findChild<QLineEdit*>();
        ASSERT_NE(jour, nullptr);
        QTest::mouseClick(jour, Qt::LeftButton, Qt::NoModifier, QPoint(8, jour->height() / 2));
        for (int i = 0; i < 40 && !(ecran->bouton_cloturer->isEnabled() && ecran->tableau->rowCount() > 1); ++i) {
            const QString avant = ecran->jour();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            ASSERT_TRUE(attendre([&] { return ecran->jour() != avant; }, 5000));
            attendre([&] { return ecran->appel.has_value() || !ecran->bouton_cloturer->toolTip().isEmpty(); }, 5000);
        }
        ASSERT_TRUE(ecran->bouton_cloturer->isEnabled() && ecran->tableau->rowCount() > 1);

        // The server gone; a pupil absent, the roll call closed: kept on the workstation, and said.
        ASSERT_EQ(p.instance.arreter(), 0);
        ASSERT_TRUE(soutien::choisir_au_clavier(statut(*ecran, 0), 2));
        parcours::cliquer(ecran->bouton_cloturer);
        ASSERT_TRUE(attendre([&] { return avertit(*ecran); })) << ecran->bandeau->texte().toStdString();
        ASSERT_EQ(p.file->nombre(), 1);
        rien_n_est_couvert(*ecran);

        // The next click, on the class chooser: it opens (and the warning goes).
        auto* choix = qobject_cast<selecteur::Selecteur*>(ecran->choix_classe_);
        ASSERT_NE(choix, nullptr);
        parcours::cliquer(choix);
        EXPECT_TRUE(attendre([&] { return choix->fenetre() && choix->fenetre()->isVisible(); }, 5000));
        EXPECT_TRUE(ecran->bandeau->isHidden());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
        if (QApplication::activeWindow() != ecran->window()) QApplication::setActiveWindow(ecran->window());

        // Closed again: the warning again. « Clôturer l'appel » clicked under it: the close is
        // made once more (the queued close replaced by a new version), and said again.
        parcours::cliquer(ecran->bouton_cloturer);
        ASSERT_TRUE(attendre([&] { return avertit(*ecran); })) << ecran->bandeau->texte().toStdString();
        ASSERT_EQ(p.file->file().size(), 1u);
        const long long version = p.file->file().front().version;
        rien_n_est_couvert(*ecran);
        parcours::cliquer(ecran->bouton_cloturer);
        ASSERT_EQ(p.file->file().size(), 1u);
        EXPECT_NE(p.file->file().front().version, version);
        ASSERT_TRUE(attendre([&] { return avertit(*ecran); })) << ecran->bandeau->texte().toStdString();

        // « Tous présents » clicked under it: every pupil present.
        rien_n_est_couvert(*ecran);
        parcours::cliquer(ecran->bouton_tous);
        QApplication::processEvents();
        for (int i = 0; i < ecran->tableau->rowCount(); ++i)
            EXPECT_EQ(statut(*ecran, i)->currentData().toString(), QStringLiteral("present")) << i;
    }
}
