/*
 * Builds the day's board of a school. terrain_du_jour takes the day and its slots from
 * _creneaux_du_jour, groups that day's records by teacher and class, and has _seance_du_creneau
 * choose a record for each slot. _ligne then joins the two, with _position measuring the place and
 * _etat naming the state, and _bilan counts the finished rows. The readers answer none for what
 * they cannot read, and the later steps branch on that none. Records are handled as pointers into
 * the caller's rows, which must stay unchanged during the work.
 */
#include "regles/terrain/terrain.h"

#include "socle/jour_de_l_ecole.h"
#include "socle/valeurs.h"

#include <algorithm>
#include <cmath>

namespace terrain {

// _etat returns these codes as literals, and the labels, tones and summary find them by comparing
// text. A code changed on one side only would lose its label and tone and be counted in the total
// alone.
const std::vector<Etat> ETATS = {
    {QStringLiteral("en_classe"), QStringLiteral("En classe"), QStringLiteral("ok")},
    {QStringLiteral("hors_zone"), QStringLiteral("Pointé hors de l'enceinte"), QStringLiteral("erreur")},
    {QStringLiteral("sans_position"), QStringLiteral("Pointé, sans position"), QStringLiteral("alerte")},
    {QStringLiteral("sans_pointage"), QStringLiteral("Pas de pointage"), QStringLiteral("erreur")},
    {QStringLiteral("a_venir"), QStringLiteral("À venir"), QStringLiteral("neutre")},
    {QStringLiteral("fait"), QStringLiteral("Cours fait"), QStringLiteral("ok")},
    {QStringLiteral("non_pointe"), QStringLiteral("Cours non pointé"), QStringLiteral("alerte")},
};

namespace {

QString texte(const Json& o, std::string_view cle) { return valeurs::texte_ou_vide(o, cle); }

// The pointer leads into ETATS itself; it is null for an unknown code, which libelle and ton turn
// into empty text.
const Etat* etat_de(const QString& code) {
    for (const Etat& e : ETATS)
        if (e.code == code) return &e;
    return nullptr;
}

QString hm(const QTime& t) { return t.toString(QStringLiteral("HH:mm")); }

}  // namespace

QString Creneau::libelle() const {
    const Etat* e = etat_de(etat);
    return e ? e->libelle : QString();
}

QString Creneau::ton() const {
    const Etat* e = etat_de(etat);
    return e ? e->ton : QString();
}

// ---- readers ----

std::optional<QTime> _heure(const Json& v) {
    if (valeurs::vide(v)) return std::nullopt;
    // Putting a fixed date in front lets the timestamp parser read a bare hour; the date is then
    // thrown away.
    const std::string t = json::utf8(valeurs::texte(v));
    // "HH:MM", "HH:MM:SS" or "HH:MM:SS.ffffff", the hour on two digits.
    const auto h = valeurs::horodatage("0001-01-01T" + t);
    // An hour with an offset is refused, because only a plain clock time can be set against the
    // board's day.
    if (!h || h->decalage) return std::nullopt;
    // QTime stops at milliseconds, so the microseconds are cut: 999999 becomes 999.
    return QTime(h->heure, h->minute, h->seconde, h->microseconde / 1000);
}

std::optional<QDateTime> _instant(const Json& v, const QString& fuseau) {
    if (valeurs::vide(v)) return std::nullopt;
    const std::string t = json::utf8(valeurs::texte(v));
    if (const auto h = valeurs::horodatage(t)) {
        // An instant with an offset is read on the school's clock when its zone is given.
        if (h->decalage && !fuseau.isEmpty())
            return jour_de_l_ecole::heure_de(h->secondes_unix() * 1000 + h->microseconde / 1000, fuseau);
        return h->local();
    }
    // A date without an hour is taken as midnight at its start.
    if (const auto d = valeurs::date_iso(t)) return QDateTime(*d, QTime(0, 0));
    return std::nullopt;
}

std::optional<double> _flottant(const Json& v) {
    if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) return std::nullopt;
    const auto x = valeurs::reel(v);
    // NaN and infinities are dropped here, so the position and distance steps receive finite
    // coordinates only.
    if (!x || !std::isfinite(*x)) return std::nullopt;
    return x;
}

// ---- the board ----

