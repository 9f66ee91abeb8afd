// CTest label: emploi_ecran_suite
// The timetable's legend as the redraw builds it from the lessons in view, and the choice of a
// class from it.
#include "ecole.h"

#include "soutien/acces/enseignant.h"
#include "soutien/attente.h"
#include "ui/kit/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

using essai_emploi::choisir;
using essai_emploi::Ecole;

namespace {

// The groups as "title: name detail | name detail" lines, the keys and tints checked apart.
QStringList lignes(const calendrier::Legende& l) {
    QStringList sortie;
    for (const auto& g : l.groupes) {
        QStringList entrees;
        for (const auto& e : g.entrees) entrees << (e.detail.isEmpty() ? e.nom : e.nom + " " + e.detail);
        sortie << g.titre + ": " + entrees.join(" | ");
    }
    return sortie;
}

const calendrier::EntreeLegende* entree(const calendrier::Legende& l, const QString& titre, const QString& nom) {
    for (const auto& g : l.groupes)
        if (g.titre == titre)
            for (const auto& e : g.entrees)
                if (e.nom == nom) return &e;
    return nullptr;
}

// The label of a legend row whose text shows `nom`.
QLabel* rangee(calendrier::Legende& l, const QString& nom) {
    for (QLabel* label : l.findChildren<QLabel*>())
        if (label->isVisibleTo(&l) && label->text().contains(QString(nom).replace(' ', QChar(0x00A0)))) return label;
    return nullptr;
}

// The middle of the `rang`-th link of a label, found as the pointer finds it: moved over the label
// line after line, the link under it turns the pointer into a hand. A null point when there is none.
QPoint lien_de(QLabel* label, int rang) {
    int vu = -1;
    for (int y = 2; y < label->height(); y += 4) {
        bool dedans = false;
        int debut = 0;
        for (int x = 0; x < label->width(); x += 2) {
            QTest::mouseMove(label, QPoint(x, y));
            const bool main = label->cursor().shape() == Qt::PointingHandCursor;
            if (main && !dedans) debut = x;
            if (!main && dedans && ++vu == rang) return QPoint((debut + x) / 2, y);
            dedans = main;
        }
        if (dedans && ++vu == rang) return QPoint((debut + label->width()) / 2, y);
        if (vu >= 0) return {};  // the links of the first line that holds any
    }
    return {};
}

}  // namespace

TEST(LegendeEmploi, ToutesLesClassesParNiveauAvecLeursHeures) {
    Ecole ecole;
    auto e = ecole.ecran();
    soutien::prendre(essai::acces(*e)._choix_classe(), 0, e->window());  // everybody
    const theme::Theme& t = theme::Theme::actuel();
    const calendrier::Legende& l = *e->legende;
    // Level groups in the class order (6e before 5e by its level order), the cancelled class at
    // 0 h, the changed Tuesday counted with its changed hour, the added lesson once; the class
    // outside the school under "Autres"; the changes in their fixed order.
    EXPECT_EQ(lignes(l), (QStringList{"6e: 6e A 6 h | 6e B 0 h", "5e: 5e A 1 h 30", "Autres: Club lecture 1 h",
                                      "Changements: Modifié ce jour-là | Ajouté | Annulé"}));
    EXPECT_FALSE(l.isHidden());
    // Classes carry their key and the colour of their rank, the very colour of their blocks.
    const auto* a = entree(l, "6e", "6e A");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->cle, "c1");
    EXPECT_EQ(a->teinte, calendrier::teinte_de_rang(t, e->agenda->rangs.value("c1")));
    EXPECT_EQ(entree(l, "5e", "5e A")->teinte, calendrier::teinte_de_rang(t, e->agenda->rangs.value("c3")));
    const auto* club = entree(l, "Autres", "Club lecture");
    EXPECT_TRUE(club->cle.isEmpty());
    EXPECT_EQ(club->teinte, calendrier::_teinte(t, "x9"));
    EXPECT_EQ(entree(l, "Changements", "Modifié ce jour-là")->teinte, t.alerte);
    EXPECT_EQ(entree(l, "Changements", "Ajouté")->teinte, t.ok);
    EXPECT_EQ(entree(l, "Changements", "Annulé")->teinte, t.erreur);
    // The plain summary says the same, one line per group.
    EXPECT_EQ(l.texte, "6e : 6e A 6 h, 6e B 0 h\n5e : 5e A 1 h 30\nAutres : Club lecture 1 h\n"
                       "Changements : Modifié ce jour-là, Ajouté, Annulé");
    // Only the class entries are links.
    EXPECT_TRUE(rangee(*e->legende, "6e A")->text().contains("<a "));
    EXPECT_FALSE(rangee(*e->legende, "Club lecture")->text().contains("<a "));
    EXPECT_FALSE(rangee(*e->legende, "Annulé")->text().contains("<a "));

    // The month: each weekly slot once, not once per Monday or Tuesday of December; the first
    // Tuesday of the month was not changed, so its three hours count.
    Ecole::mode(*e, "mois");
    EXPECT_EQ(lignes(l).first(), "6e: 6e A 8 h | 6e B 2 h");
}

