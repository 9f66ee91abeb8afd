// CTest label: import_eleves
// The import writer against a small server of our own: the address, body and queue identifier of a
// creation and of an update, the row the mirror keeps, the switch to the queue after one write kept
// for later, and the two answers that leave the mirror untouched (a refusal, a status to send
// again).
#include "socle/litteral.h"
#include "synchro/importation_ecrivain.h"

#include "api/client.h"
#include "socle/valeurs.h"
#include "soutien/serveur_local.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"

#include <gtest/gtest.h>

namespace {

using litteral::u;

struct Poste : ::testing::Test {
    soutien::ServeurLocal serveur;
    int statut = 201;
    std::string reponse;  // the answer's body ("" for none)
    std::string cible;    // the last request's target as it travelled, still encoded

    QString preparer() {
        const auto repondre = [this](const httplib::Request& q, httplib::Response& r) {
            cible = q.target;
            r.status = statut;
            if (!reponse.empty()) r.set_content(reponse, "application/json");
        };
        serveur.serveur.Post(R"(/api/v1/ressources/eleves/)", repondre);
        serveur.serveur.Patch(R"(/api/v1/ressources/eleves/.+/)", repondre);
        serveur.demarrer();
        return serveur.racine();
    }
    api::client::ClientApi client{preparer(), api::client::Jetons(u("acces"))};
    soutien::DossierTemporaire dossier;
    attente::FileDattente file{dossier.chemin(), u("compte")};
    miroir::Miroir miroir{dossier.chemin(), u("compte")};
    importation::Ecrivain ecrire{client, file, miroir};

    static importation::Ecriture geste(const char* methode, const char* objet, Json corps = Json::object()) {
        importation::Ecriture e;
        e.ressource = u("eleves");
        e.methode = u(methode);
        e.objet = u(objet);
        e.corps = std::move(corps);
        e.libelle = u("Élèves : Awa Sow");
        e.affichage = Json{{"nom_complet", "Awa Sow"}, {"is_active", true}};
        return e;
    }
    Json dernier_corps() const {
        const auto recues = serveur.recues();
        return recues.empty() ? Json() : Json::parse(recues.back().corps);
    }
};

TEST_F(Poste, UneCreationPuisUneMiseAJourDUnIdentifiantAvecBarreEtBlanc) {
    // A creation: the collection's address, id and reference_client both the object; the server's
    // row is kept exactly as answered.
    reponse = R"({"id": "U", "nom": "Sow", "updated_at": "2026-01-02T10:00:00Z"})";
    const importation::Reponse r = ecrire(geste("POST", "U", Json{{"nom", "Sow"}, {"id", "autre"}}));
    EXPECT_EQ(r.resultat, importation::Resultat::pris);
    EXPECT_TRUE(r.raison.isEmpty());
    ASSERT_EQ(serveur.recues().size(), 1u);
    EXPECT_EQ(serveur.recues().back().methode, "POST");
    EXPECT_EQ(serveur.recues().back().chemin, "/api/v1/ressources/eleves/");
    const Json envoye = dernier_corps();
    EXPECT_EQ(envoye["id"], "U");
    EXPECT_EQ(envoye["reference_client"], "U");
    EXPECT_EQ(envoye["nom"], "Sow");
    EXPECT_EQ(miroir.lire(u("eleves"), u("U")), Json::parse(reponse));

    // An update of a row the mirror holds: one encoded segment, guarded by the row's updated_at;
    // an empty answer keeps a local row of the mirror row, the body, the display keys, the id.
    miroir.poser(u("eleves"),
                 std::vector<Json>{
                     Json{{"id", "a/b c"}, {"nom", "Ba"}, {"prenom", "Ali"}, {"updated_at", "2026-01-01T08:00:00Z"}}});
    statut = 204;
    reponse.clear();
    EXPECT_EQ(ecrire(geste("PATCH", "a/b c", Json{{"nom", "Bâ"}})).resultat, importation::Resultat::pris);
    EXPECT_EQ(serveur.recues().back().methode, "PATCH");
    EXPECT_EQ(cible, "/api/v1/ressources/eleves/a%2Fb%20c/");
    EXPECT_EQ(dernier_corps()["si_inchange_depuis"], "2026-01-01T08:00:00Z");
    const Json locale = *miroir.lire(u("eleves"), u("a/b c"));
    EXPECT_EQ(locale, (Json{{"id", "a/b c"},
                            {"nom", "Bâ"},
                            {"prenom", "Ali"},
                            {"updated_at", "2026-01-01T08:00:00Z"},
                            {"nom_complet", "Awa Sow"},
                            {"is_active", true},
                            {"_local", true}}));

    // A row the mirror does not hold: the guard is null.
    ecrire(geste("PATCH", "absent", Json{{"nom", "Diop"}}));
    EXPECT_TRUE(dernier_corps().contains("si_inchange_depuis"));
    EXPECT_TRUE(dernier_corps()["si_inchange_depuis"].is_null());
    EXPECT_FALSE(miroir.lire(u("eleves"), u("absent"))->contains("si_inchange_depuis"));
    EXPECT_EQ(file.nombre(), 0);
    EXPECT_FALSE(ecrire.hors_ligne());
}

TEST_F(Poste, UnRefusEtUnStatutARenvoyerLaissentLeMiroirEtLaFile) {
    struct Cas {
        int statut;
        const char* corps;
        importation::Resultat attendu;
        const char* raison;
    };
    const Cas cas[] = {
        {400, R"({"detail": "Refusé.", "message": "M", "champs": {"a": ["x", "y"], "b": "z"}})",
         importation::Resultat::refuse, "M — a : x y; b : z"},
        {400, R"({"detail": "Matricule pris.", "champs": {}})", importation::Resultat::refuse, "Matricule pris."},
        {409, R"(["liste"])", importation::Resultat::refuse, nullptr},
        {503, R"({"detail": "Serveur en maintenance."})", importation::Resultat::a_renvoyer, "Serveur en maintenance."},
        {429, "", importation::Resultat::a_renvoyer, nullptr},
        {408, "", importation::Resultat::a_renvoyer, nullptr},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.statut);
        statut = c.statut;
        reponse = c.corps;
        const importation::Reponse r = ecrire(geste("POST", "V"));
        EXPECT_EQ(r.resultat, c.attendu);
        if (c.raison) {
            EXPECT_EQ(r.raison, u(c.raison));
        } else
            EXPECT_FALSE(r.raison.isEmpty());
        EXPECT_FALSE(miroir.lire(u("eleves"), u("V")).has_value());
        EXPECT_EQ(file.nombre(), 0);
        EXPECT_FALSE(ecrire.hors_ligne());
    }
    // A refusal leaves later writes trying the network.
    statut = 201;
    reponse.clear();
    EXPECT_EQ(ecrire(geste("POST", "V")).resultat, importation::Resultat::pris);
    EXPECT_EQ(serveur.recues().size(), std::size(cas) + 1);
    EXPECT_TRUE(miroir.lire(u("eleves"), u("V"))->value("_local", false));
}

