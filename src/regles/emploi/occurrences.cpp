/*
 * Unfolds weekly slots into dated lessons, lays the changes of given days over them, and judges
 * clashes with a proposed lesson. `occurrences` keeps the changes that matter, copies each slot
 * onto its valid days, applies the change found for that slot and date, places what is left, and
 * sorts. `occupations_du_jour` runs it for one day without the cancelled lessons, and `juger`
 * compares the result with the proposal; `conflits` chains the two. `conflits_de_la_semaine`
 * compares the weekly slots directly, with no dates unfolded and no changes.
 */
#include "regles/emploi/occurrences.h"

#include "socle/valeurs.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace occurrences {

namespace {

QString texte(const Json& objet, std::string_view cle) { return valeurs::texte_ou_vide(objet, cle); }

const Json& champ(const Json& objet, std::string_view cle) { return valeurs::champ(objet, cle); }

// The value of a key, or null when the key is absent.
Json valeur(const Json& objet, const char* cle) { return champ(objet, cle); }

QString libelle_de_classe(const Json& o) {
    QString nom = texte(o, "classe_nom");
    return nom.isEmpty() ? texte(o, "classe") : nom;
}

// A piece of a time: a whole number, blanks around and a sign before it allowed.
std::optional<int> entier(QStringView morceau) {
    const QString t = valeurs::sans_blancs(morceau.toString());
    const bool signe = t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'));
    const qsizetype chiffres = t.size() - (signe ? 1 : 0);
    // Nine digits at most keep the sum within an `int`: 999999999 fits, where ten digits might
    // not. A sign alone leaves no digit and is refused.
    if (chiffres == 0 || chiffres > 9) return std::nullopt;
    int v = 0;
    for (QChar c : QStringView(t).sliced(signe ? 1 : 0)) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        v = v * 10 + (c.unicode() - u'0');
    }
    return t.startsWith(QLatin1Char('-')) ? -v : v;
}

// By date, start and class label, stable; the keys are read once per lesson, not per comparison.
void trier(Lignes& liste) {
    // The keys are sorted instead of the rows, and `rang` remembers where each row stood. A lesson
    // without a readable start has the key 0 and comes first in its day.
    struct Cle {
        QString date;
        int debut;
        QString classe;
        std::size_t rang;
    };
    std::vector<Cle> cles;
    cles.reserve(liste.size());
    for (std::size_t i = 0; i < liste.size(); ++i)
        cles.push_back(
            {texte(liste[i], "date"), minutes(champ(liste[i], "heure_debut")), libelle_de_classe(liste[i]), i});
    std::stable_sort(cles.begin(), cles.end(), [](const Cle& a, const Cle& b) {
        if (const int c = valeurs::comparer(a.date, b.date); c != 0) return c < 0;
        if (a.debut != b.debut) return a.debut < b.debut;
        return valeurs::comparer(a.classe, b.classe) < 0;
    });
    Lignes triees;
    triees.reserve(liste.size());
    // Each rank occurs once among the keys, so each row is moved out exactly once before the list
    // is replaced.
    for (const Cle& c : cles) triees.push_back(std::move(liste[c.rang]));
    liste = std::move(triees);
}

// Rooms are compared without outer blanks or case, so " Salle B" and "salle b" are one room. An
// empty result means no room.
QString salle_pliee(const Json& o) { return valeurs::sans_blancs(texte(o, "salle")).toLower(); }

}  // namespace

// ---- readers ----

std::optional<QDate> jour_de(const Json& v) { return valeurs::date_en_tete(v); }

