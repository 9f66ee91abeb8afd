#include "socle/jour_de_l_ecole.h"

#include <QMutex>
#include <QMutexLocker>

namespace jour_de_l_ecole {

namespace {

struct Pose {
    QMutex verrou;
    QString fuseau = FUSEAU_PAR_DEFAUT;
    const horloge::Horloge* horloge = nullptr;
};

Pose& pose() {
    static Pose p;
    return p;
}

// The clock given, or the test's in place of the process's.
const horloge::Horloge& lue(const horloge::Horloge& h) {
    if (&h != &horloge::systeme()) return h;
    QMutexLocker l(&pose().verrou);
    return pose().horloge ? *pose().horloge : h;
}

}  // namespace

void poser_l_horloge(const horloge::Horloge* h) {
    QMutexLocker l(&pose().verrou);
    pose().horloge = h;
}

const horloge::Horloge& horloge_du_jour() { return lue(horloge::systeme()); }

QTimeZone zone(const QString& fuseau) {
    // An empty name would be this computer's zone: never a school's.
    QTimeZone z = fuseau.isEmpty() ? QTimeZone() : QTimeZone(fuseau.toLatin1());
    if (!z.isValid()) z = QTimeZone(FUSEAU_PAR_DEFAUT.toLatin1());
    // A system without zone data still has the offset of the default country (UTC all year).
    return z.isValid() ? z : QTimeZone::utc();
}

void poser_le_fuseau(const QString& fuseau) {
    QMutexLocker l(&pose().verrou);
    pose().fuseau = fuseau.isEmpty() ? FUSEAU_PAR_DEFAUT : fuseau;
}

QString fuseau() {
    QMutexLocker l(&pose().verrou);
    return pose().fuseau;
}

QDateTime heure_de(qint64 epoque_ms, const QString& fuseau) {
    const QDateTime la_bas = QDateTime::fromMSecsSinceEpoch(epoque_ms, zone(fuseau));
    return QDateTime(la_bas.date(), la_bas.time());
}

QDateTime maintenant(const QString& fuseau, const horloge::Horloge& horloge) {
    return heure_de(lue(horloge).epoque_ms(), fuseau);
}

QDate aujourdhui(const QString& fuseau, const horloge::Horloge& horloge) { return maintenant(fuseau, horloge).date(); }

QDateTime maintenant(const horloge::Horloge& horloge) { return maintenant(fuseau(), horloge); }

QDate aujourdhui(const horloge::Horloge& horloge) { return aujourdhui(fuseau(), horloge); }

}  // namespace jour_de_l_ecole
