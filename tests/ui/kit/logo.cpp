// CTest label: kit_cadre
// The logo label, the school-logo download against small local servers, and the tinted icons.
#include "ui/kit/logo.h"
#include "api/client.h"
#include "api/instance.h"
#include "soutien/serveur_brut.h"
#include "soutien/serveur_local.h"
#include "soutien/soutien.h"
#include "soutien/theme_pose.h"
#include "ui/kit/occupation.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <zlib.h>

#include <memory>

namespace {

// Builds small images in memory, serves them from servers on this machine and checks the pixmap or
// label that the logo functions make of them. The Ecole fixture covers ordinary replies and
// redirects over a routed HTTP server; the tests that need a compressed body, a silence or a
// cut-off body write raw bytes through ServeurBrut instead. Tests that download first install
// occupation::attendre as the client's waiting function, which is shared state, and clear it when
// they end. The remaining tests use no server: they render drawings from disk and tinted icons,
// then look at sizes and pixels.
std::string png(int largeur, int hauteur) {
    QImage image(largeur, hauteur, QImage::Format_ARGB32);
    // A single opaque colour, so that a pixel of the scaled logo can be compared exactly later on.
    image.fill(QColor(200, 30, 30));
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file extension from which Qt could deduce it.
    image.save(&tampon, "PNG");
    return octets.toStdString();
}

// A real image followed by zeros up to `taille` bytes: it decodes whatever its length, so only
// the cap can refuse it.
std::string png_rempli(qint64 taille) {
    std::string octets = png(40, 20);
    // resize() pads only when the size asked for exceeds that of the encoded image; a smaller one
    // would cut the PNG short.
    octets.resize(static_cast<size_t>(taille), '\0');
    return octets;
}

// Three times as wide as it is high, hence the width of 216 expected at height 72.
const char* const SVG = R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="100" viewBox="0 0 300 100">)"
                        R"(<rect x="0" y="0" width="300" height="100" fill="#1F8F74"/></svg>)";

