// CTest label: chiffres
// The on-site block on day records built here: the day's phrase and moment, the map's points and
// their tooltips, the table, the row–point link and the layout switch.
#include <gtest/gtest.h>

#include "soutien/acces/etablissement.h"
#include "soutien/clavier_souris.h"
#include "ui/etablissement/blocs.h"
#include "ui/kit/tableau.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace {

using terrain::Creneau;
using terrain::Pointage;
using terrain::Terrain;
using ui::etablissement::BlocTerrain;

const geo::Enceinte ENCEINTE{5.3600, -4.0083, 150, QStringLiteral("École Les Palmiers")};

// Position and distance are separate arguments, so a test can build a check-in that has one
// without the other. An empty `fin` stands for a check-in still open, whose tooltip must show
// 08:02 with no arrow.
Pointage pointage(std::optional<std::pair<double, double>> position, std::optional<long long> distance,
                  const QString& fin = QStringLiteral("10:00")) {
    // The fields are filled by position, so their order must follow the declaration of Pointage.
    // The first one is "s" for every check-in and cannot tell two of them apart.
    return Pointage{QStringLiteral("s"), QStringLiteral("08:02"), fin, position, distance, std::nullopt};
}

// The id also ends the teacher's name, so a cell reading "M. Kouassi c2" tells which slot filled
// the row. The state is given by the caller and not derived from the check-in, so each test has to
// pass a pair that agrees.
Creneau creneau(const QString& id, const QString& moment, const QString& etat, std::optional<Pointage> p,
                const QString& matiere = QStringLiteral("Maths")) {
    return Creneau{id,
                   QStringLiteral("M. Kouassi ") + id,
                   QStringLiteral("6e A"),
                   matiere,
                   QString(),
                   QStringLiteral("08:00"),
                   QStringLiteral("10:00"),
                   moment,
                   std::move(p),
                   etat};
}

// A day with the counts given, on a Thursday 12 March at 09:15.
Terrain jour(std::vector<Creneau> creneaux, std::vector<std::pair<QString, long long>> bilan, bool enceinte = true,
             bool aujourdhui = true) {
    Terrain t;
    // When `enceinte` is false the field keeps its default, which is how these tests describe a
    // school without a position.
    if (enceinte) t.enceinte = ENCEINTE;
    t.jour = QStringLiteral("jeudi");
    t.heure = QStringLiteral("09:15");
    // 12 March 2026 is a Thursday, in agreement with `jour` above. The phrase for a past day takes
    // in both the weekday and the date.
    t.date = QDate(2026, 3, 12);
    t.aujourdhui = aujourdhui;
    t.creneaux = std::move(creneaux);
    // The counts are handed over as they are, not counted from the slots. That lets the phrase be
    // tested with a total of 7 and no slot at all.
    t.bilan = std::move(bilan);
    return t;
}

