// The widget kit: the composite widgets every screen uses and no screen builds by hand. No
// colour is written here: every colour is a token of the applied theme.
#pragma once

#include "ui/kit/theme.h"

#include <QButtonGroup>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QList>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QVariantMap>
#include <QWidget>
#include <QWidgetAction>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QFontMetrics;
class QPainter;
class QPushButton;
class QLayout;
class QLayoutItem;
class QTableView;
class QAbstractItemView;

namespace widgets {

// A theme colour token as a colour: "rgba(r, g, b, a)" (components truncated, an opacity of at
// most 1 read as a fraction, above 1 as out of 255, opaque without one) or any colour text Qt
// reads ("#RRGGBB"). Never fails: an unreadable token gives black at 18 out of 255.
QColor couleur(const QString& jeton);

// The tones of the kit: how a state reads, never a colour.
inline const QStringList TONS = {QStringLiteral("ok"), QStringLiteral("alerte"), QStringLiteral("erreur"),
                                 QStringLiteral("neutre"), QStringLiteral("accent")};

// Geometry of a status pill, in logical pixels.
inline constexpr int HAUTEUR_PASTILLE = 22;
inline constexpr int MARGE_PASTILLE = 9;
inline constexpr int POINT = 5;
inline constexpr int ECART_POINT = 11;
inline constexpr int JEU_PASTILLE = 4;

// The icon of a figure card chosen from the words of its label, first matching row first.
struct IconeDeCarte {
    QStringList mots;
    QString icone;
};
extern const std::vector<IconeDeCarte> ICONES_DES_CARTES;
inline const QString ICONE_PAR_DEFAUT = QStringLiteral("bar-chart");

// How key names are written in the right-click menus, the palette and the shortcut help.
extern const std::vector<std::pair<QString, QString>> NOMS_DES_TOUCHES;

// The ink and the background of a tone, as theme colour texts; any name the kit does not list
// reads as neutral.
std::pair<QString, QString> couleurs_du_ton(const QString& ton);

// The one road to a formatted label: sets rich text and replaces every {name} field of the
// program's template by its value escaped for HTML ({{ and }} stand for single braces). Throws
// ValeurRefusee for a field without a value or a lone brace.
QLabel* texte_riche(QLabel* etiquette, const QString& gabarit, const QVariantMap& valeurs = {});

// Removes every item of a layout and schedules its widgets for deletion, those of nested layouts
// included (nested layouts are emptied, then released).
void vider_disposition(QLayout* disposition);

// --- Status pill ---

QFont police_pastille(const QFont& base);
int largeur_pastille(const QString& texte, const QFont& police, bool point = true);
// The one painter of pills: the capsule in the tone's background, the dot and the text in its
// ink. The painter's state is as the caller left it afterwards.
void peindre_pastille(QPainter& peintre, const QRectF& cadre, const QString& texte, const QString& ton,
                      const QFont& police, bool point = true);

class Pastille : public QLabel {
    Q_OBJECT
public:
    explicit Pastille(const QString& texte = QString(), const QString& ton = QStringLiteral("neutre"),
                      bool point = true, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // Read at every paint: a change shows at the next repaint.
    QString ton;
    bool point;

protected:
    void paintEvent(QPaintEvent* evenement) override;
};

// --- Context menu ---

class LigneDanger;

// The one right-click menu of the application. Each entry shows its label as given (an "&" is
// an ampersand, never a mnemonic) and, at its right, the key of its command as it reads on this
// system; the erasing entry comes last, after a separator, drawn in red. A separator never comes
// first nor follows another. Every action it creates carries the label as given in the property
// "libelle"; the erasing one also carries "danger" = true.
class MenuContextuel : public QMenu {
    Q_OBJECT
public:
    explicit MenuContextuel(QWidget* parent = nullptr);
    // An ordinary entry: `touche` (a key text already readable) wins over the key of `commande`;
    // `fonction` is called without argument when the entry is chosen.
    QAction* geste(const QString& libelle, std::function<void()> fonction = {}, const QString& commande = QString(),
                   bool actif = true, const QString& touche = QString());
    // The erasing entry, after a separator, with the key of `commande`; to be added last.
    QWidgetAction* danger(const QString& libelle, std::function<void()> fonction = {},
                          const QString& commande = QString(), bool actif = true);
    // A sub-menu appended here, for the caller to fill.
    MenuContextuel* sous_menu(const QString& titre);
    // A separator, unless the menu is empty or already ends with one.
    void separer();
    // The labels of the entries in order, separators left out (a sub-menu by its title only).
    QStringList libelles() const;
    // The first entry whose label begins with `debut` (case-sensitive), nullptr when none does.
    QAction* entree(const QString& debut) const;
    // Pops the menu up at a global position and returns at once; shows nothing offscreen.
    void ouvrir(const QPoint& position);
};

// The red line of the erasing entry: the margins of an ordinary entry, the pale error background
// under the pointer, the label and the key in the error colour. A mouse release over it closes
// the menu, then triggers the action, when the action is enabled.
class LigneDanger : public QFrame {
    Q_OBJECT
public:
    LigneDanger(QWidgetAction* action, QMenu* menu, const QString& libelle, const QString& touche);

protected:
    void mouseReleaseEvent(QMouseEvent* evenement) override;

private:
    QPointer<QWidgetAction> action_;
    QPointer<QMenu> menu_;
};

// Puts a text on the clipboard.
void copier(const QString& texte);

// What a figure card needs of the workspace it sits in: the codes of the screens it can open,
// and opening one of them.
class Navigation {
public:
    virtual ~Navigation() = default;
    virtual void aller_a(const QString& code) = 0;
    virtual QStringList codes_des_ecrans() const = 0;
};

// --- Card and pictogram ---

class Carte : public QFrame {
    Q_OBJECT
public:
    explicit Carte(const QString& titre = QString(), QWidget* parent = nullptr);
    void ajouter(QWidget* widget);
    // A row of widgets, added as a child layout of the body (never wrapped in a widget).
    void ajouter_rangee(QLayout* rangee);

