// CTest label: flux_appareils
// « Mon agenda » on the profile screen: the revision gates of both cards, with no request made
// below them; the demo teacher's feed made, copied, opened offline from the kept answer, refused
// offline for every gesture, revoked with the timetable's zone kept; and a link of a scheme that
// would start a local program, never handed to the system.
#include "ui/profil/soutien_profil.h"

#include "soutien/espace_ouvert.h"
#include "soutien/serveur_json.h"
#include "stockage/config.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

namespace {

using essai_profil::cliquer;
using Poste = essai_profil::PosteDansLEspace;

// Stands for the system's URL handler: records each address it is given.
class Navigateur : public QObject {
    Q_OBJECT
public:
    // Qt calls the slot by its name, through the meta-object, so ouvrir must stay a public slot
    // taking one QUrl. While the handlers are set, openUrl for these schemes lands here and starts
    // no application.
    explicit Navigateur(const QStringList& schemas) : schemas_(schemas) {
        for (const QString& s : schemas_) QDesktopServices::setUrlHandler(s, this, "ouvrir");
    }
    // The handlers are registered for the whole process, so they are taken back before this object
    // goes.
    ~Navigateur() override {
        for (const QString& s : schemas_) QDesktopServices::unsetUrlHandler(s);
    }
    // In the order of the openings; the tests index it and compare it whole.
    QStringList ouvertes;

public Q_SLOTS:
    void ouvrir(const QUrl& url) { ouvertes << url.toString(); }

private:
    QStringList schemas_;
};

// The schemes a test expects to be refused are listed too: a wrong opening is then recorded and
// fails the test, where an unlisted scheme would go to the real system.
const QStringList SCHEMAS = {QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("webcal"),
                             QStringLiteral("file"), QStringLiteral("mirevo-x")};

// The screen's buttons are matched to LIENS_AGENDA by position, so both must keep the same order.
// An unknown key gives null.
QPushButton* bouton_du_lien(ui::profil::EcranProfil& e, const QString& cle) {
    for (qsizetype i = 0; i < ui::profil::LIENS_AGENDA.size(); ++i)
        if (ui::profil::LIENS_AGENDA[i].first == cle) return e.boutons_liens_agenda[i];
    return nullptr;
}

TEST(FluxAppareils, sous_leurs_revisions_les_deux_cartes_se_cachent_sans_rien_demander) {
    struct Cas {
        int revision;
        bool agenda, appareils;
    };
    // 44 and 45 sit on either side of the feed card's gate: at 44 the devices show alone, at 45
    // both cards do. At 28 neither does.
    for (const Cas& cas : {Cas{44, false, true}, Cas{28, false, false}, Cas{45, true, true}}) {
        SCOPED_TRACE(cas.revision);
        // One body holds the keys of the profile, the feed and the devices, so a hidden card comes
        // from the revision and not from absent data.
        soutien::ServeurJson serveur(Json{{"utilisateur", {{"username", "amina"}}},
                                          {"disponible", true},
                                          {"liens", Json::object()},
                                          {"appareils", Json::array()}});
        Poste poste(std::make_unique<api::client::ClientApi>(serveur.nouveau_client()),
                    essai_profil::a_la_revision(cas.revision));
        ASSERT_TRUE(poste.ouvrir());
        // The name shows that the profile was loaded; without it, hidden cards and missing
        // requests would prove nothing.
        ASSERT_EQ(poste.ecran->nom->text(), QStringLiteral("amina"));
        EXPECT_EQ(poste.ecran->bloc_agenda->isVisible(), cas.agenda);
        EXPECT_EQ(poste.ecran->bloc_appareils->isVisible(), cas.appareils);
        const QString cibles = serveur.cibles().join(QLatin1Char('\n'));
        EXPECT_EQ(cibles.contains(QStringLiteral("/moi/agenda/")), cas.agenda) << cibles.toStdString();
        EXPECT_EQ(cibles.contains(QStringLiteral("/moi/appareils/")), cas.appareils) << cibles.toStdString();
    }
}

TEST(FluxAppareils, l_agenda_de_l_enseignant) {
    soutien::InstanceDemo instance;
    Poste poste(
        essai_profil::connecte(instance, config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE),
        essai_profil::capacites_de(instance));
    ui::profil::EcranProfil& e = *poste.ecran;
    // Set before the first click on a link, and destroyed before the workstation, being declared
    // after it.
    Navigateur navigateur(SCHEMAS);
    ASSERT_TRUE(poste.ouvrir());
    ASSERT_TRUE(e.bloc_agenda->isVisible());
    EXPECT_TRUE(e.bouton_creer_agenda->isVisible());
    EXPECT_FALSE(e.rangee_agenda->isVisible());
    EXPECT_FALSE(e.adresse_agenda->isVisible());

    cliquer(e.bouton_creer_agenda);
    EXPECT_EQ(poste.bandeau(), QStringLiteral("Agenda prêt : choisissez votre application."));
    const QString adresse = e.adresse_agenda->text();
    EXPECT_TRUE(adresse.startsWith(instance.adresse() + QStringLiteral("/api/v1/agenda/"))) << adresse.toStdString();
    EXPECT_TRUE(e.rangee_agenda->isVisible());
    EXPECT_FALSE(e.bouton_creer_agenda->isVisible());
    EXPECT_TRUE(e.bouton_revoquer_agenda->isVisible());

    cliquer(e.bouton_copier_agenda);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), adresse);
    EXPECT_EQ(poste.bandeau(), QStringLiteral("Adresse copiée : collez-la dans votre application d'agenda."));

    // A new address: the former one is no more the feed's.
    cliquer(e.bouton_regenerer_agenda);
    // Checked for emptiness as well, since an empty field would also differ from the former
    // address.
    const QString nouvelle = e.adresse_agenda->text();
    EXPECT_NE(nouvelle, adresse);
    EXPECT_FALSE(nouvelle.isEmpty());
    // The feed answers at its address with the teacher's weekly lessons; the former one is gone.
    const auto lire = [&](const QString& a) {
        // The shown address is absolute while appeler takes a path below the API root, so the root
        // is cut off. No token is passed: the address alone opens the feed.
        return instance.appeler(QStringLiteral("GET"), a.mid(instance.racine_api().size()));
    };
    const soutien::InstanceDemo::Reponse flux = lire(nouvelle);
    EXPECT_EQ(flux.statut, 200);
    EXPECT_TRUE(flux.corps.startsWith("BEGIN:VCALENDAR\r\n"));
    EXPECT_TRUE(flux.corps.contains("RRULE:FREQ=WEEKLY"));
    EXPECT_TRUE(flux.corps.contains("X-WR-TIMEZONE:Africa/Bamako"));
    EXPECT_EQ(lire(adresse).statut, 404);

    // Offline, from the answer kept: the links open, the gestures change nothing.
    instance.arreter();
    // Reloaded with the instance stopped, so what the card shows next can only come from the
    // cache.
    soutien::actualiser(*poste.espace);
    ASSERT_TRUE(e.bloc_agenda->isVisible());
    EXPECT_EQ(e.adresse_agenda->text(), nouvelle);
    cliquer(bouton_du_lien(e, QStringLiteral("webcal")));
    cliquer(bouton_du_lien(e, QStringLiteral("google")));
    // Asserted, because the next lines index the list.
    ASSERT_EQ(navigateur.ouvertes.size(), 2);
    EXPECT_TRUE(navigateur.ouvertes[0].startsWith(QStringLiteral("webcal://127.0.0.1:")));
    EXPECT_TRUE(navigateur.ouvertes[1].startsWith(QStringLiteral("https://calendar.google.com/")));
    // Both gestures need the server's agreement: the address stays on screen until a new answer
    // replaces it.
    for (QPushButton* geste : {e.bouton_regenerer_agenda, e.bouton_revoquer_agenda}) {
        cliquer(geste);
        EXPECT_EQ(poste.bandeau(), QStringLiteral("Pas de réseau : l'adresse de l'agenda n'a pas changé."));
        EXPECT_EQ(e.adresse_agenda->text(), nouvelle);
    }

    // Revoked: the card invites again, and the timetable still finds its zone in the kept answer.
    instance.redemarrer();
    cliquer(e.bouton_revoquer_agenda);
    EXPECT_EQ(poste.bandeau(), QStringLiteral("Adresse révoquée : plus aucune application ne lit votre agenda."));
    EXPECT_TRUE(e.bouton_creer_agenda->isVisible());
    EXPECT_FALSE(e.rangee_agenda->isVisible());
    // The feed's answer is kept under the API root, the path and the school; reading it with
    // another school would look up another entry.
    const auto gardee = poste.cache->lire(poste.client->racine(), QStringLiteral("/moi/agenda/"), poste.client->ecole);
    ASSERT_TRUE(gardee.has_value());
    // The answer to the revocation takes the place of the kept one: its links are empty but the
    // zone remains.
    EXPECT_EQ(gardee->charge["fuseau"], "Africa/Bamako");
    EXPECT_TRUE(gardee->charge["liens"].empty());
    EXPECT_EQ(lire(nouvelle).statut, 404);
}

