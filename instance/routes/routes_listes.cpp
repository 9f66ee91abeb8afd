// The school office's scope lists and the head's and school life's views: /eleves/, /parents/,
// /enseignants/, /ecoles/, /classes-etablissement/, /direction/, /absences/ and /notifications/,
// computed from the rows of the base for the scope a request looks at. Each list holds at most
// 200 rows and counts every match in `total`.
#include "donnees/affichage.h"
#include "donnees/bureau.h"
#include "donnees/lignes.h"
#include "donnees/metier.h"
#include "donnees/sejours.h"
#include "routes/routes.h"
#include "serveur/acces.h"
#include "socle/valeurs.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

namespace instance {

namespace {

// Only `borne` applies this cap, after a route has filtered and sorted its rows, so the cut keeps
// the head of the sorted list. /notifications/ does not use it: it has its own pages.
constexpr std::size_t LIGNES_MAX = 200;

using bureau::MOIS_COURTS;

using bureau::champ;
using bureau::entier;
using bureau::parmi;
using bureau::texte;

// The full name stored in the row wins. Without it the first name and the name are joined by a
// space, or the one that is filled stands alone; when both are empty the result is empty.
std::string nom_complet(const Json& ligne) {
    std::string n = texte(ligne, "nom_complet");
    if (!n.empty()) return n;
    const std::string p = texte(ligne, "prenom"), f = texte(ligne, "nom");
    return p.empty() ? f : f.empty() ? p : p + " " + f;
}

// Rows of a resource by identifier.
std::unordered_map<std::string, Json> par_id(Services& s, const char* ressource) {
    // If two rows share an identifier, `emplace` keeps the first. The key is worked out before the
    // call, and the row is moved only inside it, so the identifier is still there to be read.
    std::unordered_map<std::string, Json> t;
    for (Json& l : s.lignes.toutes(ressource)) t.emplace(champ(l, "id"), std::move(l));
    return t;
}

// The validated enrolments of the scope's years.
std::vector<Json> inscriptions_de(Services& s, const bureau::Portee& p) {
    // Status, year and school must all match. Presence on the day is not tested here: /eleves/
    // adds that test itself, while /parents/ keeps every enrolment returned, so a child whose stay
    // is over still shows under the parent.
    std::vector<Json> retenues;
    for (Json& i : s.lignes.toutes("inscriptions"))
        if (texte(i, "statut") == "validee" && p.annees.count(champ(i, "annee_scolaire")) &&
            parmi(p.ecoles, champ(i, "ecole")))
            retenues.push_back(std::move(i));
    return retenues;
}

// The first LIGNES_MAX rows, and the count of all.
Json borne(const char* cle, std::vector<Json> lignes) {
    // Counted before the cut: 250 matches give 200 rows and a `total` of 250.
    const std::size_t total = lignes.size();
    if (lignes.size() > LIGNES_MAX) lignes.resize(LIGNES_MAX);
    Json l = Json::array();
    for (Json& x : lignes) l.push_back(std::move(x));
    return Json{{cle, std::move(l)}, {"total", total}};
}

// The last day the charts of the scope look at: `jour`, or the last day of the scope's years
// when they all ended before it (an archive year).
std::string dernier_jour(Services& s, const bureau::Portee& p, std::string jour) {
    // Dates written YYYY-MM-DD sort as text, so plain string comparison finds the latest. With
    // years ending on 2023-07-31 and 2024-07-31 and a `jour` of 2025-03-10, the answer is
    // 2024-07-31; if one of the years ends after `jour`, `jour` stays.
    std::string fin;
    for (const std::string& id : p.annees)
        if (const auto a = s.lignes.lire("annees-scolaires", id)) {
            // Cutting to ten characters drops a time part, and the length test passes over a
            // missing or partial date. When no year gives a usable end, `fin` stays empty and
            // `jour` is returned unchanged.
            const std::string f = texte(*a, "date_fin").substr(0, 10);
            if (f.size() == 10 && f > fin) fin = f;
        }
    if (!fin.empty() && fin < jour) jour = fin;
    return jour;
}

// The twelve months ending with the month of `fin` (the scope's last day): ("YYYY-MM", short
// label), oldest first.
std::vector<std::pair<std::string, std::string>> douze_mois(const std::string& fin) {
    // Months are numbered in one run (year × 12 + month − 1), so stepping back over January needs
    // no special case. For March 2025 the number is 24302; eleven less is 24291, which is 2024
    // with remainder 3, hence "2024-04".
    std::vector<std::pair<std::string, std::string>> mois;
    int a = 0, m = 0;
    // A date that cannot be read gives an empty list, and the chart built from it is then an empty
    // array.
    if (!temps::lire_chiffres(fin, 0, 4, a) || !temps::lire_chiffres(fin, 5, 2, m) || m < 1 || m > 12) return mois;
    for (int k = 11; k >= 0; --k) {
        const int rang = a * 12 + (m - 1) - k;
        const int an = rang / 12, mo = rang % 12 + 1;
        // The zero in front of a one-digit month matters: /direction/ looks its sums up by this
        // text, and they are keyed by the first seven characters of the payment date.
        mois.emplace_back(std::to_string(an) + "-" + (mo < 10 ? "0" : "") + std::to_string(mo), MOIS_COURTS[mo - 1]);
    }
    return mois;
}

// The fourteen days ending on `jour` (the scope's last day): ("YYYY-MM-DD", "dd/mm"), oldest first.
std::vector<std::pair<std::string, std::string>> quatorze_jours(const std::string& jour) {
    std::vector<std::pair<std::string, std::string>> jours;
    // Counting starts from midnight UTC and goes back by whole days in microseconds, so month ends
    // need no care here. From 2025-03-05 the first entry is 2025-02-20, labelled "20/02".
    const auto dernier = temps::lire(jour + "T00:00:00Z");
    // An unreadable day gives an empty list; /direction/ tests for that before it takes the first
    // element.
    if (!dernier) return jours;
    constexpr std::int64_t UN_JOUR_US = 86400LL * 1000000LL;
    for (int k = 13; k >= 0; --k) {
        const std::string d = temps::date(*dernier - k * UN_JOUR_US);
        jours.emplace_back(d, d.substr(8, 2) + "/" + d.substr(5, 2));
    }
    return jours;
}

}  // namespace

namespace routes {

// The handlers keep `s` by reference and run at each request, so the services must outlive the
// router. Nothing is kept between two requests: each list is computed again from the rows.
void listes(Routeur& routeur, Services& s) {
    // The loop goes over enrolments, not pupils: a pupil with two enrolments that pass the filters
    // gets two lines, told apart by `inscription`. Pupils and payments are loaded once beforehand
    // and looked up by identifier.
    routeur.ajouter("GET", "/eleves/", [&s](Requete& requete) {
        const bureau::Portee p = bureau::portee(s, requete, "scolarite", "Élèves");
        const std::string q = bureau::terme(requete);
        const std::string classe = requete.param("classe");
        const auto eleves = par_id(s, "eleves");
        const auto payes = bureau::payes_par_inscription(s, p);
        std::vector<Json> lignes;
        // The pupils in the school today by their stay: one gone, or not yet come, is in none.
        const std::string jour = bureau::aujourdhui(s, p);
        for (const Json& i : inscriptions_de(s, p)) {
            // Without the `classe` parameter, the classes are not filtered.
            if (!classe.empty() && champ(i, "classe") != classe) continue;
            if (!sejours::present(i, jour)) continue;
            const auto e = eleves.find(champ(i, "eleve"));
            // An enrolment whose pupil has no row is passed over, and so is not counted in `total`
            // either.
            if (e == eleves.end()) continue;
            const std::string nom = nom_complet(e->second);
            // A match on one of the four texts is enough. First name and name are searched on
            // their own as well, since a stored full name need not contain them as written.
            if (!q.empty() && !bureau::contient(nom, q) && !bureau::contient(texte(e->second, "prenom"), q) &&
                !bureau::contient(texte(e->second, "nom"), q) && !bureau::contient(texte(e->second, "matricule"), q))
                continue;
            // No entry means nothing paid, so the whole sum is still due. The subtraction stops at
            // zero: 50000 due and 60000 paid shows 0, not -10000.
            const auto paye = payes.find(champ(i, "id"));
            lignes.push_back(Json{{"id", e->first},
                                  {"inscription", champ(i, "id")},
                                  {"nom_complet", nom},
                                  {"matricule", texte(e->second, "matricule")},
                                  {"classe", champ(i, "classe")},
                                  {"classe_nom", texte(i, "classe_nom")},
                                  {"statut_scolarite", texte(i, "type_libelle")},
                                  // What his stay owes (the months he is in the school, at his
                                  // class's fee), as his record and « Finances » read it.
                                  {"reste_a_payer", std::max(0LL, bureau::du_de_l_inscription(s, i) -
                                                                      (paye == payes.end() ? 0 : paye->second))}});
        }
        // The registration number orders pupils of the same name. Comparison is by bytes, so an
        // accented capital such as É comes after Z. The sort has to come before `borne`, or the
        // 200 rows kept would not be the first by name.
        std::stable_sort(lignes.begin(), lignes.end(), [](const Json& a, const Json& b) {
            return std::pair(texte(a, "nom_complet"), texte(a, "matricule")) <
                   std::pair(texte(b, "nom_complet"), texte(b, "matricule"));
        });
        return Reponse::json(200, borne("eleves", std::move(lignes)));
    });

    // Works in two passes: the scope's enrolments first give the children that count, then each
    // parent is kept only if at least one of their children is among them.
    routeur.ajouter("GET", "/parents/", [&s](Requete& requete) {
        const bureau::Portee p = bureau::portee(s, requete, "familles", "Parents");
        const std::string q = bureau::terme(requete);
        // The children of the scope: pupil -> (name, class).
        std::unordered_map<std::string, std::pair<std::string, std::string>> enfants_vus;
        const auto eleves = par_id(s, "eleves");
        for (const Json& i : inscriptions_de(s, p)) {
            const auto e = eleves.find(champ(i, "eleve"));
            // Assignment replaces: for a pupil with several enrolments in the scope, the class
            // shown is that of the last one read.
            if (e != eleves.end()) enfants_vus[e->first] = {nom_complet(e->second), texte(i, "classe_nom")};
        }
        std::vector<Json> lignes;
        for (const Json& t : s.lignes.toutes("parents")) {
            const std::string nom = nom_complet(t);
            if (!q.empty() && !bureau::contient(nom, q)) continue;
            Json enfants = Json::array();
            // The parent's row lists children by identifier, whatever their school. Those outside
            // the scope are dropped, so a parent with one child in the scope and one elsewhere
            // shows only the first.
            for (const Json& e : valeurs::champ(t, "enfants"))
                if (const auto vu = enfants_vus.find(texte_id(e)); vu != enfants_vus.end())
                    enfants.push_back(
                        Json{{"id", vu->first}, {"nom_complet", vu->second.first}, {"classe_nom", vu->second.second}});
            if (enfants.empty()) continue;
            lignes.push_back(Json{{"id", champ(t, "id")},
                                  {"nom_complet", nom},
                                  {"telephone", texte(t, "telephone")},
                                  {"lien", texte(t, "lien")},
                                  {"lien_display", texte(t, "lien_libelle")},
                                  {"quartier", texte(t, "quartier")},
                                  {"enfants", std::move(enfants)}});
        }
        std::stable_sort(lignes.begin(), lignes.end(), [](const Json& a, const Json& b) {
            return texte(a, "nom_complet") < texte(b, "nom_complet");
        });
        return Reponse::json(200, borne("parents", std::move(lignes)));
    });

    // A teacher belongs to the scope through assignments, not through their own row: `tient`
    // gathers these first, and the teachers are then matched against it.
    routeur.ajouter("GET", "/enseignants/", [&s](Requete& requete) {
        const bureau::Portee p = bureau::portee(s, requete, "scolarite", "Enseignants");
        const std::string q = bureau::terme(requete);
        const auto matieres = par_id(s, "matieres");
        // Sets, because one class comes back once per subject taught in it. Assignments for class
        // A in maths, class A in physics and class B in maths give 2 classes and 2 subjects.
        std::map<std::string, std::pair<std::set<std::string>, std::set<std::string>>> tient;  // classes, subjects
        for (const Json& a : s.lignes.toutes("affectations-enseignant"))
            if (p.annees.count(champ(a, "annee_scolaire")) && parmi(p.ecoles, champ(a, "ecole"))) {
                auto& t = tient[champ(a, "enseignant")];
                t.first.insert(champ(a, "classe"));
                const auto m = matieres.find(champ(a, "matiere"));
                // A subject missing from its table is shown by its identifier rather than dropped.
                t.second.insert(m == matieres.end() ? champ(a, "matiere") : texte(m->second, "nom"));
            }
        std::vector<Json> lignes;
        for (const Json& e : s.lignes.toutes("enseignants")) {
            const auto t = tient.find(champ(e, "id"));
            // No assignment in the scope's years and schools, no line in the list.
            if (t == tient.end()) continue;
            const std::string nom = nom_complet(e);
            if (!q.empty() && !bureau::contient(nom, q)) continue;
            std::string liste;
            // The set hands the subjects over in byte order and without repeats, so the text is
            // the same whatever the order of the assignments.
            for (const std::string& m : t->second.second) liste += (liste.empty() ? "" : ", ") + m;
            lignes.push_back(Json{{"id", champ(e, "id")},
                                  {"nom_complet", nom},
                                  {"fonction", texte(e, "fonction")},
                                  {"type_contrat", texte(e, "type_contrat")},
                                  {"type_contrat_libelle", texte(e, "type_contrat_libelle")},
                                  {"telephone", texte(e, "telephone")},
                                  {"classes", t->second.first.size()},
                                  {"matieres", liste}});
        }
        std::stable_sort(lignes.begin(), lignes.end(), [](const Json& a, const Json& b) {
            return texte(a, "nom_complet") < texte(b, "nom_complet");
        });
        return Reponse::json(200, borne("enseignants", std::move(lignes)));
    });

    routeur.ajouter("GET", "/ecoles/", [&s](Requete& requete) {
        // Not const, unlike the scope of the other routes: the loop below adds the open years to
        // it, and the class and teacher counts then go by these years.
        bureau::Portee p = bureau::portee(s, requete, "direction", "Écoles", false);
        // The head counts of each school's open year.
        for (const Json& a : s.lignes.toutes("annees-scolaires"))
            if (valeurs::champ(a, "est_active") == true && parmi(p.ecoles, champ(a, "ecole")))
                p.annees.insert(champ(a, "id"));
        std::map<std::string, long long> classes;
        std::map<std::string, std::set<std::string>> enseignants;
        for (const Json& c : s.lignes.toutes("classes"))
            if (p.annees.count(champ(c, "annee_scolaire"))) ++classes[champ(c, "ecole")];
        // Distinct teachers per school: three assignments in one school count once, but someone
        // who teaches in two schools counts in both, so these figures cannot be added up into a
        // number of people.
        for (const Json& a : s.lignes.toutes("affectations-enseignant"))
            if (p.annees.count(champ(a, "annee_scolaire")))
                enseignants[champ(a, "ecole")].insert(champ(a, "enseignant"));
        std::vector<Json> lignes;
        for (const Json& e : s.lignes.toutes("ecoles")) {
            const std::string id = champ(e, "id");
            if (!parmi(p.ecoles, id)) continue;
            // Reading the two maps with [] gives 0 and an empty set for a school with no class or
            // no assignment, so it is listed with zeros.
            lignes.push_back(Json{{"id", id},
                                  {"nom", texte(e, "nom")},
                                  {"sigle", texte(e, "sigle")},
                                  {"ville", texte(e, "ville")},
                                  {"quartier", texte(e, "quartier")},
                                  {"telephone", texte(e, "telephone")},
                                  {"directeur", texte(e, "directeur")},
                                  // The pupils in it today by their stay, as its row counts them.
                                  {"eleves", metier::eleves_presents(s, id)},
                                  {"classes", classes[id]},
                                  {"enseignants", enseignants[id].size()}});
        }
        return Reponse::json(200, borne("ecoles", std::move(lignes)));
    });

    // The revision is checked before the account, so an older instance gives the same 404 to
    // whoever asks. Next comes the refusal for teachers, and only then are the scope and the rows
    // read.
    routeur.ajouter("GET", "/classes-etablissement/", [&s](Requete& requete) {
        // Served from revision 11: an older instance does not know the address.
        if (bureau::revision(s) < 11) throw refus::simple(404, "Adresse inconnue de l'instance : " + requete.chemin);
        // The school office's list: a teacher reads his own classes at /mes-classes/.
        if (const Json profil = s.acces.profil(requete.compte->identifiant).value_or(Json::object());
            !valeurs::champ(profil, "enseignant").is_null() && !requete.compte->acces_total) {
            // This concerns accounts tied to a teacher and without full access. One of the four
            // rights is enough to pass; if the list of rights is not an array, none is found and
            // the answer is 403.
            bool gestion = false;
            if (const Json& d = valeurs::champ(profil, "droits_effectifs"); d.is_array())
                for (const Json& e : d)
                    gestion = gestion || (e.is_string() && (e == "scolarite" || e == "direction" ||
                                                            e == "vie_scolaire" || e == "compta_saisie"));
            if (!gestion)
                throw refus::simple(403, "La liste des classes de l'établissement est celle du personnel de "
                                         "l'école : vos classes sont dans « Mes classes ».");
        }
        const bureau::Portee p = bureau::portee(s, requete, "", "Classes");
        const auto ecoles = par_id(s, "ecoles");
        std::vector<Json> lignes;
        // Classes are sorted by name within a school, and the schools follow in the order of the
        // scope. Past 200 rows, the cut therefore falls on the last schools.
        for (const std::string& ecole : p.ecoles) {
            std::vector<Json> siennes;
            for (const Json& c : s.lignes.toutes("classes"))
                if (champ(c, "ecole") == ecole && p.annees.count(champ(c, "annee_scolaire"))) {
                    // The school's name is left empty when the scope is a single school, and also
                    // when the school's row is not found.
                    const auto e = ecoles.find(ecole);
                    // The school's name tells two classes of one name apart over the whole scope.
                    siennes.push_back(Json{
                        {"id", champ(c, "id")},
                        {"nom", texte(c, "nom")},
                        {"ecole", ecole},
                        {"ecole_nom", p.une_ecole || e == ecoles.end() ? std::string() : texte(e->second, "nom")}});
                }
            std::stable_sort(siennes.begin(), siennes.end(),
                             [](const Json& a, const Json& b) { return texte(a, "nom") < texte(b, "nom"); });
            for (Json& c : siennes) lignes.push_back(std::move(c));
        }
        return Reponse::json(200, borne("classes", std::move(lignes)));
    });

    // Three kinds of reading meet here: head counts over the scope, sums made by SQL for the two
    // charts, and totals whose amounts depend on the account's rights.
    routeur.ajouter("GET", "/direction/", [&s](Requete& requete) {
        const bureau::Portee p = bureau::portee(s, requete, "direction", "Direction");
        const std::string jour = bureau::aujourdhui(s, p);
        // The scope's rows only, by the columns of their school and year, and of them only the
        // keys counted.
        const Lignes::Dans dans{&p.ecoles, &p.annees};
        // `dans` holds the addresses of the scope's own lists, so it can be used only while `p`
        // exists.
        const long long classes = s.lignes.compter_dans("classes", dans);
        std::set<std::string> enseignants;
        // One set for the whole scope: a teacher assigned in two of its schools counts once here,
        // whereas /ecoles/ counts them in each.
        for (const Json& a : s.lignes.extraits("affectations-enseignant", {"enseignant"}, dans))
            enseignants.insert(champ(a, "enseignant"));
        const bureau::Totaux c = bureau::totaux(s, p);
        const std::string nom = bureau::nom_de_la_portee(s, p);
        // Per month of the last twelve, what the schools collected, whatever the year paid for.
        // Both charts end on the scope's last day. Summed by SQL over the payments' and the
        // absences' typed figures.
        const std::string fin = dernier_jour(s, p, jour);
        const auto mois = douze_mois(fin);
        std::map<std::string, long long> recu;
        {
            // Only payments marked `paye` count. The query has no date bound and sums every month;
            // the chart then picks its twelve. The length test drops dates too short to name a
            // month.
            std::string sql = "SELECT substr(date_paiement, 1, 7), sum(montant) FROM sommes_versements"
                              " WHERE statut = 'paye' AND length(date_paiement) >= 7 AND ecole IN (";
            // Only numbered places go into the text, and the identifiers are bound afterwards. Two
            // schools give "IN (?1, ?2", and the bracket is closed on the next line.
            for (std::size_t k = 0; k < p.ecoles.size(); ++k) sql += (k ? ", ?" : "?") + std::to_string(k + 1);
            auto q = s.base.preparer(sql + ") GROUP BY 1");
            // Bound values are numbered from 1, result columns from 0.
            for (std::size_t k = 0; k < p.ecoles.size(); ++k) q.lier(static_cast<int>(k + 1), p.ecoles[k]);
            while (q.pas()) recu[q.texte(0)] += q.entier(1);
        }
        Json serie_recue = Json::array();
        // The months drive the loop, not the sums: a month without payment reads as 0 and keeps
        // its place, oldest first.
        for (const auto& [cle, libelle] : mois)
            serie_recue.push_back(Json{{"libelle", libelle}, {"valeur", recu[cle]}});
        // Per day of the last fourteen, the absences.
        const auto jours = quatorze_jours(fin);
        std::map<std::string, long long> absents;
        // With no days there is no first day to bind, so the query is not run and the chart stays
        // empty.
        if (!jours.empty()) {
            // There is a lower bound only. Absences dated after the last day of the chart may be
            // counted by the query, but they are not shown, since the series reads its fourteen
            // days alone.
            std::string sql = "SELECT substr(date, 1, 10), count(*) FROM sommes_absences WHERE date >= ?1";
            int n = 2;
            // `n` runs on from one list to the next. With two schools and one year, the text
            // becomes "ecole IN (?2, ?3)" and then "annee IN (?4)", ?1 being the first day.
            const auto liste = [&](const char* colonne, std::size_t taille) {
                sql += std::string(" AND ") + colonne + " IN (";
                for (std::size_t k = 0; k < taille; ++k) sql += (k ? ", ?" : "?") + std::to_string(n++);
                sql += ")";
            };
            liste("ecole", p.ecoles.size());
            liste("annee", p.annees.size());
            auto q = s.base.preparer(sql + " GROUP BY 1");
            q.lier(1, jours.front().first);
            // Numbering starts again at 2 to bind the values. Schools must come before years, as
            // in the text above, or a year would land in a school's place.
            n = 2;
            for (const std::string& e : p.ecoles) q.lier(n++, e);
            for (const std::string& a : p.annees) q.lier(n++, a);
            while (q.pas()) absents[q.texte(0)] += q.entier(1);
        }
        Json serie_absences = Json::array();
        for (const auto& [cle, libelle] : jours)
            serie_absences.push_back(Json{{"libelle", libelle}, {"valeur", absents[cle]}});
        Json corps{
            {"ecole_nom", nom}, {"eleves", c.presents}, {"classes", classes}, {"enseignants", enseignants.size()}};
        // The amounts only for an account that may read the year's results.
        if (bureau::a_le_droit(*requete.compte, "compta_resultats")) {
            // Without the right, both keys are absent from the answer rather than set to zero.
            corps["reste_a_recouvrer"] = c.reste;
            // Nothing due gives 0 instead of a division by zero. The multiplication comes first so
            // that whole amounts keep their percentage: 150000 paid out of 400000 gives 37, where
            // dividing first would give 0.
            corps["taux_recouvrement"] = c.du_sur_l_annee > 0 ? c.paye * 100 / c.du_sur_l_annee : 0;
        }
        corps["graphiques"] = Json{{"encaissements", std::move(serie_recue)}, {"absences", std::move(serie_absences)}};
        return Reponse::json(200, corps);
    });

    routeur.ajouter("GET", "/absences/", [&s](Requete& requete) {
        const bureau::Portee p = bureau::portee(s, requete, "vie_scolaire", "Absences");
        const std::string jour = bureau::aujourdhui(s, p);
        std::vector<Json> lignes;
        std::set<std::string> siennes;
        for (const Json& a : s.lignes.toutes("absences")) {
            if (!p.annees.count(champ(a, "annee_scolaire")) || !parmi(p.ecoles, champ(a, "ecole"))) continue;
            // Kept for the count of justifications below, which are tied to the scope only through
            // the absence they name.
            siennes.insert(champ(a, "id"));
            lignes.push_back(Json{{"id", champ(a, "id")},
                                  {"eleve", texte(a, "eleve_nom")},
                                  {"classe_nom", texte(a, "classe_nom")},
                                  {"date", texte(a, "date")},
                                  {"type_absence", texte(a, "type_absence")},
                                  {"type_libelle", texte(a, "type_libelle")},
                                  {"moment_libelle", texte(a, "moment_libelle")},
                                  {"heures", affichage::heures_d_absence(a)},
                                  {"statut", texte(a, "statut")},
                                  {"statut_libelle", texte(a, "statut_libelle")}});
        }
        // Latest day first. The comparison is reversed for the pair as a whole, so within one day
        // the names also run from Z to A.
        std::stable_sort(lignes.begin(), lignes.end(), [](const Json& a, const Json& b) {
            return std::pair(texte(a, "date"), texte(a, "eleve")) > std::pair(texte(b, "date"), texte(b, "eleve"));
        });
        long long a_traiter = 0, devoirs = 0;
        // Counted against all the scope's absences, including those that the 200-row cut leaves
        // out of the list.
        for (const Json& j : s.lignes.toutes("justificatifs-absence"))
            if (texte(j, "statut") == "en_attente" && siennes.count(champ(j, "absence"))) ++a_traiter;
        // Homework due today still counts. Dates compare as text, and an empty one is below any
        // day, so it is not counted.
        for (const Json& d : s.lignes.toutes("devoirs"))
            if (p.annees.count(champ(d, "annee_scolaire")) && parmi(p.ecoles, champ(d, "ecole")) &&
                texte(d, "date_remise") >= jour)
                ++devoirs;
        Json corps = borne("absences", std::move(lignes));
        corps["a_traiter"] = a_traiter;
        corps["devoirs_a_rendre"] = devoirs;
        return Reponse::json(200, corps);
    });

    // No scope is worked out here: the rows are chosen by the account they are addressed to,
    // whatever the school.
    routeur.ajouter("GET", "/notifications/", [&s](Requete& requete) {
        std::vector<Json> siennes;
        for (Json& n : s.lignes.toutes("notifications"))
            if (texte(n, "compte") == requete.compte->identifiant) {
                // The account has to be compared before its key is erased. Both keys are dropped
                // from the answer only; nothing is written back.
                n.erase("compte");
                n.erase("updated_at");
                siennes.push_back(std::move(n));
            }
        std::stable_sort(siennes.begin(), siennes.end(),
                         [](const Json& a, const Json& b) { return texte(a, "created_at") > texte(b, "created_at"); });
        // Pages of `taille` (the instance's page size), numbered from 1 by `page`.
        long long taille = s.options.taille_page, page = 1;
        // A size that is unreadable, zero or negative leaves the instance's own in place, and 5000
        // is brought down to 1000. The cap on the page number keeps the product below within
        // range.
        if (const auto t = valeurs::entier(Json(requete.param("taille"))); t && *t > 0) taille = std::min(*t, 1000LL);
        if (const auto n = valeurs::entier(Json(requete.param("page"))); n && *n > 0) page = std::min(*n, 1000000LL);
        Json resultats = Json::array();
        // Page 3 at 50 rows starts at index 100. A page past the end gives no results, but `count`
        // still holds the full number.
        const std::size_t debut = static_cast<std::size_t>((page - 1) * taille);
        for (std::size_t k = debut; k < siennes.size() && k < debut + static_cast<std::size_t>(taille); ++k)
            resultats.push_back(std::move(siennes[k]));
        Json suivante = nullptr;
        // With 120 rows at 50 a page, page 2 ends at 100 and announces page 3; page 3 would end at
        // 150, so `next` is null.
        if (debut + static_cast<std::size_t>(taille) < siennes.size())
            suivante = requete.origine + "/api/v1/notifications/?page=" + std::to_string(page + 1);
        return Reponse::json(200, Json{{"count", siennes.size()},
                                       {"next", suivante},
                                       {"previous", nullptr},
                                       {"results", std::move(resultats)}});
    });

    // Reading gestures of the signed-in account. The body the workstation stamps (the moment of
    // the gesture, the school) is accepted and changes nothing; another account's notification
    // is as unknown as one that does not exist.
    routeur.ajouter("POST", "/notifications/tout_lu/", [&s](Requete& requete) {
        requete.objet_ou_vide();
        long long lues = 0;
        for (Json& n : s.lignes.toutes("notifications"))
            if (texte(n, "compte") == requete.compte->identifiant && valeurs::champ(n, "lu") != true) {
                n["lu"] = true;
                s.lignes.ecrire("notifications", n);
                ++lues;
            }
        return Reponse::json(200, Json{{"lues", lues}});
    });
    routeur.ajouter("POST", "/notifications/{id}/lue/", [&s](Requete& requete) {
        requete.objet_ou_vide();
        const std::string id = requete.segment("id");
        std::optional<Json> n = s.lignes.lire("notifications", id);
        if (!n || texte(*n, "compte") != requete.compte->identifiant)
            throw refus::simple(404, "Aucune notification « " + id + " » pour ce compte.");
        // Repeating the gesture writes nothing and returns the same notification.
        if (valeurs::champ(*n, "lu") != true) {
            (*n)["lu"] = true;
            s.lignes.ecrire("notifications", *n);
        }
        // Erased only after the write: done earlier, the stored row would lose its account, and
        // its owner would no longer find it.
        n->erase("compte");
        n->erase("updated_at");
        return Reponse::json(200, *n);
    });
}

}  // namespace routes

}  // namespace instance
