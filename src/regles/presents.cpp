/*
 * Gathers the pupils present on a day into sets of identifiers, from the enrolments and pupil rows
 * of the local copy. `par_classe` and `de_la_classe` both load the two resources and pass them to
 * `des_inscriptions`, which applies the stay rule of `sejour` and files each pupil under the class
 * he held that day. `de_l_ecole` runs `par_classe` once per year and merges the sets.
 */
#include "regles/presents.h"

#include "regles/annee_comptee.h"
#include "regles/sejour.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"

namespace presents {

namespace {

// The pupils of those enrolments in the school on `jour`, by the class each held him in that day;
// his own row, when the copy holds it, not gone.
std::map<QString, std::set<QString>> des_inscriptions(const std::vector<Json>& inscriptions,
                                                      const std::map<QString, Json>& eleves, const QDate& jour) {
    std::map<QString, std::set<QString>> classes;
    for (const Json& i : inscriptions) {
        const Json& statut = valeurs::champ(i, "statut");
        // Only a missing status or "validee" passes. The test is needed here because
        // `sejour::depuis` rules out "annulee" alone and would count any other status as a stay.
        if (!(statut.is_null() || statut == "validee") || !sejour::present(sejour::depuis(i), jour)) continue;
        const QString eleve = valeurs::texte_de(i, "eleve");
        const auto e = eleves.find(eleve);
        // A pupil whose row is not in the map is judged on his enrolment alone.
        if (e != eleves.end() && !sejour::eleve_present(e->second, jour)) continue;
        classes[sejour::classe_le(i, jour)].insert(eleve);
    }
    return classes;
}

}  // namespace

std::map<QString, std::set<QString>> par_classe(miroir::Miroir& miroir, const QString& ecole, const QStringList& annees,
                                                const QDate& jour) {
    std::map<QString, Json> eleves;
    for (Json& e : miroir.lister(QStringLiteral("eleves"), ecole)) {
        const QString id = valeurs::texte_de(e, "id");
        eleves.emplace(id, std::move(e));
    }
    const std::vector<Json> inscriptions =
        miroir.lister(QStringLiteral("inscriptions"), ecole, Json(), QString(), std::nullopt, annees);
    std::map<QString, std::set<QString>> classes = des_inscriptions(inscriptions, eleves, jour);
    // The test is on the enrolments read, not on the pupils found: enrolments that hold nobody
    // that day give an empty result, and the pupils' rows are not consulted.
    if (!inscriptions.empty()) return classes;
    for (const auto& [id, e] : eleves)
        if (sejour::eleve_present(e, jour)) classes[valeurs::texte_de(e, "classe")].insert(id);
    return classes;
}

std::optional<std::set<QString>> de_la_classe(miroir::Miroir& miroir, const QString& classe, const QDate& jour) {
    // The class's school and year from its row, else from an enrolment of it the copy keeps (a
    // teacher's copy holds his classes' stays without their rows).
    std::optional<Json> c = miroir.lire(QStringLiteral("classes"), classe);
    if (!c) {
        const std::vector<Json> une = miroir.lister(QStringLiteral("inscriptions"), QString(),
                                                    Json{{"classe", json::utf8(classe)}}, QString(), 1);
        if (une.empty()) return std::nullopt;
        // The enrolment stands in for the class's row: `ecole` and `annee_scolaire` are read under
        // the same keys from either.
        c = une.front();
    }
    const QString ecole = valeurs::texte_de(*c, "ecole"), annee = valeurs::texte_de(*c, "annee_scolaire");
    if (annee.isEmpty()) return std::nullopt;
    // The whole year is read rather than this class's enrolments: a pupil moved since then now
    // carries another class, and only his recorded changes lead back to this one.
    const std::vector<Json> inscriptions =
        miroir.lister(QStringLiteral("inscriptions"), ecole, Json(), QString(), std::nullopt, {annee});
    if (inscriptions.empty()) return std::nullopt;
    std::map<QString, Json> eleves;
    for (const Json& i : inscriptions) {
        const QString id = valeurs::texte_de(i, "eleve");
        if (eleves.count(id)) continue;
        if (std::optional<Json> e = miroir.lire(QStringLiteral("eleves"), id)) eleves.emplace(id, std::move(*e));
    }
    std::map<QString, std::set<QString>> classes = des_inscriptions(inscriptions, eleves, jour);
    // Nobody in the class that day gives an empty set, which the caller must tell apart from the
    // empty optional returned above.
    return std::move(classes[classe]);
}

std::set<QString> de_l_ecole(miroir::Miroir& miroir, const QString& ecole, const QStringList& annees,
                             const QDate& jour) {
    std::set<QString> siens;
    std::vector<Json> lues;
    if (annees.isEmpty()) {
        // Each school's counted years: its active ones, else the one it closed last.
        std::map<QString, std::vector<Json>> par_ecole;
        // The years are grouped by school first because an empty `ecole` brings in several
        // schools, and the choice of counted years is made within one school at a time.
        for (Json& a : miroir.lister(QStringLiteral("annees-scolaires"), ecole))
            par_ecole[valeurs::texte_de(a, "ecole")].push_back(std::move(a));
        for (const auto& [son_ecole, siennes] : par_ecole)
            for (Json& a : annee_comptee::annees_comptees(siennes)) lues.push_back(std::move(a));
    } else {
        for (Json& a : miroir.lister(QStringLiteral("annees-scolaires"), ecole))
            if (annees.contains(valeurs::texte_de(a, "id"))) lues.push_back(std::move(a));
    }
    for (const Json& a : lues) {
        const QString id = valeurs::texte_de(a, "id");
        const QDate fin = QDate::fromString(valeurs::texte_ou_vide(a, "date_fin").left(10), Qt::ISODate);
        // A year that ended on 30 June, asked for on 15 September, is read on 30 June, so
        // departures after its end do not empty it. A missing or unreadable end leaves `jour`.
        const QDate le = fin.isValid() && fin < jour ? fin : jour;
        for (const auto& [classe, eleves] : par_classe(miroir, ecole, {id}, le))
            siens.insert(eleves.begin(), eleves.end());
    }
    return siens;
}

}  // namespace presents
