// CTest label: paie
// The pay screen on the demo instance: the hourly teacher's estimate card in "F CFA", his closed
// payslips with their toned badges and the net chart, the line page opened from the keyboard
// without network, the PDF kept from his rights and opened for a teacher who holds them; the
// salaried teacher's subtitle without a card; yesterday's answers read offline.
#include "ui/paie/paie.h"

#include "api/capacites.h"
#include "api/client.h"
#include "socle/monnaie.h"
#include "soutien/attente.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "soutien/theme_pose.h"
#include "stockage/cache.h"
#include "stockage/config.h"
#include "stockage/miroir.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QChart>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

using ui::paie::EcranPaie;
using ui::paie::PageBulletin;

const QString SALARIE = QString::fromUtf8(MIREVO_DEMO_SALARIE_IDENTIFIANT);
const QString ROLES = QString::fromUtf8(MIREVO_ROLES_MOT_DE_PASSE);

// The pay screen of one account, opened as a person opens it: the account's workspace over its
// mirror and read cache, at 1024 × 600, its « Ma paie » entry clicked on the rail.
struct Poste {
    soutien::DossierTemporaire dossier;
    std::unique_ptr<cache::Cache> cache;
    miroir::Miroir miroir;
    api::client::ClientApi client;
    std::optional<capacites::Capacites> servies;  // what the instance answered of its capacities
    std::unique_ptr<soutien::EspaceOuvert> poste;
    EcranPaie* ecran = nullptr;
    std::vector<std::pair<bool, QString>> reseau;

    Poste(const soutien::InstanceDemo& instance, const QString& identifiant, const QString& mot_de_passe,
          const horloge::Horloge& horloge = horloge::systeme())
        : cache(std::make_unique<cache::Cache>(dossier.chemin(), identifiant, horloge)),
          miroir(dossier.chemin(), identifiant),
          client(instance.racine_api()) {
        monnaie::definir(QStringLiteral("F"));
        client.connecter(identifiant, mot_de_passe);
        ouvrir();
    }
    ~Poste() {
        poste.reset();
        miroir.fermer();
    }

    // A new workspace (from what the read cache kept when the instance is gone), then the screen.
    void ouvrir() {
        ecran = nullptr;
        poste.reset();
        poste = std::make_unique<soutien::EspaceOuvert>(&client, cache.get(), &miroir, dossier.chemin(),
                                                        QSize(1024, 600), servies ? &*servies : nullptr);
        servies = poste->capacites;
        espace::Espace& e = *poste->e;
        auto* montre = qobject_cast<EcranPaie*>(e.ecran_de(QStringLiteral("paie")));
        ASSERT_NE(montre, nullptr);
        QObject::connect(montre, &ecran::EcranMetier::reseau,
                         [this](bool en_ligne, const QString& detail) { reseau.emplace_back(en_ligne, detail); });
        ASSERT_TRUE(soutien::ouvrir_par_le_rail(e, QStringLiteral("paie")));
        ASSERT_TRUE(soutien::attendre([&] { return !montre->en_chargement(); }, 10000));
        QApplication::processEvents();
        ecran = montre;
    }

    widgets::CarteChiffre* carte() const { return ecran->findChild<widgets::CarteChiffre*>("CarteEstimation"); }
    QString cellule(int r, int c) const {
        const QTableWidgetItem* i = ecran->tableau->item(r, c);
        return i ? i->text() : QString();
    }
    QString ton(int r, int c) const { return soutien::cellule_lue(ecran->tableau, r, c).ton; }
    // A click on a row, as the person does, then the keyboard.
    void cliquer_la_ligne(int rang) {
        auto* t = ecran->tableau;
        soutien::cliquer_la_cellule(t, t->model()->index(rang, 0));
    }
    QList<PageBulletin*> pages() const {
        QList<PageBulletin*> r;
        for (PageBulletin* p : poste->e->findChildren<PageBulletin*>())
            if (!p->est_finie()) r << p;
        return r;
    }
};

QStringList textes_des_etiquettes(QWidget* w) {
    QStringList t;
    for (QLabel* l : w->findChildren<QLabel*>()) t << l->text();
    return t;
}

