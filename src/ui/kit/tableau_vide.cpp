// The sentence of an empty table: a label in the middle of its viewport, shown while the table has
// no row, that says why (nothing yet, nothing for this search, nothing this account may read).
#include "ui/kit/tableau.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QLabel>
#include <QTableView>

namespace tableau {

namespace {

// The label's object name, which the tests read.
const char* const NOM = "PhraseDuVide";

// Keeps the label over the middle of the viewport and shown only while there is no row.
class Vide : public QLabel {
public:
    Vide(QTableView* t) : QLabel(t->viewport()), table_(t) {
        setObjectName(QString::fromLatin1(NOM));
        setProperty("role", QStringLiteral("discret"));
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
        setTextFormat(Qt::PlainText);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        t->viewport()->installEventFilter(this);
        suivre_le_modele(t->model());
    }

    // The model's rows are followed; a model given afterwards is followed as well.
    void suivre_le_modele(QAbstractItemModel* m) {
        if (!m || m == suivi_) return;
        suivi_ = m;
        connect(m, &QAbstractItemModel::rowsInserted, this, [this] { suivre(); });
        connect(m, &QAbstractItemModel::rowsRemoved, this, [this] { suivre(); });
        connect(m, &QAbstractItemModel::modelReset, this, [this] { suivre(); });
    }

    void suivre() {
        suivre_le_modele(table_->model());
        const bool montre = !text().isEmpty() && (!table_->model() || table_->model()->rowCount() == 0);
        if (montre) {
            const QRect r = parentWidget()->rect().adjusted(24, 16, -24, -16);
            setGeometry(r.left(), r.top(), std::max(0, r.width()), std::max(0, std::min(r.height(), 120)));
        }
        setVisible(montre);
    }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        if (objet == parentWidget() && evenement->type() == QEvent::Resize) suivre();
        return false;
    }

private:
    QTableView* table_;
    QAbstractItemModel* suivi_ = nullptr;
};

// The label a table's viewport holds, found by its type.
Vide* vide_de(const QTableView* t) {
    for (QObject* enfant : t->viewport()->children())
        if (auto* vide = dynamic_cast<Vide*>(enfant)) return vide;
    return nullptr;
}

}  // namespace

void dire_si_vide(QTableView* t, const QString& phrase) {
    if (!t) return;
    Vide* vide = vide_de(t);
    if (!vide) {
        if (phrase.isEmpty()) return;
        vide = new Vide(t);
    }
    vide->setText(phrase);
    vide->suivre();
}

QString phrase_du_vide(const QTableView* t) {
    if (!t) return {};
    const QLabel* vide = vide_de(t);
    return vide && vide->isVisibleTo(t->viewport()) ? vide->text() : QString();
}

}  // namespace tableau
