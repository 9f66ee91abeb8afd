/*
 * Turns enrolments and pupil rows into stays and answers from them who is present, in which class,
 * which months are owed and which marks count. `depuis` builds a `Sejour` from an enrolment,
 * `de_l_eleve` from a pupil's row; `presences` reduces either to spans of days, and `present`,
 * `parti_depuis`, `doit_le_mois` and `echeance_du_mois` all read those spans, so they agree on the
 * edge days. A null date means an open bound: no known entry, or no return yet.
 */
#include "regles/sejour.h"

#include "regles/versements.h"
#include "socle/litteral.h"
#include "socle/valeurs.h"

#include <algorithm>
#include <map>

namespace sejour {

using litteral::u;

namespace {

// A missing or unreadable date comes back as a null `QDate`, which the callers test with `isValid`
// instead of handling an error.
QDate jour_de(const Json& ligne, const char* cle) {
    return valeurs::date_en_tete(valeurs::champ(ligne, cle)).value_or(QDate());
}

// The days he is in the school, as half-open spans [from, to); a null end: to the end of time.
std::vector<std::pair<QDate, QDate>> presences(const Sejour& s) {
    std::vector<std::pair<QDate, QDate>> r;
    if (s.annule) return r;
    // Sorted on a copy, since the walk below needs the departures in order of day and the stay may
    // hold them in any order. Entry on the 1st, departure on the 10th and return on the 20th give
    // [1, 10) and [20, no end).
    std::vector<Sortie> sorties = s.sorties;
    std::sort(sorties.begin(), sorties.end(), [](const Sortie& a, const Sortie& b) { return a.depart < b.depart; });
    QDate debut = s.entree;  // null: since always
    bool dedans = true;
    for (const Sortie& o : sorties) {
        if (!o.depart.isValid()) continue;
        if (dedans) {
            // A departure on or before the day the span opens leaves no day in the school, so no
            // span is recorded.
            if (!debut.isValid() || o.depart > debut) r.emplace_back(debut, o.depart);
            dedans = false;
        }
        if (o.retour.isValid()) {
            // A return dated before the entry is moved up to the entry: no presence starts earlier
            // than that.
            debut = std::max(o.retour, s.entree.isValid() ? s.entree : o.retour);
            dedans = true;
        } else {
            // Without a return he stays out, and later departures are not read.
            break;
        }
    }
    if (dedans) r.emplace_back(debut, QDate());
    // Gone to another school of the group: nothing of this stay from that day.
    if (s.quitte.isValid()) {
        std::vector<std::pair<QDate, QDate>> coupees;
        for (auto [de, a] : r) {
            if (de.isValid() && de >= s.quitte) continue;
            // The day of the move already belongs to the other school: a span reaching past it, or
            // without an end, now stops there.
            if (!a.isValid() || a > s.quitte) a = s.quitte;
            coupees.emplace_back(de, a);
        }
        r = std::move(coupees);
    }
    return r;
}

bool dans(const std::pair<QDate, QDate>& p, const QDate& jour) {
    // The departure day is out and the return day is in: gone on the 10th, he is present on the
    // 9th and absent on the 10th.
    return (!p.first.isValid() || p.first <= jour) && (!p.second.isValid() || jour < p.second);
}

}  // namespace

std::vector<Sortie> sorties_de(const Json& ligne) {
    std::vector<Sortie> r;
    const Json& l = valeurs::champ(ligne, "sorties");
    if (!l.is_array()) return r;
    for (const Json& o : l) {
        if (!o.is_object()) continue;
        const QDate depart = jour_de(o, "depart");
        // An entry without a readable departure is dropped; one without a readable return is kept
        // as an open departure.
        if (depart.isValid()) r.push_back(Sortie{depart, jour_de(o, "retour")});
    }
    return r;
}

Json en_json(const std::vector<Sortie>& sorties) {
    Json r = Json::array();
    for (const Sortie& o : sorties)
        r.push_back(Json{{"depart", o.depart.toString(Qt::ISODate).toStdString()},
                         {"retour", o.retour.isValid() ? Json(o.retour.toString(Qt::ISODate).toStdString()) : Json()}});
    return r;
}

Sejour de_l_eleve(const Json& eleve) {
    // `entree` stays null: the stay read from a pupil's row has no first day, only departures.
    Sejour s;
    s.annule = valeurs::champ(eleve, "sans_inscription") == true;
    s.sorties = sorties_de(eleve);
    const bool hors = valeurs::champ(eleve, "is_active") == false ||
                      valeurs::texte_ou_vide(eleve, "etat") == QLatin1String("inactif");
    const bool en_cours = !s.sorties.empty() && !s.sorties.back().retour.isValid();
    if (hors && !en_cours) {
        // Out with no open departure on record: out since his departure day, else since always.
        const QDate depart = jour_de(eleve, "date_depart");
        // The departure needs a valid date, because `presences` skips a null one and would leave
        // him present. The first day of year 1 puts him out on any later day.
        s.sorties.push_back(Sortie{depart.isValid() ? depart : QDate(1, 1, 1), QDate()});
    }
    return s;
}

QString classe_le(const Json& inscription, const QDate& jour) {
    QString classe = valeurs::texte_ou_vide(inscription, "classe");
    const Json& p = valeurs::champ(inscription, "paliers");
    if (!p.is_array() || !jour.isValid()) return classe;
    // The earliest change after that day names the class he then left.
    QDate premier;
    for (const Json& x : p) {
        const QDate le = jour_de(x, "jour");
        const QString de = valeurs::texte_ou_vide(x, "de");
        // A change takes effect on its own day, hence `<=`. With A left on the 10th, B left on the
        // 20th and C as the present class, the 5th gives A, the 10th gives B and the 25th gives C.
        if (!le.isValid() || le <= jour || de.isEmpty()) continue;
        if (!premier.isValid() || le < premier) {
            premier = le;
            classe = de;
        }
    }
    return classe;
}

bool eleve_present(const Json& eleve, const QDate& jour) { return present(de_l_eleve(eleve), jour); }

bool dans_la_classe(const Json& inscription, const QString& classe, const QDate& jour, bool avant_son_entree) {
    Sejour s = depuis(inscription);
    if (s.annule) return false;
    // Without a day only the class is compared; departures are not looked at.
    if (!jour.isValid()) return classe_le(inscription, jour) == classe;
    if (avant_son_entree && !valeurs::champ(inscription, "transfert_depuis").is_object()) {
        // Come after that day: the class he entered.
        const QDate le_jour = s.entree.isValid() && s.entree > jour ? s.entree : jour;
        // Clearing the entry lets `present` accept days before it, while departures still count.
        // Entered on the 15th and asked about the 10th, he is looked up in his class of the 15th
        // and his presence is tested on the 10th. A stay with a `transfert_depuis` object keeps
        // its entry day.
        s.entree = QDate();
        return classe_le(inscription, le_jour) == classe && present(s, jour);
    }
    return classe_le(inscription, jour) == classe && present(s, jour);
}

namespace {

// Whether the enrolment named that class on some day: its own, or one it left by a change of class.
bool passe_par(const Json& inscription, const QString& classe) {
    if (valeurs::texte_ou_vide(inscription, "classe") == classe) return true;
    const Json& p = valeurs::champ(inscription, "paliers");
    if (p.is_array())
        for (const Json& x : p)
            if (valeurs::texte_ou_vide(x, "de") == classe) return true;
    return false;
}

}  // namespace

bool note_tenue(const std::vector<Json>& inscriptions, const Json& eleve, const QString& classe, const QDate& jour) {
    if (!jour.isValid()) return true;
    // Only the recorded departures are taken, not `de_l_eleve`: a pupil inactive without a
    // departure date would there be out since year 1 and lose every mark.
    Sejour sien;
    sien.sorties = sorties_de(eleve);
    if (parti_depuis(sien, jour)) return false;
    bool nommee = false;
    for (const Json& i : inscriptions) {
        if (!passe_par(i, classe)) continue;
        nommee = true;
        if (dans_la_classe(i, classe, jour, true)) return true;
    }
    // An enrolment that names the class but does not hold him that day rejects the mark. When none
    // names the class, nothing contradicts the mark and it is kept.
    return !nommee;
}

std::optional<QDate> parti_le(const Json& eleve, const QDate& jour) {
    Sejour s = de_l_eleve(eleve);
    // `parti_depuis` answers nothing for a cancelled stay, so the flag is cleared to let the
    // departure of a pupil marked `sans_inscription` still be found.
    s.annule = false;
    return parti_depuis(s, jour);
}

Sejour depuis(const Json& inscription) {
    Sejour s;
    s.annule = valeurs::texte_ou_vide(inscription, "statut") == QLatin1String("annulee");
    s.entree = jour_de(inscription, "date_inscription");
    s.sorties = sorties_de(inscription);
    const Json& p = valeurs::champ(inscription, "paliers");
    if (p.is_array())
        for (const Json& x : p) {
            const QDate jour = jour_de(x, "jour");
            if (jour.isValid())
                s.paliers.push_back(Palier{jour, valeurs::entier_ou(valeurs::champ(x, "mensualite"), 0)});
        }
    // `dus_des_mois` lets the last applicable step win, so it depends on this order by day.
    std::sort(s.paliers.begin(), s.paliers.end(), [](const Palier& a, const Palier& b) { return a.jour < b.jour; });
    s.quitte = jour_de(valeurs::champ(inscription, "transfert_vers"), "jour");
    const Json& venu = valeurs::champ(inscription, "transfert_depuis");
    // A cancelled transfer counts as none: the stay is then an ordinary entry and `entree_d_avant`
    // is not filled in.
    s.venu_du_groupe = venu.is_object() && valeurs::champ(venu, "annulee") != true;
    if (s.venu_du_groupe) s.entree_d_avant = jour_de(venu, "entree");
    return s;
}

QDate dans_le_groupe_depuis(const Json& inscription) {
    const Json& venu = valeurs::champ(inscription, "transfert_depuis");
    // For a pupil come from another school of the group, the date is his entry there; if it is
    // unreadable the result is null, without falling back on `date_inscription`.
    if (venu.is_object() && valeurs::champ(venu, "annulee") != true) return jour_de(venu, "entree");
    return jour_de(inscription, "date_inscription");
}

bool present(const Sejour& s, const QDate& jour) {
    for (const auto& p : presences(s))
        if (dans(p, jour)) return true;
    return false;
}

std::optional<QDate> parti_depuis(const Sejour& s, const QDate& jour) {
    // Absent is not the same as gone: a day before his entry finds no span already ended and also
    // gives nothing.
    if (s.annule || present(s, jour)) return std::nullopt;
    std::optional<QDate> r;
    for (const auto& p : presences(s))
        if (p.second.isValid() && p.second <= jour) r = p.second;
    return r;
}

bool doit_le_mois(const Sejour& s, int mois, int annee) {
    const QDate premier(annee, mois, 1);
    if (!premier.isValid()) return false;
    const QDate apres = premier.addMonths(1);
    const auto touche = [&](const Sejour& sj) {
        for (const auto& [de, a] : presences(sj))
            if ((!de.isValid() || de < apres) && (!a.isValid() || a > premier)) return true;
        return false;
    };
    // The month he came in from another school of the group after its first day is that school's
    // when he spent a day of it there: his stay there, from its first day to the move, less his
    // departures.
    if (s.venu_du_groupe && s.entree.isValid() && s.entree > premier && s.entree < apres) {
        Sejour la_bas;
        la_bas.entree = s.entree_d_avant;
        la_bas.sorties = s.sorties;
        // The stay there is closed on the day he entered here, so only days before the move can
        // give the month to the other school. An entry on the 1st does not reach this branch, and
        // the month is owed here.
        la_bas.quitte = s.entree;
        if (touche(la_bas)) return false;
    }
    return touche(s);
}

QDate echeance_du_mois(const Sejour& s, int mois, int annee, int jour_d_echeance) {
    const QDate premier(annee, mois, 1);
    if (!premier.isValid()) return {};
    // The day is brought within the month: 31 becomes 30 in a month of thirty days, and 0 becomes
    // 1.
    QDate echeance(annee, mois, std::clamp(jour_d_echeance, 1, premier.daysInMonth()));
    const QDate apres = premier.addMonths(1);
    // The first day of the month he is in the school.
    QDate venu;
    for (const auto& [de, a] : presences(s)) {
        if ((de.isValid() && de >= apres) || (a.isValid() && a <= premier)) continue;
        const QDate d = de.isValid() ? std::max(de, premier) : premier;
        if (!venu.isValid() || d < venu) venu = d;
    }
    // Nobody owes before arriving: due on the 5th but present from the 12th, the month falls due
    // on the 12th. A month without presence keeps its ordinary day.
    if (venu.isValid() && venu > echeance) echeance = venu;
    return echeance;
}

QDate premier_depart_possible(const Sejour& s) {
    // The later of the entry and the last return, or null when neither is known.
    QDate r = s.entree;
    for (const Sortie& o : s.sorties)
        if (o.retour.isValid() && (!r.isValid() || o.retour > r)) r = o.retour;
    return r;
}

std::vector<long long> dus_des_mois(const Sejour& s, const std::vector<std::pair<int, int>>& mois, long long scolarite,
                                    long long remise) {
    std::vector<long long> r = versements::mensualites(scolarite, remise, mois.size());
    for (std::size_t k = 0; k < mois.size(); ++k) {
        const auto [m, a] = mois[k];
        const QDate premier(a, m, 1);
        for (const Palier& p : s.paliers)
            if (QDate(p.jour.year(), p.jour.month(), 1) <= premier) r[k] = std::max(0LL, p.mensualite);
        // Checked last, so that a month he does not owe is 0 whatever the steps say. Its amount is
        // not spread over the other months.
        if (!doit_le_mois(s, m, a)) r[k] = 0;
    }
    return r;
}

std::vector<Json> notes_tenues(const std::vector<Json>& notes, const std::vector<Json>& evaluations,
                               const std::vector<Json>& eleves, const std::vector<Json>& inscriptions) {
    std::map<QString, std::pair<QString, QDate>> papiers;  // evaluation -> (its class, its day)
    for (const Json& e : evaluations)
        papiers.emplace(valeurs::texte_ou_vide(e, "id"),
                        std::pair{valeurs::texte_ou_vide(e, "classe"), jour_de(e, "date")});
    // These are pointers into `eleves`, valid because the vector is not changed during the call.
    std::map<QString, const Json*> lignes;
    for (const Json& e : eleves) lignes.emplace(valeurs::texte_ou_vide(e, "id"), &e);
    std::map<QString, std::vector<Json>> siennes;
    for (const Json& i : inscriptions) siennes[valeurs::texte_ou_vide(i, "eleve")].push_back(i);
    static const std::vector<Json> aucune;
    std::vector<Json> r;
    for (const Json& n : notes) {
        const auto p = papiers.find(valeurs::texte_ou_vide(n, "evaluation"));
        const QString eleve = valeurs::texte_ou_vide(n, "eleve");
        const auto l = lignes.find(eleve);
        const auto s = siennes.find(eleve);
        // His row gone with him to another school, his enrolments of this one still tell his stay.
        if (p != papiers.end() && (l != lignes.end() || s != siennes.end()) &&
            !note_tenue(s == siennes.end() ? aucune : s->second, l == lignes.end() ? Json::object() : *l->second,
                        p->second.first, p->second.second))
            continue;
        r.push_back(n);
    }
    return r;
}

QString depart_ecrit(const QString& eleve, const QDate& depart) {
    return (eleve.isEmpty() ? u("Cet élève") : eleve) + u(" a quitté l'établissement le ") +
           depart.toString(QStringLiteral("dd/MM/yyyy"));
}

QString parti_sans_changer_d_ecole(const QString& eleve, const QDate& depart) {
    return depart_ecrit(eleve, depart) + u(" : un élève parti ne change pas d'école ; réactivez-le d'abord.");
}

}  // namespace sejour
