/*
 * Keeps in one SQLite file, for several accounts, the writes waiting to be sent, the refusals they
 * met and the rows to read back. Opening follows a fixed order: folder, one health check per path
 * and process, salvage of a damaged file, working connection, then upgrade of older tables. A
 * queued write has a rank, which holds its place when it is replaced, and a random version, which
 * lets a caller act only on the content it read. A process-wide set of turns keeps two replays of
 * one file and account from running together.
 */
#include "stockage/attente.h"

#include "socle/mise_de_cote.h"
#include "socle/valeurs.h"
#include "stockage/config.h"
#include "stockage/journal.h"
#include "stockage/repli.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cmath>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>

namespace attente {

namespace {

// Handed to the opening in `saine`. Atomic, so the setter may run on one thread while another
// opens a base, without a lock.
std::atomic<int> delai_verification{10000};

// Guards the set below, which lives as long as the process. The set is a static inside a function,
// so it is built at its first use, whatever the order in which other files initialise their
// globals.
std::mutex verifiees_verrou;
std::set<QString>& verifiees() {
    static std::set<QString> ensemble;
    return ensemble;
}

// Adds `cle` to the checked paths; false when it was there already (one step under the lock).
bool a_verifier(const QString& cle) {
    const std::lock_guard<std::mutex> garde(verifiees_verrou);
    // The insertion itself tells whether the path is new, so two threads opening one base cannot
    // both be told to check it.
    return verifiees().insert(cle).second;
}

QString en_texte(std::string_view s) { return json::qstring(s); }

// Guards the notes of bases set aside: the salvage adds to them, and `prendre_les_mises_de_cote`
// empties them.
std::mutex mises_de_cote_verrou;
std::vector<MiseDeCote>& mises_de_cote() {
    static std::vector<MiseDeCote> liste;
    return liste;
}

void noter_la_mise_de_cote(MiseDeCote mise) {
    const std::lock_guard<std::mutex> garde(mises_de_cote_verrou);
    mises_de_cote().push_back(std::move(mise));
}

// The pruning finds old copies by this marker and reads their date with this format.
// `mettre_de_cote_et_sauver` writes the same marker and format from its own literals, so both
// places must change together, or new copies would no longer be found.
const QString MARQUE_DE_COTE = QStringLiteral(".corrompue-");
const QString FORMAT_DE_COTE = QStringLiteral("yyyyMMdd-HHmmss");

// The folder of `chemin`, created with its missing ancestors; the folder itself 0700.
void creer_le_dossier(const QString& chemin) {
    const QString dossier = QFileInfo(chemin).absolutePath();
    // A folder that exists is left as it is, its permissions included.
    if (QFileInfo(dossier).isDir()) return;
    const QString parent = QFileInfo(dossier).absolutePath();
    // Missing ancestors are made with the default permissions; the restricted mode goes to the
    // last folder alone, which is why it is made apart, by `mkdir`.
    if (!QFileInfo(parent).isDir() && !QDir().mkpath(parent)) {
        throw Erreur(QStringLiteral("Impossible de créer le dossier « %1 ».").arg(QDir::toNativeSeparators(parent)));
    }
    // EEXIST is no failure: another thread or process may have made the folder since the test
    // above.
    if (::mkdir(QFile::encodeName(dossier).constData(), config::MODE_DOSSIER) != 0 && errno != EEXIST) {
        throw Erreur(QStringLiteral("Impossible de créer le dossier « %1 ».").arg(QDir::toNativeSeparators(dossier)));
    }
}

// `chemin` absolute with symbolic links resolved: the file's own when it exists, else its
// folder's followed by its name.
QString cle_de_verification(const QString& chemin) {
    const QFileInfo info(chemin);
    // Qt gives an empty canonical path for a file that does not exist, which is the case at a
    // first launch; the folder's canonical path then stands in. A plain file thus gets the same
    // key before and after its creation, and is checked once.
    const QString canonique = info.canonicalFilePath();
    if (!canonique.isEmpty()) return canonique;
    const QString dossier = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (dossier.isEmpty() ? info.absolutePath() : dossier) + QLatin1Char('/') + info.fileName();
}

// The size of the base's pages, taken when the file is made (an existing file keeps its own).
// Mirror rows are JSON texts of about a kilobyte: a 4 KiB page holds only a few and often leaves
// a fifth of itself empty, and the indexes built after a first fill are deeper; 16 KiB pages pack
// the rows and make a first fill about a third faster, reads unchanged.
constexpr std::string_view TAILLE_DES_PAGES = "PRAGMA page_size=16384";

// The order of the settings matters. The wait on a lock comes first so that the later ones benefit
// from it, and the page size comes before WAL because SQLite no longer changes it once a base is
// in that mode.
base::Connexion connecter(const QString& chemin) {
    base::Connexion c(chemin, base::Ouverture{10000, true, false});
    c.executer("PRAGMA busy_timeout=10000");
    // Deleted content is overwritten with zeros in the base's pages, rather than left in the free
    // space of the file.
    c.executer("PRAGMA secure_delete=ON");
    c.executer(TAILLE_DES_PAGES);
    c.executer("PRAGMA journal_mode=WAL");
    // With WAL, NORMAL does not sync at each commit: a power cut may lose the last commits but
    // leaves the base consistent.
    c.executer("PRAGMA synchronous=NORMAL");
    return c;
}

// Runs after the connection is set up, since the companions of the base appear only once it is in
// use. A suffix with no file is passed over.
void restreindre_les_fichiers(const QString& chemin) {
    for (const auto suffixe : SUFFIXES) {
        const QString fichier = chemin + en_texte(suffixe);
        if (QFileInfo::exists(fichier)) config::restreindre(fichier, config::MODE_FICHIER);
    }
}

// ---- the check of a salvaged table definition ----

bool espace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Moves `i` to the next byte that is not white space, or to the end of `s`.
void sauter_les_espaces(std::string_view s, size_t& i) {
    while (i < s.size() && espace(s[i])) ++i;
}

// Reads one keyword at s[i], in either case. `mot` must be in capital ASCII letters and `i` no
// greater than s.size(), or the subtraction would wrap around. `i` moves past the word only on
// success, so a caller can try another reading from the same place.
bool mot_cle(std::string_view s, size_t& i, std::string_view mot) {
    if (s.size() - i < mot.size()) return false;
    for (size_t k = 0; k < mot.size(); ++k) {
        const char c = s[i + k];
        const char m = mot[k];
        // The small letter is the capital plus 32: for 'C' (67), both 'C' and 'c' (99) match.
        if (c != m && c != static_cast<char>(m + ('a' - 'A'))) return false;
    }
    const size_t fin = i + mot.size();
    if (fin < s.size()) {
        // The word must end here: "TABLES" is not read as TABLE followed by "S". Bytes from 0x80
        // up belong to names, as in SQLite, and the unsigned type is needed because `isalnum` is
        // undefined for a negative char.
        const auto suivant = static_cast<unsigned char>(s[fin]);
        if (std::isalnum(suivant) || suivant == '_' || suivant >= 0x80 || suivant == '$') return false;
    }
    i = fin;
    return true;
}

// The table name at s[i], unquoted; nullopt when it is not a single plain or quoted name.
std::optional<std::string> nom_de_table(std::string_view s, size_t& i) {
    if (i >= s.size()) return std::nullopt;
    const char ouvrant = s[i];
    char fermant = 0;
    if (ouvrant == '"' || ouvrant == '\'' || ouvrant == '`') fermant = ouvrant;
    if (ouvrant == '[') fermant = ']';
    std::string nom;
    if (fermant) {
        ++i;
        while (i < s.size()) {
            if (s[i] == fermant) {
                // A doubled quote inside a quoted name stands for one: "a""b" reads as a"b. Names
                // in square brackets have no such escape, so the first ']' ends them.
                if (fermant != ']' && i + 1 < s.size() && s[i + 1] == fermant) {
                    nom += fermant;
                    i += 2;
                    continue;
                }
                ++i;
                return nom;
            }
            nom += s[i++];
        }
        // The closing quote was never met.
        return std::nullopt;
    }
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (!(std::isalnum(c) || c == '_' || c >= 0x80 || c == '$')) break;
        nom += static_cast<char>(c);
        ++i;
    }
    if (nom.empty()) return std::nullopt;
    return nom;
}

// What the authorizer is given: the only table the statement may touch, and a mark set at the
// first thing refused.
struct Autorisation {
    std::string nom;
    bool refus = false;
};

// SQLite calls this while it compiles a statement, once for each thing the statement would do.
// Only what creating the table `nom` in "main" requires is let through; whatever is not listed
// falls to the default and is refused, so a new need must be added here explicitly.
int autoriser(void* donnees, int action, const char* a, const char* b, const char* base_, const char*) {
    auto* autorisation = static_cast<Autorisation*>(donnees);
    const std::string_view x = a ? a : "";
    const std::string_view y = b ? b : "";
    const std::string_view schema = base_ ? base_ : "main";
    // The mark records the refusal on our side too, so the caller can test it after compiling.
    auto refuser = [&] {
        autorisation->refus = true;
        return SQLITE_DENY;
    };
    // Other schemas are refused, the attached damaged base and "temp" included: the definition may
    // act on the new base alone.
    if (schema != "main") return refuser();
    switch (action) {
    case SQLITE_CREATE_TABLE: return x == autorisation->nom ? SQLITE_OK : refuser();
    // For an index SQLite passes the index name first and its table second, hence `y` here where
    // the table case tests `x`.
    case SQLITE_CREATE_INDEX: return y == autorisation->nom ? SQLITE_OK : refuser();  // the key's own index
    case SQLITE_INSERT:
    // Creating a table makes SQLite write a row into its own schema table, under either of these
    // names.
    case SQLITE_UPDATE: return (x == "sqlite_master" || x == "sqlite_schema") ? SQLITE_OK : refuser();
    case SQLITE_READ:
        return (x == autorisation->nom || x == "sqlite_master" || x == "sqlite_schema") ? SQLITE_OK : refuser();
    case SQLITE_FUNCTION: return SQLITE_OK;  // in a CHECK constraint; evaluated only when rows are copied
    default: return refuser();
    }
}

// Executes the salvaged definition of `nom` in the new base, when it is acceptable.
void creer_depuis_la_definition(base::Connexion& c, std::string_view definition, std::string_view nom) {
    // Two independent checks: the head of the text here, then, through the authorizer, what SQLite
    // itself finds in the whole statement. The text was read from a damaged file and is executed
    // as SQL, so neither check should be dropped for the other.
    if (!interne::definition_acceptable(definition, nom)) {
        throw base::ErreurBase(SQLITE_AUTH, QStringLiteral("définition de table refusée"));
    }
    Autorisation autorisation{std::string(nom)};
    // SQLite keeps the address of a local variable from here on. The authorizer must therefore be
    // removed on both ways out, by return and by exception; left in place, it would also refuse
    // the copy of the rows that follows.
    sqlite3_set_authorizer(c.natif(), autoriser, &autorisation);
    try {
        base::Requete r = c.preparer_une(definition);
        if (autorisation.refus) throw base::ErreurBase(SQLITE_AUTH, QStringLiteral("définition de table refusée"));
        r.executer();
    } catch (...) {
        sqlite3_set_authorizer(c.natif(), nullptr, nullptr);
        throw;
    }
    sqlite3_set_authorizer(c.natif(), nullptr, nullptr);
}

}  // namespace

