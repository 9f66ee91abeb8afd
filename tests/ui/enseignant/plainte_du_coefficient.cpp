// CTest label: entrees_sures
// The new-evaluation page of the grades screen against the demo instance, signed in as its
// demonstration teacher: a coefficient of 0 typed and « Créer » clicked, the server's sentence
// about the coefficient stands under that field (and no other), the page open with what was
// typed; a coefficient put right, the evaluation is created.
#include "grille_lue.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/notes.h"
#include "ui/kit/nombre.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(PlainteDuCoefficient, LaPhraseDuServeurSousLeCoefficient) {
    parcours::PosteEnseignant poste;
    notes::NouvelleEvaluation* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(grille_lue::ouvrir_une_nouvelle_evaluation(poste, page));

    soutien::taper(page->titre_champ, QStringLiteral("Devoir sans poids"));
    soutien::taper(page->coefficient_champ, QStringLiteral("0"));
    int creee = 0;
    QObject::connect(page, &notes::NouvelleEvaluation::creee, page, [&] { ++creee; });
    soutien::cliquer(page->bouton_creer);
    EXPECT_EQ(creee, 0);
    ASSERT_FALSE(page->est_finie());
    QLabel* plainte = page->plaintes.value(QStringLiteral("coefficient"));
    ASSERT_NE(plainte, nullptr);
    EXPECT_TRUE(plainte->isVisible());
    EXPECT_EQ(plainte->text(), QStringLiteral("Un nombre plus grand que 0 et d'au plus 100 est attendu."));
    // Right under the coefficient field.
    EXPECT_EQ(page->corps->indexOf(plainte), page->corps->indexOf(page->coefficient_champ) + 1);
    for (auto it = page->plaintes.cbegin(); it != page->plaintes.cend(); ++it)
        if (it.key() != QLatin1String("coefficient")) {
            EXPECT_FALSE(it.value()->isVisible()) << it.key().toStdString();
        }
    EXPECT_EQ(page->titre_champ->text(), QStringLiteral("Devoir sans poids"));

    // Put right: created, the page done.
    soutien::taper(page->coefficient_champ, QStringLiteral("2"));
    soutien::cliquer(page->bouton_creer);
    EXPECT_EQ(creee, 1);
}
