/*
 * Opens an account's connection to the shared SQLite file and keeps what the pulls must remember
 * between runs: stamps, pull states, the profile, refusals. The constructor waits out an announced
 * emptying of the account, opens the base, registers the SQL functions, creates the bookkeeping
 * tables and fetches the account's number; the methods then run statements on that one connection.
 * An emptying is announced, taken by the thread that empties, run through `vider`, then finished,
 * while process-wide counts hold back other threads. The free functions make table names fit for
 * SQL text and lay a school year over a pupil row in memory.
 */
#include "stockage/miroir.h"

#include "socle/valeurs.h"
#include "stockage/attente.h"
#include "stockage/config.h"
#include "stockage/geo.h"
#include "stockage/miroir_interne.h"
#include "stockage/repli.h"

#include <QChar>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include <sqlite3.h>

namespace miroir {

using interne::FONCTION_VALEUR;
using interne::sql_valeur;
using interne::utf8;

namespace {

// ---- names ----

bool lettre_ou_chiffre(char32_t c) { return QChar::isLetter(c) || QChar::isNumber(c); }

// The presence of a row is what `ressources_tirees` reads as "this resource was pulled", so
// deleting a stamp also takes the resource off that list.
constexpr std::string_view CREER_SYNCHRO =
    "CREATE TABLE IF NOT EXISTS synchro (compte TEXT NOT NULL, ressource TEXT NOT NULL, depuis TEXT NOT NULL, "
    "PRIMARY KEY (compte, ressource))";
constexpr std::string_view CREER_FORME =
    "CREATE TABLE IF NOT EXISTS forme (compte TEXT PRIMARY KEY, revision INTEGER NOT NULL)";
constexpr std::string_view CREER_PROFIL =
    "CREATE TABLE IF NOT EXISTS profil (compte TEXT PRIMARY KEY, charge TEXT NOT NULL)";
// The defaults agree with those of `EtatTirage`: generation 0, not complete, 1 in `tours`.
constexpr std::string_view CREER_TIRAGE =
    "CREATE TABLE IF NOT EXISTS tirage (compte TEXT NOT NULL, ressource TEXT NOT NULL, reprise TEXT NOT NULL, "
    "horodatage TEXT NOT NULL, generation INTEGER NOT NULL DEFAULT 0, complet INTEGER NOT NULL DEFAULT 0, "
    "tours INTEGER NOT NULL DEFAULT 1, PRIMARY KEY (compte, ressource))";
// Keyed by the account alone, unlike `tirage`: noting a snapshot at another resource replaces the
// previous state instead of adding a row.
constexpr std::string_view CREER_INSTANTANE =
    "CREATE TABLE IF NOT EXISTS instantane (compte TEXT PRIMARY KEY, ressource TEXT NOT NULL, apres TEXT NOT NULL, "
    "horodatage TEXT NOT NULL, generation INTEGER NOT NULL)";
// The number of each account key in the resource tables; a number once given is never taken back
// (another connection of the same account may hold it), so `vider` leaves this table alone.
constexpr std::string_view CREER_NUMEROS =
    "CREATE TABLE IF NOT EXISTS numeros_de_compte (numero INTEGER PRIMARY KEY, compte TEXT NOT NULL UNIQUE)";

// Looks the number up, inserts the account if it has none, then looks again, which is why the loop
// has two rounds. For a new account, round 0 finds nothing and inserts, and round 1 reads the
// number SQLite gave. A known account returns in round 0 without writing.
long long numero_de_compte(base::Connexion& c, const std::string& compte) {
    for (int fois = 0; fois < 2; ++fois) {
        {
            base::Requete r = c.preparer("SELECT numero FROM numeros_de_compte WHERE compte = ?");
            r.lier_statique(1, compte);
            if (r.pas()) return r.entier(0);
        }
        // OR IGNORE covers another connection inserting the same account between the SELECT and
        // this line: the UNIQUE column makes this insert do nothing, and the next round reads the
        // number the other one obtained.
        base::Requete r = c.preparer("INSERT OR IGNORE INTO numeros_de_compte (compte) VALUES (?)");
        r.lier_statique(1, compte);
        r.executer();
    }
    // Reached when the second lookup also found no row; the constructor then fails rather than go
    // on with number 0.
    throw base::ErreurBase(SQLITE_ERROR, QStringLiteral("no account number"));
}

// Per table of rows: the form its search texts were made in (`recherche::regle`), and a mark drawn
// again at random by every write of texts (a rolled-back write leaves the mark it found).
constexpr std::string_view CREER_REGLES =
    "CREATE TABLE IF NOT EXISTS regles_de_recherche (nom TEXT PRIMARY KEY, regle TEXT NOT NULL, "
    "version INTEGER NOT NULL DEFAULT 0)";

// The resources the server refused to this account (403), with the account's rights as its profile
// stood then: a refusal holds for those rights only.
constexpr std::string_view CREER_REFUSEES =
    "CREATE TABLE IF NOT EXISTS refusees (compte TEXT NOT NULL, ressource TEXT NOT NULL, droits TEXT NOT NULL, "
    "PRIMARY KEY (compte, ressource))";

// The bookkeeping tables that `vider` empties and `migrer_compte` moves. Both build their SQL from
// these names and filter on `compte`, so a table added here must have that column;
// `regles_de_recherche`, keyed by table name and shared by the accounts, has none.
constexpr std::array<std::string_view, 6> TABLES_DE_SUIVI = {"synchro", "forme",      "profil",
                                                             "tirage",  "instantane", "refusees"};

}  // namespace

// ---- name guards ----

QString nom_table(const QString& ressource) {
    // The prefix keeps a resource's table apart from the bookkeeping tables: a resource called
    // "profil" gets "r_profil". Likewise "Notes-Orales" gives "r_notes_orales".
    QString nom = QStringLiteral("r_");
    // Walked by code point rather than by QChar, so that a letter stored as a surrogate pair is
    // tested and copied whole.
    for (const char32_t c : ressource.toLower().toUcs4()) {
        if (lettre_ou_chiffre(c)) {
            nom += QString::fromUcs4(&c, 1);
        } else {
            nom += QLatin1Char('_');
        }
    }
    return nom;
}

// Table names are joined into SQL text without quotes, since a name cannot be a bound parameter;
// this test refuses spaces, quotes, semicolons and anything else that could end the name. The bare
// prefix "r_" passes.
bool nom_sur(const QString& nom) {
    if (!nom.startsWith(QLatin1String("r_"))) return false;
    for (const char32_t c : nom.toUcs4()) {
        if (!lettre_ou_chiffre(c) && c != U'_') return false;
    }
    return true;
}

// Drops the characters it refuses instead of replacing them, so "a-b" gives "ab", and a key made
// of nothing else gives an empty text. The dot is kept, as in "parent.id".
QString cle_sure(const QString& cle) {
    QString resultat;
    for (const char32_t c : cle.toUcs4()) {
        if (lettre_ou_chiffre(c) || c == U'_' || c == U'.') resultat += QString::fromUcs4(&c, 1);
    }
    return resultat;
}

// ---- projection ----

std::optional<QString> ecole_de(const Json& ligne) {
    // The order matters: `ecole` wins when both keys are filled, and `ecole_id` is read when
    // `ecole` counts as empty.
    for (const char* cle : {"ecole", "ecole_id"}) {
        const Json& v = valeurs::champ(ligne, cle);
        if (!valeurs::vide(v)) return valeurs::texte(v);
    }
    return std::nullopt;
}

// Works on the row in place and returns the same object, so a caller that needs the original must
// copy it first. Example: a row of class B whose `par_annee` holds 2023 with class A, asked for
// 2023, ends with `classe` A, `classe_courante` B and `annee_projetee` 2023.
Json& projeter_l_annee(Json& ligne, const QStringList& annees) {
    if (!ligne.is_object()) return ligne;
    const auto it = ligne.find("par_annee");
    if (it == ligne.end() || !it->is_object() || it->empty()) return ligne;
    const Json* entree = nullptr;
    QString choisie;
    // The years of one label viewed across the group's schools: a pupil moved from one of them to
    // another holds an entry in each, and the one of the class his row holds today is his.
    const QString aujourdhui =
        valeurs::texte_de(ligne, ligne.contains("classe_courante") ? "classe_courante" : "classe");
    // First pass: a year is taken when its entry names today's class. With today's class B, years
    // asked 2023 then 2024, and entries of class A in 2023 and B in 2024, it picks 2024 although
    // 2023 was asked first. Without a class today, nothing matches here.
    for (const QString& annee : annees) {
        const auto e = it->find(utf8(annee));
        if (e != it->end() && e->is_object() && !aujourdhui.isEmpty() &&
            valeurs::texte_de(*e, "classe") == aujourdhui) {
            entree = &*e;
            choisie = annee;
            break;
        }
    }
    // Second pass, run when no entry holds today's class: the order of `annees` decides, and the
    // first year that has an object as its entry is taken.
    for (const QString& annee : annees) {
        if (entree) break;
        const auto e = it->find(utf8(annee));
        if (e != it->end() && e->is_object()) {
            entree = &*e;
            choisie = annee;
        }
    }
    if (!entree) return ligne;
    const Json copie = *entree;  // the row changes below; `par_annee` itself may be replaced
    // Today's class must be set aside before the loop below overwrites `classe`. It is written
    // when absent only, so projecting an already projected row onto another year still keeps
    // today's class, not that of the year shown before.
    if (!ligne.contains("classe_courante")) ligne["classe_courante"] = valeurs::champ(ligne, "classe");
    if (!ligne.contains("classe_nom_courante")) ligne["classe_nom_courante"] = valeurs::champ(ligne, "classe_nom");
    // Keys that the year's entry lacks keep the values the row already had.
    for (const auto& [cle, valeur] : copie.items()) ligne[cle] = valeur;
    ligne["annee_projetee"] = utf8(choisie);
    return ligne;
}

// Finds the year that holds `classe`, then leaves the overlay to `projeter_l_annee`.
Json& projeter_la_classe(Json& ligne, const QString& classe) {
    if (!ligne.is_object()) return ligne;
    // A null class reads as an empty text, so a row without a class, asked for an empty class, is
    // returned unchanged.
    auto texte_classe = [](const Json& objet) {
        const Json& v = valeurs::champ(objet, "classe");
        return v.is_null() ? QString() : valeurs::texte(v);
    };
    if (texte_classe(ligne) == classe) return ligne;
    const Json& par_annee = valeurs::champ(ligne, "par_annee");
    if (!par_annee.is_object()) return ligne;
    for (const auto& [annee, entree] : par_annee.items()) {
        if (entree.is_object() && texte_classe(entree) == classe) {
            // The loop has to end here: the projection writes into the row whose `par_annee` is
            // being walked. A single year is passed, so the choice between several years does not
            // arise.
            return projeter_l_annee(ligne, {json::qstring(annee)});
        }
    }
    return ligne;
}

// ---- Miroir ----

// ---- emptyings beside the window ----

namespace {

using CleDEffacement = std::pair<QString, QString>;  // the folder as the mirror reads it, the account

// `garde` protects `annonces`, and `fin` is signalled at each end of an emptying. The count lets
// emptyings of one account overlap: announced twice, it stands at 2, and the waiting threads go on
// after the second end.
struct Effacements {
    std::mutex garde;
    std::condition_variable fin;
    std::map<CleDEffacement, int> annonces;  // announced and not yet ended, by account
};

// A local static is built at its first use, once even when several threads arrive together, and is
// then shared by the whole process.
Effacements& effacements() {
    static Effacements e;
    return e;
}

// The emptyings the calling thread carries out itself.
std::set<CleDEffacement>& les_miens() {
    // Thread-local, hence read and changed without the mutex.
    thread_local std::set<CleDEffacement> miens;
    return miens;
}

// Resolves the folder as the constructor does; otherwise an emptying announced under an unresolved
// folder and an opening under the resolved one would have different keys, and the opening would
// not wait.
CleDEffacement cle_d_effacement(const QString& dossier, const QString& compte) {
    return {config::dossier_ou_donnees(dossier), compte};
}

// Returns `dossier` once no other thread empties this account's rows.
QString apres_les_effacements(const QString& dossier, const QString& compte) {
    // The key is built directly because the constructor passes a folder already resolved.
    const CleDEffacement cle{dossier, compte};
    // The emptying thread must get past this point: waiting for an end that it alone will bring
    // would block it for good.
    if (les_miens().count(cle)) return dossier;
    Effacements& e = effacements();
    std::unique_lock verrou(e.garde);
    // The condition is tested before the first sleep and after each wake-up, so an account with no
    // emptying passes at once, and a wake-up for another account's end goes back to sleep.
    e.fin.wait(verrou, [&] {
        const auto it = e.annonces.find(cle);
        return it == e.annonces.end() || it->second <= 0;
    });
    return dossier;
}

}  // namespace

// Must come before the emptying thread starts its work: an opening made before the announcement
// does not wait. Each call needs its own `finir_l_effacement`, or later openings of this account
// from other threads wait without end.
void annoncer_l_effacement(const QString& dossier, const QString& compte) {
    Effacements& e = effacements();
    std::lock_guard verrou(e.garde);
    ++e.annonces[cle_d_effacement(dossier, compte)];
}

// Marks the calling thread and leaves the count alone, so it does not replace the announcement.
void prendre_l_effacement(const QString& dossier, const QString& compte) {
    les_miens().insert(cle_d_effacement(dossier, compte));
}

// Removes the calling thread's own mark, so after a run it belongs on the thread that emptied. For
// an emptying that never started there is no mark, and erasing nothing is harmless.
void finir_l_effacement(const QString& dossier, const QString& compte) {
    const CleDEffacement cle = cle_d_effacement(dossier, compte);
    les_miens().erase(cle);
    Effacements& e = effacements();
    {
        std::lock_guard verrou(e.garde);
        const auto it = e.annonces.find(cle);
        // The entry goes when its count reaches 0, so the map does not grow with accounts already
        // emptied; an end without an announcement finds no entry and changes nothing.
        if (it != e.annonces.end() && --it->second <= 0) e.annonces.erase(it);
    }
    // Wakes all the waiting threads, since they share one condition variable and may be waiting
    // for different accounts.
    e.fin.notify_all();
}

// Members are initialised in the order the class declares them, so the wait inside `dossier_` is
// over before `connexion_` opens the file. Moving `connexion_` ahead of `dossier_` in the class
// would open it during an emptying.
Miroir::Miroir(const QString& dossier, const QString& compte)
    : dossier_(apres_les_effacements(config::dossier_ou_donnees(dossier), compte)),
      chemin_(dossier_ + QLatin1Char('/') + attente::NOM_FICHIER),
      compte_(compte),
      compte_utf8_(utf8(compte)),
      connexion_(attente::ouvrir_la_base(chemin_)) {
    // The mirror's indexes are read and written at every page of a pull: a larger page cache
    // spares most of the reads of a big school, and a longer log between two checkpoints spares
    // most of the disk flushes of a first download (the log is still folded back, by the folding
    // thread, past 8,000 pages).
    connexion_.executer("PRAGMA cache_size=-32768");
    repli::confier(connexion_.natif(), chemin_, 8000);
    // Reads of a large mirror go straight to the file's pages, mapped (read-only: writes still go
    // through the journal), rather than through a copy into the page cache.
    connexion_.executer("PRAGMA mmap_size=1073741824");
    // SQL functions belong to one connection, so each mirror registers its own. DETERMINISTIC
    // promises the same result for the same arguments, which SQLite requires of a function used in
    // an index; INNOCUOUS allows calls from triggers and views even where the schema is not
    // trusted.
    if (sqlite3_create_function_v2(connexion_.natif(), FONCTION_VALEUR, 2,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, sql_valeur, nullptr,
                                   nullptr, nullptr) != SQLITE_OK) {
        throw base::ErreurBase(sqlite3_extended_errcode(connexion_.natif()),
                               QString::fromUtf8(sqlite3_errmsg(connexion_.natif())));
    }
    // An argument count of -1 accepts any number: the conditions pass a list followed by one text
    // per viewed year, so three years make four arguments.
    if (sqlite3_create_function_v2(connexion_.natif(), FONCTION_DANS, -1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, interne::sql_dans,
                                   nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw base::ErreurBase(sqlite3_extended_errcode(connexion_.natif()),
                               QString::fromUtf8(sqlite3_errmsg(connexion_.natif())));
    }
    // Without the extension the mirror still opens, and `geo()` tells callers that it is missing.
    geo_ = geo::charger(connexion_);
    if (geo_) geo::initialiser(connexion_);
    // These run at every opening and do nothing where the tables exist. They must come before
    // `numero_de_compte`, which reads `numeros_de_compte`.
    for (const auto sql : {CREER_SYNCHRO, CREER_FORME, CREER_PROFIL, CREER_TIRAGE, CREER_INSTANTANE, CREER_NUMEROS,
                           CREER_REGLES, CREER_REFUSEES}) {
        connexion_.executer(sql);
    }
    numero_ = numero_de_compte(connexion_, compte_utf8_);
}

// ---- bookkeeping ----

QString Miroir::depuis(const QString& ressource) {
    base::Requete r = connexion_.preparer("SELECT depuis FROM synchro WHERE compte = ? AND ressource = ?");
    r.lier_statique(1, compte_utf8_).lier(2, ressource);
    // An empty text stands for "no stamp noted".
    return r.pas() ? r.qtexte(0) : QString();
}

void Miroir::noter_depuis(const QString& ressource, const QString& instant) {
    base::Requete r = connexion_.preparer("INSERT INTO synchro (compte, ressource, depuis) VALUES (?, ?, ?) "
                                          "ON CONFLICT (compte, ressource) DO UPDATE SET depuis = excluded.depuis");
    r.lier_statique(1, compte_utf8_).lier(2, ressource).lier(3, instant);
    r.executer();
}

void Miroir::oublier_depuis(const QString& ressource) {
    base::Requete r = connexion_.preparer("DELETE FROM synchro WHERE compte = ? AND ressource = ?");
    r.lier_statique(1, compte_utf8_).lier(2, ressource);
    r.executer();
}

QStringList Miroir::ressources_tirees() {
    QStringList resultat;
    // Compared as blobs, the names are ordered by their bytes, whatever the collation: "Z" comes
    // before "a".
    base::Requete r =
        connexion_.preparer("SELECT ressource FROM synchro WHERE compte = ? ORDER BY CAST(ressource AS BLOB)");
    r.lier_statique(1, compte_utf8_);
    while (r.pas()) resultat << r.qtexte(0);
    return resultat;
}

std::optional<EtatTirage> Miroir::etat_tirage(const QString& ressource) {
    base::Requete r =
        connexion_.preparer("SELECT compte, ressource, reprise, horodatage, generation, complet, tours FROM tirage "
                            "WHERE compte = ? AND ressource = ?");
    r.lier_statique(1, compte_utf8_).lier(2, ressource);
    if (!r.pas()) return std::nullopt;
    return EtatTirage{r.qtexte("compte"),
                      r.qtexte("ressource"),
                      r.qtexte("reprise"),
                      r.qtexte("horodatage"),
                      r.entier("generation"),
                      static_cast<int>(r.entier("complet")),
                      static_cast<int>(r.entier("tours"))};
}

// Replaces the whole state, so the caller must give every value again, including those that did
// not change.
void Miroir::noter_tirage(const QString& ressource, const QString& reprise, const QString& horodatage,
                          std::optional<long long> generation, bool complet, int tours) {
    base::Requete r = connexion_.preparer(
        "INSERT INTO tirage (compte, ressource, reprise, horodatage, generation, complet, tours) "
        "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (compte, ressource) DO UPDATE SET reprise = excluded.reprise, "
        "horodatage = excluded.horodatage, generation = excluded.generation, complet = excluded.complet, "
        "tours = excluded.tours");
    r.lier_statique(1, compte_utf8_).lier(2, ressource).lier(3, reprise).lier(4, horodatage);
    // A missing generation is stored as 0, since the column refuses null; `etat_tirage` then gives
    // 0 back and cannot tell it from a generation of 0.
    r.lier(5, generation.value_or(0)).lier(6, complet ? 1LL : 0LL).lier(7, static_cast<long long>(tours));
    r.executer();
}

void Miroir::effacer_tirage(const QString& ressource) {
    base::Requete r = connexion_.preparer("DELETE FROM tirage WHERE compte = ? AND ressource = ?");
    r.lier_statique(1, compte_utf8_).lier(2, ressource);
    r.executer();
}

std::optional<EtatInstantane> Miroir::etat_instantane() {
    base::Requete r =
        connexion_.preparer("SELECT compte, ressource, apres, horodatage, generation FROM instantane WHERE compte = ?");
    r.lier_statique(1, compte_utf8_);
    if (!r.pas()) return std::nullopt;
    return EtatInstantane{r.qtexte("compte"), r.qtexte("ressource"), r.qtexte("apres"), r.qtexte("horodatage"),
                          r.entier("generation")};
}

void Miroir::noter_instantane(const QString& ressource, const QString& apres, const QString& horodatage,
                              long long generation) {
    base::Requete r = connexion_.preparer(
        "INSERT INTO instantane (compte, ressource, apres, horodatage, generation) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT (compte) DO UPDATE SET ressource = excluded.ressource, apres = excluded.apres, "
        "horodatage = excluded.horodatage, generation = excluded.generation");
    r.lier_statique(1, compte_utf8_).lier(2, ressource).lier(3, apres).lier(4, horodatage).lier(5, generation);
    r.executer();
}

void Miroir::effacer_instantane() {
    base::Requete r = connexion_.preparer("DELETE FROM instantane WHERE compte = ?");
    r.lier_statique(1, compte_utf8_);
    r.executer();
}

// Gives 0 both when nothing was noted and when 0 was.
long long Miroir::revision_tiree() {
    base::Requete r = connexion_.preparer("SELECT revision FROM forme WHERE compte = ?");
    r.lier_statique(1, compte_utf8_);
    return r.pas() ? r.entier(0) : 0;
}

void Miroir::noter_revision(long long revision) {
    base::Requete r = connexion_.preparer(
        "INSERT INTO forme (compte, revision) VALUES (?, ?) ON CONFLICT (compte) DO UPDATE SET revision = "
        "excluded.revision");
    r.lier_statique(1, compte_utf8_).lier(2, revision);
    r.executer();
}

// Forgets the stamps, pull states, snapshot and refusals while the rows, the profile and the
// revision stay: the data remains readable although nothing counts as pulled any more.
void Miroir::oublier_les_horodatages() {
    for (const char* sql : {"DELETE FROM synchro WHERE compte = ?", "DELETE FROM tirage WHERE compte = ?",
                            "DELETE FROM instantane WHERE compte = ?", "DELETE FROM refusees WHERE compte = ?"}) {
        base::Requete r = connexion_.preparer(sql);
        r.lier_statique(1, compte_utf8_);
        r.executer();
    }
}

void Miroir::poser_profil(const Json& moi) {
    const std::string texte = json::compact(moi);
    base::Requete r = connexion_.preparer(
        "INSERT INTO profil (compte, charge) VALUES (?, ?) ON CONFLICT (compte) DO UPDATE SET charge = "
        "excluded.charge");
    r.lier_statique(1, compte_utf8_).lier_statique(2, texte);
    r.executer();
}

// No value means that no profile was stored; a stored JSON null comes back as a value holding
// null. A text that is not JSON throws the parser's error.
std::optional<Json> Miroir::profil() {
    base::Requete r = connexion_.preparer("SELECT charge FROM profil WHERE compte = ?");
    r.lier_statique(1, compte_utf8_);
    if (!r.pas()) return std::nullopt;
    const std::string_view texte = r.texte(0);
    return Json::parse(texte.begin(), texte.end());
}

// Keeps two keys of the profile, so a change elsewhere in it, such as a name, leaves the refusals
// in force. The result is compared as text, so changing how it is written would make the refusals
// already stored stop matching.
std::string Miroir::droits_du_profil() {
    const std::optional<Json> moi = profil();
    if (!moi || !moi->is_object()) return {};
    return json::compact(Json{{"acces_total", valeurs::champ(*moi, "acces_total")},
                              {"droits_effectifs", valeurs::champ(*moi, "droits_effectifs")}});
}

// Call it once the current profile is stored: the refusal is tied to the rights read at this
// moment, and noting it again moves it to the present ones.
void Miroir::noter_refus(const QString& ressource) {
    const std::string droits = droits_du_profil();
    base::Requete r = connexion_.preparer("INSERT INTO refusees (compte, ressource, droits) VALUES (?, ?, ?) "
                                          "ON CONFLICT (compte, ressource) DO UPDATE SET droits = excluded.droits");
    r.lier_statique(1, compte_utf8_).lier(2, ressource).lier_statique(3, droits);
    r.executer();
}

QSet<QString> Miroir::refusees() {
    QSet<QString> resultat;
    const std::string droits = droits_du_profil();
    // Refusals noted under other rights are passed over, not deleted, and count again if those
    // rights return. Those noted without a profile carry an empty text and match while there is
    // still none.
    base::Requete r = connexion_.preparer("SELECT ressource FROM refusees WHERE compte = ? AND droits = ?");
    r.lier_statique(1, compte_utf8_).lier_statique(2, droits);
    while (r.pas()) resultat.insert(r.qtexte(0));
    return resultat;
}

// ---- the account as a whole ----

QStringList Miroir::tables_de_ressources() {
    QStringList resultat;
    // In LIKE a bare "_" matches any character, so without the escape "refusees" and
    // "regles_de_recherche" would be taken for resource tables.
    base::Requete r =
        connexion_.preparer("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'r\\_%' ESCAPE '\\'");
    while (r.pas()) {
        const QString nom = r.qtexte(0);
        // LIKE ignores the case of ASCII letters, so "R_x" gets this far and is refused here,
        // along with names that could not be joined into SQL as they stand.
        if (nom_sur(nom)) resultat << nom;
    }
    return resultat;
}

// Names are gathered first and the deletions follow, so the list is not being read while tables
// change. The account keeps its number, and this object's `numero_` stays valid for rows stored
// afterwards.
void Miroir::vider() {
    std::vector<std::string> tables;
    for (const QString& t : tables_de_ressources()) tables.push_back(utf8(t));
    for (const auto t : TABLES_DE_SUIVI) tables.emplace_back(t);
    for (const std::string& t : tables) {
        base::Requete r = connexion_.preparer("DELETE FROM " + t + " WHERE compte = ?");
        r.lier_statique(1, compte_utf8_);
        r.executer();
    }
    try {
        // TRUNCATE also cuts the log file to zero length once its pages are back in the base,
        // where a plain checkpoint leaves the file at its size.
        connexion_.executer("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const base::ErreurBase&) {
        // The rows are deleted; the log is folded back at a later checkpoint.
    }
}

// A profile or a stamp under the present key shows that it is already in use, and nothing moves
// then. That test is what makes the call cheap to repeat at each start.
void Miroir::migrer_compte(const QString& ancien) {
    if (ancien.isEmpty() || ancien == compte_) return;
    {
        // ?1 appears twice but is one parameter, bound once.
        base::Requete r = connexion_.preparer(
            "SELECT 1 FROM profil WHERE compte = ?1 UNION SELECT 1 FROM synchro WHERE compte = ?1 LIMIT 1");
        r.lier_statique(1, compte_utf8_);
        if (r.pas()) return;
    }
    std::vector<std::string> tables;
    for (const QString& t : tables_de_ressources()) tables.push_back(utf8(t));
    for (const auto t : TABLES_DE_SUIVI) tables.emplace_back(t);
    const std::string vieux = utf8(ancien);
    for (const std::string& t : tables) {
        // A resource table also moves the account's number, on which its unique key stands.
        bool numerotee = false;
        {
            // Asks the table itself whether it has `n_compte`: the bookkeeping tables do not, and
            // naming a missing column in the UPDATE would make the statement fail.
            base::Requete q = connexion_.preparer("SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
            q.lier(1, std::string_view(t)).lier(2, COLONNE_COMPTE);
            numerotee = q.pas();
        }
        // OR IGNORE skips a row whose new key is already taken and goes on with the others, where
        // a plain UPDATE would stop at the first collision. Both account columns change together,
        // so a moved row never carries the new key with the old number.
        base::Requete r = connexion_.preparer("UPDATE OR IGNORE " + t + " SET compte = ?1" +
                                              (numerotee ? ", n_compte = ?3" : "") + " WHERE compte = ?2");
        r.lier_statique(1, compte_utf8_).lier_statique(2, vieux);
        // Bound under the same condition that put ?3 in the text; without it the statement has two
        // parameters, and a third index would be out of range.
        if (numerotee) r.lier(3, numero_);
        r.executer();
    }
}

void Miroir::fermer() { connexion_.fermer(); }

void Miroir::fermer_sans_replier() { connexion_.fermer_sans_replier(); }

}  // namespace miroir
