// CTest label: compte
// The sealed refresh token, the unlock-code follow-up after a sign-in, the offline opening, the
// lock, and the loss of the session, against the demo instance.
#include "socle/json.h"
#include "socle/valeurs.h"
#include "soutien/acces/cadre.h"
#include "soutien/poste_du_compte.h"
#include "stockage/attente.h"
#include "stockage/miroir.h"
#include "stockage/verrou.h"
#include "ui/kit/widgets.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include <thread>

using essai::CODE;
using essai::laisser_passer;
using essai::Poste;
using soutien::InstanceDemo;

namespace {

// What a sealed entry holds, unsealed with `cle`.
Json descelle(const QString& scelle, const QByteArray& cle) {
    const auto clair = verrou::desceller_avec(cle, scelle);
    if (!clair) return Json();
    return json::lire(clair->toUtf8()).value_or(Json());
}

}  // namespace

TEST(JetonScelle, PremiereConnexionScelleEtChaqueRotationRescelle) {
    InstanceDemo instance(essai::petite_ecole());
    Poste poste(instance);
    Fenetre& fenetre = poste.ouvrir();
    poste.deja_tire();
    const QString cle = poste.cle();
    poste.trousseau.magasin->poser(cle + api::trousseau::SUFFIXE_TYPE, QStringLiteral("jwt"));
    poste.connecter();

    // First sign-in here: the define screen, the token to seal in hand, no reason given.
    auto* definition = essai::page<ui::verrou::EcranVerrou>(fenetre);
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->mode, QStringLiteral("definir"));
    EXPECT_FALSE(definition->secret.isEmpty());
    EXPECT_FALSE(fenetre.cle_scellement());
    // The profile for later offline starts is kept.
    {
        miroir::Miroir lu(poste.dossier.chemin(), cle);
        EXPECT_TRUE(lu.profil().has_value());
        lu.fermer();
    }
    poste.taper(CODE);
    ASSERT_TRUE(poste.attendre_l_espace());
    EXPECT_EQ(fenetre.compte, cle);
    const std::optional<QByteArray> scellement = fenetre.cle_scellement();
    ASSERT_TRUE(scellement);

    QMap<QString, QString> entrees = poste.trousseau.magasin->entrees();
    EXPECT_TRUE(entrees.value(cle).startsWith(QStringLiteral("scelle1:")));
    EXPECT_FALSE(entrees.contains(cle + api::trousseau::SUFFIXE_TYPE));
    Json contenu = descelle(entrees.value(cle), *scellement);
    EXPECT_EQ(json::chaine(contenu["r"]), fenetre.client->jetons()->rafraichissement);
    EXPECT_EQ(json::chaine(contenu["t"]), QStringLiteral("jwt"));

    // A rotation on a background thread's copy of the client: the same entry, resealed. Twice:
    // the entry holds the last one.
    api::client::ClientApi copie = fenetre.client->copie();
    for (int tour = 0; tour < 2; ++tour) {
        const QString avant = fenetre.client->jetons()->rafraichissement;
        bool renouvele = false;
        std::thread([&] { renouvele = copie.rafraichir(); }).join();
        ASSERT_TRUE(renouvele);
        const QString apres = fenetre.client->jetons()->rafraichissement;
        ASSERT_NE(apres, avant);
        contenu = descelle(poste.trousseau.magasin->entrees().value(cle), *scellement);
        EXPECT_EQ(json::chaine(contenu["r"]), apres);
    }
    EXPECT_FALSE(poste.trousseau.magasin->entrees().contains(cle + api::trousseau::SUFFIXE_TYPE));

    // A rotation reported for another account than the open one writes nothing (a background
    // thread's report, which no person makes).
    const QMap<QString, QString> tenues = poste.trousseau.magasin->entrees();
    essai::acces(fenetre)._garder_les_jetons(api::client::Jetons(QStringLiteral("a"), QStringLiteral("r-autre")),
                                             QStringLiteral("ailleurs|quelqu-un"));
    EXPECT_EQ(poste.trousseau.magasin->entrees(), tenues);

    // After logout a late rotation (a thread that reports it after the erasure) writes nothing
    // back: the account it belongs to is no longer the open one, and no key is held.
    poste.deconnecter();
    EXPECT_FALSE(poste.trousseau.magasin->entrees().contains(cle));
    // A thread's late report, which no person makes.
    essai::acces(fenetre)._garder_les_jetons(api::client::Jetons(QStringLiteral("a"), QStringLiteral("r-tardif")), cle);
    EXPECT_TRUE(poste.trousseau.magasin->entrees().isEmpty());
    // The copy made before shares the emptied pair: it can no longer refresh.
    EXPECT_FALSE(copie.jetons()->presents());
    EXPECT_TRUE(copie.jetons()->rafraichissement.isEmpty());
}

