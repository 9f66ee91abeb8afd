// CTest label: convergence
// Each way the mirror was found out of step with the server once the queue had emptied, as a
// short fixed sequence: a refused write whose re-read got no answer (a refused value left local,
// a refused deletion leaving the row missing, an edit refused because the server had deleted the
// row leaving a ghost), an accepted write whose answer was not the row, a gesture folded into a
// creation on its way that left nothing to send, and a cut between the refusal and the repair.
// The rule they all break: a row is local only while a write of the queue touches it; once the
// last one leaves the queue, the row is the server's again.
#include "poste.h"

#include <gtest/gtest.h>

using namespace soutien_synchro;

namespace {

const QString RATTACHEMENTS = QStringLiteral("matieres-niveau");

Reponse reponse(int statut, const char* corps) {
    Reponse rep;
    rep.statut = statut;
    rep.entetes = {{"Content-Type", "application/json"}};
    rep.corps = corps;
    return rep;
}

bool get_de_la_ligne(const Requete& q, const QString& id) {
    return q.methode == QLatin1String("GET") && q.url.endsWith(Poste::chemin(id));
}

// A row on the server, copied into the mirror as a pull would.
void sur_le_serveur(Poste& p, const QString& id) {
    ASSERT_EQ(p.serveur(QStringLiteral("POST"), synchro::PREFIXE_RESSOURCES + MATIERES + QLatin1Char('/'),
                        Json{{"id", json::utf8(id)}, {"nom", "Matière " + id.toStdString()}, {"code", "M"}})
                  .statut,
              201);
    p.miroir.poser(MATIERES, std::vector<Json>{p.ligne_serveur(id)});
}

// The mirror row is the server's row (both absent when the server has none), and not local.
void comme_le_serveur(Poste& p, const QString& id) {
    const Json serveur = p.ligne_serveur(id);
    const std::optional<Json> miroir = p.miroir.lire(MATIERES, id);
    if (serveur.is_null()) {
        EXPECT_FALSE(miroir) << id.toStdString() << " : fantôme " << miroir->dump();
    } else {
        ASSERT_TRUE(miroir) << id.toStdString() << " : absente du miroir";
        EXPECT_EQ(*miroir, serveur) << id.toStdString();
    }
    EXPECT_FALSE(p.locale(id)) << id.toStdString();
}

}  // namespace

// A refused write whose re-read meets no answer, or a status the server cannot make now: the
// row stays noted, and the next replay takes it back, even with nothing left to send.
TEST(Convergence, RefusDontLaRelectureNAboutitPas) {
    enum class Geste { valeur_refusee, suppression_refusee, ligne_supprimee_la_bas };
    struct Cas {
        const char* nom;
        Geste geste;
        bool sans_reponse;  // else 503
    };
    const std::vector<Cas> cas = {
        {"valeur refusée, sans réponse", Geste::valeur_refusee, true},
        {"valeur refusée, 503", Geste::valeur_refusee, false},
        {"suppression refusée, sans réponse", Geste::suppression_refusee, true},
        {"suppression refusée, 503", Geste::suppression_refusee, false},
        {"ligne supprimée là-bas, sans réponse", Geste::ligne_supprimee_la_bas, true},
        {"ligne supprimée là-bas, 503", Geste::ligne_supprimee_la_bas, false},
    };
    Poste p;
    const QString niveau = p.serveur_entier(QStringLiteral("niveaux")).begin()->first;
    const synchro::Proteges proteges = [&] { return p.file.objets_en_attente(); };
    int n = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString id = QStringLiteral("r-") + QString::number(++n);
        sur_le_serveur(p, id);
        if (c.geste == Geste::suppression_refusee) {
            // Still attached to a level on the server: its deletion is refused.
            ASSERT_EQ(p.serveur(QStringLiteral("POST"), synchro::PREFIXE_RESSOURCES + RATTACHEMENTS + QLatin1Char('/'),
                                Json{{"matiere", json::utf8(id)}, {"niveau", json::utf8(niveau)}})
                          .statut,
                      201);
        }
        synchro::tirer(p.client, p.miroir, {MATIERES}, nullptr, proteges);
        comme_le_serveur(p, id);
        if (c.geste == Geste::valeur_refusee) {
            p.modifier(id, Json{{"code", ""}});
        } else if (c.geste == Geste::suppression_refusee) {
            p.supprimer(id);
        } else {
            p.modifier(id, Json{{"nom", "Trop tard"}});
            ASSERT_EQ(p.serveur(QStringLiteral("DELETE"), Poste::chemin(id)).statut, 204);
            // The pull leaves the row alone while the edit waits.
            synchro::tirer(p.client, p.miroir, {MATIERES}, nullptr, proteges);
            EXPECT_TRUE(p.locale(id));
        }
        // The re-read of the refused row fails.
        p.relais.couper = [&](const Requete& q) { return c.sans_reponse && get_de_la_ligne(q, id); };
        p.relais.remplacer = [&](const Requete& q) -> std::optional<Reponse> {
            if (c.sans_reponse || !get_de_la_ligne(q, id)) return std::nullopt;
            return reponse(503, R"({"detail": "Indisponible."})");
        };
        synchro::Rapport r = synchro::rejouer(p.client, p.file, &p.miroir);
        EXPECT_EQ(r.abandonnees, 1);
        EXPECT_EQ(p.file.nombre(), 0);
        EXPECT_EQ(p.file.a_relire(), (std::vector<attente::ARelire>{{MATIERES, id}}));
        // A pull finds nothing changed since: it cannot heal the row, still out of step.
        synchro::tirer(p.client, p.miroir, {MATIERES}, nullptr, proteges);
        if (c.geste == Geste::suppression_refusee) {
            EXPECT_FALSE(p.miroir.lire(MATIERES, id));
        } else {
            EXPECT_TRUE(p.locale(id));
        }

        // The server answers again: the next synchronisation, with nothing to send, takes it back.
        p.relais.couper = nullptr;
        p.relais.remplacer = nullptr;
        r = synchro::synchroniser(p.client, p.file, p.miroir, {MATIERES});
        EXPECT_EQ(r.envoyees + r.abandonnees + r.restantes, 0);
        comme_le_serveur(p, id);
        EXPECT_EQ(p.miroir.lire(MATIERES, id).has_value(), c.geste != Geste::ligne_supprimee_la_bas);
        EXPECT_TRUE(p.file.a_relire().empty());
    }
    EXPECT_EQ(p.file.rejets().size(), cas.size());
}

