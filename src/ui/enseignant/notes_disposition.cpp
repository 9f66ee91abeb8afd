#include "ui/enseignant/notes_interne.h"

#include "ui/enseignant/notes.h"

#include <QAbstractItemDelegate>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace notes {

namespace {

class GrilleDesNotes : public QTableWidget {
public:
    explicit GrilleDesNotes(QWidget* parent)
        : QTableWidget(0, static_cast<int>(COLONNES_GRILLE.size()), parent),
          noms_(new QTableView(this)) {
        // The strip of the names over the grid's left edge while it is scrolled sideways: the same
        // rows, their name column alone drawn from its first letter, so that a cell far right
        // still reads beside the beginning of its pupil's name. It only paints: the mouse goes
        // through to the grid beneath, and the keyboard stays on the grid.
        noms_->setObjectName(QStringLiteral("BandeDesNoms"));
        noms_->setModel(model());
        noms_->setSelectionModel(selectionModel());
        noms_->setFocusPolicy(Qt::NoFocus);
        noms_->setAttribute(Qt::WA_TransparentForMouseEvents);
        noms_->horizontalHeader()->hide();
        noms_->verticalHeader()->hide();
        noms_->setFrameShape(QFrame::NoFrame);
        // Drawn as a part of the grid: no frame nor rounded corner of a table of its own.
        noms_->setStyleSheet(QStringLiteral("QTableView#BandeDesNoms { border: none; border-radius: 0; }"));
        noms_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        noms_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        noms_->setVerticalScrollMode(verticalScrollMode());
        noms_->setWordWrap(false);
        noms_->setTextElideMode(Qt::ElideRight);
        noms_->hide();
        connect(verticalScrollBar(), &QScrollBar::valueChanged, noms_->verticalScrollBar(), &QScrollBar::setValue);
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { _placer_les_noms(); });
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { _placer_les_noms(); });
        connect(verticalHeader(), &QHeaderView::sectionResized, this,
                [this](int rang, int, int hauteur) { noms_->setRowHeight(rang, hauteur); });
        connect(model(), &QAbstractItemModel::rowsInserted, this, [this] { _placer_les_noms(); });
    }

    // The pupil's name stays in view while one of his cells is edited: the grid scrolls sideways
    // no further than needed to show the first part of the cell (its editor starts where the cell
    // does, and a long appreciation scrolls inside it), never by the cell's whole width.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override {
        QTableWidget::scrollTo(index, hint);
        if (!index.isValid() || index.column() == 0 || horizontalScrollBar()->value() == 0) return;
        const QHeaderView* entete = horizontalHeader();
        const int colonne = index.column();
        const int voulu = entete->sectionPosition(colonne) + std::min(entete->sectionSize(colonne), VU_DE_LA_CELLULE) -
                          viewport()->width();
        horizontalScrollBar()->setValue(std::clamp(voulu, 0, horizontalScrollBar()->value()));
    }

