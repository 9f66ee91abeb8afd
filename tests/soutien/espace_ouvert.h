// The steps of the records' tests: a whole workspace over a signed-in client and its stores, shown
// as the active window; a screen opened by its rail group and its panel row; a row of a list
// double-clicked, which opens its record; F5 on what is shown; an entry of a button's drop-down
// taken by the arrows and Return. For widget tests only (needs the application and Qt Test).
#pragma once

#include "api/capacites.h"
#include "api/client.h"
#include "api/instance.h"
#include "catalogue/ressources.h"
#include "socle/raccourcis.h"
#include "socle/valeurs.h"
#include "soutien/attente.h"
#include "soutien/clavier_souris.h"
#include "ui/cadre/espace.h"
#include "ui/cadre/palette.h"
#include "ui/kit/ecran.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/formulaire.h"
#include "ui/ressource/ressource.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace soutien {

// A workspace of the account `client` signs in as, over its read cache and mirror (either may be
// null), without a write queue unless given: no synchronisation runs beside the test.
struct EspaceOuvert {
    capacites::Capacites capacites;
    api::instance::Marque marque;
    std::unique_ptr<espace::Espace> e;

    // `servies`: what the server answered of its capacities, when the test gives it (else asked).
    // `file`: the write queue, when the test's saves must go through it (the workspace then
    // replays it as it does).
    EspaceOuvert(api::client::ClientApi* client, cache::Cache* cache, miroir::Miroir* miroir, const QString& dossier,
                 QSize taille = QSize(1366, 768), const capacites::Capacites* servies = nullptr,
                 attente::FileDattente* file = nullptr) {
        ressource::poser_le_dossier_de_configuration(dossier);
        capacites =
            servies ? *servies : capacites::depuis_reponse(client->get(QStringLiteral("/capacites/"), {}, false));
        marque.nom = QStringLiteral("Mirevo");
        espace::OptionsEspace options;
        options.dossier = dossier;
        e = std::make_unique<espace::Espace>(client, &capacites, &marque, cache, file, miroir, nullptr, options);
        e->resize(taille);
        montrer(*e);
    }
    ~EspaceOuvert() {
        e.reset();
        QApplication::processEvents();
        ressource::poser_le_dossier_de_configuration(QString());
    }
    EspaceOuvert(const EspaceOuvert&) = delete;
    EspaceOuvert& operator=(const EspaceOuvert&) = delete;
};

// Opens the screen of `code` as a person does: the panel unfolded if folded, the rail's groups
// clicked until the panel lists it, its row clicked, then its load waited for. The screen,
// nullptr when the menu has no such row or another screen came up.
template <class Ecran = QWidget> Ecran* ouvrir_du_menu(espace::Espace& e, const QString& code, int ms = 20000) {
    if (!e.rail || !e.volet) return nullptr;
    if (!e.volet->isVisible() && e.bouton_repli && e.bouton_repli->isEnabled()) cliquer(e.bouton_repli);
    for (const QString& cle : e.rail->cles()) {
        if (!e.volet->codes_des_lignes.contains(code)) cliquer(e.rail->bouton(cle));
        const qsizetype rang = e.volet->codes_des_lignes.indexOf(code);
        if (rang < 0) continue;
        QListWidgetItem* ligne = e.volet->liste->item(static_cast<int>(rang));
        e.volet->liste->scrollToItem(ligne);
        cliquer(e.volet->liste->viewport(), e.volet->liste->visualItemRect(ligne).center());
        if (!attendre([&] { return e.code_courant() == code; }, std::min(ms, 10000))) return nullptr;
        auto* ecran = dynamic_cast<Ecran*>(e.ecran_courant());
        if (auto* metier = qobject_cast<ecran::EcranMetier*>(e.ecran_courant()))
            attendre([&] { return !metier->en_chargement(); }, ms);
        QApplication::processEvents();
        return ecran;
    }
    return nullptr;
}

