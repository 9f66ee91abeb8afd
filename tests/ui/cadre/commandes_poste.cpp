// CTest label: commandes
// The workspace's own commands: the theme mode asked for, the change of school and of year, the
// sign-out that asks before erasing waiting writes, and a list gesture run through the screen's
// own decision.
#include "soutien/postes_des_commandes.h"

#include "api/annees.h"
#include "soutien/acces/cadre.h"
#include "soutien/gestes_cadre.h"
#include "ui/kit/modale.h"
#include "ui/kit/theme.h"

#include <QDialog>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace essai_commandes;

namespace {

// The payslips list as the workspace builds it, keeping the actions it is asked to decide.
class FichesQuiRetiennent : public ressource::EcranRessource {
public:
    using EcranRessource::EcranRessource;
    // The base decision is not called: the gesture stops here, with its label as the only trace.
    void decider(const ressources::Action& action) override { decidees << action.libelle; }
    QStringList decidees;
};

}  // namespace

// The command asks for a mode through a signal and this handler only records it, so the test sets
// the theme itself before each call. With sombre applied the request is clair, with clair applied
// it is sombre.
TEST(Poste, le_mode_demande_est_l_autre_que_celui_applique) {
    Hors poste;
    auto espace = poste.espace();
    QStringList demandes;
    QObject::connect(espace.get(), &espace::Espace::mode_demande, [&](const QString& m) { demandes << m; });
    auto& app = *qobject_cast<QApplication*>(QCoreApplication::instance());
    theme::appliquer(app, QStringLiteral("sombre"));
    EXPECT_TRUE(espace->executer(QStringLiteral("mode")));
    theme::appliquer(app, QStringLiteral("clair"));
    EXPECT_TRUE(espace->executer(QStringLiteral("mode")));
    // The theme belongs to the whole application: put back to sombre so that clair does not carry
    // over into the tests that follow.
    theme::appliquer(app, QStringLiteral("sombre"));
    EXPECT_EQ(demandes, (QStringList{QStringLiteral("clair"), QStringLiteral("sombre")}));
}

// With nothing to choose from, the command returns false and says why, whether or not a value
// follows the colon.
TEST(Poste, une_seule_ecole_ou_une_seule_annee_rien_a_changer) {
    Hors poste;
    auto espace = poste.espace();
    EXPECT_FALSE(espace->executer(QStringLiteral("ecole")));
    EXPECT_EQ(annonce(*espace), QStringLiteral("Une seule école sur ce compte : rien à changer"));
    // Still null: the refusal comes before a palette is built. A palette that was opened and
    // dismissed would be non-null and hidden.
    EXPECT_EQ(espace->palette, nullptr);
    EXPECT_FALSE(espace->executer(QStringLiteral("ecole:")));
    EXPECT_FALSE(espace->executer(QStringLiteral("annee")));
    EXPECT_EQ(annonce(*espace), QStringLiteral("Une seule année scolaire ici : rien à changer"));
    EXPECT_FALSE(espace->executer(QStringLiteral("annee:2024-2025")));
}

