// The figures behind every chart, counted here and only here: rows of the mirror, exactly as
// the API served them, turned into labels and series. No GUI, no state; a missing key or an
// unreadable date or number counts for nothing, so a chart is approximate rather than absent.
#pragma once

#include "regles/moyenne_generale.h"
#include "socle/json.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace grand_livre {
struct Mouvement;
}

namespace series {

using Lignes = std::vector<Json>;
// The label under which a row counts, or none.
using Classeur = std::function<std::optional<QString>(const Json&)>;
// The rows of another resource, by its name: how a ready-made series reads beyond its own. The
// reader hands back the rows its caller keeps for the load, never a copy: a reader that would
// return them by value does not convert (the reference would outlive its rows). An empty reader
// gives no row.
class Autres {
public:
    Autres() = default;
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Autres> && std::is_invocable_v<const F&, const QString&> &&
             std::is_lvalue_reference_v<std::invoke_result_t<const F&, const QString&>> &&
             std::is_convertible_v<std::invoke_result_t<const F&, const QString&>, const Lignes&>) Autres(F lire)
        : lire_(std::move(lire)) {}

    const Lignes& operator()(const QString& nom) const;
    explicit operator bool() const { return static_cast<bool>(lire_); }

private:
    std::function<const Lignes&(const QString&)> lire_;
};
// (label, value) pairs, the simplest series.
using Couples = std::vector<std::pair<QString, double>>;
// (year, month), month from 1 to 12.
using CleMois = std::pair<int, int>;

// One series: its name (its identity), one value per label, the tone of the theme (empty: the
// tint of its rank).
struct Serie {
    QString nom;
    std::vector<double> valeurs;
    QString ton;
};

// What a chart draws, and the means to go back from a bar to the rows behind it.
struct Donnees {
    QStringList libelles;
    std::vector<Serie> barres;
    std::vector<Serie> courbes;
    QString unite;           // written after each value, with its own leading space
    Classeur classer;        // the category of a row; empty: the chart is not clickable
    Classeur classer_serie;  // the row's own series (never "Autres" for a gathered one)
    QStringList tons;        // one tone per label, for a ring
    QString titre;           // not empty: the chart's title, in words that follow its rows

    // No non-zero value in any series (or no series at all).
    bool vide() const;
    // The first bar series with its labels, for a ring.
    Couples couples() const;
    // Tab-separated columns, as a spreadsheet pastes them.
    QString tsv() const;
};

inline constexpr int MAX_BARRES = 14;
inline constexpr int MAX_COUCHEES = 10;
inline const QString AUTRES = QStringLiteral("Autres");

inline const QStringList MOIS_COURTS = {QStringLiteral("janv."), QStringLiteral("févr."), QStringLiteral("mars"),
                                        QStringLiteral("avr."),  QStringLiteral("mai"),   QStringLiteral("juin"),
                                        QStringLiteral("juil."), QStringLiteral("août"),  QStringLiteral("sept."),
                                        QStringLiteral("oct."),  QStringLiteral("nov."),  QStringLiteral("déc.")};
inline const QStringList JOURS_COURTS = {QStringLiteral("lun."), QStringLiteral("mar."), QStringLiteral("mer."),
                                         QStringLiteral("jeu."), QStringLiteral("ven."), QStringLiteral("sam."),
                                         QStringLiteral("dim.")};
// Lower-case weekday name to its number, Monday 0 to Sunday 6.
extern const QHash<QString, int> JOURS_SEMAINE;
// Statuses of rows that no longer count (cancelled, refunded), compared exactly.
inline const QStringList STATUTS_ANNULES = {QStringLiteral("annulee"), QStringLiteral("annule"),
                                            QStringLiteral("remboursee"), QStringLiteral("rembourse")};
// Status label as shown to the user, to its tone; the one source of a status's colour.
extern const std::vector<std::pair<QString, QString>> TONS_STATUT;

// ---- one-series records and tones ----

Donnees en_donnees(const Couples& couples, const QString& nom = {}, const QString& ton = QStringLiteral("accent"),
                   const QString& unite = {}, const QString& cle = {}, Classeur classer = {});
// The bar series named in `tons` take that tone; the others keep theirs.
Donnees& avec_les_tons(Donnees& donnees, const QHash<QString, QString>& tons);
// Every part of a ring its status tone, or none of them.
Donnees& _tons_des_statuts(Donnees& d);

// ---- readers and calendar windows ----

