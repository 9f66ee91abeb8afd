// CTest label: synchro
// The replay of the queue against the demo instance: the order kept and the stop at the first
// write that must wait, the refusals moved aside after the mirror row was put back in the
// server's state, what was already done counted as sent, and the gestures made while a request
// was under way kept for the next replay.
#include "poste.h"

#include "api/annees.h"
#include "soutien/stockage.h"

#include <gtest/gtest.h>

using namespace soutien_synchro;
using api::client::Jetons;
using attente::Operation;

namespace {

const QString ARRET = QStringLiteral("— retentée à la prochaine synchronisation");

Json matiere(const char* nom, const char* code) { return Json{{"nom", nom}, {"code", code}}; }

bool est_post(const Requete& r) { return r.methode == QLatin1String("POST") && r.url.contains(MATIERES); }

int tentatives(attente::FileDattente& f, const QString& id) {
    const auto op = f.operation(id);
    return op ? op->tentatives : -1;
}

// Rows the server has already, copied into the mirror as a pull would.
void sur_le_serveur(Poste& p, const QStringList& ids) {
    for (const QString& id : ids) {
        Json corps = matiere("Matière", "M");
        corps["id"] = json::utf8(id);
        corps["nom"] = json::utf8(QStringLiteral("Matière ") + id);
        ASSERT_EQ(
            p.serveur(QStringLiteral("POST"), synchro::PREFIXE_RESSOURCES + MATIERES + QLatin1Char('/'), corps).statut,
            201);
        p.miroir.poser(MATIERES, std::vector<Json>{p.ligne_serveur(id)});
    }
}

}  // namespace

