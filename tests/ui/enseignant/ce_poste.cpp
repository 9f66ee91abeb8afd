// CTest label: rien_perdu
// « Déconnecter » on the row « celui-ci » of « Mes appareils » ends this workstation's own
// session: it asks first; « Annuler » (a click, or Return on the safe button) keeps the session
// and the rows; confirmed, the session ends on the server and the workstation signs out. Another
// device's row still closes without a question.
#include "rien_perdu_banc.h"

#include "ui/profil/soutien_profil.h"

#include <QSignalSpy>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

bool rafraichit(const soutien::InstanceDemo& instance, const QString& refresh) {
    return instance
               .appeler(QStringLiteral("POST"), QStringLiteral("/auth/token/refresh/"),
                        Json{{"refresh", refresh.toStdString()}})
               .statut == 200;
}

// The devices of the account as the server lists them, read with the other device's access.
int appareils(const soutien::InstanceDemo& instance, const Json& session) {
    const Json liste = instance
                           .appeler(QStringLiteral("GET"), QStringLiteral("/moi/appareils/"), nullptr,
                                    json::qstring(session["access"].get<std::string>()))
                           .json;
    const Json& a = liste.is_object() ? liste["appareils"] : liste;
    return a.is_array() ? static_cast<int>(a.size()) : -1;
}

QPushButton* ce_poste(const ui::profil::EcranProfil& e) {
    for (QWidget* ligne : e.lignes_appareils)
        if (auto* b = ligne->findChild<QPushButton*>(QStringLiteral("deconnecter_ce_poste"))) return b;
    return nullptr;
}

}  // namespace

TEST(CePoste, DeconnecterCePosteDemandeDAbord) {
    soutien::InstanceDemo instance;
    const Json autre = instance.connexion();
    essai_profil::PosteDansLEspace poste(
        essai_profil::connecte(instance, instance.identifiant(), instance.mot_de_passe()),
        essai_profil::capacites_de(instance), {1024, 600});
    ui::profil::EcranProfil& e = *poste.ecran;
    ASSERT_TRUE(poste.ouvrir());
    ASSERT_EQ(e.lignes_appareils.size(), 2);
    QSignalSpy sortie(poste.ecran, &ui::profil::EcranProfil::deconnexion);

    // Kept: a click on « Annuler », then Return on the safe button that holds the keyboard.
    for (const rien_perdu::Geste& geste :
         {rien_perdu::clic(QStringLiteral("Annuler")), rien_perdu::touches({Qt::Key_Return})}) {
        rien_perdu::Questions questions;
        questions.geste = geste;
        QPushButton* bouton = ce_poste(e);
        ASSERT_NE(bouton, nullptr);
        QTest::mouseClick(bouton, Qt::LeftButton, Qt::NoModifier, bouton->rect().center());
        QApplication::processEvents();
        EXPECT_EQ(questions.posees, 1);
        EXPECT_EQ(questions.avalees, 0);
        EXPECT_EQ(e.lignes_appareils.size(), 2);
        EXPECT_EQ(sortie.count(), 0);
        // Both sessions still on the server, as the other device reads them.
        EXPECT_EQ(appareils(instance, autre), 2);
    }

    // Another device closes without a question.
    {
        rien_perdu::Questions questions;
        QPushButton* autre_bouton = nullptr;
        for (QWidget* ligne : e.lignes_appareils)
            if (!ligne->findChild<QPushButton*>(QStringLiteral("deconnecter_ce_poste")))
                autre_bouton = ligne->findChild<QPushButton*>();
        ASSERT_NE(autre_bouton, nullptr);
        QTest::mouseClick(autre_bouton, Qt::LeftButton, Qt::NoModifier, autre_bouton->rect().center());
        QApplication::processEvents();
        EXPECT_EQ(questions.posees, 0);
        ASSERT_EQ(e.lignes_appareils.size(), 1);
        EXPECT_FALSE(rafraichit(instance, json::qstring(autre["refresh"].get<std::string>())));
    }

    // Confirmed: this workstation's session ends and it signs out.
    rien_perdu::Questions questions;
    questions.geste = rien_perdu::clic(QStringLiteral("Déconnecter ce poste"));
    const QString refresh = poste.client->jetons()->rafraichissement;
    QPushButton* bouton = ce_poste(e);
    ASSERT_NE(bouton, nullptr);
    QTest::mouseClick(bouton, Qt::LeftButton, Qt::NoModifier, bouton->rect().center());
    QApplication::processEvents();
    EXPECT_EQ(questions.posees, 1);
    EXPECT_EQ(sortie.count(), 1);
    EXPECT_FALSE(rafraichit(instance, refresh));
}
