// CTest label: impayes
// The unpaid list read from the demo instance, opened from the accountant's menu: a large school's
// subtitle from the answer's totals (bounded rows), rows in the instance's order with their dates
// and badges; then, on a bare server (where no workspace opens, the screen read by the «
// Actualiser » entry of its right-click menu), amounts served as decimal texts, the empty answer,
// and which rows can be settled, rows chosen by a click.
#include "impayes_commun.h"

#include "api/client.h"
#include "socle/monnaie.h"
#include "socle/valeurs.h"
#include "soutien/acces/etablissement.h"
#include "soutien/clavier_souris.h"
#include "soutien/gestes_bureau.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/cache.h"
#include "ui/etablissement/relance.h"
#include "ui/kit/widgets.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using namespace ui::etablissement;
using essai_impayes::Brut;
using soutien::InstanceDemo;

TEST(LectureImpayes, une_grande_ecole_donne_ses_totaux_et_garde_l_ordre_de_l_instance) {
    soutien::OptionsInstance options;
    options.eleves = 2000;
    InstanceDemo instance(options);
    soutien::Bureau poste(instance, QString::fromUtf8(MIREVO_COMPTABLE_IDENTIFIANT),
                          QString::fromUtf8(MIREVO_ROLES_MOT_DE_PASSE));
    api::client::ClientApi& client = poste.client;
    const Json servi = client.get(QStringLiteral("/impayes/"));
    const Json& rangs = servi["impayes"];
    ASSERT_TRUE(rangs.is_array());
    const long long total = valeurs::entier_ou(servi["total_lignes"], 0);
    ASSERT_GT(total, static_cast<long long>(rangs.size())) << "the school must owe more than the bound";

    auto* ouvert = soutien::ouvrir_du_menu<EcranImpayes>(*poste.espace, QStringLiteral("impayes"));
    ASSERT_NE(ouvert, nullptr);
    EcranImpayes& e = *ouvert;
    ASSERT_TRUE(e.servi.has_value()) << e.bandeau->texte().toStdString();
    EXPECT_EQ(e.entete->sous_titre->text(), QString::number(total) + QStringLiteral(" échéances · ") +
                                                somme(valeurs::entier_ou(servi["total_du"], 0)) + QLatin1Char(' ') +
                                                monnaie::symbole() + QStringLiteral(" à recouvrer — les ") +
                                                QString::number(rangs.size()) +
                                                QStringLiteral(" plus anciennes sont affichées"));
    ASSERT_EQ(e.tableau->rowCount(), static_cast<int>(rangs.size()));
    bool grave = false, recent = false;
    for (int r = 0; r < e.tableau->rowCount(); ++r) {
        SCOPED_TRACE(r);
        const Json& l = rangs[static_cast<std::size_t>(r)];
        EXPECT_EQ(soutien::texte_de_cellule(e.tableau, r, 0), valeurs::texte_de(l, "eleve_nom"));
        EXPECT_EQ(soutien::texte_de_cellule(e.tableau, r, 2), valeurs::texte_de(l, "libelle"));
        EXPECT_EQ(soutien::texte_de_cellule(e.tableau, r, 3), date_courte(valeurs::texte_de(l, "date_limite")));
        EXPECT_NE(soutien::texte_de_cellule(e.tableau, r, 3), valeurs::texte_de(l, "date_limite"));
        const long long jours = valeurs::entier_ou(l["jours_retard"], -1);
        EXPECT_EQ(soutien::texte_de_cellule(e.tableau, r, 5), QString::number(jours) + QStringLiteral(" j"));
        EXPECT_EQ(soutien::cellule_lue(e.tableau, r, 5).ton,
                  jours >= 30 ? QStringLiteral("erreur") : QStringLiteral("alerte"));
        (jours >= 30 ? grave : recent) = true;
        EXPECT_EQ(soutien::texte_de_cellule(e.tableau, r, 4),
                  somme(valeurs::entier_ou(l["montant"], 0)) + QLatin1Char(' ') + monnaie::symbole());
    }
    EXPECT_TRUE(grave);
    EXPECT_TRUE(e.bouton_relancer->isEnabled());
    EXPECT_FALSE(e.bouton->isEnabled());
    EXPECT_TRUE(e.bouton_tout_voir->isHidden());
    EXPECT_FALSE(e.zone_graphiques->isHidden());
}

TEST(LectureImpayes, cellules_date_et_badge_de_retard) {
    EcranImpayes e(nullptr, nullptr);
    const struct {
        long long jours;
        const char* ton;
    } cas[] = {{29, "alerte"}, {30, "erreur"}, {0, "alerte"}, {-3, "alerte"}, {400, "erreur"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.jours);
        const auto badge = std::get<::tableau::Cellule>(e.cellules(Impaye{.jours_retard = c.jours})[5]);
        EXPECT_EQ(badge.texte, QString::number(c.jours) + QStringLiteral(" j"));
        EXPECT_EQ(badge.ton, QString::fromUtf8(c.ton));
    }
    const auto cases = e.cellules(
        Impaye{.eleve = QStringLiteral("Awa"), .date_limite = QStringLiteral("2026-01-10"), .montant = 1250000});
    EXPECT_TRUE(std::get<::tableau::Cellule>(cases[0]).fort);
    EXPECT_EQ(std::get<QString>(cases[3]), QStringLiteral("10 janv. 2026"));
    EXPECT_EQ(std::get<::tableau::Cellule>(cases[4]).texte, QStringLiteral("1 250 000 ") + monnaie::symbole());
    EXPECT_TRUE(std::get<::tableau::Cellule>(cases[4]).nombre);
    EXPECT_EQ(std::get<QString>(e.cellules(Impaye{.date_limite = QStringLiteral("bientôt")})[3]),
              QStringLiteral("bientôt"));
}

