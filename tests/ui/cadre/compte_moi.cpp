// CTest label: navigation
// The account read from /moi/: the record and its defaults, and where it is read from. A refusal
// of the server is never hidden behind the stored answer.
#include "ui/cadre/banc.h"

#include "api/enseignant.h"

#include <gtest/gtest.h>

namespace {

using api::enseignant::Compte;
using api::enseignant::qui_suis_je;
using namespace navigation_tests;

// The texts given here are well-formed JSON, so a ValeurRefusee comes from reading the account,
// not from parsing.
Compte lire(const char* texte) { return Compte::depuis(Json::parse(texte)); }

// Missing rights and navigation mean "not stated", not "nothing allowed": the sections stay open
// and droits has no value.
TEST(Compte, une_reponse_vide_donne_les_valeurs_par_defaut) {
    for (const char* vide : {"{}", "null"}) {
        SCOPED_TRACE(vide);
        const Compte c = lire(vide);
        EXPECT_TRUE(c.nom_complet.isEmpty());
        EXPECT_FALSE(c.est_enseignant);
        EXPECT_FALSE(c.choix_ecole);
        EXPECT_FALSE(c.droits.has_value());
        EXPECT_TRUE(c.a_la_section(QStringLiteral("classes")));
        EXPECT_TRUE(c.a_un_ecran_de_travail());
        EXPECT_FALSE(c.ecole_unique().has_value());
    }
}

// Each key sits at an edge: an empty last name adds no trailing space, an empty role_display falls
// back to role, and an empty enseignant object still makes a teacher.
TEST(Compte, les_cles_lues_une_a_une) {
    const Compte c = lire(R"({
        "utilisateur": {"first_name": "Awa", "last_name": "", "username": "awa", "role_display": "", "role": "prof"},
        "enseignant": {},
        "ecoles": [{"id": 3, "nom": ""}, "texte", 4],
        "choix_ecole": 1,
        "navigation": [{"code": "accueil"}, {"code": "profil"}, {"code": "notifications"}],
        "droits_effectifs": []
    })");
    EXPECT_EQ(c.nom_complet, QStringLiteral("Awa"));
    EXPECT_EQ(c.identifiant, QStringLiteral("awa"));
    EXPECT_EQ(c.role, QStringLiteral("prof"));
    EXPECT_TRUE(c.est_enseignant);
    // Of the three entries only the object is kept; the string and the number are skipped. Its
    // numeric id 3 is read as text.
    ASSERT_EQ(c.ecoles.size(), 1);
    EXPECT_EQ(c.ecole_unique()->id, QStringLiteral("3"));
    EXPECT_TRUE(c.noms_ecoles().isEmpty());
    EXPECT_FALSE(c.choix_ecole);  // not a boolean: one school, nothing to choose
    // A navigation holding just accueil, profil and notifications offers no working screen.
    EXPECT_FALSE(c.a_un_ecran_de_travail());
    EXPECT_TRUE(c.a_la_section(QStringLiteral("accueil")));
    EXPECT_FALSE(c.a_la_section(QStringLiteral("Accueil")));
    // An empty list is a stated answer, no rights, and differs from a missing one.
    ASSERT_TRUE(c.droits.has_value());
    EXPECT_TRUE(c.droits->isEmpty());

    // An explicit null is no teacher, unlike the empty object above.
    EXPECT_FALSE(lire(R"({"enseignant": null, "droits_effectifs": "tout"})").est_enseignant);
    EXPECT_FALSE(lire(R"({"droits_effectifs": {"a": 1}})").droits.has_value());
    // Without the key, the choice follows from the number of schools: two give true. An explicit
    // false wins, even with three.
    EXPECT_TRUE(lire(R"({"ecoles": [{"id": 1}, {"id": 2}]})").choix_ecole);
    EXPECT_FALSE(lire(R"({"ecoles": [{"id": 1}, {"id": 2}, {"id": 3}], "choix_ecole": false})").choix_ecole);
}

// A wrong type at the root, for utilisateur, or a boolean or number in place of a list is refused
// as a whole.
TEST(Compte, une_reponse_mal_formee_est_refusee) {
    for (const char* texte :
         {"[1]", R"("x")", R"({"utilisateur": "x"})", R"({"ecoles": true})", R"({"navigation": 3})"}) {
        SCOPED_TRACE(texte);
        EXPECT_THROW(lire(texte), ValeurRefusee);
    }
    // A string or an object in place of a list is tolerated and yields no school.
    EXPECT_TRUE(lire(R"({"ecoles": "x", "navigation": {"a": 1}})").ecoles.isEmpty());
}

// The order matters: the offline calls come first, while the cache is empty, and the online call
// then fills it for the later steps.
TEST(QuiSuisJe, le_serveur_d_abord_puis_la_reponse_gardee) {
    soutien::DossierTemporaire dossier;
    cache::Cache cache(dossier.chemin(), COMPTE);
    int statut = 200;
    bool coupe = false;
    api::client::ClientApi client(RACINE, std::nullopt, [&](const api::client::Requete&) -> api::client::Reponse {
        if (coupe) throw HorsLigne(QStringLiteral("Connexion refusée."));
        api::client::Reponse r;
        r.statut = statut;
        r.entetes = {{"Content-Type", "application/json"}};
        r.corps = statut == 200 ? QByteArray(R"({"utilisateur": {"username": "awa"}})")
                                : QByteArray(R"({"detail": "Compte désactivé."})");
        return r;
    });
    // No answer and nothing stored, or no cache at all: offline.
    coupe = true;
    EXPECT_THROW(qui_suis_je(client, &cache), HorsLigne);
    EXPECT_THROW(qui_suis_je(client, nullptr), HorsLigne);

    coupe = false;
    auto [en_ligne, provenance] = qui_suis_je(client, &cache);
    EXPECT_EQ(en_ligne.identifiant, QStringLiteral("awa"));
    EXPECT_TRUE(provenance.en_ligne());

    coupe = true;
    // The same account comes back from the cache, and the provenance says so.
    auto [garde, depuis_le_cache] = qui_suis_je(client, &cache);
    EXPECT_EQ(garde.identifiant, QStringLiteral("awa"));
    EXPECT_FALSE(depuis_le_cache.en_ligne());

    // The server refuses: the stored answer does not stand in for it.
    coupe = false;
    statut = 403;
    // The cache still holds awa, yet the 403 is thrown: the fallback is for a lost connection, not
    // for a refusal.
    EXPECT_THROW(qui_suis_je(client, &cache), ErreurApi);
}

}  // namespace
