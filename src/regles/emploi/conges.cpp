/*
 * Decides which holidays apply to a class, a school and a day, working on JSON rows. Identifier
 * fields are turned into sets by `_identifiants` and day fields into optional dates by `_jour`,
 * and the rules are built on those two readings. `concernant` filters by scope alone, `conge_du`
 * by day alone, and `fermeture` applies school, day and scope in one pass. No state is kept
 * between calls. Where a single holiday is returned, the first match in the caller's order wins,
 * so the caller's sort decides between overlapping holidays.
 */
#include "regles/emploi/conges.h"

#include "regles/emploi/occurrences.h"
#include "socle/valeurs.h"

namespace conges {

std::optional<QDate> _jour(const Json& valeur) { return occurrences::jour_de(valeur); }

// A text is cut at commas and its pieces trimmed, so "3, 7," gives {3, 7}: the blank piece after
// the last comma is dropped.
QSet<QString> _identifiants(const Json& valeur) {
    QSet<QString> ids;
    if (valeur.is_string()) {
        for (const QString& morceau : json::chaine(valeur).split(QLatin1Char(','))) {
            const QString id = valeurs::sans_blancs(morceau);
            if (!id.isEmpty()) ids.insert(id);
        }
    } else if (valeur.is_array()) {
        // Elements without a readable identifier all collapse into one empty text, which the next
        // line removes. Left in, it would make the set non-empty and `toute_l_ecole` would take
        // the holiday for a restricted one.
        for (const Json& e : valeur) ids.insert(valeurs::texte_ou_vide(e.is_object() ? valeurs::champ(e, "id") : e));
        ids.remove(QString());
    } else if (!valeurs::vide(valeur)) {
        ids.insert(valeurs::texte(valeur));  // a lone identifier
    }
    return ids;
}

// The scope is read from absence: a field holding just blanks or commas gives an empty set and
// counts as naming nothing.
bool toute_l_ecole(const Json& conge) {
    return _identifiants(valeurs::champ(conge, "cycles")).isEmpty() &&
           _identifiants(valeurs::champ(conge, "classes")).isEmpty();
}

std::vector<Json> concernant(const std::vector<Json>& conges, const Json& classe, const std::vector<Json>& niveaux) {
    std::vector<Json> retenus;
    if (classe.is_null()) {
        for (const Json& c : conges)
            if (toute_l_ecole(c)) retenus.push_back(c);
        return retenus;
    }
    const QString niveau = valeurs::texte_ou_vide(classe, "niveau");
    QString cycle;
    // A class row carries its level, not its cycle, so the cycle is looked up in the level rows.
    // An unknown level leaves it empty, and the class is then matched by its own identifier or by
    // whole-school holidays.
    for (const Json& n : niveaux)
        if (valeurs::texte_ou_vide(n, "id") == niveau) cycle = valeurs::texte_ou_vide(n, "cycle");
    const QString id = valeurs::texte_ou_vide(classe, "id");
    for (const Json& c : conges) {
        if (toute_l_ecole(c) || _identifiants(valeurs::champ(c, "classes")).contains(id) ||
            (!cycle.isEmpty() && _identifiants(valeurs::champ(c, "cycles")).contains(cycle)))
            retenus.push_back(c);
    }
    return retenus;
}

QString conge_du(const std::vector<Json>& conges, const QDate& jour) {
    for (const Json& c : conges) {
        // Both days must read, and both are included: a holiday from 21/12 to 05/01 still covers
        // 05/01.
        const auto debut = _jour(valeurs::champ(c, "date_debut"));
        const auto fin = _jour(valeurs::champ(c, "date_fin"));
        if (!debut || !fin || jour < *debut || jour > *fin) continue;
        const QString nom = valeurs::texte_ou_vide(c, "nom");
        // The fallback name keeps the result non-empty for an unnamed holiday. An empty result
        // therefore means that no holiday covers the day, which `Fermetures::_du_jour` relies on.
        return nom.isEmpty() ? QStringLiteral("Congé") : nom;
    }
    return {};
}

bool de_l_ecole(const Json& conge, const QString& ecole) {
    const QString sienne = valeurs::texte_ou_vide(conge, "ecole");
    return ecole.isEmpty() || sienne.isEmpty() || sienne == ecole;
}

namespace {

bool couvre(const Json& conge, const QDate& jour) {
    const auto debut = _jour(valeurs::champ(conge, "date_debut"));
    const auto fin = _jour(valeurs::champ(conge, "date_fin"));
    return debut && fin && jour >= *debut && jour <= *fin;
}

}  // namespace

std::optional<Json> fermeture(const std::vector<Json>& conges, const QDate& jour, const Json& classe,
                              const std::vector<Json>& niveaux, const QString& ecole) {
    const bool avec_classe = classe.is_object();
    const QString la_sienne = avec_classe ? valeurs::texte_ou_vide(classe, "ecole") : QString();
    // The class's own school goes before the argument, which serves when there is no class or when
    // its row names no school. A class of school 2 asked with `ecole` "1" is judged on the
    // holidays of school 2 and on those naming no school.
    const QString quelle = la_sienne.isEmpty() ? ecole : la_sienne;
    QString id, cycle;
    if (avec_classe) {
        id = valeurs::texte_ou_vide(classe, "id");
        const QString niveau = valeurs::texte_ou_vide(classe, "niveau");
        for (const Json& n : niveaux)
            if (valeurs::texte_ou_vide(n, "id") == niveau) cycle = valeurs::texte_ou_vide(n, "cycle");
    }
    // The first holiday, in the order given, of the class's school, over the day, and that closes
    // the class (the same as `concernant` then `conge_du`, without a copy of any holiday).
    for (const Json& c : conges) {
        if (!de_l_ecole(c, quelle) || !couvre(c, jour)) continue;
        if (toute_l_ecole(c)) return c;
        // Without a class, a holiday limited to cycles or classes is passed over and the search
        // goes on to the next one.
        if (avec_classe && (_identifiants(valeurs::champ(c, "classes")).contains(id) ||
                            (!cycle.isEmpty() && _identifiants(valeurs::champ(c, "cycles")).contains(cycle))))
            return c;
    }
    return std::nullopt;
}

QString raison(const Json& conge) {
    QString nom = valeurs::texte_ou_vide(conge, "nom");
    if (nom.isEmpty()) nom = QStringLiteral("Congé");
    const auto debut = _jour(valeurs::champ(conge, "date_debut"));
    const auto fin = _jour(valeurs::champ(conge, "date_fin"));
    if (!debut || !fin) return nom;
    const QString format = QStringLiteral("dd/MM/yyyy");
    if (*debut == *fin) return nom + QStringLiteral(", le ") + debut->toString(format);
    return nom + QStringLiteral(", du ") + debut->toString(format) + QStringLiteral(" au ") + fin->toString(format);
}

}  // namespace conges
