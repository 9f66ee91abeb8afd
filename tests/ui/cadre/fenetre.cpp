// CTest label: fenetre
// The main window against the demo instance on loopback: the first screen of a fresh folder,
// the attachment and what it keeps, the sign-in's refusals, the update gate, the offline opening
// by the unlock code, and the window's own settings.
#include "ui/cadre/fenetre.h"
#include "api/annees.h"
#include "socle/json.h"
#include "socle/monnaie.h"
#include "soutien/acces/cadre.h"
#include "soutien/clavier_souris.h"
#include "soutien/instance_demo.h"
#include "soutien/poste_du_compte.h"
#include "soutien/selecteur_clavier.h"
#include "soutien/soutien.h"
#include "stockage/config.h"
#include "stockage/miroir.h"
#include "stockage/verrou.h"
#include "ui/cadre/connexion.h"
#include "ui/cadre/espace.h"
#include "ui/cadre/rattachement.h"
#include "ui/cadre/verrou.h"
#include "ui/kit/widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using soutien::DossierTemporaire;
using soutien::InstanceDemo;
using ui::connexion::EcranConnexion;
using ui::rattachement::EcranRattachement;

// The cast gives null when the visible page is of another type, so this helper also tells which
// screen the window is showing. Callers check the result for null before they use it.
template <class T> T* page(Fenetre& fenetre) { return qobject_cast<T*>(fenetre.pages->currentWidget()); }

// Every plain text the labels of `widget` show.
QStringList textes(QWidget* widget) {
    // The search goes through all descendants and ignores visibility, so the text of a hidden
    // label is collected too.
    QStringList liste;
    for (QLabel* label : widget->findChildren<QLabel*>()) liste << label->text();
    return liste;
}

// Only the beginning has to match, which suits sentences whose ending varies. An empty list gives
// false, so the helper also serves to check that a text is absent.
bool contient(const QStringList& liste, const QString& debut) {
    for (const QString& texte : liste)
        if (texte.startsWith(debut)) return true;
    return false;
}

// Must run before the window is built, because the window chooses its first screen in its
// constructor. The configuration is loaded first so that its other settings survive; the
// identifier is overwritten even when left at its empty default.
void rattacher(const QString& dossier, const QString& url, const QString& identifiant = {}) {
    config::Configuration c = config::charger(dossier);
    c.instance_url = url;
    c.identifiant = identifiant;
    config::enregistrer(c, dossier);
}

TEST(Fenetre, DossierNeufMontreLeRattachementQuiRefuseSansRienDemander) {
    DossierTemporaire dossier;
    Fenetre fenetre(dossier.chemin());
    soutien::montrer(fenetre);
    EXPECT_EQ(fenetre.windowTitle(), QStringLiteral("Mirevo Ostrane"));
    ASSERT_EQ(fenetre.pages->count(), 1);
    auto* ecran = page<EcranRattachement>(fenetre);
    ASSERT_NE(ecran, nullptr);
    EXPECT_TRUE(contient(textes(ecran), QStringLiteral("Votre établissement")));

    // Counts the signal over both refusals below, the blank input and the silent port; it must
    // still be zero at the end.
    int emis = 0;
    QObject::connect(ecran, &EcranRattachement::rattache, [&] { ++emis; });
    soutien::taper_et_entrer(ecran->champ, QStringLiteral("   "));
    EXPECT_EQ(ecran->message->text(), QStringLiteral("Saisissez l'adresse de votre établissement."));

    // A loopback port where nothing listens: no answer, said on the screen; the text stays.
    InstanceDemo arretee;
    // The port belongs to an instance that has really started, and is read before the stop. The
    // address is typed without a scheme, as a person would.
    const QString saisie = QStringLiteral("127.0.0.1:") + QString::number(arretee.port());
    arretee.arreter();
    soutien::taper(ecran->champ, saisie);
    soutien::cliquer(ecran->bouton);
    EXPECT_EQ(ecran->message->text(),
              QStringLiteral("Adresse injoignable. Vérifiez l'orthographe et votre connexion."));
    EXPECT_EQ(ecran->champ->text(), saisie);
    // A failed attempt gives the button back, so the same text can be sent again, and nothing of
    // the failed address reaches the saved configuration.
    EXPECT_TRUE(ecran->bouton->isEnabled());
    EXPECT_EQ(emis, 0);
    EXPECT_FALSE(config::charger(dossier.chemin()).est_rattache());
}

