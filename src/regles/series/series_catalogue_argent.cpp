// The catalogue's money series: payments received, accounting vouchers, budgets and budget
// parts, payslips and sales. Cancelled or refunded rows count in no sum, yet every classifier
// places them in their month, class or product like any other row.
#include "regles/series/series.h"

#include "regles/series/series_interne.h"
#include "socle/monnaie.h"
#include "socle/valeurs.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace series {

using namespace interne;

namespace {

// Turns rows of payments, vouchers, budgets, payslips and sales into chart data: labels, values, a
// unit and, for several series, a classifier that tells which label a row belongs to. Most
// functions only choose the keys, limits and tones and leave the counting to the shared helpers.
// The recovery series is built here by hand, merging the schedules of several open school years,
// and the monthly sales pair a shared sum with a classifier of their own. A classifier must return
// exactly the text shown as a label, so both sides take it from the same constant or the same
// label function.
const QString INSCR = QStringLiteral("Inscr.");

// The label of the month of a row's date when that month is one of the window's, none otherwise.
Classeur classeur_du_mois(const std::vector<CleMois>& fenetre, const QString& cle_date) {
    // The table is held by a shared pointer because the classifier outlives this call; copies of
    // the classifier then share one table instead of duplicating it.
    auto libelles = std::make_shared<QHash<int, QString>>();
    for (const auto& [a, m] : fenetre) libelles->insert(cle_mois(a, m), libelle_mois(a, m));
    return [libelles, cle = cle8(cle_date)](const Json& ligne) -> std::optional<QString> {
        // A row whose date cannot be read has no month, so it belongs to no label.
        const auto jour = _date_de(lire(ligne, cle));
        if (!jour) return std::nullopt;
        const auto l = libelles->constFind(cle_mois(jour->year(), jour->month()));
        if (l == libelles->cend()) return std::nullopt;
        return *l;
    };
}

// A whole number read from a value, as the collection schedule reads a payment's month and year.
long long entier_de(const Json& valeur) {
    // Truncation drops the fraction towards zero: 9.7 gives 9 and -1.5 gives -1.
    const double x = std::trunc(_nombre(valeur));
    // The test is written as a negation so that NaN, which fails every comparison, also ends up as
    // 0. The bound keeps the cast below within the range of the integer type.
    if (!(std::fabs(x) <= 1e9)) return 0;
    return static_cast<long long>(x);
}

// The type is checked first because get_ref throws on a value that is not a string. The comparison
// is exact, case included.
bool est_texte(const Json& valeur, std::string_view texte) {
    return valeur.is_string() && valeur.get_ref<const std::string&>() == texte;
}

}  // namespace

Donnees encaissements_par_mois_et_mode(const Lignes& lignes, const Autres&, bool, std::optional<QDate> aujourdhui) {
    Donnees d = par_mois_empile_si(&non_annulee, lignes, QStringLiteral("date_paiement"),
                                   QStringLiteral("mode_libelle"), QStringLiteral("montant"), 12, aujourdhui, 6);
    d.unite = monnaie::unite();
    return d;
}

Donnees recouvrement_de_l_annee(const Lignes& lignes, const Autres& autres, bool tout,
                                std::optional<QDate> aujourdhui) {
    const Lignes& annees = autres(QStringLiteral("annees-scolaires"));
    const std::optional<Json> annee = annee_active(annees);
    // Without a year to follow there is no schedule, and the chart stays empty.
    if (!annee) return Donnees{};
    // Over several schools each has its open year: the schedule adds theirs up, month by month.
    Lignes ouvertes;
    for (const Json& a : annees)
        if (!valeurs::vide(valeurs::champ(a, "est_active"))) ouvertes.push_back(a);
    // When no row carries a filled est_active, the year chosen by annee_active stands in, so the
    // loops below have at least one year to read.
    if (ouvertes.empty()) ouvertes.push_back(*annee);
    const Lignes& inscriptions = autres(QStringLiteral("inscriptions"));
    Lignes des_classes;
    if (!tout) {
        // The expectation follows the classes the shown payments name, not the whole school.
        QSet<QString> classes;
        // Enrolments are matched to payments by the text of the class name, as neither side is
        // asked for an identifier here.
        for (const Json& l : lignes) classes.insert(valeurs::texte_ou_vide(l, "classe_nom"));
        for (const Json& i : inscriptions)
            if (classes.contains(valeurs::texte_ou_vide(i, "classe_nom"))) des_classes.push_back(i);
    }
    std::vector<Echeance> echeances;
    // One schedule is computed per open year, then lines with the same label are added together.
    // If two years expect 100 and 50 under one label, a single line of 150 remains, at the place
    // where the label was first met.
    for (const Json& ouverte : ouvertes)
        for (const Echeance& e :
             recouvrement_par_mois(tout ? inscriptions : des_classes, lignes, ouverte, aujourdhui)) {
            const auto meme = std::find_if(echeances.begin(), echeances.end(),
                                           [&](const Echeance& x) { return x.libelle == e.libelle; });
            if (meme == echeances.end()) {
                echeances.push_back(e);
            } else {
                meme->attendu += e.attendu;
                meme->encaisse += e.encaisse;
            }
        }
    if (echeances.empty()) return Donnees{};

    Donnees d;
    Serie attendu{QStringLiteral("Attendu"), {}, QStringLiteral("faible")};
    Serie encaisse{QStringLiteral("Encaissé"), {}, QStringLiteral("ok")};
    for (const Echeance& e : echeances) {
        // The schedule's long label is swapped for the short one, the same constant the classifier
        // returns for an enrolment payment. Changing one without the other would leave that bar
        // matching no row.
        d.libelles << (e.libelle == QLatin1String("Inscription") ? INSCR : e.libelle);
        attendu.valeurs.push_back(e.attendu);
        encaisse.valeurs.push_back(e.encaisse);
    }
    d.barres = {std::move(attendu), std::move(encaisse)};
    d.unite = monnaie::unite();
    // (month, calendar year) of each billed month to its label.
    auto mois = std::make_shared<std::map<std::pair<long long, long long>, QString>>();
    // The key is (month, year) while libelle_mois takes the year first. A month shared by two open
    // years is kept once, which loses nothing since its label depends on the month and year alone.
    for (const Json& ouverte : ouvertes)
        for (const auto& [m, a] : mois_de_scolarite(ouverte))
            mois->emplace(std::pair<long long, long long>(m, a), libelle_mois(a, m));
    d.classer = [mois](const Json& ligne) -> std::optional<QString> {
        // The payment type is tested before the month, so an enrolment payment goes to its own bar
        // even when it also carries a billed month and year.
        if (est_texte(valeurs::champ(ligne, "type_paiement"), "inscription")) return INSCR;
        const auto trouve =
            mois->find({entier_de(valeurs::champ(ligne, "mois")), entier_de(valeurs::champ(ligne, "annee"))});
        if (trouve == mois->end()) return std::nullopt;
        return trouve->second;
    };
    return d;
}

