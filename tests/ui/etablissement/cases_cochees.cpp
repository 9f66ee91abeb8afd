// CTest label: bureau_usage_suite
// A ticked box shows its tick: in « Passage d'année », a ticked box of a pupil is drawn with a light
// tick on its filled square, not as a bare filled square; a click unticks it.
#include "ui/ressource/caisse_commun.h"

#include "soutien/attente.h"
#include "soutien/clavier_souris.h"
#include "ui/etablissement/passage.h"
#include "ui/kit/theme.h"

#include <QCheckBox>
#include <QHash>
#include <QImage>
#include <QStyleOptionButton>
#include <gtest/gtest.h>

using namespace caisse;

namespace {

// The pixels inside the box's square, its border left out, that stand out from the square's
// dominant colour (its fill): none on a plain filled square, the tick's strokes on a ticked one.
int points_du_trait(QCheckBox* c) {
    QStyleOptionButton o;
    o.initFrom(c);
    const QRect carre = c->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &o, c).adjusted(3, 3, -3, -3);
    const QImage image = c->grab().toImage();
    QHash<QRgb, int> couleurs;
    for (int y = carre.top(); y <= carre.bottom(); ++y)
        for (int x = carre.left(); x <= carre.right(); ++x)
            if (image.rect().contains(x, y)) ++couleurs[image.pixel(x, y)];
    QRgb fond = 0;
    int plus = -1;
    for (auto it = couleurs.cbegin(); it != couleurs.cend(); ++it)
        if (it.value() > plus) {
            plus = it.value();
            fond = it.key();
        }
    int n = 0;
    for (auto it = couleurs.cbegin(); it != couleurs.cend(); ++it)
        if (std::abs(QColor(it.key()).lightness() - QColor(fond).lightness()) > 60) n += it.value();
    return n;
}

}  // namespace

TEST(BureauCasesCochees, UneCaseCocheeMontreSaCoche) {
    // The workstation's own look, as it starts: the boxes are drawn by its style sheet.
    auto& app = *qobject_cast<QApplication*>(QCoreApplication::instance());
    const QString feuille_avant = app.styleSheet();
    theme::appliquer(app, QStringLiteral("sombre"));
    struct Remise {
        QApplication& app;
        QString feuille;
        ~Remise() { app.setStyleSheet(feuille); }
    } remise{app, feuille_avant};
    Poste poste;
    espace::Espace& e = *poste.e;
    ASSERT_TRUE(ouvrir_le_code(e, QStringLiteral("passage_annee")));
    auto* ecran = qobject_cast<ui::passage::EcranPassage*>(e.ecran_courant());
    ASSERT_NE(ecran, nullptr);
    QCheckBox* cochee = nullptr;
    ASSERT_TRUE(soutien::attendre(
        [&] {
            for (int r = 0; r < ecran->tableau->rowCount() && !cochee; ++r)
                if (QWidget* w = ecran->tableau->cellWidget(r, ui::passage::COCHE))
                    if (auto* c = w->findChild<QCheckBox*>(); c && c->isChecked() && c->isEnabled()) cochee = c;
            return cochee != nullptr;
        },
        20000));
    ecran->tableau->scrollTo(ecran->tableau->model()->index(0, 1));
    QApplication::processEvents();
    EXPECT_GT(points_du_trait(cochee), 4);

    cliquer(cochee);
    EXPECT_FALSE(cochee->isChecked());
}
