// CTest label: terrain
// Small screens and the keyboard alone: the window's frame fits the available area, Tab leaves a
// table, every control that takes the focus shows it in both modes, the palette opens with its
// field focused and its first line current, Return goes from the identifier to the password and
// signs in; the product logo is drawn from its vector at the screen's scale, the search glyph
// comes from the icon set.
#include "ui/api/outils.h"

#include "soutien/clavier_souris.h"
#include "soutien/serveur_brut.h"
#include "ui/cadre/recherche.h"
#include "ui/kit/logo.h"
#include "ui/kit/tableau.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using essai::laisser_passer;

namespace {

void montrer(QWidget& fenetre, QWidget* focus) {
    fenetre.setAttribute(Qt::WA_DontShowOnScreen);
    fenetre.resize(640, 480);
    fenetre.show();
    QApplication::setActiveWindow(&fenetre);
    if (focus) focus->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
}

void taper(QWidget* cible, int touche, Qt::KeyboardModifiers modificateurs = Qt::NoModifier) {
    QKeyEvent appui(QEvent::KeyPress, touche, modificateurs);
    QApplication::sendEvent(cible, &appui);
    QKeyEvent relache(QEvent::KeyRelease, touche, modificateurs);
    QApplication::sendEvent(cible, &relache);
    QApplication::processEvents();
}

}  // namespace

TEST(Ecran, LeCadreDeLaFenetreTientDansLaPlaceDisponible) {
    const QRect petit(0, 0, 1024, 600);
    const QMargins cadre(4, 36, 4, 4);
    struct Cas {
        QSize voulue;
        QRect disponible;
        QSize attendue;
    };
    const std::vector<Cas> cas = {
        {fenetre::TAILLE_INITIALE, petit, QSize(1016, 560)},  // bounded, frame included
        {QSize(800, 500), petit, QSize(800, 500)},            // fits as it is
        {fenetre::TAILLE_INITIALE, QRect(0, 0, 1920, 1080), QSize(1100, 720)},
        {fenetre::TAILLE_INITIALE, QRect(1024, 30, 1024, 570), QSize(1016, 530)},  // second screen, a panel on top
    };
    for (const Cas& c : cas) {
        const QRect place = fenetre::placement_qui_tient(c.voulue, c.disponible, cadre);
        EXPECT_EQ(place.size(), c.attendue) << c.voulue.width();
        EXPECT_TRUE(fenetre::tient(place, c.disponible, cadre)) << c.voulue.width();
    }
    // Below the minimum the minimum wins, and the title bar stays on the area.
    const QRect minuscule = fenetre::placement_qui_tient(fenetre::TAILLE_INITIALE, QRect(0, 0, 640, 400), cadre);
    EXPECT_EQ(minuscule.size(), fenetre::TAILLE_MINIMALE);
    EXPECT_EQ(minuscule.top(), cadre.top());

    // The window itself, at its first start and with a geometry saved on a larger screen.
    soutien::DossierTemporaire dossier;
    const QRect disponible = QGuiApplication::primaryScreen()->availableGeometry();
    for (int tour = 0; tour < 2; ++tour) {
        {
            Fenetre f(dossier.chemin());
            f.show();
            laisser_passer();
            f.ajuster_au_cadre();
            EXPECT_TRUE(disponible.contains(f.frameGeometry())) << tour;
            EXPECT_GE(f.width(), std::min(fenetre::TAILLE_MINIMALE.width(), disponible.width()));
            if (tour == 0) {
                // Saved as if it had been grown on a screen larger than this one.
                f.setGeometry(QRect(disponible.topLeft(), disponible.size() + QSize(400, 300)));
            }
            f.close();
        }
        laisser_passer();
    }
    EXPECT_FALSE(config::charger(dossier.chemin()).fenetre.isEmpty());
}

TEST(Ecran, TabSortDuTableauLesFlechesVontDeCelluleEnCellule) {
    QWidget fenetre;
    auto* disposition = new QVBoxLayout(&fenetre);
    auto* table = new QTableWidget(3, 3, &fenetre);
    tableau::habiller(table, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) tableau::poser_cellule(table, r, c, QStringLiteral("%1.%2").arg(r).arg(c));
    auto* apres = new QPushButton(QStringLiteral("Après"), &fenetre);
    disposition->addWidget(table);
    disposition->addWidget(apres);
    montrer(fenetre, table);
    soutien::cliquer_la_cellule(table, table->model()->index(0, 0));
    ASSERT_EQ(QApplication::focusWidget(), table);
    taper(table, Qt::Key_Right);
    EXPECT_EQ(table->currentColumn(), 1);
    taper(table, Qt::Key_Down);
    EXPECT_EQ(table->currentRow(), 1);
    taper(table, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), apres);
    taper(apres, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), table);
}

