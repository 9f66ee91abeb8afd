// CTest label: series_catalogue
// The money series: payments per month and mode and per class, the collection schedule of the
// open year against the classes shown, expenses per category, what remains of a budget, the
// payroll's months, and sales per month and product.
#include "noyau/series/commun.h"

#include "socle/monnaie.h"

#include <gtest/gtest.h>

#include "soutien/fuseau.h"

using essai_catalogue::appeler;
using essai_catalogue::noms;
using essai_catalogue::valeur;
using series::Donnees;
using series::Lignes;

namespace {

// Reference day handed to the series by month. Their twelve columns then run from janv. 26 to déc.
// 26, so rows of October and November 2026 fall inside and a row of January 2027 falls outside.
const QDate MI_DECEMBRE(2026, 12, 15);

// The defaults make a payment that counts, in November 2026 and for 6e A, so a test spells out
// only the fields it varies. The date is passed on as text and may also hold a full UTC instant.
Json paiement(const char* mode, double montant, const char* date = "2026-11-10", const char* classe = "6e A",
              const char* statut = "paye") {
    return Json{{"mode_libelle", mode},
                {"montant", montant},
                {"date_paiement", date},
                {"classe_nom", classe},
                {"statut", statut}};
}

// A payment of every mode given, of the amount given, in November.
Lignes par_modes(const std::vector<std::pair<const char*, double>>& modes) {
    Lignes l;
    // Rows keep the order of the list. The tests rely on it when they take the last row as the
    // last mode named.
    for (const auto& [mode, montant] : modes) l.push_back(paiement(mode, montant));
    return l;
}

// The open year of September 2026 to June 2027, two classes' enrolments and their payments.
struct Recouvrement {
    essai_catalogue::Autres autres;
    Lignes paiements;

    Recouvrement() {
        // The closed year comes first, so the open one has to be found by est_active and not by
        // its place in the list. It sits at index 1, which the test without an end date relies on.
        autres.ressources["annees-scolaires"] = {
            Json{{"id", "a0"}, {"est_active", false}, {"date_debut", "2025-09-01"}, {"date_fin", "2026-06-30"}},
            Json{{"id", "a1"}, {"est_active", true}, {"date_debut", "2026-09-01"}, {"date_fin", "2027-06-30"}}};
        // Over the ten months of the year, i1 owes 100000 / 10 = 10000 a month and i2 owes (220000
        // - 20000) / 10 = 20000, hence 30000 expected each month. Registrations add up to 10000 +
        // 20000 = 30000. The amounts of i3, still en_attente, are large enough to upset every
        // expected total if it were counted.
        autres.ressources["inscriptions"] = {Json{{"id", "i1"},
                                                  {"annee_scolaire", "a1"},
                                                  {"statut", "validee"},
                                                  {"classe_nom", "6e A"},
                                                  {"frais_inscription", 10000},
                                                  {"montant_scolarite", 100000},
                                                  {"remise", 0}},
                                             Json{{"id", "i2"},
                                                  {"annee_scolaire", "a1"},
                                                  {"statut", "validee"},
                                                  {"classe_nom", "5e B"},
                                                  {"frais_inscription", 20000},
                                                  {"montant_scolarite", 220000},
                                                  {"remise", 20000}},
                                             Json{{"id", "i3"},
                                                  {"annee_scolaire", "a1"},
                                                  {"statut", "en_attente"},
                                                  {"classe_nom", "6e A"},
                                                  {"frais_inscription", 99000},
                                                  {"montant_scolarite", 990000}}};
        // Order matters: the first two payments are those of 6e A, and a test takes just these two
        // as the result of a search. The third gives its month and year as text, which must be
        // read like the numbers of the others.
        paiements = {
            // Registration paid, whatever month it names.
            Json{{"inscription", "i1"},
                 {"classe_nom", "6e A"},
                 {"statut", "paye"},
                 {"type_paiement", "inscription"},
                 {"mois", 11},
                 {"annee", 2026},
                 {"montant", 10000},
                 {"numero_recu", "R1"}},
            // Paid in October for September.
            Json{{"inscription", "i1"},
                 {"classe_nom", "6e A"},
                 {"statut", "paye"},
                 {"type_paiement", "scolarite"},
                 {"mois", 9},
                 {"annee", 2026},
                 {"date_paiement", "2026-10-05"},
                 {"montant", 10000},
                 {"numero_recu", "R2"}},
            Json{{"inscription", "i2"},
                 {"classe_nom", "5e B"},
                 {"statut", "paye"},
                 {"type_paiement", "scolarite"},
                 {"mois", "10"},
                 {"annee", "2026"},
                 {"montant", 20000},
                 {"numero_recu", "R3"}},
        };
    }
};

}  // namespace

