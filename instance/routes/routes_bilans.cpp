// The school's figures, computed from the rows of the base at each request: what the viewed year
// really earns (/rentabilite/: fees due and collected, sales and other receipts, payslips and
// expenses, per class, month by month, the past years and the bases of a projection), the set-up
// steps done or lacking (/configuration/) and the accounts, roles and years (/administration/).
#include "donnees/bureau.h"

#include "donnees/lignes.h"
#include "routes/routes.h"
#include "serveur/acces.h"
#include "socle/valeurs.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace instance {

namespace {

using bureau::champ;
using bureau::decimal;
using bureau::deux;
using bureau::entier;
using bureau::nom_de_la_portee;
using bureau::parmi;
using bureau::texte;

// a / b as a decimal text of two places (b > 0), the last one rounded half up.
std::string quotient_texte(long long a, long long b) {
    // The sign is handled apart so that rounding works on the magnitude. For 7 / 3, (700 + 1) / 3
    // is 233, hence "2.33"; for -1 / 1000 the hundredths come to 0 and the sign is dropped, giving
    // "0.00" rather than "-0.00".
    const bool negatif = (a < 0) != (b < 0) && a != 0;
    const unsigned long long ua = static_cast<unsigned long long>(a < 0 ? -a : a);
    const unsigned long long ub = static_cast<unsigned long long>(b < 0 ? -b : b);
    const unsigned long long centimes = (ua * 100 + ub / 2) / ub;
    return (negatif && centimes ? "-" : "") + std::to_string(centimes / 100) + "." +
           deux(static_cast<int>(centimes % 100));
}

// a / b rounded up (a >= 0, b > 0).
long long au_dessus(long long a, long long b) { return a <= 0 ? 0 : (a + b - 1) / b; }

// The rows a computation reads, those of the scope's schools only, read once per request.
// An enrolment and a payment as the computation reads them: their typed figures.
struct Inscrite {
    std::string id, annee, classe, statut, date;
    // `frais` falls due once, in the month of enrolment. `scolarite` and `remise` go to
    // bureau::dus_des_mois, which says what each month of the stay owes.
    long long frais = 0, scolarite = 0, remise = 0;
    std::string sejour;  // the stay's column: departures and changes of fee
};
struct Versement {
    // Tied to an enrolment, not to a year or a class: `bilan` finds the year through the
    // enrolments it has kept.
    std::string inscription, statut, date;
    long long montant = 0;
};

// " IN (?1, ?2...)" for `n` values.
std::string parmi_les(std::size_t n) {
    // Numbered from ?1 to match the 1-based binding in the loops of `Rangs`: three schools give "
    // IN (?1, ?2, ?3)".
    std::string t = " IN (";
    for (std::size_t i = 0; i < n; ++i) t += (i ? ", ?" : "?") + std::to_string(i + 1);
    return t + ")";
}

// Filled once by the constructor and then only read, so `bilan` can be run again for each past
// year without going back to the base.
struct Rangs {
    std::vector<Json> annees, ventes, pieces, fiches, classes, enseignants, personnel;
    std::vector<Inscrite> inscriptions;
    std::vector<Versement> encaissements;
    std::unordered_map<std::string, std::string> niveaux;  // id -> name
    std::unordered_map<std::string, long long> ordres;     // level id -> order

    // Filters by school but not by year: the history needs the other years of the same schools,
    // and `bilan` picks the years it wants by their ids.
    Rangs(Services& s, const std::vector<std::string>& ecoles) {
        const auto garder = [&](const char* ressource, std::vector<Json>& dans) {
            for (Json& l : s.lignes.toutes(ressource))
                if (parmi(ecoles, champ(l, "ecole"))) dans.push_back(std::move(l));
        };
        garder("annees-scolaires", annees);
        // The two large resources by their typed figures only (written beside each row), never
        // decoded.
        {
            // The columns are read back by position below, so a change in this list must be made
            // in the `Inscrite` initialiser too: five texts, three integers, then the stay.
            auto q = s.base.preparer("SELECT id, annee, classe, statut, date_inscription, frais, scolarite, remise,"
                                     " sejour FROM sommes_inscriptions WHERE ecole" +
                                     parmi_les(ecoles.size()));
            for (std::size_t i = 0; i < ecoles.size(); ++i) q.lier(static_cast<int>(i + 1), ecoles[i]);
            while (q.pas())
                inscriptions.push_back(Inscrite{q.texte(0), q.texte(1), q.texte(2), q.texte(3), q.texte(4), q.entier(5),
                                                q.entier(6), q.entier(7), q.texte(8)});
        }
        {
            auto q = s.base.preparer("SELECT inscription, statut, date_paiement, montant FROM sommes_versements"
                                     " WHERE ecole" +
                                     parmi_les(ecoles.size()));
            for (std::size_t i = 0; i < ecoles.size(); ++i) q.lier(static_cast<int>(i + 1), ecoles[i]);
            while (q.pas()) encaissements.push_back(Versement{q.texte(0), q.texte(1), q.texte(2), q.entier(3)});
        }
        garder("ventes", ventes);
        garder("pieces-comptables", pieces);
        garder("fiches-paie", fiches);
        garder("classes", classes);
        garder("enseignants", enseignants);
        garder("personnel", personnel);
        // Levels are taken without a school filter. They are only looked up by id from a class
        // already in scope, so the additional ones have no effect on the figures.
        for (const Json& n : s.lignes.toutes("niveaux")) {
            niveaux[champ(n, "id")] = texte(n, "nom");
            ordres[champ(n, "id")] = entier(n, "ordre");
        }
    }
};

// One month of a year: what fell due, was collected, came in otherwise, and what it cost.
struct Mois {
    int mois = 0, annee = 0;
    // With the year first and a two-digit month, comparing two keys as text compares them in time;
    // `bilan` relies on this.
    std::string cle;  // "YYYY-MM"
    bool passe = false;
    long long du = 0, encaisse = 0, autres = 0;
    long long salaires = 0, patronales = 0, depenses = 0;  // realised, then what the month counts
    // Expected costs count here as well, once `bilan` has filled in the months that have not
    // ended.
    long long charges() const { return salaires + patronales + depenses; }
};

struct ClasseBilan {
    // `tarif` is what one pupil would owe for the whole year at the listed price, and `du` is what
    // the enrolled pupils really owe, after departures and discounts.
    std::string id, nom, niveau, ecole;
    long long ordre = 0;
    long long effectif = 0, capacite = 0, tarif = 0, du = 0;
};

// One school year (or the years of one label over several schools), computed.
struct Bilan {
    // The overall first and last day, as date texts. When schools with different calendars are
    // grouped, they span the earliest start to the latest end.
    std::string debut, fin;
    std::vector<Mois> mois;
    std::vector<ClasseBilan> classes;
    long long effectif = 0, scolarite_due = 0, encaisse = 0, ventes = 0, recettes = 0;
    long long masse_mensuelle = 0, patronales_mensuelles = 0;  // the payroll planned for a month
    long long salaries = 0;                                    // the people paid by the month

