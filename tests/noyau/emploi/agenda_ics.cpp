// CTest label: emploi_regles_suite
#include "regles/emploi/agenda_ics.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include "soutien/impression.h"
#include "soutien/lignes.h"

using soutien::ligne;
using soutien::lignes;

using agenda_ics::Evenement;

namespace {

// Fixed time stamp passed to each calendar, so that DTSTAMP can be compared with a known text:
// 07:30 UTC must come out as 20250910T073000Z.
const QDateTime MAINTENANT(QDate(2025, 9, 10), QTime(7, 30), Qt::UTC);

// Offsets of a zone that must be in the system's zone database: a missing one fails the test
// instead of passing on this computer's own zone.
agenda_ics::Decalage zone(const char* tzid) {
    // EXPECT does not stop the test: the offsets are still returned and the later checks run, but
    // the test is already marked as failed.
    EXPECT_TRUE(QTimeZone(tzid).isValid()) << tzid << " inconnu : installer tzdata";
    return agenda_ics::decalage_qt(QString::fromLatin1(tzid));
}

// Cuts a calendar into its lines without unfolding them: a folded line stays as several entries,
// the later ones starting with a space.
QStringList lignes_de(const QString& fichier) {
    EXPECT_TRUE(fichier.endsWith(QStringLiteral("\r\n")));
    QStringList l = fichier.split(QStringLiteral("\r\n"));
    // The text ends with a line break, so the split leaves an empty last entry: "A\r\nB\r\n" gives
    // A, B and "". Without this removal the full comparison of the empty calendar would fail.
    l.removeLast();
    return l;
}

Evenement cours(const char* uid, QDate jour, QTime debut, QTime fin, const char* titre = "Maths — 6e A") {
    // The moments carry no zone: only their date and wall-clock time count here, and the zone
    // comes from the name and offsets given to calendrier. The description is left empty on
    // purpose for the check that no DESCRIPTION is written.
    return Evenement{QString::fromUtf8(uid), QString::fromUtf8(titre), QDateTime(jour, debut),
                     QDateTime(jour, fin),   QStringLiteral("B12"),    QString()};
}

}  // namespace

