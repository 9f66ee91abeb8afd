// CTest label: navigation
// Opening screens and the navigation history: steps, back and forward, pages pushed and finished,
// the steps that fall when a new one comes after going back, and the recent screens.
#include "ui/cadre/banc.h"

#include "soutien/clavier_souris.h"

#include "ui/kit/modale.h"
#include "ui/kit/widgets.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPointer>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace navigation_tests;
using espace::EcranAVenir;
using espace::Espace;

// A workspace of bare parts: a stack, a breadcrumb bar and screens "e0"… listed in one group.
class Historique : public ::testing::Test {
protected:
    void SetUp() override {
        espace.pages = new espace::PileDesEcrans(&espace);
        espace.fil = new espace::FilAriane(&espace);
        menu::Groupe groupe;
        groupe.cle = QStringLiteral("g");
        groupe.libelle = QStringLiteral("Groupe");
        QList<menu::Entree> entrees;
        for (int i = 0; i < 14; ++i) {
            const QString code = QStringLiteral("e") + QString::number(i);
            auto* e = new EcranAVenir(code, QStringLiteral("Écran ") + QString::number(i), nullptr, nullptr);
            espace.pages->addWidget(e);
            espace.ecrans.insert(code, e);
            entrees.append({.code = code, .libelle = e->titre()});
        }
        espace.groupes = {{groupe, entrees}};
        // The bar's arrows and links lead through the history, as in the built workspace.
        QObject::connect(espace.fil, &espace::FilAriane::precedent, &espace, &Espace::precedent);
        QObject::connect(espace.fil, &espace::FilAriane::suivant, &espace, &Espace::suivant);
        QObject::connect(espace.fil, &espace::FilAriane::aller, &espace, &Espace::aller_au_rang);
        soutien::montrer(espace);
    }
    // A click on the bar's back or forward arrow, `fois` times.
    void reculer(int fois = 1) {
        for (int i = 0; i < fois; ++i) soutien::cliquer(espace.fil->bouton_precedent);
    }
    void avancer(int fois = 1) {
        for (int i = 0; i < fois; ++i) soutien::cliquer(espace.fil->bouton_suivant);
    }
    ecran::EcranMetier* ecran(int i) { return espace.ecran_de(QStringLiteral("e") + QString::number(i)); }
    void ouvrir(std::initializer_list<int> rangs) {
        for (int i : rangs) espace.aller_a(QStringLiteral("e") + QString::number(i));
    }
    QStringList codes() const {
        QStringList c;
        for (const espace::Etape& e : espace.historique) c.append(e.code.isEmpty() ? QStringLiteral("page") : e.code);
        return c;
    }
    // A page opened from screen `i`, abandoned or finished by the workspace's moves.
    modale::Page* page(int i, const QString& titre) {
        auto* p = new modale::Page(titre, QString(), ecran(i));
        p->setAttribute(Qt::WA_DeleteOnClose);
        return p;
    }

    Espace espace;
};

TEST_F(Historique, reculer_avancer_et_sauter_aux_bords_ne_font_rien) {
    ouvrir({0, 1, 2});
    EXPECT_EQ(codes(), (QStringList{"e0", "e1", "e2"}));
    avancer();
    EXPECT_EQ(espace.position, 2);
    espace.aller_au_rang(2);
    espace.aller_au_rang(3);
    espace.aller_au_rang(-1);
    EXPECT_EQ(espace.position, 2);
    reculer(3);
    EXPECT_EQ(espace.position, 0);
    EXPECT_EQ(espace.pages->currentWidget(), ecran(0));
    // Moving changes the position only, never the steps, and shows the step's screen.
    EXPECT_EQ(codes(), (QStringList{"e0", "e1", "e2"}));
    avancer(2);
    EXPECT_EQ(espace.pages->currentWidget(), ecran(2));
    EXPECT_EQ(espace.fil->texte(), QStringLiteral("Groupe › Écran 2"));
}

TEST_F(Historique, le_meme_ecran_deux_fois_fait_une_etape_et_garde_l_avant) {
    ouvrir({0, 0, 1, 2});
    EXPECT_EQ(codes(), (QStringList{"e0", "e1", "e2"}));
    reculer();
    ouvrir({1});  // the current one again: the steps ahead stay
    EXPECT_EQ(codes(), (QStringList{"e0", "e1", "e2"}));
    EXPECT_EQ(espace.position, 1);
    EXPECT_TRUE(espace.fil->bouton_suivant->isEnabled());
    // Through the panel and once more directly: one step, the code once in front of the recents.
    EXPECT_EQ(espace.recents.first(), QStringLiteral("e1"));
    EXPECT_EQ(espace.recents.count(QStringLiteral("e1")), 1);
    // A code without a screen does nothing.
    espace.aller_a(QStringLiteral("inconnu"));
    EXPECT_EQ(codes(), (QStringList{"e0", "e1", "e2"}));
    EXPECT_EQ(espace.position, 1);
}

