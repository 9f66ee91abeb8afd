// CTest label: series_catalogue
// The pupil, enrolment and class series: levels in the school's order with the classes the
// mirror does not know after them, the least populated of thirteen levels left out, the tones of
// the two sexes, what remains to pay on validated enrolments, and the fullest classes first.
#include "noyau/series/commun.h"

#include "socle/monnaie.h"

#include <gtest/gtest.h>

using essai_catalogue::appeler;
using essai_catalogue::noms;
using essai_catalogue::valeur;
using series::Donnees;
using series::Lignes;

namespace {

Json eleve(const char* classe, const char* sexe, const char* classe_nom = "") {
    Json e{{"classe", classe}, {"sexe_libelle", sexe}};
    if (*classe_nom) e["classe_nom"] = classe_nom;
    return e;
}

void ajouter(Lignes& l, int n, const Json& e) {
    for (int i = 0; i < n; ++i) l.push_back(e);
}

}  // namespace

TEST(SeriesEleves, niveaux_dans_l_ordre_de_l_ecole_les_inconnus_apres) {
    essai_catalogue::Autres autres;
    autres.ressources["classes"] = {Json{{"id", "c6"}, {"niveau_nom", "6e"}}, Json{{"id", "c5"}, {"niveau_nom", "5e"}},
                                    Json{{"id", "c4"}, {"niveau_nom", "4e"}}, Json{{"id", "c3"}, {"niveau_nom", "3e"}},
                                    Json{{"id", 7}, {"niveau_nom", ""}}};
    // 4e and 3e share a rank: their names' order.
    autres.ressources["niveaux"] = {Json{{"nom", "6e"}, {"ordre", 1}}, Json{{"nom", "5e"}, {"ordre", "2"}},
                                    Json{{"nom", "4e"}, {"ordre", 3}}, Json{{"nom", "3e"}, {"ordre", 3.7}}};
    Lignes l;
    ajouter(l, 1, eleve("c6", "Féminin"));
    ajouter(l, 3, eleve("c5", "Masculin"));
    ajouter(l, 2, eleve("c4", "Masculin"));
    ajouter(l, 2, eleve("c3", "Féminin"));
    // The most numerous: a class the mirror does not know, counted under its name, rank 999.
    ajouter(l, 6, eleve("cX", "Féminin", "CP A"));
    ajouter(l, 1, Json{{"sexe_libelle", "Masculin"}});  // without class: "—"
    ajouter(l, 1, Json{{"classe", 7}});                 // a class of no level: "—", without sex
    const series::Lignes copie = l;
    const Donnees d = appeler("eleves_par_niveau_et_sexe", l, autres.lecteur());
    EXPECT_EQ(d.libelles, (QStringList{"6e", "5e", "3e", "4e", "CP A", "—"}));
    EXPECT_EQ(valeur(d, "Féminin", "CP A"), 6.0);
    EXPECT_EQ(valeur(d, "Masculin", "—"), 1.0);
    EXPECT_EQ(valeur(d, "—", "—"), 1.0);
    EXPECT_EQ(d.classer(l[0]), QStringLiteral("6e"));
    EXPECT_EQ(d.classer(l[8]), QStringLiteral("CP A"));
    EXPECT_EQ(d.classer_serie(l.back()), QStringLiteral("—"));
    EXPECT_TRUE(d.unite.isEmpty());
    EXPECT_EQ(l, copie);  // the rows received are not changed

    // Without levels at all, every level has rank 999: the names' order.
    autres.ressources.erase("niveaux");
    EXPECT_EQ(appeler("eleves_par_niveau_et_sexe", l, autres.lecteur()).libelles,
              (QStringList{"3e", "4e", "5e", "6e", "CP A", "—"}));
}

