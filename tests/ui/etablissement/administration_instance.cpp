// CTest label: administration
// The set-up and administration screens against the demo instance: the steps and the subtitle of
// the school's set-up as the instance computes them; every holiday of the open year deleted
// through the write road, and the next load says that step is to do, with one step fewer done;
// offline with a kept answer, the kept list, and the doors still open their screens in the
// workspace; the head's menu holds the administration summary and the accountant's does not. The
// screens are opened from the head's menu, read again by F5.
#include "ui/etablissement/administration.h"
#include "ui/etablissement/configuration.h"

#include "api/capacites.h"
#include "api/envoi.h"
#include "api/etablissement.h"
#include "api/instance.h"
#include "soutien/clavier_souris.h"
#include "soutien/gestes_bureau.h"
#include "soutien/lectures_demo.h"
#include "soutien/postes_des_commandes.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "ui/api/listes_relais.h"
#include "ui/cadre/espace.h"
#include "ui/kit/portes.h"
#include "ui/kit/tableau.h"

#include <QSignalSpy>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using ui::etablissement::EcranAdministration;
using ui::etablissement::EcranConfiguration;
namespace ae = api::etablissement;
using listes::Relais;
using soutien::InstanceDemo;

// Shared with the other tests that ask for it, so nothing here may change its data; the test that
// deletes holidays starts an instance of its own.
InstanceDemo& demo() { return essai_commandes::instance(); }

// Takes the base class, so it serves both the set-up screen and the administration summary.
QString sous_titre(const ecran::EcranMetier& e) { return e.entete->sous_titre->text(); }

// The subtitle a set-up record gives, written out here from its fields.
QString attendu(const ae::Configuration& c) {
    // With 7 steps of 10 done, a rate of 70 and no next step, this gives "École · 2025-2026 · 7
    // étapes sur 10 — 70 %". School and year are joined outside the template, so a percent sign in
    // them cannot be taken for a place marker; the last "%" has no digit after it and stays as it
    // is.
    QString t = c.ecole;
    if (!c.annee.isEmpty()) t += " · " + c.annee;
    t += QStringLiteral(" · %1 étapes sur %2 — %3 %").arg(c.faites).arg(c.total).arg(c.taux);
    if (!c.suivante.isEmpty()) t += " · prochaine : " + c.suivante;
    return t;
}

// The row of the table whose first cell reads `titre`; -1 when none does.
int rang_de(const QTableView* t, const QString& titre) {
    // The first match wins. Callers must check for -1 before they read a cell of the row.
    for (int r = 0; r < soutien::lignes_du_tableau(t); ++r)
        if (soutien::texte_de_cellule(t, r, 0) == titre) return r;
    return -1;
}

// Checks the whole table and the subtitle against a record read apart from the screen. A failed
// ASSERT leaves this helper only: the calling test goes on.
void comparer(const EcranConfiguration& e, const ae::Configuration& c) {
    // Must hold before the loop, which uses the table's row number as an index into the steps.
    ASSERT_EQ(e.tableau->rowCount(), c.etapes.size());
    for (int r = 0; r < e.tableau->rowCount(); ++r) {
        const ae::Etape& s = c.etapes[r];
        SCOPED_TRACE(s.titre.toStdString());
        EXPECT_EQ(soutien::texte_de_cellule(e.tableau, r, 0), s.titre);
        EXPECT_EQ(soutien::texte_de_cellule(e.tableau, r, 1),
                  s.fait ? QStringLiteral("Fait") : QStringLiteral("À faire"));
        // The third column falls back on the explanation when the step has no detail.
        EXPECT_EQ(soutien::texte_de_cellule(e.tableau, r, 2), s.detail.isEmpty() ? s.explication : s.detail);
        EXPECT_EQ(soutien::texte_de_cellule(e.tableau, r, 3),
                  s.bloquant ? QStringLiteral("Indispensable") : QStringLiteral("Confort"));
    }
    EXPECT_EQ(sous_titre(e), attendu(c));
}

// The head's client on an instance, going through a relay that a test can cut. The client is
// declared after the relay, so it is destroyed before it.
struct Tete {
    InstanceDemo& instance;
    Relais relais;
    std::unique_ptr<api::client::ClientApi> client;
    explicit Tete(InstanceDemo& i) : instance(i) {
        client = listes::client_de(instance, relais, instance.identifiant(), instance.mot_de_passe());
        // The school is the first one listed by /moi/; the calls made later with `client->ecole`
        // depend on it.
        client->ecole = soutien::id(client->get(QStringLiteral("/moi/"))["ecoles"][0]["id"]);
        // Emptied last, so that the requests made to set up the client are not left in the list.
        relais.adresses.clear();
    }
};

