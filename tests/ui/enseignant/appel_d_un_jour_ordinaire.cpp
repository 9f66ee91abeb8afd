// CTest label: enseignant_usage
// The teacher's roll call on an ordinary day: a close made again says what the class holds, a
// class that cannot be read leaves nothing of the previous one on screen, and the roll call of a
// class not opened that day is taken offline from the pupils kept when his classes were read, then
// reaches the server once the network is back.
#include "reglages.h"
#include "soutien/clavier_souris.h"
#include "soutien/jours_de_classe.h"
#include "soutien/lignes_de_l_instance.h"
#include "ui/cadre/journee_banc.h"
#include "ui/enseignant/appel.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/widgets.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using parcours::attendre;
using parcours::cliquer;

// Picks the status of rank `rang` (0 present, 1 late, 2 absent) in the chooser of row `ligne`, as
// a person does: a click opens its list, the arrows move to the status, Return takes it.
bool marquer(appel::EcranAppel& ecran, int ligne, int rang) {
    auto* choix = qobject_cast<QComboBox*>(ecran.tableau->cellWidget(ligne, appel::COL_STATUT));
    if (!choix) return false;
    ecran.tableau->scrollTo(ecran.tableau->model()->index(ligne, 0));
    return parcours::choisir_au_clavier(choix, rang);
}

// The roll call screen opened from the panel on a day with lessons (a holiday has none: the
// instance's clock and the screens' moved to one, a clock no person sets), loaded with its first
// class.
appel::EcranAppel* ouvrir_l_appel(parcours::PosteEnseignant& poste) {
    static soutien::HorlogeFactice horloge;
    horloge.poser(QDateTime(soutien::caler_sur_un_jour_de_classe(poste.instance), QTime(10, 0)).toMSecsSinceEpoch());
    espace::Espace& e = *poste.espace;
    // Every screen made first (each is made at its first opening), so that each takes the clock.
    for (const QString& code : e.codes_des_ecrans) e.ecran_de(code);
    for (ecran::EcranMetier* ecran : e.findChildren<ecran::EcranMetier*>()) ecran->horloge = &horloge;
    if (!usage::ouvrir_le_code(e, QStringLiteral("appel"))) return nullptr;
    auto* ecran = qobject_cast<appel::EcranAppel*>(e.pages->currentWidget());
    if (!ecran) return nullptr;
    if (!attendre([&] { return ecran->choix_classe_->count() >= 2 && ecran->tableau->rowCount() >= 3; }))
        return nullptr;
    return ecran;
}

// That day's absences of a pupil on the server (any type), read with the head's token.
int absences_du_jour(const soutien::InstanceDemo& instance, const QString& eleve, const QString& jour) {
    int n = 0;
    for (const Json& a : soutien::toutes_les_lignes(instance, QStringLiteral("absences")))
        if (valeurs::texte_ou_vide(a, "eleve") == eleve && valeurs::texte_ou_vide(a, "date") == jour) ++n;
    return n;
}

}  // namespace

