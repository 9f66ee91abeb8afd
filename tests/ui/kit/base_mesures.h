// CTest label: petits_ecrans
// What a person sees of a window on a small screen, read from its visible widgets: the part of a
// widget its ancestors leave in view, the rows of a table shown without scrolling, the texts drawn
// cut without their whole text in a tooltip, the widgets past the window's right edge, and what
// the workspace's floating button covers. Each check gives one sentence per fault found.
#pragma once

#include "soutien/poste_du_compte.h"
#include "ui/cadre/espace.h"
#include "ui/kit/ecran.h"
#include "ui/kit/widgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace petits_ecrans {

// The window of a school computer of 1024 x 600 under a window manager, and a laptop's screen.
inline constexpr QSize PETITE_FENETRE(1016, 560);

// How much of the column shows in the table's viewport as it is scrolled now, in pixels.
inline int part_en_vue(const QTableWidget* t, int colonne) {
    const int gauche = std::max(0, t->columnViewportPosition(colonne));
    const int droite = std::min(t->viewport()->width(), t->columnViewportPosition(colonne) + t->columnWidth(colonne));
    return std::max(0, droite - gauche);
}
// The least of a pupil's name one still reads: its first letters.
inline constexpr int NOM_LU = 60;
inline constexpr QSize GRANDE_FENETRE(1366, 768);

inline void tourner(int ms = 0) {
    QDeadlineTimer limite(ms);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (!limite.hasExpired());
}

template <class F> bool attendre(F&& condition, int ms = 20000) {
    QDeadlineTimer limite(ms);
    while (!condition() && !limite.hasExpired()) tourner();
    return condition();
}

inline QString nom(const QWidget* w) {
    if (!w) return QStringLiteral("<aucun>");
    QString n = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) n += QLatin1Char('#') + w->objectName();
    return n;
}

