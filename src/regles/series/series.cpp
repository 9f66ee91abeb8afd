/*
 * Turns rows of JSON into chart records and resolves a chart's name to the function that computes
 * it. Rows pass through tolerant readers for dates, numbers and labels, are summed per label in
 * the order first met, and end up as a `Donnees` that can be tested for emptiness, reduced to
 * pairs or written as tab-separated text. The one mutable state is a registry with two layers: the
 * built-in series, filled on first use, and the overrides laid over them, which are consulted
 * first. While this file's statics are initialised, it also hands the resource catalogue a
 * function that tells whether a name is built in.
 */
#include "regles/series/series.h"

#include "catalogue/ressources.h"
#include "regles/series/series_interne.h"
#include "socle/valeurs.h"

#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <map>
#include <memory>

namespace series {

using namespace interne;

const QHash<QString, int> JOURS_SEMAINE = {
    {QStringLiteral("lundi"), 0},    {QStringLiteral("mardi"), 1},    {QStringLiteral("mercredi"), 2},
    {QStringLiteral("jeudi"), 3},    {QStringLiteral("vendredi"), 4}, {QStringLiteral("samedi"), 5},
    {QStringLiteral("dimanche"), 6},
};

// Labels are matched exactly, accents and capitals included, so a status label reworded elsewhere
// no longer finds its tone here.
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

namespace interne {

const QString TIRET = QStringLiteral("—");

}  // namespace interne

namespace {

// A label or a name in a tab-separated line: a tab or a line break inside would shift every
// later cell or start a false line.
QString cellule(QString texte) {
    for (QChar& c : texte)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QLatin1Char(' ');
    return texte;
}

QString nombre_tsv(double x) {
    if (entier(x)) return ecrire_entier(x);
    // Two decimals of the exact stored value, an exact tie to the even digit.
    char tampon[512];
    // The largest double has 309 digits before the point; with a sign, the point and two decimals
    // that makes 313 characters, so the buffer always suffices and the error code is not read. For
    // instance 0.125 is an exact tie and gives "0.12".
    const auto r = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::fixed, 2);
    return QString::fromLatin1(tampon, r.ptr - tampon);
}

using valeurs::date_iso;

// The local day of an instant given in seconds since 1970, with the zone's rules at that instant.
std::optional<QDate> jour_local(std::time_t secondes) {
    std::tm local{};
    if (::localtime_r(&secondes, &local) == nullptr) return std::nullopt;
    return QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::optional<QDate> jour_d_un_instant(std::string_view t) {
    const auto h = valeurs::horodatage(t);
    if (!h) return std::nullopt;
    if (!h->decalage) return h->date;  // local time already: the day as written
    return jour_local(static_cast<std::time_t>(h->secondes_unix()));
}

// Text longer than ten characters with a T or a space after the day is first tried as an instant,
// because its offset can change the day: 23:30 at offset zero is already the next day on a
// computer one hour ahead. If that does not read, the first ten characters alone decide.
std::optional<QDate> date_de_texte(std::string_view t) {
    if (t.size() > 10 && (t[10] == 'T' || t[10] == ' '))
        if (const auto jour = jour_d_un_instant(t)) return jour;
    return date_iso(t.substr(0, std::min<std::size_t>(10, t.size())));
}

}  // namespace

// ---- the reader of other resources ----

const Lignes& Autres::operator()(const QString& nom) const {
    // The operator returns a reference, so the empty result has to outlive the call; a local one
    // would dangle.
    static const Lignes aucune;
    return lire_ ? lire_(nom) : aucune;
}

// ---- the record ----

bool Donnees::vide() const {
    // Curves count as well as bars, and values that cancel out, such as 5 and -5, still make the
    // chart non-empty because each is tested alone.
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
    // Labels and values may differ in number; pairing stops at the shorter of the two.
    const std::size_t n = std::min(static_cast<std::size_t>(libelles.size()), v.size());
    for (std::size_t i = 0; i < n; ++i) paires.emplace_back(libelles[static_cast<qsizetype>(i)], v[i]);
    return paires;
}

// Bars come first, then curves, under a header whose first cell is empty to sit above the labels.
// One label "mars" and one bar series "A" holding 1.5 give an empty cell and "A", then "mars" and
// "1.50". There is no final line break.
QString Donnees::tsv() const {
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
            // A series shorter than the labels is filled with 0, so every line keeps the same
            // number of cells.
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
    // A classifier given by the caller wins over `cle`; with neither, `classer` stays empty and
    // the chart is not clickable.
    if (classer) {
        d.classer = std::move(classer);
    } else if (!cle.isEmpty()) {
        // The classifier outlives this call and is copied along with the record, so it owns its
        // set of labels through a shared pointer instead of referring to `d`.
        auto connus = std::make_shared<const QSet<QString>>(d.libelles.cbegin(), d.libelles.cend());
        d.classer = [connus, cle = cle8(cle)](const Json& ligne) -> std::optional<QString> {
            // The row's value goes through `_texte` so that a null or empty one becomes "—" and
            // can match a bar of that label. A value that has no bar of its own gives no category.
            QString t = _texte(lire(ligne, cle));
            if (connus->contains(t)) return t;
            return std::nullopt;
        };
    }
    return d;
}

Donnees& avec_les_tons(Donnees& donnees, const QHash<QString, QString>& tons) {
    for (Serie& s : donnees.barres) s.ton = tons.value(s.nom, s.ton);
    return donnees;
}

// One label without a known tone empties the whole list: "Validée" with "Autres" gives no tones at
// all. `tons` therefore has either one entry per label or none.
Donnees& _tons_des_statuts(Donnees& d) {
    QHash<QString, QString> table;
    for (const auto& [libelle, ton] : TONS_STATUT) table.insert(libelle, ton);
    QStringList tons;
    for (const QString& l : d.libelles) {
        const QString ton = table.value(l);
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
    if (instant.timeSpec() == Qt::LocalTime) return instant.date();
    return instant.toLocalTime().date();
}

std::optional<QDate> _date_de(const Json& valeur) {
    if (valeurs::vide(valeur)) return std::nullopt;
    if (valeur.is_string()) return date_de_texte(valeur.get_ref<const std::string&>());
    return date_de_texte(json::utf8(valeurs::texte(valeur)));
}

double _nombre(const Json& valeur) {
    if (valeurs::vide(valeur)) return 0.0;
    if (valeur.is_boolean()) return 1.0;
    if (valeur.is_number()) return valeur.get<double>();
    if (!valeur.is_string()) return 0.0;
    return nombre_de_texte(valeur.get_ref<const std::string&>()).value_or(0.0);
}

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
        // A row without a status is kept, since an empty text is not among the cancelled ones.
        if (!STATUTS_ANNULES.contains(valeurs::texte_ou_vide(l, "statut"))) gardees.push_back(l);
    }
    return gardees;
}

