// CTest label: etablissement_bilans
// The profitability records and the set-up and administration summaries read from answers:
// none told from zero (capacities, thresholds, projection), the current year of the history taken
// from the top totals, whole numbers told from amounts, a step's indispensability as served, and
// lists kept in the served order.
#include "api/client.h"
#include "api/etablissement.h"
#include "soutien/lignes.h"
#include "soutien/serveur_json.h"

#include <gtest/gtest.h>

namespace {

using namespace api::etablissement;

using soutien::ligne;

// A bare server answering every request with the JSON body set last.
using Brut = soutien::ServeurJson;

// Feeds one served row at a time to `depuis` and checks how each field takes zero, null, missing,
// text and fractional values; the rules differ from field to field, so a shared reader cannot
// treat them alike.
TEST(Rentabilite, classes_et_mois_none_distingue_de_zero) {
    const struct {
        const char* ligne;
        // A capacity of 0 reads as none, the same as null or a missing key; 40.4 is rounded to 40.
        std::optional<long long> capacite;
        // Here 0 is a real answer and stays 0. Null, a missing key and the unreadable "douze" give
        // none, and 7.5 rounds to 8.
        std::optional<long long> eleves_minimum;
        long long tarif_eleve;
        // Amounts may be negative and come as numbers or decimal text. A half goes to the even
        // neighbour: "-1250.50" gives -1250 and "-0.5" gives 0. A missing amount is 0, not none.
        long long marge;
        // Read by truthiness rather than as a strict boolean: "oui" counts as true, while 0 and a
        // missing key count as false.
        bool rentable;
    } cas[] = {
        {R"({"capacite": 0, "eleves_minimum": 0, "tarif_eleve": 120000, "marge": 5, "rentable": true})", std::nullopt,
         0, 120000, 5, true},
        {R"({"capacite": "30", "eleves_minimum": "12", "tarif_eleve": "150000.00", "marge": -2500000.0})", 30, 12,
         150000, -2500000, false},
        {R"({"eleves_minimum": "douze", "marge": "-1250.50"})", std::nullopt, std::nullopt, 0, -1250, false},
        {R"({"capacite": null, "eleves_minimum": null, "marge": "-0.5", "rentable": 0})", std::nullopt, std::nullopt, 0,
         0, false},
        {R"({"capacite": 40.4, "eleves_minimum": 7.5, "rentable": "oui"})", 40, 8, 0, 0, true},
        {R"({})", std::nullopt, std::nullopt, 0, 0, false},
    };
    for (const auto& c : cas) {
        // The checks below do not stop the loop, so the row's JSON is attached to each failure to
        // show which case broke.
        SCOPED_TRACE(c.ligne);
        const ClasseRentable r = ClasseRentable::depuis(ligne(c.ligne));
        // Comparing optionals keeps the two states apart: an empty one equals only another empty
        // one, so a 0 read in place of none fails here.
        EXPECT_EQ(r.capacite, c.capacite);
        EXPECT_EQ(r.eleves_minimum, c.eleves_minimum);
        EXPECT_EQ(r.tarif_eleve, c.tarif_eleve);
        EXPECT_EQ(r.marge, c.marge);
        EXPECT_EQ(r.rentable, c.rentable);
    }
    // Covers the identity and the figures the table above leaves out, with accented text going
    // through unchanged.
    const ClasseRentable complete = ClasseRentable::depuis(ligne(
        R"({"id": 7, "nom": "6e année A", "niveau": "6e année", "effectif": "31", "produit_du": "4650000.00",
            "part_des_charges": 3999999.5})"));
    // The identifier is served as the number 7 but held as text.
    EXPECT_EQ(complete.identifiant, QStringLiteral("7"));
    EXPECT_EQ(complete.niveau, QStringLiteral("6e année"));
    EXPECT_EQ(complete.effectif, 31);
    EXPECT_EQ(complete.produit_du, 4650000);
    EXPECT_EQ(complete.part_des_charges, 4000000);  // half to even

    // Comparing whole records also checks the fields the row leaves out: they must equal the
    // record's own defaults.
    EXPECT_EQ(MoisRentable::depuis(ligne(R"({"mois": 10, "annee": 2026, "libelle": "oct. 2026"})")),
              (MoisRentable{.mois = 10, .annee = 2026, .libelle = QStringLiteral("oct. 2026")}));
    const MoisRentable m = MoisRentable::depuis(ligne(
        R"({"mois": 11, "passe": true, "du": "150000.00", "encaisse": 90000.0, "autres": null, "charges": "x",
            "resultat": -60000, "resultat_encaisse": "-120000.00"})"));
    EXPECT_TRUE(m.passe);
    EXPECT_EQ(m.du, 150000);
    EXPECT_EQ(m.encaisse, 90000);
    // A month's amounts have no none state: the null here and the unreadable "x" of `charges` both
    // come out as 0, unlike a class's `eleves_minimum`.
    EXPECT_EQ(m.autres, 0);
    EXPECT_EQ(m.charges, 0);
    EXPECT_EQ(m.resultat, -60000);
    EXPECT_EQ(m.resultat_encaisse, -120000);
}

// Each case is a whole answer, because the current year's entry is built from two places: its name
// from the history, its figures from the top level.
TEST(Rentabilite, l_annee_courante_de_l_historique_prend_les_totaux_du_haut) {
    // A fragment without its outer braces, so that each case can add its own history and close the
    // object. "31.5" is read as an amount in the history and becomes 32.
    const char* const haut = R"("produits": {"total": "900000.00"}, "charges": {"total": 700000.0},
        "resultat": 200000, "scolarite_encaissee": "650000", "effectif": "31.5")";
    const struct {
        std::string reponse;
        // The expected list in full, order included. In the first case three entries are served
        // and two come out, as the bare string is dropped; the current one reads 900000, 700000
        // and 200000 although it carries 1, 2 and 3.
        QList<AnneeRentable> attendu;
    } cas[] = {
        // The current entry's own figures are not read; the past one's are, a missing one 0.
        {std::string("{") + haut + R"(, "historique": [
            {"annee": "a1", "libelle": "2025-2026", "produits": 800000, "charges": "600000.00", "encaisse": 750000},
            {"annee": "a2", "libelle": "2026-2027", "courante": true, "produits": 1, "charges": 2, "resultat": 3},
            "2024-2025"]})",
         {AnneeRentable{.annee = QStringLiteral("a1"),
                        .libelle = QStringLiteral("2025-2026"),
                        .produits = 800000,
                        .charges = 600000,
                        .encaisse = 750000},
          AnneeRentable{.annee = QStringLiteral("a2"),
                        .libelle = QStringLiteral("2026-2027"),
                        .courante = true,
                        .produits = 900000,
                        .charges = 700000,
                        .resultat = 200000,
                        .encaisse = 650000,
                        .effectif = 32}}},
        // Two entries flagged current both carry the top figures.
        {std::string("{") + haut +
             R"(, "historique": [{"annee": "x", "courante": 1}, {"annee": "y", "courante": "oui"}]})",
         {AnneeRentable{.annee = QStringLiteral("x"),
                        .courante = true,
                        .produits = 900000,
                        .charges = 700000,
                        .resultat = 200000,
                        .encaisse = 650000,
                        .effectif = 32},
          AnneeRentable{.annee = QStringLiteral("y"),
                        .courante = true,
                        .produits = 900000,
                        .charges = 700000,
                        .resultat = 200000,
                        .encaisse = 650000,
                        .effectif = 32}}},
        // No income object at the top: the current year's income is 0, its name still its own.
        {R"({"produits": 12, "resultat": -5, "historique": [{"annee": "a2", "libelle": "2026-2027", "courante": true,
            "produits": 999}]})",
         {AnneeRentable{
             .annee = QStringLiteral("a2"), .libelle = QStringLiteral("2026-2027"), .courante = true, .resultat = -5}}},
        // No history: none made up from the top totals.
        {std::string("{") + haut + "}", {}},
        {std::string("{") + haut + R"(, "historique": {"annee": "a2", "courante": true}})", {}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.reponse);
        EXPECT_EQ(_historique(Json::parse(c.reponse)), c.attendu);
    }
    // A default-built Json is null, not an object; it must give an empty list rather than throw.
    EXPECT_TRUE(_historique(Json()).isEmpty());
}