std::pair<Lignes, QDate> _creneaux_du_jour(const Lignes& creneaux, const QDate& aujourdhui) {
    // A slot counts only with a teacher and two readable hours. The filter runs once for all the
    // days tried, and holds pointers so that only the slots of a matching day are copied.
    std::vector<const Json*> valides;
    for (const Json& c : creneaux)
        if (!valeurs::vide(valeurs::champ(c, "enseignant")) && _heure(valeurs::champ(c, "heure_debut")) &&
            _heure(valeurs::champ(c, "heure_fin")))
            valides.push_back(&c);
    // Steps 0 to 6 cover each weekday once, today first. If the only slots are on Monday and today
    // is Sunday, the last step finds them.
    for (int recul = 0; recul <= RECUL_MAX_JOURS; ++recul) {
        const QDate jour = aujourdhui.addDays(-recul);
        // dayOfWeek is 1 for Monday, hence the - 1. It is 0 for an invalid date, so `aujourdhui`
        // must be valid.
        const std::string nom = json::utf8(JOURS[jour.dayOfWeek() - 1]);
        Lignes du_jour;
        for (const Json* c : valides) {
            const Json& j = valeurs::champ(*c, "jour");
            if (j.is_string() && j.get_ref<const std::string&>() == nom) du_jour.push_back(*c);
        }
        if (du_jour.empty()) continue;
        // Slots go by starting hour, then by class name; the stable sort leaves full ties in the
        // order of the rows.
        std::stable_sort(du_jour.begin(), du_jour.end(), [](const Json& a, const Json& b) {
            if (const int c =
                    valeurs::comparer(valeurs::texte_de(a, "heure_debut"), valeurs::texte_de(b, "heure_debut"));
                c != 0)
                return c < 0;
            return valeurs::comparer(texte(a, "classe_nom"), texte(b, "classe_nom")) < 0;
        });
        return {du_jour, jour};
    }
    // No usable slot on any of the days: the board is empty and keeps today's date.
    return {{}, aujourdhui};
}

const Json* _seance_du_creneau(const Json& creneau, const ParCouple& par_couple, const QDate& jour,
                               const QString& fuseau) {
    // The key must be built just as terrain_du_jour builds it, teacher first and then class, both
    // read by texte.
    const auto groupe = par_couple.constFind({texte(creneau, "enseignant"), texte(creneau, "classe")});
    if (groupe == par_couple.cend()) return nullptr;
    const auto debut_h = _heure(valeurs::champ(creneau, "heure_debut"));
    const auto fin_h = _heure(valeurs::champ(creneau, "heure_fin"));
    if (!debut_h || !fin_h) return nullptr;
    const QDateTime debut(jour, *debut_h), fin(jour, *fin_h);
    // For a slot from 08:00 to 10:00, records opened from 07:30 are accepted, and 10:00 itself is
    // already too late.
    const QDateTime ouverture_au_plus_tot = debut.addSecs(-60LL * AVANCE_TOLEREE);
    const Json* retenue = nullptr;
    qint64 ecart_retenu = 0;
    for (const Json* s : *groupe) {
        const auto ouverte = _instant(valeurs::champ(*s, "heure_debut"), fuseau);
        if (!ouverte || *ouverte < ouverture_au_plus_tot || *ouverte >= fin) continue;
        const qint64 ecart = std::llabs(ouverte->msecsTo(debut));
        // Early and late count alike, and the strict comparison keeps the first of equals: for
        // 08:00, records at 07:50 and 08:10 tie and the one listed first stays.
        if (!retenue || ecart < ecart_retenu) {
            retenue = s;
            ecart_retenu = ecart;
        }
    }
    return retenue;
}

PositionRetenue _position(const Json& seance, const std::optional<geo::Enceinte>& enceinte) {
    PositionRetenue r;
    const auto lat_fin = _flottant(valeurs::champ(seance, "latitude_fin"));
    const auto lon_fin = _flottant(valeurs::champ(seance, "longitude_fin"));
    const auto lat_debut = _flottant(valeurs::champ(seance, "latitude_debut"));
    const auto lon_debut = _flottant(valeurs::champ(seance, "longitude_debut"));
    // The closing position wins over the opening one, and needs both coordinates to do so. Its
    // distance is computed here, whereas the opening position takes the distance stored in the
    // row.
    if (lat_fin && lon_fin) {
        r.position = Position{*lat_fin, *lon_fin};
        if (enceinte) r.distance = geo::distance_m(enceinte->lat, enceinte->lon, *lat_fin, *lon_fin);
    } else if (lat_debut && lon_debut) {
        r.position = Position{*lat_debut, *lon_debut};
        if (enceinte) {
            const Json& stockee = valeurs::champ(seance, "distance_ecole_m");
            // A null or empty stored distance stays unknown instead of being read as a number.
            if (!stockee.is_null() && !(stockee.is_string() && stockee.get_ref<const std::string&>().empty()))
                r.distance = valeurs::entier(stockee);
        }
    } else {
        return r;
    }
    // Three answers are possible. Without a position or an enclosure it stays none; with both, it
    // is true up to and including the radius, and false beyond it or when the distance is unknown.
    if (enceinte) r.dans_l_enceinte = r.distance && *r.distance <= enceinte->rayon_m;
    return r;
}

