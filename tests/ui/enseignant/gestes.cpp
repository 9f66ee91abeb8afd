// CTest label: agenda_suite
// The agenda's gestures and right-click menu, read through its signals: a press chooses, a
// single click on a dated lesson waits out the double-click delay, a double click opens or
// creates, and the menu offers what fits the point under the mouse.
#include "outils.h"
#include "soutien/acces/enseignant.h"
#include "soutien/clavier_souris.h"
#include "ui/kit/widgets.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>

using calendrier::Agenda;
using essai_agenda::lecon;

namespace {

// Monday, January 12, 2026.
const QDate LUNDI(2026, 1, 12);

void souris(Agenda& a, QEvent::Type genre, const QPointF& point, Qt::MouseButton bouton = Qt::LeftButton) {
    QMouseEvent e(genre, point, a.mapToGlobal(point), bouton, bouton, Qt::NoModifier);
    QCoreApplication::sendEvent(&a, &e);
}

void appuyer(Agenda& a, const QPointF& p, Qt::MouseButton b = Qt::LeftButton) {
    souris(a, QEvent::MouseButtonPress, p, b);
    souris(a, QEvent::MouseButtonRelease, p, b);
}

// A press, then the double click as a platform delivers it.
void double_clic(Agenda& a, const QPointF& p, Qt::MouseButton b = Qt::LeftButton) {
    appuyer(a, p, b);
    souris(a, QEvent::MouseButtonDblClick, p, b);
    souris(a, QEvent::MouseButtonRelease, p, b);
}

std::string id(const QVariant& v) { return v.value<Json>()["id"].get<std::string>(); }

// A week agenda 964 px wide: Monday's column from x 52 to 204.
struct Semaine {
    Agenda agenda;
    explicit Semaine(std::vector<Json> lecons, const QString& mode = QStringLiteral("semaine")) {
        essai::acces(agenda)._clic()->setInterval(40);
        agenda.poser(std::move(lecons), mode, LUNDI);
        essai_agenda::peindre(agenda, 964);
    }
    QPointF centre(const std::string& nom) const {
        for (const auto& b : agenda.blocs)
            if ((*b.creneau)["id"] == nom) return b.cadre.center();
        ADD_FAILURE() << nom;
        return {};
    }
    QStringList menu(const QPointF& p) {
        widgets::MenuContextuel* m = agenda.menu_pour(p);
        QStringList l = m ? m->libelles() : QStringList();
        delete m;
        return l;
    }
};

Json date_et_creneau(const std::string& nom, const std::string& debut, const std::string& fin, const std::string& date,
                     const std::string& creneau) {
    Json c = lecon(nom, debut, fin, date);
    c["creneau"] = creneau;
    return c;
}

}  // namespace

TEST(Gestes, AppuiEtClicSimple) {
    Semaine s({date_et_creneau("daté", "08:00", "10:00", "2026-01-12", "cr-1"),
               lecon("hebdo", "10:00", "11:00", "", "mardi")});
    Agenda& a = s.agenda;
    QSignalSpy choisis(&a, &Agenda::choisi), touches(&a, &Agenda::touche), ouvres(&a, &Agenda::ouvre);
    appuyer(a, s.centre("daté"));
    ASSERT_EQ(choisis.count(), 1);
    EXPECT_EQ(id(choisis.at(0).at(0)), "daté");
    EXPECT_EQ(a.courant, "daté");
    EXPECT_EQ(a.date_courante, "2026-01-12");
    EXPECT_EQ(touches.count(), 0);
    ASSERT_TRUE(touches.wait(20000));
    EXPECT_EQ(id(touches.at(0).at(0)), "daté");
    EXPECT_FALSE(essai::acces(a)._touche());

    // A weekly slot never leads to `touche`; its press clears the chosen date.
    appuyer(a, s.centre("hebdo"));
    EXPECT_EQ(a.courant, "hebdo");
    EXPECT_EQ(a.date_courante, "");
    EXPECT_FALSE(touches.wait(150));
    EXPECT_EQ(touches.count(), 1);
    EXPECT_EQ(ouvres.count(), 0);

    // Empty space and another button choose nothing.
    appuyer(a, QPointF(700, 600));
    appuyer(a, s.centre("daté"), Qt::RightButton);
    EXPECT_EQ(choisis.count(), 2);
}

