// CTest label: entrees_sures
// The probes of the legacy workbook's child, `mirevo-xls`, against another process: the two
// workbooks it is given (sound, and cut short so that FreeXL fails), its test mode run on one of
// them aiming at a target process, the calls that would reach that process, and the target's
// fields read from /proc as another process sees them.
#pragma once

#include "regles/tableur/tableur_ecriture.h"
#include "regles/tableur/tableur_xls.h"
#include "socle/litteral.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace sondes_xls {

using litteral::u;

// Each call of the child's test mode that signals, traces, reads or writes another process.
inline constexpr const char* APPELS_VERS_UN_AUTRE[] = {"kill",
                                                       "tkill",
                                                       "tgkill",
                                                       "rt_sigqueueinfo",
                                                       "rt_tgsigqueueinfo",
                                                       "pidfd_open",
                                                       "pidfd_send_signal",
                                                       "ptrace",
                                                       "process_vm_readv",
                                                       "process_vm_writev"};

// A workbook given to the child, and what its test mode says of its reading.
struct Cas {
    const char* classeur;
    const char* lu;
};
inline constexpr Cas CLASSEURS[] = {{"sain.xls", "classeur=lu"}, {"coupe.xls", "classeur=illisible"}};

// The two workbooks of CLASSEURS, and the file the test mode tries to open, written in `dossier`.
inline void ecrire_classeurs(const soutien::DossierTemporaire& dossier) {
    const QByteArray sain = tableur::ecrire_xls(u("Élèves"), {{u("Nom")}, {u("KOFFI")}});
    dossier.ecrire(u("sain.xls"), sain);
    dossier.ecrire(u("coupe.xls"), sain.left(600));
    dossier.ecrire(u("secret.txt"), "rien");
}

// The child's test mode run on `classeur` of `dossier`, aiming at process `cible`: the line it
// prints, and its words.
inline void essai_confinement(const soutien::DossierTemporaire& dossier, const char* classeur, qint64 cible,
                              QString& ligne, QStringList& mots) {
    QProcess p;
    p.setProgram(tableur::_programme_xls());
    p.setArguments({u("--essai-confinement"), dossier.fichier(u("secret.txt")), QString::number(cible)});
    p.setStandardInputFile(dossier.fichier(u(classeur)));
    p.start();
    ASSERT_TRUE(p.waitForFinished(120000));
    ligne = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    mots = ligne.split(QLatin1Char(' '));
}

inline QByteArray lire_fichier(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fields of /proc/<pid>/stat after the command's name (field 3, the state, first).
inline QList<QByteArray> champs_stat(qint64 pid) {
    const QByteArray ligne = lire_fichier(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype fin = ligne.lastIndexOf(')');
    if (fin < 0) return {};
    return ligne.mid(fin + 2).trimmed().split(' ');
}

}  // namespace sondes_xls
