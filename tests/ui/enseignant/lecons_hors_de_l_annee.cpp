// CTest label: l_heure_de_chaque_ecole
// A lesson exists only on the days of its school's year: the head's home of « Tout mon
// périmètre » counts no lesson on a weekday after every school's year ended, and the week of
// that day draws none, while a school day of the year counts and draws them. The days are
// chosen here from the years' rows the instance serves and the weekdays its timetable lists.
#include "ui/ressource/jours_banc.h"

#include "socle/jour_de_l_ecole.h"
#include "ui/enseignant/accueil.h"
#include "ui/enseignant/calendrier.h"
#include "ui/enseignant/emploi.h"
#include "ui/kit/widgets.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

using parcours::attendre;

QString cours_du_jour(const accueil::EcranAccueil& e) {
    for (QWidget* w : e.bord->cartes)
        if (auto* c = qobject_cast<widgets::CarteChiffre*>(w))
            if (c->etiquette->text().compare(QStringLiteral("Cours aujourd'hui"), Qt::CaseInsensitive) == 0)
                return c->valeur->text();
    return {};
}

}  // namespace

TEST(LeconsHorsDeLAnnee, NiLAccueilNiLaSemaineNeMontrentUnCoursApresLaFinDeLAnnee) {
    const jours::Calendrier& cal = jours::calendrier();
    soutien::InstanceDemo& i = jours::instance();
    // The last day of the years the weekly slots belong to, and the weekdays they have lessons on.
    const auto lignes = [&](const char* ressource) {
        return valeurs::champ(i.appeler(QStringLiteral("GET"),
                                        QStringLiteral("/ressources/%1/?taille=1000").arg(QLatin1String(ressource)),
                                        nullptr, i.jeton())
                                  .json,
                              "results");
    };
    QSet<QString> leurs_annees;
    for (const Json& c : lignes("creneaux")) leurs_annees.insert(valeurs::texte_ou_vide(c, "annee_scolaire"));
    QDate fin;
    for (const Json& a : lignes("annees-scolaires")) {
        if (!leurs_annees.contains(valeurs::texte_ou_vide(a, "id"))) continue;
        const QDate f = QDate::fromString(valeurs::texte_ou_vide(a, "date_fin").left(10), Qt::ISODate);
        if (f.isValid() && (!fin.isValid() || f > fin)) fin = f;
    }
    ASSERT_TRUE(fin.isValid());
    QSet<int> jours_de_cours;
    const Json emploi = i.appeler(QStringLiteral("GET"), QStringLiteral("/emploi-du-temps/"), nullptr, i.jeton()).json;
    for (const Json& l : emploi.is_array() ? emploi : valeurs::champ(emploi, "results"))
        jours_de_cours.insert(static_cast<int>(valeurs::entier_ou(valeurs::champ(l, "jour"), -1)));
    // A weekday with lessons a week at least after the end of their years: its whole week is after it.
    QDate apres = fin.addDays(7);
    while (apres.dayOfWeek() > 5 || !jours_de_cours.contains(apres.dayOfWeek() - 1)) apres = apres.addDays(1);

    auto poste = jours::direction(QString());
    ASSERT_FALSE(poste->compte.est_enseignant);
    // The school's day every screen reads, on the workstation's clock.
    jour_de_l_ecole::poser_l_horloge(&poste->horloge);
    for (const QDate& jour : {cal.ouvert, apres}) {
        const bool dans_l_annee = jour == cal.ouvert;
        SCOPED_TRACE(jour.toString(Qt::ISODate).toStdString());
        poste->regler(jours::matin(jour));
        ASSERT_TRUE(parcours::ouvrir_le_code(*poste->espace, QStringLiteral("accueil")));
        auto* accueil = poste->ecran<accueil::EcranAccueil>();
        ASSERT_NE(accueil, nullptr);
        poste->actualiser();
        ASSERT_TRUE(attendre([&] { return !accueil->en_chargement() && !accueil->chiffres_en_attente(); }));
        const QString n = cours_du_jour(*accueil);
        if (dans_l_annee)
            EXPECT_GT(n.toInt(), 0) << n.toStdString();
        else
            EXPECT_TRUE(n.isEmpty()) << n.toStdString();

        ASSERT_TRUE(parcours::ouvrir_le_code(*poste->espace, QStringLiteral("emploi_du_temps")));
        auto* semaine = poste->ecran<emploi::EcranEmploiDuTemps>();
        ASSERT_NE(semaine, nullptr);
        poste->actualiser();
        ASSERT_NE(semaine->agenda, nullptr);
        ASSERT_TRUE(attendre([&] { return semaine->agenda->aujourdhui() == jour; }));
        parcours::cliquer(semaine->bouton_aujourdhui);
        ASSERT_TRUE(attendre([&] { return semaine->agenda->reference.weekNumber() == jour.weekNumber(); }))
            << semaine->agenda->reference.toString(Qt::ISODate).toStdString();
        int apres_la_fin = 0, le_jour = 0;
        for (const Json& c : semaine->agenda->creneaux) {
            const QDate d = QDate::fromString(valeurs::texte_ou_vide(c, "date").left(10), Qt::ISODate);
            if (d > fin) ++apres_la_fin;
            if (d == jour) ++le_jour;
        }
        EXPECT_EQ(apres_la_fin, 0);
        if (dans_l_annee) {
            EXPECT_GT(le_jour, 0);
        }
    }
    jour_de_l_ecole::poser_l_horloge(nullptr);
}
