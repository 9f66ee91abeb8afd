// CTest label: fond
// The thumbnail cache: the shape of a thumbnail, where the files lie, one downloader per cache
// fetching in order, what is kept on disk, the offline case (one attempt, nothing written), two
// caches writing the same file, a disk that refuses, and a stop in the middle of a list.
#include "ui/kit/vignettes.h"
#include "soutien/acces/kit.h"
#include "soutien/fond.h"
#include "soutien/serveur_brut.h"
#include "soutien/serveur_local.h"
#include "soutien/soutien.h"
#include "stockage/config.h"
#include "ui/kit/fils.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

using api::client::ClientApi;
using soutien::DossierTemporaire;
using vignettes::Vignettes;

QByteArray png(const QImage& image) {
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "PNG");
    return octets;
}

QByteArray png_uni(int largeur, int hauteur, QColor couleur) {
    QImage image(largeur, hauteur, QImage::Format_ARGB32);
    image.fill(couleur);
    return png(image);
}

// Every entry of a folder (hidden ones included), sorted.
QStringList contenu(const QString& dossier) {
    QStringList noms = QDir(dossier).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    noms.sort();
    return noms;
}

// Waits for the cache's downloader to be gone (finished, released and deleted).
bool fil_termine(Vignettes& cache) {
    return fond::attendre_que([&] { return essai::acces(cache)._fil().isNull(); });
}

// The addresses a downloader reports, in order, with their outcome.
struct Journal {
    QStringList adresses;
    QList<bool> issues;
    QStringList pretes;
};

void suivre(Vignettes& cache, Journal& journal) {
    QObject::connect(&cache, &Vignettes::prete, &cache,
                     [&journal](const QString& adresse, const QPixmap&) { journal.pretes << adresse; });
    if (!essai::acces(cache)._fil()) return;
    QObject::connect(essai::acces(cache)._fil().data(), &vignettes::Telechargement::recue, &cache,
                     [&journal](const QString& adresse, bool ok) {
                         journal.adresses << adresse;
                         journal.issues << ok;
                     });
}

TEST(Vignettes, RondeGardeLeCarreDuMilieuAuxCoinsArrondisTransparents) {
    // 100 × 50: red, then green in the middle half, then blue. The 52 × 26 scaling is cut at
    // x = 13, which keeps the green half only.
    QImage bandes(100, 50, QImage::Format_ARGB32);
    bandes.fill(Qt::green);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 25; ++x) {
            bandes.setPixelColor(x, y, Qt::red);
            bandes.setPixelColor(99 - x, y, Qt::blue);
        }
    const QImage r = vignettes::ronde(QPixmap::fromImage(bandes)).toImage();
    ASSERT_EQ(r.size(), QSize(26, 26));
    for (const QPoint p : {QPoint(13, 13), QPoint(2, 13), QPoint(23, 13), QPoint(13, 1)}) {
        const QColor c = r.pixelColor(p);
        EXPECT_GT(c.green(), 200) << p.x() << "," << p.y();
        EXPECT_LT(c.red(), 40) << p.x();
        EXPECT_LT(c.blue(), 40) << p.x();
    }
    for (const QPoint p : {QPoint(0, 0), QPoint(25, 0), QPoint(0, 25), QPoint(25, 25)})
        EXPECT_EQ(r.pixelColor(p).alpha(), 0) << p.x() << "," << p.y();

    // A small image is enlarged; at 64 the corner radius is 19.2 pixels.
    const QPixmap petite = QPixmap::fromImage(QImage::fromData(png_uni(10, 10, Qt::red)));
    EXPECT_EQ(vignettes::ronde(petite).size(), QSize(26, 26));
    const QImage grande = vignettes::ronde(petite, 64).toImage();
    ASSERT_EQ(grande.size(), QSize(64, 64));
    EXPECT_EQ(grande.pixelColor(3, 3).alpha(), 0);  // outside the 19.2 arc
    EXPECT_EQ(grande.pixelColor(32, 32).alpha(), 255);
    EXPECT_EQ(grande.pixelColor(32, 0).alpha(), 255);  // an edge away from the corners
}