TEST(SeriesArgent, sept_modes_cinq_series_et_autres_en_dernier) {
    // The amounts fall from one mode to the next, so the first five keep their own series and the
    // last two are gathered.
    const Lignes sept = par_modes({{"Wave", 700},
                                   {"Espèces", 600},
                                   {"Orange Money", 500},
                                   {"Chèque", 400},
                                   {"Virement", 300},
                                   {"Moov Money", 200},
                                   {"Free Money", 100}});
    const Donnees d = appeler("encaissements_par_mois_et_mode", sept, {}, true, MI_DECEMBRE);
    // The parentheses around the braced list are required: without them the preprocessor would
    // take its commas as separators between the macro's arguments.
    EXPECT_EQ(noms(d), (QStringList{"Wave", "Espèces", "Orange Money", "Chèque", "Virement", "Autres"}));
    // Moov Money 200 + Free Money 100 = 300, all of it in November.
    EXPECT_EQ(valeur(d, "Autres", "nov. 26"), 300.0);
    // A fatal check, because front() and back() on an empty list are undefined.
    ASSERT_EQ(d.libelles.size(), 12);
    EXPECT_EQ(d.libelles.front(), QStringLiteral("janv. 26"));
    EXPECT_EQ(d.libelles.back(), QStringLiteral("déc. 26"));
    EXPECT_EQ(d.unite, monnaie::unite());
    for (const auto& s : d.barres) EXPECT_TRUE(s.ton.isEmpty()) << s.nom.toStdString();
    // The mode's own name for a row gathered into "Autres".
    EXPECT_EQ(d.classer_serie(sept.back()), QStringLiteral("Free Money"));

    // Without Free Money six modes remain, and the sixth keeps its own name: a single mode left
    // over is not turned into "Autres".
    const Lignes six(sept.begin(), sept.end() - 1);
    EXPECT_EQ(noms(appeler("encaissements_par_mois_et_mode", six, {}, true, MI_DECEMBRE)),
              (QStringList{"Wave", "Espèces", "Orange Money", "Chèque", "Virement", "Moov Money"}));
}

TEST(SeriesArgent, un_instant_utc_compte_dans_le_mois_local) {
    // In the POSIX notation of time zones the sign is reversed: UTC-1 is one hour ahead of UTC,
    // not behind it.
    const Fuseau une_heure_d_avance("UTC-1");
    // 23:30 UTC on 30 September is 00:30 on 1 October in this zone, so the 5000 must land in
    // October. Cutting the month out of the text would give September.
    const Lignes l = {paiement("Wave", 5000, "2026-09-30T23:30:00Z")};
    const Donnees d = appeler("encaissements_par_mois_et_mode", l, {}, true, MI_DECEMBRE);
    EXPECT_EQ(valeur(d, "Wave", "oct. 26"), 5000.0);
    EXPECT_EQ(valeur(d, "Wave", "sept. 26"), 0.0);
    // The classifier has to make the same conversion as the sums, or the row would be filed under
    // a column that does not hold its amount.
    EXPECT_EQ(d.classer(l[0]), QStringLiteral("oct. 26"));
}

