/*
 * Builds and paints the shared parts of the interface: pills, context menus, cards and their grid,
 * the frame of a screen, and the gestures of a table. Colours start as text tokens of the current
 * theme: couleurs_du_ton picks an ink and a background, style sheets take them as they are, and
 * couleur turns them into a QColor for painting. tableau_de_lecture wires a table through
 * clavier_du_tableau; a right click then selects a row, fills a MenuContextuel and can end in tsv
 * and copier. The card grid and the flow layout work out their rows from the width they receive,
 * so both rearrange when resized.
 */
#include "ui/widgets.h"

#include "commandes.h"
#include "compte_fr.h"
#include "erreurs.h"
#include "raccourcis.h"
#include "ui/logo.h"
#include "valeurs.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLayout>
#include <QMouseEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QResizeEvent>
#include <QShortcut>
#include <QTableView>
#include <QTableWidget>
#include <QItemSelectionModel>
#include <QAbstractItemModel>
#include <QSizePolicy>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <exception>

namespace widgets {

namespace {
Q_LOGGING_CATEGORY(journal_widgets, "mirevo_bureau.widgets")
}  // namespace

// Order decides, because icone_du_libelle stops at the first row with a matching word: "Taux
// d'absence" gets "percent" and not "calendar-x", and "Élèves inscrits" gets "person-check"
// because the row of "inscrit" comes before that of "élève". Words are in lower case, as the label
// is lowered before the search, and several are stems: "impay" covers "Impayé" and "Impayés".
const std::vector<IconeDeCarte> ICONES_DES_CARTES = {
    {{QStringLiteral("taux"), QStringLiteral("%")}, QStringLiteral("percent")},
    {{QStringLiteral("reste"), QStringLiteral("impay"), QStringLiteral("retard"), QStringLiteral("manque"),
      QStringLiteral("à recouvrer")},
     QStringLiteral("hourglass-split")},
    {{QStringLiteral("résultat"), QStringLiteral("marge"), QStringLiteral("gain"), QStringLiteral("rentab"),
      QStringLiteral("gagn")},
     QStringLiteral("graph-up-arrow")},
    {{QStringLiteral("charge"), QStringLiteral("dépense"), QStringLiteral("coût"), QStringLiteral("salaire")},
     QStringLiteral("arrow-up-right")},
    {{QStringLiteral("produit"), QStringLiteral("recette"), QStringLiteral("vente")}, QStringLiteral("arrow-down-left")},
    {{QStringLiteral("encaiss"), QStringLiteral("versé"), QStringLiteral("payé"), QStringLiteral("soldé")},
     QStringLiteral("cash-stack")},
    {{QStringLiteral("attendu"), QStringLiteral("échéance"), QStringLiteral("dû"), QStringLiteral("due")},
     QStringLiteral("calendar-check")},
    {{QStringLiteral("inscription"), QStringLiteral("inscrit")}, QStringLiteral("person-check")},
    {{QStringLiteral("enseignant"), QStringLiteral("professeur")}, QStringLiteral("person-workspace")},
    {{QStringLiteral("élève"), QStringLiteral("effectif")}, QStringLiteral("mortarboard")},
    {{QStringLiteral("classe")}, QStringLiteral("door-open")},
    {{QStringLiteral("absence"), QStringLiteral("justificatif")}, QStringLiteral("calendar-x")},
    {{QStringLiteral("seuil"), QStringLiteral("minimum"), QStringLiteral("objectif")}, QStringLiteral("bullseye")},
    {{QStringLiteral("moyenne"), QStringLiteral("rang"), QStringLiteral("note")}, QStringLiteral("journal-text")},
    {{QStringLiteral("école"), QStringLiteral("ecole")}, QStringLiteral("buildings")},
    {{QStringLiteral("paie"), QStringLiteral("franc"), QStringLiteral("montant"), QStringLiteral("mois"),
      QStringLiteral("par an"), QStringLiteral("par mois")},
     QStringLiteral("wallet2")},
};

// Pairs a key name of Qt's portable notation with the name shown to the person. Names are compared
// whole, so both spellings of a key, such as "Del" and "Delete", need their own row.
const std::vector<std::pair<QString, QString>> NOMS_DES_TOUCHES = {
    {QStringLiteral("Shift"), QStringLiteral("Maj")},
    {QStringLiteral("Del"), QStringLiteral("Suppr")},
    {QStringLiteral("Delete"), QStringLiteral("Suppr")},
    {QStringLiteral("Esc"), QStringLiteral("Échap")},
    {QStringLiteral("Escape"), QStringLiteral("Échap")},
    {QStringLiteral("Return"), QStringLiteral("Entrée")},
    {QStringLiteral("Enter"), QStringLiteral("Entrée")},
    {QStringLiteral("Left"), QStringLiteral("←")},
    {QStringLiteral("Right"), QStringLiteral("→")},
    {QStringLiteral("Up"), QStringLiteral("↑")},
    {QStringLiteral("Down"), QStringLiteral("↓")},
    {QStringLiteral("PgUp"), QStringLiteral("Pg préc")},
    {QStringLiteral("PgDown"), QStringLiteral("Pg suiv")},
    {QStringLiteral("Backspace"), QStringLiteral("Retour arr")},
    {QStringLiteral("Space"), QStringLiteral("Espace")},
    {QStringLiteral("Ins"), QStringLiteral("Inser")},
    {QStringLiteral("Home"), QStringLiteral("Début")},
    {QStringLiteral("End"), QStringLiteral("Fin")},
};

// Returns the ink first and the background second, read from the current theme at each call. A
// tone that is not listed, including an empty one, gets the neutral pair. "info" is not known
// here: Bandeau::poser turns it into "accent" beforehand.
std::pair<QString, QString> couleurs_du_ton(const QString& ton) {
    const theme::Theme& t = theme::Theme::actuel();
    if (ton == QLatin1String("ok")) return {t.ok, t.ok_fond};
    if (ton == QLatin1String("alerte")) return {t.alerte, t.alerte_fond};
    if (ton == QLatin1String("erreur")) return {t.erreur, t.erreur_fond};
    if (ton == QLatin1String("accent")) return {t.accent_doux, t.accent_fond};
    return {t.texte_faible, t.fond_3};
}

namespace {

// Works character by character in one pass, so the "&" of an entity just written is not escaped
// again: "<b>" gives "&lt;b&gt;".
QString echapper(const QString& texte) {
    QString sortie;
    sortie.reserve(texte.size());
    for (const QChar c : texte) {
        switch (c.unicode()) {
            case '&': sortie += QStringLiteral("&amp;"); break;
            case '<': sortie += QStringLiteral("&lt;"); break;
            case '>': sortie += QStringLiteral("&gt;"); break;
            case '"': sortie += QStringLiteral("&quot;"); break;
            case '\'': sortie += QStringLiteral("&#x27;"); break;
            default: sortie += c;
        }
    }
    return sortie;
}

// Booleans are written "True" and "False", and floating values with the fewest digits that read
// back to the same number: 0.1 stays "0.1" and 12.0 becomes "12".
QString en_texte(const QVariant& valeur) {
    switch (valeur.typeId()) {
        case QMetaType::Bool: return valeur.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case QMetaType::Double:
        case QMetaType::Float: return QString::number(valeur.toDouble(), 'g', QLocale::FloatingPointShortest);
        default: return valeur.toString();
    }
}

}  // namespace

// Fills a rich-text template: the markup of the template is kept, while each value is escaped so
// that it shows as plain text. A doubled brace gives one literal brace. With n = "A&B",
// "<b>{n}</b> {{x}}" becomes "<b>A&amp;B</b> {x}". An unclosed or unopened brace, or a name
// without a value, throws ValeurRefusee before setText, so the label keeps its former text.
QLabel* texte_riche(QLabel* etiquette, const QString& gabarit, const QVariantMap& valeurs) {
    etiquette->setTextFormat(Qt::RichText);
    QString texte;
    texte.reserve(gabarit.size());
    for (qsizetype i = 0; i < gabarit.size(); ++i) {
        const QChar c = gabarit.at(i);
        const bool double_signe = i + 1 < gabarit.size() && gabarit.at(i + 1) == c;
        if (c == QLatin1Char('{')) {
            if (double_signe) {
                texte += c;
                ++i;
                continue;
            }
            const qsizetype fin = gabarit.indexOf(QLatin1Char('}'), i + 1);
            if (fin < 0) throw ValeurRefusee(QStringLiteral("Le gabarit ouvre une accolade qu'il ne ferme pas."));
            const QString nom = gabarit.mid(i + 1, fin - i - 1);
            const auto it = valeurs.constFind(nom);
            if (it == valeurs.constEnd()) {
                throw ValeurRefusee(QStringLiteral("Le gabarit nomme « ") + nom + QStringLiteral(" », qui n'a pas de valeur."));
            }
            texte += echapper(en_texte(*it));
            // Resumes after the closing brace. The value went straight to the output, so braces
            // inside it are not read as placeholders.
            i = fin;
        } else if (c == QLatin1Char('}')) {
            if (!double_signe) throw ValeurRefusee(QStringLiteral("Le gabarit ferme une accolade qu'il n'a pas ouverte."));
            texte += c;
            ++i;
        } else {
            texte += c;
        }
    }
    etiquette->setText(texte);
    return etiquette;
}

// Empties a layout, nested layouts included, and destroys the widgets it placed. The item is
// always taken at index 0 because the following ones move down after each removal. A null layout
// is accepted.
void vider_disposition(QLayout* disposition) {
    if (!disposition) return;
    // Bounded by the count at the start: a layout that refused to empty must not loop forever.
    const int nombre = disposition->count();
    for (int i = 0; i < nombre; ++i) {
        QLayoutItem* element = disposition->takeAt(0);
        if (!element) continue;
        if (QWidget* w = element->widget()) {
            // Deletion waits for the event loop, since the call may come from a signal of one of
            // these very widgets.
            w->deleteLater();
        } else if (QLayout* imbriquee = element->layout()) {
            vider_disposition(imbriquee);
        }
        // takeAt hands the item over, so it must be deleted here. For a widget this frees just the
        // layout item, not the widget; for a nested layout, the item is the layout itself, emptied
        // just before.
        delete element;
    }
}

// --- Status pill ---

QFont police_pastille(const QFont& base) {
    // The result serves for measuring as well as painting: a pill measured with another font than
    // this one would cut its text or leave a gap.
    QFont police(base);
    police.setPointSizeF(9.5);
    police.setWeight(QFont::DemiBold);
    return police;
}

// Adds up the text, a margin on both sides, the room of the dot if there is one, and some slack.
// peindre_pastille spends the same constants, so a change in one has to be carried to the other.
int largeur_pastille(const QString& texte, const QFont& police, bool point) {
    return QFontMetrics(police).horizontalAdvance(texte) + 2 * MARGE_PASTILLE + (point ? ECART_POINT : 0) + JEU_PASTILLE;
}

// Paints a pill with any painter, not just that of a Pastille. The painter's state is saved and
// restored, so the caller finds its own pen, brush and font again. Half the height as radius gives
// fully round ends.
void peindre_pastille(QPainter& peintre, const QRectF& cadre, const QString& texte, const QString& ton,
                      const QFont& police, bool point) {
    const auto [encre, fond] = couleurs_du_ton(ton);
    const QColor couleur_encre = couleur(encre);
    const qreal rayon = cadre.height() / 2.0;
    peintre.save();
    peintre.setRenderHint(QPainter::Antialiasing, true);
    peintre.setPen(Qt::NoPen);
    peintre.setBrush(couleur(fond));
    peintre.drawRoundedRect(cadre, rayon, rayon);
    qreal x = cadre.left() + MARGE_PASTILLE;
    if (point) {
        peintre.setBrush(couleur_encre);
        peintre.drawEllipse(QRectF(x, cadre.center().y() - POINT / 2.0, POINT, POINT));
        // ECART_POINT runs from the left of the dot to the start of the text, so it covers the
        // dot's own width.
        x += ECART_POINT;
    }
    peintre.setFont(police);
    peintre.setPen(couleur_encre);
    const QRectF zone(x, cadre.top(), cadre.right() - MARGE_PASTILLE - x, cadre.height());
    peintre.drawText(zone, Qt::AlignLeft | Qt::AlignVCenter, texte);
    peintre.restore();
}

Pastille::Pastille(const QString& texte, const QString& ton_, bool point_, QWidget* parent)
    : QLabel(texte, parent), ton(ton_), point(point_) {
    setFixedHeight(HAUTEUR_PASTILLE);
    setFont(police_pastille(font()));
    setContentsMargins(0, 0, 0, 0);
}

// The width follows the text and font of the moment, while the height is the constant one fixed by
// the constructor.
QSize Pastille::sizeHint() const { return QSize(largeur_pastille(text(), font(), point), HAUTEUR_PASTILLE); }

void Pastille::paintEvent(QPaintEvent*) {
    QPainter peintre(this);
    peindre_pastille(peintre, QRectF(rect().adjusted(0, 0, -1, -1)), text(), ton, font(), point);
}

// --- Context menu ---

namespace {

// Qt reads "&" in an action's text as a mnemonic mark, so it is doubled to be shown: "R&D" becomes
// "R&&D".
QString sans_mnemonique(const QString& libelle) {
    QString texte = libelle;
    texte.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return texte;
}

// Connects an entry to its function, called without argument; a failure stays in the slot.
void brancher(QAction* action, QObject* contexte, std::function<void()> fonction, const QString& libelle) {
    if (!fonction) return;
    // `contexte` is the receiver, so the connection ends with it. Exceptions are caught and logged
    // here because they must not travel through Qt's event loop.
    QObject::connect(action, &QAction::triggered, contexte, [fonction = std::move(fonction), libelle]() {
        try {
            fonction();
        } catch (const std::exception& e) {
            qCWarning(journal_widgets) << "Le geste" << libelle << "a échoué :" << e.what();
        } catch (...) {
            qCWarning(journal_widgets) << "Le geste" << libelle << "a échoué.";
        }
    });
}

// The "libelle" property holds the label as it was given; the action's text may also carry doubled
// "&" and a tab with the key. Searches by label therefore go through this function.
QString libelle_de(const QAction* action) {
    const QVariant libelle = action->property("libelle");
    if (libelle.isValid() && !libelle.toString().isEmpty()) return libelle.toString();
    return action->text();
}

}  // namespace

MenuContextuel::MenuContextuel(QWidget* parent) : QMenu(parent) { setObjectName(QStringLiteral("MenuContextuel")); }

// Adds an ordinary entry. An explicit `touche` wins over the key looked up from `commande`, and
// QMenu shows what follows the tab in its shortcut column. That is display alone: no shortcut is
// set on the action, so the key itself has to be wired elsewhere, as clavier_du_tableau does. An
// entry without a function is shown but does nothing.
QAction* MenuContextuel::geste(const QString& libelle, std::function<void()> fonction, const QString& commande,
                               bool actif, const QString& touche) {
    const QString cle = touche.isEmpty() ? touche_de(commande) : touche;
    QString texte = sans_mnemonique(libelle);
    if (!cle.isEmpty()) texte += QLatin1Char('\t') + cle;
    QAction* action = addAction(texte);
    action->setEnabled(actif);
    action->setProperty("libelle", libelle);
    brancher(action, this, std::move(fonction), libelle);
    return action;
}

// Adds an entry set apart by a separator and drawn by a LigneDanger, since an ordinary menu entry
// has no colour of its own. The action keeps its text and its label even though the widget does
// the drawing, which lets libelles() and entree() treat it like the others.
QWidgetAction* MenuContextuel::danger(const QString& libelle, std::function<void()> fonction, const QString& commande,
                                      bool actif) {
    separer();
    auto* action = new QWidgetAction(this);
    action->setText(sans_mnemonique(libelle));
    action->setProperty("libelle", libelle);
    action->setProperty("danger", true);
    auto* ligne = new LigneDanger(action, this, libelle, touche_de(commande));
    // The row is disabled along with its action: the first gives the dimmed colour, the second
    // blocks the trigger.
    ligne->setEnabled(actif);
    action->setDefaultWidget(ligne);
    action->setEnabled(actif);
    brancher(action, this, std::move(fonction), libelle);
    addAction(action);
    return action;
}

// The submenu belongs to this menu. Its raw title is stored on its menu action, so that libelles()
// and entree() find it by the same property as an ordinary entry.
MenuContextuel* MenuContextuel::sous_menu(const QString& titre) {
    auto* menu = new MenuContextuel(this);
    menu->setTitle(sans_mnemonique(titre));
    menu->menuAction()->setProperty("libelle", titre);
    addMenu(menu);
    return menu;
}

// Does nothing on an empty menu or right after another separator, so callers can ask for one
// before each group without checking what precedes.
void MenuContextuel::separer() {
    const QList<QAction*> entrees = actions();
    if (entrees.isEmpty() || entrees.last()->isSeparator()) return;
    addSeparator();
}

QStringList MenuContextuel::libelles() const {
    QStringList libelles;
    for (const QAction* action : actions()) {
        if (!action->isSeparator()) libelles.append(libelle_de(action));
    }
    return libelles;
}

// Finds the first entry whose raw label begins with `debut`, with the case respected, or returns
// null. A beginning is enough for labels that end in a changing value, such as "Copier « ".
QAction* MenuContextuel::entree(const QString& debut) const {
    for (QAction* action : actions()) {
        if (!action->isSeparator() && libelle_de(action).startsWith(debut, Qt::CaseSensitive)) return action;
    }
    return nullptr;
}

// On the "offscreen" platform the menu is filled but not shown, and its entries can still be read
// or triggered. popup() returns at once, so the caller must not count on a choice having been
// made.
void MenuContextuel::ouvrir(const QPoint& position) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    popup(position);
}

