// The kit's right-click menu: its entries and their shortcut texts, the danger entry on a line of
// its own, and the copy to the clipboard.
#include "ui/kit/widgets.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QMouseEvent>

#include <exception>

namespace widgets {

namespace {
Q_LOGGING_CATEGORY(journal_widgets, "mirevo_bureau.widgets")
}  // namespace

// --- Context menu ---

namespace {

// Qt reads a single '&' in an action's text as the mark of a mnemonic and does not draw it.
// Doubled, it shows as one plain character: "Notes & bilans" becomes "Notes && bilans".
QString sans_mnemonique(const QString& libelle) {
    QString texte = libelle;
    texte.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return texte;
}

// Connects an entry to its function, called without argument; a failure stays in the slot.
void brancher(QAction* action, QObject* contexte, std::function<void()> fonction, const QString& libelle) {
    // An entry without a function stays in the menu but is connected to nothing, so choosing it
    // has no effect.
    if (!fonction) return;
    // The lambda owns its copies of the function and the label, because it runs long after this
    // call has returned. The context object ends the connection when it is destroyed.
    QObject::connect(action, &QAction::triggered, contexte, [fonction = std::move(fonction), libelle]() {
        // Qt does not support an exception leaving a slot through its signal code, so both kinds
        // of failure end here as a warning in the log.
        try {
            fonction();
        } catch (const std::exception& e) {
            qCWarning(journal_widgets) << "Le geste" << libelle << "a échoué :" << e.what();
        } catch (...) {
            qCWarning(journal_widgets) << "Le geste" << libelle << "a échoué.";
        }
    });
}

// The displayed text carries doubled '&' and perhaps a shortcut after a tab, so lookups prefer the
// raw label kept in the "libelle" property. The action's text serves only where that property is
// absent or empty.
QString libelle_de(const QAction* action) {
    const QVariant libelle = action->property("libelle");
    if (libelle.isValid() && !libelle.toString().isEmpty()) return libelle.toString();
    return action->text();
}

}  // namespace

MenuContextuel::MenuContextuel(QWidget* parent) : QMenu(parent) { setObjectName(QStringLiteral("MenuContextuel")); }

// An explicit `touche` wins over the key looked up for `commande`. The key is display text only:
// no shortcut is registered here, so the key itself must be handled elsewhere.
QAction* MenuContextuel::geste(const QString& libelle, std::function<void()> fonction, const QString& commande,
                               bool actif, const QString& touche) {
    const QString cle = touche.isEmpty() ? touche_de(commande) : touche;
    QString texte = sans_mnemonique(libelle);
    // QMenu draws what follows a tab in its shortcut column: "Copier" with the key "Ctrl+C"
    // becomes "Copier\tCtrl+C".
    if (!cle.isEmpty()) texte += QLatin1Char('\t') + cle;
    QAction* action = addAction(texte);
    action->setEnabled(actif);
    action->setProperty("libelle", libelle);
    brancher(action, this, std::move(fonction), libelle);
    return action;
}

// The visible row is a LigneDanger widget, which QMenu would not style or label from the action.
// The action still carries the text and the raw label, so that libelles() and entree() find it
// like an ordinary entry.
QWidgetAction* MenuContextuel::danger(const QString& libelle, std::function<void()> fonction, const QString& commande,
                                      bool actif) {
    separer();
    auto* action = new QWidgetAction(this);
    action->setText(sans_mnemonique(libelle));
    action->setProperty("libelle", libelle);
    action->setProperty("danger", true);
    auto* ligne = new LigneDanger(action, this, libelle, touche_de(commande));
    // The row and its action are disabled separately: the row's state selects the dimmed label
    // colour, while mouseReleaseEvent() tests the action's.
    ligne->setEnabled(actif);
    action->setDefaultWidget(ligne);
    action->setEnabled(actif);
    brancher(action, this, std::move(fonction), libelle);
    addAction(action);
    return action;
}

// The submenu is a child of this menu and comes back empty for the caller to fill. Its raw title
// goes on its menuAction(), the object that actions() of the parent menu lists.
MenuContextuel* MenuContextuel::sous_menu(const QString& titre) {
    auto* menu = new MenuContextuel(this);
    menu->setTitle(sans_mnemonique(titre));
    menu->menuAction()->setProperty("libelle", titre);
    addMenu(menu);
    return menu;
}

// Nothing is added at the top of the menu or after another separator, so callers may ask for one
// before each group without knowing whether the previous group was empty.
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

// Returns the first entry in menu order whose raw label starts with `debut`, case included, or
// null when none does. Entries of submenus are not searched, only the submenu's own title.
QAction* MenuContextuel::entree(const QString& debut) const {
    for (QAction* action : actions()) {
        if (!action->isSeparator() && libelle_de(action).startsWith(debut, Qt::CaseSensitive)) return action;
    }
    return nullptr;
}

// popup() returns at once, so the menu must outlive this call. On the "offscreen" platform nothing
// is shown, yet the entries remain readable through libelles() and entree().
void MenuContextuel::ouvrir(const QPoint& position) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    popup(position);
}

LigneDanger::LigneDanger(QWidgetAction* action, QMenu* menu, const QString& libelle, const QString& touche)
    : QFrame(nullptr),
      action_(action),
      menu_(menu) {
    setObjectName(QStringLiteral("LigneDanger"));
    // The :hover background needs a repaint when the pointer enters or leaves, which this
    // attribute asks for.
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

// The row is a widget of its own, so it closes the menu and triggers the action itself; a disabled
// action leaves the menu open.
void LigneDanger::mouseReleaseEvent(QMouseEvent*) {
    if (!action_ || !action_->isEnabled()) return;
    // Closing the menu may destroy it together with this row. From then on only the local guarded
    // pointer is read, and the action is triggered only if it still exists.
    const QPointer<QWidgetAction> action = action_;
    if (menu_) menu_->close();
    if (action) action->trigger();
}

void copier(const QString& texte) {
    if (QClipboard* presse_papiers = QGuiApplication::clipboard()) presse_papiers->setText(texte);
}

}  // namespace widgets
