// CTest label: series_catalogue
// What the overview hands its series: the rows the table shows where they are, and the rows of
// another resource kept once for the load, the same rows for every chart.
#include "ui/ressource/apercu_banc.h"

#include "soutien/espace_sur_miroir_donne.h"

#include <gtest/gtest.h>

#include <set>

using essai_apercu::Banc;

TEST(LecteurDesAutres, les_lignes_et_les_autres_ressources_sans_copie) {
    Banc banc;
    banc.poser(QStringLiteral("encaissements"),
               {Json{{"id", "p1"}, {"montant", 1000}, {"classe_nom", "6e A"}, {"date_paiement", "2026-11-02"}},
                Json{{"id", "p2"}, {"montant", 500}, {"classe_nom", "5e B"}, {"date_paiement", "2026-11-03"}}});
    banc.poser(QStringLiteral("inscriptions"), {Json{{"id", "i1"}, {"classe_nom", "6e A"}}});
    std::vector<const series::Lignes*> lignes_vues;
    std::set<const series::Lignes*> inscriptions_vues;
    const auto espionne = [&](const series::Lignes& l, const series::Autres& autres, bool, std::optional<QDate>) {
        lignes_vues.push_back(&l);
        const series::Lignes& inscriptions = autres(QStringLiteral("inscriptions"));
        EXPECT_EQ(inscriptions.size(), 1u);
        inscriptions_vues.insert(&inscriptions);
        return std::optional<series::Donnees>(series::en_donnees({{QStringLiteral("Tout"), 1.0}}));
    };
    for (const char* nom : {"encaissements_par_mois_et_mode", "recouvrement_de_l_annee", "encaissements_par_classe"})
        banc.serie(QString::fromLatin1(nom), espionne);
    // The payments' list opened from the menu of a workspace over that mirror, with no server.
    soutien::EspaceSurMiroirDonne poste(banc.dossier.chemin(), essai_apercu::COMPTE, banc.miroir.get(), nullptr,
                                        nullptr, {QStringLiteral("encaissements"), QStringLiteral("inscriptions")});
    auto* e = soutien::ouvrir_liste_au_menu(*poste.espace, QStringLiteral("r:encaissements"));
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(lignes_vues.size(), 3u);
    // The table's own rows, not a copy of them, for each chart.
    for (const series::Lignes* l : lignes_vues) EXPECT_EQ(l, &e->lignes);
    // One list of enrolments for the load, shared by the three charts.
    EXPECT_EQ(inscriptions_vues.size(), 1u);
}