// Only the first five characters count: "08:30:00" gives 08:30 and "8:5" gives 08:05. Hours above
// 23 and minutes above 59 give nothing. A text of plain digits and colons is settled in the first
// branch, and any other value goes through the general reading below it.
std::optional<QTime> heure_de(const Json& v) {
    if (valeurs::vide(v)) return std::nullopt;
    if (v.is_string()) {
        // Plain ASCII digits and colons, as the mirror holds its times: read without conversion.
        const std::string& t = v.get_ref<const std::string&>();
        const std::size_t n = std::min<std::size_t>(5, t.size());
        bool simple = true;
        // A blank, a sign or a non-ASCII byte in this head sends the value to the general reading,
        // which trims the pieces and accepts signs.
        for (std::size_t i = 0; i < n && simple; ++i) simple = (t[i] >= '0' && t[i] <= '9') || t[i] == ':';
        if (simple) {
            const std::size_t deux_points = t.find(':');
            // `find` searches the whole text, so a colon beyond the head must be refused here: in
            // "12345:10" it stands at index 5, outside the five characters read.
            if (deux_points == std::string::npos || deux_points >= n) return std::nullopt;
            // The minute ends at a second colon or at the end of the head: for "8:30:00" the head
            // is "8:30:" and the minute stops at index 4, giving 30.
            const std::size_t fin_minute = std::min(n, t.find(':', deux_points + 1));
            // Both parts need at least one digit, so ":30" and "8:" give nothing.
            if (deux_points == 0 || fin_minute == deux_points + 1 || deux_points > 9) return std::nullopt;
            int h = 0, m = 0;
            for (std::size_t i = 0; i < deux_points; ++i) h = h * 10 + (t[i] - '0');
            for (std::size_t i = deux_points + 1; i < fin_minute; ++i) m = m * 10 + (t[i] - '0');
            if (h > 23 || m > 59) return std::nullopt;
            return QTime(h, m);
        }
    }
    const QString t = valeurs::debut(valeurs::texte(v), 5);
    const QStringList morceaux = t.split(QLatin1Char(':'));
    if (morceaux.size() < 2) return std::nullopt;
    const auto h = entier(morceaux[0]), m = entier(morceaux[1]);
    // `entier` accepts a minus sign, hence the lower bounds: "-5" reads as a number and is refused
    // here.
    if (!h || !m || *h < 0 || *h > 23 || *m < 0 || *m > 59) return std::nullopt;
    return QTime(*h, *m);
}

// A time that does not read counts as 0, the same as midnight. Callers that must tell the two
// apart need `heure_de`.
int minutes(const Json& v) {
    const auto h = heure_de(v);
    return h ? h->hour() * 60 + h->minute() : 0;
}

QString hhmm(const Json& v) {
    const auto h = heure_de(v);
    return h ? h->toString(QStringLiteral("HH:mm")) : QString();
}

// `dayOfWeek()` runs from 1 for Monday to 7 for Sunday: a Thursday goes back three days, and a
// Sunday goes back six, to the Monday before it.
QDate lundi_de(const QDate& jour) { return jour.addDays(-(jour.dayOfWeek() - 1)); }

// `value` gives an empty text outside the list instead of failing. An invalid date has
// `dayOfWeek()` 0, hence index -1 and no name.
QString nom_du_jour(const QDate& jour) { return JOURS.value(jour.dayOfWeek() - 1); }

// A missing bound leaves that side open, and both bounds are included.
bool vaut_le(const Json& creneau, const QDate& jour) {
    const auto du = jour_de(champ(creneau, "valable_du")), au = jour_de(champ(creneau, "valable_au"));
    return (!du || *du <= jour) && (!au || jour <= *au);
}

// The comparisons are strict, so lessons that only touch do not overlap: 08:00–09:00 and
// 09:00–10:00 fail on 540 < 540, while 08:00–09:30 and 09:00–10:00 pass with 480 < 600 and 540 <
// 570. An end that does not read counts as 0, and no start is below it, so such a lesson overlaps
// nothing.
bool se_chevauchent(const Json& debut_a, const Json& fin_a, const Json& debut_b, const Json& fin_b) {
    return minutes(debut_a) < minutes(fin_b) && minutes(debut_b) < minutes(fin_a);
}

// ---- unfolding ----

