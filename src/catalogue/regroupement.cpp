/*
 * Turns flat rows of marks and of absences into one summary row per student, ready to show as a
 * table. Both summaries take the same path: index the lookup lists by identifier, walk the input
 * in order, open a student's row the first time the student appears, add to it, then sort. A mark
 * also goes through its evaluation, which supplies the scale, the coefficient, the date and the
 * period filter. The means wait until the marks are all in, because they are computed exactly from
 * sums kept per scale. Input rows that are not objects, or that name no student, are skipped
 * without an error.
 */
#include "catalogue/regroupement.h"

#include "socle/decimal.h"
#include "socle/valeurs.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace regroupement {

namespace {

// Gives `de` something to return by reference when a key is not found, so a lookup never yields a
// dangling reference or a null pointer.
const Json NUL = Json();

// The text form of an identifier or a date: none as empty, a text as it is, anything else as
// its text form (42 and "42" give the same key).
QString cle_de(const Json& valeur) {
    if (valeur.is_null()) return QString();
    if (valeur.is_string()) return json::qstring(valeur.get<std::string>());
    return valeurs::texte(valeur);
}

// The first value that is not missing (none, empty, zero), as text; `defaut` when none is.
QString premier(std::initializer_list<const Json*> valeurs_, const QString& defaut = QString()) {
    for (const Json* v : valeurs_)
        if (v && !valeurs::vide(*v)) return cle_de(*v);
    return defaut;
}

// The map holds pointers into `lignes`, not copies: the vector must outlive the map and must not
// grow while the map is in use. With `par_periode`, rows of another period are left out, so
// looking them up later fails as if they did not exist.
std::unordered_map<std::string, const Json*> index(const std::vector<Json>& lignes, const QString& periode = {},
                                                   bool par_periode = false) {
    std::unordered_map<std::string, const Json*> par_id;
    par_id.reserve(lignes.size());
    for (const Json& l : lignes) {
        if (!l.is_object()) continue;
        const QString id = cle_de(valeurs::champ(l, "id"));
        if (id.isEmpty()) continue;
        if (par_periode && cle_de(valeurs::champ(l, "periode")) != periode) continue;
        par_id[id.toStdString()] = &l;  // the last row of an identifier wins
    }
    return par_id;
}

const Json& de(const std::unordered_map<std::string, const Json*>& index_, const QString& cle) {
    const auto it = index_.find(cle.toStdString());
    return it == index_.end() ? NUL : *it->second;
}

// The running state of one student while the marks are read: the row to be returned, and beside it
// the exact sums that the mean needs and the row does not show.
struct Releve {
    Json ligne;
    // Exact sums: scale -> the sum of its marks times their coefficients; the coefficients.
    std::map<QString, std::pair<Decimal, Decimal>> par_bareme;
    // The sum of the coefficients over all scales together. In the map above, the second member of
    // each pair is the scale itself as a number, the key being only its text.
    Decimal poids;
};

// Integers are tested before numbers in general, since `is_number` is true of them too; they are
// then taken as they are, without passing through a double. Null, booleans and other kinds give
// none.
std::optional<Decimal> decimal_de(const Json& v) {
    if (v.is_string()) return Decimal::lire(valeurs::sans_blancs(json::qstring(v.get<std::string>())));
    if (v.is_number_integer()) return Decimal(v.get<long long>());
    if (v.is_number()) return Decimal::depuis_reel(v.get<double>());
    return std::nullopt;
}

// The mean on 20 of the marks, exactly (each mark over its scale, weighted by its coefficient),
// rounded half to even at two places: the figure the report cards give the same marks.
std::optional<Decimal> moyenne_sur_20(const Releve& r) {
    // No mark was counted, so there is no mean and nothing to divide by.
    if (r.poids.est_zero() || r.par_bareme.empty()) return std::nullopt;
    // Over the product L of the scales: sum of (marks x L / scale), L / scale the product of the others.
    Decimal produit(1), numerateur;
    // Example: 15 out of 20 with coefficient 2, and 8 out of 10 with coefficient 1. The product is
    // 200, the numerator 30 x 10 + 8 x 20 = 460, and the result 460 x 20 / (200 x 3) = 15.33.
    for (const auto& [b, x] : r.par_bareme) produit = produit * x.second;
    for (const auto& [b, x] : r.par_bareme) {
        Decimal autres(1);
        for (const auto& [c, y] : r.par_bareme)
            if (c != b) autres = autres * y.second;
        numerateur += x.first * autres;
    }
    // The only division comes last, so rounding happens once, on the final figure.
    return Decimal::diviser(numerateur * Decimal(20), produit * r.poids, 2);
}

}  // namespace

