// The series counted from the rows alone: per month, day and weekday, stacked per month, week
// and day, distributions and cross tables.
#include "regles/series/series.h"

#include "regles/series/series_interne.h"
#include "socle/valeurs.h"

#include <QSet>

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace series {

using namespace interne;

namespace {

// Labels of one key, each given a number on first sight. A chart reads the same few labels
// on a hundred thousand rows: a text value is looked up by its bytes, and only a label not
// seen yet is written as text.
class Etiquettes {
public:
    // The same label gets the same number whether it is met as text or as another JSON type,
    // because both paths end in numero_du_texte. The byte map only spares the conversion when the
    // same text comes back.
    int numero(const Json& valeur) {
        if (valeur.is_string()) {
            const std::string& octets = valeur.get_ref<const std::string&>();
            if (const auto i = par_octets_.find(octets); i != par_octets_.end()) return i->second;
            // Two different byte strings can read as one text. They then share one number, and
            // each keeps its own entry in the byte map.
            const int n = numero_du_texte(_texte(valeur));
            par_octets_.emplace(octets, n);
            return n;
        }
        return numero_du_texte(_texte(valeur));
    }
    const QStringList& textes() const { return textes_; }

private:
    // Numbers run from 0 without gaps and equal the label's position in textes_. Callers rely on
    // this to index their sums by number and to go back from a label to its number with indexOf,
    // so labels must stay distinct and must not be reordered.
    int numero_du_texte(const QString& texte) {
        const auto i = par_texte_.constFind(texte);
        if (i != par_texte_.cend()) return *i;
        const int n = static_cast<int>(textes_.size());
        par_texte_.insert(texte, n);
        textes_ << texte;
        return n;
    }

    std::unordered_map<std::string, int> par_octets_;
    QHash<QString, int> par_texte_;
    QStringList textes_;
};

// One row read for a cross table: its category and series by number, and its weight.
struct Croisee {
    int categorie;
    int serie;
    double poids;
};

// Turns sums held by label number back into totals by label. `sommes` needs an entry for each
// text, and a label whose sum is 0 is still passed on, which is how a month without rows reaches
// the cross table.
Totaux totaux_par_numero(const QStringList& textes, const std::vector<double>& sommes) {
    Totaux t;
    for (qsizetype i = 0; i < textes.size(); ++i) t.ajouter(textes[i], sommes[static_cast<std::size_t>(i)]);
    return t;
}

// The cross table of read rows: the categories kept (largest first, or by `ordre`) and one
// stack per kept series, "Autres" last for the series that did not fit.
void croiser(const std::vector<Croisee>& lues, const QStringList& textes_categories, const QStringList& textes_series,
             int maximum, int series_max, const Ordre& ordre, QStringList& categories, std::vector<Serie>& barres) {
    // Both totals cover all the rows read. A series is therefore ranked on its whole weight,
    // including what it has in categories that are dropped just below.
    std::vector<double> par_categorie(static_cast<std::size_t>(textes_categories.size()), 0.0);
    std::vector<double> par_serie(static_cast<std::size_t>(textes_series.size()), 0.0);
    for (const Croisee& c : lues) {
        par_categorie[static_cast<std::size_t>(c.categorie)] += c.poids;
        par_serie[static_cast<std::size_t>(c.serie)] += c.poids;
    }
    categories =
        _garder_les_premiers(totaux_par_numero(textes_categories, par_categorie), std::min(maximum, MAX_BARRES));
    // `ordre` only rearranges the categories already chosen by size and does not change which ones
    // are kept. The stable sort leaves categories with equal keys in the order they had before.
    if (ordre) {
        std::vector<std::pair<double, QString>> cles;
        cles.reserve(static_cast<std::size_t>(categories.size()));
        for (const QString& c : categories) cles.emplace_back(ordre(c), c);
        std::stable_sort(cles.begin(), cles.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        categories.clear();
        for (const auto& [cle, c] : cles) categories << c;
    }
    QStringList noms = _garder_les_premiers(totaux_par_numero(textes_series, par_serie), series_max);
    // Some series did not fit, so room is made for "Autres" within series_max. With 8 series and a
    // maximum of 6, the sixth is removed: five keep their own stack, and the sixth, seventh and
    // eighth are summed together. With a maximum of 0 there is nothing to remove and a single
    // "Autres" stack takes everything.
    if (textes_series.size() > noms.size()) {
        if (noms.size() >= series_max && !noms.isEmpty()) noms.removeLast();
        noms << AUTRES;
    }
    // Position of each category number among the kept ones, stack of each series number.
    std::vector<int> rang(static_cast<std::size_t>(textes_categories.size()), -1);
    // A category that was not kept stays at -1. If C and A are kept, in that order, out of A, B
    // and C, `rang` holds 1, -1, 0.
    for (qsizetype i = 0; i < categories.size(); ++i)
        rang[static_cast<std::size_t>(textes_categories.indexOf(categories[i]))] = static_cast<int>(i);
    barres.clear();
    int autres = -1;
    QHash<QString, int> place;
    // Each stack starts with a 0 for each kept category, so all the stacks have the same length as
    // `categories` even where a series has no row.
    for (const QString& nom : noms) {
        place.insert(nom, static_cast<int>(barres.size()));
        barres.push_back(Serie{nom, std::vector<double>(static_cast<std::size_t>(categories.size()), 0.0), QString()});
    }
    if (const auto a = place.constFind(AUTRES); a != place.cend()) autres = *a;
    // Stacks default to "Autres", so a series that was not kept lands there without a test of its
    // own. When all the series fit, the default is -1 and each one gets its own stack below.
    std::vector<int> pile(static_cast<std::size_t>(textes_series.size()), autres);
    for (qsizetype i = 0; i < textes_series.size(); ++i)
        // A series named "Autres" by the rows themselves stays its own stack when it was kept.
        if (const auto p = place.constFind(textes_series[i]); p != place.cend()) pile[static_cast<std::size_t>(i)] = *p;
    for (const Croisee& c : lues) {
        const int r = rang[static_cast<std::size_t>(c.categorie)];
        const int p = pile[static_cast<std::size_t>(c.serie)];
        // Rows of a dropped category add to no stack, since "Autres" gathers series and not
        // categories.
        if (r < 0 || p < 0) continue;
        barres[static_cast<std::size_t>(p)].valeurs[static_cast<std::size_t>(r)] += c.poids;
    }
}

// The stacks of a day or week window: the six largest series of the rows whose period is in
// the window, the others counted nowhere.
void empiler_six(const Lignes& lignes, const std::function<std::optional<qsizetype>(const Json&)>& position,
                 qsizetype periodes, const std::string& cle_serie, const std::string& cle_valeur,
                 std::vector<Serie>& barres) {
    // The position is kept with the row so that the date is read once, although the rows are gone
    // through twice: first to rank the series, then to fill the stacks.
    struct Lue {
        qsizetype position;
        int serie;
        double poids;
    };
    std::vector<Lue> lues;
    Etiquettes series_lues;
    std::vector<double> sommes;
    for (const Json& l : lignes) {
        const auto p = position(l);
        // Rows outside the window leave before they are summed, so the six series are the largest
        // of the period shown and not of the whole list.
        if (!p) continue;
        Lue lue{*p, series_lues.numero(lire(l, cle_serie)), poids(l, cle_valeur)};
        // A new series number is at most one past the last, so the sums grow along with the labels
        // and end with one entry for each.
        if (static_cast<std::size_t>(lue.serie) >= sommes.size())
            sommes.resize(static_cast<std::size_t>(lue.serie) + 1, 0.0);
        sommes[static_cast<std::size_t>(lue.serie)] += lue.poids;
        lues.push_back(lue);
    }
    const QStringList noms = _garder_les_premiers(totaux_par_numero(series_lues.textes(), sommes), 6);
    // -1 marks a series outside the six. Unlike the cross table there is no "Autres" stack here,
    // so the height of a bar can be less than the total of its period.
    std::vector<int> pile(sommes.size(), -1);
    barres.clear();
    for (const QString& nom : noms) {
        pile[static_cast<std::size_t>(series_lues.textes().indexOf(nom))] = static_cast<int>(barres.size());
        barres.push_back(Serie{nom, std::vector<double>(static_cast<std::size_t>(periodes), 0.0), QString()});
    }
    for (const Lue& l : lues) {
        const int p = pile[static_cast<std::size_t>(l.serie)];
        if (p >= 0) barres[static_cast<std::size_t>(p)].valeurs[static_cast<std::size_t>(l.position)] += l.poids;
    }
}

// The label of the period a row falls in, or none.
Classeur classeur_de_position(std::function<std::optional<qsizetype>(const Json&)> position, QStringList libelles) {
    // `position` must return an index below the number of labels, as no check is made here. Both
    // window functions ensure it by rejecting dates outside their n periods. The captures are held
    // by value because the classifier outlives the call that builds it.
    return
        [position = std::move(position), libelles = std::move(libelles)](const Json& ligne) -> std::optional<QString> {
            const auto p = position(ligne);
            if (!p) return std::nullopt;
            return libelles[*p];
        };
}

// Gives the row's own series label even when that series was summed into "Autres" or left out of
// the stacks, so the result may match no stack name.
Classeur classeur_de_serie(const QString& cle_serie) {
    return [cle = cle8(cle_serie)](const Json& ligne) -> std::optional<QString> { return _texte(lire(ligne, cle)); };
}

}  // namespace

// ---- counts per month, day and weekday ----

Couples par_mois(const Lignes& lignes, const QString& cle_date, const QString& cle_valeur, int mois,
                 std::optional<QDate> aujourdhui) {
    // The window is cut to MAX_BARRES months, and a count of zero or less gives an empty result
    // before any window is built.
    const int n = std::min(mois, MAX_BARRES);
    if (n <= 0) return {};
    const auto fenetre = _mois_glissants(n, aujourd_hui(aujourdhui));
    QHash<int, std::size_t> rang;
    Couples paires;
    for (const auto& [a, m] : fenetre) {
        // The rank is taken before the month is appended, so it is that month's index in `paires`.
        // Months are all entered at 0 first, which keeps those without rows on the chart and fixes
        // the order of the result.
        rang.insert(cle_mois(a, m), paires.size());
        paires.emplace_back(libelle_mois(a, m), 0.0);
    }
    const std::string date = cle8(cle_date), valeur = cle8(cle_valeur);
    for (const Json& l : lignes) {
        const auto jour = _date_de(lire(l, date));
        if (!jour) continue;
        // The key holds year and month together, so the same month of another year is not mixed
        // in. A date outside the window finds no rank and is not counted.
        const auto r = rang.constFind(cle_mois(jour->year(), jour->month()));
        if (r != rang.cend()) paires[*r].second += poids(l, valeur);
    }
    return paires;
}

Couples par_jour(const Lignes& lignes, const QString& cle_date, int jours, std::optional<QDate> aujourdhui) {
    const int n = std::min(jours, MAX_BARRES);
    if (n <= 0) return {};
    const QDate fin = aujourd_hui(aujourdhui);
    // The reference day is itself counted, hence n - 1: for 14 days the window starts 13 days
    // before it.
    const QDate premier = fin.addDays(-(n - 1));
    Couples paires;
    for (int i = 0; i < n; ++i) paires.emplace_back(libelle_jour(premier.addDays(i)), 0.0);
    const std::string date = cle8(cle_date);
    for (const Json& l : lignes) {
        const auto jour = _date_de(lire(l, date));
        // This test must come before the index below: it holds daysTo between 0 and n - 1. Rows
        // dated after the reference day are left out too.
        if (!jour || *jour < premier || *jour > fin) continue;
        paires[static_cast<std::size_t>(premier.daysTo(*jour))].second += 1.0;
    }
    return paires;
}

// There is no date window here: each row with a readable date counts, whatever its year.
Couples par_jour_de_semaine(const Lignes& lignes, const QString& cle_date, const QString& cle_valeur) {
    double totaux[7] = {};
    const std::string date = cle8(cle_date), valeur = cle8(cle_valeur);
    for (const Json& l : lignes) {
        const auto jour = _date_de(lire(l, date));
        // Qt numbers the days from 1 for Monday to 7 for Sunday, so Monday goes to index 0 and
        // Sunday to index 6.
        if (jour) totaux[jour->dayOfWeek() - 1] += poids(l, valeur);
    }
    Couples paires;
    // Sunday gets a bar only when its total is not zero, while Monday to Saturday are shown even
    // when empty.
    const int n = totaux[6] != 0.0 ? 7 : 6;
    for (int i = 0; i < n; ++i) paires.emplace_back(JOURS_COURTS[i], totaux[i]);
    return paires;
}

// ---- stacked series ----

Donnees par_mois_empile(const Lignes& lignes, const QString& cle_date, const QString& cle_serie,
                        const QString& cle_valeur, int mois, std::optional<QDate> aujourdhui, int series_max) {
    return interne::par_mois_empile_si(nullptr, lignes, cle_date, cle_serie, cle_valeur, mois, aujourdhui, series_max);
}

// Counts the rows by month number, lets croiser choose the series and sum the stacks, then puts
// the months back in calendar order, since croiser returns them by size. A null `garder` lets all
// the rows through.
Donnees interne::par_mois_empile_si(Garde garder, const Lignes& lignes, const QString& cle_date,
                                    const QString& cle_serie, const QString& cle_valeur, int mois,
                                    std::optional<QDate> aujourdhui, int series_max) {
    const auto fenetre = _mois_glissants(std::min(mois, MAX_BARRES), aujourd_hui(aujourdhui));
    auto rang = std::make_shared<QHash<int, qsizetype>>();
    Donnees d;
    for (const auto& [a, m] : fenetre) {
        rang->insert(cle_mois(a, m), d.libelles.size());
        d.libelles << libelle_mois(a, m);
    }
    const std::string date = cle8(cle_date), serie = cle8(cle_serie), valeur = cle8(cle_valeur);
    // The rows of the window read once, each under its month's number: the cross table counts
    // them as it would copies carrying their month's label.
    std::vector<Croisee> lues;
    Etiquettes series_lues;
    for (const Json& l : lignes) {
        if (garder && !garder(l)) continue;
        const auto jour = _date_de(lire(l, date));
        if (!jour) continue;
        const auto r = rang->constFind(cle_mois(jour->year(), jour->month()));
        if (r == rang->cend()) continue;
        // The month's rank serves directly as its category number, because d.libelles is what
        // croiser receives as the category texts. The two must stay in the same order.
        lues.push_back(Croisee{static_cast<int>(*r), series_lues.numero(lire(l, serie)), poids(l, valeur)});
    }
    QStringList categories;
    std::vector<Serie> croisees;
    // The window was cut to MAX_BARRES months, so passing the same limit here leaves room for all
    // of them.
    croiser(lues, d.libelles, series_lues.textes(), MAX_BARRES, series_max, {}, categories, croisees);
    // Back to calendar order.
    QHash<QString, qsizetype> place;
    for (qsizetype i = 0; i < categories.size(); ++i) place.insert(categories[i], i);
    for (Serie& s : croisees) {
        // If January, February and March total 2, 9 and 5 in a single series, croiser returns
        // February, March, January with 9, 5, 2, and this loop rewrites the stack as 2, 9, 5. A
        // month missing from the categories keeps 0.
        std::vector<double> calendrier(static_cast<std::size_t>(d.libelles.size()), 0.0);
        for (qsizetype i = 0; i < d.libelles.size(); ++i) {
            const auto p = place.constFind(d.libelles[i]);
            if (p != place.cend()) calendrier[static_cast<std::size_t>(i)] = s.valeurs[static_cast<std::size_t>(*p)];
        }
        s.valeurs = std::move(calendrier);
    }
    d.barres = std::move(croisees);
    const QStringList libelles = d.libelles;
    // The classifier looks only at the date: `garder` is not asked, so a row it turned away still
    // gets the label of its month.
    d.classer = [rang, libelles, date](const Json& ligne) -> std::optional<QString> {
        const auto jour = _date_de(lire(ligne, date));
        if (!jour) return std::nullopt;
        const auto r = rang->constFind(cle_mois(jour->year(), jour->month()));
        if (r == rang->cend()) return std::nullopt;
        return libelles[*r];
    };
    d.classer_serie = classeur_de_serie(cle_serie);
    return d;
}

Donnees par_semaine_empile(const Lignes& lignes, const QString& cle_date, const QString& cle_serie, int semaines,
                           std::optional<QDate> aujourdhui, const QString& cle_valeur) {
    // A negative count becomes 0, because n is later used as the length of each stack.
    const int n = std::max(0, std::min(semaines, MAX_BARRES));
    // The last week is the one holding the reference day. With 12 weeks, the first Monday lies 77
    // days before that week's Monday.
    const QDate premier = _lundi(aujourd_hui(aujourdhui)).addDays(-7LL * (n - 1));
    Donnees d;
    for (int i = 0; i < n; ++i) d.libelles << libelle_jour(premier.addDays(7LL * i));
    const std::string date = cle8(cle_date);
    const QStringList libelles = d.libelles;
    auto position = [premier, n, date](const Json& ligne) -> std::optional<qsizetype> {
        const auto jour = _date_de(lire(ligne, date));
        if (!jour || n <= 0) return std::nullopt;
        // The row's day is brought back to its Monday before measuring, so any day of a week gives
        // the same distance. A Thursday in the third week measures 14 days and gives position 2.
        // Days later than the reference day still count if they fall in its week.
        const qint64 ecart = premier.daysTo(_lundi(*jour));
        // Weeks before the window give a negative distance and must be refused here, since the
        // position is used as a vector index.
        if (ecart < 0 || ecart % 7 != 0 || ecart / 7 >= n) return std::nullopt;
        return static_cast<qsizetype>(ecart / 7);
    };
    empiler_six(lignes, position, n, cle8(cle_serie), cle8(cle_valeur), d.barres);
    d.classer = classeur_de_position(position, libelles);
    d.classer_serie = classeur_de_serie(cle_serie);
    return d;
}

Donnees par_jour_empile(const Lignes& lignes, const QString& cle_date, const QString& cle_serie, int jours,
                        std::optional<QDate> aujourdhui, const QString& cle_valeur) {
    const int n = std::max(0, std::min(jours, MAX_BARRES));
    const QDate fin = aujourd_hui(aujourdhui);
    const QDate premier = fin.addDays(-(n - 1));
    Donnees d;
    for (int i = 0; i < n; ++i) d.libelles << libelle_jour(premier.addDays(i));
    const std::string date = cle8(cle_date);
    const QStringList libelles = d.libelles;
    // Both ends of the window are included, so the position runs from 0 for the first day to n - 1
    // for the reference day. The same function fills the stacks and classes the rows, which keeps
    // the two in agreement.
    auto position = [premier, fin, n, date](const Json& ligne) -> std::optional<qsizetype> {
        const auto jour = _date_de(lire(ligne, date));
        if (!jour || n <= 0 || *jour < premier || *jour > fin) return std::nullopt;
        return static_cast<qsizetype>(premier.daysTo(*jour));
    };
    empiler_six(lignes, position, n, cle8(cle_serie), cle8(cle_valeur), d.barres);
    d.classer = classeur_de_position(position, libelles);
    d.classer_serie = classeur_de_serie(cle_serie);
    return d;
}

// ---- distributions ----

Totaux _totaux(const Lignes& lignes, const QString& cle, const QString& cle_valeur) {
    Totaux totaux;
    const std::string c = cle8(cle), v = cle8(cle_valeur);
    for (const Json& l : lignes) totaux.ajouter(_texte(lire(l, c)), poids(l, v));
    return totaux;
}

Couples repartition(const Lignes& lignes, const QString& cle, const QString& cle_valeur, int maximum) {
    Totaux totaux;
    const std::string c = cle8(cle), v = cle8(cle_valeur);
    for (const Json& l : lignes) {
        const Json& valeur = lire(l, c);
        // An empty value is counted under the dash. A classifier written for this distribution has
        // to apply the same rule to find the label again, as par_statut does.
        totaux.ajouter(valeurs::vide(valeur) ? TIRET : valeurs::texte(valeur), poids(l, v));
    }
    Couples paires = totaux.entrees();
    std::stable_sort(paires.begin(), paires.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    // The maximum is raised to 0 before the cast, as a negative number would become a huge
    // unsigned size and nothing would be cut. Labels past the limit are dropped without an
    // "Autres" bar.
    const auto n = static_cast<std::size_t>(std::max(0, std::min(maximum, MAX_BARRES)));
    if (paires.size() > n) paires.resize(n);
    return paires;
}

Donnees repartition_bornee(const Lignes& lignes, const QString& cle, const QString& cle_valeur, int maximum,
                           const QString& nom, const QString& ton, const QString& unite) {
    return interne::repartition_bornee_si(nullptr, lignes, cle, cle_valeur, maximum, nom, ton, unite);
}

// Sums by label, then chooses between two ways of cutting: gather the small labels in one last
// bar, or show only the largest ones when that bar would outgrow the first.
Donnees interne::repartition_bornee_si(Garde garder, const Lignes& lignes, const QString& cle,
                                       const QString& cle_valeur, int maximum, const QString& nom, const QString& ton,
                                       const QString& unite) {
    Totaux totaux;
    if (!garder) {
        totaux = _totaux(lignes, cle, cle_valeur);
    } else {
        // The labels of the rows that count, each text read once by its bytes.
        Etiquettes etiquettes;
        std::vector<double> sommes;
        const std::string c = cle8(cle), v = cle8(cle_valeur);
        for (const Json& l : lignes) {
            if (!garder(l)) continue;
            const auto n = static_cast<std::size_t>(etiquettes.numero(lire(l, c)));
            if (n >= sommes.size()) sommes.resize(n + 1, 0.0);
            sommes[n] += poids(l, v);
        }
        totaux = totaux_par_numero(etiquettes.textes(), sommes);
    }
    const auto ordre = ordre_par_total(totaux.entrees());
    const Couples& e = totaux.entrees();
    Couples barres;
    QString reste;
    // At least one bar is allowed, which also keeps max - 1 below from wrapping around.
    const auto max = static_cast<std::size_t>(std::max(1, maximum));
    if (ordre.size() <= max) {
        for (std::size_t i : ordre) barres.push_back(e[i]);
    } else {
        double total_reste = 0.0;
        // The remainder starts at max - 1 because its own bar takes one of the places. With a
        // maximum of 4 and totals 10, 4, 3, 2, 1, 1 it is 2 + 1 + 1 = 4, so the bars are 10, 4, 3
        // and "Autres (3)" at 4.
        for (std::size_t k = max - 1; k < ordre.size(); ++k) total_reste += e[ordre[k]].second;
        if (total_reste <= e[ordre.front()].second) {
            for (std::size_t k = 0; k + 1 < max; ++k) barres.push_back(e[ordre[k]]);
            reste = AUTRES + QStringLiteral(" (") + QString::number(ordre.size() - (max - 1)) + QLatin1Char(')');
            barres.emplace_back(reste, total_reste);
        } else {
            // The remainder would be taller than the largest label, so all the places go to real
            // labels. With a maximum of 4 and totals 5, 5, 4, 4, 4, 4 it would be 12 against 5:
            // the first four are shown and the last two have no bar.
            for (std::size_t k = 0; k < max; ++k) barres.push_back(e[ordre[k]]);
        }
    }
    auto gardes = std::make_shared<QSet<QString>>();
    for (const auto& [libelle, total] : barres)
        if (reste.isEmpty() || libelle != reste) gardes->insert(libelle);
    Donnees d = en_donnees(barres, nom, ton, unite);
    d.classer = [gardes, reste, c = cle8(cle)](const Json& ligne) -> std::optional<QString> {
        QString t = _texte(lire(ligne, c));
        if (gardes->contains(t)) return t;
        // With a remainder bar, any label without its own bar is sent there, even one that
        // `garder` kept out of the sums. bornee_sur in the catalogue wraps this classifier to give
        // such rows none.
        if (!reste.isEmpty()) return reste;
        return std::nullopt;
    };
    return d;
}

// Draws one bar group for each label of `cle` and one series for each entry of valeurs_, so a
// single row can add to several series at once.
Donnees sommes_par(const Lignes& lignes, const QString& cle, const std::vector<CleSomme>& valeurs_, int maximum) {
    const std::string c = cle8(cle);
    std::vector<std::string> cles;
    for (const CleSomme& v : valeurs_) cles.push_back(cle8(v.cle));
    QStringList libelles;
    std::vector<std::vector<double>> sommes;
    QHash<QString, std::size_t> index;
    for (const Json& l : lignes) {
        const QString libelle = _texte(lire(l, c));
        auto i = index.constFind(libelle);
        if (i == index.cend()) {
            // The index is read before the new line of sums is appended, so it points at that
            // line. libelles and sommes must grow together, as both are later read with the same
            // index.
            i = index.insert(libelle, sommes.size());
            libelles << libelle;
            sommes.emplace_back(cles.size(), 0.0);
        }
        for (std::size_t k = 0; k < cles.size(); ++k) sommes[*i][k] += _nombre(lire(l, cles[k]));
    }
    std::vector<std::size_t> ordre(sommes.size());
    std::vector<double> totaux(sommes.size(), 0.0);
    for (std::size_t i = 0; i < sommes.size(); ++i) {
        ordre[i] = i;
        // Labels are ranked on the sum of all their series: one with 3 absences and 2 late
        // arrivals ranks at 5, ahead of one with 4 absences and none.
        for (double s : sommes[i]) totaux[i] += s;
    }
    std::stable_sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t b) { return totaux[a] > totaux[b]; });
    const auto n = std::min(ordre.size(), static_cast<std::size_t>(std::max(0, std::min(maximum, MAX_BARRES))));
    Donnees d;
    auto gardes = std::make_shared<QSet<QString>>();
    for (std::size_t k = 0; k < n; ++k) {
        d.libelles << libelles[static_cast<qsizetype>(ordre[k])];
        gardes->insert(d.libelles.back());
    }
    for (std::size_t j = 0; j < valeurs_.size(); ++j) {
        Serie s{valeurs_[j].nom, {}, valeurs_[j].ton};
        // Values follow the same sorted order as d.libelles, so the k-th value of each series
        // belongs to the k-th label.
        for (std::size_t k = 0; k < n; ++k) s.valeurs.push_back(sommes[ordre[k]][j]);
        d.barres.push_back(std::move(s));
    }
    d.classer = [gardes, c](const Json& ligne) -> std::optional<QString> {
        QString t = _texte(lire(ligne, c));
        if (gardes->contains(t)) return t;
        return std::nullopt;
    };
    return d;
}

// ---- cross table ----

Donnees croise(const Lignes& lignes, const QString& cle, const QString& cle_serie, const QString& cle_valeur,
               int maximum, int series_max, Ordre ordre) {
    const std::string c = cle8(cle), s = cle8(cle_serie), v = cle8(cle_valeur);
    std::vector<Croisee> lues;
    lues.reserve(lignes.size());
    // Categories and series are numbered apart, so a label present in both columns does not
    // collide.
    Etiquettes categories, series_lues;
    for (const Json& l : lignes)
        lues.push_back(Croisee{categories.numero(lire(l, c)), series_lues.numero(lire(l, s)), poids(l, v)});
    Donnees d;
    croiser(lues, categories.textes(), series_lues.textes(), maximum, series_max, ordre, d.libelles, d.barres);
    auto gardees = std::make_shared<const QSet<QString>>(d.libelles.cbegin(), d.libelles.cend());
    // Rows of a category that was cut get none. Their series label is still given by the
    // classifier below.
    d.classer = [gardees, c](const Json& ligne) -> std::optional<QString> {
        QString t = _texte(lire(ligne, c));
        if (gardees->contains(t)) return t;
        return std::nullopt;
    };
    d.classer_serie = classeur_de_serie(cle_serie);
    return d;
}

}  // namespace series
