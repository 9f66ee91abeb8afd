// What the window's files share: the start's question asked beside the window.
#pragma once

#include "api/capacites.h"
#include "api/client.h"
#include "api/instance.h"

#include <QString>

#include <atomic>
#include <optional>

namespace fenetre {

// What the start's question, asked on its thread with its own client, brings back.
struct Contact {
    explicit Contact(const QString& racine) : client(racine) {}
    api::client::ClientApi client;
    std::atomic<bool> arret{false};
    std::optional<capacites::Capacites> capacites;
    std::optional<api::instance::ExigenceVersion> exigence;
    std::optional<api::instance::Marque> marque;
};

}  // namespace fenetre
