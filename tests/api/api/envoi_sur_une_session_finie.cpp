// CTest label: rien_perdu_sur_une_ligne_lente
// A write whose sign-in is over is kept, and a write beside a synchronisation that waits in vain
// does not wait with it. The write road meets a 401 that outlives the refresh (the access token
// refused, the refresh token too): each of the screens' write shapes stays in the queue as it was
// stamped, listed nowhere as refused, and the replay of the next sign-in sends each once. A copy
// of the sign-in held by a silent server for longer than the silence beside: the window's write
// then makes only the short try, while the copy still waits.
#include "api/envoi.h"
#include "faux_serveur.h"
#include "socle/valeurs.h"
#include "soutien/attente.h"
#include "soutien/serveur_brut.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "synchro/synchro.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

using api::client::ClientApi;
using api::envoi::Geste;
using attente::FileDattente;
using ecriture_tests::FauxServeur;
using ecriture_tests::Recue;

namespace {

// A server whose sign-in ends until `ouverte`: every request with a token is 401, the refresh
// too; once signed in again, a write is taken (201, its body with an id) and counted.
struct ServeurDeSession {
    FauxServeur serveur;
    bool ouverte = false;
    std::vector<Recue> ecritures;  // the writes taken

    ServeurDeSession() {
        serveur.repondre = [this](const Recue& r) {
            if (r.chemin.startsWith(QStringLiteral("/auth/token/refresh/")))
                return FauxServeur::json(401, {{"detail", "Jeton de rafraîchissement refusé."}});
            if (!ouverte) return FauxServeur::json(401, {{"detail", "Jeton expiré."}});
            ecritures.push_back(r);
            Json corps = r.corps.is_object() ? r.corps : Json::object();
            if (!corps.contains("id")) corps["id"] = "r-" + std::to_string(ecritures.size());
            return FauxServeur::json(201, corps);
        };
    }
};

struct Cas {
    const char* nom;
    Geste geste;
    // An earlier correction of the same row queued without being tried, folded into this one.
    std::optional<Geste> avant = std::nullopt;
};

Geste geste(const char* libelle, const char* methode, const char* url, Json corps, const char* identifiant,
            const char* ressource = "", const char* objet = "", bool creation = false) {
    return Geste{.libelle = QString::fromUtf8(libelle),
                 .methode = QString::fromLatin1(methode),
                 .url = QString::fromUtf8(url),
                 .corps = std::move(corps),
                 .identifiant = QString::fromUtf8(identifiant),
                 .ressource = QString::fromUtf8(ressource),
                 .objet = QString::fromUtf8(objet),
                 .creation = creation};
}

}  // namespace