std::vector<MiseDeCote> prendre_les_mises_de_cote() {
    const std::lock_guard<std::mutex> garde(mises_de_cote_verrou);
    std::vector<MiseDeCote> prises;
    // The swap under the lock empties the shared list in one step, so each note is handed out once
    // even if two callers ask together.
    prises.swap(mises_de_cote());
    return prises;
}

namespace interne {

// Groups the set-aside files by the date in their name, then keeps at most one group: the latest,
// and only while it is no older than GARDE_JOURS. With copies from yesterday and today,
// yesterday's goes even though it is recent.
void elaguer_les_copies(const QString& chemin, const QDateTime& maintenant) {
    const QFileInfo base(chemin);
    const QDir dossier = base.absoluteDir();
    const QString debut = base.fileName() + MARQUE_DE_COTE;
    // Each set-aside by its date, with the files that make it (the copy and its companions).
    std::map<QDateTime, QStringList> copies;
    // `Hidden` is needed to list copies of a base whose name begins with a dot.
    for (const QString& nom : dossier.entryList({debut + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        QString date = nom.mid(debut.size());
        for (const auto suffixe : SUFFIXES) {
            const QString s = en_texte(suffixe);
            // The suffix of a companion file is cut off before the date is read, so that it joins
            // the group of its base. The empty suffix is skipped because every name ends with it,
            // and the loop would stop there without cutting anything.
            if (!s.isEmpty() && date.endsWith(s)) {
                date.chop(s.size());
                break;
            }
        }
        const QDateTime quand = QDateTime::fromString(date, FORMAT_DE_COTE);
        // A file that bears the marker but no readable date is left alone.
        if (!quand.isValid()) continue;
        copies[quand].append(dossier.filePath(nom));
    }
    if (copies.empty()) return;
    const QDateTime limite = maintenant.addDays(-GARDE_JOURS);
    // The map is sorted by date, so its last key is the latest; it is not empty at this point.
    const QDateTime derniere = copies.rbegin()->first;
    for (const auto& [quand, fichiers] : copies) {
        if (quand == derniere && quand >= limite) continue;
        for (const QString& fichier : fichiers) QFile::remove(fichier);
    }
}

// Taken into account from the next health check on.
void poser_delai_verification_ms(int ms) { delai_verification = ms; }

// After this, the next opening of each path checks its file again.
void oublier_les_verifications() {
    const std::lock_guard<std::mutex> garde(verifiees_verrou);
    verifiees().clear();
}

// Accepts only a text that begins with CREATE TABLE, optionally IF NOT EXISTS, then exactly `nom`,
// then "(". For `attente`, both `create table "attente" (` and `CREATE TABLE IF NOT EXISTS
// attente(` pass, while `CREATE TEMP TABLE attente (` fails because TABLE must follow CREATE. The
// text after the parenthesis is not looked at; the authorizer covers it.
bool definition_acceptable(std::string_view s, std::string_view nom) {
    size_t i = 0;
    sauter_les_espaces(s, i);
    if (!mot_cle(s, i, "CREATE")) return false;
    sauter_les_espaces(s, i);
    if (!mot_cle(s, i, "TABLE")) return false;
    sauter_les_espaces(s, i);
    {
        // Read with a cursor of its own: without IF, `i` has not moved and the name is read from
        // there. Once IF is seen, NOT and EXISTS must follow.
        size_t j = i;
        if (mot_cle(s, j, "IF")) {
            sauter_les_espaces(s, j);
            if (!mot_cle(s, j, "NOT")) return false;
            sauter_les_espaces(s, j);
            if (!mot_cle(s, j, "EXISTS")) return false;
            sauter_les_espaces(s, j);
            i = j;
        }
    }
    const auto lu = nom_de_table(s, i);
    // The comparison is exact, case included.
    if (!lu || *lu != nom) return false;
    sauter_les_espaces(s, i);
    // A column list must follow the name: "AS SELECT" and a schema-qualified name are refused.
    return i < s.size() && s[i] == '(';
}

// Healthy means that the first row of SQLite's quick check is "ok". An error while opening or
// checking means damaged, except for a base held by someone else.
bool saine(const QString& chemin) {
    try {
        base::Connexion c(chemin, base::Ouverture{delai_verification.load(), false, false, true});
        base::Requete r = c.preparer("PRAGMA quick_check");
        if (!r.pas()) return false;
        return r.qtexte(0).toLower() == QLatin1String("ok");
    } catch (const base::ErreurBase& e) {
        if (e.operationnelle()) {
            // A locked or busy base is in use, not damaged. Answering false here would have the
            // caller move it away from under its user, so the error's text is searched to tell the
            // two apart.
            const QString detail = e.detail.toLower();
            return detail.contains(QLatin1String("locked")) || detail.contains(QLatin1String("busy"));
        }
        return false;
    }
}

// Renames the base and its companions, makes a new base at the old path, and copies into it what
// can still be read of TABLES_A_SAUVER. Nothing must hold the base open through this path
// meanwhile: `ouvrir_la_base` calls it before making its own connection. A failed rename throws,
// while a table that cannot be read is only logged.
void mettre_de_cote_et_sauver(const QString& chemin) {
    const QString horodatage = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString de_cote = chemin + QStringLiteral(".corrompue-") + horodatage;
    for (const auto suffixe : SUFFIXES) {
        const QString source = chemin + en_texte(suffixe);
        if (!QFileInfo::exists(source)) continue;
        // The companions keep their suffix after the new name, since SQLite looks for a base's log
        // under the base's own name: the attached copy is then read with the commits still in its
        // log.
        const QString cible = de_cote + en_texte(suffixe);
        if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(cible).constData()) != 0) {
            throw Erreur(QStringLiteral("Impossible de mettre de côté la base locale abîmée « %1 ».")
                             .arg(QDir::toNativeSeparators(source)));
        }
    }
    journal::erreur(
        journal::mirevo_bureau(),
        QStringLiteral("Base locale abîmée : mise de côté sous %1, reconstruite.").arg(QFileInfo(de_cote).fileName()));

    // The set-aside file is only read: its write-ahead log stays as it was.
    base::Connexion c(chemin, base::Ouverture{5000, true, false, true});
    // Before any table is made, while the new file can still take the page size.
    c.executer(TAILLE_DES_PAGES);
    try {
        {
            // The path is bound as a value, so a quote in a folder's name needs no escaping.
            base::Requete attacher = c.preparer_une("ATTACH DATABASE ? AS ancienne");
            attacher.lier(1, de_cote);
            attacher.executer();
        }
        for (const auto table : TABLES_A_SAUVER) {
            // Each table has its own net: one that cannot be read is logged and the next one is
            // still tried.
            try {
                std::string definition;
                {
                    base::Requete lire =
                        c.preparer_une("SELECT sql FROM ancienne.sqlite_master WHERE type = 'table' AND name = ?");
                    lire.lier(1, table);
                    // Copied into a string of its own, because the statement that gave it ends
                    // with this block, before the definition is executed.
                    if (lire.pas() && !lire.nul(0)) definition = std::string(lire.texte(0));
                }
                // The old base had no such table, which is normal for a file of an older layout;
                // the tables missing here are created when the queue is opened.
                if (definition.empty()) continue;
                creer_depuis_la_definition(c, definition, table);
                const std::string nom(table);
                // `SELECT *` fits by position because the new table was just made from the old
                // one's definition. OR IGNORE skips a row that breaks a constraint, such as a
                // second row under one key, instead of losing the whole table. The name comes from
                // our own list, so it can be joined to the SQL.
                c.executer("INSERT OR IGNORE INTO main." + nom + " SELECT * FROM ancienne." + nom);
            } catch (const base::ErreurBase&) {
                journal::erreur(
                    journal::mirevo_bureau(),
                    QStringLiteral("Table %1 illisible dans la base abîmée : non recopiée.").arg(en_texte(table)));
            }
        }
        c.executer("DETACH DATABASE ancienne");
    } catch (const base::ErreurBase&) {
        // The attachment or the detachment failed: what was copied stays.
    }
    // The number of waiting writes that were recovered, over all accounts. It stays 0 when the
    // table was not recovered or cannot be counted.
    int gardees = 0;
    try {
        // Asks the schema first, because counting rows in a table that does not exist would be an
        // error.
        base::Requete compter =
            c.preparer_une("SELECT count(*) FROM main.sqlite_master WHERE type = 'table' AND name = 'attente'");
        if (compter.pas() && compter.entier(0) > 0) {
            base::Requete lignes = c.preparer_une("SELECT count(*) FROM main.attente");
            if (lignes.pas()) gardees = static_cast<int>(lignes.entier(0));
        }
    } catch (const base::ErreurBase&) {
        // Nothing countable: nothing is said to be kept.
    }
    // Closed before the note is made and before the caller opens its own connection to the same
    // file.
    c.fermer();
    noter_la_mise_de_cote(MiseDeCote{chemin, de_cote, gardees});
}

}  // namespace interne