// The day of a server value on this computer's clock: an instant with an offset is converted to
// local time first; a bare date is itself. None for what does not read.
std::optional<QDate> _date_de(const Json& valeur);
std::optional<QDate> _date_de(const QDate& jour);
std::optional<QDate> _date_de(const QDateTime& instant);
// The number of a value; 0.0 for what does not read (a decimal comma, letters, lists).
double _nombre(const Json& valeur);
// The text of a value for a label: "—" for null and "", else its plain text (12.0, True).
QString _texte(const Json& valeur);
// The rows whose "statut" is not cancelled nor refunded, in their order.
Lignes sans_annules(const Lignes& lignes);
// The last `mois` months (at least one), oldest first, ending with the month of `aujourdhui`.
std::vector<CleMois> _mois_glissants(int mois, const QDate& aujourdhui);
// "sept. 26".
QString libelle_mois(int annee, int mois);
// The Monday of the week of a day.
QDate _lundi(const QDate& jour);

// Totals per label in the order labels were first met.
class Totaux {
public:
    void ajouter(const QString& libelle, double valeur);
    double total(const QString& libelle) const;
    bool contient(const QString& libelle) const { return index_.contains(libelle); }
    const Couples& entrees() const { return entrees_; }
    qsizetype taille() const { return static_cast<qsizetype>(entrees_.size()); }

private:
    Couples entrees_;
    QHash<QString, std::size_t> index_;
};

// The `maximum` largest totals, largest first, equal totals by label in code-point order.
QStringList _garder_les_premiers(const Totaux& totaux, int maximum);
// Running sum from `depart`, one entry per value.
std::vector<double> cumul(const std::vector<double>& valeurs, double depart = 0.0);
// The first open school year, else the one starting last; none without rows.
std::optional<Json> annee_active(const Lignes& annees);

// ---- counts per month, day and weekday ----

// One bar per month of the last `mois` (at most 14), the sum of `cle_valeur` or the count.
Couples par_mois(const Lignes& lignes, const QString& cle_date, const QString& cle_valeur = {}, int mois = 12,
                 std::optional<QDate> aujourdhui = std::nullopt);
// One bar per day of the last `jours` (at most 14), the count of rows.
Couples par_jour(const Lignes& lignes, const QString& cle_date, int jours = 14,
                 std::optional<QDate> aujourdhui = std::nullopt);
// Monday to Saturday, and Sunday when it counts.
Couples par_jour_de_semaine(const Lignes& lignes, const QString& cle_date, const QString& cle_valeur = {});

// ---- stacked series ----

Donnees par_mois_empile(const Lignes& lignes, const QString& cle_date, const QString& cle_serie,
                        const QString& cle_valeur = {}, int mois = 12, std::optional<QDate> aujourdhui = std::nullopt,
                        int series_max = 6);
Donnees par_semaine_empile(const Lignes& lignes, const QString& cle_date, const QString& cle_serie, int semaines = 12,
                           std::optional<QDate> aujourdhui = std::nullopt, const QString& cle_valeur = {});
Donnees par_jour_empile(const Lignes& lignes, const QString& cle_date, const QString& cle_serie, int jours = 14,
                        std::optional<QDate> aujourdhui = std::nullopt, const QString& cle_valeur = {});

// ---- distributions ----

Totaux _totaux(const Lignes& lignes, const QString& cle, const QString& cle_valeur = {});
// The largest labels ("—" for any empty value), equal totals in order of first appearance.
Couples repartition(const Lignes& lignes, const QString& cle, const QString& cle_valeur = {}, int maximum = 8);
// At most `maximum` bars, the smallest labels gathered into a last bar "Autres (N)" unless
// they outweigh the largest.
Donnees repartition_bornee(const Lignes& lignes, const QString& cle, const QString& cle_valeur = {},
                           int maximum = MAX_COUCHEES, const QString& nom = {},
                           const QString& ton = QStringLiteral("accent"), const QString& unite = {});

// A value key summed per label, with the name and tone of its series.
struct CleSomme {
    QString cle;
    QString nom;
    QString ton;
};
Donnees sommes_par(const Lignes& lignes, const QString& cle, const std::vector<CleSomme>& valeurs,
                   int maximum = MAX_BARRES);

// ---- cross table ----

