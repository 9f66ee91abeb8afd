// CTest label: documents
// Opening a document with the caller's mirror, against the demo instance: a card the instance
// serves is kept, a receipt or card it cannot give is drawn on the workstation, a refusal of a
// receipt is said, and offline a copy kept opens while a receipt never opened is drawn.
#include "ui/stockage/pdf_lu.h"

#include "soutien/instance_demo.h"
#include "soutien/lectures_demo.h"
#include "soutien/serveur_json.h"
#include "soutien/soutien.h"
#include "ui/kit/document.h"
#include "ui/kit/vignettes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QWidget>

#include <memory>

namespace {

using essai_documents::lire_pdf;

// One opening: the sentence returned and the file the viewer shows (empty when none opened).
struct Ouverture {
    QString phrase;
    QString fichier;
    QString titre;
};

// Each test gets its own folder, mirror, cache and client, because gtest builds a new fixture
// object for each one; only the demo instance is shared. A row put into the mirror by one test
// therefore never reaches the next, while stopping the instance would.
class Ouvrir : public ::testing::Test {
protected:
    static inline std::unique_ptr<soutien::InstanceDemo> instance;
    static void SetUpTestSuite() { instance = std::make_unique<soutien::InstanceDemo>(); }
    static void TearDownTestSuite() { instance.reset(); }

    // Declared ahead of the mirror and the cache, which take its path when they are built. Members
    // are destroyed in reverse order, so the folder also outlives both.
    soutien::DossierTemporaire dossier;
    const QString compte = QStringLiteral("127.0.0.1|demo");
    miroir::Miroir miroir{dossier.chemin(), compte};
    vignettes::Vignettes cache{nullptr, dossier.chemin(), nullptr, compte};
    api::client::ClientApi client = soutien::connecte(*instance, instance->identifiant(), instance->mot_de_passe());

    void SetUp() override {
        // A pid of 0 is read as a stopped instance. As the instance is shared, an earlier test may
        // have left it so.
        if (instance->pid() == 0) instance->redemarrer();
        essai_documents::poser_l_ecole(miroir);
    }
    // Closes the mirror while the folder holding it still exists: the members are destroyed only
    // after this.
    void TearDown() override { miroir.fermer(); }

    // Opens `chemin` under a throwaway parent and reads the result from the viewer created among
    // its children. The parent and its viewers die on return, so the file and title are copied out
    // first. With `avec_miroir` false the call gets a null mirror and can draw nothing from local
    // rows.
    Ouverture ouvrir(api::client::ClientApi* c, const QString& chemin, const QString& titre, bool avec_miroir = true) {
        QWidget parent;
        Ouverture o;
        o.phrase = document::ouvrir(&parent, c, dossier.chemin(), chemin, titre, compte, QString(),
                                    avec_miroir ? &miroir : nullptr, &cache);
        const auto pages = parent.findChildren<document::ApercuPdf*>();
        if (!pages.isEmpty()) {
            o.fichier = pages.last()->fichier;
            o.titre = pages.last()->windowTitle();
        }
        return o;
    }
    // Where the copy of a served document is expected, worked out with the document module's own
    // folder and naming functions so that the tests don't repeat the naming rule.
    QString copie(const QString& chemin) const {
        return QDir(document::dossier_des_documents(dossier.chemin(), compte))
            .filePath(document::nom_de_la_copie(chemin));
    }
    // The id is percent-encoded so that it stays a single path segment: "P/2" gives
    // "/ressources/encaissements/P%2F2/pdf/". The encoded form is plain ASCII, so reading it as
    // Latin-1 loses nothing.
    static QString chemin_de(const char* ressource, const QString& id) {
        return QStringLiteral("/ressources/") + QString::fromUtf8(ressource) + QLatin1Char('/') +
               QString::fromLatin1(QUrl::toPercentEncoding(id)) + QStringLiteral("/pdf/");
    }
};

}  // namespace