LigneDanger::LigneDanger(QWidgetAction* action, QMenu* menu, const QString& libelle, const QString& touche)
    : QFrame(nullptr), action_(action), menu_(menu) {
    // The object name limits the frame's rules to this row, and the hover attribute is what makes
    // the ":hover" rule react. Both labels are plain text, so a name containing markup shows as
    // typed.
    setObjectName(QStringLiteral("LigneDanger"));
    setAttribute(Qt::WA_Hover, true);
    const theme::Theme& t = theme::Theme::actuel();
    setStyleSheet(QStringLiteral("QFrame#LigneDanger { border-radius: 5px; background: transparent; }"
                                 "QFrame#LigneDanger:hover { background: ") +
                  t.erreur_fond + QStringLiteral("; }QLabel { color: ") + t.erreur +
                  QStringLiteral("; background: transparent; }QLabel:disabled { color: ") + t.texte_tenu +
                  QStringLiteral("; }"));
    auto* disposition = new QHBoxLayout(this);
    disposition->setContentsMargins(12, 6, 26, 6);
    disposition->setSpacing(24);
    auto* texte = new QLabel(this);
    texte->setTextFormat(Qt::PlainText);
    texte->setText(libelle);
    disposition->addWidget(texte, 1);
    if (!touche.isEmpty()) {
        auto* cle = new QLabel(this);
        cle->setTextFormat(Qt::PlainText);
        cle->setText(touche);
        disposition->addWidget(cle);
    }
}

