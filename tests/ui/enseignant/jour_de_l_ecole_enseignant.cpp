// CTest label: le_jour_de_l_ecole
// A teacher of a school of Niger (UTC+1) on a workstation whose process is at UTC, its clock at
// 23:30 UTC the evening before a school day and at 00:30 UTC that day: the roll call is dated the
// school's day, « Aujourd'hui » lists that day's lessons, the week shown holds it and its now-line
// stands at the school's hour, and « Exporter en .ics » on a workstation where no other screen was
// opened writes the school's zone. Each expected from the school's own day, computed here from the
// instant and the country's offset, and from the lessons the server lists for that weekday.
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/ecoles_au_niger.h"
#include "soutien/fuseau.h"
#include "soutien/jours_de_classe.h"
#include "soutien/postes_des_commandes.h"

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

struct Moment {
    const char* nom;
    int minutes_avant_minuit;  // the instant: this many minutes before midnight UTC starting the day J
};

const QStringList& jours() {
    static const QStringList j{QStringLiteral("lundi"),   QStringLiteral("mardi"),    QStringLiteral("mercredi"),
                               QStringLiteral("jeudi"),   QStringLiteral("vendredi"), QStringLiteral("samedi"),
                               QStringLiteral("dimanche")};
    return j;
}

// The demo teacher's copy, pulled as his first download does, and his workspace on it.
struct Poste {
    essai_commandes::Demo prof{config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE};
    attente::FileDattente file{prof.dossier.chemin(), prof.cle()};
    std::unique_ptr<espace::Espace> e;
    Poste() {
        e = prof.espace(&file);
        essai_commandes::montrer(*e);
        e->resize(1366, 768);
        parcours::synchro_de_l_ouverture_finie(*e);
    }
    ~Poste() {
        e.reset();
        file.fermer();
    }
};

}  // namespace

