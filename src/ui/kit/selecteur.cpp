/*
 * Replaces a combo box's drop-down with a popup holding a search box over a filtered list. The
 * popup's list reads the combo box's own model through `FiltrePlat`, so its rows are proxy rows
 * and must be mapped back before one becomes the current index. Opening and typing follow the same
 * order: filter, size the popup to the rows kept, then point at a row. The keyboard stays in the
 * search box, whose event filter moves through the list and makes the choice on its behalf.
 */
#include "ui/kit/selecteur.h"

#include "socle/texte.h"
#include "socle/valeurs.h"

#include <QApplication>
#include <QFrame>
#include <QHelpEvent>
#include <QHideEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QStylePainter>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace selecteur {

// --- Filter ---

FiltrePlat::FiltrePlat(QObject* parent) : QSortFilterProxyModel(parent) {}

// Folds the search with the same function `filterAcceptsRow` applies to labels; the two must stay
// alike or matches are lost.
void FiltrePlat::chercher(const QString& texte) {
    mots_ = valeurs::mots(texte::plat(texte));
    invalidateRowsFilter();
}

bool FiltrePlat::filterAcceptsRow(int rang, const QModelIndex& parent) const {
    QAbstractItemModel* source = sourceModel();
    if (mots_.isEmpty() || !source) return true;
    const QString libelle = texte::plat(source->index(rang, 0, parent).data(Qt::DisplayRole).toString());
    // Words may match inside a label and in any order: "mar du" keeps "Dupont Marie".
    return std::all_of(mots_.begin(), mots_.end(), [&](const QString& mot) { return libelle.contains(mot); });
}

bool imprimable(const QString& t) {
    if (t.isEmpty()) return false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        char32_t point = c;
        // Judges whole characters, not UTF-16 units: a valid pair is joined and its low half
        // skipped, while a lone half refuses the text.
        if (QChar::isHighSurrogate(c) && i + 1 < t.size() && QChar::isLowSurrogate(t[i + 1].unicode())) {
            point = QChar::surrogateToUcs4(c, t[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(c)) {
            return false;
        }
        // The plain space belongs to `Separator_Space`, refused below, so it has to pass before
        // the switch.
        if (point == U' ') continue;
        switch (QChar::category(point)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph: return false;
        default: break;
        }
    }
    return true;
}

// --- Selector ---

void Selecteur::largeurs(int voulue, int repli) {
    voulue_ = std::max(0, voulue);
    // The fallback never exceeds the wanted width: `largeurs(300, 400)` stores 300 for both.
    // `voulue_` is already at least 0, which keeps the clamp's bounds in order.
    repli_ = std::clamp(repli, 0, voulue_);
    updateGeometry();
}

QSize Selecteur::sizeHint() const {
    QSize s = QComboBox::sizeHint();
    if (voulue_ > 0) s.setWidth(std::max(s.width(), voulue_));
    return s;
}

void Selecteur::au_contenu(int caracteres) {
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setMinimumContentsLength(caracteres);
    caracteres_ = std::max(0, caracteres);
    updateGeometry();
}

QSize Selecteur::minimumSizeHint() const {
    QSize s = QComboBox::minimumSizeHint();
    // Both limits can only lower the minimum, so when both are set the narrower one wins.
    if (repli_ > 0) s.setWidth(std::min(s.width(), repli_));
    if (caracteres_ > 0) {
        // What the combo box asks for a text of that many characters, as Qt measures it.
        QStyleOptionComboBox option;
        initStyleOption(&option);
        const QFontMetrics mesure = fontMetrics();
        const QSize texte(caracteres_ * mesure.horizontalAdvance(QLatin1Char('X')), std::max(mesure.height(), 14) + 2);
        const QSize court = style()->sizeFromContents(QStyle::CT_ComboBox, &option, texte, this);
        s.setWidth(std::min(s.width(), court.width()));
    }
    return s;
}

namespace {

QRect champ_du_texte(const QComboBox* boite, const QStyleOptionComboBox& option) {
    return boite->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, boite);
}

}  // namespace

bool Selecteur::coupe() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Measures against the same field rectangle `paintEvent` cuts to, so the tooltip completes the
    // text exactly when the drawing shortens it.
    return fontMetrics().horizontalAdvance(currentText()) > champ_du_texte(this, option).width();
}

