// The sign-in screen against an instance that stops password guessing: after ten wrong passwords
// it shows the instance's sentence (never "Identifiant ou mot de passe incorrect.", which a 429
// is not), even for the right password, and signs in once the delay has passed.
#include "api/client.h"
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
    ecran.show();
    int connectes = 0;
    QObject::connect(&ecran, &EcranConnexion::connecte, [&] { ++connectes; });
    const QString arret = QStringLiteral("Trop d'essais de connexion manqués : réessayez dans 1 minute.");

    ecran.identifiant->setText(instance.identifiant());
    for (int i = 0; i < 10; ++i) {
        ecran.mot_de_passe->setText(QStringLiteral("faux-%1").arg(i));
        ecran.entrer();
        ASSERT_EQ(ecran.message->text(), QStringLiteral("Identifiant ou mot de passe incorrect.")) << i;
    }
    for (const QString& mot_de_passe : {QStringLiteral("faux"), instance.mot_de_passe()}) {
        ecran.mot_de_passe->setText(mot_de_passe);
        ecran.entrer();
        EXPECT_EQ(ecran.message->text(), arret);
        // Held back is no verdict on the password: it stays for the next try.
        EXPECT_EQ(ecran.mot_de_passe->text(), mot_de_passe);
        EXPECT_TRUE(ecran.bouton->isEnabled());
        EXPECT_FALSE(client.jetons()->presents());
    }
    EXPECT_EQ(connectes, 0);

    instance.avancer_horloge(61 * 1000);
    ecran.mot_de_passe->setText(instance.mot_de_passe());
    ecran.entrer();
    EXPECT_EQ(connectes, 1);
    EXPECT_TRUE(ecran.message->text().isEmpty());
    EXPECT_TRUE(client.jetons()->presents());
}
