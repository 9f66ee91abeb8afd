// The workspace's time held by a test: a fake clock, and the single shots the workspaces built
// meanwhile arm (the anti-bounce's, the network probe's, the idle check's) recorded instead of
// run, so that no synchronisation starts on its own; a test fires one when it means to.
#pragma once

#include "soutien/soutien.h"
#include "ui/cadre/espace.h"

#include <functional>
#include <vector>

namespace soutien {

struct TempsDeLEspace {
    struct Armee {
        int ms;
        std::function<void()> fin;
    };
    HorlogeFactice horloge;
    std::vector<Armee> rebonds;
    std::vector<Armee> sondes;
    std::vector<Armee> veilles;

    TempsDeLEspace() {
        espace::poser_le_temps(&horloge, [this](QObject*, int ms, std::function<void()> fin) {
            rebonds.push_back({ms, std::move(fin)});
        });
        espace::poser_la_minuterie_de_sonde([this](QObject*, int ms, std::function<void()> fin) {
            sondes.push_back({ms, std::move(fin)});
        });
        espace::poser_la_minuterie_de_veille([this](QObject*, int ms, std::function<void()> fin) {
            veilles.push_back({ms, std::move(fin)});
        });
    }
    ~TempsDeLEspace() {
        espace::poser_le_temps(nullptr, {});
        espace::poser_la_minuterie_de_sonde({});
        espace::poser_la_minuterie_de_veille({});
    }
    TempsDeLEspace(const TempsDeLEspace&) = delete;
    TempsDeLEspace& operator=(const TempsDeLEspace&) = delete;

    // Lets the time of the last single shot of `liste` pass, then fires it; its delay (-1: none).
    int tirer(std::vector<Armee>& liste) {
        if (liste.empty()) return -1;
        const Armee a = liste.back();
        horloge.avancer(a.ms);
        a.fin();
        return a.ms;
    }
};

}  // namespace soutien