// Plays the part of the menu for a click on the embedded row: the menu is closed first, then the
// action triggered, so the gesture runs with no pop-up left open. Closing may lead to the action's
// destruction, hence the guarded pointer tested again before trigger().
void LigneDanger::mouseReleaseEvent(QMouseEvent*) {
    if (!action_ || !action_->isEnabled()) return;
    const QPointer<QWidgetAction> action = action_;
    if (menu_) menu_->close();
    if (action) action->trigger();
}

void copier(const QString& texte) {
    if (QClipboard* presse_papiers = QGuiApplication::clipboard()) presse_papiers->setText(texte);
}

// --- Card and pictogram ---

Carte::Carte(const QString& titre, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Carte"));
    const theme::Theme& t = theme::Theme::actuel();
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(20, 18, 20, 18);
    disposition->setSpacing(14);
    if (!titre.isEmpty()) {
        auto* etiquette = new QLabel(titre, this);
        etiquette->setObjectName(QStringLiteral("TitreCarte"));
        etiquette->setWordWrap(false);
        disposition->addWidget(etiquette);
    }
    // Holds what ajouter and ajouter_rangee receive, below the optional title and with its own
    // tighter spacing. A derived card such as CarteChiffre fills it directly.
    corps = new QVBoxLayout();
    corps->setContentsMargins(0, 0, 0, 0);
    corps->setSpacing(12);
    disposition->addLayout(corps);
    // Leaves before the shadow is made in the dark mode. Whatever must exist in both modes has to
    // be built above this line.
    if (t.est_sombre()) return;
    // The only shadow of the application, in the light mode only; the token's opacity is out of 255.
    auto* ombre = new QGraphicsDropShadowEffect(this);
    ombre->setBlurRadius(14);
    ombre->setOffset(0, 2);
    ombre->setColor(couleur(t.ombre));
    setGraphicsEffect(ombre);
}

void Carte::ajouter(QWidget* widget) { corps->addWidget(widget); }

void Carte::ajouter_rangee(QLayout* rangee) { corps->addLayout(rangee); }

// The search is for a word anywhere in the lowered label, so plurals and sentences match as well.
// A label that matches no row gets ICONE_PAR_DEFAUT.
QString icone_du_libelle(const QString& libelle) {
    const QString bas = libelle.toLower();
    for (const IconeDeCarte& rangee : ICONES_DES_CARTES) {
        for (const QString& mot : rangee.mots) {
            if (bas.contains(mot)) return rangee.icone;
        }
    }
    return ICONE_PAR_DEFAUT;
}

Pictogramme::Pictogramme(const QString& nom_, const QString& ton_, QWidget* parent) : QWidget(parent), nom(nom_) {
    // An unknown tone and "neutre" both fall back on "accent". The image is drawn once in that
    // ink, whereas the background is looked up again at each painting.
    ton = (TONS.contains(ton_) && ton_ != QLatin1String("neutre")) ? ton_ : QStringLiteral("accent");
    image = logo::icone(nom, couleurs_du_ton(ton).first, DESSIN);
    setFixedSize(COTE, COTE);
    setAccessibleName(nom);
}

void Pictogramme::paintEvent(QPaintEvent*) {
    QPainter peintre(this);
    peintre.setRenderHint(QPainter::Antialiasing, true);
    peintre.setPen(Qt::NoPen);
    peintre.setBrush(couleur(couleurs_du_ton(ton).second));
    peintre.drawRoundedRect(QRectF(rect()), 8, 8);
    if (image.isNull()) return;
    // width() counts device pixels, so it is divided by the ratio before centring: an image of 40
    // pixels at ratio 2 takes 20 units. A ratio of 0 is read as 1 to avoid a division by zero.
    qreal ratio = image.devicePixelRatio();
    if (ratio == 0) ratio = 1;
    const qreal largeur = image.width() / ratio;
    const qreal hauteur = image.height() / ratio;
    const int x = static_cast<int>(valeurs::arrondi_entier((COTE - largeur) / 2.0));
    const int y = static_cast<int>(valeurs::arrondi_entier((COTE - hauteur) / 2.0));
    peintre.drawPixmap(x, y, image);
}

// --- Figure card ---

CarteChiffre::CarteChiffre(const QString& etiquette_, const QString& valeur_, const QString& unite,
                           const QString& precision_, const QString& ton, const QString& icone, QWidget* parent)
    : Carte(QString(), parent) {
    // The label sits at the left of its pictogram, then comes the figure with its unit, then the
    // precision line, which is hidden when empty. An explicit icon wins over the one deduced from
    // the label.
    setMinimumWidth(LARGEUR_MINIMALE);
    const theme::Theme& t = theme::Theme::actuel();

    auto* tete = new QHBoxLayout();
    tete->setSpacing(10);
    etiquette = new QLabel(etiquette_.toUpper(), this);
    etiquette->setObjectName(QStringLiteral("Etiquette"));
    etiquette->setWordWrap(true);
    tete->addWidget(etiquette, 1, Qt::AlignVCenter);
    pictogramme = new Pictogramme(icone.isEmpty() ? icone_du_libelle(etiquette_) : icone,
                                  ton.isEmpty() ? QStringLiteral("accent") : ton, this);
    tete->addWidget(pictogramme, 0, Qt::AlignTop);
    corps->addLayout(tete);

    auto* rangee = new QHBoxLayout();
    rangee->setSpacing(7);
    valeur = new QLabel(this);
    valeur->setTextFormat(Qt::PlainText);
    valeur->setText(valeur_);
    valeur->setObjectName(QStringLiteral("Chiffre"));
    // Must be set before the first poser_taille, which writes the colour into the same style sheet
    // as the size. Without a known tone it stays empty, and the sheet then names no colour.
    couleur_ = TONS.contains(ton) ? couleurs_du_ton(ton).first : QString();
    // Without a unit the figure takes the whole row and its own text must not dictate a minimum
    // width; the card can then narrow and ajuster_le_chiffre reduce the type. With a unit the
    // label keeps its natural width, so that the unit stays right beside it.
    if (unite.isEmpty()) {
        valeur->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        valeur->setMinimumWidth(0);
    }
    // 0 differs from TAILLE_MAX, which makes the next call write the style sheet instead of
    // returning early.
    taille_ = 0;
    poser_taille(TAILLE_MAX);
    valeur->installEventFilter(this);
    rangee->addWidget(valeur, unite.isEmpty() ? 1 : 0);
    if (!unite.isEmpty()) {
        auto* etiquette_unite = new QLabel(unite, this);
        etiquette_unite->setStyleSheet(QStringLiteral("color: ") + t.texte_faible + QStringLiteral("; font-size: 16px;"));
        etiquette_unite->setAlignment(Qt::AlignBottom);
        rangee->addWidget(etiquette_unite);
        rangee->addStretch(1);
    }
    corps->addLayout(rangee);

    precision = new QLabel(precision_, this);
    precision->setObjectName(QStringLiteral("SousTitre"));
    precision->setWordWrap(true);
    precision->setVisible(!precision_.isEmpty());
    corps->addWidget(precision);
}

// Does nothing for the size already in place. That matters because this runs inside the label's
// resize event: rewriting the sheet each time could cause another layout and another resize. The
// whole sheet is replaced, so the colour has to be written again with the size.
void CarteChiffre::poser_taille(int taille) {
    if (taille == taille_) return;
    taille_ = taille;
    QString style = QStringLiteral("font-size: ") + QString::number(taille) + QStringLiteral("px;");
    if (!couleur_.isEmpty()) style += QStringLiteral(" color: ") + couleur_ + QLatin1Char(';');
    valeur->setStyleSheet(style);
}

// Tries sizes from TAILLE_MAX downwards, one pixel at a time, and keeps the first at which the
// text fits the label. TAILLE_MIN is taken without being measured, so a very long figure may still
// exceed its place. Before the label has a width there is nothing to fit and the size is left
// alone.
void CarteChiffre::ajuster_le_chiffre() {
    const int place = valeur->width();
    if (place <= 0) return;
    QFont police = valeur->font();
    int taille = TAILLE_MAX;
    while (taille > TAILLE_MIN) {
        police.setPixelSize(taille);
        if (QFontMetrics(police).horizontalAdvance(valeur->text()) <= place) break;
        --taille;
    }
    poser_taille(taille);
}

// Watches the label's own resizes, because the room left for the figure is known when the layout
// has placed it. The event goes on to the base class and is not consumed.
bool CarteChiffre::eventFilter(QObject* objet, QEvent* evenement) {
    if (objet == valeur && evenement->type() == QEvent::Resize) ajuster_le_chiffre();
    return Carte::eventFilter(objet, evenement);
}

