// The spreadsheet-like headers of the resource screen (a click opens the column's values to tick
// and its two sorts), the sort on one column, the column filters and their marks, and the double
// view of the marks and absences: one row per pupil or the line-by-line detail, the period the
// marks count, and the opening of a row or of the pupil's record.
#include "ui/ressource/ressource.h"

#include "socle/valeurs.h"
#include "stockage/miroir.h"
#include "ui/kit/tableau.h"
#include "ui/ressource/filtre.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

namespace ressource {

namespace {

// The sort of the catalogue's order: its first term, without its leading "-", descending when
// it has one; an empty order sorts nothing.
std::pair<QString, bool> tri_du_catalogue(const ressources::Ressource& r) {
    const QString premier = r.ordre.section(QLatin1Char(','), 0, 0).trimmed();
    QString cle = premier;
    while (cle.startsWith(QLatin1Char('-'))) cle.remove(0, 1);
    return {cle.trimmed(), premier.startsWith(QLatin1Char('-'))};
}

}  // namespace

// ---- The double view ---------------------------------------------------------------------------

void EcranRessource::_sur_periode(int) {
    if (!choix_periode) return;
    periode_du_releve = choix_periode->currentData().toString();
    recharger();
}

void EcranRessource::_basculer_le_detail(bool detail) {
    par_eleve = !detail;
    if (choix_periode) choix_periode->setVisible(!detail);
    filtres.clear();
    if (bouton_tout_voir) bouton_tout_voir->hide();
    tri = detail ? tri_du_catalogue(ressource) : std::pair<QString, bool>{QString(), false};
    QStringList titres;
    for (const auto& [cle, titre] : colonnes()) titres << titre;
    tableau::habiller(tableau, titres, _colonne_etiree());
    // Dressing chooses one row at a time; this table chooses several.
    tableau->setSelectionMode(QAbstractItemView::ExtendedSelection);
    _marquer_le_tri();
    courant.clear();
    courants.clear();
    recharger();
}

void EcranRessource::_double_clic() {
    if (par_eleve) {
        _ouvrir_la_fiche_de_l_eleve();
        return;
    }
    if (!ressource.fiche.isEmpty())
        ouvrir_fiche();
    else
        modifier();
}

void EcranRessource::_ouvrir_la_fiche_de_l_eleve() {
    if (courant.isEmpty()) return;
    // The bare identifier is enough: the record reads the pupil itself.
    Json ligne = Json{{"id", json::utf8(courant)}};
    if (miroir)
        if (const std::optional<Json> lue = miroir->lire(QStringLiteral("eleves"), courant);
            lue && lue->is_object() && !lue->empty())
            ligne = *lue;
    ouvrir_la_fiche_de(QStringLiteral("eleve"), ligne);
}

// ---- Sort and column filters -------------------------------------------------------------------

void EcranRessource::_trier_par(int colonne, std::optional<bool> descendant) {
    const ressources::Paires& cols = colonnes();
    if (colonne < 0 || colonne >= cols.size()) return;
    const QString cle = cols[colonne].first;
    const bool descendre = descendant ? *descendant : (tri.first == cle && !tri.second);
    tri = {cle, descendre};
    _marquer_le_tri();
    const QString note = courant;
    _trier();
    _dessiner_tableau();
    if (note.isEmpty()) {
        tableau->clearSelection();
        _sur_selection();
    } else {
        selectionner(note);
    }
}

void EcranRessource::_marquer_le_tri() {
    const int colonne = tri.first.isEmpty() ? -1 : _colonne_de(tri.first);
    tableau->horizontalHeader()->setSortIndicator(colonne, tri.second ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void EcranRessource::_ouvrir_filtre(int colonne) {
    // The header turns its own mark on the clicked column before it says so; the rows are sorted
    // only by the popup's choice, so the mark goes back to the order they are in.
    _marquer_le_tri();
    const ressources::Paires& cols = colonnes();
    if (colonne < 0 || colonne >= cols.size()) return;
    const QString cle = cols[colonne].first;
    // Every loaded row, also those the search or another filter hides: a value can be ticked back.
    QStringList valeurs_;
    valeurs_.reserve(static_cast<qsizetype>(toutes.size()));
    for (const Json& l : toutes) valeurs_ << _valeur_affichee(cle, l);
    filtre::Gardees cochees;
    if (const auto tenu = filtres.find(cle); tenu != filtres.end()) cochees = tenu->second;
    if (QObject* ancien = _filtre_ouvert) ancien->deleteLater();
    auto* popup = new filtre::FiltreColonne(cols[colonne].second, valeurs_, cochees, this);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    _filtre_ouvert = popup;
    connect(popup, &filtre::FiltreColonne::trier, this, [this, colonne](bool d) { _trier_par(colonne, d); });
    connect(popup, &filtre::FiltreColonne::filtrer, this,
            [this, cle, colonne](const filtre::Gardees& gardees) { _filtrer_par(cle, colonne, gardees); });
    QHeaderView* entetes = tableau->horizontalHeader();
    popup->ouvrir_sous(entetes->mapToGlobal(QPoint(entetes->sectionViewportPosition(colonne), entetes->height())));
}

void EcranRessource::_filtrer_par(const QString& cle, int colonne, const std::optional<QSet<QString>>& gardees) {
    if (gardees)
        filtres[cle] = QSet<QString>(*gardees);
    else
        filtres.erase(cle);
    const ressources::Paires& cols = colonnes();
    if (colonne >= 0 && colonne < cols.size())
        tableau->modele()->poser_titre(colonne, (filtres.count(cle) ? QStringLiteral("● ") : QString()) +
                                                    cols[colonne].second.toUpper());
    if (bouton_tout_voir) bouton_tout_voir->setVisible(!filtres.empty());
    _filtrer(recherche->text());
}

void EcranRessource::retirer_les_filtres() {
    QStringList cles;
    for (const auto& [cle, gardees] : filtres) cles << cle;
    const ressources::Paires& cols = colonnes();
    for (const QString& cle : std::as_const(cles)) {
        filtres.erase(cle);
        if (const int c = _colonne_de(cle); c >= 0) tableau->modele()->poser_titre(c, cols[c].second.toUpper());
    }
    if (bouton_tout_voir) bouton_tout_voir->hide();
    _filtrer(recherche->text());
}

}  // namespace ressource