TEST(BlocTerrain, LaPhraseDuJour) {
    struct Cas {
        std::vector<std::pair<QString, long long>> bilan;
        bool enceinte;
        bool aujourdhui;
        const char* sous_titre;
    };
    // The cases fix which parts appear: "en classe" is written even at 0 when there are lessons,
    // while the other counts vanish at 0. A total of 1 takes the singular, and an empty list of
    // counts reads like a total of 0.
    const Cas cas[] = {
        {{{"en_classe", 0}, {"total", 1}}, true, true, "Jeudi à 09:15 — 1 créneau aujourd'hui · 0 en classe"},
        {{{"en_classe", 1}, {"hors_zone", 0}, {"sans_pointage", 0}, {"a_venir", 0}, {"total", 2}},
         true,
         true,
         "Jeudi à 09:15 — 2 créneaux aujourd'hui · 1 en classe"},
        {{{"en_classe", 1}, {"hors_zone", 1}, {"sans_pointage", 2}, {"a_venir", 3}, {"total", 7}},
         true,
         true,
         "Jeudi à 09:15 — 7 créneaux aujourd'hui · 1 en classe · 1 hors zone · 2 sans pointage · 3 à venir"},
        {{{"total", 0}}, true, true, "Jeudi à 09:15 — aucun cours à l'emploi du temps ce jour"},
        {{},
         false,
         true,
         "Jeudi à 09:15 — aucun cours à l'emploi du temps ce jour — l'école n'a pas de position : posez-la dans sa "
         "fiche pour voir l'enceinte"},
        {{{"en_classe", 0}, {"total", 3}},
         true,
         false,
         "Pas de cours aujourd'hui — dernier jour de classe : jeudi 12 mars — 3 créneaux ce jour-là · 0 en classe"},
    };
    // One block serves all the cases, so text left over from the previous day would make the next
    // comparison fail.
    BlocTerrain b;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.sous_titre);
        b.montrer(jour({}, c.bilan, c.enceinte, c.aujourdhui));
        EXPECT_EQ(b.sous_titre->text(), QString::fromUtf8(c.sous_titre));
        // The rows come from the slots and not from the counts: a total of 7 with no slot still
        // gives an empty table.
        EXPECT_EQ(b.tableau->rowCount(), 0);
    }
}

// The four slots cover a check-in inside, one outside the enclosure, a slot with no check-in and a
// check-in without position. Only the first two can become points, yet all four need a row.
TEST(BlocTerrain, LesPointsLeursInfobullesEtLeTableau) {
    BlocTerrain b;
    b.montrer(jour({creneau("c1", "en_cours", "en_classe", pointage(std::pair{5.3601, -4.0082}, 12, QString())),
                    creneau("c2", "passe", "hors_zone", pointage(std::pair{5.3700, -4.0200}, std::nullopt), QString()),
                    creneau("c3", "a_venir", "a_venir", std::nullopt),
                    creneau("c4", "en_cours", "sans_position", pointage(std::nullopt, std::nullopt))},
                   {{"en_classe", 1}, {"hors_zone", 1}, {"a_venir", 1}, {"total", 4}}));
    // The block is never shown in this test, so isVisible() would be false whatever the map's
    // state; isHidden() tells whether the map itself was hidden.
    EXPECT_FALSE(b.carte->isHidden());
    ASSERT_EQ(b.carte->enceintes().size(), 1u);
    const auto& points = b.carte->points();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].identifiant, QStringLiteral("c1"));
    EXPECT_FALSE(points[0].creux);
    EXPECT_EQ(points[0].ton, QStringLiteral("ok"));
    // Open check-in: no arrow after the opening time; a known distance.
    EXPECT_EQ(points[0].infobulle,
              QStringLiteral("M. Kouassi c1 · 6e A · Maths · Créneau 08:00 → 10:00 · Pointé 08:02 · 12 m de l'école · "
                             "En classe"));
    EXPECT_TRUE(points[1].creux);
    EXPECT_EQ(points[1].ton, QStringLiteral("erreur"));
    // c2 has no subject and no distance. Each missing part goes together with its separator, so
    // "6e A" is followed directly by the slot's hours.
    EXPECT_EQ(points[1].infobulle,
              QStringLiteral("M. Kouassi c2 · 6e A · Créneau 08:00 → 10:00 · Pointé 08:02 → 10:00 · Pointé hors de "
                             "l'enceinte"));
    EXPECT_FALSE(points[1].infobulle.contains(QStringLiteral("m de l'école")));
    EXPECT_EQ(b.positions.size(), 2);

    // Every slot has a row, the check-in without position too.
    const auto* t = b.tableau;
    ASSERT_EQ(t->rowCount(), 4);
    EXPECT_EQ(soutien::texte_de_cellule(t, 0, 0), QStringLiteral("08:00–10:00"));
    EXPECT_EQ(soutien::texte_de_cellule(t, 0, 1), QStringLiteral("M. Kouassi c1"));
    EXPECT_TRUE(t->item(0, 1)->font().bold());
    EXPECT_EQ(soutien::texte_de_cellule(t, 0, 2), QStringLiteral("6e A · Maths"));
    EXPECT_EQ(soutien::texte_de_cellule(t, 1, 2), QStringLiteral("6e A"));
    EXPECT_EQ(soutien::texte_de_cellule(t, 0, 3), QStringLiteral("En classe"));
    EXPECT_EQ(soutien::cellule_lue(t, 0, 3).ton, QStringLiteral("ok"));
    EXPECT_EQ(soutien::texte_de_cellule(t, 0, 4), QStringLiteral("12 m"));
    // An unknown distance leaves the cell empty; it must not read as "0 m".
    EXPECT_EQ(soutien::texte_de_cellule(t, 3, 4), QString());
    EXPECT_EQ(soutien::texte_de_cellule(t, 3, 3), QStringLiteral("Pointé, sans position"));
    EXPECT_EQ(essai::acces(b)._identifiant_du_rang(3), QStringLiteral("c4"));  // a read
    // The first cell of a row carries the slot's id under Qt::UserRole, even for c3, which has no
    // point on the map.
    EXPECT_EQ(t->item(2, 0)->data(Qt::UserRole).toString(), QStringLiteral("c3"));
}