Lignes changements_pour(const Lignes& changements, const Lignes& creneaux, const QDate& debut, const QDate& fin,
                        const std::optional<QStringList>& classes, const QString& enseignant) {
    // A change is kept for any of three reasons: it names one of the given slots, it belongs to
    // one of the asked classes, or it gives the lesson to the asked teacher. The last one brings
    // in replacements made on slots outside `creneaux`. The input order is kept, because
    // `occurrences` lets the later of two changes win.
    QSet<QString> ids;
    for (const Json& c : creneaux) ids.insert(texte(c, "id"));
    QSet<QString> dans_les_classes;
    if (classes)
        for (const QString& c : *classes) dans_les_classes.insert(c);
    Lignes gardes;
    for (const Json& ch : changements) {
        const auto date = jour_de(champ(ch, "date"));
        // Undated changes stop here, which is what lets `occurrences` dereference `jour_de` on the
        // chosen changes without a test.
        if (!date || *date < debut || *date > fin) continue;
        const QString creneau = texte(ch, "creneau");
        if ((!creneau.isEmpty() && ids.contains(creneau)) ||
            (classes && dans_les_classes.contains(texte(ch, "classe"))) ||
            (!enseignant.isEmpty() && texte(ch, "enseignant") == enseignant))
            gardes.push_back(ch);
    }
    return gardes;
}

namespace {

// The planned lesson, the day's texts already written.
Json planifie(const Json& creneau, const std::string& date, const std::string& nom, const std::string& id) {
    // The whole slot row is copied, then the day's fields are written over it, so fields this code
    // does not know travel with the lesson. `id` stays the slot's own and `creneau` repeats it,
    // linking the lesson to its slot.
    Json o = creneau.is_object() ? creneau : Json::object();
    o["date"] = date;
    o["jour"] = nom;
    o["statut"] = "normal";
    o["creneau"] = id;
    o["changement"] = nullptr;
    o["motif"] = "";
    o["scenario"] = "";
    o["initial"] = Json::object();
    return o;
}

}  // namespace

Json depuis_le_creneau(const Json& creneau, const QDate& jour) {
    return planifie(creneau, json::utf8(jour.toString(Qt::ISODate)), json::utf8(nom_du_jour(jour)),
                    json::utf8(texte(creneau, "id")));
}

// Turns a planned lesson into a cancelled or modified one in place. The full change is kept under
// `changement`, and the planned values under `initial`, where `description` finds them.
void appliquer(Json& o, const Json& changement) {
    o["changement"] = changement;
    o["motif"] = json::utf8(texte(changement, "motif"));
    o["scenario"] = json::utf8(texte(changement, "scenario"));
    // The planned values must be copied before the lines below overwrite them. Taken later,
    // `initial` would equal the new values and `description` would see no difference.
    Json initial = Json::object();
    for (const char* cle :
         {"enseignant", "enseignant_nom", "matiere", "matiere_nom", "heure_debut", "heure_fin", "salle"})
        initial[cle] = valeur(o, cle);
    o["initial"] = std::move(initial);
    if (!valeurs::vide(champ(changement, "_local"))) o["_local"] = true;
    // A cancelled lesson keeps its planned teacher, subject, times and room: whatever else the
    // change holds is not laid over it.
    if (texte(changement, "nature") == ANNULE) {
        o["statut"] = json::utf8(ANNULE);
        return;
    }
    o["statut"] = json::utf8(MODIFIE);
    // The identifier and the name are replaced together. If the change carries no name, the name
    // becomes empty instead of staying that of the planned teacher.
    if (!valeurs::vide(champ(changement, "enseignant"))) {
        o["enseignant"] = changement["enseignant"];
        o["enseignant_nom"] = json::utf8(texte(changement, "enseignant_nom"));
    }
    if (!valeurs::vide(champ(changement, "matiere"))) {
        o["matiere"] = changement["matiere"];
        o["matiere_nom"] = json::utf8(texte(changement, "matiere_nom"));
    }
    // An empty value means "unchanged": a change holding just a room leaves the planned times
    // alone, and no change can clear a room.
    for (const char* cle : {"heure_debut", "heure_fin", "salle"})
        if (!valeurs::vide(champ(changement, cle))) o[cle] = changement[cle];
}

