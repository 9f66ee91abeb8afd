// The offline unlock code: its verifier file (`verrou.json`, one entry per account key), the
// derivations of a code, counted attempts with growing waits, the rules and strength gauge of a
// new code, the sealing of the refresh token with the key derived from the code, and the advice
// on the system's disk encryption.
//
// No operation keeps state between calls: each one takes the data folder and the account key,
// reads the whole file and, when it changes something, rewrites it whole, atomically and
// user-only. A damaged or unreadable file reads as "no code" and never throws.
//
// Refusals of a code throw ValeurRefusee whose message is a complete French sentence, shown
// unchanged by the unlock screen. A failure to write the file throws Erreur (the atomic write's).
#pragma once

#include "socle/horloge.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <utility>

namespace verrou {

// --- The unlock-code file and its derivations ---------------------------------------------

inline constexpr char NOM_FICHIER[] = "verrou.json";
inline constexpr char KDF[] = "scrypt";
inline constexpr int SCRYPT_N = 65536;  // 64 MiB of memory per derivation
inline constexpr int SCRYPT_R = 8;
inline constexpr int SCRYPT_P = 1;
inline constexpr int ITERATIONS = 200000;  // PBKDF2, entries written by older versions
inline constexpr int LONGUEUR_MIN_HISTORIQUE = 4;
inline constexpr int FORME = 2;
// Length of the sealing key: its first half keys the keystream, its second half the tag.
inline constexpr int LONGUEUR_CLE = 64;

// Writes a new current entry for the account (replacing any previous one and its counters) and
// returns the 64-byte sealing key. Throws ValeurRefusee with the sentence of `code_acceptable`.
QByteArray poser(const QString& dossier, const QString& compte, const QString& code);

// Writes a new scrypt entry without "forme" or "genre" (an entry to renew). Throws ValeurRefusee
// when the code has fewer than LONGUEUR_MIN_HISTORIQUE characters.
void definir(const QString& dossier, const QString& compte, const QString& code);

// Whether the file has a member for the account, whatever its value.
bool existe(const QString& dossier, const QString& compte);
// The entry was not set under the current rules ("forme" absent or not 2).
bool a_renouveler(const QString& dossier, const QString& compte);
// The entry uses the older PBKDF2 derivation ("kdf" not "scrypt").
bool a_durcir(const QString& dossier, const QString& compte);
// The entry's code is a passphrase.
bool est_phrase_posee(const QString& dossier, const QString& compte);

// Rewrites a PBKDF2 entry as scrypt when the code is right and returns the new sealing key;
// nothing (and nothing written, nothing counted) otherwise. The token sealed under the old key
// no longer opens: the caller reseals it at once.
std::optional<QByteArray> durcir(const QString& dossier, const QString& compte, const QString& code);

// The sealing key of `code` for the account's entry, without checking the code (a wrong code
// gives another key, under which nothing opens); nothing when there is no usable entry.
std::optional<QByteArray> cle(const QString& dossier, const QString& compte, const QString& code);

// Removes the account's entry; the file is rewritten only when there was one.
void effacer(const QString& dossier, const QString& compte);

// Moves the entry kept under `ancien` (the identifier alone) to `nouveau` (instance|identifier),
// counters included, unless `nouveau` already has one.
void migrer(const QString& dossier, const QString& ancien, const QString& nouveau);

// --- Verification and counted attempts --------------------------------------------------

inline constexpr int MAX_ECHECS = 5;
// Wait in seconds after a wrong code, by the new count of failures (held at the last position).
inline constexpr std::array<int, 6> DELAIS = {0, 1, 5, 15, 30, 60};

// What one attempt gave.
struct Essai {
    bool ok = false;
    int restants = MAX_ECHECS;  // wrong codes still allowed before the entry is erased
    double attente = 0.0;       // seconds before the next attempt is examined
    bool epuise = false;        // the account has no entry: the code is erased
    bool trop_tot = false;      // the attempt came during the wait and was not examined
    // The sealing key, only when `ok`. Not part of the equality.
    std::optional<QByteArray> cle;

