// CTest label: agenda
// The week and day grid after a paint: where the blocks stand (`blocs`), side by side when they
// overlap, in class order when they start together; closed days; the current-time mark.
// The agenda's paints into a recorder and its geometry (_y, _police…) are read through the test's
// accessor: reads of what it draws, no gesture.
#include "outils.h"
#include "soutien/acces/enseignant.h"

#include <QTest>
#include <gtest/gtest.h>

using calendrier::Agenda;
using essai_agenda::lecon;
using kit_tests::Enregistreur;
using kit_tests::Trace;

namespace {

const QDate MARDI(2026, 12, 15);
const QDate MERCREDI(2026, 12, 16);

QString id_de(const calendrier::Bloc& b) { return QString::fromStdString((*b.creneau)["id"].get<std::string>()); }

QString id_de_json(const Json& c) { return QString::fromStdString(c["id"].get<std::string>()); }

QStringList ids(const Agenda& a) {
    QStringList l;
    for (const auto& b : a.blocs) l << id_de(b);
    return l;
}

// The first text drawn with its start inside `cadre`.
const Trace* texte_dans(Enregistreur& e, const QRectF& cadre) {
    for (const Trace& t : e.traces())
        if (t.genre == Trace::Texte && cadre.contains(t.origine)) return &t;
    return nullptr;
}

}  // namespace

TEST(Grille, BlocsCoteACoteDansUneColonneDe200) {
    // Day mode, 252 px: one column of 200 px from x = 52.
    Agenda agenda;
    const std::string jour = "2026-12-15";
    agenda.poser({lecon("a", "08:00", "10:00", jour), lecon("b", "09:00", "11:00", jour),
                  lecon("seul", "14:00", "15:00", jour), lecon("court", "16:00", "16:10", jour)},
                 "jour", MARDI);
    essai_agenda::peindre(agenda, 252);
    ASSERT_EQ(ids(agenda), (QStringList{"a", "b", "seul", "court"}));
    const QRectF a = agenda.blocs[0].cadre, b = agenda.blocs[1].cadre;
    EXPECT_DOUBLE_EQ(a.left(), 52 + 3);
    EXPECT_DOUBLE_EQ(b.left(), 52 + 100);
    EXPECT_DOUBLE_EQ(a.width(), 95);
    EXPECT_DOUBLE_EQ(b.width(), 95);
    EXPECT_DOUBLE_EQ(a.top(), essai::acces(agenda)._y(QTime(8, 0)) + 1);
    EXPECT_DOUBLE_EQ(a.height(), 2 * 56 - 2);
    const QRectF seul = agenda.blocs[2].cadre;
    EXPECT_DOUBLE_EQ(seul.left(), 55);
    EXPECT_DOUBLE_EQ(seul.width(), 192);
    EXPECT_DOUBLE_EQ(seul.height(), 54);
    // Ten minutes are 9.3 px of grid: the block keeps its 14 px.
    EXPECT_DOUBLE_EQ(agenda.blocs[3].cadre.height(), 14);
    // The block is the posed lesson itself.
    EXPECT_EQ(agenda.blocs[0].creneau, &agenda.creneaux[0]);

    // The two overlapping blocks take the narrow layout, the lone one the full layout.
    Enregistreur e(252, agenda.height());
    {
        QPainter p(&e);
        essai::acces(agenda)._peindre_grille(p, theme::Theme::actuel());
    }
    ASSERT_TRUE(texte_dans(e, a) && texte_dans(e, b) && texte_dans(e, seul));
    EXPECT_DOUBLE_EQ(texte_dans(e, a)->police.pointSizeF(), 7.5);
    EXPECT_DOUBLE_EQ(texte_dans(e, b)->police.pointSizeF(), 7.5);
    EXPECT_DOUBLE_EQ(texte_dans(e, seul)->police.pointSizeF(), 8.5);
}

TEST(Grille, DepartsEgauxDansLOrdreDesRangs) {
    Agenda agenda;
    agenda.rangs = {{"cl-b", 0}, {"cl-a", 1}};
    std::vector<Json> lecons;
    for (const char* id : {"a", "b", "c", "d", "e", "f", "g"})
        lecons.push_back(lecon(id, "08:00", "09:00", "", "mardi"));
    lecons[3]["classe_nom"] = "5e d";
    lecons[4]["classe_nom"] = "Z";
    lecons[5]["classe_nom"] = "Z";
    lecons[6].erase("classe_nom");  // compares as "None"
    agenda.poser(lecons, "semaine", MARDI);
    essai_agenda::peindre(agenda, 964);
    // Ranked classes first by rank, then the others by name, then as handed.
    EXPECT_EQ(ids(agenda), (QStringList{"b", "a", "d", "c", "g", "e", "f"}));
    // Seven tracks of one group, in that order, over Tuesday's column.
    const double colonne = 52 + 152;
    for (std::size_t k = 0; k < agenda.blocs.size(); ++k)
        EXPECT_NEAR(agenda.blocs[k].cadre.left(), colonne + 3 + k * (146.0 / 7), 1e-9) << k;
}

