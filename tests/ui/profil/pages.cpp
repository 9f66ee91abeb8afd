// CTest label: profil
// The account pages against the demo instance: the password page of the front desk (the two
// entries that differ, a refusal of two fields, no network, an accepted change that the old
// password no longer signs in after, and an answer without content taken as the success it is),
// and the contact page, whose values are read back in /moi/ and whose confirmation outlives the
// screen's reload.
#include "soutien_profil.h"

#include "soutien/serveur_json.h"

#include <QPushButton>

namespace {

using essai_profil::banniere;
using essai_profil::cliquer;
using Poste = essai_profil::PosteDansLEspace;
using essai_profil::taper;
using ui::profil::PageCoordonnees;
using ui::profil::PageMotDePasse;

// Fills the password page and presses Enter in the last entry.
void saisir(PageMotDePasse* page, const QString& ancien, const QString& nouveau, const QString& confirmation) {
    taper(page->ancien, ancien);
    taper(page->nouveau, nouveau);
    taper(page->confirmation, confirmation);
    QTest::keyClick(page->confirmation, Qt::Key_Return);
    QCoreApplication::processEvents();
}

TEST(PagesDuCompte, le_mot_de_passe_de_l_accueil) {
    soutien::InstanceDemo instance;
    const QString ancien = essai_profil::MDP_ROLES;
    const QString nouveau = QStringLiteral("Baobab 2027 ") + ancien;
    Poste poste(essai_profil::connecte(instance, essai_profil::ACCUEIL, ancien), essai_profil::capacites_de(instance));
    ASSERT_TRUE(poste.ouvrir());

    cliquer(poste.ecran->bouton_mot_de_passe);
    PageMotDePasse* page = poste.page<PageMotDePasse>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ancien->echoMode(), QLineEdit::Password);

    // Two different entries: nothing sent, the entries kept.
    const long long avant = instance.requetes_servies();
    saisir(page, ancien, nouveau, nouveau + QStringLiteral("x"));
    EXPECT_EQ(banniere(page), QStringLiteral("Les deux saisies du nouveau mot de passe diffèrent."));
    EXPECT_EQ(instance.requetes_servies(), avant);
    EXPECT_EQ(page->nouveau->text(), nouveau);

    // A wrong current password and a new one that breaks two rules: three sentences, the page
    // still open and emptied.
    saisir(page, QStringLiteral("pas le bon"), QStringLiteral("court"), QStringLiteral("court"));
    EXPECT_EQ(banniere(page),
              QStringLiteral("Le mot de passe actuel est incorrect. Le nouveau mot de passe doit compter au moins 8 "
                             "caractères. Il doit mêler des lettres et au moins un chiffre."));
    EXPECT_EQ(page->bandeau->ton, QStringLiteral("erreur"));
    EXPECT_FALSE(page->est_finie());
    EXPECT_TRUE(page->ancien->text().isEmpty() && page->nouveau->text().isEmpty() &&
                page->confirmation->text().isEmpty());

    // Accepted: the page closes and the screen says so, without reloading.
    saisir(page, ancien, nouveau, nouveau);
    EXPECT_TRUE(page->est_finie());
    EXPECT_EQ(poste.bandeau(), ui::profil::EcranProfil::MOT_DE_PASSE_CHANGE);
    EXPECT_EQ(poste.ecran->bandeau->ton, QStringLiteral("info"));
    EXPECT_TRUE(poste.file->file().empty());

    api::client::ClientApi essai(instance.racine_api());
    EXPECT_THROW(essai.connecter(essai_profil::ACCUEIL, ancien), ErreurApi);
    EXPECT_NO_THROW(essai.connecter(essai_profil::ACCUEIL, nouveau));
}

TEST(PagesDuCompte, sans_reseau_rien_n_est_envoye_ni_mis_en_file) {
    Poste poste(essai_profil::client_sans_reseau(), essai_profil::a_la_revision(38));
    ASSERT_TRUE(poste.ouvrir());
    cliquer(poste.ecran->bouton_mot_de_passe);
    PageMotDePasse* page = poste.page<PageMotDePasse>();
    ASSERT_NE(page, nullptr);
    saisir(page, QStringLiteral("ancien"), QStringLiteral("nouveau 1"), QStringLiteral("nouveau 1"));
    EXPECT_EQ(banniere(page), ui::profil::PAS_DE_RESEAU_COMPTE);
    EXPECT_EQ(page->bandeau->ton, QStringLiteral("alerte"));
    EXPECT_FALSE(page->est_finie());
    EXPECT_TRUE(page->ancien->text().isEmpty());
    EXPECT_EQ(poste.file->nombre(), 0);
    EXPECT_TRUE(poste.file->file().empty());
}

