/*
 * Registers the university rules: curricula and regulations, shared courses, registrations and
 * their results, juries, researcher and department pages, public site keys. Rules whose address
 * holds {id} change or copy the row in the context; inscrire, calculer and ma-page have no such
 * row and find or create theirs from the body or the account. Registrations feed the results:
 * calculer walks those inscrire wrote for a version and stores one average per enrolment and
 * session.
 */
#include "routes/decisions_interne.h"

#include "donnees/lignes.h"
#include "serveur/routeur.h"

#include <optional>
#include <set>
#include <string>

namespace instance {

namespace interne {

void regles_universite(std::map<std::string, Regle>& r) {
    // University.
    r["/ressources/lmd-maquettes/{id}/valider/"] = [](Contexte& c) {
        const bool change = passer(c, "statut", "validee", {"brouillon", nullptr}, "");
        // Validation also freezes the row; the copying rule below clears gelee on the copy, not on
        // the source.
        if (change) (*c.ligne)["gelee"] = true;
        return la_ligne(c, change);
    };
    r["/ressources/lmd-maquettes/{id}/recopier/"] = [](Contexte& c) {
        Json copie = *c.ligne;
        for (const char* k : {"parcours", "annee_scolaire"})
            if (!texte(c.corps, k).empty()) copie[k] = texte(c.corps, k);
        // Runs after the body's keys are applied. A request naming neither parcours nor
        // annee_scolaire still matches the source row itself and gets the 409, so a copy must
        // change at least one of them.
        for (const Json& m : c.s.lignes.toutes("lmd-maquettes"))
            if (texte(m, "parcours") == texte(copie, "parcours") &&
                texte(m, "annee_scolaire") == texte(copie, "annee_scolaire"))
                throw refus::simple(409, "Une maquette existe déjà pour ce parcours et cette année.");
        // The new identifier keeps the copy apart from its source. The copy starts as an unfrozen
        // draft whatever the source's status, with copie_de pointing back.
        copie["id"] = nouvel_identifiant();
        copie["statut"] = "brouillon";
        copie["gelee"] = false;
        copie["copie_de"] = texte(*c.ligne, "id");
        copie.erase("updated_at");
        return ecrire(c.s, "lmd-maquettes", std::move(copie));
    };
    r["/ressources/lmd-reglements/{id}/copier/"] = [](Contexte& c) {
        Json champs = Json::object();
        const std::string code = requis_texte(c.corps, "code", champs);
        const std::string nom = requis_texte(c.corps, "nom", champs);
        refuser_les_champs(champs);
        // The code must be unique over all the regulations, not only among the copies of this one.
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
        if (!jour.empty() && !jours.count(jour)) champs["jour"] = liste("« " + jour + " » n'est pas un choix valable.");
        // The times are compared as text, "08:00" coming before "10:00"; an end equal to the start
        // is refused too.
        if (!debut.empty() && !fin.empty() && fin <= debut) champs["heure_fin"] = liste("La fin doit suivre le début.");
        refuser_les_champs(champs);
        Json& l = *c.ligne;
        // Compared before the assignments below, which would make each test false. The planifie
        // test makes a first scheduling count even when the row already held that slot.
        const bool change = texte(l, "jour") != jour || texte(l, "heure_debut") != debut ||
                            texte(l, "heure_fin") != fin || cle(l, "planifie") != true;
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
        // The enrolment is loaded inside the test and kept, since its ecole goes on the new row;
        // past the refusal, i holds a value.
        if (!inscription.empty() && !(i = c.s.lignes.lire("inscriptions", inscription)))
            champs["inscription"] = liste("Aucun élément « " + inscription + " » dans « inscriptions ».");
        if (!version.empty() && !c.s.lignes.existe("lmd-maquettes", version))
            champs["version"] = liste("Aucun élément « " + version + " » dans « lmd-maquettes ».");
        refuser_les_champs(champs);
        // One registration per enrolment and version: a repeated request gets the existing row.
        for (const Json& p : ou(c.s, "lmd-inscriptions-pedagogiques", "inscription", inscription))
            if (texte(p, "version") == version) return p;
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
        const std::string session = texte(c.corps, "session").empty() ? "normale" : texte(c.corps, "session");
        long long calcules = 0;
        for (const Json& p : ou(c.s, "lmd-inscriptions-pedagogiques", "version", version)) {
            const std::string inscription = texte(p, "inscription");
            const std::optional<Json> i = c.s.lignes.lire("inscriptions", inscription);
            if (!i) continue;
            double somme = 0;
            int nombre = 0;
            for (const Json& n : ou(c.s, "notes", "eleve", texte(*i, "eleve"))) {
                const std::optional<Json> e = c.s.lignes.lire("evaluations", texte(n, "evaluation"));
                const std::optional<double> v = reel(cle(n, "valeur"));
                // A mark whose evaluation or scale cannot be read is taken as out of 20.
                const double bareme = e ? reel(cle(*e, "bareme")).value_or(20.0) : 20.0;
                if (v && bareme > 0) {
                    // Marks are brought to a scale of 20 and weigh the same: 14 out of 20 and 30
                    // out of 40 give 14 and 15, so the average is stored as "14.50". Unreadable
                    // marks are left out instead of counting as zero.
                    somme += *v * 20.0 / bareme;
                    ++nombre;
                }
            }
            std::string id;
            // Reusing the identifier found for the same enrolment, version and session makes a new
            // calculation replace the result rather than add a second row.
            for (const Json& r : ou(c.s, "lmd-resultats", "inscription", inscription))
                if (texte(r, "version") == version && texte(r, "session") == session) id = texte(r, "id");
            // With no usable mark the average is null, which also avoids dividing by zero; the row
            // is written and counted all the same.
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
        // The empty list accepts any starting value, so only a jury already closed answers false,
        // and it keeps its closing date.
        const bool change = passer(c, "clos", true, {}, "");
        if (change) {
            (*c.ligne)["statut"] = "clos";
            (*c.ligne)["clos_le"] = aujourdhui(c);
        }
        return la_ligne(c, change);
    };
    r["/ressources/lmd-pages-chercheur/ma-page/"] = [](Contexte& c) {
        // The first call creates the account's draft page and later calls return it, whatever its
        // status has become.
        if (auto page = c.s.lignes.chercher("lmd-pages-chercheur", "compte", c.compte.identifiant)) return *page;
        return ecrire(c.s, "lmd-pages-chercheur",
                      Json{{"id", nouvel_identifiant()},
                           {"titre", "Page de " + c.compte.identifiant},
                           {"compte", c.compte.identifiant},
                           {"enseignant", nullptr},
                           {"statut", "brouillon"},
                           {"email_public", false}});
    };
    r["/ressources/lmd-pages-chercheur/{id}/soumettre/"] = [](Contexte& c) {
        // A page goes from draft to en_relecture, then to publiee or a_reprendre; from a_reprendre
        // it comes back through this rule.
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
        if (change) (*c.ligne)["motif_refus"] = texte(c.corps, "motif");
        return la_ligne(c, change);
    };
    r["/ressources/lmd-pages-composante/{id}/publication/"] = [](Contexte& c) {
        const Json& publiee = cle(c.corps, "publiee");
        // A strict boolean is required: the text "true" or the number 1 is refused. The one
        // address both publishes and withdraws, depending on the value.
        if (!publiee.is_boolean()) throw refus::champs(Json{{"publiee", liste("Vrai ou faux est attendu.")}});
        return la_ligne(c, passer(c, "publiee", publiee, {}, ""));
    };
    r["/ressources/cles-site-public/{id}/revoquer/"] = [](Contexte& c) {
        // Revoking also switches active off, and the date stays that of the first revocation when
        // the gesture is replayed.
        const bool change = passer(c, "revoquee", true, {}, "");
        if (change) {
            (*c.ligne)["active"] = false;
            (*c.ligne)["revoquee_le"] = aujourdhui(c);
        }
        return la_ligne(c, change);
    };
}

}  // namespace interne

}  // namespace instance
