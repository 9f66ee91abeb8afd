// CTest label: lecture_formats
// A nested list or map handed on by a JSON or YAML list: every reader of a cell value takes it as
// its compact JSON text, the workbook writers write that text, and the server's body keeps it.
#include "regles/importation/importation.h"
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_cles.h"
#include "regles/tableur/tableur_ecriture.h"
#include "regles/tableur/tableur_ods.h"
#include "regles/tableur/tableur_valeurs.h"
#include "regles/tableur/tableur_vocabulaire.h"
#include "regles/tableur/tableur_yaml.h"
#include "socle/litteral.h"

#include <gtest/gtest.h>

namespace {

using litteral::u;

}  // namespace

TEST(ValeursImbriquees, lues_ecrites_et_envoyees_comme_leur_json) {
    const QList<tableur::Rangee> lignes = tableur::_lire_yaml("- {Nom: A, Options: [latin, 2], Tuteur: {nom: Koné}}\n");
    ASSERT_EQ(lignes.size(), 2);
    const tableur::Valeur options = lignes[1][1];
    const tableur::Valeur tuteur = lignes[1][2];
    ASSERT_TRUE(std::holds_alternative<tableur::Imbrique>(options));

    // The clean text, the key and the readers of the columns.
    EXPECT_EQ(tableur::texte(options), u("[\"latin\",2]"));
    EXPECT_EQ(tableur::cle(options), u("latin 2"));
    EXPECT_EQ(tableur::cle(tuteur), u("nom kone"));
    tableur::Colonne texte;
    texte.cle = u("options");
    texte.libelle = u("Options");
    EXPECT_EQ(std::get<QString>(tableur::lire_valeur(texte, tuteur)), u("{\"nom\":\"Koné\"}"));

    // The workbook writers write its text, which reads back as that text.
    EXPECT_TRUE(tableur::cellule_xml(u("B2"), options, 0).contains(u("[\"latin\",2]")));
    const QByteArray ods = tableur::ecrire_ods(u("Essai"), {{u("Options")}, {options}});
    EXPECT_EQ(tableur::_lire_ods(ods).first.at(1), (tableur::Rangee{u("[\"latin\",2]")}));

    // The body sent to the server keeps the list or map itself; an empty one is nothing.
    EXPECT_EQ(importation::_iso(options), Json::array({"latin", 2}));
    EXPECT_EQ(importation::_iso(tableur::Imbrique{Json::object()}), Json());
}
