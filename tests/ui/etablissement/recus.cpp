// CTest label: encaissements
// The receipts screen against the demo instance, opened from the accountant's menu in his
// workspace: its subtitle counted and summed from what the instance serves, the state tones, the
// receipt opened by Ctrl+P through the replaceable document function (path, encoded identifier,
// title, folder and account), the stand-in's sentence, the command left to the workspace without
// mirror or selection, and the workspace that builds no receipts screen for an account without
// that section. And « Encaissements » as the accountant finds it on a workstation that keeps the
// school's copy: the mirror's list, its charts and subtitle; with MIREVO_CAPTURE_ENCAISSEMENTS
// set, its picture on the demo school goes there.
#include "ui/etablissement/etablissement.h"
#include "ui/etablissement/impayes.h"

#include "socle/valeurs.h"
#include "soutien/clavier_souris.h"
#include "soutien/gestes_bureau.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "soutien/theme_pose.h"
#include "synchro/synchro.h"
#include "ui/cadre/espace.h"
#include "ui/kit/document.h"
#include "ui/kit/tableau.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using namespace ui::etablissement;
using api::etablissement::Encaissement;
using soutien::InstanceDemo;

InstanceDemo& demo() {
    static InstanceDemo instance;
    return instance;
}

struct Appel {
    QWidget* parent = nullptr;
    QString dossier, chemin, titre, compte;
};

// The accountant in his workspace, the receipts screen opened from his menu, and a mirror handed
// to it, where its receipts are kept for offline: a workspace with a mirror lists the mirror's
// payments in its place, so no menu opens this screen with one.
struct Recus : ::testing::Test {
    std::unique_ptr<soutien::Bureau> poste;
    std::unique_ptr<miroir::Miroir> m;
    std::vector<Appel> appels;
    EcranEncaissements* e = nullptr;

    void SetUp() override {
        poste = std::make_unique<soutien::Bureau>(demo(), QString::fromUtf8(MIREVO_COMPTABLE_IDENTIFIANT),
                                                  QString::fromUtf8(MIREVO_ROLES_MOT_DE_PASSE));
        m = std::make_unique<miroir::Miroir>(poste->dossier.chemin(), QStringLiteral("127.0.0.1|comptable"));
        poser_ouvrir_document([this](QWidget* parent, api::client::ClientApi*, const QString& d, const QString& chemin,
                                     const QString& titre, const QString& compte, miroir::Miroir*) {
            appels.push_back({parent, d, chemin, titre, compte});
            return QString();
        });
        e = soutien::ouvrir_du_menu<EcranEncaissements>(*poste->espace, QStringLiteral("encaissements"));
        ASSERT_NE(e, nullptr);
        e->miroir = m.get();
    }
    void TearDown() override {
        poser_ouvrir_document({});
        poste.reset();
        if (m) m->fermer();
    }
    api::client::ClientApi& client() { return poste->client; }
    miroir::Miroir* miroir() { return m.get(); }
    // Ctrl+P in the workspace: the command of the screen shown.
    void ctrl_p() { soutien::touche(Qt::Key_P, Qt::ControlModifier, poste->espace.get()); }
};

