/*
 * Holds the shared helpers and the larger computations behind the instance's actions: the payslips
 * of a month, the pupils of a class, rankings and report cards, the routes that run an action's
 * rule, and the demonstration data. Rows travel as JSON: the readers give an empty result for a
 * missing key, and `ecrire` completes a row before storing it. The handler set by `decisions`
 * checks rights, body, row and closed year before it runs the rule in a transaction. Report cards
 * go from `eleves_de_la_classe` through `classement_de` and `contenu_du_bulletin` to
 * `bulletins_de`, which the seed calls as well.
 */
#include "routes/decisions.h"
#include "routes/decisions_interne.h"
#include "routes/routes.h"

#include "catalogue/ressources.h"
#include "donnees/affichage.h"
#include "donnees/bureau.h"
#include "donnees/cloture.h"
#include "donnees/ecritures.h"
#include "donnees/heure_de_l_ecole.h"
#include "donnees/lignes.h"
#include "donnees/metier.h"
#include "donnees/sejours.h"
#include "regles/inscriptions.h"
#include "routes/trimestres.h"
#include "serveur/temps.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace instance {

using namespace interne;

namespace interne {

// Gives a reference into the row, or to one shared null when the key is missing or `ligne` is not
// an object, so reads can be made without testing first. A missing key and an explicit null look
// the same to the caller. The reference lives no longer than the row: do not keep it from a
// temporary.
const Json& cle(const Json& ligne, const char* nom) {
    static const Json nul;
    if (!ligne.is_object()) return nul;
    const auto it = ligne.find(nom);
    return it == ligne.end() ? nul : *it;
}

// The code below tests the result for emptiness to learn that a row has no such reference, rather
// than looking for the key.
std::string texte(const Json& ligne, const char* nom) { return texte_id(cle(ligne, nom)); }

// The errors of a field are a list of sentences, even when there is only one; this gives that
// shape to the entries of `champs`.
Json liste(const std::string& phrase) { return Json::array({phrase}); }

std::string aujourdhui(Services& s, const std::string& ecole) { return heure::aujourdhui(s, ecole); }

// The day depends on the school, looked for in order: the school of the row acted on, the one the
// body names, then the first of the account. When none gives one, the empty string is passed on.
std::string aujourdhui(const Contexte& c) {
    std::string ecole = c.ligne ? heure::ecole_de_la_ligne(c.s, c.r.nom, *c.ligne) : std::string();
    if (ecole.empty()) ecole = texte(c.corps, "ecole");
    if (ecole.empty() && !c.compte.ecoles.empty()) ecole = c.compte.ecoles.front();
    return heure::aujourdhui(c.s, ecole);
}

// Takes the forms a whole number may have in a row or a request: 12, 12.0 and the string " 12 "
// all give 12. The number 12.5, the string "12.0", a boolean and null give nullopt, so callers can
// compare the result directly: an unreadable value never equals a number.
std::optional<long long> entier(const Json& v) {
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_number_float() && std::floor(v.get<double>()) == v.get<double>())
        return static_cast<long long>(v.get<double>());
    if (v.is_string()) {
        const QString t = QString::fromStdString(v.get<std::string>()).trimmed();
        bool ok = false;
        const long long n = t.toLongLong(&ok);
        if (ok) return n;
    }
    return std::nullopt;
}

// Unlike `entier`, a string may carry decimals. QString reads it in the C locale whatever the
// system's, so "12.5" is accepted and "12,5" is not.
std::optional<double> reel(const Json& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
        bool ok = false;
        const double d = QString::fromStdString(v.get<std::string>()).trimmed().toDouble(&ok);
        if (ok) return d;
    }
    return std::nullopt;
}

// Halves go to the even digit under the default rounding mode: 0.125 gives 12.5 hundredths,
// rounded to 12 and written "0.12", while 0.375 gives "0.38". The result is text, so the two
// decimals survive in the row.
std::string deux_decimales(double v) {
    return QString::number(std::nearbyint(v * 100.0) / 100.0, 'f', 2).toStdString();
}

// Builds a resolver for this single write. A loop that writes many related rows should make one
// resolver and pass it to the overload below.
Json ecrire(Services& s, const std::string& nom, Json ligne) { return ecrire(s, nom, std::move(ligne), s.resolveur()); }

// Completes the row from its schema before storing it, and returns the completed row: callers
// should answer with the result, not with what they passed in. A resource the schema does not know
// is stored as it stands.
Json ecrire(Services& s, const std::string& nom, Json ligne, const Resolveur& resoudre) {
    if (const Ressource* r = s.schema.trouver(nom)) affichage::completer(*r, ligne, resoudre);
    s.lignes.ecrire(nom, ligne);
    return ligne;
}

// Moves the key `k` of the context's row to `vers` and tells whether it changed. Only the row in
// memory is touched; `la_ligne` stores it afterwards. The context must hold a row, since it is
// dereferenced without a test. A start outside `depuis` is refused with a 409 before anything
// changes.
bool passer(Contexte& c, const char* k, const Json& vers, std::initializer_list<Json> depuis,
            const std::string& refus) {
    Json& l = *c.ligne;
    const Json& actuel = cle(l, k);
    // Tested before the allowed starts: repeating an action already done returns false instead of
    // a conflict, even though `vers` is not listed in `depuis`.
    if (actuel == vers) return false;
    // An empty `depuis` means that any start is allowed.
    bool permis = depuis.size() == 0;
    for (const Json& d : depuis)
        if (actuel == d) permis = true;
    if (!permis) throw refus::simple(409, refus);
    l[k] = vers;
    return true;
}

// Takes the result of `passer`, or several of them combined: a row that did not change is answered
// as it is, without a write.
Json la_ligne(Contexte& c, bool changee) {
    if (!changee) return *c.ligne;
    return ecrire(c.s, c.r.nom, *c.ligne);
}

// Records the error in `champs` and goes on, so that a form with three empty fields gets its three
// sentences in one answer. The caller must call `refuser_les_champs` before it uses the values, as
// an empty string is returned in the meantime.
std::string requis_texte(const Json& corps, const char* k, Json& champs) {
    const std::string t = texte(corps, k);
    if (t.empty()) champs[k] = liste("Ce champ est obligatoire.");
    return t;
}

// Ends the collecting of errors: nothing happens when none was recorded, otherwise the whole list
// is moved into the refusal and `champs` must not be read again.
void refuser_les_champs(Json& champs) {
    if (!champs.empty()) throw refus::champs(std::move(champs));
}

std::vector<Json> ou(Services& s, const char* nom, const char* k, const std::string& valeur) {
    return s.lignes.referencants(nom, k, false, valeur);
}

// The comparison is with the JSON value true, so a missing key or the text "true" does not make a
// year active. Should a school have two active years, the first one read is taken.
std::optional<Json> annee_active(Services& s, const std::string& ecole) {
    for (Json& a : s.lignes.toutes("annees-scolaires"))
        if (texte(a, "ecole") == ecole && cle(a, "est_active") == true) return a;
    return std::nullopt;
}

// ---- Payslips ----

