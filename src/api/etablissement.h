// The school-office reads: the views of the trades other than teaching (cash desk, registrar,
// family counter, head of school). Each reader asks one endpoint through the teacher API's read
// road (`_lire`: the server first, the read cache only when no answer came), turns the answer into
// immutable records at once and returns them with the answer's `Provenance`. No reader checks a
// right: a refusal of the server reaches the caller unchanged and is never hidden by a kept answer.
#pragma once

#include "api/enseignant.h"
#include "regles/compta/projection.h"
#include "socle/json.h"
#include "stockage/cache.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace api::client {
class ClientApi;
}

namespace api::etablissement {

using api::enseignant::_entier;
using api::enseignant::_texte;
using api::enseignant::Parametres;
using api::enseignant::Provenance;

// --- Value readers -----------------------------------------------------------------------------

// The objects of a list under `cle`, in order (other elements dropped); nothing for any other value.
std::vector<Json> _liste(const Json& charge, std::string_view cle);
// A JSON integer as it is; none for anything else (12.0, "12", null, a missing key...).
std::optional<long long> _entier_ou_rien(const Json& charge, std::string_view cle);
// An amount in whole units: a JSON integer exact, a real or a decimal text rounded half to even;
// none for a missing key, null, a boolean, a text that is no number, a list or an object.
std::optional<long long> _montant(const Json& charge, std::string_view cle);
// True unless missing, false, null, zero, "", [] or {}.
bool _booleen(const Json& charge, std::string_view cle);
// The records built by `construire` from the objects of the list under `cle`, in order.
template <typename T, typename F> QList<T> _lignes_de(const Json& charge, std::string_view cle, F&& construire) {
    QList<T> lignes;
    for (const Json& objet : _liste(charge, cle)) lignes.append(construire(objet));
    return lignes;
}

// One chart series: (label, value) points in the server's order.
using Serie = QList<std::pair<QString, double>>;
// The series `cle` of a `graphiques` object: none when `graphiques` is not an object or holds no
// list there; points not objects, or whose value is no number, skipped; an empty value counts 0.
std::optional<Serie> _serie(const Json& graphiques, std::string_view cle);

// --- Cash desk ---------------------------------------------------------------------------------

// One payment received.
struct Encaissement {
    QString identifiant{};
    QString numero_recu{};
    long long montant = 0;
    QString eleve{};
    QString classe{};
    QString type_paiement{};  // the server's label
    QString mode_paiement{};  // the server's label
    QString statut{};         // the code: "paye", "annule", "rembourse"
    QString statut_libelle{};
    QString reference{};
    static Encaissement depuis(const Json& charge);
    bool operator==(const Encaissement&) const = default;
};

// One overdue instalment, and what it takes to settle it.
struct Impaye {
    QString eleve{};
    QString classe{};
    QString libelle{};
    QString date_limite{};
    long long montant = 0;  // still due; a decimal text or a real rounded half to even
    long long jours_retard = 0;
    QString inscription{};
    QString type_paiement{};  // the code: "mensualite", "inscription"
    long long mois = 0;       // 1 to 12; 0 for the registration fee
    long long annee = 0;
    static Impaye depuis(const Json& charge);
    // A payment can be recorded against it here: enrolment, type and year known (the month may be 0).
    bool soldable() const { return !inscription.isEmpty() && !type_paiement.isEmpty() && annee != 0; }
    bool operator==(const Impaye&) const = default;
};

// What the closed years of the scope's schools are still owed, said beside the open year's list:
// the year's name, its overdue instalments and their total due (the years of one name gathered).
struct ArrieresClos {
    QString annee{};
    long long total = 0;
    long long total_du = 0;
    bool operator==(const ArrieresClos&) const = default;
};

// The overdue instalments received (the oldest, when the server bounds its answer), with the
// server's count and total due over all of them.
struct Recouvrement {
    QList<Impaye> lignes{};
    long long total = 0;
    long long total_du = 0;
    // Every instalment due, listed or not, gathered by class and age band (a row per pair:
    // `classe`, `jours_retard` the band's first day, `montant` their sum); empty from a server
    // that does not send them.
    QList<Impaye> repartition{};
    QList<ArrieresClos> arrieres{};
    bool operator==(const Recouvrement&) const = default;
};

// The year's collection summary.
struct Finances {
    QString ecole{};
    long long inscriptions = 0;
    long long total_du = 0;
    long long total_paye = 0;
    long long reste_a_recouvrer = 0;
    long long taux_recouvrement = 0;
    long long encaissements_valides = 0;
    // Paid beyond what the enrolments owe (each never below zero): total_du - total_paye equals
    // reste_a_recouvrer - credit.
    long long credit = 0;
    // The settled payments of cancelled enrolments: money to give back.
    long long a_rembourser = 0;
    static Finances depuis(const Json& charge);
    bool operator==(const Finances&) const = default;
};

std::pair<QList<Encaissement>, Provenance> encaissements(api::client::ClientApi& client, cache::Cache* cache = nullptr);
std::pair<Recouvrement, Provenance> impayes(api::client::ClientApi& client, cache::Cache* cache = nullptr);
std::pair<Finances, Provenance> finances(api::client::ClientApi& client, cache::Cache* cache = nullptr);

// --- Scope lists -------------------------------------------------------------------------------

// The records of a bounded list, the server's count of every match, and where they came from.
template <typename T> using Liste = std::tuple<QList<T>, long long, Provenance>;

// The separator of a name and its class or school: " · ".
inline const QString SEPARATEUR = QStringLiteral(" \u00B7 ");

struct EleveInscrit {
    QString identifiant{};
    QString nom_complet{};
    QString matricule{};
    QString classe{};
    QString statut{};
    long long reste_a_payer = 0;
    bool operator==(const EleveInscrit&) const = default;
};

// What fills a class menu: an identifier and a name, with the school's name over a whole scope.
struct ClasseBreve {
    QString identifiant{};
    QString nom{};
    QString ecole{};
    // The name alone, or the name, " · " and the school when the school is known.
    QString libelle() const;
    bool operator==(const ClasseBreve&) const = default;
};

struct Tuteur {
    QString identifiant{};
    QString nom_complet{};
    QString telephone{};
    QString lien{};
    QString quartier{};
    QStringList enfants{};  // "name · class" each, the separator written even without class
    bool operator==(const Tuteur&) const = default;
};

struct EcoleDuPerimetre {
    QString identifiant{};
    QString nom{};
    QString sigle{};
    QString ville{};
    QString quartier{};
    QString telephone{};
    QString directeur{};
    long long eleves = 0;
    long long classes = 0;
    long long enseignants = 0;
    bool operator==(const EcoleDuPerimetre&) const = default;
};

struct EnseignantDuPerimetre {
    QString identifiant{};
    QString nom_complet{};
    QString fonction{};
    QString type_contrat{};
    QString contrat{};
    QString telephone{};
    long long classes = 0;
    QString matieres{};
    bool operator==(const EnseignantDuPerimetre&) const = default;
};

// `params` (a search `q`, a class `classe`) go to the server as they are; a filtered answer is
// never kept nor served from the cache. An empty mapping is an unfiltered read.
Liste<EleveInscrit> eleves(api::client::ClientApi& client, cache::Cache* cache = nullptr,
                           const std::optional<Parametres>& params = std::nullopt);
Liste<Tuteur> parents(api::client::ClientApi& client, cache::Cache* cache = nullptr,
                      const std::optional<Parametres>& params = std::nullopt);
// Served from revision 11; an older instance answers 404, which reaches the caller.
Liste<ClasseBreve> classes_etablissement(api::client::ClientApi& client, cache::Cache* cache = nullptr);
Liste<EcoleDuPerimetre> ecoles(api::client::ClientApi& client, cache::Cache* cache = nullptr);
Liste<EnseignantDuPerimetre> enseignants(api::client::ClientApi& client, cache::Cache* cache = nullptr,
                                         const std::optional<Parametres>& params = std::nullopt);

// --- Head's figures, school life, notifications ------------------------------------------------

// The head's figures. The two amounts are none (never 0) when the server withholds them.
struct Indicateurs {
    QString ecole{};
    long long eleves = 0;
    long long classes = 0;
    long long enseignants = 0;
    std::optional<long long> reste_a_recouvrer{};
    std::optional<long long> taux_recouvrement{};
    std::optional<Serie> encaissements{};  // none: no series served
    Serie absences{};                      // never none
    static Indicateurs depuis(const Json& charge);
    bool operator==(const Indicateurs&) const = default;
};

struct Absence {
    QString identifiant{};
    QString eleve{};
    QString classe{};
    QString date{};
    QString type_absence{};
    QString type_libelle{};
    QString moment{};
    long long heures = 0;
    QString statut{};
    QString statut_libelle{};
    static Absence depuis(const Json& charge);
    bool operator==(const Absence&) const = default;
};

// The most recent absences, and the server's counts (never derived from the lines).
struct VieScolaire {
    QList<Absence> lignes{};
    long long total = 0;
    long long a_traiter = 0;
    long long devoirs_a_rendre = 0;
    bool operator==(const VieScolaire&) const = default;
};

struct Notification {
    QString identifiant{};
    QString type_notif{};
    QString type_libelle{};
    QString titre{};
    QString corps{};
    QString lien{};
    bool lue = false;
    QString quand{};
    static Notification depuis(const Json& charge);
    bool operator==(const Notification&) const = default;
};

std::pair<Indicateurs, Provenance> direction(api::client::ClientApi& client, cache::Cache* cache = nullptr);
std::pair<VieScolaire, Provenance> absences(api::client::ClientApi& client, cache::Cache* cache = nullptr);
// A plain list or the first page's `results` (the next page is never followed).
std::pair<QList<Notification>, Provenance> notifications(api::client::ClientApi& client, cache::Cache* cache = nullptr);

// --- Pupil record, class payments, year transition ---------------------------------------------

// An identifier as one path segment: percent-encoded (only ASCII letters, digits and "_.-~" kept),
// and a segment made of dots alone encoded too, since the transport folds "." and ".." into the
// path around them. A plain identifier is unchanged.
QString _segment(const QString& identifiant);

// One month of one pupil of a class.
struct MoisPaye {
    long long mois = 0;
    long long annee = 0;
    long long du = 0;
    long long verse = 0;
    QString etat{};  // "soldee", "partielle", "retard", "a_venir"
    static MoisPaye depuis(const Json& charge);
    bool operator==(const MoisPaye&) const = default;
};

// One pupil of a class, month by month (the n-th month under the n-th column) and over the year.
struct ElevePaye {
    QString inscription{};
    QString eleve{};
    QString nom{};
    QString matricule{};
    QList<MoisPaye> mois{};
    long long du = 0;
    long long verse = 0;
    long long reste = 0;
    long long en_retard = 0;
    long long taux = 0;
    QString etat{};  // "soldee", "a_jour", "retard"
    static ElevePaye depuis(const Json& charge);
    bool operator==(const ElevePaye&) const = default;
};

// Who has paid what in one class; every total is the server's own (`bilan`).
struct SituationClasse {
    QString classe{};
    QString classe_nom{};
    QString annee_libelle{};
    long long mensualite = 0;
    QList<std::pair<QString, bool>> colonnes{};  // (label, elapsed)
    QList<ElevePaye> eleves{};
    long long a_jour = 0;
    long long en_retard = 0;
    long long du = 0;
    long long verse = 0;
    long long reste = 0;
    static SituationClasse depuis(const Json& charge);
    bool operator==(const SituationClasse&) const = default;
};

// The pupil's whole record as the server computes it (an empty object for an empty answer).
std::pair<Json, Provenance> fiche_eleve(api::client::ClientApi& client, cache::Cache* cache,
                                        const QString& identifiant);
std::pair<SituationClasse, Provenance> paiements_classe(api::client::ClientApi& client, cache::Cache* cache,
                                                        const QString& classe);
// The year transition goes to the server alone: never kept, never queued, no offline answer.
// `passage` sends `source`, `cible` and `classe` in that order, each only when not empty.
Json passage(api::client::ClientApi& client, const QString& source = {}, const QString& cible = {},
             const QString& classe = {});
// Enrols the given lines in the receiving year: the body is {source, cible, lignes}, always whole.
Json reconduire(api::client::ClientApi& client, const QString& source, const QString& cible,
                const std::vector<Json>& lignes);

// --- Profitability ---------------------------------------------------------------------------

// One class of the per-class table: what it brings in and what it carries.
struct ClasseRentable {
    QString identifiant{};
    QString nom{};
    QString niveau{};
    long long effectif = 0;
    std::optional<long long> capacite{};  // none when no capacity is given (0 counts as none)
    long long tarif_eleve = 0;
    long long produit_du = 0;
    long long part_des_charges = 0;
    long long marge = 0;
    std::optional<long long> eleves_minimum{};  // none when it cannot be computed
    bool rentable = false;
    static ClasseRentable depuis(const Json& charge);
    bool operator==(const ClasseRentable&) const = default;
};

// One month of the year. When `passe`, its charges and result are the realised ones; otherwise
// the planned ones.
struct MoisRentable {
    long long mois = 0;
    long long annee = 0;
    QString libelle{};
    bool passe = false;
    long long du = 0;
    long long encaisse = 0;
    long long autres = 0;
    long long salaires = 0;
    long long depenses = 0;
    long long charges = 0;
    long long resultat = 0;
    long long resultat_encaisse = 0;
    static MoisRentable depuis(const Json& charge);
    bool operator==(const MoisRentable&) const = default;
};

// One year of the school's history.
struct AnneeRentable {
    QString annee{};
    QString libelle{};
    bool courante = false;
    long long produits = 0;
    long long charges = 0;
    long long resultat = 0;
    long long encaisse = 0;
    long long effectif = 0;  // read as an amount: "31.5" gives 32
    bool operator==(const AnneeRentable&) const = default;
};

// What the school really earns over the viewed year, as the server computes it.
struct Rentabilite {
    QString ecole{};
    QString annee{};  // empty: the school has no open year, nothing was computed
    QString annee_libelle{};
    QString du{};
    QString au{};
    long long mois = 0;
    long long scolarite_due = 0;
    long long ventes = 0;
    long long recettes = 0;
    long long produits = 0;
    long long scolarite_encaissee = 0;
    long long salaires_bruts = 0;
    long long charges_patronales = 0;
    long long depenses = 0;
    long long charges = 0;
    long long charges_realisees = 0;
    long long resultat = 0;
    long long resultat_encaisse = 0;
    long long effectif = 0;
    long long produit_par_eleve = 0;
    // The thresholds: none when the server could not compute them, a real 0 kept.
    std::optional<long long> cout_par_eleve{};
    std::optional<long long> eleves_minimum{};
    std::optional<long long> marge_eleves{};
    std::optional<long long> eleves_manquants{};
    QList<ClasseRentable> classes{};
    QList<MoisRentable> par_mois{};
    QList<AnneeRentable> historique{};
    std::optional<::projection::Projection> projection{};