// Walks back from the current month, then reverses. Three months from January 2027 are collected
// as (2027, 1), (2026, 12), (2026, 11) and returned from November to January.
std::vector<CleMois> _mois_glissants(int mois, const QDate& aujourdhui) {
    const int n = std::max(1, mois);
    std::vector<CleMois> cles;
    cles.reserve(static_cast<std::size_t>(n));
    int a = aujourdhui.year(), m = aujourdhui.month();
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
    // The list of names starts at 0, hence the minus one; a month outside 1 to 12 yields an empty
    // name rather than a failure. Dropping two characters turns 2026 into "26".
    return MOIS_COURTS.value(mois - 1) + QLatin1Char(' ') + QString::number(annee).mid(2);
}

// Qt numbers days from Monday 1 to Sunday 7, so a Monday stays put and a Sunday goes back six
// days.
QDate _lundi(const QDate& jour) { return jour.addDays(-(jour.dayOfWeek() - 1)); }

void Totaux::ajouter(const QString& libelle, double valeur) {
    const auto i = index_.constFind(libelle);
    if (i != index_.cend()) {
        entrees_[*i].second += valeur;
        return;
    }
    // The size before the append is the position the new entry is about to take. Entries are never
    // removed or reordered, so the positions held in `index_` stay right.
    index_.insert(libelle, entrees_.size());
    // Adding to 0.0 turns a negative zero into a plain zero.
    entrees_.emplace_back(libelle, 0.0 + valeur);
}

