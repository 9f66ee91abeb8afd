/*
 * Derives the office rows of a demo base from what its tables already hold. semer_le_bureau runs
 * the steps one after another; les_ecoles first gathers, per school, the running year, classes,
 * rooms and teachers those steps need, and Ecrivain is the one path by which rows are written.
 * Order counts: vouchers are numbered and stored before they are read again for the budgets, and a
 * budget or payroll template is written before the rows that carry its id. Dates relative to today
 * follow the service's clock. Columns already filled are kept, while the new rows get a fresh id
 * at each call.
 */
#include "donnees/graines_bureau_suite.h"

#include "donnees/affichage.h"
#include "donnees/lignes.h"
#include "regles/modeles/mise_en_page.h"
#include "serveur/temps.h"

#include <QDate>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace instance::graines {

namespace {

// Reads any column as text, so ids and dates can be compared without checking their type. A
// missing or null column gives an empty string, and a value that is not a string gives its JSON
// form, so the number 12 becomes "12".
std::string texte(const Json& ligne, const char* cle) {
    const auto it = ligne.find(cle);
    if (it == ligne.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// Amounts may be stored as numbers or as text. A text must be a whole number to count: "1500"
// gives 1500, while "12.5" or an empty text gives 0, as do a missing or null column.
long long entier(const Json& ligne, const char* cle) {
    const auto it = ligne.find(cle);
    if (it == ligne.end()) return 0;
    if (it->is_number()) return it->get<long long>();
    if (it->is_string()) return QString::fromStdString(it->get<std::string>()).toLongLong();
    return 0;
}

// Decides whether a column may be filled in. False and 0 count as filled, so a staff member
// already marked inactive stays inactive.
bool vide(const Json& ligne, const char* cle) {
    const auto it = ligne.find(cle);
    return it == ligne.end() || it->is_null() || (it->is_string() && it->get_ref<const std::string&>().empty());
}

// Keeps the first ten characters, so a timestamp such as 2025-03-04T08:00:00Z reads as its day. An
// empty or malformed text gives an invalid date, which callers test with isValid where it matters.
QDate jour(const std::string& iso) { return QDate::fromString(QString::fromStdString(iso.substr(0, 10)), Qt::ISODate); }

std::string iso(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }

// A school day (Monday to Friday) at or before the day.
QDate ouvre(QDate d) {
    while (d.dayOfWeek() > 5) d = d.addDays(-1);
    // Qt numbers Saturday 6 and Sunday 7, so the loop goes back two days at most. An invalid date
    // has day 0 and comes back unchanged.
    return d;
}

// Holds a reference to the services, so it must not outlive them.
class Ecrivain {
public:
    explicit Ecrivain(Services& s) : s_(s) {}
    // Takes the row by value, because the id and the display columns are added to this copy. A row
    // that already has an id keeps it, which is how the callers below rewrite a row they have just
    // read; without one it gets a new id. The returned row carries the id that linked rows need.
    Json poser(const std::string& ressource, Json ligne) {
        if (!ligne.contains("id")) ligne["id"] = nouvel_identifiant();
        // The display columns are worked out before the write, so that they are stored with the
        // row. A resource the schema does not know is written as it was given.
        if (const Ressource* r = s_.schema.trouver(ressource)) affichage::completer(*r, ligne, s_.resolveur());
        s_.lignes.ecrire(ressource, ligne);
        return ligne;
    }

private:
    Services& s_;
};

// What the steps below need to know of one school, read once. When the school has no year, annee
// stays empty and the steps that need a year pass over it.
struct Ecole {
    std::string id, nom, sigle;
    std::string annee;  // the running year (or the last one)
    QDate debut, fin;   // of that year
    std::vector<Json> classes, enseignants, eleves;
    // The map is sorted by name, which fixes the order in which rooms are numbered and shared
    // between the buildings.
    std::map<std::string, long long> salles;  // room named by the timetable or a class -> most pupils
};

// The years are settled before the classes are read, because a class is kept only if it belongs to
// its school's running year.
std::vector<Ecole> les_ecoles(Services& s) {
    std::vector<Ecole> ecoles;
    for (const Json& e : s.lignes.toutes("ecoles"))
        ecoles.push_back({texte(e, "id"), texte(e, "nom"), texte(e, "sigle"), {}, {}, {}, {}, {}, {}, {}});
    // The running year: the active one, else the latest.
    for (Ecole& ec : ecoles) {
        // Set once an active year has been taken; from then on the school's other years are passed
        // over, even later ones.
        bool active = false;
        for (const Json& a : s.lignes.toutes("annees-scolaires")) {
            if (texte(a, "ecole") != ec.id) continue;
            const bool celle_ci = a.value("est_active", false) == true;
            const QDate d = jour(texte(a, "date_debut"));
            // Without an active year, a year replaces the one held only if it starts strictly
            // later: of 2023-10-01 and 2024-10-01 the second wins whatever their order in the
            // table. An active year replaces an inactive one whatever its dates.
            if (active || (!celle_ci && ec.debut.isValid() && d <= ec.debut)) continue;
            active = celle_ci;
            ec.annee = texte(a, "id");
            ec.debut = d;
            ec.fin = jour(texte(a, "date_fin"));
        }
    }
    for (const Json& c : s.lignes.toutes("classes"))
        for (Ecole& ec : ecoles)
            if (texte(c, "ecole") == ec.id && texte(c, "annee_scolaire") == ec.annee) {
                ec.classes.push_back(c);
                // Several classes may share a room, so the largest head count is kept. A room met
                // for the first time starts from 0.
                if (const std::string salle = texte(c, "salle"); !salle.empty())
                    ec.salles[salle] = std::max(ec.salles[salle], entier(c, "effectif"));
            }
    // Runs after the classes, and try_emplace leaves a size they have set untouched. A room that
    // only the timetable names enters with 0 and later gets the smallest capacity.
    for (const Json& cr : s.lignes.toutes("creneaux"))
        for (Ecole& ec : ecoles)
            if (texte(cr, "ecole") == ec.id)
                if (const std::string salle = texte(cr, "salle"); !salle.empty()) ec.salles.try_emplace(salle, 0);
    for (const Json& e : s.lignes.toutes("enseignants"))
        for (Ecole& ec : ecoles)
            if (texte(e, "ecole") == ec.id) ec.enseignants.push_back(e);
    return ecoles;
}

}  // namespace

void semer_le_bureau(Services& s) {
    Ecrivain ec(s);
    // Today is read once from the service's clock and not from the system, so that the dates below
    // agree with each other and with that clock.
    const QDate aujourdhui = jour(temps::date(s.temps.maintenant_us()));
    std::vector<Ecole> ecoles = les_ecoles(s);

    // Rooms: every room the timetable and the classes name, sized for their largest class.
    for (const Ecole& e : ecoles) {
        int rang = 0;
        for (const auto& [nom, effectif] : e.salles) {
            ++rang;
            // The capacity is the largest head count rounded up to a ten, and never under 40: 52
            // pupils give (52 + 9) / 10 * 10 = 60, 31 pupils give 40. The first two rooms by name
            // go to building A, the others to building B.
            ec.poser("salles", Json{{"nom", nom},
                                    {"type_salle", "cours"},
                                    {"capacite", std::max<long long>(40, (effectif + 9) / 10 * 10)},
                                    {"batiment", rang <= 2 ? "Bâtiment A" : "Bâtiment B"},
                                    {"equipements", "Tableau, tables-bancs"},
                                    {"active", true},
                                    {"ecole", e.id}});
        }
        // Added to each school whether or not its timetable names such a room.
        ec.poser("salles", Json{{"nom", "Salle informatique"},
                                {"type_salle", "informatique"},
                                {"capacite", 24},
                                {"batiment", "Bâtiment B"},
                                {"equipements", "12 postes, un vidéoprojecteur"},
                                {"active", true},
                                {"ecole", e.id}});
    }

    // Staff, outside schools, accounts: the columns their lists show.
    for (Json p : s.lignes.toutes("personnel"))
        if (vide(p, "est_actif")) {
            p["est_actif"] = true;
            ec.poser("personnel", std::move(p));
        }
    for (Json x : s.lignes.toutes("ecoles-externes"))
        if (vide(x, "pays")) {
            x["pays"] = "Mali";
            ec.poser("ecoles-externes", std::move(x));
        }
    {
        int rang = 0;
        for (Json c : s.lignes.toutes("comptes")) {
            // Counted before the test below, so an account's derived date depends on its place in
            // the table and not on how many others were already filled.
            ++rang;
            if (!vide(c, "last_login")) continue;
            // The last entry: a school morning of the last days, the earliest for the last accounts.
            const QDate d = ouvre(aujourdhui.addDays(-(rang % 5)));
            // The hour stays between 7 and 9, so the "0" before it always makes two digits, and
            // the minutes stay between 10 and 59. Account 8 goes back 3 days and gets 7 + 2 = 9
            // hours and 10 + 56 % 50 = 16 minutes, that is 09:16.
            c["last_login"] =
                iso(d) + "T0" + std::to_string(7 + rang % 3) + ":" + std::to_string(10 + 7 * rang % 50) + ":00Z";
            ec.poser("comptes", std::move(c));
        }
    }

    // Holidays: their length in days, who they close for, and when the families were told (a
    // fortnight before, for those that began already).
    for (Json c : s.lignes.toutes("conges")) {
        const QDate du = jour(texte(c, "date_debut")), au = jour(texte(c, "date_fin"));
        // None of the three columns is filled for a holiday with an unreadable start or end.
        if (!du.isValid() || !au.isValid()) continue;
        bool change = false;
        if (vide(c, "nb_jours")) {
            // Both ends count: from the 1st to the 3rd, daysTo gives 2 and the holiday lasts 3
            // days.
            c["nb_jours"] = du.daysTo(au) + 1;
            change = true;
        }
        if (vide(c, "portee")) {
            c["portee"] = texte(c, "type_conge") == "exceptionnel" ? "Personnel" : "Toute l'école";
            change = true;
        }
        // The test bears on the notice day: a holiday starting in 10 days has a notice day 4 days
        // ago and gets it, one starting in 20 days keeps the column empty. As ouvre only moves a
        // date back, the notice is never in the future.
        if (vide(c, "notifie_le") && du.addDays(-14) <= aujourdhui) {
            c["notifie_le"] = iso(ouvre(du.addDays(-14)));
            change = true;
        }
        if (change) ec.poser("conges", std::move(c));
    }

    // Vouchers: numbered by school, year and nature, in date order.
    {
        std::vector<Json> pieces = s.lignes.toutes("pieces-comptables");
        // ISO dates sort in time order as plain text. The sort is stable, so vouchers of one day
        // keep their stored order and are numbered in it.
        std::stable_sort(pieces.begin(), pieces.end(),
                         [](const Json& a, const Json& b) { return texte(a, "date") < texte(b, "date"); });
        std::map<std::string, int> rangs;
        for (Json& p : pieces) {
            if (!vide(p, "numero_piece")) continue;
            // A voucher whose school is not in the list is numbered under GRP.
            const std::string sigle = [&] {
                for (const Ecole& e : ecoles)
                    if (e.id == texte(p, "ecole")) return e.sigle;
                return std::string("GRP");
            }();
            // The year is that of the voucher's date, not the school year. A receipt of 2025-03-04
            // in a school with the initials ABC gets PR-ABC-2025, and any other type starts with
            // PD. Each prefix has its own count, from 1.
            const std::string prefixe =
                (texte(p, "type_piece") == "recette" ? "PR-" : "PD-") + sigle + "-" + texte(p, "date").substr(0, 4);
            const int n = ++rangs[prefixe];
            // Pads to three digits: 7 gives 007, 42 gives 042, and from 100 on the number stands
            // as it is.
            p["numero_piece"] = prefixe + "-" + (n < 10 ? "00" : n < 100 ? "0" : "") + std::to_string(n);
            ec.poser("pieces-comptables", std::move(p));
        }
    }

    // A school's budget of a year and its parts per expense category.
    const auto poser_budget = [&ec](const std::string& ecole, const std::string& annee, long long total,
                                    const std::vector<std::pair<std::string, long long>>& parts, const char* notes) {
        // Written first, because its parts refer to the id that poser returns.
        const Json budget = ec.poser(
            "budgets", Json{{"annee_scolaire", annee}, {"budget_prevu", total}, {"notes", notes}, {"ecole", ecole}});
        for (const auto& [categorie, prevu] : parts)
            ec.poser(
                "budgets-categorie",
                Json{{"budget", budget["id"]}, {"categorie", categorie}, {"montant_prevu", prevu}, {"ecole", ecole}});
    };
    // Budgets of the running year, from last year's spending per category (rounded up to the
    // next 50 000 F, plus a tenth), and the recurring expenses the vouchers repeat each month.
    const std::vector<Json> pieces = s.lignes.toutes("pieces-comptables");
    const std::vector<Json> categories = s.lignes.toutes("categories-depense");
    for (const Ecole& e : ecoles) {
        // A budget row names its year, so a school without one gets neither a budget nor recurring
        // expenses.
        if (e.annee.empty()) continue;
        std::map<std::string, long long> par_categorie;
        std::map<std::string, std::pair<long long, int>> mensuelles;  // label stem -> (sum, count)
        std::map<std::string, std::string> categorie_de;
        for (const Json& p : pieces) {
            if (texte(p, "ecole") != e.id || texte(p, "type_piece") == "recette") continue;
            par_categorie[texte(p, "categorie")] += entier(p, "montant");
            const std::string libelle = texte(p, "libelle");
            // Vouchers of one expense differ after the dash: "Loyer — mars" and "Loyer — avril"
            // both give "Loyer". Without a dash, find gives npos and the whole label is the stem.
            const std::string tige = libelle.substr(0, libelle.find(" — "));
            auto& [somme, nombre] = mensuelles[tige];
            somme += entier(p, "montant");
            ++nombre;
            categorie_de[tige] = texte(p, "categorie");
        }
        long long total = 0;
        std::vector<std::pair<std::string, long long>> parts;
        for (const Json& c : categories) {
            // A category without spending reads as 0 and still gets a part, of 50 000.
            const long long depense = par_categorie[texte(c, "id")];
            // The added step makes the result strictly greater than the spending plus its tenth:
            // 480 000 becomes 528 000, then 550 000. An exact multiple also moves up, so 500 000
            // becomes 550 000, then 600 000.
            const long long prevu = ((depense + depense / 10) / 50000 + 1) * 50000;
            parts.emplace_back(texte(c, "id"), prevu);
            // The total is summed from the rounded parts, so that the budget always equals the sum
            // of its categories.
            total += prevu;
        }
        poser_budget(e.id, e.annee, total, parts, "Établi sur les dépenses de l'année passée, plus un dixième.");
        for (const auto& [tige, somme_nombre] : mensuelles) {
            const auto& [somme, nombre] = somme_nombre;
            // A label met once or twice is not taken for a monthly expense.
            if (nombre < 3) continue;
            // The amount is the average rounded to the nearest thousand: three vouchers adding up
            // to 361 600 give 120 533, then 121 000.
            ec.poser("depenses-recurrentes", Json{{"libelle", tige},
                                                  {"montant", (somme / nombre + 500) / 1000 * 1000},
                                                  {"categorie", categorie_de[tige]},
                                                  {"frequence", "mensuel"},
                                                  {"jour_generation", 5},
                                                  {"mode_paiement", "virement"},
                                                  {"date_debut", iso(e.debut)},
                                                  {"date_fin", iso(e.fin)},
                                                  {"ecole", e.id}});
        }
    }

    // Budgets of each school's closed year, set at that year's start: each category near what
    // the year then spent (nineteen twentieths, up to the next 50 000 F), so that some categories
    // ran over and others stayed under.
    for (const Ecole& e : ecoles) {
        std::string close;
        for (const Json& a : s.lignes.toutes("annees-scolaires"))
            if (texte(a, "ecole") == e.id && a.value("cloturee", false) == true && texte(a, "id") != e.annee)
                close = texte(a, "id");
        // A school with no closed year besides its running one gets no second budget.
        if (close.empty()) continue;
        std::map<std::string, long long> depenses;
        for (const Json& p : pieces)
            if (texte(p, "ecole") == e.id && texte(p, "annee_scolaire") == close && texte(p, "type_piece") != "recette")
                depenses[texte(p, "categorie")] += entier(p, "montant");
        long long total = 0;
        std::vector<std::pair<std::string, long long>> parts;
        for (const Json& c : categories) {
            const long long depense = depenses[texte(c, "id")];
            // Multiplies before dividing, to lose nothing to integer division. Spending of 2 000
            // 000 gives 1 900 000, then a budget of 1 950 000, which was overrun; spending of 120
            // 000 gives 114 000, then 150 000, which was not.
            const long long prevu = (depense * 19 / 20 / 50000 + 1) * 50000;
            parts.emplace_back(texte(c, "id"), prevu);
            total += prevu;
        }
        poser_budget(e.id, close, total, parts, "Établi à la rentrée, sur les devis de l'année.");
    }

    // Stand-ins: in each school, two absences of the last weeks, each covered by a colleague,
    // in the absent teacher's first class.
    for (const Ecole& e : ecoles) {
        if (e.enseignants.size() < 2) continue;
        // Takes teachers 0 and 1, then 2 and 3. With three teachers the second pair wraps round to
        // 2 and 0, and with two only the first pair is made. Neighbouring ranks modulo at least 2
        // always differ, so no one stands in for himself.
        for (std::size_t k = 0; k < 2 && k + 1 < e.enseignants.size(); ++k) {
            const Json& absent = e.enseignants[2 * k % e.enseignants.size()];
            const Json& remplacant = e.enseignants[(2 * k + 1) % e.enseignants.size()];
            std::string classe;
            for (const Json& c : e.classes)
                if (texte(c, "professeur_principal") == texte(absent, "id")) classe = texte(c, "id");
            // The first absence starts 7 days ago and ends two days later, the second starts 21
            // days ago and lasts one day. A start that falls on a weekend moves back to the
            // Friday.
            const QDate du = ouvre(aujourdhui.addDays(-7 - 14 * static_cast<int>(k)));
            Json r{{"absent", texte(absent, "id")},
                   {"remplacant", texte(remplacant, "id")},
                   {"date_debut", iso(du)},
                   {"date_fin", iso(du.addDays(k == 0 ? 2 : 0))},
                   {"motif", k == 0 ? "Maladie" : "Formation pédagogique"},
                   {"ecole", e.id}};
            // The column is left out, not written empty, when the absent teacher is the main
            // teacher of no class.
            if (!classe.empty()) r["classe"] = classe;
            ec.poser("remplacements", std::move(r));
        }
    }

    // Supervision duties: the school-life accounts, over their school for the running year.
    for (const Json& c : s.lignes.toutes("comptes")) {
        const std::string role = texte(c, "role");
        // An account of one of these roles that has no school gets a row for each school with a
        // running year. The secretariat's rows do not cover the whole school.
        if (role != "vie_scolaire" && role != "secretariat" && role != "direction") continue;
        for (const Ecole& e : ecoles)
            if (!e.annee.empty() && (texte(c, "ecole") == e.id || texte(c, "ecole").empty()))
                ec.poser("affectations-surveillance", Json{{"user", texte(c, "id")},
                                                           {"annee_scolaire", e.annee},
                                                           {"toute_ecole", role != "secretariat"},
                                                           {"est_actif", true},
                                                           {"ecole", e.id}});
    }

    // Document templates, one per kind and school, and certificates issued to the first pupils
    // of each school this year.
    static const std::pair<const char*, const char*> MODELES[] = {{"carte", "Carte scolaire"},
                                                                  {"bulletin", "Bulletin trimestriel"},
                                                                  {"certificat_scolarite", "Certificat de scolarité"},
                                                                  {"attestation_reussite", "Attestation de réussite"},
                                                                  {"certificat_radiation", "Certificat de radiation"}};
    // The first school's card is its own layout, the shipped card in the brand's colour; the
    // second school prints the shipped card (its own card template is put aside).
    std::string couleur = "#405C72";
    // The default colour stands unless a brand row gives one; if several do, the last wins.
    for (const Json& m : s.lignes.toutes("marque"))
        if (const std::string c = texte(m, "couleur_primaire"); !c.empty()) couleur = c;
    Json carte = mise_en_page::defaut(QStringLiteral("carte"));
    // Only these two keys of the first block change; the rest of the layout stays as shipped.
    carte["blocs"][0]["couleur"] = couleur;
    carte["blocs"][0]["fond"] = couleur;
    for (std::size_t n = 0; n < ecoles.size(); ++n)
        for (const auto& [type, nom] : MODELES) {
            // Compared as a string_view, because == between two char pointers would compare
            // addresses and not the text.
            const bool carte_ = std::string_view(type) == "carte";
            Json ligne{{"ecole", ecoles[n].id},
                       {"type_document", type},
                       {"nom", std::string(nom) + " — " + ecoles[n].sigle},
                       {"est_actif", !(carte_ && n == 1)}};
            if (carte_ && n == 0) ligne["mise_en_page"] = carte;
            ec.poser("modeles-documents", std::move(ligne));
        }
    {
        // Issued by the front desk's or the secretariat's account, as the register names it.
        std::string par;
        for (const Json& c : s.lignes.toutes("comptes"))
            if (par.empty() && (texte(c, "role") == "secretariat" || texte(c, "role") == "direction"))
                par = texte(c, "nom_complet");
        std::map<std::string, int> delivres;
        std::map<std::string, int> rangs;  // reference prefix -> last rank
        for (const Json& el : s.lignes.toutes("eleves")) {
            const std::string ecole = texte(el, "ecole");
            // The empty school is tested first, because the lookup creates an entry and
            // delivres.size() is used for the dates below. Each school stops at four documents.
            if (ecole.empty() || delivres[ecole] >= 4) continue;
            const int n = ++delivres[ecole];
            // A school's first two pupils get a school certificate, the third a certificate of
            // success and the fourth one of removal; the prefix below follows the same cases.
            const char* type = n == 4   ? "certificat_radiation"
                               : n == 3 ? "attestation_reussite"
                                        : "certificat_scolarite";
            const char* prefixe = n == 4 ? "CR" : n == 3 ? "AR" : "CS";
            // Spreads the dates by rank and by number of schools met so far: the first document of
            // the first school goes back 3 + 1 = 4 days, before any move to a weekday.
            const QDate le = ouvre(aujourdhui.addDays(-3 * n - static_cast<int>(delivres.size())));
            const std::string annee = std::to_string(le.year());
            // The rank runs across all schools, since the reference does not name the school: a
            // second school carries on the count of the first, and no two documents made here
            // share a reference.
            const int rang = ++rangs[std::string(prefixe) + annee];
            std::string code = texte(el, "id").substr(0, 8);
            // The parameter is an unsigned char because std::toupper is undefined for negative
            // values.
            std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::toupper(c); });
            ec.poser("documents-delivres",
                     Json{{"type_document", type},
                          {"eleve", texte(el, "id")},
                          {"reference", std::string(prefixe) + "-" + annee + "-" +
                                            QString::number(rang).rightJustified(4, QLatin1Char('0')).toStdString()},
                          {"delivre_le", iso(le)},
                          {"delivre_par_nom", par},
                          {"code_verification", code},
                          {"ecole", ecole}});
        }
    }

