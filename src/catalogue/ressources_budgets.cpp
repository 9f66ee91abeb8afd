// The consumed amount and rate of the budgets and of their category shares, summed from the
// expense documents of the mirror: an expense entered offline counts at once.
#include "catalogue/ressources.h"

#include "socle/valeurs.h"
#include "stockage/miroir.h"

#include <cmath>
#include <map>

namespace ressources {

namespace {

bool est_chiffre(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The day written in the first ten characters of the value's text form (2025-09-01, or the same
// followed by a time); none otherwise.
std::optional<QDate> jour(const Json& valeur) {
    if (valeur.is_null()) return std::nullopt;
    const QString t = valeurs::texte(valeur).left(10);
    if (t.size() != 10 || t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-')) return std::nullopt;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!est_chiffre(t[i])) return std::nullopt;
    const QDate d(t.left(4).toInt(), t.mid(5, 2).toInt(), t.mid(8, 2).toInt());
    if (!d.isValid()) return std::nullopt;
    return d;
}

// The text form of a value, "" when it is empty.
QString texte_ou_vide(const Json& valeur) { return valeurs::vide(valeur) ? QString() : valeurs::texte(valeur); }

// A whole amount: 0 when empty, a number cut toward zero, a text holding a whole number in
// decimal digits; none for anything else ("12 500", "12,5", "12.5", true).
std::optional<long long> entier_du_montant(const Json& valeur) {
    if (valeurs::vide(valeur)) return 0;
    if (valeur.is_number_integer() || valeur.is_number_unsigned() || valeur.is_number_float())
        return valeurs::entier(valeur);
    if (!valeur.is_string()) return std::nullopt;
    const QString t = valeurs::sans_blancs(json::chaine(valeur));
    qsizetype i = (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) ? 1 : 0;
    if (i == t.size()) return std::nullopt;
    for (qsizetype j = i; j < t.size(); ++j)
        if (!est_chiffre(t[j])) return std::nullopt;
    bool ok = false;
    const long long n = t.toLongLong(&ok);
    return ok ? std::optional<long long>(n) : std::nullopt;
}

// The reads of one call, each made at most once.
class Consommation {
public:
    explicit Consommation(const LectureMiroir& miroir) : miroir_(miroir) {}

    const Json& budget(const QString& id) { return lu(budgets_, QStringLiteral("budgets"), id); }

    // The expenses of a school's year (of one category when given); none when the year has no
    // usable first or last day.
    std::optional<long long> depenses(const QString& ecole, const QString& annee_id, const QString& categorie) {
        const Json& annee = lu(annees_, QStringLiteral("annees-scolaires"), annee_id);
        const auto premier = jour(valeurs::champ(annee, "date_debut"));
        const auto dernier = jour(valeurs::champ(annee, "date_fin"));
        if (!premier || !dernier) return std::nullopt;

        auto it = pieces_.find(ecole);
        if (it == pieces_.end())
            it = pieces_
                     .emplace(ecole, miroir_.lister ? miroir_.lister(QStringLiteral("pieces-comptables"), ecole)
                                                    : std::vector<Json>())
                     .first;
        long long total = 0;
        for (const Json& piece : it->second) {
            if (valeurs::texte_de(piece, "type_piece") != QLatin1String("depense")) continue;
            const auto date = jour(valeurs::champ(piece, "date"));
            if (!date || *date < *premier || *date > *dernier) continue;
            if (!categorie.isEmpty() && texte_ou_vide(valeurs::champ(piece, "categorie")) != categorie) continue;
            const auto montant = entier_du_montant(valeurs::champ(piece, "montant"));
            if (!montant) continue;
            total += *montant;
        }
        return total;
    }

private:
    const Json& lu(std::map<QString, Json>& cache, const QString& ressource, const QString& id) {
        auto it = cache.find(id);
        if (it == cache.end()) {
            std::optional<Json> ligne = miroir_.lire ? miroir_.lire(ressource, id) : std::nullopt;
            it = cache.emplace(id, ligne && ligne->is_object() ? std::move(*ligne) : Json::object()).first;
        }
        return it->second;
    }

    const LectureMiroir& miroir_;
    std::map<QString, Json> annees_;
    std::map<QString, Json> budgets_;
    std::map<QString, std::vector<Json>> pieces_;
};

}  // namespace

std::vector<Json> completer(const QString& nom, std::vector<Json> lignes, const LectureMiroir* miroir) {
    const bool budgets = nom == QLatin1String("budgets");
    if ((!budgets && nom != QLatin1String("budgets-categorie")) || !miroir || lignes.empty()) return lignes;

    Consommation calcul(*miroir);
    for (Json& ligne : lignes) {
        if (!ligne.is_object()) continue;
        const Json* budget = &ligne;
        QString categorie;
        Json allocation;
        if (budgets) {
            allocation = valeurs::champ(ligne, "budget_prevu");
        } else {
            budget = &calcul.budget(texte_ou_vide(valeurs::champ(ligne, "budget")));
            categorie = texte_ou_vide(valeurs::champ(ligne, "categorie"));
            allocation = valeurs::champ(ligne, "montant_prevu");
        }
        const auto consomme = calcul.depenses(texte_ou_vide(valeurs::champ(*budget, "ecole")),
                                              texte_ou_vide(valeurs::champ(*budget, "annee_scolaire")), categorie);
        if (!consomme) continue;
        const long long prevu = entier_du_montant(allocation).value_or(0);
        QString taux = QStringLiteral("—");
        if (prevu != 0) {
            const double rapport = static_cast<double>(*consomme) / static_cast<double>(prevu);
            taux = QString::number(valeurs::arrondi_entier(rapport * 100.0)) + QStringLiteral(" %");
        }
        ligne["montant_consomme"] = *consomme;
        ligne["consommation"] = json::utf8(taux);
    }
    return lignes;
}

std::vector<Json> completer(const QString& nom, std::vector<Json> lignes, miroir::Miroir* miroir) {
    if (!miroir) return completer(nom, std::move(lignes), static_cast<const LectureMiroir*>(nullptr));
    const LectureMiroir lecture{
        .lire = [miroir](const QString& ressource, const QString& id) { return miroir->lire(ressource, id); },
        .lister = [miroir](const QString& ressource, const QString& ecole) { return miroir->lister(ressource, ecole); },
    };
    return completer(nom, std::move(lignes), &lecture);
}

}  // namespace ressources
