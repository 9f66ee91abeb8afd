// CTest label: petits_ecrans
// The kit's pieces on a small screen: a figure card narrowed until its figure no longer fits at
// the smallest size wraps it on whole lines (a number stays whole while another break is enough),
// a figure written later is fitted before it is drawn; a bar chart names every category it
// draws, across or upright; a cut legend name is told whole under the mouse.
#include "cartes_verifs.h"

#include "soutien/theme_pose.h"
#include "ui/kit/theme.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using widgets::CarteChiffre;
using namespace essai_cartes;

namespace {

void polices() {
    static const bool chargees = (theme::charger_polices(), true);
    (void)chargees;
}

struct Cas {
    const char* chiffre;
    int largeur;            // of the page holding the card
    QStringList attendues;  // the lines, empty: only whole
};

TEST(PetitsEcransCartes, UnChiffreTropLargeSEnrouleEnLignesEntieres) {
    polices();
    // The figures' type is the style sheet's.
    soutien::ThemePose sombre(QStringLiteral("sombre"));
    const std::vector<Cas> cas = {
        // Fits at some size: one line.
        {"248 500", 400, {"248 500"}},
        // The amount and its currency: the break between them first.
        {"19 577 050 F", 168, {"19 577 050", "F"}},
        {"13 774 050 FCFA", 168, {"13 774 050", "FCFA"}},
        // A rate keeps its sign.
        {"1 234 567 890 %", 168, {"1 234 567", "890 %"}},
        // A bare number too wide for one line: between its digit groups.
        {"12 345 678 901", 168, {"12 345 678", "901"}},
        // A word without any space, broken between its characters.
        {"1234567890123456", 168, {}},
    };
    for (const Cas& c : cas) {
        QWidget page;
        page.setAttribute(Qt::WA_DontShowOnScreen);
        auto* disposition = new QVBoxLayout(&page);
        disposition->setContentsMargins(0, 0, 0, 0);
        auto* carte = new CarteChiffre(QStringLiteral("Gain annuel"), QString::fromUtf8(c.chiffre));
        disposition->addWidget(carte);
        disposition->addStretch(1);
        page.resize(c.largeur, 400);
        page.show();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        const QStringList lignes = carte->lignes_du_chiffre();
        EXPECT_EQ(chiffre_coupe(*carte), QString()) << c.chiffre;
        if (!c.attendues.isEmpty()) {
            EXPECT_EQ(lignes, c.attendues) << c.chiffre << " " << s(lignes.join('|'));
        } else {
            EXPECT_GT(lignes.size(), 1) << c.chiffre;
        }
        if (lignes.size() > 1) {
            // Wrapped only at the smallest size, and only when no size fits one line.
            EXPECT_EQ(carte->taille(), CarteChiffre::TAILLE_MIN) << c.chiffre;
            QFont f = carte->valeur->font();
            f.setPixelSize(CarteChiffre::TAILLE_MIN);
            EXPECT_GT(QFontMetrics(f).horizontalAdvance(carte->valeur->text()), carte->valeur->width()) << c.chiffre;
        }
        // The copy keeps the figure as written.
        EXPECT_EQ(carte->valeur->text(), QString::fromUtf8(c.chiffre));
        for (const QString& l : lignes) {
            EXPECT_NE(l.trimmed(), QStringLiteral("%")) << s(lignes.join('|'));
            EXPECT_FALSE(l.startsWith(QLatin1Char(' ')) || l.endsWith(QLatin1Char(' '))) << s(lignes.join('|'));
        }
        // Wide again: one line, back at the largest size that fits.
        page.resize(900, 400);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(carte->lignes_du_chiffre(), QStringList{QString::fromUtf8(c.chiffre)}) << c.chiffre;
    }
}

TEST(PetitsEcransCartes, UnChiffreEcritApresCoupIlEstAjusteAvantDEtreDessine) {
    polices();
    soutien::ThemePose sombre(QStringLiteral("sombre"));
    QWidget page;
    page.setAttribute(Qt::WA_DontShowOnScreen);
    auto* disposition = new QVBoxLayout(&page);
    disposition->setContentsMargins(0, 0, 0, 0);
    auto* carte = new CarteChiffre(QStringLiteral("Résultat annuel"), QStringLiteral("\u2014"));
    disposition->addWidget(carte);
    page.resize(CarteChiffre::LARGEUR_MINIMALE, 300);
    page.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(carte->taille(), CarteChiffre::TAILLE_MAX);
    // A screen writes its figure as the numbers come: no resize follows.
    carte->valeur->setText(QStringLiteral("19 577 050 F"));
    carte->valeur->repaint();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(chiffre_coupe(*carte), QString());
    EXPECT_EQ(carte->lignes_du_chiffre(), (QStringList{"19 577 050", "F"}));
    carte->valeur->setText(QStringLiteral("12"));
    carte->valeur->repaint();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(carte->lignes_du_chiffre(), QStringList{"12"});
    EXPECT_EQ(carte->taille(), CarteChiffre::TAILLE_MAX);
    EXPECT_EQ(chiffre_coupe(*carte), QString());
}

graphiques::Serie classes(int n) {
    graphiques::Serie r;
    for (int i = 1; i <= n; ++i) r.emplace_back(QStringLiteral("%1e année A").arg(i), 20.0 + i % 5);
    return r;
}

TEST(PetitsEcransCartes, UnGraphiqueNommeChaqueBarreQuIlDessine) {
    polices();
    // Classes of one chart at the widths of a card: every bar has its name in its room.
    for (int n : {4, 10, 14})
        for (int largeur : {220, 340, 520, 900}) {
            std::unique_ptr<graphiques::Toile> vue(graphiques::barres(classes(n), QStringLiteral("Élèves par classe")));
            vue->setAttribute(Qt::WA_DontShowOnScreen);
            vue->resize(largeur, graphiques::HAUTEUR);
            vue->show();
            for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
            const QStringList fautes = categories_sans_nom(*vue);
            if (largeur >= vue->largeur_pour_tout_nommer() || n <= 4) {
                EXPECT_TRUE(fautes.isEmpty()) << n << " barres, " << largeur << " px : " << s(fautes.join(" ; "));
            }
            QBarCategoryAxis* axe = nullptr;
            for (QAbstractAxis* a : vue->chart()->axes(Qt::Horizontal))
                if (auto* x = qobject_cast<QBarCategoryAxis*>(a)) axe = x;
            ASSERT_NE(axe, nullptr);
            // Whatever the width, no category is left blank.
            for (const QString& l : axe->categories()) EXPECT_FALSE(l.trimmed().isEmpty()) << n << " " << largeur;
            ASSERT_EQ(axe->count(), n);
        }
}

TEST(PetitsEcransCartes, DeboutLesLibellesTropLongsPerdentLeMotQuIlsPartagent) {
    polices();
    const theme::Theme& t = theme::Theme::actuel();
    const QFont police = graphiques::_police(t, 8);
    const QStringList mensualites = {QStringLiteral("Frais d'inscription"), QStringLiteral("Mensualité oct. 2026"),
                                     QStringLiteral("Mensualité nov. 2026"), QStringLiteral("Mensualité déc. 2026")};
    // Room for them across: whole.
    graphiques::SousLesBarres r = graphiques::_sous_les_barres(mensualites, {}, police, 900, 220);
    EXPECT_EQ(r.angle, 0);
    EXPECT_EQ(r.libelles, mensualites);
    // Upright in a short view: the shared word dropped, the months whole; the lone label cut.
    r = graphiques::_sous_les_barres(mensualites, {}, police, 120, 220);
    EXPECT_EQ(r.angle, -90);
    ASSERT_EQ(r.libelles.size(), 4);
    EXPECT_EQ(r.libelles.mid(1), (QStringList{"oct. 2026", "nov. 2026", "déc. 2026"}));
    EXPECT_TRUE(r.libelles.at(0).startsWith(QStringLiteral("Frais"))) << s(r.libelles.at(0));
    // Short labels upright keep every word.
    const QStringList classes = {QStringLiteral("6e A"), QStringLiteral("6e B"), QStringLiteral("5e A")};
    r = graphiques::_sous_les_barres(classes, {}, police, 30, 220);
    EXPECT_EQ(r.angle, -90);
    EXPECT_EQ(r.libelles, classes);
}

TEST(PetitsEcransCartes, UnNomDeLegendeCoupeSeLitSousLaSouris) {
    polices();
    graphiques::Serie parts = {{QStringLiteral("Fournitures scolaires"), 40.0},
                               {QStringLiteral("Électricité et eau"), 35.0},
                               {QStringLiteral("Entretien des locaux"), 25.0}};
    for (int largeur : {180, 260, 600}) {
        std::unique_ptr<graphiques::Toile> vue(graphiques::disque(parts, QStringLiteral("Par catégorie")));
        vue->resize(largeur, graphiques::HAUTEUR);
        vue->show();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        const QStringList fautes = legende_illisible(*vue);
        EXPECT_TRUE(fautes.isEmpty()) << largeur << " px : " << s(fautes.join(" ; "));
    }
    // A narrow ring does cut them: the check above had something to check.
    std::unique_ptr<graphiques::Toile> vue(graphiques::disque(parts, QStringLiteral("Par catégorie")));
    vue->resize(180, graphiques::HAUTEUR);
    vue->show();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    bool coupe = false;
    for (QGraphicsTextItem* t : textes_de(vue->chart()->legend()))
        coupe = coupe || (!t->toPlainText().isEmpty() && !t->toPlainText().contains(QStringLiteral(" %")));
    QStringList vus;
    for (QGraphicsTextItem* t : textes_de(vue->chart()->legend())) vus << t->toPlainText();
    EXPECT_TRUE(coupe) << s(vus.join('|'));
}

}  // namespace
