// CTest label: finances
// The finances screen on the demo school, opened from the menu of the account's workspace: the
// eight cards with the instance's own figures (the credit and the money to give back among them), then the collection
// ring, the treasury chart and the budget chart of the viewed year; the front-desk account, whose menu does not offer
// it, refused with the instance's sentence, its mirror charts still drawn; the keyboard at 1024 × 600, the menu column
// open beside the screen; and the picture of the screen (MIREVO_CAPTURE_FINANCES, else a temporary file).
#include "finances_commun.h"

#include "socle/erreurs.h"
#include "socle/monnaie.h"
#include "soutien/espace_ouvert.h"
#include "soutien/instance_demo.h"
#include "soutien/lectures_demo.h"
#include "soutien/selecteur_clavier.h"
#include "soutien/soutien.h"
#include "soutien/theme_pose.h"
#include "synchro/synchro.h"
#include "ui/etablissement/etablissement.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using essai_finances::Chiffre;
using essai_finances::chiffres;
using essai_finances::titres;
using ui::etablissement::EcranFinances;

class FinancesDemo : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        demo_ = new soutien::InstanceDemo;
        banc_ = new essai_ressource::Banc;
        api::client::ClientApi client = soutien::connecte(*demo_, demo_->identifiant(), demo_->mot_de_passe());
        synchro::tirer(client, *banc_->miroir,
                       {QStringLiteral("annees-scolaires"), QStringLiteral("ecritures"),
                        QStringLiteral("pieces-comptables"), QStringLiteral("budgets"),
                        QStringLiteral("budgets-categorie")});
        ecole_ = valeurs::texte_de(client.get(QStringLiteral("/moi/"))["ecoles"][0], "id");
    }
    static void TearDownTestSuite() {
        delete banc_;
        delete demo_;
    }

    // The screen in the workspace of that account, a window of `taille`, opened from its menu
    // (the workspace settles on the first school and its default year); null when the menu
    // does not offer it.
    EcranFinances* ecran(api::client::ClientApi client, QSize taille = {1280, 800}) {
        poste_.reset();
        client_ = std::make_unique<api::client::ClientApi>(std::move(client));
        poste_ = std::make_unique<soutien::EspaceOuvert>(client_.get(), nullptr, banc_->miroir.get(),
                                                         banc_->dossier.chemin(), taille);
        espace::Espace& e = *poste_->e;
        auto* ecran = soutien::ouvrir_du_menu<EcranFinances>(e, QStringLiteral("finances"));
        if (!ecran) return nullptr;
        // The first school taken in the workspace's chooser, when it offers a choice.
        if (e.selecteur && e.selecteur->isVisible() && e.selecteur->currentData().toString() != ecole_) {
            int rang = -1;
            for (int i = 0; i < e.selecteur->count(); ++i)
                if (e.selecteur->itemData(i).toString() == ecole_) rang = i;
            soutien::prendre(e.selecteur, rang, e.window());
            QApplication::processEvents();
            soutien::attendre([&] { return !ecran->en_chargement(); }, 20000);
        }
        return ecran;
    }
    void TearDown() override { poste_.reset(); }

    std::unique_ptr<api::client::ClientApi> client_;  // the workspace's, the school and year it settled on
    std::unique_ptr<soutien::EspaceOuvert> poste_;
    static inline soutien::InstanceDemo* demo_ = nullptr;
    static inline essai_ressource::Banc* banc_ = nullptr;
    static inline QString ecole_;
};