TEST(Fenetre, RattachementPuisConnexionRefuseePuisAcceptee) {
    InstanceDemo instance;
    DossierTemporaire dossier;
    monnaie::definir(QStringLiteral("GNF"));  // whatever was set before is replaced by the instance's
    Fenetre fenetre(dossier.chemin());
    soutien::montrer(fenetre);
    auto* rattachement = page<EcranRattachement>(fenetre);
    ASSERT_NE(rattachement, nullptr);
    // The spaces, the path and the query are all noise: the saved address must equal the
    // instance's own. The configuration is read straight afterwards without waiting, so the
    // attachment has to be complete when Return has been handled.
    soutien::taper_et_entrer(rattachement->champ, QStringLiteral(" 127.0.0.1:") + QString::number(instance.port()) +
                                                      QStringLiteral("/chemin?q=1 "));

    const config::Configuration lue = config::charger(dossier.chemin());
    EXPECT_EQ(lue.instance_url, instance.adresse());
    // The expected values come from the instance itself, so the checks follow whatever the demo
    // data holds. The "F" below is used only if the reply has no currency symbol.
    const Json marque = instance.appeler(QStringLiteral("GET"), QStringLiteral("/marque/")).json;
    ASSERT_TRUE(marque.is_object());
    EXPECT_EQ(lue.devise_connue, json::qstring(marque.value("symbole_devise", std::string("F"))));
    Json attendus = Json::array();
    // Each mode is reduced to a two-element array, code then label, in the order of the reply.
    for (const Json& mode : marque["modes_paiement"]) attendus.push_back(Json::array({mode["code"], mode["libelle"]}));
    // Without this, two empty lists would compare equal and the next two checks would prove
    // nothing.
    ASSERT_FALSE(attendus.empty());
    EXPECT_EQ(lue.modes_paiement_connus, attendus);
    // The modes must reach both the saved configuration and the values held in memory by the
    // monnaie functions.
    EXPECT_EQ(monnaie::modes_connus(), attendus);
    EXPECT_FALSE(lue.version_connue.isEmpty());
    EXPECT_GT(lue.revision_connue, 0);
    EXPECT_TRUE(fenetre.en_ligne);

    auto* connexion = page<EcranConnexion>(fenetre);
    ASSERT_NE(connexion, nullptr);
    EXPECT_EQ(fenetre.pages->count(), 1);  // the attachment screen is gone
    EXPECT_EQ(connexion->sous_titre->text(), json::qstring(marque["nom"].get<std::string>()));
    EXPECT_FALSE(connexion->bouton_navigateur->isHidden());  // the instance serves OAuth on its host

    int connectes = 0;
    QObject::connect(connexion, &EcranConnexion::connecte, [&] { ++connectes; });
    // An identifier made of blanks counts as missing even though the password is filled in.
    soutien::taper(connexion->identifiant, QStringLiteral("   "));
    soutien::taper(connexion->mot_de_passe, QStringLiteral("x"));
    soutien::cliquer(connexion->bouton);
    EXPECT_EQ(connexion->message->text(), QStringLiteral("Renseignez votre identifiant et votre mot de passe."));
    EXPECT_EQ(connexion->mot_de_passe->text(), QStringLiteral("x"));  // nothing sent, fields untouched

    soutien::taper(connexion->identifiant, instance.identifiant());
    // This attempt does reach the instance. Unlike the local refusal above, it empties the
    // password field.
    soutien::taper_et_entrer(connexion->mot_de_passe, instance.mot_de_passe() + QStringLiteral("-faux"));
    EXPECT_EQ(connexion->message->text(), QStringLiteral("Identifiant ou mot de passe incorrect."));
    EXPECT_TRUE(connexion->mot_de_passe->text().isEmpty());
    EXPECT_TRUE(connexion->bouton->isEnabled());
    EXPECT_EQ(connectes, 0);

    // Return in the identifier moves on to the password, Return there signs in.
    soutien::taper_et_entrer(connexion->identifiant,
                             QStringLiteral(" ") + instance.identifiant() + QStringLiteral(" "));
    // The password field was emptied by the refusal, so the focus moving there shows that Return
    // in the identifier did not submit the form.
    EXPECT_EQ(QApplication::focusWidget(), connexion->mot_de_passe);
    soutien::taper_et_entrer(connexion->mot_de_passe, instance.mot_de_passe());
    EXPECT_EQ(connectes, 1);
    EXPECT_TRUE(fenetre.client->jetons()->presents());
    // The identifier was typed with a space on each side and is saved without them.
    EXPECT_EQ(config::charger(dossier.chemin()).identifiant, instance.identifiant());
    // No code on this workstation yet: the unlock code is asked for, under the account key.
    auto* code = page<ui::verrou::EcranVerrou>(fenetre);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->compte, QStringLiteral("127.0.0.1:") + QString::number(instance.port()) + QLatin1Char('|') +
                                instance.identifiant());
    EXPECT_EQ(fenetre.pages->count(), 1);
}