TEST(FluxAppareils, un_lien_qui_lancerait_un_programme_n_est_pas_ouvert) {
    // With no network the screen has only the cache to read, so both answers are put there before
    // ouvrir(). Revision 45 lets the feed card show.
    Poste poste(essai_profil::client_sans_reseau(), essai_profil::a_la_revision(45));
    poste.cache->poser(poste.client->racine(), QStringLiteral("/moi/"), Json{{"utilisateur", {{"username", "amina"}}}});
    // Each refused link is wrong in its own way: a local file, an unknown scheme, a scheme in
    // capitals, and a number where a text is expected. Only "telecharger" holds a web address
    // behind a button.
    poste.cache->poser(poste.client->racine(), QStringLiteral("/moi/agenda/"),
                       Json{{"disponible", true},
                            {"liens",
                             {{"https", "https://ecole.example/agenda/k/"},
                              {"google", "file:///usr/bin/xterm"},
                              {"webcal", "mirevo-x://lancer"},
                              {"outlook", "FILE:/etc/passwd"},
                              {"outlook_365", 12},
                              {"telecharger", "https://ecole.example/agenda/k/?telecharger=1"}}}});
    Navigateur navigateur(SCHEMAS);
    ASSERT_TRUE(poste.ouvrir());
    ASSERT_TRUE(poste.ecran->rangee_agenda->isVisible());
    for (const auto& [cle, libelle] : ui::profil::LIENS_AGENDA) cliquer(bouton_du_lien(*poste.ecran, cle));
    // The whole list is compared: the one https link proves that the clicks do reach the handler,
    // so the absence of the others is a refusal and not a dead button.
    EXPECT_EQ(navigateur.ouvertes, QStringList{QStringLiteral("https://ecole.example/agenda/k/?telecharger=1")});
}

}  // namespace

#include "agenda.moc"