// The check-in does have a position here. Without the school's own position the map still receives
// no point, and the slot is read from the table alone.
TEST(BlocTerrain, UneEcoleSansPositionCacheLaCarteEtRemplitLeTableau) {
    BlocTerrain b;
    b.resize(1200, 900);
    b.show();
    b.montrer(jour({creneau("c1", "en_cours", "en_classe", pointage(std::pair{5.3601, -4.0082}, std::nullopt))},
                   {{"en_classe", 1}, {"total", 1}}, false));
    EXPECT_TRUE(b.carte->isHidden());
    EXPECT_TRUE(b.carte->points().empty());
    EXPECT_TRUE(b.sous_titre->text().endsWith(
        QStringLiteral(" — l'école n'a pas de position : posez-la dans sa fiche pour voir l'enceinte")));
    ASSERT_EQ(b.tableau->rowCount(), 1);
    EXPECT_EQ(soutien::texte_de_cellule(b.tableau, 0, 1), QStringLiteral("M. Kouassi c1"));
}

TEST(BlocTerrain, UnPointCliqueChoisitSaLigneEtUneLigneEclaireSonPoint) {
    BlocTerrain b;
    b.resize(1200, 900);
    b.show();
    // The clicks below are aimed with the real geometry of the map and the table, so the window
    // has to be exposed first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    b.montrer(jour({creneau("c1", "en_cours", "en_classe", pointage(std::pair{5.3601, -4.0082}, 12)),
                    creneau("c2", "passe", "hors_zone", pointage(std::pair{5.3620, -4.0060}, 260)),
                    creneau("c3", "en_cours", "sans_position", pointage(std::nullopt, std::nullopt))},
                   {{"en_classe", 1}, {"hors_zone", 1}, {"total", 3}}));
    // Refilling moves neither the map nor the table.
    const auto centre = b.carte->centre();
    EXPECT_TRUE(b.carte->eclaire().isEmpty());
    EXPECT_TRUE(b.tableau->selectedItems().isEmpty());

    // A click on c2's point: its row chosen, the map centred on it.
    const QPoint ou = b.carte->point_de(5.3620, -4.0060).toPoint();
    // The click goes to the canvas inside the map, at the pixel point_de() gives for c2; both must
    // therefore use the same origin.
    QTest::mouseClick(b.carte->toile, Qt::LeftButton, {}, ou);
    // As many selected items as columns means one whole row is chosen, neither a single cell nor
    // several rows.
    ASSERT_EQ(b.tableau->selectedItems().size(), b.tableau->columnCount());
    EXPECT_EQ(b.tableau->selectedItems().first()->row(), 1);
    EXPECT_EQ(b.carte->eclaire(), QStringLiteral("c2"));
    // The centre must be c2's exact coordinates. The click was rounded to a whole pixel, so a
    // centre computed from the mouse position could be slightly off.
    EXPECT_DOUBLE_EQ(b.carte->centre().first, 5.3620);
    EXPECT_DOUBLE_EQ(b.carte->centre().second, -4.0060);

    // A click on c1's row lights c1 up and centres on it.
    const QPoint ligne0 = b.tableau->visualRect(b.tableau->model()->index(0, 1)).center();
    // visualRect() answers in viewport coordinates, so the click is sent to the viewport and not
    // to the table widget.
    QTest::mouseClick(b.tableau->viewport(), Qt::LeftButton, {}, ligne0);
    EXPECT_EQ(b.carte->eclaire(), QStringLiteral("c1"));
    EXPECT_DOUBLE_EQ(b.carte->centre().first, 5.3601);

    // The row without position leaves the map as it was.
    const auto avant = b.carte->centre();
    const QPoint ligne2 = b.tableau->visualRect(b.tableau->model()->index(2, 1)).center();
    QTest::mouseClick(b.tableau->viewport(), Qt::LeftButton, {}, ligne2);
    EXPECT_EQ(b.tableau->selectedItems().first()->row(), 2);
    // The selection has moved to the third row, but c1 stays lit because c3 has no point to take
    // its place.
    EXPECT_EQ(b.carte->eclaire(), QStringLiteral("c1"));
    EXPECT_EQ(b.carte->centre(), avant);

    // A new fill: nothing chosen, nothing lit, the view framed again as the first time.
    b.montrer(jour({creneau("c1", "en_cours", "en_classe", pointage(std::pair{5.3601, -4.0082}, 12)),
                    creneau("c2", "passe", "hors_zone", pointage(std::pair{5.3620, -4.0060}, 260)),
                    creneau("c3", "en_cours", "sans_position", pointage(std::nullopt, std::nullopt))},
                   {{"en_classe", 1}, {"hors_zone", 1}, {"total", 3}}));
    // The refill happens with the third row chosen and c1 lit, so both have to be cleared even
    // though the slots are the same as before.
    EXPECT_TRUE(b.tableau->selectedItems().isEmpty());
    // The map was centred on c1 just before, so equality with the first centre shows that the view
    // was framed anew.
    EXPECT_EQ(b.carte->centre(), centre);
}

