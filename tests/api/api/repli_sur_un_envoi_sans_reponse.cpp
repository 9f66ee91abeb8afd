// CTest label: rien_en_vol_par_les_ecrans
// A gesture folded over a write that left without an answer keeps that write apart: on a client
// whose answers the test writes, a grade sheet's save whose request left whole and got no answer
// (the server may have it), then a correction of the same line under the same identifier. The
// correction is queued after it without being tried; the replay sends the first under the name it
// first went under, then the correction, each once. A cut before the request left is still folded
// as before. Refusals under one identifier stay listed one by one.
#include "api/client.h"
#include "api/envoi.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "synchro/synchro.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Requete = api::client::Requete;
using Reponse = api::client::Reponse;

const QString RACINE = QStringLiteral("http://127.0.0.1:9/api/v1");
const QString COMPTE = QStringLiteral("essai|prof");

QString entete(const Requete& r, const QString& nom) {
    for (const auto& [cle, valeur] : r.entetes)
        if (cle.compare(nom, Qt::CaseInsensitive) == 0) return valeur;
    return QString();
}

// A client whose every request is recorded and answered by `repondre` (none: no answer at all).
struct Poste {
    soutien::DossierTemporaire dossier;
    attente::FileDattente file{dossier.chemin(), COMPTE};
    std::vector<Requete> requetes;
    std::function<Reponse(const Requete&)> repondre;
    api::client::ClientApi client{RACINE, api::client::Jetons(QStringLiteral("a"), QStringLiteral("r")),
                                  [this](const Requete& r) {
                                      requetes.push_back(r);
                                      if (!repondre) throw HorsLigne(QStringLiteral("Pas de réseau."));
                                      return repondre(r);
                                  }};
};

Reponse ok(const Json& corps) {
    Reponse r;
    r.statut = 200;
    r.corps = QByteArray::fromStdString(json::compact(corps));
    return r;
}

// The save of one line of the grid of evaluation `ev`: `valeur` typed over `avant`.
api::envoi::Geste feuille(const QString& valeur, const QString& avant) {
    api::envoi::Geste g;
    g.libelle = QStringLiteral("Notes — Devoir");
    g.methode = QStringLiteral("POST");
    g.url = QStringLiteral("/evaluations/ev/notes/");
    g.corps = Json{{"notes", Json::array({Json{{"eleve", "e1"},
                                               {"valeur", json::utf8(valeur)},
                                               {"absent", false},
                                               {"appreciation", ""},
                                               {"avant", Json{{"valeur", json::utf8(avant)}, {"absent", false}}}}})}};
    g.identifiant = QStringLiteral("notes:ev");
    return g;
}

QString valeur_envoyee(const Requete& r) {
    const Json corps = json::lire(r.corps).value_or(Json());
    return valeurs::texte_ou_vide(corps["notes"][0], "valeur");
}

QString avant_envoye(const Requete& r) {
    const Json corps = json::lire(r.corps).value_or(Json());
    return valeurs::texte_ou_vide(corps["notes"][0]["avant"], "valeur");
}

}  // namespace

