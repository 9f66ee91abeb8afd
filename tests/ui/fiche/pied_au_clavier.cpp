// CTest label: saisie_jamais_perdue
// The footer of a pupil's record from the keyboard, signed in as the demo school's head: Tab walks
// its buttons from left to right, each stop drawn otherwise than the same button without the
// focus, and Return on the focused « Encaisser » opens the payment form as Space does.
#include "ui/ressource/caisse_commun.h"

#include "soutien/espace_sur_miroir_donne.h"
#include "ui/fiche/fiche_eleve.h"
#include "ui/ressource/ressource.h"

#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace caisse;

namespace {

// The first record of the pupils list that offers « Encaisser »; null when none of the first does.
fiche::FicheEleve* une_fiche_qui_encaisse(espace::Espace& e) {
    auto* eleves = liste_par_le_rail(e, QStringLiteral("r:eleves"));
    if (!eleves) return nullptr;
    return soutien::premiere_fiche_qui(e, *eleves, 15, [](fiche::FicheEleve& f) {
        return f.bouton_encaisser->isVisible() && f.bouton_encaisser->isEnabled();
    });
}

// Presses Tab until `cible` has the keyboard (at most 60 times).
bool tabuler_vers(QWidget* cible) {
    for (int i = 0; i < 60 && QApplication::focusWidget() != cible; ++i)
        if (!soutien::touche_au_clavier(Qt::Key_Tab)) return false;
    return QApplication::focusWidget() == cible;
}

QImage image_de(QWidget* w) {
    QApplication::processEvents();
    return w->grab().toImage();
}

}  // namespace

TEST(PiedAuClavier, TabParcourtLePiedDeGaucheADroiteEtLeFocusSeVoit) {
    Poste poste;
    espace::Espace& e = *poste.e;
    e.resize(1366, 768);
    fiche::FicheEleve* f = une_fiche_qui_encaisse(e);
    ASSERT_NE(f, nullptr);
    QWidget* pied = f->bouton_fermer->parentWidget();
    // The footer's buttons a person can reach, in the order they read.
    QList<QPushButton*> boutons;
    for (QPushButton* b : pied->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        if (b->isVisible() && b->isEnabled() && b->focusPolicy() & Qt::TabFocus) boutons.append(b);
    std::sort(boutons.begin(), boutons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    ASSERT_GE(boutons.size(), 3);
    // Each button's look without the focus, taken while the record's tabs hold it.
    f->onglets->tabBar()->setFocus();
    QList<QImage> sans_focus;
    for (QPushButton* b : boutons) sans_focus.append(image_de(b));

    ASSERT_TRUE(tabuler_vers(boutons.first()));
    for (int i = 0; i < boutons.size(); ++i) {
        SCOPED_TRACE(boutons.at(i)->text().toStdString());
        ASSERT_EQ(QApplication::focusWidget(), boutons.at(i))
            << "focus sur « "
            << (qobject_cast<QAbstractButton*>(QApplication::focusWidget())
                    ? qobject_cast<QAbstractButton*>(QApplication::focusWidget())->text().toStdString()
                    : std::string(QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                              : "rien"))
            << " »";
        EXPECT_NE(image_de(boutons.at(i)), sans_focus.at(i)) << "le focus ne se voit pas";
        if (i + 1 < boutons.size()) {
            ASSERT_TRUE(soutien::touche_au_clavier(Qt::Key_Tab));
        }
    }
    QTest::keyClick(f, Qt::Key_Escape);
}

TEST(PiedAuClavier, EntreeSurEncaisserOuvreLeVersementCommeEspace) {
    for (const Qt::Key touche : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(touche == Qt::Key_Space ? "espace" : "entree");
        Poste poste;
        espace::Espace& e = *poste.e;
        e.resize(1366, 768);
        fiche::FicheEleve* f = une_fiche_qui_encaisse(e);
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(tabuler_vers(f->bouton_encaisser));
        ASSERT_EQ(formulaire_montre(e), nullptr);
        ASSERT_TRUE(soutien::touche_au_clavier(touche));
        ASSERT_TRUE(attendre([&] { return formulaire_montre(e) != nullptr; }, 10000));
        QPointer<FormulaireRessource> garde(formulaire_montre(e));
        soutien::ReponseAuDialogue reponse(QStringLiteral("Fermer sans enregistrer"));
        QTest::keyClick(garde, Qt::Key_Escape);
        EXPECT_TRUE(attendre([&] { return !garde || garde->est_finie(); }));
    }
}
