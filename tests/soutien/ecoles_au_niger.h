// The shared demo instance of a test program with every school of it put in Niger (UTC+1), once,
// before any copy is pulled from it: its office and its teacher work at Niamey's hour. And the
// test's clock put in the process's place for the school's day of the workstation.
#pragma once

#include "soutien/postes_des_commandes.h"
#include "soutien/soutien.h"

#include "socle/jour_de_l_ecole.h"
#include "socle/valeurs.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <algorithm>

namespace soutien {

inline constexpr int DECALAGE_DU_NIGER_S = 3600;  // UTC+1 all year

inline InstanceDemo& instance_au_niger() {
    static InstanceDemo& i = []() -> InstanceDemo& {
        InstanceDemo& d = essai_commandes::instance();
        const Json page =
            d.appeler(QStringLiteral("GET"), QStringLiteral("/ressources/ecoles/?taille=1000"), nullptr, d.jeton())
                .json;
        for (const Json& e : page.value("results", Json::array())) {
            const QString id = valeurs::texte_ou_vide(e, "id");
            const auto r = d.appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/ecoles/") + id + '/',
                                     Json{{"pays", "Niger"}}, d.jeton());
            EXPECT_EQ(r.statut, 200) << r.corps.toStdString();
        }
        return d;
    }();
    return i;
}

// The zone of Niger as the system's data name it, read without the workstation's rule.
inline QString zone_du_niger() {
    QList<QByteArray> zones = QTimeZone::availableTimeZoneIds(QLocale::Niger);
    std::sort(zones.begin(), zones.end());
    return zones.isEmpty() ? QString() : QString::fromLatin1(zones.front());
}

// Niamey's wall clock at the instant `ms`, from the offset alone.
inline QDateTime mur_du_niger(qint64 ms) {
    const QDateTime d = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).addSecs(DECALAGE_DU_NIGER_S);
    return QDateTime(d.date(), d.time());
}

// A test's clock read for the school's day instead of the process's, for its own life.
struct HorlogeDuJour {
    HorlogeFactice h;
    explicit HorlogeDuJour(qint64 ms) : h(ms) { jour_de_l_ecole::poser_l_horloge(&h); }
    ~HorlogeDuJour() { jour_de_l_ecole::poser_l_horloge(nullptr); }
    HorlogeDuJour(const HorlogeDuJour&) = delete;
    HorlogeDuJour& operator=(const HorlogeDuJour&) = delete;
};

}  // namespace soutien
