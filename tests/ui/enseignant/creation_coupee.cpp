// CTest label: rien_en_vol_par_les_ecrans
// An evaluation created while every answer of the server is cut on its way back (the server makes
// it, its answer never arrives): « Nouvelle évaluation » by Ctrl+N on the grades screen, its title
// typed, « Créer » clicked. The page says the evaluation is kept on this workstation and will be
// confirmed, never that creating one needs the network; « Créer » again keeps one write; the
// answers back, the workspace sends what waits by itself and the server holds one evaluation of
// that title.
#include "socle/valeurs.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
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
    const QString jeton = p.instance.jeton();
    int n = 0;
    QString chemin = QStringLiteral("/ressources/evaluations/?taille=1000");
    while (!chemin.isEmpty()) {
        const Json page = p.instance.appeler(QStringLiteral("GET"), chemin, nullptr, jeton).json;
        chemin.clear();
        if (!page.is_object() || !page.contains("results")) break;
        for (const Json& e : page["results"])
            if (valeurs::texte_ou_vide(e, "titre") == titre) ++n;
        const QString suivante = valeurs::texte_ou_vide(page, "next");
        if (const qsizetype ou = suivante.indexOf(QStringLiteral("/api/v1/")); ou >= 0) chemin = suivante.mid(ou + 7);
    }
    return n;
}

}  // namespace

TEST(CreationCoupee, UneEvaluationDontLaReponseEstCoupeeEstGardeeEtConfirmeeUneFois) {
    parcours::PosteEnseignant poste;
    ASSERT_TRUE(parcours::ouvrir_le_code(*poste.espace, QStringLiteral("notes")));
    auto* ecran = qobject_cast<notes::EcranNotes*>(poste.espace->pages->currentWidget());
    ASSERT_NE(ecran, nullptr);
    ASSERT_TRUE(parcours::attendre([&] { return ecran->servi.has_value(); }));
    QTest::keyClick(poste.espace.get(), Qt::Key_N, Qt::ControlModifier);
    QApplication::processEvents();
    notes::NouvelleEvaluation* page = nullptr;
    for (auto* p : poste.espace->findChildren<notes::NouvelleEvaluation*>())
        if (!p->est_finie()) page = p;
    ASSERT_NE(page, nullptr);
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