    // Income is counted as due: fees owed enter in full, paid or not.
    long long produits() const { return scolarite_due + ventes + recettes; }
    // Takes a pointer to a column of `Mois`, so one loop serves them all, as in
    // somme(&Mois::salaires).
    long long somme(long long Mois::*champ_) const {
        long long t = 0;
        for (const Mois& m : mois) t += m.*champ_;
        return t;
    }
    long long charges() const {
        long long t = 0;
        for (const Mois& m : mois) t += m.charges();
        return t;
    }
    // Ended months only, hence no planned figure in the sum, unlike `charges`.
    long long realisees() const {
        long long t = 0;
        for (const Mois& m : mois)
            if (m.passe) t += m.charges();
        return t;
    }
    long long resultat() const { return produits() - charges(); }
    // Same as `resultat` with the fees collected in place of the fees due. With 1000 due, 800
    // collected, 50 of other income and 700 of charges, the two give 350 and 150.
    long long resultat_encaisse() const { return encaisse + ventes + recettes - charges(); }
};

// The figures of the years `ids` of the rows, on `jour`: a month is gone once it has ended; a
// month to come counts the mean payroll and expenses of the months gone (with none gone, the
// salaries of the staff paid by the month and no expense), or what it already cost when more.
Bilan bilan(const Rangs& r, const std::set<std::string>& ids, const std::string& jour) {
    // The order of the steps matters. The months come first because amounts are dated into them;
    // classes precede enrolments, and enrolments precede payments, which are matched against them.
    // Planned costs wait until the real ones are in, and the classes are sorted at the very end.
    Bilan b;
    for (const Json& a : r.annees)
        if (ids.count(champ(a, "id"))) {
            const std::string d = texte(a, "date_debut"), f = texte(a, "date_fin");
            if (b.debut.empty() || d < b.debut) b.debut = d;
            if (f > b.fin) b.fin = f;
        }
    for (const auto& [m, a] : bureau::mois_scolaires(b.debut, b.fin)) {
        Mois x;
        x.mois = m;
        x.annee = a;
        x.cle = std::to_string(a) + "-" + deux(m);
        // Month keys are compared, not days: on 2025-03-31 February is gone and March is not, even
        // on its last day.
        x.passe = x.cle < jour.substr(0, 7);
        b.mois.push_back(x);
    }
    // Without any month there is nothing to date amounts into, and `mois_de` needs a first and a
    // last month. All the figures stay at 0.
    if (b.mois.empty()) return b;
    std::unordered_map<std::string, std::size_t> rang;
    for (std::size_t k = 0; k < b.mois.size(); ++k) rang[b.mois[k].cle] = k;
    // The month a dated row counts in: before the first month, the first; after the last, the last.
    const auto mois_de = [&](const std::string& date) -> Mois& {
        // An empty date sorts before all keys and so lands in the first month. No amount is
        // dropped, which keeps the monthly columns equal to the yearly totals.
        const std::string cle = date.substr(0, 7);
        if (cle < b.mois.front().cle) return b.mois.front();
        if (cle > b.mois.back().cle) return b.mois.back();
        const auto it = rang.find(cle);
        return it == rang.end() ? b.mois.front() : b.mois[it->second];
    };

    // The classes of the years, and the fees each validated enrolment owes month by month.
    std::unordered_map<std::string, std::size_t> classes;
    for (const Json& c : r.classes)
        if (ids.count(champ(c, "annee_scolaire"))) {
            const std::string niveau = champ(c, "niveau");
            const auto n = r.niveaux.find(niveau);
            const auto o = r.ordres.find(niveau);
            // The index is noted before the push, when the size is still the position the class
            // will take.
            classes[champ(c, "id")] = b.classes.size();
            // The price is the enrolment fee plus the monthly fee for each month of the year:
            // 50000 + 20000 x 9 = 230000. A level that is not found leaves an empty name and order
            // 0.
            b.classes.push_back(
                ClasseBilan{.id = champ(c, "id"),
                            .nom = texte(c, "nom"),
                            .niveau = n == r.niveaux.end() ? std::string() : n->second,
                            .ecole = champ(c, "ecole"),
                            .ordre = o == r.ordres.end() ? 0 : o->second,
                            .capacite = entier(c, "capacite"),
                            .tarif = entier(c, "frais_inscription") +
                                     entier(c, "tarif_mensuel") * static_cast<long long>(b.mois.size())});
        }
    // Ids of the enrolments counted below. A payment whose enrolment is not among them, because it
    // belongs to another year or was not validated, is left out of the fees collected.
    std::unordered_set<std::string> siennes;
    for (const Inscrite& i : r.inscriptions) {
        if (i.statut != "validee" || !ids.count(i.annee)) continue;
        siennes.insert(i.id);
        const long long frais = i.frais;
        const long long scolarite = i.scolarite;
        ++b.effectif;
        const std::string& le = i.date;
        // A date too short to hold a year and a month falls back to the start of the year.
        mois_de(le.size() >= 7 ? le : b.debut).du += frais;
        // The months of the pupil's stay (none after his departure), at his class's fee.
        std::vector<std::pair<int, int>> les_mois;
        for (const Mois& m : b.mois) les_mois.emplace_back(m.mois, m.annee);
        // The result is matched to the months by position: parts[k] is what b.mois[k] owes,
        // because `les_mois` was filled in the order of `b.mois`.
        const std::vector<long long> parts =
            bureau::dus_des_mois(bureau::sejour_des_sommes(i.sejour, i.statut, i.date), les_mois, scolarite, i.remise);
        long long du = frais;
        for (std::size_t k = 0; k < parts.size(); ++k) {
            b.mois[k].du += parts[k];
            du += parts[k];
        }
        b.scolarite_due += du;
        // An enrolment whose class is not among those of the years still counts in the headcount
        // and the fees due of the whole, but in no class.
        if (const auto c = classes.find(i.classe); c != classes.end()) {
            ++b.classes[c->second].effectif;
            b.classes[c->second].du += du;
        }
    }
    for (const Versement& v : r.encaissements)
        if (v.statut == "paye" && siennes.count(v.inscription)) {
            // The yearly total and the month are raised together by the same amount, as for sales
            // and receipts below.
            b.encaisse += v.montant;
            mois_de(v.date).encaisse += v.montant;
        }

    // Sales and other receipts; expenses.
    for (const Json& v : r.ventes) {
        if (texte(v, "statut") != "payee" || !ids.count(champ(v, "annee_scolaire"))) continue;
        // A total given as a number is used as it stands, zero included; otherwise quantity times
        // unit price replaces it, so 3 items at 500 count for 1500.
        const Json& total = valeurs::champ(v, "montant_total");
        const long long montant =
            total.is_number() ? entier(v, "montant_total") : entier(v, "quantite") * entier(v, "prix_unitaire");
        b.ventes += montant;
        mois_de(texte(v, "date_vente")).autres += montant;
    }
    for (const Json& p : r.pieces) {
        if (!ids.count(champ(p, "annee_scolaire"))) continue;
        const long long montant = entier(p, "montant");
        // A receipt raises both the yearly total and its month. An expense goes to its month only,
        // since the charges of the year are summed from the months. Other kinds of entry are
        // ignored.
        if (texte(p, "type_piece") == "recette") {
            b.recettes += montant;
            mois_de(texte(p, "date")).autres += montant;
        } else if (texte(p, "type_piece") == "depense") {
            mois_de(texte(p, "date")).depenses += montant;
        }
    }

    // The payslips of the months, one per person and month (the largest when two were made),
    // drafts aside.
    std::map<std::pair<std::string, std::string>, std::pair<long long, long long>> paies;
    // Payslips are matched by school and calendar month, not by school year, so the schools of the
    // chosen years are needed first.
    std::set<std::string> ecoles_des_annees;
    for (const Json& a : r.annees)
        if (ids.count(champ(a, "id"))) ecoles_des_annees.insert(champ(a, "ecole"));
    for (const Json& f : r.fiches) {
        if (texte(f, "statut") == "brouillon" || !ecoles_des_annees.count(champ(f, "ecole"))) continue;
        const std::string cle = std::to_string(entier(f, "annee")) + "-" + deux(static_cast<int>(entier(f, "mois")));
        // A slip outside the year is skipped, not moved to the nearest month as `mois_de` would
        // do: the rows hold the slips of the other years too, and these would pile up at both
        // ends.
        if (!rang.count(cle)) continue;
        std::string qui = champ(f, "beneficiaire");
        if (qui.empty()) qui = champ(f, "enseignant");
        const long long brut = entier(f, "montant_brut");
        // The school is part of the key, so a person paid by two schools counts once in each. A
        // new entry starts at zero for both amounts.
        auto& [gardee, patronales] = paies[{champ(f, "ecole") + "/" + qui, cle}];
        // The employer's charges follow the slip that is kept: of two slips of 100 and 120 for one
        // month, the 120 counts, with its own charges and not the sum or the larger of the two.
        if (brut > gardee) {
            gardee = brut;
            patronales = entier(f, "charges_patronales");
        }
    }
    for (const auto& [cle, paie] : paies) {
        // The key is known to be in `rang`, because slips of other months were skipped above.
        Mois& m = b.mois[rang[cle.second]];
        m.salaires += paie.first;
        m.patronales += paie.second;
    }

    // What a month to come is planned to cost.
    for (const Json& e : r.enseignants)
        if (ecoles_des_annees.count(champ(e, "ecole")) && entier(e, "salaire_mensuel") > 0) {
            // Only people with a monthly salary enter the plan. They make up the payroll used when
            // no month has ended, and the cost of one more class in the projection.
            b.masse_mensuelle += entier(e, "salaire_mensuel");
            if (bureau::soumis_aux_cotisations("enseignants", e))
                b.patronales_mensuelles += bureau::cotisation_patronale(entier(e, "salaire_mensuel"));
            ++b.salaries;
        }
    for (const Json& p : r.personnel)
        if (ecoles_des_annees.count(champ(p, "ecole")) && entier(p, "salaire_mensuel") > 0) {
            b.masse_mensuelle += entier(p, "salaire_mensuel");
            if (bureau::soumis_aux_cotisations("personnel", p))
                b.patronales_mensuelles += bureau::cotisation_patronale(entier(p, "salaire_mensuel"));
            ++b.salaries;
        }
    long long salaires_passes = 0, patronales_passees = 0, depenses_passees = 0, mois_passes = 0;
    for (const Mois& m : b.mois)
        if (m.passe) {
            salaires_passes += m.salaires;
            patronales_passees += m.patronales;
            depenses_passees += m.depenses;
            ++mois_passes;
        }
    // Rounded to the nearest unit: 1001 over 3 months gives (1001 + 1) / 3 = 334. It divides by
    // the number of ended months, so each call below first tests that this is not zero.
    const auto moyenne = [&](long long total) { return (total + mois_passes / 2) / mois_passes; };
    const long long salaires_prevus = mois_passes ? moyenne(salaires_passes) : b.masse_mensuelle;
    const long long patronales_prevues = mois_passes ? moyenne(patronales_passees) : b.patronales_mensuelles;
    const long long depenses_prevues = mois_passes ? moyenne(depenses_passees) : 0;
    for (Mois& m : b.mois)
        if (!m.passe) {
            // Each cost is compared on its own. With a mean payroll of 300, a current month that
            // has already paid 350 keeps 350, and one that has paid 100 is raised to 300. Ended
            // months are left at their real cost.
            m.salaires = std::max(m.salaires, salaires_prevus);
            m.patronales = std::max(m.patronales, patronales_prevues);
            m.depenses = std::max(m.depenses, depenses_prevues);
        }
    // Sorting moves the classes, so it must wait until the positions held in the `classes` map
    // have served for the enrolments.
    std::stable_sort(b.classes.begin(), b.classes.end(), [](const ClasseBilan& x, const ClasseBilan& y) {
        return std::tie(x.ecole, x.ordre, x.nom) < std::tie(y.ecole, y.ordre, y.nom);
    });
    return b;
}

// The school years of the scope grouped by label, oldest first: (label, ids).
std::vector<std::pair<std::string, std::set<std::string>>> annees_par_libelle(const Rangs& r) {
    // Two passes: the first finds the earliest start of each label, the second files the years
    // under it. Schools that open the same label on different days thus share one group, and the
    // map keeps the groups in date order.
    std::map<std::string, std::pair<std::string, std::set<std::string>>> groupes;  // first start -> group
    std::map<std::string, std::string> debut_du_libelle;
    for (const Json& a : r.annees) {
        const std::string l = texte(a, "libelle");
        const std::string d = texte(a, "date_debut");
        auto it = debut_du_libelle.find(l);
        if (it == debut_du_libelle.end())
            it = debut_du_libelle.emplace(l, d).first;
        else if (d < it->second)
            it->second = d;
    }
    for (const Json& a : r.annees) {
        const std::string l = texte(a, "libelle");
        // The label is part of the key, as in "2024-09-02|2024-2025", so two labels that start on
        // the same day stay apart.
        auto& g = groupes[debut_du_libelle[l] + "|" + l];
        g.first = l;
        g.second.insert(champ(a, "id"));
    }
    std::vector<std::pair<std::string, std::set<std::string>>> v;
    for (auto& [cle, g] : groupes) v.push_back(std::move(g));
    return v;
}

// One identifier for a group of years: the year's own when it is one, else the label.
std::string identifiant_des(const std::set<std::string>& ids, const std::string& libelle) {
    // Several years have no common id, so the label stands for them. A client can therefore
    // receive either form in "annee".
    return ids.size() == 1 ? *ids.begin() : libelle;
}

Reponse rentabilite(Services& s, Requete& requete) {
    // An instance at an earlier revision answers as if the address did not exist. The monthly
    // detail and the projection need one revision more and are tested further down.
    if (bureau::revision(s) < 35) throw refus::simple(404, "Adresse inconnue de l'instance : " + requete.chemin);
    const bureau::Portee p = bureau::portee(s, requete, "compta_resultats", "Rentabilité");
    const std::string nom = nom_de_la_portee(s, p);
    // Without a year in scope the reply holds these three fields alone and none of the figures.
    if (p.annees.empty()) return Reponse::json(200, Json{{"ecole_nom", nom}, {"annee", ""}, {"annee_libelle", ""}});
    const std::string jour = bureau::aujourdhui(s, p);
    const Rangs r(s, p.ecoles);
    // The viewed years are a set because `bilan` tests each row against it.
    const std::set<std::string> vues(p.annees.begin(), p.annees.end());
    const Bilan b = bilan(r, vues, jour);
    std::set<std::string> libelles;
    // The set removes repeats: two schools both in "2024-2025" show the label once, while
    // different labels are joined with " / ".
    for (const Json& a : r.annees)
        if (vues.count(champ(a, "id"))) libelles.insert(texte(a, "libelle"));
    std::string libelle;
    for (const std::string& l : libelles) libelle += (libelle.empty() ? "" : " / ") + l;

    // Taken once, so the totals, the break-even and the share of each class all start from the
    // same two amounts.
    const long long produits = b.produits(), charges = b.charges();
    Json corps{{"ecole_nom", nom},
               {"annee", identifiant_des(vues, libelle)},
               {"annee_libelle", libelle},
               {"du", b.debut},
               {"au", b.fin},
               {"mois", b.mois.size()},
               // Some sums travel as decimals or decimal texts, as a server adding decimals sends them.
               {"produits", Json{{"scolarite_due", b.scolarite_due},
                                 {"ventes", decimal(b.ventes)},
                                 {"recettes", b.recettes},
                                 {"total", decimal(produits)}}},
               {"scolarite_encaissee", b.encaisse},
               {"charges", Json{{"salaires_bruts", b.somme(&Mois::salaires)},
                                {"charges_patronales", static_cast<double>(b.somme(&Mois::patronales))},
                                {"depenses", decimal(b.somme(&Mois::depenses))},
                                {"total", charges}}},
               {"charges_realisees", decimal(b.realisees())},
               {"resultat", b.resultat()},
               {"resultat_encaisse", static_cast<double>(b.resultat_encaisse())},
               {"effectif", b.effectif},
               {"produit_par_eleve", b.effectif > 0 ? Json(quotient_texte(produits, b.effectif)) : Json(0)}};
    // The break-even figures need pupils and income: otherwise none can be given.
    corps["cout_par_eleve"] = b.effectif > 0 ? Json(quotient_texte(charges, b.effectif)) : Json();
    if (b.effectif > 0 && produits > 0) {
        // The number of pupils whose average income covers the charges, rounded up. Charges of 900
        // against an income of 1000 from 50 pupils give 45000 / 1000 = 45. Multiplying before
        // dividing avoids rounding the average, and 128 bits leave room for the product.
        const __int128 a = static_cast<__int128>(std::max(0LL, charges)) * b.effectif;
        const long long minimum = static_cast<long long>((a + produits - 1) / produits);
        corps["eleves_minimum"] = minimum;
        // At least one of these two is 0: with 50 pupils and a minimum of 45 the margin is 5 and
        // none are lacking; with a minimum of 60, 10 are lacking and the margin is 0.
        corps["marge_eleves"] = std::max(0LL, b.effectif - minimum);
        corps["eleves_manquants"] = std::max(0LL, minimum - b.effectif);
    } else {
        corps["eleves_minimum"] = nullptr;
        corps["marge_eleves"] = nullptr;
        corps["eleves_manquants"] = nullptr;
    }

    // The classes: the charges shared by head count.
    Json classes = Json::array();
    // With charges of 1000 and 10 pupils out of 30, the share is (100000 x 10 + 15) / 30 = 33333
    // hundredths, shown as "333.33". Pupils without a listed class are part of the divisor, so the
    // shares may add up to less than the charges.
    for (const ClasseBilan& c : b.classes) {
        // The share, in hundredths of the currency, rounded half up.
        const long long centimes =
            b.effectif > 0 ? static_cast<long long>(
                                 (static_cast<__int128>(charges) * 100 * c.effectif + b.effectif / 2) / b.effectif)
                           : 0;
        // Kept as a whole number of hundredths, so that "rentable" is decided exactly; the
        // floating-point value is made only for the reply. A margin of exactly 0 counts as
        // profitable.
        const long long marge_centimes = c.du * 100 - centimes;
        Json l{{"id", c.id},
               {"nom", c.nom},
               {"niveau", c.niveau},
               {"effectif", c.effectif},
               {"capacite", c.capacite},
               {"tarif_eleve", c.tarif},
               {"produit_du", decimal(c.du)},
               {"part_des_charges", quotient_texte(centimes, 100)},
               {"marge", static_cast<double>(marge_centimes) / 100.0},
               {"rentable", marge_centimes >= 0}};
        // Pupils needed at the full listed price to cover the share, both sides in hundredths: a
        // share of 33333 at a price of 100 gives 33333 / 10000, rounded up to 4. Without a price
        // there is no answer, hence null.
        l["eleves_minimum"] = c.tarif > 0 ? Json(au_dessus(centimes, c.tarif * 100)) : Json();
        classes.push_back(std::move(l));
    }
    corps["classes"] = std::move(classes);

    if (bureau::revision(s) >= 36) {
        Json mois = Json::array();
        // Month numbers start at 1 and the table of short names at 0. Summed over the months,
        // "resultat" equals the result of the year, since each amount was filed in exactly one
        // month.
        for (const Mois& m : b.mois)
            mois.push_back(
                Json{{"mois", m.mois},
                     {"annee", m.annee},
                     {"libelle", std::string(bureau::MOIS_COURTS[m.mois - 1]) + " " + std::to_string(m.annee)},
                     {"passe", m.passe},
                     {"du", m.du},
                     {"encaisse", m.encaisse},
                     {"autres", decimal(m.autres)},
                     {"salaires", m.salaires},
                     {"depenses", m.depenses},
                     {"charges", m.charges()},
                     {"resultat", m.du + m.autres - m.charges()},
                     {"resultat_encaisse", decimal(m.encaisse + m.autres - m.charges())}});
        corps["par_mois"] = std::move(mois);
        long long places = 0, capacites = 0;
        for (const ClasseBilan& c : b.classes) {
            // An overfull class counts for 0 and does not use up places elsewhere: 20 pupils for
            // 30 places and 28 for 25 leave 10 free places, not 7.
            places += std::max(0LL, c.capacite - c.effectif);
            capacites += c.capacite;
        }
        const long long n = static_cast<long long>(b.classes.size());
        // One more class: one more person paid by the month, for the months of the year.
        const long long cout_classe = b.salaries > 0 ? (b.masse_mensuelle + b.patronales_mensuelles) *
                                                           static_cast<long long>(b.mois.size()) / b.salaries
                                                     : 0;
        // The averages are rounded to the nearest unit. The cost of a class is the mean yearly
        // cost of one salaried person: a monthly payroll of 1000 with 200 of charges, over 9
        // months and 4 people, gives 2700.
        corps["projection"] = Json{{"produit_par_eleve", b.effectif > 0 ? (produits + b.effectif / 2) / b.effectif : 0},
                                   {"places_libres", places},
                                   {"capacite_moyenne", n > 0 ? (capacites + n / 2) / n : 0},
                                   {"cout_classe", decimal(cout_classe)},
                                   {"resultat", b.resultat()},
                                   {"mois", b.mois.size()}};
    }

    // The school's years, oldest first; the viewed one names itself only (its figures are above).
    // A year that has not started yet (a receiving year in preparation) has no history.
    Json historique = Json::array();
    for (const auto& [l, ids] : annees_par_libelle(r)) {
        bool courante = false, commencee = false;
        // A group is the viewed one as soon as a single one of its years is, even if another
        // school's year under that label is not in view.
        for (const std::string& id : ids) courante = courante || vues.count(id);
        for (const Json& a : r.annees)
            commencee = commencee || (ids.count(champ(a, "id")) && texte(a, "date_debut") <= jour);
        // The viewed year stays in the list even before it starts, so the client can place it
        // among the others.
        if (!courante && !commencee) continue;
        Json e{{"annee", identifiant_des(ids, l)}, {"libelle", l}, {"courante", courante}};
        if (!courante) {
            // Computed afresh from the same rows and for the same day. A year that is over has
            // only ended months and so shows real costs; one still running includes planned ones.
            const Bilan h = bilan(r, ids, jour);
            e["produits"] = decimal(h.produits());
            e["charges"] = h.charges();
            e["resultat"] = h.resultat();
            e["encaisse"] = h.encaisse;
            e["effectif"] = h.effectif;
        }
        historique.push_back(std::move(e));
    }
    corps["historique"] = std::move(historique);
    return Reponse::json(200, corps);
}

// ---- Set-up ----

Reponse configuration(Services& s, Requete& requete) {
    // Unlike /rentabilite/, this reads the years of the scope only for their schools: what counts
    // as done is judged on the open year, found below.
    const bureau::Portee p = bureau::portee(s, requete, "direction", "Configuration", false);
    // The open year of each school, whatever year is viewed.
    std::set<std::string> ouvertes;
    std::set<std::string> ecoles_ouvertes;
    std::string libelle;
    for (const Json& a : s.lignes.toutes("annees-scolaires"))
        if (valeurs::champ(a, "est_active") == true && parmi(p.ecoles, champ(a, "ecole"))) {
            ouvertes.insert(champ(a, "id"));
            // The school is recorded first, so only the first open year of each contributes its
            // label, and a label already in the text is not repeated.
            if (ecoles_ouvertes.insert(champ(a, "ecole")).second &&
                libelle.find(texte(a, "libelle")) == std::string::npos)
                libelle += (libelle.empty() ? "" : " / ") + texte(a, "libelle");
        }
    const long long ecoles = static_cast<long long>(p.ecoles.size());
    // Counts the rows that pass a test. Each call goes through the whole resource.
    const auto compter = [&](const char* ressource, auto&& garder) {
        long long n = 0;
        for (const Json& l : s.lignes.toutes(ressource))
            if (garder(l)) ++n;
        return n;
    };
    // The open years were already limited to the schools of the scope, so a row tied to one of
    // them needs no further school test, as with the periods.
    const auto de_l_annee = [&](const Json& l) { return ouvertes.count(champ(l, "annee_scolaire")) > 0; };
    const long long periodes = compter("periodes", de_l_annee);
    std::set<std::string> classes, sans_tarif, avec_creneau, enseignants;
    for (const Json& c : s.lignes.toutes("classes"))
        if (de_l_annee(c) && parmi(p.ecoles, champ(c, "ecole"))) {
            classes.insert(champ(c, "id"));
            // A class is without a price when its monthly fee is zero or less, whatever its
            // enrolment fee.
            if (entier(c, "tarif_mensuel") <= 0) sans_tarif.insert(champ(c, "id"));
        }
    // Only classes of the open year are retained, which makes this a subset of `classes`; the
    // unsigned subtraction further down therefore cannot go below zero.
    for (const Json& c : s.lignes.toutes("creneaux"))
        if (classes.count(champ(c, "classe"))) avec_creneau.insert(champ(c, "classe"));
    // A set, because a teacher with several assignments must count once.
    for (const Json& a : s.lignes.toutes("affectations-enseignant"))
        if (de_l_annee(a) && parmi(p.ecoles, champ(a, "ecole"))) enseignants.insert(champ(a, "enseignant"));
    // Subjects are counted across the whole base, without regard to school or year.
    const long long matieres = compter("matieres", [](const Json&) { return true; });
    const long long conges =
        compter("conges", [&](const Json& c) { return de_l_annee(c) && parmi(p.ecoles, champ(c, "ecole")); });
    const long long budgets =
        compter("budgets", [&](const Json& c) { return de_l_annee(c) && parmi(p.ecoles, champ(c, "ecole")); });
    // The management's accounts: someone of the direction and someone of the accounts.
    std::map<std::string, std::string> role_du_compte;
    // Only an explicit false excludes an account. Leaving it out of the map also removes its
    // attachments from the count below.
    for (const Json& c : s.lignes.toutes("comptes"))
        if (valeurs::champ(c, "is_active") != false) role_du_compte[champ(c, "id")] = champ(c, "role");
    std::map<std::string, std::set<std::string>> roles_par_ecole;
    // The role comes from the account and the school from the attachment. A person attached to two
    // schools brings the same role to both.
    for (const Json& a : s.lignes.toutes("affectations-ecole"))
        if (parmi(p.ecoles, champ(a, "ecole")) && valeurs::champ(a, "est_actif") != false)
            if (const auto r = role_du_compte.find(champ(a, "user")); r != role_du_compte.end())
                roles_par_ecole[champ(a, "ecole")].insert(r->second);
    long long equipees = 0;
    for (const std::string& e : p.ecoles) {
        // A school with no attached account gets an empty set here and so counts as not equipped.
        const auto& r = roles_par_ecole[e];
        if ((r.count("promoteur") || r.count("direction")) && r.count("comptable")) ++equipees;
    }

    // One step of the list. `bloquant` does not change the counts of steps done; it decides which
    // undone step is suggested first.
    struct Pas {
        const char* cle;
        const char* titre;
        const char* explication;
        bool fait;
        std::string detail;
        bool bloquant;
    };
    // French keeps the singular for 0 and 1: "0 classe", "1 classe", "2 classes".
    const auto nombre = [](long long n, const char* un, const char* plusieurs) {
        return std::to_string(n) + " " + (n > 1 ? plusieurs : un);
    };
    const long long sans_emploi = static_cast<long long>(classes.size() - avec_creneau.size());
    // The order is meaningful, since the first undone step is the one suggested. The tests that a
    // set is not empty keep a school without classes from passing the price and timetable steps
    // merely because nothing is lacking. The first step needs an open year in each school of the
    // scope.
    const std::vector<Pas> pas = {
        {"annee", "Année scolaire ouverte",
         "L'année en cours porte les inscriptions, les classes, les notes et les paiements.",
         static_cast<long long>(ecoles_ouvertes.size()) == ecoles && ecoles > 0,
         libelle.empty() ? "Aucune année ouverte" : libelle, true},
        {"periodes", "Périodes de notation", "Les trimestres ou semestres où se rangent les notes et les bulletins.",
         !ouvertes.empty() && periodes > 0, nombre(periodes, "période", "périodes"), true},
        {"classes", "Classes de l'année", "Chaque classe, avec son niveau, sa salle et sa capacité.", !classes.empty(),
         nombre(static_cast<long long>(classes.size()), "classe", "classes"), true},
        {"matieres", "Matières enseignées", "Les matières que les emplois du temps et les notes emploient.",
         matieres > 0, nombre(matieres, "matière", "matières"), true},
        {"tarifs", "Frais de scolarité", "Le tarif mensuel et les frais d'inscription de chaque classe.",
         !classes.empty() && sans_tarif.empty(),
         sans_tarif.empty()
             ? "Toutes les classes ont leur tarif"
             : nombre(static_cast<long long>(sans_tarif.size()), "classe sans tarif", "classes sans tarif"),
         true},
        {"enseignants", "Enseignants affectés", "Les enseignants de l'année et les classes qu'ils prennent.",
         !enseignants.empty(), nombre(static_cast<long long>(enseignants.size()), "enseignant", "enseignants"), true},
        {"emploi_du_temps", "Emploi du temps", "Les créneaux de la semaine de chaque classe.",
         !classes.empty() && sans_emploi == 0,
         sans_emploi == 0 ? "Chaque classe a sa semaine"
                          : nombre(sans_emploi, "classe sans créneau", "classes sans créneau"),
         false},
        {"comptes", "Comptes de l'équipe", "La direction et la comptabilité se connectent chacune avec leur compte.",
         ecoles > 0 && equipees == ecoles,
         ecoles > 1     ? std::to_string(equipees) + " écoles équipées sur " + std::to_string(ecoles)
         : equipees > 0 ? std::string("La direction et la comptabilité ont leur compte")
                        : std::string("Il manque un compte de direction ou de comptabilité"),
         false},
        {"conges", "Vacances et jours fériés", "Les jours sans classe, que l'emploi du temps saute.", conges > 0,
         nombre(conges, "période de congés", "périodes de congés"), false},
        {"budget", "Budget de l'année", "Le budget prévu, par catégorie de dépense, repère des résultats.", budgets > 0,
         budgets > 0 ? nombre(budgets, "budget", "budgets") : "Aucun budget", false},
    };
    Json etapes = Json::array();
    long long faites = 0;
    std::string suivante, de_confort;
    for (const Pas& x : pas) {
        etapes.push_back(Json{{"cle", x.cle},
                              {"titre", x.titre},
                              {"explication", x.explication},
                              {"fait", x.fait},
                              {"detail", x.detail},
                              {"bloquant", x.bloquant}});
        // Remembers the first undone step of each kind. If the prices and the timetable are both
        // lacking, "Frais de scolarité" is suggested, because it is blocking.
        if (x.fait)
            ++faites;
        else if (x.bloquant && suivante.empty())
            suivante = x.titre;
        else if (!x.bloquant && de_confort.empty())
            de_confort = x.titre;
    }
    // An optional step is suggested only once the blocking ones are done. When all steps are done
    // the text stays empty.
    if (suivante.empty()) suivante = de_confort;
    // The list is fixed and not empty, so the percentage below cannot divide by zero; 7 steps out
    // of 10 give 70.
    const long long total = static_cast<long long>(pas.size());
    return Reponse::json(200, Json{{"ecole_nom", nom_de_la_portee(s, p)},
                                   {"annee", libelle},
                                   {"etapes", std::move(etapes)},
                                   {"total", total},
                                   {"faites", faites},
                                   {"taux", faites * 100 / total},
                                   {"suivante", suivante}});
}

// ---- Administration ----

Reponse administration(Services& s, Requete& requete) {
    const bureau::Portee p = bureau::portee(s, requete, "direction", "Administration", false);
    // The accounts of the scope's schools: attached to one of them, or belonging to one.
    std::set<std::string> comptes;
    // Attachments are gathered first so that the single pass over the accounts below counts a
    // person once, even when attached to several schools or both attached and belonging to one.
    for (const Json& a : s.lignes.toutes("affectations-ecole"))
        if (parmi(p.ecoles, champ(a, "ecole")) && valeurs::champ(a, "est_actif") != false)
            comptes.insert(champ(a, "user"));
    std::map<std::string, long long> par_role;
    long long utilisateurs = 0;
    for (const Json& c : s.lignes.toutes("comptes"))
        if (valeurs::champ(c, "is_active") != false &&
            (comptes.count(champ(c, "id")) || parmi(p.ecoles, champ(c, "ecole")))) {
            ++utilisateurs;
            // An account whose role is not listed in "roles" still counts among the users, so the
            // total can exceed the sum of the role lines.
            ++par_role[champ(c, "role")];
        }
    std::vector<Json> roles = s.lignes.toutes("roles");
    // Stable, so roles of equal order keep the order in which they were read.
    std::stable_sort(roles.begin(), roles.end(),
                     [](const Json& a, const Json& b) { return entier(a, "ordre") < entier(b, "ordre"); });
    Json lignes_roles = Json::array();
    // A role that no account holds is still listed, with the 0 that the map gives for a new key.
    for (const Json& r : roles)
        lignes_roles.push_back(
            Json{{"code", champ(r, "code")}, {"libelle", texte(r, "nom")}, {"comptes", par_role[champ(r, "code")]}});

    // The years, the newest first, each with its grading periods; over several schools, each
    // year says its school.
    std::map<std::string, long long> periodes;
    // Counted for the years of all schools; only the listed ones are looked up afterwards.
    for (const Json& x : s.lignes.toutes("periodes")) ++periodes[champ(x, "annee_scolaire")];
    std::map<std::string, std::string> sigles;
    // The name replaces an abbreviation left empty, so the suffix added to a year can still tell
    // the schools apart.
    for (const Json& e : s.lignes.toutes("ecoles"))
        sigles[champ(e, "id")] = texte(e, "sigle").empty() ? texte(e, "nom") : texte(e, "sigle");
    std::vector<Json> annees;
    for (Json& a : s.lignes.toutes("annees-scolaires"))
        if (parmi(p.ecoles, champ(a, "ecole"))) annees.push_back(std::move(a));
    // Compared in descending order on the start date; on equal dates the school id decides, also
    // descending, which keeps the order the same from one request to the next.
    std::stable_sort(annees.begin(), annees.end(), [](const Json& a, const Json& b) {
        return std::pair(texte(a, "date_debut"), champ(a, "ecole")) >
               std::pair(texte(b, "date_debut"), champ(b, "ecole"));
    });
    Json lignes_annees = Json::array();
    // Over several schools the same label would appear more than once, hence the suffix, as in
    // "2024-2025 · ABC". The two flags are true only for an explicit true in the row.
    for (const Json& a : annees)
        lignes_annees.push_back(Json{
            {"libelle", p.une_ecole ? texte(a, "libelle") : texte(a, "libelle") + " · " + sigles[champ(a, "ecole")]},
            {"active", valeurs::champ(a, "est_active") == true},
            {"cloturee", valeurs::champ(a, "cloturee") == true},
            {"periodes", periodes[champ(a, "id")]}});
    return Reponse::json(200, Json{{"ecole_nom", nom_de_la_portee(s, p)},
                                   {"utilisateurs", utilisateurs},
                                   {"roles", std::move(lignes_roles)},
                                   {"annees", std::move(lignes_annees)}});
}

}  // namespace

namespace routes {

// The handlers hold a reference to `s`, so the services must outlive the router. All three are
// reads, and nothing is kept from one request to the next.
void bilans(Routeur& routeur, Services& s) {
    routeur.ajouter("GET", "/rentabilite/", [&s](Requete& r) { return rentabilite(s, r); });
    routeur.ajouter("GET", "/configuration/", [&s](Requete& r) { return configuration(s, r); });
    routeur.ajouter("GET", "/administration/", [&s](Requete& r) { return administration(s, r); });
}

}  // namespace routes

}  // namespace instance
