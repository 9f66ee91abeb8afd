#include "ui/enseignant/notes_interne.h"

#include "ui/enseignant/notes.h"

#include <QEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace notes {

namespace {

class GrilleDesNotes : public QTableWidget {
public:
    explicit GrilleDesNotes(QWidget* parent) : QTableWidget(0, static_cast<int>(COLONNES_GRILLE.size()), parent) {}

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        const QModelIndex ici = currentIndex();
        const bool suivant = action == MoveNext;
        if ((suivant || action == MovePrevious) && ici.isValid() &&
            (ici.column() == COL_NOTE || ici.column() == COL_APPRECIATION)) {
            const int rang = ici.row() + (suivant ? 1 : -1);
            if (rang < 0 || rang >= rowCount()) return QModelIndex();
            return model()->index(rang, ici.column());
        }
        return QTableWidget::moveCursor(action, modifiers);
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
