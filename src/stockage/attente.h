// The local base file (every connection opens through `ouvrir_la_base`, which sets a damaged file
// aside and salvages the queue, the refusals and the receipt book) and the write queue of one
// account with its refusals. The rows to take back from the server are not salvaged: the mirror
// is not either, and comes back whole from the server.
#pragma once

#include "socle/horloge.h"
#include "socle/json.h"
#include "stockage/base.h"

#include <QSet>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace attente {

inline const QString NOM_FICHIER = QStringLiteral("base-locale.sqlite3");
// The companions of the base file, the base itself first.
inline constexpr std::array<std::string_view, 3> SUFFIXES = {"", "-wal", "-shm"};
// The tables salvaged from a damaged base, in this order.
inline constexpr std::array<std::string_view, 3> TABLES_A_SAUVER = {"attente", "rejets", "carnet_recus"};

// A new connection to the base at `chemin` (created when absent): autocommit, 10 s busy
// time-out, WAL, synchronous=NORMAL, secure deletion, bound to the calling thread. The first
// opening of a path in a run checks the file and, when it is damaged, sets it aside under a
// dated name and builds a new base with what can be read of the salvaged tables.
// Failures of the file system or of SQLite reach the caller.
base::Connexion ouvrir_la_base(const QString& chemin);

// What the tests of the opening need to reach.
namespace interne {
// Whether the existing file at `chemin` is sound (a base locked by another connection is).
bool saine(const QString& chemin);
// Sets the damaged file aside and builds the new base with the salvaged tables.
void mettre_de_cote_et_sauver(const QString& chemin);
// Whether `definition` is exactly one CREATE TABLE statement of the table `nom`.
bool definition_acceptable(std::string_view definition, std::string_view nom);
// The busy time-out of the soundness check (10 s; lowered by the tests of a locked base).
void poser_delai_verification_ms(int ms);
// Forgets which paths were checked in this run.
void oublier_les_verifications();
}  // namespace interne

inline constexpr int MAX_TENTATIVES = 5;

// One write waiting for the network.
struct Operation {
    QString identifiant;
    QString libelle;
    QString methode;
    QString url;
    Json corps = Json::object();
    double cree_le = 0.0;
    int tentatives = 0;
    QString dernier_echec;
    QString ressource;
    QString objet;
    bool creation = false;
    // A fresh random tag each time the operation is stored or replaced: tells the version that
    // was sent from a newer gesture queued under the same identifier while the request was under
    // way (even one queued after the sent version had left the queue).
    long long version = 0;
    // Sent at least once without any answer: the server may have it (kept through the gestures
    // folded into it).
    bool partie = false;

    // The name it was first sent under, when it was set aside under another identifier
    // (`FileDattente::mettre_de_cote`); empty otherwise.
    QString ecriture;

    // The identifier of this version of the write, which goes with every sending of it: the server
    // answers one it already applied as it did then.
    QString cle_d_ecriture() const {
        return !ecriture.isEmpty() ? ecriture : identifiant + QLatin1Char('.') + QString::number(version);
    }

    // Minutes since `cree_le` by the wall clock, never negative.
    double age_minutes(const horloge::Horloge& horloge = horloge::systeme()) const;
    bool epuisee() const { return tentatives >= MAX_TENTATIVES; }
};

// A write the server refused for good, and why.
struct Rejet {
    QString identifiant;
    QString libelle;
    QString raison;
    double le = 0.0;
    QString ressource;
    QString objet;
    // The server's answer to the refused write (an empty object when it said nothing readable):
    // what a screen shows of the refusal beyond its sentence, a conflict's both sides say.
    Json reponse = Json::object();
    // The refused write as it was to be sent (empty when the refusal carried none): what was
    // typed outlives the refusal, to be copied or typed again.
    QString methode;
    QString url;
    Json corps = Json::object();
};

// A mirror row that no waiting write touches any more and that the mirror has not yet taken back
// from the server (the last write touching it left the queue: sent, already applied or refused).
struct ARelire {
    QString ressource;
    QString objet;
    bool operator==(const ARelire&) const = default;
};

// The queue of one account on this workstation. Its rows are keyed by (account, identifier):
// two accounts that queue the same stable identifier keep two operations.
//
// A mirror row is local only while a write of the queue touches it. When the last write that
// touches a row leaves the queue (sent, already applied, refused), the queue notes the row in the
// same transaction, so that it is taken back from the server even after a cut: the replay takes
// it back at once and forgets it (`relue`); what it could not read stays noted for the next one.
class FileDattente {
public:
    // `horloge` dates the queued writes and the refusals (the real clock by default).
    explicit FileDattente(const QString& dossier, const QString& compte = {},
                          const horloge::Horloge& horloge = horloge::systeme());

    const QString& chemin() const { return chemin_; }
    const QString& compte() const { return compte_; }

    // Queues a write, or replaces the account's waiting one with the same identifier (which
    // keeps its rank); an empty identifier draws a new random one. Returns the identifier.
    QString empiler(const QString& libelle, const QString& methode, const QString& url, const Json& corps,
                    const QString& identifiant = {}, const QString& ressource = {}, const QString& objet = {},
                    bool creation = false);

