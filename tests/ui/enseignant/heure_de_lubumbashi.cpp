// CTest label: l_heure_de_chaque_ecole
// A teacher of a school of Lubumbashi (RD Congo, UTC+2, not Kinshasa's hour) on a workstation
// set to Tokyo's or New York's zone: at 22:30 UTC the evening before a school day it is already
// that day at his school, and « Aujourd'hui », the roll call, the week and « Exporter en .ics »
// say so. And his first sign-in on a line that drops every answer: once the line is back, the
// next synchronisation learns his zone and the roll call's day and the export follow it without
// a restart. Each expected from the instant and the town's offset computed here, the zone named
// checked against the system's zones of the RD Congo.
#include "soutien/acces/cadre.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/ecoles_au_niger.h"
#include "soutien/fuseau.h"
#include "soutien/jours_de_classe.h"
#include "soutien/postes_des_commandes.h"
#include "soutien/temps_de_l_espace.h"

#include "api/enseignant.h"
#include "socle/jour_de_l_ecole.h"
#include "ui/enseignant/accueil.h"
#include "ui/enseignant/appel.h"
#include "ui/enseignant/calendrier.h"
#include "ui/enseignant/emploi.h"
#include "ui/kit/modale.h"

#include <QDateEdit>
#include <QFile>
#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using parcours::attendre;

constexpr int DECALAGE_DE_LUBUMBASHI_S = 7200;  // UTC+2 all year

// The shared demo instance with every school put in Lubumbashi, once, before any copy is pulled.
soutien::InstanceDemo& instance_a_lubumbashi() {
    static soutien::InstanceDemo& i = []() -> soutien::InstanceDemo& {
        soutien::InstanceDemo& d = essai_commandes::instance();
        const Json page =
            d.appeler(QStringLiteral("GET"), QStringLiteral("/ressources/ecoles/?taille=1000"), nullptr, d.jeton())
                .json;
        for (const Json& e : page.value("results", Json::array())) {
            const QString id = valeurs::texte_ou_vide(e, "id");
            const auto r = d.appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/ecoles/") + id + '/',
                                     Json{{"pays", "RD Congo"}, {"ville", "Lubumbashi"}}, d.jeton());
            EXPECT_EQ(r.statut, 200) << r.corps.toStdString();
        }
        return d;
    }();
    return i;
}

QDateTime mur(qint64 ms) {
    const QDateTime d = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).addSecs(DECALAGE_DE_LUBUMBASHI_S);
    return QDateTime(d.date(), d.time());
}

// The zone an export names: one of the RD Congo's, at Lubumbashi's offset on that instant.
bool zone_de_lubumbashi(const QString& zone, qint64 ms) {
    const QByteArray id = zone.toLatin1();
    return QTimeZone::availableTimeZoneIds(QLocale::CongoKinshasa).contains(id) &&
           QTimeZone(id).offsetFromUtc(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)) == DECALAGE_DE_LUBUMBASHI_S;
}

// The TZID an export writes.
QString tzid(const QString& ics) {
    const qsizetype i = ics.indexOf(QStringLiteral("TZID:"));
    if (i < 0) return {};
    return ics.mid(i + 5, ics.indexOf(QStringLiteral("\r\n"), i) - i - 5);
}

// The week's export, written through « Exporter en .ics ».
QString exporter(emploi::EcranEmploiDuTemps& ecran, const QString& chemin) {
    modale::Guichet guichet;
    guichet.fichier_a_enregistrer = [&](QWidget*, const QString&, const QString&, const QString&) { return chemin; };
    const modale::GuichetTemporaire pose(guichet);
    EXPECT_TRUE(ecran.bouton_ics->isVisible());
    parcours::cliquer(ecran.bouton_ics);
    QFile f(chemin + QStringLiteral(".ics"));
    EXPECT_TRUE(attendre([&] { return f.exists(); }));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

const QStringList& jours() {
    static const QStringList j{QStringLiteral("lundi"),   QStringLiteral("mardi"),    QStringLiteral("mercredi"),
                               QStringLiteral("jeudi"),   QStringLiteral("vendredi"), QStringLiteral("samedi"),
                               QStringLiteral("dimanche")};
    return j;
}

}  // namespace

