// CTest label: le_maitre_et_sa_classe
// The day of « Appel » typed key by key, as a person types it, against the demo instance signed in
// as its teacher: while the keys pass through other days (« 14/01/20 » is a whole date of 2020),
// no roll call is read, neither by the window nor on screen; the day typed is read once whole, on
// Return, on leaving the field by Tab, or after a pause, and it is the day typed; online, and with
// the server held still and the status bar saying « Hors ligne », from what the workstation has.
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/instance_arretee.h"
#include "temoin_d_echanges.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/appel.h"
#include "ui/kit/gestes_champs.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using parcours::attendre;
using Poste = parcours::PosteEnseignant;

enum class Fin { entree, tabulation, pause };

struct Cas {
    Fin fin;
    bool hors_ligne;
    const char* nom;
};

bool hors_ligne(const espace::Espace& e) { return e.barre->texte().contains(QStringLiteral("Hors ligne")); }

QString sous_titre(const appel::EcranAppel& e) { return e.entete->sous_titre->text(); }

}  // namespace

TEST(AppelJourEntier, LeJourEstLuUneFoisEntierCommeIlEstTape) {
    const Cas cas[] = {{Fin::entree, false, "Entrée"},
                       {Fin::tabulation, false, "Tab"},
                       {Fin::pause, false, "pause"},
                       {Fin::entree, true, "Entrée hors ligne"},
                       {Fin::pause, true, "pause hors ligne"}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        temoin_d_echanges::Temoin temoin;
        Poste p;
        p.espace->resize(1366, 768);
        ASSERT_TRUE(parcours::ouvrir_le_code(*p.espace, QStringLiteral("appel")));
        auto* ecran = qobject_cast<appel::EcranAppel*>(p.espace->pages->currentWidget());
        ASSERT_NE(ecran, nullptr);
        ASSERT_TRUE(attendre([&] { return ecran->classe().has_value() && !sous_titre(*ecran).isEmpty(); }));
        const QString classe = ecran->classe()->libelle();
        const QDate depart = ecran->choix_jour->date();

        // A day of the open year's second half whose keys pass through a whole date of another
        // year: « 14/01/20 » reads as 14 January 2020 before « 27 » comes (the 13th when today is
        // the 14th).
        const int annee_tapee = depart.month() >= 8 ? depart.year() + 1 : depart.year();
        const QDate tape(annee_tapee, 1, QDate(annee_tapee, 1, 14) == depart ? 13 : 14);
        ASSERT_NE(tape, depart);
        const QString touches = tape.toString(QStringLiteral("dd/MM/yyyy"));
        const QString lisible = classe + QStringLiteral(" · ") + touches;

        std::optional<soutien::Arret> arret;
        if (c.hors_ligne) {
            arret.emplace(p.instance.pid());
            ASSERT_TRUE(attendre([&] { return hors_ligne(*p.espace); }, 60000))
                << p.espace->barre->texte().toStdString();
        }
        const QString avant = sous_titre(*ecran);
        ASSERT_FALSE(avant.contains(touches)) << avant.toStdString();
        temoin.remettre();

        // The keys, one by one: no read on the way, whatever the field shows meanwhile.
        QLineEdit* ligne = ecran->choix_jour->findChild<QLineEdit*>();
        ASSERT_NE(ligne, nullptr);
        QTest::mouseClick(ligne, Qt::LeftButton, Qt::NoModifier, QPoint(8, ligne->height() / 2));
        ASSERT_EQ(QApplication::focusWidget(), ecran->choix_jour);
        for (const QChar t : touches) {
            QTest::keyClick(QApplication::focusWidget(), t.toLatin1());
            EXPECT_EQ(sous_titre(*ecran), avant) << "after « " << QString(t).toStdString() << " »";
            EXPECT_EQ(temoin.echanges(), 0) << "after « " << QString(t).toStdString() << " »";
        }
        EXPECT_EQ(ecran->choix_jour->date(), tape);
        EXPECT_EQ(sous_titre(*ecran), avant);

        // The typing ends: the day typed is read, and it alone.
        switch (c.fin) {
        case Fin::entree: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); break;
        case Fin::tabulation: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); break;
        case Fin::pause: break;
        }
        if (c.fin != Fin::pause) {
            EXPECT_TRUE(sous_titre(*ecran).startsWith(lisible)) << sous_titre(*ecran).toStdString();
        }
        ASSERT_TRUE(
            attendre([&] { return sous_titre(*ecran).startsWith(lisible); }, gestes_champs::PAUSE_DE_FRAPPE_MS * 20))
            << sous_titre(*ecran).toStdString();
        EXPECT_EQ(ecran->jour(), tape.toString(Qt::ISODate));
        if (c.hors_ligne) {
            EXPECT_EQ(temoin.echanges(), 0);
        } else {
            EXPECT_GE(temoin.echanges(), 1);
        }
        if (c.hors_ligne) {
            EXPECT_TRUE(sous_titre(*ecran).contains(QStringLiteral("sans réseau"))) << sous_titre(*ecran).toStdString();
        }
        // Nothing more is read once the pause has passed.
        const int lues = temoin.echanges();
        QTest::qWait(gestes_champs::PAUSE_DE_FRAPPE_MS * 2);
        EXPECT_EQ(temoin.echanges(), lues);
        EXPECT_TRUE(sous_titre(*ecran).startsWith(lisible)) << sous_titre(*ecran).toStdString();
    }
}

