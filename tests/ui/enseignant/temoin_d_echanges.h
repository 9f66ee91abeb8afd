// CTest label: le_maitre_et_sa_classe
// What the window does on the network while a test's gestures run, as a person would see it: the
// exchanges the window thread puts on the wire, through the program's own network wait (its pill
// « Chargement… » and « Annuler »), and every veil of the busy feedback shown.
#pragma once

#include "api/client.h"
#include "ui/kit/occupation.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace temoin_d_echanges {

// The program's network wait (its pill « Chargement… » and « Annuler »), installed as the program
// installs it, counting the exchanges the window thread puts on the wire; and every veil of the
// busy feedback shown meanwhile. The counters outlive a background thread's late call.
class Temoin : public QObject {
public:
    Temoin() : echanges_(std::make_shared<std::atomic<int>>(0)) {
        const std::shared_ptr<std::atomic<int>> n = echanges_;
        QThread* fenetre = qApp->thread();
        api::client::poser_l_attente([n, fenetre](const std::function<void()>& echange) {
            if (QThread::currentThread() == fenetre) ++*n;
            occupation::attendre(echange);
        });
        qApp->installEventFilter(this);
    }
    ~Temoin() override {
        qApp->removeEventFilter(this);
        api::client::poser_l_attente({});
    }
    Temoin(const Temoin&) = delete;
    Temoin& operator=(const Temoin&) = delete;

    void remettre() { *echanges_ = 0; }
    int echanges() const { return *echanges_; }
    // Veils shown since the count was last put back to 0 (a screen's opening shows its own).
    int voiles = 0;

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        if (evenement->type() == QEvent::Show && qobject_cast<occupation::Voile*>(objet)) ++voiles;
        return false;
    }

private:
    std::shared_ptr<std::atomic<int>> echanges_;
};

}  // namespace temoin_d_echanges
