// The demo instance of the same build on a new base of a large school, started by a benchmark
// for its whole run, on a free port.
#pragma once

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <functional>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>

#include <csignal>
#endif

namespace banc {

class Instance {
public:
    // `preparer`: run in the child before the program starts (a processor affinity, say). The
    // instance ends with the benchmark, even one that never destroys it (a benchmark that keeps
    // its school until the process exits) or that is killed.
    explicit Instance(int eleves, std::function<void()> preparer = {}) {
        processus_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        processus_.setChildProcessModifier([preparer] {
#ifdef Q_OS_LINUX
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
            if (preparer) preparer();
        });
        // A base seeded by an earlier run on as many pupils, kept under `MIREVO_BANC_BASE`, is
        // taken again: a large school seeds for minutes.
        const QString gardee = qEnvironmentVariable("MIREVO_BANC_BASE");
        const QString base = dossier_.filePath(QStringLiteral("instance.sqlite3"));
        const QString reprise = gardee.isEmpty() ? QString() : gardee + QStringLiteral(".") + QString::number(eleves);
        const bool reprendre = !reprise.isEmpty() && QFile::exists(reprise);
        if (reprendre)
            for (const QString& fin : {QString(), QStringLiteral("-wal")})
                if (QFile::exists(reprise + fin)) QFile::copy(reprise + fin, base + fin);
        processus_.start(QStringLiteral(MIREVO_INSTANCE_BIN),
                         {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--base"),
                          dossier_.filePath(QStringLiteral("instance.sqlite3")), QStringLiteral("--eleves"),
                          QString::number(eleves)});
        static const QRegularExpression annonce(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)"));
        QByteArray sortie;
        while (port_ == 0 && processus_.state() != QProcess::NotRunning) {
            processus_.waitForReadyRead(100);
            sortie += processus_.readAllStandardOutput();
            const auto m = annonce.match(QString::fromUtf8(sortie));
            if (m.hasMatch()) port_ = m.captured(1).toInt();
        }
        if (port_ != 0 && !reprise.isEmpty() && !reprendre)
            for (const QString& fin : {QString(), QStringLiteral("-wal")})
                if (QFile::exists(base + fin)) QFile::copy(base + fin, reprise + fin);
    }
    ~Instance() {
        processus_.terminate();
        if (!processus_.waitForFinished(10000)) processus_.kill();
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool pret() const { return port_ != 0; }
    QString adresse() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    QString racine() const { return adresse() + QStringLiteral("/api/v1"); }

private:
    QTemporaryDir dossier_;
    QProcess processus_;
    int port_ = 0;
};

}  // namespace banc