// The keys are the fields that `releve_par_eleve` and `absences_par_eleve` write into their rows;
// rename one in both places. `id` and `_moyenne` are in the rows but have no column here.
const QHash<QString, ressources::Paires>& COLONNES() {
    static const QHash<QString, ressources::Paires> colonnes = {
        {QStringLiteral("notes"),
         {{QStringLiteral("eleve_nom"), QStringLiteral("Élève")},
          {QStringLiteral("matricule"), QStringLiteral("Matricule")},
          {QStringLiteral("classe_nom"), QStringLiteral("Classe")},
          {QStringLiteral("nb_notes"), QStringLiteral("Notes")},
          {QStringLiteral("moyenne"), QStringLiteral("Moyenne /20")},
          {QStringLiteral("absences"), QStringLiteral("Absent·e")},
          {QStringLiteral("derniere"), QStringLiteral("Dernière évaluation")}}},
        {QStringLiteral("absences"),
         {{QStringLiteral("eleve_nom"), QStringLiteral("Élève")},
          {QStringLiteral("matricule"), QStringLiteral("Matricule")},
          {QStringLiteral("classe_nom"), QStringLiteral("Classe")},
          {QStringLiteral("absences"), QStringLiteral("Absences")},
          {QStringLiteral("retards"), QStringLiteral("Retards")},
          {QStringLiteral("heures"), QStringLiteral("Heures")},
          {QStringLiteral("a_justifier"), QStringLiteral("À justifier")},
          {QStringLiteral("derniere"), QStringLiteral("Dernière")}}},
    };
    return colonnes;
}

