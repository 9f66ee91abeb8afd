// The receipts screen against the demo instance: its subtitle counted and summed from what the
// instance serves, the state tones, the receipt opened by Ctrl+P through the replaceable document
// function (path, encoded identifier, title, folder and account), the stand-in's sentence, the
// command left to the workspace without mirror or selection, and the workspace that builds no
// receipts screen for an account without that section. With MIREVO_CAPTURE_ENCAISSEMENTS set, a
// picture of the screen on the demo school goes there.
#include "ui/etablissement/etablissement.h"
#include "ui/etablissement/impayes.h"

#include "api/capacites.h"
#include "api/client.h"
#include "api/instance.h"
#include "socle/valeurs.h"
#include "soutien/clavier_souris.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/cache.h"
#include "stockage/miroir.h"
#include "ui/cadre/espace.h"
#include "ui/kit/document.h"
#include "ui/kit/tableau.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using namespace ui::etablissement;
using api::etablissement::Encaissement;
using soutien::InstanceDemo;

// The instance starts at the first call and is shared by the tests of this program, so an account
// created in one test is still there for the next.
InstanceDemo& demo() {
    static InstanceDemo instance;
    return instance;
}

// What one call to the document function received, less the client and the mirror. The parent is
// only compared, never owned.
struct Appel {
    QWidget* parent = nullptr;
    QString dossier, chemin, titre, compte;
};

// Members are destroyed in reverse order, so the temporary folder, declared first, outlives the
// cache and the mirror that are opened on it. Each test gets a new fixture, hence an empty list of
// calls.
struct Recus : ::testing::Test {
    soutien::DossierTemporaire dossier;
    api::client::ClientApi client{demo().racine_api()};
    std::unique_ptr<cache::Cache> cache;
    std::unique_ptr<miroir::Miroir> miroir;
    std::vector<Appel> appels;

    void SetUp() override {
        client.connecter(QString::fromUtf8(MIREVO_COMPTABLE_IDENTIFIANT), QString::fromUtf8(MIREVO_ROLES_MOT_DE_PASSE));
        // The school can only be read once the client is connected; the first one of the account
        // is taken.
        client.ecole = valeurs::texte_de(client.get(QStringLiteral("/moi/"))["ecoles"][0], "id");
        cache = std::make_unique<cache::Cache>(dossier.chemin(), QStringLiteral("comptable"));
        miroir = std::make_unique<miroir::Miroir>(dossier.chemin(), QStringLiteral("127.0.0.1|comptable"));
        // The replacement is set for the whole program and captures this fixture, so it must be
        // withdrawn before the fixture dies. It opens nothing: the empty string it returns stands
        // for success, and the screen then leaves its banner hidden.
        poser_ouvrir_document([this](QWidget* parent, api::client::ClientApi*, const QString& d, const QString& chemin,
                                     const QString& titre, const QString& compte, miroir::Miroir*) {
            appels.push_back({parent, d, chemin, titre, compte});
            return QString();
        });
    }
    void TearDown() override {
        // An empty function puts the ordinary document road back, as the Ctrl+P test also does
        // halfway through.
        poser_ouvrir_document({});
        // TearDown runs even after a SetUp that failed midway, when the mirror may not exist yet.
        if (miroir) miroir->fermer();
    }
    // The screen receives bare pointers to the client, cache and mirror of the fixture. Held as a
    // local of the test body, it is destroyed before TearDown closes the mirror.
    std::unique_ptr<EcranEncaissements> ecran() {
        auto e = std::make_unique<EcranEncaissements>(&client, nullptr, cache.get());
        e->miroir = miroir.get();
        e->resize(1280, 800);
        return e;
    }
};

