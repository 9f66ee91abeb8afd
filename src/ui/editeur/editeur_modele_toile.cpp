// The page canvas of the template editor: the snap, the block outlines and their gestures, the view.
#include "ui/editeur/editeur_modele.h"

#include "regles/modeles/mise_en_page.h"
#include "socle/valeurs.h"

#include <QCursor>
#include <QFocusEvent>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace editeur_modele {

namespace {

// The hit area of the handle reaches this far from the bottom-right corner, in scene units.
constexpr double ATTEINTE_POIGNEE = 1.6 * ItemBloc::POIGNEE;
// Scale factor of one wheel step.
constexpr double ZOOM = 1.15;

QColor bleu(int alpha) {
    QColor c = COULEUR_SELECTION;
    c.setAlpha(alpha);
    return c;
}

}  // namespace

// Snaps a length to the nearest multiple of PAS. With a step of 0.5, 12.3 becomes 24.6 steps, then
// 25, then 12.5. The second rounding, to two decimals, removes what the multiplication may leave
// in the last digits; an infinite or undefined value gives 0.
double _caler(double valeur) {
    if (!std::isfinite(valeur)) return 0.0;
    return valeurs::arrondi_pair(valeurs::arrondi_pair(valeur / PAS) * PAS, 2);
}

ItemBloc::ItemBloc(EditeurModele& editeur_, int rang_) : editeur(editeur_), rang(rang_) {
    setFlags(QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsFocusable);
    setAcceptHoverEvents(true);
    _etire = false;
    replacer();
}

// Looked up by rank at each call, so the item never holds a reference that a change of the array
// could invalidate. The rank has to go on matching the block's place in the template.
Json& ItemBloc::bloc() const { return editeur.modele["blocs"][static_cast<size_t>(rang)]; }

// Brings the outline back to what the block says, converted by ECHELLE. The minimum side, 1 for a
// line and 0.5 for the rest, keeps a flat block visible and clickable; it affects the outline and
// leaves the block's own size alone.
void ItemBloc::replacer() {
    const Json& b = bloc();
    const double minimum = valeurs::texte_de(b, "type") == QLatin1String("ligne") ? 1.0 : 0.5;
    const double l = std::max(mise_en_page::_nombre(valeurs::champ(b, "l"), 0.0), minimum);
    const double h = std::max(mise_en_page::_nombre(valeurs::champ(b, "h"), 0.0), minimum);
    setRect(0, 0, l * ECHELLE, h * ECHELLE);
    setPos(mise_en_page::_nombre(valeurs::champ(b, "x"), 0.0) * ECHELLE,
           mise_en_page::_nombre(valeurs::champ(b, "y"), 0.0) * ECHELLE);
}

// The area is a square lying inside the block, 1.6 times the side of the drawn handle, so it is
// easier to hit than it looks.
bool ItemBloc::_sur_la_poignee(const QPointF& point) const {
    const QPointF c = rect().bottomRight();
    return c.x() - ATTEINTE_POIGNEE <= point.x() && point.x() <= c.x() && c.y() - ATTEINTE_POIGNEE <= point.y() &&
           point.y() <= c.y();
}

void ItemBloc::paint(QPainter* peintre, const QStyleOptionGraphicsItem*, QWidget*) {
    const bool choisi = isSelected();
    QPen stylo(choisi ? COULEUR_SELECTION : bleu(90), choisi ? 1.5 : 1.0, choisi ? Qt::SolidLine : Qt::DashLine);
    peintre->setPen(stylo);
    peintre->setBrush(bleu(choisi ? 18 : 0));
    peintre->drawRect(rect());
    if (!choisi) return;
    const QPointF c = rect().bottomRight();
    peintre->setBrush(COULEUR_SELECTION);
    peintre->drawRect(QRectF(c.x() - POIGNEE, c.y() - POIGNEE, POIGNEE, POIGNEE));
}

void ItemBloc::hoverMoveEvent(QGraphicsSceneHoverEvent* evenement) {
    setCursor(isSelected() && _sur_la_poignee(evenement->pos()) ? Qt::SizeFDiagCursor : Qt::SizeAllCursor);
    QGraphicsRectItem::hoverMoveEvent(evenement);
}

