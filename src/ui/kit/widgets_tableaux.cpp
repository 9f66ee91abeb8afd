// The table gestures of the kit: selection, copy as tab-separated text, keyboard and right-click.
#include "ui/kit/widgets.h"

#include "socle/valeurs.h"

#include <QAbstractItemModel>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QShortcut>
#include <QTableView>
#include <QTableWidget>

#include <algorithm>

namespace widgets {

// ===== Table gestures: selection, copy, keyboard and right-click =====

namespace {

constexpr const char* PROPRIETE_DERNIER_MENU = "dernier_menu";

// One cell as one line of text: what the item shows (the model's display value where the cell
// holds no item), every run of white space written as one ordinary space, none at either end.
QString cellule_texte(const QTableView* tableau, int rang, int colonne) {
    QString texte;
    const auto* table = qobject_cast<const QTableWidget*>(tableau);
    if (const QTableWidgetItem* element = table ? table->item(rang, colonne) : nullptr) {
        texte = element->text();
        // A box without text reads as the table shows it: ticked or not.
        if (texte.isEmpty() && element->data(Qt::CheckStateRole).isValid())
            texte = element->checkState() == Qt::Checked ? QStringLiteral("Oui") : QStringLiteral("Non");
    } else if (const QAbstractItemModel* modele = tableau->model()) {
        texte = modele->index(rang, colonne).data(Qt::DisplayRole).toString();
    }
    texte.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return valeurs::mots(texte).join(QLatin1Char(' '));
}

// A column title without the leading marks of a filtered column ("● ").
QString titre_de_colonne(const QTableView* tableau, int colonne) {
    QString titre;
    if (const auto* table = qobject_cast<const QTableWidget*>(tableau)) {
        if (const QTableWidgetItem* element = table->horizontalHeaderItem(colonne)) titre = element->text();
    } else if (const QAbstractItemModel* modele = tableau->model()) {
        titre = modele->headerData(colonne, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    qsizetype debut = 0;
    while (debut < titre.size() && (titre[debut] == QChar(0x25CF) || titre[debut] == QLatin1Char(' '))) ++debut;
    return titre.mid(debut);
}

// A text for a menu label: whole up to `borne` characters, else its first `borne` - 1 and "…".
QString court(const QString& texte, int borne = 32) {
    if (valeurs::longueur(texte) <= borne) return texte;
    return valeurs::debut(texte, borne - 1) + QChar(0x2026);
}

// The keyboard's way to the right-click menu: the table's menu request at the centre of the
// current cell, else of the first chosen row's first cell, else of the viewport.
void menu_au_clavier(QTableView* tableau) {
    QModelIndex index = tableau->currentIndex();
    if (!index.isValid()) {
        const QList<int> rangs = lignes_choisies(tableau);
        if (!rangs.isEmpty() && tableau->model()) index = tableau->model()->index(rangs.first(), 0);
    }
    const QRect zone = index.isValid() ? tableau->visualRect(index) : tableau->viewport()->rect();
    Q_EMIT tableau->customContextMenuRequested(zone.center());
}

}  // namespace

QList<int> lignes_choisies(const QTableView* tableau) {
    QList<int> rangs;
    const QItemSelectionModel* selection = tableau ? tableau->selectionModel() : nullptr;
    if (!selection) return rangs;
    for (const QModelIndex& index : selection->selectedIndexes()) {
        if (tableau->isRowHidden(index.row()) || tableau->isColumnHidden(index.column())) continue;
        rangs << index.row();
    }
    std::sort(rangs.begin(), rangs.end());
    rangs.erase(std::unique(rangs.begin(), rangs.end()), rangs.end());
    return rangs;
}

std::pair<int, int> choisir_sous_la_souris(QTableView* tableau, const QPoint& position) {
    const QModelIndex index = tableau->indexAt(position);
    if (!index.isValid()) return {-1, -1};
    QItemSelectionModel* selection = tableau->selectionModel();
    if (!selection) return {index.row(), index.column()};
    if (!lignes_choisies(tableau).contains(index.row())) {
        // The row replaces the selection and becomes current whatever keys are held: the view's
        // own row selection would extend it with Shift (Shift+F10) or toggle it with Ctrl.
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    return {index.row(), index.column()};
}

QList<int> colonnes_visibles(const QTableView* tableau) {
    QList<int> colonnes;
    const int nombre = tableau->model() ? tableau->model()->columnCount() : 0;
    for (int c = 0; c < nombre; ++c) {
        if (!tableau->isColumnHidden(c)) colonnes << c;
    }
    return colonnes;
}

QString tsv(const QTableView* tableau, const std::optional<QList<int>>& rangs, bool entetes) {
    const QList<int> colonnes = colonnes_visibles(tableau);
    const QList<int> lignes = rangs ? *rangs : lignes_choisies(tableau);
    QStringList sortie;
    if (entetes) {
        QStringList titres;
        for (int c : colonnes) titres << titre_de_colonne(tableau, c);
        sortie << titres.join(QLatin1Char('\t'));
    }
    for (int r : lignes) {
        QStringList champs;
        for (int c : colonnes) champs << cellule_texte(tableau, r, c);
        sortie << champs.join(QLatin1Char('\t'));
    }
    return sortie.join(QLatin1Char('\n'));
}

void ajouter_la_copie(MenuContextuel* menu, QTableView* tableau, int rang, int colonne) {
    if (rang < 0) return;
    const QList<int> choisies = lignes_choisies(tableau);
    const QPointer<QTableView> table = tableau;
    menu->separer();
    if (colonne >= 0) {
        const QString texte = cellule_texte(tableau, rang, colonne);
        if (!texte.isEmpty()) {
            menu->geste(QStringLiteral("Copier « ") + court(texte) + QStringLiteral(" »"),
                        [texte]() { copier(texte); });
        }
    }
    if (choisies.size() > 1) {
        menu->geste(
            QStringLiteral("Copier les ") + QString::number(choisies.size()) + QStringLiteral(" lignes"),
            [table]() {
                if (table) copier(tsv(table));
            },
            QStringLiteral("copier"));
    } else {
        menu->geste(
            QStringLiteral("Copier la ligne"),
            [table, rang]() {
                if (table) copier(tsv(table, QList<int>{rang}));
            },
            QStringLiteral("copier"));
    }
    const QList<int> avec_titres = choisies.isEmpty() ? QList<int>{rang} : choisies;
    menu->geste(QStringLiteral("Copier avec les titres de colonnes"), [table, avec_titres]() {
        if (table) copier(tsv(table, avec_titres, true));
    });
}

namespace {

constexpr const char* PROPRIETE_LIGNE_AU_CLAVIER = "ligne_au_clavier";

// Reached by the keyboard, a table of rows with none chosen chooses its current row, the first
// shown when it has none yet: the row is seen at once, ↓ goes to the second, ↑ back to the first,
// and Return opens it (alone in a filtered list, it is already chosen).
class LigneAuClavier : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        if (evenement->type() != QEvent::FocusIn) return false;
        const auto raison = static_cast<QFocusEvent*>(evenement)->reason();
        if (raison == Qt::MouseFocusReason || raison == Qt::PopupFocusReason || raison == Qt::ActiveWindowFocusReason)
            return false;
        auto* vue = qobject_cast<QAbstractItemView*>(objet);
        if (vue) choisir_la_ligne_courante(vue);
        return false;
    }
};

}  // namespace

void choisir_la_ligne_courante(QAbstractItemView* vue) {
    QAbstractItemModel* modele = vue->model();
    QItemSelectionModel* choix = vue->selectionModel();
    if (!modele || !choix || vue->selectionBehavior() != QAbstractItemView::SelectRows ||
        vue->selectionMode() == QAbstractItemView::NoSelection || choix->hasSelection())
        return;
    auto* table = qobject_cast<QTableView*>(vue);
    QModelIndex courant = choix->currentIndex();
    if (!courant.isValid() || (table && table->isRowHidden(courant.row()))) {
        int rang = 0;
        while (table && rang < modele->rowCount() && table->isRowHidden(rang)) ++rang;
        int colonne = 0;
        while (table && colonne < modele->columnCount() && table->isColumnHidden(colonne)) ++colonne;
        courant = modele->index(rang, colonne);
    }
    if (!courant.isValid()) return;
    choix->setCurrentIndex(courant, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    vue->scrollTo(courant);
}

void ligne_au_clavier(QAbstractItemView* vue) {
    if (!vue || vue->property(PROPRIETE_LIGNE_AU_CLAVIER).toBool()) return;
    vue->setProperty(PROPRIETE_LIGNE_AU_CLAVIER, true);
    vue->installEventFilter(new LigneAuClavier(vue));
}

void clavier_du_tableau(QTableView* tableau, std::function<void()> ouvrir, std::function<void(const QPoint&)> menu) {
    ligne_au_clavier(tableau);
    const QPointer<QTableView> table = tableau;
    const auto raccourci = [tableau](const QKeySequence& sequence, std::function<void()> action) {
        auto* touche = new QShortcut(sequence, tableau);
        touche->setContext(Qt::WidgetShortcut);
        QObject::connect(touche, &QShortcut::activated, tableau, std::move(action));
    };
    if (ouvrir) {
        const auto entree = [table, ouvrir]() {
            if (table && !lignes_choisies(table).isEmpty()) ouvrir();
        };
        raccourci(QKeySequence(QStringLiteral("Return")), entree);
        raccourci(QKeySequence(QStringLiteral("Enter")), entree);
    }
    const QList<QKeySequence> copies = QKeySequence::keyBindings(QKeySequence::Copy);
    if (!copies.isEmpty()) {
        raccourci(copies.first(), [table]() {
            if (table && !lignes_choisies(table).isEmpty()) copier(tsv(table));
        });
    }
    if (menu) {
        tableau->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(tableau, &QWidget::customContextMenuRequested, tableau, std::move(menu));
        raccourci(QKeySequence(QStringLiteral("Shift+F10")), [table]() {
            if (table) menu_au_clavier(table);
        });
    }
}

void tableau_de_lecture(QTableView* tableau, std::function<void(int)> suivre, std::function<bool(int)> mene,
                        std::function<void(MenuContextuel*, int)> gestes) {
    const QPointer<QTableView> table = tableau;
    const auto ouvrir = [table, suivre, mene]() {
        if (!table || !suivre) return;
        const QList<int> rangs = lignes_choisies(table);
        if (rangs.isEmpty()) return;
        if (!mene || mene(rangs.first())) suivre(rangs.first());
    };
    const auto menu = [table, suivre, mene, gestes](const QPoint& position) {
        if (!table) return;
        const auto [rang, colonne] = choisir_sous_la_souris(table, position);
        auto* menu_ = new MenuContextuel(table);
        if (rang >= 0 && suivre && (!mene || mene(rang))) {
            const int cible = rang;
            menu_->geste(
                QStringLiteral("Ouvrir"), [suivre, cible]() { suivre(cible); }, QStringLiteral("ouvrir"));
        }
        if (rang >= 0 && gestes) gestes(menu_, rang);
        ajouter_la_copie(menu_, table, rang, colonne);
        // The previous menu is closed by now (a new right click dismisses a pop-up), and is never
        // shown again.
        if (MenuContextuel* ancien = dernier_menu(table)) ancien->deleteLater();
        table->setProperty(PROPRIETE_DERNIER_MENU, QVariant::fromValue(QPointer<MenuContextuel>(menu_)));
        if (!menu_->actions().isEmpty()) menu_->ouvrir(table->viewport()->mapToGlobal(position));
    };
    clavier_du_tableau(tableau, ouvrir, menu);
}

MenuContextuel* dernier_menu(const QTableView* tableau) {
    return tableau->property(PROPRIETE_DERNIER_MENU).value<QPointer<MenuContextuel>>().data();
}

}  // namespace widgets