std::vector<Json> fiches_du_mois(Services& s, const std::vector<std::string>& ecoles, long long mois, long long annee,
                                 const std::string& statut) {
    // The people who already have a slip for this month, whatever its status. They are skipped
    // below, so generating the same month twice adds nothing the second time. A slip whose month
    // or year cannot be read matches no month.
    std::set<std::string> deja;
    for (const Json& f : s.lignes.toutes("fiches-paie"))
        if (entier(cle(f, "mois")) == mois && entier(cle(f, "annee")) == annee) deja.insert(texte(f, "beneficiaire"));
    std::vector<Json> nouvelles;
    for (const char* source : {"enseignants", "personnel"}) {
        for (const Json& p : s.lignes.toutes(source)) {
            const std::string ecole = texte(p, "ecole");
            if (std::find(ecoles.begin(), ecoles.end(), ecole) == ecoles.end()) continue;
            const std::optional<long long> salaire = entier(cle(p, "salaire_mensuel"));
            // Someone with a missing, unreadable, zero or negative salary gets no slip and no
            // error: there is nothing to pay.
            if (!salaire || *salaire <= 0 || deja.count(texte(p, "id"))) continue;
            // May be empty, when the school has no active year; the slip is then written with a
            // null year rather than left out.
            const std::optional<Json> an = annee_active(s, ecole);
            const bulletin_paie::Montants m = bulletin_paie::calculer(*salaire, 0, 0, bulletin_paie::TAUX_SALARIE);
            std::string nom = texte(p, "prenom") + " " + texte(p, "nom");
            // The employer's contribution is written under two keys, `charges_patronales` and
            // `montant_cotisation_patronale`, from the same expression: a change to one must be
            // made to the other. It is 0 for a person not subject to contributions.
            Json f = {{"id", nouvel_identifiant()},
                      {"beneficiaire", texte(p, "id")},
                      {"beneficiaire_type", std::string(source) == "enseignants" ? "enseignant" : "personnel"},
                      {"beneficiaire_nom", nom},
                      {"mois", mois},
                      {"annee", annee},
                      {"montant_brut", m.brut},
                      {"primes", 0},
                      {"retenues", m.retenues},
                      {"montant_net", m.net},
                      {"charges_patronales",
                       bureau::soumis_aux_cotisations(source, p) ? bureau::cotisation_patronale(*salaire) : 0},
                      {"montant_cotisation_patronale",
                       bureau::soumis_aux_cotisations(source, p) ? bureau::cotisation_patronale(*salaire) : 0},
                      {"lignes", bureau::lignes_de_salaire(*salaire, 0, bureau::soumis_aux_cotisations(source, p))},
                      {"statut", statut},
                      {"annee_scolaire", an ? cle(*an, "id") : Json()},
                      {"ecole", ecole}};
            // The stored row is kept, not the one built above, so the caller receives the fields
            // added by the schema too.
            nouvelles.push_back(ecrire(s, "fiches-paie", std::move(f)));
        }
    }
    return nouvelles;
}

}  // namespace interne

namespace {

// ---- Report cards ----

}  // namespace