TEST(AgendaIcs, FichiersDeReference) {
    // With no event the calendar is still complete, zone block included. Bamako is at UTC all
    // year, hence +0000.
    const QString vide =
        agenda_ics::calendrier({}, QStringLiteral("Emploi du temps · 6e A"), QStringLiteral("Africa/Bamako"),
                               zone("Africa/Bamako"), "poste", MAINTENANT);
    // The whole list is compared, so a header line that is missing, added or moved fails here. The
    // later cases only look for single lines.
    EXPECT_EQ(
        lignes_de(vide),
        (QStringList{"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Mirevo Ostrane//Poste//FR", "CALSCALE:GREGORIAN",
                     "METHOD:PUBLISH", "X-WR-CALNAME:Emploi du temps · 6e A", "BEGIN:VTIMEZONE", "TZID:Africa/Bamako",
                     "BEGIN:STANDARD", "DTSTART:19700101T000000", "TZOFFSETFROM:+0000", "TZOFFSETTO:+0000",
                     "END:STANDARD", "END:VTIMEZONE", "END:VCALENDAR"}));

    // A summer week of Paris: one offset, the block at +0200 and wall-clock times with TZID.
    const std::vector<Evenement> ete = {cours("cours-12-20250915", QDate(2025, 9, 15), QTime(8, 0), QTime(9, 0)),
                                        cours("cours-13-20250916", QDate(2025, 9, 16), QTime(10, 0), QTime(11, 30))};
    const QStringList paris = lignes_de(agenda_ics::calendrier(
        ete, QStringLiteral("EDT"), QStringLiteral("Europe/Paris"), zone("Europe/Paris"), "poste", MAINTENANT));
    // The block states one constant offset and no change of clocks, so FROM and TO are equal:
    // Paris is two hours ahead in September, 120 minutes, written +0200.
    EXPECT_TRUE(paris.contains(QStringLiteral("TZOFFSETFROM:+0200")));
    EXPECT_TRUE(paris.contains(QStringLiteral("TZOFFSETTO:+0200")));
    EXPECT_TRUE(paris.contains(QStringLiteral("DTSTART;TZID=Europe/Paris:20250915T080000")));
    EXPECT_TRUE(paris.contains(QStringLiteral("DTEND;TZID=Europe/Paris:20250916T113000")));
    // The identifier is the event's uid, an @ and the domain argument. It must stay the same
    // between two exports for a calendar program to recognise the event.
    EXPECT_TRUE(paris.contains(QStringLiteral("UID:cours-12-20250915@poste")));
    EXPECT_TRUE(paris.contains(QStringLiteral("DTSTAMP:20250910T073000Z")));
    EXPECT_TRUE(paris.contains(QStringLiteral("LOCATION:B12")));
    // contains() on a list only finds a whole line equal to the text. Joining the lines first
    // makes this a search inside them, so a DESCRIPTION with any value would be found.
    EXPECT_FALSE(paris.join(QLatin1Char('\n')).contains(QStringLiteral("DESCRIPTION")));

    // Across the October change: no block, each moment in UTC with its own offset.
    const std::vector<Evenement> mois = {cours("a", QDate(2025, 10, 24), QTime(8, 0), QTime(9, 0)),
                                         cours("b", QDate(2025, 10, 27), QTime(8, 0), QTime(9, 0))};
    const QStringList changement = lignes_de(agenda_ics::calendrier(
        mois, QStringLiteral("EDT"), QStringLiteral("Europe/Paris"), zone("Europe/Paris"), "poste", MAINTENANT));
    EXPECT_FALSE(changement.contains(QStringLiteral("BEGIN:VTIMEZONE")));
    // Clocks go back on Sunday 26 October 2025. On the 24th, 08:00 is at +2 and becomes 06:00Z; on
    // the 27th the same 08:00 is at +1 and becomes 07:00Z. A single offset for both would shift
    // one of them by an hour.
    EXPECT_TRUE(changement.contains(QStringLiteral("DTSTART:20251024T060000Z")));
    EXPECT_TRUE(changement.contains(QStringLiteral("DTEND:20251024T070000Z")));
    EXPECT_TRUE(changement.contains(QStringLiteral("DTSTART:20251027T070000Z")));

    // Holidays: all-day events, the day after the last one, transparent, no zone on them.
    const std::vector<Evenement> conges = {Evenement{QStringLiteral("conge-4-f"),
                                                     QStringLiteral("Congés de février"),
                                                     QDate(2026, 2, 16),
                                                     QDate(2026, 2, 21),
                                                     {},
                                                     {}}};
    const QStringList c = lignes_de(agenda_ics::calendrier(
        conges, QStringLiteral("EDT"), QStringLiteral("Africa/Bamako"), zone("Africa/Bamako"), "poste", MAINTENANT));
    // The zone block is written even though no event of this calendar refers to it.
    EXPECT_TRUE(c.contains(QStringLiteral("BEGIN:VTIMEZONE")));
    EXPECT_TRUE(c.contains(QStringLiteral("DTSTART;VALUE=DATE:20260216")));
    // The end date of an all-day event is exclusive in iCalendar: the holiday covers the 16th to
    // the 20th. The event already holds the 21st, which is written as it stands.
    EXPECT_TRUE(c.contains(QStringLiteral("DTEND;VALUE=DATE:20260221")));
    EXPECT_TRUE(c.contains(QStringLiteral("TRANSP:TRANSPARENT")));
    // The equals sign matters: it finds the parameter form on a date line, while the block's own
    // "TZID:Africa/Bamako" has a colon and is allowed.
    EXPECT_FALSE(c.join(QLatin1Char('\n')).contains(QStringLiteral("TZID=")));
    // The same records and time stamp give the same text.
    EXPECT_EQ(agenda_ics::calendrier(ete, "EDT", "Europe/Paris", zone("Europe/Paris"), "poste", MAINTENANT),
              agenda_ics::calendrier(ete, "EDT", "Europe/Paris", zone("Europe/Paris"), "poste", MAINTENANT));
}

