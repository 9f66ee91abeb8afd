/*
 * Fills a map from route pattern to handler for the decisions of school life and schooling:
 * validating lessons and marks, closing years, opening accounts, issuing documents and seeding
 * cycles. Each handler reads the request body from the context, refuses by throwing, and answers
 * with JSON. Routes with an `{id}` work on the row already in `c.ligne`. Most of these move one
 * field through `passer`, stamp the row only if that reports a change, then hand row and flag to
 * `la_ligne`. Routes without an `{id}` look up their own rows from the body and collect field
 * errors before doing any work.
 */
#include "routes/decisions_interne.h"

#include "donnees/affichage.h"
#include "donnees/cloture.h"
#include "donnees/lignes.h"
#include "donnees/metier.h"
#include "donnees/sejours.h"
#include "routes/routes.h"
#include "serveur/routeur.h"
#include "socle/texte.h"

#include <QString>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace instance {

namespace {

// ---- The cycle models ----

struct CycleModele {
    // Compared with the `code` of the stored cycles, so it decides whether a cycle of the model is
    // already there.
    const char* code;
    const char* nom;
    // Whole points; written to the row as text with two decimals, 10 becoming "10.00".
    int bareme;
};

// Models by the name the request gives in `modele`. The order inside each list matters: a cycle's
// position, counted from 1, becomes its `ordre`. The map is built once and lives as long as the
// program, so references and iterators into it stay valid.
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
         {{"prescolaire", "Préscolaire", 10},
          {"primaire", "Primaire", 10},
          {"college", "Collège", 20},
          {"lycee", "Lycée", 20}}},
    };
    return m;
}

}  // namespace

