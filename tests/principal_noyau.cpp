// Entry of the test executables that link no GUI module: a core application, so that
// threads, timers and queued signals behave as they do in the workstation.
#include <QCoreApplication>
#include <QLocale>
#include <gtest/gtest.h>

#include "soutien/environnement.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    mirevo_tests::preparer_environnement();
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    return RUN_ALL_TESTS();
}