TEST(AgendaIcs, EchappementPliageDecalagesIdentifiants) {
    // Backslash, semicolon and comma get a backslash in front. Both \n and \r\n become the two
    // characters \n, a lone \r disappears, and colons and quotes stay as they are.
    EXPECT_EQ(agenda_ics::echapper(QStringLiteral("a;b,c\\d\ne\r\nf\rg:\"h\"")),
              QStringLiteral("a\\;b\\,c\\\\d\\ne\\nfg:\"h\""));
    const QString soixante_quinze(75, QLatin1Char('x'));
    // The limit is 75 bytes, line break not counted: exactly 75 stays whole, and the 76th goes to
    // a new line that starts with a space.
    EXPECT_EQ(agenda_ics::plier(soixante_quinze), soixante_quinze);
    EXPECT_EQ(agenda_ics::plier(soixante_quinze + QLatin1Char('y')), soixante_quinze + QStringLiteral("\r\n y"));
    // The é takes two bytes in UTF-8, so 74 + 2 passes the limit. It moves whole to the next line,
    // leaving 74 bytes on the first, because a cut inside it would leave two unreadable halves.
    const QString accent = QString(74, QLatin1Char('x')) + QStringLiteral("é") + QStringLiteral("z");
    EXPECT_EQ(agenda_ics::plier(accent), QString(74, QLatin1Char('x')) + QStringLiteral("\r\n éz"));
    const QString long_texte = QString(200, QLatin1Char('a'));
    // The split removes only the line breaks, so the leading space of a continued line is counted
    // within its 75 bytes.
    for (const QString& l : agenda_ics::plier(long_texte).split(QStringLiteral("\r\n")))
        EXPECT_LE(l.toUtf8().size(), 75);

    // Offsets are in minutes. The sign is kept even when the hours are zero (-30 gives -0030), and
    // the minutes are those of the absolute value: -150 is 2 h 30, so -0230.
    const std::pair<int, const char*> decalages[] = {
        {0, "+0000"}, {-30, "-0030"}, {345, "+0545"}, {330, "+0530"}, {-150, "-0230"}};
    for (const auto& [m, t] : decalages) EXPECT_EQ(agenda_ics::_decalage(m), QString::fromLatin1(t)) << m;

    EXPECT_EQ(agenda_ics::_uid(ligne(R"({"creneau": 12, "date": "2025-09-15"})")), QStringLiteral("cours-12-20250915"));
    // An empty slot counts as none. The identifier then comes from the change, 40, and not from
    // the record's own id "x"; with no change either, the date is used.
    EXPECT_EQ(agenda_ics::_uid(ligne(R"({"creneau": "", "changement": {"id": 40}, "id": "x", "date": "2025-09-15"})")),
              QStringLiteral("ajout-40"));
    EXPECT_EQ(agenda_ics::_uid(ligne(R"({"creneau": "", "changement": null, "date": "2025-09-15"})")),
              QStringLiteral("ajout-20250915"));

    // A zone Qt does not know keeps its name, with this computer's offsets.
    const auto inconnue = agenda_ics::decalage_qt(QStringLiteral("Nulle/Part"));
    const QDateTime mur(QDate(2025, 7, 1), QTime(12, 0));
    // The expected value is worked out from the computer's zone for the same July noon, so the
    // check holds wherever it runs. Qt gives seconds, the offsets are minutes, hence the division
    // by 60.
    EXPECT_EQ(inconnue(mur), QTimeZone::systemTimeZone().offsetFromUtc(QDateTime(mur.date(), mur.time())) / 60);
    const QString f = agenda_ics::calendrier({cours("u", QDate(2025, 7, 1), QTime(8, 0), QTime(9, 0))}, "EDT",
                                             QStringLiteral("Nulle/Part"), inconnue, "poste", MAINTENANT);
    EXPECT_TRUE(f.contains(QStringLiteral("DTSTART;TZID=Nulle/Part:20250701T080000")));
}

TEST(AgendaIcs, SautsDeLigneRetiresDesValeursEcritesTelles) {
    // The uid, the zone name and the domain each carry a line break followed by text shaped like a
    // property. Written as they are, each would start a line of its own.
    Evenement e = cours("cours-1\r\nX-INJECTE:1", QDate(2025, 9, 15), QTime(8, 0), QTime(9, 0));
    const QString f = agenda_ics::calendrier({e}, "EDT", QStringLiteral("Africa/Bamako\nX-ZONE:1"),
                                             zone("Africa/Bamako"), QStringLiteral("poste\r\nX-DOMAINE:1"), MAINTENANT);
    for (const QString& l : lignes_de(f))
        for (const char* injecte : {"X-INJECTE", "X-ZONE", "X-DOMAINE"})
            EXPECT_FALSE(l.startsWith(QLatin1String(injecte))) << l.toStdString();
    // Only the break is removed: the text after it stays, joined to the value it belongs to, on
    // the same line.
    EXPECT_TRUE(f.contains(QStringLiteral("UID:cours-1X-INJECTE:1@posteX-DOMAINE:1")));
    EXPECT_TRUE(f.contains(QStringLiteral("TZID:Africa/BamakoX-ZONE:1")));
}

