/*
 * Fills one list from two sources, the commands passed in the options and the rows found in the
 * mirror, and turns the chosen line into a signal. Each change of the text runs chercher(), which
 * rebuilds the list and stores on each line the data choisir() needs. Return in the field and
 * activation in the list both end in choisir(). An event filter lets the arrows drive the list
 * from the field, and for a moment after opening also watches the whole application to catch keys
 * sent elsewhere.
 */
#include "ui/recherche.h"

#include "miroir.h"

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <QLineEdit>
#include <QShowEvent>
#include <QListWidget>
#include <QVBoxLayout>

namespace ui::recherche {

namespace {

// Holds "commande" or "ligne", on which choisir() bases its choice of signal.
constexpr int ROLE_GENRE = Qt::UserRole;
constexpr int ROLE_ID = Qt::UserRole + 1;
// Set on "ligne" items only; a command has no resource.
constexpr int ROLE_RESSOURCE = Qt::UserRole + 2;

}  // namespace

PaletteRecherche::PaletteRecherche(miroir::Miroir* miroir_, const QString& ecole_, QWidget* parent,
                                   OptionsPalette options_)
    : Dialogue(QStringLiteral("Rechercher ou commander"), QString(), parent),
      miroir(miroir_),
      ecole(ecole_),
      options(std::move(options_)) {
    setObjectName(QStringLiteral("PaletteRecherche"));
    champ = new QLineEdit(this);
    champ->setPlaceholderText(QStringLiteral("Une commande, un nom, un numéro…"));
    // Set before textChanged is connected, so the initial text starts no search here; the explicit
    // call at the end of the constructor fills the list once, even for an empty text.
    champ->setText(options.texte);
    liste = new QListWidget(this);
    corps->addWidget(champ);
    corps->addWidget(liste, 1);
    connect(champ, &QLineEdit::textChanged, this, &PaletteRecherche::chercher);
    connect(champ, &QLineEdit::returnPressed, this, [this] {
        // Falls back on the first line when none is current, and does nothing on an empty list.
        if (liste->count() > 0) choisir(liste->currentItem() ? liste->currentItem() : liste->item(0));
    });
    connect(liste, &QListWidget::itemActivated, this, &PaletteRecherche::choisir);
    champ->installEventFilter(this);
    setFocusProxy(champ);
    chercher(options.texte);
}

void PaletteRecherche::showEvent(QShowEvent* evenement) {
    Dialogue::showEvent(evenement);
    champ->setFocus(Qt::PopupFocusReason);
    // Until the window manager hands the keyboard to the palette's window, what is typed still
    // reaches the window behind it: it is carried to the field, so that no letter is lost.
    if (!isActiveWindow() && !relais_) {
        relais_ = true;
        // Installed on the application, the filter sees the events of other windows too; the flag
        // keeps it from being installed twice.
        qApp->installEventFilter(this);
    }
}

void PaletteRecherche::hideEvent(QHideEvent* evenement) {
    // If the palette closes before its window was ever active, the relay would otherwise go on
    // diverting keys to a hidden field.
    arreter_le_relais();
    Dialogue::hideEvent(evenement);
}

void PaletteRecherche::arreter_le_relais() {
    if (!relais_) return;
    relais_ = false;
    qApp->removeEventFilter(this);
}

// Serves two installations at once: on the field for the arrows, for the palette's whole life, and
// on the application while the relay lasts.
bool PaletteRecherche::eventFilter(QObject* objet, QEvent* evenement) {
    if (relais_) {
        if (isActiveWindow() || (evenement->type() == QEvent::WindowActivate && objet == this)) {
            // Once the palette's window is active, keys reach the field by themselves, and
            // relaying them further would be pointless.
            arreter_le_relais();
        } else if ((evenement->type() == QEvent::KeyPress || evenement->type() == QEvent::KeyRelease) &&
                   objet->isWidgetType() && objet != champ && !isAncestorOf(static_cast<QWidget*>(objet))) {
            QKeyEvent* touche = static_cast<QKeyEvent*>(evenement);
            QKeyEvent copie(touche->type(), touche->key(), touche->modifiers(), touche->text(), touche->isAutoRepeat(),
                            static_cast<ushort>(touche->count()));
            // The copy passes through this same filter again, but its target is now the field,
            // which the test above excludes; it is therefore not relayed a second time, and a
            // relayed arrow still moves the list.
            QCoreApplication::sendEvent(champ, &copie);
            return true;
        }
    }
    if (objet == champ && evenement->type() == QEvent::KeyPress && liste->count() > 0) {
        const int touche = static_cast<QKeyEvent*>(evenement)->key();
        if (touche == Qt::Key_Down || touche == Qt::Key_Up) {
            // With 5 lines, Down on row 4 asks for 5 and stays at 4; Up on row 0 stays at 0. The
            // list must not be empty, as the upper bound would then be -1, below the lower one.
            const int rang = std::clamp(liste->currentRow() + (touche == Qt::Key_Down ? 1 : -1), 0, liste->count() - 1);
            liste->setCurrentRow(rang);
            return true;
        }
    }
    return Dialogue::eventFilter(objet, evenement);
}

// A blank text offers the recent and frequent commands, or all of them when there are none. Other
// texts filter the commands, then search the school.
void PaletteRecherche::chercher(const QString& texte) {
    liste->clear();
    resultats.clear();
    QList<commandes::Commande> lignes;
    if (texte.trimmed().isEmpty()) {
        lignes = options.recents + options.frequentes;
        if (lignes.isEmpty()) lignes = options.commandes;
    } else {
        lignes = commandes::filtrer(options.commandes, commandes::analyser(texte).second);
    }
    // The first line is current at every new list: Return takes it, the arrows move from it.
    struct Premiere {
        QListWidget* liste;
        // The destructor runs at both exits of the method, the early return included, once the
        // lines have been added.
        ~Premiere() {
            if (liste->count() > 0) liste->setCurrentRow(0);
        }
    } premiere{liste};
    for (const commandes::Commande& c : lignes) {
        auto* ligne = new QListWidgetItem(c.libelle, liste);
        ligne->setData(ROLE_GENRE, QStringLiteral("commande"));
        ligne->setData(ROLE_ID, c.id);
    }
    // The school is searched only with a mirror, a text that is not blank, and an empty first part
    // from analyser(); otherwise the commands stand alone.
    if (!miroir || texte.trimmed().isEmpty() || !commandes::analyser(texte).first.isEmpty()) return;
    const ::recherche::Portee portee{.ecole = ecole, .annees = options.annees.value_or(QStringList())};
    const QStringList seules = options.contexte.isEmpty() ? QStringList() : QStringList{options.contexte};
    resultats = ::recherche::chercher(*miroir, texte, portee, seules);
    for (const ::recherche::Resultat& r : resultats) {
        auto* ligne = new QListWidgetItem(r.genre + QStringLiteral(" · ") + r.titre, liste);
        ligne->setData(ROLE_GENRE, QStringLiteral("ligne"));
        ligne->setData(ROLE_ID, r.identifiant);
        ligne->setData(ROLE_RESSOURCE, r.ressource);
    }
}

void PaletteRecherche::choisir(QListWidgetItem* ligne) {
    if (!ligne) return;
    // Copied out of the line before anything is emitted or closed, so the signals do not depend on
    // the list still holding it.
    const QString id = ligne->data(ROLE_ID).toString();
    if (ligne->data(ROLE_GENRE).toString() == QStringLiteral("ligne")) {
        Q_EMIT ouvre(ligne->data(ROLE_RESSOURCE).toString(), id);
        accept();
        return;
    }
    // Closed first, so that whatever the command opens does not come up while the palette is still
    // there.
    accept();
    Q_EMIT commande(id);
}

}  // namespace ui::recherche
