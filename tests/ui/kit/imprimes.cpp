// CTest label: imprimes_demo
// The demo instance's documents drawn from the school's templates: pupil cards (one, and a class's),
// report cards (one, a class's for a term, and the pupil record's current one), delivered
// certificates, and receipts with their amount in words, each a PDF QtPdf opens holding what its
// row says; two rendered at once both whole; the shipped card for a school without an active card
// template; and a picture of the PDF viewer on a demo pupil's report card, to
// MIREVO_CAPTURE_BULLETIN when it is set (doc/visionneuse-bulletin.png).
#include "regles/compta/en_lettres.h"
#include "soutien/attente.h"
#include "soutien/instance_demo.h"
#include "soutien/lectures_demo.h"
#include "soutien/soutien.h"
#include "soutien/theme_pose.h"
#include "ui/kit/document.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <map>
#include <memory>
#include <thread>

namespace {

// Downloads printed documents from a running demo instance and compares them with the rows they
// were drawn from. A test reads rows through the shared API client, builds a PDF path from a row's
// id and hands it to lire, which fetches the file with the session token and returns its status,
// page count, page texts and a picture of page one. The instance, token and client are made once
// for the suite; the temporary folder belongs to one test. A refused or unreadable file leaves no
// texts, so the tests assert the page count before they touch textes.front().
struct Pdf {
    int statut = 0;
    int pages = 0;
    QSizeF taille;
    QStringList textes;
    QImage premiere;  // the first page drawn 856 pixels wide
};

class ImprimesDemo : public ::testing::Test {
protected:
    // Shared by the whole suite, as one demo instance serves the tests in turn; the tests only
    // read from it.
    static inline std::unique_ptr<soutien::InstanceDemo> instance;
    static inline QString jeton;
    static inline std::unique_ptr<api::client::ClientApi> client;
    static void SetUpTestSuite() {
        // The order matters: the token and the client's login both come from the running instance.
        instance = std::make_unique<soutien::InstanceDemo>();
        jeton = instance->jeton();
        client = std::make_unique<api::client::ClientApi>(
            soutien::connecte(*instance, instance->identifiant(), instance->mot_de_passe()));
    }
    static void TearDownTestSuite() {
        // The client goes first, while the instance it is connected to still exists.
        client.reset();
        instance.reset();
    }
    soutien::DossierTemporaire dossier;

    // The PDF at an API path, as QtPdf reads it.
    Pdf lire(const QString& chemin) const {
        const auto r = instance->appeler(QStringLiteral("GET"), chemin, nullptr, jeton);
        Pdf p;
        p.statut = r.statut;
        // An error reply keeps its status and returns with pages at 0, so its body is never given
        // to QtPdf.
        if (r.statut != 200 || !r.corps.startsWith("%PDF-")) return p;
        // Counts over the whole process, so two calls within one test write two files, lu-1.pdf
        // then lu-2.pdf, and never overwrite each other.
        static int n = 0;
        const QString f = dossier.fichier(QStringLiteral("lu-") + QString::number(++n) + QStringLiteral(".pdf"));
        QFile sortie(f);
        if (!sortie.open(QIODevice::WriteOnly)) return p;
        sortie.write(r.corps);
        // Closing flushes the buffered bytes; QtPdf reopens the file by name just below and would
        // otherwise risk reading it cut short.
        sortie.close();
        QPdfDocument d;
        if (d.load(f) != QPdfDocument::Error::None) return p;
        p.pages = d.pageCount();
        if (p.pages > 0) {
            p.taille = d.pagePointSize(0);
            // The height follows the page's own proportions: a page of 400 by 200 points is drawn
            // 856 by 428. Pixel positions can therefore be worked out as fractions of the page.
            p.premiere = d.render(0, QSize(856, static_cast<int>(856 * p.taille.height() / p.taille.width())));
        }
        // simplified() turns line breaks and runs of spaces into single spaces, so a phrase
        // wrapped over two lines in the PDF is still found by contains().
        for (int k = 0; k < p.pages; ++k) p.textes << d.getAllText(k).text().simplified();
        return p;
    }
    // Builds a path around a percent-encoded id: "a b" after "/ressources/eleves/" gives
    // "/ressources/eleves/a%20b/pdf/". Pass an empty ending when the id closes a query string.
    static QString ch(const char* debut, const Json& id, const char* fin = "/pdf/") {
        return QString::fromUtf8(debut) + QString::fromLatin1(QUrl::toPercentEncoding(soutien::id(id))) +
               QString::fromUtf8(fin);
    }
    static std::vector<Json> de(const char* ressource) {
        return soutien::toutes(*client, QString::fromUtf8(ressource));
    }
    // Scans the whole list and returns the first row with the same id, or an empty object when
    // there is none.
    static Json par_id(const char* ressource, const Json& id) {
        for (const Json& l : de(ressource))
            if (soutien::id(l["id"]) == soutien::id(id)) return l;
        return Json::object();
    }
};

QString t(const Json& l, const char* k) { return valeurs::texte_ou_vide(l, k); }

}  // namespace