TEST(JetonScelle, PlusTardNeScelleRienEtLaSessionNeGardeAucuneCle) {
    InstanceDemo instance(essai::petite_ecole());
    Poste poste(instance);
    Fenetre& fenetre = poste.ouvrir();
    poste.deja_tire();
    poste.connecter();
    auto* definition = essai::page<ui::verrou::EcranVerrou>(fenetre);
    ASSERT_NE(definition, nullptr);
    soutien::cliquer(definition->secondaire);  // "Plus tard"
    ASSERT_TRUE(poste.attendre_l_espace());
    EXPECT_FALSE(fenetre.cle_scellement());
    EXPECT_TRUE(poste.trousseau.magasin->entrees().isEmpty());
    // Rotations are then not kept.
    ASSERT_TRUE(fenetre.client->rafraichir());
    EXPECT_TRUE(poste.trousseau.magasin->entrees().isEmpty());
    // No code: the lock does not lock, and the status bar says why.
    poste.verrouiller();
    ASSERT_NE(poste.espace(), nullptr);
    EXPECT_TRUE(poste.espace()->barre->texte().contains(Fenetre::PAS_DE_CODE));
}

TEST(Verrou, VerrouRepriseEtCinqMauvaisCodes) {
    InstanceDemo instance(essai::petite_ecole());
    Poste poste(instance);
    Fenetre& fenetre = poste.ouvrir_avec_un_code();
    const QString cle = poste.cle();
    espace::Espace* espace = poste.espace();
    fenetre.file->empiler(QStringLiteral("Paiement"), QStringLiteral("POST"), QStringLiteral("/ressources/paiements/"),
                          Json{{"montant", 1000}});

    // Locked, then given back by the right code: the same workspace, nothing rebuilt.
    poste.verrouiller();
    auto* verrou_ = essai::page<ui::verrou::EcranVerrou>(fenetre);
    ASSERT_NE(verrou_, nullptr);
    QStringList textes;
    for (QLabel* label : verrou_->findChildren<QLabel*>()) textes << label->text();
    EXPECT_TRUE(textes.contains(QStringLiteral("Poste verrouillé. Saisissez le code de ") + poste.identifiant +
                                QStringLiteral(" pour reprendre là où vous en étiez.")));
    poste.verrouiller();  // a second request over the lock screen does nothing
    EXPECT_EQ(essai::page<ui::verrou::EcranVerrou>(fenetre), verrou_);
    poste.taper(CODE);
    EXPECT_EQ(poste.espace(), espace);
    EXPECT_EQ(fenetre.pages->count(), 1);

    // Five wrong codes at the lock: both keyring entries go, the sign-in screen says why, and
    // the previous client holds no token; the queue stays.
    poste.trousseau.magasin->poser(cle + api::trousseau::SUFFIXE_TYPE, QStringLiteral("jwt"));
    api::client::ClientApi* ancien = fenetre.client.get();
    poste.verrouiller();
    for (int i = 0; i < verrou::MAX_ECHECS; ++i) poste.taper(QStringLiteral("11112222"));
    EXPECT_EQ(poste.message_de_connexion(), Fenetre::TROP_D_ESSAIS);
    EXPECT_FALSE(poste.trousseau.magasin->entrees().contains(cle));
    EXPECT_FALSE(poste.trousseau.magasin->entrees().contains(cle + api::trousseau::SUFFIXE_TYPE));
    EXPECT_FALSE(verrou::existe(poste.dossier.chemin(), cle));
    EXPECT_FALSE(ancien->jetons()->presents());
    EXPECT_NE(fenetre.client.get(), ancien);
    EXPECT_EQ(poste.espaces(), 1);  // left hidden until the next build
    EXPECT_EQ(fenetre.file->nombre(), 1);
}