TEST(Grille, JourFermeSansBlocEtHeuresIllisiblesLaissees) {
    Agenda agenda;
    agenda.poser({lecon("mardi", "08:00", "09:00", "", "mardi"), lecon("mercredi", "08:00", "09:00", "", "mercredi"),
                  lecon("ajout", "10:00", "11:00", "2026-12-16"), lecon("illisible", "8h30", "09:30", "", "mardi"),
                  lecon("fin-illisible", "09:00", "25:00", "2026-12-15")},
                 "semaine", MARDI, {essai_agenda::conge("Journée pédagogique", "2026-12-16", "2026-12-16")});
    essai_agenda::peindre(agenda, 964);
    EXPECT_EQ(ids(agenda), QStringList{"mardi"});
    // A click on Wednesday's lesson finds nothing; one on Tuesday's chooses it.
    QStringList choisis;
    QObject::connect(&agenda, &Agenda::choisi, &agenda, [&](const Json& c) { choisis << id_de_json(c); });
    const int huit_et_demie = static_cast<int>(essai::acces(agenda)._y(QTime(8, 30)));
    QTest::mouseClick(&agenda, Qt::LeftButton, Qt::NoModifier, QPoint(52 + 2 * 152 + 20, huit_et_demie));
    EXPECT_TRUE(choisis.isEmpty());
    QTest::mouseClick(&agenda, Qt::LeftButton, Qt::NoModifier, QPoint(52 + 152 + 20, huit_et_demie));
    EXPECT_EQ(choisis, QStringList{"mardi"});

    // The holiday's name in a label centred in Wednesday's column.
    Enregistreur e(964, agenda.height());
    {
        QPainter p(&e);
        essai::acces(agenda)._peindre_grille(p, theme::Theme::actuel());
    }
    const QStringList t = essai_agenda::textes(e);
    EXPECT_TRUE(t.join(' ').contains("Journée pédagogique")) << t.join('|').toStdString();

    // The month view leaves the unreadable lessons out as well.
    agenda.poser(agenda.creneaux, "mois", MARDI);
    essai_agenda::peindre(agenda, 700);
    EXPECT_FALSE(ids(agenda).contains("illisible"));
    EXPECT_FALSE(ids(agenda).contains("fin-illisible"));
    EXPECT_TRUE(ids(agenda).contains("mardi"));
}

TEST(Grille, HeureCouranteSeulementDansLesHeures) {
    struct Cas {
        QDate jour;
        QTime heure;
        bool trace;
    };
    const std::vector<Cas> cas = {
        {MERCREDI, QTime(10, 30), true}, {MERCREDI, QTime(17, 59), true}, {MERCREDI, QTime(18, 20), false},
        {MERCREDI, QTime(6, 59), false}, {MERCREDI, QTime(7, 0), true},   {QDate(2026, 12, 23), QTime(10, 30), false},
    };
    for (const Cas& c : cas) {
        soutien::HorlogeFactice horloge(essai_agenda::instant(c.jour, c.heure));
        Agenda agenda(nullptr, &horloge);
        agenda.poser({}, "semaine", MARDI);
        agenda.resize(964, 650);
        Enregistreur e(964, 650);
        {
            QPainter p(&e);
            essai::acces(agenda)._peindre_grille(p, theme::Theme::actuel());
        }
        std::vector<QRectF> points;
        for (const Trace& t : e.traces())
            if (t.genre == Trace::Ellipse) points.push_back(t.cadre);
        const std::string nom = (c.jour.toString(Qt::ISODate) + " " + c.heure.toString()).toStdString();
        if (!c.trace) {
            EXPECT_TRUE(points.empty()) << nom;
            continue;
        }
        ASSERT_EQ(points.size(), 1u) << nom;
        const double y = 34 + (c.heure.hour() + c.heure.minute() / 60.0 - 7) * 56;
        EXPECT_NEAR(points[0].center().x(), 52 + 2 * 152, 1e-6) << nom;
        EXPECT_NEAR(points[0].center().y(), y, 1e-6) << nom;
        EXPECT_NEAR(points[0].width(), 8, 1e-6) << nom;
    }
}