TEST_F(Ouvrir, une_carte_servie_est_gardee_un_paiement_local_est_dessine_sans_demander) {
    const Json eleve = soutien::toutes(client, QStringLiteral("eleves")).front();
    // The mirror holds the pupil as well, so the card could be drawn; the checks below show that
    // the served one wins.
    miroir.poser(QStringLiteral("eleves"), std::vector<Json>{eleve});
    const QString carte = chemin_de("eleves", soutien::id(eleve["id"]));
    const Ouverture servie =
        ouvrir(&client, carte, QStringLiteral("Carte d'élève · ") + soutien::id(eleve["nom_complet"]));
    EXPECT_EQ(servie.phrase, QString());
    EXPECT_EQ(servie.fichier, copie(carte));
    // Octal: the owner may read and write the copy, nobody else has access.
    EXPECT_EQ(soutien::mode(servie.fichier), 0600);
    EXPECT_EQ(lire_pdf(servie.fichier).pages, 1);
    // A card drawn here is named like "Carte-E17-poste.pdf", so an empty listing shows that none
    // was left beside the served copy.
    EXPECT_TRUE(QDir(document::dossier_des_documents(dossier.chemin(), compte))
                    .entryList({QStringLiteral("Carte-*")}, QDir::Files)
                    .isEmpty());

    // Taken offline: drawn here, and the instance is not asked.
    miroir.poser(QStringLiteral("encaissements"), std::vector<Json>{essai_documents::paiement_hors_ligne()});
    // Read just before the opening: an equal count afterwards proves that no request left for the
    // instance.
    const long long avant = instance->requetes_servies();
    const Ouverture locale =
        ouvrir(&client, chemin_de("encaissements", QStringLiteral("P-local-1")), QStringLiteral("Reçu 12"));
    EXPECT_EQ(locale.phrase, QString());
    EXPECT_EQ(QFileInfo(locale.fichier).fileName(), QStringLiteral("Reçu-12-poste.pdf"));
    EXPECT_EQ(instance->requetes_servies(), avant);
    EXPECT_TRUE(lire_pdf(locale.fichier).tout().contains(QStringLiteral("Émis sur ce poste")));

    // A pulled row the instance does not know yet (404): drawn here too.
    Json inconnu = essai_documents::paiement_hors_ligne();
    // Without the "_local" mark the row counts as pulled, so the instance is asked first and the
    // drawn receipt no longer says it was issued here. The new number gives a file name distinct
    // from the receipt drawn above.
    inconnu.erase("_local");
    inconnu["id"] = "P-pas-encore";
    inconnu["numero_recu"] = "13";
    miroir.poser(QStringLiteral("encaissements"), std::vector<Json>{inconnu});
    const Ouverture absente =
        ouvrir(&client, chemin_de("encaissements", QStringLiteral("P-pas-encore")), QStringLiteral("Reçu 13"));
    EXPECT_EQ(absente.phrase, QString());
    EXPECT_EQ(QFileInfo(absente.fichier).fileName(), QStringLiteral("Reçu-13-poste.pdf"));
    EXPECT_FALSE(lire_pdf(absente.fichier).tout().contains(QStringLiteral("Émis sur ce poste")));

    // Without a mirror the same path is any other path: the instance's 404 is said.
    const Ouverture sans =
        ouvrir(&client, chemin_de("encaissements", QStringLiteral("P-pas-encore")), QStringLiteral("Reçu 13"), false);
    EXPECT_TRUE(sans.phrase.startsWith(document::PREFIXE_REPONSE)) << sans.phrase.toStdString();
    EXPECT_EQ(sans.fichier, QString());
}

TEST_F(Ouvrir, un_recu_refuse_a_l_accueil_est_dit_un_chemin_code_est_decode_une_requete_n_est_ni_recu_ni_carte) {
    const Json paiement = soutien::toutes(client, QStringLiteral("encaissements")).front();
    // The receipt could be drawn from this row, yet the refusal must win: unlike the 404 of the
    // previous test, it is not replaced by a drawing.
    miroir.poser(QStringLiteral("encaissements"), std::vector<Json>{paiement});
    api::client::ClientApi accueil =
        soutien::connecte(*instance, QString::fromUtf8(MIREVO_ACCUEIL_IDENTIFIANT), soutien::MDP_ROLES);
    const Ouverture refus =
        ouvrir(&accueil, chemin_de("encaissements", soutien::id(paiement["id"])), QStringLiteral("Reçu"));
    EXPECT_TRUE(refus.phrase.startsWith(QStringLiteral("L'établissement a répondu : Vos droits")))
        << refus.phrase.toStdString();
    EXPECT_EQ(refus.fichier, QString());

    // "P/2" travels as P%2F2 and is read as P/2.
    Json code = essai_documents::paiement_hors_ligne();
    code["id"] = "P/2";
    code["numero_recu"] = "22";
    miroir.poser(QStringLiteral("encaissements"), std::vector<Json>{code});
    const long long avant = instance->requetes_servies();
    // The path is written out by hand to pin the encoded form. Were "P%2F2" not decoded, no row
    // would match and the instance would be asked, which the request count below would show.
    const Ouverture decode =
        ouvrir(&client, QStringLiteral("/ressources/encaissements/P%2F2/pdf/"), QStringLiteral("Reçu 22"));
    EXPECT_EQ(QFileInfo(decode.fichier).fileName(), QStringLiteral("Reçu-22-poste.pdf"));
    EXPECT_EQ(instance->requetes_servies(), avant);

    // With a query, or without the final "/pdf/", the local row is not looked at: the instance is.
    miroir.poser(QStringLiteral("encaissements"), std::vector<Json>{essai_documents::paiement_hors_ligne()});
    // The row is local and would be drawn unasked if either path were taken for a receipt's. A
    // reply from the instance, with no file, shows that neither is.
    for (const QString& chemin : {QStringLiteral("/ressources/encaissements/P-local-1/pdf/?copie=1"),
                                  QStringLiteral("/ressources/encaissements/P-local-1/pdf")}) {
        const Ouverture o = ouvrir(&client, chemin, QStringLiteral("Reçu 12"));
        EXPECT_TRUE(o.phrase.startsWith(document::PREFIXE_REPONSE))
            << chemin.toStdString() << " " << o.phrase.toStdString();
        EXPECT_EQ(o.fichier, QString()) << chemin.toStdString();
    }
}