// The day's arrows go from day to day across months, by key and by wheel, within the field's
// bounds; the month's arrows keep turning the month.
TEST(AppelJourEntier, LesFlechesDuJourPassentDUnMoisALAutre) {
    struct Pas {
        QDate depart;
        int section;  // 0 the day, 1 the month
        Qt::Key touche;
        QDate attendu;
    };
    const Pas pas[] = {
        {QDate(2027, 3, 1), 0, Qt::Key_Down, QDate(2027, 2, 28)},
        {QDate(2024, 3, 1), 0, Qt::Key_Down, QDate(2024, 2, 29)},
        {QDate(2026, 12, 31), 0, Qt::Key_Up, QDate(2027, 1, 1)},
        {QDate(2027, 1, 1), 0, Qt::Key_Down, QDate(2026, 12, 31)},
        {QDate(2027, 1, 15), 0, Qt::Key_Down, QDate(2027, 1, 14)},
        {QDate(2027, 3, 15), 1, Qt::Key_Down, QDate(2027, 2, 15)},
    };
    for (const Pas& p : pas) {
        SCOPED_TRACE(p.depart.toString(Qt::ISODate).toStdString());
        gestes_champs::ChampDuJour champ(p.depart);
        champ.setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        gestes_champs::saisir_apres_un_clic(&champ);
        champ.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&champ));
        QLineEdit* ligne = champ.findChild<QLineEdit*>();
        ASSERT_NE(ligne, nullptr);
        // A click readies the day; a second, on the month's digits, the month.
        QTest::mouseClick(ligne, Qt::LeftButton, Qt::NoModifier, QPoint(4, ligne->height() / 2));
        if (p.section == 1) {
            const int x = ligne->fontMetrics().horizontalAdvance(QStringLiteral("01/0"));
            QTest::mouseClick(ligne, Qt::LeftButton, Qt::NoModifier, QPoint(x, ligne->height() / 2));
        }
        ASSERT_EQ(champ.currentSectionIndex(), p.section);
        QTest::keyClick(&champ, p.touche);
        EXPECT_EQ(champ.date(), p.attendu);
        EXPECT_EQ(champ.currentSectionIndex(), p.section);
    }

    // Bounds hold; the wheel steps as the keys do once the field has the keyboard.
    gestes_champs::ChampDuJour champ(QDate(2027, 3, 1));
    champ.setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    champ.setDateRange(QDate(2027, 3, 1), QDate(2027, 3, 2));
    gestes_champs::saisir_apres_un_clic(&champ);
    champ.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&champ));
    QLineEdit* ligne = champ.findChild<QLineEdit*>();
    QTest::mouseClick(ligne, Qt::LeftButton, Qt::NoModifier, QPoint(4, ligne->height() / 2));
    QTest::keyClick(&champ, Qt::Key_Down);
    EXPECT_EQ(champ.date(), QDate(2027, 3, 1));
    const QPoint milieu = ligne->rect().center();
    QWheelEvent molette(milieu, ligne->mapToGlobal(milieu), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
    QApplication::sendEvent(&champ, &molette);
    EXPECT_EQ(champ.date(), QDate(2027, 3, 2));
    QTest::keyClick(&champ, Qt::Key_Up);
    EXPECT_EQ(champ.date(), QDate(2027, 3, 2));
}
