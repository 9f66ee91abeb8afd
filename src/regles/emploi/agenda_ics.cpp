/*
 * Lessons and holiday rows become one sorted list of events, which is then written out as calendar
 * text. Events keep the school's wall-clock times; the writer asks the offset function about the
 * start of each timed event before it writes any, because the set of offsets found decides how all
 * times are expressed. Free text is escaped and raw values lose their line breaks, and folding
 * comes last, on complete lines.
 */
#include "regles/emploi/agenda_ics.h"

#include "regles/emploi/conges.h"
#include "regles/emploi/occurrences.h"
#include "socle/horloge.h"
#include "socle/valeurs.h"

#include <QSet>
#include <QTimeZone>

#include <algorithm>

namespace agenda_ics {

namespace {

QString texte(const Json& o, std::string_view cle) { return valeurs::texte_ou_vide(o, cle); }

// A value the file writes as it is: a line break in it would add lines of its own.
QString sans_saut(QString t) {
    t.remove(QLatin1Char('\r'));
    t.remove(QLatin1Char('\n'));
    return t;
}

// Carries no zone mark: the caller adds "Z" when the time is in UTC.
QString horodatage(const QDateTime& d) { return d.toString(QStringLiteral("yyyyMMdd'T'HHmmss")); }

// A plain date gives the beginning of a date-time key, so "2025-03-10" sorts before "2025-03-10
// 08:00:00" and a holiday comes ahead of that day's lessons.
QString cle_de_tri(const Moment& m) {
    if (const auto* d = std::get_if<QDate>(&m)) return d->toString(Qt::ISODate);
    return std::get<QDateTime>(m).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Rounds down on both sides of zero: 90 seconds give 1, and -90 give -2 where plain division would
// give -1.
int plancher_minutes(int secondes) { return secondes >= 0 ? secondes / 60 : -((-secondes + 59) / 60); }

}  // namespace

// Changing these forms would break the match with the events of the subscription. The day sets
// apart the weekly lessons of one slot: slot "12" on 2025-03-10 gives "cours-12-20250310".
QString _uid(const Json& cours) {
    const QString jour = texte(cours, "date").remove(QLatin1Char('-'));
    const QString creneau = texte(cours, "creneau");
    if (!creneau.isEmpty()) return QStringLiteral("cours-") + creneau + QLatin1Char('-') + jour;
    const Json& changement = valeurs::champ(cours, "changement");
    // The change may be a whole object or its bare identifier. Without either, the lesson's own id
    // serves, then the day.
    QString id = changement.is_object() ? texte(changement, "id") : valeurs::texte_ou_vide(changement);
    if (id.isEmpty()) id = texte(cours, "id");
    if (id.isEmpty()) id = jour;
    return QStringLiteral("ajout-") + id;
}

std::vector<Evenement> evenements(const std::vector<Json>& cours, const std::vector<Json>& conges, int* impossibles) {
    std::vector<Evenement> liste;
    // Reset even when there are no lessons, so the caller does not read an earlier count.
    if (impossibles) *impossibles = 0;
    for (const Json& c : cours) {
        const auto jour = occurrences::jour_de(valeurs::champ(c, "date"));
        const auto debut = occurrences::heure_de(valeurs::champ(c, "heure_debut"));
        const auto fin = occurrences::heure_de(valeurs::champ(c, "heure_fin"));
        // Cancelled lessons and those without a readable day, start or end are dropped without
        // being counted as impossible.
        if (texte(c, "statut") == occurrences::ANNULE || !jour || !debut || !fin) continue;
        // A day a holiday closes has no lesson.
        if (!conges::conge_du(conges, *jour).isEmpty()) continue;
        // Tested after the holidays, so a reversed lesson on a closed day is not counted. Equal
        // start and end times pass.
        if (*fin < *debut) {
            if (impossibles) ++*impossibles;
            continue;
        }
        QString matiere = texte(c, "matiere_nom");
        if (matiere.isEmpty()) matiere = QStringLiteral("Cours");
        const QString classe = texte(c, "classe_nom");
        // Joined below with plain line breaks, which echapper later turns into the two characters
        // the format expects.
        QStringList lignes;
        if (!classe.isEmpty()) lignes << QStringLiteral("Classe : ") + classe;
        if (const QString e = texte(c, "enseignant_nom"); !e.isEmpty()) lignes << QStringLiteral("Enseignant : ") + e;
        if (const QString d = occurrences::description(c); !d.isEmpty()) lignes << d;
        liste.push_back(Evenement{_uid(c), classe.isEmpty() ? matiere : matiere + QStringLiteral(" — ") + classe,
                                  QDateTime(*jour, *debut), QDateTime(*jour, *fin), texte(c, "salle"),
                                  lignes.join(QLatin1Char('\n'))});
    }
    // A holiday each school holds a row of (the same name, the same days) is one event.
    QSet<QString> vus;
    for (const Json& c : conges) {
        const auto premier = occurrences::jour_de(valeurs::champ(c, "date_debut"));
        const auto dernier = occurrences::jour_de(valeurs::champ(c, "date_fin"));
        if (!premier || !dernier) continue;
        QString nom = texte(c, "nom");
        if (nom.isEmpty()) nom = QStringLiteral("Congé");
        // The identifier stays out of the key, since it differs between the rows of several
        // schools; the first row kept gives the event its own.
        const QString cle = nom + QLatin1Char('\n') + premier->toString(Qt::ISODate) + QLatin1Char('\n') +
                            dernier->toString(Qt::ISODate);
        if (vus.contains(cle)) continue;
        vus.insert(cle);
        // The end of an all-day event is exclusive: a holiday from 2025-12-22 to 2025-12-26 ends
        // on 2025-12-27.
        liste.push_back(Evenement{QStringLiteral("conge-") + texte(c, "id") + QStringLiteral("-f"), nom, *premier,
                                  dernier->addDays(1), QString(), QString()});
    }
    std::stable_sort(liste.begin(), liste.end(), [](const Evenement& a, const Evenement& b) {
        if (const int c = valeurs::comparer(cle_de_tri(a.debut), cle_de_tri(b.debut)); c != 0) return c < 0;
        return valeurs::comparer(a.titre, b.titre) < 0;
    });
    return liste;
}

// "5e B / Maths" on 2025-03-10 gives "agenda-5e-B---Maths-2025-03-10.ics": each replaced character
// leaves its own dash, and only the dashes at the ends are trimmed.
QString nom_de_fichier(const QString& titre, const QDate& reference) {
    QString t;
    // Read by whole code points, so that a letter stored as a surrogate pair is tested and kept in
    // one piece.
    for (char32_t c : titre.toUcs4()) {
        const bool garde = QChar::isLetterOrNumber(c) || c == U'-' || c == U'_';
        t += garde ? QString::fromUcs4(&c, 1) : QStringLiteral("-");
    }
    while (t.startsWith(QLatin1Char('-'))) t.remove(0, 1);
    while (t.endsWith(QLatin1Char('-'))) t.chop(1);
    // Reached when the title is empty or holds nothing but replaced characters and dashes.
    if (t.isEmpty()) t = QStringLiteral("emploi-du-temps");
    return QStringLiteral("agenda-") + t + QLatin1Char('-') + reference.toString(Qt::ISODate) + QStringLiteral(".ics");
}

QString echapper(const QString& texte) {
    QString t = texte;
    // Backslashes go first; later, this would double the ones added before semicolons, commas and
    // line breaks.
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char(';'), QStringLiteral("\\;"));
    t.replace(QLatin1Char(','), QStringLiteral("\\,"));
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    // A carriage return on its own is dropped, not turned into a line break.
    t.remove(QLatin1Char('\r'));
    return t;
}

QString plier(const QString& ligne) {
    if (ligne.toUtf8().size() <= 75) return ligne;
    QStringList morceaux;
    QString courant;
    // The limit is in UTF-8 octets. Continuations get 74 because the blank that begins them counts
    // too: 160 ASCII letters split into 75, 74 and 11.
    int octets = 0, limite = 75;
    for (char32_t c : ligne.toUcs4()) {
        // The UTF-8 length of the code point; counting whole characters keeps a fold from cutting
        // one in two.
        const int n = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (octets + n > limite && !courant.isEmpty()) {
            morceaux << courant;
            courant.clear();
            octets = 0;
            limite = 74;
        }
        courant += QString::fromUcs4(&c, 1);
        octets += n;
    }
    if (!courant.isEmpty()) morceaux << courant;
    return morceaux.join(QStringLiteral("\r\n "));
}

QString _decalage(int minutes) {
    // The sign is set apart so that hours and minutes are both computed from a positive number:
    // -210 gives "-0330", 330 gives "+0530".
    const int a = std::abs(minutes);
    return QString(minutes < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1%2").arg(a / 60, 2, 10, QLatin1Char('0')).arg(a % 60, 2, 10, QLatin1Char('0'));
}

Decalage decalage_qt(const QString& tzid) {
    QByteArray ascii;
    for (QChar c : tzid)
        if (c.unicode() < 0x80) ascii += static_cast<char>(c.unicode());
    QTimeZone zone(ascii);
    if (!zone.isValid()) zone = QTimeZone::systemTimeZone();
    // The zone is captured by value, as the returned function outlives this call.
    return [zone](const QDateTime& mur) {
        // Only the date, hour and minute are taken from the argument; they are read as a time in
        // this zone, whatever zone the argument carries.
        const QDateTime d(mur.date(), QTime(mur.time().hour(), mur.time().minute()), zone);
        return plancher_minutes(zone.offsetFromUtc(d));
    };
}

QString calendrier(const std::vector<Evenement>& lignes, const QString& nom, const QString& tzid_brut,
                   const Decalage& decalage_du, const QString& domaine_brut, std::optional<QDateTime> maintenant) {
    const QString tzid = sans_saut(tzid_brut), domaine = sans_saut(domaine_brut);
    // Passing `maintenant` makes the stamp, and so the text, repeatable.
    const QDateTime instant = maintenant ? *maintenant : horloge::systeme().maintenant();
    const QString tampon = horodatage(instant.toUTC()) + QLatin1Char('Z');

    std::vector<int> decalages;
    auto noter = [&](int d) {
        if (std::find(decalages.begin(), decalages.end(), d) == decalages.end()) decalages.push_back(d);
    };
    bool minute = false;
    for (const Evenement& e : lignes)
        if (const auto* d = std::get_if<QDateTime>(&e.debut)) {
            noter(decalage_du(*d));
            minute = true;
        }
    // Without a timed event, the offset of the present moment is noted, so the list is not empty
    // when its first element is read below.
    if (!minute) noter(decalage_du(QDateTime(instant.date(), instant.time())));
    // One offset allows a single fixed zone block. Lessons at both +60 and +120, as around a clock
    // change, make every timed event go out in UTC.
    const bool fixe = decalages.size() == 1;

    QStringList l = {QStringLiteral("BEGIN:VCALENDAR"),
                     QStringLiteral("VERSION:2.0"),
                     QStringLiteral("PRODID:-//Mirevo Ostrane//Poste//FR"),
                     QStringLiteral("CALSCALE:GREGORIAN"),
                     QStringLiteral("METHOD:PUBLISH"),
                     QStringLiteral("X-WR-CALNAME:") + echapper(nom)};
    if (fixe) {
        const QString d = _decalage(decalages.front());
        l << QStringLiteral("BEGIN:VTIMEZONE") << QStringLiteral("TZID:") + tzid << QStringLiteral("BEGIN:STANDARD")
          << QStringLiteral("DTSTART:19700101T000000") << QStringLiteral("TZOFFSETFROM:") + d
          << QStringLiteral("TZOFFSETTO:") + d << QStringLiteral("END:STANDARD") << QStringLiteral("END:VTIMEZONE");
    }
    auto en_utc = [&](const QDateTime& mur) {
        // The wall-clock digits are labelled UTC, then moved back by the offset: 08:00 at +60
        // becomes 07:00Z.
        const QDateTime utc(mur.date(), mur.time(), Qt::UTC);
        return horodatage(utc.addSecs(-60LL * decalage_du(mur))) + QLatin1Char('Z');
    };
    for (const Evenement& e : lignes) {
        // An identifier is not escaped, only stripped of line breaks.
        l << QStringLiteral("BEGIN:VEVENT") << QStringLiteral("UID:") + sans_saut(e.uid) + QLatin1Char('@') + domaine
          << QStringLiteral("DTSTAMP:") + tampon;
        if (const auto* debut = std::get_if<QDateTime>(&e.debut)) {
            const auto* f = std::get_if<QDateTime>(&e.fin);
            // A timed event whose end is a plain date stops at midnight, as that day begins.
            const QDateTime fin = f ? *f : QDateTime(std::get<QDate>(e.fin), QTime(0, 0));
            if (fixe) {
                l << QStringLiteral("DTSTART;TZID=") + tzid + QLatin1Char(':') + horodatage(*debut)
                  << QStringLiteral("DTEND;TZID=") + tzid + QLatin1Char(':') + horodatage(fin);
            } else {
                l << QStringLiteral("DTSTART:") + en_utc(*debut) << QStringLiteral("DTEND:") + en_utc(fin);
            }
        } else {
            const QDate premier = std::get<QDate>(e.debut);
            const auto* f = std::get_if<QDate>(&e.fin);
            const QDate fin = f ? *f : std::get<QDateTime>(e.fin).date();
            // Marked transparent so that a holiday does not show its days as busy.
            l << QStringLiteral("DTSTART;VALUE=DATE:") + premier.toString(QStringLiteral("yyyyMMdd"))
              << QStringLiteral("DTEND;VALUE=DATE:") + fin.toString(QStringLiteral("yyyyMMdd"))
              << QStringLiteral("TRANSP:TRANSPARENT");
        }
        l << QStringLiteral("SUMMARY:") + echapper(e.titre);
        if (!e.lieu.isEmpty()) l << QStringLiteral("LOCATION:") + echapper(e.lieu);
        if (!e.description.isEmpty()) l << QStringLiteral("DESCRIPTION:") + echapper(e.description);
        l << QStringLiteral("END:VEVENT");
    }
    l << QStringLiteral("END:VCALENDAR");
    QString texte;
    // Folding follows escaping because the added backslashes count in the length, as does the
    // property name.
    for (const QString& ligne : l) texte += plier(ligne) + QStringLiteral("\r\n");
    return texte;
}

}  // namespace agenda_ics
