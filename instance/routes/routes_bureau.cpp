// The school office's views: the cash desk (/encaissements/, /impayes/, /finances/), computed
// from the enrolments and payments of the base for the scope a request looks at.
#include "donnees/bureau.h"
#include "donnees/heure_de_l_ecole.h"

#include "donnees/arrieres.h"
#include "donnees/lignes.h"
#include "regles/sejour.h"
#include "regles/versements.h"
#include "routes/routes.h"
#include "serveur/acces.h"
#include "socle/elision.h"
#include "socle/texte.h"
#include "socle/valeurs.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

namespace instance {

namespace bureau {

namespace {

// Indexed by month number less one, so 1 gives "janvier" and 12 "décembre". Month 0, which stands
// for the registration fee in the debts below, has no entry here and must be told apart before
// indexing.
const char* const MOIS[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                            "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};

// An unpaid list holds this many rows at most; its totals count every one.
constexpr std::size_t LIGNES_MAX = 200;
// The bounds of one reminder: enrolments named, bytes of the message.
constexpr std::size_t RELANCES_MAX = 1000;
// Compared with std::string::size(), so an accented letter in UTF-8 takes two of these or more.
constexpr std::size_t MESSAGE_MAX = 4000;

// Instalments fall due on this day of their month.
constexpr int JOUR_D_ECHEANCE = 10;

using bureau::champ;
using bureau::entier;
using bureau::texte;

// The months of a school year, from its first month to its last: (month, year).
std::vector<std::pair<int, int>> mois_de(const std::string& debut, const std::string& fin) {
    std::vector<std::pair<int, int>> mois;
    int a = 0, m = 0, af = 0, mf = 0;
    // An unreadable bound gives an empty list. du_de_l_inscription and totaux take that as "no
    // monthly schedule" and count the schooling in one sum instead.
    if (!temps::lire_chiffres(debut, 0, 4, a) || !temps::lire_chiffres(debut, 5, 2, m) ||
        !temps::lire_chiffres(fin, 0, 4, af) || !temps::lire_chiffres(fin, 5, 2, mf))
        return mois;
    // The last month is included. The cap of 24 stops a mistyped end year from producing a list of
    // hundreds of instalments, and an end before the start yields nothing.
    while ((a < af || (a == af && m <= mf)) && mois.size() < 24) {
        mois.emplace_back(m, a);
        // December rolls over to January of the next year: (12, 2024) is followed by (1, 2025).
        if (++m > 12) {
            m = 1;
            ++a;
        }
    }
    return mois;
}

}  // namespace

// Gives code outside this unit the same month list that the sums here are built on, since mois_de
// is private to it. Both must agree, because amounts are matched to months by position.
std::vector<std::pair<int, int>> mois_scolaires(const std::string& debut, const std::string& fin) {
    return mois_de(debut, fin);
}

std::vector<long long> mensualites(long long scolarite, long long remise, std::size_t n) {
    return versements::mensualites(scolarite, remise, n);
}

// Turns the enrolment's JSON into the typed stay the rule works on. The result is read in step
// with `mois`: the amount at position k belongs to month k.
std::vector<long long> dus_des_mois(const Json& sejour, const std::vector<std::pair<int, int>>& mois,
                                    long long scolarite, long long remise) {
    return sejour::dus_des_mois(sejour::depuis(sejour), mois, scolarite, remise);
}

// The debt before any payment: the registration fee plus what each month of the stay costs. totaux
// does the same sum from the typed columns, so a change of rule here has to be made there too.
long long du_de_l_inscription(Services& s, const Json& inscription) {
    if (texte(inscription, "statut") == "annulee") return 0;
    const long long frais = entier(inscription, "frais_inscription");
    const long long scolarite = entier(inscription, "montant_scolarite");
    const auto a = s.lignes.lire("annees-scolaires", champ(inscription, "annee_scolaire"));
    const auto mois = a ? mois_de(texte(*a, "date_debut"), texte(*a, "date_fin")) : std::vector<std::pair<int, int>>();
    // Without a readable year there are no months to spread over, so the fee and the schooling
    // less the discount are owed whole. The zero is the amount paid, which leaves the full debt.
    if (mois.empty()) return reste_de_l_inscription(frais, scolarite, entier(inscription, "remise"), 0);
    long long du = frais;
    for (long long x : dus_des_mois(inscription, mois, scolarite, entier(inscription, "remise"))) du += x;
    return du;
}

// Rebuilds the part of an enrolment that sejour::depuis needs from the columns of
// sommes_inscriptions, which spares reading the whole row for each pupil. An empty, unreadable or
// non-object column leaves a bare object holding just the two fields set below.
Json sejour_des_sommes(const std::string& colonne, const std::string& statut, const std::string& date_inscription) {
    Json j = Json::object();
    if (!colonne.empty())
        if (auto lu = json::lire(colonne); lu && lu->is_object()) j = std::move(*lu);
    // Set after the column is read, so the typed columns win over keys of the same name inside the
    // stored JSON.
    j["statut"] = statut;
    j["date_inscription"] = date_inscription;
    return j;
}

int jour_d_echeance() { return JOUR_D_ECHEANCE; }

// `dus` and `nommes` run in parallel: position k of `nommes` is what was paid naming instalment k
// of `dus`. `paye` is everything the enrolment paid, including payments that name none of these
// instalments.
std::vector<long long> restes_des_echeances(const std::vector<long long>& dus, const std::vector<long long>& nommes,
                                            long long paye) {
    return versements::restes(dus, nommes, paye);
}

long long reste_de_l_inscription(long long frais, long long scolarite, long long remise, long long paye) {
    // The discount is held between zero and the schooling, so it can't eat into the registration
    // fee. With a fee of 20000, schooling of 100000, a discount of 15000 and 50000 paid, 55000 is
    // left; an overpayment gives zero, not a negative figure.
    return std::max(0LL, frais + scolarite - std::clamp(remise, 0LL, std::max(0LL, scolarite)) - paye);
}

// Maps a navigation section's code to the rights that open it, any one of them being enough. A
// code missing from this table is shown to everyone by navigation_ouverte, so a new restricted
// section needs its entry here.
const std::vector<std::pair<std::string, std::vector<std::string>>>& DROITS_DES_SECTIONS() {
    // Built once, at the first call, and then shared; callers get a reference that stays valid for
    // the life of the program.
    static const std::vector<std::pair<std::string, std::vector<std::string>>> t = {
        {"encaissements", {"compta_saisie"}},
        {"impayes", {"compta_recouvrement"}},
        {"finances", {"compta_resultats"}},
        {"direction", {"direction"}},
        {"ecoles", {"direction"}},
        {"eleves", {"scolarite"}},
        {"enseignants", {"scolarite"}},
        {"parents", {"familles"}},
        {"absences", {"vie_scolaire"}},
        {"configuration", {"direction"}},
        {"grand_livre", {"compta_resultats"}},
        {"rentabilite", {"compta_resultats"}},
        {"administration", {"direction"}},
        {"passage_annee", {"scolarite"}},
        // Either right opens these: the school office's view, or a teacher's own.
        {"emploi_du_temps", {"scolarite", "enseignement"}},
        {"appel", {"vie_scolaire", "enseignement"}},
        // The teachers' views: a teacher's own, or the head's over the school.
        {"notes", {"enseignement", "direction", "scolarite"}},
    };
    return t;
}

std::string nom_de_la_portee(Services& s, const Portee& p) {
    // `une_ecole` is set by portee together with a list of exactly one school, which is what makes
    // front() valid here.
    if (p.une_ecole)
        if (const auto e = s.lignes.lire("ecoles", p.ecoles.front())) return texte(*e, "nom");
    return "Toutes les écoles";
}

// The search term in the flattened form that contient expects. Fewer than two characters once the
// blanks are removed counts as no search and gives an empty string.
std::string terme(const Requete& requete) {
    const QString q = valeurs::sans_blancs(QString::fromStdString(requete.param("q")));
    if (valeurs::longueur(q) < 2) return {};
    return texte::plat(q).toStdString();
}

// Only `t` is flattened here: `terme_plat` must already have been through terme, or an accent or
// capital left in it could prevent a match. An empty term is found in every text, so no search
// means no filtering.
bool contient(const std::string& t, const std::string& terme_plat) {
    return texte::plat(QString::fromStdString(t)).toStdString().find(terme_plat) != std::string::npos;
}

bool a_le_droit(const Compte& compte, std::string_view droit) {
    // An account without a rights list is unrestricted, which differs from an account whose list
    // is empty: that one is refused every named right. An empty `droit` asks for nothing and
    // passes.
    if (!compte.droits || droit.empty()) return true;
    return std::find(compte.droits->begin(), compte.droits->end(), droit) != compte.droits->end();
}

// Filters the menu only. The views do their own check through portee, so hiding a section is not
// what protects its address.
Json navigation_ouverte(const Compte& compte, const Json& navigation) {
    // Anything but an array is handed back unchanged rather than turned into an empty menu.
    if (!navigation.is_array()) return navigation;
    Json ouverte = Json::array();
    for (const Json& section : navigation) {
        const std::string code = champ(section, "code");
        // Starts open, so a section whose code the table doesn't know is kept.
        bool ouverte_ici = true;
        for (const auto& [s, droits] : DROITS_DES_SECTIONS())
            if (s == code)
                ouverte_ici = std::any_of(droits.begin(), droits.end(),
                                          [&](const std::string& d) { return a_le_droit(compte, d); });
        if (ouverte_ici) ouverte.push_back(section);
    }
    return ouverte;
}

// Settles what a request may look at, in order: the right, then the school, then the years, which
// are checked against the schools just retained. `section` serves only for the wording of the
// refusal. With `avec_annee` false the years stay empty, so such a scope must not be given to
// queries that filter by year.
Portee portee(Services& s, const Requete& requete, std::string_view droit, std::string_view section, bool avec_annee) {
    const Compte& compte = *requete.compte;
    if (!a_le_droit(compte, droit))
        throw refus::simple(403, "Votre compte n'a pas le droit d'ouvrir « " + std::string(section) + " ».");
    Portee p;
    const std::string ecole = requete.param("ecole");
    if (!ecole.empty()) {
        // The school asked for is checked against the account's own perimeter before it enters the
        // scope, so what follows can rely on p.ecoles alone.
        if (!compte.dans_le_perimetre(ecole)) throw refus::simple(403, "Cette école n'est pas dans votre périmètre.");
        p.ecoles = {ecole};
        p.une_ecole = true;
    } else {
        // With no school named, the scope is every school of the account, and une_ecole keeps the
        // value Portee gives it.
        p.ecoles = compte.ecoles;
    }
    if (!avec_annee) return p;
    const std::string annees = requete.param("annee");
    if (!annees.empty()) {
        // One year, or over several schools the same year of each, its identifiers between commas.
        std::size_t debut = 0;
        // The bound is inclusive and `fin` falls back to the length when no comma is left, so the
        // last identifier is read too. For "a,b" the passes take "a" (fin 1), then "b" (fin 3),
        // and debut becomes 4, which ends the loop.
        while (debut <= annees.size()) {
            const std::size_t fin = std::min(annees.find(',', debut), annees.size());
            const std::string annee = annees.substr(debut, fin - debut);
            debut = fin + 1;
            const auto ligne = s.lignes.lire("annees-scolaires", annee);
            // An unknown year is refused before its school is looked at, as there is no row to
            // take the school from.
            if (!ligne) throw refus::champs(Json{{"annee", Json::array({"Aucune année scolaire « " + annee + " »."})}});
            // A year must belong to a school of the scope, not merely of the account: with one
            // school chosen, another school's year is refused.
            if (!parmi(p.ecoles, champ(*ligne, "ecole")))
                throw refus::simple(403, "Cette année scolaire n'est pas celle d'une école de votre périmètre.");
            p.annees.insert(annee);
        }
    } else {
        // With no year asked, the scope takes the active year of each of its schools. If none is
        // active the set stays empty.
        for (const Json& a : s.lignes.toutes("annees-scolaires"))
            if (valeurs::champ(a, "est_active") == true && parmi(p.ecoles, champ(a, "ecole")))
                p.annees.insert(champ(a, "id"));
    }
    return p;
}

std::string aujourdhui(Services& s, const std::string& ecole) { return heure::aujourdhui(s, ecole); }

// A scope over several schools has one day for all of them, that of its first school.
std::string aujourdhui(Services& s, const Portee& p) {
    return heure::aujourdhui(s, p.ecoles.empty() ? std::string() : p.ecoles.front());
}

// Both dates are read as midnight UTC, so no change of clock can make a day shorter: from
// 2025-01-10 to 2025-02-10 is 31. The result is negative when `a` comes before `de`, and zero when
// either can't be read.
long long jours_entre(const std::string& de, const std::string& a) {
    const auto x = temps::lire(de + "T00:00:00Z");
    const auto y = temps::lire(a + "T00:00:00Z");
    if (!x || !y) return 0;
    // The instants are in microseconds, hence the million; the long long factors keep the product
    // out of 32-bit arithmetic.
    return (*y - *x) / (86400LL * 1000000LL);
}

// A positive revision in the options takes precedence over the built-in one. The routes compare it
// with the revision in which a feature appeared.
int revision(const Services& s) { return s.options.revision > 0 ? s.options.revision : REVISION; }

namespace {

// The conditions of a scope on the typed figures' columns `ecole` and `annee` (the columns
// `lignes` has too), their values bound from ?1 on by `lier_portee`.
std::string dans_la_portee_de(const Portee& p, const std::string& table) {
    std::string sql;
    int n = 1;
    const auto liste = [&](const char* colonne, std::size_t taille) {
        sql += " AND " + table + colonne + " IN (";
        // Only the numbers of the placeholders enter the SQL text, never the identifiers, which
        // are bound apart. `n` carries on from the schools to the years.
        for (std::size_t i = 0; i < taille; ++i) sql += (i ? ", ?" : "?") + std::to_string(n++);
        sql += ")";
    };
    liste("ecole", p.ecoles.size());
    liste("annee", p.annees.size());
    return sql;
}

std::string dans_la_portee(const Portee& p) { return dans_la_portee_de(p, std::string()); }

// The order, schools then years, must be the one dans_la_portee_de numbers them in; swapping one
// without the other would bind years to the school column.
void lier_portee(Base::Instruction& q, const Portee& p) {
    int n = 1;
    for (const std::string& e : p.ecoles) q.lier(n++, e);
    for (const std::string& a : p.annees) q.lier(n++, a);
}

// What an enrolment's scope's settled payments bring it, summed by SQL: by (type, month, year),
// the registration fee being one whatever month it names.
using Payes = std::unordered_map<std::string, std::map<std::tuple<std::string, int, int>, long long>>;

}  // namespace

// What each enrolment has paid, settled payments alone, whatever their type. An enrolment with
// none has no entry, so callers look it up with find and take a miss as zero.
std::map<std::string, long long> payes_par_inscription(Services& s, const Portee& p) {
    std::map<std::string, long long> payes;
    auto q = s.base.preparer("SELECT inscription, sum(montant) FROM sommes_versements WHERE statut = 'paye'" +
                             dans_la_portee(p) + " GROUP BY inscription");
    lier_portee(q, p);
    while (q.pas()) payes[q.texte(0)] += q.entier(1);
    return payes;
}

// The yearly figures behind /finances/, in two steps: the payments summed in SQL, then the debt
// worked out enrolment by enrolment, since a stay's cost depends on its months. Unlike caisse, it
// ignores due dates, so `reste` includes instalments not yet due.
Totaux totaux(Services& s, const Portee& p) {
    Totaux t;
    const std::string dans = dans_la_portee(p);
    {
        // Of the scope's settled payments, all of them, and those of its validated enrolments.
        const std::size_t n = p.ecoles.size() + p.annees.size();
        // The enrolments' conditions bind the same values again, after the payments' own.
        std::string sous;
        // The inner query has its own placeholders after the outer ones. With two schools and one
        // year, n is 3: the outer conditions use ?1 to ?3 and the inner ones ?4 to ?6. The numbers
        // are explicit, so it doesn't matter that the inner query comes first in the text.
        int k = static_cast<int>(n) + 1;
        const auto liste = [&](const char* colonne, std::size_t taille) {
            sous += std::string(" AND ") + colonne + " IN (";
            for (std::size_t i = 0; i < taille; ++i) sous += (i ? ", ?" : "?") + std::to_string(k++);
            sous += ")";
        };
        liste("ecole", p.ecoles.size());
        liste("annee", p.annees.size());
        // The first sum takes every settled payment of the scope, the second only those whose
        // enrolment is validated; they differ by what was paid on enrolments of another status.
        // coalesce turns the NULL of a sum over no rows into zero.
        auto q = s.base.preparer(
            "SELECT coalesce(sum(montant), 0), coalesce(sum(CASE WHEN inscription IN (SELECT id FROM"
            " sommes_inscriptions WHERE statut = 'validee'" +
            sous + ") THEN montant ELSE 0 END), 0) FROM sommes_versements WHERE statut = 'paye'" + dans);
        lier_portee(q, p);
        // Binds the inner query's values from n + 1, in the same order as `liste` numbered them
        // above.
        int m = static_cast<int>(n) + 1;
        for (const std::string& e : p.ecoles) q.lier(m++, e);
        for (const std::string& a : p.annees) q.lier(m++, a);
        if (q.pas()) {
            t.encaissements_valides = q.entier(0);
            t.paye = q.entier(1);
        }
    }
    {
        // What each validated enrolment owes over its pupil's stay, and has left, never below
        // zero (a pupil who paid too much does not lower the debt of another), summed.
        std::map<std::string, std::vector<std::pair<int, int>>> mois_des_annees;
        std::map<std::string, QDate> jour_des_annees;  // today, or the last day of a year ended
        const QDate aujourdhui = QDate::fromString(QString::fromStdString(bureau::aujourdhui(s, p)), Qt::ISODate);
        for (const Json& a : s.lignes.toutes("annees-scolaires"))
            if (p.annees.count(champ(a, "id"))) {
                // The months are worked out once for each year, not again for each enrolment.
                mois_des_annees[champ(a, "id")] = mois_de(texte(a, "date_debut"), texte(a, "date_fin"));
                const QDate fin =
                    QDate::fromString(QString::fromStdString(texte(a, "date_fin").substr(0, 10)), Qt::ISODate);
                // Presence in a year already over is judged on its last day; judged today, pupils
                // who stayed to the end could count as gone. An unreadable end date falls back on
                // today.
                jour_des_annees[champ(a, "id")] = fin.isValid() ? std::min(fin, aujourdhui) : aujourdhui;
            }
        const std::map<std::string, long long> payes = payes_par_inscription(s, p);
        auto q = s.base.preparer("SELECT id, annee, frais, scolarite, remise, date_inscription, sejour"
                                 " FROM sommes_inscriptions WHERE statut = 'validee'" +
                                 dans);
        lier_portee(q, p);
        // One pass adds up the headcount, the debt, what is left and the credit. The column
        // numbers follow the SELECT above: 0 id, 1 year, 2 fee, 3 schooling, 4 discount, 5
        // enrolment date, 6 stay.
        while (q.pas()) {
            ++t.inscriptions;
            if (const auto j = jour_des_annees.find(q.texte(1));
                sejour::present(sejour::depuis(sejour_des_sommes(q.texte(6), "validee", q.texte(5))),
                                j == jour_des_annees.end() ? aujourdhui : j->second))
                ++t.presents;
            const long long scolarite = q.entier(3);
            long long du = q.entier(2);
            const auto m = mois_des_annees.find(q.texte(1));
            // A year without usable months makes the schooling, less its bounded discount, due in
            // one sum, as du_de_l_inscription does.
            if (m == mois_des_annees.end() || m->second.empty()) {
                du += scolarite - std::clamp<long long>(q.entier(4), 0LL, std::max(0LL, scolarite));
            } else {
                for (long long x : dus_des_mois(sejour_des_sommes(q.texte(6), "validee", q.texte(5)), m->second,
                                                scolarite, q.entier(4)))
                    du += x;
            }
            t.du_sur_l_annee += du;
            const auto v = payes.find(q.texte(0));
            const long long verse = v == payes.end() ? 0LL : v->second;
            // Each enrolment adds to one of the two at most. Owing 100 and having paid 120 gives 0
            // left and 20 of credit; owing 100 and having paid 70 gives 30 left and no credit.
            // Netting across pupils first would hide the 30.
            t.reste += std::max(0LL, du - verse);
            t.credit += std::max(0LL, verse - du);
        }
        // A cancelled enrolment owes nothing: what it was paid is to be given back.
        auto a = s.base.preparer("SELECT id FROM sommes_inscriptions WHERE statut = 'annulee'" + dans);
        lier_portee(a, p);
        // The payments map covers every enrolment of the scope whatever its status, so the
        // cancelled ones are found in it without another sum.
        while (a.pas())
            if (const auto v = payes.find(a.texte(0)); v != payes.end()) t.a_rembourser += v->second;
    }
    return t;
}

// The cash desk's figures as of `jour`: the payments, and the debts already late on that day.
// `garder` limits only the detailed debts returned; the count, the total and the split by class
// and age cover them all. The list of payments is loaded only with `avec_paiements`.
Caisse caisse(Services& s, const Portee& p, const std::string& jour, bool avec_paiements, std::size_t garder) {
    Caisse c;
    std::map<std::string, Json> annees;
    // The loop variable is a non-const reference so the row can be moved rather than copied.
    // std::move is only a cast here: the key is taken from the row before emplace empties it.
    for (Json& a : s.lignes.toutes("annees-scolaires"))
        if (p.annees.count(champ(a, "id"))) annees.emplace(champ(a, "id"), std::move(a));
    const std::string dans = dans_la_portee(p);

    // The settled payments of each enrolment: by type, month and year, summed by SQL over the
    // payments' typed figures.
    Payes payes;
    std::unordered_map<std::string, long long> paye_par_inscription;
    {
        // The registration fee is grouped under month 0 and year 0 whatever its row names, so fee
        // payments recorded under different months add up as one. paye_de("inscription", 0, 0)
        // relies on that key.
        auto q = s.base.preparer(
            "SELECT inscription, type_paiement, CASE WHEN type_paiement = 'inscription' THEN 0 ELSE mois END,"
            " CASE WHEN type_paiement = 'inscription' THEN 0 ELSE an END, sum(montant) FROM sommes_versements"
            " WHERE statut = 'paye'" +
            dans + " GROUP BY 1, 2, 3, 4");
        lier_portee(q, p);
        while (q.pas()) {
            const std::string i = q.texte(0);
            const long long montant = q.entier(4);
            payes[i][{q.texte(1), static_cast<int>(q.entier(2)), static_cast<int>(q.entier(3))}] += montant;
            // The total by enrolment takes in payments that match no instalment, such as one
            // naming a month outside the year; the detailed map alone would lose them.
            paye_par_inscription[i] += montant;
            // Counts enrolments of every status, whereas `paye` below adds only the validated
            // ones.
            c.encaissements_valides += montant;
        }
    }
    // The list of payments, whole, when it is asked.
    if (avec_paiements) c.paiements = s.lignes.toutes_dans("encaissements", {&p.ecoles, &p.annees});
    // Latest payment first, and for equal dates the latest updated first. Both are compared as
    // text, and the stable sort keeps the order of loading for rows equal on both.
    std::stable_sort(c.paiements.begin(), c.paiements.end(), [](const Json& a, const Json& b) {
        const std::string da = texte(a, "date_paiement"), db = texte(b, "date_paiement");
        if (da != db) return da > db;
        return texte(a, "updated_at") > texte(b, "updated_at");
    });

    // An empty map that lives as long as the program, so that `siens` below can be a reference
    // even for an enrolment that has paid nothing, without copying anyone's map.
    static const std::map<std::tuple<std::string, int, int>, long long> aucun;
    // An enrolment that owes, and one of its debts (month 0: the registration fee).
    struct Inscrite {
        std::string id, eleve_nom, classe_nom, ecole;
    };
    struct Due {
        std::string date_limite;
        // A position in `inscrites`, not a pointer: that vector grows while the debts are
        // collected, and growing moves its elements.
        std::size_t inscrite = 0;
        int mois = 0, annee = 0;
        long long reste = 0;
    };
    std::vector<Inscrite> inscrites;
    std::vector<Due> dues;
    auto q = s.base.preparer("SELECT id, annee, frais, scolarite, remise, eleve_nom, classe_nom, ecole,"
                             " date_inscription, sejour FROM sommes_inscriptions WHERE statut = 'validee'" +
                             dans);
    lier_portee(q, p);
    while (q.pas()) {
        const auto an_ = annees.find(q.texte(1));
        // Without its year's row there are no months to work from, so the enrolment stays out of
        // the count and of the sums alike.
        if (an_ == annees.end()) continue;
        const std::string id = q.texte(0);
        const long long frais = q.entier(2);
        const long long scolarite = q.entier(3);
        const long long remise = std::clamp<long long>(q.entier(4), 0LL, scolarite);
        ++c.inscriptions;
        if (const auto it = paye_par_inscription.find(id); it != paye_par_inscription.end()) c.paye += it->second;
        const auto trouve = payes.find(id);
        const auto& siens = trouve == payes.end() ? aucun : trouve->second;
        // What was paid naming exactly this instalment, zero when nothing was.
        const auto paye_de = [&](const std::string& type, int mois, int an) {
            const auto it = siens.find({type, mois, an});
            return it == siens.end() ? 0LL : it->second;
        };
        // The enrolment once; each of its debts a small record pointing to it, made a Dette only
        // when it is among those kept.
        const std::size_t rang = inscrites.size();
        inscrites.push_back(Inscrite{id, q.texte(5), q.texte(6), q.texte(7)});
        const std::string debut = texte(an_->second, "date_debut");
        int annee_debut = 0;
        // Stays 0 if the date can't be read. It is only the year shown on a registration fee's
        // debt.
        temps::lire_chiffres(debut, 0, 4, annee_debut);

        // The registration fee, due on the day of the enrolment, then the schooling less the
        // discount in equal months (the remainder on the last); the payments applied as on the
        // pupil's record. An instalment is late from the day after its due day.
        std::string le = q.texte(8).substr(0, 10);
        // The stored date may carry a time, which the cut to ten characters drops. If fewer are
        // left, the fee falls due at the start of the school year.
        if (le.size() != 10) le = debut;
        const auto mois = mois_de(debut, texte(an_->second, "date_fin"));
        const sejour::Sejour sien = sejour::depuis(sejour_des_sommes(q.texte(9), "validee", q.texte(8)));
        const std::vector<long long> montants = sejour::dus_des_mois(sien, mois, scolarite, remise);
        c.du_sur_l_annee += frais;
        for (long long m : montants) c.du_sur_l_annee += m;
        // Position 0 is the registration fee in both lists, and month k goes to position k + 1.
        // The loops below and restes[k + 1] depend on that shift.
        std::vector<long long> dus{frais}, nommes{paye_de("inscription", 0, 0)};
        for (std::size_t k = 0; k < mois.size(); ++k) {
            dus.push_back(montants[k]);
            nommes.push_back(paye_de("mensualite", mois[k].first, mois[k].second));
        }
        const auto tout = paye_par_inscription.find(id);
        const std::vector<long long> restes =
            restes_des_echeances(dus, nommes, tout == paye_par_inscription.end() ? 0 : tout->second);
        // ISO dates sort as text, so a plain string comparison is enough. It is strict: a fee due
        // on 2025-01-10 isn't late that day, but is on 2025-01-11.
        if (frais > 0 && le < jour && restes[0] > 0) dues.push_back(Due{le, rang, 0, annee_debut, restes[0]});
        for (std::size_t k = 0; k < mois.size(); ++k) {
            const auto [m, a] = mois[k];
            // Due on the school's day of the month, or on his arrival (or return) when later.
            std::string echeance =
                sejour::echeance_du_mois(sien, m, a, JOUR_D_ECHEANCE).toString(Qt::ISODate).toStdString();
            const long long reste = restes[k + 1];
            // The opposite test to the fee's: an instalment due today or later, or already
            // settled, is no debt here, though its amount stays in du_sur_l_annee.
            if (echeance >= jour || reste <= 0) continue;
            dues.push_back(Due{std::move(echeance), rang, m, a, reste});
        }
    }
    // Oldest first, then by the pupil's name, the enrolment and the month: only the first kept
    // are put in order.
    const auto avant = [&](const Due& x, const Due& y) {
        if (x.date_limite != y.date_limite) return x.date_limite < y.date_limite;
        const Inscrite& a = inscrites[x.inscrite];
        const Inscrite& b = inscrites[y.inscrite];
        return std::tie(a.eleve_nom, a.id, x.mois) < std::tie(b.eleve_nom, b.id, y.mois);
    };
    const std::size_t gardees = std::min(garder, dues.size());
    // Sorting only the head spares ordering thousands of debts to show 200. Past `gardees` the
    // order is unspecified, which does no harm as the loop below only adds up. With `garder` at 0
    // nothing is sorted.
    std::partial_sort(dues.begin(), dues.begin() + static_cast<std::ptrdiff_t>(gardees), dues.end(), avant);
    c.nombre_de_dettes = dues.size();
    std::map<std::string, int> tranche_du_jour;  // by due day: few of them
    for (const Due& d : dues) {
        c.reste_du += d.reste;
        auto t = tranche_du_jour.find(d.date_limite);
        // The age band depends on the due day alone, so the dates are parsed once per distinct day
        // rather than once per debt.
        if (t == tranche_du_jour.end()) {
            const long long retard = jours_entre(d.date_limite, jour);
            // Bands 0 to 3 cover 1 to 30, 31 to 60, 61 to 90, and more than 90 days late: 30 days
            // falls in band 0, 31 in band 1. The /impayes/ route indexes its table of first days
            // by these numbers, so both have to change together.
            t = tranche_du_jour.emplace(d.date_limite, retard <= 30   ? 0
                                                       : retard <= 60 ? 1
                                                       : retard <= 90 ? 2
                                                                      : 3)
                    .first;
        }
        c.par_classe_et_anciennete[{inscrites[d.inscrite].classe_nom, t->second}] += d.reste;
    }
    for (std::size_t k = 0; k < gardees; ++k) {
        const Due& x = dues[k];
        const Inscrite& i = inscrites[x.inscrite];
        Dette d;
        d.inscription = i.id;
        d.eleve_nom = i.eleve_nom;
        d.classe_nom = i.classe_nom;
        d.ecole = i.ecole;
        d.type_paiement = x.mois == 0 ? "inscription" : "mensualite";
        d.mois = x.mois;
        d.annee = x.annee;
        // The test on month 0 comes first, as MOIS[x.mois - 1] would otherwise read before the
        // start of the table.
        d.libelle = x.mois == 0 ? std::string("Frais d'inscription")
                                : "Mensualité " + elision::de(QString::fromUtf8(MOIS[x.mois - 1])).toStdString() + " " +
                                      std::to_string(x.annee);
        d.date_limite = x.date_limite;
        d.reste = x.reste;
        c.dettes.push_back(std::move(d));
    }
    return c;
}

}  // namespace bureau

namespace routes {

void bureau(Routeur& routeur, Services& s) {
    routeur.ajouter("GET", "/encaissements/", [&s](Requete& requete) {
        const bureau::Portee p = bureau::portee(s, requete, "compta_saisie", "Encaissements");
        const std::string jour = bureau::aujourdhui(s, p);
        bureau::Caisse c = bureau::caisse(s, p, jour);
        // Today's cash holds every payment received today in the scope's schools, a closed year's
        // debt received today included (its row belongs to that year).
        {
            std::set<std::string> vus;
            // The identifiers already listed, so that a payment received today for a year of the
            // scope doesn't appear twice.
            for (const Json& v : c.paiements) vus.insert(bureau::champ(v, "id"));
            // There is no condition on the year or on the status: a payment counts by its day and
            // its school. The cut to ten characters compares the day alone when the date carries a
            // time.
            std::string sql = "SELECT id FROM sommes_versements WHERE substr(date_paiement, 1, 10) = ?1 AND ecole IN (";
            // The schools start at ?2, since ?1 is the day; the binding below applies the same
            // shift.
            for (std::size_t i = 0; i < p.ecoles.size(); ++i) sql += (i ? ", ?" : "?") + std::to_string(i + 2);
            auto q = s.base.preparer(sql + ")");
            q.lier(1, jour);
            for (std::size_t i = 0; i < p.ecoles.size(); ++i) q.lier(static_cast<int>(i) + 2, p.ecoles[i]);
            std::vector<Json> du_jour;
            while (q.pas())
                if (!vus.count(q.texte(0)))
                    if (std::optional<Json> v = s.lignes.lire("encaissements", q.texte(0)))
                        du_jour.push_back(std::move(*v));
            // Placed in front, as the list runs from the latest payment to the oldest and these
            // are all of today.
            c.paiements.insert(c.paiements.begin(), du_jour.begin(), du_jour.end());
        }
        Json lignes = Json::array();
        for (const Json& v : c.paiements)
            lignes.push_back(Json{{"id", valeurs::champ(v, "id")},
                                  {"numero_recu", valeurs::champ(v, "numero_recu")},
                                  {"date_paiement", valeurs::champ(v, "date_paiement")},
                                  {"montant", valeurs::champ(v, "montant")},
                                  {"inscription", valeurs::champ(v, "inscription")},
                                  {"eleve_nom", valeurs::champ(v, "eleve_nom")},
                                  {"classe_nom", valeurs::champ(v, "classe_nom")},
                                  {"type_paiement", valeurs::champ(v, "type_paiement")},
                                  {"type_paiement_display", valeurs::champ(v, "type_libelle")},
                                  {"mois", valeurs::champ(v, "mois")},
                                  {"annee", valeurs::champ(v, "annee")},
                                  {"mode_paiement", valeurs::champ(v, "mode_paiement")},
                                  {"mode_paiement_display", valeurs::champ(v, "mode_libelle")},
                                  {"statut", valeurs::champ(v, "statut")},
                                  {"statut_display", valeurs::champ(v, "statut_libelle")},
                                  {"reference", valeurs::champ(v, "reference")}});
        return Reponse::json(200, Json{{"encaissements", std::move(lignes)}});
    });

    routeur.ajouter("GET", "/impayes/", [&s](Requete& requete) {
        const bureau::Portee p = bureau::portee(s, requete, "compta_recouvrement", "Impayés");
        const std::string jour = bureau::aujourdhui(s, p);
        // The list of payments isn't loaded, as this view shows only debts. The same limit is
        // passed as `garder`, so `dettes` arrives sorted and already cut, while the totals sent
        // below count the rest too.
        const bureau::Caisse c = bureau::caisse(s, p, jour, false, bureau::LIGNES_MAX);
        // Before revision 9 a row did not say which enrolment, type, month and year it stands for.
        const bool complet = bureau::revision(s) >= 9;
        Json lignes = Json::array();
        for (std::size_t k = 0; k < c.dettes.size() && k < bureau::LIGNES_MAX; ++k) {
            const bureau::Dette& d = c.dettes[k];
            Json l{{"eleve_nom", d.eleve_nom}, {"classe_nom", d.classe_nom},
                   {"libelle", d.libelle},     {"date_limite", d.date_limite},
                   {"montant", d.reste},       {"jours_retard", bureau::jours_entre(d.date_limite, jour)}};
            if (complet) {
                l["inscription"] = d.inscription;
                l["type_paiement"] = d.type_paiement;
                l["mois"] = d.mois;
                l["annee"] = d.annee;
            }
            lignes.push_back(std::move(l));
        }
        // Every debt, listed or not, by class and age band: one row each, late by the band's
        // first day, for the charts of the list.
        static const long long RETARDS[] = {0, 31, 61, 91};
        Json repartition = Json::array();
        for (const auto& [cle, montant] : c.par_classe_et_anciennete)
            repartition.push_back(
                Json{{"classe_nom", cle.first}, {"jours_retard", RETARDS[cle.second]}, {"montant", montant}});
        // The debts of the scope's schools' closed years, still owed: said beside the list, each
        // year by its name, its instalments and what they leave, counted as its own list counts them.
        Json des_closes = Json::array();
        for (const Json& an : arrieres::annees_closes(s, p.ecoles)) {
            const std::string id = bureau::champ(an, "id");
            // A closed year that the request itself asked for is already in the main list;
            // repeating it here would count its debts twice.
            if (p.annees.count(id)) continue;
            // One run of caisse for each closed year, narrowed to that year and keeping no
            // detailed debt, since only the count and the total are used.
            const bureau::Caisse close = bureau::caisse(s, bureau::Portee{p.ecoles, {id}, p.une_ecole}, jour, false, 0);
            if (close.nombre_de_dettes == 0) continue;
            des_closes.push_back(Json{{"annee_scolaire", id},
                                      {"annee_libelle", bureau::texte(an, "libelle")},
                                      {"total_lignes", close.nombre_de_dettes},
                                      {"total_du", close.reste_du}});
        }
        return Reponse::json(200, Json{{"impayes", std::move(lignes)},
                                       {"total_lignes", c.nombre_de_dettes},
                                       {"total_du", c.reste_du},
                                       {"repartition", std::move(repartition)},
                                       {"arrieres", std::move(des_closes)}});
    });

    // Reminds the families of overdue instalments: one notification to each guardian attached to
    // each enrolment named. Every enrolment is checked before anything is written.
    routeur.ajouter("POST", "/impayes/relancer/", [&s](Requete& requete) {
        // Checked before the rights, so an instance at an earlier revision answers as if the
        // address didn't exist, whoever asks.
        if (bureau::revision(s) < 25) throw refus::simple(404, "Adresse inconnue de l'instance : " + requete.chemin);
        // No year is asked for: the enrolments are named one by one and may belong to any year, so
        // only their school is checked, in the loop below.
        const bureau::Portee p = bureau::portee(s, requete, "compta_recouvrement", "Impayés", false);
        const Json corps = requete.objet();
        const Json& ids = valeurs::champ(corps, "inscriptions");
        // The limit applies to the list as sent, before repeated identifiers are dropped.
        if (!ids.is_array() || ids.empty() || ids.size() > bureau::RELANCES_MAX)
            throw refus::simple(400,
                                "Donnez de 1 à " + std::to_string(bureau::RELANCES_MAX) + " inscriptions à relancer.");
        const Json& m = valeurs::champ(corps, "message");
        std::string message = m.is_string() ? m.get<std::string>() : std::string();
        const auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        while (!message.empty() && blanc(message.back())) message.pop_back();
        std::size_t debut = 0;
        while (debut < message.size() && blanc(message[debut])) ++debut;
        // The end is trimmed first and then the start, so a message made only of blanks is already
        // empty here and is refused just below.
        message.erase(0, debut);
        if (message.empty()) throw refus::simple(400, "Le message est requis.");
        if (message.size() > bureau::MESSAGE_MAX)
            throw refus::simple(400, "Le message dépasse " + std::to_string(bureau::MESSAGE_MAX) + " caractères.");

        std::vector<Json> inscriptions;
        std::set<std::string> vues;
        for (const Json& v : ids) {
            if (!v.is_string() || v.get<std::string>().empty())
                throw refus::simple(400, "Chaque inscription se donne par son identifiant, en texte.");
            const std::string id = v.get<std::string>();
            // An enrolment named twice is kept once, or its guardians would receive the same
            // reminder twice.
            if (!vues.insert(id).second) continue;
            auto ligne = s.lignes.lire("inscriptions", id);
            if (!ligne) throw refus::simple(400, "Inscription inconnue : " + id + ".");
            const std::string ecole = bureau::champ(*ligne, "ecole");
            // The school comes from the stored row, not from the request. When the request is
            // narrowed to one school, an enrolment of another is refused even if the account
            // covers both.
            if (!requete.compte->dans_le_perimetre(ecole) || (p.une_ecole && p.ecoles.front() != ecole))
                throw refus::simple(403, "Cette inscription n'est pas dans votre périmètre : " + id + ".");
            inscriptions.push_back(std::move(*ligne));
        }

        // The guardians of each pupil.
        std::map<std::string, std::vector<Json>> tuteurs;
        // Turns each guardian's list of children round into a list of guardians by pupil. The
        // guardian is copied and not moved, because the same one is filed under each of his
        // children.
        for (Json& t : s.lignes.toutes("parents"))
            if (const Json& enfants = valeurs::champ(t, "enfants"); enfants.is_array())
                for (const Json& e : enfants) tuteurs[texte_id(e)].push_back(t);

        long long envoyees = 0;
        Json sans_tuteur = Json::array();
        // Opened only after every check has passed, and confirmed after the last notice, so the
        // reminders of one request are committed together.
        Base::Transaction t(s.base);
        // Read once, so that all the notices of one sending carry the same creation time.
        const std::string maintenant = temps::texte(s.temps.maintenant_us());
        for (const Json& i : inscriptions) {
            const auto siens = tuteurs.find(bureau::champ(i, "eleve"));
            if (siens == tuteurs.end() || siens->second.empty()) {
                // A pupil without a guardian doesn't stop the sending: the name is returned so
                // that the office can reach the family another way.
                sans_tuteur.push_back(bureau::texte(i, "eleve_nom"));
                continue;
            }
            // One notice for each pair of enrolment and guardian: a guardian with two children
            // named receives two, each titled with its pupil's name. `envoyees` counts notices,
            // not families.
            for (const Json& tuteur : siens->second) {
                Json avis{{"id", nouvel_identifiant()},
                          {"compte", "tuteur:" + bureau::champ(tuteur, "id")},
                          {"tuteur", bureau::champ(tuteur, "id")},
                          {"inscription", bureau::champ(i, "id")},
                          {"ecole", bureau::champ(i, "ecole")},
                          {"type_notif", "paiement"},
                          {"type_display", "Paiement"},
                          {"titre", "Relance de scolarité : " + bureau::texte(i, "eleve_nom")},
                          {"corps", message},
                          {"lien", ""},
                          {"lu", false},
                          {"created_at", maintenant}};
                s.lignes.inserer("notifications", avis, s.temps.estampille());
                ++envoyees;
            }
        }
        t.valider();
        return Reponse::json(200, Json{{"envoyees", envoyees}, {"sans_tuteur", std::move(sans_tuteur)}});
    });

    routeur.ajouter("GET", "/finances/", [&s](Requete& requete) {
        const bureau::Portee p = bureau::portee(s, requete, "compta_resultats", "Finances");
        const bureau::Totaux c = bureau::totaux(s, p);
        const std::string nom = bureau::nom_de_la_portee(s, p);
        const long long reste = c.reste;
        // A whole percentage, rounded down: 66667 paid out of 100000 gives 66. Multiplying before
        // dividing keeps the figure from falling to zero. Nothing owed gives 0 rather than a
        // division by zero, and overpayments can take it past 100.
        const long long taux = c.du_sur_l_annee > 0 ? c.paye * 100 / c.du_sur_l_annee : 0;
        return Reponse::json(200, Json{{"ecole_nom", nom},
                                       {"inscriptions", c.inscriptions},
                                       {"total_du", c.du_sur_l_annee},
                                       {"total_paye", c.paye},
                                       {"reste_a_recouvrer", reste},
                                       // Paid beyond what is owed, and paid to cancelled enrolments:
                                       // total_du - total_paye = reste_a_recouvrer - credit.
                                       {"credit", c.credit},
                                       {"a_rembourser", c.a_rembourser},
                                       {"taux_recouvrement", taux},
                                       {"encaissements_valides", c.encaissements_valides}});
    });
}

}  // namespace routes

}  // namespace instance
