// The widget kit: the composite widgets every screen uses and no screen builds by hand. No
// colour is written here: every colour is a token of the applied theme.
#pragma once

#include "ui/theme.h"

#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QPainter;
class QPushButton;
class QLayout;

namespace widgets {

// The one reader of theme colour texts ("#RRGGBB" and "rgba(...)").
using theme::couleur;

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
    explicit Pastille(const QString& texte = QString(), const QString& ton = QStringLiteral("neutre"), bool point = true,
                      QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // Read at every paint: a change shows at the next repaint.
    QString ton;
    bool point;

protected:
    void paintEvent(QPaintEvent* evenement) override;
};

// --- Context menu (the part the cards need) ---

class MenuContextuel : public QMenu {
    Q_OBJECT
public:
    explicit MenuContextuel(QWidget* parent);
    // An entry showing `libelle` as written (no mnemonic) that calls `fonction` when chosen.
    QAction* geste(const QString& libelle, std::function<void()> fonction);
    // A separator, unless the menu is empty or already ends with one.
    void separer();
    // Pops the menu up at a global position and returns at once; shows nothing offscreen.
    void ouvrir(const QPoint& position);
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

    // Fits the figure to the current width of its label, from TAILLE_MAX down to TAILLE_MIN.
    void ajuster_le_chiffre();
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

// The state band under a header or at the top of the window: one message, one tone, at most
// one action; built once by its host and rewritten with `poser`, hidden while it says nothing.
class Bandeau : public QFrame {
    Q_OBJECT
public:
    static constexpr int HAUTEUR = 38;

    explicit Bandeau(const QString& texte = QString(), const QString& ton = QStringLiteral("alerte"),
                     const QString& action = QString(), QWidget* parent = nullptr);

    // Writes the message in the tone's colours; an empty text hides the band.
    void poser(const QString& texte, const QString& ton = QStringLiteral("alerte"));
    // The whole message last given to `poser`.
    QString texte() const { return texte_complet_; }
    // The tone last used to colour the band.
    QString ton;

Q_SIGNALS:
    // The user clicked the action.
    void declenche();

private:
    QString texte_complet_;
    QLabel* texte_;
    QPushButton* bouton_;
};

}  // namespace widgets
