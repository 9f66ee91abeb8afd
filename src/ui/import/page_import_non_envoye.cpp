// What the import page holds and has not sent, for the question the workspace asks before the
// window closes, the account signs out or the school or year viewed changes.
#include "ui/import/page_import.h"

#include "regles/importation/importation.h"

#include <QFileInfo>

namespace page_import {

QString PageImport::travail_non_envoye() const {
    if (est_finie()) return {};
    const QString nom = chemin ? QFileInfo(*chemin).fileName() : QString();
    const QString fichier =
        nom.isEmpty() ? QStringLiteral("le fichier") : QStringLiteral("« ") + nom + QStringLiteral(" »");
    if (bilan) {
        const int n = bilan->a_renvoyer;
        if (n <= 0) return {};
        return QStringLiteral("« Importer des listes » : ") +
               (n == 1 ? QStringLiteral("une ligne de ") + fichier + QStringLiteral(" n'est pas partie.")
                       : QString::number(n) + QStringLiteral(" lignes de ") + fichier +
                             QStringLiteral(" ne sont pas parties."));
    }
    if (!lecture || lecture->lignes.isEmpty()) return {};
    return QStringLiteral("« Importer des listes » : ") + fichier +
           QStringLiteral(" est lu, ses lignes ne sont pas importées.");
}

}  // namespace page_import