// The screen and a direct read of the instance are compared twice, before and after the deletions.
// The figures expected come from the instance, not from constants, except for the ten steps.
TEST(ConfigurationDemo, les_etapes_de_l_instance_et_des_conges_supprimes) {
    InstanceDemo instance;  // its own: its holidays go
    soutien::Bureau poste(instance, instance.identifiant(), instance.mot_de_passe(),
                          soutien::OptionsBureau{.taille = {1280, 800}});
    api::client::ClientApi* client = &poste.client;
    soutien::DossierTemporaire dossier;
    auto* ouvert = soutien::ouvrir_du_menu<EcranConfiguration>(*poste.espace, QStringLiteral("configuration"));
    ASSERT_NE(ouvert, nullptr);
    EcranConfiguration& e = *ouvert;
    ASSERT_TRUE(e.servi.has_value()) << e.bandeau->texte().toStdString();
    // A second read of the same record, made by the test itself, to hold against what the screen
    // drew.
    const ae::Configuration avant = ae::configuration(*client).first;
    ASSERT_EQ(avant.etapes.size(), 10);
    comparer(e, avant);
    const QString conges = QStringLiteral("Vacances et jours fériés");
    const int r = rang_de(e.tableau, conges);
    ASSERT_GE(r, 0);
    // The step has to start as done, or the fall by one at the end could not come from the
    // deletions.
    ASSERT_EQ(soutien::texte_de_cellule(e.tableau, r, 1), QStringLiteral("Fait"));

    // Every holiday of the open year, deleted through the write road.
    const QString ouverte = soutien::id(soutien::annees_de(*client, client->ecole).first["id"]);
    attente::FileDattente file(dossier.chemin(), QStringLiteral("conges"));
    int supprimes = 0;
    for (const Json& c : soutien::de_l_ecole(*client, QStringLiteral("conges"), client->ecole)) {
        // Holidays of the other years are left alone: the step is expected to change with those of
        // the open year.
        if (soutien::id(valeurs::champ(c, "annee_scolaire")) != ouverte) continue;
        const QString ident = soutien::id(c["id"]);
        const auto fait = api::envoi::poser(*client, file,
                                            {.libelle = QStringLiteral("Congé supprimé"),
                                             .methode = "DELETE",
                                             .url = "/ressources/conges/" + ident + "/",
                                             .ressource = "conges",
                                             .objet = ident});
        // The deletion must have reached the instance. One merely kept in the queue would leave
        // the record as it was, and the reload would prove nothing.
        ASSERT_TRUE(fait.envoye);
        ++supprimes;
    }
    // Guards against a loop that skipped everything.
    ASSERT_GT(supprimes, 0);
    // The screen reads again first; the record it is compared with is then read after the same
    // deletions.
    soutien::actualiser(*poste.espace);
    const ae::Configuration apres = ae::configuration(*client).first;
    comparer(e, apres);
    EXPECT_EQ(apres.faites, avant.faites - 1);
    // Looked up again, not reused from before, since the table has been filled anew.
    const int s = rang_de(e.tableau, conges);
    ASSERT_GE(s, 0);
    EXPECT_EQ(soutien::texte_de_cellule(e.tableau, s, 1), QStringLiteral("À faire"));
    EXPECT_EQ(soutien::cellule_lue(e.tableau, s, 1).ton, QStringLiteral("alerte"));
    // A step to do is not thereby a blocking one: its cell takes the alert tone, yet it stays
    // "Confort".
    EXPECT_EQ(soutien::texte_de_cellule(e.tableau, s, 3), QStringLiteral("Confort"));
    // Closed while its temporary folder still exists.
    file.fermer();
}

TEST(ConfigurationDemo, hors_ligne_la_liste_gardee_et_les_portes_ouvrent) {
    // The head's workspace on the demo school's mirror, its client through a relay that can cut.
    essai_commandes::Demo& d = essai_commandes::direction();
    Tete t(demo());
    soutien::DossierTemporaire dossier;
    cache::Cache cache(dossier.chemin(), QStringLiteral("demo"));
    espace::OptionsEspace options;
    options.dossier = dossier.chemin();
    // The workspace borrows the client, the cache and the mirror by pointer. All are declared
    // before it or belong to the shared demo, so they outlive it.
    espace::Espace espace(t.client.get(), &d.capacites, &d.marque, &cache, nullptr, d.miroir.get(), nullptr,
                          std::move(options));
    espace.setAttribute(Qt::WA_DontShowOnScreen);
    espace.resize(1024, 600);
    soutien::montrer(espace);
    auto* e = dynamic_cast<EcranConfiguration*>(espace.ecran_de(QStringLiteral("configuration")));
    ASSERT_NE(e, nullptr);
    ASSERT_NE(dynamic_cast<EcranAdministration*>(espace.ecran_de(QStringLiteral("administration"))), nullptr);
    // The menu must lead to the very screen object found by its code, not to a second one.
    ASSERT_EQ(soutien::ouvrir_du_menu<EcranConfiguration>(espace, QStringLiteral("configuration")), e);
    ASSERT_EQ(espace.ecran_courant(), e);
    ASSERT_TRUE(e->servi.has_value()) << e->bandeau->texte().toStdString();
    // Read while the relay still lets requests through: this record is the reference for the
    // comparison after the cut.
    const ae::Configuration servie = ae::configuration(*t.client).first;
    comparer(*e, servie);
    // The doors follow the workspace's screens.
    QStringList ouvertes;
    // Kept in the order of the entries, because the comparison with the drawn doors checks order
    // as well as content.
    for (const auto& p : EcranConfiguration::ENTREES())
        if (espace.a_l_ecran(p.code)) ouvertes << p.titre;
    ASSERT_TRUE(ouvertes.contains(QStringLiteral("Coefficients")));
    QStringList dessinees;
    for (const auto& p : portes::places(e->grille)) dessinees << p.titre;
    EXPECT_EQ(dessinees, ouvertes);

    t.relais.coupe = true;
    // Set up after the first load, so the signals it holds belong to the refresh without network.
    QSignalSpy reseau(e, &ecran::EcranMetier::reseau);
    soutien::actualiser(espace);
    ASSERT_FALSE(reseau.isEmpty());
    EXPECT_FALSE(reseau.last()[0].toBool());
    EXPECT_TRUE(reseau.last()[1].toString().startsWith(QStringLiteral("dernière mise à jour ")))
        << reseau.last()[1].toString().toStdString();
    // Same record as before the cut: the refresh must neither empty the table nor change the
    // subtitle.
    comparer(*e, servie);
    dessinees.clear();
    for (const auto& p : portes::places(e->grille)) dessinees << p.titre;
    EXPECT_EQ(dessinees, ouvertes);
    // Lets the doors drawn again settle before one is clicked.
    QApplication::processEvents();
    // The relay is still cut here, so the door has to open its screen without the network.
    ASSERT_TRUE(portes::ouvrir(e->grille, QStringLiteral("Coefficients")));
    EXPECT_EQ(espace.ecran_courant(), espace.ecran_de(QStringLiteral("r:matieres-niveau")));
}

