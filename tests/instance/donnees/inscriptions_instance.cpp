// CTest label: donnees_justes
// One enrolment per pupil and school year on the demo instance: a second one in the same year is
// refused with 400, a French `detail` naming the pupil, the year and the class he is in, and the
// pupil field at fault; a cancelled enrolment holds no place (and may not come back over a newer
// one); another year takes its own; a creation replayed under its identifier is not a second one.
#include "soutien/instance_demo.h"

#include "regles/inscriptions.h"
#include "socle/valeurs.h"

#include <gtest/gtest.h>

namespace {

using soutien::InstanceDemo;

QString texte(const Json& l, const char* cle) { return valeurs::texte_ou_vide(l, cle); }

struct Lieu {
    QString ecole, annee, annee_libelle, autre_annee;
    std::vector<Json> classes, classes_autre_annee;
};

// The first school, its open year and another of its years, with their classes.
Lieu lieu(const InstanceDemo& instance, const QString& jeton) {
    Lieu l;
    const Json annees =
        instance.appeler("GET", "/ressources/annees-scolaires/?taille=100", nullptr, jeton).json["results"];
    for (const Json& a : annees)
        if (a["est_active"] == true && l.ecole.isEmpty()) {
            l.ecole = texte(a, "ecole");
            l.annee = texte(a, "id");
            l.annee_libelle = texte(a, "libelle");
        }
    const Json classes = instance.appeler("GET", "/ressources/classes/?taille=1000", nullptr, jeton).json["results"];
    for (const Json& c : classes) {
        if (texte(c, "ecole") != l.ecole) continue;
        if (texte(c, "annee_scolaire") == l.annee) {
            l.classes.push_back(c);
        } else if (l.autre_annee.isEmpty() || texte(c, "annee_scolaire") == l.autre_annee) {
            l.autre_annee = texte(c, "annee_scolaire");
            l.classes_autre_annee.push_back(c);
        }
    }
    return l;
}

InstanceDemo::Reponse inscrire(const InstanceDemo& instance, const QString& jeton, const Json& corps) {
    return instance.appeler("POST", "/ressources/inscriptions/", corps, jeton);
}

}  // namespace