TEST(LegendeEmploi, SansCoursLaLegendeSeCache) {
    // No lesson in view and no change: every group empty, the legend hidden.
    Ecole ecole(false);
    auto e = ecole.ecran();
    soutien::prendre(essai::acces(*e)._choix_classe(), 0, e->window());
    EXPECT_TRUE(e->legende->groupes.empty());
    EXPECT_TRUE(e->legende->texte.isEmpty());
    EXPECT_TRUE(e->legende->isHidden());
}

TEST(LegendeEmploi, UneClasseParMatiere) {
    Ecole ecole;
    auto e = ecole.ecran();
    choisir(essai::acces(*e)._choix_classe(), "c1");
    const calendrier::Legende& l = *e->legende;
    // Sorted by name, the lesson without subject under "Toutes matières" in the muted colour; no
    // class entry and no "Autres"; 6e A has no cancelled lesson.
    EXPECT_EQ(lignes(l), (QStringList{"Matières: Français 1 h | Mathématiques 3 h | Toutes matières 2 h",
                                      "Changements: Modifié ce jour-là | Ajouté"}));
    const theme::Theme& t = theme::Theme::actuel();
    EXPECT_EQ(entree(l, "Matières", "Toutes matières")->teinte, t.texte_faible);
    EXPECT_EQ(entree(l, "Matières", "Français")->teinte, calendrier::_teinte(t, "m2"));
    for (const auto& g : l.groupes)
        for (const auto& en : g.entrees) EXPECT_TRUE(en.cle.isEmpty()) << en.nom.toStdString();

    // 6e B: its only lesson cancelled counts for no subject; "Annulé" alone.
    choisir(essai::acces(*e)._choix_classe(), "c2");
    EXPECT_EQ(lignes(l), (QStringList{"Changements: Annulé"}));
}

TEST(LegendeEmploi, UnClicSurUneClasseLaChoisit) {
    Ecole ecole;
    auto e = ecole.ecran();
    choisir(e->choix_enseignant, "e1");
    ASSERT_EQ(e->agenda->teinte_par, "classe");
    QLabel* label = rangee(*e->legende, "6e B");
    ASSERT_TRUE(label);
    // A click on its link: the second of the row (6e A, then 6e B), once the legend is laid out.
    soutien::attendre([&] { return label->height() > 4; }, 2000);
    const QPoint lien = lien_de(label, 1);
    ASSERT_FALSE(lien.isNull());
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, lien);
    QApplication::processEvents();
    EXPECT_EQ(essai::acces(*e)._choix_classe()->currentData().toString(), "c2");
    EXPECT_EQ(e->choix_enseignant->currentIndex(), 0);
    EXPECT_EQ(essai::acces(*e)._filtre(), (std::map<QString, QString>{{"classe", "c2"}}));
    EXPECT_EQ(e->agenda->teinte_par, "matiere");
    EXPECT_EQ(e->legende->groupes.front().titre, "Changements");

    // A key the chooser does not hold changes nothing (no link carries one: the legend's contract).
    const int redessins = e->redessins;
    essai::acces(*e)._choisir_la_classe("x9");
    EXPECT_EQ(essai::acces(*e)._filtre(), (std::map<QString, QString>{{"classe", "c2"}}));
    EXPECT_EQ(e->redessins, redessins);
}
