// CTest label: bureau_usage_suite
// Pages as a secretary works them: in « Nouvelle écriture », an amount typed into a cell and
// Return keep « 5000 » alone, and the warning of the live check shows without moving the grid
// under the pointer; « Relancer les familles » keeps its « Message » label against its field; the
// « Chapitres » of a programme open with the list right under the breadcrumb and their hours shown.
#include "ui/ressource/caisse_commun.h"

#include "soutien/clavier_souris.h"
#include "ui/etablissement/impayes.h"
#include "ui/etablissement/relance.h"
#include "ui/etablissement/saisie_ecriture.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <gtest/gtest.h>

using namespace caisse;
using saisie_ecriture::NouvelleEcriture;

TEST(BureauResteBPages, UnMontantTapeResteSeulEtLAvertissementNeBougePasLaGrille) {
    Poste poste;
    espace::Espace& e = *poste.e;
    ASSERT_TRUE(ouvrir_du_volet(e, QStringLiteral("Écritures")));
    QPushButton* nouveau = bouton(e, QStringLiteral("Nouveau"));
    ASSERT_NE(nouveau, nullptr);
    cliquer(nouveau);
    NouvelleEcriture* p = nullptr;
    ASSERT_TRUE(attendre([&] { return (p = saisie_montree(e)) != nullptr; }));
    QPointer<NouvelleEcriture> garde(p);
    QApplication::processEvents();
    auto* t = p->tableau;
    const QPoint grille = t->mapTo(t->window(), QPoint(0, 0));
    const QRect cellule = t->visualRect(t->model()->index(0, saisie_ecriture::COL_DEBIT));
    EXPECT_TRUE(p->bandeau->isHidden());

    // A click on the debit cell of the first line, « 5000 » and Return, as a person types it.
    cliquer_ou_est_la_souris(t->viewport(), cellule.center());
    QTest::keyClicks(clavier(), QStringLiteral("5000"));
    QTest::keyClick(clavier(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(soutien::texte_de_cellule(t, 0, saisie_ecriture::COL_DEBIT), QStringLiteral("5000"));

    // The check warns (one line is no entry), below the lines: the grid stayed where it was.
    ASSERT_FALSE(p->bandeau->isHidden());
    EXPECT_EQ(p->bandeau->texte(), QStringLiteral("Une écriture comporte au moins deux lignes."));
    EXPECT_EQ(t->mapTo(t->window(), QPoint(0, 0)), grille);
    EXPECT_EQ(t->visualRect(t->model()->index(0, saisie_ecriture::COL_DEBIT)), cellule);
    const QPoint bandeau = p->bandeau->mapTo(t->window(), QPoint(0, 0));
    EXPECT_GT(bandeau.y(), grille.y() + t->height() - 1);

    QPushButton* annuler = bouton(e, QStringLiteral("Annuler"), 2000);
    ASSERT_NE(annuler, nullptr);
    cliquer(annuler);
    EXPECT_TRUE(attendre([&] { return !garde || garde->est_finie(); }, 5000));
}

TEST(BureauResteBPages, RelancerLesFamillesGardeLeMessageContreSonChamp) {
    Poste poste;
    espace::Espace& e = *poste.e;
    ASSERT_TRUE(ouvrir_du_volet(e, QStringLiteral("Impayés")));
    auto* impayes = qobject_cast<ui::etablissement::EcranImpayes*>(e.ecran_courant());
    ASSERT_NE(impayes, nullptr);
    ASSERT_TRUE(attendre([&] { return impayes->tableau->rowCount() > 0; }));
    cliquer_la_ligne(impayes->tableau, 0);
    QPushButton* relancer = bouton(e, QStringLiteral("Relancer…"), 5000);
    ASSERT_NE(relancer, nullptr);
    cliquer(relancer);
    ui::relance::Relance* page = nullptr;
    ASSERT_TRUE(attendre([&] {
        for (auto* r : e.findChildren<ui::relance::Relance*>())
            if (r->isVisible() && !r->est_finie()) page = r;
        return page != nullptr;
    }));
    QPointer<ui::relance::Relance> garde(page);
    QApplication::processEvents();
    QLabel* titre = nullptr;
    for (QLabel* l : page->findChildren<QLabel*>())
        if (l->isVisible() && l->text() == QStringLiteral("Message")) titre = l;
    ASSERT_NE(titre, nullptr);
    ASSERT_NE(page->message, nullptr);
    // The page fills the workspace, taller than its fields: the label stays against its field.
    ASSERT_GT(page->height(), 500);
    const int bas_du_titre = titre->mapTo(page, QPoint(0, titre->height())).y();
    const int haut_du_champ = page->message->mapTo(page, QPoint(0, 0)).y();
    EXPECT_GE(haut_du_champ, bas_du_titre);
    EXPECT_LE(haut_du_champ - bas_du_titre, 16);
    // Only the label's own text height, no room spread around it.
    EXPECT_LE(titre->height(), titre->sizeHint().height() + 2);
    cliquer(page->bouton_annuler);
    EXPECT_TRUE(attendre([&] { return !garde || garde->est_finie(); }, 5000));
}

TEST(BureauResteBPages, LesChapitresSOuvrentSousLeFilDArianeAvecLeursHeures) {
    Poste poste;
    espace::Espace& e = *poste.e;
    ASSERT_TRUE(ouvrir_le_code(e, QStringLiteral("r:programmes")));
    auto* programmes = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
    ASSERT_NE(programmes, nullptr);
    ASSERT_TRUE(attendre([&] { return programmes->tableau->rowCount() > 0; }));
    cliquer_la_ligne(programmes->tableau, 0);
    QPushButton* chapitres = bouton(e, QStringLiteral("Chapitres ›"), 5000);
    ASSERT_NE(chapitres, nullptr);
    cliquer(chapitres);
    ressource::PageDesEnfants* page = nullptr;
    ASSERT_TRUE(attendre([&] {
        for (auto* p : e.findChildren<ressource::PageDesEnfants*>())
            if (p->isVisible() && !p->est_finie()) page = p;
        return page != nullptr && page->ecran->tableau->rowCount() > 0;
    }));
    QApplication::processEvents();
    // The embedded list's header is the page's first thing: no empty band above it.
    EXPECT_LE(page->ecran->mapTo(page, QPoint(0, 0)).y(), 0);
    EXPECT_TRUE(page->titre == nullptr || !page->titre->isVisible());
    // Each chapter shows its hours.
    int heures = -1;
    const ressources::Paires& cols = page->ecran->colonnes();
    for (int c = 0; c < cols.size(); ++c)
        if (cols[c].second == QStringLiteral("Heures")) heures = c;
    ASSERT_GE(heures, 0);
    EXPECT_FALSE(page->ecran->tableau->isColumnHidden(heures));
    for (int l = 0; l < page->ecran->tableau->rowCount(); ++l) {
        EXPECT_FALSE(soutien::texte_de_cellule(page->ecran->tableau, l, heures).isEmpty()) << l;
    }
}
