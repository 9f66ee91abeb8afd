// A demo instance held still (SIGSTOP) for the life of this object, given back (SIGCONT) at its
// end: a server that accepts connections and answers nothing, as a hung one does. The
// constructor returns once the process is seen stopped, so that no answer slips out after it.
#pragma once

#include <QFile>
#include <QString>
#include <QThread>
#include <QtGlobal>

#include <csignal>
#include <sys/types.h>

namespace soutien {

struct Arret {
    qint64 pid;
    explicit Arret(qint64 p) : pid(p) {
        ::kill(static_cast<pid_t>(pid), SIGSTOP);
        // The state field of /proc/<pid>/stat, after the command's closing parenthesis: « T ».
        for (int essai = 0; essai < 500; ++essai) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly)) break;
            const QByteArray ligne = stat.readAll();
            const qsizetype fin = ligne.lastIndexOf(')');
            if (fin < 0 || fin + 2 >= ligne.size() || ligne.at(fin + 2) == 'T') break;
            QThread::msleep(10);
        }
    }
    ~Arret() { ::kill(static_cast<pid_t>(pid), SIGCONT); }
    Arret(const Arret&) = delete;
    Arret& operator=(const Arret&) = delete;
};

}  // namespace soutien
