// Test support: a temporary data folder and a fake clock.
#pragma once

#include "impression.h"
#include "socle/horloge.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <optional>

namespace soutien {

// A fresh data folder (0700), removed at the end of the test.
class DossierTemporaire {
public:
    DossierTemporaire();
    const QString& chemin() const { return chemin_; }
    QString fichier(const QString& nom) const { return chemin_ + QLatin1Char('/') + nom; }
    // Writes raw bytes to a file of the folder (for damaged or foreign files).
    void ecrire(const QString& nom, const QByteArray& contenu) const;
    QByteArray lire(const QString& nom) const;
    bool existe(const QString& nom) const;

private:
    QTemporaryDir dir_;
    QString chemin_;
};

// The programs of this build: the demo instance and the workstation. Their paths are compiled
// into the support alone, so that a test's own units do not change from one build folder to
// another (the compiler cache serves them to another clone).
QString programme_instance();
QString programme_bureau();
// The root of the sources this build was made from.
QString sources();
// The files under `dossier` (relative to that root) matching one of `motifs`, as paths relative
// to the root, sorted; and a file of the sources read whole (empty when it cannot be read).
QStringList fichiers_des_sources(const QString& dossier,
                                 const QStringList& motifs = {QStringLiteral("*.h"), QStringLiteral("*.cpp")});
QString lire_source(const QString& relatif);
// A file's text read whole as UTF-8, empty when it cannot be read.
QString lire_fichier(const QString& chemin);

// Permission bits of a path (st_mode & 0777), -1 when it does not exist. Checked with stat,
// because the tests may run as root, who passes every access check.
int mode(const QString& chemin);
// The permission bits of a file created now with the usual 0666 under the process's umask.
int mode_sous_le_umask();

// Sets (or, with nullopt, removes) an environment variable for the life of the object, then
// puts back what was there.
class VariablePosee {
public:
    VariablePosee(const char* nom, std::optional<QByteArray> valeur);
    ~VariablePosee();
    VariablePosee(const VariablePosee&) = delete;
    VariablePosee& operator=(const VariablePosee&) = delete;

private:
    QByteArray nom_;
    std::optional<QByteArray> avant_;
};

// A clock that only moves when told to; `dormir` moves it forward at once.
class HorlogeFactice : public horloge::Horloge {
public:
    explicit HorlogeFactice(qint64 epoque_ms = 1767225600000 /* 2026-01-01T00:00:00Z */) : epoque_(epoque_ms) {}
    qint64 epoque_ms() const override { return epoque_.load(); }
    qint64 monotone_ms() const override { return monotone_.load(); }
    void dormir(qint64 ms) override { avancer(ms); }
    void avancer(qint64 ms) {
        epoque_ += ms;
        monotone_ += ms;
        attendu_ += ms;
    }
    void poser(qint64 epoque_ms) { epoque_ = epoque_ms; }
    // Total of the delays slept so far.
    qint64 attendu_ms() const { return attendu_.load(); }

private:
    std::atomic<qint64> epoque_;
    std::atomic<qint64> monotone_{0};
    std::atomic<qint64> attendu_{0};
};

}  // namespace soutien

#include <QIODevice>

namespace soutien {

// A write-only device that accepts `limite` bytes, then fails every write (a full disk).
class AppareilDefaillant : public QIODevice {
public:
    explicit AppareilDefaillant(qint64 limite) : limite_(limite) { open(QIODevice::WriteOnly); }
    const QByteArray& ecrit() const { return ecrit_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 n) override {
        const qint64 place = limite_ - ecrit_.size();
        if (place <= 0) {
            setErrorString(QStringLiteral("Plus de place sur le disque."));
            return -1;
        }
        const qint64 pris = std::min(place, n);
        ecrit_.append(data, pris);
        return pris;
    }

private:
    qint64 limite_;
    QByteArray ecrit_;
};

}  // namespace soutien