TEST(Rejeu, DansLOrdreEtArreteSurCeQuiDoitAttendre) {
    Poste p;
    // An empty queue: nothing to say.
    synchro::Rapport r = synchro::rejouer(p.client, p.file, &p.miroir);
    EXPECT_EQ(r.envoyees + r.abandonnees + r.restantes, 0);
    EXPECT_FALSE(r.hors_ligne || r.session_a_renouveler || !r.erreurs.isEmpty());

    p.creer(QStringLiteral("m-a"), matiere("Alpha", "A1"));
    p.creer(QStringLiteral("m-b"), matiere("Bêta", "B1"));
    p.creer(QStringLiteral("m-c"), matiere("Gamma", "C1"));

    // A stop asked before anything: nothing goes.
    r = synchro::rejouer(p.client, p.file, &p.miroir, [] { return true; });
    EXPECT_EQ(r.restantes, 3);
    EXPECT_EQ(p.relais.ecritures(), 0);

    // No answer on the second: the first went, the second is kept as it was.
    int posts = 0;
    p.relais.couper = [&](const Requete& q) { return est_post(q) && ++posts == 2; };
    r = synchro::rejouer(p.client, p.file, &p.miroir);
    p.relais.couper = nullptr;
    EXPECT_EQ(r.envoyees, 1);
    EXPECT_TRUE(r.hors_ligne);
    EXPECT_EQ(r.restantes, 2);
    EXPECT_EQ(tentatives(p.file, QStringLiteral("creer:m-b")), 0);
    EXPECT_EQ(identifiants(p.file.file()), (QStringList{"creer:m-b", "creer:m-c"}));
    EXPECT_FALSE(p.ligne_serveur(QStringLiteral("m-a")).is_null());
    EXPECT_TRUE(p.ligne_serveur(QStringLiteral("m-b")).is_null());
    EXPECT_FALSE(p.locale(QStringLiteral("m-a")));
    EXPECT_EQ(p.miroir.lire(MATIERES, QStringLiteral("m-a")), p.ligne_serveur(QStringLiteral("m-a")));
    EXPECT_TRUE(p.locale(QStringLiteral("m-b")));

    // Answers worth retrying, then the ended sign-in: each stops on the first waiting write,
    // counts the attempt and keeps its message; the third write is never sent.
    struct Cas {
        const char* nom;
        std::function<void()> installer;
        QString dans_la_ligne;  // empty: no error line
        QString statut_journal;
    };
    const std::vector<Cas> cas = {
        {"503", [&] { p.instance.poser_pannes(0, 1.0, 0); }, QStringLiteral("(503) ") + ARRET, QStringLiteral("503")},
        {"illisible",
         [&] {
             p.instance.poser_pannes(0, 0, 0);
             p.relais.remplacer = [](const Requete& q) -> std::optional<Reponse> {
                 if (!est_post(q)) return std::nullopt;
                 Reponse rep;
                 rep.statut = 200;
                 rep.entetes = {{"Content-Type", "text/html"}};
                 rep.corps = "<html>Portail captif</html>";
                 return rep;
             };
         },
         QStringLiteral("(réponse illisible) ") + ARRET, QStringLiteral("0")},
        {"session",
         [&] {
             p.relais.remplacer = nullptr;
             p.client.poser_jetons(Jetons(p.client.jetons()->acces, QStringLiteral("jeton-inconnu")));
             p.instance.expirer_les_jetons();
         },
         QString(), QStringLiteral("401")},
    };
    int essais = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        soutien::JournalCapture journal;
        bool premier = true;
        r = synchro::rejouer(p.client, p.file, &p.miroir, [&] {
            if (premier) c.installer();
            premier = false;
            return false;
        });
        ++essais;
        EXPECT_EQ(r.envoyees, 0);
        EXPECT_EQ(r.restantes, 2);
        EXPECT_EQ(tentatives(p.file, QStringLiteral("creer:m-b")), essais);
        EXPECT_EQ(tentatives(p.file, QStringLiteral("creer:m-c")), 0);
        EXPECT_FALSE(p.file.operation(QStringLiteral("creer:m-b"))->dernier_echec.isEmpty());
        if (c.dans_la_ligne.isEmpty()) {
            EXPECT_TRUE(r.session_a_renouveler);
            EXPECT_TRUE(r.erreurs.isEmpty());
        } else {
            EXPECT_FALSE(r.session_a_renouveler);
            ASSERT_EQ(r.erreurs.size(), 1);
            EXPECT_TRUE(r.erreurs[0].startsWith(QStringLiteral("Nouvelle matière m-b : ")))
                << r.erreurs[0].toStdString();
            EXPECT_TRUE(r.erreurs[0].endsWith(c.dans_la_ligne)) << r.erreurs[0].toStdString();
        }
        const QString ligne =
            QStringLiteral("Rejeu arrêté sur « Nouvelle matière m-b » : statut ") + c.statut_journal + QLatin1Char('.');
        EXPECT_EQ(journal.messages().filter(ligne).size(), 1) << journal.messages().join('\n').toStdString();
    }
    EXPECT_EQ(p.file.operation(QStringLiteral("creer:m-b"))->dernier_echec,
              QStringLiteral("Connexion requise : jeton d'accès absent, inconnu ou expiré."));
    EXPECT_EQ(p.relais.compter(QStringLiteral("POST"), QStringLiteral("m-c")), 0);

    // Signed in again: the rest goes, in order, and the mirror takes the server's rows.
    p.client.connecter(p.instance.identifiant(), p.instance.mot_de_passe());
    p.jeton = p.instance.jeton();
    r = synchro::rejouer(p.client, p.file, &p.miroir);
    EXPECT_EQ(r.envoyees, 2);
    EXPECT_EQ(r.restantes, 0);
    EXPECT_FALSE(r.hors_ligne || r.session_a_renouveler);
    EXPECT_TRUE(p.miroir.locaux(MATIERES).empty());
    for (const char* id : {"m-a", "m-b", "m-c"}) {
        EXPECT_EQ(p.miroir.lire(MATIERES, QString::fromLatin1(id)), p.ligne_serveur(QString::fromLatin1(id))) << id;
    }
}

