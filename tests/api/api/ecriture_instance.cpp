// CTest label: ecriture
// The write road and the receipt book against the demo instance: stamped writes sent at once,
// refusals raised, writes kept with their mirror row marked local when the instance is gone,
// verdicts on the instance's own conflicts, and receipts numbered offline that it accepts.
#include "api/annees.h"
#include "api/client.h"
#include "api/envoi.h"
#include "api/recus.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/config.h"
#include "stockage/miroir.h"
#include "synchro/synchro.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using api::client::ClientApi;
using api::envoi::Geste;
using soutien::InstanceDemo;

namespace {

const QString COMPTE = QStringLiteral("127.0.0.1|demo");

struct Session {
    InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    ClientApi client{instance.racine_api()};
    attente::FileDattente file{dossier.chemin(), COMPTE};
    Session() { client.connecter(instance.identifiant(), instance.mot_de_passe()); }

    api::envoi::Resultat poser(const Geste& g) { return api::envoi::poser(client, file, g); }
};

int statut_refuse(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErreurApi& e) {
        return e.statut;
    }
    return -1;
}

std::vector<Json> en_vecteur(const Json& tableau) {
    std::vector<Json> r;
    for (const Json& l : tableau) r.push_back(l);
    return r;
}

// A month's payment naming November 2026, one of the billed months of the running year.
Json paiement(const Json& inscription, const QString& numero) {
    return Json{{"inscription", inscription["id"]},
                {"type_paiement", "mensualite"},
                {"montant", 15000},
                {"mois", 11},
                {"annee", 2026},
                {"mode_paiement", "wave"},
                {"date_paiement", "2026-03-02"},
                {"numero_recu", json::utf8(numero)}};
}

Geste encaisser(const Json& corps, const QString& id) {
    return Geste{.libelle = QStringLiteral("Versement"),
                 .methode = QStringLiteral("POST"),
                 .url = QStringLiteral("/ressources/encaissements/"),
                 .corps = corps,
                 .identifiant = QStringLiteral("creer:") + id,
                 .ressource = QStringLiteral("encaissements"),
                 .objet = id,
                 .creation = true};
}

}  // namespace

