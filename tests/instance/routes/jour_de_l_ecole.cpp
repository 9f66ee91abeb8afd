// CTest label: noms_et_heures_du_pays
// The day each school reads is its own: at an instant between 23:00 and midnight UTC, it is
// already the next day in Niamey (UTC+1) and still the same day in Bamako (UTC+0). Two schools of
// one shape, « CES Dan Kassawa — Niamey » (Niger) of the shared set-up and a school of Bamako
// (Mali) made beside it, each with a class at the same fees and a pupil who has paid nothing; the
// clock set to 23:30 UTC of a day an instalment falls due. Each school's day is computed here
// from that instant in the zone the system's data give its city; the pupil's record says
// « En retard » of every instalment due before that day, the unpaid list holds those and counts
// their days late from it, a payment cancelled then is dated that day, and once its year is
// closed (on that day) what is left owed of it is received dated that day, not the other city's.
#include "socle/valeurs.h"
#include "soutien/ecoles_du_sahel.h"
#include "soutien/fabrique_ecole.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <map>
#include <set>

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }
Json j(const QString& s) { return json::utf8(s); }
QString texte(const Json& l, const char* k) { return valeurs::texte_de(l, k); }
QDate jour_de(const QString& iso) { return QDate::fromString(iso.left(10), Qt::ISODate); }

constexpr long long MENSUALITE = 7500;
constexpr long long FRAIS = 10000;

struct Ecole {
    const char* ville;
    const char* zone;  // the zone of its city
    QString ecole, annee, classe, eleve, inscription;
};

// The record's instalments: (due day, row).
std::vector<std::pair<QDate, Json>> echeances(const soutien::InstanceDemo& instance, const QString& jeton,
                                              const QString& eleve) {
    const auto r = instance.appeler(u("GET"), u("/eleves/%1/").arg(eleve), nullptr, jeton);
    EXPECT_EQ(r.statut, 200) << r.corps.toStdString();
    std::vector<std::pair<QDate, Json>> e;
    for (const Json& l : valeurs::champ(r.json, "echeancier")) e.emplace_back(jour_de(texte(l, "date_limite")), l);
    return e;
}

}  // namespace

