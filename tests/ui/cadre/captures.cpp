// CTest label: theme
// Pictures of the unlock screen in each mode, taken offscreen. They are written into a temporary
// folder that the test removes, or into the folder named by MIREVO_CAPTURES to look at them.
#include "socle/json.h"
#include "soutien/soutien.h"
#include "ui/cadre/verrou.h"
#include "ui/kit/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>

using ui::verrou::EcranVerrou;

namespace {

QApplication& app() { return *qobject_cast<QApplication*>(QCoreApplication::instance()); }

bool proches(const QColor& a, const QColor& b, int ecart = 12) {
    return std::abs(a.red() - b.red()) <= ecart && std::abs(a.green() - b.green()) <= ecart &&
           std::abs(a.blue() - b.blue()) <= ecart;
}

}  // namespace

TEST(Captures, LEcranDeVerrouillageDansChaqueMode) {
    soutien::DossierTemporaire temporaire;
    const QByteArray demande = qgetenv("MIREVO_CAPTURES");
    const QString dossier = demande.isEmpty() ? temporaire.chemin() : QString::fromLocal8Bit(demande);
    QDir().mkpath(dossier);
    soutien::DossierTemporaire donnees;
    // A passphrase entry, so that enter mode asks for it; "genre" is all the screen reads here.
    donnees.ecrire("verrou.json", json::octets(json::ligne_echappee(
                                      Json{{"https://lycee.example|amina", Json{{"genre", "phrase"}}}})));

    for (const auto& [nom_mode, jeu] : theme::MODES) {
        const theme::Theme& t = theme::appliquer(app(), nom_mode);
        for (const QString ecran : {"definir", "saisir"}) {
            EcranVerrou e(donnees.chemin(), "https://lycee.example|amina", ecran);
            e.setAttribute(Qt::WA_DontShowOnScreen);
            e.resize(900, 640);
            e.show();
            if (ecran == "definir") {
                e.code->setText("482913");
            } else {
                e.message->setText("Ce n'est pas le bon code. Encore 4 essais avant l'effacement du code. "
                                   "Prochain essai dans 1 s.");
            }
            QCoreApplication::processEvents();
            const QImage image = e.grab().toImage();
            ASSERT_FALSE(image.isNull());
            const QString fichier = dossier + "/verrou-" + ecran + "-" + nom_mode + ".png";
            EXPECT_TRUE(image.save(fichier)) << fichier.toStdString();

            // The page is on the window background; the principal button carries the accent border.
            EXPECT_EQ(image.pixelColor(2, 2), QColor(t.fond)) << nom_mode.toStdString();
            const QRect bouton(e.bouton->mapTo(&e, QPoint(0, 0)), e.bouton->size());
            EXPECT_TRUE(proches(image.pixelColor(bouton.center().x(), bouton.top()), QColor(t.accent)))
                << nom_mode.toStdString() << " "
                << image.pixelColor(bouton.center().x(), bouton.top()).name().toStdString();
            // The field is recessed.
            const QRect champ(e.code->mapTo(&e, QPoint(0, 0)), e.code->size());
            EXPECT_TRUE(proches(image.pixelColor(champ.left() + 4, champ.center().y()), QColor(t.fond_creux)))
                << nom_mode.toStdString();
            // The column is centred, just above the middle.
            EXPECT_NEAR(bouton.center().x(), e.width() / 2, 2);
            EXPECT_LT(e.code->mapTo(&e, QPoint(0, 0)).y(), e.height() / 2);
        }
    }
    theme::appliquer(app(), "sombre");
}
