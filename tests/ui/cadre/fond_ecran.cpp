// CTest label: fond
// The first-download screen: what it shows when built, at each progress, at a complete and at an
// interrupted end, and its two buttons.
#include "soutien/acces/cadre.h"
#include "soutien/clavier_souris.h"
#include "soutien/fond.h"
#include "soutien/soutien.h"
#include "ui/cadre/chargement.h"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using chargement::EcranPremierChargement;

// The download thread's reports (its progress, its end) reach the screen by its handlers, called
// here as the thread calls them: no person makes them.
struct Ecran {
    soutien::DossierTemporaire dossier;
    api::client::ClientApi client{QStringLiteral("http://127.0.0.1:9/api/v1")};
    // The threads' delays between tries pass at once: a thread that meets no server ends soon.
    soutien::HorlogeFactice horloge;
    EcranPremierChargement ecran;
    int termines = 0;
    explicit Ecran(const QStringList& ressources)
        : ecran(&client, dossier.chemin(), QStringLiteral("ecole|ana"), ressources) {
        ecran.horloge = &horloge;
        QObject::connect(&ecran, &EcranPremierChargement::termine, [this] { ++termines; });
    }
};

QStringList textes(QWidget* w) {
    QStringList t;
    for (QLabel* l : w->findChildren<QLabel*>()) t << l->text();
    return t;
}

TEST(EcranPremierChargement, ConstruitSansRienDemarrer) {
    Ecran e({});
    EXPECT_EQ(e.ecran.barre->minimum(), 0);
    EXPECT_EQ(e.ecran.barre->maximum(), 1);  // no resource at all: 0 .. 1
    EXPECT_EQ(e.ecran.barre->value(), 0);
    EXPECT_FALSE(e.ecran.barre->isTextVisible());
    EXPECT_EQ(e.ecran.etape->text(), QStringLiteral("Préparation…"));
    EXPECT_TRUE(e.ecran.compteur->text().isEmpty());
    EXPECT_EQ(e.ecran.message->property("role").toString(), QStringLiteral("erreur"));
    EXPECT_EQ(e.ecran.bouton_reessayer->property("role").toString(), QStringLiteral("principal"));
    EXPECT_TRUE(e.ecran.bouton_reessayer->isHidden());
    EXPECT_TRUE(e.ecran.bouton_entrer->isHidden());
    EXPECT_TRUE(textes(&e.ecran).contains(QStringLiteral("Première ouverture")));
    EXPECT_TRUE(e.ecran.fil.isNull());
    EXPECT_EQ(e.ecran.confier_le_fil(), nullptr);

    Ecran trois({QStringLiteral("ecoles"), QStringLiteral("classes"), QStringLiteral("eleves")});
    EXPECT_EQ(trois.ecran.barre->maximum(), 3);
}

TEST(EcranPremierChargement, LAvanceDitLaRessourceSonRangEtLesLignesAuxBonsPluriels) {
    Ecran e({QStringLiteral("ecoles")});
    const QString eleves = chargement::libelle_de(QStringLiteral("eleves"));
    struct Cas {
        int rang, total, lignes;
        QString compteur;
    };
    const QLocale systeme = QLocale::system();
    for (const Cas& cas :
         {Cas{1, 40, 0, QStringLiteral("0 ligne reçue")}, Cas{2, 40, 1, QStringLiteral("1 ligne reçue")},
          Cas{3, 50, 2, QStringLiteral("2 lignes reçues")},
          Cas{7, 50, 12345, systeme.toString(12345) + QStringLiteral(" lignes reçues")}}) {
        essai::acces(e.ecran)._sur_avance(cas.rang, cas.total, QStringLiteral("eleves"), cas.lignes);
        EXPECT_EQ(e.ecran.barre->maximum(), cas.total);
        EXPECT_EQ(e.ecran.barre->value(), cas.rang - 1);
        EXPECT_EQ(e.ecran.etape->text(), eleves + QStringLiteral(" · ") + QString::number(cas.rang) +
                                             QStringLiteral(" sur ") + QString::number(cas.total));
        EXPECT_EQ(e.ecran.compteur->text(), cas.compteur);
    }
    EXPECT_NE(systeme.toString(12345), QStringLiteral("12345"));  // the system's grouping shows
    essai::acces(e.ecran)._sur_avance(1, 0, QStringLiteral("ecoles"), 3);
    EXPECT_EQ(e.ecran.barre->maximum(), 1);
    EXPECT_EQ(e.termines, 0);
}

