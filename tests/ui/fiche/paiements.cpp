// CTest label: fiche_classe
// The payments tab of a class record against the demo instance, as the accountant opens it (the
// classes list of his workspace, the class's row double-clicked, the tab clicked): read once on
// its first show, its pills, grid and year table as the instance computed them; offline with
// yesterday's reading; never read and the network back; an unknown class; the front desk
// refused; and the amounts as the tab writes them.
#include "espace_classe.h"
#include "ui/fiche/fiche_classe.h"
#include "ui/fiche/paiements_classe.h"

#include "api/client.h"
#include "api/etablissement.h"
#include "api/instance.h"
#include "socle/monnaie.h"
#include "soutien/attente.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/cache.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using fiche_classe::FicheClasse;
using paiements_classe::SituationDePaiement;

namespace {

// Opens a class record through the real widgets, clicks its payments tab and compares what the tab
// shows with what the api call returned for the same class. The helpers chain: open the record,
// click the tab at index 1, wait until the tab holds a reading or a notice, then hand the tab to
// the test. The two fixture tests take the instance and the mirror from one bench. In the second,
// the order of blocks matters: the server's refusals and the kept reading need the instance
// running, so they come before it is stopped. The last test needs no instance and checks the
// formatting functions alone.
QString M(const char* s) { return QString::fromUtf8(s); }
const QString COMPTABLE = QString::fromUtf8(MIREVO_COMPTABLE_IDENTIFIANT);
const QString ACCUEIL = QString::fromUtf8(MIREVO_ACCUEIL_IDENTIFIANT);
const QString MDP_ROLES = QString::fromUtf8(MIREVO_ROLES_MOT_DE_PASSE);
constexpr qint64 JOUR_MS = 86400000LL;

// The first class of the account's scope.
QString une_classe(const soutien::InstanceDemo& instance, api::client::ClientApi& client) {
    const Json r = client.get(QStringLiteral("/classes-etablissement/"));
    (void)instance;
    // Relies on the demo account having at least one class in its scope, with a string identifier.
    return QString::fromStdString(r["classes"][0]["id"].get<std::string>());
}

// The payments tab of a record shown, clicked; returns the tab once its read ended.
SituationDePaiement* cliquer_les_paiements(FicheClasse& f) {
    // A record can be without this tab; the null return lets the caller's assertion fail instead
    // of a dereference.
    if (!f.paiements) return nullptr;
    QTabBar* barre = f.onglets->tabBar();
    QTest::mouseClick(barre, Qt::LeftButton, Qt::NoModifier, barre->tabRect(1).center());
    SituationDePaiement* p = f.paiements;
    // Either condition ends the wait, because a refused read leaves only a notice and no reading.
    // The outcome of the wait is not returned, so each test asserts on the reading or the notice
    // afterwards.
    soutien::attendre([p] { return p->situation.has_value() || !p->avis->text().isEmpty(); }, 20000);
    return p;
}

// The record of `classe` opened from the classes list of `e`, its payments tab clicked.
SituationDePaiement* ouvrir_les_paiements(espace::Espace& e, const Json& classe, FicheClasse** ouverte = nullptr) {
    // The record is handed out before the null check, so a failed opening also reaches the caller
    // as a null record.
    FicheClasse* f = essai_classe::ouvrir(e, classe);
    if (ouverte) *ouverte = f;
    return f ? cliquer_les_paiements(*f) : nullptr;
}

// Gives each pill as "text|tone", for example "0 en retard|neutre", so that one list comparison
// checks wording, colour and order together. Layout items that hold no pill are skipped by the
// cast.
QStringList pastilles(SituationDePaiement* p) {
    QStringList t;
    for (int i = 0; i < p->bilan->count(); ++i)
        if (auto* w = qobject_cast<widgets::Pastille*>(p->bilan->itemAt(i)->widget()))
            t << w->text() + QLatin1Char('|') + w->ton;
    return t;
}

// The bench must stay declared before the reference to its instance, since members are initialised
// in declaration order. The temporary folder is separate from the bench's own and holds the cache
// of readings.
struct Paiements : ::testing::Test {
    essai_classe::Banc banc;
    soutien::InstanceDemo& instance = banc.instance;
    soutien::DossierTemporaire dossier;
};

}  // namespace

