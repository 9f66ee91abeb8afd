// The frame of a screen: colour tokens, key texts, the elided label, the screen header, the
// banner, the read-only field, the status bar and the icon rail.
#include "ui/kit/widgets.h"

#include "socle/compte_fr.h"
#include "socle/raccourcis.h"
#include "ui/kit/role.h"
#include "ui/kit/surimpression.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeySequence>
#include <QPainter>
#include <QResizeEvent>
#include <QSizePolicy>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace widgets {

// ===== Frame of a screen: colour tokens, key texts, elided label, header, banner, read-only
// field, status bar, rail =====

const std::vector<std::pair<QString, QString>> NOMS_DES_TOUCHES = {
    {QStringLiteral("Shift"), QStringLiteral("Maj")},      {QStringLiteral("Del"), QStringLiteral("Suppr")},
    {QStringLiteral("Delete"), QStringLiteral("Suppr")},   {QStringLiteral("Esc"), QStringLiteral("Échap")},
    {QStringLiteral("Escape"), QStringLiteral("Échap")},   {QStringLiteral("Return"), QStringLiteral("Entrée")},
    {QStringLiteral("Enter"), QStringLiteral("Entrée")},   {QStringLiteral("Left"), QStringLiteral("←")},
    {QStringLiteral("Right"), QStringLiteral("→")},        {QStringLiteral("Up"), QStringLiteral("↑")},
    {QStringLiteral("Down"), QStringLiteral("↓")},         {QStringLiteral("PgUp"), QStringLiteral("Pg préc")},
    {QStringLiteral("PgDown"), QStringLiteral("Pg suiv")}, {QStringLiteral("Backspace"), QStringLiteral("Retour arr")},
    {QStringLiteral("Space"), QStringLiteral("Espace")},   {QStringLiteral("Ins"), QStringLiteral("Inser")},
    {QStringLiteral("Home"), QStringLiteral("Début")},     {QStringLiteral("End"), QStringLiteral("Fin")},
};

// Colour tokens come in two notations: "rgba(r, g, b, a)", which QColor's text constructor does
// not read and which is parsed here by hand, and everything that constructor does read, such as
// "#rrggbb" or a colour name. Text that fits neither gives the fallback, a black at 18 out of 255,
// so that a bad token shows as a faint shade instead of stopping the drawing.
QColor couleur(const QString& jeton) {
    const QColor repli(0, 0, 0, 18);
    const QString texte = jeton.trimmed();
    // The prefix takes 5 characters and the closing parenthesis 1, hence the size minus 6 below.
    // "rgba()" leaves an empty text, split into a single piece, and ends in the fallback like any
    // list of fewer than three numbers.
    if (texte.startsWith(QLatin1String("rgba(")) && texte.endsWith(QLatin1Char(')'))) {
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
            // The bound of 1e9 keeps the number within the range of an int before the cast, which
            // is undefined for a double too large to fit. Decimals are accepted and truncated
            // toward zero: 12.9 gives 12.
            if (!ok || std::fabs(n) > 1e9) return repli;
            composantes[i] = static_cast<int>(std::trunc(n));
        }
        // A list of three numbers has no opacity and counts as opaque. With a fourth, 0.5 gives
        // 127 (127.5 truncated), 1 gives 255 and 128 stays 128.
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
        // is taken as a name and not as a separator. In "Ctrl++" the first pass finds the "+" at 4
        // and keeps "Ctrl"; the second starts at 5, finds nothing from 6 on and keeps the
        // remaining "+".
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

// The comparison is exact, case included. A name absent from the table, such as "Ctrl" or "F5",
// comes back unchanged.
QString nom_francais(const QString& nom) {
    for (const auto& [portable, affiche] : NOMS_DES_TOUCHES) {
        if (portable == nom) return affiche;
    }
    return nom;
}

}  // namespace