// The folder comes first, since the key of a file not yet made is built from its folder's real
// path. The check and the salvage come before `connecter`, because the file may be renamed. Later
// openings of the same path in this process go straight to the connection.
base::Connexion ouvrir_la_base(const QString& chemin) {
    creer_le_dossier(chemin);
    const QString cle = cle_de_verification(chemin);
    if (a_verifier(cle)) {
        if (QFileInfo::exists(chemin) && !interne::saine(chemin)) interne::mettre_de_cote_et_sauver(chemin);
        try {
            interne::elaguer_les_copies(chemin, QDateTime::currentDateTime());
        } catch (const std::exception&) {
            // Old copies that cannot be listed or removed wait for the next run.
        }
    }
    base::Connexion c = connecter(chemin);
    // The log is folded back by the folding thread, never at a commit of this connection (the
    // window's writes would wait for it).
    repli::confier(c.natif(), chemin);
    restreindre_les_fichiers(chemin);
    return c;
}

// ---- Operation ----

double Operation::age_minutes(const horloge::Horloge& h) const {
    // Both times are in seconds: 90 s give 1.5. The floor at 0 covers a computer clock set back
    // since the write was queued.
    return std::max(0.0, (h.epoque_s() - cree_le) / 60.0);
}

// ---- FileDattente ----

