// The seed of the accounts: the office staff, the demonstration account and the accounts of each
// school's team; and the role accounts and test accounts put in place beside them.
#include "donnees/graines.h"

#include "donnees/graines_interne.h"
#include "donnees/lignes.h"
#include "serveur/acces.h"
#include "serveur/routeur.h"
#include "serveur/temps.h"
#include "socle/valeurs.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace instance::graines {

namespace interne {

// The office staff, the demonstration account, and the profile /moi/ tells of it.
Json Graine::personnel_et_compte() {
    // Counts on ecoles holding at least two schools and on both post ids being set.
    // comptes_de_l_equipe later reads these staff rows back and makes an account of each one whose
    // post carries a role.
    for (int e = 0; e < 2; ++e) {
        sem.poser("personnel", Json{{"id", a.uuid()},
                                    {"prenom", a.parmi(PRENOMS_F)},
                                    {"nom", a.parmi(NOMS)},
                                    {"poste", poste_secretaire},
                                    {"telephone", a.telephone()},
                                    {"salaire_mensuel", 120000},
                                    {"ecole", ecoles[e].id}});
        sem.poser("personnel", Json{{"id", a.uuid()},
                                    {"prenom", a.parmi(PRENOMS_M)},
                                    {"nom", a.parmi(NOMS)},
                                    {"poste", poste_comptable},
                                    {"telephone", a.telephone()},
                                    {"salaire_mensuel", 185000},
                                    {"ecole", ecoles[e].id}});
    }
    // The id is kept in compte_demo because the assignments and the profile below refer to it. The
    // name, email and role are written again in that profile, so a change here must be made there
    // too.
    compte_demo = sem.poser("comptes", Json{{"id", a.uuid()},
                                            {"first_name", "Aïssata"},
                                            {"last_name", "Konaté"},
                                            {"email", "direction@lesbaobabs.example"},
                                            {"telephone", "+223 76 40 12 18"},
                                            {"role", "promoteur"},
                                            {"sexe", "F"},
                                            {"is_active", true},
                                            {"ecole", ecoles[0].id}})["id"];
    // The account row names only the first school; these rows are what tie the account to each of
    // the others.
    for (const Ecole& ec : ecoles)
        sem.poser("affectations-ecole",
                  Json{{"id", a.uuid()}, {"user", compte_demo}, {"ecole", ec.id}, {"role", "direction"}});

    // The schools are written last, with their head counts.
    for (Ecole& ec : ecoles) {
        // The head count is the sum over the classes, so the classes must be complete before this
        // method runs. The count also stays in ec.ligne, since the loop works on the school itself
        // and not on a copy.
        int effectif = 0;
        for (const Classe& c : ec.classes) effectif += c.effectif;
        ec.ligne["nb_eleves"] = effectif;
        sem.poser("ecoles", ec.ligne);
    }

    Json navigation = Json::array();
    // The columns are code, label, description and icon, in the order the loop below reads them.
    // The order of the rows is the order of the menu.
    const char* const sections[][4] = {
        {"accueil", "Accueil", "Le point du jour", "maison"},
        {"direction", "Direction", "Les chiffres de l'établissement", "graphique"},
        {"ecoles", "Écoles", "Les établissements du groupe", "batiment"},
        {"classes", "Classes", "Les classes, leurs élèves et leurs notes", "grille"},
        {"emploi_du_temps", "Emploi du temps", "Les semaines des classes et des enseignants", "calendrier"},
        {"eleves", "Élèves", "Les élèves et leurs dossiers", "eleve"},
        {"parents", "Parents", "Les familles", "famille"},
        {"enseignants", "Enseignants", "L'équipe pédagogique", "enseignant"},
        {"notes", "Notes", "Saisir les notes, et lire les moyennes", "carnet"},
        {"appel", "Appel", "L'appel des classes", "absence"},
        {"absences", "Absences", "Absences et retards", "absence"},
        {"encaissements", "Encaissements", "Les versements des familles", "monnaie"},
        {"impayes", "Impayés", "Ce qui reste dû", "alerte"},
        {"finances", "Finances", "Recettes, dépenses, budgets", "billets"},
        {"rentabilite", "Rentabilité", "Ce que l'école gagne vraiment", "graphique"},
        {"grand_livre", "Grand livre", "Les comptes et leurs écritures", "carnet"},
        {"configuration", "Configuration", "L'année, les cycles, les matières", "reglages"},
        {"administration", "Administration", "Les comptes, les rôles, les années", "curseurs"},
        {"passage_annee", "Passage d'année", "Les élèves d'une année vers la suivante", "eleve"},
        {"notifications", "Notifications", "Les messages reçus", "cloche"},
        {"profil", "Mon profil", "Votre compte, ce poste, cette instance", "personne"}};
    for (const auto& sct : sections)
        navigation.push_back(Json{{"code", sct[0]}, {"libelle", sct[1]}, {"description", sct[2]}, {"icone", sct[3]}});
    // The username comes from the options while the id is that of the account row, so the login
    // can change without touching the seeded rows. The account is no teacher, hence the null,
    // which a teacher's profile replaces by an object with an id and a name.
    return Json{{"utilisateur",
                 {{"id", compte_demo},
                  {"username", o.identifiant},
                  {"first_name", "Aïssata"},
                  {"last_name", "Konaté"},
                  {"email", "direction@lesbaobabs.example"},
                  {"role", "promoteur"},
                  {"role_display", "Promotrice"}}},
                {"enseignant", nullptr},
                {"ecoles", Json::array({ecoles[0].id, ecoles[1].id})},
                {"acces_total", true},
                {"navigation", navigation},
                {"droits_effectifs", Json::array({"vie_scolaire", "scolarite", "direction", "familles", "compta_saisie",
                                                  "compta_recouvrement", "compta_resultats"})}};
}

// The accounts of each school's team: its head, its accountant and its secretary.
void Graine::comptes_de_l_equipe() {
    // A generator of this method's own, started from the chosen seed or a fixed default. The ids
    // and phone numbers drawn here therefore do not shift the draws made elsewhere in the seed.
    Alea b(o.graine.value_or(20260101) ^ 0x636f6d707465ULL);
    std::map<std::string, std::vector<Json>> bureaux;  // school -> office staff
    // The school is read to find the list before push_back moves the row into it. The rows come
    // from a temporary list, so moving them out costs the base nothing.
    for (Json& p : s.lignes.toutes("personnel")) bureaux[p.value("ecole", "")].push_back(std::move(p));
    std::map<std::string, std::string> postes;  // post id -> role
    // A post without a role is entered with an empty one, which is what leaves its holders without
    // an account below.
    for (const Json& p : s.lignes.toutes("postes")) postes[p.value("id", "")] = p.value("role", "");
    for (const Ecole& ec : ecoles) {
        std::string sigle = ec.sigle;
        // The initials go into the email addresses in lower case. The parameter is an unsigned
        // char because std::tolower is undefined for negative values.
        std::transform(sigle.begin(), sigle.end(), sigle.begin(), [](unsigned char c) { return std::tolower(c); });
        // The head's name as the school row writes it, title aside.
        std::string directeur = ec.ligne.value("directeur", "");
        // Drops the first word as the title: "M. Prénom Nom" becomes "Prénom Nom". A name of a
        // single word has no space and is kept whole.
        if (const auto espace = directeur.find(' '); espace != std::string::npos)
            directeur = directeur.substr(espace + 1);
        // Searched again in the shortened name: what comes before this space is the first name,
        // and all that follows is the last name, further spaces included.
        const auto espace = directeur.find(' ');
        // One account to create. role goes to the account and affectation to its school
        // assignment, which use different words; email holds only the part before the @.
        struct Membre {
            std::string prenom, nom, role, affectation, email;
        };
        // The head comes first, then the staff. The test on npos is needed for a name of one word:
        // npos + 1 wraps to 0, and substr would then repeat the first name as the last name.
        std::vector<Membre> membres = {{directeur.substr(0, espace),
                                        espace == std::string::npos ? std::string() : directeur.substr(espace + 1),
                                        "direction", "directeur", "direction." + sigle}};
        for (const Json& p : bureaux[ec.id]) {
            const std::string role = postes[p.value("poste", "")];
            if (role.empty()) continue;
            // The address is made of the role and the school's initials, as in comptable.abc. In
            // the assignment an accountant stays "comptable", and any other role becomes
            // "personnel".
            membres.push_back({p.value("prenom", ""), p.value("nom", ""), role,
                               role == "comptable" ? "comptable" : "personnel", role + "." + sigle});
        }
        for (const Membre& m : membres) {
            // Drawn ahead of both rows because the assignment must name the account.
            const std::string id = b.uuid();
            sem.poser("comptes", Json{{"id", id},
                                      {"first_name", m.prenom},
                                      {"last_name", m.nom},
                                      {"email", m.email + "@lesbaobabs.example"},
                                      {"telephone", b.telephone()},
                                      {"role", m.role},
                                      {"is_active", true},
                                      {"ecole", ec.id}});
            sem.poser("affectations-ecole",
                      Json{{"id", b.uuid()}, {"user", id}, {"ecole", ec.id}, {"role", m.affectation}});
        }
    }
}

}  // namespace interne

