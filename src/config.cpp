/*
 * Chooses and creates the per-user data folder, and replaces files through a temporary one so that
 * a reader finds either the old content or the new. dossier_donnees() takes the platform's path,
 * makes the parents, then the folder itself, and narrows its rights. ecrire_atomique() writes,
 * syncs, closes and renames, in that order. A failure that stops either of them becomes an Erreur
 * with a French sentence.
 */
#include "config.h"

#include "erreurs.h"
#include "identite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace config {

namespace {

QString raison(int erreur) { return QString::fromLocal8Bit(std::strerror(erreur)); }

QString dossier_plateforme() {
#if defined(Q_OS_WIN)
    const QString base = qEnvironmentVariable("LOCALAPPDATA");
    if (base.isEmpty()) {
        throw Erreur(QStringLiteral("Le dossier des données de l'utilisateur est introuvable."));
    }
    return base + QLatin1Char('/') + identite::NOM_AUTEUR + QLatin1Char('/') + identite::NOM_APPLICATION;
#else
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG convention asks; it would otherwise depend
    // on the current directory.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) {
        return xdg + QLatin1Char('/') + identite::NOM_APPLICATION;
    }
    const QString maison = QDir::homePath();
    // Qt gives the root when no home directory is known, so "/" counts as not found.
    if (maison.isEmpty() || maison == QLatin1String("/")) {
        throw Erreur(QStringLiteral("Le dossier personnel de l'utilisateur est introuvable."));
    }
#if defined(Q_OS_MACOS)
    return maison + QStringLiteral("/Library/Application Support/") + identite::NOM_APPLICATION;
#else
    return maison + QStringLiteral("/.local/share/") + identite::NOM_APPLICATION;
#endif
#endif
}

void creer_dossiers(const QString& chemin) {
    if (QFileInfo(chemin).isDir()) return;
    if (!QDir().mkpath(chemin)) {
        throw Erreur(QStringLiteral("Impossible de créer le dossier « %1 ».").arg(QDir::toNativeSeparators(chemin)));
    }
}

}  // namespace

QString dossier_donnees() {
    const QString chemin = dossier_plateforme();
    const QString parent = QFileInfo(chemin).absolutePath();
    // Only the parents go through mkpath, with default rights; the last folder is made by mkdir so
    // that it starts with MODE_DOSSIER.
    creer_dossiers(parent);
    const QByteArray natif = QFile::encodeName(chemin);
    if (::mkdir(natif.constData(), MODE_DOSSIER) != 0 && errno != EEXIST) {
        throw Erreur(QStringLiteral("Impossible de créer le dossier des données « %1 » : %2.")
                         .arg(QDir::toNativeSeparators(chemin), raison(errno)));
    }
    // EEXIST was accepted above, and it is also the answer when a plain file bears that name.
    if (!QFileInfo(chemin).isDir()) {
        throw Erreur(QStringLiteral("« %1 » n'est pas un dossier.").arg(QDir::toNativeSeparators(chemin)));
    }
    // mkdir leaves the rights of an existing folder alone, so they are narrowed here.
    restreindre(chemin, MODE_DOSSIER);
    return chemin;
}

QString dossier_ou_donnees(const QString& dossier) { return dossier.isEmpty() ? dossier_donnees() : dossier; }

void restreindre(const QString& chemin, int mode) {
    ::chmod(QFile::encodeName(chemin).constData(), static_cast<mode_t>(mode));
}

void ecrire_atomique(const QString& fichier, const QString& texte) { ecrire_atomique(fichier, texte.toUtf8()); }

void ecrire_atomique(const QString& fichier, const QByteArray& octets) {
    const QFileInfo info(fichier);
    const QString dossier = info.absolutePath();
    creer_dossiers(dossier);

    // Exclusive creation, 0600 from the instant the file exists.
    QString temporaire;
    int fd = -1;
    for (int essai = 0; essai < 100 && fd < 0; ++essai) {
        const QString hasard = QString::number(QRandomGenerator::system()->generate64(), 36);
        temporaire = dossier + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') + hasard + QStringLiteral(".tmp");
        fd = ::open(QFile::encodeName(temporaire).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, MODE_FICHIER);
        // Only a name already taken is worth another draw; a full disk or a refused folder would
        // fail again.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        throw Erreur(QStringLiteral("Impossible de créer un fichier dans « %1 » : %2.")
                         .arg(QDir::toNativeSeparators(dossier), raison(errno)));
    }
    const QByteArray natif = QFile::encodeName(temporaire);
    auto echec = [&](const QString& quoi, int erreur) {
        if (fd >= 0) ::close(fd);
        ::unlink(natif.constData());
        throw Erreur(QStringLiteral("Impossible d'enregistrer « %1 » (%2) : %3.")
                         .arg(QDir::toNativeSeparators(fichier), quoi, raison(erreur)));
    };
    try {
        const char* p = octets.constData();
        qsizetype reste = octets.size();
        while (reste > 0) {
            const ssize_t n = ::write(fd, p, static_cast<size_t>(reste));
            if (n < 0) {
                if (errno == EINTR) continue;
                echec(QStringLiteral("écriture"), errno);
            }
            // write may take fewer bytes than asked: if 4 of 10 are written, the next turn starts
            // at the fifth with 6 left.
            p += n;
            reste -= n;
        }
        if (::fsync(fd) != 0) echec(QStringLiteral("synchronisation"), errno);
        const int fermeture = ::close(fd);
        // Cleared before the result is tested, because the descriptor must not be closed a second
        // time by `echec`: its number may already belong to another file.
        fd = -1;
        if (fermeture != 0) echec(QStringLiteral("fermeture"), errno);
        // Done before the rename, so the target never appears with other rights, whatever the
        // umask left.
        restreindre(temporaire, MODE_FICHIER);
        if (::rename(natif.constData(), QFile::encodeName(fichier).constData()) != 0) {
            echec(QStringLiteral("remplacement"), errno);
        }
    } catch (const Erreur&) {
        // `echec` has already closed and removed the temporary file; other exceptions are cleaned
        // up below.
        throw;
    } catch (...) {
        if (fd >= 0) ::close(fd);
        ::unlink(natif.constData());
        throw;
    }
    // Make the rename itself durable.
    const int d = ::open(QFile::encodeName(dossier).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new content is already in place, so a folder that cannot be opened does not make the
    // call fail.
    if (d >= 0) {
        ::fsync(d);
        ::close(d);
    }
}

QString empreinte_du_compte(const QString& compte) {
    const QByteArray empreinte = QCryptographicHash::hash(compte.toUtf8(), QCryptographicHash::Sha256).toHex();
    // 24 hexadecimal digits keep 96 of the 256 bits. Changing this length would give existing
    // accounts another subfolder name.
    return QString::fromLatin1(empreinte.left(24));
}

}  // namespace config
