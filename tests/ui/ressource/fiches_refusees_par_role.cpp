// CTest label: bureau_usage_suite
// No role is offered a record the server refuses it: each of the demo instance's five role
// accounts opens, from every list its panel offers that leads to records, the record of the first
// row by a double click, and no label of it says a refusal. The front desk, which reads pupils but
// does not write them, is offered no « Nouveau » on the pupils list (the server refuses it the
// creation), and its panel offers none of the school's reference lists. A
// change of an account's rights reaches its menu at the next synchronisation.
#include "caisse_commun.h"

#include "soutien/lectures_demo.h"
#include "ui/kit/modale.h"
#include "ui/ressource/ressource.h"

#include <QDate>
#include <QLabel>
#include <gtest/gtest.h>

using namespace caisse;

namespace {

// Fragments, not whole sentences, matched with their case. « Sans réseau » is among them, so a
// record that fails to load for want of a connection fails the test as a refusal does.
const char* const REFUS[] = {"n'a pas le droit",       "Cette vue est celle", "403",
                             "ne vous permettent pas", "ne permet pas",       "Sans réseau"};

QStringList refus_montres(QWidget& racine) {
    QStringList dits;
    for (QLabel* l : racine.findChildren<QLabel*>()) {
        // isVisible is also false when a parent is hidden, so labels on pages that are not on show
        // are left out. A label that matches two fragments is listed twice, which does no harm as
        // callers test for emptiness.
        if (!l->isVisible()) continue;
        for (const char* r : REFUS)
            if (l->text().contains(QString::fromUtf8(r))) dits << l->text();
    }
    return dits;
}

void laisser_peupler(int ms = 800) {
    // Runs the event loop for the whole duration with no early exit. It serves where there is no
    // condition to wait for, such as checking that no refusal turns up.
    QDeadlineTimer fin(ms);
    while (!fin.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Every code the panel offers, rail group after rail group.
QStringList codes_offerts(espace::Espace& e) {
    QStringList codes;
    for (const QString& cle : e.rail->cles()) {
        // The panel's lines belong to the group chosen in the rail, so the click and its events
        // must be handled before the list is read. The rail is left on its last group when the
        // function returns.
        cliquer(e.rail->bouton(cle));
        QApplication::processEvents();
        for (int rang = 0; rang < e.volet->liste->count(); ++rang) {
            QListWidgetItem* ligne = e.volet->liste->item(rang);
            // Lines that cannot be selected or are hidden are not something the user can open, so
            // they do not count as offered.
            if (!(ligne->flags() & Qt::ItemIsSelectable) || ligne->isHidden()) continue;
            // codes_des_lignes is read in parallel with the list, by row number. The bound covers
            // a list longer than its codes, and a line with an empty code is passed over.
            if (rang < e.volet->codes_des_lignes.size() && !e.volet->codes_des_lignes[rang].isEmpty())
                codes << e.volet->codes_des_lignes[rang];
        }
    }
    return codes;
}

}  // namespace

// The parameter is an account's identifier, so a failure is reported under the account it
// concerns.
class BureauResteARoles : public ::testing::TestWithParam<const char*> {};

TEST_P(BureauResteARoles, ChaqueFicheOfferteSOuvreSansRefus) {
    essai_commandes::Demo demo(QString::fromUtf8(GetParam()), QStringLiteral(MIREVO_ROLES_MOT_DE_PASSE));
    std::unique_ptr<espace::Espace> e = demo.espace();
    essai_commandes::montrer(*e);
    int fiches = 0;
    // The codes are gathered once, before any list is opened, because gathering them clicks
    // through the rail and would disturb the screen under test.
    for (const QString& code : codes_offerts(*e)) {
        if (!code.startsWith(QLatin1String("r:"))) continue;
        ASSERT_TRUE(ouvrir_le_code(*e, code));
        auto* liste = qobject_cast<ressource::EcranRessource*>(e->ecran_courant());
        // An entry that opens another kind of screen, or a list whose resource has no record page,
        // is skipped rather than failed.
        if (!liste || liste->ressource.fiche.isEmpty()) continue;
        auto* t = liste->tableau;
        // Rows may arrive after the screen does. A list still empty after this wait is skipped, so
        // the count of records at the end matters.
        laisser_peupler(300);
        if (t->rowCount() == 0) continue;
        SCOPED_TRACE(code.toStdString());
        // Finds the first column on show: a hidden one has an empty rectangle, and the clicks
        // would miss the row.
        int colonne = 0;
        while (colonne < t->columnCount() && t->isColumnHidden(colonne)) ++colonne;
        const QPoint ici = t->visualRect(t->model()->index(0, colonne)).center();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, ici);
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, ici);
        modale::Page* page = nullptr;
        // The condition also stores the page it finds, so page is set once the wait succeeds.
        ASSERT_TRUE(attendre([&] { return (page = qobject_cast<modale::Page*>(e->ecran_courant())) != nullptr; }, 5000))
            << "no record opened";
        // The page can appear before its contents, and a refusal would come with them. Reading the
        // labels at once could pass too early.
        laisser_peupler();
        ++fiches;
        const QStringList dits = refus_montres(*page);
        EXPECT_TRUE(dits.isEmpty()) << dits.join(" | ").toStdString();
        // The guard turns null if the page is destroyed, so the wait can end either way without
        // reading a deleted page.
        QPointer<modale::Page> garde(page);
        page->abandonner();
        ASSERT_TRUE(attendre([&] { return garde.isNull() || garde->est_finie(); }));
    }
    // Each account but the salaried teacher reads some list of records.
    if (QString::fromUtf8(GetParam()) != QStringLiteral(MIREVO_DEMO_SALARIE_IDENTIFIANT)) {
        // The loop skips in several places. Without this count, an account whose lists were all
        // skipped would pass with nothing checked.
        EXPECT_GT(fiches, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(CinqComptes, BureauResteARoles,
                         ::testing::Values(MIREVO_COMPTABLE_IDENTIFIANT, MIREVO_VIE_SCOLAIRE_IDENTIFIANT,
                                           MIREVO_ACCUEIL_IDENTIFIANT, MIREVO_DIRECTION_IDENTIFIANT,
                                           MIREVO_DEMO_SALARIE_IDENTIFIANT));

TEST(BureauResteAAccueil, NOffrePasLesListesDeReference) {
    essai_commandes::Demo demo(QStringLiteral(MIREVO_ACCUEIL_IDENTIFIANT), QStringLiteral(MIREVO_ROLES_MOT_DE_PASSE));
    std::unique_ptr<espace::Espace> e = demo.espace();
    essai_commandes::montrer(*e);
    const QStringList codes = codes_offerts(*e);
    // These two entries are checked first because an empty panel would satisfy all the absences
    // tested below.
    EXPECT_TRUE(codes.contains(QStringLiteral("r:eleves"))) << codes.join(' ').toStdString();
    EXPECT_TRUE(codes.contains(QStringLiteral("r:parents"))) << codes.join(' ').toStdString();
    for (const char* reference : {"r:salles", "r:cycles", "r:niveaux", "r:filieres", "r:matieres", "r:periodes",
                                  "r:postes", "r:annees-scolaires", "r:seuils-passage", "r:roles", "r:matieres-niveau",
                                  "r:formules-moyenne", "r:ecoles-externes", "r:marque", "r:programmes"})
        EXPECT_FALSE(codes.contains(QString::fromLatin1(reference))) << reference;
}

TEST(BureauResteAAccueil, NEstPasInviteAInscrireCeQueLeServeurLuiRefuse) {
    essai_commandes::Demo demo(QStringLiteral(MIREVO_ACCUEIL_IDENTIFIANT), QStringLiteral(MIREVO_ROLES_MOT_DE_PASSE));
    // The workspace receives the address of this queue, so the queue must outlive it. That is why
    // the test ends by destroying the workspace and then closing the queue.
    attente::FileDattente file{demo.dossier.chemin(), QStringLiteral("demo|") + demo.compte.identifiant};
    espace::OptionsEspace options;
    options.dossier = demo.dossier.chemin();
    auto e = std::make_unique<espace::Espace>(demo.client.get(), &demo.capacites, &demo.marque, demo.cache.get(), &file,
                                              demo.miroir.get(), nullptr, options);
    essai_commandes::montrer(*e);
    // The chooser may be absent, and then there is nothing to pick; otherwise its entry 1 is
    // taken.
    ASSERT_TRUE(e->selecteur == nullptr || choisir(e->selecteur, 1)) << "one school viewed";
    ASSERT_TRUE(ouvrir_le_code(*e, QStringLiteral("r:eleves")));
    auto* eleves = qobject_cast<ressource::EcranRessource*>(e->ecran_courant());
    ASSERT_NE(eleves, nullptr);
    // Waits for rows so that the missing button is judged on a loaded list.
    ASSERT_TRUE(attendre([&] { return eleves->tableau->rowCount() > 0; }));
    EXPECT_TRUE(eleves->bouton_nouveau->isHidden()) << "the front desk reads pupils, it does not register them";
    // Ctrl+N, the key of « Nouveau », opens no form either.
    QTest::keyClick(eleves, Qt::Key_N, Qt::ControlModifier);
    // A few rounds of events give a form opened through a queued event the time to appear before
    // its absence is checked.
    for (int k = 0; k < 5; ++k) QApplication::processEvents();
    EXPECT_EQ(formulaire_montre(*e), nullptr);

    // What the screen does not offer, the server refuses that account.
    soutien::InstanceDemo& i = essai_commandes::instance();
    const auto jeton =
        i.appeler(QStringLiteral("POST"), QStringLiteral("/auth/token/"),
                  Json{{"username", MIREVO_ACCUEIL_IDENTIFIANT}, {"password", MIREVO_ROLES_MOT_DE_PASSE}});
    // The sign-in has to succeed, or the refusal below would say nothing about this account's
    // rights.
    ASSERT_EQ(jeton.statut, 200) << jeton.corps.toStdString();
    const auto refus =
        i.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/eleves/"),
                  Json{{"prenom", "Aminata"}, {"nom", "Sangare"}, {"sexe", "F"}, {"date_naissance", "2015-03-12"}},
                  texte_de(jeton.json, "access"));
    // 403 means the account is known and lacks the right, as opposed to 401 for a bad token or 400
    // for a bad record.
    EXPECT_EQ(refus.statut, 403) << refus.corps.toStdString();
    e.reset();
    file.fermer();
}

TEST(BureauResteADroits, UnChangementDeDroitsAtteintLeMenuALaSynchronisation) {
    soutien::InstanceDemo& i = essai_commandes::instance();
    const QString identifiant = QStringLiteral("droits-changes");
    const QString mot_de_passe = QStringLiteral("droits-changes-mirevo");
    // Called again with the same identifier, this changes the rights of the existing account,
    // which is how the test plays a change made on the server during a session.
    const auto droits = [&](const Json& liste) {
        i.creer_compte(Json{{"identifiant", identifiant.toStdString()},
                            {"mot_de_passe", mot_de_passe.toStdString()},
                            {"droits", liste}});
    };
    droits(Json::array({"familles"}));
    essai_commandes::Demo demo(identifiant, mot_de_passe);
    attente::FileDattente file{demo.dossier.chemin(), QStringLiteral("demo|") + demo.compte.identifiant};
    espace::OptionsEspace options;
    options.dossier = demo.dossier.chemin();
    auto e = std::make_unique<espace::Espace>(demo.client.get(), &demo.capacites, &demo.marque, demo.cache.get(), &file,
                                              demo.miroir.get(), nullptr, options);
    essai_commandes::montrer(*e);
    ASSERT_TRUE(codes_offerts(*e).contains(QStringLiteral("r:eleves")));
    // The payments list must be missing at the start, or finding it after the synchronisation
    // would prove nothing.
    ASSERT_FALSE(codes_offerts(*e).contains(QStringLiteral("r:encaissements")));

    // A synchronisation asked by its button, once the server says other rights.
    const auto synchroniser = [&] {
        // Waits for a free button, clicks, sees it go disabled, then waits for it to be enabled
        // again. Without the middle step the last wait could succeed before the run had begun, and
        // the menu would be read under the old rights.
        if (!attendre([&] { return e->bouton_synchro->isEnabled(); })) return false;
        cliquer(e->bouton_synchro);
        return attendre([&] { return !e->bouton_synchro->isEnabled(); }, 5000) &&
               attendre([&] { return e->bouton_synchro->isEnabled(); });
    };
    droits(Json::array({"familles", "compta_saisie"}));
    ASSERT_TRUE(synchroniser());
    QStringList codes = codes_offerts(*e);
    EXPECT_TRUE(codes.contains(QStringLiteral("r:encaissements"))) << codes.join(' ').toStdString();
    EXPECT_TRUE(codes.contains(QStringLiteral("r:eleves")));
    // The payments list opens, under the new rights.
    ASSERT_TRUE(ouvrir_le_code(*e, QStringLiteral("r:encaissements")));
    auto* versements = qobject_cast<ressource::EcranRessource*>(e->ecran_courant());
    ASSERT_NE(versements, nullptr);
    laisser_peupler();
    EXPECT_TRUE(refus_montres(*versements).isEmpty());

    // Taken back: the entry goes at the next synchronisation, and the screen on show with it.
    droits(Json::array({"familles"}));
    ASSERT_TRUE(synchroniser());
    codes = codes_offerts(*e);
    EXPECT_FALSE(codes.contains(QStringLiteral("r:encaissements"))) << codes.join(' ').toStdString();
    EXPECT_TRUE(codes.contains(QStringLiteral("r:eleves")));
    // The payments screen may be gone by now, so its address is compared and nothing is read
    // through it.
    EXPECT_NE(e->ecran_courant(), versements);
    e.reset();
    file.fermer();
}
