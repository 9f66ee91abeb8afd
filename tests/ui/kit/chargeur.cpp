// CTest label: carte_tuiles
// The tile loader against a local server serving tiles made here: the disk before the network,
// the most recent key first, the network found absent, the size cap, redirects, what goes on the
// wire, a stop during a slow tile, and nothing but whole pictures on disk.
#include "api/client.h"
#include "regles/terrain/mercator.h"
#include "soutien/attente.h"
#include "soutien/serveur_brut.h"
#include "soutien/serveur_local.h"
#include "ui/kit/chargeur_tuiles.h"
#include "ui/kit/telechargement.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>

namespace {

using carte::CleTuile;

// Encodes one plain 256 by 256 tile in memory. The buffer writes straight into `octets`, so it has
// to be open before the save. The tests compare encoded bytes, not pixels, so the loss in a JPEG
// does not matter.
QByteArray image(const char* format, QColor couleur) {
    QImage tuile(256, 256, QImage::Format_RGB32);
    tuile.fill(couleur);
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    tuile.save(&tampon, format);
    return octets;
}

// What a loader said, in order: "recue plan/1/0/0 ok" or "hors_ligne".
struct Journal : QObject {
    // Filled by lambdas connected with the journal as their context: they run on the thread it
    // lives on, the test's, so no lock is needed.
    std::vector<std::string> lignes;
};

// Each test gets a new fixture, hence its own server, data folder and journal. A test adds its
// special handlers, calls `demarrer`, builds a loader with `chargeur`, lets `servir` run it to its
// end, then reads the journal, the requests the server received and the files left.
class Chargeur : public ::testing::Test {
protected:
    void SetUp() override {
        png_ = image("PNG", Qt::darkGreen);
        jpg_ = image("JPEG", Qt::darkBlue);
    }
    // Stops the server while the pictures its handlers read through `this` still exist.
    void TearDown() override { serveur_.arreter(); }

    // Serves every tile address with the pictures made here (after the handlers of a test, which
    // come first), then listens.
    void demarrer() {
        // The numbers captured from the address are not read: any tile of this shape gets the same
        // picture. The server takes the first pattern that matches, so a handler registered
        // earlier for one precise address wins over this one.
        serveur_.serveur.Get(R"(/(\d+)/(\d+)/(\d+)\.png)", [this](const httplib::Request&, httplib::Response& r) {
            r.set_content(png_.toStdString(), "image/png");
        });
        serveur_.serveur.Get(
            R"(/wmts/1\.0\.0/s2cloudless_3857/default/g/(\d+)/(\d+)/(\d+)\.jpg)",
            [this](const httplib::Request&, httplib::Response& r) { r.set_content(jpg_.toStdString(), "image/jpeg"); });
        serveur_.demarrer();
    }

    // The same origin is given for all three backgrounds, so one server receives everything. Plan
    // and relief addresses then have the same form, and a test using both needs different
    // coordinates to tell them apart.
    std::vector<carte::Fond> fonds(const QString& origine) const { return carte::fonds({origine, origine, origine}); }
    std::vector<carte::Fond> fonds() const { return fonds(serveur_.adresse()); }

