// CTest label: direction
// The rings of the figure screens name every part of their legends whole on the schools' smallest
// screen (1024 × 600) and at 1366 × 768, the menu column open beside the screen: the dashboard's
// (« Dépenses », and « Séances » when drawn) and the finances screen's (« Recouvrement de
// l'année »). A fresh sign-in to a demo instance of the test's own; each screen opened from its
// menu by the mouse, each ring reached by Tab; every name of its legend checked as drawn: its
// whole text (not cut), its box as wide as its text in its own type, inside what the screen's
// body shows and inside the window.
#include "ui/ressource/inscriptions_banc.h"

#include "soutien/espace_ouvert.h"
#include "soutien/legende_entiere.h"
#include "ui/etablissement/direction.h"
#include "ui/etablissement/finances.h"
#include "ui/kit/graphiques.h"

#include <QChart>
#include <QLegend>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using inscriptions_essai::attendre;
using inscriptions_essai::Poste;

// The rings of a screen: the chart views whose legend is the ring's.
QList<graphiques::Toile*> anneaux(QWidget* ecran) {
    QList<graphiques::Toile*> r;
    for (graphiques::Toile* t : ecran->findChildren<graphiques::Toile*>())
        if (t->chart() && t->chart()->legend()->property("souple") == QStringLiteral("anneau")) r << t;
    return r;
}

QString titre_de(const graphiques::Toile* t) { return graphiques::_desechappe(t->chart()->title()); }

// Tab pressed where the keyboard is until the ring has it (at most 300 times): the body scrolls
// to it.
bool atteindre_au_clavier(espace::Espace& e, graphiques::Toile* t) {
    for (int i = 0; i < 300 && QApplication::focusWidget() != t; ++i) inscriptions_essai::touche(e, Qt::Key_Tab);
    return QApplication::focusWidget() == t;
}

// Each ring of the screen `code`, opened from its menu, reached by Tab and read whole; `titres`
// the rings that must be among them.
template <class Ecran> void lire_les_anneaux(espace::Espace& e, const QString& code, const QStringList& titres) {
    QWidget* ecran = soutien::ouvrir_du_menu<Ecran>(e, code, 60000);
    ASSERT_NE(ecran, nullptr) << code.toStdString();
    ASSERT_TRUE(e.volet->isVisible()) << "the menu column stays open beside the screen";
    QList<graphiques::Toile*> vus;
    ASSERT_TRUE(attendre(
        [&] {
            vus = anneaux(ecran);
            QStringList presents;
            for (graphiques::Toile* t : vus) presents << titre_de(t);
            return std::all_of(titres.begin(), titres.end(), [&](const QString& x) { return presents.contains(x); });
        },
        60000))
        << code.toStdString();
    for (graphiques::Toile* t : vus) {
        SCOPED_TRACE(titre_de(t).toStdString());
        ASSERT_TRUE(atteindre_au_clavier(e, t));
        QString faute;
        // The legend settles once the body has laid the ring out at its width.
        EXPECT_TRUE(attendre(
            [&] {
                faute = soutien::noms_coupes(t);
                return faute.isEmpty();
            },
            5000))
            << faute.toStdString() << " (vue de " << t->width() << " × " << t->height() << ")";
    }
}

TEST(AnneauxAuPetitEcran, ChaqueNomDeLaLegendeSeLitEntier) {
    Poste p;
    espace::Espace& e = *p.e;
    for (const QSize taille : {QSize(1024, 600), QSize(1366, 768)}) {
        SCOPED_TRACE(std::to_string(taille.width()) + " × " + std::to_string(taille.height()));
        e.resize(taille);
        QApplication::processEvents();
        if (!e.volet->isVisible()) inscriptions_essai::cliquer(e.bouton_repli);
        ASSERT_TRUE(attendre([&] { return e.volet->isVisible() && e.size() == taille; }));
        lire_les_anneaux<ui::etablissement::EcranDirection>(e, QStringLiteral("direction"),
                                                            {QStringLiteral("Par catégorie")});
        if (HasFatalFailure()) return;
        lire_les_anneaux<ui::etablissement::EcranFinances>(e, QStringLiteral("finances"),
                                                           {QStringLiteral("Sur l'attendu de l'année")});
        if (HasFatalFailure()) return;
    }
}

}  // namespace
