#include "synchro/appel_hors_ligne.h"

#include "api/client.h"
#include "socle/erreurs.h"
#include "socle/json.h"
#include "socle/valeurs.h"
#include "stockage/cache.h"
#include "stockage/miroir.h"

#include <optional>
#include <vector>

namespace synchro {

namespace {

constexpr const char* GARDE_LE = "garde_pour_l_appel";  // the day a teacher's read kept the row

}  // namespace

void garder_les_eleves(miroir::Miroir* miroir, const QString& classe, const QList<api::enseignant::Eleve>& eleves,
                       const QString& jour) {
    if (!miroir || classe.isEmpty()) return;
    try {
        // Where the school's pupil list is pulled, its rows are the truth.
        if (miroir->ressources_tirees().contains(QStringLiteral("eleves"))) return;
        std::vector<Json> lignes;
        for (const api::enseignant::Eleve& e : eleves) {
            if (e.identifiant.isEmpty()) continue;
            const std::optional<Json> deja = miroir->lire(QStringLiteral("eleves"), e.identifiant);
            if (deja && !deja->contains(GARDE_LE)) continue;
            lignes.push_back(Json{{"id", json::utf8(e.identifiant)},
                                  {"nom_complet", json::utf8(e.nom_complet)},
                                  {"matricule", json::utf8(e.matricule)},
                                  {"sexe", json::utf8(e.sexe)},
                                  {"nom", json::utf8(e.nom)},
                                  {"prenom", json::utf8(e.prenom)},
                                  {"classe", json::utf8(classe)},
                                  {GARDE_LE, json::utf8(jour)}});
        }
        // The pupils who left the class since the last keeping leave its roll call.
        QStringList partis;
        for (const Json& l :
             miroir->lister(QStringLiteral("eleves"), QString(), Json{{"classe", json::utf8(classe)}})) {
            if (!l.contains(GARDE_LE)) continue;
            const QString id = valeurs::texte_ou_vide(l, "id");
            bool reste = false;
            for (const api::enseignant::Eleve& e : eleves) reste = reste || e.identifiant == id;
            if (!reste) partis << id;
        }
        if (!partis.isEmpty()) miroir->retirer(QStringLiteral("eleves"), partis);
        if (!lignes.empty()) miroir->poser(QStringLiteral("eleves"), lignes);
    } catch (const std::exception& e) {
        // A mirror closed or busy: the roll call offline is only the poorer for it.
        qWarning("Élèves de la classe non gardés pour l'appel : %s", e.what());
    }
}

bool eleves_gardes(miroir::Miroir* miroir, const QString& classe, const QString& jour) {
    if (!miroir) return true;
    try {
        const std::vector<Json> l =
            miroir->lister(QStringLiteral("eleves"), QString(), Json{{"classe", json::utf8(classe)}}, QString(), 1);
        return !l.empty() && (!l.front().contains(GARDE_LE) || valeurs::texte_ou_vide(l.front(), GARDE_LE) == jour);
    } catch (const std::exception&) {
        return true;
    }
}

bool garder_ces_classes(api::client::ClientApi& client, miroir::Miroir* miroir, cache::Cache* cache,
                        const QStringList& classes, const QString& jour) {
    for (const QString& c : classes) {
        if (eleves_gardes(miroir, c, jour)) continue;
        try {
            const auto [eleves, provenance] =
                api::enseignant::eleves_de(client, api::enseignant::Classe{.identifiant = c}, cache);
            if (!provenance.en_ligne()) return false;
            garder_les_eleves(miroir, c, eleves, jour);
        } catch (const HorsLigne&) {
            return false;  // the network went: the classes kept so far stay kept
        } catch (const ErreurApi&) {
            continue;  // a class refused: its roll call will say so when it is chosen
        }
    }
    return true;
}

void garder_les_classes_de_l_enseignant(api::client::ClientApi& client, miroir::Miroir* miroir, const QString& jour) {
    if (!miroir) return;
    try {
        if (miroir->ressources_tirees().contains(QStringLiteral("eleves"))) return;
        const auto [e, provenance] = api::enseignant::enseignement(client);
        if (!provenance.en_ligne()) return;
        QStringList classes;
        for (const auto& c : e.classes) classes << c.identifiant;
        garder_ces_classes(client, miroir, nullptr, classes, jour);
    } catch (const std::exception& e) {
        // No teacher's view for this account, or the network went: nothing more is kept.
        qInfo("Classes de l'enseignant non gardées pour l'appel : %s", e.what());
    }
}

}  // namespace synchro
