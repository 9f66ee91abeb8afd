/*
 * Turns the year's figures into cards and a ring, and draws the treasury and budget charts from
 * the local mirror. A load goes through `peupler`: the mirror's charts are drawn first, then the
 * base class does its own reading, and `indicateurs` keeps the figures in `etat` for the ring.
 * Finished cards wait in `cartes_graphiques_` and reach the grid in one `poser`, whether that
 * reading succeeds or throws. The order matters: drawn after the reading, the mirror's charts
 * would be lost whenever it failed.
 */
#include "ui/etablissement/finances.h"

#include "api/annees.h"
#include "api/client.h"
#include "catalogue/ressources.h"
#include "regles/compta/grand_livre.h"
#include "regles/series/series.h"
#include "regles/series/series_periode.h"
#include "socle/monnaie.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"
#include "ui/etablissement/etablissement.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/widgets.h"

#include <QDate>
#include <QHBoxLayout>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::etablissement {

EcranFinances::EcranFinances(api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache,
                             QWidget* parent)
    : EcranChiffres(TITRE, VIDE, client, capacites, cache, parent) {
    grille_graphiques = new widgets::GrilleDeCartes(this);
    graphiques = grille_graphiques->grille;
    auto* rangee = new QVBoxLayout;
    rangee->setContentsMargins(0, 0, 0, 0);
    rangee->addWidget(grille_graphiques);
    inserer_rangee(rangee);
}

void EcranFinances::peupler(const ecran::Demande& demande) {
    // The drawing steps only add to this list, so without the reset the cards of the load before
    // would be handed to the grid again.
    cartes_graphiques_.clear();
    _dessiner_depuis_le_miroir(demande);
    try {
        EcranChiffres::peupler(demande);
    } catch (...) {
        // The figures could not be read: the charts of the local copy still show.
        grille_graphiques->poser(cartes_graphiques_);
        // The bare rethrow keeps the exception's type: the caller still learns that the figures
        // failed, although charts are on screen.
        throw;
    }
    // The ring needs `etat`, so it is made last, yet it goes in front. With nothing due there is
    // no whole to share out, hence no ring.
    if (etat && etat->total_du != 0) cartes_graphiques_.prepend(_carte_du_recouvrement(*etat));
    grille_graphiques->poser(cartes_graphiques_);
    // Qt's default tab order follows the creation of widgets. Only the ring, created last and
    // shown first, breaks it, so without a ring there is nothing to reorder.
    if (!etat || etat->total_du == 0) return;
    // The keyboard reads the charts as the eye does, the ring first.
    QWidget* avant = nullptr;
    for (QWidget* carte : std::as_const(cartes_graphiques_)) {
        QWidget* toile = carte ? carte->findChild<graphiques::Toile*>() : nullptr;
        if (!toile) continue;
        if (avant) QWidget::setTabOrder(avant, toile);
        avant = toile;
    }
}

// If the reading throws, no signal goes out and `etat` keeps the figures of the last successful
// one.
Lecture EcranFinances::indicateurs(const ecran::Demande&) {
    auto [f, provenance] = api::etablissement::finances(*client, cache);
    Q_EMIT reseau(provenance.en_ligne(), provenance.libelle(*horloge));
    etat = f;
    using cartes::Indicateur;
    // For example, with 1 000 000 due, 950 000 paid and 20 000 of credit, 70 000 is left to
    // collect: 1 000 000 - 950 000 = 70 000 - 20 000.
    std::vector<Indicateur> haut{
        Indicateur(QStringLiteral("Attendu sur l'année"), francs(f.total_du)),
        Indicateur(QStringLiteral("Déjà versé"), francs(f.total_paye), QStringLiteral("ok")),
        Indicateur(QStringLiteral("Reste à recouvrer"), francs(f.reste_a_recouvrer), QStringLiteral("alerte")),
        // What was paid beyond the dues: the year's due less what was paid is what is left to
        // collect less it.
        Indicateur(QStringLiteral("Trop-perçu"), francs(f.credit))};
    std::vector<Indicateur> bas{
        Indicateur(QStringLiteral("À rembourser"), francs(f.a_rembourser),
                   f.a_rembourser > 0 ? QStringLiteral("alerte") : QStringLiteral("ok")),
        Indicateur(QStringLiteral("Taux de recouvrement"), QString::number(f.taux_recouvrement) + QStringLiteral(" %"),
                   QStringLiteral("ok")),
        Indicateur(QStringLiteral("Inscriptions validées"), QString::number(f.inscriptions)),
        Indicateur(QStringLiteral("Encaissements soldés"), francs(f.encaissements_valides), QStringLiteral("ok"))};
    return Lecture{std::move(haut), std::move(bas), f.ecole};
}