protected:
    static constexpr int VU_DE_LA_CELLULE = 80;
    // What stays in view of the pupil's name however far the grid is scrolled sideways.
    static constexpr int VU_DU_NOM = 64;

    // On a narrow window the grid scrolls sideways no further than keeps the first letters of
    // the names in view, unless the last column's first part needs more: whatever the person
    // scrolls to, each cell edited stays beside its pupil's name.
    void updateGeometries() override {
        QTableWidget::updateGeometries();
        if (horizontalScrollMode() != ScrollPerPixel || columnCount() < 2) return;
        const QHeaderView* entete = horizontalHeader();
        int derniere = -1;
        for (int c = columnCount() - 1; c > 0 && derniere < 0; --c)
            if (!entete->isSectionHidden(c)) derniere = c;
        if (derniere < 0) return;
        const int nom = entete->sectionSize(0);
        const int besoin = entete->sectionPosition(derniere) +
                           std::min(entete->sectionSize(derniere), VU_DE_LA_CELLULE) - viewport()->width();
        QScrollBar* barre = horizontalScrollBar();
        const int plafond = std::max(nom - std::min(nom, VU_DU_NOM), besoin);
        if (plafond < barre->maximum()) barre->setMaximum(std::max(0, plafond));
        _placer_les_noms();
    }

    // A click on the cell that already has the focus opens its editor at once: the view's own
    // delay (kept for a double click to come) swallowed the keys typed meanwhile, or sent them to
    // the search by first letters, which moved the focus to another pupil whose mark began so
    // and opened the editor there when the delay ran out.
    void mousePressEvent(QMouseEvent* evenement) override {
        const QModelIndex ici = indexAt(evenement->position().toPoint());
        deja_choisie_ = evenement->button() == Qt::LeftButton && evenement->modifiers() == Qt::NoModifier &&
                        ici.isValid() && ici == currentIndex() && selectionModel() &&
                        selectionModel()->isSelected(ici) && state() != EditingState;
        QTableWidget::mousePressEvent(evenement);
    }
    void mouseReleaseEvent(QMouseEvent* evenement) override {
        const QModelIndex ici = indexAt(evenement->position().toPoint());
        const bool ouvrir = deja_choisie_ && evenement->button() == Qt::LeftButton && ici.isValid() &&
                            ici == currentIndex() && (model()->flags(ici) & Qt::ItemIsEditable);
        deja_choisie_ = false;
        QTableWidget::mouseReleaseEvent(evenement);
        if (ouvrir && state() != EditingState) edit(ici, AllEditTriggers, nullptr);
    }
    // A key typed in the grid goes to the cell that has the focus, never to a search that moves it.
    void keyboardSearch(const QString&) override {}

    // Return and the keypad's Enter in a cell's editor confirm what was typed and go down to the
    // next pupil's same cell, as the arrow does (at the last pupil they stay): handled at once, so
    // that the keys typed next go to the next pupil's cell, never into the editor just confirmed.
    using QTableWidget::edit;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* evenement) override {
        const bool ouvert = QTableWidget::edit(index, trigger, evenement);
        if (ouvert)
            if (QWidget* editeur = indexWidget(index)) {
                en_edition_ = index;
                editeur->installEventFilter(this);  // after the delegate's: seen before it
            }
        return ouvert;
    }
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        if (evenement->type() == QEvent::KeyPress && objet->isWidgetType() && en_edition_.isValid() &&
            indexWidget(en_edition_) == objet && est_une_entree(static_cast<QKeyEvent*>(evenement))) {
            auto* editeur = static_cast<QWidget*>(objet);
            const QModelIndex ici = en_edition_;
            QAbstractItemDelegate* delegue = itemDelegateForIndex(ici);
            evenement->accept();
            if (delegue) {
                Q_EMIT delegue->commitData(editeur);
                Q_EMIT delegue->closeEditor(editeur, QAbstractItemDelegate::NoHint);
            }
            descendre(ici);
            return true;
        }
        return QTableWidget::eventFilter(objet, evenement);
    }
    // Out of an editor, Return on a cell one changes goes down the same way; on a name or a
    // matricule it opens the pupil's record (the view's activation).
    void keyPressEvent(QKeyEvent* evenement) override {
        const QModelIndex ici = currentIndex();
        if (est_une_entree(evenement) && ici.isValid() && ici.column() >= COL_NOTE && state() != EditingState) {
            evenement->accept();
            descendre(ici);
            return;
        }
        QTableWidget::keyPressEvent(evenement);
    }

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        const QModelIndex ici = currentIndex();
        if ((action != MoveNext && action != MovePrevious) || !ici.isValid())
            return QTableWidget::moveCursor(action, modifiers);
        // The cells one changes, in reading order: the mark, the absence, the appreciation.
        static constexpr int ARRETS[] = {COL_NOTE, COL_ABSENT, COL_APPRECIATION};
        int rang = ici.row();
        int arret = -1;  // the stop of the current column; none on the name or the matricule
        for (int i = 0; i < 3; ++i)
            if (ARRETS[i] == ici.column()) arret = i;
        if (action == MoveNext) {
            if (arret < 0)
                arret = 0;
            else if (++arret == 3) {
                arret = 0;
                ++rang;
            }
        } else if (arret <= 0) {
            arret = 2;
            --rang;
        } else {
            --arret;
        }
        if (rang < 0 || rang >= rowCount()) return QModelIndex();
        return model()->index(rang, ARRETS[arret]);
    }

