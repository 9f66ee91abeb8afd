// CTest label: series_ecrans
// The charts of the unpaid list and of the ledger, drawn from the demo school's own rows: both
// cards of each screen, their hints, and a mouse click on a bar that keeps what it counts (the
// unpaid list without asking the server again, the ledger on one class of accounts).
#include "impayes_commun.h"
#include "livre_demo.h"
#include "soutien/banc_des_parcours.h"
#include "ui/kit/clic.h"

#include "api/client.h"
#include "regles/series/series.h"
#include "socle/valeurs.h"
#include "soutien/acces/etablissement.h"
#include "soutien/acces/paie.h"
#include "soutien/impression.h"
#include "soutien/instance_demo.h"
#include "synchro/synchro.h"
#include "ui/etablissement/grand_livre.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/widgets.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QGraphicsRectItem>
#include <QHorizontalBarSeries>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace ui::etablissement;

using essai_graphiques::cliquer_la_barre;
using essai_graphiques::toiles_de;

TEST(GraphiquesDesEcrans, les_impayes_tracent_leurs_deux_graphiques_et_une_barre_garde_sa_classe) {
    soutien::InstanceDemo demo;
    soutien::DossierTemporaire dossier;
    api::client::ClientApi client(demo.racine_api());
    client.connecter(QString::fromUtf8(MIREVO_COMPTABLE_IDENTIFIANT), QString::fromUtf8(MIREVO_ROLES_MOT_DE_PASSE));
    client.ecole = valeurs::texte_de(client.get(QStringLiteral("/moi/"))["ecoles"][0], "id");
    // The accountant's workspace, the unpaid list opened from its menu.
    soutien::EspaceSurMiroirDonne poste(dossier.chemin(), QStringLiteral("comptable"), nullptr, &client);
    auto* ouvert = qobject_cast<EcranImpayes*>(soutien::ouvrir_au_menu(*poste.espace, QStringLiteral("impayes")));
    ASSERT_NE(ouvert, nullptr);
    EcranImpayes& e = *ouvert;
    ASSERT_TRUE(essai::acces(e)._recouvrement().has_value()) << e.bandeau->texte().toStdString();
    ASSERT_FALSE(essai::acces(e)._recouvrement()->lignes.isEmpty());

    const std::vector<graphiques::Toile*> toiles = toiles_de(e.rangee_graphiques);
    ASSERT_EQ(toiles.size(), 2u);
    EXPECT_EQ(toiles[0]->property("genre").toString(), QStringLiteral("repartition"));
    EXPECT_EQ(toiles[1]->property("genre").toString(), QStringLiteral("tranches"));
    EXPECT_EQ(toiles[1]->libelles, (QStringList{"0–30 j", "31–60 j", "61–90 j", "> 90 j"}));
    for (graphiques::Toile* t : toiles) {
        EXPECT_TRUE(t->cliquable());
        EXPECT_EQ(t->indice(), EcranImpayes::INDICE_GRAPHIQUE);
    }

    // The class that owes the most: the first bar.
    graphiques::Toile* classes = toiles[0];
    ASSERT_FALSE(classes->libelles.isEmpty());
    const QString classe = classes->libelles.first();
    ASSERT_FALSE(classe.startsWith(QStringLiteral("Autres")));
    std::vector<Impaye> attendues;
    for (const Impaye& l : essai::acces(e)._recouvrement()->lignes)
        if ((l.classe.isEmpty() ? QStringLiteral("—") : l.classe) == classe) attendues.push_back(l);
    ASSERT_FALSE(attendues.empty());
    ASSERT_LT(attendues.size(), static_cast<std::size_t>(essai::acces(e)._recouvrement()->lignes.size()));

    const long long avant = demo.requetes_servies();
    cliquer_la_barre(classes, classe);
    EXPECT_EQ(demo.requetes_servies(), avant);
    ASSERT_TRUE(e.filtre_graphique.has_value());
    EXPECT_EQ(e.filtre_graphique->titre, QStringLiteral("Dû par classe"));
    EXPECT_EQ(e.filtre_graphique->categorie, classe);
    EXPECT_EQ(e.lignes, attendues);
    EXPECT_EQ(e.tableau->rowCount(), static_cast<int>(attendues.size()));
    EXPECT_FALSE(e.bouton_tout_voir->isHidden());
    // The charts keep counting the whole list.
    EXPECT_EQ(toiles_de(e.rangee_graphiques).size(), 2u);
}

