// CTest label: bureau_usage_suite
// An empty table says why, in its middle: nothing yet in the list (the passing thresholds of a
// cycle, which the demo has none of: « Aucun seuil de passage pour l'instant. »), nothing for the
// words typed in its search (« Aucune salle ne correspond à « … ». »); the sentence goes as soon as
// a row shows again.
#include "caisse_commun.h"

#include "ui/kit/tableau.h"
#include "ui/ressource/ressource.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace caisse;

TEST(BureauResteBVide, UnTableauVideDitPourquoi) {
    struct Cas {
        const char* liste;
        const char* tape;  // typed in the list's search, nothing when empty
        const char* phrase;
    };
    const Cas cas[] = {
        {"salles", "zzqx", "Aucune salle ne correspond à « zzqx »."},
        {"encaissements", "qqzzw", "Aucun encaissement ne correspond à « qqzzw »."},
    };
    Poste poste;
    espace::Espace& e = *poste.e;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.liste);
        ASSERT_TRUE(ouvrir_le_code(e, QStringLiteral("r:") + QString::fromUtf8(c.liste)));
        auto* ecran = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
        ASSERT_NE(ecran, nullptr);
        const QString tape = QString::fromUtf8(c.tape);
        if (!tape.isEmpty()) {
            ASSERT_TRUE(attendre([&] { return ecran->tableau->rowCount() > 0; }));
            EXPECT_TRUE(tableau::phrase_du_vide(ecran->tableau).isEmpty());
            cliquer(ecran->recherche);
            QTest::keyClicks(ecran->recherche, tape);
        }
        ASSERT_TRUE(attendre([&] { return ecran->tableau->rowCount() == 0; }, 10000));
        ASSERT_TRUE(attendre([&] { return !tableau::phrase_du_vide(ecran->tableau).isEmpty(); }, 5000));
        EXPECT_EQ(tableau::phrase_du_vide(ecran->tableau), QString::fromUtf8(c.phrase));
        // The sentence stands inside the table's visible part.
        auto* phrase = ecran->tableau->viewport()->findChild<QLabel*>(QStringLiteral("PhraseDuVide"));
        ASSERT_NE(phrase, nullptr);
        EXPECT_TRUE(phrase->isVisible());
        EXPECT_TRUE(ecran->tableau->viewport()->rect().contains(phrase->geometry().center()));
        if (!tape.isEmpty()) {
            // The search cleared with the keyboard: the rows come back, the sentence goes.
            QTest::keyClick(ecran->recherche, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(ecran->recherche, Qt::Key_Backspace);
            ASSERT_TRUE(attendre([&] { return ecran->tableau->rowCount() > 0; }, 10000));
            EXPECT_TRUE(tableau::phrase_du_vide(ecran->tableau).isEmpty());
            EXPECT_FALSE(phrase->isVisible());
        }
    }
}

TEST(BureauResteBVide, UneListeSansLigneDitQuIlNYEnAPasEncore) {
    Poste poste;
    espace::Espace& e = *poste.e;
    ASSERT_TRUE(ouvrir_le_code(e, QStringLiteral("r:cycles")));
    auto* cycles = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
    ASSERT_NE(cycles, nullptr);
    ASSERT_TRUE(attendre([&] { return cycles->tableau->rowCount() > 0; }));
    EXPECT_TRUE(tableau::phrase_du_vide(cycles->tableau).isEmpty());
    cliquer_la_ligne(cycles->tableau, 0);
    QPushButton* seuils = bouton(e, QStringLiteral("Seuils de passage ›"), 5000);
    ASSERT_NE(seuils, nullptr);
    cliquer(seuils);
    ressource::PageDesEnfants* page = nullptr;
    ASSERT_TRUE(attendre([&] {
        for (auto* p : e.findChildren<ressource::PageDesEnfants*>())
            if (p->isVisible() && !p->est_finie()) page = p;
        return page != nullptr && !tableau::phrase_du_vide(page->ecran->tableau).isEmpty();
    }));
    EXPECT_EQ(page->ecran->tableau->rowCount(), 0);
    EXPECT_EQ(tableau::phrase_du_vide(page->ecran->tableau), QStringLiteral("Aucun seuil de passage pour l'instant."));
}
