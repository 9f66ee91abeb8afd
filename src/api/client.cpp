#include "api/client.h"

#include <memory>
#include <mutex>

namespace api::client {

namespace {

std::mutex verrou_attente;
std::shared_ptr<const Attente> attente_installee;

}  // namespace

void poser_l_attente(Attente attente) {
    auto nouvelle = attente ? std::make_shared<const Attente>(std::move(attente)) : nullptr;
    std::lock_guard<std::mutex> garde(verrou_attente);
    attente_installee = std::move(nouvelle);
}

void attendre_la_requete(const std::function<void()>& requete) {
    std::shared_ptr<const Attente> attente;
    {
        std::lock_guard<std::mutex> garde(verrou_attente);
        attente = attente_installee;
    }
    if (attente) {
        (*attente)(requete);
    } else {
        requete();
    }
}

}  // namespace api::client
