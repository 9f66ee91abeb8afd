// The writes that set up a test school on a demo instance, through its own API with the
// demonstration account (never by writing the instance's base): any row of a resource, the school
// with its one cycle and its year, the year's periods, a teacher of some subjects in some classes,
// a pupil, an evaluation with its marks, and the year's enrolments. A refused write throws Erreur,
// whose sentence names the school as the fixture calls it (`qui`, « L'école de l'essai »).
//
// `une_fois_par_instance` makes a fixture's school once per instance: a second call gives the same
// ids.
#pragma once

#include "instance_demo.h"
#include "socle/valeurs.h"

#include <QLatin1Char>
#include <QString>

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace soutien {

// A mark of a line: a value, or the pupil absent; no line at all when he has no mark.
struct NoteEssai {
    QString eleve;
    std::optional<QString> valeur;  // none: absent
};

class FabriqueEcole {
public:
    FabriqueEcole(const InstanceDemo& instance, QString qui);

    // A write that must succeed: its answer's body.
    Json ecrire(const QString& methode, const QString& chemin, const Json& corps) const;
    // A row of `ressource` created: its id.
    QString creer(const QString& ressource, const Json& corps) const;
    // The id of the row of `ressource` whose `cle` is `valeur` (the first 1,000 rows).
    QString trouver(const QString& ressource, const char* cle, const QString& valeur) const;

    // The school of `cycle` and the year it opens with, in the country `pays`: `ecole` and `annee` set.
    void ecole(const char* nom, const char* sigle, const char* ville, const QString& cycle, const char* annee_libelle,
               const char* debut, const char* fin, QString& ecole, QString& annee, const char* pays = "Mali") const;
    // The year's periods of `type_periode`, one by {name, first day, last day} in their order,
    // the one of rank `active` (from 0) the active one: their ids by rank.
    std::vector<QString> periodes(const QString& ecole, const QString& annee, const char* type_periode,
                                  const std::vector<std::array<const char*, 3>>& bornes, std::size_t active) const;
    // A teacher paid by the hour, of every subject of `matieres` in every class of `classes`, principal
    // for the first subject: his id.
    QString enseignant(const QString& ecole, const QString& annee, const char* prenom, const char* nom,
                       const std::vector<QString>& classes, const std::vector<QString>& matieres) const;
    // A pupil created with his class (the instance enrols him for the year's first day), added to
    // `eleves[classe]`: his id.
    QString eleve(const QString& ecole, const QString& annee, const QString& classe, const char* prenom,
                  const char* nom, const char* sexe, const char* date_naissance,
                  std::map<QString, std::vector<QString>>& eleves) const;
    // An evaluation of `periode` with its marks (through the grid of marks): its id.
    QString evaluation(const QString& classe, const QString& matiere, const QString& periode, const char* titre,
                       const char* type, const char* date, const char* bareme, const char* coefficient,
                       const std::vector<NoteEssai>& notes) const;
    // The enrolments of `annee`: pupil -> his enrolment.
    std::map<QString, QString> inscriptions(const QString& annee) const;

private:
    const InstanceDemo& instance_;
    QString jeton_;
    QString qui_;
};

// The instance's first level that belongs to a cycle, and that cycle (both empty when none).
struct NiveauDUnCycle {
    QString niveau, cycle;
};
inline NiveauDUnCycle premier_niveau_d_un_cycle(const InstanceDemo& instance) {
    NiveauDUnCycle r;
    for (const Json& n : instance.lignes(QStringLiteral("niveaux")))
        if (r.cycle.isEmpty() && !valeurs::texte_ou_vide(n, "cycle").isEmpty()) {
            r.niveau = valeurs::texte_ou_vide(n, "id");
            r.cycle = valeurs::texte_ou_vide(n, "cycle");
        }
    return r;
}

// The school `fabriquer(instance)` makes, made once per instance (by its base and port).
template <class Ecole, class Fabriquer>
const Ecole& une_fois_par_instance(const InstanceDemo& instance, Fabriquer fabriquer) {
    static std::mutex verrou;
    static std::map<QString, Ecole> faites;
    const std::lock_guard<std::mutex> garde(verrou);
    const QString cle = instance.base() + QLatin1Char('|') + QString::number(instance.port());
    const auto it = faites.find(cle);
    if (it != faites.end()) return it->second;
    return faites.emplace(cle, fabriquer(instance)).first->second;
}

}  // namespace soutien
