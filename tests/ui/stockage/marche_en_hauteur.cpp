// CTest label: petits_ecrans
// The walk over every screen of the head's menu, then of the teacher's, at the width of a
// 1024 x 600 computer (the menu column open) in a window tall enough for what lies below the fold
// at 560 px: the summary cards, the detail cards and the charts a short screen puts under its
// table. On each, from the visible widgets: no title, header, figure or button text cut without
// its whole text in a tooltip, nothing past the window's right edge, no figure card cut, no chart
// with a bar left unnamed or a legend name unread.
#include "ui/kit/base_mesures.h"
#include "ui/kit/cartes_verifs.h"

#include "stockage/config.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace petits_ecrans;

namespace {

// The narrow window, as tall as a long screen.
constexpr QSize ETROITE_ET_HAUTE(1016, 1600);

// The faults of the figure cards and charts shown under `racine`, those in view.
QStringList cartes_et_graphiques(QWidget* racine) {
    QStringList fautes;
    for (widgets::CarteChiffre* c : racine->findChildren<widgets::CarteChiffre*>()) {
        if (!c->isVisible() || en_vue(c).isEmpty()) continue;
        if (const QString f = essai_cartes::chiffre_coupe(*c); !f.isEmpty())
            fautes << c->etiquette->text() + QStringLiteral(" : ") + f;
    }
    for (graphiques::Toile* t : racine->findChildren<graphiques::Toile*>()) {
        if (!t->isVisible() || en_vue(t).isEmpty()) continue;
        const QString titre = t->chart() ? graphiques::_desechappe(t->chart()->title()) : QString();
        for (const QString& f : essai_cartes::categories_sans_nom(*t)) fautes << titre + QStringLiteral(" : ") + f;
        for (const QString& f : essai_cartes::legende_illisible(*t)) fautes << titre + QStringLiteral(" : ") + f;
    }
    return fautes;
}

void marcher(const QString& identifiant, const QString& mot_de_passe) {
    soutien::InstanceDemo instance;
    essai::Poste poste(instance);
    Fenetre& f = entrer(poste, identifiant, mot_de_passe);
    espace::Espace* e = poste.espace();
    ASSERT_NE(e, nullptr) << identifiant.toStdString();
    f.resize(ETROITE_ET_HAUTE);
    tourner(100);
    const QStringList codes = codes_du_menu(*e);
    ASSERT_FALSE(codes.isEmpty());
    int vus = 0;
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        if (!ouvrir(*e, code)) {
            ADD_FAILURE() << code.toStdString() << " ne s'ouvre pas par le rail et le volet";
            continue;
        }
        ++vus;
        QWidget* ecran = e->pages ? e->pages->currentWidget() : nullptr;
        ASSERT_NE(ecran, nullptr);
        QStringList fautes = textes_coupes(e->window());
        fautes += au_dela_du_bord(e->window());
        fautes += cartes_et_graphiques(ecran);
        EXPECT_TRUE(fautes.isEmpty()) << code.toStdString() << " à 1016 px de large :\n  "
                                      << fautes.join(QStringLiteral("\n  ")).toStdString();
    }
    std::printf("petits écrans en hauteur : %d écrans parcourus\n", vus);
    EXPECT_EQ(vus, codes.size());
}

}  // namespace

TEST(MarcheEnHauteur, chaque_ecran_de_la_direction) { marcher(config::DEMO_IDENTIFIANT, config::DEMO_MOT_DE_PASSE); }

TEST(MarcheEnHauteur, chaque_ecran_de_l_enseignant) {
    marcher(config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
}