TEST(EcranPremierChargement, UneFinCompleteDitTermineEtLaisseEntrer) {
    Ecran e({QStringLiteral("ecoles"), QStringLiteral("eleves")});
    essai::acces(e.ecran)._sur_fini(true, 2, 2500, QString());
    EXPECT_EQ(e.ecran.barre->value(), e.ecran.barre->maximum());
    EXPECT_EQ(e.ecran.etape->text(), QStringLiteral("Terminé."));
    EXPECT_EQ(e.ecran.compteur->text(),
              QLocale::system().toString(2500) + QStringLiteral(" lignes reçues · 2 ressources"));
    EXPECT_EQ(e.termines, 1);
    EXPECT_EQ(e.ecran.confier_le_fil(), nullptr);  // no essential moment: nothing to follow
    essai::acces(e.ecran)._sur_fini(true, 1, 1, QString());
    EXPECT_EQ(e.ecran.compteur->text(), QStringLiteral("1 ligne reçue · 1 ressource"));
}

TEST(EcranPremierChargement, UneFinInterrompueExpliqueEtOffreLesDeuxBoutons) {
    Ecran e({QStringLiteral("ecoles"), QStringLiteral("eleves")});
    essai::acces(e.ecran)._sur_avance(2, 2, QStringLiteral("eleves"), 40);
    const QString suite = QStringLiteral(
        " ; le reste viendra à la prochaine synchronisation. Vous pouvez réessayer maintenant, ou entrer avec ce qui "
        "est là — les tableaux seront incomplets jusque-là.");
    essai::acces(e.ecran)._sur_fini(false, 1, 40, QStringLiteral("Le réseau est tombé pendant le téléchargement."));
    EXPECT_EQ(e.ecran.etape->text(), QStringLiteral("Interrompu."));
    EXPECT_EQ(e.ecran.message->text(), QStringLiteral("Le réseau est tombé pendant le téléchargement. Ce qui est déjà "
                                                      "descendu est gardé (1 ressource)") +
                                           suite);
    EXPECT_FALSE(e.ecran.bouton_reessayer->isHidden());
    EXPECT_FALSE(e.ecran.bouton_entrer->isHidden());
    EXPECT_EQ(e.termines, 0);
    essai::acces(e.ecran)._sur_fini(false, 0, 0, QStringLiteral("X."));
    EXPECT_EQ(e.ecran.message->text(), QStringLiteral("X. Ce qui est déjà descendu est gardé (0 ressource)") + suite);
    essai::acces(e.ecran)._sur_fini(false, 3, 0, QStringLiteral("X."));
    EXPECT_EQ(e.ecran.message->text(), QStringLiteral("X. Ce qui est déjà descendu est gardé (3 ressources)") + suite);

    // "Entrer avec ce qui est déjà là": the user enters; there is no thread to follow.
    soutien::montrer(e.ecran);
    soutien::cliquer(e.ecran.bouton_entrer);
    EXPECT_EQ(e.termines, 1);
    EXPECT_EQ(e.ecran.confier_le_fil(), nullptr);

    // "Réessayer": the message goes, the buttons hide, a new thread starts; the bar keeps its
    // value until the first progress of the new thread.
    soutien::cliquer(e.ecran.bouton_reessayer);
    EXPECT_TRUE(e.ecran.message->text().isEmpty());
    EXPECT_TRUE(e.ecran.bouton_reessayer->isHidden());
    EXPECT_EQ(e.ecran.etape->text(), QStringLiteral("Préparation…"));
    EXPECT_EQ(e.ecran.barre->value(), 1);
    ASSERT_FALSE(e.ecran.fil.isNull());
    const QPointer<chargement::Telechargement> premier = e.ecran.fil;
    e.ecran.demarrer();  // still running: never two downloads at once
    EXPECT_EQ(e.ecran.fil, premier);
    // Nothing answers on that port: the thread ends by itself and says so on the screen.
    ASSERT_TRUE(fond::attendre_que([&] { return !e.ecran.bouton_reessayer->isHidden(); }));
    EXPECT_EQ(e.ecran.etape->text(), QStringLiteral("Interrompu."));
    e.ecran.arreter();
}

}  // namespace