// The sort key of a category, when the caller orders them (a level by its rank).
using Ordre = std::function<double(const QString&)>;
Donnees croise(const Lignes& lignes, const QString& cle, const QString& cle_serie, const QString& cle_valeur = {},
               int maximum = 10, int series_max = 6, Ordre ordre = {});

// ---- marks on 20 ----

// The ten classes of width 2 on 20.
inline const std::vector<double> BORNES_SUR_20 = {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20};
// Counts per class [a, b[, the last one closed: a 20 counts in 18–20. None values are skipped.
Couples histogramme(const std::vector<std::optional<double>>& valeurs,
                    const std::vector<double>& bornes = BORNES_SUR_20);
// A bound in a class label: "2", "1,5".
QString _court(double nombre);
// The label of the class a value falls in, or none: what a click on a bar compares.
std::optional<QString> classe_d_histogramme(std::optional<double> valeur,
                                            const std::vector<double>& bornes = BORNES_SUR_20);
// A mark brought to 20 by its scale; none without a mark, without a scale or with a scale of 0.
std::optional<double> sur_20(const Json& valeur, const Json& bareme);
// The marks of notes on 20, each by the scale of its evaluation; the absent have none.
std::vector<double> notes_sur_20(const Lignes& notes, const Lignes& evaluations);
// Average per group, to two decimals, groups in code-point order.
Couples moyenne_par(const Lignes& lignes, const QString& cle, const QString& cle_valeur, int maximum = MAX_BARRES);
// Share in whole per cent of the values of each group that reach `seuil`.
Couples taux_reussite(const Lignes& lignes, const QString& cle, const QString& cle_valeur, double seuil = 10.0,
                      int maximum = MAX_BARRES);

// ---- arrears ----

struct Tranche {
    int bas;
    std::optional<int> haut;  // inclusive; none for the last band
    QString libelle;
};
extern const std::vector<Tranche> TRANCHES;
// The band of a delay in days; a negative, absent or unreadable delay is in the first.
QString tranche_de(const Json& jours);
// The four bands always, in order: the count of rows or the sum of `cle_valeur`.
Couples par_tranche(const Lignes& lignes, const QString& cle_jours = QStringLiteral("jours_retard"),
                    const QString& cle_valeur = {});
// What remains due per group, never negative for a row, paid-up groups left out, largest first.
Couples reste_par(const Lignes& lignes, const QString& cle, const QStringList& cles_attendu, const QString& cle_paye,
                  int maximum = MAX_BARRES);

// ---- receipts, expenses and budgets ----

struct RecettesDepenses {
    QString libelle;
    double recettes = 0;
    double depenses = 0;
};
// Per month of the window, the receipts and the expenses of the accounting vouchers.
std::vector<RecettesDepenses> recettes_depenses(const Lignes& lignes, int mois = 12,
                                                std::optional<QDate> aujourdhui = std::nullopt);
// The same as two bar series, with the balance since the start of the window as a curve.
Donnees solde_cumule(const Lignes& pieces, int mois = 12, std::optional<QDate> aujourdhui = std::nullopt);
// Planned beside spent, per category: the ten largest planned.
Donnees budget_realise(const Lignes& parts, const QString& cle = QStringLiteral("categorie_nom"),
                       const QString& cle_prevu = QStringLiteral("montant_prevu"),
                       const QString& cle_consomme = QStringLiteral("montant_consomme"));
// ("Consommé", consumed), ("Reste", what remains, never negative).
Couples consomme_reste(const Lignes& budgets, const QString& cle_prevu = QStringLiteral("budget_prevu"),
                       const QString& cle_consomme = QStringLiteral("montant_consomme"));

// ---- series by year and month fields ----

// Rows whose period is a year field and a month field (payslips): a window ending at the latest
// month present, one series per summed key.
Donnees par_annee_mois(const Lignes& lignes, const std::vector<CleSomme>& valeurs,
                       const std::vector<CleSomme>& courbes = {}, int mois = 12,
                       std::optional<QDate> aujourdhui = std::nullopt,
                       const QString& cle_annee = QStringLiteral("annee"),
                       const QString& cle_mois = QStringLiteral("mois"));

// ---- ledger series ----

// First character of an account number to its class label.
extern const std::vector<std::pair<QString, QString>> CLASSES_COMPTABLES;
// "5 · Trésorerie" for 571, "—" for a number without class.
QString classe_du_compte(const Json& numero);
// Each line (an object) of each posted entry, with its entry, in order.
void _lignes_d_ecriture(const Lignes& ecritures,
                        const std::function<void(const Json& ecriture, const Json& ligne)>& faire);
