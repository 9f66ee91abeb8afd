// The grade grid's lines changed elsewhere: what a write names as the state it replaces, the
// conflicts the server answered (kept with the refusal, so that nothing typed is lost when the
// screen closes), their marking on the grid and their band, and the teacher's choice of one state.
#include "ui/enseignant/notes.h"

#include "api/envoi.h"
#include "socle/decimal.h"
#include "socle/valeurs.h"
#include "stockage/attente.h"
#include "ui/kit/ecran.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>

namespace notes {

using namespace api::enseignant;

QString note_ecrite(const QString& tapee) {
    const QString t = valeurs::sans_blancs(tapee).replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty()) return tapee;
    const std::optional<Decimal> d = Decimal::lire_plein(t);
    if (!d) return tapee;
    return d->fixe(2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString saisie_en_mots(const LigneSaisie& ligne) {
    QString t = ligne.absent                                   ? QStringLiteral("absent")
                : valeurs::sans_blancs(ligne.valeur).isEmpty() ? QStringLiteral("sans note")
                                                               : note_ecrite(ligne.valeur);
    if (!ligne.appreciation.isEmpty()) t += QStringLiteral(" « ") + ligne.appreciation + QStringLiteral(" »");
    return t;
}

QString rien_n_est_envoye() {
    return QStringLiteral("Rien n'est envoyé : aucune note n'a changé sur ce poste, et celles changées ailleurs "
                          "attendent votre choix (« ") +
           GARDER_LA_MIENNE + QStringLiteral(" » ou « ") + GARDER_AILLEURS + QStringLiteral(" »).");
}

QString phrase_du_conflit(const ConflitNote& conflit) {
    return (conflit.nom_complet.isEmpty() ? conflit.eleve : conflit.nom_complet) +
           QStringLiteral(" : note changée ailleurs — ") + saisie_en_mots(conflit.serveur) +
           QStringLiteral(" sur le serveur, ") + saisie_en_mots(conflit.poste) + QStringLiteral(" sur ce poste.");
}

QMap<QString, LigneSaisie> PanneauSaisie::_remplacees() const {
    QMap<QString, LigneSaisie> remplacees;
    for (const LigneSaisie& l : lues_) remplacees.insert(l.eleve, l);
    if (!ecran->file || courante.isEmpty()) return remplacees;
    // A write still waiting was made over the grid read before it: its lines keep their base. One
    // that went without an answer may be on the server already, and what is typed now is typed
    // over it: its lines' base is what it wrote (it goes first at the replay, under its name).
    const std::optional<attente::Operation> op = ecran->file->operation(identifiant_operation(courante));
    if (!op) return remplacees;
    const Json& envoyees = valeurs::champ(op->corps, "notes");
    if (!envoyees.is_array()) return remplacees;
    for (const Json& l : envoyees) {
        if (op->partie) {
            LigneSaisie ecrite = LigneSaisie::depuis(l);
            ecrite.eleve = valeurs::texte_ou_vide(l, "eleve");
            if (!ecrite.eleve.isEmpty()) remplacees.insert(ecrite.eleve, ecrite);
            continue;
        }
        const Json& avant = valeurs::champ(l, "avant");
        if (!avant.is_object()) continue;
        LigneSaisie r = LigneSaisie::depuis(avant);
        r.eleve = valeurs::texte_ou_vide(l, "eleve");
        // A line replacing its own state names no base: a sheet kept by the earlier version, given
        // that state when the queue was opened. Its base stays the grid as it was read.
        if (r.eleve.isEmpty() || r.meme_saisie(LigneSaisie::depuis(l))) continue;
        remplacees.insert(r.eleve, r);
    }
    return remplacees;
}

QList<ConflitNote> PanneauSaisie::_conflits_gardes(const QString& evaluation) const {
    if (!ecran->file || evaluation.isEmpty()) return {};
    const std::optional<attente::Rejet> rejet = ecran->file->rejet(identifiant_operation(evaluation));
    return rejet ? ConflitNote::depuis(rejet->reponse) : QList<ConflitNote>{};
}

void PanneauSaisie::_ranger_les_conflits() {
    if (!ecran->file || courante.isEmpty()) return;
    const QString identifiant = identifiant_operation(courante);
    const std::optional<attente::Rejet> rejet = ecran->file->rejet(identifiant);
    if (!rejet) return;
    if (conflits.isEmpty()) {
        ecran->file->changer_rejet(identifiant, Json());
    } else {
        Json reponse = rejet->reponse;
        const Json& tous = valeurs::champ(reponse, "conflits");
        Json restants = Json::object();
        for (const ConflitNote& c : std::as_const(conflits)) {
            const std::string cle = json::utf8(c.eleve);
            if (tous.is_object() && tous.contains(cle)) restants[cle] = tous.at(cle);
        }
        reponse["conflits"] = restants;
        ecran->file->changer_rejet(identifiant, reponse);
    }
    Q_EMIT ecran->file_changee();
}

void PanneauSaisie::_dessiner_les_conflits() {
    // The lines: the mark of a conflicting one in the alert tone, both states in its tooltip.
    _remplissage = true;
    for (int r = 0; r < grille->rowCount(); ++r) {
        QTableWidgetItem* eleve = grille->item(r, 0);
        QTableWidgetItem* note = grille->item(r, COL_NOTE);
        if (!eleve || !note) continue;
        const QString id = eleve->data(ROLE_ELEVE).toString();
        const auto c =
            std::find_if(conflits.cbegin(), conflits.cend(), [&](const ConflitNote& x) { return x.eleve == id; });
        if (c != conflits.cend()) {
            const QString phrase = phrase_du_conflit(*c);
            note->setData(tableau::ROLE_TON, QStringLiteral("alerte"));
            note->setToolTip(phrase);
            eleve->setToolTip(phrase);
        } else if (note->data(tableau::ROLE_TON).isValid()) {
            note->setData(tableau::ROLE_TON, QVariant());
            note->setToolTip(QString());
            eleve->setToolTip(QString());
        }
    }
    _remplissage = false;

    // The band: one sentence and two buttons per conflict.
    auto* pile = qobject_cast<QVBoxLayout*>(bandeau_conflits->layout());
    // Every widget of the band goes, however deep its layout holds it.
    const std::function<void(QLayout*)> vider = [&vider](QLayout* disposition) {
        while (QLayoutItem* element = disposition->takeAt(0)) {
            if (QLayout* sous = element->layout()) {
                vider(sous);
            } else if (QWidget* w = element->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete element;
        }
    };
    vider(pile);
    bandeau_conflits->setVisible(!conflits.isEmpty());
    if (conflits.isEmpty()) return;
    const qsizetype n = conflits.size();
    auto* titre =
        new QLabel(n > 1 ? QString::number(n) + QStringLiteral(" notes ont changé ailleurs : gardez, pour "
                                                               "chacune, celle d'ailleurs ou la vôtre.")
                         : QStringLiteral("Une note a changé ailleurs : gardez celle d'ailleurs ou la vôtre."),
                   bandeau_conflits);
    titre->setWordWrap(true);
    titre->setProperty("role", QStringLiteral("fort"));
    pile->addWidget(titre);
    // Shown with the band: a child added to a band already on show would appear only later.
    titre->show();
    const bool ecrivable = _modifiable() && bouton_enregistrer->isEnabled();
    // The band's buttons come on the Tab path where the band stands, right before the grid: a new
    // widget would otherwise join the window's chain at its very end, past the grid that keeps Tab.
    QWidget* avant = grille->previousInFocusChain();
    for (const ConflitNote& c : std::as_const(conflits)) {
        // The sentence over the whole band, its two buttons under it at the right: beside the
        // grid on a small screen a sentence squeezed beside its buttons would be cut.
        auto* rangee = new QVBoxLayout();
        rangee->setSpacing(4);
        auto* phrase = new QLabel(phrase_du_conflit(c), bandeau_conflits);
        phrase->setWordWrap(true);
        phrase->setTextFormat(Qt::PlainText);
        rangee->addWidget(phrase);
        auto* boutons = new QHBoxLayout();
        boutons->setSpacing(8);
        boutons->addStretch(1);
        rangee->addLayout(boutons);
        auto* ailleurs = new QPushButton(GARDER_AILLEURS, bandeau_conflits);
        auto* mienne = new QPushButton(GARDER_LA_MIENNE, bandeau_conflits);
        mienne->setEnabled(ecrivable);
        for (QPushButton* b : {ailleurs, mienne}) {
            // Return on the focused button presses it, as Space does.
            b->setAutoDefault(true);
            b->setToolTip(phrase_du_conflit(c));
            boutons->addWidget(b);
            b->show();
            if (avant && avant != grille) QWidget::setTabOrder(avant, b);
            avant = b;
        }
        phrase->show();
        const QString eleve = c.eleve;
        connect(ailleurs, &QPushButton::clicked, this, [this, eleve] { garder(eleve, false); });
        connect(mienne, &QPushButton::clicked, this, [this, eleve] { garder(eleve, true); });
        pile->addLayout(rangee);
    }
    if (avant && avant != grille) QWidget::setTabOrder(avant, grille);
    // The band laid out now to the height of its sentences and buttons: left to the next pass of
    // the event loop, its buttons would stand squeezed to nothing in the band's former height.
    pile->activate();
    bandeau_conflits->updateGeometry();
    if (QWidget* parent = bandeau_conflits->parentWidget(); parent && parent->layout()) parent->layout()->activate();
}

bool PanneauSaisie::garder(const QString& eleve, bool la_mienne) {
    const auto c =
        std::find_if(conflits.cbegin(), conflits.cend(), [&](const ConflitNote& x) { return x.eleve == eleve; });
    if (c == conflits.cend()) return false;
    const ConflitNote conflit = *c;
    const QString nom = conflit.nom_complet.isEmpty() ? conflit.eleve : conflit.nom_complet;
    int rang = -1;
    for (int r = 0; r < grille->rowCount() && rang < 0; ++r)
        if (grille->item(r, 0) && grille->item(r, 0)->data(ROLE_ELEVE).toString() == eleve) rang = r;
    if (!la_mienne) {
        conflits.erase(c);
        _ranger_les_conflits();
        _dessiner_les_conflits();
        ecran->dire(QStringLiteral("Note de ") + nom + QStringLiteral(" : celle d'ailleurs est gardée, ") +
                        saisie_en_mots(conflit.serveur) + QLatin1Char('.'),
                    QStringLiteral("info"));
        return true;
    }
    if (!_modifiable() || !bouton_enregistrer->isEnabled() || rang < 0) return false;
    // This workstation's state written over the server's as the conflict showed it: should it have
    // changed again since, the server says so once more.
    for (LigneSaisie& l : lues_)
        if (l.eleve == eleve) {
            l.valeur = conflit.serveur.valeur;
            l.absent = conflit.serveur.absent;
            l.appreciation = conflit.serveur.appreciation;
        }
    _remplissage = true;
    if (QTableWidgetItem* absent = grille->item(rang, COL_ABSENT))
        absent->setCheckState(conflit.poste.absent ? Qt::Checked : Qt::Unchecked);
    if (QTableWidgetItem* note = grille->item(rang, COL_NOTE))
        note->setText(conflit.poste.absent ? QString() : note_ecrite(conflit.poste.valeur));
    if (QTableWidgetItem* appreciation = grille->item(rang, COL_APPRECIATION))
        appreciation->setText(conflit.poste.appreciation);
    _remplissage = false;
    // Sent at once (or kept for the network): the line leaves the conflicts once it is written.
    enregistrer();
    // What goes with the other person's mark is said: his appreciation, written over too.
    const bool reglee =
        std::none_of(conflits.cbegin(), conflits.cend(), [&](const ConflitNote& x) { return x.eleve == eleve; });
    if (reglee && !conflit.serveur.appreciation.isEmpty() && conflit.serveur.appreciation != conflit.poste.appreciation)
        ecran->dire(ecran->bandeau->texte() + QStringLiteral(" Note de ") + nom + QStringLiteral(" : la vôtre, ") +
                        saisie_en_mots(conflit.poste) + QStringLiteral(", remplace celle d'ailleurs, ") +
                        saisie_en_mots(conflit.serveur) + QStringLiteral(", et son appréciation avec elle."),
                    QStringLiteral("info"));
    return true;
}

void PanneauSaisie::_sur_conflit(const Json& reponse) {
    const QList<ConflitNote> nouveaux = ConflitNote::depuis(reponse);
    const Json& serveur = valeurs::champ(reponse, "serveur");
    if (serveur.is_object()) {
        tableau = TableauSaisie::depuis(serveur);
        lues_ = tableau->lignes;
        _garder_en_cache(serveur);
    }
    for (const ConflitNote& n : nouveaux) {
        conflits.removeIf([&](const ConflitNote& c) { return c.eleve == n.eleve; });
        conflits.append(n);
    }
    const QString detail = valeurs::texte_ou_vide(reponse, "detail");
    // Kept with the refusals, so that what was typed on these lines outlives the screen.
    if (ecran->file) {
        attente::Operation refusee;
        refusee.identifiant = identifiant_operation(courante);
        refusee.libelle = QStringLiteral("Notes — ") + tableau->evaluation.titre;
        refusee.version = -1;  // no queued write is at this version: the queue keeps what it holds
        ecran->file->noter_rejet(refusee, detail, reponse);
        _ranger_les_conflits();
    }
    _dessiner_la_grille(true, false);
    Q_EMIT ecran->reseau(true, QString());
    ecran->dire(ecran::PREFIXE_REFUS + detail, QStringLiteral("alerte"));
}

void PanneauSaisie::_apres_le_rejeu() {
    _reprendre_l_attente();
    if (ouverte.isEmpty() || !tableau) return;
    // Nothing typed since the grid was drawn: it is read again, with what the replay wrote and
    // what others wrote meanwhile, and the conflicts the replay brought.
    if (lignes() == tableau->lignes) {
        ouvrir(ouverte);
        return;
    }
    const QList<ConflitNote> gardes = _conflits_gardes(ouverte);
    if (gardes == conflits) return;
    conflits = gardes;
    _dessiner_les_conflits();
}

}  // namespace notes
