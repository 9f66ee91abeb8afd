// The model of a list of many rows: the cell records made once (on the reading thread when a
// screen reads beside the window), the order the view shows them in, and the answers to the
// view's questions about one cell, made when it asks. And the one reading of a cell, as a person
// sees it, for a table of items and a table over a model alike.
#include "ui/kit/tableau.h"

#include "ui/kit/theme.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>

namespace tableau {

ModeleDeCellules::ModeleDeCellules(QObject* parent) : QAbstractTableModel(parent) {}

// A table has no children, so a valid parent gives 0, and the test on colonnes_ also guards the
// division below. With rangs_ set, the count is that of the ranks, not of the records: 12 cells in
// 4 columns make 3 rows, but with rangs_ {2, 0} the view sees 2.
int ModeleDeCellules::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || colonnes_ == 0 || !cellules_) return 0;
    if (rangs_) return static_cast<int>(rangs_->size());
    return static_cast<int>(cellules_->size() / static_cast<size_t>(colonnes_));
}

int ModeleDeCellules::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : colonnes_; }

// Turns a displayed row into a record through rangs_, then into a place in the flat, row-by-row
// cell array. With 4 columns and rangs_ {2, 0}, row 0, column 1 reads cell 2 * 4 + 1 = 9. Null
// means there is no such cell; data, poser_icone and poser_infobulle rely on that as their bounds
// check.
const Cellule* ModeleDeCellules::cellule(int rang, int colonne) const {
    if (!cellules_ || rang < 0 || colonne < 0 || colonne >= colonnes_ || rang >= rowCount()) return nullptr;
    const size_t ligne = rangs_ ? (*rangs_)[static_cast<size_t>(rang)] : static_cast<size_t>(rang);
    const size_t i = ligne * static_cast<size_t>(colonnes_) + static_cast<size_t>(colonne);
    return i < cellules_->size() ? &(*cellules_)[i] : nullptr;
}

QVariant ModeleDeCellules::data(const QModelIndex& index, int role) const {
    const Cellule* c = index.isValid() ? cellule(index.row(), index.column()) : nullptr;
    if (!c) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return c->texte;
    case Qt::TextAlignmentRole:
        // Other cells give no alignment, which leaves the choice to the view.
        if (c->nombre || c->code)
            return static_cast<int>((c->nombre ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        return {};
    case Qt::FontRole:
        if (c->fort) return fort_;
        if (c->nombre || c->code) return chiffres_;
        return {};
    case Qt::DecorationRole: {
        // Icons and tooltips are keyed by displayed row, not by record, which is why remplacer
        // must drop them when the order changes.
        const auto it = icones_.constFind(cle(index.row(), index.column()));
        return it != icones_.cend() ? QVariant(*it) : QVariant();
    }
    case Qt::ToolTipRole: {
        const auto it = infobulles_.constFind(cle(index.row(), index.column()));
        return it != infobulles_.cend() ? QVariant(*it) : QVariant();
    }
    case ROLE_TON: return c->ton.isEmpty() ? QVariant() : QVariant(c->ton);
    case ROLE_FIXE: return c->nombre || c->code || c->fixe ? QVariant(true) : QVariant();
    case ROLE_IMAGE: return c->image.isEmpty() ? QVariant() : QVariant(c->image);
    case ROLE_INITIALES: return c->initiales.isEmpty() ? QVariant() : QVariant(c->initiales);
    case ROLE_LARGEUR: return c->largeur != 0 ? QVariant(c->largeur) : QVariant();
    // The width is measured in the font the cell is drawn with; chiffres_ plays no part because
    // the condition excludes numbers and codes.
    case ROLE_ENTIERE:
        // A text that keeps its width and is neither a number, a code, a badge nor a picture (a
        // date, a telephone number) is never cut: its column keeps it whole.
        if (c->fixe && !c->nombre && !c->code && c->ton.isEmpty() && c->image.isEmpty() && c->largeur == 0 &&
            !c->texte.isEmpty())
            return QFontMetrics(c->fort ? fort_ : base_).horizontalAdvance(c->texte) + MARGE_COLONNE;
        return {};
    default: return {};
    }
}

QVariant ModeleDeCellules::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= colonnes_) return {};
    if (role == Qt::DisplayRole) return titres_.value(section);
    if (role == Qt::TextAlignmentRole && static_cast<size_t>(section) < alignements_.size())
        return static_cast<int>(alignements_[static_cast<size_t>(section)]);
    return {};
}

// New columns drop the cells, since the flat array can only be cut into rows with the column count
// it was built for.
void ModeleDeCellules::poser_colonnes(const QStringList& titres) {
    beginResetModel();
    titres_ = titres;
    colonnes_ = static_cast<int>(titres.size());
    alignements_.assign(static_cast<size_t>(colonnes_), Qt::AlignLeft | Qt::AlignVCenter);
    cellules_.reset();
    rangs_.reset();
    icones_.clear();
    infobulles_.clear();
    endResetModel();
}