// Accepted writes whose answer is not the row: another row made under another id, an edit
// answered without a body. The row is read again: it goes, or takes the server's version.
TEST(Convergence, EcrituresAccepteesDontLaReponseNEstPasLaLigne) {
    Poste p;
    // A creation the server makes under an id of its own.
    p.miroir.poser(MATIERES, std::vector<Json>{Json{{"id", "m-ici"}, {"nom", "Locale"}, {"code", "L"}}}, true);
    api::envoi::poser(p.client, p.file,
                      {.libelle = QStringLiteral("Autre identifiant"),
                       .methode = QStringLiteral("POST"),
                       .url = synchro::PREFIXE_RESSOURCES + MATIERES + QLatin1Char('/'),
                       .corps = Json{{"id", "m-la-bas"}, {"nom", "Serveur"}, {"code", "S"}},
                       .identifiant = QStringLiteral("creer:m-ici"),
                       .ressource = MATIERES,
                       .objet = QStringLiteral("m-ici"),
                       .creation = true,
                       .essayer = false});
    // An edit answered 204 without the row.
    sur_le_serveur(p, QStringLiteral("m-vide"));
    p.serveur(QStringLiteral("PATCH"), Poste::chemin(QStringLiteral("m-vide")), Json{{"code", "LA"}});
    p.modifier(QStringLiteral("m-vide"), Json{{"nom", "Corrigée"}});
    p.relais.retoucher = [](const Requete& q, Reponse& rep) {
        if (q.methode == QLatin1String("PATCH")) {
            rep.statut = 204;
            rep.corps.clear();
        }
    };
    const synchro::Rapport r = synchro::rejouer(p.client, p.file, &p.miroir);
    p.relais.retoucher = nullptr;
    EXPECT_EQ(r.envoyees, 2);
    EXPECT_EQ(p.file.nombre(), 0);
    comme_le_serveur(p, QStringLiteral("m-ici"));
    comme_le_serveur(p, QStringLiteral("m-vide"));
    EXPECT_EQ(p.miroir.lire(MATIERES, QStringLiteral("m-vide"))->value("nom", ""), "Corrigée");
    EXPECT_EQ(p.miroir.lire(MATIERES, QStringLiteral("m-vide"))->value("code", ""), "LA");
    EXPECT_TRUE(p.file.a_relire().empty());
}