// Debit minus credit per class of accounts, classes in label order, "—" last.
Couples soldes_par_classe(const Lignes& ecritures);
// Inflows and outflows of the treasury accounts per month, and the balance counted from
// everything before the window.
Donnees tresorerie_cumulee(const Lignes& ecritures, int mois = 12, std::optional<QDate> aujourdhui = std::nullopt,
                           const QString& prefixe = QStringLiteral("5"));
// The balance after each day with movements ("05/09/26"), the last `maximum` days.
Couples solde_progressif(const Lignes& lignes, const QString& cle_date = QStringLiteral("date"),
                         const QString& cle_debit = QStringLiteral("debit"),
                         const QString& cle_credit = QStringLiteral("credit"), int maximum = 60);

// ---- collection schedule ----

// (month, civil year).
using MoisFacture = std::pair<int, int>;
// The billed months of a school year, its start month to its end month.
std::vector<MoisFacture> mois_de_scolarite(const Json& annee);

// What a validated enrolment row has left to pay, never below zero: its registration fee and the
// months of its pupil's stay (`mois`, its year's billed months: at his class's fee from a change
// of class, none after he left; none given: the whole schooling less its discount), less what was
// paid on it (`montant_paye`). A pupil who paid too much lowers no one's debt.
long long reste_de_l_inscription(const Json& inscription, const std::vector<MoisFacture>& mois);
// What that enrolment bills (its registration fee and the months of the stay, as above), whatever
// was paid; and what was paid on it beyond that, never below zero: its family's credit there.
long long du_de_l_inscription(const Json& inscription, const std::vector<MoisFacture>& mois);
long long credit_de_l_inscription(const Json& inscription, const std::vector<MoisFacture>& mois);

struct Echeance {
    QString libelle;  // "Inscription", or the month's label
    double attendu = 0;
    double encaisse = 0;
    long long taux = 0;  // per cent, not bounded
    bool echu = false;
};
// Registration fees, then each billed month: expected, and what the payments cover of it once
// applied to each enrolment's instalments by the cash desk's rule; rate, due.
std::vector<Echeance> recouvrement_par_mois(const Lignes& inscriptions, const Lignes& encaissements, const Json& annee,
                                            std::optional<QDate> aujourdhui = std::nullopt);

// ---- planned and done teaching hours ----

// The length of a weekly slot in hours, never negative; 0 when a time does not read.
double _heures_du_creneau(const Json& creneau);
// Every day some leave covers.
QSet<QDate> _jours_de_conge(const Lignes& conges);
// Per week, the hours the timetable planned on the days that have come (outside leave, inside
// the year) beside the hours of finished or validated lessons.
Donnees heures_prevues_faites(const Lignes& creneaux, const Lignes& seances, const Lignes& conges = {},
                              const Json& annee = Json(), int semaines = 12,
                              std::optional<QDate> aujourdhui = std::nullopt);

// ---- the catalogue's money series ----

// Each takes the rows the table shows, the reader of other resources, whether those rows are the
// whole resource, and the day of reference (none: today); none reads anything else.

// The last 12 months stacked by payment mode (the 5 largest and "Autres" beyond 6 modes).
Donnees encaissements_par_mois_et_mode(const Lignes& lignes, const Autres& autres = {}, bool tout = true,
                                       std::optional<QDate> aujourdhui = std::nullopt);
// Expected and received, the registration then each billed month of the open school year.
Donnees recouvrement_de_l_annee(const Lignes& lignes, const Autres& autres = {}, bool tout = true,
                                std::optional<QDate> aujourdhui = std::nullopt);
Donnees encaissements_par_classe(const Lignes& lignes, const Autres& autres = {}, bool tout = true,
                                 std::optional<QDate> aujourdhui = std::nullopt);
Donnees pieces_solde_cumule(const Lignes& lignes, const Autres& autres = {}, bool tout = true,
                            std::optional<QDate> aujourdhui = std::nullopt);
Donnees pieces_depenses_par_categorie(const Lignes& lignes, const Autres& autres = {}, bool tout = true,
                                      std::optional<QDate> aujourdhui = std::nullopt);
Donnees budgets_par_annee(const Lignes& lignes, const Autres& autres = {}, bool tout = true,
                          std::optional<QDate> aujourdhui = std::nullopt);
