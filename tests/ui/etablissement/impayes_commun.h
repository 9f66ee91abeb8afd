// CTest label: impayes
// What the unpaid-list tests share: a bare server that answers every request with one JSON body,
// the screen built over a client, a cache and an optional mirror, and small readers of its table.
#pragma once

#include "api/client.h"
#include "socle/json.h"
#include "soutien/clavier_souris.h"
#include "soutien/serveur_json.h"
#include "ui/etablissement/impayes.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QTableWidget>

#include <memory>

namespace essai_impayes {

// A bare server answering every request with `corps` as a 200 JSON answer.
using Brut = soutien::ServeurJson;

// The centre of row `rang` in the table's viewport.
inline QPoint centre_de(QTableView* t, int rang) { return t->visualRect(t->model()->index(rang, 0)).center(); }

// The state of the context-menu entry that begins with `debut` on row `rang`; none when absent.
inline std::optional<bool> entree_active(ui::etablissement::EcranImpayes& e, int rang, const QString& debut) {
    widgets::MenuContextuel* menu = e.menu_contextuel(centre_de(e.tableau, rang));
    QAction* a = menu->entree(debut);
    std::optional<bool> etat = a ? std::optional<bool>(a->isEnabled()) : std::nullopt;
    delete menu;
    return etat;
}

// The texts of column `colonne`, in table order.
inline QStringList colonne(QTableView* t, int colonne) {
    QStringList textes;
    for (int r = 0; r < soutien::lignes_du_tableau(t); ++r) textes << soutien::texte_de_cellule(t, r, colonne);
    return textes;
}

}  // namespace essai_impayes
