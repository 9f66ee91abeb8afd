// CTest label: finances
// What the finances screen tests share: the screen over a client and a mirror of its own, and
// readers of what it shows (its figure cards, the titles of its chart cards, a card's chart).
#pragma once

#include "soutien/ressource_sur_miroir.h"

#include "api/annees.h"
#include "api/client.h"
#include "socle/json.h"
#include "ui/etablissement/finances.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>

#include <memory>
#include <vector>

namespace essai_finances {

// One figure card as it reads: its label (upper case, as drawn), its figure, its tone ("" for none).
struct Chiffre {
    QString libelle, valeur, ton;
    bool operator==(const Chiffre&) const = default;
};

inline std::vector<Chiffre> chiffres(const ui::etablissement::EcranFinances& e) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::vector<Chiffre> r;
    for (QWidget* w : e.cartes->cartes) {
        auto* c = qobject_cast<widgets::CarteChiffre*>(w);
        if (!c) continue;
        const QString ton = c->pictogramme->ton == QLatin1String("accent") ? QString() : c->pictogramme->ton;
        r.push_back({c->etiquette->text(), c->valeur->text(), ton});
    }
    return r;
}

// The chart cards of the row, in order.
inline QList<widgets::Carte*> cartes_graphiques(const ui::etablissement::EcranFinances& e) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<widgets::Carte*> r;
    for (int i = 0; i < e.graphiques->count(); ++i)
        if (auto* c = qobject_cast<widgets::Carte*>(e.graphiques->itemAt(i)->widget())) r << c;
    return r;
}

inline QString titre_de(const widgets::Carte* c) {
    const auto* l = c->findChild<QLabel*>(QStringLiteral("TitreCarte"));
    return l ? l->text() : QString();
}

inline QStringList titres(const ui::etablissement::EcranFinances& e) {
    QStringList r;
    for (const widgets::Carte* c : cartes_graphiques(e)) r << titre_de(c);
    return r;
}

inline graphiques::Toile* toile_de(const ui::etablissement::EcranFinances& e, const QString& titre) {
    for (widgets::Carte* c : cartes_graphiques(e))
        if (titre_de(c) == titre) return c->findChild<graphiques::Toile*>();
    return nullptr;
}

// The slices of a ring: (name, value, share).
struct Part {
    QString nom;
    double valeur;
    double part;
};
inline std::vector<Part> parts_de(graphiques::Toile* t) {
    std::vector<Part> r;
    if (!t) return r;
    for (QAbstractSeries* s : t->chart()->series())
        if (auto* anneau = qobject_cast<QPieSeries*>(s))
            for (QPieSlice* p : anneau->slices())
                r.push_back({graphiques::_nom_de_part(p->label()), p->value(), p->percentage()});
    return r;
}

// The label `libelle` of the years of `lignes` on the client: the default one when empty.
inline void voir(api::client::ClientApi& client, const std::vector<Json>& lignes, const QString& libelle = {}) {
    const auto choix = annees::regardables(lignes, client.ecole);
    client.annee = libelle.isEmpty() ? annees::par_defaut(choix, lignes) : annees::trouver(choix, libelle);
}

}  // namespace essai_finances
