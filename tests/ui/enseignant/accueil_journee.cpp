// CTest label: grande_ecole_suite
// The head's home on a school day: the day's lessons of the whole school are judged against the
// holidays without reading a class of the mirror on the window thread when no holiday covers the
// day, and the lessons it counts are those the server serves for that day.
#include "cartes_accueil.h"
#include "soutien/acces/cadre.h"
#include "soutien/gestes_bureau.h"
#include "soutien/jours_de_classe.h"
#include "soutien/traces_sql.h"
#include "synchro/synchro.h"
#include "ui/enseignant/accueil.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

using essai_grande_ecole::valeur_de;

TEST(AccueilJournee, UnJourDeClasseLeDirecteurVoitSesCoursSansQueLaFenetreLiseUneClasse) {
    soutien::traces_sql::installer();
    soutien::InstanceDemo instance;
    const QDate jour = soutien::caler_sur_un_jour_de_classe(instance);
    // The mirror holds what the day is judged against: the school's holidays, classes and levels.
    soutien::OptionsBureau options{.miroir = true};
    options.avant = [](soutien::Bureau& b) {
        synchro::tirer(b.client, *b.miroir,
                       {QStringLiteral("conges"), QStringLiteral("classes"), QStringLiteral("niveaux")});
    };
    soutien::Bureau poste(instance, instance.identifiant(), instance.mot_de_passe(), options);
    espace::Espace& e = *poste.espace;
    // The screens' clock on the instance's school day: a clock no person sets.
    soutien::HorlogeFactice horloge{QDateTime(jour, QTime(10, 0)).toMSecsSinceEpoch()};
    // Every screen made first (each is made at its first opening), so that each takes the clock.
    for (const QString& code : e.codes_des_ecrans) e.ecran_de(code);
    for (ecran::EcranMetier* ecran : e.findChildren<ecran::EcranMetier*>()) ecran->horloge = &horloge;
    ASSERT_GT(poste.miroir->compter(QStringLiteral("conges")), 0);
    accueil::EcranAccueil* ecran = nullptr;
    ASSERT_TRUE(soutien::attendre(
        [&] {
            ecran = qobject_cast<accueil::EcranAccueil*>(e.ecran_courant());
            return ecran && !ecran->en_chargement() && !ecran->chiffres_en_attente();
        },
        30000));

    // F5 reads the day again, on the school day now.
    soutien::traces_sql::commencer();
    QWidget* clavier = QApplication::focusWidget();
    QTest::keyClick(clavier ? clavier : &e, Qt::Key_F5);
    ASSERT_TRUE(soutien::attendre([&] { return !ecran->en_chargement() && !ecran->chiffres_en_attente(); }, 30000));
    const std::vector<soutien::traces_sql::Pas> pas = soutien::traces_sql::finir();

    // The whole school's lessons of that weekday, as the server serves them to the head.
    const Json servis = poste.client.get(QStringLiteral("/emploi-du-temps/"),
                                         {{QStringLiteral("jour"), QString::number(jour.dayOfWeek() - 1)}});
    ASSERT_TRUE(servis.is_array());
    ASSERT_GT(servis.size(), 1u);
    EXPECT_EQ(ecran->cours_du_jour, static_cast<int>(servis.size()));
    EXPECT_FALSE(ecran->conge_du_jour.has_value());
    EXPECT_EQ(valeur_de(*ecran, QStringLiteral("Cours aujourd'hui")), QString::number(servis.size()));

    // No class of the mirror read on the window thread for it (one per class of the day before).
    long long classes = 0, fenetre = 0;
    for (const auto& p : pas) {
        if (p.ligne || p.fin || p.fil != std::this_thread::get_id()) continue;
        ++fenetre;
        if (p.sql.find("FROM r_classes") != std::string::npos) ++classes;
    }
    EXPECT_EQ(classes, 0);
    // What the window thread still asks the mirror for the load is a handful of statements, not
    // one per lesson or per class.
    EXPECT_LT(fenetre, static_cast<long long>(servis.size()));
}