TEST_F(Recus, sous_titre_compte_et_somme_tons_des_etats_et_capture) {
    const Json servis = client.get(QStringLiteral("/encaissements/"))["encaissements"];
    ASSERT_TRUE(servis.is_array());
    ASSERT_FALSE(servis.empty());
    long long soldes = 0;
    bool annules = false;
    for (const Json& p : servis) {
        // Each payment counts in the number of rows, but only the paid ones enter the sum: 5000
        // paid and 3000 cancelled would read as 2 payments and 5000 settled.
        if (p["statut"] == "paye") soldes += valeurs::entier_ou(p["montant"], 0);
        annules = annules || p["statut"] != "paye";
    }
    // Without at least one payment in another state, neither its exclusion from the sum nor the
    // error tone would be exercised.
    ASSERT_TRUE(annules);

    auto e = ecran();
    auto& app = *qobject_cast<QApplication*>(QCoreApplication::instance());
    theme::appliquer(app, QStringLiteral("sombre"));
    e->show();
    e->charger();
    // No event loop runs between the load and this check, so charger must have its answer by the
    // time it returns. On failure the banner gives the reason.
    ASSERT_TRUE(e->servi.has_value()) << e->bandeau->texte().toStdString();
    EXPECT_EQ(e->entete->sous_titre->text(), QString::number(servis.size()) + QStringLiteral(" versements · ") +
                                                 somme(soldes) + QStringLiteral(" F soldés"));
    ASSERT_EQ(e->tableau->rowCount(), static_cast<int>(servis.size()));
    ASSERT_EQ(e->tableau->columnCount(), 7);
    for (int r = 0; r < e->tableau->rowCount(); ++r) {
        // Row r is compared with payment r, so the table must keep the order in which the instance
        // serves the payments.
        const Json& p = servis[static_cast<std::size_t>(r)];
        SCOPED_TRACE(r);
        // Two tones are enough here as long as the demo data holds no state beyond paid and
        // cancelled; an unknown one would be shown in the warning tone, as checked after the loop.
        const QString attendu = p["statut"] == "paye" ? QStringLiteral("ok") : QStringLiteral("erreur");
        EXPECT_EQ(e->tableau->item(r, 6)->data(tableau::ROLE_TON).toString(), attendu);
        EXPECT_EQ(e->tableau->item(r, 6)->text(), valeurs::texte_de(p, "statut_display"));
        EXPECT_EQ(e->tableau->item(r, 0)->text(), valeurs::texte_de(p, "numero_recu"));
        EXPECT_EQ(e->tableau->item(r, 3)->text(), somme(valeurs::entier_ou(p["montant"], 0)) + QStringLiteral(" F"));
    }
    // A status outside the table shows the server's label in the warning tone.
    const auto etat = std::get<tableau::Cellule>(e->cellules(
        Encaissement{.statut = QStringLiteral("en_attente"), .statut_libelle = QStringLiteral("En attente")})[6]);
    // The cells are built straight from a made-up payment, without the table or the instance. An
    // empty status, as in a default payment, falls into the same warning case.
    EXPECT_EQ(etat.texte, QStringLiteral("En attente"));
    EXPECT_EQ(etat.ton, QStringLiteral("alerte"));
    EXPECT_EQ(std::get<tableau::Cellule>(e->cellules(Encaissement{})[6]).ton, QStringLiteral("alerte"));

    if (const QString capture = qEnvironmentVariable("MIREVO_CAPTURE_ENCAISSEMENTS"); !capture.isEmpty()) {
        // Pending layout and paint events are handled first, so that the picture shows the
        // finished screen. The variable holds the path of the picture to write.
        QCoreApplication::processEvents();
        EXPECT_TRUE(e->grab().save(capture));
    }
}