// Turns a key sequence in Qt's portable notation into the text shown to the user. On macOS Qt's
// native text is used, with the portable text as a fallback when Qt gives nothing. Elsewhere each
// key name is translated through the table: "Ctrl+Shift+Del" becomes "Ctrl+Maj+Suppr".
QString texte_de_touche(const QString& portable) {
    if (portable.isEmpty()) return QString();
#if defined(Q_OS_MACOS)
    const QString natif = QKeySequence(portable, QKeySequence::PortableText).toString(QKeySequence::NativeText);
    return natif.isEmpty() ? portable : natif;
#else
    // Chords of a sequence are separated by ", " in the portable notation.
    QStringList accords;
    // Splitting on the comma and the space together keeps a chord on the comma key whole: "Ctrl+,,
    // Ctrl+K" gives "Ctrl+," and "Ctrl+K".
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

QString coupee_entre_les_mots(const QString& texte, const QFontMetrics& mesure, int largeur) {
    const QString points = QStringLiteral("…");
    // The longest run of whole words that fits with "…"; a first word too long is cut inside.
    QString meilleure;
    // Each space is tried as a cutting point, from left to right, and the search stops at the
    // first attempt that is too wide. The whole text is never tried: the caller must already know
    // that it does not fit, as paintEvent() does through coupe(). With no usable space, or when
    // even the first word is too wide, Qt's elision cuts between letters.
    for (qsizetype i = texte.indexOf(QLatin1Char(' ')); i > 0; i = texte.indexOf(QLatin1Char(' '), i + 1)) {
        const QString essai = texte.left(i).trimmed() + points;
        if (mesure.horizontalAdvance(essai) > largeur) break;
        meilleure = essai;
    }
    return meilleure.isEmpty() ? mesure.elidedText(texte, Qt::ElideRight, largeur) : meilleure;
}

// The text is plain, so that markup characters in it are shown as they are and the measured text
// is the drawn text. No tooltip is decided here, as the final width is not known yet:
// resizeEvent() does it.
EtiquetteElidee::EtiquetteElidee(const QString& texte, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    QLabel::setText(texte);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// A label on one line normally asks for the width of its whole text, which would stop a layout
// from shrinking it. Here the minimum falls to the width of "…", or to the floor set by
// garder_au_moins(). The floor never asks for more than the text needs: with a floor of 150, a
// text 90 wide asks for 90 and one 400 wide asks for 150.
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

// Zero or a negative width removes the floor. updateGeometry() makes the parent layout ask for the
// minimum size again; without it the new floor would wait for another layout pass.
void EtiquetteElidee::garder_au_moins(int largeur) {
    plancher_ = std::max(0, largeur);
    updateGeometry();
}

// QLabel::setText() is not virtual: this version hides it. A call made through a QLabel pointer
// would change the text without refreshing the tooltip.
void EtiquetteElidee::setText(const QString& texte) {
    QLabel::setText(texte);
    infobulle();
}

// The single test of whether the text overflows, shared by the tooltip and the painting so that
// both agree: the whole text is offered under the pointer exactly when it is drawn cut.
bool EtiquetteElidee::coupe() const { return fontMetrics().horizontalAdvance(text()) > contentsRect().width(); }

// The label owns its tooltip: one set from outside is replaced or cleared at the next text change
// or resize.
void EtiquetteElidee::infobulle() { setToolTip(coupe() ? text() : QString()); }

void EtiquetteElidee::resizeEvent(QResizeEvent* evenement) {
    QLabel::resizeEvent(evenement);
    infobulle();
}

// A text that fits is left to QLabel. Only the cut text is drawn here, with the label's own
// palette colour and alignment; text() itself is never shortened, so callers and the tooltip keep
// the full wording.
void EtiquetteElidee::paintEvent(QPaintEvent* evenement) {
    if (!coupe()) {
        QLabel::paintEvent(evenement);
        return;
    }
    const QRect cadre = contentsRect();
    const QString coupee = entre_les_mots_ ? coupee_entre_les_mots(text(), fontMetrics(), cadre.width())
                                           : fontMetrics().elidedText(text(), Qt::ElideRight, cadre.width());
    QPainter peintre(this);
    peintre.setPen(palette().color(foregroundRole()));
    peintre.drawText(cadre, static_cast<int>(alignment()) | Qt::TextSingleLine, coupee);
}

// --- Screen header ---

namespace {

// The width the subtitle keeps before the tools beside it give way (less when it is narrower).
constexpr int PLANCHER_SOUS_TITRE = 150;

}  // namespace

EnTetePage::EnTetePage(const QString& titre_, const QString& sous_titre_, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("EnTetePage"));
    setFixedHeight(HAUTEUR);
    // The Ignored width policy keeps the header's contents from imposing a width on the screen:
    // the header takes what it is given and its texts are cut to fit.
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
    // A title cut short is cut after a whole word (its whole text in the tooltip).
    titre->couper_entre_les_mots(true);
    colonne->addWidget(titre);
    sous_titre = new EtiquetteElidee(sous_titre_, this);
    sous_titre->setObjectName(QStringLiteral("SousTitre"));
    sous_titre->couper_entre_les_mots(true);
    // Beside selectors wider than their text, the subtitle once shrank to its first two words: it
    // keeps as much room as the title does and more, the tools beside it giving way first.
    sous_titre->garder_au_moins(PLANCHER_SOUS_TITRE);
    sous_titre->setVisible(!sous_titre_.isEmpty());
    colonne->addWidget(sous_titre);
    // The stretch of 1 gives the spare width to the title and subtitle, which pushes the tools and
    // actions to the right.
    actions_->addLayout(colonne, 1);
    // The position just after the text column. outil() inserts there while action() appends at the
    // end, so tools stay between the texts and the action buttons even when they are added after
    // them.
    rang_outils_ = actions_->count();
}

// An empty subtitle is hidden, not just blank, so that the title is centred alone in the height of
// the header.
void EnTetePage::preciser(const QString& texte) {
    sous_titre->setText(texte);
    sous_titre->setVisible(!texte.isEmpty());
}

void EnTetePage::outil(QWidget* widget) {
    if (!widget) return;
    actions_->insertWidget(rang_outils_, widget);
    // Inserting the widget may give it a new parent, and Qt hides a widget whose parent changes;
    // it has to be shown again.
    widget->setVisible(true);
}

QPushButton* EnTetePage::action(const QString& texte, const QString& role, const QString& raccourci,
                                const QIcon& icone) {
    auto* bouton = new QPushButton(texte, this);
    if (!role.isEmpty()) role::poser(bouton, role);
    if (!icone.isNull()) {
        bouton->setIcon(icone);
        bouton->setIconSize(QSize(15, 15));
    }
    if (!raccourci.isEmpty()) {
        // The shortcut may be a command's name or a key text. It is looked up first as a command;
        // when that gives no key, the argument itself is read as portable key text. The tooltip
        // then reads like "Texte — Ctrl+Maj+Suppr".
        QString cle = touche_de(raccourci);
        if (cle.isEmpty()) cle = texte_de_touche(raccourci);
        bouton->setToolTip(texte + QStringLiteral(" — ") + cle);
        bouton->setProperty("commande", raccourci);
    }
    // Lets eventFilter() catch the button's tooltip request, to add the label when the button is
    // too narrow to show it.
    bouton->installEventFilter(this);
    actions_->addWidget(bouton);
    return bouton;
}

// A button squeezed below its preferred width shows a truncated label, so its tooltip starts with
// the full label, without the "&" that marks the mnemonic, followed by its own tooltip on the next
// line. Returning true stops Qt from replacing it with the ordinary tooltip. A button at full
// width keeps the default behaviour.
bool EnTetePage::eventFilter(QObject* objet, QEvent* evenement) {
    auto* bouton = qobject_cast<QPushButton*>(objet);
    if (bouton && evenement->type() == QEvent::ToolTip && bouton->width() < bouton->sizeHint().width() &&
        !bouton->text().isEmpty()) {
        const QString propre = bouton->toolTip();
        const QString texte = QString(bouton->text()).remove(QLatin1Char('&'));
        QToolTip::showText(static_cast<QHelpEvent*>(evenement)->globalPos(),
                           propre.isEmpty() ? texte : texte + QLatin1Char('\n') + propre, bouton);
        return true;
    }
    return QFrame::eventFilter(objet, evenement);
}

// --- Banner ---

Bandeau::Bandeau(const QString& texte, const QString& ton_, const QString& action, QWidget* parent) : QFrame(parent) {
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
    // One click serves two uses: it runs the gesture left by proposer(), if there is one, then
    // emits the signal in either case, which is what a button named in the constructor relies on.
    connect(bouton_, &QPushButton::clicked, this, [this] {
        // A copy: the gesture may write the next message, which drops the offer.
        if (const std::function<void()> geste = geste_) geste();
        Q_EMIT declenche();
    });
    bouton_->setVisible(!action.isEmpty());
    disposition->addWidget(bouton_);
    // Starting from no tone makes the first poser() see a change and lay the styles for a named
    // tone. That call comes last because it writes to the text and the button, which must exist.
    ton = QString();
    poser(texte, ton_);
}

// Writes a message in the banner, replacing the previous one along with any offer attached to it.
// An empty text hides the banner.
void Bandeau::poser(const QString& texte, const QString& ton_) {
    const theme::Theme& t = theme::Theme::actuel();
    const auto [encre, fond] = couleurs_du_ton(ton_ == QLatin1String("info") ? QStringLiteral("accent") : ton_);
    // Laid over a page, the band hides what lies beneath it: its tint is laid on the page's colour
    // once, opaque, where a band in a row of its own lets the page show through.
    const bool flottant = surimpression::flotte(this);
    // Style sheets are costly to reapply, so they are rebuilt only when the tone changes or when
    // the banner passes between a row of its own and floating over a page. The property remembers
    // which of the two backgrounds was last laid; unset, it reads as false.
    if (ton_ != ton || property("fond_opaque").toBool() != flottant) {
        ton = ton_;
        setProperty("fond_opaque", flottant);
        QString fond_ = fond;
        if (flottant) {
            const QColor teinte = couleur(fond), page = couleur(t.fond);
            const double a = teinte.alphaF();
            // Ordinary alpha blending, channel by channel: with an opacity of 0.2, a tint of 100
            // over a page of 200 gives 20 + 160 = 180. name() then writes the result as "#rrggbb",
            // without any alpha.
            const auto melange = [a](int dessus, int dessous) {
                return static_cast<int>(std::lround(dessus * a + dessous * (1.0 - a)));
            };
            fond_ = QColor(melange(teinte.red(), page.red()), melange(teinte.green(), page.green()),
                           melange(teinte.blue(), page.blue()))
                        .name();
        }
        // QLabel derives from QFrame, so this rule also reaches the text inside the banner; that
        // is why the text's own sheet, set next, states a transparent background.
        setStyleSheet(QStringLiteral("QFrame { background: ") + fond_ +
                      QStringLiteral("; border: none; border-bottom: 1px solid ") + t.bord + QStringLiteral("; }"));
        texte_->setStyleSheet(QStringLiteral("background: transparent; font-size: 12px; color: ") + encre +
                              QLatin1Char(';'));
        bouton_->setStyleSheet(QStringLiteral("color: ") + encre +
                               QStringLiteral("; background: transparent; border: none;"));
    }
    // A new message withdraws the offer made with the previous one, so that the button cannot run
    // a gesture belonging to a text no longer shown. Without a pending gesture the button is left
    // as it was, which keeps visible the one named in the constructor.
    if (geste_) {
        geste_ = {};
        bouton_->hide();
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
    // Laid over its page, the banner places itself and arms what makes the message leave.
    surimpression::apres_message(this);
}

// The message must be written first: poser() clears the gesture and hides the button, and would
// wipe out an offer recorded before it. With an empty text or no gesture, this amounts to a plain
// poser().
void Bandeau::proposer(const QString& texte, const QString& ton_, const QString& action, std::function<void()> geste) {
    poser(texte, ton_);
    if (texte.isEmpty() || !geste) return;
    geste_ = std::move(geste);
    bouton_->setText(action);
    bouton_->show();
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
    // The value can be selected with the mouse, and so copied, but a QLabel offers no editing
    // here.
    valeur->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QString style;
    // The digit font is added only for numeric values; the rest of the style is common. Colours
    // and radius are read from the theme once, at construction.
    if (chiffre)
        style = QStringLiteral("font-family: ") + theme::familles(t.police_chiffre).join(QStringLiteral(", ")) +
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
    contexte_ =
        etiquette_de_barre(this, QStringLiteral("font-size: 11px; color: ") + t.texte_faible + QLatin1Char(';'));
    file_ = etiquette_de_barre(this, QStringLiteral("font-size: 11px;"));
    version_ = etiquette_de_barre(
        this, QStringLiteral("font-family: ") + theme::familles(t.police_chiffre).join(QStringLiteral(", ")) +
                  QStringLiteral("; font-size: 11px; color: ") + t.texte_tenu + QLatin1Char(';'));
    version_->setText(version.isEmpty() ? QString() : QStringLiteral("v") + version);
    disposition->addWidget(liaison_);
    disposition->addSpacing(12);
    disposition->addWidget(contexte_);
    disposition->addStretch(1);
    disposition->addWidget(file_);
    // A QLabel has no click signal: the bar watches this label's events to detect one.
    file_->installEventFilter(this);
    disposition->addSpacing(12);
    disposition->addWidget(version_);
    // The timer is set to its default before anything can call annoncer(), since calling an empty
    // std::function throws.
    poser_la_minuterie({});
    liaison(QStringLiteral("en-ligne"), QStringLiteral("En ligne"));
}

// Replaces the way annoncer() waits, for instance to fire the end by hand; an empty function
// restores the default. The default ties the single shot to the bar, so Qt drops the callback if
// the bar is destroyed first.
void BarreEtat::poser_la_minuterie(Minuterie minuterie) {
    if (minuterie) {
        minuterie_ = std::move(minuterie);
        return;
    }
    minuterie_ = [this](int duree_ms, std::function<void()> fin) {
        QTimer::singleShot(duree_ms, this, std::move(fin));
    };
}

// Replays the last link state through liaison() with the new flag, so the caller need not know
// what the link was showing.
void BarreEtat::copie_incomplete(bool incomplete) {
    if (incomplete == incomplete_) return;
    incomplete_ = incomplete;
    liaison(etat_, texte_liaison_);
}

void BarreEtat::liaison(const QString& etat, const QString& texte) {
    // State and text are kept as received, before the incomplete copy is mixed in.
    // copie_incomplete() can then rebuild the sentence in both directions without the mention
    // piling up.
    etat_ = etat;
    texte_liaison_ = texte;
    const theme::Theme& t = theme::Theme::actuel();
    const QLatin1String en_ligne("En ligne");
    // Online with an incomplete copy, the words "En ligne" are replaced and what follows them is
    // kept: from "En ligne · 3 postes", only " · 3 postes" remains after the new wording. The dot
    // then takes the alert colour in place of the normal one. In the other states the mention is
    // added at the end and the colour remains that of the state; a state that is neither online
    // nor offline gets the error colour.
    const bool remplace = incomplete_ && etat == QLatin1String("en-ligne") && texte.startsWith(en_ligne);
    const QString encre = remplace                              ? t.alerte
                          : etat == QLatin1String("en-ligne")   ? t.ok
                          : etat == QLatin1String("hors-ligne") ? t.alerte
                                                                : t.erreur;
    // Whatever the link says (a download under way, offline), the incomplete copy is said too.
    const QString dit = remplace      ? COPIE_INCOMPLETE + texte.mid(en_ligne.size())
                        : incomplete_ ? texte + QStringLiteral(" · ") + COPIE_INCOMPLETE.toLower()
                                      : texte;
    liaison_->setText(QStringLiteral("● ") + dit);
    // On a narrow window a long sentence (a download's step and the incomplete copy) is cut at the
    // bar's edge: the whole of it stays under the pointer.
    liaison_->setToolTip(liaison_->text());
    liaison_->setStyleSheet(QStringLiteral("font-size: 11px; color: ") + encre + QLatin1Char(';'));
}

// Sets the lasting text. It is remembered apart from what is displayed, so that a passing
// announcement has something to return to.
void BarreEtat::contexte(const QString& texte) {
    contexte_garde_ = texte;
    contexte_->setText(texte);
}

// Shows a passing text for a given time, then puts the lasting one back. After contexte("A"),
// announcing "B" then "C" leaves two timers: B's finds "C" displayed and does nothing, C's
// restores "A". If contexte("D") comes meanwhile, "D" is on display and stays.
void BarreEtat::annoncer(const QString& texte, int duree_ms) {
    const QString garde = contexte_garde_ ? *contexte_garde_ : contexte_->text();
    contexte_->setText(texte);
    // The bar may be gone when a supplied timer calls back; the weak pointer then reads as null
    // and the callback stops there.
    const QPointer<BarreEtat> barre(this);
    minuterie_(duree_ms, [barre, texte, garde] {
        if (!barre || barre->contexte_->text() != texte) return;
        barre->contexte_->setText(barre->contexte_garde_ ? *barre->contexte_garde_ : garde);
    });
}

bool BarreEtat::eventFilter(QObject* objet, QEvent* evenement) {
    // The click counts only while writes are refused, in step with the hand cursor and the tooltip
    // set by file().
    if (objet == file_ && evenement->type() == QEvent::MouseButtonRelease && refusees_ != 0) {
        Q_EMIT refus_demandes();
        return true;
    }
    return QFrame::eventFilter(objet, evenement);
}

// Shows the writes waiting and refused, leaving out zero counts; with both at zero the label is
// empty. The noun is said once: 3 and 1 give "3 écritures en attente · 1 refusée", while 0 and 2
// give "2 écritures refusées". One refusal is enough to turn the whole label to the error colour.
void BarreEtat::file(int en_attente, int refusees) {
    refusees_ = refusees;
    file_->setCursor(refusees != 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    file_->setToolTip(refusees != 0 ? QStringLiteral("Voir les écritures refusées, avec leur raison") : QString());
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
            morceaux.append(compte_fr::entier(refusees) + QStringLiteral(" écriture") + s + QStringLiteral(" refusée") +
                            s);
        }
    }
    file_->setText(morceaux.join(QStringLiteral(" · ")));
    file_->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 500; color: ") +
                         (refusees != 0 ? t.erreur : t.alerte) + QLatin1Char(';'));
}

