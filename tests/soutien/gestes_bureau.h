// The office's workstation as a person meets it in a widget test: an account of the demo instance
// signed in, its whole workspace shown as the active window (with a read cache, and a write queue
// and a mirror when asked), a menu screen opened by its rail group and its panel row, F5 pressed on
// it, a table's row clicked or double-clicked, and its right-click menu taken by the keyboard.
// For widget tests only (needs the application and Qt Test).
#pragma once

#include "api/capacites.h"
#include "api/client.h"
#include "api/instance.h"
#include "socle/valeurs.h"
#include "soutien/attente.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "stockage/miroir.h"
#include "ui/cadre/chargement.h"
#include "ui/cadre/espace.h"
#include "ui/kit/ecran.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace soutien {

struct Bureau;

// What the workspace of an account is built with besides its client.
struct OptionsBureau {
    bool file = false;    // a write queue, so that a save goes to the server
    bool miroir = false;  // a mirror (empty until something pulls into it)
    QSize taille{1280, 800};
    // Called once signed in and the stores made, before the workspace is built (a pull into the
    // mirror, the school the client views).
    std::function<void(Bureau&)> avant{};
};

// An account of the demo instance in its whole workspace, shown as the active window. The client
// views the account's first school, as the workspace's school chooser settles on it.
struct Bureau {
    soutien::DossierTemporaire dossier;
    api::client::ClientApi client;
    capacites::Capacites capacites;
    api::instance::Marque marque;
    std::unique_ptr<cache::Cache> cache;
    std::unique_ptr<attente::FileDattente> file;
    std::unique_ptr<miroir::Miroir> miroir;
    std::unique_ptr<espace::Espace> espace;

    Bureau(const InstanceDemo& instance, const QString& identifiant, const QString& mot_de_passe,
           OptionsBureau options = {})
        : client(instance.racine_api()) {
        ressource::poser_le_dossier_de_configuration(dossier.chemin());
        client.connecter(identifiant, mot_de_passe);
        const Json ecoles = client.get(QStringLiteral("/moi/"))["ecoles"];
        if (ecoles.is_array() && !ecoles.empty()) client.ecole = valeurs::texte_de(ecoles[0], "id");
        capacites = capacites::depuis_reponse(client.get(QStringLiteral("/capacites/"), {}, false));
        const QString cle = QStringLiteral("127.0.0.1|") + identifiant;
        cache = std::make_unique<cache::Cache>(dossier.chemin(), identifiant);
        if (options.file) file = std::make_unique<attente::FileDattente>(dossier.chemin(), cle);
        if (options.miroir) miroir = std::make_unique<miroir::Miroir>(dossier.chemin(), cle);
        if (options.avant) options.avant(*this);
        ouvrir(options.taille);
    }
    ~Bureau() {
        espace.reset();
        if (file) file->fermer();
        if (miroir) miroir->fermer();
        ressource::poser_le_dossier_de_configuration(QString());
    }
    Bureau(const Bureau&) = delete;
    Bureau& operator=(const Bureau&) = delete;

    // A new workspace over the same stores (the old one closed), shown as the active window.
    espace::Espace& ouvrir(QSize taille = {1280, 800}) {
        espace.reset();
        espace::OptionsEspace options;
        options.dossier = dossier.chemin();
        espace = std::make_unique<espace::Espace>(&client, &capacites, &marque, cache.get(), file.get(), miroir.get(),
                                                  nullptr, options);
        espace->resize(taille);
        montrer(*espace);
        // The synchronisation a workspace with a mirror starts on opening, let to its end.
        attendre([&] { return !chargement::en_cours(espace->fil_synchro); }, 60000);
        QApplication::processEvents();
        return *espace;
    }
};

// A check box or a radio button clicked on its mark (its label may end before its middle).
inline void cocher(QAbstractButton* b) { cliquer(b, QPoint(std::min(8, b->width() / 2), b->height() / 2)); }

// A click on row `rang` of a table (on its first visible column), the keyboard then in it.
inline void cliquer_la_ligne(QAbstractItemView* vue, int rang) {
    int colonne = 0;
    while (colonne + 1 < vue->model()->columnCount() && vue->visualRect(vue->model()->index(rang, colonne)).isEmpty())
        ++colonne;
    cliquer_la_cellule(vue, vue->model()->index(rang, colonne));
}

// A click on row `rang` with Ctrl held: the row joins the selection (or leaves it).
inline void ajouter_la_ligne(QAbstractItemView* vue, int rang) {
    const QModelIndex i = vue->model()->index(rang, 0);
    vue->scrollTo(i);
    QTest::mouseClick(vue->viewport(), Qt::LeftButton, Qt::ControlModifier, vue->visualRect(i).center());
    QApplication::processEvents();
}

// A double click on row `rang`.
inline void double_cliquer_la_ligne(QAbstractItemView* vue, int rang) {
    const QModelIndex i = vue->model()->index(rang, 0);
    vue->scrollTo(i);
    const QPoint ici = vue->visualRect(i).center();
    QTest::mouseClick(vue->viewport(), Qt::LeftButton, Qt::NoModifier, ici);
    QTest::mouseDClick(vue->viewport(), Qt::LeftButton, Qt::NoModifier, ici);
    QApplication::processEvents();
}

// The entry of a right-click menu whose label begins with `debut`, taken by the arrows and Return
// where the menu shows at `ici` of `vue`'s viewport. False when the menu has no such entry or it
// could not be reached.
inline bool prendre_l_entree(widgets::MenuContextuel* menu, const QString& debut, QAbstractItemView* vue, QPoint ici) {
    QAction* a = menu ? menu->entree(debut) : nullptr;
    if (!a) return false;
    const bool pris = prendre_dans_le_menu(menu, a, vue->viewport()->mapToGlobal(ici));
    if (QApplication::activeWindow() != vue->window()) QApplication::setActiveWindow(vue->window());
    return pris;
}

// A screen outside any workspace (over a bare server, or offline with nothing kept, where no menu
// opens it) read by the « Actualiser » entry of its right-click menu: a right click under its
// rows, else on its first row, the entry taken by the arrows and Return. `Ecran` has a `tableau`
// and builds its menu by `menu_contextuel` (the office's list screens).
template <class Ecran> bool actualiser_par_le_menu(Ecran& e) {
    QPoint ici(20, e.tableau->viewport()->height() - 2);
    if (e.tableau->rowAt(ici.y()) >= 0) ici = e.tableau->visualRect(e.tableau->model()->index(0, 0)).center();
    const bool pris = prendre_l_entree(e.menu_contextuel(ici), QStringLiteral("Actualiser"), e.tableau, ici);
    if (pris) attendre([&] { return !e.en_chargement(); }, 20000);
    return pris;
}

}  // namespace soutien
