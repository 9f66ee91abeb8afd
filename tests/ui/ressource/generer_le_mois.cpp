// CTest label: bureau_usage_suite
// « Générer le mois » proposes the month in view: in « Fiches de paie » with no row chosen, the
// running month and year; with a payslip clicked, that payslip's month and year. Nothing is sent
// until the person confirms: « Annuler » closes the small form.
#include "caisse_commun.h"

#include "soutien/jour_des_essais.h"
#include "ui/kit/nombre.h"
#include "ui/ressource/ressource.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace caisse;

namespace {

std::pair<long long, long long> propose(espace::Espace& e) {
    QPushButton* generer = bouton(e, QStringLiteral("Générer le mois"), 5000);
    if (!generer) return {-1, -1};
    cliquer(generer);
    FormulaireRessource* f = nullptr;
    attendre([&] { return (f = formulaire_montre(e)) != nullptr; }, 5000);
    if (!f) return {-1, -1};
    auto* mois = qobject_cast<nombre::ChampNombre*>(f->widget(QStringLiteral("mois")));
    auto* annee = qobject_cast<nombre::ChampNombre*>(f->widget(QStringLiteral("annee")));
    const std::pair<long long, long long> lu{mois ? valeurs::entier_ou(mois->valeur(), -1) : -1,
                                             annee ? valeurs::entier_ou(annee->valeur(), -1) : -1};
    if (QPushButton* annuler = bouton(*f, QStringLiteral("Annuler"), 2000)) cliquer(annuler);
    attendre([&] { return formulaire_montre(e) == nullptr; }, 5000);
    return lu;
}

}  // namespace

TEST(BureauGenererLeMois, LeMoisProposeEstCeluiQuiEstEnVue) {
    Poste poste;
    espace::Espace& e = *poste.e;
    ASSERT_TRUE(ouvrir_le_code(e, QStringLiteral("r:fiches-paie")));
    auto* ecran = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
    ASSERT_NE(ecran, nullptr);
    ASSERT_TRUE(attendre([&] { return ecran->tableau->rowCount() > 0 && !ecran->lignes.empty(); }));
    const qsizetype attentes = poste.file.nombre();

    const QDate aujourdhui = soutien::aujourdhui_a_l_ecole();
    const std::pair<long long, long long> courant{aujourdhui.month(), aujourdhui.year()};
    EXPECT_EQ(propose(e), courant);

    cliquer_la_ligne(ecran->tableau, 0);
    ASSERT_FALSE(ecran->courant.isEmpty());
    const Json* fiche = ecran->ligne_courante();
    ASSERT_NE(fiche, nullptr);
    EXPECT_EQ(propose(e), std::make_pair(valeurs::entier_ou(valeurs::champ(*fiche, "mois"), 0),
                                         valeurs::entier_ou(valeurs::champ(*fiche, "annee"), 0)));
    EXPECT_EQ(poste.file.nombre(), attentes);
}
