// CTest label: instance
// What the instance refuses, and how: the status and a body with `detail`, `message` and, for
// fields at fault, `champs`. Nothing of it stops the instance.
#include "soutien/instance_demo.h"

#include <gtest/gtest.h>
#include <httplib.h>

using soutien::InstanceDemo;

namespace {

// One row of the refusal table: the request to send, the status expected and the fields the answer
// must blame. `nom` only labels a failure in the trace. An empty `champs` skips the field check,
// and extra keys in the answer do not fail a row.
struct Cas {
    const char* nom;
    const char* methode;
    const char* chemin;
    Json corps;
    int statut;
    std::vector<std::string> champs;  // keys that `champs` must name
};

// A pupil of the demo school, to point at.
Json un_eleve(const InstanceDemo& instance, const QString& jeton) {
    // Needs an accepted token and at least one pupil in the base, since indexing a const array
    // does not check bounds. The row is returned by value and outlives `page`.
    const auto page = instance.appeler("GET", "/ressources/eleves/?taille=1", nullptr, jeton);
    return page.json["results"][0];
}

}  // namespace

// Sends every bad request to one single instance, first the table through `appeler`, then raw
// bodies through httplib. A refusal that damaged the instance would therefore show in the requests
// after it, or in the last two checks.
TEST(Refus, EntreesMauvaisesOuIncompletes) {
    InstanceDemo instance;
    const QString jeton = instance.jeton();
    const Json eleve = un_eleve(instance, jeton);
    // The class of an existing pupil, so that rows using it are refused for the field they mean to
    // test and not for an unknown class.
    const Json classe = eleve["classe"];

    // 200 opening brackets then 200 closing ones: balanced, so the text is well-formed JSON and
    // not a syntax error like the truncated body below.
    std::string profond(200, '[');
    profond += std::string(200, ']');
    // Some rows look alike but differ on purpose. A date such as 2015-02-30 has the right shape
    // but names no real day, and a `nom` of two spaces counts as empty. Deleting school `x`
    // expects 404 because no such row exists, while an existing school gets 405 in the last test
    // of the file.
    const std::vector<Cas> cas = {
        {"ressource inconnue", "GET", "/ressources/vaisseaux/", nullptr, 404, {}},
        {"création sur ressource inconnue", "POST", "/ressources/vaisseaux/", Json{{"nom", "x"}}, 404, {}},
        {"adresse inconnue", "GET", "/nulle-part/", nullptr, 404, {}},
        {"ligne inconnue", "GET", "/ressources/eleves/pas-la/", nullptr, 404, {}},
        {"méthode refusée", "DELETE", "/ressources/eleves/", nullptr, 405, {}},
        {"champs obligatoires absents",
         "POST",
         "/ressources/eleves/",
         Json{{"prenom", "Awa"}},
         400,
         {"nom", "sexe", "date_naissance", "classe"}},
        {"champ obligatoire vide", "POST", "/ressources/matieres/", Json{{"nom", "  "}, {"code", "X"}}, 400, {"nom"}},
        {"choix inconnu, date impossible",
         "POST",
         "/ressources/eleves/",
         Json{{"prenom", "Awa"}, {"nom", "Koné"}, {"sexe", "X"}, {"date_naissance", "2015-02-30"}, {"classe", classe}},
         400,
         {"sexe", "date_naissance"}},
        {"nombre entier attendu",
         "POST",
         "/ressources/absences/",
         Json{{"classe", classe}, {"eleve", eleve["id"]}, {"date", "2026-01-05"}, {"minutes_retard", "dix"}},
         400,
         {"minutes_retard"}},
        {"référence vers rien",
         "POST",
         "/ressources/absences/",
         Json{{"classe", "classe-inconnue"}, {"eleve", eleve["id"]}, {"date", "2026-01-05"}},
         400,
         {"classe"}},
        {"identifiant client invalide",
         "POST",
         "/ressources/matieres/",
         Json{{"id", "a b/c"}, {"nom", "Latin"}, {"code", "LAT"}},
         400,
         {"id"}},
        {"identifiant client d'un autre genre",
         "POST",
         "/ressources/matieres/",
         Json{{"id", Json::object()}, {"nom", "Latin"}, {"code", "LAT"}},
         400,
         {"id"}},
        {"ressource en lecture seule", "POST", "/ressources/seances/", Json{{"classe", classe}}, 405, {}},
        {"pas de suppression", "DELETE", "/ressources/ecoles/x/", nullptr, 404, {}},
        {"horodatage illisible", "GET", "/ressources/eleves/?modifie_depuis=hier", nullptr, 400, {"modifie_depuis"}},
        {"taille de page hors bornes", "GET", "/ressources/eleves/?taille=0", nullptr, 400, {"taille"}},
        {"curseur illisible", "GET", "/ressources/eleves/?apres=-3", nullptr, 400, {"apres"}},
        {"école hors périmètre", "GET", "/ressources/eleves/?ecole=ailleurs", nullptr, 403, {}},
        {"connexion sans mot de passe", "POST", "/auth/token/", Json{{"username", "demo"}}, 400, {"password"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Sign-in paths are called without a token, the others with a good one, so that a 401 for
        // a missing token cannot hide the refusal under test.
        const bool public_ = QString::fromLatin1(c.chemin).startsWith(QStringLiteral("/auth/"));
        const auto r = instance.appeler(c.methode, c.chemin, c.corps, public_ ? QString() : jeton);
        EXPECT_EQ(r.statut, c.statut) << r.corps.toStdString();
        // Fatal because the lines below look up keys, which throws on anything but an object. It
        // ends the whole test, while the EXPECT lines let the next rows run.
        ASSERT_TRUE(r.json.is_object()) << r.corps.toStdString();
        // The type is tested first: `get<std::string>()` throws if the value is not a string.
        EXPECT_TRUE(r.json["detail"].is_string() && !r.json["detail"].get<std::string>().empty());
        EXPECT_TRUE(r.json["message"].is_string());
        // Runs once per expected field: four times for the pupil sent with only `prenom`, not at
        // all for the 404 rows, which may come without `champs`.
        for (const std::string& k : c.champs) {
            ASSERT_TRUE(r.json["champs"].is_object());
            EXPECT_TRUE(r.json["champs"][k].is_array()) << k;
        }
    }

    // Bodies that are not a JSON object, too deep, or broken.
    for (const std::string& corps : {std::string("pas du json"), std::string("[1, 2]"), std::string("{\"nom\": "),
                                     profond, std::string("\"\\ud800\"")}) {
        // Cut to 20 characters so the 400-character nested body does not flood the trace. The last
        // body of the list is a JSON string escaping half of a surrogate pair, which stands for no
        // character.
        SCOPED_TRACE(corps.substr(0, 20));
        // Goes around `appeler`, which is given a Json value and so could not carry broken text.
        // The path must then spell out the `/api/v1` prefix.
        httplib::Client c("127.0.0.1", instance.port());
        const auto r = c.Post("/api/v1/ressources/matieres/", {{"Authorization", "Bearer " + jeton.toStdString()}},
                              corps, "application/json");
        // False when no answer arrived at all; `r` is dereferenced just below.
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400);
        const auto v = json::lire(r->body);
        ASSERT_TRUE(v && v->is_object());
        // The fault is filed under `corps`, the body as a whole, as there is no single field to
        // blame.
        EXPECT_TRUE((*v)["champs"]["corps"].is_array());
    }

    // The instance still serves, and stops cleanly.
    EXPECT_EQ(instance.appeler("GET", "/moi/", nullptr, jeton).statut, 200);
    EXPECT_EQ(instance.arreter(), 0);
}

// A missing token and an unknown one must give the same 401 and code. A wrong password is also a
// 401, but is told apart by its sentence.
TEST(Refus, SansJetonOuJetonInconnu) {
    InstanceDemo instance;
    for (const QString& jeton : {QString(), QStringLiteral("inconnu")}) {
        const auto r = instance.appeler("GET", "/ressources/eleves/", nullptr, jeton);
        EXPECT_EQ(r.statut, 401);
        EXPECT_EQ(r.json["code"], "token_not_valid");
        EXPECT_TRUE(r.json["detail"].is_string());
    }
    const auto mauvais =
        instance.appeler("POST", "/auth/token/", Json{{"username", "demo"}, {"password", "pas le bon"}});
    EXPECT_EQ(mauvais.statut, 401);
    EXPECT_EQ(mauvais.json["detail"], "Identifiant ou mot de passe incorrect.");
    // Discovery needs no token.
    EXPECT_EQ(instance.appeler("GET", "/marque/").statut, 200);
}

// The subject created first is used again at the end for the stale deletion, so the order of the
// steps matters.
TEST(Refus, IdempotenceEtLignesEncoreUtilisees) {
    InstanceDemo instance;
    const QString jeton = instance.jeton();
    const Json eleve = un_eleve(instance, jeton);

    // Idempotent on `reference_client` as on `id`.
    const Json matiere = {{"nom", "Latin"}, {"code", "LAT"}, {"reference_client", "poste-1:42"}};
    const auto une = instance.appeler("POST", "/ressources/matieres/", matiere, jeton);
    ASSERT_EQ(une.statut, 201) << une.corps.toStdString();
    EXPECT_EQ(une.json["ecole"], nullptr);  // a subject belongs to the whole instance
    // The same body again, with no `id` in it: the 200 in place of 201 and the unchanged id show
    // that the first row was returned and no second one made.
    const auto deux = instance.appeler("POST", "/ressources/matieres/", matiere, jeton);
    EXPECT_EQ(deux.statut, 200);
    EXPECT_EQ(deux.json["id"], une.json["id"]);

    // A class with pupils, or a pupil with enrolments, is not deleted.
    const auto classe = instance.appeler(
        "DELETE", QStringLiteral("/ressources/classes/%1/").arg(json::chaine(eleve["classe"])), nullptr, jeton);
    EXPECT_EQ(classe.statut, 409);
    EXPECT_TRUE(classe.json["detail"].is_string());
    // Read back after the 409 to show that the refused deletion left the class in place.
    EXPECT_EQ(instance
                  .appeler("GET", QStringLiteral("/ressources/classes/%1/").arg(json::chaine(eleve["classe"])), nullptr,
                           jeton)
                  .statut,
              200);
    // A row whose deletion the resource does not allow.
    const auto ecoles = instance.appeler("GET", "/ressources/ecoles/", nullptr, jeton);
    // Uses the id of a real school, so the answer is about the method (405) and not about a
    // missing row (404).
    const auto ecole = instance.appeler(
        "DELETE", QStringLiteral("/ressources/ecoles/%1/").arg(json::chaine(ecoles.json["results"][0]["id"])), nullptr,
        jeton);
    EXPECT_EQ(ecole.statut, 405);
    // A stale deletion is refused like a stale edit.
    const auto perimee =
        instance.appeler("DELETE", QStringLiteral("/ressources/matieres/%1/").arg(json::chaine(une.json["id"])),
                         Json{{"si_inchange_depuis", "2020-01-01T00:00:00.000000Z"}}, jeton);
    // The subject was created moments ago, well after the 2020 timestamp sent, so it counts as
    // changed since then. The refusal carries the current row under `serveur`.
    EXPECT_EQ(perimee.statut, 409);
    EXPECT_EQ(perimee.json["erreur"], "conflit");
    EXPECT_EQ(perimee.json["serveur"]["id"], une.json["id"]);
}
