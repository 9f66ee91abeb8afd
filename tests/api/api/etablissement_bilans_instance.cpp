// CTest label: etablissement_bilans
// The school's figures against the demo instance: the open year's profitability recomputed from
// the enrolments, payments, sales, vouchers and payslips the same instance serves, month by month
// and class by class, with its past years and its projection; kept for offline; without months
// or projection at revision 35; nothing computed once the year is closed; the set-up steps and
// the administration summary, one kept answer per school whatever year is viewed; refusals with
// their sentence.
#include "api/annees.h"
#include "api/client.h"
#include "api/etablissement.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "soutien/instance_demo.h"
#include "soutien/lectures_demo.h"
#include "soutien/soutien.h"
#include "stockage/config.h"

#include <gtest/gtest.h>

#include <QDate>

#include <map>
#include <set>

namespace {

using namespace api::etablissement;
using api::client::ClientApi;
using soutien::InstanceDemo;

using soutien::annees_de;
using soutien::COMPTABLE;
using soutien::connecte;
using soutien::de_l_ecole;
using soutien::id;
using soutien::MDP_ROLES;
using soutien::n;
using soutien::VIE_SCOLAIRE;

// A key of a row, null when the row does not have it.
const Json& v(const Json& ligne, const char* cle) { return valeurs::champ(ligne, cle); }

// The month is padded to two digits, so 2027 and 1 give "2027-01". The result matches the first
// seven characters of an ISO date, and such keys compare as text in calendar order: "2026-12"
// comes before "2027-01".
QString cle_du_mois(long long annee, long long mois) {
    return QStringLiteral("%1-%2").arg(annee).arg(mois, 2, 10, QLatin1Char('0'));
}

// Runs the read and requires an ErreurApi with this status and exactly this sentence. A read that
// returns is recorded as a failure without stopping the test; an exception of another kind passes
// through to the caller.
void attendre_refus(const std::function<void()>& lire, int statut, const QString& phrase) {
    try {
        lire();
        ADD_FAILURE() << "servi : " << phrase.toStdString();
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, statut);
        EXPECT_EQ(e.message(), phrase);
    }
}

