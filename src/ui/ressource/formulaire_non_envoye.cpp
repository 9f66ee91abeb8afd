// What a resource form holds and has not saved, for the question the workspace asks before the
// window closes, the account signs out or the school or year viewed changes.
#include "ui/ressource/formulaire.h"

#include <QLabel>
#include <QShowEvent>

namespace formulaire {

void FormulaireRessource::showEvent(QShowEvent* evenement) {
    modale::Page::showEvent(evenement);
    if (!corps_montre_) corps_montre_ = corps_du_formulaire();
}

QString FormulaireRessource::travail_non_envoye() const {
    if (est_finie() || !corps_montre_ || corps_du_formulaire() == *corps_montre_) return {};
    const QString nom = titre ? titre->text() : QString();
    return (nom.isEmpty() ? QString() : QStringLiteral("« ") + nom + QStringLiteral(" » : ")) +
           QStringLiteral("ce qui a été saisi n'est pas enregistré.");
}

}  // namespace formulaire