TEST(SeriesArgent, un_paiement_annule_ne_compte_nulle_part_mais_se_classe) {
    // Both cancelled and refunded payments are left out, each in two spellings of the status.
    for (const char* statut : {"annulee", "annule", "remboursee", "rembourse"}) {
        // The cancelled payment of 5000 is larger than the two others together, so counting it by
        // mistake would show in every sum and in the order of the classes.
        const Lignes l = {paiement("Wave", 1500, "2026-11-10", "6e A"), paiement("Wave", 1000, "2026-10-03", "5e B"),
                          paiement("Chèque", 5000, "2026-10-03", "6e A", statut)};
        const Donnees mois = appeler("encaissements_par_mois_et_mode", l, {}, true, MI_DECEMBRE);
        // A mode whose only payment is cancelled opens no series, not even one of zeros.
        EXPECT_EQ(noms(mois), QStringList{"Wave"}) << statut;
        EXPECT_EQ(essai_catalogue::somme(mois), 2500.0) << statut;
        // The classifiers ignore the status: the row still gets the month and the mode it names,
        // although the chart has no series called Chèque here.
        EXPECT_EQ(mois.classer(l[2]), QStringLiteral("oct. 26")) << statut;
        EXPECT_EQ(mois.classer_serie(l[2]), QStringLiteral("Chèque")) << statut;

        const Donnees classes = appeler("encaissements_par_classe", l);
        // Classes go by amount received, 1500 before 1000. The cancelled row would have brought 6e
        // A to 6500.
        EXPECT_EQ(classes.libelles, (QStringList{"6e A", "5e B"})) << statut;
        EXPECT_EQ(valeur(classes, "Encaissé", "6e A"), 1500.0) << statut;
        EXPECT_EQ(classes.classer(l[2]), QStringLiteral("6e A")) << statut;
        EXPECT_EQ(classes.barres[0].ton, QStringLiteral("ok"));
        EXPECT_EQ(classes.unite, monnaie::unite());
    }
}

TEST(SeriesArgent, recouvrement_de_l_annee_attendu_et_encaisse) {
    const Recouvrement r;
    const series::Autres autres = r.autres.lecteur();
    const Donnees d = appeler("recouvrement_de_l_annee", r.paiements, autres, true, MI_DECEMBRE);
    // One column for registrations and ten months, from September 2026 to June 2027. The range
    // comes from the dates of the open year, not from the twelve months that end at the reference
    // day.
    ASSERT_EQ(d.libelles.size(), 11);
    EXPECT_EQ(d.libelles.mid(0, 3), (QStringList{"Inscr.", "sept. 26", "oct. 26"}));
    EXPECT_EQ(d.libelles.back(), QStringLiteral("juin 27"));
    EXPECT_EQ(noms(d), (QStringList{"Attendu", "Encaissé"}));
    EXPECT_EQ(essai_catalogue::tons(d), (QStringList{"faible", "ok"}));
    EXPECT_EQ(d.unite, monnaie::unite());
    // Expected: the validated enrolments; each month a tenth of the fees less the discounts.
    EXPECT_EQ(valeur(d, "Attendu", "Inscr."), 30000.0);
    // 10000 for i1 and 20000 for i2. March lies after the reference day, so the expectation covers
    // months still to come as well.
    EXPECT_EQ(valeur(d, "Attendu", "mars 27"), 30000.0);
    // Only i1 has paid its registration; the 20000 of i2 is expected but not received.
    EXPECT_EQ(valeur(d, "Encaissé", "Inscr."), 10000.0);
    // This payment is dated 5 October but names month 9, and the month it names decides the
    // column.
    EXPECT_EQ(valeur(d, "Encaissé", "sept. 26"), 10000.0);
    // The 20000 of 5e B alone, whose month "10" and year "2026" are text. Filing by date would
    // have added the 10000 paid on 5 October.
    EXPECT_EQ(valeur(d, "Encaissé", "oct. 26"), 20000.0);
    EXPECT_EQ(valeur(d, "Encaissé", "nov. 26"), 0.0);
    // The classifier follows what each payment settles, not its date.
    EXPECT_EQ(d.classer(r.paiements[0]), QStringLiteral("Inscr."));
    EXPECT_EQ(d.classer(r.paiements[1]), QStringLiteral("sept. 26"));
    EXPECT_EQ(d.classer(r.paiements[2]), QStringLiteral("oct. 26"));
    // August 2026 comes before the first month of the year, so the row has no column.
    EXPECT_FALSE(d.classer(Json{{"mois", 8}, {"annee", 2026}}));
    // September is a month of the school year, but that of 2027 comes after its end: month and
    // year are matched together.
    EXPECT_FALSE(d.classer(Json{{"mois", 9}, {"annee", 2027}}));
}

