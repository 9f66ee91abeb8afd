// CTest label: direction
// What the dashboard tests share: readers of the figure cards, of the chart rows and of a chart.
#pragma once

#include "ui/etablissement/direction.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/widgets.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include <vector>

namespace essai_direction {

// One figure card as displayed; the defaulted equality lets a whole vector be compared with the
// expected cards, order included.
struct Chiffre {
    QString libelle, valeur, ton;
    bool operator==(const Chiffre&) const = default;
};

inline std::vector<Chiffre> chiffres(const ui::etablissement::EcranDirection& e) {
    // Destroys now the widgets already passed to deleteLater, which would otherwise wait for an
    // event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::vector<Chiffre> r;
    for (QWidget* w : e.cartes->cartes)
        if (auto* c = qobject_cast<widgets::CarteChiffre*>(w)) {
            // The accent tone reads as empty, so an ordinary card equals {"CLASSES", "12",
            // QString()}.
            const QString ton = c->pictogramme->ton == QLatin1String("accent") ? QString() : c->pictogramme->ton;
            r.push_back({c->etiquette->text(), c->valeur->text(), ton});
        }
    return r;
}

// Searches nested children too; without such a label the title is empty.
inline QString titre_de(const QWidget* c) {
    const auto* l = c->findChild<QLabel*>(QStringLiteral("TitreCarte"));
    return l ? l->text() : QString();
}

// The card titles of each chart row, top to bottom.
inline std::vector<QStringList> rangees(const ui::etablissement::EcranDirection& e) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::vector<QStringList> r;
    for (QHBoxLayout* rangee : {e.graphiques_haut, e.graphiques_bas, e.graphiques_suite}) {
        QStringList t;
        for (int i = 0; i < rangee->count(); ++i)
            if (QWidget* w = rangee->itemAt(i)->widget()) t << titre_de(w);
        // A row without cards still adds an empty list, so index 2 is always graphiques_suite.
        r.push_back(t);
    }
    return r;
}

inline QStringList titres(const ui::etablissement::EcranDirection& e) {
    QStringList t;
    // Flattens the rows: 3, 3 and 1 cards give seven titles, the last at index 6.
    for (const QStringList& r : rangees(e)) t << r;
    return t;
}

// The first card bearing the title wins; null when none does or when that card holds no chart.
inline graphiques::Toile* toile_de(const ui::etablissement::EcranDirection& e, const QString& titre) {
    for (QHBoxLayout* rangee : {e.graphiques_haut, e.graphiques_bas, e.graphiques_suite})
        for (int i = 0; i < rangee->count(); ++i)
            if (QWidget* w = rangee->itemAt(i)->widget(); w && titre_de(w) == titre)
                return w->findChild<graphiques::Toile*>();
    return nullptr;
}

}  // namespace essai_direction