TEST(Gestes, AttenteDUnClicSimple) {
    Semaine s({date_et_creneau("a", "08:00", "09:00", "2026-01-12", "cr-1"),
               date_et_creneau("b", "08:00", "09:00", "2026-01-13", "cr-2"),
               lecon("hebdo", "10:00", "11:00", "", "lundi")});
    Agenda& a = s.agenda;
    QSignalSpy touches(&a, &Agenda::touche);
    // A second dated lesson replaces the first; an undated one or empty space leaves it waiting.
    appuyer(a, s.centre("a"));
    appuyer(a, s.centre("b"));
    appuyer(a, s.centre("hebdo"));
    appuyer(a, QPointF(700, 600));
    ASSERT_TRUE(touches.wait(20000));
    EXPECT_FALSE(touches.wait(150));
    ASSERT_EQ(touches.count(), 1);
    EXPECT_EQ(id(touches.at(0).at(0)), "b");
}

TEST(Gestes, DoubleClic) {
    Semaine s(std::vector<Json>{date_et_creneau("daté", "08:00", "10:00", "2026-01-12", "cr-1")});
    Agenda& a = s.agenda;
    QSignalSpy choisis(&a, &Agenda::choisi), touches(&a, &Agenda::touche), ouvres(&a, &Agenda::ouvre),
        crees(&a, &Agenda::cree);
    double_clic(a, s.centre("daté"));
    EXPECT_EQ(choisis.count(), 1);
    ASSERT_EQ(ouvres.count(), 1);
    EXPECT_EQ(id(ouvres.at(0).at(0)), "daté");
    EXPECT_FALSE(touches.wait(200));

    // The right button opens as well.
    souris(a, QEvent::MouseButtonDblClick, s.centre("daté"), Qt::RightButton);
    EXPECT_EQ(ouvres.count(), 2);

    // An empty cell of the week: Tuesday at 09:00.
    double_clic(a, QPointF(300, 200));
    ASSERT_EQ(crees.count(), 1);
    EXPECT_EQ(crees.at(0).at(0).toString(), "mardi");
    EXPECT_EQ(crees.at(0).at(1).toString(), "09:00");
    // The hour column, the header and below the last cell: nothing.
    double_clic(a, QPointF(30, 200));
    double_clic(a, QPointF(300, 20));
    EXPECT_EQ(crees.count(), 1);

    // Empty space of the month: nothing either.
    a.poser(a.creneaux, "mois", LUNDI);
    essai_agenda::peindre(a, 700);
    double_clic(a, QPointF(650, 500));
    EXPECT_EQ(crees.count(), 1);
    EXPECT_EQ(ouvres.count(), 2);
    EXPECT_EQ(touches.count(), 0);
}