namespace {

// Only the oldest columns: the constructor adds the others from COLONNES_AJOUTEES, so a new base
// and an old one go through the same steps. IF NOT EXISTS leaves an existing table as it is, older
// key included.
constexpr std::string_view CREER_ATTENTE =
    "CREATE TABLE IF NOT EXISTS attente (id TEXT NOT NULL, compte TEXT NOT NULL, cree_le REAL NOT NULL, "
    "libelle TEXT NOT NULL, methode TEXT NOT NULL, url TEXT NOT NULL, corps TEXT NOT NULL, "
    "tentatives INTEGER NOT NULL DEFAULT 0, dernier_echec TEXT NOT NULL DEFAULT '', PRIMARY KEY (compte, id))";

// The whole layout, for rebuilding a table of an older key.
constexpr std::string_view ATTENTE_COMPLETE =
    "CREATE TABLE IF NOT EXISTS attente (id TEXT NOT NULL, compte TEXT NOT NULL, cree_le REAL NOT NULL, "
    "libelle TEXT NOT NULL, methode TEXT NOT NULL, url TEXT NOT NULL, corps TEXT NOT NULL, "
    "tentatives INTEGER NOT NULL DEFAULT 0, dernier_echec TEXT NOT NULL DEFAULT '', "
    "ressource TEXT NOT NULL DEFAULT '', objet TEXT NOT NULL DEFAULT '', creation INTEGER NOT NULL DEFAULT 0, "
    "rang INTEGER NOT NULL DEFAULT 0, version INTEGER NOT NULL DEFAULT 0, partie INTEGER NOT NULL DEFAULT 0, "
    "ecriture TEXT NOT NULL DEFAULT '', PRIMARY KEY (compte, id))";

// The rows whose last waiting write left the queue, until the mirror has taken them back.
constexpr std::string_view CREER_A_RELIRE =
    "CREATE TABLE IF NOT EXISTS a_relire (compte TEXT NOT NULL, ressource TEXT NOT NULL, objet TEXT NOT NULL, "
    "PRIMARY KEY (compte, ressource, objet))";

constexpr std::string_view CREER_REJETS =
    "CREATE TABLE IF NOT EXISTS rejets (id TEXT NOT NULL, compte TEXT NOT NULL, le REAL NOT NULL, "
    "libelle TEXT NOT NULL, raison TEXT NOT NULL, ressource TEXT NOT NULL DEFAULT '', "
    "objet TEXT NOT NULL DEFAULT '', reponse TEXT NOT NULL DEFAULT '', ecriture TEXT NOT NULL DEFAULT '', "
    "PRIMARY KEY (compte, id))";

// SQLite adds a NOT NULL column to an existing table only with a default that is not null, so each
// declaration must carry one.
struct AjoutDeColonne {
    std::string_view nom;
    std::string_view declaration;
};
// These columns must also appear in ATTENTE_COMPLETE and COLONNES_ATTENTE: one left out there
// would lose its content when a table is rebuilt.
constexpr std::array<AjoutDeColonne, 7> COLONNES_AJOUTEES = {{
    {"ressource", "TEXT NOT NULL DEFAULT ''"},
    {"objet", "TEXT NOT NULL DEFAULT ''"},
    {"creation", "INTEGER NOT NULL DEFAULT 0"},
    {"rang", "INTEGER NOT NULL DEFAULT 0"},
    {"version", "INTEGER NOT NULL DEFAULT 0"},
    {"partie", "INTEGER NOT NULL DEFAULT 0"},
    {"ecriture", "TEXT NOT NULL DEFAULT ''"},
}};

constexpr std::string_view COLONNES_ATTENTE =
    "id, compte, cree_le, libelle, methode, url, corps, tentatives, dernier_echec, ressource, objet, creation, rang, "
    "version, partie, ecriture";
// `reponse` and `ecriture` are left out because a table under the older key may lack them; the
// rebuilt rows take the empty default.
constexpr std::string_view COLONNES_REJETS = "id, compte, le, libelle, raison, ressource, objet";

struct Colonnes {
    std::set<std::string> noms;
    bool compte_dans_la_cle = false;
};

// Reads the layout from SQLite itself. `pk` is 0 for a column outside the primary key and
// otherwise its place in it, counted from 1, so `compte` gives 1 under the current key. A table
// that does not exist gives an empty set.
Colonnes colonnes_de(base::Connexion& c, std::string_view table) {
    Colonnes resultat;
    base::Requete r = c.preparer("PRAGMA table_info(" + std::string(table) + ")");
    const int nom = r.colonne("name");
    const int pk = r.colonne("pk");
    while (r.pas()) {
        const std::string n(r.texte(nom));
        if (n == "compte" && r.entier(pk) > 0) resultat.compte_dans_la_cle = true;
        resultat.noms.insert(n);
    }
    return resultat;
}

// Rebuilds a table stored with the identifier as its only key under the key (compte, id).
void recles(base::Connexion& c, std::string_view table, std::string_view creation, std::string_view colonnes) {
    const std::string t(table);
    const std::string neuve = t + "_par_compte";
    std::string sql(creation);
    // Only the first occurrence is replaced, and it must be the table's name: "CREATE TABLE IF NOT
    // EXISTS attente (" becomes "... attente_par_compte (".
    sql.replace(sql.find(t), t.size(), neuve);
    c.executer("DROP TABLE IF EXISTS " + neuve);
    c.executer(sql);
    const std::string liste(colonnes);
    // Copying in rowid order gives the new rows rowids in the same order, which the listings use
    // to settle ties.
    c.executer("INSERT INTO " + neuve + " (" + liste + ") SELECT " + liste + " FROM " + t + " ORDER BY rowid");
    c.executer("DROP TABLE " + t);
    c.executer("ALTER TABLE " + neuve + " RENAME TO " + t);
}

// A negative index stands for a column the result does not have.
QString texte_colonne(base::Requete& r, int i) { return i < 0 ? QString() : r.qtexte(i); }

// A grade sheet queued by an earlier version carries every line of its grid without the state
// each replaced: sent as it is, it would write the grid read before the cut over any mark changed
// elsewhere since. Each such line is given its own state as the one it replaces, so that the
// server writes none of them over a different mark: a line the server already holds changes
// nothing, and every other one comes back as a conflict for the teacher to settle.
void proteger_les_notes_d_avant(base::Connexion& c) {
    // The changed rows are gathered first and written after the reading statement has ended, so
    // that the table is not modified while it is being read.
    std::vector<std::pair<long long, std::string>> changees;
    {
        // Covers every account in the file, not just the one being opened.
        base::Requete r = c.preparer("SELECT rowid, corps FROM attente WHERE id LIKE 'notes:%'");
        while (r.pas()) {
            std::optional<Json> corps = json::lire(r.texte(1));
            if (!corps || !corps->is_object()) continue;
            const auto lignes = corps->find("notes");
            if (lignes == corps->end() || !lignes->is_array()) continue;
            bool change = false;
            for (Json& l : *lignes) {
                // A line that already has its "avant" is left alone. This makes the step
                // repeatable, which it must be, since it runs each time a queue is opened.
                if (!l.is_object() || l.contains("avant")) continue;
                // A field missing from the line is written as null: {"valeur": 12} receives
                // {"valeur": 12, "absent": null, "appreciation": null}.
                l["avant"] = Json{{"valeur", valeurs::champ(l, "valeur")},
                                  {"absent", valeurs::champ(l, "absent")},
                                  {"appreciation", valeurs::champ(l, "appreciation")}};
                change = true;
            }
            if (change) changees.emplace_back(r.entier(0), json::compact(*corps));
        }
    }
    for (const auto& [ligne, corps] : changees) {
        base::Requete u = c.preparer("UPDATE attente SET corps = ? WHERE rowid = ?");
        u.lier(1, std::string_view(corps)).lier(2, ligne);
        u.executer();
    }
}

}  // namespace

