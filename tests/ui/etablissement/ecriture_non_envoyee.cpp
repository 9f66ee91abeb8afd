// CTest label: rien_ne_se_perd
// The journal entry window holding typed work is named by the one question the workspace asks
// before the window closes, the account signs out or the school viewed changes: opened by
// « Nouveau » on the journal entries' screen, a label typed and one line's label and debit typed in
// their cells; « Annuler » in the question keeps the window, the account, the school and the entry
// as typed; the close confirmed closes the window. Opened and left untouched, it asks nothing.
#include "ui/ressource/question_avant_de_perdre_banc.h"

#include "ui/etablissement/saisie_ecriture.h"

#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>

namespace {

using namespace question_avant_de_perdre;
using saisie_ecriture::NouvelleEcriture;

// The journal entries' screen, opened from the side panel, then « Nouveau » clicked: the window
// shown, or null.
NouvelleEcriture* nouvelle_ecriture(Poste& p) {
    espace::Espace* e = p.espace();
    if (!e || !parcours::ouvrir_le_code(*e, QStringLiteral("r:ecritures"))) return nullptr;
    ressource::EcranRessource* ecran = nullptr;
    parcours::attendre([&] {
        ecran = qobject_cast<ressource::EcranRessource*>(e->pages->currentWidget());
        return ecran && ecran->ressource.nom == QLatin1String("ecritures");
    });
    if (!ecran) return nullptr;
    return page_du_bouton<NouvelleEcriture>(*e, ecran->bouton_nouveau);
}

QString cellule(NouvelleEcriture& page, int rang, int colonne) {
    const QTableWidgetItem* item = page.tableau->item(rang, colonne);
    return item ? item->text() : QString();
}

const QString LIBELLE = QStringLiteral("Régularisation de caisse");
const QString LIGNE = QStringLiteral("Caisse");
const QString DEBIT = QStringLiteral("2500");

}  // namespace

TEST(EcritureNonEnvoyee, UneEcritureTapeeDemandeEtAnnulerLaGarde) {
    Poste p;
    QPointer<NouvelleEcriture> page = nouvelle_ecriture(p);
    ASSERT_NE(page.data(), nullptr);
    EXPECT_TRUE(p.espace()->travail_non_envoye().isEmpty())
        << p.espace()->travail_non_envoye().join(u'|').toStdString();

    soutien::taper(page->libelle, LIBELLE);
    ASSERT_TRUE(soutien::saisir_la_cellule(page->tableau, 0, saisie_ecriture::COL_LIBELLE, LIGNE));
    ASSERT_TRUE(soutien::saisir_la_cellule(page->tableau, 0, saisie_ecriture::COL_DEBIT, DEBIT));
    ASSERT_EQ(page->libelle->text(), LIBELLE);
    ASSERT_EQ(cellule(*page, 0, saisie_ecriture::COL_LIBELLE), LIGNE);
    ASSERT_EQ(cellule(*page, 0, saisie_ecriture::COL_DEBIT), DEBIT);

    p.chaque_geste_demande_et_annuler_garde(QStringLiteral("Nouvelle écriture"), [&] {
        ASSERT_FALSE(page.isNull());
        EXPECT_FALSE(page->est_finie());
        EXPECT_EQ(page->libelle->text(), LIBELLE);
        EXPECT_EQ(cellule(*page, 0, saisie_ecriture::COL_LIBELLE), LIGNE);
        EXPECT_EQ(cellule(*page, 0, saisie_ecriture::COL_DEBIT), DEBIT);
    });
    p.fermer_sans_enregistrer();
}

// Only one cell typed (the header untouched) is typed work too.
TEST(EcritureNonEnvoyee, UneSeuleCelluleTapeeDemande) {
    Poste p;
    QPointer<NouvelleEcriture> page = nouvelle_ecriture(p);
    ASSERT_NE(page.data(), nullptr);
    ASSERT_TRUE(soutien::saisir_la_cellule(page->tableau, 1, saisie_ecriture::COL_CREDIT, DEBIT));
    Questions questions;
    ASSERT_TRUE(p.faire(Geste::deconnecter));
    EXPECT_EQ(questions.posees, 1);
    EXPECT_TRUE(questions.textes.value(0).contains(QStringLiteral("Nouvelle écriture")))
        << questions.textes.value(0).toStdString();
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(cellule(*page, 1, saisie_ecriture::COL_CREDIT), DEBIT);
}

TEST(EcritureNonEnvoyee, UneEcritureIntacteNeDemandeRien) {
    Poste p;
    ASSERT_NE(nouvelle_ecriture(p), nullptr);
    Questions questions;
    ASSERT_TRUE(p.faire(Geste::fermer));
    EXPECT_EQ(questions.posees, 0);
    EXPECT_FALSE(p.poste.fenetre->isVisible());
}