    // The title's label, null when the card has no title.
    QLabel* etiquette_titre = nullptr;
    QVBoxLayout* corps;
};

// The icon that stands for a label: the first row of ICONES_DES_CARTES one of whose words occurs
// in the lower-cased label, else ICONE_PAR_DEFAUT.
QString icone_du_libelle(const QString& libelle);

class Pictogramme : public QWidget {
    Q_OBJECT
public:
    static constexpr int COTE = 32;
    static constexpr int DESSIN = 18;

    explicit Pictogramme(const QString& nom, const QString& ton = QStringLiteral("accent"), QWidget* parent = nullptr);

    QString nom;
    QString ton;    // "ok", "alerte", "erreur" or "accent"
    QPixmap image;  // the tinted glyph, null when the icon could not be drawn

protected:
    void paintEvent(QPaintEvent* evenement) override;
};

// --- Figure card ---

class CarteChiffre : public Carte {
    Q_OBJECT
public:
    static constexpr int LARGEUR_MINIMALE = 168;
    static constexpr int TAILLE_MAX = 30;
    static constexpr int TAILLE_MIN = 18;

    CarteChiffre(const QString& etiquette, const QString& valeur, const QString& unite = QString(),
                 const QString& precision = QString(), const QString& ton = QString(), const QString& icone = QString(),
                 QWidget* parent = nullptr);

    // Fits the figure to the current width of its label, from TAILLE_MAX down to TAILLE_MIN; a
    // figure still too wide at TAILLE_MIN wraps on whole lines, never cut.
    void ajuster_le_chiffre();
    // The lines the figure is drawn on: one, its whole text, while it fits its label's width;
    // else its words, each line at most that width (a number breaks between its digit groups only
    // when no other break is enough).
    QStringList lignes_du_chiffre() const;
    // Colours the figure in the ink of `ton` from now on, through every later fit; an empty or
    // unknown tone gives the figure the sheet's colour back.
    void teinter(const QString& ton);
    // The card's context menu, built and not shown.
    MenuContextuel* menu_contextuel();
    // The pixel size last applied to the figure.
    int taille() const { return taille_; }

