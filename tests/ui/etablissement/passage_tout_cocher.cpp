// CTest label: bureau_usage_suite
// The year transition says what it offers: « Tout cocher » is offered only while a box that may be
// ticked is not (every box ticked: the button is off, the right-click menu offers « Tout décocher »
// instead), and the « État » column says where the pupil stands in the carry-over while « Décision »
// says the decision, never the same word twice.
#include "ui/ressource/caisse_commun.h"

#include "soutien/clavier_souris.h"
#include "ui/etablissement/passage.h"
#include "ui/kit/widgets.h"

#include <QCheckBox>
#include <QPointer>
#include <gtest/gtest.h>

using namespace caisse;
using ui::passage::EcranPassage;

namespace {

std::vector<QCheckBox*> cases_modifiables(EcranPassage& ecran) {
    std::vector<QCheckBox*> r;
    for (int l = 0; l < ecran.tableau->rowCount(); ++l)
        if (QWidget* w = ecran.tableau->cellWidget(l, ui::passage::COCHE))
            if (auto* c = w->findChild<QCheckBox*>(); c && c->isEnabled()) r.push_back(c);
    return r;
}

bool toutes(const std::vector<QCheckBox*>& cases, bool cochees) {
    for (QCheckBox* c : cases)
        if (c->isChecked() != cochees) return false;
    return !cases.empty();
}

}  // namespace

TEST(BureauResteBPassage, ToutCocherSeulementQuandUneCaseResteACocher) {
    Poste poste;
    espace::Espace& e = *poste.e;
    ASSERT_TRUE(ouvrir_le_code(e, QStringLiteral("passage_annee")));
    auto* ecran = qobject_cast<EcranPassage*>(e.ecran_courant());
    ASSERT_NE(ecran, nullptr);
    ASSERT_TRUE(attendre([&] { return !cases_modifiables(*ecran).empty(); }));
    const std::vector<QCheckBox*> cases = cases_modifiables(*ecran);
    ecran->tableau->scrollToTop();

    // Whatever the proposals left unticked, one click on « Tout cocher » ticks every box; then
    // the button has nothing more to do.
    if (!toutes(cases, true)) {
        ASSERT_TRUE(ecran->bouton_tout->isEnabled());
        cliquer(ecran->bouton_tout);
    }
    EXPECT_TRUE(toutes(cases, true));
    EXPECT_FALSE(ecran->bouton_tout->isEnabled());
    EXPECT_EQ(ecran->bouton_tout->text(), QStringLiteral("Tout cocher"));

    // One box unticked by a click: « Tout cocher » is offered again, and ticks it back.
    cliquer(cases.front());
    EXPECT_FALSE(cases.front()->isChecked());
    EXPECT_TRUE(ecran->bouton_tout->isEnabled());
    cliquer(ecran->bouton_tout);
    EXPECT_TRUE(toutes(cases, true));
    EXPECT_FALSE(ecran->bouton_tout->isEnabled());

    // The right-click menu of a row, every box ticked: « Tout décocher », not « Tout cocher ». The
    // offscreen platform sends no right click: the menu the row builds, shown there and its entry
    // taken by the arrows and Return.
    const QPoint ligne = ecran->tableau->visualRect(ecran->tableau->model()->index(0, 1)).center();
    // Shown, the menu deletes itself once it closes.
    QPointer<widgets::MenuContextuel> menu(ecran->menu_contextuel(ligne));
    EXPECT_FALSE(menu->libelles().contains(QStringLiteral("Tout cocher"))) << menu->libelles().join(u'|').toStdString();
    QAction* decocher = menu->entree(QStringLiteral("Tout décocher"));
    ASSERT_NE(decocher, nullptr) << menu->libelles().join(u'|').toStdString();
    ASSERT_TRUE(soutien::prendre_dans_le_menu(menu.data(), decocher, ecran->tableau->viewport()->mapToGlobal(ligne)));
    EXPECT_TRUE(toutes(cases, false));
    EXPECT_TRUE(ecran->bouton_tout->isEnabled());
    std::unique_ptr<widgets::MenuContextuel> apres(ecran->menu_contextuel(ligne));
    EXPECT_TRUE(apres->libelles().contains(QStringLiteral("Tout cocher")));
    EXPECT_EQ(apres->entree(QStringLiteral("Tout décocher")), nullptr);
    delete menu.data();
}

TEST(BureauResteBPassage, EtatEtDecisionDisentChacunLeurChose) {
    Poste poste;
    espace::Espace& e = *poste.e;
    ASSERT_TRUE(ouvrir_le_code(e, QStringLiteral("passage_annee")));
    auto* ecran = qobject_cast<EcranPassage*>(e.ecran_courant());
    ASSERT_NE(ecran, nullptr);
    ASSERT_TRUE(attendre([&] { return ecran->tableau->rowCount() > 0; }));
    const Json& lignes = valeurs::champ(ecran->charge, "lignes");
    ASSERT_TRUE(lignes.is_array());
    // The state of each row from the server's answer: already enrolled, without a receiving class,
    // or to be enrolled; the decision chooser keeps the decision.
    struct Cas {
        const char* quand;
        bool deja;
        bool sans_classe;
        QString etat;
    };
    const Cas cas[] = {{"déjà inscrit", true, false, QStringLiteral("Déjà inscrit")},
                       {"sans classe d'accueil", false, true, QStringLiteral("Sans classe")},
                       {"à inscrire", false, false, QStringLiteral("À inscrire")}};
    int vues = 0;
    for (int l = 0; l < ecran->tableau->rowCount(); ++l) {
        const Json& ligne = lignes[static_cast<std::size_t>(l)];
        const bool deja = valeurs::champ(ligne, "deja_inscrit") == true;
        const bool sans = !deja && valeurs::champ(ligne, "sans_classe") == true;
        for (const Cas& c : cas) {
            if (c.deja != deja || c.sans_classe != sans) continue;
            SCOPED_TRACE(c.quand);
            QTableWidgetItem* etat = ecran->tableau->item(l, 7);
            ASSERT_NE(etat, nullptr);
            auto* decision = qobject_cast<QComboBox*>(ecran->tableau->cellWidget(l, ui::passage::DECISION));
            ASSERT_NE(decision, nullptr);
            EXPECT_EQ(etat->text(), c.etat);
            EXPECT_NE(etat->text(), decision->currentText());
            EXPECT_EQ(decision->currentText(), texte_de(ligne, "decision"));
            ++vues;
        }
    }
    EXPECT_EQ(vues, ecran->tableau->rowCount());
}