    // A loader on the data folder, connected to `journal`.
    std::unique_ptr<carte::_Chargeur> chargeur(const std::vector<carte::Fond>& table) {
        auto c = std::make_unique<carte::_Chargeur>(dossier_.path(), table);
        // Connected before the loader starts, so no signal is missed. The loader emits from its
        // own thread; with `journal_` as context the calls are queued to the test's thread and
        // show up only once its events are processed.
        QObject::connect(
            c.get(), &carte::_Chargeur::recue, &journal_, [this](const QString& code, int z, int x, int y, bool ok) {
                journal_.lignes.push_back("recue " + code.toStdString() + "/" + std::to_string(z) + "/" +
                                          std::to_string(x) + "/" + std::to_string(y) + (ok ? " ok" : " non"));
            });
        QObject::connect(c.get(), &carte::_Chargeur::hors_ligne, &journal_,
                         [this] { journal_.lignes.push_back("hors_ligne"); });
        return c;
    }
    // Runs the keys through a loader to its end; the signals delivered on this thread.
    void servir(carte::_Chargeur& c, const std::vector<CleTuile>& cles) {
        // Every key is queued before the start, which makes the order of service certain: the last
        // one given is the first one served.
        for (const CleTuile& cle : cles) c.demander(cle);
        c.start();
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_TRUE(soutien::attendre([&] { return c.isFinished(); }, 30000));
        // The thread may end while its last signals still wait in this thread's queue. They are
        // delivered here, so that the journal is complete when `servir` returns.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
    // The path is asked of the program's own function, so the tests follow its layout on disk.
    // `code` must be a known background, because the result of `fond_de` is dereferenced directly.
    QString fichier(const char* code, int z, int x, int y) const {
        return carte::chemin_tuile(dossier_.path(), *carte::fond_de(QLatin1String(code)), z, x, y);
    }
    // Every file under the data folder, temporary ones included.
    QStringList fichiers() const {
        // Hidden files are listed too, so that a leftover with a dotted name would also be
        // counted.
        QStringList liste;
        QDirIterator it(dossier_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) liste << it.next();
        return liste;
    }

    // Declared before the server, hence destroyed after it: its handlers read these bytes through
    // `this`.
    QByteArray png_, jpg_;
    soutien::ServeurLocal serveur_;
    QTemporaryDir dossier_;
    Journal journal_;
};

TEST_F(Chargeur, UneTuileSurLeDisqueSansRequeteMemeSansReseau) {
    const QString chemin = fichier("plan", 3, 4, 5);
    // Opening a file for writing does not create its folders.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(chemin).absolutePath()));
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(png_);
    f.close();
    demarrer();
    serveur_.arreter();  // nothing listens any more
    // The loader is aimed at a port where nobody answers. Had it tried the network for this key,
    // the journal would hold "hors_ligne" instead of "ok".
    auto c = chargeur(fonds(QStringLiteral("http://127.0.0.1:") + QString::number(soutien::port_ferme())));
    servir(*c, {{QStringLiteral("plan"), 3, 4, 5}});
    EXPECT_EQ(journal_.lignes, (std::vector<std::string>{"recue plan/3/4/5 ok"}));
    EXPECT_TRUE(serveur_.recues().empty());

    // Started on an empty queue: ends at once, without any signal.
    auto vide = chargeur(fonds());
    servir(*vide, {});
    // The journal was not cleared between the two loaders: still one line means the second one
    // said nothing.
    EXPECT_EQ(journal_.lignes.size(), 1u);
}

// Keys given as plan, satellite, relief come back as relief, satellite, plan, both in the journal
// and on the wire.
TEST_F(Chargeur, LaDerniereCleServieDAbordEtEcriteSousSonFichier) {
    demarrer();
    auto c = chargeur(fonds());
    servir(*c, {{QStringLiteral("plan"), 6, 30, 29},
                {QStringLiteral("satellite"), 14, 3858, 2044},
                {QStringLiteral("relief"), 2, 1, 3}});
    EXPECT_EQ(journal_.lignes, (std::vector<std::string>{"recue relief/2/1/3 ok", "recue satellite/14/3858/2044 ok",
                                                         "recue plan/6/30/29 ok"}));
    const auto recues = serveur_.recues();
    ASSERT_EQ(recues.size(), 3u);
    EXPECT_EQ(recues[0].chemin, "/2/1/3.png");
    // The satellite address puts the row before the column: key z 14, x 3858, y 2044 is requested
    // as 14/2044/3858. The signal and the file path keep x before y.
    EXPECT_EQ(recues[1].chemin, "/wmts/1.0.0/s2cloudless_3857/default/g/14/2044/3858.jpg");
    EXPECT_EQ(recues[2].chemin, "/6/30/29.png");
    QFile satellite(fichier("satellite", 14, 3858, 2044));
    ASSERT_TRUE(satellite.open(QIODevice::ReadOnly));
    // The bytes are stored as received, without being encoded again.
    EXPECT_EQ(satellite.readAll(), jpg_);
    EXPECT_TRUE(QFileInfo::exists(fichier("plan", 6, 30, 29)));
    EXPECT_TRUE(QFileInfo::exists(fichier("relief", 2, 1, 3)));
    // Exactly the three tiles: no temporary file stays behind.
    EXPECT_EQ(fichiers().size(), 3);
}

// The key served first finds no network: one "hors_ligne", no "non" for that key, and the two
// others are dropped without a signal.
TEST_F(Chargeur, SansReseauHorsLigneUneFoisEtLeResteAbandonne) {
    auto c = chargeur(fonds(QStringLiteral("http://127.0.0.1:") + QString::number(soutien::port_ferme())));
    servir(*c,
           {{QStringLiteral("plan"), 1, 0, 0}, {QStringLiteral("plan"), 1, 1, 0}, {QStringLiteral("plan"), 1, 0, 1}});
    EXPECT_EQ(journal_.lignes, (std::vector<std::string>{"hors_ligne"}));
    EXPECT_TRUE(fichiers().isEmpty());
}

// A tile refused after an answer, or for its address, is reported "non" and the run goes on with
// the next key. This differs from an absent network, which ends the run.
TEST_F(Chargeur, PlafondRedirectionEtRefus) {
    // A picture padded to the cap exactly, and one byte more; the padding follows the image's end.
    const QByteArray au_plafond = png_ + QByteArray(api::client::PLAFOND_IMAGE - png_.size(), '\0');
    serveur_.serveur.Get("/5/0/0.png", [&](const httplib::Request&, httplib::Response& r) {
        r.set_content(au_plafond.toStdString(), "image/png");
    });
    serveur_.serveur.Get("/5/1/0.png", [&](const httplib::Request&, httplib::Response& r) {
        r.set_content((au_plafond + '\0').toStdString(), "image/png");
    });
    serveur_.serveur.Get("/5/2/0.png", [](const httplib::Request&, httplib::Response& r) {
        r.status = 404;
        r.set_content("absente", "text/plain");
    });
    serveur_.serveur.Get("/5/3/0.png", [](const httplib::Request&, httplib::Response& r) {
        r.set_redirect("/ailleurs/tuile.png", 302);
    });
    // Over the cap without announcing it: counted while reading.
    serveur_.serveur.Get("/5/5/0.png", [&](const httplib::Request&, httplib::Response& r) {
        r.set_chunked_content_provider("image/png", [&](size_t, httplib::DataSink& sortie) {
            // Six blocks of 1,048,576 bytes make 6,291,456. Five of them reach the cap of
            // 5,242,880 exactly, so the sixth is the one that passes it. A failed write means the
            // client has left, and returning false ends the answer.
            const std::string bloc(1 << 20, '\0');
            for (int i = 0; i < 6; ++i)
                if (!sortie.write(bloc.data(), bloc.size())) return false;
            sortie.done();
            return true;
        });
    });
    // Away from the loopback, a redirect must stay in HTTPS.
    serveur_.serveur.Get("/5/4/0.png", [](const httplib::Request&, httplib::Response& r) {
        r.set_redirect("http://tuiles.exemple.invalid/5/4/0.png", 302);
    });
    serveur_.serveur.Get("/ailleurs/tuile.png", [this](const httplib::Request&, httplib::Response& r) {
        r.set_content(png_.toStdString(), "image/png");
    });
    demarrer();
    auto c = chargeur(fonds());
    std::vector<CleTuile> cles;
    // Queued from x = 5 down to 0, because the last key is served first: the journal then reads
    // from 0 to 5.
    for (int x = 5; x >= 0; --x) cles.push_back({QStringLiteral("plan"), 5, x, 0});
    servir(*c, cles);
    EXPECT_EQ(journal_.lignes,
              (std::vector<std::string>{"recue plan/5/0/0 ok", "recue plan/5/1/0 non", "recue plan/5/2/0 non",
                                        "recue plan/5/3/0 ok", "recue plan/5/4/0 non", "recue plan/5/5/0 non"}));
    // The cap is written out as a number, 5 × 1,048,576, so a change of the constant shows up
    // here. A body of exactly that size is accepted, and stored with its padding.
    EXPECT_EQ(QFileInfo(fichier("plan", 5, 0, 0)).size(), 5242880);
    EXPECT_FALSE(QFileInfo::exists(fichier("plan", 5, 1, 0)));
    EXPECT_FALSE(QFileInfo::exists(fichier("plan", 5, 2, 0)));
    // A redirected tile is stored under the key that was asked for, not under the address it
    // finally came from.
    QFile redirigee(fichier("plan", 5, 3, 0));
    ASSERT_TRUE(redirigee.open(QIODevice::ReadOnly));
    EXPECT_EQ(redirigee.readAll(), png_);
    EXPECT_EQ(fichiers().size(), 2);
    EXPECT_EQ(serveur_.nombre("/ailleurs/tuile.png"), 1u);
}

TEST(Telechargement, HttpClairVersLaBoucleLocaleSeulement) {
    struct Cas {
        const char* url;
        bool locale;
        bool admise_https_seulement;
        bool admise;
    };
    // `locale` looks at the host alone, so the ftp row is local and yet never admitted: `admise`
    // also wants http or https. Two rows sit just outside the loopback: a host name that merely
    // begins like its address, and the numeric range right after it.
    const Cas cas[] = {
        {"https://a.tile.openstreetmap.org/1/0/0.png", false, true, true},
        {"http://a.tile.openstreetmap.org/1/0/0.png", false, false, true},
        {"http://127.0.0.1:8080/1/0/0.png", true, true, true},
        {"http://127.3.4.5/x.png", true, true, true},
        {"http://localhost:9/x.png", true, true, true},
        {"http://[::1]:9/x.png", true, true, true},
        {"http://127.0.0.1.exemple.org/x.png", false, false, true},
        {"http://128.0.0.1/x.png", false, false, true},
        {"ftp://127.0.0.1/x.png", true, false, false},
        {"file:///etc/passwd", false, false, false},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(telechargement::vers_la_boucle_locale(c.url), c.locale) << c.url;
        // With true, clear http passes only toward the loopback; with false, it passes toward any
        // host.
        EXPECT_EQ(telechargement::admise(c.url, true), c.admise_https_seulement) << c.url;
        EXPECT_EQ(telechargement::admise(c.url, false), c.admise) << c.url;
    }
}

TEST(Telechargement, UnSilenceAuMilieuDuCorpsEstUneAbsenceDeReseau) {
    // Announces 1000 bytes, sends four, then holds the connection open until the server stops. The
    // client thus meets a silence, not a closed connection, and only its own delay can end the
    // wait.
    soutien::ServeurBrut hesitant([](soutien::ServeurBrut& s, int fd, const QByteArray&) {
        soutien::ServeurBrut::ecrire(fd, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 1000\r\n\r\n"
                                         "\x89PNG");
        s.attendre_arret();
    });
    telechargement::Reglages reglages;
    reglages.delai = 0.5;
    reglages.https_seulement = true;
    reglages.agent = carte::agent_des_tuiles();
    const auto issue = telechargement::telecharger(hesitant.adresse() + "/1/0/0.png", reglages);
    EXPECT_EQ(issue.echec, telechargement::Echec::injoignable);
    // The four bytes already received are not handed back as a body.
    EXPECT_TRUE(issue.corps.isEmpty());
}

TEST_F(Chargeur, UnModeleEnHttpClairHorsDeLaBoucleNEstPasDemande) {
    auto c = chargeur(fonds(QStringLiteral("http://tuiles.exemple.invalid")));
    servir(*c, {{QStringLiteral("plan"), 1, 0, 0}, {QStringLiteral("satellite"), 1, 1, 0}});
    // Two "non" and no "hors_ligne": the address is refused for what it is, without being tried,
    // so the second key still gets its turn.
    EXPECT_EQ(journal_.lignes, (std::vector<std::string>{"recue satellite/1/1/0 non", "recue plan/1/0/0 non"}));
    EXPECT_TRUE(fichiers().isEmpty());
}

// The unknown code is queued last, so it is served first. It ends the run before the valid plan
// key is reached, hence no signal and no request at all.
TEST_F(Chargeur, UnCodeInconnuArreteLeTourSansSignal) {
    demarrer();
    auto c = chargeur(fonds());
    servir(*c, {{QStringLiteral("plan"), 1, 0, 0}, {QStringLiteral("mer"), 1, 0, 0}});
    EXPECT_TRUE(journal_.lignes.empty());
    EXPECT_TRUE(serveur_.recues().empty());
}

TEST_F(Chargeur, RienQueLAgentSurLeFil) {
    demarrer();
    auto c = chargeur(fonds());
    servir(*c, {{QStringLiteral("plan"), 1, 0, 0}, {QStringLiteral("relief"), 1, 1, 0}});
    const auto recues = serveur_.recues();
    ASSERT_EQ(recues.size(), 2u);
    // What the server library adds of its own about the connection.
    const std::set<std::string> de_la_connexion = {"REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT"};
    for (const auto& r : recues) {
        EXPECT_EQ(r.methode, "GET");
        EXPECT_EQ(r.entete("User-Agent"), "bureau-mirevo/0.26.0");
        // REMOTE_PORT below is the client's own port as the server sees it; an equal value for
        // both requests means one connection.
        EXPECT_TRUE(r.requete.empty());
        // One client for the run: consecutive tiles share its connection.
        EXPECT_EQ(r.entete("REMOTE_PORT"), recues[0].entete("REMOTE_PORT"));
        for (const auto& [nom, valeur] : r.entetes)
            if (!de_la_connexion.count(nom)) {
                // Any other header fails the test, including one the HTTP library would add by
                // itself, such as Accept.
                EXPECT_TRUE(nom == "User-Agent" || nom == "Host") << nom << ": " << valeur;
            }
    }
}

TEST_F(Chargeur, ArreterPendantUneTuileLente) {
    // Atomic, because the server's thread increments it while the test's thread reads it. It tells
    // when the slow request has really begun.
    std::atomic<int> lentes{0};
    serveur_.serveur.Get("/4/9/9.png", [&](const httplib::Request&, httplib::Response& r) {
        ++lentes;
        std::this_thread::sleep_for(std::chrono::milliseconds(6000));
        r.set_content(png_.toStdString(), "image/png");
    });
    demarrer();
    // Released from its smart pointer, because `liberer` takes charge of the deletion.
    auto* c = chargeur(fonds()).release();
    c->demander({QStringLiteral("plan"), 4, 1, 1});
    // Queued last, so served first: the stop arrives during this tile, while 4/1/1 is still
    // waiting and must never be requested.
    c->demander({QStringLiteral("plan"), 4, 9, 9});
    c->start();
    ASSERT_TRUE(soutien::attendre([&] { return lentes.load() == 1; }, 10000));
    c->arreter();
    // Back before the slow tile was dealt with: the wait is bounded, the thread still runs.
    EXPECT_TRUE(c->isRunning());
    c->demander({QStringLiteral("plan"), 4, 2, 2});  // queued after the stop: never served
    ASSERT_TRUE(soutien::attendre([&] { return c->isFinished(); }, 15000));
    QCoreApplication::sendPostedEvents();
    // The tile in progress at the stop is still finished and reported; only the waiting keys are
    // abandoned.
    EXPECT_EQ(journal_.lignes, (std::vector<std::string>{"recue plan/4/9/9 ok"}));
    EXPECT_EQ(serveur_.nombre("/4/1/1.png"), 0u);
    EXPECT_EQ(serveur_.nombre("/4/2/2.png"), 0u);
    carte::_Chargeur::liberer(c);

    // Handed over while its slow tile runs: kept until its thread has finished, then deleted.
    auto* lent = chargeur(fonds()).release();
    bool detruit = false;
    QObject::connect(lent, &QObject::destroyed, &journal_, [&] { detruit = true; });
    lent->demander({QStringLiteral("plan"), 4, 9, 9});
    // The first loader stored this tile. Left on disk, it would be served without a request, and
    // `lentes` would never reach 2.
    QFile::remove(fichier("plan", 4, 9, 9));
    lent->start();
    ASSERT_TRUE(soutien::attendre([&] { return lentes.load() == 2; }, 10000));
    lent->arreter();
    carte::_Chargeur::liberer(lent);
    // `liberer` has returned while the slow answer is still pending, so the object must outlive
    // the call.
    EXPECT_FALSE(detruit);
    EXPECT_TRUE(soutien::attendre([&] { return detruit; }, 15000));

    // A loader not running: `arreter` returns at once and it is deleted at once.
    auto* au_repos = new carte::_Chargeur(dossier_.path(), fonds());
    au_repos->arreter();
    EXPECT_FALSE(au_repos->isRunning());
    carte::_Chargeur::liberer(au_repos);
}

TEST_F(Chargeur, UnePageOuUnCorpsCoupeNeLaissentAucunFichier) {
    // A captive portal answers every address with its page, status 200.
    serveur_.serveur.Get("/7/1/1.png", [](const httplib::Request&, httplib::Response& r) {
        // The status is a success, so only the content can reveal that this is no tile. The server
        // did answer, hence "non" and not "hors_ligne".
        r.set_content("<html><body>Connectez-vous au réseau de l'établissement</body></html>", "text/html");
    });
    demarrer();
    auto c = chargeur(fonds());
    servir(*c, {{QStringLiteral("plan"), 7, 1, 1}});
    EXPECT_EQ(journal_.lignes, (std::vector<std::string>{"recue plan/7/1/1 non"}));
    EXPECT_TRUE(fichiers().isEmpty()) << fichiers().join(QLatin1Char(' ')).toStdString();

    // The connection cut in the middle of the body.
    const QByteArray moitie = png_.left(png_.size() / 2);
    // The full size is announced but half the bytes are sent. A body that stops short counts as an
    // absent network, and the half already received must not reach the disk.
    soutien::ServeurBrut coupe([&](soutien::ServeurBrut&, int socket, const QByteArray&) {
        soutien::ServeurBrut::ecrire(socket, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                                                 QByteArray::number(png_.size()) + "\r\n\r\n" + moitie);
    });
    // Both loaders write to the same journal; cleared so that the next check sees the second one
    // alone.
    journal_.lignes.clear();
    auto d = chargeur(fonds(QString::fromLatin1(coupe.adresse())));
    servir(*d, {{QStringLiteral("plan"), 7, 1, 1}});
    EXPECT_EQ(journal_.lignes, (std::vector<std::string>{"hors_ligne"}));
    EXPECT_TRUE(fichiers().isEmpty()) << fichiers().join(QLatin1Char(' ')).toStdString();
}

}  // namespace
