// CTest label: flux_appareils
// « Mes appareils » on the profile screen against the demo instance: this workstation marked,
// another sign-in closed (its refresh token refused afterwards), offline the sentence about the
// network, and "Tout déconnecter", which empties the read cache, signs out and ends this
// workstation's sign-in too; an identifier that holds a query travels encoded.
#include "ui/profil/soutien_profil.h"

#include "soutien/espace_ouvert.h"
#include "soutien/serveur_json.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextDocument>

#include <algorithm>

namespace {

using essai_profil::cliquer;
using Poste = essai_profil::PosteDansLEspace;

QStringList lignes(const ui::profil::EcranProfil& e) {
    QStringList r;
    for (QWidget* ligne : e.lignes_appareils) {
        QTextDocument d;
        d.setHtml(ligne->findChild<QLabel*>()->text());
        r << d.toPlainText();
    }
    return r;
}

QPushButton* deconnecter(QWidget* ligne) { return ligne->findChild<QPushButton*>(); }

// A refresh token the instance still turns (true) or refuses (false).
bool rafraichit(const soutien::InstanceDemo& instance, const QString& refresh) {
    return instance
               .appeler(QStringLiteral("POST"), QStringLiteral("/auth/token/refresh/"),
                        Json{{"refresh", refresh.toStdString()}})
               .statut == 200;
}

TEST(FluxAppareils, les_appareils_du_compte) {
    soutien::InstanceDemo instance;
    // Another sign-in of the account, a phone's for instance.
    const Json autre = instance.connexion();
    Poste poste(essai_profil::connecte(instance, instance.identifiant(), instance.mot_de_passe()),
                essai_profil::capacites_de(instance), {1024, 600});
    ui::profil::EcranProfil& e = *poste.ecran;
    // Opened, then F5 twice: loads in a row show each device once.
    ASSERT_TRUE(poste.ouvrir());
    soutien::actualiser(*poste.espace);
    soutien::actualiser(*poste.espace);
    ASSERT_TRUE(e.bloc_appareils->isVisible());
    QStringList vues = lignes(e);
    ASSERT_EQ(vues.size(), 2);
    const auto ici = std::find_if(e.lignes_appareils.begin(), e.lignes_appareils.end(), [](QWidget* l) {
        QTextDocument d;
        d.setHtml(l->findChild<QLabel*>()->text());
        return d.toPlainText().section(QLatin1Char('\n'), 0, 0).endsWith(QStringLiteral(" — celui-ci"));
    });
    ASSERT_NE(ici, e.lignes_appareils.end());
    EXPECT_EQ(vues.filter(QStringLiteral(" — celui-ci")).size(), 1);
    for (const QString& v : vues)
        EXPECT_TRUE(v.section(QLatin1Char('\n'), 1)
                        .contains(QRegularExpression(
                            QStringLiteral("^dernière activité \\d\\d/\\d\\d/20\\d\\d \\d\\d:\\d\\d$"))))
            << v.toStdString();
    EXPECT_TRUE(e.bouton_tout->isVisible());

    // Closing the other one: the card shows what the instance answered, and that sign-in is over.
    QWidget* l_autre = *ici == e.lignes_appareils[0] ? e.lignes_appareils[1] : e.lignes_appareils[0];
    cliquer(deconnecter(l_autre));
    ASSERT_EQ(e.lignes_appareils.size(), 1);
    EXPECT_TRUE(lignes(e)[0].contains(QStringLiteral(" — celui-ci")));
    EXPECT_FALSE(rafraichit(instance, json::qstring(autre["refresh"].get<std::string>())));

    // Offline, the list is the server's alone.
    instance.arreter();
    soutien::actualiser(*poste.espace);
    EXPECT_EQ(e.note_appareils->text(), QStringLiteral("La liste des appareils demande le réseau : elle vient du "
                                                       "serveur, et c'est là qu'un appareil se retire."));
    EXPECT_TRUE(e.lignes_appareils.isEmpty());
    EXPECT_FALSE(e.bouton_tout->isVisible());
}

TEST(FluxAppareils, tout_deconnecter_vide_le_cache_et_sort) {
    soutien::InstanceDemo instance;
    Poste poste(essai_profil::connecte(instance, instance.identifiant(), instance.mot_de_passe()),
                essai_profil::capacites_de(instance));
    const QString refresh = poste.client->jetons()->rafraichissement;
    ASSERT_TRUE(poste.ouvrir());
    ASSERT_TRUE(poste.cache->lire(poste.client->racine(), QStringLiteral("/moi/")).has_value());
    QSignalSpy sortie(poste.ecran, &ui::profil::EcranProfil::deconnexion);
    cliquer(poste.ecran->bouton_tout);
    EXPECT_EQ(sortie.count(), 1);
    EXPECT_FALSE(poste.cache->lire(poste.client->racine(), QStringLiteral("/moi/")).has_value());
    EXPECT_FALSE(rafraichit(instance, refresh));
}

TEST(FluxAppareils, l_identifiant_voyage_encode) {
    soutien::ServeurJson serveur(
        Json{{"appareils", Json::array({{{"id", "x&tous=1"}, {"application", "<b>Tel</b>"}}})}});
    Poste poste(std::make_unique<api::client::ClientApi>(serveur.nouveau_client()), essai_profil::a_la_revision(40));
    ASSERT_TRUE(poste.ouvrir());
    ASSERT_EQ(poste.ecran->lignes_appareils.size(), 1);
    EXPECT_EQ(lignes(*poste.ecran)[0], QStringLiteral("<b>Tel</b>\ndernière activité —"));
    cliquer(deconnecter(poste.ecran->lignes_appareils[0]));
    ASSERT_FALSE(serveur.cibles().isEmpty());
    EXPECT_EQ(serveur.cibles().back(), QStringLiteral("DELETE /api/v1/moi/appareils/?appareil=x%26tous%3D1 HTTP/1.1"));
}

}  // namespace
