#include "ui/kit/gestes_champs.h"

#include "socle/dates_saisies.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

#include <utility>

namespace gestes_champs {

namespace {

// Watches a date or time field and its line edit (the widget that a click lands on).
class SaisieAuClic : public QObject {
public:
    SaisieAuClic(QDateTimeEdit* champ, QLineEdit* ligne) : QObject(champ), champ_(champ), ligne_(ligne) {
        champ->installEventFilter(this);
        ligne->installEventFilter(this);
    }

    bool eventFilter(QObject* objet, QEvent* evenement) override {
        switch (evenement->type()) {
        case QEvent::FocusIn:
            if (est_le_champ(objet) && static_cast<QFocusEvent*>(evenement)->reason() == Qt::MouseFocusReason)
                par_le_clic_ = true;
            break;
        case QEvent::FocusOut:
            if (est_le_champ(objet)) par_le_clic_ = false;
            break;
        case QEvent::MouseButtonPress:
            // A press inside the selection would start a drag, and its release would then drop
            // the selection this filter makes: the press places the cursor instead.
            if (objet == ligne_ && static_cast<QMouseEvent*>(evenement)->button() == Qt::LeftButton) ligne_->deselect();
            break;
        case QEvent::MouseButtonRelease:
            if (objet == ligne_ && static_cast<QMouseEvent*>(evenement)->button() == Qt::LeftButton)
                choisir_la_section();
            break;
        default: break;
        }
        return false;
    }

private:
    // The field while it is whole: a field being destroyed loses the keyboard after its own
    // destructor ran, and is then no date field any more.
    bool est_le_champ(QObject* objet) const {
        auto* champ = qobject_cast<QDateTimeEdit*>(objet);
        return champ && champ_ == champ;
    }

    void choisir_la_section() {
        const bool premier = std::exchange(par_le_clic_, false);
        if (!champ_ || champ_->sectionCount() == 0 || !champ_->hasFocus()) return;
        if (!premier && ligne_->hasSelectedText()) return;
        const bool au_dela = ligne_->cursorPosition() >= ligne_->text().size();
        champ_->setSelectedSection(premier || au_dela ? champ_->sectionAt(0) : champ_->currentSection());
    }

    QPointer<QDateTimeEdit> champ_;
    QLineEdit* ligne_;
    bool par_le_clic_ = false;
};

// Keeps the keys typed in a date field since it took the keyboard, and sets the date they write
// once they write a whole one.
class DateTapee : public QObject {
public:
    explicit DateTapee(QDateTimeEdit* champ) : QObject(champ), champ_(champ) { champ->installEventFilter(this); }

    bool eventFilter(QObject* objet, QEvent* evenement) override {
        if (objet != champ_ || renvoi_) return false;
        switch (evenement->type()) {
        case QEvent::FocusIn:
        case QEvent::MouseButtonPress: tapees_.clear(); return false;
        case QEvent::KeyPress: break;
        default: return false;
        }
        auto* touche = static_cast<QKeyEvent*>(evenement);
        const QString texte = touche->text();
        const bool simple = !(touche->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
        if (touche->key() == Qt::Key_Backspace && simple) {
            tapees_.chop(1);
        } else if (simple && texte.size() == 1 && dates_saisies::caractere_de_date(texte.at(0))) {
            tapees_ += texte;
        } else {
            tapees_.clear();
            return false;
        }
        // The field's own editing first, then the whole date over it.
        renvoi_ = true;
        QCoreApplication::sendEvent(champ_, evenement);
        renvoi_ = false;
        const QDate jour = dates_saisies::lire(tapees_);
        if (jour.isValid() && jour >= champ_->minimumDate() && jour <= champ_->maximumDate()) {
            if (champ_->date() != jour) champ_->setDate(jour);
            // A whole date typed ends in its last section, as the field's own editing leaves it:
            // Tab goes on to the next field instead of back through the day's sections.
            champ_->setCurrentSectionIndex(champ_->sectionCount() - 1);
        }
        return true;
    }

private:
    QDateTimeEdit* champ_;
    QString tapees_;
    bool renvoi_ = false;
};

// Reads a date field's day once it is whole (see `lire_la_date_entiere`).
class DateEntiere : public QObject {
public:
    DateEntiere(QDateTimeEdit* champ, std::function<void()> lire)
        : QObject(champ),
          champ_(champ),
          lire_(std::move(lire)),
          lue_(champ->date()) {
        pause_.setSingleShot(true);
        pause_.setInterval(PAUSE_DE_FRAPPE_MS);
        connect(&pause_, &QTimer::timeout, this, [this] { finir(); });
        connect(champ, &QDateTimeEdit::dateChanged, this, [this] {
            if (en_frappe_)
                pause_.start();
            else
                lire_maintenant();
        });
        champ->installEventFilter(this);
    }

