// The block list and the block operations of the template editor: rebuilding the items and the
// list from the template, choosing, adding, removing, duplicating, reordering, nudging, and taking
// back the geometry of a released item, snapped and kept on the page.
#include "ui/editeur/editeur_modele.h"

#include "regles/modeles/mise_en_page.h"
#include "socle/valeurs.h"

#include <QGraphicsScene>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace editeur_modele {

namespace {

// A length of a block: 0 when missing, empty, zero or unreadable.
double longueur(const Json& bloc, const char* cle) { return mise_en_page::_nombre(valeurs::champ(bloc, cle), 0.0); }

// An unlisted code comes back as `sinon`, so the caller decides what a value unknown to the table
// looks like.
QString libelle_de(const QList<mise_en_page::Code>& codes, const QString& code, const QString& sinon) {
    for (const mise_en_page::Code& c : codes)
        if (c.code == code) return c.libelle;
    return sinon;
}

}  // namespace

// An item's `rang` is fixed at construction, so a change in the number or order of blocks makes
// every later rank stale. The items and the list are therefore rebuilt whole from the template. A
// rank outside the new blocks chooses nothing.
void EditeurModele::_reconstruire(std::optional<int> a_choisir) {
    // Clearing the list and taking off a selected item can emit selection signals while `_items`
    // is only half valid; the flag makes `_sur_selection` and `_sur_liste` ignore them.
    _remplissage = true;
    for (ItemBloc* item : _items) {
        // removeItem gives ownership of the item back to the caller, hence its place in `rebut_`
        // until it can be deleted.
        scene->removeItem(item);
        rebut_.push_back(item);
    }
    _items.clear();
    liste->clear();
    const Json& blocs = modele["blocs"];
    for (size_t r = 0; r < blocs.size(); ++r) {
        auto* item = new ItemBloc(*this, static_cast<int>(r));
        // The stacking follows the array: rank 0 lies at the back and the last block in front,
        // where it also gets the mouse first.
        item->setZValue(static_cast<double>(r));
        scene->addItem(item);
        _items.push_back(item);
        liste->addItem(_libelle_du_bloc(blocs[r]));
    }
    bouton_notes->setEnabled(type_document == QLatin1String("bulletin"));
    _remplissage = false;
    // The items taken off go once the event under way (perhaps delivered to one of them) is over.
    QTimer::singleShot(0, this, [this] { vider_le_rebut(); });
    _redessiner_le_fond();
    // `choisir` indexes `_items` unchecked, so the range is tested here.
    choisir(a_choisir && *a_choisir >= 0 && *a_choisir < static_cast<int>(_items.size()) ? a_choisir : std::nullopt);
    _juger();
}

// A kind missing from the table is shown by its raw code. Content is rejoined with single spaces,
// so that a text of several lines still makes a one-line row.
QString EditeurModele::_libelle_du_bloc(const Json& bloc) {
    const QString genre = valeurs::texte_de(bloc, "type");
    const QString libelle = libelle_de(mise_en_page::TYPES_BLOC, genre, genre);
    if (genre == QLatin1String("image"))
        return libelle + QStringLiteral(" — ") +
               libelle_de(mise_en_page::SOURCES_IMAGE, valeurs::texte_de(bloc, "source"), QString());
    const QString contenu = valeurs::mots(valeurs::texte_ou_vide(bloc, "contenu")).join(QLatin1Char(' '));
    if (contenu.isEmpty()) return libelle;
    return libelle + QStringLiteral(" — ") + valeurs::debut(contenu, 30);
}

// fitInView replaces the current zoom rather than adding to it.
void EditeurModele::ajuster_la_vue() { vue->fitInView(scene->sceneRect(), Qt::KeepAspectRatio); }

// The light path, for changes that leave the number and order of blocks alone: the items stay, and
// only the one at `rang` is placed again. Anything that shifts ranks must go through
// `_reconstruire`.
void EditeurModele::_apres_changement(std::optional<int> rang) {
    if (rang && *rang >= 0 && *rang < static_cast<int>(_items.size())) {
        _items[static_cast<size_t>(*rang)]->replacer();
        if (QListWidgetItem* rangee = liste->item(*rang))
            rangee->setText(_libelle_du_bloc(modele["blocs"][static_cast<size_t>(*rang)]));
    }
    _redessiner_le_fond();
    _juger();
}

// `rang` must be a valid index of `_items`. The flag stops the scene and the list from answering
// each other: without it, setCurrentRow could re-enter this method through `_sur_liste`.
void EditeurModele::choisir(std::optional<int> rang) {
    _choisi = rang;
    _remplissage = true;
    scene->clearSelection();
    if (rang) {
        ItemBloc* item = _items[static_cast<size_t>(*rang)];
        item->setSelected(true);
        item->setFocus();
    }
    liste->setCurrentRow(rang.value_or(-1));
    _remplissage = false;
    _dessiner_les_reglages();
}

// The way from the scene to the list. The item is already selected there, so only the row and the
// settings pane follow.
void EditeurModele::_sur_selection() {
    if (_remplissage) return;
    std::optional<int> candidat;
    for (ItemBloc* item : _items)
        if (item->isSelected()) {
            candidat = item->rang;
            break;
        }
    // An unchanged choice stops here, which spares a rebuild of the settings pane.
    if (candidat == _choisi) return;
    _choisi = candidat;
    _remplissage = true;
    liste->setCurrentRow(candidat.value_or(-1));
    _remplissage = false;
    _dessiner_les_reglages();
}