TEST_F(Paiements, le_comptable_lit_la_situation_une_fois_et_la_voit_comme_le_serveur) {
    api::client::ClientApi client = soutien::connecte(instance, COMPTABLE, MDP_ROLES);
    const capacites::Capacites capacites = api::instance::demander_capacites(client).value();
    ASSERT_TRUE(capacites.sert(QStringLiteral("paiements_classe")));
    const QString classe = une_classe(instance, client);
    // The expected values are read with no cache and before the request counter is sampled, so
    // this call neither feeds the tab nor counts as its read.
    const api::etablissement::SituationClasse attendue =
        api::etablissement::paiements_classe(client, nullptr, classe).first;
    ASSERT_FALSE(attendue.eleves.isEmpty());
    const Json ligne = banc.classe(classe);
    cache::Cache cache(dossier.chemin(), COMPTABLE);
    soutien::EspaceOuvert poste(&client, &cache, banc.miroir.get(), banc.dossier.chemin());
    FicheClasse* ouverte = essai_classe::ouvrir(*poste.e, ligne);
    ASSERT_NE(ouverte, nullptr);
    FicheClasse& f = *ouverte;
    // Sampled once the record is open and before the tab is clicked: requests made by the opening
    // are left out, and the difference of 1 checked below is the tab's read alone.
    const long long avant = instance.requetes_servies();
    SituationDePaiement* p = cliquer_les_paiements(f);
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->situation.has_value()) << p->avis->text().toStdString();
    EXPECT_EQ(*p->situation, attendue);
    EXPECT_TRUE(p->avis->isHidden());
    // The tones follow the amounts: the late pill is "erreur" only when its count is not zero, and
    // the remainder is "alerte" while something is owed and "ok" at 0.
    EXPECT_EQ(pastilles(p), (QStringList{QString::number(attendue.a_jour) + M(" à jour|ok"),
                                         QString::number(attendue.en_retard) + M(" en retard|") +
                                             (attendue.en_retard ? M("erreur") : M("neutre")),
                                         M("Reste ") + paiements_classe::francs(attendue.reste) + QLatin1Char('|') +
                                             (attendue.reste ? M("alerte") : M("ok"))}));
    // Shown again, another tab then back: no second read.
    QTabBar* barre = f.onglets->tabBar();
    QTest::mouseClick(barre, Qt::LeftButton, Qt::NoModifier, barre->tabRect(2).center());
    QTest::mouseClick(barre, Qt::LeftButton, Qt::NoModifier, barre->tabRect(1).center());
    // Delivers what the two clicks may have queued, so that a second read started from the event
    // loop would be counted too.
    QCoreApplication::processEvents();
    EXPECT_EQ(instance.requetes_servies() - avant, 1);

    // The grid: a pill per month due, a dash for a month not due, each with its tooltip.
    QTableWidget* g = p->grille;
    ASSERT_EQ(g->rowCount(), attendue.eleves.size());
    ASSERT_EQ(g->columnCount(), attendue.colonnes.size() + 1);
    bool tiret = false, pilule = false;
    for (int r = 0; r < g->rowCount(); ++r)
        for (int k = 1; k <= attendue.eleves[r].mois.size() && k <= attendue.colonnes.size(); ++k) {
            // Column 0 stands before the months, so the month in column k is at index k - 1 in
            // both lists: column 1 reads mois[0] and colonnes[0].
            const auto& m = attendue.eleves[r].mois[k - 1];
            QTableWidgetItem* item = g->item(r, k);
            ASSERT_TRUE(item);
            EXPECT_EQ(item->toolTip(), attendue.colonnes[k - 1].first + M(" : versé ") +
                                           paiements_classe::francs(m.verse) + M(" sur ") +
                                           paiements_classe::francs(m.du));
            // A month not yet due carries an empty tone as well as the dash.
            if (m.etat == QLatin1String("a_venir")) {
                tiret = true;
                EXPECT_EQ(item->text(), M("—"));
                EXPECT_TRUE(item->data(tableau::ROLE_TON).toString().isEmpty());
            } else {
                pilule = true;
                const auto [texte, ton] = paiements_classe::etat_lisible(paiements_classe::ETATS_DU_MOIS(), m.etat);
                EXPECT_EQ(item->text(), texte);
                EXPECT_EQ(item->data(tableau::ROLE_TON).toString(), ton);
            }
        }
    // Proves that the demo data went through both branches; without it the loop could pass having
    // checked only one kind of cell.
    EXPECT_TRUE(tiret && pilule);
    // The loop above builds its expected tooltip with francs() itself, so the written shape is
    // checked here on its own: groups of at most three digits, which accepts "12 500 F" and
    // rejects "12500 F".
    EXPECT_TRUE(QRegularExpression(M("^.+ : versé \\d{1,3}( \\d{3})* F sur \\d{1,3}( \\d{3})* F$"))
                    .match(g->item(0, 1)->toolTip())
                    .hasMatch());
    // A bit test rather than an equality, because the alignment value can also carry a vertical
    // flag.
    EXPECT_TRUE(g->horizontalHeaderItem(1)->textAlignment() & Qt::AlignLeft);

    // The year: "Sur l'année" shows the table; late months in words, "—" when nothing remains.
    QTest::mouseClick(p->bouton_annee, Qt::LeftButton);
    EXPECT_EQ(p->pile->currentWidget(), p->annuel);
    EXPECT_TRUE(p->bouton_annee->isChecked());
    EXPECT_FALSE(p->bouton_mois->isChecked());
    bool en_retard = false;
    for (int r = 0; r < attendue.eleves.size(); ++r) {
        const auto& e = attendue.eleves[r];
        EXPECT_EQ(p->annuel->item(r, 4)->text(), e.reste == 0 ? M("—") : paiements_classe::francs(e.reste));
        EXPECT_EQ(p->annuel->item(r, 5)->text(), QString::number(e.taux) + M(" %"));
        // The wording is checked only for pupils who are late by at least one month: a count of 2
        // must read "2 mois en retard".
        if (e.etat == QLatin1String("retard") && e.en_retard > 0) {
            en_retard = true;
            EXPECT_EQ(p->annuel->item(r, 6)->text(), QString::number(e.en_retard) + M(" mois en retard"));
            EXPECT_EQ(p->annuel->item(r, 6)->data(tableau::ROLE_TON).toString(), QStringLiteral("erreur"));
        }
    }
    // Fails if no pupil was late, in which case the checks inside the loop would never have run.
    EXPECT_TRUE(en_retard);
    EXPECT_TRUE(p->annuel->horizontalHeaderItem(2)->textAlignment() & Qt::AlignRight);
    EXPECT_TRUE(p->annuel->horizontalHeaderItem(6)->textAlignment() & Qt::AlignLeft);
    QTest::mouseClick(p->bouton_mois, Qt::LeftButton);
    EXPECT_EQ(p->pile->currentWidget(), p->grille);
    // The key goes to a button inside the tab, not to the record: Escape must still reach the
    // record and finish it.
    QTest::keyClick(p->bouton_mois, Qt::Key_Escape);
    EXPECT_TRUE(f.est_finie());
}

