// CTest label: ecriture
// Opening a receipt book with the instance: the request, the answers it tolerates, and when the
// network is asked at all.
#include "api/recus.h"
#include "faux_serveur.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

using api::client::ClientApi;
using ecriture_tests::FauxServeur;
using ecriture_tests::Recue;

namespace {

struct Banc {
    soutien::DossierTemporaire dossier;
    FauxServeur serveur;
    ClientApi client{ecriture_tests::RACINE, api::client::Jetons(QStringLiteral("acces")), serveur.transport()};
    void repondre(const Json& reponse) {
        serveur.repondre = [reponse](const Recue&) { return FauxServeur::json(201, reponse); };
    }
};

}  // namespace

TEST(CarnetEnLigne, NomDuCarnet) {
    EXPECT_EQ(recus::nom_du_carnet(QStringLiteral("Guichet"), QStringLiteral("pc-1")), QStringLiteral("Guichet"));
    EXPECT_EQ(recus::nom_du_carnet({}, QStringLiteral("pc-1")), QStringLiteral("pc-1"));
    EXPECT_EQ(recus::nom_du_carnet({}, {}), QStringLiteral("Ce poste"));
}

TEST(CarnetEnLigne, OuvrirDemandeEtRetient) {
    Banc b;
    b.repondre({{"id", "k1"},
                {"code", "02"},
                {"sigle", "LBH"},
                {"ecole", "e1"},
                {"nom", "Guichet 2"},
                {"dernier_numero", 41}});
    const recus::Carnet c =
        recus::ouvrir(b.client, QStringLiteral("e1"), QStringLiteral("Guichet 2"), b.dossier.chemin());
    ASSERT_EQ(b.serveur.recues.size(), 1u);
    EXPECT_EQ(b.serveur.recues[0].methode, QStringLiteral("POST"));
    EXPECT_EQ(b.serveur.recues[0].chemin, QStringLiteral("/carnets/"));
    EXPECT_EQ(b.serveur.recues[0].corps, Json({{"nom", "Guichet 2"}, {"client", "bureau"}, {"ecole", "e1"}}));
    EXPECT_TRUE(c.ouvert());
    EXPECT_EQ(c.identifiant, QStringLiteral("k1"));
    EXPECT_EQ(c.dernier, 41);
    EXPECT_EQ(recus::numero_suivant(2026, b.dossier.chemin(), QStringLiteral("e1")),
              QStringLiteral("REC-LBH-2026-P02-00042"));

    // The instance hands the same book back knowing less: the workstation's counter stays.
    b.repondre({{"id", "k1"}, {"code", "02"}, {"sigle", "LBH"}, {"ecole", "e1"}, {"dernier_numero", 0}});
    EXPECT_EQ(recus::ouvrir(b.client, QStringLiteral("e1"), {}, b.dossier.chemin()).dernier, 42);
}

