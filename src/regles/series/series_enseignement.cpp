// The series of teaching: marks brought to 20, their classes, averages and pass rates, and the
// teaching hours planned beside those done.
#include "regles/series/series.h"

#include "regles/series/series_interne.h"
#include "socle/valeurs.h"

#include <QSet>

#include <algorithm>
#include <charconv>
#include <map>

namespace series {

using namespace interne;

namespace {

// A number that may be missing (absent, null, "") or unreadable, as marks and scales are read:
// none when missing, and `illisible` set when it does not read.
struct NombreLu {
    std::optional<double> valeur;
    bool illisible = false;
};

NombreLu nombre_lu(const Json& v) {
    // A missing number is returned without the flag, which lets callers tell an empty cell from
    // one that holds something unreadable.
    if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) return {};
    if (v.is_boolean()) return {v.get<bool>() ? 1.0 : 0.0, false};
    if (v.is_number()) return {v.get<double>(), false};
    if (v.is_string()) {
        if (const auto x = nombre_de_texte(v.get_ref<const std::string&>())) return {*x, false};
    }
    // Text that does not parse ends here, as do arrays and objects.
    return {std::nullopt, true};
}

}  // namespace

// ---- marks on 20 ----

QString _court(double nombre) {
    // Whole numbers are written without decimals; others get at most six significant digits and a
    // decimal comma, so 12.5 becomes "12,5" and 13.3333333 becomes "13,3333".
    if (entier(nombre)) return ecrire_entier(nombre);
    char tampon[64];
    const auto r = std::to_chars(tampon, tampon + sizeof tampon, nombre, std::chars_format::general, 6);
    return QString::fromLatin1(tampon, r.ptr - tampon).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Counts values into the classes between consecutive bounds, which are expected in ascending
// order. Missing values and those outside the bounds are counted nowhere.
Couples histogramme(const std::vector<std::optional<double>>& valeurs_, const std::vector<double>& bornes) {
    Couples classes;
    if (bornes.size() < 2) return classes;
    // The classes are all created at zero first, so an empty one keeps its place on the axis.
    for (std::size_t i = 0; i + 1 < bornes.size(); ++i)
        classes.emplace_back(_court(bornes[i]) + QChar(0x2013) + _court(bornes[i + 1]), 0.0);
    for (const auto& v : valeurs_) {
        if (!v) continue;
        for (std::size_t i = 0; i + 1 < bornes.size(); ++i) {
            // Classes include their lower bound and exclude the upper one, except the last, which
            // includes both. With bounds 0, 10 and 20, a mark of 10 goes to "10–20", and so does a
            // full 20.
            const bool derniere = i + 2 == bornes.size();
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
    // Runs the histogram on this single value and returns the class that received it, so the label
    // and the treatment of bounds cannot drift from the chart's.
    for (const auto& [libelle, compte] : histogramme({valeur}, bornes))
        if (compte != 0.0) return libelle;
    return std::nullopt;
}

std::optional<double> sur_20(const Json& valeur, const Json& bareme) {
    const NombreLu note = nombre_lu(valeur), sur = nombre_lu(bareme);
    // A zero scale is refused along with missing or unreadable input, since it would be divided
    // by. Otherwise 15 on a scale of 30 gives 10.
    if (note.illisible || sur.illisible || !note.valeur || !sur.valeur || *sur.valeur == 0.0) return std::nullopt;
    return *note.valeur / *sur.valeur * 20;
}

std::vector<double> notes_sur_20(const Lignes& notes, const Lignes& evaluations) {
    QHash<QString, Json> baremes;
    for (const Json& e : evaluations) baremes.insert(valeurs::texte_de(e, "id"), valeurs::champ(e, "bareme"));
    static const Json VINGT = 20;
    std::vector<double> sur_vingt;
    for (const Json& n : notes) {
        // A mark with a non-empty `absent` field is left out of the result altogether rather than
        // counted as zero.
        if (!valeurs::vide(valeurs::champ(n, "absent"))) continue;
        const QString cle = texte_plein(valeurs::champ(n, "evaluation"));
        const auto b = baremes.constFind(cle);
        // The default of 20 applies when the evaluation is not found. An evaluation that is found
        // but has a null or empty scale gives no value, and its mark is dropped.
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
    // The map takes its comparison as a function pointer, so the function has to be handed to the
    // constructor; a default-built map would call a null pointer.
    std::map<QString, Etat, bool (*)(const QString&, const QString&)> groupes(
        [](const QString& a, const QString& b) { return valeurs::comparer(a, b) < 0; });
    for (const Json& l : lignes) {
        const NombreLu lu = nombre_lu(lire(l, v));
        // This test comes before the group is looked up, because `groupes[...]` creates what it
        // does not find. A group with no readable value therefore does not appear, and any group
        // that exists holds at least one value.
        if (!lu.valeur) continue;
        ajouter(groupes[_texte(lire(l, c))], *lu.valeur);
    }
    Couples paires;
    const int n = std::max(0, std::min(maximum, MAX_BARRES));
    for (const auto& [libelle, etat] : groupes) {
        // The limit cuts after sorting, so the groups kept are the first ones by label, not the
        // largest or the first met.
        if (static_cast<int>(paires.size()) >= n) break;
        paires.emplace_back(libelle, resultat(etat));
    }
    return paires;
}

}  // namespace

// Keeps a sum and a count per group. The count is at least 1 when the mean is taken, so the
// division holds: 12, 13 and 15 give 40 / 3, rounded to 13.33.
Couples moyenne_par(const Lignes& lignes, const QString& cle, const QString& cle_valeur, int maximum) {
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
            // A value equal to the threshold passes. With a threshold of 10, the values 8, 10 and
            // 14 give 2 passes out of 3, about 66.7 % before rounding.
            if (x >= seuil) ++g.first;
            ++g.second;
        },
        [](const std::pair<int, int>& g) {
            return valeurs::arrondi_pair(static_cast<double>(g.first) / g.second * 100);
        });
}

// ---- planned and done teaching hours ----

namespace {

// "H:M" with one or two digits each, in the first five characters, nothing after the minute.
std::optional<int> minutes_du_jour(const Json& valeur) {
    // Cutting at five characters drops the seconds of "08:30:00", which reads as 510 minutes.
    // "8:30:00" is cut to "8:30:" and refused, since three characters then follow the first colon.
    const QString t = valeurs::debut(texte_plein(valeur), 5);
    const qsizetype deux_points = t.indexOf(QLatin1Char(':'));
    if (deux_points < 1 || deux_points > 2) return std::nullopt;
    const qsizetype chiffres_minute = t.size() - deux_points - 1;
    if (chiffres_minute < 1 || chiffres_minute > 2) return std::nullopt;
    int h = 0, m = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (i == deux_points) continue;
        // Every character but the first colon must be a plain digit, which also rules out signs,
        // spaces and a second colon.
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
        // Leave without a readable end lasts one day, and leave without a readable start was
        // skipped above. An end before the start is kept as is and covers no day in either use
        // below.
        lus.push_back({*debut, fin ? *fin : *debut});
    }
    return lus;
}

}  // namespace