// The order of the reads matters: the open year, then the closed one, are both read online with
// the cache, because the end of the test stops the instance and expects each to come back from
// what was kept.
TEST(BilansInstance, rentabilite_de_l_annee_ouverte_recomptee_depuis_les_lignes) {
    InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    ClientApi client = connecte(instance, instance.identifiant(), instance.mot_de_passe());
    cache::Cache cache(dossier.chemin(), instance.identifiant());
    // The account's first school is chosen before anything is read, and the same identifier
    // filters the rows recomputed below, so both sides speak of one school.
    const QString ecole = id(client.get(QStringLiteral("/moi/"))["ecoles"][0]["id"]);
    client.ecole = ecole;
    const auto [ouverte, close] = annees_de(client, ecole);
    ASSERT_TRUE(ouverte.is_object());
    ASSERT_TRUE(close.is_object());
    const QString annee = id(v(ouverte, "id"));
    // The day comes from the instance's clock, not from the system's, and decides below which
    // months count as gone.
    const QString aujourdhui = instance.horloge().date().toString(Qt::ISODate);

    const auto [r, provenance] = rentabilite(client, &cache);
    EXPECT_TRUE(provenance.en_ligne());
    ASSERT_TRUE(r.calculee());
    EXPECT_EQ(r.annee, annee);
    EXPECT_EQ(r.annee_libelle, id(v(ouverte, "libelle")));
    EXPECT_EQ(r.du, id(v(ouverte, "date_debut")));
    EXPECT_EQ(r.au, id(v(ouverte, "date_fin")));
    EXPECT_FALSE(r.ecole.isEmpty());
    // The income counts the fees due, not those paid. The two results therefore differ by exactly
    // scolarite_due minus scolarite_encaissee, the sales, receipts and charges being the same in
    // both.
    EXPECT_EQ(r.produits, r.scolarite_due + r.ventes + r.recettes);
    EXPECT_EQ(r.charges, r.salaires_bruts + r.charges_patronales + r.depenses);
    EXPECT_EQ(r.resultat, r.produits - r.charges);
    EXPECT_EQ(r.resultat_encaisse, r.scolarite_encaissee + r.ventes + r.recettes - r.charges);
    // Each figure must be above zero, otherwise the comparisons with the recomputed sums could
    // hold between two empty sides.
    for (long long figure :
         {r.ventes, r.recettes, r.salaires_bruts, r.charges_patronales, r.depenses, r.charges_realisees})
        EXPECT_GT(figure, 0);
    // Strictly less: with months still to come in the open year, part of the charges is not
    // realised yet. The closed year read further down expects equality instead.
    EXPECT_LT(r.charges_realisees, r.charges);

    // The fees: those of the cash desk's figures.
    const Finances f = finances(client).first;
    EXPECT_EQ(r.scolarite_due, f.total_du);
    EXPECT_EQ(r.scolarite_encaissee, f.total_paye);
    EXPECT_EQ(r.effectif, f.inscriptions);
    // Sales paid and other receipts of the year, month by month; expenses and payslips of the
    // months gone, one payslip per person and month.
    std::map<QString, long long> autres, depenses, salaires;
    long long ventes = 0, recettes = 0;
    // Only sales that are paid and belong to the open year count. The date cut to seven characters
    // gives the month key, "2027-01-04" becoming "2027-01".
    for (const Json& vente : de_l_ecole(client, QStringLiteral("ventes"), ecole))
        if (id(v(vente, "annee_scolaire")) == annee && v(vente, "statut") == "payee") {
            ventes += n(vente, "montant_total");
            autres[id(v(vente, "date_vente")).left(7)] += n(vente, "montant_total");
        }
    for (const Json& p : de_l_ecole(client, QStringLiteral("pieces-comptables"), ecole))
        if (id(v(p, "annee_scolaire")) == annee) {
            // Any voucher whose type is not "recette" is taken as an expense. Receipts join the
            // sales in `autres`, since a month reports the two as one figure.
            if (v(p, "type_piece") == "recette") {
                recettes += n(p, "montant");
                autres[id(v(p, "date")).left(7)] += n(p, "montant");
            } else {
                depenses[id(v(p, "date")).left(7)] += n(p, "montant");
            }
        }
    // Keyed by person and month, so several payslips for the same pair count once, at the largest
    // gross: 90000 then 100000 gives 100000, not 190000.
    std::map<std::pair<QString, QString>, long long> paies;
    for (const Json& fp : de_l_ecole(client, QStringLiteral("fiches-paie"), ecole)) {
        // Drafts are left out before the key is built, so a draft with a higher gross cannot
        // replace an issued payslip.
        if (v(fp, "statut") == "brouillon") continue;
        // The beneficiary names the person; the teacher is used only when that field is empty.
        // Without this fallback, payslips lacking a beneficiary would share one empty name and be
        // merged within a month.
        QString qui = id(v(fp, "beneficiaire"));
        if (qui.isEmpty()) qui = id(v(fp, "enseignant"));
        long long& brut = paies[{qui, cle_du_mois(n(fp, "annee"), n(fp, "mois"))}];
        brut = std::max(brut, n(fp, "montant_brut"));
    }
    // The person is dropped here: the retained gross amounts are added up per month, the form in
    // which the monthly figures are compared.
    for (const auto& [qui_mois, brut] : paies) salaires[qui_mois.second] += brut;
    EXPECT_EQ(r.ventes, ventes);
    EXPECT_EQ(r.recettes, recettes);

    // The months follow the year in order; those gone first, each of its realised figures.
    const QDate debut = QDate::fromString(r.du, Qt::ISODate);
    // The size is asserted before the loop, as the sums below are only meaningful if there is one
    // entry for each month of the year.
    ASSERT_EQ(r.par_mois.size(), r.mois);
    ASSERT_EQ(r.mois, 9);
    long long du = 0, encaisse = 0, charges = 0, realisees = 0, brut = 0, depense = 0;
    bool passes = false, a_venir = false;
    for (qsizetype k = 0; k < r.par_mois.size(); ++k) {
        const MoisRentable& m = r.par_mois[k];
        SCOPED_TRACE(m.libelle.toStdString());
        // Counting months from the start date checks month and year together across the new year:
        // from October 2026, k = 3 must give January 2027.
        const QDate attendu = debut.addMonths(static_cast<int>(k));
        EXPECT_EQ(m.mois, attendu.month());
        EXPECT_EQ(m.annee, attendu.year());
        EXPECT_FALSE(m.libelle.isEmpty());
        const QString cle = cle_du_mois(m.annee, m.mois);
        // The comparison is strict, so the current month is not gone yet: on 2027-01-04, "2026-12"
        // is past and "2027-01" is not.
        EXPECT_EQ(m.passe, cle < aujourdhui.left(7));
        if (m.passe) {
            // Once a month still to come has been met, a past one fails here. This is what proves
            // that the months gone come first.
            EXPECT_FALSE(a_venir);
            passes = true;
            realisees += m.charges;
            // A month without any row is created at 0 by the map's operator[], so the answer must
            // report 0 for it as well.
            EXPECT_EQ(m.salaires, salaires[cle]);
            EXPECT_EQ(m.depenses, depenses[cle]);
        } else {
            a_venir = true;
            // For the current month and the later ones the rows are only a floor: the answer may
            // add forecast amounts to what is already recorded.
            EXPECT_GE(m.salaires, salaires[cle]);
            EXPECT_GE(m.depenses, depenses[cle]);
        }
        EXPECT_GT(m.salaires, 0);
        EXPECT_EQ(m.autres, autres[cle]);
        // Not an equality, because the charges also include the employer's contributions, which
        // are not recomputed month by month here.
        EXPECT_GE(m.charges, m.salaires + m.depenses);
        EXPECT_EQ(m.resultat, m.du + m.autres - m.charges);
        EXPECT_EQ(m.resultat_encaisse, m.encaisse + m.autres - m.charges);
        du += m.du;
        encaisse += m.encaisse;
        charges += m.charges;
        brut += m.salaires;
        depense += m.depenses;
    }
    // Both kinds of month must have been met, or one of the two branches above would have checked
    // nothing.
    EXPECT_TRUE(passes && a_venir);
    // The monthly figures must add up to the yearly ones to the unit, with no tolerance. The
    // realised charges are the sum over past months alone.
    EXPECT_EQ(du, r.scolarite_due);
    EXPECT_EQ(encaisse, r.scolarite_encaissee);
    EXPECT_EQ(charges, r.charges);
    EXPECT_EQ(realisees, r.charges_realisees);
    EXPECT_EQ(brut, r.salaires_bruts);
    EXPECT_EQ(depense, r.depenses);

    // The classes share the charges by head count.
    ASSERT_FALSE(r.classes.isEmpty());
    long long effectif = 0, produit = 0, part = 0, places = 0;
    for (const ClasseRentable& c : r.classes) {
        SCOPED_TRACE(c.nom.toStdString());
        effectif += c.effectif;
        produit += c.produit_du;
        part += c.part_des_charges;
        EXPECT_FALSE(c.niveau.isEmpty());
        ASSERT_TRUE(c.capacite.has_value());
        // Free places are floored at zero class by class, so an overfull class does not eat into
        // another's: 40 places for 35 pupils and 40 for 43 give 5, not 2. The total is compared
        // with the projection below.
        places += std::max(0LL, *c.capacite - c.effectif);
        EXPECT_GT(c.tarif_eleve, 0);
        // A class bears the charges in proportion to its pupils: 30 out of 300 with charges of
        // 9000000 gives 900000. The tolerance of one unit leaves room for rounding.
        EXPECT_NEAR(static_cast<double>(c.part_des_charges), static_cast<double>(r.charges) * c.effectif / r.effectif,
                    1.0);
        EXPECT_NEAR(static_cast<double>(c.marge), static_cast<double>(c.produit_du - c.part_des_charges), 1.0);
        EXPECT_EQ(c.rentable, c.marge >= 0);
        ASSERT_TRUE(c.eleves_minimum.has_value());
        // The minimum number of pupils must cover the class's share at its fee, give or take one
        // unit: for a share of 900000 and a fee of 70000, 13 pupils bring 910000, whereas 12 would
        // bring only 840000.
        EXPECT_GE(*c.eleves_minimum * c.tarif_eleve, c.part_des_charges - 1);
    }
    EXPECT_EQ(effectif, r.effectif);
    EXPECT_EQ(produit, r.scolarite_due);
    // Each share may be off by up to one unit, so the sum may drift by as many units as there are
    // classes.
    EXPECT_NEAR(static_cast<double>(part), static_cast<double>(r.charges), static_cast<double>(r.classes.size()));
    // The break-even pupils.
    ASSERT_TRUE(r.eleves_minimum.has_value());
    // The threshold is the smallest head count whose income covers the charges, checked by
    // multiplying so that no division rounds. With 100 pupils, income 1000 and charges 850, 85
    // passes (85000 against 85000) and 84 does not (84000).
    EXPECT_GE(*r.eleves_minimum * r.produits, r.charges * r.effectif);
    EXPECT_LT((*r.eleves_minimum - 1) * r.produits, r.charges * r.effectif);
    // Margin and shortage are the two sides of one difference, each floored at zero, so at most
    // one is positive: 100 pupils for a minimum of 85 give a margin of 15 and a shortage of 0.
    EXPECT_EQ(r.marge_eleves, std::max(0LL, r.effectif - *r.eleves_minimum));
    EXPECT_EQ(r.eleves_manquants, std::max(0LL, *r.eleves_minimum - r.effectif));
    ASSERT_TRUE(r.cout_par_eleve.has_value());
    EXPECT_NEAR(static_cast<double>(*r.cout_par_eleve), static_cast<double>(r.charges) / r.effectif, 1.0);

    // The past year is computed from its own rows; the open one names itself only.
    ASSERT_EQ(r.historique.size(), 2);
    const AnneeRentable& passee = r.historique[0];
    EXPECT_EQ(passee.annee, id(v(close, "id")));
    EXPECT_FALSE(passee.courante);
    long long inscrits = 0;
    // Only validated enrolments of the closed year count towards its head count; those with
    // another status are passed over.
    for (const Json& i : de_l_ecole(client, QStringLiteral("inscriptions"), ecole))
        if (id(v(i, "annee_scolaire")) == id(v(close, "id")) && v(i, "statut") == "validee") ++inscrits;
    EXPECT_EQ(passee.effectif, inscrits);
    EXPECT_GT(passee.produits, 0);
    EXPECT_GT(passee.charges, 0);
    EXPECT_EQ(passee.resultat, passee.produits - passee.charges);
    // The whole record is compared, so the open year's history line must repeat the main figures.
    // Its `encaisse` holds the fees collected alone, without sales or other receipts.
    EXPECT_EQ(r.historique[1], (AnneeRentable{.annee = annee,
                                              .libelle = r.annee_libelle,
                                              .courante = true,
                                              .produits = r.produits,
                                              .charges = r.charges,
                                              .resultat = r.resultat,
                                              .encaisse = r.scolarite_encaissee,
                                              .effectif = r.effectif}));

    ASSERT_TRUE(r.projection.has_value());
    EXPECT_TRUE(r.projection->utilisable());
    EXPECT_EQ(r.projection->mois, r.mois);
    EXPECT_EQ(r.projection->resultat, r.resultat);
    // The projection must start from the same free places as those summed class by class above,
    // overfull classes counting for none.
    EXPECT_EQ(r.projection->places_libres, places);
    EXPECT_GT(r.projection->cout_classe, 0);
    EXPECT_NEAR(static_cast<double>(r.projection->produit_par_eleve), static_cast<double>(r.produits) / r.effectif,
                1.0);

    // Some amounts travel as decimal texts, others as decimals.
    const Json brute = client.get(QStringLiteral("/rentabilite/"));
    // The raw answer is checked to make sure both forms are really present; otherwise the typed
    // figures above would not show that each is converted.
    EXPECT_TRUE(v(brute, "produits")["total"].is_string());
    EXPECT_TRUE(v(brute, "charges")["charges_patronales"].is_number_float());

    // The past year viewed: its own answer, kept apart.
    client.annee = annees::AnneeRegardee{
        .libelle = id(v(close, "libelle")), .ids = {id(v(close, "id"))}, .par_ecole = {{ecole, id(v(close, "id"))}}};
    const Rentabilite ancienne = rentabilite(client, &cache).first;
    EXPECT_EQ(ancienne.annee, id(v(close, "id")));
    // The closed year is reached by two roads, as a line of the open year's history and as the
    // year viewed, and both must give the same amounts.
    EXPECT_EQ(ancienne.produits, passee.produits);
    EXPECT_EQ(ancienne.charges, passee.charges);
    EXPECT_EQ(ancienne.charges_realisees, ancienne.charges);  // every month of a closed year is gone
    for (const MoisRentable& m : ancienne.par_mois) EXPECT_TRUE(m.passe) << m.libelle.toStdString();
    ASSERT_EQ(ancienne.historique.size(), 2);
    // The current mark follows the year viewed, not the open one: the closed year, at index 0, now
    // carries it.
    EXPECT_TRUE(ancienne.historique[0].courante);
    EXPECT_FALSE(ancienne.historique[1].courante);

    // Offline: the kept record of the viewed year, said to come from the cache.
    instance.arreter();
    const auto [gardee, hors_ligne] = rentabilite(client, &cache);
    EXPECT_FALSE(hors_ligne.en_ligne());
    EXPECT_EQ(gardee, ancienne);
    client.annee.reset();
    // With no year viewed, the open year's answer must come back intact, which shows that reading
    // the closed year did not overwrite it.
    EXPECT_EQ(rentabilite(client, &cache).first, r);
    // Without a cache there is nothing to fall back on, so the stopped instance surfaces as
    // HorsLigne.
    EXPECT_THROW(rentabilite(client), HorsLigne);
}

