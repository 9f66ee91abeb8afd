// CTest label: grande_ecole_suite
// The whole school's timetable keeps the weeks it has unfolded: a move with "▶" or "◀" unfolds
// only the week it reaches when that week is new, none when it was seen, a month only its weeks
// not seen yet; what it shows is still exactly the lessons of the period unfolded afresh. A
// change of who is viewed unfolds again. The legend keeps its rows over a week move that keeps
// its classes and hours.
#include "api/annees.h"
#include "api/client.h"
#include "regles/emploi/occurrences.h"
#include "socle/valeurs.h"
#include "soutien/acces/enseignant.h"
#include "soutien/instance_demo.h"
#include "soutien/jours_de_classe.h"
#include "soutien/ressource_sur_miroir.h"
#include "soutien/selecteur_clavier.h"
#include "synchro/synchro.h"
#include "ui/enseignant/calendrier.h"
#include "ui/enseignant/emploi.h"
#include "ui/kit/selecteur.h"

#include "emploi_de_toute_l_ecole.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <set>

namespace {

// The lessons of the screen's period unfolded in one go from its slots, as for a first view.
std::vector<Json> a_neuf(emploi::EcranEmploiDuTemps& e, miroir::Miroir& m, const QStringList& annees) {
    QSet<QString> classes;
    for (const Json& c : e.lignes) classes.insert(valeurs::texte_de(c, "classe"));
    for (const Json& c : m.lister("classes", {}, Json(), {}, std::nullopt, annees))
        classes.insert(valeurs::texte_de(c, "id"));
    std::vector<Json> changements;
    for (const Json& ch : m.lister("changements-edt"))
        if (classes.contains(valeurs::texte_de(ch, "classe"))) changements.push_back(ch);
    QSet<QString> portee;
    for (const Json& c : e.lignes) portee.insert(valeurs::texte_de(c, "classe"));
    for (const Json& ch : changements) portee.insert(valeurs::texte_de(ch, "classe"));
    const auto [debut, fin] = occurrences::bornes(e.mode, e.reference, calendrier::JOURS_MONTRES + 1);
    return occurrences::occurrences(e.lignes, changements, debut, fin, QStringList(portee.begin(), portee.end()), {},
                                    true, e.lignes);
}

using essai_emploi::bouton_du_mode;

}  // namespace

TEST(EmploiSemaines, UnDeplacementNeDeplieQueLaSemaineAtteinte) {
    essai_emploi::EmploiDeTouteLEcole ecole;
    ASSERT_NO_FATAL_FAILURE(ecole.ouvrir());
    emploi::EcranEmploiDuTemps& e = *ecole.ecran;
    essai_ressource::Banc& banc = ecole.banc;
    api::client::ClientApi& client = ecole.client;
    // Everybody, by the week.
    soutien::prendre(essai::acces(e)._choix_classe(), 0, &e);
    QTest::mouseClick(bouton_du_mode(e, "semaine"), Qt::LeftButton);
    ASSERT_TRUE(e.agenda->teinte_par == "classe");
    ASSERT_FALSE(e.agenda->creneaux.empty());

    std::set<QDate> vues;  // the Mondays unfolded since the view last changed
    const auto lundis = [&] {
        std::set<QDate> l;
        const auto [debut, fin] = occurrences::bornes(e.mode, e.reference, calendrier::JOURS_MONTRES + 1);
        for (QDate d = occurrences::lundi_de(debut); d <= fin; d = d.addDays(7)) l.insert(d);
        return l;
    };
    vues = lundis();
    struct Pas {
        const char* quoi;
        QPushButton* bouton;
        int neuves;  // weeks the step unfolds; -1: those of its period not seen yet
    };
    const std::vector<Pas> pas = {
        {"▶ une semaine neuve", e.bouton_suivant, 1},
        {"▶ encore une", e.bouton_suivant, 1},
        {"◀ une semaine vue", e.bouton_precedent, 0},
        {"◀ la première", e.bouton_precedent, 0},
        {"◀ une semaine neuve avant", e.bouton_precedent, 1},
        {"Aujourd'hui", e.bouton_aujourdhui, 0},
        {"Mois", bouton_du_mode(e, "mois"), -1},
        {"▶ le mois suivant", e.bouton_suivant, -1},
        {"◀ le mois vu", e.bouton_precedent, 0},
        {"Semaine", bouton_du_mode(e, "semaine"), 0},
    };
    for (const Pas& p : pas) {
        SCOPED_TRACE(p.quoi);
        ASSERT_TRUE(p.bouton);
        const int avant = e.semaines_depliees;
        const int redessins = e.redessins;
        QTest::mouseClick(p.bouton, Qt::LeftButton);
        const std::set<QDate> periode = lundis();
        int attendues = p.neuves;
        if (attendues < 0) {
            attendues = 0;
            for (const QDate& d : periode) attendues += vues.count(d) ? 0 : 1;
        }
        EXPECT_EQ(e.redessins, redessins + 1);
        EXPECT_EQ(e.semaines_depliees - avant, attendues);
        vues.insert(periode.begin(), periode.end());
        // The lessons shown are those of the period unfolded afresh, in the same order.
        EXPECT_EQ(e.agenda->creneaux, a_neuf(e, *banc.miroir, client.annee->ids));
    }

    // Who is viewed changes: the kept weeks were those of everybody, the class's week is unfolded.
    const int avant = e.semaines_depliees;
    soutien::prendre(essai::acces(e)._choix_classe(), 1, &e);
    EXPECT_EQ(e.semaines_depliees - avant, 1);
    const QString classe = essai::acces(e)._filtre().at("classe");
    for (const Json& c : e.agenda->creneaux) EXPECT_EQ(valeurs::texte_de(c, "classe"), classe);
}

