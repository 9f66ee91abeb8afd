// CTest label: entrees_sures
// What the demo instance refuses and how it stores what it takes, through its API: a setting
// that makes no sense (a scale or a cycle's scale of 0 or below, a fee below nothing, weights by
// blocks that weigh nothing together or one below nothing, a year that ends before it starts)
// refused at its field with its sentence, the row unchanged, the sensible ones taken; a pupil's
// guardian split as a school writes a full name and his telephone kept in the school's one form,
// each guardian one family whatever the spelling; and a change of the guardian's number reaching
// his family.
#include "soutien/instance_demo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

using soutien::InstanceDemo;

namespace {

std::string texte(const QByteArray& octets) { return octets.toStdString(); }

QString q(const std::string& t) { return QString::fromStdString(t); }

const char* const CHAMPS_A_CORRIGER = "Des champs sont à corriger.";

// The first row of a resource as the API lists it.
Json premiere(const InstanceDemo& instance, const QString& jeton, const char* ressource) {
    const auto r = instance.appeler("GET", QStringLiteral("/ressources/%1/?taille=1").arg(QLatin1String(ressource)),
                                    nullptr, jeton);
    EXPECT_EQ(r.statut, 200) << ressource;
    const Json lignes = r.json.value("results", Json::array());
    return lignes.empty() ? Json() : lignes[0];
}

// The first class of a year not closed (a closed year takes no write).
using soutien::classe_ouverte;

// The parents of the API that hold the child `id`.
std::vector<Json> familles_de(const InstanceDemo& instance, const QString& jeton, const std::string& id) {
    std::vector<Json> sortie;
    const auto r = instance.appeler("GET", "/ressources/parents/?taille=1000", nullptr, jeton);
    EXPECT_EQ(r.statut, 200);
    for (const Json& p : r.json.value("results", Json::array())) {
        const Json enfants = p.value("enfants", Json());
        if (enfants.is_array() && std::find(enfants.begin(), enfants.end(), Json(id)) != enfants.end())
            sortie.push_back(p);
    }
    return sortie;
}

struct Ecole {
    InstanceDemo& instance;
    QString jeton;
    Json classe;

    Json eleve(const std::string& nom, const std::string& tuteur, const std::string& telephone) const {
        return Json{{"nom", nom},
                    {"prenom", "Awa"},
                    {"sexe", "F"},
                    {"date_naissance", "2014-03-02"},
                    {"classe", classe["id"]},
                    {"ecole", classe["ecole"]},
                    {"tuteur_nom", tuteur},
                    {"tuteur_telephone", telephone},
                    {"tuteur_lien", "mere"}};
    }
    std::string creer(const Json& corps) const {
        const auto r = instance.appeler("POST", "/ressources/eleves/", corps, jeton);
        EXPECT_EQ(r.statut, 201) << texte(r.corps);
        return r.json.value("id", "");
    }
};

}  // namespace