    QLabel* etiquette;
    Pictogramme* pictogramme;
    QLabel* valeur;
    QLabel* precision;

protected:
    void contextMenuEvent(QContextMenuEvent* evenement) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void poser_taille(int taille);

    QString couleur_;  // ink of the tone, empty when the figure keeps the sheet's colour
    int taille_ = 0;
    QString ajuste_;  // the figure's text the last fit measured
};

// --- Card grid ---

// The number of columns (at least 1) of the fewest rows, balanced, whose columns fit `largeur`.
int colonnes_de_cartes(const QList<int>& minimums, int largeur, int ecart);

class GrilleDeCartes : public QWidget {
    Q_OBJECT
public:
    static constexpr int ECART = 18;
    static constexpr int LARGEUR_CARTE = CarteChiffre::LARGEUR_MINIMALE;

    explicit GrilleDeCartes(QWidget* parent = nullptr);

    // Replaces the cards (the old ones are deleted before any new one shows) and lays them.
    void poser(const QList<QWidget*>& cartes);
    int nombre() const { return static_cast<int>(cartes.size()); }
    QList<int> minimums() const;
    int largeur_minimale() const;
    QSize minimumSizeHint() const override;

    QGridLayout* grille;
    QList<QWidget*> cartes;
    int colonnes = 0;

protected:
    void resizeEvent(QResizeEvent* evenement) override;

private:
    void disposer();
};

// ===== Frame of a screen: elided label, header, banner, read-only field, status bar, rail =====

// The key sequence `portable` ("Ctrl+Shift+S") as it reads on this system: the native symbols on
// macOS, elsewhere the French key names of NOMS_DES_TOUCHES ("Ctrl+Maj+S"); empty for empty.
QString texte_de_touche(const QString& portable);
// The readable first key of a command of the shortcut table; empty when it has none.
QString touche_de(const QString& commande);

// A text cut to `largeur` pixels as a title gives way: after its last whole word that fits, then
// "…"; inside its first word only when no whole word fits.
QString coupee_entre_les_mots(const QString& texte, const QFontMetrics& mesure, int largeur);

// A label that gives way to the window: when space is short its text is drawn cut with "…" at
// the right end (after a whole word when asked), and only then its tooltip carries the whole
// text. `text()` stays whole.
class EtiquetteElidee : public QLabel {
    Q_OBJECT
public:
    explicit EtiquetteElidee(const QString& texte = QString(), QWidget* parent = nullptr);

    // As narrow as a lone "…", or as the whole text up to the floor given to `garder_au_moins`.
    QSize minimumSizeHint() const override;
    // Keeps at least `largeur` pixels of the text (less when the whole text is narrower) before
    // its neighbours give way: a screen's title beside the header's selectors and actions.
    void garder_au_moins(int largeur);
    // Sets the text as a label does, then the tooltip.
    void setText(const QString& texte);
    // Whether the whole text is wider than the contents rectangle.
    bool coupe() const;
    // Cut after the last whole word that fits rather than inside a word (a title, a subtitle).
    void couper_entre_les_mots(bool oui) {
        entre_les_mots_ = oui;
        update();
    }

protected:
    void resizeEvent(QResizeEvent* evenement) override;
    void paintEvent(QPaintEvent* evenement) override;

private:
    void infobulle();
    int plancher_ = 0;
    bool entre_les_mots_ = false;
};

// The header of every screen: the title, the subtitle under it (hidden while empty), then the
// tools and the actions at the right. It never asks for its width.
class EnTetePage : public QFrame {
    Q_OBJECT
public:
    static constexpr int HAUTEUR = 68;

    explicit EnTetePage(const QString& titre, const QString& sous_titre = QString(), QWidget* parent = nullptr);

    // Sets the subtitle; shows it when the text is not empty, hides it when it is.
    void preciser(const QString& texte);
    // Places a tool right after the title column, left of the tools placed before it; a widget
    // placed in another header leaves that one.
    void outil(QWidget* widget);
    // Appends an action button after every tool and action. `raccourci` is a command of the
    // shortcut table or a key sequence in portable notation: its readable key goes in the
    // tooltip and the command in the property "commande"; `role` goes in the property "role".
    QPushButton* action(const QString& texte, const QString& role = QString(), const QString& raccourci = QString(),
                        const QIcon& icone = QIcon());

