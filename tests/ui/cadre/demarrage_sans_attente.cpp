// CTest label: saisie_jamais_perdue
// A start on a workstation that holds a local copy and an unlock code, against a demo instance
// stopped with SIGSTOP (its port takes connections, nothing answers): the window shows the unlock
// screen without waiting for the instance, the code opens the workspace from the local copy while
// the instance is still silent, its status bar saying the link is lost, and a click on its menu
// made at once is acted on. The bounds only guard against a hang: the old start waited thirty
// seconds per question, twice before the window and once more after the code.
#include "soutien/clavier_souris.h"
#include "soutien/instance_arretee.h"
#include "soutien/poste_du_compte.h"
#include "ui/cadre/verrou.h"
#include "ui/kit/widgets.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

using essai::laisser_passer;
using soutien::Arret;

// Far under one question's read time (30 s), generous under load.
constexpr qint64 SANS_ATTENTE_MS = 20000;

bool attendre_que(const std::function<bool()>& condition, int ms) {
    QDeadlineTimer limite(ms);
    while (!condition()) {
        if (limite.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace

TEST(DemarrageSansAttente, UneInstanceMuetteNeRetientNiLaFenetreNiLEspaceNiUnClic) {
    soutien::InstanceDemo instance(essai::petite_ecole());
    essai::Poste poste(instance);
    poste.ouvrir_avec_un_code();
    if (HasFatalFailure()) return;
    poste.fenetre->close();
    poste.fenetre.reset();
    laisser_passer();

    const Arret arret(instance.pid());
    QElapsedTimer montre;
    montre.start();
    Fenetre& f = poste.ouvrir();
    const qint64 fenetre_ms = montre.elapsed();
    EXPECT_LT(fenetre_ms, SANS_ATTENTE_MS);
    EXPECT_TRUE(f.isVisible());
    ASSERT_NE(essai::page<ui::verrou::EcranVerrou>(f), nullptr) << poste.ce_que_dit_la_fenetre().toStdString();

    montre.restart();
    poste.taper(essai::CODE);
    ASSERT_TRUE(attendre_que([&] { return poste.espace() != nullptr; }, static_cast<int>(SANS_ATTENTE_MS)))
        << poste.ce_que_dit_la_fenetre().toStdString();
    EXPECT_LT(montre.elapsed(), SANS_ATTENTE_MS);
    espace::Espace& e = *poste.espace();
    // Opened from the local copy, the instance still stopped: the link is said lost.
    EXPECT_TRUE(e.barre->zone_liaison()->text().contains(QStringLiteral("Hors ligne")))
        << e.barre->zone_liaison()->text().toStdString();

    // A click on the menu made at once: the last group's first row that is not the screen shown.
    ASSERT_NE(e.rail, nullptr);
    ASSERT_FALSE(e.rail->cles().isEmpty());
    const QString avant = e.code_courant();
    QString voulu;
    for (const QString& cle : e.rail->cles()) {
        soutien::cliquer(e.rail->bouton(cle));
        QCoreApplication::processEvents();
        for (const QString& code : e.volet->codes_des_lignes)
            if (code != avant) {
                voulu = code;
                break;
            }
        if (!voulu.isEmpty()) break;
    }
    ASSERT_FALSE(voulu.isEmpty());
    const qsizetype rang = e.volet->codes_des_lignes.indexOf(voulu);
    QListWidgetItem* ligne = e.volet->liste->item(static_cast<int>(rang));
    e.volet->liste->scrollToItem(ligne);
    montre.restart();
    soutien::cliquer(e.volet->liste->viewport(), e.volet->liste->visualItemRect(ligne).center());
    EXPECT_TRUE(attendre_que([&] { return e.code_courant() == voulu; }, static_cast<int>(SANS_ATTENTE_MS)))
        << "affiché : " << e.code_courant().toStdString() << ", cliqué : " << voulu.toStdString();
    EXPECT_LT(montre.elapsed(), SANS_ATTENTE_MS);
}
