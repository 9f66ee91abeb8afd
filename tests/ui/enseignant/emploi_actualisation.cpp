// CTest label: grande_ecole_vues
// F5 on the whole school's week, pressed in the workspace as a person presses it: with nothing
// changed in the mirror, the timetable keeps everything it shows (its lessons, the weeks it has
// unfolded, its legend's rows, its choosers) and paints its grid no more; a weekly slot changed
// in the mirror shows at the next F5 on each of its lessons, every other lesson as it was, the
// legend's rows kept when what they say did not change.
#include "emploi_f5.h"
#include "socle/valeurs.h"
#include "ui/enseignant/calendrier.h"
#include "ui/enseignant/emploi.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <vector>

namespace {

void laisser_peindre(emploi::EcranEmploiDuTemps& ecran) {
    parcours::attendre([&] { return !ecran.en_chargement(); });
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

// The legend's labels shown (those of an earlier layout are hidden until the loop deletes them).
std::vector<const QObject*> rangees_de(const calendrier::Legende& legende) {
    std::vector<const QObject*> r;
    for (const QLabel* l : legende.findChildren<QLabel*>())
        if (!l->isHidden()) r.push_back(l);
    return r;
}

// The weekly slot a lesson comes from (a dated lesson names it, a slot is itself).
QString creneau_de(const Json& cours) {
    return cours.contains("statut") ? valeurs::texte_ou_vide(cours, "creneau") : valeurs::texte_ou_vide(cours, "id");
}

// What the screen shows, as a person sees it, and what it did to show it.
struct Vue {
    std::vector<Json> lecons;
    int redessins = 0, semaines_depliees = 0, grilles_peintes = 0;
    std::vector<const QObject*> rangees;
    QStringList classes, enseignants;
    explicit Vue(const emploi::EcranEmploiDuTemps& e)
        : lecons(e.agenda->creneaux),
          redessins(e.redessins),
          semaines_depliees(e.semaines_depliees),
          grilles_peintes(e.agenda->grilles_peintes),
          rangees(rangees_de(*e.legende)) {
        for (int i = 0; i < e.choix_classe()->count(); ++i) classes << e.choix_classe()->itemText(i);
        for (int i = 0; i < e.choix_enseignant->count(); ++i) enseignants << e.choix_enseignant->itemText(i);
    }
};

}  // namespace

TEST(EmploiF5, SansChangementRienNestRefaitEtUnCreneauChangeNeChangeQueSesCours) {
    parcours::Poste poste;
    espace::Espace& e = *poste.e;
    auto* ecran = emploi_f5::semaine_de_l_ecole(e);
    ASSERT_TRUE(ecran) << "the head's agenda, on a week that has lessons";
    laisser_peindre(*ecran);
    const Vue avant(*ecran);
    ASSERT_FALSE(avant.rangees.empty());

    // Nothing changed: twice F5, and the screen is as it was, its grid not painted again.
    for (int fois = 0; fois < 2; ++fois) {
        SCOPED_TRACE(fois);
        ASSERT_TRUE(emploi_f5::actualiser(e, *ecran));
        laisser_peindre(*ecran);
        const Vue apres(*ecran);
        EXPECT_EQ(apres.redessins, avant.redessins);
        EXPECT_EQ(apres.semaines_depliees, avant.semaines_depliees);
        EXPECT_EQ(apres.grilles_peintes, avant.grilles_peintes);
        EXPECT_TRUE(apres.lecons == avant.lecons);
        EXPECT_TRUE(apres.rangees == avant.rangees) << "the legend's rows were made again";
        EXPECT_EQ(apres.classes, avant.classes);
        EXPECT_EQ(apres.enseignants, avant.enseignants);
    }

    // One weekly slot of the week gets another room in the mirror.
    QString id;
    for (const Json& c : avant.lecons)
        if (!c.contains("statut") || valeurs::texte_ou_vide(c, "statut") == QStringLiteral("normal")) {
            id = creneau_de(c);
            if (!id.isEmpty()) break;
        }
    ASSERT_FALSE(id.isEmpty());
    const std::optional<Json> initial = poste.demo.miroir->lire(QStringLiteral("creneaux"), id);
    ASSERT_TRUE(initial.has_value());
    Json change = *initial;
    change["salle"] = "Salle relue";
    poste.demo.miroir->poser(QStringLiteral("creneaux"), std::vector<Json>{change});
    ASSERT_TRUE(emploi_f5::actualiser(e, *ecran));
    laisser_peindre(*ecran);
    const Vue apres(*ecran);
    // The same lessons in the same order, the changed slot's in its new room, the others equal.
    ASSERT_EQ(apres.lecons.size(), avant.lecons.size());
    int changees = 0;
    for (std::size_t i = 0; i < avant.lecons.size(); ++i) {
        SCOPED_TRACE(i);
        const Json& a = avant.lecons[i];
        const Json& b = apres.lecons[i];
        if (creneau_de(a) == id && valeurs::texte_ou_vide(a, "statut") != QStringLiteral("modifie")) {
            ++changees;
            EXPECT_EQ(valeurs::texte_ou_vide(b, "salle"), QStringLiteral("Salle relue"));
            Json sans_salle_a = a, sans_salle_b = b;
            sans_salle_a.erase("salle");
            sans_salle_b.erase("salle");
            EXPECT_EQ(sans_salle_a, sans_salle_b);
        } else {
            EXPECT_EQ(a, b);
        }
    }
    EXPECT_GE(changees, 1);
    EXPECT_GT(apres.grilles_peintes, avant.grilles_peintes);
    EXPECT_TRUE(apres.rangees == avant.rangees) << "a room changed made the legend's rows again";

    // Put back: the next F5 shows the lessons of the start.
    poste.demo.miroir->poser(QStringLiteral("creneaux"), std::vector<Json>{*initial});
    ASSERT_TRUE(emploi_f5::actualiser(e, *ecran));
    laisser_peindre(*ecran);
    EXPECT_TRUE(ecran->agenda->creneaux == avant.lecons);
}