// The clock is kept by address and must outlive the queue.
FileDattente::FileDattente(const QString& dossier, const QString& compte, const horloge::Horloge& horloge)
    : chemin_(config::dossier_ou_donnees(dossier) + QLatin1Char('/') + NOM_FICHIER),
      compte_(compte),
      horloge_(&horloge),
      connexion_(ouvrir_la_base(chemin_)) {
    connexion_.executer(CREER_ATTENTE);
    // The upgrade of an older layout lands whole or not at all: a cut between the new column
    // and the ranks would leave the queue without its order.
    connexion_.transaction([&] {
        // Read once, before any column is added: the tests on "rang" and on the key below are
        // about the table as it was found.
        const Colonnes avant = colonnes_de(connexion_, "attente");
        for (const auto& ajout : COLONNES_AJOUTEES) {
            if (avant.noms.count(std::string(ajout.nom))) continue;
            connexion_.executer("ALTER TABLE attente ADD COLUMN " + std::string(ajout.nom) + " " +
                                std::string(ajout.declaration));
        }
        // Without ranks, the order of the queue was that of creation. Rows created at times 5, 3
        // and 9 receive ranks 2, 1 and 3.
        if (!avant.noms.count("rang")) {
            std::vector<long long> lignes;
            {
                base::Requete r = connexion_.preparer("SELECT rowid FROM attente ORDER BY cree_le, rowid");
                while (r.pas()) lignes.push_back(r.entier(0));
            }
            base::Requete classer = connexion_.preparer("UPDATE attente SET rang = ? WHERE rowid = ?");
            long long rang = 0;
            for (const long long ligne : lignes) {
                classer.lier(1, ++rang).lier(2, ligne);
                classer.executer();
                // The one statement is reset so that it can be bound and run again for the next
                // row.
                classer.reinitialiser();
            }
        }
        // After the columns are added, because the copy names all of them.
        if (!avant.compte_dans_la_cle) recles(connexion_, "attente", ATTENTE_COMPLETE, COLONNES_ATTENTE);
        proteger_les_notes_d_avant(connexion_);
    });
    connexion_.executer(CREER_A_RELIRE);
    connexion_.executer(CREER_REJETS);
    connexion_.transaction([&] {
        // A table just created has the current key; only one from an older layout is rebuilt. The
        // two columns are added afterwards, so the copy never has to name them.
        if (!colonnes_de(connexion_, "rejets").compte_dans_la_cle) {
            recles(connexion_, "rejets", CREER_REJETS, COLONNES_REJETS);
        }
        // The server's answer, kept since a later version: the older refusals have none.
        if (!colonnes_de(connexion_, "rejets").noms.count("reponse"))
            connexion_.executer("ALTER TABLE rejets ADD COLUMN reponse TEXT NOT NULL DEFAULT ''");
        // What was typed, kept since a later version.
        if (!colonnes_de(connexion_, "rejets").noms.count("ecriture"))
            connexion_.executer("ALTER TABLE rejets ADD COLUMN ecriture TEXT NOT NULL DEFAULT ''");
    });
}

// Queues a write, or replaces the one waiting under the same identifier for this account. A
// replacement takes the new content, clears the failures and draws a new version, but keeps its
// rank: with ranks 1, 2 and 3, queueing the first again leaves it at 1, while a new write gets 4.
// The new version is what prevents a sender still holding the old one from removing the new
// content.
QString FileDattente::empiler(const QString& libelle, const QString& methode, const QString& url, const Json& corps,
                              const QString& identifiant, const QString& ressource, const QString& objet,
                              bool creation) {
    // Without an identifier the write gets a random one, so it can replace nothing.
    const QString id = identifiant.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : identifiant;
    const std::string texte = json::compact(corps);
    base::Requete r = connexion_.preparer(
        "INSERT INTO attente (id, compte, cree_le, libelle, methode, url, corps, ressource, objet, creation, rang, "
        "version) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, (SELECT COALESCE(MAX(rang), 0) + 1 FROM attente), "
        "random()) "
        "ON CONFLICT (compte, id) DO UPDATE SET cree_le = excluded.cree_le, libelle = excluded.libelle, "
        "methode = excluded.methode, url = excluded.url, corps = excluded.corps, ressource = excluded.ressource, "
        "objet = excluded.objet, creation = excluded.creation, tentatives = 0, dernier_echec = '', "
        "version = excluded.version");
    r.lier(1, id).lier(2, compte_).lier(3, horloge_->epoque_s()).lier(4, libelle).lier(5, methode).lier(6, url);
    r.lier(7, std::string_view(texte)).lier(8, ressource).lier(9, objet).lier(10, creation);
    r.executer();
    return id;
}

// Columns are found by name, so the order in which upgrades added them does not matter. The
// statement must already stand on a row.
Operation FileDattente::depuis(base::Requete& r) const {
    Operation op;
    op.identifiant = r.qtexte("id");
    op.libelle = r.qtexte("libelle");
    op.methode = r.qtexte("methode");
    op.url = r.qtexte("url");
    // A body that cannot be read becomes an empty object instead of an exception, so one such row
    // does not stop the whole list.
    op.corps = json::lire(r.texte("corps")).value_or(Json::object());
    op.cree_le = r.reel("cree_le");
    op.tentatives = static_cast<int>(r.entier("tentatives"));
    op.dernier_echec = r.qtexte("dernier_echec");
    op.ressource = texte_colonne(r, r.colonne("ressource"));
    op.objet = texte_colonne(r, r.colonne("objet"));
    const int creation = r.colonne("creation");
    op.creation = creation >= 0 && r.entier(creation) != 0;
    const int version = r.colonne("version");
    op.version = version >= 0 ? r.entier(version) : 0;
    const int partie = r.colonne("partie");
    op.partie = partie >= 0 && r.entier(partie) != 0;
    op.ecriture = texte_colonne(r, r.colonne("ecriture"));
    return op;
}

std::vector<Operation> FileDattente::file() {
    std::vector<Operation> resultat;
    // The rank decides; the creation time and the rowid only settle equal ranks.
    base::Requete r = connexion_.preparer("SELECT * FROM attente WHERE compte = ? ORDER BY rang, cree_le, rowid");
    r.lier(1, compte_);
    while (r.pas()) resultat.push_back(depuis(r));
    return resultat;
}

std::optional<Operation> FileDattente::operation(const QString& identifiant) {
    base::Requete r = connexion_.preparer("SELECT * FROM attente WHERE compte = ? AND id = ?");
    r.lier(1, compte_).lier(2, identifiant);
    if (!r.pas()) return std::nullopt;
    return depuis(r);
}

// The first waiting write that creates `objet`. An empty resource on either side matches all:
// asked with "", any row fits, and a row stored without a resource fits any question.
std::optional<Operation> FileDattente::creation_en_attente(const QString& objet, const QString& ressource) {
    if (objet.isEmpty()) return std::nullopt;
    base::Requete r =
        connexion_.preparer("SELECT * FROM attente WHERE compte = ?1 AND objet = ?2 AND creation = 1 "
                            "AND (?3 = '' OR ressource = '' OR ressource = ?3) ORDER BY rang, rowid LIMIT 1");
    r.lier(1, compte_).lier(2, objet).lier(3, ressource);
    if (!r.pas()) return std::nullopt;
    return depuis(r);
}

int FileDattente::retirer_objet(const QString& objet, const QString& ressource) {
    // An empty object would name every operation that touches no row: nothing is removed.
    if (objet.isEmpty()) return 0;
    // The resource is matched as in `creation_en_attente`. Unlike `retirer_et_noter`, this leaves
    // nothing in `a_relire`.
    base::Requete r = connexion_.preparer(
        "DELETE FROM attente WHERE compte = ?1 AND objet = ?2 AND (?3 = '' OR ressource = '' OR ressource = ?3)");
    r.lier(1, compte_).lier(2, objet).lier(3, ressource);
    r.executer();
    return static_cast<int>(connexion_.changements());
}

int FileDattente::nombre() {
    base::Requete r = connexion_.preparer("SELECT COUNT(*) FROM attente WHERE compte = ?");
    r.lier(1, compte_);
    return r.pas() ? static_cast<int>(r.entier(0)) : 0;
}

