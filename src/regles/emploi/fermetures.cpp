#include "regles/emploi/fermetures.h"

#include "regles/emploi/conges.h"
#include "stockage/miroir.h"

#include <QtGlobal>

#include <exception>

namespace fermetures {

Fermetures::Fermetures(miroir::Miroir* miroir, const QString& ecole) : miroir_(miroir), ecole_(ecole) {
    if (!miroir_) return;
    try {
        conges_ = miroir_->lister(QStringLiteral("conges"), ecole_, Json(), QStringLiteral("date_debut"));
        if (!conges_.empty()) niveaux_ = miroir_->lister(QStringLiteral("niveaux"));
    } catch (const std::exception& e) {
        qWarning("Congés du miroir illisibles : %s", e.what());
        conges_.clear();
    }
}

std::optional<Json> Fermetures::pour_la_classe(const QString& classe, const QDate& jour) {
    if (conges_.empty()) return std::nullopt;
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
        if (!ligne.is_object()) ligne = Json{{"id", json::utf8(classe)}, {"ecole", json::utf8(ecole_)}};
        trouvee = classes_.emplace(classe, std::move(ligne)).first;
    }
    return conges::fermeture(conges_, jour, trouvee->second, niveaux_, ecole_);
}

std::optional<Json> Fermetures::pour_l_ecole(const QDate& jour) const {
    if (conges_.empty() || ecole_.isEmpty()) return std::nullopt;
    return conges::fermeture(conges_, jour, Json(), {}, ecole_);
}

}  // namespace fermetures