TEST(Vignettes, UnDossierParCompteEtUnFichierParEmpreinteDAdresse) {
    DossierTemporaire dossier;
    ClientApi client(QStringLiteral("http://127.0.0.1:9/api/v1"));
    const QString adresse = QStringLiteral("http://127.0.0.1:9/media/eleves/1.jpg");
    const QString sha1 =
        QString::fromLatin1(QCryptographicHash::hash(adresse.toUtf8(), QCryptographicHash::Sha1).toHex());
    ASSERT_EQ(sha1.size(), 40);
    EXPECT_EQ(vignettes::empreinte(adresse), sha1);

    Vignettes du_compte(&client, dossier.chemin(), nullptr, QStringLiteral("https://ecole.example|ana"));
    const QString empreinte_compte = config::empreinte_du_compte(QStringLiteral("https://ecole.example|ana"));
    ASSERT_EQ(empreinte_compte.size(), 24);
    EXPECT_EQ(du_compte.chemin(adresse),
              dossier.chemin() + QStringLiteral("/images/") + empreinte_compte + QLatin1Char('/') + sha1 + ".img");
    Vignettes sans_compte(&client, dossier.chemin());
    EXPECT_EQ(sans_compte.chemin(adresse), dossier.chemin() + QStringLiteral("/images/") + sha1 + ".img");
    // A relative and an absolute form are two files.
    EXPECT_NE(sans_compte.chemin(QStringLiteral("/media/eleves/1.jpg")), sans_compte.chemin(adresse));

    // Nothing on disk, nothing asked: no value, no thread.
    EXPECT_FALSE(du_compte.vignette(adresse).has_value());
    du_compte.demander({});
    du_compte.demander({QString(), QString()});
    EXPECT_TRUE(essai::acces(du_compte)._fil().isNull());
    EXPECT_TRUE(contenu(dossier.chemin()).isEmpty());
}

