// The grade grid's menu, by a right click or Shift+F10 on a line: the pupil's record, the
// conflicts to settle, the line's absence and mark, filling a column, saving and copying.
#include "ui/enseignant/fiche_lue.h"
#include "ui/enseignant/notes.h"
#include "ui/kit/widgets.h"

#include <QPushButton>
#include <QTableWidget>

namespace notes {

// Builds a fresh menu for the cell under the given point and returns it to the caller, empty when
// the point is on no row. Entries that change a line call back into the methods below, which check
// again, when chosen, that the grid can be changed and the pupil's line is open to entry. Those
// methods write only into the grid's cells; saving goes through the save button.
widgets::MenuContextuel* PanneauSaisie::menu_de_la_grille(const QPoint& position) {
    // Deletion waits for the event loop, so a menu still handling an event is not destroyed under
    // it.
    if (menu_grille_) menu_grille_->deleteLater();
    const QModelIndex index = grille->indexAt(position);
    const int rang = index.isValid() ? index.row() : -1;
    const int colonne = index.isValid() ? index.column() : -1;
    auto* menu = new widgets::MenuContextuel(this);
    menu_grille_ = menu;
    if (rang < 0) return menu;
    // The line acted on becomes the current one, so the grid shows which pupil the menu is about.
    grille->setCurrentCell(rang, colonne);
    const auto texte = [this](int r, int c) {
        const QTableWidgetItem* i = grille->item(r, c);
        return i ? i->text() : QString();
    };
    const QTableWidgetItem* premiere = grille->item(rang, 0);
    const QString eleve = premiere ? premiere->data(ROLE_ELEVE).toString() : QString();
    if (!eleve.isEmpty() && fiche_lue::ouvre_les_fiches(ecran->droits)) {
        menu->geste(
            fiche_lue::OUVRIR_LA_FICHE, [this, rang] { _ouvrir_la_fiche(rang); }, QStringLiteral("ouvrir"));
        menu->separer();
    }
    // Conflicts are settled by pupil and not by row: false keeps the server's line, true the one
    // typed here. The second choice also needs a grid that can be changed and an enabled save
    // button.
    for (const api::enseignant::ConflitNote& c : std::as_const(conflits)) {
        if (c.eleve != eleve) continue;
        menu->geste(GARDER_AILLEURS + QStringLiteral(" — ") + saisie_en_mots(c.serveur),
                    [this, eleve] { garder(eleve, false); });
        menu->geste(
            GARDER_LA_MIENNE + QStringLiteral(" — ") + saisie_en_mots(c.poste), [this, eleve] { garder(eleve, true); },
            QString(), _modifiable() && bouton_enregistrer->isEnabled());
        menu->separer();
    }
    if (_modifiable() && !_hors_sejour(rang)) {
        const QTableWidgetItem* absent = grille->item(rang, COL_ABSENT);
        const bool coche = absent && absent->checkState() == Qt::Checked;
        menu->geste(coche ? QStringLiteral("Marquer présent") : QStringLiteral("Marquer absent"),
                    [this, rang] { basculer_l_absence(rang); });
        menu->geste(
            QStringLiteral("Effacer la note"), [this, rang] { effacer(rang, COL_NOTE); }, QStringLiteral("supprimer"),
            !texte(rang, COL_NOTE).isEmpty());
        if (colonne == COL_NOTE || colonne == COL_APPRECIATION) {
            const QString valeur = texte(rang, colonne).trimmed();
            if (!valeur.isEmpty()) {
                // Only the label is shortened: 24 characters show whole, 25 become 23 and an
                // ellipsis. The lambdas fill with the full value.
                const QString etiquette = valeur.size() <= 24 ? valeur : valeur.left(23) + QStringLiteral("…");
                menu->separer();
                menu->geste(QStringLiteral("Remplir les vides avec « ") + etiquette + QStringLiteral(" »"),
                            [this, colonne, valeur] { remplir(colonne, valeur, true); });
                menu->geste(QStringLiteral("Remplir la colonne avec « ") + etiquette + QStringLiteral(" »"),
                            [this, colonne, valeur] { remplir(colonne, valeur, false); });
            }
        }
        menu->separer();
        menu->geste(
            QStringLiteral("Enregistrer les notes"), [this] { bouton_enregistrer->click(); },
            QStringLiteral("enregistrer"), bouton_enregistrer->isEnabled());
    }
    menu->separer();
    const QString cellule = texte(rang, colonne);
    if (!cellule.isEmpty())
        menu->geste(QStringLiteral("Copier « ") + cellule.left(24) + QStringLiteral(" »"),
                    [cellule] { widgets::copier(cellule); });
    // The rows are listed when the entry is chosen, so the copy takes the grid as it is then.
    menu->geste(QStringLiteral("Copier la grille"), [this] {
        QList<int> rangs;
        for (int r = 0; r < grille->rowCount(); ++r) rangs << r;
        widgets::copier(widgets::tsv(grille, rangs, true));
    });
    return menu;
}

// A row out of range or without a first item answers false, so callers check the range themselves.
bool PanneauSaisie::_hors_sejour(int rang) const {
    const QTableWidgetItem* premiere = rang >= 0 && rang < grille->rowCount() ? grille->item(rang, 0) : nullptr;
    return premiere && premiere->data(ROLE_HORS_SEJOUR).toBool();
}

void PanneauSaisie::basculer_l_absence(int rang) {
    QTableWidgetItem* absent = rang >= 0 && rang < grille->rowCount() ? grille->item(rang, COL_ABSENT) : nullptr;
    if (!absent || !_modifiable() || _hors_sejour(rang)) return;
    absent->setCheckState(absent->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// True means the cell was there and is now empty, even if it already was; false means nothing was
// touched.
bool PanneauSaisie::effacer(int rang, int colonne) {
    if (!_modifiable() || (colonne != COL_NOTE && colonne != COL_APPRECIATION) || rang < 0 ||
        rang >= grille->rowCount() || _hors_sejour(rang))
        return false;
    QTableWidgetItem* i = grille->item(rang, colonne);
    if (!i) return false;
    i->setText(QString());
    return true;
}

// With "12" and only the empty cells asked for, marks of "9", blank and blank-but-absent become
// "9", "12" and still blank. Without that restriction the "9" is overwritten too.
void PanneauSaisie::remplir(int colonne, const QString& valeur, bool seulement_vides) {
    if (!_modifiable()) return;
    for (int rang = 0; rang < grille->rowCount(); ++rang) {
        QTableWidgetItem* i = grille->item(rang, colonne);
        if (!i || _hors_sejour(rang)) continue;
        // An absent pupil gets no mark, but an appreciation is still filled in.
        if (colonne == COL_NOTE) {
            const QTableWidgetItem* absent = grille->item(rang, COL_ABSENT);
            if (absent && absent->checkState() == Qt::Checked) continue;
        }
        // A cell holding only spaces counts as empty.
        if (seulement_vides && !i->text().trimmed().isEmpty()) continue;
        i->setText(valeur);
    }
}

}  // namespace notes
