/*
 * Turns lists of JSON rows into the labels and values of charts. The functions read rows through
 * tolerant readers (`_date_de`, `_nombre`, `_texte`), which give no date, 0 or a dash where a
 * value is missing, then add up weights per label or period, order the result and cut it to a
 * maximum. Many of the `Donnees` built here also carry `classer` and `classer_serie`, closures
 * that tell from a row which label or series it belongs to; they have to follow the same rules as
 * the sums. Time windows take an optional `aujourdhui`, the current date by default. A registry at
 * the end keeps series functions by name.
 */
#include "series.h"

#include "grand_livre.h"
#include "monnaie.h"
#include "valeurs.h"

#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace series {

// Monday is 0, the same numbering as `dayOfWeek() - 1`, and indexes the hours per weekday in
// `heures_prevues_faites`. The keys are in lower case because the lookup lowers the row's text
// first.
const QHash<QString, int> JOURS_SEMAINE = {
    {QStringLiteral("lundi"), 0}, {QStringLiteral("mardi"), 1},    {QStringLiteral("mercredi"), 2},
    {QStringLiteral("jeudi"), 3}, {QStringLiteral("vendredi"), 4}, {QStringLiteral("samedi"), 5},
    {QStringLiteral("dimanche"), 6},
};

// `_tons_des_statuts` applies these tones only when it finds one for each label of a chart, so a
// status label missing from this list leaves its whole chart without tones.
const std::vector<std::pair<QString, QString>> TONS_STATUT = {
    {QStringLiteral("Validée"), QStringLiteral("ok")},
    {QStringLiteral("Rejetée"), QStringLiteral("erreur")},
    {QStringLiteral("Terminée"), QStringLiteral("accent")},
    {QStringLiteral("En cours"), QStringLiteral("faible")},
    {QStringLiteral("Payé"), QStringLiteral("ok")},
    {QStringLiteral("Annulé"), QStringLiteral("erreur")},
    {QStringLiteral("Accepté"), QStringLiteral("ok")},
    {QStringLiteral("Refusé"), QStringLiteral("erreur")},
    {QStringLiteral("En attente"), QStringLiteral("alerte")},
    {QStringLiteral("Absence"), QStringLiteral("erreur")},
    {QStringLiteral("Retard"), QStringLiteral("alerte")},
    {QStringLiteral("Justifiée"), QStringLiteral("ok")},
    {QStringLiteral("Non justifiée"), QStringLiteral("erreur")},
    {QStringLiteral("Justificatif en attente"), QStringLiteral("alerte")},
};

namespace {

// Stands for a missing label, so rows without a value form a group of their own instead of
// disappearing.
const QString TIRET = QStringLiteral("—");

// Keys are converted once, before the loops, rather than for each row read.
std::string cle8(const QString& cle) { return json::utf8(cle); }

const Json& lire(const Json& ligne, const std::string& cle) { return valeurs::champ(ligne, cle); }

// What a row weighs: 1 when rows are counted (no value key), else its value read as a number.
double poids(const Json& ligne, const std::string& cle_valeur) {
    return cle_valeur.empty() ? 1.0 : _nombre(lire(ligne, cle_valeur));
}

// A label or a name in a tab-separated line: a tab or a line break inside would shift every
// later cell or start a false line.
QString cellule(QString texte) {
    for (QChar& c : texte)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QLatin1Char(' ');
    return texte;
}

// False for NaN and the infinities, which therefore do not reach `ecrire_entier`.
bool entier(double x) { return std::isfinite(x) && x == std::trunc(x); }

// A whole number with all its digits, no sign on zero.
QString ecrire_entier(double x) {
    // Also catches -0.0, which std::to_chars would write with its sign.
    if (x == 0.0) return QStringLiteral("0");
    // The largest finite double has 309 digits before the point, so sign and digits fit.
    char tampon[512];
    const auto r = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::fixed, 0);
    return QString::fromLatin1(tampon, r.ptr - tampon);
}

// 12 is written "12" and 12.5 is written "12.50", with a point whatever the locale, since
// std::to_chars does not consult it.
QString nombre_tsv(double x) {
    if (entier(x)) return ecrire_entier(x);
    // Two decimals of the exact stored value, an exact tie to the even digit.
    char tampon[512];
    const auto r = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::fixed, 2);
    return QString::fromLatin1(tampon, r.ptr - tampon);
}

using valeurs::date_iso;

// The local day of an instant given in seconds since 1970, with the zone's rules at that instant.
std::optional<QDate> jour_local(std::time_t secondes) {
    std::tm local{};
    // The C structure counts years from 1900 and months from 0, hence the two corrections on the
    // next line.
    if (::localtime_r(&secondes, &local) == nullptr) return std::nullopt;
    return QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::optional<QDate> jour_d_un_instant(std::string_view t) {
    const auto h = valeurs::horodatage(t);
    if (!h) return std::nullopt;
    // With an offset the day can change: 23:30 UTC on 31 March is already 1 April in a zone one
    // hour ahead. A text without offset has no such shift to undo.
    if (!h->decalage) return h->date;  // local time already: the day as written
    return jour_local(static_cast<std::time_t>(h->secondes_unix()));
}

std::optional<QDate> date_de_texte(std::string_view t) {
    // A date with a time has its separator at index 10, after "2024-03-05". When the whole does
    // not read as an instant, the first ten characters are still tried alone, so an odd time does
    // not lose the day.
    if (t.size() > 10 && (t[10] == 'T' || t[10] == ' '))
        if (const auto jour = jour_d_un_instant(t)) return jour;
    return date_iso(t.substr(0, std::min<std::size_t>(10, t.size())));
}

// A decimal number written with a point: an optional sign, digits with at most one point, an
// optional exponent, blanks around ignored; nothing else (no comma, no group spaces, no unit,
// no words for infinity).
std::optional<double> nombre_de_texte(const std::string& brut) {
    const auto ascii_plein = [](char c) { return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F; };
    // Blanks around are rare: the Unicode trimming only when an end is not a plain character.
    const bool net = !brut.empty() && ascii_plein(brut.front()) && ascii_plein(brut.back());
    const std::string t = net ? brut : json::utf8(valeurs::sans_blancs(json::qstring(brut)));
    // The text is scanned by hand before std::from_chars, which would accept "inf" and "nan" and
    // would stop quietly after the "1" of "1e".
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    // std::from_chars takes a leading minus but no plus, so "+3.5" is handed over from its second
    // character.
    const std::size_t debut_nombre = (!t.empty() && t[0] == '+') ? 1 : 0;
    std::size_t chiffres_vus = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9') ++chiffres_vus;
        else if (t[i] == '.' && !point) point = true;
        else break;
    }
    // A sign or a point alone is no number, while "5." and ".5" pass with their one digit.
    if (chiffres_vus == 0) return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t exp = 0;
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) ++exp;
        if (exp == 0) return std::nullopt;
    }
    // Whatever follows the number refuses it whole: "12,5" stops at the comma and gives none, not
    // 12.
    if (i != t.size()) return std::nullopt;
    double x = 0.0;
    const auto r = std::from_chars(t.data() + debut_nombre, t.data() + t.size(), x);
    // A form that is right can still be out of range: "1e999" is refused here rather than becoming
    // an infinity that would spoil each sum it enters.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(x)) return std::nullopt;
    return x;
}

// A number that may be missing (absent, null, "") or unreadable, as marks and scales are read:
// none when missing, and `illisible` set when it does not read.
struct NombreLu {
    std::optional<double> valeur;
    bool illisible = false;
};

// Unlike `_nombre`, keeps a missing value apart from 0, since a mark not entered must not pull an
// average down. Null and "" are missing; a text of blanks is unreadable, as is an object or a
// list.
NombreLu nombre_lu(const Json& v) {
    if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) return {};
    if (v.is_boolean()) return {v.get<bool>() ? 1.0 : 0.0, false};
    if (v.is_number()) return {v.get<double>(), false};
    if (v.is_string()) {
        if (const auto x = nombre_de_texte(v.get_ref<const std::string&>())) return {*x, false};
    }
    return {std::nullopt, true};
}

QString texte_plein(const Json& v) { return valeurs::texte_ou_vide(v); }

QString libelle_jour(const QDate& d) {
    // 5 March is written "05/03", without the year.
    return QStringLiteral("%1/%2").arg(d.day(), 2, 10, QLatin1Char('0')).arg(d.month(), 2, 10, QLatin1Char('0'));
}

QDate aujourd_hui(std::optional<QDate> aujourdhui) { return aujourdhui ? *aujourdhui : QDate::currentDate(); }