// Builds a new menu at each call, owned by the card. The entry towards the detail appears just
// when a Navigation is found among the parents and commandes::source_du_chiffre names a screen for
// this label; the two copy entries are there in both cases.
MenuContextuel* CarteChiffre::menu_contextuel() {
    auto* menu = new MenuContextuel(this);
    const QString texte = etiquette->text();
    // The label was put in capitals for display, so it is brought back to sentence case: "TAUX DE
    // PRÉSENCE" gives "Taux de présence".
    const QString libelle = texte.left(1).toUpper() + texte.mid(1).toLower();
    QPointer<QWidget> espace;
    // Walks up to the nearest parent that also implements Navigation. The widget itself is
    // remembered, since a QPointer can follow a QObject and the interface is recovered from it by
    // a cast.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (dynamic_cast<Navigation*>(w)) {
            espace = w;
            break;
        }
    }
    const QStringList ouvrables = espace ? dynamic_cast<Navigation*>(espace.data())->codes_des_ecrans() : QStringList();
    const QString code = commandes::source_du_chiffre(libelle, ouvrables);
    if (!code.isEmpty()) {
        // The host may be gone by the time the entry is chosen, so the guarded pointer is tested
        // and cast again inside the function.
        menu->geste(QStringLiteral("Voir le détail"), [espace, code]() {
            if (auto* navigation = espace ? dynamic_cast<Navigation*>(espace.data()) : nullptr) navigation->aller_a(code);
        });
        menu->separer();
    }
    const QString chiffre = valeur->text();
    menu->geste(QStringLiteral("Copier « ") + chiffre + QStringLiteral(" »"), [chiffre]() { copier(chiffre); });
    menu->geste(QStringLiteral("Copier le libellé et la valeur"),
                [libelle, chiffre]() { copier(libelle + QStringLiteral(" : ") + chiffre); });
    return menu;
}

void CarteChiffre::contextMenuEvent(QContextMenuEvent* evenement) { menu_contextuel()->ouvrir(evenement->globalPos()); }

// --- Card grid ---

int colonnes_de_cartes(const QList<int>& minimums, int largeur, int ecart) {
    // Tries one row, then two, and so on, with the columns needed for that many rows, and keeps
    // the first arrangement that fits. For minimums 200, 200, 300, 200, a gap of 16 and a width of
    // 650, four columns need 948; two rows give two columns of 300 and 200, which need 516 and
    // fit. Three columns are not tried, as they would leave one card alone below. When nothing
    // fits, the answer is 1.
    const qsizetype n = minimums.size();
    if (n == 0) return 1;
    for (qsizetype rangs = 1; rangs <= n; ++rangs) {
        // Rounded-up division: 5 cards in 2 rows need 3 columns.
        const qsizetype c = (n + rangs - 1) / rangs;
        long long besoin = static_cast<long long>(c - 1) * ecart;
        for (qsizetype j = 0; j < c; ++j) {
            int plus_large = 0;
            // Card k stands in column k modulo c, so stepping by c visits one column. disposer
            // places the cards by the same rule.
            for (qsizetype k = j; k < n; k += c) plus_large = std::max(plus_large, minimums.at(k));
            besoin += plus_large;
        }
        if (besoin <= largeur) return static_cast<int>(c);
    }
    return 1;
}

GrilleDeCartes::GrilleDeCartes(QWidget* parent) : QWidget(parent) {
    grille = new QGridLayout(this);
    grille->setContentsMargins(0, 0, 0, 0);
    grille->setHorizontalSpacing(ECART);
    grille->setVerticalSpacing(ECART);
    // Leaves the widget's minimum to minimumSizeHint() rather than to the columns now in place.
    grille->setSizeConstraint(QLayout::SetNoConstraint);
}

// Follows the order of `cartes`, which lets colonnes_de_cartes and disposer use the same index for
// a card and its need.
QList<int> GrilleDeCartes::minimums() const {
    QList<int> besoins;
    besoins.reserve(cartes.size());
    for (QWidget* carte : cartes) besoins.append(std::max(LARGEUR_CARTE, carte->minimumSizeHint().width()));
    return besoins;
}

int GrilleDeCartes::largeur_minimale() const {
    int largeur = LARGEUR_CARTE;
    for (int besoin : minimums()) largeur = std::max(largeur, besoin);
    return largeur;
}

// Asks for the width of the widest single card and not of the present columns; otherwise the grid
// could not be narrowed enough to go to fewer columns. An empty grid asks for no width.
QSize GrilleDeCartes::minimumSizeHint() const {
    return QSize(cartes.isEmpty() ? 0 : largeur_minimale(), grille->minimumSize().height());
}

void GrilleDeCartes::resizeEvent(QResizeEvent* evenement) {
    QWidget::resizeEvent(evenement);
    disposer();
}

// Chooses the column count for the present width and places the cards row by row. It runs at each
// resize, so it returns early when the count is unchanged and the grid already holds each card.
void GrilleDeCartes::disposer() {
    int largeur = width();
    // A grid that has no width yet borrows its parent's, so that the first arrangement is close to
    // the final one.
    if (largeur == 0) largeur = parentWidget() ? parentWidget()->width() : 0;
    const QList<int> besoins = minimums();
    const int c = colonnes_de_cartes(besoins, largeur, ECART);
    const bool toutes_posees =
        std::all_of(cartes.begin(), cartes.end(), [this](QWidget* carte) { return grille->indexOf(carte) >= 0; });
    if (c == colonnes && toutes_posees) return;
    for (QWidget* carte : cartes) grille->removeWidget(carte);
    const int anciennes = std::max({colonnes, c, grille->columnCount()});
    // A grid layout keeps the stretch of a column even once it is empty, so going from 4 columns
    // to 2 would leave two blank ones taking their share. All are reset first.
    for (int j = 0; j < anciennes; ++j) grille->setColumnStretch(j, 0);
    // With 3 columns, card 4 goes to row 1, column 1. c is at least 1, so the division holds for
    // an empty list too.
    for (qsizetype k = 0; k < cartes.size(); ++k) grille->addWidget(cartes.at(k), static_cast<int>(k / c), static_cast<int>(k % c));
    if (cartes.isEmpty()) {
        grille->setColumnStretch(0, 1);
    } else {
        for (int j = 0; j < c; ++j) {
            int plus_large = 0;
            for (qsizetype k = j; k < cartes.size(); k += c) plus_large = std::max(plus_large, besoins.at(k));
            // The spare width is shared in proportion to the needs: columns whose widest cards ask
            // for 300 and 200 grow at 3 to 2.
            grille->setColumnStretch(j, plus_large);
        }
    }
    colonnes = c;
    updateGeometry();
}

// Replaces the cards and takes charge of the new ones: they are destroyed at the next call. A card
// of the previous list must not be given again, since its deletion is already scheduled.
void GrilleDeCartes::poser(const QList<QWidget*>& nouvelles) {
    // The old figures leave before any new one is added, so the two never show side by side.
    for (QWidget* carte : cartes) {
        grille->removeWidget(carte);
        carte->setParent(nullptr);
        carte->deleteLater();
    }
    cartes = nouvelles;
    // No arrangement has 0 columns, so this forces disposer to place the new cards even if their
    // count of columns is the same as before.
    colonnes = 0;
    disposer();
}

// ===== Frame of a screen: colour tokens, key texts, elided label, header, banner, read-only
// field, status bar, rail =====

QColor couleur(const QString& jeton) {
    // Reads "rgba(r, g, b, a)" or any notation QColor knows, and answers with this faint black
    // when the text makes no sense, so painting goes on. "rgba(10, 20, 30, 0.5)" has opacity 127,
    // a fourth part of 40 gives 40, and three parts alone give an opaque colour.
    const QColor repli(0, 0, 0, 18);
    const QString texte = jeton.trimmed();
    if (texte.startsWith(QLatin1String("rgba(")) && texte.endsWith(QLatin1Char(')'))) {
        // Drops the five characters of the opening and the closing parenthesis, hence size minus
        // 6.
        const QStringList morceaux = texte.mid(5, texte.size() - 6).split(QLatin1Char(','));
        if (morceaux.size() < 3) return repli;
        const auto lire = [](const QString& morceau, bool& ok) {
            const double n = morceau.trimmed().toDouble(&ok);
            if (ok && !std::isfinite(n)) ok = false;
            return n;
        };
        int composantes[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            const double n = lire(morceaux.at(i), ok);
            // The bound keeps the conversion to int below within the range of the type.
            if (!ok || std::fabs(n) > 1e9) return repli;
            composantes[i] = static_cast<int>(std::trunc(n));
        }
        double alpha = 1.0;
        if (morceaux.size() > 3) {
            bool ok = false;
            alpha = lire(morceaux.at(3), ok);
            if (!ok || std::fabs(alpha) > 1e9) return repli;
        }
        // At most 1 is a fraction (so 1 is opaque); above, already out of 255.
        const int opacite = static_cast<int>(std::trunc(alpha <= 1.0 ? alpha * 255.0 : alpha));
        return QColor(composantes[0], composantes[1], composantes[2], opacite);
    }
    const QColor lue(texte);
    return lue.isValid() ? lue : repli;
}

namespace {

// The key names of one chord ("Ctrl++" gives "Ctrl" and "+"): a "+" right after a separator, or
// at the start, is the plus key itself.
QStringList noms_de_l_accord(const QString& accord) {
    QStringList noms;
    qsizetype debut = 0;
    while (debut < accord.size()) {
        // The search starts one character past the beginning of the name, so a "+" standing there
        // is taken as a name. In "Ctrl++" the first name ends at index 4 and the next begins at
        // index 5; no other "+" follows, so the rest, "+", is the last name.
        const qsizetype plus = accord.indexOf(QLatin1Char('+'), debut + 1);
        if (plus < 0) {
            noms.append(accord.mid(debut));
            break;
        }
        noms.append(accord.mid(debut, plus - debut));
        debut = plus + 1;
    }
    return noms;
}

// A name without an entry, such as "Ctrl" or a letter, is returned unchanged.
QString nom_francais(const QString& nom) {
    for (const auto& [portable, affiche] : NOMS_DES_TOUCHES) {
        if (portable == nom) return affiche;
    }
    return nom;
}

}  // namespace

