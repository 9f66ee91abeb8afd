// The parts of the workspace that only draw and report by signals: the context panel (the
// entries of one rail group under the titles of their sections), the breadcrumb bar (the arrows
// and the path of links), and the stack of screens and pages with its floating button.
#include "ui/cadre/espace.h"

#include "ui/kit/logo.h"
#include "ui/kit/modale.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QListWidgetItem>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace espace {

namespace {

// Draws the same drawing in up to three colours, one for each state a row can take, so that Qt
// switches colour by itself as the row is hovered or selected. The colours are read from the
// current theme at the call, so icons already built keep the old ones until the panel is filled
// again.
QIcon icone_du_volet(const QString& nom) {
    const theme::Theme& t = theme::Theme::actuel();
    const QPixmap normale = logo::icone(nom, t.texte_faible, 16);
    // Without the normal drawing there is no icon at all; the caller tests for this and leaves the
    // row with its text alone.
    if (normale.isNull()) return {};
    QIcon icone(normale);
    const QPixmap choisie = logo::icone(nom, t.accent_doux, 16);
    if (!choisie.isNull()) {
        icone.addPixmap(choisie, QIcon::Selected);
        const QPixmap active = logo::icone(nom, t.texte, 16);
        // A missing hover drawing falls back on the normal one, so the icon never vanishes under
        // the pointer.
        icone.addPixmap(active.isNull() ? normale : active, QIcon::Active);
    }
    return icone;
}

}  // namespace

// ---- Volet ---------------------------------------------------------------------------------

Volet::Volet(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Volet"));
    setFixedWidth(LARGEUR_VOLET);
    titre = new QLabel(this);
    titre->setObjectName(QStringLiteral("TitreVolet"));
    // Plain text keeps a label holding markup characters from being read as rich text.
    titre->setTextFormat(Qt::PlainText);
    liste = new QListWidget(this);
    liste->setObjectName(QStringLiteral("ListeVolet"));
    liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    liste->setTextElideMode(Qt::ElideRight);
    liste->setIconSize(QSize(16, 16));
    connect(liste, &QListWidget::currentRowChanged, this, &Volet::_sur_ligne);

    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(12, 16, 12, 12);
    disposition->setSpacing(10);
    disposition->addWidget(titre);
    disposition->addWidget(liste, 1);
}

// Rebuilds the list from nothing. Each row added to the list gets one entry in codes_des_lignes at
// the same position, empty for a section title; choisir and _sur_ligne rely on that match to go
// from code to row and back.
void Volet::remplir(const menu::Groupe& groupe, const QList<menu::Entree>& entrees) {
    titre->setText(groupe.libelle.toUpper());
    // Clearing the list can change its current row; left unblocked, that would reach _sur_ligne
    // while rows and codes are being rebuilt, and might open a screen nobody chose.
    const bool bloque = liste->blockSignals(true);
    liste->clear();
    codes_des_lignes.clear();
    // Empty until the first entry is read, which tells "no section yet" from a section whose name
    // is empty.
    std::optional<QString> section;
    for (const menu::Entree& entree : entrees) {
        // A title is added where the section differs from the entry before. Entries a and b of
        // section X, then c of Y, give the rows X, a, b, Y, c and the codes "", a, b, "", c.
        // Entries must arrive grouped: a section met again later gets a second title.
        if (!section || *section != entree.section) {
            section = entree.section;
            if (!entree.section.isEmpty()) {
                auto* ligne = new QListWidgetItem(entree.section.toUpper());
                // With no flags the title can be neither selected nor clicked as an entry.
                ligne->setFlags(Qt::NoItemFlags);
                ligne->setData(Qt::UserRole, QStringLiteral("section"));
                liste->addItem(ligne);
                codes_des_lignes.append(QString());
            }
        }
        auto* ligne = new QListWidgetItem(entree.libelle);
        const QString icone = entree.fichier_icone();
        if (!icone.isEmpty()) {
            const QIcon dessin = icone_du_volet(icone);
            if (!dessin.isNull()) ligne->setIcon(dessin);
        }
        // The list cuts long labels with an ellipsis, so the tooltip carries the full label even
        // when there is no description.
        ligne->setToolTip(entree.description.isEmpty() ? entree.libelle
                                                       : entree.libelle + QStringLiteral(" — ") + entree.description);
        liste->addItem(ligne);
        codes_des_lignes.append(entree.code);
    }
    // Puts back the earlier blocking state rather than plain false, in case the caller had already
    // blocked the list.
    liste->blockSignals(bloque);
}

// Moving to another row goes through currentRowChanged and so emits ouvre, just as a click does;
// choosing the row already current emits nothing. A code absent from this group leaves the
// selection alone.
void Volet::choisir(const QString& code) {
    const qsizetype rang = codes_des_lignes.indexOf(code);
    if (rang < 0) return;
    liste->setCurrentRow(static_cast<int>(rang));
}

QStringList Volet::codes() const {
    QStringList codes;
    for (const QString& code : codes_des_lignes)
        if (!code.isEmpty()) codes.append(code);
    return codes;
}

void Volet::_sur_ligne(int rang) {
    // The row is -1 when the list has no current row.
    if (rang < 0 || rang >= codes_des_lignes.size() || rang >= liste->count()) return;
    const QString code = codes_des_lignes.at(rang);
    if (!code.isEmpty()) Q_EMIT ouvre(code);
}

// ---- FilAriane -----------------------------------------------------------------------------

