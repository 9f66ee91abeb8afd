#include "ui/ressource.h"

#include "annees.h"
#include "api/client.h"
#include "miroir.h"
#include "ui/widgets.h"
#include "valeurs.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ressource {

EcranRessource::EcranRessource(const ressources::Ressource& ressource_, api::client::ClientApi* client,
                               const capacites::Capacites* capacites, cache::Cache* cache, QWidget* parent)
    : EcranMetier(ressource_.titre, client, capacites, cache, parent), ressource(ressource_) {
    table = new QTableWidget(0, static_cast<int>(ressource.colonnes.size()), this);
    table->setObjectName(QStringLiteral("TableRessource"));
    QStringList entetes;
    for (const auto& colonne : ressource.colonnes) entetes.append(colonne.second);
    table->setHorizontalHeaderLabels(entetes);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    // The arrows move between cells; Tab leaves the table for the next control.
    table->setTabKeyNavigation(false);
    connect(table, &QTableWidget::itemSelectionChanged, this, [this] { _sur_selection(); });
    corps->addWidget(table, 1);
}

void EcranRessource::peupler(const ecran::Demande& demande) {
    lignes.clear();
    if (miroir) {
        // A child page is a history: read over every year, whatever year is viewed.
        const bool enfant = filtre_parent.is_object() && !filtre_parent.empty();
        const std::optional<QStringList> annees_vues = client && !enfant ? annees::ids(*client) : std::nullopt;
        lignes = miroir->lister(ressource.nom, ressource.par_ecole ? demande.ecole : QString(), filtre_parent,
                                ressource.ordre, miroir::MAX_LIGNES, annees_vues.value_or(QStringList()));
    }
    const bool bloque = table->blockSignals(true);
    table->clearContents();
    table->setRowCount(static_cast<int>(lignes.size()));
    for (int r = 0; r < static_cast<int>(lignes.size()); ++r) {
        for (int c = 0; c < static_cast<int>(ressource.colonnes.size()); ++c) {
            const std::string cle = ressource.colonnes.at(c).first.toStdString();
            table->setItem(r, c, new QTableWidgetItem(valeurs::texte_de(lignes.at(static_cast<size_t>(r)), cle)));
        }
    }
    table->blockSignals(bloque);
    _sur_selection();
}

void EcranRessource::_selectionner(const QString& identifiant) {
    for (size_t r = 0; r < lignes.size(); ++r) {
        if (valeurs::texte_de(lignes.at(r), "id") == identifiant && !identifiant.isEmpty()) {
            table->selectRow(static_cast<int>(r));
            return;
        }
    }
    table->clearSelection();
}

void EcranRessource::_sur_selection() {
    const QList<QTableWidgetSelectionRange> plages = table->selectedRanges();
    const int rang = plages.isEmpty() ? -1 : plages.first().topRow();
    courant = rang >= 0 && rang < static_cast<int>(lignes.size())
                  ? valeurs::texte_de(lignes.at(static_cast<size_t>(rang)), "id")
                  : QString();
}

void EcranRessource::ouvrir_fiche() {}

void EcranRessource::nouveau(const QVariantMap&) {}

espace::Fabrique fabriquer(const ressources::Ressource& ressource) {
    const ressources::Ressource* r = &ressource;
    return [r](api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache) {
        return static_cast<ecran::EcranMetier*>(new EcranRessource(*r, client, capacites, cache));
    };
}

namespace {

QString libelle_de_la_ligne(const ressources::Ressource* parent, const Json& ligne) {
    for (const QString& cle : {parent ? parent->libelle_ligne : QString(), QStringLiteral("nom"),
                               QStringLiteral("libelle")}) {
        if (cle.isEmpty()) continue;
        const QString v = valeurs::texte_de(ligne, cle.toStdString());
        if (!v.isEmpty()) return v;
    }
    return QStringLiteral("—");
}

}  // namespace

PageDesEnfants::PageDesEnfants(ecran::EcranMetier* parent_ecran, const ressources::Ressource& enfant,
                               const QString& champ, const Json& ligne)
    : Page(enfant.titre + QStringLiteral(" · ") +
               libelle_de_la_ligne(qobject_cast<EcranRessource*>(parent_ecran)
                                       ? &qobject_cast<EcranRessource*>(parent_ecran)->ressource
                                       : nullptr,
                                   ligne),
           QString(), parent_ecran, LARGEUR_PAGE) {
    if (titre) titre->hide();
    ecran = new EcranRessource(enfant, parent_ecran->client, parent_ecran->capacites, parent_ecran->cache, this);
    ecran->file = parent_ecran->file;
    ecran->miroir = parent_ecran->miroir;
    ecran->droits = parent_ecran->droits;
    ecran->filtre_parent = Json::object();
    ecran->filtre_parent[champ.toStdString()] = valeurs::texte_de(ligne, "id").toStdString();
    ecran->entete->titre->setText(windowTitle());
    connect(ecran, &ecran::EcranMetier::reseau, parent_ecran, &ecran::EcranMetier::reseau);
    if (auto* r = qobject_cast<EcranRessource*>(parent_ecran))
        connect(ecran, &EcranRessource::ouvrir_ressource, r, &EcranRessource::ouvrir_ressource);
    corps->addWidget(ecran, 1);
    ecran->charger();
}

}  // namespace ressource