    std::vector<Operation> file();
    std::optional<Operation> operation(const QString& identifiant);
    // With `ressource`, only the writes of that resource's row (or of no resource): two tables
    // may hold rows of the same identifier.
    std::optional<Operation> creation_en_attente(const QString& objet, const QString& ressource = {});
    int retirer_objet(const QString& objet, const QString& ressource = {});
    int nombre();
    QSet<QString> objets_en_attente();
    // Whether a waiting operation of the account touches the row `objet`.
    bool touche(const QString& objet);
    void depiler(const QString& identifiant);
    // Deletes the operation only while it is still at `version` (the one that was sent); a newer
    // version queued meanwhile stays. True when it was deleted.
    bool depiler(const QString& identifiant, long long version);
    // What is left of a creation the server accepted (a gesture folded into it during the
    // request) becomes an edit of the created row, at its rank: only while it is still at
    // `version`. True when it was changed.
    bool changer_en_modification(const QString& identifiant, long long version, const QString& methode,
                                 const QString& url, const Json& corps);
    void noter_echec(const QString& identifiant, const QString& message);
    // The write queued at `version` just before its request left was refused: the queue gets
    // back what it held under `identifiant` before (`avant`, as it was read), or loses it when
    // nothing waited there; only while it is still at `version`. True when it was changed.
    bool rendre(const QString& identifiant, long long version, const std::optional<Operation>& avant);
    // The version at `version` of the write `identifiant`, sent without an answer (the server may
    // have applied it), leaves its identifier to the gesture folded over it and stays at its rank
    // under "<identifiant>#<version>", keeping the name it was sent under: the replay sends it
    // first, answered as it was when the server had it, and the newer gesture after it, as a change
    // of what it wrote. True when it was set aside.
    bool mettre_de_cote(const QString& identifiant, long long version);
    // The operation at `version` went without any answer (not an attempt: nothing is counted).
    void noter_sans_reponse(const QString& identifiant, long long version);
    // The mark of `noter_sans_reponse` taken back, at `version` only.
    void oublier_sans_reponse(const QString& identifiant, long long version);
    // Records the refusal and removes the operation, only at the version that was refused (a
    // newer one queued under the same identifier meanwhile stays), in one transaction. `reponse`
    // is the server's answer; refused again under the same identifier, the entries of its
    // `conflits` object that the new answer does not name are kept (a conflict still to settle
    // is not forgotten because another came), and the earlier refusal stays listed on its own
    // under "<identifiant>#<its moment in ms>".
    void noter_rejet(const Operation& operation, const QString& raison, const Json& reponse = Json::object());
    // The account's refusal under `identifiant`, if any.
    std::optional<Rejet> rejet(const QString& identifiant);
    // Replaces the answer kept with the refusal `identifiant`, or forgets the refusal when
    // `reponse` is null (what it asked was settled).
    void changer_rejet(const QString& identifiant, const Json& reponse);
    // The rows to take back from the server, in the order they were noted.
    std::vector<ARelire> a_relire();
    // The row was taken back from the server (or a waiting write touches it again): forgotten.
    void relue(const QString& ressource, const QString& objet);
    std::vector<Rejet> rejets();
    void oublier_rejets();
    // Forgets the account's waiting writes, refusals and rows to take back (a write only when
    // there is one). The log is then folded back at once (`ici`, a disk flush on this thread) or
    // left to a checkpoint that follows on another thread (`ailleurs`: the copy's emptying beside
    // the window folds the same file).
    enum class Repli { ici, ailleurs };
    void vider(Repli repli = Repli::ici);
    void migrer_compte(const QString& ancien);
    void fermer();
    // Closes without folding the log back into the file, even as the file's last connection:
    // for a thread that must not wait for the disk, when another one folds it soon after.
    void fermer_sans_replier();

    base::Connexion& connexion() { return connexion_; }

private:
    Operation depuis(base::Requete& ligne) const;
    // Deletes the operation `identifiant` (at `version` when one is given), noting its row to take
    // back when no other waiting operation touches it; true when it was deleted. Inside the
    // caller's transaction when there is one.
    bool retirer_et_noter(const QString& identifiant, std::optional<long long> version);
    QString chemin_;
    QString compte_;
    const horloge::Horloge* horloge_;
    base::Connexion connexion_;
};

// One replay of an account's queue at a time in the whole process. Whoever replays a queue holds
// its account's turn (the base file and the account key) from its first read of the queue to its
// last write, so that two synchronisations of one account (two workspaces after a mode switch, a
// thread that outlived its stop beside a new one) never send the same write twice: the second
// waits for the first, then finds only what is still queued.
class TourDeRejeu {
public:
    // Takes the turn of the queue's account, waiting while another holds it. `arret` is asked
    // while waiting (every 50 ms); once it is true the wait ends without the turn.
    explicit TourDeRejeu(const FileDattente& file, const std::function<bool()>& arret = {});
    ~TourDeRejeu();
    TourDeRejeu(const TourDeRejeu&) = delete;
    TourDeRejeu& operator=(const TourDeRejeu&) = delete;

    // Whether the turn is held (false only when the wait was stopped).
    bool pris() const { return pris_; }
    // Whether some replay of that account holds the turn now.
    static bool occupe(const FileDattente& file);

private:
    QString cle_;
    bool pris_ = false;
};

}  // namespace attente
