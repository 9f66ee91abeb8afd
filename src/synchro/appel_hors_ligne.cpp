#include "synchro/appel_hors_ligne.h"

#include "api/client.h"
#include "socle/erreurs.h"
#include "socle/json.h"
#include "socle/valeurs.h"
#include "stockage/cache.h"
#include "stockage/miroir.h"

#include <QSet>

#include <optional>
#include <vector>

namespace synchro {

namespace {

constexpr const char* GARDE_LE = "garde_pour_l_appel";      // the day a teacher's read kept the row
constexpr const char* GARDE_POUR = "garde_pour_la_classe";  // the class whose stays kept an enrolment

// Whether the stays of that class were kept that day.
bool sejours_gardes(miroir::Miroir* miroir, const QString& classe, const QString& jour) {
    try {
        if (miroir->ressources_tirees().contains(QStringLiteral("inscriptions"))) return true;
        const std::vector<Json> l = miroir->lister(QStringLiteral("inscriptions"), QString(),
                                                   Json{{GARDE_POUR, json::utf8(classe)}}, QString(), 1);
        return !l.empty() && valeurs::texte_ou_vide(l.front(), GARDE_LE) == jour;
    } catch (const std::exception&) {
        return true;
    }
}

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

void garder_les_sejours(miroir::Miroir* miroir, const QString& classe, const std::vector<Json>& sejours,
                        const QString& jour) {
    if (!miroir || classe.isEmpty()) return;
    try {
        // Where the school's enrolments are pulled, its rows are the truth.
        if (miroir->ressources_tirees().contains(QStringLiteral("inscriptions"))) return;
        const bool eleves_tires = miroir->ressources_tirees().contains(QStringLiteral("eleves"));
        std::vector<Json> inscriptions, eleves;
        QSet<QString> envoyees;
        for (const Json& s : sejours) {
            Json i = valeurs::champ(s, "inscription");
            const Json& e = valeurs::champ(s, "eleve");
            const QString id = valeurs::texte_ou_vide(i, "id"), eleve = valeurs::texte_ou_vide(e, "id");
            if (id.isEmpty() || eleve.isEmpty()) continue;
            // An enrolment kept for another class too stays one row: the first class keeps it.
            const std::optional<Json> deja = miroir->lire(QStringLiteral("inscriptions"), id);
            i[GARDE_LE] = json::utf8(jour);
            i[GARDE_POUR] =
                deja && deja->contains(GARDE_POUR) ? valeurs::champ(*deja, GARDE_POUR) : Json(json::utf8(classe));
            envoyees.insert(id);
            inscriptions.push_back(std::move(i));
            // A pupil who left the class: his row kept for his name, in no class by it.
            if (!eleves_tires && !miroir->lire(QStringLiteral("eleves"), eleve)) {
                Json l = e;
                l[GARDE_LE] = json::utf8(jour);
                eleves.push_back(std::move(l));
            }
        }
        QStringList parties;
        for (const Json& l :
             miroir->lister(QStringLiteral("inscriptions"), QString(), Json{{GARDE_POUR, json::utf8(classe)}}))
            if (const QString id = valeurs::texte_ou_vide(l, "id"); !envoyees.contains(id)) parties << id;
        if (!parties.isEmpty()) miroir->retirer(QStringLiteral("inscriptions"), parties);
        if (!eleves.empty()) miroir->poser(QStringLiteral("eleves"), eleves);
        if (!inscriptions.empty()) miroir->poser(QStringLiteral("inscriptions"), inscriptions);
    } catch (const std::exception& e) {
        qWarning("Séjours de la classe non gardés pour l'appel : %s", e.what());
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
        try {
            if (!eleves_gardes(miroir, c, jour)) {
                const auto [eleves, provenance] =
                    api::enseignant::eleves_de(client, api::enseignant::Classe{.identifiant = c}, cache);
                if (!provenance.en_ligne()) return false;
                garder_les_eleves(miroir, c, eleves, jour);
            }
            if (miroir && !sejours_gardes(miroir, c, jour))
                garder_les_sejours(miroir, c, api::enseignant::sejours_de(client, c), jour);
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
