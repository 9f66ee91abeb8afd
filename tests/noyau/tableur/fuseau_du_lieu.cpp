// CTest label: l_heure_de_chaque_ecole
// A school's zone is its place's: its country's, and in the RD Congo (two zones) its town's,
// matched whatever its case and accents, or the zone the school names when its town is not
// known. Each school's day and hour around midnight UTC is expected from its place's offset
// (given here as the town's hour all year), whatever zone the computer is set to.
#include "soutien/fuseau.h"
#include "soutien/soutien.h"

#include "regles/tableur/tableur_fuseaux.h"
#include "socle/jour_de_l_ecole.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

struct Lieu {
    const char* pays;
    const char* ville;
    const char* fuseau;  // the zone the school names, "" for none
    int heures;          // the place's offset from UTC, all year
};

// Lubumbashi, Goma, Kolwezi on UTC+2; Kinshasa, Matadi and N'Djamena on UTC+1; Lomé on UTC; a
// town of the RD Congo not in the table on its capital's hour; a school that names its zone.
const Lieu LIEUX[] = {
    {"RD Congo", "Lubumbashi", "", 2},
    {"RD Congo", "Goma", "", 2},
    {"RD Congo", "Kolwezi", "", 2},
    {"RD Congo", "KISANGANI", "", 2},
    {"RD Congo", "mbuji mayi", "", 2},
    {"RD Congo", "Kasai", "", 2},
    {"RD Congo", "Likasi, Haut-Katanga", "", 2},
    {"RD Congo", "Kinshasa", "", 1},
    {"RD Congo", "Matadi", "", 1},
    {"RD Congo", "Mbandaka (Équateur)", "", 1},
    {"Tchad", "N'Djamena", "", 1},
    {"Togo", "Lomé", "", 0},
    {"RD Congo", "Tshimbulu", "", 1},
    {"RD Congo", "Tshimbulu", "Africa/Lubumbashi", 2},
    {"Mali", "Bamako", "Africa/Lagos", 1},
};

qint64 ms(const QDate& jour, const QTime& heure) {
    return QDateTime(jour, heure, QTimeZone::utc()).toMSecsSinceEpoch();
}

}  // namespace

TEST(FuseauDuLieu, LeJourEtLHeureDeChaqueEcoleAutourDeMinuit) {
    const QDate jour(2027, 3, 14);
    const QTime instants[] = {QTime(21, 59), QTime(22, 0), QTime(22, 30), QTime(23, 0), QTime(23, 30)};
    for (const char* processus : {"UTC0", "JST-9", "EST5EDT,M3.2.0,M11.1.0"}) {
        const Fuseau fuseau(processus);
        for (const Lieu& l : LIEUX) {
            const QString zone = tableur::fuseau_de_l_ecole(u(l.pays), u(l.ville), u(l.fuseau));
            for (const QDate& d : {jour, jour.addDays(1)})
                for (const QTime& t : instants) {
                    const qint64 instant = ms(d, t);
                    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(instant, QTimeZone::utc());
                    const QDateTime la_bas = utc.addSecs(l.heures * 3600);
                    const QDateTime attendu(la_bas.date(), la_bas.time());
                    const std::string quoi = std::string(processus) + " " + l.pays + " " + l.ville + " " + l.fuseau +
                                             " " + utc.toString(Qt::ISODate).toStdString() + " → " + zone.toStdString();
                    soutien::HorlogeFactice h(instant);
                    EXPECT_EQ(jour_de_l_ecole::maintenant(zone, h), attendu) << quoi;
                    EXPECT_EQ(jour_de_l_ecole::aujourdhui(zone, h), attendu.date()) << quoi;
                    EXPECT_EQ(tableur::jour_dans_le_fuseau(zone, instant * 1000),
                              attendu.date().toString(Qt::ISODate).toStdString())
                        << quoi;
                }
        }
    }
}

TEST(FuseauDuLieu, LaVilleDitLeFuseauSeulementDansUnPaysDePlusieursFuseaux) {
    EXPECT_EQ(tableur::fuseau_de_la_ville(u("RD Congo"), u("Bukavu")), u("Africa/Lubumbashi"));
    EXPECT_EQ(tableur::fuseau_de_la_ville(u("RD Congo"), u("Bandundu")), u("Africa/Kinshasa"));
    // A Kinshasa of another country, or a town of the Congo across the river, says nothing.
    EXPECT_EQ(tableur::fuseau_de_la_ville(u("Congo"), u("Goma")), QString());
    EXPECT_EQ(tableur::fuseau_de_la_ville(u("Tchad"), u("Lubumbashi")), QString());
    EXPECT_EQ(tableur::fuseau_de_la_ville(u("RD Congo"), u("")), QString());
    EXPECT_EQ(tableur::fuseau_de_la_ville(u("RD Congo"), u("Tshimbulu")), QString());
}

TEST(FuseauDuLieu, UnFuseauQueLEcoleNommeEstUnFuseauConnu) {
    for (const char* bon : {"Africa/Lubumbashi", "Africa/Ndjamena", "Europe/Paris"}) {
        EXPECT_TRUE(tableur::fuseau_connu(u(bon))) << bon;
        EXPECT_TRUE(tableur::fuseau_non_valable(u(bon)).isEmpty()) << bon;
    }
    EXPECT_TRUE(tableur::fuseau_non_valable(QString()).isEmpty());
    for (const char* faux : {"Afrique/Lubumbashi", "UTC+2", "Lubumbashi", "Africa/Lubumbashi; rm"}) {
        EXPECT_FALSE(tableur::fuseau_connu(u(faux))) << faux;
        const QString phrase = tableur::fuseau_non_valable(u(faux));
        EXPECT_TRUE(phrase.contains(u(faux))) << phrase.toStdString();
        EXPECT_TRUE(phrase.endsWith(QLatin1Char('.'))) << phrase.toStdString();
        // A zone that is none is passed over: the town's, else the country's.
        EXPECT_EQ(tableur::fuseau_de_l_ecole(u("RD Congo"), u("Goma"), u(faux)), u("Africa/Lubumbashi")) << faux;
    }
}