Donnees budgets_par_categorie(const Lignes& lignes, const Autres& autres = {}, bool tout = true,
                              std::optional<QDate> aujourdhui = std::nullopt);
// Consumed and what remains of the budgets, or of the budget parts, shown.
Donnees budgets_consomme(const Lignes& lignes, const Autres& autres = {}, bool tout = true,
                         std::optional<QDate> aujourdhui = std::nullopt);
Donnees paie_par_mois(const Lignes& lignes, const Autres& autres = {}, bool tout = true,
                      std::optional<QDate> aujourdhui = std::nullopt);
Donnees ventes_par_mois(const Lignes& lignes, const Autres& autres = {}, bool tout = true,
                        std::optional<QDate> aujourdhui = std::nullopt);
Donnees ventes_par_produit(const Lignes& lignes, const Autres& autres = {}, bool tout = true,
                           std::optional<QDate> aujourdhui = std::nullopt);

// ---- the catalogue's pupil and enrolment series ----

// Pupils per class level (in the levels' order, read through `autres`), stacked by sex.
Donnees eleves_par_niveau_et_sexe(const Lignes& lignes, const Autres& autres = {}, bool tout = true,
                                  std::optional<QDate> aujourdhui = std::nullopt);
Donnees eleves_par_classe(const Lignes& lignes, const Autres& autres = {}, bool tout = true,
                          std::optional<QDate> aujourdhui = std::nullopt);
Donnees inscriptions_par_classe_et_type(const Lignes& lignes, const Autres& autres = {}, bool tout = true,
                                        std::optional<QDate> aujourdhui = std::nullopt);
// What remains to pay on the validated enrolments, per class, by the stay rule: each enrolment's
// registration fee and the months its pupil owes (`autres` gives the school years), less what it
// was paid, never below zero.
Donnees inscriptions_reste_par_classe(const Lignes& lignes, const Autres& autres = {}, bool tout = true,
                                      std::optional<QDate> aujourdhui = std::nullopt);
// Headcount beside capacity of the fullest classes.
Donnees classes_remplissage(const Lignes& lignes, const Autres& autres = {}, bool tout = true,
                            std::optional<QDate> aujourdhui = std::nullopt);

// ---- pupil record, class payments and year transition ----

// Whole percentages summing to exactly 100 (largest remainders, as computed in double precision,
// equal remainders to the lower position); zeros when the counts add up to nothing.
std::vector<int> pour_cent_entiers(const std::vector<double>& comptes);

// One month of one pupil in the class payments grid, as the server computed it.
struct MoisDeClasse {
    QString etat;  // "soldee", "partielle", "retard", "a_venir"
    double du = 0;
    double verse = 0;
};
// Per due month that a pupil reaches: the shares of paid-up, partly paid and late pupils, and the
// month's collection rate, all in per cent.
Donnees paiements_de_la_classe(const std::vector<std::pair<QString, bool>>& colonnes,
                               const std::vector<std::vector<MoisDeClasse>>& eleves);
// The same from the record the class payments tab holds: its (label, due) columns and its pupils,
// each with its `mois` (`etat`, `du`, `verse`).
template <class Colonnes, class Eleves> Donnees paiements_de_la_classe(const Colonnes& colonnes, const Eleves& eleves) {
    std::vector<std::pair<QString, bool>> c;
    for (const auto& [libelle, echu] : colonnes) c.emplace_back(libelle, static_cast<bool>(echu));
    std::vector<std::vector<MoisDeClasse>> e;
    for (const auto& eleve : eleves) {
        auto& mois = e.emplace_back();
        for (const auto& m : eleve.mois)
            mois.push_back(MoisDeClasse{m.etat, static_cast<double>(m.du), static_cast<double>(m.verse)});
    }
    return paiements_de_la_classe(c, e);
}

// The pupil's schedule as the server sent it: due beside paid, instalment by instalment.
Donnees echeancier_de_la_fiche(const Lignes& echeances);
// The same rebuilt from the mirror for one enrolment: registration fees, then each billed month
// with what its payments cover of it.
Donnees echeancier_depuis_le_miroir(const Json& inscription, const Lignes& versements, const Json& annee,
                                    std::optional<QDate> aujourdhui = std::nullopt);