TEST_F(ImprimesDemo, une_carte_et_les_cartes_d_une_classe) {
    // Needs at least one pupil in the demo, as front() requires a non-empty list.
    const Json eleve = de("eleves").front();
    const Json classe = par_id("classes", eleve["classe"]);
    const Pdf carte = lire(ch("/ressources/eleves/", eleve["id"]));
    ASSERT_EQ(carte.statut, 200);
    ASSERT_EQ(carte.pages, 1);
    // In points, 72 to the inch: a card of 85.6 by 54 mm measures 242.6 by 153.1, which toSize()
    // rounds to 243 by 153.
    EXPECT_EQ(carte.taille.toSize(), QSize(243, 153));
    // The card prints the surname in capitals, hence toUpper() on the row's value.
    for (const QString& attendu :
         {t(eleve, "prenom"), t(eleve, "nom").toUpper(), QStringLiteral("Classe : ") + t(classe, "nom")})
        EXPECT_TRUE(carte.textes.front().contains(attendu))
            << attendu.toStdString() << " | " << carte.textes.front().toStdString();

    std::vector<Json> membres;
    // The expected pupils are worked out from the plain list, independently of the filter the
    // cards path applies.
    for (const Json& e : de("eleves"))
        if (soutien::id(e["classe"]) == soutien::id(classe["id"])) membres.push_back(e);
    const Pdf cartes = lire(ch("/ressources/eleves/cartes/?classe=", classe["id"], ""));
    ASSERT_EQ(cartes.statut, 200);
    ASSERT_EQ(cartes.pages, static_cast<int>(membres.size()));
    for (const Json& e : membres) {
        // Each pupil's page: the only one with the matricule, and it bears the name.
        int pages = 0;
        for (const QString& texte : cartes.textes)
            if (texte.contains(QStringLiteral("Matricule : ") + t(e, "matricule"))) {
                ++pages;
                EXPECT_TRUE(texte.contains(t(e, "prenom")) && texte.contains(t(e, "nom").toUpper()))
                    << texte.toStdString();
            }
        EXPECT_EQ(pages, 1) << t(e, "nom_complet").toStdString();
    }
}