TEST_F(Paiements, hors_ligne_hier_jamais_lue_inconnue_et_refusee) {
    api::client::ClientApi client = soutien::connecte(instance, COMPTABLE, MDP_ROLES);
    const capacites::Capacites capacites = api::instance::demander_capacites(client).value();
    const QString classe = une_classe(instance, client);
    const Json ligne = banc.classe(classe);
    // Unknown class, of which the mirror holds a row: the server's message after the prefix.
    const Json inconnue = Json{{"id", "inconnue"}, {"nom", "X"}, {"ecole", ligne["ecole"]}};
    banc.miroir->poser(QStringLiteral("classes"), std::vector<Json>{inconnue}, false);
    {
        // No cache is given, so a refused read has nothing kept to fall back on and the tab must
        // stay without a reading.
        soutien::EspaceOuvert poste(&client, nullptr, banc.miroir.get(), banc.dossier.chemin());
        FicheClasse* f = nullptr;
        SituationDePaiement* p = ouvrir_les_paiements(*poste.e, inconnue, &f);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->avis->text(), M("L'établissement a répondu : Aucune classe « inconnue » dans votre périmètre."));
        EXPECT_FALSE(p->situation.has_value());
        EXPECT_EQ(p->grille->columnCount(), 0);
    }
    // The front desk: 403 and its detail. Its rights open neither the classes list nor the tab: the
    // record is read as its opener reads it, with every right, to meet the server's refusal.
    {
        api::client::ClientApi accueil = soutien::connecte(instance, ACCUEIL, MDP_ROLES);
        // The capabilities are the accountant's while the requests go through the front desk's
        // connection: the tab exists, and the refusal comes from the server.
        FicheClasse f(Json{{"id", classe.toStdString()}}, &accueil, nullptr, nullptr, std::nullopt, nullptr,
                      &capacites);
        f.open();
        f.charger();
        SituationDePaiement* p = cliquer_les_paiements(f);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->avis->text(),
                  M("L'établissement a répondu : Votre compte n'a pas le droit d'ouvrir « Paiements de la "
                    "classe »."));
        QTest::keyClick(&f, Qt::Key_Escape);
    }
    // A reading kept yesterday, then the instance gone.
    soutien::HorlogeFactice hier(QDateTime::currentMSecsSinceEpoch() - JOUR_MS - 3600000LL);
    // This cache runs on a clock set 25 hours back (86,400,000 + 3,600,000 ms), so the reading
    // stored by the next call counts as yesterday's.
    cache::Cache cache(dossier.chemin(), COMPTABLE, hier);
    // Called only for what it leaves in the cache, and necessarily before the instance stops.
    api::etablissement::paiements_classe(client, &cache, classe);
    soutien::DossierTemporaire vide;
    cache::Cache rien(vide.chemin(), COMPTABLE);
    // Both workspaces are built while the instance still answers. This one is held by pointer so
    // that it can be destroyed before the other is shown.
    auto lu_hier = std::make_unique<soutien::EspaceOuvert>(&client, &cache, banc.miroir.get(), banc.dossier.chemin());
    soutien::EspaceOuvert jamais_lu(&client, &rien, banc.miroir.get(), banc.dossier.chemin());
    instance.arreter();
    {
        soutien::montrer(*lu_hier->e);
        SituationDePaiement* p = ouvrir_les_paiements(*lu_hier->e, ligne);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->avis->text(), M("Sans réseau : dernière lecture, dernière mise à jour hier."));
        ASSERT_TRUE(p->situation.has_value());
        EXPECT_GT(p->grille->rowCount(), 0);
        lu_hier.reset();
    }
    // Never read: the sentence, kept when the network comes back.
    soutien::montrer(*jamais_lu.e);
    FicheClasse* f = nullptr;
    SituationDePaiement* p = ouvrir_les_paiements(*jamais_lu.e, ligne, &f);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->avis->text(), paiements_classe::JAMAIS_LUE);
    EXPECT_TRUE(pastilles(p).isEmpty());
    EXPECT_EQ(p->annuel->rowCount(), 0);
    // The year table keeps its seven columns with no reading, whereas the columns of the month
    // grid depend on the months received.
    EXPECT_EQ(p->annuel->columnCount(), 7);
    instance.redemarrer();
    QTabBar* barre = f->onglets->tabBar();
    QTest::mouseClick(barre, Qt::LeftButton, Qt::NoModifier, barre->tabRect(0).center());
    QTest::mouseClick(barre, Qt::LeftButton, Qt::NoModifier, barre->tabRect(1).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(p->avis->text(), paiements_classe::JAMAIS_LUE);
    // The failed attempt counts as the one read: showing the tab again does not retry, even with
    // the instance back.
    EXPECT_EQ(p->lectures, 1);
}