TEST(EntreesSures, ReglagesInsensesRefusesAuChamp) {
    InstanceDemo instance;
    const QString jeton = instance.jeton();
    const Json classe = classe_ouverte(instance, jeton);
    const Json cycle = premiere(instance, jeton, "cycles");
    const Json formule = premiere(instance, jeton, "formules-moyenne");
    const Json annee = premiere(instance, jeton, "annees-scolaires");
    ASSERT_TRUE(classe.is_object() && cycle.is_object() && formule.is_object() && annee.is_object());

    struct Cas {
        const char* ressource;
        const Json* ligne;
        Json corps;
        const char* champ;
        const char* phrase;
    };
    const std::vector<Cas> cas = {
        {"classes", &classe, {{"note_sur", 0}}, "note_sur", "Un nombre plus grand que 0 est attendu."},
        {"classes", &classe, {{"note_sur", "-20"}}, "note_sur", "Un nombre plus grand que 0 est attendu."},
        {"classes", &classe, {{"tarif_mensuel", -5000}}, "tarif_mensuel", "Un montant de 0 ou plus est attendu."},
        {"classes", &classe, {{"frais_inscription", -1}}, "frais_inscription", "Un montant de 0 ou plus est attendu."},
        {"cycles", &cycle, {{"bareme_defaut", "0"}}, "bareme_defaut", "Un nombre plus grand que 0 est attendu."},
        {"cycles", &cycle, {{"bareme_defaut", -10}}, "bareme_defaut", "Un nombre plus grand que 0 est attendu."},
        {"formules-moyenne",
         &formule,
         {{"mode", "blocs"}, {"poids_controle_continu", 0}, {"poids_epreuve", 0}},
         "poids_epreuve",
         "Le contrôle continu et l'épreuve ne peuvent pas peser 0 ensemble."},
        {"formules-moyenne",
         &formule,
         {{"mode", "blocs"}, {"poids_controle_continu", -50}, {"poids_epreuve", 150}},
         "poids_controle_continu",
         "Un poids de 0 ou plus est attendu."},
        {"annees-scolaires",
         &annee,
         {{"date_debut", "2026-09-01"}, {"date_fin", "2026-06-30"}},
         "date_fin",
         "La fin de l'année doit suivre son début."},
    };
    for (const Cas& c : cas) {
        const std::string id = (*c.ligne)["id"];
        const QString chemin = QStringLiteral("/ressources/%1/%2/").arg(QLatin1String(c.ressource), q(id));
        const auto refus = instance.appeler("PATCH", chemin, c.corps, jeton);
        const std::string quoi = std::string(c.ressource) + " " + c.corps.dump();
        ASSERT_EQ(refus.statut, 400) << quoi << " " << texte(refus.corps);
        EXPECT_EQ(refus.json["detail"], CHAMPS_A_CORRIGER) << quoi;
        const Json champs = refus.json.value("champs", Json::object());
        EXPECT_EQ(champs.value(c.champ, Json()), Json::array({c.phrase})) << quoi << " " << texte(refus.corps);
        // Nothing of the body is written.
        const auto relu = instance.appeler("GET", chemin, nullptr, jeton);
        ASSERT_EQ(relu.statut, 200);
        for (const auto& [k, v] : c.corps.items())
            EXPECT_EQ(relu.json.value(k, Json()), c.ligne->value(k, Json())) << quoi;
    }

    // A new class at -5 000 a month is refused the same way, and no class is made.
    Json nouvelle{{"nom", "Essai négatif"},
                  {"niveau", classe["niveau"]},
                  {"formule_moyenne", classe["formule_moyenne"]},
                  {"ecole", classe["ecole"]},
                  {"annee_scolaire", classe["annee_scolaire"]},
                  {"tarif_mensuel", -5000},
                  {"note_sur", 0}};
    const auto refus = instance.appeler("POST", "/ressources/classes/", nouvelle, jeton);
    ASSERT_EQ(refus.statut, 400) << texte(refus.corps);
    const Json champs = refus.json.value("champs", Json::object());
    EXPECT_EQ(champs.value("tarif_mensuel", Json()), Json::array({"Un montant de 0 ou plus est attendu."}));
    EXPECT_EQ(champs.value("note_sur", Json()), Json::array({"Un nombre plus grand que 0 est attendu."}));
    const auto classes = instance.appeler("GET", "/ressources/classes/?taille=1000", nullptr, jeton);
    ASSERT_EQ(classes.statut, 200);
    for (const Json& c : classes.json.value("results", Json::array())) EXPECT_NE(c.value("nom", ""), "Essai négatif");
    // A school opened with a first year that ends before it starts.
    const auto ecole = instance.appeler("POST", "/ressources/ecoles/",
                                        Json{{"nom", "École à l'envers"},
                                             {"cycles", {cycle["id"]}},
                                             {"annee_date_debut", "2027-09-01"},
                                             {"annee_date_fin", "2027-07-01"}},
                                        jeton);
    ASSERT_EQ(ecole.statut, 400) << texte(ecole.corps);
    EXPECT_EQ(ecole.json.value("champs", Json::object()).value("annee_date_fin", Json()),
              Json::array({"La fin de l'année doit suivre son début."}))
        << texte(ecole.corps);

    // What makes sense is taken: a scale of 10, a free class, blocks weighing 0 and 100, a year
    // that ends after it starts.
    const std::string id_classe = classe["id"];
    const QString chemin_classe = QStringLiteral("/ressources/classes/") + q(id_classe) + QLatin1Char('/');
    const auto pris = instance.appeler("PATCH", chemin_classe, Json{{"note_sur", 10}, {"tarif_mensuel", 0}}, jeton);
    ASSERT_EQ(pris.statut, 200) << texte(pris.corps);
    EXPECT_EQ(pris.json["note_sur"], "10.00");
    EXPECT_EQ(pris.json["tarif_mensuel"], 0);
    const std::string id_formule = formule["id"];
    const auto blocs =
        instance.appeler("PATCH", QStringLiteral("/ressources/formules-moyenne/") + q(id_formule) + "/",
                         Json{{"mode", "blocs"}, {"poids_controle_continu", 0}, {"poids_epreuve", 100}}, jeton);
    EXPECT_EQ(blocs.statut, 200) << texte(blocs.corps);
    const std::string id_annee = annee["id"];
    const auto an = instance.appeler("PATCH", QStringLiteral("/ressources/annees-scolaires/") + q(id_annee) + "/",
                                     Json{{"date_fin", annee["date_fin"]}}, jeton);
    EXPECT_EQ(an.statut, 200) << texte(an.corps);
}

