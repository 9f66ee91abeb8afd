// CTest label: l_heure_de_chaque_ecole
// Each school's day and hour are its place's: schools of Lubumbashi, Goma, Kolwezi (UTC+2),
// Kinshasa, Matadi (UTC+1) in the RD Congo, of N'Djamena (UTC+1) and Lomé (UTC), of a Congolese
// town the system does not place (its capital's hour) and one that names its zone. Around
// midnight UTC a pupil enrolled without a date is enrolled on his school's day and a payment
// cancelled then is dated that day, each day computed here from the instant and the place's
// offset; a teacher's feed and agenda settings name his school's zone and put his lesson at its
// hour there. A school's zone that is none is refused at its field; a year's periods whose order
// contradicts their dates, that overlap or leave the year are refused at their field.
#include "socle/valeurs.h"
#include "soutien/ecoles_du_sahel.h"
#include "soutien/fabrique_ecole.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <map>

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }
Json j(const QString& s) { return json::utf8(s); }
QString texte(const Json& l, const char* k) { return valeurs::texte_de(l, k); }

struct Lieu {
    const char* nom;
    const char* sigle;
    const char* ville;
    const char* pays;
    const char* fuseau;  // the zone the school names, "" for none
    int heures;          // the place's offset from UTC, all year
};

const Lieu LIEUX[] = {
    {"Institut Tuendelee — Lubumbashi", "ITL", "Lubumbashi", "RD Congo", "", 2},
    {"Collège Mwanga — Goma", "CMG", "Goma", "RD Congo", "", 2},
    {"Lycée Kyondo — Kolwezi", "LKK", "kolwezi", "RD Congo", "", 2},
    {"Complexe scolaire Elikya — Kinshasa", "CSE", "Kinshasa", "RD Congo", "", 1},
    {"Institut Nsona — Matadi", "INM", "Matadi", "RD Congo", "", 1},
    {"Lycée Félix Éboué — N'Djamena", "LFE", "N'Djamena", "Tchad", "", 1},
    {"Collège Adjéta — Lomé", "CAL", "Lomé", "Togo", "", 0},
    {"École Tshimbulu", "ETB", "Tshimbulu", "RD Congo", "", 1},
    {"École Dibaya", "EDB", "Dibaya", "RD Congo", "Africa/Lubumbashi", 2},
};

// A feed's zones (their TZOFFSETTO, in seconds) and its lessons' starts (zone, local time).
struct Flux {
    std::map<QString, int> decalages;
    std::vector<std::pair<QString, QDateTime>> debuts;
    QString fuseau;  // X-WR-TIMEZONE
};

Flux lire(QString t) {
    Flux f;
    t.replace(QRegularExpression(u("\r\n[ \t]")), QString());
    QString zone;
    static const QRegularExpression debut(u("^DTSTART;TZID=([^:]+):(\\d{8}T\\d{6})$"));
    for (const QString& l : t.split(u("\r\n"))) {
        if (l.startsWith(u("X-WR-TIMEZONE:"))) f.fuseau = l.mid(14);
        if (l.startsWith(u("TZID:"))) zone = l.mid(5);
        if (l.startsWith(u("TZOFFSETTO:")) && !zone.isEmpty()) {
            const QString d = l.mid(11);
            const int s = (d.mid(1, 2).toInt() * 60 + d.mid(3, 2).toInt()) * 60;
            f.decalages[zone] = d.startsWith(QLatin1Char('-')) ? -s : s;
        }
        if (const auto m = debut.match(l); m.hasMatch())
            f.debuts.emplace_back(m.captured(1), QDateTime::fromString(m.captured(2), u("yyyyMMdd'T'HHmmss")));
    }
    return f;
}

}  // namespace