// Turns a shortcut from the portable notation into what the person reads: "Ctrl+Shift+Del" becomes
// "Ctrl+Maj+Suppr". On macOS Qt's native text is used instead, or the portable text if Qt gives
// none back.
QString texte_de_touche(const QString& portable) {
    if (portable.isEmpty()) return QString();
#if defined(Q_OS_MACOS)
    const QString natif = QKeySequence(portable, QKeySequence::PortableText).toString(QKeySequence::NativeText);
    return natif.isEmpty() ? portable : natif;
#else
    // Chords of a sequence are separated by ", " in the portable notation.
    QStringList accords;
    for (const QString& accord : portable.split(QStringLiteral(", "))) {
        QStringList noms = noms_de_l_accord(accord);
        for (QString& nom : noms) nom = nom_francais(nom);
        accords.append(noms.join(QLatin1Char('+')));
    }
    return accords.join(QStringLiteral(", "));
#endif
}

QString touche_de(const QString& commande) { return texte_de_touche(raccourcis::touche(commande)); }

// --- Elided label ---

EtiquetteElidee::EtiquetteElidee(const QString& texte, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // The base method is called directly: no tool tip can be decided before the label has a width,
    // and the first resize takes care of it.
    QLabel::setText(texte);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// Lets the layout shrink the label down to an ellipsis, or to the floor set by garder_au_moins.
// With a floor of 96, a text of 300 may shrink to 96, while a text of 60 asks for 60 and no more.
// The base class would ask for the full text.
QSize EtiquetteElidee::minimumSizeHint() const {
    const QFontMetrics mesure = fontMetrics();
    int largeur = mesure.horizontalAdvance(QStringLiteral("…"));
    if (plancher_ > 0) {
        const QMargins m = contentsMargins();
        const int entiere = mesure.horizontalAdvance(text()) + m.left() + m.right() + 2 * margin();
        largeur = std::max(largeur, std::min(entiere, plancher_));
    }
    return QSize(largeur, QLabel::minimumSizeHint().height());
}

void EtiquetteElidee::garder_au_moins(int largeur) {
    plancher_ = std::max(0, largeur);
    updateGeometry();
}

// Hides the setText of QLabel, which is not virtual: a call through a QLabel pointer would change
// the text without refreshing the tool tip.
void EtiquetteElidee::setText(const QString& texte) {
    QLabel::setText(texte);
    infobulle();
}

bool EtiquetteElidee::coupe() const { return fontMetrics().horizontalAdvance(text()) > contentsRect().width(); }

// The full text is offered as a tool tip just while it is cut; a text that fits clears the tip.
// Both the text and the width decide, hence the calls from setText and resizeEvent.
void EtiquetteElidee::infobulle() { setToolTip(coupe() ? text() : QString()); }

void EtiquetteElidee::resizeEvent(QResizeEvent* evenement) {
    QLabel::resizeEvent(evenement);
    infobulle();
}

// A text that fits is left to QLabel. A cut one is elided for the painting alone, so text() still
// returns it whole for measuring and for the tool tip.
void EtiquetteElidee::paintEvent(QPaintEvent* evenement) {
    if (!coupe()) {
        QLabel::paintEvent(evenement);
        return;
    }
    const QRect cadre = contentsRect();
    const QString coupee = fontMetrics().elidedText(text(), Qt::ElideRight, cadre.width());
    QPainter peintre(this);
    peintre.setPen(palette().color(foregroundRole()));
    peintre.drawText(cadre, static_cast<int>(alignment()) | Qt::TextSingleLine, coupee);
}

// --- Screen header ---

EnTetePage::EnTetePage(const QString& titre_, const QString& sous_titre_, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("EnTetePage"));
    setFixedHeight(HAUTEUR);
    // The width is ignored so that a long title does not widen the window; the labels elide
    // instead.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    actions_ = new QHBoxLayout(this);
    actions_->setContentsMargins(32, 0, 32, 0);
    actions_->setSpacing(12);
    auto* colonne = new QVBoxLayout();
    colonne->setSpacing(2);
    titre = new EtiquetteElidee(titre_, this);
    titre->setObjectName(QStringLiteral("TitrePage"));
    // Beside two selectors and two actions at 1024 pixels, the title once shrank to a lone "…".
    titre->garder_au_moins(96);
    colonne->addWidget(titre);
    sous_titre = new EtiquetteElidee(sous_titre_, this);
    sous_titre->setObjectName(QStringLiteral("SousTitre"));
    sous_titre->setVisible(!sous_titre_.isEmpty());
    colonne->addWidget(sous_titre);
    actions_->addLayout(colonne, 1);
    // Remembers the place just after the title column. Tools are inserted there and actions
    // appended at the end, so tools stay to the left of the actions whatever the order of the
    // calls.
    rang_outils_ = actions_->count();
}

void EnTetePage::preciser(const QString& texte) {
    sous_titre->setText(texte);
    sous_titre->setVisible(!texte.isEmpty());
}

void EnTetePage::outil(QWidget* widget) {
    if (!widget) return;
    // The rank does not move, so the last tool added comes first: A then B gives title, B, A,
    // actions. The layout gives the widget its new parent, which hides it, hence the explicit
    // show.
    actions_->insertWidget(rang_outils_, widget);
    widget->setVisible(true);
}

QPushButton* EnTetePage::action(const QString& texte, const QString& role, const QString& raccourci,
                                const QIcon& icone) {
    auto* bouton = new QPushButton(texte, this);
    if (!role.isEmpty()) bouton->setProperty("role", role);
    if (!icone.isNull()) {
        bouton->setIcon(icone);
        bouton->setIconSize(QSize(15, 15));
    }
    if (!raccourci.isEmpty()) {
        // `raccourci` may be the name of a command or a key in portable notation: the command is
        // looked up first, and if it has no key the text itself is read as one.
        QString cle = touche_de(raccourci);
        if (cle.isEmpty()) cle = texte_de_touche(raccourci);
        bouton->setToolTip(texte + QStringLiteral(" — ") + cle);
        bouton->setProperty("commande", raccourci);
    }
    actions_->addWidget(bouton);
    return bouton;
}

// --- Banner ---

Bandeau::Bandeau(const QString& texte, const QString& ton_, const QString& action, QWidget* parent)
    : QFrame(parent) {
    setFixedHeight(HAUTEUR);
    auto* disposition = new QHBoxLayout(this);
    disposition->setContentsMargins(20, 0, 20, 0);
    disposition->setSpacing(11);
    texte_ = new EtiquetteElidee(QString(), this);
    texte_->setTextFormat(Qt::PlainText);
    texte_->setStyleSheet(QStringLiteral("background: transparent; font-size: 12px;"));
    disposition->addWidget(texte_, 1);
    bouton_ = new QPushButton(action, this);
    bouton_->setProperty("role", QStringLiteral("discret"));
    bouton_->setCursor(Qt::PointingHandCursor);
    connect(bouton_, &QPushButton::clicked, this, [this] { Q_EMIT declenche(); });
    bouton_->setVisible(!action.isEmpty());
    disposition->addWidget(bouton_);
    // Starts from an empty tone, so that poser sees a change and writes the style sheets for the
    // tone received.
    ton = QString();
    poser(texte, ton_);
}

// Changes text and tone together, and shows or hides the banner: an empty text hides it. The style
// sheets are rewritten when the tone differs from the last one, which spares a new styling when
// the text alone changes.
void Bandeau::poser(const QString& texte, const QString& ton_) {
    const theme::Theme& t = theme::Theme::actuel();
    const auto [encre, fond] = couleurs_du_ton(ton_ == QLatin1String("info") ? QStringLiteral("accent") : ton_);
    if (ton_ != ton) {
        ton = ton_;
        setStyleSheet(QStringLiteral("QFrame { background: ") + fond +
                      QStringLiteral("; border: none; border-bottom: 1px solid ") + t.bord + QStringLiteral("; }"));
        texte_->setStyleSheet(QStringLiteral("background: transparent; font-size: 12px; color: ") + encre +
                              QLatin1Char(';'));
        bouton_->setStyleSheet(QStringLiteral("color: ") + encre +
                               QStringLiteral("; background: transparent; border: none;"));
    }
    texte_->setText(texte);
    if (texte.isEmpty()) {
        hide();
    } else if (!isWindow()) {
        show();
    } else {
        // Not in its host yet: showing it would open a window of its own. It shows when it
        // joins its host.
        setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    }
}

// --- Read-only field ---

ChampLu::ChampLu(const QString& etiquette_, const QString& valeur_, bool chiffre, QWidget* parent) : QWidget(parent) {
    const theme::Theme& t = theme::Theme::actuel();
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(7);
    auto* haut = new QHBoxLayout();
    haut->setSpacing(8);
    etiquette = new QLabel(this);
    etiquette->setTextFormat(Qt::PlainText);
    etiquette->setText(etiquette_);
    etiquette->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 500; color: ") + t.texte_faible +
                             QLatin1Char(';'));
    haut->addWidget(etiquette);
    marque = new QLabel(QStringLiteral("lecture seule"), this);
    marque->setObjectName(QStringLiteral("Raccourci"));
    haut->addWidget(marque);
    haut->addStretch(1);
    disposition->addLayout(haut);
    valeur = new QLabel(this);
    valeur->setTextFormat(Qt::PlainText);
    valeur->setText(valeur_);
    valeur->setFixedHeight(38);
    // The value cannot be edited, but it can still be selected with the mouse and copied.
    valeur->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QString style;
    if (chiffre) style = QStringLiteral("font-family: ") + theme::familles(t.police_chiffre).join(QStringLiteral(", ")) +
                         QStringLiteral("; ");
    style += QStringLiteral("font-size: 13px; color: ") + t.texte_tenu + QStringLiteral("; background: ") + t.fond +
             QStringLiteral("; border: 1px solid ") + t.bord_faible + QStringLiteral("; border-radius: ") +
             QString::number(t.rayon) + QStringLiteral("px; padding: 0 12px;");
    valeur->setStyleSheet(style);
    disposition->addWidget(valeur);
}