// An unknown label and one whose values sum to zero both give 0.0; `contient` tells them apart.
double Totaux::total(const QString& libelle) const {
    const auto i = index_.constFind(libelle);
    return i == index_.cend() ? 0.0 : entrees_[*i].second;
}

QStringList _garder_les_premiers(const Totaux& totaux, int maximum) {
    QStringList gardes;
    const auto ordre = ordre_par_total(totaux.entrees());
    // `ordre` holds positions in the entries, not labels; a `maximum` of zero or less keeps
    // nothing.
    for (std::size_t i = 0; i < ordre.size() && static_cast<int>(i) < maximum; ++i)
        gardes << totaux.entrees()[ordre[i]].first;
    return gardes;
}

std::vector<double> cumul(const std::vector<double>& valeurs_, double depart) {
    std::vector<double> sommes;
    sommes.reserve(valeurs_.size());
    double total = depart;
    // The starting amount is included in each sum but has no entry of its own: 2 and 3 from 10
    // give 12 and 15.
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
        // Start dates are compared as text, which follows the calendar for ISO dates. The strict
        // comparison keeps the first row among equal dates.
        if (valeurs::comparer(d, plus_grand) > 0) {
            plus_grand = d;
            meilleure = &a;
        }
    }
    return *meilleure;
}

namespace {

// The series the product ships, each family from its own file, and what a caller laid over
// them (a replacement, or a removal that leaves the chart out) until it takes it back.
struct Registre {
    std::map<QString, FonctionSerie> integrees;
    // A name present with no function hides the built-in series; a name absent from this map
    // leaves it in force.
    std::map<QString, std::optional<FonctionSerie>> poses;
};

Registre& registre() {
    static Registre r = [] {
        Registre neuf;
        // Families are read in this order, so if both had a series of the same name, the second
        // one's would stay.
        for (auto* famille : {&interne::series_du_bureau, &interne::series_scolaires})
            for (auto& [nom, fonction] : (*famille)()) neuf.integrees[nom] = std::move(fonction);
        return neuf;
    }();
    return r;
}

}  // namespace

namespace {

// The catalogue sits beneath the series: it learns from here which names are the product's series.
[[maybe_unused]] const bool controle_pose = (ressources::poser_le_controle_des_series(&serie_integree), true);

}  // namespace

void enregistrer_serie(const QString& nom, FonctionSerie fonction) {
    if (fonction)
        registre().poses[nom] = std::move(fonction);
    else
        registre().poses[nom] = std::nullopt;
}

void retablir_serie(const QString& nom) { registre().poses.erase(nom); }

// Overrides are ignored: a built-in series that is currently hidden or replaced still answers
// true.
bool serie_integree(const QString& nom) { return registre().integrees.count(nom) != 0; }

// The pointer leads into the registry itself, so it must not be kept across a call that lays or
// takes back a series of that name.
const FonctionSerie* serie_nommee(const QString& nom) {
    Registre& r = registre();
    if (const auto pose = r.poses.find(nom); pose != r.poses.end()) return pose->second ? &*pose->second : nullptr;
    const auto it = r.integrees.find(nom);
    return it == r.integrees.end() ? nullptr : &it->second;
}

namespace interne {

// Largest value first, equal values by label: b 3, a 3, c 5 becomes c, a, b. A negative `maximum`
// keeps everything, while 0 keeps nothing.
Couples _par_valeur(Couples couples, int maximum) {
    std::stable_sort(couples.begin(), couples.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        return valeurs::comparer(a.first, b.first) < 0;
    });
    if (maximum >= 0 && couples.size() > static_cast<std::size_t>(maximum))
        couples.resize(static_cast<std::size_t>(maximum));
    return couples;
}

}  // namespace interne

}  // namespace series
