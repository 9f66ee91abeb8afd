// CTest label: graphiques
// The chart view: a click on a bar becomes `clic` only once the view is clickable and on a named
// category; its menu saves the image under the chart's title (asking before it replaces a file
// the dialog never showed, saying so when the write fails), copies the image and the figures.
#include "commun.h"

#include "soutien/clavier_souris.h"
#include "soutien/soutien.h"
#include "ui/kit/modale.h"

#include <QBarSeries>
#include <QBarSet>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

using namespace graphiques;
using namespace essais_graphiques;

Toile* toile(QWidget* w) { return qobject_cast<Toile*>(w); }

// The point of the viewport over the middle of bar `rang` of the first set, once its animation is over.
QPoint sur_la_barre(QChartView* vue, int rang) {
    auto* serie = qobject_cast<QBarSeries*>(vue->chart()->series().value(0));
    const double v = serie->barSets().value(0)->at(rang);
    const QPointF dans_le_graphique = vue->chart()->mapToPosition(QPointF(rang, v / 2), serie);
    return vue->mapFromScene(vue->chart()->mapToScene(dans_le_graphique));
}

void attendre_les_barres() {
    // The series grow for 350 ms.
    QTest::qWait(450);
}

QAction* entree(QMenu* menu, const QString& texte) {
    for (QAction* a : menu->actions())
        if (a->text() == texte) return a;
    return nullptr;
}

// The chart's menu shown where a right click in its middle shows it, the entry `texte` taken by
// the arrows and Return. False when it cannot be reached (a greyed entry).
bool prendre(Toile* t, const QString& texte) {
    QMenu* menu = t->menu_contextuel();
    QAction* action = entree(menu, texte);
    const bool pris = action && soutien::prendre_dans_le_menu(menu, action, t->mapToGlobal(t->rect().center()));
    if (!pris && menu->isVisible()) QTest::keyClick(menu, Qt::Key_Escape);
    return pris;
}

bool enregistrer_l_image(Toile* t) { return prendre(t, QStringLiteral("Enregistrer l'image…")); }

TEST(ToileGraphique, un_clic_sur_une_barre_ne_filtre_qu_une_fois_la_vue_cliquable) {
    polices();
    auto vue = montree(barres({{"   ", 4}, {"6e A", 6}, {"5e B", 5}}, "Élèves & <b>classes</b>"), 420);
    Toile* t = toile(vue.get());
    ASSERT_NE(t, nullptr);
    attendre_les_barres();
    QSignalSpy clics(t, &Toile::clic);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, sur_la_barre(t, 1));
    EXPECT_EQ(clics.count(), 0);
    EXPECT_FALSE(t->cliquable());
    t->rendre_cliquable();
    EXPECT_EQ(t->chart()->property("indice").toString(), QStringLiteral("Cliquer pour filtrer le tableau"));
    // A blank category names nothing to keep.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, sur_la_barre(t, 0));
    EXPECT_EQ(clics.count(), 0);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, sur_la_barre(t, 1));
    ASSERT_EQ(clics.count(), 1);
    EXPECT_EQ(clics.at(0).at(0).toString(), QStringLiteral("6e A"));
    EXPECT_EQ(clics.at(0).at(1).toString(), QStringLiteral("Élèves & <b>classes</b>"));
    // Over a bar of a clickable view, the pointing hand.
    QTest::mouseMove(t->viewport(), sur_la_barre(t, 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return t->viewport()->cursor().shape() == Qt::PointingHandCursor; }));
    t->rendre_cliquable(QStringLiteral("Cliquer pour ne garder que ces échéances"));
    EXPECT_EQ(t->indice(), QStringLiteral("Cliquer pour ne garder que ces échéances"));
}

// Answers the save dialog with `reponse` (relative to `dossier`, or the empty text) and keeps the
// suggested path; answers a confirmation with `confirme`.
struct Dialogues {
    QString propose;
    QString filtre;
    int questions = 0;
    modale::GuichetTemporaire guichet;

    Dialogues(const QString& reponse, bool confirme = false)
        : guichet(
              modale::Guichet{.executer =
                                  [this, confirme](QDialog&) {
                                      ++questions;
                                      return confirme ? int(QDialog::Accepted) : int(QDialog::Rejected);
                                  },
                              .fichier_a_enregistrer =
                                  [this, reponse](QWidget*, const QString&, const QString& chemin, const QString& f) {
                                      propose = chemin;
                                      filtre = f;
                                      return reponse;
                                  }}) {}
};