TEST(BlocTerrain, CoteACoteDesMilleCentPixels) {
    BlocTerrain b;
    b.montrer(jour({creneau("c1", "en_cours", "en_classe", pointage(std::pair{5.3601, -4.0082}, 12))},
                   {{"en_classe", 1}, {"total", 1}}));
    b.resize(1100, 1000);
    b.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    EXPECT_EQ(b.rangee->direction(), QBoxLayout::LeftToRight);
    EXPECT_EQ(b.carte->geometry().top(), b.tableau->geometry().top());
    EXPECT_LT(b.carte->geometry().right(), b.tableau->geometry().left());
    // One pixel under 1100 is enough to stack the two, which puts 1100 itself on the side-by-side
    // side of the limit.
    b.resize(1099, 1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(b.rangee->direction(), QBoxLayout::TopToBottom);
    // The layout is activated by hand so that the geometries read below are those of the stacked
    // arrangement.
    b.layout()->activate();
    // QRect::bottom() is top + height - 1, hence the extra 1. A map at top 0 and 400 high has its
    // bottom at 399; a table starting at 418 then gives 418 - 399 - 1 = 18.
    EXPECT_EQ(b.tableau->geometry().top() - b.carte->geometry().bottom() - 1, 18);
    EXPECT_EQ(b.carte->height(), BlocTerrain::HAUTEUR);
    EXPECT_EQ(b.tableau->height(), BlocTerrain::HAUTEUR);
}

}  // namespace