TEST(Fenetre, VersionMinimaleAuDessusDeLaNotreMontreLaMiseAJourSansLienEnClair) {
    soutien::OptionsInstance options;
    // The minimum version is set very high so that the gate closes. The download address has an
    // accepted host but plain http, which is enough for it to be dropped.
    options.autres = {QStringLiteral("--version-minimale"), QStringLiteral("999.0.0"),
                      QStringLiteral("--url-telechargement"), QStringLiteral("http://mirevo.app/telecharger/")};
    InstanceDemo instance(options);
    DossierTemporaire dossier;
    rattacher(dossier.chemin(), instance.adresse());
    Fenetre fenetre(dossier.chemin());
    auto* ecran = page<fenetre::EcranMiseAJour>(fenetre);
    ASSERT_NE(ecran, nullptr);
    EXPECT_EQ(fenetre.pages->count(), 1);
    const QStringList vus = textes(ecran);
    EXPECT_TRUE(vus.contains(QStringLiteral("Mise à jour nécessaire")));
    EXPECT_TRUE(vus.contains(QStringLiteral("Ce poste est trop ancien pour votre établissement.")));
    EXPECT_TRUE(contient(vus, QStringLiteral("Le lien de téléchargement fourni par l'établissement a été écarté")));
    EXPECT_FALSE(contient(vus, QStringLiteral("Destination : ")));
    // A dropped link leaves neither a widget nor an address behind; only the sentence checked
    // above mentions it.
    EXPECT_EQ(ecran->lien, nullptr);
    EXPECT_TRUE(ecran->adresse.isEmpty());
}

TEST(Fenetre, EcranDeMiseAJourSelonLeLien) {
    // Flatpak and the macOS sandbox set these variables. Removing them keeps the cases below
    // independent of how the test process was launched.
    qunsetenv("FLATPAK_ID");
    qunsetenv("APP_SANDBOX_CONTAINER_ID");
    const QString instance = QStringLiteral("https://lycee.ecoles.mirevo.app");
    struct Cas {
        QString url;
        QString adresse;  // empty: refused
    };
    // Refused in turn: plain http, a foreign host, and a user name placed before an otherwise
    // accepted host. Accepted: a subdomain of mirevo.app, and the instance's own host written in
    // capitals with a port.
    const Cas cas[] = {
        {QStringLiteral("http://mirevo.app/x"), {}},
        {QStringLiteral("https://ailleurs.example/x"), {}},
        {QStringLiteral("https://pirate@mirevo.app/x"), {}},
        {QStringLiteral("https://telechargement.mirevo.app/v2"),
         QStringLiteral("https://telechargement.mirevo.app/v2")},
        {QStringLiteral("https://LYCEE.ecoles.mirevo.app:8443/poste"),
         QStringLiteral("https://lycee.ecoles.mirevo.app:8443/poste")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.url.toStdString());
        // The markup in the message is deliberate: it has to come out as literal text, tags
        // included.
        fenetre::EcranMiseAJour ecran(QStringLiteral("<a href=\"x\">ici</a>"), c.url, instance);
        const QStringList vus = textes(&ecran);
        EXPECT_TRUE(vus.contains(QStringLiteral("<a href=\"x\">ici</a>")));
        EXPECT_EQ(ecran.adresse.isEmpty(), c.adresse.isEmpty());
        if (c.adresse.isEmpty()) {
            EXPECT_EQ(ecran.lien, nullptr);
            EXPECT_TRUE(contient(vus, QStringLiteral("Le lien de téléchargement fourni")));
        } else {
            // A failure here leaves the whole test, not just this turn of the loop, so the lines
            // below can rely on the link.
            ASSERT_NE(ecran.lien, nullptr);
            // Compared as QUrl because parsing lowercases the host, so "LYCEE" and "lycee" count
            // as the same address.
            EXPECT_EQ(QUrl(ecran.adresse), QUrl(c.adresse));
            EXPECT_TRUE(vus.contains(QStringLiteral("Destination : ") + config::hote(c.adresse)));
        }
        // The message is plain text: its markup is shown, never drawn.
        for (QLabel* label : ecran.findChildren<QLabel*>())
            if (label != ecran.lien) {
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
            }
    }
    // An empty address is a case apart from a refused one: no link and no refusal sentence. The
    // exact count would reveal any additional label.
    fenetre::EcranMiseAJour sans_lien(QStringLiteral("Mettez à jour."), QString(), instance);
    EXPECT_EQ(textes(&sans_lien).size(), 2);
}

