// CTest label: le_maitre_et_sa_classe
// Return and the keypad's Enter on a focused push button press it, on each screen of a table,
// against the demo instance signed in as its teacher: the button reached by the keyboard (Tab,
// or Shift+Tab from the evaluation list on « Notes »), the key pressed, the button's press seen
// once and what it opens open.
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/notes.h"
#include "ui/kit/modale.h"

#include <QApplication>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using parcours::attendre;

struct Cas {
    const char* nom;
    const char* ecran;    // the screen's code
    const char* bouton;   // the button's text
    bool pave;            // the keypad's Enter rather than Return
    bool ouvre_une_page;  // the press opens a page over the workspace
};

const Cas CAS[] = {
    {"notes_entree", "notes", "Nouvelle évaluation", false, true},
    {"notes_pave", "notes", "Nouvelle évaluation", true, true},
    {"appel_entree", "appel", "Tous présents", false, false},
    {"appel_pave", "appel", "Tous présents", true, false},
    {"profil_entree", "profil", "Mes coordonnées…", false, true},
};

QPushButton* bouton_de(QWidget* ecran, const QString& texte) {
    for (QPushButton* b : ecran->findChildren<QPushButton*>())
        if (b->text() == texte && b->isVisible()) return b;
    return nullptr;
}

// The pages open over the workspace and not finished.
QList<modale::Page*> pages_ouvertes(QWidget& espace) {
    QList<modale::Page*> r;
    for (modale::Page* p : espace.findChildren<modale::Page*>())
        if (!p->est_finie() && p->isVisible()) r.append(p);
    return r;
}

}  // namespace

TEST(ToucheEntree, PresseLeBoutonQuiALeClavierSurChaqueEcran) {
    parcours::PosteEnseignant poste;
    for (const Cas& cas : CAS) {
        SCOPED_TRACE(cas.nom);
        ASSERT_TRUE(parcours::ouvrir_le_code(*poste.espace, QString::fromLatin1(cas.ecran)));
        QWidget* ecran = poste.espace->pages->currentWidget();
        ASSERT_NE(ecran, nullptr);
        QPushButton* bouton = nullptr;
        ASSERT_TRUE(attendre([&] {
            bouton = bouton_de(ecran, QString::fromUtf8(cas.bouton));
            return bouton && bouton->isEnabled();
        }));
        if (auto* notes = qobject_cast<notes::EcranNotes*>(ecran)) {
            // From the evaluation list, Shift+Tab brings the keyboard to « Nouvelle évaluation ».
            ASSERT_TRUE(attendre([&] { return notes->saisie->liste->rowCount() > 0; }));
            soutien::cliquer_cellule(notes->saisie->liste, 0, 0);
            ASSERT_TRUE(attendre([&] { return notes->saisie->grille->rowCount() > 0; }));
            soutien::cliquer_cellule(notes->saisie->liste, 0, 0);
            ASSERT_TRUE(notes->saisie->liste->hasFocus());
            QTest::keyClick(notes->saisie->liste, Qt::Key_Backtab, Qt::ShiftModifier);
        } else {
            parcours::cliquer(ecran, QPoint(4, 4));
            ASSERT_TRUE(parcours::tabuler_jusqu_a(bouton));
        }
        ASSERT_EQ(QApplication::focusWidget(), bouton);
        int pressions = 0;
        const auto lien = QObject::connect(bouton, &QPushButton::clicked, [&] { ++pressions; });
        const int avant = static_cast<int>(pages_ouvertes(*poste.espace).size());
        QTest::keyClick(bouton, cas.pave ? Qt::Key_Enter : Qt::Key_Return,
                        cas.pave ? Qt::KeypadModifier : Qt::NoModifier);
        QApplication::processEvents();
        QObject::disconnect(lien);
        EXPECT_EQ(pressions, 1);
        if (cas.ouvre_une_page) {
            ASSERT_TRUE(attendre([&] { return pages_ouvertes(*poste.espace).size() > avant; }));
            // Given up with Escape, nothing typed in it.
            for (int i = 0; i < 3 && !pages_ouvertes(*poste.espace).empty(); ++i)
                ASSERT_TRUE(soutien::touche_au_clavier(Qt::Key_Escape));
            ASSERT_TRUE(attendre([&] { return pages_ouvertes(*poste.espace).empty(); }));
        }
    }
}
