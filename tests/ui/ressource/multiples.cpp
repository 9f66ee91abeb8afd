// CTest label: formulaire
// The multiple choice: its two columns of at most fifty boxes, ticks kept across refills, and
// the stored links that no box shows, which a save must not drop.
#include "soutien_formulaire.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

using formulaire::ChoixMultiples;
using formulaire::FormulaireRessource;
using ressources::Champ;
using ressources::Paires;
using namespace soutien_formulaire;

namespace {

Paires paires(int n, int depuis = 1) {
    Paires p;
    for (int i = depuis; i < depuis + n; ++i)
        p.append({QStringLiteral("c%1").arg(i), QStringLiteral("Classe %1").arg(i)});
    return p;
}

std::pair<int, int> place(const ChoixMultiples& c, QCheckBox* boite) {
    int rang = -1, colonne = -1, h = 0, l = 0;
    const int i = c.grille->indexOf(boite);
    if (i >= 0) c.grille->getItemPosition(i, &rang, &colonne, &h, &l);
    return {rang, colonne};
}

int rangs(const ChoixMultiples& c) {
    int plus_grand = -1;
    for (const auto& [id, boite] : c.cases) plus_grand = std::max(plus_grand, place(c, boite).first);
    return plus_grand + 1;
}

void cocher(ChoixMultiples& c, const QString& id, bool oui) {
    for (auto& [identifiant, boite] : c.cases)
        if (identifiant == id && boite->isChecked() != oui) soutien_formulaire::cliquer(boite);
}

}  // namespace

