// CTest label: petits_ecrans
// The screens of the demo school's head in a window of a 1024×600 computer (1016×560, the menu
// column open) and of a 1366×768 one: the projection's figures whole however many pupils are
// typed; the pupil's record within the window's right edge on each tab, its charts naming their
// bars; the dashboard's charts naming every bar and every legend name readable, the card titles
// of a row level, and Tab going down the page from the charts to the day on site.
#include "soutien/banc_des_parcours.h"
#include "ui/kit/cartes_verifs.h"

#include "ui/etablissement/direction.h"
#include "ui/etablissement/rentabilite.h"
#include "ui/etablissement/simulateur.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/ressource/ressource.h"

#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace parcours;
using namespace essai_cartes;

namespace {

const QList<QSize> TAILLES = {QSize(1016, 560), QSize(1366, 768)};

std::string taille(QSize t) { return std::to_string(t.width()) + "x" + std::to_string(t.height()); }

void poser(espace::Espace& e, QSize t) {
    e.resize(t);
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

// The faults of the figure cards shown under `racine`.
QStringList chiffres_coupes(QWidget& racine) {
    QStringList fautes;
    for (widgets::CarteChiffre* c : racine.findChildren<widgets::CarteChiffre*>())
        if (c->isVisible())
            if (const QString f = chiffre_coupe(*c); !f.isEmpty()) fautes << c->etiquette->text() + " : " + f;
    return fautes;
}

// The faults of the charts shown under `racine`: bars without their name, legend names unread.
QStringList graphiques_illisibles(QWidget& racine) {
    QStringList fautes;
    for (graphiques::Toile* t : racine.findChildren<graphiques::Toile*>()) {
        if (!t->isVisible()) continue;
        const QString titre = t->chart() ? graphiques::_desechappe(t->chart()->title()) : QString();
        for (const QString& f : categories_sans_nom(*t)) fautes << titre + " : " + f;
        for (const QString& f : legende_illisible(*t)) fautes << titre + " : " + f;
    }
    return fautes;
}

TEST(PetitsEcransCartes, LaProjectionGardeSesChiffresEntiers) {
    Poste poste;
    espace::Espace& e = *poste.e;
    ASSERT_TRUE(ouvrir_le_code(e, QStringLiteral("rentabilite")));
    auto* ecran = qobject_cast<ui::etablissement::EcranRentabilite*>(e.ecran_courant());
    ASSERT_NE(ecran, nullptr);
    ui::etablissement::Simulateur* simulateur = ecran->simulateur;
    ASSERT_TRUE(attendre([&] { return simulateur->isVisible(); }));
    for (QSize t : TAILLES) {
        poser(e, t);
        // More pupils typed, up to figures of eight digits and more.
        for (const char* eleves : {"0", "35", "600", "2500"}) {
            QSpinBox* champ = simulateur->eleves;
            cliquer(champ);
            QTest::keyClick(champ, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(champ, QString::fromLatin1(eleves));
            QTest::keyClick(champ, Qt::Key_Tab);
            for (int i = 0; i < 3; ++i) QApplication::processEvents();
            ASSERT_EQ(champ->value(), QString::fromLatin1(eleves).toInt());
            const QStringList fautes = chiffres_coupes(*ecran);
            EXPECT_TRUE(fautes.isEmpty()) << taille(t) << ", " << eleves << " élèves : " << s(fautes.join(" ; "));
        }
        EXPECT_NE(simulateur->carte(QStringLiteral("gain"))->valeur->text(), QStringLiteral("\u2014"));
    }
}

TEST(PetitsEcransCartes, LaFicheDeLEleveResteDansLaFenetre) {
    Poste poste;
    espace::Espace& e = *poste.e;
    poser(e, TAILLES.first());
    auto* eleves = liste_par_le_rail(e, QStringLiteral("r:eleves"));
    ASSERT_NE(eleves, nullptr);
    auto* t = eleves->tableau;
    const QPoint ici = t->visualRect(t->model()->index(0, 1)).center();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, ici);
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, ici);
    fiche::FicheEleve* f = nullptr;
    ASSERT_TRUE(attendre([&] {
        f = qobject_cast<fiche::FicheEleve*>(e.ecran_courant());
        return f && f->fiche.contains("echeancier");
    }));
    for (QSize taille_ : TAILLES) {
        poser(e, taille_);
        ASSERT_TRUE(e.volet->isVisible()) << "the menu column is open";
        QTabBar* barre = f->onglets->tabBar();
        for (int onglet = 0; onglet < f->onglets->count(); ++onglet) {
            QTest::mouseClick(barre, Qt::LeftButton, Qt::NoModifier, barre->tabRect(onglet).center());
            for (int i = 0; i < 4; ++i) QApplication::processEvents();
            ASSERT_EQ(f->onglets->currentIndex(), onglet);
            const std::string ou = taille(taille_) + ", " + s(f->onglets->tabText(onglet));
            const QStringList bord = au_dela_du_bord(*f);
            EXPECT_TRUE(bord.isEmpty()) << ou << " : " << s(bord.join(" ; "));
            const QStringList chiffres = chiffres_coupes(*f);
            EXPECT_TRUE(chiffres.isEmpty()) << ou << " : " << s(chiffres.join(" ; "));
            const QStringList graphiques = graphiques_illisibles(*f);
            EXPECT_TRUE(graphiques.isEmpty()) << ou << " : " << s(graphiques.join(" ; "));
        }
    }
    f->reject();
}

// The cards of the dashboard's chart rows, top to bottom, each row's in order.
std::vector<QList<QWidget*>> rangees(ui::etablissement::EcranDirection& d) {
    std::vector<QList<QWidget*>> r;
    for (QHBoxLayout* rangee : {d.graphiques_haut, d.graphiques_bas, d.graphiques_suite}) {
        QList<QWidget*> cartes;
        for (int i = 0; i < rangee->count(); ++i)
            if (QWidget* w = rangee->itemAt(i)->widget(); w && w->isVisible()) cartes << w;
        r.push_back(cartes);
    }
    return r;
}

TEST(PetitsEcransCartes, LeTableauDeBordNommeSesBarresAligneSesTitresEtSuitLaPageAuClavier) {
    Poste poste;
    espace::Espace& e = *poste.e;
    // The day on site is one school's: the first school taken in the header's chooser.
    ASSERT_TRUE(attendre([&] { return e.selecteur && e.selecteur->isVisible() && e.selecteur->count() >= 2; }));
    int ecole = 0;
    while (ecole < e.selecteur->count() && e.selecteur->itemData(ecole).toString().isEmpty()) ++ecole;
    ASSERT_TRUE(choisir(e.selecteur, ecole));
    for (QSize t : TAILLES) {
        poser(e, t);
        ASSERT_TRUE(ouvrir_le_code(e, QStringLiteral("direction")));
        auto* d = qobject_cast<ui::etablissement::EcranDirection*>(e.ecran_courant());
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(attendre([&] { return !d->findChildren<graphiques::Toile*>().isEmpty(); }));
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        const std::string ou = taille(t);

        const QStringList graphiques = graphiques_illisibles(*d);
        EXPECT_TRUE(graphiques.isEmpty()) << ou << " : " << s(graphiques.join(" ; "));

        // Side by side, the titles and the charts of a row start on one line.
        int cote_a_cote = 0;
        for (const QList<QWidget*>& rangee : rangees(*d)) {
            if (rangee.size() < 2 || rangee.at(0)->y() != rangee.at(1)->y()) continue;
            ++cote_a_cote;
            const auto haut = [d](QWidget* carte, const char* quoi) {
                QWidget* w = quoi == std::string("titre")
                                 ? static_cast<QWidget*>(carte->findChild<QLabel*>(QStringLiteral("TitreCarte")))
                                 : carte->findChild<graphiques::Toile*>();
                return w ? w->mapTo(d, QPoint()).y() : -1;
            };
            for (QWidget* carte : rangee) {
                const std::string quoi = ou + ", " + s(carte->findChild<QLabel*>(QStringLiteral("TitreCarte"))->text());
                EXPECT_EQ(haut(carte, "titre"), haut(rangee.first(), "titre")) << quoi;
                EXPECT_EQ(haut(carte, "graphique"), haut(rangee.first(), "graphique")) << quoi;
            }
        }
        if (t.width() > 1300) {
            EXPECT_GT(cote_a_cote, 0) << "at " << ou << " the rows stand side by side";
        }

        // Tab from the first chart goes down the page: each chart in turn, then the day on site.
        QList<graphiques::Toile*> toiles;
        for (const QList<QWidget*>& rangee : rangees(*d))
            for (QWidget* carte : rangee) toiles << carte->findChild<graphiques::Toile*>();
        ASSERT_GE(toiles.size(), 3);
        cliquer(toiles.first());
        ASSERT_EQ(clavier(), toiles.first()) << ou;
        for (qsizetype i = 1; i < toiles.size(); ++i) {
            QTest::keyClick(clavier(), Qt::Key_Tab);
            EXPECT_EQ(clavier(), toiles.at(i)) << ou << " : Tab after chart " << i;
            ASSERT_FALSE(d->entete->isAncestorOf(clavier())) << ou;
        }
        ASSERT_TRUE(d->terrain->isVisible()) << ou;
        QTest::keyClick(clavier(), Qt::Key_Tab);
        EXPECT_TRUE(d->terrain->isAncestorOf(clavier()))
            << ou << " : after the charts, " << (clavier() ? clavier()->metaObject()->className() : "none");
    }
}

}  // namespace