namespace interne {

// Assigning through `r[...]` replaces a rule already held under the same pattern. The handlers
// capture nothing: all they need comes from the context, so they can outlive this call.
void regles_vie_scolaire(std::map<std::string, Regle>& r) {
    // Lessons: the head of school life validates or rejects what the teacher entered.
    r["/seances/{id}/valider/"] = [](Contexte& c) {
        // "saisie" is the one starting status listed; the message is for a lesson that was
        // rejected before. The date and the validator are stamped only on a real change, so a call
        // that changes nothing keeps the first ones.
        const bool change =
            passer(c, "statut", "valide", {"saisie"}, "Cette séance a été rejetée : elle ne se valide plus.");
        if (change) {
            (*c.ligne)["validee_le"] = aujourdhui(c);
            (*c.ligne)["validee_par"] = c.compte.identifiant;
        }
        return la_ligne(c, change);
    };
    // The mirror of validation, from the same starting status: once a lesson is validated or
    // rejected, neither route lists its status as a starting point.
    r["/seances/{id}/rejeter/"] = [](Contexte& c) {
        const bool change =
            passer(c, "statut", "rejetee", {"saisie"}, "Cette séance est validée : elle ne se rejette plus.");
        if (change) {
            std::string motif = texte(c.corps, "motif");
            // Space and the control characters 9 to 13, tab to carriage return. Bytes of accented
            // UTF-8 letters are all above 127, so trimming never cuts one in half.
            const auto blanc = [](unsigned char x) { return x == ' ' || (x >= '\t' && x <= '\r'); };
            while (!motif.empty() && blanc(static_cast<unsigned char>(motif.back()))) motif.pop_back();
            // The end is trimmed first, so a reason made only of blanks is already empty here and
            // stays "". With "  retard " the end gives "  retard", `debut` stops at 2 and "retard"
            // is stored.
            std::size_t debut = 0;
            while (debut < motif.size() && blanc(static_cast<unsigned char>(motif[debut]))) ++debut;
            (*c.ligne)["motif_rejet"] = motif.substr(debut);
            (*c.ligne)["rejetee_le"] = aujourdhui(c);
        }
        return la_ligne(c, change);
    };

    // An evaluation needs at least one mark to be validated, and the number of marks is frozen
    // into `nb_saisies` at that moment.
    r["/evaluations/{id}/valider/"] = [](Contexte& c) {
        const long long notes =
            static_cast<long long>(c.s.lignes.referencants("notes", "evaluation", false, texte(*c.ligne, "id")).size());
        // The status is tested first so that an evaluation already validated is not refused for
        // lack of marks; it goes on to `passer` like any repeated call.
        if (cle(*c.ligne, "statut") != "validee" && notes == 0)
            throw refus::simple(409, "Cette évaluation n'a encore aucune note : elle ne se valide pas.");
        // The null entry stands beside "brouillon" for rows whose status was never set.
        const bool change = passer(c, "statut", "validee", {"brouillon", nullptr}, "");
        if (change) (*c.ligne)["nb_saisies"] = notes;
        return la_ligne(c, change);
    };

    r["/ressources/justificatifs-absence/{id}/traiter/"] = [](Contexte& c) {
        const std::string decision = texte(c.corps, "decision");
        // The decision is itself the next value of `statut`, so it must be checked before
        // `passer`; otherwise any text in the body could become a status.
        if (decision != "accepte" && decision != "refuse")
            throw refus::champs(Json{{"decision", liste("« accepte » ou « refuse » est attendu.")}});
        const bool change = passer(c, "statut", decision, {"en_attente", nullptr},
                                   "Ce justificatif est déjà traité : sa décision ne se change plus.");
        if (change) {
            (*c.ligne)["commentaire"] = texte(c.corps, "commentaire");
            (*c.ligne)["traite_le"] = aujourdhui(c);
            // The absence follows the decision: "accepte" makes it "justifiee", "refuse" makes it
            // "non_justifiee". If the absence cannot be read, the decision on the supporting
            // document is still recorded.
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
        // The lookup is skipped for an empty period, so the error is not overwritten by a second
        // message. The use of `*pe` below relies on `refuser_les_champs` not returning when
        // `champs` holds an error.
        if (!periode.empty() && !(pe = c.s.lignes.lire("periodes", periode)))
            champs["periode"] = liste("Aucun élément « " + periode + " » dans « periodes ».");
        refuser_les_champs(champs);
        if (cle(*pe, "verrouillee") == true)
            throw refus::simple(409, "La période « " + texte(*pe, "nom") +
                                         " » est verrouillée : on n'y verse plus de note.");
        Json& devoir = *c.ligne;
        const std::string id = texte(devoir, "id");
        std::string evaluation = texte(devoir, "evaluation_versee");
        // The identifier kept from an earlier pouring is reused only while that evaluation still
        // exists; if it was deleted, a new one is made.
        if (evaluation.empty() || !c.s.lignes.existe("evaluations", evaluation)) evaluation = nouvel_identifiant();
        const Json bareme = cle(devoir, "bareme").is_null() ? Json("20.00") : cle(devoir, "bareme");
        // Mark identifiers by pupil, so that a later pouring writes over each pupil's mark instead
        // of adding one. Empty for a new evaluation.
        std::map<std::string, std::string> notes_existantes;
        for (const Json& n : ou(c.s, "notes", "evaluation", evaluation))
            notes_existantes[texte(n, "eleve")] = texte(n, "id");
        long long versees = 0;
        for (const Json& remise : ou(c.s, "remises-devoir", "devoir", id)) {
            // Work not marked yet, or tied to no pupil, gives no mark and is not counted: three
            // pieces handed in with one unmarked give `versees` = 2.
            if (cle(remise, "note").is_null() || texte(remise, "eleve").empty()) continue;
            const std::string eleve = texte(remise, "eleve");
            const std::string note_id = notes_existantes.count(eleve) ? notes_existantes[eleve] : nouvel_identifiant();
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
        // Written directly as "validee" with its count, without going through the validation
        // route; it carries the homework's class, subject and scale.
        ecrire(c.s, "evaluations",
               Json{{"id", evaluation},
                    {"titre", texte(devoir, "titre")},
                    {"date", aujourdhui(c)},
                    {"classe", cle(devoir, "classe")},
                    {"matiere", cle(devoir, "matiere")},
                    {"periode", periode},
                    {"bareme", bareme},
                    {"statut", "validee"},
                    {"nb_saisies", versees},
                    {"devoir", id},
                    {"annee_scolaire", cle(devoir, "annee_scolaire")},
                    {"ecole", cle(devoir, "ecole")}});
        // This link is what the next pouring reads to find the same evaluation again.
        devoir["evaluation_versee"] = evaluation;
        devoir["periode_versee"] = periode;
        devoir["versees"] = versees;
        devoir["verse_le"] = aujourdhui(c);
        return ecrire(c.s, "devoirs", devoir);
    };

    // A pupil's own account: its identifier from the e-mail given, else from the name; the
    // same again when it is already open.
    r["/ressources/eleves/{id}/ouvrir-compte/"] = [](Contexte& c) {
        Json& e = *c.ligne;
        // Tested before everything else, so a repeated call never changes the identifier and
        // ignores the body. `identifiant` is added to a copy, which keeps it out of the row.
        if (!texte(e, "compte_identifiant").empty()) {
            Json reponse = e;
            reponse["identifiant"] = cle(e, "compte_identifiant");
            return reponse;
        }
        // Only an explicit false refuses; a pupil whose `is_active` is missing or null may open an
        // account.
        if (cle(e, "is_active") == false)
            throw refus::simple(409, "Cet élève est désactivé : il n'ouvre pas de compte.");
        const std::string email = QString::fromStdString(texte(c.corps, "email")).trimmed().toStdString();
        // A light check: an "@" and no inner space. An empty e-mail is no error, it leads to the
        // name below.
        if (!email.empty() && (email.find('@') == std::string::npos || email.find(' ') != std::string::npos))
            throw refus::champs(Json{{"email", liste("Une adresse électronique valable est attendue.")}});
        QString base = QString::fromStdString(email);
        if (base.isEmpty()) {
            const QString nom = texte::plat(QString::fromStdString(texte(e, "prenom") + "." + texte(e, "nom")));
            // Whatever is not a plain lower-case letter, a digit or a dot is dropped:
            // "awa.n'diaye" gives "awa.ndiaye". With neither first name nor surname only the dot
            // is left, hence the fallback to "eleve".
            for (const QChar ch : nom)
                if ((ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) || ch.isDigit() || ch == QLatin1Char('.'))
                    base += ch;
            if (base.isEmpty() || base == QLatin1String(".")) base = QStringLiteral("eleve");
        }
        std::string identifiant = base.toStdString();
        // The number is added to the base, not to the previous try: if "awa.diallo" is taken,
        // "awa.diallo2" is tried, then "awa.diallo3". The loop ends at the first identifier no
        // pupil holds.
        for (int n = 2; c.s.lignes.chercher("eleves", "compte_identifiant", identifiant); ++n)
            identifiant = base.toStdString() + std::to_string(n);
        e["compte_identifiant"] = identifiant;
        e["compte_ouvert_le"] = aujourdhui(c);
        Json reponse = ecrire(c.s, "eleves", e);
        // Added after the write, so the answer has the same shape as for an account already open.
        reponse["identifiant"] = identifiant;
        return reponse;
    };

    // Closing a year takes it out of activity and locks its periods. All of it hangs on `change`,
    // so closing a closed year does none of it again.
    r["/ressources/annees-scolaires/{id}/cloturer/"] = [](Contexte& c) {
        const bool change = passer(c, "cloturee", true, {}, "");
        if (change) {
            (*c.ligne)["est_active"] = false;
            (*c.ligne)["etat"] = "cloturee";
            (*c.ligne)["cloturee_le"] = aujourdhui(c);
            // Periods already locked are not rewritten; one with no `verrouillee` value counts as
            // unlocked.
            for (Json& p : ou(c.s, "periodes", "annee_scolaire", texte(*c.ligne, "id")))
                if (cle(p, "verrouillee") != true) {
                    p["verrouillee"] = true;
                    ecrire(c.s, "periodes", std::move(p));
                }
        }
        // The order matters: the two calls below take the year and the school from this answer,
        // and the pupils are moved to their open year before the school's are counted.
        Json close = la_ligne(c, change);
        // Its pupils enrolled into a year still open are that year's from now on.
        if (change) {
            sejours::suivre_apres_la_cloture(c.s, texte(close, "id"));
            // Until its next year is made active, the school counts the year just closed.
            metier::compter_les_eleves(c.s, texte(close, "ecole"));
        }
        return close;
    };

    r["/ressources/periodes/{id}/verrouiller/"] = [](Contexte& c) {
        return la_ligne(c, passer(c, "verrouillee", true, {}, ""));
    };
    r["/ressources/periodes/{id}/deverrouiller/"] = [](Contexte& c) {
        // Closing a year locks its periods, and this keeps them so: a period reopens only while
        // its year is not closed. A period whose year cannot be read is not held back.
        if (auto a = c.s.lignes.lire("annees-scolaires", texte(*c.ligne, "annee_scolaire"));
            a && cle(*a, "cloturee") == true)
            throw refus::simple(409, "L'année scolaire " + texte(*a, "libelle") +
                                         " est close : ses périodes restent verrouillées.");
        return la_ligne(c, passer(c, "verrouillee", false, {}, ""));
    };

    r["/ressources/conges/{id}/prevenir/"] = [](Contexte& c) {
        // The count doubles as the mark that families were told. A count of 0 is not null, so a
        // school without parents is also done once, and a repeated call keeps the first date.
        if (!cle(*c.ligne, "familles_prevenues").is_null()) return *c.ligne;
        const long long familles = static_cast<long long>(ou(c.s, "parents", "ecole", texte(*c.ligne, "ecole")).size());
        (*c.ligne)["familles_prevenues"] = familles;
        (*c.ligne)["prevenues_le"] = aujourdhui(c);
        return la_ligne(c, true);
    };
}

// These routes have no row in their path. Those that start from a class therefore check themselves
// that its school lies within the account's scope.
void regles_scolarite(std::map<std::string, Regle>& r) {
    r["/ressources/documents-delivres/lot/"] = [](Contexte& c) {
        Json champs = Json::object();
        const std::string classe = requis_texte(c.corps, "classe", champs);
        const std::string type = requis_texte(c.corps, "type_document", champs);
        // Stays empty when the class is missing or unknown; `*cl` is read only after
        // `refuser_les_champs` has let the request through.
        std::optional<Json> cl;
        if (!classe.empty() && !(cl = c.s.lignes.lire("classes", classe)))
            champs["classe"] = liste("Aucun élément « " + classe + " » dans « classes ».");
        if (!type.empty() && type != "certificat_scolarite" && type != "attestation_reussite")
            champs["type_document"] = liste("« " + type + " » n'est pas un choix valable.");
        refuser_les_champs(champs);
        if (!c.compte.dans_le_perimetre(texte(*cl, "ecole")))
            throw refus::simple(403, "Cette école n'est pas dans votre périmètre.");
        const Ressource& documents = *c.s.schema.trouver("documents-delivres");
        const Resolveur resoudre = c.s.resolveur();
        // The pupils it is given (`eleves`), else every pupil of the class still there.
        std::vector<Json> eleves;
        const Json& donnes = cle(c.corps, "eleves");
        if (!donnes.is_null() && !donnes.is_array()) champs["eleves"] = liste("Une liste d'élèves est attendue.");
        // An empty list counts as no list: the whole class is taken.
        if (donnes.is_array() && !donnes.empty()) {
            for (const Json& id : donnes) {
                std::optional<Json> e = c.s.lignes.lire("eleves", texte_id(id));
                // The pupil must belong to the school of the class, not to the class itself. The
                // first identifier that fails ends the loop, so the error names that one alone.
                if (!e || texte(*e, "ecole") != texte(*cl, "ecole")) {
                    champs["eleves"] = liste("Aucun élève « " + texte_id(id) + " » dans l'école de la classe.");
                    break;
                }
                eleves.push_back(std::move(*e));
            }
        } else {
            for (Json& e : ou(c.s, "eleves", "classe", classe))
                if (cle(e, "is_active") != false) eleves.push_back(std::move(e));
        }
        // Second pass over the same `champs`, now for the pupils; it must come before the judging,
        // since the list may have been cut short.
        refuser_les_champs(champs);
        // Each document judged as the one-document road judges it; one refused refuses them all.
        std::vector<std::string> noms;
        // Kept in step with `eleves`: the index given to the judging function below serves for
        // both lists. A pupil without a full name is shown by identifier.
        for (const Json& e : eleves)
            noms.push_back(texte(e, "nom_complet").empty() ? texte(e, "id") : texte(e, "nom_complet"));
        cloture::juger_le_lot(noms, [&](std::size_t n) {
            routes::verifier_le_document(c.s, Json{{"type_document", type}, {"eleve", texte(eleves[n], "id")}});
        });
        // Writing starts only once the whole batch has been judged, so a refusal there leaves no
        // document behind. Each row passes through `avant_creation` before it is written.
        Json faits = Json::array();
        for (const Json& e : eleves) {
            Json d = {{"id", nouvel_identifiant()},
                      {"type_document", type},
                      {"eleve", texte(e, "id")},
                      {"ecole", cle(*cl, "ecole")}};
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
        // Checked before any report card is worked on: a locked period keeps its cards as they
        // are.
        if (cle(*pe, "verrouillee") == true)
            throw refus::simple(409, "La période « " + texte(*pe, "nom") +
                                         " » est verrouillée : ses bulletins sont déjà arrêtés.");
        const std::vector<Json> faits = bulletins_de(c.s, classe, periode, true);
        return Json{{"bulletins", faits}, {"arretes", static_cast<long long>(faits.size())}};
    };

    r["/ressources/cycles/modele/"] = [](Contexte& c) {
        const std::string modele = texte(c.corps, "modele");
        const auto& modeles = modeles_de_cycles();
        const auto it = modeles.find(modele);
        // One refusal with two messages: a missing name is reported as required, an unknown one is
        // quoted back.
        if (it == modeles.end())
            throw refus::champs(
                Json{{"modele", liste(modele.empty() ? "Ce champ est obligatoire."
                                                     : "« " + modele + " » n'est pas un modèle connu.")}});
        // Read before anything is created, so the removal further down looks only at cycles that
        // were there before this call.
        std::vector<Json> existants = c.s.lignes.toutes("cycles");
        std::set<std::string> codes;
        for (const Json& e : existants) codes.insert(texte(e, "code"));
        Json crees = Json::array();
        int ordre = 0;
        for (const CycleModele& m : it->second) {
            // Counted for skipped cycles too, so each keeps its place in the model: with
            // "maternelle" already stored, "elementaire" is still created with `ordre` 2.
            ++ordre;
            if (codes.count(m.code)) continue;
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
        // Removal must be asked for with a JSON true. A cycle goes only if its code is outside the
        // model and no row refers to it. Moving from "generique" to "france" creates four cycles
        // and, if nothing uses "primaire" and "secondaire", removes both: `crees` 4, `retires` 2.
        if (cle(c.corps, "retirer_inutilises") == true) {
            std::set<std::string> du_modele;
            for (const CycleModele& m : it->second) du_modele.insert(m.code);
            for (const Json& e : existants) {
                if (du_modele.count(texte(e, "code"))) continue;
                bool utilise = false;
                // Goes through the schema's links to "cycles", so a resource that gains such a
                // field is covered without a change here. One reference is enough to keep the
                // cycle.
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
}

}  // namespace interne

}  // namespace instance
