#include "miroir.h"

#include <memory>
#include <mutex>

namespace miroir {

namespace {

std::mutex verrou_respiration;
std::shared_ptr<const std::function<void()>> respiration;

}  // namespace

void poser_la_respiration(std::function<void()> fonction) {
    auto nouvelle = fonction ? std::make_shared<const std::function<void()>>(std::move(fonction)) : nullptr;
    std::lock_guard<std::mutex> garde(verrou_respiration);
    respiration = std::move(nouvelle);
}

void respirer() {
    std::shared_ptr<const std::function<void()>> fonction;
    {
        std::lock_guard<std::mutex> garde(verrou_respiration);
        fonction = respiration;
    }
    if (fonction) (*fonction)();
}

}  // namespace miroir