// Closing the year changes the instance for the rest of the test, so the figures of the open year
// are read first. The second instance, at revision 34, is separate and starts with its own data.
TEST(BilansInstance, revision_35_sans_mois_ni_projection_puis_rien_une_fois_l_annee_close_et_rien_avant) {
    soutien::OptionsInstance options;
    options.autres = {QStringLiteral("--revision"), QStringLiteral("35")};
    InstanceDemo instance(options);
    ClientApi client = connecte(instance, instance.identifiant(), instance.mot_de_passe());
    const QString ecole = id(client.get(QStringLiteral("/moi/"))["ecoles"][0]["id"]);
    client.ecole = ecole;
    const Rentabilite r = rentabilite(client).first;
    ASSERT_TRUE(r.calculee());
    EXPECT_TRUE(r.par_mois.isEmpty());
    EXPECT_EQ(r.projection, std::nullopt);
    EXPECT_FALSE(r.classes.isEmpty());
    EXPECT_EQ(r.resultat, r.produits - r.charges);
    EXPECT_EQ(r.historique.size(), 2);

    // The year closed, the school has none open: nothing is computed, the school still named.
    const Json ouverte = annees_de(client, ecole).first;
    client.post(QStringLiteral("/ressources/annees-scolaires/") + id(v(ouverte, "id")) + QStringLiteral("/cloturer/"),
                Json::object());
    const Rentabilite vide = rentabilite(client).first;
    EXPECT_FALSE(vide.calculee());
    // Comparing with a record that sets only the school's name requires every other field to be at
    // its default, so no leftover figure can slip through.
    EXPECT_EQ(vide, Rentabilite{.ecole = r.ecole});
    const Configuration conf = configuration(client).first;
    ASSERT_FALSE(conf.etapes.isEmpty());
    // The year is the first set-up step; no longer done, it must also become the next one
    // proposed.
    EXPECT_EQ(conf.etapes[0].cle, QStringLiteral("annee"));
    EXPECT_FALSE(conf.etapes[0].fait);
    EXPECT_EQ(conf.suivante, conf.etapes[0].titre);
    for (const Annee& a : administration(client).first.annees) EXPECT_FALSE(a.active) << a.libelle.toStdString();
    // The other school keeps its year.
    client.ecole = id(client.get(QStringLiteral("/moi/"))["ecoles"][1]["id"]);
    EXPECT_TRUE(rentabilite(client).first.calculee());

    // Before revision 35 the address is unknown; the summaries are served all the same.
    options.autres = {QStringLiteral("--revision"), QStringLiteral("34")};
    InstanceDemo ancienne(options);
    ClientApi vieux = connecte(ancienne, ancienne.identifiant(), ancienne.mot_de_passe());
    vieux.ecole = id(vieux.get(QStringLiteral("/moi/"))["ecoles"][0]["id"]);
    try {
        rentabilite(vieux);
        ADD_FAILURE() << "servi avant la révision 35";
    } catch (const ErreurApi& e) {
        // Only the status is checked here, since an unknown address is a different case from a
        // refused right, whose sentence other tests compare.
        EXPECT_EQ(e.statut, 404);
    }
    EXPECT_FALSE(configuration(vieux).first.etapes.isEmpty());
}

