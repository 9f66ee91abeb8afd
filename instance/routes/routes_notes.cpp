// The teacher's marks and pay, computed from the rows: the subjects he marks in a class, the terms
// of its year (the active one and the locked ones, by `routes/trimestres.h`), the averages with
// the class's formula, his evaluations and their mark tables, the creation of an evaluation, the
// month's hours recap from his lessons and his closed payslips.
#include "routes/enseignant.h"

#include "donnees/affichage.h"
#include "donnees/bureau.h"
#include "donnees/lignes.h"
#include "donnees/metier.h"
#include "donnees/sejours.h"
#include "regles/bulletin_paie.h"
#include "regles/equipe.h"
#include "regles/ordre_eleves.h"
#include "routes/decisions_interne.h"
#include "routes/notes_communes.h"
#include "routes/routes.h"
#include "routes/trimestres.h"
#include "serveur/temps.h"
#include "socle/decimal.h"
#include "socle/valeurs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

namespace instance {

namespace {

using namespace notes_communes;
using trimestres_de_l_annee::periode_de;
using trimestres_de_l_annee::periode_json;
using trimestres_de_l_annee::verrouillee;

// The evaluation types: code and label; the last two are the exam of a term.
const char* const TYPES[][2] = {
    {"interrogation", "Interrogation"}, {"devoir", "Devoir"}, {"composition", "Composition"}, {"examen", "Examen"}};

bool vrai(const Json& ligne, const char* cle) { return valeurs::champ(ligne, cle) == true; }

// A decimal as the instance stores it: two places, a point.
std::string deux_decimales(double x) {
    char tampon[64];
    const auto r =
        std::to_chars(tampon, tampon + sizeof tampon, valeurs::arrondi_pair(x, 2), std::chars_format::fixed, 2);
    return std::string(tampon, r.ptr);
}

// A scale in words: 20 -> "20", 12.5 -> "12.5".
std::string en_mots(double x) {
    char tampon[64];
    const auto r = std::to_chars(tampon, tampon + sizeof tampon, x);
    return std::string(tampon, r.ptr);
}

std::string libelle_type(const std::string& code) {
    for (const auto& t : TYPES)
        if (code == t[0]) return t[1];
    return code;
}

// --- Subjects and evaluations ------------------------------------------------------------------

// The subjects the class's level teaches to its stream (the rule of the teaching team).
std::vector<std::string> matieres_du_niveau(Services& s, const Json& classe) {
    std::vector<Json> du_niveau;
    for (Json& m : s.lignes.referencants("matieres-niveau", "niveau", false, champ(classe, "niveau")))
        du_niveau.push_back(std::move(m));
    std::vector<std::string> ids;
    for (const Json& m : equipe::matieres_de(classe, du_niveau)) ids.push_back(champ(m, "matiere"));
    return ids;
}

// Whether the class's cycle gives each class one teacher (`enseignant_unique`).
bool cycle_a_un_maitre(Services& s, const Json& classe) {
    const auto niveau = s.lignes.lire("niveaux", champ(classe, "niveau"));
    const auto cycle = niveau ? s.lignes.lire("cycles", champ(*niveau, "cycle")) : std::nullopt;
    return cycle && valeurs::champ(*cycle, "enseignant_unique") == true;
}

// The subjects of a class the reader marks, each once, by name: a teacher's assigned subjects;
// every subject of the class's level for a master assigned the class without a subject, or for
// the one teacher of a class whose cycle has one teacher per class. An account with the school's
// grades right marks what the class's teachers mark (every subject of the level for a class held
// by one master, or held by nobody yet).
std::vector<Json> matieres_notees(Services& s, const vues::Vue& v, const std::string& classe) {
    std::set<std::string> ids;
    std::set<std::string> enseignants;  // the class's teachers
    bool toutes = false;
    const std::vector<Json> affectations = s.lignes.referencants("affectations-enseignant", "classe", false, classe);
    if (v.direction && affectations.empty()) toutes = true;
    for (const Json& a : affectations) {
        enseignants.insert(champ(a, "enseignant"));
        if (!v.direction && champ(a, "enseignant") != v.enseignant) continue;
        if (champ(a, "matiere").empty())
            toutes = true;
        else
            ids.insert(champ(a, "matiere"));
    }
    const auto ligne = s.lignes.lire("classes", classe);
    if (ligne && enseignants.size() == 1 && (v.direction || enseignants.count(v.enseignant)) &&
        cycle_a_un_maitre(s, *ligne))
        toutes = true;
    if (toutes && ligne)
        for (const std::string& m : matieres_du_niveau(s, *ligne)) ids.insert(m);
    std::vector<Json> matieres;
    for (const std::string& id : ids)
        if (!id.empty())
            if (auto m = s.lignes.lire("matieres", id)) matieres.push_back(std::move(*m));
    std::stable_sort(matieres.begin(), matieres.end(),
                     [](const Json& a, const Json& b) { return texte(a, "nom") < texte(b, "nom"); });
    return matieres;
}

bool note_la_matiere(Services& s, const vues::Vue& v, const std::string& classe, const std::string& matiere) {
    for (const Json& m : matieres_notees(s, v, classe))
        if (champ(m, "id") == matiere) return true;
    return false;
}

// A mark of a row: its value, none when absent or without one.
std::optional<double> valeur_de(const Json& note) {
    if (vrai(note, "absent")) return std::nullopt;
    const Json& v = valeurs::champ(note, "valeur");
    if (v.is_null()) return std::nullopt;
    return valeurs::reel(v);
}

Json evaluation_json(Services& s, const Json& e, const Trimestres& t) {
    const std::string id = champ(e, "id");
    const Json* p = periode_de(t, champ(e, "periode"));
    const bool figee = t.close || (p && verrouillee(t, *p));
    // The marks its grid counts: every one given once locked, else those the stay rule holds (his
    // stay covers its day in its class).
    long long saisies = 0;
    sejours::NotesTenues tenues(s);
    for (const Json& n : s.lignes.referencants("notes", "evaluation", false, id))
        if (valeur_de(n) && (figee || tenues(champ(n, "eleve"), e))) ++saisies;
    const std::string statut = texte(e, "statut").empty() ? "brouillon" : texte(e, "statut");
    const std::string type = texte(e, "type_eval").empty() ? "devoir" : texte(e, "type_eval");
    const std::string bareme = valeurs::texte_ou_vide(valeurs::champ(e, "bareme")).toStdString();
    const std::string coefficient = valeurs::texte_ou_vide(valeurs::champ(e, "coefficient")).toStdString();
    std::string matiere_nom;
    if (const auto m = s.lignes.lire("matieres", champ(e, "matiere"))) matiere_nom = texte(*m, "nom");
    return Json{{"id", id},
                {"titre", texte(e, "titre")},
                {"type_eval", type},
                {"type_display", libelle_type(type)},
                {"date", valeurs::champ(e, "date").is_string() ? valeurs::champ(e, "date") : Json()},
                {"bareme", bareme.empty() ? "20.00" : bareme},
                {"coefficient", coefficient.empty() ? "1.00" : coefficient},
                {"statut", statut},
                {"statut_display", statut == "validee" ? "Validée" : "Brouillon"},
                {"nb_saisies", saisies},
                {"modifiable", statut != "validee" && !figee},
                {"classe", champ(e, "classe")},
                {"matiere", champ(e, "matiere")},
                {"matiere_nom", matiere_nom},
                {"periode", champ(e, "periode")},
                {"periode_nom", p ? texte(*p, "nom") : std::string()}};
}

// A page of a list as the API pages (count, next, previous, results); `base` ends in "?" or "&".
Reponse page_de(Services& s, const Requete& requete, std::vector<Json> tous, const std::string& base) {
    const std::string nom_taille = requete.param("taille").empty() ? "page_size" : "taille";
    const long long taille = vues::entier(requete, nom_taille, s.options.taille_page, 1000);
    const long long page = vues::entier(requete, "page", 1, 1000000);
    const long long total = static_cast<long long>(tous.size());
    const long long debut = (page - 1) * taille;
    if (debut > 0 && debut >= total) throw refus::simple(404, "Page invalide.");
    Json resultats = Json::array();
    for (long long i = debut; i < std::min(debut + taille, total); ++i)
        resultats.push_back(std::move(tous[static_cast<std::size_t>(i)]));
    const auto adresse = [&](long long p) {
        std::string a = base + "page=" + std::to_string(p);
        if (!requete.param(nom_taille).empty()) a += "&" + nom_taille + "=" + std::to_string(taille);
        return Json(a);
    };
    return Reponse::json(200, Json{{"count", total},
                                   {"next", debut + taille < total ? adresse(page + 1) : Json()},
                                   {"previous", page > 1 ? adresse(page - 1) : Json()},
                                   {"results", resultats}});
}

// --- The views ---------------------------------------------------------------------------------

Reponse matieres(Services& s, Requete& requete) {
    const Json classe = vues::classe_permise(s, requete, requete.segment("id"));
    Json liste = Json::array();
    for (const Json& m : matieres_notees(s, vues::vue(s, requete), champ(classe, "id")))
        liste.push_back(Json{{"id", champ(m, "id")}, {"nom", texte(m, "nom")}, {"code", texte(m, "code")}});
    return Reponse::json(200, liste);
}

std::string exiger(const Requete& requete, const char* nom, const char* phrase) {
    const std::string v = requete.param(nom);
    if (v.empty()) throw refus::champs(Json{{nom, Json::array({phrase})}});
    return v;
}

Reponse periodes(Services& s, Requete& requete) {
    const Json classe = vues::classe_permise(s, requete, exiger(requete, "classe", "Une classe est attendue."));
    const Trimestres t = trimestres(s, champ(classe, "annee_scolaire"));
    Json liste = Json::array();
    for (const Json& p : t.periodes) liste.push_back(periode_json(t, p));
    return Reponse::json(200, liste);
}

// The class's formula, read by the rule of the averages themselves: its own, else its cycle's.
using Formule = moyenne_generale::Formule;

Formule formule_de(Services& s, const Json& classe) {
    return moyenne_generale::formule_de_la_classe(classe, interne::lecteur(s));
}

std::string en_mots(const Formule& f, const std::string& sur) {
    const std::string commun = "chaque note ramenée sur " + sur +
                               " et pondérée par le coefficient de son évaluation, brouillons compris ; un élève "
                               "absent n'a pas de note ; arrondi à deux décimales";
    const std::string nom = f.nom.toStdString();
    if (!f.blocs) return nom + " : moyenne de toutes les notes de la période, " + commun + ".";
    // The weights said as whole percents of the whole, summing to 100 (1 and 2: 33 % and 67 %).
    const long long somme = static_cast<long long>(f.poids_cc) + f.poids_epreuve;
    const long long part_cc = (200LL * f.poids_cc + somme) / (2 * somme);
    return nom + " : " + std::to_string(part_cc) + " % contrôle continu (interrogations et devoirs) + " +
           std::to_string(100 - part_cc) +
           " % épreuve (compositions et examens) ; chaque part est la moyenne de ses notes, " + commun +
           " ; une part sans note laisse toute la place à l'autre.";
}

Reponse moyennes(Services& s, Requete& requete) {
    const Json classe = vues::classe_permise(s, requete, requete.segment("id"));
    const std::string id_classe = champ(classe, "id");
    const vues::Vue v = vues::vue(s, requete);
    const std::string matiere = exiger(requete, "matiere", "Une matière est attendue.");
    if (!note_la_matiere(s, v, id_classe, matiere))
        throw refus::simple(403, "Cette matière n'est pas l'une de celles que vous notez dans cette classe.");
    const Trimestres t = trimestres(s, champ(classe, "annee_scolaire"));
    std::string periode = requete.param("periode");
    if (periode.empty())
        periode = !t.active.empty() ? t.active : t.periodes.empty() ? std::string() : champ(t.periodes.back(), "id");
    const Json* p = periode_de(t, periode);
    if (!p)
        throw refus::champs(Json{{"periode", Json::array({"Aucune période « " + periode + " » pour cette classe."})}});
    const double sur = valeurs::reel(valeurs::champ(classe, "note_sur")).value_or(20.0) > 0
                           ? valeurs::reel(valeurs::champ(classe, "note_sur")).value_or(20.0)
                           : 20.0;
    const Formule f = formule_de(s, classe);
    const moyenne_generale::Classement classement = interne::classement_de(s, classe, periode, matiere);
    const auto arrondie = [](std::optional<double> x) { return x ? Json(*x) : Json(); };
    // A plain mean has no parts: every mark weighs alike, and the average alone is given.
    const auto partie = [&](std::optional<double> x) { return f.blocs ? arrondie(x) : Json(); };
    const auto calculee = [&](const Json& e) {
        moyenne_generale::Matiere x;
        if (const auto it = classement.eleves.find(QString::fromStdString(champ(e, "id")));
            it != classement.eleves.end() && it->second.matieres.count(QString::fromStdString(matiere)))
            x = it->second.matieres.at(QString::fromStdString(matiere));
        return Json{{"eleve", champ(e, "id")},
                    {"nom_complet", vues::nom_complet(e)},
                    {"matricule", texte(e, "matricule")},
                    {"controle_continu", partie(x.controle_continu)},
                    {"epreuve", partie(x.epreuve)},
                    {"moyenne", arrondie(x.moyenne)}};
    };
    // A stopped term reads on the class's cards of it: their pupils, and each card's line of the
    // subject as its stop wrote it (a pupil the stop gave no line of it has none), whatever moved
    // since. A card written before cards kept their lines is computed as the term is.
    std::vector<std::pair<Json, Json>> cartes;  // (pupil row, his card)
    for (Json& b : s.lignes.referencants("bulletins", "classe", false, id_classe))
        if (champ(b, "periode") == periode)
            if (std::optional<Json> e = s.lignes.lire("eleves", champ(b, "eleve")))
                cartes.emplace_back(std::move(*e), std::move(b));
    std::stable_sort(cartes.begin(), cartes.end(),
                     [](const auto& a, const auto& b) { return ordre_eleves::avant(a.first, b.first); });
    Json eleves = Json::array();
    for (const auto& [e, carte] : cartes) {
        Json l = calculee(e);
        if (valeurs::champ(carte, "lignes").is_array()) l["controle_continu"] = l["epreuve"] = l["moyenne"] = nullptr;
        for (const Json& ligne : valeurs::champ(carte, "lignes"))
            if (champ(ligne, "matiere") == matiere) {
                const auto nombre = [&](const char* k) { return arrondie(valeurs::reel(valeurs::champ(ligne, k))); };
                l["controle_continu"] = f.blocs ? nombre("controle_continu") : Json();
                l["epreuve"] = f.blocs ? nombre("epreuve") : Json();
                l["moyenne"] = nombre("moyenne");
            }
        eleves.push_back(std::move(l));
    }
    if (cartes.empty())
        for (const auto& [e, inscription] : vues::eleves_inscrits(s, id_classe)) eleves.push_back(calculee(e));
    Json m = Json::object();
    if (const auto r = s.lignes.lire("matieres", matiere))
        m = Json{{"id", champ(*r, "id")}, {"nom", texte(*r, "nom")}, {"code", texte(*r, "code")}};
    // The scale the figures are on: the cards' own once stopped.
    const double sur_les_cartes =
        cartes.empty() ? sur : valeurs::reel(valeurs::champ(cartes.front().second, "bareme")).value_or(sur);
    const double echelle = sur_les_cartes > 0 ? sur_les_cartes : sur;
    const Json bareme = std::trunc(echelle) == echelle ? Json(static_cast<long long>(echelle)) : Json(echelle);
    return Reponse::json(200, Json{{"matiere", m},
                                   {"periode", periode_json(t, *p)},
                                   {"bareme", bareme},
                                   {"calcul_moyenne", en_mots(f, en_mots(sur))},
                                   {"eleves", eleves}});
}

Reponse evaluations(Services& s, Requete& requete) {
    const Json classe = vues::classe_permise(s, requete, exiger(requete, "classe", "Une classe est attendue."));
    const std::string id_classe = champ(classe, "id");
    const vues::Vue v = vues::vue(s, requete);
    const std::string matiere = requete.param("matiere"), periode = requete.param("periode");
    std::set<std::string> notees;
    for (const Json& m : matieres_notees(s, v, id_classe)) notees.insert(champ(m, "id"));
    std::vector<Json> retenues;
    for (Json& e : s.lignes.referencants("evaluations", "classe", false, id_classe))
        if (notees.count(champ(e, "matiere")) && (matiere.empty() || champ(e, "matiere") == matiere) &&
            (periode.empty() || champ(e, "periode") == periode))
            retenues.push_back(std::move(e));
    std::stable_sort(retenues.begin(), retenues.end(), [](const Json& a, const Json& b) {
        return std::make_pair(texte(a, "date"), texte(a, "titre")) <
               std::make_pair(texte(b, "date"), texte(b, "titre"));
    });
    const Trimestres t = trimestres(s, champ(classe, "annee_scolaire"));
    std::vector<Json> liste;
    for (const Json& e : retenues) liste.push_back(evaluation_json(s, e, t));
    std::string base = requete.origine + "/api/v1/evaluations/?classe=" + vues::encoder(id_classe) + "&";
    if (!matiere.empty()) base += "matiere=" + vues::encoder(matiere) + "&";
    if (!periode.empty()) base += "periode=" + vues::encoder(periode) + "&";
    return page_de(s, requete, std::move(liste), base);
}

// The evaluation of a request's path, when the account marks its class and subject.
Json evaluation_permise(Services& s, const Requete& requete, Json& classe) {
    const std::string id = requete.segment("id");
    auto e = s.lignes.lire("evaluations", id);
    if (!e) throw refus::simple(404, "Aucune évaluation « " + id + " ».");
    classe = vues::classe_permise(s, requete, champ(*e, "classe"));
    if (!note_la_matiere(s, vues::vue(s, requete), champ(classe, "id"), champ(*e, "matiere")))
        throw refus::simple(403, "Cette évaluation n'est pas d'une matière que vous notez.");
    return *e;
}

// The grid of an evaluation as the server holds it: its pupils, each with mark, absence, appreciation.
Json grille(Services& s, const Json& e, const Json& classe) {
    const Trimestres t = trimestres(s, champ(classe, "annee_scolaire"));
    std::map<std::string, Json> notes;
    for (Json& n : s.lignes.referencants("notes", "evaluation", false, champ(e, "id"))) {
        const std::string eleve = champ(n, "eleve");  // before the row is moved from
        notes[eleve] = std::move(n);
    }
    Json lignes = Json::array();
    std::set<std::string> vus;
    const auto ligne_de = [&](const Json& eleve, bool hors_sejour = false) {
        const auto n = notes.find(champ(eleve, "id"));
        const Json* note = n == notes.end() ? nullptr : &n->second;
        const Json& valeur = note ? valeurs::champ(*note, "valeur") : Json();
        vus.insert(champ(eleve, "id"));
        lignes.push_back(Json{{"eleve", champ(eleve, "id")},
                              {"nom_complet", vues::nom_complet(eleve)},
                              {"matricule", texte(eleve, "matricule")},
                              {"valeur", valeur.is_null() ? Json() : Json(valeurs::texte(valeur).toStdString())},
                              {"absent", note && vrai(*note, "absent")},
                              {"appreciation", note ? texte(*note, "appreciation") : std::string()},
                              {"hors_sejour", hors_sejour}});
    };
    const std::string le = texte(e, "date").substr(0, std::min<std::size_t>(10, texte(e, "date").size()));
    // The pupils in the class on the evaluation's day, moved since or not.
    for (const auto& [eleve, inscription] : sejours::eleves_de_la_classe_le(s, champ(classe, "id"), le))
        ligne_de(eleve);
    // A mark typed for a pupil whose stay was elsewhere that day (a move recorded later and dated
    // before it, a departure dated back) is kept: its line follows the class's, out of his stay,
    // counted nowhere. A locked grid is a record of the marks given: those of pupils who moved or
    // left since are still its lines.
    const Json* p = periode_de(t, champ(e, "periode"));
    const bool figee = p && verrouillee(t, *p);
    sejours::NotesTenues tenues(s);
    std::vector<std::pair<Json, bool>> ailleurs;
    for (const auto& [eleve, note] : notes) {
        if (vus.count(eleve)) continue;
        const bool tenue = tenues(eleve, e);
        // Out of the grid's class, a row that says nothing is no mark typed.
        if (!figee && (tenue || (!valeur_de(note) && !vrai(note, "absent") && texte(note, "appreciation").empty())))
            continue;
        if (std::optional<Json> el = s.lignes.lire("eleves", eleve)) ailleurs.emplace_back(std::move(*el), !tenue);
    }
    std::stable_sort(ailleurs.begin(), ailleurs.end(),
                     [](const auto& a, const auto& b) { return ordre_eleves::avant(a.first, b.first); });
    for (const auto& [eleve, hors] : ailleurs) ligne_de(eleve, hors);
    return Json{{"evaluation", evaluation_json(s, e, t)}, {"lignes", lignes}};
}

Reponse tableau(Services& s, Requete& requete) {
    Json classe;
    const Json e = evaluation_permise(s, requete, classe);
    return Reponse::json(200, grille(s, e, classe));
}

// What a line says of a pupil: his mark (null when none), his absence, his appreciation.
struct Etat {
    Json valeur;
    bool absent = false;
    std::string appreciation;
    Json json() const { return Json{{"valeur", valeur}, {"absent", absent}, {"appreciation", appreciation}}; }
};

// The same marks: both none, or the same decimal (« 12.5 » is « 12.50 »), or the same text.
bool meme_valeur(const Json& a, const Json& b) {
    if (a.is_null() || b.is_null()) return a.is_null() && b.is_null();
    const QString ta = valeurs::sans_blancs(valeurs::texte(a)), tb = valeurs::sans_blancs(valeurs::texte(b));
    const auto da = Decimal::lire(ta), db = Decimal::lire(tb);
    return da && db ? *da == *db : ta == tb;
}

bool meme_etat(const Etat& a, const Etat& b) {
    return a.absent == b.absent && a.appreciation == b.appreciation && meme_valeur(a.valeur, b.valeur);
}

// A stored row's state (no row: no mark, present, no appreciation); an absent pupil has no mark.
Etat etat_de(const Json* note) {
    if (!note) return {};
    Etat x{valeurs::champ(*note, "valeur"), vrai(*note, "absent"), texte(*note, "appreciation")};
    if (x.absent ||
        (x.valeur.is_string() && valeurs::sans_blancs(json::qstring(x.valeur.get<std::string>())).isEmpty()))
        x.valeur = Json();
    return x;
}

// Lines of a grid of marks: every line is checked before anything is written; a line that does not
// change its row leaves it as it is, so that a replayed grid changes nothing. A line that names
// the state it replaces (`avant`) is written only over that state: when the row changed elsewhere
// since, it is refused as a conflict with both states, and the other lines are written all the
// same (409, « conflit », the grid as it now stands under `serveur`). A line without `avant` is
// written whatever the row holds.
Reponse ecrire_tableau(Services& s, Requete& requete) {
    Json classe;
    const Json e = evaluation_permise(s, requete, classe);
    const Trimestres t = trimestres(s, champ(classe, "annee_scolaire"));
    const Json* p = periode_de(t, champ(e, "periode"));
    if (texte(e, "statut") == "validee")
        throw refus::simple(400, "Cette évaluation est validée : ses notes sont définitives.");
    if (t.close)
        throw refus::simple(400, "L'année scolaire « " + texte(t.annee, "libelle") +
                                     " » est close : ses notes sont figées.");
    if (p && verrouillee(t, *p))
        throw refus::simple(400, "La période « " + texte(*p, "nom") + " » est verrouillée : ses notes sont figées.");
    const Json corps = requete.objet();
    const Json& lignes = valeurs::champ(corps, "notes");
    if (!lignes.is_array()) throw refus::champs(Json{{"notes", Json::array({"Une liste de notes est attendue."})}});
    const double bareme = valeurs::reel(valeurs::champ(e, "bareme")).value_or(20.0);
    const std::string hors = "La note doit être comprise entre 0 et " + en_mots(bareme) + ".";
    std::set<std::string> inscrits;
    const std::string le = texte(e, "date").substr(0, std::min<std::size_t>(10, texte(e, "date").size()));
    for (const auto& [eleve, inscription] : sejours::eleves_de_la_classe_le(s, champ(classe, "id"), le))
        inscrits.insert(champ(eleve, "id"));
    struct Ligne {
        std::string eleve;
        Etat etat;
        std::optional<Etat> avant;
    };
    std::vector<Ligne> retenues;
    Json erreurs = Json::object();
    std::optional<Refus> parti;  // a line of a pupil who had left the school by the evaluation's day
    for (const Json& l : lignes) {
        const std::string eleve = champ(l, "eleve");
        if (!l.is_object() || eleve.empty())
            throw refus::champs(Json{{"notes", Json::array({"Chaque ligne nomme un élève."})}});
        if (!inscrits.count(eleve)) {
            erreurs[eleve] = "Cet élève n'est pas de la classe.";
            try {
                // He had left the school by the evaluation's day: no mark after his departure.
                sejours::refuser_apres_depart(s, eleve, le.empty() ? bureau::aujourdhui(s, champ(classe, "ecole")) : le,
                                              "aucune note après son départ.");
            } catch (const Refus& r) {
                erreurs[eleve] = valeurs::champ(r.corps, "detail");
                if (!parti) parti = r;
            }
            continue;
        }
        const bool absent = vrai(l, "absent");
        const Json& v = valeurs::champ(l, "valeur");
        Json valeur;
        if (!absent && !v.is_null()) {
            const std::string brut = v.is_string() ? v.get<std::string>() : valeurs::texte(v).toStdString();
            const auto d = v.is_boolean() ? std::nullopt : Decimal::lire(valeurs::sans_blancs(json::qstring(brut)));
            if (!d) {
                erreurs[eleve] = "Ce n'est pas un nombre.";
                continue;
            }
            const auto x = Decimal::depuis_reel(bareme);
            if (d->est_negatif() || (x && *d > *x)) {
                erreurs[eleve] = hors;
                continue;
            }
            valeur = d->fixe(2).toStdString();
        }
        const std::string appreciation = texte(l, "appreciation");
        if (valeurs::longueur(json::qstring(appreciation)) > 500) {
            erreurs[eleve] = "Une appréciation tient en 500 caractères.";
            continue;
        }
        std::optional<Etat> avant;
        if (const Json& a = valeurs::champ(l, "avant"); a.is_object()) {
            avant = etat_de(&a);
        }
        retenues.push_back({eleve, Etat{valeur, absent, appreciation}, avant});
    }
    // A refused line names its pupil and why; the others are written all the same.
    std::string refusees;
    for (const auto& [eleve, pourquoi] : erreurs.items()) {
        const std::optional<Json> el = s.lignes.lire("eleves", eleve);
        std::string motif = valeurs::texte(pourquoi).toStdString();
        if (!motif.empty() && motif.back() == '.') motif.pop_back();
        refusees += (refusees.empty() ? "" : ", ") + (el ? vues::nom_complet(*el) : eleve) + " (" + motif + ")";
    }
    if (!erreurs.empty() && retenues.empty()) {
        if (parti && erreurs.size() == 1) throw *parti;
        const std::string phrase = std::to_string(erreurs.size()) +
                                   (erreurs.size() > 1 ? " lignes refusées : " : " ligne refusée : ") + refusees +
                                   ". Rien n'est enregistré.";
        throw Refus(400, Json{{"detail", phrase}, {"message", phrase}, {"erreurs", erreurs}});
    }
    std::map<std::string, Json> existantes;
    for (Json& n : s.lignes.referencants("notes", "evaluation", false, champ(e, "id"))) {
        const std::string eleve = champ(n, "eleve");
        existantes[eleve] = std::move(n);
    }
    Json conflits = Json::object();
    std::vector<std::string> noms;
    for (const Ligne& l : retenues) {
        const auto it = existantes.find(l.eleve);
        const Etat stocke = etat_de(it == existantes.end() ? nullptr : &it->second);
        // Already written (an answer lost on the way), or written over what the writer read.
        if (l.avant && !meme_etat(stocke, l.etat) && !meme_etat(stocke, *l.avant)) {
            std::string nom = l.eleve;
            if (const auto eleve = s.lignes.lire("eleves", l.eleve)) nom = vues::nom_complet(*eleve);
            conflits[l.eleve] = Json{{"nom_complet", nom}, {"serveur", stocke.json()}, {"envoyee", l.etat.json()}};
            noms.push_back(nom);
            continue;
        }
        if (it == existantes.end()) {
            if (l.etat.valeur.is_null() && !l.etat.absent && l.etat.appreciation.empty()) continue;
            poser(s, "notes",
                  Json{{"id", nouvel_identifiant()},
                       {"evaluation", champ(e, "id")},
                       {"eleve", l.eleve},
                       {"valeur", l.etat.valeur},
                       {"absent", l.etat.absent},
                       {"appreciation", l.etat.appreciation},
                       {"annee_scolaire", champ(classe, "annee_scolaire")},
                       {"ecole", champ(classe, "ecole")}});
            continue;
        }
        // The same mark in another writing (« 12.5 » stored, « 12.50 » sent) leaves the row as it is.
        if (meme_etat(stocke, l.etat)) continue;
        Json n = it->second;
        n["valeur"] = l.etat.valeur;
        n["absent"] = l.etat.absent;
        n["appreciation"] = l.etat.appreciation;
        poser(s, "notes", std::move(n));
    }
    if (!erreurs.empty()) {
        const std::string phrase = std::to_string(erreurs.size()) +
                                   (erreurs.size() > 1 ? " lignes refusées : " : " ligne refusée : ") + refusees +
                                   ". Les autres sont enregistrées.";
        return Reponse::json(400, Json{{"detail", phrase},
                                       {"message", phrase},
                                       {"erreurs", erreurs},
                                       {"conflits", conflits},
                                       {"serveur", grille(s, e, classe)}});
    }
    if (conflits.empty()) return Reponse::json(200, grille(s, e, classe));
    std::string qui;
    for (const std::string& nom : noms) qui += (qui.empty() ? "" : ", ") + nom;
    std::string phrase = noms.size() > 1 ? std::to_string(noms.size()) + " notes ont changé ailleurs depuis votre "
                                                                         "lecture, elles ne sont pas remplacées : "
                                         : "La note de ";
    phrase += qui + (noms.size() > 1 ? "." : " a changé ailleurs depuis votre lecture, elle n'est pas remplacée.");
    if (retenues.size() > noms.size()) phrase += " Les autres sont enregistrées.";
    return Reponse::json(409, Json{{"erreur", "conflit"},
                                   {"detail", phrase},
                                   {"message", phrase},
                                   {"conflits", conflits},
                                   {"serveur", grille(s, e, classe)}});
}

// A positive decimal of a body, at most `max`, as "12.50"; a refusal of the field otherwise.
std::string positif(const Json& corps, const char* cle, const char* defaut, double max) {
    const Json& v = valeurs::champ(corps, cle);
    if (v.is_null() || (v.is_string() && valeurs::sans_blancs(json::qstring(v.get<std::string>())).isEmpty()))
        return defaut;
    const auto d = v.is_boolean() ? std::nullopt : valeurs::reel(v);
    if (!d || !std::isfinite(*d) || *d <= 0 || *d > max)
        throw refus::champs(
            Json{{cle, Json::array({"Un nombre plus grand que 0 et d'au plus " + en_mots(max) + " est attendu."})}});
    return deux_decimales(*d);
}

Reponse creer(Services& s, Requete& requete) {
    const Json corps = requete.objet();
    const vues::Vue v = vues::vue(s, requete);
    const Json& ref = valeurs::champ(corps, "reference_client");
    const std::string reference = ref.is_string() ? ref.get<std::string>() : std::string();
    if (!ref.is_null() && (!ref.is_string() || reference.empty() || reference.size() > 200))
        throw refus::champs(Json{{"reference_client", Json::array({"Un texte de 1 à 200 caractères est attendu."})}});
    // A creation sent again (its answer was lost): the evaluation made the first time.
    if (!reference.empty())
        if (const auto deja = s.lignes.par_reference("evaluations", reference)) {
            Json classe = vues::classe_permise(s, requete, champ(*deja, "classe"));
            return Reponse::json(200, evaluation_json(s, *deja, trimestres(s, champ(classe, "annee_scolaire"))));
        }
    const std::string id_classe = champ(corps, "classe");
    if (id_classe.empty()) throw refus::champs(Json{{"classe", Json::array({"Une classe est attendue."})}});
    const Json classe = vues::classe_permise(s, requete, id_classe);
    const std::string matiere = champ(corps, "matiere");
    if (matiere.empty()) throw refus::champs(Json{{"matiere", Json::array({"Une matière est attendue."})}});
    if (!note_la_matiere(s, v, id_classe, matiere))
        throw refus::simple(403, "Cette matière n'est pas l'une de celles que vous notez dans cette classe.");
    const Trimestres t = trimestres(s, champ(classe, "annee_scolaire"));
    const Json* p = periode_de(t, champ(corps, "periode"));
    if (!p) throw refus::champs(Json{{"periode", Json::array({"Une période de l'année de la classe est attendue."})}});
    const std::string titre = valeurs::sans_blancs(json::qstring(texte(corps, "titre"))).toStdString();
    if (titre.empty() || valeurs::longueur(json::qstring(titre)) > 200)
        throw refus::champs(Json{{"titre", Json::array({"Un intitulé de 1 à 200 caractères est attendu."})}});
    const std::string type = texte(corps, "type_eval").empty() ? "devoir" : texte(corps, "type_eval");
    if (libelle_type(type) == type)
        throw refus::champs(Json{{"type_eval", Json::array({"Le type « " + type + " » n'existe pas."})}});
    const Json& date = valeurs::champ(corps, "date");
    if (!date.is_null() && !(date.is_string() && temps::date_valide(date.get<std::string>())))
        throw refus::champs(Json{{"date", Json::array({"Une date AAAA-MM-JJ est attendue."})}});
    const std::string bareme = positif(corps, "bareme", "20.00", 1000);
    const std::string coefficient = positif(corps, "coefficient", "1.00", 100);
    if (t.close)
        throw refus::simple(400, "L'année scolaire « " + texte(t.annee, "libelle") +
                                     " » est close : on n'y crée plus d'évaluation.");
    if (verrouillee(t, *p))
        throw refus::simple(400,
                            "La période « " + texte(*p, "nom") + " » est verrouillée : on n'y crée plus d'évaluation.");
    Json ligne{{"id", nouvel_identifiant()},
               {"classe", id_classe},
               {"matiere", matiere},
               {"periode", champ(*p, "id")},
               {"titre", titre},
               {"type_eval", type},
               {"date", date},
               {"bareme", bareme},
               {"coefficient", coefficient},
               {"statut", "brouillon"},
               {"enseignant", v.enseignant.empty() ? Json() : Json(v.enseignant)},
               {"annee_scolaire", champ(classe, "annee_scolaire")},
               {"ecole", champ(classe, "ecole")}};
    if (!reference.empty()) ligne["reference_client"] = reference;
    affichage::completer(*s.schema.trouver("evaluations"), ligne, s.resolveur());
    s.lignes.ecrire("evaluations", ligne);
    return Reponse::json(201, evaluation_json(s, ligne, t));
}

std::string enseignant_seul(Services& s, const Requete& requete, const char* phrase) {
    const vues::Vue v = vues::vue(s, requete);
    if (v.enseignant.empty()) throw refus::simple(403, phrase);
    return v.enseignant;
}

Reponse recap(Services& s, Requete& requete) {
    const std::string moi = enseignant_seul(s, requete, "Le récapitulatif des heures est celui d'un enseignant.");
    const std::string jour = aujourdhui(s, champ(s.lignes.lire("enseignants", moi).value_or(Json::object()), "ecole"));
    long long annee = std::stoll(jour.substr(0, 4)), mois = std::stoll(jour.substr(5, 2));
    if (!requete.param("annee").empty() || !requete.param("mois").empty()) {
        annee = vues::entier(requete, "annee", annee, 9999);
        mois = vues::entier(requete, "mois", mois, 12);
    }
    const std::string prefixe = std::to_string(annee) + "-" + (mois < 10 ? "0" : "") + std::to_string(mois) + "-";
    struct Cumul {
        long long seances = 0;
        double heures = 0;
    };
    std::map<std::string, Cumul> par;  // validee, en_attente, rejetee
    for (const Json& se : s.lignes.referencants("seances", "enseignant", false, moi)) {
        if (texte(se, "date").rfind(prefixe, 0) != 0) continue;
        const std::string statut = texte(se, "statut");
        Cumul& c = par[statut == "valide" ? "validee" : statut == "rejetee" ? "rejetee" : "en_attente"];
        ++c.seances;
        c.heures += duree(se);
    }
    Json par_statut = Json::object();
    for (const char* cle : {"validee", "en_attente", "rejetee"})
        par_statut[cle] = Json{{"seances", par[cle].seances}, {"heures", valeurs::arrondi_pair(par[cle].heures, 2)}};
    const auto prof = s.lignes.lire("enseignants", moi).value_or(Json::object());
    const std::string contrat = texte(prof, "type_contrat");
    const long long taux = valeurs::entier_ou(valeurs::champ(prof, "taux_horaire"), 0);
    const double heures = valeurs::arrondi_pair(par["validee"].heures, 2);
    return Reponse::json(200,
                         Json{{"annee", annee},
                              {"mois", mois},
                              {"heures_validees", heures},
                              {"taux_horaire", taux},
                              {"montant_estime", contrat == "salarie" ? 0 : valeurs::arrondi_entier(heures * taux)},
                              {"type_contrat", contrat},
                              {"par_statut", par_statut}});
}

Reponse fiches(Services& s, Requete& requete) {
    const std::string moi = enseignant_seul(s, requete, "Les fiches de paie de cette vue sont celles d'un enseignant.");
    // His payslips: those of his hours (`enseignant`) and those of his salary (`beneficiaire`).
    std::vector<Json> liste = s.lignes.referencants("fiches-paie", "enseignant", false, moi);
    for (Json& f : s.lignes.referencants("fiches-paie", "beneficiaire", false, moi))
        if (champ(f, "enseignant") != moi) liste.push_back(std::move(f));
    // The view's status codes: "paye" and "valide" (the rows keep "payee" and "validee").
    for (Json& f : liste) {
        const std::string statut = texte(f, "statut");
        if (statut == "payee")
            f["statut"] = "paye";
        else if (statut == "validee")
            f["statut"] = "valide";
        if (texte(f, "statut_display").empty() && !texte(f, "statut_libelle").empty())
            f["statut_display"] = texte(f, "statut_libelle");
    }
    std::stable_sort(liste.begin(), liste.end(), [](const Json& a, const Json& b) {
        const auto cle = [](const Json& f) {
            return valeurs::entier_ou(valeurs::champ(f, "annee"), 0) * 100 +
                   valeurs::entier_ou(valeurs::champ(f, "mois"), 0);
        };
        return cle(a) > cle(b);
    });
    return page_de(s, requete, std::move(liste), requete.origine + "/api/v1/fiches-paie/?");
}

}  // namespace

namespace routes {

void notes(Routeur& routeur, Services& s) {
    routeur.ajouter("GET", "/classes/{id}/matieres/", [&s](Requete& r) { return matieres(s, r); });
    routeur.ajouter("GET", "/periodes/", [&s](Requete& r) { return periodes(s, r); });
    routeur.ajouter("GET", "/classes/{id}/moyennes/", [&s](Requete& r) { return moyennes(s, r); });
    routeur.ajouter("GET", "/evaluations/", [&s](Requete& r) { return evaluations(s, r); });
    routeur.ajouter(
        "POST", "/evaluations/", [&s](Requete& r) { return creer(s, r); }, false, true, 64 * 1024);
    routeur.ajouter("GET", "/evaluations/{id}/notes/", [&s](Requete& r) { return tableau(s, r); });
    routeur.ajouter(
        "POST", "/evaluations/{id}/notes/", [&s](Requete& r) { return ecrire_tableau(s, r); }, false, true,
        4 * 1024 * 1024);
    routeur.ajouter("GET", "/recap-heures/", [&s](Requete& r) { return recap(s, r); });
    routeur.ajouter("GET", "/fiches-paie/", [&s](Requete& r) { return fiches(s, r); });
}

}  // namespace routes

std::vector<Json> vues::matieres_notees_en_classe(Services& s, const Vue& v, const std::string& classe) {
    return matieres_notees(s, v, classe);
}

}  // namespace instance
