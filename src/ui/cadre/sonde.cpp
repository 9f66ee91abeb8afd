/*
 * Asks an instance whether it answers, on a thread that reports the outcome through `fini`, and
 * works out how long to wait before the next question.
 */
#include "ui/cadre/sonde.h"

#include "socle/erreurs.h"

#include <algorithm>
#include <chrono>

namespace sonde {

int delai_suivant(int delai) {
    if (delai <= 0) return PREMIER_DELAI_MS;
    // Comparing with half the cap first keeps the doubling from overflowing: 2000 gives 4000, then
    // 4000, past 3000, gives 6000.
    return delai >= DELAI_MAX_MS / 2 ? DELAI_MAX_MS : std::min(DELAI_MAX_MS, delai * 2);
}

bool sonder(api::client::ClientApi& client, double lecture) {
    api::client::Delais delais;
    delais.connexion = DELAI_CONNEXION_SECONDES;
    delais.lecture = lecture;
    delais.ecriture = lecture;
    delais.attente = lecture;
    client.poser_delais(delais);
    api::client::Appel appel;
    appel.avec_jeton = false;
    appel.rejouable = false;
    appel.plafond = 1048576;
    try {
        // A returned status of 404 still counts as someone answering; 503 does not.
        return client.appel(QStringLiteral("GET"), CHEMIN, std::move(appel)).statut < 500;
    } catch (const HorsLigne&) {
        return false;
    } catch (const ErreurApi&) {
        // An answer over the cap is still an answer.
        return true;
    }
}

FilDeSonde::FilDeSonde(api::client::ClientApi client, double lecture) : client_(std::move(client)), lecture_(lecture) {
    setObjectName(QStringLiteral("mirevo-sonde"));
}

void FilDeSonde::executer() {
    const auto debut = std::chrono::steady_clock::now();
    const bool repondu = sonder(client_, lecture_);
    const bool attendu = !repondu && std::chrono::steady_clock::now() - debut >=
                                         std::chrono::milliseconds(api::client::ECHEC_ATTENDU_MS);
    // Closed on the thread that used it, before the receivers are told.
    client_.fermer();
    Q_EMIT fini(repondu, attendu);
}

}  // namespace sonde