TEST_F(Recus, ctrl_p_ouvre_le_recu_de_la_premiere_ligne_choisie) {
    auto e = ecran();
    e->show();
    e->charger();
    ASSERT_GE(e->tableau->rowCount(), 3);
    soutien::cliquer_la_cellule(e->tableau, e->tableau->model()->index(2, 0));
    // In this mode a click adds to the selection, so rows 2 and 1 are both selected. Row 1 must
    // open although row 2 was clicked first: the order of the table decides, not that of the
    // clicks.
    e->tableau->setSelectionMode(QAbstractItemView::MultiSelection);
    soutien::cliquer_la_cellule(e->tableau, e->tableau->model()->index(1, 0));
    ASSERT_TRUE(e->executer_commande(QStringLiteral("pdf")));
    ASSERT_EQ(appels.size(), 1u);
    // This is a reference into the screen's own list, so it holds only while the list is not
    // loaded again; the later checks of this test still use it.
    const Encaissement& premiere = e->affichees[1];
    EXPECT_EQ(appels[0].parent, e.get());
    EXPECT_EQ(appels[0].chemin,
              QStringLiteral("/ressources/encaissements/") + premiere.identifiant + QStringLiteral("/pdf/"));
    EXPECT_EQ(appels[0].titre, QStringLiteral("Reçu ") + premiere.numero_recu);
    EXPECT_EQ(appels[0].dossier, miroir->dossier());
    EXPECT_EQ(appels[0].compte, miroir->compte());
    EXPECT_TRUE(e->bandeau->isHidden());
    // The right-click menu offers it too, with the key of the command.
    const QRect ligne = e->tableau->visualRect(e->tableau->model()->index(0, 0));
    EXPECT_TRUE(e->menu_contextuel(ligne.center())->libelles().contains(QStringLiteral("Voir le reçu")));

    // An identifier stays one path segment; a receipt without number is titled "Reçu".
    e->voir_le_recu(Encaissement{.identifiant = QStringLiteral("a/b c")});
    ASSERT_EQ(appels.size(), 2u);
    // Left as it is, the slash would split the identifier into two segments; encoded, "a/b c"
    // becomes "a%2Fb%20c". The title is compared exactly, so a missing number must not leave a
    // space after the word.
    EXPECT_EQ(appels[1].chemin, QStringLiteral("/ressources/encaissements/a%2Fb%20c/pdf/"));
    EXPECT_EQ(appels[1].titre, QStringLiteral("Reçu"));

    // Through the document road: the instance's receipt, shown in the viewer and kept for offline.
    poser_ouvrir_document({});
    // Clicks toggle rows in this mode: row 1 is still selected, so clicking it again without
    // clearing would deselect it and leave row 2 to be opened.
    e->tableau->clearSelection();
    soutien::cliquer_la_cellule(e->tableau, e->tableau->model()->index(1, 0));
    EXPECT_TRUE(e->executer_commande(QStringLiteral("pdf")));
    EXPECT_TRUE(e->bandeau->isHidden()) << e->bandeau->texte().toStdString();
    // The viewer is looked up among the descendants of the screen, which was passed as parent;
    // exactly one proves that the recorded calls opened none.
    const auto apercus = e->findChildren<document::ApercuPdf*>();
    ASSERT_EQ(apercus.size(), 1);
    EXPECT_EQ(apercus.front()->windowTitle(), QStringLiteral("Reçu ") + premiere.numero_recu);
    EXPECT_GE(apercus.front()->pages(), 1);
    // The name of the offline copy is derived from the request path, and its folder from the
    // mirror's folder and account, so both must be built here as the screen builds them.
    EXPECT_TRUE(
        QFileInfo::exists(QDir(document::dossier_des_documents(miroir->dossier(), miroir->compte()))
                              .filePath(document::nom_de_la_copie(QStringLiteral("/ressources/encaissements/") +
                                                                  premiere.identifiant + QStringLiteral("/pdf/")))));
    apercus.front()->close();
    // A receipt the instance does not know: its reason, in the banner.
    e->voir_le_recu(Encaissement{.identifiant = QStringLiteral("inconnu")});
    // The prefix tells an answer of the instance from other failures.
    EXPECT_TRUE(e->bandeau->texte().startsWith(document::PREFIXE_REPONSE)) << e->bandeau->texte().toStdString();
    EXPECT_EQ(e->bandeau->ton, QStringLiteral("alerte"));

    // Without selection, another command, or without mirror: the screen leaves it.
    EXPECT_FALSE(e->executer_commande(QStringLiteral("exporter")));
    // Each refusal has a single cause: the other command was tried with a row selected, this one
    // has a mirror but no row, and the last has a row again but no mirror. False hands the command
    // back to the caller.
    e->tableau->clearSelection();
    EXPECT_FALSE(e->executer_commande(QStringLiteral("pdf")));
    soutien::cliquer_la_cellule(e->tableau, e->tableau->model()->index(0, 0));
    e->miroir = nullptr;
    EXPECT_FALSE(e->executer_commande(QStringLiteral("pdf")));
    // The menu follows the same condition as the command, so it does not offer a receipt that
    // could not be opened.
    EXPECT_FALSE(e->menu_contextuel(ligne.center())->libelles().contains(QStringLiteral("Voir le reçu")));
    EXPECT_EQ(appels.size(), 2u);
}