namespace interne {

// Lets the averages module look rows up without knowing the stores. It holds `s` by reference and
// must not outlive it. An empty id gives nullopt at once, without a read.
moyenne_generale::Lecteur lecteur(Services& s) {
    return [&s](const QString& ressource, const QString& id) -> std::optional<Json> {
        if (id.isEmpty()) return std::nullopt;
        return s.lignes.lire(ressource.toStdString(), id.toStdString());
    };
}

// Lists the pupils of a class on a given day; an empty `jour` means today at the class's school.
// Three steps share `vus`: pupils whose stay covers the day are taken, then every other pupil
// enrolled here for the year is marked without being taken, and last come pupils known only by the
// class written in their row. The middle step must stay before the last, or pupils enrolled here
// for other days would come back through their row.
std::vector<Json> eleves_de_la_classe(Services& s, const Json& classe, const std::string& jour) {
    const std::string id = texte(classe, "id"), annee = texte(classe, "annee_scolaire");
    const std::string le = jour.empty() ? bureau::aujourdhui(s, texte(classe, "ecole")) : jour;
    // A class without a school year accepts the enrolments of any year.
    const auto de_l_annee = [&](const Json& i) {
        return inscriptions::tient_sa_place(i) && (annee.empty() || texte(i, "annee_scolaire") == annee);
    };
    std::vector<Json> eleves;
    std::set<std::string> vus;
    // His enrolment held him in the class that day, by the stay rule: moved to another class or
    // school since or not, and never for a class he entered later. For a term's day, one who came
    // to the school later still holds his card of it (his marks say what he did).
    for (auto& [e, inscription] : sejours::eleves_de_la_classe_le(s, id, le, !jour.empty())) {
        const std::string eleve = texte(e, "id");
        // A pupil with two enrolments that both cover the day is counted once; the size of this
        // list becomes the class size on the report cards.
        if (eleve.empty() || !vus.insert(eleve).second) continue;
        eleves.push_back(std::move(e));
    }
    // Any other enrolment of his in this class, whatever the day: his row does not put him back.
    for (const Json& i : ou(s, "inscriptions", "classe", id))
        if (de_l_annee(i)) vus.insert(texte(i, "eleve"));
    // Or his row names it and he has no enrolment of that year elsewhere.
    for (Json& e : ou(s, "eleves", "classe", id)) {
        const std::string eleve = texte(e, "id");
        if (vus.count(eleve)) continue;
        bool ailleurs = false;
        for (const Json& i : ou(s, "inscriptions", "eleve", eleve))
            ailleurs = ailleurs || (de_l_annee(i) && texte(i, "classe") != id);
        // An enrolment in 5B for the year outweighs a row that still names 5A. With no enrolment
        // at all, the row alone is enough.
        if (ailleurs) continue;
        vus.insert(eleve);
        eleves.push_back(std::move(e));
    }
    return eleves;
}

// Collects the evaluations and marks that count for a class and a term, then hands them to
// `moyenne_generale::classer`. An empty `matiere` means the whole card; otherwise only that
// subject is read. When `provenances` is given, it is filled with the other schools whose marks
// were counted, by pupil and subject. The stores are only read.
moyenne_generale::Classement classement_de(Services& s, const Json& classe, const std::string& periode,
                                           const std::string& matiere, Provenances* provenances) {
    const std::string id = texte(classe, "id");
    const auto retenue = [&](const Json& e) {
        return texte(e, "periode") == periode && (matiere.empty() || texte(e, "matiere") == matiere);
    };
    std::set<std::string> siens;
    // Empty when the term is unknown: the pupils are then those of today, and no other year's term
    // can match it.
    const std::optional<Json> terme = s.lignes.lire("periodes", periode);
    // The school an evaluation was given in: its own, else its class's.
    std::map<std::string, std::string> ecoles_des_classes;
    // Each class is looked up once. One that no longer exists is remembered with an empty school,
    // which the caller takes as unknown and does not report.
    const auto ecole_de_l_evaluation = [&](const Json& e) {
        if (!texte(e, "ecole").empty()) return texte(e, "ecole");
        const std::string c = texte(e, "classe");
        auto it = ecoles_des_classes.find(c);
        if (it == ecoles_des_classes.end())
            it = ecoles_des_classes.emplace(c, texte(s.lignes.lire("classes", c).value_or(Json::object()), "ecole"))
                     .first;
        return it->second;
    };
    for (const Json& e : eleves_de_la_classe(s, classe, terme ? sejours::jour_du_terme(s, *terme) : std::string()))
        siens.insert(texte(e, "id"));
    std::vector<Json> evaluations, notes;
    // A mark weighs only where his stay covers its day: not one given on a day its pupil was away,
    // nor in a class he was not in that day (a move recorded later and dated before it).
    sejours::NotesTenues tenues(s);
    const auto tenue = [&](const Json& n, const Json& e) { return tenues(texte(n, "eleve"), e); };
    for (Json& e : ou(s, "evaluations", "classe", id)) {
        if (!retenue(e)) continue;
        for (Json& n : ou(s, "notes", "evaluation", texte(e, "id")))
            if (siens.count(texte(n, "eleve")) && tenue(n, e)) notes.push_back(std::move(n));
        // Kept even when none of its marks was. It is moved only here, once the loop over its
        // marks has finished reading it.
        evaluations.push_back(std::move(e));
    }
    // A pupil who came from another class during the term brings the marks he had there: the
    // term's card is one per pupil, in the class he is in, and counts all his marks of the term.
    // From another school of the group (its own year and terms), a whole card brings the marks of
    // its papers of the term that falls to this one; a subject's grid of marks reads the school's own.
    std::map<std::string, bool> correspond;  // another year's term -> it falls to this one
    const auto du_groupe = [&](const Json& e) {
        // Marks of another year's term are considered only for a whole card of a known term. The
        // answer is kept for each term, since many marks share the same one.
        if (!matiere.empty() || !terme) return false;
        const std::string p = texte(e, "periode");
        auto it = correspond.find(p);
        if (it == correspond.end())
            it = correspond
                     .emplace(p, trimestres_de_l_annee::terme_correspondant(s, texte(*terme, "annee_scolaire"), p) ==
                                     periode)
                     .first;
        return it->second;
    };
    // Evaluation id to the evaluation when it counts, or to nullopt when it does not. Remembering
    // the refusals as well means each evaluation is read once and added once, however many pupils
    // have a mark in it.
    std::map<std::string, std::optional<Json>> ailleurs;
    for (const std::string& eleve : siens)
        for (Json& n : ou(s, "notes", "eleve", eleve)) {
            const std::string evaluation = texte(n, "evaluation");
            auto it = ailleurs.find(evaluation);
            if (it == ailleurs.end()) {
                std::optional<Json> e = s.lignes.lire("evaluations", evaluation);
                // The class's own evaluations are turned down here because the loop above has
                // already taken them; without this test their marks would weigh twice.
                if (e && (texte(*e, "classe") == id || !(retenue(*e) || du_groupe(*e)))) e.reset();
                it = ailleurs.emplace(evaluation, std::move(e)).first;
                // Copied, not moved: the entry in the map is read again for the next mark of the
                // same evaluation.
                if (it->second) evaluations.push_back(*it->second);
            }
            if (!it->second || !tenue(n, *it->second)) continue;
            // Only a mark that has a value names its school, so a card does not mention a school
            // that brought nothing to the average. The mark itself is still passed to the ranking.
            if (provenances && moyenne_generale::valeur(n)) {
                const std::string ecole = ecole_de_l_evaluation(*it->second);
                if (!ecole.empty() && ecole != texte(classe, "ecole"))
                    (*provenances)[QString::fromStdString(eleve)][QString::fromStdString(texte(*it->second, "matiere"))]
                        .insert(ecole);
            }
            notes.push_back(std::move(n));
        }
    // The weights of the class's level (its rows with and without stream).
    const std::vector<Json> matieres_niveau = ou(s, "matieres-niveau", "niveau", texte(classe, "niveau"));
    return moyenne_generale::classer(classe, evaluations, notes, lecteur(s), matieres_niveau);
}

namespace {

// The master of a class: the teacher assigned it without a subject, else its one teacher when its
// cycle gives each class one teacher.
std::string maitre_sans_matiere(Services& s, const Json& classe) {
    const std::vector<Json> affectations = ou(s, "affectations-enseignant", "classe", texte(classe, "id"));
    std::set<std::string> enseignants;
    for (const Json& a : affectations) {
        if (texte(a, "enseignant").empty()) continue;
        // An assignment without a subject settles the matter at once, even when subject teachers
        // were met before it.
        if (texte(a, "matiere").empty()) return texte(a, "enseignant");
        enseignants.insert(texte(a, "enseignant"));
    }
    // The set counts people, not assignments: one teacher holding five subjects is still a single
    // teacher. With none or several, the class has no master by this path.
    if (enseignants.size() != 1) return {};
    const std::optional<Json> niveau = s.lignes.lire("niveaux", texte(classe, "niveau"));
    const std::optional<Json> cycle = niveau ? s.lignes.lire("cycles", texte(*niveau, "cycle")) : std::nullopt;
    // The cycle must say that a class has one teacher. Otherwise a class with a single assignment
    // entered so far would take that subject's teacher for its master.
    return cycle && cle(*cycle, "enseignant_unique") == true ? *enseignants.begin() : std::string();
}

// A teacher whose row is gone gives an empty name, like an empty id, so a card can still be
// written.
std::string nom_de_l_enseignant(Services& s, const std::string& id) {
    if (id.empty()) return {};
    return texte(s.lignes.lire("enseignants", id).value_or(Json::object()), "nom_complet");
}

}  // namespace

// Looks for an assignment that names both the subject and a teacher, then falls back on the
// master, which covers classes whose one teacher has no subject written. May be empty.
std::string enseignant_de_la_matiere(Services& s, const Json& classe, const std::string& matiere) {
    for (const Json& a : ou(s, "affectations-enseignant", "classe", texte(classe, "id")))
        if (texte(a, "matiere") == matiere && !texte(a, "enseignant").empty()) return texte(a, "enseignant");
    return maitre_sans_matiere(s, classe);
}

// Three sources in order of precision: the teacher named in the class's row, the assignment marked
// as principal, then the guess of `maitre_sans_matiere`. An empty string means that none is known.
std::string maitre_de_la_classe(Services& s, const Json& classe) {
    if (!texte(classe, "professeur_principal").empty()) return texte(classe, "professeur_principal");
    for (const Json& a : ou(s, "affectations-enseignant", "classe", texte(classe, "id")))
        if (cle(a, "est_principal") == true && !texte(a, "enseignant").empty()) return texte(a, "enseignant");
    return maitre_sans_matiere(s, classe);
}

// Builds the subject's label from a line made by `contenu_du_bulletin`. A line "Maths" whose
// `autres_ecoles` hold the signs "LA" and "LB" gives "Maths · avec LA, LB". The full name replaces
// a missing sign, and a school with neither is skipped. A line without the key keeps the plain
// subject name.
std::string matiere_de_la_ligne(const Json& ligne) {
    std::string r = texte(ligne, "matiere_nom");
    std::string noms;
    for (const Json& e : cle(ligne, "autres_ecoles")) {
        const std::string nom = !texte(e, "sigle").empty() ? texte(e, "sigle") : texte(e, "nom");
        if (nom.empty()) continue;
        noms += (noms.empty() ? "" : ", ") + nom;
    }
    if (!noms.empty()) r += " · avec " + noms;
    return r;
}

// Builds what a card shows beyond its own average, from a ranking already computed. The averages
// of the whole class are gathered first, because ranks and class means need every pupil, then one
// line is made for each subject where this pupil has an average.
Json contenu_du_bulletin(Services& s, const Json& classe, const moyenne_generale::Classement& classement,
                         const std::string& eleve, const Provenances* provenances) {
    const auto nombre = [](const std::optional<double>& x) { return x ? Json(*x) : Json(); };
    // Weights of 1 for everyone turn the weighted mean into a plain one.
    const auto egaux = [](std::size_t n) { return std::vector<double>(n, 1.0); };
    std::map<QString, std::vector<double>> par_matiere;  // subject -> every pupil's average
    std::vector<double> generales;
    for (const auto& [id, el] : classement.eleves) {
        for (const auto& [m, x] : el.matieres)
            if (x.moyenne) par_matiere[m].push_back(*x.moyenne);
        if (el.moyenne) generales.push_back(*el.moyenne);
    }
    Json r{{"lignes", Json::array()},
           {"moyenne_classe", nombre(moyenne_generale::moyenne_ponderee(generales, egaux(generales.size())))},
           {"points", 0.0},
           {"coefficients", 0.0},
           {"bareme", moyenne_generale::bareme_de_la_classe(classe)}};
    const auto lui = classement.eleves.find(QString::fromStdString(eleve));
    // A pupil outside the ranking still gets a complete object: no lines, zero totals, and the
    // real class mean and scale.
    if (lui == classement.eleves.end()) return r;
    std::vector<std::pair<std::string, Json>> lignes;
    for (const auto& [m, x] : lui->second.matieres) {
        if (!x.moyenne) continue;
        const std::vector<double>& toutes = par_matiere[m];
        // The rank is one more than the number of strictly higher averages, so equals share it and
        // the next rank is skipped: 15, 12, 12 and 9 give 1, 2, 2 and 4. The pupil's own average
        // is in the list and does not count against him.
        long long rang = 1;
        for (double autre : toutes) rang += autre > *x.moyenne ? 1 : 0;
        const Json matiere = s.lignes.lire("matieres", m.toStdString()).value_or(Json::object());
        // When the subject's row is missing or has no name, its id stands in, so the line is kept
        // and can still be sorted.
        const std::string nom = texte(matiere, "nom").empty() ? m.toStdString() : texte(matiere, "nom");
        const std::string enseignant = enseignant_de_la_matiere(s, classe, m.toStdString());
        Json autres = Json::array();
        if (provenances)
            if (const auto p = provenances->find(QString::fromStdString(eleve)); p != provenances->end())
                if (const auto d = p->second.find(m); d != p->second.end())
                    for (const std::string& ecole : d->second) {
                        const Json e = s.lignes.lire("ecoles", ecole).value_or(Json::object());
                        autres.push_back(
                            Json{{"ecole", ecole}, {"nom", texte(e, "nom")}, {"sigle", texte(e, "sigle")}});
                    }
        lignes.emplace_back(
            nom, Json{{"matiere", m.toStdString()},
                      {"matiere_nom", nom},
                      {"coefficient", x.coefficient},
                      {"moyenne", *x.moyenne},
                      {"controle_continu", nombre(x.controle_continu)},
                      {"epreuve", nombre(x.epreuve)},
                      {"points", x.points},
                      {"rang", rang},
                      {"moyenne_classe", nombre(moyenne_generale::moyenne_ponderee(toutes, egaux(toutes.size())))},
                      {"enseignant", enseignant},
                      {"enseignant_nom", nom_de_l_enseignant(s, enseignant)},
                      {"autres_ecoles", std::move(autres)}});
    }
    // Sorted by name for display. Being stable, it leaves two subjects of the same name in the
    // order of the ranking.
    std::stable_sort(lignes.begin(), lignes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [nom, l] : lignes) r["lignes"].push_back(std::move(l));
    r["points"] = lui->second.points;
    r["coefficients"] = lui->second.coefficients;
    return r;
}

// Returns the card kept for each pupil of the class and term, and deletes the extra ones from the
// store as it goes. It therefore writes, even though it reads like a lookup.
std::map<std::string, Json> un_bulletin_par_eleve(Services& s, const std::string& classe, const std::string& periode) {
    std::map<std::string, Json> existants;
    for (Json& b : ou(s, "bulletins", "classe", classe)) {
        if (texte(b, "periode") != periode) continue;
        const std::string eleve = texte(b, "eleve");
        const auto deja = existants.find(eleve);
        if (deja == existants.end()) {
            existants.emplace(eleve, std::move(b));
            continue;
        }
        // Rows come in the order they were first written: on an equal stamp the later one wins.
        const bool plus_recent = texte(b, "updated_at") >= texte(deja->second, "updated_at");
        // The stamps are compared as text, and a card without one loses to a stamped one. The id
        // of the card to remove has to be read before the next line replaces the kept card, or the
        // new one would be deleted instead.
        s.lignes.supprimer("bulletins", texte(plus_recent ? deja->second : b, "id"));
        if (plus_recent) deja->second = std::move(b);
    }
    return existants;
}

// Writes the cards of a class for a term and returns them as stored. It ranks the class, removes
// the cards that no longer belong, then updates or creates one card for each pupil. An unknown
// class or term gives an empty list and writes nothing. With `exiger`, a class where nobody could
// be ranked is refused; without it, empty cards are written.
std::vector<Json> bulletins_de(Services& s, const std::string& classe, const std::string& periode, bool exiger) {
    const std::optional<Json> cl = s.lignes.lire("classes", classe);
    const std::optional<Json> pe = s.lignes.lire("periodes", periode);
    if (!cl || !pe) return {};
    Provenances provenances;
    const moyenne_generale::Classement classement = classement_de(s, *cl, periode, {}, &provenances);
    // Thrown before the first deletion or write, so a refusal leaves the existing cards as they
    // were.
    if (exiger && classement.classes == 0)
        throw refus::simple(409, "Aucune note en « " + texte(*cl, "nom") + " » pour la période « " + texte(*pe, "nom") +
                                     " » : il n'y a rien à arrêter.");
    const double bareme = moyenne_generale::bareme_de_la_classe(*cl);
    // The same day as in `classement_de`, so that the cards are written for the very pupils who
    // were ranked.
    const std::vector<Json> eleves = eleves_de_la_classe(s, *cl, sejours::jour_du_terme(s, *pe));
    std::set<std::string> siens;
    for (const Json& e : eleves) siens.insert(texte(e, "id"));
    std::map<std::string, Json> existants = un_bulletin_par_eleve(s, classe, periode);
    // A pupil who left the class holds no card of it; one who came holds none of his former class
    // for the term: his card is the one of the class he is in. One who left the school during the
    // term keeps the card he was given, as it was stopped, when it records something (an empty
    // card written ahead of the term's marks says nothing of him); one gone before the term began
    // never was in it, and a card written for him beforehand (a term stopped ahead) goes.
    const auto parti = [&](const std::string& eleve) {
        // True for a pupil who was there when the term began and gone by the term's day. With a
        // term starting on 1 October whose day falls in December, a departure in November gives
        // true and one in September gives false. Without a readable start date, having left by the
        // term's day is enough.
        const std::optional<Json> e = s.lignes.lire("eleves", eleve);
        if (!e) return false;
        sejour::Sejour sien;
        sien.sorties = sejour::sorties_de(*e);
        const auto jour = [](const std::string& j) {
            return QDate::fromString(QString::fromStdString(j), Qt::ISODate);
        };
        const QDate debut = jour(texte(*pe, "date_debut"));
        return !sien.sorties.empty() && !sejour::present(sien, jour(sejours::jour_du_terme(s, *pe))) &&
               (!debut.isValid() || sejour::present(sien, debut));
    };
    // After this loop `existants` holds only cards of pupils on the list, which the writing below
    // reuses. Each branch either advances the iterator or takes the one `erase` returns, as the
    // erased one is no longer valid.
    for (auto it = existants.begin(); it != existants.end();)
        if (siens.count(it->first)) {
            ++it;
        } else if (parti(it->first) && !cle(it->second, "moyenne").is_null()) {
            // Taken out of the map only: the card stays in the store and is not computed again.
            it = existants.erase(it);
        } else {
            s.lignes.supprimer("bulletins", texte(it->second, "id"));
            it = existants.erase(it);
        }
    // Cards of the same term in another class are removed for the pupils now listed here, which
    // keeps one card for each pupil and term after a move.
    for (const std::string& eleve : siens)
        for (const Json& b : ou(s, "bulletins", "eleve", eleve))
            if (texte(b, "periode") == periode && texte(b, "classe") != classe)
                s.lignes.supprimer("bulletins", texte(b, "id"));
    std::vector<Json> faits;
    // Counts every pupil on the list, including those without an average, so it can be larger than
    // the last rank.
    const long long effectif = static_cast<long long>(eleves.size());
    // The class, its term, school and year are looked up once for all its report cards.
    const Resolveur resoudre = s.resolveur();
    // Who signs the cards of the term: the class's master now, kept on each card it writes.
    const std::string signataire = maitre_de_la_classe(s, *cl);
    const std::string signataire_nom = nom_de_l_enseignant(s, signataire);
    for (const Json& e : eleves) {
        const std::string id = texte(e, "id");
        const auto existant = existants.find(id);
        // An existing card keeps its id and every field not set below, so references to it stay
        // valid when the term is stopped again.
        Json b = existant != existants.end() ? existant->second : Json{{"id", nouvel_identifiant()}};
        b["eleve"] = id;
        b["classe"] = classe;
        b["periode"] = periode;
        b["effectif"] = effectif;
        const auto it = classement.eleves.find(QString::fromStdString(id));
        if (it != classement.eleves.end() && it->second.moyenne) {
            // The words and the proposal are judged on the class's own scale.
            const double m = *it->second.moyenne;
            // Stored as text with two decimals, so 12.346 is written "12.35".
            b["moyenne"] = deux_decimales(m);
            b["rang"] = moyenne_generale::rang_ecrit(it->second.rang).toStdString();
            b["appreciation"] = moyenne_generale::appreciation(m, bareme).toStdString();
            b["decision"] = moyenne_generale::admis(m, bareme) ? "Passe" : "Redouble";
        } else {
            // The null marks a card that records nothing; the sorting of leavers above relies on
            // it. The other fields are emptied as well, so that a card whose marks were removed
            // does not keep its former rank and words.
            b["moyenne"] = nullptr;
            b["rang"] = "";
            b["appreciation"] = "";
            b["decision"] = "";
        }
        // What the card shows beyond its average: its lines, the class's mean, its total.
        const Json contenu = contenu_du_bulletin(s, *cl, classement, id, &provenances);
        // These keys replace those of the former card. `contenu` has to be a named variable:
        // `items()` refers to the object, and calling it on a temporary would leave the loop
        // reading freed memory.
        for (const auto& [k, v] : contenu.items()) b[k] = v;
        b["professeur_principal"] = signataire;
        b["professeur_principal_nom"] = signataire_nom;
        // Created only when absent. What the class council entered on an earlier card survives a
        // new computation, unlike the appreciation and decision set above.
        if (!b.contains("appreciation_conseil")) b["appreciation_conseil"] = "";
        if (!b.contains("decision_conseil")) b["decision_conseil"] = "";
        b["annee_scolaire"] = cle(*pe, "annee_scolaire");
        b["ecole"] = cle(*cl, "ecole");
        // Uses the shared resolver and returns the completed row, so the answer shows the same
        // card as a later read.
        faits.push_back(ecrire(s, "bulletins", std::move(b), resoudre));
    }
    return faits;
}

}  // namespace interne