TEST(Multiples, DeuxColonnesEtCinquanteCasesAuPlus) {
    ChoixMultiples c;
    EXPECT_EQ(c.grille->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(c.grille->horizontalSpacing(), 16);
    EXPECT_EQ(c.grille->verticalSpacing(), 4);
    c.remplir(paires(7));
    ASSERT_EQ(c.cases.size(), 7u);
    EXPECT_EQ(rangs(c), 4);
    for (size_t r = 0; r < 7; ++r) {
        EXPECT_EQ(c.cases[r].first, QStringLiteral("c%1").arg(r + 1));
        EXPECT_EQ(c.cases[r].second->text(), QStringLiteral("Classe %1").arg(r + 1));
        EXPECT_EQ(place(c, c.cases[r].second), std::make_pair(int(r / 2), int(r % 2)));
    }
    EXPECT_TRUE(c.note->isHidden());
    c.remplir(paires(60));
    ASSERT_EQ(c.cases.size(), 50u);
    EXPECT_EQ(rangs(c), 25);
    EXPECT_EQ(c.cases.back().first, QStringLiteral("c50"));
    // The cut is said under the boxes.
    EXPECT_FALSE(c.note->isHidden());
    EXPECT_EQ(c.note->text(), QStringLiteral("Seules les 50 premières lignes sur 60 ont une case."));
    int rang_note = -1, colonne_note = -1, h = 0, l = 0;
    c.grille->getItemPosition(c.grille->indexOf(c.note), &rang_note, &colonne_note, &h, &l);
    EXPECT_EQ(rang_note, 25);
    EXPECT_EQ(l, 2);
    c.remplir({});
    EXPECT_TRUE(c.cases.empty());
    EXPECT_TRUE(c.valeurs().isEmpty());
    EXPECT_TRUE(c.note->isHidden());
}

TEST(Multiples, PoserCocheExactementCesIdentifiants) {
    ChoixMultiples c;
    c.remplir({{"3", "Trois"}, {"5", "Cinq"}, {"7", "Sept"}});
    c.poser(Json::array({7, 3}));
    EXPECT_EQ(c.valeurs(), (QStringList{"3", "7"}));
    EXPECT_EQ(c.cochees(), (QStringList{"3", "7"}));
    for (const Json& rien : {Json(), Json::array()}) {
        c.poser(Json::array({"5"}));
        c.poser(rien);
        EXPECT_TRUE(c.valeurs().isEmpty()) << rien.dump();
    }
}

TEST(Multiples, UnRemplissageGardeLesCochesEncoreProposees) {
    ChoixMultiples c;
    c.remplir(paires(4));
    // Ticked by the person, not stored.
    cocher(c, "c2", true);
    cocher(c, "c4", true);
    c.remplir(paires(4));
    EXPECT_EQ(c.valeurs(), (QStringList{"c2", "c4"}));
    // c4 is no longer proposed: its tick is gone for good.
    c.remplir(paires(3));
    EXPECT_EQ(c.valeurs(), (QStringList{"c2"}));
    c.remplir(paires(4));
    EXPECT_EQ(c.valeurs(), (QStringList{"c2"}));
    // The same identifier text only.
    c.remplir({{"C2", "Autre"}});
    EXPECT_TRUE(c.valeurs().isEmpty());
}

TEST(Multiples, LesLiensEnregistresSansCaseSontGardes) {
    ChoixMultiples c;
    c.remplir(paires(60));
    // c55 lies beyond the fiftieth box, x9 is not proposed at all (another year, not mirrored).
    c.poser(Json::array({"c55", "c3", "x9"}));
    EXPECT_EQ(c.cochees(), (QStringList{"c3"}));
    EXPECT_EQ(c.gardees(), (QStringList{"c55", "x9"}));
    EXPECT_EQ(c.valeurs(), (QStringList{"c3", "c55", "x9"}));
    EXPECT_EQ(c.note->text(), QStringLiteral("Seules les 50 premières lignes sur 60 ont une case.\n"
                                             "2 liens déjà enregistrés n'ont pas de case ici : ils sont gardés."));
    // The person unticks the stored c3: gone, and it does not come back.
    cocher(c, "c3", false);
    EXPECT_EQ(c.valeurs(), (QStringList{"c55", "x9"}));
    c.remplir(paires(60));
    EXPECT_EQ(c.valeurs(), (QStringList{"c55", "x9"}));
    // A refill that proposes x9 shows it ticked; one that hides it again keeps it.
    c.remplir(paires(3) + Paires{{"x9", "Classe d'une autre année"}});
    EXPECT_EQ(c.cochees(), (QStringList{"x9"}));
    EXPECT_EQ(c.valeurs(), (QStringList{"x9", "c55"}));
    c.remplir(paires(3));
    EXPECT_EQ(c.valeurs(), (QStringList{"c55", "x9"}));
    EXPECT_EQ(c.note->text(), QStringLiteral("2 liens déjà enregistrés n'ont pas de case ici : ils sont gardés."));
    c.poser(Json::array({"c1"}));
    EXPECT_EQ(c.valeurs(), (QStringList{"c1"}));
    EXPECT_TRUE(c.note->isHidden());
}

TEST(Multiples, UnLienAuDelaDeLaCinquantiemeCaseSurvitALEnregistrement) {
    const Champ classes{.cle = "classes", .libelle = "Classes concernées", .type = "refs", .choix = paires(60)};
    const ressources::Ressource r = ressource_de({Champ{.cle = "nom", .libelle = "Nom"}, classes});
    const Json ligne = {{"id", "k1"}, {"nom", "Toussaint"}, {"classes", Json::array({"c55", "c2", "ailleurs"})}};
    FormulaireRessource f(r, nullptr, QString(), ligne);
    Json corps;
    QObject::connect(&f, &FormulaireRessource::enregistre, [&](const Json& c) { corps = c; });
    // Another change of the row.
    taper(static_cast<QLineEdit*>(f.widget("nom")), QStringLiteral("Congés de Toussaint"));
    cliquer(f.bouton_enregistrer);
    ASSERT_TRUE(corps.is_object());
    EXPECT_EQ(corps["nom"], Json("Congés de Toussaint"));
    EXPECT_EQ(corps["classes"], Json::array({"c2", "c55", "ailleurs"}));
    // What the person unticks leaves.
    f.refuser(QStringLiteral("non"));
    cocher(*static_cast<ChoixMultiples*>(f.widget("classes")), "c2", false);
    cliquer(f.bouton_enregistrer);
    EXPECT_EQ(corps["classes"], Json::array({"c55", "ailleurs"}));
}