void ModeleDeCellules::poser_titre(int colonne, const QString& titre) {
    if (colonne < 0 || colonne >= colonnes_ || titres_.value(colonne) == titre) return;
    titres_[colonne] = titre;
    Q_EMIT headerDataChanged(Qt::Horizontal, colonne, colonne);
}

// Aligns the headers like the cells of a sample row, stopping at the shorter of the two lists. One
// signal covers the whole header, and none is sent when nothing changed.
void ModeleDeCellules::aligner_entete(const std::vector<Cellule>& premiere) {
    bool change = false;
    for (size_t i = 0; i < premiere.size() && i < alignements_.size(); ++i) {
        const Qt::Alignment a = (premiere[i].nombre ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        change = change || alignements_[i] != a;
        alignements_[i] = a;
    }
    if (change && colonnes_ > 0) Q_EMIT headerDataChanged(Qt::Horizontal, 0, colonnes_ - 1);
}

// The figure font takes its families from the theme applied at the time of the call, so a theme
// with another figure font needs a new call.
void ModeleDeCellules::poser_police(const QFont& base) {
    base_ = base;
    chiffres_ = base;
    chiffres_.setFamilies(theme::familles(theme::Theme::actuel().police_chiffre));
    chiffres_.setStyleHint(QFont::Monospace);
    fort_ = base;
    fort_.setWeight(QFont::DemiBold);
}

// Swaps cells and order inside one reset, so the view never sees new cells with old ranks. Without
// rangs the records show in their own order.
void ModeleDeCellules::remplacer(Cellules cellules, std::optional<std::vector<size_t>> rangs) {
    beginResetModel();
    cellules_ = std::move(cellules);
    rangs_ = std::move(rangs);
    if (rangs_ && cellules_ && colonnes_ > 0) {
        // A rank beyond the cells shows nothing rather than read outside them.
        const size_t lignes = cellules_->size() / static_cast<size_t>(colonnes_);
        // With 3 records, rangs {2, 5, 0} becomes {2, 0}; rowCount then counts just the rows that
        // can be read.
        std::erase_if(*rangs_, [lignes](size_t r) { return r >= lignes; });
    }
    icones_.clear();
    infobulles_.clear();
    endResetModel();
}

// The columns and their titles stay; only the rows go.
void ModeleDeCellules::vider() { remplacer(nullptr); }

// The icon lasts until the next reset of the model. The signal names one cell and one role, so the
// view needs to refresh no more than that.
void ModeleDeCellules::poser_icone(int rang, int colonne, const QIcon& icone) {
    if (!cellule(rang, colonne)) return;
    icones_.insert(cle(rang, colonne), icone);
    const QModelIndex i = index(rang, colonne);
    Q_EMIT dataChanged(i, i, {Qt::DecorationRole});
}

// No signal is needed: the view asks for the tooltip through data at the moment it shows it.
void ModeleDeCellules::poser_infobulle(int rang, int colonne, const QString& texte) {
    if (!cellule(rang, colonne)) return;
    infobulles_.insert(cle(rang, colonne), texte);
}

// The model is a child of the view and dies with it; setModel by itself takes no ownership.
Vue::Vue(QWidget* parent) : QTableView(parent), modele_(new ModeleDeCellules(this)) { setModel(modele_); }

// Goes through the model's roles alone, which is what lets it read a QTableWidget as well as a
// Vue. A null view or a place outside the model gives a default CelluleLue.
CelluleLue lire_la_cellule(const QAbstractItemView* tableau, int rang, int colonne) {
    CelluleLue lue;
    const QAbstractItemModel* m = tableau ? tableau->model() : nullptr;
    if (!m) return lue;
    const QModelIndex i = m->index(rang, colonne);
    if (!i.isValid()) return lue;
    lue.texte = i.data(Qt::DisplayRole).toString();
    lue.ton = i.data(ROLE_TON).toString();
    const QVariant alignement = i.data(Qt::TextAlignmentRole);
    lue.alignement = alignement.isValid() ? Qt::Alignment(alignement.toInt()) : Qt::Alignment();
    lue.infobulle = i.data(Qt::ToolTipRole).toString();
    const QVariant decoration = i.data(Qt::DecorationRole);
    lue.image =
        (decoration.isValid() && !decoration.value<QIcon>().isNull()) || !i.data(ROLE_IMAGE).toString().isEmpty();
    const QVariant police = i.data(Qt::FontRole);
    // The threshold is the weight poser_police gives fort_, so a cell marked fort passes it
    // exactly.
    lue.fort = police.isValid() && police.value<QFont>().weight() >= QFont::DemiBold;
    return lue;
}

QString titre_de_la_colonne(const QAbstractItemView* tableau, int colonne) {
    const QAbstractItemModel* m = tableau ? tableau->model() : nullptr;
    return m ? m->headerData(colonne, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

}  // namespace tableau
