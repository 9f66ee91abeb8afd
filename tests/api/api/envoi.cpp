// CTest label: ecriture
// The write road: stamps, sent at once or queued, folds into a waiting creation, merges of
// waiting edits, refusals, and a newer gesture queued while a request is under way.
#include "api/envoi.h"
#include "faux_serveur.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"

#include <gtest/gtest.h>

using api::client::ClientApi;
using api::envoi::Geste;
using api::envoi::Resultat;
using attente::FileDattente;
using ecriture_tests::FauxServeur;

namespace {

// 2026-01-01T01:00:00+01:00 in Paris.
constexpr qint64 INSTANT = 1767225600000;
const QString MOMENT = QStringLiteral("2026-01-01T01:00:00+01:00");

struct Banc {
    soutien::DossierTemporaire dossier;
    soutien::HorlogeFactice horloge{INSTANT};
    FauxServeur serveur;
    ClientApi client{ecriture_tests::RACINE, api::client::Jetons(QStringLiteral("acces")), serveur.transport()};
    FileDattente file{dossier.chemin(), QStringLiteral("h|demo"), horloge};

    Resultat poser(Geste g) {
        g.horloge = &horloge;
        return api::envoi::poser(client, file, g);
    }
    // What the queue holds, in replay order: identifier → body.
    std::vector<std::pair<QString, Json>> attente() {
        std::vector<std::pair<QString, Json>> r;
        for (const auto& op : file.file()) r.emplace_back(op.identifiant, op.corps);
        return r;
    }
};

Geste patch(const QString& id, Json corps, const QString& objet = {}) {
    return Geste{.libelle = QStringLiteral("Modifier"),
                 .methode = QStringLiteral("PATCH"),
                 .url = QStringLiteral("/ressources/eleves/") + objet + QStringLiteral("/"),
                 .corps = std::move(corps),
                 .identifiant = id,
                 .ressource = QStringLiteral("eleves"),
                 .objet = objet};
}

Geste creation(const QString& objet, Json corps) {
    return Geste{.libelle = QStringLiteral("Inscrire"),
                 .methode = QStringLiteral("POST"),
                 .url = QStringLiteral("/ressources/eleves/"),
                 .corps = std::move(corps),
                 .identifiant = QStringLiteral("creer:") + objet,
                 .ressource = QStringLiteral("eleves"),
                 .objet = objet,
                 .creation = true};
}

int statut_refuse(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErreurApi& e) {
        return e.statut;
    }
    return -1;
}

}  // namespace

TEST(Envoi, MomentDuGeste) {
    EXPECT_EQ(api::envoi::moment(QDateTime::fromMSecsSinceEpoch(INSTANT)), MOMENT);
    EXPECT_EQ(api::envoi::moment(QDateTime::fromMSecsSinceEpoch(INSTANT + 589)),
              QStringLiteral("2026-01-01T01:00:00.589000+01:00"));
    // Summer time: the offset follows the local zone of that day.
    EXPECT_EQ(api::envoi::moment(QDateTime(QDate(2026, 7, 14), QTime(9, 5, 3), Qt::UTC)),
              QStringLiteral("2026-07-14T11:05:03+02:00"));
}

