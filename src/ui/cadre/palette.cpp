/*
 * Turns the text typed in one field into a flat list of rows and acts on the row chosen. Each
 * change of the field goes through `chercher`, which splits off a prefix, gathers sections of
 * commands and school rows, and writes them to the list widget and to `_lignes` in step, so that a
 * row number indexes both. `valider` reads `_lignes` at the current row to decide which signal to
 * emit, while the delegate paints from the item roles alone. Keys arrive by an event filter on the
 * field and, between the showing of the window and its activation, by a second one on the whole
 * application.
 */
#include "ui/cadre/palette.h"
#include "socle/litteral.h"

#include "socle/raccourcis.h"
#include "socle/texte.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::recherche {

namespace {

using litteral::u;

const QString SOUS_TITRE =
    u("Un élève, un parent, une classe, un reçu, un compte — ou une commande. «\u00a0>\u00a0» les commandes seules, "
      "«\u00a0@\u00a0» les écoles, «\u00a0#\u00a0» les classes.");
// Taken when the constructor gets a null mirror: school searches then return nothing and only
// commands can be listed.
const QString SOUS_TITRE_SANS_MIROIR =
    u("Les commandes du poste. La recherche dans l'école viendra avec ses données, à la première synchronisation.");

// The keys the palette acts on itself: choose, act, close.
const QList<int> ACTIVES = {Qt::Key_Return, Qt::Key_Enter,  Qt::Key_Escape,  Qt::Key_Up,
                            Qt::Key_Down,   Qt::Key_PageUp, Qt::Key_PageDown};

// The kind text of a command row: its detail, else its kind unless its label begins with it.
QString genre_de(const commandes::Commande& c) {
    if (!c.detail.isEmpty()) return c.detail;
    // A command of kind "École" labelled "École du Lac" gets no kind text, so the row does not say
    // the word twice.
    if (c.libelle.startsWith(c.genre)) return QString();
    return c.genre;
}

// A class "6e A" of level "Sixième" reads "6e A  —  Classe · Sixième". The kind is part of the
// text here: result rows carry no ROLE_GENRE, so the painter leaves them the full width.
QString ligne_de(const ::recherche::Resultat& r) {
    QString t = r.titre + u("  —  ") + r.genre;
    if (!r.sous_titre.isEmpty()) t += u(" · ") + r.sous_titre;
    return t;
}

}  // namespace

// ---- The row painter --------------------------------------------------------------------------

QSize PeintreDePalette::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Only the height is imposed, 26 for a title and 32 for the rest; the width stays the style's.
    const QSize taille = QStyledItemDelegate::sizeHint(option, index);
    const bool titre = index.data(ROLE_GENRE).toString() == SECTION;
    return {taille.width(), titre ? HAUTEUR_TITRE : HAUTEUR_LIGNE};
}

void PeintreDePalette::paint(QPainter* peintre, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const theme::Theme& t = theme::Theme::actuel();
    const QString genre = index.data(ROLE_GENRE).toString();
    // A title is drawn entirely here and returns before the style is called, so it gets no
    // selection or hover background.
    if (genre == SECTION) {
        peintre->save();
        QFont police = option.font;
        const qreal points = police.pointSizeF();
        // A 12 point font gives 10.5. A font set in pixels reports -1 point, and the floor of 7
        // keeps the size valid in that case too.
        police.setPointSizeF(std::max(points - 1.5, 7.0));
        police.setLetterSpacing(QFont::PercentageSpacing, 108);
        police.setBold(true);
        peintre->setFont(police);
        peintre->setPen(QColor(t.texte_faible));
        peintre->drawText(option.rect.adjusted(10, 6, -10, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(Qt::DisplayRole).toString().toUpper());
        peintre->restore();
        return;
    }
    const QString droite = PeintreDePalette::droite(index);
    const int largeur = droite.isEmpty() ? 0 : option.fontMetrics.horizontalAdvance(droite) + 24;
    QStyleOptionViewItem vue(option);
    initStyleOption(&vue, index);
    // The text is cut before the style draws it, so it cannot run under the right-hand text. In a
    // row 580 wide whose right text measures 100, `largeur` is 124 and 580 - 124 - 24 leaves 432
    // for the label; the floor of 40 keeps a width in a very narrow row.
    vue.text = vue.fontMetrics.elidedText(vue.text, Qt::ElideRight, std::max(option.rect.width() - largeur - 24, 40));
    QStyle* style = vue.widget ? vue.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &vue, peintre, vue.widget);
    if (droite.isEmpty()) return;
    peintre->save();
    const bool choisie = option.state & QStyle::State_Selected;
    peintre->setPen(QColor(choisie ? t.texte : t.texte_faible));
    // QRect::right() is left + width - 1, hence the + 1. With a row from 0 to 579 and `largeur`
    // 124, the zone starts at 456 and is 112 wide: a text of 100 keeps 12 pixels free on both
    // sides.
    const QRect zone(option.rect.right() - largeur + 1, option.rect.top(), largeur - 12, option.rect.height());
    peintre->drawText(zone, Qt::AlignRight | Qt::AlignVCenter, droite);
    peintre->restore();
}