TEST(HeureDeLubumbashi, AujourdhuiAppelSemaineEtExportALHeureDeLEcole) {
    soutien::InstanceDemo& i = instance_a_lubumbashi();
    const QDate j = soutien::caler_sur_un_jour_de_classe(i);
    const qint64 minuit_utc = QDateTime(j, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();

    essai_commandes::Demo prof{config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE};
    attente::FileDattente file{prof.dossier.chemin(), prof.cle()};
    // J's lessons of the teacher, as the server lists them for that weekday.
    const int rang_du_jour = j.dayOfWeek() - 1;
    const Json emploi = prof.client->get(QStringLiteral("/emploi-du-temps/"),
                                         {{QStringLiteral("jour"), QString::number(rang_du_jour)}});
    QStringList debuts;
    for (const Json& c : emploi.is_array() ? emploi : emploi.value("results", Json::array()))
        if (valeurs::entier_ou(valeurs::champ(c, "jour"), -1) == rang_du_jour)
            debuts << valeurs::texte_ou_vide(c, "heure_debut").left(5);
    debuts.sort();
    std::unique_ptr<espace::Espace> e = prof.espace(&file);
    essai_commandes::montrer(*e);
    e->resize(1366, 768);
    parcours::synchro_de_l_ouverture_finie(*e);

    soutien::DossierTemporaire dossier;
    int rang = 0;
    for (const char* ordinateur : {"JST-9", "EST5EDT,M3.2.0,M11.1.0"}) {
        const Fuseau fuseau(ordinateur);
        // 22:30 and 23:30 UTC the evening before (Kinshasa still on the day before), 08:30 UTC J.
        for (const int minutes_avant_minuit : {90, 30, -510}) {
            const qint64 instant = minuit_utc - minutes_avant_minuit * 60'000LL;
            SCOPED_TRACE(std::string(ordinateur) + " " +
                         QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC).toString(Qt::ISODate).toStdString());
            const soutien::HorlogeDuJour horloge(instant);
            const QDateTime la_bas = mur(instant);
            ASSERT_EQ(la_bas.date(), j);

            ASSERT_TRUE(parcours::ouvrir_le_code(*e, QStringLiteral("accueil")));
            auto* accueil = qobject_cast<accueil::EcranAccueil*>(e->ecran_courant());
            ASSERT_NE(accueil, nullptr);
            soutien::touche(Qt::Key_F5, Qt::NoModifier, accueil);
            ASSERT_TRUE(attendre([&] { return !accueil->liste_jour->text().isEmpty(); }));
            const QString texte = accueil->liste_jour->text();
            if (debuts.isEmpty()) {
                EXPECT_EQ(texte, QStringLiteral("Aucun cours ") + jours().at(rang_du_jour) + '.');
            } else {
                EXPECT_EQ(texte.split('\n').size(), debuts.size()) << texte.toStdString();
                for (const QString& d : debuts) EXPECT_TRUE(texte.contains(d)) << texte.toStdString();
            }

            ASSERT_TRUE(parcours::ouvrir_le_code(*e, QStringLiteral("appel")));
            auto* appel = qobject_cast<appel::EcranAppel*>(e->ecran_courant());
            ASSERT_NE(appel, nullptr);
            soutien::touche(Qt::Key_F5, Qt::NoModifier, appel);
            EXPECT_TRUE(attendre([&] { return appel->choix_jour->date() == j; }))
                << appel->choix_jour->date().toString(Qt::ISODate).toStdString();

            ASSERT_TRUE(parcours::ouvrir_le_code(*e, QStringLiteral("emploi_du_temps")));
            auto* semaine = qobject_cast<emploi::EcranEmploiDuTemps*>(e->ecran_courant());
            ASSERT_NE(semaine, nullptr);
            soutien::touche(Qt::Key_F5, Qt::NoModifier, semaine);
            ASSERT_NE(semaine->agenda, nullptr);
            EXPECT_TRUE(attendre([&] { return semaine->agenda->aujourdhui() == j; }));
            EXPECT_EQ(semaine->agenda->maintenant(), la_bas.time());

            const QString ics =
                exporter(*semaine, dossier.chemin() + QStringLiteral("/semaine-") + QString::number(rang++));
            EXPECT_TRUE(zone_de_lubumbashi(tzid(ics), instant)) << ics.left(600).toStdString();
            EXPECT_TRUE(ics.contains(QStringLiteral("TZOFFSETTO:+0200\r\n"))) << ics.left(600).toStdString();
            if (!debuts.isEmpty()) {
                const QString debut = QLatin1Char(':') + j.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('T') +
                                      QString(debuts.front()).remove(QLatin1Char(':')) + QStringLiteral("00");
                EXPECT_TRUE(ics.contains(QStringLiteral("DTSTART;TZID=") + tzid(ics) + debut)) << debut.toStdString();
            }
        }
    }
    e.reset();
    file.fermer();
}

