// CTest label: le_maitre_et_sa_classe
// A form whose save the server refused asks once, and « … sans enregistrer » drops it: the demo
// account's window on a small demo school of two schools, its payslips of the month; « Modifier »
// on one, a bonus typed and saved by the mouse, the server refusing it; back on the list
// (Alt+Left) another school taken in the chooser: the one question names the form's typed work,
// « Annuler » keeps school and form, « Changer d'école sans enregistrer » changes the school and
// lets the form go; every later change of school, back and forth, asks nothing.
#include "question_avant_de_perdre_banc.h"

#include "soutien/gestes_bureau.h"
#include "soutien/jour_des_essais.h"
#include "ui/cadre/espace.h"
#include "ui/ressource/formulaire.h"

#include <QDate>
#include <QLineEdit>
#include <QPointer>

namespace {

using formulaire::FormulaireRessource;
using question_avant_de_perdre::Questions;

// The demo account's window, the month's payslips made on the server before its first download.
struct Banc {
    soutien::InstanceDemo instance{essai::petite_ecole()};
    bool fiches = [this] {
        const QDate jour = soutien::aujourdhui_a_l_ecole();
        const auto r = instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/fiches-paie/generer/"),
                                        Json{{"mois", jour.month()}, {"annee", jour.year()}}, instance.jeton());
        return r.statut >= 200 && r.statut < 300;
    }();
    essai::Poste poste{instance};
    // Its first download made, the payslips with the rest.
    Banc() {
        poste.ouvrir();
        poste.entrer_avec_un_code();
    }
    espace::Espace* espace() { return poste.espace(); }

    // Back to the list (Alt+Left), another school taken in its chooser by a click and the keys.
    bool changer_d_ecole() {
        espace::Espace* e = espace();
        if (!e) return false;
        soutien::presser(*e, Qt::Key_Left, Qt::AltModifier);
        if (!e->selecteur || !e->selecteur->isVisible()) return false;
        const int autre = e->selecteur->currentIndex() == 1 ? 2 : 1;
        if (autre >= e->selecteur->count()) return false;
        parcours::choisir(e->selecteur, autre);
        essai::laisser_passer();
        return true;
    }
};

}  // namespace

TEST(FormulaireRefuse, UnChangementDEcoleDemandeUneFoisEtSansEnregistrerLeLaisse) {
    Banc b;
    ASSERT_TRUE(b.fiches);
    espace::Espace* e = b.espace();
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->selecteur, nullptr);
    ASSERT_GE(e->selecteur->count(), 3);  // the whole scope and two schools
    // The whole scope viewed first, where the payslips of the month are listed.
    if (e->selecteur->currentIndex() != 0) {
        ASSERT_TRUE(parcours::choisir(e->selecteur, 0));
    }
    essai::laisser_passer();
    ASSERT_TRUE(parcours::ouvrir_le_code(*e, QStringLiteral("r:fiches-paie")));
    auto* liste = qobject_cast<ressource::EcranRessource*>(e->pages->currentWidget());
    ASSERT_NE(liste, nullptr);
    ASSERT_TRUE(parcours::attendre([&] { return soutien::lignes_du_tableau(liste->tableau) > 0; }));

    // « Modifier » on the first payslip, a bonus typed, « Enregistrer »: the server refuses it.
    soutien::cliquer_la_ligne(liste->tableau, 0);
    QPointer<FormulaireRessource> f =
        question_avant_de_perdre::page_du_bouton<FormulaireRessource>(*e, liste->bouton_modifier);
    ASSERT_FALSE(f.isNull());
    auto* primes = qobject_cast<QLineEdit*>(f->widget(QStringLiteral("primes")));
    ASSERT_NE(primes, nullptr);
    const QString refus = QStringLiteral("Prime refusée par l'établissement.");
    b.instance.refuser_l_ecriture(QStringLiteral("fiches-paie"), 1, refus);
    soutien::taper(primes, QStringLiteral("7500"));
    soutien::cliquer(f->bouton_enregistrer);
    ASSERT_TRUE(parcours::attendre([&] { return !f.isNull() && f->bandeau && f->bandeau->texte().contains(refus); }))
        << (f && f->bandeau ? f->bandeau->texte().toStdString() : std::string());
    ASSERT_FALSE(f->est_finie());
    ASSERT_FALSE(f->travail_non_envoye().isEmpty());
    const QString ecole = e->client->ecole;

    // Another school: asked once, the form named; « Annuler » keeps the school and the form.
    {
        Questions questions;
        ASSERT_TRUE(b.changer_d_ecole());
        EXPECT_EQ(questions.posees, 1);
        EXPECT_TRUE(questions.textes.value(0).contains(QStringLiteral("ce qui a été saisi n'est pas enregistré")))
            << questions.textes.value(0).toStdString();
        EXPECT_EQ(e->client->ecole, ecole);
        ASSERT_FALSE(f.isNull());
        EXPECT_FALSE(f->est_finie());
        QString chiffres = primes->text();
        chiffres.removeIf([](QChar c) { return !c.isDigit(); });
        EXPECT_EQ(chiffres, QStringLiteral("7500"));
    }
    // Asked once again, « Changer d'école sans enregistrer »: the school changes, the form goes.
    {
        Questions questions;
        questions.reponse = QStringLiteral("Changer d'école sans enregistrer");
        ASSERT_TRUE(b.changer_d_ecole());
        EXPECT_EQ(questions.posees, 1);
        EXPECT_NE(e->client->ecole, ecole);
        EXPECT_TRUE(f.isNull() || f->est_finie());
    }
    // Every later change, back and forth: nothing asked.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Questions questions;
        const QString avant = e->client->ecole;
        ASSERT_TRUE(b.changer_d_ecole());
        EXPECT_EQ(questions.posees, 0);
        EXPECT_NE(e->client->ecole, avant);
    }
    EXPECT_TRUE(e->travail_non_envoye().isEmpty());
}