QWidget* EcranFinances::_carte_du_recouvrement(const api::etablissement::Finances& f) const {
    // A share cannot be negative, so each is floored at zero: a total paid of -5 000 gives an
    // empty share here while its figure card still reads "-5 000". The tones below follow the
    // order of the shares.
    const graphiques::Serie parts{
        {QStringLiteral("Déjà versé"), static_cast<double>(std::max(0LL, f.total_paye))},
        {QStringLiteral("Reste à recouvrer"), static_cast<double>(std::max(0LL, f.reste_a_recouvrer))}};
    return carte_de_graphique(QStringLiteral("Recouvrement de l'année"),
                              graphiques::disque(parts, QStringLiteral("Sur l'attendu de l'année"), nullptr,
                                                 monnaie::unite(), {QStringLiteral("ok"), QStringLiteral("alerte")}));
}

void EcranFinances::_dessiner_depuis_le_miroir(const ecran::Demande& demande) {
    if (!miroir || !client) return;
    const QString& ecole = demande.ecole;
    const QStringList annees = annees::ids(*client).value_or(QStringList{});
    const std::vector<Json> lignes_annees = miroir->lister(QStringLiteral("annees-scolaires"), ecole);
    const std::optional<QDate> jour = annees::jour_de_reference(*client, lignes_annees, *horloge);
    const auto lister = [&](const QString& ressource) {
        return miroir->lister(ressource, ecole, Json(), QString(), std::nullopt, annees);
    };

    QString titre = QStringLiteral("Trésorerie : entrées, sorties, solde");
    // The treasury runs over the school year viewed (the open ones when none is chosen) on the
    // entries that belong to it, from its first month to its last, widened to the first and last
    // of those entries (a year's enrolment receipts often come before its first day); its opening
    // entry carries the years before.
    const std::vector<Json> toutes = lister(QStringLiteral("ecritures"));
    // The bounds grow to cover every year kept: one from September 2024 to July 2025 and one from
    // September 2025 to July 2026 give September 2024 to July 2026.
    std::optional<QDate> debut, fin;
    QSet<QString> choisies;
    for (const Json& a : lignes_annees) {
        const QString id = valeurs::texte_ou_vide(a, "id");
        // Two rules in one test: with no year chosen, a year is skipped unless it is active;
        // otherwise it is skipped unless its id is among the chosen ones.
        if (annees.isEmpty() ? valeurs::champ(a, "est_active") != true : !annees.contains(id)) continue;
        const auto [d, f] = ::grand_livre::periode_de(a, toutes);
        // A year lacking a bound stays out of `choisies` too, so entries that name it are dropped
        // below.
        if (!d || !f) continue;
        choisies.insert(id);
        if (!debut || *d < *debut) debut = d;
        if (!fin || *f > *fin) fin = f;
    }
    std::vector<Json> de_l_annee;
    for (const Json& e : toutes) {
        // An entry without a year is kept and left to the period filter; one that names another
        // year is dropped even when its date falls within the bounds.
        const QString annee = valeurs::texte_ou_vide(e, "annee_scolaire");
        if (annee.isEmpty() || choisies.contains(annee)) de_l_annee.push_back(e);
    }
    // Without usable bounds the chart falls back on all the entries read, not on `de_l_annee`,
    // which then holds only entries without a year.
    series::Donnees tresorerie = debut && fin && *debut <= *fin
                                     ? series::livre_tresorerie_de_la_periode(
                                           series::ecritures_de_la_periode(de_l_annee, debut, fin), *debut, *fin)
                                     : series::tresorerie_cumulee(toutes, 12, jour);
    // Second source, tried only when the entries give nothing to draw; the title changes with it,
    // so the card names what it really shows.
    if (tresorerie.vide()) {
        tresorerie = series::solde_cumule(lister(QStringLiteral("pieces-comptables")), 12, jour);
        titre = QStringLiteral("Recettes, dépenses, solde cumulé");
    }
    if (!tresorerie.vide()) {
        graphiques::Toile* toile =
            graphiques::dessiner(QStringLiteral("groupees"), tresorerie.libelles, tresorerie.barres, tresorerie.courbes,
                                 QString(), tresorerie.unite);
        cartes_graphiques_.append(carte_de_graphique(titre, toile));
    }

    std::vector<Json> parts =
        series::parts_de_l_annee(lister(QStringLiteral("budgets-categorie")), lister(QStringLiteral("budgets")),
                                 annees::lignes_regardees(*client, lignes_annees));
    parts = ressources::completer(QStringLiteral("budgets-categorie"), std::move(parts), miroir);
    const series::Donnees budget = series::budget_realise(parts);
    if (!budget.vide()) {
        graphiques::Toile* toile = graphiques::dessiner(QStringLiteral("groupees_couche"), budget.libelles,
                                                        budget.barres, {}, QString(), budget.unite);
        cartes_graphiques_.append(carte_de_graphique(QStringLiteral("Budget de l'année : prévu et réalisé"), toile));
    }
}

}  // namespace ui::etablissement
