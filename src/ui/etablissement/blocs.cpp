/*
 * Shows one schedule of due dates twice, as a double bar chart and as a table with one row per due
 * date. `montrer` rebuilds both from the same series, and passes the amounts of both through
 * `entier`, so that chart and table agree on whole amounts.
 */
#include "ui/etablissement/blocs.h"

#include "socle/monnaie.h"
#include "ui/etablissement/etablissement.h"
#include "ui/kit/ecran.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/tableau.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <tuple>

namespace ui::etablissement {

namespace {

// A whole amount of the schedule: the decimal part dropped, toward zero; nothing readable is 0.
long long entier(double valeur) {
    // The test must come before the cast, since converting NaN or an infinity to an integer is
    // undefined. Otherwise 1250.9 gives 1250 and -3.7 gives -3.
    if (!std::isfinite(valeur)) return 0;
    return static_cast<long long>(std::trunc(valeur));
}

}  // namespace

QString ton_du_taux(bool echu, long long taux) {
    // Not being due outranks the rate: 95 before the due date is "neutre". Once due, 90 is "ok",
    // 89 and 50 are "alerte", 49 is "erreur".
    if (!echu) return QStringLiteral("neutre");
    if (taux >= 90) return QStringLiteral("ok");
    if (taux >= 50) return QStringLiteral("alerte");
    return QStringLiteral("erreur");
}

BlocEcheancier::BlocEcheancier(QWidget* parent) : Bloc(QStringLiteral("Recouvrement mois par mois"), parent) {
    sous_titre = new QLabel(QStringLiteral("Les frais d'inscription, puis chaque mensualité de l'année"));
    sous_titre->setObjectName(QStringLiteral("SousTitre"));
    sous_titre->setTextFormat(Qt::PlainText);
    sous_titre->setWordWrap(false);
    ajouter(sous_titre);
    graphique = new QVBoxLayout;
    graphique->setContentsMargins(0, 0, 0, 0);
    ajouter_rangee(graphique);
    tableau = new QTableWidget;
    tableau::habiller(tableau, COLONNES, 0);
    ajouter(tableau);
    // No rows yet, so the height is that of the header alone until `montrer` recomputes it.
    tableau->setFixedHeight(tableau->horizontalHeader()->sizeHint().height() + 4);
}

void BlocEcheancier::montrer(const std::vector<series::Echeance>& serie) {
    // The old chart goes first, otherwise each call would stack one more in the layout.
    ecran::EcranMetier::vider(graphique);
    std::vector<graphiques::Triple> triples;
    triples.reserve(serie.size());
    for (const series::Echeance& e : serie)
        triples.emplace_back(e.libelle, static_cast<double>(entier(e.attendu)),
                             static_cast<double>(entier(e.encaisse)));
    graphique->addWidget(graphiques::barres_doubles(triples, {QStringLiteral("Attendu"), QStringLiteral("Encaissé")},
                                                    QString(), nullptr, monnaie::unite(),
                                                    {QStringLiteral("faible"), QStringLiteral("ok")}));
    // Sets the exact number of rows, so a shorter series leaves none of the former rows behind.
    tableau->setRowCount(static_cast<int>(serie.size()));
    int rang = 0;
    for (const series::Echeance& e : serie) {
        const QString taux = QString::number(e.taux) + QStringLiteral(" %");
        tableau::poser_cellule(tableau, rang, 0, tableau::Cellule{.texte = e.libelle, .fort = e.echu});
        tableau::poser_cellule(tableau, rang, 1, tableau::Cellule{.texte = francs(entier(e.attendu)), .nombre = true});
        tableau::poser_cellule(tableau, rang, 2, tableau::Cellule{.texte = francs(entier(e.encaisse)), .nombre = true});
        tableau::poser_cellule(tableau, rang, 3, tableau::Cellule{.texte = taux, .ton = ton_du_taux(e.echu, e.taux)});
        ++rang;
    }
    // The table grows to show every row instead of scrolling inside the card: a header of 30 and
    // 12 rows of 36 give 30 + 432 + 4 = 466. This counts on rows keeping the default section size.
    tableau->setFixedHeight(tableau->horizontalHeader()->sizeHint().height() +
                            tableau->rowCount() * tableau->verticalHeader()->defaultSectionSize() + 4);
}

}  // namespace ui::etablissement