// Separates three outcomes: no projection at all, one present but without figures, and one with
// figures. Only the last is usable.
TEST(Rentabilite, projection_absente_vide_ou_lue) {
    // Anything but an object means no projection. A list is not unwrapped, even when it holds a
    // single valid object.
    for (const char* sans : {R"({})", R"({"projection": null})", R"({"projection": []})",
                             R"({"projection": [{"produit_par_eleve": 1}]})", R"({"projection": 12})"})
        EXPECT_EQ(_projection(ligne(sans)), std::nullopt) << sans;
    for (const char* vide :
         {R"({"projection": {}})", R"({"projection": {"mois": 0}})", R"({"projection": {"mois": null}})"}) {
        SCOPED_TRACE(vide);
        const std::optional<projection::Projection> p = _projection(ligne(vide));
        // An assertion rather than an expectation, since the next lines dereference the optional.
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(*p, projection::Projection{});
        // The number of months falls back to 12 when it is missing, null or 0, so a 0 does not
        // reach the record.
        EXPECT_EQ(p->mois, 12);
        EXPECT_FALSE(p->utilisable());
    }
    // `resultat` appears at both levels with different values, 5 and -1200000, to prove that the
    // inner one is read. The average capacity 39.6 rounds to 40 and the text "9" gives 9 months.
    const auto p = _projection(ligne(R"({"resultat": 5, "projection": {"produit_par_eleve": "165000.00",
        "places_libres": 37, "capacite_moyenne": 39.6, "cout_classe": "2036520.00", "resultat": -1200000, "mois": "9"}})"));
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(*p, (projection::Projection{.produit_par_eleve = 165000,
                                          .places_libres = 37,
                                          .capacite_moyenne = 40,
                                          .cout_classe = 2036520,
                                          .resultat = -1200000,
                                          .mois = 9}));
    EXPECT_TRUE(p->utilisable());
}