// The client comes from a shared Demo, so its school is cleared before the workspace is built, and
// the last command leaves it empty again.
TEST(Poste, changer_d_ecole_puis_tout_le_perimetre) {
    Demo& poste = direction();
    ASSERT_GE(poste.compte.ecoles.size(), 2);
    poste.client->ecole.clear();
    auto espace = poste.espace();
    const api::enseignant::Ecole seconde = poste.compte.ecoles.at(1);
    // The plain word opens the palette on the schools.
    EXPECT_TRUE(espace->executer(QStringLiteral("ecole")));
    ASSERT_NE(espace->palette, nullptr);
    // Escape hides the palette without choosing a school; the object stays, so its visibility can
    // still be read.
    QTest::keyClick(espace->palette->champ, Qt::Key_Escape);
    EXPECT_FALSE(espace->palette->isVisible());

    // With an id after the colon, the choice is made directly, without going through the palette.
    EXPECT_TRUE(espace->executer(QStringLiteral("ecole:") + seconde.id));
    EXPECT_EQ(poste.client->ecole, seconde.id);
    EXPECT_TRUE(espace->barre->texte().contains(seconde.nom));
    // The open screen reads the school it now views.
    auto* e = qobject_cast<ecran::EcranMetier*>(espace->ecran_courant());
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->servi.has_value());
    EXPECT_EQ(e->servi->ecole, seconde.id);

    // An id outside the account is refused and the school in use stays as it was.
    EXPECT_FALSE(espace->executer(QStringLiteral("ecole:hors-du-compte")));
    EXPECT_EQ(poste.client->ecole, seconde.id);
    // Nothing after the colon is a valid choice here: it lifts the school filter and returns to
    // the whole perimeter.
    EXPECT_TRUE(espace->executer(QStringLiteral("ecole:")));
    EXPECT_TRUE(poste.client->ecole.isEmpty());
    EXPECT_TRUE(espace->barre->texte().contains(espace::TOUT_LE_PERIMETRE));
}

TEST(Poste, changer_d_annee_parmi_celles_proposees) {
    Demo& poste = direction();
    poste.client->ecole.clear();
    poste.client->annee.reset();
    auto espace = poste.espace();
    const std::vector<annees::AnneeRegardee> proposees =
        annees::regardables(poste.miroir->lister(QStringLiteral("annees-scolaires")));
    // Two years are needed for a change to be possible; with one, the command is refused as in the
    // test of the single year.
    ASSERT_GE(proposees.size(), 2u);
    // The server's answer: the years the instance offers.
    essai::acces(*espace)._annees_proposees() = QList<annees::AnneeRegardee>(proposees.begin(), proposees.end());
    const annees::AnneeRegardee ancienne = proposees.back();
    EXPECT_TRUE(espace->executer(QStringLiteral("annee")));
    ASSERT_NE(espace->palette, nullptr);
    QTest::keyClick(espace->palette->champ, Qt::Key_Escape);
    EXPECT_FALSE(espace->palette->isVisible());
    EXPECT_TRUE(espace->executer(QStringLiteral("annee:") + ancienne.libelle));
    ASSERT_TRUE(poste.client->annee.has_value());
    EXPECT_EQ(poste.client->annee->libelle, ancienne.libelle);
    EXPECT_FALSE(espace->executer(QStringLiteral("annee:1900-1901")));
    // Unlike the school, the year has no "all" choice: an empty value is refused and the chosen
    // year stays.
    EXPECT_FALSE(espace->executer(QStringLiteral("annee:")));
    EXPECT_EQ(poste.client->annee->libelle, ancienne.libelle);
    // Leaves the shared client without a chosen year for the next test.
    poste.client->annee.reset();
}

