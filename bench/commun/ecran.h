// The main function of a screen benchmark: an offscreen widget application in French with the
// dark theme, what the benchmark sets up before its measures, every registered measure, then what
// must go before the application (a workstation built over it).
#pragma once

#include "ui/kit/theme.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLocale>

#include <functional>

namespace banc {

inline int principal_ecran(int argc, char** argv, const std::function<void()>& avant = {},
                           const std::function<void()>& apres = {}) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    theme::appliquer(app, QStringLiteral("sombre"));
    if (avant) avant();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (apres) apres();
    return 0;
}

}  // namespace banc
