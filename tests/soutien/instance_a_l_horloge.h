// A test on a demo instance of its own, read and written as the demo's account, whose clock it
// moves forward through a year (an enrolment, a departure, a month falling due).
#pragma once

#include "soutien/instance_demo.h"

#include "socle/valeurs.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <gtest/gtest.h>

#include <memory>

namespace soutien {

struct InstanceALHorloge : ::testing::Test {
    std::unique_ptr<InstanceDemo> instance;
    QString jeton;

    void SetUp() override { instance = std::make_unique<InstanceDemo>(); }
    void TearDown() override { instance.reset(); }

    QDate aujourdhui() const { return instance->horloge().toUTC().date(); }
    // The clock moved on to noon (UTC) of `jour` (never back), the account's token taken again:
    // at noon every school of the group, Bamako's, Niamey's or Conakry's, is on that same day,
    // whatever the hour the test runs at.
    void aller(const QDate& jour) {
        if (jour <= aujourdhui()) return;
        const QDateTime midi(jour, QTime(12, 0), Qt::UTC);
        instance->avancer_horloge(instance->horloge().toUTC().msecsTo(midi));
        jeton = instance->jeton();
    }
    InstanceDemo::Reponse appeler(const char* methode, const QString& chemin, const Json& corps = nullptr) const {
        return instance->appeler(QString::fromLatin1(methode), chemin, corps, jeton);
    }
    Json lire(const QString& chemin) const {
        const auto r = appeler("GET", chemin);
        EXPECT_EQ(r.statut, 200) << chemin.toStdString() << " " << r.corps.toStdString();
        return r.json;
    }
};

}  // namespace soutien