// Builds a lesson from the change itself. Only the class name and the times fall back on the slot;
// subject, teacher and room come from the change alone, so an added lesson without a room does not
// inherit the slot's.
Json ajout(const Json& changement, const Json& creneau_donne) {
    // The static object gives the reference something lasting to point to when the slot is null or
    // not an object.
    static const Json aucun = Json::object();
    const Json& creneau = creneau_donne.is_object() ? creneau_donne : aucun;
    // The changes placed by `occurrences` have a date that reads; the fallback day serves a direct
    // call with a change that has none.
    const QDate jour = jour_de(champ(changement, "date")).value_or(QDate(1, 1, 1));
    auto sinon = [&](const char* cle) -> Json {
        const Json& a = champ(changement, cle);
        if (!valeurs::vide(a)) return a;
        return champ(creneau, cle);
    };
    Json o = Json::object();
    o["id"] = json::utf8(texte(changement, "id"));
    o["date"] = json::utf8(jour.toString(Qt::ISODate));
    o["jour"] = json::utf8(nom_du_jour(jour));
    o["classe"] = valeur(changement, "classe");
    const Json classe_nom = sinon("classe_nom");
    o["classe_nom"] = valeurs::vide(classe_nom) ? Json("") : classe_nom;
    o["heure_debut"] = sinon("heure_debut");
    o["heure_fin"] = sinon("heure_fin");
    o["matiere"] = valeur(changement, "matiere");
    o["matiere_nom"] = valeurs::vide(champ(changement, "matiere_nom")) ? Json("") : changement["matiere_nom"];
    o["enseignant"] = valeur(changement, "enseignant");
    o["enseignant_nom"] = valeurs::vide(champ(changement, "enseignant_nom")) ? Json("") : changement["enseignant_nom"];
    o["salle"] = valeurs::vide(champ(changement, "salle")) ? Json("") : changement["salle"];
    o["statut"] = json::utf8(AJOUTE);
    // The lesson is tied to no slot: if the change named one, that link remains readable only
    // through `changement`.
    o["creneau"] = "";
    o["changement"] = changement;
    o["motif"] = json::utf8(texte(changement, "motif"));
    o["scenario"] = json::utf8(texte(changement, "scenario"));
    o["initial"] = Json::object();
    const Json& local = champ(changement, "_local");
    // Whatever its type in the change, the mark is written as a boolean: a boolean is kept as it
    // is, and any other value counts as true unless it is empty.
    o["_local"] = local.is_boolean() ? local.get<bool>() : !valeurs::vide(local);
    return o;
}

