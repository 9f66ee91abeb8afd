/*
 * Creates country schools over the API, with one builder that serves the Sahel pair and other
 * fixtures. It borrows a level and cycle from the demo, creates the school with its year, looks
 * that year up, then creates the class, the ids of one step feeding the next. Erreur stops it when
 * no cycle or no year is found.
 */
#include "ecoles_du_sahel.h"

#include "fabrique_ecole.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"

namespace soutien {

namespace {

Json j(const QString& t) { return json::utf8(t); }

}  // namespace

// Stands outside the unnamed namespaces because other fixtures link to it; changing ANNEE, DEBUT
// or FIN moves their schools' year too.
EcoleDuPays creer_ecole_du_pays(const InstanceDemo& instance, const FabriqueEcole& f, const char* nom,
                                const char* sigle, const char* ville, const char* pays, const char* classe) {
    // Filled by position: EcoleDuPays declares `pays` before `ville`, the reverse of the
    // parameters. The five empty values are the ids.
    EcoleDuPays e{QString::fromUtf8(nom),
                  QString::fromUtf8(pays),
                  QString::fromUtf8(ville),
                  QString::fromUtf8(classe),
                  {},
                  {},
                  {},
                  {},
                  {}};
    // A level of the demo and its cycle.
    for (const Json& n : instance.lignes(QStringLiteral("niveaux"))) {
        e.niveau = valeurs::texte_de(n, "id");
        e.cycle = valeurs::texte_de(n, "cycle");
        // Stops at the first level with both an id and a cycle: the school is given that cycle,
        // the class that level.
        if (!e.niveau.isEmpty() && !e.cycle.isEmpty()) break;
    }
    if (e.cycle.isEmpty()) throw Erreur(e.nom + QStringLiteral(" : aucun niveau de la démo."));
    e.ecole = f.creer(QStringLiteral("ecoles"), Json{{"nom", nom},
                                                     {"sigle", sigle},
                                                     {"ville", ville},
                                                     {"pays", pays},
                                                     {"cycles", Json::array({j(e.cycle)})},
                                                     {"annee_libelle", EcolesDuSahel::ANNEE},
                                                     {"annee_date_debut", EcolesDuSahel::DEBUT},
                                                     {"annee_date_fin", EcolesDuSahel::FIN}});
    // Creating the school gives back its id alone, so its year is found through `ecole`.
    for (const Json& a : instance.lignes(QStringLiteral("annees-scolaires")))
        if (valeurs::texte_de(a, "ecole") == e.ecole) e.annee = valeurs::texte_de(a, "id");
    if (e.annee.isEmpty()) throw Erreur(e.nom + QStringLiteral(" n'a pas d'année."));
    e.classe = f.creer(QStringLiteral("classes"), Json{{"nom", classe},
                                                       {"niveau", j(e.niveau)},
                                                       {"capacite", 400},
                                                       {"annee_scolaire", j(e.annee)},
                                                       {"ecole", j(e.ecole)}});
    return e;
}

namespace {

EcolesDuSahel fabriquer(const InstanceDemo& instance) {
    const FabriqueEcole f(instance, QStringLiteral("Les écoles du Sahel"));
    EcolesDuSahel e;
    e.niamey = creer_ecole_du_pays(instance, f, EcolesDuSahel::NIAMEY, "CDK", "Niamey", "Niger", "6e Dan Kassawa");
    e.conakry = creer_ecole_du_pays(instance, f, EcolesDuSahel::CONAKRY, "GSK", "Conakry", "Guinée", "6e Kaloum");
    return e;
}

}  // namespace

const EcolesDuSahel& creer_ecoles_du_sahel(const InstanceDemo& instance) {
    return une_fois_par_instance<EcolesDuSahel>(instance, fabriquer);
}

}  // namespace soutien