TEST(Fenetre, HorsLigneAvecProfilEtCodeOuvreLeVerrou) {
    DossierTemporaire dossier;
    QString adresse;
    QString identifiant;
    {
        // Started only to obtain a real address and identifier, then stopped so that the address
        // no longer answers. Both strings are declared outside the block to outlive the instance.
        InstanceDemo instance;
        adresse = instance.adresse();
        identifiant = instance.identifiant();
        instance.arreter();
    }
    rattacher(dossier.chemin(), adresse, identifiant);
    {
        // No code yet: the sign-in screen, offline.
        Fenetre fenetre(dossier.chemin());
        // This window is destroyed at the end of its block, before the code and the profile are
        // written; the second one then makes its choice of screen afresh.
        EXPECT_FALSE(fenetre.en_ligne);
        EXPECT_NE(page<EcranConnexion>(fenetre), nullptr);
    }
    const QString cle = config::charger(dossier.chemin()).cle_compte(identifiant);
    verrou::poser(dossier.chemin(), cle, QStringLiteral("48153926"));
    {
        miroir::Miroir miroir(dossier.chemin(), cle);
        // A profile with just the user name is enough here. The mirror is closed before the window
        // opens the same folder.
        miroir.poser_profil(Json{{"utilisateur", {{"username", json::utf8(identifiant)}}}});
        miroir.fermer();
    }
    // Taken after all the preparations, so that any difference can only come from the window.
    // Comparing bytes also catches a rewrite that would keep the same values.
    const QByteArray avant = dossier.lire(config::NOM_FICHIER);
    Fenetre fenetre(dossier.chemin());
    EXPECT_FALSE(fenetre.en_ligne);
    auto* ecran = page<ui::verrou::EcranVerrou>(fenetre);
    ASSERT_NE(ecran, nullptr);
    EXPECT_EQ(ecran->compte, cle);
    // Offline, neither the capabilities nor the currency are rewritten.
    EXPECT_EQ(dossier.lire(config::NOM_FICHIER), avant);
}

TEST(Fenetre, GeometrieGardeeEtClesDesAutresComposantsIntactes) {
    soutien::InstanceDemo instance(essai::petite_ecole());
    essai::Poste poste(instance);
    const QString dossier = poste.dossier.chemin();
    {
        config::Configuration c = config::charger(dossier);
        // Two settings planted before the window opens, one of them under a key foreign to the
        // window; both must still be there after it closes.
        c.colonne_repliee = true;
        c.poser("volet_d_un_autre", Json{{"ouvert", 3}});
        config::enregistrer(c, dossier);
    }
    QRect gardee;
    QString ecole;
    QString annee;
    {
        Fenetre& fenetre = poste.ouvrir_avec_un_code();
        espace::Espace* espace = poste.espace();
        ASSERT_NE(espace, nullptr);
        // The school a person picks in the workspace's chooser: the window remembers it for the
        // account.
        selecteur::Selecteur* choix = espace->selecteur;
        ASSERT_NE(choix, nullptr);
        ASSERT_GE(choix->count(), 2);
        // Picks a rank that differs from the current one, so the choice is a real change. With
        // three schools, current rank 0 gives 2, and current rank 2 gives 1. This needs the two
        // entries asserted above.
        const int rang = choix->currentIndex() == choix->count() - 1 ? choix->count() - 2 : choix->count() - 1;
        ecole = choix->itemData(rang).toString();
        soutien::prendre(choix, rang, &fenetre);
        essai::laisser_passer();
        ASSERT_EQ(choix->currentIndex(), rang);
        // Read once the school has changed, since this is the year that must be remembered along
        // with it.
        annee = annees::empreinte(*espace->client);
        EXPECT_GE(fenetre.width(), fenetre::TAILLE_MINIMALE.width());
        // Within the test screen with its frame: kept as it is (one that no longer fits is
        // placed anew, which the field tests check).
        fenetre.setGeometry(40, 50, 730, 500);
        // Read back from the window instead of reusing the requested numbers, so the later
        // comparison uses what was actually applied.
        gardee = fenetre.geometry();
        // Another component writes meanwhile: the window's writes keep it.
        config::Configuration autre = config::charger(dossier);
        // A window that saved the copy it loaded at opening would erase this entry when it closes.
        autre.poser("graphiques", Json{{"eleves", true}});
        config::enregistrer(autre, dossier);
        fenetre.close();
    }
    const config::Configuration lue = config::charger(dossier);
    EXPECT_FALSE(lue.fenetre.isEmpty());
    EXPECT_TRUE(lue.colonne_repliee);
    EXPECT_EQ(lue.graphiques, (Json{{"eleves", true}}));
    EXPECT_EQ(lue.valeur("volet_d_un_autre"), (Json{{"ouvert", 3}}));
    // The whole object is compared, so an entry for any other account would fail too.
    EXPECT_EQ(lue.regards,
              (Json{{json::utf8(poste.cle()), {{"ecole", json::utf8(ecole)}, {"annee", json::utf8(annee)}}}}));
    // Octal 0600: read and write for the owner, nothing for anyone else. It must hold after the
    // file has been rewritten several times.
    EXPECT_EQ(soutien::mode(poste.dossier.fichier(config::NOM_FICHIER)), 0600);
    // The first window is destroyed, and pending events are let through, before another opens on
    // the same folder.
    poste.fenetre.reset();
    essai::laisser_passer();

    Fenetre relue(dossier);
    // Only the size is compared, as a window manager may shift the position.
    EXPECT_EQ(relue.geometry().size(), gardee.size());

    // A geometry that is not what the window wrote is ignored, never fatal.
    config::Configuration abimee = config::charger(dossier);
    // Spaces and "é" lie outside the base64 alphabet, so this cannot be a geometry the window
    // saved.
    abimee.fenetre = QStringLiteral("pas du base64 é");
    config::enregistrer(abimee, dossier);
    Fenetre neuve(dossier);
    EXPECT_GE(neuve.width(), fenetre::TAILLE_MINIMALE.width());
}