// --- Status bar ---

namespace {
QLabel* etiquette_de_barre(QWidget* parent, const QString& style) {
    auto* etiquette = new QLabel(parent);
    etiquette->setTextFormat(Qt::PlainText);
    etiquette->setStyleSheet(style);
    return etiquette;
}
}  // namespace

BarreEtat::BarreEtat(const QString& version, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("BarreEtat"));
    setFixedHeight(HAUTEUR);
    const theme::Theme& t = theme::Theme::actuel();
    auto* disposition = new QHBoxLayout(this);
    disposition->setContentsMargins(14, 0, 14, 0);
    disposition->setSpacing(0);
    liaison_ = etiquette_de_barre(this, QStringLiteral("font-size: 11px;"));
    contexte_ = etiquette_de_barre(this, QStringLiteral("font-size: 11px; color: ") + t.texte_faible + QLatin1Char(';'));
    file_ = etiquette_de_barre(this, QStringLiteral("font-size: 11px;"));
    version_ = etiquette_de_barre(this, QStringLiteral("font-family: ") +
                                            theme::familles(t.police_chiffre).join(QStringLiteral(", ")) +
                                            QStringLiteral("; font-size: 11px; color: ") + t.texte_tenu +
                                            QLatin1Char(';'));
    version_->setText(version.isEmpty() ? QString() : QStringLiteral("v") + version);
    disposition->addWidget(liaison_);
    disposition->addSpacing(12);
    disposition->addWidget(contexte_);
    disposition->addStretch(1);
    disposition->addWidget(file_);
    disposition->addSpacing(12);
    disposition->addWidget(version_);
    // The default timer is put in place first, then the link is stated through liaison, so a new
    // bar already has a text and a colour.
    poser_la_minuterie({});
    liaison(QStringLiteral("en-ligne"), QStringLiteral("En ligne"));
}

// Replaces the way a delay is waited for; an empty function brings back the real timer. The
// default one is tied to this bar, so a pending delay ends with it.
void BarreEtat::poser_la_minuterie(Minuterie minuterie) {
    if (minuterie) {
        minuterie_ = std::move(minuterie);
        return;
    }
    minuterie_ = [this](int duree_ms, std::function<void()> fin) { QTimer::singleShot(duree_ms, this, std::move(fin)); };
}

// States the link again from the saved state and raw text, not from what is displayed. The mention
// of the incomplete copy is thus added or removed cleanly and does not pile up.
void BarreEtat::copie_incomplete(bool incomplete) {
    if (incomplete == incomplete_) return;
    incomplete_ = incomplete;
    liaison(etat_, texte_liaison_);
}

// Shows the state of the connection. When the copy is incomplete and the text begins with "En
// ligne", COPIE_INCOMPLETE takes the place of those words and the rest is kept; with another text
// it is added at the end in lower case. Green gives way to the warning colour in the first case,
// and an unknown state takes the error colour.
void BarreEtat::liaison(const QString& etat, const QString& texte) {
    etat_ = etat;
    texte_liaison_ = texte;
    const theme::Theme& t = theme::Theme::actuel();
    const QLatin1String en_ligne("En ligne");
    const bool remplace = incomplete_ && etat == QLatin1String("en-ligne") && texte.startsWith(en_ligne);
    const QString encre = remplace                               ? t.alerte
                          : etat == QLatin1String("en-ligne")     ? t.ok
                          : etat == QLatin1String("hors-ligne") ? t.alerte
                                                                : t.erreur;
    // Whatever the link says (a download under way, offline), the incomplete copy is said too.
    const QString dit = remplace      ? COPIE_INCOMPLETE + texte.mid(en_ligne.size())
                        : incomplete_ ? texte + QStringLiteral(" · ") + COPIE_INCOMPLETE.toLower()
                                      : texte;
    liaison_->setText(QStringLiteral("● ") + dit);
    liaison_->setStyleSheet(QStringLiteral("font-size: 11px; color: ") + encre + QLatin1Char(';'));
}

void BarreEtat::contexte(const QString& texte) {
    contexte_garde_ = texte;
    contexte_->setText(texte);
}

// Shows a passing message in the place of the context, then puts the context back. The context set
// by contexte() is the one restored, even if it was set during the delay; the text displayed
// beforehand serves when none has been set.
void BarreEtat::annoncer(const QString& texte, int duree_ms) {
    const QString garde = contexte_garde_ ? *contexte_garde_ : contexte_->text();
    contexte_->setText(texte);
    const QPointer<BarreEtat> barre(this);
    minuterie_(duree_ms, [barre, texte, garde] {
        // The text is compared so that a newer message or context shown in the meantime is left
        // alone. The pointer is guarded because a replaced timer may fire after the bar is gone.
        if (!barre || barre->contexte_->text() != texte) return;
        barre->contexte_->setText(barre->contexte_garde_ ? *barre->contexte_garde_ : garde);
    });
}

// Words the count of pending and refused writes, and leaves out a count of 0. The noun is said
// once: 3 pending and 1 refused read as "écritures en attente" then "refusée", while refused
// writes alone read as "écritures refusées". One refusal is enough for the error colour.
void BarreEtat::file(int en_attente, int refusees) {
    const theme::Theme& t = theme::Theme::actuel();
    QStringList morceaux;
    if (en_attente != 0) {
        morceaux.append(compte_fr::entier(en_attente) + QStringLiteral(" écriture") +
                        (en_attente > 1 ? QStringLiteral("s") : QString()) + QStringLiteral(" en attente"));
    }
    if (refusees != 0) {
        const QString s = refusees > 1 ? QStringLiteral("s") : QString();
        if (en_attente != 0) {
            morceaux.append(compte_fr::entier(refusees) + QStringLiteral(" refusée") + s);
        } else {
            morceaux.append(compte_fr::entier(refusees) + QStringLiteral(" écriture") + s + QStringLiteral(" refusée") + s);
        }
    }
    file_->setText(morceaux.join(QStringLiteral(" · ")));
    file_->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 500; color: ") +
                         (refusees != 0 ? t.erreur : t.alerte) + QLatin1Char(';'));
}

// Joins the link, the context and the queue as displayed, skipping empty ones. The version is left
// out.
QString BarreEtat::texte() const {
    QStringList morceaux;
    for (const QLabel* etiquette : {liaison_, contexte_, file_}) {
        if (!etiquette->text().isEmpty()) morceaux.append(etiquette->text());
    }
    return morceaux.join(QStringLiteral(" · "));
}

// --- Icon rail ---

Rail::Rail(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Rail"));
    setFixedWidth(LARGEUR);
    v_ = new QVBoxLayout(this);
    v_->setContentsMargins(0, 8, 0, 8);
    v_->setSpacing(2);
    v_->setAlignment(Qt::AlignHCenter);
    groupe_ = new QButtonGroup(this);
    // The group keeps a single entry checked. Buttons made by outil() are not in it and cannot be
    // checked.
    groupe_->setExclusive(true);
}

// Makes a button and appends it to the column. The first one asked for at the bottom adds the
// stretch that pushes it down. Since buttons are appended in order, any button added after that
// one lands in the lower part too, whatever its `bas`: the upper ones must come first.
QPushButton* Rail::fabriquer(const QIcon& icone, const QString& infobulle, bool bas) {
    if (bas && !ressort_pose_) {
        v_->addStretch(1);
        ressort_pose_ = true;
    }
    auto* bouton = new QPushButton(this);
    bouton->setObjectName(QStringLiteral("BoutonRail"));
    if (!icone.isNull()) {
        bouton->setIcon(icone);
        bouton->setIconSize(QSize(19, 19));
    }
    bouton->setToolTip(infobulle);
    bouton->setCursor(Qt::PointingHandCursor);
    v_->addWidget(bouton, 0, Qt::AlignHCenter);
    return bouton;
}

// Adds an entry that can be chosen, known by its key. The key is copied into both connections, and
// an empty tool tip is replaced by it. The menu position is given in global coordinates, ready for
// opening a pop-up.
QPushButton* Rail::entree(const QString& cle, const QIcon& icone, const QString& infobulle, bool bas) {
    QPushButton* bouton = fabriquer(icone, infobulle.isEmpty() ? cle : infobulle, bas);
    bouton->setCheckable(true);
    groupe_->addButton(bouton);
    boutons_.append({cle, bouton});
    connect(bouton, &QPushButton::clicked, this, [this, cle] { Q_EMIT change(cle); });
    bouton->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bouton, &QWidget::customContextMenuRequested, this,
            [this, cle, bouton](const QPoint& position) { Q_EMIT menu_demande(cle, bouton->mapToGlobal(position)); });
    // The first entry is checked at once, so a rail with entries has an active one; no signal goes
    // out for it.
    if (boutons_.size() == 1) bouton->setChecked(true);
    return bouton;
}

QPushButton* Rail::outil(const QIcon& icone, const QString& infobulle, bool bas) {
    return fabriquer(icone, infobulle, bas);
}

// Checks the entry from code. Since `change` is sent on a click and not on a check, listeners are
// not told, which avoids a loop when they call this themselves. An unknown key changes nothing.
// The mark is painted by the rail, so the rail is asked to repaint.
void Rail::choisir(const QString& cle) {
    if (QPushButton* b = bouton(cle)) {
        b->setChecked(true);
        update();
    }
}

