// The series of money: arrears, receipts and expenses, budgets, payslips by year and month,
// the ledger's balances and treasury, and the collection schedule of a school year.
#include "regles/series/series.h"

#include "regles/compta/grand_livre.h"
#include "regles/sejour.h"
#include "regles/series/series_interne.h"
#include "regles/versements.h"
#include "socle/monnaie.h"
#include "socle/valeurs.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace series {

using namespace interne;

// ---- arrears ----

const std::vector<Tranche> TRANCHES = {
    {0, 30, QStringLiteral("0–30 j")},
    {31, 60, QStringLiteral("31–60 j")},
    {61, 90, QStringLiteral("61–90 j")},
    {91, std::nullopt, QStringLiteral("> 90 j")},
};

QString tranche_de(const Json& jours) {
    const double entier = std::trunc(_nombre(jours));
    for (const Tranche& t : TRANCHES)
        if (!t.haut || *t.haut >= entier) return t.libelle;
    return TRANCHES.back().libelle;
}

// The bands are seeded at 0.0 before any row is read, so every band comes back, in the order of
// TRANCHES, even when there are no rows. Rows find their band by its label, so two bands must not
// share one.
Couples par_tranche(const Lignes& lignes, const QString& cle_jours, const QString& cle_valeur) {
    Couples bandes;
    for (const Tranche& t : TRANCHES) bandes.emplace_back(t.libelle, 0.0);
    const std::string j = cle8(cle_jours), v = cle8(cle_valeur);
    for (const Json& l : lignes) {
        const QString bande = tranche_de(lire(l, j));
        for (auto& [libelle, total] : bandes)
            if (libelle == bande) total += poids(l, v);
    }
    return bandes;
}