Lignes occurrences(const Lignes& creneaux, const Lignes& changements, const QDate& debut, const QDate& fin,
                   const std::optional<QStringList>& classes, const QString& enseignant, bool avec_annules,
                   const Lignes& tous_les_creneaux) {
    Lignes resultat;
    if (debut > fin) return resultat;
    const Lignes choisis = changements_pour(changements, creneaux, debut, fin, classes, enseignant);
    // The chosen changes by (slot, date); the later one of a pair wins.
    QHash<std::pair<QString, qint64>, std::size_t> index;
    for (std::size_t i = 0; i < choisis.size(); ++i) {
        // The date is keyed by its Julian day number, so that each lookup hashes an integer next
        // to the slot's identifier. Changes naming no slot are left out and wait for the second
        // pass.
        const QString creneau = texte(choisis[i], "creneau");
        if (!creneau.isEmpty()) index.insert({creneau, jour_de(champ(choisis[i], "date"))->toJulianDay()}, i);
    }
    // The slots of each weekday, in list order, with what is read of them once.
    struct Lu {
        // Points into `creneaux`, which must stay untouched while the lists are in use.
        const Json* creneau;
        QString id;
        // The same identifier in UTF-8, converted once per slot instead of once per lesson.
        std::string id8;
        std::optional<QDate> du, au;
        bool change;  // some chosen change names it
    };
    QSet<QString> changes;
    for (auto it = index.cbegin(); it != index.cend(); ++it) changes.insert(it.key().first);
    // One list per day from Monday to Saturday. Positions in `JOURS` index this array and are
    // matched below with `dayOfWeek() - 1`, so its names must stay in weekday order and number no
    // more than six.
    std::vector<Lu> par_jour[6];
    for (const Json& c : creneaux) {
        const Json& jour = champ(c, "jour");
        const int j = jour.is_string() ? static_cast<int>(JOURS.indexOf(json::chaine(jour))) : -1;
        // A slot whose day is not a known name has no list and never unfolds.
        if (j < 0) continue;
        const QString id = texte(c, "id");
        par_jour[j].push_back({&c, id, json::utf8(id), jour_de(champ(c, "valable_du")), jour_de(champ(c, "valable_au")),
                               changes.contains(id)});
    }
    QSet<QString> appliques;
    for (QDate d = debut; d <= fin; d = d.addDays(1)) {
        const int j = d.dayOfWeek() - 1;
        // Sunday gives index 6, beyond the six lists.
        if (j >= 6) continue;
        const std::string date = json::utf8(d.toString(Qt::ISODate)), nom = json::utf8(JOURS[j]);
        for (const Lu& c : par_jour[j]) {
            // The rule of `vaut_le`, on bounds already parsed, so that they are not read again for
            // each day.
            if ((c.du && *c.du > d) || (c.au && d > *c.au)) continue;
            Json o = planifie(*c.creneau, date, nom, c.id8);
            if (c.change) {
                const auto trouve = index.constFind({c.id, d.toJulianDay()});
                if (trouve != index.cend()) {
                    // The change is noted as used before the cancelled lessons are filtered out.
                    // Otherwise a hidden cancellation would look unplaced and be taken up again by
                    // the second pass.
                    appliques.insert(texte(choisis[*trouve], "id"));
                    appliquer(o, choisis[*trouve]);
                }
            }
            if (!avec_annules && texte(o, "statut") == ANNULE) continue;
            resultat.push_back(std::move(o));
        }
    }
    // Every slot by identifier, read only when a change is left to place.
    QHash<QString, const Json*> tous;
    bool tous_lus = false;
    // The second pass takes the changes that met no slot on their day: lessons added, and
    // replacements on slots outside `creneaux`.
    for (const Json& ch : choisis) {
        if (appliques.contains(texte(ch, "id"))) continue;
        if (!tous_lus) {
            // The wider list is used when given, since a leftover change may name a slot that
            // `creneaux` lacks. The loop runs over the caller's list without copying it, so the
            // addresses stored stay valid.
            for (const Json& c : tous_les_creneaux.empty() ? creneaux : tous_les_creneaux)
                tous.insert(texte(c, "id"), &c);
            tous_lus = true;
        }
        const QString creneau = texte(ch, "creneau");
        const auto c = tous.constFind(creneau);
        if (creneau.isEmpty() || texte(ch, "nature") == AJOUTE) {
            // The slot named by the change, when it is found, lends its class name and times.
            // Otherwise the lesson rests on the change alone.
            resultat.push_back(ajout(ch, c == tous.cend() ? Json() : **c));
        } else if (!enseignant.isEmpty() && texte(ch, "enseignant") == enseignant) {
            // The asked teacher takes over a lesson from a slot that was not unfolded above: that
            // slot is laid on the change's day, then changed as usual. When the slot is not found,
            // there is nothing to lay the change on and it is passed over.
            const auto date = jour_de(champ(ch, "date"));
            if (c == tous.cend() || !date) continue;
            Json o = depuis_le_creneau(**c, *date);
            appliquer(o, ch);
            if (!avec_annules && texte(o, "statut") == ANNULE) continue;
            resultat.push_back(std::move(o));
        }
    }
    // The second pass appends after the unfolded lessons, so the dates are in order only once the
    // list is sorted.
    trier(resultat);
    return resultat;
}

// Both ends are included. A month starting on the 1st with 31 days ends 30 days later, and a week
// with `jours_montres` 6 runs from Monday to Saturday. Any mode other than "jour" and "mois" is
// taken as a week.
std::pair<QDate, QDate> bornes(const QString& mode, const QDate& reference, int jours_montres) {
    if (mode == QLatin1String("jour")) return {reference, reference};
    if (mode == QLatin1String("mois")) {
        const QDate premier(reference.year(), reference.month(), 1);
        return {premier, premier.addDays(premier.daysInMonth() - 1)};
    }
    const QDate lundi = lundi_de(reference);
    return {lundi, lundi.addDays(jours_montres - 1)};
}