namespace {

// ---- The rules, by the catalogue's address ----

std::map<std::string, Regle> regles() {
    // The key is the address alone, written exactly as in the catalogue, since `decisions` looks
    // it up by plain equality. Two methods on one address therefore find the same rule.
    std::map<std::string, Regle> r;
    regles_vie_scolaire(r);
    regles_finances(r);
    regles_scolarite(r);
    regles_universite(r);
    return r;
}

// An account without a list of rights passes, as does an action that asks for none. Otherwise one
// right in common is enough. An account whose list exists but is empty is refused wherever a right
// is asked.
bool permis(const Compte& compte, const QStringList& droits) {
    if (!compte.droits || droits.isEmpty()) return true;
    for (const std::string& d : *compte.droits)
        if (droits.contains(QString::fromStdString(d))) return true;
    return false;
}

// Whether the action is the generic change of a row (served by the resource's own address).
bool generique(const ressources::Ressource& entree, const ressources::Action& a) {
    const QString ligne = QStringLiteral("/ressources/") + entree.nom + QStringLiteral("/{id}/");
    // A POST on the row's own address is not the generic change, so it still gets its route from
    // `decisions`.
    return a.url == ligne && a.methode.toUpper() != QLatin1String("POST");
}

}  // namespace

namespace routes {

// Shows the month as it stands without writing anything: people who have a slip appear with its
// amounts, the others with the amounts computed from their salary. The selection follows
// `fiches_du_mois`, so a change to who gets paid there must be repeated here.
void apercu_de_paie(Routeur& routeur, Services& s) {
    routeur.ajouter("GET", "/ressources/fiches-paie/apercu/", [&s](Requete& requete) {
        const Compte& compte = *requete.compte;
        if (!permis(compte, {QStringLiteral("compta_resultats")}))
            throw refus::simple(403, "Votre profil ne permet pas « Aperçu du mois » sur « fiches-paie ».");
        Json champs = Json::object();
        // The parameters go through the same reader as row values, so an empty or non-numeric text
        // gives nullopt and earns the field's sentence. Both are checked before the refusal, and
        // are dereferenced safely after it.
        const std::optional<long long> mois = entier(Json(requete.param("mois")));
        const std::optional<long long> annee = entier(Json(requete.param("annee")));
        if (!mois || *mois < 1 || *mois > 12) champs["mois"] = liste("Un mois de 1 à 12 est attendu.");
        if (!annee || *annee < 2000 || *annee > 2100) champs["annee"] = liste("Une année de 2000 à 2100 est attendue.");
        refuser_les_champs(champs);
        // The school the workstation looks at, else every school of the account's perimeter:
        // the people the generation of the month would pay there.
        const std::string voulue = requete.param("ecole");
        if (!voulue.empty() && !compte.dans_le_perimetre(voulue))
            throw refus::simple(403, "Cette école n'est pas dans votre périmètre.");
        // Should a person have two slips for the month, `emplace` keeps the first one read.
        std::map<std::string, Json> faites;  // person -> the month's payslip
        for (Json& f : s.lignes.toutes("fiches-paie"))
            if (entier(cle(f, "mois")) == *mois && entier(cle(f, "annee")) == *annee)
                faites.emplace(texte(f, "beneficiaire"), std::move(f));
        Json lignes = Json::array();
        long long masse = 0, charges = 0, brut_total = 0, a_generer = 0;
        for (const char* source : {"enseignants", "personnel"}) {
            for (const Json& p : s.lignes.toutes(source)) {
                const std::string ecole = texte(p, "ecole");
                // The perimeter is tested for each person even when a school was asked for;
                // without one, this test alone limits the list.
                if (!compte.dans_le_perimetre(ecole) || (!voulue.empty() && ecole != voulue)) continue;
                const std::optional<long long> salaire = entier(cle(p, "salaire_mensuel"));
                if (!salaire || *salaire <= 0) continue;
                const auto f = faites.find(texte(p, "id"));
                const bool deja = f != faites.end();
                // Reads an amount from the slip when there is one, and falls back on the computed
                // value when there is none or when the slip's field cannot be read.
                const auto montant = [&](const char* k, long long defaut) {
                    return deja ? entier(cle(f->second, k)).value_or(defaut) : defaut;
                };
                const long long brut = montant("montant_brut", *salaire);
                const long long retenues = montant("retenues", bureau::retenue_salariale(*salaire));
                const long long patronales =
                    montant("charges_patronales",
                            bureau::soumis_aux_cotisations(source, p) ? bureau::cotisation_patronale(*salaire) : 0);
                // The default follows the two amounts above: a slip with a gross of 200000 and
                // 10000 withheld but no readable net shows 190000.
                const long long net = deja ? montant("montant_net", brut - retenues) : brut - retenues;
                // Payroll adds up the net, while the total cost is gross plus employer's charges,
                // because what is withheld still leaves the school's account. A gross of 200000
                // with 10000 withheld and 16000 of charges adds 190000 to the payroll and 216000
                // to the cost.
                masse += net;
                charges += patronales;
                brut_total += brut;
                a_generer += deja ? 0 : 1;
                // For a person without a slip this is never empty, so the fallback on `f->second`
                // further down is evaluated only when `f` points to a slip.
                const std::string libelle = deja ? texte(f->second, "statut_libelle") : std::string("À générer");
                lignes.push_back(Json{{"personne", texte(p, "prenom") + " " + texte(p, "nom")},
                                      {"type", std::string(source) == "enseignants" ? "enseignant" : "personnel"},
                                      {"brut", brut},
                                      {"retenues", retenues},
                                      {"charges_patronales", patronales},
                                      {"net", net},
                                      {"statut_libelle", libelle.empty() ? texte(f->second, "statut") : libelle},
                                      {"deja_generee", deja}});
            }
        }
        return Reponse::json(
            200,
            Json{{"mois", *mois},
                 {"annee", *annee},
                 {"lignes", lignes},
                 {"totaux",
                  {{"masse_salariale", masse}, {"charges_patronales", charges}, {"cout_total", brut_total + charges}}},
                 {"a_generer", a_generer}});
    });
}

// Adds one route for each catalogue action that has a rule. Rights and addresses come from the
// catalogue, the behaviour from `regles`. The handlers hold `s` by reference and a pointer to the
// action, so the services and the catalogue must live as long as the router.
void decisions(Routeur& routeur, Services& s) {
    static const std::map<std::string, Regle> toutes = regles();
    std::set<std::pair<std::string, std::string>> posees;
    for (const ressources::Ressource& entree : ressources::CATALOGUE()) {
        for (const ressources::Action& action : entree.actions) {
            if (generique(entree, action)) continue;
            const std::string methode = action.methode.toUpper().toStdString();
            const std::string url = action.url.toStdString();
            // Several actions may share a method and an address; the first one met sets the route
            // and the others are only consulted for their rights.
            if (!posees.insert({methode, url}).second) continue;
            const auto regle = toutes.find(url);
            // An action of the catalogue without a rule gets no route from here.
            if (regle == toutes.end()) continue;
            // The actions that share this address (accept and refuse of one proof) share its rights.
            QStringList droits;
            // The rights are joined: when one action asks for A and its neighbour for B, an
            // account with either passes. If one of them asks for none, the address is open to
            // every account, so the list is emptied, which `permis` reads as no condition.
            bool libre = false;
            for (const ressources::Action& autre : entree.actions)
                if (autre.url == action.url && autre.methode.toUpper() == action.methode.toUpper()) {
                    libre = libre || autre.droits.isEmpty();
                    droits << autre.droits;
                }
            if (libre) droits.clear();
            const ressources::Action* a = &action;
            const std::string nom = entree.nom.toStdString();
            // Decides whether the handler must load a row. Without "{id}" the rule receives a
            // context with no row and works from the body.
            const bool sur_une_ligne = url.find("{id}") != std::string::npos;
            Regle faire = regle->second;
            // The order of the steps matters: rights first, before anything is read; then the
            // body, read by the kinds of its fields; then the row and its school; then the closed
            // year; and last the rule. A refusal at any step is thrown, so the rule can assume
            // that all of them passed.
            routeur.ajouter(methode, url, [&s, a, nom, url, sur_une_ligne, droits, faire](Requete& requete) {
                const Compte& compte = *requete.compte;
                if (!permis(compte, droits))
                    throw refus::simple(403, "Votre profil ne permet pas « " + a->libelle.toStdString() + " » sur « " +
                                                 nom + " ».");
                // Looked up at each request, since the catalogue may name a resource this
                // instance's schema does not have.
                const Ressource* r = s.schema.trouver(nom);
                if (!r) throw refus::simple(404, "La ressource « " + nom + " » n'existe pas sur cette instance.");
                // Its values read by their fields' kinds before the wall and the rule judge them.
                const Json corps = corps_lu(requete, *r, true, true);
                Contexte c{s, compte, *a, *r, corps, std::nullopt};
                if (sur_une_ligne) {
                    const std::string id = requete.segment("id");
                    c.ligne = s.lignes.lire(nom, id);
                    const std::string ecole = c.ligne ? texte(*c.ligne, "ecole") : std::string();
                    // A row outside the perimeter gets the same 404 and the same sentence as one
                    // that does not exist, so the answer does not reveal it. A row without a
                    // school, or of a resource not divided by school, passes.
                    if (!c.ligne || (!ecole.empty() && r->proprietes.par_ecole && !compte.dans_le_perimetre(ecole)))
                        throw refus::simple(404, "Aucun enregistrement « " + id + " » dans « " + nom + " ».");
                }
                // A closed year takes no write: neither on a row of it nor on the rows a list's
                // action names (a class and a term to stop).
                if (!c.ligne || !cloture::annulation_d_une_dette(s, *r, *c.ligne, url))
                    cloture::refuser(s, *r, c.ligne ? *c.ligne : corps, s.resolveur(),
                                     cloture::Geste{a->libelle.toStdString(), &corps});
                // Covers every write of the rule. `valider` is reached only when the rule returns,
                // so one that throws halfway does not commit its first writes.
                Base::Transaction t(s.base);
                const Json reponse = faire(c);
                t.valider();
                return Reponse::json(200, reponse);
            });
        }
    }
}

}  // namespace routes