QString PeintreDePalette::droite(const QModelIndex& index) {
    QStringList morceaux;
    // A section title holds SECTION in the same role as a kind text, so it is filtered out here
    // and a title yields an empty string.
    for (const QString& t : {index.data(ROLE_GENRE).toString(), index.data(ROLE_TOUCHE).toString()})
        if (!t.isEmpty() && t != SECTION) morceaux << t;
    return morceaux.join(QStringLiteral("   "));
}

// ---- The window -------------------------------------------------------------------------------

PaletteRecherche::PaletteRecherche(miroir::Miroir* miroir_, const QString& ecole_, QWidget* parent,
                                   OptionsPalette options_)
    : Dialogue(u("Rechercher ou commander"), miroir_ ? SOUS_TITRE : SOUS_TITRE_SANS_MIROIR, parent, 620),
      miroir(miroir_),
      ecole(ecole_),
      options(std::move(options_)) {
    setObjectName(QStringLiteral("PaletteRecherche"));
    champ = new QLineEdit(this);
    champ->setPlaceholderText(u("Nom, matricule, n° de reçu, ou une commande…"));
    champ->setClearButtonEnabled(true);
    corps->addWidget(champ);

    // A context counts only with a mirror to search and a label to show. Otherwise `contexte`
    // stays empty and both buttons stay null, which `dans_le_contexte` tests before it reads them.
    if (miroir && ::recherche::LIBELLES().contains(options.contexte)) {
        contexte = options.contexte;
        const QString libelle = ::recherche::LIBELLES().value(contexte);
        auto* rangee = new QHBoxLayout;
        rangee->setSpacing(6);
        bouton_ici = new QPushButton(libelle, this);
        bouton_partout = new QPushButton(u("Partout"), this);
        for (QPushButton* b : {bouton_ici, bouton_partout}) {
            b->setCheckable(true);
            b->setAutoExclusive(true);
            // Neither button may take the keyboard or become the dialog's default: typing stays in
            // the field, and Return acts on the current row instead of switching the scope.
            b->setAutoDefault(false);
            b->setProperty("role", QStringLiteral("discret"));
            b->setFocusPolicy(Qt::NoFocus);
            rangee->addWidget(b);
        }
        rangee->addStretch(1);
        // Checked before the connection below, because `toggled` leads to `chercher`, which uses
        // `liste`, and the list is not created yet.
        bouton_ici->setChecked(true);
        // The two buttons exclude each other, so a press on either one that changes the scope
        // toggles this one; connecting both would search twice.
        connect(bouton_ici, &QPushButton::toggled, this, &PaletteRecherche::_sur_portee);
        corps->addLayout(rangee);
        champ->setPlaceholderText(u("Rechercher dans ") + libelle.toLower() + u("…"));
    }

    liste = new QListWidget(this);
    liste->setObjectName(QStringLiteral("ListePalette"));
    liste->setMinimumHeight(320);
    // The view does not take ownership of its delegate; the list as parent is what deletes it.
    liste->setItemDelegate(new PeintreDePalette(liste));
    // Titles and rows differ in height, so the view must ask the delegate for each size.
    liste->setUniformItemSizes(false);
    corps->addWidget(liste, 1);

    auto* indice =
        new QLabel(u("↑ ↓ choisir · Entrée agir · Échap fermer · ") +
                       widgets::texte_de_touche(raccourcis::touche(QStringLiteral("aide"))) + u(" les raccourcis"),
                   this);
    indice->setProperty("role", QStringLiteral("discret"));
    boutons->insertWidget(0, indice);
    QPushButton* fermer = bouton(u("Fermer"));
    // Return typed in the field can also reach the dialog, which would press an auto-default
    // button and close the palette as rejected.
    fermer->setAutoDefault(false);
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);

    connect(champ, &QLineEdit::textChanged, this, &PaletteRecherche::chercher);
    connect(champ, &QLineEdit::returnPressed, this, &PaletteRecherche::valider);
    connect(liste, &QListWidget::itemActivated, this, [this](QListWidgetItem*) { valider(); });
    champ->installEventFilter(this);
    setFocusProxy(champ);
    champ->setFocus();
    // The connections are already made, so a starting text runs the first search through
    // `textChanged`. Setting an empty text on an empty field emits nothing, hence the direct call
    // in the other case.
    if (!options.texte.isEmpty())
        champ->setText(options.texte);
    else
        chercher(QString());
}