double _heures_du_creneau(const Json& creneau) {
    const auto debut = minutes_du_jour(valeurs::champ(creneau, "heure_debut"));
    const auto fin = minutes_du_jour(valeurs::champ(creneau, "heure_fin"));
    if (!debut || !fin) return 0.0;
    // Gives hours: 08:30 to 10:00 is 90 minutes, or 1.5. A slot that ends before it starts counts
    // as zero instead of taking hours away from the day.
    return std::max(0.0, (*fin - *debut) * 60 / 3600.0);
}

QSet<QDate> _jours_de_conge(const Lignes& conges) {
    QSet<QDate> jours;
    // Both ends of a leave are included, and overlapping leaves merge because the days go into a
    // set.
    for (const Conge& c : conges_lus(conges))
        for (QDate d = c.debut; d <= c.fin; d = d.addDays(1)) jours.insert(d);
    return jours;
}

Donnees heures_prevues_faites(const Lignes& creneaux, const Lignes& seances, const Lignes& conges, const Json& annee,
                              int semaines, std::optional<QDate> aujourdhui) {
    const QDate jour = aujourd_hui(aujourdhui);
    const int n = std::max(0, std::min(semaines, MAX_BARRES));
    // The window is `n` whole weeks, the current one last. For 4 weeks and a current Monday of
    // 10/03/2025, it starts on 17/02.
    const QDate premier = _lundi(jour).addDays(-7LL * (n - 1));
    // Leave is tested day by day against its intervals: a leave row running for years costs
    // nothing more than a short one.
    const auto pris = conges_lus(conges);
    auto en_conge = [&pris](const QDate& d) {
        return std::any_of(pris.begin(), pris.end(), [&d](const Conge& c) { return c.debut <= d && d <= c.fin; });
    };
    const auto debut_annee = _date_de(valeurs::champ(annee, "date_debut"));
    const auto fin_annee = _date_de(valeurs::champ(annee, "date_fin"));

    // Planned hours for one ordinary week, indexed from Monday at 0. The loop over `k` below
    // relies on the same numbering in JOURS_SEMAINE.
    double par_jour[7] = {};
    for (const Json& c : creneaux) {
        const auto j = JOURS_SEMAINE.constFind(texte_plein(valeurs::champ(c, "jour")).toLower());
        if (j != JOURS_SEMAINE.cend()) par_jour[*j] += _heures_du_creneau(c);
    }
    Donnees d;
    std::vector<double> prevues(static_cast<std::size_t>(n), 0.0), faites(static_cast<std::size_t>(n), 0.0);
    for (int s = 0; s < n; ++s) {
        const QDate lundi = premier.addDays(7LL * s);
        d.libelles << libelle_jour(lundi);
        for (int k = 0; k < 7; ++k) {
            const QDate jr = lundi.addDays(k);
            // A day adds its planned hours when it is not after today, not on leave and within the
            // school year. A missing year bound sets no limit on its side. The current week thus
            // grows day by day.
            if (jr > jour || en_conge(jr) || (debut_annee && jr < *debut_annee) || (fin_annee && jr > *fin_annee))
                continue;
            prevues[static_cast<std::size_t>(s)] += par_jour[k];
        }
    }
    for (const Json& l : seances) {
        const QString statut = texte_plein(valeurs::champ(l, "statut"));
        // Sessions with another status add nothing, so the second bar shows hours done and not
        // merely scheduled.
        if (statut != QLatin1String("termine") && statut != QLatin1String("valide")) continue;
        const auto date = _date_de(valeurs::champ(l, "date"));
        if (!date || n == 0) continue;
        const qint64 ecart = premier.daysTo(_lundi(*date));
        // The gap runs from Monday to Monday, so it is a multiple of 7 and divides exactly into a
        // week index. Negative gaps are before the window, and an index of `n` or more is after
        // the current week; both would fall outside `faites`.
        if (ecart < 0 || ecart / 7 >= n) continue;
        faites[static_cast<std::size_t>(ecart / 7)] += _nombre(valeurs::champ(l, "duree_heures"));
    }
    // Rounding waits until the weeks are summed, so small rounding errors do not add up from slot
    // to slot.
    for (double& h : prevues) h = valeurs::arrondi_pair(h, 1);
    for (double& h : faites) h = valeurs::arrondi_pair(h, 1);
    d.barres = {Serie{QStringLiteral("Prévues"), prevues, QStringLiteral("faible")},
                Serie{QStringLiteral("Faites"), faites, QStringLiteral("accent")}};
    d.unite = QStringLiteral(" h");
    return d;
}

}  // namespace series
