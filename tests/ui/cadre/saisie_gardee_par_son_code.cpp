// CTest label: rien_perdu_sur_une_ligne_lente
// A payment taken on a workstation opened by its unlock code is never lost to the line: its
// sign-in ended (the refresh token revoked, the access token expired) while the instance answers
// at once or late, or the instance held still while it is saved. The payment stays in the queue,
// listed nowhere as refused; a sign-in that must be made again says on « Connexion » how many
// writes wait, and after it the payment is on the server once. The same with the instance stopped:
// kept, then sent once when it answers again.
#include "poste_par_son_code.h"

#include "socle/compte_fr.h"
#include "soutien/instance_arretee.h"
#include "ui/cadre/connexion.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace par_son_code;

enum class Ligne { refus_du_jeton, reponse_tardive, arretee };

void encaisser_sur_la_ligne(Ligne ligne, int latence_ms, const QString& observation) {
    soutien::InstanceDemo instance(essai::petite_ecole());
    essai::Poste poste(instance);
    espace::Espace* e = ouvrir_par_son_code(poste, instance, latence_ms);
    if (!e) return;
    Fenetre& f = *poste.fenetre;
    FormulaireRessource* form = remplir_un_versement(*e, 25000, observation);
    if (!form) return;
    ASSERT_EQ(versements_de(instance, observation), 0);
    ASSERT_EQ(f.file->nombre(), 0);

    std::optional<soutien::Arret> arret;
    if (ligne == Ligne::arretee) {
        // A held server is waited for a few seconds only, then the payment is kept.
        api::client::Delais courts = api::client::delais();
        courts.lecture = courts.ecriture = courts.attente = 3;
        f.client->poser_delais(courts);
        arret.emplace(instance.pid());
    } else {
        finir_la_session(instance, f);
    }
    QPointer<FormulaireRessource> garde(form);
    soutien::touche_au_clavier(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(soutien::attendre([&] { return !garde || garde->est_finie(); }, 60000));
    essai::laisser_passer();

    // Kept on the workstation, refused nowhere.
    ASSERT_TRUE(f.file);
    ASSERT_EQ(f.file->nombre(), 1);
    EXPECT_TRUE(f.file->rejets().empty());
    const attente::Operation op = f.file->file().front();
    EXPECT_EQ(valeurs::texte_ou_vide(op.corps, "observation"), observation);
    EXPECT_EQ(op.url, QStringLiteral("/encaissements/"));

    if (ligne == Ligne::arretee) {
        arret.reset();
        // Heard again: the queue leaves by itself, on the same sign-in.
        EXPECT_TRUE(soutien::attendre([&] { return f.file->nombre() == 0; }, 120000))
            << (poste.espace() ? poste.espace()->barre->texte().toStdString() : std::string());
    } else {
        // The sign-in is asked again, with what waits said under the sentence.
        ASSERT_TRUE(soutien::attendre([&] { return essai::page<ui::connexion::EcranConnexion>(f) != nullptr; }, 60000))
            << poste.ce_que_dit_la_fenetre().toStdString();
        auto* connexion = essai::page<ui::connexion::EcranConnexion>(f);
        EXPECT_EQ(connexion->message->text(), Fenetre::SESSION_PERDUE);
        EXPECT_TRUE(connexion->attentes->isVisible());
        EXPECT_EQ(connexion->attentes->text(),
                  QStringLiteral("1 écriture attend sur ce poste : elle partira après la connexion."));
        EXPECT_EQ(f.file->nombre(), 1);
        instance.poser_pannes(0, 0, 0);
        poste.connecter();
        ASSERT_TRUE(poste.attendre_l_espace());
        EXPECT_TRUE(soutien::attendre([&] { return f.file && f.file->nombre() == 0; }, 120000));
    }
    ASSERT_TRUE(f.file);
    EXPECT_EQ(f.file->nombre(), 0);
    EXPECT_TRUE(f.file->rejets().empty());
    EXPECT_EQ(versements_de(instance, observation), 1);
}

}  // namespace

TEST(SaisieGardeeParSonCode, SessionRefuseePourSonJeton) {
    encaisser_sur_la_ligne(Ligne::refus_du_jeton, 0, QStringLiteral("vol-4"));
}

TEST(SaisieGardeeParSonCode, SessionFinieSurUneInstanceLente) {
    encaisser_sur_la_ligne(Ligne::reponse_tardive, 1500, QStringLiteral("vol-5"));
}

TEST(SaisieGardeeParSonCode, InstanceArreteePendantLEnregistrement) {
    encaisser_sur_la_ligne(Ligne::arretee, 0, QStringLiteral("vol-6"));
}

TEST(SaisieGardeeParSonCode, PhraseDesEcrituresEnAttente) {
    using ui::connexion::EcranConnexion;
    EXPECT_EQ(EcranConnexion::phrase_des_attentes(0), QString());
    EXPECT_EQ(EcranConnexion::phrase_des_attentes(1),
              QStringLiteral("1 écriture attend sur ce poste : elle partira après la connexion."));
    EXPECT_EQ(EcranConnexion::phrase_des_attentes(2),
              QStringLiteral("2 écritures attendent sur ce poste : elles partiront après la connexion."));
    EXPECT_EQ(EcranConnexion::phrase_des_attentes(1250), QStringLiteral("1") + QChar(compte_fr::SEPARATEUR) +
                                                             QStringLiteral("250 écritures attendent sur ce poste : "
                                                                            "elles partiront après la connexion."));
}
