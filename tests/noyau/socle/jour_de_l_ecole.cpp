// CTest label: le_jour_de_l_ecole
// The school's today and now on the workstation: read in the school's zone whatever the
// process's (a computer left at UTC, or at Tokyo's hour), on a test's clock; and no file of the
// workstation's sources but the one reader and the clock itself turns the computer's clock into
// a day or an hour.
#include "soutien/fuseau.h"
#include "soutien/soutien.h"

#include "regles/tableur/tableur_fuseaux.h"
#include "socle/jour_de_l_ecole.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// The ways of reading the computer's clock, or of turning it into this computer's day.
const QRegularExpression& lecture_directe() {
    static const QRegularExpression motif(
        QStringLiteral(R"(QDate::currentDate\b|QDateTime::currentDateTime(Utc)?\b|QTime::currentTime\b|)"
                       R"(\bcurrent(M)?SecsSinceEpoch\b|std::chrono::system_clock\b|)"
                       R"((maintenant\(\)|epoque_ms\(\)\))\s*\.\s*toLocalTime\(\))"));
    return motif;
}

// Comments are not code: a line's text before any « // ».
QString code_de(const QString& ligne) {
    const qsizetype i = ligne.indexOf(QStringLiteral("//"));
    return i < 0 ? ligne : ligne.left(i);
}

// The files that read the clock: the clock itself and the school's day reader.
const QStringList& lecteurs() {
    static const QStringList l{QStringLiteral("src/socle/horloge.cpp"),
                               QStringLiteral("src/socle/jour_de_l_ecole.cpp")};
    return l;
}

// The few that stamp what is no school's day, each with why.
const QMap<QString, QString>& exceptions() {
    static const QMap<QString, QString> p{
        {QStringLiteral("src/stockage/journal.cpp"), QStringLiteral("the log's lines, in the computer's hour")},
        {QStringLiteral("src/stockage/attente.cpp"),
         QStringLiteral("the names and age of the queue's kept copies, files of this computer")},
    };
    return p;
}

// The instant `utc` (« yyyy-MM-ddTHH:mm ») moved by `decalage_s`, as a wall clock.
QDateTime mur(const char* utc, int decalage_s) {
    QDateTime t = QDateTime::fromString(QString::fromLatin1(utc), QStringLiteral("yyyy-MM-ddTHH:mm"));
    t.setTimeSpec(Qt::UTC);
    const QDateTime d = t.addSecs(decalage_s);
    return QDateTime(d.date(), d.time());
}

qint64 ms(const char* utc) {
    QDateTime t = QDateTime::fromString(QString::fromLatin1(utc), QStringLiteral("yyyy-MM-ddTHH:mm"));
    t.setTimeSpec(Qt::UTC);
    return t.toMSecsSinceEpoch();
}

}  // namespace

TEST(JourDeLEcole, LeMotifReconnaitChaqueLecture) {
    struct Cas {
        const char* ligne;
        bool lue;
    };
    for (const Cas& c :
         {Cas{"const QDate d = QDate::currentDate();", true}, Cas{"auto t = QDateTime::currentDateTime();", true},
          Cas{"auto t = QDateTime::currentDateTimeUtc();", true},
          Cas{"qint64 n = QDateTime::currentMSecsSinceEpoch();", true},
          Cas{"qint64 n = QDateTime::currentSecsSinceEpoch();", true}, Cas{"QTime h = QTime::currentTime();", true},
          Cas{"auto n = std::chrono::system_clock::now();", true},
          Cas{"horloge->maintenant().toLocalTime().date()", true},
          Cas{"QDateTime::fromMSecsSinceEpoch(h.epoque_ms()).toLocalTime().date()", true},
          Cas{"jour_de_l_ecole::aujourdhui(*horloge)", false}, Cas{"horloge::systeme().maintenant()", false},
          Cas{"instant.toLocalTime()", false}, Cas{"QDate::fromString(t, Qt::ISODate)", false},
          Cas{"x = 1; // QDate::currentDate() in a comment", false}})
        EXPECT_EQ(lecture_directe().match(code_de(QString::fromLatin1(c.ligne))).hasMatch(), c.lue) << c.ligne;
}

