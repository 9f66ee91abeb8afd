// The grade grid's way to a pupil's record: the one the teacher's other lists open.
#include "ui/enseignant/fiche_lue.h"
#include "ui/enseignant/notes.h"

#include <QTableWidget>

namespace notes {

bool PanneauSaisie::_ouvrir_la_fiche(int rang) {
    const QTableWidgetItem* premiere = rang >= 0 && rang < grille->rowCount() ? grille->item(rang, 0) : nullptr;
    if (!premiere || !tableau) return false;
    const QString eleve = premiere->data(ROLE_ELEVE).toString();
    for (const api::enseignant::LigneSaisie& l : std::as_const(tableau->lignes)) {
        if (l.eleve != eleve) continue;
        return fiche_lue::ouvrir(*ecran, fiche,
                                 {.identifiant = l.eleve, .nom_complet = l.nom_complet, .matricule = l.matricule}) !=
               nullptr;
    }
    return false;
}

}  // namespace notes
