/*
 * Answers whether a class or a school is closed on a day, from holidays and levels loaded once at
 * construction. `pour_la_classe` goes from the cheapest answer to the dearest: a result already
 * judged, then a day where the class cannot matter, then the class's row, read from the mirror and
 * kept. The maps it fills last as long as the object, so later changes to the mirror's holidays
 * are not seen by it.
 */
#include "regles/emploi/fermetures.h"

#include "regles/emploi/conges.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"

#include <QtGlobal>

#include <algorithm>
#include <exception>

namespace fermetures {

Fermetures::Fermetures(miroir::Miroir* miroir, const QString& ecole) : miroir_(miroir), ecole_(ecole) {
    if (!miroir_) return;
    try {
        conges_ = miroir_->lister(QStringLiteral("conges"), ecole_, Json(), QStringLiteral("date_debut"));
        // Levels serve only to find a class's cycle, so they are not read when there is no holiday
        // to judge.
        if (!conges_.empty()) niveaux_ = miroir_->lister(QStringLiteral("niveaux"));
    } catch (const std::exception& e) {
        qWarning("Congés du miroir illisibles : %s", e.what());
        // A failure while reading the levels also drops the holidays already read: `vide()`
        // becomes true and both questions answer "open".
        conges_.clear();
    }
}

const std::vector<Json>& Fermetures::_du_jour(const QDate& jour) {
    auto trouve = du_jour_.find(jour);
    if (trouve != du_jour_.end()) return trouve->second;
    std::vector<Json> couvrants;
    for (const Json& c : conges_)
        if (!conges::conge_du({c}, jour).isEmpty()) couvrants.push_back(c);
    // The returned reference stays valid while other days are added, since a `std::map` does not
    // move its elements. A day without holidays is kept too, as an empty list.
    return du_jour_.emplace(jour, std::move(couvrants)).first->second;
}

std::optional<Json> Fermetures::pour_la_classe(const QString& classe, const QDate& jour) {
    if (conges_.empty()) return std::nullopt;
    const auto cle = std::make_pair(classe, jour);
    if (const auto jugee = resultats_.find(cle); jugee != resultats_.end()) return jugee->second;
    // Only the holidays over the day can close it, in their order.
    const std::vector<Json>& couvrants = _du_jour(jour);
    // `all_of` is true for an empty list, so a day with no holiday also takes this short way and
    // gets an empty result.
    const bool sans_la_classe = std::all_of(couvrants.begin(), couvrants.end(), [](const Json& c) {
        return conges::toute_l_ecole(c) && valeurs::texte_ou_vide(c, "ecole").isEmpty();
    });
    if (sans_la_classe) {
        std::optional<Json> r;
        if (!couvrants.empty()) r = couvrants.front();
        return resultats_.emplace(cle, std::move(r)).first->second;
    }
    auto trouvee = classes_.find(classe);
    if (trouvee == classes_.end()) {
        Json ligne;
        try {
            if (miroir_ && !classe.isEmpty())
                if (const std::optional<Json> lue = miroir_->lire(QStringLiteral("classes"), classe);
                    lue && lue->is_object() && !lue->empty())
                    ligne = *lue;
        } catch (const std::exception&) {
            // A busy base: the class is judged by its identifier alone.
        }
        // This minimal row has no level, so a holiday limited to cycles cannot match it, while one
        // naming the class by its identifier still can.
        if (!ligne.is_object()) ligne = Json{{"id", json::utf8(classe)}, {"ecole", json::utf8(ecole_)}};
        trouvee = classes_.emplace(classe, std::move(ligne)).first;
    }
    return resultats_.emplace(cle, conges::fermeture(couvrants, jour, trouvee->second, niveaux_, ecole_)).first->second;
}

std::optional<Json> Fermetures::pour_l_ecole(const QDate& jour) const {
    if (conges_.empty() || ecole_.isEmpty()) return std::nullopt;
    return conges::fermeture(conges_, jour, Json(), {}, ecole_);
}

}  // namespace fermetures