namespace {

// Builds the profile of an account that has no row in "comptes": its id is derived from the login
// alone, so the same login gets the same id whenever the profile is built again. The enseignant
// field starts as null, and the callers fill it in for a teacher.
Json profil_de(const std::string& identifiant, const std::string& prenom, const std::string& nom,
               const std::string& role, const std::string& role_affiche, const Json& ecoles, bool acces_total,
               const Json& droits, const Json& navigation) {
    return Json{{"utilisateur",
                 {{"id", empreinte("compte:" + identifiant).substr(0, 32)},
                  {"username", identifiant},
                  {"first_name", prenom},
                  {"last_name", nom},
                  {"email", identifiant + "@lesbaobabs.example"},
                  {"role", role},
                  {"role_display", role_affiche}}},
                {"enseignant", nullptr},
                {"ecoles", ecoles},
                {"acces_total", acces_total},
                {"navigation", navigation},
                {"droits_effectifs", droits}};
}

// The schools of the base, in the order they were seeded.
std::vector<std::string> ecoles_de_la_base(Services& s) {
    std::vector<std::string> ids;
    // A school row whose id reads as empty is left out, so the ids returned can be used as they
    // are.
    for (const Json& e : s.lignes.toutes("ecoles"))
        if (const std::string id = texte_id(e.value("id", Json())); !id.empty()) ids.push_back(id);
    return ids;
}

// Starts from an explicit array, so that an empty list gives [] and not null.
Json liste_de(const std::vector<std::string>& textes) {
    Json l = Json::array();
    for (const std::string& t : textes) l.push_back(t);
    return l;
}

// The sections of the demonstration account's menu, which every account is shown.
Json navigation_de_la_base(Services& s) {
    // The menu is read from the stored demonstration profile, so that profile must be in meta
    // before role or test accounts are built. Otherwise they get an empty menu.
    auto q = s.base.preparer("SELECT valeur FROM meta WHERE cle = 'profil'");
    if (!q.pas()) return Json::array();
    const auto p = json::lire(q.texte(0));
    // A text that cannot be read, a value that is not an object or a profile without a menu all
    // give an empty list, not a failure.
    return p && p->is_object() && p->contains("navigation") ? (*p)["navigation"] : Json::array();
}

// The demonstration teacher's menu sections, which the salaried teacher is shown as well.
Json navigation_de_l_enseignant(Services& s) {
    // A base seeded without a demonstration teacher has no such row, and the menu is then empty.
    auto q = s.base.preparer("SELECT valeur FROM meta WHERE cle = 'profil_enseignant'");
    if (!q.pas()) return Json::array();
    const auto p = json::lire(q.texte(0));
    return p && p->is_object() && p->contains("navigation") ? (*p)["navigation"] : Json::array();
}

// The first salaried teacher of the first school, when it has one.
std::optional<Json> salarie_de(Services& s, const std::vector<std::string>& ecoles) {
    // front() on an empty list is undefined, so a base without schools is answered here.
    if (ecoles.empty()) return std::nullopt;
    for (Json& e : s.lignes.toutes("enseignants"))
        if (texte_id(e.value("ecole", Json())) == ecoles.front() && e.value("type_contrat", "") == "salarie")
            return std::move(e);
    return std::nullopt;
}

}  // namespace

