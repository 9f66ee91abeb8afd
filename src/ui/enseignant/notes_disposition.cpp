#include "ui/enseignant/notes_interne.h"

#include "ui/enseignant/notes.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace notes {

namespace {

class GrilleDesNotes : public QTableWidget {
public:
    explicit GrilleDesNotes(QWidget* parent) : QTableWidget(0, static_cast<int>(COLONNES_GRILLE.size()), parent) {}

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
    bool deja_choisie_ = false;  // the press was on the cell that already had the focus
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
