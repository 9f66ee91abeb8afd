// Entry of the widget test executables: an offscreen application in French.
#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

#include "soutien/enfant.h"
#include "soutien/environnement.h"
#include "soutien/serveur_brut.h"
#include "soutien/verdicts.h"
#include "ui/cadre/chargement.h"
#include "ui/cadre/inscriptions.h"
#include "ui/kit/carte.h"

int main(int argc, char** argv) {
    // Started again by one of its tests as a child process: the scenario, not the tests, in the
    // environment the test gave it.
    if (const auto code = soutien::lancer_scenario_enfant(argc, argv)) return *code;
    mirevo_tests::preparer_environnement();
    ::testing::InitGoogleTest(&argc, argv);
    mirevo_tests::installer_les_verdicts();
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // As the workspace does when it builds its screens: the pages a resource screen opens.
    inscriptions::inscrire_les_pages();
    // Nothing is fetched from the public tile services: the maps of every test are offline,
    // unless a test points their loaders at a server of its own.
    const QString nulle_part = QStringLiteral("http://127.0.0.1:") + QString::number(soutien::port_ferme());
    carte::Toile::services() = carte::fonds({nulle_part, nulle_part, nulle_part});
    const int code = RUN_ALL_TESTS();
    // As the application does when it quits: no background thread outlives the process's end.
    chargement::arreter_tous();
    return code;
}
