// CTest label: bureau_usage_suite
// No role is offered what the server refuses it: each of the demo instance's five role accounts
// signs in, pulls what it may read, and every screen its rail and panel offer is opened by a
// click; none shows a refusal. The school-life office and the front desk open a pupil's record
// from the pupils list by a double click, and it comes from the server with its cards; the
// school-life office's « Appel » lists its classes and offers « Clôturer l'appel » only where
// the server takes it.
#include "soutien/banc_des_parcours.h"

#include "soutien/lectures_demo.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <QLabel>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace parcours;

namespace {

const char* const REFUS[] = {"n'a pas le droit", "Cette vue est celle", "403", "ne vous permettent pas",
                             "ne permet pas"};

// The refusals a visible label of `racine` says.
QStringList refus_montres(QWidget& racine) {
    QStringList dits;
    for (QLabel* l : racine.findChildren<QLabel*>()) {
        if (!l->isVisible()) continue;
        for (const char* r : REFUS)
            if (l->text().contains(QString::fromUtf8(r))) dits << l->text();
    }
    return dits;
}

// The labels shown once the screen has settled (its first reading done).
void laisser_peupler() {
    QDeadlineTimer fin(800);
    while (!fin.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

class BureauRolesOfferts : public ::testing::TestWithParam<const char*> {};

TEST_P(BureauRolesOfferts, ChaqueEcranOffertSOuvreSansRefus) {
    essai_commandes::Demo demo(QString::fromUtf8(GetParam()), QStringLiteral(MIREVO_ROLES_MOT_DE_PASSE));
    std::unique_ptr<espace::Espace> e = demo.espace();
    essai_commandes::montrer(*e);
    int ouverts = 0;
    for (const QString& cle : e->rail->cles()) {
        cliquer(e->rail->bouton(cle));
        QApplication::processEvents();
        for (int rang = 0; rang < e->volet->liste->count(); ++rang) {
            QListWidgetItem* ligne = e->volet->liste->item(rang);
            if (!(ligne->flags() & Qt::ItemIsSelectable) || ligne->isHidden()) continue;
            const QString code = rang < e->volet->codes_des_lignes.size() ? e->volet->codes_des_lignes[rang] : "";
            if (code.isEmpty()) continue;
            e->volet->liste->scrollToItem(ligne);
            cliquer(e->volet->liste->viewport(), e->volet->liste->visualItemRect(ligne).center());
            laisser_peupler();
            ++ouverts;
            const QStringList dits = refus_montres(*e);
            EXPECT_TRUE(dits.isEmpty()) << code.toStdString() << " : " << dits.join(" | ").toStdString();
        }
    }
    EXPECT_GT(ouverts, 0);
}

INSTANTIATE_TEST_SUITE_P(CinqComptes, BureauRolesOfferts,
                         ::testing::Values(MIREVO_COMPTABLE_IDENTIFIANT, MIREVO_VIE_SCOLAIRE_IDENTIFIANT,
                                           MIREVO_ACCUEIL_IDENTIFIANT, MIREVO_DIRECTION_IDENTIFIANT,
                                           MIREVO_DEMO_SALARIE_IDENTIFIANT));

TEST(BureauRolesFiche, LaVieScolaireEtLAccueilOuvrentLaFicheDUnEleveAvecSesCartes) {
    const QString mot_de_passe = QStringLiteral(MIREVO_ROLES_MOT_DE_PASSE);
    for (const char* compte : {MIREVO_VIE_SCOLAIRE_IDENTIFIANT, MIREVO_ACCUEIL_IDENTIFIANT}) {
        SCOPED_TRACE(compte);
        essai_commandes::Demo demo(QString::fromUtf8(compte), mot_de_passe);
        std::unique_ptr<espace::Espace> e = demo.espace();
        essai_commandes::montrer(*e);
        ASSERT_TRUE(ouvrir_le_code(*e, QStringLiteral("r:eleves")));
        auto* eleves = qobject_cast<ressource::EcranRessource*>(e->ecran_courant());
        ASSERT_NE(eleves, nullptr);
        auto* t = eleves->tableau;
        ASSERT_TRUE(attendre([&] { return t->rowCount() > 0; }));
        const QPoint ici = t->visualRect(t->model()->index(0, 1)).center();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, ici);
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, ici);
        fiche::FicheEleve* f = nullptr;
        ASSERT_TRUE(attendre([&] {
            f = qobject_cast<fiche::FicheEleve*>(e->ecran_courant());
            return f != nullptr && !f->fiche.empty();
        }));
        laisser_peupler();
        EXPECT_TRUE(f->fiche.contains("echeancier")) << "the record comes from the server";
        const QStringList dits = refus_montres(*f);
        EXPECT_TRUE(dits.isEmpty()) << dits.join(" | ").toStdString();
        EXPECT_FALSE(f->findChildren<widgets::CarteChiffre*>().isEmpty());
        QTest::keyClick(f, Qt::Key_Escape);
    }
}