TEST(JourDeLEcole, AucunFichierNeLitLHorlogeDeLOrdinateur) {
    const QStringList fichiers = soutien::fichiers_des_sources(QStringLiteral("src"));
    ASSERT_GT(fichiers.size(), 100);
    QStringList fautifs;
    QSet<QString> vus;
    for (const QString& f : fichiers) {
        const QStringList lignes = soutien::lire_source(f).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lignes.size(); ++i) {
            if (!lecture_directe().match(code_de(lignes[i])).hasMatch()) continue;
            if (lecteurs().contains(f)) continue;
            if (exceptions().contains(f)) {
                vus.insert(f);
                continue;
            }
            fautifs << f + QLatin1Char(':') + QString::number(i + 1) + QStringLiteral(": ") + lignes[i].trimmed();
        }
    }
    EXPECT_TRUE(fautifs.isEmpty()) << fautifs.join(QLatin1Char('\n')).toStdString();
    // Every exception is still needed: one no longer reading the clock leaves the list.
    for (auto it = exceptions().begin(); it != exceptions().end(); ++it)
        EXPECT_TRUE(vus.contains(it.key())) << it.key().toStdString() << " (" << it.value().toStdString() << ")";
}

TEST(JourDeLEcole, LeJourEtLHeureSontCeuxDeLEcole) {
    struct Cas {
        const char* pays;
        int decalage_s;  // the country's offset, all year
        const char* utc;
    };
    for (const char* processus : {"UTC0", "JST-9", "EST5"}) {
        const Fuseau fuseau(processus);
        for (const Cas& c : {Cas{"Niger", 3600, "2026-12-31T23:30"}, Cas{"Niger", 3600, "2027-01-01T00:30"},
                             Cas{"Niger", 3600, "2027-02-21T23:20"}, Cas{"Mali", 0, "2026-12-31T23:30"},
                             Cas{"Côte d'Ivoire", 0, "2026-12-31T23:59"}, Cas{"Cameroun", 3600, "2027-02-15T07:30"},
                             Cas{"Guinée", 0, "2027-01-01T00:30"}}) {
            const QString zone = tableur::fuseau_du_pays(QString::fromUtf8(c.pays));
            soutien::HorlogeFactice h(ms(c.utc));
            const QDateTime attendu = mur(c.utc, c.decalage_s);
            const std::string quoi = std::string(processus) + " " + c.pays + " " + c.utc;
            EXPECT_EQ(jour_de_l_ecole::maintenant(zone, h), attendu) << quoi;
            EXPECT_EQ(jour_de_l_ecole::aujourdhui(zone, h), attendu.date()) << quoi;
            EXPECT_EQ(jour_de_l_ecole::heure_de(ms(c.utc), zone), attendu) << quoi;
            // The zone the workstation shows, read on the test's clock put in the process's place.
            jour_de_l_ecole::poser_le_fuseau(zone);
            jour_de_l_ecole::poser_l_horloge(&h);
            EXPECT_EQ(jour_de_l_ecole::aujourdhui(), attendu.date()) << quoi;
            EXPECT_EQ(jour_de_l_ecole::maintenant().time(), attendu.time()) << quoi;
            jour_de_l_ecole::poser_l_horloge(nullptr);
            jour_de_l_ecole::poser_le_fuseau(QString());
        }
    }
}

TEST(JourDeLEcole, UneZoneInconnueEstCelleDuPaysParDefaut) {
    const Fuseau tokyo("JST-9");
    soutien::HorlogeFactice h(ms("2026-12-31T23:30"));
    for (const char* nom : {"", "Nulle/Part", "Europe/Zürich"}) {
        EXPECT_EQ(jour_de_l_ecole::zone(QString::fromUtf8(nom)).offsetFromUtc(QDateTime::fromMSecsSinceEpoch(0)), 0)
            << nom;
        EXPECT_EQ(jour_de_l_ecole::aujourdhui(QString::fromUtf8(nom), h), QDate(2026, 12, 31)) << nom;
    }
    EXPECT_EQ(jour_de_l_ecole::fuseau(), jour_de_l_ecole::FUSEAU_PAR_DEFAUT);
}
