// CTest label: formulaire
// A picture of the form of a new pupil, as a person opening it sees it: with MIREVO_CAPTURE_FORMULAIRE
// set, the picture goes there (under a virtual X server, for the README), otherwise into a
// temporary folder.
#include "soutien_formulaire.h"

#include "soutien/acces/ressource.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using formulaire::FormulaireRessource;
using namespace soutien_formulaire;

TEST(Capture, FormulaireDUnNouvelEleve) {
    soutien::DossierTemporaire temporaire;
    const QString demande = qEnvironmentVariable("MIREVO_CAPTURE_FORMULAIRE");
    const QString chemin = demande.isEmpty() ? temporaire.fichier(QStringLiteral("formulaire.png")) : demande;
    auto& app = *qobject_cast<QApplication*>(QCoreApplication::instance());
    const theme::Theme& t = theme::appliquer(app, QStringLiteral("sombre"));
    MiroirDEcoles m(trois_ecoles());
    auto* f = new FormulaireRessource(eleves(), &m.miroir);
    f->setAttribute(Qt::WA_DontShowOnScreen);
    f->open();
    f->resize(720, 980);
    QApplication::setActiveWindow(f);
    QCoreApplication::processEvents();
    ASSERT_TRUE(prendre(f->choix_ecole, QStringLiteral("e1")));
    taper(static_cast<QLineEdit*>(f->widget("prenom")), QStringLiteral("Aminata"));
    taper(static_cast<QLineEdit*>(f->widget("nom")), QStringLiteral("Coulibaly"));
    taper(static_cast<QLineEdit*>(f->widget("lieu_naissance")), QStringLiteral("Ségou"));
    cliquer(f->bouton_enregistrer);
    QCoreApplication::processEvents();
    const QImage image = f->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 720 * image.devicePixelRatio());
    EXPECT_TRUE(image.save(chemin, "PNG")) << chemin.toStdString();
    EXPECT_EQ(essai::acces(f)._colonnes(), 2);
    // The page's own background, in the corner, away from every field.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(t.fond));
    EXPECT_TRUE(f->bandeau->isVisible());
    cliquer(f->bouton_annuler);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