TEST(PaieInstance, enseignant_a_l_heure) {
    soutien::InstanceDemo instance;
    Poste p(instance, config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
    ASSERT_NE(p.ecran, nullptr);
    EcranPaie& e = *p.ecran;
    EXPECT_EQ(e.titre(), "Ma paie");
    EXPECT_TRUE(e.bandeau->isHidden()) << e.bandeau->texte().toStdString();
    ASSERT_EQ(p.reseau.size(), 2u);
    EXPECT_EQ(p.reseau.back(), std::make_pair(true, QString()));

    // The month's card, from what the server estimated, with its formula and in "F CFA".
    api::client::ClientApi lecteur =
        soutien::connecte(instance, config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
    const Json recap = lecteur.get(QStringLiteral("/recap-heures/"));
    ASSERT_TRUE(p.carte());
    // Grouped by the narrow no-break space of the other figure cards, never by a plain space.
    EXPECT_EQ(p.carte()->valeur->text(),
              ui::paie::_somme(recap["montant_estime"]).replace(QLatin1Char(' '), QChar(0x202F)));
    EXPECT_FALSE(p.carte()->valeur->text().contains(QLatin1Char(' ')));
    EXPECT_TRUE(textes_des_etiquettes(p.carte()).contains("F CFA"));
    // The hours as the timetable writes them (« 59 h 45 »), never with a decimal point.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+ h( \\d{2})? validées × 2 500 F CFA"))
                    .match(p.carte()->precision->text())
                    .hasMatch())
        << p.carte()->precision->text().toStdString();
    EXPECT_TRUE(e.entete->sous_titre->text().isEmpty());

    // His payslips as the server lists them, the latest validated, the others paid.
    const Json servies = lecteur.get(QStringLiteral("/fiches-paie/"));
    const Json liste = servies.is_array() ? servies : servies.value("results", Json::array());
    ASSERT_GE(liste.size(), 3u);
    ASSERT_EQ(e.tableau->rowCount(), static_cast<int>(liste.size()));
    EXPECT_EQ(e.titre_bulletins->text(), "Bulletins arrêtés");
    EXPECT_EQ(p.cellule(0, 5), "Validée");
    EXPECT_EQ(p.ton(0, 5), "alerte");
    EXPECT_EQ(p.cellule(1, 5), "Payée");
    EXPECT_EQ(p.ton(1, 5), "ok");
    EXPECT_EQ(p.cellule(0, 4), ui::paie::_somme(liste.at(0)["montant_net"]));
    EXPECT_TRUE(p.cellule(0, 4).contains(QLatin1Char(' '))) << p.cellule(0, 4).toStdString();
    const QString periode = ui::paie::MOIS[liste.at(0)["mois"].get<std::size_t>()] + QLatin1Char(' ') +
                            QString::number(liste.at(0)["annee"].get<int>());
    EXPECT_EQ(p.cellule(0, 0), periode);
    // The net chart above the table.
    QWidget* net = e.findChild<QWidget*>("CarteNet");
    ASSERT_TRUE(net);
    EXPECT_TRUE(net->findChild<graphiques::Toile*>());

    // No PDF with a teacher's rights: the menu keeps the detail and leaves the PDF out.
    p.cliquer_la_ligne(0);
    std::unique_ptr<widgets::MenuContextuel> menu(
        e.menu_contextuel(e.tableau->visualRect(e.tableau->model()->index(0, 0)).center()));
    EXPECT_TRUE(menu->entree("Voir le détail"));
    EXPECT_FALSE(menu->entree("Voir la fiche PDF"));
    EXPECT_FALSE(e.executer_commande(QStringLiteral("pdf")));

    // "Voir le détail" without network, from the keyboard alone: Tab reaches the table, the
    // arrows choose the first payslip, Enter opens its line page.
    instance.arreter();
    for (int i = 0; i < 60 && QApplication::focusWidget() != e.tableau; ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &e, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), e.tableau);
    QTest::keyClick(e.tableau, Qt::Key_Down);
    QTest::keyClick(e.tableau, Qt::Key_Up);
    EXPECT_EQ(widgets::lignes_choisies(e.tableau), QList<int>{0});
    QTest::keyClick(e.tableau, Qt::Key_Return);
    ASSERT_EQ(p.pages().size(), 1);
    PageBulletin* page = p.pages().front();
    EXPECT_EQ(page->windowTitle(), "Bulletin de paie · " + periode);
    ASSERT_GE(page->tableau->rowCount(), 3);
    EXPECT_EQ(soutien::texte_de_cellule(page->tableau, 0, 0), "Heures de cours");
    // Hours as one reads them: « 79 h 40 », « 40 h », no decimal point.
    EXPECT_TRUE(soutien::texte_de_cellule(page->tableau, 0, 1)
                    .contains(QRegularExpression(QStringLiteral("^\\d+ h( \\d\\d)?$"))))
        << soutien::texte_de_cellule(page->tableau, 0, 1).toStdString();
    EXPECT_EQ(soutien::texte_de_cellule(page->tableau, 0, 2), "2 500");
    EXPECT_EQ(soutien::texte_de_cellule(page->tableau, page->tableau->rowCount() - 1, 0), "Net à payer");
    EXPECT_EQ(soutien::texte_de_cellule(page->tableau, page->tableau->rowCount() - 1, 3), p.cellule(0, 4));
    QTest::keyClick(page, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.pages().isEmpty());

    // The oldest payslip kept no lines: the page says so over its two totals.
    const int derniere = e.tableau->rowCount() - 1;
    p.cliquer_la_ligne(derniere);
    QTest::keyClick(e.tableau, Qt::Key_Enter);
    ASSERT_EQ(p.pages().size(), 1);
    EXPECT_EQ(p.pages().front()->bandeau->texte(), PageBulletin::SANS_LIGNES);
    EXPECT_EQ(p.pages().front()->tableau->rowCount(), 2);
    QTest::keyClick(p.pages().front(), Qt::Key_Escape);
    EXPECT_TRUE(p.pages().isEmpty());
}