bool Selecteur::event(QEvent* evenement) {
    if (evenement->type() == QEvent::ToolTip && coupe()) {
        // The whole current text, then what the tooltip says of the chooser.
        auto* aide = static_cast<QHelpEvent*>(evenement);
        const QString propre = toolTip();
        // A tooltip that merely repeats the current text is not shown twice.
        QToolTip::showText(aide->globalPos(),
                           propre.isEmpty() || propre == currentText() ? currentText()
                                                                       : currentText() + QLatin1Char('\n') + propre,
                           this);
        return true;
    }
    return QComboBox::event(evenement);
}

void Selecteur::paintEvent(QPaintEvent*) {
    // The combo box's own drawing, its text cut with "…" where it lacks room.
    QStylePainter peintre(this);
    peintre.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    peintre.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    }
    // Done after the placeholder has been put in, so that a long placeholder is cut too.
    option.currentText =
        fontMetrics().elidedText(option.currentText, Qt::ElideRight, champ_du_texte(this, option).width());
    peintre.drawControl(QStyle::CE_ComboBoxLabel, option);
}

// The popup is created before the search box and the list because both take it as parent; Qt's
// parent links then free everything with the selector.
Selecteur::Selecteur(QWidget* parent, const QString& invite)
    : QComboBox(parent),
      filtre_(new FiltrePlat(this)),
      fenetre_(new QFrame(this, Qt::Popup | Qt::FramelessWindowHint)),
      recherche_(new QLineEdit(fenetre_)),
      liste_(new QListView(fenetre_)) {
    setProperty("selecteur", true);
    // Items added to the combo box later go into this same model, so the filter sees them without
    // being told.
    filtre_->setSourceModel(model());
    // The combo box's own list is never shown, yet Qt lays it out again at each change of style
    // or font (the form put into its page): with rows of one height it does not measure each of a
    // long list's entries.
    if (auto* propre = qobject_cast<QListView*>(view())) propre->setUniformItemSizes(true);

    fenetre_->setObjectName(QStringLiteral("ListeSelecteur"));
    auto* disposition = new QVBoxLayout(fenetre_);
    disposition->setContentsMargins(6, 6, 6, 6);
    disposition->setSpacing(6);

    recherche_->setObjectName(QStringLiteral("RechercheSelecteur"));
    recherche_->setPlaceholderText(invite);
    recherche_->setClearButtonEnabled(true);
    connect(recherche_, &QLineEdit::textChanged, this, &Selecteur::sur_frappe);
    // Keys typed while the popup is open reach the search box, not the selector, so `eventFilter`
    // has to catch them there.
    recherche_->installEventFilter(this);
    disposition->addWidget(recherche_);

    liste_->setObjectName(QStringLiteral("Completion"));
    liste_->setModel(filtre_);
    liste_->setSelectionMode(QAbstractItemView::SingleSelection);
    liste_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    liste_->setUniformItemSizes(true);
    // A click on a row must not take the keyboard away from the search box.
    liste_->setFocusPolicy(Qt::NoFocus);
    connect(liste_, &QListView::clicked, this, &Selecteur::choisir);
    disposition->addWidget(liste_);
}

void Selecteur::showPopup() { ouvrir(); }

void Selecteur::hidePopup() { fenetre_->hide(); }

void Selecteur::hideEvent(QHideEvent* evenement) {
    // The popup is a window of its own and does not disappear with the widget it belongs to.
    fenetre_->hide();
    QComboBox::hideEvent(evenement);
}

void Selecteur::ouvrir(const QString& amorce) {
    // `setText` would otherwise run `sur_frappe` before the popup is ready. Filtering by hand
    // below also covers an unchanged text, for which no signal would come.
    recherche_->blockSignals(true);
    recherche_->setText(amorce);
    recherche_->blockSignals(false);
    filtre_->chercher(amorce);
    placer();
    fenetre_->show();
    recherche_->setFocus(Qt::PopupFocusReason);
    recherche_->deselect();
    // The cursor goes to the end so that typing continues the first character: "d" opens the list,
    // then "u" gives "du".
    recherche_->setCursorPosition(static_cast<int>(recherche_->text().size()));
    pointer_le_courant();
}

void Selecteur::placer() {
    int hauteur_ligne = liste_->sizeHintForRow(0);
    // With no row kept there is nothing to measure, so the font gives the height, and the clamp
    // below still leaves room for one line. Three rows of 20 pixels with a frame of 1 make 3 * 20
    // + 2 * 1 + 4 = 66.
    if (hauteur_ligne <= 0) hauteur_ligne = fontMetrics().height() + 10;
    const int lignes = std::clamp(filtre_->rowCount(), 1, LIGNES_VISIBLES);
    liste_->setFixedHeight(lignes * hauteur_ligne + 2 * liste_->frameWidth() + 4);
    fenetre_->setFixedWidth(std::max(width(), LARGEUR_MIN));
    fenetre_->adjustSize();
    fenetre_->move(mapToGlobal(QPoint(0, height() + 2)));
}