// Indices of `totaux` ordered by decreasing total, equal totals by label (code points).
std::vector<std::size_t> ordre_par_total(const Couples& entrees) {
    std::vector<std::size_t> ordre(entrees.size());
    for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = i;
    // The labels of a `Totaux` are distinct, so the comparison by label leaves no two entries
    // equal and the order is fully determined, though std::sort is not stable.
    std::sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t b) {
        if (entrees[a].second != entrees[b].second) return entrees[a].second > entrees[b].second;
        return valeurs::comparer(entrees[a].first, entrees[b].first) < 0;
    });
    return ordre;
}

// One number per month, consecutive across the turn of the year: December 2023 is 24287 and
// January 2024 is 24288. Keys can therefore be compared to tell which month comes first.
int cle_mois(int annee, int mois) { return annee * 12 + (mois - 1); }

// Labels of one key, each given a number on first sight. A chart reads the same few labels
// on a hundred thousand rows: a text value is looked up by its bytes, and only a label not
// seen yet is written as text.
class Etiquettes {
public:
    // Numbers run from 0 in order of first sight and are the positions in `textes()`, so callers
    // use them directly as indices into arrays of sums.
    int numero(const Json& valeur) {
        if (valeur.is_string()) {
            const std::string& octets = valeur.get_ref<const std::string&>();
            if (const auto i = par_octets_.find(octets); i != par_octets_.end()) return i->second;
            const int n = numero_du_texte(_texte(valeur));
            // Several byte forms may lead to one number: "" is remembered here under the number of
            // the dash, the one a null also receives through its text.
            par_octets_.emplace(octets, n);
            return n;
        }
        return numero_du_texte(_texte(valeur));
    }
    const QStringList& textes() const { return textes_; }

private:
    int numero_du_texte(const QString& texte) {
        const auto i = par_texte_.constFind(texte);
        if (i != par_texte_.cend()) return *i;
        // Taken before the text is appended, so the number is the place the text is about to
        // occupy.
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

Totaux totaux_par_numero(const QStringList& textes, const std::vector<double>& sommes) {
    Totaux t;
    // `sommes` must have an entry for each text, under the same number.
    for (qsizetype i = 0; i < textes.size(); ++i) t.ajouter(textes[i], sommes[static_cast<std::size_t>(i)]);
    return t;
}

// The cross table of read rows: the categories kept (largest first, or by `ordre`) and one
// stack per kept series, "Autres" last for the series that did not fit.
void croiser(const std::vector<Croisee>& lues, const QStringList& textes_categories, const QStringList& textes_series,
             int maximum, int series_max, const Ordre& ordre, QStringList& categories, std::vector<Serie>& barres) {
    // Two passes over the rows: the first totals each category and each series to choose which
    // ones are kept, the second puts each weight in its cell. The texts must cover the numbers
    // found in `lues`.
    std::vector<double> par_categorie(static_cast<std::size_t>(textes_categories.size()), 0.0);
    std::vector<double> par_serie(static_cast<std::size_t>(textes_series.size()), 0.0);
    for (const Croisee& c : lues) {
        par_categorie[static_cast<std::size_t>(c.categorie)] += c.poids;
        par_serie[static_cast<std::size_t>(c.serie)] += c.poids;
    }
    // The choice is made on totals even when `ordre` is given; `ordre` then merely rearranges the
    // categories kept.
    categories = _garder_les_premiers(totaux_par_numero(textes_categories, par_categorie), std::min(maximum, MAX_BARRES));
    if (ordre) {
        std::vector<std::pair<double, QString>> cles;
        cles.reserve(static_cast<std::size_t>(categories.size()));
        for (const QString& c : categories) cles.emplace_back(ordre(c), c);
        // Stable, so that categories of equal rank under `ordre` stay from the largest to the
        // smallest.
        std::stable_sort(cles.begin(), cles.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        categories.clear();
        for (const auto& [cle, c] : cles) categories << c;
    }
    QStringList noms = _garder_les_premiers(totaux_par_numero(textes_series, par_serie), series_max);
    // The remainder takes one of the `series_max` places. With eight series and a maximum of six,
    // six are kept first, the smallest of them gives way, and five named stacks plus AUTRES are
    // drawn. With a maximum of 0, a single AUTRES stack takes the lot.
    if (textes_series.size() > noms.size()) {
        if (noms.size() >= series_max && !noms.isEmpty()) noms.removeLast();
        noms << AUTRES;
    }
    // Position of each category number among the kept ones, stack of each series number.
    std::vector<int> rang(static_cast<std::size_t>(textes_categories.size()), -1);
    // The kept names come from `textes_categories`, so `indexOf` finds them; the other categories
    // stay at -1.
    for (qsizetype i = 0; i < categories.size(); ++i)
        rang[static_cast<std::size_t>(textes_categories.indexOf(categories[i]))] = static_cast<int>(i);
    barres.clear();
    // Stays at -1 when no stack bears that name, which is the case when the series all fitted.
    int autres = -1;
    QHash<QString, int> place;
    for (const QString& nom : noms) {
        place.insert(nom, static_cast<int>(barres.size()));
        barres.push_back(Serie{nom, std::vector<double>(static_cast<std::size_t>(categories.size()), 0.0), QString()});
    }
    if (const auto a = place.constFind(AUTRES); a != place.cend()) autres = *a;
    // Each series starts out in the AUTRES stack, and those that were kept are then moved to their
    // own.
    std::vector<int> pile(static_cast<std::size_t>(textes_series.size()), autres);
    for (qsizetype i = 0; i < textes_series.size(); ++i)
        // A series named "Autres" by the rows themselves stays its own stack when it was kept.
        if (const auto p = place.constFind(textes_series[i]); p != place.cend()) pile[static_cast<std::size_t>(i)] = *p;
    for (const Croisee& c : lues) {
        const int r = rang[static_cast<std::size_t>(c.categorie)];
        const int p = pile[static_cast<std::size_t>(c.serie)];
        // A row of a category that was not kept is left out of the stacks, although its weight did
        // count in the choice of the series.
        if (r < 0 || p < 0) continue;
        barres[static_cast<std::size_t>(p)].valeurs[static_cast<std::size_t>(r)] += c.poids;
    }
}

// The stacks of a day or week window: the six largest series of the rows whose period is in
// the window, the others counted nowhere.
void empiler_six(const Lignes& lignes, const std::function<std::optional<qsizetype>(const Json&)>& position,
                 qsizetype periodes, const std::string& cle_serie, const std::string& cle_valeur,
                 std::vector<Serie>& barres) {
    struct Lue {
        qsizetype position;
        int serie;
        double poids;
    };
    // The rows in the window are kept aside because the six series cannot be chosen before the
    // last row has been added up.
    std::vector<Lue> lues;
    Etiquettes series_lues;
    std::vector<double> sommes;
    for (const Json& l : lignes) {
        const auto p = position(l);
        if (!p) continue;
        Lue lue{*p, series_lues.numero(lire(l, cle_serie)), poids(l, cle_valeur)};
        // Numbers come in sequence, so a label seen for the first time extends the sums by one
        // place.
        if (static_cast<std::size_t>(lue.serie) >= sommes.size()) sommes.resize(static_cast<std::size_t>(lue.serie) + 1, 0.0);
        sommes[static_cast<std::size_t>(lue.serie)] += lue.poids;
        lues.push_back(lue);
    }
    const QStringList noms = _garder_les_premiers(totaux_par_numero(series_lues.textes(), sommes), 6);
    // A series left at -1 is not among the six, and its rows are skipped in the last loop.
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
    // The closure outlives this call, so it takes over the position function and the labels
    // instead of referring to them.
    return [position = std::move(position), libelles = std::move(libelles)](const Json& ligne) -> std::optional<QString> {
        const auto p = position(ligne);
        if (!p) return std::nullopt;
        // `position` has to answer with an index within `libelles`; both are built from the same
        // window by the callers.
        return libelles[*p];
    };
}

Classeur classeur_de_serie(const QString& cle_serie) {
    // Answers with the row's own series label, whatever stack its weight went to: a row added
    // under AUTRES still gives its own name.
    return [cle = cle8(cle_serie)](const Json& ligne) -> std::optional<QString> { return _texte(lire(ligne, cle)); };
}

}  // namespace

// ---- the record ----

bool Donnees::vide() const {
    // Looks at values, not at labels: twelve months at 0 make an empty record, and one non-zero
    // point on a curve is enough for it not to be.
    for (const auto* liste : {&barres, &courbes})
        for (const Serie& s : *liste)
            for (double v : s.valeurs)
                if (v != 0.0) return false;
    return true;
}

Couples Donnees::couples() const {
    Couples paires;
    if (barres.empty()) return paires;
    const auto& v = barres.front().valeurs;
    // The shorter of the two lists decides, so a label without value, or a value without label, is
    // left out.
    const std::size_t n = std::min(static_cast<std::size_t>(libelles.size()), v.size());
    for (std::size_t i = 0; i < n; ++i) paires.emplace_back(libelles[static_cast<qsizetype>(i)], v[i]);
    return paires;
}

QString Donnees::tsv() const {
    // Columns are the bars, then the curves, in the order they are held. The first heading cell is
    // empty, above the labels.
    std::vector<const Serie*> colonnes;
    for (const Serie& s : barres) colonnes.push_back(&s);
    for (const Serie& s : courbes) colonnes.push_back(&s);
    QStringList lignes;
    QStringList entete{QString()};
    for (const Serie* s : colonnes) entete << cellule(s->nom);
    lignes << entete.join(QLatin1Char('\t'));
    for (qsizetype i = 0; i < libelles.size(); ++i) {
        QStringList cellules{cellule(libelles[i])};
        for (const Serie* s : colonnes) {
            const auto k = static_cast<std::size_t>(i);
            // A series shorter than the labels is filled up with 0, which keeps the cells of each
            // line under their headings.
            cellules << nombre_tsv(k < s->valeurs.size() ? s->valeurs[k] : 0.0);
        }
        lignes << cellules.join(QLatin1Char('\t'));
    }
    return lignes.join(QLatin1Char('\n'));
}

// ---- one-series records and tones ----

Donnees en_donnees(const Couples& couples, const QString& nom, const QString& ton, const QString& unite,
                   const QString& cle, Classeur classer) {
    Donnees d;
    Serie serie{nom, {}, ton};
    for (const auto& [libelle, valeur] : couples) {
        d.libelles << libelle;
        serie.valeurs.push_back(valeur);
    }
    d.barres.push_back(std::move(serie));
    d.unite = unite;
    // A classifier that is given wins over `cle`. With neither, `classer` stays unset, and a
    // caller such as `repartition_bornee` puts its own in afterwards.
    if (classer) {
        d.classer = std::move(classer);
    } else if (!cle.isEmpty()) {
        // Shared by the copies of the closure, so copying the record does not copy the set of
        // labels.
        auto connus = std::make_shared<const QSet<QString>>(d.libelles.cbegin(), d.libelles.cend());
        d.classer = [connus, cle = cle8(cle)](const Json& ligne) -> std::optional<QString> {
            QString t = _texte(lire(ligne, cle));
            if (connus->contains(t)) return t;
            return std::nullopt;
        };
    }
    return d;
}

Donnees& avec_les_tons(Donnees& donnees, const QHash<QString, QString>& tons) {
    // A series that `tons` does not name keeps the tone it had. The record is changed in place and
    // returned for chaining.
    for (Serie& s : donnees.barres) s.ton = tons.value(s.nom, s.ton);
    return donnees;
}

Donnees& _tons_des_statuts(Donnees& d) {
    QHash<QString, QString> table;
    for (const auto& [libelle, ton] : TONS_STATUT) table.insert(libelle, ton);
    QStringList tons;
    for (const QString& l : d.libelles) {
        const QString ton = table.value(l);
        // All or nothing: `tons` is matched to the labels by position, so a single label without
        // tone empties the list rather than shifting the tones after it.
        if (ton.isEmpty()) {
            tons.clear();
            break;
        }
        tons << ton;
    }
    d.tons = tons;
    return d;
}

// ---- readers and windows ----

std::optional<QDate> _date_de(const QDate& jour) {
    if (!jour.isValid()) return std::nullopt;
    return jour;
}

std::optional<QDate> _date_de(const QDateTime& instant) {
    if (!instant.isValid()) return std::nullopt;
    // An instant already in local time gives its day as it stands; any other is converted first,
    // as its day may differ here.
    if (instant.timeSpec() == Qt::LocalTime) return instant.date();
    return instant.toLocalTime().date();
}

std::optional<QDate> _date_de(const Json& valeur) {
    if (valeurs::vide(valeur)) return std::nullopt;
    if (valeur.is_string()) return date_de_texte(valeur.get_ref<const std::string&>());
    // A value that is not a text is read through its text form, by the same rules.
    return date_de_texte(json::utf8(valeurs::texte(valeur)));
}

// Reads an amount for a sum and does not fail: what is missing, unreadable or not a single value
// counts as 0. A text such as "12,5" therefore weighs nothing, because only the point is read as a
// decimal sign.
double _nombre(const Json& valeur) {
    if (valeurs::vide(valeur)) return 0.0;
    // False has already left as an empty value, so a boolean that gets here is true.
    if (valeur.is_boolean()) return 1.0;
    if (valeur.is_number()) return valeur.get<double>();
    if (!valeur.is_string()) return 0.0;
    return nombre_de_texte(valeur.get_ref<const std::string&>()).value_or(0.0);
}

// Null and the empty text share the dash; a text of blanks is kept as it is and makes a label of
// its own.
QString _texte(const Json& valeur) {
    if (valeur.is_null()) return TIRET;
    if (valeur.is_string()) {
        QString t = json::chaine(valeur);
        return t.isEmpty() ? TIRET : t;
    }
    return valeurs::texte(valeur);
}

Lignes sans_annules(const Lignes& lignes) {
    Lignes gardees;
    for (const Json& l : lignes) {
        if (!STATUTS_ANNULES.contains(valeurs::texte_ou_vide(l, "statut"))) gardees.push_back(l);
    }
    return gardees;
}

std::vector<CleMois> _mois_glissants(int mois, const QDate& aujourdhui) {
    // At least one month even for 0 or a negative count, so callers may take the first element
    // without testing.
    const int n = std::max(1, mois);
    std::vector<CleMois> cles;
    cles.reserve(static_cast<std::size_t>(n));
    int a = aujourdhui.year(), m = aujourdhui.month();
    // Walks back from the current month, then reverses: three months on 15 February 2024 give
    // December 2023, January 2024 and February 2024.
    for (int i = 0; i < n; ++i) {
        cles.emplace_back(a, m);
        if (--m == 0) {
            m = 12;
            --a;
        }
    }
    std::reverse(cles.begin(), cles.end());
    return cles;
}

QString libelle_mois(int annee, int mois) {
    // MOIS_COURTS is indexed from 0, and the year loses its first two digits: 2024 is shown as 24.
    return MOIS_COURTS.value(mois - 1) + QLatin1Char(' ') + QString::number(annee).mid(2);
}

// Qt numbers Monday 1 and Sunday 7, so a Sunday goes back six days, to the Monday of the week it
// ends.
QDate _lundi(const QDate& jour) { return jour.addDays(-(jour.dayOfWeek() - 1)); }

// `entrees_` keeps the labels in order of first sight, and `index_` gives each one's place in it;
// the two grow together, here.
void Totaux::ajouter(const QString& libelle, double valeur) {
    const auto i = index_.constFind(libelle);
    if (i != index_.cend()) {
        entrees_[*i].second += valeur;
        return;
    }
    index_.insert(libelle, entrees_.size());
    // Adding to 0.0 turns a first value of -0.0 into plain zero, as a total started from nothing
    // would.
    entrees_.emplace_back(libelle, 0.0 + valeur);
}

double Totaux::total(const QString& libelle) const {
    const auto i = index_.constFind(libelle);
    return i == index_.cend() ? 0.0 : entrees_[*i].second;
}

QStringList _garder_les_premiers(const Totaux& totaux, int maximum) {
    QStringList gardes;
    const auto ordre = ordre_par_total(totaux.entrees());
    // A maximum of 0 or less keeps nothing.
    for (std::size_t i = 0; i < ordre.size() && static_cast<int>(i) < maximum; ++i)
        gardes << totaux.entrees()[ordre[i]].first;
    return gardes;
}

std::vector<double> cumul(const std::vector<double>& valeurs_, double depart) {
    std::vector<double> sommes;
    sommes.reserve(valeurs_.size());
    double total = depart;
    // `depart` is carried but not listed: from 100, the values 10 and -30 give 110 and 80.
    for (double v : valeurs_) sommes.push_back(total += v);
    return sommes;
}

std::optional<Json> annee_active(const Lignes& annees) {
    if (annees.empty()) return std::nullopt;
    for (const Json& a : annees)
        if (!valeurs::vide(valeurs::champ(a, "est_active"))) return a;
    const Json* meilleure = &annees.front();
    auto debut = [](const Json& a) { return valeurs::texte_ou_vide(a, "date_debut"); };
    QString plus_grand = debut(*meilleure);
    for (const Json& a : annees) {
        const QString d = debut(a);
        // The start dates are compared as texts, which follows the calendar for dates written year
        // first. The comparison is strict, so of two equal dates the earlier row is kept, and a
        // missing date ranks below a written one.
        if (valeurs::comparer(d, plus_grand) > 0) {
            plus_grand = d;
            meilleure = &a;
        }
    }
    return *meilleure;
}

// ---- counts per month, day and weekday ----

Couples par_mois(const Lignes& lignes, const QString& cle_date, const QString& cle_valeur, int mois,
                 std::optional<QDate> aujourdhui) {
    const int n = std::min(mois, MAX_BARRES);
    // Settled before `_mois_glissants`, which would answer with one month for 0.
    if (n <= 0) return {};
    const auto fenetre = _mois_glissants(n, aujourd_hui(aujourdhui));
    QHash<int, std::size_t> rang;
    Couples paires;
    for (const auto& [a, m] : fenetre) {
        // The number of pairs already placed is the position the month is about to take.
        rang.insert(cle_mois(a, m), paires.size());
        paires.emplace_back(libelle_mois(a, m), 0.0);
    }
    const std::string date = cle8(cle_date), valeur = cle8(cle_valeur);
    for (const Json& l : lignes) {
        const auto jour = _date_de(lire(l, date));
        if (!jour) continue;
        const auto r = rang.constFind(cle_mois(jour->year(), jour->month()));
        // Rows without a date or outside the window are left out; a month of the window with no
        // row stays at 0.
        if (r != rang.cend()) paires[*r].second += poids(l, valeur);
    }
    return paires;
}

Couples par_jour(const Lignes& lignes, const QString& cle_date, int jours, std::optional<QDate> aujourdhui) {
    const int n = std::min(jours, MAX_BARRES);
    if (n <= 0) return {};
    const QDate fin = aujourd_hui(aujourdhui);
    // Today is the last of the `n` days: seven days ending on 10 March start on the 4th.
    const QDate premier = fin.addDays(-(n - 1));
    Couples paires;
    for (int i = 0; i < n; ++i) paires.emplace_back(libelle_jour(premier.addDays(i)), 0.0);
    const std::string date = cle8(cle_date);
    for (const Json& l : lignes) {
        const auto jour = _date_de(lire(l, date));
        // Checked before the subtraction, which is then an index between 0 and `n` - 1.
        if (!jour || *jour < premier || *jour > fin) continue;
        paires[static_cast<std::size_t>(premier.daysTo(*jour))].second += 1.0;
    }
    return paires;
}

Couples par_jour_de_semaine(const Lignes& lignes, const QString& cle_date, const QString& cle_valeur) {
    double totaux[7] = {};
    const std::string date = cle8(cle_date), valeur = cle8(cle_valeur);
    for (const Json& l : lignes) {
        const auto jour = _date_de(lire(l, date));
        if (jour) totaux[jour->dayOfWeek() - 1] += poids(l, valeur);
    }
    Couples paires;
    // Sunday is added when its total is not zero; Monday to Saturday are shown even when empty.
    const int n = totaux[6] != 0.0 ? 7 : 6;
    for (int i = 0; i < n; ++i) paires.emplace_back(JOURS_COURTS[i], totaux[i]);
    return paires;
}

// ---- stacked series ----

Donnees par_mois_empile(const Lignes& lignes, const QString& cle_date, const QString& cle_serie,
                        const QString& cle_valeur, int mois, std::optional<QDate> aujourdhui, int series_max) {
    // For a count of 0 or less the window still has one month, where `par_mois` gives nothing.
    const auto fenetre = _mois_glissants(std::min(mois, MAX_BARRES), aujourd_hui(aujourdhui));
    // Shared with the classifier, which goes on using it after this function has returned.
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
        const auto jour = _date_de(lire(l, date));
        if (!jour) continue;
        const auto r = rang->constFind(cle_mois(jour->year(), jour->month()));
        if (r == rang->cend()) continue;
        lues.push_back(Croisee{static_cast<int>(*r), series_lues.numero(lire(l, serie)), poids(l, valeur)});
    }
    QStringList categories;
    std::vector<Serie> croisees;
    // The months are the categories here. The window has at most MAX_BARRES of them, so `croiser`
    // drops none, even one without rows, but it hands them back by decreasing total.
    croiser(lues, d.libelles, series_lues.textes(), MAX_BARRES, series_max, {}, categories, croisees);
    // Back to calendar order.
    QHash<QString, qsizetype> place;
    for (qsizetype i = 0; i < categories.size(); ++i) place.insert(categories[i], i);
    for (Serie& s : croisees) {
        std::vector<double> calendrier(static_cast<std::size_t>(d.libelles.size()), 0.0);
        for (qsizetype i = 0; i < d.libelles.size(); ++i) {
            const auto p = place.constFind(d.libelles[i]);
            // Moves each value from the rank `croiser` gave its month to the month's place in the
            // window, so that the values line up with `d.libelles` again.
            if (p != place.cend()) calendrier[static_cast<std::size_t>(i)] = s.valeurs[static_cast<std::size_t>(*p)];
        }
        s.valeurs = std::move(calendrier);
    }
    d.barres = std::move(croisees);
    const QStringList libelles = d.libelles;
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
    const int n = std::max(0, std::min(semaines, MAX_BARRES));
    // The window ends with the current week: four weeks on Wednesday 20 March 2024 start from
    // Monday 18 March less 21 days, that is 26 February.
    const QDate premier = _lundi(aujourd_hui(aujourdhui)).addDays(-7LL * (n - 1));
    Donnees d;
    for (int i = 0; i < n; ++i) d.libelles << libelle_jour(premier.addDays(7LL * i));
    const std::string date = cle8(cle_date);
    const QStringList libelles = d.libelles;
    auto position = [premier, n, date](const Json& ligne) -> std::optional<qsizetype> {
        const auto jour = _date_de(lire(ligne, date));
        if (!jour || n <= 0) return std::nullopt;
        // Both ends are Mondays, so the gap is a whole number of weeks. A date later in the
        // current week falls in the last bar, even when it is after today.
        const qint64 ecart = premier.daysTo(_lundi(*jour));
        if (ecart < 0 || ecart % 7 != 0 || ecart / 7 >= n) return std::nullopt;
        return static_cast<qsizetype>(ecart / 7);
    };
    // The same `position` serves the sums and the classifier below, so a row is given the label of
    // the bar it was counted in.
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
    auto position = [premier, fin, n, date](const Json& ligne) -> std::optional<qsizetype> {
        const auto jour = _date_de(lire(ligne, date));
        // The window stops at today itself: unlike the weekly one, it counts no later date.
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
        // The test for emptiness is wider than in `_texte`: a false goes under the dash here,
        // while `_totaux` would write it out as a label.
        totaux.ajouter(valeurs::vide(valeur) ? TIRET : valeurs::texte(valeur), poids(l, v));
    }
    Couples paires = totaux.entrees();
    // Stable, so equal totals stay in order of first sight, where `ordre_par_total` sorts them by
    // label.
    std::stable_sort(paires.begin(), paires.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    const auto n = static_cast<std::size_t>(std::max(0, std::min(maximum, MAX_BARRES)));
    // The labels beyond the maximum are dropped without a remainder; `repartition_bornee` is the
    // one that can add them up in a last bar.
    if (paires.size() > n) paires.resize(n);
    return paires;
}

Donnees repartition_bornee(const Lignes& lignes, const QString& cle, const QString& cle_valeur, int maximum,
                           const QString& nom, const QString& ton, const QString& unite) {
    const Totaux totaux = _totaux(lignes, cle, cle_valeur);
    const auto ordre = ordre_par_total(totaux.entrees());
    const Couples& e = totaux.entrees();
    Couples barres;
    QString reste;
    const auto max = static_cast<std::size_t>(std::max(1, maximum));
    if (ordre.size() <= max) {
        for (std::size_t i : ordre) barres.push_back(e[i]);
    } else {
        double total_reste = 0.0;
        // The remainder starts at the last place allowed, since its bar uses that place. With a
        // maximum of 4 and totals 50, 20, 10, 8, 5 and 2, it is 8 + 5 + 2 = 15, drawn after the
        // first three and counted as 3 labels.
        for (std::size_t k = max - 1; k < ordre.size(); ++k) total_reste += e[ordre[k]].second;
        // A remainder larger than the largest bar would flatten the others. Totals of 10, 9, 8, 7,
        // 6 and 5 with a maximum of 4 leave 18, more than 10, so the four largest are shown and
        // the rest is not drawn.
        if (total_reste <= e[ordre.front()].second) {
            for (std::size_t k = 0; k + 1 < max; ++k) barres.push_back(e[ordre[k]]);
            reste = AUTRES + QStringLiteral(" (") + QString::number(ordre.size() - (max - 1)) + QLatin1Char(')');
            barres.emplace_back(reste, total_reste);
        } else {
            for (std::size_t k = 0; k < max; ++k) barres.push_back(e[ordre[k]]);
        }
    }
    // The labels with a bar of their own; the remainder's label is kept out because it names a
    // group and not a value found in the rows.
    auto gardes = std::make_shared<QSet<QString>>();
    for (const auto& [libelle, total] : barres)
        if (reste.isEmpty() || libelle != reste) gardes->insert(libelle);
    Donnees d = en_donnees(barres, nom, ton, unite);
    d.classer = [gardes, reste, c = cle8(cle)](const Json& ligne) -> std::optional<QString> {
        QString t = _texte(lire(ligne, c));
        if (gardes->contains(t)) return t;
        // With a remainder bar, a label that has no bar of its own belongs to it; without one, the
        // row has no place in the chart.
        if (!reste.isEmpty()) return reste;
        return std::nullopt;
    };
    return d;
}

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
            // The new label takes the next free row of `sommes`; `libelles` is extended in step,
            // so one index serves both.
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
        // The labels are ranked by their sum over all the keys together: 10 and 5 come before 12
        // and 0.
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
        // Inner lists follow the order of `valeurs_`, so `j` picks the same key here as `k` did
        // while adding up.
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
    Etiquettes categories, series_lues;
    for (const Json& l : lignes)
        lues.push_back(Croisee{categories.numero(lire(l, c)), series_lues.numero(lire(l, s)), poids(l, v)});
    Donnees d;
    croiser(lues, categories.textes(), series_lues.textes(), maximum, series_max, ordre, d.libelles, d.barres);
    // Built once `croiser` has filled the labels, so it holds the categories kept and no others: a
    // row of a category that was dropped gets no label.
    auto gardees = std::make_shared<const QSet<QString>>(d.libelles.cbegin(), d.libelles.cend());
    d.classer = [gardees, c](const Json& ligne) -> std::optional<QString> {
        QString t = _texte(lire(ligne, c));
        if (gardees->contains(t)) return t;
        return std::nullopt;
    };
    d.classer_serie = classeur_de_serie(cle_serie);
    return d;
}

// ---- marks on 20 ----

QString _court(double nombre) {
    if (entier(nombre)) return ecrire_entier(nombre);
    char tampon[64];
    // Six significant digits without trailing zeros, the point then replaced by a comma: 12.5 is
    // shown as "12,5".
    const auto r = std::to_chars(tampon, tampon + sizeof tampon, nombre, std::chars_format::general, 6);
    return QString::fromLatin1(tampon, r.ptr - tampon).replace(QLatin1Char('.'), QLatin1Char(','));
}

Couples histogramme(const std::vector<std::optional<double>>& valeurs_, const std::vector<double>& bornes) {
    Couples classes;
    // Two bounds are needed to make one class.
    if (bornes.size() < 2) return classes;
    for (std::size_t i = 0; i + 1 < bornes.size(); ++i)
        classes.emplace_back(_court(bornes[i]) + QChar(0x2013) + _court(bornes[i + 1]), 0.0);
    for (const auto& v : valeurs_) {
        if (!v) continue;
        for (std::size_t i = 0; i + 1 < bornes.size(); ++i) {
            const bool derniere = i + 2 == bornes.size();
            // A class holds its lower bound but not its upper one, except the last, which holds
            // both. With bounds 0, 10 and 20, a 10 falls in the second class and so does a 20. The
            // bounds must be ascending, and a value outside them is counted nowhere.
            if (bornes[i] <= *v && (*v < bornes[i + 1] || (derniere && *v == bornes[i + 1]))) {
                classes[i].second += 1.0;
                break;
            }
        }
    }
    return classes;
}

std::optional<QString> classe_d_histogramme(std::optional<double> valeur, const std::vector<double>& bornes) {
    if (!valeur) return std::nullopt;
    // Runs the histogram on this one value and looks for the class that was hit, so that the rule
    // for the bounds is written in one place.
    for (const auto& [libelle, compte] : histogramme({valeur}, bornes))
        if (compte != 0.0) return libelle;
    return std::nullopt;
}

std::optional<double> sur_20(const Json& valeur, const Json& bareme) {
    const NombreLu note = nombre_lu(valeur), sur = nombre_lu(bareme);
    // A mark of 0 is a value and goes through; a missing or unreadable mark, or a scale that is
    // missing, unreadable or 0, gives no result.
    if (note.illisible || sur.illisible || !note.valeur || !sur.valeur || *sur.valeur == 0.0) return std::nullopt;
    // 15 out of 25 gives 12. The result is not limited to 20: 22 out of 20 stays 22.
    return *note.valeur / *sur.valeur * 20;
}

std::vector<double> notes_sur_20(const Lignes& notes, const Lignes& evaluations) {
    QHash<QString, Json> baremes;
    for (const Json& e : evaluations) baremes.insert(valeurs::texte_de(e, "id"), valeurs::champ(e, "bareme"));
    static const Json VINGT = 20;
    std::vector<double> sur_vingt;
    for (const Json& n : notes) {
        // An absent pupil's row is skipped, not counted as a 0.
        if (!valeurs::vide(valeurs::champ(n, "absent"))) continue;
        const QString cle = texte_plein(valeurs::champ(n, "evaluation"));
        const auto b = baremes.constFind(cle);
        // A mark whose assessment is not in the list is taken as out of 20. An assessment that is
        // listed without a scale gives no mark at all.
        const auto note = sur_20(valeurs::champ(n, "valeur"), b == baremes.cend() ? VINGT : *b);
        if (note) sur_vingt.push_back(*note);
    }
    return sur_vingt;
}

namespace {

// Per group (in code-point order), what `ajouter` gathered of the readable values of a key.
template <class Etat, class Ajouter, class Resultat>
Couples par_groupe(const Lignes& lignes, const QString& cle, const QString& cle_valeur, int maximum, Ajouter ajouter,
                   Resultat resultat) {
    const std::string c = cle8(cle), v = cle8(cle_valeur);
    // The map keeps its groups by label, in code-point order, so the cut to `n` below keeps the
    // first labels and not the largest results.
    std::map<QString, Etat, bool (*)(const QString&, const QString&)> groupes(
        [](const QString& a, const QString& b) { return valeurs::comparer(a, b) < 0; });
    for (const Json& l : lignes) {
        const NombreLu lu = nombre_lu(lire(l, v));
        // Left before the group is created, so a group with no readable value does not appear and
        // the counts that `resultat` divides by are at least 1.
        if (!lu.valeur) continue;
        ajouter(groupes[_texte(lire(l, c))], *lu.valeur);
    }
    Couples paires;
    const int n = std::max(0, std::min(maximum, MAX_BARRES));
    for (const auto& [libelle, etat] : groupes) {
        if (static_cast<int>(paires.size()) >= n) break;
        paires.emplace_back(libelle, resultat(etat));
    }
    return paires;
}

}  // namespace

Couples moyenne_par(const Lignes& lignes, const QString& cle, const QString& cle_valeur, int maximum) {
    // The state of a group is its sum and its count: 10, 11 and 11 give 32 over 3, shown as 10.67.
    return par_groupe<std::pair<double, int>>(
        lignes, cle, cle_valeur, maximum,
        [](std::pair<double, int>& g, double x) {
            g.first += x;
            ++g.second;
        },
        [](const std::pair<double, int>& g) { return valeurs::arrondi_pair(g.first / g.second, 2); });
}

Couples taux_reussite(const Lignes& lignes, const QString& cle, const QString& cle_valeur, double seuil, int maximum) {
    return par_groupe<std::pair<int, int>>(
        lignes, cle, cle_valeur, maximum,
        [seuil](std::pair<int, int>& g, double x) {
            // The threshold itself passes: with 10, the marks 8, 10 and 14 make two out of three.
            if (x >= seuil) ++g.first;
            ++g.second;
        },
        [](const std::pair<int, int>& g) {
            // Converted before dividing, as two integers would give 0 for each rate below one.
            return valeurs::arrondi_pair(static_cast<double>(g.first) / g.second * 100);
        });
}

// ---- arrears ----

const std::vector<Tranche> TRANCHES = {
    {0, 30, QStringLiteral("0–30 j")},
    {31, 60, QStringLiteral("31–60 j")},
    {61, 90, QStringLiteral("61–90 j")},
    {91, std::nullopt, QStringLiteral("> 90 j")},
};

QString tranche_de(const Json& jours) {
    // Part days are dropped so that nothing falls between two bands: 30.9 days count as 30 and
    // stay in the first.
    const double entier = std::trunc(_nombre(jours));
    // Only the upper bounds are compared, so the bands must stay in ascending order. A negative or
    // missing number of days falls in the first, and the last, without upper bound, takes the
    // remainder.
    for (const Tranche& t : TRANCHES)
        if (!t.haut || *t.haut >= entier) return t.libelle;
    return TRANCHES.back().libelle;
}

Couples par_tranche(const Lignes& lignes, const QString& cle_jours, const QString& cle_valeur) {
    Couples bandes;
    // The bands are laid out in advance, so one without rows is still shown, at 0.
    for (const Tranche& t : TRANCHES) bandes.emplace_back(t.libelle, 0.0);
    const std::string j = cle8(cle_jours), v = cle8(cle_valeur);
    for (const Json& l : lignes) {
        const QString bande = tranche_de(lire(l, j));
        for (auto& [libelle, total] : bandes)
            if (libelle == bande) total += poids(l, v);
    }
    return bandes;
}

Couples reste_par(const Lignes& lignes, const QString& cle, const QStringList& cles_attendu, const QString& cle_paye,
                  int maximum) {
    const std::string c = cle8(cle), p = cle8(cle_paye);
    std::vector<std::string> attendus;
    for (const QString& a : cles_attendu) attendus.push_back(cle8(a));
    Totaux totaux;
    for (const Json& l : lignes) {
        double attendu = 0.0;
        for (const std::string& a : attendus) attendu += _nombre(lire(l, a));
        // The floor applies row by row, so an overpayment does not hide another row's debt under
        // the same label: 100 due with 150 paid, and 80 due with 30 paid, leave 50 and not 0.
        totaux.ajouter(_texte(lire(l, c)), std::max(0.0, attendu - _nombre(lire(l, p))));
    }
    Couples dus;
    for (const auto& e : totaux.entrees())
        if (e.second != 0.0) dus.push_back(e);
    std::stable_sort(dus.begin(), dus.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    const auto n = static_cast<std::size_t>(std::max(0, std::min(maximum, MAX_BARRES)));
    if (dus.size() > n) dus.resize(n);
    return dus;
}

// ---- receipts, expenses and budgets ----

namespace {

Lignes de_type(const Lignes& lignes, const char* type) {
    Lignes gardees;
    for (const Json& l : lignes) {
        const Json& t = valeurs::champ(l, "type_piece");
        // Copies the rows whose `type_piece` is exactly this text; a missing type matches neither
        // receipts nor expenses.
        if (t.is_string() && t.get_ref<const std::string&>() == type) gardees.push_back(l);
    }
    return gardees;
}

// The month classifier of a window: the label of the row's month, or none.
Classeur classeur_de_mois(const std::vector<CleMois>& fenetre, const std::string& cle_date) {
    // The labels are worked out once for the window and shared by the copies of the closure.
    auto labels = std::make_shared<QHash<int, QString>>();
    for (const auto& [a, m] : fenetre) labels->insert(cle_mois(a, m), libelle_mois(a, m));
    return [labels, cle_date](const Json& ligne) -> std::optional<QString> {
        const auto jour = _date_de(lire(ligne, cle_date));
        if (!jour) return std::nullopt;
        const auto l = labels->constFind(cle_mois(jour->year(), jour->month()));
        if (l == labels->cend()) return std::nullopt;
        return *l;
    };
}

}  // namespace

std::vector<RecettesDepenses> recettes_depenses(const Lignes& lignes, int mois, std::optional<QDate> aujourdhui) {
    const Couples recettes = par_mois(de_type(lignes, "recette"), QStringLiteral("date"), QStringLiteral("montant"),
                                      mois, aujourdhui);
    const Couples depenses = par_mois(de_type(lignes, "depense"), QStringLiteral("date"), QStringLiteral("montant"),
                                      mois, aujourdhui);
    std::vector<RecettesDepenses> triples;
    // Both lists come from the same window, so position `i` is the same month in each.
    for (std::size_t i = 0; i < recettes.size(); ++i)
        triples.push_back({recettes[i].first, recettes[i].second, depenses[i].second});
    return triples;
}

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
        // The curve adds up these differences from 0 at the start of the window: +50 then -20 give
        // 50 and 30. What came before the window is not carried in, as it is in
        // `tresorerie_cumulee`.
        ecarts.push_back(t.recettes - t.depenses);
    }
    d.barres = {std::move(recettes), std::move(depenses)};
    d.courbes = {Serie{QStringLiteral("Solde cumulé"), cumul(ecarts, 0.0), QStringLiteral("accent")}};
    d.unite = monnaie::unite();
    // With no month asked for, the chart has no label, but `_mois_glissants` would still give one
    // month: the classifier then has to answer none.
    if (std::min(mois, MAX_BARRES) >= 1)
        d.classer = classeur_de_mois(_mois_glissants(std::min(mois, MAX_BARRES), aujourd_hui(aujourdhui)), "date");
    else
        d.classer = [](const Json&) -> std::optional<QString> { return std::nullopt; };
    // Goes from the code in the row to the name of the bar series above; those names must stay the
    // same in both places.
    d.classer_serie = [](const Json& ligne) -> std::optional<QString> {
        const QString type = texte_plein(valeurs::champ(ligne, "type_piece"));
        if (type == QLatin1String("recette")) return QStringLiteral("Recettes");
        if (type == QLatin1String("depense")) return QStringLiteral("Dépenses");
        return std::nullopt;
    };
    return d;
}

