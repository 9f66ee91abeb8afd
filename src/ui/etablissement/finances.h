// The finances screen: what the school expects for the year, what it has collected and what
// remains, as six figure cards from the instance's view, then a row of charts: the year's
// collection as a ring (from the same view), the treasury month by month and the budget planned
// against spent (both from the mirror, so drawn without network and with what was typed offline).
#pragma once

#include "api/etablissement.h"
#include "ui/etablissement/chiffres.h"
#include "ui/kit/widgets.h"

#include <QString>

#include <optional>

class QHBoxLayout;

namespace ui::etablissement {

class EcranFinances : public EcranChiffres {
    Q_OBJECT
public:
    static inline const QString TITRE = QStringLiteral("Finances");
    static inline const QString VIDE = QStringLiteral("Aucune inscription sur cette école.");

    EcranFinances(api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache = nullptr,
                  QWidget* parent = nullptr);

    bool relire_apres_synchro() const override { return false; }
    Lecture indicateurs(const ecran::Demande& demande) override;

    // The chart cards: collection, treasury, budget, each present only with its data; they take
    // as many columns as the width allows, so that a small screen reads them without scrolling
    // sideways. `graphiques` is the grid's layout, the cards in their order.
    widgets::GrilleDeCartes* grille_graphiques;
    QLayout* graphiques;
    // The last view read; none until the first successful read.
    std::optional<api::etablissement::Finances> etat;

protected:
    void peupler(const ecran::Demande& demande) override;

private:
    void _dessiner_depuis_le_miroir(const ecran::Demande& demande);
    // The chart cards of the drawing under way, in their order.
    QList<QWidget*> cartes_graphiques_;
    QWidget* _carte_du_recouvrement(const api::etablissement::Finances& f) const;
};

}  // namespace ui::etablissement