void EditeurModele::_sur_liste(int rang) {
    if (_remplissage) return;
    choisir(rang >= 0 ? std::optional<int>(rang) : std::nullopt);
}

void EditeurModele::ajouter_bloc(const QString& genre) {
    const mise_en_page::Dimensions d = _page();
    const double W = d.largeur, H = d.hauteur;
    double l = 25, h = 25;
    // Sizes are in millimetres, and the width leaves 10 mm of the page free. On a page 210 wide a
    // text is 80 wide and starts at x = 65; on one 60 wide it shrinks to 50 and starts at x = 5.
    if (genre == QLatin1String("texte"))
        l = std::min(80.0, W - 10), h = 10;
    else if (genre == QLatin1String("cadre"))
        l = std::min(60.0, W - 10), h = 30;
    else if (genre == QLatin1String("ligne"))
        l = std::min(100.0, W - 10), h = 0;
    else if (genre == QLatin1String("tableau_notes"))
        l = std::min(180.0, W - 10), h = 100;
    // Second bound, for the 25 mm default and for the heights: a grades table 100 high becomes 76
    // on a page 80 high.
    l = std::min(l, W - 4);
    h = std::min(h, H - 4);
    const double x = _caler((W - l) / 2), y = _caler((H - h) / 2);
    modele["blocs"].push_back(mise_en_page::nouveau_bloc(genre, x, y, l, h));
    _reconstruire(static_cast<int>(modele["blocs"].size()) - 1);
}

void EditeurModele::supprimer_le_bloc() {
    if (!_choisi) return;
    const int rang = *_choisi;
    Json& blocs = modele["blocs"];
    if (rang < 0 || rang >= static_cast<int>(blocs.size())) return;
    blocs.erase(blocs.begin() + rang);
    const int reste = static_cast<int>(blocs.size());
    // The same rank now holds the block that followed. With 4 blocks, removing rank 1 chooses the
    // former rank 2, and removing rank 3 chooses rank 2.
    _reconstruire(reste > 0 ? std::optional<int>(std::min(rang, reste - 1)) : std::nullopt);
}

void EditeurModele::dupliquer_le_bloc() {
    if (!_choisi) return;
    const mise_en_page::Dimensions d = _page();
    Json copie = modele["blocs"][static_cast<size_t>(*_choisi)];
    // The copy is shifted by 3 mm so that it does not hide its source, but stops at the page edge:
    // with a width of 80 on a page of 210, x = 100 gives 103 and x = 129 gives 130.
    copie["x"] = _caler(std::min(longueur(copie, "x") + 3, d.largeur - longueur(copie, "l")));
    copie["y"] = _caler(std::min(longueur(copie, "y") + 3, d.hauteur - longueur(copie, "h")));
    modele["blocs"].push_back(std::move(copie));
    _reconstruire(static_cast<int>(modele["blocs"].size()) - 1);
}

void EditeurModele::reordonner(int sens) {
    if (!_choisi) return;
    // Only the sign of `sens` counts: positive moves one step to the front, anything else one step
    // to the back. The choice follows the moved block.
    const int cible = *_choisi + (sens > 0 ? 1 : -1);
    Json& blocs = modele["blocs"];
    if (cible < 0 || cible >= static_cast<int>(blocs.size())) return;
    std::swap(blocs[static_cast<size_t>(*_choisi)], blocs[static_cast<size_t>(cible)]);
    _reconstruire(cible);
}

void EditeurModele::deplacer(int rang, double dx, double dy) {
    if (rang < 0 || rang >= static_cast<int>(_items.size())) return;
    const mise_en_page::Dimensions d = _page();
    Json& b = modele["blocs"][static_cast<size_t>(rang)];
    // The snap applies to the resulting position, not to the step: 10.2 moved by 0.5 gives 10.7,
    // stored as 10.5.
    b["x"] = _caler(std::min(std::max(longueur(b, "x") + dx, 0.0), d.largeur - longueur(b, "l")));
    b["y"] = _caler(std::min(std::max(longueur(b, "y") + dy, 0.0), d.hauteur - longueur(b, "h")));
    _apres_changement(rang);
    _dessiner_les_reglages();
}

void EditeurModele::geometrie_de_l_item(ItemBloc& item) {
    const mise_en_page::Dimensions d = _page();
    Json& b = item.bloc();
    double l = _caler(item.rect().width() / ECHELLE);
    double h = _caler(item.rect().height() / ECHELLE);
    // `replacer` draws a line at least 1 mm thick, so a flat line read back from its item would
    // gain a thickness. A side stored as 0 stays 0, whatever the gesture.
    if (valeurs::texte_de(b, "type") == QLatin1String("ligne")) {
        if (longueur(b, "h") == 0) h = 0;
        if (longueur(b, "l") == 0) l = 0;
    }
    // The size is stored before the position, whose upper bound is computed from it.
    b["l"] = std::min(l, d.largeur);
    b["h"] = std::min(h, d.hauteur);
    b["x"] = _caler(std::min(std::max(item.pos().x() / ECHELLE, 0.0), d.largeur - b["l"].get<double>()));
    b["y"] = _caler(std::min(std::max(item.pos().y() / ECHELLE, 0.0), d.hauteur - b["h"].get<double>()));
    // Places the item again from the stored values, so the outline jumps to the snapped geometry:
    // a width of 100 scene units is 33.33 mm, stored as 33.5 and redrawn at 100.5.
    _apres_changement(item.rang);
    _dessiner_les_reglages();
}

}  // namespace editeur_modele