QString _etat(const QString& moment, const std::optional<Pointage>& pointage) {
    if (!pointage) {
        // Without a record the state depends on the hour alone: a_venir before the slot,
        // sans_pointage during it, non_pointe after it.
        if (moment == QLatin1String("a_venir")) return QStringLiteral("a_venir");
        if (moment == QLatin1String("en_cours")) return QStringLiteral("sans_pointage");
        return QStringLiteral("non_pointe");
    }
    // The first test asks whether the place could be judged, the second what the judgement was.
    // Both come before the hour, so a finished lesson recorded outside stays hors_zone and does
    // not become fait.
    if (!pointage->dans_l_enceinte) return QStringLiteral("sans_position");
    if (!*pointage->dans_l_enceinte) return QStringLiteral("hors_zone");
    // A closed record is fait even while its slot is still running.
    if (moment == QLatin1String("passe") || !pointage->fin.isEmpty()) return QStringLiteral("fait");
    return QStringLiteral("en_classe");
}

Creneau _ligne(const Json& creneau, const Json* seance, const std::optional<geo::Enceinte>& enceinte,
               const QDateTime& maintenant, const QString& fuseau) {
    // The midnight fallback serves direct calls; slots that come through _creneaux_du_jour have
    // readable hours.
    const QTime debut = _heure(valeurs::champ(creneau, "heure_debut")).value_or(QTime(0, 0));
    const QTime fin = _heure(valeurs::champ(creneau, "heure_fin")).value_or(QTime(0, 0));
    const QTime heure = maintenant.time();
    Creneau c;
    c.identifiant = texte(creneau, "id");
    c.enseignant = texte(creneau, "enseignant_nom");
    c.classe = texte(creneau, "classe_nom");
    c.matiere = texte(creneau, "matiere_nom");
    c.salle = texte(creneau, "salle");
    c.debut = hm(debut);
    c.fin = hm(fin);
    // The start belongs to the slot and the end does not: from 08:00 to 10:00, it is en_cours at
    // 08:00 and passe at 10:00.
    c.moment = heure < debut ? QStringLiteral("a_venir")
               : heure < fin ? QStringLiteral("en_cours")
                             : QStringLiteral("passe");
    if (seance) {
        Pointage p;
        p.identifiant = texte(*seance, "id");
        if (const auto o = _instant(valeurs::champ(*seance, "heure_debut"), fuseau)) p.debut = hm(o->time());
        // An end that is absent or unreadable leaves `fin` empty, which _etat takes as a record
        // still open.
        if (const auto f = _instant(valeurs::champ(*seance, "heure_fin"), fuseau)) p.fin = hm(f->time());
        const PositionRetenue r = _position(*seance, enceinte);
        p.position = r.position;
        p.distance = r.distance;
        p.dans_l_enceinte = r.dans_l_enceinte;
        c.pointage = p;
    }
    // Computed last because it reads the moment and the record set above.
    c.etat = _etat(c.moment, c.pointage);
    return c;
}

std::vector<std::pair<QString, long long>> _bilan(const std::vector<Creneau>& lignes) {
    std::vector<std::pair<QString, long long>> bilan;
    // Going through ETATS rather than the rows fixes the order and gives a state without rows its
    // 0.
    for (const Etat& e : ETATS)
        bilan.emplace_back(
            e.code, std::count_if(lignes.begin(), lignes.end(), [&](const Creneau& c) { return c.etat == e.code; }));
    bilan.emplace_back(QStringLiteral("total"), static_cast<long long>(lignes.size()));
    return bilan;
}

Terrain terrain_du_jour(const Json& ecole, const Lignes& creneaux, const Lignes& seances,
                        std::optional<QDateTime> maintenant_donne, const QString& fuseau) {
    QDateTime maintenant = maintenant_donne   ? *maintenant_donne
                           : fuseau.isEmpty() ? jour_de_l_ecole::maintenant()
                                              : jour_de_l_ecole::maintenant(fuseau);
    Terrain t;
    t.enceinte = geo::enceinte_de(ecole);
    const auto [du_jour, jour] = _creneaux_du_jour(creneaux, maintenant.date());
    t.aujourdhui = jour == maintenant.date();
    // On an earlier day the clock is set to its last minute, so slots that ended by then read as
    // passe. The hour shown on the board becomes 23:59 as well.
    if (!t.aujourdhui) maintenant = QDateTime(jour, QTime(23, 59));
    t.jour = JOURS[jour.dayOfWeek() - 1];
    t.date = jour;
    const QString iso = jour.toString(Qt::ISODate);
    ParCouple par_couple;
    // Only records whose `date` text equals the board's day in ISO form are grouped, so a record
    // of another day cannot answer a slot.
    for (const Json& s : seances)
        if (valeurs::texte_de(s, "date") == iso) par_couple[{texte(s, "enseignant"), texte(s, "classe")}].push_back(&s);
    for (const Json& c : du_jour)
        t.creneaux.push_back(
            _ligne(c, _seance_du_creneau(c, par_couple, jour, fuseau), t.enceinte, maintenant, fuseau));
    t.heure = hm(maintenant.time());
    t.bilan = _bilan(t.creneaux);
    return t;
}

}  // namespace terrain