// What is owed is floored at zero row by row, before the rows of a key are added up, so an
// overpaid row does not reduce another row's debt. With 100 due and 150 paid on one row, 80 due
// and 20 paid on another, the key owes 60, not 10.
Couples reste_par(const Lignes& lignes, const QString& cle, const QStringList& cles_attendu, const QString& cle_paye,
                  int maximum) {
    const std::string c = cle8(cle), p = cle8(cle_paye);
    std::vector<std::string> attendus;
    for (const QString& a : cles_attendu) attendus.push_back(cle8(a));
    Totaux totaux;
    for (const Json& l : lignes) {
        double attendu = 0.0;
        for (const std::string& a : attendus) attendu += _nombre(lire(l, a));
        totaux.ajouter(_texte(lire(l, c)), std::max(0.0, attendu - _nombre(lire(l, p))));
    }
    Couples dus;
    // Keys that owe nothing are dropped before the cut, so they take no place among the bars.
    for (const auto& e : totaux.entrees())
        if (e.second != 0.0) dus.push_back(e);
    // The stable sort keeps keys with equal totals in the order in which totaux gives them.
    std::stable_sort(dus.begin(), dus.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    // A negative maximum is raised to 0 before the cast to an unsigned size, where it would
    // otherwise become huge.
    const auto n = static_cast<std::size_t>(std::max(0, std::min(maximum, MAX_BARRES)));
    if (dus.size() > n) dus.resize(n);
    return dus;
}

// ---- receipts, expenses and budgets ----

namespace {

// The match is exact, and a row whose type is not a JSON string is left out without error.
Lignes de_type(const Lignes& lignes, const char* type) {
    Lignes gardees;
    for (const Json& l : lignes) {
        const Json& t = valeurs::champ(l, "type_piece");
        if (t.is_string() && t.get_ref<const std::string&>() == type) gardees.push_back(l);
    }
    return gardees;
}

// The month classifier of a window: the label of the row's month, or none.
Classeur classeur_de_mois(const std::vector<CleMois>& fenetre, const std::string& cle_date) {
    // The returned function outlives this call, so it holds the label table through a shared
    // pointer, and its copies share that one table.
    auto labels = std::make_shared<QHash<int, QString>>();
    for (const auto& [a, m] : fenetre) labels->insert(cle_mois(a, m), libelle_mois(a, m));
    return [labels, cle_date](const Json& ligne) -> std::optional<QString> {
        const auto jour = _date_de(lire(ligne, cle_date));
        // A row without a readable date has no label, and neither has a row dated outside the
        // window.
        if (!jour) return std::nullopt;
        const auto l = labels->constFind(cle_mois(jour->year(), jour->month()));
        if (l == labels->cend()) return std::nullopt;
        return *l;
    };
}

}  // namespace

// Both lists are built with the same month count and the same reference day, so entry i of one is
// the same month as entry i of the other. The loop depends on that when it takes depenses[i] by
// the index of recettes.
std::vector<RecettesDepenses> recettes_depenses(const Lignes& lignes, int mois, std::optional<QDate> aujourdhui) {
    const Couples recettes =
        par_mois(de_type(lignes, "recette"), QStringLiteral("date"), QStringLiteral("montant"), mois, aujourdhui);
    const Couples depenses =
        par_mois(de_type(lignes, "depense"), QStringLiteral("date"), QStringLiteral("montant"), mois, aujourdhui);
    std::vector<RecettesDepenses> triples;
    for (std::size_t i = 0; i < recettes.size(); ++i)
        triples.push_back({recettes[i].first, recettes[i].second, depenses[i].second});
    return triples;
}

// The balance curve starts from 0.0, so it shows only what the window itself brought in or cost.
// For monthly differences of 100, -30 and 50 it reads 100, 70, 120. tresorerie_cumulee differs in
// that it carries in the earlier balance.
Donnees solde_cumule(const Lignes& pieces, int mois, std::optional<QDate> aujourdhui) {
    const auto triples = recettes_depenses(pieces, mois, aujourdhui);
    Donnees d;
    Serie recettes{QStringLiteral("Recettes"), {}, QStringLiteral("ok")};
    Serie depenses{QStringLiteral("Dépenses"), {}, QStringLiteral("erreur")};
    std::vector<double> ecarts;
    for (const auto& t : triples) {
        d.libelles << t.libelle;
        recettes.valeurs.push_back(t.recettes);
        depenses.valeurs.push_back(t.depenses);
        ecarts.push_back(t.recettes - t.depenses);
    }
    d.barres = {std::move(recettes), std::move(depenses)};
    d.courbes = {Serie{QStringLiteral("Solde cumulé"), cumul(ecarts, 0.0), QStringLiteral("accent")}};
    d.unite = monnaie::unite();
    // The window is worked out again for the classifier, from the same month count and day, so
    // that the labels it returns match those on the axis. A count below 1 leaves no month, and
    // then no row is classified.
    if (std::min(mois, MAX_BARRES) >= 1)
        d.classer = classeur_de_mois(_mois_glissants(std::min(mois, MAX_BARRES), aujourd_hui(aujourdhui)), "date");
    else
        d.classer = [](const Json&) -> std::optional<QString> { return std::nullopt; };
    // The names returned here must stay identical to those given to the two bar series above,
    // since the name is what ties a row to its series.
    d.classer_serie = [](const Json& ligne) -> std::optional<QString> {
        const QString type = texte_plein(valeurs::champ(ligne, "type_piece"));
        if (type == QLatin1String("recette")) return QStringLiteral("Recettes");
        if (type == QLatin1String("depense")) return QStringLiteral("Dépenses");
        return std::nullopt;
    };
    return d;
}

// Rows with the same label are summed into one part, then the parts are ranked by planned amount.
// index gives each label its position, which is the same in libelles and in sommes.
Donnees budget_realise(const Lignes& parts, const QString& cle, const QString& cle_prevu, const QString& cle_consomme) {
    const std::string c = cle8(cle), p = cle8(cle_prevu), k = cle8(cle_consomme);
    QStringList libelles;
    std::vector<std::pair<double, double>> sommes;
    QHash<QString, std::size_t> index;
    for (const Json& l : parts) {
        const QString libelle = _texte(lire(l, c));
        auto i = index.constFind(libelle);
        if (i == index.cend()) {
            // The size is read before the new sum is appended, so it is exactly the slot that the
            // two lines below fill.
            i = index.insert(libelle, sommes.size());
            libelles << libelle;
            sommes.emplace_back(0.0, 0.0);
        }
        sommes[*i].first += _nombre(lire(l, p));
        sommes[*i].second += _nombre(lire(l, k));
    }
    // Positions are sorted rather than the sums themselves, so libelles and sommes stay aligned.
    // Equal planned amounts keep the order of first appearance.
    std::vector<std::size_t> ordre(sommes.size());
    for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = i;
    std::stable_sort(ordre.begin(), ordre.end(),
                     [&](std::size_t a, std::size_t b) { return sommes[a].first > sommes[b].first; });
    // Parts past the limit are dropped, not gathered into a remainder, so the bars may add up to
    // less than the whole budget.
    if (ordre.size() > static_cast<std::size_t>(MAX_COUCHEES)) ordre.resize(MAX_COUCHEES);
    Donnees d;
    Serie prevu{QStringLiteral("Prévu"), {}, QStringLiteral("faible")};
    Serie realise{QStringLiteral("Réalisé"), {}, QStringLiteral("accent")};
    auto gardes = std::make_shared<QSet<QString>>();
    for (std::size_t i : ordre) {
        d.libelles << libelles[static_cast<qsizetype>(i)];
        gardes->insert(d.libelles.back());
        prevu.valeurs.push_back(sommes[i].first);
        realise.valeurs.push_back(sommes[i].second);
    }
    d.barres = {std::move(prevu), std::move(realise)};
    d.unite = monnaie::unite();
    // Only labels that survived the cut are returned; a row of a dropped part gets none.
    d.classer = [gardes, c](const Json& ligne) -> std::optional<QString> {
        QString t = _texte(lire(ligne, c));
        if (gardes->contains(t)) return t;
        return std::nullopt;
    };
    return d;
}

// The remainder is floored once, on the grand totals, so an overrun on one budget eats into what
// another has left. With 100 and 50 planned, 120 and 10 consumed, the result is 130 consumed and
// 20 left. Consumption itself is not capped at the plan.
Couples consomme_reste(const Lignes& budgets, const QString& cle_prevu, const QString& cle_consomme) {
    const std::string p = cle8(cle_prevu), k = cle8(cle_consomme);
    double prevu = 0.0, consomme = 0.0;
    for (const Json& b : budgets) prevu += _nombre(lire(b, p));
    for (const Json& b : budgets) consomme += _nombre(lire(b, k));
    return {{QStringLiteral("Consommé"), consomme}, {QStringLiteral("Reste"), std::max(0.0, prevu - consomme)}};
}

// ---- series by year and month fields ----

Donnees par_annee_mois(const Lignes& lignes, const std::vector<CleSomme>& valeurs_,
                       const std::vector<CleSomme>& courbes, int mois, std::optional<QDate> aujourdhui,
                       const QString& cle_annee, const QString& cle_mois_) {
    const std::string ka = cle8(cle_annee), km = cle8(cle_mois_);
    // The month of a row: its year (not 0) and its month (1 to 12), both truncated.
    auto mois_de = [ka, km](const Json& l) -> std::optional<CleMois> {
        const double a = std::trunc(_nombre(lire(l, ka))), m = std::trunc(_nombre(lire(l, km)));
        // The bound on the year keeps the cast to int in range, and its negated form also turns
        // away a year that is not a number. A month of 12.9 counts as 12, while 0.9 becomes 0 and
        // is refused.
        if (a == 0.0 || !(std::fabs(a) <= 999999) || m < 1 || m > 12) return std::nullopt;
        return CleMois{static_cast<int>(a), static_cast<int>(m)};
    };
    std::optional<CleMois> premier, dernier;
    for (const Json& l : lignes) {
        const auto m = mois_de(l);
        if (!m) continue;
        if (!premier || *m < *premier) premier = m;
        if (!dernier || *m > *dernier) dernier = m;
    }
    // The window ends at the latest month found in the rows, not at today's. The current day
    // serves only when no row has a valid month.
    const QDate ancre = dernier ? QDate(dernier->first, dernier->second, 1) : aujourd_hui(aujourdhui);
    std::vector<CleMois> fenetre = _mois_glissants(std::min(mois, MAX_BARRES), ancre);
    // Months before the first one with data are removed, so the chart does not open on empty bars.
    // A window from October to March whose earliest row is in January keeps three months. Empty
    // months after that first one stay.
    if (premier) {
        std::vector<CleMois> depuis_premier;
        for (const CleMois& m : fenetre)
            if (!(m < *premier)) depuis_premier.push_back(m);
        if (!depuis_premier.empty()) fenetre = std::move(depuis_premier);
    }
    auto rang = std::make_shared<QHash<int, qsizetype>>();
    Donnees d;
    for (const auto& [a, m] : fenetre) {
        // The rank is taken before the label is appended, so it equals the label's index, counted
        // from 0.
        rang->insert(cle_mois(a, m), d.libelles.size());
        d.libelles << libelle_mois(a, m);
    }
    // Each series reads all the rows again for its own key. Its values start at zero, one per
    // month of the window, so a month without rows keeps its place and stays aligned with the
    // labels.
    auto serie = [&](const CleSomme& t) {
        const std::string k = cle8(t.cle);
        Serie s{t.nom, std::vector<double>(fenetre.size(), 0.0), t.ton};
        for (const Json& l : lignes) {
            const auto m = mois_de(l);
            if (!m) continue;
            const auto r = rang->constFind(cle_mois(m->first, m->second));
            if (r != rang->cend()) s.valeurs[static_cast<std::size_t>(*r)] += _nombre(lire(l, k));
        }
        return s;
    };
    for (const CleSomme& t : valeurs_) d.barres.push_back(serie(t));
    for (const CleSomme& t : courbes) d.courbes.push_back(serie(t));
    d.unite = monnaie::unite();
    // The classifier gets its own copy of the labels, because d is a local that is handed to the
    // caller.
    const QStringList libelles = d.libelles;
    d.classer = [rang, libelles, mois_de](const Json& ligne) -> std::optional<QString> {
        const auto m = mois_de(ligne);
        if (!m) return std::nullopt;
        const auto r = rang->constFind(cle_mois(m->first, m->second));
        if (r == rang->cend()) return std::nullopt;
        return libelles[*r];
    };
    return d;
}

// ---- ledger series ----

const std::vector<std::pair<QString, QString>> CLASSES_COMPTABLES = {
    {QStringLiteral("1"), QStringLiteral("1 · Capitaux")},
    {QStringLiteral("2"), QStringLiteral("2 · Immobilisations")},
    {QStringLiteral("3"), QStringLiteral("3 · Stocks")},
    {QStringLiteral("4"), QStringLiteral("4 · Tiers")},
    {QStringLiteral("5"), QStringLiteral("5 · Trésorerie")},
    {QStringLiteral("6"), QStringLiteral("6 · Charges")},
    {QStringLiteral("7"), QStringLiteral("7 · Produits")},
    {QStringLiteral("8"), QStringLiteral("8 · Autres")},
};

// The class is decided by the first character alone: "512" gives "5 · Trésorerie". An empty
// number, or one starting with anything but 1 to 8, gives TIRET.
QString classe_du_compte(const Json& numero) {
    const QString premier = valeurs::sans_blancs(texte_plein(numero)).left(1);
    for (const auto& [cle, libelle] : CLASSES_COMPTABLES)
        if (cle == premier) return libelle;
    return TIRET;
}

// Both ledger series read entries through this one filter, so they agree on which lines count.
// Entries that au_livre refuses, entries whose lines are not an array and lines that are not
// objects are passed over. The entry is handed over along with the line because the date is read
// from the entry.
void _lignes_d_ecriture(const Lignes& ecritures, const std::function<void(const Json&, const Json&)>& faire) {
    for (const Json& e : ecritures) {
        if (!grand_livre::au_livre(e)) continue;
        const Json& lignes = valeurs::champ(e, "lignes");
        if (!lignes.is_array()) continue;
        for (const Json& l : lignes)
            if (l.is_object()) faire(e, l);
    }
}

Couples soldes_par_classe(const Lignes& ecritures) {
    // The map is ordered by valeurs::comparer instead of QString's own operator, and this order is
    // also that of the result. Only classes met in the entries appear.
    std::map<QString, double, bool (*)(const QString&, const QString&)> soldes(
        [](const QString& a, const QString& b) { return valeurs::comparer(a, b) < 0; });
    _lignes_d_ecriture(ecritures, [&](const Json&, const Json& l) {
        // A class seen for the first time starts at 0.0. Balances are debit minus credit, so 100
        // debited to "512" and credited to "706" gives 100 for class 5 and -100 for class 7.
        double& solde = soldes[classe_du_compte(valeurs::champ(l, "compte_numero"))];
        solde += _nombre(valeurs::champ(l, "debit"));
        solde -= _nombre(valeurs::champ(l, "credit"));
    });
    return Couples(soldes.begin(), soldes.end());
}

Donnees tresorerie_cumulee(const Lignes& ecritures, int mois, std::optional<QDate> aujourdhui, const QString& prefixe) {
    const auto fenetre = _mois_glissants(std::min(mois, MAX_BARRES), aujourd_hui(aujourdhui));
    QHash<int, std::size_t> rang;
    Donnees d;
    for (const auto& [a, m] : fenetre) {
        rang.insert(cle_mois(a, m), rang.size());
        d.libelles << libelle_mois(a, m);
    }
    // The first month separates earlier movements from the rest. Reading front() requires a window
    // of at least one month.
    const int premier = cle_mois(fenetre.front().first, fenetre.front().second);
    std::vector<double> entrees(fenetre.size(), 0.0), sorties(fenetre.size(), 0.0);
    double avant = 0.0;
    _lignes_d_ecriture(ecritures, [&](const Json& e, const Json& l) {
        if (!texte_plein(valeurs::champ(l, "compte_numero")).startsWith(prefixe)) return;
        const auto jour = _date_de(valeurs::champ(e, "date"));
        if (!jour) return;
        const int cle = cle_mois(jour->year(), jour->month());
        const double debit = _nombre(valeurs::champ(l, "debit")), credit = _nombre(valeurs::champ(l, "credit"));
        // A movement inside the window goes to its month's bars. One before the window only feeds
        // the opening balance, and one after it is ignored. With 500 carried in and monthly nets
        // of 200 and -50, the curve reads 700 then 650.
        if (const auto r = rang.constFind(cle); r != rang.cend()) {
            entrees[*r] += debit;
            sorties[*r] += credit;
        } else if (cle < premier) {
            avant += debit - credit;
        }
    });
    std::vector<double> nets(fenetre.size());
    for (std::size_t i = 0; i < nets.size(); ++i) nets[i] = entrees[i] - sorties[i];
    d.barres = {Serie{QStringLiteral("Entrées"), entrees, QStringLiteral("ok")},
                Serie{QStringLiteral("Sorties"), sorties, QStringLiteral("erreur")}};
    d.courbes = {Serie{QStringLiteral("Solde"), cumul(nets, avant), QStringLiteral("accent")}};
    d.unite = monnaie::unite();
    d.classer = classeur_de_mois(fenetre, "date");
    return d;
}

Couples solde_progressif(const Lignes& lignes, const QString& cle_date, const QString& cle_debit,
                         const QString& cle_credit, int maximum) {
    const std::string kd = cle8(cle_date), kdb = cle8(cle_debit), kc = cle8(cle_credit);
    // Keying by date merges the movements of one day into a single net and puts the days in order,
    // so the rows may arrive unsorted.
    std::map<QDate, double> nets;
    for (const Json& l : lignes) {
        const auto jour = _date_de(lire(l, kd));
        if (!jour) continue;
        double& net = nets[*jour];
        net += _nombre(lire(l, kdb));
        net -= _nombre(lire(l, kc));
    }
    Couples soldes;
    double courant = 0.0;
    for (const auto& [jour, net] : nets) {
        courant += net;
        // The label ends with the last two digits of the year, "24" for 2024, which keeps the same
        // day of two years apart.
        soldes.emplace_back(libelle_jour(jour) + QLatin1Char('/') + QString::number(jour.year()).mid(2), courant);
    }
    const auto n = static_cast<std::size_t>(std::max(0, maximum));
    // The cut comes after the running total, so the days kept still include what came before them.
    // Nets of 100, -40 and 10 with a maximum of 2 give 60 and 70. A maximum of zero or less gives
    // an empty list.
    if (soldes.size() > n) soldes.erase(soldes.begin(), soldes.end() - static_cast<std::ptrdiff_t>(n));
    return soldes;
}

// ---- collection schedule ----

std::vector<MoisFacture> mois_de_scolarite(const Json& annee) {
    // The months of both dates are included whatever the day: 15 September 2023 to 2 June 2024
    // gives ten months. A missing date, or an end in a month before the start, gives an empty
    // list, which callers must expect.
    const auto debut = _date_de(valeurs::champ(annee, "date_debut"));
    const auto fin = _date_de(valeurs::champ(annee, "date_fin"));
    std::vector<MoisFacture> facture;
    if (!debut || !fin) return facture;
    int a = debut->year(), m = debut->month();
    // The comparison puts the year first, to follow the calendar, whereas the stored pair puts the
    // month first.
    while (std::pair(a, m) <= std::pair(fin->year(), fin->month())) {
        facture.emplace_back(m, a);
        if (++m == 13) {
            m = 1;
            ++a;
        }
    }
    return facture;
}

namespace {

// Amounts are cut toward zero, so 1500.75 counts as 1500. A value that is not finite, or too large
// for the bound, becomes 0, which keeps the conversion to an integer defined.
long long entier_du_montant(const Json& v) {
    const double x = std::trunc(_nombre(v));
    return std::isfinite(x) && std::fabs(x) < 9e15 ? static_cast<long long>(x) : 0LL;
}

}  // namespace

// With a list of months, the due is the registration fee plus the dues that the stay rules give
// for those months. Without one, the whole tuition less the discount is added: a fee of 50,
// tuition of 900 and discount of 100 make 850. The result is not floored here; the two functions
// below do that on the difference.
long long du_de_l_inscription(const Json& l, const std::vector<MoisFacture>& mois) {
    const long long scolarite = entier_du_montant(valeurs::champ(l, "montant_scolarite"));
    const long long remise = entier_du_montant(valeurs::champ(l, "remise"));
    long long du = entier_du_montant(valeurs::champ(l, "frais_inscription"));
    if (!mois.empty()) {
        for (long long m : sejour::dus_des_mois(sejour::depuis(l), mois, scolarite, remise)) du += m;
    } else {
        du += scolarite - remise;
    }
    return du;
}

// This and credit_de_l_inscription are the two sides of one difference, so at most one of them is
// above zero. For 850 due and 900 paid, the remainder is 0 and the credit 50.
long long reste_de_l_inscription(const Json& l, const std::vector<MoisFacture>& mois) {
    return std::max(0LL, du_de_l_inscription(l, mois) - entier_du_montant(valeurs::champ(l, "montant_paye")));
}

long long credit_de_l_inscription(const Json& l, const std::vector<MoisFacture>& mois) {
    return std::max(0LL, entier_du_montant(valeurs::champ(l, "montant_paye")) - du_de_l_inscription(l, mois));
}

// Three passes: pick the validated enrolments of the year, gather the payments of each, then apply
// them to its dues and add up by instalment. In all the vectors, slot 0 is the registration fee
// and slot k + 1 is month k of the school year.
std::vector<Echeance> recouvrement_par_mois(const Lignes& inscriptions, const Lignes& encaissements, const Json& annee,
                                            std::optional<QDate> aujourdhui) {
    const QDate jour = aujourd_hui(aujourdhui);
    const QString id_annee = texte_plein(valeurs::champ(annee, "id"));
    // Texts compared as their UTF-8 bytes: a year's payments are read a hundred thousand at a time.
    const auto est = [](const Json& v, std::string_view texte) {
        return v.is_string() && v.get_ref<const std::string&>() == texte;
    };
    // An identifier that is not a string goes through its plain text, so that enrolments and
    // payments are compared in the same form.
    const auto octets = [](const Json& v) {
        if (v.is_string()) return v.get_ref<const std::string&>();
        return json::utf8(texte_plein(v));
    };
    // These point into inscriptions and own nothing, so that vector must not change while they are
    // in use.
    std::vector<const Json*> validees;
    std::unordered_set<std::string> identifiants;
    for (const Json& i : inscriptions) {
        if (!est(valeurs::champ(i, "statut"), "validee")) continue;
        if (texte_plein(valeurs::champ(i, "annee_scolaire")) != id_annee) continue;
        validees.push_back(&i);
        // An enrolment without identifier receives no payment.
        std::string id = octets(valeurs::champ(i, "id"));
        if (!id.empty()) identifiants.insert(std::move(id));
    }
    const auto mois = mois_de_scolarite(annee);
    std::vector<Echeance> echeances;
    // Without school months the schedule is empty, and even the registration line is left out.
    if (mois.empty()) return echeances;
    std::map<std::pair<long long, long long>, std::size_t> rang_du_mois;  // (month, year) -> its instalment
    for (std::size_t k = 0; k < mois.size(); ++k) rang_du_mois.emplace(mois[k], k + 1);

    // Each enrolment's payments: what names each of its instalments, and all of them.
    struct Payes {
        std::vector<long long> nommes;
        long long tout = 0;
    };
    std::unordered_map<std::string, Payes> payes;
    for (const Json& p : encaissements) {
        if (!est(valeurs::champ(p, "statut"), "paye")) continue;
        const Json& ins = valeurs::champ(p, "inscription");
        if (valeurs::vide(ins)) continue;
        const std::string id = octets(ins);
        // Payments for an enrolment of another year, or for one that is not validated, stop here.
        if (!identifiants.contains(id)) continue;
        Payes& siens = payes[id];
        // The slots are sized at the enrolment's first payment: one for registration and one per
        // month.
        if (siens.nommes.empty()) siens.nommes.assign(mois.size() + 1, 0);
        const long long montant = entier_du_montant(valeurs::champ(p, "montant"));
        // The full total takes in every payment kept, including those that name no instalment of
        // this year. versements::restes receives both the named amounts and this total.
        siens.tout += montant;
        // A registration payment goes to slot 0 whatever month it carries, hence the continue
        // before the lookup by month.
        if (est(valeurs::champ(p, "type_paiement"), "inscription")) {
            siens.nommes[0] += montant;
            continue;
        }
        const auto r = rang_du_mois.find(
            {entier_du_montant(valeurs::champ(p, "mois")), entier_du_montant(valeurs::champ(p, "annee"))});
        // In a year that starts in September 2023, a payment for month 11 of 2023 goes to slot 3.
        // A month outside the school year counts in the total only.
        if (r != rang_du_mois.end()) siens.nommes[r->second] += montant;
    }

    // Every enrolment's dues, its payments applied by the cash desk's rule, summed instalment by
    // instalment.
    std::vector<double> attendus(mois.size() + 1, 0.0), encaisses(mois.size() + 1, 0.0);
    for (const Json* i : validees) {
        // The dues must follow the same slots as the payments: the fee first, then one entry per
        // month in the order of mois.
        std::vector<long long> dus{entier_du_montant(valeurs::champ(*i, "frais_inscription"))};
        // The months of the pupil's stay, by the rule the instance applies.
        for (long long m :
             sejour::dus_des_mois(sejour::depuis(*i), mois, entier_du_montant(valeurs::champ(*i, "montant_scolarite")),
                                  entier_du_montant(valeurs::champ(*i, "remise"))))
            dus.push_back(m);
        const auto siens = payes.find(octets(valeurs::champ(*i, "id")));
        const std::vector<long long> restes =
            siens == payes.end() ? dus : versements::restes(dus, siens->second.nommes, siens->second.tout);
        // What was collected is the due less what remains: 100 due with 30 remaining counts as 70.
        for (std::size_t k = 0; k < dus.size(); ++k) {
            attendus[k] += static_cast<double>(dus[k]);
            encaisses[k] += static_cast<double>(std::max(0LL, dus[k]) - restes[k]);
        }
    }
    // The rate is a rounded percentage: 100 collected out of 300 gives 33. When nothing was
    // expected there is no division; the rate is then 100 if something was collected and 0 if not.
    auto echeance = [](QString libelle, double attendu, double encaisse, bool echu) {
        long long taux = 0;
        if (attendu != 0.0)
            taux = static_cast<long long>(valeurs::arrondi_pair(encaisse / attendu * 100));
        else if (encaisse != 0.0)
            taux = 100;
        return Echeance{std::move(libelle), attendu, encaisse, taux, echu};
    };
    echeances.push_back(echeance(QStringLiteral("Inscription"), attendus[0], encaisses[0], true));
    for (std::size_t k = 0; k < mois.size(); ++k) {
        const auto [m, a] = mois[k];
        // Only year and month are compared, so the current month counts as due from its first day.
        // The pair is turned round to put the year first, because mois holds the month first.
        const bool echu = std::pair(a, m) <= std::pair(jour.year(), jour.month());
        echeances.push_back(echeance(libelle_mois(a, m), attendus[k + 1], encaisses[k + 1], echu));
    }
    return echeances;
}

}  // namespace series
