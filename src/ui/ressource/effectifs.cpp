#include "ui/ressource/effectifs.h"

#include "regles/presents.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"

#include <map>
#include <set>

namespace effectifs {

namespace {

const Compte* compte_de(const QString& nom) {
    for (const Compte& c : COMPTES)
        if (nom == QLatin1String(c.ressource)) return &c;
    return nullptr;
}

}  // namespace

std::vector<Json> completer(const QString& nom, std::vector<Json> lignes, miroir::Miroir& miroir, const QDate& jour) {
    const Compte* compte = compte_de(nom);
    if (!compte || lignes.empty()) return lignes;
    const bool par_ecole = nom == QLatin1String("ecoles");
    std::map<QString, QDate> jours;  // by year: `jour`, or its last day when earlier
    const auto jour_de = [&](const QString& annee) {
        auto it = jours.find(annee);
        if (it == jours.end()) {
            const Json a = miroir.lire(QStringLiteral("annees-scolaires"), annee).value_or(Json());
            const QDate fin = QDate::fromString(valeurs::texte_ou_vide(a, "date_fin").left(10), Qt::ISODate);
            it = jours.emplace(annee, fin.isValid() && fin < jour ? fin : jour).first;
        }
        return it->second;
    };
    // The pupils in the school of each (school, day) listed, read once; a school of which this
    // copy holds neither pupils nor enrolments (an account without them) keeps the server's count.
    std::map<std::pair<QString, QDate>, std::map<QString, std::set<QString>>> lus;
    std::map<QString, bool> tenues;
    for (Json& ligne : lignes) {
        if (!ligne.is_object()) continue;
        const QString ecole = valeurs::texte_de(ligne, par_ecole ? "id" : "ecole");
        auto tenue = tenues.find(ecole);
        if (tenue == tenues.end())
            tenue = tenues
                        .emplace(ecole, miroir.compter(QStringLiteral("eleves"), ecole) > 0 ||
                                            miroir.compter(QStringLiteral("inscriptions"), ecole) > 0)
                        .first;
        if (!tenue->second) continue;
        if (par_ecole) {
            // The school's pupils of its open years, each once.
            ligne[compte->colonne] = static_cast<long long>(presents::de_l_ecole(miroir, ecole, {}, jour).size());
            continue;
        }
        const QDate le = jour_de(valeurs::texte_de(ligne, "annee_scolaire"));
        auto it = lus.find({ecole, le});
        if (it == lus.end()) it = lus.emplace(std::pair{ecole, le}, presents::par_classe(miroir, ecole, {}, le)).first;
        const auto siens = it->second.find(valeurs::texte_de(ligne, "id"));
        ligne[compte->colonne] = siens == it->second.end() ? 0LL : static_cast<long long>(siens->second.size());
    }
    return lignes;
}

}  // namespace effectifs
