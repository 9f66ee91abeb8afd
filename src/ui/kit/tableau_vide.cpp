// The sentence of an empty table: a label in the middle of its viewport, shown while the table has
// no row, that says why (nothing yet, nothing for this search, nothing this account may read).
#include "ui/kit/tableau.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QLabel>
#include <QTableWidget>

namespace tableau {

namespace {

// The label's object name, which the tests read.
const char* const NOM = "PhraseDuVide";

// Keeps the label over the middle of the viewport and shown only while there is no row.
class Vide : public QLabel {
public:
    Vide(QTableWidget* t) : QLabel(t->viewport()), table_(t) {
        setObjectName(QString::fromLatin1(NOM));
        setProperty("role", QStringLiteral("discret"));
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
        setTextFormat(Qt::PlainText);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        t->viewport()->installEventFilter(this);
        QAbstractItemModel* m = t->model();
        connect(m, &QAbstractItemModel::rowsInserted, this, [this] { suivre(); });
        connect(m, &QAbstractItemModel::rowsRemoved, this, [this] { suivre(); });
        connect(m, &QAbstractItemModel::modelReset, this, [this] { suivre(); });
    }

    void suivre() {
        const bool montre = !text().isEmpty() && table_->rowCount() == 0;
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
    QTableWidget* table_;
};

// The label a table's viewport holds, found by its type.
Vide* vide_de(const QTableWidget* t) {
    for (QObject* enfant : t->viewport()->children())
        if (auto* vide = dynamic_cast<Vide*>(enfant)) return vide;
    return nullptr;
}

}  // namespace

void dire_si_vide(QTableWidget* t, const QString& phrase) {
    if (!t) return;
    Vide* vide = vide_de(t);
    if (!vide) {
        if (phrase.isEmpty()) return;
        vide = new Vide(t);
    }
    vide->setText(phrase);
    vide->suivre();
}

QString phrase_du_vide(const QTableWidget* t) {
    if (!t) return {};
    const QLabel* vide = vide_de(t);
    return vide && vide->isVisibleTo(t->viewport()) ? vide->text() : QString();
}

}  // namespace tableau
