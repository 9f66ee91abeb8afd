// CTest label: kit
// Pictures of the kit's widgets in each mode, taken offscreen: a grid of figure cards and a card
// of pills. They go into a temporary folder, or into MIREVO_CAPTURES to look at them.
#include "soutien/soutien.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QVBoxLayout>

// Builds the same page of cards and pills in each theme mode, grabs it to a PNG, then checks a few
// pixels and the grid's column count. The theme is applied before any widget is built, because a
// card settles part of its look in its constructor. The page is a local of the loop, so its
// widgets are gone before the next mode is applied.
TEST(Captures, CartesEtPastillesDansChaqueMode) {
    soutien::DossierTemporaire temporaire;
    const QByteArray demande = qgetenv("MIREVO_CAPTURES");
    // An unset variable and an empty one both read as empty, and both lead to the temporary
    // folder.
    const QString dossier = demande.isEmpty() ? temporaire.chemin() : QString::fromLocal8Bit(demande);
    QDir().mkpath(dossier);
    auto& app = *qobject_cast<QApplication*>(QCoreApplication::instance());
    for (const auto& [nom_mode, jeu] : theme::MODES) {
        const theme::Theme& t = theme::appliquer(app, nom_mode);
        QWidget page;
        page.setObjectName("Page");
        auto* disposition = new QVBoxLayout(&page);
        disposition->setContentsMargins(24, 24, 24, 24);
        disposition->setSpacing(18);
        auto* grille = new widgets::GrilleDeCartes(&page);
        grille->poser(
            {new widgets::CarteChiffre("Élèves inscrits", "1 204", "", "sur 1 310 places"),
             new widgets::CarteChiffre("Encaissé", "48 250 000", "FCFA", "", "ok"),
             new widgets::CarteChiffre("Impayés", "12 740 500", "FCFA", "", "erreur"),
             new widgets::CarteChiffre("Taux de réussite", "87,5 %", "", "", "alerte"),
             new widgets::CarteChiffre("Net à payer — août", "248 500 000 000", "", "Virement émis le 28 août")});
        disposition->addWidget(grille);
        auto* carte = new widgets::Carte("États");
        auto* rangee = new QHBoxLayout();
        for (const auto& [texte, ton] :
             std::initializer_list<std::pair<const char*, const char*>>{{"Payé", "ok"},
                                                                        {"17 en attente", "alerte"},
                                                                        {"Conflit", "erreur"},
                                                                        {"Brouillon", "neutre"},
                                                                        {"Nouveau", "accent"}}) {
            rangee->addWidget(new widgets::Pastille(texte, ton));
        }
        rangee->addStretch(1);
        carte->ajouter_rangee(rangee);
        disposition->addWidget(carte);
        disposition->addStretch(1);
        // Must be set before show(): the page is then laid out and polished as a shown widget
        // without a window appearing.
        page.setAttribute(Qt::WA_DontShowOnScreen);
        page.resize(1100, 520);
        page.show();
        // Lets pending layout and paint events run, so that the grab and the widths read below
        // reflect the final size.
        QCoreApplication::processEvents();
        const QImage image = page.grab().toImage();
        EXPECT_TRUE(image.save(dossier + "/kit-" + nom_mode + ".png"));
        // The expected count is worked out again from the width the grid really received; the last
        // argument has to match the gap the grid uses.
        EXPECT_EQ(grille->colonnes, widgets::colonnes_de_cartes(grille->minimums(), grille->width(), 18));
        // Two pixels in is well inside the 24-pixel margin, where no child widget covers the
        // page's background.
        EXPECT_EQ(image.pixelColor(2, 2), QColor(t.fond));
        // Inside a card, on its raised surface.
        const QPoint dedans = carte->mapTo(&page, QPoint(carte->width() - 6, carte->height() / 2));
        EXPECT_EQ(image.pixelColor(dedans), QColor(t.fond_2)) << nom_mode.toStdString();
    }
    // The theme is application-wide, so leaving the last mode on would change what later tests in
    // this process see.
    theme::appliquer(app, "sombre");
}
