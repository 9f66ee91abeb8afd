// CTest label: fenetre_fluide
// F5 on the whole school's week of the timetable reads the slots again but, when nothing they are
// made of changed, unfolds no week and keeps the legend's rows as they were laid out; a slot
// changed in the mirror unfolds the week again, and the agenda shows the change.
#include "socle/valeurs.h"
#include "soutien/acces/enseignant.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/espace_ouvert.h"
#include "soutien/selecteur_clavier.h"
#include "ui/enseignant/calendrier.h"
#include "ui/enseignant/emploi.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

namespace {

QPushButton* bouton_du_mode(emploi::EcranEmploiDuTemps& e, const QString& mode) {
    for (const auto& [code, b] : e.boutons_mode)
        if (code == mode) return b;
    return nullptr;
}

// The legend's labels shown now.
QList<QPointer<QLabel>> rangees(emploi::EcranEmploiDuTemps& e) {
    QList<QPointer<QLabel>> l;
    if (auto* defilement = e.legende->findChild<QScrollArea*>())
        for (QLabel* r : defilement->widget()->findChildren<QLabel*>())
            if (!r->isHidden()) l << r;
    return l;
}

// F5 where the keyboard is, then the load waited for.
bool actualiser(espace::Espace& e, emploi::EcranEmploiDuTemps& ecran) {
    const int redessins = ecran.redessins;
    QTest::keyClick(parcours::clavier() ? parcours::clavier() : &e, Qt::Key_F5);
    return parcours::attendre([&] { return !ecran.en_chargement() && ecran.redessins > redessins; });
}

}  // namespace

TEST(EmploiF5, UnF5SansChangementNeDeplieRien) {
    parcours::Poste poste;
    espace::Espace& e = *poste.e;
    auto* ecran = soutien::ouvrir_du_menu<emploi::EcranEmploiDuTemps>(e, QStringLiteral("emploi_du_temps"));
    ASSERT_TRUE(ecran) << "the head's workspace opens the agenda of the slots";
    // Everybody, by the week, on a week that has lessons.
    soutien::prendre(essai::acces(*ecran)._choix_classe(), 0, ecran);
    QTest::mouseClick(bouton_du_mode(*ecran, QStringLiteral("semaine")), Qt::LeftButton);
    for (int i = 0; i < 12 && ecran->agenda->creneaux.empty(); ++i)
        QTest::mouseClick(ecran->bouton_suivant, Qt::LeftButton);
    ASSERT_FALSE(ecran->agenda->creneaux.empty());
    QApplication::processEvents();

    // F5, nothing changed: no week unfolded, the same lessons, the legend's rows kept.
    const int depliees = ecran->semaines_depliees;
    const std::vector<Json> montres = ecran->agenda->creneaux;
    const QList<QPointer<QLabel>> avant = rangees(*ecran);
    ASSERT_FALSE(avant.isEmpty());
    for (int fois = 0; fois < 2; ++fois) {
        SCOPED_TRACE(fois);
        ASSERT_TRUE(actualiser(e, *ecran));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ecran->semaines_depliees, depliees);
        EXPECT_EQ(ecran->agenda->creneaux, montres);
        EXPECT_EQ(rangees(*ecran), avant);
    }

    // One slot of the week ends later in the mirror: F5 unfolds the week again and shows it.
    const QString id = valeurs::texte_de(montres.front(), "creneau").isEmpty()
                           ? valeurs::texte_de(montres.front(), "id")
                           : valeurs::texte_de(montres.front(), "creneau");
    std::optional<Json> creneau = poste.demo.miroir->lire(QStringLiteral("creneaux"), id);
    ASSERT_TRUE(creneau) << id.toStdString();
    const Json original = *creneau;
    (*creneau)["salle"] = "Salle du F5";
    poste.demo.miroir->poser(QStringLiteral("creneaux"), std::vector<Json>{*creneau});
    ASSERT_TRUE(actualiser(e, *ecran));
    EXPECT_EQ(ecran->semaines_depliees, depliees + 1);
    bool vu = false;
    for (const Json& c : ecran->agenda->creneaux)
        vu = vu || valeurs::texte_de(c, "salle") == QStringLiteral("Salle du F5");
    EXPECT_TRUE(vu);
    poste.demo.miroir->poser(QStringLiteral("creneaux"), std::vector<Json>{original});
    ASSERT_TRUE(actualiser(e, *ecran));
    EXPECT_EQ(ecran->semaines_depliees, depliees + 2);
}