TEST(PaiementsRegles, francs_et_etats) {
    // The currency outlives the call that sets it. It is put to its default first, and again after
    // the FCFA case, so that no other check in the process inherits it.
    monnaie::definir();
    EXPECT_EQ(paiements_classe::francs(0), QStringLiteral("0 F"));
    EXPECT_EQ(paiements_classe::francs(1500), QStringLiteral("1 500 F"));
    EXPECT_EQ(paiements_classe::francs(1234567), QStringLiteral("1 234 567 F"));
    EXPECT_EQ(paiements_classe::francs(-2500), QStringLiteral("-2 500 F"));
    monnaie::definir(QStringLiteral("FCFA"));
    EXPECT_EQ(paiements_classe::francs(150000), QStringLiteral("150 000 FCFA"));
    monnaie::definir();
    using P = std::pair<QString, QString>;
    EXPECT_EQ(paiements_classe::etat_lisible(paiements_classe::ETATS_DU_MOIS(), QStringLiteral("partielle")),
              P(QStringLiteral("Partiel"), QStringLiteral("alerte")));
    // A code missing from the table is shown as it came, in the neutral tone; an empty code
    // becomes a dash.
    EXPECT_EQ(paiements_classe::etat_lisible(paiements_classe::ETATS_DU_MOIS(), QStringLiteral("x")),
              P(QStringLiteral("x"), QStringLiteral("neutre")));
    EXPECT_EQ(paiements_classe::etat_lisible(paiements_classe::ETATS_DU_MOIS(), QString()),
              P(M("—"), QStringLiteral("neutre")));
}