Donnees budget_realise(const Lignes& parts, const QString& cle, const QString& cle_prevu, const QString& cle_consomme) {
    const std::string c = cle8(cle), p = cle8(cle_prevu), k = cle8(cle_consomme);
    QStringList libelles;
    std::vector<std::pair<double, double>> sommes;
    QHash<QString, std::size_t> index;
    for (const Json& l : parts) {
        const QString libelle = _texte(lire(l, c));
        auto i = index.constFind(libelle);
        if (i == index.cend()) {
            i = index.insert(libelle, sommes.size());
            libelles << libelle;
            sommes.emplace_back(0.0, 0.0);
        }
        // Planned and used amounts are added in the same pass, so a label spread over several rows
        // has both sums complete before the sort.
        sommes[*i].first += _nombre(lire(l, p));
        sommes[*i].second += _nombre(lire(l, k));
    }
    std::vector<std::size_t> ordre(sommes.size());
    for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = i;
    // Ordered by the planned amount, not by the amount used; equal plans stay in order of first
    // sight.
    std::stable_sort(ordre.begin(), ordre.end(),
                     [&](std::size_t a, std::size_t b) { return sommes[a].first > sommes[b].first; });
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
    d.classer = [gardes, c](const Json& ligne) -> std::optional<QString> {
        QString t = _texte(lire(ligne, c));
        if (gardes->contains(t)) return t;
        return std::nullopt;
    };
    return d;
}

