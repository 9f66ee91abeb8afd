// The figures behind every chart, counted here and only here: rows of the mirror, exactly as
// the API served them, turned into labels and series. No GUI, no state; a missing key or an
// unreadable date or number counts for nothing, so a chart is approximate rather than absent.
#pragma once

#include "json.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace series {

using Lignes = std::vector<Json>;
// The label under which a row counts, or none.
using Classeur = std::function<std::optional<QString>(const Json&)>;
// The rows of another resource, by its name: how a ready-made series reads beyond its own.
using Autres = std::function<Lignes(const QString&)>;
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

inline const QStringList MOIS_COURTS = {
    QStringLiteral("janv."), QStringLiteral("févr."), QStringLiteral("mars"), QStringLiteral("avr."),
    QStringLiteral("mai"),   QStringLiteral("juin"),  QStringLiteral("juil."), QStringLiteral("août"),
    QStringLiteral("sept."), QStringLiteral("oct."),  QStringLiteral("nov."), QStringLiteral("déc.")};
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

}  // namespace series
