// The environment every test process runs in, whatever the shell that started it: offscreen
// windows, the French locale (so that a locale-following conversion shows up in data) and a
// fixed time zone.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace mirevo_tests {

inline void preparer_environnement() {
    // Offscreen, unless a picture is to be taken under a (virtual) X server.
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("MIREVO_TESTS_PLATEFORME")
                                   ? QByteArray("offscreen")
                                   : qgetenv("MIREVO_TESTS_PLATEFORME"));
    qputenv("LC_ALL", "fr_FR.UTF-8");
    qputenv("LANG", "fr_FR.UTF-8");
    qputenv("TZ", "Europe/Paris");
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    ::tzset();
}

}  // namespace mirevo_tests
