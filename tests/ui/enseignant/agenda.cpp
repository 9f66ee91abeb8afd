// CTest label: singe
// Found by the crash hunt (seed 5): a single click on a lesson of the timetable opens its change
// page only once the double-click delay has passed; a person who went to another screen
// meanwhile got the old screen's page over the new one.
#include "ui/cadre/singe.h"

#include "socle/valeurs.h"
#include "soutien/postes_des_commandes.h"
#include "ui/enseignant/calendrier.h"
#include "ui/enseignant/changement.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using essai_commandes::direction;
using essai_commandes::montrer;

namespace {

void tourner(int ms) {
    QDeadlineTimer limite(ms);
    while (!limite.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

calendrier::Agenda* agenda_montre(QWidget& fenetre) {
    for (calendrier::Agenda* a : fenetre.findChildren<calendrier::Agenda*>())
        if (a->isVisible()) return a;
    return nullptr;
}

}  // namespace

TEST(SingeAgenda, un_clic_sur_un_cours_puis_un_autre_ecran_n_ouvre_rien_par_dessus) {
    essai_commandes::Demo& poste = direction();
    auto espace = poste.espace();
    montrer(*espace);
    singe::Singe s(*espace, 1);
    ASSERT_TRUE(s.ouvrir(QStringLiteral("emploi_du_temps")));
    calendrier::Agenda* agenda = agenda_montre(*espace);
    ASSERT_NE(agenda, nullptr);
    // The first painted lesson that has a date (the only ones a single click opens), in this
    // week or, in the holidays, one of the next ones (its "▶" button).
    QPushButton* suivante = nullptr;
    for (QPushButton* b : espace->ecran_courant()->findChildren<QPushButton*>())
        if (b->isVisible() && b->text() == QStringLiteral("▶")) suivante = b;
    ASSERT_NE(suivante, nullptr);
    const calendrier::Bloc* bloc = nullptr;
    for (int semaine = 0; semaine < 6 && !bloc; ++semaine) {
        if (semaine > 0) QTest::mouseClick(suivante, Qt::LeftButton);
        QDeadlineTimer limite(3000);
        while (!bloc && !limite.hasExpired()) {
            tourner(50);
            for (const calendrier::Bloc& b : agenda->blocs)
                if (!bloc && b.creneau && valeurs::champ(*b.creneau, "date").is_string() &&
                    !valeurs::champ(*b.creneau, "date").get<std::string>().empty())
                    bloc = &b;
        }
    }
    ASSERT_NE(bloc, nullptr) << "aucun cours daté dans l'agenda en six semaines";
    // Another group of the rail than the timetable's.
    QString autre;
    for (const espace::GroupeEtEntrees& g : espace->groupes) {
        bool emploi = false;
        for (const menu::Entree& e : g.second) emploi = emploi || e.code == QStringLiteral("emploi_du_temps");
        if (!emploi && autre.isEmpty() && !g.second.isEmpty()) autre = g.first.cle;
    }
    ASSERT_FALSE(autre.isEmpty());
    QPushButton* entree = espace->rail->bouton(autre);
    ASSERT_NE(entree, nullptr);

    QTest::mouseClick(agenda, Qt::LeftButton, Qt::NoModifier, bloc->cadre.center().toPoint());
    QTest::mouseClick(entree, Qt::LeftButton);
    const QString vise = espace->code_courant();
    EXPECT_NE(vise, QStringLiteral("emploi_du_temps"));
    tourner(3 * QApplication::doubleClickInterval());
    EXPECT_EQ(qobject_cast<emploi_souple::PageChangement*>(espace->ecran_courant()), nullptr)
        << "la page de changement du cours s'ouvre par-dessus l'écran " << vise.toStdString();
    EXPECT_EQ(espace->code_courant(), vise);
}
