#include "ui/kit/touche_entree.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace touche_entree {

namespace {

// The button a Return typed on `objet` presses: a push or tool button that has the keyboard and
// may be pressed; none for a box, whose Space ticks it.
QAbstractButton* bouton_presse(QObject* objet, const QKeyEvent* touche) {
    if (touche->key() != Qt::Key_Return && touche->key() != Qt::Key_Enter) return nullptr;
    if (touche->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) return nullptr;
    auto* bouton = qobject_cast<QAbstractButton*>(objet);
    if (!bouton || !(qobject_cast<QPushButton*>(bouton) || qobject_cast<QToolButton*>(bouton))) return nullptr;
    if (!bouton->hasFocus() || !bouton->isEnabled() || !bouton->isVisible()) return nullptr;
    return bouton;
}

class PresseBoutons : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        const QEvent::Type type = evenement->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
        auto* touche = static_cast<QKeyEvent*>(evenement);
        QAbstractButton* bouton = bouton_presse(objet, touche);
        if (!bouton) return false;
        // Claimed before the shortcuts are looked at: the key comes to the button as a key press.
        if (type == QEvent::ShortcutOverride) {
            touche->accept();
            return true;
        }
        touche->accept();
        if (!touche->isAutoRepeat()) bouton->click();
        return true;
    }
};

QPointer<PresseBoutons>& filtre() {
    static QPointer<PresseBoutons> f;
    return f;
}

}  // namespace

void presser_les_boutons() {
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application || filtre()) return;
    filtre() = new PresseBoutons(application);
    application->installEventFilter(filtre());
}

}  // namespace touche_entree
