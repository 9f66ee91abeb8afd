// CTest label: enseignant_usage_suite
// The teacher's roll call by the keyboard and without network: Return presses the focused
// « Tous présents » and « Clôturer l'appel »; F5 with statuses marked and not closed asks first,
// and the class chosen stays; after a fresh sign-in where only the grades were used, the roll call
// of a class never opened is taken offline; a roll call empty offline fills by itself once the
// network is back.
#include "soutien/clavier_souris.h"
#include "soutien/jours_de_classe.h"
#include "ui/cadre/journee_banc.h"
#include "ui/enseignant/appel.h"
#include "ui/enseignant/notes.h"
#include "ui/kit/modale.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/widgets.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using parcours::attendre;
using parcours::cliquer;

// Picks the status of rank `rang` (0 present, 1 late, 2 absent) in row `ligne`, by the keyboard.
bool marquer(appel::EcranAppel& ecran, int ligne, int rang) {
    auto* choix = qobject_cast<QComboBox*>(ecran.tableau->cellWidget(ligne, appel::COL_STATUT));
    if (!choix) return false;
    ecran.tableau->scrollTo(ecran.tableau->model()->index(ligne, 0));
    return parcours::choisir_au_clavier(choix, rang);
}

QString statut(const appel::EcranAppel& ecran, int ligne) {
    auto* choix = qobject_cast<QComboBox*>(ecran.tableau->cellWidget(ligne, appel::COL_STATUT));
    return choix ? choix->currentData().toString() : QString();
}

// The clock of the screens, on a school day.
soutien::HorlogeFactice& horloge_de_classe() {
    static soutien::HorlogeFactice horloge;
    return horloge;
}

// Moves the clocks to a school day; the instance must answer.
void caler_le_jour(parcours::PosteEnseignant& poste) {
    horloge_de_classe().poser(
        QDateTime(soutien::caler_sur_un_jour_de_classe(poste.instance), QTime(10, 0)).toMSecsSinceEpoch());
}

// The roll call opened from the panel on a day with lessons (a holiday has none: the instance's
// clock and the screens' moved to one, a clock no person sets), with its classes and, unless told
// otherwise, its pupils. `caler`: false when the clocks were moved before the network went.
appel::EcranAppel* ouvrir_l_appel(parcours::PosteEnseignant& poste, bool avec_des_eleves = true, bool caler = true) {
    if (caler) caler_le_jour(poste);
    espace::Espace& e = *poste.espace;
    // Every screen made first (each is made at its first opening), so that each takes the clock.
    for (const QString& code : e.codes_des_ecrans) e.ecran_de(code);
    for (ecran::EcranMetier* ecran : e.findChildren<ecran::EcranMetier*>()) ecran->horloge = &horloge_de_classe();
    if (!usage::ouvrir_le_code(e, QStringLiteral("appel"))) return nullptr;
    auto* ecran = qobject_cast<appel::EcranAppel*>(e.pages->currentWidget());
    if (!ecran) return nullptr;
    if (!attendre([&] {
            return ecran->choix_classe_->count() >= 2 && (!avec_des_eleves || ecran->tableau->rowCount() >= 2);
        }))
        return nullptr;
    return ecran;
}

// The questions asked through the kit's seam, answered with `reponse`.
struct Questions {
    int posees = 0;
    int reponse = QDialog::Rejected;
    modale::GuichetTemporaire guichet{modale::Guichet{.executer = [this](QDialog&) {
        ++posees;
        return reponse;
    }}};
};

}  // namespace