// Compresses in one pass. The input length must fit in zlib's uInt, and the return codes are not
// read, so this suits only the small, known inputs of these tests.
QByteArray gzip(const QByteArray& donnees) {
    z_stream z{};
    // Adding 16 to the 15 window bits makes zlib write a gzip header and trailer instead of its
    // own, which is what "Content-Encoding: gzip" announces.
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream. It gives the worst-case size, so the single
    // Z_FINISH call below has room for the whole output.
    QByteArray sortie(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(donnees.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(donnees.constData()));
    z.avail_in = static_cast<uInt>(donnees.size());
    z.next_out = reinterpret_cast<Bytef*>(sortie.data());
    z.avail_out = static_cast<uInt>(sortie.size());
    deflate(&z, Z_FINISH);
    // Cuts the worst-case buffer down to the bytes really written; total_out is read before
    // deflateEnd releases the stream.
    sortie.resize(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    return sortie;
}

// The school's server: a logo, its faults and its redirects.
class Ecole : public ::testing::Test {
protected:
    // Installs the waiting function, registers the routes, then starts the server last so that no
    // request can meet a half-filled table.
    void SetUp() override {
        api::client::poser_l_attente(occupation::attendre);
        auto& s = serveur.serveur;
        s.Get("/logo.png",
              [](const httplib::Request&, httplib::Response& r) { r.set_content(png(40, 20), "image/png"); });
        s.Get("/logo.svg", [](const httplib::Request&, httplib::Response& r) { r.set_content(SVG, "image/svg+xml"); });
        s.Get("/page.html", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("<!doctype html><html><body>Bienvenue</body></html>", "text/html");
        });
        s.Get("/vide.png", [](const httplib::Request&, httplib::Response& r) { r.set_content("", "image/png"); });
        // One byte over the cap, with the length known in advance and so announced in the reply's
        // header.
        s.Get("/annonce.png", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(png_rempli(api::client::PLAFOND_IMAGE + 1), "image/png");
        });
        s.Get("/juste.png", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(png_rempli(api::client::PLAFOND_IMAGE), "image/png");
        });
        // Too long as well, but sent in chunks, so no length is announced and the excess can be
        // noticed only while reading. The first chunk is a valid image; blocks of 65,536 zeros
        // follow until the offset passes the cap.
        s.Get("/flot.png", [](const httplib::Request&, httplib::Response& r) {
            r.set_chunked_content_provider("image/png", [](size_t envoye, httplib::DataSink& puits) {
                if (envoye > static_cast<size_t>(api::client::PLAFOND_IMAGE)) {
                    puits.done();
                    return true;
                }
                const std::string morceau = envoye == 0 ? png(40, 20) : std::string(65536, '\0');
                return puits.write(morceau.data(), morceau.size());
            });
        });
        // Counts down by redirects: /r/2 leads to /r/1, /r/0, then /logo.png, which makes three.
        // /r/n therefore costs n + 1 redirects.
        s.Get(R"(/r/(\d+))", [this](const httplib::Request& q, httplib::Response& r) {
            const int n = std::stoi(q.matches[1]);
            r.set_redirect(n == 0 ? "/logo.png" : "/r/" + std::to_string(n - 1), 302);
        });
        s.Get("/vers-fichier",
              [](const httplib::Request&, httplib::Response& r) { r.set_redirect("file:///etc/hostname", 302); });
        serveur.demarrer();
    }
    // The waiting function outlives the fixture, so it is cleared here rather than left to the
    // next test.
    void TearDown() override { api::client::poser_l_attente({}); }

    QString adresse(const QString& chemin) const { return serveur.adresse() + chemin; }
    static api::instance::Marque marque(const QString& logo, const QString& nom = QStringLiteral("Lycée Horizon")) {
        api::instance::Marque m;
        m.logo = logo;
        m.nom = nom;
        return m;
    }
    // Whether the label shows the product's logotype at the default height.
    static bool logotype_du_produit(const QLabel* etiquette) {
        // Compares the pixels with a fresh rendering of the product's drawing, so a fallback of
        // another height or variant would not pass.
        const QPixmap attendu = logo::depuis_svg(logo::fichier_du_produit(true), logo::HAUTEUR);
        return !etiquette->pixmap().isNull() && etiquette->pixmap().toImage() == attendu.toImage();
    }

    // GoogleTest builds a new fixture for each test, so recues() starts empty and the counts of
    // requests are exact.
    soutien::ServeurLocal serveur;
};

TEST_F(Ecole, le_logo_de_l_ecole_est_telecharge_sans_jeton_et_mis_a_la_hauteur) {
    std::unique_ptr<QLabel> etiquette(logo::logo(marque(adresse(QStringLiteral("/logo.png")))));
    const QPixmap image = etiquette->pixmap();
    ASSERT_FALSE(image.isNull());
    // The 40 × 20 image is enlarged 3.6 times to reach height 72, which gives 144 × 72.
    EXPECT_EQ(image.size(), QSize(144, 72));
    // A point near the centre, far from the edges, where smoothing cannot have altered the plain
    // colour.
    EXPECT_EQ(image.toImage().pixelColor(70, 36), QColor(200, 30, 30));
    EXPECT_EQ(etiquette->accessibleName(), QStringLiteral("Lycée Horizon"));
    EXPECT_EQ(etiquette->alignment(), Qt::AlignCenter);
    const auto recues = serveur.recues();
    // Counted before the other logos of this test are fetched, since each of them adds its own
    // request.
    ASSERT_EQ(recues.size(), 1u);
    EXPECT_FALSE(recues[0].a_entete("Authorization"));
    EXPECT_FALSE(recues[0].a_entete("X-Client"));
    EXPECT_FALSE(recues[0].a_entete("X-Client-Version"));

    // An SVG logo is decoded from its content, then scaled.
    std::unique_ptr<QLabel> svg(logo::logo(marque(adresse(QStringLiteral("/logo.svg")))));
    EXPECT_EQ(svg->pixmap().size(), QSize(216, 72));
    // A scheme in capitals is fetched as well.
    std::unique_ptr<QLabel> capitales(logo::logo(
        marque(QStringLiteral("HTTP://127.0.0.1:") + QString::number(serveur.port()) + QStringLiteral("/logo.png"))));
    EXPECT_EQ(capitales->pixmap().size(), QSize(144, 72));
}