void Selecteur::pointer_le_courant() {
    if (filtre_->rowCount() == 0) {
        liste_->selectionModel()->clear();
        return;
    }
    const QModelIndex courant = filtre_->mapFromSource(model()->index(currentIndex(), modelColumn()));
    // The mapping is invalid when nothing is selected or the search has dropped the current row;
    // the first kept row is then pointed at, so Return takes the first match.
    liste_->setCurrentIndex(courant.isValid() ? courant : filtre_->index(0, 0));
}

void Selecteur::sur_frappe(const QString& texte) {
    filtre_->chercher(texte);
    placer();
    pointer_le_courant();
}

void Selecteur::choisir(const QModelIndex& index) {
    // Mapped before anything else runs, since the index belongs to the filter and
    // `setCurrentIndex` may start code that changes the rows.
    const QModelIndex source = filtre_->mapToSource(index);
    fenetre_->hide();
    // The keyboard comes back before the choice is told, and again after: what the choice starts
    // (a form reading its lists beside the window, input held meanwhile) must not leave it in the
    // hidden popup.
    setFocus(Qt::PopupFocusReason);
    if (source.isValid()) setCurrentIndex(source.row());
    if (QWidget* clavier = QApplication::focusWidget(); !clavier || clavier->window() == fenetre_)
        setFocus(Qt::PopupFocusReason);
}

void Selecteur::deplacer(int pas) {
    const int lignes = filtre_->rowCount();
    if (lignes == 0) return;
    const QModelIndex actuel = liste_->currentIndex();
    // With no current row the start is -1, so Down lands on row 0. The ends are not wrapped: from
    // row 15 of 20, Page Down aims at 23 and stops at 19.
    const int depart = actuel.isValid() ? actuel.row() : -1;
    const int arrivee = std::max(0, std::min(lignes - 1, depart + pas));
    const QModelIndex cible = filtre_->index(arrivee, 0);
    liste_->setCurrentIndex(cible);
    liste_->scrollTo(cible);
}

bool Selecteur::eventFilter(QObject* objet, QEvent* evenement) {
    if (objet != recherche_ || evenement->type() != QEvent::KeyPress) return QComboBox::eventFilter(objet, evenement);
    const auto* touche = static_cast<QKeyEvent*>(evenement);
    switch (touche->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab: {
        // With no match, these keys close the popup and leave the choice as it was, as Escape
        // does.
        if (filtre_->rowCount() == 0) {
            fenetre_->hide();
            setFocus(Qt::PopupFocusReason);
            return true;
        }
        const QModelIndex actuel = liste_->currentIndex();
        choisir(actuel.isValid() ? actuel : filtre_->index(0, 0));
        // The key is consumed, so Tab does not also move on to the next field, nor Return reach
        // the form.
        return true;
    }
    case Qt::Key_Escape:
        fenetre_->hide();
        setFocus(Qt::PopupFocusReason);
        return true;
    case Qt::Key_Down: deplacer(1); return true;
    case Qt::Key_Up: deplacer(-1); return true;
    case Qt::Key_PageDown: deplacer(LIGNES_VISIBLES); return true;
    case Qt::Key_PageUp: deplacer(-LIGNES_VISIBLES); return true;
    // Other keys, letters and the left and right arrows among them, go on to the search box as
    // ordinary editing.
    default: return QComboBox::eventFilter(objet, evenement);
    }
}

void Selecteur::keyPressEvent(QKeyEvent* evenement) {
    const Qt::KeyboardModifiers modificateurs = evenement->modifiers();
    const bool commande = modificateurs & (Qt::ControlModifier | Qt::AltModifier);
    // The first character typed on the closed selector opens the list and becomes the start of the
    // search. Combinations with Ctrl or Alt are left out so that shortcuts do not open it.
    if (!commande && imprimable(evenement->text())) {
        ouvrir(evenement->text());
        evenement->accept();
        return;
    }
    // Down and F4 open the list, as on an ordinary drop-down list, wherever the platform's
    // combo box would move the choice instead.
    if (!commande && (evenement->key() == Qt::Key_Down || evenement->key() == Qt::Key_F4)) {
        showPopup();
        evenement->accept();
        return;
    }
    QComboBox::keyPressEvent(evenement);
}

}  // namespace selecteur