bool PaletteRecherche::dans_le_contexte() const { return !contexte.isEmpty() && bouton_ici && bouton_ici->isChecked(); }

// Runs when the scope is switched either way; the text is unchanged, so the field would not
// trigger the new search by itself.
void PaletteRecherche::_sur_portee(bool) { chercher(champ->text()); }

std::vector<Json> PaletteRecherche::_lister(const QString& ressource) const {
    if (!miroir) return {};
    return miroir->lister(ressource, ecole, Json(), QString(), std::nullopt, options.annees.value_or(QStringList()));
}

// Each word must occur somewhere in the folded name and level joined by a space, in whatever
// order. With the words "6e" and "b", a class folded to "6e b" passes and one folded to "5e b"
// does not. Without words, no class is filtered out.
QList<::recherche::Resultat> PaletteRecherche::_classes(const QString& terme) const {
    const QStringList mots = valeurs::mots(texte::plat(terme));
    QList<std::pair<QString, ::recherche::Resultat>> trouvees;
    for (const Json& ligne : _lister(QStringLiteral("classes"))) {
        const QString nom = valeurs::texte_de(ligne, "nom");
        const QString niveau = valeurs::texte_de(ligne, "niveau_nom");
        if (!mots.isEmpty()) {
            const QString plie = texte::plat(nom + QLatin1Char(' ') + niveau);
            bool tous = true;
            for (const QString& m : mots) tous = tous && plie.contains(m);
            if (!tous) continue;
        }
        QStringList details;
        for (const QString& d : {niveau, valeurs::texte_de(ligne, "ecole_nom")})
            if (!d.isEmpty()) details << d;
        trouvees.append({texte::plat(nom), ::recherche::Resultat{.ressource = QStringLiteral("classes"),
                                                                 .genre = QStringLiteral("Classe"),
                                                                 .identifiant = valeurs::texte_de(ligne, "id"),
                                                                 .titre = nom,
                                                                 .sous_titre = details.join(u(" · "))}});
    }
    // Sorted before the cut, so the classes kept are the first by name and not the first read.
    // Being stable, the sort leaves classes of the same folded name in the mirror's order.
    std::stable_sort(trouvees.begin(), trouvees.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<::recherche::Resultat> resultat;
    for (qsizetype i = 0; i < trouvees.size() && i < CLASSES_MAX; ++i) resultat.append(trouvees.at(i).second);
    return resultat;
}

void PaletteRecherche::chercher(const QString& terme) {
    const auto [mode, reste] = commandes::analyser(terme);
    const bool blanc = terme.trimmed().isEmpty();
    // These three restart together: a row left in one and not in the others would make `valider`
    // act on something else than what is shown.
    liste->clear();
    _lignes.clear();
    resultats.clear();

    using Entree = Objet;
    QList<std::pair<QString, QList<Entree>>> sections;
    // A negative `n` means no limit; otherwise the first `n` commands are kept in the order
    // received.
    auto des_commandes = [](const QList<commandes::Commande>& l, qsizetype n = -1) {
        QList<Entree> e;
        for (const commandes::Commande& c : l) {
            if (n >= 0 && e.size() >= n) break;
            e.append(c);
        }
        return e;
    };
    // The filter runs after the search, so rows the account cannot open are dropped without others
    // being fetched in their place.
    auto des_resultats = [this](const QList<::recherche::Resultat>& l) {
        QList<Entree> e;
        for (const ::recherche::Resultat& r : l)
            if (!options.ouvrable || options.ouvrable(r.ressource)) e.append(r);
        return e;
    };
    const ::recherche::Portee portee{.ecole = ecole, .annees = options.annees.value_or(QStringList())};
    auto dans_l_ecole = [&](const QStringList& seules) {
        return miroir ? ::recherche::chercher(*miroir, reste, portee, seules) : QList<::recherche::Resultat>();
    };
    // The context narrows plain words only. A blank field still shows the suggestions and a prefix
    // still searches its own kind, even with the context button checked.
    if (dans_le_contexte() && !blanc && mode.isEmpty()) {
        sections.append({::recherche::LIBELLES().value(contexte), des_resultats(dans_l_ecole({contexte}))});
    } else if (blanc) {
        sections.append({u("Récents"), des_commandes(options.recents)});
        sections.append({u("Commandes fréquentes"), des_commandes(options.frequentes)});
    } else if (mode == QStringLiteral("ecoles")) {
        // Schools are commands of kind "École", not mirror rows, so this search works without a
        // mirror.
        sections.append({u("Écoles"), des_commandes(commandes::filtrer(
                                          commandes::des_genres(options.commandes, {u("École")}), reste))});
    } else if (mode == QStringLiteral("classes")) {
        sections.append({u("Classes"), des_resultats(_classes(reste))});
    } else if (mode == QStringLiteral("commandes")) {
        sections.append({u("Commandes"), des_commandes(commandes::filtrer(options.commandes, reste))});
    } else {
        // Capped at 7 so that a word matching many commands does not push the school's results far
        // down; the ">" search above has no such cap.
        sections.append(
            {u("Commandes"), des_commandes(commandes::filtrer(options.commandes, reste), COMMANDES_EN_TETE)});
        sections.append({u("Dans l'école"), des_resultats(dans_l_ecole({}))});
    }
    // Done before the titles are decided: a word that finds commands and nothing in the school
    // leaves one section, shown without a title. On a blank field a lone "Récents" keeps its
    // title.
    sections.removeIf([](const auto& s) { return s.second.isEmpty(); });
    // Nothing typed and nothing to suggest: the commands themselves, without a title.
    const bool repli = blanc && sections.isEmpty() && !options.commandes.isEmpty();
    if (repli) sections.append({QString(), des_commandes(options.commandes)});
    const bool titres = !repli && (sections.size() > 1 || blanc);
    for (const auto& [titre, entrees] : sections) {
        if (titres) _section(titre);
        for (const Entree& e : entrees) {
            if (const auto* c = std::get_if<commandes::Commande>(&e))
                _commande(*c);
            else if (const auto* r = std::get_if<::recherche::Resultat>(&e))
                _resultat(*r);
        }
    }
    // Words searched that find nothing say so rather than leaving the list blank, after a prefix
    // too (« #1re » with no such class); a prefix alone, « @ » or « # », lists what it lists.
    if (_lignes.isEmpty() && !blanc && (mode.isEmpty() || !reste.trimmed().isEmpty())) _section(AUCUN_RESULTAT);
    // With a title on row 0 this selects row 1. When the only row is the "no result" text nothing
    // becomes current, and Return does nothing.
    _aller(0, 1);
}

// Without item flags the row can be neither selected nor activated. It still takes an entry in
// `_lignes`, which keeps the later row numbers aligned.
void PaletteRecherche::_section(const QString& titre) {
    auto* ligne = new QListWidgetItem(titre, liste);
    ligne->setFlags(Qt::NoItemFlags);
    ligne->setData(ROLE_GENRE, SECTION);
    _lignes.append({SECTION, std::monostate{}});
}

void PaletteRecherche::_commande(const commandes::Commande& c) {
    auto* ligne = new QListWidgetItem(c.libelle, liste);
    ligne->setData(ROLE_GENRE, genre_de(c));
    ligne->setData(ROLE_TOUCHE, widgets::texte_de_touche(c.raccourci));
    _lignes.append({QStringLiteral("commande"), c});
}

void PaletteRecherche::_resultat(const ::recherche::Resultat& r) {
    new QListWidgetItem(ligne_de(r), liste);
    _lignes.append({QStringLiteral("resultat"), r});
    resultats.append(r);
}

// With a title on rows 0 and 2, Down from row 1 starts at 2 and lands on 3; Up from row 1 starts
// at 0, finds no row to choose and leaves the current one as it is.
void PaletteRecherche::_aller(int depart, int pas) {
    for (int rang = depart; rang >= 0 && rang < _lignes.size(); rang += pas) {
        if (_lignes.at(rang).first != SECTION) {
            liste->setCurrentRow(rang);
            return;
        }
    }
}

void PaletteRecherche::valider() {
    const int rang = liste->currentRow();
    if (rang < 0 || rang >= _lignes.size()) return;
    // A copy, since a slot run by the signals or by the closing may rebuild `_lignes`; `c` and `r`
    // point into the copy and stay valid to the end.
    const LigneDePalette ligne = _lignes.at(rang);
    if (const auto* c = std::get_if<commandes::Commande>(&ligne.second)) {
        accept();
        Q_EMIT commande(c->id);
    } else if (const auto* r = std::get_if<::recherche::Resultat>(&ligne.second)) {
        Q_EMIT ouvre(r->ressource, r->identifiant);
        accept();
    }
}

QStringList PaletteRecherche::textes() const {
    QStringList t;
    for (int i = 0; i < liste->count(); ++i) t.append(liste->item(i)->text());
    return t;
}

bool PaletteRecherche::_touche(int touche) {
    const int n = liste->count();
    if (n == 0) return false;
    if (touche == Qt::Key_Down || touche == Qt::Key_Up) {
        const int pas = touche == Qt::Key_Down ? 1 : -1;
        const int depart = liste->currentRow() + pas;
        // There is no wrap-around: at either end the choice stays put, yet the key counts as taken
        // and goes no further.
        if (depart >= 0 && depart < n) _aller(depart, pas);
        return true;
    }
    if (touche == Qt::Key_PageDown || touche == Qt::Key_PageUp) {
        const int pas = touche == Qt::Key_PageDown ? 1 : -1;
        // A page is 8 rows, cut to the list: in 20 rows, Page Down from 15 aims at 23 and gets 19.
        _aller(std::clamp(liste->currentRow() + 8 * pas, 0, n - 1), pas);
        return true;
    }
    return false;
}

void PaletteRecherche::keyPressEvent(QKeyEvent* evenement) {
    if (_touche(evenement->key())) {
        evenement->accept();
        return;
    }
    Dialogue::keyPressEvent(evenement);
}

void PaletteRecherche::showEvent(QShowEvent* evenement) {
    Dialogue::showEvent(evenement);
    champ->setFocus(Qt::PopupFocusReason);
    // Until the window manager hands the keyboard to the palette's window, what is typed still
    // reaches the window behind it: it is carried to the field, so that no letter is lost.
    if (!isActiveWindow() && !relais_) {
        // The flag keeps the application-wide filter from being installed again if the window is
        // shown while the relay already runs.
        relais_ = true;
        qApp->installEventFilter(this);
    }
}

// The relay must not outlive the display: a hidden palette would go on taking the keys typed in
// the workspace.
void PaletteRecherche::hideEvent(QHideEvent* evenement) {
    arreter_le_relais();
    Dialogue::hideEvent(evenement);
}

// Both the activation and the hiding of the window call this, so a second call must do nothing.
void PaletteRecherche::arreter_le_relais() {
    if (!relais_) return;
    relais_ = false;
    qApp->removeEventFilter(this);
}

// Serves both installations, the field's and the application's. An event for the field can meet it
// twice during the relay, but returning true the first time ends the delivery, so an arrow moves
// the choice once.
bool PaletteRecherche::eventFilter(QObject* objet, QEvent* evenement) {
    if (relais_) {
        if (isActiveWindow() || (evenement->type() == QEvent::WindowActivate && objet == this)) {
            arreter_le_relais();
        } else if ((evenement->type() == QEvent::KeyPress || evenement->type() == QEvent::KeyRelease) &&
                   objet->isWidgetType() && objet != champ && !isAncestorOf(static_cast<QWidget*>(objet))) {
            // The cast is sound because the event type was tested above. The copy sent to the
            // field comes back through this filter with `objet` equal to `champ`, so it is not
            // relayed again and its arrows still move the choice. Returning true keeps the
            // original from the window behind.
            auto* touche = static_cast<QKeyEvent*>(evenement);
            QKeyEvent copie(touche->type(), touche->key(), touche->modifiers(), touche->text(), touche->isAutoRepeat(),
                            static_cast<ushort>(touche->count()));
            QCoreApplication::sendEvent(champ, &copie);
            return true;
        }
    }
    if (objet == champ && evenement->type() == QEvent::ShortcutOverride &&
        ACTIVES.contains(static_cast<QKeyEvent*>(evenement)->key()) &&
        (static_cast<QKeyEvent*>(evenement)->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // The palette's own keys typed in its field are the palette's, never a shortcut of the
        // window behind it (a list's Return, the workspace's Escape) while that window still has
        // the keyboard.
        evenement->accept();
        return true;
    }
    // Return is not among the keys `_touche` takes: it goes on to the field, whose `returnPressed`
    // calls `valider`.
    if (objet == champ && evenement->type() == QEvent::KeyPress && _touche(static_cast<QKeyEvent*>(evenement)->key()))
        return true;
    return Dialogue::eventFilter(objet, evenement);
}

}  // namespace ui::recherche