TEST_F(Ecole, toute_reponse_qui_n_est_pas_une_image_donne_le_logotype_du_produit) {
    // Each path fails for its own reason: no such route, a web page, an empty body, a length over
    // the cap that is announced, one that is not, twenty-one redirects, and a redirect that leaves
    // HTTP for a local file.
    for (const QString& chemin :
         {QStringLiteral("/absent.png"), QStringLiteral("/page.html"), QStringLiteral("/vide.png"),
          QStringLiteral("/annonce.png"), QStringLiteral("/flot.png"), QStringLiteral("/r/20"),
          QStringLiteral("/vers-fichier")}) {
        SCOPED_TRACE(chemin.toStdString());
        std::unique_ptr<QLabel> etiquette(logo::logo(marque(adresse(chemin))));
        EXPECT_TRUE(logotype_du_produit(etiquette.get()));
        // The fallback changes the picture only: the accessible name is still the school's.
        EXPECT_EQ(etiquette->accessibleName(), QStringLiteral("Lycée Horizon"));
        EXPECT_TRUE(etiquette->text().isEmpty());
    }
    // Exactly at the cap is still an image.
    std::unique_ptr<QLabel> juste(logo::logo(marque(adresse(QStringLiteral("/juste.png")))));
    EXPECT_EQ(juste->pixmap().size(), QSize(144, 72));
    // Twenty redirects are followed (/r/19 to /r/0, then the logo); a twenty-first is one too many.
    std::unique_ptr<QLabel> vingt(logo::logo(marque(adresse(QStringLiteral("/r/19")))));
    EXPECT_EQ(vingt->pixmap().size(), QSize(144, 72));
}

TEST_F(Ecole, une_adresse_qui_n_est_pas_http_ne_fait_aucune_requete) {
    // The loop variable hides the fixture's adresse(), so these strings reach the label exactly as
    // written, without the server's address in front.
    for (const QString& adresse : {QString(), QStringLiteral("/logo.png"), QStringLiteral("ftp://127.0.0.1/logo.png"),
                                   QStringLiteral("file:///etc/hostname"), QStringLiteral("logo.png")}) {
        SCOPED_TRACE(adresse.toStdString());
        std::unique_ptr<QLabel> etiquette(logo::logo(marque(adresse)));
        EXPECT_TRUE(logotype_du_produit(etiquette.get()));
    }
    // The fallback picture alone would not prove that nothing was sent; the server's empty list
    // does.
    EXPECT_TRUE(serveur.recues().empty());
    // With no school at all, the accessible name is the product's as well as the drawing.
    std::unique_ptr<QLabel> sans(logo::logo());
    EXPECT_TRUE(logotype_du_produit(sans.get()));
    EXPECT_EQ(sans->accessibleName(), QStringLiteral("Mirevo Ostrane"));
}