TEST(SuiteAppel, EntreePresseLeBoutonQuiALeClavier) {
    parcours::PosteEnseignant poste;
    appel::EcranAppel* ecran = ouvrir_l_appel(poste);
    ASSERT_NE(ecran, nullptr);
    ASSERT_TRUE(marquer(*ecran, 0, 2));
    ASSERT_EQ(statut(*ecran, 0), QStringLiteral("absent"));

    // Tab up to « Tous présents », Return: everybody present again.
    ASSERT_TRUE(parcours::tabuler_jusqu_a(ecran->bouton_tous));
    QTest::keyClick(ecran->bouton_tous, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(statut(*ecran, 0), QStringLiteral("present"));

    // One absent again, Tab up to « Clôturer l'appel », Enter of the keypad: the roll call closes.
    ASSERT_TRUE(marquer(*ecran, 1, 2));
    ASSERT_TRUE(parcours::tabuler_jusqu_a(ecran->bouton_cloturer));
    QTest::keyClick(ecran->bouton_cloturer, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(attendre([&] { return ecran->bandeau->texte().startsWith(QStringLiteral("Appel clôturé")); }))
        << ecran->bandeau->texte().toStdString();
}

TEST(SuiteAppel, F5DemandeAvantDOublierLesStatutsEtGardeLaClasse) {
    parcours::PosteEnseignant poste;
    appel::EcranAppel* ecran = ouvrir_l_appel(poste);
    ASSERT_NE(ecran, nullptr);
    ASSERT_TRUE(parcours::choisir(ecran->choix_classe_, 1));
    ASSERT_TRUE(attendre([&] { return ecran->tableau->rowCount() >= 1; }));
    const QString classe = ecran->classe()->identifiant;
    Questions questions;

    // Nothing marked: F5 reads again without a word, on the same class.
    QTest::keyClick(poste.espace.get(), Qt::Key_F5);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(questions.posees, 0);
    EXPECT_EQ(ecran->classe()->identifiant, classe);

    // One absent marked: F5 asks; « Annuler » keeps everything.
    ASSERT_TRUE(marquer(*ecran, 0, 2));
    QTest::keyClick(poste.espace.get(), Qt::Key_F5);
    ASSERT_TRUE(attendre([&] { return questions.posees == 1; }, 5000));
    QApplication::processEvents();
    EXPECT_EQ(statut(*ecran, 0), QStringLiteral("absent"));
    EXPECT_EQ(ecran->classe()->identifiant, classe);

    // Asked again and confirmed: read again from the server, on the same class, the mark dropped.
    questions.reponse = QDialog::Accepted;
    QTest::keyClick(poste.espace.get(), Qt::Key_F5);
    ASSERT_TRUE(attendre([&] { return questions.posees == 2 && statut(*ecran, 0) == QStringLiteral("present"); }));
    EXPECT_EQ(ecran->classe()->identifiant, classe);
}

TEST(SuiteAppel, ApresLaConnexionUneClasseJamaisOuverteSAppelleHorsLigne) {
    parcours::PosteEnseignant poste(/*avec_miroir=*/true);
    // Only the grades used online; the synchronisation the workspace runs after the sign-in ends.
    ASSERT_TRUE(usage::ouvrir_le_code(*poste.espace, QStringLiteral("notes")));
    auto* notes_ = qobject_cast<notes::EcranNotes*>(poste.espace->pages->currentWidget());
    ASSERT_NE(notes_, nullptr);
    ASSERT_TRUE(attendre([&] { return notes_->saisie->liste->rowCount() > 0; }));
    ASSERT_TRUE(attendre(
        [&] {
            return poste.espace->bouton_synchro->isEnabled() && poste.miroir->compter(QStringLiteral("eleves")) > 0;
        },
        60000));

    // Offline, the roll call, never opened on this workstation, on his second class.
    caler_le_jour(poste);
    ASSERT_EQ(poste.instance.arreter(), 0);
    appel::EcranAppel* ecran = ouvrir_l_appel(poste, /*avec_des_eleves=*/false, /*caler=*/false);
    ASSERT_NE(ecran, nullptr);
    for (int rang : {1, 0}) {
        SCOPED_TRACE(rang);
        ASSERT_TRUE(parcours::choisir(ecran->choix_classe_, rang));
        ASSERT_TRUE(attendre([&] { return ecran->tableau->rowCount() > 0; }, 5000))
            << ecran->entete->sous_titre->text().toStdString();
        EXPECT_TRUE(ecran->bouton_cloturer->isEnabled());
    }
    ASSERT_TRUE(parcours::choisir(ecran->choix_classe_, 1));
    ASSERT_TRUE(attendre([&] { return ecran->tableau->rowCount() > 0; }, 5000));
    ASSERT_TRUE(marquer(*ecran, 0, 2));
    cliquer(ecran->bouton_cloturer);
    ASSERT_TRUE(attendre([&] { return poste.file->nombre() == 1; }));
    EXPECT_TRUE(ecran->entete->sous_titre->text().contains(QStringLiteral("en attente du réseau")));
}

TEST(SuiteAppel, UnAppelVideHorsLigneSeRemplitAuRetourDuReseau) {
    parcours::PosteEnseignant poste;
    appel::EcranAppel* ecran = ouvrir_l_appel(poste);
    ASSERT_NE(ecran, nullptr);

    // Offline, a class this workstation never read: nothing to show.
    ASSERT_EQ(poste.instance.arreter(), 0);
    ASSERT_TRUE(parcours::choisir(ecran->choix_classe_, 1));
    ASSERT_TRUE(attendre([&] { return ecran->tableau->rowCount() == 0; }));
    ASSERT_FALSE(ecran->bouton_cloturer->isEnabled());

    // The network back: the workspace's probe finds it, and the roll call fills without a gesture.
    poste.instance.redemarrer();
    ASSERT_TRUE(attendre([&] { return ecran->tableau->rowCount() > 0; }, 40000))
        << ecran->entete->sous_titre->text().toStdString();
    EXPECT_TRUE(ecran->bouton_cloturer->isEnabled());
    EXPECT_FALSE(ecran->entete->sous_titre->text().contains(QStringLiteral("sans réseau")));
}