QSet<QString> FileDattente::objets_en_attente() {
    QSet<QString> resultat;
    // Writes tied to no object are left out, so the set never holds an empty name.
    base::Requete r = connexion_.preparer("SELECT objet FROM attente WHERE compte = ? AND objet != ''");
    r.lier(1, compte_);
    while (r.pas()) resultat.insert(r.qtexte(0));
    return resultat;
}

bool FileDattente::touche(const QString& objet) {
    if (objet.isEmpty()) return false;
    base::Requete r = connexion_.preparer("SELECT 1 FROM attente WHERE compte = ? AND objet = ? LIMIT 1");
    r.lier(1, compte_).lier(2, objet);
    return r.pas();
}

// Removes a write and, if it was the last one waiting for its object, notes the row to be read
// back. With two writes on one object, the first removal notes nothing and the second does. Given
// a version, it touches the row only if that version still stands, and returns whether a row was
// removed. `noter_rejet` calls it with a transaction already open, so `transaction` has to allow
// for that.
bool FileDattente::retirer_et_noter(const QString& identifiant, std::optional<long long> version) {
    return connexion_.transaction([&] {
        const std::string_view quelle = version ? " AND version = ?3" : "";
        {
            // Must come before the deletion, as it copies the resource and object from the row
            // about to go. OR IGNORE covers a row already noted.
            base::Requete r = connexion_.preparer(
                "INSERT OR IGNORE INTO a_relire (compte, ressource, objet) SELECT a.compte, a.ressource, a.objet "
                "FROM attente AS a WHERE a.compte = ?1 AND a.id = ?2" +
                std::string(quelle) +
                " AND a.ressource != '' AND a.objet != '' AND NOT EXISTS (SELECT 1 FROM attente AS b "
                "WHERE b.compte = a.compte AND b.objet = a.objet AND b.id != a.id)");
            r.lier(1, compte_).lier(2, identifiant);
            if (version) r.lier(3, *version);
            r.executer();
        }
        base::Requete r =
            connexion_.preparer("DELETE FROM attente WHERE compte = ?1 AND id = ?2" + std::string(quelle));
        r.lier(1, compte_).lier(2, identifiant);
        if (version) r.lier(3, *version);
        r.executer();
        return connexion_.changements() > 0;
    });
}

// Removes whatever content now waits under the identifier; the form with a version spares a write
// queued again since it was read.
void FileDattente::depiler(const QString& identifiant) { retirer_et_noter(identifiant, std::nullopt); }

bool FileDattente::depiler(const QString& identifiant, long long version) {
    return retirer_et_noter(identifiant, version);
}

std::vector<ARelire> FileDattente::a_relire() {
    std::vector<ARelire> resultat;
    base::Requete r = connexion_.preparer("SELECT ressource, objet FROM a_relire WHERE compte = ? ORDER BY rowid");
    r.lier(1, compte_);
    while (r.pas()) resultat.push_back({r.qtexte(0), r.qtexte(1)});
    return resultat;
}

// To be called once the row has been taken back, or `a_relire` would go on listing it.
void FileDattente::relue(const QString& ressource, const QString& objet) {
    base::Requete r = connexion_.preparer("DELETE FROM a_relire WHERE compte = ? AND ressource = ? AND objet = ?");
    r.lier(1, compte_).lier(2, ressource).lier(3, objet);
    r.executer();
}

// Turns a waiting creation into a change of an existing row, in place: rank and failure count
// stay. The new version means that the caller's old one no longer matches. Returns false, with
// nothing changed, if the write was replaced or removed meanwhile.
bool FileDattente::changer_en_modification(const QString& identifiant, long long version, const QString& methode,
                                           const QString& url, const Json& corps) {
    const std::string texte = json::compact(corps);
    base::Requete r =
        connexion_.preparer("UPDATE attente SET methode = ?, url = ?, corps = ?, creation = 0, version = random() "
                            "WHERE compte = ? AND id = ? AND version = ?");
    r.lier(1, methode).lier(2, url).lier(3, std::string_view(texte)).lier(4, compte_).lier(5, identifiant);
    r.lier(6, version);
    r.executer();
    return connexion_.changements() > 0;
}

// Frees the identifier by adding the version to it: "notes:12" at version 7 becomes "notes:12#7".
// A new write under "notes:12" then makes a row of its own instead of replacing this one, which
// keeps its rank, content and version.
bool FileDattente::mettre_de_cote(const QString& identifiant, long long version) {
    const std::optional<Operation> op = operation(identifiant);
    if (!op || op->version != version) return false;
    // The version is tested again in the statement itself, in case another connection changed the
    // row since it was read. `ecriture` keeps the write's key as it was under its former
    // identifier.
    base::Requete r =
        connexion_.preparer("UPDATE attente SET id = ?1, ecriture = ?2 WHERE compte = ?3 AND id = ?4 AND version = ?5");
    r.lier(1, identifiant + QStringLiteral("#") + QString::number(version)).lier(2, op->cle_d_ecriture());
    r.lier(3, compte_).lier(4, identifiant).lier(5, version);
    r.executer();
    return connexion_.changements() > 0;
}

// Undoes a call to `empiler`, provided the version it gave still stands. With no earlier write the
// row is deleted; otherwise the earlier content returns with its own version, failures and
// `partie`. The rank needs no restoring, since the replacement had kept it.
bool FileDattente::rendre(const QString& identifiant, long long version, const std::optional<Operation>& avant) {
    if (!avant) {
        base::Requete r = connexion_.preparer("DELETE FROM attente WHERE compte = ? AND id = ? AND version = ?");
        r.lier(1, compte_).lier(2, identifiant).lier(3, version);
        r.executer();
        return connexion_.changements() > 0;
    }
    const std::string texte = json::compact(avant->corps);
    base::Requete r = connexion_.preparer(
        "UPDATE attente SET cree_le = ?1, libelle = ?2, methode = ?3, url = ?4, corps = ?5, ressource = ?6, "
        "objet = ?7, creation = ?8, tentatives = ?9, dernier_echec = ?10, version = ?11, partie = ?12 "
        "WHERE compte = ?13 AND id = ?14 AND version = ?15");
    r.lier(1, avant->cree_le).lier(2, avant->libelle).lier(3, avant->methode).lier(4, avant->url);
    r.lier(5, std::string_view(texte)).lier(6, avant->ressource).lier(7, avant->objet).lier(8, avant->creation);
    r.lier(9, avant->tentatives).lier(10, avant->dernier_echec).lier(11, avant->version).lier(12, avant->partie);
    r.lier(13, compte_).lier(14, identifiant).lier(15, version);
    r.executer();
    return connexion_.changements() > 0;
}

void FileDattente::noter_sans_reponse(const QString& identifiant, long long version) {
    // The test on `partie = 0` makes a second call match no row, so nothing is rewritten.
    base::Requete r =
        connexion_.preparer("UPDATE attente SET partie = 1 WHERE compte = ? AND id = ? AND version = ? AND partie = 0");
    r.lier(1, compte_).lier(2, identifiant).lier(3, version);
    r.executer();
}

void FileDattente::oublier_sans_reponse(const QString& identifiant, long long version) {
    base::Requete r = connexion_.preparer("UPDATE attente SET partie = 0 WHERE compte = ? AND id = ? AND version = ?");
    r.lier(1, compte_).lier(2, identifiant).lier(3, version);
    r.executer();
}

// Not tied to a version: the failure counts against whatever waits under the identifier. `empiler`
// sets the count back to 0.
void FileDattente::noter_echec(const QString& identifiant, const QString& message) {
    base::Requete r = connexion_.preparer(
        "UPDATE attente SET tentatives = tentatives + 1, dernier_echec = ? WHERE compte = ? AND id = ?");
    r.lier(1, message).lier(2, compte_).lier(3, identifiant);
    r.executer();
}

