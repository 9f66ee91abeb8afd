/*
 * Counts failed sign-ins in two maps, one keyed by identifier and one by address, and turns the
 * counts into timed stops. `connecter` drives it: it checks the identifier's stop, verifies the
 * password, checks again, then reports the outcome through `echec` or `succes`. Both maps are read
 * and written under `verrou_`, which each public method taking part in the counting locks for
 * itself; the private helpers expect it already held. The clock counts microseconds, while waits
 * are handed out in whole seconds.
 */
#include "serveur/tentatives.h"

#include "serveur/acces.h"

#include <algorithm>
#include <vector>

namespace instance {

namespace {

constexpr std::int64_t US = 1000000;
// Identifiers longer than this are counted under their first bytes.
constexpr std::size_t CLE_MAX = 256;

std::string cle(const std::string& texte) { return texte.size() > CLE_MAX ? texte.substr(0, CLE_MAX) : texte; }

}  // namespace

// Rounds up, so a stop with 1 µs left still answers 1 and never 0. At the exact end of the stop
// the key is free again.
std::optional<std::int64_t> Tentatives::attente_de(Fiches& f, const std::string& c, std::int64_t maintenant) {
    const auto it = f.find(c);
    if (it == f.end() || it->second.bloque_jusqu_a <= maintenant) return std::nullopt;
    return (it->second.bloque_jusqu_a - maintenant + US - 1) / US;
}

std::optional<std::int64_t> Tentatives::attente(const std::string& identifiant, const std::string& adresse) {
    std::lock_guard<std::mutex> g(verrou_);
    const std::int64_t maintenant = temps_.maintenant_us();
    const auto a = attente_de(identifiants_, cle(identifiant), maintenant);
    const auto b = attente_de(adresses_, cle(adresse), maintenant);
    // Both stops must have ended before the pair is free, hence the longer wait.
    if (a && b) return std::max(*a, *b);
    return a ? a : b;
}

std::optional<std::int64_t> Tentatives::attente_identifiant(const std::string& identifiant) {
    std::lock_guard<std::mutex> g(verrou_);
    return attente_de(identifiants_, cle(identifiant), temps_.maintenant_us());
}

std::optional<std::int64_t> Tentatives::attente_adresse(const std::string& adresse) {
    std::lock_guard<std::mutex> g(verrou_);
    return attente_de(adresses_, cle(adresse), temps_.maintenant_us());
}

void Tentatives::noter(Fiches& f, const std::string& c, std::int64_t maintenant, int seuil) {
    // Pruning comes before the insertion, so the record about to be written can't be pruned. A key
    // already present doesn't grow the map and needs no room.
    if (f.size() >= CLES_MAX && !f.count(c)) elaguer(f, maintenant);
    Fiche& fiche = f[c];
    fiche.echecs.push_back(maintenant);
    while (!fiche.echecs.empty() && fiche.echecs.front() <= maintenant - FENETRE_S * US) fiche.echecs.pop_front();
    // Only the last `seuil` failures matter.
    while (fiche.echecs.size() > static_cast<std::size_t>(seuil)) fiche.echecs.pop_front();
    fiche.dernier = maintenant;
    // Failures noted during a stop don't lengthen it. The failures are kept after a stop, so ten
    // at second 0 stop the identifier until 60, and one more at 61 starts the next stop at once.
    if (fiche.echecs.size() >= static_cast<std::size_t>(seuil) && fiche.bloque_jusqu_a <= maintenant) {
        std::int64_t delai = DELAI_S;
        // Successive stops last 60, 120, 240, 480, then 900 seconds: the fifth reaches 960 and is
        // cut to the maximum. The loop ends once the maximum is reached, so a large `arrets` can't
        // overflow the delay.
        for (int i = 0; i < fiche.arrets && delai < DELAI_MAX_S; ++i) delai *= 2;
        delai = std::min(delai, DELAI_MAX_S);
        ++fiche.arrets;
        fiche.bloque_jusqu_a = maintenant + delai * US;
        // Dated at the end of the stop, so the window of quiet before forgetting, and `arrets`
        // with it, starts only then.
        fiche.dernier = fiche.bloque_jusqu_a;
    }
}

void Tentatives::elaguer(Fiches& f, std::int64_t maintenant) {
    // A key is forgotten once quiet for a whole window after its last failure or stop.
    std::erase_if(f, [&](const auto& e) { return e.second.dernier <= maintenant - FENETRE_S * US; });
    // Still full (a flood of new keys): the quietest half goes.
    if (f.size() >= CLES_MAX) {
        std::vector<std::int64_t> dates;
        dates.reserve(f.size());
        for (const auto& [k, v] : f) dates.push_back(v.dernier);
        std::nth_element(dates.begin(), dates.begin() + static_cast<std::ptrdiff_t>(dates.size() / 2), dates.end());
        const std::int64_t mediane = dates[dates.size() / 2];
        // Keys still stopped are kept however old, otherwise a flood of new keys would lift their
        // stops.
        std::erase_if(
            f, [&](const auto& e) { return e.second.dernier <= mediane && e.second.bloque_jusqu_a <= maintenant; });
    }
}

void Tentatives::echec(const std::string& identifiant, const std::string& adresse) {
    std::lock_guard<std::mutex> g(verrou_);
    const std::int64_t maintenant = temps_.maintenant_us();
    noter(identifiants_, cle(identifiant), maintenant, SEUIL);
    noter(adresses_, cle(adresse), maintenant, SEUIL_ADRESSE);
}

void Tentatives::succes(const std::string& identifiant, const std::string& adresse) {
    std::lock_guard<std::mutex> g(verrou_);
    // Erasing the whole record also resets `arrets`: the next stop lasts 60 seconds again.
    identifiants_.erase(cle(identifiant));
    adresses_.erase(cle(adresse));
}

std::size_t Tentatives::cles() {
    std::lock_guard<std::mutex> g(verrou_);
    return identifiants_.size() + adresses_.size();
}

std::string Tentatives::phrase(std::int64_t secondes) {
    // Whole minutes rounded up, at least one: 60 gives 1, 61 gives 2, 0 gives 1.
    const std::int64_t minutes = std::max<std::int64_t>((secondes + 59) / 60, 1);
    return "Trop d'essais de connexion manqués : réessayez dans " + std::to_string(minutes) +
           (minutes > 1 ? " minutes." : " minute.");
}

namespace refus {

Refus trop_d_essais(std::int64_t secondes) {
    Refus r = simple(429, Tentatives::phrase(secondes));
    r.entetes.emplace_back("Retry-After", std::to_string(secondes));
    return r;
}

}  // namespace refus

namespace tentatives {

std::optional<Json> connecter(Tentatives& frein, Acces& acces, std::mutex& verrou, const std::string& identifiant,
                              const std::string& mot_de_passe, const std::string& adresse) {
    if (const auto attente = frein.attente_identifiant(identifiant)) throw refus::trop_d_essais(*attente);
    std::optional<Acces::Empreinte> empreinte;
    {
        std::lock_guard<std::mutex> g(verrou);
        empreinte = acces.empreinte_du_compte(identifiant);
    }
    // Runs with neither lock held, so a slow derivation doesn't hold up other sign-ins.
    const bool bon = Acces::verifier(empreinte, mot_de_passe);
    // Stopped meanwhile by other failures: the answer tells nothing of this password.
    if (const auto attente = frein.attente_identifiant(identifiant)) throw refus::trop_d_essais(*attente);
    if (!bon) {
        // The address slowed: its wrong passwords are refused as a stop, and still counted.
        const auto attente = frein.attente_adresse(adresse);
        frein.echec(identifiant, adresse);
        if (attente) throw refus::trop_d_essais(*attente);
        return std::nullopt;
    }
    Json paire;
    {
        std::lock_guard<std::mutex> g(verrou);
        paire = acces.ouvrir_session(identifiant);
    }
    // Comes after the session is opened: if that throws, the counts stay.
    frein.succes(identifiant, adresse);
    return paire;
}

}  // namespace tentatives

}  // namespace instance