TEST_F(ImprimesDemo, bulletins_d_un_eleve_d_une_classe_et_de_la_fiche) {
    const Json b = de("bulletins").front();
    const Json eleve = par_id("eleves", b["eleve"]);
    const Pdf un = lire(ch("/ressources/bulletins/", b["id"]));
    ASSERT_EQ(un.statut, 200);
    ASSERT_EQ(un.pages, 1);
    EXPECT_NEAR(un.taille.width(), 595.3, 1.0);
    // Either form of the name is accepted: the full name as stored, or the surname in capitals.
    EXPECT_TRUE(un.textes.front().contains(t(eleve, "nom_complet")) ||
                un.textes.front().contains(t(eleve, "nom").toUpper()))
        << un.textes.front().toStdString();
    EXPECT_TRUE(un.textes.front().contains(t(b, "periode_nom"))) << un.textes.front().toStdString();

    std::vector<Json> de_la_classe;
    // A report card belongs to the batch only when both its class and its term match those of the
    // first one.
    for (const Json& autre : de("bulletins"))
        if (soutien::id(autre["classe"]) == soutien::id(b["classe"]) &&
            soutien::id(autre["periode"]) == soutien::id(b["periode"]))
            de_la_classe.push_back(autre);
    const Pdf classe = lire(QStringLiteral("/ressources/bulletins/pdf/?classe=") + soutien::id(b["classe"]) +
                            QStringLiteral("&periode=") + soutien::id(b["periode"]));
    ASSERT_EQ(classe.statut, 200);
    ASSERT_EQ(classe.pages, static_cast<int>(de_la_classe.size()));
    for (const Json& autre : de_la_classe) {
        const Json e = par_id("eleves", autre["eleve"]);
        int pages = 0;
        // Adds 1 for a page bearing both names. Two pupils with the same names would each count 2
        // pages, so the check asks for at least one, unlike the cards, which are told apart by
        // matricule.
        for (const QString& texte : classe.textes)
            pages += texte.contains(t(e, "nom").toUpper()) && texte.contains(t(e, "prenom"));
        EXPECT_GE(pages, 1) << t(e, "nom_complet").toStdString();
    }

    const Pdf fiche = lire(ch("/eleves/", eleve["id"], "/bulletin/"));
    ASSERT_EQ(fiche.statut, 200);
    EXPECT_EQ(fiche.pages, 1);
    // An unknown pupil must get a 404 whose JSON explains itself, not an empty PDF.
    const auto absent =
        instance->appeler(QStringLiteral("GET"), QStringLiteral("/eleves/inconnu-404/bulletin/"), nullptr, jeton);
    EXPECT_EQ(absent.statut, 404);
    EXPECT_FALSE(t(absent.json, "detail").isEmpty()) << absent.corps.toStdString();
}

TEST_F(ImprimesDemo, un_recu_et_un_certificat) {
    Json paiement;
    // Takes the first payment with both a receipt number and a positive amount. An empty number
    // would prove nothing, since contains() finds an empty string in any text.
    for (const Json& p : de("encaissements"))
        if (!t(p, "numero_recu").isEmpty() && soutien::n(p, "montant") > 0) {
            paiement = p;
            break;
        }
    // Still not an object if the loop found no suitable payment.
    ASSERT_TRUE(paiement.is_object());
    const Pdf recu = lire(ch("/ressources/encaissements/", paiement["id"]));
    ASSERT_EQ(recu.statut, 200);
    ASSERT_EQ(recu.pages, 1);
    const QString r = recu.textes.front();
    EXPECT_TRUE(r.contains(t(paiement, "numero_recu"))) << r.toStdString();
    // The whole sentence is compared, so the words, their link to the currency and the final full
    // stop must all match.
    EXPECT_TRUE(r.contains(QStringLiteral("Arrêté à la somme de ") +
                           en_lettres::devant_la_monnaie(paiement["montant"]) + QStringLiteral(" francs CFA.")))
        << r.toStdString();
    EXPECT_TRUE(r.contains(en_lettres::_francs(paiement["montant"]))) << r.toStdString();

    const Json document = de("documents-delivres").front();
    const Pdf certificat = lire(ch("/ressources/documents-delivres/", document["id"]));
    ASSERT_EQ(certificat.statut, 200);
    ASSERT_EQ(certificat.pages, 1);
    EXPECT_TRUE(certificat.textes.front().contains(t(document, "reference")))
        << certificat.textes.front().toStdString();
}