// Only builds the list; poser_les_comptes writes it. It reads the schools, the teachers and the
// stored profiles, so it must come after them in the seed. The result holds four accounts, or five
// when the first school has a salaried teacher.
std::vector<CompteDeRole> comptes_de_role(Services& s) {
    const std::vector<std::string> ecoles = ecoles_de_la_base(s);
    const Json navigation = navigation_de_la_base(s);
    const Json toutes = liste_de(ecoles);
    // The school-life and teacher accounts see this one school, the other roles all of them. None
    // has acces_total, so what each may see rests on its list of schools and its rights.
    const Json premiere = ecoles.empty() ? Json::array() : Json::array({ecoles.front()});
    std::vector<CompteDeRole> comptes = {
        {COMPTABLE, MOT_DE_PASSE_ROLES,
         profil_de(COMPTABLE, "Moussa", "Traoré", "comptable", "Comptable", toutes, false,
                   Json::array({"compta_saisie", "compta_recouvrement", "compta_resultats"}), navigation)},
        {VIE_SCOLAIRE, MOT_DE_PASSE_ROLES,
         profil_de(VIE_SCOLAIRE, "Fatoumata", "Coulibaly", "vie_scolaire", "Conseillère d'éducation", premiere, false,
                   Json::array({"vie_scolaire"}), navigation)},
        {ACCUEIL, MOT_DE_PASSE_ROLES,
         profil_de(ACCUEIL, "Kadiatou", "Sangaré", "accueil", "Accueil des familles", toutes, false,
                   Json::array({"familles"}), navigation)},
        {DIRECTION, MOT_DE_PASSE_ROLES,
         profil_de(DIRECTION, "Ibrahim", "Keïta", "direction", "Directeur des études", toutes, false,
                   Json::array({"direction", "scolarite"}), navigation)},
    };
    // The salaried teacher: his own teacher's views, his payslips under `beneficiaire`.
    if (const std::optional<Json> prof = salarie_de(s, ecoles)) {
        const std::string prenom = prof->value("prenom", ""), nom = prof->value("nom", "");
        Json profil = profil_de(SALARIE, prenom, nom, "enseignant", prof->value("fonction", "Enseignant"), premiere,
                                false, Json::array({"enseignement"}), navigation_de_l_enseignant(s));
        // Replaces the null left by profil_de with the id of the real teacher row, which links the
        // account to that teacher.
        profil["enseignant"] = Json{{"id", texte_id(prof->value("id", Json()))}, {"nom_complet", prenom + " " + nom}};
        comptes.push_back({SALARIE, MOT_DE_PASSE_ROLES, std::move(profil)});
    }
    return comptes;
}

