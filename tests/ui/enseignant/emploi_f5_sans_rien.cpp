// CTest label: grande_ecole_fin
// F5 on the whole school's week with nothing changed rebuilds nothing: the agenda keeps the very
// lessons it laid out and the table of the slots its very cells; a slot changed in the mirror
// rebuilds both, and a move to another week lays the agenda out and paints it again.
#include "emploi_f5.h"
#include "socle/valeurs.h"
#include "soutien/clavier_souris.h"
#include "ui/enseignant/emploi.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace {

// Counts the paint events a widget receives.
struct Peintures : QObject {
    int n = 0;
    bool eventFilter(QObject*, QEvent* evenement) override {
        if (evenement->type() == QEvent::Paint) ++n;
        return false;
    }
};

// The cells of the table, by their place: the very cell records its model holds.
std::vector<const tableau::Cellule*> cellules(const tableau::Vue* t) {
    std::vector<const tableau::Cellule*> r;
    for (int l = 0; l < t->rowCount(); ++l)
        for (int c = 0; c < t->columnCount(); ++c) r.push_back(t->modele()->cellule(l, c));
    return r;
}

}  // namespace

TEST(EmploiF5SansRien, UnF5SansChangementNeRedessineRien) {
    parcours::Poste poste;
    espace::Espace& e = *poste.e;
    auto* ecran = emploi_f5::semaine_de_l_ecole(e);
    ASSERT_TRUE(ecran) << "the head's agenda, on a week that has lessons";
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    ASSERT_GT(ecran->tableau->rowCount(), 0);

    Peintures peintures;
    ecran->agenda->installEventFilter(&peintures);
    const std::vector<Json> montres = ecran->agenda->creneaux;
    const Json* posees = ecran->agenda->creneaux.data();
    const std::vector<const tableau::Cellule*> avant = cellules(ecran->tableau);
    for (int fois = 0; fois < 2; ++fois) {
        SCOPED_TRACE(fois);
        ASSERT_TRUE(emploi_f5::actualiser(e, *ecran));
        EXPECT_EQ(ecran->agenda->creneaux.data(), posees) << "the agenda's lessons laid out again";
        EXPECT_TRUE(cellules(ecran->tableau) == avant) << "the slots' cells made again";
        EXPECT_EQ(ecran->agenda->creneaux, montres);
    }

    // A slot of the week in another room in the mirror: the table and the agenda follow.
    const std::optional<Json> original = emploi_f5::changer_la_salle(poste, montres.front(), "Salle redessinée");
    ASSERT_TRUE(original) << montres.front().dump();
    ASSERT_TRUE(emploi_f5::actualiser(e, *ecran));
    EXPECT_FALSE(cellules(ecran->tableau) == avant);
    bool vu = false;
    for (const Json& c : ecran->agenda->creneaux)
        vu = vu || valeurs::texte_de(c, "salle") == QStringLiteral("Salle redessinée");
    EXPECT_TRUE(vu);
    bool dans_la_table = false;
    for (int l = 0; l < ecran->tableau->rowCount(); ++l)
        for (int c = 0; c < ecran->tableau->columnCount(); ++c)
            dans_la_table =
                dans_la_table || soutien::texte_de_cellule(ecran->tableau, l, c) == QStringLiteral("Salle redessinée");
    EXPECT_TRUE(dans_la_table);
    poste.demo.miroir->poser(QStringLiteral("creneaux"), std::vector<Json>{*original});
    ASSERT_TRUE(emploi_f5::actualiser(e, *ecran));

    // A move to the next week paints the agenda again.
    peintures.n = 0;
    QTest::mouseClick(ecran->bouton_suivant, Qt::LeftButton);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_GT(peintures.n, 0);
    ecran->agenda->removeEventFilter(&peintures);
}
