// CTest label: saisie_jamais_perdue
// A start on a workstation that holds a local copy and an unlock code, against a demo instance
// stopped with SIGSTOP (its port takes connections, nothing answers): the window shows the unlock
// screen without waiting for the instance, the code opens the workspace from the local copy while
// the instance is still silent, its status bar saying the link is lost, and a click on its menu
// made at once is acted on; the real program started on such a folder shows its window, and a
// second start during the instance's silence brings that shown window forward. The bounds only
// guard against a hang: a start that waits for the instance takes thirty seconds per question,
// twice before the window and once more after the code.
#include "soutien/clavier_souris.h"
#include "soutien/enfant.h"
#include "soutien/instance_arretee.h"
#include "soutien/poste_du_compte.h"
#include "ui/cadre/verrou.h"
#include "ui/kit/widgets.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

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

// A workstation's folder: a local copy of the account, its unlock code and its configuration,
// left by a window signed in once and closed.
void preparer_le_dossier(soutien::InstanceDemo& instance, const QString& cible) {
    essai::Poste poste(instance);
    poste.ouvrir_avec_un_code();
    if (::testing::Test::HasFatalFailure()) return;
    poste.fenetre->close();
    poste.fenetre.reset();
    laisser_passer();
    const QDir source(poste.dossier.chemin());
    QDirIterator it(source.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString chemin = it.next();
        const QString destination = cible + QLatin1Char('/') + source.relativeFilePath(chemin);
        QDir().mkpath(QFileInfo(destination).absolutePath());
        ASSERT_TRUE(QFile::copy(chemin, destination)) << chemin.toStdString();
    }
}

int occurrences(const QString& texte, const QString& motif) { return static_cast<int>(texte.count(motif)); }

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
    RecordProperty("fenetre_ms", static_cast<int>(fenetre_ms));
    EXPECT_LT(fenetre_ms, SANS_ATTENTE_MS);
    EXPECT_TRUE(f.isVisible());
    ASSERT_NE(essai::page<ui::verrou::EcranVerrou>(f), nullptr) << poste.ce_que_dit_la_fenetre().toStdString();

    montre.restart();
    poste.taper(essai::CODE);
    ASSERT_TRUE(attendre_que([&] { return poste.espace() != nullptr; }, static_cast<int>(SANS_ATTENTE_MS)))
        << poste.ce_que_dit_la_fenetre().toStdString();
    RecordProperty("espace_ms", static_cast<int>(montre.elapsed()));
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
    RecordProperty("clic_ms", static_cast<int>(montre.elapsed()));
    EXPECT_LT(montre.elapsed(), SANS_ATTENTE_MS);
}

TEST(DemarrageSansAttente, LeProgrammeMontreSaFenetreEtUnSecondLancementLaTrouve) {
    soutien::InstanceDemo instance(essai::petite_ecole());
    soutien::DossierTemporaire racine;
    const QString donnees = racine.fichier(QStringLiteral("Mirevo Bureau"));
    preparer_le_dossier(instance, donnees);
    if (HasFatalFailure()) return;
    const QString journal = donnees + QStringLiteral("/journal/mirevo-bureau.log");
    QFile::remove(journal);
    const auto lu = [&] { return soutien::lire_fichier(journal); };
    const QProcessEnvironment env = soutien::environnement_enfant(racine.chemin());
    const QString DEMARRE = QStringLiteral(" démarré.\n");
    const QString RAMENEE = QStringLiteral("Un second lancement sur ce dossier de données");

    const Arret arret(instance.pid());
    soutien::Enfant premier(soutien::programme_bureau(), {}, env);
    // The second comes while the first's start would still be waiting for the silent instance.
    ASSERT_TRUE(premier.attendre_que([&] { return QFile::exists(journal); }, 60000));
    soutien::Enfant second(soutien::programme_bureau(), {}, env);
    ASSERT_TRUE(premier.attendre_que([&] { return lu().contains(RAMENEE); }, static_cast<int>(SANS_ATTENTE_MS) * 2))
        << lu().toStdString();
    const QString texte = lu();
    // The first brought its window forward once shown, never before; only one was made.
    ASSERT_EQ(occurrences(texte, DEMARRE), 1) << texte.toStdString();
    EXPECT_LT(texte.indexOf(DEMARRE), texte.indexOf(RAMENEE)) << texte.toStdString();
    const soutien::Issue fin_du_second = second.fin(30000);
    ASSERT_TRUE(fin_du_second.termine);
    EXPECT_EQ(fin_du_second.code, 0);
    // The first runs on, still before any answer of the instance.
    EXPECT_FALSE(lu().contains(QStringLiteral("Mirevo Ostrane arrêté")));
    premier.signaler(SIGTERM);
    EXPECT_TRUE(premier.fin(30000).termine);
}