// The rectangle of `w` in the coordinates of its window, cut by each of its ancestors: what of it
// is on the screen (a widget floating above it is not taken off).
inline QRect en_vue(const QWidget* w) {
    const QWidget* fenetre = w->window();
    QRect r(w->mapTo(fenetre, QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p && p != fenetre; p = p->parentWidget())
        r &= QRect(p->mapTo(fenetre, QPoint(0, 0)), p->size());
    return r & fenetre->rect();
}

// The widgets under `racine` that are shown and not wholly cut away.
inline QList<QWidget*> visibles(QWidget* racine) {
    QList<QWidget*> r;
    for (QWidget* w : racine->findChildren<QWidget*>())
        if (w->isVisible() && w->window() == racine->window() && !en_vue(w).isEmpty()) r << w;
    return r;
}

// Whether the whole `texte` is reached on hover: in the widget's tooltip, or in the tip it shows
// when the mouse rests on it.
inline bool infobulle_donne(QWidget* w, const QString& texte) {
    const QString t = texte.trimmed();
    if (t.isEmpty()) return false;
    if (w->toolTip().contains(t)) return true;
    const QPoint centre = w->rect().center();
    QHelpEvent survol(QEvent::ToolTip, centre, w->mapToGlobal(centre));
    QApplication::sendEvent(w, &survol);
    const bool vu = QToolTip::isVisible() && QToolTip::text().contains(t);
    QToolTip::hideText();
    return vu;
}

// --- The table's first rows ----------------------------------------------------------------

// The table a screen is about: the one the screen names, else its first visible table with rows.
inline QTableView* tableau_de(QWidget* ecran) {
    if (auto* e = qobject_cast<ecran::EcranMetier*>(ecran))
        if (auto* t = qobject_cast<QTableView*>(e->tableau_principal()); t && t->isVisible()) return t;
    QTableView* premier = nullptr;
    for (QTableView* t : ecran->findChildren<QTableView*>()) {
        if (!t->isVisible() || !t->model() || t->model()->rowCount() == 0) continue;
        const QPoint ici = t->mapTo(ecran, QPoint(0, 0));
        if (!premier || ici.y() < premier->mapTo(ecran, QPoint(0, 0)).y()) premier = t;
    }
    return premier;
}

// The table's first rows (LIGNES_EN_VUE, or all of them when fewer) wholly in view.
inline QStringList lignes_en_vue(QWidget* ecran) {
    QTableView* t = tableau_de(ecran);
    if (!t || !t->model()) return {};
    const int n = std::min(t->model()->rowCount(), ecran::LIGNES_EN_VUE);
    int colonne = 0;
    while (colonne < t->model()->columnCount() && t->isColumnHidden(colonne)) ++colonne;
    const QRect vue = en_vue(t->viewport());
    QStringList fautes;
    for (int r = 0; r < n; ++r) {
        const QRect cellule = t->visualRect(t->model()->index(r, colonne));
        const QRect ligne(t->viewport()->mapTo(t->window(), QPoint(0, cellule.top())),
                          QSize(std::min(t->viewport()->width(), 40), cellule.height()));
        if (cellule.isEmpty() || !vue.contains(ligne))
            fautes << QStringLiteral("la ligne %1 du tableau %2 n'est pas sur le premier écran").arg(r + 1).arg(nom(t));
    }
    return fautes;
}

// --- Texts cut ------------------------------------------------------------------------------

inline QString sans_esperluette(QString texte) { return texte.remove(QLatin1Char('&')); }

// The texts under `racine` drawn cut whose whole text no tooltip gives: labels, buttons,
// choosers and column headers.
inline QStringList textes_coupes(QWidget* racine) {
    QStringList fautes;
    for (QWidget* w : visibles(racine)) {
        if (auto* e = qobject_cast<widgets::EtiquetteElidee*>(w)) {
            if (e->coupe() && !infobulle_donne(e, e->text()))
                fautes << QStringLiteral("« %1 » est coupé sans infobulle (%2)").arg(e->text(), nom(e));
            continue;
        }
        if (auto* l = qobject_cast<QLabel*>(w)) {
            const QString t = l->text();
            if (t.isEmpty() || l->wordWrap() || l->textFormat() == Qt::RichText ||
                (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(t)))
                continue;
            int large = 0;
            for (const QString& ligne : t.split(QLatin1Char('\n')))
                large = std::max(large, l->fontMetrics().horizontalAdvance(ligne));
            const int place = l->contentsRect().width() - 2 * l->margin() - std::max(0, l->indent());
            if (large > place + 1 && !infobulle_donne(l, t))
                fautes << QStringLiteral("« %1 » est coupé sans infobulle (%2, %3 px pour %4)")
                              .arg(t, nom(l))
                              .arg(place)
                              .arg(large);
            continue;
        }
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            const QString t = sans_esperluette(b->text());
            if (t.isEmpty()) continue;
            QStyleOptionButton o;
            o.initFrom(b);
            o.text = b->text();
            o.icon = b->icon();
            o.iconSize = b->iconSize();
            const QRect contenu = b->style()->subElementRect(QStyle::SE_PushButtonContents, &o, b);
            const int besoin =
                b->fontMetrics().horizontalAdvance(t) + (b->icon().isNull() ? 0 : b->iconSize().width() + 4);
            if (besoin > contenu.width() + 2 && !infobulle_donne(b, t))
                fautes << QStringLiteral("le bouton « %1 » est coupé (%2)").arg(t, nom(b));
            continue;
        }
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            const QString t = c->currentText();
            if (t.isEmpty() || c->isEditable()) continue;
            QStyleOptionComboBox o;
            o.initFrom(c);
            o.currentText = t;
            o.frame = c->hasFrame();
            const QRect champ = c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
            if (c->fontMetrics().horizontalAdvance(t) > champ.width() + 2 && !infobulle_donne(c, t))
                fautes << QStringLiteral("le choix « %1 » est coupé (%2)").arg(t, nom(c));
            continue;
        }
        if (auto* h = qobject_cast<QHeaderView*>(w); h && h->orientation() == Qt::Horizontal && h->model()) {
            for (int v = 0; v < h->count(); ++v) {
                const int s = h->logicalIndex(v);
                if (h->isSectionHidden(s) || h->sectionSize(s) <= 0) continue;
                const int x = h->sectionViewportPosition(s);
                if (x + h->sectionSize(s) <= 0 || x >= h->viewport()->width()) continue;
                const QString t = h->model()->headerData(s, Qt::Horizontal).toString();
                if (t.isEmpty()) continue;
                QStyleOptionHeader o;
                o.initFrom(h);
                o.rect = QRect(0, 0, h->sectionSize(s), h->height());
                o.section = s;
                o.text = t;
                if (h->isSortIndicatorShown() && h->sortIndicatorSection() == s)
                    o.sortIndicator = h->sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                                    : QStyleOptionHeader::SortUp;
                const QRect etiquette = h->style()->subElementRect(QStyle::SE_HeaderLabel, &o, h);
                const QString bulle = h->model()->headerData(s, Qt::Horizontal, Qt::ToolTipRole).toString();
                if (QFontMetrics(h->font()).horizontalAdvance(t) > etiquette.width() + 1 && !bulle.contains(t))
                    fautes << QStringLiteral("l'en-tête « %1 » est coupé (%2 px pour %3)")
                                  .arg(t)
                                  .arg(etiquette.width())
                                  .arg(QFontMetrics(h->font()).horizontalAdvance(t));
            }
        }
    }
    return fautes;
}