TEST(Verrou, OuvertureHorsLigneParLeCodeAvecLeJetonDescelle) {
    InstanceDemo instance(essai::petite_ecole());
    Poste poste(instance);
    poste.ouvrir();
    poste.deja_tire();
    poste.entrer_avec_un_code();
    const QString rafraichissement = poste.fenetre->client->jetons()->rafraichissement;
    poste.fenetre.reset();
    laisser_passer();
    instance.arreter();

    Fenetre& fenetre = poste.ouvrir();

    poste.deja_tire();
    EXPECT_FALSE(fenetre.en_ligne);
    auto* ecran = essai::page<ui::verrou::EcranVerrou>(fenetre);
    ASSERT_NE(ecran, nullptr);
    EXPECT_TRUE(ecran->scelle_garde.startsWith(QStringLiteral("scelle1:")));
    poste.taper(CODE);
    ASSERT_NE(poste.espace(), nullptr);
    EXPECT_EQ(fenetre.compte, poste.cle());
    EXPECT_TRUE(fenetre.cle_scellement());
    // The unsealed token, without access token: the first request that reaches the instance
    // refreshes with it.
    EXPECT_EQ(fenetre.client->jetons()->rafraichissement, rafraichissement);
    EXPECT_TRUE(fenetre.client->jetons()->acces.isEmpty());
    EXPECT_EQ(fenetre.client->jetons()->type, QStringLiteral("jwt"));
}

TEST(Verrou, JetonEnClairDUneAncienneVersionEtContenusIllisibles) {
    // The clear token of an older version and its type entry reach the screen as token text.
    InstanceDemo instance(essai::petite_ecole());
    Poste poste(instance);
    const QString cle = poste.cle();
    const QString dossier = poste.dossier.chemin();
    {
        config::Configuration c = config::charger(dossier);
        c.identifiant = poste.identifiant;
        config::enregistrer(c, dossier);
        verrou::poser(dossier, cle, CODE);
        miroir::Miroir m(dossier, cle);
        m.poser_profil(Json{{"utilisateur", {{"username", "demo"}}}});
        m.fermer();
    }
    instance.arreter();
    struct Cas {
        QString type;
        QString attendu;
    };
    for (const Cas& cas :
         {Cas{QStringLiteral("oauth2"), QStringLiteral("oauth2")}, Cas{QString(), QStringLiteral("jwt")}}) {
        poste.trousseau.magasin->poser(cle, QStringLiteral("jeton-en-clair"));
        if (cas.type.isEmpty())
            poste.trousseau.magasin->effacer(cle + api::trousseau::SUFFIXE_TYPE);
        else
            poste.trousseau.magasin->poser(cle + api::trousseau::SUFFIXE_TYPE, cas.type);
        Fenetre& fenetre = poste.ouvrir();
        poste.deja_tire();
        auto* ecran = essai::page<ui::verrou::EcranVerrou>(fenetre);
        ASSERT_NE(ecran, nullptr);
        const Json clair = json::lire(ecran->clair.toUtf8()).value_or(Json());
        EXPECT_EQ(json::chaine(clair["r"]), QStringLiteral("jeton-en-clair"));
        EXPECT_EQ(json::chaine(clair["t"]), cas.attendu);
    }
    // Unsealed contents that are not an object: an empty pair of type jwt, the workspace opens.
    Fenetre& fenetre = *poste.fenetre;
    for (const QString& secret : {QStringLiteral("[1,2]"), QStringLiteral("pas du JSON"), QString()}) {
        // What a damaged keyring unseals, which no person writes.
        essai::acces(fenetre)._sur_verrou_ouvert(cle, secret, std::nullopt);
        laisser_passer();
        ASSERT_NE(poste.espace(), nullptr);
        EXPECT_TRUE(fenetre.client->jetons()->rafraichissement.isEmpty());
        EXPECT_EQ(fenetre.client->jetons()->type, QStringLiteral("jwt"));
        EXPECT_FALSE(fenetre.cle_scellement());
    }
    EXPECT_EQ(poste.espaces(), 1);  // each build closed the previous workspace
}