// The workspace of an account, without mirror, over the demo instance.
std::unique_ptr<espace::Espace> espace_de(api::client::ClientApi& client, const capacites::Capacites& capacites,
                                          const api::instance::Marque& marque, cache::Cache& cache,
                                          const QString& dossier) {
    // The workspace is given the addresses of the client, capabilities, brand and cache, so the
    // caller must keep them alive longer than the workspace it receives.
    espace::OptionsEspace options;
    options.dossier = dossier;
    return std::make_unique<espace::Espace>(&client, &capacites, &marque, &cache, nullptr, nullptr, nullptr,
                                            std::move(options));
}

TEST_F(Recus, l_espace_garde_la_commande_sans_miroir_et_ne_construit_que_les_ecrans_du_menu) {
    const capacites::Capacites capacites =
        capacites::depuis_reponse(client.get(QStringLiteral("/capacites/"), {}, false));
    const api::instance::Marque marque;
    auto espace = espace_de(client, capacites, marque, *cache, dossier.chemin());
    ASSERT_TRUE(espace->ecrans.contains(QStringLiteral("encaissements")));
    auto* recus = dynamic_cast<EcranEncaissements*>(espace->ecrans.value(QStringLiteral("encaissements")));
    ASSERT_NE(recus, nullptr);
    // The value is already there before the workspace is shown or the screen visited.
    EXPECT_TRUE(recus->ouvrables.has_value());
    soutien::montrer(*espace);
    espace->aller_a(QStringLiteral("encaissements"));
    ASSERT_EQ(espace->ecran_courant(), recus);
    ASSERT_GT(recus->tableau->rowCount(), 0);
    soutien::cliquer_la_cellule(recus->tableau, recus->tableau->model()->index(0, 0));
    // A row is selected, so only the missing mirror can make the screen decline. The workspace
    // then answers with a sentence in its bar, and the document function is not called.
    EXPECT_FALSE(espace->executer(QStringLiteral("pdf")));
    EXPECT_TRUE(espace->barre->texte().contains(QStringLiteral("Pas de document pour cet écran")))
        << espace->barre->texte().toStdString();
    EXPECT_TRUE(appels.empty());

    // An account whose menu holds the unpaid instalments but not the receipts.
    demo().creer_compte(Json{{"identifiant", "recouvrement-seul"},
                             {"mot_de_passe", "recouvrement-mdp"},
                             {"droits", Json::array({"compta_recouvrement"})}});
    // The new account has its own client and cache, but the capabilities and brand are those used
    // above, so the difference in screens comes from the account's rights.
    api::client::ClientApi autre(demo().racine_api());
    autre.connecter(QStringLiteral("recouvrement-seul"), QStringLiteral("recouvrement-mdp"));
    cache::Cache cache_autre(dossier.chemin(), QStringLiteral("recouvrement-seul"));
    auto sans_recus = espace_de(autre, capacites, marque, cache_autre, dossier.chemin());
    EXPECT_TRUE(sans_recus->ecrans.contains(QStringLiteral("impayes")));
    EXPECT_FALSE(sans_recus->ecrans.contains(QStringLiteral("encaissements")));
    // (the receipts class declares no meta-object of its own: it is told apart by its C++ type)
    for (EcranTableau* liste : sans_recus->findChildren<EcranTableau*>())
        EXPECT_EQ(dynamic_cast<EcranEncaissements*>(liste), nullptr);
    EXPECT_NE(dynamic_cast<EcranImpayes*>(sans_recus->ecrans.value(QStringLiteral("impayes"))), nullptr);
}

}  // namespace
