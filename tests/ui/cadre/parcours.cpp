// CTest label: compte
// The whole road of a new workstation against the demo instance: attach, sign in, define the
// code, the first download of the demo school, the workspace; the instance stops, the status bar
// says offline, lock and unlock with the code, a write is queued; the instance starts again on the
// same port and base, and the workspace synchronises again (the write reaches the server). With MIREVO_CAPTURE_ESPACE
// set, the window is saved there as a picture right after the first download.
#include "socle/json.h"
#include "socle/valeurs.h"
#include "soutien/attente.h"
#include "soutien/clavier_souris.h"
#include "soutien/gestes_cadre.h"
#include "soutien/poste_du_compte.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"
#include "ui/cadre/chargement.h"
#include "ui/cadre/rattachement.h"
#include "ui/kit/widgets.h"

#include <QLabel>
#include <QPixmap>
#include <gtest/gtest.h>

using essai::CODE;
using essai::laisser_passer;
using soutien::InstanceDemo;

namespace {

// Turns the event loop until `condition` holds (at most 120 s: a school downloaded on a busy
// machine).
template <class F> bool attendre(F&& condition) {
    soutien::attendre(condition, 120000);
    laisser_passer();
    return condition();
}

}  // namespace

TEST(Parcours, RattacherConnecterTelechargerHorsLigneVerrouEtRetour) {
    InstanceDemo instance;  // the demo school
    soutien::TrousseauDeTest trousseau;
    soutien::DossierTemporaire dossier;
    Fenetre fenetre(dossier.chemin());
    fenetre.resize(1280, 800);
    soutien::montrer(fenetre);

    // Attach.
    auto* rattachement = essai::page<ui::rattachement::EcranRattachement>(fenetre);
    ASSERT_NE(rattachement, nullptr);
    soutien::taper_et_entrer(rattachement->champ, QStringLiteral("127.0.0.1:") + QString::number(instance.port()));
    auto* connexion = essai::page<ui::connexion::EcranConnexion>(fenetre);
    ASSERT_NE(connexion, nullptr);

    // Sign in, define the code.
    soutien::taper(connexion->identifiant, instance.identifiant());
    soutien::taper_et_entrer(connexion->mot_de_passe, instance.mot_de_passe());
    auto* code = essai::page<ui::verrou::EcranVerrou>(fenetre);
    ASSERT_NE(code, nullptr);
    soutien::taper_et_entrer(code->code, CODE);

    // The first download of the whole school, then the workspace.
    auto* premier = essai::page<chargement::EcranPremierChargement>(fenetre);
    ASSERT_NE(premier, nullptr);
    ASSERT_TRUE(attendre([&] { return essai::page<espace::Espace>(fenetre) != nullptr; }));
    espace::Espace* espace = essai::page<espace::Espace>(fenetre);
    // The bar's word comes with the synchronisation's end, which a loaded machine may bring later
    // than the thread's: the wait holds for both.
    const auto fini_et_dit = [&](const QString& mot) {
        return attendre(
            [&] { return !chargement::en_cours(espace->fil_synchro) && espace->barre->texte().contains(mot); });
    };
    EXPECT_TRUE(fini_et_dit(QStringLiteral("En ligne"))) << espace->barre->texte().toStdString();
    {
        miroir::Miroir lu(dossier.chemin(), fenetre.compte);
        EXPECT_GT(lu.compter(QStringLiteral("eleves")), 200);
        EXPECT_FALSE(lu.ressources_tirees().isEmpty());
        lu.fermer();
    }
    // A screen whose module is not on this workstation yet says so (once every screen of this
    // account is built there is none left, and the registry's own test keeps the placeholder).
    QString a_venir;
    for (const QString& code : espace->codes_des_ecrans)
        if (a_venir.isEmpty() && qobject_cast<espace::EcranAVenir*>(espace->ecran_de(code))) a_venir = code;
    if (!a_venir.isEmpty()) {
        espace->aller_a(a_venir);
        laisser_passer();
        QStringList textes;
        for (QLabel* label : espace->ecran_de(a_venir)->findChildren<QLabel*>()) textes << label->text();
        EXPECT_TRUE(textes.contains(espace::EcranAVenir::PHRASE));
        espace->aller_a(espace->entrees.constFirst().code);
        laisser_passer();
    }
    if (const QString capture = qEnvironmentVariable("MIREVO_CAPTURE_ESPACE"); !capture.isEmpty()) {
        EXPECT_TRUE(fenetre.grab().save(capture, "PNG"));
    }

    // A pupil of the school, for the write made while the instance is away.
    const Json liste =
        instance
            .appeler(QStringLiteral("GET"), QStringLiteral("/ressources/eleves/?taille=1"), nullptr, instance.jeton())
            .json;
    ASSERT_TRUE(liste.is_object() && !liste["results"].empty());
    const QString eleve = valeurs::texte(liste["results"][0]["id"]);
    const QString chemin = QStringLiteral("/ressources/eleves/") + eleve + QStringLiteral("/");

    // The instance stops: the next synchronisation finds nobody, the status bar says so.
    ASSERT_EQ(instance.arreter(), 0);
    soutien::presser(*espace, Qt::Key_F9);
    EXPECT_TRUE(fini_et_dit(QStringLiteral("Hors ligne"))) << espace->barre->texte().toStdString();

    // Lock and unlock with the code while it is away: the same workspace comes back.
    soutien::presser(fenetre, Qt::Key_L, Qt::ControlModifier);
    auto* verrou_ = essai::page<ui::verrou::EcranVerrou>(fenetre);
    ASSERT_NE(verrou_, nullptr);
    soutien::taper_et_entrer(verrou_->code, CODE);
    laisser_passer();
    EXPECT_EQ(essai::page<espace::Espace>(fenetre), espace);

    // A write made offline waits in the queue.
    fenetre.file->empiler(QStringLiteral("Modifier l'élève"), QStringLiteral("PATCH"), chemin,
                          Json{{"lieu_naissance", "Labé"}}, QString(), QStringLiteral("eleves"), eleve);
    laisser_passer();
    EXPECT_EQ(fenetre.file->nombre(), 1);

    // The instance starts again on the same port and base: the write goes, the status bar says
    // the workspace is up to date.
    instance.redemarrer();
    soutien::presser(*espace, Qt::Key_F9);
    EXPECT_TRUE(attendre([&] {
        return !chargement::en_cours(espace->fil_synchro) &&
               espace->barre->texte().contains(QStringLiteral("En ligne")) && fenetre.file->nombre() == 0;
    })) << espace->barre->texte().toStdString();
    EXPECT_EQ(fenetre.file->nombre(), 0);
    const Json lu = instance.appeler(QStringLiteral("GET"), chemin, nullptr, instance.jeton()).json;
    EXPECT_EQ(valeurs::texte(lu["lieu_naissance"]), QStringLiteral("Labé"));
}