TEST(SeriesEleves, treize_niveaux_le_moins_peuple_laisse_de_cote) {
    essai_catalogue::Autres autres;
    Lignes l;
    for (int n = 1; n <= 13; ++n) {
        const std::string id = "c" + std::to_string(n), niveau = "Niveau " + std::to_string(100 + n);
        autres.ressources["classes"].push_back(Json{{"id", id}, {"niveau_nom", niveau}});
        autres.ressources["niveaux"].push_back(Json{{"nom", niveau}, {"ordre", 20 - n}});
        // Level 101 has 1 pupil, level 113 thirteen.
        ajouter(l, n, Json{{"classe", id}, {"sexe_libelle", n % 2 ? "Féminin" : "Masculin"}});
    }
    const Donnees d = appeler("eleves_par_niveau_et_sexe", l, autres.lecteur());
    ASSERT_EQ(d.libelles.size(), 12);
    EXPECT_FALSE(d.libelles.contains(QStringLiteral("Niveau 101")));
    EXPECT_EQ(d.libelles.front(), QStringLiteral("Niveau 113"));  // rank 7, the first
    EXPECT_EQ(essai_catalogue::somme(d), 13 * 14 / 2 - 1.0);      // its pupil counts nowhere
    // A level not drawn still names its rows.
    EXPECT_EQ(d.classer(l[0]), QStringLiteral("Niveau 101"));
}

TEST(SeriesEleves, feminin_et_masculin_gardent_leurs_tons) {
    essai_catalogue::Autres autres;
    autres.ressources["classes"] = {Json{{"id", "c1"}, {"niveau_nom", "6e"}}};
    Lignes l;
    ajouter(l, 5, Json{{"classe", "c1"}});  // without sex: the largest, first, the tint of its rank
    ajouter(l, 3, eleve("c1", "Masculin"));
    ajouter(l, 1, eleve("c1", "Féminin"));
    const Donnees d = appeler("eleves_par_niveau_et_sexe", l, autres.lecteur());
    EXPECT_EQ(noms(d), (QStringList{"—", "Masculin", "Féminin"}));
    EXPECT_EQ(essai_catalogue::tons(d), (QStringList{"", "accent", "alerte"}));

    // More than six values: the five largest and "Autres", which keeps no tone.
    Lignes sept;
    const char* sexes[] = {"Féminin", "Masculin", "F", "M", "f", "m", "?"};
    for (int i = 0; i < 7; ++i) ajouter(sept, 10 - i, eleve("c1", sexes[i]));
    const Donnees d7 = appeler("eleves_par_niveau_et_sexe", sept, autres.lecteur());
    EXPECT_EQ(noms(d7), (QStringList{"Féminin", "Masculin", "F", "M", "f", "Autres"}));
    EXPECT_EQ(essai_catalogue::tons(d7), (QStringList{"alerte", "accent", "", "", "", ""}));
    EXPECT_EQ(valeur(d7, "Autres", "6e"), 5.0 + 4.0);
}

TEST(SeriesEleves, reste_a_payer_des_inscriptions_validees) {
    const Lignes l = {
        // Pending, nothing paid: adds nothing.
        Json{{"classe_nom", "6e A"},
             {"statut", "en_attente"},
             {"montant_scolarite", 100000},
             {"frais_inscription", 10000}},
        // Without status: counts; settled = paid + discount.
        Json{{"classe_nom", "6e A"},
             {"montant_scolarite", 50000},
             {"frais_inscription", "10000"},
             {"montant_paye", 20000},
             {"remise", 5000}},
        Json{{"classe_nom", "6e A"}, {"statut", ""}, {"montant_scolarite", 1000}},
        Json{{"classe_nom", "6e A"}, {"statut", "annulee"}, {"montant_scolarite", 70000}},
        // Overpaid: 0, and no lower debt for its class.
        Json{{"classe_nom", "4e C"}, {"statut", "validee"}, {"montant_scolarite", 10000}, {"montant_paye", 50000}},
        Json{{"classe_nom", "4e C"}, {"statut", "validee"}, {"montant_scolarite", 20000}},
        // A class whose every enrolment is settled: no bar.
        Json{{"classe_nom", "5e B"},
             {"statut", "validee"},
             {"montant_scolarite", 10000},
             {"montant_paye", 8000},
             {"remise", 2000}},
    };
    const series::Lignes copie = l;
    const Donnees d = appeler("inscriptions_reste_par_classe", l);
    EXPECT_EQ(d.libelles, (QStringList{"6e A", "4e C"}));
    EXPECT_EQ(d.barres.at(0).valeurs, (std::vector<double>{36000, 20000}));
    EXPECT_EQ(noms(d), QStringList{"Reste à payer"});
    EXPECT_EQ(essai_catalogue::tons(d), QStringList{"alerte"});
    EXPECT_EQ(d.unite, monnaie::unite());
    EXPECT_EQ(d.classer(l[0]), QStringLiteral("6e A"));  // whatever its status
    EXPECT_FALSE(d.classer(l.back()));
    EXPECT_EQ(l, copie);
}

