// CTest label: fenetre_fluide
// F5 on the whole school's week of the timetable reads the slots again but, when nothing they are
// made of changed, unfolds no week and keeps the legend's rows as they were laid out; a slot
// changed in the mirror unfolds the week again, and the agenda shows the change.
#include "emploi_f5.h"
#include "socle/valeurs.h"
#include "ui/enseignant/emploi.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

namespace {

// The legend's labels shown now.
QList<QPointer<QLabel>> rangees(emploi::EcranEmploiDuTemps& e) {
    QList<QPointer<QLabel>> l;
    if (auto* defilement = e.legende->findChild<QScrollArea*>())
        for (QLabel* r : defilement->widget()->findChildren<QLabel*>())
            if (!r->isHidden()) l << r;
    return l;
}

}  // namespace

TEST(EmploiF5, UnF5SansChangementNeDeplieRien) {
    parcours::Poste poste;
    espace::Espace& e = *poste.e;
    // Everybody, by the week, on a week that has lessons.
    auto* ecran = emploi_f5::semaine_de_l_ecole(e);
    ASSERT_TRUE(ecran) << "the head's workspace opens the agenda of the slots, on a week that has lessons";
    QApplication::processEvents();

    // F5, nothing changed: no week unfolded, the same lessons, the legend's rows kept.
    const int depliees = ecran->semaines_depliees;
    const std::vector<Json> montres = ecran->agenda->creneaux;
    const QList<QPointer<QLabel>> avant = rangees(*ecran);
    ASSERT_FALSE(avant.isEmpty());
    for (int fois = 0; fois < 2; ++fois) {
        SCOPED_TRACE(fois);
        ASSERT_TRUE(emploi_f5::actualiser(e, *ecran));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ecran->semaines_depliees, depliees);
        EXPECT_EQ(ecran->agenda->creneaux, montres);
        EXPECT_EQ(rangees(*ecran), avant);
    }

    // One slot of the week ends later in the mirror: F5 unfolds the week again and shows it.
    const std::optional<Json> original = emploi_f5::changer_la_salle(poste, montres.front(), "Salle du F5");
    ASSERT_TRUE(original) << montres.front().dump();
    ASSERT_TRUE(emploi_f5::actualiser(e, *ecran));
    EXPECT_EQ(ecran->semaines_depliees, depliees + 1);
    bool vu = false;
    for (const Json& c : ecran->agenda->creneaux)
        vu = vu || valeurs::texte_de(c, "salle") == QStringLiteral("Salle du F5");
    EXPECT_TRUE(vu);
    poste.demo.miroir->poser(QStringLiteral("creneaux"), std::vector<Json>{*original});
    ASSERT_TRUE(emploi_f5::actualiser(e, *ecran));
    EXPECT_EQ(ecran->semaines_depliees, depliees + 2);
}