// The bar's state as one line, from the texts actually displayed, passing announcement included.
// Empty parts are skipped so that no separator is left alone; the version is not part of it.
QString BarreEtat::texte() const {
    QStringList morceaux;
    for (const QLabel* etiquette : {liaison_, contexte_, file_}) {
        if (!etiquette->text().isEmpty()) morceaux.append(etiquette->text());
    }
    return morceaux.join(QStringLiteral(" · "));
}

// --- Icon rail ---

namespace {

// The rail's mark that an entry was taken away: the entries made from then on are placed among
// the others rather than after everything.
constexpr const char* REMANIE = "rail_remanie";

}  // namespace

Rail::Rail(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Rail"));
    setFixedWidth(LARGEUR);
    v_ = new QVBoxLayout(this);
    v_->setContentsMargins(0, 8, 0, 8);
    v_->setSpacing(2);
    v_->setAlignment(Qt::AlignHCenter);
    groupe_ = new QButtonGroup(this);
    // Exclusive, so checking one entry unchecks the previous one; active() and trait() rely on
    // there being at most one checked button.
    groupe_->setExclusive(true);
}

QPushButton* Rail::fabriquer(const QIcon& icone, const QString& infobulle, bool bas) {
    // The stretch is laid once, just before the first bottom button, and pushes to the foot of the
    // rail what is added after it.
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

QPushButton* Rail::entree(const QString& cle, const QIcon& icone, const QString& infobulle, bool bas) {
    // An entry made after one was taken away goes back among the entries: above the stretch, or
    // just under it after the bottom entries, never under the tools.
    int ressort = -1;
    const bool remanie = property(REMANIE).toBool();
    for (int i = 0; remanie && ressort_pose_ && i < v_->count() && ressort < 0; ++i)
        if (v_->itemAt(i)->spacerItem()) ressort = i;
    QPushButton* bouton = fabriquer(icone, infobulle.isEmpty() ? cle : infobulle, bas);
    if (ressort >= 0) {
        // The new button was just appended at the end of the layout, so it is taken out before
        // being put in its place. With ressort at 5 and two bottom entries at 6 and 7, a new
        // bottom entry goes to 5 + 1 + 2 = 8; the count is right because the button joins bas_
        // only afterwards.
        v_->removeWidget(bouton);
        v_->insertWidget(bas ? ressort + 1 + static_cast<int>(bas_.size()) : ressort, bouton, 0, Qt::AlignHCenter);
    }
    if (bas) bas_.append(bouton);
    bouton->setCheckable(true);
    groupe_->addButton(bouton);
    boutons_.append({cle, bouton});
    // The key is captured by value, as the argument may not outlive this call. The signal follows
    // a click, even on the entry already checked, but not a change made by choisir().
    connect(bouton, &QPushButton::clicked, this, [this, cle] { Q_EMIT change(cle); });
    bouton->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bouton, &QWidget::customContextMenuRequested, this,
            [this, cle, bouton](const QPoint& position) { Q_EMIT menu_demande(cle, bouton->mapToGlobal(position)); });
    // The first entry is checked at once, without emitting the change signal, so that a rail with
    // entries starts with an active one.
    if (boutons_.size() == 1) bouton->setChecked(true);
    return bouton;
}