TEST(JourDeLEcole, AvantMinuitUTCNiameyEstAuLendemainEtBamakoAuJourMeme) {
    soutien::InstanceDemo instance;
    const soutien::EcolesDuSahel& sahel = soutien::creer_ecoles_du_sahel(instance);
    const soutien::FabriqueEcole f(instance, u("Le jour de l'école"));
    Ecole ecoles[] = {{"Niamey", "Africa/Niamey", sahel.niamey.ecole, sahel.niamey.annee, sahel.niamey.classe, {}, {}},
                      {"Bamako", "Africa/Bamako", {}, {}, {}, {}, {}}};
    f.ecole("Lycée du Fleuve — Bamako", "LFB", "Bamako", sahel.niamey.cycle, soutien::EcolesDuSahel::ANNEE,
            soutien::EcolesDuSahel::DEBUT, soutien::EcolesDuSahel::FIN, ecoles[1].ecole, ecoles[1].annee, "Mali");
    ecoles[1].classe = f.creer(u("classes"), Json{{"nom", "6e du Fleuve"},
                                                  {"niveau", j(sahel.niamey.niveau)},
                                                  {"capacite", 400},
                                                  {"annee_scolaire", j(ecoles[1].annee)},
                                                  {"ecole", j(ecoles[1].ecole)}});
    std::map<QString, std::vector<QString>> eleves;
    for (Ecole& e : ecoles) {
        f.ecrire(u("PATCH"), u("/ressources/annees-scolaires/%1/").arg(e.annee), Json{{"est_active", true}});
        f.ecrire(u("PATCH"), u("/ressources/classes/%1/").arg(e.classe),
                 Json{{"tarif_mensuel", MENSUALITE}, {"frais_inscription", FRAIS}});
        e.eleve = f.eleve(e.ecole, e.annee, e.classe, "Aïcha", e.ville, "F", "2014-03-02", eleves);
        e.inscription = f.inscriptions(e.annee).at(e.eleve);
    }

    // The first instalment due after today, the same day in both schools (the same year and
    // fees): the clock goes to 23:30 UTC of that day.
    const QDateTime avant = instance.horloge().toUTC();
    std::set<QDate> dus[2];
    for (int k = 0; k < 2; ++k)
        for (const auto& [d, l] : echeances(instance, instance.jeton(), ecoles[k].eleve)) dus[k].insert(d);
    QDate echeance;
    for (const QDate& d : dus[0])
        if (d > avant.date() && dus[1].count(d) && !echeance.isValid()) echeance = d;
    ASSERT_TRUE(echeance.isValid()) << "aucune échéance à venir commune aux deux écoles";
    instance.avancer_horloge(avant.msecsTo(QDateTime(echeance, QTime(23, 30), QTimeZone::utc())));
    const QDateTime maintenant = instance.horloge().toUTC();
    ASSERT_EQ(maintenant.date(), echeance);
    ASSERT_GE(maintenant.time(), QTime(23, 0));

    const QString jeton = instance.jeton();
    std::map<std::string, QDate> jours;
    for (const Ecole& e : ecoles) {
        SCOPED_TRACE(e.ville);
        const QDate jour = maintenant.toTimeZone(QTimeZone(e.zone)).date();
        jours[e.ville] = jour;

        // The record: each instalment unpaid and due before the school's day is late.
        const auto siennes = echeances(instance, jeton, e.eleve);
        ASSERT_FALSE(siennes.empty());
        std::set<std::string> en_retard;  // by their ISO days, read in a failure
        bool l_echeance = false;
        for (const auto& [d, l] : siennes) {
            SCOPED_TRACE(d.toString(Qt::ISODate).toStdString());
            ASSERT_EQ(valeurs::entier_ou(valeurs::champ(l, "montant_verse"), -1), 0);
            EXPECT_EQ(texte(l, "statut"), d < jour ? u("En retard") : u("À venir"));
            if (d < jour) en_retard.insert(d.toString(Qt::ISODate).toStdString());
            l_echeance = l_echeance || d == echeance;
        }
        EXPECT_TRUE(l_echeance);

        // The unpaid list of the school: those same instalments, late by their days to the school's day.
        const auto r = instance.appeler(u("GET"), u("/impayes/?ecole=%1").arg(e.ecole), nullptr, jeton);
        ASSERT_EQ(r.statut, 200) << r.corps.toStdString();
        std::set<std::string> listees;
        for (const Json& l : valeurs::champ(r.json, "impayes")) {
            if (texte(l, "inscription") != e.inscription) continue;
            const QDate d = jour_de(texte(l, "date_limite"));
            listees.insert(d.toString(Qt::ISODate).toStdString());
            EXPECT_EQ(valeurs::entier_ou(valeurs::champ(l, "jours_retard"), -1), d.daysTo(jour))
                << d.toString(Qt::ISODate).toStdString();
        }
        EXPECT_EQ(listees, en_retard);

        // A payment of the year's first month, cancelled now: dated the school's day.
        const QDate debut = QDate::fromString(u(soutien::EcolesDuSahel::DEBUT), Qt::ISODate);
        const soutien::FabriqueEcole apres(instance, u("Le jour de l'école"));
        const QString versement =
            apres.creer(u("encaissements"), Json{{"inscription", j(e.inscription)},
                                                 {"type_paiement", "mensualite"},
                                                 {"montant", MENSUALITE},
                                                 {"mois", debut.month()},
                                                 {"annee", debut.year()},
                                                 {"mode_paiement", "especes"},
                                                 {"date_paiement", j(debut.toString(Qt::ISODate))},
                                                 {"ecole", j(e.ecole)}});
        const Json annule =
            apres.ecrire(u("POST"), u("/ressources/encaissements/%1/annuler/").arg(versement), Json::object());
        EXPECT_EQ(texte(annule, "statut"), u("annule"));
        EXPECT_EQ(texte(annule, "annule_le").left(10), jour.toString(Qt::ISODate));

        // The year closed now: closed on the school's day, and what is left owed of it is received
        // on that day only (the other city's day is refused with the rule's sentence).
        const Json close =
            apres.ecrire(u("POST"), u("/ressources/annees-scolaires/%1/cloturer/").arg(e.annee), Json::object());
        EXPECT_EQ(texte(close, "cloturee_le").left(10), jour.toString(Qt::ISODate));
        const auto recu_le = [&](const QDate& le) {
            return instance.appeler(u("POST"), u("/encaissements/"),
                                    Json{{"inscription", j(e.inscription)},
                                         {"type_paiement", "inscription"},
                                         {"montant", 1000},
                                         {"annee", debut.year()},
                                         {"mode_paiement", "especes"},
                                         {"date_paiement", j(le.toString(Qt::ISODate))}},
                                    jeton);
        };
        const QDate autre = jour == echeance ? echeance.addDays(1) : echeance;
        const auto refuse = recu_le(autre);
        EXPECT_EQ(refuse.statut, 409) << refuse.corps.toStdString();
        EXPECT_TRUE(texte(refuse.json, "detail").endsWith(u("ce qui y reste dû se reçoit à la date du jour.")))
            << refuse.corps.toStdString();
        const auto recu = recu_le(jour);
        EXPECT_EQ(recu.statut, 201) << recu.corps.toStdString();
        EXPECT_EQ(texte(recu.json, "date_paiement"), jour.toString(Qt::ISODate));
    }
    // The instant lies where the two cities read two days.
    EXPECT_EQ(jours["Niamey"].toString(Qt::ISODate), echeance.addDays(1).toString(Qt::ISODate));
    EXPECT_EQ(jours["Bamako"].toString(Qt::ISODate), echeance.toString(Qt::ISODate));
}