TEST(ToileGraphique, l_image_s_enregistre_sous_le_titre_du_graphique) {
    polices();
    const std::pair<QString, QString> cas[] = {{"Recettes / dépenses", "Recettes - dépenses.png"},
                                               {"Élèves & classes", "Élèves & classes.png"},
                                               {"", "graphique.png"}};
    for (const auto& [titre, propose] : cas) {
        auto vue = montree(barres({{"a", 1}}, titre), 300);
        Dialogues d{QString()};
        ASSERT_TRUE(enregistrer_l_image(toile(vue.get())));
        EXPECT_EQ(d.propose, propose);
        EXPECT_EQ(d.filtre, QStringLiteral("Image PNG (*.png)"));
    }
    QTemporaryDir dossier;
    auto vue = montree(barres({{"a", 1}, {"b", 2}}, "Bilan"), 300);
    {
        Dialogues d{dossier.filePath("bilan")};
        ASSERT_TRUE(enregistrer_l_image(toile(vue.get())));
        EXPECT_FALSE(QImage(dossier.filePath("bilan.png")).isNull());
        EXPECT_EQ(d.questions, 0);
    }
    {
        Dialogues d{dossier.filePath("bilan.PNG")};
        ASSERT_TRUE(enregistrer_l_image(toile(vue.get())));
        EXPECT_FALSE(QImage(dossier.filePath("bilan.PNG")).isNull());
        EXPECT_FALSE(QFile::exists(dossier.filePath("bilan.PNG.png")));
    }
    // Cancelled: nothing written.
    {
        Dialogues d{QString()};
        ASSERT_TRUE(enregistrer_l_image(toile(vue.get())));
        EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files).size(), 2);
    }
}

TEST(ToileGraphique, l_extension_ajoutee_ne_remplace_pas_un_fichier_sans_demander) {
    polices();
    QTemporaryDir dossier;
    const QString cible = dossier.filePath("bilan.png");
    {
        QFile f(cible);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("gardé");
    }
    auto vue = montree(barres({{"a", 1}}, "Bilan"), 300);
    {
        Dialogues refus{dossier.filePath("bilan"), false};
        ASSERT_TRUE(enregistrer_l_image(toile(vue.get())));
        EXPECT_EQ(refus.questions, 1);
        QFile f(cible);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("gardé"));
    }
    {
        Dialogues accord{dossier.filePath("bilan"), true};
        ASSERT_TRUE(enregistrer_l_image(toile(vue.get())));
        EXPECT_EQ(accord.questions, 1);
        EXPECT_FALSE(QImage(cible).isNull());
    }
    // The file the dialog showed was confirmed there: no second question.
    {
        Dialogues montre{cible, false};
        ASSERT_TRUE(enregistrer_l_image(toile(vue.get())));
        EXPECT_EQ(montre.questions, 0);
    }
}

TEST(ToileGraphique, une_ecriture_impossible_est_dite) {
    polices();
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath("absent/bilan");
    auto vue = montree(barres({{"a", 1}}, "Bilan"), 300);
    Dialogues d{chemin};
    // The entry clicked with the mouse: the key that takes it would hide the tip on its release.
    QMenu* menu = toile(vue.get())->menu_contextuel();
    menu->popup(vue->mapToGlobal(vue->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entree(menu, "Enregistrer l'image…")).center());
    const QString attendu = QStringLiteral("Impossible d'écrire ") + chemin + QStringLiteral(".png");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), attendu);
    EXPECT_FALSE(QFile::exists(chemin + QStringLiteral(".png")));
    QToolTip::hideText();
}

TEST(ToileGraphique, copier_les_donnees_et_l_image) {
    polices();
    const theme::Theme& th = theme::Theme::actuel();
    std::unique_ptr<Toile> vide(_vue(_graphique(QStringLiteral("Rien"), th), th));
    EXPECT_EQ(vide->minimumHeight(), HAUTEUR);
    vide->show();
    {
        std::unique_ptr<QMenu> menu(vide->menu_contextuel());
        QStringList textes;
        for (QAction* a : menu->actions()) textes << a->text();
        EXPECT_EQ(textes, (QStringList{"Enregistrer l'image…", "Copier l'image", "Copier les données"}));
        EXPECT_TRUE(entree(menu.get(), "Enregistrer l'image…")->isEnabled());
        EXPECT_TRUE(entree(menu.get(), "Copier l'image")->isEnabled());
        EXPECT_FALSE(entree(menu.get(), "Copier les données")->isEnabled());
    }
    // What another program left in the clipboard stays: the greyed entry cannot be taken.
    QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
    EXPECT_FALSE(prendre(vide.get(), QStringLiteral("Copier les données")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("avant"));

    auto vue = montree(barres({{"Mars", 1250000}, {"Avril", 12.5}}, "Encaissements"), 300);
    Toile* t = toile(vue.get());
    EXPECT_EQ(t->tsv, QStringLiteral("\tEncaissements\nMars\t1250000\nAvril\t12.50"));
    ASSERT_TRUE(prendre(t, QStringLiteral("Copier les données")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), t->tsv);
    ASSERT_TRUE(prendre(t, QStringLiteral("Copier l'image")));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), t->image().size());
}

}  // namespace
