// CTest label: rien_en_vol
// The roll call's status keys and Tab act on the pupil last clicked or reached, wherever in his
// row: a click on a name, Tab, a status key; a click on another pupil's name, Tab, a key; a key
// after a click on a pupil's number; a status reached by Tab from the previous pupil's.
#include "soutien/clavier_souris.h"
#include "soutien/jours_de_classe.h"
#include "ui/cadre/journee_banc.h"
#include "ui/enseignant/appel.h"
#include "ui/kit/selecteur.h"

#include <QComboBox>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using parcours::attendre;

QString statut(const appel::EcranAppel& ecran, int ligne) {
    auto* choix = qobject_cast<QComboBox*>(ecran.tableau->cellWidget(ligne, appel::COL_STATUT));
    return choix ? choix->currentData().toString() : QString();
}

soutien::HorlogeFactice& horloge_de_classe() {
    static soutien::HorlogeFactice horloge;
    return horloge;
}

// The roll call opened from the panel on a school day, with at least three pupils.
appel::EcranAppel* ouvrir_l_appel(parcours::PosteEnseignant& poste) {
    horloge_de_classe().poser(
        QDateTime(soutien::caler_sur_un_jour_de_classe(poste.instance), QTime(10, 0)).toMSecsSinceEpoch());
    espace::Espace& e = *poste.espace;
    for (const QString& code : e.codes_des_ecrans) e.ecran_de(code);
    for (ecran::EcranMetier* ecran : e.findChildren<ecran::EcranMetier*>()) ecran->horloge = &horloge_de_classe();
    if (!usage::ouvrir_le_code(e, QStringLiteral("appel"))) return nullptr;
    auto* ecran = qobject_cast<appel::EcranAppel*>(e.pages->currentWidget());
    if (!ecran) return nullptr;
    if (!attendre([&] { return ecran->tableau->rowCount() >= 3; })) return nullptr;
    return ecran;
}

void frapper_une_lettre(Qt::Key lettre) { soutien::touche(lettre); }

}  // namespace

TEST(AppelAuClic, LesTouchesDeStatutEtTabVisentLElevecliqueOuAtteint) {
    parcours::PosteEnseignant poste;
    appel::EcranAppel* ecran = ouvrir_l_appel(poste);
    ASSERT_NE(ecran, nullptr);
    QTableWidget* t = ecran->tableau;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(statut(*ecran, i), QStringLiteral("present")) << i;

    // A click on the first pupil's name, Tab, « a »: he is absent.
    soutien::cliquer_cellule(t, 0, 0);
    frapper_une_lettre(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), t->cellWidget(0, appel::COL_STATUT));
    frapper_une_lettre(Qt::Key_A);
    EXPECT_EQ(statut(*ecran, 0), QStringLiteral("absent"));

    // A click on the second pupil's name (his row highlighted), Tab, « r »: he is late, and the
    // first stays absent.
    soutien::cliquer_cellule(t, 1, 0);
    EXPECT_EQ(t->currentRow(), 1);
    frapper_une_lettre(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), t->cellWidget(1, appel::COL_STATUT));
    frapper_une_lettre(Qt::Key_R);
    EXPECT_EQ(statut(*ecran, 1), QStringLiteral("retard"));
    EXPECT_EQ(statut(*ecran, 0), QStringLiteral("absent"));

    // Tab from his status reaches the third pupil's, which becomes the row the keys act on.
    frapper_une_lettre(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), t->cellWidget(2, appel::COL_STATUT));
    EXPECT_EQ(t->currentRow(), 2);

    // A click on the third pupil's number, then « a » without Tab: his status, wherever the click.
    soutien::cliquer_cellule(t, 2, 1);
    frapper_une_lettre(Qt::Key_A);
    EXPECT_EQ(statut(*ecran, 2), QStringLiteral("absent"));
    // A click on the first pupil's name and « p »: present again, the others as they were.
    soutien::cliquer_cellule(t, 0, 0);
    frapper_une_lettre(Qt::Key_P);
    EXPECT_EQ(statut(*ecran, 0), QStringLiteral("present"));
    EXPECT_EQ(statut(*ecran, 1), QStringLiteral("retard"));
    EXPECT_EQ(statut(*ecran, 2), QStringLiteral("absent"));
}