TEST(Logo, une_reponse_qui_se_decompresse_au_dela_du_plafond_est_refusee) {
    api::client::poser_l_attente(occupation::attendre);
    // Once decompressed, 4,096 bytes over the cap. The image at its head is valid, so only the
    // length can have it refused.
    const QByteArray bombe = gzip(QByteArray::fromStdString(png_rempli(api::client::PLAFOND_IMAGE + 4096)));
    const QByteArray sage = gzip(QByteArray::fromStdString(png_rempli(1048576)));
    // Checks the premise: the long run of zeros shrinks to under 64 KiB, so the refusal must come
    // from the decompressed size and not from the bytes received.
    ASSERT_LT(bombe.size(), 65536);
    soutien::ServeurBrut serveur([bombe, sage](soutien::ServeurBrut&, int fd, const QByteArray& requete) {
        // Any path other than /bombe receives the moderate body, which shows that compression by
        // itself is accepted.
        const QByteArray& corps = requete.startsWith("GET /bombe") ? bombe : sage;
        soutien::ServeurBrut::ecrire(fd, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Encoding: gzip\r\n"
                                         "Connection: close\r\nContent-Length: " +
                                             QByteArray::number(corps.size()) + "\r\n\r\n" + corps);
    });
    const QString racine = QString::fromLatin1(serveur.adresse());
    EXPECT_TRUE(logo::depuis_le_reseau(racine + QStringLiteral("/bombe.png"), 72).isNull());
    EXPECT_EQ(logo::depuis_le_reseau(racine + QStringLiteral("/sage.png"), 72).size(), QSize(144, 72));
    api::client::poser_l_attente({});
}

TEST(Logo, un_serveur_muet_rend_la_main_apres_le_delai) {
    api::client::poser_l_attente(occupation::attendre);
    // Takes the request and then holds the connection without a byte of reply until the server is
    // stopped.
    soutien::ServeurBrut muet([](soutien::ServeurBrut& s, int, const QByteArray&) { s.attendre_arret(); });
    api::instance::Marque m;
    m.logo = QString::fromLatin1(muet.adresse()) + QStringLiteral("/logo.png");
    QElapsedTimer montre;
    montre.start();
    std::unique_ptr<QLabel> etiquette(logo::logo(m));
    // Read before the checks, so that their own time is not counted.
    const qint64 ecoule = montre.elapsed();
    EXPECT_FALSE(etiquette->pixmap().isNull());  // the product's logotype
    // The lower bound proves that the delay was really waited for, and not cut short by a refused
    // connection; the upper one leaves a slow machine some margin.
    EXPECT_GE(ecoule, 1950);
    EXPECT_LT(ecoule, 3000);

    // A pause in the middle of the body ends it too (here with a shorter delay).
    soutien::ServeurBrut hesitant([](soutien::ServeurBrut& s, int fd, const QByteArray&) {
        // Announces 1,000 bytes and sends four, so the client has a reply under way when the
        // silence begins.
        soutien::ServeurBrut::ecrire(fd, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 1000\r\n\r\n"
                                         "\x89PNG");
        s.attendre_arret();
    });
    // Starts again from zero, leaving the first server's wait out of the second measurement.
    montre.restart();
    EXPECT_TRUE(logo::depuis_le_reseau(QString::fromLatin1(hesitant.adresse()) + QStringLiteral("/logo.png"), 72, 0.5)
                    .isNull());
    // The last argument above is a delay in seconds: 0.5 gives about 500 ms, checked between 450
    // and 1,500.
    EXPECT_GE(montre.elapsed(), 450);
    EXPECT_LT(montre.elapsed(), 1500);
    api::client::poser_l_attente({});
}

TEST(Logo, sans_image_le_nom_s_ecrit_comme_un_titre) {
    api::instance::Marque m;
    m.nom = QStringLiteral("Lycée <b>Horizon</b>");
    // At height 0 no drawing can be made: the name is the logo.
    std::unique_ptr<QLabel> nomme(logo::logo(m, true, 0));
    EXPECT_EQ(nomme->text(), QStringLiteral("Lycée <b>Horizon</b>"));
    // By default a QLabel would take the name's tags for rich text and show the word in bold;
    // plain text shows them as typed.
    EXPECT_EQ(nomme->textFormat(), Qt::PlainText);
    EXPECT_EQ(nomme->objectName(), QStringLiteral("TitrePage"));
    EXPECT_EQ(nomme->accessibleName(), m.nom);
    std::unique_ptr<QLabel> produit(logo::logo(std::nullopt, false, 0));
    EXPECT_EQ(produit->text(), QStringLiteral("Mirevo Ostrane"));
    EXPECT_EQ(produit->accessibleName(), QStringLiteral("Mirevo Ostrane"));
}

