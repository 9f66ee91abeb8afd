// CTest label: grande_ecole_sans_delai
// The whole school's week, moved through by the keys of a person on the visible screen: a week
// reached is laid out once, however often the window paints it again afterwards; a week never
// seen shows the lessons it was unfolded with and keeps them whole for a return to it. The
// agenda reads a lesson's time the same whether it is plain digits or any other text.
#include "api/annees.h"
#include "api/client.h"
#include "socle/valeurs.h"
#include "soutien/acces/enseignant.h"
#include "soutien/instance_demo.h"
#include "soutien/jours_de_classe.h"
#include "soutien/ressource_sur_miroir.h"
#include "soutien/selecteur_clavier.h"
#include "synchro/synchro.h"
#include "ui/enseignant/calendrier.h"
#include "ui/enseignant/emploi.h"

#include "emploi_de_toute_l_ecole.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <map>

namespace {

using essai_emploi::bouton_du_mode;

// A key on a button, as a person presses it: the button takes the focus, then the space bar.
void appuyer(QPushButton* bouton) {
    bouton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(bouton, Qt::Key_Space);
}

}  // namespace

TEST(AgendaSemaineUneFois, UneSemaineAtteinteEstDisposeeUneFoisEtGardeeEntiere) {
    essai_emploi::EmploiDeTouteLEcole ecole;
    ASSERT_NO_FATAL_FAILURE(ecole.ouvrir());
    emploi::EcranEmploiDuTemps& e = *ecole.ecran;
    soutien::prendre(essai::acces(e)._choix_classe(), 0, &e);
    appuyer(bouton_du_mode(e, "semaine"));
    ASSERT_FALSE(e.agenda->creneaux.empty());

    std::map<QDate, std::vector<Json>> montrees;  // each week's lessons as first shown
    const auto peindre = [&] {
        e.agenda->repaint();
        QCoreApplication::processEvents();
    };
    peindre();
    montrees[e.reference] = e.agenda->creneaux;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const int depliees = e.semaines_depliees, grilles = e.agenda->grilles_peintes;
        appuyer(e.bouton_suivant);
        EXPECT_EQ(e.semaines_depliees - depliees, 1);
        // The week's own paint, at the height its hours give it: on a busy machine the key's wait
        // lets the window paint the new week before the scroll area gives it that height.
        QCoreApplication::processEvents();
        for (QSize taille; taille != e.agenda->size();) {
            taille = e.agenda->size();
            peindre();
        }
        const int disposees = e.agenda->grilles_peintes;
        EXPECT_GE(disposees - grilles, 1);
        EXPECT_FALSE(e.agenda->blocs.empty());
        // Painted again and again (a veil, a scroll, an exposure): nothing laid out again.
        for (int k = 0; k < 4; ++k) peindre();
        e.agenda->update(QRect(0, 0, 40, 40));
        QCoreApplication::processEvents();
        EXPECT_EQ(e.agenda->grilles_peintes, disposees);
        EXPECT_FALSE(e.agenda->blocs.empty());
        montrees[e.reference] = e.agenda->creneaux;
    }
    // Back over the weeks seen, then forward again: each shows what it showed, nothing unfolded.
    const int depliees = e.semaines_depliees;
    for (int i = 0; i < 3; ++i) {
        appuyer(e.bouton_precedent);
        EXPECT_EQ(e.agenda->creneaux, montrees.at(e.reference));
    }
    for (int i = 0; i < 3; ++i) {
        appuyer(e.bouton_suivant);
        EXPECT_EQ(e.agenda->creneaux, montrees.at(e.reference));
    }
    EXPECT_EQ(e.semaines_depliees, depliees);
}

TEST(AgendaSemaineUneFois, UneHeureSeLitDeMemeEnChiffresOuEnTexte) {
    struct Cas {
        Json valeur;
        std::optional<QTime> attendue;
    };
    const std::vector<Cas> cas = {
        {Json("08:30"), QTime(8, 30)},
        {Json("8:30"), QTime(8, 30)},
        {Json("08:30:00"), QTime(8, 30)},
        {Json("23:59"), QTime(23, 59)},
        {Json("0:0"), QTime(0, 0)},
        {Json("7:5"), QTime(7, 5)},
        {Json("8:3:0"), QTime(8, 3)},
        {Json(" 8:30"), QTime(8, 30)},
        {Json("08 :30"), QTime(8, 3)},
        {Json("25:00"), std::nullopt},
        {Json("08:60"), std::nullopt},
        {Json("8h30"), std::nullopt},
        {Json(":30"), std::nullopt},
        {Json("8:"), std::nullopt},
        {Json("0830"), std::nullopt},
        {Json("00008:30"), std::nullopt},
        {Json("12345"), std::nullopt},
        {Json(""), QTime(0, 0)},
        {Json(), QTime(0, 0)},
        {Json("+8:30"), QTime(8, 30)},
        {Json(830), std::nullopt},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.valeur.dump());
        EXPECT_EQ(calendrier::_heure(c.valeur), c.attendue);
    }
}