namespace interne {

std::optional<double> nombre(const Json& valeur) {
    if (valeur.is_number()) return valeur.get<double>();
    if (!valeur.is_string()) return std::nullopt;
    static const QRegularExpression decimal(
        QStringLiteral("\\A\\s*[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?\\s*\\z"));
    const QString t = json::qstring(valeur.get<std::string>());
    if (!decimal.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// None shows as a dash. The 'f' form writes no thousands separator, so the only point to replace
// is the decimal one: 12.5 with one decimal gives "12,5".
QString format(std::optional<double> nombre_, int decimales) {
    if (!nombre_) return QStringLiteral("—");
    return QString::number(*nombre_, 'f', decimales).replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace interne

std::vector<Json> releve_par_eleve(const std::vector<Json>& notes, const std::vector<Json>& evaluations,
                                   const std::vector<Json>& eleves, const QString& periode) {
    // An empty period means no filter: evaluations of all periods are indexed.
    const auto par_evaluation = index(evaluations, periode, !periode.isEmpty());
    const auto par_eleve = index(eleves);
    std::vector<Releve> releves;
    std::unordered_map<std::string, size_t> rang;
    for (const Json& note : notes) {
        if (!note.is_object()) continue;
        const Json& evaluation = de(par_evaluation, cle_de(valeurs::champ(note, "evaluation")));
        // An evaluation that is unknown or outside the period drops the mark before a row is
        // opened, so a student with no mark in the period does not appear at all.
        if (evaluation.is_null()) continue;
        const QString cle = cle_de(valeurs::champ(note, "eleve"));
        if (cle.isEmpty()) continue;
        const Json& eleve = de(par_eleve, cle);
        // `rang` gives each student's position in `releves`. The size is read before the push
        // below, so it is exactly the index the new row will take.
        auto [it, nouveau] = rang.try_emplace(cle.toStdString(), releves.size());
        if (nouveau) {
            Releve r;
            r.ligne = Json::object();
            r.ligne["id"] = cle.toStdString();
            // The name carried by the mark comes before the one in the student list, so a student
            // missing from that list can still be named.
            r.ligne["eleve_nom"] = premier({&valeurs::champ(note, "eleve_nom"), &valeurs::champ(eleve, "nom_complet")},
                                           QStringLiteral("—"))
                                       .toStdString();
            r.ligne["matricule"] = premier({&valeurs::champ(eleve, "matricule")}).toStdString();
            r.ligne["classe_nom"] =
                premier({&valeurs::champ(evaluation, "classe_nom"), &valeurs::champ(eleve, "classe_nom")})
                    .toStdString();
            r.ligne["nb_notes"] = 0;
            r.ligne["absences"] = 0;
            r.ligne["derniere"] = "";
            releves.push_back(std::move(r));
        }
        // Taken only after the push, which may move the vector's elements and would invalidate an
        // earlier reference.
        Releve& r = releves[it->second];
        const QString date = cle_de(valeurs::champ(evaluation, "date"));
        // The class shown follows the latest evaluation that names one, which matters for a
        // student who changed class. On equal dates the first one met stays.
        if (valeurs::comparer(date, json::qstring(r.ligne["derniere"].get<std::string>())) > 0) {
            r.ligne["derniere"] = date.toStdString();
            const QString classe = cle_de(valeurs::champ(evaluation, "classe_nom"));
            if (!classe.isEmpty()) r.ligne["classe_nom"] = classe.toStdString();
        }
        // An absence is counted after the date update, so it still moves the last evaluation, but
        // it enters neither the number of marks nor the mean.
        if (!valeurs::vide(valeurs::champ(note, "absent"))) {
            r.ligne["absences"] = r.ligne["absences"].get<long long>() + 1;
            continue;
        }
        const std::optional<double> valeur = interne::nombre(valeurs::champ(note, "valeur"));
        const std::optional<double> bareme = interne::nombre(valeurs::champ(evaluation, "bareme"));
        // A zero scale must not get through: it would make the product of the scales, and so the
        // divisor of the mean, zero.
        if (!valeur || !bareme || *bareme == 0.0) continue;
        const std::optional<Decimal> v = decimal_de(valeurs::champ(note, "valeur"));
        const std::optional<Decimal> b = decimal_de(valeurs::champ(evaluation, "bareme"));
        std::optional<Decimal> c = decimal_de(valeurs::champ(evaluation, "coefficient"));
        // A missing, unreadable or zero coefficient counts as 1.
        if (!c || c->est_zero()) c = Decimal(1);
        if (!v || !b) continue;
        r.ligne["nb_notes"] = r.ligne["nb_notes"].get<long long>() + 1;
        // Marks are pooled by scale, written with six decimals so that 20 and 20.0 share one
        // entry; the mean then loops over the few distinct scales instead of over the marks.
        auto& [somme, sur] = r.par_bareme[b->fixe(6)];
        somme += *v * *c;
        sur = *b;
        r.poids += *c;
    }
    std::vector<Json> lignes;
    lignes.reserve(releves.size());
    for (Releve& r : releves) {
        const std::optional<Decimal> moyenne = moyenne_sur_20(r);
        r.ligne["moyenne"] =
            moyenne ? json::utf8(moyenne->fixe(2).replace(QLatin1Char('.'), QLatin1Char(','))) : std::string("—");
        // The same mean as a number, beside its text with a comma; null when the text is a dash.
        r.ligne["_moyenne"] = moyenne ? Json(moyenne->vers_reel()) : Json();
        lignes.push_back(std::move(r.ligne));
    }
    const auto texte = [](const Json& l, const char* cle) { return json::qstring(l[cle].get<std::string>()); };
    // Sorted by class, then by name; equal rows keep the order in which the students first
    // appeared.
    std::stable_sort(lignes.begin(), lignes.end(), [&](const Json& a, const Json& b) {
        const int c = valeurs::comparer(texte(a, "classe_nom"), texte(b, "classe_nom"));
        if (c != 0) return c < 0;
        return valeurs::comparer(texte(a, "eleve_nom"), texte(b, "eleve_nom")) < 0;
    });
    return lignes;
}

std::vector<Json> absences_par_eleve(const std::vector<Json>& absences, const std::vector<Json>& eleves) {
    const auto par_eleve = index(eleves);
    std::vector<Json> lignes;
    std::unordered_map<std::string, size_t> rang;
    for (const Json& absence : absences) {
        if (!absence.is_object()) continue;
        const QString cle = cle_de(valeurs::champ(absence, "eleve"));
        if (cle.isEmpty()) continue;
        const Json& eleve = de(par_eleve, cle);
        auto [it, nouveau] = rang.try_emplace(cle.toStdString(), lignes.size());
        if (nouveau) {
            Json l = Json::object();
            l["id"] = cle.toStdString();
            l["eleve_nom"] = premier({&valeurs::champ(absence, "eleve_nom"), &valeurs::champ(eleve, "nom_complet")},
                                     QStringLiteral("—"))
                                 .toStdString();
            l["matricule"] = premier({&valeurs::champ(eleve, "matricule")}).toStdString();
            l["classe_nom"] =
                premier({&valeurs::champ(absence, "classe_nom"), &valeurs::champ(eleve, "classe_nom")}).toStdString();
            l["absences"] = 0;
            l["retards"] = 0;
            l["heures"] = 0;
            l["a_justifier"] = 0;
            l["derniere"] = "";
            lignes.push_back(std::move(l));
        }
        Json& l = lignes[it->second];
        const auto ajouter = [&l](const char* k, long long n) { l[k] = l[k].get<long long>() + n; };
        const Json& type = valeurs::champ(absence, "type_absence");
        // A late arrival adds no hours. Any other type, even a missing one, counts as an absence.
        if (type.is_string() && type.get<std::string>() == "retard") {
            ajouter("retards", 1);
        } else {
            ajouter("absences", 1);
            const double heures = interne::nombre(valeurs::champ(absence, "heures")).value_or(0.0);
            // Hours are cut to a whole number row by row, before adding: 2.5 then 1.5 gives 3.
            // Unreadable hours add 0.
            ajouter("heures", std::isfinite(heures) ? static_cast<long long>(std::trunc(heures)) : 0);
        }
        const Json& statut = valeurs::champ(absence, "statut");
        // Only the exact status "justifiee" is left out; a missing status counts as still to
        // justify, and late arrivals are included.
        if (!(statut.is_string() && statut.get<std::string>() == "justifiee")) ajouter("a_justifier", 1);
        const QString date = cle_de(valeurs::champ(absence, "date"));
        if (valeurs::comparer(date, json::qstring(l["derniere"].get<std::string>())) > 0)
            l["derniere"] = date.toStdString();
    }
    const auto total = [](const Json& l) { return l["absences"].get<long long>() + l["retards"].get<long long>(); };
    // Students with the most absences and late arrivals together come first, ties going by name: 2
    // absences and 3 late arrivals rank before 4 absences.
    std::stable_sort(lignes.begin(), lignes.end(), [&](const Json& a, const Json& b) {
        if (total(a) != total(b)) return total(a) > total(b);
        return valeurs::comparer(json::qstring(a["eleve_nom"].get<std::string>()),
                                 json::qstring(b["eleve_nom"].get<std::string>())) < 0;
    });
    return lignes;
}

}  // namespace regroupement
