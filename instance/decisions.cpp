/*
 * Binds catalogue actions to the rules that change rows, and fills an instance with sample rows in
 * the states those rules work on. `decisions` pairs the catalogue's addresses with the table built
 * by `regles`; an address without a rule gets no route here. A request passes the checks on
 * rights, resource, row, school perimeter and closed year before its rule runs inside one database
 * transaction. Rules work on a shared `Contexte`, move states with `passer` and store through
 * `ecrire`, while refusals are thrown as exceptions. The seed reuses the payslip and report-card
 * calculations, and needs schools, school years, classes, slots, pupils and products to be stored
 * beforehand.
 */
#include "decisions.h"

#include "affichage.h"
#include "bureau.h"
#include "ecritures.h"
#include "lignes.h"
#include "metier.h"
#include "ressources.h"
#include "temps.h"
#include "texte.h"
#include "valeurs.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace instance {

namespace {

// Reads a key without throwing: a value that is not an object, or lacks the key, gives one shared
// null. Callers can therefore compare directly, and a missing key equals `nullptr`. The result
// refers into `ligne`, so it must not outlive that row.
const Json& cle(const Json& ligne, const char* nom) {
    static const Json nul;
    if (!ligne.is_object())
        return nul;
    const auto it = ligne.find(nom);
    return it == ligne.end() ? nul : *it;
}

// Text form of a field, used for ids and plain texts alike. The rules below treat an empty result
// as a field that was not given.
std::string texte(const Json& ligne, const char* nom) {
    return texte_id(cle(ligne, nom));
}

// Field errors travel as a list of sentences per field, so even a single sentence is wrapped in an
// array.
Json liste(const std::string& phrase) {
    return Json::array({phrase});
}

// The day comes from the clock in `Services`, not directly from the system, so the dates written
// here follow that clock. The seed cuts year and month out of this text at positions 0 and 5.
std::string aujourdhui(Services& s) {
    return temps::date(s.temps.maintenant_us());
}

// A whole number from a body value: a JSON integer, or a text of digits.
std::optional<long long> entier(const Json& v) {
    if (v.is_number_integer())
        return v.get<long long>();
    // A float counts when it has no fraction: 12.0 gives 12, while 12.5 falls through to none.
    if (v.is_number_float() && std::floor(v.get<double>()) == v.get<double>())
        return static_cast<long long>(v.get<double>());
    if (v.is_string()) {
        // Surrounding blanks are accepted, so " 42 " gives 42. The whole remaining text must be an
        // integer: "14.50" or "12a" gives none, not a truncated number.
        const QString t = QString::fromStdString(v.get<std::string>()).trimmed();
        bool ok = false;
        const long long n = t.toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

// A decimal value from a row (served as text, "14.50"), or none.
std::optional<double> reel(const Json& v) {
    if (v.is_number())
        return v.get<double>();
    if (v.is_string()) {
        bool ok = false;
        const double d = QString::fromStdString(v.get<std::string>()).trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    return std::nullopt;
}

// Rounds to two places and writes a decimal point. With the default rounding mode exact halves go
// to the even neighbour: 13.336 becomes "13.34" and 12.125 becomes "12.12".
std::string deux_decimales(double v) {
    return QString::number(std::nearbyint(v * 100.0) / 100.0, 'f', 2).toStdString();
}

// What one decision works on.
struct Contexte {
    // The references are borrowed from the request handler's frame, so a rule must finish its work
    // within the call and keep none of them.
    Services& s;
    const Compte& compte;
    const ressources::Action& action;
    const Ressource& r; // the resource of the catalogue entry that declares the action
    const Json& corps;
    // Empty when the action's address has no `{id}`. Rules for such addresses must not dereference
    // it, nor call `passer` or `la_ligne`, which both do.
    std::optional<Json> ligne; // the row of a row decision
};

using Regle = std::function<Json(Contexte&)>;

// Takes the row by value and returns it as completed and stored; the caller's own object does not
// receive what `completer` adds. A rule that answers with the row should therefore answer with
// this result.
Json ecrire(Services& s, const std::string& nom, Json ligne) {
    // A resource that the schema does not know is stored as given, without being completed.
    if (const Ressource* r = s.schema.trouver(nom))
        affichage::completer(*r, ligne, s.resolveur());
    s.lignes.ecrire(nom, ligne);
    return ligne;
}

// Moves the row's `k` to `vers`. Already there: false, nothing to write (the same decision
// again, a replay). From a value outside `depuis` (empty: any value): the refusal 409.
bool passer(Contexte& c, const char* k, const Json& vers, std::initializer_list<Json> depuis,
            const std::string& refus) {
    Json& l = *c.ligne;
    // A row without the key reads as null here. That is why several rules list `nullptr` among the
    // starting states: it lets rows that never got a status through.
    const Json& actuel = cle(l, k);
    // This test must precede the check on starting states. A lesson already "valide" being
    // validated again is a replay and gives false; tested the other way round, it would be
    // refused, as "valide" is not in the list.
    if (actuel == vers)
        return false;
    bool permis = depuis.size() == 0;
    for (const Json& d : depuis)
        if (actuel == d)
            permis = true;
    // The text parameter has the same name as the namespace. In front of `::` the language ignores
    // variables, so the call below still reaches the function.
    if (!permis)
        throw refus::simple(409, refus);
    // Changes the row in memory only; the caller still has to store it through `la_ligne` or
    // `ecrire`. `actuel` may refer to this very value and must not be read afterwards.
    l[k] = vers;
    return true;
}

// Ends most row rules. Without a change it answers with the row as it was read and writes nothing,
// so a replay gets a normal answer and the stored row is untouched.
Json la_ligne(Contexte& c, bool changee) {
    if (!changee)
        return *c.ligne;
    return ecrire(c.s, c.r.nom, *c.ligne);
}

// Notes the error in `champs` instead of throwing, so one answer can report several missing
// fields. The returned text may be empty: callers must go through `refuser_les_champs` before
// relying on it.
std::string requis_texte(const Json& corps, const char* k, Json& champs) {
    const std::string t = texte(corps, k);
    if (t.empty())
        champs[k] = liste("Ce champ est obligatoire.");
    return t;
}

// Ends the validation phase. Rules call it once the body's fields are checked and before their
// first write; an empty object lets them go on.
void refuser_les_champs(Json& champs) {
    if (!champs.empty())
        throw refus::champs(std::move(champs));
}

// The rows of `nom` whose key `k` holds `valeur` (as text).
std::vector<Json> ou(Services& s, const char* nom, const char* k, const std::string& valeur) {
    return s.lignes.referencants(nom, k, false, valeur);
}

// Gives the first year of the school whose flag is the JSON value true; null or a text does not
// count. It scans the years on each call, and callers must handle a school with no active year.
std::optional<Json> annee_active(Services& s, const std::string& ecole) {
    for (Json& a : s.lignes.toutes("annees-scolaires"))
        if (texte(a, "ecole") == ecole && cle(a, "est_active") == true)
            return a;
    return std::nullopt;
}

// ---- Payslips ----

// The payslips of one month for the paid staff of `ecoles`: one per teacher with a monthly salary
// and per member of staff, none twice for the same person and month. The new rows.
std::vector<Json> fiches_du_mois(Services& s, const std::vector<std::string>& ecoles, long long mois, long long annee,
                                 const std::string& statut) {
    // Ids of the people who already have a slip for this month, gathered before the loop. Running
    // the same month again therefore creates nothing for them, whatever the status of their slip.
    std::set<std::string> deja;
    // Comparing an optional with a number is false when the optional is empty, so a slip with an
    // unreadable month or year does not block anyone.
    for (const Json& f : s.lignes.toutes("fiches-paie"))
        if (entier(cle(f, "mois")) == mois && entier(cle(f, "annee")) == annee)
            deja.insert(texte(f, "beneficiaire"));
    std::vector<Json> nouvelles;
    for (const char* source : {"enseignants", "personnel"}) {
        for (const Json& p : s.lignes.toutes(source)) {
            const std::string ecole = texte(p, "ecole");
            if (std::find(ecoles.begin(), ecoles.end(), ecole) == ecoles.end())
                continue;
            const std::optional<long long> salaire = entier(cle(p, "salaire_mensuel"));
            // Someone without a readable, positive whole salary gets no slip, and neither does
            // someone already served for the month.
            if (!salaire || *salaire <= 0 || deja.count(texte(p, "id")))
                continue;
            const std::optional<Json> an = annee_active(s, ecole);
            // The withholding is taken from the gross: 200000 with 10000 withheld leaves a net of
            // 190000. The employer's contribution is recorded beside it and does not lower the
            // net.
            const long long retenues = bureau::retenue_salariale(*salaire);
            std::string nom = texte(p, "prenom") + " " + texte(p, "nom");
            Json f = {{"id", nouvel_identifiant()},
                      {"beneficiaire", texte(p, "id")},
                      {"beneficiaire_type", std::string(source) == "enseignants" ? "enseignant" : "personnel"},
                      {"beneficiaire_nom", nom},
                      {"mois", mois},
                      {"annee", annee},
                      {"montant_brut", *salaire},
                      {"primes", 0},
                      {"retenues", retenues},
                      {"montant_net", *salaire - retenues},
                      {"charges_patronales",
                       bureau::soumis_aux_cotisations(source, p) ? bureau::cotisation_patronale(*salaire) : 0},
                      {"statut", statut},
                      {"annee_scolaire", an ? cle(*an, "id") : Json()},
                      {"ecole", ecole}};
            // Keeps the row as returned by `ecrire`, so the caller answers with completed slips.
            nouvelles.push_back(ecrire(s, "fiches-paie", std::move(f)));
        }
    }
    return nouvelles;
}

// ---- Report cards ----

std::string rang_de(int rang) {
    // French ordinals: 1 gives "1er", 2 gives "2e".
    return rang == 1 ? "1er" : std::to_string(rang) + "e";
}

// The report cards of a class for a period, computed from the marks of the class's evaluations
// of that period (each mark brought to 20): one per pupil of the class, ranked, written over the
// card of the same pupil and period. `exiger` refuses a class and period without any mark.
std::vector<Json> bulletins_de(Services& s, const std::string& classe, const std::string& periode, bool exiger) {
    // An unknown class or period gives an empty list, even with `exiger`. Callers that want an
    // error must check both beforehand, as the rule that closes report cards does.
    const std::optional<Json> cl = s.lignes.lire("classes", classe);
    const std::optional<Json> pe = s.lignes.lire("periodes", periode);
    if (!cl || !pe)
        return {};
    std::map<std::string, std::pair<double, int>> sommes; // pupil → (sum over 20, count)
    int evaluations = 0;
    for (const Json& e : ou(s, "evaluations", "classe", classe)) {
        if (texte(e, "periode") != periode)
            continue;
        ++evaluations;
        // An evaluation without a readable scale is taken as marked out of 20.
        const double bareme = reel(cle(e, "bareme")).value_or(20.0);
        for (const Json& n : ou(s, "notes", "evaluation", texte(e, "id"))) {
            const std::optional<double> v = reel(cle(n, "valeur"));
            // Marks without a numeric value are left out rather than counted as zero, and a scale
            // of zero or less is skipped because it is the divisor below.
            if (!v || bareme <= 0)
                continue;
            auto& [somme, nombre] = sommes[texte(n, "eleve")];
            // Each mark weighs the same once brought to 20. With 7 out of 10 and 12 out of 20, the
            // sum is 14 + 12 = 26 for two marks, hence an average of 13.
            somme += *v * 20.0 / bareme;
            ++nombre;
        }
    }
    // Thrown before the first write, so a refused class keeps its earlier cards.
    if (exiger && sommes.empty())
        throw refus::simple(409, "Aucune note en « " + texte(*cl, "nom") + " » pour la période « " + texte(*pe, "nom") +
                                     " » : il n'y a rien à arrêter.");
    std::vector<Json> eleves = ou(s, "eleves", "classe", classe);
    // Only pupils now in the class who have at least one usable mark enter the ranking. Marks of a
    // pupil who is no longer in it stay in `sommes` without effect.
    std::vector<std::pair<double, std::string>> moyennes;
    for (const Json& e : eleves) {
        const auto it = sommes.find(texte(e, "id"));
        if (it != sommes.end() && it->second.second > 0)
            moyennes.emplace_back(it->second.first / it->second.second, texte(e, "id"));
    }
    // Best average first, so the position plus one is the rank: averages of 15.2, 13 and 9.5 give
    // ranks 1, 2 and 3.
    std::sort(moyennes.begin(), moyennes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::map<std::string, std::pair<double, int>> rangs;
    for (std::size_t i = 0; i < moyennes.size(); ++i)
        rangs[moyennes[i].second] = {moyennes[i].first, static_cast<int>(i) + 1};
    // Cards already stored for this period, by pupil. Starting from them keeps their id, so a new
    // calculation replaces a card instead of adding a second one.
    std::map<std::string, Json> existants;
    for (Json& b : ou(s, "bulletins", "classe", classe))
        if (texte(b, "periode") == periode)
            existants[texte(b, "eleve")] = std::move(b);
    std::vector<Json> faits;
    // Counts the whole class, including pupils without marks, so it can be higher than the last
    // rank.
    const long long effectif = static_cast<long long>(eleves.size());
    for (const Json& e : eleves) {
        const std::string id = texte(e, "id");
        // Fields of an existing card that are not set below are carried over unchanged.
        Json b = existants.count(id) ? existants[id] : Json{{"id", nouvel_identifiant()}};
        b["eleve"] = id;
        b["classe"] = classe;
        b["periode"] = periode;
        b["effectif"] = effectif;
        if (const auto it = rangs.find(id); it != rangs.end()) {
            // The stored average is rounded, but the thresholds test the unrounded value. An
            // average of 13.5 gives "Assez bien" and "Passe"; 9.5 gives "Insuffisant" and
            // "Redouble".
            const double m = it->second.first;
            b["moyenne"] = deux_decimales(m);
            b["rang"] = rang_de(it->second.second);
            b["appreciation"] = m >= 16 ? "Très bien" : m >= 14 ? "Bien" : m >= 12 ? "Assez bien"
                                : m >= 10                     ? "Passable"
                                                              : "Insuffisant";
            b["decision"] = m >= 10 ? "Passe" : "Redouble";
        } else {
            // Clears the results explicitly: the card may come from an earlier calculation, and
            // its old average and rank would otherwise remain.
            b["moyenne"] = nullptr;
            b["rang"] = "";
            b["appreciation"] = "";
            b["decision"] = "";
        }
        // The council's two fields are set only when missing, so text already entered survives a
        // new calculation.
        if (!b.contains("appreciation_conseil"))
            b["appreciation_conseil"] = "";
        if (!b.contains("decision_conseil"))
            b["decision_conseil"] = "";
        // The year is the period's and the school is the class's; the pupil's row is not consulted
        // for either.
        b["annee_scolaire"] = cle(*pe, "annee_scolaire");
        b["ecole"] = cle(*cl, "ecole");
        faits.push_back(ecrire(s, "bulletins", std::move(b)));
    }
    return faits;
}

// ---- The cycle models ----

struct CycleModele {
    // The code decides whether a stored cycle matches the model, so changing one here makes cycles
    // created under the old code look foreign to it.
    const char* code;
    const char* nom;
    // The highest mark, written as a decimal text on the cycle: 10 becomes "10.00".
    int bareme;
};

// The position of a cycle in its list becomes its `ordre`, so inserting an entry shifts the ones
// after it. The map is built once and the returned reference stays valid for the life of the
// program.
const std::map<std::string, std::vector<CycleModele>>& modeles_de_cycles() {
    static const std::map<std::string, std::vector<CycleModele>> m = {
        {"mali",
         {{"fondamental-1", "Premier cycle de l'enseignement fondamental", 10},
          {"fondamental-2", "Second cycle de l'enseignement fondamental", 20},
          {"lycee", "Lycée", 20},
          {"professionnel", "Enseignement professionnel", 20}}},
        {"france",
         {{"maternelle", "Maternelle", 10},
          {"elementaire", "Élémentaire", 10},
          {"college", "Collège", 20},
          {"lycee", "Lycée", 20}}},
        {"generique", {{"primaire", "Primaire", 10}, {"secondaire", "Secondaire", 20}}},
        {"senegal",
         {{"prescolaire", "Préscolaire", 10},
          {"elementaire", "Élémentaire", 10},
          {"moyen", "Moyen", 20},
          {"secondaire", "Secondaire", 20}}},
        {"cote_d_ivoire",
         {{"prescolaire", "Préscolaire", 10}, {"primaire", "Primaire", 10}, {"college", "Collège", 20}, {"lycee", "Lycée", 20}}},
    };
    return m;
}

// ---- The rules, by the catalogue's address ----

std::map<std::string, Regle> regles() {
    // Keys must equal the catalogue's address character for character, with the `{id}` marker and
    // the final slash. A key that differs matches nothing, and its rule gets no route.
    std::map<std::string, Regle> r;

    // Lessons: the head of school life validates or rejects what the teacher entered.
    r["/seances/{id}/valider/"] = [](Contexte& c) {
        const bool change =
            passer(c, "statut", "valide", {"saisie"}, "Cette séance a été rejetée : elle ne se valide plus.");
        // Date and validator are written only on a real change, so repeating the decision keeps
        // those of the first one.
        if (change) {
            (*c.ligne)["validee_le"] = aujourdhui(c.s);
            (*c.ligne)["validee_par"] = c.compte.identifiant;
        }
        return la_ligne(c, change);
    };
    r["/seances/{id}/rejeter/"] = [](Contexte& c) {
        const bool change =
            passer(c, "statut", "rejetee", {"saisie"}, "Cette séance est validée : elle ne se rejette plus.");
        if (change) {
            std::string motif = texte(c.corps, "motif");
            // Space plus the range from tab to carriage return, which covers the ASCII blanks.
            // Going through unsigned char keeps the bytes of accented UTF-8 letters out of that
            // range.
            const auto blanc = [](unsigned char x) { return x == ' ' || (x >= '\t' && x <= '\r'); };
            while (!motif.empty() && blanc(static_cast<unsigned char>(motif.back()))) motif.pop_back();
            // The end was trimmed first, so a reason made of blanks is already empty here: the
            // scan stops at 0 and the stored reason is an empty text.
            std::size_t debut = 0;
            while (debut < motif.size() && blanc(static_cast<unsigned char>(motif[debut]))) ++debut;
            (*c.ligne)["motif_rejet"] = motif.substr(debut);
            (*c.ligne)["rejetee_le"] = aujourdhui(c.s);
        }
        return la_ligne(c, change);
    };

    r["/evaluations/{id}/valider/"] = [](Contexte& c) {
        const long long notes =
            static_cast<long long>(c.s.lignes.referencants("notes", "evaluation", false, texte(*c.ligne, "id")).size());
        // The status is looked at first so that a replay on an evaluation already validated is not
        // refused for lack of marks.
        if (cle(*c.ligne, "statut") != "validee" && notes == 0)
            throw refus::simple(409, "Cette évaluation n'a encore aucune note : elle ne se valide pas.");
        // A missing status counts as a draft. On the change, the number of marks present at this
        // moment is stored with the row.
        const bool change = passer(c, "statut", "validee", {"brouillon", nullptr}, "");
        if (change)
            (*c.ligne)["nb_saisies"] = notes;
        return la_ligne(c, change);
    };

    r["/ressources/justificatifs-absence/{id}/traiter/"] = [](Contexte& c) {
        // The word in the body becomes the status as it stands, so it is limited to the two known
        // values before `passer` sees it.
        const std::string decision = texte(c.corps, "decision");
        if (decision != "accepte" && decision != "refuse")
            throw refus::champs(Json{{"decision", liste("« accepte » ou « refuse » est attendu.")}});
        // Sending the same decision again is a replay and changes nothing; sending the opposite
        // one on a treated proof gives the 409.
        const bool change = passer(c, "statut", decision, {"en_attente", nullptr},
                                   "Ce justificatif est déjà traité : sa décision ne se change plus.");
        if (change) {
            (*c.ligne)["commentaire"] = texte(c.corps, "commentaire");
            (*c.ligne)["traite_le"] = aujourdhui(c.s);
            // The absence follows the decision: "accepte" makes it "justifiee", "refuse" makes it
            // "non_justifiee". Both rows are written in the same transaction. If the absence
            // cannot be found, the proof is still treated.
            if (auto absence = c.s.lignes.lire("absences", texte(*c.ligne, "absence"))) {
                (*absence)["statut"] = decision == "accepte" ? "justifiee" : "non_justifiee";
                ecrire(c.s, "absences", std::move(*absence));
            }
        }
        return la_ligne(c, change);
    };

    // Homework: the marks of the handed-in work become an evaluation of the period, one mark per
    // pupil; pouring again writes the same evaluation and marks over.
    r["/ressources/devoirs/{id}/verser/"] = [](Contexte& c) {
        Json champs = Json::object();
        const std::string periode = requis_texte(c.corps, "periode", champs);
        std::optional<Json> pe;
        // Loads the period inside the condition. Past `refuser_les_champs`, `pe` is certain to
        // hold a row, which is what allows the dereferences that follow.
        if (!periode.empty() && !(pe = c.s.lignes.lire("periodes", periode)))
            champs["periode"] = liste("Aucun élément « " + periode + " » dans « periodes ».");
        refuser_les_champs(champs);
        // Checked before the first write, so a locked period receives neither evaluation nor
        // marks.
        if (cle(*pe, "verrouillee") == true)
            throw refus::simple(409, "La période « " + texte(*pe, "nom") + " » est verrouillée : on n'y verse plus de note.");
        Json& devoir = *c.ligne;
        const std::string id = texte(devoir, "id");
        std::string evaluation = texte(devoir, "evaluation_versee");
        // The evaluation of an earlier pouring is reused while it still exists; if it was deleted,
        // or on a first pouring, a new id is taken.
        if (evaluation.empty() || !c.s.lignes.existe("evaluations", evaluation))
            evaluation = nouvel_identifiant();
        const Json bareme = cle(devoir, "bareme").is_null() ? Json("20.00") : cle(devoir, "bareme");
        // Pupil to mark id, for the evaluation being written. It lets a second pouring overwrite a
        // pupil's mark instead of adding another; with a new evaluation id it stays empty.
        std::map<std::string, std::string> notes_existantes;
        for (const Json& n : ou(c.s, "notes", "evaluation", evaluation))
            notes_existantes[texte(n, "eleve")] = texte(n, "id");
        long long versees = 0;
        for (const Json& remise : ou(c.s, "remises-devoir", "devoir", id)) {
            // Work not yet marked, or without a pupil, is left out and not counted in `versees`.
            if (cle(remise, "note").is_null() || texte(remise, "eleve").empty())
                continue;
            const std::string eleve = texte(remise, "eleve");
            const std::string note_id =
                notes_existantes.count(eleve) ? notes_existantes[eleve] : nouvel_identifiant();
            ecrire(c.s, "notes",
                   Json{{"id", note_id},
                        {"evaluation", evaluation},
                        {"eleve", eleve},
                        {"valeur", cle(remise, "note")},
                        {"absent", false},
                        {"appreciation", cle(remise, "appreciation")},
                        {"annee_scolaire", cle(devoir, "annee_scolaire")},
                        {"ecole", cle(devoir, "ecole")}});
            ++versees;
        }
        // Written after the marks because it carries their count. The row is built afresh at each
        // pouring, dated today and already validated, so it does not pass through the validation
        // rule.
        ecrire(c.s, "evaluations",
               Json{{"id", evaluation},
                    {"titre", texte(devoir, "titre")},
                    {"date", aujourdhui(c.s)},
                    {"classe", cle(devoir, "classe")},
                    {"matiere", cle(devoir, "matiere")},
                    {"periode", periode},
                    {"bareme", bareme},
                    {"statut", "validee"},
                    {"nb_saisies", versees},
                    {"devoir", id},
                    {"annee_scolaire", cle(devoir, "annee_scolaire")},
                    {"ecole", cle(devoir, "ecole")}});
        // Remembers the evaluation on the homework; the next pouring finds it through this field,
        // and without it would create a second one.
        devoir["evaluation_versee"] = evaluation;
        devoir["periode_versee"] = periode;
        devoir["versees"] = versees;
        devoir["verse_le"] = aujourdhui(c.s);
        return ecrire(c.s, "devoirs", devoir);
    };

    // A pupil's own account: its identifier from the e-mail given, else from the name; the
    // same again when it is already open.
    r["/ressources/eleves/{id}/ouvrir-compte/"] = [](Contexte& c) {
        Json& e = *c.ligne;
        if (!texte(e, "compte_identifiant").empty()) {
            // Works on a copy: `identifiant` belongs to the answer only, while the stored row
            // keeps the value under `compte_identifiant`.
            Json reponse = e;
            reponse["identifiant"] = cle(e, "compte_identifiant");
            return reponse;
        }
        if (cle(e, "is_active") == false)
            throw refus::simple(409, "Cet élève est désactivé : il n'ouvre pas de compte.");
        const std::string email = QString::fromStdString(texte(c.corps, "email")).trimmed().toStdString();
        if (!email.empty() && (email.find('@') == std::string::npos || email.find(' ') != std::string::npos))
            throw refus::champs(Json{{"email", liste("Une adresse électronique valable est attendue.")}});
        QString base = QString::fromStdString(email);
        // Without an e-mail, the identifier comes from "first name.last name" in flattened form,
        // keeping the letters a to z, digits and dots. If nothing but the dot is left, the base is
        // "eleve".
        if (base.isEmpty()) {
            const QString nom = texte::plat(QString::fromStdString(texte(e, "prenom") + "." + texte(e, "nom")));
            for (const QChar ch : nom)
                if ((ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) || ch.isDigit() || ch == QLatin1Char('.'))
                    base += ch;
            if (base.isEmpty() || base == QLatin1String("."))
                base = QStringLiteral("eleve");
        }
        std::string identifiant = base.toStdString();
        // Looks for a free identifier by adding a number from 2 up: when "awa.traore" and
        // "awa.traore2" are taken, the result is "awa.traore3".
        for (int n = 2; c.s.lignes.chercher("eleves", "compte_identifiant", identifiant); ++n)
            identifiant = base.toStdString() + std::to_string(n);
        e["compte_identifiant"] = identifiant;
        e["compte_ouvert_le"] = aujourdhui(c.s);
        Json reponse = ecrire(c.s, "eleves", e);
        reponse["identifiant"] = identifiant;
        return reponse;
    };

    r["/ressources/annees-scolaires/{id}/cloturer/"] = [](Contexte& c) {
        // With an empty list of starting states a year can be closed from whatever value the flag
        // holds, a missing one included; an already closed year comes back unchanged.
        const bool change = passer(c, "cloturee", true, {}, "");
        if (change) {
            (*c.ligne)["est_active"] = false;
            (*c.ligne)["etat"] = "cloturee";
            (*c.ligne)["cloturee_le"] = aujourdhui(c.s);
            // Closing the year also locks its periods. Those already locked are skipped, which
            // avoids writing rows that would not change.
            for (Json& p : ou(c.s, "periodes", "annee_scolaire", texte(*c.ligne, "id")))
                if (cle(p, "verrouillee") != true) {
                    p["verrouillee"] = true;
                    ecrire(c.s, "periodes", std::move(p));
                }
        }
        return la_ligne(c, change);
    };

    r["/ressources/periodes/{id}/verrouiller/"] = [](Contexte& c) {
        return la_ligne(c, passer(c, "verrouillee", true, {}, ""));
    };
    r["/ressources/periodes/{id}/deverrouiller/"] = [](Contexte& c) {
        // Unlocking is refused while the year is closed, which keeps the locks set by the closing
        // in place. A period whose year cannot be found is not held back.
        if (auto a = c.s.lignes.lire("annees-scolaires", texte(*c.ligne, "annee_scolaire")); a && cle(*a, "cloturee") == true)
            throw refus::simple(409, "L'année scolaire " + texte(*a, "libelle") +
                                         " est close : ses périodes restent verrouillées.");
        // A period without the flag reads as null, which differs from false, so the first call
        // writes the flag even though nothing was locked.
        return la_ligne(c, passer(c, "verrouillee", false, {}, ""));
    };

    r["/ressources/conges/{id}/prevenir/"] = [](Contexte& c) {
        // The stored count doubles as the sign that the gesture was done. A count of 0 is not
        // null, so a school without parents is also handled just once.
        if (!cle(*c.ligne, "familles_prevenues").is_null())
            return *c.ligne;
        // The number of parent rows of the school at this moment. The rule records this figure and
        // the date on the row.
        const long long familles = static_cast<long long>(ou(c.s, "parents", "ecole", texte(*c.ligne, "ecole")).size());
        (*c.ligne)["familles_prevenues"] = familles;
        (*c.ligne)["prevenues_le"] = aujourdhui(c.s);
        return la_ligne(c, true);
    };

    r["/ressources/ventes/{id}/annuler/"] = [](Contexte& c) {
        const bool change = passer(c, "statut", "annulee", {"payee", nullptr}, "");
        // The stock moves only when the sale really changes state; outside this test, a repeated
        // cancellation would give the quantity back twice.
        if (change)
            if (auto p = c.s.lignes.lire("produits", texte(*c.ligne, "produit"))) {
                const auto stock = entier(cle(*p, "stock_actuel"));
                const auto quantite = entier(cle(*c.ligne, "quantite"));
                // Both figures must be whole numbers. With 198 in stock and 2 sold the product
                // returns to 200; a product without a stock figure is left alone, and the sale is
                // still cancelled.
                if (stock && quantite) {
                    (*p)["stock_actuel"] = *stock + *quantite;
                    ecrire(c.s, "produits", std::move(*p));
                }
            }
        return la_ligne(c, change);
    };

    r["/ressources/encaissements/{id}/annuler/"] = [](Contexte& c) {
        const bool change = passer(c, "statut", "annule", {"valide", nullptr}, "");
        if (change) {
            (*c.ligne)["annule_le"] = aujourdhui(c.s);
            if (auto i = c.s.lignes.lire("inscriptions", texte(*c.ligne, "inscription"))) {
                // Takes the cancelled amount back from what the registration has paid, not below
                // zero: 50000 less 20000 leaves 30000, while 10000 less 20000 leaves 0. Missing
                // amounts count as 0.
                const long long paye = entier(cle(*i, "montant_paye")).value_or(0);
                (*i)["montant_paye"] = std::max(0LL, paye - entier(cle(*c.ligne, "montant")).value_or(0));
                ecrire(c.s, "inscriptions", std::move(*i));
            }
        }
        return la_ligne(c, change);
    };

    r["/ressources/ecritures/{id}/valider/"] = [](Contexte& c) {
        if (cle(*c.ligne, "statut") != "validee") {
            // In cents: the journal's amounts travel as decimal texts ("1500.50").
            const auto centimes = [](const Json& v) {
                return static_cast<long long>(std::llround(valeurs::reel(v).value_or(0.0) * 100.0));
            };
            long long debit = 0, credit = 0;
            for (const Json& l : cle(*c.ligne, "lignes").is_array() ? cle(*c.ligne, "lignes") : Json::array()) {
                debit += centimes(cle(l, "debit"));
                credit += centimes(cle(l, "credit"));
            }
            debit /= 100;
            credit /= 100;
            if (debit != credit)
                throw refus::simple(409, "Cette écriture n'est pas équilibrée (débit " + std::to_string(debit) +
                                             ", crédit " + std::to_string(credit) + ") : elle ne se valide pas.");
        }
        // Two draft names and a missing status are accepted as starting points.
        const bool change = passer(c, "statut", "validee", {"brouillard", "brouillon", nullptr}, "");
        if (change)
            (*c.ligne)["validee_le"] = aujourdhui(c.s);
        return la_ligne(c, change);
    };
    r["/ressources/ecritures/{id}/contre-passer/"] = [](Contexte& c) {
        Json& e = *c.ligne;
        // The flag set at the end of this rule is tested first, so a second call answers with the
        // entry and does not create another reversal.
        if (cle(e, "contre_passee") == true)
            return e;
        if (cle(e, "statut") != "validee")
            throw refus::simple(409, "Seule une écriture validée se contre-passe : un brouillon se corrige ou se supprime.");
        Json lignes = Json::array();
        // The conditional yields a copy of the lines, or an empty array when the field is not one,
        // so the loop does not touch the original entry.
        for (const Json& l : cle(e, "lignes").is_array() ? cle(e, "lignes") : Json::array()) {
            Json inverse = l;
            // Both sides are read from the original line `l`, not from the copy, since the first
            // assignment has already overwritten the copy's debit. A line with debit 500 and
            // credit 0 becomes debit 0 and credit 500.
            inverse["debit"] = cle(l, "credit");
            inverse["credit"] = cle(l, "debit");
            lignes.push_back(std::move(inverse));
        }
        // Chosen before writing because the two entries name each other: the reversal through
        // `contre_passe`, the original through `contre_passation`.
        const std::string inverse_id = nouvel_identifiant();
        // The correction is a new entry dated today and already validated; the original keeps its
        // amounts and only gains its two marks.
        ecrire(c.s, "ecritures",
               Json{{"id", inverse_id},
                    {"date", aujourdhui(c.s)},
                    {"numero_piece", texte(e, "numero_piece") + "-CP"},
                    {"journal", cle(e, "journal")},
                    {"libelle", "Contre-passation : " + texte(e, "libelle")},
                    {"reference", cle(e, "reference")},
                    {"lignes", lignes},
                    {"statut", "validee"},
                    {"automatique", true},
                    {"contre_passe", texte(e, "id")},
                    {"saisi_par_nom", c.compte.identifiant},
                    {"annee_scolaire", cle(e, "annee_scolaire")},
                    {"ecole", cle(e, "ecole")}});
        e["contre_passee"] = true;
        e["contre_passation"] = inverse_id;
        return la_ligne(c, true);
    };

    r["/ressources/fiches-paie/generer/"] = [](Contexte& c) {
        Json champs = Json::object();
        // A value that is absent or not a whole number gives none and falls under the same message
        // as one out of range.
        const std::optional<long long> mois = entier(cle(c.corps, "mois"));
        const std::optional<long long> annee = entier(cle(c.corps, "annee"));
        if (!mois || *mois < 1 || *mois > 12)
            champs["mois"] = liste("Un mois de 1 à 12 est attendu.");
        if (!annee || *annee < 2000 || *annee > 2100)
            champs["annee"] = liste("Une année de 2000 à 2100 est attendue.");
        refuser_les_champs(champs);
        // The school the gesture names (the one the workstation looks at), else every school of
        // the account's perimeter.
        const std::string voulue = texte(c.corps, "ecole");
        // A school outside the account's perimeter is refused outright, rather than silently
        // giving an empty result.
        if (!voulue.empty() && !c.compte.dans_le_perimetre(voulue))
            throw refus::simple(403, "Cette école n'est pas dans votre périmètre.");
        std::vector<std::string> ecoles;
        for (const Json& e : c.s.lignes.toutes("ecoles"))
            if (c.compte.dans_le_perimetre(texte(e, "id")) && (voulue.empty() || voulue == texte(e, "id")))
                ecoles.push_back(texte(e, "id"));
        const std::vector<Json> fiches = fiches_du_mois(c.s, ecoles, *mois, *annee, "brouillon");
        // Returns only the slips created by this call: a repeat of the same month with unchanged
        // staff answers with an empty list and 0.
        return Json{{"fiches", fiches}, {"generees", static_cast<long long>(fiches.size())}};
    };
    r["/ressources/fiches-paie/{id}/payer/"] = [](Contexte& c) {
        // A slip can be paid straight from draft; validation beforehand is not required.
        const bool change = passer(c, "statut", "payee", {"brouillon", "validee", nullptr}, "");
        if (change)
            (*c.ligne)["payee_le"] = aujourdhui(c.s);
        return la_ligne(c, change);
    };

    r["/ressources/transactions-wave/{id}/confirmer/"] = [](Contexte& c) {
        // Only a waiting transaction can be confirmed or rejected, so each outcome shuts out the
        // other, and repeating the one already taken changes nothing.
        return la_ligne(c, passer(c, "statut", "reussie", {"en_attente"},
                                  "Cette transaction a été rejetée : elle ne se confirme plus."));
    };
    r["/ressources/transactions-wave/{id}/rejeter/"] = [](Contexte& c) {
        const bool change =
            passer(c, "statut", "echouee", {"en_attente"}, "Cette transaction est confirmée : elle ne se rejette plus.");
        if (change)
            (*c.ligne)["motif_rejet"] = texte(c.corps, "motif");
        return la_ligne(c, change);
    };

    r["/ressources/documents-delivres/lot/"] = [](Contexte& c) {
        Json champs = Json::object();
        const std::string classe = requis_texte(c.corps, "classe", champs);
        const std::string type = requis_texte(c.corps, "type_document", champs);
        std::optional<Json> cl;
        if (!classe.empty() && !(cl = c.s.lignes.lire("classes", classe)))
            champs["classe"] = liste("Aucun élément « " + classe + " » dans « classes ».");
        if (!type.empty() && type != "certificat_scolarite" && type != "attestation_reussite")
            champs["type_document"] = liste("« " + type + " » n'est pas un choix valable.");
        refuser_les_champs(champs);
        // The route checks the perimeter only for actions on a row. This one names its class in
        // the body, so the rule has to check the class's school itself.
        if (!c.compte.dans_le_perimetre(texte(*cl, "ecole")))
            throw refus::simple(403, "Cette école n'est pas dans votre périmètre.");
        const Ressource& documents = *c.s.schema.trouver("documents-delivres");
        const Resolveur resoudre = c.s.resolveur();
        Json faits = Json::array();
        for (const Json& e : ou(c.s, "eleves", "classe", classe)) {
            // Only an explicit false excludes a pupil; a row without the flag is treated as
            // active.
            if (cle(e, "is_active") == false)
                continue;
            Json d = {{"id", nouvel_identifiant()}, {"type_document", type}, {"eleve", texte(e, "id")},
                      {"ecole", cle(*cl, "ecole")}};
            // `ecrire` completes and stores but does not run this creation step, so it is called
            // by hand, before the write, because it works on the row about to be stored.
            metier::avant_creation(c.s, c.compte, documents, d, resoudre);
            faits.push_back(ecrire(c.s, "documents-delivres", std::move(d)));
        }
        return Json{{"documents", faits}, {"delivres", static_cast<long long>(faits.size())}};
    };

    r["/ressources/bulletins/arreter/"] = [](Contexte& c) {
        Json champs = Json::object();
        const std::string classe = requis_texte(c.corps, "classe", champs);
        const std::string periode = requis_texte(c.corps, "periode", champs);
        std::optional<Json> cl, pe;
        if (!classe.empty() && !(cl = c.s.lignes.lire("classes", classe)))
            champs["classe"] = liste("Aucun élément « " + classe + " » dans « classes ».");
        if (!periode.empty() && !(pe = c.s.lignes.lire("periodes", periode)))
            champs["periode"] = liste("Aucun élément « " + periode + " » dans « periodes ».");
        refuser_les_champs(champs);
        if (!c.compte.dans_le_perimetre(texte(*cl, "ecole")))
            throw refus::simple(403, "Cette école n'est pas dans votre périmètre.");
        // A locked period is refused here and not in `bulletins_de`, which does not look at the
        // lock itself.
        if (cle(*pe, "verrouillee") == true)
            throw refus::simple(409, "La période « " + texte(*pe, "nom") + " » est verrouillée : ses bulletins sont déjà arrêtés.");
        // The last argument asks for a refusal when the class has no mark in the period, instead
        // of a set of empty cards.
        const std::vector<Json> faits = bulletins_de(c.s, classe, periode, true);
        return Json{{"bulletins", faits}, {"arretes", static_cast<long long>(faits.size())}};
    };

    r["/ressources/cycles/modele/"] = [](Contexte& c) {
        const std::string modele = texte(c.corps, "modele");
        const auto& modeles = modeles_de_cycles();
        const auto it = modeles.find(modele);
        if (it == modeles.end())
            throw refus::champs(Json{{"modele", liste(modele.empty() ? "Ce champ est obligatoire."
                                                                     : "« " + modele + " » n'est pas un modèle connu.")}});
        // Taken before the creations, so the removal pass further down cannot meet a cycle created
        // by this call.
        std::vector<Json> existants = c.s.lignes.toutes("cycles");
        std::set<std::string> codes;
        for (const Json& e : existants)
            codes.insert(texte(e, "code"));
        Json crees = Json::array();
        int ordre = 0;
        for (const CycleModele& m : it->second) {
            // Advances even for a cycle that already exists, so new ones keep their place in the
            // model: with "maternelle" present, "elementaire" is created with order 2. Existing
            // cycles are not rewritten.
            ++ordre;
            if (codes.count(m.code))
                continue;
            crees.push_back(ecrire(c.s, "cycles",
                                   Json{{"id", nouvel_identifiant()},
                                        {"nom", m.nom},
                                        {"code", m.code},
                                        {"ordre", ordre},
                                        {"bareme_defaut", std::to_string(m.bareme) + ".00"},
                                        {"enseignant_unique", false},
                                        {"a_des_filieres", false},
                                        {"eleves_ont_un_compte", false}}));
        }
        long long retires = 0;
        // Removal happens only when the body holds the JSON value true; a text or a missing key
        // leaves the other cycles in place.
        if (cle(c.corps, "retirer_inutilises") == true) {
            std::set<std::string> du_modele;
            for (const CycleModele& m : it->second)
                du_modele.insert(m.code);
            for (const Json& e : existants) {
                if (du_modele.count(texte(e, "code")))
                    continue;
                bool utilise = false;
                // Goes through the schema's links to cycles, whether the field holds one id or a
                // list, and one reference is enough to keep the cycle. Deleting without this test
                // could leave rows pointing at nothing.
                for (const Lien& lien : c.s.schema.liens_vers("cycles"))
                    if (c.s.lignes.reference(lien.source->nom, lien.champ->cle, lien.champ->genre == Genre::refs,
                                             texte(e, "id"), std::string()))
                        utilise = true;
                if (!utilise) {
                    c.s.lignes.supprimer("cycles", texte(e, "id"));
                    ++retires;
                }
            }
        }
        return Json{{"cycles", crees}, {"crees", static_cast<long long>(crees.size())}, {"retires", retires}};
    };

    // University.
    r["/ressources/lmd-maquettes/{id}/valider/"] = [](Contexte& c) {
        const bool change = passer(c, "statut", "validee", {"brouillon", nullptr}, "");
        // Validation also freezes the model; the copy rule below is what gives an editable draft
        // again.
        if (change)
            (*c.ligne)["gelee"] = true;
        return la_ligne(c, change);
    };
    r["/ressources/lmd-maquettes/{id}/recopier/"] = [](Contexte& c) {
        Json copie = *c.ligne;
        // The body may redirect the copy to another course or year; what it leaves out stays as in
        // the source.
        for (const char* k : {"parcours", "annee_scolaire"})
            if (!texte(c.corps, k).empty())
                copie[k] = texte(c.corps, k);
        // The source itself is among the rows compared, so a copy that changes neither course nor
        // year is refused.
        for (const Json& m : c.s.lignes.toutes("lmd-maquettes"))
            if (texte(m, "parcours") == texte(copie, "parcours") &&
                texte(m, "annee_scolaire") == texte(copie, "annee_scolaire"))
                throw refus::simple(409, "Une maquette existe déjà pour ce parcours et cette année.");
        // The copy starts its own life: new id, draft status and not frozen, even when the source
        // was validated. Keeping the source's id would make it the same row.
        copie["id"] = nouvel_identifiant();
        copie["statut"] = "brouillon";
        copie["gelee"] = false;
        // Read from the original row, because `copie` already carries its new id.
        copie["copie_de"] = texte(*c.ligne, "id");
        // The copy must not carry the source's modification stamp.
        copie.erase("updated_at");
        return ecrire(c.s, "lmd-maquettes", std::move(copie));
    };
    r["/ressources/lmd-reglements/{id}/copier/"] = [](Contexte& c) {
        Json champs = Json::object();
        const std::string code = requis_texte(c.corps, "code", champs);
        const std::string nom = requis_texte(c.corps, "nom", champs);
        refuser_les_champs(champs);
        // Looked up before the copy is written, so two regulations do not share a code through
        // this gesture.
        if (c.s.lignes.chercher("lmd-reglements", "code", code))
            throw refus::simple(409, "Le code « " + code + " » est déjà celui d'un règlement.");
        Json copie = *c.ligne;
        copie["id"] = nouvel_identifiant();
        copie["code"] = code;
        copie["nom"] = nom;
        copie["copie_de"] = texte(*c.ligne, "id");
        copie.erase("updated_at");
        return ecrire(c.s, "lmd-reglements", std::move(copie));
    };
    r["/ressources/cours-communs/{id}/planifier/"] = [](Contexte& c) {
        Json champs = Json::object();
        const std::string jour = requis_texte(c.corps, "jour", champs);
        const std::string debut = requis_texte(c.corps, "heure_debut", champs);
        const std::string fin = requis_texte(c.corps, "heure_fin", champs);
        static const std::set<std::string> jours = {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};
        if (!jour.empty() && !jours.count(jour))
            champs["jour"] = liste("« " + jour + " » n'est pas un choix valable.");
        // The hours are compared as texts, which follows the clock only when they are written with
        // two digits: "08:30" comes before "10:00". Equal hours are refused as well.
        if (!debut.empty() && !fin.empty() && fin <= debut)
            champs["heure_fin"] = liste("La fin doit suivre le début.");
        refuser_les_champs(champs);
        Json& l = *c.ligne;
        // Worked out before the assignments below, which would make the comparisons equal. The
        // same slot sent again then writes nothing.
        const bool change = texte(l, "jour") != jour || texte(l, "heure_debut") != debut || texte(l, "heure_fin") != fin ||
                            cle(l, "planifie") != true;
        l["jour"] = jour;
        l["heure_debut"] = debut;
        l["heure_fin"] = fin;
        l["planifie"] = true;
        return la_ligne(c, change);
    };
    r["/ressources/lmd-inscriptions-pedagogiques/inscrire/"] = [](Contexte& c) {
        Json champs = Json::object();
        const std::string inscription = requis_texte(c.corps, "inscription", champs);
        const std::string version = requis_texte(c.corps, "version", champs);
        std::optional<Json> i;
        if (!inscription.empty() && !(i = c.s.lignes.lire("inscriptions", inscription)))
            champs["inscription"] = liste("Aucun élément « " + inscription + " » dans « inscriptions ».");
        if (!version.empty() && !c.s.lignes.existe("lmd-maquettes", version))
            champs["version"] = liste("Aucun élément « " + version + " » dans « lmd-maquettes ».");
        refuser_les_champs(champs);
        // The pair of registration and version exists once: asking again returns the stored row
        // instead of adding a second.
        for (const Json& p : ou(c.s, "lmd-inscriptions-pedagogiques", "inscription", inscription))
            if (texte(p, "version") == version)
                return p;
        return ecrire(c.s, "lmd-inscriptions-pedagogiques",
                      Json{{"id", nouvel_identifiant()},
                           {"inscription", inscription},
                           {"version", version},
                           {"noeud", nullptr},
                           {"ecole", cle(*i, "ecole")}});
    };
    r["/ressources/lmd-resultats/calculer/"] = [](Contexte& c) {
        Json champs = Json::object();
        const std::string version = requis_texte(c.corps, "version", champs);
        refuser_les_champs(champs);
        // An empty or missing session means "normale". The session is part of what identifies a
        // result, so each session has its own row.
        const std::string session = texte(c.corps, "session").empty() ? "normale" : texte(c.corps, "session");
        long long calcules = 0;
        for (const Json& p : ou(c.s, "lmd-inscriptions-pedagogiques", "version", version)) {
            const std::string inscription = texte(p, "inscription");
            const std::optional<Json> i = c.s.lignes.lire("inscriptions", inscription);
            if (!i)
                continue;
            double somme = 0;
            int nombre = 0;
            for (const Json& n : ou(c.s, "notes", "eleve", texte(*i, "eleve"))) {
                const std::optional<Json> e = c.s.lignes.lire("evaluations", texte(n, "evaluation"));
                const std::optional<double> v = reel(cle(n, "valeur"));
                // A mark whose evaluation cannot be found, or has no readable scale, is taken as
                // out of 20.
                const double bareme = e ? reel(cle(*e, "bareme")).value_or(20.0) : 20.0;
                if (v && bareme > 0) {
                    // Same conversion as for report cards: 9 out of 10 counts as 18.
                    somme += *v * 20.0 / bareme;
                    ++nombre;
                }
            }
            std::string id;
            // Looks for a result with the same registration, version and session so that its id is
            // reused; a new calculation then replaces it.
            for (const Json& r : ou(c.s, "lmd-resultats", "inscription", inscription))
                if (texte(r, "version") == version && texte(r, "session") == session)
                    id = texte(r, "id");
            // The result is written even without marks: its average is then null, which also
            // avoids dividing by zero, and it still counts in `calcules`.
            ecrire(c.s, "lmd-resultats",
                   Json{{"id", id.empty() ? nouvel_identifiant() : id},
                        {"inscription", inscription},
                        {"version", version},
                        {"session", session},
                        {"moyenne", nombre ? Json(deux_decimales(somme / nombre)) : Json()},
                        {"noeud", cle(p, "noeud")},
                        {"ecole", cle(*i, "ecole")}});
            ++calcules;
        }
        return Json{{"calcules", calcules}, {"session", session}};
    };
    r["/ressources/lmd-jurys/{id}/clore/"] = [](Contexte& c) {
        const bool change = passer(c, "clos", true, {}, "");
        if (change) {
            (*c.ligne)["statut"] = "clos";
            (*c.ligne)["clos_le"] = aujourdhui(c.s);
        }
        return la_ligne(c, change);
    };
    r["/ressources/lmd-pages-chercheur/ma-page/"] = [](Contexte& c) {
        // One page per account: the first call creates the draft, later ones return the stored
        // page as it is.
        if (auto page = c.s.lignes.chercher("lmd-pages-chercheur", "compte", c.compte.identifiant))
            return *page;
        return ecrire(c.s, "lmd-pages-chercheur",
                      Json{{"id", nouvel_identifiant()},
                           {"titre", "Page de " + c.compte.identifiant},
                           {"compte", c.compte.identifiant},
                           {"enseignant", nullptr},
                           {"statut", "brouillon"},
                           {"email_public", false}});
    };
    r["/ressources/lmd-pages-chercheur/{id}/soumettre/"] = [](Contexte& c) {
        // A page goes from "brouillon" or "a_reprendre" to "en_relecture", and from there to
        // "publiee" or back to "a_reprendre". The three rules on these pages each guard one of
        // those steps.
        return la_ligne(c, passer(c, "statut", "en_relecture", {"brouillon", "a_reprendre", nullptr},
                                  "Cette page est publiée : elle ne se soumet plus."));
    };
    r["/ressources/lmd-pages-chercheur/{id}/publier/"] = [](Contexte& c) {
        return la_ligne(c, passer(c, "statut", "publiee", {"en_relecture"},
                                  "Une page se publie après sa relecture : soumettez-la d'abord."));
    };
    r["/ressources/lmd-pages-chercheur/{id}/refuser/"] = [](Contexte& c) {
        const bool change = passer(c, "statut", "a_reprendre", {"en_relecture"},
                                   "Seule une page en relecture se renvoie à son auteur.");
        if (change)
            (*c.ligne)["motif_refus"] = texte(c.corps, "motif");
        return la_ligne(c, change);
    };
    r["/ressources/lmd-pages-composante/{id}/publication/"] = [](Contexte& c) {
        const Json& publiee = cle(c.corps, "publiee");
        // The value is stored as sent, so texts such as "true" and numbers are refused. Both
        // directions use this one address: true publishes and false withdraws.
        if (!publiee.is_boolean())
            throw refus::champs(Json{{"publiee", liste("Vrai ou faux est attendu.")}});
        return la_ligne(c, passer(c, "publiee", publiee, {}, ""));
    };
    r["/ressources/cles-site-public/{id}/revoquer/"] = [](Contexte& c) {
        const bool change = passer(c, "revoquee", true, {}, "");
        // The date belongs to the first revocation; a repeat leaves it as it is. This table holds
        // no rule that makes the key active again.
        if (change) {
            (*c.ligne)["active"] = false;
            (*c.ligne)["revoquee_le"] = aujourdhui(c.s);
        }
        return la_ligne(c, change);
    };
    return r;
}

bool permis(const Compte& compte, const QStringList& droits) {
    // Two cases pass at once: an account that carries no list of rights, and an action that asks
    // for none. Otherwise one right in common is enough.
    if (!compte.droits || droits.isEmpty())
        return true;
    for (const std::string& d : *compte.droits)
        if (droits.contains(QString::fromStdString(d)))
            return true;
    return false;
}

// Whether the action is the generic change of a row (served by the resource's own address).
bool generique(const ressources::Ressource& entree, const ressources::Action& a) {
    const QString ligne = QStringLiteral("/ressources/") + entree.nom + QStringLiteral("/{id}/");
    // A POST at the row's own address is not the generic change, so it can still find a rule here.
    return a.url == ligne && a.methode.toUpper() != QLatin1String("POST");
}

} // namespace

namespace routes {

void decisions(Routeur& routeur, Services& s) {
    // Built on the first call and kept, so registering the routes does not rebuild the table.
    static const std::map<std::string, Regle> toutes = regles();
    std::set<std::pair<std::string, std::string>> posees;
    for (const ressources::Ressource& entree : ressources::CATALOGUE()) {
        for (const ressources::Action& action : entree.actions) {
            if (generique(entree, action))
                continue;
            const std::string methode = action.methode.toUpper().toStdString();
            const std::string url = action.url.toStdString();
            // Several catalogue actions may share a method and address. The first one met claims
            // the pair, and the later ones are skipped, so the address is registered once.
            if (!posees.insert({methode, url}).second)
                continue;
            const auto regle = toutes.find(url);
            if (regle == toutes.end())
                continue;
            // The actions that share this address (accept and refuse of one proof) share its rights.
            QStringList droits;
            bool libre = false;
            for (const ressources::Action& autre : entree.actions)
                if (autre.url == action.url && autre.methode.toUpper() == action.methode.toUpper()) {
                    // One action without rights opens the whole address. The merged list must then
                    // be emptied, since `permis` reads an empty list as "no right needed", whereas
                    // the rights of the other actions would still restrict it.
                    libre = libre || autre.droits.isEmpty();
                    droits << autre.droits;
                }
            if (libre)
                droits.clear();
            // The handler keeps this pointer and a reference to `s`, so the catalogue and the
            // services must live as long as the routes.
            const ressources::Action* a = &action;
            const std::string nom = entree.nom.toStdString();
            const bool sur_une_ligne = url.find("{id}") != std::string::npos;
            Regle faire = regle->second;
            routeur.ajouter(methode, url, [&s, a, nom, sur_une_ligne, droits, faire](Requete& requete) {
                // Dereferenced without a test: the route relies on the request already carrying
                // its account.
                const Compte& compte = *requete.compte;
                if (!permis(compte, droits))
                    throw refus::simple(403, "Votre profil ne permet pas « " + a->libelle.toStdString() + " » sur « " +
                                                 nom + " ».");
                const Ressource* r = s.schema.trouver(nom);
                if (!r)
                    throw refus::simple(404, "La ressource « " + nom + " » n'existe pas sur cette instance.");
                const Json corps = requete.objet_ou_vide();
                Contexte c{s, compte, *a, *r, corps, std::nullopt};
                if (sur_une_ligne) {
                    const std::string id = requete.segment("id");
                    c.ligne = s.lignes.lire(nom, id);
                    const std::string ecole = c.ligne ? texte(*c.ligne, "ecole") : std::string();
                    // A row outside the account's perimeter gets the same 404 as one that does not
                    // exist, so the answer does not reveal it. Rows without a school, and
                    // resources not divided by school, skip this test.
                    if (!c.ligne || (!ecole.empty() && r->proprietes.par_ecole && !compte.dans_le_perimetre(ecole)))
                        throw refus::simple(404, "Aucun enregistrement « " + id + " » dans « " + nom + " ».");
                    // For the resources frozen at closing, a closed year stops the decision before
                    // the rule runs. A row whose year is missing or not found is let through.
                    if (Ecritures::figee_a_la_cloture(nom))
                        if (auto an = s.lignes.lire("annees-scolaires", texte(*c.ligne, "annee_scolaire"));
                            an && cle(*an, "cloturee") == true)
                            throw refus::simple(409, "L'année scolaire " + texte(*an, "libelle") +
                                                         " est close : on n'y décide plus rien.");
                }
                // Opened after the checks, so refusals up to here start no transaction. If the
                // rule throws, control leaves before `valider`, and the writes it made are not
                // confirmed.
                Base::Transaction t(s.base);
                const Json reponse = faire(c);
                t.valider();
                return Reponse::json(200, reponse);
            });
        }
    }
}

} // namespace routes

// ---- The seed ----

namespace graines {

namespace {

// Lists `n` weekdays going backwards, newest first, starting with `jour` itself when it is one.
// `jour` must be a readable date, as the parsed result is dereferenced directly.
std::vector<std::string> jours_ouvres_avant(const std::string& jour, int n) {
    std::vector<std::string> jours;
    // Starts at noon and steps by whole days, so each step falls well inside its calendar day.
    auto us = *temps::lire(jour + "T12:00:00Z");
    while (static_cast<int>(jours.size()) < n) {
        const long long j = us / (86400LL * 1000000LL);
        // Day 0 of the count is a Thursday, so adding 3 makes Monday 0 and Sunday 6. Day 2, a
        // Saturday, gives 5 and is skipped; day 4, a Monday, gives 0 and is kept.
        if ((j + 3) % 7 < 5)
            jours.push_back(temps::date(us));
        us -= 86400LL * 1000000LL;
    }
    return jours;
}

// The seed picks from these with a remainder by 6, which must follow the number of entries if one
// is added or removed.
const char* const CONTENUS[] = {"Révision du chapitre précédent", "Les fractions : définition et exemples",
                                "Lecture suivie et questions", "Exercices d'application corrigés au tableau",
                                "Étude de document", "Contrôle de connaissances"};

} // namespace

void semer_les_decisions(Services& s) {
    const std::string jour = aujourdhui(s);
    // These lists are read once, before the loop, so what the seed adds for one school does not
    // show up in them for the next.
    const std::vector<Json> ecoles = s.lignes.toutes("ecoles");
    const std::vector<Json> toutes_classes = s.lignes.toutes("classes");
    const std::vector<Json> creneaux = s.lignes.toutes("creneaux");
    const std::vector<Json> eleves = s.lignes.toutes("eleves");
    const std::vector<Json> produits = s.lignes.toutes("produits");
    std::vector<std::string> ids_ecoles;
    for (const Json& e : ecoles)
        ids_ecoles.push_back(texte(e, "id"));

    // Two journals the entries of the seed belong to.
    const std::string journal_od = nouvel_identifiant();
    ecrire(s, "journaux", Json{{"id", journal_od}, {"code", "OD"}, {"libelle", "Opérations diverses"}, {"type_journal", "od"}});
    const std::string journal_caisse = nouvel_identifiant();
    ecrire(s, "journaux", Json{{"id", journal_caisse}, {"code", "CA"}, {"libelle", "Caisse"}, {"type_journal", "caisse"}});

    // Counts only the schools that have an active year, as the others leave the loop early. It
    // varies the references between schools.
    int rang_ecole = 0;
    for (const Json& ec : ecoles) {
        const std::string ecole = texte(ec, "id");
        const std::optional<Json> an = annee_active(s, ecole);
        if (!an)
            continue;
        const std::string annee = texte(*an, "id");
        std::vector<Json> classes;
        for (const Json& c : toutes_classes)
            if (texte(c, "ecole") == ecole && texte(c, "annee_scolaire") == annee)
                classes.push_back(c);
        const std::string debut = texte(*an, "date_debut");

        // Lessons of the last school days with their check-ins: the two last days still to
        // validate, the older ones validated, one rejected.
        const std::vector<std::string> jours = jours_ouvres_avant(jour, 6);
        for (std::size_t k = 0; k < classes.size() && k < 4; ++k) {
            // Pointers into `creneaux`, which stays unchanged for the whole function and so keeps
            // them valid.
            std::vector<const Json*> leurs;
            for (const Json& cr : creneaux)
                if (texte(cr, "classe") == texte(classes[k], "id"))
                    leurs.push_back(&cr);
            if (leurs.empty())
                continue;
            for (std::size_t d = 0; d < jours.size(); ++d) {
                // ISO dates sort as texts, so this leaves out days before the start of the school
                // year; early in a year fewer than six lessons are created.
                if (jours[d] < debut)
                    continue;
                // Rotates through the class's slots: with 3 slots, class 1 takes slots 1, 2, 0, 1
                // and so on as the days go back.
                const Json& cr = *leurs[(k + d) % leurs.size()];
                // Index 0 is the newest day, so 0 and 1 are still to validate. The rejected lesson
                // is that of the second class on the fifth day, provided that day is within the
                // year.
                const char* statut = d < 2 ? "saisie" : (d == 4 && k == 1) ? "rejetee" : "valide";
                Json seance = {{"id", nouvel_identifiant()},
                               {"date", jours[d]},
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
                // Turned into a std::string because comparing two `const char*` would compare
                // addresses, not text.
                if (std::string(statut) == "rejetee")
                    seance["motif_rejet"] = "Pointage hors de l'établissement.";
                ecrire(s, "seances", std::move(seance));
            }
        }

        // Homework: a handed-in one, marked, and one to come.
        for (std::size_t k = 0; k < classes.size() && k < 3; ++k) {
            const std::string classe = texte(classes[k], "id");
            std::string matiere;
            for (const Json& cr : creneaux)
                if (texte(cr, "classe") == classe) {
                    // The first slot of the class gives the subject; without a slot it stays empty
                    // and the homework is stored with a null subject.
                    matiere = texte(cr, "matiere");
                    break;
                }
            std::vector<const Json*> leurs_eleves;
            for (const Json& e : eleves)
                if (texte(e, "classe") == classe)
                    leurs_eleves.push_back(&e);
            // The oldest of the six school days, or the start of the year if that is later, so the
            // due date does not fall before the day the work was given.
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
                // One piece of work in five, at positions 4, 9 and so on, stays unmarked, which
                // gives the pouring rule something to leave out.
                const bool corrigee = i % 5 != 4;
                // The mark in quarter points, from 28 to 75, which is 7.00 to 18.75. For the
                // second pupil of the first class, 28 + 37 = 65 gives "16.25". The 56 tested below
                // is a mark of 14.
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
            // The work to come is given today and due fourteen days later, with no work handed in
            // yet.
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
        // Added to a copy made afresh for each school, so one school's notebook is not offered to
        // the next. The returned row is kept because the sales loop reads its id and price.
        leurs_produits.push_back(ecrire(s, "produits",
                                        Json{{"id", nouvel_identifiant()},
                                             {"nom", "Cahier de 100 pages"},
                                             {"type_produit", "produit"},
                                             {"prix_vente", 500},
                                             {"prix_achat", 350},
                                             {"stock_actuel", 200},
                                             {"ecole", ecole}}));
        // Runs on across the school's products instead of restarting, so the sale numbered 4 is
        // the second one of the second product, and it is the cancelled one.
        int vente = 0;
        for (const Json& p : leurs_produits) {
            if (texte(p, "ecole") != ecole)
                continue;
            // Three sales per product, or fewer when there are fewer pupils. With no pupil at all
            // the body does not run, which also keeps the remainder below from dividing by zero.
            for (int k = 0; k < 3 && k < static_cast<int>(eleves.size()); ++k, ++vente) {
                const Json& e = eleves[static_cast<std::size_t>((vente * 13 + rang_ecole * 7) % eleves.size())];
                const long long prix = entier(cle(p, "prix_vente")).value_or(1000);
                // Quantities go 1, 2, 1, and the total follows: a price of 500 gives 500, 1000 and
                // 500.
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
            const long long montant = 15000 + 2500 * k;
            // The fee is one hundredth of the amount in whole numbers: 17500 gives 175. The
            // minutes run from 10 to 45, so they have two digits without padding and the time
            // stays well formed.
            ecrire(s, "transactions-wave",
                   Json{{"id", nouvel_identifiant()},
                        {"created_at", jours[static_cast<std::size_t>(k) % jours.size()] + "T09:" +
                                           std::to_string(10 + k * 7) + ":00Z"},
                        {"direction", k == 4 ? "sortant" : "entrant"},
                        {"montant", montant},
                        {"fee_wave", montant / 100},
                        {"reference_interne", "WV-" + std::to_string(rang_ecole + 1) + std::to_string(4100 + k)},
                        {"wave_id", "T_" + std::to_string(rang_ecole + 1) + "_" + std::to_string(880031 + k * 17)},
                        {"statut", statut},
                        {"annee_scolaire", annee},
                        {"ecole", ecole}});
        }

        // Report cards of every class, for the first two terms: the class council reads them.
        std::vector<Json> periodes = ou(s, "periodes", "annee_scolaire", annee);
        // Puts the periods in order before the first two are taken. A period without a readable
        // `ordre` is an empty optional, which sorts ahead of the numbered ones.
        std::sort(periodes.begin(), periodes.end(),
                  [](const Json& a, const Json& b) { return entier(cle(a, "ordre")) < entier(cle(b, "ordre")); });
        // Passing false lets a class without marks receive empty cards; with true, the first such
        // class would stop the seed with an exception.
        for (std::size_t k = 0; k < classes.size(); ++k)
            for (std::size_t p = 0; p < periodes.size() && p < 2; ++p)
                bulletins_de(s, texte(classes[k], "id"), texte(periodes[p], "id"), false);
        ++rang_ecole;
    }

    // The payslips of the last month, validated.
    const int an = std::stoi(jour.substr(0, 4));
    // Year and month are cut from an ISO date, so in January the previous month is December of the
    // year before: "2030-01-15" asks for month 12 of 2029.
    const int mois = std::stoi(jour.substr(5, 2));
    // Covers the schools without an active year too, whose slips then carry a null school year.
    fiches_du_mois(s, ids_ecoles, mois == 1 ? 12 : mois - 1, mois == 1 ? an - 1 : an, "validee");
}

} // namespace graines

} // namespace instance