// Words a lesson's status by comparing it with the `initial` values stored by `appliquer`. A
// planned lesson gives an empty text; a modified one may read "À la place de Maths · en B2 — "
// followed by its reason.
QString description(const Json& o) {
    const QString statut = texte(o, "statut");
    const Json& initial = champ(o, "initial");
    const QString motif = texte(o, "motif");
    const QString suite = motif.isEmpty() ? QString() : QStringLiteral(" — ") + motif;
    const QString scenario = texte(o, "scenario");
    if (statut == ANNULE) return QStringLiteral("Annulé") + suite;
    if (statut == AJOUTE)
        return (scenario == QLatin1String("deplacement") ? QStringLiteral("Déplacé ici")
                                                         : QStringLiteral("Cours ajouté")) +
               suite;
    if (statut != MODIFIE) return {};
    QStringList parts;
    if (scenario == QLatin1String("echange")) parts << QStringLiteral("Échangé");
    // A change of subject hides a change of teacher: when both differ, only the replaced subject
    // is named.
    if (texte(initial, "matiere") != texte(o, "matiere")) {
        const QString nom = texte(initial, "matiere_nom");
        parts << QStringLiteral("À la place de ") + (nom.isEmpty() ? QStringLiteral("le cours prévu") : nom);
    } else if (texte(initial, "enseignant") != texte(o, "enseignant")) {
        const QString nom = texte(initial, "enseignant_nom");
        parts << QStringLiteral("Remplace ") + (nom.isEmpty() ? QStringLiteral("l’enseignant prévu") : nom);
    }
    const QString avant_debut = hhmm(champ(initial, "heure_debut")), avant_fin = hhmm(champ(initial, "heure_fin"));
    // Times are compared once formatted, so "08:00:00" and "08:00" are equal. The text gives the
    // former times, whereas the room part below gives the new room.
    if (avant_debut != hhmm(champ(o, "heure_debut")) || avant_fin != hhmm(champ(o, "heure_fin")))
        parts << QStringLiteral("au lieu de ") + avant_debut + QStringLiteral("–") + avant_fin;
    if (texte(initial, "salle") != texte(o, "salle")) parts << QStringLiteral("en ") + texte(o, "salle");
    return (parts.isEmpty() ? QStringLiteral("Modifié") : parts.join(QStringLiteral(" · "))) + suite;
}

// ---- clashes ----

bool a_lieu(const Json& o) { return texte(o, "statut") != ANNULE; }

Lignes occupations_du_jour(const Lignes& creneaux, const Lignes& changements, const QDate& jour,
                           const std::optional<QString>& sauf_creneau, const QStringList& sauf_changements) {
    // Empty identifiers are not excluded, since a change without an `id` reads as an empty text
    // and would be dropped with them.
    QSet<QString> exclus;
    for (const QString& s : sauf_changements)
        if (!s.isEmpty()) exclus.insert(s);
    Lignes gardes;
    for (const Json& ch : changements)
        if (!exclus.contains(texte(ch, "id"))) gardes.push_back(ch);
    const QString nom = nom_du_jour(jour);
    Lignes du_jour;
    QStringList classes;
    QSet<QString> vues;
    // Collects each class once, in the order first met.
    auto noter = [&](const QString& c) {
        if (!vues.contains(c)) {
            vues.insert(c);
            classes << c;
        }
    };
    for (const Json& c : creneaux) {
        // The class is noted before the slot is filtered by day, so classes with no lesson that
        // day are asked too and their changes, such as an added lesson, are kept.
        noter(texte(c, "classe"));
        // The empty-name test matters on a day without a name, when a slot with no `jour` would
        // otherwise compare equal to it.
        if (texte(c, "jour") != nom || nom.isEmpty() || !champ(c, "jour").is_string()) continue;
        if (sauf_creneau && texte(c, "id") == *sauf_creneau) continue;
        du_jour.push_back(c);
    }
    for (const Json& ch : gardes) noter(texte(ch, "classe"));
    // One day is unfolded without cancelled lessons, which therefore free their class, teacher and
    // room. The full slot list goes along so that a change can find its slot even when that slot
    // falls on another weekday.
    Lignes lecons = occurrences(du_jour, gardes, jour, jour, classes, {}, false, creneaux);
    if (sauf_creneau) std::erase_if(lecons, [&](const Json& o) { return texte(o, "creneau") == *sauf_creneau; });
    return lecons;
}