    bool eventFilter(QObject* objet, QEvent* evenement) override {
        // (A field being destroyed loses the keyboard once its own destructor ran: it is no date
        // field any more, and nothing is read from it.)
        auto* champ = qobject_cast<QDateTimeEdit*>(objet);
        if (!champ || champ_ != champ) return false;
        switch (evenement->type()) {
        case QEvent::FocusOut: finir(); break;
        case QEvent::KeyPress: {
            auto* touche = static_cast<QKeyEvent*>(evenement);
            switch (touche->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter: finir(); break;
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                // A step: the typing, if any, ends with it, and the day it gives is read at once.
                finir();
                break;
            case Qt::Key_Backspace:
            case Qt::Key_Delete:
                en_frappe_ = true;
                pause_.start();
                break;
            default:
                if (touche->text().size() == 1 && dates_saisies::caractere_de_date(touche->text().at(0))) {
                    en_frappe_ = true;
                    pause_.start();
                }
                break;
            }
            break;
        }
        default: break;
        }
        return false;
    }

private:
    // The typing ends: its day is read, unless it is the one last read.
    void finir() {
        pause_.stop();
        if (!std::exchange(en_frappe_, false) || !champ_) return;
        if (champ_->date() != lue_) lire_maintenant();
    }

    void lire_maintenant() {
        if (!champ_) return;
        if (en_lecture_) {
            // Read after the read under way, which a network wait may hold.
            encore_ = true;
            return;
        }
        en_lecture_ = true;
        do {
            encore_ = false;
            lue_ = champ_->date();
            if (lire_) lire_();
        } while (encore_ && champ_ && champ_->date() != lue_);
        encore_ = false;
        en_lecture_ = false;
    }

    QPointer<QDateTimeEdit> champ_;
    std::function<void()> lire_;
    QDate lue_;
    QTimer pause_;
    bool en_frappe_ = false;
    bool en_lecture_ = false;
    bool encore_ = false;
};

// Sends on the wheel turned over a field that has not the keyboard.
class MoletteAuClavier : public QObject {
public:
    explicit MoletteAuClavier(QWidget* champ) : QObject(champ), champ_(champ) { champ->installEventFilter(this); }

    bool eventFilter(QObject* objet, QEvent* evenement) override {
        if (objet != champ_ || evenement->type() != QEvent::Wheel || champ_->hasFocus()) return false;
        // Ignored and taken away from the field: the application offers it to the parents.
        evenement->ignore();
        return true;
    }

private:
    QWidget* champ_;
};

}  // namespace

ChampDuJour::ChampDuJour(const QDate& jour, QWidget* parent) : QDateEdit(jour, parent) {}

void ChampDuJour::stepBy(int pas) {
    if (currentSection() != DaySection) {
        QDateEdit::stepBy(pas);
        return;
    }
    const QDate jour = date().addDays(pas);
    if (jour < minimumDate() || jour > maximumDate()) return;
    setDate(jour);
    setSelectedSection(DaySection);
}

QAbstractSpinBox::StepEnabled ChampDuJour::stepEnabled() const {
    if (currentSection() != DaySection) return QDateEdit::stepEnabled();
    if (isReadOnly()) return StepNone;
    StepEnabled permis = StepNone;
    if (date() > minimumDate()) permis |= StepDownEnabled;
    if (date() < maximumDate()) permis |= StepUpEnabled;
    return permis;
}

void saisir_apres_un_clic(QDateTimeEdit* champ) {
    if (!champ) return;
    if (auto* ligne = champ->findChild<QLineEdit*>()) new SaisieAuClic(champ, ligne);
}

void lire_la_date_tapee(QDateTimeEdit* champ) {
    if (champ) new DateTapee(champ);
}

void lire_la_date_entiere(QDateTimeEdit* champ, std::function<void()> lire) {
    if (champ) new DateEntiere(champ, std::move(lire));
}

void molette_au_clavier(QWidget* champ) {
    if (!champ) return;
    champ->setFocusPolicy(Qt::StrongFocus);
    new MoletteAuClavier(champ);
}

bool est_un_champ(const QWidget* w) {
    if (!w) return false;
    if (auto* ligne = qobject_cast<const QLineEdit*>(w)) return !ligne->isReadOnly();
    if (auto* texte = qobject_cast<const QTextEdit*>(w)) return !texte->isReadOnly();
    if (auto* texte = qobject_cast<const QPlainTextEdit*>(w)) return !texte->isReadOnly();
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w);
}

}  // namespace gestes_champs