    // The payroll template of Mali and its headings.
    const Json modele =
        ec.poser("modeles-paie", Json{{"pays", "Mali"},
                                      {"date_effet", "2024-01-01"},
                                      {"libelle", "Paie du Mali — régime général"},
                                      {"libelle_immatriculation", "N° INPS"},
                                      {"compte_remuneration", "661"},
                                      {"compte_net", "422"},
                                      {"a_verifier", false},
                                      {"notes", "Cotisations INPS et AMO, impôt sur les traitements et salaires."}});
    // One heading as the table below writes it; the last two numbers go unchanged into
    // montant_salarial and montant_patronal.
    struct Rubrique {
        const char* code;
        const char* libelle;
        const char* nature;
        const char* base;
        long long salarial, patronal;
    };
    static const Rubrique RUBRIQUES[] = {
        {"SB", "Salaire de base", "gain", "salaire_base", 0, 0},
        {"PRIME", "Prime de transport", "gain", "fixe", 15000, 0},
        {"INPS", "Cotisation INPS (retraite)", "cotisation", "brut_plafonne", 360, 1640},
        {"AMO", "Assurance maladie obligatoire", "cotisation", "brut", 306, 350},
        {"ITS", "Impôt sur les traitements et salaires", "impot", "net_imposable", 0, 0}};
    int ordre = 0;
    // The order of the table is the order of the headings, numbered 10, 20 and so on up to 50,
    // which leaves room to insert one between two others. Headings of the nature "gain" alone are
    // marked as subject to contributions and taxable.
    for (const Rubrique& r : RUBRIQUES)
        ec.poser("rubriques-paie", Json{{"modele", modele["id"]},
                                        {"code", r.code},
                                        {"libelle", r.libelle},
                                        {"nature", r.nature},
                                        {"base", r.base},
                                        {"ordre", ++ordre * 10},
                                        {"montant_salarial", r.salarial},
                                        {"montant_patronal", r.patronal},
                                        {"soumis_cotisations", std::string(r.nature) == "gain"},
                                        {"imposable", std::string(r.nature) == "gain"},
                                        {"a_verifier", false}});
}

}  // namespace instance::graines
