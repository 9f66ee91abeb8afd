// The look of the workstation as data: the design tokens of the dark and light modes, the
// school's accent, the style sheet built from a theme, and the application style and palette
// that put a theme on screen. Nothing else in the application knows a colour: a screen asks for
// `Theme::actuel().fond_2`, never for a colour literal.
#pragma once

#include <QColor>
#include <QMap>
#include <QProxyStyle>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>
#include <vector>

class QApplication;
class QWidget;

namespace theme {

// Every token of one mode. A theme never changes once built: a changed theme is a new record,
// copied from another with some fields replaced.
struct Theme {
    QString mode;
    QString fond;          // window and page background
    QString fond_2;        // raised surfaces: cards, panels, bars, tables, menus, dialogs
    QString fond_3;        // highlight surface: hover, tooltips, alternate rows, header sections
    QString fond_creux;    // recessed surfaces: context panel, input fields, progress trough
    QString bord;          // borders and separators
    QString bord_faible;   // faint lines under rows, border of a disabled button
    QString texte;         // main text
    QString texte_faible;  // secondary text
    QString texte_tenu;    // muted text: disabled, placeholders, small labels
    QString accent;        // focus, selection, checked boxes, principal button border
    QString accent_doux;   // the accent as an ink, for text and links
    QString accent_fond;   // translucent accent background
    QString ok;
    QString ok_fond;
    QString alerte;
    QString alerte_fond;
    QString erreur;
    QString erreur_fond;
    QStringList teintes;  // categorical tints, used by rank
    // The colour of a card's shadow (light mode only); its opacity is written out of 255.
    QString ombre = QStringLiteral("rgba(0, 0, 0, 18)");
    QString police = QStringLiteral("IBM Plex Sans");
    QString police_titre = QStringLiteral("Space Grotesk");
    QString police_chiffre = QStringLiteral("IBM Plex Mono");
    int ligne = 34;      // minimum height of a table or list row, height of a header section
    int controle = 30;   // minimum height of buttons, fields, combo boxes, panel entries
    int rayon = 7;       // corner radius of buttons, fields, combo boxes, panel entries
    int gouttiere = 16;  // the standard gutter between blocks

    // The applied theme: the one `appliquer` last set, `SOMBRE` until then. The reference stays
    // valid for the life of the process.
    static const Theme& actuel();
    bool est_sombre() const;
    bool operator==(const Theme&) const = default;
};

// Colours of the logotype.
inline const QString VIOLET = QStringLiteral("#6C5CE7");
inline const QString VIOLET_FONCE = QStringLiteral("#5747C4");
inline const QString GRAPHITE = QStringLiteral("#535353");
inline const QString MENTHE = QStringLiteral("#1F8F74");
inline const QString MENTHE_NUIT = QStringLiteral("#3FBFA0");
// The two fixed colours of the palette: highlighted text and the shadow role.
inline const QString BLANC = QStringLiteral("#FFFFFF");
inline const QString NOIR = QStringLiteral("#000000");

// Opacity of the accent background derived from a school's colour.
inline constexpr double OPACITE_FOND = 0.16;

// The families that stand in for a family the system lacks.
extern const QMap<QString, QStringList> REPLIS;

extern const Theme SOMBRE;
extern const Theme CLAIR;

// The modes by name, in their order: "sombre" then "clair".
class Modes {
public:
    using Paire = std::pair<QString, const Theme*>;
    Modes(std::initializer_list<Paire> paires) : paires_(paires) {}
    bool contient(const QString& mode) const;
    // The theme of a mode, nullptr for an unknown name.
    const Theme* trouver(const QString& mode) const;
    QStringList cles() const;
    std::size_t size() const { return paires_.size(); }
    auto begin() const { return paires_.begin(); }
    auto end() const { return paires_.end(); }

private:
    std::vector<Paire> paires_;
};
extern const Modes MODES;

// The theme in a school's colour: accent and soft accent become the colour (trimmed, its case
// kept), the accent background that colour at OPACITE_FOND. A colour that is not "#" and six
// hexadecimal digits gives the theme back unchanged.
Theme avec_accent(const Theme& theme, const QString& couleur);

// The family followed by its fallbacks ("sans-serif" alone for a family REPLIS does not know).
QStringList familles(const QString& police);
// The same as a style sheet's font-family value: names holding a space between double quotes.
QString pile(const QString& police);

// The whole style sheet of the workstation, built from a theme.
QString feuille(const Theme& t);

// A theme colour text as a colour. "#RRGGBB" (or any name Qt reads) goes to Qt's reader;
// "rgba(r, g, b, a)" gives the truncated components with an opacity read as a fraction of 1
// when it is at most 1 and out of 255 above (so "rgba(0, 0, 0, 18)" is black at 18/255); an rgba
// text without its fourth part is opaque. Surrounding spaces are ignored. Throws ValeurRefusee
// for an rgba text that cannot be read; a name Qt cannot read gives the invalid colour.
QColor couleur(const QString& valeur);

// The application style: Fusion, with every label left in automatic text format made plain text
// when Qt prepares it, tooltips included.
class StyleDuPoste : public QProxyStyle {
    Q_OBJECT
public:
    StyleDuPoste();
    using QProxyStyle::polish;
    void polish(QWidget* objet) override;

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;
};

QStyle* style_du_poste();

// Applies a mode (a key of MODES) and, when given, a school's colour to the whole application:
// installs the style once, sets the palette and the style sheet, and remembers the theme as the
// applied one. Returns the applied theme: the set of MODES itself when no accent applies.
// Throws ValeurRefusee for a mode that is not a key of MODES, before changing anything.
const Theme& appliquer(QApplication& app, const QString& mode = QStringLiteral("sombre"),
                       const QString& accent = QString());

// Registers the packaged faces with Qt (once per process); returns the families it could load.
// A face that cannot be loaded is left to the fallbacks of `familles`.
QStringList charger_polices();

// Makes the packaged resources (icons, fonts) reachable under ":/" (once per process).
void charger_ressources();

}  // namespace theme
