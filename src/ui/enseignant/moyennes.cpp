/*
 * Reads a class's averages in one subject and lays them out under a line giving scale and formula.
 * relire either hands the answer to remplir or empties the table, when the choice is incomplete,
 * the network is missing or the server refuses. The owner learns the outcome of a read through the
 * signals reseau and erreur.
 */
#include "ui/enseignant/moyennes.h"

#include "regles/moyenne_generale.h"
#include "socle/erreurs.h"
#include "ui/kit/ecran.h"
#include "ui/kit/tableau.h"

#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace moyennes {

QString note(const std::optional<double>& valeur) {
    // NaN and the infinities read as a dash too, so only finite numbers reach the rounding.
    if (!valeur || !std::isfinite(*valeur)) return QStringLiteral("—");
    return moyenne_generale::ecrite(*valeur);
}

QString entete_de(const api::enseignant::Moyennes& m) {
    // The 'g' format drops useless zeros: 20.0 reads « 20 ».
    QString t = QStringLiteral("Notes sur ") + QString::number(m.bareme, 'g', 6);
    if (!m.calcul.isEmpty()) t += QStringLiteral(" · ") + m.calcul;
    if (m.periode.verrouillee) t += QStringLiteral(" · période verrouillée");
    return t;
}

PanneauMoyennes::PanneauMoyennes(QWidget* parent)
    : QWidget(parent),
      precision(new QLabel(this)),
      tableau(new QTableWidget(0, COLONNES.size(), this)) {
    auto* pile = new QVBoxLayout(this);
    // The workspace's floating search button sits over the bottom right corner: the table stops
    // short of it, so that it covers no average.
    pile->setContentsMargins(0, 0, ecran::PLACE_DU_BOUTON_FLOTTANT, 0);
    pile->setSpacing(8);
    precision->setObjectName(QStringLiteral("SousTitre"));
    precision->setWordWrap(true);
    pile->addWidget(precision);
    // Before « :: » the name can only be the namespace, as an argument it is the member: the two
    // share it without clashing.
    tableau::habiller(tableau, COLONNES);
    pile->addWidget(tableau, 1);
}

void PanneauMoyennes::relire(api::client::ClientApi* client, cache::Cache* cache,
                             const std::optional<api::enseignant::Classe>& classe,
                             const std::optional<api::enseignant::Matiere>& matiere,
                             const std::optional<api::enseignant::Periode>& periode) {
    // The period is not required: an absent one is passed on as it is.
    if (!classe || !matiere || !client) {
        tableau->setRowCount(0);
        precision->setText(SANS_MATIERE);
        return;
    }
    try {
        const auto [m, provenance] = api::enseignant::moyennes_de(*client, *classe, *matiere, periode, cache);
        Q_EMIT reseau(provenance.en_ligne(), provenance.libelle());
        remplir(m);
    } catch (const HorsLigne&) {
        tableau->setRowCount(0);
        precision->setText(JAMAIS_LUES);
        Q_EMIT reseau(false, ecran::AUCUNE_DONNEE);
    } catch (const ErreurApi& e) {
        tableau->setRowCount(0);
        precision->clear();
        // A refusal is still an answer, so the connection is reported as up before the error is
        // told.
        Q_EMIT reseau(true, QString());
        Q_EMIT erreur(ecran::PREFIXE_REFUS + e.message());
    }
}

void PanneauMoyennes::remplir(const api::enseignant::Moyennes& m) {
    precision->setText(entete_de(m));
    // Rows that remain keep their old cells; the loops below replace them all.
    tableau->setRowCount(static_cast<int>(m.lignes.size()));
    for (int r = 0; r < m.lignes.size(); ++r) {
        const auto& l = m.lignes.at(r);
        const std::vector<tableau::Cellule> cellules = {
            tableau::Cellule{.texte = l.nom_complet, .fort = true},
            tableau::Cellule{.texte = l.matricule, .code = true},
            tableau::Cellule{.texte = note(l.controle_continu), .nombre = true},
            tableau::Cellule{.texte = note(l.epreuve), .nombre = true},
            tableau::Cellule{.texte = note(l.moyenne), .nombre = true}};
        // The header takes its alignment from the first row's cells, so an empty answer leaves it
        // as it was.
        if (r == 0) tableau::aligner_entete(tableau, cellules);
        for (int c = 0; c < static_cast<int>(cellules.size()); ++c) tableau::poser_cellule(tableau, r, c, cellules[c]);
    }
    // The columns follow the class's formula: averages given without any part are a plain mean,
    // whose marks all weigh alike, and « Contrôle continu » and « Épreuve » have nothing to say.
    bool parts = false, moyennes_ = false;
    for (const auto& l : m.lignes) {
        parts = parts || l.controle_continu || l.epreuve;
        moyennes_ = moyennes_ || l.moyenne;
    }
    // The test is on presence, not value: one pupil with a part of 0 keeps both columns. Without
    // any average they stay too. Setting the state either way brings them back when the next class
    // has parts.
    for (int c : {COLONNE_CONTROLE_CONTINU, COLONNE_EPREUVE}) tableau->setColumnHidden(c, moyennes_ && !parts);
}

}  // namespace moyennes