TEST(LectureImpayes, une_reponse_vide_dit_qu_il_n_y_a_rien_et_ne_relance_pas) {
    Brut brut(Json{{"impayes", Json::array()}, {"total_lignes", 0}, {"total_du", 0}});
    api::client::ClientApi client = brut.nouveau_client();
    EcranImpayes e(&client, nullptr);
    e.resize(1280, 800);
    soutien::montrer(e);
    ASSERT_TRUE(soutien::actualiser_par_le_menu(e));
    ASSERT_TRUE(e.servi.has_value()) << e.bandeau->texte().toStdString();
    EXPECT_EQ(e.entete->sous_titre->text(), QStringLiteral("Aucune échéance en retard sur cette école."));
    EXPECT_EQ(e.tableau->rowCount(), 0);
    EXPECT_FALSE(e.bouton_relancer->isEnabled());
    EXPECT_FALSE(e.bouton->isEnabled());
    EXPECT_TRUE(e.zone_graphiques->isHidden());
    soutien::cliquer(e.bouton_relancer);  // greyed: no page opens
    e.relancer();                         // and the gesture itself opens none without rows
    EXPECT_TRUE(e.findChildren<ui::relance::Relance*>().isEmpty());
    EXPECT_TRUE(e.retour->text().isEmpty());
}

// Rows as a bare server sends them: a settleable one, one without the enrolment fields, one that
// owes 0, one whose amount is a decimal text, one negative.
Json reponse_melangee() {
    const auto ligne = [](const char* eleve, const Json& montant, bool complet) {
        Json l{{"eleve_nom", eleve},          {"classe_nom", "CM1"}, {"libelle", "Mensualité"},
               {"date_limite", "2026-01-10"}, {"montant", montant},  {"jours_retard", 12}};
        if (complet) {
            l["inscription"] = std::string("ins-") + eleve;
            l["type_paiement"] = "mensualite";
            l["mois"] = 1;
            l["annee"] = 2026;
        }
        return l;
    };
    return Json{
        {"impayes", Json::array({ligne("Awa", 15000, true), ligne("Binta", 15000, false), ligne("Cheikh", 0, true),
                                 ligne("Dado", "12500.50", true), ligne("Ema", -200, true)})},
        {"total_lignes", 5},
        {"total_du", 42500}};
}

TEST(LectureImpayes, quelles_lignes_s_encaissent_et_le_menu_suit_la_ligne_sous_la_souris) {
    Brut brut(reponse_melangee());
    api::client::ClientApi client = brut.nouveau_client();
    EcranImpayes e(&client, nullptr);
    e.resize(1280, 800);
    soutien::montrer(e);
    ASSERT_TRUE(soutien::actualiser_par_le_menu(e));
    ASSERT_EQ(e.tableau->rowCount(), 5) << e.bandeau->texte().toStdString();
    // A decimal text is read as an amount (half to even), not as 0.
    EXPECT_EQ(e.lignes[3].montant, 12500);
    EXPECT_EQ(soutien::texte_de_cellule(e.tableau, 3, 4), QStringLiteral("12 500 ") + monnaie::symbole());

    const struct {
        int rang;
        bool actif;
        QString retour;
    } cas[] = {{0, true, QString()},
               {1, false, EcranImpayes::SANS_MOIS},
               {2, false, EcranImpayes::RIEN_A_ENCAISSER},
               {3, true, QString()},
               {4, false, EcranImpayes::RIEN_A_ENCAISSER}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.rang);
        soutien::cliquer_la_ligne(e.tableau, c.rang);
        EXPECT_EQ(e.bouton->isEnabled(), c.actif);
        EXPECT_EQ(e.retour->text(), c.retour);
    }
    // A right click on a row not selected takes that row's state, not the chosen one's.
    soutien::cliquer_la_ligne(e.tableau, 0);
    ASSERT_TRUE(e.bouton->isEnabled());
    EXPECT_EQ(essai_impayes::entree_active(e, 1, QStringLiteral("Encaisser")), std::optional<bool>(false));
    EXPECT_EQ(e.tableau->currentIndex().row(), 1);
    EXPECT_EQ(e.retour->text(), EcranImpayes::SANS_MOIS);
    EXPECT_EQ(essai_impayes::entree_active(e, 0, QStringLiteral("Encaisser")), std::optional<bool>(true));
    EXPECT_EQ(essai_impayes::entree_active(e, 2, QStringLiteral("Encaisser")), std::optional<bool>(false));
    EXPECT_EQ(essai_impayes::entree_active(e, 2, QStringLiteral("Relancer la famille")), std::optional<bool>(true));
    // Without mirror no row opens a record: no "Fiche de l'élève".
    EXPECT_EQ(essai_impayes::entree_active(e, 0, QStringLiteral("Fiche de l'élève")), std::nullopt);

    // The gesture on a row that owes nothing composes no payment: its button is greyed, and the
    // gesture itself, which no click reaches then, sends nothing either.
    const int avant = brut.requetes();
    soutien::cliquer_la_ligne(e.tableau, 2);
    ASSERT_FALSE(e.bouton->isEnabled());
    soutien::cliquer(e.bouton);
    essai::acces(e)._enregistrer();
    essai::acces(e)._enregistrer_sans_miroir(e.lignes[2]);
    EXPECT_EQ(brut.requetes(), avant);
}

}  // namespace