TEST(Envoi, ChaqueCorpsPorteFaitLeEtEcole) {
    struct Cas {
        const char* nom;
        QString ecole_du_client;
        Json corps;
        Json attendu;
    };
    const QString e1 = QStringLiteral("e1");
    const std::string m = json::utf8(MOMENT);
    const std::vector<Cas> cas = {
        {"corps vide", e1, Json::object(), {{"fait_le", m}, {"ecole", "e1"}}},
        {"école nulle", e1, {{"nom", "Awa"}, {"ecole", nullptr}}, {{"fait_le", m}, {"nom", "Awa"}, {"ecole", "e1"}}},
        {"école vide", e1, {{"ecole", ""}}, {{"fait_le", m}, {"ecole", "e1"}}},
        {"école zéro", e1, {{"ecole", 0}}, {{"fait_le", m}, {"ecole", "e1"}}},
        {"école fausse", e1, {{"ecole", false}}, {{"fait_le", m}, {"ecole", "e1"}}},
        {"école donnée", e1, {{"ecole", "e7"}}, {{"fait_le", m}, {"ecole", "e7"}}},
        {"pas d'école choisie", {}, {{"nom", "Awa"}}, {{"fait_le", m}, {"nom", "Awa"}}},
        {"moment déjà donné",
         e1,
         {{"nom", "Awa"}, {"fait_le", "2025-12-31T23:59:00+01:00"}},
         {{"fait_le", "2025-12-31T23:59:00+01:00"}, {"nom", "Awa"}, {"ecole", "e1"}}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Banc b;
        b.client.ecole = c.ecole_du_client;
        const Json avant = c.corps;
        Geste g = patch({}, c.corps);
        const Resultat r = b.poser(g);
        EXPECT_TRUE(r.envoye);
        ASSERT_EQ(b.serveur.recues.size(), 1u);
        EXPECT_EQ(b.serveur.recues[0].corps.dump(), c.attendu.dump());  // fait_le first
        EXPECT_EQ(g.corps, avant);                                      // the caller's body untouched
        // Not tried: the queued body carries both stamps as well.
        Banc hors;
        hors.client.ecole = c.ecole_du_client;
        Geste sans_essai = patch(QStringLiteral("modif:1"), c.corps);
        sans_essai.essayer = false;
        EXPECT_TRUE(hors.poser(sans_essai).differe);
        EXPECT_TRUE(hors.serveur.recues.empty());
        EXPECT_EQ(hors.file.operation(QStringLiteral("modif:1"))->corps.dump(), c.attendu.dump());
    }
}

TEST(Envoi, EnvoyeToutDeSuiteQuandLeServeurRepond) {
    struct Cas {
        const char* nom;
        api::client::Reponse reponse;
        std::optional<Json> charge;
    };
    const std::vector<Cas> cas = {
        {"objet", FauxServeur::json(201, {{"id", "r1"}, {"nom", "Awa"}}), Json{{"id", "r1"}, {"nom", "Awa"}}},
        {"tableau", FauxServeur::json(200, Json::array({1, 2})), Json::array({1, 2})},
        {"vide", FauxServeur::brut(204, {}), std::nullopt},
        {"valeur nue", FauxServeur::json(200, "ok"), std::nullopt},
        {"nombre nu", FauxServeur::json(200, 3), std::nullopt},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Banc b;
        b.serveur.repondre = [&](const ecriture_tests::Recue&) { return c.reponse; };
        Geste g = creation(QStringLiteral("r1"), {{"nom", "Awa"}});
        g.methode = QStringLiteral("post");
        const Resultat r = b.poser(g);
        EXPECT_TRUE(r.envoye);
        EXPECT_FALSE(r.differe);
        EXPECT_EQ(r.charge, c.charge);
        EXPECT_EQ(r.libelle(), QStringLiteral("Enregistré."));
        ASSERT_EQ(b.serveur.recues.size(), 1u);
        EXPECT_EQ(b.serveur.recues[0].methode, QStringLiteral("POST"));
        EXPECT_EQ(b.serveur.recues[0].chemin, QStringLiteral("/ressources/eleves/"));
        EXPECT_EQ(b.file.nombre(), 0);
    }
}

TEST(Envoi, GardeQuandPersonneNeRepond) {
    Banc b;
    b.client.ecole = QStringLiteral("e1");
    b.serveur.couper();
    Geste g = creation(QStringLiteral("r1"), {{"nom", "Awa"}});
    g.methode = QStringLiteral("Post");
    const Resultat r = b.poser(g);
    EXPECT_FALSE(r.envoye);
    EXPECT_TRUE(r.differe);
    EXPECT_FALSE(r.charge);
    EXPECT_EQ(r.libelle(), QStringLiteral("Sans réseau : gardé sur ce poste, et envoyé au retour de la connexion."));
    EXPECT_EQ(b.serveur.recues.size(), 1u);  // it was tried
    const auto op = b.file.operation(QStringLiteral("creer:r1"));
    ASSERT_TRUE(op);
    EXPECT_EQ(op->libelle, QStringLiteral("Inscrire"));
    EXPECT_EQ(op->methode, QStringLiteral("Post"));  // in the caller's letter case
    EXPECT_EQ(op->url, QStringLiteral("/ressources/eleves/"));
    EXPECT_EQ(op->corps, Json({{"fait_le", json::utf8(MOMENT)}, {"nom", "Awa"}, {"ecole", "e1"}}));
    EXPECT_EQ(op->ressource, QStringLiteral("eleves"));
    EXPECT_EQ(op->objet, QStringLiteral("r1"));
    EXPECT_TRUE(op->creation);

    // An empty identifier: a queue line of its own each time.
    Geste libre = patch({}, {{"x", 1}});
    b.poser(libre);
    b.poser(libre);
    EXPECT_EQ(b.file.nombre(), 3);
}

TEST(Envoi, ModificationEtSuppressionDUneCreationJamaisEnvoyee) {
    Banc b;
    b.serveur.couper();
    b.poser(creation(QStringLiteral("r1"), {{"nom", "Awa"}, {"classe", "c1"}}));
    b.horloge.avancer(60000);
    b.poser(patch(QStringLiteral("autre"), {{"x", 1}}, QStringLiteral("r9")));  // another row, after it
    b.serveur = FauxServeur();                                                  // the server answers again
    b.serveur.recues.clear();

    // An edit, server reachable: nothing sent, folded into the POST at its rank.
    Geste edition = patch(QStringLiteral("modif:r1"), {{"classe", "c2"}, {"si_inchange_depuis", "2026-01-01"}},
                          QStringLiteral("r1"));
    const Resultat r = b.poser(edition);
    EXPECT_FALSE(r.envoye);
    EXPECT_TRUE(r.differe);
    EXPECT_TRUE(b.serveur.recues.empty());
    auto file = b.file.file();
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(file[0].identifiant, QStringLiteral("creer:r1"));
    EXPECT_EQ(file[0].methode, QStringLiteral("POST"));
    EXPECT_TRUE(file[0].creation);
    EXPECT_EQ(file[0].corps, Json({{"fait_le", json::utf8(MOMENT)}, {"nom", "Awa"}, {"classe", "c2"}}));
    EXPECT_FALSE(b.file.operation(QStringLiteral("modif:r1")));

    // A PUT is folded the same way; a stamp the edit brings wins.
    Geste remplacement =
        patch(QStringLiteral("modif:r1"), {{"nom", "Awa D."}, {"fait_le", "tard"}}, QStringLiteral("r1"));
    remplacement.methode = QStringLiteral("put");
    EXPECT_TRUE(b.poser(remplacement).differe);
    EXPECT_EQ(b.file.file()[0].corps, Json({{"fait_le", "tard"}, {"nom", "Awa D."}, {"classe", "c2"}}));

    // An edit of a row created elsewhere (creation flag), or with no row, is never folded.
    Geste drapeau = patch(QStringLiteral("modif:r1b"), {{"nom", "B"}}, QStringLiteral("r1"));
    drapeau.creation = true;
    EXPECT_TRUE(b.poser(drapeau).envoye);
    EXPECT_TRUE(b.poser(patch(QStringLiteral("modif:x"), {{"nom", "C"}})).envoye);
    EXPECT_EQ(b.serveur.recues.size(), 2u);

    // A deletion: nothing sent, every operation of the row gone, the other row's kept.
    b.serveur.recues.clear();
    Geste suppression = patch(QStringLiteral("suppr:r1"), Json::object(), QStringLiteral("r1"));
    suppression.methode = QStringLiteral("DELETE");
    const Resultat s = b.poser(suppression);
    EXPECT_TRUE(s.envoye);
    EXPECT_FALSE(s.differe);
    EXPECT_FALSE(s.charge);
    EXPECT_EQ(s.libelle(), QStringLiteral("Enregistré."));
    EXPECT_TRUE(b.serveur.recues.empty());
    file = b.file.file();
    ASSERT_EQ(file.size(), 1u);
    EXPECT_EQ(file[0].identifiant, QStringLiteral("autre"));
}

TEST(Envoi, LaCreationSansRessourcePrendCelleDeLEdition) {
    Banc b;
    Geste c = creation(QStringLiteral("r2"), {{"nom", "Awa"}});
    c.ressource.clear();
    c.essayer = false;
    b.poser(c);
    b.poser(patch(QStringLiteral("modif:r2"), {{"nom", "Awa K."}}, QStringLiteral("r2")));
    EXPECT_EQ(b.file.operation(QStringLiteral("creer:r2"))->ressource, QStringLiteral("eleves"));
    EXPECT_TRUE(b.file.operation(QStringLiteral("creer:r2"))->creation);
}

TEST(Envoi, DeuxEditionsDuMemeIdentifiant) {
    Banc b;
    b.serveur.couper();
    b.poser(patch(QStringLiteral("modif:r3"), {{"nom", "Awa"}, {"classe", "c1"}}, QStringLiteral("r3")));
    b.horloge.avancer(1500);
    b.poser(patch(QStringLiteral("modif:r3"), {{"classe", "c2"}, {"tel", "70"}}, QStringLiteral("r3")));
    ASSERT_EQ(b.file.nombre(), 1);
    const Json attendu = {
        {"fait_le", "2026-01-01T01:00:01.500000+01:00"}, {"nom", "Awa"}, {"classe", "c2"}, {"tel", "70"}};
    EXPECT_EQ(b.file.operation(QStringLiteral("modif:r3"))->corps, attendu);

    // Refused: the refusal is raised, the waiting edit stays exactly as it was.
    const auto avant = *b.file.operation(QStringLiteral("modif:r3"));
    b.serveur.repondre = [](const ecriture_tests::Recue&) {
        return FauxServeur::json(409, {{"detail", "Modifié entre-temps."}, {"erreur", "conflit"}});
    };
    EXPECT_EQ(statut_refuse([&] {
                  b.poser(patch(QStringLiteral("modif:r3"), {{"tel", "71"}}, QStringLiteral("r3")));
              }),
              409);
    const auto apres = *b.file.operation(QStringLiteral("modif:r3"));
    EXPECT_EQ(apres.corps, avant.corps);
    EXPECT_EQ(apres.version, avant.version);
    EXPECT_EQ(b.serveur.recues.back().corps["nom"], "Awa");  // it carried both corrections

    // Accepted: the merged write went, the waiting edit is gone.
    b.serveur = FauxServeur();
    b.poser(patch(QStringLiteral("modif:r3"), {{"tel", "72"}}, QStringLiteral("r3")));
    ASSERT_EQ(b.serveur.recues.size(), 1u);
    EXPECT_EQ(b.serveur.recues[0].corps,
              Json({{"fait_le", json::utf8(QStringLiteral("2026-01-01T01:00:01.500000+01:00"))},
                    {"nom", "Awa"},
                    {"classe", "c2"},
                    {"tel", "72"}}));
    EXPECT_EQ(b.file.nombre(), 0);
}

TEST(Envoi, UnPostDuMemeIdentifiantRemplaceSansFusion) {
    Banc b;
    b.serveur.couper();
    b.poser(patch(QStringLiteral("avant"), {{"x", 1}}));
    b.poser(creation(QStringLiteral("r4"), {{"nom", "Awa"}, {"classe", "c1"}}));
    b.poser(patch(QStringLiteral("apres"), {{"x", 2}}));
    // Unanswered: it replaces the waiting POST at that POST's rank, without its fields.
    b.poser(creation(QStringLiteral("r4"), {{"nom", "Awa D."}}));
    auto file = b.file.file();
    ASSERT_EQ(file.size(), 3u);
    EXPECT_EQ(file[1].identifiant, QStringLiteral("creer:r4"));
    EXPECT_EQ(file[1].corps, Json({{"fait_le", json::utf8(MOMENT)}, {"nom", "Awa D."}}));
    // Accepted: the waiting POST is removed, and the body sent was this call's alone.
    b.serveur = FauxServeur();
    b.poser(creation(QStringLiteral("r4"), {{"nom", "Awa K."}}));
    EXPECT_EQ(b.serveur.recues[0].corps, Json({{"fait_le", json::utf8(MOMENT)}, {"nom", "Awa K."}}));
    EXPECT_FALSE(b.file.operation(QStringLiteral("creer:r4")));
    EXPECT_EQ(b.file.nombre(), 2);

    // A waiting deletion under the same identifier is not merged into an edit; the edit that
    // went supersedes it.
    b.serveur.couper();
    Geste suppression = patch(QStringLiteral("geste:r5"), {{"motif", "doublon"}});
    suppression.methode = QStringLiteral("DELETE");
    b.poser(suppression);
    b.serveur = FauxServeur();
    b.poser(patch(QStringLiteral("geste:r5"), {{"nom", "Awa"}}));
    EXPECT_FALSE(b.serveur.recues[0].corps.contains("motif"));
    EXPECT_FALSE(b.file.operation(QStringLiteral("geste:r5")));
}

TEST(Envoi, UnRefusNeMetRienEnAttente) {
    struct Cas {
        const char* nom;
        api::client::Reponse reponse;
        int statut;
    };
    const std::vector<Cas> cas = {
        {"conflit", FauxServeur::json(409, {{"erreur", "conflit"}, {"serveur", {{"id", "r1"}}}}), 409},
        {"requête fausse", FauxServeur::json(400, {{"champs", {{"nom", {"Ce champ est obligatoire."}}}}}), 400},
        {"réponse illisible", FauxServeur::brut(200, "<html>portail</html>"), 0},
        {"serveur en panne", FauxServeur::json(503, {{"detail", "Maintenance."}}), 503},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Banc b;
        b.serveur.repondre = [&](const ecriture_tests::Recue&) { return c.reponse; };
        EXPECT_EQ(statut_refuse([&] { b.poser(patch(QStringLiteral("modif:r1"), {{"nom", "Awa"}})); }), c.statut);
        EXPECT_EQ(b.file.nombre(), 0);
    }
    // TropVolumineux is raised as it is.
    Banc b;
    b.serveur.repondre = [](const ecriture_tests::Recue&) {
        return FauxServeur::brut(200, QByteArray(api::client::PLAFOND_JSON + 1, ' '));
    };
    EXPECT_THROW(b.poser(patch({}, {{"nom", "Awa"}})), TropVolumineux);
    EXPECT_EQ(b.file.nombre(), 0);
}

TEST(Envoi, SeuleLaVersionEnvoyeeQuitteLaFile) {
    // The queue tells versions apart: a replacement moves the version on, and only the version
    // given is removed.
    {
        Banc b;
        const QString id = b.file.empiler(QStringLiteral("l"), QStringLiteral("PATCH"), QStringLiteral("/u/"),
                                          {{"a", 1}}, QStringLiteral("modif:v"));
        const long long v0 = b.file.operation(id)->version;
        b.file.empiler(QStringLiteral("l"), QStringLiteral("PATCH"), QStringLiteral("/u/"), {{"a", 2}}, id);
        const long long v1 = b.file.operation(id)->version;
        EXPECT_NE(v1, v0);
        EXPECT_FALSE(b.file.depiler(id, v0));
        EXPECT_TRUE(b.file.operation(id));
        EXPECT_TRUE(b.file.depiler(id, v1));
        EXPECT_FALSE(b.file.operation(id));
        // Gone, then queued afresh under the same identifier: another version still.
        b.file.empiler(QStringLiteral("l"), QStringLiteral("PATCH"), QStringLiteral("/u/"), {{"a", 3}}, id);
        EXPECT_NE(b.file.operation(id)->version, v1);
        EXPECT_FALSE(b.file.depiler(id, v1));
    }

    // A waiting edit goes out merged; while the request is under way the window queues the same
    // identifier again (a newer gesture). Accepted, the sent version leaves; the newer one stays.
    {
        Banc b;
        b.serveur.couper();
        b.poser(patch(QStringLiteral("modif:r5"), {{"nom", "Awa"}}, QStringLiteral("r5")));
        b.serveur.repondre = [&](const ecriture_tests::Recue&) {
            b.file.empiler(QStringLiteral("Modifier"), QStringLiteral("PATCH"),
                           QStringLiteral("/ressources/eleves/r5/"), {{"tel", "77"}}, QStringLiteral("modif:r5"),
                           QStringLiteral("eleves"), QStringLiteral("r5"));
            return FauxServeur::json(200, {{"id", "r5"}});
        };
        EXPECT_TRUE(b.poser(patch(QStringLiteral("modif:r5"), {{"classe", "c2"}}, QStringLiteral("r5"))).envoye);
        const auto reste = b.file.operation(QStringLiteral("modif:r5"));
        ASSERT_TRUE(reste);
        EXPECT_EQ(reste->corps, Json({{"tel", "77"}}));
    }

    // The replay sent the waiting version meanwhile and a new gesture was queued afresh under the
    // same identifier: that one is not the version this write superseded, and it stays.
    {
        Banc b;
        b.serveur.couper();
        b.poser(patch(QStringLiteral("modif:r9"), {{"nom", "Awa"}}));
        b.serveur.repondre = [&](const ecriture_tests::Recue&) {
            b.file.depiler(QStringLiteral("modif:r9"));
            b.file.empiler(QStringLiteral("Modifier"), QStringLiteral("PATCH"), QStringLiteral("/u/"), {{"tel", "79"}},
                           QStringLiteral("modif:r9"));
            return FauxServeur::json(200, Json::object());
        };
        b.poser(patch(QStringLiteral("modif:r9"), {{"classe", "c1"}}));
        ASSERT_TRUE(b.file.operation(QStringLiteral("modif:r9")));
        EXPECT_EQ(b.file.operation(QStringLiteral("modif:r9"))->corps, Json({{"tel", "79"}}));
    }

    // The same when nothing waited before the request and a gesture was queued during it.
    {
        Banc b;
        b.serveur.repondre = [&](const ecriture_tests::Recue&) {
            b.file.empiler(QStringLiteral("Modifier"), QStringLiteral("PATCH"), QStringLiteral("/u/"), {{"tel", "78"}},
                           QStringLiteral("modif:r6"));
            return FauxServeur::json(200, Json::object());
        };
        b.poser(patch(QStringLiteral("modif:r6"), {{"nom", "Awa"}}));
        EXPECT_TRUE(b.file.operation(QStringLiteral("modif:r6")));
    }

    // A creation waiting offline is sent again by the screen; an edit of the row is folded into
    // it during the request. Accepted, the folded version is still there to be replayed.
    {
        Banc b;
        b.serveur.couper();
        b.poser(creation(QStringLiteral("r7"), {{"nom", "Awa"}}));
        b.serveur.repondre = [&](const ecriture_tests::Recue&) {
            b.poser(patch(QStringLiteral("modif:r7"), {{"classe", "c3"}}, QStringLiteral("r7")));
            return FauxServeur::json(201, {{"id", "r7"}});
        };
        EXPECT_TRUE(b.poser(creation(QStringLiteral("r7"), {{"nom", "Awa"}})).envoye);
        const auto pliee = b.file.operation(QStringLiteral("creer:r7"));
        ASSERT_TRUE(pliee);
        EXPECT_EQ(pliee->corps["classe"], "c3");
    }

    // No answer while a newer edit was queued meanwhile: the older write does not overwrite it;
    // both sets of fields wait, the newer value winning.
    {
        Banc b;
        b.serveur.repondre = [&](const ecriture_tests::Recue&) -> api::client::Reponse {
            b.file.empiler(QStringLiteral("Modifier"), QStringLiteral("PATCH"), QStringLiteral("/u/"),
                           {{"fait_le", "plus tard"}, {"classe", "c9"}}, QStringLiteral("modif:r8"));
            throw HorsLigne(QStringLiteral("Coupé."));
        };
        EXPECT_TRUE(b.poser(patch(QStringLiteral("modif:r8"), {{"nom", "Awa"}, {"classe", "c1"}})).differe);
        EXPECT_EQ(b.file.operation(QStringLiteral("modif:r8"))->corps,
                  Json({{"fait_le", "plus tard"}, {"nom", "Awa"}, {"classe", "c9"}}));
    }
}

TEST(Envoi, DeuxTablesDeMemesIdentifiantsNeSeRemplacentPas) {
    // Row identifiers are unique per table only: the waiting removal of lesson change "42" and
    // the waiting edit of pupil "42" are two writes, and each later gesture finds its own.
    Banc b;
    b.serveur.couper();
    auto ecrire = [](const QString& ressource, const QString& methode, const QString& id, Json corps) {
        return Geste{.libelle = ressource,
                     .methode = methode,
                     .url = QStringLiteral("/ressources/") + ressource + QStringLiteral("/42/"),
                     .corps = std::move(corps),
                     .identifiant = id,
                     .ressource = ressource,
                     .objet = QStringLiteral("42")};
    };
    b.poser(ecrire(QStringLiteral("eleves"), QStringLiteral("PATCH"), QStringLiteral("42"), {{"nom", "Awa"}}));
    b.poser(
        ecrire(QStringLiteral("changements-edt"), QStringLiteral("PATCH"), QStringLiteral("42"), {{"motif", "grève"}}));
    ASSERT_EQ(b.file.nombre(), 2);
    // A second edit of each row folds into its own waiting edit, not into the other table's.
    b.poser(ecrire(QStringLiteral("eleves"), QStringLiteral("PATCH"), QStringLiteral("42"), {{"classe", "c2"}}));
    b.poser(ecrire(QStringLiteral("changements-edt"), QStringLiteral("PATCH"), QStringLiteral("42"), {{"salle", "B"}}));
    auto file = b.file.file();
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(file[0].ressource, QStringLiteral("eleves"));
    EXPECT_EQ(file[0].corps.value("nom", ""), "Awa");
    EXPECT_EQ(file[0].corps.value("classe", ""), "c2");
    EXPECT_FALSE(file[0].corps.contains("motif"));
    EXPECT_EQ(file[1].ressource, QStringLiteral("changements-edt"));
    EXPECT_EQ(file[1].corps.value("motif", ""), "grève");
    EXPECT_EQ(file[1].corps.value("salle", ""), "B");

    // A change created here and never sent, removed offline: only that creation goes; the pupil's
    // edit of the same identifier stays.
    Geste naissance =
        ecrire(QStringLiteral("changements-edt"), QStringLiteral("POST"), QStringLiteral("77"), {{"nature", "annule"}});
    naissance.objet = QStringLiteral("77");
    naissance.creation = true;
    b.poser(naissance);
    Geste autre = ecrire(QStringLiteral("eleves"), QStringLiteral("PATCH"), QStringLiteral("77"), {{"nom", "Bo"}});
    autre.objet = QStringLiteral("77");
    b.poser(autre);
    Geste retrait =
        ecrire(QStringLiteral("changements-edt"), QStringLiteral("DELETE"), QStringLiteral("suppr:77"), Json::object());
    retrait.objet = QStringLiteral("77");
    EXPECT_TRUE(b.poser(retrait).envoye);
    file = b.file.file();
    ASSERT_EQ(file.size(), 3u);
    EXPECT_EQ(file[2].ressource, QStringLiteral("eleves"));
    EXPECT_EQ(file[2].objet, QStringLiteral("77"));

    // A write without resource (a roll call, a mark grid) keeps matching by identifier.
    Geste appel{.libelle = QStringLiteral("Appel"),
                .methode = QStringLiteral("POST"),
                .url = QStringLiteral("/classes/c1/appel/"),
                .corps = {{"n", 1}},
                .identifiant = QStringLiteral("appel:c1:2026-01-12")};
    b.poser(appel);
    appel.corps = {{"n", 2}};
    b.poser(appel);
    EXPECT_EQ(b.file.operation(QStringLiteral("appel:c1:2026-01-12"))->corps.value("n", 0), 2);
    EXPECT_EQ(b.file.nombre(), 4);
}

// A screen without any client (no session) takes the same road as one without answer: stamped,
// folded into a waiting creation, two edits merged; nothing is tried and no school is added.
TEST(Envoi, SansClientLeGesteSuitLaRouteDeLaFile) {
    Banc b;
    const auto poser_sans_client = [&](Geste g) {
        g.horloge = &b.horloge;
        return api::envoi::poser(static_cast<ClientApi*>(nullptr), b.file, g);
    };
    EXPECT_TRUE(poser_sans_client(creation(QStringLiteral("r1"), {{"nom", "Awa"}})).differe);
    EXPECT_TRUE(poser_sans_client(patch(QStringLiteral("modif:r1"), {{"classe", "c2"}}, QStringLiteral("r1"))).differe);
    EXPECT_TRUE(poser_sans_client(patch(QStringLiteral("modif:r2"), {{"nom", "Ba"}}, QStringLiteral("r2"))).differe);
    const Resultat r = poser_sans_client(patch(QStringLiteral("modif:r2"), {{"classe", "c3"}}, QStringLiteral("r2")));
    EXPECT_FALSE(r.envoye);
    EXPECT_TRUE(r.differe);
    EXPECT_TRUE(b.serveur.recues.empty());
    const auto file = b.attente();
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(file[0].first, QStringLiteral("creer:r1"));
    EXPECT_EQ(file[0].second, Json({{"fait_le", json::utf8(MOMENT)}, {"nom", "Awa"}, {"classe", "c2"}}));
    EXPECT_EQ(file[1].first, QStringLiteral("modif:r2"));
    EXPECT_EQ(file[1].second, Json({{"fait_le", json::utf8(MOMENT)}, {"nom", "Ba"}, {"classe", "c3"}}));
}
