// CTest label: import_historique_parents
// The demo instance's family accounts as the parents' import writes them: the children list
// taken and served under `eleves` and `enfants` alike, the link of a guardian by default, and a
// telephone or an e-mail that another account holds refused with the field named.
#include "soutien/instance_demo.h"

#include <gtest/gtest.h>

using soutien::InstanceDemo;

namespace {

std::string texte(const QByteArray& octets) { return octets.toStdString(); }

}  // namespace

TEST(InstanceParents, enfants_et_eleves_ensemble_contacts_uniques) {
    InstanceDemo instance;
    const QString jeton = instance.jeton();
    const auto parents = instance.appeler("GET", "/ressources/parents/?taille=1000", nullptr, jeton);
    ASSERT_EQ(parents.statut, 200);
    const Json& tenu = parents.json["results"][0];
    // The seed's accounts are served under both names.
    ASSERT_FALSE(tenu["enfants"].empty());
    EXPECT_EQ(tenu["eleves"], tenu["enfants"]);
    const auto eleves = instance.appeler("GET", "/ressources/eleves/?taille=3", nullptr, jeton);
    ASSERT_EQ(eleves.statut, 200);
    const std::string a = eleves.json["results"][0]["id"], b = eleves.json["results"][1]["id"];
    const std::string ecole = tenu["ecole"];

    // A number another account holds, written without its country code; then an e-mail in
    // capitals.
    std::string numero = tenu["telephone"];
    numero = numero.substr(5);
    Json corps{{"prenom", "Bintou"}, {"nom", "Kane"},  {"telephone", numero}, {"email", ""},
               {"lien", ""},         {"ecole", ecole}, {"eleves", {a}}};
    const auto refus = instance.appeler("POST", "/ressources/parents/", corps, jeton);
    ASSERT_EQ(refus.statut, 400) << texte(refus.corps);
    EXPECT_EQ(refus.json["champs"]["telephone"][0], "Ce numéro est déjà celui d'un autre compte parent.");
    EXPECT_FALSE(refus.json["detail"].get<std::string>().empty());

    corps["telephone"] = "+223 70 99 88 77";
    corps["email"] = "bintou.kane@exemple.ml";
    const auto cree = instance.appeler("POST", "/ressources/parents/", corps, jeton);
    ASSERT_EQ(cree.statut, 201) << texte(cree.corps);
    const std::string id = cree.json["id"];
    EXPECT_EQ(cree.json["enfants"], Json::array({a}));
    EXPECT_EQ(cree.json["eleves"], Json::array({a}));
    EXPECT_EQ(cree.json["lien"], "tuteur");

    Json autre{{"prenom", "Awa"}, {"nom", "Kane"}, {"email", "BINTOU.Kane@exemple.ml"}, {"ecole", ecole}};
    const auto refus_email = instance.appeler("POST", "/ressources/parents/", autre, jeton);
    ASSERT_EQ(refus_email.statut, 400) << texte(refus_email.corps);
    EXPECT_EQ(refus_email.json["champs"]["email"][0], "Cette adresse e-mail est déjà celle d'un autre compte parent.");
    // A number ending like another account's, but another line, is taken.
    autre["email"] = "";
    autre["telephone"] = "+225 07 70 99 88 77";
    EXPECT_EQ(instance.appeler("POST", "/ressources/parents/", autre, jeton).statut, 201);

    // Changed through either name, the other follows; its own number is not held against it.
    const QString adresse = QString::fromStdString("/ressources/parents/" + id + "/");
    const auto par_eleves =
        instance.appeler("PATCH", adresse, Json{{"eleves", {a, b, a}}, {"telephone", "70 99 88 77"}}, jeton);
    ASSERT_EQ(par_eleves.statut, 200) << texte(par_eleves.corps);
    EXPECT_EQ(par_eleves.json["enfants"], Json::array({a, b}));
    const auto par_enfants = instance.appeler(
        "PATCH", adresse, Json{{"enfants", Json::array({Json{{"id", b}, {"nom_complet", "x"}}})}}, jeton);
    ASSERT_EQ(par_enfants.statut, 200) << texte(par_enfants.corps);
    const auto relu = instance.appeler("GET", adresse, nullptr, jeton);
    EXPECT_EQ(relu.json["eleves"], Json::array({b}));
    EXPECT_EQ(relu.json["enfants"], Json::array({b}));
    EXPECT_EQ(instance.appeler("PATCH", adresse, Json{{"eleves", {"inconnu"}}}, jeton).statut, 400);
    const auto vole = instance.appeler("PATCH", adresse, Json{{"telephone", tenu["telephone"]}}, jeton);
    EXPECT_EQ(vole.statut, 400);
    EXPECT_TRUE(vole.json["champs"].contains("telephone"));
}

TEST(InstanceParents, le_compte_ouvert_par_le_tuteur_d_un_eleve_tient_les_deux_listes) {
    InstanceDemo instance;
    const QString jeton = instance.jeton();
    // A closed year's class takes no new pupil.
    const Json classe = soutien::classe_ouverte(instance, jeton);
    ASSERT_TRUE(classe.is_object());
    std::vector<std::string> ids;
    for (const char* prenom : {"Awa", "Binta"}) {
        const Json corps{{"nom", "Zerbo"},
                         {"prenom", prenom},
                         {"sexe", "F"},
                         {"date_naissance", "2014-05-03"},
                         {"classe", classe["id"]},
                         {"ecole", classe["ecole"]},
                         {"tuteur_nom", "Ousmane Zerbo"},
                         {"tuteur_telephone", "70 12 21 12"}};
        const auto cree = instance.appeler("POST", "/ressources/eleves/", corps, jeton);
        ASSERT_EQ(cree.statut, 201) << texte(cree.corps);
        ids.push_back(cree.json["id"]);
    }
    int comptes = 0;
    const auto parents = instance.appeler("GET", "/ressources/parents/?taille=1000", nullptr, jeton);
    for (const Json& p : parents.json["results"]) {
        // The guardian's number in the school's one form.
        if (p["telephone"] != "+223 70 12 21 12") continue;
        ++comptes;
        EXPECT_EQ(p["enfants"], Json(ids));
        EXPECT_EQ(p["eleves"], Json(ids));
    }
    EXPECT_EQ(comptes, 1);
}