    // False for a school without an open year: its zeros are no result.
    bool calculee() const { return !annee.isEmpty(); }
    bool operator==(const Rentabilite&) const = default;
};

// The years of the answer's `historique`, in the server's order; an entry flagged current takes
// its figures from the answer's top totals, never from itself. No `historique`: no year.
QList<AnneeRentable> _historique(const Json& charge);
// The projection bases of the answer's `projection` object; none when it is not an object. A
// month count of 0 or none reads 12.
std::optional<::projection::Projection> _projection(const Json& charge);

// Served from revision 35 (months and projection from revision 36).
std::pair<Rentabilite, Provenance> rentabilite(api::client::ClientApi& client, cache::Cache* cache = nullptr);

// --- Set-up and administration summaries -------------------------------------------------------

// One set-up step. A record built without `bloquant` is indispensable; a step served without it
// is not (the reader passes what the server says).
struct Etape {
    QString cle{};
    QString titre{};
    QString explication{};
    bool fait = false;
    QString detail{};
    bool bloquant = true;
    bool operator==(const Etape&) const = default;
};

// The school's set-up. The counts, rate and next step are the server's, never derived here.
struct Configuration {
    QString ecole{};
    QString annee{};
    QList<Etape> etapes{};
    long long total = 0;
    long long faites = 0;
    long long taux = 0;
    QString suivante{};
    bool operator==(const Configuration&) const = default;
};

struct RoleCompte {
    QString code{};
    QString libelle{};
    long long comptes = 0;
    bool operator==(const RoleCompte&) const = default;
};

struct Annee {
    QString libelle{};
    bool active = false;
    bool cloturee = false;
    long long periodes = 0;
    bool operator==(const Annee&) const = default;
};

// The accounts, roles and years of the school, lists in the served order, nothing checked
// between them.
struct Administration {
    QString ecole{};
    long long utilisateurs = 0;
    QList<RoleCompte> roles{};
    QList<Annee> annees{};
    bool operator==(const Administration&) const = default;
};

// Neither depends on the viewed year: one kept answer per school serves every year.
std::pair<Configuration, Provenance> configuration(api::client::ClientApi& client, cache::Cache* cache = nullptr);
std::pair<Administration, Provenance> administration(api::client::ClientApi& client, cache::Cache* cache = nullptr);

}  // namespace api::etablissement