    // The row of the header: the title column, then the tools, then the actions.
    QHBoxLayout* rangee() const { return actions_; }

    EtiquetteElidee* titre;
    EtiquetteElidee* sous_titre;

private:
    // An action squeezed below its width shows its whole text in its tooltip.
    bool eventFilter(QObject* objet, QEvent* evenement) override;

    QHBoxLayout* actions_;
    int rang_outils_;
};

// The state band under a header or a dialog title: one message, one tone, at most one action;
// built once by its host and rewritten with `poser`, hidden while it says nothing. Its colours
// change only when the tone name changes.
class Bandeau : public QFrame {
    Q_OBJECT
public:
    static constexpr int HAUTEUR = 38;

    explicit Bandeau(const QString& texte = QString(), const QString& ton = QStringLiteral("alerte"),
                     const QString& action = QString(), QWidget* parent = nullptr);

    // Writes the message, colours the band when the tone changed ("info" reads as "accent"),
    // hides the band for an empty text.
    void poser(const QString& texte, const QString& ton = QStringLiteral("alerte"));
    // The whole message last given to `poser`, never the cut display.
    QString texte() const { return texte_->text(); }
    // Writes the message with a gesture offered beside it (« Voir le reçu »): its button, labelled
    // `action`, runs `geste`; the next message takes the offer away.
    void proposer(const QString& texte, const QString& ton, const QString& action, std::function<void()> geste);

    EtiquetteElidee* message() const { return texte_; }
    QPushButton* bouton() const { return bouton_; }

    // The tone name last used to colour the band; empty until the first colouring.
    QString ton;

Q_SIGNALS:
    // The user clicked the action.
    void declenche();

private:
    EtiquetteElidee* texte_;
    QPushButton* bouton_;
    // The gesture `proposer` offers, none otherwise.
    std::function<void()> geste_;
};

// A value shown to be read, not changed: its label, a "lecture seule" mark, and the value
// (selectable with the mouse, plain text), in the figures' font for a figure or a code.
class ChampLu : public QWidget {
    Q_OBJECT
public:
    ChampLu(const QString& etiquette, const QString& valeur, bool chiffre = false, QWidget* parent = nullptr);

    QLabel* etiquette;
    QLabel* marque;
    // The value; a host may change its text later.
    QLabel* valeur;
};

// The bar along the bottom of the workspace: the link on the left, the context in the middle
// (or a short announcement in its place), the write queue and the version on the right.
class BarreEtat : public QFrame {
    Q_OBJECT
public:
    static constexpr int HAUTEUR = 28;
    static constexpr int DUREE_ANNONCE_MS = 4000;

    // How an announcement's delay is armed: calls `fin` after `duree_ms`, unless the bar is gone.
    using Minuterie = std::function<void(int duree_ms, std::function<void()> fin)>;

    explicit BarreEtat(const QString& version = QString(), QWidget* parent = nullptr);

    // "● " and `texte`, in the ink of the state: "en-ligne" ok, "hors-ligne" alerte, else erreur.
    // While the local copy is incomplete, an online link that begins "En ligne" says
    // COPIE_INCOMPLETE in its place, in the alert ink.
    void liaison(const QString& etat, const QString& texte);
    // Whether every resource of the first download is in the mirror; redraws the link.
    void copie_incomplete(bool incomplete);
    bool copie_incomplete() const { return incomplete_; }
    static inline const QString COPIE_INCOMPLETE = QStringLiteral("Copie locale incomplète");
    // The context, shown at once (ending an announcement on show).
    void contexte(const QString& texte);
    // `texte` in place of the context for `duree_ms`, after which the context comes back when the
    // announcement is still the one shown.
    void annoncer(const QString& texte, int duree_ms = DUREE_ANNONCE_MS);
    // The counts of waiting and refused writes.
    void file(int en_attente, int refusees = 0);
    // The link, the context and the queue, the empty ones left out, joined by " · ".
    QString texte() const;