TEST(SeriesEleves, remplissage_sans_capacite_avant_une_classe_pleine) {
    const Lignes l = {
        Json{{"nom", "6e A"}, {"effectif", 30}, {"capacite", 30}},
        Json{{"nom", "5e B"}, {"effectif", 15}, {"capacite", 30}},
        Json{{"nom", "CM2"}, {"effectif", 40}},
        Json{{"nom", "4e"}, {"effectif", "10"}, {"capacite", "20"}},
        Json{{"nom", ""}, {"effectif", 1}, {"capacite", 0}},
    };
    const Donnees d = appeler("classes_remplissage", l);
    // 40 against 1, then 1, 1 (the table's order), then two halves in the table's order.
    EXPECT_EQ(d.libelles, (QStringList{"CM2", "6e A", "—", "5e B", "4e"}));
    EXPECT_EQ(noms(d), (QStringList{"Effectif", "Capacité"}));
    EXPECT_EQ(essai_catalogue::tons(d), (QStringList{"accent", "faible"}));
    EXPECT_EQ(d.barres[0].valeurs, (std::vector<double>{40, 30, 1, 15, 10}));
    EXPECT_EQ(d.barres[1].valeurs, (std::vector<double>{0, 30, 0, 30, 20}));
    EXPECT_EQ(d.classer(l[3]), QStringLiteral("4e"));
    EXPECT_FALSE(d.classer(Json{{"nom", "3e"}}));

    Lignes douze;
    for (int i = 0; i < 12; ++i)
        douze.push_back(Json{{"nom", "C" + std::to_string(i)}, {"effectif", i}, {"capacite", 12}});
    const Donnees dix = appeler("classes_remplissage", douze);
    ASSERT_EQ(dix.libelles.size(), 10);
    EXPECT_EQ(dix.libelles.front(), QStringLiteral("C11"));
    EXPECT_EQ(dix.libelles.back(), QStringLiteral("C2"));
}

TEST(SeriesEleves, inscriptions_par_classe_et_type) {
    Lignes l;
    ajouter(l, 3, Json{{"classe_nom", "6e A"}, {"type_libelle", "Nouveau"}, {"statut", "annulee"}});
    ajouter(l, 2, Json{{"classe_nom", "6e A"}, {"type_libelle", "Réinscrit"}});
    ajouter(l, 4, Json{{"classe_nom", "5e B"}, {"type_libelle", "Réinscrit"}});
    ajouter(l, 1, Json{{"classe_nom", "5e B"}, {"type_libelle", "Nouveau"}, {"statut", "validee"}});
    const Donnees d = appeler("inscriptions_par_classe_et_type", l);
    EXPECT_EQ(d.libelles, (QStringList{"5e B", "6e A"}));
    EXPECT_EQ(noms(d), (QStringList{"Réinscrit", "Nouveau"}));
    // A cancelled enrolment did not take place: counted nowhere, in no bar when clicked.
    EXPECT_EQ(valeur(d, "Nouveau", "6e A"), 0.0);
    EXPECT_EQ(valeur(d, "Réinscrit", "6e A"), 2.0);
    EXPECT_EQ(valeur(d, "Nouveau", "5e B"), 1.0);
    EXPECT_EQ(d.classer_serie(l[0]), std::nullopt);
    EXPECT_EQ(d.classer_serie(l[3]), QStringLiteral("Réinscrit"));
    EXPECT_EQ(d.classer_serie(l.back()), QStringLiteral("Nouveau"));
    EXPECT_TRUE(d.unite.isEmpty());
}