TEST_F(FinancesDemo, LesHuitCartesPuisLAnneauLaTresorerieEtLeBudget) {
    monnaie::definir();
    auto e = ecran(soutien::connecte(*demo_, demo_->identifiant(), demo_->mot_de_passe()));
    ASSERT_NE(e, nullptr);
    // The instance's own figures, asked here with the school and year the workspace settled on.
    EXPECT_EQ(client_->ecole, ecole_);
    const Json v = client_->get(QStringLiteral("/finances/"));
    const auto montant = [&](const char* cle) {
        return ui::etablissement::somme(soutien::n(v, cle)) + QStringLiteral(" F");
    };
    const std::vector<Chiffre> attendus = {
        {QStringLiteral("ATTENDU SUR L'ANNÉE"), montant("total_du"), QString()},
        {QStringLiteral("DÉJÀ VERSÉ"), montant("total_paye"), QStringLiteral("ok")},
        {QStringLiteral("RESTE À RECOUVRER"), montant("reste_a_recouvrer"), QStringLiteral("alerte")},
        {QStringLiteral("TROP-PERÇU"), montant("credit"), QString()},
        {QStringLiteral("À REMBOURSER"), montant("a_rembourser"),
         soutien::n(v, "a_rembourser") > 0 ? QStringLiteral("alerte") : QStringLiteral("ok")},
        {QStringLiteral("TAUX DE RECOUVREMENT"),
         QString::number(soutien::n(v, "taux_recouvrement")) + QStringLiteral(" %"), QStringLiteral("ok")},
        {QStringLiteral("INSCRIPTIONS VALIDÉES"), QString::number(soutien::n(v, "inscriptions")), QString()},
        {QStringLiteral("ENCAISSEMENTS SOLDÉS"), montant("encaissements_valides"), QStringLiteral("ok")}};
    EXPECT_EQ(chiffres(*e), attendus);
    EXPECT_GT(soutien::n(v, "total_du"), 0);
    EXPECT_EQ(e->entete->sous_titre->text(), valeurs::texte_de(v, "ecole_nom"));
    EXPECT_TRUE(e->bandeau->texte().isEmpty());

    EXPECT_EQ(titres(*e), (QStringList{QStringLiteral("Recouvrement de l'année"),
                                       QStringLiteral("Trésorerie : entrées, sorties, solde"),
                                       QStringLiteral("Budget de l'année : prévu et réalisé")}));
    // The ring shares what the view says.
    const auto parts =
        essai_finances::parts_de(essai_finances::toile_de(*e, QStringLiteral("Recouvrement de l'année")));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_DOUBLE_EQ(parts[0].valeur, static_cast<double>(soutien::n(v, "total_paye")));
    // The budget's categories are those of the viewed year's parts.
    graphiques::Toile* budget = essai_finances::toile_de(*e, QStringLiteral("Budget de l'année : prévu et réalisé"));
    ASSERT_NE(budget, nullptr);
    EXPECT_FALSE(budget->tsv.isEmpty());
    EXPECT_TRUE(budget->tsv.startsWith(QStringLiteral("\tPrévu\tRéalisé"))) << budget->tsv.toStdString();
}

TEST_F(FinancesDemo, LAccueilEstRefuseEtGardeLesGraphiquesDuMiroir) {
    api::client::ClientApi accueil =
        soutien::connecte(*demo_, QString::fromUtf8(MIREVO_ACCUEIL_IDENTIFIANT), soutien::MDP_ROLES);
    accueil.ecole = ecole_;
    QString phrase;
    try {
        accueil.get(QStringLiteral("/finances/"));
    } catch (const ErreurApi& refus) {
        phrase = refus.message();
    }
    ASSERT_FALSE(phrase.isEmpty());
    // Its menu does not offer the screen.
    EXPECT_EQ(ecran(soutien::connecte(*demo_, QString::fromUtf8(MIREVO_ACCUEIL_IDENTIFIANT), soutien::MDP_ROLES)),
              nullptr);
    poste_.reset();
    // No person opens it so: the screen loaded as the workspace would load it, to meet the
    // server's refusal.
    essai_finances::voir(accueil, banc_->miroir->lister(QStringLiteral("annees-scolaires"), ecole_));
    auto e = std::make_unique<EcranFinances>(&accueil, nullptr, nullptr);
    e->miroir = banc_->miroir.get();
    e->resize(1280, 800);
    e->show();
    e->charger();
    EXPECT_EQ(e->bandeau->texte(), ecran::PREFIXE_REFUS + phrase);
    EXPECT_TRUE(chiffres(*e).empty());
    EXPECT_EQ(titres(*e), (QStringList{QStringLiteral("Trésorerie : entrées, sorties, solde"),
                                       QStringLiteral("Budget de l'année : prévu et réalisé")}));
}

