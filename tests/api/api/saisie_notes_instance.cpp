// CTest label: saisie_notes
// The demo instance takes a whole grid of marks: saved and answered as it now holds it, refused
// pupil by pupil without writing anything, refused whole on a grid that may no longer be written,
// and unchanged by a replay of the same grid.
#include "api/client.h"
#include "api/enseignant_notes.h"
#include "socle/erreurs.h"
#include "soutien/instance_demo.h"
#include "stockage/config.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace api::enseignant;
using api::client::ClientApi;
using soutien::InstanceDemo;

QString id(const Json& v) { return _texte(Json{{"v", v}}, "v"); }

struct Grille : ::testing::Test {
    InstanceDemo instance;
    ClientApi client{instance.racine_api()};
    ClientApi direction{instance.racine_api()};
    Evaluation brouillon, validee;
    Classe classe;

    void SetUp() override {
        client.connecter(config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
        direction.connecter(instance.identifiant(), instance.mot_de_passe());
        classe = enseignement(client).first.classes.value(0);
        const Matiere matiere = matieres_de(client, classe).first.value(0);
        Periode active;
        for (const Periode& p : periodes_de(client, classe).first)
            if (p.active) active = p;
        for (const Evaluation& e : evaluations_de(client, classe, matiere, active).first)
            (e.statut == QStringLiteral("validee") ? validee : brouillon) = e;
        ASSERT_TRUE(brouillon.modifiable);
        ASSERT_FALSE(validee.identifiant.isEmpty());
    }

    Json envoyer(const TableauSaisie& t) {
        Json notes = Json::array(), lignes = Json::array();
        for (const LigneSaisie& l : t.lignes) {
            notes.push_back(l.corps());
            lignes.push_back(l.ecrite());
        }
        return client.envoyer(QStringLiteral("POST"), chemin_du_tableau(t.evaluation.identifiant),
                              Json{{"notes", notes}, {"lignes", lignes}});
    }

    // Each pupil's note row as the head account reads it: (value, time of the last change).
    std::map<QString, std::pair<Json, QString>> rangees(const QString& evaluation) {
        std::map<QString, std::pair<Json, QString>> r;
        for (const Json& n : direction.pages(QStringLiteral("/ressources/notes/")))
            if (id(n["evaluation"]) == evaluation) r[id(n["eleve"])] = {n["valeur"], id(n["updated_at"])};
        return r;
    }
};

TEST_F(Grille, grille_entiere_enregistree_puis_rejouee_sans_rien_changer) {
    TableauSaisie t = tableau_de(client, brouillon.identifiant).first;
    ASSERT_GE(t.lignes.size(), 3);
    const double moitie = brouillon.bareme / 2 + 0.5;
    t.lignes[0].valeur = QString::number(moitie);
    t.lignes[0].absent = false;
    t.lignes[1].valeur = QString();  // erased, never 0
    t.lignes[1].absent = false;
    t.lignes[2].valeur = QStringLiteral("15");
    t.lignes[2].absent = true;  // a mark typed for an absent pupil is not sent
    t.lignes[2].appreciation = QStringLiteral("Malade");
    const TableauSaisie reponse = TableauSaisie::depuis(envoyer(t));
    ASSERT_EQ(reponse.lignes.size(), t.lignes.size());
    EXPECT_EQ(reponse.lignes[0].valeur, QString::number(moitie, 'f', 2));
    EXPECT_TRUE(reponse.lignes[1].valeur.isEmpty());
    EXPECT_TRUE(reponse.lignes[2].valeur.isEmpty());
    EXPECT_TRUE(reponse.lignes[2].absent);
    EXPECT_EQ(reponse.lignes[2].appreciation, QStringLiteral("Malade"));
    EXPECT_EQ(tableau_de(client, brouillon.identifiant).first, reponse);

    // The same grid again: every row as it was, not even stamped anew.
    const auto avant = rangees(brouillon.identifiant);
    EXPECT_EQ(TableauSaisie::depuis(envoyer(t)), reponse);
    EXPECT_EQ(rangees(brouillon.identifiant), avant);
}

TEST_F(Grille, refus_eleve_par_eleve_et_grille_figee) {
    TableauSaisie t = tableau_de(client, brouillon.identifiant).first;
    const auto avant = rangees(brouillon.identifiant);
    const QString sur = QString::number(brouillon.bareme, 'g', 6);
    t.lignes[1].valeur = QStringLiteral("douze");
    t.lignes[1].absent = false;
    t.lignes[2].valeur = QStringLiteral("1");
    t.lignes[2].absent = false;
    t.lignes[0].valeur = QString::number(brouillon.bareme + 1);
    try {
        envoyer(t);
        ADD_FAILURE() << "a mark beyond the scale was taken";
    } catch (const ErreurApi& e) {
        // The refused lines named with why; the good one written all the same.
        EXPECT_EQ(e.statut, 400);
        EXPECT_EQ(e.message(), QStringLiteral("2 lignes refusées : ") + t.lignes[0].nom_complet +
                                   QStringLiteral(" (La note doit être comprise entre 0 et ") + sur +
                                   QStringLiteral("), ") + t.lignes[1].nom_complet +
                                   QStringLiteral(" (Ce n'est pas un nombre). Les autres sont enregistrées."));
        ASSERT_TRUE(e.corps["erreurs"].is_object());
        EXPECT_EQ(e.corps["erreurs"].size(), 2u);
        EXPECT_EQ(id(e.corps["erreurs"][t.lignes[0].eleve.toStdString()]),
                  QStringLiteral("La note doit être comprise entre 0 et ") + sur + QLatin1Char('.'));
        EXPECT_EQ(id(e.corps["erreurs"][t.lignes[1].eleve.toStdString()]), QStringLiteral("Ce n'est pas un nombre."));
        // The grid as it now stands comes with the refusal.
        const TableauSaisie serveur = TableauSaisie::depuis(e.corps["serveur"]);
        ASSERT_EQ(serveur.lignes.size(), t.lignes.size());
        EXPECT_EQ(serveur.lignes[2].valeur, QStringLiteral("1.00"));
    }
    auto apres = rangees(brouillon.identifiant);
    ASSERT_TRUE(apres.count(t.lignes[2].eleve));
    EXPECT_EQ(id(apres.at(t.lignes[2].eleve).first), QStringLiteral("1.00"));
    apres.erase(t.lignes[2].eleve);
    auto sans_la_bonne = avant;
    sans_la_bonne.erase(t.lignes[2].eleve);
    EXPECT_EQ(apres, sans_la_bonne);  // the refused lines and the others as they were
    const auto ecrites = rangees(brouillon.identifiant);

    // A validated evaluation: refused whole with its sentence.
    TableauSaisie v = tableau_de(client, validee.identifiant).first;
    EXPECT_FALSE(v.evaluation.modifiable);
    try {
        envoyer(v);
        ADD_FAILURE() << "a validated grid was written";
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 400);
        EXPECT_EQ(e.message(), QStringLiteral("Cette évaluation est validée : ses notes sont définitives."));
    }
    // A locked term, once the clock has moved past it.
    instance.avancer_horloge(200LL * 86400 * 1000);
    client.connecter(config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
    try {
        envoyer(tableau_de(client, brouillon.identifiant).first);
        ADD_FAILURE() << "a grid of a locked term was written";
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 400);
        EXPECT_TRUE(e.message().endsWith(QStringLiteral(" est verrouillée : ses notes sont figées.")))
            << e.message().toStdString();
    }
    // The class's school year closed by the head: refused with the year's sentence.
    direction.connecter(instance.identifiant(), instance.mot_de_passe());
    const Json annee = direction.get(QStringLiteral("/ressources/annees-scolaires/") +
                                     id(direction.get(QStringLiteral("/ressources/classes/") + classe.identifiant +
                                                      QLatin1Char('/'))["annee_scolaire"]) +
                                     QLatin1Char('/'));
    direction.envoyer(QStringLiteral("POST"),
                      QStringLiteral("/ressources/annees-scolaires/") + id(annee["id"]) + QStringLiteral("/cloturer/"));
    try {
        envoyer(tableau_de(client, brouillon.identifiant).first);
        ADD_FAILURE() << "a grid of a closed year was written";
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 400);
        EXPECT_EQ(e.message(), QStringLiteral("L'année scolaire « ") + id(annee["libelle"]) +
                                   QStringLiteral(" » est close : ses notes sont figées."));
    }
    EXPECT_EQ(rangees(brouillon.identifiant), ecrites);
}

}  // namespace