TEST(EcritureInstance, EnvoiRefusEtAttente) {
    Session s;
    // Sent at once, stamped: the instance keeps the moment of the gesture.
    Geste creation{.libelle = QStringLiteral("Nouvelle matière"),
                   .methode = QStringLiteral("POST"),
                   .url = QStringLiteral("/ressources/matieres/"),
                   .corps = {{"id", "mat-latin"}, {"nom", "Latin"}, {"code", "LAT"}},
                   .identifiant = QStringLiteral("creer:mat-latin"),
                   .ressource = QStringLiteral("matieres"),
                   .objet = QStringLiteral("mat-latin"),
                   .creation = true};
    const auto r = s.poser(creation);
    ASSERT_TRUE(r.envoye);
    ASSERT_TRUE(r.charge && r.charge->is_object());
    EXPECT_EQ((*r.charge)["id"], "mat-latin");
    const Json lue = s.client.get(QStringLiteral("/ressources/matieres/mat-latin/"));
    const QRegularExpression moment(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(\\.\\d{6})?[+-]\\d\\d:\\d\\d$"));
    EXPECT_TRUE(moment.match(json::chaine(lue["fait_le"])).hasMatch()) << lue.dump();
    EXPECT_EQ(s.file.nombre(), 0);

    // Refused: raised at once, nothing queued.
    Geste vide = creation;
    vide.corps = {{"nom", "  "}, {"code", "X"}};
    vide.identifiant = QStringLiteral("creer:vide");
    EXPECT_EQ(statut_refuse([&] { s.poser(vide); }), 400);
    EXPECT_EQ(s.file.nombre(), 0);

    // A stale edit: 409 with the server's row. What the verdicts make of that very answer: an
    // edit the row already carries had gone through; another one is a refusal.
    auto modifier = [&](const char* nom) {
        return Geste{.libelle = QStringLiteral("Renommer"),
                     .methode = QStringLiteral("PATCH"),
                     .url = QStringLiteral("/ressources/matieres/mat-latin/"),
                     .corps = {{"nom", nom}, {"si_inchange_depuis", "2020-01-01T00:00:00.000000Z"}},
                     .identifiant = QStringLiteral("modif:mat-latin")};
    };
    for (const auto& [nom, verdict] : {std::pair{"Latin", synchro::REUSSI}, std::pair{"Grec", synchro::REFUS}}) {
        const Geste g = modifier(nom);
        try {
            s.poser(g);
            ADD_FAILURE() << "une modification périmée acceptée";
        } catch (const ErreurApi& e) {
            EXPECT_EQ(e.statut, 409);
            EXPECT_EQ(e.corps["erreur"], "conflit");
            attente::Operation op;
            op.methode = g.methode;
            op.corps = g.corps;
            EXPECT_EQ(synchro::issue(op, e), verdict) << nom;
        }
    }
    EXPECT_EQ(s.file.nombre(), 0);

    // The instance is gone: the write waits, and the screen marks its mirror row local.
    s.client.fermer();  // its kept-alive connection would hold the stopping instance
    s.instance.arreter();
    Geste hors = creation;
    hors.corps = {{"id", "mat-grec"}, {"nom", "Grec"}, {"code", "GRC"}};
    hors.identifiant = QStringLiteral("creer:mat-grec");
    hors.objet = QStringLiteral("mat-grec");
    const auto differe = s.poser(hors);
    EXPECT_TRUE(differe.differe);
    miroir::Miroir m(s.dossier.chemin(), COMPTE);
    const Json ligne = {{"id", "mat-grec"}, {"nom", "Grec"}, {"code", "GRC"}};
    m.poser(QStringLiteral("matieres"), std::vector<Json>{ligne}, !differe.envoye);
    ASSERT_EQ(m.locaux(QStringLiteral("matieres")).size(), 1u);
    EXPECT_EQ(m.locaux(QStringLiteral("matieres"))[0]["id"], "mat-grec");
    const auto op = s.file.operation(QStringLiteral("creer:mat-grec"));
    ASSERT_TRUE(op);
    EXPECT_EQ(op->ressource, QStringLiteral("matieres"));
    EXPECT_EQ(op->objet, QStringLiteral("mat-grec"));
    EXPECT_TRUE(op->creation);
    EXPECT_TRUE(op->corps.contains("fait_le"));
    EXPECT_TRUE(s.file.objets_en_attente().contains(QStringLiteral("mat-grec")));  // protected from the pull
}

TEST(EcritureInstance, CarnetEtRecusHorsLigne) {
    Session s;
    const std::vector<Json> annees_lignes = en_vecteur(s.client.pages(QStringLiteral("/ressources/annees-scolaires/")));
    const Json inscriptions = s.client.pages(QStringLiteral("/ressources/inscriptions/"),
                                             {{QStringLiteral("taille"), QStringLiteral("500")}});
    ASSERT_FALSE(inscriptions.empty());
    const QString ecole = json::chaine(inscriptions[0]["ecole"]);
    s.client.ecole = ecole;

    // The years of that school, newest first: the open one by default, the last one closed and
    // read-only (the first school has a year in preparation before them).
    const auto choix = annees::regardables(annees_lignes, ecole);
    ASSERT_EQ(choix.size(), choix.front().active ? 2u : 3u);
    const auto defaut = annees::par_defaut(choix, annees_lignes);
    ASSERT_TRUE(defaut && defaut->active);
    Json ouverte, close;
    for (const Json& i : inscriptions) {
        if (json::chaine(i["ecole"]) != ecole) continue;
        const QString annee = json::chaine(i["annee_scolaire"]);
        if (defaut->ids.contains(annee) && ouverte.is_null()) ouverte = i;
        if (choix.back().ids.contains(annee) && close.is_null()) close = i;
    }
    ASSERT_FALSE(ouverte.is_null());
    ASSERT_FALSE(close.is_null());
    s.client.annee = choix.back();
    EXPECT_EQ(annees::lecture_seule(s.client),
              QStringLiteral("Année ") + choix.back().libelle + QStringLiteral(" clôturée : lecture seule"));
    s.client.annee = defaut;
    EXPECT_EQ(annees::lecture_seule(s.client), QString());

    // Once online, the book of the school; a second workstation gets the next code.
    const recus::Carnet carnet = recus::assurer(s.client, ecole, s.dossier.chemin());
    EXPECT_TRUE(carnet.ouvert());
    EXPECT_EQ(carnet.code, QStringLiteral("01"));
    EXPECT_EQ(carnet.ecole, ecole);
    EXPECT_EQ(carnet.dernier, 0);
    soutien::DossierTemporaire autre_poste;
    EXPECT_EQ(recus::assurer(s.client, ecole, autre_poste.chemin()).code, QStringLiteral("02"));

    // A receipt numbered here, paid through the write road: the instance accepts the number.
    const QString premier = recus::numero_suivant(2026, s.dossier.chemin(), ecole);
    EXPECT_EQ(premier, QStringLiteral("REC-") + carnet.sigle + QStringLiteral("-2026-P01-00001"));
    const auto r = s.poser(encaisser(paiement(ouverte, premier), QStringLiteral("pai-1")));
    ASSERT_TRUE(r.envoye);
    EXPECT_EQ(json::chaine((*r.charge)["numero_recu"]), premier);
    EXPECT_EQ(json::chaine((*r.charge)["ecole"]), ecole);
    EXPECT_TRUE((*r.charge).contains("fait_le"));
    // The same number again is refused at once; a payment in the closed year too.
    EXPECT_EQ(statut_refuse([&] { s.poser(encaisser(paiement(ouverte, premier), QStringLiteral("pai-2"))); }), 400);
    const QString deuxieme = recus::numero_suivant(2026, s.dossier.chemin(), ecole);
    EXPECT_EQ(statut_refuse([&] { s.poser(encaisser(paiement(close, deuxieme), QStringLiteral("pai-3"))); }), 409);
    EXPECT_EQ(s.file.nombre(), 0);

    // Offline: the book needs no network, the numbers go on in this workstation's sequence.
    s.client.fermer();  // its kept-alive connection would hold the stopping instance
    s.instance.arreter();
    EXPECT_EQ(recus::assurer(s.client, ecole, s.dossier.chemin()).code, QStringLiteral("01"));
    const QString troisieme = recus::numero_suivant(2026, s.dossier.chemin(), ecole);
    EXPECT_EQ(troisieme, QStringLiteral("REC-") + carnet.sigle + QStringLiteral("-2026-P01-00003"));
    const auto d = s.poser(encaisser(paiement(ouverte, troisieme), QStringLiteral("pai-4")));
    EXPECT_TRUE(d.differe);
    const auto op = s.file.operation(QStringLiteral("creer:pai-4"));
    ASSERT_TRUE(op);
    EXPECT_EQ(json::chaine(op->corps["numero_recu"]), troisieme);
    EXPECT_EQ(json::chaine(op->corps["ecole"]), ecole);
    // Without the network no book can be opened for another school.
    EXPECT_THROW(recus::assurer(s.client, QStringLiteral("autre-ecole"), s.dossier.chemin()), HorsLigne);
}