TEST(Rejeu, RefusReparesEtDejaFaits) {
    Poste p;
    sur_le_serveur(p, {"s1", "s2", "s3", "s4", "s5", "s6"});
    const QString perime = QStringLiteral("2000-01-01T00:00:00.000000Z");
    // Rows changed on the server by someone else meanwhile.
    p.serveur(QStringLiteral("DELETE"), Poste::chemin(QStringLiteral("s3")));
    p.serveur(QStringLiteral("DELETE"), Poste::chemin(QStringLiteral("s4")));
    p.serveur(QStringLiteral("PATCH"), Poste::chemin(QStringLiteral("s5")), Json{{"nom", "Déjà corrigée"}});

    p.creer(QStringLiteral("m-vide"), matiere("", "V"));                                  // refused creation
    p.modifier(QStringLiteral("s1"), Json{{"nom", ""}});                                  // refused change
    p.supprimer(QStringLiteral("s2"), Json{{"si_inchange_depuis", json::utf8(perime)}});  // refused deletion
    p.modifier(QStringLiteral("s3"), Json{{"nom", "Trop tard"}});                         // the row went meanwhile
    p.supprimer(QStringLiteral("s4"));                                                    // already gone: done
    p.modifier(QStringLiteral("s5"), Json{{"nom", "Déjà corrigée"}, {"si_inchange_depuis", json::utf8(perime)}});
    p.modifier(QStringLiteral("s6"), Json{{"nom", "Autre"}, {"si_inchange_depuis", json::utf8(perime)}});
    // Accepted under another id than the mirror row's: that row is read again, and goes (the
    // server has none such); the row the server made comes with the next pull.
    p.miroir.poser(MATIERES, std::vector<Json>{Json{{"id", "m-x"}, {"nom", "Locale"}, {"code", "X"}}}, true);
    api::envoi::poser(p.client, p.file,
                      {.libelle = QStringLiteral("Autre identifiant"),
                       .methode = QStringLiteral("POST"),
                       .url = synchro::PREFIXE_RESSOURCES + MATIERES + QLatin1Char('/'),
                       .corps = Json{{"id", "m-y"}, {"nom", "Serveur"}, {"code", "Y"}},
                       .identifiant = QStringLiteral("creer:m-x"),
                       .ressource = MATIERES,
                       .objet = QStringLiteral("m-x"),
                       .creation = true,
                       .essayer = false});

    // The screens chose a school: the re-reads still ask over the whole scope.
    p.client.ecole = QStringLiteral("ecole-choisie");
    const synchro::Rapport r = synchro::rejouer(p.client, p.file, &p.miroir);
    EXPECT_EQ(p.client.ecole, QStringLiteral("ecole-choisie"));
    EXPECT_EQ(r.abandonnees, 5);
    EXPECT_EQ(r.envoyees, 3);
    EXPECT_EQ(r.restantes, 0);
    EXPECT_TRUE(r.erreurs.isEmpty());
    EXPECT_EQ(p.file.nombre(), 0);

    // The mirror: the refused creation erased without asking, the others re-read.
    EXPECT_EQ(p.relais.compter(QStringLiteral("GET"), QStringLiteral("m-vide")), 0);
    for (const char* id : {"s1", "s2", "s3", "s6", "m-x"}) {
        EXPECT_EQ(p.relais.compter(QStringLiteral("GET"), Poste::chemin(QString::fromLatin1(id))), 1) << id;
    }
    // What the answers carried needs no re-read.
    for (const char* id : {"s4", "s5"}) {
        EXPECT_EQ(p.relais.compter(QStringLiteral("GET"), Poste::chemin(QString::fromLatin1(id))), 0) << id;
    }
    EXPECT_EQ(p.relais.compter(QStringLiteral("GET"), QStringLiteral("ecole=")), 0);
    EXPECT_FALSE(p.miroir.lire(MATIERES, QStringLiteral("m-vide")));
    for (const char* id : {"s1", "s2", "s5", "s6"}) {
        EXPECT_EQ(p.miroir.lire(MATIERES, QString::fromLatin1(id)), p.ligne_serveur(QString::fromLatin1(id))) << id;
        EXPECT_FALSE(p.locale(QString::fromLatin1(id))) << id;
    }
    EXPECT_FALSE(p.miroir.lire(MATIERES, QStringLiteral("s3")));
    EXPECT_FALSE(p.miroir.lire(MATIERES, QStringLiteral("s4")));
    EXPECT_EQ(p.miroir.lire(MATIERES, QStringLiteral("s5"))->value("nom", ""), "Déjà corrigée");
    EXPECT_FALSE(p.miroir.lire(MATIERES, QStringLiteral("m-x")));
    EXPECT_TRUE(p.miroir.locaux(MATIERES).empty());
    EXPECT_TRUE(p.file.a_relire().empty());

    // The refusals, with the server's reason as it names the fields at fault.
    std::map<QString, QString> raisons;
    for (const auto& rejet : p.file.rejets()) raisons[rejet.identifiant] = rejet.raison;
    EXPECT_EQ(raisons.size(), 5u);
    const QString champ_vide = QStringLiteral("Des champs sont à corriger. — nom : Ce champ est obligatoire.");
    EXPECT_EQ(raisons[QStringLiteral("creer:m-vide")], champ_vide);
    EXPECT_EQ(raisons[QStringLiteral("modif:s1")], champ_vide);
    EXPECT_EQ(raisons[QStringLiteral("suppr:s2")],
              QStringLiteral("Cet enregistrement a changé sur le serveur depuis votre dernière lecture."));
    EXPECT_EQ(raisons[QStringLiteral("modif:s3")], QStringLiteral("Aucun enregistrement « s3 » dans « matieres »."));
    EXPECT_TRUE(raisons.count(QStringLiteral("modif:s6")));
    EXPECT_TRUE(r.messages.contains(QStringLiteral("Nouvelle matière m-vide : ") + champ_vide));

    // A re-read that gets no answer, or a status the server cannot make now: the row stays as
    // typed and noted, and the refusal is recorded all the same. A 410 or a 403 says the server
    // gives no such row: it goes.
    sur_le_serveur(p, {"s7", "s8", "s9", "s10"});
    const std::map<QString, int> statuts = {
        {QStringLiteral("s8"), 410}, {QStringLiteral("s9"), 403}, {QStringLiteral("s10"), 500}};
    for (const char* id : {"s7", "s8", "s9", "s10"}) p.modifier(QString::fromLatin1(id), Json{{"nom", ""}});
    p.relais.couper = [](const Requete& q) { return q.methode == QLatin1String("GET") && q.url.contains("/s7/"); };
    p.relais.remplacer = [&](const Requete& q) -> std::optional<Reponse> {
        for (const auto& [id, statut] : statuts) {
            if (q.methode == QLatin1String("GET") && q.url.contains(QLatin1Char('/') + id + QLatin1Char('/'))) {
                Reponse rep;
                rep.statut = statut;
                rep.entetes = {{"Content-Type", "application/json"}};
                rep.corps = R"({"detail": "Non."})";
                return rep;
            }
        }
        return std::nullopt;
    };
    const synchro::Rapport r2 = synchro::rejouer(p.client, p.file, &p.miroir);
    EXPECT_EQ(r2.abandonnees, 4);
    EXPECT_FALSE(r2.hors_ligne);
    for (const char* id : {"s7", "s10"}) {
        EXPECT_TRUE(p.locale(QString::fromLatin1(id))) << id;
        EXPECT_EQ(p.miroir.lire(MATIERES, QString::fromLatin1(id))->value("nom", "?"), "") << id;
    }
    for (const char* id : {"s8", "s9"}) EXPECT_FALSE(p.miroir.lire(MATIERES, QString::fromLatin1(id))) << id;
    EXPECT_EQ(p.file.rejets().size(), 9u);
    EXPECT_EQ(p.file.a_relire(),
              (std::vector<attente::ARelire>{{MATIERES, QStringLiteral("s7")}, {MATIERES, QStringLiteral("s10")}}));
    // The server answers again: the next replay, with nothing to send, takes them back.
    p.relais.couper = nullptr;
    p.relais.remplacer = nullptr;
    const synchro::Rapport r3 = synchro::rejouer(p.client, p.file, &p.miroir);
    EXPECT_EQ(r3.envoyees + r3.abandonnees + r3.restantes, 0);
    for (const char* id : {"s7", "s10"}) {
        EXPECT_EQ(p.miroir.lire(MATIERES, QString::fromLatin1(id)), p.ligne_serveur(QString::fromLatin1(id))) << id;
    }
    EXPECT_TRUE(p.miroir.locaux(MATIERES).empty());
    EXPECT_TRUE(p.file.a_relire().empty());
}