TEST_F(Historique, une_nouvelle_etape_apres_un_retour_fait_tomber_l_avant) {
    ouvrir({0});
    QPointer<modale::Page> abandonnee = page(0, QStringLiteral("Fiche"));
    bool rejetee = false;
    QObject::connect(abandonnee, &modale::Page::rejected, [&] { rejetee = true; });
    abandonnee->open();
    ouvrir({1});
    EXPECT_EQ(codes(), (QStringList{"e0", "page", "e1"}));
    reculer();
    reculer();
    ASSERT_EQ(espace.position, 0);
    ouvrir({2});
    EXPECT_EQ(codes(), (QStringList{"e0", "e2"}));
    EXPECT_TRUE(rejetee);  // its opener sees it abandoned
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(abandonnee.isNull());
    // The fallen menu screen stays built in the stack.
    EXPECT_GE(espace.pages->indexOf(ecran(1)), 0);
}

TEST_F(Historique, une_page_encore_tenue_par_une_etape_n_est_pas_rejetee) {
    ouvrir({0});
    modale::Page* p = page(0, QStringLiteral("Fiche"));
    bool rejetee = false;
    QObject::connect(p, &modale::Page::rejected, [&] { rejetee = true; });
    // The same page at steps 1 and 3 (shown again over a screen after it).
    espace.empiler(p);
    ouvrir({1});
    espace.empiler(p);
    ouvrir({2});
    EXPECT_EQ(codes(), (QStringList{"e0", "page", "e1", "page", "e2"}));
    reculer(3);
    ASSERT_EQ(espace.position, 1);
    ouvrir({3});
    EXPECT_EQ(codes(), (QStringList{"e0", "page", "e3"}));
    EXPECT_FALSE(rejetee);
    p->reject();
    EXPECT_EQ(codes(), (QStringList{"e0", "e3"}));
}

TEST_F(Historique, une_page_empilee_deux_fois_fait_une_etape) {
    ouvrir({0});
    modale::Page* p = page(0, QStringLiteral("Fiche"));
    p->open();
    p->open();
    EXPECT_EQ(codes(), (QStringList{"e0", "page"}));
    EXPECT_EQ(espace.pages->currentWidget(), p);
    EXPECT_EQ(espace.fil->texte(), QStringLiteral("Groupe › Écran 0 › Fiche"));
    // Recent screens never hold a page.
    EXPECT_EQ(espace.recents, QStringList{"e0"});
    p->accept();
}

TEST_F(Historique, une_page_finie_ramene_a_l_etape_d_avant_qui_se_recharge) {
    ouvrir({0});
    modale::Page* fiche = page(0, QStringLiteral("Fiche"));
    fiche->open();
    ASSERT_TRUE(ecran(0)->servi.has_value());
    ecran(0)->invalider();  // a form's write made the list stale
    fiche->accept();
    EXPECT_EQ(codes(), QStringList{"e0"});
    EXPECT_EQ(espace.position, 0);
    EXPECT_EQ(espace.pages->currentWidget(), ecran(0));
    EXPECT_TRUE(ecran(0)->servi.has_value());
    EXPECT_EQ(espace.pages->indexOf(fiche), -1);
}

TEST_F(Historique, une_fiche_finie_sous_son_formulaire) {
    ouvrir({0});
    modale::Page* fiche = page(0, QStringLiteral("Fiche"));
    fiche->open();
    modale::Page* formulaire = page(0, QStringLiteral("Modifier"));
    formulaire->open();
    ASSERT_EQ(espace.position, 2);
    fiche->accept();
    EXPECT_EQ(codes(), (QStringList{"e0", "page"}));
    EXPECT_EQ(espace.position, 1);
    EXPECT_EQ(espace.pages->currentWidget(), formulaire);
    EXPECT_EQ(espace.fil->texte(), QStringLiteral("Groupe › Écran 0 › Modifier"));
    formulaire->accept();
    EXPECT_EQ(espace.pages->currentWidget(), ecran(0));
    EXPECT_EQ(espace.position, 0);
}

