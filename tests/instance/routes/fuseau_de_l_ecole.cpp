// CTest label: noms_et_heures_du_pays
// Each school's own time zone, from its country: a teacher of « CES Dan Kassawa — Niamey » and
// the demo's teacher of its Malian school read their personal calendar feeds as a calendar
// application does, by the zone each lesson names and that zone's offset in the feed; the zones
// are those the system's time-zone data give Niger and Mali, the offsets theirs on the lesson's
// day, so that a lesson of 08:00 in Niamey is an hour before a lesson of 08:00 in Bamako. The
// account's agenda settings (`/moi/agenda/`) name the same zone.
#include "socle/valeurs.h"
#include "soutien/ecoles_du_sahel.h"
#include "soutien/fabrique_ecole.h"
#include "soutien/soutien.h"
#include "stockage/config.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <map>

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }
Json j(const QString& s) { return json::utf8(s); }

QString jeton_de(const soutien::InstanceDemo& instance, const QString& identifiant, const QString& mot_de_passe) {
    return soutien::connecte(instance, identifiant, mot_de_passe).jetons()->acces;
}

// A feed as a calendar application reads it: each zone's offset (TZOFFSETTO, in seconds) and
// each lesson's start (its zone and local time).
struct Lecon {
    QString fuseau;
    QDateTime locale;  // without zone
};
struct Flux {
    std::map<QString, int> decalages;
    std::vector<Lecon> lecons;
    QString fuseau_du_calendrier;  // X-WR-TIMEZONE
};

Flux lire(const QString& ics) {
    Flux f;
    QString t = ics;
    t.replace(QRegularExpression(u("\r\n[ \t]")), QString());
    QString zone;
    for (const QString& l : t.split(u("\r\n"))) {
        if (l.startsWith(u("X-WR-TIMEZONE:"))) f.fuseau_du_calendrier = l.mid(14);
        if (l.startsWith(u("TZID:"))) zone = l.mid(5);
        if (l.startsWith(u("TZOFFSETTO:")) && !zone.isEmpty()) {
            const QString d = l.mid(11);  // ±HHMM
            const int s = (d.mid(1, 2).toInt() * 60 + d.mid(3, 2).toInt()) * 60;
            f.decalages[zone] = d.startsWith(QLatin1Char('-')) ? -s : s;
        }
        static const QRegularExpression debut(u("^DTSTART;TZID=([^:]+):(\\d{8}T\\d{6})$"));
        if (const auto m = debut.match(l); m.hasMatch())
            f.lecons.push_back({m.captured(1), QDateTime::fromString(m.captured(2), u("yyyyMMdd'T'HHmmss"))});
    }
    return f;
}

// The account's feed, made anew and read at its address.
QString flux_de(const soutien::InstanceDemo& instance, const QString& jeton, QString& fuseau_annonce) {
    const auto etat = instance.appeler(u("POST"), u("/moi/agenda/"), Json::object(), jeton);
    EXPECT_EQ(etat.statut, 200) << etat.corps.toStdString();
    const auto lu = instance.appeler(u("GET"), u("/moi/agenda/"), nullptr, jeton);
    fuseau_annonce = valeurs::texte_de(lu.json, "fuseau");
    const QString adresse = json::chaine(etat.json["liens"]["https"]);
    const auto r = instance.appeler(u("GET"), adresse.mid(instance.racine_api().size()), nullptr, {});
    EXPECT_EQ(r.statut, 200);
    return QString::fromUtf8(r.corps);
}

// The zones the system's time-zone data give a country.
QStringList zones_du(QLocale::Territory pays) {
    QStringList r;
    for (const QByteArray& z : QTimeZone::availableTimeZoneIds(pays)) r << QString::fromLatin1(z);
    return r;
}

