// CTest label: enseignant_usage
// The grades screen on a 1366×768 screen: the evaluation list shows each title, type and date
// whole, the date in French; a grid saved offline says it waits for the network, and says so no
// more once the rail's button has sent it. The notifications' « Quand » reads in French.
#include "soutien/clavier_souris.h"
#include "soutien/postes_des_commandes.h"
#include "ui/cadre/journee_banc.h"
#include "ui/enseignant/notes.h"
#include "ui/etablissement/notifications.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using parcours::attendre;
using parcours::cliquer;

void cliquer_cellule(QTableWidget* t, int r, int c) {
    const QRect rect = t->visualRect(t->model()->index(r, c));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QApplication::processEvents();
}

// Whether the text of the cell is drawn whole: its column holds it and lies inside the viewport.
bool entier(const QTableWidget* t, int r, int c) {
    const QTableWidgetItem* item = t->item(r, c);
    if (!item) return false;
    QFont police = t->font();
    if (const QVariant f = item->data(Qt::FontRole); f.isValid()) police = f.value<QFont>();
    const int marges = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1);
    const int voulu = QFontMetrics(police).horizontalAdvance(item->text()) + marges;
    const int gauche = t->columnViewportPosition(c);
    return voulu <= t->columnWidth(c) && gauche >= 0 && gauche + t->columnWidth(c) <= t->viewport()->width();
}

notes::EcranNotes* ouvrir_les_notes(espace::Espace& e) {
    if (!usage::ouvrir_le_code(e, QStringLiteral("notes"))) return nullptr;
    auto* ecran = qobject_cast<notes::EcranNotes*>(e.pages->currentWidget());
    if (!ecran || !attendre([&] { return ecran->saisie->liste->rowCount() > 0; })) return nullptr;
    return ecran;
}

// The French short months, as a French calendar writes them.
const QStringList MOIS = {QStringLiteral("janv."), QStringLiteral("févr."), QStringLiteral("mars"),
                          QStringLiteral("avr."),  QStringLiteral("mai"),   QStringLiteral("juin"),
                          QStringLiteral("juil."), QStringLiteral("août"),  QStringLiteral("sept."),
                          QStringLiteral("oct."),  QStringLiteral("nov."),  QStringLiteral("déc.")};

}  // namespace

TEST(UsageNotes, LaListeDesEvaluationsTientEnEntierEtDateEnFrancais) {
    parcours::PosteEnseignant poste;
    poste.espace->resize(1366, 768);
    QApplication::processEvents();
    notes::EcranNotes* ecran = ouvrir_les_notes(*poste.espace);
    ASSERT_NE(ecran, nullptr);
    QTableWidget* liste = ecran->saisie->liste;
    QApplication::processEvents();
    QApplication::processEvents();
    const QRegularExpression francaise(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    for (int r = 0; r < liste->rowCount(); ++r) {
        SCOPED_TRACE(r);
        const QString date = soutien::texte_de_cellule(liste, r, 2);
        EXPECT_TRUE(francaise.match(date).hasMatch()) << date.toStdString();
        EXPECT_TRUE(QDate::fromString(date, QStringLiteral("dd/MM/yyyy")).isValid()) << date.toStdString();
        for (int c : {0, 1, 2})
            EXPECT_TRUE(entier(liste, r, c))
                << "column " << c << " « " << soutien::texte_de_cellule(liste, r, c).toStdString() << " », "
                << liste->columnWidth(c) << " px from " << liste->columnViewportPosition(c) << " in "
                << liste->viewport()->width();
    }
}

TEST(UsageNotes, UneGrilleEnvoyeeNAttendPlusLeReseau) {
    parcours::PosteEnseignant poste;
    notes::EcranNotes* ecran = ouvrir_les_notes(*poste.espace);
    ASSERT_NE(ecran, nullptr);
    notes::PanneauSaisie& saisie = *ecran->saisie;
    int choisie = -1;
    for (int r = 0; r < saisie.liste->rowCount() && choisie < 0; ++r) {
        cliquer_cellule(saisie.liste, r, 0);
        if (saisie.bouton_enregistrer->isEnabled() && saisie.grille->rowCount() > 0) choisie = r;
    }
    ASSERT_GE(choisie, 0);

    // Offline, a mark typed and saved: the grid waits for the network.
    ASSERT_EQ(poste.instance.arreter(), 0);
    cliquer_cellule(saisie.grille, 0, notes::COL_NOTE);
    for (const char c : {'1', '3'}) QTest::keyClick(QApplication::focusWidget(), c);  // the first opens the editor
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    cliquer(saisie.bouton_enregistrer);
    ASSERT_TRUE(attendre([&] { return poste.file->nombre() == 1; }));
    EXPECT_TRUE(saisie.entete->text().contains(QStringLiteral("en attente du réseau")));

    // Back online, the rail's button sends it: the grid on screen no longer waits.
    poste.instance.redemarrer();
    ASSERT_TRUE(attendre([&] { return poste.espace->bouton_synchro->isEnabled(); }));
    cliquer(poste.espace->bouton_synchro);
    ASSERT_TRUE(attendre([&] { return poste.file->nombre() == 0 && poste.espace->bouton_synchro->isEnabled(); }));
    ASSERT_TRUE(attendre([&] { return !saisie.entete->text().contains(QStringLiteral("en attente")); }, 5000))
        << saisie.entete->text().toStdString();
    EXPECT_EQ(soutien::texte_de_cellule(saisie.grille, 0, notes::COL_NOTE), QStringLiteral("13,00"));
}

TEST(UsageNotifications, QuandEnFrancais) {
    essai_commandes::Demo& demo = essai_commandes::direction();
    std::unique_ptr<espace::Espace> e = demo.espace();
    essai_commandes::montrer(*e);
    ASSERT_TRUE(usage::ouvrir_le_code(*e, QStringLiteral("notifications")));
    auto* ecran = qobject_cast<ui::etablissement::EcranNotifications*>(e->pages->currentWidget());
    ASSERT_NE(ecran, nullptr);
    tableau::Vue* t = ecran->tableau;
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(attendre([&] { return t->rowCount() > 0; }));
    // What the server says of each, in the order the screen lists them.
    const Json recues = demo.client->get(QStringLiteral("/notifications/"));
    const Json& liste = recues.is_object() && recues.contains("results") ? recues["results"] : recues;
    ASSERT_TRUE(liste.is_array());
    ASSERT_EQ(t->rowCount(), static_cast<int>(liste.size()));
    for (int r = 0; r < t->rowCount(); ++r) {
        SCOPED_TRACE(r);
        const QString quand = valeurs::texte_ou_vide(liste[static_cast<size_t>(r)], "created_at");
        const QDateTime d = QDateTime::fromString(quand.left(16), QStringLiteral("yyyy-MM-ddTHH:mm"));
        ASSERT_TRUE(d.isValid()) << quand.toStdString();
        const QString voulu = QString::number(d.date().day()) + QLatin1Char(' ') + MOIS.at(d.date().month() - 1) +
                              QLatin1Char(' ') + QString::number(d.date().year()) + QStringLiteral(", ") +
                              d.time().toString(QStringLiteral("HH:mm"));
        EXPECT_EQ(soutien::texte_de_cellule(t, r, 1), voulu);
    }
}