TEST(Logo, les_dessins_se_rendent_a_la_hauteur_demandee) {
    soutien::DossierTemporaire dossier;
    dossier.ecrire(QStringLiteral("large.svg"), SVG);
    // An unfinished tag: a file that exists but cannot be parsed must give a null pixmap, just as
    // a missing one does.
    dossier.ecrire(QStringLiteral("casse.svg"), "<svg");
    const QPixmap large = logo::depuis_svg(dossier.fichier(QStringLiteral("large.svg")), 72);
    EXPECT_EQ(large.size(), QSize(216, 72));
    EXPECT_EQ(large.devicePixelRatio(), 1.0);
    EXPECT_TRUE(logo::depuis_svg(dossier.fichier(QStringLiteral("casse.svg")), 72).isNull());
    EXPECT_TRUE(logo::depuis_svg(dossier.fichier(QStringLiteral("absent.svg")), 72).isNull());

    // Only the end of the path is compared, so the folder holding the drawings may differ from one
    // machine to another.
    EXPECT_TRUE(logo::fichier_du_produit(true).endsWith(QStringLiteral("/mirevo-logo-dark-ui.svg")));
    EXPECT_TRUE(logo::fichier_du_produit(false).endsWith(QStringLiteral("/mirevo-logo.svg")));
    for (const bool sombre : {true, false}) {
        const QPixmap produit = logo::depuis_svg(logo::fichier_du_produit(sombre), logo::HAUTEUR);
        ASSERT_FALSE(produit.isNull());
        EXPECT_EQ(produit.height(), 72);
        EXPECT_GT(produit.width(), 72);  // the sign, the name and the baseline in one drawing
    }
}

TEST(Icones, un_glyphe_teint_garde_sa_forme_et_ses_bords_adoucis) {
    const QPixmap maison = logo::icone(QStringLiteral("house"), QStringLiteral("#FF0000"));
    ASSERT_FALSE(maison.isNull());
    EXPECT_EQ(maison.size(), QSize(18, 18));
    // ARGB32 holds colours that are not multiplied by their opacity. In a premultiplied format, a
    // pure red at half opacity would read about 128 and the check on 255 would fail on every
    // softened edge.
    const QImage image = maison.toImage().convertToFormat(QImage::Format_ARGB32);
    int pleins = 0;
    int partiels = 0;
    int vides = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // A fully transparent pixel has no meaningful colour, so it is counted and left out of
            // the colour checks.
            if (qAlpha(p) == 0) {
                ++vides;
                continue;
            }
            EXPECT_EQ(qRed(p), 255);
            EXPECT_EQ(qGreen(p), 0);
            (qAlpha(p) == 255 ? pleins : partiels) += 1;
        }
    }
    // All three kinds must be present: solid strokes, softened edges and an empty background. A
    // plain red square would have only the first.
    EXPECT_GT(pleins, 0);
    EXPECT_GT(partiels, 0);
    EXPECT_GT(vides, 0);

    EXPECT_TRUE(logo::icone(QStringLiteral("pas-d-icone"), QStringLiteral("#FFFFFF")).isNull());
    EXPECT_TRUE(
        logo::icone_rail(QStringLiteral("pas-d-icone"), QStringLiteral("#888888"), QStringLiteral("#FFFFFF")).isNull());
    const QIcon rail = logo::icone_rail(QStringLiteral("house"), QStringLiteral("#888888"), QStringLiteral("#FFFFFF"));
    // The same icon holds both drawings; the On state selects the active one, and the last check
    // proves that the two differ.
    const QImage repos = rail.pixmap(QSize(19, 19), QIcon::Normal, QIcon::Off).toImage();
    const QImage actif = rail.pixmap(QSize(19, 19), QIcon::Normal, QIcon::On).toImage();
    EXPECT_EQ(repos.size(), QSize(19, 19));
    EXPECT_NE(repos, actif);
}

}  // namespace