TEST(Ecran, ChaqueControleMontreSonFocusDansLesDeuxModes) {
    QApplication* application = qApp;
    for (const QString& mode : {QStringLiteral("sombre"), QStringLiteral("clair")}) {
        theme::appliquer(*application, mode);
        struct Cas {
            const char* role;
            const char* nom;
        };
        for (const Cas& cas : {Cas{"principal", ""}, Cas{"discret", ""}, Cas{"", ""}, Cas{"", "BoutonRail"},
                               Cas{"", "BoutonRecherche"}}) {
            QWidget fenetre;
            auto* disposition = new QVBoxLayout(&fenetre);
            auto* bouton = new QPushButton(QStringLiteral("Continuer"), &fenetre);
            if (*cas.role) bouton->setProperty("role", QString::fromLatin1(cas.role));
            if (*cas.nom) bouton->setObjectName(QString::fromLatin1(cas.nom));
            auto* autre = new QLineEdit(&fenetre);
            disposition->addWidget(bouton);
            disposition->addWidget(autre);
            montrer(fenetre, autre);
            const QImage sans = bouton->grab().toImage();
            bouton->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            ASSERT_TRUE(bouton->hasFocus());
            const QImage avec = bouton->grab().toImage();
            EXPECT_EQ(sans.size(), avec.size()) << mode.toStdString() << cas.role << cas.nom;
            EXPECT_NE(sans, avec) << mode.toStdString() << " role=" << cas.role << " nom=" << cas.nom;
        }
    }
    theme::appliquer(*application, QStringLiteral("sombre"));
}

TEST(Ecran, LaPaletteSOuvreLeChampAuFocusEtSaPremiereLigneCourante) {
    QWidget fenetre;
    montrer(fenetre, nullptr);
    ui::recherche::OptionsPalette options;
    for (const QString& id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
        commandes::Commande c;
        c.id = id;
        c.libelle = QStringLiteral("Aller à ") + id;
        options.commandes << c;
    }
    ui::recherche::PaletteRecherche palette(nullptr, QString(), &fenetre, options);
    palette.show();
    QApplication::setActiveWindow(&palette);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), palette.champ);
    ASSERT_EQ(palette.liste->count(), 3);
    EXPECT_EQ(palette.liste->currentRow(), 0);
    taper(palette.champ, Qt::Key_Down);
    EXPECT_EQ(palette.liste->currentRow(), 1);
    EXPECT_EQ(QApplication::focusWidget(), palette.champ);
    // What is typed goes to the field; the first line of the new list is current.
    QKeyEvent lettre(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(QApplication::focusWidget(), &lettre);
    EXPECT_EQ(palette.champ->text(), QStringLiteral("a"));
    if (palette.liste->count() > 0) {
        EXPECT_EQ(palette.liste->currentRow(), 0);
    }
    palette.close();

    // Typed right after the palette opens, before its window has the keyboard: the letters
    // reach the window behind, which gives them to the field.
    auto* derriere = new QLineEdit(&fenetre);
    derriere->show();
    derriere->setFocus();
    ui::recherche::PaletteRecherche suivante(nullptr, QString(), &fenetre, options);
    suivante.show();
    for (const QString& c : {QStringLiteral("d"), QStringLiteral("i")}) {
        QKeyEvent appui(QEvent::KeyPress, c == QStringLiteral("d") ? Qt::Key_D : Qt::Key_I, Qt::NoModifier, c);
        QApplication::sendEvent(derriere, &appui);
    }
    EXPECT_EQ(suivante.champ->text(), QStringLiteral("di"));
    EXPECT_TRUE(derriere->text().isEmpty());
    suivante.close();
}

TEST(Ecran, EntreeDeLIdentifiantAuMotDePasseEtDuMotDePasseALaConnexion) {
    api::client::ClientApi client(QStringLiteral("http://127.0.0.1:") + QString::number(soutien::port_ferme()) +
                                  QStringLiteral("/api/v1"));
    ui::connexion::EcranConnexion ecran(client, QStringLiteral("École"), std::nullopt);
    montrer(ecran, ecran.identifiant);
    ASSERT_EQ(QApplication::focusWidget(), ecran.identifiant);
    taper(ecran.identifiant, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), ecran.mot_de_passe);
    // Return in the password signs in: with nothing typed, the screen asks for both.
    taper(ecran.mot_de_passe, Qt::Key_Return);
    EXPECT_EQ(ecran.message->text(), QStringLiteral("Renseignez votre identifiant et votre mot de passe."));
    client.fermer();
}

TEST(Ecran, LeLogoSeDessineASonEchelleEtLaLoupeVientDuJeuDIcones) {
    for (const double echelle : {1.0, 1.5, 2.0}) {
        const QPixmap image = logo::depuis_svg(logo::fichier_du_produit(true), 40, echelle);
        ASSERT_FALSE(image.isNull());
        EXPECT_DOUBLE_EQ(image.devicePixelRatio(), echelle);
        EXPECT_EQ(image.height(), static_cast<int>(40 * echelle));
        EXPECT_NEAR(image.deviceIndependentSize().height(), 40.0, 0.01);
    }
    // At 2, every device pixel is drawn: the 2x picture is not the 1x one enlarged.
    const QImage fine = logo::depuis_svg(logo::fichier_du_produit(true), 40, 2.0).toImage();
    const QImage grossie = logo::depuis_svg(logo::fichier_du_produit(true), 40, 1.0)
                               .toImage()
                               .scaled(fine.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    EXPECT_NE(fine.convertToFormat(QImage::Format_ARGB32), grossie.convertToFormat(QImage::Format_ARGB32));
    const QPixmap loupe = logo::icone(QStringLiteral("search"), QStringLiteral("#FFFFFF"), 22);
    ASSERT_FALSE(loupe.isNull());
    EXPECT_EQ(loupe.deviceIndependentSize().toSize(), QSize(22, 22));
}