// Goes through the client and the bare server instead of calling the readers directly, so it also
// checks how the top level, the nested objects and the lists are put together in one record.
TEST(Rentabilite, lecture_d_une_reponse_entiere) {
    Brut brut;
    // No open year: only the school's name, whatever the answer carries.
    brut.servir(R"({"ecole_nom": "Les Baobabs", "annee": "", "effectif": 30, "produits": {"total": 5},
        "classes": [{"nom": "A"}], "par_mois": [{"mois": 10}], "cout_par_eleve": 3,
        "historique": [{"annee": "a", "courante": true}], "projection": {"produit_par_eleve": 1}})");
    const auto [vide, provenance] = rentabilite(brut.client);
    EXPECT_TRUE(provenance.en_ligne());
    // The empty `annee` decides: the classes, months, history and projection served beside it are
    // all dropped, and the record equals one holding the name alone.
    EXPECT_EQ(vide, Rentabilite{.ecole = QStringLiteral("Les Baobabs")});
    EXPECT_FALSE(vide.calculee());
    // Null or false as the year counts as no year, so the `resultat` of 5 is not kept; an answer
    // that is a list is treated like an empty one.
    for (const char* rien : {"null", "{}", R"({"annee": null, "resultat": 5})", R"({"annee": false})", R"([1, 2])"}) {
        brut.servir(rien);
        EXPECT_EQ(rentabilite(brut.client).first, Rentabilite{}) << rien;
    }

    brut.servir(R"({"ecole_nom": "LBH", "annee": "a2", "annee_libelle": "2026-2027", "du": "2026-10-01",
        "au": "2027-06-30", "mois": 9, "produits": 7, "charges": {"salaires_bruts": "1500000.00",
        "charges_patronales": 246000.0, "depenses": 500000, "total": "2246000.00"}, "scolarite_encaissee": "300000.50",
        "resultat": -2246000, "effectif": "31.5", "produit_par_eleve": null, "cout_par_eleve": null,
        "eleves_minimum": 0, "marge_eleves": "abc", "eleves_manquants": "4",
        "classes": [{"nom": "A"}, "B", {"nom": "C"}],
        "historique": [{"annee": "a2", "libelle": "2026-2027", "courante": true}]})");
    const Rentabilite r = rentabilite(brut.client).first;
    EXPECT_TRUE(r.calculee());
    EXPECT_EQ(r.du, QStringLiteral("2026-10-01"));
    EXPECT_EQ(r.mois, 9);
    // An income value of the wrong kind counts as an empty object.
    EXPECT_EQ(r.scolarite_due + r.ventes + r.recettes + r.produits, 0);
    EXPECT_EQ(r.salaires_bruts, 1500000);
    EXPECT_EQ(r.charges_patronales, 246000);
    // Matches the nested `total`, which is also the sum of the three parts: 1500000 + 246000 +
    // 500000.
    EXPECT_EQ(r.charges, 2246000);
    EXPECT_EQ(r.scolarite_encaissee, 300000);
    EXPECT_EQ(r.resultat, -2246000);
    // A whole number at the top, an amount in the history.
    EXPECT_EQ(r.effectif, 0);
    ASSERT_EQ(r.historique.size(), 1);
    // The same "31.5" gives two results: not a whole number, it is 0 at the top, but as an amount
    // it rounds to 32 here.
    EXPECT_EQ(r.historique[0].effectif, 32);
    // The top `produits` is the number 7, with no `total` inside, so the current year's income is
    // 0 and not 7.
    EXPECT_EQ(r.historique[0].produits, 0);
    EXPECT_EQ(r.historique[0].charges, 2246000);
    // Both per-pupil figures are served as null, yet this one reads as 0 while the cost on the
    // next line reads as none.
    EXPECT_EQ(r.produit_par_eleve, 0);
    EXPECT_EQ(r.cout_par_eleve, std::nullopt);
    // A served 0 is kept as a threshold of zero; the unreadable "abc" below gives none.
    EXPECT_EQ(r.eleves_minimum, 0);
    EXPECT_EQ(r.marge_eleves, std::nullopt);
    EXPECT_EQ(r.eleves_manquants, 4);
    // "B" is not an object and is skipped, so C moves up to index 1.
    ASSERT_EQ(r.classes.size(), 2);
    EXPECT_EQ(r.classes[1].nom, QStringLiteral("C"));
    EXPECT_TRUE(r.par_mois.isEmpty());
    EXPECT_EQ(r.projection, std::nullopt);
}