// --- Past the right edge --------------------------------------------------------------------

// Whether `w` sits in a scrolling area that scrolls sideways: what lies past its edge is reached.
inline bool defile_de_cote(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* zone = qobject_cast<const QAbstractScrollArea*>(p))
            if (zone->viewport()->isAncestorOf(w) && zone->horizontalScrollBar()->isVisible()) return true;
    return false;
}

inline QStringList au_dela_du_bord(QWidget* racine) {
    QStringList fautes;
    const QWidget* fenetre = racine->window();
    for (QWidget* w : visibles(racine)) {
        const int droite = w->mapTo(fenetre, QPoint(w->width(), 0)).x();
        if (droite <= fenetre->width() + 1 || defile_de_cote(w)) continue;
        // One sentence for the outermost widget only.
        const QWidget* p = w->parentWidget();
        if (p && p != fenetre && p->mapTo(fenetre, QPoint(p->width(), 0)).x() > fenetre->width() + 1 &&
            !defile_de_cote(p))
            continue;
        fautes << QStringLiteral("%1 passe le bord droit de la fenêtre de %2 px")
                      .arg(nom(w))
                      .arg(droite - fenetre->width());
    }
    return fautes;
}

// --- Under the floating button --------------------------------------------------------------

inline bool interactif(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QTabBar*>(w);
}

// What of the screen shown the floating button covers: a control, or a cell that says something.
inline QStringList sous_le_bouton(espace::Espace& e) {
    QStringList fautes;
    QWidget* bouton = e.bouton_flottant;
    QWidget* ecran = e.pages ? e.pages->currentWidget() : nullptr;
    if (!bouton || !bouton->isVisible() || !ecran) return fautes;
    const QRect zone = en_vue(bouton);
    for (QWidget* w : visibles(ecran)) {
        if (w == bouton || w->isAncestorOf(bouton)) continue;
        const QRect ici = en_vue(w) & zone;
        if (ici.isEmpty()) continue;
        if (interactif(w)) {
            QString texte;
            if (auto* b = qobject_cast<QAbstractButton*>(w)) texte = b->text();
            fautes << QStringLiteral("le bouton flottant couvre %1 « %2 »").arg(nom(w), texte);
            continue;
        }
        auto* vue = qobject_cast<QAbstractItemView*>(w->parentWidget());
        if (!vue || vue->viewport() != w || !vue->model()) continue;
        for (int y = ici.top(); y <= ici.bottom(); y += 4) {
            for (int x = ici.left(); x <= ici.right(); x += 4) {
                const QModelIndex i = vue->indexAt(w->mapFrom(w->window(), QPoint(x, y)));
                if (!i.isValid()) continue;
                const QString texte = i.data(Qt::DisplayRole).toString();
                const QVariant image = i.data(Qt::DecorationRole);
                if (texte.isEmpty() && !image.isValid()) continue;
                fautes << QStringLiteral("le bouton flottant couvre la cellule « %1 » de %2").arg(texte, nom(vue));
                y = ici.bottom() + 1;
                break;
            }
        }
    }
    return fautes;
}