TEST(SeriesArgent, recouvrement_suit_les_classes_montrees) {
    const Recouvrement r;
    const series::Autres autres = r.autres.lecteur();
    // A search on one class: that class's enrolments only are expected.
    const Lignes sixieme(r.paiements.begin(), r.paiements.begin() + 2);
    // With false the rows count as a selection, and the classes found in them decide which
    // enrolments are expected. Here that is 6e A only, so i1 alone.
    const Donnees d = appeler("recouvrement_de_l_annee", sixieme, autres, false, MI_DECEMBRE);
    EXPECT_EQ(valeur(d, "Attendu", "Inscr."), 10000.0);
    EXPECT_EQ(valeur(d, "Attendu", "sept. 26"), 10000.0);
    // The October payment belongs to 5e B, which is not among these rows, and the one dated 5
    // October settles September.
    EXPECT_EQ(valeur(d, "Encaissé", "oct. 26"), 0.0);
    // The same rows taken as the whole resource: the whole school is expected.
    EXPECT_EQ(valeur(appeler("recouvrement_de_l_annee", sixieme, autres, true, MI_DECEMBRE), "Attendu", "Inscr."),
              30000.0);
    // A search leaving no payment: nothing expected, no chart.
    EXPECT_TRUE(appeler("recouvrement_de_l_annee", {}, autres, false, MI_DECEMBRE).vide());
    // No payment at all and no search: the school's expectation, nothing received.
    const Donnees rien_recu = appeler("recouvrement_de_l_annee", {}, autres, true, MI_DECEMBRE);
    EXPECT_FALSE(rien_recu.vide());
    // Registrations 30000 plus ten months of 30000 make 330000. The sum runs over both series, so
    // it also shows that Encaissé is zero throughout.
    EXPECT_EQ(essai_catalogue::somme(rien_recu), 30000.0 + 10 * 30000.0);
}

TEST(SeriesArgent, recouvrement_sans_annee_ou_sans_fin_pas_de_graphique) {
    Recouvrement r;
    // Index 1 is the open year. With no end date its months cannot be laid out, and the series
    // gives up instead of guessing a length.
    r.autres.ressources["annees-scolaires"][1].erase("date_fin");
    const Donnees sans_fin = appeler("recouvrement_de_l_annee", r.paiements, r.autres.lecteur(), true, MI_DECEMBRE);
    EXPECT_TRUE(sans_fin.vide());
    EXPECT_TRUE(sans_fin.libelles.isEmpty());
    // Here the whole resource is missing, not just a field. The result is the same as without an
    // end date, and it carries no unit either.
    r.autres.ressources.erase("annees-scolaires");
    const Donnees sans_annee = appeler("recouvrement_de_l_annee", r.paiements, r.autres.lecteur(), true, MI_DECEMBRE);
    EXPECT_TRUE(sans_annee.libelles.isEmpty());
    EXPECT_TRUE(sans_annee.unite.isEmpty());
}

TEST(SeriesArgent, neuf_categories_de_depenses_en_montrent_huit) {
    Lignes pieces;
    // Amounts grow with the number, from 1000 to 9000, so Catégorie 9 must come first and
    // Catégorie 1 is the one dropped.
    for (int i = 1; i <= 9; ++i)
        pieces.push_back(Json{{"type_piece", "depense"},
                              {"categorie_nom", "Catégorie " + std::to_string(i)},
                              {"montant", 1000 * i},
                              {"date", "2026-11-02"}});
    // At a million this receipt would lead the chart if the type of the entry were not looked at.
    pieces.push_back(Json{{"type_piece", "recette"}, {"categorie_nom", "Scolarité"}, {"montant", 1e6}});
    const Donnees d = appeler("pieces_depenses_par_categorie", pieces);
    ASSERT_EQ(d.libelles.size(), 8);
    EXPECT_EQ(d.libelles.front(), QStringLiteral("Catégorie 9"));
    EXPECT_FALSE(d.libelles.contains(QStringLiteral("Catégorie 1")));
    EXPECT_FALSE(d.libelles.contains(QStringLiteral("Scolarité")));
    // The row of the dropped category is filed nowhere: the smallest category is cut, not gathered
    // under "Autres".
    EXPECT_FALSE(d.classer(pieces[0]));
    EXPECT_EQ(d.classer(pieces[8]), QStringLiteral("Catégorie 9"));
    EXPECT_EQ(noms(d), QStringList{"Dépenses"});
    EXPECT_EQ(essai_catalogue::tons(d), QStringList{"erreur"});
}

