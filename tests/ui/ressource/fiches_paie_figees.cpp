// CTest label: fiabilite_suite
// The payslips list of the accountant against mirevo-instance: in the open year « Modifier » opens
// a form of the bonus alone, typed and saved through the keyboard and the mouse, and the instance
// keeps the bonus with the net that follows from it; in a closed year the list offers neither
// « Modifier » nor its actions.
#include "soutien/ressource_sur_miroir.h"

#include "api/annees.h"
#include "api/client.h"
#include "api/enseignant.h"
#include "reglages.h"
#include "socle/valeurs.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_sur_miroir_donne.h"
#include "soutien/instance_demo.h"
#include "soutien/jour_des_essais.h"
#include "soutien/selecteur_clavier.h"
#include "stockage/attente.h"
#include "synchro/synchro.h"
#include "ui/ressource/formulaire.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using essai_ressource::Banc;
using soutien::InstanceDemo;

namespace {

void cliquer(QWidget* w, QPoint ici = {}) {
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, ici.isNull() ? w->rect().center() : ici);
    QApplication::processEvents();
}

}  // namespace

TEST(FichesPaieFigees, LaPrimeSeModifieDansLAnneeOuverteEtRienDansLAnneeClose) {
    InstanceDemo instance;
    instance.poser_taille_page(1000);
    Banc banc;
    api::client::ClientApi client(instance.racine_api());
    client.connecter(QString::fromUtf8(MIREVO_COMPTABLE_IDENTIFIANT), QString::fromUtf8(MIREVO_ROLES_MOT_DE_PASSE));
    const api::enseignant::Compte compte = api::enseignant::Compte::depuis(client.get(QStringLiteral("/moi/")));
    // The instance read on the side, with a sign-in of its own.
    const QString jeton = QString::fromStdString(
        instance
            .appeler(QStringLiteral("POST"), QStringLiteral("/auth/token/"),
                     Json{{"username", MIREVO_COMPTABLE_IDENTIFIANT}, {"password", MIREVO_ROLES_MOT_DE_PASSE}})
            .json.value("access", ""));
    // This month's payslips, so that the open year has some whatever the day.
    const QDate jour = soutien::aujourdhui_a_l_ecole();
    instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/fiches-paie/generer/"),
                     Json{{"mois", jour.month()}, {"annee", jour.year()}}, jeton);
    attente::FileDattente file(banc.dossier.chemin(), essai_ressource::COMPTE);
    const QStringList tirees = {QStringLiteral("ecoles"), QStringLiteral("annees-scolaires"),
                                QStringLiteral("fiches-paie")};
    ASSERT_FALSE(synchro::tirer(client, *banc.miroir, tirees).hors_ligne);

    const std::vector<annees::AnneeRegardee> choix =
        annees::regardables(banc.miroir->lister(QStringLiteral("annees-scolaires")));
    std::optional<annees::AnneeRegardee> ouverte, close;
    for (const annees::AnneeRegardee& a : choix) {
        if (a.cloturee && !close) close = a;
        if (a.active && !ouverte) ouverte = a;
    }
    ASSERT_TRUE(ouverte && close);
    // The accountant's workspace over that mirror, with the write queue: his payslips opened from
    // the menu, in the year it opens on.
    soutien::EspaceSurMiroirDonne poste(banc.dossier.chemin(), essai_ressource::COMPTE, banc.miroir.get(), &client,
                                        &file);
    espace::Espace& espace = *poste.espace;
    ASSERT_TRUE(client.annee && client.annee->libelle == ouverte->libelle);
    {
        auto* e = soutien::ouvrir_liste_au_menu(espace, QStringLiteral("r:fiches-paie"));
        ASSERT_NE(e, nullptr);
        ASSERT_GT(e->tableau->rowCount(), 0);
        // A payslip not yet paid (a paid one takes no change).
        int rang = -1;
        for (int r = 0; r < e->tableau->rowCount() && r < static_cast<int>(e->lignes.size()); ++r)
            if (valeurs::champ(e->lignes[static_cast<std::size_t>(r)], "statut") != "payee") {
                rang = r;
                break;
            }
        ASSERT_GE(rang, 0);
        e->tableau->scrollTo(e->tableau->model()->index(rang, 0));
        cliquer(e->tableau->viewport(), e->tableau->visualRect(e->tableau->model()->index(rang, 0)).center());
        const QString id = e->courant;
        ASSERT_FALSE(id.isEmpty());
        const Json avant =
            instance
                .appeler(QStringLiteral("GET"), QStringLiteral("/ressources/fiches-paie/") + id + QLatin1Char('/'),
                         nullptr, jeton)
                .json;
        ASSERT_TRUE(e->bouton_modifier->isVisible());
        cliquer(e->bouton_modifier);
        formulaire::FormulaireRessource* f = e->formulaire_ouvert();
        ASSERT_NE(f, nullptr);
        // The bonus is the form's one field.
        ASSERT_EQ(f->saisies.size(), 1u);
        auto* primes = qobject_cast<QLineEdit*>(f->widget(QStringLiteral("primes")));
        ASSERT_NE(primes, nullptr);
        primes->setFocus();
        QTest::keyClick(primes, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(primes, QStringLiteral("20000"));
        cliquer(f->bouton_enregistrer);
        Json apres;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000) {
            QApplication::processEvents();
            apres = instance
                        .appeler(QStringLiteral("GET"),
                                 QStringLiteral("/ressources/fiches-paie/") + id + QLatin1Char('/'), nullptr, jeton)
                        .json;
            if (valeurs::entier_ou(valeurs::champ(apres, "primes"), -1) == 20000) break;
            QTest::qWait(50);
        }
        ASSERT_EQ(valeurs::entier_ou(valeurs::champ(apres, "primes"), -1), 20000);
        // The gross holds the new bonus, the deductions are taken on it, the net follows.
        const long long brut = valeurs::entier_ou(valeurs::champ(avant, "montant_brut"), 0) -
                               valeurs::entier_ou(valeurs::champ(avant, "primes"), 0) + 20000;
        EXPECT_EQ(valeurs::entier_ou(valeurs::champ(apres, "montant_brut"), -1), brut);
        EXPECT_EQ(valeurs::entier_ou(valeurs::champ(apres, "montant_net"), -1),
                  brut - valeurs::entier_ou(valeurs::champ(apres, "retenues"), 0));
        EXPECT_GT(valeurs::entier_ou(valeurs::champ(apres, "retenues"), 0),
                  valeurs::entier_ou(valeurs::champ(avant, "retenues"), 0));
    }

    // The closed year, taken in the workspace's year chooser: its payslips are shown, nothing is
    // offered on them.
    {
        ASSERT_NE(espace.selecteur_annee, nullptr);
        const int rang = espace.selecteur_annee->findData(close->libelle);
        ASSERT_GE(rang, 0);
        soutien::prendre(espace.selecteur_annee, rang, &espace);
        ASSERT_TRUE(client.annee && client.annee->libelle == close->libelle);
        auto* e = qobject_cast<ressource::EcranRessource*>(espace.ecran_courant());
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(soutien::attendre([&] { return !e->en_chargement() && e->tableau->rowCount() > 0; }, 15000));
        ASSERT_GT(e->tableau->rowCount(), 0);
        cliquer(e->tableau->viewport(), e->tableau->visualRect(e->tableau->model()->index(0, 0)).center());
        EXPECT_FALSE(e->courant.isEmpty());
        EXPECT_FALSE(e->bouton_modifier->isVisible());
        for (const auto& [action, bouton] : e->boutons_actions)
            EXPECT_FALSE(bouton->isVisible()) << action->libelle.toStdString();
        // Enter on the chosen row opens nothing to change either.
        QTest::keyClick(e->tableau, Qt::Key_Return);
        QApplication::processEvents();
        const formulaire::FormulaireRessource* f = e->formulaire_ouvert();
        EXPECT_TRUE(f == nullptr || !f->bouton_enregistrer || !f->bouton_enregistrer->isVisible());
    }
}
