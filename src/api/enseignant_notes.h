// The teacher's marks and pay: the grading periods of a class, the subjects he marks there, the
// class averages with the formula the server applied, the evaluations and their mark tables, the
// creation of an evaluation (online only), the month's hours recap and the closed payslips.
// Every read goes through `_lire`; every filter is written into the path, percent-encoded, so that
// each exact path is one read-cache entry and can be read again offline.
#pragma once

#include "api/enseignant.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace attente {
class FileDattente;
}

namespace api::enseignant {

// --- Periods, subjects, averages ---------------------------------------------------------------

struct Periode {
    QString identifiant{};
    QString nom{};
    long long ordre = 0;
    bool active = false;       // "est_active": any value that is not empty
    bool verrouillee = false;  // any value that is not empty
    static Periode depuis(const Json& source);
    bool operator==(const Periode&) const = default;
};

struct Matiere {
    QString identifiant{};
    QString nom{};
    QString code{};
    static Matiere depuis(const Json& source);
    bool operator==(const Matiere&) const = default;
};

// A mark or an average: a JSON number, true/false, or a text written with a decimal point (sign,
// fraction and exponent allowed, blanks around); anything else, "12,5" included, is no value.
std::optional<double> note(const Json& source, std::string_view cle);

struct LigneMoyenne {
    QString eleve{};
    QString nom_complet{};
    QString matricule{};
    std::optional<double> controle_continu{};
    std::optional<double> epreuve{};
    std::optional<double> moyenne{};
    static LigneMoyenne depuis(const Json& source);
    bool operator==(const LigneMoyenne&) const = default;
};

struct Moyennes {
    Matiere matiere{};
    Periode periode{};
    double bareme = 20.0;  // an empty or unreadable scale reads 20.0
    QString calcul{};      // "calcul_moyenne": the formula in the server's words
    QList<LigneMoyenne> lignes{};
    // ValeurRefusee when the answer, "matiere" or "periode" is neither empty nor an object, or
    // "eleves" is true or a non-zero number.
    static Moyennes depuis(const Json& source);
    bool operator==(const Moyennes&) const = default;
};

// "/classes/<class>/matieres/": the subjects this teacher marks in the class.
QString chemin_matieres(const QString& classe);
// "/periodes/?classe=<class>".
QString chemin_periodes(const QString& classe);
// "/classes/<class>/moyennes/?matiere=<subject>", then "&periode=<period>" when one is named.
QString chemin_moyennes(const QString& classe, const QString& matiere, const QString& periode = {});

std::pair<QList<Matiere>, Provenance> matieres_de(api::client::ClientApi& client, const Classe& classe,
                                                  cache::Cache* cache = nullptr);
std::pair<QList<Periode>, Provenance> periodes_de(api::client::ClientApi& client, const Classe& classe,
                                                  cache::Cache* cache = nullptr);
// Without a period (or one without identifier) the server chooses it and the record says which.
std::pair<Moyennes, Provenance> moyennes_de(api::client::ClientApi& client, const Classe& classe,
                                            const Matiere& matiere,
                                            const std::optional<Periode>& periode = std::nullopt,
                                            cache::Cache* cache = nullptr);

// --- Evaluations and mark tables ---------------------------------------------------------------

struct Evaluation {
    QString identifiant{};
    QString titre{};
    QString type_eval = QStringLiteral("devoir");
    QString type_libelle{};
    QString date{};
    double bareme = 20.0;
    double coefficient = 1.0;
    QString statut = QStringLiteral("brouillon");
    QString statut_libelle{};
    long long nb_saisies = 0;
    bool modifiable = false;
    static Evaluation depuis(const Json& source);
    bool operator==(const Evaluation&) const = default;
};

struct LigneSaisie {
    QString eleve{};
    QString nom_complet{};
    QString matricule{};
    QString valeur{};  // the mark as text, never a number; "" is no mark
    bool absent = false;
    QString appreciation{};
    // A mark typed in the class while his stay was elsewhere that day (a move recorded later and
    // dated before it): kept and shown, counted nowhere, not typed over ("hors_sejour").
    bool hors_sejour = false;
    static LigneSaisie depuis(const Json& source);
    // What the server takes: "eleve", "valeur" (null when absent or blank, else the text as it
    // is), "absent", "appreciation".
    Json corps() const;
    // The same, with under "avant" the state it replaces (`remplacee`'s "valeur", "absent" and
    // "appreciation" as `corps` writes them): the server writes it only over that state.
    Json corps(const LigneSaisie& remplacee) const;
    // The six fields under their own names (and `hors_sejour` when set): the stored form that
    // `depuis` reads back.
    Json ecrite() const;
    // Whether both lines say the same of the pupil: the same absence, the same appreciation and,
    // unless absent, the same mark (blank is none; « 12.5 » is « 12.50 »).
    bool meme_saisie(const LigneSaisie& autre) const;
    bool operator==(const LigneSaisie&) const = default;
};

// A mark the server did not replace because it had changed elsewhere since it was read: the
// pupil, what the server holds now and what this workstation sent.
struct ConflitNote {
    QString eleve{};
    QString nom_complet{};
    LigneSaisie serveur{};
    LigneSaisie poste{};
    // The "conflits" object of a conflict answer (pupil -> {"nom_complet", "serveur", "envoyee"}),
    // in its order; none for anything else.
    static QList<ConflitNote> depuis(const Json& reponse);
    bool operator==(const ConflitNote&) const = default;
};

struct TableauSaisie {
    Evaluation evaluation{};
    QList<LigneSaisie> lignes{};
    // ValeurRefusee when "evaluation" is neither empty nor an object, or "lignes" is true or a
    // non-zero number.
    static TableauSaisie depuis(const Json& source);
    bool operator==(const TableauSaisie&) const = default;
};

// "/evaluations/?classe=<class>&matiere=<subject>&periode=<period>".
QString chemin_evaluations(const QString& classe, const QString& matiere, const QString& periode);
// "/evaluations/<evaluation>/notes/".
QString chemin_du_tableau(const QString& evaluation);

// Every page of the list, in the server's order.
std::pair<QList<Evaluation>, Provenance> evaluations_de(api::client::ClientApi& client, const Classe& classe,
                                                        const Matiere& matiere, const Periode& periode,
                                                        cache::Cache* cache = nullptr);
// ValeurRefusee for an answer that is neither empty nor an object.
std::pair<TableauSaisie, Provenance> tableau_de(api::client::ClientApi& client, const QString& evaluation,
                                                cache::Cache* cache = nullptr);

// A new client reference (a version 4 UUID, 36 characters).
QString nouvelle_reference();

// The body of the creation of an evaluation, as `creer_evaluation` sends it to
// CHEMIN_DES_EVALUATIONS (`reference` must not be empty).
inline const QString CHEMIN_DES_EVALUATIONS = QStringLiteral("/evaluations/");
Json corps_de_l_evaluation(const Classe& classe, const Matiere& matiere, const Periode& periode, const QString& titre,
                           const QString& type_eval, const std::optional<QString>& date, const QString& bareme,
                           const QString& coefficient, const QString& reference);

// The same creation, of a body `corps_de_l_evaluation` made.
Evaluation creer_evaluation(api::client::ClientApi& client, const Json& corps);
// A creation whose answer was cut (Coupure) kept in the account's queue under its reference, not
// tried again now: its replay is answered with what the server made, once.
void garder_la_creation(api::client::ClientApi* client, attente::FileDattente& file, const Json& corps,
                        const QString& titre);

// Straight to the server (POST /evaluations/), never queued nor stored: HorsLigne without answer,
// ErreurApi on a refusal. `reference` is the creation's client reference (one drawn when empty):
// a page that retries after a lost answer passes the same one, and the server creates it once.
Evaluation creer_evaluation(api::client::ClientApi& client, const Classe& classe, const Matiere& matiere,
                            const Periode& periode, const QString& titre, const QString& type_eval,
                            const std::optional<QString>& date, const QString& bareme, const QString& coefficient,
                            const QString& reference = {});

// --- Hours recap and payslips ------------------------------------------------------------------

// An estimate from the validated hours; pay is closed by the back office.
struct RecapHeures {
    long long annee = 0;
    long long mois = 0;
    double heures_validees = 0.0;
    long long taux_horaire = 0;
    long long montant_estime = 0;
    QString type_contrat{};
    Json par_statut = Json::object();  // taken whole when it is an object
    // ValeurRefusee for an answer that is neither empty nor an object.
    static RecapHeures depuis(const Json& source);
    bool operator==(const RecapHeures&) const = default;
};

// "/recap-heures/", with "?annee=<year>&mois=<month>" when both are non-zero.
QString chemin_recap(long long annee = 0, long long mois = 0);

std::pair<RecapHeures, Provenance> recap_heures(api::client::ClientApi& client, long long annee = 0, long long mois = 0,
                                                cache::Cache* cache = nullptr);
// Every payslip of every page, each the server's object untouched.
std::pair<QList<Json>, Provenance> fiches_paie(api::client::ClientApi& client, cache::Cache* cache = nullptr);

}  // namespace api::enseignant
