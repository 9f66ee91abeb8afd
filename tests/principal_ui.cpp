// Entry of the widget test executables: an offscreen application in French.
#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

#include "soutien/environnement.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    mirevo_tests::preparer_environnement();
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    return RUN_ALL_TESTS();
}