TEST(Gestes, MenuContextuel) {
    Json ajoute = date_et_creneau("ajout", "14:00", "15:00", "2026-01-12", "");
    ajoute["statut"] = "ajoute";
    Json annule = date_et_creneau("annulé", "11:00", "12:00", "2026-01-12", "cr-9");
    annule["statut"] = "annule";
    Semaine s({date_et_creneau("daté", "08:00", "10:00", "2026-01-12", "cr-1"), ajoute, annule,
               lecon("hebdo", "08:00", "10:00", "", "mardi")});
    // A block whose lesson's date does not read, over Wednesday 14 at 09:00.
    const Json mauvaise = lecon("mauvaise-date", "08:00", "10:00", "2026-13-45");
    s.agenda.blocs.push_back({&mauvaise, QRectF(52 + 2 * 152 + 3, 91, 140, 110)});
    const QStringList cours = {QString::fromUtf8("Changer ce cours le 12 janvier…"),
                               QString::fromUtf8("Modifier le créneau, toutes les semaines…")};
    EXPECT_EQ(s.menu(s.centre("daté")), cours);
    EXPECT_EQ(s.menu(s.centre("annulé")), cours);
    EXPECT_EQ(s.menu(s.centre("ajout")), QStringList{cours[0]});
    // An empty cell: Monday at 16:00 (the 12th).
    const QPointF vide(100, 34 + 9 * 56 + 10);
    const QStringList cellule = {QString::fromUtf8("Un cours le 12 janvier seulement…"),
                                 QString::fromUtf8("Un créneau chaque lundi…")};
    EXPECT_EQ(s.menu(vide), cellule);
    // A weekly-template lesson offers its cell (Tuesday 13th); so does a date that does not read.
    EXPECT_EQ(s.menu(s.centre("hebdo")), (QStringList{QString::fromUtf8("Un cours le 13 janvier seulement…"),
                                                      QString::fromUtf8("Un créneau chaque mardi…")}));
    EXPECT_EQ(s.menu(QPointF(52 + 2 * 152 + 70, 150)),
              (QStringList{QString::fromUtf8("Un cours le 14 janvier seulement…"),
                           QString::fromUtf8("Un créneau chaque mercredi…")}));
    EXPECT_TRUE(s.menu(QPointF(20, 200)).isEmpty());

    // Choosing an entry emits its signal.
    Agenda& a = s.agenda;
    QSignalSpy touches(&a, &Agenda::touche), ouvres(&a, &Agenda::ouvre), crees(&a, &Agenda::cree),
        ajouts(&a, &Agenda::ajoute);
    // Each entry taken from a menu of its own, opened where the right click is, by the arrows and
    // Return.
    const auto prendre = [&a](const QPointF& ou, const QString& debut) {
        std::unique_ptr<widgets::MenuContextuel> m(a.menu_pour(ou));
        ASSERT_TRUE(m && m->entree(debut));
        ASSERT_TRUE(soutien::prendre_dans_le_menu(m.get(), m->entree(debut), a.mapToGlobal(ou.toPoint())));
    };
    prendre(s.centre("daté"), QStringLiteral("Changer"));
    prendre(s.centre("daté"), QStringLiteral("Modifier"));
    ASSERT_EQ(touches.count(), 1);
    ASSERT_EQ(ouvres.count(), 1);
    EXPECT_EQ(id(touches.at(0).at(0)), "daté");
    EXPECT_EQ(id(ouvres.at(0).at(0)), "daté");
    prendre(vide, QStringLiteral("Un cours"));
    prendre(vide, QString::fromUtf8("Un créneau"));
    ASSERT_EQ(ajouts.count(), 1);
    EXPECT_EQ(ajouts.at(0).at(0).toString(), "2026-01-12");
    EXPECT_EQ(ajouts.at(0).at(1).toString(), "16:00");
    ASSERT_EQ(crees.count(), 1);
    EXPECT_EQ(crees.at(0).at(0).toString(), "lundi");
    EXPECT_EQ(crees.at(0).at(1).toString(), "16:00");

    // The right click builds the same menu without waiting for a choice.
    QContextMenuEvent clic(QContextMenuEvent::Mouse, vide.toPoint(), a.mapToGlobal(vide.toPoint()));
    QCoreApplication::sendEvent(&a, &clic);
    ASSERT_TRUE(a.dernier_menu);
    EXPECT_EQ(a.dernier_menu->libelles(), cellule);
    EXPECT_EQ(ajouts.count(), 1);

    // Without the right to write: no menu at all.
    a.ecriture = false;
    EXPECT_FALSE(a.menu_pour(s.centre("daté")));
    EXPECT_FALSE(a.menu_pour(vide));
    QCoreApplication::sendEvent(&a, &clic);
    EXPECT_FALSE(a.dernier_menu);
}

TEST(Gestes, MenuDuMois) {
    Semaine s({date_et_creneau("daté", "08:00", "10:00", "2026-01-12", "cr-1"),
               lecon("hebdo", "08:00", "10:00", "", "mardi")},
              QStringLiteral("mois"));
    EXPECT_EQ(s.menu(s.centre("daté")).value(0), QString::fromUtf8("Changer ce cours le 12 janvier…"));
    // A weekly-template line and empty space of the month: no cell, no menu.
    EXPECT_TRUE(s.menu(s.centre("hebdo")).isEmpty());
    EXPECT_TRUE(s.menu(QPointF(650, 500)).isEmpty());
}
