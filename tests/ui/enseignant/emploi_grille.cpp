// CTest label: enseignant_usage
// The demo teacher's timetable on a teaching Tuesday, in his whole workspace at 1024×600: it
// opens on his own week (his name first in the teacher chooser, though he may not read the
// teachers' list), the afternoon lesson added at 17:00 comes into view when the grid is scrolled
// with the keyboard, and the month shows each of its weeks.
#include "emploi_poste.h"

#include "regles/emploi/occurrences.h"
#include "soutien/acces/enseignant.h"
#include "ui/enseignant/calendrier.h"

#include <QAbstractScrollArea>
#include <QPushButton>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using essai_emploi_usage::Poste;

// The scroll area right around the agenda.
QAbstractScrollArea* defilement_de(calendrier::Agenda* agenda) {
    for (QWidget* w = agenda->parentWidget(); w; w = w->parentWidget())
        if (auto* s = qobject_cast<QAbstractScrollArea*>(w)) return s;
    return nullptr;
}

// Where a rectangle of the agenda, what of the agenda is visible, and each scroll area's viewport
// lie in the window: what a failure prints.
std::string ou(calendrier::Agenda* agenda, const QRectF& cadre) {
    const auto dire = [&](const QRect& r, QWidget* de) {
        const QPoint o = de->mapTo(de->window(), r.topLeft());
        return QStringLiteral("(%1,%2 %3x%4)").arg(o.x()).arg(o.y()).arg(r.width()).arg(r.height());
    };
    QString t = QStringLiteral("cadre ") + dire(cadre.toAlignedRect(), agenda) + QStringLiteral(" visible ") +
                dire(agenda->visibleRegion().boundingRect(), agenda);
    for (QWidget* w = agenda->parentWidget(); w; w = w->parentWidget())
        if (auto* s = qobject_cast<QAbstractScrollArea*>(w))
            t += QStringLiteral(" vue ") + dire(s->viewport()->rect(), s->viewport()) + QStringLiteral(" barre ") +
                 QString::number(s->verticalScrollBar()->value()) + QLatin1Char('/') +
                 QString::number(s->verticalScrollBar()->maximum());
    t += QStringLiteral(" fenêtre ") + QString::number(agenda->window()->height());
    return t.toStdString();
}

// Whether the whole of `cadre` (in the agenda's coordinates) is on screen: inside every scroll
// area and the window, but for the corner the workspace's floating button covers above every
// screen.
bool a_l_ecran(calendrier::Agenda* agenda, const QRectF& cadre) {
    QRegion r(cadre.toAlignedRect().adjusted(1, 1, -1, -1));
    if (r.isEmpty()) return false;
    if (auto* e = qobject_cast<espace::Espace*>(agenda->window());
        e && e->pages && e->pages->flottant && e->pages->flottant->isVisible()) {
        QWidget* f = e->pages->flottant;
        r -= QRegion(QRect(agenda->mapFrom(agenda->window(), f->mapTo(agenda->window(), QPoint(0, 0))), f->size()));
    }
    return (agenda->visibleRegion() & r) == r;
}

// The painted block of the lesson added at 17:00 this week, after the screen painted; null when
// none.
const calendrier::Bloc* bloc_de_17h(calendrier::Agenda* agenda) {
    agenda->repaint();
    for (const calendrier::Bloc& b : agenda->blocs)
        if (valeurs::texte_ou_vide(*b.creneau, "heure_debut").startsWith(QStringLiteral("17:00")) &&
            valeurs::texte_ou_vide(*b.creneau, "statut") == occurrences::AJOUTE)
            return &b;
    return nullptr;
}

}  // namespace