TEST(SeriesArgent, budget_depasse_reste_zero) {
    // The expected remainder is the planned amount less what was spent, held at zero when spending
    // goes over.
    struct Cas {
        const char* quoi;
        Lignes lignes;
        double consomme, reste;
    };
    // First case: 100000 - 120000 would be -20000 and is shown as 0. Second: 500000 plus "100000"
    // read from text, less 200000, leaves 400000; the row without montant_consomme spends nothing.
    // Third: the key montant_prevu is present though null, so it wins over budget_prevu and the
    // remainder is 0, not 895000.
    const Cas cas[] = {
        {"part dépassée de 20 000",
         {Json{{"categorie_nom", "Fournitures"}, {"montant_prevu", 100000}, {"montant_consomme", 120000}}},
         120000,
         0},
        {"budgets",
         {Json{{"budget_prevu", 500000}, {"montant_consomme", 200000}}, Json{{"budget_prevu", "100000"}}},
         200000,
         400000},
        // Parts whose planned amounts are all empty: still the parts' key, planned 0.
        {"parts sans prévu",
         {Json{{"montant_prevu", nullptr}, {"budget_prevu", 900000}, {"montant_consomme", 5000}}},
         5000,
         0},
    };
    for (const Cas& c : cas) {
        const Donnees d = appeler("budgets_consomme", c.lignes);
        EXPECT_EQ(d.libelles, (QStringList{"Consommé", "Reste"})) << c.quoi;
        ASSERT_EQ(d.barres.size(), 1u) << c.quoi;
        EXPECT_EQ(d.barres[0].valeurs, (std::vector<double>{c.consomme, c.reste})) << c.quoi;
        EXPECT_EQ(d.barres[0].nom, QStringLiteral("Budget"));
        // These tones belong to the two labels of a single series, unlike the tones read from each
        // series in the other tests.
        EXPECT_EQ(d.tons, (QStringList{"accent", "faible"})) << c.quoi;
        // This tests whether a classifier exists and does not call one. Each bar sums over the
        // rows together, so no row belongs to one bar.
        EXPECT_FALSE(d.classer) << c.quoi;
    }
    const Donnees annees = appeler(
        "budgets_par_annee", {Json{{"annee_libelle", "2026-2027"}, {"budget_prevu", 10}, {"montant_consomme", 4}}});
    EXPECT_EQ(valeur(annees, "Réalisé", "2026-2027"), 4.0);
}

TEST(SeriesArgent, ventes_du_mois_prochain_nulle_part) {
    // One sale after the reference day, one that counts and one cancelled. Only the 2500 may reach
    // the monthly total.
    const Lignes ventes = {
        Json{{"date_vente", "2027-01-03"}, {"montant_total", 9000}, {"produit_nom", "Tenue"}},
        Json{{"date_vente", "2026-12-01"}, {"montant_total", 2500}, {"produit_nom", "Cahier"}},
        Json{{"date_vente", "2026-12-02"}, {"montant_total", 4000}, {"produit_nom", "Tenue"}, {"statut", "annulee"}},
    };
    const Donnees d = appeler("ventes_par_mois", ventes, {}, true, MI_DECEMBRE);
    ASSERT_EQ(d.libelles.size(), 12);
    EXPECT_EQ(d.libelles.back(), QStringLiteral("déc. 26"));
    EXPECT_EQ(essai_catalogue::somme(d), 2500.0);
    // A sale after the last column has no month to go to, whereas the cancelled one below is still
    // filed under its month.
    EXPECT_FALSE(d.classer(ventes[0]));
    EXPECT_EQ(d.classer(ventes[1]), QStringLiteral("déc. 26"));
    EXPECT_EQ(d.classer(ventes[2]), QStringLiteral("déc. 26"));
    EXPECT_EQ(d.unite, monnaie::unite());

    const Donnees produits = appeler("ventes_par_produit", ventes);
    EXPECT_EQ(produits.libelles, (QStringList{"Tenue", "Cahier"}));
    // Sales by product are not limited to the twelve months, so the January sale counts. The
    // cancelled 4000 does not, or Tenue would reach 13000.
    EXPECT_EQ(valeur(produits, "Ventes", "Tenue"), 9000.0);
}