// Reads the two summaries through one server whose body is replaced before each call.
TEST(Resumes, configuration_comptes_et_etapes_du_serveur) {
    Brut brut;
    const struct {
        const char* reponse;
        // The rate is taken as served, not worked out from 3 of 8. It follows the whole-number
        // rule: the number 37.5 is cut to 37, where an amount would round to 38, and the text
        // "37.5" is refused and gives 0 while "37" is accepted.
        long long taux;
    } taux[] = {
        {R"({"faites": 3, "total": 8})", 0},
        {R"({"faites": 3, "total": 8, "taux": 37.5})", 37},
        {R"({"faites": 3, "total": 8, "taux": "37.5"})", 0},
        {R"({"taux": "37"})", 37},
    };
    for (const auto& c : taux) {
        brut.servir(c.reponse);
        const Configuration conf = configuration(brut.client).first;
        EXPECT_EQ(conf.taux, c.taux) << c.reponse;
        // Qt treats null and empty strings as equal, so this holds for either form.
        EXPECT_EQ(conf.suivante, QString());
    }
    brut.servir(R"({"ecole_nom": "LBH", "annee": "2026-2027", "total": 3, "faites": 1, "taux": 33,
        "suivante": "Budget de l'année", "etapes": [
            {"cle": "annee", "titre": "Année", "fait": true, "bloquant": true, "detail": "2026-2027"},
            {"cle": "budget", "titre": "Budget", "explication": "Le budget prévu."},
            7,
            {"cle": "conges", "bloquant": 0, "fait": null}]})");
    const Configuration conf = configuration(brut.client).first;
    EXPECT_EQ(conf.ecole, QStringLiteral("LBH"));
    EXPECT_EQ(conf.annee, QStringLiteral("2026-2027"));
    EXPECT_EQ(conf.suivante, QStringLiteral("Budget de l'année"));
    // Four entries are served; the bare 7 is skipped and the others keep their order.
    ASSERT_EQ(conf.etapes.size(), 3);
    EXPECT_EQ(conf.etapes[0], (Etape{.cle = QStringLiteral("annee"),
                                     .titre = QStringLiteral("Année"),
                                     .fait = true,
                                     .detail = QStringLiteral("2026-2027"),
                                     .bloquant = true}));
    // Served without `bloquant`, a step is one of comfort; a record built without it is not.
    EXPECT_FALSE(conf.etapes[1].bloquant);
    EXPECT_FALSE(conf.etapes[1].fait);
    EXPECT_EQ(conf.etapes[1].explication, QStringLiteral("Le budget prévu."));
    EXPECT_FALSE(conf.etapes[2].bloquant);
    // The default is true, so the reader has to set false itself when the key is missing; leaving
    // the field untouched would make the budget step blocking.
    EXPECT_TRUE(Etape{}.bloquant);
    // An `etapes` that is a single object is not taken as a list of one step.
    for (const char* rien : {"null", "{}", R"({"etapes": {"cle": "annee"}})"}) {
        brut.servir(rien);
        EXPECT_EQ(configuration(brut.client).first, Configuration{}) << rien;
    }

    brut.servir(R"({"ecole_nom": "LBH", "utilisateurs": 6, "roles": [
            {"code": "direction", "libelle": "Direction", "comptes": 2}, "x", {"code": "comptable", "comptes": "1"}],
        "annees": [{"libelle": "2026-2027", "active": true, "periodes": 3},
                   {"libelle": "2025-2026", "active": true, "cloturee": true, "periodes": "3"}, null]})");
    const Administration a = administration(brut.client).first;
    EXPECT_EQ(a.utilisateurs, 6);
    // These records are filled by position, so swapping two text fields in the type would still
    // compile and change what is compared. The bare "x" is skipped, a missing label is empty and
    // the text "1" counts as 1.
    EXPECT_EQ(a.roles, (QList<RoleCompte>{{QStringLiteral("direction"), QStringLiteral("Direction"), 2},
                                          {QStringLiteral("comptable"), QString(), 1}}));
    // Two active years, both kept in the served order.
    EXPECT_EQ(a.annees, (QList<Annee>{{QStringLiteral("2026-2027"), true, false, 3},
                                      {QStringLiteral("2025-2026"), true, true, 3}}));
    // A list of the wrong kind empties only itself; the count of users beside it is still read.
    brut.servir(R"({"utilisateurs": 4, "roles": {"code": "x"}, "annees": "2026"})");
    EXPECT_EQ(administration(brut.client).first, Administration{.utilisateurs = 4});
}

}  // namespace
