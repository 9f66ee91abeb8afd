// The main function of a screen benchmark: an offscreen widget application in French with the
// dark theme, what the benchmark sets up before its measures, every registered measure, then what
// must go before the application (a workstation built over it). The window thread is set up as
// the application sets it up: its requests run on a worker while it paints, long mirror reads let
// it breathe.
#pragma once

#include "api/client.h"
#include "stockage/miroir.h"
#include "ui/kit/occupation.h"
#include "ui/kit/theme.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLocale>

#include <functional>

namespace banc {

// What the application poses on its window thread before any window.
inline void poser_le_fil_de_la_fenetre() {
    api::client::poser_l_attente(occupation::attendre);
    miroir::poser_la_respiration(occupation::respirer);
}

inline void lever_le_fil_de_la_fenetre() {
    api::client::poser_l_attente({});
    miroir::poser_la_respiration({});
}

inline int principal_ecran(int argc, char** argv, const std::function<void()>& avant = {},
                           const std::function<void()>& apres = {}) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    theme::appliquer(app, QStringLiteral("sombre"));
    poser_le_fil_de_la_fenetre();
    if (avant) avant();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (apres) apres();
    lever_le_fil_de_la_fenetre();
    return 0;
}

}  // namespace banc