TEST(SessionPerdue, DiteUneFoisRienNEstEffaceEtLesSaisiesRestent) {
    InstanceDemo instance(essai::petite_ecole());
    Poste poste(instance);
    Fenetre& fenetre = poste.ouvrir_avec_un_code();
    const QString cle = poste.cle();
    // A pupil's edit waits in the queue.
    const QString jeton = instance.jeton();
    const Json liste =
        instance.appeler(QStringLiteral("GET"), QStringLiteral("/ressources/eleves/?taille=1"), nullptr, jeton).json;
    ASSERT_TRUE(liste.is_object() && !liste["results"].empty());
    const QString eleve = valeurs::texte(liste["results"][0]["id"]);
    const QString chemin = QStringLiteral("/ressources/eleves/") + eleve + QStringLiteral("/");
    fenetre.file->empiler(QStringLiteral("Modifier l'élève"), QStringLiteral("PATCH"), chemin,
                          Json{{"lieu_naissance", "Kindia"}}, QString(), QStringLiteral("eleves"), eleve);
    const QMap<QString, QString> trousseau = poste.trousseau.magasin->entrees();

    // Lost by a request of a background copy, several times: told once.
    api::client::ClientApi copie = fenetre.client->copie();
    instance.expirer_les_jetons();
    fenetre.client->poser_jetons(api::client::Jetons(fenetre.client->jetons()->acces, QStringLiteral("perime")));
    std::thread([&] {
        for (int i = 0; i < 3; ++i) {
            try {
                copie.get(QStringLiteral("/moi/"));
            } catch (const std::exception&) {
            }
        }
    }).join();
    laisser_passer();
    auto* connexion = essai::page<ui::connexion::EcranConnexion>(fenetre);
    ASSERT_NE(connexion, nullptr);
    EXPECT_EQ(connexion->message->text(), Fenetre::SESSION_PERDUE);
    Q_EMIT fenetre.session_perdue();  // the loss reported once more by a client, as the server refused it
    laisser_passer();
    EXPECT_EQ(essai::page<ui::connexion::EcranConnexion>(fenetre), connexion);

    // Nothing erased: the keyring, the code, the queue; the workspace waits hidden.
    EXPECT_EQ(poste.trousseau.magasin->entrees(), trousseau);
    EXPECT_TRUE(verrou::existe(poste.dossier.chemin(), cle));
    EXPECT_EQ(poste.espaces(), 1);
    ASSERT_TRUE(fenetre.file);
    EXPECT_EQ(fenetre.file->nombre(), 1);

    // Signed in again: the old workspace goes, and the new one's synchronisation sends the
    // write that waited.
    poste.connecter();
    ASSERT_TRUE(poste.attendre_l_espace());
    EXPECT_EQ(poste.espaces(), 1);
    EXPECT_EQ(fenetre.file->nombre(), 0);
    const Json lu = instance.appeler(QStringLiteral("GET"), chemin, nullptr, instance.jeton()).json;
    EXPECT_EQ(valeurs::texte(lu["lieu_naissance"]), QStringLiteral("Kindia"));
    // A loss reported by a copy of the disarmed client is ignored.
    try {
        copie.get(QStringLiteral("/moi/"));
    } catch (const std::exception&) {
    }
    laisser_passer();
    EXPECT_NE(poste.espace(), nullptr);
}
