// A secret store in memory behind the keyring module's interface, for tests that must not reach
// the system's manager: entries by name, a switch that makes it a store that refuses everything
// (no secret manager), and a count of the calls it received. Installed for the life of a
// `TrousseauDeTest`, which puts the previous store back.
#pragma once

#include "api/trousseau.h"

#include <QMap>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

namespace soutien {

class MagasinEnMemoire : public api::trousseau::Magasin {
public:
    QString lire(const QString& compte) override {
        compter();
        std::lock_guard v(garde_);
        return entrees_.value(compte);
    }
    void ecrire(const QString& compte, const QString& secret) override {
        compter();
        std::lock_guard v(garde_);
        entrees_.insert(compte, secret);
    }
    void effacer(const QString& compte) override {
        compter();
        std::lock_guard v(garde_);
        entrees_.remove(compte);
    }

    // Whether it can be used without a prompt (not counted as a call): false stands for a keyring
    // that would ask the person (create or unlock it), which the module then never reaches.
    bool utilisable() override { return !demanderait_; }
    void demanderait(bool oui) { demanderait_ = oui; }

    // Refuses every call from now on (true), or serves again (false).
    void indisponible(bool oui) { indisponible_ = oui; }
    // Calls received so far (refused ones included).
    int appels() const { return appels_.load(); }
    // What it holds, without counting a call.
    QMap<QString, QString> entrees() const {
        std::lock_guard v(garde_);
        return entrees_;
    }
    void poser(const QString& compte, const QString& secret) {
        std::lock_guard v(garde_);
        entrees_.insert(compte, secret);
    }

private:
    std::atomic<bool> demanderait_{false};
    void compter() {
        ++appels_;
        if (indisponible_) throw api::trousseau::TrousseauEnClair();
    }

    mutable std::mutex garde_;
    QMap<QString, QString> entrees_;
    std::atomic<bool> indisponible_{false};
    std::atomic<int> appels_{0};
};

class TrousseauDeTest {
public:
    TrousseauDeTest()
        : magasin(std::make_shared<MagasinEnMemoire>()),
          ancien_(api::trousseau::poser_magasin(magasin)) {}
    ~TrousseauDeTest() { api::trousseau::poser_magasin(ancien_); }
    TrousseauDeTest(const TrousseauDeTest&) = delete;
    TrousseauDeTest& operator=(const TrousseauDeTest&) = delete;

    std::shared_ptr<MagasinEnMemoire> magasin;

private:
    std::shared_ptr<api::trousseau::Magasin> ancien_;
};

}  // namespace soutien