Couples consomme_reste(const Lignes& budgets, const QString& cle_prevu, const QString& cle_consomme) {
    const std::string p = cle8(cle_prevu), k = cle8(cle_consomme);
    double prevu = 0.0, consomme = 0.0;
    for (const Json& b : budgets) prevu += _nombre(lire(b, p));
    for (const Json& b : budgets) consomme += _nombre(lire(b, k));
    // The remainder stops at 0 when a budget is overrun: 100 planned and 120 used give 120 and 0.
    // The floor applies to the totals, so one budget's overrun does use up what another has left.
    return {{QStringLiteral("Consommé"), consomme}, {QStringLiteral("Reste"), std::max(0.0, prevu - consomme)}};
}

// ---- series by year and month fields ----

Donnees par_annee_mois(const Lignes& lignes, const std::vector<CleSomme>& valeurs_, const std::vector<CleSomme>& courbes,
                       int mois, std::optional<QDate> aujourdhui, const QString& cle_annee, const QString& cle_mois_) {
    const std::string ka = cle8(cle_annee), km = cle8(cle_mois_);
    // The month of a row: its year (not 0) and its month (1 to 12), both truncated.
    auto mois_de = [ka, km](const Json& l) -> std::optional<CleMois> {
        const double a = std::trunc(_nombre(lire(l, ka))), m = std::trunc(_nombre(lire(l, km)));
        // A missing year or month reads as 0 and is refused here. The bound on the year comes
        // before the conversion to int, and its negated form also refuses a NaN.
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
    // The window ends at the last month found in the rows, not at today, which serves only when no
    // row has a month.
    const QDate ancre = dernier ? QDate(dernier->first, dernier->second, 1) : aujourd_hui(aujourdhui);
    std::vector<CleMois> fenetre = _mois_glissants(std::min(mois, MAX_BARRES), ancre);
    // The months before the first one in the rows are cut off: with twelve months asked for and
    // rows from March to May 2024, the window from June 2023 is reduced to three labels. The
    // columns then do not start with a run of empty months.
    if (premier) {
        std::vector<CleMois> depuis_premier;
        for (const CleMois& m : fenetre)
            if (!(m < *premier)) depuis_premier.push_back(m);
        if (!depuis_premier.empty()) fenetre = std::move(depuis_premier);
    }
    auto rang = std::make_shared<QHash<int, qsizetype>>();
    Donnees d;
    for (const auto& [a, m] : fenetre) {
        rang->insert(cle_mois(a, m), d.libelles.size());
        d.libelles << libelle_mois(a, m);
    }
    // Each series reads the rows again for its own key, through the same `mois_de` and the same
    // window, so bars and curves have one value per label.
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
    const QStringList libelles = d.libelles;
    // Holds copies of what it needs, including `mois_de`, so that rows are placed by the same test
    // as in the sums.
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
    {QStringLiteral("1"), QStringLiteral("1 · Capitaux")},  {QStringLiteral("2"), QStringLiteral("2 · Immobilisations")},
    {QStringLiteral("3"), QStringLiteral("3 · Stocks")},    {QStringLiteral("4"), QStringLiteral("4 · Tiers")},
    {QStringLiteral("5"), QStringLiteral("5 · Trésorerie")}, {QStringLiteral("6"), QStringLiteral("6 · Charges")},
    {QStringLiteral("7"), QStringLiteral("7 · Produits")},  {QStringLiteral("8"), QStringLiteral("8 · Autres")},
};

QString classe_du_compte(const Json& numero) {
    // The first character after the blanks decides: " 512" gives "5" and so the class "5 ·
    // Trésorerie". An account number that starts otherwise, or is missing, goes under the dash.
    const QString premier = valeurs::sans_blancs(texte_plein(numero)).left(1);
    for (const auto& [cle, libelle] : CLASSES_COMPTABLES)
        if (cle == premier) return libelle;
    return TIRET;
}

void _lignes_d_ecriture(const Lignes& ecritures, const std::function<void(const Json&, const Json&)>& faire) {
    for (const Json& e : ecritures) {
        // Entries that `grand_livre` does not hold as being in the ledger are passed over here, so
        // the ledger series below share one filter.
        if (!grand_livre::au_livre(e)) continue;
        const Json& lignes = valeurs::champ(e, "lignes");
        if (!lignes.is_array()) continue;
        for (const Json& l : lignes)
            if (l.is_object()) faire(e, l);
    }
}

Couples soldes_par_classe(const Lignes& ecritures) {
    // Sorted by code point, which puts the digits first and the dash last. A class with no line is
    // absent from the result.
    std::map<QString, double, bool (*)(const QString&, const QString&)> soldes(
        [](const QString& a, const QString& b) { return valeurs::comparer(a, b) < 0; });
    _lignes_d_ecriture(ecritures, [&](const Json&, const Json& l) {
        double& solde = soldes[classe_du_compte(valeurs::champ(l, "compte_numero"))];
        // Debit less credit, so a class that is mostly credited comes out negative.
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
        // The size is read before the insertion, so the months are numbered 0, 1, 2 in the order
        // of the window.
        rang.insert(cle_mois(a, m), rang.size());
        d.libelles << libelle_mois(a, m);
    }
    // The window has at least one month, so `front` exists. This key marks the limit between the
    // window and the earlier months.
    const int premier = cle_mois(fenetre.front().first, fenetre.front().second);
    std::vector<double> entrees(fenetre.size(), 0.0), sorties(fenetre.size(), 0.0);
    double avant = 0.0;
    _lignes_d_ecriture(ecritures, [&](const Json& e, const Json& l) {
        if (!texte_plein(valeurs::champ(l, "compte_numero")).startsWith(prefixe)) return;
        const auto jour = _date_de(valeurs::champ(e, "date"));
        if (!jour) return;
        const int cle = cle_mois(jour->year(), jour->month());
        const double debit = _nombre(valeurs::champ(l, "debit")), credit = _nombre(valeurs::champ(l, "credit"));
        if (const auto r = rang.constFind(cle); r != rang.cend()) {
            entrees[*r] += debit;
            sorties[*r] += credit;
        } else if (cle < premier) {
            // Movements before the window feed the opening balance, so the curve shows the real
            // level and not just the window's changes; those after it are ignored.
            avant += debit - credit;
        }
    });
    std::vector<double> nets(fenetre.size());
    for (std::size_t i = 0; i < nets.size(); ++i) nets[i] = entrees[i] - sorties[i];
    d.barres = {Serie{QStringLiteral("Entrées"), entrees, QStringLiteral("ok")},
                Serie{QStringLiteral("Sorties"), sorties, QStringLiteral("erreur")}};
    // An opening balance of 500 with net months of +100 and -30 gives 600 and 570.
    d.courbes = {Serie{QStringLiteral("Solde"), cumul(nets, avant), QStringLiteral("accent")}};
    d.unite = monnaie::unite();
    // Reads the date of the row it is given, so it expects the entries themselves and not their
    // lines.
    d.classer = classeur_de_mois(fenetre, "date");
    return d;
}

Couples solde_progressif(const Lignes& lignes, const QString& cle_date, const QString& cle_debit,
                         const QString& cle_credit, int maximum) {
    const std::string kd = cle8(cle_date), kdb = cle8(cle_debit), kc = cle8(cle_credit);
    // Ordered by day, so the rows may come in any order, and the rows of one day make a single
    // point.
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
        soldes.emplace_back(libelle_jour(jour) + QLatin1Char('/') + QString::number(jour.year()).mid(2), courant);
    }
    const auto n = static_cast<std::size_t>(std::max(0, maximum));
    // The oldest points are removed after the running total is made, so those that stay still
    // include the movements before them.
    if (soldes.size() > n) soldes.erase(soldes.begin(), soldes.end() - static_cast<std::ptrdiff_t>(n));
    return soldes;
}

// ---- collection schedule ----

std::vector<MoisFacture> mois_de_scolarite(const Json& annee) {
    const auto debut = _date_de(valeurs::champ(annee, "date_debut"));
    const auto fin = _date_de(valeurs::champ(annee, "date_fin"));
    std::vector<MoisFacture> facture;
    // Without both dates there is no schedule, and `recouvrement_par_mois` then returns nothing
    // either.
    if (!debut || !fin) return facture;
    int a = debut->year(), m = debut->month();
    // The pairs are compared year first, and both end months count: from 15 September 2023 to 30
    // June 2024 there are ten. The results are stored month first, the order that
    // `recouvrement_par_mois` unpacks.
    while (std::pair(a, m) <= std::pair(fin->year(), fin->month())) {
        facture.emplace_back(m, a);
        if (++m == 13) {
            m = 1;
            ++a;
        }
    }
    return facture;
}

std::vector<Echeance> recouvrement_par_mois(const Lignes& inscriptions, const Lignes& encaissements, const Json& annee,
                                            std::optional<QDate> aujourdhui) {
    const QDate jour = aujourd_hui(aujourdhui);
    const QString id_annee = texte_plein(valeurs::champ(annee, "id"));
    // Texts compared as their UTF-8 bytes: a year's payments are read a hundred thousand at a time.
    const auto est = [](const Json& v, std::string_view texte) {
        return v.is_string() && v.get_ref<const std::string&>() == texte;
    };
    const auto octets = [](const Json& v) {
        if (v.is_string()) return v.get_ref<const std::string&>();
        return json::utf8(texte_plein(v));
    };
    // Pointers into `inscriptions`, which is not changed here, spare a copy of each enrolment.
    std::vector<const Json*> validees;
    std::unordered_set<std::string> identifiants;
    for (const Json& i : inscriptions) {
        // An enrolment must be validated and belong to this year to count in the sums and to have
        // its payments counted.
        if (!est(valeurs::champ(i, "statut"), "validee")) continue;
        if (texte_plein(valeurs::champ(i, "annee_scolaire")) != id_annee) continue;
        validees.push_back(&i);
        // An enrolment without identifier receives no payment.
        std::string id = octets(valeurs::champ(i, "id"));
        if (!id.empty()) identifiants.insert(std::move(id));
    }
    const auto mois = mois_de_scolarite(annee);
    std::vector<Echeance> echeances;
    if (mois.empty()) return echeances;

    double frais = 0.0, scolarite = 0.0;
    for (const Json* i : validees) {
        frais += _nombre(valeurs::champ(*i, "frais_inscription"));
        scolarite += _nombre(valeurs::champ(*i, "montant_scolarite")) - _nombre(valeurs::champ(*i, "remise"));
    }
    // The floor of the quotient, exact on whole totals: -10 over three months is -4 a month.
    const auto n = static_cast<long long>(mois.size());
    double par_mois_ = std::floor(scolarite / static_cast<double>(n));
    // Below 9e15 a double holds whole numbers exactly, so the division can be redone on integers,
    // free of rounding in the quotient.
    if (scolarite == std::trunc(scolarite) && std::fabs(scolarite) < 9e15) {
        const auto total = static_cast<long long>(scolarite);
        long long q = total / n;
        // Integer division drops the fraction towards zero, so -10 / 3 gives -3; one is taken off
        // to reach the floor, -4.
        if (total % n != 0 && total < 0) --q;
        par_mois_ = static_cast<double>(q);
    }

    double inscription = 0.0;
    std::map<std::pair<long long, long long>, double> par_echeance;  // (month, year)
    for (const Json& p : encaissements) {
        // A payment counts when it is settled and names one of the enrolments kept above; the
        // others are passed over, whatever month they give.
        if (!est(valeurs::champ(p, "statut"), "paye")) continue;
        const Json& ins = valeurs::champ(p, "inscription");
        if (valeurs::vide(ins)) continue;
        if (ins.is_string() ? !identifiants.contains(ins.get_ref<const std::string&>()) : !identifiants.contains(octets(ins)))
            continue;
        const double montant = _nombre(valeurs::champ(p, "montant"));
        // Registration fees have a line of their own, so they are taken out before the month is
        // read.
        if (est(valeurs::champ(p, "type_paiement"), "inscription")) {
            inscription += montant;
            continue;
        }
        const double m = std::trunc(_nombre(valeurs::champ(p, "mois"))), a = std::trunc(_nombre(valeurs::champ(p, "annee")));
        // Bounds the two numbers before they are converted to integers. A payment without a month
        // gets a key that no month of the year has, and so enters no line.
        if (std::fabs(m) > 1e9 || std::fabs(a) > 1e9) continue;
        par_echeance[{static_cast<long long>(m), static_cast<long long>(a)}] += montant;
    }
    auto echeance = [](QString libelle, double attendu, double encaisse, bool echu) {
        long long taux = 0;
        // 150 received out of 200 gives 75, and more than was expected gives more than 100. With
        // nothing expected, the rate is 100 if something came in and 0 otherwise, which avoids
        // dividing by zero.
        if (attendu != 0.0) taux = static_cast<long long>(valeurs::arrondi_pair(encaisse / attendu * 100));
        else if (encaisse != 0.0) taux = 100;
        return Echeance{std::move(libelle), attendu, encaisse, taux, echu};
    };
    // Registration is the first line and counts as due whatever the date.
    echeances.push_back(echeance(QStringLiteral("Inscription"), frais, inscription, true));
    for (const auto& [m, a] : mois) {
        // Looked up month first, like the keys filled above.
        const auto trouve = par_echeance.find({m, a});
        const double encaisse = trouve == par_echeance.end() ? 0.0 : trouve->second;
        // A month is due from its first day: the current month already counts.
        const bool echu = std::pair(a, m) <= std::pair(jour.year(), jour.month());
        echeances.push_back(echeance(libelle_mois(a, m), par_mois_, encaisse, echu));
    }
    return echeances;
}

// ---- planned and done teaching hours ----

namespace {

// "H:M" with one or two digits each, in the first five characters, nothing after the minute.
std::optional<int> minutes_du_jour(const Json& valeur) {
    // Five characters drop the seconds: "08:30:00" is read as "08:30", that is 510 minutes.
    const QString t = valeurs::debut(texte_plein(valeur), 5);
    const qsizetype deux_points = t.indexOf(QLatin1Char(':'));
    if (deux_points < 1 || deux_points > 2) return std::nullopt;
    const qsizetype chiffres_minute = t.size() - deux_points - 1;
    if (chiffres_minute < 1 || chiffres_minute > 2) return std::nullopt;
    int h = 0, m = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (i == deux_points) continue;
        // Compared with the ASCII digits, so that digits of other scripts are refused and the
        // subtraction of '0' gives 0 to 9.
        if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9')) return std::nullopt;
        (i < deux_points ? h : m) = (i < deux_points ? h : m) * 10 + (t[i].unicode() - u'0');
    }
    if (h > 23 || m > 59) return std::nullopt;
    return h * 60 + m;
}

struct Conge {
    QDate debut;
    QDate fin;
};

std::vector<Conge> conges_lus(const Lignes& conges) {
    std::vector<Conge> lus;
    for (const Json& c : conges) {
        const auto debut = _date_de(valeurs::champ(c, "date_debut"));
        if (!debut) continue;
        const auto fin = _date_de(valeurs::champ(c, "date_fin"));
        // A leave without an end date lasts its first day alone.
        lus.push_back({*debut, fin ? *fin : *debut});
    }
    return lus;
}

}  // namespace