TEST(EmploiSemaines, LaLegendeDeToutesLesClassesResteBornee) {
    // Forty classes of one level, a lesson each: the legend lists them all but stays a few lines
    // tall, the rest reached by scrolling.
    essai_ressource::Banc banc;
    api::client::ClientApi client(QStringLiteral("http://127.0.0.1:9/api/v1"));
    const QDate mercredi(2027, 1, 13);
    soutien::HorlogeFactice horloge(QDateTime(mercredi, QTime(10, 0)).toMSecsSinceEpoch());
    emploi::poser_l_horloge(&horloge);
    std::vector<Json> classes, creneaux;
    for (int i = 0; i < 40; ++i) {
        const std::string id = "c" + std::to_string(i), nom = "6e classe numéro " + std::to_string(i);
        classes.push_back(Json{{"id", id}, {"nom", nom}, {"niveau", "n6"}, {"ecole", "E1"}});
        creneaux.push_back(Json{{"id", "s" + std::to_string(i)},
                                {"classe", id},
                                {"classe_nom", nom},
                                {"jour", "lundi"},
                                {"heure_debut", "08:00"},
                                {"heure_fin", "09:00"},
                                {"ecole", "E1"}});
    }
    banc.miroir->poser("niveaux", std::vector<Json>{Json{{"id", "n6"}, {"nom", "6e"}, {"ordre", 1}}});
    banc.miroir->poser("classes", classes);
    banc.miroir->poser("creneaux", creneaux);
    emploi::EcranEmploiDuTemps e(&client, nullptr, nullptr);
    e.miroir = banc.miroir.get();
    e.resize(1280, 800);
    e.show();
    e.charger();
    soutien::prendre(essai::acces(e)._choix_classe(), 0, &e);
    ASSERT_EQ(e.legende->groupes.size(), 1u);
    EXPECT_EQ(e.legende->groupes.front().entrees.size(), 40u);
    auto* defilement = e.legende->findChild<QScrollArea*>();
    ASSERT_TRUE(defilement);
    const int ligne = e.legende->fontMetrics().lineSpacing();
    // The page laid out as the event loop lays it, in passes (a busy machine runs them late).
    for (int i = 0; i < 500 && (e.legende->height() <= ligne || defilement->verticalScrollBar()->maximum() == 0); ++i)
        QTest::qWait(10);
    EXPECT_LE(e.legende->height(), (calendrier::LIGNES_DE_LEGENDE + 1) * ligne);
    EXPECT_GT(e.legende->height(), ligne);
    // The rows are taller than the room: the legend scrolls, and the agenda begins right below it.
    EXPECT_GT(defilement->widget()->height(), defilement->viewport()->height());
    EXPECT_GT(defilement->verticalScrollBar()->maximum(), 0);

    // The next week holds the same classes and hours: "▶" keeps the legend's rows as they are
    // (their rich text laid out again was most of a whole school's redraw); the view of one
    // class, tinted by subject, lays new ones.
    const auto rangees = [&] {
        QList<QPointer<QLabel>> l;
        for (QLabel* r : defilement->widget()->findChildren<QLabel*>())
            if (!r->isHidden()) l << r;
        return l;
    };
    const QList<QPointer<QLabel>> avant = rangees();
    ASSERT_EQ(avant.size(), 2);  // the level's title and its entries
    const auto groupes = e.legende->groupes;
    QTest::mouseClick(e.bouton_suivant, Qt::LeftButton);
    ASSERT_EQ(e.reference, mercredi.addDays(7));
    EXPECT_EQ(e.legende->groupes, groupes);
    EXPECT_EQ(rangees(), avant);
    soutien::prendre(essai::acces(e)._choix_classe(), 1, &e);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(e.legende->groupes, groupes);
    for (const QPointer<QLabel>& r : avant) EXPECT_TRUE(r.isNull());
    EXPECT_FALSE(rangees().isEmpty());
    emploi::poser_l_horloge(nullptr);
}
