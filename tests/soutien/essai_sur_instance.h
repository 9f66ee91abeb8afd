// A suite of tests on one instance of its own, started by the suite's SetUpTestSuite and stopped
// at its end, each test calling it under one token taken at its first call.
#pragma once

#include "socle/json.h"
#include "socle/valeurs.h"
#include "soutien/instance_demo.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

namespace soutien {

// `Suite` is the fixture deriving from it, so that each suite has its own instance.
template <class Suite> class EssaiSurInstance : public ::testing::Test {
protected:
    static void TearDownTestSuite() {
        delete instance_;
        instance_ = nullptr;
    }
    InstanceDemo::Reponse appeler(const QString& methode, const QString& chemin, const Json& corps = nullptr) {
        if (jeton_.isEmpty()) jeton_ = instance_->jeton();
        return instance_->appeler(methode, chemin, corps, jeton_);
    }
    // The rows of a resource in the school `ecole` (and of no school), every page, each answered 200.
    std::vector<Json> lignes_de_l_ecole(const QString& ressource, const QString& ecole) {
        std::vector<Json> lignes;
        QString chemin = QStringLiteral("/ressources/%1/?ecole=%2&taille=1000").arg(ressource, ecole);
        while (!chemin.isEmpty()) {
            const auto r = appeler(QStringLiteral("GET"), chemin);
            EXPECT_EQ(r.statut, 200) << r.corps.toStdString();
            for (const Json& l : valeurs::champ(r.json, "results")) lignes.push_back(l);
            const QString suite = valeurs::texte_de(r.json, "next");
            chemin = suite.isEmpty() ? QString() : suite.mid(suite.indexOf(QStringLiteral("/api/v1/")) + 7);
        }
        return lignes;
    }
    static inline InstanceDemo* instance_ = nullptr;
    QString jeton_;
};

}  // namespace soutien