    bool operator==(const Essai& autre) const {
        return ok == autre.ok && restants == autre.restants && attente == autre.attente && epuise == autre.epuise &&
               trop_tot == autre.trop_tot;
    }
};

// One counted attempt at `maintenant` (seconds since the epoch; the clock's wall time when
// absent). Throws FichierIllisible, before examining the code, when the entry's counters cannot
// be read; Erreur when the file cannot be written.
Essai essayer(const QString& dossier, const QString& compte, const QString& code,
              std::optional<double> maintenant = std::nullopt, const horloge::Horloge& horloge = horloge::systeme());

// Whether the code is right, without counting, without looking at the wait, writing nothing.
bool verifier(const QString& dossier, const QString& compte, const QString& code);

// --- Code rules and strength gauge ------------------------------------------------------

inline constexpr int LONGUEUR_MIN = 6;
inline constexpr int LONGUEUR_MIN_PHRASE = 12;

struct Palier {
    int seuil;  // bits
    const char* mot;
};
inline constexpr std::array<Palier, 5> PALIERS = {{
    {0, "trop court"},
    {20, "faible"},
    {40, "moyen"},
    {60, "bon"},
    {80, "solide"},
}};

// False exactly for a non-empty text made only of the ASCII digits 0 to 9.
bool est_une_phrase(const QString& code);
// "" when the code may be set as a new code; otherwise the French sentence that says why.
QString code_acceptable(const QString& code);
// A rough estimate of the code's strength, in bits.
double entropie(const QString& code);
// The gauge: rank 0 to 4 and its word; rank 0 for an empty or refused code.
std::pair<int, QString> force(const QString& code);

// --- Sealing of the refresh token ---------------------------------------------------------

inline constexpr char PREFIXE_SCELLE[] = "scelle1:";

// "scelle1:" + base64url(nonce ‖ cipher text ‖ tag), a fresh nonce at each call.
QString sceller_avec(const QByteArray& cle_, const QString& secret);
// The secret, or nothing when the text is not a sealed text, is damaged, or was sealed under
// another key. Never throws.
std::optional<QString> desceller_avec(const QByteArray& cle_, const QString& scelle);
// The text begins with "scelle1:" (exact case, at the very start).
bool est_scelle(const QString& valeur);
bool est_scelle(const std::optional<QString>& valeur);
// The same with the key derived from the code (one full derivation per call). `sceller` throws
// ValeurRefusee when the account has no usable entry; `desceller` then gives nothing.
QString sceller(const QString& dossier, const QString& compte, const QString& code, const QString& secret);
std::optional<QString> desceller(const QString& dossier, const QString& compte, const QString& code,
                                 const QString& scelle);

// --- Disk-encryption advice -------------------------------------------------------------

enum class Systeme { MacOS, Linux, Windows, Autre };
// The system this program was built for.
Systeme systeme_courant();

inline constexpr int DELAI_COMMANDE_MS = 4000;

// Runs a system program (first element) with its arguments and returns its standard output when
// it ends with status 0 within the delay; nothing when it cannot start, fails, or runs too long.
std::optional<QString> commande(const QStringList& arguments, int delai_ms = DELAI_COMMANDE_MS);

using Commande = std::function<std::optional<QString>(const QStringList&)>;

// Where the detection looks. By default: the running system, its own /proc, /sys and /dev, and
// `commande` above. Tests point `racine` at a folder holding proc/, sys/ and dev/, or give
// another system and a stand-in for the program runs.
struct Sonde {
    Systeme systeme = systeme_courant();
    QString racine;     // Linux: the folder standing for "/" when reading /proc, /sys and /dev
    Commande executer;  // empty: `commande`
};

// Linux: whether the volume that holds `chemin` sits on dm-crypt (LUKS among them), through the
// mount table and the block devices' folders; nothing when it cannot be told.
std::optional<bool> linux_chiffre(const QString& chemin, const QString& racine = {});

// Whether the disk of this workstation is encrypted by the system; nothing when it cannot be
// told. An empty `chemin` stands for the home folder.
std::optional<bool> chiffrement_du_disque(const QString& chemin = {}, const Sonde& sonde = {});

// The profile screen's line of advice. With `detecter` and no state, the state is detected first.
QString avis_chiffrement_du_disque(std::optional<bool> etat = std::nullopt, bool detecter = true,
                                   const Sonde& sonde = {});

}  // namespace verrou