TEST(RepliSurUnEnvoiSansReponse, la_correction_part_apres_la_premiere_sous_son_nom) {
    struct Cas {
        const char* silence;  // how the first request went unanswered
        bool peut_etre_recue;
    };
    const std::vector<Cas> table = {{"sans_reponse", true}, {"coupure", true}, {"hors_ligne", false}};
    for (const Cas& cas : table) {
        SCOPED_TRACE(cas.silence);
        Poste p;
        const QString silence = QString::fromLatin1(cas.silence);
        p.repondre = [&](const Requete&) -> Reponse {
            if (silence == QLatin1String("sans_reponse")) throw SansReponse(QStringLiteral("Pas de réponse."));
            if (silence == QLatin1String("coupure")) throw Coupure(QStringLiteral("Coupée."));
            throw HorsLigne(QStringLiteral("Injoignable."));
        };
        EXPECT_TRUE(api::envoi::poser(p.client, p.file, feuille(QStringLiteral("14"), QStringLiteral("10"))).differe);
        ASSERT_EQ(p.requetes.size(), 1u);
        const QString premier_nom = entete(p.requetes[0], QStringLiteral("X-Ecriture"));
        ASSERT_FALSE(premier_nom.isEmpty());
        ASSERT_EQ(p.file.nombre(), 1);
        EXPECT_EQ(p.file.file().front().partie, cas.peut_etre_recue);

        // The correction of the same line, typed over what the first save wrote.
        p.requetes.clear();
        EXPECT_TRUE(api::envoi::poser(p.client, p.file, feuille(QStringLiteral("17"), QStringLiteral("14"))).differe);
        const std::vector<attente::Operation> file = p.file.file();
        if (!cas.peut_etre_recue) {
            // Never reached the server: folded into the waiting one, as before.
            EXPECT_EQ(file.size(), 1u);
            continue;
        }
        // Not tried: it must not reach the server before the save it corrects.
        EXPECT_TRUE(p.requetes.empty());
        ASSERT_EQ(file.size(), 2u);
        EXPECT_EQ(file[0].cle_d_ecriture(), premier_nom);
        EXPECT_NE(file[0].identifiant, QStringLiteral("notes:ev"));
        EXPECT_EQ(file[1].identifiant, QStringLiteral("notes:ev"));

        // A third change folds into the correction, not into the save under way.
        EXPECT_TRUE(api::envoi::poser(p.client, p.file, feuille(QStringLiteral("18"), QStringLiteral("14"))).differe);
        EXPECT_TRUE(p.requetes.empty());
        ASSERT_EQ(p.file.nombre(), 2);

        // The replay: the first under its own name, then the correction, each once.
        p.repondre = [](const Requete&) { return ok(Json{{"ok", true}}); };
        const synchro::Rapport rapport = synchro::rejouer(p.client, p.file, nullptr);
        EXPECT_EQ(rapport.envoyees, 2);
        EXPECT_EQ(rapport.abandonnees, 0);
        EXPECT_EQ(p.file.nombre(), 0);
        ASSERT_EQ(p.requetes.size(), 2u);
        EXPECT_EQ(entete(p.requetes[0], QStringLiteral("X-Ecriture")), premier_nom);
        EXPECT_EQ(valeur_envoyee(p.requetes[0]), QStringLiteral("14"));
        EXPECT_EQ(avant_envoye(p.requetes[0]), QStringLiteral("10"));
        EXPECT_NE(entete(p.requetes[1], QStringLiteral("X-Ecriture")), premier_nom);
        EXPECT_EQ(valeur_envoyee(p.requetes[1]), QStringLiteral("18"));
        EXPECT_EQ(avant_envoye(p.requetes[1]), QStringLiteral("14"));
    }
}

TEST(RepliSurUnEnvoiSansReponse, deux_refus_sous_un_meme_identifiant_restent_deux) {
    soutien::DossierTemporaire dossier;
    attente::FileDattente file(dossier.chemin(), COMPTE);
    const QStringList raisons = {QStringLiteral("Première raison"), QStringLiteral("Seconde raison")};
    for (const QString& raison : raisons) {
        // Two saves of the grid: two writes, each typed otherwise.
        file.empiler(QStringLiteral("Notes — Devoir"), QStringLiteral("POST"), QStringLiteral("/evaluations/ev/notes/"),
                     Json{{"notes", Json::array({Json{{"eleve", "e1"}, {"valeur", json::utf8(raison.left(4))}}})}},
                     QStringLiteral("notes:ev"));
        const std::optional<attente::Operation> op = file.operation(QStringLiteral("notes:ev"));
        ASSERT_TRUE(op);
        file.noter_rejet(*op, raison, Json{{"conflits", Json{{raison.left(4).toStdString(), 1}}}});
    }
    const std::vector<attente::Rejet> rejets = file.rejets();
    ASSERT_EQ(rejets.size(), 2u);
    QStringList lues;
    for (const attente::Rejet& r : rejets) lues << r.raison;
    lues.sort();
    EXPECT_EQ(lues, raisons);
    // The one under the identifier is the latest, and still carries the conflict of the first.
    const std::optional<attente::Rejet> dernier = file.rejet(QStringLiteral("notes:ev"));
    ASSERT_TRUE(dernier);
    EXPECT_EQ(dernier->raison, raisons[1]);
    EXPECT_TRUE(dernier->reponse["conflits"].contains("Prem"));
    // Let go one by one.
    for (const attente::Rejet& r : rejets) file.changer_rejet(r.identifiant, nullptr);
    EXPECT_TRUE(file.rejets().empty());
}