TEST(HeureDeChaqueEcole, LesJoursEtLesHeuresSontCeuxDuLieu) {
    soutien::InstanceDemo instance;
    const soutien::FabriqueEcole f(instance, u("L'heure de chaque école"));
    std::vector<soutien::EcoleDuPays> ecoles;
    for (const Lieu& l : LIEUX) {
        ecoles.push_back(soutien::creer_ecole_du_pays(instance, f, l.nom, l.sigle, l.ville, l.pays, "6e A"));
        const soutien::EcoleDuPays& e = ecoles.back();
        if (*l.fuseau) f.ecrire(u("PATCH"), u("/ressources/ecoles/%1/").arg(e.ecole), Json{{"fuseau", l.fuseau}});
        f.ecrire(u("PATCH"), u("/ressources/annees-scolaires/%1/").arg(e.annee), Json{{"est_active", true}});
    }

    // Each school's teacher, his Monday lesson at 07:00 of his school's hour: his feed names his
    // school's zone, with its offset, and the lesson's instant is 07:00 less that offset.
    const QString math = f.trouver(u("matieres"), "code", u("MATH"));
    for (std::size_t k = 0; k < ecoles.size(); ++k) {
        const soutien::EcoleDuPays& e = ecoles[k];
        SCOPED_TRACE(LIEUX[k].ville);
        const QString maitre = f.enseignant(e.ecole, e.annee, "Jean", LIEUX[k].sigle, {e.classe}, {math});
        f.creer(u("creneaux"), Json{{"classe", j(e.classe)},
                                    {"enseignant", j(maitre)},
                                    {"matiere", j(math)},
                                    {"jour", "lundi"},
                                    {"heure_debut", "07:00"},
                                    {"heure_fin", "08:00"},
                                    {"annee_scolaire", j(e.annee)},
                                    {"ecole", j(e.ecole)}});
        const QString identifiant = u("maitre-") + QString::fromLatin1(LIEUX[k].sigle).toLower();
        instance.creer_compte(Json{{"identifiant", j(identifiant)},
                                   {"mot_de_passe", "maitre-mirevo"},
                                   {"droits", Json::array({"enseignement"})},
                                   {"ecoles", Json::array({j(e.ecole)})},
                                   {"enseignant", j(maitre)}});
        const QString jeton = instance.jeton(identifiant, u("maitre-mirevo"));
        const auto etat = instance.appeler(u("POST"), u("/moi/agenda/"), Json::object(), jeton);
        ASSERT_EQ(etat.statut, 200) << etat.corps.toStdString();
        const QString zone = texte(etat.json, "fuseau");
        const QString adresse = json::chaine(etat.json["liens"]["https"]);
        const auto r = instance.appeler(u("GET"), adresse.mid(instance.racine_api().size()), nullptr, {});
        ASSERT_EQ(r.statut, 200);
        const Flux flux = lire(QString::fromUtf8(r.corps));
        EXPECT_EQ(flux.fuseau, zone);
        ASSERT_EQ(flux.debuts.size(), 1u) << r.corps.toStdString();
        const auto& [sa_zone, locale] = flux.debuts.front();
        EXPECT_EQ(sa_zone, zone);
        ASSERT_TRUE(flux.decalages.count(sa_zone)) << r.corps.toStdString();
        EXPECT_EQ(flux.decalages.at(sa_zone), LIEUX[k].heures * 3600) << sa_zone.toStdString();
        EXPECT_EQ(locale.time(), QTime(7, 0));
        // Its zone's offset, read in the system's data, on the lesson's day.
        QDateTime utc = locale;
        utc.setTimeZone(QTimeZone::utc());
        EXPECT_EQ(QTimeZone(zone.toLatin1()).offsetFromUtc(utc), LIEUX[k].heures * 3600) << zone.toStdString();
    }

    // Around midnight UTC of a day of the year, each school's day from its place's offset.
    const QDate jour = std::max(instance.horloge().toUTC().date().addDays(1), QDate(2026, 11, 10));
    ASSERT_LT(jour, QDate(2027, 7, 1));
    const QString jeton = instance.jeton();
    int n = 0;
    for (const QTime& heure : {QTime(21, 30), QTime(22, 30), QTime(23, 30), QTime(0, 30)}) {
        const QDateTime vise(heure.hour() == 0 ? jour.addDays(1) : jour, heure, QTimeZone::utc());
        instance.avancer_horloge(instance.horloge().toUTC().msecsTo(vise));
        const QDateTime maintenant = instance.horloge().toUTC();
        ASSERT_LT(std::abs(maintenant.secsTo(vise)), 60);
        const soutien::FabriqueEcole apres(instance, u("L'heure de chaque école"));
        for (std::size_t k = 0; k < ecoles.size(); ++k) {
            const soutien::EcoleDuPays& e = ecoles[k];
            const QDate attendu = maintenant.addSecs(LIEUX[k].heures * 3600).date();
            SCOPED_TRACE(std::string(LIEUX[k].ville) + " " + maintenant.toString(Qt::ISODate).toStdString() + " → " +
                         attendu.toString(Qt::ISODate).toStdString());
            // A pupil enrolled without a date: on his school's day.
            const QString eleve = apres.creer(u("eleves"), Json{{"prenom", "Grâce"},
                                                                {"nom", j(u("Essai") + QString::number(++n))},
                                                                {"sexe", "F"},
                                                                {"date_naissance", "2014-03-02"},
                                                                {"classe", j(e.classe)},
                                                                {"annee_scolaire", j(e.annee)},
                                                                {"ecole", j(e.ecole)}});
            const QString inscription = apres.inscriptions(e.annee).at(eleve);
            const Json ins = apres.ecrire(u("GET"), u("/ressources/inscriptions/%1/").arg(inscription), Json());
            EXPECT_EQ(texte(ins, "date_inscription").left(10), attendu.toString(Qt::ISODate));
            // A payment cancelled now: dated the school's day.
            const QString versement = apres.creer(u("encaissements"), Json{{"inscription", j(inscription)},
                                                                           {"type_paiement", "inscription"},
                                                                           {"montant", 1000},
                                                                           {"annee", 2026},
                                                                           {"mode_paiement", "especes"},
                                                                           {"date_paiement", "2026-10-05"},
                                                                           {"ecole", j(e.ecole)}});
            const Json annule =
                apres.ecrire(u("POST"), u("/ressources/encaissements/%1/annuler/").arg(versement), Json::object());
            EXPECT_EQ(texte(annule, "annule_le").left(10), attendu.toString(Qt::ISODate));
        }
    }
}

