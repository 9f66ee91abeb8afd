// CTest label: classes_cahier
// The text book against the demo instance: the teacher's sessions it serves (validated or not,
// chapters of the syllabus or typed, all before its today), the validation and the rejection of a
// session by the school office, and, in a workspace signed in as the head of school over a mirror
// pulled from the instance, a session of the text book opened in the screen of the sessions.
#include "ui/enseignant/cahier.h"

#include "api/capacites.h"
#include "api/client.h"
#include "api/enseignant.h"
#include "api/instance.h"
#include "reglages.h"
#include "socle/valeurs.h"
#include "soutien/clavier_souris.h"
#include "soutien/espace_sur_miroir.h"
#include "soutien/instance_demo.h"
#include "soutien/selecteur_clavier.h"
#include "soutien/soutien.h"
#include "stockage/cache.h"
#include "stockage/config.h"
#include "stockage/miroir.h"
#include "ui/cadre/espace.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <QApplication>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using soutien::InstanceDemo;

QString id_de(const Json& v) { return valeurs::texte_ou_vide(v); }

struct CahierInstance : ::testing::Test {
    InstanceDemo instance;
    api::client::ClientApi direction{instance.racine_api()};
    CahierInstance() { direction.connecter(instance.identifiant(), instance.mot_de_passe()); }

    std::vector<Json> seances() {
        std::vector<Json> v;
        for (const Json& s : direction.pages(QStringLiteral("/ressources/seances/"))) v.push_back(s);
        return v;
    }
};