// The lesson's instant, read by the offset its feed gives its zone.
QDateTime instant(const Flux& f, const Lecon& l) {
    const auto d = f.decalages.find(l.fuseau);
    EXPECT_NE(d, f.decalages.end()) << l.fuseau.toStdString() << " sans définition";
    QDateTime utc = l.locale;
    utc.setTimeSpec(Qt::UTC);
    return utc.addSecs(-(d == f.decalages.end() ? 0 : d->second));
}

}  // namespace

TEST(FuseauDeLEcole, LeFluxDUnMaitreDeNiameyContreCeluiDeBamako) {
    soutien::InstanceDemo instance;
    const soutien::EcolesDuSahel& sahel = soutien::creer_ecoles_du_sahel(instance);
    const soutien::EcoleDuPays& niamey = sahel.niamey;
    const soutien::FabriqueEcole f(instance, u("Le collège de Niamey"));
    // The year open, a teacher of Mathématiques in the class, his Monday lesson at 08:00.
    f.ecrire(u("PATCH"), u("/ressources/annees-scolaires/%1/").arg(niamey.annee), Json{{"est_active", true}});
    const QString math = f.trouver(u("matieres"), "code", u("MATH"));
    const QString maitre = f.enseignant(niamey.ecole, niamey.annee, "Sani", "Garba", {niamey.classe}, {math});
    f.creer(u("creneaux"), Json{{"classe", j(niamey.classe)},
                                {"enseignant", j(maitre)},
                                {"matiere", j(math)},
                                {"jour", "lundi"},
                                {"heure_debut", "08:00"},
                                {"heure_fin", "09:00"},
                                {"annee_scolaire", j(niamey.annee)},
                                {"ecole", j(niamey.ecole)}});
    instance.creer_compte(Json{{"identifiant", "garba-niamey"},
                               {"mot_de_passe", "garba-mirevo"},
                               {"droits", Json::array({"enseignement"})},
                               {"ecoles", Json::array({j(niamey.ecole)})},
                               {"enseignant", j(maitre)}});

    struct Maitre {
        const char* ville;
        QString jeton;
        QLocale::Territory pays;
    };
    const Maitre maitres[] = {
        {"Niamey", jeton_de(instance, u("garba-niamey"), u("garba-mirevo")), QLocale::Niger},
        {"Bamako", jeton_de(instance, config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE),
         QLocale::Mali},
    };
    std::map<std::string, QDateTime> huit_heures;  // the instant of a lesson of 08:00, by city
    for (const Maitre& m : maitres) {
        SCOPED_TRACE(m.ville);
        ASSERT_FALSE(m.jeton.isEmpty());
        QString annonce;
        const Flux flux = lire(flux_de(instance, m.jeton, annonce));
        ASSERT_FALSE(flux.lecons.empty());
        const QStringList zones = zones_du(m.pays);
        EXPECT_TRUE(zones.contains(annonce)) << annonce.toStdString();
        EXPECT_EQ(flux.fuseau_du_calendrier, annonce);
        for (const Lecon& l : flux.lecons) {
            SCOPED_TRACE(l.locale.toString(Qt::ISODate).toStdString());
            EXPECT_TRUE(zones.contains(l.fuseau)) << l.fuseau.toStdString();
            // The offset the feed gives is the zone's on the lesson's day.
            const QDateTime i = instant(flux, l);
            EXPECT_EQ(QTimeZone(l.fuseau.toLatin1()).offsetFromUtc(i), flux.decalages.at(l.fuseau));
            if (l.locale.time() == QTime(8, 0) && !huit_heures.count(m.ville))
                huit_heures[m.ville] = i.addDays(-i.date().dayOfWeek() + 1);  // its week's Monday
        }
        ASSERT_TRUE(huit_heures.count(m.ville)) << "aucun cours à 8 h";
    }
    // 08:00 in Niamey (UTC+1) is an hour before 08:00 in Bamako (UTC+0), however far the weeks.
    const qint64 ecart = huit_heures["Niamey"].secsTo(huit_heures["Bamako"]) % (7 * 86400);
    EXPECT_EQ((ecart + 7 * 86400) % (7 * 86400), 3600);
}