QString _qui(const Json& o) {
    return QStringLiteral("de ") + hhmm(champ(o, "heure_debut")) + QStringLiteral(" à ") + hhmm(champ(o, "heure_fin"));
}

namespace {

// The caller's name goes first, then the one in the row, then the general wording.
QString nom_ou(const Json& noms, const char* cle, const Json& o, const char* cle_o, const QString& sinon) {
    QString n = texte(noms, cle);
    if (n.isEmpty()) n = texte(o, cle_o);
    return n.isEmpty() ? sinon : n;
}

QString classe_ou_tiret(const Json& o) {
    const QString n = texte(o, "classe_nom");
    return n.isEmpty() ? QStringLiteral("—") : n;
}

// Keeps one message per key, the first one. The list stays in the order in which the clashes were
// found.
void noter(Conflits& conflits, const char* cle, const QString& message) {
    const QString k = QString::fromLatin1(cle);
    for (const auto& [deja, m] : conflits)
        if (deja == k) return;
    conflits.emplace_back(k, message);
}

// Asked before `noter` so that a message is not built for a key that already has one.
bool deja(const Conflits& conflits, const char* cle) {
    const QString k = QString::fromLatin1(cle);
    return std::any_of(conflits.begin(), conflits.end(), [&](const auto& c) { return c.first == k; });
}

}  // namespace

// Reports at most one clash each for the class (under `heure_debut`), the teacher and the room.
// They may come from different lessons, as each keeps the first overlapping one. An empty class,
// teacher or room is not judged.
Conflits juger(const Lignes& occupations, const Json& debut, const Json& fin, const Json& classe,
               const Json& enseignant, const QString& salle, const Json& cours_commun, const Json& noms) {
    // Folded in the same way as `salle_pliee`, as the two are compared below.
    const QString ma_salle = valeurs::sans_blancs(salle).toLower();
    const QString ma_classe = valeurs::texte_ou_vide(classe);
    const QString mon_enseignant = valeurs::texte_ou_vide(enseignant);
    const QString mon_cours = valeurs::texte_ou_vide(cours_commun);
    Conflits c;
    for (const Json& o : occupations) {
        if (!se_chevauchent(debut, fin, champ(o, "heure_debut"), champ(o, "heure_fin"))) continue;
        if (!ma_classe.isEmpty() && texte(o, "classe") == ma_classe && !deja(c, "heure_debut"))
            noter(c, "heure_debut",
                  nom_ou(noms, "classe", o, "classe_nom", QStringLiteral("La classe")) +
                      QStringLiteral(" a déjà cours ") + _qui(o) + QLatin1Char('.'));
        if (!valeurs::vide(enseignant) && texte(o, "enseignant") == mon_enseignant && !deja(c, "enseignant"))
            noter(c, "enseignant",
                  nom_ou(noms, "enseignant", o, "enseignant_nom", QStringLiteral("L’enseignant")) +
                      QStringLiteral(" a déjà cours en ") + classe_ou_tiret(o) + QLatin1Char(' ') + _qui(o) +
                      QLatin1Char('.'));
        // Two classes following the same shared course may sit in one room, so this lifts the room
        // clash. The class and teacher tests do not look at it.
        const bool meme_cours = !mon_cours.isEmpty() && texte(o, "cours_commun") == mon_cours;
        if (!ma_salle.isEmpty() && salle_pliee(o) == ma_salle && texte(o, "classe") != ma_classe && !meme_cours &&
            !deja(c, "salle"))
            noter(c, "salle",
                  QStringLiteral("La salle ") + valeurs::sans_blancs(texte(o, "salle")) +
                      QStringLiteral(" est prise par ") + classe_ou_tiret(o) + QLatin1Char(' ') + _qui(o) +
                      QLatin1Char('.'));
    }
    return c;
}

