/*
 * Makes a school in Dakar with its year and one class, borrowing a level and its cycle from the
 * demo instead of creating them. The school is posted with its year's label and dates, then the
 * year's id is read back from the list, because the class needs it. Later calls on an instance
 * reuse the first result.
 */
#include "ecole_dakar.h"

#include "fabrique_ecole.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"

namespace soutien {

namespace {

Json j(const QString& t) { return json::utf8(t); }

EcoleDakar fabriquer(const InstanceDemo& instance) {
    const FabriqueEcole f(instance, QStringLiteral("Le lycée de Dakar"));
    EcoleDakar e;
    // A level of the demo and its cycle.
    for (const Json& n : instance.lignes(QStringLiteral("niveaux"))) {
        // Stops at the first level that has both an id and a cycle, since the school needs the
        // cycle and the class needs the level.
        e.niveau = valeurs::texte_de(n, "id");
        e.cycle = valeurs::texte_de(n, "cycle");
        if (!e.niveau.isEmpty() && !e.cycle.isEmpty()) break;
    }
    // Also reached when the demo lists no level at all, as the loop then leaves the cycle empty.
    if (e.cycle.isEmpty()) throw Erreur(QStringLiteral("Le lycée de Dakar : aucun niveau de la démo."));
    e.ecole = f.creer(QStringLiteral("ecoles"), Json{{"nom", EcoleDakar::NOM_ECOLE},
                                                     {"sigle", EcoleDakar::SIGLE},
                                                     {"ville", "Dakar"},
                                                     {"pays", EcoleDakar::PAYS},
                                                     {"cycles", Json::array({j(e.cycle)})},
                                                     {"annee_libelle", EcoleDakar::ANNEE},
                                                     {"annee_date_debut", EcoleDakar::DEBUT},
                                                     {"annee_date_fin", EcoleDakar::FIN}});
    // The year is recognised by its `ecole` field, as the list can hold other schools' years.
    for (const Json& a : instance.lignes(QStringLiteral("annees-scolaires")))
        if (valeurs::texte_de(a, "ecole") == e.ecole) e.annee = valeurs::texte_de(a, "id");
    if (e.annee.isEmpty()) throw Erreur(QStringLiteral("Le lycée de Dakar n'a pas d'année."));
    // No scale, formula or fee is sent for this class.
    e.classe = f.creer(QStringLiteral("classes"), Json{{"nom", EcoleDakar::CLASSE},
                                                       {"niveau", j(e.niveau)},
                                                       {"capacite", 400},
                                                       {"annee_scolaire", j(e.annee)},
                                                       {"ecole", j(e.ecole)}});
    return e;
}

}  // namespace

const EcoleDakar& creer_ecole_dakar(const InstanceDemo& instance) {
    return une_fois_par_instance<EcoleDakar>(instance, fabriquer);
}

}  // namespace soutien
