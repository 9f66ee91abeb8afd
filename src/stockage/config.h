// The data folder, user-only files and atomic writes; the local configuration file; the rules
// that turn what the user typed into the instance address and judge every other address.
#pragma once

#include "reglages.h"
#include "socle/json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <string_view>

namespace config {

inline constexpr int MODE_DOSSIER = 0700;
inline constexpr int MODE_FICHIER = 0600;

// The per-user data folder, created when absent and narrowed to 0700 at every call.
// Throws Erreur when it cannot be found or created.
QString dossier_donnees();

// The folder to work in: `dossier` when given (not empty), the data folder otherwise.
QString dossier_ou_donnees(const QString& dossier);

// Sets the permission bits of a file or folder (a link is followed); never fails.
void restreindre(const QString& chemin, int mode = MODE_FICHIER);

// Replaces `fichier` in one step with `texte` in UTF-8, mode 0600, through an exclusive 0600
// temporary file beside it (".<name>.<random>.tmp"). On failure the target is unchanged, the
// temporary file removed, and Erreur is thrown. `Disque::attendre` returns once the disk holds the
// new file and its name; `Disque::sans_attendre` is for a copy that may read as empty after a power
// cut (the read cache), where waiting for the disk would cost the window.
enum class Disque { attendre, sans_attendre };
void ecrire_atomique(const QString& fichier, const QString& texte);
void ecrire_atomique(const QString& fichier, const QByteArray& octets, Disque disque = Disque::attendre);

// The process's files are its owner's only: `masquer_le_processus` keeps the file-creation mask
// the user started it with, then sets 077. What a person saves for others (an export, a PDF or an
// image saved elsewhere) is given back the user's usual mode: `mode_partage`, 0666 without the
// kept mask (0644 under the common 022); the current mask when nothing was kept.
void masquer_le_processus();
int mode_partage();
// As `ecrire_atomique`, the file ending with `mode_partage()` when it is new and keeping its own
// mode when it replaces one.
void ecrire_a_partager(const QString& fichier, const QByteArray& octets);

// The name of an account's own subfolder: the first 24 hexadecimal digits of SHA-256(key).
QString empreinte_du_compte(const QString& compte);

// ---------------------------------------------------------------------------------------------
// Local configuration: configuration.json in the data folder (or in the folder a caller names).
// It holds no secret and no brand. Every writer re-reads the file (`charger`), changes only the
// fields it owns and saves at once (`enregistrer`).

inline const QString NOM_FICHIER = QStringLiteral("configuration.json");

// The fields, in the order of the file.
inline constexpr std::array<std::string_view, 16> CHAMPS = {"instance_url",
                                                            "identifiant",
                                                            "langue",
                                                            "fonctions_connues",
                                                            "revision_connue",
                                                            "ressources_connues",
                                                            "oauth2_connu",
                                                            "version_connue",
                                                            "carnet",
                                                            "colonne_repliee",
                                                            "mode",
                                                            "fenetre",
                                                            "graphiques",
                                                            "devise_connue",
                                                            "modes_paiement_connus",
                                                            "regards"};

struct Configuration {
    QString instance_url;                        // scheme, "://", host, optional port; no path
    QString identifiant;                         // last user signed in online
    QString langue;                              // reserved, kept as it is
    QStringList fonctions_connues;               // functions the instance declared, sorted
    qint64 revision_connue = 0;                  // revision of its API
    QStringList ressources_connues;              // resources it serves, in its order
    Json oauth2_connu = Json::object();          // its OAuth 2.0 declaration
    QString version_connue;                      // its version
    Json carnet = Json::object();                // legacy receipt book, taken over once
    bool colonne_repliee = false;                // side panel folded by the user
    QString mode = QStringLiteral("sombre");     // "sombre" or "clair"
    QString fenetre;                             // window geometry, Base64
    Json graphiques = Json::object();            // resource name -> chart overview unfolded
    QString devise_connue;                       // currency symbol
    Json modes_paiement_connus = Json::array();  // [[code, label], ...]
    Json regards = Json::object();               // account key -> {"ecole", "annee"}
    // Members of the file that are none of the fields above (other components' keys), in the
    // order read. They are written back after the fields, so that a writer never drops them.
    Json autres = Json::object();

