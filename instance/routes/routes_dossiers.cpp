// The school office's records: a pupil's whole record (/eleves/<id>/), a class's payments month
// by month (/classes/<id>/paiements/) and the year transition (/passage-annee/, GET to propose,
// POST to enrol), computed from the rows of the base at each request. A pupil or a class outside
// the account's schools is unknown (404).
#include "donnees/bureau.h"
#include "donnees/cloture.h"

#include "donnees/arrieres.h"

#include "donnees/lignes.h"
#include "donnees/sejours.h"
#include "regles/sejour.h"
#include "routes/decisions_interne.h"
#include "routes/enseignant.h"
#include "routes/routes.h"
#include "routes/trimestres.h"
#include "serveur/acces.h"
#include "serveur/temps.h"
#include "socle/valeurs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>

namespace instance {

namespace {

using bureau::MOIS_COURTS;

using bureau::champ;
using bureau::decimal;
using bureau::deux;
using bureau::entier;
using bureau::parmi;
using bureau::texte;

std::string nom_de(const Json& eleve) {
    const std::string p = texte(eleve, "prenom"), n = texte(eleve, "nom");
    return p.empty() ? n : n.empty() ? p : p + " " + n;
}

// The schools a record request may look at: the chosen one (when it is the account's), else all.
std::vector<std::string> ecoles_de(const Requete& requete, std::string_view droit, std::string_view section,
                                   Services& s) {
    return bureau::portee(s, requete, droit, section, false).ecoles;
}

using arrieres::Echeance;
using arrieres::echeancier;
using arrieres::payes_de;

// The state code of an instalment on `jour`: late from the day after its due day.
std::string etat_de(const Echeance& e, const std::string& jour) {
    if (e.verse >= e.du) return "soldee";
    if (e.verse > 0) return "partielle";
    return e.date_limite < jour ? "retard" : "a_venir";
}

Json annee_de(Services& s, const Json& inscription) {
    return s.lignes.lire("annees-scolaires", champ(inscription, "annee_scolaire")).value_or(Json::object());
}

// --- The pupil record ------------------------------------------------------------------------

// A pupil's results of a term as his stopped card holds them.
Json resultats_de_la_carte(const Json& b, const std::string& periode_nom) {
    const auto nombre = [](const Json& v) { return valeurs::reel(v) ? Json(*valeurs::reel(v)) : Json(); };
    const auto nombre_entier = [](const Json& v) { return valeurs::entier(v) ? Json(*valeurs::entier(v)) : Json(); };
    const double bareme = valeurs::reel_ou(valeurs::champ(b, "bareme"), 20.0);
    Json matieres = Json::array();
    for (const Json& l : valeurs::champ(b, "lignes"))
        matieres.push_back(Json{
            {"matiere", interne::matiere_de_la_ligne(l)},
            {"coefficient", nombre(valeurs::champ(l, "coefficient"))},
            {"moyenne_devoirs", nombre(valeurs::champ(l, "controle_continu"))},
            {"composition", nombre(valeurs::champ(l, "epreuve"))},
            {"moyenne", nombre(valeurs::champ(l, "moyenne"))},
            {"appreciation", moyenne_generale::appreciation(valeurs::reel_ou(valeurs::champ(l, "moyenne"), 0.0), bareme)
                                 .toStdString()}});
    // « 5e » as 5; a card without an average has no rank.
    Json rang = nullptr;
    if (const QString r = valeurs::texte_de(b, "rang"); !r.isEmpty()) {
        long long n = 0;
        for (qsizetype k = 0; k < r.size() && r[k].isDigit(); ++k) n = n * 10 + r[k].digitValue();
        if (n > 0) rang = n;
    }
    return Json{{"periode_nom", periode_nom},
                {"bareme", bareme},
                {"moyenne", nombre(valeurs::champ(b, "moyenne"))},
                {"rang", rang},
                {"effectif", nombre_entier(valeurs::champ(b, "effectif"))},
                {"matieres", matieres}};
}

Json resultats_de(Services& s, const Json& eleve, const Json& inscription, const std::string& jour) {
    const std::string annee = champ(inscription, "annee_scolaire");
    const Json* periode = nullptr;
    std::vector<Json> periodes;
    for (Json& p : s.lignes.toutes("periodes"))
        if (champ(p, "annee_scolaire") == annee) periodes.push_back(std::move(p));
    for (const Json& p : periodes)
        if (valeurs::champ(p, "est_active") == true || (texte(p, "date_debut") <= jour && jour <= texte(p, "date_fin")))
            periode = &p;
    if (!periode) return nullptr;
    const std::string classe = champ(inscription, "classe");
    const Json cl = s.lignes.lire("classes", classe).value_or(Json::object());
    const double bareme = moyenne_generale::bareme_de_la_classe(cl);
    // A stopped term reads on the pupil's card, as its stop wrote it.
    for (const Json& b : s.lignes.referencants("bulletins", "eleve", false, champ(eleve, "id")))
        if (champ(b, "periode") == champ(*periode, "id") && valeurs::champ(b, "lignes").is_array())
            return resultats_de_la_carte(b, texte(*periode, "nom"));
    // A term stopped for his class without a card of his (he was not in it on its day) has no
    // figure of his: what the council and the transition read.
    long long cartes = 0;
    for (const Json& b : s.lignes.referencants("bulletins", "classe", false, classe))
        cartes += champ(b, "periode") == champ(*periode, "id") ? 1 : 0;
    if (cartes > 0)
        return Json{{"periode_nom", texte(*periode, "nom")},
                    {"bareme", bareme},
                    {"moyenne", nullptr},
                    {"rang", nullptr},
                    {"effectif", cartes},
                    {"matieres", Json::array()}};
    // The term's averages of the class, by the rule of the grades screen and the report cards.
    interne::Provenances provenances;
    const moyenne_generale::Classement classement =
        interne::classement_de(s, cl, champ(*periode, "id"), {}, &provenances);
    // Each subject written as his card writes it, the other schools whose papers it holds named.
    std::map<std::string, std::string> ecrites;
    const Json contenu = interne::contenu_du_bulletin(s, cl, classement, champ(eleve, "id"), &provenances);
    for (const Json& l : valeurs::champ(contenu, "lignes"))
        ecrites[texte(l, "matiere")] = interne::matiere_de_la_ligne(l);
    Json matieres = Json::array();
    Json moyenne = nullptr, rang = nullptr;
    const auto note = [](const std::optional<double>& x) { return x ? Json(*x) : Json(); };
    // A plain mean has no parts: every mark weighs alike, and the average alone is given, as on
    // the grades screen.
    const bool parts = moyenne_generale::formule_de_la_classe(cl, interne::lecteur(s)).blocs;
    const auto partie = [&](const std::optional<double>& x) { return parts ? note(x) : Json(); };
    if (const auto sienne = classement.eleves.find(QString::fromStdString(champ(eleve, "id")));
        sienne != classement.eleves.end()) {
        for (const auto& [m, x] : sienne->second.matieres) {
            const Json matiere = s.lignes.lire("matieres", m.toStdString()).value_or(Json::object());
            const double v = x.moyenne.value_or(0.0);
            // The subject's weight on the class's level, as the card counts it.
            const auto ecrite = ecrites.find(m.toStdString());
            matieres.push_back(Json{{"matiere", ecrite != ecrites.end() ? ecrite->second : texte(matiere, "nom")},
                                    {"coefficient", x.coefficient},
                                    {"moyenne_devoirs", partie(x.controle_continu)},
                                    {"composition", partie(x.epreuve)},
                                    {"moyenne", note(x.moyenne)},
                                    {"appreciation", moyenne_generale::appreciation(v, bareme).toStdString()}});
        }
        moyenne = note(sienne->second.moyenne);
        if (sienne->second.rang > 0) rang = sienne->second.rang;
    }
    // The rank is over the class's pupils, as many as its cards.
    const long long effectif =
        static_cast<long long>(interne::eleves_de_la_classe(s, cl, sejours::jour_du_terme(s, *periode)).size());
    return Json{{"periode_nom", texte(*periode, "nom")},
                {"bareme", bareme},
                {"moyenne", moyenne},
                {"rang", rang},
                {"effectif", effectif},
                {"matieres", matieres}};
}

// Whether an official document can be issued to the pupil now, and why not.
struct Possible {
    const char* type;
    const char* libelle;
    bool possible;
    const char* raison;
};

// The documents the register of issued documents takes, each with what allows it: a certificate
// of schooling needs a validated enrolment in the open year, an attestation of success an average
// of at least half the scale over the current period, a leaving certificate any validated
// enrolment.
std::vector<Possible> documents_de(const std::vector<Json>& inscriptions, const Json* courante, const Json& resultats) {
    bool validee = false;
    for (const Json& i : inscriptions) validee |= texte(i, "statut") == "validee";
    const Json& moyenne = valeurs::champ(resultats, "moyenne");
    const double bareme = valeurs::reel_ou(valeurs::champ(resultats, "bareme"), 20.0);
    const bool reussite = moyenne.is_number() && moyenne.get<double>() >= bareme / 2;
    return {{"certificat_scolarite", "Certificat de scolarité", courante != nullptr,
             "aucune inscription validée dans l'année ouverte"},
            {"attestation_reussite", "Attestation de réussite", reussite,
             "sa moyenne de la période n'atteint pas la moitié du barème"},
            {"certificat_radiation", "Certificat de radiation (exeat)", validee, "aucune inscription validée"}};
}

// The record of `eleve` as `compte` reads it (none: the whole group): an account of some schools
// of the group reads his enrolments, money and arrears in those schools only, as his family's
// record reads that share.
Json fiche(Services& s, const Json& eleve, const std::string& jour, const Compte* compte = nullptr) {
    const std::string id = champ(eleve, "id");
    const auto de_la_portee = [compte](const Json& ligne) {
        return !compte || compte->dans_le_perimetre(champ(ligne, "ecole"));
    };
    // Of the school's rows, the pupil's own only, each found by an index.
    std::vector<Json> inscriptions = s.lignes.du_pupille("inscriptions", id);
    std::erase_if(inscriptions, [&](const Json& i) { return !de_la_portee(i); });
    std::sort(inscriptions.begin(), inscriptions.end(),
              [](const Json& a, const Json& b) { return texte(a, "date_inscription") > texte(b, "date_inscription"); });
    // The enrolment his record stands on: the one that holds him in the school his row is in
    // today, of its open year (an enrolment into it by the year transition) or, that year closed,
    // of his row's class; else his latest validated one of an open year.
    const auto ouverte = [&s](const Json& i) { return valeurs::champ(annee_de(s, i), "est_active") == true; };
    const Json* courante = nullptr;
    for (const Json& i : inscriptions)
        if (!courante && texte(i, "statut") == "validee" && champ(i, "ecole") == champ(eleve, "ecole") &&
            !valeurs::champ(i, "transfert_vers").is_object() && ouverte(i))
            courante = &i;
    if (const std::optional<Json> tenue = sejours::inscription_en_cours(s, eleve);
        !courante && tenue && texte(*tenue, "statut") == "validee" && champ(*tenue, "ecole") == champ(eleve, "ecole"))
        for (const Json& i : inscriptions)
            if (champ(i, "id") == champ(*tenue, "id")) courante = &i;
    for (const Json& i : inscriptions)
        if (!courante && texte(i, "statut") == "validee" && ouverte(i)) courante = &i;
    const Json classe = s.lignes.lire("classes", courante ? champ(*courante, "classe") : champ(eleve, "classe"))
                            .value_or(Json::object());

    Json e = eleve;
    const bool actif = valeurs::champ(eleve, "is_active") != false;
    e["nom_complet"] = nom_de(eleve);
    e["classe_nom"] = texte(classe, "nom");
    e["statut_libelle"] = actif ? "Actif" : "Inactif";
    e["ton"] = actif ? "mint" : "coral";
    e["sexe_libelle"] = texte(eleve, "sexe") == "F" ? "Fille" : "Garçon";
    const std::string motif = texte(eleve, "motif_inactif");
    e["etat_libelle"] = actif                  ? ""
                        : motif == "depart"    ? "Départ de l'établissement"
                        : motif == "transfert" ? "Transféré"
                        : motif == "deces"     ? "Décédé"
                        : motif == "exclusion" ? "Exclusion"
                        : motif == "abandon"   ? "Abandon"
                                               : "Inactif";

    Json tuteur = nullptr;
    for (const Json& p : s.lignes.du_pupille("parents", id)) {
        const Json& enfants = valeurs::champ(p, "enfants");
        if (enfants.is_array() && std::find(enfants.begin(), enfants.end(), Json(id)) != enfants.end()) {
            tuteur = Json{{"id", champ(p, "id")},
                          {"nom_complet", nom_de(p)},
                          {"lien_libelle", texte(p, "lien") == "pere"   ? "Père"
                                           : texte(p, "lien") == "mere" ? "Mère"
                                                                        : "Tuteur"},
                          {"profession", texte(p, "profession")},
                          {"telephone", texte(p, "telephone")},
                          {"quartier", texte(p, "quartier")}};
            break;
        }
    }

    Json inscription = nullptr, echeances = Json::array(), resultats = nullptr;
    long long reste = 0, credit = 0;
    if (courante) {
        const Json an = annee_de(s, *courante);
        inscription = Json{{"id", champ(*courante, "id")},
                           {"classe", champ(*courante, "classe")},
                           {"classe_nom", texte(classe, "nom")},
                           {"date_inscription", valeurs::champ(*courante, "date_inscription")},
                           {"annee_libelle", texte(an, "libelle")},
                           {"annee_ouverte", ouverte(*courante)},
                           {"statut_libelle", "Validée"}};
        resultats = resultats_de(s, eleve, *courante, jour);
    }
    // The schedule: every validated enrolment of his in an open year, in every school of the
    // group, oldest first, each line naming its school when he has been in more than one or it is
    // not the school his row is in; else,
    // when he is enrolled in no open year, that of his last closed one, whose debt or credit stays
    // his family's after the closure. What is left and the credit add up enrolment by enrolment:
    // a school's credit pays no other school's debt.
    std::vector<const Json*> dues;
    for (auto it = inscriptions.rbegin(); it != inscriptions.rend(); ++it)
        if (texte(*it, "statut") == "validee" && ouverte(*it)) dues.push_back(&*it);
    if (dues.empty())
        for (const Json& i : inscriptions)
            if (dues.empty() && texte(i, "statut") == "validee" && valeurs::champ(annee_de(s, i), "cloturee") == true)
                dues.push_back(&i);
    std::set<std::string> ecoles_des_dues;
    for (const Json* i : dues) ecoles_des_dues.insert(champ(*i, "ecole"));
    const char* const tons[][2] = {
        {"soldee", "mint"}, {"partielle", "amber"}, {"retard", "coral"}, {"a_venir", "violet"}};
    const char* const libelles[][2] = {
        {"soldee", "Soldée"}, {"partielle", "Partielle"}, {"retard", "En retard"}, {"a_venir", "À venir"}};
    for (const Json* due : dues) {
        const Json an = annee_de(s, *due);
        const std::string ecole_nom =
            texte(s.lignes.lire("ecoles", champ(*due, "ecole")).value_or(Json::object()), "nom");
        // Each instalment with what the payments cover of it; what is left, the enrolment's
        // dues less all its settled payments.
        const std::vector<Echeance> siennes = echeancier(s, *due, an);
        long long du_total = 0, paye_total = 0;
        for (const auto& [cle, montant] : payes_de(s, champ(*due, "id"))) paye_total += montant;
        for (const Echeance& ech : siennes) du_total += ech.du;
        reste += std::max(0LL, du_total - paye_total);
        credit += std::max(0LL, paye_total - du_total);
        for (const Echeance& ech : siennes) {
            const std::string etat = etat_de(ech, jour);
            std::string ton, statut;
            for (int k = 0; k < 4; ++k)
                if (etat == tons[k][0]) {
                    ton = tons[k][1];
                    statut = libelles[k][1];
                }
            echeances.push_back(
                Json{{"libelle", ecoles_des_dues.size() > 1 || champ(*due, "ecole") != champ(eleve, "ecole")
                                     ? ech.libelle + " · " + ecole_nom
                                     : ech.libelle},
                     {"date_limite", ech.date_limite},
                     {"montant_du", ech.du},
                     {"montant_verse", ech.verse},
                     {"statut", statut},
                     {"ton", ton},
                     {"inscription", champ(*due, "id")},
                     {"ecole", champ(*due, "ecole")},
                     {"ecole_nom", ecole_nom}});
        }
    }

    // The payment a credit gives back whole (a closed year's, or one left in a school he left),
    // as the record names it; null: none.
    const auto versement_a_rendre_json = [](Services& s_, const arrieres::Arriere& a) -> Json {
        const std::optional<Json> v = arrieres::versement_a_rendre(s_, a);
        if (!v) return nullptr;
        return Json{{"id", champ(*v, "id")},
                    {"numero_recu", valeurs::champ(*v, "numero_recu")},
                    {"date_paiement", texte(*v, "date_paiement")},
                    {"montant", entier(*v, "montant")},
                    {"updated_at", valeurs::champ(*v, "updated_at")}};
    };
    // What a closed year still has of his family's money beside the schedule shown: its debt,
    // received today from here, or its credit, to give back; each names its year.
    Json arrieres_json = Json::array();
    for (const arrieres::Arriere& a : arrieres::de_l_eleve(s, id)) {
        // A pupil with no enrolment of an open year (gone at the year's end) keeps his closed
        // year's debt or credit here too, received or given back from his record; the schedule
        // then stands on that enrolment, and says so (`dans_l_echeancier`): its figures are read
        // once, there.
        if (!de_la_portee(a.inscription) || std::any_of(dues.begin(), dues.end(), [&](const Json* d) {
                return ouverte(*d) && champ(a.inscription, "id") == champ(*d, "id");
            }))
            continue;
        const bool dans_l_echeancier = std::any_of(
            dues.begin(), dues.end(), [&](const Json* d) { return champ(a.inscription, "id") == champ(*d, "id"); });
        Json echeance = nullptr;
        for (const Echeance& ech : echeancier(s, a.inscription, a.annee))
            if (ech.du > ech.verse) {
                echeance = Json{
                    {"type_paiement", ech.type},
                    {"mois", ech.mois},
                    {"annee", ech.type == "inscription" ? std::atoi(ech.date_limite.substr(0, 4).c_str()) : ech.annee},
                    {"libelle", ech.libelle},
                    {"reste", ech.du - ech.verse}};
                break;
            }
        arrieres_json.push_back(
            Json{{"inscription", champ(a.inscription, "id")},
                 {"ecole", champ(a.inscription, "ecole")},
                 {"annee_scolaire", champ(a.annee, "id")},
                 {"annee_libelle", texte(a.annee, "libelle")},
                 {"classe_nom",
                  texte(s.lignes.lire("classes", champ(a.inscription, "classe")).value_or(Json::object()), "nom")},
                 {"reste_a_payer", a.reste()},
                 {"credit", a.credit()},
                 {"echeance", echeance},
                 {"dans_l_echeancier", dans_l_echeancier},
                 {"versement_a_rendre", versement_a_rendre_json(s, a)}});
    }

    // What his family paid beyond his stay in a school of the group he left this open year: each
    // such enrolment's credit and the payment it gives back whole, named by its school, given back
    // from his record read there as a closed year's credit is.
    Json avoirs_json = Json::array();
    for (const arrieres::Arriere& a : arrieres::laisses_en_avoir(s, id))
        if (de_la_portee(a.inscription))
            avoirs_json.push_back(
                Json{{"inscription", champ(a.inscription, "id")},
                     {"ecole", champ(a.inscription, "ecole")},
                     {"ecole_nom",
                      texte(s.lignes.lire("ecoles", champ(a.inscription, "ecole")).value_or(Json::object()), "nom")},
                     {"annee_scolaire", champ(a.annee, "id")},
                     {"annee_libelle", texte(a.annee, "libelle")},
                     {"classe_nom",
                      texte(s.lignes.lire("classes", champ(a.inscription, "classe")).value_or(Json::object()), "nom")},
                     {"quitte_le", texte(valeurs::champ(a.inscription, "transfert_vers"), "jour").substr(0, 10)},
                     {"credit", a.credit()},
                     {"versement_a_rendre", versement_a_rendre_json(s, a)}});

    // Absences: every line of the pupil, newest first; the unjustified hours (a day counts 6).
    std::vector<Json> absences;
    double heures = 0;
    for (Json& a : s.lignes.du_pupille("absences", id))
        if (champ(a, "eleve") == id) {
            const bool retard = texte(a, "type_absence") == "retard";
            const double h = retard ? entier(a, "minutes_retard") / 60.0 : texte(a, "moment") == "journee" ? 6.0 : 3.0;
            if (texte(a, "statut") != "justifiee") heures += h;
            absences.push_back(Json{{"id", champ(a, "id")},
                                    {"date", texte(a, "date")},
                                    {"type_libelle", retard ? "Retard" : "Absence"},
                                    {"moment_libelle", texte(a, "moment") == "journee" ? "Journée"
                                                       : texte(a, "moment") == "matin" ? "Matin"
                                                                                       : "Après-midi"},
                                    {"matiere_nom", ""},
                                    {"heures", std::round(h * 100) / 100},
                                    {"statut_libelle", texte(a, "statut") == "justifiee"    ? "Justifiée"
                                                       : texte(a, "statut") == "en_attente" ? "Justificatif en attente"
                                                                                            : "Non justifiée"},
                                    {"motif", texte(a, "commentaire")}});
        }
    std::stable_sort(absences.begin(), absences.end(),
                     [](const Json& a, const Json& b) { return texte(a, "date") > texte(b, "date"); });

    // Schooling: every enrolment with what it cost and what was paid, and every payment.
    Json lignes_inscriptions = Json::array(), versements = Json::array();
    std::set<std::string> siennes;
    for (const Json& i : inscriptions) {
        siennes.insert(champ(i, "id"));
        const Json an = annee_de(s, i);
        const Json cl = s.lignes.lire("classes", champ(i, "classe")).value_or(Json::object());
        const Json ec = s.lignes.lire("ecoles", champ(i, "ecole")).value_or(Json::object());
        long long paye = 0;
        for (const auto& [cle, montant] : payes_de(s, champ(i, "id"))) paye += montant;
        lignes_inscriptions.push_back(
            Json{{"id", champ(i, "id")},
                 {"annee_scolaire", champ(i, "annee_scolaire")},
                 {"annee_libelle", texte(an, "libelle")},
                 {"classe", champ(i, "classe")},
                 {"classe_nom", texte(cl, "nom")},
                 {"ecole_nom", texte(ec, "nom")},
                 {"type_libelle", texte(i, "type_inscription") == "redoublant"          ? "Redoublant"
                                  : texte(i, "type_inscription") == "nouveau"           ? "Nouveau"
                                  : texte(i, "type_inscription") == "transfert_interne" ? "Transfert interne"
                                                                                        : "Ancien"},
                 // A change of school within the group: the day and the school he went to from
                 // this enrolment, or came from into it (null when none).
                 {"date_inscription", valeurs::champ(i, "date_inscription")},
                 {"transfert_vers", valeurs::champ(i, "transfert_vers")},
                 {"transfert_depuis", valeurs::champ(i, "transfert_depuis")},
                 {"statut", texte(i, "statut")},
                 {"statut_libelle", texte(i, "statut") == "validee" ? "Validée" : texte(i, "statut")},
                 // What it costs over his stay: a pupil who came in the year, moved or left owes
                 // only his months (nothing for a cancelled enrolment), as his schedule says.
                 {"montant_total", bureau::du_de_l_inscription(s, i)},
                 {"montant_paye", paye}});
    }
    std::vector<Json> paiements = s.lignes.lies("encaissements", {siennes.begin(), siennes.end()});
    std::stable_sort(paiements.begin(), paiements.end(), [](const Json& a, const Json& b) {
        return texte(a, "date_paiement") > texte(b, "date_paiement");
    });
    for (const Json& v : paiements) {
        const Json i = s.lignes.lire("inscriptions", champ(v, "inscription")).value_or(Json::object());
        const Json cl = s.lignes.lire("classes", champ(i, "classe")).value_or(Json::object());
        const std::string mode = texte(v, "mode_paiement");
        versements.push_back(
            Json{{"id", champ(v, "id")},
                 {"inscription", champ(v, "inscription")},
                 {"date_paiement", texte(v, "date_paiement")},
                 {"numero_recu", valeurs::champ(v, "numero_recu")},
                 {"objet", texte(v, "observation")},
                 {"type_libelle", texte(v, "type_paiement") == "inscription" ? "Inscription" : "Mensualité"},
                 {"classe_nom", texte(cl, "nom")},
                 {"mode_libelle", mode == "especes"        ? "Espèces"
                                  : mode == "wave"         ? "Wave"
                                  : mode == "orange_money" ? "Orange Money"
                                                           : mode},
                 {"montant", entier(v, "montant")},
                 {"statut", texte(v, "statut")}});
    }

    Json absences_json = Json::array();
    for (Json& a : absences) absences_json.push_back(std::move(a));
    Json possibles = Json::array();
    for (const Possible& d : documents_de(inscriptions, courante && ouverte(*courante) ? courante : nullptr, resultats))
        possibles.push_back(Json{{"type", d.type}, {"libelle", d.libelle}, {"possible", d.possible}});
    return Json{{"eleve", e},
                {"tuteur", tuteur},
                {"inscription", inscription},
                {"echeancier", echeances},
                {"reste_a_payer", reste},
                // Paid beyond what he owes: his family's credit, shown rather than lost.
                {"credit", credit},
                {"arrieres", arrieres_json},
                {"avoirs_laisses", avoirs_json},
                {"resultats", resultats},
                {"periodes", Json::array()},
                {"absences", Json{{"heures", std::round(heures * 100) / 100}, {"lignes", absences_json}}},
                {"scolarite", Json{{"inscriptions", lignes_inscriptions}, {"versements", versements}}},
                {"documents", Json{{"possibles", possibles}}}};
}

// --- The class's payments --------------------------------------------------------------------

Json paiements_de_la_classe(Services& s, const Json& classe, const std::string& jour) {
    const Json an = s.lignes.lire("annees-scolaires", champ(classe, "annee_scolaire")).value_or(Json::object());
    const auto mois = bureau::mois_scolaires(texte(an, "date_debut"), texte(an, "date_fin"));
    Json colonnes = Json::array();
    for (const auto& [m, a] : mois)
        colonnes.push_back(
            Json{{"libelle", std::string(MOIS_COURTS[m - 1]) + " " + std::to_string(a)},
                 {"mois", m},
                 {"annee", a},
                 {"echu", std::to_string(a) + "-" + deux(m) + "-" + deux(bureau::jour_d_echeance()) < jour}});
    std::vector<std::pair<std::string, Json>> eleves;
    for (const Json& i : s.lignes.referencants("inscriptions", "classe", false, champ(classe, "id"))) {
        if (champ(i, "classe") != champ(classe, "id") || texte(i, "statut") != "validee") continue;
        const Json el = s.lignes.lire("eleves", champ(i, "eleve")).value_or(Json::object());
        // The year's dues with the registration fee, and every settled payment of the enrolment:
        // what is left is the one the pupil's record and the unpaid list give.
        long long du = 0, verse = 0, en_retard = 0;
        for (const auto& [cle, montant] : payes_de(s, champ(i, "id"))) verse += montant;
        std::map<std::pair<int, int>, Json> ses_mensualites;
        for (const Echeance& e : echeancier(s, i, an)) {
            const std::string etat = etat_de(e, jour);
            // Overdue: due before today and not covered by the pupil's payments.
            if (etat == "retard" || (etat == "partielle" && e.date_limite < jour)) ++en_retard;
            du += e.du;
            if (e.type != "mensualite") continue;
            ses_mensualites[{e.mois, e.annee}] =
                Json{{"mois", e.mois}, {"annee", e.annee}, {"du", e.du}, {"verse", e.verse}, {"etat", etat}};
        }
        // One entry per column: a month outside his stay (before his arrival, after his
        // departure) is owed nothing, under its own column.
        Json ses_mois = Json::array();
        for (const auto& [m, a] : mois) {
            const auto it = ses_mensualites.find({m, a});
            ses_mois.push_back(it != ses_mensualites.end()
                                   ? it->second
                                   : Json{{"mois", m}, {"annee", a}, {"du", 0}, {"verse", 0}, {"etat", "hors_sejour"}});
        }
        const long long reste = std::max(0LL, du - verse);
        eleves.emplace_back(nom_de(el), Json{{"inscription", champ(i, "id")},
                                             {"eleve", champ(i, "eleve")},
                                             {"nom", nom_de(el)},
                                             {"matricule", texte(el, "matricule")},
                                             {"mois", ses_mois},
                                             {"du", du},
                                             {"verse", verse},
                                             {"reste", reste},
                                             {"en_retard", en_retard},
                                             {"taux", du > 0 ? verse * 100 / du : 100},
                                             {"etat", reste <= 0      ? "soldee"
                                                      : en_retard > 0 ? "retard"
                                                                      : "a_jour"}});
    }
    std::stable_sort(eleves.begin(), eleves.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Json liste = Json::array();
    long long a_jour = 0, retard = 0, du = 0, verse = 0, reste = 0;
    for (auto& [nom, e] : eleves) {
        (texte(e, "etat") == "retard" ? retard : a_jour) += 1;
        du += entier(e, "du");
        verse += entier(e, "verse");
        reste += entier(e, "reste");
        liste.push_back(std::move(e));
    }
    return Json{{"classe", champ(classe, "id")},
                {"classe_nom", texte(classe, "nom")},
                {"annee_libelle", texte(an, "libelle")},
                {"mensualite", decimal(entier(classe, "tarif_mensuel"))},
                {"colonnes", colonnes},
                {"eleves", liste},
                {"bilan", Json{{"a_jour", a_jour},
                               {"en_retard", retard},
                               {"du", decimal(du)},
                               {"verse", decimal(verse)},
                               {"reste", decimal(reste)}}}};
}

// --- The year transition ---------------------------------------------------------------------

// The school the transition looks at: the chosen one, else the account's first.
std::string ecole_du_passage(Services& s, const Requete& requete) {
    const std::vector<std::string> ecoles = ecoles_de(requete, "scolarite", "Passage d'année", s);
    if (ecoles.empty()) throw refus::simple(403, "Aucune école dans votre périmètre.");
    return ecoles.front();
}

std::vector<Json> annees_de_l_ecole(Services& s, const std::string& ecole) {
    std::vector<Json> annees;
    for (Json& a : s.lignes.toutes("annees-scolaires"))
        if (champ(a, "ecole") == ecole) annees.push_back(std::move(a));
    std::sort(annees.begin(), annees.end(),
              [](const Json& a, const Json& b) { return texte(a, "date_debut") < texte(b, "date_debut"); });
    return annees;
}

const Json* annee_parmi(const std::vector<Json>& annees, const std::string& id) {
    for (const Json& a : annees)
        if (champ(a, "id") == id) return &a;
    return nullptr;
}

std::vector<Json> classes_de_l_annee(Services& s, const std::string& annee) {
    std::vector<Json> classes;
    for (Json& c : s.lignes.toutes("classes"))
        if (champ(c, "annee_scolaire") == annee) classes.push_back(std::move(c));
    std::sort(classes.begin(), classes.end(),
              [](const Json& a, const Json& b) { return texte(a, "nom") < texte(b, "nom"); });
    return classes;
}

// The pupils already enrolled (validated or waiting) in a year.
std::set<std::string> inscrits_en(Services& s, const std::string& annee) {
    std::set<std::string> eleves;
    for (const Json& i : s.lignes.toutes("inscriptions"))
        if (champ(i, "annee_scolaire") == annee && texte(i, "statut") != "annulee") eleves.insert(champ(i, "eleve"));
    return eleves;
}

// The year of the pupils the transition lists in a class (`eleves`: those it holds on the year's
// last day, or its first while it has not begun), from its terms, each read on their stopped
// cards: a term stopped for the class or for the pupil (a card of his in any class, brought to
// this class's scale) counts what the card says, and no average for a pupil without a card of it;
// a term not stopped yet counts its averages of today. Each term weighs the same in the year (the
// mean of the term averages a pupil has, by `moyenne_generale::annee`).
moyenne_generale::Classement annee_des_cartes(Services& s, const Json& classe, const std::string& annee,
                                              const std::vector<std::string>& eleves) {
    const double bareme = moyenne_generale::bareme_de_la_classe(classe);
    std::vector<moyenne_generale::Classement> par_periode;
    for (const Json& p : s.lignes.referencants("periodes", "annee_scolaire", false, annee)) {
        const std::string periode = champ(p, "id");
        bool arretee = false;  // the class's cards of the term are stopped
        for (const Json& b : s.lignes.referencants("bulletins", "classe", false, champ(classe, "id")))
            arretee = arretee || champ(b, "periode") == periode;
        moyenne_generale::Classement c = interne::classement_de(s, classe, periode);
        for (const std::string& eleve : eleves) {
            const QString id = QString::fromStdString(eleve);
            // His card of the term, in whichever class and school of the group: another school's
            // card counts for the term its own falls to, this school's own card before it.
            std::optional<Json> sienne;
            bool d_ici = false;
            for (Json& b : s.lignes.referencants("bulletins", "eleve", false, eleve)) {
                const bool meme = champ(b, "periode") == periode;
                if (meme ||
                    (!d_ici && trimestres_de_l_annee::terme_correspondant(s, annee, champ(b, "periode")) == periode)) {
                    d_ici = d_ici || meme;
                    sienne = std::move(b);
                }
            }
            if (!sienne) {
                if (arretee) c.eleves.erase(id);
                continue;
            }
            const Json* carte = &*sienne;
            std::optional<double> m = valeurs::reel(valeurs::champ(*carte, "moyenne"));
            const double sien = valeurs::reel_ou(valeurs::champ(*carte, "bareme"), 0.0);
            const double de_sa_classe =
                sien > 0 ? sien
                         : moyenne_generale::bareme_de_la_classe(
                               s.lignes.lire("classes", champ(*carte, "classe")).value_or(Json::object()));
            if (m && de_sa_classe != bareme) m = *m * bareme / de_sa_classe;
            moyenne_generale::Eleve el;
            el.moyenne = m;
            c.eleves[id] = el;
        }
        par_periode.push_back(std::move(c));
    }
    return moyenne_generale::annee(par_periode);
}

// The average a pupil of the class needs to pass, on the class's scale: the threshold of its
// level's cycle (« Seuils de passage », given on its own scale), else half the scale.
double seuil_de_passage(Services& s, const Json& classe) {
    const double bareme = moyenne_generale::bareme_de_la_classe(classe);
    const Json niveau = s.lignes.lire("niveaux", champ(classe, "niveau")).value_or(Json::object());
    const std::string cycle = champ(niveau, "cycle");
    if (!cycle.empty())
        for (const Json& seuil : s.lignes.referencants("seuils-passage", "cycle", false, cycle)) {
            const std::optional<double> minimum = valeurs::reel(valeurs::champ(seuil, "moyenne_min"));
            const double sur = valeurs::reel_ou(valeurs::champ(seuil, "note_sur"), 0.0);
            if (minimum && sur > 0) return *minimum * bareme / sur;
        }
    return bareme / 2;
}

Json proposition(Services& s, const Requete& requete) {
    const std::string ecole = ecole_du_passage(s, requete);
    const std::vector<Json> annees = annees_de_l_ecole(s, ecole);
    std::string source = requete.param("source"), cible = requete.param("cible");
    for (const std::string* id : {&source, &cible})
        if (!id->empty() && !annee_parmi(annees, *id)) {
            // Said in words: the year's label and the school's name, never an identifier.
            const std::string nom = texte(s.lignes.lire("ecoles", ecole).value_or(Json::object()), "nom");
            const std::optional<Json> ailleurs = s.lignes.lire("annees-scolaires", *id);
            throw refus::simple(404, ailleurs ? "L'année scolaire " + texte(*ailleurs, "libelle") +
                                                    " n'est pas une année de l'école " + nom +
                                                    " : choisissez l'une des siennes."
                                              : "Cette année scolaire n'existe pas dans l'école " + nom + ".");
        }
    // What is missing is chosen: the year before the receiving one, the year after the source,
    // else the last pair of years that follow each other.
    const auto rang = [&](const std::string& id) {
        for (std::size_t k = 0; k < annees.size(); ++k)
            if (champ(annees[k], "id") == id) return static_cast<long long>(k);
        return -1LL;
    };
    if (source.empty() && !cible.empty() && rang(cible) > 0)
        source = champ(annees[static_cast<std::size_t>(rang(cible) - 1)], "id");
    // The receiving year comes after the one the pupils leave: an earlier one, or the same, is
    // none.
    if (!cible.empty() && !source.empty() && rang(cible) <= rang(source)) cible.clear();
    if (cible.empty() && !source.empty() && rang(source) + 1 < static_cast<long long>(annees.size()))
        cible = champ(annees[static_cast<std::size_t>(rang(source) + 1)], "id");
    if (source.empty() && cible.empty() && annees.size() >= 2) {
        source = champ(annees[annees.size() - 2], "id");
        cible = champ(annees.back(), "id");
    }
    // A school of one year: its pupils are shown, with nowhere to go.
    if (source.empty() && annees.size() == 1) source = champ(annees.front(), "id");
    Json liste_annees = Json::array(), apres = Json::array();
    for (const Json& a : annees) {
        const Json l{{"id", champ(a, "id")}, {"libelle", texte(a, "libelle")}};
        liste_annees.push_back(l);
        if (!source.empty() && rang(champ(a, "id")) > rang(source)) apres.push_back(l);
    }
    const std::vector<Json> classes = classes_de_l_annee(s, source);
    std::string classe = requete.param("classe");
    const Json* la_classe = nullptr;
    for (const Json& c : classes)
        if (champ(c, "id") == classe) la_classe = &c;
    // A class of another year (the source year just changed) counts as none: the first is chosen.
    if (!la_classe && !classes.empty()) la_classe = &classes.front();
    classe = la_classe ? champ(*la_classe, "id") : std::string();
    Json liste_classes = Json::array();
    for (const Json& c : classes) liste_classes.push_back(Json{{"id", champ(c, "id")}, {"nom", texte(c, "nom")}});
    const std::vector<Json> classes_cible = cible.empty() ? std::vector<Json>() : classes_de_l_annee(s, cible);
    Json liste_cible = Json::array();
    for (const Json& c : classes_cible) liste_cible.push_back(Json{{"id", champ(c, "id")}, {"nom", texte(c, "nom")}});

    const std::set<std::string> deja = cible.empty() ? std::set<std::string>() : inscrits_en(s, cible);
    long long faits = 0, total = 0;
    std::vector<Json> inscriptions;
    // A pupil who left the school before the year's end (or today, while it runs) goes on to no
    // class.
    std::string fin_de_l_annee = bureau::aujourdhui(s, ecole);
    if (const auto a = s.lignes.lire("annees-scolaires", source)) {
        const std::string fin =
            texte(*a, "date_fin").substr(0, std::min<std::size_t>(10, texte(*a, "date_fin").size()));
        if (fin.size() == 10 && fin < fin_de_l_annee) fin_de_l_annee = fin;
        // A year not begun yet: its pupils as they stand on its first day.
        const std::string debut =
            texte(*a, "date_debut").substr(0, std::min<std::size_t>(10, texte(*a, "date_debut").size()));
        if (debut.size() == 10 && fin_de_l_annee < debut) fin_de_l_annee = debut;
    }
    for (Json& i : s.lignes.toutes("inscriptions"))
        if (champ(i, "annee_scolaire") == source && texte(i, "statut") == "validee" &&
            sejours::present(i, fin_de_l_annee) && champ(i, "classe") == classe)
            inscriptions.push_back(std::move(i));
    // The progress is the class's: the pupils it held on that day by the stay rule, and those of
    // them already enrolled in the receiving year.
    if (!classe.empty())
        for (const auto& [eleve, inscription] : sejours::eleves_de_la_classe_le(s, classe, fin_de_l_annee)) {
            ++total;
            faits += deja.count(champ(eleve, "id")) ? 1 : 0;
        }

    Json lignes = Json::array();
    if (la_classe) {
        const double bareme = moyenne_generale::bareme_de_la_classe(*la_classe);
        std::vector<std::string> eleves;
        for (const Json& i : inscriptions) eleves.push_back(champ(i, "eleve"));
        const moyenne_generale::Classement annee = annee_des_cartes(s, *la_classe, source, eleves);
        const double seuil = seuil_de_passage(s, *la_classe);
        // The receiving class: of the same level for a repeating pupil, else of the next level of
        // the same cycle (none past its last level); where that level has streams, of the pupil's.
        const Json niveau = s.lignes.lire("niveaux", champ(*la_classe, "niveau")).value_or(Json::object());
        std::string suivant;
        long long ordre_suivant = 0;
        for (const Json& n : s.lignes.toutes("niveaux"))
            if (champ(n, "cycle") == champ(niveau, "cycle") && entier(n, "ordre") > entier(niveau, "ordre") &&
                (suivant.empty() || entier(n, "ordre") < ordre_suivant)) {
                suivant = champ(n, "id");
                ordre_suivant = entier(n, "ordre");
            }
        const std::string filiere = champ(*la_classe, "filiere");
        const auto classe_de_niveau = [&](const std::string& niveau_vise) -> const Json* {
            if (niveau_vise.empty()) return nullptr;
            std::vector<const Json*> du_niveau;
            bool filieres = false;
            for (const Json& c : classes_cible)
                if (champ(c, "niveau") == niveau_vise) {
                    du_niveau.push_back(&c);
                    filieres = filieres || !champ(c, "filiere").empty();
                }
            for (const Json* c : du_niveau)
                if (!filieres || champ(*c, "filiere") == filiere) return c;
            return nullptr;
        };
        std::vector<std::pair<std::string, Json>> rangees;
        for (const Json& i : inscriptions) {
            const Json el = s.lignes.lire("eleves", champ(i, "eleve")).value_or(Json::object());
            const auto sienne = annee.eleves.find(QString::fromStdString(champ(i, "eleve")));
            const std::optional<double> moyenne = sienne == annee.eleves.end() ? std::nullopt : sienne->second.moyenne;
            // Without an average, no decision is proposed, nor a receiving class.
            const bool redouble = moyenne && *moyenne < seuil;
            const Json* recoit =
                !moyenne ? nullptr : classe_de_niveau(redouble ? champ(*la_classe, "niveau") : suivant);
            const bool deja_inscrit = deja.count(champ(i, "eleve")) > 0;
            const bool sans_classe = !recoit;
            Json sa_moyenne = nullptr;
            if (moyenne) sa_moyenne = *moyenne;
            rangees.emplace_back(nom_de(el), Json{{"eleve_nom", nom_de(el)},
                                                  {"matricule", texte(el, "matricule")},
                                                  {"classe_actuelle_nom", texte(*la_classe, "nom")},
                                                  {"moyenne", sa_moyenne},
                                                  {"bareme", bareme},
                                                  {"decision", !moyenne   ? Json()
                                                               : redouble ? Json("Redouble")
                                                                          : Json("Admis")},
                                                  {"redouble", redouble},
                                                  {"classe_cible", recoit ? Json(champ(*recoit, "id")) : Json()},
                                                  {"deja_inscrit", deja_inscrit},
                                                  {"sans_classe", sans_classe},
                                                  {"ton", deja_inscrit  ? "slate"
                                                          : sans_classe ? "coral"
                                                          : redouble    ? "amber"
                                                                        : "mint"},
                                                  {"inscription", champ(i, "id")}});
        }
        std::stable_sort(rangees.begin(), rangees.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [nom, l] : rangees) lignes.push_back(std::move(l));
    }
    return Json{
        {"annees", liste_annees},
        {"source", source.empty() ? Json() : Json(source)},
        {"cible", cible.empty() ? Json() : Json(cible)},
        {"classes", liste_classes},
        {"classe", classe.empty() ? Json() : Json(classe)},
        {"lignes", lignes},
        {"classes_cible", liste_cible},
        {"annees_cible", apres},
        {"avancement", Json{{"faits", faits}, {"total", total}, {"taux", total > 0 ? faits * 100 / total : 0}}}};
}

// The school a transition is carried for: the one the body or the address names, else the
// school of its source year when that year is one of the account's schools, else the account's
// first.
std::string ecole_de_la_reconduction(Services& s, const Requete& requete, const Json& corps) {
    const std::string nommee = texte_id(valeurs::champ(corps, "ecole"));
    if (!nommee.empty() && requete.param("ecole").empty()) {
        if (!requete.compte->dans_le_perimetre(nommee))
            throw refus::simple(403, "Cette école n'est pas dans votre périmètre.");
        return nommee;
    }
    if (requete.param("ecole").empty())
        if (const std::optional<Json> an = s.lignes.lire("annees-scolaires", texte_id(valeurs::champ(corps, "source")));
            an && requete.compte->dans_le_perimetre(champ(*an, "ecole")))
            return champ(*an, "ecole");
    return ecole_du_passage(s, requete);
}

Json reconduction(Services& s, Requete& requete) {
    const Json corps = requete.objet();
    const std::string ecole = ecole_de_la_reconduction(s, requete, corps);
    const std::vector<Json> annees = annees_de_l_ecole(s, ecole);
    const std::string source = texte_id(valeurs::champ(corps, "source"));
    const std::string cible = texte_id(valeurs::champ(corps, "cible"));
    const Json& lignes = valeurs::champ(corps, "lignes");
    Json champs = Json::object();
    if (!annee_parmi(annees, source)) champs["source"] = Json::array({"Année de départ inconnue dans cette école."});
    if (!annee_parmi(annees, cible))
        champs["cible"] = Json::array({"Année d'arrivée inconnue dans cette école."});
    else if (annee_parmi(annees, source) &&
             texte(*annee_parmi(annees, cible), "date_debut") <= texte(*annee_parmi(annees, source), "date_debut"))
        champs["cible"] = Json::array({"L'année d'arrivée doit suivre l'année de départ."});
    if (!lignes.is_array()) champs["lignes"] = Json::array({"Une liste de lignes est attendue."});
    if (!champs.empty()) throw refus::champs(std::move(champs));
    // The year of arrival takes the enrolments: a closed one takes none.
    if (const Json* arrivee = annee_parmi(annees, cible); valeurs::champ(*arrivee, "cloturee") == true)
        throw refus::simple(409, "L'année scolaire " + texte(*arrivee, "libelle") +
                                     " est close : « Passage d'année » n'y inscrit plus personne.");
    // The results it writes on the enrolments the pupils leave pass the wall of their year one by
    // one, as a change of each would: a closed year's are refused, the whole transition with them.
    {
        const Ressource& inscriptions = *s.schema.trouver("inscriptions");
        const Resolveur resoudre = s.resolveur();
        std::vector<Json> departs;
        std::vector<std::string> noms;
        for (const Json& l : lignes) {
            const std::optional<Json> i = s.lignes.lire("inscriptions", texte_id(valeurs::champ(l, "inscription")));
            const std::string dit = texte(l, "resultat");
            const std::string resultat = dit == "redouble" || dit == "exclu" || dit.empty() ? dit : "admis";
            if (!i || champ(*i, "annee_scolaire") != source || champ(*i, "ecole") != ecole || resultat.empty() ||
                texte(*i, "resultat") == resultat)
                continue;
            departs.push_back(*i);
            noms.push_back(texte(*i, "eleve_nom").empty() ? champ(*i, "id") : texte(*i, "eleve_nom"));
        }
        const Json geste_corps = Json{{"resultat", "admis"}};
        cloture::juger_le_lot(noms, [&](std::size_t n) {
            cloture::refuser(s, inscriptions, departs[n], resoudre,
                             cloture::Geste{"Passage d'année", &geste_corps, false});
        });
    }
    Base::Transaction transaction(s.base);
    std::set<std::string> deja = inscrits_en(s, cible);
    std::set<std::string> classes_cible;
    for (const Json& c : classes_de_l_annee(s, cible)) classes_cible.insert(champ(c, "id"));
    const std::string jour = bureau::aujourdhui(s, ecole);
    long long crees = 0, ignores = 0;
    for (const Json& l : lignes) {
        const std::optional<Json> i = s.lignes.lire("inscriptions", texte_id(valeurs::champ(l, "inscription")));
        const std::string classe = texte_id(valeurs::champ(l, "classe"));
        if (!i || champ(*i, "annee_scolaire") != source || champ(*i, "ecole") != ecole) {
            ++ignores;  // an unknown line
            continue;
        }
        // The decision lands on the enrolment the pupil leaves, whether or not he is enrolled now;
        // a line without one writes none.
        const std::string resultat = texte(l, "resultat") == "redouble" ? "redouble"
                                     : texte(l, "resultat") == "exclu"  ? "exclu"
                                     : texte(l, "resultat").empty()     ? ""
                                                                        : "admis";
        if (!resultat.empty() && texte(*i, "resultat") != resultat) {
            Json depart = *i;
            depart["resultat"] = resultat;
            interne::ecrire(s, "inscriptions", std::move(depart));
        }
        if (!classes_cible.count(classe) || deja.count(champ(*i, "eleve"))) {
            ++ignores;  // no receiving class, or a pupil already enrolled there
            continue;
        }
        const Json cl = *s.lignes.lire("classes", classe);
        const Json an = *annee_parmi(annees, cible);
        const long long n =
            static_cast<long long>(bureau::mois_scolaires(texte(an, "date_debut"), texte(an, "date_fin")).size());
        Json nouvelle{{"id", nouvel_identifiant()},
                      {"eleve", champ(*i, "eleve")},
                      {"classe", classe},
                      {"type_inscription", resultat == "redouble" ? "redoublant" : "passage"},
                      {"frais_inscription", entier(cl, "frais_inscription")},
                      {"montant_scolarite", entier(cl, "tarif_mensuel") * n},
                      {"remise", 0},
                      {"motif_remise", ""},
                      {"date_inscription", jour},
                      {"statut", "validee"},
                      {"montant_paye", 0},
                      {"annee_scolaire", cible},
                      {"ecole", ecole}};
        sejours::suivre_dans_l_annee(s, interne::ecrire(s, "inscriptions", std::move(nouvelle)));
        deja.insert(champ(*i, "eleve"));
        ++crees;
    }
    transaction.valider();
    return Json{
        {"crees", crees}, {"ignores", ignores}, {"cible_libelle", texte(*annee_parmi(annees, cible), "libelle")}};
}

}  // namespace

namespace routes {

void verifier_le_document(Services& s, const Json& corps) {
    const std::string type = texte(corps, "type_document");
    const std::optional<Json> eleve = s.lignes.lire("eleves", champ(corps, "eleve"));
    if (!eleve) return;
    const std::string jour = bureau::aujourdhui(s, champ(*eleve, "ecole"));
    const Json f = fiche(s, *eleve, jour);
    std::vector<Json> inscriptions;
    for (const Json& i : valeurs::champ(valeurs::champ(f, "scolarite"), "inscriptions")) inscriptions.push_back(i);
    const Json& inscription = valeurs::champ(f, "inscription");
    const bool ouverte = valeurs::champ(inscription, "annee_ouverte") == true;
    for (const Possible& d :
         documents_de(inscriptions, ouverte ? &inscription : nullptr, valeurs::champ(f, "resultats")))
        if (type == d.type && !d.possible)
            throw refus::simple(400, std::string("« ") + d.libelle + " » ne peut pas être délivré à " + nom_de(*eleve) +
                                         " : " + d.raison + ".");
}

void dossiers(Routeur& routeur, Services& s) {
    routeur.ajouter("GET", "/eleves/{id}/", [&s](Requete& requete) {
        const std::string id = requete.segment("id");
        // A teacher reads the records of the pupils of the classes he teaches this year, no other.
        if (vues::eleve_enseigne(s, requete, id))
            if (const std::optional<Json> sien = s.lignes.lire("eleves", id);
                sien && requete.compte->dans_le_perimetre(champ(*sien, "ecole")))
                return Reponse::json(200,
                                     fiche(s, *sien, bureau::aujourdhui(s, champ(*sien, "ecole")), requete.compte));
        // Every account that reads the pupils' list reads their records.
        const std::vector<std::string> ecoles =
            ecoles_de(requete, requete.compte->peut_lire("eleves") ? "" : "scolarite", "Élèves", s);
        const std::optional<Json> eleve = s.lignes.lire("eleves", id);
        // A pupil gone to another school of the group is read too from every school he was in.
        const auto passe_par = [&] {
            for (const Json& i : s.lignes.du_pupille("inscriptions", id))
                if (champ(i, "eleve") == id && parmi(ecoles, champ(i, "ecole"))) return true;
            return false;
        };
        if (!eleve || !(parmi(ecoles, champ(*eleve, "ecole")) || passe_par()))
            throw refus::simple(404, "Aucun élève « " + id + " » dans votre périmètre.");
        return Reponse::json(200, fiche(s, *eleve, bureau::aujourdhui(s, champ(*eleve, "ecole")), requete.compte));
    });
    routeur.ajouter("GET", "/classes/{id}/paiements/", [&s](Requete& requete) {
        // Who reads the class's money: the recovery of the unpaid or the year's results.
        const bool recouvre = bureau::a_le_droit(*requete.compte, "compta_recouvrement");
        const std::vector<std::string> ecoles =
            ecoles_de(requete, recouvre ? "compta_recouvrement" : "compta_resultats", "Paiements de la classe", s);
        const std::string id = requete.segment("id");
        const std::optional<Json> classe = s.lignes.lire("classes", id);
        if (!classe || !parmi(ecoles, champ(*classe, "ecole")))
            throw refus::simple(404, "Aucune classe « " + id + " » dans votre périmètre.");
        return Reponse::json(200, paiements_de_la_classe(s, *classe, bureau::aujourdhui(s, champ(*classe, "ecole"))));
    });
    routeur.ajouter("GET", "/passage-annee/",
                    [&s](Requete& requete) { return Reponse::json(200, proposition(s, requete)); });
    routeur.ajouter("POST", "/passage-annee/",
                    [&s](Requete& requete) { return Reponse::json(200, reconduction(s, requete)); });
}

}  // namespace routes

}  // namespace instance
