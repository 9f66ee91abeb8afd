// The teacher-side reads: the signed-in account, the teacher's classes, timetable, pupils and
// roll calls. Every read goes through `_lire` (the server first, the read cache second) and comes
// back with a `Provenance` that says which of the two answered; answers become immutable named
// records here and nowhere further on. A refusal of the server is never hidden behind the cache.
#pragma once

#include "catalogue/menu.h"
#include "socle/horloge.h"
#include "socle/json.h"
#include "stockage/cache.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>
#include <utility>
#include <vector>

namespace api::client {
class ClientApi;
}

namespace api::enseignant {

// --- The read frame ----------------------------------------------------------------------------

// Text of a key: `defaut` when absent or null; a text unchanged; 12 -> "12", 20.0 -> "20.0";
// any other value in a text form (never `defaut`). `source` must be a JSON object.
QString _texte(const Json& source, std::string_view cle, const QString& defaut = {});
// Whole number of a key: integers as they are, reals cut toward zero, true 1, false 0, a text of
// an optional sign and digits (blanks around allowed); `defaut` for anything else.
long long _entier(const Json& source, std::string_view cle, long long defaut = 0);
// Time of day of a key: "H:M:S" or "H:M" (one or two digits each, the whole text); none otherwise.
std::optional<QTime> _heure(const Json& source, std::string_view cle);

// Where displayed data came from: the server (no entry) or the read cache (the entry served).
struct Provenance {
    explicit Provenance(std::optional<cache::Entree> entree = std::nullopt) : cache(std::move(entree)) {}
    std::optional<cache::Entree> cache;
    bool en_ligne() const { return !cache.has_value(); }
    // "" from the server; "dernière mise à jour " and the entry's age in words from the cache.
    QString libelle(const horloge::Horloge& horloge = horloge::systeme()) const;
};

// The year-scoped paths: their answer depends on the school year being viewed.
const QSet<QString>& PAR_ANNEE();

using Parametres = std::vector<std::pair<QString, QString>>;

// One read: the viewed year's "annee" laid over `params` on a year-scoped path; stored under the
// viewed school (and "|" and the year) when the server answers and `params` is empty; served from
// the cache only when no answer came (HorsLigne) and `params` is empty. ErreurApi passes unchanged.
std::pair<Json, Provenance> _lire(api::client::ClientApi& client, cache::Cache* cache, const QString& chemin,
                                  const std::optional<Parametres>& params = std::nullopt, bool pages = false);

// A path segment or a query value percent-encoded (letters, digits and "-._~" as they are).
QString encoder(const QString& valeur);

// --- The signed-in account ---------------------------------------------------------------------

// One school of the account's scope.
struct Ecole {
    QString id{};
    QString nom{};
    static Ecole depuis(const Json& source);
    bool operator==(const Ecole&) const = default;
};

// One menu section the server grants.
using Section = menu::Rubrique;

// The signed-in account, as /moi/ describes it.
struct Compte {
    // The sections every account has, which are not work screens.
    static inline const QStringList SECTIONS_UNIVERSELLES = {QStringLiteral("accueil"), QStringLiteral("profil"),
                                                             QStringLiteral("notifications")};

    QString nom_complet{};
    QString identifiant{};
    QString role{};
    bool est_enseignant = false;
    QList<Ecole> ecoles{};
    bool choix_ecole = false;
    bool acces_total = false;
    QList<Section> navigation{};
    // No value: the instance did not send the rights; an empty set: it sent none.
    std::optional<QSet<QString>> droits{};

    // From the decoded answer. Throws ValeurRefusee on a truthy answer that is not an object, a
    // truthy "utilisateur" that is not one, or "ecoles"/"navigation" holding true or a number.
    static Compte depuis(const Json& charge);