    // Replaces the timer of the announcements (tests); an empty one puts the real timer back.
    void poser_la_minuterie(Minuterie minuterie);

    QLabel* zone_liaison() const { return liaison_; }
    QLabel* zone_contexte() const { return contexte_; }
    QLabel* zone_file() const { return file_; }
    QLabel* zone_version() const { return version_; }

Q_SIGNALS:
    // A click on the count of refused writes: the person asks to see them.
    void refus_demandes();

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    int refusees_ = 0;
    QLabel* liaison_;
    QLabel* contexte_;
    QLabel* file_;
    QLabel* version_;
    std::optional<QString> contexte_garde_;
    Minuterie minuterie_;
    bool incomplete_ = false;
    QString etat_;
    QString texte_liaison_;
};

// The first level of navigation: a column of icon buttons along the left edge, entries at the
// top and bottom, tool buttons, and the accent stroke of the active entry painted by the rail.
class Rail : public QFrame {
    Q_OBJECT
public:
    static constexpr int LARGEUR = 56;

    explicit Rail(QWidget* parent = nullptr);

    // An entry keyed `cle` (tooltip: `infobulle`, else the key); the first one starts checked.
    QPushButton* entree(const QString& cle, const QIcon& icone = QIcon(), const QString& infobulle = QString(),
                        bool bas = false);
    // Takes the entry of `cle` away; an unknown key changes nothing. An entry made afterwards takes
    // its place among the entries, above the tools.
    void retirer(const QString& cle);
    // A tool button: never checked, no key, none of the rail's signals.
    QPushButton* outil(const QIcon& icone, const QString& infobulle, bool bas = true);
    // Marks the entry of `cle` active, emitting nothing; an unknown key changes nothing.
    void choisir(const QString& cle);
    QStringList cles() const;
    QPushButton* bouton(const QString& cle) const;
    // The key of the checked entry, empty when none is.
    QString active() const;
    // A thin line at the current end of the rail.
    void separateur();
    // Where the accent stroke is painted, in the rail's coordinates; empty without an active entry.
    std::optional<QRectF> trait() const;

Q_SIGNALS:
    // The user clicked the entry `cle`.
    void change(const QString& cle);
    // The user right-clicked the entry `cle`, at `position` in global coordinates.
    void menu_demande(const QString& cle, const QPoint& position);

protected:
    void paintEvent(QPaintEvent* evenement) override;

private:
    QPushButton* fabriquer(const QIcon& icone, const QString& infobulle, bool bas);

