// CTest label: rien_perdu_sur_une_ligne_lente
// A save made while a synchronisation started by F9 waits on a hung server (SIGSTOP) is kept on
// the workstation at once: the window's write makes only the short try once that
// synchronisation's question has waited the silence beside (counted on a clock the test moves),
// and the form closes with the payment in the queue while the synchronisation still waits. The
// window's and its copies' waits are made longer than the test's bounds, so that only this can
// end the save in time. Once the instance answers again, the payment reaches it once.
#include "poste_par_son_code.h"

#include "soutien/instance_arretee.h"
#include "ui/cadre/chargement.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

namespace {

using namespace par_son_code;

}  // namespace

TEST(SynchroSurUnServeurMuet, UnEnregistrementPendantF9EstGardeSansAttendreLaSynchro) {
    soutien::HorlogeFactice horloge;
    api::client::poser_l_horloge_des_echanges(&horloge);
    struct Remettre {
        ~Remettre() { api::client::poser_l_horloge_des_echanges(nullptr); }
    } remettre;
    soutien::InstanceDemo instance(essai::petite_ecole());
    essai::Poste poste(instance);
    espace::Espace* e = ouvrir_par_son_code(poste, instance, 0);
    if (!e) return;
    Fenetre& f = *poste.fenetre;
    // A first F9 while the instance answers: what it asks first (the capabilities owed since the
    // silent start, a workspace opened again with them) is done before the test begins.
    soutien::presser(f, Qt::Key_F9);
    essai::laisser_passer();
    e = poste.espace();
    ASSERT_NE(e, nullptr);
    parcours::synchro_de_l_ouverture_finie(*e);
    e = poste.espace();
    ASSERT_NE(e, nullptr);
    const QString observation = QStringLiteral("vol-f9");
    FormulaireRessource* form = remplir_un_versement(*e, 18000, observation);
    if (!form) return;
    // Two minutes of silence allowed to every request of the window and of its copies, far over
    // the waits of the test.
    api::client::Delais longs = api::client::delais();
    longs.lecture = longs.ecriture = longs.attente = 120;
    f.client->poser_delais(longs, longs);

    std::optional<soutien::Arret> arret;
    arret.emplace(instance.pid());
    soutien::presser(f, Qt::Key_F9);
    ASSERT_TRUE(soutien::attendre([&] { return chargement::en_cours(e->fil_synchro); }, 20000))
        << e->barre->texte().toStdString();
    auto* synchro = qobject_cast<chargement::Synchronisation*>(e->fil_synchro.data());
    ASSERT_NE(synchro, nullptr);
    std::atomic<bool> synchro_finie{false};
    QObject::connect(
        synchro, &chargement::Synchronisation::fini, synchro, [&](const synchro::Rapport&) { synchro_finie = true; },
        Qt::DirectConnection);
    // Its question is out and has waited the silence beside: still so after the idle question
    // asked before F9, if one was out, has ended (4 s), the clock moved at each turn.
    QDeadlineTimer tenu(QDeadlineTimer::Forever);
    ASSERT_TRUE(soutien::attendre(
        [&] {
            horloge.avancer(api::client::SILENCE_A_COTE_MS);
            if (!f.client->silence_a_cote()) {
                tenu = QDeadlineTimer(QDeadlineTimer::Forever);
                return false;
            }
            if (tenu.isForever()) tenu = QDeadlineTimer(5000);
            return tenu.hasExpired();
        },
        60000));

    // Ctrl+S: the form closes on a payment kept here, the synchronisation still out.
    bool finie_avant = true;
    QObject::connect(form, &modale::Page::finished, form, [&] { finie_avant = synchro_finie.load(); });
    QPointer<FormulaireRessource> garde(form);
    QApplication::setActiveWindow(&f);
    soutien::touche_au_clavier(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(soutien::attendre([&] { return !garde || garde->est_finie(); }, 60000));
    EXPECT_FALSE(finie_avant);
    ASSERT_EQ(f.file->nombre(), 1);
    EXPECT_EQ(valeurs::texte_ou_vide(f.file->file().front().corps, "observation"), observation);
    EXPECT_TRUE(f.file->rejets().empty());

    // The instance answers again: the payment leaves by itself, once, and nothing is refused.
    arret.reset();
    EXPECT_TRUE(soutien::attendre([&] { return f.file->nombre() == 0; }, 120000)) << e->barre->texte().toStdString();
    EXPECT_TRUE(f.file->rejets().empty());
    EXPECT_EQ(versements_de(instance, observation), 1);
}