TEST_F(Ouvrir, hors_ligne_la_copie_gardee_s_ouvre_et_un_recu_jamais_ouvert_se_dessine) {
    const Json bulletin = soutien::toutes(client, QStringLiteral("bulletins")).front();
    const QString chemin = chemin_de("bulletins", soutien::id(bulletin["id"]));
    // Must come before the instance is stopped: this opening leaves the copy that the offline one
    // finds.
    const Ouverture enligne = ouvrir(&client, chemin, QStringLiteral("Bulletin"));
    ASSERT_EQ(enligne.phrase, QString());
    Json jamais = essai_documents::paiement_hors_ligne();
    // Unmarked, the row does not take the shortcut of local payments, so it is the missing network
    // that leads to the drawing.
    jamais.erase("_local");
    miroir.poser(QStringLiteral("encaissements"), std::vector<Json>{jamais});

    instance->arreter();
    const Ouverture gardee = ouvrir(&client, chemin, QStringLiteral("Bulletin"));
    EXPECT_EQ(gardee.phrase, QString());
    EXPECT_EQ(gardee.fichier, enligne.fichier);
    const Ouverture recu =
        ouvrir(&client, chemin_de("encaissements", QStringLiteral("P-local-1")), QStringLiteral("Reçu 12"));
    EXPECT_EQ(recu.phrase, QString());
    EXPECT_EQ(QFileInfo(recu.fichier).fileName(), QStringLiteral("Reçu-12-poste.pdf"));
    // A card the mirror holds: drawn; a document never opened: the sentence of the missing network.
    const Ouverture carte = ouvrir(&client, chemin_de("eleves", QStringLiteral("E1")), QStringLiteral("Carte d'élève"));
    // The path asks for E1 but the file bears E17: the name does not come from the id in the path.
    EXPECT_EQ(QFileInfo(carte.fichier).fileName(), QStringLiteral("Carte-E17-poste.pdf"));
    const Ouverture jamais_ouvert =
        ouvrir(&client, chemin_de("bulletins", QStringLiteral("B-jamais")), QStringLiteral("Autre"));
    // Nothing stands in for a report that has no kept copy: the sentence is returned and no viewer
    // opens.
    EXPECT_EQ(jamais_ouvert.phrase, document::HORS_LIGNE);
    EXPECT_EQ(jamais_ouvert.fichier, QString());
    // The instance is shared by the suite, so it is handed back running.
    instance->redemarrer();
}

// Any refusal of a card, a 403 and a 500 alike, draws it on the workstation (a bare server).
TEST(OuvrirCarte, une_carte_refusee_se_dessine_sur_le_poste) {
    soutien::DossierTemporaire dossier;
    const QString compte = QStringLiteral("127.0.0.1|demo");
    miroir::Miroir miroir(dossier.chemin(), compte);
    essai_documents::poser_l_ecole(miroir);
    soutien::ServeurJson serveur;
    for (const QByteArray& statut : {QByteArray("403 Forbidden"), QByteArray("500 Internal Server Error")}) {
        const QByteArray corps = R"({"detail":"Non."})";
        // The length is counted from the body's bytes, 17 here, and the blank line ends the
        // headers.
        serveur.repondre("HTTP/1.1 " + statut +
                         "\r\nContent-Type: application/json\r\nConnection: close\r\n"
                         "Content-Length: " +
                         QByteArray::number(corps.size()) + "\r\n\r\n" + corps);
        const int avant = serveur.requetes();
        // A new parent on each turn, so that the single viewer counted below belongs to this
        // status alone.
        QWidget parent;
        EXPECT_EQ(document::ouvrir(&parent, &serveur.client, dossier.chemin(),
                                   QStringLiteral("/ressources/eleves/E1/pdf/"),
                                   QStringLiteral("Carte d'élève · Awa Traoré"), compte, QString(), &miroir, nullptr),
                  QString());
        // The server was asked before the card was drawn, though the mirror already held the
        // pupil.
        EXPECT_GT(serveur.requetes(), avant) << statut.toStdString();
        const auto pages = parent.findChildren<document::ApercuPdf*>();
        // Stops here when there is no viewer, since `front()` on an empty list is undefined.
        ASSERT_EQ(pages.size(), 1) << statut.toStdString();
        EXPECT_EQ(QFileInfo(pages.front()->fichier).fileName(), QStringLiteral("Carte-E17-poste.pdf"));
        EXPECT_EQ(pages.front()->pages(), 1);
    }
    miroir.fermer();
}