TEST(EntreesSures, TuteursSeparesEtTelephonesAuFormatDeLEcole) {
    InstanceDemo instance;
    const QString jeton = instance.jeton();
    const Ecole e{instance, jeton, classe_ouverte(instance, jeton)};
    ASSERT_TRUE(e.classe.is_object());

    // The names as the import's template asks them (the given names first, « Sékoba Dalomé »),
    // titles before them.
    struct Nom {
        const char* tape;
        const char* prenom;
        const char* nom;
    };
    const Nom noms[] = {
        {"Modibo Sissoko", "Modibo", "Sissoko"},
        {"Madame Fatoumata Traoré", "Fatoumata", "Traoré"},
        {"Mme Assétou Kanouté", "Assétou", "Kanouté"},
        {"M. Bakary Dembélé", "Bakary", "Dembélé"},
        {"Monsieur Yacouba Sangaré", "Yacouba", "Sangaré"},
        {"Dr Hamidou Maïga", "Hamidou", "Maïga"},
    };
    int rang = 0;
    for (const Nom& n : noms) {
        const std::string telephone = "79 0" + std::to_string(rang) + " 13 57";
        const std::string id = e.creer(e.eleve("Enfant" + std::to_string(rang++), n.tape, telephone));
        const std::vector<Json> familles = familles_de(instance, e.jeton, id);
        ASSERT_EQ(familles.size(), 1u) << n.tape;
        EXPECT_EQ(familles[0]["prenom"], n.prenom) << n.tape;
        EXPECT_EQ(familles[0]["nom"], n.nom) << n.tape;
        EXPECT_EQ(familles[0]["telephone"], "+223 " + telephone) << n.tape;
    }

    // One mother, her number spelt six ways (and her name two ways): one family, her number in
    // the school's form, on her pupils' rows too.
    const char* const formes[] = {"78 24 68 13",   "+223 78 24 68 13",   "223 78 24 68 13",
                                  "0022378246813", "(+223) 78-24-68-13", "223.78.24.68.13"};
    std::vector<std::string> enfants;
    for (const char* forme : formes) {
        const std::string tuteur = enfants.size() % 2 ? "Mme Mariam Coulibaly" : "COULIBALY Mariam";
        const std::string id = e.creer(e.eleve("Frere" + std::to_string(enfants.size()), tuteur, forme));
        enfants.push_back(id);
        const auto relu = instance.appeler("GET", q("/ressources/eleves/" + id + "/"), nullptr, e.jeton);
        EXPECT_EQ(relu.json["tuteur_telephone"], "+223 78 24 68 13") << forme;
    }
    std::map<std::string, int> par_famille;
    for (const std::string& id : enfants)
        for (const Json& f : familles_de(instance, e.jeton, id)) ++par_famille[f["id"].get<std::string>()];
    ASSERT_EQ(par_famille.size(), 1u);
    EXPECT_EQ(par_famille.begin()->second, static_cast<int>(enfants.size()));
    const Json famille = familles_de(instance, e.jeton, enfants.front()).front();
    EXPECT_EQ(famille["telephone"], "+223 78 24 68 13");
    EXPECT_EQ(famille["prenom"], "Mariam");
    EXPECT_EQ(famille["nom"], "Coulibaly");
    EXPECT_EQ(famille["enfants"], Json(enfants));
    // A parent's own number too.
    const auto parent = instance.appeler("PATCH", q("/ressources/parents/" + famille["id"].get<std::string>() + "/"),
                                         Json{{"telephone", "223 78 24 68 14"}}, e.jeton);
    ASSERT_EQ(parent.statut, 200) << texte(parent.corps);
    EXPECT_EQ(parent.json["telephone"], "+223 78 24 68 14");
}