TEST_F(CahierInstance, les_seances_du_professeur_et_leur_jugement) {
    const std::vector<Json> toutes = seances();
    ASSERT_FALSE(toutes.empty());
    const QString aujourdhui = instance.horloge().date().toString(Qt::ISODate);
    std::map<QString, int> par_statut;
    std::set<QString> classes;
    int du_programme = 0, tapes = 0;
    for (const Json& s : toutes) {
        const QString statut = valeurs::texte_de(s, "statut");
        ++par_statut[statut];
        // The text book's sessions (their chapter from the syllabus or typed) are of his classes.
        if (!valeurs::texte_ou_vide(s, "chapitre_titre").isEmpty() ||
            !valeurs::texte_ou_vide(s, "chapitre_libre").isEmpty())
            classes.insert(id_de(s["classe"]));
        // The text book's sessions lie before today; today's are the check-ins of the on-site board.
        if (valeurs::texte_de(s, "date") == aujourdhui) {
            EXPECT_TRUE(valeurs::texte_ou_vide(s, "chapitre_titre").isEmpty());
            EXPECT_TRUE(valeurs::texte_ou_vide(s, "chapitre_libre").isEmpty());
        } else {
            EXPECT_LT(valeurs::texte_de(s, "date"), aujourdhui);
        }
        EXPECT_FALSE(valeurs::texte_de(s, "contenu_traite").isEmpty());
        if (!valeurs::texte_ou_vide(s, "chapitre_titre").isEmpty()) ++du_programme;
        if (!valeurs::texte_ou_vide(s, "chapitre_libre").isEmpty()) ++tapes;
        if (statut == QStringLiteral("valide")) {
            EXPECT_EQ(valeurs::texte_de(s, "statut_display"), QStringLiteral("Validée"));
        }
    }
    EXPECT_GT(par_statut[QStringLiteral("valide")], par_statut[QStringLiteral("saisie")]);
    EXPECT_GT(par_statut[QStringLiteral("saisie")], 0);
    EXPECT_EQ(par_statut[QStringLiteral("validee")], 0);
    EXPECT_GT(du_programme, 0);
    EXPECT_GT(tapes, 0);
    // The teacher's classes, and only them.
    api::client::ClientApi professeur(instance.racine_api());
    professeur.connecter(config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
    std::set<QString> siennes;
    for (const auto& c : api::enseignant::enseignement(professeur).first.classes) siennes.insert(c.identifiant);
    for (const QString& c : classes) EXPECT_TRUE(siennes.count(c)) << c.toStdString();

    // The head validates a declared session: "valide", which the text book then counts.
    const Json* declaree = nullptr;
    const Json* autre = nullptr;
    for (const Json& s : toutes)
        if (valeurs::texte_de(s, "statut") == QStringLiteral("saisie")) {
            autre = declaree;
            declaree = &s;
        }
    ASSERT_NE(declaree, nullptr);
    ASSERT_NE(autre, nullptr);
    const QString id = id_de((*declaree)["id"]);
    const QString classe = id_de((*declaree)["classe"]);
    const qsizetype avant = cahier::cahier_de_textes(toutes, classe).size();
    const QString jeton = instance.jeton();
    const auto valide = instance.appeler(
        QStringLiteral("POST"), QStringLiteral("/seances/") + id + QStringLiteral("/valider/"), Json::object(), jeton);
    ASSERT_EQ(valide.statut, 200) << valide.corps.toStdString();
    EXPECT_EQ(valide.json["statut"], "valide");
    EXPECT_EQ(valide.json["statut_display"], "Validée");
    const std::vector<Json> apres = seances();
    EXPECT_EQ(cahier::cahier_de_textes(apres, classe).size(), avant + 1);

    // A validated session is not rejected any more; another declared one is, its reason trimmed.
    const QString rejeter = QStringLiteral("/seances/") + id + QStringLiteral("/rejeter/");
    EXPECT_EQ(instance.appeler(QStringLiteral("POST"), rejeter, Json{{"motif", "x"}}, jeton).statut, 409);
    const QString rejeter_l_autre = QStringLiteral("/seances/") + id_de((*autre)["id"]) + QStringLiteral("/rejeter/");
    const auto rejet =
        instance.appeler(QStringLiteral("POST"), rejeter_l_autre, Json{{"motif", " Contenu absent. "}}, jeton);
    ASSERT_EQ(rejet.statut, 200);
    EXPECT_EQ(rejet.json["statut"], "rejetee");
    EXPECT_EQ(rejet.json["motif_rejet"], "Contenu absent.");
    EXPECT_EQ(cahier::cahier_de_textes(seances(), classe).size(), avant + 1);

    // The teacher may not judge; an unknown session is not found.
    const auto refus =
        instance.appeler(QStringLiteral("POST"), QStringLiteral("/seances/") + id + QStringLiteral("/valider/"),
                         Json::object(), professeur.jetons()->acces);
    EXPECT_EQ(refus.statut, 403);
    EXPECT_EQ(
        instance.appeler(QStringLiteral("POST"), QStringLiteral("/seances/inconnue/valider/"), Json::object(), jeton)
            .statut,
        404);
}

TEST_F(CahierInstance, une_seance_du_cahier_s_ouvre_dans_l_ecran_des_seances) {
    soutien::DossierTemporaire dossier;
    cache::Cache cache(dossier.chemin(), instance.identifiant());
    miroir::Miroir miroir(dossier.chemin(), QStringLiteral("demo|direction"));
    for (const char* r : {"ecoles", "annees-scolaires", "classes", "matieres", "enseignants", "seances"})
        miroir.poser(QString::fromLatin1(r),
                     direction.pages(QStringLiteral("/ressources/") + QString::fromLatin1(r) + QLatin1Char('/')));
    const capacites::Capacites capacites =
        capacites::depuis_reponse(direction.get(QStringLiteral("/capacites/"), {}, false));
    api::instance::Marque marque;
    // No write queue: the workspace starts no synchronisation; what it shows is the mirror above.
    espace::Espace espace(&direction, &capacites, &marque, &cache, nullptr, &miroir);
    espace.setAttribute(Qt::WA_DontShowOnScreen);
    espace.resize(1280, 800);
    espace.show();
    QApplication::processEvents();

    auto* cahier = qobject_cast<ui::cahier::EcranCahier*>(espace.ecran_de(QStringLiteral("cahier")));
    ASSERT_NE(cahier, nullptr);
    ASSERT_TRUE(espace.a_l_ecran(QStringLiteral("r:seances")));

    // The class of the teacher's latest validated session.
    const std::vector<Json> toutes = miroir.lister(QStringLiteral("seances"));
    QString classe;
    QString derniere;
    for (const Json& s : toutes)
        if (valeurs::texte_de(s, "statut") == QStringLiteral("valide") && valeurs::texte_de(s, "date") > derniere) {
            derniere = valeurs::texte_de(s, "date");
            classe = id_de(s["classe"]);
        }
    ASSERT_FALSE(classe.isEmpty());
    // The text book opened from the panel, the class taken from its chooser.
    QApplication::setActiveWindow(&espace);
    ASSERT_EQ(soutien::ouvrir_du_panneau<ui::cahier::EcranCahier>(espace, QStringLiteral("cahier")), cahier);
    soutien::prendre(cahier->selecteur_classe, cahier->selecteur_classe->findData(classe), &espace);
    ASSERT_EQ(espace.ecran_courant(), cahier);
    ASSERT_EQ(cahier->selecteur_classe->currentData().toString(), classe);
    const QList<cahier::Page> attendues = cahier::cahier_de_textes(toutes, classe);
    ASSERT_EQ(cahier->pages, attendues);
    ASSERT_FALSE(attendues.isEmpty());
    EXPECT_TRUE(cahier->entete->sous_titre->text().endsWith(
        QString::number(attendues.size()) +
        (attendues.size() > 1 ? QStringLiteral(" séances validées") : QStringLiteral(" séance validée"))));

    // The first row clicked, then Return.
    soutien::cliquer_la_cellule(cahier->tableau, cahier->tableau->model()->index(0, 1));
    QTest::keyClick(cahier->tableau, Qt::Key_Return);
    QApplication::processEvents();
    auto* ecran_seances = qobject_cast<ressource::EcranRessource*>(espace.ecran_de(QStringLiteral("r:seances")));
    ASSERT_NE(ecran_seances, nullptr);
    EXPECT_EQ(ecran_seances->courant, attendues.first().identifiant);
    EXPECT_EQ(espace.code_courant(), QStringLiteral("r:seances"));
    EXPECT_TRUE(ecran_seances->bandeau->isHidden() ||
                !ecran_seances->bandeau->texte().startsWith(QStringLiteral("Cette ligne n'est pas")));
}

}  // namespace