TEST_F(Recus, sous_titre_compte_et_somme_tons_des_etats) {
    const Json servis = client().get(QStringLiteral("/encaissements/"))["encaissements"];
    ASSERT_TRUE(servis.is_array());
    ASSERT_FALSE(servis.empty());
    long long soldes = 0;
    bool annules = false;
    for (const Json& p : servis) {
        if (p["statut"] == "paye") soldes += valeurs::entier_ou(p["montant"], 0);
        annules = annules || p["statut"] != "paye";
    }
    ASSERT_TRUE(annules);

    auto& app = *qobject_cast<QApplication*>(QCoreApplication::instance());
    theme::appliquer(app, QStringLiteral("sombre"));
    ASSERT_TRUE(e->servi.has_value()) << e->bandeau->texte().toStdString();
    EXPECT_EQ(e->entete->sous_titre->text(), QString::number(servis.size()) + QStringLiteral(" versements · ") +
                                                 somme(soldes) + QStringLiteral(" F soldés"));
    ASSERT_EQ(e->tableau->rowCount(), static_cast<int>(servis.size()));
    ASSERT_EQ(e->tableau->columnCount(), 7);
    for (int r = 0; r < e->tableau->rowCount(); ++r) {
        const Json& p = servis[static_cast<std::size_t>(r)];
        SCOPED_TRACE(r);
        const QString attendu = p["statut"] == "paye" ? QStringLiteral("ok") : QStringLiteral("erreur");
        EXPECT_EQ(soutien::cellule_lue(e->tableau, r, 6).ton, attendu);
        EXPECT_EQ(soutien::texte_de_cellule(e->tableau, r, 6), valeurs::texte_de(p, "statut_display"));
        EXPECT_EQ(soutien::texte_de_cellule(e->tableau, r, 0), valeurs::texte_de(p, "numero_recu"));
        EXPECT_EQ(soutien::texte_de_cellule(e->tableau, r, 3),
                  somme(valeurs::entier_ou(p["montant"], 0)) + QStringLiteral(" F"));
    }
    // A status outside the table (the demo instance serves none) shows the server's label in the
    // warning tone.
    const auto etat = std::get<tableau::Cellule>(e->cellules(
        Encaissement{.statut = QStringLiteral("en_attente"), .statut_libelle = QStringLiteral("En attente")})[6]);
    EXPECT_EQ(etat.texte, QStringLiteral("En attente"));
    EXPECT_EQ(etat.ton, QStringLiteral("alerte"));
    EXPECT_EQ(std::get<tableau::Cellule>(e->cellules(Encaissement{})[6]).ton, QStringLiteral("alerte"));
}

// The accountant's workspace with its queue and mirror, opened as after the first download (the
// school's copy pulled before it opens, the status bar saying it complete): the menu's
// « Encaissements » opens the mirror's list of the payments, which counts in its subtitle the
// payments the server lists for the school and year viewed, and draws its charts above the table,
// those of the payments in their order, as many as its width shows.
TEST(RecusDuMenu, la_liste_du_miroir_ses_graphiques_et_son_image) {
    soutien::ThemePose pose(QStringLiteral("sombre"));
    soutien::Bureau poste(demo(), QString::fromUtf8(MIREVO_COMPTABLE_IDENTIFIANT),
                          QString::fromUtf8(MIREVO_ROLES_MOT_DE_PASSE),
                          {.file = true, .miroir = true, .avant = [](soutien::Bureau& b) {
                               const synchro::Rapport r = synchro::tirer(b.client, *b.miroir, b.capacites.ressources);
                               EXPECT_TRUE(r.erreurs.isEmpty()) << r.erreurs.join(QLatin1Char('\n')).toStdString();
                           }});
    ASSERT_TRUE(soutien::attendre_la_copie_complete(*poste.espace)) << poste.espace->barre->texte().toStdString();
    const Json servis = poste.client.get(QStringLiteral("/encaissements/"))["encaissements"];
    ASSERT_TRUE(servis.is_array());
    ASSERT_FALSE(servis.empty());

    // The menu offers the mirror's list in place of the server's.
    EXPECT_FALSE(poste.espace->a_l_ecran(QStringLiteral("encaissements")));
    auto* liste = soutien::ouvrir_du_menu<ressource::EcranRessource>(*poste.espace, QStringLiteral("r:encaissements"));
    ASSERT_NE(liste, nullptr);
    EXPECT_EQ(liste->entete->titre->text(), QStringLiteral("Encaissements"));
    EXPECT_EQ(liste->entete->sous_titre->text(), QString::number(servis.size()) + QStringLiteral(" lignes"));
    EXPECT_EQ(liste->tableau->model()->rowCount(), static_cast<int>(servis.size()));
    QStringList graphiques;
    for (QWidget* g : liste->findChildren<QWidget*>(QStringLiteral("Graphique")))
        if (g->isVisible()) graphiques << g->property("titre").toString();
    const QStringList des_versements{QStringLiteral("Par mois et par mode"), QStringLiteral("Recouvrement de l'année"),
                                     QStringLiteral("Par classe")};
    ASSERT_GE(graphiques.size(), 2) << graphiques.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(graphiques, des_versements.mid(0, graphiques.size()));

    if (const QString capture = qEnvironmentVariable("MIREVO_CAPTURE_ENCAISSEMENTS"); !capture.isEmpty()) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(liste->grab().save(capture, "PNG")) << capture.toStdString();
    }
}