// The pupil's general average on 20, period after period ("T1 25-26"): the term's average of the
// record and the report cards (regles/moyenne_generale), the class's formula read through `lire`
// (without it, the plain mean) and the subjects' weights from the rows of `matieres-niveau`
// (without them, 1 each).
// A term the pupil holds a stopped card of (`bulletins`, his rows of `bulletins`) reads on the card:
// its average on its own scale (`bareme`, else its class's), whatever moved since; a card of
// another school of the group, of a term not among `periodes`, is drawn at the term of `periodes`
// its term falls to (the last one begun by its last day, its row read through `lire`), unless he
// holds one of that term itself. Another term
// is computed in the class of his last evaluation of the term, the class he ends it in, unless
// that class's cards of the term are stopped (`cartes_des_classes`, any pupil's cards of the
// classes he was in): a pupil the stop gave no card has no point for that term.
Donnees moyennes_par_periode(const Lignes& notes, const Lignes& evaluations, const Lignes& periodes,
                             const moyenne_generale::Lecteur& lire = {}, const Lignes& matieres_niveau = {},
                             const Lignes& bulletins = {}, const Lignes& cartes_des_classes = {});
// The typed marks of one assessment in ten classes over its own scale (20 when it is 0 or does
// not read); empty, unreadable and out-of-scale marks are not counted.
Donnees histogramme_d_une_evaluation(const QStringList& valeurs, double bareme = 20);
// The pupils of a year transition: admitted, repeating, already enrolled, without class.
Donnees decisions_de_passage(const Lignes& lignes);

// ---- ledger, unpaid fees, budget parts and the head's dashboard ----

// The entries whose day lies within both bounds (included); an undated one only when both are open.
Lignes ecritures_de_la_periode(const Lignes& ecritures, std::optional<QDate> debut, std::optional<QDate> fin);
// The balance of each class of accounts 1 to 8 present, debit minus credit, series "Solde".
Donnees livre_soldes_par_classe(const Lignes& ecritures);
// The treasury of the twelve months ending with the period's last day, or the reference day when
// earlier.
Donnees livre_tresorerie(const Lignes& ecritures, std::optional<QDate> fin = std::nullopt,
                         std::optional<QDate> aujourdhui = std::nullopt);
// An account's balance after its last movement of each day ("05/09/26"), the last `maximum` days.
Couples solde_du_fil(const std::vector<::grand_livre::Mouvement>& fil, int maximum = 60);

// What each class owes (ten bars at most, the smallest gathered into "Autres (N)"), over unpaid
// rows with `classe` and `montant`.
Donnees impayes_par_classe(const Lignes& lignes);
// What is owed per age band of the debt, the four bands always, over rows with `jours_retard`.
Donnees impayes_par_tranche(const Lignes& lignes);
// The budget parts of the open school year (else of the one starting last), in their order.
Lignes parts_de_l_annee(const Lignes& parts, const Lignes& budgets, const Lignes& annees);

// The lessons of the last week that has one up to the reference day, per status, with the week's
// name ("Cette semaine", "Semaine du 15/09"); ("", no label) without such a lesson.
std::pair<QString, Donnees> seances_de_la_semaine(const Lignes& seances,
                                                  std::optional<QDate> aujourdhui = std::nullopt);
// Each class's weighted average on 20 over the last started period that has assessments, with the
// period's name; ("", no label) without such a period. A class whose cards of that period are
// stopped (`bulletins`, rows of `bulletins`) reads its cards' class mean, as they print it.
std::pair<QString, Donnees> moyennes_de_la_derniere_periode(const Lignes& notes, const Lignes& evaluations,
                                                            const Lignes& periodes,
                                                            std::optional<QDate> aujourdhui = std::nullopt,
                                                            const Lignes& bulletins = {});

// ---- series by name ----

// A series of the screens: the rows to count, the reading of another resource's rows, whether
// the rows are all the resource's rows, the day of reference (none: today). It may throw; none
// or an empty record means nothing to show.
using FonctionSerie = std::function<std::optional<Donnees>(const Lignes& lignes, const Autres& autres, bool tout,
                                                           std::optional<QDate> aujourdhui)>;
// Lays a series over the one of that name (the product's own stays underneath); an empty function
// leaves that name without a series. Window thread.
void enregistrer_serie(const QString& nom, FonctionSerie fonction);
// Takes back what `enregistrer_serie` laid over that name: the product's own series again.
void retablir_serie(const QString& nom);
// Whether the product itself ships a series of that name.
bool serie_integree(const QString& nom);
// The series of that name, none when no series has that name.
const FonctionSerie* serie_nommee(const QString& nom);

}  // namespace series
