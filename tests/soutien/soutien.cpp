/*
 * Gives tests a private folder on disk, environment variables restored at scope exit, permission
 * bits and the text of the project's sources. Folder methods resolve names through `fichier`,
 * source readers through the root compiled in as MIREVO_SOURCES. Failed reads come back empty
 * rather than as errors.
 */
#include "soutien.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace soutien {

DossierTemporaire::DossierTemporaire() : chemin_(dir_.path()) { ::chmod(QFile::encodeName(chemin_).constData(), 0700); }

void DossierTemporaire::ecrire(const QString& nom, const QByteArray& contenu) const {
    QFile f(fichier(nom));
    // `nom` may hold subfolders, which must exist before the open below.
    QDir().mkpath(QFileInfo(f).absolutePath());
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(contenu);
    }
}

QByteArray DossierTemporaire::lire(const QString& nom) const {
    QFile f(fichier(nom));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool DossierTemporaire::existe(const QString& nom) const { return QFile::exists(fichier(nom)); }

VariablePosee::VariablePosee(const char* nom, std::optional<QByteArray> valeur) : nom_(nom) {
    // An unset variable leaves `avant_` without a value, unlike one set to an empty string, so the
    // destructor can tell removal from restoring.
    if (qEnvironmentVariableIsSet(nom)) avant_ = qgetenv(nom);
    if (valeur) {
        qputenv(nom, *valeur);
    } else {
        qunsetenv(nom);
    }
}

VariablePosee::~VariablePosee() {
    if (avant_) {
        qputenv(nom_.constData(), *avant_);
    } else {
        qunsetenv(nom_.constData());
    }
}

int mode_sous_le_umask() {
    // The mask can only be read by setting it, hence the second call that puts it back. A mask of
    // 022 gives 0644.
    const mode_t masque = ::umask(0);
    ::umask(masque);
    return static_cast<int>(0666 & ~masque);
}

int mode(const QString& chemin) {
    struct stat st {};
    if (::stat(QFile::encodeName(chemin).constData(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 0777);
}

QString programme_instance() { return QStringLiteral(MIREVO_INSTANCE_BIN); }

QString programme_bureau() { return QStringLiteral(MIREVO_BUREAU_BIN); }

QString sources() { return QStringLiteral(MIREVO_SOURCES); }

QStringList fichiers_des_sources(const QString& dossier, const QStringList& motifs) {
    QStringList tous;
    QDirIterator it(sources() + QLatin1Char('/') + dossier, motifs, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) tous << QDir(sources()).relativeFilePath(it.next());
    // The iterator promises no order; sorting keeps the list stable between runs.
    tous.sort();
    return tous;
}

QString lire_fichier(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString lire_source(const QString& relatif) { return lire_fichier(sources() + QLatin1Char('/') + relatif); }

}  // namespace soutien