    QVBoxLayout* v_;
    QButtonGroup* groupe_;
    QList<std::pair<QString, QPushButton*>> boutons_;
    // The entries placed at the bottom, under the stretch, before the tools.
    QList<QPushButton*> bas_;
    bool ressort_pose_ = false;
};

// ===== Table gestures: selection, copy, keyboard and right-click =====
//
// Every table of the workstation chooses, copies and answers the keys in the same way. Rows and
// columns are the model's numbers: a moved section keeps its number, and the copy follows it.

// The chosen rows: the rows of the selected cells the view shows (a cell in a hidden row or
// column does not count), ascending, each once.
QList<int> lignes_choisies(const QTableView* tableau);

// What a right click does to the selection, at `position` in the viewport's coordinates: a row
// outside the selection becomes the whole selection; a row of the selection keeps it (only the
// current cell moves). Returns the touched (row, column), (-1, -1) off the cells, where nothing
// changes.
std::pair<int, int> choisir_sous_la_souris(QTableView* tableau, const QPoint& position);

// The columns the view does not hide, in ascending order.
QList<int> colonnes_visibles(const QTableView* tableau);

// Rows as text a spreadsheet pastes: one line per row (line feeds between, none after the last),
// visible columns only, separated by tabs; every run of white space inside a cell becomes one
// space. `rangs` in the order given (twice gives two lines), the chosen rows when absent; with
// `entetes`, a first line of column titles without their leading filter marks.
QString tsv(const QTableView* tableau, const std::optional<QList<int>>& rangs = std::nullopt, bool entetes = false);

// The copy trio of a right-click menu, after a separator: the touched cell (when it holds text
// and `colonne` >= 0), the touched row or the chosen rows, and the same with the column titles.
// Nothing at all when `rang` is negative.
void ajouter_la_copie(MenuContextuel* menu, QTableView* tableau, int rang, int colonne);

// A table of rows reached by the keyboard (Tab, Shift+Tab, a shortcut) with no row chosen chooses
// its current row, or its first shown row when it has none: the row it is on is seen, and ↓, ↑ and
// Return act from it. Applied once per table (again does nothing); `clavier_du_tableau` applies it.
void ligne_au_clavier(QAbstractItemView* vue);
// The same choice, made now: nothing when a row is already chosen or the table has none.
void choisir_la_ligne_courante(QAbstractItemView* vue);

// The keyboard of a table, bound on the table itself (it acts only while the table has the
// focus): Enter and the keypad's Enter call `ouvrir` when a row is chosen, the copy key copies
// the chosen rows, and with `menu`: the right click, the menu key and Shift+F10 call `menu` with
// a point in the viewport's coordinates. Applied once, right after the table is built.
void clavier_du_tableau(QTableView* tableau, std::function<void()> ouvrir = {},
                        std::function<void(const QPoint&)> menu = {});

// The keyboard and right-click menu of a table one only reads: Enter follows the first chosen
// row, the menu offers "Ouvrir" (when `suivre` is given and `mene` accepts the row), the record's
// own `gestes`, then the copy trio. `mene` absent accepts every row.
void tableau_de_lecture(QTableView* tableau, std::function<void(int)> suivre = {}, std::function<bool(int)> mene = {},
                        std::function<void(MenuContextuel*, int)> gestes = {});

// The menu built by the last right click on a read-only table (shown or not: a click outside the
// rows leaves an empty one here), until the next right click; nullptr before the first.
MenuContextuel* dernier_menu(const QTableView* tableau);

// ===== Flow layout and list toolbar =====

// Places its items left to right and wraps them onto new lines, each line flush right, every
// item at its preferred size; hidden widgets take no room. It has a height for each width and
// asks for no more width than its widest item.
class DispositionFluide : public QLayout {
public:
    explicit DispositionFluide(QWidget* parent = nullptr, int espacement = 8);
    ~DispositionFluide() override;

    void addItem(QLayoutItem* element) override;
    int count() const override;
    QLayoutItem* itemAt(int rang) const override;
    QLayoutItem* takeAt(int rang) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int largeur) const override;
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

    // The gap between neighbours of a line and between lines.
    int espacement() const { return espacement_; }
    // Lines are placed against the right edge, unless `setAlignment(Qt::AlignLeft)` was asked.

private:
    // Breaks the visible items into lines and, unless `essai`, places them; the total height.
    int ranger(const QRect& rect, bool essai) const;

    QList<QLayoutItem*> elements_;
    int espacement_;
};

// The toolbar of a list screen, used like a horizontal box: what is added before `addStretch`
// goes to the left part, what is added after it into the right part, which flows onto further
// right-aligned lines when space runs out, so the bar grows in height instead of in width.
class BarreOutils : public QWidget {
public:
    explicit BarreOutils(QWidget* parent = nullptr);

    // Spacing of the left part only.
    void setSpacing(int espacement);
    // From now on, widgets go to the right part; the factor is ignored.
    void addStretch(int facteur = 1);
    // To the left part, or to the right part after `addStretch`; the factor is ignored.
    void addWidget(QWidget* widget, int etirement = 0);

    QHBoxLayout* gauche() const { return gauche_; }
    DispositionFluide* flux() const { return flux_; }
    // The inner widget holding the right part.
    QWidget* droite;
    // The bar's own row: the left part, then `droite`.
    QHBoxLayout* rangee;

private:
    QHBoxLayout* gauche_;
    DispositionFluide* flux_;
    bool a_droite_ = false;
};

}  // namespace widgets
