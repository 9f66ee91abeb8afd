// CTest label: grande_ecole_suite
// The head's home on the demo school: its sums run beside the window, on a thread of their own,
// and the window answers the keyboard while they run; the figures it then shows are those the
// mirror counts.
#include "api/annees.h"
#include "cartes_accueil.h"
#include "socle/compte_fr.h"
#include "soutien/acces/cadre.h"
#include "soutien/acces/enseignant.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/traces_sql.h"
#include "ui/enseignant/accueil.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using essai_grande_ecole::valeur_de;

namespace {

const std::string SOMME = "TOTAL(CAST(valeur AS REAL))";  // what every sum of the mirror runs

}  // namespace

TEST(AccueilACote, LesSommesTournentACoteDeLaFenetreQuiRepondPendantCeTemps) {
    soutien::traces_sql::installer();
    parcours::Poste poste;
    espace::Espace& e = *poste.e;
    accueil::EcranAccueil* ecran = nullptr;
    // The workspace at rest: its synchronisation over, the home built with its figures.
    ASSERT_TRUE(parcours::attendre([&] {
        ecran = qobject_cast<accueil::EcranAccueil*>(e.ecran_courant());
        return ecran && !ecran->en_chargement() && !ecran->chiffres_en_attente() && ecran->bord->nombre() > 0 &&
               essai::acces(e)._dernier_rapport().has_value() && !e.fil_synchro && !essai::acces(e)._rejeu_en_cours();
    }));

    // F5, the first sum of the new load held where it runs: on the window thread it would not be
    // held, and the load would not end while it waits.
    soutien::traces_sql::commencer(SOMME);
    QTest::keyClick(parcours::clavier() ? parcours::clavier() : &e, Qt::Key_F5);
    const bool tenue = parcours::attendre([&] { return soutien::traces_sql::tenue() && !ecran->en_chargement(); });
    // The window answers a key while the sum waits: Tab moves the keyboard on.
    QWidget* avant = parcours::clavier();
    const bool attendait = ecran->chiffres_en_attente();
    if (tenue) QTest::keyClick(avant ? avant : &e, Qt::Key_Tab);
    QWidget* apres = parcours::clavier();
    const bool attend_encore = ecran->chiffres_en_attente();
    soutien::traces_sql::ouvrir();
    const bool poses = parcours::attendre([&] { return !ecran->chiffres_en_attente(); });
    const std::vector<soutien::traces_sql::Pas> pas = soutien::traces_sql::finir();
    ASSERT_TRUE(tenue) << "no sum ran beside the window";
    EXPECT_TRUE(attendait);
    EXPECT_NE(apres, avant);
    EXPECT_TRUE(attend_encore);
    ASSERT_TRUE(poses);

    // Every sum of the load ran off the window thread (the absences', the receipts' and the
    // cancelled receipts').
    int sommes = 0;
    for (const auto& p : pas) {
        if (p.ligne || p.fin || p.sql.find(SOMME) == std::string::npos) continue;
        ++sommes;
        EXPECT_NE(p.fil, std::this_thread::get_id()) << p.sql;
    }
    EXPECT_GE(sommes, 3);

    // The figures shown are the mirror's own counts of the school and year viewed.
    accueil::DemandeDeReleves d;
    d.ecole = poste.demo.client->ecole;
    d.annees = annees::ids(*poste.demo.client).value_or(QStringList());
    d.effectifs = d.absences = d.recus = true;
    const accueil::Releves attendus = accueil::relever(*poste.demo.miroir, d);
    ASSERT_TRUE(essai::acces(*ecran).releves_().has_value());
    EXPECT_TRUE(*essai::acces(*ecran).releves_() == attendus);
    EXPECT_GT(attendus.eleves, 0);
    EXPECT_FALSE(attendus.recus.empty());
    EXPECT_EQ(valeur_de(*ecran, QStringLiteral("Élèves")), compte_fr::entier(attendus.eleves));
    EXPECT_EQ(valeur_de(*ecran, QStringLiteral("Classes")), compte_fr::entier(attendus.classes));
}