TEST(Rejeu, GestesPendantLaRequete) {
    Poste p;
    // An edit of a record whose creation is on its way: the creation goes as it was sent, and
    // what the edit changed goes next as an edit of the created row, never as a second creation.
    p.creer(QStringLiteral("m-vol"), matiere("Vol", "V1"));
    bool fait = false;
    p.relais.pendant = [&](const Requete& q) {
        if (est_post(q) && !fait) {
            fait = true;
            p.modifier(QStringLiteral("m-vol"), Json{{"nom", "Vol corrigé"}});
        }
    };
    synchro::Rapport r = synchro::rejouer(p.client, p.file, &p.miroir);
    p.relais.pendant = nullptr;
    EXPECT_EQ(r.envoyees, 1);
    EXPECT_EQ(r.restantes, 1);
    auto reste = p.file.operation(QStringLiteral("creer:m-vol"));
    ASSERT_TRUE(reste);
    EXPECT_EQ(reste->methode, QStringLiteral("PATCH"));
    EXPECT_EQ(reste->url, Poste::chemin(QStringLiteral("m-vol")));
    EXPECT_FALSE(reste->creation);
    EXPECT_EQ(reste->corps.value("nom", ""), "Vol corrigé");
    EXPECT_FALSE(reste->corps.contains("code"));  // unchanged: not sent again
    EXPECT_FALSE(reste->corps.contains("id"));
    EXPECT_TRUE(reste->corps.contains("fait_le"));
    // Until the edit went, the row shows what was typed.
    EXPECT_TRUE(p.locale(QStringLiteral("m-vol")));
    EXPECT_EQ(p.ligne_serveur(QStringLiteral("m-vol")).value("nom", ""), "Vol");
    r = synchro::rejouer(p.client, p.file, &p.miroir);
    EXPECT_EQ(r.envoyees, 1);
    EXPECT_EQ(p.file.nombre(), 0);
    EXPECT_EQ(p.relais.compter(QStringLiteral("POST"), MATIERES), 1);
    EXPECT_EQ(p.ligne_serveur(QStringLiteral("m-vol")).value("nom", ""), "Vol corrigé");
    EXPECT_EQ(p.miroir.lire(MATIERES, QStringLiteral("m-vol")), p.ligne_serveur(QStringLiteral("m-vol")));
    EXPECT_FALSE(p.locale(QStringLiteral("m-vol")));

    // Deleted here while its creation was on its way: the server has the row all the same, so its
    // deletion is queued and goes at the next replay.
    p.creer(QStringLiteral("m-eph"), matiere("Éphémère", "E1"));
    fait = false;
    p.relais.pendant = [&](const Requete& q) {
        if (est_post(q) && !fait) {
            fait = true;
            p.supprimer(QStringLiteral("m-eph"));
        }
    };
    r = synchro::rejouer(p.client, p.file, &p.miroir);
    p.relais.pendant = nullptr;
    EXPECT_EQ(r.envoyees, 1);
    ASSERT_EQ(p.file.nombre(), 1);
    EXPECT_EQ(p.file.file()[0].methode, QStringLiteral("DELETE"));
    EXPECT_EQ(p.file.file()[0].url, Poste::chemin(QStringLiteral("m-eph")));
    EXPECT_FALSE(p.ligne_serveur(QStringLiteral("m-eph")).is_null());
    synchro::rejouer(p.client, p.file, &p.miroir);
    EXPECT_EQ(p.file.nombre(), 0);
    EXPECT_TRUE(p.ligne_serveur(QStringLiteral("m-eph")).is_null());
    EXPECT_FALSE(p.miroir.lire(MATIERES, QStringLiteral("m-eph")));

    // The answer of a creation lost on its way back, then an edit folded into the creation still
    // waiting: sent again, the creation is answered with the row as the server first had it, so
    // what the edit changed goes next as an edit.
    p.creer(QStringLiteral("m-perdu"), matiere("Perdue", "P1"));
    p.relais.pendant = [&](const Requete& q) {
        if (est_post(q)) p.instance.poser_pannes(0, 0, 1.0);
    };
    p.relais.ensuite = [&](const Requete&, const Reponse*) { p.instance.poser_pannes(0, 0, 0); };
    r = synchro::rejouer(p.client, p.file, &p.miroir);
    p.relais.pendant = nullptr;
    p.relais.ensuite = nullptr;
    EXPECT_TRUE(r.hors_ligne);
    EXPECT_EQ(p.ligne_serveur(QStringLiteral("m-perdu")).value("nom", ""), "Perdue");
    p.modifier(QStringLiteral("m-perdu"), Json{{"nom", "Retrouvée"}});
    ASSERT_EQ(p.file.nombre(), 1);
    EXPECT_TRUE(p.file.file()[0].creation);
    r = synchro::rejouer(p.client, p.file, &p.miroir);
    EXPECT_EQ(r.envoyees, 1);
    ASSERT_EQ(p.file.nombre(), 1);
    EXPECT_EQ(p.file.file()[0].methode, QStringLiteral("PATCH"));
    EXPECT_EQ(p.file.file()[0].corps.value("nom", ""), "Retrouvée");
    EXPECT_FALSE(p.file.file()[0].corps.contains("code"));
    EXPECT_TRUE(p.locale(QStringLiteral("m-perdu")));
    synchro::rejouer(p.client, p.file, &p.miroir);
    EXPECT_EQ(p.file.nombre(), 0);
    EXPECT_EQ(p.ligne_serveur(QStringLiteral("m-perdu")).value("nom", ""), "Retrouvée");
    EXPECT_EQ(p.miroir.lire(MATIERES, QStringLiteral("m-perdu")), p.ligne_serveur(QStringLiteral("m-perdu")));

    // Deleted here after its creation went without an answer: the server may have the record,
    // so the deletion is queued, whether the creation reached it or not.
    for (const bool recue : {true, false}) {
        SCOPED_TRACE(recue);
        const QString id = recue ? QStringLiteral("m-recue") : QStringLiteral("m-pas-recue");
        p.creer(id, matiere("Partie", "PA"));
        if (recue) {
            p.relais.pendant = [&](const Requete& q) {
                if (est_post(q)) p.instance.poser_pannes(0, 0, 1.0);
            };
            p.relais.ensuite = [&](const Requete&, const Reponse*) { p.instance.poser_pannes(0, 0, 0); };
        } else {
            p.relais.couper = [](const Requete& q) { return est_post(q); };
        }
        r = synchro::rejouer(p.client, p.file, &p.miroir);
        p.relais.pendant = nullptr;
        p.relais.ensuite = nullptr;
        p.relais.couper = nullptr;
        EXPECT_TRUE(r.hors_ligne);
        EXPECT_EQ(p.file.operation(QStringLiteral("creer:") + id)->tentatives, 0);
        EXPECT_EQ(p.ligne_serveur(id).is_null(), !recue);
        EXPECT_TRUE(p.supprimer(id).differe);
        ASSERT_EQ(p.file.nombre(), 1);
        EXPECT_EQ(p.file.file()[0].methode, QStringLiteral("DELETE"));
        r = synchro::rejouer(p.client, p.file, &p.miroir);
        EXPECT_EQ(r.envoyees, 1);
        EXPECT_EQ(p.file.nombre(), 0);
        EXPECT_TRUE(p.ligne_serveur(id).is_null());
        EXPECT_FALSE(p.miroir.lire(MATIERES, id));
    }
    // Never sent: the deletion simply cancels the creation.
    p.creer(QStringLiteral("m-jamais"), matiere("Jamais", "J"));
    EXPECT_TRUE(p.supprimer(QStringLiteral("m-jamais")).envoye);
    EXPECT_EQ(p.file.nombre(), 0);

    // A refused edit with a newer edit queued during its request: the refusal is recorded, the
    // newer version stays queued and the row keeps what was typed; refused in its turn, the row
    // is put back.
    sur_le_serveur(p, {"s1"});
    p.modifier(QStringLiteral("s1"), Json{{"nom", ""}});
    fait = false;
    p.relais.pendant = [&](const Requete& q) {
        if (q.methode == QLatin1String("PATCH") && !fait) {
            fait = true;
            p.modifier(QStringLiteral("s1"), Json{{"code", "C2"}});
        }
    };
    r = synchro::rejouer(p.client, p.file, &p.miroir);
    p.relais.pendant = nullptr;
    EXPECT_EQ(r.abandonnees, 1);
    EXPECT_EQ(p.file.rejets().size(), 1u);
    ASSERT_TRUE(p.file.operation(QStringLiteral("modif:s1")));
    EXPECT_EQ(p.file.operation(QStringLiteral("modif:s1"))->corps.value("code", ""), "C2");
    EXPECT_TRUE(p.locale(QStringLiteral("s1")));
    EXPECT_EQ(p.miroir.lire(MATIERES, QStringLiteral("s1"))->value("code", ""), "C2");
    r = synchro::rejouer(p.client, p.file, &p.miroir);
    EXPECT_EQ(r.abandonnees, 1);
    EXPECT_EQ(p.file.nombre(), 0);
    EXPECT_EQ(p.miroir.lire(MATIERES, QStringLiteral("s1")), p.ligne_serveur(QStringLiteral("s1")));

    // Without a mirror the queue and the refusals behave the same.
    p.modifier(QStringLiteral("s1"), Json{{"nom", ""}});
    r = synchro::rejouer(p.client, p.file);
    EXPECT_EQ(r.abandonnees, 1);
    EXPECT_EQ(p.file.nombre(), 0);
}

