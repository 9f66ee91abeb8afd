#include "api/echanges.h"

#include <algorithm>
#include <atomic>

namespace api::client {

namespace {

std::atomic<const horloge::Horloge*> horloge_posee{nullptr};

qint64 maintenant_ms() {
    const horloge::Horloge* h = horloge_posee.load();
    return (h ? *h : horloge::systeme()).monotone_ms();
}

}  // namespace

void poser_l_horloge_des_echanges(const horloge::Horloge* horloge) { horloge_posee.store(horloge); }

EchangesEnCours::EnCours::EnCours(EchangesEnCours& echanges) : echanges_(echanges) {
    std::lock_guard garde(echanges_.garde_);
    numero_ = echanges_.suivant_++;
    echanges_.debuts_.emplace(numero_, maintenant_ms());
}

EchangesEnCours::EnCours::~EnCours() {
    std::lock_guard garde(echanges_.garde_);
    echanges_.debuts_.erase(numero_);
}

bool EchangesEnCours::silence() const {
    const qint64 ici = maintenant_ms();
    std::lock_guard garde(garde_);
    return std::any_of(debuts_.begin(), debuts_.end(),
                       [&](const auto& debut) { return ici - debut.second >= SILENCE_A_COTE_MS; });
}

}  // namespace api::client