TEST(HeureDeLubumbashi, UnePremiereConnexionSansReponsesApprendSonFuseauQuandLaLigneRevient) {
    const Fuseau tokyo("JST-9");
    soutien::InstanceDemo& i = instance_a_lubumbashi();
    const QDate j = soutien::caler_sur_un_jour_de_classe(i);
    // 22:30 UTC the evening before J: J at Lubumbashi, the day before at Bamako's hour.
    const qint64 instant = QDateTime(j, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() - 90 * 60'000LL;
    ASSERT_EQ(mur(instant).date(), j);
    soutien::TempsDeLEspace temps;
    temps.horloge.avancer(instant - temps.horloge.epoque_ms());
    jour_de_l_ecole::poser_l_horloge(&temps.horloge);

    // A fresh workstation: signed in and its copy pulled, then every answer dropped.
    essai_commandes::Demo prof{config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE};
    attente::FileDattente file{prof.dossier.chemin(), prof.cle()};
    // The sign-in's account, read before the cuts began, as « Se connecter » reads and keeps it.
    api::enseignant::qui_suis_je(*prof.client, prof.cache.get());
    i.poser_pannes(0, 0, 1.0);
    std::unique_ptr<espace::Espace> e = prof.espace(&file);
    essai_commandes::montrer(*e);
    e->resize(1366, 768);
    ASSERT_TRUE(attendre([&] { return !essai::acces(e.get())._etait_en_ligne(); }, 60000));
    ASSERT_TRUE(parcours::ouvrir_le_code(*e, QStringLiteral("appel")));
    auto* appel = qobject_cast<appel::EcranAppel*>(e->ecran_courant());
    ASSERT_NE(appel, nullptr);

    // The line back: the probe hears the instance, and the zone is asked again.
    i.poser_pannes(0, 0, 0.0);
    for (int essai = 0; essai < 5 && !essai::acces(e.get())._etait_en_ligne(); ++essai) {
        const std::size_t avant = temps.sondes.size();
        if (temps.tirer(temps.sondes) < 0) break;
        attendre([&] { return essai::acces(e.get())._etait_en_ligne() || temps.sondes.size() > avant; });
    }
    ASSERT_TRUE(attendre([&] { return essai::acces(e.get())._etait_en_ligne(); }));
    // The roll call on show reads its day again by itself: J, the school's.
    EXPECT_TRUE(attendre([&] { return appel->choix_jour->date() == j; }))
        << appel->choix_jour->date().toString(Qt::ISODate).toStdString();

    ASSERT_TRUE(parcours::ouvrir_le_code(*e, QStringLiteral("emploi_du_temps")));
    auto* semaine = qobject_cast<emploi::EcranEmploiDuTemps*>(e->ecran_courant());
    ASSERT_NE(semaine, nullptr);
    EXPECT_TRUE(attendre([&] { return semaine->agenda && semaine->agenda->aujourdhui() == j; }));
    soutien::DossierTemporaire dossier;
    const QString ics = exporter(*semaine, dossier.chemin() + QStringLiteral("/apres-le-retour"));
    EXPECT_TRUE(zone_de_lubumbashi(tzid(ics), instant)) << ics.left(600).toStdString();

    jour_de_l_ecole::poser_l_horloge(nullptr);
    e.reset();
    file.fermer();
}