// Moves a write from the queue to the refusals in one transaction, so a cut leaves it in one place
// or the other, not in neither. The refusal is recorded even when its version no longer waits.
void FileDattente::noter_rejet(const Operation& op, const QString& raison, const Json& reponse) {
    // IMMEDIATE takes the write lock at once, so that no other connection can write between the
    // reads below and the changes that rest on them.
    connexion_.executer("BEGIN IMMEDIATE");
    try {
        // Only the version that was refused: a gesture queued again under this identifier while
        // the request was under way stays, for the next replay.
        retirer_et_noter(op.identifiant, op.version);
        Json gardee = reponse.is_object() ? reponse : Json::object();
        // What was typed, as it was to be sent (a refusal that carries no write keeps none).
        const std::string ecriture =
            op.methode.isEmpty()
                ? std::string()
                : json::compact(
                      Json{{"methode", json::utf8(op.methode)}, {"url", json::utf8(op.url)}, {"corps", op.corps}});
        // Read before the insertion at the end, which would overwrite this entry.
        if (const std::optional<Rejet> avant = rejet(op.identifiant)) {
            // The earlier refusal of another write stays listed on its own, until the person lets
            // it go (the same write refused again replaces its own entry).
            const bool autre_ecriture = !op.methode.isEmpty() && (avant->methode != op.methode ||
                                                                  avant->url != op.url || avant->corps != op.corps);
            if (autre_ecriture) {
                // Under the moment it was refused at, in ms; two refused at one moment keep an entry each.
                long long moment = std::llround(avant->le * 1000.0);
                // Tells whether an entry already bears this moment. An earlier refusal at 2.5 s
                // goes under "...#2500", or "...#2501" if that one is taken.
                const auto prise = [&](long long m) {
                    base::Requete q = connexion_.preparer("SELECT 1 FROM rejets WHERE compte = ?1 AND id = ?2");
                    q.lier(1, compte_).lier(2, op.identifiant + QStringLiteral("#") + QString::number(m));
                    return q.pas();
                };
                while (prise(moment)) ++moment;
                // The earlier entry is copied under the new name; the original stays under its
                // identifier until the final insertion overwrites it.
                base::Requete garder = connexion_.preparer(
                    "INSERT OR REPLACE INTO rejets (id, compte, le, libelle, raison, ressource, objet, reponse, "
                    "ecriture) "
                    "SELECT ?1, compte, le, libelle, raison, ressource, objet, reponse, ecriture FROM rejets "
                    "WHERE compte = ?2 AND id = ?3");
                garder.lier(1, op.identifiant + QStringLiteral("#") + QString::number(moment));
                garder.lier(2, compte_).lier(3, op.identifiant);
                garder.executer();
            }
            const Json& anciens = valeurs::champ(avant->reponse, "conflits");
            if (anciens.is_object() && !anciens.empty()) {
                // Conflicts of the earlier refusal are carried over unless the new answer has the
                // same key: earlier {a: 1, b: 2} and new {b: 3} give {a: 1, b: 3}.
                Json conflits = valeurs::champ(gardee, "conflits").is_object() ? gardee["conflits"] : Json::object();
                for (const auto& [cle, valeur] : anciens.items())
                    if (!conflits.contains(cle)) conflits[cle] = valeur;
                gardee["conflits"] = conflits;
            }
        }
        if (!ecriture.empty()) {
            // The same write refused earlier, and listed on its own under this write's name (or a
            // version of it set aside), gives its entry to this refusal: each write listed once.
            static const QRegularExpression mis_a_part(QStringLiteral("(#[0-9]+)+$"));
            // Trailing groups of "#" and digits are removed: "notes:12#2500" gives "notes:12".
            const QString nom = QString(op.identifiant).remove(mis_a_part);
            // The beginning of the identifier is compared with `substr`, not LIKE, for which "%"
            // and "_" in a name would be wildcards. The "#" after the name keeps "notes:1" from
            // matching "notes:12". The entry of this very identifier is spared, as the next
            // statement updates it.
            base::Requete r = connexion_.preparer("DELETE FROM rejets WHERE compte = ?1 AND id != ?2 AND ecriture = ?3 "
                                                  "AND (id = ?4 OR substr(id, 1, length(?4) + 1) = ?4 || '#')");
            r.lier(1, compte_).lier(2, op.identifiant).lier(3, std::string_view(ecriture)).lier(4, nom);
            r.executer();
        }
        {
            // On an existing entry, the resource and object stay as first recorded, and a refusal
            // that carries no write does not erase the write already kept.
            base::Requete r = connexion_.preparer(
                "INSERT INTO rejets (id, compte, le, libelle, raison, ressource, objet, reponse, ecriture) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                "ON CONFLICT (compte, id) DO UPDATE SET le = excluded.le, libelle = excluded.libelle, "
                "raison = excluded.raison, reponse = excluded.reponse, "
                "ecriture = CASE WHEN excluded.ecriture = '' THEN ecriture ELSE excluded.ecriture END");
            const std::string texte = json::compact(gardee);
            r.lier(1, op.identifiant).lier(2, compte_).lier(3, horloge_->epoque_s()).lier(4, op.libelle);
            r.lier(5, raison).lier(6, op.ressource).lier(7, op.objet).lier(8, std::string_view(texte));
            r.lier(9, std::string_view(ecriture));
            r.executer();
        }
        connexion_.executer("COMMIT");
    } catch (...) {
        // The rollback puts the write back in the queue before the error reaches the caller.
        connexion_.annuler();
        throw;
    }
}

std::optional<Rejet> FileDattente::rejet(const QString& identifiant) {
    // Goes through the whole list rather than a query of its own, so the reading of a row is
    // written once. The list is a temporary that lasts for the loop, which is why the entry can be
    // moved out of it.
    for (Rejet& r : rejets())
        if (r.identifiant == identifiant) return std::move(r);
    return std::nullopt;
}

// A null answer deletes the entry; any other replaces the stored answer and leaves the date and
// reason alone.
void FileDattente::changer_rejet(const QString& identifiant, const Json& reponse) {
    if (reponse.is_null()) {
        base::Requete r = connexion_.preparer("DELETE FROM rejets WHERE compte = ? AND id = ?");
        r.lier(1, compte_).lier(2, identifiant);
        r.executer();
        return;
    }
    const std::string texte = json::compact(reponse);
    base::Requete r = connexion_.preparer("UPDATE rejets SET reponse = ? WHERE compte = ? AND id = ?");
    r.lier(1, std::string_view(texte)).lier(2, compte_).lier(3, identifiant);
    r.executer();
}

// Latest refusal first, the rowid settling equal times.
std::vector<Rejet> FileDattente::rejets() {
    std::vector<Rejet> resultat;
    base::Requete r = connexion_.preparer("SELECT * FROM rejets WHERE compte = ? ORDER BY le DESC, rowid DESC");
    r.lier(1, compte_);
    while (r.pas()) {
        Rejet rejet;
        rejet.identifiant = r.qtexte("id");
        rejet.libelle = r.qtexte("libelle");
        rejet.raison = r.qtexte("raison");
        rejet.le = r.reel("le");
        rejet.ressource = r.qtexte("ressource");
        rejet.objet = r.qtexte("objet");
        const QString reponse = r.qtexte("reponse");
        if (!reponse.isEmpty()) {
            const std::optional<Json> lue = json::lire(json::utf8(reponse));
            // An answer that is not an object is passed over, and the entry is still listed.
            if (lue && lue->is_object()) rejet.reponse = *lue;
        }
        if (r.colonne("ecriture") >= 0) {
            const std::optional<Json> ecrite = json::lire(r.texte("ecriture"));
            // An entry with no readable write, such as one kept before the column existed, leaves
            // the method, address and body at their defaults. `noter_rejet` compares these three
            // to tell one write from another.
            if (ecrite && ecrite->is_object()) {
                rejet.methode = valeurs::texte_de(*ecrite, "methode");
                rejet.url = valeurs::texte_de(*ecrite, "url");
                rejet.corps = valeurs::champ(*ecrite, "corps");
            }
        }
        resultat.push_back(std::move(rejet));
    }
    return resultat;
}