// Waits, through what the status bar says, for the workspace's synchronisation to bring every
// resource of the first download into the mirror: the bar says « En ligne » and no more that the
// local copy is incomplete. False when it still says otherwise after `ms`.
inline bool attendre_la_copie_complete(espace::Espace& e, int ms = 180000) {
    return attendre(
        [&] {
            const QString dit = e.barre ? e.barre->texte() : QString();
            return dit.startsWith(QStringLiteral("● En ligne")) &&
                   !dit.contains(widgets::BarreEtat::COPIE_INCOMPLETE, Qt::CaseInsensitive);
        },
        ms);
}

// The same, when only whether it opened matters.
inline bool ouvrir_par_le_rail(espace::Espace& e, const QString& code) { return ouvrir_du_menu(e, code) != nullptr; }

// The palette opened by its key where the keyboard is, « Aller à » and the screen's title typed
// in its field, the arrows to that row, Return. False when the palette did not open or lists no
// such row (it is then closed by Escape). The workspace's window has the keyboard back after.
inline bool aller_par_la_palette(espace::Espace& e, const QString& titre) {
    if (!e.isVisible()) montrer(e);
    if (QApplication::activeWindow() != e.window()) QApplication::setActiveWindow(e.window());
    const QKeySequence touche_(raccourcis::touche(QStringLiteral("palette")), QKeySequence::PortableText);
    QWidget* ici = QApplication::focusWidget();
    QTest::keyClick(ici && e.isAncestorOf(ici) ? ici : &e, touche_[0].key(), touche_[0].keyboardModifiers());
    ui::recherche::PaletteRecherche* p = nullptr;
    attendre(
        [&] {
            for (ui::recherche::PaletteRecherche* montree : e.findChildren<ui::recherche::PaletteRecherche*>())
                if (montree->isVisible()) p = montree;
            return p != nullptr;
        },
        5000);
    if (!p) return false;
    const QString voulue = QStringLiteral("Aller à ") + titre;
    frapper(p->champ, voulue);
    QApplication::processEvents();
    int rang = -1;
    for (int i = 0; i < p->liste->count() && rang < 0; ++i)
        if (p->liste->item(i)->text() == voulue) rang = i;
    for (int k = 0; rang >= 0 && k < p->liste->count() && p->liste->currentRow() != rang; ++k)
        QTest::keyClick(p->champ, p->liste->currentRow() < rang ? Qt::Key_Down : Qt::Key_Up);
    const bool trouvee = rang >= 0 && p->liste->currentRow() == rang;
    QTest::keyClick(p->champ, trouvee ? Qt::Key_Return : Qt::Key_Escape);
    QApplication::processEvents();
    // The palette closed, the window manager gives the keyboard back to the workspace.
    QApplication::setActiveWindow(e.window());
    return trouvee;
}

// The screen of `code` opened from the palette by its title, then its load let to happen.
inline bool ouvrir_par_la_palette(espace::Espace& e, const QString& code, const QString& titre) {
    return aller_par_la_palette(e, titre) && attendre([&] { return e.code_courant() == code; }, 10000);
}

// The list of resource `nom` opened from the rail, or else (a page under another list) from the
// palette, its rows shown; null when it did not open.
inline ressource::EcranRessource* ouvrir_la_liste(espace::Espace& e, const QString& nom) {
    const QString code = QStringLiteral("r:") + nom;
    const ressources::Ressource* r = ressources::PAR_NOM().value(nom, nullptr);
    if (!ouvrir_par_le_rail(e, code) && !(r && ouvrir_par_la_palette(e, code, r->titre))) return nullptr;
    auto* liste = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
    if (liste) attendre([&] { return !liste->en_chargement(); }, 10000);
    return liste;
}

// The table row of the list's row whose identifier is `id`, -1 when it is not shown.
inline int rang_de_la_ligne(const ressource::EcranRessource& liste, const QString& id) {
    for (std::size_t i = 0; i < liste.lignes.size(); ++i)
        if (valeurs::texte_de(liste.lignes[i], "id") == id) return static_cast<int>(i);
    return -1;
}