TEST_F(Historique, une_page_finie_devant_l_etape_courante) {
    ouvrir({0});
    modale::Page* fiche = page(0, QStringLiteral("Fiche"));
    fiche->open();
    ouvrir({1});
    reculer(2);
    ASSERT_EQ(espace.position, 0);
    fiche->accept();
    EXPECT_EQ(codes(), (QStringList{"e0", "e1"}));
    EXPECT_EQ(espace.position, 0);
    EXPECT_EQ(espace.pages->currentWidget(), ecran(0));
}

TEST_F(Historique, une_page_premiere_et_courante_ne_laisse_aucune_etape_courante) {
    modale::Page* seule = page(0, QStringLiteral("Seule"));
    seule->open();
    ouvrir({1});
    reculer();
    ASSERT_EQ(espace.position, 0);
    seule->accept();
    EXPECT_EQ(codes(), QStringList{"e1"});
    EXPECT_EQ(espace.position, -1);
    EXPECT_TRUE(espace.fil->texte().isEmpty());
    EXPECT_FALSE(espace.fil->bouton_precedent->isEnabled());
    EXPECT_TRUE(espace.fil->bouton_suivant->isEnabled());
}

// At most twelve recent screens, the latest first; a screen shown again by a move comes first.
TEST_F(Historique, les_ecrans_recents_gardent_douze_codes) {
    for (int i = 0; i < 13; ++i) ouvrir({i});
    ASSERT_EQ(espace.recents.size(), 12);
    EXPECT_EQ(espace.recents.first(), QStringLiteral("e12"));
    EXPECT_EQ(espace.recents.last(), QStringLiteral("e1"));
    EXPECT_FALSE(espace.recents.contains(QStringLiteral("e0")));
    reculer(9);
    ASSERT_EQ(espace.position, 3);
    EXPECT_EQ(espace.recents.first(), QStringLiteral("e3"));
    EXPECT_EQ(espace.recents.size(), 12);
    EXPECT_EQ(espace.historique.size(), 13);
}

// On the built workspace: a hidden sub-page opens its screen and leaves the rail and the panel.
TEST(HistoriqueBati, une_sous_page_cachee_laisse_le_rail_et_le_volet) {
    Banc banc;
    banc.remplir();
    auto espace = banc.construire();
    const QString actif = espace->rail->active();
    const QStringList lignes = espace->volet->codes();
    const int rang = espace->volet->liste->currentRow();
    const qsizetype etapes = espace->historique.size();

    espace->aller_a(QStringLiteral("r:seuils-passage"));
    EXPECT_EQ(espace->pages->currentWidget(), espace->ecran_de(QStringLiteral("r:seuils-passage")));
    EXPECT_EQ(espace->code_courant(), QStringLiteral("r:seuils-passage"));
    EXPECT_EQ(espace->rail->active(), actif);
    EXPECT_EQ(espace->volet->codes(), lignes);
    EXPECT_EQ(espace->volet->liste->currentRow(), rang);
    EXPECT_EQ(espace->historique.size(), etapes + 1);
    EXPECT_EQ(espace->recents.first(), QStringLiteral("r:seuils-passage"));

    // A listed code: the rail and the panel follow the screen.
    espace->aller_a(QStringLiteral("r:eleves"));
    QString groupe;
    for (const auto& [g, entrees] : espace->groupes)
        for (const menu::Entree& e : entrees)
            if (e.code == QStringLiteral("r:eleves")) groupe = g.cle;
    EXPECT_EQ(espace->rail->active(), groupe);
    EXPECT_TRUE(espace->volet->codes().contains(QStringLiteral("r:eleves")));
    EXPECT_EQ(espace->historique.size(), etapes + 2);
}

// Choosing a rail group opens its first entry; an unknown key does nothing.
TEST(HistoriqueBati, un_groupe_du_rail_ouvre_sa_premiere_entree) {
    Banc banc;
    banc.remplir();
    auto espace = banc.construire();
    ASSERT_GE(espace->groupes.size(), 2);
    const auto& [groupe, entrees] = espace->groupes.at(1);
    soutien::montrer(*espace);
    soutien::cliquer(espace->rail->bouton(groupe.cle));
    EXPECT_EQ(espace->rail->active(), groupe.cle);
    EXPECT_EQ(espace->code_courant(), entrees.first().code);
    EXPECT_EQ(espace->historique.size(), 2);
    espace->sur_groupe(QStringLiteral("inconnu"));
    EXPECT_EQ(espace->code_courant(), entrees.first().code);
    EXPECT_EQ(espace->historique.size(), 2);
}

}  // namespace