TEST_F(Recus, ctrl_p_ouvre_le_recu_de_la_ligne_choisie) {
    ASSERT_GE(e->tableau->rowCount(), 3);
    // The table takes one row: the last one clicked is the one chosen.
    soutien::cliquer_la_ligne(e->tableau, 2);
    soutien::cliquer_la_ligne(e->tableau, 1);
    ctrl_p();
    ASSERT_EQ(appels.size(), 1u);
    const Encaissement& premiere = e->affichees[1];
    EXPECT_EQ(appels[0].parent, e);
    EXPECT_EQ(appels[0].chemin,
              QStringLiteral("/ressources/encaissements/") + premiere.identifiant + QStringLiteral("/pdf/"));
    EXPECT_EQ(appels[0].titre, QStringLiteral("Reçu ") + premiere.numero_recu);
    EXPECT_EQ(appels[0].dossier, miroir()->dossier());
    EXPECT_EQ(appels[0].compte, miroir()->compte());
    EXPECT_TRUE(e->bandeau->isHidden());
    // The right-click menu offers it too, with the key of the command; taken, it opens the receipt.
    const QRect ligne = e->tableau->visualRect(e->tableau->model()->index(0, 0));
    EXPECT_TRUE(e->menu_contextuel(ligne.center())->libelles().contains(QStringLiteral("Voir le reçu")));
    ASSERT_TRUE(soutien::prendre_l_entree(e->menu_contextuel(ligne.center()), QStringLiteral("Voir le reçu"),
                                          e->tableau, ligne.center()));
    ASSERT_EQ(appels.size(), 2u);
    EXPECT_EQ(appels[1].chemin,
              QStringLiteral("/ressources/encaissements/") + e->affichees[0].identifiant + QStringLiteral("/pdf/"));

    // An identifier stays one path segment; a receipt without number is titled "Reçu" (rows the
    // demo instance never serves, handed to the screen's receipt road).
    e->voir_le_recu(Encaissement{.identifiant = QStringLiteral("a/b c")});
    ASSERT_EQ(appels.size(), 3u);
    EXPECT_EQ(appels[2].chemin, QStringLiteral("/ressources/encaissements/a%2Fb%20c/pdf/"));
    EXPECT_EQ(appels[2].titre, QStringLiteral("Reçu"));

    // Through the document road: the instance's receipt, shown in the viewer and kept for offline.
    poser_ouvrir_document({});
    soutien::cliquer_la_ligne(e->tableau, 1);
    ctrl_p();
    EXPECT_TRUE(e->bandeau->isHidden()) << e->bandeau->texte().toStdString();
    // (in the workspace, the viewer is a page over the screens)
    const auto apercus = poste->espace->findChildren<document::ApercuPdf*>();
    ASSERT_EQ(apercus.size(), 1);
    EXPECT_EQ(apercus.front()->windowTitle(), QStringLiteral("Reçu ") + premiere.numero_recu);
    EXPECT_GE(apercus.front()->pages(), 1);
    EXPECT_TRUE(
        QFileInfo::exists(QDir(document::dossier_des_documents(miroir()->dossier(), miroir()->compte()))
                              .filePath(document::nom_de_la_copie(QStringLiteral("/ressources/encaissements/") +
                                                                  premiere.identifiant + QStringLiteral("/pdf/")))));
    // « Fermer » clicked: back to the receipts.
    QPushButton* fermer = nullptr;
    for (QPushButton* b : apercus.front()->findChildren<QPushButton*>())
        if (b->isVisible() && b->text().remove(QLatin1Char('&')) == QStringLiteral("Fermer")) fermer = b;
    ASSERT_NE(fermer, nullptr);
    soutien::cliquer(fermer);
    ASSERT_TRUE(soutien::attendre([&] { return poste->espace->ecran_courant() == e; }, 5000));
    // A receipt the instance does not know (no row of it says so): its reason, in the banner.
    e->voir_le_recu(Encaissement{.identifiant = QStringLiteral("inconnu")});
    EXPECT_TRUE(e->bandeau->texte().startsWith(document::PREFIXE_REPONSE)) << e->bandeau->texte().toStdString();
    EXPECT_EQ(e->bandeau->ton, QStringLiteral("alerte"));

    // Another command is not the screen's: it leaves it to the workspace (the dispatcher's contract).
    EXPECT_FALSE(e->executer_commande(QStringLiteral("exporter")));
    // Without selection, or without mirror (a workstation that keeps none): Ctrl+P opens nothing
    // and the menu offers no receipt.
    poser_ouvrir_document([this](QWidget* parent, api::client::ClientApi*, const QString& d, const QString& chemin,
                                 const QString& titre, const QString& compte, miroir::Miroir*) {
        appels.push_back({parent, d, chemin, titre, compte});
        return QString();
    });
    // The chosen row clicked again with Ctrl leaves the table without a choice: Ctrl+P opens nothing.
    soutien::cliquer_la_ligne(e->tableau, 0);
    soutien::ajouter_la_ligne(e->tableau, 0);
    ASSERT_TRUE(e->tableau->selectionModel()->selectedRows().isEmpty());
    ctrl_p();
    EXPECT_EQ(appels.size(), 3u);
    soutien::cliquer_la_ligne(e->tableau, 0);
    e->miroir = nullptr;
    ctrl_p();
    EXPECT_FALSE(e->menu_contextuel(ligne.center())->libelles().contains(QStringLiteral("Voir le reçu")));
    EXPECT_EQ(appels.size(), 3u);
    e->miroir = miroir();
}