TEST(EnvoiSurUneSessionFinie, LaSaisieResteEnAttenteEtPartUneFoisApresLaConnexion) {
    const std::vector<Cas> cas = {
        {"un versement depuis la fiche", geste("Encaissements : Awa Diop", "POST", "/ressources/encaissements/",
                                               {{"id", "v-1"},
                                                {"inscription", "i-1"},
                                                {"montant", 25000},
                                                {"mois", 1},
                                                {"annee", 2027},
                                                {"observation", "vol-4"}},
                                               "v-1", "encaissements", "v-1", true)},
        {"une grille de notes", geste("Notes — Devoir 1", "POST", "/evaluations/e-1/notes/",
                                      {{"notes", {{{"eleve", "e-1"}, {"note", 14}}}}}, "notes:e-1")},
        {"un appel clos", geste("Appel — 6e A", "POST", "/classes/c-1/appel/?date=2027-01-04",
                                {{"absents", {"e-2"}}, {"clos", true}}, "appel:c-1:2027-01-04")},
        {"un changement d'école", geste("Élèves : changer d'école", "PATCH", "/ressources/eleves/e-3/",
                                        {{"classe", "c-9"}}, "PATCH:/ressources/eleves/e-3/", "eleves", "e-3")},
        {"une correction sur une correction en attente",
         geste("Élèves : Awa Diop", "PATCH", "/ressources/eleves/e-4/", {{"telephone", "70 00 00 01"}}, "modif:e-4",
               "eleves", "e-4"),
         geste("Élèves : Awa Diop", "PATCH", "/ressources/eleves/e-4/", {{"lieu_naissance", "Kindia"}}, "modif:e-4",
               "eleves", "e-4")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        soutien::DossierTemporaire dossier;
        ServeurDeSession s;
        ClientApi client(ecriture_tests::RACINE, api::client::Jetons(QStringLiteral("vieux"), QStringLiteral("r")),
                         s.serveur.transport());
        int pertes = 0;
        client.poser_sur_session_perdue([&] { ++pertes; });
        FileDattente file(dossier.chemin(), QStringLiteral("h|demo"));
        Json attendu = c.geste.corps;
        if (c.avant) {
            Geste g = *c.avant;
            g.essayer = false;
            ASSERT_TRUE(api::envoi::poser(client, file, g).differe);
            for (const auto& [cle, valeur] : g.corps.items()) attendu[cle] = valeur;
            for (const auto& [cle, valeur] : c.geste.corps.items()) attendu[cle] = valeur;
        }

        const api::envoi::Resultat r = api::envoi::poser(client, file, c.geste);
        EXPECT_TRUE(r.differe);
        EXPECT_FALSE(r.envoye);
        EXPECT_EQ(pertes, 1);  // the window is told, and asks for the sign-in
        EXPECT_TRUE(file.rejets().empty());
        // The gesture waits as it was stamped, a correction folded with the one it corrects.
        const std::vector<attente::Operation> ops = file.file();
        ASSERT_EQ(ops.size(), 1u);
        const attente::Operation& op = ops.front();
        EXPECT_EQ(op.methode, c.geste.methode);
        EXPECT_EQ(op.url, c.geste.url);
        for (const auto& [cle, valeur] : attendu.items()) EXPECT_EQ(op.corps[cle], valeur) << cle;
        EXPECT_FALSE(valeurs::texte_ou_vide(op.corps, "fait_le").isEmpty());
        // The server refused the sign-in, not the write, which it did not apply.
        EXPECT_FALSE(op.partie);

        // Signed in again: the replay sends each once, and nothing waits any more.
        s.ouverte = true;
        client.poser_jetons(api::client::Jetons(QStringLiteral("neuf"), QStringLiteral("r2")));
        const synchro::Rapport rapport = synchro::rejouer(client, file, nullptr);
        EXPECT_EQ(rapport.abandonnees, 0) << rapport.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(file.nombre(), 0);
        EXPECT_TRUE(file.rejets().empty());
        ASSERT_EQ(s.ecritures.size(), 1u);
        EXPECT_EQ(s.ecritures.front().methode, c.geste.methode.toUpper());
        EXPECT_EQ(s.ecritures.front().chemin, c.geste.url);
        for (const auto& [cle, valeur] : attendu.items()) EXPECT_EQ(s.ecritures.front().corps[cle], valeur) << cle;
        file.fermer();
    }
}

TEST(EnvoiSurUneSessionFinie, UnRefusDuServeurResteUnRefus) {
    // Beside the kept 401, a refusal is still the caller's at once, nothing queued.
    soutien::DossierTemporaire dossier;
    FauxServeur serveur;
    serveur.repondre = [](const Recue&) { return FauxServeur::json(400, {{"detail", "Montant refusé."}}); };
    ClientApi client(ecriture_tests::RACINE, api::client::Jetons(QStringLiteral("a")), serveur.transport());
    FileDattente file(dossier.chemin(), QStringLiteral("h|demo"));
    EXPECT_THROW(api::envoi::poser(client, file,
                                   geste("Encaissements", "POST", "/ressources/encaissements/", {{"montant", -1}},
                                         "v-2", "encaissements", "v-2", true)),
                 ErreurApi);
    EXPECT_EQ(file.nombre(), 0);
    file.fermer();
}

TEST(EnvoiSurUneSessionFinie, UneCopieQuiAttendEnVainNeRetientPasLaFenetre) {
    soutien::HorlogeFactice horloge;
    api::client::poser_l_horloge_des_echanges(&horloge);
    struct Remettre {
        ~Remettre() { api::client::poser_l_horloge_des_echanges(nullptr); }
    } remettre;
    // A server that takes connections and never answers, as a hung one does.
    soutien::ServeurBrut muet([](soutien::ServeurBrut& s, int, const QByteArray&) { s.attendre_arret(); });
    ClientApi fenetre(QString::fromLatin1(muet.adresse()) + QStringLiteral("/api/v1"),
                      api::client::Jetons(QStringLiteral("a")));
    // Long waits for both: only the short try can end the window's request early.
    api::client::Delais longs = api::client::delais();
    longs.lecture = longs.ecriture = longs.attente = 600;
    fenetre.poser_delais(longs);
    ClientApi copie = fenetre.copie();
    std::atomic<bool> copie_finie{false};
    std::thread synchro([&] {
        try {
            copie.get(QStringLiteral("/ressources/matieres/"));
        } catch (const std::exception&) {
        }
        copie_finie = true;
    });
    // The copy's question is under way; until it has waited the silence beside, nothing says so.
    ASSERT_TRUE(soutien::attendre([&] { return muet.connexions() >= 1; }, 20000));
    EXPECT_FALSE(fenetre.silence_a_cote());
    horloge.avancer(api::client::SILENCE_A_COTE_MS);
    EXPECT_TRUE(fenetre.silence_a_cote());
    EXPECT_TRUE(copie.silence_a_cote());

    // The window's write (named, as the write road names it): the short try, then no answer, while
    // the copy still waits.
    EXPECT_THROW(fenetre.envoyer(QStringLiteral("POST"), QStringLiteral("/ressources/encaissements/"),
                                 Json{{"montant", 25000}}, QStringLiteral("v-1.1")),
                 HorsLigne);
    EXPECT_FALSE(copie_finie.load());
    copie.couper();
    synchro.join();
    EXPECT_TRUE(copie_finie.load());
    // Nothing waits beside any more.
    EXPECT_FALSE(fenetre.silence_a_cote());
}