// The first visible cell of the table row `rang` of a list.
inline QModelIndex premiere_cellule(const ressource::EcranRessource& liste, int rang) {
    tableau::Vue* t = liste.tableau;
    int colonne = 0;
    while (colonne < t->columnCount() && t->isColumnHidden(colonne)) ++colonne;
    return t->model()->index(rang, colonne);
}

// The row of `id` clicked then double-clicked on its first visible cell, as a person opens its
// record; what the workspace shows then (the record), null when the row is not shown.
inline QWidget* ouvrir_la_ligne(espace::Espace& e, ressource::EcranRessource& liste, const QString& id) {
    const int rang = rang_de_la_ligne(liste, id);
    if (rang < 0) return nullptr;
    QTableView* t = liste.tableau;
    const QModelIndex index = premiere_cellule(liste, rang);
    cliquer_la_cellule(t, index);
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, t->visualRect(index).center());
    QApplication::processEvents();
    QWidget* avant = &liste;
    attendre([&] { return e.ecran_courant() != avant; }, 10000);
    return e.ecran_courant() == avant ? nullptr : e.ecran_courant();
}

// The list's row action `libelle` pressed by a click on its button, as a person presses it;
// false when the list shows no such button, or shows it disabled.
inline bool cliquer_l_action(ressource::EcranRessource& liste, const QString& libelle) {
    for (const auto& [action, bouton] : liste.boutons_actions)
        if (action->libelle == libelle && bouton->isVisible() && bouton->isEnabled()) {
            cliquer(bouton);
            return true;
        }
    return false;
}

// The resource form the workspace shows, still open, once it is there; null when none opens.
inline formulaire::FormulaireRessource* formulaire_ouvert(espace::Espace& e) {
    formulaire::FormulaireRessource* form = nullptr;
    attendre(
        [&] {
            for (auto* f : e.findChildren<formulaire::FormulaireRessource*>())
                if (f->isVisible() && !f->est_finie()) form = f;
            return form != nullptr;
        },
        20000);
    return form;
}

// F5 where the keyboard is in the workspace (on the screen shown when it is elsewhere): the page
// shown is read again, its load let to end.
inline void actualiser(espace::Espace& e) {
    QWidget* ici = QApplication::focusWidget();
    QTest::keyClick(ici && e.isAncestorOf(ici) ? ici : e.ecran_courant(), Qt::Key_F5);
    QApplication::processEvents();
    if (auto* metier = qobject_cast<ecran::EcranMetier*>(e.ecran_courant()))
        attendre([&] { return !metier->en_chargement(); }, 20000);
}

// The drop-down of `bouton` opened by a click, walked by the arrows to the entry `libelle` and
// taken by Return. False when the menu did not show or holds no such entry (it is then closed by
// Escape).
inline bool prendre_au_menu_du_bouton(QPushButton* bouton, QAction* voulue) {
    QMenu* menu = bouton ? bouton->menu() : nullptr;
    if (!menu || !voulue) return false;
    bool pris = false;
    // The menu runs its own loop while it is shown: the keys are typed from inside it.
    QTimer::singleShot(0, menu, [menu, voulue, &pris] {
        if (!attendre([menu] { return menu->isVisible(); }, 5000)) return;
        for (qsizetype i = 0; i <= menu->actions().size() && menu->activeAction() != voulue; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        pris = menu->activeAction() == voulue;
        QTest::keyClick(menu, pris ? Qt::Key_Return : Qt::Key_Escape);
    });
    cliquer(bouton);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    // The window manager gives the keyboard back to the window when the menu closes (the offscreen
    // platform has none).
    if (QApplication::activeWindow() != bouton->window()) QApplication::setActiveWindow(bouton->window());
    return pris;
}

// The same for the enabled entry whose text is `libelle`.
inline bool prendre_au_menu_du_bouton(QPushButton* bouton, const QString& libelle) {
    QAction* voulue = nullptr;
    if (bouton && bouton->menu())
        for (QAction* a : bouton->menu()->actions())
            if (a->text() == libelle && a->isEnabled()) voulue = a;
    return prendre_au_menu_du_bouton(bouton, voulue);
}

}  // namespace soutien
