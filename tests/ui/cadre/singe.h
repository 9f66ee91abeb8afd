// CTest label: singe
// The crash hunt's driver: a seeded monkey that sends a shown workspace random key clicks, mouse
// clicks and double clicks at random points of its visible enabled widgets, wheel turns and
// window resizes, answers every blocking window through the kit's seam (file choices cancelled,
// the others driven a little, then answered), keeps the last 30 events in a ring, and records the
// Qt warnings that tell of a deleted object or a failed connection.
#pragma once

#include "ui/cadre/espace.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <random>
#include <string>

namespace singe {

// The run's settings: MIREVO_SINGE_GRAINE (the seed), MIREVO_SINGE_DUREE (seconds of random
// input in all, split across the screens).
struct Reglages {
    std::uint64_t graine = 0;
    int duree_s = 0;
};
Reglages reglages();

// The ring of the last events and the warnings heard, shared with the message handler, the stall
// watch and the crash handlers (the sanitizers' death callback, SIGABRT).
void noter(const std::string& evenement);
std::string dernier_evenements();
void poser_la_graine(std::uint64_t graine);
// What is printed on a failure or a crash: the seed, the screen, then the ring.
std::string rapport(const QString& pourquoi);

// The Qt warnings checked, for the life of the object: any warning or critical message that holds
// one of these words (a deleted or destroyed object, a failed connection or disconnection, a
// dangling pointer, an object used from another thread than its own):
//   "destroyed", "deleted", "QObject::connect", "QObject::disconnect", "dangling",
//   "different thread", "another thread".
// Installs the stall watch too: when no event has been sent for 90 s, the seed and the ring are
// printed and the process aborts. On a crash or a stall the demo instance `instance` (its
// process id) is killed, since its owner can no longer stop it.
class Ecoute {
public:
    explicit Ecoute(qint64 instance);
    ~Ecoute();
    Ecoute(const Ecoute&) = delete;
    Ecoute& operator=(const Ecoute&) = delete;
    // The checked warnings heard so far, each with the ring at the moment it was heard.
    QStringList avertissements() const;
};

// The monkey over one workspace. The seed fixes every choice; the loads the screens do on
// threads may shift what is under the mouse from one run to another.
class Singe : public QObject {
public:
    Singe(espace::Espace& espace, std::uint64_t graine);
    ~Singe() override;

    // Opens the screen of a menu code as a person does: its group's rail entry, then its row in
    // the panel. False when it is not in view after that.
    bool ouvrir(const QString& code);
    // Random input to whatever is in view for `ms` milliseconds, at most `plafond` events when
    // it is not negative; the number of events sent.
    long jouer(int ms, long plafond = -1);
    // Closes the popups, the windows opened outside the workspace and the pages over the screen.
    void ranger();

    QString ecran;  // the screen being hunted, for the ring

private:
    double un();
    int entre(int a, int b);
    // Where input goes: the open popup, else the window that blocks, else the workspace.
    QWidget* dessus() const;
    void un_geste(QWidget* haut);
    void une_touche(QWidget* haut, bool raccourci);
    void un_clic(QWidget* haut, bool double_clic, bool molette);
    void une_taille();
    void tourner();
    int repondre(QDialog& dialogue);
    void surveiller_les_modales();
    std::string nom(const QWidget* w) const;

    espace::Espace& espace_;
    std::mt19937_64 hasard_;
    int profondeur_ = 0;
    QTimer* veille_ = nullptr;
    modale::Guichet ancien_;
    QPointer<QWidget> modale_vue_;
    qint64 modale_depuis_ = 0;
    QPointer<QWidget> menu_vu_;
    qint64 menu_depuis_ = 0;
};

}  // namespace singe
