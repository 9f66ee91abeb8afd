/*
 * Turns the page's chosen scenario into a live overlap check and, on saving, into written rows. A
 * change of a single lesson passes through cible, which overlays the fields on the lesson;
 * actualiser judges the result against the day's other lessons and fills conflits, while
 * lignes_a_poser builds the rows. The a_partir scenario takes a separate path: nouveau_creneau
 * describes a weekly slot, which is judged against the other slots and then saved by editing or
 * splitting the old one. enregistrer is the entry to both savings: it recomputes conflits and
 * stops on a non-empty list before anything is written through an Ecriture.
 */
#include "ui/enseignant/changement.h"
#include "ui/enseignant/changement_interne.h"

#include "api/client.h"
#include "regles/emploi/conges.h"
#include "regles/emploi/fermetures.h"
#include "regles/emploi/occurrences.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"
#include "ui/enseignant/creneau.h"
#include "ui/kit/occupation.h"
#include "ui/kit/selecteur.h"
#include "ui/ressource/ressource.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimeEdit>

namespace emploi_souple {

using namespace interne;

// ---- the lesson as it would take place, and the live help ----

namespace {

const QString CHANGEMENTS_EDT = QStringLiteral("changements-edt");

// Gives yyyy-MM-dd, so two dates can be compared as text, as the move scenario does. An invalid
// date gives an empty text.
QString iso(const QDate& jour) { return jour.toString(Qt::ISODate); }

// Yields hours and minutes without seconds, such as 08:05. A panel that was not built has no
// field, and the result is then an empty text, not null.
Json heure_du_champ(const QTimeEdit* champ) {
    return json::utf8(champ ? champ->time().toString(QStringLiteral("HH:mm")) : QString());
}

// The data of a selector's current entry; empty for "—" or without selector.
QString donnee(const QComboBox* choix) {
    return choix && choix->currentIndex() >= 0 ? choix->currentData().toString() : QString();
}

// Keeps "nothing chosen" distinct from a text: an empty identifier becomes a JSON null in the row,
// whereas rooms and reasons are written as text even when empty.
Json ou_nul(const QString& texte) { return texte.isEmpty() ? Json() : Json(json::utf8(texte)); }

// A room or reason made of blanks counts as empty, which matters where an empty room falls back to
// the lesson's own.
QString rogne(const QLineEdit* champ) { return champ ? champ->text().trimmed() : QString(); }

// The teacher chosen to replace: the current item's, when it is a free teacher's.
QString remplacant_choisi(const QListWidget* liste) {
    const QListWidgetItem* item = liste ? liste->currentItem() : nullptr;
    // An inert line can still be the current item of a list, so being current is not enough: an
    // item that is not both enabled and selectable counts as no choice.
    if (!item || !(item->flags() & Qt::ItemIsEnabled) || !(item->flags() & Qt::ItemIsSelectable)) return {};
    return item->data(Qt::UserRole).toString();
}

// Sets the sentence of a field, in the place it already holds when it has one.
void noter(std::vector<std::pair<QString, QString>>& conflits, const QString& cle, const QString& phrase) {
    // One sentence per key, the last one winning. On a Sunday that is also a closed day, the key
    // "date" first receives DIMANCHE and then the holiday's reason, and the second alone is shown,
    // in the first one's place.
    for (auto& [k, p] : conflits)
        if (k == cle) {
            p = phrase;
            return;
        }
    conflits.emplace_back(cle, phrase);
}

// MOIS is read from index 0 while QDate counts months from 1: 9 September gives "9 " followed by
// entry 8.
QString lundi_en_toutes_lettres(const QDate& lundi) {
    return QString::number(lundi.day()) + QLatin1Char(' ') + MOIS.value(lundi.month() - 1);
}

}  // namespace

// Starts from the lesson as it stands, then overrides just what the scenario can change, so what a
// scenario leaves alone keeps the lesson's own value. The page without an occurrence starts from
// an empty object and takes its values from the add fields.
Json PageChangement::cible() const {
    const Json o = occurrence.is_object() ? occurrence : Json::object();
    Json c = Json::object();
    c["date"] = json::utf8(iso(jour));
    c["heure_debut"] = valeurs::champ(o, "heure_debut");
    c["heure_fin"] = valeurs::champ(o, "heure_fin");
    c["enseignant"] = json::utf8(valeurs::texte_ou_vide(o, "enseignant"));
    c["salle"] = json::utf8(valeurs::texte_ou_vide(o, "salle"));
    c["classe"] = json::utf8(classe);
    if (scenario == QStringLiteral("remplacer")) {
        // With nobody chosen the teacher becomes empty; the lesson's own teacher is not kept.
        // actualiser relies on this to hold back the overlap check until a replacement is picked.
        c["enseignant"] = json::utf8(remplacant_choisi(liste_remplacants));
    } else if (scenario == QStringLiteral("autre_cours")) {
        c["enseignant"] = json::utf8(donnee(enseignant_autre));
    } else if (scenario == QStringLiteral("deplacer")) {
        if (date_deplacer) c["date"] = json::utf8(iso(_depuis_qdate(date_deplacer->date())));
        c["heure_debut"] = heure_du_champ(debut_deplacer);
        c["heure_fin"] = heure_du_champ(fin_deplacer);
        // An empty room field means the lesson keeps its room. The add scenario has no such
        // fallback: there the room is the field's text, even empty.
        if (const QString salle = rogne(salle_deplacer); !salle.isEmpty()) c["salle"] = json::utf8(salle);
    } else if (scenario == QStringLiteral("echanger")) {
        const std::optional<Json> autre = _autre_de_l_echange();
        // In a swap the other lesson's teacher comes into this one's place, so the date, hours and
        // room stay those of this lesson.
        c["enseignant"] = json::utf8(autre ? valeurs::texte_ou_vide(*autre, "enseignant") : QString());
    } else if (scenario == QStringLiteral("ajouter")) {
        if (date_ajout) c["date"] = json::utf8(iso(_depuis_qdate(date_ajout->date())));
        c["heure_debut"] = heure_du_champ(debut_ajout);
        c["heure_fin"] = heure_du_champ(fin_ajout);
        c["enseignant"] = json::utf8(donnee(enseignant_ajout));
        c["salle"] = json::utf8(rogne(salle_ajout));
    }
    return c;
}

std::optional<Json> PageChangement::_autre_de_l_echange() const {
    const QListWidgetItem* item = liste_echange ? liste_echange->currentItem() : nullptr;
    if (!item) return std::nullopt;
    const QVariant donnees = item->data(Qt::UserRole);
    // A line that carries no lesson has no Json in its user data; testing the type first makes
    // such a line read as no choice.
    if (!donnees.canConvert<Json>()) return std::nullopt;
    const Json autre = donnees.value<Json>();
    if (!autre.is_object()) return std::nullopt;
    return autre;
}

// A name stays empty when there is no mirror, no identifier or no such row in the mirror, so
// callers get both keys in every case.
Json PageChangement::_noms(const QString& enseignant) const {
    QString nom_classe, nom_enseignant;
    if (miroir && !classe.isEmpty())
        if (const std::optional<Json> l = miroir->lire(QStringLiteral("classes"), classe))
            nom_classe = valeurs::texte_ou_vide(*l, "nom");
    if (miroir && !enseignant.isEmpty())
        if (const std::optional<Json> l = miroir->lire(QStringLiteral("enseignants"), enseignant))
            nom_enseignant = valeurs::texte_ou_vide(*l, "nom_complet");
    return Json{{"classe", json::utf8(nom_classe)}, {"enseignant", json::utf8(nom_enseignant)}};
}

// Rebuilds conflits from scratch at each call, since enregistrer reads that list to decide whether
// the page may save. A sentence left from an earlier state of the fields would block a valid
// change.
void PageChangement::actualiser() {
    // Still being built: the overlap label or the chosen scenario does not exist yet.
    if (!conflits_texte || scenario.isEmpty()) return;
    ++actualisations;
    conflits.clear();
    if (scenario == QStringLiteral("a_partir")) {
        _actualiser_la_semaine();
    } else {
        const Json o = occurrence.is_object() ? occurrence : Json::object();
        const Json c = cible();
        // The day judged is the target's, which differs from the lesson's day after a move; a date
        // that cannot be read falls back to the lesson's day.
        const QDate le = occurrences::jour_de(c["date"]).value_or(jour);
        const bool meme_jour = le == jour;
        // On its own day the lesson's weekly slot takes nothing from itself; on another day it does.
        const QString propre = valeurs::texte_ou_vide(o, "creneau");
        const std::optional<QString> sauf =
            meme_jour && !propre.isEmpty() ? std::optional<QString>(propre) : std::nullopt;
        if (scenario == QStringLiteral("annuler")) {
            // A cancellation takes no place, so nothing is judged: conflits stays empty and the
            // help shows the day with the lesson's own slot still in it.
            _aide_du_jour(jour, o);
        } else {
            const QString enseignant = valeurs::texte_ou_vide(c, "enseignant");
            // The day's lessons and the names serve both the check and the help: gathered once
            // per change of a field.
            std::vector<Json> du_jour =
                occurrences::occupations_du_jour(creneaux_ecole, changements_ecole, le, sauf, {});
            const Json noms = _noms(enseignant);
            // Equal hours are refused too: 10:00 to 10:00 lasts nothing. The overlap check is
            // skipped in that case, as a period that ends before it starts cannot be compared with
            // the others.
            if (occurrences::minutes(c["heure_fin"]) <= occurrences::minutes(c["heure_debut"])) {
                noter(conflits, QStringLiteral("heure_fin"), FIN_AVANT_DEBUT);
            } else if (!(scenario == QStringLiteral("remplacer") && enseignant.isEmpty())) {
                // The slot's cours_commun goes into the judgement on the lesson's own day alone;
                // once moved to another day, the lesson is judged with a null there.
                const Json commun = meme_jour && creneau ? valeurs::champ(*creneau, "cours_commun") : Json();
                for (const auto& [cle, phrase] :
                     occurrences::juger(du_jour, c["heure_debut"], c["heure_fin"], ou_nul(classe), ou_nul(enseignant),
                                        valeurs::texte_ou_vide(c, "salle"), commun, noms))
                    noter(conflits, cle, phrase);
            }
            if (le.dayOfWeek() == 7) noter(conflits, QStringLiteral("date"), DIMANCHE);
            // A day a holiday closes for the class takes no lesson, added or moved.
            if (const std::optional<Json> conge = fermetures::Fermetures(miroir, ecole).pour_la_classe(classe, le))
                noter(conflits, QStringLiteral("date"), conges::raison(*conge) + FERME_CE_JOUR);
            // Must come last: it moves du_jour away, and it reads conflits to tell the preview
            // whether the proposal clashes, so the date sentences have to be noted before it.
            _aide_du_jour(le, superposer(o, c), std::move(du_jour), noms);
        }
    }
    QStringList messages;
    for (const auto& [cle, message] : conflits) messages << message;
    conflits_texte->setText(messages.join(QLatin1Char('\n')));
    conflits_texte->setVisible(!conflits.empty());
}

// For callers that have not gathered the day's lessons. The preview is tested here as well as in
// the other overload, so that nothing is gathered for a page without one.
void PageChangement::_aide_du_jour(const QDate& jour_, const Json& cours, const std::optional<QString>& sauf_creneau,
                                   const QStringList& sauf_changements) {
    if (!apercu) return;
    _aide_du_jour(
        jour_, cours,
        occurrences::occupations_du_jour(creneaux_ecole, changements_ecole, jour_, sauf_creneau, sauf_changements),
        _noms(valeurs::texte_ou_vide(cours, "enseignant")));
}

void PageChangement::_aide_du_jour(const QDate& jour_, const Json& cours, std::vector<Json> occupations,
                                   const Json& noms) {
    if (!apercu) return;
    const QString cle = iso(jour_);
    // The preview has a single column here, keyed by the ISO date, so each occupation is stamped
    // with that same key, as is the proposed period.
    for (Json& o : occupations) o["jour"] = json::utf8(cle);
    QString classe_ = valeurs::texte_ou_vide(cours, "classe");
    if (classe_.isEmpty()) classe_ = classe;
    const QString enseignant = valeurs::texte_ou_vide(cours, "enseignant");
    const QString salle = valeurs::texte_ou_vide(cours, "salle").trimmed();
    Json propose;
    // The proposal stays null while an existing lesson has no scenario chosen, and for a
    // cancellation, because neither puts a lesson in the day. A page opened without an occurrence
    // has one from the start.
    if (!occurrence.is_object() || (!scenario.isEmpty() && scenario != QStringLiteral("annuler")))
        propose = Json{{"jour", json::utf8(cle)},
                       {"heure_debut", valeurs::champ(cours, "heure_debut")},
                       {"heure_fin", valeurs::champ(cours, "heure_fin")}};
    const QString longue = date_longue(jour_);
    if (titre_apercu) titre_apercu->setText(QStringLiteral("Ce qui est pris le ") + longue);
    // Just the first letter is raised for the column heading: a long date beginning with "lundi"
    // is headed "Lundi", while the title above keeps it in lower case.
    apercu->poser({{cle, longue.left(1).toUpper() + longue.mid(1)}},
                  _occupations_en_pistes(occupations, classe_, enseignant, salle, noms), propose, !conflits.empty());
}

// Describes the slot without writing it; the weekly check and the saving both read it, so what was
// judged is what is saved. The class comes from the page, as this panel has no field for it.
Json PageChangement::nouveau_creneau() const {
    const Json ancien = creneau && creneau->is_object() ? *creneau : Json::object();
    Json n = Json::object();
    n["classe"] = json::utf8(classe);
    n["jour"] = json::utf8(donnee(jour_a_partir));
    n["heure_debut"] = heure_du_champ(debut_a_partir);
    n["heure_fin"] = heure_du_champ(fin_a_partir);
    n["matiere"] = ou_nul(donnee(matiere_a_partir));
    n["enseignant"] = ou_nul(donnee(enseignant_a_partir));
    n["salle"] = json::utf8(rogne(salle_a_partir));
    n["valable_du"] = lundi.isValid() ? Json(json::utf8(iso(lundi))) : Json();
    // The new slot inherits the old one's end: if the old slot ran to 30 June, the new one runs
    // from lundi to 30 June.
    n["valable_au"] = valeurs::champ(ancien, "valable_au");
    n["cours_commun"] = valeurs::champ(ancien, "cours_commun");
    return n;
}

void PageChangement::_actualiser_la_semaine() {
    const Json n = nouveau_creneau();
    const QString propre = creneau ? valeurs::texte_ou_vide(*creneau, "id") : QString();
    // The old slot stops the day before; the slots that never meet the new one's period do not count.
    std::vector<Json> autres;
    // The slot being replaced is left out by its id, otherwise the new slot would clash with the
    // one it takes over from.
    for (const Json& s : creneaux_ecole)
        if (valeurs::texte_ou_vide(s, "id") != propre && occurrences::periodes_se_recouvrent(s, n)) autres.push_back(s);
    const QString enseignant = valeurs::texte_ou_vide(n, "enseignant");
    const Json noms = _noms(enseignant);
    if (occurrences::minutes(n["heure_fin"]) <= occurrences::minutes(n["heure_debut"]))
        noter(conflits, QStringLiteral("heure_fin"), FIN_AVANT_DEBUT);
    else
        for (const auto& [cle, phrase] : occurrences::conflits_de_la_semaine(autres, n, std::nullopt, noms))
            noter(conflits, cle, phrase);
    if (titre_apercu)
        titre_apercu->setText(QStringLiteral("La semaine type à partir du lundi ") + lundi_en_toutes_lettres(lundi));
    QList<std::pair<QString, QString>> colonnes;
    // JOURS gives the column keys and JOURS_LIBELLES the headings, matched by index: the two lists
    // must keep the same order, and the second must be at least as long as the first.
    for (int i = 0; i < occurrences::JOURS.size(); ++i)
        colonnes.append({occurrences::JOURS.at(i), JOURS_LIBELLES.at(i)});
    apercu->poser(
        colonnes, _occupations_en_pistes(autres, classe, enseignant, valeurs::texte_ou_vide(n, "salle"), noms),
        Json{{"jour", n["jour"]}, {"heure_debut", n["heure_debut"]}, {"heure_fin", n["heure_fin"]}}, !conflits.empty());
}

// ---- the rows and the saving ----

std::variant<std::vector<Json>, QString> PageChangement::lignes_a_poser() const {
    // Builds rows without writing any, and returns a sentence for the person when a required
    // choice is missing. It does not look at overlaps, which enregistrer has settled beforehand. A
    // grouped scenario asks for a new identifier at each call, so one saving must use the rows of
    // one call.
    const Json o = occurrence.is_object() ? occurrence : Json::object();
    // The fields that tie a row to the lesson it changes. The slot is null for a lesson that has
    // none. Rows of nature "ajoute" do not start from here, as they stand for no existing lesson.
    const auto base = [&] {
        return Json{{"classe", json::utf8(classe)},
                    {"date", json::utf8(iso(jour))},
                    {"creneau", ou_nul(valeurs::texte_ou_vide(o, "creneau"))}};
    };
    if (scenario == QStringLiteral("annuler")) {
        Json l = base();
        l["nature"] = "annule";
        l["scenario"] = "annulation";
        l["motif"] = json::utf8(rogne(motif_annuler));
        return std::vector<Json>{l};
    }
    if (scenario == QStringLiteral("remplacer")) {
        const QString qui = remplacant_choisi(liste_remplacants);
        if (qui.isEmpty()) return QStringLiteral("Choisissez qui remplace.");
        Json l = base();
        l["nature"] = "modifie";
        l["scenario"] = "remplacement";
        l["enseignant"] = json::utf8(qui);
        l["motif"] = json::utf8(rogne(motif_remplacer));
        return std::vector<Json>{l};
    }
    if (scenario == QStringLiteral("autre_cours")) {
        const QString matiere = donnee(matiere_autre);
        if (matiere.isEmpty()) return QStringLiteral("Choisissez la matière donnée à la place.");
        Json l = base();
        l["nature"] = "modifie";
        l["scenario"] = "autre_cours";
        l["matiere"] = json::utf8(matiere);
        // The teacher is optional here, unlike the subject: with none chosen the row carries a
        // null.
        l["enseignant"] = ou_nul(donnee(enseignant_autre));
        l["motif"] = json::utf8(rogne(motif_autre));
        return std::vector<Json>{l};
    }
    if (scenario == QStringLiteral("deplacer")) {
        const Json c = cible();
        const QString motif = rogne(motif_deplacer);
        const bool meme_jour = valeurs::texte_ou_vide(c, "date") == iso(jour);
        // A move needs another day or another hour. A lesson kept on its day from 08:00 to 09:00
        // with just a new room typed gets this sentence and no row.
        if (meme_jour && occurrences::hhmm(c["heure_debut"]) == occurrences::hhmm(valeurs::champ(o, "heure_debut")) &&
            occurrences::hhmm(c["heure_fin"]) == occurrences::hhmm(valeurs::champ(o, "heure_fin")))
            return QStringLiteral("Choisissez un autre jour ou d'autres heures.");
        // On the same day one modified row is enough, since the lesson keeps its date and its
        // slot; new hours are written on it.
        if (meme_jour) {
            Json l = base();
            l["nature"] = "modifie";
            l["scenario"] = "deplacement";
            l["heure_debut"] = c["heure_debut"];
            l["heure_fin"] = c["heure_fin"];
            l["salle"] = json::utf8(rogne(salle_deplacer));
            l["motif"] = json::utf8(motif);
            return std::vector<Json>{l};
        }
        // On another day the move takes two rows: moving Monday's lesson to Wednesday cancels it
        // on Monday and adds one on Wednesday. The shared groupe is what lets the page treat both
        // as one gesture later.
        const std::string groupe = nouvel_identifiant().toStdString();
        Json annule = base();
        annule["nature"] = "annule";
        annule["scenario"] = "deplacement";
        annule["groupe"] = groupe;
        annule["motif"] = json::utf8(motif);
        // The added row has to carry the subject, teacher, hours and room itself, having no slot
        // to take them from. The room is the one cible settled: the field's text, or the lesson's
        // own when the field is empty.
        const Json ajoute{{"classe", json::utf8(classe)},
                          {"date", c["date"]},
                          {"nature", "ajoute"},
                          {"scenario", "deplacement"},
                          {"groupe", groupe},
                          {"matiere", ou_nul(valeurs::texte_ou_vide(o, "matiere"))},
                          {"enseignant", ou_nul(valeurs::texte_ou_vide(o, "enseignant"))},
                          {"heure_debut", c["heure_debut"]},
                          {"heure_fin", c["heure_fin"]},
                          {"salle", c["salle"]},
                          {"motif", json::utf8(motif)}};
        return std::vector<Json>{annule, ajoute};
    }
    if (scenario == QStringLiteral("echanger")) {
        const std::optional<Json> a = _autre_de_l_echange();
        if (!a) return QStringLiteral("Choisissez le cours avec lequel échanger.");
        const std::string groupe = nouvel_identifiant().toStdString();
        const Json motif = json::utf8(rogne(motif_echanger));
        // The two lessons trade subject and teacher while each keeps its date and slot, so no
        // hours are written. With maths on Monday and French on Tuesday, this row puts French on
        // Monday and the next puts maths on Tuesday.
        Json ici = base();
        ici["nature"] = "modifie";
        ici["scenario"] = "echange";
        ici["groupe"] = groupe;
        ici["matiere"] = ou_nul(valeurs::texte_ou_vide(*a, "matiere"));
        ici["enseignant"] = ou_nul(valeurs::texte_ou_vide(*a, "enseignant"));
        ici["motif"] = motif;
        const Json la{{"classe", json::utf8(classe)},
                      {"date", valeurs::champ(*a, "date")},
                      {"creneau", ou_nul(valeurs::texte_ou_vide(*a, "creneau"))},
                      {"nature", "modifie"},
                      {"scenario", "echange"},
                      {"groupe", groupe},
                      {"matiere", ou_nul(valeurs::texte_ou_vide(o, "matiere"))},
                      {"enseignant", ou_nul(valeurs::texte_ou_vide(o, "enseignant"))},
                      {"motif", motif}};
        return std::vector<Json>{ici, la};
    }
    if (scenario == QStringLiteral("ajouter")) {
        // The class is the one thing an addition cannot do without; subject and teacher may be
        // left out and are then null.
        if (classe.isEmpty()) return QStringLiteral("Choisissez la classe.");
        const Json c = cible();
        return std::vector<Json>{Json{{"classe", json::utf8(classe)},
                                      {"date", c["date"]},
                                      {"nature", "ajoute"},
                                      {"scenario", "rattrapage"},
                                      {"matiere", ou_nul(donnee(matiere_ajout))},
                                      {"enseignant", ou_nul(valeurs::texte_ou_vide(c, "enseignant"))},
                                      {"heure_debut", c["heure_debut"]},
                                      {"heure_fin", c["heure_fin"]},
                                      {"salle", c["salle"]},
                                      {"motif", json::utf8(rogne(motif_ajout))}}};
    }
    // Reached with no scenario, and also with a_partir, which writes a slot instead of change rows
    // and is sent elsewhere by enregistrer.
    return QStringLiteral("Choisissez ce qui change.");
}

// The checks run again first, so that the decision rests on the fields as they are now. Overlaps
// are refused before the confirmation is asked, and nothing is written until the last step.
void PageChangement::enregistrer() {
    actualiser();
    if (!conflits.empty()) {
        QStringList phrases;
        for (const auto& [cle, phrase] : conflits) phrases << phrase;
        dire(CHEVAUCHEMENT + phrases.join(QLatin1Char(' ')), QStringLiteral("erreur"));
        return;
    }
    // The saving methods dereference these three pointers without testing them, so they must be
    // reached through here.
    if (!ecran.file || !ecran.client || !miroir) {
        dire(SANS_FILE, QStringLiteral("erreur"));
        return;
    }
    if (scenario.isEmpty()) {
        dire(QStringLiteral("Choisissez ce qui change."), QStringLiteral("alerte"));
        return;
    }
    // A lesson is cancelled only once the person said so.
    if (scenario == QStringLiteral("annuler") &&
        !modale::confirmer(this, QStringLiteral("Annuler ce cours ?"),
                           QStringLiteral("Le cours du ") + date_longue(jour) +
                               QStringLiteral(" n'aura pas lieu : les familles et l'enseignant en seront avertis."),
                           QStringLiteral("Annuler ce cours"), QStringLiteral("danger")))
        return;
    occupation::occupe(this, QStringLiteral("Enregistrement…"), [this] {
        if (scenario == QStringLiteral("a_partir"))
            _enregistrer_a_partir();
        else
            _enregistrer_les_changements();
    });
}

// An empty text means there is nothing to lose. A page without a save button has nothing it could
// have saved, so it counts as empty too.
QString PageChangement::travail_non_envoye() const {
    // An addition opens on its one scenario: only a change the person chose counts.
    if (est_finie() || scenario.isEmpty() || scenario == QStringLiteral("ajouter") || !bouton_enregistrer) return {};
    return QStringLiteral("« ") + (titre ? titre->text() : QString()) +
           QStringLiteral(" » : le changement choisi n'est pas enregistré.");
}

// Writes the rows one by one in the order given, and treats them as one gesture: either the loop
// ends and the page finishes, or a refusal undoes what went before and the page stays open with
// the reason.
void PageChangement::_enregistrer_les_changements() {
    const auto lignes = lignes_a_poser();
    if (const QString* raison = std::get_if<QString>(&lignes)) {
        dire(*raison, QStringLiteral("alerte"));
        return;
    }
    const std::vector<Json>& a_poser = std::get<std::vector<Json>>(lignes);
    Ecriture ecriture(*ecran.client, *ecran.file, *miroir);
    std::vector<Json> posees;
    for (const Json& ligne : a_poser) {
        const QString etiquette = QStringLiteral("Emploi du temps : ") +
                                  libelle(SCENARIOS(), valeurs::texte_ou_vide(ligne, "scenario")) +
                                  QStringLiteral(" le ") + valeurs::texte_ou_vide(ligne, "date");
        try {
            // The returned row is kept, not the one sent, because its id is needed to withdraw it
            // if a later row is refused: when the added half of a move is refused, the
            // cancellation written before it is withdrawn.
            posees.push_back(ecriture.creer(CHANGEMENTS_EDT, ligne, etiquette));
        } catch (const ErreurApi& refus) {
            // No row of a refused gesture stays: those already written are withdrawn.
            for (const Json& posee : posees) {
                // A refused withdrawal is swallowed, so that the remaining rows are still tried
                // and the person reads the refusal that stopped the gesture.
                try {
                    ecriture.retirer(CHANGEMENTS_EDT, valeurs::texte_ou_vide(posee, "id"), LIBELLE_DEFAIT);
                } catch (const ErreurApi&) {
                }
            }
            dire(QStringLiteral("L'établissement a répondu : ") + ressource::_raison(refus), QStringLiteral("erreur"));
            return;
        }
    }
    // The first row is enough to name the gesture, since both rows of a pair carry the same
    // scenario.
    const QString premier = a_poser.empty() ? QString() : valeurs::texte_ou_vide(a_poser.front(), "scenario");
    _finir(libelle(SCENARIOS(), premier) + QStringLiteral(" : enregistré."), ecriture);
}

// Applies the new weekly slot from lundi on while past weeks keep the old one. That takes either
// one edit or two writes, the second undoing the first if it is refused.
void PageChangement::_enregistrer_a_partir() {
    const Json ancien = creneau && creneau->is_object() ? *creneau : Json::object();
    const Json nouveau = nouveau_creneau();
    const QString id = valeurs::texte_ou_vide(ancien, "id");
    static const char* const CHAMPS[] = {"jour",       "heure_debut", "heure_fin",  "matiere",
                                         "enseignant", "salle",       "valable_du", "valable_au"};
    // Copies the listed fields over a starting body. classe is not among them: the creation
    // supplies it in that body, and the modifications leave it out.
    const auto du_creneau = [](const Json& source, Json corps = Json::object()) {
        for (const char* k : CHAMPS) corps[k] = valeurs::champ(source, k);
        return corps;
    };
    const QString RESSOURCE = QStringLiteral("creneaux");
    Ecriture ecriture(*ecran.client, *ecran.file, *miroir);
    const std::optional<QDate> debut_ancien = occurrences::jour_de(valeurs::champ(ancien, "valable_du"));
    try {
        // With lundi on 9 September, a slot valid from 9 September is edited in place, while one
        // valid from 2 September is closed on the 8th and followed by a new one from the 9th. A
        // slot with no readable start is also closed and followed, as it may cover past weeks.
        if (debut_ancien && *debut_ancien >= lundi) {
            // No past week uses the old slot: it is changed in place.
            ecriture.modifier(RESSOURCE, id, du_creneau(nouveau), QStringLiteral("Créneau modifié"));
        } else {
            const QDate veille = lundi.addDays(-1);
            // Starts from the old slot's own fields, so the closing changes its end date and
            // nothing else.
            Json fermeture = du_creneau(ancien);
            fermeture["valable_au"] = json::utf8(iso(veille));
            ecriture.modifier(RESSOURCE, id, fermeture, QStringLiteral("Créneau fermé au ") + iso(veille));
            try {
                // Created after the closing, so that at no moment do both slots cover the days
                // from lundi on.
                ecriture.creer(RESSOURCE, du_creneau(nouveau, Json{{"classe", nouveau["classe"]}}),
                               QStringLiteral("Créneau à partir du ") + iso(lundi));
            } catch (const ErreurApi&) {
                // The old slot gets its own end back; a refusal of that replaces the first one.
                ecriture.modifier(RESSOURCE, id, du_creneau(ancien), QStringLiteral("Créneau rouvert"));
                // Passes the creation's refusal to the outer handler, which shows it and returns
                // before _finir, so the page stays open.
                throw;
            }
        }
    } catch (const ErreurApi& refus) {
        dire(QStringLiteral("L'établissement a répondu : ") + ressource::_raison(refus), QStringLiteral("erreur"));
        return;
    }
    _finir(QStringLiteral("L'emploi du temps change à partir du lundi ") + lundi_en_toutes_lettres(lundi) +
               QLatin1Char('.'),
           ecriture);
}

}  // namespace emploi_souple
