// The data folder, user-only files and atomic writes (the local configuration record lives here
// too).
#pragma once

#include <QString>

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
// temporary file removed, and Erreur is thrown.
void ecrire_atomique(const QString& fichier, const QString& texte);
void ecrire_atomique(const QString& fichier, const QByteArray& octets);

// The name of an account's own subfolder: the first 24 hexadecimal digits of SHA-256(key).
QString empreinte_du_compte(const QString& compte);

}  // namespace config