Conflits conflits(const Lignes& creneaux, const Lignes& changements, const QDate& jour, const Json& debut,
                  const Json& fin, const Json& classe, const Json& enseignant, const QString& salle,
                  const std::optional<QString>& sauf_creneau, const QStringList& sauf_changements,
                  const Json& cours_commun, const Json& noms) {
    return juger(occupations_du_jour(creneaux, changements, jour, sauf_creneau, sauf_changements), debut, fin, classe,
                 enseignant, salle, cours_commun, noms);
}

// Bounds are included, so a slot ending on the day another starts overlaps it. A missing bound is
// replaced by a date far beyond any school calendar, which leaves that side open in the
// comparison.
bool periodes_se_recouvrent(const Json& a, const Json& b) {
    const auto debut = [](const Json& c) {
        return jour_de(champ(c, "valable_du")).value_or(QDate::fromJulianDay(INT32_MIN / 2));
    };
    const auto fin = [](const Json& c) {
        return jour_de(champ(c, "valable_au")).value_or(QDate::fromJulianDay(INT32_MAX / 2));
    };
    return debut(a) <= fin(b) && debut(b) <= fin(a);
}

// Compares the proposed slot with the other weekly slots, giving the same keys as `juger`. Changes
// play no part, so a slot counts even if its lesson is cancelled on some day.
Conflits conflits_de_la_semaine(const Lignes& creneaux, const Json& propose, const std::optional<QString>& sauf_creneau,
                                const Json& noms) {
    const Json& debut = champ(propose, "heure_debut");
    const Json& fin = champ(propose, "heure_fin");
    const QString ma_classe = texte(propose, "classe");
    const QString mon_enseignant = texte(propose, "enseignant");
    const QString ma_salle = salle_pliee(propose);
    const QString mon_cours = texte(propose, "cours_commun");
    Conflits c;
    for (const Json& s : creneaux) {
        if (champ(s, "jour") != champ(propose, "jour")) continue;
        if (sauf_creneau && texte(s, "id") == *sauf_creneau) continue;
        // Slots sharing a weekday and hours do not clash when their validity is disjoint, for
        // example one ending on 31/12 and one starting on 01/01.
        if (!periodes_se_recouvrent(s, propose)) continue;
        if (!se_chevauchent(debut, fin, champ(s, "heure_debut"), champ(s, "heure_fin"))) continue;
        if (!ma_classe.isEmpty() && texte(s, "classe") == ma_classe && !deja(c, "heure_debut"))
            noter(c, "heure_debut",
                  QStringLiteral("Chevauche le cours de ") + hhmm(champ(s, "heure_debut")) + QStringLiteral(" à ") +
                      hhmm(champ(s, "heure_fin")) + QLatin1Char('.'));
        // An overlap within the same class is reported under `heure_debut` alone; the teacher is
        // judged against other classes, unlike in `juger`.
        if (!mon_enseignant.isEmpty() && texte(s, "enseignant") == mon_enseignant && texte(s, "classe") != ma_classe &&
            !deja(c, "enseignant"))
            noter(c, "enseignant",
                  nom_ou(noms, "enseignant", s, "enseignant_nom", QStringLiteral("L’enseignant")) +
                      QStringLiteral(" a déjà cours en ") + classe_ou_tiret(s) + QLatin1Char(' ') + _qui(s) +
                      QLatin1Char('.'));
        const bool meme_cours = !mon_cours.isEmpty() && texte(s, "cours_commun") == mon_cours;
        if (!ma_salle.isEmpty() && salle_pliee(s) == ma_salle && texte(s, "classe") != ma_classe && !meme_cours &&
            !deja(c, "salle"))
            noter(c, "salle",
                  QStringLiteral("La salle ") + valeurs::sans_blancs(texte(s, "salle")) +
                      QStringLiteral(" est prise par ") + classe_ou_tiret(s) + QLatin1Char(' ') + _qui(s) +
                      QLatin1Char('.'));
    }
    return c;
}

}  // namespace occurrences
