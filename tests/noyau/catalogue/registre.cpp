// CTest label: series_catalogue
// The money, pupil and enrolment series under their catalogue names, found without any start-up
// call; rows of every malformed shape through each of them; the reader of other resources that
// hands back the kept rows and refuses to hand back a copy.
#include "noyau/series/commun.h"

#include "catalogue/ressources.h"

#include <gtest/gtest.h>

#include <type_traits>

using essai_catalogue::appeler;

namespace {

// Both the lookup test and the malformed-row test walk this table, so a name added here is checked
// for being found and for surviving bad rows.
const char* const SEIZE[] = {
    "encaissements_par_mois_et_mode",
    "recouvrement_de_l_annee",
    "encaissements_par_classe",
    "pieces_solde_cumule",
    "pieces_depenses_par_categorie",
    "budgets_par_annee",
    "budgets_par_categorie",
    "budgets_consomme",
    "paie_par_mois",
    "ventes_par_mois",
    "ventes_par_produit",
    "eleves_par_niveau_et_sexe",
    "eleves_par_classe",
    "inscriptions_par_classe_et_type",
    "inscriptions_reste_par_classe",
    "classes_remplissage",
};

// Rows no series may fail on: missing keys, decimal commas, unreadable dates, values of the wrong
// kind, and items that are not objects at all.
series::Lignes malformees() {
    // The rows go from mild to severe: no keys at all, then unreadable text, then JSON of the
    // wrong kind, then dates that start well and end badly beside extreme numbers, and last four
    // items that are not objects. Values such as 1e300 for a month matter because converting a
    // double outside an integer's range is undefined in C++, so a range check has to come before
    // the conversion.
    series::Lignes l = {
        Json::object(),
        Json{{"montant", "12,5"},
             {"montant_total", "1 000"},
             {"date_paiement", "30/09/2026"},
             {"date_vente", "2026-13-45"},
             {"date", "hier"},
             {"statut", "paye"},
             {"mois", "sept"},
             {"annee", "2026,0"}},
        Json{{"montant", Json::object({{"a", 1}})},
             {"classe_nom", Json::array({1, 2})},
             {"date_paiement", 12},
             {"mode_libelle", nullptr},
             {"statut", 5},
             {"type_paiement", Json::array()},
             {"mois", true},
             {"annee", Json::object()},
             {"inscription", 3.5},
             {"classe", Json::array({"c1"})},
             {"sexe_libelle", false},
             {"effectif", "abc"},
             {"capacite", Json::object({{"x", 1}})},
             {"montant_paye", "beaucoup"},
             {"remise", Json::array({1})},
             {"type_piece", 7},
             {"montant_prevu", "—"},
             {"montant_consomme", nullptr},
             {"nom", Json::object()},
             {"annee_libelle", 2025},
             {"categorie_nom", ""},
             {"produit_nom", true}},
        Json{{"date_paiement", "2026-09-30T25:99:00Z"},
             {"date_vente", "2026-09-30Tmidi"},
             {"date", "2026-09-30 10:00:00+99:00"},
             {"montant", 1e308},
             {"mois", 1e300},
             {"annee", -1e300},
             {"effectif", 1e308},
             {"capacite", 1e-308},
             {"ordre", "x"},
             {"type_paiement", "inscription"}},
        Json(3),
        Json("texte"),
        Json(),
        Json::array({1, 2}),
    };
    return l;
}

}  // namespace

TEST(RegistreDuBureau, les_seize_noms_sont_trouves_et_un_inconnu_non) {
    for (const char* nom : SEIZE) {
        EXPECT_TRUE(series::serie_integree(QString::fromLatin1(nom))) << nom;
        EXPECT_NE(series::serie_nommee(QString::fromLatin1(nom)), nullptr) << nom;
    }
    // The lookup is exact. The third name differs from a real one only by its capital and the
    // fourth only by a trailing space, so neither case folding nor trimming may be added to it.
    for (const char* nom : {"encaissements_par_jour", "", "Eleves_par_classe", "eleves_par_classe "}) {
        EXPECT_FALSE(series::serie_integree(QString::fromLatin1(nom))) << nom;
        EXPECT_EQ(series::serie_nommee(QString::fromLatin1(nom)), nullptr) << nom;
    }
    // Every chart entry of the money, pupil, enrolment and class lists finds its series.
    int entrees = 0;
    for (const char* ressource : {"encaissements", "pieces-comptables", "budgets", "budgets-categorie", "fiches-paie",
                                  "ventes", "eleves", "inscriptions", "classes"}) {
        const ressources::Ressource* r = ressources::trouver(QString::fromLatin1(ressource));
        // ASSERT rather than EXPECT: it leaves the test here, before the loop below goes through a
        // null pointer.
        ASSERT_NE(r, nullptr) << ressource;
        for (const ressources::Graphe& g : r->graphiques()) {
            EXPECT_NE(series::serie_nommee(g.serie), nullptr) << ressource << " " << g.serie.toStdString();
            ++entrees;
        }
    }
    // The total keeps the loop honest, since an entry whose chart list came back empty would
    // otherwise pass without a single check. Adding or removing a chart in these nine entries
    // means changing this number.
    EXPECT_EQ(entrees, 17);
}