// --- Opening a screen through the menu ------------------------------------------------------

// The rail group that lists `code`, empty when none does.
inline QString groupe_de(const espace::Espace& e, const QString& code) {
    for (const espace::GroupeEtEntrees& g : e.groupes)
        for (const menu::Entree& entree : g.second)
            if (entree.code == code) return g.first.cle;
    return {};
}

// The account signed in through its window at 1016 x 560: its password, then a first code (the
// account's set-up, not what a test checks); the window it opened.
inline Fenetre& entrer(essai::Poste& poste, const QString& identifiant, const QString& mot_de_passe) {
    poste.identifiant = identifiant;
    poste.mot_de_passe = mot_de_passe;
    Fenetre& f = poste.ouvrir();
    f.resize(PETITE_FENETRE);
    tourner(50);
    poste.entrer_avec_un_code();
    return f;
}

// Opens the screen of `code` as a person does: its group on the rail, then its row in the panel
// (the panel turned by the wheel until the row is in view), then lets it load.
inline bool ouvrir(espace::Espace& e, const QString& code) {
    const QString cle = groupe_de(e, code);
    if (cle.isEmpty() || !e.rail || !e.volet) return false;
    if (!e.volet->isVisible() && e.bouton_repli && e.bouton_repli->isEnabled()) {
        QTest::mouseClick(e.bouton_repli, Qt::LeftButton);
        tourner(20);
    }
    QPushButton* entree = e.rail->bouton(cle);
    if (!entree || !entree->isVisible()) return false;
    QTest::mouseClick(entree, Qt::LeftButton);
    tourner(20);
    QListWidget* liste = e.volet->liste;
    const qsizetype rang = e.volet->codes_des_lignes.indexOf(code);
    if (rang < 0) return false;
    QListWidgetItem* ligne = liste->item(static_cast<int>(rang));
    for (int pas = 0; pas < 40 && !liste->viewport()->rect().contains(liste->visualItemRect(ligne)); ++pas) {
        const bool plus_bas = liste->visualItemRect(ligne).top() > liste->viewport()->height() / 2;
        QWheelEvent roue(QPointF(liste->viewport()->rect().center()),
                         QPointF(liste->viewport()->mapToGlobal(liste->viewport()->rect().center())), QPoint(),
                         QPoint(0, plus_bas ? -120 : 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(liste->viewport(), &roue);
        tourner();
    }
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, Qt::NoModifier, liste->visualItemRect(ligne).center());
    if (!attendre([&] { return e.code_courant() == code; }, 10000)) return false;
    auto* ecran = qobject_cast<ecran::EcranMetier*>(e.ecran_courant());
    if (ecran) attendre([&] { return !ecran->en_chargement() && ecran->servi.has_value(); }, 8000);
    // The fittings and the height rule run on the next turns of the loop.
    tourner(150);
    return true;
}

// The codes of every screen of the account's menu the workspace built, in menu order.
inline QStringList codes_du_menu(const espace::Espace& e) {
    QStringList codes;
    for (const espace::GroupeEtEntrees& g : e.groupes)
        for (const menu::Entree& entree : g.second)
            if (e.a_l_ecran(entree.code) && !codes.contains(entree.code)) codes << entree.code;
    return codes;
}

// Every fault of the screen shown, one sentence each.
inline QStringList fautes_de_l_ecran(espace::Espace& e) {
    QWidget* ecran = e.pages ? e.pages->currentWidget() : nullptr;
    if (!ecran) return {QStringLiteral("aucun écran")};
    QStringList fautes = lignes_en_vue(ecran);
    fautes += textes_coupes(e.window());
    fautes += au_dela_du_bord(e.window());
    fautes += sous_le_bouton(e);
    return fautes;
}

}  // namespace petits_ecrans
