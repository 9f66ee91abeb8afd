// CTest label: instance_robuste
// The sign-in screen against an instance that stops password guessing: after ten wrong passwords
// it shows the instance's sentence (never "Identifiant ou mot de passe incorrect.", which a 429
// is not), even for the right password, and signs in once the delay has passed.
#include "api/client.h"
#include "soutien/clavier_souris.h"
#include "soutien/instance_demo.h"
#include "ui/cadre/connexion.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using api::client::ClientApi;
using soutien::InstanceDemo;
using ui::connexion::EcranConnexion;

TEST(ConnexionFreinee, LEcranMontreLaPhraseDeLInstanceEtNonUnMauvaisMotDePasse) {
    InstanceDemo instance;
    ClientApi client(instance.racine_api());
    EcranConnexion ecran(client, QStringLiteral("École de démonstration"));
    soutien::montrer(ecran);
    int connectes = 0;
    QObject::connect(&ecran, &EcranConnexion::connecte, [&] { ++connectes; });
    const QString arret = QStringLiteral("Trop d'essais de connexion manqués : réessayez dans 1 minute.");

    soutien::taper(ecran.identifiant, instance.identifiant());
    for (int i = 0; i < 10; ++i) {
        soutien::taper_et_entrer(ecran.mot_de_passe, QStringLiteral("faux-%1").arg(i));
        ASSERT_EQ(ecran.message->text(), QStringLiteral("Identifiant ou mot de passe incorrect.")) << i;
    }
    for (const QString& mot_de_passe : {QStringLiteral("faux"), instance.mot_de_passe()}) {
        soutien::taper_et_entrer(ecran.mot_de_passe, mot_de_passe);
        EXPECT_EQ(ecran.message->text(), arret);
        // Held back is no verdict on the password: it stays for the next try.
        EXPECT_EQ(ecran.mot_de_passe->text(), mot_de_passe);
        EXPECT_TRUE(ecran.bouton->isEnabled());
        EXPECT_FALSE(client.jetons()->presents());
    }
    EXPECT_EQ(connectes, 0);

    instance.avancer_horloge(61 * 1000);  // the instance's clock, past its delay
    // The password still in the field: the main button signs in.
    soutien::cliquer(ecran.bouton);
    EXPECT_EQ(connectes, 1);
    EXPECT_TRUE(ecran.message->text().isEmpty());
    EXPECT_TRUE(client.jetons()->presents());
}
