// CTest label: administration
// What the set-up and administration tests read of a grid of door cards: each card's place,
// title, figure and "Ouvrir" button, as the screen shows them.
#pragma once

#include "ui/kit/widgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>

#include <optional>

namespace portes {

struct Place {
    int rang = -1;
    int colonne = -1;
    QString titre;
    bool operator==(const Place&) const = default;
};

inline QString titre(const widgets::Carte* c) {
    const auto* l = c->findChild<QLabel*>(QStringLiteral("TitreCarte"));
    return l ? l->text() : QString();
}

// The card's figure; none when it shows none.
inline std::optional<QString> chiffre(const widgets::Carte* c) {
    const auto* l = c->findChild<QLabel*>(QStringLiteral("Chiffre"));
    if (!l) return std::nullopt;
    return l->text();
}

inline QPushButton* bouton(const widgets::Carte* c) { return c->findChild<QPushButton*>(); }

// The cards of the grid with their places, in the grid's item order.
inline QList<Place> places(QGridLayout* grille) {
    QList<Place> p;
    for (int i = 0; i < grille->count(); ++i) {
        int r = 0, c = 0, rs = 0, cs = 0;
        grille->getItemPosition(i, &r, &c, &rs, &cs);
        const auto* carte = qobject_cast<widgets::Carte*>(grille->itemAt(i)->widget());
        p.append({r, c, carte ? titre(carte) : QString()});
    }
    return p;
}

// The card of that title in the grid; nullptr when none is drawn.
inline widgets::Carte* carte(QGridLayout* grille, const QString& t) {
    for (int i = 0; i < grille->count(); ++i)
        if (auto* c = qobject_cast<widgets::Carte*>(grille->itemAt(i)->widget()); c && titre(c) == t) return c;
    return nullptr;
}

// A left click on the card's "Ouvrir".
inline bool ouvrir(QGridLayout* grille, const QString& t) {
    widgets::Carte* c = carte(grille, t);
    if (!c || !bouton(c)) return false;
    QTest::mouseClick(bouton(c), Qt::LeftButton);
    return true;
}

}  // namespace portes