TEST(AgendaIcs, EvenementsEtNomDeFichier) {
    // Of these five, c4 is cancelled and c5 has no end, so neither gives an event. c1 writes its
    // hours with seconds and c2 without, yet both must count as the same start.
    const std::vector<Json> cours_ = {
        ligne(R"({"creneau": "c1", "date": "2026-02-16", "heure_debut": "08:00:00", "heure_fin": "09:00:00",
                 "matiere_nom": "Maths", "classe_nom": "6e A", "enseignant_nom": "M. Diallo", "salle": "B12",
                 "statut": "modifie", "motif": "",
                 "initial": {"heure_debut": "08:00:00", "heure_fin": "09:00:00", "salle": "A1"}})"),
        ligne(R"({"creneau": "c2", "date": "2026-02-16", "heure_debut": "08:00", "heure_fin": "09:00",
                 "matiere_nom": "Anglais", "statut": "normal"})"),
        ligne(R"({"creneau": "c3", "date": "2026-02-16", "heure_debut": "10:00", "heure_fin": "11:00",
                 "classe_nom": "6e A", "statut": "normal"})"),
        ligne(
            R"({"creneau": "c4", "date": "2026-02-16", "heure_debut": "10:00", "heure_fin": "11:00", "statut": "annule"})"),
        ligne(R"({"creneau": "c5", "date": "2026-02-16", "heure_debut": "12:00", "statut": "normal"})"),
    };
    // The second holiday has no last day and gives no event.
    const std::vector<Json> conges = {ligne(R"({"id": 4, "date_debut": "2026-02-09", "date_fin": "2026-02-13"})"),
                                      ligne(R"({"id": 5, "date_debut": "2026-02-16"})")};
    const auto e = agenda_ics::evenements(cours_, conges);
    // One holiday and the lessons c1, c2 and c3. ASSERT stops here on another size, since the
    // lines below read by index.
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].uid, QStringLiteral("conge-4-f"));
    EXPECT_EQ(e[0].titre, QStringLiteral("Congé"));
    // The last day off is the 13th and the event ends on the 14th, the exclusive end that
    // calendrier writes unchanged.
    EXPECT_EQ(std::get<QDate>(e[0].fin), QDate(2026, 2, 14));
    EXPECT_EQ(e[1].titre, QStringLiteral("Anglais"));  // equal starts by title
    EXPECT_EQ(e[2].titre, QStringLiteral("Maths — 6e A"));
    // The last line is the wording of the change: the room went from A1 to B12 while the hours
    // equal the initial ones, so only the room is told. The empty reason adds nothing.
    EXPECT_EQ(e[2].description, QStringLiteral("Classe : 6e A\nEnseignant : M. Diallo\nen B12"));
    EXPECT_EQ(e[3].titre, QStringLiteral("Cours — 6e A"));
    EXPECT_EQ(std::get<QDateTime>(e[3].debut), QDateTime(QDate(2026, 2, 16), QTime(10, 0)));
    EXPECT_TRUE(agenda_ics::evenements({}, {}).empty());

    const QDate ref(2026, 1, 12);
    EXPECT_EQ(agenda_ics::nom_de_fichier(QStringLiteral("Toute l'école"), ref),
              QStringLiteral("agenda-Toute-l-école-2026-01-12.ics"));
    // Each space or sign is replaced on its own and runs are not merged: " · " gives three
    // hyphens. Accented letters are kept, as in the case above.
    EXPECT_EQ(agenda_ics::nom_de_fichier(QStringLiteral("6e A · Maths"), ref),
              QStringLiteral("agenda-6e-A---Maths-2026-01-12.ics"));
    // Nothing but separators is left of this name, so a default one takes its place.
    EXPECT_EQ(agenda_ics::nom_de_fichier(QStringLiteral(" ;-· "), ref),
              QStringLiteral("agenda-emploi-du-temps-2026-01-12.ics"));
}
