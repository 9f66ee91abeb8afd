// CTest label: rien_ne_se_perd
// « Nouvelle évaluation » opens with the keyboard in « Intitulé », against the demo instance,
// signed in as its teacher: the button clicked on the grades screen, the first keys typed write
// the title.
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/notes.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(NouvelleEvaluationFocus, LesPremieresTouchesEcriventLIntitule) {
    parcours::PosteEnseignant p;
    ASSERT_TRUE(parcours::ouvrir_du_volet(*p.espace, QStringLiteral("Notes")));
    auto* ecran = qobject_cast<notes::EcranNotes*>(p.espace->ecran_courant());
    ASSERT_NE(ecran, nullptr);
    QPushButton* bouton = ecran->saisie->bouton_nouvelle;
    ASSERT_TRUE(parcours::attendre([&] { return bouton->isVisible() && bouton->isEnabled(); }));
    soutien::cliquer(bouton);
    notes::NouvelleEvaluation* page = nullptr;
    ASSERT_TRUE(parcours::attendre([&] {
        for (auto* n : p.espace->findChildren<notes::NouvelleEvaluation*>())
            if (n->isVisible() && !n->est_finie()) page = n;
        return page != nullptr;
    }));
    EXPECT_EQ(QApplication::focusWidget(), page->titre_champ);
    QWidget* clavier = QApplication::focusWidget();
    ASSERT_NE(clavier, nullptr);
    QTest::keyClicks(clavier, QStringLiteral("Interrogation 3"));
    EXPECT_EQ(page->titre_champ->text(), QStringLiteral("Interrogation 3"));
}
