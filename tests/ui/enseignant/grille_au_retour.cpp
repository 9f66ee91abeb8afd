// CTest label: le_maitre_et_sa_classe
// Marks typed down the grade grid as in a spreadsheet, against the demo instance signed in as its
// teacher: each mark typed then Return (or the keypad's Enter) goes to its own pupil, the next
// keys to the next pupil's cell, with no turn of the event loop between the keys; at the last
// pupil Return stays there. Saved with Ctrl+S, the server reads one mark per pupil, as typed.
#include "api/client.h"
#include "api/enseignant_notes.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/notes.h"

#include <QApplication>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using notes::COL_ABSENT;
using notes::COL_NOTE;
using parcours::attendre;

bool present(const QTableWidget* grille, int r) {
    const QTableWidgetItem* absent = grille->item(r, COL_ABSENT);
    return !absent || absent->checkState() != Qt::Checked;
}

QString eleve_de(const QTableWidget* grille, int r) { return grille->item(r, 0)->data(notes::ROLE_ELEVE).toString(); }

// Keys typed where the keyboard is, one after the other, without letting the event loop turn.
void taper_sans_attendre(const QString& texte) {
    for (const QChar c : texte) {
        QWidget* cible = QApplication::focusWidget();
        ASSERT_NE(cible, nullptr);
        QTest::keyClick(cible, c.toLatin1());
    }
}
void entree(bool pave) {
    QWidget* cible = QApplication::focusWidget();
    ASSERT_NE(cible, nullptr);
    QTest::keyClick(cible, pave ? Qt::Key_Enter : Qt::Key_Return, pave ? Qt::KeypadModifier : Qt::NoModifier);
}

// The first row of a run of `n` present pupils, the last pupil present too; -1 when none.
int debut_d_une_suite(const QTableWidget* grille, int n) {
    const int lignes = grille->rowCount();
    if (lignes < n + 2 || !present(grille, lignes - 1)) return -1;
    for (int debut = 0; debut + n < lignes - 1; ++debut) {
        bool tous = true;
        for (int r = debut; r < debut + n && tous; ++r) tous = present(grille, r);
        if (tous) return debut;
    }
    return -1;
}

// The grades screen on an evaluation that takes marks, with a run of `n` present pupils.
notes::EcranNotes* ouvrir(parcours::PosteEnseignant& p, int n) {
    if (!parcours::ouvrir_le_code(*p.espace, QStringLiteral("notes"))) return nullptr;
    auto* ecran = qobject_cast<notes::EcranNotes*>(p.espace->pages->currentWidget());
    if (!ecran || !attendre([&] { return ecran->saisie->liste->rowCount() > 0; })) return nullptr;
    notes::PanneauSaisie& saisie = *ecran->saisie;
    for (int r = 0; r < saisie.liste->rowCount(); ++r) {
        soutien::cliquer_cellule(saisie.liste, r, 0);
        if (attendre([&] { return saisie.grille->rowCount() > 0 && saisie.bouton_enregistrer->isEnabled(); }, 3000) &&
            saisie.tableau && saisie.tableau->evaluation.bareme >= 19 && debut_d_une_suite(saisie.grille, n) >= 0)
            return ecran;
    }
    return nullptr;
}

double valeur(QString t) { return t.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(); }

}  // namespace

TEST(GrilleAuRetour, ChaqueNoteSuivieDeEntreeVaASonEleve) {
    parcours::PosteEnseignant p;
    constexpr int n = 6;
    notes::EcranNotes* ecran = ouvrir(p, n);
    ASSERT_NE(ecran, nullptr);
    notes::PanneauSaisie& saisie = *ecran->saisie;
    QTableWidget* grille = saisie.grille;
    const QString evaluation = saisie.courante;
    const int debut = debut_d_une_suite(grille, n);
    const int derniere = grille->rowCount() - 1;

    // Six marks, each followed by Return or the keypad's Enter in turn, typed in one go.
    const QStringList tapees = {QStringLiteral("11"),    QStringLiteral("12.5"), QStringLiteral("13"),
                                QStringLiteral("14,25"), QStringLiteral("15"),   QStringLiteral("16")};
    std::map<QString, double> attendues;
    std::map<QString, QString> autres;  // the pupils not typed on, as the grid showed them
    for (int r = 0; r < grille->rowCount(); ++r)
        if (r < debut || (r >= debut + n && r != derniere))
            autres[eleve_de(grille, r)] = soutien::texte_de_cellule(grille, r, COL_NOTE);
    soutien::cliquer_cellule(grille, debut, COL_NOTE);
    for (int k = 0; k < n; ++k) {
        taper_sans_attendre(tapees[k]);
        entree(k % 2 == 1);
        attendues[eleve_de(grille, debut + k)] = valeur(tapees[k]);
    }
    QApplication::processEvents();
    // Down past the run, on the same column.
    EXPECT_EQ(grille->currentRow(), debut + n);
    EXPECT_EQ(grille->currentColumn(), COL_NOTE);
    for (int k = 0; k < n; ++k) {
        SCOPED_TRACE(k);
        EXPECT_DOUBLE_EQ(valeur(soutien::texte_de_cellule(grille, debut + k, COL_NOTE)), valeur(tapees[k]));
    }

    // At the last pupil, Return stays: the next mark typed replaces his, nobody else's.
    const QString avant_la_derniere = soutien::texte_de_cellule(grille, derniere - 1, COL_NOTE);
    soutien::cliquer_cellule(grille, derniere, COL_NOTE);
    taper_sans_attendre(QStringLiteral("9"));
    entree(false);
    EXPECT_EQ(grille->currentRow(), derniere);
    taper_sans_attendre(QStringLiteral("8"));
    entree(true);
    QApplication::processEvents();
    EXPECT_EQ(grille->currentRow(), derniere);
    EXPECT_EQ(soutien::texte_de_cellule(grille, derniere, COL_NOTE), QStringLiteral("8,00"));
    EXPECT_EQ(soutien::texte_de_cellule(grille, derniere - 1, COL_NOTE), avant_la_derniere);
    attendues[eleve_de(grille, derniere)] = 8.0;

    ASSERT_TRUE(soutien::touche_au_clavier(Qt::Key_S, Qt::ControlModifier));
    ASSERT_TRUE(attendre([&] { return ecran->bandeau->texte() == QStringLiteral("Enregistré."); }, 30000))
        << ecran->bandeau->texte().toStdString();

    // As the server reads them: one mark per pupil typed on, the others untouched.
    const auto reponse = p.instance.appeler(QStringLiteral("GET"), api::enseignant::chemin_du_tableau(evaluation),
                                            nullptr, p.client->jetons()->acces);
    ASSERT_EQ(reponse.statut, 200) << reponse.corps.toStdString();
    int vues = 0;
    for (const api::enseignant::LigneSaisie& l : api::enseignant::TableauSaisie::depuis(reponse.json).lignes) {
        SCOPED_TRACE(l.eleve.toStdString());
        if (const auto a = attendues.find(l.eleve); a != attendues.end()) {
            EXPECT_DOUBLE_EQ(l.valeur.toDouble(), a->second) << l.valeur.toStdString();
            ++vues;
        } else if (const auto o = autres.find(l.eleve); o != autres.end() && !o->second.isEmpty()) {
            EXPECT_DOUBLE_EQ(l.valeur.toDouble(), valeur(o->second)) << l.valeur.toStdString();
        }
    }
    EXPECT_EQ(vues, n + 1);
}
