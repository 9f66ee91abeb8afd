/*
 * Turns a display mode and an optional accent colour into the look of the whole application.
 * appliquer picks one of two constant colour sets, recolours a copy when an accent is given,
 * publishes the result for Theme::actuel, then loads the embedded fonts, the palette and the style
 * sheet, in that order. The same colour strings serve both outputs: feuille writes them into the
 * sheet as they are, and couleur parses them for the palette. A proxy style over Fusion also keeps
 * labels left in the automatic text format from being read as HTML.
 */
#include "ui/kit/theme.h"

#include "socle/erreurs.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QStyleFactory>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>

// The resource file is compiled into a static library: its registration must be called by name,
// from the global namespace.
static void initialiser_ressources_mirevo() { Q_INIT_RESOURCE(mirevo); }

namespace theme {

// Keyed by the wanted family, with the substitutes in order of preference and a generic family
// last. familles puts the key itself in front, so it is not repeated in the lists.
const QMap<QString, QStringList> REPLIS = {
    {QStringLiteral("IBM Plex Sans"),
     {QStringLiteral("Inter"), QStringLiteral("Cantarell"), QStringLiteral("sans-serif")}},
    {QStringLiteral("Space Grotesk"),
     {QStringLiteral("Inter"), QStringLiteral("Cantarell"), QStringLiteral("sans-serif")}},
    {QStringLiteral("IBM Plex Mono"),
     {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"), QStringLiteral("monospace")}},
};

namespace {

// Sets the mode and the colours alone; the fonts and sizes that feuille also reads keep the
// defaults of Theme. A colour is written either as #RRGGBB or as rgba(), the two forms that both
// the style sheet and couleur accept.
Theme sombre() {
    Theme t;
    t.mode = QStringLiteral("sombre");
    t.fond = QStringLiteral("#161826");
    t.fond_2 = QStringLiteral("#232532");
    t.fond_3 = QStringLiteral("#2C2F3F");
    t.fond_creux = QStringLiteral("#1C1E2C");
    t.bord = QStringLiteral("#33364A");
    t.bord_faible = QStringLiteral("#2A2D3C");
    t.texte = QStringLiteral("#E9E9ED");
    t.texte_faible = QStringLiteral("#9A9CAB");
    t.texte_tenu = QStringLiteral("#74768A");
    t.accent = QStringLiteral("#8C7FEF");
    t.accent_doux = QStringLiteral("#B3AAF5");
    // The tint is built on 108, 92, 231, that is #6C5CE7, the same base as in the light mode, and
    // not on this mode's lighter accent #8C7FEF.
    t.accent_fond = QStringLiteral("rgba(108, 92, 231, 0.18)");
    t.ok = QStringLiteral("#4E9070");
    t.ok_fond = QStringLiteral("rgba(78, 144, 112, 0.20)");
    t.alerte = QStringLiteral("#D9A441");
    t.alerte_fond = QStringLiteral("rgba(217, 164, 65, 0.16)");
    t.erreur = QStringLiteral("#E08768");
    t.erreur_fond = QStringLiteral("rgba(180, 71, 43, 0.16)");
    // Both modes list eight hues in the same order (violet, teal, orange, blue, green, pink,
    // yellow, slate), so an index keeps its hue when the mode changes. A hue added or moved here
    // must be added or moved in clair too.
    t.teintes = {QStringLiteral("#8C7FEF"), QStringLiteral("#3FB8B0"), QStringLiteral("#E8955A"),
                 QStringLiteral("#6FA0F5"), QStringLiteral("#5FB98A"), QStringLiteral("#E0709A"),
                 QStringLiteral("#D4B24C"), QStringLiteral("#95A3C4")};
    return t;
}

// The light counterpart of sombre. A colour field set in one must be set in the other, or that
// mode falls back on the default of Theme.
Theme clair() {
    Theme t;
    t.mode = QStringLiteral("clair");
    t.fond = QStringLiteral("#F1F1F3");
    t.fond_2 = QStringLiteral("#FFFFFF");
    t.fond_3 = QStringLiteral("#F7F7F8");
    t.fond_creux = QStringLiteral("#F7F7F8");
    t.bord = QStringLiteral("#E2E2E2");
    t.bord_faible = QStringLiteral("#EFEFF1");
    t.texte = QStringLiteral("#2B2B2B");
    t.texte_faible = QStringLiteral("#6B6B6B");
    t.texte_tenu = QStringLiteral("#8E8E96");
    t.accent = VIOLET;
    t.accent_doux = VIOLET_FONCE;
    t.accent_fond = QStringLiteral("rgba(108, 92, 231, 0.10)");
    t.ok = QStringLiteral("#2E7D5A");
    t.ok_fond = QStringLiteral("rgba(46, 125, 90, 0.12)");
    t.alerte = QStringLiteral("#8A6414");
    t.alerte_fond = QStringLiteral("rgba(184, 134, 32, 0.14)");
    t.erreur = QStringLiteral("#B4472B");
    t.erreur_fond = QStringLiteral("rgba(180, 71, 43, 0.11)");
    t.teintes = {QStringLiteral("#6C5CE7"), QStringLiteral("#0F8B8D"), QStringLiteral("#C8621B"),
                 QStringLiteral("#2F6FDE"), QStringLiteral("#2E7D5A"), QStringLiteral("#C2185B"),
                 QStringLiteral("#9A7B0A"), QStringLiteral("#5B6B8C")};
    return t;
}

}  // namespace

const Theme SOMBRE = sombre();
const Theme CLAIR = clair();
// Holds pointers to the two constants above, not copies, so a theme found by mode has the same
// address for the life of the process and can be handed out by reference.
const Modes MODES = {{QStringLiteral("sombre"), &SOMBRE}, {QStringLiteral("clair"), &CLAIR}};

namespace {

// The applied theme. Recoloured themes are kept for the life of the process (one per distinct
// mode and accent), so that a reference handed out by `actuel` never dangles.
const Theme* applique = nullptr;
// A deque, because adding at its end leaves references to the earlier elements valid; a vector
// could move them and break the references already given out.
std::deque<Theme>& gardes() {
    static std::deque<Theme> themes;
    return themes;
}

// Looks for an equal theme before storing a new one, so going back and forth between the same
// accents does not make the collection grow, and the same choice gives the same object again.
const Theme& garder(const Theme& t) {
    auto& themes = gardes();
    for (const Theme& connu : themes) {
        if (connu == t) return connu;
    }
    themes.push_back(t);
    return themes.back();
}

bool hexadecimal(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

}  // namespace

bool Modes::contient(const QString& mode) const { return trouver(mode) != nullptr; }

// The comparison is exact and case-sensitive: "sombre" is found, "Sombre" is not. Null for an
// unknown mode is what appliquer turns into an exception.
const Theme* Modes::trouver(const QString& mode) const {
    for (const auto& [nom, t] : paires_) {
        if (nom == mode) return t;
    }
    return nullptr;
}

QStringList Modes::cles() const {
    QStringList cles;
    for (const auto& paire : paires_) cles.append(paire.first);
    return cles;
}

// Before the first call to appliquer the dark theme answers, so a widget built early still gets
// usable colours.
const Theme& Theme::actuel() { return applique ? *applique : SOMBRE; }

bool Theme::est_sombre() const { return mode == QLatin1String("sombre"); }

// Returns a copy with the three accent fields replaced, or the theme unchanged when the colour is
// not written as # and six hexadecimal digits. With "#0F8B8D" the components are 15, 139 and 141,
// and accent_fond becomes an rgba() of those three with OPACITE_FOND. An unusable accent raises no
// error; appliquer sees that the result equals its base and keeps the base.
Theme avec_accent(const Theme& theme, const QString& couleur) {
    const QString net = couleur.trimmed();
    // Seven characters exactly: the short form #ABC, the form with an alpha channel and colour
    // names are all left out, since the slices below need two digits per component.
    if (net.size() != 7 || net.at(0) != QLatin1Char('#')) return theme;
    for (int i = 1; i < 7; ++i) {
        if (!hexadecimal(net.at(i))) return theme;
    }
    const int rouge = net.mid(1, 2).toInt(nullptr, 16);
    const int vert = net.mid(3, 2).toInt(nullptr, 16);
    const int bleu = net.mid(5, 2).toInt(nullptr, 16);
    Theme t = theme;
    t.accent = net;
    // A custom accent has no softer variant of its own, so both fields take the same colour.
    t.accent_doux = net;
    t.accent_fond = QStringLiteral("rgba(") + QString::number(rouge) + QStringLiteral(", ") + QString::number(vert) +
                    QStringLiteral(", ") + QString::number(bleu) + QStringLiteral(", ") +
                    QString::number(OPACITE_FOND) + QLatin1Char(')');
    return t;
}

// The wanted family comes first, then its substitutes. A family without an entry in REPLIS still
// gets sans-serif, so the list never has fewer than two names.
QStringList familles(const QString& police) {
    QStringList liste{police};
    const auto it = REPLIS.constFind(police);
    if (it != REPLIS.constEnd()) {
        liste.append(*it);
    } else {
        liste.append(QStringLiteral("sans-serif"));
    }
    return liste;
}

// Writes the families as a font-family value, with quotes around names that hold a space. IBM Plex
// Mono gives "IBM Plex Mono", "DejaVu Sans Mono", "Liberation Mono", monospace; the generic name
// stays bare because quotes would make it an ordinary family name.
QString pile(const QString& police) {
    QStringList noms;
    for (const QString& nom : familles(police)) {
        noms.append(nom.contains(QLatin1Char(' ')) ? QLatin1Char('"') + nom + QLatin1Char('"') : nom);
    }
    return noms.join(QStringLiteral(", "));
}

namespace {

using Declarations = std::initializer_list<std::pair<const char*, QString>>;

// Builds the sheet as text, one rule per line, in the order of the calls. That order carries
// meaning: between two rules of equal specificity, the later one wins.
class Feuille {
public:
    // Joins the selectors with commas and writes the declarations after them: selectors QMenu and
    // QDialog with color set to red give "QMenu, QDialog { color: red; }" and a line break. Values
    // go in as they are, without quoting or checking, so a malformed one damages the sheet itself.
    void regle(std::initializer_list<const char*> selecteurs, Declarations declarations) {
        bool premier = true;
        for (const char* s : selecteurs) {
            if (!premier) texte_ += QStringLiteral(", ");
            texte_ += QLatin1String(s);
            premier = false;
        }
        texte_ += QStringLiteral(" {");
        for (const auto& [propriete, valeur] : declarations) {
            texte_ += QLatin1Char(' ');
            texte_ += QLatin1String(propriete);
            texte_ += QStringLiteral(": ");
            texte_ += valeur;
            texte_ += QLatin1Char(';');
        }
        texte_ += QStringLiteral(" }\n");
    }
    QString texte() const { return texte_; }

private:
    QString texte_;
};

QString px(int n) { return QString::number(n) + QStringLiteral("px"); }
QString lit(const char* valeur) { return QLatin1String(valeur); }
QString solide(const QString& couleur_bord) { return QStringLiteral("1px solid ") + couleur_bord; }

}  // namespace

// Writes the whole sheet for one theme from its fields, without touching the application. General
// rules come first, then named widgets and roles, then the focus marks; moving a rule can change
// which one wins even when its text stays the same.
QString feuille(const Theme& t) {
    Feuille f;
    const QString police = pile(t.police);
    const QString titre = pile(t.police_titre);
    const QString chiffre = pile(t.police_chiffre);
    const QString transparent = lit("transparent");
    const QString aucun = lit("none");

    // Base.
    f.regle({"QWidget"},
            {{"background", t.fond}, {"color", t.texte}, {"font-family", police}, {"font-size", lit("13px")}});
    f.regle({"QWidget:disabled"}, {{"color", t.texte_tenu}});
    // The QWidget rule above matches subclasses too, so without this a label would paint the
    // page's ground as a patch over the card or bar it sits on.
    f.regle({"QLabel"}, {{"background", transparent}});
    f.regle({"QToolTip"}, {{"background", t.fond_3},
                           {"color", t.texte},
                           {"border", solide(t.bord)},
                           {"border-radius", lit("6px")},
                           {"padding", lit("5px 8px")}});

    // Surfaces.
    f.regle({"QFrame#Carte", "QFrame#Panneau"},
            {{"background", t.fond_2}, {"border", solide(t.bord)}, {"border-radius", lit("10px")}});
    f.regle({"QFrame#BarreTitre", "QFrame#BarreEtat", "QFrame#EnTetePage"},
            {{"background", t.fond_2}, {"border", aucun}});
    // The shared rule above removes all four borders; this and the next two give back the one side
    // that separates each bar from the page. They have equal specificity, so they must stay after
    // it.
    f.regle({"QFrame#BarreTitre"}, {{"border-bottom", solide(t.bord)}});
    f.regle({"QFrame#BarreEtat"}, {{"border-top", solide(t.bord)}});
    f.regle({"QFrame#EnTetePage"}, {{"border-bottom", solide(t.bord)}});
    f.regle({"QFrame#Rail"}, {{"background", t.fond_2}, {"border-right", solide(t.bord)}});
    f.regle({"QFrame#Volet"}, {{"background", t.fond_creux}, {"border-right", solide(t.bord)}});
    f.regle({"QFrame#Separateur"}, {{"background", t.bord}, {"max-height", lit("1px")}, {"border", aucun}});
    // Clears the ground of everything nested in these containers, at any depth, so that the
    // container's own colour shows through instead of the page's.
    f.regle({"QFrame#Carte QWidget", "QFrame#EnTetePage QWidget", "QFrame#BarreEtat QWidget", "QFrame#Rail QWidget",
             "QFrame#Volet QWidget"},
            {{"background", transparent}});

    // Texts.
    f.regle({"QLabel#TitrePage"},
            {{"font-family", titre}, {"font-size", lit("21px")}, {"font-weight", lit("700")}, {"color", t.texte}});
    f.regle({"QLabel#TitreCarte"}, {{"font-family", titre}, {"font-size", lit("14px")}, {"font-weight", lit("600")}});
    f.regle({"QLabel#TitreVolet"}, {{"font-size", lit("11px")}, {"font-weight", lit("600")}, {"color", t.texte_tenu}});
    f.regle({"QLabel#SousTitre"}, {{"font-size", lit("12px")}, {"color", t.texte_faible}});
    f.regle({"QLabel#Etiquette"}, {{"font-size", lit("11px")}, {"color", t.texte_tenu}});
    f.regle({"QLabel#Chiffre"}, {{"font-family", chiffre}, {"font-size", lit("30px")}, {"color", t.texte}});
    f.regle({"QLabel#Montant"}, {{"font-family", chiffre}, {"font-size", lit("13px")}});
    f.regle({"QLabel#Raccourci"}, {{"font-family", chiffre},
                                   {"font-size", lit("10px")},
                                   {"color", t.texte_tenu},
                                   {"border", solide(t.bord)},
                                   {"border-radius", lit("4px")},
                                   {"padding", lit("1px 5px")}});
    // Selects on the dynamic property "role". Qt evaluates such a selector when the widget is
    // polished, so a role changed afterwards shows once the widget's style is polished again.
    f.regle({"QLabel[role=\"discret\"]"}, {{"color", t.texte_faible}});
    f.regle({"QLabel[role=\"erreur\"]"}, {{"color", t.erreur}});

    // Buttons. On the light ground the borders' grey is nearly the page's: a button's frame takes
    // a darker one, so that a secondary button still reads as a button.
    const QString cadre_bouton = t.est_sombre() ? t.bord : QStringLiteral("#C4C4CC");
    const QString cadre_eteint = t.est_sombre() ? t.bord_faible : QStringLiteral("#DADADF");
    f.regle({"QPushButton"}, {{"background", transparent},
                              {"color", t.texte},
                              {"border", solide(cadre_bouton)},
                              {"border-radius", px(t.rayon)},
                              {"padding", lit("0 12px")},
                              {"min-height", px(t.controle)},
                              {"font-size", lit("12px")},
                              {"font-weight", lit("500")}});
    // The states come after the base rule and change just what differs; the frame, padding and
    // height carry over from it.
    f.regle({"QPushButton:hover"}, {{"background", t.fond_3}});
    f.regle({"QPushButton:pressed"}, {{"background", t.bord}});
    f.regle({"QPushButton:focus"}, {{"border-color", t.accent}, {"outline", aucun}});
    f.regle({"QPushButton:disabled"}, {{"color", t.texte_tenu}, {"border-color", cadre_eteint}});
    f.regle({"QPushButton[role=\"principal\"]"},
            {{"border-color", t.accent}, {"color", t.accent_doux}, {"font-weight", lit("600")}});
    f.regle({"QPushButton[role=\"principal\"]:hover"}, {{"background", t.accent_fond}});
    f.regle({"QPushButton[role=\"danger\"]"}, {{"border-color", t.erreur}, {"color", t.erreur}});
    f.regle({"QPushButton[role=\"danger\"]:hover"}, {{"background", t.erreur_fond}});
    f.regle({"QPushButton[role=\"discret\"]"}, {{"border-color", transparent}, {"color", t.texte_faible}});
    f.regle({"QPushButton[role=\"discret\"]:hover"}, {{"background", t.fond_3}, {"color", t.texte}});
    f.regle({"QPushButton[role=\"discret\"]:checked"}, {{"background", t.accent_fond}, {"color", t.accent_doux}});
    // A disabled button reads disabled whatever its role: these come after the roles' own colours.
    f.regle({"QPushButton[role=\"principal\"]:disabled"}, {{"color", t.texte_tenu}, {"border-color", t.bord_faible}});
    f.regle({"QPushButton[role=\"danger\"]:disabled"}, {{"color", t.texte_tenu}, {"border-color", t.bord_faible}});
    f.regle({"QPushButton[role=\"discret\"]:disabled"}, {{"color", t.texte_tenu}});
    // Equal minimum and maximum sizes fix a 52px square, and a radius of 26px, half of that, makes
    // it a circle. The three numbers must change together.
    f.regle({"QPushButton#BoutonRecherche"}, {{"background", t.accent},
                                              {"border", aucun},
                                              {"border-radius", lit("26px")},
                                              {"min-width", lit("52px")},
                                              {"max-width", lit("52px")},
                                              {"min-height", lit("52px")},
                                              {"max-height", lit("52px")},
                                              {"padding", lit("0")}});
    f.regle({"QPushButton#BoutonRecherche:hover"}, {{"background", t.accent_doux}});
    f.regle({"QPushButton#BoutonRecherche:pressed"}, {{"background", t.accent_fond}});
    f.regle({"QPushButton#BoutonRecherche:focus"}, {{"border", QStringLiteral("2px solid ") + t.texte}});
    f.regle({"QPushButton#BoutonRail"}, {{"border", aucun},
                                         {"border-radius", lit("9px")},
                                         {"min-width", lit("40px")},
                                         {"max-width", lit("40px")},
                                         {"min-height", lit("40px")},
                                         {"padding", lit("0")},
                                         {"font-size", lit("16px")},
                                         {"color", t.texte_faible}});
    f.regle({"QPushButton#BoutonRail:hover"}, {{"background", t.fond_3}, {"color", t.texte}});
    // The checked button keeps the ground that hovering gives, and its text keeps the fainter
    // colour unless the pointer is on it.
    f.regle({"QPushButton#BoutonRail:checked"}, {{"background", t.fond_3}});

    // Input fields.
    f.regle({"QLineEdit", "QPlainTextEdit", "QTextEdit", "QSpinBox", "QDoubleSpinBox", "QDateEdit"},
            {{"background", t.fond_creux},
             {"border", solide(t.bord)},
             {"border-radius", px(t.rayon)},
             {"padding", lit("0 10px")},
             {"min-height", px(t.controle)},
             {"selection-background-color", t.accent},
             {"selection-color", t.fond}});
    f.regle({"QLineEdit:focus", "QPlainTextEdit:focus", "QTextEdit:focus", "QSpinBox:focus", "QDoubleSpinBox:focus",
             "QDateEdit:focus"},
            {{"border-color", t.accent}});
    // A read-only field takes the page's own ground, so it no longer looks like a hollow to type
    // in.
    f.regle({"QLineEdit:read-only"}, {{"color", t.texte_tenu}, {"background", t.fond}});
    // The qproperty- prefix sets the widget's own alignment property from the sheet, so number
    // fields align right without code in each screen. A QLineEdit opts in with the property
    // saisie; a QDoubleSpinBox gets it by its type.
    f.regle({"QLineEdit[saisie=\"chiffre\"]", "QDoubleSpinBox"},
            {{"font-family", chiffre}, {"qproperty-alignment", lit("AlignRight")}});
    f.regle({"QComboBox"}, {{"background", transparent},
                            {"color", t.texte},
                            {"border", solide(t.bord)},
                            {"border-radius", px(t.rayon)},
                            {"padding", lit("0 10px")},
                            {"min-height", px(t.controle)}});
    f.regle({"QComboBox:hover"}, {{"background", t.fond_3}});
    f.regle({"QComboBox:focus"}, {{"border-color", t.accent}});
    f.regle({"QComboBox::drop-down"}, {{"border", aucun}, {"width", lit("22px")}});
    // The popup of a combo box is itself an item view. These selectors are more specific than the
    // plain QListView rule further down, so they win although they come earlier.
    f.regle({"QComboBox QAbstractItemView", "QListView#Completion"}, {{"background", t.fond_2},
                                                                      {"color", t.texte},
                                                                      {"selection-color", t.texte},
                                                                      {"border", solide(t.bord)},
                                                                      {"border-radius", lit("8px")},
                                                                      {"padding", lit("4px")},
                                                                      {"selection-background-color", t.fond_3},
                                                                      {"outline", aucun}});
    f.regle({"QFrame#ListeSelecteur"},
            {{"background", t.fond_2}, {"border", solide(t.bord)}, {"border-radius", lit("8px")}});
    // Inside this frame the list gives up its border, radius and padding, because the frame
    // already draws them; otherwise there would be two nested outlines.
    f.regle({"QFrame#ListeSelecteur QListView#Completion"},
            {{"border", aucun}, {"border-radius", lit("0")}, {"padding", lit("0")}});
    f.regle({"QLineEdit#RechercheSelecteur"}, {{"background", t.fond}});
    f.regle({"QCheckBox", "QRadioButton"}, {{"spacing", lit("8px")}});
    f.regle({"QCheckBox::indicator", "QRadioButton::indicator"}, {{"width", lit("15px")}, {"height", lit("15px")}});
    // Once the indicator is styled, the sheet draws it in place of the base style, so the frame,
    // the ground and the tick must all be given here.
    f.regle({"QCheckBox::indicator"},
            {{"border", solide(t.texte_tenu)}, {"border-radius", lit("4px")}, {"background", transparent}});
    // A ticked box shows its tick, drawn light on the accent, in both themes.
    f.regle({"QCheckBox::indicator:checked"},
            {{"border-color", t.accent}, {"background", t.accent}, {"image", lit("url(:/coche.svg)")}});
    f.regle({"QRadioButton::indicator"}, {{"border", solide(t.texte_tenu)}, {"border-radius", lit("8px")}});
    // The mark is made with the border alone: a 5px accent ring around the centre, with no image
    // to load.
    f.regle({"QRadioButton::indicator:checked"}, {{"border", QStringLiteral("5px solid ") + t.accent}});

    // Tables and lists.
    f.regle({"QTableView", "QTreeView", "QListView"}, {{"background", t.fond_2},
                                                       {"alternate-background-color", t.fond_3},
                                                       {"border", solide(t.bord)},
                                                       {"border-radius", lit("10px")},
                                                       {"gridline-color", transparent},
                                                       {"outline", aucun},
                                                       {"selection-background-color", t.accent_fond},
                                                       {"selection-color", t.texte}});
    // The line under each item replaces the grid, whose colour is made transparent above. The
    // minimum height uses t.ligne, the value the header sections also take for their height.
    f.regle({"QTableView::item", "QTreeView::item", "QListView::item"},
            {{"border-bottom", solide(t.bord_faible)}, {"padding", lit("0 10px")}, {"min-height", px(t.ligne)}});
    f.regle({"QTableView::item:hover"}, {{"background", t.fond_3}});
    // The text colour is given again with the ground so that a selected row stays in the main ink
    // over the translucent tint.
    f.regle({"QTableView::item:selected"}, {{"background", t.accent_fond}, {"color", t.texte}});
    f.regle({"QListView::item:selected"}, {{"background", t.accent_fond}, {"color", t.texte}});
    f.regle({"QListView::item:disabled"}, {{"color", t.texte_tenu}});
    // The list named ListeVolet drops the frame of ordinary lists and lets the panel behind it
    // show through. Its name makes these rules stronger than the general list rules above.
    f.regle({"QListWidget#ListeVolet"}, {{"background", transparent}, {"border", aucun}, {"padding", lit("0")}});
    f.regle({"QListWidget#ListeVolet::item"}, {{"border", aucun},
                                               {"border-radius", px(t.rayon)},
                                               {"padding", lit("0 10px")},
                                               {"margin-bottom", lit("2px")},
                                               {"min-height", px(t.controle)},
                                               {"color", t.texte_faible}});
    f.regle({"QListWidget#ListeVolet::item:hover"}, {{"background", t.fond_3}, {"color", t.texte}});
    // In this list a disabled entry is drawn as a section heading: small, bold, spaced letters,
    // with a margin above to part the groups. It overrides the colour the general rule gives to
    // disabled items, and the lower minimum height keeps it shorter than a normal entry.
    f.regle({"QListWidget#ListeVolet::item:disabled"}, {{"background", transparent},
                                                        {"color", t.texte_faible},
                                                        {"font-size", lit("10px")},
                                                        {"font-weight", lit("700")},
                                                        {"letter-spacing", lit("1px")},
                                                        {"min-height", lit("20px")},
                                                        {"margin-top", lit("10px")},
                                                        {"margin-bottom", lit("0")},
                                                        {"padding", lit("0 6px")}});
    f.regle({"QListWidget#ListeVolet::item:selected"},
            {{"background", t.fond_3}, {"color", t.texte}, {"font-weight", lit("600")}});
    f.regle({"QHeaderView::section"}, {{"background", t.fond_3},
                                       {"color", t.texte_faible},
                                       {"border", aucun},
                                       {"border-bottom", solide(t.bord)},
                                       {"padding", lit("0 10px")},
                                       {"height", px(t.ligne)},
                                       // No size here: the table's header font is drawn as it is
                                       // measured (a larger size drawn cut « CLASSI », « IONTANT »).
                                       {"font-weight", lit("600")}});
    f.regle({"QHeaderView::section:hover"}, {{"color", t.texte}});
    f.regle({"QTableCornerButton::section"}, {{"background", t.fond_3}, {"border", aucun}});

    // Scrolling.
    f.regle({"QScrollBar:vertical"}, {{"background", transparent}, {"width", lit("11px")}, {"margin", lit("2px")}});
    // The bar is 11px wide with a 2px margin on each side, which leaves 7px for the handle. The
    // minimum length keeps the handle large enough to grab in a very long list.
    f.regle({"QScrollBar::handle:vertical"},
            {{"background", t.bord}, {"border-radius", lit("4px")}, {"min-height", lit("40px")}});
    f.regle({"QScrollBar::handle:vertical:hover"}, {{"background", t.texte_tenu}});
    f.regle({"QScrollBar:horizontal"}, {{"background", transparent}, {"height", lit("11px")}, {"margin", lit("2px")}});
    f.regle({"QScrollBar::handle:horizontal"},
            {{"background", t.bord}, {"border-radius", lit("4px")}, {"min-width", lit("40px")}});
    // Arrow buttons of size zero disappear and leave the whole length of the bar to the handle.
    f.regle({"QScrollBar::add-line", "QScrollBar::sub-line"}, {{"height", lit("0")}, {"width", lit("0")}});
    f.regle({"QScrollBar::add-page", "QScrollBar::sub-page"}, {{"background", transparent}});

    // Menus.
    f.regle(
        {"QMenu"},
        {{"background", t.fond_2}, {"border", solide(t.bord)}, {"border-radius", lit("8px")}, {"padding", lit("5px")}});
    f.regle({"QMenu::item"}, {{"padding", lit("6px 26px 6px 12px")}, {"border-radius", lit("5px")}});
    f.regle({"QMenu::item:selected"}, {{"background", t.fond_3}});
    f.regle({"QMenu::separator"}, {{"height", lit("1px")}, {"background", t.bord}, {"margin", lit("5px 8px")}});

    // Tabs.
    f.regle({"QTabBar::tab"}, {{"background", transparent},
                               {"color", t.texte_faible},
                               {"border", aucun},
                               {"border-bottom", lit("2px solid transparent")},
                               {"padding", lit("8px 14px")},
                               {"font-size", lit("12px")}});
    // Each tab already carries a 2px transparent line at the bottom, so selecting one changes just
    // the colour of that line and the text does not shift.
    f.regle({"QTabBar::tab:selected"}, {{"color", t.texte}, {"border-bottom-color", t.accent}});
    f.regle({"QTabWidget::pane"}, {{"border", aucun}});

    // Breadcrumb.
    f.regle({"QFrame#FilAriane"}, {{"background", t.fond}, {"border-bottom", solide(t.bord)}});
    // Without this the nested widgets would paint the ground of the general QWidget rule over the
    // bar's own.
    f.regle({"QFrame#FilAriane QWidget"}, {{"background", transparent}});
    f.regle({"QPushButton#FlecheAriane"}, {{"background", transparent},
                                           {"border", solide(t.bord)},
                                           {"border-radius", lit("6px")},
                                           {"color", t.texte},
                                           {"font-size", lit("15px")},
                                           {"padding", lit("0")}});
    f.regle({"QPushButton#FlecheAriane:hover"}, {{"background", t.fond_3}});
    f.regle({"QPushButton#FlecheAriane:disabled"}, {{"color", t.texte_tenu}, {"border-color", t.bord_faible}});
    f.regle({"QPushButton#MaillonAriane"}, {{"background", transparent},
                                            {"border", aucun},
                                            {"color", t.accent_doux},
                                            {"padding", lit("2px 4px")},
                                            {"font-size", lit("13px")}});
    f.regle({"QPushButton#MaillonAriane:hover"}, {{"text-decoration", lit("underline")}});
    f.regle({"QLabel#MaillonRepere"},
            {{"color", t.texte_faible}, {"font-size", lit("13px")}, {"padding", lit("2px 4px")}});
    f.regle({"QLabel#MaillonCourant"},
            {{"color", t.texte}, {"font-size", lit("13px")}, {"font-weight", lit("600")}, {"padding", lit("2px 4px")}});
    f.regle({"QLabel#SeparateurAriane"}, {{"color", t.texte_tenu}, {"font-size", lit("13px")}});

    // Pages and dialogs.
    f.regle({"QWidget#Page"}, {{"background", t.fond}});
    f.regle({"QDialog"}, {{"background", t.fond_2}});
    f.regle({"QProgressBar"}, {{"background", t.fond_creux},
                               {"border", aucun},
                               {"border-radius", lit("3px")},
                               {"height", lit("6px")},
                               {"text-align", lit("center")}});
    // The radius is half of the bar's 6px height, which rounds the ends of the filled part fully.
    f.regle({"QProgressBar::chunk"}, {{"background", t.accent}, {"border-radius", lit("3px")}});

    // Focus marks, last so that they win over every role and name above: whoever works with the
    // keyboard alone sees where the focus is, on every control that takes it, in both modes. A
    // ring of the main text's ink, which stands out from the accent border of a principal button
    // as from the bare face of a discreet one; the padding and the fields' height give back the
    // ring's extra width, so that taking the focus never changes what a control asks for.
    const QString anneau = QStringLiteral("2px solid ") + t.texte;
    // At rest a button has a 1px border and 12px of side padding, 13px in all; with focus it has
    // 2px and 11px, again 13px, so its width stays put. Each role is named because a selector with
    // a role is stronger than the bare QPushButton one.
    f.regle({"QPushButton:focus", "QPushButton[role=\"principal\"]:focus", "QPushButton[role=\"danger\"]:focus",
             "QPushButton[role=\"discret\"]:focus", "QToolButton:focus"},
            {{"border", anneau}, {"padding", lit("0 11px")}, {"outline", aucun}});
    // These buttons are styled by name, and a name outranks the rule just above, so their ring has
    // to be given by name too. Their side padding is set to zero here for the focused state.
    f.regle({"QPushButton#BoutonRail:focus", "QPushButton#BoutonRecherche:focus", "QPushButton#FlecheAriane:focus",
             "QPushButton#MaillonAriane:focus"},
            {{"border", anneau}, {"padding", lit("0")}});
    f.regle({"QTableView:focus", "QTreeView:focus", "QListView:focus", "QListWidget#ListeVolet:focus",
             "QGraphicsView#VuePage:focus"},
            {{"border", QStringLiteral("2px solid ") + t.accent}});
    f.regle({"QCheckBox:focus", "QRadioButton:focus"}, {{"color", t.accent_doux}});
    f.regle({"QCheckBox::indicator:focus", "QRadioButton::indicator:focus"}, {{"border-color", t.accent}});
    // The focused tab takes the text's ink for its line, which sets it apart from the selected
    // tab, whose line has the accent.
    f.regle({"QTabBar::tab:focus"}, {{"color", t.texte}, {"border-bottom-color", t.texte}});
    // The sums stay equal here as well. Across, 10px of padding and 1px of border become 9px and
    // 2px. In height, with t.controle at 30 for example, 30 plus two borders of 1px make 32, and
    // 28 plus two borders of 2px make 32 again.
    f.regle({"QComboBox:focus", "QLineEdit:focus", "QPlainTextEdit:focus", "QTextEdit:focus", "QSpinBox:focus",
             "QDoubleSpinBox:focus", "QDateEdit:focus"},
            {{"border", QStringLiteral("2px solid ") + t.accent},
             {"padding", lit("0 9px")},
             {"min-height", px(t.controle - 2)}});
    return f.texte();
}

// Reads the colour strings of a theme for uses outside the style sheet. Anything that does not
// begin with rgba goes to QColor, which gives an invalid colour for a text it cannot read and does
// not throw; a malformed rgba() throws ValeurRefusee instead. QColor does not read the rgba()
// notation, hence the parsing here.
QColor couleur(const QString& valeur) {
    const QString texte = valeur.trimmed();
    if (!texte.startsWith(QLatin1String("rgba"))) return QColor(texte);
    const auto illisible = [&valeur]() {
        return ValeurRefusee(QStringLiteral("La couleur « ") + valeur + QStringLiteral(" » ne se lit pas."));
    };
    const qsizetype ouvrante = texte.indexOf(QLatin1Char('('));
    const qsizetype fermante = texte.indexOf(QLatin1Char(')'));
    // A missing closing bracket gives -1, which is also below the opening position, so the second
    // test covers it.
    if (ouvrante < 0 || fermante < ouvrante) throw illisible();
    const QStringList morceaux = texte.mid(ouvrante + 1, fermante - ouvrante - 1).split(QLatin1Char(','));
    if (morceaux.size() < 3) throw illisible();
    // The opacity starts at 1, so three components without a fourth give an opaque colour. Parts
    // beyond the fourth are ignored.
    double nombres[4] = {0, 0, 0, 1};
    const qsizetype lus = std::min<qsizetype>(morceaux.size(), 4);
    for (qsizetype i = 0; i < lus; ++i) {
        bool ok = false;
        const double n = morceaux.at(i).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(n)) throw illisible();
        nombres[i] = n;
    }
    // Decimals are cut, not rounded, and the result is held within a byte: 12.9 gives 12, 300
    // gives 255 and -4 gives 0.
    const auto composante = [](double n) { return std::clamp(static_cast<int>(std::trunc(n)), 0, 255); };
    // An opacity up to 1 is a fraction; above, it is already out of 255 (the shadow token).
    const double alpha = nombres[3] <= 1.0 ? nombres[3] * 255.0 : nombres[3];
    // With "rgba(108, 92, 231, 0.18)" the alpha is 0.18 * 255 = 45.9, cut to 45. An alpha written
    // as 80 stays 80, while 1 counts as a fraction and means fully opaque.
    return QColor(composante(nombres[0]), composante(nombres[1]), composante(nombres[2]), composante(alpha));
}

// The proxy takes ownership of the Fusion style it wraps. A fixed base gives the sheet and the
// palette the same ground on every desktop, whatever style the system prefers.
StyleDuPoste::StyleDuPoste() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

// Qt calls this for a widget when the style is applied to it, which is the one point all labels
// pass through, including those Qt creates itself.
void StyleDuPoste::polish(QWidget* objet) {
    QProxyStyle::polish(objet);
    // A text from the server must never format itself or show a local image: a label left in
    // the automatic format reads as plain text. A label set to rich text on purpose (through
    // the kit's helper) keeps it.
    auto* etiquette = qobject_cast<QLabel*>(objet);
    // This also makes a second polish harmless: a label already switched to plain text returns
    // here, and the filter is not installed again.
    if (!etiquette || etiquette->textFormat() != Qt::AutoText) return;
    etiquette->setTextFormat(Qt::PlainText);
    if (etiquette->isWindow()) {
        // A tooltip: Qt sizes it after it has set its text, wrapping any text that looks like
        // HTML; it is sized again to the plain text whenever it is shown or resized.
        etiquette->setProperty("_mirevo_bulle", true);
        etiquette->installEventFilter(this);
        etiquette->adjustSize();
    }
}

// Resizes a marked tooltip to the size of its plain text, on one line if that fits in half the
// screen and wrapped otherwise. The event itself is left to go on to the label.
bool StyleDuPoste::eventFilter(QObject* objet, QEvent* evenement) {
    if (evenement->type() == QEvent::Show || evenement->type() == QEvent::Resize) {
        auto* etiquette = qobject_cast<QLabel*>(objet);
        if (etiquette && etiquette->property("_mirevo_bulle").toBool() && etiquette->textFormat() == Qt::PlainText) {
            // Wrapping is turned off first so that sizeHint measures the text on its natural
            // lines; a wrap left from an earlier pass would give a narrower width.
            etiquette->setWordWrap(false);
            QSize taille = etiquette->sizeHint();
            const QScreen* ecran = etiquette->screen();
            // On an available width of 1920 the limit is 960: a text 1200 wide is wrapped at 960
            // with the height that needs, and one 400 wide is left alone. Without a screen the
            // limit is the text's own width, so nothing is wrapped.
            const int largeur_max = ecran ? ecran->availableGeometry().width() / 2 : taille.width();
            if (taille.width() > largeur_max) {
                etiquette->setWordWrap(true);
                taille = QSize(largeur_max, etiquette->heightForWidth(largeur_max));
            }
            // The resize sends another Resize event back to this filter; the comparison ends that
            // loop, since the second pass finds the size already right.
            if (etiquette->size() != taille) etiquette->resize(taille);
        }
    }
    return QProxyStyle::eventFilter(objet, evenement);
}

// The caller receives ownership of a new style; poser_la_palette hands it on to the application.
QStyle* style_du_poste() { return new StyleDuPoste(); }

namespace {

// Installs the style on the first call and the colours on each one. The palette serves what the
// style sheet does not cover, such as parts painted by the style and widgets that read the palette
// themselves.
void poser_la_palette(QApplication& app, const Theme& t) {
    if (!app.property("_mirevo_fusion").toBool()) {
        QStyle* style = style_du_poste();
        // The application takes ownership of its style and keeps it for its lifetime.
        app.setStyle(style);
        // Keeps a way to reach this object: once a style sheet is set, QApplication::style() may
        // return the wrapper that Qt places around it.
        app.setProperty("_mirevo_style", QVariant::fromValue<QObject*>(style));
        // The mark lives on the application object, so changing the theme later does not build a
        // second style, while a new application would get its own.
        app.setProperty("_mirevo_fusion", true);
    }
    QPalette p;
    // The table points at the theme's strings instead of copying them; it is read within this
    // call, while t is still alive.
    const std::pair<QPalette::ColorRole, const QString*> roles[] = {
        {QPalette::Window, &t.fond},        {QPalette::WindowText, &t.texte},
        {QPalette::Base, &t.fond_2},        {QPalette::AlternateBase, &t.fond_3},
        {QPalette::Text, &t.texte},         {QPalette::PlaceholderText, &t.texte_tenu},
        {QPalette::Button, &t.fond_2},      {QPalette::ButtonText, &t.texte},
        {QPalette::ToolTipBase, &t.fond_3}, {QPalette::ToolTipText, &t.texte},
        {QPalette::Highlight, &t.accent},   {QPalette::HighlightedText, &BLANC},
        {QPalette::Link, &t.accent_doux},   {QPalette::BrightText, &t.erreur},
        {QPalette::Light, &t.fond_3},       {QPalette::Midlight, &t.fond_3},
        {QPalette::Mid, &t.bord},           {QPalette::Dark, &t.bord},
        {QPalette::Shadow, &NOIR},
    };
    // setColor without a group writes the active, inactive and disabled groups together, so the
    // disabled colours below have to come after this loop or they would be overwritten.
    for (const auto& [role, valeur] : roles) p.setColor(role, couleur(*valeur));
    const QColor tenu = couleur(t.texte_tenu);
    p.setColor(QPalette::Disabled, QPalette::Text, tenu);
    p.setColor(QPalette::Disabled, QPalette::WindowText, tenu);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, tenu);
    QApplication::setPalette(p);
}

}  // namespace

// Checks the mode before changing anything, so an unknown one throws with the current theme still
// in place. The reference returned stays valid for the life of the process, because it points
// either at a constant or at a theme held by garder.
const Theme& appliquer(QApplication& app, const QString& mode, const QString& accent) {
    const Theme* base = MODES.trouver(mode);
    if (!base) {
        throw ValeurRefusee(QStringLiteral("Le mode d'affichage « ") + mode + QStringLiteral(" » n'existe pas."));
    }
    const Theme* t = base;
    if (!accent.isEmpty()) {
        const Theme recolore = avec_accent(*base, accent);
        // When the accent changes nothing, or could not be read, the constant itself is used and
        // no copy is stored.
        if (!(recolore == *base)) t = &garder(recolore);
    }
    // Published before the palette and the sheet are set, because those calls send change events
    // to the widgets, and a handler that asks Theme::actuel must get the new theme.
    applique = t;
    // Comes before the sheet, which names these families. It also registers the resource file,
    // where the sheet's tick image is found.
    charger_polices();
    poser_la_palette(app, *t);
    app.setStyleSheet(feuille(*t));
    return *t;
}

// Can be called from several places, in any order; the registration runs once. Paths that begin
// with ":/" and belong to this resource file cannot be opened before it.
void charger_ressources() {
    static std::once_flag fait;
    std::call_once(fait, [] { initialiser_ressources_mirevo(); });
}

// Loads the embedded fonts on the first call and returns the families they provide; later calls
// return the same list without reading again. QFontDatabase needs the application object, so the
// first call must come after it is created.
QStringList charger_polices() {
    static QStringList chargees;
    static bool fait = false;
    if (fait) return chargees;
    fait = true;
    charger_ressources();
    const QDir dossier(QStringLiteral(":/polices"));
    // Sorting by name fixes the loading order, and with it the order of the returned families.
    for (const QString& nom : dossier.entryList({QStringLiteral("*.woff")}, QDir::Files, QDir::Name)) {
        const int id = QFontDatabase::addApplicationFont(dossier.filePath(nom));
        // A font that cannot be loaded is skipped without an error; text asking for that family
        // then falls back on the substitutes listed by familles.
        if (id < 0) continue;
        for (const QString& famille : QFontDatabase::applicationFontFamilies(id)) {
            // Several files can carry the same family, one per weight for instance, and the name
            // is kept once.
            if (!chargees.contains(famille)) chargees.append(famille);
        }
    }
    return chargees;
}

}  // namespace theme