private:
    static bool est_une_entree(const QKeyEvent* touche) {
        return (touche->key() == Qt::Key_Return || touche->key() == Qt::Key_Enter) &&
               !(touche->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier));
    }
    // The same cell of the next pupil becomes the current one (the last pupil's stays).
    void descendre(const QModelIndex& ici) {
        if (!ici.isValid()) return;
        const int rang = std::min(ici.row() + 1, rowCount() - 1);
        const QModelIndex suivante = model()->index(rang, ici.column());
        if (suivante.isValid()) setCurrentIndex(suivante);
    }

    bool deja_choisie_ = false;         // the press was on the cell that already had the focus
    QPersistentModelIndex en_edition_;  // the cell whose editor was opened last
    QTableView* noms_;

    // The strip covers what is in view of the name column, and only while the grid is scrolled.
    void _placer_les_noms() {
        const int decalage = horizontalScrollBar()->value();
        const int vu = columnWidth(0) - decalage;
        if (decalage <= 0 || vu <= 0 || isColumnHidden(0)) {
            noms_->hide();
            return;
        }
        if (noms_->itemDelegate() != itemDelegate()) noms_->setItemDelegate(itemDelegate());
        noms_->setAlternatingRowColors(alternatingRowColors());
        for (int c = 1; c < columnCount(); ++c) noms_->setColumnHidden(c, true);
        noms_->setColumnHidden(0, false);
        noms_->setColumnWidth(0, vu);
        noms_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        for (int r = 0; r < rowCount(); ++r)
            if (noms_->rowHeight(r) != rowHeight(r)) noms_->setRowHeight(r, rowHeight(r));
        const QRect vue = viewport()->geometry();
        noms_->setGeometry(vue.x(), vue.y(), vu, vue.height());
        noms_->verticalScrollBar()->setValue(verticalScrollBar()->value());
        noms_->show();
        noms_->raise();
    }
};

class SansMolette : public QObject {
public:
    explicit SansMolette(QWidget* w) : QObject(w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* evenement) override {
        if (evenement->type() != QEvent::Wheel) return false;
        evenement->ignore();
        return true;
    }
};

class AuRedimensionnement : public QObject {
public:
    AuRedimensionnement(QWidget* w, std::function<void()> faire) : QObject(w), faire_(std::move(faire)) {
        w->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* evenement) override {
        if (evenement->type() == QEvent::Resize) QTimer::singleShot(0, this, [this] { faire_(); });
        return false;
    }

private:
    std::function<void()> faire_;
};

}  // namespace

void placer_l_histogramme(QWidget* colonne, QPushButton* bouton, QTableWidget* liste, QVBoxLayout* zone) {
    QWidget* carte = zone->count() > 0 ? zone->itemAt(0)->widget() : nullptr;
    if (!carte) return;
    const int espacement = 8;
    const int trois = liste->horizontalHeader()->sizeHint().height() +
                      3 * liste->verticalHeader()->defaultSectionSize() + 2 * liste->frameWidth() +
                      liste->horizontalScrollBar()->sizeHint().height();
    const int voulue = bouton->sizeHint().height() + trois + carte->minimumSizeHint().height() + 2 * espacement;
    carte->setVisible(colonne->height() >= voulue);
}

QTableWidget* grille_des_notes(QWidget* parent) { return new GrilleDesNotes(parent); }

void sans_molette(QWidget* barre) { new SansMolette(barre); }

void au_redimensionnement(QWidget* w, std::function<void()> faire) { new AuRedimensionnement(w, std::move(faire)); }

}  // namespace notes