TEST(InscriptionsUniquesInstance, UneInscriptionParEleveEtParAnnee) {
    InstanceDemo instance;
    const QString jeton = instance.jeton();
    const Lieu l = lieu(instance, jeton);
    ASSERT_GE(l.classes.size(), 2u);
    ASSERT_FALSE(l.classes_autre_annee.empty());
    const Json& a = l.classes[0];
    const Json& b = l.classes[1];

    // A new pupil, named without a year: no enrolment yet.
    const auto eleve = instance.appeler("POST", "/ressources/eleves/",
                                        Json{{"prenom", "Oumou"},
                                             {"nom", "Sangaré"},
                                             {"sexe", "F"},
                                             {"date_naissance", "2015-05-02"},
                                             {"classe", a["id"]}},
                                        jeton);
    ASSERT_EQ(eleve.statut, 201) << eleve.corps.toStdString();
    const Json id = eleve.json["id"];

    // His first enrolment of the year, then the same creation replayed under its identifier.
    const Json corps{{"id", "insc-oumou-1"}, {"eleve", id}, {"classe", a["id"]}, {"statut", "en_attente"}};
    const auto premiere = inscrire(instance, jeton, corps);
    ASSERT_EQ(premiere.statut, 201) << premiere.corps.toStdString();
    EXPECT_EQ(texte(premiere.json, "annee_scolaire"), l.annee);
    EXPECT_EQ(inscrire(instance, jeton, corps).statut, 200);

    // A second one of the same year, in whichever class and state: refused, nothing written.
    struct Cas {
        const Json& classe;
        const char* statut;
    };
    for (const Cas& c : {Cas{b, "en_attente"}, Cas{b, "validee"}, Cas{a, "validee"}}) {
        SCOPED_TRACE(texte(c.classe, "nom").toStdString() + " " + c.statut);
        const auto refus =
            inscrire(instance, jeton, Json{{"eleve", id}, {"classe", c.classe["id"]}, {"statut", c.statut}});
        EXPECT_EQ(refus.statut, 400) << refus.corps.toStdString();
        const QString phrase =
            inscriptions::deja_inscrit(QStringLiteral("Oumou Sangaré"), l.annee_libelle, texte(a, "nom"));
        EXPECT_EQ(texte(refus.json, "detail"), phrase);
        EXPECT_EQ(texte(refus.json, "message"), phrase);
        EXPECT_EQ(refus.json["champs"], (Json{{"eleve", Json::array({json::utf8(inscriptions::DEJA_INSCRIT_CHAMP)})}}));
    }

    // Another open year takes its own enrolment; a closed one takes none.
    const auto suivante = instance.appeler("POST", "/ressources/annees-scolaires/",
                                           Json{{"libelle", "2031-2032"},
                                                {"date_debut", "2031-09-01"},
                                                {"date_fin", "2032-07-31"},
                                                {"ecole", json::utf8(l.ecole)}},
                                           jeton);
    ASSERT_EQ(suivante.statut, 201) << suivante.corps.toStdString();
    const auto plus_tard = instance.appeler("POST", "/ressources/classes/",
                                            Json{{"nom", "Classe de 2031"},
                                                 {"niveau", l.classes_autre_annee[0]["niveau"]},
                                                 {"annee_scolaire", suivante.json["id"]},
                                                 {"ecole", json::utf8(l.ecole)}},
                                            jeton);
    ASSERT_EQ(plus_tard.statut, 201) << plus_tard.corps.toStdString();
    const auto ailleurs =
        inscrire(instance, jeton, Json{{"eleve", id}, {"classe", plus_tard.json["id"]}, {"statut", "validee"}});
    EXPECT_EQ(ailleurs.statut, 201) << ailleurs.corps.toStdString();
    const Json autre =
        instance.appeler("GET", "/ressources/annees-scolaires/" + l.autre_annee + "/", nullptr, jeton).json;
    if (autre.value("cloturee", false)) {
        const auto close = inscrire(
            instance, jeton, Json{{"eleve", id}, {"classe", l.classes_autre_annee[0]["id"]}, {"statut", "validee"}});
        EXPECT_EQ(close.statut, 409) << close.corps.toStdString();
    }

    // Cancelled, the first holds no place: a new one is taken; the cancelled one may then not
    // come back.
    const auto annulee =
        instance.appeler("PATCH", "/ressources/inscriptions/insc-oumou-1/", Json{{"statut", "annulee"}}, jeton);
    ASSERT_EQ(annulee.statut, 200) << annulee.corps.toStdString();
    const auto nouvelle = inscrire(instance, jeton, Json{{"eleve", id}, {"classe", b["id"]}, {"statut", "validee"}});
    ASSERT_EQ(nouvelle.statut, 201) << nouvelle.corps.toStdString();
    const auto retour =
        instance.appeler("PATCH", "/ressources/inscriptions/insc-oumou-1/", Json{{"statut", "validee"}}, jeton);
    EXPECT_EQ(retour.statut, 400) << retour.corps.toStdString();
    EXPECT_EQ(texte(retour.json, "detail"),
              inscriptions::deja_inscrit(QStringLiteral("Oumou Sangaré"), l.annee_libelle, texte(b, "nom")));
    // The enrolment kept may change class within its year.
    const auto classe =
        instance.appeler("PATCH", QStringLiteral("/ressources/inscriptions/") + texte(nouvelle.json, "id") + "/",
                         Json{{"classe", a["id"]}}, jeton);
    EXPECT_EQ(classe.statut, 200) << classe.corps.toStdString();

    // What the server holds for him: one enrolment that counts per year.
    int de_l_annee = 0;
    const Json toutes =
        instance.appeler("GET", "/ressources/inscriptions/?taille=1000", nullptr, jeton).json["results"];
    for (const Json& i : toutes)
        if (i["eleve"] == id && texte(i, "annee_scolaire") == l.annee && texte(i, "statut") != "annulee") ++de_l_annee;
    EXPECT_EQ(de_l_annee, 1);
}

// The seed keeps the rule: no pupil holds two places in one year.
TEST(InscriptionsUniquesInstance, LaGraineNInscritPersonneDeuxFois) {
    InstanceDemo instance;
    const QString jeton = instance.jeton();
    std::set<std::pair<QString, QString>> vues;
    int comptees = 0;
    const Json toutes =
        instance.appeler("GET", "/ressources/inscriptions/?taille=1000", nullptr, jeton).json["results"];
    for (const Json& i : toutes) {
        if (texte(i, "statut") == "annulee") continue;
        ++comptees;
        EXPECT_TRUE(vues.insert({texte(i, "eleve"), texte(i, "annee_scolaire")}).second) << i.dump();
    }
    EXPECT_GT(comptees, 0);
}