TEST(PagesDuCompte, une_reponse_sans_contenu_est_un_succes) {
    soutien::ServeurJson serveur;
    serveur.repondre("HTTP/1.1 204 No Content\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    Poste poste(std::make_unique<api::client::ClientApi>(serveur.nouveau_client()), essai_profil::a_la_revision(38));
    ASSERT_TRUE(poste.ouvrir());
    cliquer(poste.ecran->bouton_mot_de_passe);
    PageMotDePasse* page = poste.page<PageMotDePasse>();
    ASSERT_NE(page, nullptr);
    // What the workspace and the screen read on opening aside, the page's one request.
    const int avant = serveur.requetes();
    saisir(page, QStringLiteral("ancien"), QStringLiteral("nouveau 1"), QStringLiteral("nouveau 1"));
    ASSERT_EQ(serveur.requetes(), avant + 1);
    EXPECT_TRUE(serveur.cibles().back().startsWith(QStringLiteral("POST /api/v1/moi/mot-de-passe/")));
    EXPECT_TRUE(page->est_finie());
    EXPECT_EQ(poste.bandeau(), ui::profil::EcranProfil::MOT_DE_PASSE_CHANGE);
}

TEST(PagesDuCompte, les_coordonnees_relues_dans_moi) {
    soutien::InstanceDemo instance;
    Poste poste(essai_profil::connecte(instance, instance.identifiant(), instance.mot_de_passe()),
                essai_profil::capacites_de(instance));
    ASSERT_TRUE(poste.ouvrir());
    const Json moi = instance.appeler(QStringLiteral("GET"), QStringLiteral("/moi/"), nullptr, instance.jeton()).json;

    cliquer(poste.ecran->bouton_coordonnees);
    PageCoordonnees* page = poste.page<PageCoordonnees>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->email->text(), json::qstring(moi["utilisateur"]["email"].get<std::string>()));
    EXPECT_FALSE(page->telephone->placeholderText().isEmpty());

    // A refusal of the server: the page stays open with what was typed.
    taper(page->telephone, QStringLiteral("  +223 70 11 22 33 "));
    taper(page->email, QStringLiteral("pas une adresse"));
    cliquer(page->bouton_enregistrer);
    EXPECT_EQ(banniere(page), QStringLiteral("Adresse e-mail invalide."));
    EXPECT_FALSE(page->est_finie());
    EXPECT_EQ(page->email->text(), QStringLiteral("pas une adresse"));

    taper(page->email, QStringLiteral(" aissata.konate@lesbaobabs.example "));
    cliquer(page->bouton_enregistrer);
    EXPECT_TRUE(page->est_finie());
    // The screen read itself again, and the confirmation is what its banner says afterwards.
    EXPECT_EQ(poste.bandeau(), ui::profil::EcranProfil::COORDONNEES_ENREGISTREES);
    EXPECT_EQ(poste.ecran->bandeau->ton, QStringLiteral("info"));
    const Json relu = instance.appeler(QStringLiteral("GET"), QStringLiteral("/moi/"), nullptr, instance.jeton()).json;
    EXPECT_EQ(relu["utilisateur"]["telephone"], "+223 70 11 22 33");
    EXPECT_EQ(relu["utilisateur"]["email"], "aissata.konate@lesbaobabs.example");

    // Opened again, the page shows what the reload read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    cliquer(poste.ecran->bouton_coordonnees);
    PageCoordonnees* encore = poste.page<PageCoordonnees>();
    ASSERT_NE(encore, nullptr);
    EXPECT_EQ(encore->telephone->text(), QStringLiteral("+223 70 11 22 33"));
    EXPECT_EQ(encore->email->text(), QStringLiteral("aissata.konate@lesbaobabs.example"));
    cliquer(encore->bouton_annuler);
    EXPECT_TRUE(encore->est_finie());
}

}  // namespace