// The command reads geste:, the screen's code, a colon, then the rank of the action counted from
// 0.
TEST(Poste, un_geste_de_liste_par_son_rang_dans_le_catalogue) {
    Demo& poste = direction();
    auto espace = poste.espace();
    const QString code = QStringLiteral("r:fiches-paie");
    // Tells whether this screen can be reached, without going there: the loop below still finds
    // another screen current.
    ASSERT_TRUE(espace->a_l_ecran(code));
    const ressources::Ressource* fiches = ressources::trouver(QStringLiteral("fiches-paie"));
    ASSERT_NE(fiches, nullptr);
    // The workspace's own payslips screen, in place of the one it built.
    auto* retient = new FichesQuiRetiennent(*fiches, poste.client.get(), &poste.capacites, poste.cache.get());
    retient->miroir = poste.miroir.get();
    // The stack becomes the widget's parent and owns it; the map entry makes a lookup by code find
    // this screen rather than the earlier one.
    espace->pages->addWidget(retient);
    espace->ecrans.insert(code, retient);

    // In order: a rank past the end, a rank that is not a number, an empty rank, an unknown
    // screen, and no screen code at all.
    for (const QString& refuse : {code + QStringLiteral(":9"), code + QStringLiteral(":x"), code + QStringLiteral(":"),
                                  QStringLiteral("r:inconnu:0"), QStringLiteral("0")}) {
        EXPECT_FALSE(espace->executer(QStringLiteral("geste:") + refuse)) << refuse.toStdString();
        // A refused gesture must not navigate either: the command is checked before the screen
        // changes.
        EXPECT_NE(espace->code_courant(), code);
    }
    EXPECT_TRUE(retient->decidees.isEmpty());
    // Rank 0 is valid: the workspace moves to the payslips, then hands that action to the screen's
    // decision.
    EXPECT_TRUE(espace->executer(QStringLiteral("geste:") + code + QStringLiteral(":0")));
    EXPECT_EQ(retient->decidees, QStringList{QStringLiteral("Générer le mois")});
    EXPECT_EQ(espace->code_courant(), code);
    // Use is counted under the full command text, rank included.
    EXPECT_EQ(espace->repartiteur().usage(QStringLiteral("geste:") + code + QStringLiteral(":0")), 1);
}

TEST(Poste, se_deconnecter_avec_des_saisies_en_attente_demande_d_abord) {
    Hors poste;
    // The two writes carry different keys, so they count as two in the warning and can be removed
    // one by one further down.
    poste.file->empiler(QStringLiteral("Élève Ba"), QStringLiteral("PATCH"), QStringLiteral("/ressources/eleves/11/"),
                        Json{{"nom", "Ba"}}, QStringLiteral("modif:11"));
    poste.file->empiler(QStringLiteral("Élève Sy"), QStringLiteral("POST"), QStringLiteral("/ressources/eleves/"),
                        Json{{"nom", "Sy"}}, QStringLiteral("e-2"));
    auto espace = poste.espace();
    int sorties = 0;
    QObject::connect(espace.get(), &espace::Espace::deconnexion, [&] { ++sorties; });
    QStringList questions;
    // The warning answered from the keyboard: Escape cancels; Tab to the destructive answer and
    // Return confirm.
    int reponse = QDialog::Rejected;
    // The lambda captures reponse by reference: changing it between two sign-outs changes the
    // answer without installing another guichet. The labels are read before the keys are sent,
    // while the dialog is still open.
    modale::GuichetTemporaire guichet(modale::Guichet{.executer = [&](QDialog& d) {
        for (QLabel* l : d.findChildren<QLabel*>()) questions << l->text();
        if (reponse == QDialog::Accepted) return soutien::repondre_au_clavier(d, {Qt::Key_Tab, Qt::Key_Return});
        return soutien::repondre_au_clavier(d, {Qt::Key_Escape});
    }});
    // True means the command ran, even when the user cancels; only the deconnexion signal tells
    // that the sign-out went ahead.
    EXPECT_TRUE(espace->executer(QStringLiteral("deconnexion")));
    EXPECT_EQ(sorties, 0);
    // Cancelling keeps both writes in the queue.
    EXPECT_EQ(poste.file->nombre(), 2);
    EXPECT_TRUE(questions.contains(QStringLiteral("2 saisie(s) faite(s) sans réseau n'ont pas encore été envoyées à "
                                                  "l'établissement. Elles seront perdues.")));
    reponse = QDialog::Accepted;
    EXPECT_TRUE(espace->executer(QStringLiteral("deconnexion")));
    EXPECT_EQ(sorties, 1);
    // Nothing waiting: no question at all.
    poste.file->depiler(QStringLiteral("modif:11"));
    poste.file->depiler(QStringLiteral("e-2"));
    questions.clear();
    // Set to refuse: if a question did appear, it would be cancelled and the count of sign-outs
    // would stay at 1.
    reponse = QDialog::Rejected;
    EXPECT_TRUE(espace->executer(QStringLiteral("deconnexion")));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(sorties, 2);
}
