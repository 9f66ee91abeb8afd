// The light question that tells the workspace the instance answers again, while it believes it
// is offline: one request to the instance's public discovery address (its brand), without the
// token, on a thread of its own, so that the window never waits for a silent network. The
// delays between two questions grow from PREMIER_DELAI_MS, doubling, up to DELAI_MAX_MS: short
// enough that the status bar says the instance is back, and the queue leaves, within ten seconds
// of its first answer.
#pragma once

#include "api/client.h"
#include "stockage/journal.h"

#include <QString>

namespace sonde {

inline constexpr int PREMIER_DELAI_MS = 2000;
inline constexpr int DELAI_MAX_MS = 6000;
// Online and idle, the same question is asked this long after the last answer, so that a server
// gone is told within ten seconds (this, plus the question's own time-out) while nobody makes a
// request.
inline constexpr int VEILLE_MS = 4000;
// The public address asked, under the API root.
inline const QString CHEMIN = QStringLiteral("/marque/");
// Time-outs of the idle question: short, since the answer is only "someone is there".
inline constexpr double DELAI_CONNEXION_SECONDES = 3.0;
inline constexpr double DELAI_LECTURE_SECONDES = 4.0;
// The question that waits for the instance's return waits for its answer as long as any ordinary
// request does: a loaded instance that answers slowly is heard back, instead of being taken as
// gone for as long as it stays loaded (a silent one answers as soon as it wakes).
inline constexpr double DELAI_RETOUR_SECONDES = api::client::DELAI_SECONDES;

// The delay after `delai`: twice as long, never beyond DELAI_MAX_MS; PREMIER_DELAI_MS for a
// delay that is not positive.
int delai_suivant(int delai);

// Asks once, on the calling thread, with `client` (a copy of its own), waiting `lecture` seconds
// at most for the answer: true when the instance answered with a status below 500 (it is there
// and speaks), false without answer.
bool sonder(api::client::ClientApi& client, double lecture = DELAI_LECTURE_SECONDES);

// One question on its own thread; `fini(repondu, attendu)` is delivered queued to the receivers,
// `attendu` true when no answer came after waiting for one (a silent server; false for an answer
// or a connection refused at once). Created without parent and handed to the kept-thread
// registry, like every background thread.
class FilDeSonde : public journal::FilSurveille {
    Q_OBJECT
public:
    // `client`: the copy the thread uses, moved in; `lecture`: how long the answer is waited for.
    explicit FilDeSonde(api::client::ClientApi client, double lecture = DELAI_LECTURE_SECONDES);

Q_SIGNALS:
    void fini(bool repondu, bool attendu);

protected:
    void executer() override;

private:
    api::client::ClientApi client_;
    double lecture_;
};

}  // namespace sonde