TEST(Fenetre, BandeauDErreur) {
    DossierTemporaire dossier;
    Fenetre fenetre(dossier.chemin());
    fenetre.signaler(QStringLiteral("Premier défaut."));
    fenetre.signaler(QStringLiteral("Second défaut."));
    // The second message replaces the first; they are not queued.
    EXPECT_EQ(fenetre.bandeau_erreur->texte(), QStringLiteral("Second défaut."));
    // isHidden reads the widget's own flag, so it works before the window is shown, when isVisible
    // would be false in any case.
    EXPECT_FALSE(fenetre.bandeau_erreur->isHidden());
    soutien::montrer(fenetre);
    soutien::cliquer(fenetre.bandeau_erreur->bouton());
    EXPECT_TRUE(fenetre.bandeau_erreur->texte().isEmpty());
    EXPECT_TRUE(fenetre.bandeau_erreur->isHidden());
}

}  // namespace

namespace {

TEST(Fenetre, OffreDeLaDemoDepuisLesReglages) {
    api::client::ClientApi client(QStringLiteral("http://127.0.0.1:9/api/v1"));
    api::instance::Marque marque;
    // The name comes with markup to check that it is displayed literally, not drawn in bold.
    marque.nom = QStringLiteral("<b>Lycée</b>");
    ui::connexion::EcranConnexion ecran(client, QString(), marque);
    EXPECT_EQ(ecran.sous_titre->text(), QStringLiteral("<b>Lycée</b>"));
    EXPECT_EQ(ecran.sous_titre->textFormat(), Qt::PlainText);
    EXPECT_TRUE(ecran.aide_demo->isHidden());
    // The demo account is only offered on this call: until then the help line stays hidden. The
    // call fills both fields but does not sign in.
    ecran.proposer_la_demo();
    EXPECT_EQ(ecran.identifiant->text(), config::DEMO_IDENTIFIANT);
    EXPECT_EQ(ecran.mot_de_passe->text(), config::DEMO_MOT_DE_PASSE);
    EXPECT_FALSE(ecran.aide_demo->isHidden());
    EXPECT_EQ(ecran.aide_demo->text(), QStringLiteral("Compte de démonstration : ") + config::DEMO_IDENTIFIANT +
                                           QStringLiteral(" / ") + config::DEMO_MOT_DE_PASSE +
                                           QStringLiteral(". Les données sont remises à zéro chaque nuit."));
    // Only the name was set in this Marque, and the browser button then stays hidden, unlike in
    // the test against the running instance.
    EXPECT_TRUE(ecran.bouton_navigateur->isHidden());
}

}  // namespace