double _heures_du_creneau(const Json& creneau) {
    const auto debut = minutes_du_jour(valeurs::champ(creneau, "heure_debut"));
    const auto fin = minutes_du_jour(valeurs::champ(creneau, "heure_fin"));
    if (!debut || !fin) return 0.0;
    // From 08:00 to 09:30 gives 1.5. A slot that ends before it starts counts 0, like one whose
    // times do not read.
    return std::max(0.0, (*fin - *debut) * 60 / 3600.0);
}

QSet<QDate> _jours_de_conge(const Lignes& conges) {
    QSet<QDate> jours;
    for (const Conge& c : conges_lus(conges))
        for (QDate d = c.debut; d <= c.fin; d = d.addDays(1)) jours.insert(d);
    return jours;
}

Donnees heures_prevues_faites(const Lignes& creneaux, const Lignes& seances, const Lignes& conges, const Json& annee,
                              int semaines, std::optional<QDate> aujourdhui) {
    const QDate jour = aujourd_hui(aujourdhui);
    const int n = std::max(0, std::min(semaines, MAX_BARRES));
    // The first Monday of the window, whose last week is the current one.
    const QDate premier = _lundi(jour).addDays(-7LL * (n - 1));
    // Leave is tested day by day against its intervals: a leave row running for years costs
    // nothing more than a short one.
    const auto pris = conges_lus(conges);
    auto en_conge = [&pris](const QDate& d) {
        return std::any_of(pris.begin(), pris.end(), [&d](const Conge& c) { return c.debut <= d && d <= c.fin; });
    };
    const auto debut_annee = _date_de(valeurs::champ(annee, "date_debut"));
    const auto fin_annee = _date_de(valeurs::champ(annee, "date_fin"));

    double par_jour[7] = {};
    for (const Json& c : creneaux) {
        const auto j = JOURS_SEMAINE.constFind(texte_plein(valeurs::champ(c, "jour")).toLower());
        // The timetable is first reduced to hours per weekday, which then serve for each week. A
        // slot whose day name is not recognised adds nothing.
        if (j != JOURS_SEMAINE.cend()) par_jour[*j] += _heures_du_creneau(c);
    }
    Donnees d;
    std::vector<double> prevues(static_cast<std::size_t>(n), 0.0), faites(static_cast<std::size_t>(n), 0.0);
    for (int s = 0; s < n; ++s) {
        const QDate lundi = premier.addDays(7LL * s);
        d.libelles << libelle_jour(lundi);
        for (int k = 0; k < 7; ++k) {
            const QDate jr = lundi.addDays(k);
            // Planned hours stop at today, so the current week is compared with what should be
            // done by now: with 4 hours a day from Monday, a Wednesday gives 12. Days of leave and
            // days outside the school year are left out; a missing start or end sets no limit.
            if (jr > jour || en_conge(jr) || (debut_annee && jr < *debut_annee) || (fin_annee && jr > *fin_annee)) continue;
            prevues[static_cast<std::size_t>(s)] += par_jour[k];
        }
    }
    for (const Json& l : seances) {
        const QString statut = texte_plein(valeurs::champ(l, "statut"));
        // Sessions in another state do not count as done.
        if (statut != QLatin1String("termine") && statut != QLatin1String("valide")) continue;
        const auto date = _date_de(valeurs::champ(l, "date"));
        if (!date || n == 0) continue;
        const qint64 ecart = premier.daysTo(_lundi(*date));
        // The gap is checked before it serves as an index: a session before the first week or
        // after the current one is left out.
        if (ecart < 0 || ecart / 7 >= n) continue;
        faites[static_cast<std::size_t>(ecart / 7)] += _nombre(valeurs::champ(l, "duree_heures"));
    }
    // Rounded to one decimal after the additions, so that rounding errors do not build up from row
    // to row.
    for (double& h : prevues) h = valeurs::arrondi_pair(h, 1);
    for (double& h : faites) h = valeurs::arrondi_pair(h, 1);
    d.barres = {Serie{QStringLiteral("Prévues"), prevues, QStringLiteral("faible")},
                Serie{QStringLiteral("Faites"), faites, QStringLiteral("accent")}};
    d.unite = QStringLiteral(" h");
    return d;
}

namespace {

std::map<QString, FonctionSerie>& registre() {
    // Created at the first call, so a name can be registered while other static objects are still
    // being set up.
    static std::map<QString, FonctionSerie> r;
    return r;
}

}  // namespace

void enregistrer_serie(const QString& nom, FonctionSerie fonction) {
    // Registering a name again replaces its function, and an empty function removes it.
    if (fonction)
        registre()[nom] = std::move(fonction);
    else
        registre().erase(nom);
}

const FonctionSerie* serie_nommee(const QString& nom) {
    const auto it = registre().find(nom);
    // The pointer leads into the registry: it stays good while other names are added or removed,
    // but not once this name is removed. Null for an unknown name.
    return it == registre().end() ? nullptr : &it->second;
}

}  // namespace series