TEST(BilansInstance, configuration_et_administration_une_reponse_par_ecole_quelle_que_soit_l_annee) {
    InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    ClientApi client = connecte(instance, instance.identifiant(), instance.mot_de_passe());
    cache::Cache cache(dossier.chemin(), instance.identifiant());
    const Json moi = client.get(QStringLiteral("/moi/"));
    const QString ecole = id(v(moi, "ecoles")[0]["id"]);
    const QString autre = id(v(moi, "ecoles")[1]["id"]);
    client.ecole = ecole;
    const auto [ouverte, close] = annees_de(client, ecole);

    const auto [conf, p1] = configuration(client, &cache);
    EXPECT_TRUE(p1.en_ligne());
    EXPECT_FALSE(conf.ecole.isEmpty());
    EXPECT_EQ(conf.annee, id(v(ouverte, "libelle")));
    ASSERT_EQ(conf.total, conf.etapes.size());
    long long faites = 0;
    QString premiere_bloquante, premiere;
    for (const Etape& e : conf.etapes) {
        SCOPED_TRACE(e.cle.toStdString());
        EXPECT_FALSE(e.titre.isEmpty());
        EXPECT_FALSE(e.explication.isEmpty());
        EXPECT_FALSE(e.detail.isEmpty());
        if (e.fait) {
            ++faites;
        } else {
            // The emptiness test keeps the first title met and ignores later ones. Two candidates
            // are followed because an indispensable step takes precedence over an earlier optional
            // one.
            if (e.bloquant && premiere_bloquante.isEmpty()) premiere_bloquante = e.titre;
            if (premiere.isEmpty()) premiere = e.titre;
        }
    }
    EXPECT_EQ(conf.faites, faites);
    // The rate is a whole percentage rounded down: 7 steps out of 8 would give 87.
    EXPECT_EQ(conf.taux, faites * 100 / conf.total);
    // The demo seeds a budget of the running year for each school: every step is done.
    EXPECT_EQ(conf.faites, conf.total);
    // When every step is done both candidates stay empty, so the next step must be empty too.
    EXPECT_EQ(conf.suivante, premiere_bloquante.isEmpty() ? premiere : premiere_bloquante);
    std::map<QString, bool> faits;
    for (const Etape& e : conf.etapes) faits[e.cle] = e.fait;
    // A step missing from the answer reads as false through the map's operator[], so this loop
    // checks that each key is present as well as done.
    for (const char* cle : {"annee", "periodes", "classes", "matieres", "tarifs", "enseignants", "comptes", "budget"})
        EXPECT_TRUE(faits[QString::fromUtf8(cle)]) << cle;

    const auto [admin, p2] = administration(client, &cache);
    EXPECT_TRUE(p2.en_ligne());
    EXPECT_EQ(admin.ecole, conf.ecole);
    EXPECT_GE(admin.utilisateurs, 3);
    long long comptes = 0;
    std::set<QString> codes;
    for (const RoleCompte& role : admin.roles) {
        comptes += role.comptes;
        codes.insert(role.code);
    }
    // The sum can equal the number of users only if an account is counted under a single role.
    EXPECT_EQ(comptes, admin.utilisateurs);
    for (const char* code : {"promoteur", "direction", "comptable", "secretariat", "enseignant"})
        EXPECT_TRUE(codes.count(QString::fromUtf8(code))) << code;
    // Newest first: the first school's receiving year in preparation, without periods yet.
    ASSERT_EQ(admin.annees.size(), 3);
    // Neither active nor closed is how a year in preparation shows, so the two flags are checked
    // separately.
    EXPECT_FALSE(admin.annees[0].active);
    EXPECT_FALSE(admin.annees[0].cloturee);
    EXPECT_EQ(admin.annees[0].periodes, 0);
    EXPECT_EQ(admin.annees[1],
              (Annee{.libelle = id(v(ouverte, "libelle")), .active = true, .cloturee = false, .periodes = 3}));
    EXPECT_EQ(admin.annees[2],
              (Annee{.libelle = id(v(close, "libelle")), .active = false, .cloturee = true, .periodes = 3}));

    // A school just opened, its year without periods, classes nor pupils: thresholds that cannot
    // be computed are none, not 0, and its set-up names the next indispensable step.
    const Json cycles = client.get(QStringLiteral("/ressources/cycles/"))["results"];
    const Json nouvelle =
        client.post(QStringLiteral("/ressources/ecoles/"), Json{{"nom", "Les Baobabs — Sébénikoro"},
                                                                {"sigle", "LBS"},
                                                                {"cycles", Json::array({v(cycles[0], "id")})},
                                                                {"annee_libelle", "2026-2027"},
                                                                {"annee_date_debut", "2026-10-01"},
                                                                {"annee_date_fin", "2027-06-30"}});
    // The client moves to the new school for the checks that follow and must return to the first
    // one afterwards, because the later comparisons are with that school's answers.
    client.ecole = id(v(nouvelle, "id"));
    ASSERT_FALSE(client.ecole.isEmpty());
    const Rentabilite neuve = rentabilite(client).first;
    // An open year is enough for the figures to be computed, even without pupils. This differs
    // from a school with no open year, where nothing is.
    EXPECT_TRUE(neuve.calculee());
    EXPECT_EQ(neuve.effectif, 0);
    EXPECT_TRUE(neuve.classes.isEmpty());
    // The income per pupil falls back to 0, unlike the thresholds just below, which must be
    // absent: a 0 there would read as a real break-even.
    EXPECT_EQ(neuve.produit_par_eleve, 0);
    for (const std::optional<long long>& seuil :
         {neuve.cout_par_eleve, neuve.eleves_minimum, neuve.marge_eleves, neuve.eleves_manquants})
        EXPECT_EQ(seuil, std::nullopt);
    ASSERT_TRUE(neuve.projection.has_value());
    // The projection is present but declares itself unusable, so a caller has to ask utilisable()
    // and not just test for presence.
    EXPECT_FALSE(neuve.projection->utilisable());
    const Configuration debut = configuration(client).first;
    EXPECT_LT(debut.faites, conf.faites);
    EXPECT_EQ(debut.suivante, QStringLiteral("Périodes de notation"));
    const Administration seule = administration(client).first;
    ASSERT_EQ(seule.annees.size(), 1);
    EXPECT_EQ(seule.annees[0], (Annee{.libelle = QStringLiteral("2026-2027"), .active = true, .periodes = 0}));
    client.ecole = ecole;

    // A past year viewed: no year travels, the same answers; one entry per school, kept once.
    client.annee = annees::AnneeRegardee{
        .libelle = id(v(close, "libelle")), .ids = {id(v(close, "id"))}, .par_ecole = {{ecole, id(v(close, "id"))}}};
    EXPECT_EQ(configuration(client, &cache).first, conf);
    EXPECT_EQ(administration(client, &cache).first, admin);
    for (const QString& chemin : {QStringLiteral("/configuration/"), QStringLiteral("/administration/")}) {
        // The entry is filed under the school alone; the next check makes sure that none exists
        // under the school and the viewed year joined by a bar.
        EXPECT_TRUE(cache.lire(client.racine(), chemin, ecole).has_value()) << chemin.toStdString();
        EXPECT_FALSE(cache.lire(client.racine(), chemin, ecole + QLatin1Char('|') + id(v(close, "id"))).has_value());
    }
    instance.arreter();
    // The past year is still viewed for this offline read and is reset before the next one; both
    // must find the entry kept per school.
    const auto [gardee, p3] = configuration(client, &cache);
    EXPECT_FALSE(p3.en_ligne());
    EXPECT_EQ(gardee, conf);
    client.annee.reset();
    EXPECT_EQ(administration(client, &cache).first, admin);
    client.ecole = autre;  // nothing kept for the other school
    // What was kept for the first school must not be served for this one, so being offline ends in
    // HorsLigne even with a cache at hand.
    EXPECT_THROW(configuration(client, &cache), HorsLigne);
    EXPECT_THROW(administration(client, &cache), HorsLigne);
}

