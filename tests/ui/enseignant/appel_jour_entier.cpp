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
        // year: « 14/01/20 » reads as 14 January 2020 before « 27 » comes.
        const QDate tape(depart.month() >= 8 ? depart.year() + 1 : depart.year(), 1, 14);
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
