#include "ui/kit/role.h"

#include <QAbstractButton>

namespace role {

namespace {

// The mark of a main action: a child of the button, found by its type.
class MarquePrincipale final : public QObject {
public:
    using QObject::QObject;
};

MarquePrincipale* marque_de(const QAbstractButton* bouton) {
    for (QObject* enfant : bouton->children())
        if (auto* marque = dynamic_cast<MarquePrincipale*>(enfant)) return marque;
    return nullptr;
}

}  // namespace

void poser(QAbstractButton* bouton, const QString& nom) {
    if (!bouton) return;
    bouton->setProperty("role", nom);
    MarquePrincipale* marque = marque_de(bouton);
    if (nom == PRINCIPAL) {
        if (!marque) new MarquePrincipale(bouton);
    } else {
        delete marque;
    }
}

bool principal(const QAbstractButton* bouton) { return bouton && marque_de(bouton); }

}  // namespace role