// An edit of a row folded over one that left without an answer: at replay, the correction's
// condition that the row is unchanged moves onto the version the first answer gives, and a
// correction made without that condition stays without it (another person's change made since is
// then no conflict of it).
TEST(RepliSurUnEnvoiSansReponse, la_condition_de_la_correction_suit_la_premiere_reponse) {
    struct Cas {
        const char* nom;
        const char* lue;  // the row's version the edits were typed over; none: an edit without condition
    };
    const std::vector<Cas> table = {{"avec_condition", "2027-01-02T08:00:00Z"}, {"sans_condition", nullptr}};
    const std::string apres_la_premiere = "2027-01-02T08:00:05.250000Z";
    for (const Cas& cas : table) {
        SCOPED_TRACE(cas.nom);
        Poste p;
        p.repondre = [](const Requete&) -> Reponse { throw SansReponse(QStringLiteral("Pas de réponse.")); };
        const auto modification = [&](const char* nom) {
            api::envoi::Geste g;
            g.libelle = QStringLiteral("Matière modifiée m1");
            g.methode = QStringLiteral("PATCH");
            g.url = QStringLiteral("/ressources/matieres/m1/");
            g.corps = Json{{"nom", nom}};
            if (cas.lue) g.corps["si_inchange_depuis"] = cas.lue;
            g.identifiant = QStringLiteral("modif:m1");
            return g;
        };
        EXPECT_TRUE(api::envoi::poser(p.client, p.file, modification("Premier")).differe);
        EXPECT_TRUE(api::envoi::poser(p.client, p.file, modification("Second")).differe);
        ASSERT_EQ(p.file.nombre(), 2);

        p.requetes.clear();
        p.repondre = [&](const Requete& q) {
            const Json corps = json::lire(q.corps).value_or(Json::object());
            return ok(Json{{"id", "m1"}, {"nom", corps.value("nom", "")}, {"updated_at", apres_la_premiere}});
        };
        const synchro::Rapport rapport = synchro::rejouer(p.client, p.file, nullptr);
        EXPECT_EQ(rapport.envoyees, 2);
        EXPECT_EQ(p.file.nombre(), 0);
        ASSERT_EQ(p.requetes.size(), 2u);
        const Json premier = json::lire(p.requetes[0].corps).value_or(Json::object());
        const Json second = json::lire(p.requetes[1].corps).value_or(Json::object());
        EXPECT_EQ(premier.value("nom", ""), "Premier");
        EXPECT_EQ(second.value("nom", ""), "Second");
        if (cas.lue) {
            EXPECT_EQ(premier.value("si_inchange_depuis", ""), cas.lue);
            EXPECT_EQ(second.value("si_inchange_depuis", ""), apres_la_premiere);
        } else {
            EXPECT_FALSE(premier.contains("si_inchange_depuis")) << premier.dump();
            EXPECT_FALSE(second.contains("si_inchange_depuis")) << second.dump();
        }
    }
}

// A write refused again after another one was refused under the same name replaces its own
// earlier entry wherever it is listed: each refused write once.
TEST(RepliSurUnEnvoiSansReponse, une_ecriture_refusee_de_nouveau_reste_listee_une_fois) {
    soutien::DossierTemporaire dossier;
    attente::FileDattente file(dossier.chemin(), COMPTE);
    const std::vector<std::pair<QString, QString>> refus = {
        {QStringLiteral("14"), QStringLiteral("Première raison")},
        {QStringLiteral("17"), QStringLiteral("Seconde raison")},
        {QStringLiteral("14"), QStringLiteral("Troisième raison")},
    };
    for (const auto& [valeur, raison] : refus) {
        file.empiler(QStringLiteral("Notes — Devoir"), QStringLiteral("POST"), QStringLiteral("/evaluations/ev/notes/"),
                     Json{{"notes", Json::array({Json{{"eleve", "e1"}, {"valeur", json::utf8(valeur)}}})}},
                     QStringLiteral("notes:ev"));
        const std::optional<attente::Operation> op = file.operation(QStringLiteral("notes:ev"));
        ASSERT_TRUE(op);
        file.noter_rejet(*op, raison);
    }
    const std::vector<attente::Rejet> rejets = file.rejets();
    ASSERT_EQ(rejets.size(), 2u);
    QStringList valeurs_listees;
    for (const attente::Rejet& r : rejets) valeurs_listees << valeurs::texte_ou_vide(r.corps["notes"][0], "valeur");
    valeurs_listees.sort();
    EXPECT_EQ(valeurs_listees, (QStringList{QStringLiteral("14"), QStringLiteral("17")}));
    const std::optional<attente::Rejet> dernier = file.rejet(QStringLiteral("notes:ev"));
    ASSERT_TRUE(dernier);
    EXPECT_EQ(dernier->raison, QStringLiteral("Troisième raison"));

    // Two gestures of their own, each under its own name, stay two even when they carry the same.
    for (const QString& nom :
         {QStringLiteral("/eleves/actions/#a1b2-c3"), QStringLiteral("/eleves/actions/#d4e5-f6")}) {
        file.empiler(QStringLiteral("Action"), QStringLiteral("POST"), QStringLiteral("/eleves/actions/"),
                     Json{{"ids", Json::array({"e1"})}}, nom);
        const std::optional<attente::Operation> op = file.operation(nom);
        ASSERT_TRUE(op);
        file.noter_rejet(*op, QStringLiteral("Refusée"));
    }
    EXPECT_EQ(file.rejets().size(), 4u);
}
