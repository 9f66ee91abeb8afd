// Entry of the widget test executables: an offscreen application in French.
#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

#include "soutien/enfant.h"
#include "soutien/environnement.h"
#include "ui/cadre/chargement.h"

int main(int argc, char** argv) {
    // Started again by one of its tests as a child process: the scenario, not the tests, in the
    // environment the test gave it.
    if (const auto code = soutien::lancer_scenario_enfant(argc, argv)) return *code;
    mirevo_tests::preparer_environnement();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    const int code = RUN_ALL_TESTS();
    // As the application does when it quits: no background thread outlives the process's end.
    chargement::arreter_tous();
    return code;
}
