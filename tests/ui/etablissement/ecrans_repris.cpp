// CTest label: petits_ecrans
// The screens whose table started below their figures, against the demo instance: the set-up, the
// year transition, the profitability and the teacher's pay. At 1016 x 560 the table's first rows
// are on the first screen, the blocks above it gone below it in the order they were, Tab reaching
// the table before them; on a tall window they are back above it in that order.
#include "ui/kit/base_mesures.h"

#include "soutien/banc_des_parcours.h"
#include "ui/etablissement/configuration.h"
#include "ui/etablissement/passage.h"
#include "ui/etablissement/rentabilite.h"
#include "ui/etablissement/simulateur.h"
#include "ui/paie/paie.h"

#include <QBoxLayout>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

using petits_ecrans::attendre;
using petits_ecrans::tourner;

// A window taller than any of these screens' figures.
constexpr QSize TRES_HAUTE(1366, 2600);

// What a screen shows above its table, in the order it built it, and the table.
struct Disposition {
    QTableView* tableau = nullptr;
    QList<QWidget*> blocs;
};

struct Cas {
    const char* code;
    std::function<Disposition(QWidget*)> lire;
};

// The block of `hote`'s layout that holds `w`.
QWidget* bloc_de(QWidget* w, QWidget* hote) {
    while (w && w->parentWidget() != hote) w = w->parentWidget();
    return w;
}

// The place of each block in its layout, then the place of the table's block, in that layout.
QList<int> rangs(const Disposition& d) {
    QList<int> r;
    QWidget* hote = d.blocs.first()->parentWidget();
    auto* boite = qobject_cast<QBoxLayout*>(hote->layout());
    if (!boite) return r;
    for (QWidget* b : d.blocs) r << boite->indexOf(b);
    r << boite->indexOf(bloc_de(d.tableau, hote));
    return r;
}

// The blocks shown all below the table (true) or all above it (false), in the order they were
// built; the sentence of what is out of place otherwise.
QString dans_l_ordre(const Disposition& d, bool dessous) {
    const QList<int> r = rangs(d);
    if (r.size() != d.blocs.size() + 1) return QStringLiteral("un bloc hors de la disposition");
    const int table = r.last();
    int avant = -1;
    for (int i = 0; i < d.blocs.size(); ++i) {
        if (d.blocs[i]->isHidden()) continue;
        if (r[i] < 0) return QStringLiteral("le bloc %1 n'est plus dans la disposition").arg(i);
        if ((r[i] > table) != dessous)
            return QStringLiteral("le bloc %1 est %2 du tableau")
                .arg(i)
                .arg(dessous ? QStringLiteral("au-dessus") : QStringLiteral("au-dessous"));
        if (r[i] < avant) return QStringLiteral("le bloc %1 passe avant le bloc qui le précédait").arg(i);
        avant = r[i];
    }
    return {};
}

void verifier(espace::Espace& e, const Cas& cas) {
    SCOPED_TRACE(cas.code);
    e.resize(petits_ecrans::PETITE_FENETRE);
    tourner(120);
    ASSERT_TRUE(petits_ecrans::ouvrir(e, QString::fromLatin1(cas.code)));
    QWidget* ecran = e.ecran_courant();
    const Disposition d = cas.lire(ecran);
    ASSERT_NE(d.tableau, nullptr);
    ASSERT_FALSE(d.blocs.isEmpty());
    ASSERT_TRUE(attendre([&] { return d.tableau->model()->rowCount() > 0; }));
    tourner(150);
    // On a busy machine the screen's later readings may still be laying it out: give it that time.
    attendre([&] { return petits_ecrans::lignes_en_vue(ecran).isEmpty(); });

    EXPECT_TRUE(petits_ecrans::lignes_en_vue(ecran).isEmpty())
        << petits_ecrans::lignes_en_vue(ecran).join(QStringLiteral("; ")).toStdString();
    int dessous = 0;
    const QList<int> r = rangs(d);
    for (int i = 0; i < d.blocs.size(); ++i) dessous += !d.blocs[i]->isHidden() && r[i] > r.last();
    EXPECT_GT(dessous, 0) << "à 1016 x 560 au moins un bloc passe sous le tableau";
    // Those that stay above come first, those below follow the table, each in its own order.
    int table_vue = -1;
    for (int i = 0; i < d.blocs.size(); ++i) {
        if (d.blocs[i]->isHidden()) continue;
        if (r[i] > r.last()) table_vue = i;
        EXPECT_TRUE(r[i] > r.last() || table_vue < 0) << "le bloc " << i << " remonte après un bloc descendu";
    }

    // Tab from the table goes down to what lies below it, never back up into it.
    QTest::mouseClick(d.tableau->viewport(), Qt::LeftButton, Qt::NoModifier,
                      d.tableau->visualRect(d.tableau->model()->index(0, 1)).center());
    tourner(20);
    ASSERT_EQ(parcours::clavier(), d.tableau);
    QTest::keyClick(d.tableau, Qt::Key_Tab, Qt::ShiftModifier);
    tourner(20);
    QWidget* avant = parcours::clavier();
    for (int i = 0; i < d.blocs.size(); ++i) {
        if (avant && r[i] > r.last()) {
            EXPECT_FALSE(d.blocs[i]->isAncestorOf(avant))
                << "Maj+Tab depuis le tableau mène sous le tableau : " << petits_ecrans::nom(avant).toStdString();
        }
    }

    e.resize(TRES_HAUTE);
    tourner(200);
    EXPECT_EQ(dans_l_ordre(d, false), QString());
    EXPECT_TRUE(petits_ecrans::lignes_en_vue(ecran).isEmpty());
    e.resize(petits_ecrans::PETITE_FENETRE);
    tourner(200);
    EXPECT_TRUE(petits_ecrans::lignes_en_vue(ecran).isEmpty())
        << petits_ecrans::lignes_en_vue(ecran).join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(rangs(d), r) << "revenu à 1016 x 560, chaque bloc reprend la même place";
}

const Cas CONFIGURATION{"configuration", [](QWidget* w) {
                            auto* c = qobject_cast<ui::etablissement::EcranConfiguration*>(w);
                            return c ? Disposition{c->tableau, {c->zone_portes}} : Disposition{};
                        }};
const Cas PASSAGE{"passage_annee", [](QWidget* w) {
                      auto* p = qobject_cast<ui::passage::EcranPassage*>(w);
                      return p ? Disposition{p->tableau, {p->zone_graphique}} : Disposition{};
                  }};
const Cas RENTABILITE{
    "rentabilite", [](QWidget* w) {
        auto* r = qobject_cast<ui::etablissement::EcranRentabilite*>(w);
        if (!r) return Disposition{};
        return Disposition{r->tableau, {r->zone_chiffres, r->mensuel, r->zone_annees, r->simulateur, r->seuil}};
    }};
const Cas PAIE{"paie", [](QWidget* w) {
                   auto* p = qobject_cast<ui::paie::EcranPaie*>(w);
                   return p ? Disposition{p->tableau, {p->zone_estimation, p->zone_net}} : Disposition{};
               }};

}  // namespace

TEST(EcransRepris, LaDirectionVoitSesTableauxDAbord) {
    parcours::Poste p;
    for (const Cas* cas : {&CONFIGURATION, &PASSAGE, &RENTABILITE}) verifier(*p.e, *cas);
}

TEST(EcransRepris, LEnseignantVoitSesBulletinsDAbord) {
    parcours::PosteEnseignant p;
    verifier(*p.espace, PAIE);
}