TEST(UsageAppel, ClotureRefaiteDitLaVeriteEtUneClasseIlliseNeGardeRienDeLaPrecedente) {
    parcours::PosteEnseignant poste;
    appel::EcranAppel* ecran = ouvrir_l_appel(poste);
    ASSERT_NE(ecran, nullptr);

    // One absent, two late, closed; then closed again without a change.
    ASSERT_TRUE(marquer(*ecran, 0, 2));
    ASSERT_TRUE(marquer(*ecran, 1, 1));
    ASSERT_TRUE(marquer(*ecran, 2, 1));
    const QString nom = ecran->classe()->nom;
    cliquer(ecran->bouton_cloturer);
    ASSERT_TRUE(attendre([&] { return ecran->bandeau->texte().startsWith(QStringLiteral("Appel clôturé")); }));
    int absents = 0, retards = 0;
    for (const api::enseignant::LigneAppel& l : ecran->lignes()) {
        absents += l.statut == QStringLiteral("absent");
        retards += l.statut == QStringLiteral("retard");
    }
    ASSERT_GE(absents, 1);
    ASSERT_GE(retards, 2);
    cliquer(ecran->bouton_cloturer);
    QApplication::processEvents();
    const QString refaite = ecran->bandeau->texte();
    EXPECT_TRUE(refaite.startsWith(QStringLiteral("Appel clôturé pour ") + nom)) << refaite.toStdString();
    EXPECT_FALSE(refaite.contains(QStringLiteral("au complet"))) << refaite.toStdString();
    EXPECT_TRUE(refaite.contains(QString::number(absents) + QStringLiteral(" absent"))) << refaite.toStdString();
    EXPECT_TRUE(refaite.contains(QString::number(retards) + QStringLiteral(" retards"))) << refaite.toStdString();
    EXPECT_FALSE(ecran->compte->text().isEmpty());

    // Offline, another class that this workstation never read: an empty table, and nothing left of
    // the class before under it.
    ASSERT_EQ(poste.instance.arreter(), 0);
    ASSERT_TRUE(parcours::choisir(ecran->choix_classe_, 1));
    ASSERT_TRUE(attendre([&] { return ecran->tableau->rowCount() == 0; }));
    EXPECT_TRUE(ecran->compte->text().isEmpty()) << ecran->compte->text().toStdString();
    EXPECT_FALSE(ecran->bandeau->texte().contains(nom)) << ecran->bandeau->texte().toStdString();
    EXPECT_FALSE(ecran->bouton_cloturer->isEnabled());
}

TEST(UsageAppel, UneClasseJamaisOuverteCeJourSAppelleHorsLigneEtArriveUneFois) {
    parcours::PosteEnseignant poste(/*avec_miroir=*/true);
    appel::EcranAppel* ecran = ouvrir_l_appel(poste);
    ASSERT_NE(ecran, nullptr);
    const QString jour = ecran->jour();

    // The network goes; the teacher turns to his second class, never opened today.
    ASSERT_EQ(poste.instance.arreter(), 0);
    ASSERT_TRUE(parcours::choisir(ecran->choix_classe_, 1));
    const QString classe = ecran->classe()->identifiant;
    ASSERT_TRUE(attendre([&] { return ecran->tableau->rowCount() > 0; }, 5000))
        << "no pupil of the class on this workstation";
    ASSERT_TRUE(ecran->bouton_cloturer->isEnabled());
    ASSERT_TRUE(marquer(*ecran, 0, 2));
    const QString absent = ecran->lignes().at(0).eleve;
    ASSERT_FALSE(absent.isEmpty());
    cliquer(ecran->bouton_cloturer);
    ASSERT_TRUE(attendre([&] { return poste.file->nombre() == 1; }));
    EXPECT_TRUE(ecran->entete->sous_titre->text().contains(QStringLiteral("en attente du réseau")));

    // Back online: the rail's button sends it, once.
    poste.instance.redemarrer();
    ASSERT_TRUE(attendre([&] { return poste.espace->bouton_synchro->isEnabled(); }));
    cliquer(poste.espace->bouton_synchro);
    ASSERT_TRUE(attendre([&] { return poste.file->nombre() == 0; }, 60000));
    ASSERT_TRUE(attendre([&] { return poste.espace->bouton_synchro->isEnabled(); }, 60000));
    cliquer(poste.espace->bouton_synchro);
    ASSERT_TRUE(attendre([&] { return poste.espace->bouton_synchro->isEnabled(); }, 60000));
    EXPECT_EQ(absences_du_jour(poste.instance, absent, jour), 1);
    const Json lu = poste.instance
                        .appeler(QStringLiteral("GET"),
                                 QStringLiteral("/classes/") + classe + QStringLiteral("/appel/?date=") + jour, nullptr,
                                 poste.instance.jeton())
                        .json;
    int absents = 0;
    for (const Json& l : valeurs::champ(lu, "lignes"))
        if (valeurs::texte_ou_vide(l, "statut") == QStringLiteral("absent")) {
            ++absents;
            EXPECT_EQ(valeurs::texte_ou_vide(l, "eleve"), absent);
        }
    EXPECT_EQ(absents, 1);
}