TEST(HeureDeChaqueEcole, UnFuseauQuiNEnEstPasUnEstRefuseASonChamp) {
    soutien::InstanceDemo instance;
    const soutien::FabriqueEcole f(instance, u("L'heure de chaque école"));
    const soutien::EcoleDuPays e =
        soutien::creer_ecole_du_pays(instance, f, "École Kasumbalesa", "EKS", "Kasumbalesa", "RD Congo", "6e K");
    const QString jeton = instance.jeton();
    for (const char* faux : {"Afrique/Lubumbashi", "UTC+2", "Lubumbashi"}) {
        const auto r =
            instance.appeler(u("PATCH"), u("/ressources/ecoles/%1/").arg(e.ecole), Json{{"fuseau", faux}}, jeton);
        EXPECT_EQ(r.statut, 400) << faux << " " << r.corps.toStdString();
        const Json& phrases = valeurs::champ(valeurs::champ(r.json, "champs"), "fuseau");
        ASSERT_TRUE(phrases.is_array() && !phrases.empty()) << r.corps.toStdString();
        EXPECT_TRUE(json::chaine(phrases[0]).contains(u(faux))) << r.corps.toStdString();
    }
    const auto bon = instance.appeler(u("PATCH"), u("/ressources/ecoles/%1/").arg(e.ecole),
                                      Json{{"fuseau", "Africa/Lubumbashi"}}, jeton);
    EXPECT_EQ(bon.statut, 200) << bon.corps.toStdString();
    EXPECT_EQ(texte(bon.json, "fuseau"), u("Africa/Lubumbashi"));
}

