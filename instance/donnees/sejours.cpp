/*
 * Keeps a pupil's row (`eleves`) and his enrolments (`inscriptions`) in step, and reads from them
 * who was in which class on a given day. A change of state dates his departures, which are then
 * copied to his enrolments; a change to an enrolment can in turn update his row, the moves between
 * schools and his class in each year. `etat_de_l_eleve` and `changer_de_classe` alter the row they
 * are given and leave the writing to the caller, while the `suivre_` functions write to the store
 * themselves. Days travel as ISO texts, which sort in date order, and become `QDate` where the
 * `sejour` rules judge them.
 */
#include "donnees/sejours.h"

#include "donnees/affichage.h"
#include "donnees/bureau.h"
#include "donnees/champs.h"
#include "donnees/heure_de_l_ecole.h"
#include "donnees/lignes.h"
#include "donnees/metier.h"
#include "regles/inscriptions.h"
#include "regles/ordre_eleves.h"
#include "serveur/routeur.h"
#include "serveur/temps.h"
#include "socle/valeurs.h"

#include <QDate>

#include <algorithm>
#include <map>
#include <set>

namespace instance::sejours {

namespace {

// Keeps the first ten characters, so "2024-09-02T08:00" gives 2 September. An empty or malformed
// text gives an invalid date, which the caller has to test.
QDate jour(const std::string& t) { return QDate::fromString(QString::fromStdString(t.substr(0, 10)), Qt::ISODate); }

// With one of the two names missing, the other stands alone without a stray space; with both
// missing the result is empty.
std::string nom_de(const Json& eleve) {
    const std::string p = texte_id(cle(eleve, "prenom")), n = texte_id(cle(eleve, "nom"));
    return p.empty() ? n : n.empty() ? p : p + " " + n;
}

// The state a write gives: the key it sets, `is_active` before `etat`; none set, the former one
// (a creation: in the school).
bool actif_apres(const Json* avant, const Json& ligne, const Json* cles) {
    // When `cles` is given, a key present in `ligne` but not named there is no decision of this
    // write. With `cles` holding `etat` alone, a row with `is_active` true and `etat` "inactif"
    // gives a pupil who is out.
    const auto pose = [&](const char* k) { return ligne.contains(k) && (!cles || cles->contains(k)); };
    // Anything but the boolean false counts as active, null included.
    if (pose("is_active")) return cle(ligne, "is_active") != false;
    if (pose("etat")) return texte_id(cle(ligne, "etat")) != "inactif";
    if (avant) return cle(*avant, "is_active") != false && texte_id(cle(*avant, "etat")) != "inactif";
    return true;
}

}  // namespace

// Picks the enrolment that holds the pupil now: the one in the class his row names, else the
// latest that has begun by his school's today. Nothing when his row has no identifier or no
// enrolment qualifies.
std::optional<Json> inscription_en_cours(Services& s, const Json& eleve) {
    const std::string id = texte_id(cle(eleve, "id")), classe = texte_id(cle(eleve, "classe"));
    if (id.empty()) return std::nullopt;
    const std::string aujourdhui = bureau::aujourdhui(s, texte_id(cle(eleve, "ecole")));
    std::optional<Json> r;
    for (Json& i : s.lignes.referencants("inscriptions", "eleve", false, id)) {
        // Neither a cancelled one nor one he left for another school of the group holds him.
        if (texte_id(cle(i, "eleve")) != id || texte_id(cle(i, "statut")) == "annulee" ||
            cle(i, "transfert_vers").is_object())
            continue;
        // The class his row names settles it at once, whatever the enrolment's date, even one
        // still to come.
        if (!classe.empty() && texte_id(cle(i, "classe")) == classe) return std::move(i);
        const std::string le = texte_id(cle(i, "date_inscription")).substr(0, 10);
        // With enrolments dated 2023-09-04 and 2024-09-02, the first is kept on 2024-08-20 and the
        // second on 2024-10-01. On equal dates the one read first stays.
        if (le <= aujourdhui && (!r || le > texte_id(cle(*r, "date_inscription")).substr(0, 10))) r = std::move(i);
    }
    return r;
}

namespace {

// A departure is never dated before the day he entered the school, nor before the day he came
// back from his last one: it would take back days and months he was there.
void refuser_avant_l_entree(Services& s, const Json& eleve, const std::vector<sejour::Sortie>& sorties,
                            const QDate& depart) {
    // The entry comes from the current enrolment and the departures from the caller. Without an
    // enrolment the entry stays invalid.
    sejour::Sejour sj;
    if (const std::optional<Json> i = inscription_en_cours(s, eleve)) sj.entree = sejour::depuis(*i).entree;
    sj.sorties = sorties;
    const QDate premier = sejour::premier_depart_possible(sj);
    // An invalid first day means there is no limit. Leaving on the first possible day itself is
    // accepted.
    if (!premier.isValid() || depart >= premier) return;
    const std::string le = premier.toString(QStringLiteral("dd/MM/yyyy")).toStdString();
    // A limit that differs from the entry can only come from a return, and this chooses the
    // sentence.
    const bool retour = premier != sj.entree;
    throw refus::champs(Json{
        {"date_depart",
         Json::array({retour ? "Cet élève est revenu le " + le + " : son départ ne peut être daté d'avant son retour."
                             : "Cet élève est inscrit depuis le " + le +
                                   " : son départ ne peut être daté d'avant son inscription."})}});
}

}  // namespace

// Compares the pupil's state before and after a write and keeps the list of departures in line
// with it: leaving opens a departure, coming back closes the last one, and being out with none on
// record adds one. With no former row he counts as having been in, so a creation out of the school
// is handled as a departure, with the same checks on its date.
void etat_de_l_eleve(Services& s, const Json* avant, Json& ligne, const Json* cles) {
    const bool etait = avant ? cle(*avant, "is_active") != false && texte_id(cle(*avant, "etat")) != "inactif" : true;
    const bool sera = actif_apres(avant, ligne, cles);
    // Both keys are set from the one result, so they cannot contradict each other whichever of
    // them the write carried.
    ligne["is_active"] = sera;
    ligne["etat"] = sera ? "actif" : "inactif";
    // When there is a former row its departures are the starting point, and a list sent with the
    // write is replaced at the end.
    std::vector<sejour::Sortie> sorties = sejour::sorties_de(avant ? *avant : ligne);
    // The pupil's school: the row's, else the one it had when the write does not name it.
    std::string ecole = texte_id(cle(ligne, "ecole"));
    if (ecole.empty() && avant) ecole = texte_id(cle(*avant, "ecole"));
    // Today is asked for the pupil's school, so the school has to be known before any date is
    // judged.
    const QDate aujourdhui = jour(bureau::aujourdhui(s, ecole));
    if (etait && !sera) {
        QDate depart = aujourdhui;
        // A date already in the row but not named by `cles` is left aside, and the departure is
        // dated today.
        if (const std::string donne = texte_id(cle(ligne, "date_depart"));
            !donne.empty() && (!cles || cles->contains("date_depart"))) {
            depart = jour(donne);
            if (!depart.isValid())
                throw refus::champs(Json{{"date_depart", Json::array({"Une date AAAA-MM-JJ est attendue."})}});
            if (depart > aujourdhui)
                throw refus::champs(Json{{"date_depart", Json::array({"Un départ se note le jour venu : cette date "
                                                                      "est après aujourd'hui."})}});
        }
        // This runs before the new departure joins `sorties`, because the limit is drawn from the
        // earlier ones.
        refuser_avant_l_entree(s, avant ? *avant : ligne, sorties, depart);
        // An invalid return date marks a departure still open; the branch for a return looks for
        // exactly that.
        sorties.push_back(sejour::Sortie{depart, QDate()});
        ligne["date_depart"] = depart.toString(Qt::ISODate).toStdString();
    } else if (!etait && sera) {
        // Back from today; a departure that had none on record is taken as of its day.
        if (sorties.empty() || sorties.back().retour.isValid()) {
            const QDate depart = jour(texte_id(cle(avant ? *avant : ligne, "date_depart")));
            sorties.push_back(sejour::Sortie{depart.isValid() ? depart : aujourdhui, QDate()});
        }
        // The return cannot come before the departure it closes. Gone on 2024-03-10 and back on
        // 2024-05-02 gives that last day; a departure dated later than today gets a return on its
        // own day.
        sorties.back().retour = std::max(aujourdhui, sorties.back().depart);
        // `date_depart` describes an absence under way, so it is emptied on return; the past one
        // remains in `sorties`.
        ligne["date_depart"] = nullptr;
    } else if (!sera && sorties.empty()) {
        // Created out of the school, or out before departures were kept: out as of his day.
        const QDate depart = jour(texte_id(cle(ligne, "date_depart")));
        // An unreadable or missing day falls back on today, and the next line writes back the day
        // actually kept, so that the row and its list agree.
        sorties.push_back(sejour::Sortie{depart.isValid() ? depart : aujourdhui, QDate()});
        ligne["date_depart"] = sorties.back().depart.toString(Qt::ISODate).toStdString();
    }
    // A row with no departure gets no empty list, unless it already had the key.
    if (!sorties.empty() || ligne.contains("sorties")) ligne["sorties"] = sejour::en_json(sorties);
}

// Copies the departures of the pupil's row to all his enrolments, whatever their year, school or
// status. It reads them from the `eleve` given, so it must be called with the row as it stands
// after `etat_de_l_eleve`.
void suivre_l_eleve(Services& s, const Json& eleve) {
    const Json sorties = cle(eleve, "sorties").is_array() ? cle(eleve, "sorties") : Json::array();
    for (Json& i : s.lignes.referencants("inscriptions", "eleve", false, texte_id(cle(eleve, "id")))) {
        if (texte_id(cle(i, "eleve")) != texte_id(cle(eleve, "id"))) continue;
        // A missing list and an empty one mean the same. Skipping the enrolments already in line
        // saves a write and a recount for each.
        if (cle(i, "sorties") == sorties || (sorties.empty() && !i.contains("sorties"))) continue;
        // The former row is copied before the change, since `inscription_changee` is given both
        // states.
        const Json avant = i;
        i["sorties"] = sorties;
        s.lignes.ecrire("inscriptions", i);
        // The school counts him out while he is away, in again once he is back.
        metier::inscription_changee(s, &avant, &i);
    }
}

namespace {

// The keys of `transfert_depuis` that name the enrolment he came from.
void venu_de(Json& depuis, const Json& quittee, Services& s) {
    const std::optional<Json> ecole = s.lignes.lire("ecoles", texte_id(cle(quittee, "ecole")));
    depuis["ecole"] = cle(quittee, "ecole");
    depuis["ecole_nom"] = ecole ? cle(*ecole, "nom") : Json("");
    depuis["classe"] = cle(quittee, "classe");
    depuis["classe_nom"] = cle(quittee, "classe_nom");
    depuis["inscription"] = cle(quittee, "id");
    // The day carried over is the one from which he was in the group, not the start of the
    // enrolment he left, so it survives a chain of several moves.
    depuis["entree"] = sejour::dans_le_groupe_depuis(quittee).toString(Qt::ISODate).toStdString();
    // The caller has checked that the enrolment he left stands, so an old mark of cancellation no
    // longer applies.
    depuis.erase("annulee");
}

// The enrolments he entered from this one say whether it stands (`transfert_depuis` `annulee`)
// and from which day he was in the group before them (`entree`), and so on down the moves he made
// since.
void tenir_les_suivantes(Services& s, const Json& inscription, int profondeur = 0) {
    // Bounds the recursion should the moves recorded in the rows form a loop.
    if (profondeur > 32) return;
    const std::string id = texte_id(cle(inscription, "id"));
    const bool annulee = texte_id(cle(inscription, "statut")) == "annulee";
    const std::string depuis = sejour::dans_le_groupe_depuis(inscription).toString(Qt::ISODate).toStdString();
    for (Json& entree : s.lignes.referencants("inscriptions", "eleve", false, texte_id(cle(inscription, "eleve")))) {
        const Json& venu = cle(entree, "transfert_depuis");
        // An enrolment that already carries the right mark and day is not rewritten, and the walk
        // goes no further along its branch.
        if (!venu.is_object() || texte_id(cle(venu, "inscription")) != id ||
            ((cle(venu, "annulee") == true) == annulee && texte_id(cle(venu, "entree")) == depuis))
            continue;
        if (annulee)
            entree["transfert_depuis"]["annulee"] = true;
        else
            entree["transfert_depuis"].erase("annulee");
        entree["transfert_depuis"]["entree"] = depuis;
        s.lignes.ecrire("inscriptions", entree);
        // The row just updated is passed on, so the new day reaches the next move too: for A, then
        // B, then C, a change in A is set in B first and C is then judged from B.
        tenir_les_suivantes(s, entree, profondeur + 1);
    }
}

// A cancelled enrolment he had entered from another school of the group: the move did not take
// place, and the stay it ended goes on. The enrolment he left (standing) takes this one's end:
// the move he made from this one, now from it, or none (his row back in its class). Nothing when
// he came from a cancelled enrolment or from none. His row when it moved back.
std::optional<Json> reprendre_le_sejour_quitte(Services& s, const Json& annulee) {
    const Json& venu = cle(annulee, "transfert_depuis");
    const std::string id = texte_id(cle(annulee, "id"));
    // An enrolment that came from a cancelled one has no stay to give back.
    if (texte_id(cle(annulee, "statut")) != "annulee" || !venu.is_object() || cle(venu, "annulee") == true)
        return std::nullopt;
    std::optional<Json> quittee = s.lignes.lire("inscriptions", texte_id(cle(venu, "inscription")));
    // The enrolment he left must still point to this one. Once its `transfert_vers` has been
    // redirected or removed below, the test fails, so a second call for the same cancellation
    // changes nothing.
    if (!quittee || texte_id(cle(*quittee, "statut")) == "annulee" ||
        texte_id(cle(cle(*quittee, "transfert_vers"), "inscription")) != id)
        return std::nullopt;
    const Json avant = *quittee;
    // With moves A to B to C and B cancelled, `suite` is the move to C: A then points to C, and C
    // says it came from A. Without a later move, A simply loses its `transfert_vers`.
    const Json& suite = cle(annulee, "transfert_vers");
    if (suite.is_object()) {
        (*quittee)["transfert_vers"] = suite;
        // The school he went to next, he went to from the stay that goes on.
        if (std::optional<Json> ensuite = s.lignes.lire("inscriptions", texte_id(cle(suite, "inscription")));
            ensuite && texte_id(cle(cle(*ensuite, "transfert_depuis"), "inscription")) == id) {
            const Json avant_ensuite = *ensuite;
            venu_de((*ensuite)["transfert_depuis"], *quittee, s);
            s.lignes.ecrire("inscriptions", *ensuite);
            metier::inscription_changee(s, &avant_ensuite, &*ensuite);
            // The moves made after C depend on the origin C has just been given, so they are
            // followed once C is written.
            tenir_les_suivantes(s, *ensuite);
        }
    } else {
        quittee->erase("transfert_vers");
    }
    s.lignes.ecrire("inscriptions", *quittee);
    metier::inscription_changee(s, &avant, &*quittee);
    // His row goes back only if it still names the school and class of the cancelled enrolment. If
    // he has moved on, or was placed elsewhere since, it is left alone.
    std::optional<Json> eleve = s.lignes.lire("eleves", texte_id(cle(annulee, "eleve")));
    if (!eleve || suite.is_object() || texte_id(cle(*eleve, "ecole")) != texte_id(cle(annulee, "ecole")) ||
        texte_id(cle(*eleve, "classe")) != texte_id(cle(annulee, "classe")))
        return std::nullopt;
    // His row back where the stay goes on: its school, class and year.
    (*eleve)["ecole"] = cle(*quittee, "ecole");
    (*eleve)["classe"] = cle(*quittee, "classe");
    (*eleve)["annee_scolaire"] = cle(*quittee, "annee_scolaire");
    (*eleve)["sans_inscription"] = false;
    // The display fields are computed from the references, so they are refreshed after the school,
    // class and year have changed.
    if (const Ressource* r = s.schema.trouver("eleves")) affichage::completer(*r, *eleve, s.resolveur());
    s.lignes.ecrire("eleves", *eleve);
    // Both classes are recounted after the row is written: the one he leaves and the one he
    // returns to.
    metier::recompter_la_classe(s, texte_id(cle(annulee, "classe")));
    metier::recompter_la_classe(s, texte_id(cle(*quittee, "classe")));
    return eleve;
}

}  // namespace

// Brings the pupil's row, his other enrolments and this one in line after an enrolment has
// changed. `inscription` may gain the pupil's departures, in which case it is written again here.
// The result is his row when a cancelled move sent it back to its former class, and nothing
// otherwise.
std::optional<Json> suivre_l_inscription(Services& s, Json& inscription) {
    std::optional<Json> eleve = s.lignes.lire("eleves", texte_id(cle(inscription, "eleve")));
    if (!eleve) return std::nullopt;
    std::optional<Json> revenu = reprendre_le_sejour_quitte(s, inscription);
    // The enrolment carries the pupil's departures.
    const Json sorties = cle(*eleve, "sorties").is_array() ? cle(*eleve, "sorties") : Json::array();
    if (cle(inscription, "sorties") != sorties && !(sorties.empty() && !inscription.contains("sorties"))) {
        inscription["sorties"] = sorties;
        s.lignes.ecrire("inscriptions", inscription);
    }
    // An enrolment he entered from this one leaves it the month of the move while this one stands;
    // this one cancelled, he spent no day of that month in its school, and the month is the other's.
    // It also tells from which day he was in the group before it, which the month of the move is
    // read by.
    tenir_les_suivantes(s, inscription);
    tenir_ses_annees(s, inscription);
    // The steps above may have written his row, so it is read afresh; saving the copy from the
    // start would undo their work.
    eleve = s.lignes.lire("eleves", texte_id(cle(inscription, "eleve")));
    // The class his row names holds him while the enrolment that puts him there stands; one he
    // left for another school of the group puts him nowhere now.
    if (texte_id(cle(*eleve, "classe")) != texte_id(cle(inscription, "classe")) ||
        cle(inscription, "transfert_vers").is_object())
        return revenu;
    const bool hors = texte_id(cle(inscription, "statut")) == "annulee";
    // The flag already says what it should, so nothing is written.
    if ((cle(*eleve, "sans_inscription") == true) == hors) return revenu;
    (*eleve)["sans_inscription"] = hors;
    s.lignes.ecrire("eleves", *eleve);
    return revenu;
}

namespace {

// The year of the class his row names, else his row's own.
std::string annee_de_la_ligne(Services& s, const Json& eleve) {
    // A class that is not found, or that names no year, falls through to the year on his row.
    if (const std::string classe = texte_id(cle(eleve, "classe")); !classe.empty())
        if (const std::optional<Json> c = s.lignes.lire("classes", classe))
            if (std::string a = texte_id(cle(*c, "annee_scolaire")); !a.empty()) return a;
    return texte_id(cle(eleve, "annee_scolaire"));
}

// An empty or unknown year counts as open.
bool close(Services& s, const std::string& annee) {
    const std::optional<Json> a = annee.empty() ? std::nullopt : s.lignes.lire("annees-scolaires", annee);
    return a && cle(*a, "cloturee") == true;
}

}  // namespace

// The result is empty for an unknown year, an open one or one without a full end date, so callers
// have a single case to test.
std::string fin_d_une_annee_close(Services& s, const std::string& annee) {
    const std::optional<Json> a = annee.empty() ? std::nullopt : s.lignes.lire("annees-scolaires", annee);
    if (!a || cle(*a, "cloturee") != true) return {};
    const std::string fin = texte_id(cle(*a, "date_fin")).substr(0, 10);
    return fin.size() == 10 ? fin : std::string();
}

// Keeps `par_annee` on the pupil's row, which gives his class in years other than the one his row
// stands in. For a pupil whose row is in a 2024-2025 class and who is already enrolled for
// 2025-2026, the entry of the second year names his future class.
void tenir_ses_annees(Services& s, const Json& inscription) {
    const std::string annee = texte_id(cle(inscription, "annee_scolaire")), id = texte_id(cle(inscription, "eleve"));
    // The entry of a closed year is left as it was on closing.
    if (annee.empty() || id.empty() || close(s, annee)) return;
    std::optional<Json> eleve = s.lignes.lire("eleves", id);
    if (!eleve || texte_id(cle(*eleve, "ecole")) != texte_id(cle(inscription, "ecole")) ||
        annee_de_la_ligne(s, *eleve) == annee)
        return;
    // His class of that year: the one of the enrolment that holds his place there.
    std::optional<Json> tenante;
    // The enrolment just changed may not be the one that counts, so all of his for that year and
    // school are read again. Should several hold a place, the last one read is kept.
    for (Json& i : s.lignes.referencants("inscriptions", "eleve", false, id))
        if (texte_id(cle(i, "eleve")) == id && texte_id(cle(i, "annee_scolaire")) == annee &&
            texte_id(cle(i, "ecole")) == texte_id(cle(*eleve, "ecole")) && inscriptions::tient_sa_place(i) &&
            !texte_id(cle(i, "classe")).empty())
            tenante = std::move(i);
    Json par_annee = cle(*eleve, "par_annee").is_object() ? cle(*eleve, "par_annee") : Json::object();
    if (tenante) {
        const std::string classe = texte_id(cle(*tenante, "classe"));
        const std::optional<Json> c = s.lignes.lire("classes", classe);
        // The entry names its year: the workstation's copy lists him in it beside his own.
        par_annee[annee] =
            Json{{"classe", classe}, {"classe_nom", c ? cle(*c, "nom") : Json()}, {"annee_scolaire", annee}};
    } else {
        // No enrolment holds a place for him in that year any more, so he must leave its lists.
        par_annee.erase(annee);
    }
    // This comparison avoids a write when the entry was already right.
    if (par_annee == cle(*eleve, "par_annee")) return;
    (*eleve)["par_annee"] = std::move(par_annee);
    if (const Ressource* r = s.schema.trouver("eleves")) affichage::completer(*r, *eleve, s.resolveur());
    s.lignes.ecrire("eleves", *eleve);
}

// Moves the pupil's row into the year of a validated enrolment once the year it stood in is
// closed. The entry for his other year is brought up to date first, even when the row then stays
// where it is.
void suivre_dans_l_annee(Services& s, const Json& inscription) {
    tenir_ses_annees(s, inscription);
    if (texte_id(cle(inscription, "statut")) != "validee" || cle(inscription, "transfert_vers").is_object()) return;
    const std::string classe = texte_id(cle(inscription, "classe")),
                      annee = texte_id(cle(inscription, "annee_scolaire"));
    if (classe.empty() || annee.empty() || close(s, annee)) return;
    std::optional<Json> eleve = s.lignes.lire("eleves", texte_id(cle(inscription, "eleve")));
    if (!eleve || texte_id(cle(*eleve, "ecole")) != texte_id(cle(inscription, "ecole"))) return;
    const std::string sienne = annee_de_la_ligne(s, *eleve);
    // An early enrolment for next year does not take him out of the year under way; the row moves
    // when that year is closed.
    if (sienne == annee || !close(s, sienne)) return;
    // Kept before the row changes, both as the class to recount and as the fallback for the closed
    // year's entry.
    const std::string quittee = texte_id(cle(*eleve, "classe"));
    // The closed year he leaves keeps his class of its last day, its entry naming the year, so
    // that its lists, its search and his record of it still find him there.
    std::string la_sienne = quittee;
    if (const std::string fin = fin_d_une_annee_close(s, sienne); !fin.empty())
        for (const Json& i : s.lignes.referencants("inscriptions", "eleve", false, texte_id(cle(*eleve, "id"))))
            if (texte_id(cle(i, "annee_scolaire")) == sienne && texte_id(cle(i, "statut")) != "annulee" &&
                present(i, fin)) {
                // If he changed class after the year's last day, his row names the new class while
                // the enrolment still gives the one he was in on that day, and the closed year
                // keeps the latter.
                const std::string c = sejour::classe_le(i, jour(fin)).toStdString();
                if (!c.empty()) la_sienne = c;
            }
    if (!la_sienne.empty()) {
        const std::optional<Json> c = s.lignes.lire("classes", la_sienne);
        (*eleve)["par_annee"][sienne] =
            Json{{"classe", la_sienne}, {"classe_nom", c ? cle(*c, "nom") : Json()}, {"annee_scolaire", sienne}};
    }
    (*eleve)["classe"] = classe;
    (*eleve)["annee_scolaire"] = annee;
    (*eleve)["sans_inscription"] = false;
    if (const Ressource* r = s.schema.trouver("eleves")) affichage::completer(*r, *eleve, s.resolveur());
    s.lignes.ecrire("eleves", *eleve);
    // The counts are taken once his row is written, for the class he left and the one he joins.
    metier::recompter_la_classe(s, quittee);
    metier::recompter_la_classe(s, classe);
}

// Moves the pupils of a year just closed into a year still open, where they have a validated
// enrolment. The year must already be stored as closed: `suivre_dans_l_annee` reads it again and
// leaves the row in place while it is open.
void suivre_apres_la_cloture(Services& s, const std::string& annee) {
    const std::optional<Json> close_ = s.lignes.lire("annees-scolaires", annee);
    if (!close_) return;
    const std::string ecole = texte_id(cle(*close_, "ecole"));
    std::map<std::string, Json> ouvertes;  // the school's years not closed
    for (Json& a : s.lignes.toutes("annees-scolaires"))
        if (texte_id(cle(a, "ecole")) == ecole && cle(a, "cloturee") != true)
            ouvertes.emplace(texte_id(cle(a, "id")), std::move(a));
    // With no open year to go to, the pupils stay in the closed one.
    if (ouvertes.empty()) return;
    // Orders enrolments by how well their year suits, the best last: the active year beats any
    // other, then the later start wins. An active 2025-2026 is preferred to a 2026-2027 that is
    // already open. Both years must be in `ouvertes`, which the loop checks before calling this.
    const auto avant = [&](const Json& a, const Json& b) {
        const Json& x = ouvertes[texte_id(cle(a, "annee_scolaire"))];
        const Json& y = ouvertes[texte_id(cle(b, "annee_scolaire"))];
        if ((cle(x, "est_active") == true) != (cle(y, "est_active") == true)) return cle(y, "est_active") == true;
        return texte_id(cle(x, "date_debut")) < texte_id(cle(y, "date_debut"));
    };
    // Pupils are reached through the classes of the closed year, so one whose row names none of
    // them is not moved.
    for (const Json& c : s.lignes.referencants("classes", "annee_scolaire", false, annee))
        for (const Json& eleve : s.lignes.referencants("eleves", "classe", false, texte_id(cle(c, "id")))) {
            std::optional<Json> choisie;
            for (Json& i : s.lignes.referencants("inscriptions", "eleve", false, texte_id(cle(eleve, "id"))))
                if (ouvertes.count(texte_id(cle(i, "annee_scolaire"))) && texte_id(cle(i, "statut")) == "validee" &&
                    !cle(i, "transfert_vers").is_object() && (!choisie || avant(*choisie, i)))
                    choisie = std::move(i);
            if (choisie) suivre_dans_l_annee(s, *choisie);
        }
}

// Records in `paliers` that the enrolment changed class, with the day and the monthly fee on both
// sides. `inscription` must already name the new class, and `ancienne` the one it had before;
// nothing is added when they are equal or when the new class is not found.
void changer_de_classe(Services& s, Json& inscription, const std::string& ancienne) {
    const std::string nouvelle = texte_id(cle(inscription, "classe"));
    if (nouvelle.empty() || nouvelle == ancienne) return;
    const std::optional<Json> avant = s.lignes.lire("classes", ancienne);
    const std::optional<Json> apres = s.lignes.lire("classes", nouvelle);
    if (!apres) return;
    Json paliers = cle(inscription, "paliers").is_array() ? cle(inscription, "paliers") : Json::array();
    // The first seven characters of a day, such as "2025-03", give its month. With steps on 10
    // February and 3 March, a change on 20 March removes the March one and keeps February's.
    const std::string jour = bureau::aujourdhui(s, texte_id(cle(*apres, "ecole")));
    // Two changes of one month: the last one gives the month's fee.
    while (!paliers.empty() && texte_id(cle(paliers.back(), "jour")).substr(0, 7) == jour.substr(0, 7))
        paliers.erase(paliers.size() - 1);
    // A new class without a whole-number fee is recorded at 0, while the former fee is kept as
    // stored, or null when the former class is not found.
    const Json& tarif = cle(*apres, "tarif_mensuel");
    paliers.push_back(Json{{"jour", jour},
                           {"de", ancienne},
                           {"de_nom", avant ? cle(*avant, "nom") : Json("")},
                           {"mensualite_avant", avant ? cle(*avant, "tarif_mensuel") : Json()},
                           {"classe", nouvelle},
                           {"classe_nom", cle(*apres, "nom")},
                           {"mensualite", tarif.is_number_integer() ? tarif : Json(0)}});
    inscription["paliers"] = std::move(paliers);
}

sejour::Sejour de(const Json& inscription) { return sejour::depuis(inscription); }

// Tells whether the enrolment has him in the school on day `j`. When the day cannot be read, an
// enrolment that is not cancelled counts as present.
bool present(const Json& inscription, const std::string& j, bool avant_son_entree) {
    const QDate d = jour(j);
    sejour::Sejour sj = de(inscription);
    // Dropping the entry date lets a day before his arrival count as well, for callers that ask
    // for it.
    if (avant_son_entree) sj.entree = QDate();
    return d.isValid() ? sejour::present(sj, d) : !sj.annule;
}

namespace {

// The enrolments of the class's year moved out of it since.
void partis_de(Services& s, const Json& sa_ligne, const std::string& classe, std::vector<Json>& candidates) {
    for (Json& i : s.lignes.partis_de_la_classe(texte_id(cle(sa_ligne, "ecole")),
                                                texte_id(cle(sa_ligne, "annee_scolaire")), classe)) {
        // The store narrows the search, and the steps of each enrolment confirm it: one of them
        // must have this class as its starting point.
        bool venu_d_ici = false;
        for (const Json& p : cle(i, "paliers")) venu_d_ici = venu_d_ici || texte_id(cle(p, "de")) == classe;
        if (venu_d_ici) candidates.push_back(std::move(i));
    }
}

}  // namespace

// Gives the enrolments now in the class, then those that have left it. Cancelled ones are
// included, so callers have to set them aside.
std::vector<Json> inscriptions_passees_par(Services& s, const std::string& classe) {
    std::vector<Json> r = s.lignes.referencants("inscriptions", "classe", false, classe);
    if (const std::optional<Json> sa_ligne = s.lignes.lire("classes", classe)) partis_de(s, *sa_ligne, classe, r);
    return r;
}

Json sejours_de_la_classe(Services& s, const std::string& classe) {
    Json r = Json::array();
    for (const Json& i : inscriptions_passees_par(s, classe)) {
        if (texte_id(cle(i, "statut")) == "annulee") continue;
        const std::optional<Json> e = s.lignes.lire("eleves", texte_id(cle(i, "eleve")));
        if (!e) continue;
        Json sejour = Json::object();
        // These keys describe the stay, and one the enrolment lacks is left out rather than sent
        // as null.
        for (const char* k : {"id", "eleve", "classe", "statut", "annee_scolaire", "ecole", "date_inscription",
                              "sorties", "transfert_vers", "transfert_depuis"})
            if (i.contains(k)) sejour[k] = i[k];
        // The steps are cut down to the day and the class left; the fees they record are not
        // passed on.
        sejour["paliers"] = Json::array();
        for (const Json& p : cle(i, "paliers"))
            sejour["paliers"].push_back(Json{{"jour", cle(p, "jour")}, {"de", cle(p, "de")}});
        Json eleve = Json{{"id", texte_id(cle(*e, "id"))}};
        for (const char* k : {"nom_complet", "matricule", "sexe", "nom", "prenom"}) eleve[k] = texte_id(cle(*e, k));
        if (texte_id(cle(*e, "nom_complet")).empty()) eleve["nom_complet"] = nom_de(*e);
        r.push_back(Json{{"inscription", std::move(sejour)}, {"eleve", std::move(eleve)}});
    }
    return r;
}

// Lists the pupils in a class on a given day, each with the identifier of the enrolment that puts
// him there. An empty `le` asks for the present state.
std::vector<std::pair<Json, std::string>> eleves_de_la_classe_le(Services& s, const std::string& classe,
                                                                 const std::string& le, bool avant_son_entree) {
    const std::optional<Json> sa_ligne = s.lignes.lire("classes", classe);
    const std::string aujourdhui = bureau::aujourdhui(s, sa_ligne ? texte_id(cle(*sa_ligne, "ecole")) : std::string());
    // Without a day, today is used, unless the class's year is closed and ended before: a year
    // that ended on 2024-06-30 is then read at that date, even in October.
    std::string j = le.empty() ? aujourdhui : le.substr(0, 10);
    // A class of a closed year is read as it stood on the year's last day.
    if (le.empty() && sa_ligne)
        if (const std::string fin = fin_d_une_annee_close(s, texte_id(cle(*sa_ligne, "annee_scolaire")));
            !fin.empty() && fin < j)
            j = fin;
    const QDate d = jour(j);
    std::vector<Json> candidates = s.lignes.referencants("inscriptions", "classe", false, classe);
    // A day gone by: the enrolments of the class's year moved out of it since are read too.
    if (d.isValid() && j.substr(0, 10) < aujourdhui && sa_ligne) partis_de(s, *sa_ligne, classe, candidates);
    std::vector<std::pair<Json, std::string>> r;
    // The two reads may overlap, so enrolments already listed are remembered by identifier.
    std::set<std::string> vus;
    const QString la_classe = QString::fromStdString(classe);
    // Being a candidate proves nothing about the day: `dans_la_classe` decides, as an enrolment
    // that names the class now may have joined it later.
    for (const Json& i : candidates)
        if (sejour::dans_la_classe(i, la_classe, d, avant_son_entree) && vus.insert(texte_id(cle(i, "id"))).second)
            if (std::optional<Json> e = s.lignes.lire("eleves", texte_id(cle(i, "eleve"))))
                r.emplace_back(std::move(*e), texte_id(cle(i, "id")));
    // Pupils the order does not separate stay as they were read, so the list does not shuffle
    // between calls.
    std::stable_sort(r.begin(), r.end(),
                     [](const auto& a, const auto& b) { return ordre_eleves::avant(a.first, b.first); });
    return r;
}

// Refuses with a 409 an act dated while the pupil was away; `suite` ends the sentence. An unknown
// pupil or an unreadable day passes without complaint.
void refuser_apres_depart(Services& s, const std::string& eleve, const std::string& j, const std::string& suite) {
    const std::optional<Json> e = s.lignes.lire("eleves", eleve);
    const QDate d = jour(j);
    if (!e || !d.isValid()) return;
    sejour::Sejour sj;
    // The entry is left unset on purpose to the question asked: only departures are judged here,
    // not days before his arrival.
    sj.sorties = sejour::sorties_de(*e);
    if (const auto depart = sejour::parti_depuis(sj, d))
        throw refus::simple(409, sejour::depart_ecrit(QString::fromStdString(nom_de(*e)), *depart).toStdString() +
                                     " : " + suite);
}

// Refuses a payment the pupil's stay does not call for. A cancelled enrolment takes no payment of
// any type; the month is then judged for monthly fees alone. An unknown enrolment, or a month or
// year that is not a whole number, passes.
void juger_le_versement(Services& s, const Json& versement) {
    const std::optional<Json> i = s.lignes.lire("inscriptions", texte_id(cle(versement, "inscription")));
    if (!i) return;
    const std::optional<Json> e = s.lignes.lire("eleves", texte_id(cle(*i, "eleve")));
    const QString nom = QString::fromStdString(e ? nom_de(*e) : std::string());
    const sejour::Sejour sj = de(*i);
    if (sj.annule)
        throw refus::simple(409, "L'inscription de " + (e ? nom_de(*e) : std::string("cet élève")) +
                                     " est annulée : elle ne reçoit plus de paiement.");
    if (texte_id(cle(versement, "type_paiement")) != "mensualite") return;
    const Json& m = cle(versement, "mois");
    const Json& a = cle(versement, "annee");
    if (!m.is_number_integer() || !a.is_number_integer()) return;
    const int mois = static_cast<int>(m.get<long long>()), annee = static_cast<int>(a.get<long long>());
    // The range is tested first, so the rule on months, and the table of names further down,
    // receive values from 1 to 12.
    if (mois < 1 || mois > 12 || sejour::doit_le_mois(sj, mois, annee)) return;
    // A month its year does not bill is refused by the year's own rule.
    if (const auto an = s.lignes.lire("annees-scolaires", texte_id(cle(*i, "annee_scolaire")))) {
        const auto factures = bureau::mois_scolaires(texte_id(cle(*an, "date_debut")), texte_id(cle(*an, "date_fin")));
        if (std::find(factures.begin(), factures.end(), std::pair<int, int>(mois, annee)) == factures.end()) return;
    }
    static const char* const MOIS[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                       "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
    // French elides before a vowel: "d'avril", "d'août" and "d'octobre", but "de mars".
    const std::string le_mois =
        std::string(mois == 4 || mois == 8 || mois == 10 ? "d'" : "de ") + MOIS[mois - 1] + " " + std::to_string(annee);
    const QDate premier(annee, mois, 1);
    std::string phrase;
    // The reason is sought in order: a departure under way on the first of the month, then an
    // arrival after it, then a general sentence. For an entry on 15 October, September's fee is
    // refused with the date of arrival.
    if (const auto depart = sejour::parti_depuis(sj, premier))
        phrase = sejour::depart_ecrit(nom, *depart).toStdString();
    else if (sj.entree.isValid() && premier < sj.entree)
        phrase = (e ? nom_de(*e) : std::string("Cet élève")) + " est arrivé le " +
                 sj.entree.toString(QStringLiteral("dd/MM/yyyy")).toStdString();
    else
        phrase = (e ? nom_de(*e) : std::string("Cet élève")) + " n'était pas à l'école ce mois-là";
    phrase += " : la mensualité " + le_mois + " n'est pas due.";
    // The sentence is sent twice, as the general message and at the field `mois`.
    throw refus::simple(409, phrase, Json{{"mois", Json::array({phrase})}});
}

// Tells whether a pupil's mark in an evaluation counts, given where he was that day. His row and
// enrolments are read at the first question and kept as long as the object lives, so changes
// stored after that are not seen by it.
bool NotesTenues::operator()(const std::string& eleve, const Json& evaluation) {
    const std::string j = texte_id(cle(evaluation, "date"));
    const QDate d = jour(j.substr(0, std::min<std::size_t>(10, j.size())));
    // An evaluation without a readable date cannot be set against his stay, so the mark holds.
    if (!d.isValid()) return true;
    auto it = siens_.find(eleve);
    if (it == siens_.end()) {
        Sien lu;
        lu.ligne = s_.lignes.lire("eleves", eleve);
        if (lu.ligne)
            for (Json& i : s_.lignes.referencants("inscriptions", "eleve", false, eleve))
                if (texte_id(cle(i, "eleve")) == eleve) lu.inscriptions.push_back(std::move(i));
        // An unknown pupil is kept too, with no row, so that he is not looked up again for each
        // mark.
        it = siens_.emplace(eleve, std::move(lu)).first;
    }
    if (!it->second.ligne) return true;
    return sejour::note_tenue(it->second.inscriptions, *it->second.ligne,
                              QString::fromStdString(texte_id(cle(evaluation, "classe"))), d);
}

// Suits a single question: each call reads the pupil again. For a series of marks, one
// `NotesTenues` kept throughout reads each pupil once.
bool note_tenue(Services& s, const std::string& eleve, const Json& evaluation) {
    return NotesTenues(s)(eleve, evaluation);
}

std::map<std::string, long long> effectifs_le(Services& s, const std::string& j) {
    const QDate d = jour(j);
    // Sets of pupils rather than counters: one with two enrolments in the same class on that day
    // counts once.
    std::map<std::string, std::set<std::string>> tenus;
    // The rows come back with these keys alone, so a presence or class rule that needs another key
    // must have it added here.
    for (const Json& i : s.lignes.extraits(
             "inscriptions", {"eleve", "classe", "statut", "date_inscription", "sorties", "paliers", "transfert_vers"},
             Lignes::Dans{}))
        if (texte_id(cle(i, "statut")) != "annulee" && present(i, j))
            tenus[sejour::classe_le(i, d).toStdString()].insert(texte_id(cle(i, "eleve")));
    // A class with nobody on that day has no entry, which the caller should read as zero.
    std::map<std::string, long long> r;
    for (const auto& [classe, eleves] : tenus) r[classe] = static_cast<long long>(eleves.size());
    return r;
}

// Gives the day at which a term is read: its last day once it is over, today until then. A term
// ending on 2024-12-20 gives that day on 2025-01-10, but 2024-11-05 when asked on that day.
// Without a full end date it gives today.
std::string jour_du_terme(Services& s, const Json& periode) {
    const std::string fin = texte_id(cle(periode, "date_fin")).substr(0, 10);
    const std::string aujourdhui = heure::aujourdhui_de_la_ligne(s, "periodes", periode);
    return fin.size() == 10 && fin < aujourdhui ? fin : aujourdhui;
}

}  // namespace instance::sejours