TEST(AdministrationDemo, le_menu_de_la_tete_la_porte_celui_du_comptable_non) {
    const auto sections = [](api::client::ClientApi& c) {
        QStringList codes;
        // Kept in a named variable: looping directly over a member of the returned temporary could
        // leave the loop on a destroyed object.
        const Json moi = c.get(QStringLiteral("/moi/"));
        for (const Json& s : moi["navigation"]) codes << soutien::id(s["code"]);
        return codes;
    };
    Tete t(demo());
    EXPECT_TRUE(sections(*t.client).contains(QStringLiteral("administration")));
    EXPECT_TRUE(sections(*t.client).contains(QStringLiteral("configuration")));
    api::client::ClientApi comptable = soutien::connecte(demo(), soutien::COMPTABLE, soutien::MDP_ROLES);
    const QStringList siennes = sections(comptable);
    // An empty menu would pass the next check for the wrong reason.
    EXPECT_FALSE(siennes.isEmpty());
    EXPECT_FALSE(siennes.contains(QStringLiteral("administration")));

    // The head's summary, opened from his menu and read from the instance: its figures and subtitle
    // (a workstation with a mirror, whose lists the doors open).
    soutien::Bureau poste(demo(), demo().identifiant(), demo().mot_de_passe(), soutien::OptionsBureau{.miroir = true});
    auto* ouvert = soutien::ouvrir_du_menu<EcranAdministration>(*poste.espace, QStringLiteral("administration"));
    ASSERT_NE(ouvert, nullptr);
    EcranAdministration& e = *ouvert;
    ASSERT_TRUE(e.servi.has_value()) << e.bandeau->texte().toStdString();
    // Read through another client than the workstation's, on the same instance.
    const ae::Administration a = ae::administration(*t.client).first;
    // The screen's own rule picks the year, so the checks below cover how it is shown, not how it
    // is chosen.
    const auto active = EcranAdministration::active(a);
    ASSERT_TRUE(active.has_value());
    // With 12 accounts this ends in " · 12 comptes · année 2025-2026". Nothing follows the label,
    // so the active year must not be a closed one.
    EXPECT_EQ(sous_titre(e), a.ecole + QStringLiteral(" · %1 comptes · année ").arg(a.utilisateurs) + active->libelle);
    // Asserted for each card, because the pointers are handed on to read the figures.
    for (const char* titre : {"Utilisateurs", "Années scolaires", "Périodes de notation", "Rôles et accès"})
        ASSERT_NE(portes::carte(e.grille, QString::fromUtf8(titre)), nullptr) << titre;
    // A card without a figure compares unequal to any text, so a count of 0, which the screen does
    // not draw, would fail here.
    EXPECT_EQ(portes::chiffre(portes::carte(e.grille, QStringLiteral("Utilisateurs"))),
              QString::number(a.utilisateurs));
    EXPECT_EQ(portes::chiffre(portes::carte(e.grille, QStringLiteral("Années scolaires"))), active->libelle);
    EXPECT_EQ(portes::chiffre(portes::carte(e.grille, QStringLiteral("Périodes de notation"))),
              QString::number(active->periodes));
    EXPECT_EQ(portes::chiffre(portes::carte(e.grille, QStringLiteral("Rôles et accès"))),
              QString::number(a.roles.size()));
}

}  // namespace