TEST(SeriesArgent, onze_classes_dix_barres_et_autres_deux) {
    // The two smallest classes sum below the largest: gathered into « Autres (2) ».
    const std::vector<double> petits_sous_le_plus_grand = {1000, 900, 800, 700, 600, 500, 400, 300, 200, 150, 100};
    // Here they outweigh it: the ten largest alone.
    const std::vector<double> petits_au_dessus = {300, 290, 280, 270, 260, 250, 240, 230, 220, 210, 200};
    for (const char* nom : {"encaissements_par_classe", "eleves_par_classe"}) {
        for (const auto* montants : {&petits_sous_le_plus_grand, &petits_au_dessus}) {
            // The two smallest are gathered only if their sum stays below the largest class: 150 +
            // 100 = 250 against 1000. In the other list 210 + 200 = 410 exceeds 300.
            const bool regroupe = montants == &petits_sous_le_plus_grand;
            Lignes l;
            // Wrapped in a QByteArray to compare the text; == on two char pointers would compare
            // addresses.
            const bool eleves = QByteArray(nom) == "eleves_par_classe";
            for (std::size_t i = 0; i < montants->size(); ++i) {
                // Letters A to K follow the falling amounts, so A is the largest class and J and K
                // are the two smallest.
                const std::string classe = "Classe " + std::string(1, char('A' + i));
                // One pupil for every ten units keeps the same proportions: 150 and 100 become 15
                // and 10 rows, hence the 25 expected below.
                if (eleves)
                    for (int k = 0; k < (*montants)[i] / 10; ++k) l.push_back(Json{{"classe_nom", classe}});
                else
                    l.push_back(paiement("Wave", (*montants)[i], "2026-11-10", classe.c_str()));
            }
            const Donnees d = appeler(nom, l);
            // Ten bars either way: nine classes and the gathered one, or the ten largest classes
            // alone.
            ASSERT_EQ(d.libelles.size(), 10) << nom;
            EXPECT_EQ(d.libelles.front(), QStringLiteral("Classe A")) << nom;
            if (regroupe) {
                EXPECT_EQ(d.libelles.back(), QStringLiteral("Autres (2)")) << nom;
                EXPECT_EQ(d.barres[0].valeurs.back(), eleves ? 25.0 : 250.0) << nom;
                // Both gathered classes' rows are classed under it.
                EXPECT_EQ(d.classer(l.back()), QStringLiteral("Autres (2)")) << nom;
                EXPECT_EQ(d.classer(Json{{"classe_nom", "Classe J"}}), QStringLiteral("Autres (2)")) << nom;
            } else {
                EXPECT_EQ(d.libelles.back(), QStringLiteral("Classe J")) << nom;
                // The last row is of Classe K, which has no bar in this case.
                EXPECT_FALSE(d.classer(l.back())) << nom;
            }
        }
    }
}

TEST(SeriesArgent, paie_de_trois_mois_d_une_annee_passee) {
    // Given as April, June, May, so the months have to be sorted. The May payslip has no employer
    // contribution at all.
    const Lignes fiches = {
        Json{{"annee", 2024},
             {"mois", 4},
             {"montant_brut", 100},
             {"montant_cotisation_patronale", 20},
             {"montant_net", 80}},
        Json{{"annee", 2024},
             {"mois", 6},
             {"montant_brut", 100},
             {"montant_cotisation_patronale", 20},
             {"montant_net", 80}},
        Json{{"annee", 2024}, {"mois", 5}, {"montant_brut", 50}, {"montant_net", 40}},
    };
    const Donnees d = appeler("paie_par_mois", fiches, {}, true, MI_DECEMBRE);
    // The months come from the payslips themselves: 2024 lies well before the twelve months that
    // end at the reference day, and the chart still shows it.
    EXPECT_EQ(d.libelles, (QStringList{"avr. 24", "mai 24", "juin 24"}));
    EXPECT_EQ(noms(d), (QStringList{"Brut", "Charges patronales"}));
    EXPECT_EQ(essai_catalogue::tons(d), (QStringList{"accent", "alerte"}));
    ASSERT_EQ(d.courbes.size(), 1u);
    EXPECT_EQ(d.courbes[0].nom, QStringLiteral("Net"));
    // In calendar order, so the 40 of May stands in the middle although its row comes last.
    EXPECT_EQ(d.courbes[0].valeurs, (std::vector<double>{80, 40, 80}));
    EXPECT_EQ(d.classer(fiches[2]), QStringLiteral("mai 24"));
}