FilAriane::FilAriane(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("FilAriane"));
    setFixedHeight(HAUTEUR);
    // Must exist before the arrows are made, since _fleche adds each button to it.
    _h = new QHBoxLayout(this);
    _h->setContentsMargins(12, 0, 16, 0);
    _h->setSpacing(4);
    bouton_precedent = _fleche(QStringLiteral("←"), QStringLiteral("Précédent (Alt ←)"));
    connect(bouton_precedent, &QPushButton::clicked, this, &FilAriane::precedent);
    bouton_suivant = _fleche(QStringLiteral("→"), QStringLiteral("Suivant (Alt →)"));
    connect(bouton_suivant, &QPushButton::clicked, this, &FilAriane::suivant);
    _h->addSpacing(8);
    _chemin = new QHBoxLayout;
    _chemin->setSpacing(2);
    _h->addLayout(_chemin);
    _h->addStretch(1);
}

QPushButton* FilAriane::_fleche(const QString& texte, const QString& infobulle) {
    auto* bouton = new QPushButton(texte, this);
    bouton->setObjectName(QStringLiteral("FlecheAriane"));
    bouton->setToolTip(infobulle);
    bouton->setFixedSize(30, 26);
    bouton->setCursor(Qt::PointingHandCursor);
    _h->addWidget(bouton);
    return bouton;
}

// Rebuilds the whole path at each call. With ranks 0, -1, 2, the first link is clickable, the
// second is a plain label because its rank is negative, and the third is a label because the last
// one is where the user already stands.
void FilAriane::poser(const QList<Maillon>& maillons, bool peut_reculer, bool peut_avancer) {
    bouton_precedent->setEnabled(peut_reculer);
    bouton_suivant->setEnabled(peut_avancer);
    while (_chemin->count() > 0) {
        QLayoutItem* element = _chemin->takeAt(0);
        if (QWidget* w = element->widget()) {
            w->hide();
            // Deletion waits for the event loop: poser may be reached from the click of one of
            // these very links, and destroying the sender during its own signal would crash.
            w->deleteLater();
        }
        // takeAt hands the layout item over to the caller, and deleting it does not delete the
        // widget it held.
        delete element;
    }
    const qsizetype nombre = maillons.size();
    for (qsizetype n = 0; n < nombre; ++n) {
        const auto& [libelle, rang] = maillons.at(n);
        if (n > 0) {
            auto* separateur = new QLabel(QStringLiteral("›"), this);
            separateur->setObjectName(QStringLiteral("SeparateurAriane"));
            _chemin->addWidget(separateur);
        }
        const bool dernier = n == nombre - 1;
        if (rang < 0 || dernier) {
            auto* etiquette = new QLabel(libelle, this);
            etiquette->setTextFormat(Qt::PlainText);
            etiquette->setObjectName(dernier ? QStringLiteral("MaillonCourant") : QStringLiteral("MaillonRepere"));
            _chemin->addWidget(etiquette);
            continue;
        }
        auto* lien = new QPushButton(libelle, this);
        lien->setObjectName(QStringLiteral("MaillonAriane"));
        lien->setCursor(Qt::PointingHandCursor);
        // A plain copy, because a structured binding cannot be captured by a lambda before C++20.
        const int cible = rang;
        connect(lien, &QPushButton::clicked, this, [this, cible] { Q_EMIT aller(cible); });
        _chemin->addWidget(lien);
    }
}

// Reads the path back from the widgets on show, skipping the separators and joining the labels
// with its own.
QString FilAriane::texte() const {
    QStringList morceaux;
    for (int i = 0; i < _chemin->count(); ++i) {
        QWidget* w = _chemin->itemAt(i)->widget();
        if (!w || w->objectName() == QStringLiteral("SeparateurAriane")) continue;
        if (auto* etiquette = qobject_cast<QLabel*>(w))
            morceaux.append(etiquette->text());
        else if (auto* bouton = qobject_cast<QPushButton*>(w))
            morceaux.append(bouton->text());
    }
    return morceaux.join(QStringLiteral(" › "));
}

// ---- PileDesEcrans -------------------------------------------------------------------------

PileDesEcrans::PileDesEcrans(QWidget* parent) : QStackedWidget(parent) {
    connect(this, &QStackedWidget::currentChanged, this, &PileDesEcrans::_placer);
}

// The button becomes a child of the stack without being added as one of its pages, so it stays on
// show whichever page is current. Reparenting hides a widget, hence the explicit show.
void PileDesEcrans::poser_flottant(QWidget* bouton) {
    bouton->setParent(this);
    bouton->show();
    flottant = bouton;
    _placer();
}

void PileDesEcrans::resizeEvent(QResizeEvent* evenement) {
    QStackedWidget::resizeEvent(evenement);
    _placer();
}

void PileDesEcrans::_placer(int) {
    if (!flottant) return;
    // The size is settled first, since the position is counted back from the right and bottom
    // edges: in a stack 1000 wide, a button 140 wide starts at 860 less MARGE.
    flottant->adjustSize();
    flottant->move(width() - flottant->width() - MARGE, height() - flottant->height() - MARGE);
    // Pages are siblings of the button and would otherwise cover it.
    flottant->raise();
    // A page's footer holds its buttons at the bottom right, right where the button floats: on a
    // small screen "Enregistrer" went under it. The footer of the page shown keeps that corner free.
    if (auto* page = qobject_cast<modale::Page*>(currentWidget()); page && page->boutons) {
        const QMargins m = page->boutons->contentsMargins();
        const int droite = MARGE + flottant->width() + 12;
        // The margin only ever grows, so repeated resizes do not add up, and a footer that already
        // leaves more room keeps its own. For a button 140 wide, the right margin becomes at least
        // MARGE + 152.
        if (m.right() < droite) page->boutons->setContentsMargins(m.left(), m.top(), droite, m.bottom());
    }
}

}  // namespace espace
