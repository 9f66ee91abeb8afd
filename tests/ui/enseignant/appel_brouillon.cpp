// CTest label: rien_ne_se_perd
// Statuses marked on the roll call and not closed are not lost to a SIGTERM: a program whose
// teacher marked a pupil absent ends on the signal with the marks kept as the draft of that class
// and day, and the next roll call of that class and day shows them again, still to be closed,
// saying so.
#include "soutien/banc_des_parcours.h"
#include "soutien/enfant.h"
#include "soutien/jours_de_classe.h"
#include "soutien/poste_enseignant_sur_dossier.h"
#include "ui/cadre/app.h"
#include "ui/cadre/fenetre.h"
#include "ui/enseignant/appel.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

using parcours::attendre;

using soutien::argument;

// The teacher's workspace on the data folder, against the instance, shown.
using Banc = soutien::PosteEnseignantSurDossier;

QComboBox* choix_de(appel::EcranAppel& e, int rang) {
    return qobject_cast<QComboBox*>(e.tableau->cellWidget(rang, appel::COL_STATUT));
}

// The statuses' codes on screen, pupil by pupil.
QMap<QString, QString> statuts_a_l_ecran(appel::EcranAppel& e) {
    QMap<QString, QString> r;
    for (const api::enseignant::LigneAppel& l : e.lignes()) r.insert(l.eleve, l.statut);
    return r;
}

}  // namespace

// The workstation's program with the teacher's roll call on show and the first pupil's status
// moved down by one key, not closed; `--repere` receives the class, the day and the statuses on
// screen once marked.
SCENARIO_ENFANT(appel_marque) {
    const QString racine = argument(argc, argv, QStringLiteral("racine"));
    const QString dossier = argument(argc, argv, QStringLiteral("dossier"));
    const QString repere = argument(argc, argv, QStringLiteral("repere"));
    const QDate jour = QDate::fromString(argument(argc, argv, QStringLiteral("jour")), Qt::ISODate);
    return app::main(argc, argv, [=]() {
        auto fenetre = std::make_unique<Fenetre>(dossier);
        Fenetre* f = fenetre.get();
        QTimer::singleShot(0, f, [f, racine, dossier, repere, jour] {
            const auto echec = [&repere](const QString& raison) {
                QFile sortie(repere);
                if (sortie.open(QIODevice::WriteOnly))
                    sortie.write(json::octets(json::compact(Json{{"echec", json::utf8(raison)}})));
            };
            auto* banc = new Banc(racine, dossier, f);
            appel::EcranAppel* ecran = banc->ouvrir_l_appel(jour);
            if (!ecran) {
                auto* montre = banc->espace->pages->currentWidget();
                echec(QStringLiteral("l'appel ne s'ouvre pas : ") +
                      (montre ? QString::fromUtf8(montre->metaObject()->className()) : QStringLiteral("rien")));
                return;
            }
            QComboBox* choix = choix_de(*ecran, 0);
            if (!choix) {
                echec(QStringLiteral("pas de statut sur la première ligne"));
                return;
            }
            choix->setFocus();
            QTest::keyClick(choix, Qt::Key_Down);
            QApplication::processEvents();
            Json statuts = Json::object();
            for (const auto& [eleve, statut] : statuts_a_l_ecran(*ecran).asKeyValueRange())
                statuts[json::utf8(eleve)] = json::utf8(statut);
            const Json marque{{"classe", json::utf8(ecran->classe()->identifiant)},
                              {"jour", json::utf8(ecran->jour())},
                              {"non_envoye", json::utf8(ecran->travail_non_envoye())},
                              {"statuts", statuts}};
            QFile sortie(repere);
            if (sortie.open(QIODevice::WriteOnly)) sortie.write(json::octets(json::compact(marque)));
        });
        return fenetre;
    });
}

TEST(AppelBrouillon, UnSIGTERMGardeLesStatutsMarquesQueLAppelSuivantReprend) {
    soutien::InstanceDemo instance;
    const QDate jour = soutien::caler_sur_un_jour_de_classe(instance);
    soutien::DossierTemporaire racine;
    const QString dossier = racine.fichier(QStringLiteral("poste"));
    QDir().mkpath(dossier);
    const QString repere = racine.fichier(QStringLiteral("marque.json"));
    soutien::Enfant enfant(soutien::Enfant::moi_meme(),
                           {QStringLiteral("--enfant=appel_marque"),
                            QStringLiteral("--racine=") + instance.racine_api(), QStringLiteral("--dossier=") + dossier,
                            QStringLiteral("--repere=") + repere,
                            QStringLiteral("--jour=") + jour.toString(Qt::ISODate)},
                           soutien::environnement_enfant(racine.chemin()));
    ASSERT_TRUE(enfant.attendre_que([&] { return QFile::exists(repere) && QFileInfo(repere).size() > 0; }, 120000));
    const std::optional<Json> marque = json::lire(soutien::lire_fichier(repere).toUtf8());
    ASSERT_TRUE(marque && marque->is_object());
    ASSERT_FALSE(marque->contains("echec")) << json::chaine(marque->at("echec")).toStdString();
    // The mark was typed work not sent, as the close question would have said.
    ASSERT_FALSE(valeurs::texte_ou_vide(*marque, "non_envoye").isEmpty());
    enfant.signaler(SIGTERM);
    const soutien::Issue issue = enfant.fin(60000);
    ASSERT_TRUE(issue.termine);
    EXPECT_EQ(issue.signal, 0);

    // The next roll call of that class and day shows the marks again, still to be closed.
    Banc banc(instance.racine_api(), dossier);
    appel::EcranAppel* ecran = banc.ouvrir_l_appel(jour);
    ASSERT_NE(ecran, nullptr);
    ASSERT_EQ(ecran->classe()->identifiant, valeurs::texte_ou_vide(*marque, "classe"));
    ASSERT_EQ(ecran->jour(), valeurs::texte_ou_vide(*marque, "jour"));
    QMap<QString, QString> attendus;
    for (const auto& [eleve, statut] : marque->at("statuts").items())
        attendus.insert(QString::fromStdString(eleve), json::chaine(statut));
    EXPECT_EQ(statuts_a_l_ecran(*ecran), attendus);
    EXPECT_FALSE(ecran->travail_non_envoye().isEmpty());
    bool dit = false;
    for (const QLabel* l : ecran->findChildren<QLabel*>())
        dit = dit || (l->isVisible() && l->text().contains(QStringLiteral("Brouillon repris")));
    EXPECT_TRUE(dit);
    // Nothing went to the server: the roll call is still to be closed there.
    EXPECT_EQ(banc.file->nombre(), 0);
}