TEST(PaieInstance, enseignant_salarie_et_reponses_d_hier) {
    soutien::InstanceDemo instance;
    Poste p(instance, SALARIE, ROLES);
    ASSERT_NE(p.ecran, nullptr);
    EcranPaie& e = *p.ecran;
    EXPECT_EQ(e.entete->sous_titre->text(), EcranPaie::SALARIE);
    EXPECT_FALSE(p.carte());
    ASSERT_GT(e.tableau->rowCount(), 0);
    // Paid or validated, each badge in its tone.
    const int n = e.tableau->rowCount();
    EXPECT_EQ(p.cellule(n - 1, 5), "Payée");
    EXPECT_EQ(p.ton(n - 1, 5), "ok");
    for (int r = 0; r < n; ++r)
        EXPECT_EQ(p.ton(r, 5), p.cellule(r, 5) == "Validée" ? "alerte" : "ok") << p.cellule(r, 5).toStdString();
    // His payslips carry their lines: the salary first.
    p.cliquer_la_ligne(0);
    QTest::keyClick(e.tableau, Qt::Key_Return);
    ASSERT_EQ(p.pages().size(), 1);
    EXPECT_EQ(soutien::texte_de_cellule(p.pages().front()->tableau, 0, 0), "Salaire de base");
    EXPECT_TRUE(p.pages().front()->bandeau->texte().isEmpty());
    QTest::keyClick(p.pages().front(), Qt::Key_Escape);
    ASSERT_TRUE(p.pages().isEmpty());

    // The same screen signed in again as an hourly teacher: the card, and the salaried subtitle
    // gone; a second reading (F5) leaves one card and its stretch.
    p.client.connecter(config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
    for (int fois = 0; fois < 2; ++fois) {
        soutien::actualiser(*p.poste->e);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(p.carte()) << fois;
        EXPECT_EQ(e.findChildren<widgets::CarteChiffre*>("CarteEstimation").size(), 1) << fois;
        EXPECT_EQ(e.haut->count(), 2) << fois;
        EXPECT_TRUE(e.entete->sous_titre->text().isEmpty()) << e.entete->sous_titre->text().toStdString();
    }

    // The hourly teacher's answers read 30 hours ago, then no network: the card as online, and
    // the status told the age.
    soutien::HorlogeFactice hier(QDateTime::currentMSecsSinceEpoch() - 30LL * 3600 * 1000);
    Poste q(instance, config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE, hier);
    ASSERT_NE(q.ecran, nullptr);
    ASSERT_TRUE(q.carte());
    const QString montant = q.carte()->valeur->text();
    const int lignes = q.ecran->tableau->rowCount();
    instance.arreter();
    q.reseau.clear();
    q.ouvrir();
    ASSERT_NE(q.ecran, nullptr);
    ASSERT_EQ(q.reseau.size(), 2u);
    EXPECT_EQ(q.reseau.at(0), std::make_pair(false, QStringLiteral("dernière mise à jour hier")));
    EXPECT_EQ(q.reseau.at(1), std::make_pair(false, QStringLiteral("dernière mise à jour hier")));
    ASSERT_TRUE(q.carte());
    EXPECT_EQ(q.carte()->valeur->text(), montant);
    EXPECT_EQ(q.ecran->tableau->rowCount(), lignes);
    EXPECT_TRUE(q.ecran->bandeau->isHidden());
}

TEST(PaieInstance, pdf_d_un_enseignant_qui_en_a_le_droit) {
    soutien::InstanceDemo instance;
    api::client::ClientApi lecteur =
        soutien::connecte(instance, config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
    const QString moi = json::qstring(lecteur.get(QStringLiteral("/moi/"))["enseignant"]["id"].get<std::string>());
    instance.creer_compte({{"identifiant", "prof-comptable"},
                           {"mot_de_passe", "essai-paie"},
                           {"droits", Json::array({"enseignement", "compta_resultats"})},
                           {"enseignant", json::utf8(moi)}});
    Poste p(instance, QStringLiteral("prof-comptable"), QStringLiteral("essai-paie"));
    ASSERT_NE(p.ecran, nullptr);
    EcranPaie& e = *p.ecran;
    ASSERT_GT(e.tableau->rowCount(), 1);
    p.cliquer_la_ligne(1);
    // A right click on the row, its menu's « Voir la fiche PDF » taken by the arrows.
    const QPoint ici = e.tableau->visualRect(e.tableau->model()->index(1, 0)).center();
    QContextMenuEvent clic_droit(QContextMenuEvent::Mouse, ici, e.tableau->viewport()->mapToGlobal(ici));
    QCoreApplication::sendEvent(e.tableau->viewport(), &clic_droit);
    const QList<widgets::MenuContextuel*> menus = e.findChildren<widgets::MenuContextuel*>();
    ASSERT_FALSE(menus.isEmpty());
    widgets::MenuContextuel* menu = menus.last();
    QAction* pdf = menu->entree("Voir la fiche PDF");
    ASSERT_TRUE(pdf);
    ASSERT_TRUE(soutien::prendre_dans_le_menu(menu, pdf, e.tableau->viewport()->mapToGlobal(ici)));
    EXPECT_TRUE(e.bandeau->isHidden()) << e.bandeau->texte().toStdString();
    QWidget* apercu = nullptr;
    ASSERT_TRUE(
        soutien::attendre([&] { return (apercu = p.poste->e->findChild<QWidget*>("ApercuPdf")) != nullptr; }, 5000));
    EXPECT_EQ(apercu->windowTitle(), "Fiche de paie · " + p.cellule(1, 0));
    QPdfDocument* document = apercu->findChild<QPdfDocument*>();
    ASSERT_TRUE(document);
    ASSERT_TRUE(soutien::attendre([&] { return document->status() == QPdfDocument::Status::Ready; }, 5000));
    const QString texte = document->getAllText(0).text();
    EXPECT_TRUE(texte.contains("Net à payer : " + p.cellule(1, 4))) << texte.toStdString();
    EXPECT_TRUE(texte.contains("Heures de cours")) << texte.toStdString();
    QTest::keyClick(apercu, Qt::Key_Escape);
}

// The picture of the hourly teacher's screen on the demo school, in the light mode, its chart
// drawn to the end: to MIREVO_CAPTURE_PAIE when set (doc/paie.png), else a temporary folder.
TEST(PaieInstance, image_de_l_ecran) {
    soutien::InstanceDemo instance;
    soutien::ThemePose clair(QStringLiteral("clair"));
    Poste p(instance, config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
    ASSERT_NE(p.ecran, nullptr);
    p.poste->e->resize(1366, 768);
    auto* toile = p.ecran->findChild<graphiques::Toile*>();
    ASSERT_TRUE(toile);
    if (toile->chart()->animationOptions() != QChart::NoAnimation)
        QTest::qWait(toile->chart()->animationDuration() + 150);
    QCoreApplication::processEvents();
    const QImage image = p.ecran->grab().toImage();
    ASSERT_FALSE(image.isNull());
    soutien::DossierTemporaire temporaire;
    const QString demande = qEnvironmentVariable("MIREVO_CAPTURE_PAIE");
    const QString fichier = demande.isEmpty() ? temporaire.fichier(QStringLiteral("paie.png")) : demande;
    EXPECT_TRUE(image.save(fichier, "PNG")) << fichier.toStdString();
}

}  // namespace