TEST_F(ImprimesDemo, deux_rendus_a_la_fois_et_la_carte_livree_sans_modele_actif) {
    const Json b = de("bulletins").front();
    const QString classe = QStringLiteral("/ressources/bulletins/pdf/?classe=") + soutien::id(b["classe"]) +
                           QStringLiteral("&periode=") + soutien::id(b["periode"]);
    const QString cartes = ch("/ressources/eleves/cartes/?classe=", b["classe"], "");
    // Each thread writes only its own reply and reads the shared instance and paths; the replies
    // are looked at after both joins.
    soutien::InstanceDemo::Reponse a, c;
    std::thread premier([&] { a = instance->appeler(QStringLiteral("GET"), classe, nullptr, jeton); });
    std::thread second([&] { c = instance->appeler(QStringLiteral("GET"), cartes, nullptr, jeton); });
    premier.join();
    second.join();
    for (const auto* r : {&a, &c}) {
        EXPECT_EQ(r->statut, 200);
        EXPECT_TRUE(r->corps.startsWith("%PDF-"));
        // The header and the end marker together show that neither body was cut short. trimmed()
        // allows for a line break after the marker.
        EXPECT_TRUE(r->corps.trimmed().endsWith("%%EOF"));
    }
    EXPECT_GT(lire(classe).pages, 0);

    // The first school's active card is its own (in the brand's colour); the second has no active
    // card template and gets the shipped one, whose band is #405C72.
    std::map<QString, Json> par_ecole;
    // Keeps one card template per school: a later row for the same school replaces the earlier
    // one.
    for (const Json& m : de("modeles-documents"))
        if (t(m, "type_document") == QStringLiteral("carte")) par_ecole[t(m, "ecole")] = m;
    QString sans_actif;
    // Anything other than true counts as inactive. If several schools qualify, the last in key
    // order is kept.
    for (const auto& [ecole, m] : par_ecole)
        if (m["est_actif"] != true) sans_actif = ecole;
    ASSERT_FALSE(sans_actif.isEmpty());
    Json eleve;
    for (const Json& e : de("eleves"))
        if (t(e, "ecole") == sans_actif) {
            eleve = e;
            break;
        }
    ASSERT_TRUE(eleve.is_object());
    const Pdf carte = lire(ch("/ressources/eleves/", eleve["id"]));
    ASSERT_EQ(carte.pages, 1);
    EXPECT_EQ(carte.taille.toSize(), QSize(243, 153));
    const QImage& image = carte.premiere;
    // The picture is 856 pixels wide for 85.6 mm, so 10 pixels to the millimetre: the sample sits
    // about 845 pixels across, near the right edge, and 5 mm down, inside the band.
    const QColor bande =
        image.pixelColor(static_cast<int>(image.width() * 84.5 / 85.6), static_cast<int>(image.height() * 5.0 / 54));
    // QColor::name() writes lower-case hexadecimal, so the expected value must be lower case too.
    EXPECT_EQ(bande.name(), QStringLiteral("#405c72"));
}

TEST_F(ImprimesDemo, la_visionneuse_sur_le_bulletin_d_un_eleve) {
    const Json b = de("bulletins").front();
    const Json eleve = par_id("eleves", b["eleve"]);
    QWidget parent;
    parent.resize(1366, 768);
    const QString phrase =
        document::ouvrir(&parent, client.get(), dossier.chemin(), ch("/eleves/", eleve["id"], "/bulletin/"),
                         QStringLiteral("Bulletin · ") + t(eleve, "nom_complet"), QStringLiteral("127.0.0.1|demo"));
    // An empty sentence means the viewer opened; otherwise the assertion prints what it returned.
    ASSERT_EQ(phrase, QString());
    // The viewer is not returned by ouvrir, so it is looked up among the parent's children.
    const auto pages = parent.findChildren<document::ApercuPdf*>();
    ASSERT_EQ(pages.size(), 1);
    document::ApercuPdf* apercu = pages.front();
    EXPECT_EQ(apercu->pages(), 1);
    apercu->resize(1000, 760);
    apercu->show();
    soutien::attendre([&] { return apercu->isVisible(); }, 5000);
    // Keeps the event loop running a little longer, so that pending painting is done before the
    // picture is taken.
    QTest::qWait(300);
    const QString demande = qEnvironmentVariable("MIREVO_CAPTURE_BULLETIN");
    // An ordinary run grabs the widget and saves into the temporary folder; only a run with the
    // variable set writes to the path it names.
    const QImage image = demande.isEmpty() ? apercu->grab().toImage() : soutien::image_au_theme_du_poste(*apercu);
    ASSERT_FALSE(image.isNull());
    const QString fichier = demande.isEmpty() ? dossier.fichier(QStringLiteral("bulletin.png")) : demande;
    EXPECT_TRUE(image.save(fichier, "PNG")) << fichier.toStdString();
}