TEST(JourDeLEcoleEnseignant, AppelAujourdhuiSemaineEtExportSontDuJourDeLEcole) {
    const Fuseau utc("UTC0");
    soutien::InstanceDemo& i = soutien::instance_au_niger();
    // A school day J of the instance; the server's clock on it.
    const QDate j = soutien::caler_sur_un_jour_de_classe(i);
    const qint64 minuit_utc = QDateTime(j, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const QString zone = soutien::zone_du_niger();
    ASSERT_FALSE(zone.isEmpty());

    // J's lessons of the teacher, as the server lists them for that weekday.
    const int rang_du_jour = j.dayOfWeek() - 1;
    Poste p;
    const Json emploi = p.prof.client->get(QStringLiteral("/emploi-du-temps/"),
                                           {{QStringLiteral("jour"), QString::number(rang_du_jour)}});
    QStringList debuts;
    for (const Json& c : emploi.is_array() ? emploi : emploi.value("results", Json::array()))
        if (valeurs::entier_ou(valeurs::champ(c, "jour"), -1) == rang_du_jour ||
            valeurs::texte_ou_vide(c, "jour").toLower() == jours().at(rang_du_jour))
            debuts << valeurs::texte_ou_vide(c, "heure_debut").left(5);
    debuts.sort();

    soutien::DossierTemporaire dossier;
    int rang_du_moment = 0;
    for (const Moment& m :
         {Moment{"23:30 UTC la veille", 30}, Moment{"00:30 UTC le jour", -30}, Moment{"08:30 UTC le jour", -510}}) {
        SCOPED_TRACE(m.nom);
        const qint64 instant = minuit_utc - m.minutes_avant_minuit * 60'000LL;
        const soutien::HorlogeDuJour horloge(instant);
        const QDateTime la_bas = soutien::mur_du_niger(instant);
        ASSERT_EQ(la_bas.date(), j);  // the school's day is J at both instants

        // « Aujourd'hui » of the home: J's lessons, never the day before's.
        ASSERT_TRUE(parcours::ouvrir_le_code(*p.e, QStringLiteral("accueil")));
        auto* accueil = qobject_cast<accueil::EcranAccueil*>(p.e->ecran_courant());
        ASSERT_NE(accueil, nullptr);
        soutien::touche(Qt::Key_F5, Qt::NoModifier, accueil);  // read again on this clock
        const QString aucun_veille = QStringLiteral("Aucun cours ") + jours().at((rang_du_jour + 6) % 7) + '.';
        ASSERT_TRUE(attendre([&] { return !accueil->liste_jour->text().isEmpty(); }));
        const QString texte = accueil->liste_jour->text();
        EXPECT_NE(texte, aucun_veille);
        if (debuts.isEmpty()) {
            EXPECT_EQ(texte, QStringLiteral("Aucun cours ") + jours().at(rang_du_jour) + '.');
        } else {
            EXPECT_EQ(texte.split('\n').size(), debuts.size()) << texte.toStdString();
            for (const QString& d : debuts)
                EXPECT_TRUE(texte.contains(d)) << d.toStdString() << " in " << texte.toStdString();
        }

        // The roll call: dated J, as its day field and its subtitle say.
        ASSERT_TRUE(parcours::ouvrir_le_code(*p.e, QStringLiteral("appel")));
        auto* appel = qobject_cast<appel::EcranAppel*>(p.e->ecran_courant());
        ASSERT_NE(appel, nullptr);
        soutien::touche(Qt::Key_F5, Qt::NoModifier, appel);
        ASSERT_TRUE(attendre([&] { return appel->choix_jour->date() == j; }))
            << appel->choix_jour->date().toString(Qt::ISODate).toStdString();
        EXPECT_TRUE(attendre([&] {
            return appel->entete->sous_titre->text().contains(j.toString(QStringLiteral("dd/MM/yyyy")));
        })) << appel->entete->sous_titre->text().toStdString();

        // The week: J's, its today J, its now-line at the school's hour.
        ASSERT_TRUE(parcours::ouvrir_le_code(*p.e, QStringLiteral("emploi_du_temps")));
        auto* emploi_ecran = qobject_cast<emploi::EcranEmploiDuTemps*>(p.e->ecran_courant());
        ASSERT_NE(emploi_ecran, nullptr);
        soutien::touche(Qt::Key_F5, Qt::NoModifier, emploi_ecran);
        ASSERT_NE(emploi_ecran->agenda, nullptr);
        calendrier::Agenda& agenda = *emploi_ecran->agenda;
        EXPECT_TRUE(attendre([&] { return agenda.aujourdhui() == j; }));
        EXPECT_EQ(agenda.maintenant(), la_bas.time());
        const QDate lundi = j.addDays(1 - j.dayOfWeek());
        EXPECT_EQ(agenda.reference.addDays(1 - agenda.reference.dayOfWeek()), lundi)
            << agenda.reference.toString(Qt::ISODate).toStdString();

        // « Exporter en .ics »: the school's zone, its lessons at the school's hours.
        const QString chemin = dossier.chemin() + QStringLiteral("/semaine-") + QString::number(rang_du_moment++);
        modale::Guichet guichet;
        guichet.fichier_a_enregistrer = [&](QWidget*, const QString&, const QString&, const QString&) {
            return chemin;
        };
        const modale::GuichetTemporaire pose(guichet);
        ASSERT_TRUE(emploi_ecran->bouton_ics->isVisible());
        parcours::cliquer(emploi_ecran->bouton_ics);
        QFile f(chemin + QStringLiteral(".ics"));
        ASSERT_TRUE(attendre([&] { return f.exists(); }));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString ics = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(ics.contains(QStringLiteral("TZID:") + zone + QStringLiteral("\r\n")))
            << ics.left(600).toStdString();
        EXPECT_TRUE(ics.contains(QStringLiteral("TZOFFSETTO:+0100\r\n"))) << ics.left(600).toStdString();
        if (!debuts.isEmpty()) {
            const QString debut = QStringLiteral("DTSTART;TZID=") + zone + QLatin1Char(':') +
                                  j.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('T') +
                                  QString(debuts.front()).remove(QLatin1Char(':')) + QStringLiteral("00");
            EXPECT_TRUE(ics.contains(debut)) << debut.toStdString();
        }
    }
}