// Sets the logins of the base: the demonstration account, the role accounts and, when a profile is
// given, the teacher's. A null profil_enseignant means that the teacher's login is neither kept
// nor written.
void poser_les_comptes(Services& s, const Options& o, const Json& profil_demo, const Json* profil_enseignant) {
    std::vector<std::string> gardes = {o.identifiant};
    if (profil_enseignant) gardes.push_back(o.identifiant_enseignant);
    const std::vector<CompteDeRole> roles = comptes_de_role(s);
    // A role account with an empty login is left out, and so is one that bears the demonstration
    // login, whose profile it would replace. The writing loop below repeats this test, and the two
    // must stay the same.
    for (const CompteDeRole& c : roles)
        if (c.identifiant != o.identifiant && !c.identifiant.empty()) gardes.push_back(c.identifiant);
    // Comes before the writes and is given the full list, so each login written below must already
    // be in gardes.
    s.acces.garder_seulement(gardes);
    s.acces.poser_compte(o.identifiant, o.mot_de_passe, profil_demo);
    for (const CompteDeRole& c : roles)
        if (c.identifiant != o.identifiant && !c.identifiant.empty())
            s.acces.poser_compte(c.identifiant, c.mot_de_passe, c.profil);
    if (profil_enseignant)
        s.acces.poser_compte(o.identifiant_enseignant, o.mot_de_passe_enseignant, *profil_enseignant);
}

