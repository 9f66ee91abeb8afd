// CTest label: occupation
// A visible, active window with a button and a field, counting what reaches it, and the
// gestures a person would make on it, posted as the system posts them.
#pragma once

#include "ui/kit/occupation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace essai {

class Fenetre : public QWidget {
public:
    explicit Fenetre(bool montrer = true) {
        resize(600, 400);
        bouton = new QPushButton(QStringLiteral("Valider"), this);
        bouton->setGeometry(10, 10, 120, 30);
        QObject::connect(bouton, &QPushButton::clicked, bouton, [this] { ++clics; });
        saisie = new QLineEdit(this);
        saisie->setGeometry(10, 60, 200, 30);
        if (!montrer) return;
        show();
        activer();
    }

    void activer() {
        QApplication::setActiveWindow(this);
        activateWindow();
        saisie->setFocus();
        QCoreApplication::processEvents();
    }

    int clics = 0;
    int fermetures = 0;
    int molettes = 0;
    QPushButton* bouton;
    QLineEdit* saisie;

protected:
    void closeEvent(QCloseEvent* evenement) override {
        ++fermetures;
        QWidget::closeEvent(evenement);
    }
    void wheelEvent(QWheelEvent* evenement) override {
        ++molettes;
        evenement->accept();
    }
};

// A left click on the window's button, posted to its native window as input from the system.
inline void cliquer(Fenetre& f) {
    QWindow* fenetre = f.windowHandle();
    const QPointF ici = QPointF(f.bouton->geometry().center());
    const QPointF ecran = QPointF(f.mapToGlobal(f.bouton->geometry().center()));
    QCoreApplication::postEvent(
        fenetre, new QMouseEvent(QEvent::MouseButtonPress, ici, ecran, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        fenetre, new QMouseEvent(QEvent::MouseButtonRelease, ici, ecran, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// The key "a" typed into the focused field.
inline void taper(Fenetre& f) {
    QWindow* fenetre = f.windowHandle();
    QCoreApplication::postEvent(fenetre,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    QCoreApplication::postEvent(fenetre,
                                new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
}

// A wheel turn over the window's empty part. A device of its own: a queued pointer event shares
// its point with its device, and another event of the same device would move a queued click.
inline void tourner_la_molette(Fenetre& f) {
    static const QPointingDevice molette(QStringLiteral("molette d'essai"), 4242, QInputDevice::DeviceType::Mouse,
                                         QPointingDevice::PointerType::Generic,
                                         QInputDevice::Capability::Position | QInputDevice::Capability::Scroll, 1, 3);
    const QPointF ici(400, 300);
    QCoreApplication::postEvent(f.windowHandle(),
                                new QWheelEvent(ici, QPointF(f.mapToGlobal(QPoint(400, 300))), QPoint(), QPoint(0, 120),
                                                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false,
                                                Qt::MouseEventNotSynthesized, &molette));
}

// The veils and pills standing on the window (not yet deleted), shown or not.
inline QList<occupation::Voile*> voiles(QWidget& f) { return f.findChildren<occupation::Voile*>(); }

inline int voiles_visibles(QWidget& f) {
    int n = 0;
    for (occupation::Voile* v : voiles(f)) n += v->isVisible() ? 1 : 0;
    return n;
}

// Deletes what was scheduled for deletion.
inline void vider_les_suppressions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

inline Qt::CursorShape curseur() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}
inline bool curseur_pose() { return QGuiApplication::overrideCursor() != nullptr; }

}  // namespace essai
