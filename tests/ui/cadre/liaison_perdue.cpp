// CTest label: rien_ne_se_perd
// The teacher's workspace against a demo instance stopped with SIGSTOP (its port takes
// connections, nothing answers): once the status bar says the link is lost, a screen opens from
// what this workstation kept, saying it has no network, and a grid saved goes to the queue, each
// at once; while a request still waits on the silent server, a click on another evaluation is
// acted on after it, at once, rather than dropped after the request's read time.
#include "soutien/banc_des_parcours.h"
#include "soutien/instance_arretee.h"
#include "ui/enseignant/notes.h"
#include "ui/kit/occupation.h"
#include "ui/kit/widgets.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using parcours::attendre;

using soutien::Arret;

// Far under the read time (30 s) a request of the window waited before, generous under load.
constexpr qint64 SANS_ATTENTE_MS = 5000;
// The status bar turns offline within ten seconds of the server's silence; generous.
constexpr int HORS_LIGNE_SOUS_MS = 60000;

void cliquer_cellule(QTableWidget* t, int r, int c) {
    const QRect rect = t->visualRect(t->model()->index(r, c));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

notes::EcranNotes* ouvrir_les_notes(espace::Espace& e) {
    if (!parcours::ouvrir_le_code(e, QStringLiteral("notes"))) return nullptr;
    auto* ecran = qobject_cast<notes::EcranNotes*>(e.pages->currentWidget());
    if (!ecran || !attendre([&] { return ecran->saisie->liste->rowCount() > 1; })) return nullptr;
    return ecran;
}

// The rows of the evaluation list whose grid opens writable, in their order.
QList<int> grilles_ecrivables(notes::PanneauSaisie& saisie) {
    QList<int> rangs;
    for (int r = 0; r < saisie.liste->rowCount(); ++r) {
        cliquer_cellule(saisie.liste, r, 0);
        QApplication::processEvents();
        if (saisie.ouverte == saisie.evaluations.at(r).identifiant && saisie.bouton_enregistrer->isEnabled() &&
            saisie.grille->rowCount() > 0)
            rangs.append(r);
    }
    return rangs;
}

// The requests of the window thread wait as the program's do: on a worker, the window alive.
struct AttenteDeLaFenetre {
    AttenteDeLaFenetre() { api::client::poser_l_attente(occupation::attendre); }
    ~AttenteDeLaFenetre() { api::client::poser_l_attente({}); }
    AttenteDeLaFenetre(const AttenteDeLaFenetre&) = delete;
    AttenteDeLaFenetre& operator=(const AttenteDeLaFenetre&) = delete;
};

bool hors_ligne(const espace::Espace& e) { return e.barre->texte().contains(QStringLiteral("Hors ligne")); }

// Whether a label shown on the page says it has no network.
bool dit_sans_reseau(QWidget* page) {
    if (!page) return false;
    for (const QLabel* l : page->findChildren<QLabel*>())
        if (l->isVisible() && l->text().contains(QStringLiteral("sans réseau"), Qt::CaseInsensitive)) return true;
    return false;
}

}  // namespace

TEST(LiaisonPerdue, UnEcranSOuvreEtUneGrilleSeGardeSansAttendreLeServeur) {
    const AttenteDeLaFenetre attente;
    parcours::PosteEnseignant poste;
    notes::EcranNotes* ecran = ouvrir_les_notes(*poste.espace);
    ASSERT_NE(ecran, nullptr);
    notes::PanneauSaisie& saisie = *ecran->saisie;
    // Each writable grid read once online: this workstation keeps what it read.
    const QList<int> rangs = grilles_ecrivables(saisie);
    ASSERT_GE(rangs.size(), 1);
    const int rang = rangs.first();
    const QString evaluation = saisie.evaluations.at(rang).identifiant;
    // Another evaluation on show, so that this one is read again below.
    cliquer_cellule(saisie.liste, rang == 0 ? 1 : 0, 0);
    ASSERT_TRUE(attendre([&] { return !saisie.ouverte.isEmpty() && saisie.ouverte != evaluation; }));

    const Arret arret(poste.instance.pid());
    ASSERT_TRUE(attendre([&] { return hors_ligne(*poste.espace); }, HORS_LIGNE_SOUS_MS))
        << poste.espace->barre->texte().toStdString();

    // Another screen, then the grades again, from the menu: each opens at once, without network.
    QElapsedTimer montre;
    montre.start();
    ASSERT_TRUE(parcours::ouvrir_le_code(*poste.espace, QStringLiteral("appel")));
    EXPECT_LT(montre.elapsed(), SANS_ATTENTE_MS);
    EXPECT_TRUE(attendre([&] { return dit_sans_reseau(poste.espace->pages->currentWidget()); }, 10000));

    montre.restart();
    ecran = ouvrir_les_notes(*poste.espace);
    ASSERT_NE(ecran, nullptr);
    cliquer_cellule(ecran->saisie->liste, rang, 0);
    EXPECT_LT(montre.elapsed(), SANS_ATTENTE_MS);
    ASSERT_TRUE(attendre([&] { return saisie.ouverte == evaluation && saisie.grille->rowCount() > 0; }, 10000));
    EXPECT_TRUE(saisie.entete->text().contains(QStringLiteral("sans réseau"))) << saisie.entete->text().toStdString();

    // A mark typed and saved: in the queue at once.
    ASSERT_EQ(poste.file->nombre(), 0);
    cliquer_cellule(saisie.grille, 0, notes::COL_NOTE);
    for (const char c : {'1', '2'}) QTest::keyClick(QApplication::focusWidget(), c);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    montre.restart();
    parcours::cliquer(saisie.bouton_enregistrer);
    EXPECT_LT(montre.elapsed(), SANS_ATTENTE_MS);
    ASSERT_TRUE(attendre([&] { return poste.file->nombre() == 1; }, 10000));
    EXPECT_TRUE(saisie.entete->text().contains(QStringLiteral("en attente du réseau")))
        << saisie.entete->text().toStdString();
}

TEST(LiaisonPerdue, UnClicPendantUneRequeteSansReponseEstFaitApresElle) {
    const AttenteDeLaFenetre attente;
    parcours::PosteEnseignant poste;
    notes::EcranNotes* ecran = ouvrir_les_notes(*poste.espace);
    ASSERT_NE(ecran, nullptr);
    notes::PanneauSaisie& saisie = *ecran->saisie;
    ASSERT_GE(saisie.liste->rowCount(), 3);
    // Start from the first evaluation, so that the two others are each a new request.
    cliquer_cellule(saisie.liste, 0, 0);
    ASSERT_TRUE(attendre([&] { return saisie.ouverte == saisie.evaluations.at(0).identifiant; }));
    const QString troisieme = saisie.evaluations.at(2).identifiant;

    const Arret arret(poste.instance.pid());
    // While the second evaluation's grid waits on the silent server, the third is clicked.
    bool clique = false;
    QTimer::singleShot(600, saisie.liste, [&] {
        cliquer_cellule(saisie.liste, 2, 0);
        clique = true;
    });
    QElapsedTimer montre;
    montre.start();
    cliquer_cellule(saisie.liste, 1, 0);
    ASSERT_TRUE(attendre([&] { return clique && saisie.courante == troisieme; }, 20000))
        << saisie.courante.toStdString();
    EXPECT_LT(montre.elapsed(), 2 * SANS_ATTENTE_MS);
}