QStringList Rail::cles() const {
    QStringList cles;
    for (const auto& [cle, bouton] : boutons_) cles.append(cle);
    return cles;
}

QPushButton* Rail::bouton(const QString& cle) const {
    for (const auto& [nom, bouton] : boutons_) {
        if (nom == cle) return bouton;
    }
    return nullptr;
}

QString Rail::active() const {
    const QAbstractButton* coche = groupe_->checkedButton();
    if (!coche) return QString();
    for (const auto& [cle, bouton] : boutons_) {
        if (bouton == coche) return cle;
    }
    return QString();
}

void Rail::separateur() {
    auto* ligne = new QFrame(this);
    ligne->setObjectName(QStringLiteral("Separateur"));
    ligne->setFixedSize(26, 1);
    v_->addSpacing(8);
    v_->addWidget(ligne, 0, Qt::AlignHCenter);
    v_->addSpacing(8);
}

// Places the mark at the left edge of the rail, 18 high and centred on the checked button: for a
// button at y = 100 and 40 high, it starts at 100 + 22 / 2 = 111. Without a checked button there
// is no mark.
std::optional<QRectF> Rail::trait() const {
    const QAbstractButton* coche = groupe_->checkedButton();
    if (!coche) return std::nullopt;
    const qreal y = coche->mapTo(this, QPoint(0, 0)).y() + (coche->height() - 18) / 2.0;
    return QRectF(0, y, 3, 18);
}

void Rail::paintEvent(QPaintEvent* evenement) {
    QFrame::paintEvent(evenement);
    const std::optional<QRectF> zone = trait();
    if (!zone) return;
    const theme::Theme& t = theme::Theme::actuel();
    QPainter peintre(this);
    peintre.setRenderHint(QPainter::Antialiasing, true);
    peintre.setPen(Qt::NoPen);
    peintre.setBrush(couleur(t.est_sombre() ? t.accent_doux : t.accent));
    peintre.drawRoundedRect(*zone, 1.5, 1.5);
    peintre.end();
}


// ===== Table gestures: selection, copy, keyboard and right-click =====

