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
#include "ui/kit/widgets.h"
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

// Clicks the rail groups until the panel lists the row of `code`, then clicks that row and lets
// the screen load. False when no group lists it or it did not open.
inline bool ouvrir_par_le_rail(espace::Espace& e, const QString& code) {
    if (!e.rail || !e.volet) return false;
    for (const QString& cle : e.rail->cles()) {
        cliquer(e.rail->bouton(cle));
        const qsizetype rang = e.volet->codes_des_lignes.indexOf(code);
        if (rang < 0) continue;
        QListWidgetItem* ligne = e.volet->liste->item(static_cast<int>(rang));
        e.volet->liste->scrollToItem(ligne);
        cliquer(e.volet->liste->viewport(), e.volet->liste->visualItemRect(ligne).center());
        return attendre([&] { return e.code_courant() == code; }, 10000);
    }
    return false;
}

// The palette opened by its key where the keyboard is, « Aller à » and the screen's title typed
// in its field, the arrows down to that row if need be, Return; then lets the screen load. False
// when the palette did not open, lists no such row or the screen did not open.
inline bool ouvrir_par_la_palette(espace::Espace& e, const QString& code, const QString& titre) {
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
    const QString ligne = QStringLiteral("Aller à ") + titre;
    frapper(p->champ, ligne);
    QApplication::processEvents();
    const auto choisie = [p, ligne] { return p->liste->currentItem() && p->liste->currentItem()->text() == ligne; };
    for (int pas = 0; !choisie() && pas < p->liste->count(); ++pas) QTest::keyClick(p->champ, Qt::Key_Down);
    if (!choisie()) {
        QTest::keyClick(p->champ, Qt::Key_Escape);
        return false;
    }
    QTest::keyClick(p->champ, Qt::Key_Return);
    return attendre([&] { return e.code_courant() == code; }, 10000);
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
    QTableWidget* t = liste.tableau;
    int colonne = 0;
    while (colonne < t->columnCount() && t->isColumnHidden(colonne)) ++colonne;
    return t->model()->index(rang, colonne);
}

// The row of `id` clicked then double-clicked on its first visible cell, as a person opens its
// record; what the workspace shows then (the record), null when the row is not shown.
inline QWidget* ouvrir_la_ligne(espace::Espace& e, ressource::EcranRessource& liste, const QString& id) {
    const int rang = rang_de_la_ligne(liste, id);
    if (rang < 0) return nullptr;
    QTableWidget* t = liste.tableau;
    const QModelIndex index = premiere_cellule(liste, rang);
    cliquer_la_cellule(t, index);
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, t->visualRect(index).center());
    QApplication::processEvents();
    QWidget* avant = &liste;
    attendre([&] { return e.ecran_courant() != avant; }, 10000);
    return e.ecran_courant() == avant ? nullptr : e.ecran_courant();
}

// F5 where the keyboard is in the workspace: the page shown is read again.
inline void actualiser(espace::Espace& e) {
    QWidget* ici = QApplication::focusWidget();
    QTest::keyClick(ici && e.isAncestorOf(ici) ? ici : e.ecran_courant(), Qt::Key_F5);
    QApplication::processEvents();
}

// The drop-down of `bouton` opened by a click, walked by the arrows to the entry `libelle` and
// taken by Return. False when the menu did not show or holds no such entry (it is then closed by
// Escape).
inline bool prendre_au_menu_du_bouton(QPushButton* bouton, const QString& libelle) {
    QMenu* menu = bouton ? bouton->menu() : nullptr;
    if (!menu) return false;
    bool pris = false;
    // The menu runs its own loop while it is shown: the keys are typed from inside it.
    QTimer::singleShot(0, menu, [menu, libelle, &pris] {
        if (!attendre([menu] { return menu->isVisible(); }, 5000)) return;
        QAction* voulue = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == libelle && a->isEnabled()) voulue = a;
        for (qsizetype i = 0; voulue && i <= menu->actions().size() && menu->activeAction() != voulue; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        if (voulue && menu->activeAction() == voulue) {
            QTest::keyClick(menu, Qt::Key_Return);
            pris = true;
        } else {
            QTest::keyClick(menu, Qt::Key_Escape);
        }
    });
    cliquer(bouton);
    QApplication::processEvents();
    // The window manager gives the keyboard back to the window when the menu closes (the offscreen
    // platform has none).
    if (QApplication::activeWindow() != bouton->window()) QApplication::setActiveWindow(bouton->window());
    return pris;
}

}  // namespace soutien