// ---- The seed ----

namespace graines {

namespace {

// The `n` school days before `jour`, the latest first; `jour` itself is not one of them: a lesson is
// declared once given, and none of today's is.
std::vector<std::string> jours_ouvres_avant(const std::string& jour, int n) {
    // Works in microseconds from noon UTC and steps back 24 hours at a time, which lands on noon
    // of each earlier date. `jour` must be a valid YYYY-MM-DD, as the parsed value is dereferenced
    // directly.
    std::vector<std::string> jours;
    auto us = *temps::lire(jour + "T12:00:00Z") - 86400LL * 1000000LL;
    while (static_cast<int>(jours.size()) < n) {
        const long long j = us / (86400LL * 1000000LL);
        // Day 0 of the epoch was a Thursday, so adding 3 makes Monday 0 and Sunday 6; below 5 are
        // Monday to Friday. Called for a Monday, it drops Sunday (6) and Saturday (5), and the
        // first day kept is Friday (4).
        if ((j + 3) % 7 < 5) jours.push_back(temps::date(us));
        us -= 86400LL * 1000000LL;
    }
    return jours;
}

// The seed picks from these by a remainder of 6, which must follow the number of entries.
const char* const CONTENUS[] = {"Révision du chapitre précédent",
                                "Les fractions : définition et exemples",
                                "Lecture suivie et questions",
                                "Exercices d'application corrigés au tableau",
                                "Étude de document",
                                "Contrôle de connaissances"};

}  // namespace

// Adds lessons, homework, sales, mobile-money transactions and payslips on top of schools, years,
// classes, timetable and pupils that must already be stored. Except for the two journals, rows get
// new identifiers without a search for earlier ones, so a second call would add the lessons,
// homework, sales and transactions again. Choices are made by arithmetic on indexes rather than by
// a random draw, which keeps the picture the same for the same data and day.
void semer_les_decisions(Services& s) {
    const std::vector<Json> ecoles = s.lignes.toutes("ecoles");
    // One day serves for all the schools: that of the first one.
    const std::string jour = aujourdhui(s, ecoles.empty() ? std::string() : texte(ecoles.front(), "id"));
    const std::vector<Json> toutes_classes = s.lignes.toutes("classes");
    // Of the large resources, only the keys read below.
    const std::vector<Json> creneaux =
        s.lignes.extraits("creneaux", {"classe", "heure_debut", "heure_fin", "matiere", "enseignant"}, {});
    const std::vector<Json> eleves = s.lignes.extraits("eleves", {"id", "classe"}, {});
    const std::vector<Json> produits = s.lignes.toutes("produits");
    std::vector<std::string> ids_ecoles;
    for (const Json& e : ecoles) ids_ecoles.push_back(texte(e, "id"));

    // The two journals the entries of the seed belong to: those of the chart of journals when it
    // has them, written here only when it has not.
    const auto journal_de = [&s](const char* code, const char* intitule, const char* type) {
        if (const std::optional<Json> j = s.lignes.chercher("journaux", "code", code)) return texte(*j, "id");
        const std::string id = nouvel_identifiant();
        ecrire(s, "journaux", Json{{"id", id}, {"code", code}, {"intitule", intitule}, {"type_journal", type}});
        return id;
    };
    const std::string journal_od = journal_de("OD", "Opérations diverses", "od");
    const std::string journal_caisse = journal_de("CA", "Caisse", "tresorerie");

    // Advances only for schools that were seeded, as those without an active year leave the loop
    // early. It shifts the choice of buyers and makes the transaction references differ from one
    // school to the next.
    int rang_ecole = 0;
    for (const Json& ec : ecoles) {
        const std::string ecole = texte(ec, "id");
        const std::optional<Json> an = annee_active(s, ecole);
        if (!an) continue;
        const std::string annee = texte(*an, "id");
        std::vector<Json> classes;
        for (const Json& c : toutes_classes)
            if (texte(c, "ecole") == ecole && texte(c, "annee_scolaire") == annee) classes.push_back(c);
        const std::string debut = texte(*an, "date_debut");

        // Lessons of the last school days with their check-ins: the two last days still to
        // validate, the older ones validated, one rejected.
        // A class's six last days of lessons: weekdays its holidays leave open; the school's are
        // its first class's.
        const std::vector<std::string> ouvres = jours_ouvres_avant(jour, 40);
        // Filters the forty weekdays, latest first, until six are found. The margin of 34 is there
        // for holidays; a longer closure gives fewer than six days.
        const auto jours_de = [&](const Json& classe) {
            std::vector<std::string> r;
            for (const std::string& d : ouvres)
                if (r.size() < 6 && !metier::conge_du_jour(s, classe, d)) r.push_back(d);
            return r;
        };
        // A school without classes has no class calendar to follow, but its sales and transactions
        // below still need days.
        const std::vector<std::string> jours = classes.empty() ? jours_ouvres_avant(jour, 6) : jours_de(classes[0]);
        for (std::size_t k = 0; k < classes.size() && k < 4; ++k) {
            const std::vector<std::string> siens = jours_de(classes[k]);
            std::vector<const Json*> leurs;
            for (const Json& cr : creneaux)
                if (texte(cr, "classe") == texte(classes[k], "id")) leurs.push_back(&cr);
            // Also protects the remainder below, which would divide by zero for a class without a
            // timetable.
            if (leurs.empty()) continue;
            for (std::size_t d = 0; d < siens.size(); ++d) {
                // Dates in YYYY-MM-DD order compare correctly as text. A year that has just
                // started gets fewer lessons rather than lessons dated before it.
                if (siens[d] < debut) continue;
                // Shifts with both class and day so the lessons vary: class 1 on day 2 with five
                // slots takes slot 3.
                const Json& cr = *leurs[(k + d) % leurs.size()];
                // Day 0 is the latest, so 0 and 1 are the two still to validate. The rejected
                // lesson is the fifth day of the second class only.
                const char* statut = d < 2 ? "saisie" : (d == 4 && k == 1) ? "rejetee" : "valide";
                Json seance = {{"id", nouvel_identifiant()},
                               {"date", siens[d]},
                               {"heure_debut", cle(cr, "heure_debut")},
                               {"heure_fin", cle(cr, "heure_fin")},
                               {"classe", texte(classes[k], "id")},
                               {"matiere", cle(cr, "matiere")},
                               {"enseignant", cle(cr, "enseignant")},
                               {"duree_heures", "2.00"},
                               {"contenu_traite", CONTENUS[(k + d) % 6]},
                               {"travail_donne", "Exercices " + std::to_string(3 + d) + " à " + std::to_string(6 + d) +
                                                     " page " + std::to_string(40 + 3 * static_cast<int>(k + d))},
                               {"statut", statut},
                               {"pointee_a", cle(cr, "heure_debut")},
                               {"distance_ecole_m", static_cast<long long>(12 + (k * 7 + d * 5) % 60)},
                               {"annee_scolaire", annee},
                               {"ecole", ecole}};
                if (std::string(statut) == "rejetee") seance["motif_rejet"] = "Pointage hors de l'établissement.";
                ecrire(s, "seances", std::move(seance));
            }
        }

        // Homework: a handed-in one, marked, and one to come.
        for (std::size_t k = 0; k < classes.size() && k < 3; ++k) {
            const std::string classe = texte(classes[k], "id");
            // The subject is that of the first slot found for the class; it stays empty, and is
            // written as null, when the class has no timetable.
            std::string matiere;
            for (const Json& cr : creneaux)
                if (texte(cr, "classe") == classe) {
                    matiere = texte(cr, "matiere");
                    break;
                }
            std::vector<const Json*> leurs_eleves;
            for (const Json& e : eleves)
                if (texte(e, "classe") == classe) leurs_eleves.push_back(&e);
            // The days run from the latest to the oldest, so `back()` is the oldest. Taking the
            // later of the two keeps the due date from falling before the start of the year, when
            // the work was given.
            const std::string rendu = std::max(debut, jours.back());
            const std::string rendu_id = nouvel_identifiant();
            ecrire(s, "devoirs",
                   Json{{"id", rendu_id},
                        {"classe", classe},
                        {"matiere", matiere.empty() ? Json() : Json(matiere)},
                        {"titre", "Devoir maison n° " + std::to_string(k + 1)},
                        {"type_devoir", "maison"},
                        {"date_donne", debut},
                        {"date_remise", rendu},
                        {"bareme", "20.00"},
                        {"coefficient", "1.00"},
                        {"description", "Rédiger les exercices et les rendre propres."},
                        {"nb_remises", static_cast<long long>(leurs_eleves.size())},
                        {"annee_scolaire", annee},
                        {"ecole", ecole}});
            for (std::size_t i = 0; i < leurs_eleves.size(); ++i) {
                // One pupil in five, those at index 4, 9 and so on, has handed in work that is not
                // marked yet.
                const bool corrigee = i % 5 != 4;
                // Counted in quarter points from 28 to 75, which gives marks from 7.00 to 18.75.
                // For the first class, pupil 0 gets 28, so "7.00", and pupil 1 gets 65, so
                // "16.25". The good appreciation starts at 56 quarters, or 14.
                const int quarts = 28 + static_cast<int>((i * 37 + k * 11) % 48);
                ecrire(s, "remises-devoir",
                       Json{{"id", nouvel_identifiant()},
                            {"devoir", rendu_id},
                            {"eleve", texte(*leurs_eleves[i], "id")},
                            {"fichier", ""},
                            {"commentaire", ""},
                            {"note", corrigee ? Json(deux_decimales(quarts / 4.0)) : Json()},
                            {"appreciation", corrigee ? (quarts >= 56 ? "Bon travail" : "À reprendre") : ""},
                            {"statut", corrigee ? "corrigee" : "rendue"},
                            {"annee_scolaire", annee},
                            {"ecole", ecole}});
            }
            // Given today and due fourteen days later, so it is still to come on the day of the
            // seed and has no hand-ins.
            ecrire(s, "devoirs",
                   Json{{"id", nouvel_identifiant()},
                        {"classe", classe},
                        {"matiere", matiere.empty() ? Json() : Json(matiere)},
                        {"titre", "Exposé de groupe"},
                        {"type_devoir", "projet"},
                        {"date_donne", jour},
                        {"date_remise", temps::date(*temps::lire(jour + "T12:00:00Z") + 14LL * 86400LL * 1000000LL)},
                        {"bareme", "20.00"},
                        {"nb_remises", 0},
                        {"annee_scolaire", annee},
                        {"ecole", ecole}});
        }

        // Sales of the school's products to pupils, one cancelled; one product kept in stock.
        std::vector<Json> leurs_produits = produits;
        // The row returned by `ecrire` joins the local copy of the products, so that the loop
        // below sells this one too.
        leurs_produits.push_back(ecrire(s, "produits",
                                        Json{{"id", nouvel_identifiant()},
                                             {"nom", "Cahier de 100 pages"},
                                             {"type_produit", "produit"},
                                             {"prix_vente", 500},
                                             {"prix_achat", 350},
                                             {"stock_actuel", 200},
                                             {"ecole", ecole}}));
        // Runs on across the products of the school, so the cancelled sale, number 4, is the
        // second sale of the second product. A school with a single product has three sales and
        // none cancelled.
        int vente = 0;
        for (const Json& p : leurs_produits) {
            if (texte(p, "ecole") != ecole) continue;
            // The bound on the number of pupils also keeps the remainder below from dividing by
            // zero when there are none.
            for (int k = 0; k < 3 && k < static_cast<int>(eleves.size()); ++k, ++vente) {
                const Json& e = eleves[static_cast<std::size_t>((vente * 13 + rang_ecole * 7) % eleves.size())];
                // A product without a readable whole price is sold at 1000, so the total can still
                // be computed.
                const long long prix = entier(cle(p, "prix_vente")).value_or(1000);
                const long long quantite = 1 + k % 2;
                ecrire(s, "ventes",
                       Json{{"id", nouvel_identifiant()},
                            {"produit", texte(p, "id")},
                            {"eleve", texte(e, "id")},
                            {"quantite", quantite},
                            {"prix_unitaire", prix},
                            {"montant_total", prix * quantite},
                            {"mode_paiement", k == 2 ? "orange_money" : "especes"},
                            {"date_vente", jours[static_cast<std::size_t>(k) % jours.size()]},
                            {"statut", vente == 4 ? "annulee" : "payee"},
                            {"annee_scolaire", annee},
                            {"ecole", ecole}});
            }
        }

        // The journal entries are the school's journal, seeded with its accounts.

        // Mobile-money transactions: three waiting, two passed, one failed.
        for (int k = 0; k < 6; ++k) {
            const char* statut = k < 3 ? "en_attente" : k < 5 ? "reussie" : "echouee";
            // Amounts run from 15000 to 27500, with a fee of one hundredth. The minutes in
            // `created_at`, 10 plus 7 for each step, stay between 10 and 45 and so always have the
            // two digits the stamp needs.
            const long long montant = 15000 + 2500 * k;
            ecrire(s, "transactions-wave",
                   Json{{"id", nouvel_identifiant()},
                        {"created_at", jours[static_cast<std::size_t>(k) % jours.size()] +
                                           "T09:" + std::to_string(10 + k * 7) + ":00Z"},
                        {"direction", k == 4 ? "sortant" : "entrant"},
                        {"montant", montant},
                        {"fee_wave", montant / 100},
                        {"reference_interne", "WV-" + std::to_string(rang_ecole + 1) + std::to_string(4100 + k)},
                        {"wave_id", "T_" + std::to_string(rang_ecole + 1) + "_" + std::to_string(880031 + k * 17)},
                        {"statut", statut},
                        {"annee_scolaire", annee},
                        {"ecole", ecole}});
        }

        ++rang_ecole;
    }

    // The payslips of the last month, validated.
    const int an = std::stoi(jour.substr(0, 4));
    // Taken by position from YYYY-MM-DD. January steps back into the previous year: a seed on a
    // day of January 2025 writes the slips of December 2024.
    const int mois = std::stoi(jour.substr(5, 2));
    // Run once, after the loop, for all the schools together, including those without an active
    // year.
    fiches_du_mois(s, ids_ecoles, mois == 1 ? 12 : mois - 1, mois == 1 ? an - 1 : an, "validee");
}

// Writes the cards from the marks, so marks, enrolments and assignments have to be stored first.
// Calling it again updates the same cards, since `bulletins_de` reuses those it finds.
void semer_les_bulletins(Services& s) {
    const std::vector<Json> toutes_classes = s.lignes.toutes("classes");
    for (const Json& ec : s.lignes.toutes("ecoles")) {
        const std::optional<Json> an = annee_active(s, texte(ec, "id"));
        if (!an) continue;
        const std::string annee = texte(*an, "id");
        // Report cards of every class, for the first two terms: the class council reads them.
        std::vector<Json> periodes = ou(s, "periodes", "annee_scolaire", annee);
        // A term without a readable order compares below any number and comes first, so it would
        // count among the two terms kept.
        std::sort(periodes.begin(), periodes.end(),
                  [](const Json& a, const Json& b) { return entier(cle(a, "ordre")) < entier(cle(b, "ordre")); });
        // The last argument accepts classes without marks: they get empty cards, where a demand
        // for marks would throw and stop the whole seed.
        for (const Json& c : toutes_classes)
            if (texte(c, "ecole") == texte(ec, "id") && texte(c, "annee_scolaire") == annee)
                for (std::size_t p = 0; p < periodes.size() && p < 2; ++p)
                    bulletins_de(s, texte(c, "id"), texte(periodes[p], "id"), false);
    }
}

// Leaves one card for each pupil, class and term in a base that already exists. The pairs are
// gathered before anything is deleted, and a second run finds nothing left to remove.
void ranger_les_bulletins(Services& s) {
    std::set<std::pair<std::string, std::string>> vus;  // class, term
    for (const Json& b : s.lignes.extraits("bulletins", {"classe", "periode"}, {}))
        vus.insert({texte(b, "classe"), texte(b, "periode")});
    // A stopped card is a record, locked or not: only a second card of a pupil and term goes.
    // Nothing here computes a card again; « Arrêter les bulletins » asked anew does.
    for (const auto& [classe, periode] : vus) un_bulletin_par_eleve(s, classe, periode);
}

}  // namespace graines

}  // namespace instance
