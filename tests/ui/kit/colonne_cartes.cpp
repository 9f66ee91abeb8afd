// CTest label: occupation
// The centred column of the one-question screens, and the figure indicators turned into cards.
#include "socle/erreurs.h"
#include "ui/kit/cartes.h"
#include "ui/kit/colonne.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

namespace {

// Lays out real widgets offscreen and measures them, then builds figure cards and reads back their
// labels. The column tests fill the layout that colonne_centree returns, show the screen and run
// the event loop, since geometry is settled only once that is done. They measure the box through
// boite_de: a layout's parentWidget is the widget it is installed on, here the box and not the
// screen. The card tests need no window; they pass an Indicateur to carte_chiffre and own the card
// they get back.
QWidget* boite_de(QVBoxLayout* colonne) { return colonne->parentWidget(); }

TEST(Colonne, large_de_380_centree_et_jamais_plus_etroite_que_428) {
    QWidget ecran;
    QVBoxLayout* colonne = colonne::colonne_centree(&ecran);
    auto* champ = new QLabel(QStringLiteral("Domaine"));
    colonne->addWidget(champ);
    // 428 is the 380 of the column plus a margin of 24 on each side.
    EXPECT_EQ(ecran.minimumSizeHint().width(), 428);
    for (const int largeur : {600, 1100, 1917}) {
        SCOPED_TRACE(largeur);
        ecran.resize(largeur, 700);
        ecran.show();
        QApplication::processEvents();
        const QRect boite = boite_de(colonne)->geometry();
        EXPECT_EQ(boite.width(), colonne::LARGEUR);
        // QRect::right() is left + width - 1, hence the extra -1. One pixel of difference is
        // allowed because the space left may be odd: at 1917, 1537 pixels remain, which split into
        // 768 and 769.
        EXPECT_LE(std::abs(boite.left() - (largeur - boite.right() - 1)), 1);
    }
}

TEST(Colonne, la_hauteur_libre_se_partage_quatre_cinquiemes_et_les_widgets_s_empilent_en_haut) {
    QWidget ecran;
    QVBoxLayout* colonne = colonne::colonne_centree(&ecran);
    auto* a = new QWidget;
    a->setFixedHeight(30);
    auto* b = new QWidget;
    b->setFixedHeight(40);
    colonne->addWidget(a);
    colonne->addWidget(b);
    const int hauteur_boite = 30 + 12 + 40;
    // The height is built backwards from the wanted result: two margins of 24, the 82 pixels of
    // the box and 900 free pixels. Shared four to five, these give 400 above the box and 500
    // below.
    ecran.resize(800, 24 + 900 + hauteur_boite + 24);
    ecran.show();
    QApplication::processEvents();
    const QRect boite = boite_de(colonne)->geometry();
    EXPECT_EQ(boite.top() - 24, 400);
    EXPECT_EQ(ecran.height() - 24 - boite.bottom() - 1, 500);
    EXPECT_EQ(a->geometry(), QRect(0, 0, 380, 30));
    // The second widget starts at 42: the 30 of the first plus the spacing of 12.
    EXPECT_EQ(b->geometry(), QRect(0, 42, 380, 40));
}

TEST(Colonne, un_ecran_qui_a_deja_sa_disposition_est_refuse_sans_rien_changer) {
    QWidget ecran;
    auto* deja = new QVBoxLayout(&ecran);
    EXPECT_THROW(colonne::colonne_centree(&ecran), Erreur);
    EXPECT_EQ(ecran.layout(), deja);
    // The refusal must come before any child is created, or the screen would keep a stray box.
    EXPECT_TRUE(ecran.findChildren<QWidget*>().isEmpty());
    EXPECT_THROW(colonne::colonne_centree(nullptr), Erreur);
}

using cartes::Indicateur;

// Copy construction stays possible, and the next test relies on it; assignment is what must not
// compile.
static_assert(!std::is_copy_assignable_v<Indicateur>, "un indicateur ne se modifie pas");

TEST(Indicateurs, un_indicateur_est_une_valeur) {
    const Indicateur eleves(QStringLiteral("Élèves"), QStringLiteral("1 204"));
    EXPECT_TRUE(eleves.ton.isEmpty());
    EXPECT_TRUE(eleves.precision.isEmpty());
    EXPECT_TRUE(eleves.icone.isEmpty());
    EXPECT_EQ(eleves, Indicateur(QStringLiteral("Élèves"), QStringLiteral("1 204")));
    EXPECT_NE(eleves, Indicateur(QStringLiteral("Élèves"), QStringLiteral("1 204"), QStringLiteral("ok")));
    const Indicateur copie = eleves;
    EXPECT_EQ(copie, eleves);
}

TEST(Indicateurs, la_carte_porte_le_libelle_le_chiffre_la_precision_le_ton_et_l_icone) {
    const theme::Theme& t = theme::Theme::actuel();
    const Indicateur eleves(QStringLiteral("Élèves"), QStringLiteral("1 204"));
    std::unique_ptr<cartes::CarteChiffre> carte(cartes::carte_chiffre(eleves));
    EXPECT_EQ(carte->parentWidget(), nullptr);
    EXPECT_EQ(carte->etiquette->text(), QStringLiteral("ÉLÈVES"));
    EXPECT_EQ(carte->valeur->text(), QStringLiteral("1 204"));
    // isHidden() tells whether the label itself was hidden. isVisible() would be false for every
    // label here, as the card is never shown.
    EXPECT_TRUE(carte->precision->isHidden());
    EXPECT_EQ(carte->pictogramme->nom, QStringLiteral("mortarboard"));
    // With no tone given, the pictogram takes "accent" while the figure gets no colour of its own.
    EXPECT_EQ(carte->pictogramme->ton, QStringLiteral("accent"));
    EXPECT_FALSE(carte->valeur->styleSheet().contains(QStringLiteral("color")));

    // Each call builds a new card from the same indicator.
    std::unique_ptr<cartes::CarteChiffre> autre(cartes::carte_chiffre(eleves));
    EXPECT_NE(autre.get(), carte.get());

    std::unique_ptr<cartes::CarteChiffre> alerte(cartes::carte_chiffre(
        Indicateur(QStringLiteral("Reste à encaisser"), QStringLiteral("2 300 000 F"), QStringLiteral("alerte"),
                   QStringLiteral("sur 14 élèves"), QStringLiteral("cash-stack"))));
    // A known tone colours the figure with the theme's value and is handed to the pictogram as
    // well.
    EXPECT_TRUE(alerte->valeur->styleSheet().contains(QStringLiteral("color: ") + t.alerte));
    EXPECT_FALSE(alerte->precision->isHidden());
    EXPECT_EQ(alerte->precision->text(), QStringLiteral("sur 14 élèves"));
    EXPECT_EQ(alerte->pictogramme->nom, QStringLiteral("cash-stack"));
    EXPECT_EQ(alerte->pictogramme->ton, QStringLiteral("alerte"));

    // "info" is not one of the card's tones: the figure keeps the sheet's colour.
    std::unique_ptr<cartes::CarteChiffre> info(
        cartes::carte_chiffre(Indicateur(QStringLiteral("Classes"), QStringLiteral("12"), QStringLiteral("info"))));
    EXPECT_FALSE(info->valeur->styleSheet().contains(QStringLiteral("color")));
}

}  // namespace