TEST(HeureDeChaqueEcole, LesPeriodesSuiventLOrdreDeLeursDatesDansLAnnee) {
    soutien::InstanceDemo instance;
    const soutien::FabriqueEcole f(instance, u("Les périodes"));
    // The year runs from 2026-10-01 to 2027-07-31.
    const soutien::EcoleDuPays e =
        soutien::creer_ecole_du_pays(instance, f, "Lycée Kipushi", "LKP", "Kipushi", "RD Congo", "6e P");
    for (const Json& p : instance.lignes(u("periodes")))
        if (texte(p, "annee_scolaire") == e.annee)
            f.ecrire(u("DELETE"), u("/ressources/periodes/%1/").arg(texte(p, "id")), Json());
    const QString jeton = instance.jeton();
    const auto periode = [&](int ordre, const char* debut, const char* fin) {
        return Json{{"annee_scolaire", j(e.annee)}, {"nom", j(u("Semestre ") + QString::number(ordre))},
                    {"type_periode", "semestre"},   {"ordre", ordre},
                    {"date_debut", debut},          {"date_fin", fin}};
    };
    // The second semester first, of order 2.
    const auto second =
        instance.appeler(u("POST"), u("/ressources/periodes/"), periode(2, "2027-02-01", "2027-07-31"), jeton);
    ASSERT_EQ(second.statut, 201) << second.corps.toStdString();
    struct Cas {
        const char* quoi;
        int ordre;
        const char* debut;
        const char* fin;
        const char* champ;  // "" : taken
    };
    for (const Cas& c : {Cas{"avant par ses dates, après par son ordre", 3, "2026-10-01", "2027-01-31", "ordre"},
                         Cas{"du même ordre plus haut encore", 5, "2026-10-01", "2027-01-20", "ordre"},
                         Cas{"qui chevauche", 1, "2026-10-01", "2027-02-15", "date_debut"},
                         Cas{"qui commence avant l'année", 1, "2026-09-01", "2027-01-31", "date_debut"},
                         Cas{"qui finit après l'année", 3, "2027-08-01", "2027-08-31", "date_fin"},
                         Cas{"dans l'ordre de ses dates", 1, "2026-10-01", "2027-01-31", ""}}) {
        SCOPED_TRACE(c.quoi);
        const auto r = instance.appeler(u("POST"), u("/ressources/periodes/"), periode(c.ordre, c.debut, c.fin), jeton);
        if (!*c.champ) {
            EXPECT_EQ(r.statut, 201) << r.corps.toStdString();
            continue;
        }
        EXPECT_EQ(r.statut, 400) << r.corps.toStdString();
        const Json& champs = valeurs::champ(r.json, "champs");
        const Json& phrases = valeurs::champ(champs, c.champ);
        ASSERT_TRUE(phrases.is_array() && !phrases.empty()) << r.corps.toStdString();
        EXPECT_TRUE(json::chaine(phrases[0]).endsWith(QLatin1Char('.'))) << r.corps.toStdString();
    }
    // Nor does a change of order or of dates put one before the other against their dates.
    std::map<int, QString> par_ordre;
    for (const Json& p : instance.lignes(u("periodes")))
        if (texte(p, "annee_scolaire") == e.annee)
            par_ordre[valeurs::entier_ou(valeurs::champ(p, "ordre"), 0)] = texte(p, "id");
    ASSERT_EQ(par_ordre.size(), 2u);
    const auto change =
        instance.appeler(u("PATCH"), u("/ressources/periodes/%1/").arg(par_ordre[1]), Json{{"ordre", 4}}, jeton);
    EXPECT_EQ(change.statut, 400) << change.corps.toStdString();
    EXPECT_TRUE(valeurs::champ(valeurs::champ(change.json, "champs"), "ordre").is_array())
        << change.corps.toStdString();
    const auto dates = instance.appeler(u("PATCH"), u("/ressources/periodes/%1/").arg(par_ordre[2]),
                                        Json{{"date_debut", "2026-10-02"}, {"date_fin", "2026-12-20"}}, jeton);
    EXPECT_EQ(dates.statut, 400) << dates.corps.toStdString();
}