TEST_F(Poste, ApresUnGesteGardePlusAucunNEssaieLeReseau) {
    // An update of a row whose creation still waits is folded into it, without the network.
    file.empiler(u("Élèves : Awa Sow"), u("POST"), u("/ressources/eleves/"), Json{{"id", "W"}, {"nom", "Sow"}}, u("W"),
                 u("eleves"), u("W"), true);
    EXPECT_EQ(ecrire(geste("PATCH", "W", Json{{"prenom", "Awa"}})).resultat, importation::Resultat::garde);
    EXPECT_TRUE(ecrire.hors_ligne());
    EXPECT_TRUE(miroir.lire(u("eleves"), u("W"))->value("_local", false));

    // From then on every write is queued, in order, and none reaches the server.
    client.ecole = u("e1");
    EXPECT_EQ(ecrire(geste("POST", "X", Json{{"nom", "Ndiaye"}})).resultat, importation::Resultat::garde);
    EXPECT_EQ(ecrire(geste("PATCH", "W", Json{{"nom", "Sy"}})).resultat, importation::Resultat::garde);
    EXPECT_TRUE(serveur.recues().empty());
    const std::vector<attente::Operation> attente = file.file();
    ASSERT_EQ(attente.size(), 2u);
    EXPECT_EQ(attente[0].identifiant, u("W"));
    EXPECT_EQ(attente[1].identifiant, u("X"));
    EXPECT_EQ(attente[1].url, u("/ressources/eleves/"));
    EXPECT_EQ(attente[1].corps["reference_client"], "X");
    // The local row of a school chosen on the workstation carries it.
    EXPECT_EQ(valeurs::texte_de(*miroir.lire(u("eleves"), u("X")), "ecole"), u("e1"));
    EXPECT_FALSE(miroir.lire(u("eleves"), u("X"))->contains("fait_le"));
}

}  // namespace