void ItemBloc::mousePressEvent(QGraphicsSceneMouseEvent* evenement) {
    // The handle works on a block that is already selected, as it is not painted before that; a
    // first press in the corner selects the block or starts a move.
    _etire = isSelected() && _sur_la_poignee(evenement->pos());
    if (_etire) {
        // Accepting keeps the mouse on this item, so the following moves and the release arrive
        // here. The base class is skipped, otherwise it would start dragging the block.
        evenement->accept();
        return;
    }
    // One block chosen at a time: the multi-selection modifier is not honoured.
    evenement->setModifiers(evenement->modifiers() & ~Qt::ControlModifier);
    QGraphicsRectItem::mousePressEvent(evenement);
}

void ItemBloc::mouseMoveEvent(QGraphicsSceneMouseEvent* evenement) {
    if (_etire) {
        const QPointF p = evenement->pos();
        // Stretching changes the outline alone, down to one template unit a side (ECHELLE in the
        // scene); the block is not written before the release.
        setRect(0, 0, std::max(p.x(), ECHELLE), std::max(p.y(), ECHELLE));
        return;
    }
    QGraphicsRectItem::mouseMoveEvent(evenement);
}

void ItemBloc::mouseReleaseEvent(QGraphicsSceneMouseEvent* evenement) {
    // Ctrl is removed here as on the press, because Qt's own release handling also uses it to
    // toggle the selection.
    evenement->setModifiers(evenement->modifiers() & ~Qt::ControlModifier);
    QGraphicsRectItem::mouseReleaseEvent(evenement);
    _etire = false;
    // Runs after a stretch, a move or a plain click alike; the editor gets the item and works from
    // its outline and position.
    editeur.geometrie_de_l_item(*this);
}

void ItemBloc::keyPressEvent(QKeyEvent* evenement) {
    // Shift moves by 5 units instead of one snap step.
    const double pas = evenement->modifiers().testFlag(Qt::ShiftModifier) ? 5.0 : PAS;
    switch (evenement->key()) {
    case Qt::Key_Left: editeur.deplacer(rang, -pas, 0); return;
    case Qt::Key_Right: editeur.deplacer(rang, pas, 0); return;
    case Qt::Key_Up: editeur.deplacer(rang, 0, -pas); return;
    case Qt::Key_Down: editeur.deplacer(rang, 0, pas); return;
    case Qt::Key_Delete:
    // The method returns straight after calling the editor, so no member of the item is used once
    // its block may be gone.
    case Qt::Key_Backspace: editeur.supprimer_le_bloc(); return;
    default: QGraphicsRectItem::keyPressEvent(evenement);
    }
}

VuePage::VuePage(QGraphicsScene* scene, QWidget* parent) : QGraphicsView(scene, parent) {
    setObjectName(QStringLiteral("VuePage"));
    setRenderHint(QPainter::Antialiasing);
    setBackgroundBrush(COULEUR_BUREAU);
    setDragMode(QGraphicsView::NoDrag);
}

void VuePage::wheelEvent(QWheelEvent* evenement) {
    if (evenement->modifiers().testFlag(Qt::ControlModifier)) {
        // The two factors are inverses, so one step in and one step out restore the scale.
        const double facteur = evenement->angleDelta().y() > 0 ? ZOOM : 1.0 / ZOOM;
        scale(facteur, facteur);
        evenement->accept();
        return;
    }
    QGraphicsView::wheelEvent(evenement);
}

void VuePage::focusInEvent(QFocusEvent* evenement) {
    QGraphicsView::focusInEvent(evenement);
    // When the view receives the focus and no item has it, the selected block takes it, so the
    // arrow keys and Delete act on that block without a click.
    if (!scene() || scene()->focusItem()) return;
    const QList<QGraphicsItem*> choisis = scene()->selectedItems();
    if (!choisis.isEmpty()) choisis.front()->setFocus(evenement->reason());
}

}  // namespace editeur_modele
