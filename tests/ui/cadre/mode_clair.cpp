// CTest label: bureau_usage_suite
// The light mode, asked from the rail's sun: the old workspace is gone before the new look is laid
// on the window, so that not one of its widgets is restyled for nothing (the switch's time went
// there); the new workspace's rail and panel are light, on the screen that was open; its secondary
// buttons keep a frame that stands out from the page.
#include "soutien/poste_du_compte.h"

#include "soutien/acces/cadre.h"
#include "soutien/attente.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Counts the restyles (StyleChange, Polish) that widgets of one workspace receive.
struct Restyles : QObject {
    QPointer<QWidget> sous;
    int n = 0;
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        if ((evenement->type() == QEvent::StyleChange || evenement->type() == QEvent::Polish) && sous) {
            auto* w = qobject_cast<QWidget*>(objet);
            if (w && (w == sous || sous->isAncestorOf(w))) ++n;
        }
        return false;
    }
};

int clarte(QWidget* w) {
    const QImage image = w->grab().toImage();
    return QColor(image.pixel(image.width() / 2, image.height() - 4)).lightness();
}

}  // namespace

TEST(BureauResteBMode, LeModeClairNeRestylePasLAncienEspace) {
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    theme::appliquer(*application, QStringLiteral("sombre"));
    struct Remise {
        QApplication* app;
        ~Remise() { theme::appliquer(*app, QStringLiteral("sombre")); }
    } remise{application};
    soutien::InstanceDemo instance(essai::petite_ecole());
    essai::Poste poste(instance);
    Fenetre& fenetre = poste.ouvrir_avec_un_code();
    fenetre.resize(1366, 768);
    espace::Espace* ancien = poste.espace();
    ASSERT_NE(ancien, nullptr);
    ASSERT_FALSE(ancien->entrees.isEmpty());
    const QString code = ancien->entrees.constLast().code;
    ancien->aller_a(code);
    essai::laisser_passer();
    ASSERT_NE(ancien->bouton_mode, nullptr);

    Restyles restyles;
    restyles.sous = ancien;
    application->installEventFilter(&restyles);
    QPointer<espace::Espace> garde(ancien);
    QTest::mouseClick(ancien->bouton_mode, Qt::LeftButton);
    ASSERT_TRUE(soutien::attendre(
        [&] {
            essai::laisser_passer();
            return garde.isNull() && poste.espace() != nullptr && theme::Theme::actuel().mode == "clair";
        },
        20000));
    application->removeEventFilter(&restyles);
    EXPECT_EQ(restyles.n, 0) << "the old workspace was restyled before it went";

    espace::Espace* nouveau = poste.espace();
    EXPECT_EQ(poste.espaces(), 1);
    EXPECT_EQ(nouveau->code_courant(), code);
    essai::laisser_passer();
    // The rail and the panel in the light mode's grounds, not the dark ones.
    EXPECT_GT(clarte(nouveau->rail), 200);
    EXPECT_GT(clarte(nouveau->volet), 200);
    // A secondary button's frame stands out from the light page it sits on.
    auto* bouton = new QPushButton(QStringLiteral("Exporter…"), nouveau);
    bouton->resize(140, 34);
    bouton->show();
    essai::laisser_passer();
    const QImage image = bouton->grab().toImage();
    const int bord = QColor(image.pixel(image.width() / 2, 0)).lightness();
    const int fond = QColor(theme::Theme::actuel().fond).lightness();
    EXPECT_LT(bord, fond - 25) << bord << " / " << fond;
    delete bouton;
}