TEST(EntreesSures, LeNouveauNumeroDuTuteurVaASaFamille) {
    InstanceDemo instance;
    const QString jeton = instance.jeton();
    const Ecole e{instance, jeton, classe_ouverte(instance, jeton)};
    ASSERT_TRUE(e.classe.is_object());
    const std::string a = e.creer(e.eleve("Sidibé", "Mme Oumou Sidibé", "77 31 42 53"));
    const std::string b = e.creer(e.eleve("Sidibé", "Oumou Sidibé", "+223 77 31 42 53"));
    ASSERT_EQ(familles_de(instance, e.jeton, a).size(), 1u);
    const std::string famille = familles_de(instance, e.jeton, a).front()["id"];

    // The pupil's guardian at a new number: his family has it, the sister's family the same one.
    const auto change = instance.appeler("PATCH", q("/ressources/eleves/" + a + "/"),
                                         Json{{"tuteur_telephone", "223 66 20 40 60"}}, e.jeton);
    ASSERT_EQ(change.statut, 200) << texte(change.corps);
    EXPECT_EQ(change.json["tuteur_telephone"], "+223 66 20 40 60");
    for (const std::string& id : {a, b}) {
        const std::vector<Json> familles = familles_de(instance, e.jeton, id);
        ASSERT_EQ(familles.size(), 1u) << id;
        EXPECT_EQ(familles[0]["id"], famille);
        EXPECT_EQ(familles[0]["telephone"], "+223 66 20 40 60");
    }
    // The sister's row told the same number afterwards: nothing more changes.
    const auto soeur = instance.appeler("PATCH", q("/ressources/eleves/" + b + "/"),
                                        Json{{"tuteur_telephone", "66 20 40 60"}}, e.jeton);
    ASSERT_EQ(soeur.statut, 200) << texte(soeur.corps);
    const std::vector<Json> apres = familles_de(instance, e.jeton, b);
    ASSERT_EQ(apres.size(), 1u);
    EXPECT_EQ(apres[0]["id"], famille);
    EXPECT_EQ(apres[0]["enfants"], Json::array({a, b}));

    // Another guardian named on the pupil: his own family, opened for him, takes the child.
    const auto autre =
        instance.appeler("PATCH", q("/ressources/eleves/" + a + "/"),
                         Json{{"tuteur_nom", "M. Lassana Sidibé"}, {"tuteur_telephone", "65 11 22 33"}}, e.jeton);
    ASSERT_EQ(autre.statut, 200) << texte(autre.corps);
    bool pere = false;
    for (const Json& f : familles_de(instance, e.jeton, a))
        if (f["prenom"] == "Lassana" && f["nom"] == "Sidibé" && f["telephone"] == "+223 65 11 22 33") pere = true;
    EXPECT_TRUE(pere);
}
