#include "ui/etablissement/chiffres.h"

#include "ui/kit/graphiques.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <QList>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::etablissement {

widgets::Carte* carte_de_graphique(const QString& titre, graphiques::Toile* toile) {
    auto* carte = new widgets::Carte(titre);
    const theme::Theme& t = theme::Theme::actuel();
    // The standard height, or what a chart of many lying bars asks to give each its row.
    toile->setMaximumHeight(std::max(graphiques::HAUTEUR, toile->minimumHeight()));
    toile->setFocusPolicy(Qt::StrongFocus);
    // The view's own sheet, with room kept for the focus ring so that taking it moves nothing.
    toile->setStyleSheet(QStringLiteral("QChartView { background: ") + t.fond_2 +
                         QStringLiteral("; border: 2px solid transparent; } QChartView:focus { border: 2px solid ") +
                         t.accent + QStringLiteral("; }"));
    carte->ajouter(toile);
    // A card stretched to its row's height keeps its title and chart at the top, level with its
    // neighbours'.
    carte->corps->addStretch(1);
    return carte;
}

EcranChiffres::EcranChiffres(const QString& titre, const QString& vide_, api::client::ClientApi* client,
                             const capacites::Capacites* capacites, cache::Cache* cache, QWidget* parent)
    : EcranMetier(titre, client, capacites, cache, parent),
      vide(vide_) {
    cartes = new widgets::GrilleDeCartes;
    corps->setSpacing(18);
    corps->addWidget(cartes);
    corps->addStretch(1);
}

void EcranChiffres::peupler(const ecran::Demande& demande) {
    auto [haut, bas, sous_titre] = indicateurs(demande);
    preciser(sous_titre.isEmpty() ? vide : sous_titre);
    QList<QWidget*> liste;
    for (const cartes::Indicateur& i : haut) liste << cartes::carte_chiffre(i);
    for (const cartes::Indicateur& i : bas) liste << cartes::carte_chiffre(i);
    cartes->poser(liste);
}

void EcranChiffres::inserer_bloc(QWidget* bloc) { corps->insertWidget(corps->count() - 1, bloc); }

void EcranChiffres::inserer_rangee(QLayout* rangee) { corps->insertLayout(corps->count() - 1, rangee); }

}  // namespace ui::etablissement