    bool est_rattache() const { return !instance_url.isEmpty(); }
    // instance_url without its trailing "/", then "/api/v1".
    QString racine_api() const;
    // "<lower-case authority of instance_url>|<identifiant>"; the identifier alone when either
    // part is empty or the address cannot be split.
    QString cle_compte(const QString& identifiant) const;

    // The value of a field by its name (or of another component's member); null when absent.
    Json valeur(std::string_view nom) const;
    // Sets a field by its name from a JSON value. A value whose type does not fit the field is
    // refused (false, nothing changed); a name that is no field sets another component's member.
    bool poser(std::string_view nom, const Json& valeur);

    // The record as the file holds it: the 16 fields in order, then the other members.
    Json vers_json() const;
    // A record from a parsed object: members of a fitting type are taken, others ignored (the
    // field keeps its default). Never throws.
    static Configuration depuis(const Json& objet);

    bool operator==(const Configuration&) const = default;
};

// `dossier` (when not empty) or the data folder, joined with configuration.json.
QString chemin(const QString& dossier = {});
// The configuration on disk, or a blank one when the file is absent or unusable (unreadable,
// not UTF-8, a byte-order mark, not JSON, not an object). Throws only when the data folder itself
// cannot be found or created.
Configuration charger(const QString& dossier = {});
// Writes the whole record atomically (mode 0600) and returns the path. Throws Erreur on failure,
// the former file then being intact.
QString enregistrer(const Configuration& configuration, const QString& dossier = {});
// The text of the file: indented by 2, raw UTF-8, no final line break.
QByteArray texte_du_fichier(const Configuration& configuration);

// ---------------------------------------------------------------------------------------------
// Instance addresses.

// The only hosts reached over plain HTTP (development on this machine): loopback names only.
inline const QStringList HOTES_LOCAUX = {QStringLiteral("localhost"), QStringLiteral("127.0.0.1"),
                                         QStringLiteral("::1")};
// The domain under which the platform hosts school instances; a bare name is completed with it.
inline const QString DOMAINE_DES_ECOLES = QString::fromUtf8(MIREVO_DOMAINE_DES_ECOLES).toLower();
// The public demonstration instance: DEMO_NOM under DOMAINE_DES_ECOLES, and its account.
inline const QString DEMO_NOM = QStringLiteral("demo");
inline const QString DEMO_IDENTIFIANT = QString::fromUtf8(MIREVO_DEMO_IDENTIFIANT);
// Set when the program is built (MIREVO_DEMO_MOT_DE_PASSE); empty otherwise.
inline const QString DEMO_MOT_DE_PASSE = QString::fromUtf8(MIREVO_DEMO_MOT_DE_PASSE);
// The demonstration teacher of the demo instance (MIREVO_DEMO_ENSEIGNANT_*).
inline const QString DEMO_ENSEIGNANT_IDENTIFIANT = QString::fromUtf8(MIREVO_DEMO_ENSEIGNANT_IDENTIFIANT);
inline const QString DEMO_ENSEIGNANT_MOT_DE_PASSE = QString::fromUtf8(MIREVO_DEMO_ENSEIGNANT_MOT_DE_PASSE);

// What the user typed -> "https://host[:port]" ("http://" for a local host), or "" when nothing
// usable was typed. Never fails.
QString normaliser_domaine(const QString& saisie);
// The host of an address, lower-case, without port or user information; "" when there is none
// or the address is malformed.
QString hote(const QString& url);
// Whether `nom`, lower-cased, is one of HOTES_LOCAUX.
bool hote_local(const QString& nom);
// Whether an address may carry a token or a code, or be handed to someone to open: HTTPS with a
// host, or HTTP towards a local host.
bool adresse_sure(const QString& url);
// Same scheme, host and port (no default port assumed); false when either is malformed or has
// an unreadable port.
bool meme_origine(const QString& a, const QString& b);
// Whether the address names the demonstration instance's host.
bool est_demo(const QString& url);

}  // namespace config