TEST(SynchroRegles, RaisonFiabiliteTroncatureEtAnneeRegardee) {
    struct CasRaison {
        Json corps;
        QString attendu;
    };
    const std::vector<CasRaison> raisons = {
        {Json::object(), QStringLiteral("Propre")},
        {Json{{"message", ""}}, QStringLiteral("Propre")},
        {Json{{"message", "Refusé."}, {"champs", Json::object()}}, QStringLiteral("Refusé.")},
        {Json{{"message", "Refusé."}, {"champs", "texte"}}, QStringLiteral("Refusé.")},
        {Json{{"message", "Refusé."},
              {"champs", {{"numero", {"Existe déjà.", "Choisissez-en un autre."}}, {"mois", 3}}}},
         QStringLiteral("Refusé. — numero : Existe déjà. Choisissez-en un autre.; mois : 3")},
    };
    for (const auto& c : raisons) {
        EXPECT_EQ(synchro::raison(ErreurApi(400, QStringLiteral("Propre"), c.corps)), c.attendu) << c.corps.dump();
    }

    using synchro::interne::fiable;
    const QSet<QString> trois = {"a", "b", "c"};
    EXPECT_TRUE(fiable(Json(3), trois));
    EXPECT_TRUE(fiable(Json(0), {}));
    EXPECT_FALSE(fiable(Json(4), trois));
    EXPECT_FALSE(fiable(Json("3"), trois));
    EXPECT_FALSE(fiable(Json(true), trois));
    EXPECT_FALSE(fiable(Json(3.0), trois));
    EXPECT_FALSE(fiable(Json(), trois));

    using synchro::interne::tronques;
    auto ids = [](int n) {
        Json a = Json::array();
        for (int i = 0; i < n; ++i) a.push_back(i);
        return a;
    };
    EXPECT_TRUE(tronques(Json{{"supprimes", {{"a", ids(600)}, {"b", ids(600)}}}}));
    EXPECT_TRUE(tronques(Json{{"supprimes", {{"a", ids(1000)}}}}));
    EXPECT_FALSE(tronques(Json{{"supprimes", {{"a", ids(500)}, {"b", ids(499)}, {"c", "x"}}}}));
    EXPECT_FALSE(tronques(Json{{"supprimes", ids(2000)}}));

    // Rows of the viewed year: one label over two schools; an id written as a number.
    api::client::ClientApi client(QStringLiteral("https://ecole.invalid/api/v1"));
    const std::vector<Json> lignes = {Json{{"id", 12}, {"libelle", "2024"}}, Json("pas une ligne"),
                                      Json{{"id", "b24"}, {"libelle", "2024"}}, Json{{"id", "a23"}},
                                      Json{{"libelle", "sans id"}}};
    EXPECT_EQ(annees::lignes_regardees(client, lignes).size(), 4u);
    client.annee = annees::AnneeRegardee{.libelle = QStringLiteral("2024"), .ids = {"12", "b24"}};
    const auto vues = annees::lignes_regardees(client, lignes);
    ASSERT_EQ(vues.size(), 2u);
    EXPECT_EQ(vues[0]["id"], 12);
    EXPECT_EQ(vues[1]["id"], "b24");
    client.annee->ids = {"autre-ecole"};
    EXPECT_EQ(annees::lignes_regardees(client, lignes).size(), 4u);
    EXPECT_TRUE(annees::lignes_regardees(client, {}).empty());
}
