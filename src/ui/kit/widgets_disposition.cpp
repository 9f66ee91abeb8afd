// The flow layout and the list toolbar built on it.
#include "ui/kit/widgets.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QSizePolicy>

#include <algorithm>

namespace widgets {

// ===== Flow layout and list toolbar =====

DispositionFluide::DispositionFluide(QWidget* parent, int espacement) : QLayout(parent), espacement_(espacement) {
    // ranger and minimumSize never read the margins, so they must stay at zero for the measured
    // size to match the placement.
    setContentsMargins(0, 0, 0, 0);
}

// takeAt returns null once the list is empty, which ends the loop. Only the layout items are
// deleted here; the widgets belong to their parent.
DispositionFluide::~DispositionFluide() {
    while (QLayoutItem* element = takeAt(0)) delete element;
}

void DispositionFluide::addItem(QLayoutItem* element) { elements_.append(element); }

int DispositionFluide::count() const { return static_cast<int>(elements_.size()); }

QLayoutItem* DispositionFluide::itemAt(int rang) const {
    return rang >= 0 && rang < count() ? elements_.at(rang) : nullptr;
}

// The item leaves the list without being deleted: the caller owns it from then on.
QLayoutItem* DispositionFluide::takeAt(int rang) {
    if (rang < 0 || rang >= count()) return nullptr;
    return elements_.takeAt(rang);
}

Qt::Orientations DispositionFluide::expandingDirections() const { return {}; }

bool DispositionFluide::hasHeightForWidth() const { return true; }

// A dry run of the placement code, so the height announced and the lines really laid cannot
// disagree.
int DispositionFluide::heightForWidth(int largeur) const { return ranger(QRect(0, 0, largeur, 0), true); }

void DispositionFluide::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    ranger(rect, false);
}

QSize DispositionFluide::sizeHint() const { return minimumSize(); }

// The largest width and height among the single items, not their sum: the layout may narrow to one
// item per line, and heightForWidth then gives the full height.
QSize DispositionFluide::minimumSize() const {
    QSize taille;
    for (const QLayoutItem* element : elements_) {
        if (element->widget() && element->widget()->isHidden()) continue;
        taille = taille.expandedTo(element->minimumSize());
    }
    return taille;
}

int DispositionFluide::ranger(const QRect& rect, bool essai) const {
    struct Ligne {
        QList<QLayoutItem*> elements;
        int largeur = 0;
    };
    QList<Ligne> lignes;
    Ligne courante;
    for (QLayoutItem* element : elements_) {
        // isHidden is true only for a widget hidden explicitly, so the items of a window not yet
        // shown still count.
        if (element->widget() && element->widget()->isHidden()) continue;
        const int l = element->sizeHint().width();
        int ajout = courante.elements.isEmpty() ? l : l + espacement_;
        // With a width of 200 and a spacing of 8, items of 90, 90 and 60 give 90, then 188, then
        // 256, so the third opens a new line. An item wider than the rectangle still gets a line
        // of its own.
        if (!courante.elements.isEmpty() && courante.largeur + ajout > rect.width()) {
            lignes << courante;
            courante = Ligne{};
            ajout = l;
        }
        courante.elements << element;
        courante.largeur += ajout;
    }
    if (!courante.elements.isEmpty()) lignes << courante;
    if (lignes.isEmpty()) return 0;

    int y = rect.top();
    for (const Ligne& ligne : lignes) {
        int hauteur = 0;
        for (const QLayoutItem* element : ligne.elements) hauteur = std::max(hauteur, element->sizeHint().height());
        // Lines hug the right edge (a toolbar), or the left one when the layout is so aligned.
        int x = alignment() & Qt::AlignLeft ? rect.left() : rect.left() + std::max(0, rect.width() - ligne.largeur);
        for (QLayoutItem* element : ligne.elements) {
            const QSize taille = element->sizeHint();
            if (!essai) {
                element->setGeometry(
                    QRectF(x, y + (hauteur - taille.height()) / 2.0, taille.width(), taille.height()).toRect());
            }
            x += taille.width() + espacement_;
        }
        y += hauteur + espacement_;
    }
    return std::max(0, y - rect.top() - espacement_);
}

BarreOutils::BarreOutils(QWidget* parent) : QWidget(parent) {
    rangee = new QHBoxLayout(this);
    rangee->setContentsMargins(0, 0, 0, 0);
    rangee->setSpacing(8);
    gauche_ = new QHBoxLayout();
    gauche_->setSpacing(8);
    rangee->addLayout(gauche_, 0);
    droite = new QWidget(this);
    flux_ = new DispositionFluide(droite);
    droite->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The stretch of 1 hands the flow all the width the left group leaves, and that width decides
    // where its lines break.
    rangee->addWidget(droite, 1, Qt::AlignTop);
}

void BarreOutils::setSpacing(int espacement) { gauche_->setSpacing(espacement); }

// No stretch is inserted: the call switches later addWidget calls to the right-hand flow, and
// nothing here switches back.
void BarreOutils::addStretch(int) { a_droite_ = true; }

void BarreOutils::addWidget(QWidget* widget, int) {
    if (a_droite_) {
        flux_->addWidget(widget);
    } else {
        gauche_->addWidget(widget);
    }
}

}  // namespace widgets
