// The home's figures counted beside the window: the counts and sums a large school's mirror takes
// a few hundred milliseconds to make run on a thread of the home's own, over its own connection to
// the mirror, and come back to the window thread by a queued signal.
#pragma once

#include "stockage/journal.h"
#include "stockage/miroir.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace accueil {

// What the home reads of the mirror for its figures and charts: counts, and sums per date (the
// absences of each day, the receipts of each payment date with the cancelled ones taken off).
struct Releves {
    long long eleves = 0;
    long long classes = 0;
    std::map<QString, miroir::Somme> absences;
    long long a_traiter = 0;
    std::map<QString, miroir::Somme> recus;
    bool operator==(const Releves& autre) const;
};

// What to count: the school and the viewed year's identifiers, and which blocks the person's
// rights open (the head count, the absences, the receipts).
struct DemandeDeReleves {
    QString ecole;
    QStringList annees;
    bool effectifs = false;
    bool absences = false;
    bool recus = false;
    bool operator==(const DemandeDeReleves& autre) const = default;
};

// The figures of `demande`, counted and summed by `miroir` (on the thread that owns it).
Releves relever(miroir::Miroir& miroir, const DemandeDeReleves& demande);

// The thread that counts for one home screen: it opens its own mirror of `dossier` and `compte`
// at its first demand and keeps it for the next ones; of the demands made while it counts, only
// the last is counted. Each demand ends by `releves` or, on a failure, by `echec` with the
// sentence to show. Created without parent and kept by fils::garder; it ends when asked to stop.
class Releveur : public journal::FilSurveille {
    Q_OBJECT
public:
    Releveur(const QString& dossier, const QString& compte);

    // Any thread: counts `demande` under `numero` (a later demand replaces one not yet begun).
    void demander(quint64 numero, const DemandeDeReleves& demande);

Q_SIGNALS:
    void releves(quint64 numero, const accueil::Releves& releves);
    void echec(quint64 numero, const QString& phrase);

protected:
    void executer() override;
    void reveiller() override;

private:
    const QString dossier_;
    const QString compte_;
    std::mutex verrou_;
    std::condition_variable reveil_;
    std::optional<std::pair<quint64, DemandeDeReleves>> suivante_;  // under verrou_
};

}  // namespace accueil

Q_DECLARE_METATYPE(accueil::Releves)
