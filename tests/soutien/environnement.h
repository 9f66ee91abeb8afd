// The environment every test process runs in, whatever the shell that started it: offscreen
// windows, the French locale (so that a locale-following conversion shows up in data) and a
// fixed time zone.
#pragma once

#include <QtGlobal>

#include <ctime>

namespace mirevo_tests {

inline void preparer_environnement() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LC_ALL", "fr_FR.UTF-8");
    qputenv("LANG", "fr_FR.UTF-8");
    qputenv("TZ", "Europe/Paris");
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    ::tzset();
}

}  // namespace mirevo_tests
