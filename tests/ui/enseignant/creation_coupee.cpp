// CTest label: rien_en_vol_par_les_ecrans
// An evaluation created while every answer of the server is cut on its way back (the server makes
// it, its answer never arrives): « Nouvelle évaluation » by Ctrl+N on the grades screen, its title
// typed, « Créer » clicked. The page says the evaluation is kept on this workstation and will be
// confirmed, never that creating one needs the network; « Créer » again keeps one write; the
// answers back, the workspace sends what waits by itself and the server holds one evaluation of
// that title.
#include "grille_lue.h"

#include "socle/valeurs.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/lignes_de_l_instance.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/notes.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// The evaluations of that title on the server, read page after page by the instance's account.
int evaluations_du_titre(parcours::PosteEnseignant& p, const QString& titre) {
    int n = 0;
    for (const Json& e : soutien::toutes_les_lignes(p.instance, QStringLiteral("evaluations")))
        if (valeurs::texte_ou_vide(e, "titre") == titre) ++n;
    return n;
}

}  // namespace

TEST(CreationCoupee, UneEvaluationDontLaReponseEstCoupeeEstGardeeEtConfirmeeUneFois) {
    parcours::PosteEnseignant poste;
    notes::NouvelleEvaluation* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(grille_lue::ouvrir_une_nouvelle_evaluation(poste, page));
    const QString titre = QStringLiteral("Devoir coupé ") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(6);
    soutien::taper(page->titre_champ, titre);
    ASSERT_EQ(poste.file->nombre(), 0);
    ASSERT_EQ(evaluations_du_titre(poste, titre), 0);

    int creee = 0;
    QObject::connect(page, &notes::NouvelleEvaluation::creee, page, [&] { ++creee; });
    poste.instance.poser_pannes(0, 0.0, 1.0);
    for (int fois = 0; fois < 2; ++fois) {
        SCOPED_TRACE(fois);
        soutien::cliquer(page->bouton_creer);
        QApplication::processEvents();
        EXPECT_EQ(creee, 0);
        ASSERT_FALSE(page->est_finie());
        ASSERT_NE(page->bandeau, nullptr);
        EXPECT_EQ(page->bandeau->texte(), notes::CREATION_SANS_REPONSE);
        EXPECT_FALSE(page->bandeau->texte().contains(QStringLiteral("demande le réseau")));
        EXPECT_EQ(poste.file->nombre(), 1);
    }
    poste.instance.poser_pannes(0, 0.0, 0.0);
    // The server made it all the same, once, whether or not the replay went yet.
    EXPECT_EQ(evaluations_du_titre(poste, titre), 1);
    ASSERT_TRUE(parcours::attendre([&] { return poste.file->nombre() == 0; }, 120000))
        << poste.espace->barre->texte().toStdString();
    EXPECT_EQ(evaluations_du_titre(poste, titre), 1);
    EXPECT_TRUE(poste.file->rejets().empty());
}