TEST(RegistreDuBureau, une_serie_posee_puis_retiree_rend_celle_du_produit) {
    const QString nom = QStringLiteral("eleves_par_classe");
    const series::Lignes eleves = {Json{{"classe_nom", "6e A"}}, Json{{"classe_nom", "6e A"}}};
    // Recording an empty series hides the name from serie_nommee, while serie_integree still
    // answers for the built-in one. The record outlives this call, so retablir_serie has to follow
    // or later lookups of the name would find nothing.
    series::enregistrer_serie(nom, {});
    EXPECT_EQ(series::serie_nommee(nom), nullptr);  // a removal leaves the chart out
    EXPECT_TRUE(series::serie_integree(nom));
    series::retablir_serie(nom);
    // The built-in series answers again: two pupils of the same class give one label and one bar
    // worth 2.
    const series::Donnees d = appeler("eleves_par_classe", eleves);
    EXPECT_EQ(d.libelles, QStringList{QStringLiteral("6e A")});
    EXPECT_EQ(d.barres.at(0).valeurs, std::vector<double>{2.0});
}

TEST(RegistreDuBureau, aucune_ligne_mal_formee_ne_fait_echouer_une_serie) {
    const series::Lignes lignes = malformees();
    essai_catalogue::Autres autres;
    // The same bad rows also stand in for the other resources, so a series that joins its rows
    // with years, enrolments, classes or levels meets them on both sides.
    for (const char* r : {"annees-scolaires", "inscriptions", "classes", "niveaux"}) autres.ressources[r] = lignes;
    // A year that reads, so that the collection schedule goes through its rows too.
    autres.ressources["annees-scolaires"].push_back(
        Json{{"id", 3.5}, {"est_active", true}, {"date_debut", "2026-09-01"}, {"date_fin", "2027-06-30"}});
    // The enrolment points to the year above through the same number, 3.5, so the two can be
    // matched although the identifier is not text.
    autres.ressources["inscriptions"].push_back(Json{{"id", 3.5}, {"statut", "validee"}, {"annee_scolaire", 3.5}});
    const series::Autres lecteur = autres.lecteur();
    // Sixteen names, two values of tout and two readers make 64 runs. The default-built reader
    // gives empty lists, which covers a series whose other resources are absent.
    for (const char* nom : SEIZE)
        for (bool tout : {true, false})
            for (const series::Autres& a : {lecteur, series::Autres()}) {
                series::Donnees d;
                ASSERT_NO_THROW(d = appeler(nom, lignes, a, tout, QDate(2026, 12, 15))) << nom;
                for (const Json& l : lignes) {
                    // classer and classer_serie are optional, hence the test before each call.
                    // They receive the raw rows, including those that are not objects, and may not
                    // throw either.
                    EXPECT_NO_THROW(if (d.classer) d.classer(l)) << nom;
                    EXPECT_NO_THROW(if (d.classer_serie) d.classer_serie(l)) << nom;
                }
                // Whatever rows were dropped, each bar series keeps exactly one value per label; a
                // shorter one would shift values under the wrong labels.
                for (const series::Serie& s : d.barres)
                    EXPECT_EQ(s.valeurs.size(), static_cast<std::size_t>(d.libelles.size())) << nom;
            }
}

TEST(RegistreDuBureau, un_montant_illisible_compte_zero_et_une_date_illisible_nulle_part) {
    const series::Lignes paiements = {
        Json{{"classe_nom", "6e A"}, {"montant", "12,5"}, {"date_paiement", "2026-12-01"}, {"mode_libelle", "Wave"}},
        Json{{"classe_nom", "6e A"}, {"montant", "10"}, {"date_paiement", "01/12/2026"}, {"mode_libelle", "Wave"}},
        Json{{"classe_nom", "6e A"}, {"montant", 7}, {"date_paiement", "2026-12-02"}, {"mode_libelle", "Wave"}},
    };
    const series::Donnees classes = appeler("encaissements_par_classe", paiements);
    // "12,5" counts as 0, the text "10" is read as 10 and 7 is added, which makes 17. The
    // unreadable date of the second row does not matter here, because this series groups by class.
    EXPECT_EQ(classes.barres.at(0).valeurs, std::vector<double>{17.0});
    const series::Donnees mois = appeler("encaissements_par_mois_et_mode", paiements, {}, true, QDate(2026, 12, 15));
    // By month, the first row has a date but counts 0, the second has an amount but a day-first
    // date that is not read, and only the 7 remains.
    EXPECT_EQ(essai_catalogue::somme(mois), 7.0);
    // The row left out of the bars is also refused by classer, so the rows behind a bar agree with
    // its height.
    EXPECT_FALSE(mois.classer(paiements[1]));
}

// The reader of other resources hands back what its caller keeps; one that would hand back a
// copy is refused when it is built, for the reference would outlive the copy.
static_assert(std::is_constructible_v<series::Autres, series::Lignes& (*)(const QString&)>);
static_assert(std::is_constructible_v<series::Autres, const series::Lignes& (*)(const QString&)>);
// A function returning by value would build a temporary list, and the reference handed on would
// dangle as soon as the call ended.
static_assert(!std::is_constructible_v<series::Autres, series::Lignes (*)(const QString&)>);
static_assert(!std::is_constructible_v<series::Autres, int (*)(const QString&)>);

TEST(RegistreDuBureau, le_lecteur_rend_les_lignes_gardees_sans_copie) {
    essai_catalogue::Autres autres;
    autres.ressources["classes"] = {Json{{"id", "c1"}}};
    const series::Autres lecteur = autres.lecteur();
    // Addresses are compared, not contents: an equal copy would fail here. It follows that the
    // kept lists must live as long as the reader is used.
    EXPECT_EQ(&lecteur(QStringLiteral("classes")), &autres.ressources["classes"]);
    // A resource nobody filled reads as an empty list rather than an error, and so does any name
    // asked of a default-built reader.
    EXPECT_TRUE(lecteur(QStringLiteral("niveaux")).empty());
    EXPECT_TRUE(series::Autres()(QStringLiteral("classes")).empty());
}
