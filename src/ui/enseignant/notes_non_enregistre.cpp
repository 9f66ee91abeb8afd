// The grade grid's typed work not saved yet: marks, absences or appreciations that differ from the
// lines on show (read from the server, or waiting in the queue), which the window asks about
// before it closes, signs out or changes school, and which the grid keeps as a draft of its
// evaluation when it shows another one (a change of evaluation, class or subject, a reload).
#include "ui/enseignant/notes.h"

#include "api/client.h"
#include "socle/valeurs.h"
#include "stockage/cache.h"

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

namespace {
// Where a grid's draft is kept in the read cache: a path no read of the server uses.
QString chemin_du_brouillon(const QString& evaluation) {
    return QStringLiteral("/brouillons/notes/") + evaluation + QLatin1Char('/');
}
}  // namespace

void PanneauSaisie::garder_la_saisie() {
    if (!saisie_non_enregistree()) return;
    QMap<QString, LigneSaisie> montrees;
    for (const LigneSaisie& l : tableau->lignes) montrees.insert(l.eleve, l);
    Json lignes_ = Json::array();
    for (const LigneSaisie& l : lignes()) {
        if (l.eleve.isEmpty()) continue;
        LigneSaisie montree = montrees.value(l.eleve, LigneSaisie{.eleve = l.eleve});
        montree.appreciation = montree.appreciation.trimmed();
        if (!l.meme_saisie(montree)) lignes_.push_back(l.ecrite());
    }
    const Json brouillon{{"lignes", lignes_}};
    if (ecran->cache && ecran->client)
        ecran->cache->poser(ecran->client->racine(), chemin_du_brouillon(ouverte), brouillon, ecran->client->ecole);
    else
        brouillons_.insert(ouverte, brouillon);
}

void PanneauSaisie::_reprendre_la_saisie(const QString& evaluation) {
    if (!tableau || ouverte != evaluation) return;
    std::optional<Json> brouillon;
    const bool en_cache = ecran->cache && ecran->client;
    if (en_cache) {
        if (const auto e =
                ecran->cache->lire(ecran->client->racine(), chemin_du_brouillon(evaluation), ecran->client->ecole))
            brouillon = e->charge;
    } else if (brouillons_.contains(evaluation)) {
        brouillon = brouillons_.value(evaluation);
    }
    if (!brouillon || !brouillon->is_object()) return;
    const auto it = brouillon->find("lignes");
    if (it == brouillon->end() || !it->is_array() || it->empty()) return;
    QMap<QString, LigneSaisie> tapees;
    for (const Json& element : *it)
        if (element.is_object()) {
            const LigneSaisie l = LigneSaisie::depuis(element);
            if (!l.eleve.isEmpty()) tapees.insert(l.eleve, l);
        }
    // Taken back: the lines are on screen, where the questions and the next draft see them. On a
    // grid that takes no mark any more (validated, locked), they stay kept and are not shown.
    if (!_modifiable() || !bouton_enregistrer->isEnabled()) return;
    _remplissage = true;
    for (int rang = 0; rang < grille->rowCount(); ++rang) {
        QTableWidgetItem* premiere = grille->item(rang, 0);
        const auto tapee = tapees.constFind(premiere ? premiere->data(ROLE_ELEVE).toString() : QString());
        if (tapee == tapees.cend()) continue;
        if (QTableWidgetItem* absent = grille->item(rang, COL_ABSENT))
            absent->setCheckState(tapee->absent ? Qt::Checked : Qt::Unchecked);
        if (QTableWidgetItem* note = grille->item(rang, COL_NOTE))
            note->setText(tapee->absent ? QString() : note_ecrite(tapee->valeur));
        if (QTableWidgetItem* appreciation = grille->item(rang, COL_APPRECIATION))
            appreciation->setText(tapee->appreciation);
    }
    _remplissage = false;
    if (en_cache)
        ecran->cache->poser(ecran->client->racine(), chemin_du_brouillon(evaluation), Json::object(),
                            ecran->client->ecole);
    else
        brouillons_.remove(evaluation);
    _compter();
    if (saisie_non_enregistree())
        ecran->dire(QStringLiteral("Brouillon repris : des notes saisies plus tôt pour « ") +
                        tableau->evaluation.titre + QStringLiteral(" » ne sont pas encore enregistrées."),
                    QStringLiteral("alerte"));
}

void EcranNotes::garder_en_brouillon() {
    if (saisie) saisie->garder_la_saisie();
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
