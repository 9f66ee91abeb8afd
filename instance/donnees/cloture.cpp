/*
 * Refuses writes that would change a closed school year. `chemins` says, for each resource, how a
 * row leads to its year: its own field, the rows it names, or its dates. `annee_close` follows
 * that path and returns the closed year it meets, and `refuser` turns it into a 409 whose sentence
 * suits the resource and the gesture. The year's own row has no path and goes through
 * `refuser_l_annee`, which also keeps the years of a school from overlapping. Rows named along the
 * way are read through the caller's `resoudre`, while whole lists of years come from `s.lignes`.
 */
#include "donnees/cloture.h"

#include "catalogue/ressources.h"

#include "donnees/lignes.h"
#include "donnees/services.h"
#include "serveur/routeur.h"

#include <QDate>
#include <QString>

namespace instance::cloture {

namespace {

// Returns a reference, so a missing key needs a null that outlives the call, hence the static. The
// reference to a found field lives only as long as the row does.
const Json& cle(const Json& ligne, std::string_view nom) {
    static const Json nul;
    if (!ligne.is_object()) return nul;
    const auto it = ligne.find(nom);
    return it == ligne.end() ? nul : *it;
}

std::string texte(const Json& ligne, std::string_view nom) { return texte_id(cle(ligne, nom)); }

// A row outside every year: `annee_close` stops at this flag and looks at nothing else.
Chemin hors() {
    Chemin c;
    c.hors_annee = true;
    return c;
}
// A row that carries `annee_scolaire` itself. `par` lists the reference fields to follow as well,
// `dates` the fields whose day is looked up among the closed years.
Chemin sien(std::vector<std::string> par = {}, std::vector<std::string> dates = {}) {
    Chemin c;
    c.propre = true;
    c.par = std::move(par);
    c.dates = std::move(dates);
    return c;
}
// A row whose own `annee_scolaire` is not consulted: only the rows it names in these fields
// decide.
Chemin par(std::vector<std::string> champs) {
    Chemin c;
    c.par = std::move(champs);
    return c;
}

// The resources whose refusal keeps the sentence their rows always had.
bool notes_absences_versements(std::string_view nom) {
    static const std::set<std::string, std::less<>> annuelles = {"notes", "evaluations", "absences",
                                                                 "justificatifs-absence", "encaissements"};
    return annuelles.count(nom) > 0;
}

// The school of a row: its own, else that of the first row it names that has one.
std::string ecole_de(const Ressource& r, const Json& ligne, const Resolveur& resoudre) {
    // References are tried in the order the schema declares them, one level deep. "" means that no
    // school was found, and the caller then considers the years of every school.
    if (std::string e = texte(ligne, "ecole"); !e.empty()) return e;
    for (const Champ& c : r.champs) {
        if (c.genre != Genre::ref || c.cible.empty()) continue;
        const std::string v = texte(ligne, c.cle);
        if (v.empty()) continue;
        if (const Json* l = resoudre(c.cible, c.cle_cible, v))
            if (std::string e = texte(*l, "ecole"); !e.empty()) return e;
    }
    return {};
}

// The first day of the month a payslip is of, as AAAA-MM-JJ ("" when it names none).
std::string premier_du_mois(const Json& ligne) {
    // Month 3 of 2025 gives "2025-03-01"; month 13 forms no date and gives "". Both values must be
    // JSON integers, a text such as "3" counting as absent.
    const auto m = cle(ligne, "mois");
    const auto a = cle(ligne, "annee");
    if (!m.is_number_integer() || !a.is_number_integer()) return {};
    const QDate jour(static_cast<int>(a.get<long long>()), static_cast<int>(m.get<long long>()), 1);
    return jour.isValid() ? jour.toString(Qt::ISODate).toStdString() : std::string();
}

// For the sentences shown to people only; a text that is no date comes back unchanged rather than
// empty.
std::string jj_mm_aaaa(const std::string& iso) {
    const QDate d = QDate::fromString(QString::fromStdString(iso), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")).toStdString() : iso;
}

}  // namespace

// Built once, at the first call. A name that is absent passes `annee_close` exactly as one marked
// `hors` does, so a new resource that belongs to a year is not protected until it has a path here.
const std::map<std::string, Chemin, std::less<>>& chemins() {
    static const std::map<std::string, Chemin, std::less<>> table = [] {
        std::map<std::string, Chemin, std::less<>> t;
        // A year's own rows, and those of its classes, terms, enrolments and evaluations.
        t["absences"] = sien({"classe"});
        t["devoirs"] = sien({"classe"});
        t["justificatifs-absence"] = sien({"absence"});
        t["remises-devoir"] = sien({"devoir"});
        t["seances"] = sien({"classe"});
        t["evaluations"] = sien({"classe", "periode"});
        t["notes"] = sien({"evaluation"});
        t["bulletins"] = sien({"classe", "periode"});
        t["inscriptions"] = sien({"classe"});
        t["affectations-enseignant"] = sien({"classe"});
        t["classes"] = sien();
        t["creneaux"] = sien({"classe"});
        t["changements-edt"] = par({"classe", "creneau"});
        t["remplacements"] = par({"classe"});
        t["periodes"] = sien();
        t["conges"] = sien();
        t["encaissements"] = sien({"inscription"});
        t["programmes"] = sien();
        t["chapitres"] = sien();
        t["sections"] = sien();
        t["sous-sections"] = sien();
        t["affectations-surveillance"] = sien();
        t["lmd-maquettes"] = sien();
        t["lmd-elements"] = sien();
        t["lmd-epreuves"] = sien();
        t["cours-communs"] = sien();
        t["lmd-jurys"] = sien();
        t["lmd-inscriptions-pedagogiques"] = par({"inscription"});
        t["lmd-resultats"] = par({"inscription"});
        t["transactions-wave"] = sien();
        // The money of an exercise: its own year, and the year whose dates hold its day or month.
        t["ventes"] = sien();
        t["pieces-comptables"] = sien({}, {"date"});
        t["ecritures"] = sien({}, {"date"});
        t["budgets"] = sien();
        t["budgets-categorie"] = sien({"budget"});
        // Starts from the year the payslip names and adds the month, so a payslip that names no
        // year is still caught when its month begins inside a closed one.
        Chemin paie = sien();
        paie.mois = true;
        t["fiches-paie"] = paie;
        // A pupil is of his class's year for his class and his departure only.
        Chemin eleve = par({"classe"});
        // `refuser` lets a change through when its body holds none of these keys: correcting a
        // pupil's telephone passes, moving him to another class is judged.
        eleve.cles = {"classe", "is_active", "etat", "date_depart"};
        t["eleves"] = eleve;
        // The year's own row: judged by `refuser_l_annee`.
        t["annees-scolaires"] = hors();
        for (const char* nom : {"parents",
                                "documents-delivres",
                                "enseignants",
                                "cycles",
                                "niveaux",
                                "filieres",
                                "matieres",
                                "postes",
                                "produits",
                                "categories-depense",
                                "depenses-recurrentes",
                                "ecoles",
                                "salles",
                                "seuils-passage",
                                "personnel",
                                "comptes",
                                "affectations-ecole",
                                "roles",
                                "matieres-niveau",
                                "formules-moyenne",
                                "ecoles-externes",
                                "marque",
                                "modeles-documents",
                                "images-modeles",
                                "modeles-paie",
                                "rubriques-paie",
                                "comptes-comptables",
                                "journaux",
                                "lmd-composantes",
                                "lmd-rattachements",
                                "lmd-domaines",
                                "lmd-mentions",
                                "lmd-parcours",
                                "lmd-habilitations",
                                "lmd-reglements",
                                "lmd-seuils-mention",
                                "lmd-regles-decision",
                                "lmd-compositions",
                                "lmd-decisions-jury",
                                "lmd-pages-chercheur",
                                "lmd-pages-composante",
                                "cles-site-public",
                                "lmd-types-composante",
                                "lmd-grades",
                                "lmd-diplomes",
                                "lmd-types-noeud",
                                "lmd-natures-ue",
                                "lmd-categories-ue",
                                "lmd-types-resultat"})
            t[nom] = hors();
        return t;
    }();
    return table;
}

// Keyed by method, a space and the route's pattern with its placeholders, not by the path of an
// actual request. The exact text counts, final slash included.
const std::map<std::string, Garde, std::less<>>& routes() {
    static const std::map<std::string, Garde, std::less<>> table = {
        {"POST /ressources/{nom}/", Garde::ligne},
        {"PATCH /ressources/{nom}/{id}/", Garde::ligne},
        {"PUT /ressources/{nom}/{id}/", Garde::ligne},
        {"DELETE /ressources/{nom}/{id}/", Garde::ligne},
        {"POST /encaissements/", Garde::ligne},
        // The grade grid and a new evaluation: « … est close : ses notes sont figées. »
        {"POST /evaluations/", Garde::propre},
        {"POST /evaluations/{id}/notes/", Garde::propre},
        // The roll call: « … est close : on n'y fait plus l'appel. »
        {"POST /classes/{id}/appel/", Garde::propre},
        // The transition writes the enrolments of the next year, which must be open, and the
        // results of the year left, each through the wall as a change of its enrolment.
        {"POST /passage-annee/", Garde::propre},
        // Reminders of what is owed write no row of the year: a debt of a closed year is still owed.
        {"POST /impayes/relancer/", Garde::sans_annee},
        {"POST /carnets/", Garde::sans_annee},
        {"POST /notifications/tout_lu/", Garde::sans_annee},
        {"POST /notifications/{id}/lue/", Garde::sans_annee},
        {"POST /moi/agenda/", Garde::sans_annee},
        {"DELETE /moi/agenda/", Garde::sans_annee},
        {"DELETE /moi/appareils/", Garde::sans_annee},
        {"POST /moi/mot-de-passe/", Garde::sans_annee},
        {"POST /moi/coordonnees/", Garde::sans_annee},
        {"POST /auth/token/", Garde::sans_annee},
        {"POST /auth/token/refresh/", Garde::sans_annee},
        {"POST /auth/token/revoquer/", Garde::sans_annee},
        {"POST /oauth/autoriser/", Garde::sans_annee},
        {"POST /oauth/jeton/", Garde::sans_annee},
        {"POST /oauth/revoquer/", Garde::sans_annee},
    };
    return table;
}

// Looks in three places, nearest first, and returns the first closed year met: the row's own year,
// the rows named in `par`, then the dates. An open year found early does not end the search, so a
// row of an open year that names a class of a closed one is still caught.
std::optional<Json> annee_close(Services& s, const Ressource& r, const Json& ligne, const Resolveur& resoudre) {
    const auto chemin = chemins().find(r.nom);
    if (chemin == chemins().end() || chemin->second.hors_annee) return std::nullopt;
    const Chemin& c = chemin->second;
    // An empty id and a year that cannot be found both count as not closed. Only a JSON true
    // closes a year; a missing or null `cloturee` leaves it open.
    const auto close = [&](const std::string& annee) -> std::optional<Json> {
        if (annee.empty()) return std::nullopt;
        const Json* a = resoudre("annees-scolaires", "id", annee);
        if (a && cle(*a, "cloturee") == true) return *a;
        return std::nullopt;
    };
    if (c.propre)
        if (auto a = close(texte(ligne, "annee_scolaire"))) return a;
    for (const std::string& k : c.par) {
        const Champ* champ = r.champ(k);
        const std::string v = texte(ligne, k);
        if (!champ || champ->cible.empty() || v.empty()) continue;
        // The named row's own year is tried first, then that row is judged by its own resource's
        // path. A mark thus reaches its evaluation, then the evaluation's class and term. A
        // resource that names itself is not followed further, which keeps a chain of such rows
        // from recursing.
        if (const Json* l = resoudre(champ->cible, champ->cle_cible, v)) {
            if (auto a = close(texte(*l, "annee_scolaire"))) return a;
            // A row named through another (a mark's evaluation's class).
            if (const Ressource* cible = s.schema.trouver(champ->cible); cible && cible != &r)
                if (auto a = annee_close(s, *cible, *l, resoudre)) return a;
        }
    }
    // Days are cut to their ten ISO characters so that they compare as text with the years'
    // bounds; a shorter text is ignored.
    std::vector<std::string> jours;
    for (const std::string& k : c.dates)
        if (std::string j = texte(ligne, k); j.size() >= 10) jours.push_back(j.substr(0, 10));
    if (c.mois)
        if (std::string j = premier_du_mois(ligne); !j.empty()) jours.push_back(j);
    if (jours.empty()) return std::nullopt;
    const std::string ecole = ecole_de(r, ligne, resoudre);
    // Both bounds belong to the year: with 2024-10-01 to 2025-07-31 closed, an entry of 2025-07-31
    // is caught and one of 2025-08-01 is not. When the row's school is known, the closed years of
    // other schools are passed over.
    for (const Json& a : s.lignes.toutes("annees-scolaires")) {
        if (cle(a, "cloturee") != true || (!ecole.empty() && texte(a, "ecole") != ecole)) continue;
        for (const std::string& j : jours)
            if (texte(a, "date_debut") <= j && j <= texte(a, "date_fin")) return a;
    }
    return std::nullopt;
}

void refuser(Services& s, const Ressource& r, const Json& ligne, const Resolveur& resoudre, const Geste& geste) {
    // A new journal entry is judged once its fields are read, by the exercise its day falls in
    // (`metier`, with the exercise's own sentence).
    if (r.nom == "ecritures" && geste.creation) return;
    const auto chemin = chemins().find(r.nom);
    if (chemin != chemins().end() && !chemin->second.cles.empty() && !geste.creation) {
        // No body at all means that the gesture concerns the whole row, so it is judged. A body
        // counts as soon as one of its keys is in `cles`, even if the value is the one already
        // stored.
        bool touche = geste.corps == nullptr;
        if (geste.corps && geste.corps->is_object())
            for (const auto& [k, v] : geste.corps->items()) touche = touche || chemin->second.cles.count(k) > 0;
        if (!touche) return;
    }
    const std::optional<Json> a = annee_close(s, r, ligne, resoudre);
    if (!a) return;
    const std::string debut = "L'année scolaire " + texte(*a, "libelle") + " est close : ";
    // The order of these cases matters: each throws, and the general sentence at the end is for
    // what none of them took.
    if (r.nom == "fiches-paie") throw refus::simple(409, debut + "ses fiches de paie ne se modifient plus.");

    // Depends on the exact label of the gesture; under any other label a term gets the general
    // sentence.
    if (r.nom == "periodes" && geste.libelle == "Déverrouiller")
        throw refus::simple(409, debut + "ses périodes restent verrouillées.");
    if (notes_absences_versements(r.nom))
        throw refus::simple(409, debut + "on n'y enregistre plus de note, d'absence ni de versement.");
    // The resource as the screens name it: its list's title.
    const ressources::Ressource* entree = ressources::trouver(QString::fromStdString(r.nom));
    // A resource without an entry or a title in the catalogue is named by its technical name.
    const std::string titre = entree && !entree->titre.isEmpty() ? entree->titre.toStdString() : r.nom;
    throw refus::simple(409, debut + "« " + geste.libelle + " » n'y est plus permis sur « " + titre + " ».");
}

// Calls `juger` for every index even after a refusal, so that the answer names all the rows
// refused and not just the first. Only a `Refus` is collected; another exception leaves at once.
void juger_le_lot(const std::vector<std::string>& noms, const std::function<void(std::size_t)>& juger) {
    std::optional<Refus> premier;
    std::string refuses;
    for (std::size_t i = 0; i < noms.size(); ++i) {
        try {
            juger(i);
        } catch (const Refus& refus) {
            if (!premier) premier.emplace(refus);
            refuses += (refuses.empty() ? "" : ", ") + noms[i];
        }
    }
    if (!premier) return;
    // The status and body are those of the first refusal, with the names added to its sentence. If
    // A and C are refused out of A, B and C, the sentence ends with "Refusé pour : A, C.", and
    // later refusals give their names but not their reasons.
    std::string phrase = texte(premier->corps, "detail");
    phrase += (phrase.empty() ? "" : " ") + std::string("Refusé pour : ") + refuses + ".";
    Json corps = premier->corps;
    corps["detail"] = phrase;
    corps["message"] = phrase;
    throw Refus(premier->statut, std::move(corps));
}

// True only when the payment is booked in an open exercise and concerns another year: either it
// names a different year, or its enrolment is of a closed year of the same school. The first
// "Versement " entry that refers to the payment decides alone; without one the answer is false.
bool annulation_d_une_dette(Services& s, const Ressource& r, const Json& ligne, std::string_view action) {
    if (r.nom != "encaissements" || action != "/ressources/encaissements/{id}/annuler/") return false;
    const std::string id = texte(ligne, "id");
    if (id.empty()) return false;
    // Its entry (not the entry of a cancellation): of which exercise, open or closed. A payment
    // booked in an open exercise is of that exercise, whether it names the closed year of the
    // debt it paid or the open one it was received in; one the closed year recorded is of that
    // year, and stays.
    for (const Json& e : s.lignes.referencants("ecritures", "encaissement", false, id)) {
        if (texte(e, "encaissement") != id || texte(e, "libelle").rfind("Versement ", 0) != 0) continue;
        const auto an = s.lignes.lire("annees-scolaires", texte(e, "annee_scolaire"));
        // An entry whose exercise cannot be read is treated like one of a closed exercise.
        if (!an || cle(*an, "cloturee") == true) return false;
        if (texte(*an, "id") != texte(ligne, "annee_scolaire")) return true;
        // Named by the open exercise itself: a debt of a closed year of the same school.
        const auto i = s.lignes.lire("inscriptions", texte(ligne, "inscription"));
        const auto sienne = i ? s.lignes.lire("annees-scolaires", texte(*i, "annee_scolaire")) : std::nullopt;
        return sienne && cle(*sienne, "cloturee") == true && texte(*sienne, "ecole") == texte(*an, "ecole");
    }
    return false;
}

// `avant` is the stored row, null when there is none yet; `apres` is the row as it would be
// written, used for the overlap; `corps` holds just the keys sent, used for the freeze.
void refuser_l_annee(Services& s, const Json* avant, const Json& apres, const Json& corps, bool suppression) {
    if (avant && cle(*avant, "cloturee") == true) {
        const std::string debut = "L'année scolaire " + texte(*avant, "libelle") + " est close : ";
        if (suppression) throw refus::simple(409, debut + "elle ne se supprime pas.");
        // Frozen whole: its name as its dates, its school, « Active » and « Clôturée ».
        if (corps.is_object())
            for (const auto& [k, v] : corps.items()) {
                // These keys may accompany any request, so a different value in them does not
                // count as a change to the year.
                if (k == "id" || k == "updated_at" || k == "si_inchange_depuis") continue;
                const Json& actuelle = cle(*avant, k);
                // A screen may send the whole row back, so a value equal to the stored one passes.
                // Texts and integers are compared as text: 12 and "12" are the same school, while
                // true and "true" still differ.
                const bool ecrits =
                    (v.is_string() || v.is_number_integer()) && (actuelle.is_string() || actuelle.is_number_integer());
                if (v == actuelle || (ecrits && texte_id(v) == texte_id(actuelle))) continue;
                const std::string phrase = debut + "elle ne se modifie plus, ni son libellé, ni ses dates, ni son "
                                                   "école, ni « Active » ou « Clôturée ».";
                throw refus::simple(409, phrase, Json{{k, Json::array({phrase})}});
            }
    }
    // Removing an open year cannot create an overlap, so the dates are not looked at.
    if (suppression) return;
    const std::string debut = texte(apres, "date_debut"), fin = texte(apres, "date_fin");
    const std::string ecole = texte(apres, "ecole"), id = texte(apres, "id");
    if (debut.empty() || fin.empty() || ecole.empty()) return;
    for (const Json& a : s.lignes.toutes("annees-scolaires")) {
        // The row itself is skipped by its id, otherwise a year being changed would overlap its
        // own stored dates.
        if (texte(a, "id") == id || texte(a, "ecole") != ecole) continue;
        const std::string d = texte(a, "date_debut"), f = texte(a, "date_fin");
        // Two years are apart only if one ends strictly before the other begins. With one ending
        // on 2025-07-31, a next year starting that same day is refused, and one starting on
        // 2025-08-01 passes. A year lacking either date is not compared.
        if (d.empty() || f.empty() || fin < d || f < debut) continue;
        const std::string phrase = "Cette année scolaire chevauche « " + texte(a, "libelle") +
                                   " » de la même école (du " + jj_mm_aaaa(d) + " au " + jj_mm_aaaa(f) + ").";
        throw refus::simple(400, phrase, Json{{"date_debut", Json::array({phrase})}});
    }
}

}  // namespace instance::cloture