TEST(GraphiquesDesEcrans, le_grand_livre_trace_classes_et_tresorerie_et_une_barre_garde_sa_classe) {
    essai_livre::LivreDeLaDemo livre;
    auto& ecran = livre.ecran;
    ASSERT_FALSE(ecran.soldes.empty());

    const std::vector<graphiques::Toile*> toiles = toiles_de(ecran.graphiques);
    ASSERT_EQ(toiles.size(), 2u);
    graphiques::Toile* classes = toiles[0];
    EXPECT_EQ(classes->property("genre").toString(), QStringLiteral("tranches"));
    EXPECT_EQ(toiles[1]->property("genre").toString(), QStringLiteral("groupees"));
    // The treasury runs over the chosen school year, from its first month to its last, widened to
    // the entries of the year dated outside it (twelve months ending today under « Toutes les
    // périodes »).
    int mois = 12;
    const QString annee = ecran.choix_annee->currentData().toString();
    for (const Json& a : ecran.annees)
        if (!annee.isEmpty() && valeurs::texte_de(a, "id") == annee) {
            const auto [debut, fin] = ::grand_livre::periode_de(a, ecran.ecritures);
            ASSERT_TRUE(debut && fin);
            mois = (fin->year() - debut->year()) * 12 + fin->month() - debut->month() + 1;
        }
    EXPECT_EQ(toiles[1]->libelles.size(), mois);
    EXPECT_TRUE(classes->cliquable());
    EXPECT_EQ(classes->indice(), ui::grand_livre::INDICE_CLASSE);
    for (const QString& l : classes->libelles) EXPECT_TRUE(l.at(0).isDigit()) << l.toStdString();

    ASSERT_TRUE(classes->libelles.contains(QStringLiteral("5 · Trésorerie")))
        << classes->libelles.join(QStringLiteral(" | ")).toStdString();
    const std::size_t avant = ecran.soldes.size();
    cliquer_la_barre(classes, QStringLiteral("5 · Trésorerie"));
    EXPECT_EQ(ecran.classe_choisie, QStringLiteral("5"));
    ASSERT_FALSE(ecran.soldes.empty());
    EXPECT_LT(ecran.soldes.size(), avant);
    for (const auto& s : ecran.soldes) EXPECT_TRUE(s.numero.startsWith(QLatin1Char('5'))) << s.numero.toStdString();
    EXPECT_FALSE(ecran.bouton_classe->isHidden());
    EXPECT_EQ(ecran.bouton_classe->text(), QStringLiteral("Classe 5 · tout voir"));
    // Choosing a class changes nothing the charts count: they stay as drawn.
    EXPECT_EQ(toiles_de(ecran.graphiques), toiles);

    // Another period: the charts are counted and drawn again, the class chart over its entries.
    ASSERT_GT(ecran.choix_annee->count(), 1);
    const QString avant_periode = ecran.choix_annee->currentText();
    ASSERT_TRUE(parcours::choisir_au_clavier(ecran.choix_annee,
                                             (ecran.choix_annee->currentIndex() + 1) % ecran.choix_annee->count()));
    ASSERT_NE(ecran.choix_annee->currentText(), avant_periode);
    const std::vector<graphiques::Toile*> apres = toiles_de(ecran.graphiques);
    ASSERT_EQ(apres.size(), 2u);
    EXPECT_NE(apres[0], toiles[0]);
    // A read: the period the screen views now.
    const auto [debut, fin] = essai::acces(ecran)._periode();
    const series::Donnees attendu = series::livre_soldes_par_classe(series::ecritures_de_la_periode(
        livre.banc.miroir->lister(QStringLiteral("ecritures"), livre.client.ecole), debut, fin));
    EXPECT_EQ(apres[0]->libelles, attendu.libelles);
}
