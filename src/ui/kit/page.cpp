/*
 * Keeps the first non-null button as a fallback while looking for one that is enabled and visible
 * relative to `dans`, which may itself be hidden.
 */
#include "ui/kit/page.h"

#include <QAbstractButton>
#include <QWidget>

namespace page {

QAbstractButton* premier_en_vue(std::initializer_list<QAbstractButton*> boutons, const QWidget* dans) {
    QAbstractButton* premier = nullptr;
    for (QAbstractButton* b : boutons) {
        if (!b) continue;
        if (!premier) premier = b;
        if (b->isEnabled() && (b == dans || b->isVisibleTo(dans))) return b;
    }
    return premier;
}

}  // namespace page