void FileDattente::oublier_rejets() {
    base::Requete r = connexion_.preparer("DELETE FROM rejets WHERE compte = ?");
    r.lier(1, compte_);
    r.executer();
}

// Deletes all that the file holds for this account and leaves the other accounts alone. Unless the
// caller passes `Repli::ailleurs`, the log is then folded into the base.
void FileDattente::vider(Repli repli) {
    // An account whose writes were all sent (a day's work ended online) has nothing here: nothing
    // is written then, and the thread that asked commits nothing.
    bool rien = true;
    {
        base::Requete r = connexion_.preparer("SELECT EXISTS (SELECT 1 FROM attente WHERE compte = ?1) OR EXISTS "
                                              "(SELECT 1 FROM rejets WHERE compte = ?1) "
                                              "OR EXISTS (SELECT 1 FROM a_relire WHERE compte = ?1)");
        r.lier(1, compte_);
        rien = r.pas() && r.entier(0) == 0;
    }
    if (!rien) {
        for (const char* sql : {"DELETE FROM attente WHERE compte = ?", "DELETE FROM rejets WHERE compte = ?",
                                "DELETE FROM a_relire WHERE compte = ?"}) {
            base::Requete r = connexion_.preparer(sql);
            r.lier(1, compte_);
            r.executer();
        }
    }
    if (repli == Repli::ailleurs) return;
    try {
        // Pages written before the deletion may still stand in the log; TRUNCATE copies it into
        // the base and then cuts it to zero length. This can fail while another connection is
        // reading.
        connexion_.executer("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const base::ErreurBase&) {
        // The deletions stand; the log is folded back at a later checkpoint.
    }
}

// Gives this account everything stored under the key `ancien`. Rows present under both keys are
// merged into this account's and the old ones deleted, and only then is the rest renamed: renaming
// first would break the primary key. An empty or identical key does nothing, and the latter
// matters, since the deletions would otherwise erase the account's own rows.
void FileDattente::migrer_compte(const QString& ancien) {
    if (ancien.isEmpty() || ancien == compte_) return;
    // With (account, identifier) as the key, one stable identifier may wait under both keys: the
    // later version wins and keeps the earlier rank, as a replacement by `empiler` would.
    connexion_.transaction([&] {
        // ?1 is the current key and ?2 the old one. Numbered parameters let both be bound every
        // time, as a statement that names only ?2 still has two places.
        auto lancer = [&](std::string_view sql) {
            base::Requete r = connexion_.preparer(sql);
            r.lier(1, compte_).lier(2, ancien);
            r.executer();
        };
        // Takes the old key's content only when it is strictly later. For a row here created at 10
        // with rank 5 and an old one created at 20 with rank 2, this step takes the old content
        // and the next one rank 2.
        lancer("UPDATE attente AS n SET cree_le = o.cree_le, libelle = o.libelle, methode = o.methode, url = o.url, "
               "corps = o.corps, ressource = o.ressource, objet = o.objet, creation = o.creation, "
               "tentatives = o.tentatives, dernier_echec = o.dernier_echec, version = random() "
               "FROM attente AS o WHERE n.compte = ?1 AND o.compte = ?2 AND o.id = n.id AND o.cree_le > n.cree_le");
        // Separate from the step above, because the smaller rank is kept whichever content won.
        lancer("UPDATE attente AS n SET rang = o.rang FROM attente AS o "
               "WHERE n.compte = ?1 AND o.compte = ?2 AND o.id = n.id AND o.rang < n.rang");
        lancer("DELETE FROM attente WHERE compte = ?2 AND id IN (SELECT id FROM attente WHERE compte = ?1)");
        lancer("UPDATE attente SET compte = ?1 WHERE compte = ?2");
        // Same rule for the refusals, which have no rank: the later one wins.
        lancer("UPDATE rejets AS n SET le = o.le, libelle = o.libelle, raison = o.raison, reponse = o.reponse "
               "FROM rejets AS o "
               "WHERE n.compte = ?1 AND o.compte = ?2 AND o.id = n.id AND o.le > n.le");
        lancer("DELETE FROM rejets WHERE compte = ?2 AND id IN (SELECT id FROM rejets WHERE compte = ?1)");
        lancer("UPDATE rejets SET compte = ?1 WHERE compte = ?2");
        // These rows are nothing but their key, so there is nothing to merge: a duplicate is left
        // in place by OR IGNORE and removed by the next statement.
        lancer("UPDATE OR IGNORE a_relire SET compte = ?1 WHERE compte = ?2");
        lancer("DELETE FROM a_relire WHERE compte = ?2");
    });
}

void FileDattente::fermer() { connexion_.fermer(); }

void FileDattente::fermer_sans_replier() { connexion_.fermer_sans_replier(); }

// ---- One replay at a time ----

namespace {

// The turns being held in this process, for all files and accounts. `garde` protects the set, and
// `libere` wakes those who wait.
struct Tours {
    std::mutex garde;
    std::condition_variable libere;
    QSet<QString> pris;
};

Tours& tours() {
    static Tours t;
    return t;
}

// The account's key in the process: the base file as the file system knows it (two spellings of
// one path are one queue) and the account key.
QString cle_du_tour(const FileDattente& file) {
    const QFileInfo info(file.chemin());
    // A file that does not exist has no canonical path, so its absolute one is used.
    const QString fichier = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    // The control character U+001F separates the path from the account, so that the two cannot run
    // into each other and give one key for two queues.
    return fichier + QChar(u'\x1f') + file.compte();
}

}  // namespace

// Waits until no one holds this queue's turn, then takes it; without an `arret`, it waits as long
// as needed. If `arret` says to stop, the object is built without the turn, and the caller must
// check for that before replaying. `arret` is called with the lock held, so it must not itself ask
// for a turn or call `occupe`.
TourDeRejeu::TourDeRejeu(const FileDattente& file, const std::function<bool()>& arret) : cle_(cle_du_tour(file)) {
    Tours& t = tours();
    std::unique_lock verrou(t.garde);
    while (t.pris.contains(cle_)) {
        if (arret && arret()) return;
        // The lock is released during the wait. The limit of 50 ms is there for `arret`, whose
        // change of answer wakes no one.
        t.libere.wait_for(verrou, std::chrono::milliseconds(50));
    }
    t.pris.insert(cle_);
    pris_ = true;
}

TourDeRejeu::~TourDeRejeu() {
    // An object that gave up waiting must not remove the key: it belongs to whoever holds the
    // turn.
    if (!pris_) return;
    Tours& t = tours();
    {
        std::lock_guard verrou(t.garde);
        t.pris.remove(cle_);
    }
    // All are woken, because waiters for different queues share this one condition: a single
    // wake-up could go to one whose turn is still held.
    t.libere.notify_all();
}

// True only for the instant of the call; to act on a free queue, take the turn rather than rely on
// this answer.
bool TourDeRejeu::occupe(const FileDattente& file) {
    Tours& t = tours();
    std::lock_guard verrou(t.garde);
    return t.pris.contains(cle_du_tour(file));
}

}  // namespace attente
