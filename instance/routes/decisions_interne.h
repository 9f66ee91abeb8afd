// What the files of the catalogue's decisions share: the reading of the values of a row or a body,
// the writing of a row, what one decision works on and the shape of its rule, the payslips and the
// report cards that the rules and the seed both make, and the rules of each domain.
#pragma once

#include "catalogue/ressources.h"
#include "donnees/services.h"
#include "regles/moyenne_generale.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace instance::interne {

const Json& cle(const Json& ligne, const char* nom);
std::string texte(const Json& ligne, const char* nom);
Json liste(const std::string& phrase);
// The day now at the school `ecole` (`heure::aujourdhui`).
std::string aujourdhui(Services& s, const std::string& ecole);
// A whole number from a body value: a JSON integer, or a text of digits.
std::optional<long long> entier(const Json& v);
// A decimal value from a row (served as text, "14.50"), or none.
std::optional<double> reel(const Json& v);
std::string deux_decimales(double v);

// What one decision works on.
struct Contexte {
    Services& s;
    const Compte& compte;
    const ressources::Action& action;
    const Ressource& r;  // the resource of the catalogue entry that declares the action
    const Json& corps;
    std::optional<Json> ligne;  // the row of a row decision
};

using Regle = std::function<Json(Contexte&)>;

// The day now at the school of the decision's row (else of the body's `ecole`, else of the
// account's first school).
std::string aujourdhui(const Contexte& c);

Json ecrire(Services& s, const std::string& nom, Json ligne);
// The same, the display fields found through `resoudre` (one kept for rows written together).
Json ecrire(Services& s, const std::string& nom, Json ligne, const Resolveur& resoudre);
// Moves the row's `k` to `vers`. Already there: false, nothing to write (the same decision
// again, a replay). From a value outside `depuis` (empty: any value): the refusal 409.
bool passer(Contexte& c, const char* k, const Json& vers, std::initializer_list<Json> depuis, const std::string& refus);
Json la_ligne(Contexte& c, bool changee);
std::string requis_texte(const Json& corps, const char* k, Json& champs);
void refuser_les_champs(Json& champs);
// The rows of `nom` whose key `k` holds `valeur` (as text).
std::vector<Json> ou(Services& s, const char* nom, const char* k, const std::string& valeur);
std::optional<Json> annee_active(Services& s, const std::string& ecole);

// The payslips of one month for the paid staff of `ecoles`: one per teacher with a monthly salary
// and per member of staff, none twice for the same person and month. The new rows.
std::vector<Json> fiches_du_mois(Services& s, const std::vector<std::string>& ecoles, long long mois, long long annee,
                                 const std::string& statut);

// The pupils of a class on `jour` (empty: today): those whose enrolment of the class's year (one
// that holds its place) names it and who are in the school that day (the stay rule), and those
// whose row names it without any enrolment of that year elsewhere (a pupil out of the school is in
// no class by his row).
std::vector<Json> eleves_de_la_classe(Services& s, const Json& classe, const std::string& jour = {});

// The averages and ranks of a class's pupils over a period, from their marks of its evaluations
// of that period (of one subject when `matiere` names it) and those of the other classes'
// evaluations of that period (a pupil moved during the term), by the one rule of the grades
// screen, the pupil's record and the report cards.
// Pupil -> subject -> the other schools of the group (their ids) whose papers give a mark on his
// line of the term.
using Provenances = std::map<QString, std::map<QString, std::set<std::string>>>;
// `provenances`, when given, is filled with where each line's marks of another school come from.
moyenne_generale::Classement classement_de(Services& s, const Json& classe, const std::string& periode,
                                           const std::string& matiere = {}, Provenances* provenances = nullptr);
// Reads a row of the base for the averages' rule.
moyenne_generale::Lecteur lecteur(Services& s);

// What a pupil's card of a term holds beyond its average and rank, as the stop writes it and every
// later reading shows it: `lignes`, one per subject he has an average in (by subject name:
// `matiere`, `matiere_nom`, `coefficient`, `moyenne`, `controle_continu`, `epreuve`, `points`,
// `rang` among the class's averages of that subject, `moyenne_classe` of that subject, and who
// teaches it, `enseignant` and `enseignant_nom`, by `enseignant_de_la_matiere`), the
// class's mean of the general averages (`moyenne_classe`), the card's `points` and `coefficients`
// (the lines that weigh) and the class's scale (`bareme`). Numbers are reals; none is null. Each
// line names the other schools of the group whose papers it holds (`autres_ecoles`, each
// `ecole`, its `nom` and `sigle`, by `provenances`; empty when all are this school's).
Json contenu_du_bulletin(Services& s, const Json& classe, const moyenne_generale::Classement& classement,
                         const std::string& eleve, const Provenances* provenances = nullptr);

// A card's line's subject as the card, its print and the record write it: its `matiere_nom`, then
// the other schools whose papers it holds, each by its acronym (its name when it has none), short
// enough for the printed card's subject cell: « Mathématiques · avec CBD ».
std::string matiere_de_la_ligne(const Json& ligne);

// Who teaches the subject `matiere` in the class now: the teacher assigned that subject there;
// else its master (assigned the class without a subject, or the one teacher of a class whose cycle
// gives each class one teacher). The teacher's id, empty when nobody.
std::string enseignant_de_la_matiere(Services& s, const Json& classe, const std::string& matiere);
// Who signs the class's cards now: its `professeur_principal`; else the teacher whose assignment
// there is principal; else its master. The teacher's id, empty when nobody.
std::string maitre_de_la_classe(Services& s, const Json& classe);

// The report cards of a class for a term, one per pupil, by pupil: where the base holds two or more
// for a pupil and term, the latest written is kept and the others are deleted.
std::map<std::string, Json> un_bulletin_par_eleve(Services& s, const std::string& classe, const std::string& periode);

// The report cards of a class for a period, their average and rank by `classement_de` on the
// class's scale, their appreciation and proposal judged on that scale: one per pupil of the class
// (`eleves_de_la_classe` on the term's day: its last, or today while it runs), ranked, written over
// the card of the same pupil and period (the only one left there); the cards of the term of a pupil
// who left the class, and those of its pupils in another class, are deleted; the card a pupil who
// left the school was given before he left stays as it was stopped. Each card written names who
// signs it (`professeur_principal`, `professeur_principal_nom`, by `maitre_de_la_classe`) and who
// taught each line: the teachers of its own term, as every later reading shows them.
// `exiger` refuses a class and period without any mark. The cards written.
std::vector<Json> bulletins_de(Services& s, const std::string& classe, const std::string& periode, bool exiger);

// The rules of each domain, by the catalogue's address, added to `r` in this order: the school
// life (lessons, evaluations, absence proofs, homework, pupils' accounts, years, periods,
// holidays); the sales, cashing, journal entries, payslips and mobile-money transactions; the
// delivered documents, the report cards and the cycles; the university.
void regles_vie_scolaire(std::map<std::string, Regle>& r);
void regles_finances(std::map<std::string, Regle>& r);
void regles_scolarite(std::map<std::string, Regle>& r);
void regles_universite(std::map<std::string, Regle>& r);

}  // namespace instance::interne
