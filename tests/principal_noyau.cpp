// Entry of the test executables that link no GUI module: a core application, so that
// threads, timers and queued signals behave as they do in the workstation.
#include <QCoreApplication>
#include <QLocale>
#include <gtest/gtest.h>

#include "soutien/enfant.h"
#include "soutien/environnement.h"
#include "soutien/verdicts.h"

int main(int argc, char** argv) {
    // Started again by one of its tests as a child process: the scenario, not the tests, in the
    // environment the test gave it.
    if (const auto code = soutien::lancer_scenario_enfant(argc, argv)) return *code;
    mirevo_tests::preparer_environnement();
    ::testing::InitGoogleTest(&argc, argv);
    mirevo_tests::installer_les_verdicts();
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    return RUN_ALL_TESTS();
}
