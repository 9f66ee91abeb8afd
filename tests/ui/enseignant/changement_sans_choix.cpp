// CTest label: rien_ne_se_perd
// « Changer ce cours » against the demo instance: the page opens with no change chosen, and
// « Enregistrer » pressed at once writes nothing (neither on the server nor in the queue) and says
// what to choose; « Annuler ce jour » then « Enregistrer » asks first: « Annuler » in the question
// writes nothing, the cancellation confirmed writes the lesson's one cancellation. A change chosen
// and not saved is typed work for the workspace's question before closing.
#include "changement_banc.h"

#include "soutien/clavier_souris.h"
#include "ui/enseignant/creneau.h"
#include "ui/kit/modale.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using changement_tests::Banc;
using changement_tests::Garde;
using emploi_souple::PageChangement;

// The question asked through the kit's seam, shown, answered by a click on the button `reponse`.
struct Question {
    QString reponse;
    QStringList posees;
    modale::GuichetTemporaire guichet{modale::Guichet{.executer = [this](QDialog& d) {
        if (auto* dialogue = dynamic_cast<modale::Dialogue*>(&d)) posees << dialogue->sous_titre->text();
        d.show();
        QApplication::setActiveWindow(&d);
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == reponse) QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
        QApplication::processEvents();
        if (d.isVisible()) d.hide();
        return d.result();
    }}};
};

void cliquer(QAbstractButton* bouton) {
    QWidget* fenetre = bouton->window();
    if (!fenetre->isVisible()) {
        fenetre->resize(1100, 800);
        soutien::montrer(*fenetre);
    }
    soutien::cliquer(bouton);
}

QPushButton* bouton_du_scenario(PageChangement& page, const QString& cle) {
    for (const auto& [k, b] : page.scenarios)
        if (k == cle) return b;
    return nullptr;
}

}  // namespace

TEST(ChangementSansChoix, EnregistrerSansRienChoisirNeChangeRienEtAnnulerCeJourDemande) {
    Banc b;
    ASSERT_FALSE(b.creneau.is_null());
    const size_t avant = b.changements_du(b.jour()).size();
    Garde g{new PageChangement(b.contexte(), b.lecon())};
    ASSERT_NE(g.page.data(), nullptr);
    EXPECT_TRUE(g->scenario.isEmpty());
    for (const auto& [cle, bouton] : g->scenarios) EXPECT_FALSE(bouton->isChecked()) << cle.toStdString();

    // « Enregistrer » to leave the page: nothing written, the page says what to choose.
    Question question;
    question.reponse = QStringLiteral("Annuler");
    cliquer(g->bouton_enregistrer);
    EXPECT_FALSE(g->est_finie());
    EXPECT_TRUE(question.posees.isEmpty());
    EXPECT_EQ(g->bandeau->texte(), QStringLiteral("Choisissez ce qui change."));
    EXPECT_EQ(b.file.nombre(), 0);
    EXPECT_EQ(b.changements_du(b.jour()).size(), avant);

    // « Annuler ce jour » chosen, « Enregistrer »: the question; « Annuler » keeps the lesson.
    QPushButton* annuler_ce_jour = bouton_du_scenario(*g.page, QStringLiteral("annuler"));
    ASSERT_NE(annuler_ce_jour, nullptr);
    EXPECT_TRUE(g->travail_non_envoye().isEmpty()) << "nothing chosen, nothing to lose";
    cliquer(annuler_ce_jour);
    ASSERT_EQ(g->scenario, QStringLiteral("annuler"));
    // The change chosen is what the workspace's question before closing names.
    EXPECT_TRUE(g->travail_non_envoye().contains(g->titre->text())) << g->travail_non_envoye().toStdString();
    cliquer(g->bouton_enregistrer);
    ASSERT_EQ(question.posees.size(), 1);
    EXPECT_TRUE(question.posees[0].contains(emploi_souple::date_longue(b.jour()))) << question.posees[0].toStdString();
    EXPECT_FALSE(g->est_finie());
    EXPECT_EQ(b.file.nombre(), 0);
    EXPECT_EQ(b.changements_du(b.jour()).size(), avant);

    // Confirmed: the cancellation is on the server, once.
    question.reponse = QStringLiteral("Annuler ce cours");
    cliquer(g->bouton_enregistrer);
    EXPECT_EQ(question.posees.size(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !g.page || g->est_finie(); }, 20000));
    const std::vector<Json> apres = b.changements_du(b.jour());
    ASSERT_EQ(apres.size(), avant + 1);
    int annulations = 0;
    for (const Json& l : apres) annulations += valeurs::texte_ou_vide(l, "nature") == QStringLiteral("annule");
    EXPECT_GE(annulations, 1);
}
