// CTest label: export_fidele_suite
// The iCalendar file of a week that ends in a holiday two schools share, read back by a strict
// reader of RFC 5545: lines of at most 75 octets ended by CRLF, components that open and close in
// order, one UID each and never twice, every event ending after it starts. The lessons of closed
// days are not in it, the shared holiday is written once, and a lesson that ends before it starts
// is left out and counted.
#include "regles/emploi/agenda_ics.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTimeZone>

namespace {

struct Evenement {
    QMap<QString, QStringList> proprietes;   // name (parameters left out) -> values
    QMap<QString, QString> avec_parametres;  // name -> the whole name part with its parameters
};

struct Lecture {
    QStringList erreurs;
    QList<Evenement> evenements;
};

// A DATE or DATE-TIME value as a comparable moment (a date at its midnight), with its kind.
std::optional<std::pair<QDateTime, bool>> moment(const QString& nom_complet, const QString& valeur) {
    if (nom_complet.contains(QStringLiteral("VALUE=DATE")) && !nom_complet.contains(QStringLiteral("DATE-TIME"))) {
        const QDate d = QDate::fromString(valeur, QStringLiteral("yyyyMMdd"));
        if (!d.isValid() || valeur.size() != 8) return std::nullopt;
        return std::pair{QDateTime(d, QTime(0, 0), QTimeZone::utc()), true};
    }
    QString v = valeur;
    const bool utc = v.endsWith(QLatin1Char('Z'));
    if (utc) v.chop(1);
    const QDateTime t = QDateTime::fromString(v, QStringLiteral("yyyyMMdd'T'HHmmss"));
    if (!t.isValid() || v.size() != 15) return std::nullopt;
    return std::pair{QDateTime(t.date(), t.time(), QTimeZone::utc()), false};
}

Lecture lire(const QByteArray& octets) {
    Lecture l;
    if (!octets.endsWith("\r\n")) l.erreurs << QStringLiteral("the file does not end with CRLF");
    QList<QByteArray> physiques = octets.split('\n');
    physiques.removeLast();
    QStringList logiques;
    for (const QByteArray& p : physiques) {
        if (!p.endsWith('\r')) l.erreurs << QStringLiteral("a bare line feed");
        const QByteArray ligne = p.endsWith('\r') ? p.chopped(1) : p;
        if (ligne.size() > 75) l.erreurs << QStringLiteral("a line of %1 octets").arg(ligne.size());
        if (ligne.startsWith(' ') || ligne.startsWith('\t')) {
            if (logiques.isEmpty())
                l.erreurs << QStringLiteral("a continuation first");
            else
                logiques.last() += QString::fromUtf8(ligne.mid(1));
        } else {
            logiques << QString::fromUtf8(ligne);
        }
    }
    QStringList pile;
    QSet<QString> uids;
    Evenement courant;
    for (const QString& ligne : logiques) {
        const qsizetype deux_points = ligne.indexOf(QLatin1Char(':'));
        if (deux_points <= 0) {
            l.erreurs << QStringLiteral("no name: ") + ligne;
            continue;
        }
        const QString nom_complet = ligne.left(deux_points), valeur = ligne.mid(deux_points + 1);
        const QString nom = nom_complet.section(QLatin1Char(';'), 0, 0);
        if (nom == u"BEGIN") {
            if (pile.isEmpty() && valeur != u"VCALENDAR") l.erreurs << QStringLiteral("not a calendar");
            pile << valeur;
            if (valeur == u"VEVENT") courant = {};
        } else if (nom == u"END") {
            if (pile.isEmpty() || pile.last() != valeur)
                l.erreurs << QStringLiteral("END:") + valeur + QStringLiteral(" out of order");
            else
                pile.removeLast();
            if (valeur == u"VEVENT") l.evenements << courant;
        } else if (pile.isEmpty()) {
            l.erreurs << QStringLiteral("outside the calendar: ") + ligne;
        } else if (pile.last() == u"VEVENT") {
            courant.proprietes[nom] << valeur;
            courant.avec_parametres[nom] = nom_complet;
        }
    }
    if (!pile.isEmpty()) l.erreurs << QStringLiteral("unclosed ") + pile.join(QLatin1Char(','));
    for (const Evenement& e : l.evenements) {
        for (const char* requis : {"UID", "DTSTAMP", "DTSTART", "DTEND", "SUMMARY"})
            if (e.proprietes.value(QLatin1String(requis)).size() != 1)
                l.erreurs << QStringLiteral("an event without one ") + QLatin1String(requis);
        const QString uid = e.proprietes.value(QStringLiteral("UID")).value(0);
        if (uids.contains(uid)) l.erreurs << QStringLiteral("UID twice: ") + uid;
        uids.insert(uid);
        const auto debut = moment(e.avec_parametres.value(QStringLiteral("DTSTART")),
                                  e.proprietes.value(QStringLiteral("DTSTART")).value(0));
        const auto fin = moment(e.avec_parametres.value(QStringLiteral("DTEND")),
                                e.proprietes.value(QStringLiteral("DTEND")).value(0));
        if (!debut || !fin) {
            l.erreurs << QStringLiteral("an unreadable moment in ") + uid;
        } else {
            if (debut->second != fin->second) l.erreurs << QStringLiteral("start and end of two kinds in ") + uid;
            if (!(debut->first < fin->first)) l.erreurs << QStringLiteral("ends before it starts: ") + uid;
        }
    }
    return l;
}

Json cours(const QString& creneau, const QDate& jour, const char* debut, const char* fin) {
    return Json{{"creneau", creneau.toStdString()},
                {"date", jour.toString(Qt::ISODate).toStdString()},
                {"heure_debut", debut},
                {"heure_fin", fin},
                {"matiere_nom", "Maths"},
                {"classe_nom", "6e A"},
                {"statut", "normal"}};
}

TEST(FideleAgenda, SemaineAvecUnCongePartageParDeuxEcoles) {
    const QDate lundi(2026, 12, 14);
    std::vector<Json> lecons;
    for (int j = 0; j < 5; ++j) {
        lecons.push_back(cours(QStringLiteral("m%1").arg(j), lundi.addDays(j), "08:00", "09:00"));
        lecons.push_back(cours(QStringLiteral("a%1").arg(j), lundi.addDays(j), "14:00:00", "15:30:00"));
    }
    // Saturday 19 to Sunday 3 January closed: the lessons of the 21st and 22nd are on closed days.
    for (int j = 7; j < 9; ++j) {
        lecons.push_back(cours(QStringLiteral("m%1").arg(j), lundi.addDays(j), "08:00", "09:00"));
        lecons.push_back(cours(QStringLiteral("a%1").arg(j), lundi.addDays(j), "14:00", "15:00"));
    }
    // An impossible lesson: it ends before it starts.
    lecons.push_back(cours(QStringLiteral("x"), lundi.addDays(2), "10:00", "09:00"));
    const std::vector<Json> conges = {
        Json{{"id", 7},
             {"nom", "Congés de fin d'année"},
             {"date_debut", "2026-12-19"},
             {"date_fin", "2027-01-03"},
             {"ecole", "E1"}},
        Json{{"id", 8},
             {"nom", "Congés de fin d'année"},
             {"date_debut", "2026-12-19"},
             {"date_fin", "2027-01-03"},
             {"ecole", "E2"}},
        // Another holiday of the same dates but of another name is another event.
        Json{{"id", 9},
             {"nom", "Fermeture du réfectoire"},
             {"date_debut", "2026-12-19"},
             {"date_fin", "2027-01-03"},
             {"ecole", "E2"}},
    };
    int impossibles = -1;
    const auto evenements = agenda_ics::evenements(lecons, conges, &impossibles);
    EXPECT_EQ(impossibles, 1);
    const QString texte =
        agenda_ics::calendrier(evenements, QStringLiteral("Emploi du temps · 6e A"), QStringLiteral("Africa/Abidjan"),
                               agenda_ics::decalage_qt(QStringLiteral("Africa/Abidjan")), QStringLiteral("poste"),
                               QDateTime(QDate(2026, 12, 10), QTime(12, 0), QTimeZone::utc()));
    const Lecture lu = lire(texte.toUtf8());
    EXPECT_TRUE(lu.erreurs.isEmpty()) << lu.erreurs.join(QLatin1Char('\n')).toStdString();
    QMap<QString, int> par_titre;
    QSet<QDate> jours_de_cours;
    for (const Evenement& e : lu.evenements) {
        ++par_titre[e.proprietes.value(QStringLiteral("SUMMARY")).value(0)];
        if (const auto d = moment(e.avec_parametres.value(QStringLiteral("DTSTART")),
                                  e.proprietes.value(QStringLiteral("DTSTART")).value(0));
            d && !d->second)
            jours_de_cours.insert(d->first.date());
    }
    EXPECT_EQ(par_titre.value(QStringLiteral("Congés de fin d'année")), 1);
    EXPECT_EQ(par_titre.value(QStringLiteral("Fermeture du réfectoire")), 1);
    EXPECT_EQ(par_titre.value(QStringLiteral("Maths — 6e A")), 10);
    QSet<QDate> ouvres;
    for (int j = 0; j < 5; ++j) ouvres.insert(lundi.addDays(j));
    EXPECT_EQ(jours_de_cours, ouvres);
    EXPECT_EQ(lu.evenements.size(), 12);

    // Without holidays every possible lesson is there; without the counter, the same events.
    EXPECT_EQ(agenda_ics::evenements(lecons, {}).size(), 14u);
    EXPECT_EQ(agenda_ics::evenements(lecons, conges).size(), evenements.size());
}

}  // namespace
