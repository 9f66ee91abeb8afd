// CTest label: kit_cadre
// The product's logotype on the entry screens (attachment, sign-in): the variant of the theme in use.
#include "api/client.h"
#include "soutien/theme_pose.h"
#include "ui/cadre/connexion.h"
#include "ui/cadre/rattachement.h"
#include "ui/kit/logo.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

TEST(Logotype, les_ecrans_d_entree_dessinent_la_variante_du_theme_en_usage) {
    // The dark variant writes the product's name in light letters: on the light theme it vanished.
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    api::client::ClientApi client(QStringLiteral("http://127.0.0.1:9/api/v1"));
    for (const bool sombre : {false, true}) {
        SCOPED_TRACE(sombre ? "sombre" : "clair");
        const soutien::ThemePose pose(sombre ? QStringLiteral("sombre") : QStringLiteral("clair"));
        const QImage attendue = logo::depuis_svg(logo::fichier_du_produit(sombre), logo::HAUTEUR).toImage();
        const QImage autre = logo::depuis_svg(logo::fichier_du_produit(!sombre), logo::HAUTEUR).toImage();
        ASSERT_NE(attendue, autre);
        ui::rattachement::EcranRattachement rattachement;
        ui::connexion::EcranConnexion connexion(client, QStringLiteral("Les Baobabs"));
        for (const QLabel* marque : {rattachement.marque_visuelle, connexion.marque_visuelle}) {
            ASSERT_FALSE(marque->pixmap().isNull());
            EXPECT_EQ(marque->pixmap().toImage(), attendue);
        }
    }
}