TEST(Vignettes, UnFilRecupereChaqueAdresseUneFoisDansLOrdreEtLaGardeSurDisque) {
    soutien::ServeurLocal serveur;
    const QByteArray a = png_uni(100, 50, Qt::green);
    const QByteArray b = png_uni(40, 40, Qt::blue);
    fond::Porte porte;  // holds the first answer until the test listens
    serveur.serveur.Get("/a.png", [&](const httplib::Request&, httplib::Response& r) {
        porte.passer();
        r.set_content(a.toStdString(), "image/png");
    });
    serveur.serveur.Get(
        "/b.png", [&](const httplib::Request&, httplib::Response& r) { r.set_content(b.toStdString(), "image/png"); });
    serveur.serveur.Get("/page.png", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("<html>Erreur</html>", "text/html");
    });
    serveur.serveur.Get("/grande.png", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(std::string(6 * 1024 * 1024, 'x'), "image/png");
    });
    serveur.serveur.Get("/absente.png", [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
    serveur.demarrer();
    const QString racine = serveur.adresse();
    auto u = [&](const char* chemin) { return racine + QLatin1String(chemin); };

    DossierTemporaire dossier;
    ClientApi client(serveur.racine());
    Vignettes cache(&client, dossier.chemin(), nullptr, QStringLiteral("ecole|ana"));
    cache.demander({u("/a.png"), u("/a.png"), u("/absente.png"), u("/b.png"), u("/a.png"), QString(), u("/grande.png"),
                    u("/page.png")});
    EXPECT_EQ(essai::acces(cache)._en_attente(),
              QStringList({u("/a.png"), u("/absente.png"), u("/b.png"), u("/grande.png"), u("/page.png")}));
    Journal journal;
    suivre(cache, journal);
    porte.ouvrir();
    ASSERT_TRUE(fil_termine(cache));
    ASSERT_TRUE(fond::attendre_que([&] { return essai::acces(cache)._en_attente().isEmpty(); }));

    // One request each, in the order of first occurrence; a refusal in the middle stops nothing.
    std::vector<std::string> chemins;
    for (const auto& r : serveur.recues()) chemins.push_back(r.chemin);
    EXPECT_EQ(chemins, (std::vector<std::string>{"/a.png", "/absente.png", "/b.png", "/grande.png", "/page.png"}));
    EXPECT_EQ(journal.adresses,
              QStringList({u("/a.png"), u("/absente.png"), u("/b.png"), u("/grande.png"), u("/page.png")}));
    EXPECT_EQ(journal.issues, QList<bool>({true, false, true, false, true}));
    EXPECT_EQ(journal.pretes, QStringList({u("/a.png"), u("/b.png")}));

    // Kept whole, user-only, with no temporary file left; the page that is not an image stays.
    const QString images = QFileInfo(cache.chemin(u("/a.png"))).absolutePath();
    EXPECT_EQ(soutien::mode(images), 0700);
    QStringList attendus = {QFileInfo(cache.chemin(u("/a.png"))).fileName(),
                            QFileInfo(cache.chemin(u("/b.png"))).fileName(),
                            QFileInfo(cache.chemin(u("/page.png"))).fileName()};
    attendus.sort();
    EXPECT_EQ(contenu(images), attendus);
    for (const char* c : {"/a.png", "/b.png", "/page.png"}) EXPECT_EQ(soutien::mode(cache.chemin(u(c))), 0600) << c;
    QFile fichier(cache.chemin(u("/a.png")));
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    EXPECT_EQ(fichier.readAll(), a);
    ASSERT_TRUE(cache.vignette(u("/a.png")).has_value());
    EXPECT_EQ(cache.vignette(u("/a.png"))->size(), QSize(26, 26));
    EXPECT_FALSE(cache.vignette(u("/page.png")).has_value());

    // What is on disk is never asked again (the page included); what failed is.
    serveur.oublier();
    cache.demander({u("/a.png"), u("/b.png"), u("/page.png")});
    EXPECT_TRUE(essai::acces(cache)._fil().isNull());
    cache.demander({u("/absente.png"), u("/a.png")});
    ASSERT_TRUE(fil_termine(cache));
    ASSERT_EQ(serveur.recues().size(), 1U);
    EXPECT_EQ(serveur.recues()[0].chemin, "/absente.png");
}

TEST(Vignettes, SansReseauUneSeuleTentativePourToutesEtRienNEstEcrit) {
    // A server that accepts and closes without a word: no answer at all.
    fond::Porte porte;
    soutien::ServeurBrut muet([&](soutien::ServeurBrut&, int, const QByteArray&) { porte.passer(); });
    const QString racine = QString::fromLatin1(muet.adresse());
    DossierTemporaire dossier;
    ClientApi client(racine + QStringLiteral("/api/v1"));
    Vignettes cache(&client, dossier.chemin(), nullptr, QStringLiteral("ecole|ana"));
    QStringList cinq;
    for (int i = 1; i <= 5; ++i)
        cinq << racine + QStringLiteral("/media/") + QString::number(i) + QStringLiteral(".jpg");

    for (int tour = 1; tour <= 2; ++tour) {
        porte.fermer();
        cache.demander(cinq);
        Journal journal;
        suivre(cache, journal);
        porte.ouvrir();
        ASSERT_TRUE(fil_termine(cache));
        ASSERT_TRUE(fond::attendre_que([&] { return journal.adresses.size() == 5; }));
        EXPECT_EQ(journal.adresses, cinq);
        EXPECT_EQ(journal.issues, QList<bool>(5, false));
        EXPECT_TRUE(journal.pretes.isEmpty());
        EXPECT_TRUE(essai::acces(cache)._en_attente().isEmpty());
        // One connection attempt for the five, each round: they are asked again, not remembered.
        EXPECT_EQ(muet.connexions(), tour);
        EXPECT_TRUE(contenu(dossier.chemin()).isEmpty()) << contenu(dossier.chemin()).join(u',').toStdString();
    }
}

TEST(Vignettes, DeuxCachesDuMemeCompteEcriventLeMemeFichierSansLeDechirer) {
    // A large image, both requests held until both have arrived, then answered together.
    QImage bruit(700, 700, QImage::Format_RGB32);
    QRandomGenerator hasard(7);
    for (int y = 0; y < bruit.height(); ++y)
        for (int x = 0; x < bruit.width(); ++x) bruit.setPixel(x, y, hasard.generate());
    const QByteArray octets = png(bruit);
    ASSERT_GT(octets.size(), 1000000);
    fond::Porte porte;
    soutien::ServeurLocal serveur;
    serveur.serveur.Get("/grande.png", [&](const httplib::Request&, httplib::Response& r) {
        porte.passer();
        r.set_content(octets.toStdString(), "image/png");
    });
    serveur.demarrer();
    const QString adresse = serveur.adresse() + QStringLiteral("/grande.png");

    DossierTemporaire dossier;
    ClientApi client(serveur.racine());
    Vignettes liste(&client, dossier.chemin(), nullptr, QStringLiteral("ecole|ana"));
    Vignettes fiche(&client, dossier.chemin(), nullptr, QStringLiteral("ecole|ana"));
    int pretes = 0;
    for (Vignettes* cache : {&liste, &fiche})
        QObject::connect(cache, &Vignettes::prete, cache, [&](const QString&, const QPixmap& p) {
            EXPECT_EQ(p.size(), QSize(26, 26));
            ++pretes;
        });
    liste.demander({adresse});
    fiche.demander({adresse});
    ASSERT_TRUE(porte.attendre_arrivees(2));
    porte.ouvrir();
    ASSERT_TRUE(fil_termine(liste));
    ASSERT_TRUE(fil_termine(fiche));
    ASSERT_TRUE(fond::attendre_que([&] { return pretes == 2; }));

    const QString cible = liste.chemin(adresse);
    EXPECT_EQ(contenu(QFileInfo(cible).absolutePath()), QStringList({QFileInfo(cible).fileName()}));
    QFile fichier(cible);
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    EXPECT_TRUE(fichier.readAll() == octets);
    EXPECT_EQ(soutien::mode(cible), 0600);
}

TEST(Vignettes, UnDisqueQuiRefuseEstUnEchecDitEtLeFilFinitSansArreterLeProgramme) {
    soutien::ServeurLocal serveur;
    const QByteArray a = png_uni(30, 30, Qt::green);
    fond::Porte porte;
    serveur.serveur.Get(R"(/(\w+)\.png)", [&](const httplib::Request&, httplib::Response& r) {
        porte.passer();
        r.set_content(a.toStdString(), "image/png");
    });
    serveur.demarrer();
    DossierTemporaire dossier;
    // "images" is a plain file: the cache folder cannot be made.
    dossier.ecrire(QStringLiteral("images"), "pas un dossier");
    ClientApi client(serveur.racine());
    Vignettes cache(&client, dossier.chemin(), nullptr, QStringLiteral("ecole|ana"));
    const QStringList trois = {serveur.adresse() + "/a.png", serveur.adresse() + "/b.png",
                               serveur.adresse() + "/c.png"};
    cache.demander(trois);
    Journal journal;
    suivre(cache, journal);
    porte.ouvrir();
    ASSERT_TRUE(fil_termine(cache));
    ASSERT_TRUE(fond::attendre_que([&] { return journal.adresses.size() == 3; }));
    EXPECT_EQ(journal.adresses, trois);
    EXPECT_EQ(journal.issues, QList<bool>(3, false));
    EXPECT_TRUE(journal.pretes.isEmpty());
    // Nothing stays pending: the next request tries again.
    EXPECT_TRUE(essai::acces(cache)._en_attente().isEmpty());
    EXPECT_EQ(serveur.recues().size(), 1U);
    EXPECT_EQ(dossier.lire(QStringLiteral("images")), QByteArray("pas un dossier"));
}

TEST(Vignettes, UneDemandeDePlusRejointLeFilEtUnArretFinitLAdresseEnCoursSeulement) {
    fond::Porte premiere;
    fond::Porte seconde;
    soutien::ServeurLocal serveur;
    const QByteArray a = png_uni(30, 30, Qt::green);
    serveur.serveur.Get(R"(/(\w+)\.png)", [&](const httplib::Request& requete, httplib::Response& r) {
        if (requete.path == "/lente.png") premiere.passer();
        if (requete.path == "/x.png") seconde.passer();
        r.set_content(a.toStdString(), "image/png");
    });
    serveur.demarrer();
    auto u = [&](const char* chemin) { return serveur.adresse() + QLatin1String(chemin); };
    DossierTemporaire dossier;
    ClientApi client(serveur.racine());
    Vignettes cache(&client, dossier.chemin(), nullptr, QStringLiteral("ecole|ana"));

    // While the downloader holds its first address, more join its list: one thread for all.
    cache.demander({u("/lente.png")});
    ASSERT_TRUE(premiere.attendre_arrivees(1));
    const QPointer<vignettes::Telechargement> fil = essai::acces(cache)._fil();
    cache.demander({u("/b.png"), u("/c.png"), u("/lente.png")});
    EXPECT_EQ(essai::acces(cache)._fil(), fil);
    EXPECT_EQ(essai::acces(cache)._en_attente(), QStringList({u("/lente.png"), u("/b.png"), u("/c.png")}));
    premiere.ouvrir();
    ASSERT_TRUE(fil_termine(cache));
    ASSERT_TRUE(fond::attendre_que([&] { return essai::acces(cache)._en_attente().isEmpty(); }));
    std::vector<std::string> chemins;
    for (const auto& r : serveur.recues()) chemins.push_back(r.chemin);
    EXPECT_EQ(chemins, (std::vector<std::string>{"/lente.png", "/b.png", "/c.png"}));

    // A stop asked during a download: that address is finished and reported, the rest is not
    // fetched, and the wait of the registry ends with the thread.
    serveur.oublier();
    cache.demander({u("/x.png"), u("/y.png"), u("/z.png")});
    Journal journal;
    suivre(cache, journal);
    ASSERT_TRUE(seconde.attendre_arrivees(1));
    essai::acces(cache)._fil()->requestInterruption();
    seconde.ouvrir();
    fils::arreter_tous();
    ASSERT_TRUE(fil_termine(cache));
    ASSERT_TRUE(fond::attendre_que([&] { return journal.pretes.size() == 1; }));
    EXPECT_EQ(journal.pretes, QStringList({u("/x.png")}));
    EXPECT_EQ(serveur.recues().size(), 1U);
    EXPECT_EQ(essai::acces(cache)._en_attente(), QStringList({u("/y.png"), u("/z.png")}));
}

}  // namespace