// Takes away the entry with this key; an unknown key changes nothing. If it was the checked one,
// no other is chosen here: the caller has to call choisir().
void Rail::retirer(const QString& cle) {
    for (qsizetype i = 0; i < boutons_.size(); ++i) {
        if (boutons_[i].first != cle) continue;
        QPushButton* bouton = boutons_[i].second;
        boutons_.removeAt(i);
        bas_.removeAll(bouton);
        setProperty(REMANIE, true);
        groupe_->removeButton(bouton);
        v_->removeWidget(bouton);
        bouton->hide();
        // Deletion is deferred because the call may come from one of this button's own signals,
        // such as its context menu; deleting it on the spot would destroy the object still
        // emitting. It is hidden meanwhile.
        bouton->deleteLater();
        update();
        return;
    }
}

// A tool looks like an entry but joins neither the group nor the list of keys: it cannot be
// checked, is absent from cles(), and its click is for the caller to connect.
QPushButton* Rail::outil(const QIcon& icone, const QString& infobulle, bool bas) {
    return fabriquer(icone, infobulle, bas);
}

void Rail::choisir(const QString& cle) {
    if (QPushButton* b = bouton(cle)) {
        b->setChecked(true);
        // The active mark is painted by the rail and not by the button, so the rail itself must be
        // redrawn.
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

// Goes from the checked button back to its key. The result is empty when nothing is checked.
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

// The mark beside the checked entry, 3 wide and 18 high, on the rail's left edge and centred on
// the button's height: a button 40 high at 50 puts it at 50 + 11 = 61. No checked entry, no mark.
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
    // The token goes through couleur() because it may be written as "rgba(...)". The radius of 1.5
    // below is half the mark's width, which rounds its ends fully.
    peintre.setBrush(couleur(t.est_sombre() ? t.accent_doux : t.accent));
    peintre.drawRoundedRect(*zone, 1.5, 1.5);
    peintre.end();
}

}  // namespace widgets