TEST_F(FinancesDemo, AuClavierEnMilleVingtQuatreSurSixCents) {
    soutien::ThemePose pose(QStringLiteral("clair"));
    monnaie::definir();
    auto e = ecran(soutien::connecte(*demo_, demo_->identifiant(), demo_->mot_de_passe()), {1024, 600});
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(e));
    QApplication::setActiveWindow(e->window());
    // Tab goes through the three charts in reading order; each one draws its focus ring.
    QList<graphiques::Toile*> ordre;
    for (widgets::Carte* c : essai_finances::cartes_graphiques(*e)) ordre << c->findChild<graphiques::Toile*>();
    ASSERT_EQ(ordre.size(), 3);
    // The window's first focus counts as reached, then each Tab.
    QList<graphiques::Toile*> atteintes;
    if (auto* t = qobject_cast<graphiques::Toile*>(QApplication::focusWidget())) atteintes << t;
    for (int i = 0; i < 30 && atteintes.size() < 3; ++i) {
        QWidget* ici = QApplication::focusWidget() ? QApplication::focusWidget() : e;
        QTest::keyClick(ici, Qt::Key_Tab);
        if (auto* t = qobject_cast<graphiques::Toile*>(QApplication::focusWidget()); t && !atteintes.contains(t))
            atteintes << t;
    }
    EXPECT_EQ(atteintes, ordre);
    for (graphiques::Toile* t : ordre) EXPECT_TRUE(t->styleSheet().contains(QStringLiteral("QChartView:focus")));
    // The figures read in French: thousands grouped with a space, a rate with " %".
    for (const Chiffre& c : chiffres(*e)) {
        EXPECT_FALSE(c.valeur.contains(QLatin1Char('.'))) << c.valeur.toStdString();
        if (c.valeur.endsWith(QStringLiteral(" F")) && c.valeur.size() > 6) {
            EXPECT_TRUE(c.valeur.contains(QLatin1Char(' '))) << c.valeur.toStdString();
        }
    }
    EXPECT_TRUE(chiffres(*e)[5].valeur.endsWith(QStringLiteral(" %")));
}

TEST_F(FinancesDemo, AMilleVingtQuatreMenuOuvertRienNeDepasseSurLaDroite) {
    monnaie::definir();
    api::client::ClientApi client = soutien::connecte(*demo_, demo_->identifiant(), demo_->mot_de_passe());
    // A 1024-pixel window, the rail and the open menu column beside the screen.
    auto e = ecran(std::move(client), {1024, 600});
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(poste_->e->volet->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(e));
    QApplication::processEvents();
    const QList<widgets::Carte*> cartes = essai_finances::cartes_graphiques(*e);
    ASSERT_EQ(cartes.size(), 3);
    // The charts take the rows they need: nothing is read by scrolling sideways.
    EXPECT_EQ(e->defilement->horizontalScrollBar()->maximum(), 0);
    const int droite = e->defilement->viewport()->width();
    for (widgets::Carte* c : cartes) {
        const QRect ou(c->mapTo(e->defilement->viewport(), QPoint(0, 0)), c->size());
        EXPECT_LE(ou.right(), droite) << essai_finances::titre_de(c).toStdString();
    }
    EXPECT_GT(e->grille_graphiques->colonnes, 0);
    EXPECT_LT(e->grille_graphiques->colonnes, 3);
}

TEST_F(FinancesDemo, UneImageDeLEcran) {
    soutien::ThemePose pose(QStringLiteral("clair"));
    monnaie::definir();
    auto e = ecran(soutien::connecte(*demo_, demo_->identifiant(), demo_->mot_de_passe()), {1366, 768});
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(e));
    QTest::qWait(500);  // the charts' animations end
    if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    const QImage image = e->grab().toImage();
    ASSERT_FALSE(image.isNull());
    soutien::DossierTemporaire temporaire;
    const QString demande = qEnvironmentVariable("MIREVO_CAPTURE_FINANCES");
    const QString fichier = demande.isEmpty() ? temporaire.fichier(QStringLiteral("finances.png")) : demande;
    EXPECT_TRUE(image.save(fichier, "PNG")) << fichier.toStdString();
}

}  // namespace
