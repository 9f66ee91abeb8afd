// What the opening of the local base did when it found the file damaged: the copy it set aside
// and how many waiting writes it salvaged into the new base. Kept for the process until the
// window takes them, so that each set-aside is told to the user once. Set-aside copies are
// pruned at the first opening of a base in each run: only the latest of each base stays, and
// none older than GARDE_JOURS days.
#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

namespace attente {

inline constexpr int GARDE_JOURS = 30;

struct MiseDeCote {
    QString base;               // the base file's path
    QString copie;              // the set-aside copy's path
    int ecritures_gardees = 0;  // waiting writes (all accounts) salvaged into the new base
};

// The set-asides made since the last call, in the order they were made; then forgotten.
std::vector<MiseDeCote> prendre_les_mises_de_cote();

namespace interne {
// Removes the set-aside copies of the base at `chemin` (with their companions) but the latest,
// and that one too when it was set aside more than GARDE_JOURS days before `maintenant`. Names
// that do not carry a set-aside date are left alone.
void elaguer_les_copies(const QString& chemin, const QDateTime& maintenant);
}  // namespace interne

}  // namespace attente
