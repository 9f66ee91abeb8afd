// The school year being viewed. A year belongs to one school, but the user chooses a LABEL once
// ("2024-2025") and it stands for every row of that label in the schools viewed. The workspace
// puts the chosen year on the API client (`ClientApi::annee`); everything that depends on it —
// the mirror's year filter, a screen's request, the `annee` query of online reads, the charts'
// reference day, the refusal to write in a closed year — asks this module, never the picker.
#pragma once

#include "socle/horloge.h"
#include "socle/json.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace api::client {
class ClientApi;
}

namespace annees {

// One label and what it designates in the schools viewed. A value: two records with the same
// fields are the same record, and a record can serve as a key.
struct AnneeRegardee {
    QString libelle{};
    QStringList ids{};                                     // every row of the label, in arrival order
    std::vector<std::pair<QString, QString>> par_ecole{};  // (school, year identifier), same order
    bool active = false;                                   // the open year of at least one school
    bool cloturee = false;                                 // closed in every school that has it
    bool a_venir = false;                                  // open nowhere, and every row still to come
    QString debut{};                                       // the latest start date of its rows, as text

    // A past year one re-reads: neither the open one nor the one being prepared.
    bool archive() const { return !active && !a_venir; }
    // What the archive banner writes ("Année 2023-2024 — archive").
    QString etiquette() const;
    // What the status bar and the picker write ("2023-2024 (archive)").
    QString libelle_court() const;
    // The identifier of this year in the school `ecole`; "" when the label has no row there.
    QString id_de(const QString& ecole) const;

    bool operator==(const AnneeRegardee&) const = default;
};

size_t qHash(const AnneeRegardee& annee, size_t graine = 0) noexcept;

// The resources whose records a closed year freezes, as the school's server does: the year's
// classes, enrolments, pupils' classes, terms, cards, marks, absences, lessons, timetable,
// assignments, payments, payslips, sales and accounts offer no writing gesture while that year is
// viewed.
inline const QSet<QString> FIGEES_A_LA_CLOTURE = {QStringLiteral("notes"),
                                                  QStringLiteral("evaluations"),
                                                  QStringLiteral("absences"),
                                                  QStringLiteral("justificatifs-absence"),
                                                  QStringLiteral("encaissements"),
                                                  QStringLiteral("fiches-paie"),
                                                  QStringLiteral("classes"),
                                                  QStringLiteral("inscriptions"),
                                                  QStringLiteral("eleves"),
                                                  QStringLiteral("periodes"),
                                                  QStringLiteral("bulletins"),
                                                  QStringLiteral("devoirs"),
                                                  QStringLiteral("creneaux"),
                                                  QStringLiteral("affectations-enseignant"),
                                                  QStringLiteral("conges"),
                                                  QStringLiteral("ventes"),
                                                  QStringLiteral("pieces-comptables"),
                                                  QStringLiteral("ecritures"),
                                                  QStringLiteral("budgets"),
                                                  QStringLiteral("budgets-categorie")};

// The years that can be chosen among rows of `annees-scolaires`, one per label, newest first
// (latest start, then the greater label). With `ecole` given, rows of other schools are left out
// (rows that name no school stay). Entries that are not objects, or lack `id` or `libelle`, are
// passed over. `horloge` gives today's local date, read once.
std::vector<AnneeRegardee> regardables(const std::vector<Json>& lignes, const QString& ecole = {},
                                       const horloge::Horloge& horloge = horloge::systeme());

// The year viewed when none was chosen: among the open labels, the one open in the most schools
// (counted over every row of `lignes`), then the latest start; with no open label, the most
// recent one that has started; with only years to come, the first. None for no choice.
std::optional<AnneeRegardee> par_defaut(const std::vector<AnneeRegardee>& choix, const std::vector<Json>& lignes = {});

// The choice whose label is exactly `libelle`; none for an empty label.
std::optional<AnneeRegardee> trouver(const std::vector<AnneeRegardee>& choix, const QString& libelle);

// ---- The viewed year in reads and writes ----------------------------------------------------

// The year on the client, or none (no year filter).
std::optional<AnneeRegardee> regardee(const api::client::ClientApi& client);

// The identifiers to hand the mirror's list, count and sum as `annees`; none: every year.
std::optional<QStringList> ids(const api::client::ClientApi& client);

// What a screen's request keeps of the viewed year: its label, "" when none is viewed.
QString empreinte(const api::client::ClientApi& client);

// The query of a year-scoped online read: {"annee": id} for a year other than the open one in
// the school viewed; {} for the open year, over the whole perimeter, or when the label has no
// row in the school.
Json parametre(const api::client::ClientApi& client);

// Among rows of `annees-scolaires`, those of the viewed year (every object row when no year is
// chosen, or when none of them matches).
std::vector<Json> lignes_regardees(const api::client::ClientApi& client, const std::vector<Json>& lignes);

// The day the charts count from: none for no year or the open year; otherwise the earlier of the
// latest end date of the viewed year's rows and today (none when no end date reads).
std::optional<QDate> jour_de_reference(const api::client::ClientApi& client, const std::vector<Json>& lignes,
                                       const horloge::Horloge& horloge = horloge::systeme());

// Why the viewed year is not written to ("Année 2023-2024 clôturée : lecture seule"), or "".
QString lecture_seule(const api::client::ClientApi& client);

// The school and year label remembered for the account key `compte` in the configuration's
// `regards`; both empty when nothing usable is remembered.
std::pair<QString, QString> retenu(const Json& regards, const QString& compte);

// The rules of truth and text these rows follow: true for true, a non-zero number, a non-empty
// text, array or object; the text of a true value (a number in decimal), "" for a false one.
bool vrai(const Json& valeur);
QString texte(const Json& valeur);

}  // namespace annees