Donnees encaissements_par_classe(const Lignes& lignes, const Autres&, bool, std::optional<QDate>) {
    return repartition_bornee_si(&non_annulee, lignes, QStringLiteral("classe_nom"), QStringLiteral("montant"),
                                 MAX_COUCHEES, QStringLiteral("Encaissé"), QStringLiteral("ok"), monnaie::unite());
}

Donnees pieces_solde_cumule(const Lignes& lignes, const Autres&, bool, std::optional<QDate> aujourdhui) {
    return solde_cumule(lignes, 12, aujourdhui);
}

Donnees pieces_depenses_par_categorie(const Lignes& lignes, const Autres&, bool, std::optional<QDate>) {
    Lignes depenses;
    // Only rows whose type is exactly "depense" enter the split; a row with a missing or different
    // type is left out.
    for (const Json& l : lignes)
        if (est_texte(valeurs::champ(l, "type_piece"), "depense")) depenses.push_back(l);
    return en_donnees(repartition(depenses, QStringLiteral("categorie_nom"), QStringLiteral("montant"), 8),
                      QStringLiteral("Dépenses"), QStringLiteral("erreur"), monnaie::unite(),
                      QStringLiteral("categorie_nom"));
}

Donnees budgets_par_annee(const Lignes& lignes, const Autres&, bool, std::optional<QDate>) {
    return budget_realise(lignes, QStringLiteral("annee_libelle"), QStringLiteral("budget_prevu"),
                          QStringLiteral("montant_consomme"));
}

Donnees budgets_par_categorie(const Lignes& lignes, const Autres&, bool, std::optional<QDate>) {
    return budget_realise(lignes, QStringLiteral("categorie_nom"), QStringLiteral("montant_prevu"),
                          QStringLiteral("montant_consomme"));
}

Donnees budgets_consomme(const Lignes& lignes, const Autres&, bool, std::optional<QDate>) {
    // The budget parts carry their planned amount under `montant_prevu`, even when it is empty.
    const bool parts = std::any_of(lignes.begin(), lignes.end(),
                                   [](const Json& l) { return l.is_object() && l.contains("montant_prevu"); });
    // One row holding the key decides for the whole list, whatever its value, so a list is
    // expected to be of a single kind. An empty list falls back to budget_prevu.
    const QString cle_prevu = parts ? QStringLiteral("montant_prevu") : QStringLiteral("budget_prevu");
    Donnees d = en_donnees(consomme_reste(lignes, cle_prevu), QStringLiteral("Budget"), QString(), monnaie::unite());
    // The two tones replace the single tone left empty in the call above.
    d.tons = {QStringLiteral("accent"), QStringLiteral("faible")};
    return d;
}

Donnees paie_par_mois(const Lignes& lignes, const Autres&, bool, std::optional<QDate> aujourdhui) {
    return par_annee_mois(lignes,
                          {{QStringLiteral("montant_brut"), QStringLiteral("Brut"), QStringLiteral("accent")},
                           {QStringLiteral("montant_cotisation_patronale"), QStringLiteral("Charges patronales"),
                            QStringLiteral("alerte")}},
                          {{QStringLiteral("montant_net"), QStringLiteral("Net"), QStringLiteral("ok")}}, 12,
                          aujourdhui);
}

Donnees ventes_par_mois(const Lignes& lignes, const Autres&, bool, std::optional<QDate> aujourdhui) {
    // The day is settled once and used for both the sums and the classifier. Resolving it twice
    // could give two different windows around midnight.
    const QDate jour = aujourd_hui(aujourdhui);
    const Couples mois =
        par_mois(sans_annules(lignes), QStringLiteral("date_vente"), QStringLiteral("montant_total"), 12, jour);
    // The classifier repeats the window length, day and date key given to par_mois; these must
    // change together, or a row could be placed under a month that has no bar.
    return en_donnees(mois, QStringLiteral("Ventes"), QStringLiteral("accent"), monnaie::unite(), QString(),
                      classeur_du_mois(_mois_glissants(12, jour), QStringLiteral("date_vente")));
}

Donnees ventes_par_produit(const Lignes& lignes, const Autres&, bool, std::optional<QDate>) {
    return repartition_bornee_si(&non_annulee, lignes, QStringLiteral("produit_nom"), QStringLiteral("montant_total"),
                                 MAX_COUCHEES, QStringLiteral("Ventes"), QStringLiteral("accent"), monnaie::unite());
}

}  // namespace series