// An edit made while the creation of its row is on its way, that changes nothing of what was
// sent: the creation's remainder leaves the queue without being sent, and the row is the
// server's.
TEST(Convergence, GesteReplieSansRienDeNeufPendantLaCreation) {
    Poste p;
    p.creer(QStringLiteral("m-vol"), Json{{"nom", "Vol"}, {"code", "V1"}});
    bool fait = false;
    p.relais.pendant = [&](const Requete& q) {
        if (q.methode == QLatin1String("POST") && q.url.contains(MATIERES) && !fait) {
            fait = true;
            p.modifier(QStringLiteral("m-vol"), Json{{"code", "V1"}});
        }
    };
    const synchro::Rapport r = synchro::rejouer(p.client, p.file, &p.miroir);
    p.relais.pendant = nullptr;
    EXPECT_EQ(r.envoyees, 1);
    EXPECT_EQ(p.file.nombre(), 0);
    EXPECT_EQ(p.relais.ecritures(), 1);
    comme_le_serveur(p, QStringLiteral("m-vol"));
}

// The refusal recorded, then the run cut before the row was repaired: the queue noted the row
// with the refusal, and the next replay takes it back.
TEST(Convergence, CoupureEntreLeRefusEtLaReparation) {
    Poste p;
    sur_le_serveur(p, QStringLiteral("m-1"));
    p.modifier(QStringLiteral("m-1"), Json{{"code", ""}});
    const attente::Operation op = p.file.file().at(0);
    p.file.noter_rejet(op, QStringLiteral("Ce champ est obligatoire."));
    EXPECT_EQ(p.file.nombre(), 0);
    EXPECT_TRUE(p.locale(QStringLiteral("m-1")));

    synchro::rejouer(p.client, p.file, &p.miroir);
    comme_le_serveur(p, QStringLiteral("m-1"));
    EXPECT_EQ(p.miroir.lire(MATIERES, QStringLiteral("m-1"))->value("code", ""), "M");
    EXPECT_EQ(p.relais.compter(QStringLiteral("GET"), Poste::chemin(QStringLiteral("m-1"))), 1);
    EXPECT_TRUE(p.file.a_relire().empty());
}

// What the queue notes: a row whose last waiting write leaves it (sent or refused), never one
// that another waiting write still touches, nor a write that names no mirror row; per account.
TEST(Convergence, LaFileNoteLesLignesQuittees) {
    soutien::DossierTemporaire dossier;
    attente::FileDattente file(dossier.chemin(), COMPTE);
    attente::FileDattente autre(dossier.chemin(), QStringLiteral("autre|compte"));
    const QString url = QStringLiteral("/ressources/matieres/x/");
    auto empiler = [&](attente::FileDattente& f, const QString& id, const QString& objet) {
        f.empiler(QStringLiteral("Geste ") + id, QStringLiteral("PATCH"), url, Json{{"nom", "N"}}, id,
                  objet.isEmpty() ? QString() : MATIERES, objet);
        return *f.operation(id);
    };
    const attente::Operation a1 = empiler(file, QStringLiteral("a1"), QStringLiteral("x"));
    const attente::Operation a2 = empiler(file, QStringLiteral("a2"), QStringLiteral("x"));
    const attente::Operation b = empiler(file, QStringLiteral("b"), QStringLiteral("y"));
    const attente::Operation sans = empiler(file, QStringLiteral("sans"), {});
    empiler(autre, QStringLiteral("a1"), QStringLiteral("x"));

    EXPECT_TRUE(file.depiler(a1.identifiant, a1.version));
    EXPECT_TRUE(file.a_relire().empty());  // a2 still touches x
    EXPECT_TRUE(file.touche(QStringLiteral("x")));
    // A newer version queued under the identifier: the sent one is not there to leave.
    empiler(file, QStringLiteral("a2"), QStringLiteral("x"));
    EXPECT_FALSE(file.depiler(a2.identifiant, a2.version));
    EXPECT_TRUE(file.a_relire().empty());
    file.noter_rejet(*file.operation(QStringLiteral("a2")), QStringLiteral("Refusée."));
    file.depiler(b.identifiant);
    EXPECT_TRUE(file.depiler(sans.identifiant, sans.version));
    EXPECT_FALSE(file.touche(QStringLiteral("x")));
    EXPECT_EQ(file.a_relire(),
              (std::vector<attente::ARelire>{{MATIERES, QStringLiteral("x")}, {MATIERES, QStringLiteral("y")}}));
    EXPECT_TRUE(autre.a_relire().empty());

    file.relue(MATIERES, QStringLiteral("x"));
    EXPECT_EQ(file.a_relire(), (std::vector<attente::ARelire>{{MATIERES, QStringLiteral("y")}}));
    // An older account key moves its notes; erasing the account erases them.
    autre.depiler(QStringLiteral("a1"));
    EXPECT_EQ(autre.a_relire().size(), 1u);
    file.migrer_compte(QStringLiteral("autre|compte"));
    EXPECT_TRUE(autre.a_relire().empty());
    EXPECT_EQ(file.a_relire().size(), 2u);
    file.vider();
    EXPECT_TRUE(file.a_relire().empty());
}
