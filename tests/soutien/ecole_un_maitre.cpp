/*
 * Adds a one-teacher primary cycle to a school that another fixture makes, borrowing that school's
 * year, subjects and plain formula. The new cycle leads to a level with its subjects, then to two
 * classes that differ in how their teacher is assigned. Pupils are enrolled in the first class
 * only, and the account comes last because it needs the teacher's id.
 */
#include "ecole_un_maitre.h"

#include "fabrique_ecole.h"

#include <map>

namespace soutien {

namespace {

Json j(const QString& t) { return json::utf8(t); }

EcoleUnMaitre fabriquer(const InstanceDemo& instance) {
    const FabriqueEcole f(instance, QStringLiteral("L'école à un maître de l'essai"));
    EcoleUnMaitre u;
    // Bound by reference and not copied, because `u.ecole` keeps the address of this object after
    // the function returns; the address of a local copy would dangle.
    const EcoleAutre& e = creer_ecole_autre(instance);
    u.ecole = &e;
    // Marks default to a scale of 10, and the formula is the other school's, so this fixture
    // creates none.
    u.cycle = f.creer(QStringLiteral("cycles"), Json{{"nom", "Primaire des Rôniers"},
                                                     {"code", "RPR"},
                                                     {"ordre", 21},
                                                     {"bareme_defaut", "10.00"},
                                                     {"formule_defaut", j(e.formule_simple)},
                                                     {"enseignant_unique", true},
                                                     {"a_des_filieres", false},
                                                     {"eleves_ont_un_compte", false}});
    u.niveau =
        f.creer(QStringLiteral("niveaux"), Json{{"nom", "CE2 des Rôniers"}, {"ordre", 43}, {"cycle", j(u.cycle)}});
    // The map is walked in the order of the subjects' ids, not in the order written; this does no
    // harm, as each row stands alone.
    for (const auto& [matiere, coefficient] :
         std::map<QString, const char*>{{e.mathematiques, "2.00"}, {e.francais, "3.00"}, {e.eps, "1.00"}})
        f.creer(QStringLiteral("matieres-niveau"), Json{{"matiere", j(matiere)},
                                                        {"niveau", j(u.niveau)},
                                                        {"coefficient", coefficient},
                                                        {"heures_hebdo", "5.00"}});
    const auto classe = [&](const char* nom) {
        return f.creer(QStringLiteral("classes"), Json{{"nom", nom},
                                                       {"niveau", j(u.niveau)},
                                                       {"capacite", 35},
                                                       {"annee_scolaire", j(e.annee)},
                                                       {"ecole", j(e.ecole)}});
    };
    u.classe = classe("CE2 R");
    // Same level, year and school as the first class; it gets no pupils.
    u.classe_seconde = classe("CE2 R bis");
    // The master: the class without a subject, as the teachers' import writes a one-teacher cycle.
    u.maitre = f.creer(QStringLiteral("enseignants"), Json{{"prenom", "Aïssata"},
                                                           {"nom", "Konaté"},
                                                           {"type_contrat", "horaire"},
                                                           {"taux_horaire", 2500},
                                                           {"ecole", j(e.ecole)}});
    // The body has no `matiere` key: that absence is what makes the master hold the whole class,
    // and `est_principal` marks him as its main teacher.
    f.creer(QStringLiteral("affectations-enseignant"), Json{{"enseignant", j(u.maitre)},
                                                            {"classe", j(u.classe)},
                                                            {"est_principal", true},
                                                            {"annee_scolaire", j(e.annee)}});
    // Goes through the factory's helper with one subject of the level's three, in contrast to the
    // master's assignment above.
    u.second = f.enseignant(e.ecole, e.annee, "Souleymane", "Ouédraogo", {u.classe_seconde}, {e.mathematiques});
    // A local map, because the helper files pupils by class while the result keeps the list of one
    // class only.
    std::map<QString, std::vector<QString>> eleves;
    for (const auto& [prenom, nom, sexe] : {std::tuple{"Céline", "Sawadogo", "F"}, std::tuple{"Hawa", "Diallo", "F"},
                                            std::tuple{"Cheick", "Traoré", "M"}})
        f.eleve(e.ecole, e.annee, u.classe, prenom, nom, sexe, "2017-03-08", eleves);
    // The helper must have used the same class id as key, since operator[] on an absent key would
    // quietly give an empty list.
    u.eleves = eleves[u.classe];
    // Made on the instance itself, not through the factory, and after the master, whose id ties
    // the account to him; `ecoles` limits it to this one school.
    instance.creer_compte(Json{{"identifiant", EcoleUnMaitre::IDENTIFIANT},
                               {"mot_de_passe", EcoleUnMaitre::MOT_DE_PASSE},
                               {"droits", Json::array({"enseignement"})},
                               {"ecoles", Json::array({j(e.ecole)})},
                               {"enseignant", j(u.maitre)}});
    return u;
}

}  // namespace

// The account's fixed login is one more reason to build this once for an instance.
const EcoleUnMaitre& creer_ecole_un_maitre(const InstanceDemo& instance) {
    return une_fois_par_instance<EcoleUnMaitre>(instance, fabriquer);
}

}  // namespace soutien