    QStringList noms_ecoles() const;
    bool a_un_ecran_de_travail() const;
    bool a_la_section(const QString& code) const;
    std::optional<Ecole> ecole_unique() const;
};

// /moi/ from the server, else from the read cache. HorsLigne without answer and nothing stored
// (or no cache); ErreurApi when the server refuses.
std::pair<Compte, Provenance> qui_suis_je(api::client::ClientApi& client, cache::Cache* cache = nullptr);

// --- Classes, timetable, pupils ----------------------------------------------------------------

struct Classe {
    QString identifiant{};
    QString nom{};
    QString ecole{};  // the school's name
    QString niveau{};
    QString cycle{};
    long long effectif = 0;
    QString salle{};
    long long note_sur = 20;
    static Classe depuis(const Json& source);
    bool operator==(const Classe&) const = default;
};

struct Creneau {
    QString identifiant{};
    long long jour = 0;  // 0 Monday ... 6 Sunday
    QString jour_libelle{};
    std::optional<QTime> debut{};
    std::optional<QTime> fin{};
    QString salle{};
    QString classe{};  // the class's name
    QString classe_id{};
    QString matiere{};  // the subject's name
    static Creneau depuis(const Json& source);
    // "08:00–09:55", "08:00", or "".
    QString horaire() const;
    bool operator==(const Creneau&) const = default;
};

struct Eleve {
    QString identifiant{};
    QString inscription{};
    QString nom_complet{};
    QString initiales{};
    QString matricule{};
    QString sexe{};
    QString nom{};  // surname and first name, the roll call's order
    QString prenom{};
    static Eleve depuis(const Json& source);
    bool operator==(const Eleve&) const = default;
};

struct Enseignement {
    QList<Classe> classes{};
    // Class identifier -> the names of the subjects taught there, each once, in code-point order.
    QMap<QString, QStringList> matieres_par_classe{};
    QStringList matieres_de(const Classe& classe) const;
    bool operator==(const Enseignement&) const = default;
};

// The teacher's classes and subjects (/mes-classes/, year-scoped). ValeurRefusee on a shape that
// cannot be read.
std::pair<Enseignement, Provenance> enseignement(api::client::ClientApi& client, cache::Cache* cache = nullptr);
// The weekly timetable (/emploi-du-temps/, year-scoped), in the server's order.
std::pair<QList<Creneau>, Provenance> emploi_du_temps(api::client::ClientApi& client, cache::Cache* cache = nullptr);
// The lessons of one weekday (0 Monday ... 6 Sunday) of that timetable: "/emploi-du-temps/?jour=<n>"
// (a server that ignores the day sends the week, whose other days are left out). Kept per day;
// without an answer, the day's kept answer, else the kept week's.
std::pair<QList<Creneau>, Provenance> emploi_du_jour(api::client::ClientApi& client, int jour,
                                                     cache::Cache* cache = nullptr);
// "/classes/<identifier, percent-encoded>/eleves/".
QString chemin_eleves(const QString& classe);
// Every pupil of the class, all pages read.
std::pair<QList<Eleve>, Provenance> eleves_de(api::client::ClientApi& client, const Classe& classe,
                                              cache::Cache* cache = nullptr);
// "/classes/<identifier, percent-encoded>/sejours/", read online, all pages: the stays of the
// pupils the class held over its year, moved out of it since or not, each its enrolment's keys of
// the stay rule under `inscription` and its pupil's name under `eleve`.
std::vector<Json> sejours_de(api::client::ClientApi& client, const QString& classe);

// --- Roll call ---------------------------------------------------------------------------------

// (code, label) in the order the roll-call screen offers them.
const QList<std::pair<QString, QString>>& STATUTS_APPEL();

struct LigneAppel {
    QString eleve{};
    QString nom_complet{};
    QString matricule{};
    QString statut = QStringLiteral("present");
    bool justifiee = false;
    QString nom{};  // surname and first name, the roll call's order
    QString prenom{};
    static LigneAppel depuis(const Json& source);
    bool operator==(const LigneAppel&) const = default;
};

struct Appel {
    QString classe{};
    QString classe_nom{};
    QString date{};
    QList<LigneAppel> lignes{};
    // The holiday that closes the class that day (`nom`, `date_debut`, `date_fin`); null when open.
    Json conge{};
    // ValeurRefusee when "lignes" is true or a non-zero number.
    static Appel depuis(const Json& source);
    bool operator==(const Appel&) const = default;
};

// The lines in the order of a class's pupils (surname, then first name, French collation), the
// same online and offline; equal ones keep their order. Lines of which one names neither surname
// nor first name (a server that does not send them) keep the order given.
void trier(QList<LigneAppel>& lignes);

// "/classes/<class>/appel/?date=<day>", both percent-encoded.
QString chemin_appel(const QString& classe, const QString& jour);
// The roll call of a class for a day. ValeurRefusee for an answer that is not an object.
std::pair<Appel, Provenance> appel_de(api::client::ClientApi& client, const QString& classe, const QString& jour,
                                      cache::Cache* cache = nullptr);

}  // namespace api::enseignant