TEST(EmploiGrille, LEnseignantOuvreSaSemaineEtAtteintLeCoursDe17hAuClavier) {
    Poste p = essai_emploi_usage::enseignant();
    ASSERT_FALSE(p.enseignant_id().isEmpty());
    emploi::EcranEmploiDuTemps* e = p.emploi_du_temps();
    ASSERT_NE(e, nullptr);

    // His own name, first after "everybody", chosen: the agenda shows his week.
    EXPECT_GE(e->choix_enseignant->count(), 2);
    EXPECT_EQ(e->choix_enseignant->itemData(1).toString(), p.enseignant_id());
    EXPECT_EQ(e->choix_enseignant->currentIndex(), 1);
    EXPECT_EQ(e->choix_enseignant->currentText(), p.enseignant_nom());
    EXPECT_EQ(essai::acces(e)._filtre(), (std::map<QString, QString>{{"enseignant", p.enseignant_id()}}));
    EXPECT_TRUE(e->entete->sous_titre->text().startsWith(p.enseignant_nom() + " · "))
        << e->entete->sous_titre->text().toStdString();

    // The lesson added at 17:00 is painted this week, below the room of a small window.
    const calendrier::Bloc* bloc = bloc_de_17h(e->agenda);
    ASSERT_NE(bloc, nullptr);
    EXPECT_FALSE(a_l_ecran(e->agenda, bloc->cadre));
    // The grid reaches past its end: every hour that holds a lesson.
    EXPECT_LE(e->agenda->heure_min, 7);
    EXPECT_GE(e->agenda->heure_max, 18);

    // A click on the grid, then Page Down until it shows (a few presses at most).
    QAbstractScrollArea* defilement = defilement_de(e->agenda);
    ASSERT_NE(defilement, nullptr);
    QTest::mouseClick(e->agenda, Qt::LeftButton, Qt::NoModifier, QPoint(calendrier::LARGEUR_HEURES / 2, 40));
    QApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    for (int fois = 0; fois < 8 && !a_l_ecran(e->agenda, bloc_de_17h(e->agenda)->cadre); ++fois) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        QApplication::processEvents();
    }
    bloc = bloc_de_17h(e->agenda);
    ASSERT_NE(bloc, nullptr);
    EXPECT_TRUE(a_l_ecran(e->agenda, bloc->cadre)) << ou(e->agenda, bloc->cadre);
}

TEST(EmploiGrille, LeMoisMontreChacuneDeSesSemaines) {
    Poste p = essai_emploi_usage::enseignant();
    emploi::EcranEmploiDuTemps* e = p.emploi_du_temps();
    ASSERT_NE(e, nullptr);
    QPushButton* mois = nullptr;
    for (const auto& [code, b] : e->boutons_mode)
        if (code == QLatin1String("mois")) mois = b;
    ASSERT_NE(mois, nullptr);
    parcours::cliquer(mois);
    QApplication::processEvents();
    ASSERT_EQ(e->agenda->mode, "mois");
    // The weeks that hold a day of the month, Monday first.
    const QDate premier(e->agenda->reference.year(), e->agenda->reference.month(), 1);
    const QDate dernier = premier.addDays(premier.daysInMonth() - 1);
    const int semaines = static_cast<int>(calendrier::lundi_de(premier).daysTo(calendrier::lundi_de(dernier)) / 7) + 1;
    const QRectF derniere(0, calendrier::HAUTEUR_ENTETE + calendrier::HAUTEUR_SEMAINE_MOIS * (semaines - 1),
                          e->agenda->width(), calendrier::HAUTEUR_SEMAINE_MOIS);
    EXPECT_GE(e->agenda->height(), static_cast<int>(derniere.bottom()));
    // The last week comes into view with the keyboard.
    QTest::mouseClick(e->agenda, Qt::LeftButton, Qt::NoModifier, QPoint(10, calendrier::HAUTEUR_ENTETE / 2));
    QApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    for (int fois = 0; fois < 8 && !a_l_ecran(e->agenda, derniere); ++fois) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        QApplication::processEvents();
    }
    EXPECT_TRUE(a_l_ecran(e->agenda, derniere)) << semaines << " semaines " << ou(e->agenda, derniere);
}
