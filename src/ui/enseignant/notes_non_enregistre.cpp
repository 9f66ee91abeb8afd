// The grade grid's typed work not saved yet: marks, absences or appreciations that differ from the
// lines on show (read from the server, or waiting in the queue), which the window asks about
// before it closes, signs out or changes school.
#include "ui/enseignant/notes.h"

#include <QMap>
#include <QTableWidget>

namespace notes {

using namespace api::enseignant;

bool PanneauSaisie::saisie_non_enregistree() const {
    if (!tableau || ouverte.isEmpty()) return false;
    QMap<QString, LigneSaisie> montrees;
    for (const LigneSaisie& l : tableau->lignes) montrees.insert(l.eleve, l);
    for (const LigneSaisie& l : lignes()) {
        if (l.eleve.isEmpty()) continue;
        LigneSaisie montree = montrees.value(l.eleve, LigneSaisie{.eleve = l.eleve});
        montree.appreciation = montree.appreciation.trimmed();
        if (!l.meme_saisie(montree)) return true;
    }
    return false;
}

QString NouvelleEvaluation::travail_non_envoye() const {
    if (est_finie() || _etat() == etat_initial_) return {};
    return QStringLiteral("« Nouvelle évaluation » : ce qui a été saisi n'est pas enregistré.");
}

QString EcranNotes::travail_non_envoye() const {
    if (!saisie || !saisie->saisie_non_enregistree()) return {};
    const QString evaluation = saisie->tableau ? saisie->tableau->evaluation.titre : QString();
    return QStringLiteral("« ") + TITRE + QStringLiteral(" » : des notes saisies") +
           (evaluation.isEmpty() ? QString() : QStringLiteral(" pour « ") + evaluation + QStringLiteral(" »")) +
           QStringLiteral(" ne sont pas enregistrées.");
}

}  // namespace notes