namespace {

// Name of the dynamic property under which tableau_de_lecture keeps its last menu on the table and
// dernier_menu finds it.
constexpr const char* PROPRIETE_DERNIER_MENU = "dernier_menu";

// One cell as one line of text: what the item shows (the model's display value where the cell
// holds no item), every run of white space written as one ordinary space, none at either end.
QString cellule_texte(const QTableView* tableau, int rang, int colonne) {
    QString texte;
    const auto* table = qobject_cast<const QTableWidget*>(tableau);
    // A QTableWidget creates its items on demand, so a cell may have none; the model is then asked
    // instead.
    if (const QTableWidgetItem* element = table ? table->item(rang, colonne) : nullptr) {
        texte = element->text();
    } else if (const QAbstractItemModel* modele = tableau->model()) {
        texte = modele->index(rang, colonne).data(Qt::DisplayRole).toString();
    }
    texte.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return valeurs::mots(texte).join(QLatin1Char(' '));
}

// A column title without the leading marks of a filtered column ("● ").
QString titre_de_colonne(const QTableView* tableau, int colonne) {
    QString titre;
    if (const auto* table = qobject_cast<const QTableWidget*>(tableau)) {
        if (const QTableWidgetItem* element = table->horizontalHeaderItem(colonne)) titre = element->text();
    } else if (const QAbstractItemModel* modele = tableau->model()) {
        titre = modele->headerData(colonne, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    qsizetype debut = 0;
    while (debut < titre.size() && (titre[debut] == QChar(0x25CF) || titre[debut] == QLatin1Char(' '))) ++debut;
    return titre.mid(debut);
}

// A text for a menu label: whole up to `borne` characters, else its first `borne` - 1 and "…".
QString court(const QString& texte, int borne = 32) {
    if (valeurs::longueur(texte) <= borne) return texte;
    return valeurs::debut(texte, borne - 1) + QChar(0x2026);
}

// The keyboard's way to the right-click menu: the table's menu request at the centre of the
// current cell, else of the first chosen row's first cell, else of the viewport.
void menu_au_clavier(QTableView* tableau) {
    QModelIndex index = tableau->currentIndex();
    if (!index.isValid()) {
        const QList<int> rangs = lignes_choisies(tableau);
        if (!rangs.isEmpty() && tableau->model()) index = tableau->model()->index(rangs.first(), 0);
    }
    const QRect zone = index.isValid() ? tableau->visualRect(index) : tableau->viewport()->rect();
    // Sends the signal a right click would send, so that one connected function serves both. The
    // point is in viewport coordinates, as visualRect gives it and as the receiver expects it.
    Q_EMIT tableau->customContextMenuRequested(zone.center());
}

}  // namespace

// Returns the rows that have at least one selected visible cell, sorted and without repeats:
// selected cells (3,0), (3,1) and (1,0) give 1, 3. Hidden rows and columns are passed over, so a
// filtered row is not copied or opened by surprise. A null table or one without a selection model
// gives an empty list.
QList<int> lignes_choisies(const QTableView* tableau) {
    QList<int> rangs;
    const QItemSelectionModel* selection = tableau ? tableau->selectionModel() : nullptr;
    if (!selection) return rangs;
    for (const QModelIndex& index : selection->selectedIndexes()) {
        if (tableau->isRowHidden(index.row()) || tableau->isColumnHidden(index.column())) continue;
        rangs << index.row();
    }
    std::sort(rangs.begin(), rangs.end());
    rangs.erase(std::unique(rangs.begin(), rangs.end()), rangs.end());
    return rangs;
}

// Prepares the selection for a menu at this point and returns the row and column, or -1 and -1 in
// an empty area, where the selection is left as it was.
std::pair<int, int> choisir_sous_la_souris(QTableView* tableau, const QPoint& position) {
    const QModelIndex index = tableau->indexAt(position);
    if (!index.isValid()) return {-1, -1};
    QItemSelectionModel* selection = tableau->selectionModel();
    if (!selection) return {index.row(), index.column()};
    if (!lignes_choisies(tableau).contains(index.row())) {
        // The row replaces the selection and becomes current whatever keys are held: the view's
        // own row selection would extend it with Shift (Shift+F10) or toggle it with Ctrl.
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        // The row is already among the chosen ones: the current cell moves there, but the others
        // stay selected so that the menu can act on all of them.
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    return {index.row(), index.column()};
}

// Columns come in the model's order, which a column dragged by the person does not change. Without
// a model the list is empty.
QList<int> colonnes_visibles(const QTableView* tableau) {
    QList<int> colonnes;
    const int nombre = tableau->model() ? tableau->model()->columnCount() : 0;
    for (int c = 0; c < nombre; ++c) {
        if (!tableau->isColumnHidden(c)) colonnes << c;
    }
    return colonnes;
}

// Writes rows as lines and visible columns as fields separated by tabs, with no line break at the
// end. Without `rangs` the selected rows are taken; an empty list, by contrast, means no rows.
// cellule_texte has replaced tabs inside a cell, so a cell cannot shift the columns after it.
QString tsv(const QTableView* tableau, const std::optional<QList<int>>& rangs, bool entetes) {
    const QList<int> colonnes = colonnes_visibles(tableau);
    const QList<int> lignes = rangs ? *rangs : lignes_choisies(tableau);
    QStringList sortie;
    if (entetes) {
        QStringList titres;
        for (int c : colonnes) titres << titre_de_colonne(tableau, c);
        sortie << titres.join(QLatin1Char('\t'));
    }
    for (int r : lignes) {
        QStringList champs;
        for (int c : colonnes) champs << cellule_texte(tableau, r, c);
        sortie << champs.join(QLatin1Char('\t'));
    }
    return sortie.join(QLatin1Char('\n'));
}

// Adds the copy entries for the clicked cell and the rows. A negative row adds nothing, not even
// the separator. The cell entry is left out for an empty cell, and its text is taken now, whereas
// the rows are read from the table when the entry is chosen.
void ajouter_la_copie(MenuContextuel* menu, QTableView* tableau, int rang, int colonne) {
    if (rang < 0) return;
    const QList<int> choisies = lignes_choisies(tableau);
    const QPointer<QTableView> table = tableau;
    menu->separer();
    if (colonne >= 0) {
        const QString texte = cellule_texte(tableau, rang, colonne);
        if (!texte.isEmpty()) {
            menu->geste(QStringLiteral("Copier « ") + court(texte) + QStringLiteral(" »"),
                        [texte]() { copier(texte); });
        }
    }
    if (choisies.size() > 1) {
        menu->geste(QStringLiteral("Copier les ") + QString::number(choisies.size()) + QStringLiteral(" lignes"),
                    [table]() {
                        if (table) copier(tsv(table));
                    },
                    QStringLiteral("copier"));
    } else {
        // Uses the clicked row and not the selection, so it also works when nothing is selected.
        menu->geste(QStringLiteral("Copier la ligne"),
                    [table, rang]() {
                        if (table) copier(tsv(table, QList<int>{rang}));
                    },
                    QStringLiteral("copier"));
    }
    // The rows are fixed when the menu is built: those selected, or the clicked one if there are
    // none.
    const QList<int> avec_titres = choisies.isEmpty() ? QList<int>{rang} : choisies;
    menu->geste(QStringLiteral("Copier avec les titres de colonnes"), [table, avec_titres]() {
        if (table) copier(tsv(table, avec_titres, true));
    });
}

// Gives a table its keys and its right click. Each part is optional: without `ouvrir` the Enter
// keys are left alone, and without `menu` neither the right click nor Shift+F10 is wired. Calling
// it twice on one table would create the shortcuts twice, which Qt treats as ambiguous.
void clavier_du_tableau(QTableView* tableau, std::function<void()> ouvrir, std::function<void(const QPoint&)> menu) {
    const QPointer<QTableView> table = tableau;
    const auto raccourci = [tableau](const QKeySequence& sequence, std::function<void()> action) {
        auto* touche = new QShortcut(sequence, tableau);
        // Limits the key to the moments when the table itself has the focus, so an editor open in
        // a cell or another table of the screen keeps its own.
        touche->setContext(Qt::WidgetShortcut);
        QObject::connect(touche, &QShortcut::activated, tableau, std::move(action));
    };
    if (ouvrir) {
        const auto entree = [table, ouvrir]() {
            if (table && !lignes_choisies(table).isEmpty()) ouvrir();
        };
        // Qt tells the main key, "Return", from the one of the number pad, "Enter"; both are
        // wired.
        raccourci(QKeySequence(QStringLiteral("Return")), entree);
        raccourci(QKeySequence(QStringLiteral("Enter")), entree);
    }
    const QList<QKeySequence> copies = QKeySequence::keyBindings(QKeySequence::Copy);
    if (!copies.isEmpty()) {
        // A platform may list several bindings for copying; the first is taken. With no row chosen
        // the clipboard is left untouched.
        raccourci(copies.first(), [table]() {
            if (table && !lignes_choisies(table).isEmpty()) copier(tsv(table));
        });
    }
    if (menu) {
        tableau->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(tableau, &QWidget::customContextMenuRequested, tableau, std::move(menu));
        raccourci(QKeySequence(QStringLiteral("Shift+F10")), [table]() {
            if (table) menu_au_clavier(table);
        });
    }
}

// Sets up a table that is read and not edited. `suivre` opens a row, `mene` says whether a row
// leads anywhere (without it, each row does), and `gestes` adds entries of the caller's. The Enter
// keys open the first chosen row, a right click the row under the mouse, and both ask `mene`
// first.
void tableau_de_lecture(QTableView* tableau, std::function<void(int)> suivre, std::function<bool(int)> mene,
                        std::function<void(MenuContextuel*, int)> gestes) {
    const QPointer<QTableView> table = tableau;
    const auto ouvrir = [table, suivre, mene]() {
        if (!table || !suivre) return;
        const QList<int> rangs = lignes_choisies(table);
        if (rangs.isEmpty()) return;
        if (!mene || mene(rangs.first())) suivre(rangs.first());
    };
    const auto menu = [table, suivre, mene, gestes](const QPoint& position) {
        if (!table) return;
        // In an empty area the row is -1: none of the entries below is added, and the menu, left
        // empty, is not opened.
        const auto [rang, colonne] = choisir_sous_la_souris(table, position);
        auto* menu_ = new MenuContextuel(table);
        if (rang >= 0 && suivre && (!mene || mene(rang))) {
            const int cible = rang;
            menu_->geste(QStringLiteral("Ouvrir"), [suivre, cible]() { suivre(cible); }, QStringLiteral("ouvrir"));
        }
        if (rang >= 0 && gestes) gestes(menu_, rang);
        ajouter_la_copie(menu_, table, rang, colonne);
        // The previous menu is closed by now (a new right click dismisses a pop-up), and is never
        // shown again.
        if (MenuContextuel* ancien = dernier_menu(table)) ancien->deleteLater();
        // Kept as a guarded pointer, so the property reads as null once the menu has been
        // destroyed.
        table->setProperty(PROPRIETE_DERNIER_MENU, QVariant::fromValue(QPointer<MenuContextuel>(menu_)));
        if (!menu_->actions().isEmpty()) menu_->ouvrir(table->viewport()->mapToGlobal(position));
    };
    clavier_du_tableau(tableau, ouvrir, menu);
}

// Returns the last menu built by tableau_de_lecture for this table, or null if there has been none
// or it is gone. A table without the property yields an empty pointer.
MenuContextuel* dernier_menu(const QTableView* tableau) {
    return tableau->property(PROPRIETE_DERNIER_MENU).value<QPointer<MenuContextuel>>().data();
}

// ===== Flow layout and list toolbar =====

DispositionFluide::DispositionFluide(QWidget* parent, int espacement) : QLayout(parent), espacement_(espacement) {
    setContentsMargins(0, 0, 0, 0);
}

DispositionFluide::~DispositionFluide() {
    while (QLayoutItem* element = takeAt(0)) delete element;
}

// The layout takes charge of the item; its destructor deletes those that remain.
void DispositionFluide::addItem(QLayoutItem* element) { elements_.append(element); }

int DispositionFluide::count() const { return static_cast<int>(elements_.size()); }

QLayoutItem* DispositionFluide::itemAt(int rang) const {
    return rang >= 0 && rang < count() ? elements_.at(rang) : nullptr;
}

// Gives the item back to the caller, who must delete it. Out of range it returns null, which is
// what ends the destructor's loop.
QLayoutItem* DispositionFluide::takeAt(int rang) {
    if (rang < 0 || rang >= count()) return nullptr;
    return elements_.takeAt(rang);
}

Qt::Orientations DispositionFluide::expandingDirections() const { return {}; }

bool DispositionFluide::hasHeightForWidth() const { return true; }

// A trial run: ranger computes the height for this width without moving anything. The contents
// margins play no part, as the constructor sets them to 0.
int DispositionFluide::heightForWidth(int largeur) const { return ranger(QRect(0, 0, largeur, 0), true); }

void DispositionFluide::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    ranger(rect, false);
}

QSize DispositionFluide::sizeHint() const { return minimumSize(); }

// Large enough for the widest and the tallest visible item, not for their sum, so the layout can
// be narrowed until each item has a line of its own. sizeHint gives the same size.
QSize DispositionFluide::minimumSize() const {
    QSize taille;
    for (const QLayoutItem* element : elements_) {
        if (element->widget() && element->widget()->isHidden()) continue;
        taille = taille.expandedTo(element->minimumSize());
    }
    return taille;
}

// Breaks the items into lines, places them unless `essai` is set, and returns the total height.
// With three items of 100 by 30, a spacing of 8 and a width of 220, two take 208; the third would
// bring the line to 316 and goes below. The first line starts at x = 12, the second at 120, and
// the height is 30 + 8 + 30 = 68. Hidden widgets take no room.
int DispositionFluide::ranger(const QRect& rect, bool essai) const {
    struct Ligne {
        QList<QLayoutItem*> elements;
        int largeur = 0;
    };
    QList<Ligne> lignes;
    Ligne courante;
    for (QLayoutItem* element : elements_) {
        if (element->widget() && element->widget()->isHidden()) continue;
        const int l = element->sizeHint().width();
        int ajout = courante.elements.isEmpty() ? l : l + espacement_;
        // The test needs a line that already has an item, so one wider than the whole layout still
        // gets a line and no empty line is made.
        if (!courante.elements.isEmpty() && courante.largeur + ajout > rect.width()) {
            lignes << courante;
            courante = Ligne{};
            ajout = l;
        }
        courante.elements << element;
        courante.largeur += ajout;
    }
    if (!courante.elements.isEmpty()) lignes << courante;
    if (lignes.isEmpty()) return 0;

    int y = rect.top();
    for (const Ligne& ligne : lignes) {
        int hauteur = 0;
        for (const QLayoutItem* element : ligne.elements) hauteur = std::max(hauteur, element->sizeHint().height());
        // Lines hug the right edge (a toolbar), or the left one when the layout is so aligned.
        int x = alignment() & Qt::AlignLeft ? rect.left() : rect.left() + std::max(0, rect.width() - ligne.largeur);
        for (QLayoutItem* element : ligne.elements) {
            const QSize taille = element->sizeHint();
            if (!essai) {
                element->setGeometry(
                    QRectF(x, y + (hauteur - taille.height()) / 2.0, taille.width(), taille.height()).toRect());
            }
            x += taille.width() + espacement_;
        }
        y += hauteur + espacement_;
    }
    // Takes off the spacing added after the last line.
    return std::max(0, y - rect.top() - espacement_);
}

// Splits the bar in two: a left row that keeps its natural width, and a right part that takes the
// rest and wraps its widgets onto further lines when room is short. The methods below have the
// names of a box layout's, so the bar can be filled like one.
BarreOutils::BarreOutils(QWidget* parent) : QWidget(parent) {
    rangee = new QHBoxLayout(this);
    rangee->setContentsMargins(0, 0, 0, 0);
    rangee->setSpacing(8);
    gauche_ = new QHBoxLayout();
    gauche_->setSpacing(8);
    rangee->addLayout(gauche_, 0);
    droite = new QWidget(this);
    flux_ = new DispositionFluide(droite);
    droite->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    rangee->addWidget(droite, 1, Qt::AlignTop);
}

// Applies to the left row; the spacing of the right part is not changed.
void BarreOutils::setSpacing(int espacement) { gauche_->setSpacing(espacement); }

// Adds no stretch: it marks the point from which addWidget sends widgets to the wrapping right
// part. The stretch value is ignored, and no method here goes back to the left.
void BarreOutils::addStretch(int) { a_droite_ = true; }

void BarreOutils::addWidget(QWidget* widget, int) {
    if (a_droite_) {
        flux_->addWidget(widget);
    } else {
        gauche_->addWidget(widget);
    }
}

}  // namespace widgets
