#include "ui/kit/surimpression.h"

#include "ui/kit/widgets.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace surimpression {

namespace {

constexpr const char* PROPRIETE = "surimpression";
// The gap left between the banner and the first control beside it.
constexpr int ECART = 8;

// What makes a message leave, by its tone: a refusal or a warning lies over the page's controls
// until the person acts again; a notice goes by itself.
enum class Depart { delai, action };

Depart depart_du_ton(const QString& ton) {
    if (ton == QLatin1String("erreur") || ton == QLatin1String("alerte")) return Depart::action;
    return Depart::delai;
}

// Keeps a banner over its page: its place, its delay and its watch for the next action.
class Gardien : public QObject {
public:
    Gardien(widgets::Bandeau* bandeau, QWidget* dessous) : QObject(bandeau), bandeau_(bandeau), dessous_(dessous) {
        minuteur_.setSingleShot(true);
        minuteur_.setInterval(DUREE_AVIS_MS);
        connect(&minuteur_, &QTimer::timeout, this, [this] { fermer(); });
        dessous_->installEventFilter(this);
        bandeau_->installEventFilter(this);
    }
    ~Gardien() override { ne_plus_veiller(); }
    Gardien(const Gardien&) = delete;
    Gardien& operator=(const Gardien&) = delete;

    void apres_message() {
        minuteur_.stop();
        ne_plus_veiller();
        ++message_;
        if (bandeau_->isHidden()) return;
        placer();
        bandeau_->raise();
        switch (depart_du_ton(bandeau_->ton)) {
        case Depart::delai: minuteur_.start(); break;
        case Depart::action: {
            // Armed once the event that brought the refusal is done with: the Return that a
            // field passes on to its page after sending must not take the refusal away at once.
            const int message = message_;
            QTimer::singleShot(0, this, [this, message] {
                if (message == message_ && !bandeau_->isHidden()) veiller();
            });
            break;
        }
        }
    }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        const QEvent::Type type = evenement->type();
        if (objet == dessous_) {
            if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show) placer();
            if (type == QEvent::LayoutRequest || type == QEvent::ChildAdded || type == QEvent::ChildRemoved ||
                type == QEvent::Resize || type == QEvent::Show)
                placer_bientot();
            return false;
        }
        if (objet == bandeau_) {
            if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) return false;
            // A click on the banner itself closes it; its action button keeps its own click.
            QPushButton* action = bandeau_->bouton();
            const auto* souris = static_cast<QMouseEvent*>(evenement);
            if (action && action->isVisible() && action->geometry().contains(souris->position().toPoint()))
                return false;
            fermer();
            return true;
        }
        if (veille_ && (type == QEvent::MouseButtonPress || type == QEvent::KeyPress)) {
            if (type == QEvent::KeyPress) {
                const int touche = static_cast<QKeyEvent*>(evenement)->key();
                if (touche != Qt::Key_Return && touche != Qt::Key_Enter) return false;
            }
            auto* cible = qobject_cast<QWidget*>(objet);
            QWidget* page = bandeau_->parentWidget();
            if (cible && page && cible != bandeau_ && !bandeau_->isAncestorOf(cible) &&
                (cible == page || page->isAncestorOf(cible)))
                fermer();
        }
        return false;
    }

private:
    void placer() {
        QWidget* page = bandeau_->parentWidget();
        if (!dessous_ || !page || !page->isAncestorOf(dessous_)) return;
        const QRect libre = place_libre(dessous_, widgets::Bandeau::HAUTEUR);
        bandeau_->setGeometry(QRect(dessous_->mapTo(page, libre.topLeft()), libre.size()));
    }
    // Placed again once the header's layout has placed the controls that came, went or moved.
    void placer_bientot() {
        if (placement_prevu_) return;
        placement_prevu_ = true;
        QTimer::singleShot(0, this, [this] {
            placement_prevu_ = false;
            placer();
        });
    }
    void fermer() {
        minuteur_.stop();
        ne_plus_veiller();
        bandeau_->hide();
    }
    void veiller() {
        if (veille_) return;
        veille_ = true;
        qApp->installEventFilter(this);
    }
    void ne_plus_veiller() {
        if (!veille_) return;
        veille_ = false;
        if (qApp) qApp->removeEventFilter(this);
    }

    widgets::Bandeau* const bandeau_;
    QPointer<QWidget> dessous_;
    QTimer minuteur_;
    bool veille_ = false;
    bool placement_prevu_ = false;
    int message_ = 0;
};

// Whether a widget is a control a person acts on: a button, a chooser, a field, or any widget
// that takes the keyboard.
bool est_une_commande(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           w->focusPolicy() != Qt::NoFocus;
}

Gardien* gardien_de(const widgets::Bandeau* bandeau) {
    if (!bandeau) return nullptr;
    return static_cast<Gardien*>(bandeau->property(PROPRIETE).value<QObject*>());
}

}  // namespace

void poser_sur(widgets::Bandeau* bandeau, QWidget* dessous) {
    if (!bandeau || !dessous || gardien_de(bandeau)) return;
    auto* gardien = new Gardien(bandeau, dessous);
    bandeau->setProperty(PROPRIETE, QVariant::fromValue(static_cast<QObject*>(gardien)));
    gardien->apres_message();
}

bool flotte(const widgets::Bandeau* bandeau) { return gardien_de(bandeau) != nullptr; }

QRect place_libre(const QWidget* dessous, int hauteur) {
    if (!dessous) return {};
    const int h = std::min(hauteur, dessous->height());
    const QRect bande(0, (dessous->height() - h) / 2, dessous->width(), h);
    int droite = dessous->width();
    for (const QWidget* w : dessous->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(dessous) || !est_une_commande(w) || qobject_cast<const widgets::Bandeau*>(w)) continue;
        const QRect ici(w->mapTo(dessous, QPoint(0, 0)), w->size());
        if (!ici.intersects(bande)) continue;
        // A gap of the header's spacing is left before the control.
        droite = std::min(droite, ici.left() - ECART);
    }
    return {0, bande.top(), std::max(0, droite), h};
}

void apres_message(widgets::Bandeau* bandeau) {
    if (Gardien* gardien = gardien_de(bandeau)) gardien->apres_message();
}

}  // namespace surimpression