TEST(CarnetEnLigne, ReponsesToleres) {
    {
        // A name of 150 characters: the body carries 100; the answer has no name: the full one is kept.
        Banc b;
        b.repondre({{"id", "k"}, {"code", "01"}, {"sigle", "LBK"}});
        const QString long_nom(150, QChar(u'é'));
        const recus::Carnet c = recus::ouvrir(b.client, QStringLiteral("e2"), long_nom, b.dossier.chemin());
        EXPECT_EQ(json::chaine(b.serveur.recues[0].corps["nom"]), QString(100, QChar(u'é')));
        EXPECT_EQ(c.nom, long_nom);
        EXPECT_EQ(c.ecole, QStringLiteral("e2"));  // the requested school, the answer naming none
        EXPECT_EQ(c.dernier, 0);
    }
    {
        // An answer that is a list: stored, not open, and it numbers nothing.
        Banc b;
        b.serveur.repondre = [](const Recue&) { return FauxServeur::json(201, Json::array({1})); };
        const recus::Carnet c = recus::ouvrir(b.client, QStringLiteral("e3"), QStringLiteral("G"), b.dossier.chemin());
        EXPECT_FALSE(c.ouvert());
        EXPECT_EQ(c.ecole, QStringLiteral("e3"));
        EXPECT_EQ(c.dernier, 0);
        EXPECT_TRUE(recus::charger(b.dossier.chemin(), QStringLiteral("e3")));
        EXPECT_THROW(recus::numero_suivant(2026, b.dossier.chemin(), QStringLiteral("e3")), ValeurRefusee);
        // Without a school the body names none.
        b.serveur.repondre = [](const Recue&) { return FauxServeur::brut(204, {}); };
        recus::ouvrir(b.client, {}, QStringLiteral("G"), b.dossier.chemin());
        EXPECT_FALSE(b.serveur.recues.back().corps.contains("ecole"));
    }
    {
        // Counters that are not numbers count as 0; a text of digits is read.
        Banc b;
        b.repondre({{"code", "01"}, {"sigle", "S"}, {"ecole", "e4"}, {"dernier_numero", "12"}});
        EXPECT_EQ(recus::ouvrir(b.client, QStringLiteral("e4"), QStringLiteral("G"), b.dossier.chemin()).dernier, 12);
        b.repondre({{"code", "01"}, {"sigle", "S"}, {"ecole", "e5"}, {"dernier_numero", "douze"}});
        EXPECT_EQ(recus::ouvrir(b.client, QStringLiteral("e5"), QStringLiteral("G"), b.dossier.chemin()).dernier, 0);
    }
}

TEST(CarnetEnLigne, SansReseauOuRefusRienNEstRetenu) {
    Banc b;
    b.serveur.couper();
    EXPECT_THROW(recus::assurer(b.client, QStringLiteral("e1"), b.dossier.chemin()), HorsLigne);
    b.serveur.repondre = [](const Recue&) { return FauxServeur::json(403, {{"detail", "Hors de votre périmètre."}}); };
    EXPECT_THROW(recus::ouvrir(b.client, QStringLiteral("e1"), {}, b.dossier.chemin()), ErreurApi);
    EXPECT_TRUE(recus::carnets(b.dossier.chemin()).empty());
    // No school: refused before any request.
    b.serveur.recues.clear();
    EXPECT_THROW(recus::assurer(b.client, {}, b.dossier.chemin()), recus::SansEcole);
    EXPECT_TRUE(b.serveur.recues.empty());
}

TEST(CarnetEnLigne, AssurerNeDemandeQueSiLeCarnetNEstPasOuvert) {
    Banc b;
    recus::Carnet ouvert;
    ouvert.ecole = QStringLiteral("e1");
    ouvert.code = QStringLiteral("01");
    ouvert.sigle = QStringLiteral("LBH");
    ouvert.dernier = 9;
    recus::enregistrer(ouvert, b.dossier.chemin());
    EXPECT_EQ(recus::assurer(b.client, QStringLiteral("e1"), b.dossier.chemin()), ouvert);
    EXPECT_TRUE(b.serveur.recues.empty());

    recus::Carnet sans_sigle = ouvert;
    sans_sigle.ecole = QStringLiteral("e2");
    sans_sigle.sigle.clear();
    recus::enregistrer(sans_sigle, b.dossier.chemin());
    b.repondre({{"id", "k2"}, {"code", "03"}, {"sigle", "LBK"}, {"ecole", "e2"}, {"dernier_numero", 0}});
    const recus::Carnet c = recus::assurer(b.client, QStringLiteral("e2"), b.dossier.chemin());
    EXPECT_EQ(b.serveur.recues.size(), 1u);
    EXPECT_TRUE(c.ouvert());
    EXPECT_EQ(c.code, QStringLiteral("03"));
    EXPECT_EQ(c.dernier, 0);  // another code: the new sequence's counter
}
