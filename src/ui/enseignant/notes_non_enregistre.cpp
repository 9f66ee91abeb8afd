// The grade grid's typed work not saved yet: marks, absences or appreciations that differ from the
// lines on show (read from the server, or waiting in the queue), which the window asks about
// before it closes, signs out or changes school, and which the grid keeps as a draft of its
// evaluation when it shows another one (a change of evaluation, class or subject, a reload).
#include "ui/enseignant/notes.h"

#include "api/client.h"
#include "socle/json.h"
#include "socle/valeurs.h"
#include "stockage/attente.h"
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
    if (!tableau || ouverte.isEmpty()) return;
    // Each line typed keeps, under "avant", the line it was typed over: given back, a line whose
    // row moved on the server since is told from one that did not.
    QMap<QString, LigneSaisie> montrees;
    for (const LigneSaisie& l : tableau->lignes) montrees.insert(l.eleve, l);
    Json lignes_ = Json::array();
    for (const LigneSaisie& l : lignes()) {
        if (l.eleve.isEmpty()) continue;
        LigneSaisie montree = montrees.value(l.eleve, LigneSaisie{.eleve = l.eleve});
        montree.appreciation = montree.appreciation.trimmed();
        if (l.meme_saisie(montree)) continue;
        Json ligne = l.ecrite();
        ligne["avant"] = montree.ecrite();
        lignes_.push_back(std::move(ligne));
    }
    // Nothing typed: no draft (an earlier one, its lines since saved or put back, goes).
    const Json brouillon = lignes_.empty() ? Json::object() : Json{{"lignes", lignes_}};
    if (ecran->cache && ecran->client)
        ecran->cache->poser(ecran->client->racine(), chemin_du_brouillon(ouverte), brouillon, ecran->client->ecole);
    else if (lignes_.empty())
        brouillons_.remove(ouverte);
    else
        brouillons_.insert(ouverte, brouillon);
}

void PanneauSaisie::_sur_refus_en_partie(const Json& reponse) {
    const Json& serveur = valeurs::champ(reponse, "serveur");
    if (!serveur.is_object()) return;
    tableau = TableauSaisie::depuis(serveur);
    lues_ = tableau->lignes;
    _garder_en_cache(serveur);
    garder_la_saisie();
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
    // Taken back: the lines are on screen, where the questions and the next draft see them. On a
    // grid that takes no mark any more (validated, locked), they stay kept and are not shown.
    if (!_modifiable() || !bouton_enregistrer->isEnabled()) return;
    QMap<QString, LigneSaisie> montrees;
    for (const LigneSaisie& l : tableau->lignes) montrees.insert(l.eleve, l);
    QMap<QString, LigneSaisie> tapees;
    QList<ConflitNote> changees;  // typed over a line that moved on the server since
    for (const Json& element : *it) {
        if (!element.is_object()) continue;
        const LigneSaisie l = LigneSaisie::depuis(element);
        if (l.eleve.isEmpty()) continue;
        const Json& avant = valeurs::champ(element, "avant");
        const auto montree = montrees.constFind(l.eleve);
        if (avant.is_object() && montree != montrees.cend()) {
            LigneSaisie base = LigneSaisie::depuis(avant);
            LigneSaisie maintenant = *montree;
            maintenant.appreciation = maintenant.appreciation.trimmed();
            if (!base.meme_saisie(maintenant)) {
                // Someone else wrote this line since it was typed over: both states go to the
                // conflict band, nothing is written over the server's until the person chooses.
                if (!l.meme_saisie(maintenant)) {
                    ConflitNote c{
                        .eleve = l.eleve, .nom_complet = montree->nom_complet, .serveur = *montree, .poste = l};
                    c.poste.nom_complet = c.nom_complet;
                    changees.append(c);
                }
                continue;
            }
        }
        tapees.insert(l.eleve, l);
    }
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
    if (!changees.isEmpty()) _garder_les_conflits_du_brouillon(changees);
    // What is on screen is the draft from now on, over the lines as they are now.
    garder_la_saisie();
    _compter();
    if (saisie_non_enregistree())
        ecran->dire(QStringLiteral("Brouillon repris : des notes saisies plus tôt pour « ") +
                        tableau->evaluation.titre + QStringLiteral(" » ne sont pas encore enregistrées."),
                    QStringLiteral("alerte"));
    else if (!changees.isEmpty())
        ecran->dire(QStringLiteral("Brouillon repris : des notes saisies plus tôt pour « ") +
                        tableau->evaluation.titre + QStringLiteral(" » ont changé ailleurs depuis."),
                    QStringLiteral("alerte"));
}

void PanneauSaisie::_garder_les_conflits_du_brouillon(const QList<ConflitNote>& changees) {
    Json reponse{{"detail", "Des notes de ce brouillon ont changé ailleurs depuis qu'elles ont été saisies."},
                 {"conflits", Json::object()}};
    for (const ConflitNote& c : changees) {
        reponse["conflits"][json::utf8(c.eleve)] = Json{
            {"nom_complet", json::utf8(c.nom_complet)}, {"serveur", c.serveur.ecrite()}, {"envoyee", c.poste.ecrite()}};
    }
    if (ecran->file) {
        // Kept with the refusals, as a conflict the server answered: the choice outlives the screen.
        attente::Operation refusee;
        refusee.identifiant = identifiant_operation(ouverte);
        refusee.libelle = QStringLiteral("Notes — ") + tableau->evaluation.titre;
        refusee.version = -1;  // no queued write is at this version: the queue keeps what it holds
        ecran->file->noter_rejet(refusee, valeurs::texte_ou_vide(reponse, "detail"), reponse);
        conflits = _conflits_gardes(ouverte);
        Q_EMIT ecran->file_changee();
    } else {
        for (const ConflitNote& n : changees) {
            conflits.removeIf([&](const ConflitNote& c) { return c.eleve == n.eleve; });
            conflits.append(n);
        }
    }
    _dessiner_les_conflits();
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