TEST(BilansInstance, sans_le_droit_le_refus_et_sa_phrase) {
    InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    ClientApi vie = connecte(instance, VIE_SCOLAIRE, MDP_ROLES);
    cache::Cache cache(dossier.chemin(), VIE_SCOLAIRE);
    // A kept answer does not hide the refusal.
    const Json garde{{"ecole_nom", "ancienne"}, {"annee", "a"}};
    // The answer is planted by hand, with no school, as the client has none chosen. Falling back
    // on it would make the read succeed and the expected refusal fail.
    cache.poser(vie.racine(), QStringLiteral("/rentabilite/"), garde);
    attendre_refus([&] { rentabilite(vie, &cache); }, 403,
                   QStringLiteral("Votre compte n'a pas le droit d'ouvrir « Rentabilité »."));
    // The planted answer must come out unchanged: the refusal is neither served from it nor
    // written over it.
    EXPECT_EQ(cache.lire(vie.racine(), QStringLiteral("/rentabilite/"))->charge, garde);

    // The accountant reads the profitability, not the head's summaries, nor their section.
    ClientApi comptable = connecte(instance, COMPTABLE, MDP_ROLES);
    // No school chosen: the account's schools together, their years of one label as one.
    const Rentabilite ensemble = rentabilite(comptable).first;
    ASSERT_TRUE(ensemble.calculee());
    EXPECT_EQ(ensemble.ecole, QStringLiteral("Toutes les écoles"));
    long long effectif = 0, produits = 0;
    const Json siennes = comptable.get(QStringLiteral("/moi/"))["ecoles"];
    ASSERT_EQ(siennes.size(), 2u);
    for (const Json& e : siennes) {
        comptable.ecole = id(v(e, "id"));
        const Rentabilite une = rentabilite(comptable).first;
        EXPECT_EQ(une.annee_libelle, ensemble.annee_libelle);
        // Head counts and income add up across schools, so the combined answer must equal the sum
        // of the separate ones, all under the same year label.
        effectif += une.effectif;
        produits += une.produits;
    }
    EXPECT_EQ(ensemble.effectif, effectif);
    EXPECT_EQ(ensemble.produits, produits);
    EXPECT_EQ(ensemble.resultat, ensemble.produits - ensemble.charges);
    EXPECT_EQ(ensemble.historique.size(), 2);
    // The loop left the client on the last school. It is put back on the first, which the head's
    // account below also takes as its own.
    comptable.ecole = id(comptable.get(QStringLiteral("/moi/"))["ecoles"][0]["id"]);
    EXPECT_TRUE(rentabilite(comptable).first.calculee());
    attendre_refus([&] { configuration(comptable); }, 403,
                   QStringLiteral("Votre compte n'a pas le droit d'ouvrir « Configuration »."));
    attendre_refus([&] { administration(comptable); }, 403,
                   QStringLiteral("Votre compte n'a pas le droit d'ouvrir « Administration »."));
    const auto sections = [](ClientApi& c) {
        std::set<std::string> codes;
        const Json moi = c.get(QStringLiteral("/moi/"));
        for (const Json& s : v(moi, "navigation")) codes.insert(s["code"].get<std::string>());
        return codes;
    };
    EXPECT_FALSE(sections(comptable).count("configuration"));

    // A head without the results: the summaries, not the profitability; another school refused.
    const Json moi = comptable.get(QStringLiteral("/moi/"));
    // The account gets the single right "direction" and the first school only, so that a missing
    // right and a school out of reach can be told apart below.
    instance.creer_compte(Json{{"identifiant", "tete-bilans"},
                               {"mot_de_passe", "tete-mdp"},
                               {"droits", Json::array({"direction"})},
                               {"ecoles", Json::array({id(v(moi, "ecoles")[0]["id"]).toStdString()})}});
    ClientApi tete = connecte(instance, QStringLiteral("tete-bilans"), QStringLiteral("tete-mdp"));
    EXPECT_TRUE(sections(tete).count("configuration"));
    tete.ecole = comptable.ecole;
    EXPECT_FALSE(configuration(tete).first.etapes.isEmpty());
    EXPECT_GT(administration(tete).first.utilisateurs, 0);
    attendre_refus([&] { rentabilite(tete); }, 403,
                   QStringLiteral("Votre compte n'a pas le droit d'ouvrir « Rentabilité »."));
    // The right that served the summaries a moment ago is unchanged; only the school differs. The
    // sentence must therefore speak of the school and not of the right.
    tete.ecole = id(v(moi, "ecoles")[1]["id"]);
    attendre_refus([&] { configuration(tete); }, 403, QStringLiteral("Cette école n'est pas dans votre périmètre."));
}

}  // namespace