// Creates a test account from a request body and returns the profile stored for it. All the checks
// come before the first write, so a refused request leaves neither an account nor notifications
// behind.
Json compte_de_pilotage(Services& s, const Json& corps) {
    // A value that is not a string reads as empty, so a login sent as the number 12 is refused as
    // missing.
    const auto texte = [&](const char* cle) {
        const Json& v = valeurs::champ(corps, cle);
        return v.is_string() ? v.get<std::string>() : std::string();
    };
    const std::string identifiant = texte("identifiant");
    const std::string mot_de_passe = texte("mot_de_passe");
    // The errors of form are gathered here and thrown together, so the caller learns of all of
    // them at once. A school or teacher that does not exist is refused later, one at a time.
    Json champs = Json::object();
    if (identifiant.empty()) champs["identifiant"] = Json::array({"Ce champ est obligatoire."});
    if (mot_de_passe.empty()) champs["mot_de_passe"] = Json::array({"Ce champ est obligatoire."});
    const Json& droits = valeurs::champ(corps, "droits");
    // Null passes, because an absent list has a meaning of its own: no rights key, all the
    // schools, or no notifications.
    if (!droits.is_null() && !droits.is_array())
        champs["droits"] = Json::array({"Une liste de codes de droits est attendue."});
    const Json& ecoles = valeurs::champ(corps, "ecoles");
    if (!ecoles.is_null() && !ecoles.is_array())
        champs["ecoles"] = Json::array({"Une liste d'identifiants d'écoles est attendue."});
    const Json& avis = valeurs::champ(corps, "notifications");
    if (!avis.is_null() && !avis.is_array())
        champs["notifications"] = Json::array({"Une liste de notifications est attendue."});
    if (!champs.empty()) throw refus::champs(std::move(champs));
    const std::vector<std::string> de_la_base = ecoles_de_la_base(s);
    // Without a list the account covers all the schools of the base; an empty list is taken at its
    // word and covers none.
    Json perimetre = ecoles.is_array() ? Json::array() : liste_de(de_la_base);
    if (ecoles.is_array()) {
        for (const Json& e : ecoles) {
            const std::string id = texte_id(e);
            // The first unknown id stops the request. Known ids are kept in the order given.
            if (std::find(de_la_base.begin(), de_la_base.end(), id) == de_la_base.end())
                throw refus::champs(Json{{"ecoles", Json::array({"L'école « " + id + " » n'existe pas."})}});
            perimetre.push_back(id);
        }
    }
    // acces_total must be the JSON value true; a text such as "true" counts as false.
    Json profil = profil_de(identifiant, "Compte", "de test", "test", "Compte de test", perimetre,
                            valeurs::champ(corps, "acces_total") == true, droits, navigation_de_la_base(s));
    // Removes the key instead of leaving it null, so that a profile without stated rights differs
    // from one given an empty list of rights.
    if (droits.is_null()) profil.erase("droits_effectifs");
    // A test teacher: the teacher's views of the given teacher row, with the rights given.
    if (const std::string enseignant = texte("enseignant"); !enseignant.empty()) {
        // The id must be that of an existing teacher, since the profile takes its name from the
        // row.
        const std::optional<Json> prof = s.lignes.lire("enseignants", enseignant);
        if (!prof)
            throw refus::champs(
                Json{{"enseignant", Json::array({"L'enseignant « " + enseignant + " » n'existe pas."})}});
        profil["enseignant"] =
            Json{{"id", enseignant}, {"nom_complet", prof->value("prenom", "") + " " + prof->value("nom", "")}};
        // The role and the menu become a teacher's, while the rights and schools stay those of the
        // request and role_display is unchanged.
        profil["utilisateur"]["role"] = "enseignant";
        profil["navigation"] = navigation_de_l_enseignant(s);
    }
    s.acces.poser_compte(identifiant, mot_de_passe, profil);
    // The account's notifications, in the given order (the first is the most recent).
    if (avis.is_array()) {
        // Read once, so that the default dates below are counted back from the same moment.
        const std::int64_t maintenant = s.temps.maintenant_us();
        std::int64_t rang = 0;
        for (const Json& v : avis) {
            // An entry that is not an object is passed over and takes no rank, so it leaves no gap
            // between the dates.
            if (!v.is_object()) continue;
            const auto champ_texte = [&](const char* cle) {
                const Json& x = valeurs::champ(v, cle);
                return x.is_string() ? x.get<std::string>() : std::string();
            };
            const std::string id = champ_texte("id");
            const std::string quand = champ_texte("created_at");
            // An absent id is replaced by a new one. Without a date, the first notification is
            // dated now, the second one hour earlier and the third two hours earlier, which keeps
            // the given order when sorted by date; the factor turns hours into microseconds.
            Json ligne{{"id", id.empty() ? nouvel_identifiant() : id},
                       {"compte", identifiant},
                       {"type_notif", champ_texte("type_notif")},
                       {"type_display", champ_texte("type_display")},
                       {"titre", champ_texte("titre")},
                       {"corps", champ_texte("corps")},
                       {"lien", champ_texte("lien")},
                       {"lu", valeurs::champ(v, "lu") == true},
                       {"created_at", quand.empty() ? temps::texte(maintenant - rang * 3600 * 1000000LL) : quand}};
            s.lignes.ecrire("notifications", ligne);
            // Also counted for a notification that brings its own date, so the default dates
            // follow the place in the list.
            ++rang;
        }
    }
    return profil;
}

}  // namespace instance::graines
