// What the workspace may ask of what it shows, a menu screen or a page one opened (a form, a
// record, the import page, the class council…): typed members, found by a cast, never by a
// method's name at run time.
#pragma once

#include <QString>

#include <initializer_list>

class QAbstractButton;
class QWidget;

namespace page {

// The buttons the workspace's gestures press (Ctrl+N, Ctrl+S, Ctrl+P, Ctrl+E…) when the page
// offers them.
enum class Bouton {
    nouveau,    // « Nouveau… »
    modifier,   // « Modifier »
    supprimer,  // « Supprimer »
    ouvrir,     // the selected row's record (« Fiche », « Ouvrir »)
    imprimer,   // PDF, print, receipt
    exporter,   // « Exporter »
    importer,   // « Importer »
    graphique,  // the chart of the list
    principal,  // the page's own main action (the profile's sign-out…)
};

class PageDuPoste {
public:
    virtual ~PageDuPoste() = default;

    // F5: reads again what the page shows; false when it has nothing to read again.
    virtual bool relire_la_page() { return false; }
    // Esc, Ctrl+W: the page is given up as its « Annuler » would; false when it is not a page one
    // gives up (a menu screen).
    virtual bool abandonner() { return false; }
    // The page is about to go: it stops what it runs in the background.
    virtual void arreter() {}
    // What the person typed on the page and has not sent yet (marks typed, statuses marked,
    // appreciations written), said in one sentence for the question asked before the window
    // closes, the account signs out or the school changes; empty when nothing would be lost.
    virtual QString travail_non_envoye() const { return {}; }
    // The person chose to lose it (« … sans enregistrer »): the page lets its typed work go, so
    // that no later question names it again.
    virtual void laisser_tomber() {}
    // The program ends on a signal, with nobody to ask: what the page can keep of its typed work
    // is kept on this workstation as a draft, offered again when the page next shows it.
    virtual void garder_en_brouillon() {}
    // A gesture word of the workspace ("nouveau", "enregistrer", "supprimer"…): true when the
    // page took it.
    virtual bool executer_commande(const QString& commande) {
        (void)commande;
        return false;
    }
    // The write queue was replayed while the page was on show.
    virtual void apres_le_rejeu() {}
    // The link to the school came back (the workstation was offline) while the page was on show.
    virtual void apres_le_retour_du_reseau() {}
    // The button a gesture presses, when the page has it (null otherwise).
    virtual QAbstractButton* bouton(Bouton quoi) const {
        (void)quoi;
        return nullptr;
    }
};

// Among the buttons a page has for one gesture, in order, the first one can press in `dans` (shown
// there and enabled); else the first it has; null when it has none.
QAbstractButton* premier_en_vue(std::initializer_list<QAbstractButton*> boutons, const QWidget* dans);

}  // namespace page