struct RecusSansMiroir : ::testing::Test {
    std::vector<Appel> appels;
    void SetUp() override {
        poser_ouvrir_document([this](QWidget* parent, api::client::ClientApi*, const QString& d, const QString& chemin,
                                     const QString& titre, const QString& compte, miroir::Miroir*) {
            appels.push_back({parent, d, chemin, titre, compte});
            return QString();
        });
    }
    void TearDown() override { poser_ouvrir_document({}); }
};

TEST_F(RecusSansMiroir, l_espace_garde_la_commande_et_ne_construit_que_les_ecrans_du_menu) {
    soutien::Bureau poste(demo(), QString::fromUtf8(MIREVO_COMPTABLE_IDENTIFIANT),
                          QString::fromUtf8(MIREVO_ROLES_MOT_DE_PASSE));
    espace::Espace& espace = *poste.espace;
    ASSERT_TRUE(espace.a_l_ecran(QStringLiteral("encaissements")));
    auto* recus = soutien::ouvrir_du_menu<EcranEncaissements>(espace, QStringLiteral("encaissements"));
    ASSERT_NE(recus, nullptr);
    EXPECT_TRUE(recus->ouvrables.has_value());
    ASSERT_EQ(espace.ecran_courant(), recus);
    ASSERT_GT(recus->tableau->rowCount(), 0);
    soutien::cliquer_la_ligne(recus->tableau, 0);
    soutien::touche(Qt::Key_P, Qt::ControlModifier, &espace);
    EXPECT_TRUE(espace.barre->texte().contains(QStringLiteral("Pas de document pour cet écran")))
        << espace.barre->texte().toStdString();
    EXPECT_TRUE(appels.empty());

    // An account whose menu holds the unpaid instalments but not the receipts.
    demo().creer_compte(Json{{"identifiant", "recouvrement-seul"},
                             {"mot_de_passe", "recouvrement-mdp"},
                             {"droits", Json::array({"compta_recouvrement"})}});
    soutien::Bureau autre(demo(), QStringLiteral("recouvrement-seul"), QStringLiteral("recouvrement-mdp"));
    espace::Espace& sans_recus = *autre.espace;
    EXPECT_TRUE(sans_recus.a_l_ecran(QStringLiteral("impayes")));
    EXPECT_FALSE(sans_recus.a_l_ecran(QStringLiteral("encaissements")));
    // (the receipts class declares no meta-object of its own: it is told apart by its C++ type);
    // every screen of the menu made first, each being made at its first opening
    for (const QString& code : sans_recus.codes_des_ecrans) sans_recus.ecran_de(code);
    for (EcranTableau* liste : sans_recus.findChildren<EcranTableau*>())
        EXPECT_EQ(dynamic_cast<EcranEncaissements*>(liste), nullptr);
    EXPECT_NE(dynamic_cast<EcranImpayes*>(sans_recus.ecran_de(QStringLiteral("impayes"))), nullptr);
    EXPECT_NE(soutien::ouvrir_du_menu<EcranImpayes>(sans_recus, QStringLiteral("impayes")), nullptr);
}

}  // namespace
